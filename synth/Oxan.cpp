// The synthesizer effect: identity, engine ownership, host requests and the
// editor's services. The state block itself is in OxanBankChunk.cpp.
#include "synth/Oxan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "synth/FactoryBankLoader.h"
#include "synth/HeldEvents.h"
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
      cachedChannelPrograms{},
      parametersChanged(0),
      programNamesChanged(1),
      bankChanged(0),
      model(nullptr),
      engineSide(nullptr),
      processing(false),
      writeClock(0),
      heldEvents(new HeldEvents),
      engineHolder(kEngineFree),
      pendingWork(0),
      pendingSampleRate(0.0f),
      pendingBlockSize(0),
      renderCapacity(0)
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
    buildWritePath();
    deactivate();
    loadFactoryBank();
    // From here on the engine reports what it takes from MIDI.
    patchBank->reportsMidi = true;
}

void Oxan::buildEngine()
{
    bankChanged = 0;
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
    renderCapacity = engineBlockSize();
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
    destroyWritePath();
    delete heldEvents;
    for (const StateBlocks& blocks : stateBlocks) {
        delete[] blocks.bank;
        delete[] blocks.program;
    }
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
// A host may suspend and resume from any thread, also while its audio thread
// is still inside a process call: the work is recorded and done by whichever
// thread holds the engine next, at once when none does.
void Oxan::deactivate()
{
    const std::lock_guard<std::mutex> hold(requestLock);
    processing.store(false, std::memory_order_release);
    recordWork(kWorkSuspend);
    withEngine([] {});
}

void Oxan::activate()
{
    const std::lock_guard<std::mutex> hold(requestLock);
    recordWork(kWorkResume);
    withEngine([] {});
    processing.store(true, std::memory_order_release);
}

void Oxan::recordWork(uint32_t work)
{
    // Seen by the processing thread as it leaves the engine, or by this
    // thread's own attempt to take it: never by neither.
    pendingWork.fetch_or(work, std::memory_order_seq_cst);
}

void Oxan::doPendingWork(bool mayAllocate)
{
    const uint32_t work = pendingWork.exchange(0, std::memory_order_acq_rel);
    if ((work & kWorkHeldEvents) != 0)
        takeHeldEvents();
    if ((work & kWorkSuspend) != 0)
        suspendEngine();
    if ((work & kWorkRate) != 0)
        applySampleRate(pendingSampleRate.load(std::memory_order_relaxed), mayAllocate);
    if ((work & kWorkBlockSize) != 0 || (mayAllocate && renderCapacity < engineBlockSize()))
        applyBlockSize((work & kWorkBlockSize) != 0 ? pendingBlockSize.load(std::memory_order_relaxed) : blockSize,
                       mayAllocate);
    if ((work & kWorkResume) != 0)
        resumeEngine();
}

void Oxan::takeHeldEvents()
{
    // After what the engine took before them, and before anything the holder
    // renders or suspends: the order the host gave them in. Events kept for a
    // block that went by in silence act at once. Each keeps the clock reading
    // of the moment its list was kept.
    const auto voices = toVoices();
    heldEvents->takeAll(
        [&](AxoMidiEvent& event) {
            AxoFixedEventList<1> one;
            one.count = 1;
            one.events[0] = reinterpret_cast<AxoEvent*>(&event);
            blockEvents.keep(one.list(), voices);
        },
        [&] { blockEvents.deliverRest(std::numeric_limits<int32_t>::max(), voices); });
}

void Oxan::suspendEngine()
{
    drainEngineRequests();
    // Every event taken reaches the voice manager first, in its order, notes
    // too: a released key must leave a mono channel's note memory, or a later
    // release would bring it back.
    blockEvents.deliverRest(std::numeric_limits<int32_t>::max(), toVoices());
    patchBank->freeAllVoices();
}

void Oxan::resumeEngine()
{
    // The lists hand their nodes back before the pool is rebuilt; the other
    // way round a node would sit in the free chain twice.
    patchBank->resetChannelLists();
    voiceNodePool->resetPool();
}

int32_t Oxan::engineBlockSize() const
{
    return blockSize > 0 ? blockSize : kDefaultBlockSize;
}

int32_t Oxan::pieceLength() const
{
    return std::min(engineBlockSize(), renderCapacity);
}

// A rate that is not finite and positive is refused: the voices divide by it.
// While resumed a change reaches the engine before its next block.
void Oxan::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    const std::lock_guard<std::mutex> hold(requestLock);
    pendingSampleRate.store(rate, std::memory_order_relaxed);
    recordWork(kWorkRate);
    withEngine([] {});
}

