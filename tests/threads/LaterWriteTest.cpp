// A mapped controller and another write of the same parameter, through the
// effect record: a host set, a bank load or a one-program load, made on the
// audio thread or on another one, with the controller's list taken at once
// or kept while another thread holds Corvina's engine (RQ-7's engine is never
// held: a suspend and resume from another thread stand in). The write made
// after request 25 took the list stands, one made before gives way to the
// controller, in what plays (the level at the key's fundamental, against a
// fresh instance given the winning writes one after another), in what reads
// back and in what the saved state loads as. Then the audio thread's own set
// while another thread's request holds the lock, after that thread's suspend
// or resume; a set beside a program change of its channel; the sets of a
// pool's workers while another thread's request holds the lock; and more
// sets than the request side's queue holds while it does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HoldableCorvina.h"
#include "Listening.h"
#include "LoadedBundle.h"
#include "synth/Oxan.h"
#include "synth/OxanVoices.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Write { kHostSet, kBankLoad, kProgramLoad };
enum class Writer { kAudioThread, kOtherThread };
enum class List { kTakenAtOnce, kKeptWhileHeld };
enum class Order { kControllerFirst, kWriteFirst };

// One instrument as these rows play it: the parameter a controller sets, the
// write of each kind, and the key that shows the parameter in its level.
struct Instrument
{
    const char* name;
    int32_t outputs;
    int32_t parameter;
    int32_t controller;
    int32_t controllerValue;
    int32_t key;
    double (*keyHz)(int32_t key);
    std::function<std::unique_ptr<Session>()> create;
    // What every row starts from, once created.
    std::function<void(Session&)> prepare;
    // The write of a kind.
    std::function<void(Session&, Write)> write;
};

std::unique_ptr<Session> corvinaSession(HoldableCorvina** holdable = nullptr)
{
    auto* const corvina = new HoldableCorvina;
    if (holdable != nullptr)
        *holdable = corvina;
    return std::make_unique<Session>(corvina->getHostRecord(), 8);
}

constexpr float kWritten = 0.9f;

// Corvina's clean program with its Cutoff at the written value, as a bank
// and as the editor channel's program.
const std::vector<uint8_t>& corvinaLoad(bool oneProgram)
{
    static const std::vector<uint8_t> blocks[2] = {[] {
        const auto source = corvinaSession();
        useCleanProgram(*source, 0, false);
        source->setParameter(Quillmark::kO1Vol, kWritten);
        return std::vector<uint8_t>(source->saveState(false));
    }(), [] {
        const auto source = corvinaSession();
        useCleanProgram(*source, 0, false);
        source->setParameter(Quillmark::kO1Vol, kWritten);
        return std::vector<uint8_t>(source->saveState(true));
    }()};
    return blocks[oneProgram ? 1 : 0];
}

// RQ-7 has no state block: a host loads its state as `axohost state` does,
// the program first and then its values; one program is one chosen.
constexpr int32_t kBassDamper = 0;
constexpr int32_t kBassProgram = 3;

const Instrument& corvina()
{
    static const Instrument instrument{
        "Corvina", 8, Quillmark::kO1Vol, 20, 10, 60, corvinaKeyHz, [] { return corvinaSession(); },
        [](Session& session) { useCleanProgram(session, 0, false); },
        [](Session& session, Write write) {
            switch (write) {
            case Write::kHostSet: session.setParameter(Quillmark::kO1Vol, kWritten); break;
            case Write::kBankLoad: EXPECT_GT(session.loadState(corvinaLoad(false), false), 0); break;
            case Write::kProgramLoad: EXPECT_GT(session.loadState(corvinaLoad(true), true), 0); break;
            }
        }};
    return instrument;
}

const Instrument& rq7()
{
    static LoadedBundle bundle("RQ-7");
    static const Instrument instrument{
        "Rq7", 2, kBassDamper, 102, 10, 40, bassKeyHz,
        [] { return std::make_unique<Session>(bundle.entry, 2); }, [](Session&) {},
        [](Session& session, Write write) {
            switch (write) {
            case Write::kHostSet: session.setParameter(kBassDamper, kWritten); break;
            case Write::kBankLoad:
                request(session.record, kAxoRequestSetProgram, kBassProgram);
                for (int32_t i = 0; i < 6; ++i)
                    session.setParameter(i, i == kBassDamper ? kWritten : 0.3f + 0.1f * static_cast<float>(i));
                break;
            case Write::kProgramLoad: request(session.record, kAxoRequestSetProgram, kBassProgram); break;
            }
        }};
    return instrument;
}

