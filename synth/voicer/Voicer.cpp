// Voice manager
//   construction and curves
//   event intake and the MIDI parser
//   notes: start, allocation and stealing, release, mono stack
//   pedals and controllers
//   block rendering
#include "synth/voicer/Voicer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugin-interface/AudioEffect.h"
#include "plugin-interface/AxoEffectRecord.h"
#include "synth/voicer/StealPolicy.h"

VOICER_NAMESPACE_BEGIN

namespace {

constexpr double kVolumeSeed = 0.78125;     // gives controller value 99 on the linear curve
constexpr double kCentrePan = 0.5;
constexpr double kSoftPedalFactor = 0.85;
// Both clocks start here and advance by each block's frame count, wrapping as unsigned values.
constexpr int32_t kInitialSampleClock = 1000;
constexpr int32_t kDefaultSplitKey = 60;
constexpr int32_t kDefaultSplitLowCount = 3;
constexpr int32_t kPedalThreshold = 64;
constexpr int32_t kMaxSevenBit = 127;

enum StatusClass : int32_t
{
    kStatusNoteOff = 0x80,
    kStatusNoteOn = 0x90,
    kStatusPolyPressure = 0xA0,
    kStatusController = 0xB0,
    kStatusProgramChange = 0xC0,
    kStatusChannelPressure = 0xD0,
    kStatusPitchBend = 0xE0,
    kStatusSystem = 0xF0,
};

enum Controller : int32_t
{
    kControllerModWheel = 1,
    kControllerVolume = 7,
    kControllerPan = 10,
    kControllerSustain = 64,
    kControllerPortamento = 65,
    kControllerSostenuto = 66,
    kControllerSoftPedal = 67,
    kControllerResetAll = 121,
    kControllerAllNotesOff = 123,
};

bool isChannel(int32_t channel) { return channel >= 0 && channel < kMidiChannelCount; }
bool isKey(int32_t key) { return key >= 0 && key < kMidiKeyCount; }
int32_t sevenBit(int32_t value) { return std::clamp(value, 0, kMaxSevenBit); }

// The bit of a key inside its 32-bit word of a key set; the word is key >> 5, so key 60 sits in
// word 1 at bit 28.
uint32_t keyBit(int32_t key) { return 1u << (key & 31); }

// Sample-clock order across the clock's wrap.
bool endsBefore(const Voice* a, const Voice* b)
{
    // The unsigned difference read as signed stays correct across the wrap while the two times lie
    // less than 2^31 samples apart. With a at 0x7FFFFFF0 and b wrapped to 0x80000010, the
    // difference is -0x20, so a ends first.
    return static_cast<int32_t>(static_cast<uint32_t>(a->endTime) - static_cast<uint32_t>(b->endTime)) < 0;
}

// Lets chooseStealVictim walk the active list; voices already fading out cannot be chosen again.
struct ActiveVoiceTraits
{
    static Voice* next(Voice* voice) { return voice->next; }
    static Voice* previous(Voice* voice) { return voice->previous; }
    static bool eligible(const Voice* voice) { return !voice->fading; }
    static double level(const Voice* voice) { return voice->level; }
    static int32_t key(const Voice* voice) { return voice->key; }
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction and curves
// ---------------------------------------------------------------------------

Voicer::Voicer(AudioEffect* ownerEffect, int32_t initialVoiceCount)
    : lastVolumeValue(0.0),
      lastPanValue(0.0),
      noteOffVelocity(0.0),
      eventDetune(0.0),
      softPedalFactor(kSoftPedalFactor),
      freeVoices(nullptr),
      activeHead(nullptr),
      activeTail(nullptr),
      lastStartedVoice(nullptr),
      effect(ownerEffect),
      voiceCount(0),
      activeCount(0),
      statusDeltaFrames(0),
      iteratorPosition(0),
      lastProgram(0),
      programChangedChannels(0),
      polyphonyLimit(0),
      sampleClock(kInitialSampleClock),
      blockClock(kInitialSampleClock),
      keepSameKeyVoices(0),
      settingsChanged(0),
      multiChannel(1),
      stealPolicy(kStealOldest),
      splitKey(kDefaultSplitKey),
      splitLowCount(kDefaultSplitLowCount),
      volumeCurve(kVolumeCurveLinear),
      parserChannel(0),
      runningStatus(0),
      firstDataByte(0),
      dataByteCount(0)
{
    std::memset(heldKeys, 0, sizeof(heldKeys));
    std::memset(sostenutoKeys, 0, sizeof(sostenutoKeys));
    std::memset(heldVelocity, 0, sizeof(heldVelocity));
    std::memset(controllerValues, 0, sizeof(controllerValues));
    std::memset(monoStack, 0, sizeof(monoStack));
    // Every channel starts at the volume seed with centred pan and no bend. Its program is its own
    // number, sustain is honoured, sostenuto and the soft pedal are ignored, and the velocity map
    // is the identity.
    for (int32_t channel = 0; channel < kMidiChannelCount; ++channel) {
        channelVolume[channel] = kVolumeSeed;
        channelPan[channel] = kCentrePan;
        channelPitchBend[channel] = 0.0;
        channelModWheel[channel] = 0.0;
        channelPanSpread[channel] = 0.0;
        channelProgram[channel] = static_cast<int16_t>(channel);
        channelAux[channel] = 0;
        channelOutput[channel] = 0;
        monoStackCount[channel] = 0;
        monoMode[channel] = 0;
        sustainEnabled[channel] = 1;
        sustainDown[channel] = 0;
        sostenutoEnabled[channel] = 0;
        sostenutoDown[channel] = 0;
        softPedalEnabled[channel] = 0;
        softPedalDown[channel] = 0;
        portamentoOn[channel] = 1;
        velocityCurve[channel] = kVelocityCurveLinear;
        for (int32_t key = 0; key < kMidiKeyCount; ++key)
            velocityMap[channel][key] = static_cast<uint8_t>(key);
    }

    // Each voice joins the free list and takes the next index, so indices run from 0 to
    // initialVoiceCount - 1 in creation order.
    for (int32_t i = 0; i < initialVoiceCount; ++i)
        Voicer::addVoice(new Voice(effect, 0));

    // Both tables map a 7-bit value linearly onto 0..1 at first; setVolumeCurve rebuilds
    // volumeTable just below.
    for (int32_t n = 0; n < kMidiControllerCount; ++n) {
        controllerTable[n] = n / 127.0;
        volumeTable[n] = n / 127.0;
    }
    controllerTable[64] = 0.5;  // centre exactly, so velocity 64 is half of 127

    // Runs with the seeded volumes: each channel's 0.78125 reads back as controller 99.
    // onChannelVolume then sets the volume to 99/127 from the rebuilt table and raises
    // settingsChanged, so the first takeProgramChangeFlag returns true.
    setVolumeCurve(kVolumeCurveLinear);
    for (int32_t channel = 0; channel < kMidiChannelCount; ++channel)
        setVelocityCurve(channel, kVelocityCurveLinear, nullptr);
}

Voicer::~Voicer()
{
    // Voices in either list are owned here and are deleted by following their next links.
    auto deleteChain = [](Voice* voice) {
        while (voice != nullptr) {
            Voice* const following = voice->next;
            delete voice;
            voice = following;
        }
    };
    deleteChain(freeVoices);
    deleteChain(activeHead);
}

void Voicer::setVelocityCurve(int32_t channel, int32_t mode, const uint8_t* table)
{
    if (!isChannel(channel))
        return;
    // A table mode without a table leaves both the map and the mode as they were.
    if (mode == kVelocityCurveTable && table == nullptr)
        return;
    uint8_t* const map = velocityMap[channel];
    for (int32_t n = 0; n < kMidiKeyCount; ++n) {
        int32_t entry = n;
        // Examples at n = 64: the square root curve gives 90 (0.7099 × 127 + 0.5, truncated), the
        // square curve gives 32 (4096 / 127 + 0.5, truncated) and the full curve gives 127.
        switch (mode) {
        case kVelocityCurveTable:
            entry = table[n];
            break;
        case kVelocityCurveSquareRoot:
            entry = static_cast<int32_t>(std::sqrt(n / 127.0) * 127.0 + 0.5);
            break;
        case kVelocityCurveSquare:
            entry = static_cast<int32_t>(n * n / 127.0 + 0.5);
            break;
        case kVelocityCurveFull:
            entry = kMaxSevenBit;
            break;
        default:
            break;
        }
        // Velocity 0 maps to 0 on every computed curve; only a caller's table or the full curve
        // can give it another value.
        if (n == 0 && mode != kVelocityCurveTable && mode != kVelocityCurveFull)
            entry = 0;
        // A caller's table may hold any byte; the map indexes 128-entry tables.
        map[n] = static_cast<uint8_t>(sevenBit(entry));
    }
    velocityCurve[channel] = mode;
}

void Voicer::setVolumeCurve(int32_t mode)
{
    // Each channel's volume is first turned back into the controller value that produced it on the
    // old table. That value is the first entry above the volume, less one, or 127 when no entry is
    // above it; a volume equal to entry n finds n + 1 and so returns n.
    int32_t controllerValue[kMidiChannelCount];
    for (int32_t channel = 0; channel < kMidiChannelCount; ++channel) {
        int32_t value = kMaxSevenBit;
        for (int32_t n = 0; n < kMidiControllerCount; ++n) {
            if (volumeTable[n] > channelVolume[channel]) {
                value = std::max(n - 1, 0);
                break;
            }
        }
        controllerValue[channel] = value;
    }
    volumeCurve = mode;
    // For n = 64 the square curve gives 4096 / 16129 ≈ 0.254 and the cube curve about 0.128; entry
    // 0 is always silence.
    for (int32_t n = 0; n < kMidiControllerCount; ++n) {
        const double x = n / 127.0;
        double shaped = x;
        if (mode == kVolumeCurveSquare)
            shaped = static_cast<double>(n * n) / 127.0 / 127.0;
        else if (mode == kVolumeCurveCube)
            shaped = x * x * x;
        volumeTable[n] = n == 0 ? 0.0 : shaped;
    }
    // Replaying the recovered values makes each channel and its playing voices follow the new
    // curve at the same controller position.
    for (int32_t channel = 0; channel < kMidiChannelCount; ++channel)
        onChannelVolume(channel, controllerValue[channel]);
}

void Voicer::setPolyphonyLimit(int32_t limit) { polyphonyLimit = limit; }

int32_t Voicer::getPolyphonyLimit() { return polyphonyLimit; }

void Voicer::freeAllVoices()
{
    // Each freeVoice removes the current head, so the loop ends once every active voice is back on
    // the free list, fading and ended ones included.
    while (activeHead != nullptr)
        freeVoice(activeHead);
}

bool Voicer::takeProgramChangeFlag()
{
    // Reading the flag also clears it; volume, pan and program changes raise it again.
    const bool changed = settingsChanged != 0;
    settingsChanged = 0;
    return changed;
}

void Voicer::addVoice(Voice* voice)
{
    if (voice == nullptr)
        return;
    voice->effect = effect;
    voice->setOwner(this);
    pushFree(voice);
    // The index is the count before this voice was added.
    voice->index = voiceCount;
    ++voiceCount;
}

void Voicer::resetVoiceIterator() { iteratorPosition = 0; }

Voice* Voicer::nextActiveVoice()
{
    // Counts only playing voices and returns the one at iteratorPosition, so each call walks the
    // list from the head. The position advances even past the end, so once null comes back the
    // iterator stays exhausted until resetVoiceIterator.
    int32_t position = 0;
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state != kVoicePlaying)
            continue;
        if (position == iteratorPosition) {
            ++iteratorPosition;
            return voice;
        }
        ++position;
    }
    ++iteratorPosition;
    return nullptr;
}

