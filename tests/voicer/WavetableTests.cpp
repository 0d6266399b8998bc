// Wavetables: the single tables, table choice by harmonic count and frequency,
// phase lookup, the shapes of the sets, the fast build against the reference,
// and the bank's reference count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "synth/dsp/Wavetables.h"

using namespace Quillmark;

namespace {

// The sine checks below compare floats exactly against std::sin of angles built from this value.
constexpr double kTwoPi = 6.283185308;

// A block stores its sets one after another, each set holding kTablesPerSet tables of
// kWavetableLength floats, so table t of set s starts at (s * kTablesPerSet + t) *
// kWavetableLength.
const float* blockTable(const std::vector<float>& block, int32_t set, int32_t table)
{
    return block.data() + (static_cast<size_t>(set) * kTablesPerSet + table) * kWavetableLength;
}

// Each test acquires and releases the bank exactly once, which brings the reference count back to
// 0 for WavetableBankCount, since that test asserts 0 at its start.
class WavetableBank : public ::testing::Test
{
protected:
    void SetUp() override { acquireWavetableBank(); }
    void TearDown() override { releaseWavetableBank(); }
};

TEST_F(WavetableBank, SineAndTriangleTables)
{
    const float* const sine = sineTable();
    EXPECT_EQ(sine[0], 0.0f);
    // Entry 1024 is a quarter of the 4096-entry period, where the sine peaks.
    EXPECT_EQ(sine[1024], static_cast<float>(std::sin(1024 * (kTwoPi / 4096))));
    const float* const triangle = triangleTable();
    // The triangle rises by 1/1024 per entry, from -1 at entry 0 through 0 at 1024 to 1023/1024 at
    // 2047, then mirrors itself, so entry 2048 equals entry 2047 and entry 4095 equals entry 0.
    EXPECT_EQ(triangle[0], -1.0f);
    EXPECT_EQ(triangle[4095], -1.0f);
    EXPECT_EQ(triangle[2047], 1023.0f / 1024.0f);
    EXPECT_EQ(triangle[2048], 1023.0f / 1024.0f);
    EXPECT_EQ(triangle[1024], 0.0f);
}

TEST_F(WavetableBank, TableForHarmonicsPicksTheLargestLimitNotAboveTheCount)
{
    const WavetableSet* const set = wavetableSet(2);
    ASSERT_NE(set, nullptr);
    struct ChoiceCase
    {
        int32_t harmonics;
        int32_t table;  // -1: the sine table
    };
    // The lowest harmonic count that picks a table is 2 for table 0, 48 for table 8 and 400 for
    // table 15; counts below 2 fall back to the sine, and every count from 400 up stays on table
    // 15.
    const ChoiceCase cases[] = {{0, -1}, {1, -1}, {2, 0}, {3, 0}, {47, 7}, {48, 8},
                                {399, 14}, {400, 15}, {100000, 15}};
    for (const ChoiceCase& test : cases) {
        SCOPED_TRACE(test.harmonics);
        const float* const expected = test.table < 0 ? sineTable() : set->tables[test.table];
        EXPECT_EQ(set->tableForHarmonics(test.harmonics), expected);
    }
}

TEST_F(WavetableBank, SelectWavetableByFrequency)
{
    const float rate = 44100.0f;
    for (int32_t wave = kWaveTriangle; wave <= kWavePulse23; ++wave) {
        // 11100 Hz lies just above 44100 / 4 = 11025, and 22050 is half the rate, so both give the
        // sine for every wave and for either flag.
        EXPECT_EQ(selectWavetable(wave, false, 11100.0, rate), sineTable()) << "above a quarter of the rate";
        EXPECT_EQ(selectWavetable(wave, true, 22050.0, rate), sineTable());
    }
    EXPECT_EQ(selectWavetable(kWaveTriangle, false, 440.0, rate), triangleTable());
    // The 50 harmonics in the note are 22050 / 440 = 50.1 rounded down, which is at least table
    // 8's limit of 48.
    EXPECT_EQ(selectWavetable(kWaveSawtooth, false, 440.0, rate), wavetableSet(1)->tables[8]);  // 50 harmonics
    EXPECT_EQ(selectWavetable(kWaveRampBlend, false, 440.0, rate), wavetableSet(0)->tables[8]);
    EXPECT_EQ(selectWavetable(kWaveRampBlend, true, 440.0, rate), wavetableSet(5)->tables[8]);
    // At 20 Hz there are about 22050 / 20 = 1100 harmonics, well above table 15's limit of 400.
    EXPECT_EQ(selectWavetable(kWavePulse23, false, 20.0, rate), wavetableSet(4)->tables[15]);
    // 0 Hz picks the richest table, while negative and NaN frequencies fall back to the sine.
    EXPECT_EQ(selectWavetable(kWaveSquare, false, 0.0, rate), wavetableSet(2)->tables[15]);
    EXPECT_EQ(selectWavetable(kWaveSquare, false, -5.0, rate), sineTable());
    EXPECT_EQ(selectWavetable(kWaveSquare, false, std::nan(""), rate), sineTable());
}

TEST(WavetableLookup, PhaseTruncatesAndWraps)
{
    float table[kWavetableLength];
    // Each entry holds its own index, so a lookup returns the index it read.
    for (int32_t i = 0; i < kWavetableLength; ++i)
        table[i] = static_cast<float>(i);
    struct PhaseCase
    {
        double phase;
        float entry;
    };
    // The phase is truncated toward zero and then wrapped into 0..4095: -0.5 reads entry 0, -1.5
    // reads -1 (that is, 4095), and 8193.2 reads 8193 - 2 * 4096 = 1.
    const PhaseCase cases[] = {{0.0, 0}, {4095.9, 4095}, {4096.0, 0}, {-0.5, 0}, {-1.5, 4095}, {8193.2, 1}};
    for (const PhaseCase& test : cases)
        EXPECT_EQ(readWavetable(table, test.phase), test.entry) << test.phase;
}

TEST_F(WavetableBank, SetShapes)
{
    const WavetableSet* const square = wavetableSet(2);
    const WavetableSet* const rising = wavetableSet(1);
    const WavetableSet* const falling = wavetableSet(5);
    for (int32_t i = 0; i < kWavetableLength; ++i) {
        const double theta = i * (kTwoPi / 4096);
        ASSERT_EQ(square->tables[0][i], static_cast<float>(std::sin(theta))) << i;
        // Table 0 of the square set is exactly the sine, and table 0 of the rising set is half a
        // sine to within 1e-7.
        ASSERT_NEAR(rising->tables[0][i], 0.5 * std::sin(theta), 1e-7) << i;
    }
    for (int32_t table = 0; table < kTablesPerSet; ++table) {
        SCOPED_TRACE(table);
        // Every rising table is zero at entries 0 and 2048, and every falling table is the exact
        // negation of its rising counterpart.
        EXPECT_EQ(rising->tables[table][2048], 0.0f);
        EXPECT_NEAR(rising->tables[table][0], 0.0, 1e-9);
        for (int32_t i = 0; i < kWavetableLength; ++i)
            ASSERT_EQ(falling->tables[table][i], -rising->tables[table][i]);
    }
    // Plateau levels of the richest tables, away from the band-limiting ripple.
    struct LevelCase
    {
        int32_t set, entry;
        double level;
    };
    // The high and low plateaus of sets 3 and 4 lie 0.5 * pi apart, the same step as the square's
    // pi/4 down to -pi/4.
    const LevelCase levels[] = {
        {2, 1024, M_PI / 4},  {2, 3072, -M_PI / 4},      {1, 1024, M_PI / 8},      {5, 1024, -M_PI / 8},
        {3, 0, 0.335 * M_PI}, {3, 2048, -0.165 * M_PI},  {4, 0, 0.385 * M_PI},     {4, 2048, -0.115 * M_PI},
    };
    for (const LevelCase& test : levels)
        EXPECT_NEAR(wavetableSet(test.set)->tables[15][test.entry], test.level, 0.005) << test.set;
    const float* const ramp = wavetableSet(0)->tables[15];
    // The richest ramp blend table is lopsided, with its minimum near -1.32 and its maximum near
    // 0.70.
    EXPECT_NEAR(*std::min_element(ramp, ramp + kWavetableLength), -1.32, 0.1);
    EXPECT_NEAR(*std::max_element(ramp, ramp + kWavetableLength), 0.70, 0.1);
}

TEST(WavetableBuild, FastBuildMatchesTheReference)
{
    std::vector<float> reference(kWavetableBlockFloats);
    std::vector<float> fast(kWavetableBlockFloats);
    buildWavetableBlock(reference.data(), WavetableBuild::kReference);
    buildWavetableBlock(fast.data(), WavetableBuild::kFast);
    double worst = 0.0;
    size_t identical = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        worst = std::max(worst, std::fabs(static_cast<double>(reference[i]) - fast[i]));
        identical += reference[i] == fast[i] ? 1 : 0;
    }
    // Rotation and library calls differ by a few units in the last double
    // digit; after rounding to single precision at most one float step remains.
    EXPECT_LE(worst, 2.5e-7);
    // Over 99 percent of the floats must agree bit for bit; the threshold size * 99 / 100 uses
    // integer division.
    EXPECT_GT(identical, reference.size() * 99 / 100);
    // Table 0 holds a single term, so entry 123 must match exactly in every set.
    for (int32_t set = 0; set < kWavetableSetCount; ++set)
        EXPECT_EQ(blockTable(fast, set, 0)[123], blockTable(reference, set, 0)[123]) << "table 0 is one term";
}

