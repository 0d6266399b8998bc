/*
 * Tests a list view with a header, 13-pixel rows and a built-in vertical scrollbar. It covers
 * adding and removing entries, clicks that select, mark and report double clicks, header and
 * scrollbar clicks, keys, the wheel, drawing, and a list with no listener or rows. ListTracking
 * adds a list at (10, 10) with tag 8 and fills it with entries whose data is 100 plus their index.
 * It clicks by holding for six polls and sends key records straight to onKeyDown.
 */
#include "extension-controls/CListView.h"
#include "extension-controls/CVerticalScrollbar.h"
#include "lattice-compact/CFontDesc.h"
#include "tests/extension-controls/PollingFixture.h"

using namespace ExtensionTest;

namespace {

// The fixture's clock stands at 1000 ms, past the 300 ms a first click
// needs to be no double click (the last click time starts at 0).
class ListTracking : public PollingTest
{
protected:
    ListTracking()
    {
        createStandardFonts();
        list = add(new CListView(CRect(10, 10, 150, 110), &listener, 8, nullptr, 3));
    }
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list->addEntry(("Entry " + std::to_string(i)).c_str(), 100 + i);
    }
    void click(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        standin::InputTimeline timeline;
        timeline.afterPolls(6).release();
        press(x, y, standin::kButtonLeft, timeline, buttons);
    }
    int64_t key(uint8_t virtualKey, uint8_t modifiers = 0, int64_t character = 0)
    {
        KeyCodeRecord record;
        record.virtualKey = virtualKey;
        record.modifiers = modifiers;
        record.character = character;
        return list->onKeyDown(record);
    }
    std::vector<bool> marks()
    {
        std::vector<bool> out;
        for (int64_t i = 0; i < list->entryCount(); ++i)
            out.push_back(list->entryAt(i)->marked);
        return out;
    }
    CListView* list;
};

TEST_F(ListTracking, AddingEntriesResetsTheScrollbar)
{
    // The 100-pixel height less a 16-pixel header leaves 84, room for 6 whole rows of 13.
    EXPECT_EQ(list->visibleRows(), 6);
    fill(10);
    EXPECT_TRUE(list->isScrollbarShown());
    list->scrollbar()->setValue(3);
    list->addEntry("more", 1);
    // Adding an entry sends the scrollbar back to the top and sets its maximum to the 11 entries.
    EXPECT_EQ(list->scrollbar()->getValue(), 0.0f);
    EXPECT_EQ(list->scrollbar()->getMax(), 11.0f);
    EXPECT_EQ(list->selectedData(), 100);
    // With 11 entries, index 11 is past the end and is refused; removing entry 0 moves the
    // selection onto the entry with data 101.
    EXPECT_FALSE(list->removeEntry(11));
    EXPECT_TRUE(list->removeEntry(0));
    EXPECT_EQ(list->selectedData(), 101);
}

TEST_F(ListTracking, ClicksSelectMarkAndTellDoubleClicks)
{
    fill(3);
    // y 91 would be row 5, but with three entries the click selects the last one.
    click(40, 10 + 16 + 13 * 5);  // below the last entry
    EXPECT_EQ(list->selectedIndex(), 2);
    standin::advanceClockNanoseconds(100000000ull);
    click(40, 10 + 16 + 13 * 1 + 2);
    standin::advanceClockNanoseconds(100000000ull);
    click(40, 10 + 16 + 13 * 1 + 2);
    EXPECT_EQ(listener.tags, (std::vector<int64_t>{8, 10000, 8}));
    EXPECT_EQ(list->getTag(), 8);
    EXPECT_EQ(list->selectedIndex(), 1);

    // Shift marks from the selection to the row; command keeps marks.
    click(40, 10 + 16 + 2, kLButton | kShift);
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false}));
    // y 54 is row 2; with kControl the click adds that mark and keeps the other two.
    click(40, 10 + 16 + 13 * 2 + 2, kLButton | kControl);
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true}));
}

TEST_F(ListTracking, HeaderAndScrollbarClicksReport9999AndScroll)
{
    fill(20);
    click(60, 14);  // the header
    // The scrollbar column, below its thumb: a page less one row.
    click(143, 80);
    EXPECT_EQ(listener.tags, (std::vector<int64_t>{9999, 9999}));
    EXPECT_EQ(list->firstVisibleRow(), 5) << "the list's scrollbar responds";
}

