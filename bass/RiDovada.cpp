/*
 * Implements the bass effect's host side and its handoff to the string engine. Every parameter or
 * program set first stores its value in the current program's records, where getParameter reads
 * it, and takes a per-parameter sequence number from countSet. The value then reaches engineValues
 * in one of two ways. If the calling thread is inside processBlock, renderVoices, receiveEvents or
 * the constructor (all marked by EngineCall), it goes in at once. Otherwise it goes through
 * engineRequests, with engineDirty catching what a full queue refuses. takeRecordedWork drains
 * rate, block size and queued sets at the start of each process or event call, and
 * applyParameterToEngine keeps only sets newer than the engine's.
 */
#include "bass/RiDovada.h"

#include "bass/RQ7Version.h"
#include "bass/RiDovadaVoice.h"
#include "common/axoutils/AxoUtilities.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Longest name copied, leaving room for the terminator in the 64-byte ProgramRecord::name.
constexpr size_t kProgramNameMax = 63;
constexpr int32_t kValueTextMax = 5;          // value texts are cut after five characters
// Length handed to formatDecibels for Volume's value text.
constexpr int32_t kDecibelTextLength = 4;
// Lowest decibel value setParameterFromText accepts for Volume; 0 dB is the highest.
constexpr int32_t kLowestDecibels = -96;
constexpr int32_t kPercentMax = 100;
constexpr int32_t kLastShapePosition = 254;   // the fader's last usable step
// Highest crossfade pair renderShape selects; every Shape value from 0.75 upward lands on it.
constexpr int32_t kLastShapePair = 3;
constexpr int32_t kOutputFlags = 3;
// Two output pins, given to setOutputCount and checked by describeOutput.
constexpr int32_t kOutputCount = 2;

// Per-parameter name, unit label and default, indexed by BassParameter.
struct ParameterDefinition
{
    const char* name;
    const char* label;
    float defaultValue;
};

const ParameterDefinition kParameters[kBassParameterCount] = {
    {"Damper", "", 0.1f}, {"PickUp", "", 0.75f}, {"Pick", "", 0.3333f},
    {"Release", "", 0.98f}, {"Shape", "", 0.0f}, {"Volume", "dB", 0.8f},
};

// One factory program; the constructor writes these over the defaults through setParameter.
struct FactoryProgram
{
    const char* name;
    float values[kBassParameterCount];   // Damper, PickUp, Pick, Release, Shape, Volume
};

const FactoryProgram kFactoryPrograms[kBassProgramCount] = {
    {"Bassic Bass", {0.1f, 0.75f, 0.3333f, 0.98f, 0.0f, 0.8f}},
    {"Sustain Bass", {0.602273f, 0.913043f, 0.539535f, 0.98f, 0.0f, 0.8f}},
    {"Round Bass", {0.352273f, 0.956522f, 1.0f, 0.98f, 0.0f, 0.8f}},
    {"Fretless", {1.0f, 0.0f, 1.0f, 0.98f, 0.0f, 0.8f}},
    {"Synthi Bass", {0.113636f, 0.289855f, 0.0f, 0.98f, 0.0f, 0.8f}},
    {"Clavinet", {0.625f, 0.304348f, 0.0f, 0.98f, 1.0f, 0.8f}},
    {"DX Bass", {0.636364f, 0.521739f, 0.404651f, 0.98f, 0.798288f, 0.8f}},
    {"Hollow Bass", {0.715909f, 0.391304f, 0.348837f, 0.98f, 0.244281f, 0.8f}},
    {"Sequenz Bass", {0.136364f, 0.0f, 1.0f, 0.98f, 0.228516f, 0.8f}},
    {"Warm Bass", {0.806818f, 0.0f, 0.404651f, 0.98f, 0.160605f, 0.8f}},
    {"Slap Frets", {0.238636f, 0.0f, 0.0f, 0.98f, 1.0f, 0.8f}},
    {"Buzz Bass", {1.0f, 0.550725f, 0.209302f, 0.98f, 0.419047f, 0.8f}},
    {"Add Chorus", {0.670455f, 0.0f, 0.451163f, 0.98f, 0.833333f, 0.8f}},
    {"Synth Bass 2", {1.0f, 0.304348f, 1.0f, 0.98f, 0.387485f, 0.8f}},
    {"Dark Click", {0.886364f, 0.188406f, 0.386046f, 0.98f, 0.118538f, 0.8f}},
    {"Synth Bass 3", {0.147727f, 1.0f, 0.0f, 0.98f, 0.67823f, 0.8f}},
};

