/*
 * Checks the native menu that the Cocoa bundle builds from a COptionMenu. Each NSMenuItem is read
 * back through Objective-C messages and flattened to one string per item. The fixture registers
 * the bundle's classes for each test. It also attaches an option menu to a fresh native menu
 * through initWithOptionMenu:, and describeMenu then walks the items in order. The tests cover how
 * entries, icons and submenus appear, and how validateMenuItem: and menuItemSelected: report back
 * to the top menu.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "lattice-compact/cocoa/CocoaMenu.h"
#include "tests/compact-support/CodedBitmap.h"
#include "tests/support/StandinScope.h"

#include "common/objc/Cocoa.h"

#include <CoreGraphics/CoreGraphics.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Lattice;
using axo::objc::sel;
using axo::objc::send;

namespace {

// Style bit passed to the option menu's constructor. With it, a checked entry's item is in the on
// state; the plain menu below shows that without it no mark appears.
constexpr int64_t kMenuCheckStyle = 0x1;

std::string utf8(id string)
{
    const char* text = send<const char*>(string, sel("UTF8String"));
    // UTF8String sent to nil answers null, so a missing string reads as "(nil)" instead of
    // building a std::string from a null pointer.
    return text ? text : "(nil)";
}

// One line per item: what a user sees of it, and what it does.
std::string describe(id item)
{
    if (send<BOOL>(item, sel("isSeparatorItem")))
        return "---";
    std::string line = utf8(send<id>(item, sel("title")));
    line += " tag " + std::to_string(send<NSInteger>(item, sel("tag")));
    // Any nonzero indentation level reads as "indented"; the level itself is not shown.
    if (send<NSInteger>(item, sel("indentationLevel")))
        line += " indented";
    if (send<NSInteger>(item, sel("state")) == NSOnState)
        line += " on";
    // Only items with a key equivalent report the modifier mask. The mask is printed as the raw
    // Cocoa bit value, so a wrong mapping of compact modifiers shows up as a different number.
    const std::string key = utf8(send<id>(item, sel("keyEquivalent")));
    if (!key.empty())
        line += " key " + key + " mask " + std::to_string(send<NSUInteger>(item, sel("keyEquivalentModifierMask")));
    if (id image = send<id>(item, sel("image"))) {
        const NSSize size = send<NSSize>(image, sel("size"));
        line += " image " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
    }
    // "selects" means the item is wired to the native menu's own choice handler; a submenu's item
    // is not, as "07 More" shows.
    if (send<SEL>(item, sel("action")) == sel("menuItemSelected:"))
        line += " selects";
    if (send<id>(item, sel("submenu")))
        line += " submenu";
    return line;
}

std::vector<std::string> describeMenu(id menu)
{
    std::vector<std::string> lines;
    // Items are read by index in menu order, so the expected vectors list separators and submenu
    // items where they sit.
    const NSInteger count = send<NSInteger>(menu, sel("numberOfItems"));
    for (NSInteger i = 0; i < count; ++i)
        lines.push_back(describe(send<id>(menu, sel("itemAtIndex:"), i)));
    return lines;
}

// The bundle's classes for the test, disposed of afterwards so the base
// names are free again for the next test.
class CompactNativeMenu : public ::testing::Test
{
protected:
    CompactNativeMenu() { createCocoaClasses(); }
    ~CompactNativeMenu() override
    {
        // The scope is a unique_ptr so it can be torn down here, before the classes go. As a plain
        // member it would only be destroyed after this body had already disposed of them.
        scope.reset();
        disposeCocoaClasses();
    }

    id nativeMenuOf(COptionMenu* menu)
    {
        const id native = send<id>(send<id>(gNSMenuClass, sel("alloc")), sel("initWithOptionMenu:"), menu);
        // Autoreleased, so tests use the returned menu without releasing it themselves.
        return send<id>(native, sel("autorelease"));
    }

    std::unique_ptr<AxoTest::StandinScope> scope = std::make_unique<AxoTest::StandinScope>();
};

TEST_F(CompactNativeMenu, ItemsShowTheEntriesWithPrefixesMarksKeysAndIcons)
{
    COptionMenu menu(CRect(0, 0, 100, 20), nullptr, 1, nullptr, nullptr, kMenuCheckStyle);
    // Prefix style 3 numbers entries with two digits ("01" for the first). The count includes the
    // separator, so "Off" becomes "04".
    menu.setPrefixNumbers(3);
    menu.addEntry(new CMenuItem("Saw", CMenuItem::kChecked, "s", 32 | 16));
    menu.addEntry(new CMenuItem("Filters", CMenuItem::kTitle));
    menu.addSeparator();
    menu.addEntry(new CMenuItem("Off", CMenuItem::kDisabled, "o", 64 | 128));
    CBitmap* icon = CompactTest::makeCodedBitmap(12, 9);
    menu.addEntry(new CMenuItem("Pulse", 0, nullptr, 0, icon));
    icon->release();
    // A title that is not UTF-8 comes out empty and without a prefix, as " tag 5 selects" shows.
    menu.addEntry(new CMenuItem("\xff\xfe broken"));  // not UTF-8
    auto* more = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 2);
    more->addTitleEntry("Deep");
    menu.addSubmenuEntry(more, "More");
    more->release();

    const id native = nativeMenuOf(&menu);
    // Tags follow entry position, so the separator uses up 2 and "Off" is 3. Disabled and title
    // entries still get the choice action, which leaves their refusal to validation.
    EXPECT_EQ(describeMenu(native), (std::vector<std::string>{
                                        "01 Saw tag 0 on key s mask 1179648 selects",
                                        "02 Filters tag 1 indented selects",
                                        "---",
                                        "04 Off tag 3 key o mask 786432 selects",
                                        "05 Pulse tag 4 image 12x9 selects",
                                        " tag 5 selects",
                                        "07 More tag 0 submenu",
                                    }));
    EXPECT_EQ(send<COptionMenu*>(native, sel("optionMenu")), &menu);
    // Index 6 is the "More" entry; its native submenu is built from the same class over its own
    // option menu.
    const id submenu = send<id>(send<id>(native, sel("itemAtIndex:"), NSInteger(6)), sel("submenu"));
    EXPECT_EQ(object_getClass(submenu), gNSMenuClass);
    // The submenu has no prefix style set, so "Deep" carries no number.
    EXPECT_EQ(describeMenu(submenu), (std::vector<std::string>{"Deep tag 0 selects"}));  // its own prefix style

    // Without the check style, checked entries show no mark; other prefix
    // styles add nothing.
    COptionMenu plain(CRect(0, 0, 100, 20), nullptr, 1);
    plain.addEntry(new CMenuItem("a", CMenuItem::kChecked));
    // Each pair is a prefix style and the title it should give: 2 numbers without padding, 4 pads
    // to three digits, and 1 adds nothing.
    const std::pair<int64_t, const char*> prefixes[] = {{2, "1 a"}, {4, "001 a"}, {1, "a"}};
    for (const auto& [prefixStyle, title] : prefixes) {
        plain.setPrefixNumbers(prefixStyle);
        EXPECT_EQ(describeMenu(nativeMenuOf(&plain)), std::vector<std::string>{std::string(title) + " tag 0 selects"});
    }
}

// The icon is drawn into the item's image the right way up: a coded bitmap's
// top-left source pixel lands at the image's top left.
TEST_F(CompactNativeMenu, IconsAreDrawnIntoTheImage)
{
    COptionMenu menu(CRect(0, 0, 100, 20), nullptr, 1);
    // Per the checks below, this coded bitmap holds x in red, y in green and 7 in blue at each
    // pixel, fully opaque.
    CBitmap* icon = CompactTest::makeCodedBitmap(4, 3, 1, 7);
    menu.addEntry(new CMenuItem("i", 0, nullptr, 0, icon));
    icon->release();
    const id image = send<id>(send<id>(nativeMenuOf(&menu), sel("itemAtIndex:"), NSInteger(0)), sel("image"));
    ASSERT_NE(image, nil);
    // While focused, the image's pixels are its context's memory: straight
    // from the coded source, premultiplied R, G, B, A rows from the top.
    send<void>(image, sel("lockFocus"));
    // lockFocus makes the image's context current, so the current graphics port is a bitmap
    // context over the image's pixels.
    auto* port = static_cast<CGContextRef>(
        send<void*>(send<id>(objc_getClass("NSGraphicsContext"), sel("currentContext")), sel("graphicsPort")));
    ASSERT_NE(port, nullptr);
    const auto* pixels = static_cast<const uint8_t*>(CGBitmapContextGetData(port));
    const size_t rowBytes = CGBitmapContextGetBytesPerRow(port);
    for (const auto& [x, y] : {std::pair<int, int>{0, 0}, {3, 0}, {0, 2}, {3, 2}}) {
        // Rows may be padded, so the offset uses the context's row stride; for example, pixel (3,
        // 2) sits at 2 * rowBytes + 12. Checking all four corners catches both a vertical and a
        // horizontal flip.
        const uint8_t* pixel = pixels + size_t(y) * rowBytes + size_t(x) * 4;
        EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::vector<int>{x, y, 7, 255}))
            << x << ", " << y;
    }
    // Pairs the lockFocus above; the pixel pointer is not read past this point.
    send<void>(image, sel("unlockFocus"));
}

TEST_F(CompactNativeMenu, ValidationRefusesDisabledAndTitleEntriesAndTheChoiceGoesToTheTopMenu)
{
    COptionMenu menu(CRect(0, 0, 100, 20), nullptr, 1);
    menu.addTitleEntry("on");
    menu.addTitleEntry("off", -1, CMenuItem::kDisabled);
    menu.addTitleEntry("heading", -1, CMenuItem::kTitle);
    auto* sub = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 2);
    sub->addTitleEntry("x");
    sub->addTitleEntry("y");
    menu.addSubmenuEntry(sub, "sub");
    sub->release();

    const id native = nativeMenuOf(&menu);
    std::vector<BOOL> valid;
    // Only the first three items are validated: the enabled entry passes, while the disabled and
    // title entries are refused.
    for (NSInteger i = 0; i < 3; ++i)
        valid.push_back(send<BOOL>(native, sel("validateMenuItem:"), send<id>(native, sel("itemAtIndex:"), i)));
    EXPECT_EQ(valid, (std::vector<BOOL>{YES, NO, NO}));
    // Before any choice, the native menu reports no chosen menu and item 0.
    EXPECT_EQ(send<COptionMenu*>(native, sel("selectedMenu")), nullptr);
    EXPECT_EQ(send<NSInteger>(native, sel("selectedItem")), 0);

    const id submenu = send<id>(send<id>(native, sel("itemAtIndex:"), NSInteger(3)), sel("submenu"));
    const id y = send<id>(submenu, sel("itemAtIndex:"), NSInteger(1));
    // The choice is made on the submenu's native menu, yet it is recorded on the top one as the
    // owning option menu and the item's index.
    send<void>(submenu, sel("menuItemSelected:"), y);
    EXPECT_EQ(send<COptionMenu*>(native, sel("selectedMenu")), sub);
    EXPECT_EQ(send<NSInteger>(native, sel("selectedItem")), 1);
    // The submenu itself keeps no record of the choice.
    EXPECT_EQ(send<COptionMenu*>(submenu, sel("selectedMenu")), nullptr);

    // A menu without its record answers as empty and validates everything.
    const id bare = send<id>(gNSMenuClass, sel("alloc"));
    EXPECT_EQ(send<COptionMenu*>(bare, sel("optionMenu")), nullptr);
    // With no option menu the setter has nothing to store into, and the getter still answers 0.
    send<void>(bare, sel("setSelectedItem:"), NSInteger(4));
    EXPECT_EQ(send<NSInteger>(bare, sel("selectedItem")), 0);
    // An item from another menu is passed in; with no record, every item validates.
    EXPECT_EQ(send<BOOL>(bare, sel("validateMenuItem:"), send<id>(native, sel("itemAtIndex:"), NSInteger(1))), YES);
    // Balances the alloc above, since this object was never autoreleased.
    send<void>(bare, sel("release"));
}

} // namespace
