/*
 * Tests CParamDisplay, CTextLabel and CTextEdit against a fake platform whose fonts give every
 * byte a width of 6. Helpers in the anonymous namespace capture the strings a draw produces and
 * supply value-to-text and text-to-value callbacks. Other helpers check that truncated text keeps
 * whole UTF-8 characters and count the focus-loss messages that reach a container. The display and
 * label tests use stack objects and recording draw contexts. The text edit tests run in a
 * ControlFrameTest frame: focusing an edit opens the platform's fake text field, typing and keys
 * go through that field, and committed edits appear in the fixture's journal.
 */
#include "ControlTestSupport.h"

#include "lattice/controls/CParamDisplay.h"
#include "lattice/controls/CTextEdit.h"
#include "lattice/controls/CTextLabel.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/CViewContainer.h"
#include "tests/support/RecordingDrawContext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Lattice;
using namespace LatticeTest;

namespace {

// Fake fonts measure 6 units per byte.
constexpr CCoord kCharWidth = 6;

// Draws the control into a fresh 400 x 300 recording context and returns the text of each string
// draw, in drawing order. A control that draws no string yields an empty vector.
std::vector<std::string> drawnTexts(CControl& control)
{
    RecordingDrawContext context(CRect(0, 0, 400, 300));
    control.draw(&context);
    std::vector<std::string> texts;
    for (const DrawCall& call : context.callsOf(DrawCall::kDrawString))
        texts.push_back(call.text);
    return texts;
}

// Value-to-text callback that writes three decimals and a unit, so 0.25 becomes 0.250 dB. snprintf
// keeps the output within the display's buffer size.
bool printValue(float value, char text[CParamDisplay::kTextBufferSize], void*)
{
    std::snprintf(text, CParamDisplay::kTextBufferSize, "%.3f dB", double(value));
    return true;
}

bool parseValue(UTF8StringPtr text, float& value, void*)
{
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    if (end == text)
        return false;
    value = parsed;
    return true;
}

// Refuses to convert, so the display falls back to its own two-decimal text, as the refuse case
// expects.
bool refuse(float, char[CParamDisplay::kTextBufferSize], void*) { return false; }
// Succeeds with an empty string, after which the display draws no string at all.
bool empty(float, char text[CParamDisplay::kTextBufferSize], void*)
{
    text[0] = 0;
    return true;
}

// Every byte is a continuation of a valid UTF-8 character.
bool isWholeUtf8(const std::string& text)
{
    // The lead byte sets the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, otherwise four, so a lead of 0xC3 spans two bytes. The text fails if a sequence runs
    // past the end or if a following byte is not of the form 10xxxxxx.
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((uint8_t(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Container that counts the kMsgLooseFocus notifications it receives and still hands every message
// on to the base handling.
class LooseFocusContainer : public CViewContainer
{
public:
    explicit LooseFocusContainer(const CRect& size) : CViewContainer(size) {}
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        if (message == kMsgLooseFocus)
            ++looseFocusCount;
        return CViewContainer::notify(sender, message);
    }
    int looseFocusCount = 0;
};

} // namespace

// --- parameter display ------------------------------------------------------------

TEST(ParamDisplay, TextOfTheValue)
{
    FakePlatformScope platform;
    CParamDisplay display(CRect(0, 0, 80, 20));
    struct Case
    {
        float value;
        CParamDisplay::ValueToStringFunction function;
        std::vector<std::string> texts;
    };
    // Without a function the value is printed with two decimals, so 3.14159 gives 3.14. A refusing
    // function falls back to that format, and a function that yields an empty string suppresses
    // the draw.
    const Case cases[] = {
        {0.5f, nullptr, {"0.50"}},
        {3.14159f, nullptr, {"3.14"}},
        {0.25f, printValue, {"0.250 dB"}},
        {0.25f, refuse, {"0.25"}},
        {0.25f, empty, {}},
    };
    for (const Case& c : cases) {
        // The maximum is raised to 10 before each value so that 3.14159 lies inside the range.
        display.setMax(10);
        display.setValue(c.value);
        display.setValueToStringFunction(c.function);
        EXPECT_EQ(drawnTexts(display), c.texts) << c.value;
    }
}

TEST(ParamDisplay, BackgroundFramesAndEdges)
{
    FakePlatformScope platform;
    const CColor back(10, 20, 30);
    const CColor frameColour(200, 100, 0);
    struct Case
    {
        int32 style;
        bool withBitmap;
        bool transparent;
        size_t fills;            // filled rectangles or paths
        size_t strokes;          // stroked rectangles or paths (the plain frame)
        size_t edgeLines;
    };
    // Expected draws per style: a plain display fills the back and strokes a frame, and kNoFrame
    // keeps only the fill. The 3D styles replace the stroked frame with four edge lines, and the
    // round-rect style draws the same fill and frame as paths. A bitmap replaces the fill, and a
    // transparent display draws nothing.
    const Case cases[] = {
        {0, false, false, 1, 1, 0},
        {CParamDisplay::kNoFrame, false, false, 1, 0, 0},
        {CParamDisplay::k3DIn, false, false, 1, 0, 4},
        {CParamDisplay::k3DOut, false, false, 1, 0, 4},
        {CParamDisplay::kRoundRectStyle, false, false, 1, 1, 0},
        {CParamDisplay::kRoundRectStyle | CParamDisplay::kNoFrame, false, false, 1, 0, 0},
        {CParamDisplay::k3DIn, true, false, 0, 0, 4},
        {0, false, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The display keeps drawing the bitmap after the test drops its own reference.
        CBitmap* const bitmap = c.withBitmap ? new CBitmap(80, 20) : nullptr;
        CParamDisplay display(CRect(0, 0, 80, 20), bitmap, c.style);
        if (bitmap)
            bitmap->release();
        display.setTransparent(c.transparent);
        display.setBackColor(back);
        display.setFrameColor(frameColour);
        RecordingDrawContext context(CRect(0, 0, 400, 300));
        display.drawBack(&context);
        size_t fills = 0, strokes = 0;
        // Rectangles and graphics paths are counted together, split by whether they are stroked or
        // filled.
        for (const DrawCall& call : context.calls) {
            if (call.kind == DrawCall::kDrawRect)
                (call.style == kDrawStroked ? strokes : fills)++;
            if (call.kind == DrawCall::kDrawGraphicsPath)
                (call.pathMode == kPathStroked ? strokes : fills)++;
        }
        EXPECT_EQ(fills, c.fills) << "style " << c.style;
        EXPECT_EQ(strokes, c.strokes) << "style " << c.style;
        EXPECT_EQ(context.callsOf(DrawCall::kDrawBitmap).size(), c.withBitmap ? 1u : 0u);
        const auto lines = context.callsOf(DrawCall::kLineTo);
        ASSERT_EQ(lines.size(), c.edgeLines) << "style " << c.style;
        if (c.edgeLines) {
            // Upper-left edge first, then lower-right; sunken takes the back colour above.
            const bool sunken = (c.style & CParamDisplay::k3DIn) != 0;
            EXPECT_EQ(lines[0].frameColor, sunken ? back : frameColour);
            // The upper-left pair ends at (79, 1) and the lower-right pair at (0, 20), the
            // lower-left corner of the 80 x 20 view.
            EXPECT_EQ(lines[1].points[1], CPoint(79, 1));
            EXPECT_EQ(lines[2].frameColor, sunken ? frameColour : back);
            EXPECT_EQ(lines[3].points[1], CPoint(0, 20));
        }
    }
}

TEST(ParamDisplay, SettingsAndNoDrawStyle)
{
    FakePlatformScope platform;
    CParamDisplay display(CRect(0, 0, 80, 20));
    // The dirty flag is cleared so that the next setters show whether they mark the view for
    // redraw.
    display.setDirty(false);
    display.setFontColor(kWhiteCColor);   // the same colour again
    EXPECT_FALSE(display.isDirty());
    // An alpha of 254 instead of 255 is enough of a difference to mark it dirty.
    display.setFontColor(CColor(255, 255, 255, 254));
    EXPECT_TRUE(display.isDirty());
    // A null font is not taken, so the display keeps a font.
    display.setFont(nullptr);
    EXPECT_NE(display.getFont(), nullptr);

    // With kNoDrawStyle, constructing the view leaves it clean and drawing it issues no calls at
    // all.
    CParamDisplay hidden(CRect(0, 0, 80, 20), nullptr, CParamDisplay::kNoDrawStyle);
    EXPECT_FALSE(hidden.isDirty());
    RecordingDrawContext context(CRect(0, 0, 400, 300));
    hidden.draw(&context);
    EXPECT_TRUE(context.calls.empty());

    // Text inset (4, 2): the text is clipped to the view minus the insets.
    display.setTextInset(CPoint(4, 2));
    // Shadow text draws the string twice, the shadow first in red.
    display.setStyle(CParamDisplay::kShadowText);
    display.draw(&context);
    const auto strings = context.callsOf(DrawCall::kDrawString);
    ASSERT_EQ(strings.size(), 2u);   // shadow, then text
    EXPECT_EQ(strings[0].fontColor, kRedCColor);
    EXPECT_EQ(strings[0].clip, CRect(5, 3, 76, 18));   // the shadow's rectangle, cut to the inset one
    EXPECT_EQ(strings[1].fontColor, CColor(255, 255, 255, 254));
    // The inset rectangle is the view (0, 0, 80, 20) less 4 and 2 on each side, giving (4, 2, 76,
    // 18). The shadow's rectangle is that shifted by one, (5, 3, 77, 19), cut back to it.
    EXPECT_EQ(strings[1].clip, CRect(4, 2, 76, 18));
    // The context's clip is restored after the text is drawn.
    EXPECT_EQ(context.getClipRect(), CRect(0, 0, 400, 300));
}

// --- text label ---------------------------------------------------------------------

TEST(TextLabel, TruncationModes)
{
    FakePlatformScope platform;
    Journal journal;
    JournalDependent dependent(journal);
    struct Case
    {
        int32 mode;
        std::string text;
        CCoord insetX;
        std::string truncated;
    };
    const std::string e = "\xC3\xA9";   // two bytes
    // The label is 60 wide at 6 per byte, so 10 bytes fit. Fourteen bytes keep the last or first 8
    // next to two dots, and exactly 10 bytes fit and leave the truncated text empty. An inset of 5
    // on each side leaves 50, room for 8 bytes. Eight two-byte characters keep 4 whole ones. With
    // a two-byte character near the front, head mode keeps the last 8 bytes, EFGHIJKL.
    const Case cases[] = {
        {CTextLabel::kTruncateHead, "ABCDEFGHIJKLMN", 0, "..GHIJKLMN"},
        {CTextLabel::kTruncateTail, "ABCDEFGHIJKLMN", 0, "ABCDEFGH.."},
        {CTextLabel::kTruncateTail, "ABCDEFGHIJ", 0, ""},                    // fits
        {CTextLabel::kTruncateTail, "ABCDEFGHIJ", 5, "ABCDEF.."},            // must fit in 50
        {CTextLabel::kTruncateHead, e + e + e + e + e + e + e + e, 0, ".." + e + e + e + e},
        {CTextLabel::kTruncateTail, e + e + e + e + e + e + e + e, 0, e + e + e + e + ".."},
        {CTextLabel::kTruncateHead, "A" + e + "BCDEFGHIJKL", 0, "..EFGHIJKL"},
        {CTextLabel::kTruncateNone, "ABCDEFGHIJKLMN", 0, ""},
    };
    for (const Case& c : cases) {
        CTextLabel label(CRect(0, 0, 60, 20), c.text.c_str());
        // The dependent is attached before the mode is set, so its journal records the change
        // notification.
        label.addDependent(&dependent);
        label.setTextInset(CPoint(c.insetX, 0));
        journal.clear();
        label.setTextTruncateMode(c.mode);
        EXPECT_EQ(label.getTruncatedText(), c.truncated) << c.text << " mode " << c.mode;
        EXPECT_TRUE(isWholeUtf8(label.getTruncatedText()));
        // A dependent is told once when the text gets shortened, and not at all when it fits.
        EXPECT_EQ(journal.size(), c.truncated.empty() ? 0u : 1u);
        // The drawn string is the shortened text, or the full text when nothing was cut.
        const std::vector<std::string> expectedDrawn = {c.truncated.empty() ? c.text : c.truncated};
        EXPECT_EQ(drawnTexts(label), expectedDrawn);
        label.removeDependent(&dependent);
    }
}

TEST(TextLabel, BytesThatStartNoCharacterStillShorten)
{
    FakePlatformScope platform;
    // Forty 0x80 bytes sit on each side of 0xFE 0xFF, making 82 bytes in which no byte starts a
    // valid character.
    const std::string junk(40, '\x80');
    for (int32 mode : {int32(CTextLabel::kTruncateHead), int32(CTextLabel::kTruncateTail)}) {
        CTextLabel label(CRect(0, 0, 60, 20), (junk + "\xFE\xFF" + junk).c_str());
        label.setTextTruncateMode(mode);
        // Shortening still ends within the 60-unit width, at most 10 bytes, and keeps at least the
        // two dots.
        EXPECT_LE(CCoord(label.getTruncatedText().size()) * kCharWidth, 60) << mode;
        EXPECT_GE(label.getTruncatedText().size(), 2u);
    }
}

TEST(TextLabel, TextAndSize)
{
    FakePlatformScope platform;
    Journal journal;
    JournalDependent dependent(journal);
    CTextLabel label(CRect(0, 0, 60, 20), "ABCDEFGHIJKLMN");
    label.setTextTruncateMode(CTextLabel::kTruncateTail);
    label.addDependent(&dependent);
    // The label is made clean before the unchanged text is set again, which must not mark it
    // dirty.
    label.setDirty(false);
    label.setText("ABCDEFGHIJKLMN");
    EXPECT_FALSE(label.isDirty());
    // A change of height alone leaves the truncation as it was and sends no notification.
    label.setViewSize(CRect(0, 0, 60, 40));   // height only
    EXPECT_TRUE(journal.empty());
    // A width of 72 fits 12 bytes: 10 letters and two dots.
    label.setViewSize(CRect(0, 0, 72, 40));
    EXPECT_EQ(label.getTruncatedText(), "ABCDEFGHIJ..");
    EXPECT_EQ(journal.size(), 1u);
    // A null text reads back as empty and clears the truncated text.
    label.setText(nullptr);
    EXPECT_STREQ(label.getText(), "");
    EXPECT_TRUE(label.getTruncatedText().empty());
    label.removeDependent(&dependent);

    label.setText("Bass");
    label.setTextInset(CPoint(3, 0));
    // The fit width is 4 bytes x 6 plus the inset of 3 on each side: 24 + 6 = 30.
    EXPECT_TRUE(label.sizeToFit());
    EXPECT_EQ(label.viewSize().getWidth(), 4 * kCharWidth + 6);
    label.setText("");
    // Empty text has nothing to fit and is refused.
    EXPECT_FALSE(label.sizeToFit());
}

// --- text edit ----------------------------------------------------------------------

class TextEditTest : public ControlFrameTest
{
protected:
    // Attaches a text edit with tag 5, defaulting to the text init at (10, 10)-(110, 30).
    CTextEdit* addEdit(UTF8StringPtr text = "init", const CRect& size = CRect(10, 10, 110, 30))
    {
        return attach(new CTextEdit(size, nullptr, 5, text));
    }
    // The platform's open text field, or null once that field has been released.
    FakeTextEdit* field() const { return platform->textEdit; }
};

TEST_F(TextEditTest, ReturnTakesTheTypedText)
{
    CTextEdit* const edit = addEdit();
    // Focusing the edit opens the platform field over the view's rectangle, seeded with the
    // current text.
    frame->setFocusView(edit);
    ASSERT_TRUE(edit->isEditing());
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->text, "init");
    EXPECT_EQ(field()->rect, CRect(10, 10, 110, 30));
    // Typing alone reports nothing; the text is taken only when editing ends.
    field()->type("Pad 2");
    EXPECT_TRUE(journal.empty());
    // Return commits the text, closes and releases the field, and clears the frame's focus. The
    // commit is one gesture, and the value stays 0 because no conversion is set.
    EXPECT_TRUE(field()->pressKey(key(kVirtualKeyReturn)));
    EXPECT_FALSE(edit->isEditing());
    EXPECT_TRUE(edit->wasReturnPressed());
    EXPECT_EQ(field(), nullptr);   // released
    EXPECT_STREQ(edit->getText(), "Pad 2");
    EXPECT_EQ(frame->focusView(), nullptr);
    EXPECT_EQ(journal, (Journal{"begin", "msg kMessageBeginEdit", "editor begin 5", "changed 0",
                                "msg kMessageValueChanged", "editor end 5", "end", "msg kMessageEndEdit"}));
}

TEST_F(TextEditTest, EscapeLeavesEverythingAsItWas)
{
    CTextEdit* const edit = addEdit();
    frame->setFocusView(edit);
    field()->type("changed");
    // Escape throws the typed text away: the old text stays and no edit is reported.
    field()->pressKey(key(kVirtualKeyEscape));
    EXPECT_FALSE(edit->isEditing());
    EXPECT_FALSE(edit->wasReturnPressed());
    EXPECT_STREQ(edit->getText(), "init");
    EXPECT_TRUE(journal.empty());
}

TEST_F(TextEditTest, TabAndFocusLossTakeTheText)
{
    CTextEdit* const first = addEdit("one", CRect(10, 10, 110, 30));
    CTextEdit* const second = addEdit("two", CRect(10, 40, 110, 60));
    frame->setFocusView(first);
    field()->type("uno");
    AxoKeyCode tab = {};
    tab.virtualKey = kAxoKeyTab;
    // Tab commits the first edit and moves the focus, with a new field, to the next edit.
    field()->pressKey(tab);
    EXPECT_STREQ(first->getText(), "uno");
    EXPECT_EQ(frame->focusView(), second);
    ASSERT_TRUE(second->isEditing());
    field()->type("dos");
    // A focus loss reported by the field itself also commits the typed text, as a second gesture.
    field()->callback->editFocusLost(false);   // the field itself gave up
    EXPECT_FALSE(second->isEditing());
    EXPECT_STREQ(second->getText(), "dos");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "begin"), 2);

    // A click anywhere ends the editing first.
    frame->setFocusView(first);
    field()->type("eins");
    CPoint elsewhere(300, 200);
    platform->callback->platformOnMouseDown(elsewhere, kLButton);
    EXPECT_STREQ(first->getText(), "eins");
    EXPECT_FALSE(first->isEditing());
}

TEST_F(TextEditTest, ConversionsBothWays)
{
    CTextEdit* const edit = addEdit("0");
    // Text goes through parseValue to the value, and the value goes back through printValue to the
    // text.
    edit->setStringToValueFunction(parseValue);
    edit->setValueToStringFunction(printValue);
    frame->setFocusView(edit);
    field()->type("0.25");
    // The typed 0.25 parses to 0.25 and is reprinted as 0.250 dB.
    field()->pressKey(key(kVirtualKeyReturn));
    EXPECT_EQ(edit->getValue(), 0.25f);
    EXPECT_STREQ(edit->getText(), "0.250 dB");
    ASSERT_GE(journal.size(), 5u);
    EXPECT_EQ(journal[4], "changed 0.25");

    // Setting the value reformats the text at once.
    edit->setValue(0.5f);
    EXPECT_STREQ(edit->getText(), "0.500 dB");
    frame->setFocusView(edit);
    field()->type("loud");   // not a number: the text stays as typed, the value too
    field()->pressKey(key(kVirtualKeyReturn));
    EXPECT_STREQ(edit->getText(), "loud");
    EXPECT_EQ(edit->getValue(), 0.5f);
}

TEST_F(TextEditTest, ImmediateTextChange)
{
    CTextEdit* const edit = addEdit();
    // With immediate change on, each text update from the field is committed as its own gesture.
    edit->setImmediateTextChange(true);
    frame->setFocusView(edit);
    field()->type("a");
    field()->type("ab");
    EXPECT_STREQ(edit->getText(), "ab");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "begin"), 2);
    // Return then adds no further gesture.
    field()->pressKey(key(kVirtualKeyReturn));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "begin"), 2);
}

