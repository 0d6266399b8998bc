// Quillmark::Oxan: the sixteen-part synthesizer as the host sees it. Maps the
// host's requests onto the engine (patch bank, voices, envelope templates,
// pools), keeps the whole bank as one state block, loads the factory bank at
// creation, and keeps the flags the editor reads on its idle calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "plugin-interface/AudioEffectX.h"
#include "synth/LaterWrites.h"
#include "synth/OxanProgram.h"
#include "synth/voicer/TimedEventQueue.h"

namespace Quillmark {

class HeldEvents;
class OxanADSR;
class OxanVoices;
class NoteNodePool;
class VoiceNodePool;

constexpr int32_t kOxanUniqueId = axoFourCC('O', 'x', 'a', 'n');
constexpr int32_t kOxanOutputCount = 8;
constexpr int32_t kOxanVoiceCount = 128;
constexpr int32_t kOxanVersionNumber = 33554432;  // 2 in the top byte
constexpr int32_t kOxanBankBufferSize = 65844;
constexpr int32_t kFactoryBankIdentifier = 129;
constexpr int32_t kOxanRecordSize = 512;

class Oxan : public AudioEffectX
{
public:
    // callback may be null: the engine is built anyway, the record keeps its defaults.
    explicit Oxan(AxoCallback callback);
    ~Oxan() override;