int32_t Voicer::getChannelProgram(int32_t channel)
{
    if (!isChannel(channel))
        return -1;
    return channelProgram[channel];
}

void Voicer::setChannelSpread(int32_t channel, double amount)
{
    if (!isChannel(channel))
        return;
    channelPanSpread[channel] = amount;
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state != kVoicePlaying || voice->channel != channel)
            continue;
        // The base setPanSpread stores the amount as well and recomputes gains only when both
        // gains and random pan are enabled.
        voice->panSpread = amount;
        voice->setPanSpread(amount);
    }
}

void Voicer::setChannelMono(int32_t channel, bool on)
{
    if (!isChannel(channel))
        return;
    const uint8_t value = on ? 1 : 0;
    // Switching the mode empties the stack; setting the current mode again leaves the stack alone.
    if (monoMode[channel] == value)
        return;
    monoMode[channel] = value;
    monoStackCount[channel] = 0;
}

void Voicer::setNoteOffVelocity(double value) { noteOffVelocity = value; }

// ---------------------------------------------------------------------------
// Event intake and the MIDI parser
// ---------------------------------------------------------------------------

void Voicer::receiveEvents(AxoEventList* events)
{
    forEachAxoMidiEvent(events, [this](AxoMidiEvent& midi) {
        const int32_t statusClass = midi.midiData[0] & 0xF0;
        // Only a note-on carries detune, scaled by 0.01, into the voice it starts; any other event
        // resets it to 0.
        eventDetune = statusClass == kStatusNoteOn ? midi.detune * 0.01 : 0.0;
        feedMidiEvent(&midi, statusClass);
    });
}

