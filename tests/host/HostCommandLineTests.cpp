// axohost end to end: the built program with the test bundles.
#include "host/EditorScript.h"
#include "host/PluginBundle.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kAxohost = AXO_BINARY_DIR "/bin/axohost";

std::string bundle(const char* name)
{
    return std::string(AXO_TEST_BUNDLE_DIR) + "/" + name + ".bundle";
}

bool fileExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string textOf(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The lines the host wrote (a sanitizer build may add its report below them).
size_t hostLineCount(const std::string& text)
{
    size_t count = text.rfind("axohost", 0) == 0 ? 1 : 0;
    for (size_t at = text.find("\naxohost"); at != std::string::npos; at = text.find("\naxohost", at + 1))
        ++count;
    return count;
}

// The value of an environment variable for the programs a test starts, put
// back as it was afterwards.
class EnvironmentSetting
{
public:
    EnvironmentSetting(const char* name, const std::string& value) : name(name)
    {
        const char* const current = std::getenv(name);
        hadValue = current != nullptr;
        if (hadValue)
            previous = current;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentSetting()
    {
        if (hadValue)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* name;
    bool hadValue = false;
    std::string previous;
};

// The other user of the tests that give a file or link away: one who is not the caller.
uid_t anotherUser()
{
    constexpr uid_t kNobody = 65534;
    return geteuid() != kNobody ? kNobody : kNobody - 1;
}

// The test synth's state block: magic, version, volume, balance.
std::vector<uint8_t> testSynthState(float volume, float balance, const char* magic = "STxA")
{
    std::vector<uint8_t> block(16);
    const int32_t version = 1;
    std::memcpy(block.data(), magic, 4);  // 'AxTS' as a little-endian integer
    std::memcpy(block.data() + 4, &version, 4);
    std::memcpy(block.data() + 8, &volume, 4);
    std::memcpy(block.data() + 12, &balance, 4);
    return block;
}

// At 48000 Hz with the tempo track's 240 bpm and 480 pulses per quarter, one
// pulse is 25 frames: the note sounds from frame 1000 to frame 3000, and 1000
// lies inside the fourth block of 256 frames (offset 232).
constexpr int kRate = 48000;
constexpr int64_t kNoteOnFrame = 1000;
constexpr int64_t kNoteOffFrame = 3000;
constexpr int64_t kTailFrames = 4800;  // --tail 0.1
constexpr float kVelocity = 100.0f;

std::vector<uint8_t> oneNoteSong()
{
    SmfTrack tempo;
    tempo.tempo(0, 250000).endOfTrack();
    SmfTrack notes;
    notes.event(40, {0x90, 69, uint8_t(kVelocity)}).event(80, {0x80, 69, 0}).endOfTrack();
    return smfFile(1, 480, {tempo, notes});
}

class Axohost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.folder().empty());
        midiPath = scratch.file("note.mid");
        ASSERT_TRUE(writeBytes(midiPath, oneNoteSong()));
    }

    ProgramRun axohost(const std::vector<std::string>& arguments, const std::string& folder = std::string())
    {
        return runProgram(kAxohost, arguments, folder);
    }

    ProgramRun renderNote(const std::string& out, std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments = {"render", bundle("AxoTestSynth"), "--midi", midiPath, "--out", out,
                                              "--rate", "48000", "--block", "256", "--tail", "0.1"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return axohost(arguments);
    }

    ScratchFolder scratch;
    std::string midiPath;
};

TEST_F(Axohost, InfoPrintsIdentityCountsCapabilitiesAndParameters)
{
    const ProgramRun run = axohost({"info", bundle("AxoTestSynth")});
    ASSERT_TRUE(run.exitedNormally);
    ASSERT_EQ(run.status, 0) << run.err;
    const char* const expectedLines[] = {
        "name: AxoTestSynth",
        "maker: Axo Tests",
        "unique-id: AxTs (0x41785473)",
        "interface-version: 2400",
        "category: 2 (instrument)",
        "inputs: 0",
        "outputs: 2",
        "parameters: 2",
        "flags: 0x00000130 (replacing, state-data, instrument)",
        "capability receiveAxoMidiEvent: yes",
        "capability sendAxoEvents: no",
        "output 2: AxoTest 2",
        "program 0: Init (current)",
        "parameter 0: name \"Volume\", value 0.5, text \"50\", unit \"%\"",
        "parameter 1: name \"Balance\", value 0.5, text \"50\", unit \"%\"",
    };
    for (const char* line : expectedLines)
        EXPECT_NE(run.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST_F(Axohost, RenderPlacesANoteAtItsExactSampleOffsetWithSilenceElsewhere)
{
    const std::string out = scratch.file("note.wav");
    const ProgramRun run = renderNote(out, {"--garbage"});
    ASSERT_TRUE(run.exitedNormally);
    ASSERT_EQ(run.status, 0) << run.err;

    const AudioFileContents file = readAudioFile(out);
    ASSERT_TRUE(file.readable);
    EXPECT_EQ(file.channels, 2) << "one channel per instrument output";
    EXPECT_EQ(file.sampleRate, kRate);
    EXPECT_EQ(file.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    ASSERT_EQ(file.frames(), kNoteOffFrame + kTailFrames);

    // A cosine voice starts at its peak: volume 0.5 x velocity 100/127.
    const float onset = 0.5f * kVelocity / 127.0f;
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float>& samples = file.channelSamples[size_t(channel)];
        for (int64_t frame = 0; frame < kNoteOnFrame; ++frame)
            ASSERT_EQ(samples[size_t(frame)], 0.0f) << "channel " << channel << " frame " << frame;
        EXPECT_NEAR(samples[size_t(kNoteOnFrame)], onset, 1e-6f) << "channel " << channel;
        double energy = 0.0;
        for (int64_t frame = kNoteOnFrame; frame < kNoteOffFrame; ++frame)
            energy += double(samples[size_t(frame)]) * samples[size_t(frame)];
        EXPECT_GT(energy, 100.0) << "the note sounds until its note-off";
        for (int64_t frame = kNoteOffFrame; frame < file.frames(); ++frame)
            ASSERT_EQ(samples[size_t(frame)], 0.0f) << "channel " << channel << " frame " << frame;
    }
}

TEST_F(Axohost, RenderIsDeterministicAndHonoursStateBitsAndStereo)
{
    const std::string first = scratch.file("first.wav");
    const std::string second = scratch.file("second.wav");
    ASSERT_EQ(renderNote(first).status, 0);
    ASSERT_EQ(renderNote(second).status, 0);
    EXPECT_EQ(readBytes(first), readBytes(second));

    const std::string loud = scratch.file("loud.state");
    ASSERT_TRUE(writeBytes(loud, testSynthState(1.0f, 0.5f)));
    const std::string withState = scratch.file("state.wav");
    const ProgramRun stateRun = renderNote(withState, {"--state", loud});
    ASSERT_EQ(stateRun.status, 0) << stateRun.err;
    const AudioFileContents stateFile = readAudioFile(withState);
    ASSERT_TRUE(stateFile.readable);
    EXPECT_NEAR(stateFile.channelSamples[0][size_t(kNoteOnFrame)], kVelocity / 127.0f, 1e-6f);

    const std::string sixteen = scratch.file("sixteen.flac");
    ASSERT_EQ(renderNote(sixteen, {"--bits", "16", "--stereo"}).status, 0);
    const AudioFileContents sixteenFile = readAudioFile(sixteen);
    ASSERT_TRUE(sixteenFile.readable);
    EXPECT_EQ(sixteenFile.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(sixteenFile.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(sixteenFile.channels, 2);
}

TEST_F(Axohost, StateRoundTripsThroughTheStateBlockOrParameterValues)
{
    // An instrument with a state block: the file holds the block byte for byte.
    const std::string defaults = scratch.file("defaults.state");
    ASSERT_EQ(axohost({"state", bundle("AxoTestSynth"), "--save", defaults}).status, 0);
    EXPECT_EQ(readBytes(defaults), testSynthState(0.5f, 0.5f));

    const std::string custom = scratch.file("custom.state");
    const std::string copy = scratch.file("copy.state");
    ASSERT_TRUE(writeBytes(custom, testSynthState(0.25f, 0.75f)));
    const ProgramRun roundTrip = axohost({"state", bundle("AxoTestSynth"), "--load", custom, "--save", copy});
    ASSERT_EQ(roundTrip.status, 0) << roundTrip.err;
    EXPECT_EQ(readBytes(copy), readBytes(custom));

    const std::string foreign = scratch.file("foreign.state");
    ASSERT_TRUE(writeBytes(foreign, testSynthState(0.25f, 0.75f, "XXXX")));
    const ProgramRun rejected = axohost({"state", bundle("AxoTestSynth"), "--load", foreign});
    EXPECT_EQ(rejected.status, 1);
    EXPECT_NE(rejected.err.find("rejected"), std::string::npos) << rejected.err;

    // An instrument without one: its program and parameter values as text.
    const std::string values = scratch.file("values.txt");
    ASSERT_EQ(axohost({"state", bundle("AxoTestParameters"), "--save", values}).status, 0);
    const std::vector<uint8_t> savedBytes = readBytes(values);
    const std::string saved(savedBytes.begin(), savedBytes.end());
    EXPECT_EQ(saved, "axohost-parameters 1\nunique-id 0x41785470\nprogram 0\nparameter 0 0.5\nparameter 1 0.5\n");

    std::string edited = saved;
    edited.replace(edited.find("parameter 1 0.5"), 15, "parameter 1 0.125");
    const std::string editedPath = scratch.file("edited.txt");
    const std::string resaved = scratch.file("resaved.txt");
    ASSERT_TRUE(writeBytes(editedPath, std::vector<uint8_t>(edited.begin(), edited.end())));
    ASSERT_EQ(axohost({"state", bundle("AxoTestParameters"), "--load", editedPath, "--save", resaved}).status, 0);
    const std::vector<uint8_t> resavedBytes = readBytes(resaved);
    EXPECT_EQ(std::string(resavedBytes.begin(), resavedBytes.end()), edited);

    // Parameter values of one instrument are refused by another.
    const ProgramRun wrongInstrument = axohost({"state", bundle("AxoTestGap"), "--load", values});
    EXPECT_EQ(wrongInstrument.status, 1);
}

TEST_F(Axohost, PlayWritesAStereoDemoByDefault)
{
    const ProgramRun run = axohost({"play", bundle("AxoTestSynth"), "--garbage"}, scratch.folder());
    ASSERT_EQ(run.status, 0) << run.err;
    const AudioFileContents file = readAudioFile(scratch.file("demo.wav"));
    ASSERT_TRUE(file.readable);
    EXPECT_EQ(file.channels, 2);
    EXPECT_EQ(file.sampleRate, 44100);
    const float peak = std::fabs(*std::max_element(file.channelSamples[0].begin(), file.channelSamples[0].end(),
                                                   [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
    EXPECT_GT(peak, 0.1f);
}

TEST_F(Axohost, FailuresGiveOneClearMessageAndANonZeroStatus)
{
    const std::string empty = scratch.file("empty.mid");
    const std::string garbage = scratch.file("garbage.mid");
    ASSERT_TRUE(writeBytes(empty, {}));
    ASSERT_TRUE(writeBytes(garbage, {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i', ' ', 'a', 't', ' ', 'a', 'l', 'l'}));
    ASSERT_EQ(::mkdir(scratch.file("Hollow.bundle").c_str(), 0755), 0);
    const std::string out = scratch.file("out.wav");
    const std::string synth = bundle("AxoTestSynth");

    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"info", scratch.file("Missing.bundle")}, 1, "no bundle at"},
        {{"info", scratch.file("Hollow.bundle")}, 1, "not an instrument bundle"},
        {{"info", bundle("AxoNoEntry")}, 1, "does not export AXOPluginMain"},
        {{"info", bundle("AxoTestRefuse")}, 1, "refused"},
        {{"render", synth, "--midi", scratch.file("missing.mid"), "--out", out}, 1, "cannot open MIDI file"},
        {{"render", synth, "--midi", empty, "--out", out}, 1, "empty"},
        {{"render", synth, "--midi", garbage, "--out", out}, 1, "not a Standard MIDI File"},
        {{"render", synth, "--midi", midiPath, "--out", scratch.file("no/such/folder.wav")}, 1, "cannot write"},
        {{"render", synth, "--midi", midiPath, "--out", scratch.file("out.ogg")}, 2,
         "unknown audio file type '.ogg' (use .wav, .wave, .flac, .aiff, .aif or .aifc)"},
        {{"render", synth, "--midi", midiPath, "--out", scratch.file("out")}, 2,
         "has no audio file extension (use .wav, .wave, .flac, .aiff, .aif or .aifc)"},
        {{"render", synth, "--midi", midiPath, "--out", scratch.file("out.")}, 2, "no audio file extension"},
        {{"play", synth, "--out", scratch.file("demo")}, 2, "no audio file extension"},
        {{"play", synth, "--out", scratch.file("demo.mp3")}, 2, "unknown audio file type"},
        {{"render", bundle("AxoTestGap"), "--midi", midiPath, "--out", out, "--garbage"}, 1, "output 2 unwritten"},
        {{"render", synth, "--midi", midiPath, "--out", out, "--state", scratch.file("none")}, 1, "cannot open"},
        {{"render", synth, "--out", out}, 2, "--midi FILE is required"},
        {{"render", synth, "--midi", midiPath, "--out", out, "--block", "0"}, 2, "--block"},
        {{"render", synth, "--midi", midiPath, "--out", out, "--bits", "32"}, 2, "--bits"},
        {{"render", synth, "--midi", midiPath, "--out", out, "--loud"}, 2, "unknown option '--loud'"},
        {{"render", synth, "--midi"}, 2, "needs a value"},
        {{"render", synth, "--midi", midiPath, "--out", "--stereo"}, 2, "option '--out' needs a value, not '--stereo'"},
        {{"render", synth, "--out", out, "--midi", "--"}, 2, "option '--midi' needs a value, not '--'"},
        {{"render", synth, "-r", "48000", "--midi", midiPath, "--out", out}, 2, "unknown option '-r'"},
        {{"info", "-v", synth}, 2, "unknown option '-v'"},
        {{"info", synth, "-rate"}, 2, "unknown option '-rate'"},
        {{"-v"}, 2, "unknown option '-v'"},
        {{"help", "dance"}, 2, "unknown command 'dance'"},
        {{"state", synth}, 2, "--save"},
        {{"info"}, 2, "expects one BUNDLE"},
        {{"dance", synth}, 2, "unknown command"},
        {{}, 2, "usage"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        // In the scratch folder, where a value taken for a file name would land.
        const ProgramRun run = axohost(c.arguments, scratch.folder());
        ASSERT_TRUE(run.exitedNormally) << shown;
        EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << shown << "\n" << run.err;
        if (!c.arguments.empty()) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << "\n" << run.err;
        }
        EXPECT_FALSE(fileExists(out)) << shown << ": a failed render leaves no file behind";
        EXPECT_EQ(folderEntries(scratch.folder()),
                  (std::vector<std::string>{"Hollow.bundle", "empty.mid", "garbage.mid", "note.mid"}))
            << shown;
    }
}

TEST_F(Axohost, DoubleDashEndsTheOptions)
{
    const ProgramRun info = axohost({"info", "--", bundle("AxoTestSynth")});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("name: AxoTestSynth\n"), std::string::npos);

    // After "--" a word that looks like an option is the bundle's name.
    const ProgramRun named = axohost({"info", "--", "--help"}, scratch.folder());
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.err.find("no bundle at '--help'"), std::string::npos) << named.err;

    // A value that does begin with "--" is given with '='.
    const ProgramRun inlineValue = axohost(
        {"render", bundle("AxoTestSynth"), "--midi", midiPath, "--out=--odd.wav", "--tail", "0"}, scratch.folder());
    EXPECT_EQ(inlineValue.status, 0) << inlineValue.err;
    EXPECT_TRUE(readAudioFile(scratch.file("--odd.wav")).readable);
}

TEST_F(Axohost, EveryCommandExplainsItself)
{
    const char* const commands[] = {"info", "render", "play", "state"};
    for (const char* command : commands) {
        const ProgramRun run = axohost({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_EQ(run.out.rfind(std::string("usage: axohost ") + command, 0), 0u) << run.out;
    }
    const ProgramRun main = axohost({"--help"});
    EXPECT_EQ(main.status, 0);
    EXPECT_NE(main.out.find("commands:"), std::string::npos);
    EXPECT_NE(axohost({"render", "--help"}).out.find("AXOHOST_GARBAGE"), std::string::npos);
}

// A song whose second event comes 0x0FFFFFFF pulses later: 16 days at 96 pulses per quarter.
std::vector<uint8_t> sixteenDaySong()
{
    SmfTrack track;
    track.event(0, {0x90, 60, 100}).event(0x0FFFFFFF, {0x80, 60, 0}).endOfTrack();
    return smfFile(0, 96, {track});
}

TEST_F(Axohost, RefusesOverlongRendersBeforeWritingAnything)
{
    const std::string song = scratch.file("long.mid");
    ASSERT_TRUE(writeBytes(song, sixteenDaySong()));
    const std::string synth = bundle("AxoTestSynth");
    struct Case
    {
        std::vector<std::string> extra;
        std::string out;
        const char* message;
    };
    const Case cases[] = {
        {{}, "out.wav", "more than the limit of 4:00:00 (14400 s)"},
        {{}, "out.wav", "would last 388:21:"},
        {{"--max-seconds", "3"}, "short.wav", "more than the limit of 0:00:03 (3 s)"},
        {{"--max-seconds", "10000000"}, "out.aiff", "AIFF"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"render", synth, "--midi", song, "--out", scratch.file(c.out)};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const ProgramRun run = axohost(arguments);
        ASSERT_TRUE(run.exitedNormally);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(fileExists(scratch.file(c.out)));
    }
    // A song a hundredth of a second past the limit: whole seconds would read the same.
    SmfTrack tempo;
    tempo.tempo(0, 250000).endOfTrack();
    SmfTrack note;  // 2307610 pulses of 25 frames at 48000 Hz: 1201.88 s
    note.event(0, {0x90, 60, 100}).event(2307610, {0x80, 60, 0}).endOfTrack();
    const std::string nearly = scratch.file("nearly.mid");
    ASSERT_TRUE(writeBytes(nearly, smfFile(1, 480, {tempo, note})));
    const ProgramRun close = axohost({"render", synth, "--midi", nearly, "--out", scratch.file("near.wav"), "--rate",
                                      "48000", "--tail", "0", "--max-seconds", "1201.87"});
    EXPECT_EQ(close.status, 1);
    EXPECT_NE(close.err.find("would last 0:20:01.88 (1201.88 s), more than the limit of 0:20:01.87 (1201.87 s)"),
              std::string::npos)
        << close.err;

    // The note file (0.16 s with its tail) fits a limit of one second.
    EXPECT_EQ(renderNote(scratch.file("fits.wav"), {"--max-seconds", "1"}).status, 0);
    EXPECT_EQ(renderNote(scratch.file("x.wav"), {"--max-seconds", "0"}).status, 2);
}


// Every signal whose default ends the process and that can be caught: those
// a user, a terminal or the system sends (Ctrl-C, Ctrl-\, a timer, a limit of
// processor time) and those of a fault.
TEST_F(Axohost, ARenderEndedByASignalRemovesItsTemporaryFile)
{
    const std::string song = scratch.file("long.mid");
    ASSERT_TRUE(writeBytes(song, sixteenDaySong()));
    const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
    std::vector<int> signals = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                SIGPROF,   SIGXCPU, SIGPIPE, SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMAX,
                                SIGABRT,   SIGILL,  SIGTRAP, SIGSYS};
#if !defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer these are its runtime's, which reports them instead.
    signals.insert(signals.end(), {SIGSEGV, SIGBUS, SIGFPE});
#endif
    for (const int number : signals) {
        SCOPED_TRACE(strsignal(number));
        const ScratchFolder folder;
        const std::string out = folder.file("out.wav");
        ASSERT_TRUE(writeBytes(out, precious));
        // No core file: several of these would leave one.
        RunningProgram render("/bin/sh", {"-c", "ulimit -c 0 && exec \"$0\" \"$@\"", kAxohost, "render",
                                          bundle("AxoTestSynth"), "--midi", song, "--out", out, "--rate", "1000",
                                          "--block", "64", "--bits", "16", "--max-seconds", "10000000"});
        ASSERT_TRUE(render.started());

        // Wait (at most half a minute) until the render writes its temporary file.
        bool writing = false;
        for (int look = 0; look < 3000 && !writing; ++look) {
            for (const std::string& name : folderEntries(folder.folder()))
                writing = writing || name.rfind(".axohost-", 0) == 0;
            if (!writing)
                usleep(10000);
        }
        ASSERT_TRUE(writing) << "the render never started writing";
        ASSERT_EQ(kill(render.processId(), number), 0);
        const ProgramRun run = render.finish(3000);

        EXPECT_FALSE(run.exitedNormally) << run.err;
        EXPECT_EQ(run.signal, number) << "ended by the signal itself, so a shell sees 128 + " << number;
        EXPECT_EQ(folderEntries(folder.folder()), std::vector<std::string> {"out.wav"});
        EXPECT_EQ(readBytes(out), precious);
    }
}

// Ctrl-C in a terminal during a long render: the progress line is ended, so
// the shell's prompt starts on a line of its own.
TEST_F(Axohost, AnInterruptedRenderEndsItsProgressLine)
{
    const std::string song = scratch.file("long.mid");
    ASSERT_TRUE(writeBytes(song, sixteenDaySong()));
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string side = ptsname(terminal);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int errors = ::open(side.c_str(), O_RDWR | O_NOCTTY);
        if (errors < 0)
            _exit(126);
        dup2(errors, STDERR_FILENO);
        execl(kAxohost.c_str(), "axohost", "render", bundle("AxoTestSynth").c_str(), "--midi", song.c_str(), "--out",
              scratch.file("out.wav").c_str(), "--rate", "1000", "--block", "64", "--max-seconds", "10000000",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Read what the terminal shows until the progress line appears, then some more after the signal.
    std::string shown;
    bool signalled = false;
    for (int look = 0; look < 3000; ++look) {
        pollfd reader {terminal, POLLIN, 0};
        if (poll(&reader, 1, 10) > 0) {
            char chunk[256];
            const ssize_t got = ::read(terminal, chunk, sizeof(chunk));
            if (got <= 0)
                break;  // every writer has gone
            shown.append(chunk, size_t(got));
        }
        if (!signalled && shown.find("rendering") != std::string::npos) {
            ASSERT_EQ(kill(child, SIGINT), 0);
            signalled = true;
        }
        int status = 0;
        if (signalled && waitpid(child, &status, WNOHANG) == child) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
            // What it wrote before it ended is still in the terminal.
            pollfd rest {terminal, POLLIN, 0};
            char chunk[256];
            for (ssize_t got = 0; poll(&rest, 1, 100) > 0 && (got = ::read(terminal, chunk, sizeof(chunk))) > 0;)
                shown.append(chunk, size_t(got));
            break;
        }
    }
    ::close(terminal);
    if (!signalled)
        kill(child, SIGKILL);
    waitpid(child, nullptr, 0);  // gone already when it was reaped above
    ASSERT_TRUE(signalled) << "no progress line: " << shown;
    EXPECT_NE(shown.find("axohost: rendering"), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), '\n') << shown;
    EXPECT_FALSE(fileExists(scratch.file("out.wav")));
}

TEST_F(Axohost, AFailedRenderLeavesTheExistingFileAsItWas)
{
    const std::string out = scratch.file("keep.wav");
    const std::vector<uint8_t> precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
    ASSERT_TRUE(writeBytes(out, precious));
    const ProgramRun failed = axohost({"render", bundle("AxoTestGap"), "--midi", midiPath, "--out", out, "--garbage"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(readBytes(out), precious);

    const std::string fifo = scratch.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const char* option : {"--midi", "--state"}) {
        std::vector<std::string> arguments = {"render", bundle("AxoTestSynth"), "--midi", midiPath, "--out", out};
        arguments.push_back(option);
        arguments.push_back(fifo);
        const ProgramRun run = axohost(arguments);
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << option << ": " << run.err;
        EXPECT_EQ(readBytes(out), precious);
    }

    ASSERT_EQ(renderNote(out).status, 0);
    EXPECT_TRUE(readAudioFile(out).readable) << "a successful render replaces it";
    EXPECT_EQ(folderEntries(scratch.folder()), (std::vector<std::string>{"keep.wav", "note.mid", "pipe"}));
}

// A target reached through symbolic links is written where they point, also
// where that is no file yet: a relative link is read from its own folder,
// and every link stays. A loop of links is refused, and so is a chain longer
// than the system follows.
TEST_F(Axohost, ATargetIsWrittenWhereItsSymbolicLinksPoint)
{
    // link1.state to link2.state and on, the last to end.state.
    const auto chainOf = [](int links) {
        std::vector<std::pair<std::string, std::string>> chain;
        for (int link = 1; link <= links; ++link)
            chain.emplace_back("link" + std::to_string(link) + ".state",
                               link < links ? "link" + std::to_string(link + 1) + ".state" : "end.state");
        return chain;
    };
    struct Case
    {
        const char* what;
        // name -> where it points, "@" standing for the folder; the first is the target
        std::vector<std::pair<std::string, std::string>> links;
        const char* written;  // where the state arrives; null: refused...
        const char* refusal;  // ...with this reason
    };
    const Case cases[] = {
        {"a dangling link", {{"dangling.state", "elsewhere.state"}}, "elsewhere.state", nullptr},
        {"a link in a folder of its own", {{"sub/link.state", "../made.state"}}, "made.state", nullptr},
        {"a chain of links", {{"first.state", "second.state"}, {"second.state", "@/sub/last.state"}},
         "sub/last.state", nullptr},
        {"a link to an existing file", {{"link.state", "sub/existing.state"}}, "sub/existing.state", nullptr},
        {"a loop of links", {{"loop.state", "again.state"}, {"again.state", "loop.state"}}, nullptr,
         "Too many levels of symbolic links"},
        {"a chain of 40 links, as many as the system follows", chainOf(40), "end.state", nullptr},
        {"a chain of 41 links", chainOf(41), nullptr, "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder folder;
        ASSERT_EQ(::mkdir(folder.file("sub").c_str(), 0755), 0);
        ASSERT_TRUE(writeText(folder.file("sub/existing.state"), "old"));
        std::vector<std::string> pointed;
        for (const auto& [name, pointsTo] : c.links) {
            pointed.push_back(pointsTo[0] == '@' ? folder.folder() + pointsTo.substr(1) : pointsTo);
            ASSERT_EQ(::symlink(pointed.back().c_str(), folder.file(name).c_str()), 0);
        }
        const ProgramRun run = axohost({"state", bundle("AxoTestSynth"), "--save", c.links[0].first},
                                       folder.folder());
        if (c.written != nullptr) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(readBytes(folder.file(c.written)), testSynthState(0.5f, 0.5f));
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
            EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
        }
        for (size_t i = 0; i < c.links.size(); ++i) {
            char target[PATH_MAX] = {};
            const ssize_t length = ::readlink(folder.file(c.links[i].first).c_str(), target, sizeof(target) - 1);
            EXPECT_EQ(std::string(target, size_t(std::max<ssize_t>(length, 0))), pointed[i]) << c.links[i].first;
        }
        for (const std::string& inside : {folder.folder(), folder.file("sub")})
            for (const std::string& name : folderEntries(inside))
                EXPECT_NE(name.rfind(".axohost-", 0), 0u) << "left behind: " << name;
        const std::string existing = "sub/existing.state";
        if (c.written == nullptr || c.written != existing) {
            EXPECT_EQ(textOf(readBytes(folder.file(existing))), "old");
        }
    }
}

// In a sticky folder that anyone may write to (as the system's temporary
// folder is), a symbolic link is followed only when it is the caller's own or
// the folder owner's, whatever the machine's setting: one another user
// planted there, to no file yet, to an existing file or to a folder on the
// way, is refused with nothing made or changed anywhere.
TEST_F(Axohost, AnotherUsersLinkInASharedFolderIsFollowedOnlyAsTheSystemWould)
{
    const uid_t kAnotherUser = anotherUser();
    const uid_t caller = geteuid();
    struct Case
    {
        const char* what;
        const char* link;       // in the shared folder...
        const char* pointsTo;   // ...into the private one, whose path stands for "@"
        const char* save;       // the target given, in the shared folder
        uid_t linkOwner;
        uid_t folderOwner;
        mode_t folderMode;
        const char* written;    // in the private folder; null: refused
    };
    const Case cases[] = {
        {"another user's link to no file yet", "out.state", "@/planted.state", "out.state", kAnotherUser, caller,
         01777, nullptr},
        {"another user's link to an existing file", "out.state", "@/existing.state", "out.state", kAnotherUser,
         caller, 01777, nullptr},
        {"another user's link to a folder on the way", "folder", "@", "folder/planted.state", kAnotherUser, caller,
         01777, nullptr},
        {"the caller's own link", "out.state", "@/mine.state", "out.state", caller, caller, 01777, "mine.state"},
        {"a link of the folder's owner", "out.state", "@/theirs.state", "out.state", kAnotherUser, kAnotherUser,
         01777, "theirs.state"},
        {"another user's link in a folder that is not sticky", "out.state", "@/open.state", "out.state",
         kAnotherUser, caller, 0777, "open.state"},
        {"the caller's own link in another user's folder", "out.state", "@/own.state", "out.state", caller,
         kAnotherUser, 01777, "own.state"},
        // The rule on links asks of a sticky folder that anyone may write to it.
        {"another user's link in a sticky folder only its owner may write to", "out.state", "@/closed.state",
         "out.state", kAnotherUser, caller, 01755, "closed.state"},
        {"another user's link in a sticky folder its group may write to", "out.state", "@/group.state",
         "out.state", kAnotherUser, caller, 01770, "group.state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder folder;
        const std::string shared = folder.file("shared");
        const std::string hidden = folder.file("private");
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(hidden.c_str(), 0700), 0);
        ASSERT_TRUE(writeText(hidden + "/existing.state", "old"));
        const std::string link = shared + "/" + c.link;
        const std::string pointsTo = hidden + std::string(c.pointsTo).substr(1);
        ASSERT_EQ(::symlink(pointsTo.c_str(), link.c_str()), 0);
        if (::lchown(link.c_str(), c.linkOwner, gid_t(-1)) != 0 || ::chown(shared.c_str(), c.folderOwner, gid_t(-1)) != 0)
            GTEST_SKIP() << "a link cannot be given to another user here: " << std::strerror(errno);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);

        const ProgramRun run = axohost({"state", bundle("AxoTestSynth"), "--save", shared + "/" + c.save});
        std::vector<std::string> expected = {"existing.state"};
        if (c.written != nullptr) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(readBytes(hidden + "/" + c.written), testSynthState(0.5f, 0.5f));
            expected.push_back(c.written);
            std::sort(expected.begin(), expected.end());
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("cannot write '" + shared + "/" + c.save + "': '" + c.link +
                                   "' is another user's symbolic link in a folder that anyone may write to"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
        }
        EXPECT_EQ(folderEntries(hidden), expected);
        EXPECT_EQ(textOf(readBytes(hidden + "/existing.state")), "old");
        EXPECT_EQ(folderEntries(shared), std::vector<std::string> {c.link});
        char pointed[PATH_MAX] = {};
        EXPECT_EQ(std::string(pointed, size_t(std::max<ssize_t>(::readlink(link.c_str(), pointed, sizeof(pointed)), 0))),
                  pointsTo);
    }
}

// In a sticky folder that others or its group may write to (as the system's
// temporary folder is), an existing regular file is replaced only when it is
// the caller's own or the folder owner's, whatever the machine's setting:
// another user's file there, whatever its mode, is refused with nothing made
// or changed. The file put in the place of one is the caller's, with the old
// one's permission bits and no set-user-ID or set-group-ID bit.
TEST_F(Axohost, AnotherUsersFileInASharedFolderIsReplacedOnlyAsTheSystemWould)
{
    const uid_t another = anotherUser();
    const uid_t caller = geteuid();
    struct Case
    {
        const char* what;
        uid_t fileOwner;
        uid_t folderOwner;
        mode_t fileMode;
        mode_t folderMode;
        bool replaced;
    };
    const Case cases[] = {
        {"another user's file in a sticky folder anyone may write to", another, caller, 0666, 01777, false},
        {"another user's set-user-ID file there", another, caller, 04777, 01777, false},
        {"another user's file in a sticky folder its group may write to", another, caller, 02777, 01770, false},
        {"the caller's own file in another user's shared folder", caller, another, 04777, 01777, true},
        {"a file of the folder's owner", another, another, 02777, 01777, true},
        {"another user's file in a folder that is not sticky", another, caller, 0666, 0777, true},
        {"another user's file in a sticky folder only its owner may write to", another, caller, 0644, 01755, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder folder;
        const std::string shared = folder.file("shared");
        const std::string target = shared + "/f.state";
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_TRUE(writeText(target, "old"));
        if (::chown(target.c_str(), c.fileOwner, gid_t(-1)) != 0 ||
            ::chown(shared.c_str(), c.folderOwner, gid_t(-1)) != 0)
            GTEST_SKIP() << "a file cannot be given to another user here: " << std::strerror(errno);
        // After the owner, whose change drops the set-ID bits.
        ASSERT_EQ(::chmod(target.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);

        const ProgramRun run = axohost({"state", bundle("AxoTestSynth"), "--save", target});
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        if (c.replaced) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(readBytes(target), testSynthState(0.5f, 0.5f));
            EXPECT_EQ(info.st_uid, caller);
            EXPECT_EQ(info.st_mode & 07777, c.fileMode & 0777);
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("cannot write '" + target + "': 'f.state' is another user's file in a sticky "
                                   "folder that others may write to, so it is not replaced"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
            EXPECT_EQ(textOf(readBytes(target)), "old");
            EXPECT_EQ(info.st_uid, c.fileOwner);
            EXPECT_EQ(info.st_mode & 07777, c.fileMode);
        }
        EXPECT_EQ(folderEntries(shared), std::vector<std::string> {"f.state"});
    }
}

// The links under /proc name what a descriptor leads to in the system's own
// words, not always a path: a target reached through one is written only
// where it is a regular file with a name, the very file its link names, and
// a removed file, a pipe or a file whose link names a name it no longer has
// is refused with its reason and nothing made. Of those links only a
// process's descriptors lead to a file to write: the program's own
// executable is refused, and a link to a folder on the way is followed.
TEST_F(Axohost, ATargetReachedThroughTheSystemsOwnLinksIsAFileWithAName)
{
    struct Case
    {
        const char* what;
        const char* shell;   // opens what the target leads to, then runs axohost as "$0" "$@"
        const char* target;
        const char* reason;  // null: written to x.state
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"a removed file", "exec 3>x.state && rm x.state && exec \"$0\" \"$@\"", "/proc/self/fd/3",
         "the file it names has been removed", {}},
        // The status through a descriptor of its own, as the shell gives a pipeline's last.
        {"a pipe as standard output",
         "exec 4>&1; status=$( ( (\"$0\" \"$@\"; echo $? >&3) | cat >&4 ) 3>&1 ); exit $status", "/dev/stdout",
         "it exists and is not a regular file", {}},
        {"a file with a name", "exec 3>x.state && exec \"$0\" \"$@\"", "/proc/self/fd/3", nullptr, {"x.state"}},
        {"a file that has another name only", "exec 3>A && ln A B && rm A && exec \"$0\" \"$@\"",
         "/proc/self/fd/3", "no path leads to the file it names", {"B"}},
        {"a file planted at the name its link shows",
         "exec 3>A && ln A B && rm A && echo planted >'A (deleted)' && exec \"$0\" \"$@\"", "/proc/self/fd/3",
         "no path leads to the file it names", {"A (deleted)", "B"}},
        {"the program's own file", "cp \"$0\" copy && exec ./copy \"$@\"", "/proc/self/exe",
         "'exe' is a link under /proc that is not a process's descriptor, so it is not followed", {"copy"}},
        {"a file through the system's link to a folder", "exec \"$0\" \"$@\"", "/proc/self/cwd/x.state",
         nullptr, {"x.state"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder folder;
        const ProgramRun run =
            runProgram("/bin/sh", {"-c", c.shell, kAxohost, "state", bundle("AxoTestSynth"), "--save", c.target},
                       folder.folder());
        if (c.reason == nullptr) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(readBytes(folder.file("x.state")), testSynthState(0.5f, 0.5f));
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(std::string("cannot write '") + c.target + "': " + c.reason), std::string::npos)
                << run.err;
            EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
        }
        EXPECT_EQ(folderEntries(folder.folder()), c.left);
    }
}

// Replacing a target puts a new file in its place: a read-only one is
// replaced as well (and stays read-only), another hard link to it keeps the
// old contents, and a folder that cannot be written is a refusal.
TEST_F(Axohost, ReplacingATargetPutsANewFileInItsPlace)
{
    const std::vector<uint8_t> saved = testSynthState(0.5f, 0.5f);
    const auto save = [&](const std::string& path) {
        return axohost({"state", bundle("AxoTestSynth"), "--save", path});
    };

    const std::string readOnly = scratch.file("read-only.state");
    ASSERT_TRUE(writeText(readOnly, "old"));
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    EXPECT_EQ(save(readOnly).status, 0);
    EXPECT_EQ(readBytes(readOnly), saved);
    struct stat info {};
    ASSERT_EQ(::stat(readOnly.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);

    // Its permission bits only, never a set-user-ID or set-group-ID bit.
    for (const mode_t setId : {mode_t(04777), mode_t(02755)}) {
        const std::string path = scratch.file("set-id.state");
        ASSERT_TRUE(writeText(path, "old"));
        ASSERT_EQ(::chmod(path.c_str(), setId), 0);
        EXPECT_EQ(save(path).status, 0);
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, setId & 0777);
    }

    const std::string linked = scratch.file("linked.state");
    const std::string other = scratch.file("other-name.state");
    ASSERT_TRUE(writeText(linked, "old"));
    ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);
    EXPECT_EQ(save(linked).status, 0);
    EXPECT_EQ(readBytes(linked), saved);
    EXPECT_EQ(textOf(readBytes(other)), "old");

    // The superuser writes in any folder.
    if (geteuid() != 0) {
        const std::string locked = scratch.file("locked");
        ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
        ASSERT_TRUE(writeText(locked + "/kept.state", "old"));
        ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
        const ProgramRun refused = save(locked + "/kept.state");
        ::chmod(locked.c_str(), 0755);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("Permission denied"), std::string::npos) << refused.err;
        EXPECT_EQ(textOf(readBytes(locked + "/kept.state")), "old");
        EXPECT_EQ(folderEntries(locked), std::vector<std::string> {"kept.state"});
    }
}

// The temporary file is made exclusively: a link planted at its very name as
// it is made (in a folder others may write to) is neither followed to the
// file it points to nor put in the target's place, and is left as it was.
TEST_F(Axohost, ALinkPlantedAtTheTemporaryNameIsNeitherFollowedNorPutInPlace)
{
    const ScratchFolder folder;
    const ScratchFolder elsewhere;
    const std::string victim = elsewhere.file("victim");
    const std::string precious = "precious, and longer than a state block";
    ASSERT_TRUE(writeText(victim, precious));
    const EnvironmentSetting preload("LD_PRELOAD", AXO_TEST_AT_TEMPORARY_FILE);
    const EnvironmentSetting step("AXO_TEST_AT_TEMPORARY_FILE", "link:" + victim);
    const EnvironmentSetting sanitizer("ASAN_OPTIONS", sanitizerOptionsBesideAPreload());

    const ProgramRun run = axohost({"state", bundle("AxoTestSynth"), "--save", "out.state"}, folder.folder());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(textOf(readBytes(victim)), precious);
    struct stat info {};
    ASSERT_EQ(::lstat(folder.file("out.state").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readBytes(folder.file("out.state")), testSynthState(0.5f, 0.5f));
    const std::vector<std::string> left = folderEntries(folder.folder());
    ASSERT_EQ(left.size(), 2u);
    const std::string planted = folder.file(left[0] == "out.state" ? left[1] : left[0]);
    char pointed[PATH_MAX] = {};
    EXPECT_EQ(std::string(pointed, size_t(std::max<ssize_t>(::readlink(planted.c_str(), pointed, sizeof(pointed)), 0))),
              victim);
}

// Under a file size limit (a shell's ulimit -f, in KiB) each write fails with
// its reason and leaves the folder as it was; a leaf name as long as the
// folder takes is written like any other. The messages come out through a
// pipe (a command substitution), which the limit does not bind.
TEST_F(Axohost, AFileSizeLimitOrALongNameFailsOrWritesAsAUserExpects)
{
    const std::string precious = "precious";
    struct Case
    {
        std::string command;  // its output file is out.EXT in the folder
        const char* file;
        const char* limit;
        const char* message;
    };
    const std::string synth = bundle("AxoTestSynth");
    const Case cases[] = {
        {"play " + synth + " --out out.wav", "out.wav", "16", "cannot write 'out.wav': File too large"},
        {"play " + synth + " --out out.flac", "out.flac", "4", "cannot write 'out.flac': File too large"},
        // Each type when not even its header fits.
        {"play " + synth + " --out out.wav", "out.wav", "0", "cannot write 'out.wav': File too large"},
        {"play " + synth + " --out out.aiff", "out.aiff", "0", "cannot write 'out.aiff': File too large"},
        {"play " + synth + " --out out.flac", "out.flac", "0", "cannot write 'out.flac': File too large"},
        {"editor " + bundle("AxoTestEditor") + " --snapshot out.png", "out.png", "1",
         "cannot write the snapshot 'out.png': File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const ScratchFolder folder;
        ASSERT_TRUE(writeText(folder.file(c.file), precious));
        const ProgramRun run = runProgram(
            "/bin/sh",
            {"-c", std::string("err=$( (ulimit -f ") + c.limit + " && exec " + kAxohost + " " + c.command +
                       ") 2>&1 ); status=$?; printf '%s\\n' \"$err\" >&2; exit $status"},
            folder.folder());
        ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
        EXPECT_EQ(folderEntries(folder.folder()), std::vector<std::string> {c.file});
        EXPECT_EQ(textOf(readBytes(folder.file(c.file))), precious);
    }

    // A path as long as the system takes (4,095 bytes, made with "./") is
    // written, a longer one refused.
    struct LongPath
    {
        size_t length;
        std::string name;
        const char* refusal;  // null: written
    };
    for (const LongPath& c : {LongPath {4095, "x.state", nullptr}, LongPath {4096, "xy.state", "File name too long"}}) {
        SCOPED_TRACE(c.length);
        std::string path = c.name;
        while (path.size() < c.length)
            path = "./" + path;
        ASSERT_EQ(path.size(), c.length);
        const ScratchFolder folder;
        const ProgramRun run = axohost({"state", synth, "--save", path}, folder.folder());
        if (c.refusal == nullptr) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(folderEntries(folder.folder()), std::vector<std::string> {c.name});
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
            EXPECT_EQ(folderEntries(folder.folder()), std::vector<std::string> {});
        }
    }

    const std::string leaf(251, 'n');
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>> {
             {"play", synth, "--out", leaf + ".wav"},
             {"state", synth, "--save", leaf + ".sta"},
             {"editor", bundle("AxoTestEditor"), "--snapshot", leaf + ".png"}}) {
        SCOPED_TRACE(arguments[0]);
        const ScratchFolder folder;
        const ProgramRun run = axohost(arguments, folder.folder());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(folderEntries(folder.folder()), std::vector<std::string> {arguments[3]});
    }
}

// A snapshot is the same bytes as the golden whose pixels it matches, so a
// plain byte compare of the two agrees.
TEST_F(Axohost, ASnapshotIsByteForByteTheGoldenItMatches)
{
    const std::string snapshot = scratch.file("first.png");
    const ProgramRun run = axohost({"editor", bundle("AxoTestEditor"), "--snapshot", snapshot});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readBytes(snapshot), readBytes(AXO_SOURCE_DIR "/tests/host/golden/editor-first.png"));
}

// A copy of the test synth's bundle, folder renamed, with one piece spoilt.
class BundleCopy
{
public:
    BundleCopy(const ScratchFolder& scratch, const std::string& folderName) : root(scratch.file(folderName))
    {
        const std::string source = bundle("AxoTestSynth") + "/Contents";
        std::filesystem::create_directories(root + "/Contents/MacOS");
        std::filesystem::copy_file(source + "/Info.plist", root + "/Contents/Info.plist");
        std::filesystem::copy_file(source + "/MacOS/AxoTestSynth", binary());
    }
    const std::string& path() const { return root; }
    std::string binary() const { return root + "/Contents/MacOS/AxoTestSynth"; }
    std::string propertyList() const { return root + "/Contents/Info.plist"; }

private:
    std::string root;
};

TEST_F(Axohost, ChecksABundleBeforeLoadingIt)
{
    std::vector<uint8_t> plist = readBytes(bundle("AxoTestSynth") + "/Contents/Info.plist");
    const std::string plistText(plist.begin(), plist.end());
    const auto withExecutable = [&](const std::string& name) {
        std::string text = plistText;
        const std::string current = "<string>AxoTestSynth</string>";
        text.replace(text.find(current), current.size(), "<string>" + name + "</string>");
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    const std::vector<uint8_t> elf = readBytes(bundle("AxoTestSynth") + "/Contents/MacOS/AxoTestSynth");
    ASSERT_GT(elf.size(), 4096u);
    std::vector<uint8_t> wrongMachine = elf;
    wrongMachine[18] ^= 0x40;  // e_machine
    std::vector<uint8_t> farSegments = elf;
    farSegments[0x27] = 0x40;  // e_phoff far beyond the end
    std::vector<uint8_t> farSections = elf;
    farSections[0x2F] = 0x40;  // e_shoff
    // The loader quotes the name of a library it cannot find: one with an escape byte.
    std::vector<uint8_t> controlNeeded = elf;
    const std::string needed = "libm.so.6";
    const auto neededAt = std::search(controlNeeded.begin(), controlNeeded.end(), needed.begin(), needed.end());
    ASSERT_NE(neededAt, controlNeeded.end());
    neededAt[3] = 0x1B;

    struct Case
    {
        const char* folder;
        const char* spoilt;  // "binary", "plist" or "" (left whole)
        std::vector<uint8_t> bytes;
        bool removePlist;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"Renamed.bundle", "", {}, false, 0, "name: AxoTestSynth"},
        {"Truncated.bundle", "binary", std::vector<uint8_t>(elf.begin(), elf.begin() + long(elf.size() / 2)), false,
         1, "damaged (truncated"},
        {"Stub.bundle", "binary", std::vector<uint8_t>(elf.begin(), elf.begin() + 40), false, 1, "damaged"},
        {"Text.bundle", "binary", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}, false, 1,
         "not an ELF shared object"},
        {"Machine.bundle", "binary", wrongMachine, false, 1, "another kind of processor"},
        {"FarSegments.bundle", "binary", farSegments, false, 1, "program headers lie outside the file"},
        {"FarSections.bundle", "binary", farSections, false, 1, "section headers lie outside the file"},
        {"NoPlist.bundle", "", {}, true, 1, "Info.plist"},
        {"BadPlist.bundle", "plist", {'<', 'p', 'l', 'i', 's', 't', '>'}, false, 1, "not a readable property list"},
        {"Escape.bundle", "plist", withExecutable("../../AxoTestSynth"), false, 1, "unusable CFBundleExecutable"},
        {"Elsewhere.bundle", "plist", withExecutable("Other"), false, 1, "no binary at Contents/MacOS/Other"},
        {"ReturnInName.bundle", "plist", withExecutable("Axo&#13;Fake"), false, 1,
         "unusable CFBundleExecutable 'Axo\\x0DFake'"},
        {"C1InName.bundle", "plist", withExecutable("Axo&#x9B;2J"), false, 1,
         "no binary at Contents/MacOS/Axo\\xC2\\x9B2J"},
        {"ControlNeeded.bundle", "binary", controlNeeded, false, 1,
         "lib\\x1B.so.6: cannot open shared object file"},
    };
    for (const Case& c : cases) {
        const BundleCopy copy(scratch, c.folder);
        if (std::string(c.spoilt) == "binary") {
            ASSERT_TRUE(writeBytes(copy.binary(), c.bytes));
        }
        if (std::string(c.spoilt) == "plist") {
            ASSERT_TRUE(writeBytes(copy.propertyList(), c.bytes));
        }
        if (c.removePlist)
            std::filesystem::remove(copy.propertyList());
        const ProgramRun run = axohost({"info", copy.path()});
        ASSERT_TRUE(run.exitedNormally) << c.folder << " crashed the host";
        EXPECT_EQ(run.status, c.status) << c.folder << ": " << run.err;
        const std::string& text = c.status == 0 ? run.out : run.err;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.folder << ": " << text;
        // Control bytes of a bundle reach the terminal escaped (C1 controls are U+0080 to U+009F).
        const bool raw = std::any_of(run.err.begin(), run.err.end(), [](char letter) {
            const unsigned char byte = static_cast<unsigned char>(letter);
            return (byte < 0x20 && byte != '\n') || byte == 0x7F;
        }) || run.err.find("\xC2\x9B") != std::string::npos;
        EXPECT_FALSE(raw) << c.folder << ": " << run.err;
    }
}

// Three voices start together at their peaks: 3 x 0.5 x 127/127 = 1.5 at
// frame 1000, above full scale, then fall below it as the cosines part.
std::vector<uint8_t> loudChordSong()
{
    SmfTrack tempo;
    tempo.tempo(0, 250000).endOfTrack();
    SmfTrack notes;
    notes.event(40, {0x90, 60, 127}).event(0, {0x90, 64, 127}).event(0, {0x90, 67, 127});
    notes.event(80, {0x80, 60, 0}).event(0, {0x80, 64, 0}).event(0, {0x80, 67, 0}).endOfTrack();
    return smfFile(1, 480, {tempo, notes});
}

TEST_F(Axohost, EveryRenderEndsWithASummaryAndCountsWhatAnIntegerFileClipped)
{
    const std::string chord = scratch.file("chord.mid");
    ASSERT_TRUE(writeBytes(chord, loudChordSong()));
    const auto render = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> arguments = {"render", bundle("AxoTestSynth"), "--midi", chord, "--out",
                                              scratch.file(name), "--rate", "48000", "--tail", "0.1"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return axohost(arguments);
    };

    // The float file keeps every sample; count those above full scale.
    const ProgramRun floatRun = render("float.wav", {});
    ASSERT_EQ(floatRun.status, 0) << floatRun.err;
    const AudioFileContents floatFile = readAudioFile(scratch.file("float.wav"));
    ASSERT_TRUE(floatFile.readable);
    int64_t beyond = 0;
    for (const std::vector<float>& channel : floatFile.channelSamples)
        beyond += std::count_if(channel.begin(), channel.end(), [](float x) { return std::fabs(x) > 1.0f; });
    ASSERT_GT(beyond, 10);
    const std::string frames = "(" + std::to_string(kNoteOffFrame + kTailFrames) + " frames at 48000 Hz)";
    EXPECT_EQ(floatRun.err, "axohost: wrote " + scratch.file("float.wav") + ": 0.16 s " + frames +
                                ", WAV, 2 channels of 32-bit float, peak +3.5 dBFS\n");

    // An integer file counts what it holds at full scale, which includes
    // samples a little below 1 as well as those above.
    const auto clippedIn = [](const AudioFileContents& file, float highest) {
        int64_t count = 0;
        for (const std::vector<float>& channel : file.channelSamples)
            count += std::count_if(channel.begin(), channel.end(),
                                   [highest](float x) { return x >= highest || x <= -1.0f; });
        return "; " + std::to_string(count) +
               " samples clipped at full scale (float output keeps them: .wav or .aiff without --bits)\n";
    };
    struct Case
    {
        const char* name;
        std::vector<std::string> extra;
        const char* format;
        float highest;  // full scale
    };
    const Case cases[] = {
        {"sixteen.wav", {"--bits", "16"}, "WAV, 2 channels of 16-bit", 32767.0f / 32768.0f},
        {"default.flac", {}, "FLAC, 2 channels of 24-bit", 8388607.0f / 8388608.0f},
        {"stereo.aiff", {"--bits", "24", "--stereo"}, "AIFF, 2 channels of 24-bit", 8388607.0f / 8388608.0f},
    };
    for (const Case& c : cases) {
        const ProgramRun run = render(c.name, c.extra);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        const AudioFileContents file = readAudioFile(scratch.file(c.name));
        ASSERT_TRUE(file.readable) << c.name;
        EXPECT_EQ(run.err, "axohost: wrote " + scratch.file(c.name) + ": 0.16 s " + frames + ", " + c.format +
                               ", peak +3.5 dBFS" + clippedIn(file, c.highest));
        for (const std::vector<float>& channel : file.channelSamples)
            EXPECT_LE(*std::max_element(channel.begin(), channel.end()), 1.0f) << c.name;
    }

    // Two notes whose first samples sum to 0.99999, below 1 but past the
    // 16-bit full scale of 32767/32768: the file holds both channels' at full
    // scale, a 24-bit file holds them below it.
    SmfTrack tempo;
    tempo.tempo(0, 250000).endOfTrack();
    SmfTrack pair;
    pair.event(40, {0x90, 60, 127}).event(0, {0x90, 64, 127}).event(80, {0x80, 60, 0}).event(0, {0x80, 64, 0});
    pair.endOfTrack();
    const std::string nearFull = scratch.file("pair.mid");
    ASSERT_TRUE(writeBytes(nearFull, smfFile(1, 480, {tempo, pair})));
    const std::string justBelow = scratch.file("below.state");
    ASSERT_TRUE(writeBytes(justBelow, testSynthState(0.499995f, 0.5f)));
    for (const char* bits : {"16", "24"}) {
        SCOPED_TRACE(bits);
        const std::string out = scratch.file(std::string("pair") + bits + ".wav");
        const ProgramRun run = axohost({"render", bundle("AxoTestSynth"), "--midi", nearFull, "--out", out, "--bits",
                                        bits, "--state", justBelow});
        ASSERT_EQ(run.status, 0) << run.err;
        const AudioFileContents file = readAudioFile(out);
        ASSERT_TRUE(file.readable);
        const std::string summary = std::string(bits) == "16"
                                        ? ", peak -0.0 dBFS" + clippedIn(file, 32767.0f / 32768.0f)
                                        : ", peak -0.0 dBFS\n";
        EXPECT_NE(run.err.find(summary), std::string::npos) << run.err;
        if (std::string(bits) == "16") {
            EXPECT_NE(run.err.find("; 2 samples clipped"), std::string::npos) << run.err;
        }
    }

    // A quiet render, a silent one, and the demo that play writes: no count.
    const ProgramRun quiet = renderNote(scratch.file("quiet.flac"), {"--bits", "16"});
    ASSERT_EQ(quiet.status, 0);
    EXPECT_NE(quiet.err.find("FLAC, 2 channels of 16-bit, peak -8.1 dBFS\n"), std::string::npos) << quiet.err;
    const std::string mute = scratch.file("mute.state");
    ASSERT_TRUE(writeBytes(mute, testSynthState(0.0f, 0.5f)));
    const ProgramRun silent = render("silent.wav", {"--bits", "16", "--state", mute});
    ASSERT_EQ(silent.status, 0);
    EXPECT_NE(silent.err.find("WAV, 2 channels of 16-bit, peak -inf dBFS (silence)\n"), std::string::npos)
        << silent.err;
    const ProgramRun demo = axohost({"play", bundle("AxoTestSynth"), "--bits", "16"}, scratch.folder());
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_EQ(demo.err.rfind("axohost: wrote demo.wav: ", 0), 0u) << demo.err;
    EXPECT_EQ(hostLineCount(demo.err), 1u) << demo.err;
}

// The count on a summary line, 0 when it names none.
int64_t clippedCountIn(const std::string& summary)
{
    const size_t end = summary.find(" samples clipped at full scale");
    if (end == std::string::npos)
        return summary.find(" sample clipped at full scale") == std::string::npos ? 0 : 1;
    const size_t start = summary.rfind("; ", end);
    return start == std::string::npos ? -1 : std::atoll(summary.c_str() + start + 2);
}

// Three seconds of the lowest note at full scale, its peaks slow enough that
// many samples lie within a code of the extremes, some on either side of
// where a file's rounding puts them: each file holds at its extreme codes what
// its summary counts.
TEST_F(Axohost, TheClipCountOfARenderIsWhatTheFileHoldsAtItsExtremeCodes)
{
    SmfTrack tempo;
    tempo.tempo(0, 250000).endOfTrack();
    SmfTrack low;
    low.event(0, {0x90, 0, 127}).event(5760, {0x80, 0, 0}).endOfTrack();
    const std::string song = scratch.file("low.mid");
    ASSERT_TRUE(writeBytes(song, smfFile(1, 480, {tempo, low})));
    const std::string loud = scratch.file("loud.state");
    ASSERT_TRUE(writeBytes(loud, testSynthState(1.0f, 0.5f)));
    for (const char* name : {"a.wav", "a.aiff", "a.flac", "b.wav", "b.aiff", "b.flac"}) {
        SCOPED_TRACE(name);
        const std::string out = scratch.file(name);
        const ProgramRun run = axohost({"render", bundle("AxoTestSynth"), "--midi", song, "--out", out, "--bits",
                                        name[0] == 'a' ? "16" : "24", "--state", loud, "--tail", "0"});
        ASSERT_EQ(run.status, 0) << run.err;
        const int64_t counted = clippedCountIn(run.err);
        EXPECT_GT(counted, 10) << run.err;
        EXPECT_EQ(counted, extremeCodesIn(out)) << run.err;
    }
}

// The instrument writes 0.5, NaN, 0.25 and then silence on its one output.
TEST_F(Axohost, ANaNIsCountedOnTheSummaryAndIntegerFilesHoldItAsZero)
{
    const std::string frames = ": 0.16 s (" + std::to_string(kNoteOffFrame + kTailFrames) + " frames at 48000 Hz), ";
    struct Case
    {
        const char* name;
        std::vector<std::string> extra;
        const char* format;
        const char* found;
    };
    const char* const asZero = "; 1 sample not a number or infinite, written as 0\n";
    const Case cases[] = {
        {"float.wav", {}, "WAV, 1 channel of 32-bit float", "; 1 sample not a number or infinite, kept in the float file\n"},
        {"float.aiff", {}, "AIFF, 1 channel of 32-bit float", "; 1 sample not a number or infinite, kept in the float file\n"},
        {"sixteen.wav", {"--bits", "16"}, "WAV, 1 channel of 16-bit", asZero},
        {"twenty-four.wav", {"--bits", "24"}, "WAV, 1 channel of 24-bit", asZero},
        {"sixteen.aiff", {"--bits", "16"}, "AIFF, 1 channel of 16-bit", asZero},
        {"twenty-four.aiff", {"--bits", "24"}, "AIFF, 1 channel of 24-bit", asZero},
        {"sixteen.flac", {"--bits", "16"}, "FLAC, 1 channel of 16-bit", asZero},
        {"default.flac", {}, "FLAC, 1 channel of 24-bit", asZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = scratch.file(c.name);
        std::vector<std::string> arguments = {"render", bundle("AxoTestNaN"), "--midi", midiPath, "--out", out,
                                              "--rate", "48000", "--tail", "0.1"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const ProgramRun run = axohost(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "axohost: wrote " + out + frames + c.format + ", peak -6.0 dBFS" + c.found);
        const AudioFileContents file = readAudioFile(out);
        ASSERT_TRUE(file.readable);
        ASSERT_GE(file.frames(), 3);
        EXPECT_EQ(file.channelSamples[0][0], 0.5f);
        EXPECT_EQ(file.channelSamples[0][2], 0.25f);
        if (c.extra.empty() && std::string(c.name).find("float") == 0) {
            EXPECT_TRUE(std::isnan(file.channelSamples[0][1]));
        } else {
            EXPECT_EQ(file.channelSamples[0][1], 0.0f) << "not a full-scale click";
        }
    }

    // The garbage check tells a NaN written from a sample left unwritten.
    const ProgramRun checked = axohost({"render", bundle("AxoTestNaN"), "--midi", midiPath, "--out",
                                        scratch.file("checked.wav"), "--garbage"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.err, "axohost: the instrument wrote a NaN (not a number) to output 1 at frame 1\n");
    EXPECT_FALSE(fileExists(scratch.file("checked.wav")));
}

// What a bundle names and what the user names reach the terminal escaped, as
// one line each: no terminal control, no line break, no invisible mark.
TEST_F(Axohost, NamesWithControlBytesAreShownEscaped)
{
    const auto expectPlainLines = [](const std::string& text) {
        for (const char byte : text) {
            const unsigned char value = static_cast<unsigned char>(byte);
            EXPECT_TRUE(value == '\n' || (value >= 0x20 && value < 0x7F)) << "byte " << int(value) << " in " << text;
        }
    };
    const ProgramRun info = axohost({"info", bundle("AxoTestControlNames")});
    ASSERT_EQ(info.status, 0) << info.err;
    expectPlainLines(info.out);
    for (const char* line : {"\nname: Odd\\x1B[2JName\n", "\nmaker: Axo\\x0ATests\n",
                             "\nproduct: \\xEF\\xBB\\xBFProduct\\x0D\n", "\noutput 1: Out\\x09\\x7F\n",
                             "\nprogram 0: Prog\\x07\\xFF (current)\n",
                             "\nparameter 0: name \"\\x1B[5mGn\", value 1, text \"1\\x0A2\", unit \"d\\xC2\\x9BB\"\n"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << " in\n" << info.out;

    // File names: in the lines that say what was written, and in messages.
    const std::string odd = "a\nb\x1B[31m";
    const std::string shown = "a\\x0Ab\\x1B[31m";
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;  // found in each
        size_t errLines = 1;
    };
    const std::string synth = bundle("AxoTestSynth");
    const Case cases[] = {
        {{"play", synth, "--out", odd + ".wav"}, 0, "to " + shown + ".wav\n", "wrote " + shown + ".wav: "},
        {{"state", synth, "--save", odd + ".state"}, 0, "to " + shown + ".state\n", "", 0},
        {{"state", synth, "--load", odd + ".state"}, 0, "from " + shown + ".state\n", "", 0},
        {{"state", synth, "--load", odd + ".none"}, 1, "", "'" + shown + ".none'"},
        {{"render", synth, "--midi", odd + ".mid", "--out", "x.wav"}, 1, "", "'" + shown + ".mid'"},
        {{"render", synth, "--midi", "note.mid", "--out", odd}, 2, "", "'" + shown + "' has no audio file extension"},
        {{"render", synth, "--midi", "note.mid", "--out", "none/" + odd + ".wav"}, 1, "", "'none/" + shown + ".wav'"},
        {{"editor", bundle("AxoTestEditor"), "--snapshot", "x.png", "--script", odd}, 1, "", "'" + shown + "'"},
        {{"info", synth, "--" + odd}, 2, "", "unknown option '--" + shown + "'"},
        {{odd}, 2, "", "unknown command '" + shown + "'"},
        {{"info", "\xEF\xBB\xBF" + odd}, 1, "", "\\xEF\\xBB\\xBF" + shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ProgramRun run = axohost(c.arguments, scratch.folder());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(hostLineCount(run.err), c.errLines) << run.err;
        expectPlainLines(run.out);
        expectPlainLines(run.err);
    }
}

TEST_F(Axohost, SnapshotsArePngFilesAndAFailedOneSaysWhy)
{
    const std::string editor = bundle("AxoTestEditor");
    const std::string script = scratch.file("steps.txt");
    ASSERT_TRUE(writeText(script, "idle 20\nsnapshot " + scratch.file("early.jpg") + "\n"));
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"editor", editor, "--snapshot", scratch.file("x.jpg")}, 2, "its name must end .png"},
        {{"editor", editor, "--snapshot", scratch.file("png")}, 2, "its name must end .png"},
        {{"editor", editor, "--snapshot", scratch.file("no/such/folder.png")}, 1,
         "cannot write the snapshot '" + scratch.file("no/such/folder.png") + "': No such file or directory"},
        {{"editor", editor, "--snapshot", scratch.file("note.mid/x.png")}, 1, "x.png': Not a directory"},
        {{"editor", editor, "--snapshot", scratch.folder() + "/.png"}, 2, "its name must end .png"},
        {{"editor", editor, "--snapshot", scratch.file("x.png"), "--script", script}, 1,
         "line 2: a snapshot is a PNG file, so its name must end .png"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = axohost(c.arguments);
        SCOPED_TRACE(c.arguments[3]);
        ASSERT_TRUE(run.exitedNormally);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
    }
    EXPECT_EQ(folderEntries(scratch.folder()), (std::vector<std::string>{"note.mid", "steps.txt"}));

    // A snapshot replaces an existing file (in any letter case) and leaves nothing else behind.
    const std::string picture = scratch.file("Editor.PNG");
    ASSERT_TRUE(writeBytes(picture, {'o', 'l', 'd'}));
    const ProgramRun run = axohost({"editor", editor, "--snapshot", picture});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> written = readBytes(picture);
    ASSERT_GT(written.size(), 8u);
    EXPECT_EQ(std::memcmp(written.data(), "\x89PNG", 4), 0);
    EXPECT_EQ(folderEntries(scratch.folder()), (std::vector<std::string>{"Editor.PNG", "note.mid", "steps.txt"}));
}

// Where the value of a dynamic entry with `tag` lies in the file, or 0.
size_t dynamicEntryValueOffset(const std::vector<uint8_t>& elf, int64_t tag)
{
    Elf64_Ehdr header {};
    std::memcpy(&header, elf.data(), sizeof(header));
    for (size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment {};
        std::memcpy(&segment, elf.data() + header.e_phoff + i * sizeof(segment), sizeof(segment));
        if (segment.p_type != PT_DYNAMIC)
            continue;
        for (size_t at = segment.p_offset; at + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry {};
            std::memcpy(&entry, elf.data() + at, sizeof(entry));
            if (entry.d_tag == tag)
                return at + offsetof(Elf64_Dyn, d_un);
            if (entry.d_tag == DT_NULL)
                break;
        }
    }
    return 0;
}

// Where the program header of the first segment of `type` lies, or 0.
size_t programHeaderOffset(const std::vector<uint8_t>& elf, uint32_t type)
{
    Elf64_Ehdr header {};
    std::memcpy(&header, elf.data(), sizeof(header));
    for (size_t i = 0; i < header.e_phnum; ++i) {
        const size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
        Elf64_Phdr segment {};
        std::memcpy(&segment, elf.data() + at, sizeof(segment));
        if (segment.p_type == type)
            return at;
    }
    return 0;
}

// Damage that the header checks cannot see and the system loader crashes on:
// one bit flipped high in an address the loader follows (2^46 bytes away).
TEST_F(Axohost, ABundleThatCrashesTheLoaderIsRefusedAndTheHostLives)
{
    const std::vector<uint8_t> elf = readBytes(bundle("AxoTestSynth") + "/Contents/MacOS/AxoTestSynth");
    ASSERT_GT(elf.size(), sizeof(Elf64_Ehdr));
    struct Damage
    {
        const char* folder;
        size_t at;  // the first byte of the address
    };
    const Damage damages[] = {
        {"StringTable.bundle", dynamicEntryValueOffset(elf, DT_STRTAB)},
        {"SymbolTable.bundle", dynamicEntryValueOffset(elf, DT_SYMTAB)},
        {"Relocations.bundle", dynamicEntryValueOffset(elf, DT_RELA)},
        {"DynamicSegment.bundle", programHeaderOffset(elf, PT_DYNAMIC) + offsetof(Elf64_Phdr, p_vaddr)},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.folder);
        ASSERT_GT(damage.at, 0u);
        const BundleCopy copy(scratch, damage.folder);
        std::vector<uint8_t> damaged = elf;
        damaged[damage.at + 5] ^= 0x40;
        ASSERT_TRUE(writeBytes(copy.binary(), damaged));
        const ProgramRun run = axohost({"info", copy.path()});
        ASSERT_TRUE(run.exitedNormally) << "the host crashed (signal " << run.signal << ")";
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot load '" + copy.binary() + "': the trial load crashed with signal "),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
    }

    // An initialiser that crashes does the same, in every command that loads
    // (a sanitizer build reports the crash and aborts instead).
    const std::string crashing = bundle("AxoTestCrashOnLoad");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>> {
             {"info", crashing},
             {"render", crashing, "--midi", midiPath, "--out", scratch.file("out.wav")},
             {"state", crashing, "--save", scratch.file("out.state")},
             {"editor", crashing, "--snapshot", scratch.file("out.png")}}) {
        const ProgramRun run = axohost(arguments);
        SCOPED_TRACE(arguments[0]);
        ASSERT_TRUE(run.exitedNormally) << "the host crashed (signal " << run.signal << ")";
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("the trial load crashed with signal "), std::string::npos) << run.err;
        EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
    }
    EXPECT_FALSE(fileExists(scratch.file("out.wav")));
}

// Only the trial's own report is success: a process ended by an initialiser,
// however it ends, an entry that crashes, and an instrument that crashes as
// it opens or a binary as it unloads (both of which the host meets later)
// are refusals that say where the trial stood.
TEST_F(Axohost, ATrialThatEndsBeforeItAnswersIsARefusal)
{
    struct Case
    {
        const char* bundle;
        std::vector<const char*> commands;
        const char* message;
        const char* stage;
    };
    const Case cases[] = {
        {"AxoTestExitOnLoad", {"info", "render"}, "the trial load exited with status 0 before it answered",
         "while the binary loaded: it is damaged or its initialisers end the process"},
        {"AxoTestQuitOnLoad", {"info", "render"}, "the trial load exited with status 101 before it answered",
         "while the binary loaded"},
        {"AxoTestEntryCrashes", {"info", "render"}, "the trial load crashed with signal ", "in AXOPluginMain"},
        {"AxoTestOpenCrashes", {"info", "render", "state", "editor"}, "the trial load crashed with signal ",
         "while the instrument opened (request 0)"},
        {"AxoTestCrashOnUnload", {"info", "editor"}, "the trial load crashed with signal ",
         "while the binary unloaded: it is damaged or its finalisers fail"},
    };
    for (const Case& c : cases) {
        for (const char* command : c.commands) {
            SCOPED_TRACE(std::string(c.bundle) + " " + command);
            const std::string out = scratch.file("out");
            std::vector<std::string> arguments = {command, bundle(c.bundle)};
            if (std::string(command) == "render")
                arguments.insert(arguments.end(), {"--midi", midiPath, "--out", out + ".wav"});
            if (std::string(command) == "state")
                arguments.insert(arguments.end(), {"--save", out + ".state"});
            if (std::string(command) == "editor")
                arguments.insert(arguments.end(), {"--snapshot", out + ".png"});
            const ProgramRun run = axohost(arguments);
            ASSERT_TRUE(run.exitedNormally) << "the host crashed (signal " << run.signal << ")";
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.stage), std::string::npos) << run.err;
            EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
            EXPECT_EQ(folderEntries(scratch.folder()), std::vector<std::string> {"note.mid"});
        }
    }
}

// Bundles whose effect record or answers claim more than there is or than
// this host takes, met through every command the claim reaches: each is one
// line and status 1, the host prints nothing and writes no file, not even
// its temporary one.
TEST_F(Axohost, ABundleWhoseRecordLiesIsRefusedInOneLineAndLeavesNothing)
{
    const std::string values = scratch.file("values.txt");
    ASSERT_TRUE(writeText(values, "axohost-parameters 1\nunique-id 0x41785470\nprogram 0\n"));
    const std::vector<std::string> entries = folderEntries(scratch.folder());
    const std::string out = scratch.file("out");
    const auto argumentsFor = [&](const std::string& command, const std::string& path) {
        if (command == "render")
            return std::vector<std::string> {"render", path, "--midi", midiPath, "--out", out + ".wav"};
        if (command == "play")
            return std::vector<std::string> {"play", path, "--out", out + ".wav"};
        if (command == "save")
            return std::vector<std::string> {"state", path, "--save", out + ".state"};
        if (command == "load")
            return std::vector<std::string> {"state", path, "--load", values};
        if (command == "editor")
            return std::vector<std::string> {"editor", path, "--snapshot", out + ".png"};
        return std::vector<std::string> {command, path};
    };
    struct Case
    {
        const char* bundle;
        std::vector<const char*> commands;
        const char* message;
    };
    const Case cases[] = {
        {"AxoTestManyPrograms", {"info", "save"},
         "the instrument's effect record gives 2147483647 programs (this host takes 0 to 1048576)"},
        {"AxoTestManyParameters", {"info", "save"},
         "the instrument's effect record gives 2147483647 parameters (this host takes 0 to 1048576)"},
        {"AxoTestNegativeParameters", {"info", "load"}, "the instrument's effect record gives -1 parameters"},
        {"AxoTestManyInputs", {"info", "render", "play"},
         "the instrument's effect record gives 2147483647 inputs (this host takes 0 to 1024)"},
        {"AxoTestManyOutputs", {"info", "render", "play"}, "gives 2147483647 outputs (this host takes 0 to 1024)"},
        {"AxoTestManyOutputsOnceOpen", {"info", "render", "play"}, "gives 2147483647 outputs"},
        {"AxoTestHugeState", {"save"},
         "the instrument's state block is 2147483647 bytes, more than the 64 MiB a state file holds"},
        {"AxoTestShortState", {"save"}, "the instrument's state block of 4096 bytes is not all there to read"},
        {"AxoTestEditorHuge", {"editor"},
         "the instrument's editor is 32767 x 32767, larger than a window this host opens (16384 a side, "
         "67108864 points in all)"},
        {"AxoTestEditorWidest", {"editor"}, "the instrument's editor is 65535 x 65535, larger than a window"},
    };
    for (const Case& c : cases) {
        for (const char* command : c.commands) {
            SCOPED_TRACE(std::string(c.bundle) + " " + command);
            // A host that runs away is ended, and the case fails.
            RunningProgram running(kAxohost, argumentsFor(command, bundle(c.bundle)));
            const ProgramRun run = running.finish(500);
            ASSERT_TRUE(run.exitedNormally) << "the host crashed or ran away (signal " << run.signal << ")";
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_EQ(hostLineCount(run.err), 1u) << run.err;
            EXPECT_EQ(folderEntries(scratch.folder()), entries);
        }
    }
}

// What a bundle asks within the bounds may still be more than the machine
// gives: 1,024 outputs of 65,536-frame blocks want 256 MiB at a time. Under a
// memory limit that is one line, and the temporary file the render had
// started is removed.
TEST_F(Axohost, ACommandThatRunsOutOfMemoryEndsInOneLineAndLeavesNoFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime needs more address space than the limit leaves";
#endif
    const ProgramRun run =
        runProgram("/bin/sh", {"-c", "ulimit -v 300000 && exec \"$0\" \"$@\"", kAxohost, "render",
                               bundle("AxoTestMostOutputs"), "--midi", midiPath, "--out", scratch.file("out.wav"),
                               "--block", "65536"});
    ASSERT_TRUE(run.exitedNormally) << "the host crashed (signal " << run.signal << ")";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "axohost: out of memory\n");
    EXPECT_EQ(folderEntries(scratch.folder()), std::vector<std::string> {"note.mid"});
}

