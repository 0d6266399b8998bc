// The synthesizer's requests from other threads than the audio thread, and
// the write path that brings their changes to the engine.
//
// While resumed the audio thread owns the engine. A request changes the
// request model, a second patch bank without voices that the state, text
// and editor requests read, and its change reaches the engine at a block
// boundary: an edit, a rename or a program record through a lock-free queue
// that the engine takes at the start of each process and event request; a
// whole bank through a hand-over buffer, superseding every change made
// before it. A host set takes no lock: the engine takes it as the newest set
// of its program parameter, and the model in its order, through the queue
// that brings it what the engine takes from MIDI (mapped controllers,
// volume, pan, program changes), at its next request. While suspended a
// request changes both banks at once, and a set does when the lock is free.
// Which of two writes of one value stands is decided by LaterWrites.h.
//
// Sections: model, host parameters, editor services, programs and names,
// state, whole banks, engine side.
#include "synth/Oxan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "plugin-interface/RequestQueue.h"
#include "synth/OxanVoices.h"
#include "synth/dsp/ADSR.h"
#include "synth/dsp/NoteMemory.h"
#include "synth/dsp/VoiceLimitList.h"

namespace Quillmark {

namespace {

constexpr double kTemplateSampleRate = 44100.0;

int32_t channelOf(int32_t hostIndex) { return hostIndex / kParametersPerChannel; }
int32_t parameterOf(int32_t hostIndex) { return hostIndex % kParametersPerChannel; }

// What getParameter answers after a set: the clamped value, or 0/1 for a switch.
float storedValue(int32_t hostIndex, float value)
{
    const float clamped = clampUnit(value);
    if (kParameterInfo[parameterOf(hostIndex)].slot >= 0)
        return clamped;
    return clamped != 0.0f ? 1.0f : 0.0f;
}

// The channel value an editor pseudo-parameter sets, or -1.
int32_t editorCell(int32_t index, int32_t editorChannel)
{
    switch (index) {
    case kProgram: return channelCell(kCellChannelProgram, editorChannel);
    case kVolume: return channelCell(kCellChannelVolume, editorChannel);
    case kPan: return channelCell(kCellChannelPan, editorChannel);
    default: return -1;
    }
}

uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float bitsFloat(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The calling thread's number: counted up for each thread that asks, never
// given to another.
uint64_t callingThread()
{
    static std::atomic<uint64_t> threadsCounted{0};
    // Zero until the thread first asks: plain thread-local data, with nothing
    // to construct or destroy when the bundle is unloaded.
    thread_local uint64_t number = 0;
    if (number == 0)
        number = threadsCounted.fetch_add(1, std::memory_order_relaxed) + 1;
    return number;
}

// A change on its way to the engine through its queue. Host sets travel
// apart, as the newest value of each program parameter (see HostSets).
struct EngineRequest
{
    enum Kind : int32_t
    {
        kEditorParameter,   // index 38..46 of the editor channel, value
        kRenameProgram,     // index: program; payload: the name
        kLoadRecord,        // index: program; payload: its record
    };
    int32_t kind;
    int32_t index;
    float value;
    // The channel whose voices the change stops (a program chosen or a
    // program record loaded on the editor channel), or -1; a bank that
    // supersedes the change stops them in its place.
    int32_t releasedChannel;
    // The write clock's reading for the request: a bank the engine took with
    // a later reading supersedes it, and the values it writes (a program
    // record, a channel's program, volume or pan) hold that stamp.
    uint64_t clock;
    uint8_t payload[kOxanRecordSize];
};

EngineRequest engineRequest(int32_t kind, int32_t index, uint64_t clock)
{
    EngineRequest request;
    request.kind = kind;
    request.index = index;
    request.value = 0.0f;
    request.releasedChannel = -1;
    request.clock = clock;
    return request;
}

// A change the model has still to take: a host set of a program's
// parameter, or a value the engine took from MIDI (a mapped controller's
// parameter, a channel's program, volume or pan).
struct ModelChange
{
    int32_t cell;       // the write cell
    uint32_t data;      // the parameter value's bits, or the MIDI data
    WriteStamp stamp;
};

}  // namespace

struct Oxan::RequestModel
{
    OxanADSR* filterTemplates[kChannelCount] = {};
    OxanADSR* ampTemplates[kChannelCount] = {};
    NoteNodePool notePool;
    VoiceNodePool voicePool;
    OxanVoices* bank = nullptr;
    // The readback tag of the newest set of each host parameter that the
    // model has taken: only then does its own value replace the readback.
    uint32_t appliedTags[kHostParameterCount] = {};
    // Host sets made without the lock, in the order they were made, and what
    // the engine took from MIDI, in the order it played it. A host set keeps
    // its order, so that a save holds the sets of a host thread up to one of
    // them: the first so many, never a later one without an earlier.
    RequestQueue<ModelChange, 4096> changes;
    std::atomic<bool> waiting{false};

