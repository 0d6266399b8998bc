// The rule that decides which of two writes of one value stands, read as a
// table: a held write (a host write at a clock, or a MIDI change whose list
// was taken at a clock and which the engine played as its n-th change)
// against an incoming one. Each place that keeps a value by that rule is run
// over the rows it can be given: the engine's stamps as it plays MIDI and
// takes host writes, the request side's stamps as it replays, and the
// channels' program words.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "synth/LaterWrites.h"

using Quillmark::LatestPrograms;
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
    {"MIDI played later, lifted to the held change's clock",midi(4, 1), midi(2, 3), true,   midi(4, 3)},
    {"MIDI played earlier, at the same clock",              midi(3, 2), midi(3, 1), false,  midi(3, 2)},
    {"MIDI played earlier, its list taken earlier",         midi(4, 3), midi(2, 1), false,  midi(4, 3)},
};

// The engine plays MIDI changes in order: an incoming MIDI change over a
// held one is always the later played.
bool engineGives(const RuleRow& row)
{
    return row.incoming.played == 0 || row.held.played < row.incoming.played;
}

class LaterWriteRule : public ::testing::TestWithParam<RuleRow>
{
};

void expectStamp(const WriteStamp& stamp, const WriteStamp& expected)
{
    EXPECT_EQ(stamp.clock, expected.clock);
    EXPECT_EQ(stamp.played, expected.played);
}

TEST_P(LaterWriteRule, TheEngineTakesWhatIsLater)
{
    const RuleRow& row = GetParam();
    if (!engineGives(row))
        GTEST_SKIP() << "the engine plays its MIDI changes in order";
    WriteStamps stamps;
    stamps.cells[7] = row.held;
    const bool stood = row.incoming.played == 0
                           ? stamps.takeHostWrite(7, row.incoming.clock)
                           : stamps.takeMidiChange(7, row.incoming.clock, row.incoming.played);
    EXPECT_EQ(stood, row.stands);
    expectStamp(stamps.cells[7], row.after);
}

// What the request side is given, and the channels' program words, carry
// the stamp the engine gave the change: over an earlier MIDI change, at the
// later clock.
WriteStamp stampedByEngine(const RuleRow& row)
{
    WriteStamp given = row.incoming;
    if (given.played != 0 && row.held.played != 0 && given.clock < row.held.clock)
        given.clock = row.held.clock;
    return given;
}

TEST_P(LaterWriteRule, TheRequestSideTakesWhatIsLater)
{
    const RuleRow& row = GetParam();
    if (row.held.played == 0 && row.incoming.played == 0 && row.held.clock == row.incoming.clock)
        GTEST_SKIP() << "the request side passes over a write it holds already";
    WriteStamps stamps;
    stamps.cells[7] = row.held;
    EXPECT_EQ(stamps.takeStamped(7, stampedByEngine(row)), row.stands);
    expectStamp(stamps.cells[7], row.after);
}

// A channel's program word, written by the engine as it plays a program
// change and by the host's writes; the engine's own stamp of the channel's
// program may be older than the word's.
TEST_P(LaterWriteRule, AChannelsProgramWordTakesWhatIsLater)
{
    const RuleRow& row = GetParam();
    if (!engineGives(row))
        GTEST_SKIP() << "the engine plays its MIDI changes in order";
    const auto programs = std::make_unique<LatestPrograms>();
    programs->write(3, 10, row.held);
    programs->write(3, 20, stampedByEngine(row));
    EXPECT_EQ(programs->program(3), row.stands ? 20 : 10);
}

INSTANTIATE_TEST_SUITE_P(Rows, LaterWriteRule, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RuleRow>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

}  // namespace
