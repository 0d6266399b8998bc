// A generated multi-channel song rendered by axohost through both real
// instruments at blocks of 32, 64, 512 and 4096 frames, every 100-ms window of
// every output against the render at 32. Without its gliding lead, every
// window agrees within 0.5 dB. With it, Corvina's glide moves the pitch once
// a block and its gliding blocks read the voice's noise once a sample, so the
// mix follows the blocks by design; RQ-7, which has no glide, still agrees.
// Prints the figures docs/block-size.md quotes.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string kAxohost = AXO_BINARY_DIR "/bin/axohost";
constexpr int kWindowsPerSecond = 10;
constexpr double kSilentDb = -90.0;

struct Note
{
    uint32_t at, length;
    uint8_t status, key, velocity;
};

// Five channels at 120 bpm, 480 pulses a quarter: pads, a bass line, a lead
// of short and long notes, an arpeggio and stabs, with volume, pan and pitch
// bend inside blocks; sixteen bars, about 32 seconds. With withGlide, a sixth
// channel (7, whose factory program "Mono Lead" glides) plays a legato line
// of overlapping notes over them.
std::vector<uint8_t> multiChannelSong(bool withGlide)
{
    uint32_t seed = 5;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::vector<Note> notes;
    const auto note = [&notes](uint32_t at, uint32_t length, uint8_t channel, int key, int velocity) {
        notes.push_back({at, length, uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)});
    };
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> events;
    for (uint32_t bar = 0; bar < 16; ++bar) {
        const uint32_t start = bar * 1920;
        const int root = (const int[]){48, 53, 55, 50}[bar % 4];
        for (const int interval : {0, 4, 7})
            note(start, 1890, 1, root + interval, 70);
        for (uint32_t step = 0; step < 8; ++step)
            note(start + step * 240 + next(20), 200, 2, root - 12 + (const int[]){0, 0, 7, 12}[next(4)], 100);
        for (uint32_t step = 0; step < 16; ++step) {
            if (next(10) < 6)
                note(start + step * 120, (const uint32_t[]){60, 110, 230}[next(3)], 0,
                     root + 24 + (const int[]){0, 2, 4, 7, 9, 12}[next(6)], 60 + int(next(60)));
        }
        for (uint32_t step = 0; step < 4; ++step)
            note(start + step * 480 + next(40), 90, 3, 72 + (const int[]){0, 3, 7}[next(3)], 80);
        for (uint32_t step = 0; step < 8; ++step)
            note(start + step * 240, 60, 4, root + 12 + (next(2) ? 7 : 0), 90);
        if (withGlide) {
            for (uint32_t step = 0; step < 4; ++step)
                note(start + step * 480, 520, 7, root + 12 + (const int[]){0, 4, 7, 11, 12}[next(5)], 85);
        }
        events.push_back({start + 333, {0xB0, 7, uint8_t(70 + next(50))}});
        events.push_back({start + 777, {0xB1, 10, uint8_t(next(128))}});
        events.push_back({start + 1111, {0xE0, 0, uint8_t(58 + next(12))}});
        events.push_back({start + 1500, {0xB4, 10, uint8_t(20 + next(80))}});
    }
    for (const Note& n : notes) {
        events.push_back({n.at, {n.status, n.key, n.velocity}});
        events.push_back({n.at + n.length, {uint8_t(n.status - 0x10), n.key, 0}});
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    SmfTrack track;
    uint32_t last = 0;
    for (const auto& [at, bytes] : events) {
        track.event(at - last, bytes);
        last = at;
    }
    track.endOfTrack();
    return smfFile(0, 480, {track});
}

double windowDb(const std::vector<float>& samples, size_t begin, size_t length)
{
    const size_t end = std::min(samples.size(), begin + length);
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    const double rms = end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
    return rms > 0.0 ? std::max(20.0 * std::log10(rms), kSilentDb) : kSilentDb;
}

struct BlockSizeFigures
{
    int windows = 0;
    int beyondHalfADecibel = 0;
    double largest = 0.0;
};

// Every 100-ms window of every output of a render against the reference.
BlockSizeFigures compareWindows(const AudioFileContents& reference, const AudioFileContents& render)
{
    BlockSizeFigures figures;
    const size_t window = size_t(reference.sampleRate / kWindowsPerSecond);
    for (int c = 0; c < reference.channels; ++c) {
        const std::vector<float>& a = reference.channelSamples[size_t(c)];
        const std::vector<float>& b = render.channelSamples[size_t(c)];
        EXPECT_EQ(a.size(), b.size());
        for (size_t begin = 0; begin < std::min(a.size(), b.size()); begin += window) {
            const double levelA = windowDb(a, begin, window);
            const double levelB = windowDb(b, begin, window);
            if (levelA <= kSilentDb && levelB <= kSilentDb)
                continue;
            const double difference = std::fabs(levelA - levelB);
            ++figures.windows;
            figures.beyondHalfADecibel += difference > 0.5 ? 1 : 0;
            figures.largest = std::max(figures.largest, difference);
        }
    }
    return figures;
}

TEST(BlockSizeSong, EveryWindowAgreesWithinHalfADecibelAtEveryBlockSizeUnlessCorvinaGlides)
{
    constexpr int kBlocks[] = {32, 64, 512, 4096};
    ScratchFolder folder;
    for (const bool withGlide : {false, true}) {
        const std::string song = folder.file(withGlide ? "gliding.mid" : "song.mid");
        ASSERT_TRUE(writeBytes(song, multiChannelSong(withGlide)));
        for (const char* instrument : {"Corvina", "RQ-7"}) {
            const std::string label = std::string(instrument) + (withGlide ? ", with the gliding lead" : "");
            SCOPED_TRACE(label);
            std::vector<AudioFileContents> renders;
            for (const int block : kBlocks) {
                const std::string out = folder.file(std::string(instrument) + "-" + std::to_string(block) + ".wav");
                const ProgramRun run =
                    runProgram(kAxohost, {"render", std::string(AXO_BUNDLE_DIR) + "/" + instrument + ".bundle",
                                          "--midi", song, "--stereo", "--block", std::to_string(block), "--out", out});
                ASSERT_EQ(run.status, 0) << run.err;
                renders.push_back(readAudioFile(out));
                ASSERT_TRUE(renders.back().readable);
            }
            const bool followsTheBlocks = withGlide && std::string(instrument) == "Corvina";
            for (size_t r = 1; r < renders.size(); ++r) {
                const BlockSizeFigures figures = compareWindows(renders[0], renders[r]);
                std::printf("%s, block %d against 32: %d windows, largest difference %.3f dB, "
                            "%d windows (%.0f %%) beyond 0.5 dB\n",
                            label.c_str(), kBlocks[r], figures.windows, figures.largest,
                            figures.beyondHalfADecibel, 100.0 * figures.beyondHalfADecibel / figures.windows);
                EXPECT_GT(figures.windows, 500);
                if (!followsTheBlocks) {
                    EXPECT_LE(figures.largest, 0.5) << "block " << kBlocks[r];
                }
            }
        }
    }
}

}  // namespace
