/*
 * Drives the effect through BassHarness as a host would, using requests, parameter sets and
 * rendered blocks. The tests check the record and identity answers, the program bank, value texts
 * in both directions, out-of-range input, and the excitation tables that Shape fades between. They
 * also check how rate changes, suspends and taken events carry into later blocks. textRequest
 * reads any text request into a buffer filled with a pattern beforehand, and periodOf estimates a
 * string's period from the left channel. Every test builds its own harness, so no state passes
 * from one test to the next.
 */
#include "BassHarness.h"
#include "tests/support/PatternedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The buffer is filled with 'x' and terminated at 255 before the request. A request that writes
// nothing therefore comes back as a run of 255 x's rather than stack contents.
std::string textRequest(BassHarness& bass, int32_t code, int32_t index = 0, intptr_t value = 0)
{
    char text[256];
    std::memset(text, 'x', sizeof(text));
    text[255] = 0;
    bass.request(code, index, value, text);
    return text;
}

TEST(BassEffectTest, RecordAndIdentityAnswers)
{
    BassHarness bass;
    ASSERT_NE(bass.record, nullptr);
    const AxoEffectRecord& record = *bass.record;
    EXPECT_EQ(record.magic, kAxoMagic);
    EXPECT_EQ(record.uniqueId, axoFourCC('a', 'V', 'a', 'S'));
    EXPECT_EQ(record.programCount, 16);
    EXPECT_EQ(record.parameterCount, 6);
    EXPECT_EQ(record.inputCount, 0);
    EXPECT_EQ(record.outputCount, 2);
    EXPECT_NE(record.flags & kAxoFlagInstrument, 0);
    EXPECT_NE(record.flags & kAxoFlagBlockProcess, 0);
    EXPECT_NE(record.flags & kAxoFlagHasEditor, 0);
    EXPECT_EQ(record.flags & kAxoFlagStateData, 0);   // parameters only, no state block

    EXPECT_EQ(textRequest(bass, kAxoRequestGetPluginName), "RQ-7");
    EXPECT_EQ(textRequest(bass, kAxoRequestGetMakerName), "Quillmark");
    EXPECT_EQ(textRequest(bass, kAxoRequestGetProductTitle), "RQ-7 Virtual Instrument");
    EXPECT_EQ(bass.request(kAxoRequestGetVersionNumber), 0x01010133);
    EXPECT_EQ(bass.request(kAxoRequestGetCategory), kAxoCategoryInstrument);

    const struct
    {
        const char* capability;
        intptr_t answer;
    } capabilities[] = {{"receiveAxoEvents", 1}, {"receiveAxoMidiEvent", 1}, {"sendAxoEvents", -1}, {"", -1}};
    for (const auto& c : capabilities) {
        char text[64];
        std::strcpy(text, c.capability);
        EXPECT_EQ(bass.request(kAxoRequestQueryCapability, 0, 0, text), c.answer) << c.capability;
    }

    // Index 2 is past the two outputs and answers 0. The valid pins are labelled from 1, not 0.
    for (int32_t output = 0; output < 3; ++output) {
        AxoPinProperties pin;
        std::memset(&pin, 0, sizeof(pin));
        const intptr_t answer = bass.request(kAxoRequestDescribeOutput, output, 0, &pin);
        EXPECT_EQ(answer, output < 2 ? 1 : 0) << output;
        if (output < 2) {
            EXPECT_EQ(std::string(pin.label), "RQ-7 " + std::to_string(output + 1));
            EXPECT_EQ(pin.flags, 3);
        }
    }
    AxoPinProperties pin;
    // With no inputs, describing input 0 answers 0.
    EXPECT_EQ(bass.request(kAxoRequestDescribeInput, 0, 0, &pin), 0);
    // The editor is closed: the wheel request finds no frame.
    EXPECT_EQ(bass.request(kAxoRequestVendor, kVendorCode, kVendorWheel, nullptr, 1.0f), 0);
}

