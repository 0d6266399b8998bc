/*
 * Picks one of three fixed note tables by an instrument's unique ID and turns the chosen table
 * into a MidiSequence timed in microseconds. Each table row is one note in sixteenths, and
 * sequenceOf adds a note-on at its start and a velocity-0 note-off at its end. The multi-channel
 * and bass-line phrases end at sixteenth 32 (4,000,000 µs) and the generic one at 24 (3,000,000
 * µs).
 */
#include "host/DemoPhrases.h"

namespace {

// A beat at 120 per minute is 500000 µs, and a sixteenth is a quarter of that.
constexpr int64_t kMicrosecondsPerSixteenth = 125000;  // 120 beats per minute
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;

struct PhraseNote
{
    int16_t start;   // sixteenths from the start
    int16_t length;  // sixteenths
    // ORed into the low nibble of the status byte, so it must stay below 16; table value 1 gives
    // 0x91 for a note-on.
    uint8_t channel; // 0..15
    uint8_t key;
    uint8_t velocity;
};

constexpr PhraseNote kMultiChannelNotes[] = {
    // Lead, channel 1.
    {0, 2, 0, 72, 100}, {2, 2, 0, 76, 90}, {4, 2, 0, 79, 100}, {6, 2, 0, 81, 90},
    {8, 4, 0, 79, 100}, {12, 4, 0, 76, 90}, {16, 2, 0, 77, 100}, {18, 2, 0, 76, 90},
    {20, 2, 0, 74, 100}, {22, 2, 0, 71, 90}, {24, 8, 0, 72, 100},
    // Chords, channel 2.
    {0, 16, 1, 60, 70}, {0, 16, 1, 64, 70}, {0, 16, 1, 67, 70},
    {16, 8, 1, 62, 70}, {16, 8, 1, 65, 70}, {16, 8, 1, 69, 70},
    {24, 8, 1, 60, 70}, {24, 8, 1, 64, 70}, {24, 8, 1, 67, 70},
    // Bass, channel 3.
    {0, 4, 2, 36, 110}, {4, 4, 2, 36, 100}, {8, 4, 2, 43, 110}, {12, 4, 2, 40, 100},
    {16, 4, 2, 38, 110}, {20, 4, 2, 43, 100}, {24, 8, 2, 36, 110},
    // Arpeggio, channel 4.
    {0, 1, 3, 84, 60}, {2, 1, 3, 88, 60}, {4, 1, 3, 91, 60}, {6, 1, 3, 88, 60},
    {8, 1, 3, 84, 60}, {10, 1, 3, 88, 60}, {12, 1, 3, 91, 60}, {14, 1, 3, 96, 60},
    {16, 1, 3, 86, 60}, {18, 1, 3, 89, 60}, {20, 1, 3, 93, 60}, {22, 1, 3, 89, 60},
};

constexpr PhraseNote kBassLineNotes[] = {
    {0, 2, 0, 28, 110}, {2, 1, 0, 28, 80}, {3, 1, 0, 40, 90}, {4, 2, 0, 31, 100}, {6, 2, 0, 33, 100},
    {8, 2, 0, 28, 110}, {10, 2, 0, 35, 90}, {12, 2, 0, 33, 100}, {14, 2, 0, 31, 90},
    {16, 2, 0, 26, 110}, {18, 1, 0, 26, 80}, {19, 1, 0, 38, 90}, {20, 2, 0, 29, 100}, {22, 2, 0, 31, 100},
    {24, 4, 0, 28, 110}, {28, 4, 0, 40, 90},
};

constexpr PhraseNote kGenericNotes[] = {
    {0, 4, 0, 60, 100}, {4, 4, 0, 64, 100}, {8, 4, 0, 67, 100}, {12, 4, 0, 72, 100},
    {16, 8, 0, 60, 90}, {16, 8, 0, 64, 90}, {16, 8, 0, 67, 90},
};

// Takes the array by reference so N comes from the table itself and each table needs no separate
// count.
template <size_t N>
MidiSequence sequenceOf(const PhraseNote (&notes)[N])
{
    MidiSequence sequence;
    sequence.setMicrosecondTimeBase();
    for (const PhraseNote& note : notes) {
        // The int16 fields are multiplied by an int64 constant, so the product is 64-bit. For {24,
        // 8, 0, 72, 100}, on is 3,000,000 µs and off is 32 × 125000 = 4,000,000 µs.
        const int64_t on = note.start * kMicrosecondsPerSixteenth;
        const int64_t off = (note.start + note.length) * kMicrosecondsPerSixteenth;
        // Events are added note by note, on then off, so the calls follow table order rather than
        // time order.
        sequence.add(on, uint8_t(kNoteOn | note.channel), note.key, note.velocity);
        sequence.add(off, uint8_t(kNoteOff | note.channel), note.key, 0);
    }
    return sequence;
}

} // namespace

DemoPhrase demoPhraseFor(int32_t uniqueId)
{
    // Any ID other than these two, zero included, gets the generic phrase.
    if (uniqueId == kCorvinaUniqueId)
        return DemoPhrase::kMultiChannel;
    if (uniqueId == kBassUniqueId)
        return DemoPhrase::kBassLine;
    return DemoPhrase::kGeneric;
}

const char* demoPhraseName(DemoPhrase phrase)
{
    // kGeneric breaks out to the final return, so a value that matches no case also gets the
    // generic name.
    switch (phrase) {
    case DemoPhrase::kMultiChannel:
        return "multi-channel phrase";
    case DemoPhrase::kBassLine:
        return "bass line";
    case DemoPhrase::kGeneric:
        break;
    }
    return "generic phrase";
}

MidiSequence buildDemoPhrase(DemoPhrase phrase)
{
    switch (phrase) {
    case DemoPhrase::kMultiChannel:
        return sequenceOf(kMultiChannelNotes);
    case DemoPhrase::kBassLine:
        return sequenceOf(kBassLineNotes);
    case DemoPhrase::kGeneric:
        break;
    }
    return sequenceOf(kGenericNotes);
}
