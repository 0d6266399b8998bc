// The synthesizer's requests from other threads than the audio thread.
//
// While resumed the audio thread owns the engine. Every change is applied at
// once to a second patch bank without voices, the request model, which the
// state, text and editor requests read, and travels to the engine through a
// lock-free queue that the audio thread empties at the start of each process
// and event request. A whole bank travels apart from the queue, through a
// hand-over buffer, and supersedes every change made before it. What the
// engine takes from MIDI (mapped controllers, volume, pan, program changes)
// travels back to the model the same way. While suspended both banks change
// at once, as they always did.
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
constexpr int32_t kControllerModWheel = 1;
constexpr int32_t kControllerVolume = 7;
constexpr int32_t kControllerPan = 10;
constexpr int32_t kProgramParameterCount = kProgramCount * kParametersPerChannel;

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

OxanEngineRequest engineRequest(int32_t kind, int32_t index, float value, uint32_t sequence)
{
    OxanEngineRequest request;
    request.kind = kind;
    request.index = index;
    request.value = value;
    request.sequence = sequence;
    request.releasedChannel = -1;
    return request;
}

bool isNewer(uint32_t a, uint32_t b) { return ParameterMirror<kHostParameterCount>::isNewer(a, b); }

// A folded report: the generation of the bank the engine played, and 32 bits of data.
uint64_t packFold(uint32_t generation, uint32_t data) { return (static_cast<uint64_t>(generation) << 32) | data; }
uint32_t foldGeneration(uint64_t word) { return static_cast<uint32_t>(word >> 32); }
uint32_t foldData(uint64_t word) { return static_cast<uint32_t>(word); }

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
    uint32_t appliedSequence[kHostParameterCount] = {};
    // Changes the model has still to take, in the order they were made.
    RequestQueue<OxanModelChange, 4096> changes;
    std::atomic<bool> waiting{false};

    // What the full queue could not take, folded by what it changed: a
    // controller's parameter under the program it changed (so that a later
    // program change cannot carry it to another program), each channel's
    // program, volume and pan, and host sets made on the audio thread. Once
    // a change is folded, every later one is folded too until the model has
    // taken them all, so that the queue never holds a change newer than a fold.
    std::atomic<uint64_t> foldedParameters[kProgramParameterCount] = {};
    DirtySet<kProgramParameterCount> dirtyFoldedParameters;
    enum ChannelFold : int32_t { kFoldProgram, kFoldVolume, kFoldPan, kChannelFoldKinds };
    std::atomic<uint64_t> foldedChannels[kChannelFoldKinds * kChannelCount] = {};
    DirtySet<kChannelFoldKinds * kChannelCount> dirtyFoldedChannels;
    DirtySet<kHostParameterCount> dirtyParameters;
    std::atomic<bool> folding{false};
    std::atomic<uint32_t> foldsWritten{0};
    std::atomic<uint32_t> foldsTaken{0};

    void replayController(int32_t channel, int32_t number, int32_t data)
    {
        if (number == kControllerVolume)
            bank->onChannelVolume(channel, data);
        else if (number == kControllerPan)
            bank->onChannelPan(channel, data);
        bank->onController(channel, number, data);
    }

    int32_t editorProgram() const { return bank->channelPrograms[bank->getEditorChannel()]; }

    void foldChannel(ChannelFold kind, int32_t channel, uint32_t generation, uint32_t data)
    {
        const int32_t slot = kind * kChannelCount + channel;
        foldedChannels[slot].store(packFold(generation, data), std::memory_order_relaxed);
        dirtyFoldedChannels.mark(slot);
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
    if (model == nullptr || !model->waiting.exchange(false, std::memory_order_acq_rel))
        return;
    // Every fold counted here was written after the changes queued before it.
    const uint32_t folds = model->foldsWritten.load(std::memory_order_acquire);
    OxanModelChange change;
    while (model->changes.pop(change)) {
        switch (change.kind) {
        case OxanModelChange::kHostParameter:
            if (isNewer(change.sequence, model->appliedSequence[change.index])) {
                model->appliedSequence[change.index] = change.sequence;
                applyHostParameter(model->bank, change.index, change.value);
            }
            break;
        // What the engine took before it read the model's newest bank is superseded by that bank.
        case OxanModelChange::kController:
            if (change.sequence == bankGeneration)
                model->replayController(change.channel, change.index, change.data);
            break;
        case OxanModelChange::kProgramChange:
            if (change.sequence == bankGeneration)
                model->bank->onProgramChange(change.channel, change.data);
            break;
        default:
            break;
        }
    }
    takeFoldedChanges();
    model->foldsTaken.store(folds, std::memory_order_release);
    publishParameters();
}

