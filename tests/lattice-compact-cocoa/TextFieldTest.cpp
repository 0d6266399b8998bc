// The native field of a compact text edit, typed into through the headless
// display as a user would: a real frame in a host window, clicks and keys
// injected, what the window shows and the host hears read back.
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/CTextEdit.h"
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"
#include "tests/compact-support/RecordingEditor.h"
#include "tests/compact-support/RecordingListener.h"
#include "tests/support/StandinScope.h"

#include "common/objc/Cocoa.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include <CoreText/CoreText.h>

#include <string>

using namespace Lattice;
using axo::objc::sel;
using axo::objc::send;
namespace standin = axo::standin;

namespace {

constexpr unsigned short kReturnKey = 36;
constexpr unsigned short kTabKey = 48;
constexpr unsigned short kEscapeKey = 53;

std::string utf8Of(id string) { return string ? send<const char*>(string, sel("UTF8String")) : ""; }

std::string familyOf(CTFontRef font)
{
    CFStringRef family = CTFontCopyFamilyName(font);
    char name[256] = {0};
    CFStringGetCString(family, name, sizeof name, kCFStringEncodingUTF8);
    CFRelease(family);
    return name;
}

CGRect rectOf(const CRect& r) { return CGRectMake(r.left, r.top, r.width(), r.height()); }

// A frame filling a host window of its own size, so window and frame
// coordinates agree, with the recording editor behind it.
class CompactTextField : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        createStandardFonts();
        createCocoaClasses();
    }
    static void TearDownTestSuite() { disposeCocoaClasses(); }

    CompactTextField()
    {
        standin::HostWindowOptions options;
        options.size = CGSizeMake(300, 200);
        window = scope.hostWindow(options);
        frame = new CFrame(CRect(0, 0, 300, 200), send<id>(window, sel("contentView")), &editor);
    }
    ~CompactTextField() override
    {
        if (frame)
            frame->release();
    }

    CTextEdit* addEdit(CViewContainer* parent, const CRect& rect, int64_t tag, const char* text = "")
    {
        auto* edit = new CTextEdit(rect, &listener, tag, text);
        parent->addView(edit);
        return edit;
    }

    static CGPoint middleOf(const CTextEdit* edit)
    {
        CRect r = edit->getViewSizeRef();
        const CPoint corner = edit->convertToFrame(r.topLeft());
        return CGPointMake(corner.x + r.width() / 2, corner.y + r.height() / 2);
    }

    void clickOn(const CTextEdit* edit) { standin::click(window, middleOf(edit)); }
    static void press(const char* characters, unsigned short keyCode) { standin::key({characters, "", keyCode}); }

    // The compact fields shown, not the window's own.
    static std::vector<standin::TextFieldInfo> fields()
    {
        // The walk's autoreleased arrays would keep the views alive.
        standin::AutoreleasePoolScope pool;
        std::vector<standin::TextFieldInfo> ours;
        for (const standin::TextFieldInfo& info : standin::openTextFields())
            if (object_getClass(info.field) == gNSTextFieldClass)
                ours.push_back(info);
        return ours;
    }
    static long liveFields() { return standin::liveInstanceCount(gNSTextFieldClass); }
    id frameView() const { return static_cast<id>(frame->getNativeView()); }

    AxoTest::StandinScope scope;
    CompactTest::RecordingEditor editor;
    CompactTest::RecordingListener listener;
    id window = nil;
    CFrame* frame = nullptr;
};

TEST_F(CompactTextField, AClickOpensTheFieldExactlyOverTheControlInItsFontAndColours)
{
    auto* font = new CFontDesc("DejaVu Serif", 15);
    CTextEdit* edit = addEdit(frame, CRect(20, 30, 180, 54), 7, "ab");
    edit->setFont(font);
    font->release();
    edit->setBackColor(CColor(20, 90, 160));
    edit->setFontColor(CColor(250, 240, 10));
    edit->setAlignment(kRightText);

    clickOn(edit);
    EXPECT_EQ(editor.begins, std::vector<int64_t>{7});
    const auto open = fields();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(CGRectEqualToRect(open[0].frame, rectOf(edit->getViewSizeRef())));
    EXPECT_EQ(open[0].text, "ab");
    EXPECT_TRUE(open[0].editing);
    EXPECT_EQ(open[0].fontFamily, familyOf(edit->getFont()->platformFont()));
    EXPECT_EQ(open[0].fontSize, 15);
    EXPECT_EQ(open[0].alignment, 1);  // Cocoa's right
    EXPECT_EQ(open[0].field, static_cast<id>(edit->getNativeField()));

    CGFloat rgba[4] = {};
    send<void>(send<id>(open[0].field, sel("textColor")), sel("getRed:green:blue:alpha:"), &rgba[0], &rgba[1],
               &rgba[2], &rgba[3]);
    EXPECT_FLOAT_EQ(rgba[0], 250 / 255.0);
    EXPECT_FLOAT_EQ(rgba[2], 10 / 255.0);
    // The field's inside, left of the right-aligned text, shows the back colour.
    standin::displayWindow(window);
    size_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = standin::windowPixelsRGBA(window, &width, &height);
    const uint8_t* pixel = &pixels[(42 * width + 30) * 4];
    EXPECT_EQ(pixel[0], 20);
    EXPECT_EQ(pixel[1], 90);
    EXPECT_EQ(pixel[2], 160);
}

