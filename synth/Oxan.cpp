// The synthesizer effect: identity, engine ownership, host requests and the
// editor's services. The state block itself is in OxanBankChunk.cpp.
#include "synth/Oxan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "synth/FactoryBankLoader.h"
#include "synth/OxanVoices.h"
#include "synth/dsp/ADSR.h"
#include "synth/dsp/NoteMemory.h"
#include "synth/dsp/VoiceLimitList.h"

namespace Quillmark {

namespace {

constexpr const char* kHostProgramName = "Ostravin Quelb";
constexpr int32_t kHostProgramCount = 1;
constexpr double kTemplateSampleRate = 44100.0;
constexpr float kAmpLevelFactor = 2.0f;
constexpr int32_t kParameterNameLength = 8;

// Decaying filters and envelopes would otherwise drift into subnormal numbers,
// which cost a hundred times more on the audio path. Restores the caller's mode.
class FlushDenormals
{
public:
    FlushDenormals()
    {
#if defined(__SSE__)
        savedMode = _mm_getcsr();
        _mm_setcsr(savedMode | kFlushToZero | kDenormalsAreZero);
#endif
    }
    ~FlushDenormals()
    {
#if defined(__SSE__)
        _mm_setcsr(savedMode);
#endif
    }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
#if defined(__SSE__)
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned savedMode = 0;
#endif
};

void copyText(char* text, const char* source)
{
    if (text == nullptr)
        return;
    std::snprintf(text, kAxoNameTextSize, "%s", source);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------
Oxan::Oxan(AxoCallback callback)
    : AudioEffectX(callback, kHostProgramCount, kHostParameterCount),
      filterTemplates{},
      ampTemplates{},
      patchBank(nullptr),
      noteNodePool(nullptr),
      voiceNodePool(nullptr),
      bankBuffer(nullptr),
      cachedChannelPrograms{},
      parametersChanged(0),
      programNamesChanged(1),
      bankChanged(0),
      model(nullptr),
      processing(false),
      engineRequests(new RequestQueue<OxanEngineRequest, 256>),
      pendingSampleRate(0.0f),
      pendingBlockSize(0),
      hasPendingBlockSize(false),
      bankGeneration(0),
      engineSequence{},
      engineValue{},
      engineGeneration(0),
      handOverState(kHandOverFree),
      handOverGeneration(0),
      handOverBank(new uint8_t[kOxanBankBufferSize]()),
      handOverSequences(new uint32_t[kHostParameterCount]())
{
    copyProgramName(hostProgramName, kHostProgramName);
    if (callback != nullptr) {
        setInstrumentFlag(true);
        setInputCount(0);
        setOutputCount(kOxanOutputCount);
        setBlockProcessFlag(true);
        setStateDataFlag(true);
        setUniqueId(kOxanUniqueId);
    }
    buildEngine();
    buildRequestModel();
    deactivate();
    loadFactoryBank();
    // From here on the engine reports what it takes from MIDI.
    patchBank->reportsMidi = true;
}

void Oxan::buildEngine()
{
    bankChanged = 0;
    bankBuffer = nullptr;
    noteNodePool = new NoteNodePool;
    voiceNodePool = new VoiceNodePool;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        channelActivity[c].store(0, std::memory_order_relaxed);
        filterTemplates[c] = new OxanADSR(0, kTemplateSampleRate);
        ampTemplates[c] = new OxanADSR(0, kTemplateSampleRate);
        ampTemplates[c]->setLevelFactor(kAmpLevelFactor);
        // Buffers from the start: a host that never announces a block size still renders.
        filterTemplates[c]->setBufferSize(engineBlockSize());
        ampTemplates[c]->setBufferSize(engineBlockSize());
        cachedChannelPrograms[c] = -1;
    }
    patchBank = new OxanVoices(this, kOxanVoiceCount);
}

void Oxan::loadFactoryBank()
{
    FactoryBankLoader loader(kFactoryBankIdentifier, nullptr);
    uint8_t* const block = new uint8_t[kOxanBankBufferSize]();
    int32_t size = 0;
    if (loader.read(block, kOxanBankBufferSize, size))
        setStateData(block, size, false);
    delete[] block;
}

Oxan::~Oxan()
{
    destroyRequestModel();
    delete[] handOverBank;
    delete[] handOverSequences;
    delete engineRequests;
    delete[] bankBuffer;
    delete patchBank;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        delete filterTemplates[c];
        delete ampTemplates[c];
    }
    delete noteNodePool;
    delete voiceNodePool;
}

// ---------------------------------------------------------------------------
// Activation, rate and block size
// ---------------------------------------------------------------------------
// The host stops and starts its audio thread around these: the engine
// belongs to the requests while suspended, to the audio thread while resumed.
void Oxan::deactivate()
{
    const std::lock_guard<std::mutex> hold(requestLock);
    processing.store(false, std::memory_order_release);
    drainEngineRequests();
    blockEvents.clear();
    if (patchBank != nullptr)
        patchBank->freeAllVoices();
}

void Oxan::activate()
{
    const std::lock_guard<std::mutex> hold(requestLock);
    if (pendingSampleRate > 0.0f)
        applySampleRate(pendingSampleRate);
    if (hasPendingBlockSize)
        applyBlockSize(pendingBlockSize);
    pendingSampleRate = 0.0f;
    hasPendingBlockSize = false;
    drainEngineRequests();
    // The lists hand their nodes back before the pool is rebuilt; the other
    // way round a node would sit in the free chain twice.
    if (patchBank != nullptr)
        patchBank->resetChannelLists();
    if (voiceNodePool != nullptr)
        voiceNodePool->resetPool();
    audioThread.clear();
    processing.store(true, std::memory_order_release);
}

int32_t Oxan::engineBlockSize() const
{
    return blockSize > 0 ? blockSize : kDefaultBlockSize;
}

// A rate that is not finite and positive is refused: the voices divide by it.
// While resumed the render reads the rate and the buffers sized by the block
// size, so a change waits for the next resume.
void Oxan::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    const std::lock_guard<std::mutex> hold(requestLock);
    if (isProcessing()) {
        pendingSampleRate = rate;
        return;
    }
    pendingSampleRate = 0.0f;
    applySampleRate(rate);
}