TEST(BassEffectTest, FactoryProgramsThroughTheHost)
{
    const struct
    {
        const char* name;
        float values[6];
    } programs[16] = {
        {"Bassic Bass", {0.1f, 0.75f, 0.3333f, 0.98f, 0, 0.8f}},
        {"Sustain Bass", {0.602273f, 0.913043f, 0.539535f, 0.98f, 0, 0.8f}},
        {"Round Bass", {0.352273f, 0.956522f, 1, 0.98f, 0, 0.8f}},
        {"Fretless", {1, 0, 1, 0.98f, 0, 0.8f}},
        {"Synthi Bass", {0.113636f, 0.289855f, 0, 0.98f, 0, 0.8f}},
        {"Clavinet", {0.625f, 0.304348f, 0, 0.98f, 1, 0.8f}},
        {"DX Bass", {0.636364f, 0.521739f, 0.404651f, 0.98f, 0.798288f, 0.8f}},
        {"Hollow Bass", {0.715909f, 0.391304f, 0.348837f, 0.98f, 0.244281f, 0.8f}},
        {"Sequenz Bass", {0.136364f, 0, 1, 0.98f, 0.228516f, 0.8f}},
        {"Warm Bass", {0.806818f, 0, 0.404651f, 0.98f, 0.160605f, 0.8f}},
        {"Slap Frets", {0.238636f, 0, 0, 0.98f, 1, 0.8f}},
        {"Buzz Bass", {1, 0.550725f, 0.209302f, 0.98f, 0.419047f, 0.8f}},
        {"Add Chorus", {0.670455f, 0, 0.451163f, 0.98f, 0.833333f, 0.8f}},
        {"Synth Bass 2", {1, 0.304348f, 1, 0.98f, 0.387485f, 0.8f}},
        {"Dark Click", {0.886364f, 0.188406f, 0.386046f, 0.98f, 0.118538f, 0.8f}},
        {"Synth Bass 3", {0.147727f, 1, 0, 0.98f, 0.67823f, 0.8f}},
    };
    BassHarness bass;
    // A new harness starts on program 0.
    EXPECT_EQ(bass.request(kAxoRequestGetProgram), 0);
    EXPECT_EQ(textRequest(bass, kAxoRequestGetProgramName), "Bassic Bass");
    for (int32_t p = 0; p < 16; ++p) {
        EXPECT_EQ(textRequest(bass, kAxoRequestGetProgramNameAt, p), programs[p].name);
        bass.request(kAxoRequestSetProgram, 0, p);
        EXPECT_EQ(bass.request(kAxoRequestGetProgram), p);
        EXPECT_EQ(textRequest(bass, kAxoRequestGetProgramName), programs[p].name);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(bass.getParameter(i), programs[p].values[i]) << "program " << p << " parameter " << i;
    }
    char text[64];
    // Asking for a name outside the 16-program bank answers 0.
    EXPECT_EQ(bass.request(kAxoRequestGetProgramNameAt, 16, 0, text), 0);
    EXPECT_EQ(bass.request(kAxoRequestGetProgramNameAt, -1, 0, text), 0);

    // Programs outside the bank are ignored.
    bass.request(kAxoRequestSetProgram, 0, 3);
    bass.request(kAxoRequestSetProgram, 0, 16);
    bass.request(kAxoRequestSetProgram, 0, -1);
    // Programs 16 and -1 are ignored, so program 3 stays current.
    EXPECT_EQ(bass.request(kAxoRequestGetProgram), 3);

    const struct
    {
        const char* name;
        const char* label;
    } parameters[6] = {{"Damper", ""}, {"PickUp", ""}, {"Pick", ""}, {"Release", ""}, {"Shape", ""}, {"Volume", "dB"}};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(textRequest(bass, kAxoRequestGetParameterName, i), parameters[i].name);
        EXPECT_EQ(textRequest(bass, kAxoRequestGetParameterUnit, i), parameters[i].label);
    }
}