    // The stamp of the write that holds each value of the bank.
    WriteStamps stamps;

    // What the full queue could not take, folded by what it changed: the
    // newest MIDI change of each write cell with its stamp (a controller's
    // parameter under the program it changed, so that a later program change
    // cannot carry it to another program), and the host sets, marked here
    // and read from the newest sets. The engine writes a fold's data, then
    // its stamp; the model reads the stamp first, so what it takes is never
    // older than the stamp it takes it with.
    std::atomic<uint32_t> foldedData[kWriteCellCount] = {};
    std::atomic<uint64_t> foldedPlayed[kWriteCellCount] = {};
    std::atomic<uint64_t> foldedClock[kWriteCellCount] = {};
    DirtySet<kWriteCellCount> foldedMidi;
    DirtySet<kProgramCellCount> foldedSets;

    int32_t editorProgram() const { return bank->channelPrograms[bank->getEditorChannel()]; }

    // False when the queue is full.
    bool queue(const ModelChange& change)
    {
        if (!changes.push(change))
            return false;
        waiting.store(true, std::memory_order_release);
        return true;
    }
    void foldMidi(const ModelChange& change)
    {
        foldedData[change.cell].store(change.data, std::memory_order_seq_cst);
        foldedPlayed[change.cell].store(change.stamp.played, std::memory_order_seq_cst);
        foldedClock[change.cell].store(change.stamp.clock, std::memory_order_seq_cst);
        foldedMidi.mark(change.cell);
        waiting.store(true, std::memory_order_release);
    }

    // A host set or a change the engine took from MIDI, as it was made,
    // unless the value holds a later write.
    void take(int32_t cell, uint32_t data, const WriteStamp& stamp)
    {
        if (!stamps.take(cell, stamp))
            return;
        if (cell < kProgramCellCount) {
            bank->setProgramParameter(cell / kParametersPerChannel, cell % kParametersPerChannel, bitsFloat(data));
            return;
        }
        const int32_t channel = cellChannel(cell);
        const int32_t value = static_cast<int32_t>(data);
        switch (cellKind(cell)) {
        case kCellChannelProgram: bank->onProgramChange(channel, value); break;
        case kCellChannelVolume: bank->onChannelVolume(channel, value); break;
        case kCellChannelPan: bank->onChannelPan(channel, value); break;
        default: break;
        }
    }
    // The queue first, then the folds, so that a change queued after a fold
    // is never taken without it. Whatever bank the engine played a change
    // over, what a later host write holds stays and an earlier one gives way.
    void takeChanges(const HostSets& sets)
    {
        ModelChange change;
        while (changes.pop(change))
            take(change.cell, change.data, change.stamp);
        foldedMidi.take([this](int32_t cell) {
            const uint64_t clock = foldedClock[cell].load(std::memory_order_seq_cst);
            const uint64_t played = foldedPlayed[cell].load(std::memory_order_seq_cst);
            take(cell, foldedData[cell].load(std::memory_order_seq_cst), WriteStamp{clock, played});
        });
        foldedSets.take([&](int32_t cell) {
            HostSets::Set set{};
            if (sets.read(cell, set))
                take(cell, floatBits(set.value), WriteStamp::hostWrite(set.clock));
        });
    }

