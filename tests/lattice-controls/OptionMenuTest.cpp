/*
 * Tests COptionMenu on the frame fixture: how entries are indexed, check style, arrow keys,
 * pop-ups and reference counting of menu items. addMenu builds a 100 x 20 menu with tag 5 and
 * attaches it, so each pop-up and choice lands in the shared journal with "editor begin 5". The
 * recording platform frame lists each popped menu in poppedMenus and answers from menuScript,
 * whose entries name a menu and the index to choose there. The Return-key pop-up runs with no
 * scripted answer, and the test expects it to end as cancelled.
 */
#include "ControlTestSupport.h"

#include "lattice/controls/COptionMenu.h"
#include "tests/support/RecordingDrawContext.h"

#include <algorithm>

using namespace Lattice;
using namespace LatticeTest;

namespace {

class OptionMenuTest : public ControlFrameTest
{
protected:
    COptionMenu* addMenu(std::initializer_list<const char*> titles, int32 style = 0)
    {
        COptionMenu* const menu = new COptionMenu();
        // View size and mouse area are the same rectangle, so the point (20, 20) used by click
        // lies inside both.
        menu->setViewSize(CRect(10, 10, 110, 30));
        menu->setMouseArea(CRect(10, 10, 110, 30));
        menu->setStyle(style);
        menu->setTag(5);
        for (const char* title : titles)
            menu->addTitleEntry(title);
        return attach(menu);
    }
    // Only string drawing calls are kept, so a test sees which entry title the closed menu shows.
    std::vector<std::string> drawnTexts(COptionMenu* menu)
    {
        RecordingDrawContext context(CRect(0, 0, 400, 300));
        menu->draw(&context);
        std::vector<std::string> texts;
        for (const DrawCall& call : context.callsOf(DrawCall::kDrawString))
            texts.push_back(call.text);
        return texts;
    }
    CMouseEventResult click(COptionMenu* menu, CButtonState buttons = kLButton)
    {
        CPoint where(20, 20);
        return menu->onMouseDown(where, buttons);
    }
};

// Logs the menu-item messages it gets as a target.
class TargetLog : public CBaseObject
{
public:
    explicit TargetLog(Journal& journal) : journal(journal) {}
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        const CMenuItem* const item = dynamic_cast<CMenuItem*>(sender);
        // A sender that is not a CMenuItem is logged as "?".
        journal.push_back(std::string("target ") + message + " " + (item ? item->getTitle() : "?"));
        return kMessageNotified;
    }
    Journal& journal;
};

// The before-popup message precedes the edit gesture. With nothing chosen, no "changed" entry
// appears between begin and end.
const Journal kPopupGesture = {"msg kMsgBeforePopup", "begin", "msg kMessageBeginEdit", "editor begin 5",
                               "editor end 5", "end", "msg kMessageEndEdit"};

} // namespace

TEST_F(OptionMenuTest, EmptyMenu)
{
    COptionMenu* const menu = addMenu({});
    // With no entries the maximum is -1, below the minimum 0.
    EXPECT_EQ(menu->getMax(), -1.f);
    EXPECT_EQ(menu->getMin(), 0.f);
    EXPECT_EQ(menu->getEntry(0), nullptr);
    EXPECT_EQ(menu->getEntry(-1), nullptr);
    menu->setValue(0);
    EXPECT_EQ(menu->getCurrentIndex(true), -1);
    EXPECT_TRUE(drawnTexts(menu).empty());
    // An empty menu still pops up on a click and takes the focus.
    EXPECT_EQ(click(menu), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(platform->poppedMenus, std::vector<COptionMenu*>{menu});
    EXPECT_EQ(journal, kPopupGesture);
    EXPECT_EQ(frame->focusView(), menu);
}

TEST_F(OptionMenuTest, EntriesSeparatorsAndCurrentIndex)
{
    COptionMenu* const menu = addMenu({"A", "B"});
    EXPECT_EQ(drawnTexts(menu), std::vector<std::string>{"A"});   // index -1 gives the first entry
    EXPECT_EQ(menu->getEntry(-7), menu->getEntry(0));
    EXPECT_EQ(menu->getEntry(2), nullptr);

    // A lone "-" becomes a separator, while "--" stays a plain title.
    menu->addTitleEntry("-");
    menu->addTitleEntry("--");
    ASSERT_EQ(menu->getNbEntries(), 4);
    EXPECT_TRUE(menu->getEntry(2)->isSeparator());
    EXPECT_STREQ(menu->getEntry(3)->getTitle(), "--");
    menu->addTitleEntry("first", -5);   // other negative indexes insert at the front
    menu->addTitleEntry("last", 99);
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "first");
    EXPECT_STREQ(menu->getEntry(5)->getTitle(), "last");
    menu->removeAllEntries();

    menu->addTitleEntry("A");
    menu->addSeparator();
    menu->addTitleEntry("B");
    // With separators not counted, index 1 means B, which is listed at 2. With them counted, index
    // 1 is the separator itself and is refused.
    EXPECT_TRUE(menu->setCurrent(1, false));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_EQ(menu->getCurrentIndex(false), 1);
    EXPECT_FALSE(menu->setCurrent(1, true));   // the separator
    EXPECT_EQ(drawnTexts(menu), std::vector<std::string>{"B"});

    menu->setValue(2.9f);   // truncated to entry 2
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    menu->setValue(3.f);    // past the end: nothing
    menu->setValue(-0.5f);  // truncated to 0
    EXPECT_EQ(menu->getCurrentIndex(true), 0);

    menu->setPrefixNumbers(COptionMenu::kPrefixTwoDigits);
    // 5 is not an accepted prefix style, so the previous setting stays.
    menu->setPrefixNumbers(5);
    EXPECT_EQ(menu->getPrefixNumbers(), COptionMenu::kPrefixTwoDigits);
}