TEST_F(TextEditTest, ClicksAndTheDoubleClickStyle)
{
    CTextEdit* const edit = addEdit();
    CPoint inside(20, 20);
    // Only the left button opens the field, and that click needs no move or up events.
    EXPECT_EQ(edit->onMouseDown(inside, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(edit->onMouseDown(inside, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(edit->isEditing());
    edit->looseFocus();

    CTextEdit* const doubleClick =
        attach(new CTextEdit(CRect(10, 40, 110, 60), nullptr, 5, "dbl", nullptr, CParamDisplay::kDoubleClickStyle));
    CPoint there(20, 50);
    EXPECT_EQ(doubleClick->onMouseDown(there, kLButton), kMouseEventNotHandled);
    EXPECT_FALSE(doubleClick->isEditing());
    EXPECT_EQ(doubleClick->onMouseDown(there, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(doubleClick->isEditing());
    doubleClick->looseFocus();

    AxoKeyCode returnKey = key(kVirtualKeyReturn);
    EXPECT_EQ(edit->onKeyDown(returnKey), -1);   // not editing
    // matchesClassName accepts CTextEdit's own name and CParamDisplay, but not CTextLabel.
    EXPECT_TRUE(edit->matchesClassName("CTextEdit"));
    EXPECT_TRUE(edit->matchesClassName("CParamDisplay"));
    EXPECT_FALSE(edit->matchesClassName("CTextLabel"));
}

TEST_F(TextEditTest, LooseFocusTravelsUpAndDestructionKeepsTheText)
{
    // The container sits at the origin of the frame, so the field rectangle of the nested edit
    // equals the edit's own rectangle.
    LooseFocusContainer* const container = new LooseFocusContainer(CRect(0, 0, 200, 100));
    frame->addView(container);
    CTextEdit* const edit = new CTextEdit(CRect(10, 10, 110, 30), &listener, 5, "init");
    container->addView(edit);
    frame->setFocusView(edit);
    EXPECT_EQ(field()->rect, CRect(10, 10, 110, 30));
    // Clearing the focus sends one kMsgLooseFocus up to the container.
    frame->setFocusView(nullptr);
    EXPECT_EQ(container->looseFocusCount, 1);

    // Destroyed while editing: the field goes with it and the listener is not told.
    edit->retain();
    edit->takeFocus();   // a field without being the frame's focus view
    field()->type("kept");
    journal.clear();
    // Removal alone leaves the field open.
    container->removeView(edit);
    EXPECT_TRUE(edit->isEditing());
    edit->release();
    EXPECT_EQ(field(), nullptr);
    EXPECT_TRUE(journal.empty());
}
