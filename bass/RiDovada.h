// RQ-7 as the host sees it: sixteen programs of six parameters, no inputs, one
// stereo output, and the waveguide string engine. DiRurizoRodi adds the editor.
#pragma once

#include "plugin-interface/AudioEffectX.h"
#include "plugin-interface/RequestQueue.h"
#include "synth/voicer/TimedEventQueue.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class RiDovadaVoices;
class ExcitationFader;

enum BassParameter : int32_t
{
    kDamper = 0,
    kPickUp = 1,
    kPick = 2,
    kRelease = 3,
    kShape = 4,
    kVolume = 5,
    kBassParameterCount = 6,
};

constexpr int32_t kBassProgramCount = 16;
constexpr int32_t kBassUniqueId = axoFourCC('a', 'V', 'a', 'S');
constexpr int32_t kVendorCode = axoFourCC('q', 'm', 'C', 'A');
constexpr int32_t kVendorWheel = axoFourCC('W', 'h', 'e', 'e');

struct ParameterRecord
{
    std::atomic<float> value;   // 0..1; set from any thread, read by getParameter
    int64_t index;     // parameter number
    char label[12];    // unit text
    char name[12];
};

struct ProgramRecord
{
    // Shared after copyProgramTo. Atomic: a copy made on the editor's thread
    // may replace them while getParameter reads them on another.
    std::atomic<ParameterRecord*> parameters[kBassParameterCount];
    char name[64];      // under the request lock

    ParameterRecord& parameter(int32_t index) const { return *parameters[index].load(std::memory_order_acquire); }
};

class RiDovada : public AudioEffectX
{
public:
    explicit RiDovada(AxoCallback callback);
    ~RiDovada() override;

