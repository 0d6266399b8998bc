// Block rendering: cleared outputs, and starts and releases at exact sample
// offsets, also across block boundaries. A recording voice adds 1 per sample
// while held and 2 once released.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "VoicerTestSupport.h"

namespace {

// One key event of the timeline; a false noteOn is sent as a note-on with velocity 0, which the
// tests expect to release key 60.
struct Event
{
    int32_t at;         // absolute sample
    bool noteOn;
};

// Renders total samples in blocks of blockSize. Each event is fed before the
// block it falls into (or all before the first block when early), with its
// offset counted from that block's start.
std::vector<float> renderTimeline(const std::vector<Event>& events, int32_t blockSize, int32_t total, bool early,
                                  std::vector<VoiceCall>* log)
{
    TestEffect effect;
    TestVoicer voicer(&effect, 4, log);
    std::vector<float> timeline;
    // The buffers hold one block each, and only the left one is collected, since RecordingVoice
    // writes only to outputs[0].
    std::vector<float> left(static_cast<size_t>(blockSize));
    std::vector<float> right(static_cast<size_t>(blockSize));
    float* outputs[2] = {left.data(), right.data()};
    for (int32_t blockStart = 0; blockStart < total; blockStart += blockSize) {
        for (const Event& event : events) {
            // Early feeding hands every event over before block 0, with its absolute sample as the
            // offset, which can lie past the block (600 in a 512-sample block); otherwise an event
            // is fed only in its own block, so its offset stays within 0..blockSize-1.
            const bool due = early ? blockStart == 0 : event.at >= blockStart && event.at < blockStart + blockSize;
            // feed attaches the offset only to the 0x90 status byte; the key and velocity go in as
            // data bytes with offset 0.
            if (due)
                voicer.feed({0x90, 60, event.noteOn ? 100 : 0}, event.at - blockStart);
        }
        // Marks left from the previous block must not add up here, which relies on processBlock
        // clearing its outputs, as the first test checks.
        voicer.processBlock(nullptr, outputs, blockSize);
        timeline.insert(timeline.end(), left.begin(), left.end());
    }
    // The last block can run past total: block size 100 with total 2048 renders 21 blocks, or 2100
    // samples, so the tail is cut back to 2048.
    timeline.resize(static_cast<size_t>(total));
    return timeline;
}

// The timeline is 0 before start, 1 from start up to release and 2 from release on, so (100, 300,
// 512) gives 100 zeros, 200 ones and 212 twos; a release at or before start, such as (900, 900),
// goes straight from 0 to 2.
std::vector<float> expectedTimeline(int32_t start, int32_t release, int32_t total)
{
    std::vector<float> expected(static_cast<size_t>(total), 0.0f);
    for (int32_t i = start; i < total; ++i)
        expected[static_cast<size_t>(i)] = i < release ? 1.0f : 2.0f;
    return expected;
}

TEST(VoicerRender, ProcessBlockClearsEveryDeclaredOutput)
{
    // Three outputs are declared and every buffer is prefilled with 7.5, so any output that
    // processBlock does not clear keeps nonzero samples.
    TestEffect effect(3);
    Voicer voicer(&effect, 4);
    std::vector<float> buffers[3];
    float* outputs[3];
    for (int32_t i = 0; i < 3; ++i) {
        buffers[i].assign(64, 7.5f);
        outputs[i] = buffers[i].data();
    }
    voicer.processBlock(nullptr, outputs, 64);
    for (const std::vector<float>& buffer : buffers)
        EXPECT_EQ(buffer, std::vector<float>(64, 0.0f));
}

// One 512-sample block holds a note-on at 100 and a note-off at 300, and both are fed before that
// block with their own offsets.
TEST(VoicerRender, StartAndReleaseInsideOneBlockSplitTheRender)
{
    std::vector<VoiceCall> log;
    const std::vector<float> timeline = renderTimeline({{100, true}, {300, false}}, 512, 512, false, &log);
    EXPECT_EQ(timeline, expectedTimeline(100, 300, 512));
    std::vector<VoiceCall> renders;
    // Only render and note-off calls are kept, because the note-on calls would shift the indices
    // checked below.
    for (const VoiceCall& call : log) {
        if (call.kind == VoiceCall::kRender || call.kind == VoiceCall::kNoteOff)
            renders.push_back(call);
    }
    ASSERT_EQ(renders.size(), 3u);
    EXPECT_EQ(renders[0].kind, VoiceCall::kRender);
    // The held part runs from 100 to 299, which is 200 frames; the note-off comes next, and the
    // released part fills 300..511, which is 512 - 300 = 212 frames.
    EXPECT_EQ(renders[0].frames, 200);
    EXPECT_EQ(renders[0].offset, 100);
    EXPECT_EQ(renders[1].kind, VoiceCall::kNoteOff);
    EXPECT_EQ(renders[2].frames, 212);
    EXPECT_EQ(renders[2].offset, 300);
}

TEST(VoicerRender, StartBeyondTheBlockBeginsInALaterBlock)
{
    std::vector<VoiceCall> log;
    // The note-on reaches the voicer before block 0 with offset 600, so nothing sounds in block 0;
    // the voice must start 600 - 512 = 88 samples into block 1 and render the remaining 424.
    const std::vector<float> timeline = renderTimeline({{600, true}}, 512, 1024, true, &log);
    EXPECT_EQ(timeline, expectedTimeline(600, 1024, 1024));
    ASSERT_FALSE(log.empty());
    const VoiceCall& render = log.back();
    EXPECT_EQ(render.kind, VoiceCall::kRender);
    EXPECT_EQ(render.frames, 424);
    EXPECT_EQ(render.offset, 88);
}

TEST(VoicerRender, StartsAndReleasesLandOnTheirSamplesForEveryBlockSize)
{
    struct TimelineCase
    {
        const char* name;
        std::vector<Event> events;
        int32_t start, release;
    };
    // The last two cases deliver a note-off whose offset lies before its own
    // note-on: the release then comes at the start, never before it.
    const TimelineCase cases[] = {
        {"on and off", {{700, true}, {1500, false}}, 700, 1500},
        {"off on the very next sample", {{513, true}, {514, false}}, 513, 514},
        {"off before on", {{900, true}, {450, false}}, 900, 900},
        {"off at zero before a late start", {{1300, true}, {0, false}}, 1300, 1300},
    };
    // Size 1, sizes that do not divide 2048 (100 and 1000) and one as large as the whole timeline
    // put the events at every kind of position within a block.
    const int32_t blockSizes[] = {1, 64, 100, 512, 1000, 2048};
    const int32_t total = 2048;
    for (const TimelineCase& test : cases) {
        for (const int32_t blockSize : blockSizes) {
            for (const bool early : {true, false}) {
                SCOPED_TRACE(testing::Message() << test.name << ", block " << blockSize << (early ? ", early" : ""));
                // events[1] is read as the note-off and events[0] as the note-on, the order in
                // which every case lists them.
                if (!early && test.events[1].at < test.events[0].at)
                    continue;  // a note-off fed in an earlier block finds no voice yet
                std::vector<VoiceCall> log;
                const std::vector<float> timeline = renderTimeline(test.events, blockSize, total, early, &log);
                EXPECT_EQ(timeline, expectedTimeline(test.start, test.release, total));
                // No call may reach outside its block: offsets and frame counts are never
                // negative, and offset + frames stays within blockSize; calls other than render
                // carry 0 and 0.
                for (const VoiceCall& call : log) {
                    EXPECT_GE(call.offset, 0);
                    EXPECT_GE(call.frames, 0);
                    EXPECT_LE(call.offset + call.frames, blockSize);
                }
            }
        }
    }
}

TEST(VoicerRender, ARestruckKeyKeepsTheEarlierReleaseOnItsOwnSample)
{
    // Note-on, note-off and the same key again: whether the three share a
    // block or not, the first voice is released at its note-off's sample,
    // not at the block start where the re-strike is handled.
    const std::vector<Event> events = {{100, true}, {300, false}, {400, true}};
    const int32_t total = 1024;
    // Both voices add into outputs[0], so the expected buffer is their sum: 0 before 100, 1 up to
    // 299, 2 from 300 to 399 and 3 from 400 on, because the released first voice keeps adding 2.
    std::vector<float> expected = expectedTimeline(100, 300, total);
    const std::vector<float> second = expectedTimeline(400, total, total);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] += second[i];
    // Block size 1 puts each event in its own block, 64 spreads them over several blocks, and 512
    // and 1024 put all three in one block.
    for (const int32_t blockSize : {1, 64, 512, 1024}) {
        SCOPED_TRACE(testing::Message() << "block " << blockSize);
        std::vector<VoiceCall> log;
        EXPECT_EQ(renderTimeline(events, blockSize, total, false, &log), expected);
    }
}

