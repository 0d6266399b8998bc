// Corvina with a host's threads: the audio thread processes blocks with
// notes, mapped controllers and program changes while another thread sets
// every parameter, edits programs, saves and restores state and asks for
// texts; processing that moves between two threads; and a host that does
// everything on one thread but overfills the queues between its threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SynthHarness.h"
#include "HoldableCorvina.h"
#include "HostRequests.h"
#include "InstrumentEvents.h"
#include "Listening.h"
#include "SuspendingThread.h"
#include "ThreadDriver.h"
#include "synth/OxanVoices.h"
#include "synth/dsp/ADSR.h"
#include "synth/voicer/Voicer.h"

using namespace Quillmark;
using SynthTest::Harness;

namespace {

float stored(int32_t index, float value)
{
    return kParameterInfo[index % kParametersPerChannel].slot >= 0 ? value : (value != 0.0f ? 1.0f : 0.0f);
}

std::vector<uint8_t> engineBank(Harness& host)
{
    std::vector<uint8_t> bank(kOxanBankBufferSize);
    bank.resize(static_cast<size_t>(host.engine()->writeBank(bank.data(), 1)));
    return bank;
}

// What the host reads and saves is what the engine plays.
void expectModelIsEngine(Harness& host)
{
    OxanVoices* const engine = host.engine();
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        ASSERT_EQ(host.synth().getParameter(i), engine->getParameter(i / kParametersPerChannel, i % kParametersPerChannel))
            << "host index " << i;
    EXPECT_EQ(host.saveState(), engineBank(host));
}

// The energy of each output pair over a few blocks after a note on the
// channel (a pair, since a voice's pan may be spread at random).
std::vector<double> pairEnergy(Harness& host, int32_t channel)
{
    host.noteOn(channel, 57, 110);
    std::vector<double> energy(Harness::kOutputs / 2, 0.0);
    for (int32_t block = 0; block < 8; ++block) {
        host.process(512);
        for (int32_t o = 0; o < Harness::kOutputs; ++o)
            for (float sample : host.output(o))
                energy[o / 2] += static_cast<double>(sample) * sample;
    }
    return energy;
}

double peak(const Harness& host)
{
    double largest = 0.0;
    for (int32_t o = 0; o < Harness::kOutputs; ++o)
        for (float sample : host.output(o))
            largest = std::max(largest, std::fabs(static_cast<double>(sample)));
    return largest;
}

}  // namespace

TEST(CorvinaThreads, RequestsFromAnotherThreadWhileTheAudioThreadPlays)
{
    Harness host(AudioThreadDriver::kFrames);
    Oxan& synth = host.synth();
    const std::vector<uint8_t> initialBank = host.saveState();
    AudioThreadDriver driver;
    driver.record = host.record();
    driver.outputCount = Harness::kOutputs;
    driver.eventsFor = corvinaEvents;
    std::thread audio([&driver] { driver.run(200); });

    std::mt19937 random(30);
    std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
    char text[256];
    for (int32_t round = 0; round < 12; ++round) {
        for (int32_t i = 0; i < kHostParameterCount; ++i) {
            synth.setParameter(i, unit(random));
            (void)synth.getParameter((i * 7) % kHostParameterCount);
        }
        for (int32_t i = 0; i < kParametersPerChannel; ++i) {
            host.request(kAxoRequestGetParameterName, i, 0, text);
            host.request(kAxoRequestGetParameterValueText, i, 0, text);
            host.request(kAxoRequestGetProgramNameAt, round * 10 + i, 0, text);
        }
        synth.setEditorParameter(kEditorChannel, (round % 16) / 15.0f);
        synth.setEditorParameter(kProgram, (round * 9 % 128) / 127.0f);
        synth.setEditorParameter(kCopyProgram, 1.0f);
        synth.setEditorParameter(kPasteProgram, 1.0f);
        synth.setEditorParameter(kPolyphony, unit(random));
        synth.setParameterAndNotify(kCutoff, unit(random));
        synth.renameProgram(round, "Renamed while playing");
        host.request(kAxoRequestSetProgramName, 0, 0, const_cast<char*>("Host name"));
        host.request(kAxoRequestGetProgramName, 0, 0, text);
        for (int32_t c = 0; c < 16; ++c)
            host.request(kAxoRequestHasChannelProgramChanged, c);
        const std::vector<uint8_t> program = host.saveState(true);
        EXPECT_EQ(host.loadState(program, true), 512);
        const std::vector<uint8_t> bank = host.saveState();
        EXPECT_EQ(host.loadState(round % 3 == 0 ? initialBank : bank), 65828);
    }
    driver.stop.store(true);
    audio.join();
    EXPECT_TRUE(driver.allFinite.load());
    EXPECT_GE(driver.blocks.load(), 200);

    // Sixteen channels on sixteen programs, then one last value for each parameter.
    ASSERT_EQ(host.loadState(initialBank), 65828);
    std::vector<float> last(kHostParameterCount);
    for (int32_t i = 0; i < kHostParameterCount; ++i) {
        last[i] = stored(i, unit(random) > 0.5f ? static_cast<float>(i % 97) / 97.0f : 0.0f);
        synth.setParameter(i, last[i]);
    }
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        ASSERT_EQ(synth.getParameter(i), last[i]) << "host index " << i;
    host.process(AudioThreadDriver::kFrames);
    OxanVoices* const engine = host.engine();
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        ASSERT_EQ(engine->getParameter(i / kParametersPerChannel, i % kParametersPerChannel), last[i])
            << "engine, host index " << i;
    // The request side and the engine hold the same bank.
    EXPECT_EQ(host.saveState(), engineBank(host));
}