void Oxan::takeFoldedChanges()
{
    // Programs first: a folded parameter names its program, so the order of
    // program changes and parameters no longer matters.
    model->dirtyFoldedChannels.take([this](int32_t slot) {
        const uint64_t word = model->foldedChannels[slot].load(std::memory_order_relaxed);
        if (foldGeneration(word) != bankGeneration)
            return;
        const int32_t channel = slot % kChannelCount;
        const int32_t data = static_cast<int32_t>(foldData(word));
        switch (slot / kChannelCount) {
        case RequestModel::kFoldProgram: model->bank->onProgramChange(channel, data); break;
        case RequestModel::kFoldVolume: model->bank->onChannelVolume(channel, data); break;
        case RequestModel::kFoldPan: model->bank->onChannelPan(channel, data); break;
        default: break;
        }
    });
    model->dirtyFoldedParameters.take([this](int32_t slot) {
        const uint64_t word = model->foldedParameters[slot].load(std::memory_order_relaxed);
        if (foldGeneration(word) == bankGeneration)
            model->bank->setProgramParameter(slot / kParametersPerChannel, slot % kParametersPerChannel,
                                             bitsFloat(foldData(word)));
    });
    model->dirtyParameters.take([this](int32_t index) {
        const auto reading = hostValues.read(index);
        if (!isNewer(reading.sequence, model->appliedSequence[index]))
            return;
        model->appliedSequence[index] = reading.sequence;
        applyHostParameter(model->bank, index, reading.value);
    });
}

void Oxan::publishParameters()
{
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        hostValues.publish(i, model->bank->getParameter(channelOf(i), parameterOf(i)), model->appliedSequence[i]);
}

void Oxan::publishSharingChannels(int32_t channel)
{
    const int32_t program = model->bank->channelPrograms[channel];
    for (int32_t c = 0; c < kChannelCount; ++c) {
        if (c == channel || model->bank->channelPrograms[c] != program)
            continue;
        for (int32_t p = 0; p < kParametersPerChannel; ++p) {
            const int32_t i = c * kParametersPerChannel + p;
            hostValues.publish(i, model->bank->getParameter(c, p), model->appliedSequence[i]);
        }
    }
}

bool Oxan::queueModelChange(const OxanModelChange& change)
{
    RequestModel& m = *model;
    if (m.folding.load(std::memory_order_acquire)) {
        if (m.foldsTaken.load(std::memory_order_acquire) != m.foldsWritten.load(std::memory_order_relaxed))
            return false;
        m.folding.store(false, std::memory_order_relaxed);
    }
    if (!m.changes.push(change)) {
        m.folding.store(true, std::memory_order_release);
        return false;
    }
    m.waiting.store(true, std::memory_order_release);
    return true;
}

void Oxan::noteFolded()
{
    model->foldsWritten.fetch_add(1, std::memory_order_acq_rel);
    model->waiting.store(true, std::memory_order_release);
}