    // A write of every value the host made at `clock` (a bank load).
    void stampAll(uint64_t clock)
    {
        for (int32_t c = 0; c < kWriteCellCount; ++c)
            stamps.take(c, WriteStamp::hostWrite(clock));
    }
    void stampProgram(int32_t program, uint64_t clock)
    {
        for (int32_t p = 0; p < kParametersPerChannel; ++p)
            stamps.take(programCell(program, p), WriteStamp::hostWrite(clock));
    }
};

// The engine's side of the write path. Host sets, edits and whole banks each
// reach the engine their own way: a set without a lock or a slot to wait
// for, as the newest set of its value; an edit in its order, with what it
// carries; a bank whole, or in place of edits the queue could not take.
struct Oxan::EngineSide
{
    // The newest host set of each program parameter, where each set resolved
    // its channel's program, and the ones the engine has still to take.
    HostSets sets;
    DirtySet<kProgramCellCount> setsWaiting;
    RequestQueue<EngineRequest, 256> requests;

    // Whichever thread holds the engine: the stamp of what holds each value,
    // the reading of the list of the event being played, the MIDI changes
    // played so far, the clock reading of the bank it plays, and room to
    // keep values across a bank read.
    WriteStamps stamps;
    uint64_t playingTakenAt = 0;
    uint64_t midiChangesPlayed = 0;
    uint64_t bankClock = 0;
    double keptValues[kWriteCellCount];
    int32_t keptCells[kWriteCellCount];

    // A bank on its way to the engine: filled on the request side, read at a
    // block boundary, with the model's stamp of each value it holds.
    enum HandOverState : int32_t { kHandOverFree, kHandOverWriting, kHandOverFilled, kHandOverReading };
    std::atomic<int32_t> handOverState{kHandOverFree};
    std::atomic<uint64_t> handOverClock{0};
    // Written with the bank: whether it keeps the voices, and the channels it
    // stops then; whether it is the request side's, with its exact setup.
    bool handOverKeepsVoices = false;
    uint32_t handOverReleases = 0;
    bool handOverHasSetup = false;
    uint8_t handOverBank[kOxanBankBufferSize];
    WriteStamps handOverStamps;
    OxanChannelSetup handOverSetup;

    // The request side: caller holds requestLock and has applied the change
    // to the model. Reaches the engine at once while suspended, else through
    // the queue; when the queue is full the model's whole bank is handed
    // over instead.
    void submit(Oxan& effect, EngineRequest& request);
    // Whole banks. fill writes the bank into the hand-over buffer. clock: the
    // reading of the write the bank holds, after every request it
    // supersedes. keepVoices: a bank that only stands in for changes the
    // queue could not take, which stops the voices of releasedChannel (-1:
    // none) alone.
    template <typename Fill>
    void handOver(Oxan& effect, Fill fill, uint64_t clock, bool keepVoices, int32_t releasedChannel);

    // The engine side, on the bank it plays.
    void takeHostSets(OxanVoices& engine);
    void apply(OxanVoices& engine, const EngineRequest& request);
    void takeHandOver(OxanVoices& engine);
    // Reads a whole bank or one program, keeping each value the engine holds
    // from a later write than the one read (MIDI the request side had not
    // taken, a set made on the audio thread since).
    template <typename StampOf, typename Read>
    void readKeepingLater(OxanVoices& engine, int32_t firstCell, int32_t endCell, StampOf readStamp, Read read);
    bool takeHostWrite(int32_t cell, uint64_t clock) { return stamps.take(cell, WriteStamp::hostWrite(clock)); }
};

// ---------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------
void Oxan::buildWritePath()
{
    engineSide = new EngineSide();
    model = new RequestModel;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        model->filterTemplates[c] = new OxanADSR(0, kTemplateSampleRate);
        model->ampTemplates[c] = new OxanADSR(0, kTemplateSampleRate);
        model->ampTemplates[c]->setLevelFactor(ampTemplates[c]->getLevelFactor());
    }
    const OxanBankParts parts{model->filterTemplates, model->ampTemplates, &model->notePool, &model->voicePool};
    model->bank = new OxanVoices(this, 0, parts);
    for (int32_t c = 0; c < kChannelCount; ++c)
        latestPrograms.write(c, model->bank->channelPrograms[c], WriteStamp{});
    const std::lock_guard<std::mutex> hold(requestLock);
    publishParameters();
}

void Oxan::destroyWritePath()
{
    delete model->bank;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        delete model->filterTemplates[c];
        delete model->ampTemplates[c];
    }
    delete model;
    delete engineSide;
}

