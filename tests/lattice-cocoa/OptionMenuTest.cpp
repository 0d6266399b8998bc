// An option menu pops up as a native menu over the control: what the menu
// shows, what a scripted choice brings back, and the picture of a name typed
// after a choice.
#include "NativeControlFixture.h"

#include "lattice/controls/COptionMenu.h"
#include "lattice/controls/CTextEdit.h"
#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/NSViewOptionMenu.h"

#include <AxoStandin/Modal.h>

namespace LatticeTest {
namespace {

using OptionMenuTest = NativeControlFixture;

// This rectangle serves as both the view size and the mouse area, so a click at its centre, (100,
// 32), lands on the control.
const CRect kMenuRect(20, 20, 180, 44);

// The frame takes the menu through addView, so the returned pointer is borrowed.
COptionMenu* addMenu(CFrame* frame, CControlListener* listener, int32 style)
{
    COptionMenu* const menu = new COptionMenu();
    menu->setViewSize(kMenuRect);
    menu->setMouseArea(kMenuRect);
    menu->setListener(listener);
    menu->setStyle(style);
    frame->addView(menu);
    return menu;
}

void click(id window, const CRect& rect)
{
    // The centre is taken as integer-free midpoints: (20 + 180) / 2 = 100 and (20 + 44) / 2 = 32
    // for kMenuRect.
    sa::click(window, CGPointMake((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
}

// 16 x 12 pixels, the top half opaque red, the bottom half opaque blue.
CBitmap* twoColourIcon()
{
    CBitmap* const icon = new CBitmap(16, 12);
    auto* const bitmap = static_cast<CGBitmap*>(icon->getPlatformBitmap());
    for (int y = 0; y < 12; ++y)
    {
        // Rows are stepped by the bitmap's bytes per row, which need not equal 16 * 4.
        uint8_t* row = bitmap->getPixels() + y * bitmap->getBytesPerRow();
        for (int x = 0; x < 16; ++x, row += 4)
        {
            // Rows 0 to 5 get a non-zero second byte and rows 6 to 11 a non-zero fourth byte, with
            // the first byte always 255.
            const uint8_t argb[4] = {255, uint8_t(y < 6 ? 255 : 0), 0, uint8_t(y < 6 ? 0 : 255)};
            std::copy(argb, argb + 4, row);
        }
    }
    // The pixels were written straight into memory, so the bitmap is marked changed for its
    // platform image to pick them up.
    bitmap->setDirty();
    return icon;
}

// Five entries numbered 01 to 05, separator included: an entry with a key
// and an icon, a separator, a title, a disabled entry and a submenu.
class FiveEntryMenu
{
public:
    // The icon and the submenu are released right after being added, because their entries keep
    // them alive. The two-digit prefix counts the separator, which is why the title entry is
    // numbered 03.
    FiveEntryMenu(CFrame* frame, CControlListener* listener)
    {
        menu = addMenu(frame, listener, 0);
        menu->setPrefixNumbers(COptionMenu::kPrefixTwoDigits);
        CBitmap* const icon = twoColourIcon();
        menu->addEntry(new CMenuItem("Saw", "s", kCommand | kShift, icon));
        icon->release();
        menu->addSeparator();
        menu->addTitleEntry("Shapes", -1, CMenuItem::kTitle);
        menu->addTitleEntry("Pulse", -1, CMenuItem::kDisabled);
        submenu = new COptionMenu();
        submenu->addTitleEntry("Sine");
        submenu->addTitleEntry("Tri");
        menu->addSubmenuEntry(submenu, "More");
        submenu->release();
    }

    COptionMenu* menu = nullptr;
    COptionMenu* submenu = nullptr;   // held by its entry
};

TEST_F(OptionMenuTest, TheNativeMenuShowsTheEntriesAndACancelChangesNothing)
{
    FiveEntryMenu entries(frame, &listener);
    click(window, kMenuRect);

    const auto records = sa::takeMenuRecords();
    ASSERT_EQ(records.size(), 1u);
    // With no choice scripted, the click's menu comes back cancelled.
    const sa::MenuRecord& shown = records[0];
    EXPECT_EQ(shown.outcome, "cancelled");
    EXPECT_TRUE(shown.pullsDown);
    EXPECT_EQ(shown.frame.size.width, kMenuRect.getWidth());
    EXPECT_EQ(shown.frame.size.height, kMenuRect.getHeight());
    struct Expected
    {
        const char* title;
        long tag;
        bool separator, enabled;
        long indentation;
    };
    // A plain item's tag is its entry index, so tag is checked only for items that are neither
    // separators nor submenus. The title entry is disabled and indented one level.
    const Expected expected[] = {
        {"01 Saw", 0, false, true, 0},
        {"", 0, true, false, 0},
        {"03 Shapes", 2, false, false, 1},
        {"04 Pulse", 3, false, false, 0},
        {"05 More", 0, false, true, 0},
    };
    ASSERT_EQ(shown.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].title);
        const sa::MenuItemRecord& item = shown.items[i];
        EXPECT_EQ(item.title, expected[i].title);
        EXPECT_EQ(item.separator, expected[i].separator);
        EXPECT_EQ(item.enabled, expected[i].enabled);
        EXPECT_EQ(item.indentationLevel, expected[i].indentation);
        if (!item.separator && item.submenu.empty()) {
            EXPECT_EQ(item.tag, expected[i].tag);
        }
        EXPECT_EQ(item.state, 0);
    }
    EXPECT_EQ(shown.items[0].keyEquivalent, "s");
    EXPECT_EQ(shown.items[0].keyEquivalentModifierMask, NSUInteger(NSCommandKeyMask | NSShiftKeyMask));
    EXPECT_TRUE(shown.items[0].hasImage);
    EXPECT_EQ(shown.items[0].imageSize.width, 16);
    EXPECT_EQ(shown.items[0].imageSize.height, 12);
    // Upright: red on top.
    const std::vector<uint8_t>& icon = shown.items[0].imagePixels;
    ASSERT_EQ(icon.size(), 16u * 12u * 4u);
    // The recorded image is read as four bytes per pixel. The first pixel is (255, 0, 0, 255) and
    // the last is (0, 0, 255, 255), which shows the red rows stayed on top.
    EXPECT_EQ(std::vector<uint8_t>(icon.begin(), icon.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(icon.end() - 4, icon.end()), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_FALSE(shown.items[2].hasImage);
    ASSERT_EQ(shown.items[4].submenu.size(), 1u);
    const auto& submenuItems = shown.items[4].submenu[0].items;
    ASSERT_EQ(submenuItems.size(), 2u);
    EXPECT_EQ(submenuItems[0].title, "Sine");
    EXPECT_EQ(submenuItems[1].title, "Tri");
    // Submenu tags count within the submenu, so Tri is 1.
    EXPECT_EQ(submenuItems[1].tag, 1);

    // With autoenabling off, the items keep the enabled state the menu gave them.
    EXPECT_FALSE(shown.autoenablesItems);

    EXPECT_EQ(entries.menu->getValue(), 0.f);
    EXPECT_EQ(entries.menu->getLastResult(), -1);
    EXPECT_EQ(entries.menu->getLastItemMenu(), nullptr);
    // A cancel still reports a begin and an end, but no change, and leaves value, last result and
    // last item menu untouched.
    EXPECT_EQ(journal, (Journal{"begin", "end"}));
    expectLiveInstancesBack("a cancelled menu");

    // Asked directly, validation gives the same answers as the items' own
    // state. Built as a subclass's instance: the initialiser and dealloc call
    // on from the module's class, not from the object's, or they would recurse.
    ASSERT_TRUE(buildNSMenuClass());
    const Class subclass = objc_allocateClassPair(gMenuClass, "CocoaTestMenuSubclass", 0);
    objc_registerClassPair(subclass);
    const id native = send<id>(send<id>(reinterpret_cast<id>(subclass), sel("alloc")), sel("initWithOptionMenu:"),
                               entries.menu);
    ASSERT_NE(native, nil);
    EXPECT_EQ(send<COptionMenu*>(native, sel("optionMenu")), entries.menu);
    // The count includes the submenu's native menu, which this initialiser builds too; the release
    // below takes both back to zero.
    EXPECT_EQ(runtimeInstanceCount(kMenuSlot), 2);   // with the submenu's
    // Tag 0 is the ordinary entry and is valid. Tags 2 and 3 are the title and disabled entries
    // and are not.
    for (const auto& [tag, valid] : {std::pair{0, true}, {2, false}, {3, false}})
        EXPECT_EQ(send<BOOL>(native, sel("validateMenuItem:"), send<id>(native, sel("itemWithTag:"), NSInteger(tag))),
                  valid ? YES : NO)
            << tag;
    send<void>(native, sel("release"));
    EXPECT_EQ(runtimeInstanceCount(kMenuSlot), 0);
    // The class pair is disposed of only after its last instance is gone.
    objc_disposeClassPair(subclass);
    expectLiveInstancesBack("a menu built and released");
}

TEST_F(OptionMenuTest, AChoiceComesBackWithItsMenuAndIndex)
{
    FiveEntryMenu entries(frame, &listener);
    struct Case
    {
        const char* what;
        std::vector<std::string> path;
        bool chosen;
        bool inSubmenu;
        int32 index;
    };
    const Case cases[] = {
        {"an ordinary entry", {"01 Saw"}, true, false, 0},
        {"a submenu's entry", {"05 More", "Tri"}, true, true, 1},
        {"a disabled entry", {"04 Pulse"}, false, false, -1},
        {"a title entry", {"03 Shapes"}, false, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        journal.clear();
        // The scripted path names the titles to pick, submenu first. popup() then returns whether
        // an enabled entry was chosen.
        sa::scriptMenuChoiceByTitles(c.path);
        EXPECT_EQ(entries.menu->popup(), c.chosen);
        const auto records = sa::takeMenuRecords();
        ASSERT_EQ(records.size(), 1u);
        // rfind with position 0 returning 0 checks that the outcome starts with the expected
        // prefix.
        EXPECT_EQ(records[0].outcome.rfind(c.chosen ? "chose " : "not enabled: ", 0), 0u) << records[0].outcome;
        EXPECT_EQ(entries.menu->getLastResult(), c.index);
        // A choice inside the submenu reports the submenu as its item menu, with the index counted
        // within it; a refused choice leaves no menu and an index of -1.
        COptionMenu* const expectedMenu = !c.chosen ? nullptr : c.inSubmenu ? entries.submenu : entries.menu;
        EXPECT_EQ(entries.menu->getLastItemMenu(), expectedMenu);
        if (c.chosen) {
            EXPECT_EQ(expectedMenu->getValue(), float(c.index));
        }
        // A choice adds exactly one change between begin and end. Picking a disabled entry or a
        // title adds none.
        const Journal reported = c.chosen ? Journal{"begin", "changed 0", "end"} : Journal{"begin", "end"};
        EXPECT_EQ(journal, reported);
        expectLiveInstancesBack(c.what);
    }
}

TEST_F(OptionMenuTest, CheckMarksAndTheItemAPopUpOpensOn)
{
    struct Case
    {
        const char* what;
        int32 style;
        float value;
        bool pullsDown;
        long selectedIndex;
        std::vector<long> states;
    };
    // Check style in a pull-down puts the mark on the entry at the value. A pop-up opens on the
    // value and marks it only with check style added. kCheckStyle also shows Mid's own kChecked
    // mark next to the value's, giving {1, 1, 0} at value 0.
    const Case cases[] = {
        {"pull-down, value 0 checked on the first entry", CParamDisplay::kMenuCheckStyle, 0, true, -1, {1, 0, 0}},
        {"pull-down, value 2", CParamDisplay::kMenuCheckStyle, 2, true, -1, {0, 0, 1}},
        {"pop-up opens on the value", CParamDisplay::kPopupStyle, 1, false, 1, {0, 0, 0}},
        {"pop-up with the value checked", CParamDisplay::kPopupStyle | CParamDisplay::kMenuCheckStyle, 2, false, 2,
         {0, 0, 1}},
        {"check style shows the entries' own marks",
         CParamDisplay::kCheckStyle | CParamDisplay::kMenuCheckStyle, 0, true, -1, {1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        COptionMenu* const menu = addMenu(frame, &listener, c.style);
        menu->addTitleEntry("Low");
        menu->addTitleEntry("Mid", -1, CMenuItem::kChecked);
        menu->addTitleEntry("\xC3(");   // not UTF-8
        menu->setValue(c.value);
        ASSERT_EQ(menu->getValue(), c.value);
        // No choice is scripted, so the popup comes back without a choice.
        EXPECT_FALSE(menu->popup());

        const auto records = sa::takeMenuRecords();
        ASSERT_EQ(records.size(), 1u);
        const sa::MenuRecord& shown = records[0];
        EXPECT_EQ(shown.pullsDown, c.pullsDown);
        EXPECT_EQ(shown.selectedIndex, c.selectedIndex);
        ASSERT_EQ(shown.items.size(), 3u);
        std::vector<long> states;
        for (const sa::MenuItemRecord& item : shown.items)
            states.push_back(item.state);
        EXPECT_EQ(states, c.states);
        // The title that is not valid UTF-8 shows as an empty string.
        EXPECT_EQ(shown.items[2].title, "");
        // Removing the menu lets its native objects go, so the live count can return to the mark.
        frame->removeView(menu);
        expectLiveInstancesBack(c.what);
    }
}

TEST_F(OptionMenuTest, ANameTypedAfterAChoiceIsDrawnOverTheControls)
{
    COptionMenu* const menu = addMenu(frame, &listener, CParamDisplay::kPopupStyle);
    // The kMenuRect set by addMenu is replaced with a wider rectangle for the picture.
    const CRect menuRect(20, 24, 300, 56);
    menu->setViewSize(menuRect);
    menu->setMouseArea(menuRect);
    menu->setFont(kNormalFontBig);
    menu->setBackColor(CColor(58, 64, 78));
    menu->setFrameColor(CColor(120, 130, 150));
    menu->setFontColor(CColor(250, 250, 250));
    for (const char* name : {"Warm Bass", "Bright Pad", "Glass Lead"})
        menu->addTitleEntry(name);
    menu->setValue(0);

    const CRect nameRect(20, 84, 300, 124);
    CTextEdit* const name = new CTextEdit(nameRect, &listener, 9, "");
    name->setFont(kNormalFontBig);
    name->setAlignment(kRightText);
    name->setTextInset(CPoint(8, 4));
    name->setBackColor(CColor(20, 22, 28));
    name->setFrameColor(CColor(120, 130, 150));
    name->setFontColor(CColor(240, 200, 120));
    frame->addView(name);
    show();

    sa::scriptMenuChoiceByTitles({"Bright Pad"});
    // With "Bright Pad" scripted, the click picks index 1, as the value check confirms.
    click(window, menuRect);
    EXPECT_EQ(menu->getValue(), 1.f);
    // Clicking the name starts native editing; the typed text is then drawn by show() over the
    // controls.
    click(window, nameRect);
    ASSERT_TRUE(name->isEditing());
    sa::type("Night Pad");
    show();
    EXPECT_TRUE(matchesGolden(windowImage(window), std::string(AXO_SOURCE_DIR) +
                                                 "/tests/lattice-cocoa/golden/name-typed-after-menu-choice.png"));
    // Taking the focus away ends the edit, after which the control holds the typed text.
    frame->setFocusView(nullptr);
    EXPECT_STREQ(name->getText(), "Night Pad");
}

} // namespace
} // namespace LatticeTest
