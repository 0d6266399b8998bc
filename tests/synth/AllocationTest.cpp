// The audio path allocates nothing: events, blocks, parameter changes and
// program changes with many voices sounding, and a set on the audio thread
// after another thread's suspend.
#include <gtest/gtest.h>

#include "SynthHarness.h"
#include "synth/OxanVoices.h"
#include "tests/support/CountingAllocator.h"

using SynthTest::Harness;
using namespace Quillmark;

// The envelopes' buffers come from the C allocator's aligned_alloc: counted
// with operator new.
extern "C" void* __libc_memalign(size_t alignment, size_t size);
extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    ++gHeapAllocations;
    return __libc_memalign(alignment, size);
}

TEST(SynthAllocation, AudioPathAllocatesNothing)
{
    for (float ladder : {0.0f, 1.0f}) {
        Harness host(256);
        Oxan& synth = host.synth();
        for (int32_t c = 0; c < kChannelCount; ++c) {
            synth.setParameter(c * kParametersPerChannel + kLadder, ladder);
            synth.setParameter(c * kParametersPerChannel + kGlide, c % 2 == 0 ? 0.3f : 0.0f);
            synth.setParameter(c * kParametersPerChannel + kNoiseVol, c % 3 == 0 ? 0.3f : 0.0f);
        }
        for (int32_t i = 0; i < 64; ++i)
            host.noteOn(i % 16, 30 + i, 100, i);
        host.controller(3, 1, 100);
        host.flushEvents();
        // The next events are built now; delivering them must not allocate.
        for (int32_t i = 0; i < 32; ++i)
            host.noteOff(i % 16, 30 + i, 2 * i);
        host.programChange(5, 40);
        host.pitchBend(2, 12000);
        host.controller(6, 74, 20);
        host.prepareEvents();

        const size_t before = gHeapAllocations;
        host.record()->processEntry(host.record(), nullptr, host.outputPointers(), 256);
        host.deliverPreparedEvents();
        for (int32_t block = 0; block < 16; ++block) {
            for (int32_t index = 0; index < kHostParameterCount; index += 7)
                host.record()->setParameterEntry(host.record(), index, (index % 10) / 10.0f);
            host.record()->processEntry(host.record(), nullptr, host.outputPointers(), 256);
        }
        host.record()->processEntry(host.record(), nullptr, host.outputPointers(), 200);
        EXPECT_EQ(gHeapAllocations - before, 0u) << "ladder " << ladder;
        EXPECT_GT(synth.getPatchBank()->activeCount, 0);
    }
}

// A host gives a block size longer than the buffers hold while resumed, then
// another thread suspends while the audio thread is inside a process call,
// and the audio thread sets a parameter: the set applies at once (suspended,
// nothing else holds the instrument) and allocates nothing; the buffers grow
// at the next request from another thread. Once that set grew them there.
TEST(SynthAllocation, AnAudioThreadSetAfterASuspendMadeDuringItsBlockAllocatesNothing)
{
    // A long call with many voices, in pieces of the 256 frames the buffers hold.
    constexpr int32_t kCallFrames = 16384;
    Harness host(256);
    host.process(kCallFrames);

    // The suspend must come while the call renders; on a loaded machine that
    // may take a few tries, each after a resume, which grows the buffers and
    // frees the voices.
    bool suspendedInside = false;
    for (int32_t attempt = 0; attempt < 30 && !suspendedInside; ++attempt) {
        // Longer than the buffers hold: 1024 frames at first, the block size
        // before a host gives one.
        host.request(kAxoRequestSetBlockSize, 0, 1024 * (attempt + 2));
        for (int32_t key = 30; key < 94; ++key)
            host.noteOn(key % 16, key, 100);
        host.process(256);
        suspendedInside = host.processWhile(kCallFrames, [&] { host.request(kAxoRequestSetActive, 0, 0); });
        if (!suspendedInside)
            host.request(kAxoRequestSetActive, 0, 1);
    }
    ASSERT_TRUE(suspendedInside) << "no suspend came while a block rendered";

    const long before = gHeapAllocations;
    host.record()->setParameterEntry(host.record(), kO1Vol, 0.25f);
    EXPECT_EQ(gHeapAllocations - before, 0) << "allocations in the set";
    EXPECT_EQ(host.synth().getPatchBank()->getParameter(0, kO1Vol), 0.25f) << "the engine's value";
    EXPECT_EQ(host.synth().getParameter(kO1Vol), 0.25f);
}