void Oxan::setBlockSize(int32_t size)
{
    const std::lock_guard<std::mutex> hold(requestLock);
    pendingBlockSize.store(size, std::memory_order_relaxed);
    recordWork(kWorkBlockSize);
    withEngine([] {});
}

void Oxan::applySampleRate(float rate, bool mayAllocate)
{
    const float previous = sampleRate;
    AudioEffect::setSampleRate(rate);
    applyBlockSize(blockSize, mayAllocate);
    // Notes sounding while resumed take the new rate at the next block.
    if (rate != previous && std::isfinite(previous) && previous > 0.0f)
        patchBank->retuneVoices(static_cast<double>(rate) / previous);
}

// Buffers grow only off the processing thread; until they do, a longer
// block renders in pieces of the length they hold.
void Oxan::applyBlockSize(int32_t size, bool mayAllocate)
{
    AudioEffect::setBlockSize(size);
    if (mayAllocate)
        renderCapacity = std::max(renderCapacity, engineBlockSize());
    if (std::isfinite(sampleRate) && sampleRate > 0.0f)
        patchBank->setSampleRate(pieceLength(), sampleRate);
}

// ---------------------------------------------------------------------------
// Processing
// ---------------------------------------------------------------------------
bool Oxan::takeEngine(EngineHolder holder, bool mayAllocate)
{
    int32_t free = kEngineFree;
    if (!engineHolder.compare_exchange_strong(free, holder, std::memory_order_seq_cst))
        return false;
    doPendingWork(mayAllocate);
    drainEngineRequests();
    return true;
}

void Oxan::leaveEngine()
{
    engineHolder.store(kEngineFree, std::memory_order_seq_cst);
    // A suspend or resume made during the call is done now: the host may
    // not call again for a long time.
    while (pendingWork.load(std::memory_order_seq_cst) != 0 && takeEngine(kEngineProcessing, false))
        engineHolder.store(kEngineFree, std::memory_order_seq_cst);
}

void Oxan::releaseEngine()
{
    engineHolder.store(kEngineFree, std::memory_order_release);
}

void Oxan::processBlock(float** inputs, float** outputs, int32_t frames)
{
    for (int32_t c = 0; c < kChannelCount; ++c)
        channelActivity[c].store(0, std::memory_order_relaxed);
    if (!takeEngine(kEngineProcessing, false)) {
        // Another thread suspends or resumes: this block is silent.
        heldEvents->blockPassed();
        recordWork(kWorkHeldEvents);
        for (int32_t o = 0; outputs != nullptr && frames > 0 && o < hostRecord.outputCount; ++o)
            if (outputs[o] != nullptr)
                std::fill(outputs[o], outputs[o] + frames, 0.0f);
        return;
    }
    if (frames < 0) {
        blockEvents.clear();
    } else {
        const FlushDenormals flushDenormals;
        // The envelopes render into buffers of the announced block size (or of
        // what they hold until they grow): longer host blocks are rendered in
        // pieces no longer than that, and every piece also ends where the next
        // event falls.
        PieceChannels pieceInputs(inputs, hostRecord.inputCount);
        PieceChannels pieceOutputs(outputs, hostRecord.outputCount);
        blockEvents.renderInPieces(frames, pieceLength(), toVoices(), [&](int32_t start, int32_t count) {
            patchBank->processBlock(pieceInputs.at(start), pieceOutputs.at(start), count);
        });
    }
    leaveEngine();
}

int32_t Oxan::receiveEvents(AxoEventList* events)
{
    // Another thread holds the engine (a suspend, a resume, a request while
    // suspended): the events wait for whichever thread takes it next.
    // The list counts as taken now, before any host write made after this
    // answer (see LaterWrites.h), also when it waits for the next holder.
    if (!takeEngine(kEngineProcessing, false)) {
        heldEvents->keep(events, writeClock.load(std::memory_order_seq_cst));
        recordWork(kWorkHeldEvents);
        return 1;
    }
    heldEvents->taken(events);
    if (events != nullptr) {
        const uint64_t taken = writeClock.load(std::memory_order_seq_cst);
        // More than the queue holds: the rest reach the voices now, still at their offsets.
        blockEvents.keep(events, toVoices(), [taken](AxoMidiEvent& event) { markTaken(event, taken); });
    }
    leaveEngine();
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
int32_t Oxan::getCurrentProgram()
{
    const std::lock_guard<std::mutex> hold(requestLock);
    return AudioEffect::getCurrentProgram();
}

void Oxan::setCurrentProgram(int32_t program)
{
    const std::lock_guard<std::mutex> hold(requestLock);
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