struct Row
{
    const Instrument* (*instrument)();
    Write write;
    Writer writer;
    List list;
    Order order;
};

std::string rowName(const Row& row)
{
    static const char* const writes[] = {"HostSet", "BankLoad", "ProgramLoad"};
    return std::string(row.instrument()->name) + writes[static_cast<int>(row.write)] +
           (row.writer == Writer::kAudioThread ? "OnTheAudioThread" : "OnAnotherThread") +
           (row.list == List::kTakenAtOnce ? "ListTaken" : "ListKeptWhileHeld") +
           (row.order == Order::kControllerFirst ? "ThenTheWrite" : "AfterTheWrite");
}

std::ostream& operator<<(std::ostream& stream, const Row& row) { return stream << rowName(row); }

std::vector<Row> allRows()
{
    std::vector<Row> rows;
    for (const auto instrument : {+[] { return &corvina(); }, +[] { return &rq7(); }})
        for (const Write write : {Write::kHostSet, Write::kBankLoad, Write::kProgramLoad})
            for (const Writer writer : {Writer::kAudioThread, Writer::kOtherThread})
                for (const List list : {List::kTakenAtOnce, List::kKeptWhileHeld})
                    for (const Order order : {Order::kControllerFirst, Order::kWriteFirst})
                        rows.push_back({instrument, write, writer, list, order});
    return rows;
}

void onThread(Writer writer, const std::function<void()>& work)
{
    if (writer == Writer::kAudioThread) {
        work();
        return;
    }
    std::thread other(work);
    other.join();
}

// What a session plays after all that: a note on the key, heard for a while.
double keyHeard(Session& session, const Instrument& instrument)
{
    session.send({noteOn(0, instrument.key)});
    return keyLevel(session.play(80), instrument.keyHz, instrument.key);
}

// A fresh instance given the write and then, when it stands over the
// write, the controller, one after another on one thread.
struct Expected
{
    double level;
    float readBack;
};
Expected expectedAfter(const Instrument& instrument, bool controllerStands, Write write)
{
    const auto session = instrument.create();
    instrument.prepare(*session);
    instrument.write(*session, write);
    if (controllerStands)
        session->send({controller(0, instrument.controller, instrument.controllerValue)});
    session->play(1);
    const float readBack = session->getParameter(instrument.parameter);
    return {keyHeard(*session, instrument), readBack};
}

class ControllerAndAnotherWrite : public ::testing::TestWithParam<Row>
{
};

TEST_P(ControllerAndAnotherWrite, TheLaterStandsInWhatPlaysReadsBackAndLoads)
{
    const Row& row = GetParam();
    const Instrument& instrument = *row.instrument();
    const bool corvinaHeld = row.list == List::kKeptWhileHeld && instrument.outputs == 8;
    HoldableCorvina* holdable = nullptr;
    const std::unique_ptr<Session> session = corvinaHeld ? corvinaSession(&holdable) : instrument.create();
    instrument.prepare(*session);
    const auto write = [&] { onThread(row.writer, [&] { instrument.write(*session, row.write); }); };
    const auto sendController = [&] {
        EXPECT_EQ(session->send({controller(0, instrument.controller, instrument.controllerValue)}), 1);
    };

    if (row.order == Order::kWriteFirst)
        write();
    if (row.list == List::kTakenAtOnce) {
        sendController();
        if (row.order == Order::kControllerFirst)
            write();
    } else if (corvinaHeld) {
        // The suspend holds the engine while the list comes: it waits for
        // whichever thread takes the engine next.
        holdable->holdNextRequest();
        std::thread suspending([&] { session->suspend(); });
        holdable->waitUntilHeld();
        sendController();
        // The audio thread's own set never waits for the lock the suspend
        // holds; every other write comes once it is let go, still suspended.
        const bool writeWhileHeld = row.order == Order::kControllerFirst && row.write == Write::kHostSet &&
                                    row.writer == Writer::kAudioThread;
        if (writeWhileHeld)
            write();
        holdable->release();
        suspending.join();
        if (row.order == Order::kControllerFirst && !writeWhileHeld)
            write();
        session->resume();
    } else {
        sendController();
        std::thread([&] { session->suspend(); }).join();
        if (row.order == Order::kControllerFirst)
            write();
        std::thread([&] { session->resume(); }).join();
    }
    session->play(1);

    // The write, then the controller unless the write came after it; the
    // other outcome is the opposite.
    const bool writeStands = row.order == Order::kControllerFirst;
    const Expected expected = expectedAfter(instrument, !writeStands, row.write);
    const Expected other = expectedAfter(instrument, writeStands, row.write);
    ASSERT_GT(std::fabs(expected.level - other.level), 0.1 * expected.level)
        << "the two outcomes sound alike: " << expected.level << " and " << other.level;

    const float readBack = session->getParameter(instrument.parameter);
    EXPECT_EQ(readBack, expected.readBack) << (writeStands ? "the write's value" : "the controller's value");
    if (instrument.outputs == 8) {
        const auto loaded = corvinaSession();
        EXPECT_GT(loaded->loadState(session->saveState(false), false), 0);
        EXPECT_EQ(loaded->getParameter(instrument.parameter), expected.readBack) << "the saved bank";
    }
    const double level = keyHeard(*session, instrument);
    EXPECT_NEAR(level, expected.level, 0.02 * expected.level) << "the other outcome plays at " << other.level;
}

