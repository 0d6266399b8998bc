// The audio path allocates nothing: events, blocks, parameter changes and
// program changes with many voices sounding.
#include <gtest/gtest.h>

#include "SynthHarness.h"
#include "synth/OxanVoices.h"
#include "tests/support/CountingAllocator.h"

using SynthTest::Harness;
using namespace Quillmark;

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