void Voicer::feedMidiEvent(AxoMidiEvent* event, int32_t statusClass)
{
    if (event == nullptr)
        return;
    // Only the status byte carries the offset; the data bytes act with the offset stored from it.
    parseMidiByte(event->midiData[0], event->deltaFrames);
    parseMidiByte(event->midiData[1], 0);
    // Program change and channel pressure have one data byte. Feeding the third byte would be
    // taken as running-status data and repeat the operation.
    if (statusClass != kStatusProgramChange && statusClass != kStatusChannelPressure)
        parseMidiByte(event->midiData[2], 0);
}

void Voicer::parseMidiByte(uint8_t byte, int32_t deltaFrames)
{
    if (byte >= 0x80) {
        // A status byte alone never triggers an operation.
        statusDeltaFrames = deltaFrames;
        runningStatus = static_cast<int16_t>(byte & 0xF0);
        // Status and channel persist, so later data bytes without a status of their own reuse
        // them. With multiChannel off, every message is folded onto channel 0.
        parserChannel = static_cast<int16_t>(multiChannel ? (byte & 0x0F) : 0);
        dataByteCount = 0;
        return;
    }

    const int32_t channel = parserChannel;
    const int32_t data = byte;
    // When the soft pedal is enabled and down it scales the mapped velocity, so 100 becomes 85
    // after truncation.
    const bool softPedalActs = softPedalEnabled[channel] && softPedalDown[channel];
    auto mappedVelocity = [&](int32_t received) {
        int32_t mapped = velocityMap[channel][received];
        if (softPedalActs)
            mapped = static_cast<int32_t>(mapped * softPedalFactor);
        return mapped;
    };
    // Two-byte messages keep their first byte until the second arrives.
    auto takeFirst = [&]() {
        if (dataByteCount != 0)
            return false;
        firstDataByte = static_cast<int16_t>(data);
        dataByteCount = 1;
        return true;
    };

    switch (runningStatus) {
    case kStatusNoteOff:
    case kStatusNoteOn: {
        if (takeFirst())
            return;
        dataByteCount = 0;
        const int32_t key = firstDataByte;
        // A note-on with velocity 0 acts as a note-off with release velocity 0. A real note-off's
        // velocity goes through the map and controllerTable, so 64 gives 0.5 on the linear map.
        if (runningStatus == kStatusNoteOn && data != 0) {
            noteOn(channel, key, mappedVelocity(data), statusDeltaFrames);
            return;
        }
        noteOffVelocity = runningStatus == kStatusNoteOff ? controllerTable[mappedVelocity(data)] : 0.0;
        noteOff(channel, key, statusDeltaFrames, false);
        return;
    }
    case kStatusController: {
        if (takeFirst())
            return;
        dataByteCount = 0;
        const int32_t controller = firstDataByte;
        switch (controller) {
        case kControllerModWheel: onModWheel(channel, data); break;
        case kControllerVolume: onChannelVolume(channel, data); break;
        case kControllerPan: onChannelPan(channel, data); break;
        // The pedals release at the event's own sample, which the status byte carried.
        case kControllerSustain: onSustainPedal(channel, data, statusDeltaFrames); break;
        case kControllerPortamento: onPortamentoSwitch(channel, data); break;
        case kControllerSostenuto: onSostenutoPedal(channel, data, statusDeltaFrames); break;
        case kControllerSoftPedal: onSoftPedal(channel, data); break;
        case kControllerAllNotesOff: allNotesOff(); break;
        default: break;
        }
        // Every controller reaches onController, including the ones handled above; it stores the
        // value, forwards it to the channel's voices and performs reset-all.
        onController(channel, controller, data);
        return;
    }
    case kStatusProgramChange:
        onProgramChange(channel, data);
        return;
    case kStatusChannelPressure:
        onChannelPressure(channel, data);
        return;
    case kStatusPitchBend:
        if (takeFirst())
            return;
        dataByteCount = 0;
        onPitchBend(channel, firstDataByte, data);
        return;
    default:
        // Polyphonic pressure, system messages, or no status at all.
        runningStatus = 0;
        dataByteCount = 0;
        return;
    }
}

