// Event lists that arrive while another thread holds Corvina's engine for
// long: the memory kept for them fills, and from then on only releases are
// kept, each once and in their place, so that every note kept is released
// too; once the engine has taken what waited, every event is kept again.
#include <gtest/gtest.h>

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
    held.keep(list);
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
    int32_t marks = 0;
    held->takeAll([&](AxoMidiEvent& event) { taken.push_back(event); }, [&] { ++marks; });
    int32_t releases = 0;
    for (const AxoMidiEvent& event : taken) {
        const std::pair<int32_t, int32_t> note(event.midiData[0] & 0x0F, event.midiData[1]);
        if ((event.midiData[0] & 0xF0) == 0x90) {
            sounding.insert(note);
        } else {
            sounding.erase(note);
            ++releases;
        }
    }
    EXPECT_TRUE(sounding.empty()) << sounding.size() << " notes left sounding";
    // All that fit below the limit in order, then one release of each key.
    EXPECT_GE(taken.size(), size_t(HeldEvents::kOrdinaryLimit) - 64);
    EXPECT_LE(taken.size() + size_t(marks), size_t(HeldEvents::kCapacity));
    EXPECT_LE(releases, static_cast<int32_t>(HeldEvents::kOrdinaryLimit / 2 + 16 * 128 + 128));
    EXPECT_GE(marks, 2 * 15);

    // Taken: a note is kept again.
    keepList(*held, {SynthTest::midi(0, 0x90, 60, 100)});
    taken.clear();
    held->takeAll([&](AxoMidiEvent& event) { taken.push_back(event); }, [] {});
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].midiData[1], 60);
}
