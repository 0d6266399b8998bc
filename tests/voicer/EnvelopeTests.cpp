// Envelopes: the time law, the curve tables, segment lengths for a table of
// settings, the renderers, and the runner's stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "synth/dsp/ADSR.h"

using namespace Quillmark;

namespace {

// The block size used by run and by the fixture's buffer.
constexpr int32_t kBlock = 64;

// Renders count samples through the runner in blocks, returning every value.
std::vector<float> run(ADSRProcessor& runner, int32_t count, int32_t block = kBlock)
{
    std::vector<float> values;
    // The last chunk is shorter: a count of 100 with block 64 renders 64, then 36.
    for (int32_t done = 0; done < count; done += block) {
        float* buffer = nullptr;
        double level = 0.0;
        const int32_t frames = std::min(block, count - done);
        // True means frames samples were written to buffer. False means the block is constant at
        // level, so that value is repeated to keep one entry per sample either way.
        if (runner.render(&buffer, &level, frames, false)) {
            values.insert(values.end(), buffer, buffer + frames);
        } else {
            values.insert(values.end(), static_cast<size_t>(frames), static_cast<float>(level));
        }
    }
    return values;
}

TEST(EnvelopeTimeLaw, SecondsFromSettings)
{
    ADSR envelope(0, 44100.0);
    struct TimeCase
    {
        float setting;
        float seconds;
    };
    // Both 0 and 0.0005 give zero seconds. The curve grows steeply toward 10 s at 1.0, and 0.5
    // gives about 1.0135 s. The tolerance is 0.00005 s.
    const TimeCase cases[] = {{0.0f, 0.0f}, {0.0005f, 0.0f}, {1.0f, 10.0f}, {0.5f, 1.0135f},
                              {0.2f, 0.04916f}, {0.15f, 0.01901f}};
    for (const TimeCase& test : cases)
        EXPECT_NEAR(envelope.timeFromParameter(test.setting), test.seconds, 0.00005) << test.setting;
}

TEST(EnvelopeCurves, EndPointsOfTheSharedTables)
{
    ADSR envelope(0, 44100.0);
    const float* const rise = envelopeRiseTable();
    const float* const fall = envelopeFallTable();
    EXPECT_EQ(rise[0], 0.0f);
    // The rise curve is not linear: halfway through, at index 2048, it is already near 0.9.
    EXPECT_NEAR(rise[2048], 0.8987, 0.0001);
    // The last five entries are exactly 1, and index 4096 is read, so the table holds at least
    // 4097 entries.
    for (int32_t i = 4092; i <= 4096; ++i)
        EXPECT_EQ(rise[i], 1.0f) << i;
    EXPECT_EQ(fall[0], 1.0f);
    EXPECT_EQ(fall[4095], 0.0f);
    // The loop reads rise[i + 1] up to i = kCurveTableLength - 1. The fall table must be the exact
    // complement of the rise table, and the rise table must never decrease.
    for (int32_t i = 0; i < kCurveTableLength; ++i) {
        ASSERT_EQ(fall[i], 1.0f - rise[i]);
        ASSERT_LE(rise[i], rise[i + 1]);
    }
}

TEST(EnvelopeSegments, LengthsForSettings)
{
    struct SegmentCase
    {
        const char* name;
        bool oxan;
        double rate;
        float attack, decay, release;
        int32_t attackLength, decayLength, releaseLength;
    };
    // An attack of -1 skips the setters, so the first row checks the constructor defaults. 2167 is
    // about 0.0492 s (the 0.2 setting) times 44100, truncated; 44695 is 1.0135 s times 44100;
    // 441000 is 10 s times 44100. OxanADSR floors decay at 2 samples and release at 838, or 200 at
    // 8000 Hz.
    const SegmentCase cases[] = {
        {"defaults", false, 44100.0, -1, -1, -1, 0, 2167, 2167},
        {"decay 0 acts as 0.2", false, 44100.0, 0.0f, 0.0f, 0.0f, 0, 2167, 2167},
        {"one second", false, 44100.0, 0.5f, 0.5f, 0.5f, 44695, 44695, 44695},
        {"synth minimums", true, 44100.0, 0.0f, 0.0f, 0.0f, 0, 2, 838},
        {"synth release at least 200 samples", true, 8000.0, 0.0f, 0.0f, 0.0f, 0, 2, 200},
        {"synth one second", true, 44100.0, 0.5f, 0.5f, 0.5f, 44695, 44695, 44695},
        {"synth longest", true, 44100.0, 1.0f, 1.0f, 1.0f, 441000, 441000, 441000},
    };
    for (const SegmentCase& test : cases) {
        SCOPED_TRACE(test.name);
        ADSR plain(0, 44100.0);
        OxanADSR oxan(0, 44100.0);
        // Both classes are driven through the same ADSR reference, so one table of cases checks
        // each of them.
        ADSR& envelope = test.oxan ? static_cast<ADSR&>(oxan) : plain;
        // Every envelope is built at 44100 and the rate is changed afterwards, so the 8000 Hz row
        // depends on setSampleRate recomputing the lengths.
        envelope.setSampleRate(test.rate);
        if (test.attack >= 0.0f) {
            envelope.setAttack(test.attack);
            envelope.setDecay(test.decay);
            envelope.setRelease(test.release);
        }
        EXPECT_EQ(envelope.getAttackLength(), test.attackLength);
        EXPECT_EQ(envelope.getDecayLength(), test.decayLength);
        EXPECT_EQ(envelope.getReleaseLength(), test.releaseLength);
        // The cached sums must agree with the per-segment getters.
        EXPECT_EQ(envelope.attackDecayLength, test.attackLength + test.decayLength);
        EXPECT_EQ(envelope.totalLength, test.attackLength + test.decayLength + test.releaseLength);
    }
}

class EnvelopeRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        envelope.setBufferSize(kBlock);
        envelope.setAttack(0.3f);    // 0.19 s each
        envelope.setDecay(0.3f);
        envelope.setSustain(0.5f);
        envelope.setRelease(0.3f);
    }
    OxanADSR envelope{0, 44100.0};
    ADSRProcessor runner{&envelope};
};