// Return and escape both take the typed text back; only return sets the
// flag. Either way one change reaches the listener and the host sees the
// click's edit end.
TEST_F(CompactTextField, ReturnAndEscapeEndTheEditWithTheTypedText)
{
    struct Case
    {
        const char* key;
        unsigned short keyCode;
        bool returnPressed;
    };
    for (const Case& c : {Case{"\r", kReturnKey, true}, Case{"\x1b", kEscapeKey, false}}) {
        SCOPED_TRACE(c.keyCode);
        listener.changes.clear();
        editor.begins.clear();
        editor.ends.clear();
        CTextEdit* edit = addEdit(frame, CRect(10, 10, 150, 30), 3, "old");
        clickOn(edit);
        standin::type("new");
        press(c.key, c.keyCode);
        EXPECT_EQ(std::string(edit->getTextRef()), "oldnew");
        EXPECT_EQ(edit->returnPressed, c.returnPressed);
        EXPECT_FALSE(edit->isEditing());
        ASSERT_EQ(listener.changes.size(), 1u);
        EXPECT_EQ(listener.changes[0].control, edit);
        EXPECT_EQ(editor.begins, std::vector<int64_t>{3});
        EXPECT_EQ(editor.ends, std::vector<int64_t>{3});
        EXPECT_TRUE(fields().empty());
        EXPECT_EQ(liveFields(), 0);
        frame->removeView(edit);
    }
}

// Tab walks the frame's text edits, then leaves the frame for the window's
// next key view; back-tab from the first leaves it for the previous one. A
// field that tab opened tells the host nothing; the click's edit has its
// begin and end.
TEST_F(CompactTextField, TabMovesThroughTheFrameAndOnToTheWindowsKeyViews)
{
    const id content = send<id>(window, sel("contentView"));
    auto makeField = [&](CGFloat y) {
        const id field = send<id>(send<id>(objc_getClass("NSTextField"), sel("alloc")), sel("initWithFrame:"),
                                  CGRectMake(0, y, 40, 20));
        send<void>(content, sel("addSubview:"), field);
        send<void>(field, sel("release"));
        return field;
    };
    const id after = makeField(0);
    const id before = makeField(170);
    send<void>(before, sel("setNextKeyView:"), frameView());
    send<void>(frameView(), sel("setNextKeyView:"), after);

    CTextEdit* first = addEdit(frame, CRect(10, 10, 150, 30), 1, "one");
    CTextEdit* second = addEdit(frame, CRect(10, 40, 150, 60), 2, "two");
    clickOn(first);
    press("\t", kTabKey);
    EXPECT_FALSE(first->isEditing());
    ASSERT_TRUE(second->isEditing());
    EXPECT_EQ(frame->focusView(), second);
    ASSERT_EQ(fields().size(), 1u);
    EXPECT_TRUE(CGRectEqualToRect(fields()[0].frame, rectOf(second->getViewSizeRef())));

    press("\t", kTabKey);
    EXPECT_FALSE(second->isEditing());
    EXPECT_EQ(frame->focusView(), nullptr);
    EXPECT_EQ(send<id>(standin::focusedResponder(), sel("delegate")), after);
    EXPECT_EQ(editor.begins, std::vector<int64_t>{1});
    EXPECT_EQ(editor.ends, std::vector<int64_t>{1});

    clickOn(first);
    standin::key({"\t", "", kTabKey, shiftKey});
    EXPECT_FALSE(first->isEditing());
    EXPECT_EQ(send<id>(standin::focusedResponder(), sel("delegate")), before);
    EXPECT_EQ(liveFields(), 0);
}

// 300 bytes of three-byte characters come back as the 84 whole characters
// that fit in 254 bytes, terminated.
TEST_F(CompactTextField, ALongTypedTextIsCutAtACharacterBoundary)
{
    CTextEdit* edit = addEdit(frame, CRect(10, 10, 290, 30), 4);
    clickOn(edit);
    std::string euros;
    for (int i = 0; i < 100; ++i)
        euros += "\xE2\x82\xAC";
    standin::type(euros);
    EXPECT_EQ(utf8Of(send<id>(static_cast<id>(edit->getNativeField()), sel("stringValue"))).size(), 300u);
    press("\r", kReturnKey);
    EXPECT_EQ(std::string(edit->getTextRef()), euros.substr(0, 252));
}

