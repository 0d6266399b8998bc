// The voice base: gains from volume, pan, velocity and the random pan offset;
// the default silent voice; the noise reader's walk.
#include <gtest/gtest.h>

#include <vector>

#include "VoicerTestSupport.h"
#include "synth/voicer/NoiseReader.h"

namespace {

// Makes the protected computeGains callable, so the table can drive it directly.
class GainVoice : public Voice
{
public:
    GainVoice() : Voice(nullptr, 0) {}
    using Voice::computeGains;
};

TEST(VoiceGains, FromPanVolumeVelocityAndSpread)
{
    struct GainCase
    {
        const char* name;
        bool velocityScales, randomPan;
        double pan, volume, velocity, spread, drawn;
        double left, right;
    };
    // Gains read as left = (1 - pan) * volume and right = pan * volume, times velocity when
    // velocityScales is set. A drawn offset moves pan by drawn times spread times the distance to
    // the nearer edge. From pan 0.5 with spread 1 and drawn -1, pan goes to 0, so left is the
    // whole volume 0.8. From 0.75 the nearer edge is 0.25 away, so drawn 1 gives pan 1.0.
    const GainCase cases[] = {
        {"centre", false, false, 0.5, 1.0, 1.0, 0.0, 0.0, 0.5, 0.5},
        {"hard left", false, false, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0},
        {"velocity scaling", true, false, 0.5, 0.78, 0.5, 0.0, 0.0, 0.5 * 0.5 * 0.78, 0.5 * 0.5 * 0.78},
        {"full spread drawn -1 goes hard left", false, true, 0.5, 0.8, 1.0, 1.0, -1.0, 0.8, 0.0},
        {"spread measured to the nearer edge", false, true, 0.75, 1.0, 1.0, 1.0, 1.0, 0.0, 1.0},
        {"spread below the threshold is ignored", false, true, 0.5, 1.0, 1.0, 0.000009, -1.0, 0.5, 0.5},
    };
    for (const GainCase& test : cases) {
        SCOPED_TRACE(test.name);
        GainVoice voice;
        voice.setGainFlags(true, test.velocityScales, test.randomPan);
        voice.pan = test.pan;
        voice.volume = test.volume;
        voice.velocity = test.velocity;
        voice.panSpread = test.spread;
        voice.randomPan = test.drawn;
        voice.computeGains();
        EXPECT_DOUBLE_EQ(voice.leftGain, test.left);
        EXPECT_DOUBLE_EQ(voice.rightGain, test.right);
    }
}

TEST(VoiceGains, NoteOnDrawsOneOffsetThatPanAndVolumeChangesKeep)
{
    GainVoice voice;
    voice.setGainFlags(true, false, true);
    voice.panSpread = 1.0;
    // noteOn draws the offset from the white noise table, starting at its last index, and the next
    // noteOn takes the entry below it. setPan recomputes the gains with the same offset; from pan
    // 0.25 the nearer edge is 0.25 away.
    voice.noteOn(60);
    const double drawn = voice.randomPan;
    EXPECT_FLOAT_EQ(static_cast<float>(drawn), whiteNoiseTable()[kNoiseLastIndex]);
    voice.setPan(0.25);
    EXPECT_EQ(voice.randomPan, drawn);
    EXPECT_DOUBLE_EQ(voice.rightGain, (0.25 + 0.25 * drawn) * voice.volume);
    voice.noteOn(62);
    EXPECT_FLOAT_EQ(static_cast<float>(voice.randomPan), whiteNoiseTable()[kNoiseLastIndex - 1]);

    GainVoice plain;
    // Without setGainFlags the gains keep their initial 0.5 and no offset is drawn.
    plain.noteOn(60);
    EXPECT_EQ(plain.leftGain, 0.5) << "without the gain flag nothing is computed";
    EXPECT_EQ(plain.randomPan, 0.0);
}

TEST(VoiceBase, IsSilentAndFreedAtItsNoteOff)
{
    TestEffect effect;
    // A base Voicer with four default voices. A note-on at velocity 100 on channel 0 makes one
    // active voice tied to the effect.
    Voicer voicer(&effect, 4);
    voicer.parseMidiByte(0x90, 0);
    voicer.parseMidiByte(60, 0);
    voicer.parseMidiByte(100, 0);
    ASSERT_EQ(voicer.activeCount, 1);
    EXPECT_EQ(voicer.activeHead->effect, &effect);
    float left[32], right[32];
    for (float& sample : left)
        sample = 3.0f;
    float* outputs[2] = {left, right};
    // The left buffer is filled with 3.0 beforehand, so an all-zero result shows the buffer was
    // written during the block and not merely left alone.
    voicer.processBlock(nullptr, outputs, 32);
    for (const float sample : left)
        EXPECT_EQ(sample, 0.0f);
    // Under running status 0x90, velocity 0 is a note-off. The base voice ends at it, which leaves
    // no active voice.
    voicer.parseMidiByte(60, 0);
    voicer.parseMidiByte(0, 0);
    EXPECT_EQ(voicer.activeCount, 0);
}

TEST(NoiseReaderWalk, DownThenUpWithTheTurningEntriesTwice)
{
    const float* const white = whiteNoiseTable();
    NoiseReader reader;
    // The walk starts at the top entry and moves down. After 16383 reads from index 16383 down,
    // the 16384th read is white[0]; that entry is read again as the direction turns, and then the
    // walk climbs.
    EXPECT_EQ(reader.next(), white[16383]);
    EXPECT_EQ(reader.next(), white[16382]);
    for (int32_t i = 2; i < 16383; ++i)
        reader.next();
    EXPECT_EQ(reader.next(), white[0]) << "the 16384th read";
    EXPECT_EQ(reader.next(), white[0]);
    EXPECT_EQ(reader.next(), white[1]);

    reader.setFiltered(true);
    // Switching tables keeps the position and the direction, so the read after white[1] is
    // filtered[2].
    EXPECT_EQ(reader.next(), filteredNoiseTable()[2]) << "same position and direction in the other table";
    reader.setFiltered(false);
    EXPECT_EQ(reader.next(), white[3]);
}

TEST(NoiseReaderWalk, ReadingARunMatchesReadingOneByOne)
{
    // Runs that cross both turning points, packed and with a stride, from two starting points.
    for (int32_t stride : {1, 3})
        for (int32_t start : {0, 16380}) {
            NoiseReader single;
            NoiseReader bulk;
            single.skip(start);
            bulk.skip(start);
            for (int32_t count : {1, 7, 16384, 20000}) {
                // The run starts at index 1 and its last write lands at (count - 1) * stride + 1.
                // values[0] and back() therefore keep 9.0 unless the read writes outside the run.
                std::vector<float> values(static_cast<size_t>(count) * stride + 2, 9.0f);
                bulk.read(values.data() + 1, count, stride);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_EQ(values[static_cast<size_t>(i) * stride + 1], single.next())
                        << stride << ", " << start << ", " << count << ", " << i;
                EXPECT_EQ(values[0], 9.0f);
                EXPECT_EQ(values.back(), 9.0f) << "nothing written past the run";
                EXPECT_EQ(bulk.position, single.position);
                EXPECT_EQ(bulk.ascending, single.ascending);
            }
        }
}

TEST(NoiseReaderWalk, TablesAreUniformAndTheFilteredOneIsTheirLowPass)
{
    const float* const white = whiteNoiseTable();
    const float* const filtered = filteredNoiseTable();
    float state = 0.0f;
    double sum = 0.0;
    for (int32_t i = 0; i < kNoiseTableLength; ++i) {
        ASSERT_GE(white[i], -1.0f);
        ASSERT_LE(white[i], 1.0f);
        // The filtered table is a one-pole low pass of the white table starting from a zero state.
        // Each entry is 0.75 times the previous entry plus 0.45 times the white entry, and the
        // comparison is exact.
        state = state * 0.75f + white[i] * 0.45f;
        ASSERT_EQ(filtered[i], state);
        sum += white[i];
    }
    EXPECT_NEAR(sum / kNoiseTableLength, 0.0, 0.05);
}

}  // namespace