TEST(WavetableBankCount, SharedUntilTheLastRelease)
{
    // This test is not part of the fixture, so it needs the count to be 0 when it starts.
    ASSERT_EQ(wavetableBankReferences(), 0);
    EXPECT_EQ(wavetableSet(0), nullptr);
    // With no bank built, selectWavetable still returns the sine table.
    EXPECT_EQ(selectWavetable(kWaveSquare, false, 440.0, 44100.0f), sineTable()) << "not built: the sine";
    acquireWavetableBank();
    const float* const table = wavetableSet(2)->tables[8];
    acquireWavetableBank();
    // The second acquisition only raises the count, so the table pointer stays the same.
    EXPECT_EQ(wavetableSet(2)->tables[8], table) << "a second acquisition builds nothing";
    releaseWavetableBank();
    EXPECT_EQ(wavetableBankReferences(), 1);
    EXPECT_EQ(selectWavetable(kWaveSquare, false, 440.0, 44100.0f), table);
    releaseWavetableBank();
    EXPECT_EQ(wavetableBankReferences(), 0);
    // The last release frees the sets, and wavetableSet returns null again.
    EXPECT_EQ(wavetableSet(2), nullptr);
    releaseWavetableBank();
    EXPECT_EQ(wavetableBankReferences(), 0) << "an extra release leaves the count at 0";
}

}  // namespace