TEST_F(ListTracking, KeysAndWheelMoveTheSelection)
{
    EXPECT_EQ(key(10), 1);  // home on an empty list
    EXPECT_EQ(list->selectedIndex(), -1);
    EXPECT_EQ(key(9), 1);
    EXPECT_EQ(list->selectedIndex(), -1);
    fill(20);
    list->removeAllEntries();
    fill(20);
    struct Step
    {
        uint8_t key;
        int64_t selected;
    };
    // From row 0, key 14 steps down one, and 16 and 15 step five down and up. Key 9 jumps to row
    // 19 and 10 to row 0, while 13 at the last row and 11 at the first leave the selection where
    // it is.
    const Step steps[] = {{14, 1}, {16, 6}, {16, 11}, {15, 6}, {9, 19}, {13, 19}, {10, 0}, {11, 0}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(list->selectedIndex(), s.selected) << int(s.key);
        EXPECT_TRUE(list->entryAt(s.selected)->marked);
        EXPECT_GE(s.selected, list->firstVisibleRow()) << "scrolled into view";
        EXPECT_LT(s.selected, list->firstVisibleRow() + list->visibleRows());
    }
    // Two shifted steps from row 0 extend the marks to rows 0 to 2 and leave row 3 unmarked.
    key(14, kKeyModifierShift);
    key(14, kKeyModifierShift);
    const std::vector<bool> afterShift = marks();
    EXPECT_EQ(std::vector<bool>(afterShift.begin(), afterShift.begin() + 4), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(key(0, 8, 'a'), 1);
    EXPECT_EQ(marks(), std::vector<bool>(20, true));
    EXPECT_EQ(key(0, 9, 'a'), 1);
    const std::vector<bool> one = marks();
    EXPECT_EQ(std::count(one.begin(), one.end(), true), 1);
    // With no modifiers 'a' is not handled, and the call returns -1.
    EXPECT_EQ(key(0, 0, 'a'), -1);

    // Only the sign of the distance counts: a positive one moves the selection up a row and a
    // negative one down, whatever its size.
    for (float distance : {5.0f, -3.0f, -0.5f}) {
        const int64_t before = list->selectedIndex();
        list->onWheel(CPoint(), distance, 0);
        EXPECT_EQ(list->selectedIndex(), before + (distance > 0 ? -1 : 1)) << distance;
    }
}

TEST_F(ListTracking, DrawsItsRowsVisibly)
{
    fill(3);
    list->entryAt(1)->marked = true;
    COffscreenContext surface(nullptr, 200, 130);
    list->draw(&surface);
    const auto image = snapshot(surface);
    // Counts pixels within 20 of the colour in every channel, over x 12 to 99 and one 13-row band
    // from the given top.
    auto countNear = [&](CCoord top, std::array<int, 3> colour) {
        int n = 0;
        for (int x = 12; x < 100; ++x)
            for (int y = int(top); y < int(top + 13); ++y) {
                const auto p = pixelOf(image, x, y);
                if (std::abs(p[0] - colour[0]) < 20 && std::abs(p[1] - colour[1]) < 20 && std::abs(p[2] - colour[2]) < 20)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(countNear(10 + 16, {255, 213, 100}), 10) << "the row text";
    EXPECT_GT(countNear(10 + 16 + 13, {105, 129, 155}), 200) << "the marked row's fill";
    EXPECT_GT(countNear(10 + 16 + 13, {255, 0, 0}), 10) << "the marked row's text";
    EXPECT_FALSE(list->isDirty());
}

TEST(ListView, WithoutListenerOrEntriesNothingBreaks)
{
    // A height of 10 leaves no room below a 16-pixel header, so the list has no visible row.
    CListView list(CRect(0, 0, 100, 10), nullptr, 1, nullptr, 0);  // no room for a row
    CPoint where(20, 30);
    list.trackMouse(nullptr, where, kLButton);
    EXPECT_EQ(list.selectedIndex(), -1);
    KeyCodeRecord down;
    down.virtualKey = 14;
    EXPECT_EQ(list.onKeyDown(down), 1);
    COffscreenContext surface(nullptr, 100, 10);
    list.draw(&surface);
    EXPECT_EQ(list.selectedData(), -1);
    CView* copy = list.clone();
    copy->release();
}

} // namespace
