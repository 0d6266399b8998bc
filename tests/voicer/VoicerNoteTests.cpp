// Allocation, same-key release, stealing, pedals, mono notes and curves, seen
// through voice states.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VoicerTestSupport.h"

namespace {

// Fixture that rebuilds the voicer and clears its call log for each scenario. A test can call make
// again to start over partway through.
class VoicerNotes : public ::testing::Test
{
protected:
    void make(int32_t voices)
    {
        log.clear();
        voicer = std::make_unique<TestVoicer>(&effect, voices, &log);
    }
    // Sounding voices of a key, newest first.
    std::vector<Voice*> voicesOf(int32_t key, int32_t channel = 0)
    {
        std::vector<Voice*> found;
        // The walk starts at activeHead, so results come newest first. Released voices still count
        // while their state is kVoicePlaying.
        for (Voice* v = voicer->activeHead; v != nullptr; v = v->next) {
            if (v->state == kVoicePlaying && v->key == key && v->channel == channel)
                found.push_back(v);
        }
        return found;
    }
    int32_t count(VoiceCall::Kind kind, int32_t voice = -1) const
    {
        return static_cast<int32_t>(std::count_if(log.begin(), log.end(), [&](const VoiceCall& call) {
            return call.kind == kind && (voice < 0 || call.voice == voice);
        }));
    }

    TestEffect effect;
    std::vector<VoiceCall> log;
    std::unique_ptr<TestVoicer> voicer;
};

TEST_F(VoicerNotes, ConstructionDerivesEveryChannelVolumeAndRaisesTheSettingsFlagOnce)
{
    make(8);
    EXPECT_EQ(voicer->voiceCount, 8);
    for (int32_t channel = 0; channel < kMidiChannelCount; ++channel) {
        // Every channel starts at controller value 99, read linearly as 99 / 127, and at a program
        // equal to its own number.
        EXPECT_DOUBLE_EQ(voicer->channelVolume[channel], 99 / 127.0);
        EXPECT_EQ(voicer->channelProgram[channel], channel);
    }
    EXPECT_DOUBLE_EQ(voicer->lastVolumeValue, 99 / 127.0);
    EXPECT_TRUE(voicer->takeProgramChangeFlag());
    EXPECT_FALSE(voicer->takeProgramChangeFlag());
    EXPECT_DOUBLE_EQ(voicer->controllerTable[64], 0.5);
    EXPECT_DOUBLE_EQ(voicer->controllerTable[127], 1.0);
}

TEST_F(VoicerNotes, StartCopiesTheChannelStateIntoTheVoice)
{
    make(4);
    // On channel 3, cc10 at 127 gives pan 1.0 and cc1 at 64 gives mod wheel 0.5. Bend (0, 96)
    // gives 96 * 128 / 8192 - 1 = 0.5. The output routing is set directly in the table before the
    // note.
    voicer->feed({0xB3, 10, 127, 0xB3, 1, 64, 0xE3, 0, 96});
    voicer->channelOutput[3] = 2;
    voicer->feed({0x93, 72, 127}, 5);
    const Voice* const voice = voicer->lastStartedVoice;
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->state, kVoicePlaying);
    EXPECT_EQ(voice->channel, 3);
    EXPECT_EQ(voice->program, 3);
    EXPECT_EQ(voice->output, 2);
    EXPECT_EQ(voice->velocityValue, 127);
    EXPECT_DOUBLE_EQ(voice->velocity, 1.0);
    EXPECT_DOUBLE_EQ(voice->pan, 1.0);
    EXPECT_DOUBLE_EQ(voice->modWheel, 0.5);
    EXPECT_DOUBLE_EQ(voice->pitchBend, 0.5);
    EXPECT_EQ(voice->startOffset, 5);
    EXPECT_EQ(voice->startTime, voicer->sampleClock + 5);
    EXPECT_EQ(voicer->heldVelocity[3][72], 127);
}