// A process an initialiser starts during the trial is in the trial's process
// group and ends with it, not outliving axohost (the initialiser runs again
// in axohost itself, but starts nothing there: its first run made the file).
TEST_F(Axohost, AProcessABundleStartsInItsTrialEndsWithTheTrial)
{
    const std::string pidFile = scratch.file("forked.pid");
    ProgramRun run;
    {
        const EnvironmentSetting named("AXO_TEST_FORKED_PID_FILE", pidFile);
        run = axohost({"info", bundle("AxoTestForkOnLoad")});
    }
    ASSERT_EQ(run.status, 0) << run.err;
    const int forked = std::atoi(textOf(readBytes(pidFile)).c_str());
    ASSERT_GT(forked, 0);
    // Gone, or a zombie that its new parent has yet to reap.
    const auto runs = [forked] {
        const std::string stat = textOf(readBytes("/proc/" + std::to_string(forked) + "/stat"));
        const size_t end = stat.rfind(')');
        return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
    };
    bool running = runs();
    for (int look = 0; look < 100 && running; ++look) {
        usleep(10000);
        running = runs();
    }
    EXPECT_FALSE(running) << "the process " << forked << " that the trial's initialiser started still runs";
    if (running)
        kill(forked, SIGKILL);
}

// A shell may start axohost with SIGCHLD ignored, which would have the system
// reap the trial process unseen.
TEST_F(Axohost, AHostStartedWithChildSignalsIgnoredLoadsBundles)
{
    const ProgramRun run =
        runProgram("/usr/bin/env", {"--ignore-signal=CHLD", kAxohost, "info", bundle("AxoTestSynth")});
    if (run.status == 125)
        GTEST_SKIP() << "this system's env cannot start a program with a signal ignored: " << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("name: AxoTestSynth\n"), std::string::npos) << run.out;
}