INSTANTIATE_TEST_SUITE_P(BothInstruments, ControllerAndAnotherWrite, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return rowName(info.param); });

// The audio thread sets a parameter between blocks while another thread's
// request holds the request lock: after that thread's suspend (and while it
// holds the engine), and after its suspend and resume. The set returns at
// once and reaches the engine by its next block.
TEST(CorvinaAudioThreadSets, NeverWaitForAnotherThreadsRequest)
{
    using Quillmark::kCutoff;
    constexpr auto kHeldFor = std::chrono::milliseconds(500);
    for (const bool resumedSince : {false, true}) {
        SCOPED_TRACE(resumedSince ? "after another thread's suspend and resume" : "during another thread's suspend");
        HoldableCorvina* corvina = nullptr;
        const auto session = corvinaSession(&corvina);
        session->play(1);
        if (resumedSince) {
            std::thread([&] {
                session->suspend();
                session->resume();
            }).join();
        }
        corvina->holdNextRequest();
        std::thread other([&] {
            if (resumedSince)
                (void)session->saveState(false);
            else
                session->suspend();
        });
        corvina->waitUntilHeld();
        std::thread releasing([&] {
            std::this_thread::sleep_for(kHeldFor);
            corvina->release();
        });
        const Clock::time_point start = Clock::now();
        session->setParameter(kCutoff, 0.25f);
        const auto took = Clock::now() - start;
        EXPECT_LT(took, kHeldFor / 5) << "the set took "
                                      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(session->getParameter(kCutoff), 0.25f);
        releasing.join();
        other.join();
        if (!resumedSince)
            session->resume();
        session->play(1);
        EXPECT_EQ(corvina->getPatchBank()->getParameter(0, kCutoff), 0.25f) << "the engine's Cutoff";
    }
}

// Channels 1 to 4 (counting from 1) on programs 0 to 3, the clean program
// but for oscillator 1's level.
constexpr float kProgramLevels[] = {0.15f, 0.35f, 0.55f, 0.75f};
constexpr float kSetLevel = 0.95f;
constexpr int32_t kHeardKey = 84;

void useLevelPrograms(Session& session)
{
    for (int32_t channel = 0; channel < 4; ++channel) {
        session.send({AudioThreadDriver::midi(0, 0xC0 | channel, channel, 0)});
        session.play(1);
        useCleanProgram(session, channel, false);
        session.setParameter(channel * 37 + Quillmark::kO1Vol, kProgramLevels[channel]);
    }
    session.play(1);
}

AxoMidiEvent channelOneToProgramOne(int32_t delta)
{
    return AudioThreadDriver::midi(delta, 0xC0, 1, 0);
}