TEST(BassEffectTest, RenamingAndCopyingPrograms)
{
    BassHarness bass;
    char name[64] = "My Bass";
    bass.request(kAxoRequestSetProgram, 0, 2);
    bass.request(kAxoRequestSetProgramName, 0, 0, name);
    EXPECT_EQ(textRequest(bass, kAxoRequestGetProgramName), "My Bass");
    EXPECT_EQ(textRequest(bass, kAxoRequestGetProgramNameAt, 2), "My Bass");

    // "Init" reports its program number.
    std::strcpy(name, "Init");
    bass.request(kAxoRequestSetProgram, 0, 5);
    bass.request(kAxoRequestSetProgramName, 0, 0, name);
    EXPECT_EQ(textRequest(bass, kAxoRequestGetProgramName), "Init 6");
    EXPECT_EQ(textRequest(bass, kAxoRequestGetProgramNameAt, 5), "Init");

    // A long name keeps 63 characters.
    std::string longName(100, 'n');
    char longText[128];
    std::strcpy(longText, longName.c_str());
    bass.effect().setCurrentProgramName(longText);
    char reported[128];
    bass.effect().getCurrentProgramName(reported);
    EXPECT_EQ(std::string(reported), std::string(63, 'n'));

    // Copying to a slot outside the bank fails and changes nothing.
    EXPECT_FALSE(bass.effect().copyProgramTo(16));
    EXPECT_FALSE(bass.effect().copyProgramTo(-1));
    EXPECT_TRUE(bass.effect().copyProgramTo(9));
    // Program 9 now carries the current program's 63-character name.
    bass.effect().getProgramNameAt(0, 9, reported);
    EXPECT_EQ(std::string(reported), std::string(63, 'n'));
    EXPECT_EQ(&bass.effect().program(9).parameter(0), &bass.effect().program(5).parameter(0));
}

TEST(BassEffectTest, ValueTextsBothWays)
{
    BassHarness bass;
    const struct
    {
        int32_t parameter;
        float value;
        const char* text;
    } shown[] = {
        {kDamper, 0.1f, "90"},   {kPickUp, 0.75f, "75"}, {kPick, 0.3333f, "33"}, {kRelease, 0.98f, "2"},
        {kShape, 0.0f, "0"},     {kVolume, 0.8f, "-1.9"}, {kDamper, 1.0f, "0"},   {kVolume, 0.0f, nullptr},
    };
    for (const auto& c : shown) {
        bass.setParameter(c.parameter, c.value);
        const std::string text = textRequest(bass, kAxoRequestGetParameterValueText, c.parameter);
        EXPECT_LE(text.size(), 5u);
        if (c.text) {
            EXPECT_EQ(text, c.text) << c.parameter << " " << c.value;
        }
    }

    const struct
    {
        int32_t parameter;
        const char* text;
        bool accepted;
        float value;   // after the text, when accepted
        const char* shownAfter;
    } typed[] = {
        {kDamper, "90", true, 0.105f, "90"},
        {kPickUp, "75", true, 0.755f, "75"},
        {kRelease, "2", true, 0.985f, "2"},
        {kPick, "100", true, 1.0f, "100"},   // (100 + 0.5) / 100 stays within the range
        {kDamper, "0", true, 1.0f, "0"},
        {kVolume, "-6", true, 0.501187f, "-6.0"},
        {kVolume, "0", true, 1.0f, "0.00"},
        {kVolume, "3", false, 0, nullptr},
        {kVolume, "-97", false, 0, nullptr},
        {kPickUp, "101", false, 0, nullptr},
        {kPickUp, "-1", false, 0, nullptr},
        {kPickUp, "loud", false, 0, nullptr},
        {kPickUp, "", false, 0, nullptr},
        {kPickUp, "99999999999999999999", false, 0, nullptr},
        {6, "50", false, 0, nullptr},
        {-1, "50", false, 0, nullptr},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(std::string(c.text) + " for parameter " + std::to_string(c.parameter));
        const float before = bass.getParameter(c.parameter);
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(bass.request(kAxoRequestSetParameterFromText, c.parameter, 0, text), c.accepted ? 1 : 0);
        if (!c.accepted) {
            // A refused text leaves the stored value exactly as it was.
            EXPECT_EQ(bass.getParameter(c.parameter), before);
            continue;
        }
        EXPECT_NEAR(bass.getParameter(c.parameter), c.value, 1e-6f);
        if (c.shownAfter) {
            EXPECT_EQ(textRequest(bass, kAxoRequestGetParameterValueText, c.parameter), c.shownAfter);
        }
    }
    EXPECT_TRUE(bass.effect().setParameterFromText(kPickUp, nullptr));
}