TEST_F(EnvelopeRunner, AttackAndDecayInOneBlockEndInSustain)
{
    // The buffer is enlarged so that a single render covers the whole attack and decay plus 10
    // samples of sustain.
    const int32_t length = envelope.attackDecayLength;
    envelope.setBufferSize(length + 10);
    runner.trigger();
    const std::vector<float> values = run(runner, length + 10, length + 10);
    EXPECT_EQ(runner.getStage(), kEnvelopeSustain);
    EXPECT_EQ(values.front(), 0.0f);
    // The last attack sample equals the rise table entry at the truncated index (attackLength - 1)
    // * attackStep.
    EXPECT_EQ(values[static_cast<size_t>(envelope.attackLength - 1)],
              envelopeRiseTable()[static_cast<int32_t>((envelope.attackLength - 1) * envelope.attackStep)]);
    for (size_t i = static_cast<size_t>(length); i < values.size(); ++i)
        EXPECT_EQ(values[i], 0.5f);
    float* buffer = nullptr;
    double level = 0.0;
    // Once in sustain, render writes no samples and answers false, giving the level only.
    EXPECT_FALSE(runner.render(&buffer, &level, kBlock, false)) << "a constant block in sustain";
    EXPECT_DOUBLE_EQ(level, 0.5);
}

TEST_F(EnvelopeRunner, ReleaseInTheAttackStartsFromTheLastValue)
{
    runner.trigger();
    // Stopping halfway through the attack leaves a value that is neither zero nor the sustain, so
    // a jump to either on release would show.
    const std::vector<float> attack = run(runner, envelope.attackLength / 2);
    const float last = attack.back();
    ASSERT_GT(last, 0.0f);
    ASSERT_NE(last, 0.5f);
    runner.release(false);
    const std::vector<float> release = run(runner, kBlock);
    EXPECT_EQ(runner.getStage(), kEnvelopeRelease);
    // The release starts exactly at the last attack value, with no jump.
    EXPECT_EQ(release.front(), last);
    EXPECT_LT(release.back(), last);
}

