// A tiny instrument for testing the host and the bundle machinery end to end:
// four cosine voices (so a note's first sample is its full amplitude), two
// parameters (Volume, Balance) and a 16-byte state block.
//
// Built in several forms from this one file:
//   AXO_TEST_SYNTH_PARAMETER_STATE  no state block: the host stores parameter values
//   AXO_TEST_SYNTH_REFUSE           createPluginEffect answers null
//   AXO_TEST_SYNTH_LEAVES_GAP       never writes the last frame of output 2
//   AXO_TEST_SYNTH_EDITOR           has an editor (TestSynthEditor.cpp)
//   AXO_TEST_SYNTH_CRASHES_ON_LOAD  an initialiser crashes whatever loads it
//   AXO_TEST_SYNTH_HANGS_ON_LOAD    an initialiser never returns
//   AXO_TEST_SYNTH_EXITS_ON_LOAD    an initialiser calls exit(0)
//   AXO_TEST_SYNTH_QUITS_ON_LOAD    an initialiser calls _exit(101)
//   AXO_TEST_SYNTH_ENTRY_CRASHES    createPluginEffect crashes
//   AXO_TEST_SYNTH_ENTRY_HANGS      createPluginEffect never returns
//   AXO_TEST_SYNTH_ENTRY_SPINS      createPluginEffect never returns, busy all along
//   AXO_TEST_SYNTH_ENTRY_WAITS=MS   createPluginEffect waits MS milliseconds off the
//                                   processor, as on a busy machine, then answers
//   AXO_TEST_SYNTH_OPEN_CRASHES     crashes when it is opened (request 0)
//   AXO_TEST_SYNTH_CRASHES_ON_UNLOAD  a finaliser crashes whatever unloads it
//   AXO_TEST_SYNTH_OVERFLOWS_MID_RENDER  the fourth block processed recurses
//                                   until the stack overflows
//   AXO_TEST_SYNTH_EXITS_MID_RENDER the fourth block processed calls exit(3)
//   AXO_TEST_SYNTH_THREAD_ENDS_AT_OPEN=1 or 2  a thread started at load calls exit(3)
//                                   (1) or writes where it may not (2) as
//                                   the instrument opens, while another forks a
//                                   sleeping process every millisecond; not in
//                                   the load that first creates the file
//                                   AXO_TEST_LOADED_ONCE_FILE names (a trial)
//   AXO_TEST_SYNTH_FORKS_ON_LOAD    an initialiser starts a process that sleeps for
//                                   a minute, once: the first to create the file
//                                   AXO_TEST_FORKED_PID_FILE names writes its number there
// Bundles whose record or answers lie:
//   AXO_TEST_SYNTH_CLAIMS_PROGRAMS=N, _PARAMETERS=N, _INPUTS=N, _OUTPUTS=N
//                                   the record gives N of them (from the start,
//                                   or only once opened with AXO_TEST_SYNTH_CLAIMS_AT_OPEN)
//   AXO_TEST_SYNTH_CLAIMS_STATE_BYTES=N  the state answer gives its 16 bytes as N
//   AXO_TEST_SYNTH_STATE_BEFORE_GAP the state answer gives 4096 bytes of which only its
//                                   16 are there: an unmapped page follows them
//   AXO_TEST_SYNTH_EDITOR_RECT=T,L,B,R  the editor's rectangle (TestSynthEditor.cpp)
#include "plugin-interface/AudioEffectX.h"

#ifdef AXO_TEST_SYNTH_EDITOR
#include "tests/host/TestSynthEditor.h"
#endif

#include <cmath>
#include <cstdio>
#include <cstring>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(AXO_TEST_SYNTH_CRASHES_ON_LOAD) || defined(AXO_TEST_SYNTH_HANGS_ON_LOAD) || \
    defined(AXO_TEST_SYNTH_EXITS_ON_LOAD) || defined(AXO_TEST_SYNTH_QUITS_ON_LOAD)