// ---------------------------------------------------------------------------
// Notes
// ---------------------------------------------------------------------------

void Voicer::noteOn(int32_t channel, int32_t key, int32_t velocity, int32_t deltaFrames)
{
    if (!isChannel(channel) || !isKey(key))
        return;
    int8_t& stackCount = monoStackCount[channel];
    // A note beyond kMonoStackLimit still starts, but it is not on the stack, so it never comes
    // back when a later note is released.
    if (monoMode[channel] && stackCount < kMonoStackLimit) {
        monoStack[channel][stackCount] = MonoEntry{static_cast<uint8_t>(key), static_cast<int8_t>(sevenBit(velocity))};
        ++stackCount;
    }
    // Null when no voice could be taken.
    lastStartedVoice = startVoice(channel, key, velocity, deltaFrames, true);
}

Voice* Voicer::startVoice(int32_t channel, int32_t key, int32_t velocity, int32_t deltaFrames, bool atHead)
{
    if (!isChannel(channel) || !isKey(key))
        return nullptr;
    const int32_t usedVelocity = sevenBit(velocity);
    // A negative offset counts as the block start.
    const int32_t offset = std::max(deltaFrames, 0);
    // The key counts as held even when no voice is found, so a sostenuto press afterwards still
    // captures it.
    heldVelocity[channel][key] = static_cast<uint8_t>(usedVelocity);
    heldKeys[channel][key >> 5] |= keyBit(key);

    Voice* const voice = allocateVoice(channel, key, atHead);
    if (voice == nullptr)
        return nullptr;

    // The start sample on the manager's clock, wrapping as unsigned. endTime starts equal to it,
    // so an ended voice that never set endTime sorts at its start.
    voice->startTime = static_cast<int32_t>(static_cast<uint32_t>(offset) + static_cast<uint32_t>(sampleClock));
    voice->endTime = voice->startTime;
    voice->released = false;
    voice->noteOffSeen = false;
    voice->fading = false;
    voice->sustained = false;
    // A new note on a key captured by the pressed sostenuto pedal is held by the pedal as well.
    voice->sostenutoHeld = sostenutoEnabled[channel] && (sostenutoKeys[channel][key >> 5] & keyBit(key)) != 0;
    voice->key = key;
    voice->detune = eventDetune;
    voice->velocity = controllerTable[usedVelocity];
    voice->velocityValue = usedVelocity;
    voice->program = channelProgram[channel];
    voice->aux = channelAux[channel];
    voice->volume = channelVolume[channel];
    voice->pan = channelPan[channel];
    voice->panSpread = channelPanSpread[channel];
    voice->pitchBend = channelPitchBend[channel];
    voice->modWheel = channelModWheel[channel];
    voice->startOffset = offset;
    voice->releaseOffset = 0;
    voice->output = channelOutput[channel];
    // The voice is free during noteOn so that one setting ended there can be told apart from one
    // that plays on; only the latter becomes playing.
    voice->state = kVoiceFree;

    voice->noteOn(key);
    if (voice->state == kVoiceEnded)
        freeVoice(voice);
    else
        voice->state = kVoicePlaying;
    return voice;
}

Voice* Voicer::allocateVoice(int32_t channel, int32_t key, bool atHead)
{
    // Ended voices go back first, so they count neither against the limit nor as same-key
    // candidates.
    freeEndedVoices();
    // Same-key release; freeing changes the list, so the walk starts over.
    Voice* voice = activeHead;
    while (voice != nullptr) {
        Voice* const following = voice->next;
        // A voice whose note-off already waits for its sample in this block
        // keeps that release; taking it now would move it to the block start.
        const bool sameNote = voice->state == kVoicePlaying && !voice->released && !voice->noteOffSeen &&
                              voice->channel == channel && voice->key == key;
        // With keepSameKeyVoices set, a repeated key adds a voice alongside the one still
        // sounding.
        if (sameNote && !keepSameKeyVoices) {
            if (!voice->noteOff(0.0)) {
                freeVoice(voice);
                voice = activeHead;
                continue;
            }
            voice->released = true;
        }
        voice = following;
    }

    // The limit is half the voices, or polyphonyLimit when that is set and smaller: with 32
    // voices, a limit of 0 or 24 gives 16 and a limit of 8 gives 8. A steal that only starts a
    // fade leaves activeCount unchanged, so a free voice may still be taken below.
    const int32_t half = voiceCount / 2;
    const int32_t limit = (polyphonyLimit != 0 && polyphonyLimit < half) ? polyphonyLimit : half;
    if (activeCount >= limit)
        stealOne();

    Voice* taken = nullptr;
    if (activeCount < voiceCount && freeVoices != nullptr) {
        taken = freeVoices;
        freeVoices = taken->next;
        // Notes inserted at the head keep the newest voices at the head and the oldest at the
        // tail.
        insertActive(taken, atHead);
        ++activeCount;
    } else {
        // The tail is taken over without being freed, so activeCount stays the same.
        taken = activeTail;
        if (taken == nullptr)
            return nullptr;
        // The oldest voice is restarted; it hears onFreed so that whatever it
        // holds for its old note (a voice-limit node) goes back first.
        taken->onFreed();
        unlinkActive(taken);
        insertActive(taken, atHead);
    }
    taken->channel = channel;
    taken->key = key;
    return taken;
}