TEST_F(EnvelopeRunner, RepeatedReleases)
{
    runner.trigger();
    // One block past attack and decay puts the runner in sustain before the release.
    run(runner, envelope.attackDecayLength + kBlock);
    runner.release(false);
    const std::vector<float> early = run(runner, 5 * kBlock);
    runner.release(false);
    const std::vector<float> later = run(runner, kBlock);
    // The second normal release continues the falling curve, so its first value is below the first
    // release's first value.
    EXPECT_LT(later.front(), early.front()) << "a second normal release does not restart";

    const float before = later.back();
    runner.release(true);
    const std::vector<float> fast = run(runner, kBlock);
    EXPECT_LE(fast.front(), before);
    // A fast release starts within 1% below the runner's current value. It runs for the length of
    // the 0.2 setting, while the stored release setting stays 0.3.
    EXPECT_GT(fast.front(), before * 0.99f) << "a fast release restarts from the runner's own value";
    EXPECT_EQ(envelope.getRelease(), 0.3f) << "the kept setting comes back after the block";
    // timeFromParameter(0.2) is about 0.0492 s, which is about 2167 samples at 44100, much shorter
    // than the 0.3 release. After that many samples the runner must be idle.
    const int32_t fastLength = static_cast<int32_t>(envelope.timeFromParameter(0.2f) * 44100.0);
    run(runner, fastLength);
    EXPECT_EQ(runner.getStage(), kEnvelopeIdle) << "ended with the fast setting's length";
}

TEST_F(EnvelopeRunner, ReleaseKeepsItsCourseWhenAttackOrDecayChange)
{
    runner.trigger();
    run(runner, envelope.attackDecayLength + kBlock);
    runner.release(false);
    std::vector<float> values = run(runner, 4 * kBlock);
    // Lengthening attack and decay during the release must not change its course. The values may
    // never rise and must end at exactly zero.
    envelope.setAttack(0.9f);
    envelope.setDecay(0.9f);
    const std::vector<float> after = run(runner, envelope.getReleaseLength());
    values.insert(values.end(), after.begin(), after.end());
    for (size_t i = 1; i < values.size(); ++i)
        ASSERT_LE(values[i], values[i - 1]) << "no swell at " << i;
    EXPECT_EQ(values.back(), 0.0f);
    EXPECT_EQ(runner.getStage(), kEnvelopeIdle);

    runner.release(false);
    // Releasing an idle runner changes nothing: it goes on rendering zeros.
    EXPECT_EQ(run(runner, kBlock), std::vector<float>(kBlock, 0.0f)) << "a finished envelope stays silent";
}

// The end falls where the release, or a decay to nothing, ends, whatever the
// blocks: the runner reports how much of its last block came after it.
TEST_F(EnvelopeRunner, EndsWhereTheSoundEndsAndTellsHowMuchOfTheBlockFollowed)
{
    // past counts the samples of the final block that fall after the end. With past = 1, the first
    // run stops 63 samples short of the release's end, so the next 64-sample block ends it with 1
    // sample to spare.
    for (const int32_t past : {0, 1, kBlock - 1}) {
        SCOPED_TRACE(past);
        runner.trigger();
        run(runner, envelope.attackDecayLength);
        runner.release(false);
        run(runner, envelope.getReleaseLength() - (kBlock - past));
        EXPECT_EQ(runner.getStage(), kEnvelopeRelease);
        // silentTail stays zero while the sound has not yet ended.
        EXPECT_EQ(runner.silentTail, 0);
        run(runner, kBlock);
        EXPECT_EQ(runner.getStage(), kEnvelopeIdle);
        EXPECT_EQ(runner.silentTail, past);
    }
    // With sustain at zero, the decay itself ends the envelope, so it goes straight from
    // attack-decay to idle with no release.
    envelope.setSustain(0.0f);
    for (const int32_t past : {0, 1, kBlock - 1}) {
        SCOPED_TRACE(past);
        runner.trigger();
        run(runner, envelope.attackDecayLength - (kBlock - past));
        EXPECT_EQ(runner.getStage(), kEnvelopeAttackDecay);
        run(runner, kBlock);
        EXPECT_EQ(runner.getStage(), kEnvelopeIdle);
        EXPECT_EQ(runner.silentTail, past);
    }
    // A sustain set to nothing while sustaining ends the envelope at its next block.
    envelope.setSustain(0.5f);
    runner.trigger();
    run(runner, envelope.attackDecayLength);
    EXPECT_EQ(runner.getStage(), kEnvelopeSustain);
    envelope.setSustain(0.0f);
    run(runner, kBlock);
    EXPECT_EQ(runner.getStage(), kEnvelopeIdle);
    // The whole block comes after the end, so silentTail equals kBlock.
    EXPECT_EQ(runner.silentTail, kBlock);
}

