/*
 * Implements the test host: a callback whose recordings live in function-local statics shared by
 * every Harness and reset by each new one, and a Harness that opens the engine and then renders
 * blocks. MIDI helpers only queue events in `pending`; each render first turns that queue into one
 * event list delivered through the process-events request, then fills every output with a marker
 * value and calls the engine's process entry. Around that sit state save and load through the
 * request entry, factory-bank reading from a bundle, a filter-modulation note setup and a
 * zero-crossing frequency estimate.
 */
#include "SynthHarness.h"

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "synth/FactoryBankLoader.h"

namespace SynthTest {

namespace {

// Written into every output before each render, so samples the engine leaves unwritten show as
// this value rather than as zero or an earlier block.
constexpr float kGarbage = 12345.0f;

}  // namespace

std::vector<Automation>& recordedAutomation()
{
    // Constructed on first use and shared by all harnesses, since the callback ignores its record
    // argument and cannot tell them apart.
    static std::vector<Automation> automation;
    return automation;
}

std::vector<HostEvent>& recordedHostEvents()
{
    static std::vector<HostEvent> events;
    return events;
}

bool& hostSupportsSizeWindow()
{
    static bool supported = false;
    return supported;
}

intptr_t hostCallback(AxoEffectRecord*, int32_t code, int32_t index, intptr_t value, void* pointer, float option)
{
    switch (code) {
    case kAxoHostVersion:
        return kAxoInterfaceVersion;
    case kAxoHostAutomate:
        // Automation goes into both lists: the value list keeps only index and value, the event
        // list keeps its place among the editor's other calls.
        recordedAutomation().push_back({index, option});
        recordedHostEvents().push_back({code, index, value, option});
        return 0;
    case kAxoHostSupports:
        // Answers 1 only for the exact text "sizeWindow" and only while a test has set the flag; a
        // null pointer answers 0.
        return pointer != nullptr && hostSupportsSizeWindow() &&
               std::strcmp(static_cast<const char*>(pointer), "sizeWindow") == 0;
    case kAxoHostIdle:
    case kAxoHostBeginEdit:
    case kAxoHostEndEdit:
        recordedHostEvents().push_back({code, index, value, option});
        return 0;
    case kAxoHostResizeWindow:
        recordedHostEvents().push_back({code, index, value, option});
        return hostSupportsSizeWindow() ? 1 : 0;
    default:
        return 0;
    }
}

AxoMidiEvent midi(int32_t delta, uint8_t status, uint8_t data1, uint8_t data2)
{
    AxoMidiEvent event;
    // Zeroes the whole event first, so fields not set below hold zero instead of indeterminate
    // bytes.
    std::memset(&event, 0, sizeof(event));
    event.type = kAxoEventMidi;
    event.byteSize = sizeof(event);
    event.deltaFrames = delta;
    event.midiData[0] = status;
    event.midiData[1] = data1;
    event.midiData[2] = data2;
    return event;
}

Harness::Harness(int32_t blockSizeFrames, float sampleRate, bool withCallback)
    : effect(new Quillmark::Oxan(withCallback ? &hostCallback : nullptr)), pointers{}, blockSize(blockSizeFrames)
{
    // Recordings and the size-window flag from any earlier harness are dropped here, so a test
    // reads only what its own harness received.
    recordedAutomation().clear();
    recordedHostEvents().clear();
    hostSupportsSizeWindow() = false;
    for (int32_t o = 0; o < kOutputs; ++o) {
        outputs[o].assign(static_cast<size_t>(blockSize), 0.0f);
        pointers[o] = outputs[o].data();
    }
    // The engine is opened, then given the sample rate (through the float option), the block size
    // (through the value) and finally switched on.
    request(kAxoRequestOpen);
    request(kAxoRequestSetSampleRate, 0, 0, nullptr, sampleRate);
    request(kAxoRequestSetBlockSize, 0, blockSize);
    request(kAxoRequestSetActive, 0, 1);
}

intptr_t Harness::request(int32_t code, int32_t index, intptr_t value, void* pointer, float option)
{
    AxoEffectRecord* const host = record();
    return host->requestEntry(host, code, index, value, pointer, option);
}

void Harness::send(const AxoMidiEvent& event)
{
    pending.push_back(event);
}

void Harness::noteOn(int32_t channel, int32_t key, int32_t velocity, int32_t delta)
{
    // The channel is ORed into the status byte's low nibble, so it is meant to be 0 to 15.
    send(midi(delta, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)));
}