// Where RQ-7 has no text to give, the host's buffer keeps what it held; where
// it has one, only the text and its terminator are written.
TEST(BassEffectTest, TextRequestsWithoutATextLeaveTheHostsBuffer)
{
    BassHarness bass;
    // Each row gives a request, an index and its expected text. A null text marks a request that
    // has nothing to write, while parameter name 6 still writes an empty text.
    const auto send = [&](int32_t request, int32_t index, char* text) { bass.request(request, index, 0, text); };
    AxoTest::expectTextRequests(send, {
        {kAxoRequestGetParameterValueText, kPickUp, "75"},
        {kAxoRequestGetParameterValueText, kVolume, "-1.9"},
        {kAxoRequestGetParameterValueText, 6, nullptr},
        {kAxoRequestGetParameterValueText, -1, nullptr},
        {kAxoRequestGetParameterValueText, INT32_MIN, nullptr},
        {kAxoRequestGetParameterName, 6, ""},
        {kAxoRequestGetProgramNameAt, 15, "Synth Bass 3"},
        {kAxoRequestGetProgramNameAt, 16, nullptr},
        {kAxoRequestGetProgramNameAt, -1, nullptr},
    });
}

TEST(BassEffectTest, OutOfRangeHostInputIsIgnored)
{
    BassHarness bass;
    // Setting an out-of-range index stores nothing, and reading it gives 0 and an empty name.
    for (const int32_t index : {-1, 6, 1000, INT32_MIN}) {
        bass.setParameter(index, 0.5f);
        EXPECT_EQ(bass.getParameter(index), 0.0f);
        const std::string name = textRequest(bass, kAxoRequestGetParameterName, index);
        EXPECT_EQ(name, "");
    }
    const struct
    {
        float value;
        float stored;
    } values[] = {{-3.0f, 0.0f}, {7.0f, 1.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}};
    for (const auto& c : values) {
        for (int32_t i = 0; i < 6; ++i) {
            bass.setParameter(i, c.value);
            EXPECT_EQ(bass.getParameter(i), c.stored) << i << " " << c.value;
        }
    }
    // A rate reaches the engine at the next block.
    EXPECT_EQ(bass.effect().getSampleRate(), 44100.0f);
    // A zero, negative, NaN or infinite rate is ignored even after a block, so 44100 stays.
    for (const float rate : {0.0f, -48000.0f, NAN, INFINITY}) {
        bass.setSampleRate(rate);
        // A one-frame block with no events is enough for the engine to take up the rate.
        bass.render({}, 1, 1);
        EXPECT_EQ(bass.effect().getSampleRate(), 44100.0f) << rate;
    }
    bass.setSampleRate(48000.0f);
    bass.render({}, 1, 1);
    EXPECT_EQ(bass.effect().getSampleRate(), 48000.0f);
}

TEST(BassEffectTest, ShapeSelectsAPairOfExcitationTables)
{
    BassHarness bass;
    ExcitationFader& fader = *bass.effect().excitationFader();
    ASSERT_EQ(fader.tableCount, 5);
    const struct
    {
        float value;
        int32_t pair;
        int32_t position;
    } cases[] = {{0.3f, 1, 51}, {0.2499f, 0, 254}, {1.0f, 3, 254}, {0.0f, 0, 0}, {0.5f, 2, 0}};
    for (const auto& c : cases) {
        bass.setParameter(kShape, c.value);
        bass.render({}, 1, 1);   // the engine takes the value at the next block
        const float* const shape = bass.effect().shape();
        const float upper = c.position / 256.0f;
        // The sample points include 819 and 820, where table 2's ramp starts, and 2047, next to
        // the middle where table 1 turns.
        for (const int32_t i : {0, 819, 820, 2047, 4095}) {
            const float expected = (1.0f - upper) * fader.tables[c.pair][i] + upper * fader.tables[c.pair + 1][i];
            EXPECT_FLOAT_EQ(shape[i], expected) << "shape " << c.value << " at " << i;
        }
    }
    // The five tables themselves.
    EXPECT_EQ(fader.tables[0][100], 0.5f);
    EXPECT_EQ(fader.tables[1][0], 0.0f);                 // (triangle -1 + 1) / 2
    EXPECT_EQ(fader.tables[1][2047], fader.tables[1][2048]);
    EXPECT_EQ(fader.tables[2][819], 0.0f);               // the ramp waits at -1
    EXPECT_NEAR(fader.tables[2][820], (2.5f * 820 / 4096 - 1 + 1) * 0.5f, 1e-6f);
    EXPECT_NEAR(fader.tables[3][4095], (2.0f * 4095 / 4096) * 0.6f, 1e-6f);
    // Table 4 stays within [0, 0.7] at every sample.
    for (int32_t i = 0; i < 4096; ++i) {
        ASSERT_GE(fader.tables[4][i], 0.0f);
        ASSERT_LE(fader.tables[4][i], 0.7f);
    }
}