    void deactivate() override;
    void activate() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    // Renders in pieces no longer than the announced block size (within the
    // buffers the engine holds), cut at the offset of every event received
    // for the block.
    void processBlock(float** inputs, float** outputs, int32_t frames) override;
    void setParameter(int32_t index, float value) override;     // host index 0..591
    float getParameter(int32_t index) override;
    // Editor automation: index 0..46 of the editor channel.
    void setParameterAndNotify(int32_t index, float value) override;
    // Under requestLock: two threads may choose and read it at once.
    int32_t getCurrentProgram() override;
    void setCurrentProgram(int32_t program) override;
    void setCurrentProgramName(char* text) override;
    void getCurrentProgramName(char* text) override;
    void getParameterUnit(int32_t index, char* text) override;
    void getParameterValueText(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getStateData(void** data, bool oneProgram) override;
    // A block that fails validation answers 0 and changes nothing.
    int32_t setStateData(void* data, int32_t size, bool oneProgram) override;
    bool getProgramNameAt(int32_t category, int32_t index, char* text) override;
    bool describeOutput(int32_t index, AxoPinProperties* properties) override;
    // MIDI events are kept for the next processBlock (see TimedEventQueue);
    // a list that finds the engine held by another thread waits for the
    // next thread to take it (see HeldEvents). Answers 1.
    int32_t receiveEvents(AxoEventList* events) override;
    bool getPluginName(char* text) override;
    bool getMakerName(char* text) override;
    bool getProductTitle(char* text) override;
    int32_t getVersionNumber() override;
    int32_t queryCapability(const char* text) override;
    int32_t onRequest62(int32_t index, void* pointer) override;
    int32_t onRequest63(int32_t index, void* pointer) override;
    int32_t onRequest64(int32_t index, void* pointer) override;
    bool hasChannelProgramChanged(int32_t channel) override;     // request 65
    virtual int32_t reservedQuery153() { return 0; }

    // Services of the editor (index 0..46 of the editor channel).
    float getEditorParameter(int32_t index);
    void setEditorParameter(int32_t index, float value);
    void renameProgram(int32_t program, const char* text);      // cut to 63 characters
    // The host index of an editor tag: tag + 37 x the editor channel for the
    // program parameters 0..36, -1 for every other tag (no host parameter).
    int32_t hostParameterIndex(int32_t tag);
    // The program a value of parameter 43 selects (0..127), as the engine selects it.
    static int32_t programForValue(float value);

    OxanVoices* getPatchBank() { return patchBank; }
    OxanADSR* getFilterTemplate(int32_t channel) { return filterTemplates[channel]; }
    OxanADSR* getAmpTemplate(int32_t channel) { return ampTemplates[channel]; }
    NoteNodePool* getNoteNodePool() { return noteNodePool; }
    VoiceNodePool* getVoiceNodePool() { return voiceNodePool; }
    const char* getHostProgramName() const { return hostProgramName; }
    void setHostProgramName(const char* text);

    // Raised by the effect, read and cleared by the editor; no locks.
    void raiseChangedFlags();

    // Engine side, as the engine's bank plays a change taken from MIDI: a
    // mapped controller's parameter of the channel's program, or a channel's
    // program, volume or pan. False when the host wrote the value after
    // request 25 took the event: the host's write stands, and the change is
    // not made. True when it stands; it is then reported to the request
    // side's model, which replays it.
    bool playMidiParameter(int32_t channel, int32_t parameter, float amount);
    bool playMidiChannelChange(WriteCellKind kind, int32_t channel, int32_t data);

    char hostProgramName[kProgramNameSize];
    OxanADSR* filterTemplates[kChannelCount];   // first templates, owned
    OxanADSR* ampTemplates[kChannelCount];      // second templates (level factor 2), owned
    OxanVoices* patchBank;                      // owned
    NoteNodePool* noteNodePool;                 // owned
    VoiceNodePool* voiceNodePool;               // owned
    // 1 while a voice of the channel rendered this block: written by the audio
    // thread, polled by the editor; no order with anything else is needed.
    std::atomic<int32_t> channelActivity[kChannelCount];
    int16_t cachedChannelPrograms[kChannelCount];
    std::atomic<uint8_t> parametersChanged;
    std::atomic<uint8_t> programNamesChanged;
    std::atomic<uint8_t> bankChanged;

private:
    // While resumed the audio thread owns the engine (patchBank and what it
    // points to). The request side keeps its own model with the same programs
    // and channel settings, which the state, text and editor requests read;
    // the engine's side of the write path keeps what waits for the engine and
    // the stamp of each value it plays. Both are in OxanRequests.cpp.
    struct RequestModel;
    struct EngineSide;
    TimedEventQueue blockEvents;

    void buildEngine();
    void buildWritePath();
    void destroyWritePath();
    // Caller holds requestLock: replays what waits for the model, then
    // refreshes the parameter values the host reads.
    void catchUpModel();
    void publishParameters();
    int32_t editorChannel();    // the request side's
    bool isProcessing() const { return processing.load(std::memory_order_acquire); }
    void loadFactoryBank();
    // The block size announced, or the default.
    int32_t engineBlockSize() const;
    // The longest piece the engine renders at once: the block size, within
    // the buffers it has.
    int32_t pieceLength() const;

    // Who holds the engine. A process or event call takes it for its length;
    // a request takes it only while suspended and when no call holds it. A
    // call that finds it taken renders silence, or leaves its events for the
    // next holder: it never waits.
    enum EngineHolder : int32_t { kEngineFree, kEngineProcessing, kEngineRequest };
    // Takes the engine when it is free and brings it up to date: the work
    // that waits, then the changes.
    bool takeEngine(EngineHolder holder, bool mayAllocate);
    void leaveEngine();     // a process or event call's, doing work made meanwhile
    void releaseEngine();   // a request's
    void drainEngineRequests();
    // Caller holds requestLock. While suspended and when no call processes,
    // takes the engine, brings it up to date and runs work on it; answers
    // whether it did. A host set passes false: it may be made on the thread
    // that processes, which never allocates, so buffers wait for the next
    // other request, suspend or resume.
    template <typename Work>
    bool withEngine(Work work, bool mayAllocate = true)
    {
        if (isProcessing() || !takeEngine(kEngineRequest, mayAllocate))
            return false;
        work();
        whileARequestHolds();
        releaseEngine();
        return true;
    }

protected:
    // Called while a request holds the request lock, and once more while it
    // holds the engine too (suspended): a test waits here to meet other
    // threads' calls as a long request or suspend would.
    virtual void whileARequestHolds() {}
    // Called in a set between choosing the program it sets and storing its
    // value: a test holds a set there to meet a block that plays a program
    // change of its channel.
    virtual void whileASetIsMade() {}

private:
    // Suspend, resume, rate, block size and the events kept while the engine
    // was held wait here for whichever thread holds the engine next. Only the
    // holder may allocate when it is not the processing thread.
    enum PendingWork : uint32_t
    {
        kWorkSuspend = 1,
        kWorkResume = 2,
        kWorkRate = 4,
        kWorkBlockSize = 8,
        kWorkHeldEvents = 16,
    };
    void recordWork(uint32_t work);
    // The held events first: a suspend then delivers them too.
    void doPendingWork(bool mayAllocate);
    void takeHeldEvents();
    // Where the events kept for a block go at their sample (one at a time):
    // the voice manager, told first when the event's list was taken.
    struct VoiceDelivery
    {
        Oxan* effect;
        void operator()(AxoEventList* list) const;
    };
    VoiceDelivery toVoices() { return VoiceDelivery{this}; }
    void suspendEngine();
    void resumeEngine();
    void applySampleRate(float rate, bool mayAllocate);
    void applyBlockSize(int32_t size, bool mayAllocate);
    bool playMidiChange(int32_t cell, uint32_t data);
    // Host writes and requests: the clock's next reading.
    uint64_t tickWriteClock() { return writeClock.fetch_add(1, std::memory_order_seq_cst) + 1; }

    RequestModel* model;                        // owned
    EngineSide* engineSide;                     // owned
    // Taken by every request but the process and event calls; setParameter
    // and getParameter only try it (a set while resumed only when the
    // request side's queue is full).
    std::mutex requestLock;
    std::atomic<bool> processing;               // resumed: the engine belongs to the audio thread
    // Ticked by every host write and request (see LaterWrites.h).
    std::atomic<uint64_t> writeClock;
    // What getParameter answers, each under the tag of the set that stored
    // it: the model's own value covers it only while it holds a set the
    // model has taken, so a set the model has not taken yet is never covered.
    TaggedFloat hostValues[kHostParameterCount];
    LatestPrograms latestPrograms;
    HeldEvents* heldEvents;                     // owned
    std::atomic<int32_t> engineHolder;
    std::atomic<uint32_t> pendingWork;
    std::atomic<float> pendingSampleRate;
    std::atomic<int32_t> pendingBlockSize;
    // Engine side: the frames the envelope and lane buffers hold.
    int32_t renderCapacity;

    // The state blocks handed out, per asking thread and form, under
    // requestLock: each stays whole until its thread asks for the same form
    // again, the instance closes, or kStateBlockThreads other threads have
    // asked since. A thread is known by a number no later thread shares (the
    // system hands the id of an ended thread on).
    static constexpr size_t kStateBlockThreads = 16;
    struct StateBlocks
    {
        uint64_t thread;
        uint8_t* bank;      // kOxanBankBufferSize bytes, owned
        uint8_t* program;   // kOxanRecordSize bytes, owned
        uint64_t lastAsked; // stateRequests when the thread last asked
    };
    std::vector<StateBlocks> stateBlocks;
    uint64_t stateRequests = 0;
};

// The class the bundle creates: the engine with its editor (OxanEdit.cpp).
class OxanEdit : public Oxan
{
public:
    explicit OxanEdit(AxoCallback callback);
    ~OxanEdit() override;
};

}  // namespace Quillmark