TEST_F(EnvelopeRunner, BlocksLongerThanTheBufferNeverWritePastIt)
{
    // The sanitizer build catches a write past the 64-sample buffer.
    runner.trigger();
    float* buffer = nullptr;
    double level = 0.0;
    // 1000 and 5000 frames exceed the 64-sample buffer. render still answers true, and position
    // advances by the full request.
    EXPECT_TRUE(runner.render(&buffer, &level, 1000, false));
    EXPECT_EQ(runner.position, 1000);
    runner.release(false);
    EXPECT_TRUE(runner.render(&buffer, &level, 5000, false));
    ADSR plain(0, 44100.0);
    plain.setBufferSize(16);
    plain.renderBlock(0, 4000, 1.0);
    // The second call starts at attackDecayLength, the start of sustain, on a 16-sample buffer.
    plain.renderBlock(plain.attackDecayLength, 4000, 1.0);
}

TEST(EnvelopeRunnerWithoutBuffer, RendersNothing)
{
    OxanADSR envelope(0, 44100.0);
    ADSRProcessor runner(&envelope);
    ADSRProcessor orphan(nullptr);
    // The buffer pointer is preset to non-null junk and the level to 1, so the test can see that
    // render clears both. This envelope was never given a buffer size.
    float* buffer = reinterpret_cast<float*>(&envelope);
    double level = 1.0;
    runner.trigger();
    EXPECT_FALSE(runner.render(&buffer, &level, 64, true));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(level, 0.0);
    orphan.trigger();
    // A runner with no envelope at all also answers false.
    EXPECT_FALSE(orphan.render(&buffer, &level, 64, true));
}

TEST(EnvelopeBuffer, GrowsOnlyAndIsAligned)
{
    ADSR envelope(0, 44100.0);
    // No buffer exists until the first setBufferSize.
    EXPECT_EQ(envelope.buffer, nullptr);
    envelope.setBufferSize(100);
    float* const first = envelope.buffer;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    // Shrinking keeps the same memory and only changes the reported size. Growing may move the
    // buffer, but it stays 16-byte aligned.
    envelope.setBufferSize(50);
    EXPECT_EQ(envelope.buffer, first);
    EXPECT_EQ(envelope.getBufferSize(), 50);
    envelope.setBufferSize(400);
    EXPECT_EQ(envelope.getBufferSize(), 400);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(envelope.buffer) % 16, 0u);
}