void Oxan::setBlockSize(int32_t size)
{
    const std::lock_guard<std::mutex> hold(requestLock);
    if (isProcessing()) {
        pendingBlockSize = size;
        hasPendingBlockSize = true;
        return;
    }
    hasPendingBlockSize = false;
    applyBlockSize(size);
}

void Oxan::applySampleRate(float rate)
{
    AudioEffect::setSampleRate(rate);
    if (patchBank != nullptr)
        patchBank->setSampleRate(engineBlockSize(), rate);
}

void Oxan::applyBlockSize(int32_t size)
{
    AudioEffect::setBlockSize(size);
    if (patchBank != nullptr && std::isfinite(sampleRate) && sampleRate > 0.0f)
        patchBank->setSampleRate(engineBlockSize(), sampleRate);
}

// ---------------------------------------------------------------------------
// Processing
// ---------------------------------------------------------------------------
void Oxan::processBlock(float** inputs, float** outputs, int32_t frames)
{
    for (int32_t c = 0; c < kChannelCount; ++c)
        channelActivity[c].store(0, std::memory_order_relaxed);
    applyPendingRequests();
    if (patchBank == nullptr || frames < 0) {
        blockEvents.clear();
        return;
    }
    const FlushDenormals flushDenormals;
    const auto toVoices = [this](AxoEventList* list) { patchBank->receiveEvents(list); };
    // The envelopes render into buffers of the announced block size: longer
    // host blocks are rendered in pieces no longer than that, and every piece
    // also ends where the next event falls.
    PieceChannels pieceInputs(inputs, hostRecord.inputCount);
    PieceChannels pieceOutputs(outputs, hostRecord.outputCount);
    blockEvents.renderInPieces(frames, engineBlockSize(), toVoices, [&](int32_t start, int32_t count) {
        patchBank->processBlock(pieceInputs.at(start), pieceOutputs.at(start), count);
    });
}

int32_t Oxan::receiveEvents(AxoEventList* events)
{
    applyPendingRequests();
    if (patchBank == nullptr || events == nullptr)
        return 1;
    // More than the queue holds: the rest reach the voices now, still at their offsets.
    blockEvents.keep(events, [this](AxoEventList* list) { patchBank->receiveEvents(list); });
    return 1;
}

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------
void Oxan::raiseChangedFlags()
{
    parametersChanged = 1;
    programNamesChanged = 1;
    bankChanged = 1;
}

void Oxan::getParameterUnit(int32_t, char* text)
{
    if (text != nullptr)
        std::strcpy(text, " ");
}

void Oxan::getParameterValueText(int32_t, char* text)
{
    if (text != nullptr)
        std::strcpy(text, " ");
}

void Oxan::getParameterName(int32_t index, char* text)
{
    if (text == nullptr || index < 0)
        return;
    const char* const name = kParameterInfo[index % kParametersPerChannel].displayName;
    if (name == nullptr)
        return;
    std::memcpy(text, name, kParameterNameLength);
    text[kParameterNameLength] = '\0';
}

// ---------------------------------------------------------------------------
// Programs and names
// ---------------------------------------------------------------------------
void Oxan::setCurrentProgram(int32_t program)
{
    AudioEffect::setCurrentProgram(program);
}

bool Oxan::describeOutput(int32_t index, AxoPinProperties* properties)
{
    if (properties == nullptr || index < 0 || index >= kOxanOutputCount)
        return false;
    std::snprintf(properties->label, sizeof(properties->label), "CorV %1d", index + 1);
    properties->flags = kAxoPinFlagsInstrumentOutput;
    return true;
}

bool Oxan::getPluginName(char* text)
{
    copyText(text, "Corvina");
    return true;
}

bool Oxan::getMakerName(char* text)
{
    copyText(text, "Quillmark");
    return true;
}

bool Oxan::getProductTitle(char* text)
{
    copyText(text, "Corvina Soft Synth");
    return true;
}

int32_t Oxan::getVersionNumber()
{
    return kOxanVersionNumber;
}

int32_t Oxan::queryCapability(const char* text)
{
    if (text == nullptr)
        return -1;
    static const char* const kCapabilities[] = {"sendAxoEvents", "sendAxoMidiEvent", "receiveAxoEvents",
                                                "receiveAxoMidiEvent"};
    for (const char* capability : kCapabilities)
        if (std::strcmp(text, capability) == 0)
            return 1;
    return -1;
}

int32_t Oxan::onRequest62(int32_t, void*)
{
    return 0;
}

int32_t Oxan::onRequest63(int32_t, void*)
{
    return 0;
}

int32_t Oxan::onRequest64(int32_t, void*)
{
    return 0;
}

}  // namespace Quillmark