TEST_F(OptionMenuTest, CheckStyle)
{
    COptionMenu* const menu = addMenu({"A", "B", "C"}, CParamDisplay::kCheckStyle);
    // In check style setValue toggles the entry's check, so the second setValue(2) unchecks it.
    menu->setValue(2);
    EXPECT_TRUE(menu->isEntryChecked(2));
    menu->setValue(2);
    EXPECT_FALSE(menu->isEntryChecked(2));
    // checkEntryAlone checks entry 1 and clears the others. Index 7 is out of range and is
    // refused.
    EXPECT_TRUE(menu->checkEntryAlone(1));
    EXPECT_FALSE(menu->isEntryChecked(0));
    EXPECT_TRUE(menu->isEntryChecked(1));
    EXPECT_FALSE(menu->checkEntry(7, true));
    EXPECT_FALSE(menu->isEntryChecked(7));
    AxoKeyCode down = key(kVirtualKeyDown);
    EXPECT_EQ(menu->onKeyDown(down), -1);   // arrows do not move a check menu
}

TEST_F(OptionMenuTest, ArrowKeysSkipWhatCannotBeChosen)
{
    COptionMenu* const menu = addMenu({"A"});
    menu->addTitleEntry("T", -1, CMenuItem::kTitle);
    menu->addTitleEntry("D", -1, CMenuItem::kDisabled);
    COptionMenu* const submenu = new COptionMenu();
    menu->addSubmenuEntry(submenu, "S");
    submenu->release();
    menu->addTitleEntry("B");
    menu->setValue(0);
    journal.clear();
    AxoKeyCode down = key(kVirtualKeyDown);
    AxoKeyCode up = key(kVirtualKeyUp);
    // From A, Down skips the title T, the disabled D and the submenu entry S, and lands on B at
    // index 4. It sends one begin and one "changed 4".
    EXPECT_EQ(menu->onKeyDown(down), 1);
    EXPECT_EQ(menu->getValue(), 4.f);
    EXPECT_EQ(menu->getLastResult(), 4);
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("changed 4"), 1);
    journal.clear();
    // Down is still reported as handled at the last choosable entry, but the value and the journal
    // stay untouched.
    EXPECT_EQ(menu->onKeyDown(down), 1);   // nothing below B
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(menu->onKeyDown(up), 1);
    EXPECT_EQ(menu->getValue(), 0.f);

    AxoKeyCode shiftDown = key(kVirtualKeyDown, 1);
    AxoKeyCode character = key(kVirtualKeyDown);
    character.character = 'x';
    AxoKeyCode left = key(kVirtualKeyLeft);
    // Shift, a key that carries a character, and Left are all left unhandled.
    EXPECT_EQ(menu->onKeyDown(shiftDown), -1);
    EXPECT_EQ(menu->onKeyDown(character), -1);
    EXPECT_EQ(menu->onKeyDown(left), -1);
}