void Harness::noteOff(int32_t channel, int32_t key, int32_t delta)
{
    send(midi(delta, static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0));
}

void Harness::controller(int32_t channel, int32_t number, int32_t value, int32_t delta)
{
    send(midi(delta, static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(number), static_cast<uint8_t>(value)));
}

void Harness::programChange(int32_t channel, int32_t program, int32_t delta)
{
    send(midi(delta, static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program), 0));
}

void Harness::pitchBend(int32_t channel, int32_t value14, int32_t delta)
{
    // The 14-bit value is split into a low and a high seven bits: 8192 sends 0x00 then 0x40.
    send(midi(delta, static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(value14 & 0x7f),
              static_cast<uint8_t>((value14 >> 7) & 0x7f)));
}

void Harness::flushEvents()
{
    prepareEvents();
    deliverPreparedEvents();
}

void Harness::prepareEvents()
{
    // The swap hands the queued events over without copying; whatever `prepared` held is then
    // cleared from `pending`.
    prepared.swap(pending);
    pending.clear();
    // One pointer slot per event after the list header; each slot points into `prepared`, so
    // `prepared` must stay untouched until the list is delivered.
    preparedList.assign(sizeof(AxoEventList) + prepared.size() * sizeof(AxoEvent*), 0);
    AxoEventList* const list = reinterpret_cast<AxoEventList*>(preparedList.data());
    list->count = static_cast<int32_t>(prepared.size());
    AxoEvent** const slots = list->events;
    for (size_t i = 0; i < prepared.size(); ++i)
        slots[i] = reinterpret_cast<AxoEvent*>(&prepared[i]);
}

void Harness::deliverPreparedEvents()
{
    // A block with no events makes no process-events request at all.
    if (prepared.empty())
        return;
    request(kAxoRequestProcessEvents, 0, 0, preparedList.data());
    prepared.clear();
}

void Harness::process(int32_t frames)
{
    processWhile(frames, nullptr);
}

bool Harness::processWhile(int32_t frames, const std::function<void()>& work)
{
    flushEvents();
    for (int32_t o = 0; o < kOutputs; ++o) {
        // Buffers grow but never shrink; growing may move a buffer, so its pointer is taken again.
        if (static_cast<int32_t>(outputs[o].size()) < frames) {
            outputs[o].resize(static_cast<size_t>(frames));
            pointers[o] = outputs[o].data();
        }
        std::fill(outputs[o].begin(), outputs[o].end(), kGarbage);
    }
    AxoEffectRecord* const host = record();
    if (!work) {
        host->processEntry(host, nullptr, pointers, frames);
        return false;
    }
    // The other thread is running before the call begins, and works a moment
    // after, once the call has taken the engine: only the call's length then
    // decides whether the work falls inside it.
    enum Stage : int32_t { kStarting, kWaiting, kRendering, kRendered };
    std::atomic<int32_t> stage{kStarting};
    bool inside = false;
    std::thread other([&] {
        stage.store(kWaiting);
        while (stage.load() == kWaiting)
            std::this_thread::yield();
        const auto begun = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begun < std::chrono::microseconds(100))
            std::this_thread::yield();
        work();
        // True only if the work finished while the stage still read rendering, that is before the
        // process call returned; the join orders this write before the caller reads it.
        inside = stage.load() == kRendering;
    });
    while (stage.load() == kStarting)
        std::this_thread::yield();
    stage.store(kRendering);
    host->processEntry(host, nullptr, pointers, frames);
    stage.store(kRendered);
    other.join();
    return inside;
}

std::vector<float> Harness::renderOutput(int32_t output, int32_t totalFrames)
{
    std::vector<float> signal;
    signal.reserve(static_cast<size_t>(totalFrames));
    for (int32_t done = 0; done < totalFrames; done += blockSize) {
        // The last block is shorter: 1300 frames at a block size of 512 render as 512, 512 and
        // 276.
        const int32_t count = std::min(blockSize, totalFrames - done);
        process(count);
        signal.insert(signal.end(), outputs[output].begin(), outputs[output].begin() + count);
    }
    return signal;
}

