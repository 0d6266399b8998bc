// RQ-7 engine cost: nanoseconds per voice-sample and CPU time per second of
// audio for one to four ringing strings, short (key 59 at 44.1 kHz) and long
// (key 0 at 192 kHz), held and in their release; and the worst single block
// in which four of the longest strings start. Every run also counts the
// allocations made on the audio path, which must stay 0.
#include "bass/RiDovada.h"
#include "bass/RiDovadaVoice.h"
#include "tests/support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kBlock = 512;

enum StringCase : int64_t
{
    kShortString = 0,   // key 59 at 44.1 kHz
    kLongString = 1,    // key 0 at 192 kHz
};

enum Phase : int64_t
{
    kHeld = 0,
    kReleased = 1,
};

// A few MIDI events as the host hands them over, built once.
class EventBatch
{
public:
    void clear() { midi.clear(); }
    void add(uint8_t status, uint8_t data1, uint8_t data2)
    {
        AxoMidiEvent event;
        std::memset(&event, 0, sizeof(event));
        event.type = kAxoEventMidi;
        event.midiData[0] = status;
        event.midiData[1] = data1;
        event.midiData[2] = data2;
        midi.push_back(event);
    }
    AxoEventList* list()
    {
        memory.assign(sizeof(AxoEventList) + midi.size() * sizeof(AxoEvent*), 0);
        AxoEventList* events = reinterpret_cast<AxoEventList*>(memory.data());
        events->count = static_cast<int32_t>(midi.size());
        for (size_t i = 0; i < midi.size(); ++i)
            events->events[i] = reinterpret_cast<AxoEvent*>(&midi[i]);
        return events;
    }

private:
    std::vector<AxoMidiEvent> midi;
    std::vector<uint8_t> memory;
};

struct Engine
{
    explicit Engine(float sampleRate) : bass(nullptr), left(kBlock), right(kBlock)
    {
        bass.setSampleRate(sampleRate);
        outputs[0] = left.data();
        outputs[1] = right.data();
    }

    int activeVoices()
    {
        Voicer* manager = bass.voiceManager();
        manager->resetVoiceIterator();
        int count = 0;
        while (manager->nextActiveVoice())
            ++count;
        return count;
    }

    RiDovada bass;
    std::vector<float> left;
    std::vector<float> right;
    float* outputs[2];
};

// One note per channel, so equal keys do not release each other.
AxoEventList* startNotes(EventBatch& batch, int voices, int key, bool release)
{
    batch.clear();
    for (int channel = 0; channel < voices; ++channel) {
        batch.add(static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), 127);
        if (release)
            batch.add(static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0);
    }
    return batch.list();
}

void BM_RingingStrings(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const bool longString = state.range(1) == kLongString;
    const bool released = state.range(2) == kReleased;
    const float sampleRate = longString ? 192000.0f : 44100.0f;
    const int key = longString ? 0 : 59;

    Engine engine(sampleRate);
    // The longest fade, so released strings ring for as long as possible.
    engine.bass.setParameter(kRelease, 0.0f);
    EventBatch batch;
    AxoEventList* notes = startNotes(batch, voices, key, released);
    engine.bass.receiveEvents(notes);

    const long allocationsBefore = gHeapAllocations.load();
    for (auto _ : state) {
        if (engine.activeVoices() < voices) {
            state.PauseTiming();
            engine.bass.voiceManager()->freeAllVoices();
            engine.bass.receiveEvents(notes);
            state.ResumeTiming();
        }
        engine.bass.processBlock(nullptr, engine.outputs, kBlock);
        benchmark::DoNotOptimize(engine.left.data());
        benchmark::ClobberMemory();
    }
    const long audioPathAllocations = gHeapAllocations.load() - allocationsBefore;
    const double blocks = static_cast<double>(state.iterations());
    // Seconds per voice-sample: shown with an "n" for nanoseconds.
    state.counters["per_voice_sample"] =
        benchmark::Counter(blocks * kBlock * voices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_per_audio"] =
        benchmark::Counter(blocks * kBlock / sampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(audioPathAllocations);
}

void ringingArguments(benchmark::internal::Benchmark* bench)
{
    for (const int64_t phase : {kHeld, kReleased}) {
        for (const int64_t string : {kShortString, kLongString}) {
            for (int64_t voices = 1; voices <= 4; ++voices)
                bench->Args({voices, string, phase});
        }
    }
    bench->ArgNames({"voices", "long", "released"});
}

BENCHMARK(BM_RingingStrings)->Apply(ringingArguments);

// Four of the longest strings start in one block: the pluck fills both rails
// of 9599 samples for each before the block renders.
void BM_FourLongStringsStartInOneBlock(benchmark::State& state)
{
    Engine engine(192000.0f);
    EventBatch batch;
    AxoEventList* notes = startNotes(batch, 4, 0, false);
    std::vector<double> blockSeconds;
    blockSeconds.reserve(1 << 16);
    long audioPathAllocations = 0;
    for (auto _ : state) {
        const long allocationsBefore = gHeapAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        engine.bass.receiveEvents(notes);
        engine.bass.processBlock(nullptr, engine.outputs, kBlock);
        const auto stop = std::chrono::steady_clock::now();
        audioPathAllocations += gHeapAllocations.load() - allocationsBefore;
        benchmark::DoNotOptimize(engine.left.data());
        const double seconds = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(seconds);
        blockSeconds.push_back(seconds);
        engine.bass.voiceManager()->freeAllVoices();
    }
    // The very worst block mostly measures the scheduler on a busy machine;
    // the 99th percentile is the engine's own worst case.
    std::sort(blockSeconds.begin(), blockSeconds.end());
    const double worst = blockSeconds.empty() ? 0.0 : blockSeconds.back();
    const double p99 = blockSeconds.empty() ? 0.0 : blockSeconds[blockSeconds.size() * 99 / 100];
    state.counters["worst_block_us"] = worst * 1e6;
    state.counters["p99_block_us"] = p99 * 1e6;
    state.counters["block_budget_us"] = kBlock / 192000.0 * 1e6;
    state.counters["allocations"] = static_cast<double>(audioPathAllocations);
}

BENCHMARK(BM_FourLongStringsStartInOneBlock)->UseManualTime();

} // namespace