// A host restoring a long parameter list sets Shape many times before it
// plays: the table is rendered once, for the last value, whether the first
// block comes before or after resuming.
TEST(BassEffectTest, ShapeSetsWhileSuspendedRenderTheTableOnce)
{
    BassHarness once;
    // The reference harness sets Shape once, to 0.3. The output with the table rendered once must
    // match this exactly.
    once.setParameter(kShape, 0.3f);
    const BassHarness::Stereo expected = once.render({noteOnAt(0, 40)}, 256, 64);
    for (const bool resume : {false, true}) {
        BassHarness bass;
        // The count is taken after construction, so only renders caused by the sets and the block
        // are counted.
        const uint32_t before = bass.effect().shapeRenderCount();
        // 20000 sets cycling through 0 to 0.999 stand in for a long restore.
        for (int32_t i = 0; i < 20000; ++i)
            bass.setParameter(kShape, float(i % 1000) / 1000.0f);
        bass.setParameter(kShape, 0.3f);
        if (resume)
            bass.request(kAxoRequestSetActive, 0, 1);
        const BassHarness::Stereo out = bass.render({noteOnAt(0, 40)}, 256, 64);
        // Exactly one table render happens across all the sets and the first block, with or
        // without the resume.
        EXPECT_EQ(bass.effect().shapeRenderCount() - before, 1u) << "resumed " << resume;
        EXPECT_EQ(out.left, expected.left) << "resumed " << resume;
        EXPECT_EQ(out.right, expected.right) << "resumed " << resume;
    }
}

// The lag at which the left channel best repeats itself: the string's period.
int32_t periodOf(const std::vector<float>& samples, int32_t from, int32_t shortest, int32_t longest)
{
    // For each lag it sums the squared differences between the signal and itself shifted by that
    // lag, over 2048 samples starting at from. The smallest sum wins, and a tie keeps the shorter
    // lag. samples must hold at least from + 2048 + longest values: 4060 with the arguments used
    // below, within the 8192 rendered.
    int32_t best = shortest;
    double bestDistance = 1e300;
    for (int32_t lag = shortest; lag <= longest; ++lag) {
        double distance = 0.0;
        for (int32_t n = from; n < from + 2048; ++n) {
            const double d = double(samples[size_t(n)]) - samples[size_t(n + lag)];
            distance += d * d;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = lag;
        }
    }
    return best;
}

// A host that sets the rate while running and never suspends again: the next
// block already plays at the new rate, its strings tuned to it.
TEST(BassEffectTest, ARateGivenWhileResumedTunesTheNextBlock)
{
    BassHarness reference;   // given 88.2 kHz before it ever played
    reference.setSampleRate(88200.0f);
    reference.request(kAxoRequestSetActive, 0, 1);
    const BassHarness::Stereo expected = reference.render({noteOnAt(0, 40)}, 8192, 256);

    BassHarness bass;
    bass.request(kAxoRequestSetActive, 0, 1);
    // The first note is released at sample 2000, before the rate changes.
    const BassHarness::Stereo before = bass.render({noteOnAt(0, 40), noteOffAt(2000, 40)}, 8192, 256);
    bass.setSampleRate(88200.0f);
    // The block size is given again along with the rate, and it must be kept.
    bass.request(kAxoRequestSetBlockSize, 0, 256);
    const BassHarness::Stereo after = bass.render({noteOnAt(0, 40)}, 8192, 256);
    // The block after the change must equal, bit for bit, a harness that had 88.2 kHz from the
    // start.
    EXPECT_EQ(after.left, expected.left);
    EXPECT_EQ(after.right, expected.right);
    // Twice the rate, twice the samples per cycle.
    const int32_t oldPeriod = periodOf(before.left, 512, 100, 1500);
    const int32_t newPeriod = periodOf(after.left, 512, 100, 1500);
    // Doubling the rate from 44.1 to 88.2 kHz doubles the period in samples. A ratio within 0.02
    // of 2 is accepted.
    EXPECT_NEAR(double(newPeriod) / oldPeriod, 2.0, 0.02) << oldPeriod << " then " << newPeriod;
    EXPECT_EQ(bass.effect().getBlockSize(), 256);
}

