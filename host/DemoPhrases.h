// The short phrases `axohost play` renders, one per known instrument, so a new
// user hears something with one command.
#pragma once

#include "host/MidiSequence.h"

#include <cstdint>

constexpr int32_t kCorvinaUniqueId = 0x4F78616E;  // 'Oxan'
constexpr int32_t kBassUniqueId = 0x61566153;     // 'aVaS'

enum class DemoPhrase
{
    kMultiChannel,  // the sixteen-part synthesizer: lead, chords, bass and arpeggio on four channels
    kBassLine,      // the bass instrument: one channel, low register
    kGeneric,       // anything else: a plain arpeggio and chord on channel 1
};

DemoPhrase demoPhraseFor(int32_t uniqueId);
const char* demoPhraseName(DemoPhrase phrase);
// Times in microseconds; ends with the last note-off.
MidiSequence buildDemoPhrase(DemoPhrase phrase);