bool isParameter(int32_t index)
{
    return index >= 0 && index < kBassParameterCount;
}

bool isProgram(int32_t program)
{
    return program >= 0 && program < kBassProgramCount;
}

// Always terminates, so target needs maxCharacters + 1 bytes; a shorter source stops at its own
// terminator.
void copyText(char* target, const char* source, size_t maxCharacters)
{
    const size_t length = strnlen(source, maxCharacters);
    std::memcpy(target, source, length);
    target[length] = 0;
}

void formatNumber(char* target, int32_t number)
{
    // Sixteen bytes hold any int32_t in decimal with its sign; the result is then cut to the
    // host's parameter text size.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", number);
    copyText(target, digits, kAxoParameterTextSize - 1);
}

// A whole decimal number with nothing but blanks before it; false for text
// without one or beyond the integer range.
bool readInteger(const char* text, long* number)
{
    // Cleared first because strtol only sets errno on overflow and never clears it.
    errno = 0;
    char* end = nullptr;
    // strtol skips leading blanks, takes a sign and stops at the first non-digit, so "-6 dB" reads
    // as -6.
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    *number = value;
    return true;
}

} // namespace

// ===========================================================================
// Construction
// ===========================================================================
RiDovada::RiDovada(AxoCallback callback)
    : AudioEffectX(callback, kBassProgramCount, kBassParameterCount),
      programs(new ProgramRecord[kBassProgramCount]),
      parameterStore(new ParameterRecord[kBassProgramCount * kBassParameterCount]),
      voices(nullptr),
      fader(nullptr),
      selectedProgram(0)
{
    // No other thread knows the instance yet: every set goes to the engine at once.
    const EngineCall building(*this);
    // The table starts flat at 0.5, the same as the fader's flat first table, until the first
    // render.
    std::fill(shapeTable, shapeTable + kShapeTableLength, 0.5f);
    for (int32_t i = 0; i < kBassParameterCount; ++i)
        engineValues[i] = kParameters[i].defaultValue;
    // Each program's six records are a slice of parameterStore starting at p x 6, and program p's
    // pointers aim at its own slice; copyProgramTo may later re-aim them.
    for (int32_t p = 0; p < kBassProgramCount; ++p) {
        ProgramRecord& record = programs[p];
        copyText(record.name, "Bass", kProgramNameMax);
        for (int32_t i = 0; i < kBassParameterCount; ++i) {
            ParameterRecord& parameter = parameterStore[p * kBassParameterCount + i];
            parameter.value = kParameters[i].defaultValue;
            parameter.index = i;
            copyText(parameter.label, kParameters[i].label, sizeof(parameter.label) - 1);
            copyText(parameter.name, kParameters[i].name, sizeof(parameter.name) - 1);
            record.parameters[i] = &parameter;
        }
    }
    setInputCount(0);
    setOutputCount(kOutputCount);
    setInstrumentFlag(true);
    setBlockProcessFlag(true);
    setUniqueId(kBassUniqueId);

    // buildBassEngine creates the voices and the fader that renderShape and the process calls use;
    // it runs before the programs are loaded.
    buildBassEngine(this, &voices, &fader);

    // Selecting p by hand makes current() return programs[p], so storeForHost writes each factory
    // value into p's own records; each set takes a new sequence and goes straight to the engine
    // under the EngineCall above.
    for (int32_t p = 0; p < kBassProgramCount; ++p) {
        currentProgram = p;
        selectedProgram.store(p);
        // Inside this constructor refreshEditor dispatches to RiDovada's empty version, as a
        // derived class's override is not yet active.
        for (int32_t i = 0; i < kBassParameterCount; ++i)
            setParameter(i, programs[p].parameter(i).value);
        copyText(programs[p].name, kFactoryPrograms[p].name, kProgramNameMax);
        for (int32_t i = 0; i < kBassParameterCount; ++i)
            setParameter(i, kFactoryPrograms[p].values[i]);
    }
    // Program 0 is chosen last and its values set again, so engineValues start on the first
    // factory program.
    currentProgram = 0;
    selectedProgram.store(0);
    for (int32_t i = 0; i < kBassParameterCount; ++i)
        setParameter(i, programs[0].parameter(i).value);
}

