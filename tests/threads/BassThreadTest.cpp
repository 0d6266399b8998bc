// RQ-7 with a host's two threads. The audio thread plays notes and sends
// controllers 100 to 104 (104 sets Shape and re-renders the excitation
// table) while another thread sets Shape and every other parameter, changes
// programs and asks for texts: once the cause of a read past the end of the
// excitation table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include "BassHarness.h"
#include "ThreadDriver.h"

namespace {

int32_t bassEvents(int32_t block, AxoMidiEvent* events)
{
    int32_t n = 0;
    events[n++] = AudioThreadDriver::midi(0, 0xB0, 104, block * 5);  // Shape
    events[n++] = AudioThreadDriver::midi(4, 0xB0, 100 + block % 4, block * 3);
    if (block % 3 == 0)
        events[n++] = AudioThreadDriver::midi(8, 0x90, 28 + block % 30, 100);
    if (block % 3 == 2)
        events[n++] = AudioThreadDriver::midi(60, 0x80, 28 + (block - 2) % 30, 0);
    return n;
}

}  // namespace

TEST(BassThreads, RequestsFromAnotherThreadWhileTheAudioThreadPlays)
{
    BassHarness bass;
    bass.request(kAxoRequestSetActive, 0, 1);
    AudioThreadDriver driver;
    driver.record = bass.record;
    driver.outputCount = 2;
    driver.eventsFor = bassEvents;
    std::thread audio([&driver] { driver.run(300); });

    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    char text[256];
    for (int32_t round = 0; round < 400; ++round) {
        bass.setParameter(kShape, unit(random));
        bass.setParameter(round % kBassParameterCount, unit(random));
        (void)bass.getParameter(round % kBassParameterCount);
        bass.request(kAxoRequestGetParameterValueText, round % kBassParameterCount, 0, text);
        if (round % 10 == 0) {
            bass.request(kAxoRequestSetProgram, 0, round / 10 % kBassProgramCount);
            bass.request(kAxoRequestGetProgramName, 0, 0, text);
            bass.request(kAxoRequestGetProgramNameAt, round % kBassProgramCount, 0, text);
            std::string number = std::to_string(round % 101);
            bass.request(kAxoRequestSetParameterFromText, kPickUp, 0, &number[0]);
        }
        if (round % 50 == 0)
            std::this_thread::yield();
    }
    driver.stop.store(true);
    audio.join();
    EXPECT_TRUE(driver.allFinite.load());
    EXPECT_GE(driver.blocks.load(), 300);

    const float last[kBassParameterCount] = {0.25f, 0.5f, 0.75f, 0.9f, 0.6f, 0.7f};
    for (int32_t i = 0; i < kBassParameterCount; ++i)
        bass.setParameter(i, last[i]);
    bass.render({}, 64, 64);  // the engine takes them at the next block
    for (int32_t i = 0; i < kBassParameterCount; ++i) {
        EXPECT_EQ(bass.getParameter(i), last[i]) << i;
        EXPECT_EQ(bass.effect().parameterValue(i), last[i]) << i;
    }
    const ExcitationFader& fader = *bass.effect().excitationFader();
    // Shape 0.6 selects pair 2 at position 102 (0.1 x 1024); rendering the
    // 4096-point table is one pass, which moves the crossfade one step on.
    EXPECT_EQ(fader.pair, 2);
    EXPECT_EQ(fader.position, 103);
}

TEST(BassThreads, HostileSampleRatesRenderFiniteSamples)
{
    const float rates[] = {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), 1e9f, 768000.0f};
    for (float rate : rates) {
        BassHarness bass;
        bass.setSampleRate(rate);
        const BassHarness::Stereo out =
            bass.render({noteOnAt(0, 28), noteOnAt(100, 59), noteOffAt(2000, 28), noteOffAt(3000, 59)}, 8192, 256);
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "rate " << rate;
    }
}