TEST_F(VoicerNotes, SameKeyReleasesEarlierVoicesUnlessKeptAndNoteOffTakesTheOldest)
{
    make(8);
    // A repeated key releases the earlier voice on that key unless keepSameKeyVoices is set. The
    // list is newest first, so voices[1] is the older voice.
    voicer->feed({0x90, 60, 100, 60, 100});
    std::vector<Voice*> voices = voicesOf(60);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_FALSE(voices[0]->released);
    EXPECT_TRUE(voices[1]->released);
    voicer->feed({0x90, 60, 100});
    voices = voicesOf(60);
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(std::count_if(voices.begin(), voices.end(), [](Voice* v) { return v->released; }), 2);

    make(8);
    voicer->keepSameKeyVoices = 1;
    // With same-key voices kept, the velocity-0 note-off goes to the oldest of the two voices on
    // key 60.
    voicer->feed({0x90, 60, 100, 60, 100, 60, 0});
    voices = voicesOf(60);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_FALSE(voices[0]->released) << "the newer voice keeps sounding";
    EXPECT_TRUE(voices[1]->released) << "the oldest matching voice is released";
}

TEST_F(VoicerNotes, RefusedNoteOffAndEndAtStartFreeTheVoice)
{
    make(4);
    voicer->voice(3)->keepsSoundingAfterNoteOff = false;  // the free list hands out the last voice added first
    // With keepsSoundingAfterNoteOff false, the note-off frees the voice at once, and the voice
    // hears onFreed exactly once.
    voicer->feed({0x90, 60, 100, 60, 0});
    EXPECT_EQ(voicer->activeCount, 0);
    EXPECT_EQ(count(VoiceCall::kFreed, 3), 1);

    // endAtNoteOn makes the voice end as it starts, so it goes back to free and no voice stays
    // active.
    voicer->voice(3)->endAtNoteOn = true;
    voicer->feed({0x90, 62, 100});
    EXPECT_EQ(voicer->activeCount, 0);
    EXPECT_EQ(voicer->voice(3)->state, kVoiceFree);
}

TEST_F(VoicerNotes, PolyphonyLimitStealsTheOldestVoiceThatIsNotFading)
{
    struct LimitCase
    {
        int32_t voices, limit, firstStealingNote;
    };
    // Notes from 1 up to firstStealingNote - 1 start without stealing. Limit 0 on 128 voices
    // allows 64 and limit 8 allows 8. Limit 200 on 128 voices allows 64, just as 0 does. Limit 0
    // on 8 voices allows 4, which is half the pool.
    const LimitCase cases[] = {{128, 0, 65}, {128, 8, 9}, {128, 200, 65}, {8, 0, 5}};
    for (const LimitCase& test : cases) {
        SCOPED_TRACE(test.limit);
        make(test.voices);
        voicer->setPolyphonyLimit(test.limit);
        for (int32_t note = 1; note < test.firstStealingNote; ++note)
            voicer->feed({0x90, note, 100});
        EXPECT_EQ(count(VoiceCall::kFastRelease), 0);
        // activeTail is the oldest active voice. The note that goes over the limit asks that
        // voice, key 1, to fade.
        const Voice* const oldest = voicer->activeTail;
        voicer->feed({0x90, 100, 100});
        EXPECT_EQ(count(VoiceCall::kFastRelease), 1);
        EXPECT_TRUE(oldest->fading);
        EXPECT_EQ(oldest->key, 1);
        voicer->feed({0x90, 101, 100});
        // The fading key 1 is still the tail, so the voice before it, key 2, becomes the second
        // victim.
        EXPECT_EQ(voicer->activeTail->previous->key, 2) << "the next oldest fades, not the fading one again";
        EXPECT_TRUE(voicer->activeTail->previous->fading);
    }
}

