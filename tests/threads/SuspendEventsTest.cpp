// Events a host has given (request 25) and then a suspend before the block
// they were given for. Every event reaches the engine when it is taken, so
// the suspend finds them there: Corvina's suspend then frees every voice,
// with the notes released first so that no key comes back from a mono
// channel's note memory; RQ-7's suspend leaves its strings ringing, so a note
// given before it sounds after the resume. A controller taken before the
// host set the same parameter leaves the host's value, played and read back,
// in both instruments.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Listening.h"

namespace {

constexpr int32_t kCorvinaOutputs = 8;
constexpr int32_t kBassOutputs = 2;
constexpr int32_t kBassPick = 2;
constexpr double kSilent = 1e-3;    // far below a note (0.1 and more)

double corvinaLevel(const std::vector<float>& heard, int32_t key)
{
    return keyLevel(heard, corvinaKeyHz, key);
}

double bassLevel(const std::vector<float>& heard, int32_t key)
{
    return keyLevel(heard, bassKeyHz, key);
}

struct Row
{
    const char* name;
    const char* bundle;
    std::function<void(AxoPluginMainFunction entry)> run;
};

std::ostream& operator<<(std::ostream& stream, const Row& row) { return stream << row.name; }

const Row kRows[] = {
    {"CorvinaMonoNoteOffs", "Corvina",
     [](AxoPluginMainFunction entry) {
         // Both keys released in one list, then a suspend and resume with no
         // block between: a later note ends, and neither key comes back.
         Session corvina(entry, kCorvinaOutputs);
         useCleanProgram(corvina, 0, true);
         corvina.send({noteOn(0, 60), noteOn(0, 64)});
         EXPECT_GT(corvinaLevel(corvina.play(80), 64), 0.05) << "key 64 sounds while held";
         corvina.send({noteOff(0, 60), noteOff(0, 64)});
         corvina.suspend();
         corvina.resume();
         corvina.play(400);
         corvina.send({noteOn(0, 67)});
         EXPECT_GT(corvinaLevel(corvina.play(80), 67), 0.05) << "key 67 sounds while held";
         corvina.send({noteOff(0, 67)});
         const std::vector<float> tail = corvina.play(700);
         for (int32_t key : {60, 64, 67})
             EXPECT_LT(corvinaLevel(tail, key), kSilent) << "key " << key << " two seconds after its release";
     }},
    {"CorvinaMonoNoteOffThenANoteWhileSuspended", "Corvina",
     [](AxoPluginMainFunction entry) {
         Session corvina(entry, kCorvinaOutputs);
         useCleanProgram(corvina, 0, true);
         corvina.send({noteOn(0, 57)});
         corvina.play(1);
         corvina.send({noteOff(0, 57)});
         corvina.suspend();
         corvina.send({noteOn(0, 62)});
         corvina.play(1);
         corvina.resume();
         EXPECT_GT(corvinaLevel(corvina.play(80), 62), 0.05) << "key 62 sounds while held";
         corvina.send({noteOff(0, 62)});
         const std::vector<float> tail = corvina.play(700);
         for (int32_t key : {57, 62})
             EXPECT_LT(corvinaLevel(tail, key), kSilent) << "key " << key << " two seconds after its release";
     }},
    {"CorvinaNoteOn", "Corvina",
     [](AxoPluginMainFunction entry) {
         // The voice the note starts is freed with every other one.
         Session corvina(entry, kCorvinaOutputs);
         useCleanProgram(corvina, 0, false);
         corvina.send({noteOn(0, 60, 100)});
         corvina.suspend();
         corvina.resume();
         EXPECT_LT(corvinaLevel(corvina.play(80), 60), kSilent);
         corvina.send({noteOn(0, 64)});
         EXPECT_GT(corvinaLevel(corvina.play(80), 64), 0.05) << "a note after the resume";
     }},
    {"CorvinaControllerThenAHostSet", "Corvina",
     [](AxoPluginMainFunction entry) {
         // Cutoff from controller 74, then the host sets Cutoff: the host's
         // value plays and reads back, also when a suspend and resume come
         // before the block (the note then follows the resume).
         constexpr int32_t kCutoff = 16;
         const auto run = [&](bool withController, bool suspending) {
             Session corvina(entry, kCorvinaOutputs);
             useCleanProgram(corvina, 0, false);
             if (withController)
                 corvina.send({controller(0, 74, 10)});
             if (suspending)
                 corvina.suspend();
             corvina.setParameter(kCutoff, 0.9f);
             if (suspending)
                 corvina.resume();
             corvina.send({noteOn(0, 48, 100)});
             std::vector<float> heard = corvina.play(80);
             EXPECT_EQ(corvina.getParameter(kCutoff), 0.9f);
             return heard;
         };
         const std::vector<float> expected = run(false, false);
         for (const bool suspending : {false, true}) {
             SCOPED_TRACE(suspending ? "suspended before the block" : "straight to the block");
             EXPECT_EQ(run(true, suspending), expected);
         }
     }},
    {"Rq7NoteOffs", "RQ-7",
     [](AxoPluginMainFunction entry) {
         Session bass(entry, kBassOutputs);
         bass.send({noteOn(0, 40), noteOn(0, 47)});
         EXPECT_GT(bassLevel(bass.play(80), 40), 0.01) << "key 40 sounds while held";
         bass.send({noteOff(0, 40), noteOff(0, 47)});
         bass.suspend();
         bass.resume();
         const std::vector<float> tail = bass.play(700);
         for (int32_t key : {40, 47})
             EXPECT_LT(bassLevel(tail, key), kSilent) << "key " << key << " two seconds after its release";
     }},
    {"Rq7NoteOn", "RQ-7",
     [](AxoPluginMainFunction entry) {
         // The string starts at its sample in the first block after the
         // resume, as it would have in the block it was given for.
         Session played(entry, kBassOutputs);
         played.send({noteOn(0, 40, 100)});
         const std::vector<float> expected = played.play(80);
         Session bass(entry, kBassOutputs);
         bass.send({noteOn(0, 40, 100)});
         bass.suspend();
         bass.resume();
         const std::vector<float> heard = bass.play(80);
         EXPECT_GT(bassLevel(heard, 40), 0.01) << "key 40 after the resume";
         EXPECT_EQ(heard, expected);
     }},
    {"Rq7ControllerThenAHostSet", "RQ-7",
     [](AxoPluginMainFunction entry) {
         // Pick from controller 100, then the host sets Pick: the host's value
         // plays (a note after it is plucked there) and reads back, with or
         // without a suspend and resume before the block.
         Session reference(entry, kBassOutputs);
         reference.setParameter(kBassPick, 0.9f);
         reference.send({noteOn(0, 40, 100)});
         const std::vector<float> expected = reference.play(80);
         Session plucked(entry, kBassOutputs);
         plucked.send({controller(0, 100, 10), noteOn(0, 40, 100)});
         ASSERT_NE(plucked.play(80), expected) << "Pick 10/127 and 0.9 pluck alike";
         for (const bool suspending : {false, true}) {
             SCOPED_TRACE(suspending ? "suspended before the block" : "straight to the block");
             Session bass(entry, kBassOutputs);
             bass.send({controller(0, 100, 10), noteOn(0, 40, 100)});
             EXPECT_EQ(bass.getParameter(kBassPick), 10.0f / 127.0f);
             if (suspending)
                 bass.suspend();
             bass.setParameter(kBassPick, 0.9f);
             if (suspending)
                 bass.resume();
             EXPECT_EQ(bass.play(80), expected);
             EXPECT_EQ(bass.getParameter(kBassPick), 0.9f);
         }
     }},
};

class EventsTakenBeforeASuspend : public ::testing::TestWithParam<Row>
{
};

TEST_P(EventsTakenBeforeASuspend, AreHeardAsTheEngineTookThem)
{
    LoadedBundle bundle(GetParam().bundle);
    ASSERT_NE(bundle.entry, nullptr) << dlerror();
    GetParam().run(bundle.entry);
}

INSTANTIATE_TEST_SUITE_P(BothInstruments, EventsTakenBeforeASuspend, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
