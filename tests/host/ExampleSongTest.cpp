// The example song the build writes for the README's render command.
#include "host/MidiSequence.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const std::string kAxohost = AXO_BINARY_DIR "/bin/axohost";

// A bass line low on channel 1, chords on 2 and a melody on 3, and each
// instrument renders it as the README's command does.
TEST(ExampleSong, HasPartsForBothInstrumentsAndRendersThroughEach)
{
    MidiSequence song;
    std::string error;
    ASSERT_TRUE(song.loadFile(AXO_EXAMPLE_SONG, error)) << error;
    // Counts notes per channel; lowest starts at 128 and highest at -1 so that any note number
    // from 0 to 127 replaces them, and a channel without notes keeps both.
    int notes[16] = {};
    int lowest[16], highest[16];
    std::fill(std::begin(lowest), std::end(lowest), 128);
    std::fill(std::begin(highest), std::end(highest), -1);
    for (const TimedMidiMessage& message : song.messages()) {
        // Only a note-on with nonzero velocity counts as a note, because a note-on at velocity 0
        // ends a note as a note-off does.
        if ((message.bytes[0] & 0xF0) != 0x90 || message.bytes[2] == 0)
            continue;
        // The low nibble is the channel from 0 to 15, so the song's channel 1 is index 0 and
        // channel 3 is index 2.
        const int channel = message.bytes[0] & 0x0F;
        ++notes[channel];
        lowest[channel] = std::min<int>(lowest[channel], message.bytes[1]);
        highest[channel] = std::max<int>(highest[channel], message.bytes[1]);
    }
    EXPECT_GT(notes[0], 32);
    EXPECT_LE(highest[0], 48) << "the bass line lies in the bass's register";
    EXPECT_LT(lowest[0], 36);
    EXPECT_GT(notes[1], 8);
    EXPECT_GT(notes[2], 16);
    // The melody's lowest note lies above the bass's highest, so the two parts never overlap.
    EXPECT_GT(lowest[2], highest[0]);
    // With 16 channels, 13 empty ones leave exactly three that hold notes.
    EXPECT_EQ(std::count(std::begin(notes), std::end(notes), 0), 13) << "three parts";
    EXPECT_NEAR(song.endSeconds(), 16.0, 0.1);

    ScratchFolder folder;
    for (const char* instrument : {"Corvina", "RQ-7"}) {
        SCOPED_TRACE(instrument);
        const ProgramRun run =
            runProgram(kAxohost, {"render", std::string(AXO_BUNDLE_DIR) + "/" + instrument + ".bundle", "--midi",
                                  AXO_EXAMPLE_SONG, "--out", "song.wav", "--stereo"},
                       folder.folder());
        ASSERT_EQ(run.status, 0) << run.err;
        // rfind at position 0 returns 0 only when the message begins with this text.
        EXPECT_EQ(run.err.rfind("axohost: wrote song.wav: 17.98 s", 0), 0u) << run.err;
        const AudioFileContents file = readAudioFile(folder.file("song.wav"));
        ASSERT_TRUE(file.readable);
        for (const std::vector<float>& channel : file.channelSamples) {
            // Compares by absolute value, so the peak is the largest magnitude whether positive or
            // negative.
            const float peak = std::fabs(*std::max_element(
                channel.begin(), channel.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
            EXPECT_GT(peak, 0.1f) << "the song sounds";
        }
    }
}

}  // namespace