TEST_F(VoicerNotes, StolenVoiceThatCannotFadeIsFreedAndAFullPoolTakesOverTheOldest)
{
    make(4);
    // Voices that refuse to fade are freed at once when stolen. With the limit at half of four
    // voices, key 3 steals key 1 and two voices remain.
    for (RecordingVoice* voice : voicer->recording)
        voice->fadesWhenStolen = false;
    voicer->feed({0x90, 1, 100, 2, 100, 3, 100});
    EXPECT_EQ(voicer->activeCount, 2) << "half of four sound at once";
    EXPECT_EQ(voicesOf(1).size(), 0u);

    make(4);  // fading voices stay active until the pool is full
    // Four notes on four voices with limit 2: keys 1 and 2 fade but stay active and fill the pool.
    // Key 5 then finds no free voice and takes over the oldest.
    voicer->feed({0x90, 1, 100, 2, 100, 3, 100, 4, 100});
    ASSERT_EQ(voicer->activeCount, 4);
    Voice* const oldest = voicer->activeTail;
    const int32_t freedBefore = count(VoiceCall::kFreed, oldest->index);
    voicer->feed({0x90, 5, 100});
    EXPECT_EQ(voicer->activeCount, 4);
    EXPECT_EQ(voicer->activeHead, oldest) << "the oldest voice is restarted at the head";
    EXPECT_EQ(oldest->key, 5);
    EXPECT_FALSE(oldest->fading);
    EXPECT_EQ(count(VoiceCall::kFreed, oldest->index), freedBefore + 1)
        << "a taken-over voice hears onFreed so it can give back what it holds";
}

TEST_F(VoicerNotes, StealingPolicies)
{
    struct PolicyCase
    {
        const char* name;
        int32_t policy;
        std::vector<int32_t> keys;      // oldest first
        std::vector<double> levels;
        int32_t victimKey;
    };
    // Keys start oldest first with the listed levels, and the limit equals their count. The pool
    // has 2 * keyCount + 2 voices, so key 100 steals only by the limit and the policy. In the
    // split cases the higher keys are chosen (70 at 0.3). The exceptions are when the lower keys
    // hold the quieter voice and outnumber the higher keys four to one, or when they are the only
    // keys.
    const PolicyCase cases[] = {
        {"oldest", kStealOldest, {40, 50, 70, 80}, {0.1, 0.5, 0.3, 0.9}, 40},
        {"quietest", kStealQuietest, {40, 50, 70, 80}, {0.6, 0.5, 0.2, 0.9}, 70},
        {"quietest, none quieter than the oldest", kStealQuietest, {40, 50, 70, 80}, {0.1, 0.5, 0.3, 0.9}, 40},
        {"split, high side quieter", kStealKeySplit, {40, 50, 70, 80}, {0.4, 0.5, 0.3, 0.9}, 70},
        {"split, low side quieter but few", kStealKeySplit, {40, 50, 70, 80}, {0.1, 0.5, 0.3, 0.9}, 70},
        {"split, low side quieter and many", kStealKeySplit, {40, 45, 50, 55, 80}, {0.4, 0.1, 0.5, 0.6, 0.9}, 45},
        {"split, only low keys", kStealKeySplit, {40, 45}, {0.4, 0.1}, 45},
    };
    for (const PolicyCase& test : cases) {
        SCOPED_TRACE(test.name);
        const int32_t keyCount = static_cast<int32_t>(test.keys.size());
        make(2 * keyCount + 2);
        voicer->setPolyphonyLimit(keyCount);
        voicer->stealPolicy = test.policy;
        for (size_t i = 0; i < test.keys.size(); ++i) {
            voicer->feed({0x90, test.keys[i], 100});
            voicer->lastStartedVoice->level = test.levels[i];
        }
        voicer->feed({0x90, 100, 100});
        std::vector<int32_t> fading;
        for (const Voice* v = voicer->activeHead; v != nullptr; v = v->next) {
            if (v->fading)
                fading.push_back(v->key);
        }
        EXPECT_EQ(fading, std::vector<int32_t>{test.victimKey});
    }
}

