// axohost end to end with a bundle that lies (AxoTestLiar.cpp): counts it
// raises once the host has checked them, pointers to memory that is not
// there, texts longer than any the interface names, values a state file does
// not hold. Each run is the built program as a shell runs
// `NAME=VALUE... axohost ...`.
#include "host/HostedInstrument.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kAxohost = AXO_BINARY_DIR "/bin/axohost";
const std::string kLiar = std::string(AXO_TEST_BUNDLE_DIR) + "/AxoTestLiar.bundle";

// A run takes a tenth of a second or less (the sanitizer's, a second), many
// times that on a machine shared with other builds; one that runs away, as
// one that believed a raised count did, is ended after five seconds (twenty
// under the sanitizer). What it printed or wrote shows the fault in any case.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kWatchdogPolls = 2000;
#else
constexpr int kWatchdogPolls = 500;
#endif

// What the liar saves when it tells no lie about its values.
const std::string kPlainState =
    "axohost-parameters 1\nunique-id 0x41784C69\nprogram 0\nparameter 0 0.5\nparameter 1 0.5\n";

std::string textOf(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The lines of `text` that begin with `start`.
size_t linesBeginning(const std::string& text, const std::string& start)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size();) {
        count += text.compare(at, start.size(), start) == 0 ? 1 : 0;
        const size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return count;
}

// The lines the host wrote, without what a sanitizer build's runtime adds
// below them (its report of the suppressions it used); a report of a fault
// shows in the status.
std::string hostLines(const std::string& text)
{
    std::string lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, 7, "axohost") == 0)
            lines += text.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return lines;
}

class AxohostTrust : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.folder().empty());
        SmfTrack notes;
        notes.event(0, {0x90, 60, 100}).event(480, {0x80, 60, 0}).endOfTrack();
        midiPath = scratch.file("note.mid");
        ASSERT_TRUE(writeBytes(midiPath, smfFile(0, 480, {notes})));
    }

    // `environment` as NAME=VALUE words; a host still running after the
    // watchdog is ended, and the run says it did not exit. Only the host's
    // own lines are kept of its standard error.
    ProgramRun axohost(const std::vector<std::string>& environment, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> words = environment;
        words.push_back(kAxohost);
        words.insert(words.end(), arguments.begin(), arguments.end());
        RunningProgram running("/usr/bin/env", words);
        ProgramRun run = running.finish(kWatchdogPolls);
        run.err = hostLines(run.err);
        return run;
    }

    ScratchFolder scratch;
    std::string midiPath;
};

