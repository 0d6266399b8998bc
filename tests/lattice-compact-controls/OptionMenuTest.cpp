/*
 * Tests option menus: where titled entries land by index, who owns references to shared items and
 * copies, how the current index relates to the value with and without separators, and drawing. It
 * also covers how a pop-up choice is reported. Through NativeFrameTest, `native` has a host view,
 * so pop-ups go to the recording Cocoa double whose calls land in the shared log, while `frame`
 * has no host view. The titles helper joins every entry title with "|", so one string compares the
 * whole order.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/COptionMenu.h"
#include "tests/lattice-compact-controls/NativeFrameFixture.h"

#include <cmath>
#include <cstring>

using namespace CompactControlTest;

namespace {

class CompactOptionMenu : public NativeFrameTest
{
protected:
    // A separator has an empty title, so a trailing separator shows up as a trailing "|".
    static std::string titles(const COptionMenu& menu)
    {
        std::string all;
        for (int64_t i = 0; i < menu.getNbEntries(); ++i)
            all += std::string(i ? "|" : "") + menu.getEntry(i)->getTitle();
        return all;
    }
};

TEST_F(CompactOptionMenu, EntriesGoWhereTheirIndexSays)
{
    COptionMenu menu(CRect(0, 0, 80, 20), nullptr, 0);
    struct Step
    {
        const char* title;
        int64_t index;
        const char* after;
    };
    const Step steps[] = {
        {"b", -1, "b"},        // -1 appends
        {"a", 0, "a|b"},       // before a position
        {"d", 2, "a|b|d"},     // the count appends
        {"c", 2, "a|b|c|d"},
        {"z", -5, "z|a|b|c|d"},  // another negative: the front
        {"e", 99, "z|a|b|c|d|e"},  // above the count: appended
        {"-", 1, "z|a|b|c|d|e|"},  // a separator, appended whatever the index
    };
    for (const Step& step : steps) {
        // Only the separator step uses index 1, so only it receives kDisabled; the check below
        // shows the flag was dropped.
        menu.addTitleEntry(step.title, step.index, step.index == 1 ? int64_t(CMenuItem::kDisabled) : 0);
        EXPECT_EQ(titles(menu), step.after) << step.title;
    }
    CMenuItem* separator = menu.getEntry(6);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_FALSE(separator->getFlags() & CMenuItem::kDisabled);  // flags ignored too
    // Indexes out of range at either end give nullptr rather than an entry.
    EXPECT_EQ(menu.getEntry(-1), nullptr);
    EXPECT_EQ(menu.getEntry(7), nullptr);

    EXPECT_TRUE(menu.removeEntry(0));
    EXPECT_EQ(titles(menu), "a|b|c|d|e|");
    // After z is removed six entries remain, at indexes 0 to 5, so index 6 is refused.
    EXPECT_FALSE(menu.removeEntry(6));
    EXPECT_TRUE(menu.checkEntry(1, true));
    EXPECT_TRUE(menu.isEntryChecked(1));
    EXPECT_FALSE(menu.checkEntry(9, true));
    // Checking entry 3 alone clears the check that entry 1 had.
    EXPECT_TRUE(menu.checkEntryAlone(3));
    EXPECT_FALSE(menu.isEntryChecked(1));
    EXPECT_TRUE(menu.isEntryChecked(3));
    EXPECT_FALSE(menu.isEntryChecked(-1));

    // After 3 is set, neither 5 nor -1 replaces it.
    for (int64_t prefix : {3, 5, -1})
        menu.setPrefixNumbers(prefix);
    EXPECT_EQ(menu.getPrefixNumbers(), 3);
    EXPECT_TRUE(menu.removeAllEntries());
    EXPECT_EQ(menu.getNbEntries(), 0);
}

TEST_F(CompactOptionMenu, AnItemListedTwiceOwnsOneReferencePerPosition)
{
    auto* menu = new COptionMenu(CRect(0, 0, 80, 20), nullptr, 0);
    auto* shared = new CMenuItem("shared");
    // Counting: creation gives 1 and this retain gives 2; the first add takes over a reference
    // without adding one, and the second add raises the count to 3.
    shared->retain();  // the test's own, to watch the count
    menu->addEntry(shared);
    menu->addTitleEntry("other");
    menu->addEntry(shared);
    EXPECT_EQ(shared->getNbReference(), 3);
    COptionMenu* copy = static_cast<COptionMenu*>(menu->clone());
    // The clone takes one reference per position, so 3 + 2 = 5; releasing the copy brings it back
    // to 3.
    EXPECT_EQ(shared->getNbReference(), 5);
    copy->release();
    // Removing index 2 drops both positions that hold shared, each releasing one reference, which
    // leaves only the test's.
    EXPECT_TRUE(menu->removeEntry(2));  // both positions leave, each releases
    EXPECT_EQ(titles(*menu), "other");
    EXPECT_EQ(shared->getNbReference(), 1);
    shared->retain();  // handed over again by the first add
    menu->addEntry(shared);
    menu->addEntry(shared, 0);
    EXPECT_EQ(shared->getNbReference(), 3);
    menu->release();
    EXPECT_EQ(shared->getNbReference(), 1);
    shared->release();

    // A copied item shares the icon and the submenu, one more reference each.
    auto* sub = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 0);
    CMenuItem original("with", sub);
    // sub starts at 1, original adds 1, and the copy adds another, for 3; the title is duplicated
    // into a separate buffer, as the differing pointers show.
    CMenuItem twin(original);
    EXPECT_EQ(twin.getSubmenu(), sub);
    EXPECT_EQ(sub->getNbReference(), 3);
    EXPECT_STREQ(twin.getTitle(), "with");
    EXPECT_NE(twin.getTitle(), original.getTitle());
    sub->release();
}

TEST_F(CompactOptionMenu, TheCurrentEntryFollowsValuesAndIndexesWithOrWithoutSeparators)
{
    // Entries with separators are one at 0, the separator at 1, and two at 2.
    COptionMenu menu(CRect(0, 0, 80, 20), nullptr, 0);
    menu.addTitleEntry("one");
    menu.addSeparator();
    menu.addTitleEntry("two");
    struct Case
    {
        float value;
        int64_t current;  // -1: unchanged from the last
        float stored;
    };
    const Case cases[] = {{2.7f, 2, 2.7f}, {3.0f, 2, 2.7f}, {-1.0f, 2, 2.7f}, {-0.5f, 0, -0.5f},
                          {std::nanf(""), 0, std::nanf("")}, {INFINITY, 0, std::nanf("")}};
    // 2.7 selects index 2 but is stored unrounded. 3.0 and -1.0 are out of range, so both the
    // index and the stored value stay as they were. -0.5 truncates to 0. NaN and infinity also
    // select 0.
    for (const Case& c : cases) {
        menu.setValue(c.value);
        EXPECT_EQ(menu.getCurrentIndex(true), c.current) << c.value;
        if (!std::isnan(c.stored)) {
            EXPECT_FLOAT_EQ(menu.getValue(), c.stored) << c.value;
        }
    }
    // Value 2 counts the separator; counted without separators, the same entry is index 1.
    menu.setValue(2);
    EXPECT_EQ(menu.getCurrentIndex(false), 1);
    EXPECT_STREQ(menu.getCurrentEntry()->getTitle(), "two");
    // Index 1 without separators is "two", which is index 2 with them; index 1 with separators is
    // the separator itself, so it is refused.
    EXPECT_TRUE(menu.setCurrent(1, false));
    EXPECT_EQ(menu.getCurrentIndex(true), 2);
    EXPECT_FALSE(menu.setCurrent(1, true));  // a separator
    EXPECT_TRUE(menu.setCurrent(0, true));
    // Past the end, 7 non-separator positions plus the one separator give index 8, and no entry
    // exists there.
    EXPECT_TRUE(menu.setCurrent(7, false));  // set even past the entries
    EXPECT_EQ(menu.getCurrentIndex(true), 8);
    EXPECT_EQ(menu.getCurrentEntry(), nullptr);

    COptionMenu checking(CRect(0, 0, 80, 20), nullptr, 0, nullptr, nullptr, kCheckStyle);
    checking.addTitleEntry("a");
    // In check style, setting the same value again toggles that entry's check off.
    checking.setValue(0);
    EXPECT_TRUE(checking.isEntryChecked(0));
    checking.setValue(0);
    EXPECT_FALSE(checking.isEntryChecked(0));
}

TEST_F(CompactOptionMenu, AChoiceInASubmenuIsReportedToTheClickedMenusListener)
{
    auto* menu = new COptionMenu(CRect(10, 10, 90, 30), &listener, 12);
    native->addView(menu);
    auto* sub = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 0);
    sub->addTitleEntry("x");
    sub->addTitleEntry("y");
    menu->addTitleEntry("first");
    menu->addSubmenuEntry(sub, "more");
    sub->release();

    // The double answers the pop-up with item 1 of the submenu.
    cocoa().popupChoice = {sub, 1};
    log.clear();
    CPoint where(12, 12);
    EXPECT_EQ(menu->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(cocoa().poppedMenus, (std::vector<COptionMenu*>{menu}));
    EXPECT_EQ(log.all(), gesture(12, {"cocoa.popupOptionMenu", changed(1)}));
    // The choice lands on the submenu, the clicked menu keeps no current entry, and
    // getLastItemMenu reports the submenu and the item; no view keeps the focus afterwards.
    EXPECT_EQ(sub->getCurrentIndex(true), 1);
    EXPECT_EQ(menu->getCurrentIndex(true), -1);
    int64_t index = 0;
    EXPECT_EQ(menu->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(native->focusView(), nullptr);

    // Cancel: only the bracket. A plain left click with modifiers on the
    // polling path, and a middle click that opens nothing.
    cocoa().popupChoice = {};
    log.clear();
    CDrawContext* context = native->createDrawContext();
    // The right button still opens the pop-up, but with no choice the only log entries are the
    // bracket around the pop-up call, and the last item resets to nullptr with index -1.
    menu->trackMouse(context, where, kRButton);
    EXPECT_EQ(log.all(), gesture(12, {"cocoa.popupOptionMenu"}));
    EXPECT_EQ(menu->getLastItemMenu(index), nullptr);
    EXPECT_EQ(index, -1);
    log.clear();
    // A middle button opens nothing and logs nothing; a shift-left click with modifierAnswer 1
    // only reaches modifierClicked, with no bracket and no pop-up.
    menu->trackMouse(context, where, kMButton);
    EXPECT_TRUE(log.all().empty());
    listener.modifierAnswer = 1;
    menu->trackMouse(context, where, kLButton | kShift);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"modifierClicked"}));
    if (context)
        context->release();
    CPoint middle(12, 12);
    // A middle click is not handled, yet the buttons are still recorded as the last ones.
    EXPECT_EQ(menu->onMouseDown(middle, kMButton), kMouseEventNotHandled);
    EXPECT_EQ(menu->getLastButtons(), kMButton);

    // Without a native view the bracket still runs, with no pop-up.
    auto* plain = add(new COptionMenu(CRect(0, 0, 80, 20), &listener, 13));
    // plain sits on the frame without a host view, so its bracket runs with nothing inside it.
    log.clear();
    plain->onMouseDown(where, kApple);
    EXPECT_EQ(log.all(), gesture(13, {}));
}

TEST_F(CompactOptionMenu, DrawsTheCurrentTitleAndTheClickedBackgroundWhileFocused)
{
    createStandardFonts();
    auto* clicked = makeCodedBitmap(80, 20, 1, 9);
    auto* menu = new COptionMenu(CRect(0, 0, 80, 20), nullptr, 0, nullptr, clicked, kNoTextStyle);
    clicked->release();
    frame->addView(menu);
    menu->addTitleEntry("entry");
    // Unfocused, the centre pixel does not come from the clicked bitmap; once the menu has focus
    // it comes from the coded image 9.
    EXPECT_EQ(imageAt(drawnAlone(*menu, 80, 20), 40, 10), 0);
    frame->setFocusView(menu);
    EXPECT_EQ(imageAt(drawnAlone(*menu, 80, 20), 40, 10), 9);
    frame->setFocusView(nullptr);

    // No current entry, no text; with one, white text.
    COptionMenu texts(CRect(0, 0, 80, 20), nullptr, 0);
    texts.addTitleEntry("WWWW");
    // This counts the pixels whose red channel is above 200 in the 80 x 20 drawing, which is where
    // white text shows.
    auto white = [](const LatticeTest::RGBAImage& image) {
        int count = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 80; ++x)
                count += pixelOf(image, x, y)[0] > 200;
        return count;
    };
    // With no current entry no text is drawn; after setValue(0) the entry's title appears.
    EXPECT_EQ(white(drawnAlone(texts, 80, 20)), 0);
    texts.setValue(0);
    EXPECT_GT(white(drawnAlone(texts, 80, 20)), 10);
    destroyStandardFonts();
}

} // namespace