// The trial process answers and ends while the host is held between its look
// at the pipe and its look at the process, as on a loaded machine: a library
// preloaded into axohost holds every look at a child process until the child
// has ended, without touching the host's code. The answer is still read.
TEST_F(Axohost, ATrialThatAnswersAndEndsWhileTheHostIsHeldStillLoads)
{
    const EnvironmentSetting preload("LD_PRELOAD", AXO_TEST_HOLD_WAIT);
    const EnvironmentSetting sanitizer("ASAN_OPTIONS", sanitizerOptionsBesideAPreload());
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        const ProgramRun run = axohost({"info", bundle("AxoTestSynth")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("name: AxoTestSynth\n"), std::string::npos);
    }
}

// The children of a running process, from /proc.
std::vector<int> childProcesses(int process)
{
    const std::vector<uint8_t> bytes =
        readBytes("/proc/" + std::to_string(process) + "/task/" + std::to_string(process) + "/children");
    std::vector<int> children;
    for (size_t at = 0; at < bytes.size();) {
        char* end = nullptr;
        const std::string rest(bytes.begin() + long(at), bytes.end());
        const long child = std::strtol(rest.c_str(), &end, 10);
        if (end == rest.c_str())
            break;
        children.push_back(int(child));
        at += size_t(end - rest.c_str());
    }
    return children;
}