// Two host threads make every request that any thread but the audio thread
// may make, at once, while the audio thread plays.
TEST(CorvinaThreads, TwoHostThreadsMakingEveryOtherRequestAtOnce)
{
    Harness host(AudioThreadDriver::kFrames);
    AudioThreadDriver driver;
    driver.record = host.record();
    driver.outputCount = Harness::kOutputs;
    driver.eventsFor = corvinaEvents;
    std::thread audio([&driver] { driver.run(50); });
    const auto requests = [&host](int32_t first) {
        for (int32_t round = first; round < first + 40; ++round)
            makeNonAudioRequests(host.record(), round);
    };
    std::thread one(requests, 0);
    std::thread other(requests, 1);
    one.join();
    other.join();
    driver.stop.store(true);
    audio.join();
    EXPECT_TRUE(driver.allFinite.load());
    EXPECT_EQ(host.request(kAxoRequestGetProgram), 0);
}

// A host reopening a session on one thread sets every parameter and then
// loads the state before its first block: more sets than the queue to the
// engine holds, made on the thread that processes.
TEST(CorvinaThreads, AStateLoadAfterAFullQueueIsTakenAtOnceAndHeardAtTheNextBlock)
{
    for (const bool oneProgram : {false, true}) {
        SCOPED_TRACE(oneProgram ? "one program" : "bank");
        // The state to load: channel 0's program without a sound.
        Harness source;
        for (int32_t p : {kO1Vol, kO2Vol, kO3Vol, kNoiseVol})
            source.synth().setParameter(p, 0.0f);
        const std::vector<uint8_t> state = source.saveState(oneProgram);

        Harness host(AudioThreadDriver::kFrames);
        host.noteOn(0, 60, 100);
        host.process(AudioThreadDriver::kFrames);
        ASSERT_GT(peak(host), 0.01);    // the note sounds before the load
        const int32_t cutoff = 3 * kParametersPerChannel + kCutoff;
        for (int32_t i = 0; i < 256; ++i)
            host.synth().setParameter(cutoff, static_cast<float>(i) / 255.0f);

        // Answered at once: success, and the next block already plays it.
        ASSERT_EQ(host.loadState(state, oneProgram), static_cast<intptr_t>(state.size()));
        host.noteOn(0, 60, 100);
        host.process(AudioThreadDriver::kFrames);
        EXPECT_EQ(peak(host), 0.0);
        EXPECT_EQ(host.synth().getParameter(kO1Vol), 0.0f);
        // A bank replaces the sets made before it; one program leaves them.
        EXPECT_EQ(host.synth().getParameter(cutoff), oneProgram ? 1.0f : source.synth().getParameter(cutoff));
        expectModelIsEngine(host);
    }
}

// A host that only plays: thousands of volume messages, then controllers and
// program changes on one channel, with no request between them.
TEST(CorvinaThreads, ControllersTakenBeforeAProgramChangeStayWithTheirProgramWhenTheReportsOverflow)
{
    Harness host;
    const int32_t channel = 1;
    const int32_t other = 3;    // plays program 7 throughout
    const int32_t volumes[] = {20, 21, 22, 23};
    auto interleave = [&](int32_t low, int32_t high) {
        host.programChange(channel, 0);
        for (int32_t number : volumes)
            host.controller(channel, number, low);
        host.programChange(channel, 7);
        for (int32_t number : volumes)
            host.controller(channel, number, high);
        host.programChange(channel, 0);
        host.process(512);
    };
    host.programChange(other, 7);
    host.process(512);
    for (int32_t round = 0; round < 5; ++round) {
        for (int32_t i = 0; i < 1000; ++i)
            host.controller(2, 7, i % 128);
        host.process(512);
    }
    interleave(0, 127);
    // Program 0 is silent, program 7 plays its oscillators at full volume.
    EXPECT_EQ(host.synth().getParameter(channel * kParametersPerChannel + kO1Vol), 0.0f);
    EXPECT_EQ(host.synth().getParameter(other * kParametersPerChannel + kO1Vol), 1.0f);
    expectModelIsEngine(host);

    // Once the model has caught up the reports queue again, in order.
    interleave(127, 64);
    EXPECT_EQ(host.synth().getParameter(channel * kParametersPerChannel + kO1Vol), 1.0f);
    expectModelIsEngine(host);
    for (int32_t round = 0; round < 5; ++round) {
        for (int32_t i = 0; i < 1000; ++i)
            host.controller(2, 7, i % 128);
        host.process(512);
    }
    interleave(0, 127);

    // A fresh instance from the saved state sounds like the instance.
    Harness fresh;
    ASSERT_EQ(fresh.loadState(host.saveState()), 65828);
    for (const int32_t played : {channel, other}) {
        SCOPED_TRACE(played);
        host.request(kAxoRequestSetActive, 0, 0);
        host.request(kAxoRequestSetActive, 0, 1);
        const std::vector<double> heard = pairEnergy(host, played);
        fresh.request(kAxoRequestSetActive, 0, 0);
        fresh.request(kAxoRequestSetActive, 0, 1);
        const std::vector<double> expected = pairEnergy(fresh, played);
        for (size_t pair = 0; pair < expected.size(); ++pair)
            EXPECT_NEAR(heard[pair], expected[pair], 0.01 * expected[pair] + 1e-9) << "output pair " << pair;
    }
}

// A controller whose list was taken before a set of its parameter, played
// at the end of a long block while another thread makes the set: the
// request side learns of the set before the engine reports the controller,
// and the set, the later write, stands in what plays, reads back and saves.
TEST(CorvinaThreads, ASetMadeWhileItsBlockPlaysAnEarlierControllerStands)
{
    constexpr float kSet = 0.9f;
    // On a loaded machine the set may come only after a few tries, each with
    // a longer block.
    for (int32_t attempt = 0; attempt < 30; ++attempt) {
        const int32_t frames = 4096 * (attempt + 1);
        Harness host(frames);
        // Voices, so that the block takes a while.
        for (int32_t key = 48; key < 80; ++key)
            host.noteOn(0, key, 100);
        host.controller(0, 74, 10, frames - 1);
        if (!host.processWhile(frames, [&] { host.synth().setParameter(kCutoff, kSet); }))
            continue;
        host.process(frames);
        EXPECT_EQ(host.engine()->getParameter(0, kCutoff), kSet) << "what plays";
        EXPECT_EQ(host.synth().getParameter(kCutoff), kSet) << "what reads back";
        Harness fresh;
        ASSERT_EQ(fresh.loadState(host.saveState()), 65828);
        EXPECT_EQ(fresh.synth().getParameter(kCutoff), kSet) << "what the saved bank loads as";
        return;
    }
    FAIL() << "no set fell inside the block that plays the controller";
}