// Channel 1 (program 1 once it has changed), then channel 5 on program 0,
// each playing the key alone: its level.
std::vector<double> programLevels(Session& session)
{
    session.send({AudioThreadDriver::midi(0, 0xC4, 0, 0)});
    session.play(1);
    std::vector<double> levels;
    for (const int32_t channel : {0, 4}) {
        session.send({noteOn(channel, kHeardKey)});
        levels.push_back(keyLevel(session.play(80), corvinaKeyHz, kHeardKey));
        session.send({noteOff(channel, kHeardKey)});
        session.play(200);
    }
    return levels;
}

struct SetBesideAChange
{
    const char* name;
    int32_t changeFrame;
    // The set, on a user-interface thread, chooses its program before the
    // block and stores its value after it; else the audio thread sets after
    // the block.
    bool heldAcrossTheBlock;
    int32_t program;        // the program the set lands on
};

std::ostream& operator<<(std::ostream& stream, const SetBesideAChange& row) { return stream << row.name; }

class ASetBesideAProgramChange : public ::testing::TestWithParam<SetBesideAChange>
{
};

// Channels 1 to 4 play programs 0 to 3, alike but for oscillator 1's level;
// a block plays a program change of channel 1 to program 1 while channel 1's
// level is set. Were the request side to take a set made across that block
// on program 0 and the engine on program 1, what played would be neither
// what reads back nor what the saved bank plays. The set lands on one
// program, the one its channel played when it was made: what plays is a
// fresh instance given the writes one after another, and so is the saved
// bank, which reads back as the instance does.
TEST_P(ASetBesideAProgramChange, LandsOnOneProgramForWhatPlaysReadsBackAndSaves)
{
    const SetBesideAChange& row = GetParam();
    HoldableCorvina* corvina = nullptr;
    const auto session = corvinaSession(&corvina);
    useLevelPrograms(*session);
    const auto set = [&] { session->setParameter(Quillmark::kO1Vol, kSetLevel); };
    if (row.heldAcrossTheBlock) {
        corvina->holdNextRequest();
        std::thread interface(set);
        corvina->waitUntilHeld();
        EXPECT_EQ(session->send({channelOneToProgramOne(row.changeFrame)}), 1);
        session->play(1);
        corvina->release();
        interface.join();
    } else {
        EXPECT_EQ(session->send({channelOneToProgramOne(row.changeFrame)}), 1);
        session->play(1);
        set();
    }
    session->play(2);

    const auto reference = corvinaSession();
    useLevelPrograms(*reference);
    if (row.program == 0)
        reference->setParameter(Quillmark::kO1Vol, kSetLevel);
    reference->send({channelOneToProgramOne(0)});
    reference->play(1);
    if (row.program == 1)
        reference->setParameter(Quillmark::kO1Vol, kSetLevel);
    reference->play(1);

    const float readBack = session->getParameter(Quillmark::kO1Vol);
    EXPECT_EQ(readBack, reference->getParameter(Quillmark::kO1Vol));
    const auto saved = corvinaSession();
    ASSERT_GT(saved->loadState(session->saveState(false), false), 0);
    EXPECT_EQ(saved->getParameter(Quillmark::kO1Vol), readBack) << "the saved bank";

    const std::vector<double> expected = programLevels(*reference);
    const std::vector<double> heard = programLevels(*session);
    const std::vector<double> loaded = programLevels(*saved);
    ASSERT_GT(std::min(expected[0], expected[1]), 0.01);
    for (size_t i = 0; i < expected.size(); ++i) {
        const char* const what = i == 0 ? "channel 1" : "program 0";
        EXPECT_NEAR(heard[i], expected[i], 0.02 * expected[i]) << what << " as it plays";
        EXPECT_NEAR(loaded[i], expected[i], 0.02 * expected[i]) << what << " as the saved bank plays";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corvina, ASetBesideAProgramChange,
    ::testing::Values(SetBesideAChange{"HeldAcrossABlockThatChangesAtItsLastFrame", Session::kFrames - 1, true, 0},
                      SetBesideAChange{"HeldAcrossABlockThatChangesAtItsFirstFrame", 0, true, 0},
                      SetBesideAChange{"OnTheAudioThreadAfterTheBlock", Session::kFrames - 1, false, 1}),
    [](const ::testing::TestParamInfo<SetBesideAChange>& info) { return std::string(info.param.name); });

// A host's pool of nine, then sixteen, workers processes one instance in
// turn, each setting a parameter before its block, while another thread's
// request holds the request lock until every worker has set and played
// twice more (or ten seconds have passed). No set waits for that request,
// whatever the pool's size: no list of the threads that process is kept.
TEST(CorvinaAudioThreadSets, NoSetWaitsWhateverThePoolsSize)
{
    using Quillmark::kCutoff;
    for (const int32_t workers : {9, 16}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        HoldableCorvina* corvina = nullptr;
        const auto session = corvinaSession(&corvina);
        const int32_t rounds = 3;
        std::atomic<int32_t> due{0};
        std::atomic<bool> holding{false};
        std::vector<std::thread> pool;
        for (int32_t w = 0; w < workers; ++w) {
            pool.emplace_back([&, w] {
                for (int32_t block = w; block < rounds * workers; block += workers) {
                    while (due.load() != block)
                        std::this_thread::yield();
                    session->setParameter(kCutoff, static_cast<float>(block) / static_cast<float>(rounds * workers));
                    session->play(1);
                    // After every worker's first block, another thread's request holds the lock.
                    if (block == workers - 1) {
                        corvina->holdNextRequest();
                        holding.store(true);
                    }
                    if (block != workers - 1)
                        due.store(block + 1);
                }
            });
        }
        while (!holding.load())
            std::this_thread::yield();
        std::thread other([&] { (void)session->saveState(false); });
        corvina->waitUntilHeld();
        due.store(workers);
        const Clock::time_point start = Clock::now();
        while (due.load() < rounds * workers && Clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool playedWhileHeld = due.load() == rounds * workers;
        corvina->release();
        for (std::thread& worker : pool)
            worker.join();
        other.join();
        EXPECT_TRUE(playedWhileHeld) << "blocks played while the lock was held: " << due.load() - workers << " of "
                                     << (rounds - 1) * workers;
        session->play(1);
        EXPECT_EQ(corvina->getPatchBank()->getParameter(0, kCutoff),
                  static_cast<float>(rounds * workers - 1) / static_cast<float>(rounds * workers))
            << "the engine's Cutoff";
    }
}

// More host sets than the request side's queue holds, made while another
// thread's request holds the lock, so that the queue cannot be emptied
// first: each set still reaches what plays, what reads back and what saves.
TEST(CorvinaSetsPastAFullQueue, EachReachesWhatPlaysReadsBackAndSaves)
{
    using Quillmark::kHostParameterCount;
    using Quillmark::kParametersPerChannel;
    constexpr int32_t kSets = 5000;
    // The round a set is made in, 0.1 to 0.9; a switch reads it back as 1.
    const auto valueOf = [](int32_t set) { return 0.1f * static_cast<float>(set / kHostParameterCount + 1); };
    const auto readBack = [&](int32_t index) {
        const int32_t last = kSets - 1 - (kSets - 1 - index) % kHostParameterCount;
        return Quillmark::kParameterInfo[index % kParametersPerChannel].slot >= 0 ? valueOf(last) : 1.0f;
    };
    HoldableCorvina* corvina = nullptr;
    const auto session = corvinaSession(&corvina);
    session->play(1);
    corvina->holdNextRequest();
    std::thread other([&] { (void)session->saveState(false); });
    corvina->waitUntilHeld();
    for (int32_t set = 0; set < kSets; ++set)
        session->setParameter(set % kHostParameterCount, valueOf(set));
    corvina->release();
    other.join();
    session->play(1);

    const auto saved = corvinaSession();
    ASSERT_GT(saved->loadState(session->saveState(false), false), 0);
    int32_t wrong = 0;
    for (int32_t i = 0; i < kHostParameterCount && wrong < 5; ++i) {
        const float set = readBack(i);
        const float played =
            corvina->getPatchBank()->getParameter(i / kParametersPerChannel, i % kParametersPerChannel);
        const bool reached = played == set && session->getParameter(i) == set && saved->getParameter(i) == set;
        EXPECT_TRUE(reached) << "host index " << i << ": set " << set << ", plays " << played << ", reads back "
                             << session->getParameter(i) << ", saves " << saved->getParameter(i);
        wrong += reached ? 0 : 1;
    }
}

}  // namespace