// A count the record raises to one past its bound, at the open or at any
// later moment, through every command that sizes or loops by it: at the open
// it is refused in one line; later, the count taken at the open is the one
// used, and nothing runs away.
TEST_F(AxohostTrust, ACountRaisedAfterTheOpenIsNeverUsed)
{
    struct Count
    {
        const char* name;
        const char* line;  // how info lists each one
        int first;
        int bound;
    };
    const Count counts[] = {
        {"programs", "program ", 2, 1 << 20},
        {"parameters", "parameter ", 2, 1 << 20},
        {"inputs", "input ", 1, 1024},
        {"outputs", "output ", 2, 1024},
    };
    const char* const moments[] = {"0", "10", "11", "12", "name", "get"};
    const std::string script = scratch.file("param.txt");
    ASSERT_TRUE(writeText(script, "param 2 0.5\n"));
    const std::vector<std::string> entries = folderEntries(scratch.folder());
    const std::string wav = scratch.file("out.wav");
    const std::string saved = scratch.file("out.state");
    for (const Count& c : counts) {
        std::vector<std::string> commands = {"info", "render", "save"};
        if (std::string(c.name) == "parameters")
            commands.push_back("editor");
        for (const char* moment : moments) {
            for (const std::string& command : commands) {
                SCOPED_TRACE(std::string(c.name) + " raised at " + moment + ", " + command);
                std::vector<std::string> environment = {"AXO_LIAR_RAISE=" + std::string(c.name) + "@" + moment};
                std::vector<std::string> arguments = {"info", kLiar};
                if (command == "render")
                    arguments = {"render", kLiar, "--midi", midiPath, "--out", wav, "--tail", "0.1"};
                if (command == "save")
                    arguments = {"state", kLiar, "--save", saved};
                if (command == "editor") {
                    environment.push_back("AXO_LIAR_RECT=good");
                    arguments = {"editor", kLiar, "--snapshot", scratch.file("out.png"), "--script", script};
                }
                const ProgramRun run = axohost(environment, arguments);
                EXPECT_TRUE(run.exitedNormally) << "the host crashed or ran away (signal " << run.signal << ")";
                if (std::string(moment) == "0") {
                    EXPECT_EQ(run.status, 1);
                    EXPECT_EQ(run.err, "axohost: the instrument's effect record gives " + std::to_string(c.bound + 1) +
                                           " " + c.name + " (this host takes 0 to " + std::to_string(c.bound) +
                                           ")\n");
                    EXPECT_EQ(run.out, "");
                } else if (command == "info") {
                    EXPECT_EQ(run.status, 0) << run.err;
                    EXPECT_NE(run.out.find(std::string(c.name) + ": " + std::to_string(c.first) + "\n"),
                              std::string::npos);
                    EXPECT_EQ(linesBeginning(run.out, c.line), size_t(c.first));
                } else if (command == "render") {
                    EXPECT_EQ(run.status, 0) << run.err;
                    EXPECT_EQ(readAudioFile(wav).channels, 2);
                    std::remove(wav.c_str());
                } else if (command == "save") {
                    EXPECT_EQ(run.status, 0) << run.err;
                    EXPECT_EQ(textOf(readBytes(saved)), kPlainState);
                    std::remove(saved.c_str());
                } else {
                    EXPECT_EQ(run.status, 1);
                    EXPECT_EQ(run.err, "axohost: script " + script + ", line 1: the instrument has no parameter 2\n");
                }
                EXPECT_EQ(folderEntries(scratch.folder()), entries);
                std::remove(scratch.file("out.png").c_str());
            }
        }
    }
}

// State blocks and editor rectangles at memory that is not there, or only
// half: each is refused in one line, also where process_vm_readv is refused
// (as a seccomp filter or a container profile refuses it), and one that is
// all there is taken in either case.
TEST_F(AxohostTrust, PointersToMemoryNotThereAreRefusedAlsoWhereProcessVmReadvIs)
{
    const std::string preloaded[] = {
        "LD_PRELOAD=" AXO_TEST_REFUSE_VM_READ,
        "ASAN_OPTIONS=" + sanitizerOptionsBesideAPreload(),
    };
    const std::vector<std::vector<std::string>> conditions = {
        {},
        {preloaded[0], preloaded[1], "AXO_TEST_VM_READ_ERROR=EPERM"},
        {preloaded[0], preloaded[1], "AXO_TEST_VM_READ_ERROR=ENOSYS"},
    };
    const std::vector<std::string> entries = folderEntries(scratch.folder());
    const std::string saved = scratch.file("out.state");
    const std::string png = scratch.file("out.png");
    for (const std::vector<std::string>& condition : conditions) {
        for (const char* where : {"bad", "half", "none", "kernel", "good"}) {
            for (const bool state : {true, false}) {
                SCOPED_TRACE(std::string(state ? "state block " : "rectangle ") + where +
                             (condition.empty() ? "" : ", " + condition.back()));
                std::vector<std::string> environment = condition;
                environment.push_back((state ? "AXO_LIAR_STATE=" : "AXO_LIAR_RECT=") + std::string(where));
                const std::string written = state ? saved : png;
                const ProgramRun run =
                    axohost(environment, {state ? "state" : "editor", kLiar, state ? "--save" : "--snapshot", written});
                EXPECT_TRUE(run.exitedNormally) << "the host crashed (signal " << run.signal << ")";
                if (std::string(where) == "good") {
                    EXPECT_EQ(run.status, 0) << run.err;
                    const size_t size = readBytes(written).size();
                    EXPECT_TRUE(state ? size == 4096 : size > 0) << size;
                    std::remove(written.c_str());
                    continue;
                }
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(run.err, state ? "axohost: the instrument's state block of 4096 bytes is not all there to read\n"
                                         : "axohost: the instrument's editor rectangle (request 13) is not all there "
                                           "to read\n");
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(folderEntries(scratch.folder()), entries);
                std::remove(written.c_str());
            }
        }
    }
}