// The renderers take samples four at a time where they can; one at a time
// they must give the same values and the same level answers, across the
// segments' ends, for odd starts and counts.
TEST(EnvelopeOxanRenderer, SameSamplesInAnyBlockSize)
{
    struct Settings
    {
        float attack, decay, sustain, release, factor;
    };
    const Settings table[] = {
        {0.05f, 0.08f, 0.4f, 0.06f, 0.7f},
        {0.0f, 0.02f, 0.0f, 0.0f, 1.0f},   // no attack, a decay to nothing, the shortest release
        {0.07f, 0.0f, 1.0f, 0.1f, 0.3f},
    };
    for (const Settings& settings : table) {
        OxanADSR envelope(0, 44100.0);
        envelope.setBufferSize(256);
        envelope.setAttack(settings.attack);
        envelope.setDecay(settings.decay);
        envelope.setSustain(settings.sustain);
        envelope.setRelease(settings.release);
        envelope.setLevelFactor(settings.factor);
        // Attack and decay up to the release's start, then the release and past its end.
        const int32_t ends[2] = {envelope.attackDecayLength, envelope.releaseLength + 300};
        for (int32_t part = 0; part < 2; ++part) {
            const auto render = [&](int32_t block, int32_t first) {
                std::vector<float> values;
                std::vector<double> levels;
                for (int32_t position = first; position < ends[part];) {
                    const int32_t count = std::min(block, ends[part] - position);
                    // Each block pushes two levels: the render call's answer and lastLevel. Only
                    // part 0's answer is compared below; lastLevel is compared in both parts.
                    levels.push_back(part == 0 ? envelope.renderBlock(position, count, 0.8)
                                               : envelope.renderRelease(position, count, 0.8));
                    levels.push_back(envelope.lastLevel);
                    values.insert(values.end(), envelope.buffer, envelope.buffer + count);
                    position += count;
                }
                return std::make_pair(values, levels);
            };
            // A start of 3 shifts every block off the four-sample grouping, so the edge handling
            // is exercised.
            for (int32_t first : {0, 3}) {
                // The one-sample run is the reference. Its levels hold two entries per sample.
                const auto single = render(1, first);
                for (int32_t block : {5, 64, 256}) {
                    const auto blocked = render(block, first);
                    ASSERT_EQ(blocked.first.size(), single.first.size());
                    for (size_t n = 0; n < single.first.size(); ++n)
                        ASSERT_EQ(blocked.first[n], single.first[n]) << part << ", block " << block << ", sample " << n;
                    // A block's level is its last sample's, and so is the attack and decay's answer.
                    for (size_t b = 0; b < blocked.second.size() / 2; ++b) {
                        // This is the index of block b's last sample in the reference. With block
                        // 64, b = 0 gives 63. The final partial block is clamped to the last
                        // sample.
                        const size_t last = std::min((b + 1) * static_cast<size_t>(block), single.first.size()) - 1;
                        if (part == 0) {
                            EXPECT_EQ(blocked.second[2 * b], single.second[2 * last]) << "block " << block;
                        }
                        EXPECT_EQ(blocked.second[2 * b + 1], single.second[2 * last + 1]) << part << ", block " << block;
                    }
                }
            }
        }
    }
}

TEST(EnvelopeBaseRenderer, AttackDecaySustainAndRelease)
{
    ADSR envelope(0, 1000.0);
    envelope.setBufferSize(2048);
    // At 1000 Hz the lengths stay small: 1.0135 s is 1013 samples. Decay and release keep their
    // defaults.
    envelope.setAttack(0.5f);       // 1013 samples at 1 kHz
    envelope.setSustain(0.25f);
    envelope.setLevelFactor(2.0f);
    const int32_t end = envelope.attackDecayLength;
    // The answer is the plain sustain level, 0.25, while the samples carry the level factor: 0.25
    // times 2 gives 0.5.
    const double answer = envelope.renderBlock(0, end + 8, 0.0);
    EXPECT_EQ(envelope.buffer[0], 0.0f);
    EXPECT_DOUBLE_EQ(answer, 0.25);
    EXPECT_FLOAT_EQ(envelope.buffer[end + 7], 0.5f) << "sustain times the level factor";
    // Starting at attackDecayLength with level 0.25, the block opens at 0.5 and has fallen below
    // it by its sixteenth sample, while the answer stays 0.25.
    const double kept = envelope.renderBlock(end, 16, 0.25);
    EXPECT_DOUBLE_EQ(kept, 0.25);
    EXPECT_FLOAT_EQ(envelope.buffer[0], 0.5f);
    EXPECT_LT(envelope.buffer[15], 0.5f);
}

}  // namespace