void Oxan::catchUpModel()
{
    whileARequestHolds();
    if (!model->waiting.exchange(false, std::memory_order_acq_rel))
        return;
    // A set stores its readback after it has queued or folded itself: every
    // set read back here is among the changes taken below.
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        model->appliedTags[i] = hostValues[i].read().tag;
    model->takeChanges(engineSide->sets);
    publishParameters();
}

void Oxan::publishParameters()
{
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        hostValues[i].cover(model->bank->getParameter(channelOf(i), parameterOf(i)), model->appliedTags[i]);
}

bool Oxan::playMidiParameter(int32_t channel, int32_t parameter, float amount)
{
    if (channel < 0 || channel >= kChannelCount || parameter < 0 || parameter >= kParametersPerChannel)
        return true;
    return playMidiChange(programCell(patchBank->channelPrograms[channel], parameter), floatBits(amount));
}

bool Oxan::playMidiChannelChange(WriteCellKind kind, int32_t channel, int32_t data)
{
    if (channel < 0 || channel >= kChannelCount)
        return true;
    return playMidiChange(channelCell(kind, channel), static_cast<uint32_t>(data));
}

bool Oxan::playMidiChange(int32_t cell, uint32_t data)
{
    EngineSide& side = *engineSide;
    if (!side.stamps.take(cell, WriteStamp{side.playingTakenAt, side.midiChangesPlayed + 1}))
        return false;
    ++side.midiChangesPlayed;
    const ModelChange change{cell, data, side.stamps.cells[cell]};
    if (cell >= kProgramCellCount && cellKind(cell) == kCellChannelProgram)
        latestPrograms.write(cellChannel(cell), static_cast<int32_t>(data), change.stamp);
    if (!model->queue(change))
        model->foldMidi(change);
    return true;
}

// ---------------------------------------------------------------------------
// Host parameters
// ---------------------------------------------------------------------------
void Oxan::setParameter(int32_t index, float value)
{
    if (patchBank == nullptr || index < 0 || index >= kHostParameterCount)
        return;
    parametersChanged = 1;
    if (std::isnan(value))
        return;
    // The set is resolved to a program once, here: the engine and the model
    // both take it on the program its channel plays by the latest write, so
    // neither puts it elsewhere for having learnt of a program change first.
    const int32_t cell = programCell(latestPrograms.program(channelOf(index)), parameterOf(index));
    whileASetIsMade();
    const uint64_t clock = engineSide->sets.store(cell, value, [this] { return tickWriteClock(); });
    engineSide->setsWaiting.mark(cell);
    const ModelChange change{cell, floatBits(value), WriteStamp::hostWrite(clock)};
    if (!model->queue(change)) {
        // The queue is full: when the lock is free the model takes what
        // waits, in order, and the set finds room; else it is folded, out of
        // order, and the model reads it from the newest sets.
        const std::unique_lock<std::mutex> hold(requestLock, std::try_to_lock);
        if (hold.owns_lock())
            catchUpModel();
        if (!hold.owns_lock() || !model->queue(change))
            model->foldedSets.mark(cell);
    }
    hostValues[index].store(storedValue(index, value), clock);
    model->waiting.store(true, std::memory_order_release);

    // No set waits, on any thread: while resumed the engine takes it at its
    // next block and the model at the next request. While suspended it
    // applies at once, unless another thread holds the lock.
    if (isProcessing())
        return;
    const std::unique_lock<std::mutex> hold(requestLock, std::try_to_lock);
    if (!hold.owns_lock())
        return;
    catchUpModel();
    withEngine([] {}, false);
}

float Oxan::getParameter(int32_t index)
{
    if (patchBank == nullptr || index < 0 || index >= kHostParameterCount)
        return 0.0f;
    if (model->waiting.load(std::memory_order_acquire)) {
        // Never a wait: while another request holds the lock, the values as
        // they stand are the answer.
        const std::unique_lock<std::mutex> hold(requestLock, std::try_to_lock);
        if (hold.owns_lock())
            catchUpModel();
    }
    return hostValues[index].read().value;
}

