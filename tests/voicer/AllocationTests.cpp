// The audio path allocates nothing: MIDI intake, block rendering, envelope
// runners, table choice and noise reading, counted by a replaced operator new.
#include <gtest/gtest.h>

#include <vector>

#include "TrivialVoice.h"
#include "VoicerTestSupport.h"
#include "synth/dsp/ADSR.h"
#include "synth/dsp/NoteMemory.h"
#include "synth/dsp/VoiceLimitList.h"
#include "synth/dsp/Wavetables.h"
#include "tests/support/CountingAllocator.h"

namespace {

// Every object is built before the count is read, and four rounds run each path again, so an
// allocation that happens only on a later pass is also caught.
TEST(AudioPath, AllocatesNothing)
{
    TestEffect effect;
    TrivialVoicer voicer(&effect, 128);
    DenseNoteBlock notes(3, 400);
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};

    OxanADSR envelope(512, 44100.0);
    envelope.setBufferSize(512);
    ADSRProcessor runner(&envelope);
    VoiceNodePool pool;
    VoiceLimitList limitList(&pool, 1);
    NoteNodePool notePool;
    NoteMemory memory(&notePool);
    acquireWavetableBank();
    NoiseReader noise;

    // The count is read after all setup, including acquireWavetableBank, so constructing objects
    // and acquiring the bank are not charged to the audio path.
    const size_t before = gHeapAllocations;
    for (int32_t round = 0; round < 4; ++round) {
        voicer.receiveEvents(notes.eventList());
        voicer.processBlock(nullptr, outputs, 512);
        voicer.processBlock(nullptr, outputs, 512);
        // Raw MIDI bytes fed one at a time: sustain pedal on (controller 64), a pitch bend, then
        // all notes off (controller 123).
        for (const uint8_t byte : {0xB0, 64, 127, 0xE0, 0, 70, 0xB0, 123, 0})
            voicer.parseMidiByte(byte, 0);

        runner.trigger();
        float* buffer = nullptr;
        double level = 0.0;
        runner.render(&buffer, &level, 512, true);
        runner.release(true);
        runner.render(&buffer, &level, 512, true);
        // The attack changes each round (0, 0.1, 0.2, 0.3), so a settings change also falls inside
        // the measured span.
        envelope.setAttack(0.1f * round);

        // The node is added and removed again, so the limit list is back where it was before each
        // next round.
        VoiceNode* const node = limitList.addToLimitList(voicer.activeHead);
        limitList.removeFromLimitList(node);
        memory.exchange(60 + round, 0.0);
        selectWavetable(kWaveSquare, false, 440.0 + round, 44100.0f);
        noise.next();
    }
    // releaseWavetableBank runs after this difference is taken, so whatever it frees or allocates
    // stays outside the measurement.
    const size_t allocations = gHeapAllocations - before;
    releaseWavetableBank();
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
