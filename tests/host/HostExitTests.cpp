// How axohost ends, as a shell runs it: short of memory, with its standard
// streams closed or full, with processes a bundle started that left its
// trial, ended by an instrument mid-render, and the names and words its
// messages quote.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kAxohost = AXO_BINARY_DIR "/bin/axohost";
const std::string kCorvina = AXO_BUNDLE_DIR "/Corvina.bundle";
const std::string kRq7 = AXO_BUNDLE_DIR "/RQ-7.bundle";
const std::string kCorvinaGolden = AXO_SOURCE_DIR "/tests/synth-editor/golden/corvina-panel.png";

std::string testBundle(const char* name)
{
    return std::string(AXO_TEST_BUNDLE_DIR) + "/" + name + ".bundle";
}

std::string textOf(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The lines of standard error that are axohost's (a sanitizer build may add a
// report of its own).
std::string hostLines(const std::string& err)
{
    std::string lines;
    for (size_t at = 0; at < err.size();) {
        const size_t end = std::min(err.find('\n', at), err.size() - 1) + 1;
        if (err.compare(at, 7, "axohost") == 0)
            lines.append(err, at, end - at);
        at = end;
    }
    return lines;
}

// `command` run by /bin/sh with axohost as $0 and the arguments as "$@".
ProgramRun shell(const std::string& command, const std::vector<std::string>& arguments,
                 const std::string& folder = std::string())
{
    std::vector<std::string> words = {"-c", command, kAxohost};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runProgram("/bin/sh", words, folder);
}

// ---------------------------------------------------------------------------
// Out of memory
// ---------------------------------------------------------------------------

// Under an address-space limit anywhere from where the program barely starts
// to where the editor has all it needs, the editor command runs out of memory
// in the trial load, the bundle's constructors, the platform's start-up, its
// fonts and bitmaps, the drawing or the PNG encoder. Each run either writes
// the snapshot the editor shows or ends with the one line and leaves no file.
TEST(AxohostExits, AnEditorShortOfMemoryEndsInOneLineAndLeavesNoFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime needs more address space than the limits leave";
#endif
    struct Case
    {
        std::string bundle;
        std::string script;  // empty: none
        std::string golden;  // what a snapshot written must be, when known
        int fromKiB, toKiB, stepKiB;
    };
    // RQ-7's text field draws with a font of the platform's own.
    const std::string typing = "click 380 220\nkey tab\nkey tab\nkey tab\nkey tab\nkey tab\nkey delete\n"
                               "type 40\nkey return\nidle 100\n";
    const Case cases[] = {
        {kCorvina, "", kCorvinaGolden, 20480, 43008, 1024},
        {kRq7, typing, "", 20480, 25600, 512},
    };
    constexpr size_t kAtOnce = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        int outOfMemory = 0;
        struct Run
        {
            int limit;
            ScratchFolder folder;
            std::unique_ptr<RunningProgram> program;
        };
        std::vector<int> limits;
        for (int limit = c.fromKiB; limit <= c.toKiB; limit += c.stepKiB)
            limits.push_back(limit);
        for (size_t first = 0; first < limits.size(); first += kAtOnce) {
            std::vector<Run> runs(std::min(kAtOnce, limits.size() - first));
            for (size_t i = 0; i < runs.size(); ++i) {
                Run& run = runs[i];
                run.limit = limits[first + i];
                std::vector<std::string> arguments = {"-c", "ulimit -v " + std::to_string(run.limit) +
                                                                " && exec \"$0\" \"$@\"",
                                                      kAxohost, "editor", c.bundle, "--snapshot", "out.png"};
                if (!c.script.empty()) {
                    ASSERT_TRUE(writeText(run.folder.file("steps.txt"), c.script));
                    arguments.insert(arguments.end(), {"--script", "steps.txt"});
                }
                run.program = std::make_unique<RunningProgram>("/bin/sh", arguments, run.folder.folder());
                ASSERT_TRUE(run.program->started());
            }
            for (Run& run : runs) {
                SCOPED_TRACE("ulimit -v " + std::to_string(run.limit));
                const ProgramRun ran = run.program->finish(3000);
                // Below the program's own libraries, the system's loader refuses to start it.
                if (ran.status == 127 && ran.err.find("error while loading shared libraries") != std::string::npos)
                    continue;
                ASSERT_TRUE(ran.exitedNormally) << "ended by signal " << ran.signal << ": " << ran.err;
                std::vector<std::string> left = folderEntries(run.folder.folder());
                left.erase(std::remove(left.begin(), left.end(), "steps.txt"), left.end());
                if (ran.status == 0) {
                    EXPECT_EQ(left, std::vector<std::string> {"out.png"});
                    if (!c.golden.empty()) {
                        EXPECT_EQ(readBytes(run.folder.file("out.png")), readBytes(c.golden));
                    }
                    continue;
                }
                ++outOfMemory;
                EXPECT_EQ(ran.status, 1);
                EXPECT_EQ(ran.err, "axohost: out of memory\n");
                EXPECT_EQ(left, std::vector<std::string> {});
            }
        }
        EXPECT_GT(outOfMemory, 0) << "no limit was tight enough to matter";
    }
}

