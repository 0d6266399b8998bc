// The synthesizer's requests from other threads than the audio thread.
//
// While resumed the audio thread owns the engine. Every change is applied at
// once to a second patch bank without voices, the request model, which the
// state, text and editor requests read, and travels to the engine through a
// lock-free queue that the audio thread empties at the start of each process
// and event request. A whole bank travels apart from the queue, through a
// hand-over buffer, and supersedes every change made before it. Host sets
// reach the engine apart too, as the newest set of each program parameter,
// which it takes when it next looks; the model takes them in their order,
// through the queue that brings it what the engine takes from MIDI (mapped
// controllers, volume, pan, program changes). While suspended both banks
// change at once, as they always did.
//
// Sections: model, host parameters, editor services, programs and names,
// state, engine side.
#include "synth/Oxan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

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
    RequestQueue<OxanModelChange, 4096> changes;
    std::atomic<bool> waiting{false};

    // The stamp of the write that holds each value of the bank.
    WriteStamps stamps;

    // What the full queue could not take, folded by what it changed: the
    // newest MIDI change of each write cell with its stamp (a controller's
    // parameter under the program it changed, so that a later program change
    // cannot carry it to another program). The engine writes a fold's data,
    // then its stamp; the model reads the stamp first, so what it takes is
    // never older than the stamp it takes it with. Host sets the queue could
    // not take are marked here and taken from hostSets. The model takes the
    // folds after the queue: a change queued after a fold brings the fold
    // with it.
    std::atomic<uint32_t> foldedData[kWriteCellCount] = {};
    std::atomic<uint64_t> foldedPlayed[kWriteCellCount] = {};
    std::atomic<uint64_t> foldedClock[kWriteCellCount] = {};
    DirtySet<kWriteCellCount> dirtyFolds;
    DirtySet<kProgramCellCount> foldedSets;

    int32_t editorProgram() const { return bank->channelPrograms[bank->getEditorChannel()]; }

    // A change the engine took from MIDI, as it made it.
    void replayMidiChange(int32_t cell, uint32_t data)
    {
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

    // A change the engine took from MIDI, or a host set, unless the value
    // holds a later write.
    void take(int32_t cell, uint32_t data, const WriteStamp& stamp)
    {
        if (stamps.take(cell, stamp))
            replayMidiChange(cell, data);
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

// ---------------------------------------------------------------------------
// Model
// ---------------------------------------------------------------------------
void Oxan::buildRequestModel()
{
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

void Oxan::destroyRequestModel()
{
    if (model == nullptr)
        return;
    delete model->bank;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        delete model->filterTemplates[c];
        delete model->ampTemplates[c];
    }
    delete model;
    model = nullptr;
}

void Oxan::catchUpModel()
{
    whileARequestHolds();
    if (model == nullptr || !model->waiting.exchange(false, std::memory_order_acq_rel))
        return;
    // A set stores its readback after it has queued or folded itself: every
    // set read back here is among the changes taken below.
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        model->appliedTags[i] = hostValues[i].read().tag;
    // Whatever bank the engine played a change over: what a later host write
    // holds stays, an earlier one gives way.
    OxanModelChange change;
    while (model->changes.pop(change))
        model->take(change.cell, change.data, change.stamp);
    takeFoldedChanges();
    publishParameters();
}

void Oxan::takeFoldedChanges()
{
    // A folded parameter names its program, so the order of program changes
    // and parameters does not matter.
    model->dirtyFolds.take([this](int32_t cell) {
        const uint64_t clock = model->foldedClock[cell].load(std::memory_order_seq_cst);
        const uint64_t played = model->foldedPlayed[cell].load(std::memory_order_seq_cst);
        const uint32_t data = model->foldedData[cell].load(std::memory_order_seq_cst);
        model->take(cell, data, WriteStamp{clock, played});
    });
    model->foldedSets.take([this](int32_t cell) {
        HostSets::Set set {};
        if (hostSets->read(cell, set))
            model->take(cell, floatBits(set.value), WriteStamp::hostWrite(set.clock));
    });
}

void Oxan::publishParameters()
{
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        hostValues[i].cover(model->bank->getParameter(channelOf(i), parameterOf(i)), model->appliedTags[i]);
}

bool Oxan::queueModelChange(const OxanModelChange& change)
{
    if (!model->changes.push(change))
        return false;
    model->waiting.store(true, std::memory_order_release);
    return true;
}

void Oxan::noteFolded()
{
    model->waiting.store(true, std::memory_order_release);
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
    if (!engineStamps->take(cell, WriteStamp{playingTakenAt, midiChangesPlayed + 1}))
        return false;
    ++midiChangesPlayed;
    const WriteStamp stamp = engineStamps->cells[cell];
    if (cell >= kProgramCellCount && cellKind(cell) == kCellChannelProgram)
        latestPrograms.write(cellChannel(cell), static_cast<int32_t>(data), stamp);
    if (model == nullptr)
        return true;
    if (queueModelChange(OxanModelChange{cell, data, stamp}))
        return true;
    model->foldedData[cell].store(data, std::memory_order_seq_cst);
    model->foldedPlayed[cell].store(stamp.played, std::memory_order_seq_cst);
    model->foldedClock[cell].store(stamp.clock, std::memory_order_seq_cst);
    model->dirtyFolds.mark(cell);
    noteFolded();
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
    const uint64_t clock = hostSets->store(cell, value, [this] { return tickWriteClock(); });
    engineSets.mark(cell);
    const OxanModelChange change{cell, floatBits(value), WriteStamp::hostWrite(clock)};
    if (!queueModelChange(change) && !queueAfterCatchingUp(change)) {
        model->foldedSets.mark(cell);
        noteFolded();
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

bool Oxan::queueAfterCatchingUp(const OxanModelChange& change)
{
    // The queue is full: when the lock is free the model takes what waits,
    // in order, and the set finds room; else it is folded, out of order.
    const std::unique_lock<std::mutex> hold(requestLock, std::try_to_lock);
    if (!hold.owns_lock())
        return false;
    catchUpModel();
    return queueModelChange(change);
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
OxanEngineRequest Oxan::engineRequest(int32_t kind, int32_t index, float value)
{
    OxanEngineRequest request;
    request.kind = kind;
    request.index = index;
    request.value = value;
    request.releasedChannel = -1;
    request.clock = tickWriteClock();
    return request;
}

void Oxan::submit(OxanEngineRequest& request)
{
    publishParameters();
    if (withEngine([&] { applyToEngine(request); }))
        return;
    // Never a wait for the audio thread, which may be the caller: the bank
    // holds this change and every one before it, and stops no other voices.
    if (!engineRequests->push(request))
        handOverModelBank(request.releasedChannel);
}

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
        OxanEngineRequest request = engineRequest(OxanEngineRequest::kLoadRecord, program, 0.0f);
        model->stampProgram(program, request.clock);
        model->bank->writeProgramRecord(request.payload, program);
        request.releasedChannel = model->bank->getEditorChannel();
        submit(request);
        return;
    }
    default: {
        OxanEngineRequest request = engineRequest(OxanEngineRequest::kEditorParameter, index, value);
        const int32_t channel = model->bank->getEditorChannel();
        const int32_t cell = editorCell(index, channel);
        if (cell >= 0)
            model->stamps.take(cell, WriteStamp::hostWrite(request.clock));
        if (index == kProgram) {
            request.releasedChannel = channel;
            latestPrograms.write(channel, model->bank->channelPrograms[channel], WriteStamp::hostWrite(request.clock));
        }
        submit(request);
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
    OxanEngineRequest request = engineRequest(OxanEngineRequest::kRenameProgram, program, 0.0f);
    copyProgramName(reinterpret_cast<char*>(request.payload), text);
    model->bank->setProgramName(program, reinterpret_cast<const char*>(request.payload));
    submit(request);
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
        OxanEngineRequest request = engineRequest(OxanEngineRequest::kLoadRecord, program, 0.0f);
        model->bank->readProgramRecord(block, program);
        model->stampProgram(program, request.clock);
        std::memcpy(request.payload, block, kProgramRecordSize);
        request.releasedChannel = model->bank->getEditorChannel();
        submit(request);
        return kProgramRecordSize;
    }
    if (!OxanVoices::isValidBank(block, size))
        return 0;
    model->bank->readBank(block, true);
    const uint64_t clock = tickWriteClock();
    model->stampAll(clock);
    for (int32_t c = 0; c < kChannelCount; ++c)
        latestPrograms.write(c, model->bank->channelPrograms[c], WriteStamp::hostWrite(clock));
    // The bank replaces every set made so far: the model and the engine pass
    // over any older one still on its way, and what it loads is read back.
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        model->appliedTags[i] = hostValues[i].read().tag;
    handOver([block](uint8_t* buffer) { std::memcpy(buffer, block, kBankChunkSize); }, clock, false, -1);
    publishParameters();
    return size;
}

// ---------------------------------------------------------------------------
// Whole banks
// ---------------------------------------------------------------------------
template <typename Fill>
void Oxan::handOver(Fill fill, uint64_t clock, bool keepVoices, int32_t releasedChannel)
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
    handOverReleases = (replacing ? handOverReleases : 0u) |
                       (releasedChannel >= 0 ? 1u << releasedChannel : 0u);
    fill(handOverBank);
    // The request side's own bank stands in for edits: what the chunk keeps
    // only in steps travels exactly. A host's bank plays as the chunk reads.
    handOverHasSetup = keepVoices;
    if (keepVoices)
        model->bank->writeChannelSetup(*handOverSetup);
    *handOverStamps = model->stamps;
    handOverClock.store(clock, std::memory_order_relaxed);
    handOverState.store(kHandOverFilled, std::memory_order_release);
    withEngine([] {});
}

void Oxan::handOverModelBank(int32_t releasedChannel)
{
    handOver([this](uint8_t* buffer) { model->bank->writeBank(buffer, programCount); }, tickWriteClock(), true,
             releasedChannel);
}

void Oxan::releaseChannels(uint32_t channels)
{
    for (int32_t c = 0; c < kChannelCount; ++c)
        if ((channels & (1u << c)) != 0)
            patchBank->releaseChannel(c, true);
}

// ---------------------------------------------------------------------------
// Engine side: whichever thread holds the engine
// ---------------------------------------------------------------------------
void Oxan::drainEngineRequests()
{
    if (patchBank == nullptr)
        return;
    takeHandOver();
    // What was queued when it began, however fast other threads queue more.
    engineRequests->popWaiting([this](const OxanEngineRequest& request) {
        // A bank handed over before this request was queued comes first.
        takeHandOver();
        applyToEngine(request);
    });
    takeHostSets();
}

void Oxan::takeHostSets()
{
    // In any order: a MIDI change taken after a set may have played before
    // the engine looked, and the later write stands.
    engineSets.take([this](int32_t cell) {
        HostSets::Set set {};
        if (hostSets->read(cell, set) && engineTakesHostWrite(cell, set.clock))
            patchBank->setProgramParameter(cell / kParametersPerChannel, cell % kParametersPerChannel, set.value);
    });
}

template <typename StampOf, typename Read>
void Oxan::readKeepingLater(int32_t firstCell, int32_t endCell, StampOf readStamp, Read read)
{
    int32_t kept = 0;
    for (int32_t cell = firstCell; cell < endCell; ++cell) {
        WriteStamp readWrite = readStamp(cell);
        if (WriteStamp::stands(readWrite, engineStamps->cells[cell]))
            continue;
        keptCells[kept++] = cell;
        if (cell < kProgramCellCount) {
            keptValues[cell] = patchBank->getProgramParameter(cell / kParametersPerChannel,
                                                             cell % kParametersPerChannel);
        } else if (cellKind(cell) == kCellChannelProgram) {
            // Kept in the bank before it is read, so that the channel's
            // voices stay as the program they play.
            OxanVoices::writeChannelProgram(handOverBank, cellChannel(cell), patchBank->channelPrograms[cellChannel(cell)]);
        } else {
            keptValues[cell] = patchBank->channelLevel(cellKind(cell) == kCellChannelPan, cellChannel(cell));
        }
    }
    read();
    for (int32_t k = 0; k < kept; ++k) {
        const int32_t cell = keptCells[k];
        if (cell < kProgramCellCount)
            patchBank->setProgramParameter(cell / kParametersPerChannel, cell % kParametersPerChannel,
                                           static_cast<float>(keptValues[cell]));
        else if (cellKind(cell) != kCellChannelProgram)
            patchBank->setChannelLevel(cellKind(cell) == kCellChannelPan, cellChannel(cell), keptValues[cell]);
    }
    for (int32_t cell = firstCell; cell < endCell; ++cell)
        engineStamps->take(cell, readStamp(cell));
}

void Oxan::takeHandOver()
{
    int32_t filled = kHandOverFilled;
    if (handOverState.load(std::memory_order_relaxed) != filled ||
        !handOverState.compare_exchange_strong(filled, kHandOverReading, std::memory_order_acq_rel))
        return;
    // The bank holds what the request side had taken when it wrote it; what
    // the engine took since (MIDI it played, sets made on the audio thread)
    // is kept over it, and reaches the request side as it would have.
    readKeepingLater(
        0, kWriteCellCount, [this](int32_t cell) { return handOverStamps->cells[cell]; },
        [&] {
            patchBank->readBank(handOverBank, false, handOverKeepsVoices);
            if (handOverHasSetup)
                patchBank->readChannelSetup(*handOverSetup);
            if (handOverKeepsVoices)
                releaseChannels(handOverReleases);
        });
    engineBankClock = handOverClock.load(std::memory_order_relaxed);
    handOverState.store(kHandOverFree, std::memory_order_release);
}

void Oxan::applyToEngine(const OxanEngineRequest& request)
{
    // Made before the bank the engine plays: superseded, but the voices it
    // stops still stop.
    WriteStamp made = WriteStamp::hostWrite(request.clock);
    if (!WriteStamp::stands(made, WriteStamp::hostWrite(engineBankClock))) {
        if (request.releasedChannel >= 0)
            patchBank->releaseChannel(request.releasedChannel, true);
        return;
    }
    switch (request.kind) {
    case OxanEngineRequest::kEditorParameter: {
        // A program, volume or pan the engine took from MIDI after this edit
        // was made stands: the edit's voices were stopped by it already.
        const int32_t cell = editorCell(request.index, patchBank->getEditorChannel());
        if (cell >= 0 && !engineTakesHostWrite(cell, request.clock))
            break;
        patchBank->setEditorParameter(request.index, request.value);
        break;
    }
    case OxanEngineRequest::kRenameProgram:
        patchBank->setProgramName(request.index, reinterpret_cast<const char*>(request.payload));
        break;
    case OxanEngineRequest::kLoadRecord: {
        const WriteStamp loaded = WriteStamp::hostWrite(request.clock);
        readKeepingLater(
            programCell(request.index, 0), programCell(request.index + 1, 0), [loaded](int32_t) { return loaded; },
            [&] { patchBank->readProgramRecord(request.payload, request.index); });
        break;
    }
    default:
        break;
    }
}

}  // namespace Quillmark