TEST_F(VoicerNotes, SustainHoldsNoteOffsUntilThePedalRisesAndKeepsARestruckNote)
{
    make(8);
    // cc64 at 127 holds back the note-off. The voice is marked sustained and stays unreleased
    // until the pedal rises.
    voicer->feed({0xB0, 64, 127, 0x90, 60, 100, 60, 0});
    Voice* const first = voicesOf(60).at(0);
    EXPECT_TRUE(first->sustained);
    EXPECT_FALSE(first->released);
    voicer->feed({0xB0, 64, 0});
    EXPECT_TRUE(first->released);

    // Pedal down, 60 on, off, on again, pedal up: the new note is still held.
    make(8);
    // Raising the pedal releases only the voice whose note-off it held. The re-struck voice saw no
    // note-off, so it keeps sounding until its own note-off below.
    voicer->feed({0xB0, 64, 127, 0x90, 60, 100, 60, 0, 60, 100});
    voicer->feed({0xB0, 64, 0});
    const std::vector<Voice*> voices = voicesOf(60);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_FALSE(voices[0]->released) << "the re-struck note";
    EXPECT_FALSE(voices[0]->noteOffSeen);
    EXPECT_TRUE(voices[1]->released);
    voicer->feed({0x90, 60, 0});
    EXPECT_TRUE(voices[0]->released);
}

TEST_F(VoicerNotes, SostenutoHoldsOnlyTheNotesDownWhenItWasPressed)
{
    make(8);
    // Sostenuto is enabled only on channel 0. With cc66 at 127, only the keys down at that moment
    // (here 60) are held past their note-off.
    voicer->sostenutoEnabled[0] = 1;
    voicer->feed({0x90, 60, 100, 0xB0, 66, 127, 0x90, 64, 100});
    voicer->feed({0x90, 60, 0, 64, 0});
    EXPECT_FALSE(voicesOf(60).at(0)->released) << "held by the pedal";
    EXPECT_TRUE(voicesOf(64).at(0)->released) << "pressed after the pedal";
    voicer->feed({0x90, 62, 100});
    EXPECT_FALSE(voicesOf(62).at(0)->sostenutoHeld);
    voicer->feed({0xB0, 66, 0});
    EXPECT_TRUE(voicesOf(60).at(0)->released);
}

TEST_F(VoicerNotes, SoftPedalScalesVelocitiesOnlyWhereEnabled)
{
    make(8);
    // cc67 at 127 leaves velocity 100 unchanged until softPedalEnabled is set for the channel;
    // after that, 100 plays as 85.
    voicer->feed({0xB0, 67, 127, 0x90, 60, 100});
    EXPECT_EQ(voicer->lastStartedVoice->velocityValue, 100);
    voicer->softPedalEnabled[0] = 1;
    voicer->feed({0x90, 62, 100});
    EXPECT_EQ(voicer->lastStartedVoice->velocityValue, 85);
}

TEST_F(VoicerNotes, ResetControllersClearsBendAndModulationAndReleasesSustain)
{
    make(8);
    voicer->feed({0xB0, 64, 127, 0xE0, 0, 100, 0xB0, 1, 127, 0x90, 60, 100, 60, 0});
    Voice* const voice = voicesOf(60).at(0);
    ASSERT_FALSE(voice->released);
    // cc121 sets bend and mod wheel to 0 on the channel and on the live voice. It also lifts the
    // sustain, which releases the note the pedal held.
    voicer->feed({0xB0, 121, 0});
    EXPECT_DOUBLE_EQ(voicer->channelPitchBend[0], 0.0);
    EXPECT_DOUBLE_EQ(voicer->channelModWheel[0], 0.0);
    EXPECT_DOUBLE_EQ(voice->pitchBend, 0.0);
    EXPECT_EQ(voicer->sustainDown[0], 0);
    EXPECT_TRUE(voice->released);
}

