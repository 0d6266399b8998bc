// RQ-7 with a host's threads. The audio thread plays notes and sends
// controllers 100 to 104 (104 sets Shape, which re-renders the excitation
// table) while another thread sets Shape and every other parameter, changes
// programs, asks for texts, rate and block size, or opens and closes the
// editor; or two threads take turns processing. Each once ended in a read
// past a table's end, freed views or torn engine values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BassHarness.h"
#include "HostRequests.h"
#include "InstrumentEvents.h"
#include "ThreadDriver.h"
#include "bass/editor/Rq7qzEditor.h"
#include "extension-controls/CFxParamDisplay.h"
#include "lattice-compact/CFontDesc.h"

namespace {

// RQ-7 resumed, and an audio thread that plays it with bassEvents (or the
// events put in before start) from start until finish; or its driver plays
// it in turns.
class PlayingBass
{
public:
    PlayingBass()
    {
        bass.request(kAxoRequestSetActive, 0, 1);
        driver.record = bass.record;
        driver.outputCount = 2;
        driver.eventsFor = bassEvents;
    }
    ~PlayingBass() { finish(); }

    // Plays until finish, and at least this many blocks.
    void start(int32_t minimumBlocks)
    {
        audio = std::thread([this, minimumBlocks] { driver.run(minimumBlocks); });
    }
    // Answers whether every sample came out finite.
    bool finish()
    {
        if (audio.joinable()) {
            driver.stop.store(true);
            audio.join();
        }
        return driver.allFinite.load();
    }
    int32_t blocksPlayed() const { return driver.blocks.load(); }

    BassHarness bass;
    AudioThreadDriver driver;

private:
    std::thread audio;
};

}  // namespace