// A host that sets the rate or block size while it runs, and never suspends
// again: the next block plays at the new rate. A block longer than the engine
// was prepared for still renders whole.
TEST(CorvinaThreads, RateAndBlockSizeSetWhileResumedApplyAtTheNextBlock)
{
    Harness host(256, 44100.0f);
    useCleanProgram(host);
    host.process(256);
    host.request(kAxoRequestSetSampleRate, 0, 0, nullptr, 22050.0f);
    host.request(kAxoRequestSetBlockSize, 0, 4096);
    host.noteOn(0, 69, 100);
    host.process(4096);
    EXPECT_EQ(host.synth().getSampleRate(), 22050.0f);
    EXPECT_EQ(host.synth().getBlockSize(), 4096);
    std::vector<float> signal = host.output(0);
    for (int32_t block = 0; block < 2; ++block) {
        host.process(4096);
        signal.insert(signal.end(), host.output(0).begin(), host.output(0).end());
    }
    for (float sample : signal)
        ASSERT_TRUE(std::isfinite(sample));
    const double expected = SynthTest::octavesToHz(69.0 / 12 - 1);
    EXPECT_NEAR(SynthTest::measureFrequency(signal, 22050.0, 512), expected, expected * 0.003);

    // While suspended a change applies at once.
    host.request(kAxoRequestSetActive, 0, 0);
    host.request(kAxoRequestSetSampleRate, 0, 0, nullptr, 32000.0f);
    host.request(kAxoRequestSetBlockSize, 0, 64);
    EXPECT_EQ(host.synth().getSampleRate(), 32000.0f);
    EXPECT_EQ(host.synth().getBlockSize(), 64);
    EXPECT_EQ(host.engine()->filterTemplate(0)->getBufferSize(), 64);
    host.request(kAxoRequestSetActive, 0, 1);
    EXPECT_EQ(host.synth().getSampleRate(), 32000.0f);
}

// A host sends a program change and suspends before the block that would
// have played it: the channel plays that program after the resume, and the
// host reads it back and saves it.
TEST(CorvinaThreads, AProgramChangeTakenBeforeASuspendIsHeardAfterTheResume)
{
    Harness host(256);
    const int32_t channel = 3;
    const int32_t program = 77;
    // Program 77, reached through channel 4, is silent.
    host.programChange(4, program);
    host.process(256);
    for (int32_t p : {kO1Vol, kO2Vol, kO3Vol, kNoiseVol})
        host.synth().setParameter(4 * kParametersPerChannel + p, 0.0f);
    host.process(256);

    host.programChange(channel, program);
    host.controller(channel, 7, 40);   // volume, kept as well
    host.noteOn(channel, 60, 100);     // its voice freed by the suspend
    host.flushEvents();
    host.request(kAxoRequestSetActive, 0, 0);
    // What the host saves while suspended already holds it.
    Harness fresh;
    ASSERT_EQ(fresh.loadState(host.saveState()), 65828);
    EXPECT_EQ(fresh.engine()->getChannelProgram(channel), program);
    EXPECT_FLOAT_EQ(fresh.engine()->getParameter(channel, kVolume), 40.0f / 127.0f);
    host.request(kAxoRequestSetActive, 0, 1);
    host.noteOn(channel, 60, 100);
    host.process(256);
    host.process(256);
    EXPECT_EQ(peak(host), 0.0);
    EXPECT_EQ(host.engine()->getChannelProgram(channel), program);
}

namespace {

// The editor's thread renames one program 300 times: more edits than the
// queue to the engine holds. Channel 9's program, which no measured channel
// plays.
constexpr int32_t kFloodedChannel = 9;

void floodTheQueue(Oxan& synth, int32_t program)
{
    for (int32_t i = 0; i < 300; ++i)
        synth.renameProgram(program, i % 2 == 0 ? "Flooded" : "Flooded again");
}

void floodFromAHostThread(Harness& host)
{
    const int32_t program = host.engine()->getChannelProgram(kFloodedChannel);
    std::thread editor([&host, program] { floodTheQueue(host.synth(), program); });
    editor.join();
}

// Each key's level at its fundamental on each output, over the next blocks.
std::vector<double> keyLevels(Harness& host, int32_t blocks, const std::vector<int32_t>& keys)
{
    std::vector<std::vector<float>> signals(Harness::kOutputs);
    for (int32_t block = 0; block < blocks; ++block) {
        host.process(256);
        for (int32_t o = 0; o < Harness::kOutputs; ++o)
            signals[o].insert(signals[o].end(), host.output(o).begin(), host.output(o).begin() + 256);
    }
    std::vector<double> levels;
    for (int32_t key : keys)
        for (const std::vector<float>& signal : signals)
            levels.push_back(SynthTest::levelAt(signal, SynthTest::cleanProgramKeyHz(key), 44100.0));
    return levels;
}

void expectSameLevels(const std::vector<double>& heard, const std::vector<double>& expected)
{
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(heard[i], expected[i], 1e-4 * expected[i] + 1e-6)
            << "key " << i / Harness::kOutputs << ", output " << i % Harness::kOutputs;
}

}  // namespace

