// Both instruments' editors through 'axohost editor' with a short script
// each (clicks, a drag, typing, idling), as a user runs them. The
// ThreadSanitizer build runs these too: the host must exit cleanly after
// unloading a bundle, and any report in the run fails it.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void expectCleanRun(const std::string& bundle, const std::string& script, const std::string& expectedOut)
{
    ScratchFolder scratch;
    const ProgramRun run = runEditorScript(scratch, bundle, "script", script);
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expectedOut);
}

// The cutoff turned, then a name typed into the program's field.
TEST(AxohostEditorRun, Corvina)
{
    expectCleanRun(AXO_BUNDLE_DIR "/Corvina.bundle",
                   "down 48 424\ndrag 52 408\ndrag 60 410\nup 60 410\n"
                   "click 714 74\ntype  Dark\nkey return\nidle 200\n",
                   "begin 16\nautomation 16 0.544356\nautomation 16 0.642289\nend 16\n");
}

// Volume turned, then Shape typed into its read-out.
TEST(AxohostEditorRun, RQ7)
{
    expectCleanRun(AXO_BUNDLE_DIR "/RQ-7.bundle",
                   "down 192 213\ndrag 196 214\ndrag 202 222\nup 202 222\n"
                   "click 380 220\nkey tab\nkey tab\nkey tab\nkey tab\nkey tab\nkey delete\ntype 40\nkey return\n"
                   "idle 200\n",
                   "begin 5\nautomation 5 0.488841\nautomation 5 0.582889\nautomation 5 0.822175\nend 5\n"
                   "automation 4 0.000000\nautomation 4 0.405000\n");
}

} // namespace