// A string held while the host gives another rate, and never suspends: from
// the next block it plays the period and length of a string started at the
// new rate, and sounds on where it was.
TEST(BassEffectTest, AStringHeldAcrossARateGivenWhileResumedKeepsItsPitch)
{
    struct Case
    {
        float from;
        float to;
    };
    // The cases cover a small rise, more than doubling the rate, and a fall.
    for (const Case c : {Case{44100.0f, 48000.0f}, Case{44100.0f, 96000.0f}, Case{48000.0f, 22050.0f}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        BassHarness fresh;
        fresh.setSampleRate(c.to);
        fresh.request(kAxoRequestSetActive, 0, 1);
        const BassHarness::Stereo expected = fresh.render({noteOnAt(0, 40)}, 8192, 256);

        BassHarness held;
        held.setSampleRate(c.from);
        held.request(kAxoRequestSetActive, 0, 1);
        const BassHarness::Stereo before = held.render({noteOnAt(0, 40)}, 4096, 256);
        held.setSampleRate(c.to);
        const BassHarness::Stereo after = held.render({}, 8192, 256);
        ASSERT_NE(held.newestVoice(), nullptr);
        // After the change, the held voice's loop length equals that of a string started at the
        // new rate.
        EXPECT_EQ(held.newestVoice()->loopLength, fresh.newestVoice()->loopLength);
        const int32_t period = periodOf(expected.left, 512, 100, 1500);
        // The held string's period lands within one sample of the new string's period.
        EXPECT_NEAR(periodOf(after.left, 512, 100, 1500), period, 1);
        // No jump: the first samples at the new rate go on from the last ones before.
        const auto loudest = [](const std::vector<float>& samples, size_t from, size_t count) {
            float peak = 0.0f;
            for (size_t n = from; n < from + count; ++n)
                peak = std::max(peak, std::fabs(samples[n]));
            return peak;
        };
        // end is the loudest sample over the last two periods before the change.
        const float end = loudest(before.left, before.left.size() - 2 * size_t(period), 2 * size_t(period));
        // The window after the change is scaled by the rate ratio. From 44100 to 96000, for
        // example, it covers 2 × period × 96000 / 44100 samples. The peak must stay within 10% of
        // end, so there is no jump or drop.
        EXPECT_NEAR(loudest(after.left, 0, 2 * size_t(period) * size_t(c.to) / size_t(c.from)), end, end * 0.1);
    }
}

// Events taken (request 25) and then a suspend before their block: the
// strings ring on through a suspend, so the block after the resume plays every
// event at its sample, the note among them too, as if no suspend had come
// between; what they change is read back at once.
TEST(BassEffectTest, EventsTakenBeforeASuspendAreHeardAfterTheResume)
{
    // Controllers 100 and 104 set Pick and Shape, as the reads below show.
    const std::vector<TimedMidi> lasting = {
        controllerAt(0, 100, 20),    // Pick
        controllerAt(10, 104, 90),   // Shape
        controllerAt(20, 64, 127),   // sustain pedal down
        controllerAt(30, 7, 60),     // channel volume
        {40, 0xe0, 0, 100},          // pitch bend up
    };
    std::vector<TimedMidi> taken = lasting;
    // Key 30 is the only note in the taken events, so the run without it tells whether it is
    // heard.
    taken.push_back(noteOnAt(50, 30));
    // A note and its release in the next block: the pedal holds it, the bend retunes it.
    const std::vector<TimedMidi> note = {noteOnAt(0, 40), noteOffAt(1000, 40)};

    BassHarness straight;   // no suspend between the events and their block
    straight.request(kAxoRequestSetActive, 0, 1);
    straight.sendEvents(taken, 0);
    const BassHarness::Stereo expected = straight.render(note, 4096, 256);
    BassHarness withoutTheNote;
    withoutTheNote.request(kAxoRequestSetActive, 0, 1);
    withoutTheNote.sendEvents(lasting, 0);
    // The output without key 30 must differ, so the comparison below really checks that the note
    // survives the suspend.
    ASSERT_NE(withoutTheNote.render(note, 4096, 256).left, expected.left) << "key 30 is heard";

    BassHarness bass;
    bass.request(kAxoRequestSetActive, 0, 1);
    bass.sendEvents(taken, 0);
    bass.request(kAxoRequestSetActive, 0, 0);
    // The controller values are readable at once, while suspended, as value / 127.
    EXPECT_EQ(bass.getParameter(kPick), 20.0f / 127.0f);
    EXPECT_EQ(bass.getParameter(kShape), 90.0f / 127.0f);
    bass.request(kAxoRequestSetActive, 0, 1);
    const BassHarness::Stereo out = bass.render(note, 4096, 256);
    // The block after the resume equals, bit for bit, a run with no suspend.
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.right, expected.right);
    EXPECT_EQ(bass.getParameter(kPick), 20.0f / 127.0f);

    // A value the host sets after the suspend wins over the controller taken before it.
    bass.sendEvents({controllerAt(0, 100, 5)}, 0);
    bass.request(kAxoRequestSetActive, 0, 0);
    bass.setParameter(kPick, 0.9f);
    bass.request(kAxoRequestSetActive, 0, 1);
    bass.render({}, 64, 64);
    // Both the host-side value and the effect's own value hold the 0.9 set after the suspend.
    EXPECT_EQ(bass.getParameter(kPick), 0.9f);
    EXPECT_EQ(bass.effect().parameterValue(kPick), 0.9f);
}

