// An option menu popped up as a native menu in a host window of the headless
// display: a click on the control, the menu the stand-in recorded, the
// scripted choice and what the listener and the editor heard of it.
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "tests/compact-support/CodedBitmap.h"
#include "tests/compact-support/RecordingEditor.h"
#include "tests/compact-support/RecordingListener.h"
#include "tests/support/StandinScope.h"

#include "common/objc/Cocoa.h"
#include "lattice-compact/CBitmap.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/Modal.h>
#include <AxoStandin/ObjC.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lattice;
using axo::objc::sel;
using axo::objc::send;
namespace standin = axo::standin;

namespace {

constexpr int64_t kCheckStyle = 0x1;
constexpr int64_t kPopupStyle = 0x200;
constexpr int64_t kCheckCurrentStyle = 0x400;
constexpr int64_t kTag = 9;

// One line per item, as a user meets it.
std::string describe(const standin::MenuItemRecord& item)
{
    if (item.separator)
        return "---";
    std::string line = item.title + " tag " + std::to_string(item.tag);
    if (item.indentationLevel)
        line += " indented";
    if (item.state == 1)
        line += " on";
    if (!item.keyEquivalent.empty())
        line += " key " + item.keyEquivalent + " mask " + std::to_string(item.keyEquivalentModifierMask);
    if (item.hasImage)
        line += " image " + std::to_string(int(item.imageSize.width)) + "x" + std::to_string(int(item.imageSize.height));
    line += item.enabled ? "" : " disabled";
    for (const standin::MenuRecord& submenu : item.submenu) {
        line += " [";
        for (const standin::MenuItemRecord& inner : submenu.items)
            line += describe(inner) + ";";
        line += "]";
    }
    return line;
}

std::vector<std::string> describe(const standin::MenuRecord& menu)
{
    std::vector<std::string> lines;
    for (const standin::MenuItemRecord& item : menu.items)
        lines.push_back(describe(item));
    return lines;
}

class CompactPopupMenu : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        createStandardFonts();
        createCocoaClasses();
    }
    static void TearDownTestSuite() { disposeCocoaClasses(); }

    CompactPopupMenu()
    {
        standin::HostWindowOptions options;
        options.size = CGSizeMake(300, 200);
        options.flippedContent = true;
        window = scope.hostWindow(options);
        frame = new CFrame(CRect(0, 0, 300, 200), send<id>(window, sel("contentView")), &editor);
    }
    ~CompactPopupMenu() override { frame->release(); }

    // A menu of every kind of entry, at (10, 100, 110, 120) in the frame.
    COptionMenu* addShapesMenu(int64_t style)
    {
        auto* menu = new COptionMenu(CRect(10, 100, 110, 120), &listener, kTag, nullptr, nullptr, style);
        menu->setPrefixNumbers(2);
        menu->addEntry(new CMenuItem("Saw", CMenuItem::kChecked, "s", 32));
        menu->addTitleEntry("Shapes", -1, CMenuItem::kTitle);
        menu->addSeparator();
        menu->addEntry(new CMenuItem("Off", CMenuItem::kDisabled, "o", 16 | 64 | 128));
        CBitmap* icon = CompactTest::makeCodedBitmap(14, 10);
        menu->addEntry(new CMenuItem("Pulse", 0, nullptr, 0, icon));
        icon->release();
        sub = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 0);
        sub->addTitleEntry("Deep");
        sub->addTitleEntry("Deeper");
        menu->addSubmenuEntry(sub, "More");
        sub->release();
        frame->addView(menu);
        return menu;
    }

    // Clicks the control and answers the one menu that popped up.
    standin::MenuRecord clickMenu()
    {
        listener.changes.clear();
        editor.begins.clear();
        editor.ends.clear();
        standin::click(window, CGPointMake(50, 110));
        std::vector<standin::MenuRecord> shown = standin::takeMenuRecords();
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(editor.begins, std::vector<int64_t>{kTag});
        EXPECT_EQ(editor.ends, std::vector<int64_t>{kTag});
        EXPECT_EQ(frame->focusView(), nullptr);
        return shown.empty() ? standin::MenuRecord{} : shown.front();
    }

    AxoTest::StandinScope scope;
    CompactTest::RecordingEditor editor;
    CompactTest::RecordingListener listener;
    id window = nil;
    CFrame* frame = nullptr;
    COptionMenu* sub = nullptr;
};