TEST_F(OptionMenuTest, ScriptedChoiceAndCommandTargets)
{
    COptionMenu* const menu = addMenu({"A"});
    TargetLog target(journal);
    menu->addEntry(new CCommandMenuItem("Cmd", &target));
    menu->addTitleEntry("B");
    journal.clear();
    platform->menuScript.push_back({menu, 1});
    // The script chooses index 1, the command item. Its target is asked to validate before the
    // gesture begins and is told of the selection after the listener.
    EXPECT_EQ(click(menu), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(menu->getValue(), 1.f);
    EXPECT_EQ(menu->getLastResult(), 1);
    EXPECT_EQ(menu->getLastItemMenu(), menu);
    // The value message of the store and of the report go out once, deferred to the end.
    const Journal expected = {"msg kMsgBeforePopup", "target kMsgMenuItemValidate Cmd", "begin",
                              "msg kMessageBeginEdit", "editor begin 5", "changed 1",
                              "target kMsgMenuItemSelected Cmd", "msg kMessageValueChanged", "editor end 5", "end",
                              "msg kMessageEndEdit"};
    EXPECT_EQ(journal, expected);
    EXPECT_FALSE(menu->isInPopup());

    // Return pops up as well; a cancelled pop-up leaves everything.
    journal.clear();
    AxoKeyCode returnKey = key(kVirtualKeyReturn);
    EXPECT_EQ(menu->onKeyDown(returnKey), 1);
    EXPECT_EQ(menu->getValue(), 1.f);
    EXPECT_EQ(menu->getLastResult(), -1);
    EXPECT_EQ(menu->getLastItemMenu(), nullptr);
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("changed 1"), 0);
    EXPECT_EQ(platform->poppedMenus.size(), 2u);

    // The middle button is not taken. The right button pops up and is recorded by getLastButtons.
    EXPECT_EQ(click(menu, kMButton), kMouseEventNotHandled);
    EXPECT_EQ(click(menu, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(menu->getLastButtons(), kRButton);
}

TEST_F(OptionMenuTest, ChoiceInASubmenu)
{
    COptionMenu* const menu = addMenu({"A", "B"});
    COptionMenu* const submenu = new COptionMenu();
    submenu->addTitleEntry("x");
    submenu->addTitleEntry("y");
    menu->addSubmenuEntry(submenu, "More");
    menu->setValue(1);
    journal.clear();
    // The scripted answer names the submenu, so the choice lands there. The parent keeps its value
    // 1, and getLastItemMenu reports the submenu.
    platform->menuScript.push_back({submenu, 1});
    EXPECT_TRUE(menu->popup());
    EXPECT_EQ(submenu->getValue(), 1.f);
    EXPECT_EQ(submenu->getCurrentIndex(true), 1);
    EXPECT_EQ(menu->getValue(), 1.f);
    EXPECT_EQ(menu->getLastItemMenu(), submenu);
    EXPECT_EQ(count("changed 1"), 1);
    submenu->release();
}

// The menu takes over the caller's reference with each addEntry, so an item
// listed twice comes with a second reference from the caller. removeEntry
// takes out every listing of the item and releases it once; the destructor
// releases once per listing.
TEST_F(OptionMenuTest, AnItemListedTwiceTakesTwoOfTheCallersReferences)
{
    COptionMenu* const menu = addMenu({"A"});
    CMenuItem* const item = new CMenuItem("twice");
    item->retain();   // the second listing's reference
    item->retain();   // the test's own, to watch the count
    menu->addEntry(item);
    menu->addEntry(item);
    EXPECT_EQ(item->referenceCount(), 3) << "nothing retained by the menu";
    EXPECT_EQ(menu->getNbEntries(), 3);
    EXPECT_TRUE(menu->removeEntry(1));
    EXPECT_EQ(menu->getNbEntries(), 1) << "both listings gone";
    EXPECT_EQ(item->referenceCount(), 2) << "released once";
    item->release();  // the reference that removeEntry leaves with the caller

    // A single fresh reference for the two front insertions. After them the count stays 2, because
    // addEntry takes references over without retaining.
    item->retain();
    menu->addEntry(item, 0);
    menu->addEntry(item, 0);
    EXPECT_EQ(item->referenceCount(), 2);
    COptionMenu* const copy = static_cast<COptionMenu*>(menu->clone());
    // From 2 to 4: the copy adds one reference for each of the item's two listings.
    EXPECT_EQ(item->referenceCount(), 4) << "the copy retains once per listing";
    copy->release();
    EXPECT_EQ(item->referenceCount(), 2);
    // Two extra references, so that the two releases of removeAllEntries leave the count at 2.
    item->retain();
    item->retain();
    EXPECT_TRUE(menu->removeAllEntries());
    EXPECT_EQ(item->referenceCount(), 2) << "released once per listing";
    // These two listings take over the two references. The retain after them lets the test read
    // the count once the menu is gone.
    menu->addEntry(item);
    menu->addEntry(item);
    item->retain();
    detach(menu);   // destroys the menu
    EXPECT_EQ(item->referenceCount(), 1) << "released once per listing";
    item->release();
    // Removing from a menu with no entries returns false.
    EXPECT_FALSE(COptionMenu().removeEntry(0));
}

TEST_F(OptionMenuTest, PopupNeedsAPlatformFrame)
{
    COptionMenu detached;
    detached.addTitleEntry("A");
    // A menu with no frame cannot pop up.
    EXPECT_FALSE(detached.popup());

    CMenuItem item("T", "k", kCommand);
    EXPECT_STREQ(item.getKeycode(), "k");
    EXPECT_EQ(item.getKeyModifiers(), kCommand);
    // The tag defaults to -1, and the disabled and title flags combine.
    EXPECT_EQ(item.getTag(), -1);
    item.setEnabled(false);
    item.setIsTitle(true);
    EXPECT_EQ(item.getFlags(), CMenuItem::kDisabled | CMenuItem::kTitle);
    // setEnabled(true) clears only the disabled bit. setTitle(nullptr) stores a null title.
    item.setEnabled(true);
    item.setTitle(nullptr);
    EXPECT_EQ(item.getTitle(), nullptr);
    EXPECT_EQ(item.getFlags(), CMenuItem::kTitle);
}
