// The rule that decides which of two writes of one value stands, read as a
// table: a held write (a host write at a clock, or a MIDI change whose list
// was taken at a clock and which the engine played as its n-th change)
// against an incoming one, run over the stamps both sides keep of every
// value and over the channels' program words, which keep theirs packed.
// Then the words that keep a value under its write's clock: the newest host
// set of each value, and what getParameter answers.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "synth/LaterWrites.h"

using Quillmark::HostSets;
using Quillmark::LatestPrograms;
using Quillmark::TaggedFloat;
using Quillmark::WriteStamp;
using Quillmark::WriteStamps;

namespace {

constexpr WriteStamp host(uint64_t clock) { return WriteStamp{clock, 0}; }
constexpr WriteStamp midi(uint64_t taken, uint64_t played) { return WriteStamp{taken, played}; }

struct RuleRow
{
    const char* what;
    WriteStamp held;
    WriteStamp incoming;
    bool stands;            // whether the incoming write replaces the held one
    WriteStamp after;       // the stamp the value holds then
};

std::ostream& operator<<(std::ostream& stream, const RuleRow& row) { return stream << row.what; }

// The incoming write stands unless the held one is later; a MIDI change over
// a MIDI change counts at the later of their two clocks, since the engine
// played them in order. A list taken at clock 3 was taken after the host
// write that ticked the clock to 3.
const RuleRow kRows[] = {
    //  what                                                held        incoming    stands  after
    {"host over an earlier host write",                     host(2),    host(3),    true,   host(3)},
    {"host over a later host write",                        host(3),    host(2),    false,  host(3)},
    {"host over itself, reaching the value a second way",   host(3),    host(3),    true,   host(3)},
    {"host made after the MIDI change's list was taken",    midi(2, 1), host(3),    true,   host(3)},
    {"host made before the list, at the clock it read",     midi(3, 1), host(3),    false,  midi(3, 1)},
    {"host made before the list, at an earlier clock",      midi(4, 2), host(3),    false,  midi(4, 2)},
    {"MIDI whose list read the host write's clock",         host(3),    midi(3, 1), true,   midi(3, 1)},
    {"MIDI whose list was taken before the host write",     host(3),    midi(2, 2), false,  host(3)},
    {"MIDI whose list was taken after the host write",      host(3),    midi(4, 3), true,   midi(4, 3)},
    {"MIDI played later, its list taken later",             midi(2, 1), midi(3, 2), true,   midi(3, 2)},
    {"MIDI played later, its list taken at the same clock", midi(3, 1), midi(3, 2), true,   midi(3, 2)},
    {"MIDI played later, its list taken earlier: lifted",   midi(4, 1), midi(2, 3), true,   midi(4, 3)},
    {"MIDI played earlier, at the same clock",              midi(3, 2), midi(3, 1), false,  midi(3, 2)},
    {"MIDI played earlier, its list taken earlier",         midi(4, 3), midi(2, 1), false,  midi(4, 3)},
};

class LaterWriteRule : public ::testing::TestWithParam<RuleRow>
{
};

// The engine's stamps and the request side's, as the engine plays MIDI and
// takes host writes, and as the request side replays both in whatever order
// they reach it.
TEST_P(LaterWriteRule, AValueTakesWhatIsLater)
{
    const RuleRow& row = GetParam();
    WriteStamps stamps;
    stamps.cells[7] = row.held;
    EXPECT_EQ(stamps.take(7, row.incoming), row.stands);
    EXPECT_EQ(stamps.cells[7].clock, row.after.clock);
    EXPECT_EQ(stamps.cells[7].played, row.after.played);
}

// A channel's program word, written by the engine as it plays a program
// change and by the host's writes; the engine's own stamp of the channel's
// program may be older than the word's.
TEST_P(LaterWriteRule, AChannelsProgramWordTakesWhatIsLater)
{
    const RuleRow& row = GetParam();
    if (row.incoming.played != 0 && row.held.played > row.incoming.played)
        GTEST_SKIP() << "the engine writes its MIDI changes in the order it plays them";
    const auto programs = std::make_unique<LatestPrograms>();
    programs->write(3, 10, row.held);
    programs->write(3, 20, row.incoming);
    const int32_t standing = row.stands ? 20 : 10;
    EXPECT_EQ(programs->program(3), standing);
    // The word then holds the stamp the value holds: a host write at its
    // clock stands only over a host write, one a clock later always.
    programs->write(3, 30, host(row.after.clock));
    EXPECT_EQ(programs->program(3), row.after.played == 0 ? 30 : standing);
    programs->write(3, 40, host(row.after.clock + 1));
    EXPECT_EQ(programs->program(3), 40);
}

INSTANTIATE_TEST_SUITE_P(Rows, LaterWriteRule, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RuleRow>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// The readback of a host parameter: a store replaces it whatever its tag;
// the model's value covers it only while it holds the set tagged as the
// model's, so that a set the model has not taken is never covered.
TEST(TaggedFloatTest, AValueCoversOnlyTheWriteItIsTaggedWith)
{
    TaggedFloat word;
    word.store(0.25f, 7);
    word.cover(0.5f, 6);
    EXPECT_EQ(word.read().value, 0.25f) << "covered a later set";
    word.cover(0.5f, 7);
    EXPECT_EQ(word.read().value, 0.5f);
    EXPECT_EQ(word.read().tag, 7u);
    word.store(0.75f, 5);
    EXPECT_EQ(word.read().value, 0.75f) << "a store replaces whatever the tag";
    EXPECT_EQ(word.read().tag, 5u);
    // The tag is the clock's low half.
    word.store(0.125f, (uint64_t{3} << 32) | 9);
    EXPECT_EQ(word.read().tag, 9u);
    word.cover(1.0f, 9);
    EXPECT_EQ(word.read().value, 1.0f);
}

// Two sets of one value made at once: the first reads the clock, the second
// is stored before it. The first then reads the clock again inside its
// store, so the value kept is the one stored last, with the later clock,
// and never a value with another set's clock.
TEST(HostSetsTest, TheSetStoredLastHoldsTheLaterClock)
{
    const auto sets = std::make_unique<HostSets>();
    uint64_t clock = 0;
    bool overtaken = false;
    const uint64_t first = sets->store(5, 0.25f, [&] {
        const uint64_t reading = ++clock;
        if (!overtaken) {
            overtaken = true;
            EXPECT_EQ(sets->store(5, 0.75f, [&] { return ++clock; }), 2u);
        }
        return reading;
    });
    EXPECT_EQ(first, 3u);
    HostSets::Set set{};
    ASSERT_TRUE(sets->read(5, set)) << "the value is kept under another set's clock";
    EXPECT_EQ(set.value, 0.25f);
    EXPECT_EQ(set.clock, 3u);
}

}  // namespace