// ---------------------------------------------------------------------------
// Standard streams
// ---------------------------------------------------------------------------

// Started with some of descriptors 0 to 2 closed, as `<&- >&- 2>&-` leaves
// them, a command works as it would with them open: nothing it opens takes
// their place (the trial load's report, the file it writes).
TEST(AxohostExits, ClosedStandardStreamsLeaveACommandWorkingAsItWould)
{
    const ScratchFolder folder;
    const std::string synth = testBundle("AxoTestSynth");
    struct Case
    {
        const char* closing;  // the shell's redirections
        std::vector<std::string> arguments;
        const char* written;  // the file the command writes, or null
    };
    const Case cases[] = {
        {"<&- >&-", {"info", kRq7}, nullptr},
        {">&- 2>&-", {"info", synth}, nullptr},
        {"<&- >&- 2>&-", {"info", synth}, nullptr},
        {"<&- 2>&-", {"play", synth, "--out", "played.wav"}, "played.wav"},
        {"<&- >&- 2>&-", {"state", synth, "--save", "saved.state"}, "saved.state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.closing) + " " + c.arguments[0]);
        const ProgramRun run = shell(std::string("exec \"$0\" \"$@\" ") + c.closing, c.arguments, folder.folder());
        ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(hostLines(run.err), "");
        if (c.written == nullptr)
            continue;
        // The same file as a run with every stream open writes.
        const std::string again = std::string("again-") + c.written;
        const ProgramRun open = runProgram(kAxohost, {c.arguments[0], c.arguments[1], c.arguments[2], again},
                                           folder.folder());
        ASSERT_EQ(open.status, 0) << open.err;
        EXPECT_EQ(readBytes(folder.file(c.written)), readBytes(folder.file(again)));
    }
}

// Output that cannot be written (a full disk, a file size limit) is a
// failure as for the standard tools: one line and status 1, not lost in silence.
TEST(AxohostExits, StandardOutputThatCannotBeWrittenFailsInOneLine)
{
    const ScratchFolder folder;
    const std::string full = "exec \"$0\" \"$@\" >/dev/full";
    const std::string noSpace = "No space left on device";
    struct Case
    {
        std::string command;
        std::vector<std::string> arguments;
        std::string reason;
    };
    const Case cases[] = {
        {full, {"info", testBundle("AxoTestSynth")}, noSpace},
        {full, {"info", kCorvina}, noSpace},  // more than one buffer of it
        {full, {"help"}, noSpace},
        {full, {"render", "--help"}, noSpace},
        {full, {"state", testBundle("AxoTestSynth"), "--save", "saved.state"}, noSpace},
        {full, {"editor", kCorvina, "--snapshot", "knob.png", "--script", AXO_SOURCE_DIR "/host/examples/corvina-cutoff.txt"},
         noSpace},
        // The shell's limit binds the file standard output writes, not the pipe of its error.
        {"ulimit -f 8 && exec \"$0\" \"$@\" >info.txt", {"info", kCorvina}, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.arguments[0]);
        const ProgramRun run = shell(c.command, c.arguments, folder.folder());
        ASSERT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(hostLines(run.err), "axohost: cannot write standard output: " + c.reason + "\n");
    }
}

// ---------------------------------------------------------------------------
// Processes that leave the trial's group
// ---------------------------------------------------------------------------

// Running, and not a zombie that its parent has yet to reap.
bool processRuns(int process)
{
    const std::string stat = textOf(readBytes("/proc/" + std::to_string(process) + "/stat"));
    const size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

// A process the bundle starts in its trial load that then leaves the trial's
// process group (a new session, a group of its own, a daemon's double fork)
// ends with the trial as well: when the trial answers, and when axohost is
// ended by a signal while the trial hangs.
TEST(AxohostExits, AProcessThatLeavesTheTrialsGroupEndsWithTheTrial)
{
    struct Case
    {
        const char* how;
        const char* at;
        int signal;  // sent to axohost while the trial hangs; 0: the trial answers
    };
    const Case cases[] = {
        {"setsid", "load", 0},   {"setpgid", "load", 0},    {"daemon", "load", 0},
        {"setsid", "unload", 0}, {"daemon", "unload", 0},   {"setsid", "load", SIGTERM},
        {"daemon", "load", SIGINT}, {"setpgid", "load", SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " at " + c.at + (c.signal != 0 ? std::string(", ") + strsignal(c.signal) : ""));
        const ScratchFolder folder;
        const std::string pidFile = folder.file("started.pid");
        std::vector<std::string> arguments = {"AXO_TEST_ESCAPE_PID_FILE=" + pidFile,
                                              std::string("AXO_TEST_ESCAPE_HOW=") + c.how,
                                              std::string("AXO_TEST_ESCAPE_AT=") + c.at};
        if (c.signal != 0)
            arguments.push_back("AXO_TEST_ESCAPE_HANG=1");
        arguments.insert(arguments.end(), {kAxohost, "info", testBundle("LeavesItsGroup")});
        RunningProgram info("/usr/bin/env", arguments);
        ASSERT_TRUE(info.started());
        std::string written;
        for (int look = 0; look < 500 && (written.empty() || written.back() != '\n'); ++look) {
            written = textOf(readBytes(pidFile));
            if (written.empty() || written.back() != '\n')
                usleep(10000);
        }
        const int started = std::atoi(written.c_str());
        if (c.signal != 0 && started > 0) {
            ASSERT_EQ(kill(info.processId(), c.signal), 0);
        }
        const ProgramRun run = info.finish(1000);
        ASSERT_GT(started, 0) << "the bundle started no process: " << run.err;
        if (c.signal != 0)
            EXPECT_EQ(run.signal, c.signal) << run.err;
        else
            EXPECT_EQ(run.status, 1) << run.err;  // the bundle gives no instrument
        bool running = processRuns(started);
        for (int look = 0; look < 100 && running; ++look) {
            usleep(10000);
            running = processRuns(started);
        }
        EXPECT_FALSE(running) << "the process " << started << " that the bundle started still runs";
        if (running)
            kill(started, SIGKILL);
    }
}

// ---------------------------------------------------------------------------
// An instrument that ends the process
// ---------------------------------------------------------------------------

// The environment a case gives axohost, and the sanitizer's options of the
// test's own run with two of its own: a fault ends the process by a signal
// under the address sanitizer too (its report would exit with status 1), and
// a preloaded library may come before the sanitizer's runtime.
std::string withSanitizerOptions(const std::string& environment)
{
    return environment + " ASAN_OPTIONS=" + sanitizerOptionsBesideAPreload(":abort_on_error=1");
}

// The preload that steps in at the temporary file, taking `step`.
std::string atTemporaryFile(const char* step)
{
    return std::string("LD_PRELOAD=") + AXO_TEST_AT_TEMPORARY_FILE + " AXO_TEST_AT_TEMPORARY_FILE=" + step;
}

// What axohost says when a test instrument's thread calls exit(3).
constexpr char kInstrumentExitLine[] =
    "axohost: the instrument ended the process with exit status 3 before the command was done\n";

// A command ended before it was done: by `signal` (0: it exited with status 1)
// with `line` on standard error.
void expectEndedBy(const ProgramRun& run, int signal, const std::string& line)
{
    if (signal != 0) {
        EXPECT_FALSE(run.exitedNormally) << "status " << run.status << ": " << run.err;
#if !defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reports a fault and ends the process its own way.
        EXPECT_EQ(run.signal, signal) << run.err;
#endif
    } else {
        EXPECT_TRUE(run.exitedNormally) << "ended by signal " << run.signal;
        EXPECT_EQ(run.status, 1);
    }
    EXPECT_EQ(hostLines(run.err), line);
}

// As expectEndedBy(), and `target` in the folder as it was, with nothing
// beside it.
void expectEndedLeavingTheTarget(const ProgramRun& run, int signal, const std::string& line,
                                 const ScratchFolder& folder, const std::string& target, const std::string& contents)
{
    expectEndedBy(run, signal, line);
    EXPECT_EQ(folderEntries(folder.folder()), std::vector<std::string> {target});
    EXPECT_EQ(textOf(readBytes(folder.file(target))), contents);
}

// An instrument that ends axohost in the middle of a render, by a fault on
// the stack it used up or by calling exit: the temporary file goes all the
// same, and the file the render would have replaced stays as it was.
TEST(AxohostExits, AnInstrumentThatEndsTheProcessMidRenderLeavesTheOldTarget)
{
    struct Case
    {
        const char* bundle;
        int signal;        // the one axohost ends by; 0: it exits with status 1...
        const char* line;  // ...and this line
    };
    const Case cases[] = {
        {"AxoTestOverflowMidRender", SIGSEGV, ""},
        {"AxoTestExitMidRender", 0, kInstrumentExitLine},
    };
    const std::string precious = "precious";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        const ScratchFolder folder;
        ASSERT_TRUE(writeText(folder.file("out.wav"), precious));
        // A stack of a known size to overflow, and no core file.
        RunningProgram play("/bin/sh",
                            {"-c", "ulimit -c 0 && ulimit -s 4096 && exec env " + withSanitizerOptions("") +
                                       " \"$0\" \"$@\"",
                             kAxohost, "play", testBundle(c.bundle), "--out", "out.wav"},
                            folder.folder());
        ASSERT_TRUE(play.started());
        expectEndedLeavingTheTarget(play.finish(3000), c.signal, c.line, folder, "out.wav", precious);
    }
}

// An end that begins as the temporary file is made: an instrument's thread
// ending the process as the instrument opens (by exit, or by a fault), the
// open returning once the end has begun and processes the instrument started
// keep it busy; and a terminating signal, handled on another thread, sent as
// the file of a short save is about to be made, or once it is made and not
// yet armed for removal. Every run leaves the old target as it was and
// nothing beside it, and its status says that the command was not done.
TEST(AxohostExits, AnEndThatBeginsWhileAFileIsMadeLeavesTheOldTarget)
{
    const std::string asMade = atTemporaryFile("term-as-made");
    const std::string onceMade = atTemporaryFile("term-once-made");
    struct Case
    {
        const char* bundle;
        const char* command;     // "play" or "state"
        const char* environment; // beside the file the trial marks, when not empty
        int runs;
        int signal;              // the one axohost ends by; 0: it exits with status 1...
        const char* line;        // ...and this line
    };
    const Case cases[] = {
        {"AxoTestThreadExitsAtOpen", "play", "", 20, 0, kInstrumentExitLine},
        {"AxoTestThreadFaultsAtOpen", "play", "", 20, SIGSEGV, ""},
        {"AxoTestSynth", "state", asMade.c_str(), 5, SIGTERM, ""},
        {"AxoTestSynth", "state", onceMade.c_str(), 5, SIGTERM, ""},
    };
    const std::string precious = "precious";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bundle) + " " + c.environment);
        const std::string target = std::string(c.command) == "play" ? "out.wav" : "out.state";
        for (int run = 0; run < c.runs; ++run) {
            SCOPED_TRACE(run);
            const ScratchFolder folder;
            const ScratchFolder marks;
            ASSERT_TRUE(writeText(folder.file(target), precious));
            expectEndedLeavingTheTarget(
                shell(std::string("ulimit -c 0 && exec env AXO_TEST_LOADED_ONCE_FILE=\"") + marks.file("loaded") +
                          "\" " + withSanitizerOptions(c.environment) + " \"$0\" \"$@\"",
                      {c.command, testBundle(c.bundle), std::string(c.command) == "play" ? "--out" : "--save", target},
                      folder.folder()),
                c.signal, c.line, folder, target, precious);
        }
    }
}