TEST_F(VoicerNotes, AllNotesOffReleasesEveryChannel)
{
    make(8);
    voicer->feed({0x90, 60, 100, 0x95, 61, 100, 0xB5, 64, 127});
    // cc123 sent on channel 9 still releases the voices on channels 0 and 5. It also lifts channel
    // 5's sustain and clears its held-key record.
    voicer->feed({0xB9, 123, 0});
    EXPECT_TRUE(voicesOf(60, 0).at(0)->released);
    EXPECT_TRUE(voicesOf(61, 5).at(0)->released);
    EXPECT_EQ(voicer->sustainDown[5], 0);
    EXPECT_EQ(voicer->heldKeys[5][1], 0u);
}

TEST_F(VoicerNotes, ReleaseChannelReleasesOrFreesOnlyThatChannel)
{
    make(8);
    voicer->feed({0x90, 60, 100, 0x91, 61, 100});
    // Passing false releases the channel's voices and passing true frees them, so only channel 1's
    // released voice stays active.
    voicer->releaseChannel(1, false);
    EXPECT_TRUE(voicesOf(61, 1).at(0)->released);
    EXPECT_FALSE(voicesOf(60, 0).at(0)->released);
    voicer->releaseChannel(0, true);
    EXPECT_EQ(voicer->activeCount, 1);
}

TEST_F(VoicerNotes, MonoStackReturnsToTheNoteBelowAtTheNoteOffsOffset)
{
    make(8);
    voicer->setChannelMono(0, true);
    voicer->feed({0x90, 60, 90, 64, 100, 67, 110});
    // Releasing the top key at delta 40 restarts 64 with the velocity stored for it, and the
    // note-off's offset becomes its startOffset. The earlier 64 voice still counts as playing, so
    // two are found.
    voicer->feed({0x90, 67, 0}, 40);
    ASSERT_EQ(voicesOf(64).size(), 2u);
    const Voice* const returned = voicesOf(64).at(0);
    EXPECT_EQ(returned->velocityValue, 100);
    EXPECT_EQ(returned->startOffset, 40);
    voicer->feed({0x90, 64, 0});
    EXPECT_EQ(voicesOf(60).at(0)->velocityValue, 90);
    EXPECT_FALSE(voicesOf(60).at(0)->released);
    EXPECT_EQ(voicer->monoStackCount[0], 1);

    // A note-off for a key that is not on the stack drops nothing.
    voicer->feed({0x90, 50, 0});
    EXPECT_EQ(voicer->monoStackCount[0], 1);
    voicer->feed({0x90, 72, 100, 72, 0});
    EXPECT_EQ(voicer->monoStackCount[0], 1);
    EXPECT_EQ(voicer->activeHead->key, 60) << "60 returns after 72 is released";
    EXPECT_FALSE(voicer->activeHead->released);

    // Releasing a key below the top closes the gap.
    voicer->feed({0x90, 62, 100, 65, 100, 62, 0});
    ASSERT_EQ(voicer->monoStackCount[0], 2);
    EXPECT_EQ(voicer->monoStack[0][0].key, 60);
    EXPECT_EQ(voicer->monoStack[0][1].key, 65);
}

TEST_F(VoicerNotes, MonoStackHoldsAtMostFifteenEntriesAndEmptiesWhenModeChanges)
{
    make(8);
    voicer->setChannelMono(0, true);
    // Twenty keys, 40 to 59, are pushed; the stack stops at kMonoStackLimit, and leaving mono mode
    // empties it.
    for (int32_t key = 40; key < 60; ++key)
        voicer->feed({0x90, key, 100});
    EXPECT_EQ(voicer->monoStackCount[0], kMonoStackLimit);
    voicer->setChannelMono(0, false);
    EXPECT_EQ(voicer->monoStackCount[0], 0);
}