TEST(BassEffectTest, FaderMovesThroughThePairsPassByPass)
{
    ExcitationFader fader;
    float* tables[3];
    // Three tables of four samples are filled with 0, 1 and 2, so every output sample shows the
    // blend's value directly.
    for (int32_t t = 0; t < 3; ++t) {
        tables[t] = new float[4];
        std::fill(tables[t], tables[t] + 4, static_cast<float>(t));
        EXPECT_TRUE(fader.addTable(tables[t], 4, 2));
    }
    float out[4];
    // Pair (0, 1) at upper weights 0 and 0.5, then pair (1, 2); then it turns
    // round and stays within the tables.
    const float expectedPasses[] = {0.0f, 0.5f, 1.0f, 1.5f};
    for (const float expected : expectedPasses) {
        ASSERT_TRUE(fader.renderShape(out, 4));
        EXPECT_FLOAT_EQ(out[0], expected);
        EXPECT_FLOAT_EQ(out[3], expected);
    }
    // After that, every pass stays within the tables' range and on pair 0 or 1.
    for (int32_t pass = 0; pass < 10; ++pass) {
        ASSERT_TRUE(fader.renderShape(out, 4));
        EXPECT_GE(out[0], 0.0f);
        EXPECT_LE(out[0], 2.0f);
        EXPECT_GE(fader.pair, 0);
        EXPECT_LE(fader.pair, 1);
    }
    // The weight rises linearly from 0 at the start to 1 at the end and is 0 before the start: (15
    // - 10) / (20 - 10) = 0.5.
    EXPECT_EQ(ExcitationFader::rampWeight(5, 10, 20), 0.0f);
    EXPECT_EQ(ExcitationFader::rampWeight(15, 10, 20), 0.5f);
    EXPECT_EQ(ExcitationFader::rampWeight(20, 10, 20), 1.0f);

    ExcitationFader single;
    float* lone = new float[4]();
    single.addTable(lone, 4, 2);
    // A fader with a single table has no pair to blend, and renderShape returns false.
    EXPECT_FALSE(single.renderShape(out, 4));
}

} // namespace
