// Event lists that arrive while another thread holds Corvina's engine for
// long: the memory kept for them fills, and from then on only releases are
// kept, each once and in their place, so that every note kept is released
// too; once the engine has taken what waited, every event is kept again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "SynthHarness.h"
#include "synth/HeldEvents.h"

using Quillmark::HeldEvents;

namespace {

void keepList(HeldEvents& held, std::vector<AxoMidiEvent> events)
{
    std::vector<uint8_t> memory(sizeof(AxoEventList) + events.size() * sizeof(AxoEvent*));
    AxoEventList* const list = reinterpret_cast<AxoEventList*>(memory.data());
    list->count = static_cast<int32_t>(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        list->events[i] = reinterpret_cast<AxoEvent*>(&events[i]);
    held.keep(list, 0);
}

}  // namespace

TEST(HeldEventsTest, PastTheLimitOnlyReleasesAreKeptSoThatNoNoteSticks)
{
    const auto held = std::make_unique<HeldEvents>();
    // Every key of a channel down in one list, up in the next, a silent block
    // after each; forty rounds hold more than the memory.
    int32_t given = 0;
    for (int32_t round = 0; round < 40; ++round) {
        const int32_t channel = round % 16;
        for (const int32_t status : {0x90, 0x80}) {
            std::vector<AxoMidiEvent> list;
            for (int32_t key = 0; key < 128; ++key)
                list.push_back(SynthTest::midi(key, static_cast<uint8_t>(status | channel), static_cast<uint8_t>(key), 100));
            keepList(*held, list);
            held->blockPassed();
            given += 128;
        }
    }
    ASSERT_GT(given, static_cast<int32_t>(HeldEvents::kCapacity));

    std::set<std::pair<int32_t, int32_t>> sounding;
    std::vector<AxoMidiEvent> taken;
    std::vector<size_t> marksAfter;     // how many events came before each mark
    held->takeAll([&](AxoMidiEvent& event) { taken.push_back(event); }, [&] { marksAfter.push_back(taken.size()); });
    for (const AxoMidiEvent& event : taken) {
        const std::pair<int32_t, int32_t> note(event.midiData[0] & 0x0F, event.midiData[1]);
        if ((event.midiData[0] & 0xF0) == 0x90)
            sounding.insert(note);
        else
            sounding.erase(note);
    }
    EXPECT_TRUE(sounding.empty()) << sounding.size() << " notes left sounding";

    // Every event below the limit, exactly as given: round by round, a
    // channel's 128 note-ons, then their note-offs, a mark after each list.
    const auto givenEvent = [](size_t n) {
        const size_t list = n / 128;
        const int32_t status = (list % 2 == 0 ? 0x90 : 0x80) | static_cast<int32_t>((list / 2) % 16);
        return std::make_pair(status, static_cast<int32_t>(n % 128));
    };
    size_t inOrder = 0;
    while (inOrder < taken.size() &&
           std::make_pair(int32_t(taken[inOrder].midiData[0]), int32_t(taken[inOrder].midiData[1])) == givenEvent(inOrder))
        ++inOrder;
    EXPECT_GE(inOrder, size_t(HeldEvents::kOrdinaryLimit) - 128) << "events kept in order before the limit";
    for (size_t list = 1; list * 128 <= inOrder; ++list)
        EXPECT_TRUE(std::count(marksAfter.begin(), marksAfter.end(), list * 128) == 1) << "a mark after list " << list;
    // Past it only releases, each key's once, and a mark only after events.
    std::set<std::pair<int32_t, int32_t>> released;
    for (size_t n = inOrder; n < taken.size(); ++n) {
        const AxoMidiEvent& event = taken[n];
        EXPECT_EQ(event.midiData[0] & 0xF0, 0x80) << "event " << n << " past the limit";
        EXPECT_TRUE(released.insert({event.midiData[0] & 0x0F, event.midiData[1]}).second)
            << "key " << int32_t(event.midiData[1]) << " of channel " << (event.midiData[0] & 0x0F) << " twice";
    }
    EXPECT_EQ(std::adjacent_find(marksAfter.begin(), marksAfter.end()), marksAfter.end()) << "two marks in a row";
    EXPECT_TRUE(marksAfter.empty() || marksAfter.front() > 0) << "a mark before any event";

    // Taken: a note is kept again.
    keepList(*held, {SynthTest::midi(0, 0x90, 60, 100)});
    taken.clear();
    held->takeAll([&](AxoMidiEvent& event) { taken.push_back(event); }, [] {});
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].midiData[1], 60);
}
