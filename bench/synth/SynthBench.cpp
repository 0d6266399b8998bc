// Throughput of the synthesizer engine, one thread at 44.1 kHz.
//
// voice_s/cpu_s = sounding voices x audio seconds / CPU seconds, counted from
// the voices actually active in each block. allocs counts operator new calls
// inside the timed loop: the audio path must keep it at 0.
//
// BM_Render renders every block once on each render path (one voice at a time,
// SSE2 lanes, and AVX2 lanes where the CPU has them), one instance per path,
// in turn inside the same iteration; its time and voice_s/cpu_s are the
// fastest path's, and x_sse2, x_avx2 (speed-ups over one voice at a time) and
// avx2/sse2 are ratios of times taken in the same run, which hold on a loaded
// machine where the absolute figures drift.
//
//   taskset -c 3 build/bin/synth_bench [--benchmark_filter=Render]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "lattice/plugin-binding/AEffGUIEditor.h"
#include "lattice/uidescription/UIDescription.h"
#include "plugin-interface/AxoEffectRecord.h"
#include "synth/Oxan.h"
#include "synth/OxanVoice.h"
#include "synth/OxanVoices.h"
#include "synth/VoiceLanes.h"
#include "synth/editor/OxanEditor.h"
#include "tests/support/CountingAllocator.h"

namespace {

using namespace Quillmark;

constexpr float kRate = 44100.0f;

intptr_t benchHost(AxoEffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == kAxoHostVersion ? kAxoInterfaceVersion : 0;
}

enum FilterKind : int
{
    kSvf = 0,
    kLadderVector = 1,
    kLadderScalar = 2,
};

struct EventBlock
{
    std::vector<AxoMidiEvent> events;
    std::vector<uint8_t> list;

    void add(uint8_t status, uint8_t data1, uint8_t data2, int32_t delta = 0)
    {
        AxoMidiEvent event;
        std::memset(&event, 0, sizeof(event));
        event.type = kAxoEventMidi;
        event.deltaFrames = delta;
        event.midiData[0] = status;
        event.midiData[1] = data1;
        event.midiData[2] = data2;
        events.push_back(event);
    }

    AxoEventList* build()
    {
        list.assign(sizeof(AxoEventList) + events.size() * sizeof(AxoEvent*), 0);
        AxoEventList* const result = reinterpret_cast<AxoEventList*>(list.data());
        result->count = static_cast<int32_t>(events.size());
        for (size_t i = 0; i < events.size(); ++i)
            result->events[i] = reinterpret_cast<AxoEvent*>(&events[i]);
        return result;
    }
};

// One instance with every channel on the same kind of program.
class Rig
{
public:
    Rig(int32_t blockSize, FilterKind filter, bool fullForm, bool glide, LanePath path = fastestLanePath())
        : synth(new Oxan(&benchHost)), frames(blockSize), buffers(8)
    {
        synth->getPatchBank()->voiceLanes->setPath(path);
        synth->setSampleRate(kRate);
        synth->setBlockSize(blockSize);
        synth->activate();
        for (auto& buffer : buffers) {
            buffer.assign(static_cast<size_t>(blockSize) + 4, 0.0f);
        }
        for (int32_t o = 0; o < 8; ++o)
            outputs[o] = buffers[o].data();
        for (int32_t c = 0; c < kChannelCount; ++c) {
            const int32_t base = c * kParametersPerChannel;
            synth->setParameter(base + kLadder, filter == kSvf ? 0.0f : 1.0f);
            synth->setParameter(base + kVcaSustn, 1.0f);
            synth->setParameter(base + kAmount, 0.5f);
            synth->setParameter(base + kMono, 0.0f);
            synth->setParameter(base + kNoiseVol, 0.0f);
            synth->setParameter(base + kOscMod, 1.0f);
            synth->setParameter(base + kGlide, glide ? 1.0f : 0.0f);
        }
        // The voice limit rises to 64 through a state block, as a host would restore it.
        void* data = nullptr;
        const int32_t size = synth->getStateData(&data, false);
        std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        bank[16 + 14] = 64;
        bank[16 + 15] = 0;
        synth->setStateData(bank.data(), size, false);
        if (fullForm) {
            EventBlock wheel;
            for (int32_t c = 0; c < kChannelCount; ++c)
                wheel.add(static_cast<uint8_t>(0xB0 | c), 1, 100);
            synth->receiveEvents(wheel.build());
        }
        vectorLadderEnabled = filter != kLadderScalar;
    }

    ~Rig() { vectorLadderEnabled = true; }