// ---------------------------------------------------------------------------
// Editor services
// ---------------------------------------------------------------------------
float Oxan::getEditorParameter(int32_t index)
{
    if (patchBank == nullptr)
        return 0.0f;
    const std::lock_guard<std::mutex> hold(requestLock);
    catchUpModel();
    return model->bank->getEditorParameter(index);
}

void Oxan::setEditorParameter(int32_t index, float value)
{
    if (patchBank == nullptr)
        return;
    if (index >= 0 && index < kParametersPerChannel && !std::isnan(value)) {
        // A real parameter of the editor channel: the host's own path, so the
        // value it reads back is the one set.
        setParameter(index + kParametersPerChannel * editorChannel(), clampUnit(value));
        return;
    }
    const std::lock_guard<std::mutex> hold(requestLock);
    catchUpModel();
    model->bank->setEditorParameter(index, value);
    parametersChanged = 1;
    switch (index) {
    case kCopyProgram:
        return;     // the clipboard is the request side's alone
    case kPasteProgram:
    case kSwapProgram: {
        // The engine takes the program that resulted, not the operation, so
        // that it never needs the clipboard or the compare program.
        const int32_t program = model->editorProgram();
        EngineRequest request = engineRequest(EngineRequest::kLoadRecord, program, tickWriteClock());
        model->stampProgram(program, request.clock);
        model->bank->writeProgramRecord(request.payload, program);
        request.releasedChannel = model->bank->getEditorChannel();
        engineSide->submit(*this, request);
        return;
    }
    default: {
        EngineRequest request = engineRequest(EngineRequest::kEditorParameter, index, tickWriteClock());
        request.value = value;
        const int32_t channel = model->bank->getEditorChannel();
        const int32_t cell = editorCell(index, channel);
        if (cell >= 0)
            model->stamps.take(cell, WriteStamp::hostWrite(request.clock));
        if (index == kProgram) {
            request.releasedChannel = channel;
            latestPrograms.write(channel, model->bank->channelPrograms[channel], WriteStamp::hostWrite(request.clock));
        }
        engineSide->submit(*this, request);
        return;
    }
    }
}

void Oxan::setParameterAndNotify(int32_t index, float value)
{
    setEditorParameter(index, value);
    if (hostCallback == nullptr || patchBank == nullptr)
        return;
    const int32_t hostIndex = hostParameterIndex(index);
    if (hostIndex >= 0)
        callHost(kAxoHostAutomate, hostIndex, 0, nullptr, value);
}

int32_t Oxan::hostParameterIndex(int32_t tag)
{
    if (tag < 0 || tag >= kParametersPerChannel)
        return -1;
    // The channel itself, not one recomputed from its 0..1 value: 14/15 in
    // single precision rounds up into channel 15.
    return tag + kParametersPerChannel * editorChannel();
}

int32_t Oxan::programForValue(float value)
{
    return quantise127(std::isnan(value) ? 0.0f : clampUnit(value));
}

int32_t Oxan::editorChannel()
{
    const std::lock_guard<std::mutex> hold(requestLock);
    catchUpModel();
    return model->bank->getEditorChannel();
}

// ---------------------------------------------------------------------------
// Programs and names
// ---------------------------------------------------------------------------
void Oxan::renameProgram(int32_t program, const char* text)
{
    if (patchBank == nullptr || program < 0 || program >= kProgramCount)
        return;
    const std::lock_guard<std::mutex> hold(requestLock);
    catchUpModel();
    EngineRequest request = engineRequest(EngineRequest::kRenameProgram, program, tickWriteClock());
    copyProgramName(reinterpret_cast<char*>(request.payload), text);
    model->bank->setProgramName(program, reinterpret_cast<const char*>(request.payload));
    engineSide->submit(*this, request);
    raiseChangedFlags();
}

void Oxan::setHostProgramName(const char* text)
{
    copyProgramName(hostProgramName, text);
}