// Text the field cannot show as a string opens empty; a font Core Text
// cannot make gives the system font at the control's size.
TEST_F(CompactTextField, BadTextAndAMissingFontStillOpenAField)
{
    auto* font = new CFontDesc(nullptr, 17);
    CTextEdit* edit = addEdit(frame, CRect(10, 10, 150, 34), 5, "bad \xFF\xFE");
    edit->setFont(font);
    font->release();
    clickOn(edit);
    const auto open = fields();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].text, "");
    const id system = send<id>(objc_getClass("NSFont"), sel("systemFontOfSize:"), CGFloat(17));
    EXPECT_EQ(open[0].fontFamily, utf8Of(send<id>(system, sel("familyName"))));
    EXPECT_EQ(open[0].fontSize, 17);
    press("\x1b", kEscapeKey);
    EXPECT_STREQ(edit->getTextRef(), "");
}

// The field follows the control in a container, and its container clips it
// to the part of the control the frame shows.
TEST_F(CompactTextField, TheFieldFollowsTheControlAndIsClippedToWhatTheFrameShows)
{
    auto* box = new CViewContainer(CRect(40, 30, 240, 130), frame);
    frame->addView(box);
    CTextEdit* edit = addEdit(box, CRect(150, 10, 250, 30), 6);
    clickOn(edit);
    ASSERT_EQ(fields().size(), 1u);
    EXPECT_TRUE(CGRectEqualToRect(fields()[0].frame, CGRectMake(190, 40, 100, 20)));
    const id container = send<id>(static_cast<id>(edit->getNativeField()), sel("superview"));
    EXPECT_TRUE(CGRectEqualToRect(send<CGRect>(container, sel("frame")), CGRectMake(190, 40, 50, 20)));

    standin::displayWindow(window);
    edit->setViewSize(CRect(20, 50, 120, 74));
    ASSERT_EQ(fields().size(), 1u);
    EXPECT_TRUE(CGRectEqualToRect(fields()[0].frame, CGRectMake(60, 80, 100, 24)));
    EXPECT_TRUE(CGRectEqualToRect(send<CGRect>(container, sel("frame")), CGRectMake(60, 80, 100, 24)));
    // The frame redraws the field's new place with a 15-point margin (base
    // coordinates, y up from the window's bottom).
    bool margin = false;
    for (const CGRect& dirty : standin::windowDirtyRects(window))
        margin = margin || CGRectEqualToRect(dirty, CGRectMake(45, 200 - 80 - 24 - 15, 130, 54));
    EXPECT_TRUE(margin);
}

// A control that goes while its field is open takes the field with it; a
// return that still reaches the field (held here past its removal) finds no
// control behind it, and one typed into the window does nothing.
TEST_F(CompactTextField, AControlThatGoesWhileEditingLeavesNoField)
{
    for (bool closeFrame : {false, true}) {
        SCOPED_TRACE(closeFrame ? "frame closed" : "control removed");
        if (!frame)
            frame = new CFrame(CRect(0, 0, 300, 200), send<id>(window, sel("contentView")), &editor);
        listener.changes.clear();
        CTextEdit* edit = addEdit(frame, CRect(10, 10, 150, 30), 8, "x");
        clickOn(edit);
        const id field = static_cast<id>(edit->getNativeField());
        ASSERT_NE(field, nil);
        send<id>(field, sel("retain"));
        {
            standin::AutoreleasePoolScope pool;
            if (closeFrame) {
                frame->release();
                frame = nullptr;
            } else {
                frame->removeView(edit);
            }
        }
        EXPECT_TRUE(fields().empty());
        EXPECT_EQ(liveFields(), 1);  // only the test's reference
        EXPECT_EQ(send<BOOL>(field, sel("control:textView:doCommandBySelector:"), field, nil, sel("insertNewline:")),
                  NO);
        send<void>(field, sel("release"));
        EXPECT_EQ(liveFields(), 0);
        press("\r", kReturnKey);
        EXPECT_TRUE(listener.changes.empty());
    }
}

// Until the menu class exists a pop-up answers as cancelled, and the click's
// edit is still closed for the host.
TEST_F(CompactTextField, AnOptionMenuPopsUpNothingYet)
{
    auto* menu = new COptionMenu(CRect(10, 100, 110, 120), &listener, 9);
    menu->addTitleEntry("first");
    frame->addView(menu);
    COptionMenu* chosen = menu;
    EXPECT_EQ(popupOptionMenu(menu, chosen), 0);
    EXPECT_EQ(chosen, nullptr);
    standin::click(window, CGPointMake(50, 110));
    EXPECT_EQ(editor.begins, std::vector<int64_t>{9});
    EXPECT_EQ(editor.ends, std::vector<int64_t>{9});
    EXPECT_EQ(standin::visibleWindows().size(), 1u);
}

} // namespace