TEST_F(VoicerNotes, VelocityCurves)
{
    struct CurveCase
    {
        int32_t mode;
        int32_t velocity, expected;
    };
    // Worked values on a 0..127 scale: the square root curve maps 32 to 64, matching sqrt(32 /
    // 127) * 127, about 63.75. The square curve maps 64 to 32, matching 64 * 64 / 127 = 32.25, and
    // maps 1 to 0. The full curve plays every velocity, 0 included, at 127.
    const CurveCase cases[] = {
        {kVelocityCurveLinear, 100, 100},     {kVelocityCurveSquareRoot, 32, 64},
        {kVelocityCurveSquareRoot, 127, 127}, {kVelocityCurveSquare, 64, 32},
        {kVelocityCurveSquare, 1, 0},         {kVelocityCurveFull, 1, 127},
    };
    for (const CurveCase& test : cases) {
        SCOPED_TRACE(test.mode);
        make(4);
        voicer->setVelocityCurve(0, test.mode, nullptr);
        EXPECT_EQ(voicer->velocityMap[0][test.velocity], test.expected);
        EXPECT_EQ(voicer->velocityMap[0][0], test.mode == kVelocityCurveFull ? 127 : 0);
        EXPECT_EQ(voicer->velocityCurve[0], test.mode);
    }
    make(4);
    uint8_t table[128];
    for (int32_t n = 0; n < 128; ++n)
        table[n] = static_cast<uint8_t>(255 - n);
    voicer->setVelocityCurve(2, kVelocityCurveTable, table);
    // The table's bytes are 255 - n, so entry 0 is 255 and entry 127 is 128; both are held to 127.
    // Velocity 127 on channel 2 then starts a voice at velocity 1.0.
    EXPECT_EQ(voicer->velocityMap[2][0], 127) << "a caller's byte is kept inside 0..127";
    EXPECT_EQ(voicer->velocityMap[2][127], 127);
    voicer->feed({0x92, 60, 127});
    EXPECT_DOUBLE_EQ(voicer->lastStartedVoice->velocity, 1.0);
}

TEST_F(VoicerNotes, VolumeCurveKeepsEachChannelsControllerValue)
{
    make(4);
    // The square curve rebuilds volumeTable and recomputes channel 0 from its stored controller
    // value 99, giving 99 * 99 / 127 / 127. Switching to cube recomputes it again as (99 / 127)
    // cubed.
    voicer->setVolumeCurve(kVolumeCurveSquare);
    EXPECT_DOUBLE_EQ(voicer->volumeTable[127], 1.0);
    EXPECT_DOUBLE_EQ(voicer->volumeTable[64], 64.0 * 64.0 / 127.0 / 127.0);
    EXPECT_DOUBLE_EQ(voicer->channelVolume[0], 99.0 * 99.0 / 127.0 / 127.0);
    voicer->setVolumeCurve(kVolumeCurveCube);
    const double x = 99 / 127.0;
    EXPECT_DOUBLE_EQ(voicer->channelVolume[0], x * x * x);
}

TEST_F(VoicerNotes, IteratorAndChannelSpreadReachPlayingVoices)
{
    make(8);
    voicer->feed({0x90, 60, 100, 0x91, 61, 100, 0x90, 62, 100});
    voicer->resetVoiceIterator();
    std::vector<int32_t> keys;
    while (Voice* voice = voicer->nextActiveVoice())
        keys.push_back(voice->key);
    EXPECT_EQ(keys, (std::vector<int32_t>{62, 61, 60}));
    // Spread set on channel 0 reaches only that channel's playing voices, and channel 1 keeps 0.
    // Channel 16 is out of range and answers -1.
    voicer->setChannelSpread(0, 0.5);
    EXPECT_DOUBLE_EQ(voicesOf(60).at(0)->panSpread, 0.5);
    EXPECT_DOUBLE_EQ(voicesOf(61, 1).at(0)->panSpread, 0.0);
    EXPECT_EQ(voicer->getChannelProgram(16), -1);
}

}  // namespace