void Oxan::setCurrentProgramName(char* text)
{
    const std::lock_guard<std::mutex> hold(requestLock);
    setHostProgramName(text);
}

void Oxan::getCurrentProgramName(char* text)
{
    if (text == nullptr)
        return;
    const std::lock_guard<std::mutex> hold(requestLock);
    std::snprintf(text, kAxoNameTextSize, "%s", hostProgramName);
}

bool Oxan::getProgramNameAt(int32_t, int32_t index, char* text)
{
    if (patchBank == nullptr || text == nullptr || index < 0 || index >= kProgramCount)
        return false;
    const std::lock_guard<std::mutex> hold(requestLock);
    catchUpModel();
    model->bank->getProgramName(index, text);
    return true;
}

bool Oxan::hasChannelProgramChanged(int32_t channel)
{
    if (channel < 0 || channel >= kChannelCount)
        return false;
    if (patchBank != nullptr) {
        const std::lock_guard<std::mutex> hold(requestLock);
        catchUpModel();
        const int32_t program = model->bank->getChannelProgram(channel);
        if (program != cachedChannelPrograms[channel]) {
            cachedChannelPrograms[channel] = static_cast<int16_t>(program);
            return true;
        }
    }
    return bankChanged != 0;
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------
int32_t Oxan::getStateData(void** data, bool oneProgram)
{
    if (data == nullptr || patchBank == nullptr)
        return 0;
    const std::lock_guard<std::mutex> hold(requestLock);
    catchUpModel();
    // A block handed to one thread is never rewritten for another, nor for
    // the other form: a host may save the bank and one program at once, or
    // from two threads.
    const uint64_t caller = callingThread();
    auto blocks = std::find_if(stateBlocks.begin(), stateBlocks.end(),
                               [caller](const StateBlocks& entry) { return entry.thread == caller; });
    if (blocks == stateBlocks.end() && stateBlocks.size() < kStateBlockThreads) {
        blocks = stateBlocks.insert(stateBlocks.end(), {caller, new uint8_t[kOxanBankBufferSize](),
                                                        new uint8_t[kOxanRecordSize](), 0});
    } else if (blocks == stateBlocks.end()) {
        // A host that saves from ever new threads (one per save, say) would
        // otherwise grow the table for good: the thread that asked longest
        // ago gives its blocks up.
        blocks = std::min_element(stateBlocks.begin(), stateBlocks.end(),
                                  [](const StateBlocks& a, const StateBlocks& b) { return a.lastAsked < b.lastAsked; });
        blocks->thread = caller;
    }
    blocks->lastAsked = ++stateRequests;
    if (oneProgram) {
        *data = blocks->program;
        return model->bank->writeProgramRecord(blocks->program, -1);
    }
    *data = blocks->bank;
    return model->bank->writeBank(blocks->bank, programCount);
}

int32_t Oxan::setStateData(void* data, int32_t size, bool oneProgram)
{
    if (patchBank == nullptr || data == nullptr)
        return 0;
    const uint8_t* const block = static_cast<const uint8_t*>(data);
    const std::lock_guard<std::mutex> hold(requestLock);
    catchUpModel();
    // A load replaces every write of its values made before it, a MIDI
    // change taken before it among them, and gives way to every later one.
    if (oneProgram && size == kProgramRecordSize) {
        if (!OxanVoices::isValidProgramRecord(block))
            return 0;
        const int32_t program = model->editorProgram();
        EngineRequest request = engineRequest(EngineRequest::kLoadRecord, program, tickWriteClock());
        model->bank->readProgramRecord(block, program);
        model->stampProgram(program, request.clock);
        std::memcpy(request.payload, block, kProgramRecordSize);
        request.releasedChannel = model->bank->getEditorChannel();
        engineSide->submit(*this, request);
        return kProgramRecordSize;
    }
    if (!OxanVoices::isValidBank(block, size))
        return 0;
    model->bank->readBank(block, true);
    // The channels' program words first: a set made from here on lands on
    // the program the bank gives its channel.
    const uint64_t clock = tickWriteClock();
    for (int32_t c = 0; c < kChannelCount; ++c)
        latestPrograms.write(c, model->bank->channelPrograms[c], WriteStamp::hostWrite(clock));
    model->stampAll(clock);
    // The bank replaces every set made so far: the model and the engine pass
    // over any older one still on its way, and what it loads is read back.
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        model->appliedTags[i] = hostValues[i].read().tag;
    engineSide->handOver(*this, [block](uint8_t* buffer) { std::memcpy(buffer, block, kBankChunkSize); }, clock,
                         false, -1);
    publishParameters();
    return size;
}

// ---------------------------------------------------------------------------
// Whole banks
// ---------------------------------------------------------------------------
void Oxan::EngineSide::submit(Oxan& effect, EngineRequest& request)
{
    effect.publishParameters();
    if (effect.withEngine([&] { apply(*effect.patchBank, request); }))
        return;
    if (requests.push(request))
        return;
    // Never a wait for the audio thread, which may be the caller: the bank
    // holds this change and every one before it, and stops no other voices.
    OxanVoices& bank = *effect.model->bank;
    handOver(effect, [&](uint8_t* buffer) { bank.writeBank(buffer, effect.programCount); }, effect.tickWriteClock(),
             true, request.releasedChannel);
}

template <typename Fill>
void Oxan::EngineSide::handOver(Oxan& effect, Fill fill, uint64_t clock, bool keepVoices, int32_t releasedChannel)
{
    // Only the engine's holder reads the buffer, never for longer than one
    // bank, and never while it is the caller.
    int32_t state = kHandOverFree;
    for (;;) {
        state = handOverState.load(std::memory_order_acquire);
        if (state == kHandOverReading) {
            std::this_thread::yield();
            continue;
        }
        if (handOverState.compare_exchange_weak(state, kHandOverWriting, std::memory_order_acq_rel))
            break;
    }
    // A bank the engine has not taken yet is replaced: this one keeps its
    // voices only if both did, and stops what both stop.
    const bool replacing = state == kHandOverFilled;
    handOverKeepsVoices = keepVoices && (!replacing || handOverKeepsVoices);
    handOverReleases = (replacing ? handOverReleases : 0u) | (releasedChannel >= 0 ? 1u << releasedChannel : 0u);
    fill(handOverBank);
    // The request side's own bank stands in for edits: what the chunk keeps
    // only in steps travels exactly. A host's bank plays as the chunk reads.
    handOverHasSetup = keepVoices;
    if (keepVoices)
        effect.model->bank->writeChannelSetup(handOverSetup);
    handOverStamps = effect.model->stamps;
    handOverClock.store(clock, std::memory_order_relaxed);
    handOverState.store(kHandOverFilled, std::memory_order_release);
    effect.withEngine([] {});
}

// ---------------------------------------------------------------------------
// Engine side: whichever thread holds the engine
// ---------------------------------------------------------------------------
void Oxan::drainEngineRequests()
{
    if (patchBank == nullptr)
        return;
    EngineSide& side = *engineSide;
    side.takeHandOver(*patchBank);
    // What was queued when it began, however fast other threads queue more.
    side.requests.popWaiting([&](const EngineRequest& request) {
        // A bank handed over before this request was queued comes first.
        side.takeHandOver(*patchBank);
        side.apply(*patchBank, request);
    });
    side.takeHostSets(*patchBank);
}

void Oxan::VoiceDelivery::operator()(AxoEventList* list) const
{
    effect->engineSide->playingTakenAt = takenAt(*reinterpret_cast<const AxoMidiEvent*>(list->events[0]));
    effect->patchBank->receiveEvents(list);
}

void Oxan::EngineSide::takeHostSets(OxanVoices& engine)
{
    // In any order: a MIDI change taken after a set may have played before
    // the engine looked, and the later write stands.
    setsWaiting.take([&](int32_t cell) {
        HostSets::Set set{};
        if (sets.read(cell, set) && takeHostWrite(cell, set.clock))
            engine.setProgramParameter(cell / kParametersPerChannel, cell % kParametersPerChannel, set.value);
    });
}

template <typename StampOf, typename Read>
void Oxan::EngineSide::readKeepingLater(OxanVoices& engine, int32_t firstCell, int32_t endCell, StampOf readStamp,
                                        Read read)
{
    int32_t kept = 0;
    for (int32_t cell = firstCell; cell < endCell; ++cell) {
        WriteStamp readWrite = readStamp(cell);
        if (WriteStamp::stands(readWrite, stamps.cells[cell]))
            continue;
        keptCells[kept++] = cell;
        if (cell < kProgramCellCount) {
            keptValues[cell] = engine.getProgramParameter(cell / kParametersPerChannel, cell % kParametersPerChannel);
        } else if (cellKind(cell) == kCellChannelProgram) {
            // Kept in the bank before it is read, so that the channel's
            // voices stay as the program they play.
            OxanVoices::writeChannelProgram(handOverBank, cellChannel(cell), engine.channelPrograms[cellChannel(cell)]);
        } else {
            keptValues[cell] = engine.channelLevel(cellKind(cell) == kCellChannelPan, cellChannel(cell));
        }
    }
    read();
    for (int32_t k = 0; k < kept; ++k) {
        const int32_t cell = keptCells[k];
        if (cell < kProgramCellCount)
            engine.setProgramParameter(cell / kParametersPerChannel, cell % kParametersPerChannel,
                                       static_cast<float>(keptValues[cell]));
        else if (cellKind(cell) != kCellChannelProgram)
            engine.setChannelLevel(cellKind(cell) == kCellChannelPan, cellChannel(cell), keptValues[cell]);
    }
    for (int32_t cell = firstCell; cell < endCell; ++cell)
        stamps.take(cell, readStamp(cell));
}

void Oxan::EngineSide::takeHandOver(OxanVoices& engine)
{
    int32_t filled = kHandOverFilled;
    if (handOverState.load(std::memory_order_relaxed) != filled ||
        !handOverState.compare_exchange_strong(filled, kHandOverReading, std::memory_order_acq_rel))
        return;
    // The bank holds what the request side had taken when it wrote it; what
    // the engine took since (MIDI it played, sets made on the audio thread)
    // is kept over it, and reaches the request side as it would have.
    readKeepingLater(
        engine, 0, kWriteCellCount, [this](int32_t cell) { return handOverStamps.cells[cell]; },
        [&] {
            engine.readBank(handOverBank, false, handOverKeepsVoices);
            if (handOverHasSetup)
                engine.readChannelSetup(handOverSetup);
            for (int32_t c = 0; c < kChannelCount && handOverKeepsVoices; ++c)
                if ((handOverReleases & (1u << c)) != 0)
                    engine.releaseChannel(c, true);
        });
    bankClock = handOverClock.load(std::memory_order_relaxed);
    handOverState.store(kHandOverFree, std::memory_order_release);
}

void Oxan::EngineSide::apply(OxanVoices& engine, const EngineRequest& request)
{
    // Made before the bank the engine plays: superseded, but the voices it
    // stops still stop.
    WriteStamp made = WriteStamp::hostWrite(request.clock);
    if (!WriteStamp::stands(made, WriteStamp::hostWrite(bankClock))) {
        if (request.releasedChannel >= 0)
            engine.releaseChannel(request.releasedChannel, true);
        return;
    }
    switch (request.kind) {
    case EngineRequest::kEditorParameter: {
        // A program, volume or pan the engine took from MIDI after this edit
        // was made stands: the edit's voices were stopped by it already.
        const int32_t cell = editorCell(request.index, engine.getEditorChannel());
        if (cell >= 0 && !takeHostWrite(cell, request.clock))
            break;
        engine.setEditorParameter(request.index, request.value);
        break;
    }
    case EngineRequest::kRenameProgram:
        engine.setProgramName(request.index, reinterpret_cast<const char*>(request.payload));
        break;
    case EngineRequest::kLoadRecord: {
        const WriteStamp loaded = WriteStamp::hostWrite(request.clock);
        readKeepingLater(
            engine, programCell(request.index, 0), programCell(request.index + 1, 0),
            [loaded](int32_t) { return loaded; }, [&] { engine.readProgramRecord(request.payload, request.index); });
        break;
    }
    default:
        break;
    }
}

}  // namespace Quillmark