TEST_F(CompactPopupMenu, APullDownShowsEveryKindOfEntryAndTakesTheChoice)
{
    COptionMenu* menu = addShapesMenu(kCheckStyle);
    standin::scriptMenuChoiceByTitles({"5 Pulse"});
    const standin::MenuRecord shown = clickMenu();

    EXPECT_TRUE(shown.pullsDown);  // its empty title item is left out of the record
    EXPECT_TRUE(shown.autoenablesItems);  // so the menu's validation decides
    EXPECT_EQ(shown.view, frame->getNativeView());
    EXPECT_EQ(shown.frame.origin.x, 10);
    EXPECT_EQ(shown.frame.origin.y, 100);
    EXPECT_EQ(shown.frame.size.width, 100);
    EXPECT_EQ(shown.frame.size.height, 20);
    EXPECT_EQ(describe(shown), (std::vector<std::string>{
                                   "1 Saw tag 0 on key s mask 1048576",
                                   "2 Shapes tag 1 indented disabled",
                                   "---",
                                   "4 Off tag 3 key o mask 917504 disabled",
                                   "5 Pulse tag 4 image 14x10",
                                   "6 More tag 0 [Deep tag 0;Deeper tag 1;]",
                               }));
    EXPECT_EQ(shown.outcome, "chose 5 Pulse");
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].control, menu);
    EXPECT_EQ(listener.changes[0].value, 4);
    EXPECT_TRUE(menu->isEntryChecked(4));  // the check style toggles the chosen entry

    // Nothing built for the pop-up outlives it.
    for (const char* cls : {"NSMenuItem", "NSPopUpButtonCell", "NSImage"})
        EXPECT_EQ(standin::liveInstanceCount(objc_getClass(cls)), 0) << cls;
    EXPECT_EQ(standin::liveInstanceCount(gNSMenuClass), 0);
}

// What a user cannot choose closes the menu with nothing chosen: the host
// hears only the edit's begin and end, as for a cancel.
TEST_F(CompactPopupMenu, OnlyChoosableEntriesReachTheListenerAndASubmenuAnswersItself)
{
    COptionMenu* menu = addShapesMenu(0);
    struct Case
    {
        std::vector<std::string> path;  // empty: cancel
        std::string outcome;
        COptionMenu* chosenMenu;
        int64_t chosenIndex;
    };
    const Case cases[] = {
        {{"2 Shapes"}, "not enabled: 2 Shapes", nullptr, -1},
        {{"4 Off"}, "not enabled: 4 Off", nullptr, -1},
        {{}, "cancelled", nullptr, -1},
        {{"6 More", "Deeper"}, "chose Deeper", sub, 1},
        {{"1 Saw"}, "chose 1 Saw", menu, 0},
    };
    for (const Case& c : cases) {
        if (c.path.empty())
            standin::scriptMenuCancel();
        else
            standin::scriptMenuChoiceByTitles(c.path);
        EXPECT_EQ(clickMenu().outcome, c.outcome);
        int64_t index = 7;
        EXPECT_EQ(menu->getLastItemMenu(index), c.chosenMenu) << c.outcome;
        EXPECT_EQ(index, c.chosenIndex) << c.outcome;
        if (!c.chosenMenu) {
            EXPECT_TRUE(listener.changes.empty()) << c.outcome;
            continue;
        }
        ASSERT_EQ(listener.changes.size(), 1u) << c.outcome;
        EXPECT_EQ(listener.changes[0].control, c.chosenMenu);  // a submenu's choice names the submenu
        EXPECT_EQ(listener.changes[0].value, float(c.chosenIndex));
    }
    EXPECT_EQ(menu->getCurrentIndex(true), 0);
    EXPECT_EQ(sub->getCurrentIndex(true), 1);
}

// The pop-up presentation shows every item and opens on the current entry;
// without the check style 0x400 marks the current one, and with it the
// entries' own marks show.
TEST_F(CompactPopupMenu, PopUpPresentationAndTheMarks)
{
    COptionMenu* menu = addShapesMenu(kPopupStyle | kCheckCurrentStyle);
    menu->setValue(4);
    standin::scriptMenuChoiceByTags({0});
    standin::MenuRecord shown = clickMenu();
    EXPECT_FALSE(shown.pullsDown);
    ASSERT_EQ(shown.items.size(), 6u);
    std::vector<long> on;
    for (const standin::MenuItemRecord& item : shown.items)
        if (item.state == 1)
            on.push_back(item.tag);
    EXPECT_EQ(on, std::vector<long>{4});  // "Saw" is checked, but not shown so without the check style
    EXPECT_EQ(shown.outcome, "chose 1 Saw");
    EXPECT_EQ(menu->getValue(), 0);

    COptionMenu* plain = addShapesMenu(kPopupStyle);
    plain->setValue(4);
    standin::scriptMenuCancel();
    standin::click(window, CGPointMake(50, 110));  // the menu added last is on top
    shown = standin::takeMenuRecords().at(0);
    for (const standin::MenuItemRecord& item : shown.items)
        EXPECT_EQ(item.state, 0) << item.title;
}

} // namespace
