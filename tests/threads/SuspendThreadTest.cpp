// A host that bypasses or goes offline suspends and resumes (request 12) from
// its user-interface thread while its audio thread still renders notes and
// controllers, with pauses from none to a few blocks so that the calls fall
// inside blocks and between them. Both instruments once did the work of a
// suspend or resume on the calling thread under a block: RQ-7 re-rendered the
// excitation table a note was reading, Corvina freed and rebuilt voices the
// audio thread was playing. Afterwards the instrument must still play a note.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "InstrumentEvents.h"
#include "LoadedBundle.h"
#include "ThreadDriver.h"

namespace {

// Corvina's events with the mod wheel, which reaches every sounding voice.
int32_t corvinaEventsAndModWheel(int32_t block, AxoMidiEvent* events)
{
    const int32_t n = corvinaEvents(block, events);
    events[n] = AudioThreadDriver::midi(120, 0xB0 | (block % 4), 1, block * 7);
    return n + 1;
}

struct Row
{
    const char* bundle;
    int32_t outputs;
    int32_t (*eventsFor)(int32_t block, AxoMidiEvent* events);
    int32_t pauses[4];  // microseconds after a suspend or a resume
    int32_t pairs;      // of suspend and resume
    int32_t minimumBlocks;
};

std::ostream& operator<<(std::ostream& stream, const Row& row) { return stream << row.bundle; }

const Row kRows[] = {
    {"RQ-7", 2, bassEvents, {0, 500, 2000, 5000}, 160, 200},
    {"Corvina", 8, corvinaEventsAndModWheel, {0, 50, 300, 2000}, 400, 100},
};

// Every note of the channels the events use released, then blocks until the
// tails have faded far below a note (within seconds of audio). Answers
// whether they did.
bool releaseAndFade(AxoEffectRecord* record, int32_t outputs)
{
    AudioThreadDriver::Block block(outputs);
    const auto noteOffs = [](int32_t b, AxoMidiEvent* events) {
        for (int32_t i = 0; i < AudioThreadDriver::kMaxEvents; ++i) {
            const int32_t key = (b * AudioThreadDriver::kMaxEvents + i) % 128;
            events[i] = AudioThreadDriver::midi(0, 0x80 | (b * AudioThreadDriver::kMaxEvents / 128), key, 0);
        }
        return AudioThreadDriver::kMaxEvents;
    };
    for (int32_t b = 0; b < 4 * 128 / AudioThreadDriver::kMaxEvents; ++b)
        block.play(record, noteOffs, b);
    const auto none = [](int32_t, AxoMidiEvent*) { return 0; };
    for (int32_t b = 0; b < 4000; ++b) {
        block.play(record, none, b);
        if (block.peak() < 1e-3f)
            return true;
    }
    return false;
}

// The loudest sample of a note held for a few blocks.
float peakOfANote(AxoEffectRecord* record, int32_t outputs)
{
    AudioThreadDriver::Block block(outputs);
    const auto note = [](int32_t b, AxoMidiEvent* events) {
        if (b > 0)
            return 0;
        events[0] = AudioThreadDriver::midi(0, 0x90, 45, 110);
        return 1;
    };
    float loudest = 0.0f;
    for (int32_t b = 0; b < 8; ++b) {
        EXPECT_TRUE(block.play(record, note, b));
        loudest = std::max(loudest, block.peak());
    }
    return loudest;
}

class InstrumentThreads : public ::testing::TestWithParam<Row>
{
};

TEST_P(InstrumentThreads, SuspendAndResumeFromAnotherThreadWhileTheAudioThreadPlays)
{
    const Row& row = GetParam();
    LoadedBundle bundle(row.bundle);
    ASSERT_NE(bundle.entry, nullptr) << dlerror();
    AudioThreadDriver driver;
    driver.record = createInstance(bundle.entry, AudioThreadDriver::kFrames);
    ASSERT_NE(driver.record, nullptr);
    driver.outputCount = row.outputs;
    driver.eventsFor = row.eventsFor;

    std::thread audio([&driver, &row] { driver.run(row.minimumBlocks); });
    for (int32_t i = 0; i < row.pairs; ++i) {
        request(driver.record, kAxoRequestSetActive, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(row.pauses[i % 4]));
        request(driver.record, kAxoRequestSetActive, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(row.pauses[(i / 4) % 4]));
    }
    driver.stop.store(true);
    audio.join();
    EXPECT_TRUE(driver.allFinite.load());
    EXPECT_GE(driver.blocks.load(), row.minimumBlocks);

    ASSERT_TRUE(releaseAndFade(driver.record, row.outputs));
    EXPECT_GT(peakOfANote(driver.record, row.outputs), 0.01f) << "a note after the last resume";
    closeInstance(driver.record);
}

INSTANTIATE_TEST_SUITE_P(BothInstruments, InstrumentThreads, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.outputs == 8 ? "Corvina" : "Rq7");
                         });

}  // namespace