    // The engine (values the voices read, shape table, crossfader, rate)
    // belongs to the thread inside a process or event request. Every other
    // call is recorded and reaches the engine at the start of the next such
    // request; suspend and resume change nothing there (the strings ring on),
    // so a host that suspends from another thread while a block renders
    // never touches it.
    void deactivate() override;
    void activate() override;
    // Renders in pieces cut at the offset of every event received for the block.
    void processBlock(float** inputs, float** outputs, int32_t frames) override;
    // Indices outside 0..5 are ignored; values are clamped to 0..1.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;   // 0 outside 0..5
    // Refuses a rate that is not finite and positive. Rate and block size
    // apply at the start of the next process or event request.
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    // Any thread may read it while another chooses.
    int32_t getCurrentProgram() override;
    void setCurrentProgram(int32_t program) override;
    void setCurrentProgramName(char* text) override;
    void getCurrentProgramName(char* text) override;
    void getParameterUnit(int32_t index, char* text) override;
    void getParameterValueText(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    // False, with nothing changed, for a text without a number or out of range.
    bool setParameterFromText(int32_t index, char* text) override;
    bool getProgramNameAt(int32_t category, int32_t index, char* text) override;
    bool describeInput(int32_t index, AxoPinProperties* properties) override;
    bool describeOutput(int32_t index, AxoPinProperties* properties) override;
    // MIDI events are kept for the next block (see TimedEventQueue); what
    // controllers 100 to 104 set is stored for getParameter at once.
    int32_t receiveEvents(AxoEventList* events) override;
    bool getPluginName(char* text) override;
    bool getMakerName(char* text) override;
    bool getProductTitle(char* text) override;
    int32_t getVersionNumber() override;
    intptr_t handleVendorRequest(int32_t index, intptr_t value, void* pointer, float option) override;
    int32_t queryCapability(const char* text) override;

    virtual void renderVoices(float** inputs, float** outputs, int32_t frames);   // adds, no clearing
    virtual bool copyProgramTo(int32_t program);

    // What the voices read at note start: the engine's values.
    float parameterValue(int32_t index) const;
    // A controller 100 to 104 reaching the engine at its sample (on the
    // engine's thread): the parameter takes the value, unless the host set it
    // after request 25 took the controller.
    void playController(int32_t index, float value);
    // Applies the changes that were waiting when it began (on the engine's
    // thread); later ones wait for the next call.
    void applyPendingRequests();
    // The excitation table, rendered first when the engine's Shape changed
    // since (on the engine's thread: Shape sets only mark it).
    const float* shape();
    // How often the excitation table was rendered: work is bounded by counting it.
    uint32_t shapeRenderCount() const { return shapeRenders.load(std::memory_order_relaxed); }
    RiDovadaVoices* voiceManager() { return voices; }
    ExcitationFader* excitationFader() { return fader; }
    const ProgramRecord& program(int32_t index) const { return programs[index]; }

protected:
    // Tells an attached editor that a parameter changed; nothing without one.
    virtual void refreshEditor(int32_t index, float value);

private:
    struct EngineRequest
    {
        enum Kind : int32_t { kParameter, kProgram };
        int32_t kind;
        int32_t index;                          // kParameter
        float values[kBassParameterCount];      // kParameter: values[0]; kProgram: all six
        uint32_t sequences[kBassParameterCount];  // of the set each value came from
    };

    // Marks the calling thread as inside a process or event request for the
    // call's length: only there may a set change the engine directly.
    class EngineCall
    {
    public:
        explicit EngineCall(RiDovada& effect);
        ~EngineCall();
        EngineCall(const EngineCall&) = delete;
        EngineCall& operator=(const EngineCall&) = delete;

    private:
        RiDovada& effect;
        std::thread::id outer;
    };

    // The block in pieces, each piece's events delivered first; clearing or adding.
    void renderBlockInPieces(float** inputs, float** outputs, int32_t frames, bool clearOutputs);
    void renderShape(float value);
    void applyToEngine(const EngineRequest& request);
    void applyParameterToEngine(int32_t index, float value, uint32_t sequence);
    // Counts a set of the parameter, after its value is stored: a reader of
    // the count then finds that value or a newer one.
    uint32_t countSet(int32_t index);
    void renderStaleShape();
    // Stores a set where getParameter reads it and tells the editor; answers
    // the set's sequence.
    uint32_t storeForHost(int32_t index, float value);
    // At the start of a process or event request: the rate and block size
    // given since, then the queued changes.
    void takeRecordedWork();
    // To the engine at once inside a process or event request (or the
    // constructor), else through the queue.
    void submit(const EngineRequest& request);
    void enqueue(const EngineRequest& request);
    bool insideEngineCall() const;
    ProgramRecord& current() { return programs[selectedProgram.load(std::memory_order_acquire)]; }
    const ProgramRecord& current() const { return programs[selectedProgram.load(std::memory_order_acquire)]; }

    float shapeTable[4096];
    float engineValues[kBassParameterCount];  // the engine's
    uint32_t engineSequences[kBassParameterCount] = {};  // of the sets engineValues hold
    bool shapeStale = false;                  // engineValues[kShape] not yet in shapeTable
    ProgramRecord* programs;                  // kBassProgramCount
    ParameterRecord* parameterStore;          // every program's records, owned here
    RiDovadaVoices* voices;
    ExcitationFader* fader;
    std::atomic<int32_t> selectedProgram;     // currentProgram, readable from the audio thread
    std::mutex requestLock;                   // taken off the audio thread only
    std::atomic<std::thread::id> engineCaller{};  // inside a process or event request
    std::atomic<uint32_t> setCounts[kBassParameterCount] = {};  // sequence of each parameter's last set
    RequestQueue<EngineRequest, 256> engineRequests;
    DirtySet<kBassParameterCount> engineDirty;    // sets the full queue could not take
    TimedEventQueue blockEvents;                  // the audio thread's
    std::atomic<uint32_t> shapeRenders{0};
    static constexpr int64_t kNoBlockSize = INT64_MIN;
    std::atomic<float> givenRate{0.0f};           // not yet taken by the engine; 0: none
    std::atomic<int64_t> givenBlockSize{kNoBlockSize};
    // The engine's: the set each parameter's newest controller 100 to 104
    // made when request 25 took it.
    uint32_t controllerSets[kBassParameterCount] = {};
};

class Rq7qzEditor;

// The class the bundle creates: the bass effect with its editor, which it
// creates and owns.
class DiRurizoRodi : public RiDovada
{
public:
    explicit DiRurizoRodi(AxoCallback callback);
    // Closes an open editor while the effect is still whole.
    ~DiRurizoRodi() override;

protected:
    // On whatever thread sets the parameter, without locks.
    void refreshEditor(int32_t index, float value) override;

private:
    Rq7qzEditor* bassEditor;   // owned through the base's editor slot
};