    void startNotes(int32_t count, int32_t keyOffset) { sendNotes(0x90, 100, count, keyOffset); }
    void stopNotes(int32_t count, int32_t keyOffset) { sendNotes(0x80, 0, count, keyOffset); }

    // count notes spread over the sixteen channels, a few keys apart.
    void sendNotes(uint8_t status, uint8_t velocity, int32_t count, int32_t keyOffset)
    {
        EventBlock block;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t channel = i % kChannelCount;
            const int32_t key = 36 + (i / kChannelCount) * 5 + channel + keyOffset;
            block.add(static_cast<uint8_t>(status | channel), static_cast<uint8_t>(key), velocity);
        }
        synth->receiveEvents(block.build());
    }

    // Renders one block; answers the voices that sounded in it.
    int32_t process()
    {
        const int32_t sounding = synth->getPatchBank()->activeCount;
        synth->processBlock(nullptr, outputs, frames);
        return sounding;
    }

    std::unique_ptr<Oxan> synth;
    int32_t frames;
    std::vector<std::vector<float>> buffers;
    float* outputs[8];
};

// Args: filter kind, full form, glide, voices, block size.
void BM_Render(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const FilterKind filter = static_cast<FilterKind>(state.range(0));
    const bool fullForm = state.range(1) != 0;
    const bool glide = state.range(2) != 0;
    const int32_t voices = static_cast<int32_t>(state.range(3));
    const int32_t blockSize = static_cast<int32_t>(state.range(4));
    std::vector<LanePath> paths = {LanePath::kScalar, LanePath::kSse2};
    if (lanePathAvailable(LanePath::kAvx2))
        paths.push_back(LanePath::kAvx2);
    std::vector<std::unique_ptr<Rig>> rigs;
    for (LanePath path : paths) {
        rigs.emplace_back(new Rig(blockSize, filter, fullForm, glide, path));
        rigs.back()->startNotes(voices, 0);
        for (int i = 0; i < 8; ++i)
            rigs.back()->process();  // past the attack
    }
    // Glide: keys change every half second so that voices keep gliding.
    const int32_t blocksPerRetrigger = static_cast<int32_t>(kRate / 2) / blockSize;
    int32_t keyOffset = 0;
    int32_t blockCount = 0;
    double voiceSamples = 0.0;
    std::vector<double> seconds(paths.size(), 0.0);
    const long allocationsBefore = gHeapAllocations;
    long eventAllocations = 0;
    for (auto _ : state) {
        if (glide && ++blockCount % blocksPerRetrigger == 0) {
            // Event lists are built outside the audio path; they are the only allocations.
            const long before = gHeapAllocations;
            for (auto& rig : rigs) {
                rig->stopNotes(voices, keyOffset);
                rig->startNotes(voices, keyOffset == 0 ? 7 : 0);
            }
            keyOffset = keyOffset == 0 ? 7 : 0;
            eventAllocations += gHeapAllocations - before;
        }
        double widest = 0.0;
        int32_t sounding = 0;
        // Each iteration starts with another path, so that none always follows the same one.
        for (size_t turn = 0; turn < rigs.size(); ++turn) {
            const size_t p = (turn + static_cast<size_t>(blockCount)) % rigs.size();
            const Clock::time_point start = Clock::now();
            sounding = rigs[p]->process();
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            seconds[p] += elapsed;
            if (p == rigs.size() - 1)
                widest = elapsed;
            benchmark::DoNotOptimize(rigs[p]->outputs[0][0]);
        }
        if (!glide)
            ++blockCount;
        state.SetIterationTime(widest);
        voiceSamples += static_cast<double>(sounding) * blockSize;
    }
    const long allocations = gHeapAllocations - allocationsBefore - eventAllocations;
    const double widestSeconds = seconds.back();
    state.counters["voice_s/cpu_s"] = benchmark::Counter(voiceSamples / kRate / widestSeconds);
    state.counters["ns/voice_sample"] = benchmark::Counter(widestSeconds * 1e9 / std::max(voiceSamples, 1.0));
    state.counters["x_sse2"] = benchmark::Counter(seconds[0] / seconds[1]);
    if (paths.size() > 2) {
        state.counters["x_avx2"] = benchmark::Counter(seconds[0] / seconds[2]);
        state.counters["avx2/sse2"] = benchmark::Counter(seconds[1] / seconds[2]);
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations));
    state.SetLabel(lanePathName(paths.back()));
}

