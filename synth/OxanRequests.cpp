// The synthesizer's requests from other threads than the audio thread.
//
// While resumed the audio thread owns the engine. Every change is applied at
// once to a second patch bank without voices, the request model, which the
// state, text and editor requests read, and travels to the engine through a
// lock-free queue that the audio thread empties at the start of each process
// and event request. What the engine takes from MIDI (mapped controllers,
// volume, pan, program changes) travels back to the model the same way.
// While suspended both banks change at once, as they always did.
//
// Sections: model, host parameters, editor services, programs and names,
// state, engine side.
#include "synth/Oxan.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "synth/OxanVoices.h"
#include "synth/dsp/ADSR.h"
#include "synth/dsp/NoteMemory.h"
#include "synth/dsp/VoiceLimitList.h"

namespace Quillmark {

namespace {

constexpr double kTemplateSampleRate = 44100.0;
constexpr int32_t kControllerVolume = 7;
constexpr int32_t kControllerPan = 10;
// A full queue is waited on (off the audio thread only) this long before a
// request that cannot be folded into a dirty flag gives up.
constexpr std::chrono::seconds kQueueWaitLimit{2};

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
    return request;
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
    // Changes the model has still to take, and what did not fit.
    RequestQueue<OxanModelChange, 4096> changes;
    std::atomic<bool> waiting{false};
    DirtySet<kHostParameterCount> dirtyParameters;
    std::atomic<uint8_t> controllerData[kChannelCount][kMidiControllerCount] = {};
    DirtySet<kChannelCount * kMidiControllerCount> dirtyControllers;
    std::atomic<int16_t> programData[kChannelCount] = {};
    DirtySet<kChannelCount> dirtyPrograms;