std::vector<uint8_t> Harness::saveState(bool oneProgram)
{
    void* data = nullptr;
    // The engine hands back its own buffer through `data`; a non-positive size or a null buffer
    // gives an empty vector.
    const intptr_t size = request(kAxoRequestGetStateData, oneProgram ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const uint8_t* const bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

intptr_t Harness::loadState(const std::vector<uint8_t>& block, bool oneProgram)
{
    // The engine is given a private copy; an empty block goes as a null pointer with size 0.
    std::vector<uint8_t> copy = block;
    return request(kAxoRequestSetStateData, oneProgram ? 1 : 0, static_cast<intptr_t>(copy.size()),
                   copy.empty() ? nullptr : copy.data());
}

void useCleanProgram(Harness& host, int32_t channel)
{
    Quillmark::Oxan& synth = host.synth();
    // Writes straight to the engine's setParameter, not through the host record's parameter entry.
    setCleanProgram(channel, [&synth](int32_t index, float value) { synth.setParameter(index, value); });
}

void startFilterModNote(Harness& host, const FilterModPoint& point, int32_t wheel)
{
    using namespace Quillmark;
    AxoEffectRecord* const record = host.record();
    const auto set = [&](OxanParameter parameter, float value) { record->setParameterEntry(record, parameter, value); };
    set(kLadder, 0.0f);
    set(kVcfMod, 1.0f);
    set(kOscMod, 0.0f);
    set(kReson, point.reson);
    set(kCutoff, point.cutoff);
    set(kAmount, 0.0f);
    set(kVcfVelo, 0.0f);
    set(kVcfKey1, 0.0f);
    set(kVcfKey2, 0.0f);
    set(kVcaAttck, 0.0f);
    set(kVcaSustn, 1.0f);
    set(kModMix, point.modMix);
    set(kO3Wave, point.wave3);
    set(kO3Range, point.range3);
    set(kO3Freq, point.freq3);
    set(kO3Contrl, 0.0f);
    set(kNoiseCol, point.noiseColoured ? 1.0f : 0.0f);
    // The wheel event is queued ahead of the note, and both arrive with the next process call.
    host.controller(0, 1, wheel);
    host.noteOn(0, 48, 100);
}

std::vector<uint8_t> readFactoryBank(const std::string& bundleFolder)
{
    // The final argument marks the path as a folder; each CoreFoundation object created here is
    // released before returning.
    CFURLRef const url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(bundleFolder.c_str()), static_cast<CFIndex>(bundleFolder.size()), true);
    if (url == nullptr)
        return {};
    CFBundleRef const bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    if (bundle == nullptr)
        return {};
    std::vector<uint8_t> buffer(Quillmark::kOxanBankBufferSize);
    int32_t size = 0;
    bool read = false;
    {
        Quillmark::FactoryBankLoader loader(Quillmark::kFactoryBankIdentifier, bundle);
        read = loader.read(buffer.data(), Quillmark::kOxanBankBufferSize, size);
    }
    CFRelease(bundle);
    // A failed read gives an empty vector; a successful one keeps only the bytes read.
    buffer.resize(read ? static_cast<size_t>(size) : 0);
    return buffer;
}

double measureFrequency(const std::vector<float>& signal, double sampleRate, size_t skip)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t n = skip + 1; n < signal.size(); ++n) {
        if (signal[n - 1] < 0.0f && signal[n] >= 0.0f) {
            // The previous sample is negative and the current one is not, so the denominator is
            // positive and the fraction lies in [0, 1]: -0.25 then 0.75 gives 0.25.
            const double fraction = signal[n - 1] / (signal[n - 1] - signal[n]);
            const double at = static_cast<double>(n - 1) + fraction;
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    if (crossings == 0)
        return 0.0;
    // The first crossing only starts the count: crossings at 0, 100 and 200 at 44100 Hz give 44100
    // × 2 / 200 = 441 Hz; fewer than two crossings give 0.
    return sampleRate * crossings / (last - first);
}

}  // namespace SynthTest