void Voicer::stealOne()
{
    Voice* const victim =
        chooseStealVictim<ActiveVoiceTraits>(stealPolicy, activeHead, activeTail, splitKey, splitLowCount);
    if (victim == nullptr)
        return;
    // A voice that fades keeps its place and its count until it ends; one that declines or has
    // already ended is freed now.
    if (victim->fastRelease() && victim->state != kVoiceEnded)
        victim->fading = true;
    else
        freeVoice(victim);
}

void Voicer::noteOff(int32_t channel, int32_t key, int32_t deltaFrames, bool all)
{
    if (!isChannel(channel) || !isKey(key))
        return;
    const int32_t offset = std::max(deltaFrames, 0);
    // The walk runs from the tail, so among voices on the same key the oldest is released first.
    // Without all, it stops at the first voice that is released or sustained; a voice held by
    // sostenuto does not stop it.
    Voice* voice = activeTail;
    while (voice != nullptr) {
        Voice* const older = voice->previous;  // read first: the voice may be freed
        const bool considered = voice->state == kVoicePlaying && !voice->released && !voice->noteOffSeen &&
                                voice->channel == channel && voice->key == key;
        if (considered) {
            const bool reached = applyNoteOff(voice, offset);
            if (reached && !all)
                break;
        }
        voice = older;
    }

    // The mono stack is updated and the held-key bits are cleared even when no voice matched.
    removeFromMonoStack(channel, key, offset);
    heldVelocity[channel][key] = 0;
    heldKeys[channel][key >> 5] &= ~keyBit(key);
}

bool Voicer::applyNoteOff(Voice* voice, int32_t deltaFrames)
{
    const int32_t channel = voice->channel;
    // A pressed sustain pedal defers the release and counts as handled; the release comes when the
    // pedal is let up.
    if (sustainDown[channel] && sustainEnabled[channel]) {
        voice->sustained = true;
        return true;
    }
    // A voice held by sostenuto keeps sounding and reports false, so noteOff goes on to the next
    // matching voice.
    if (sostenutoEnabled[channel] && voice->sostenutoHeld)
        return false;
    deliverNoteOff(voice, deltaFrames);
    return true;
}

void Voicer::deliverNoteOff(Voice* voice, int32_t deltaFrames)
{
    voice->sostenutoHeld = false;
    voice->releaseVelocity = noteOffVelocity;
    voice->noteOffSeen = true;
    // A release never comes before the voice's own start in the same block.
    const int32_t releaseAt = std::max(deltaFrames, std::max(voice->startOffset, 0));
    // Example: a note starting at sample 100 with its note-off at 40 in the same block is released
    // at 100. A release at 0 happens at once; any other is left for renderVoice, and noteOffSeen
    // keeps later note-offs from picking this voice again.
    voice->releaseOffset = releaseAt;
    if (releaseAt == 0)
        releaseNow(voice);
}

void Voicer::releaseNow(Voice* voice)
{
    voice->releaseOffset = 0;
    // True keeps the voice sounding in its release; false frees it now.
    if (voice->noteOff(0.0))
        voice->released = true;
    else
        freeVoice(voice);
}

void Voicer::removeFromMonoStack(int32_t channel, int32_t key, int32_t deltaFrames)
{
    const int32_t count = monoStackCount[channel];
    MonoEntry* const stack = monoStack[channel];
    int32_t found = -1;
    // The search runs from the top, so of duplicate keys the most recent entry is the one removed.
    for (int32_t i = count - 1; i >= 0; --i) {
        if ((stack[i].key & 0x7F) == key) {
            found = i;
            break;
        }
    }
    // A key that is not on the stack leaves the sounding note alone.
    if (found < 0)
        return;
    // A lower entry is removed without touching the sound, since only the top note plays.
    if (found < count - 1) {
        for (int32_t i = found; i < count - 1; ++i)
            stack[i] = stack[i + 1];
        monoStackCount[channel] = static_cast<int8_t>(count - 1);
        return;
    }
    monoStackCount[channel] = static_cast<int8_t>(count - 1);
    // An emptied stack leaves the released note to its ordinary release.
    if (count - 1 <= 0)
        return;
    // Last-note priority: the note below comes back where the released one ended.
    const MonoEntry returning = stack[count - 2];
    // Both the released top and the returning entry are popped because noteOn pushes the returning
    // key again. Example: with the stack 60, 64, 67 and 67 released, the count drops to 1, and
    // noteOn puts 64 back and starts it at the release offset, leaving 60, 64.
    monoStackCount[channel] = static_cast<int8_t>(count - 2);
    noteOn(channel, returning.key & 0x7F, returning.velocity, deltaFrames);
}