    void replayController(int32_t channel, int32_t number, int32_t data)
    {
        if (number == kControllerVolume)
            bank->onChannelVolume(channel, data);
        else if (number == kControllerPan)
            bank->onChannelPan(channel, data);
        bank->onController(channel, number, data);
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
    OxanModelChange change;
    while (model->changes.pop(change)) {
        switch (change.kind) {
        case OxanModelChange::kHostParameter:
            if (ParameterMirror<kHostParameterCount>::isNewer(change.sequence,
                                                             model->appliedSequence[change.index])) {
                model->appliedSequence[change.index] = change.sequence;
                applyHostParameter(model->bank, change.index, change.value);
            }
            break;
        case OxanModelChange::kController:
            model->replayController(change.channel, change.index, change.data);
            break;
        case OxanModelChange::kProgramChange:
            model->bank->onProgramChange(change.channel, change.data);
            break;
        default:
            break;
        }
    }
    model->dirtyPrograms.take([this](int32_t channel) {
        model->bank->onProgramChange(channel, model->programData[channel].load(std::memory_order_relaxed));
    });
    model->dirtyControllers.take([this](int32_t slot) {
        const int32_t channel = slot / kMidiControllerCount;
        const int32_t number = slot % kMidiControllerCount;
        model->replayController(channel, number, model->controllerData[channel][number].load(std::memory_order_relaxed));
    });
    model->dirtyParameters.take([this](int32_t index) {
        const auto reading = hostValues.read(index);
        model->appliedSequence[index] = reading.sequence;
        applyHostParameter(model->bank, index, reading.value);
    });
    publishParameters();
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

void Oxan::reportController(int32_t channel, int32_t number, int32_t data)
{
    if (model == nullptr || channel < 0 || channel >= kChannelCount || number < 0 || number >= kMidiControllerCount)
        return;
    const OxanModelChange change{OxanModelChange::kController, number, channel, data, 0.0f, 0};
    if (!model->changes.push(change)) {
        model->controllerData[channel][number].store(static_cast<uint8_t>(data), std::memory_order_relaxed);
        model->dirtyControllers.mark(channel * kMidiControllerCount + number);
    }
    model->waiting.store(true, std::memory_order_release);
}

void Oxan::reportProgramChange(int32_t channel, int32_t program)
{
    if (model == nullptr || channel < 0 || channel >= kChannelCount)
        return;
    const OxanModelChange change{OxanModelChange::kProgramChange, 0, channel, program, 0.0f, 0};
    if (!model->changes.push(change)) {
        model->programData[channel].store(static_cast<int16_t>(program), std::memory_order_relaxed);
        model->dirtyPrograms.mark(channel);
    }
    model->waiting.store(true, std::memory_order_release);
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
        if (!model->changes.push(change))
            model->dirtyParameters.mark(index);
        model->waiting.store(true, std::memory_order_release);
        return;
    }

    const std::lock_guard<std::mutex> hold(requestLock);
    catchUpModel();
    model->appliedSequence[index] = sequence;
    applyHostParameter(model->bank, index, value);
    if (!isProcessing()) {
        applyToEngine(request);
    } else if (!engineRequests->push(request)) {
        engineDirty.mark(index);
    }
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
bool Oxan::submit(const OxanEngineRequest& request)
{
    switch (request.kind) {
    case OxanEngineRequest::kEditorParameter:
        model->bank->setEditorParameter(request.index, request.value);
        break;
    case OxanEngineRequest::kRenameProgram:
        model->bank->setProgramName(request.index, reinterpret_cast<const char*>(request.payload));
        break;
    case OxanEngineRequest::kLoadRecord:
        model->bank->readProgramRecord(request.payload, -1);
        break;
    default:
        break;
    }
    publishParameters();
    if (!isProcessing()) {
        applyToEngine(request);
        return true;
    }
    // Only requests that cannot be folded into a flag come here; the audio
    // thread empties the queue at every block, so a wait is short.
    const auto giveUp = std::chrono::steady_clock::now() + kQueueWaitLimit;
    while (!engineRequests->push(request)) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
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
    OxanEngineRequest request = engineRequest(OxanEngineRequest::kEditorParameter, index, value, 0);
    submit(request);
    parametersChanged = 1;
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
    if (bankBuffer == nullptr)
        bankBuffer = new uint8_t[kOxanBankBufferSize]();
    *data = bankBuffer;
    if (oneProgram)
        return model->bank->writeProgramRecord(bankBuffer, -1);
    return model->bank->writeBank(bankBuffer, programCount);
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
        OxanEngineRequest request = engineRequest(OxanEngineRequest::kLoadRecord, 0, 0.0f, 0);
        std::memcpy(request.payload, block, kProgramRecordSize);
        return submit(request) ? kProgramRecordSize : 0;
    }
    if (!OxanVoices::isValidBank(block, size))
        return 0;
    model->bank->readBank(block, true);
    publishParameters();
    if (!isProcessing()) {
        patchBank->readBank(block, false);
        return size;
    }
    // The bank is copied here and read by the audio thread between two blocks.
    for (;;) {
        int32_t state = handOverState.load(std::memory_order_acquire);
        if (state == kHandOverReading) {
            std::this_thread::yield();
            continue;
        }
        if (handOverState.compare_exchange_weak(state, kHandOverWriting, std::memory_order_acq_rel))
            break;
    }
    std::memcpy(handOverBank, block, kBankChunkSize);
    const uint32_t generation = handOverGeneration.load(std::memory_order_relaxed) + 1;
    handOverGeneration.store(generation, std::memory_order_relaxed);
    handOverState.store(kHandOverFilled, std::memory_order_release);
    OxanEngineRequest request = engineRequest(OxanEngineRequest::kLoadBank, 0, 0.0f, generation);
    const auto giveUp = std::chrono::steady_clock::now() + kQueueWaitLimit;
    while (!engineRequests->push(request)) {
        if (std::chrono::steady_clock::now() > giveUp)
            return 0;
        std::this_thread::yield();
    }
    return size;
}

// ---------------------------------------------------------------------------
// Engine side: the audio thread, or the request thread while suspended
// ---------------------------------------------------------------------------
void Oxan::applyPendingRequests()
{
    audioThread.enter();
    drainEngineRequests();
}

void Oxan::drainEngineRequests()
{
    if (patchBank == nullptr)
        return;
    OxanEngineRequest request;
    while (engineRequests->pop(request))
        applyToEngine(request);
    engineDirty.take([this](int32_t index) {
        const auto reading = hostValues.read(index);
        engineSequence[index] = reading.sequence;
        applyHostParameter(patchBank, index, reading.value);
    });
}

void Oxan::applyToEngine(const OxanEngineRequest& request)
{
    switch (request.kind) {
    case OxanEngineRequest::kHostParameter:
        // Two threads setting one parameter may queue out of order: the newer set wins.
        if (ParameterMirror<kHostParameterCount>::isNewer(request.sequence, engineSequence[request.index])) {
            engineSequence[request.index] = request.sequence;
            applyHostParameter(patchBank, request.index, request.value);
        }
        break;
    case OxanEngineRequest::kEditorParameter:
        patchBank->setEditorParameter(request.index, request.value);
        break;
    case OxanEngineRequest::kRenameProgram:
        patchBank->setProgramName(request.index, reinterpret_cast<const char*>(request.payload));
        break;
    case OxanEngineRequest::kLoadRecord:
        patchBank->readProgramRecord(request.payload, -1);
        break;
    case OxanEngineRequest::kLoadBank: {
        int32_t filled = kHandOverFilled;
        // Being written again: the newer bank's own request follows.
        if (!handOverState.compare_exchange_strong(filled, kHandOverReading, std::memory_order_acq_rel))
            break;
        const bool current = handOverGeneration.load(std::memory_order_relaxed) == request.sequence;
        if (current)
            patchBank->readBank(handOverBank, false);
        handOverState.store(current ? kHandOverFree : kHandOverFilled, std::memory_order_release);
        break;
    }
    default:
        break;
    }
}

}  // namespace Quillmark