void renderArguments(benchmark::internal::Benchmark* bench)
{
    // Every filter, form and glide at 64 voices and 256 frames.
    for (int filter : {kSvf, kLadderVector, kLadderScalar})
        for (int full : {0, 1})
            for (int glide : {0, 1})
                bench->Args({filter, full, glide, 64, 256});
    // Cost against voices.
    for (int filter : {kSvf, kLadderVector, kLadderScalar})
        for (int voices : {1, 16, 32})
            bench->Args({filter, 0, 0, voices, 256});
    // Cost against block size.
    for (int filter : {kSvf, kLadderVector})
        for (int block : {32, 1024})
            bench->Args({filter, 0, 0, 64, block});
    bench->ArgNames({"filter", "full", "glide", "voices", "block"});
    bench->UseManualTime();
}
BENCHMARK(BM_Render)->Apply(renderArguments);

// 592 parameter changes before every block, 64 ladder voices sounding.
void BM_ParameterSweep(benchmark::State& state)
{
    Rig rig(256, kLadderVector, false, false);
    rig.startNotes(64, 0);
    rig.process();
    float value = 0.0f;
    const long allocationsBefore = gHeapAllocations;
    for (auto _ : state) {
        for (int32_t index = 0; index < kHostParameterCount; ++index) {
            value = value > 0.9f ? 0.1f : value + 0.013f;
            // Leave the envelopes and levels sounding; sweep everything else.
            const int32_t parameter = index % kParametersPerChannel;
            if (parameter == kVcaSustn || parameter == kMono || parameter == kO1Vol)
                continue;
            rig.synth->setParameter(index, value);
        }
        rig.process();
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(gHeapAllocations - allocationsBefore));
}
BENCHMARK(BM_ParameterSweep)->Unit(benchmark::kMicrosecond);

// What each process and event request pays to look for changes from other
// threads when none are waiting.
void BM_EmptyRequestDrain(benchmark::State& state)
{
    Rig rig(256, kLadderVector, false, false);
    rig.process();
    for (auto _ : state)
        rig.synth->receiveEvents(nullptr);
}
BENCHMARK(BM_EmptyRequestDrain);

// 128 note-ons in one event list, then the block that starts them.
void BM_NoteBurst(benchmark::State& state)
{
    Rig rig(256, kLadderVector, false, false);
    EventBlock burst;
    for (int32_t key = 0; key < 128; ++key)
        burst.add(static_cast<uint8_t>(0x90 | (key % kChannelCount)), static_cast<uint8_t>(key), 100, key);
    AxoEventList* const list = burst.build();
    const long allocationsBefore = gHeapAllocations;
    for (auto _ : state) {
        rig.synth->receiveEvents(list);
        rig.process();
        state.PauseTiming();
        rig.synth->deactivate();
        rig.synth->activate();
        state.ResumeTiming();
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(gHeapAllocations - allocationsBefore));
}
BENCHMARK(BM_NoteBurst)->Unit(benchmark::kMicrosecond);

// A host's instance reads its editor's description from the built bundle.
CFBundleRef builtBundle()
{
    return Lattice::bundleAboveExecutable(AXO_BUNDLE_DIR "/Corvina.bundle/Contents/MacOS/Corvina");
}

bool readsBuiltDescription(benchmark::State& state)
{
    Lattice::setPluginBundleFinder(builtBundle);
    std::unique_ptr<Oxan> probe(new OxanEdit(&benchHost));
    Lattice::UIDescription* const description = OxanEditor::getSharedDescription();
    if (description && description->getTemplateAttributes("view"))
        return true;
    state.SkipWithError("no corvina.uidesc in the built bundle");
    return false;
}

// Creation with no other instance alive: the shared wavetables are built and
// the editor's description read each time.
void BM_CreateCold(benchmark::State& state)
{
    if (!readsBuiltDescription(state))
        return;
    for (auto _ : state) {
        std::unique_ptr<Oxan> synth(new OxanEdit(&benchHost));
        benchmark::DoNotOptimize(synth.get());
    }
}
BENCHMARK(BM_CreateCold)->Unit(benchmark::kMillisecond);

// Creation beside a living instance: the tables and the description are shared.
void BM_CreateWarm(benchmark::State& state)
{
    if (!readsBuiltDescription(state))
        return;
    std::unique_ptr<Oxan> keeper(new OxanEdit(&benchHost));
    for (auto _ : state) {
        std::unique_ptr<Oxan> synth(new OxanEdit(&benchHost));
        benchmark::DoNotOptimize(synth.get());
    }
}
BENCHMARK(BM_CreateWarm)->Unit(benchmark::kMillisecond);

}  // namespace
