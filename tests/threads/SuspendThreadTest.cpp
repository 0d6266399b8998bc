// A host that bypasses or goes offline suspends and resumes (request 12) from
// its user-interface thread while its audio thread still renders notes and
// controllers, with pauses from none to a few blocks so that the calls fall
// inside blocks and between them. Both instruments once did the work of a
// suspend or resume on the calling thread under a block: RQ-7 re-rendered the
// excitation table a note was reading, Corvina freed and rebuilt voices the
// audio thread was playing. Afterwards the instrument must still play a note.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "InstrumentEvents.h"
#include "Listening.h"
#include "LoadedBundle.h"
#include "SuspendingThread.h"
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

// A host that suspends and resumes while it plays notes, on its audio thread
// between an event list and the block it was given for, and from another
// thread at any time: every list is taken (answered 1), and once every key
// is released and the tails have faded nothing sounds; a new note then
// does. Once Corvina dropped the notes of the events a suspend found waiting
// (a released key then came back from a mono channel's note memory), and the
// lists that met another thread's suspend.
struct StreamRow
{
    const char* bundle;
    int32_t outputs;
    double (*keyHz)(int32_t key);
    int32_t lowestKey;
    bool monoChannels;      // channels 0 and 1 mono, 2 and 3 poly
};

std::ostream& operator<<(std::ostream& stream, const StreamRow& row) { return stream << row.bundle; }

const StreamRow kStreamRows[] = {
    {"Corvina", 8, corvinaKeyHz, 48, true},
    {"RQ-7", 2, bassKeyHz, 28, false},
};

class NoteStreams : public ::testing::TestWithParam<StreamRow>
{
};

// Plays two seconds with no events; answers the level of the loudest of the
// keys over the last 8192 samples, and which key that is.
double loudestKey(Session& session, const StreamRow& row, const std::set<int32_t>& keys, int32_t* which)
{
    const std::vector<float> tail = session.play(700);
    double loudest = 0.0;
    for (int32_t key : keys) {
        const double level = keyLevel(tail, row.keyHz, key);
        if (level > loudest) {
            loudest = level;
            *which = key;
        }
    }
    return loudest;
}

TEST_P(NoteStreams, NothingSoundsAfterTheLastReleaseWhateverTheSuspends)
{
    const StreamRow& row = GetParam();
    LoadedBundle bundle(row.bundle);
    ASSERT_NE(bundle.entry, nullptr) << dlerror();
    Session session(bundle.entry, row.outputs);
    if (row.monoChannels) {
        for (int32_t channel = 0; channel < 4; ++channel) {
            session.send({AudioThreadDriver::midi(0, 0xC0 | channel, 100 + channel, 0)});
            session.play(1);
            useCleanProgram(session, channel, channel < 2);
        }
    }

    SuspendingThread other(session, 1000, 7);

    std::mt19937 random(2024);
    std::map<int32_t, std::set<int32_t>> held;    // keys down, by channel
    std::set<int32_t> played;
    int32_t refused = 0;
    int32_t ownSuspends = 0;
    for (int32_t block = 0; block < 1500 || other.pairs.load() < 60; ++block) {
        std::vector<AxoMidiEvent> events;
        // In time order, as a stream has them.
        std::vector<int32_t> deltas(std::uniform_int_distribution<size_t>(0, 3)(random));
        for (int32_t& delta : deltas)
            delta = std::uniform_int_distribution<int32_t>(0, Session::kFrames - 1)(random);
        std::sort(deltas.begin(), deltas.end());
        for (int32_t delta : deltas) {
            const int32_t channel = std::uniform_int_distribution<int32_t>(0, 3)(random);
            std::set<int32_t>& keys = held[channel];
            if (!keys.empty() && (keys.size() >= 3 || random() % 2 == 0)) {
                auto key = keys.begin();
                std::advance(key, random() % keys.size());
                events.push_back(noteOff(channel, *key, delta));
                keys.erase(key);
            } else {
                const int32_t key = row.lowestKey + 2 * std::uniform_int_distribution<int32_t>(0, 12)(random);
                if (keys.insert(key).second) {
                    events.push_back(noteOn(channel, key, delta));
                    played.insert(key);
                }
            }
        }
        refused += session.send(events) == 1 ? 0 : 1;
        if (random() % 25 == 0) {
            session.suspend();
            session.resume();
            ++ownSuspends;
        }
        session.play(1);
    }
    other.stop();
    std::vector<AxoMidiEvent> releases;
    for (const auto& [channel, keys] : held)
        for (int32_t key : keys)
            releases.push_back(noteOff(channel, key));
    refused += session.send(releases) == 1 ? 0 : 1;
    EXPECT_EQ(refused, 0) << "event lists refused";
    EXPECT_GE(ownSuspends, 20);

    int32_t key = -1;
    EXPECT_LT(loudestKey(session, row, played, &key), 1e-3) << "key " << key << " after every release";
    session.send({noteOn(0, row.lowestKey + 12)});
    EXPECT_GT(keyLevel(session.play(80), row.keyHz, row.lowestKey + 12), 0.01) << "a note after the stream";
}

INSTANTIATE_TEST_SUITE_P(BothInstruments, NoteStreams, ::testing::ValuesIn(kStreamRows),
                         [](const ::testing::TestParamInfo<StreamRow>& info) {
                             return std::string(info.param.outputs == 8 ? "Corvina" : "Rq7");
                         });

}  // namespace