TEST_F(Axohost, ASignalDuringATrialEndsTheTrialProcessToo)
{
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        RunningProgram info(kAxohost, {"info", bundle("AxoTestHangOnLoad")});
        ASSERT_TRUE(info.started());
        std::vector<int> children;
        for (int look = 0; look < 500 && children.empty(); ++look) {
            children = childProcesses(info.processId());
            if (children.empty())
                usleep(10000);
        }
        ASSERT_EQ(children.size(), 1u) << "no trial process appeared";
        ASSERT_EQ(kill(info.processId(), number), 0);
        const ProgramRun run = info.finish(1000);
        EXPECT_FALSE(run.exitedNormally) << run.err;
        EXPECT_EQ(run.signal, number);
        // Reaped by the host: the process is gone, not left to run on.
        const bool gone = kill(children[0], 0) != 0 && errno == ESRCH;
        EXPECT_TRUE(gone) << "the trial process " << children[0] << " still runs";
        if (!gone)
            kill(children[0], SIGKILL);
    }
}

// A trial is bounded by the CPU time it uses, which a busy machine does not
// add to, and one that waits instead of working by the time it takes in all:
// a trial the machine keeps waiting (here 600 ms) past the CPU bound still
// loads. The bounds are shortened from 10 s and 120 s.
TEST(PluginBundleTrial, ATrialIsRefusedForTheCpuTimeItUsesOrForHangingNotForWaiting)
{
    struct Case
    {
        const char* bundle;
        int cpuMilliseconds, wallMilliseconds;
        const char* refusal;  // empty: it loads
    };
    const Case cases[] = {
        {"AxoTestHangOnLoad", 10000, 300, "the trial load did not answer within 300 ms, stuck while the binary loaded"},
        {"AxoTestEntryHangs", 10000, 300, "the trial load did not answer within 300 ms, stuck in AXOPluginMain"},
        {"AxoTestEntrySpins", 300, 20000, "the trial load used 300 ms of CPU without answering, stuck in AXOPluginMain"},
        {"AxoTestEntryWaits", 300, 20000, ""},
        {"AxoTestSynth", PluginBundle::kDefaultTrialCpuMilliseconds, PluginBundle::kDefaultTrialWallMilliseconds, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        PluginBundle trialled;
        trialled.setTrialLimits(c.cpuMilliseconds, c.wallMilliseconds);
        std::string error;
        const bool loaded = trialled.load(bundle(c.bundle), error);
        EXPECT_EQ(trialled.isLoaded(), loaded);
        if (*c.refusal == '\0') {
            EXPECT_TRUE(loaded) << error;
            EXPECT_NE(trialled.entry(), nullptr);
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
}

TEST_F(Axohost, StateFileMessagesNameTheLinesRealFault)
{
    const std::string synth = bundle("AxoTestParameters");
    const std::string header = "axohost-parameters 1\nunique-id 0x41785470\n";
    struct Case
    {
        std::string text;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {header + "   \n\t\nparameter 0 0.25\n  # a comment\r\nprogram 0\r\n", 0, "loaded"},
        {header + "parameter 1 0.5 extra\n", 1, "line 3: extra field 'extra' after 'parameter INDEX VALUE'"},
        {header + "program 0 0\n", 1, "line 3: extra field '0' after 'program NUMBER'"},
        {header + "unique-id\n", 1, "line 3: 'unique-id CODE' is missing a field"},
        {header + "parameter 1\n", 1, "line 3: 'parameter INDEX VALUE' is missing a field"},
        {header + "colour 3\n", 1, "line 3: unknown entry 'colour'"},
        // Lines as a script's: CR or CR LF endings, a byte-order mark first.
        {"axohost-parameters 1\runique-id 0x41785470\rparameter 0 0.25\r", 0, "loaded"},
        {"axohost-parameters 1\r\nunique-id 0x41785470\r\nparameter 0 0.25", 0, "loaded"},
        {"\xEF\xBB\xBF" + header + "parameter 0 0.25\n", 0, "loaded"},
        // Numbers are decimal as written; a NUL ends nothing early.
        {header + "program 0x0\n", 1, "line 3: program out of range"},
        {header + "parameter 0x1 0.25\n", 1, "line 3: parameter index out of range"},
        {header + "parameter 0 0x1p-2\n", 1, "line 3: parameter value must be a number"},
        {header + "parameter 0 0.25\nparameter 1 0.5" + std::string(1, '\0') + "7\n", 1,
         "line 4: a NUL byte at column 16"},
        // The unique-id as written: 0x and at most eight hexadecimal digits.
        {"axohost-parameters 1\nunique-id 0x141785470\n", 1, "line 2: malformed unique-id"},
        {"axohost-parameters 1\nunique-id -0xBE87AB90\n", 1, "line 2: malformed unique-id"},
        {"axohost-parameters 1\nunique-id 41785470\n", 1, "line 2: malformed unique-id"},
        {"axohost-parameters 1\nunique-id 0X41785470\n", 1, "line 2: malformed unique-id"},
        {"axohost-parameters 1\nunique-id 0x\n", 1, "line 2: malformed unique-id"},
        {"axohost-parameters 1\nunique-id 0x41785470\nparameter 0 0.25\n", 0, "loaded"},
        // What the file holds is shown escaped: no terminal control, no
        // second line, no invisible mark.
        {header + "colour\x1B[31m 3\n", 1, "line 3: unknown entry 'colour\\x1B[31m'"},
        {header + "program 0 \xFF\n", 1, "line 3: extra field '\\xFF' after 'program NUMBER'"},
        {header + "\xEF\xBB\xBFprogram 0\n", 1, "line 3: unknown entry '\\xEF\\xBB\\xBFprogram'"},
        {header + "program 0 \x9B\x07\n", 1, "line 3: extra field '\\x9B\\x07'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = scratch.file("values.txt");
        ASSERT_TRUE(writeText(path, c.text));
        const std::string saved = scratch.file("saved.txt");
        const ProgramRun run = axohost({"state", synth, "--load", path, "--save", saved});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.message), std::string::npos) << run.out << run.err;
        if (c.status == 0) {
            EXPECT_NE(textOf(readBytes(saved)).find("parameter 0 0.25\n"), std::string::npos);
        } else {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
        }
    }
}

TEST_F(Axohost, HelpNamesEveryCommandAndEveryScriptWord)
{
    for (const char* command : {"info", "render", "play", "state", "editor"}) {
        const ProgramRun help = axohost({"help", command});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_EQ(help.out, axohost({command, "--help"}).out) << command;
        EXPECT_EQ(help.out.rfind(std::string("usage: axohost ") + command, 0), 0u) << help.out;
    }
    EXPECT_EQ(axohost({"help"}).out, axohost({"--help"}).out);
    const ProgramRun helpOnHelp = axohost({"help", "help"});
    EXPECT_EQ(helpOnHelp.status, 0) << helpOnHelp.err;
    EXPECT_EQ(helpOnHelp.out, axohost({"--help"}).out);
    EXPECT_NE(axohost({"--help"}).out.find("axohost help COMMAND"), std::string::npos);

    // Every key, modifier and button name the script takes is in the help.
    const std::string help = axohost({"editor", "--help"}).out;
    const char* const keys[] = {"return", "tab", "space", "delete", "escape", "left", "right", "up",
                                "down", "home", "end", "pageup", "pagedown", "f1", "f12"};
    const char* const modifiers[] = {"shift", "control", "ctrl", "option", "alt", "command", "cmd"};
    std::vector<EditorScriptStep> steps;
    std::string error;
    for (const char* key : keys) {
        EXPECT_TRUE(parseEditorScript(std::string("key ") + key + "\n", steps, error)) << key << ": " << error;
        EXPECT_NE(help.find(std::string(" ") + key), std::string::npos) << key;
    }
    for (const char* modifier : modifiers) {
        EXPECT_TRUE(parseEditorScript(std::string("key a ") + modifier + "\n", steps, error)) << modifier;
        EXPECT_NE(help.find(std::string(" ") + modifier), std::string::npos) << modifier;
    }
    for (const char* button : {"left", "right", "middle"})
        EXPECT_NE(help.find(std::string(" ") + button), std::string::npos) << button;
}

} // namespace