// An end that begins while the finished file is renamed into place: a
// terminating signal handled on another thread, or an exit or a fault on a
// thread that is not the host's. The thread that renamed waits for the end
// rather than going on to end as if the command were done, so every run ends
// with the end's own status and no word of success, the new file in place
// and nothing beside it.
TEST(AxohostExits, AnEndThatBeginsWhileTheFileIsRenamedEndsWithItsOwnStatus)
{
    const std::vector<std::string> save = {"state", testBundle("AxoTestSynth"), "--save", "out.state"};
    const ScratchFolder reference;
    ASSERT_EQ(runProgram(kAxohost, save, reference.folder()).status, 0);
    const std::vector<uint8_t> saved = readBytes(reference.file("out.state"));
    struct Case
    {
        const char* step;  // of the preload
        int signal;        // the one axohost ends by; 0: it exits with status 1...
        const char* line;  // ...and this line
    };
    const Case cases[] = {
        {"term-as-renamed", SIGTERM, ""},
        {"exit-as-renamed", 0, kInstrumentExitLine},
        {"fault-as-renamed", SIGSEGV, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        for (int run = 0; run < 12; ++run) {
            SCOPED_TRACE(run);
            const ScratchFolder folder;
            ASSERT_TRUE(writeText(folder.file("out.state"), "precious"));
            const ProgramRun ended = shell(
                "ulimit -c 0 && exec env " + withSanitizerOptions(atTemporaryFile(c.step)) + " \"$0\" \"$@\"", save,
                folder.folder());
            expectEndedBy(ended, c.signal, c.line);
            EXPECT_EQ(ended.out, "");
            EXPECT_EQ(folderEntries(folder.folder()), std::vector<std::string> {"out.state"});
            EXPECT_EQ(readBytes(folder.file("out.state")), saved);
        }
    }
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

// A backslash in a name is shown doubled, so that a name holding the four
// characters \x1B reads otherwise than one holding an escape.
TEST(AxohostExits, ABackslashInANameIsShownDoubled)
{
    const ScratchFolder folder;
    const std::string synth = testBundle("AxoTestSynth");
    struct Case
    {
        std::vector<std::string> arguments;
        std::string out, err;  // found in each
    };
    const Case cases[] = {
        {{"render", synth, "--midi", "\\x1B[31m.mid", "--out", "x.wav"}, "", "'\\\\x1B[31m.mid'"},
        {{"render", synth, "--midi", "\x1B[31m.mid", "--out", "x.wav"}, "", "'\\x1B[31m.mid'"},
        {{"play", synth, "--out", "a\\b.wav"}, "to a\\\\b.wav\n", "wrote a\\\\b.wav: "},
        {{"info", synth, "--a\\b"}, "", "unknown option '--a\\\\b'"},
        {{"state", synth, "--load", "\\\\none"}, "", "'\\\\\\\\none'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ProgramRun run = runProgram(kAxohost, c.arguments, folder.folder());
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

// A word a message quotes shows its first 256 bytes, never part of a
// character, and an ellipsis: the line stays a line, however long the word.
TEST(AxohostExits, AMessageQuotesTheStartOfALongWord)
{
    const ScratchFolder folder;
    const std::string synth = testBundle("AxoTestSynth");
    const std::string huge(4u << 20, 'w');
    const std::string shown = std::string(256, 'w') + "...'";
    // 255 bytes hold a and 127 letters of two bytes; the 128th would pass 256.
    std::string accented = "a";
    for (int i = 0; i < 200; ++i)
        accented += "\xC3\xA9";
    ASSERT_TRUE(writeText(folder.file("huge.txt"), huge + " 1 2\n"));
    ASSERT_TRUE(writeText(folder.file("accented.txt"), accented + "\n"));
    ASSERT_TRUE(writeText(folder.file("huge.state"), "axohost-parameters 1\n" + huge + " 1\n"));
    const std::string argument(100000, 'w');
    struct Case
    {
        std::vector<std::string> arguments;
        std::string quoted;  // found in the message
    };
    const Case cases[] = {
        {{"editor", testBundle("AxoTestEditor"), "--snapshot", "x.png", "--script", "huge.txt"}, "'" + shown},
        {{"editor", testBundle("AxoTestEditor"), "--snapshot", "x.png", "--script", "accented.txt"},
         "'" + accented.substr(0, 255) + "...'"},
        {{"state", testBundle("AxoTestParameters"), "--load", "huge.state"}, "'" + shown},
        {{"info", synth, "--" + argument}, "'--" + std::string(254, 'w') + "...'"},
        {{argument}, "'" + shown},
        {{"render", synth, "--midi", argument, "--out", "x.wav"}, "'" + shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments.back().substr(0, 20) : ""));
        const ProgramRun run = runProgram(kAxohost, c.arguments, folder.folder());
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(c.quoted), std::string::npos) << run.err.substr(0, 2000);
        EXPECT_LT(run.err.size(), 1000u) << run.err.substr(0, 2000);
    }
}

} // namespace