// Four held notes, a flood of renames from the editor's thread that fills
// the queue to the engine, then one edit that finds it full: every note plays
// on as it does after the same edit without the flood (choosing a program
// stops the editor channel's).
TEST(CorvinaThreads, HeldNotesSurviveAnEditThatFindsTheQueueFull)
{
    struct Case
    {
        const char* what;
        int32_t editorIndex;
        float value;
    };
    const Case cases[] = {
        {"output pair", kOutputPair, 1.0f},
        {"volume", kVolume, 0.3f},
        {"polyphony", kPolyphony, 1.0f},
        {"program", kProgram, 9.0f / 127.0f},
    };
    const std::vector<int32_t> keys = {48, 55, 62, 69};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> heard[2];
        for (const bool flood : {false, true}) {
            Harness host(256);
            for (int32_t channel = 0; channel < 4; ++channel) {
                ASSERT_NE(host.engine()->getChannelProgram(channel), host.engine()->getChannelProgram(kFloodedChannel));
                useCleanProgram(host, channel);
                host.noteOn(channel, keys[static_cast<size_t>(channel)], 100);
            }
            host.process(256);
            if (flood)
                floodFromAHostThread(host);
            host.synth().setParameterAndNotify(c.editorIndex, c.value);
            heard[flood] = keyLevels(host, 16, keys);
            if (flood)
                expectModelIsEngine(host);
        }
        // The notes sound (channel 0's stops when a program is chosen).
        for (size_t channel = 0; channel < keys.size(); ++channel)
            EXPECT_EQ(*std::max_element(heard[0].begin() + channel * Harness::kOutputs,
                                        heard[0].begin() + (channel + 1) * Harness::kOutputs) > 0.01,
                      channel != 0 || c.editorIndex != kProgram)
                << "channel " << channel;
        expectSameLevels(heard[true], heard[false]);
    }
}