// The fader deletes its own tables; programs' pointers lead into parameterStore, which is freed
// with them.
RiDovada::~RiDovada()
{
    delete fader;
    delete voices;
    delete[] programs;
    delete[] parameterStore;
}

// ===========================================================================
// Processing
// ===========================================================================
// Neither touches the engine: a host may suspend or resume from another
// thread while a block renders. The strings ring on through a suspend, and
// the events taken before it play in the next block, as they would have.
void RiDovada::activate()
{
    requestMidiInput(1);
}

void RiDovada::deactivate()
{
}

// Swaps in this thread's id and keeps what was there, so nested EngineCalls on one thread unwind
// in order.
RiDovada::EngineCall::EngineCall(RiDovada& effect)
    : effect(effect), outer(effect.engineCaller.exchange(std::this_thread::get_id(), std::memory_order_relaxed))
{
}

RiDovada::EngineCall::~EngineCall()
{
    // Restores the id found at entry, so the thread stays marked while an outer call is still
    // active.
    effect.engineCaller.store(outer, std::memory_order_relaxed);
}

bool RiDovada::insideEngineCall() const
{
    // Only this thread stores its own id here, so the answer about itself is exact.
    return engineCaller.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void RiDovada::takeRecordedWork()
{
    // exchange takes each given rate once, and 0 means none; a rate equal to the current one is
    // dropped without touching the voices. The base setSampleRate is called, not this class's
    // override, which would only record it again.
    const float rate = givenRate.exchange(0.0f, std::memory_order_acquire);
    if (rate > 0.0f && rate != getSampleRate()) {
        AudioEffectX::setSampleRate(rate);
        voices->takeSampleRate();
    }
    // INT64_MIN lies outside int32_t, so any block size a host can pass, negative ones included,
    // is told apart from none.
    const int64_t size = givenBlockSize.exchange(kNoBlockSize, std::memory_order_acquire);
    if (size != kNoBlockSize)
        AudioEffectX::setBlockSize(static_cast<int32_t>(size));
    applyPendingRequests();
}

void RiDovada::applyPendingRequests()
{
    // What was queued when it began, however fast other threads queue more.
    engineRequests.popWaiting([this](const EngineRequest& request) { applyToEngine(request); });
    // Dirty parameters carry no value of their own: the engine reads the current program's record,
    // which is at least as new as any set the full queue refused.
    engineDirty.take([this](int32_t index) {
        // The count before the value: the value is then at least that new.
        const uint32_t sequence = setCounts[index].load(std::memory_order_acquire);
        applyParameterToEngine(index, current().parameter(index).value.load(std::memory_order_relaxed), sequence);
    });
}

void RiDovada::playController(int32_t index, float value)
{
    // The host has set the parameter since request 25 took the controller
    // (and stored its value for the host): the host's value stands.
    const uint32_t taken = controllerSets[index];
    // For example, a controller stored as set 7 and followed by a host set numbered 8 finds 8 here
    // and plays nothing; setCurrentProgram advances the count too.
    if (setCounts[index].load(std::memory_order_acquire) != taken)
        return;
    // The engine's sequence becomes the controller's, so any queued set not newer than it is
    // refused.
    engineSequences[index] = taken;
    engineValues[index] = value;
    if (index == kShape)
        shapeStale = true;
}

uint32_t RiDovada::countSet(int32_t index)
{
    // fetch_add answers the old count, so a parameter's first set gets 1; release pairs with the
    // acquire loads in applyPendingRequests and playController.
    return setCounts[index].fetch_add(1, std::memory_order_release) + 1;
}

void RiDovada::submit(const EngineRequest& request)
{
    // Inside EngineCall the engine belongs to this thread, so the set applies without queueing.
    if (insideEngineCall()) {
        applyToEngine(request);
        return;
    }
    enqueue(request);
}

void RiDovada::enqueue(const EngineRequest& request)
{
    // push fails when the 256-slot queue is full; the set is then only marked dirty.
    if (engineRequests.push(request))
        return;
    if (request.kind == EngineRequest::kParameter) {
        engineDirty.mark(request.index);
        return;
    }
    // A whole program: the engine then takes the current program's values.
    for (int32_t i = 0; i < kBassParameterCount; ++i)
        engineDirty.mark(i);
}

void RiDovada::applyToEngine(const EngineRequest& request)
{
    // A program request applies all six values with their own sequences, so a value that lost to a
    // newer single set keeps that set's value.
    if (request.kind == EngineRequest::kParameter) {
        applyParameterToEngine(request.index, request.values[0], request.sequences[0]);
        return;
    }
    for (int32_t i = 0; i < kBassParameterCount; ++i)
        applyParameterToEngine(i, request.values[i], request.sequences[i]);
}

void RiDovada::applyParameterToEngine(int32_t index, float value, uint32_t sequence)
{
    // Sets arrive out of order (a controller applied at once, a host value
    // still queued): an older one never covers a newer.
    if (static_cast<int32_t>(sequence - engineSequences[index]) <= 0)
        return;
    engineSequences[index] = sequence;
    engineValues[index] = value;
    // Only marks the table; renderShape runs later, once, on the engine's thread.
    if (index == kShape)
        shapeStale = true;
}

const float* RiDovada::shape()
{
    // A voice starting a note mid-block gets a table that already includes the newest Shape value.
    renderStaleShape();
    return shapeTable;
}

void RiDovada::renderStaleShape()
{
    if (!shapeStale)
        return;
    // Cleared before rendering, so the flag and the table agree on the value rendered.
    shapeStale = false;
    renderShape(engineValues[kShape]);
}

void RiDovada::processBlock(float** inputs, float** outputs, int32_t frames)
{
    // Marks the thread, then takes queued work, so every set recorded before this block is in
    // engineValues before any voice renders.
    const EngineCall call(*this);
    takeRecordedWork();
    // However many Shape values the block took, one render for the last.
    renderStaleShape();
    // true takes the voices' processBlock path; renderVoices passes false to add into the outputs
    // instead.
    renderBlockInPieces(inputs, outputs, frames, true);
}

void RiDovada::renderVoices(float** inputs, float** outputs, int32_t frames)
{
    const EngineCall call(*this);
    renderBlockInPieces(inputs, outputs, frames, false);
}

void RiDovada::renderBlockInPieces(float** inputs, float** outputs, int32_t frames, bool clearOutputs)
{
    const auto toVoices = [this](AxoEventList* list) { voices->receiveEvents(list); };
    if (!outputs || frames <= 0) {
        // Nothing to render into: the block's events still take effect.
        blockEvents.deliverRest(std::max(frames, 0), toVoices);
        return;
    }
    // at(start) gives the channels for the piece beginning at that frame, so voices write at the
    // right samples.
    PieceChannels pieceInputs(inputs, hostRecord.inputCount);
    PieceChannels pieceOutputs(outputs, hostRecord.outputCount);
    blockEvents.renderInPieces(frames, frames, toVoices, [&](int32_t start, int32_t count) {
        if (clearOutputs)
            voices->processBlock(pieceInputs.at(start), pieceOutputs.at(start), count);
        else
            voices->renderVoices(pieceInputs.at(start), pieceOutputs.at(start), count);
    });
}

int32_t RiDovada::receiveEvents(AxoEventList* events)
{
    // Sets made while handling these events, and the queued work taken next, reach the engine at
    // once.
    const EngineCall call(*this);
    takeRecordedWork();
    if (!events)
        return 1;
    // What controllers 100 to 104 set is taken now, as far as the host can
    // read back; the engine plays every event at its sample in the next
    // block, whether a suspend comes first or not.
    forEachAxoMidiEvent(events, [this](const AxoMidiEvent& midi) {
        // Status 0xB0 with the channel masked off is a control change on any channel; controllers
        // other than 100 to 104 give -1 and pass by. Data 64 stores 64/127, about 0.504.
        const int32_t parameter = (midi.midiData[0] & 0xF0) == 0xB0 ? parameterOfController(midi.midiData[1]) : -1;
        if (parameter >= 0)
            controllerSets[parameter] = storeForHost(parameter, static_cast<float>(midi.midiData[2] & 127) / 127.0f);
    });
    // Every event, controllers included, is kept so the voices play it at its sample.
    blockEvents.keep(events, [this](AxoEventList* list) { voices->receiveEvents(list); });
    // Answers 1 whether or not any event was taken.
    return 1;
}

// The voices read the rate at note start and note-off, and sounding strings
// follow when the engine takes a new one, on the engine's thread; the last
// rate given wins.
void RiDovada::setSampleRate(float rate)
{
    // NaN, infinities, zero and negatives leave the last given rate in place.
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    givenRate.store(rate, std::memory_order_release);
}

void RiDovada::setBlockSize(int32_t size)
{
    // Any int32_t is recorded; takeRecordedWork hands it to the base as given.
    givenBlockSize.store(size, std::memory_order_release);
}

// ===========================================================================
// Parameters
// ===========================================================================
float RiDovada::parameterValue(int32_t index) const
{
    // Engine-side value, unlike getParameter's host-side one; between a host set and the next
    // process call the two differ.
    return isParameter(index) ? engineValues[index] : 0.0f;
}

void RiDovada::setParameter(int32_t index, float value)
{
    if (!isParameter(index))
        return;
    // NaN becomes 0 and the rest is clamped: 1.7 gives 1, -0.2 gives 0.
    const float clamped = std::isnan(value) ? 0.0f : std::min(1.0f, std::max(0.0f, value));
    // storeForHost runs first and numbers the set, so the host reads the new value at once while
    // the engine may still hold the old one.
    submit(EngineRequest{EngineRequest::kParameter, index, {clamped}, {storeForHost(index, clamped)}});
}

uint32_t RiDovada::storeForHost(int32_t index, float value)
{
    // Goes into the current program's record; after copyProgramTo that record may be shared, and
    // the other program changes with it.
    current().parameter(index).value.store(value, std::memory_order_relaxed);
    const uint32_t sequence = countSet(index);
    refreshEditor(index, value);
    return sequence;
}

float RiDovada::getParameter(int32_t index)
{
    return isParameter(index) ? current().parameter(index).value.load(std::memory_order_relaxed) : 0.0f;
}

void RiDovada::refreshEditor(int32_t, float)
{
}

void RiDovada::renderShape(float value)
{
    int32_t pair = 0;
    float rest = value;
    // Each quarter of Shape moves one pair on, up to pair 3, and what remains sets the step. 0.6
    // gives pair 2, about 0.1 left, position about 102. 1.0 gives pair 3, 0.25 left, and position
    // 256 clamped to 254.
    while (rest >= 0.25f && pair < kLastShapePair) {
        rest -= 0.25f;
        ++pair;
    }
    const int32_t position = std::min(kLastShapePosition, static_cast<int32_t>(rest * 4.0f * 256.0f));
    fader->selectPair(pair, position);
    fader->renderShape(shapeTable, kShapeTableLength);
    shapeRenders.fetch_add(1, std::memory_order_relaxed);
}

void RiDovada::getParameterUnit(int32_t index, char* text)
{
    if (!text)
        return;
    // An unknown index yields an empty text.
    copyText(text, isParameter(index) ? current().parameter(index).label : "", kAxoParameterTextSize - 1);
}

void RiDovada::getParameterName(int32_t index, char* text)
{
    if (!text)
        return;
    copyText(text, isParameter(index) ? current().parameter(index).name : "", kAxoParameterTextSize - 1);
}

void RiDovada::getParameterValueText(int32_t index, char* text)
{
    // No value text, and no cut either: the host's buffer keeps what it held.
    if (!text || !isParameter(index))
        return;
    const float value = getParameter(index);
    // Truncated, not rounded: Pick 0.3333 shows 33, and Damper 0.1 shows 90.
    const int32_t percent = static_cast<int32_t>(value * 100.0f);
    switch (index) {
    case kPickUp:
    case kPick:
    case kShape:
        formatNumber(text, percent);
        break;
    case kDamper:
    case kRelease:
        // Shown the other way round: more damping, higher number.
        formatNumber(text, kPercentMax - percent);
        break;
    case kVolume:
        formatDecibels(value, text, kDecibelTextLength);
        break;
    }
    // The cut applies to every case, the decibel text included.
    text[kValueTextMax] = 0;
}

bool RiDovada::setParameterFromText(int32_t index, char* text)
{
    // A null text reports success without any change.
    if (!text)
        return true;
    long number = 0;
    if (!isParameter(index) || !readInteger(text, &number))
        return false;
    if (index == kVolume) {
        // Whole decibels from -96 to 0 only; dbToGain turns the number into the stored value.
        if (number < kLowestDecibels || number > 0)
            return false;
        setParameter(index, dbToGain(static_cast<float>(number)));
        return true;
    }
    if (number < 0 || number > kPercentMax)
        return false;
    if (index == kDamper || index == kRelease)
        number = kPercentMax - number;
    // The half step lets the text round-trip: 50 becomes 0.505, which getParameterValueText
    // truncates back to 50, and 100 becomes 1.005, clamped to 1. Damper and Release are inverted
    // first, so typing 90 stores about 0.105 and shows 90.
    setParameter(index, (static_cast<float>(number) + 0.5f) / 100.0f);
    return true;
}

// ===========================================================================
// Programs
// ===========================================================================
int32_t RiDovada::getCurrentProgram()
{
    // Reads the atomic copy without requestLock, so it never waits on another thread's
    // setCurrentProgram.
    return selectedProgram.load(std::memory_order_acquire);
}

void RiDovada::setCurrentProgram(int32_t program)
{
    if (!isProgram(program))
        return;
    // The engine takes the six values together, never half a program.
    EngineRequest request{EngineRequest::kProgram, 0, {}, {}};
    {
        const std::lock_guard<std::mutex> hold(requestLock);
        currentProgram = program;
        selectedProgram.store(program, std::memory_order_release);
        // Every parameter gets a fresh sequence, so the program's values supersede any queued
        // single set and any controller still waiting for playController.
        for (int32_t i = 0; i < kBassParameterCount; ++i) {
            request.values[i] = current().parameter(i).value.load(std::memory_order_relaxed);
            request.sequences[i] = countSet(i);
        }
    }
    // The editor is told outside the lock, on this thread.
    for (int32_t i = 0; i < kBassParameterCount; ++i)
        refreshEditor(i, request.values[i]);
    // One request carries all six, so a full queue marks all six dirty rather than passing half a
    // program.
    submit(request);
}

// Names are the request side's alone: the engine never reads them.
void RiDovada::setCurrentProgramName(char* text)
{
    if (!text)
        return;
    const std::lock_guard<std::mutex> hold(requestLock);
    // Cut to 63 characters in the 64-byte name.
    copyText(current().name, text, kProgramNameMax);
}

void RiDovada::getCurrentProgramName(char* text)
{
    if (!text)
        return;
    const std::lock_guard<std::mutex> hold(requestLock);
    // A name of exactly "Init" is shown numbered by position: program index 2 reads "Init 3".
    if (std::strcmp(current().name, "Init") == 0) {
        char numbered[kProgramNameMax + 16];
        std::snprintf(numbered, sizeof(numbered), "%s %d", current().name, selectedProgram.load() + 1);
        copyText(text, numbered, kProgramNameMax);
        return;
    }
    copyText(text, current().name, kProgramNameMax);
}

// The category is not used; the index picks any program, not only the current one.
bool RiDovada::getProgramNameAt(int32_t, int32_t index, char* text)
{
    if (!isProgram(index) || !text)
        return false;
    const std::lock_guard<std::mutex> hold(requestLock);
    copyText(text, programs[index].name, kProgramNameMax);
    return true;
}

bool RiDovada::copyProgramTo(int32_t program)
{
    if (!isProgram(program))
        return false;
    const std::lock_guard<std::mutex> hold(requestLock);
    // The selected program is the source; copying onto itself changes nothing.
    const int32_t source = selectedProgram.load(std::memory_order_relaxed);
    if (program == source)
        return true;
    // Record pointers are copied: both programs then share one set of records, so later sets
    // through either show in both.
    for (int32_t i = 0; i < kBassParameterCount; ++i)
        programs[program].parameters[i].store(programs[source].parameters[i].load(std::memory_order_relaxed),
                                              std::memory_order_release);
    // The whole 64-byte name, terminator included.
    std::memcpy(programs[program].name, programs[source].name, sizeof(programs[program].name));
    return true;
}

// ===========================================================================
// Identity
// ===========================================================================
bool RiDovada::describeInput(int32_t, AxoPinProperties*)
{
    // No inputs, so no input pin is described.
    return false;
}

bool RiDovada::describeOutput(int32_t index, AxoPinProperties* properties)
{
    // Pins 0 and 1 are labelled "RQ-7 1" and "RQ-7 2".
    if (index < 0 || index >= kOutputCount || !properties)
        return false;
    std::snprintf(properties->label, sizeof(properties->label), "RQ-7 %1d", index + 1);
    properties->flags = kOutputFlags;
    return true;
}

bool RiDovada::getPluginName(char* text)
{
    if (!text)
        return false;
    copyText(text, "RQ-7", kProgramNameMax);
    return true;
}

bool RiDovada::getMakerName(char* text)
{
    if (!text)
        return false;
    copyText(text, "Quillmark", kProgramNameMax);
    return true;
}

bool RiDovada::getProductTitle(char* text)
{
    if (!text)
        return false;
    copyText(text, "RQ-7 Virtual Instrument", kProgramNameMax);
    return true;
}

int32_t RiDovada::getVersionNumber()
{
    // Packs the numbers from RQ7Version.h.
    return makeVersionNumber(kRq7VersionMajor, kRq7VersionMinor, kRq7VersionSub, kRq7VersionBuild, kRq7VersionStage);
}

intptr_t RiDovada::handleVendorRequest(int32_t index, intptr_t value, void*, float option)
{
    // Handled only for the vendor code with the wheel value, and only while an editor is attached;
    // option goes to onWheel as it is.
    if (!editor || index != kVendorCode || value != kVendorWheel)
        return 0;
    return editor->onWheel(option) ? 1 : 0;
}

int32_t RiDovada::queryCapability(const char* text)
{
    if (!text)
        return -1;
    // Unknown capabilities answer -1, as does a null text.
    if (std::strcmp(text, "receiveAxoEvents") == 0 || std::strcmp(text, "receiveAxoMidiEvent") == 0)
        return 1;
    return -1;
}
