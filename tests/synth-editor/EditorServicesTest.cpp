// What the editor asks of the effect beyond the engine's own services: the
// program a value of parameter 43 selects, and the host index of a tag.
#include "SynthHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Quillmark::Oxan;

TEST(EditorServices, EveryProgramValueTheEngineHandsOutNamesItsProgram)
{
    SynthTest::Harness harness;
    Oxan& synth = harness.synth();
    for (int32_t program = 0; program < 128; ++program) {
        synth.setEditorParameter(Quillmark::kProgram, float(program / 127.0));
        const float value = synth.getEditorParameter(Quillmark::kProgram);
        EXPECT_EQ(Oxan::programForValue(value), program);
        // The two roundings the menu and the name field use agree on it.
        EXPECT_EQ(int32_t(value * 127 + 0.5), program);
    }
    EXPECT_EQ(Oxan::programForValue(1.5f), 127);
    EXPECT_EQ(Oxan::programForValue(-0.2f), 0);
    EXPECT_EQ(Oxan::programForValue(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(Oxan::programForValue(0.004f), 1);   // rounded up, as the engine selects
}

TEST(EditorServices, OnlyProgramParametersHaveAHostIndexOnTheEditorChannel)
{
    SynthTest::Harness harness;
    Oxan& synth = harness.synth();
    synth.setEditorParameter(Quillmark::kEditorChannel, 2.f / 15);
    const struct
    {
        int32_t tag;
        int32_t hostIndex;
    } cases[] = {{0, 74}, {16, 90}, {36, 110}, {37, -1}, {38, -1}, {43, -1}, {46, -1}, {1000, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(synth.hostParameterIndex(c.tag), c.hostIndex) << "tag " << c.tag;

    synth.setEditorParameter(Quillmark::kEditorChannel, 14.f / 15);   // 14/15 in floats: still channel 14
    EXPECT_EQ(synth.hostParameterIndex(16), 16 + 37 * 14);
    SynthTest::recordedAutomation().clear();
    synth.setParameterAndNotify(16, 0.25f);
    synth.setParameterAndNotify(44, 0.25f);   // the channel's volume is no host parameter
    ASSERT_EQ(SynthTest::recordedAutomation().size(), 1u);
    EXPECT_EQ(SynthTest::recordedAutomation()[0].index, 16 + 37 * 14);
}

} // namespace