namespace {

// The same on one channel whose voices are tied to it: key 60 held, the
// edit after a flood, then keys 64 and 67. Each key's level at its
// fundamental on each output, after each press, is that of the same edit
// without the flood.
void expectTiedNotesPlayAsWithoutTheFlood(bool mono, float polyphony)
{
    struct Edit
    {
        const char* what;
        std::function<void(Oxan&)> make;
    };
    const Edit edits[] = {
        {"volume", [](Oxan& synth) { synth.setParameterAndNotify(kVolume, 0.3f); }},
        {"output pair", [](Oxan& synth) { synth.setParameterAndNotify(kOutputPair, 1.0f); }},
        // The centre, as controller 10 at 64 sets it.
        {"pan", [](Oxan& synth) { synth.setParameterAndNotify(kPan, 0.5f); }},
        // A limit of three.
        {"polyphony", [](Oxan& synth) { synth.setParameterAndNotify(kPolyphony, 0.02f); }},
        {"program name", [](Oxan& synth) { synth.renameProgram(0, "Renamed while held"); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        std::vector<double> heard[2];
        for (const bool flood : {false, true}) {
            Harness host(256);
            AxoEffectRecord* const record = host.record();
            ASSERT_NE(host.engine()->getChannelProgram(0), host.engine()->getChannelProgram(kFloodedChannel));
            useCleanProgram(host, 0);
            record->setParameterEntry(record, kMono, mono ? 1.0f : 0.0f);
            host.synth().setParameterAndNotify(kPolyphony, polyphony);
            host.noteOn(0, 60, 100);
            host.process(256);
            if (flood)
                floodFromAHostThread(host);
            edit.make(host.synth());
            host.noteOn(0, 64, 100);
            heard[flood] = keyLevels(host, 12, {60, 64});
            host.noteOn(0, 67, 100);
            const std::vector<double> third = keyLevels(host, 12, {60, 64, 67});
            heard[flood].insert(heard[flood].end(), third.begin(), third.end());
            if (flood)
                expectModelIsEngine(host);
        }
        expectSameLevels(heard[true], heard[false]);
    }
}

}  // namespace

// A mono channel: the held key's voice fades when the next key comes.
TEST(CorvinaThreads, AnEditThatFindsTheQueueFullKeepsAMonoChannelMono)
{
    expectTiedNotesPlayAsWithoutTheFlood(true, 0.5f);
}

// A polyphony limit of two: the third key steals the oldest voice.
TEST(CorvinaThreads, AnEditThatFindsTheQueueFullKeepsThePolyphonyLimit)
{
    expectTiedNotesPlayAsWithoutTheFlood(false, 0.01f);
}

// The audio thread plays, and every eight blocks gives channel 5 a Cutoff
// (controller 74), a volume (7) and a program change on channel 6 (counting
// from 1), with a short pause after each block; a user-interface thread
// floods the queue with renames of another channel's program and then loads
// one program into the editor channel, over and over, so that most loads find the queue full
// and hand the whole bank over, often before the engine's report of a
// controller reached the request side. Every one plays until the next, and
// reads back once the request side has taken it.
TEST(CorvinaThreads, ControllersPlayAndReadBackAcrossForcedHandOvers)
{
    constexpr int32_t kChannel = 4;
    constexpr int32_t kProgramChannel = 5;
    constexpr int32_t kRounds = 400;
    Harness host(128);
    AxoEffectRecord* const record = host.record();
    const std::vector<uint8_t> program = host.saveState(true);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> loads{0};
    const int32_t floodedProgram = host.engine()->getChannelProgram(kFloodedChannel);
    std::thread editing([&] {
        std::vector<uint8_t> block = program;
        while (!stop.load()) {
            floodTheQueue(host.synth(), floodedProgram);
            record->requestEntry(record, kAxoRequestSetStateData, 1, static_cast<intptr_t>(block.size()),
                                 block.data(), 0.0f);
            loads.fetch_add(1);
        }
    });

    const int32_t cutoffIndex = kChannel * kParametersPerChannel + kCutoff;
    int32_t unplayed = 0;
    int32_t unread = 0;
    for (int32_t round = 0; round < kRounds && unplayed + unread < 20; ++round) {
        const int32_t cutoff = 1 + (round * 37) % 126;
        const int32_t volume = 1 + (round * 53) % 126;
        const int32_t programChange = round % 2 == 0 ? 20 : 30;
        host.controller(kChannel, 74, cutoff);
        host.controller(kChannel, 7, volume);
        host.programChange(kProgramChannel, programChange);
        bool played = true;
        for (int32_t block = 0; block < 8; ++block) {
            host.process(128);
            // Between its blocks the engine is the audio thread's.
            OxanVoices* const engine = host.synth().getPatchBank();
            played = played && engine->getParameter(kChannel, kCutoff) == static_cast<float>(cutoff) / 127.0f &&
                     engine->channelVolume[kChannel] == volume / 127.0 &&
                     engine->getChannelProgram(kProgramChannel) == programChange;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        unplayed += played ? 0 : 1;
        // The editing thread takes what the engine reported at its next
        // request; a reading on this thread may find it holding the lock.
        bool read = false;
        for (int32_t attempt = 0; attempt < 200 && !read; ++attempt) {
            read = record->getParameterEntry(record, cutoffIndex) == static_cast<float>(cutoff) / 127.0f;
            if (!read)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        unread += read ? 0 : 1;
    }
    stop.store(true);
    editing.join();
    EXPECT_GT(loads.load(), 20);
    EXPECT_EQ(unplayed, 0) << "rounds whose controller, volume or program change the engine lost";
    EXPECT_EQ(unread, 0) << "rounds whose controller did not read back";
    host.process(128);
    expectModelIsEngine(host);
}

// A note held while the host gives another rate between two blocks, and
// never suspends: from the next block it plays at the pitch of a fresh note
// at the new rate, and at its level that far into a slow attack.
TEST(CorvinaThreads, ANoteHeldAcrossARateGivenWhileResumedTakesTheNewRate)
{
    struct Case
    {
        float from;
        float to;
    };
    const Case cases[] = {{44100.0f, 48000.0f}, {44100.0f, 96000.0f}, {48000.0f, 22050.0f}};
    const int32_t key = 57;
    const int32_t heldFrames = 8 * 256;
    const auto play = [key](Harness& host, int32_t frames) {
        useCleanProgram(host);
        host.record()->setParameterEntry(host.record(), kVcaAttck, 0.6f);     // about two seconds
        host.noteOn(0, key, 100);
        for (int32_t done = 0; done < frames; done += 256)
            host.process(std::min(256, frames - done));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Harness held(256, c.from);
        play(held, heldFrames);
        held.request(kAxoRequestSetSampleRate, 0, 0, nullptr, c.to);
        const std::vector<float> heard = held.renderOutput(0, 8192);

        // As long into the note, at the new rate from its start.
        Harness fresh(256, c.to);
        play(fresh, static_cast<int32_t>(std::lround(heldFrames * static_cast<double>(c.to) / c.from)));
        const std::vector<float> expected = fresh.renderOutput(0, 8192);

        const double pitch = SynthTest::measureFrequency(expected, c.to, 0);
        EXPECT_NEAR(pitch, SynthTest::cleanProgramKeyHz(key), SynthTest::cleanProgramKeyHz(key) * 0.003);
        EXPECT_NEAR(SynthTest::measureFrequency(heard, c.to, 0), pitch, pitch * 0.001);
        const double level = SynthTest::levelAt(expected, pitch, c.to);
        EXPECT_NEAR(SynthTest::levelAt(heard, pitch, c.to), level, level * 0.01);
    }
}

namespace {

// A host whose processing moves between two threads that take turns: while
// one renders a block, the other makes one batch of calls of a family, and
// the next block waits for that batch.
struct CallFamily
{
    const char* name;
    std::function<void(Harness& host, int32_t block)> calls;
};

void takeTurns(Harness& host, const CallFamily& family, int32_t blocks)
{
    AudioThreadDriver driver;
    driver.record = host.record();
    driver.outputCount = Harness::kOutputs;
    driver.eventsFor = corvinaEvents;
    std::atomic<int32_t> rendered{0};
    std::atomic<int32_t> called{0};
    auto worker = [&](int32_t first) {
        for (int32_t block = first; block < blocks; block += 2) {
            while (rendered.load() != block)
                std::this_thread::yield();
            driver.render(block);
            rendered.store(block + 1);
            while (called.load() != block)
                std::this_thread::yield();
            family.calls(host, block);
            called.store(block + 1);
        }
    };
    std::thread even(worker, 0);
    std::thread odd(worker, 1);
    even.join();
    odd.join();
    EXPECT_TRUE(driver.allFinite.load());
}

float valueFor(int32_t block, int32_t i)
{
    return static_cast<float>((block * 31 + i * 17) % 101) / 100.0f;
}

const CallFamily kCallFamilies[] = {
    {"set parameter",
     [](Harness& host, int32_t block) {
         AxoEffectRecord* const record = host.record();
         for (int32_t i = 0; i < 40; ++i) {
             const int32_t index = (block * 40 + i * 13) % kHostParameterCount;
             record->setParameterEntry(record, index, valueFor(block, i));
             (void)record->getParameterEntry(record, (index * 7) % kHostParameterCount);
         }
         host.synth().setParameterAndNotify(kCutoff, valueFor(block, 1));
     }},
    {"programs",
     [](Harness& host, int32_t block) {
         Oxan& synth = host.synth();
         host.request(kAxoRequestSetProgram, 0, 0);
         (void)host.request(kAxoRequestGetProgram);
         synth.setEditorParameter(kEditorChannel, static_cast<float>(block % 16) / 15.0f);
         synth.setEditorParameter(kProgram, static_cast<float>(block * 9 % 128) / 127.0f);
         synth.setEditorParameter(kCopyProgram + block % 3, 1.0f);     // copy, paste, swap
         synth.setEditorParameter(kOutputPair + block % 5, valueFor(block, 2));
         for (int32_t c = 0; c < kChannelCount; ++c)
             host.request(kAxoRequestHasChannelProgramChanged, c);
     }},
    {"state",
     [](Harness& host, int32_t block) {
         const std::vector<uint8_t> program = host.saveState(true);
         EXPECT_EQ(host.loadState(program, true), 512);
         const std::vector<uint8_t> bank = host.saveState();
         if (block % 2 == 0) {
             EXPECT_EQ(host.loadState(bank), 65828);
         }
     }},
    {"texts",
     [](Harness& host, int32_t block) {
         char text[256];
         for (int32_t i = 0; i < kParametersPerChannel; i += 4) {
             host.request(kAxoRequestGetParameterName, i, 0, text);
             host.request(kAxoRequestGetParameterValueText, i, 0, text);
             host.request(kAxoRequestGetParameterUnit, i, 0, text);
             host.request(kAxoRequestGetProgramNameAt, (block + i) % kProgramCount, 0, text);
         }
         host.synth().renameProgram(block % kProgramCount, block % 2 ? "Renamed while playing" : "Again");
         host.request(kAxoRequestSetProgramName, 0, 0, const_cast<char*>("Host name"));
         host.request(kAxoRequestGetProgramName, 0, 0, text);
     }},
    {"rate and block size",
     [](Harness& host, int32_t block) {
         host.request(kAxoRequestSetSampleRate, 0, 0, nullptr, block % 2 ? 48000.0f : 44100.0f);
         host.request(kAxoRequestSetBlockSize, 0, block % 3 ? 64 : 512);
     }},
    {"editor lights",
     [](Harness& host, int32_t) {
         // What the editor's idle reads.
         Oxan& synth = host.synth();
         int32_t lit = 0;
         for (int32_t c = 0; c < kChannelCount; ++c)
             lit += synth.channelActivity[c].load(std::memory_order_relaxed);
         EXPECT_LE(lit, kChannelCount);
         if (synth.parametersChanged.exchange(0))
             for (int32_t i = 0; i <= kLastEditorParameter; ++i)
                 (void)synth.getEditorParameter(i);
     }},
};

}  // namespace

TEST(CorvinaThreads, ProcessingThatMovesBetweenTwoThreadsBesideEachCallFamily)
{
    for (const CallFamily& family : kCallFamilies) {
        SCOPED_TRACE(family.name);
        Harness host(AudioThreadDriver::kFrames);
        const std::vector<uint8_t> initialBank = host.saveState();
        takeTurns(host, family, 32);
        // Whatever the race left, a bank load makes both sides one again.
        ASSERT_EQ(host.loadState(initialBank), 65828);
        host.process(AudioThreadDriver::kFrames);
        expectModelIsEngine(host);
    }
}

namespace {

// The block request 23 answers, as the host holds it before it copies it.
struct HandedBlock
{
    const uint8_t* data;
    intptr_t size;
};

HandedBlock askForState(Harness& host, bool oneProgram)
{
    void* data = nullptr;
    const intptr_t size = host.request(kAxoRequestGetStateData, oneProgram ? 1 : 0, 0, &data);
    return {static_cast<const uint8_t*>(data), size};
}

std::vector<uint8_t> copyOf(const HandedBlock& block)
{
    return std::vector<uint8_t>(block.data, block.data + block.size);
}

std::vector<float> hostValues(Harness& host)
{
    std::vector<float> values(kHostParameterCount);
    for (int32_t i = 0; i < kHostParameterCount; ++i)
        values[i] = host.synth().getParameter(i);
    return values;
}

// A fresh instance that loads the block plays the instance's 592 values.
void expectLoadsAsSaved(const std::vector<uint8_t>& block, bool oneProgram, const std::vector<float>& values)
{
    Harness fresh;
    ASSERT_EQ(fresh.loadState(block, oneProgram), oneProgram ? 512 : 65828);
    EXPECT_EQ(hostValues(fresh), values);
}

}  // namespace

// A host asks for one form and then the other before copying the first.
TEST(CorvinaThreads, AStateBlockStaysWholeUntilItsThreadAsksAgain)
{
    Harness host;
    // Channel 0's program (the editor channel's) differs from the factory's;
    // one program carries all that differs.
    for (int32_t p = 0; p < kParametersPerChannel; ++p)
        host.synth().setParameter(p, static_cast<float>(p % 10) / 10.0f);
    const std::vector<float> values = hostValues(host);
    for (const bool bankFirst : {true, false}) {
        SCOPED_TRACE(bankFirst ? "bank, then one program" : "one program, then the bank");
        const HandedBlock first = askForState(host, !bankFirst);
        const HandedBlock second = askForState(host, bankFirst);
        ASSERT_EQ(first.size, bankFirst ? 65828 : 512);
        ASSERT_EQ(second.size, bankFirst ? 512 : 65828);
        expectLoadsAsSaved(copyOf(first), !bankFirst, values);
        expectLoadsAsSaved(copyOf(second), bankFirst, values);
    }
}

// A host saves from a thread that then ends, and later from a new thread,
// which the system may give the ended thread's id: the first block stays
// whole, as the host may still be copying it on another thread.
TEST(CorvinaThreads, AStateBlockIsNotHandedToALaterThreadThatGetsTheSameId)
{
    Harness host;
    AxoEffectRecord* const record = host.record();
    bool reused = false;
    for (int32_t round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        HandedBlock first{};
        std::vector<uint8_t> saved;
        std::thread::id firstId;
        std::thread([&] {
            firstId = std::this_thread::get_id();
            first = askForState(host, false);
            saved = copyOf(first);
        }).join();
        // The next save differs.
        record->setParameterEntry(record, kCutoff, static_cast<float>(round % 2));
        std::thread::id secondId;
        std::thread([&] {
            secondId = std::this_thread::get_id();
            (void)askForState(host, false);
        }).join();
        reused = reused || secondId == firstId;
        ASSERT_EQ(first.size, 65828);
        EXPECT_EQ(std::vector<uint8_t>(first.data, first.data + first.size), saved);
    }
    if (!reused)
        GTEST_SKIP() << "no new thread was given the id of an ended one";
}

// A host that saves from ever new threads (a task per autosave, on threads
// that live on): the blocks handed out are reused rather than kept for good,
// and a thread's block stays whole while fewer than sixteen others ask.
TEST(CorvinaThreads, SavesFromEverNewThreadsReuseTheirBlocks)
{
    Harness host;
    const std::vector<float> values = hostValues(host);
    constexpr int32_t kThreads = 40;
    std::vector<HandedBlock> handed(kThreads);
    std::vector<uint8_t> firstAfterFifteen;
    std::atomic<int32_t> turn{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (turn.load() != t)
                std::this_thread::yield();
            handed[t] = askForState(host, false);
            if (t == 15)
                firstAfterFifteen = copyOf(handed[0]);
            turn.store(t + 1);
            // Alive until all have asked, so that no two share a thread id.
            while (!done.load())
                std::this_thread::yield();
        });
    }
    while (turn.load() != kThreads)
        std::this_thread::yield();
    done.store(true);
    for (std::thread& thread : threads)
        thread.join();
    std::set<const uint8_t*> blocks;
    for (const HandedBlock& block : handed)
        blocks.insert(block.data);
    EXPECT_LE(blocks.size(), 16u);
    expectLoadsAsSaved(firstAfterFifteen, false, values);
}

namespace {

// Two threads save the bank 300 times each while a third sets parameters
// in rounds, with a pause after each, or without one but never more than 50
// rounds (fewer sets than the request side's queue holds) ahead of the saves.
// Every `checkEvery`-th save is loaded into a fresh instance and must hold
// the setter's sets up to one of them.
void twoThreadsSaveWhileAThirdSets(int32_t checkEvery, bool withoutPause)
{
    Harness host(AudioThreadDriver::kFrames);
    AxoEffectRecord* const record = host.record();
    // Every host value of channel 1 is one number; the setter moves them
    // together, so that a bank that was copied whole holds at most two numbers,
    // the later one on a run of parameters from the first.
    const int32_t base = kParametersPerChannel;
    std::vector<int32_t> continuous;
    for (int32_t p = 0; p < kParametersPerChannel; ++p)
        if (kParameterInfo[p].slot >= 0)
            continuous.push_back(p);
    std::atomic<bool> saving{true};
    std::atomic<bool> firstRoundSet{false};
    std::atomic<int32_t> saves{0};
    std::thread setter([&] {
        int32_t savesSeen = 0;
        for (int32_t round = 1; saving.load(); ++round) {
            for (int32_t p : continuous)
                record->setParameterEntry(record, base + p, static_cast<float>(round % 1000) / 1000.0f);
            firstRoundSet.store(true);
            if (!withoutPause) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            } else if (round % 50 == 0) {
                while (saves.load() == savesSeen && saving.load())
                    std::this_thread::yield();
                savesSeen = saves.load();
            }
        }
    });
    // A save before the first round would hold the factory values, which
    // are not one number.
    while (!firstRoundSet.load())
        std::this_thread::yield();
    // Made here: instances made on two threads at once are another matter.
    Harness freshInstances[2];
    const auto save = [&](Harness& fresh) {
        // 300 saves each: under ThreadSanitizer a save costs milliseconds.
        for (int32_t i = 0; i < 300; ++i) {
            const HandedBlock block = askForState(host, false);
            saves.fetch_add(1);
            const std::vector<uint8_t> copy = copyOf(block);
            ASSERT_EQ(copy.size(), 65828u);
            if (i % checkEvery != 0)
                continue;
            ASSERT_EQ(fresh.loadState(copy), 65828);
            // The newer number on a run from the first parameter, then the older one to the end.
            std::vector<float> channel;
            for (int32_t p : continuous)
                channel.push_back(fresh.synth().getParameter(base + p));
            const auto older = std::find_if(channel.begin(), channel.end(),
                                            [&](float value) { return value != channel.front(); });
            ASSERT_TRUE(std::all_of(older, channel.end(), [&](float value) { return value == channel.back(); }));
        }
    };
    std::thread autosave(save, std::ref(freshInstances[0]));
    std::thread browser(save, std::ref(freshInstances[1]));
    autosave.join();
    browser.join();
    saving.store(false);
    setter.join();
}

}  // namespace

// An autosave beside a preset browser, while the host sets parameters.
TEST(CorvinaThreads, TwoThreadsSavingTheBankWhileAThirdSetsParameters)
{
    twoThreadsSaveWhileAThirdSets(60, false);
}

// The same with a setter that never pauses, every save loaded: the request
// side takes a host thread's sets in the order the thread made them, so that
// no save holds a later one without an earlier.
TEST(CorvinaThreads, EverySaveBesideAThirdThreadSettingHoldsItsSetsInOrder)
{
    twoThreadsSaveWhileAThirdSets(1, true);
}

TEST(CorvinaThreads, HostileSampleRatesRenderFiniteSamples)
{
    const float rates[] = {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), 1e9f, 768000.0f};
    for (float rate : rates) {
        Harness host(256, rate);
        for (int32_t c = 0; c < 2; ++c) {
            host.synth().setParameter(c * kParametersPerChannel + kGlide, 0.4f);
            host.synth().setParameter(c * kParametersPerChannel + kVcaAttck, 1.0f);
            host.synth().setParameter(c * kParametersPerChannel + kVcaDecay, 1.0f);
        }
        host.noteOn(0, 40, 100);
        host.noteOn(1, 70, 90);
        host.process(256);
        host.noteOn(0, 52, 100);  // glides from the previous key
        for (int32_t block = 0; block < 20; ++block) {
            if (block == 10)
                host.noteOff(0, 52);
            host.process(256);
            for (int32_t o = 0; o < Harness::kOutputs; ++o)
                for (float sample : host.output(o))
                    ASSERT_TRUE(std::isfinite(sample)) << "rate " << rate << " output " << o;
        }
    }
}