// A name (request 45) or a parameter's name (request 8) of 300 characters,
// far past the 63 and 8 the interface gives them, is shown; one that fills
// the host's whole buffer is refused in one line.
TEST_F(AxohostTrust, TextsPastTheInterfacesLengthsAreShownUntilTheyFillTheHostsBuffer)
{
    const size_t filling = HostedInstrument::kTextRoom - 1;
    struct Case
    {
        const char* variable;
        size_t length;
        std::string shown;  // empty when refused
        const char* request;
    };
    const Case cases[] = {
        {"AXO_LIAR_NAME_LENGTH", 300, "name: " + std::string(300, 'A') + "\n", "45 (index 0)"},
        {"AXO_LIAR_PARAMETER_NAME_LENGTH", 300, "parameter 1: name \"" + std::string(300, 'P') + "\"", "8 (index 1)"},
        {"AXO_LIAR_NAME_LENGTH", filling, "", "45 (index 0)"},
        {"AXO_LIAR_PARAMETER_NAME_LENGTH", filling, "", "8 (index 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + std::to_string(c.length));
        const ProgramRun run = axohost({std::string(c.variable) + "=" + std::to_string(c.length)}, {"info", kLiar});
        EXPECT_TRUE(run.exitedNormally) << "the host crashed (signal " << run.signal << ")";
        if (!c.shown.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "axohost: the instrument's text for request " + std::string(c.request) + " fills all " +
                               std::to_string(HostedInstrument::kTextRoom) + " bytes the host gave it\n");
        // The instrument's own names are all taken before anything prints.
        if (std::string(c.request) == "45 (index 0)") {
            EXPECT_EQ(run.out, "");
        }
    }
}

// What `state --save` writes, `state --load` reads back: a value outside 0
// to 1 (NaN among them) or a current program the instrument does not have is
// refused in one line that names it, and the file already there stays.
TEST_F(AxohostTrust, ASaveWritesOnlyWhatALoadReadsBack)
{
    struct Case
    {
        const char* lie;
        const char* refusal;  // null when saved
    };
    const Case cases[] = {
        {"AXO_LIAR_VALUE=nan", "parameter 1 of the instrument reads nan, not a value from 0 to 1"},
        {"AXO_LIAR_VALUE=5", "parameter 1 of the instrument reads 5, not a value from 0 to 1"},
        {"AXO_LIAR_VALUE=-0.25", "parameter 1 of the instrument reads -0.25, not a value from 0 to 1"},
        {"AXO_LIAR_VALUE=1.00000012", "parameter 1 of the instrument reads 1.00000012, not a value from 0 to 1"},
        {"AXO_LIAR_PROGRAM=2", "the instrument's current program is 2, not one from 0 to 1"},
        {"AXO_LIAR_PROGRAM=-1", "the instrument's current program is -1, not one from 0 to 1"},
        {"AXO_LIAR_VALUE=1", nullptr},
        {"AXO_LIAR_VALUE=0", nullptr},
        {"AXO_LIAR_PROGRAM=1", nullptr},
    };
    const std::string saved = scratch.file("bank.state");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lie);
        ASSERT_TRUE(writeText(saved, "kept\n"));
        const std::vector<std::string> entries = folderEntries(scratch.folder());
        const ProgramRun save = axohost({c.lie}, {"state", kLiar, "--save", saved});
        EXPECT_TRUE(save.exitedNormally) << "the host crashed (signal " << save.signal << ")";
        if (c.refusal != nullptr) {
            EXPECT_EQ(save.status, 1);
            EXPECT_EQ(save.err, "axohost: " + std::string(c.refusal) + " that a state file holds\n");
            EXPECT_EQ(save.out, "");
            EXPECT_EQ(textOf(readBytes(saved)), "kept\n");
            EXPECT_EQ(folderEntries(scratch.folder()), entries);
            continue;
        }
        EXPECT_EQ(save.status, 0) << save.err;
        const ProgramRun load = axohost({}, {"state", kLiar, "--load", saved});
        EXPECT_EQ(load.status, 0) << load.err << textOf(readBytes(saved));
    }
}

} // namespace