void Oxan::reportController(int32_t channel, int32_t number, int32_t data)
{
    // The mod wheel changes nothing the model keeps.
    if (model == nullptr || channel < 0 || channel >= kChannelCount || number < 0 || number >= kMidiControllerCount ||
        number == kControllerModWheel)
        return;
    const OxanModelChange change{OxanModelChange::kController, number, channel, data, 0.0f, engineGeneration};
    if (queueModelChange(change))
        return;
    if (number == kControllerVolume || number == kControllerPan) {
        model->foldChannel(number == kControllerVolume ? RequestModel::kFoldVolume : RequestModel::kFoldPan, channel,
                           engineGeneration, static_cast<uint32_t>(data));
    } else {
        int32_t parameter = 0;
        float amount = 0.0f;
        if (!controllerTarget(number, data, parameter, amount))
            return;
        const int32_t slot = patchBank->channelPrograms[channel] * kParametersPerChannel + parameter;
        model->foldedParameters[slot].store(packFold(engineGeneration, floatBits(amount)), std::memory_order_relaxed);
        model->dirtyFoldedParameters.mark(slot);
    }
    noteFolded();
}

void Oxan::reportProgramChange(int32_t channel, int32_t program)
{
    if (model == nullptr || channel < 0 || channel >= kChannelCount)
        return;
    const OxanModelChange change{OxanModelChange::kProgramChange, 0, channel, program, 0.0f, engineGeneration};
    if (queueModelChange(change))
        return;
    model->foldChannel(RequestModel::kFoldProgram, channel, engineGeneration, static_cast<uint32_t>(program));
    noteFolded();
}

// ---------------------------------------------------------------------------
// Host parameters
// ---------------------------------------------------------------------------
void Oxan::applyHostParameter(OxanVoices* target, int32_t index, float value)
{
    target->setParameter(channelOf(index), parameterOf(index), value);
}

void Oxan::setParameter(int32_t index, float value)
{
    if (patchBank == nullptr || index < 0 || index >= kHostParameterCount)
        return;
    parametersChanged = 1;
    if (std::isnan(value))
        return;
    const uint32_t sequence = hostValues.store(index, storedValue(index, value));
    OxanEngineRequest request = engineRequest(OxanEngineRequest::kHostParameter, index, value, sequence);

    // The audio thread itself (a host automating there) cannot wait for the
    // lock: the model takes the set later, from the queue.
    if (isProcessing() && audioThread.isCurrent()) {
        if (!engineRequests->push(request))
            engineDirty.mark(index);
        const OxanModelChange change{OxanModelChange::kHostParameter, index, 0, 0, value, sequence};
        if (!queueModelChange(change)) {
            model->dirtyParameters.mark(index);
            noteFolded();
        }
        return;
    }

    const std::lock_guard<std::mutex> hold(requestLock);
    catchUpModel();
    model->appliedSequence[index] = sequence;
    applyHostParameter(model->bank, index, value);
    if (!withEngine([&] { applyToEngine(request); }) && !engineRequests->push(request))
        engineDirty.mark(index);
    // Channels playing the same program answer the new value too.
    publishSharingChannels(channelOf(index));
}

float Oxan::getParameter(int32_t index)
{
    if (patchBank == nullptr || index < 0 || index >= kHostParameterCount)
        return 0.0f;
    if (model->waiting.load(std::memory_order_acquire)) {
        // The audio thread never waits for the lock: while a request holds
        // it, the values as they stand are the answer.
        std::unique_lock<std::mutex> hold(requestLock, std::defer_lock);
        if (isProcessing() && audioThread.isCurrent())
            hold.try_lock();
        else
            hold.lock();
        if (hold.owns_lock())
            catchUpModel();
    }
    return hostValues.value(index);
}

// ---------------------------------------------------------------------------
// Editor services
// ---------------------------------------------------------------------------
void Oxan::submit(OxanEngineRequest& request)
{
    publishParameters();
    request.sequence = bankGeneration;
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
        OxanEngineRequest request = engineRequest(OxanEngineRequest::kLoadRecord, program, 0.0f, 0);
        model->bank->writeProgramRecord(request.payload, program);
        request.releasedChannel = model->bank->getEditorChannel();
        submit(request);
        return;
    }
    default: {
        OxanEngineRequest request = engineRequest(OxanEngineRequest::kEditorParameter, index, value, 0);
        if (index == kProgram)
            request.releasedChannel = model->bank->getEditorChannel();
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
    OxanEngineRequest request = engineRequest(OxanEngineRequest::kRenameProgram, program, 0.0f, 0);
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
    if (oneProgram && size == kProgramRecordSize) {
        if (!OxanVoices::isValidProgramRecord(block))
            return 0;
        const int32_t program = model->editorProgram();
        model->bank->readProgramRecord(block, program);
        OxanEngineRequest request = engineRequest(OxanEngineRequest::kLoadRecord, program, 0.0f, 0);
        std::memcpy(request.payload, block, kProgramRecordSize);
        request.releasedChannel = model->bank->getEditorChannel();
        submit(request);
        return kProgramRecordSize;
    }
    if (!OxanVoices::isValidBank(block, size))
        return 0;
    model->bank->readBank(block, true);
    // The bank replaces every set made so far: the model and the engine pass
    // over any older one still on its way.
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        model->appliedSequence[i] = hostValues.read(i).sequence;
    handOver([block](uint8_t* buffer) { std::memcpy(buffer, block, kBankChunkSize); }, false, -1);
    publishParameters();
    return size;
}