void Voicer::allNotesOff()
{
    // All held keys, sostenuto captures and mono stacks are cleared and sustain counts as up;
    // sostenutoDown and the soft pedal stay as they were.
    std::memset(heldVelocity, 0, sizeof(heldVelocity));
    std::memset(heldKeys, 0, sizeof(heldKeys));
    std::memset(sostenutoKeys, 0, sizeof(sostenutoKeys));
    for (int32_t channel = 0; channel < kMidiChannelCount; ++channel) {
        monoStackCount[channel] = 0;
        sustainDown[channel] = 0;
    }
    Voice* voice = activeHead;
    while (voice != nullptr) {
        Voice* const following = voice->next;
        // Each playing voice is released at once with velocity 0, and any pending release offset
        // is dropped.
        if (voice->state == kVoicePlaying) {
            voice->sustained = false;
            voice->releaseVelocity = 0.0;
            releaseNow(voice);
        }
        voice = following;
    }
}

void Voicer::releaseChannel(int32_t channel, bool immediately)
{
    if (!isChannel(channel))
        return;
    // The channel's sustain counts as up. With immediately set the voices are freed without a
    // release; otherwise each gets its note-off now.
    sustainDown[channel] = 0;
    Voice* voice = activeHead;
    while (voice != nullptr) {
        Voice* const following = voice->next;
        if (voice->state == kVoicePlaying && voice->channel == channel) {
            if (immediately)
                freeVoice(voice);
            else
                releaseNow(voice);
        }
        voice = following;
    }
}

void Voicer::freeVoice(Voice* voice)
{
    if (voice == nullptr)
        return;
    // onFreed runs while the voice is still linked. Afterwards the voice sits at the head of the
    // free list, so the next allocation takes it first.
    voice->onFreed();
    voice->state = kVoiceFree;
    voice->fading = false;
    unlinkActive(voice);
    pushFree(voice);
    --activeCount;
}

// Voices that ended within one block go back in the order their sound ended
// (list order among equal ends), so the free list, and with it the voice the
// next note takes, is the same whatever the host's block size.
void Voicer::freeEndedVoices()
{
    // Each pass picks the earliest ended voice, and the strict comparison keeps the first in list
    // order among equal ends. Every pass walks the whole list, so the cost grows with the square
    // of the number of ended voices.
    for (;;) {
        Voice* earliest = nullptr;
        for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
            if (voice->state == kVoiceEnded && (earliest == nullptr || endsBefore(voice, earliest)))
                earliest = voice;
        }
        if (earliest == nullptr)
            return;
        freeVoice(earliest);
    }
}

void Voicer::pushFree(Voice* voice)
{
    // The free list is singly linked through next and is used last in, first out.
    voice->previous = nullptr;
    voice->next = freeVoices;
    freeVoices = voice;
}

void Voicer::unlinkActive(Voice* voice)
{
    // Head and tail move only when this voice is one of them, so a voice with cleared links that
    // is not in the active list leaves them alone.
    if (voice->previous != nullptr)
        voice->previous->next = voice->next;
    else if (activeHead == voice)
        activeHead = voice->next;
    if (voice->next != nullptr)
        voice->next->previous = voice->previous;
    else if (activeTail == voice)
        activeTail = voice->previous;
    voice->next = nullptr;
    voice->previous = nullptr;
}

void Voicer::insertActive(Voice* voice, bool atHead)
{
    // An empty list makes the voice both head and tail.
    if (activeHead == nullptr) {
        voice->next = nullptr;
        voice->previous = nullptr;
        activeHead = voice;
        activeTail = voice;
        return;
    }
    if (atHead) {
        voice->previous = nullptr;
        voice->next = activeHead;
        activeHead->previous = voice;
        activeHead = voice;
        return;
    }
    voice->next = nullptr;
    voice->previous = activeTail;
    activeTail->next = voice;
    activeTail = voice;
}

// ---------------------------------------------------------------------------
// Pedals and controllers
// ---------------------------------------------------------------------------

void Voicer::onSustainPedal(int32_t channel, int32_t value, int32_t deltaFrames)
{
    if (!isChannel(channel))
        return;
    // Values of 64 and above count as down, and the state is kept even when sustain is disabled.
    sustainDown[channel] = value >= kPedalThreshold ? 1 : 0;
    if (!sustainEnabled[channel] || value >= kPedalThreshold)
        return;
    // Each held-back voice gets its own release: a note struck again on the
    // same key while the pedal was down is still held and must sound on.
    for (;;) {
        // The walk starts over after each voice because applyNoteOff may free it. Clearing
        // sustained first means each pass finds a new voice, so the loop ends.
        Voice* voice = activeHead;
        while (voice != nullptr && !(voice->state == kVoicePlaying && voice->channel == channel && voice->sustained))
            voice = voice->next;
        if (voice == nullptr)
            return;
        voice->sustained = false;
        // Voices already released, or with a note-off pending, only lose the flag. The others get
        // their note-off at the pedal's offset, and they stay held if sostenuto holds them.
        if (!voice->released && !voice->noteOffSeen)
            applyNoteOff(voice, std::max(deltaFrames, 0));
    }
}