TEST(BassThreads, RequestsFromAnotherThreadWhileTheAudioThreadPlays)
{
    PlayingBass playing;
    BassHarness& bass = playing.bass;
    playing.start(300);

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
    EXPECT_TRUE(playing.finish());
    EXPECT_GE(playing.blocksPlayed(), 300);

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

// Two host threads make every request that any thread but the audio thread
// may make, at once, while the audio thread plays.
TEST(BassThreads, TwoHostThreadsMakingEveryOtherRequestAtOnce)
{
    PlayingBass playing;
    playing.start(50);
    const auto requests = [&playing](int32_t first) {
        for (int32_t round = first; round < first + 200; ++round)
            makeNonAudioRequests(playing.bass.record, round);
    };
    std::thread one(requests, 0);
    std::thread other(requests, 1);
    one.join();
    other.join();
    EXPECT_TRUE(playing.finish());
    const intptr_t program = playing.bass.request(kAxoRequestGetProgram);
    EXPECT_TRUE(program >= 0 && program < kBassProgramCount) << program;
}

// The editor copies the current program to another (its copy button) on the
// user-interface thread while a host thread chooses programs and reads
// parameters, names and texts through the record, and the audio thread plays:
// the copy once replaced the program's parameter records under the request
// lock while getParameter read them without it.
TEST(BassThreads, AProgramCopyOnTheEditorsThreadBesideEveryOtherRequest)
{
    PlayingBass playing;
    BassHarness& bass = playing.bass;
    playing.start(50);
    std::thread host([&bass] {
        for (int32_t round = 0; round < 300; ++round)
            makeNonAudioRequests(bass.record, round);
    });
    for (int32_t round = 0; round < 3000; ++round)
        EXPECT_TRUE(bass.effect().copyProgramTo((round * 5) % kBassProgramCount));
    host.join();
    EXPECT_TRUE(playing.finish());
    const int32_t program = static_cast<int32_t>(bass.request(kAxoRequestGetProgram));
    const int32_t other = (program + 1) % kBassProgramCount;
    bass.setParameter(kPick, 0.3f);
    ASSERT_TRUE(bass.effect().copyProgramTo(other));
    bass.request(kAxoRequestSetProgram, 0, other);
    EXPECT_EQ(bass.getParameter(kPick), 0.3f) << "the copy shares the program's values";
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

// The thread that processed last is no audio thread once it has handed over:
// what it sets must wait for the block boundary like any other thread's.
TEST(BassThreads, ProcessingThatMovesBetweenThreadsTakesEveryCallFamilyFromTheIdleOne)
{
    const struct
    {
        const char* family;
        std::function<void(BassHarness&, int32_t)> call;
    } families[] = {
        {"parameters",
         [](BassHarness& bass, int32_t block) {
             bass.setParameter(kShape, float(block % 97) / 96.0f);
             bass.setParameter(block % kBassParameterCount, float(block % 89) / 88.0f);
             std::string number = std::to_string(block % 101);
             bass.request(kAxoRequestSetParameterFromText, kPick, 0, &number[0]);
         }},
        {"programs",
         [](BassHarness& bass, int32_t block) {
             char text[256];
             bass.request(kAxoRequestSetProgram, 0, block % kBassProgramCount);
             std::snprintf(text, sizeof(text), "Turn %d", int(block));
             bass.request(kAxoRequestSetProgramName, 0, 0, text);
             bass.request(kAxoRequestGetProgramName, 0, 0, text);
         }},
        {"texts",
         [](BassHarness& bass, int32_t block) {
             char text[256];
             const int32_t index = block % kBassParameterCount;
             (void)bass.getParameter(index);
             bass.request(kAxoRequestGetParameterValueText, index, 0, text);
             bass.request(kAxoRequestGetParameterName, index, 0, text);
             bass.request(kAxoRequestGetParameterUnit, index, 0, text);
             bass.request(kAxoRequestGetProgramNameAt, block % kBassProgramCount, 0, text);
         }},
        {"rate and block size",
         [](BassHarness& bass, int32_t block) {
             bass.setSampleRate(block % 4 < 2 ? 48000.0f : 44100.0f);
             bass.request(kAxoRequestSetBlockSize, 0, block % 2 ? 256 : 512);
         }},
    };
    for (const auto& f : families) {
        PlayingBass playing;   // by two workers in turns, not started
        EXPECT_TRUE(playing.driver.runInTurns(240, [&](int32_t block) { f.call(playing.bass, block); })) << f.family;
    }
}

// Closing and opening the editor on the user-interface thread while the
// audio thread changes parameters: the refresh reaches the controls only at
// the editor's idle, on the editor's thread.
TEST(BassThreads, EditorOpensAndClosesWhileParametersChangeOnTheAudioThread)
{
    Lattice::createStandardFonts();
    const struct
    {
        const char* automation;
        bool controllers;
    } rows[] = {{"controllers 100 to 104", true}, {"plain host automation", false}};
    for (const auto& row : rows) {
        PlayingBass playing;
        BassHarness& bass = playing.bass;
        if (!row.controllers) {
            playing.driver.eventsFor = [&bass](int32_t block, AxoMidiEvent* events) {
                bass.setParameter(block % kBassParameterCount, float(block % 83) / 82.0f);
                events[0] = AudioThreadDriver::midi(0, block % 2 ? 0x80 : 0x90, 40, 100);
                return int32_t(1);
            };
        }
        playing.start(100);
        int hostView = 0;
        for (int32_t round = 0; round < 150 || playing.blocksPlayed() < 100; ++round) {
            bass.request(kAxoRequestEditorClose);
            bass.request(kAxoRequestEditorOpen, 0, 0, &hostView);
            bass.request(kAxoRequestEditorIdle);
        }
        EXPECT_TRUE(playing.finish()) << row.automation;

        // Set on another thread, the value shows once the editor idles.
        auto* editor = static_cast<Rq7qzEditor*>(bass.effect().getEditor());
        std::thread([&bass] { bass.setParameter(kShape, 0.625f); }).join();
        bass.request(kAxoRequestEditorIdle);
        EXPECT_FLOAT_EQ(editor->control(kShape)->getValue(), 0.625f) << row.automation;
        EXPECT_FLOAT_EQ(editor->display(kShape)->getValue(), 0.625f) << row.automation;
        bass.request(kAxoRequestEditorClose);
    }
    Lattice::destroyStandardFonts();
}

// A thread that sets parameters without pause cannot hold the audio thread:
// a process call takes what was waiting when it began, and however many
// Shape values that holds, it renders the excitation table once.
TEST(BassThreads, AProcessCallRendersTheShapeTableAtMostOnce)
{
    BassHarness bass;
    bass.request(kAxoRequestSetActive, 0, 1);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> sets{0};
    std::thread setter([&] {
        for (int32_t i = 0; !stop.load(); ++i) {
            const int32_t index = i % 3 == 0 ? kShape : (i % 3 == 1 ? kPick : kDamper);
            bass.setParameter(index, float(i % 100) / 100.0f);
            sets.store(i + 1);
        }
    });
    uint32_t most = 0;
    for (int32_t block = 0; block < 60; ++block) {
        // Some dozen sets, a third of them Shape, wait for each block.
        while (sets.load() < (block + 1) * 24)
            std::this_thread::yield();
        const uint32_t before = bass.effect().shapeRenderCount();
        bass.render(block % 4 == 0 ? std::vector<TimedMidi>{noteOnAt(0, 28 + block % 30)} : std::vector<TimedMidi>{},
                    AudioThreadDriver::kFrames, AudioThreadDriver::kFrames);
        most = std::max(most, bass.effect().shapeRenderCount() - before);
    }
    stop.store(true);
    setter.join();
    EXPECT_LE(most, 1u);

    // The last value still arrives at the next block.
    bass.render({}, 64, 64);
    for (int32_t i = 0; i < kBassParameterCount; ++i)
        EXPECT_EQ(bass.effect().parameterValue(i), bass.getParameter(i)) << i;
}

// Rate and block size given while resumed, however often, from another
// thread: the last ones given apply at the next block, and a string started
// there is tuned as one given the rate before resuming.
TEST(BassThreads, RateAndBlockSizeRequestsWhileResumedApplyAtTheNextBlock)
{
    PlayingBass playing;
    BassHarness& bass = playing.bass;
    playing.start(100);
    for (int32_t round = 0; round < 200 || playing.blocksPlayed() < 100; ++round) {
        EXPECT_EQ(bass.request(kAxoRequestSetSampleRate, 0, 0, nullptr, round % 2 ? 96000.0f : 48000.0f), 0);
        EXPECT_EQ(bass.request(kAxoRequestSetBlockSize, 0, round % 2 ? 256 : 512), 0);
    }
    bass.setSampleRate(96000.0f);
    bass.request(kAxoRequestSetBlockSize, 0, 256);
    EXPECT_TRUE(playing.finish());

    BassHarness given;
    given.setSampleRate(96000.0f);
    for (int32_t i = 0; i < kBassParameterCount; ++i)
        given.setParameter(i, bass.getParameter(i));
    given.request(kAxoRequestSetActive, 0, 1);
    bass.render({noteOnAt(0, 40)}, 64, 64);
    given.render({noteOnAt(0, 40)}, 64, 64);
    EXPECT_EQ(bass.effect().getSampleRate(), 96000.0f);
    EXPECT_EQ(bass.effect().getBlockSize(), 256);
    ASSERT_NE(bass.newestVoice(), nullptr);
    ASSERT_NE(given.newestVoice(), nullptr);
    EXPECT_EQ(bass.newestVoice()->loopLength, given.newestVoice()->loopLength);
}
