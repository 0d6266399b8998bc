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
// or resume.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Listening.h"
#include "LoadedBundle.h"
#include "synth/Oxan.h"
#include "synth/OxanVoices.h"

namespace {

using Clock = std::chrono::steady_clock;

// Corvina whose next request can be held where it holds the request lock
// (and, suspended, the engine), as a long request or suspend would hold it.
class HoldableCorvina : public Quillmark::Oxan
{
public:
    HoldableCorvina() : Oxan(bundleTestHost) {}

    void holdNextRequest()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        held = false;
        released = false;
        armed.store(true);
    }
    void waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }

protected:
    void whileARequestHolds() override
    {
        if (!armed.exchange(false))
            return;
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.notify_all();
        // Never for good: a test that fails to release still ends.
        changed.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
    }

private:
    std::atomic<bool> armed{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
};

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

}  // namespace