void Voicer::onSostenutoPedal(int32_t channel, int32_t value, int32_t deltaFrames)
{
    if (!isChannel(channel))
        return;
    const bool down = value >= kPedalThreshold;
    sostenutoDown[channel] = down ? 1 : 0;
    if (!sostenutoEnabled[channel])
        return;
    if (down) {
        // Pressing captures the keys held now and marks every playing voice of the channel as
        // held.
        std::memcpy(sostenutoKeys[channel], heldKeys[channel], sizeof(sostenutoKeys[channel]));
        for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
            if (voice->state == kVoicePlaying && voice->channel == channel)
                voice->sostenutoHeld = true;
        }
        return;
    }
    // Letting go clears the capture and sends each held voice not yet released through
    // applyNoteOff at the pedal's offset. The walk restarts after each voice because the voice may
    // be freed.
    std::memset(sostenutoKeys[channel], 0, sizeof(sostenutoKeys[channel]));
    for (;;) {
        Voice* voice = activeHead;
        while (voice != nullptr &&
               !(voice->state == kVoicePlaying && voice->channel == channel && voice->sostenutoHeld))
            voice = voice->next;
        if (voice == nullptr)
            return;
        voice->sostenutoHeld = false;
        if (!voice->released && !voice->noteOffSeen)
            applyNoteOff(voice, std::max(deltaFrames, 0));
    }
}

void Voicer::onSoftPedal(int32_t channel, int32_t value)
{
    if (!isChannel(channel))
        return;
    // The state is only stored here; the parser reads it when it maps the following velocities.
    softPedalDown[channel] = value >= kPedalThreshold ? 1 : 0;
}

void Voicer::onPortamentoSwitch(int32_t channel, int32_t value)
{
    if (!isChannel(channel))
        return;
    portamentoOn[channel] = value >= kPedalThreshold ? 1 : 0;
}

void Voicer::onPitchBend(int32_t channel, int32_t leastSignificant, int32_t mostSignificant)
{
    if (!isChannel(channel))
        return;
    // Example: LSB 0x00 and MSB 0x40 give raw 8192 and a bend of 0; raw 0 gives -1, and raw 16383
    // gives about 0.99988.
    const int32_t raw = (sevenBit(mostSignificant) * 128) | sevenBit(leastSignificant);
    const double bend = raw / 8192.0 - 1.0;
    channelPitchBend[channel] = bend;
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state != kVoicePlaying || voice->channel != channel)
            continue;
        voice->pitchBend = bend;
        voice->onPitchBend(bend);
    }
}

void Voicer::onModWheel(int32_t channel, int32_t value)
{
    if (!isChannel(channel))
        return;
    // The mod wheel uses controllerTable, so a value of 64 gives exactly 0.5.
    const double amount = controllerTable[sevenBit(value)];
    channelModWheel[channel] = amount;
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state != kVoicePlaying || voice->channel != channel)
            continue;
        voice->modWheel = amount;
        voice->onModWheel(amount);
    }
}

void Voicer::onChannelVolume(int32_t channel, int32_t value)
{
    if (!isChannel(channel))
        return;
    // Volume follows the selected curve through volumeTable, whereas pan and mod wheel use the
    // linear controllerTable.
    const double newVolume = volumeTable[sevenBit(value)];
    channelVolume[channel] = newVolume;
    lastVolumeValue = newVolume;
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state == kVoicePlaying && voice->channel == channel)
            voice->setVolume(newVolume);
    }
    settingsChanged = 1;
}

void Voicer::onChannelPan(int32_t channel, int32_t value)
{
    if (!isChannel(channel))
        return;
    const double newPan = controllerTable[sevenBit(value)];
    channelPan[channel] = newPan;
    lastPanValue = newPan;
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state == kVoicePlaying && voice->channel == channel)
            voice->setPan(newPan);
    }
    settingsChanged = 1;
}

void Voicer::onProgramChange(int32_t channel, int32_t program)
{
    if (!isChannel(channel))
        return;
    // The program is stored without clamping. programChangedChannels keeps one bit per channel, so
    // channel 3 sets bit 3.
    channelProgram[channel] = static_cast<int16_t>(program);
    lastProgram = program;
    programChangedChannels |= 1u << channel;
    settingsChanged = 1;
}

void Voicer::onController(int32_t channel, int32_t controller, int32_t value)
{
    if (!isChannel(channel) || controller < 0 || controller >= kMidiControllerCount)
        return;
    controllerValues[channel][controller] = static_cast<uint8_t>(sevenBit(value));
    // Reset-all is not forwarded to the voices' onController. Instead it zeroes bend and mod
    // wheel, tells the voices, and lets the sustain pedal up with no offset.
    if (controller != kControllerResetAll) {
        for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
            if (voice->state == kVoicePlaying && voice->channel == channel)
                voice->onController(controller, value);
        }
        return;
    }
    channelPitchBend[channel] = 0.0;
    channelModWheel[channel] = 0.0;
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state != kVoicePlaying || voice->channel != channel)
            continue;
        voice->pitchBend = 0.0;
        voice->modWheel = 0.0;
        voice->onPitchBend(0.0);
        voice->onModWheel(0.0);
    }
    onSustainPedal(channel, 0, 0);
}

void Voicer::onChannelPressure(int32_t channel, int32_t value)
{
    if (!isChannel(channel))
        return;
    // Pressure is not stored per channel, so a voice started later does not receive it.
    const double pressure = controllerTable[sevenBit(value)];
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state == kVoicePlaying && voice->channel == channel)
            voice->onChannelPressure(pressure);
    }
}