// Runs inside the loader, as a damaged binary's bad relocation would.
__attribute__((constructor)) static void misbehaveWhileLoading()
{
#if defined(AXO_TEST_SYNTH_CRASHES_ON_LOAD)
    std::raise(SIGSEGV);
#elif defined(AXO_TEST_SYNTH_EXITS_ON_LOAD)
    std::exit(0);
#elif defined(AXO_TEST_SYNTH_QUITS_ON_LOAD)
    _exit(101);
#else
    for (;;)
        pause();
#endif
}
#endif

#if defined(AXO_TEST_SYNTH_CRASHES_ON_UNLOAD)
__attribute__((destructor)) static void crashWhileUnloading()
{
    std::raise(SIGSEGV);
}
#endif

#if defined(AXO_TEST_SYNTH_FORKS_ON_LOAD)
__attribute__((constructor)) static void startAProcessWhileLoading()
{
    const char* const pidFile = std::getenv("AXO_TEST_FORKED_PID_FILE");
    if (pidFile == nullptr)
        return;
    const int fd = ::open(pidFile, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return;
    const pid_t started = fork();
    if (started == 0) {
        ::close(fd);
        sleep(60);
        _exit(0);
    }
    char text[32];
    const int length = std::snprintf(text, sizeof(text), "%d\n", int(started));
    if (::write(fd, text, size_t(length)) != length)
        std::raise(SIGSEGV);
    ::close(fd);
}
#endif

#if defined(AXO_TEST_SYNTH_THREAD_ENDS_AT_OPEN)
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>

sem_t gOpened;
// Ends (its far side closes) when the first of the sleepers below is killed,
// which only the end of the process does.
int gFirstSleeperEnds = -1;

void* endTheProcessAtOpen(void*)
{
    while (sem_wait(&gOpened) != 0) {
    }
#if AXO_TEST_SYNTH_THREAD_ENDS_AT_OPEN == 1
    std::exit(3);
#else
    // A page it may not write rather than a null pointer, which the undefined
    // behaviour sanitizer would report and end the process on first.
    void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
#endif
    return nullptr;
}

// A chain of sleeping processes, each the parent of the next: the end of the
// process kills them one generation at a time, as each is left to it, so
// that it is busy a while after it has begun.
void startSleepers()
{
    constexpr int kGenerations = 100;
    int ends[2];
    if (pipe(ends) != 0)
        return;
    const pid_t original = getpid();
    for (int generation = 0; generation < kGenerations; ++generation) {
        if (fork() != 0)
            break;
        // Only the first holds the far side.
        ::close(ends[generation == 0 ? 0 : 1]);
    }
    if (getpid() != original) {
        sleep(30);
        _exit(0);
    }
    ::close(ends[1]);
    gFirstSleeperEnds = ends[0];
}

__attribute__((constructor)) static void startThreadsWhileLoading()
{
    sem_init(&gOpened, 0, 0);
    const char* const mark = std::getenv("AXO_TEST_LOADED_ONCE_FILE");
    if (mark == nullptr)
        return;
    const int fd = ::open(mark, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    startSleepers();
    pthread_t thread;
    pthread_create(&thread, nullptr, endTheProcessAtOpen, nullptr);
}

// Returns once the end of the process has begun (at most ten seconds on).
void awaitTheEnd()
{
    pollfd end {gFirstSleeperEnds, POLLIN, 0};
    if (gFirstSleeperEnds >= 0)
        poll(&end, 1, 10000);
}
#endif

namespace {

#if defined(AXO_TEST_SYNTH_OVERFLOWS_MID_RENDER)
volatile bool gDeeper = true;

// Each call keeps its frame, since its result is needed after the next.
__attribute__((noinline)) int recurse(volatile char* outer)
{
    volatile char frame[512];
    frame[0] = outer[0];
    return gDeeper ? recurse(frame) + frame[1] : 0;
}
#endif

// Where a render is well under way: its file has been started.
constexpr int kMisbehavingBlock = 4;

constexpr int32_t kVoiceCount = 4;
constexpr int32_t kPendingEventCapacity = 512;
constexpr int32_t kOutputCount = 2;
constexpr int32_t kParameterVolume = 0;
constexpr int32_t kParameterBalance = 1;
constexpr int32_t kParameterCount = 2;
constexpr int32_t kProgramCount = 1;
constexpr float kDefaultVolume = 0.5f;
constexpr float kDefaultBalance = 0.5f;
constexpr int32_t kStateMagic = axoFourCC('A', 'x', 'T', 'S');
constexpr int32_t kStateVersion = 1;
constexpr double kTwoPi = 6.283185307179586;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kAllNotesOff = 123;

#ifdef AXO_TEST_SYNTH_PARAMETER_STATE
constexpr int32_t kUniqueId = axoFourCC('A', 'x', 'T', 'p');
#else
constexpr int32_t kUniqueId = axoFourCC('A', 'x', 'T', 's');
#endif

struct StateBlock
{
    int32_t magic;
    int32_t version;
    float volume;
    float balance;
};
static_assert(sizeof(StateBlock) == 16, "state block layout");

struct TestVoice
{
    bool sounding = false;
    uint8_t key = 0;
    float amplitude = 0.0f;
    double phase = 0.0;      // radians
    double increment = 0.0;  // radians per frame
};

bool isUnitValue(float value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

void copyName(char* text, const char* name, size_t limit)
{
    std::snprintf(text, limit, "%s", name);
}

class AxoTestSynth : public AudioEffectX
{
public:
    explicit AxoTestSynth(AxoCallback callback) : AudioEffectX(callback, kProgramCount, kParameterCount)
    {
        setUniqueId(kUniqueId);
        setInputCount(0);
        setOutputCount(kOutputCount);
        setInstrumentFlag(true);
        setBlockProcessFlag(true);
#ifndef AXO_TEST_SYNTH_PARAMETER_STATE
        setStateDataFlag(true);
#endif
#ifdef AXO_TEST_SYNTH_EDITOR
        setEditor(makeTestSynthEditor(this));
#endif
#ifndef AXO_TEST_SYNTH_CLAIMS_AT_OPEN
        claimCounts();
#endif
    }

    void open() override
    {
#if defined(AXO_TEST_SYNTH_OPEN_CRASHES)
        std::raise(SIGSEGV);
#elif defined(AXO_TEST_SYNTH_CLAIMS_AT_OPEN)
        claimCounts();
#elif defined(AXO_TEST_SYNTH_THREAD_ENDS_AT_OPEN)
        sem_post(&gOpened);
        awaitTheEnd();
#endif
    }

    void claimCounts()
    {
        AxoEffectRecord& record = *getHostRecord();
        (void)record;
#ifdef AXO_TEST_SYNTH_CLAIMS_PROGRAMS
        record.programCount = AXO_TEST_SYNTH_CLAIMS_PROGRAMS;
#endif
#ifdef AXO_TEST_SYNTH_CLAIMS_PARAMETERS
        record.parameterCount = AXO_TEST_SYNTH_CLAIMS_PARAMETERS;
#endif
#ifdef AXO_TEST_SYNTH_CLAIMS_INPUTS
        record.inputCount = AXO_TEST_SYNTH_CLAIMS_INPUTS;
#endif
#ifdef AXO_TEST_SYNTH_CLAIMS_OUTPUTS
        record.outputCount = AXO_TEST_SYNTH_CLAIMS_OUTPUTS;
#endif
    }

    void processBlock(float** inputs, float** outputs, int32_t frames) override
    {
        (void)inputs;
        if (frames <= 0)
            return;
        if (++blocksProcessed == kMisbehavingBlock) {
#if defined(AXO_TEST_SYNTH_OVERFLOWS_MID_RENDER)
            volatile char start[1] = {0};
            recurse(start);
#elif defined(AXO_TEST_SYNTH_EXITS_MID_RENDER)
            std::exit(3);
#endif
        }
        float* const left = outputs[0];
        float* const right = outputs[1];
#ifdef AXO_TEST_SYNTH_LEAVES_GAP
        const int32_t rightFrames = frames - 1;
#else
        const int32_t rightFrames = frames;
#endif
        std::memset(left, 0, sizeof(float) * size_t(frames));
        std::memset(right, 0, sizeof(float) * size_t(rightFrames));
        const float leftGain = std::fmin(1.0f, 2.0f * (1.0f - balance));
        const float rightGain = std::fmin(1.0f, 2.0f * balance);

        int32_t position = 0;
        for (int32_t e = 0; e <= pendingCount; ++e) {
            const bool atEnd = e == pendingCount;
            int32_t until = atEnd ? frames : pending[e].deltaFrames;
            until = until < position ? position : (until > frames ? frames : until);
            for (TestVoice& voice : voices) {
                if (!voice.sounding)
                    continue;
                for (int32_t frame = position; frame < until; ++frame) {
                    const float sample = voice.amplitude * volume * float(std::cos(voice.phase));
                    left[frame] += sample * leftGain;
                    if (frame < rightFrames)
                        right[frame] += sample * rightGain;
                    voice.phase += voice.increment;
                    if (voice.phase >= kTwoPi)
                        voice.phase -= kTwoPi;
                }
            }
            position = until;
            if (!atEnd)
                handleMidi(pending[e]);
        }
        pendingCount = 0;
    }

    int32_t receiveEvents(AxoEventList* events) override
    {
        const int32_t count = axoEventCount(events);
        for (int32_t i = 0; i < count && pendingCount < kPendingEventCapacity; ++i) {
            const AxoEvent* const event = axoEventAt(events, i);
            if (event == nullptr || event->type != kAxoEventMidi)
                continue;
            std::memcpy(&pending[pendingCount++], event, sizeof(AxoMidiEvent));
        }
        return 1;
    }

    void setParameter(int32_t index, float value) override
    {
        if (index == kParameterVolume)
            volume = value;
        else if (index == kParameterBalance)
            balance = value;
#ifdef AXO_TEST_SYNTH_EDITOR
        testSynthEditorParameterChanged(getEditor(), index);
#endif
    }

    float getParameter(int32_t index) override
    {
        if (index == kParameterVolume)
            return volume;
        if (index == kParameterBalance)
            return balance;
        return 0.0f;
    }

    void getParameterName(int32_t index, char* text) override
    {
        copyName(text, index == kParameterVolume ? "Volume" : index == kParameterBalance ? "Balance" : "",
                 kAxoParameterTextSize);
    }

    void getParameterValueText(int32_t index, char* text) override
    {
        if (index != kParameterVolume && index != kParameterBalance) {
            text[0] = '\0';
            return;
        }
        std::snprintf(text, kAxoParameterTextSize, "%d", int(std::lround(getParameter(index) * 100.0f)));
    }

    void getParameterUnit(int32_t index, char* text) override
    {
        copyName(text, index == kParameterVolume || index == kParameterBalance ? "%" : "", kAxoParameterTextSize);
    }

    void getCurrentProgramName(char* text) override { copyName(text, "Init", kAxoNameTextSize); }

    bool getProgramNameAt(int32_t category, int32_t index, char* text) override
    {
        (void)category;
        if (index != 0)
            return false;
        copyName(text, "Init", kAxoNameTextSize);
        return true;
    }

    int32_t getStateData(void** data, bool oneProgram) override
    {
        (void)oneProgram;
        state = {kStateMagic, kStateVersion, volume, balance};
        *data = &state;
#if defined(AXO_TEST_SYNTH_CLAIMS_STATE_BYTES)
        return AXO_TEST_SYNTH_CLAIMS_STATE_BYTES;
#elif defined(AXO_TEST_SYNTH_STATE_BEFORE_GAP)
        const long page = sysconf(_SC_PAGESIZE);
        void* const pages = mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return 0;
        mprotect(static_cast<char*>(pages) + page, size_t(page), PROT_NONE);
        void* const last = static_cast<char*>(pages) + page - sizeof(state);
        std::memcpy(last, &state, sizeof(state));
        *data = last;
        return 4096;
#else
        return int32_t(sizeof(state));
#endif
    }

    int32_t setStateData(void* data, int32_t size, bool oneProgram) override
    {
        (void)oneProgram;
        if (data == nullptr || size != int32_t(sizeof(StateBlock)))
            return 0;
        StateBlock incoming;
        std::memcpy(&incoming, data, sizeof(incoming));
        if (incoming.magic != kStateMagic || incoming.version != kStateVersion || !isUnitValue(incoming.volume) ||
            !isUnitValue(incoming.balance))
            return 0;
        volume = incoming.volume;
        balance = incoming.balance;
        return size;
    }

    bool describeOutput(int32_t index, AxoPinProperties* properties) override
    {
        if (index < 0 || index >= kOutputCount)
            return false;
        std::snprintf(properties->label, kAxoPinLabelSize, "AxoTest %d", index + 1);
        properties->flags = kAxoPinFlagsInstrumentOutput;
        return true;
    }

    bool getPluginName(char* text) override
    {
        copyName(text, "AxoTestSynth", kAxoNameTextSize);
        return true;
    }

    bool getMakerName(char* text) override
    {
        copyName(text, "Axo Tests", kAxoNameTextSize);
        return true;
    }

    bool getProductTitle(char* text) override
    {
        copyName(text, "Axo Test Synth", kAxoNameTextSize);
        return true;
    }

    int32_t getVersionNumber() override { return 1; }

    int32_t queryCapability(const char* text) override
    {
        if (text == nullptr)
            return 0;
        if (std::strcmp(text, "receiveAxoEvents") == 0 || std::strcmp(text, "receiveAxoMidiEvent") == 0)
            return 1;
        if (std::strcmp(text, "sendAxoEvents") == 0 || std::strcmp(text, "sendAxoMidiEvent") == 0)
            return -1;
        return 0;
    }

private:
    void handleMidi(const AxoMidiEvent& event)
    {
        const uint8_t status = event.midiData[0] & 0xF0;
        const uint8_t key = event.midiData[1] & 0x7F;
        const uint8_t velocity = event.midiData[2] & 0x7F;
        if (status == kNoteOn && velocity > 0) {
            startVoice(key, velocity);
        } else if (status == kNoteOff || status == kNoteOn) {
            for (TestVoice& voice : voices) {
                if (voice.sounding && voice.key == key)
                    voice.sounding = false;
            }
        } else if (status == kController && key == kAllNotesOff) {
            for (TestVoice& voice : voices)
                voice.sounding = false;
        }
    }

    void startVoice(uint8_t key, uint8_t velocity)
    {
        TestVoice* chosen = &voices[0];  // all busy: the first is stolen
        for (TestVoice& voice : voices) {
            if (!voice.sounding) {
                chosen = &voice;
                break;
            }
        }
        chosen->sounding = true;
        chosen->key = key;
        chosen->amplitude = float(velocity) / 127.0f;
        chosen->phase = 0.0;
        chosen->increment = kTwoPi * 440.0 * std::pow(2.0, (double(key) - 69.0) / 12.0) / double(sampleRate);
    }

    TestVoice voices[kVoiceCount];
    AxoMidiEvent pending[kPendingEventCapacity] = {};
    int32_t pendingCount = 0;
    int blocksProcessed = 0;
    float volume = kDefaultVolume;
    float balance = kDefaultBalance;
    StateBlock state {};
};

} // namespace

AudioEffect* createPluginEffect(AxoCallback callback)
{
#if defined(AXO_TEST_SYNTH_REFUSE)
    (void)callback;
    return nullptr;
#elif defined(AXO_TEST_SYNTH_ENTRY_CRASHES)
    (void)callback;
    std::raise(SIGSEGV);
    return nullptr;
#elif defined(AXO_TEST_SYNTH_ENTRY_HANGS)
    (void)callback;
    for (;;)
        pause();
#elif defined(AXO_TEST_SYNTH_ENTRY_SPINS)
    (void)callback;
    for (volatile unsigned long turns = 0;; turns = turns + 1) {
    }
#else
#if defined(AXO_TEST_SYNTH_ENTRY_WAITS)
    usleep(AXO_TEST_SYNTH_ENTRY_WAITS * 1000);
#endif
    return new AxoTestSynth(callback);
#endif
}
