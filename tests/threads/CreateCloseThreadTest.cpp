// Both bundles as hosts that load projects in parallel meet them: just
// loaded, six threads start together and each creates twenty instances
// through the entry point, one after another, either only opening and
// closing them or playing two blocks of a note in between. What the
// instances share across the module (the tables, the editor's description
// and bundle, the live-editor list) once went to pieces: freed under another
// instance, read half built, or counted wrong. Afterwards a new instance must
// still play what a lone instance plays in a process of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "LoadedBundle.h"
#include "StartLine.h"
#include "ThreadDriver.h"

namespace {

constexpr int32_t kFrames = 512;
constexpr int32_t kThreads = 6;
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer sees the unguarded accesses from the first instances that
// overlap, and an instance costs it most of a second to make.
constexpr int32_t kInstancesPerThread = 2;
#else
constexpr int32_t kInstancesPerThread = 20;
#endif

struct Instrument
{
    const char* name;
    int32_t outputs;
};

std::ostream& operator<<(std::ostream& stream, const Instrument& instrument) { return stream << instrument.name; }

// The first output of `blocks` blocks, a note held from the first one.
std::vector<float> play(AxoEffectRecord* record, int32_t outputs, int32_t blocks)
{
    AxoMidiEvent note = AudioThreadDriver::midi(0, 0x90, 40, 110);
    AxoFixedEventList<1> events;
    events.count = 1;
    events.events[0] = reinterpret_cast<AxoEvent*>(&note);
    record->requestEntry(record, kAxoRequestProcessEvents, 0, 0, events.list(), 0.0f);

    std::vector<std::vector<float>> buffers(static_cast<size_t>(outputs), std::vector<float>(kFrames));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());
    std::vector<float> first;
    for (int32_t block = 0; block < blocks; ++block) {
        record->processEntry(record, nullptr, pointers.data(), kFrames);
        first.insert(first.end(), buffers[0].begin(), buffers[0].end());
    }
    return first;
}

// What a lone instance plays, rendered in a child process that loads the
// bundle for itself, so that the threads below meet a bundle no instance
// has used yet. Empty when the child fails.
std::vector<float> playAlone(const Instrument& instrument, int32_t blocks)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        LoadedBundle bundle(instrument.name);
        AxoEffectRecord* const record = bundle.entry ? createInstance(bundle.entry, kFrames) : nullptr;
        if (record == nullptr)
            _exit(1);
        const std::vector<float> samples = play(record, instrument.outputs, blocks);
        closeInstance(record);
        const char* bytes = reinterpret_cast<const char*>(samples.data());
        size_t left = samples.size() * sizeof(float);
        while (left > 0) {
            const ssize_t written = write(ends[1], bytes, left);
            if (written <= 0)
                _exit(1);
            bytes += written;
            left -= size_t(written);
        }
        _exit(0);
    }
    close(ends[1]);
    std::vector<float> samples(static_cast<size_t>(blocks) * kFrames);
    char* bytes = reinterpret_cast<char*>(samples.data());
    size_t left = samples.size() * sizeof(float);
    while (left > 0) {
        const ssize_t got = read(ends[0], bytes, left);
        if (got <= 0)
            break;
        bytes += got;
        left -= size_t(got);
    }
    close(ends[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        left != 0)
        return {};
    return samples;
}

struct Case
{
    Instrument instrument;
    bool plays;   // two blocks of a note between creating and closing
};

std::ostream& operator<<(std::ostream& stream, const Case& test)
{
    return stream << test.instrument << (test.plays ? " create, play, close" : " create, close");
}

// The first sample where two renders part, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

class CreateAndCloseOnManyThreads : public ::testing::TestWithParam<Case>
{
};

TEST_P(CreateAndCloseOnManyThreads, EveryInstanceWholeAndALaterOnePlaysAsBefore)
{
    const Case test = GetParam();
    const std::vector<float> expected = playAlone(test.instrument, 4);
    ASSERT_FALSE(expected.empty());
    LoadedBundle bundle(test.instrument.name);
    ASSERT_NE(bundle.entry, nullptr) << dlerror();

    StartLine start(kThreads);
    std::atomic<int32_t> refused{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            start.arriveAndWait();
            for (int32_t i = 0; i < kInstancesPerThread; ++i) {
                AxoEffectRecord* const record = createInstance(bundle.entry, kFrames);
                if (record == nullptr) {
                    ++refused;
                    continue;
                }
                if (test.plays)
                    play(record, test.instrument.outputs, 2);
                closeInstance(record);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(refused.load(), 0);

    AxoEffectRecord* const later = createInstance(bundle.entry, kFrames);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(firstDifference(play(later, test.instrument.outputs, 4), expected), -1);
    closeInstance(later);
}

constexpr Instrument kCorvina{"Corvina", 8};
constexpr Instrument kRq7{"RQ-7", 2};

INSTANTIATE_TEST_SUITE_P(BothInstruments, CreateAndCloseOnManyThreads,
                         ::testing::Values(Case{kCorvina, false}, Case{kCorvina, true}, Case{kRq7, false},
                                           Case{kRq7, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.instrument.outputs == 8 ? "Corvina" : "Rq7") +
                                    (info.param.plays ? "Plays" : "OpensOnly");
                         });

}  // namespace