// ---------------------------------------------------------------------------
// Block rendering
// ---------------------------------------------------------------------------

void Voicer::processBlock(float** inputs, float** outputs, int32_t frames)
{
    // The outputs are cleared first because voices add into them.
    if (effect != nullptr && outputs != nullptr && frames > 0) {
        const AxoEffectRecord* const record = effect->getHostRecord();
        const int32_t outputCount = std::clamp(record->outputCount, 0, kMaxProcessChannels);
        for (int32_t i = 0; i < outputCount; ++i) {
            if (outputs[i] != nullptr)
                std::memset(outputs[i], 0, sizeof(float) * static_cast<size_t>(frames));
        }
    }
    renderVoices(inputs, outputs, frames);
}

void Voicer::renderVoices(float** inputs, float** outputs, int32_t frames)
{
    if (frames <= 0)
        return;
    // blockClock holds the clock at this block's start, and sampleClock moves to the block's end
    // before any voice renders. Notes arriving after this call are therefore timed from the next
    // block.
    blockClock = sampleClock;
    sampleClock = static_cast<int32_t>(static_cast<uint32_t>(sampleClock) + static_cast<uint32_t>(frames));
    // Voices that ended in earlier blocks leave first: the polyphony limit
    // counts sounding voices, not how many ended since the last block.
    freeEndedVoices();

    // Only the tail voice is cut in each block, and not while it fades, so a lowered limit is
    // reached over several blocks.
    if (polyphonyLimit != 0 && activeCount > polyphonyLimit && activeTail != nullptr && !activeTail->fading) {
        if (activeTail->fastRelease())
            activeTail->fading = true;
        else
            freeVoice(activeTail);
    }

    // Without an effect there is no channel layout to render into.
    if (effect == nullptr || outputs == nullptr)
        return;
    // The host's channel counts, capped at kMaxProcessChannels, bound the shifted pointer arrays
    // in renderVoice.
    const AxoEffectRecord* const record = effect->getHostRecord();
    const int32_t inputCount = inputs != nullptr ? std::clamp(record->inputCount, 0, kMaxProcessChannels) : 0;
    const int32_t outputCount = std::clamp(record->outputCount, 0, kMaxProcessChannels);

    Voice* voice = activeHead;
    while (voice != nullptr) {
        // The following voice is read before rendering because renderVoice may free this one.
        Voice* const following = voice->next;
        if (voice->state == kVoicePlaying)
            renderVoice(voice, inputs, outputs, frames, inputCount, outputCount);
        voice = following;
    }
}

void Voicer::renderVoice(Voice* voice, float** inputs, float** outputs, int32_t frames, int32_t inputCount,
                         int32_t outputCount)
{
    const int32_t start = std::max(voice->startOffset, 0);
    const int32_t release = voice->releaseOffset;

    // With no pending start or release, a note-off deferred to the block start is applied before
    // the whole block renders; this happens, for example, when a release offset counted down to
    // exactly 0.
    if (start == 0 && release == 0) {
        if (voice->noteOffSeen && !voice->released) {
            if (!voice->noteOff(0.0)) {
                freeVoice(voice);
                return;
            }
            voice->released = true;
        }
        voice->render(inputs, outputs, frames, 0);
        return;
    }

    // A start beyond this block only counts down: a start of 700 in a 512-frame block becomes 188.
    if (start >= frames) {
        voice->startOffset = start - frames;
        if (release != 0)
            voice->releaseOffset = release - frames;
        return;
    }

    float* shiftedInputs[kMaxProcessChannels];
    float* shiftedOutputs[kMaxProcessChannels];
    auto shiftTo = [&](int32_t offset) {
        for (int32_t i = 0; i < inputCount; ++i)
            shiftedInputs[i] = inputs[i] != nullptr ? inputs[i] + offset : nullptr;
        for (int32_t i = 0; i < outputCount; ++i)
            shiftedOutputs[i] = outputs[i] != nullptr ? outputs[i] + offset : nullptr;
    };
    float** const voiceInputs = inputs != nullptr ? shiftedInputs : nullptr;
    shiftTo(start);

    // When the release is absent or beyond the block, the voice renders from its start offset to
    // the end. Example: start 100 and release 600 in 512 frames render 412 samples and leave a
    // releaseOffset of 88.
    if (release == 0 || release >= frames) {
        if (release != 0)
            voice->releaseOffset = release - frames;
        voice->startOffset = 0;
        voice->render(voiceInputs, shiftedOutputs, frames - start, start);
        return;
    }

    // Start (if any) and release inside this block, always in that order.
    const int32_t releaseAt = std::max(release, start);
    // With release 300 and start 0 in 512 frames, 300 samples render before the note-off and 212
    // after it; a release at or before the start gets no samples before the note-off.
    if (releaseAt > start)
        voice->render(voiceInputs, shiftedOutputs, releaseAt - start, start);
    voice->startOffset = 0;
    voice->releaseOffset = 0;
    // A voice that ended before its release sample gets no note-off, and the rest of the block
    // stays silent for it.
    if (voice->state == kVoiceEnded)
        return;  // freed at the next pass
    if (!voice->noteOff(0.0)) {
        freeVoice(voice);
        return;
    }
    voice->released = true;
    // The pointers move on to the release sample for the rest of the block.
    shiftTo(releaseAt);
    voice->render(voiceInputs, shiftedOutputs, frames - releaseAt, releaseAt);
}

VOICER_NAMESPACE_END