TEST(VoicerRender, PolyphonyIsEnforcedOneVoicePerBlock)
{
    TestEffect effect;
    std::vector<VoiceCall> log;
    TestVoicer voicer(&effect, 16, &log);
    // One status byte is followed by three key/velocity pairs, and the test expects three voices
    // sounding keys 1, 2 and 3.
    voicer.feed({0x90, 1, 100, 2, 100, 3, 100});
    voicer.setPolyphonyLimit(1);
    // With fastRelease returning false, a stolen voice has no fade to play out.
    for (RecordingVoice* voice : voicer.recording)
        voice->fadesWhenStolen = false;
    float left[16], right[16];
    float* outputs[2] = {left, right};
    voicer.processBlock(nullptr, outputs, 16);
    // Lowering the limit to 1 takes one voice per block rather than two at once: 3 becomes 2, then
    // 2 becomes 1, leaving key 3, the last one struck.
    EXPECT_EQ(voicer.activeCount, 2);
    voicer.processBlock(nullptr, outputs, 16);
    EXPECT_EQ(voicer.activeCount, 1);
    EXPECT_EQ(voicer.activeHead->key, 3);
}

TEST(VoicerRender, EndedVoicesAreFreedAtTheNextPass)
{
    TestEffect effect;
    std::vector<VoiceCall> log;
    TestVoicer voicer(&effect, 4, &log);
    voicer.feed({0x90, 60, 100});
    // The voice is marked ended by hand, the state a voice reaches once its sound dies out.
    voicer.activeHead->state = kVoiceEnded;
    float left[8], right[8];
    float* outputs[2] = {left, right};
    voicer.processBlock(nullptr, outputs, 8);
    EXPECT_EQ(voicer.activeCount, 0);
    EXPECT_EQ(voicer.freeVoices->state, kVoiceFree);
}

TEST(VoicerRender, SampleClockWrapsAround)
{
    TestEffect effect;
    std::vector<VoiceCall> log;
    TestVoicer voicer(&effect, 4, &log);
    // Starting 10 below the top, a 64-sample block wraps the clock: INT32_MAX - 10 + 64 is
    // INT32_MAX + 54, which is INT32_MIN + 53.
    voicer.sampleClock = INT32_MAX - 10;
    float left[64], right[64];
    float* outputs[2] = {left, right};
    voicer.processBlock(nullptr, outputs, 64);
    EXPECT_EQ(voicer.sampleClock, INT32_MIN + 53);
    voicer.sampleClock = INT32_MAX;
    // A note 20 samples into the block that starts at INT32_MAX gets start time INT32_MAX + 20,
    // which wraps to INT32_MIN + 19.
    voicer.feed({0x90, 60, 100}, 20);
    EXPECT_EQ(voicer.lastStartedVoice->startTime, INT32_MIN + 19);
}

}  // namespace
