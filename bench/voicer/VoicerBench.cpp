// The voice manager's own cost (dense MIDI, rendering with trivial voices),
// the envelope runner, and the one-time wavetable build. Each benchmark also
// reports the allocations made inside its timed loop, which must be 0 on the
// audio path.
#include <benchmark/benchmark.h>

#include <vector>

#include "plugin-interface/AudioEffect.h"
#include "synth/dsp/ADSR.h"
#include "synth/dsp/Wavetables.h"
#include "synth/voicer/Voicer.h"
#include "tests/voicer/TrivialVoice.h"
#include "tests/support/CountingAllocator.h"

namespace {

using namespace Quillmark;

class BenchEffect : public AudioEffect
{
public:
    BenchEffect() : AudioEffect(nullptr, 1, 0) { setOutputCount(2); }
    void processBlock(float**, float**, int32_t) override {}
};

struct Outputs
{
    explicit Outputs(int32_t frames) : left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames)) {}
    float** pointers()
    {
        channels[0] = left.data();
        channels[1] = right.data();
        return channels;
    }
    std::vector<float> left, right;
    float* channels[2] = {};
};

void reportAllocations(benchmark::State& state, size_t before)
{
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(gHeapAllocations - before), benchmark::Counter::kAvgIterations);
}

// 128 note-ons spread over a block and their 128 note-offs later in it, on a
// pool of 128 voices (64 may sound, so stealing runs too), then the block.
void BM_DenseMidiBlock(benchmark::State& state)
{
    const int32_t frames = 512;
    BenchEffect effect;
    TrivialVoicer voicer(&effect, 128);
    DenseNoteBlock notes(2, 256);
    Outputs outputs(frames);
    const size_t before = gHeapAllocations;
    for (auto _ : state) {
        voicer.receiveEvents(notes.eventList());
        voicer.processBlock(nullptr, outputs.pointers(), frames);
        benchmark::DoNotOptimize(outputs.left.data());
    }
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_DenseMidiBlock);

// 64 sounding voices, one block of the given size.
void BM_ProcessBlock64Voices(benchmark::State& state)
{
    const int32_t frames = static_cast<int32_t>(state.range(0));
    BenchEffect effect;
    TrivialVoicer voicer(&effect, 128);
    for (int32_t i = 0; i < 64; ++i) {
        voicer.parseMidiByte(static_cast<uint8_t>(0x90 | (i & 15)), 0);
        voicer.parseMidiByte(static_cast<uint8_t>(32 + i), 0);
        voicer.parseMidiByte(100, 0);
    }
    Outputs outputs(frames);
    const size_t before = gHeapAllocations;
    for (auto _ : state) {
        voicer.processBlock(nullptr, outputs.pointers(), frames);
        benchmark::DoNotOptimize(outputs.left.data());
    }
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * 64 * frames);
    state.counters["voices"] = voicer.activeCount;
}
BENCHMARK(BM_ProcessBlock64Voices)->Arg(32)->Arg(256)->Arg(1024);

// One voice's envelope runner through attack, decay and sustain blocks.
void BM_EnvelopeRunner(benchmark::State& state)
{
    const int32_t frames = 256;
    OxanADSR envelope(frames, 44100.0);
    envelope.setBufferSize(frames);
    envelope.setAttack(0.3f);
    envelope.setDecay(0.4f);
    envelope.setSustain(0.5f);
    ADSRProcessor runner(&envelope);
    const size_t before = gHeapAllocations;
    int32_t blocks = 0;
    for (auto _ : state) {
        if (blocks++ % 64 == 0)
            runner.trigger();
        float* buffer = nullptr;
        double level = 0.0;
        benchmark::DoNotOptimize(runner.render(&buffer, &level, frames, false));
        benchmark::DoNotOptimize(buffer);
    }
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_EnvelopeRunner);

// The once-per-process build of the 96 band-limited tables.
void BM_WavetableBuild(benchmark::State& state)
{
    const WavetableBuild method = state.range(0) == 0 ? WavetableBuild::kReference : WavetableBuild::kFast;
    std::vector<float> block(kWavetableBlockFloats);
    for (auto _ : state) {
        buildWavetableBlock(block.data(), method);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetLabel(state.range(0) == 0 ? "reference" : "fast");
}
BENCHMARK(BM_WavetableBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