// ---------------------------------------------------------------------------
// Whole banks
// ---------------------------------------------------------------------------
template <typename Fill>
void Oxan::handOver(Fill fill, bool keepVoices, int32_t releasedChannel)
{
    ++bankGeneration;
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
    std::memcpy(handOverSequences, model->appliedSequence, sizeof(model->appliedSequence));
    handOverGeneration.store(bankGeneration, std::memory_order_relaxed);
    handOverState.store(kHandOverFilled, std::memory_order_release);
    withEngine([] {});
}

void Oxan::handOverModelBank(int32_t releasedChannel)
{
    handOver([this](uint8_t* buffer) { model->bank->writeBank(buffer, programCount); }, true, releasedChannel);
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
    engineDirty.take([this](int32_t index) {
        const auto reading = hostValues.read(index);
        if (isNewer(reading.sequence, engineSequence[index]))
            applyEngineParameter(index, reading.value, reading.sequence);
    });
}

void Oxan::takeHandOver()
{
    int32_t filled = kHandOverFilled;
    if (handOverState.load(std::memory_order_relaxed) != filled ||
        !handOverState.compare_exchange_strong(filled, kHandOverReading, std::memory_order_acq_rel))
        return;
    patchBank->readBank(handOverBank, false, handOverKeepsVoices);
    if (handOverHasSetup)
        patchBank->readChannelSetup(*handOverSetup);
    if (handOverKeepsVoices)
        releaseChannels(handOverReleases);
    engineGeneration = handOverGeneration.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < kHostParameterCount; ++i) {
        // A set made on the audio thread after the bank may have come first.
        if (isNewer(engineSequence[i], handOverSequences[i]))
            applyHostParameter(patchBank, i, engineValue[i]);
        else
            engineSequence[i] = handOverSequences[i];
    }
    handOverState.store(kHandOverFree, std::memory_order_release);
}

void Oxan::applyEngineParameter(int32_t index, float value, uint32_t sequence)
{
    engineSequence[index] = sequence;
    engineValue[index] = value;
    applyHostParameter(patchBank, index, value);
}

void Oxan::applyToEngine(const OxanEngineRequest& request)
{
    if (request.kind == OxanEngineRequest::kHostParameter) {
        // Two threads setting one parameter may queue out of order: the newer set wins.
        if (isNewer(request.sequence, engineSequence[request.index]))
            applyEngineParameter(request.index, request.value, request.sequence);
        return;
    }
    // Made before the bank the engine plays (or one still being handed over):
    // superseded, but the voices it stops still stop.
    if (request.sequence != engineGeneration) {
        if (request.releasedChannel >= 0)
            patchBank->releaseChannel(request.releasedChannel, true);
        return;
    }
    switch (request.kind) {
    case OxanEngineRequest::kEditorParameter:
        patchBank->setEditorParameter(request.index, request.value);
        break;
    case OxanEngineRequest::kRenameProgram:
        patchBank->setProgramName(request.index, reinterpret_cast<const char*>(request.payload));
        break;
    case OxanEngineRequest::kLoadRecord:
        patchBank->readProgramRecord(request.payload, request.index);
        break;
    default:
        break;
    }
}

}  // namespace Quillmark