// A host that bypasses by suspending: its audio thread alternates a list
// with one note-on and a list with its note-off, a 128-frame block after
// each, while another thread suspends and resumes with pauses of up to
// 0.4 ms; each suspend or resume of that thread that takes the engine holds
// it until the audio thread has made three more calls. A list that finds the
// engine held is kept for whichever thread takes the engine next, so every
// list is answered 1, no note is lost or left sounding on the mono channel,
// and a new note sounds. Then what a suspend leaves as it was: rounds of
// lists that give 8 mapped controllers of each of the 16 channels values of
// their own, a block after each list; every one reads back its value.
TEST(CorvinaSuspendToggles, EveryEventListIsTakenWhileAnotherThreadHoldsTheEngine)
{
    auto* const corvina = new HoldableCorvina;
    Session session(corvina->getHostRecord(), 8);
    useCleanProgram(session, 0, true);
    std::atomic<int32_t> listsGiven{0};
    std::atomic<int32_t> audioCalls{0};
    const auto send = [&](std::vector<AxoMidiEvent> events) {
        const intptr_t answer = session.send(std::move(events));
        listsGiven.fetch_add(1);
        audioCalls.fetch_add(1);
        return answer == 1 ? 0 : 1;
    };
    const auto play = [&](int32_t blocks) {
        std::vector<float> heard = session.play(blocks);
        audioCalls.fetch_add(blocks);
        return heard;
    };

    // Another thread's suspends and resumes, each holding the engine as
    // above when it takes it; `kept` counts the lists that came meanwhile.
    std::atomic<bool> audioDone{false};
    std::atomic<int32_t> kept{0};
    const auto holdingTheEngine = [&] {
        corvina->holdOwnRequests([&] {
            const int32_t from = audioCalls.load();
            const int32_t given = listsGiven.load();
            while (audioCalls.load() < from + 3 && !audioDone.load())
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            kept.fetch_add(listsGiven.load() - given);
        });
    };
    const auto stopHolding = [&](SuspendingThread& toggler) {
        audioDone.store(true);
        toggler.stop();
        // A later thread may be given the stopped one's id.
        corvina->holdOwnRequests({});
        audioDone.store(false);
        return kept.exchange(0);
    };

    std::set<int32_t> played;
    int32_t lists = 0;
    int32_t refused = 0;
    SuspendingThread toggler(session, 400, 11, holdingTheEngine);
    for (; lists < 4000 || toggler.pairs.load() < 400; ++lists) {
        const int32_t key = 48 + (lists / 2) % 24;
        played.insert(key);
        refused += send({lists % 2 == 0 ? noteOn(0, key) : noteOff(0, key)});
        play(1);
    }
    if (lists % 2 == 1) {
        refused += send({noteOff(0, 48 + (lists / 2) % 24)});
        ++lists;
    }
    EXPECT_GE(stopHolding(toggler), 100) << "lists given while the engine was held";
    EXPECT_EQ(refused, 0) << "of " << lists << " lists";

    const std::vector<float> tail = play(700);
    for (int32_t key : played)
        EXPECT_LT(keyLevel(tail, corvinaKeyHz, key), 1e-3) << "key " << key << " after every release";
    send({noteOn(0, 64)});
    EXPECT_GT(keyLevel(play(80), corvinaKeyHz, 64), 0.05) << "a note after the toggles";

    // Each channel on a program of its own, so that no two share a value.
    for (int32_t channel = 0; channel < 16; ++channel)
        send({AudioThreadDriver::midi(0, 0xC0 | channel, 40 + channel, 0)});
    play(1);
    // Controllers 20 to 23, 71, 74, 18 and 15: oscillator and noise levels,
    // resonance, cutoff, filter amount, filter velocity.
    const struct
    {
        int32_t controller, parameter;
    } mapped[] = {{20, 11}, {21, 12}, {22, 13}, {23, 15}, {71, 17}, {74, 16}, {18, 18}, {15, 22}};
    const auto valueOf = [](int32_t round, int32_t channel, int32_t slot) { return (round * 29 + channel * 8 + slot) % 128; };
    // A slot that does not read back its value at once may still wait in a
    // list kept for the next holder, or for the request side, which the
    // toggling thread may hold: a few more blocks take it.
    const auto readsBack = [&](int32_t channel, int32_t slot, float expected) {
        for (int32_t attempt = 0; attempt < 100; ++attempt) {
            if (session.getParameter(channel * 37 + mapped[slot].parameter) == expected)
                return true;
            play(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return false;
    };
    SuspendingThread controllerToggler(session, 400, 13, holdingTheEngine);
    int32_t wrong = 0;
    for (int32_t round = 0; (round < 200 || controllerToggler.pairs.load() < 200) && wrong == 0; ++round) {
        for (int32_t channel = 0; channel < 16; ++channel) {
            std::vector<AxoMidiEvent> list;
            for (int32_t slot = 0; slot < 8; ++slot)
                list.push_back(controller(channel, mapped[slot].controller, valueOf(round, channel, slot)));
            refused += send(list);
            play(1);
        }
        for (int32_t channel = 0; channel < 16; ++channel) {
            for (int32_t slot = 0; slot < 8; ++slot) {
                const float expected = static_cast<float>(valueOf(round, channel, slot)) / 127.0f;
                const bool read = readsBack(channel, slot, expected);
                wrong += read ? 0 : 1;
                EXPECT_TRUE(read) << "round " << round << ", channel " << channel << ", controller "
                                  << mapped[slot].controller << " reads "
                                  << session.getParameter(channel * 37 + mapped[slot].parameter) << ", not " << expected;
            }
        }
    }
    EXPECT_GE(stopHolding(controllerToggler), 100) << "lists given while the engine was held";
    EXPECT_EQ(refused, 0) << "controller lists refused";
}
