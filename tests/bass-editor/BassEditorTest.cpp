// RQ-7's editor in process: the effect driven through its record as a host
// does, the frame on the recording Cocoa double.
#include "bass/RiDovada.h"
#include "bass/editor/ControlPlacements.h"
#include "bass/editor/Rq7qzEditor.h"
#include "extension-controls/CBitmapView.h"
#include "extension-controls/CFxParamDisplay.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CKnob.h"
#include "lattice-compact/CViewContainer.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/RecordingCocoa.h"
#include "tests/plugin-interface/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <string>
#include <vector>

using namespace Lattice;
using CompactTest::cocoa;
using CompactTest::FakeTextField;

namespace {

// Each test gets a new effect built against the recording host, along with its host record and its
// editor. Teardown sends the host's close request unless a test has already closed the effect and
// set effect to null. The standard fonts are created before the effect and destroyed after the
// close, so they outlive every view the editor builds.
class BassEditor : public ::testing::Test
{
protected:
    BassEditor()
    {
        createStandardFonts();
        // The call log is cleared before the effect is built, so it holds only this test's calls,
        // construction included.
        RecordingHost::reset();
        effect = new DiRurizoRodi(&RecordingHost::callback);
        record = effect->getHostRecord();
        // The editor is taken to be an Rq7qzEditor. Every test below reaches its controls,
        // displays and frame through this pointer.
        editor = static_cast<Rq7qzEditor*>(effect->getEditor());
    }
    ~BassEditor() override
    {
        // A test that closes the effect itself sets effect to null first. That keeps the effect
        // from being closed a second time here.
        if (effect)
            request(kAxoRequestClose);
        destroyStandardFonts();
    }

    // Every request goes through the record's own entry point with the record passed first, as a
    // host calls it. Arguments a request does not use default to zero or null.
    intptr_t request(int32_t code, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr, float option = 0)
    {
        return record->requestEntry(record, code, index, value, pointer, option);
    }
    // Opens the editor with hostView's address as the parent handle. ASSERT_EQ inside a void
    // helper returns only from the helper, so a failed open does not stop the calling test.
    void openEditor() { ASSERT_EQ(request(kAxoRequestEditorOpen, 0, 0, &hostView), 1); }
    CFrame* frame() const { return editor->getFrame(); }
    // Picks out the recorded host calls with one code, keeping the order in which the effect made
    // them. Tests use this order to check which parameter was automated first.
    std::vector<HostCall> hostCalls(int32_t code) const
    {
        std::vector<HostCall> found;
        for (const HostCall& call : RecordingHost::calls())
            if (call.code == code)
                found.push_back(call);
        return found;
    }
    // Narrows the calls by parameter index as well. Tests use it to count begin-edit and end-edit
    // calls for one knob while other calls are in the log.
    std::vector<HostCall> hostCalls(int32_t code, int32_t index) const
    {
        std::vector<HostCall> found;
        for (const HostCall& call : hostCalls(code))
            if (call.index == index)
                found.push_back(call);
        return found;
    }
    // A click is a mouse-down and a mouse-up at one point with the same buttons and no move
    // between. A drag has to be built by hand, as the random-switch test does.
    void press(CPoint where, CButtonState buttons = kLButton)
    {
        frame()->onMouseDown(where, buttons);
        frame()->onMouseUp(where, buttons);
    }
    intptr_t key(uint8_t virtualKey, int32_t modifiers = 0)
    {
        // The modifiers travel in the request's float option. The tests expect an answer of 1 for
        // every key the editor takes.
        return request(kAxoRequestEditorKeyDown, 0, virtualKey, nullptr, float(modifiers));
    }
    // The whole editor drawn as the frame view's drawRect: draws it.
    LatticeTest::RGBAImage drawn()
    {
        // The surface is as large as the whole frame, so pixel coordinates in the snapshot equal
        // frame coordinates. The pixel tests probe the image at control positions because of this.
        const CRect all = frame()->getViewSizeRef();
        COffscreenContext surface(frame(), all.width(), all.height());
        frame()->drawRect(&surface, all);
        return CompactTest::snapshot(surface);
    }

    DiRurizoRodi* effect;
    AxoEffectRecord* record;
    Rq7qzEditor* editor;
    // Only the address of this int is handed to the editor as the parent view; the value itself is
    // never read here.
    int hostView = 0;
};

// The generated handles: the knob's is 7 pixels square, so its centre keeps
// 6 pixels from the knob's edge; the short slider's is 11 wide.
constexpr int64_t kKnobHandleInset = 6;
// sliderAt1 below subtracts this width from the track's right end to find the handle's left edge
// at full travel.
constexpr int64_t kShortHandleWidth = 11;

// Rects are compared as text of their edges, truncated to integers. A failure then prints all four
// edges at once, and fractional parts play no part in the comparison.
std::string rectText(const CRect& r)
{
    return std::to_string(int64_t(r.left)) + "," + std::to_string(int64_t(r.top)) + "," +
           std::to_string(int64_t(r.right)) + "," + std::to_string(int64_t(r.bottom));
}

TEST_F(BassEditor, OpenBuildsThePanelFromThePlacementTable)
{
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(record->flags & kAxoFlagHasEditor, 0);
    AxoEditorRect* size = nullptr;
    // The effect answers by filling in a pointer, so size points at the effect's own rect. closed
    // keeps a copy so the sizes before and after the open can be compared.
    ASSERT_EQ(request(kAxoRequestEditorGetRect, 0, 0, &size), 1);
    const AxoEditorRect closed = *size;
    EXPECT_GT(closed.right, 0);
    // The panel must be taller than the top strip, leaving room for the knobs and read-outs below
    // it.
    EXPECT_GT(closed.bottom, kTopStripHeight);
    openEditor();
    ASSERT_EQ(request(kAxoRequestEditorGetRect, 0, 0, &size), 1);
    EXPECT_EQ(size->right, closed.right);
    EXPECT_EQ(size->bottom, closed.bottom);
    EXPECT_TRUE(editor->isOpen());
    // The frame covers exactly the reported editor rect, starting at the origin.
    EXPECT_EQ(rectText(frame()->getViewSizeRef()), rectText(CRect(0, 0, closed.right, closed.bottom)));

    // className is matched against the mangled type name. An empty rect skips the position check.
    // The tag is compared only for controls other than the bitmap view.
    struct Expected
    {
        const char* className;
        bool inTopStrip;
        CRect rect;
        int64_t tag;
        bool mouseEnabled;
    };
    const int64_t w = closed.right;
    // Order matters. Rows outside the strip are matched in turn to frame children 0 to 8, and
    // strip rows to the strip's children 0 to 3. Tags 0 to 5 are parameter indexes, so the first
    // knob and the first read-out both belong to parameter 4.
    const Expected expected[] = {
        {"CKnob", false, CRect(79, 206, 106, 233), 4, true},
        {"CKnob", false, CRect(179, 209, 206, 236), 5, true},
        {"CKnob", false, CRect(129, 220, 156, 247), 0, true},
        {"CKnob", false, CRect(37, 180, 64, 207), 3, true},
        {"CFxParamDisplay", false, CRect(80, 192, 105, 202), 4, false},
        {"CFxParamDisplay", false, CRect(178, 196, 203, 206), 5, false},
        {"CFxParamDisplay", false, CRect(131, 207, 156, 217), 0, false},
        {"CFxParamDisplay", false, CRect(36, 166, 61, 176), 3, false},
        {"CVerticalSwitch", false, CRect(), kRandomSwitchTag, true},
        {"CBitmapView", true, CRect(0, 0, w, kTopStripHeight), 0, false},
        {"CTransparentHorizontalSlider", true, CRect(), 1, true},
        {"CTransparentHorizontalSlider", true, CRect(), 2, true},
        {"CSplashScreen", true, CRect(292, 6, 402, 26), kSplashTag, true},
    };
    CViewContainer* strip = editor->getTopStrip();
    ASSERT_NE(strip, nullptr);
    // There are ten frame children: the nine views listed outside the strip, then the strip itself
    // as the last child.
    ASSERT_EQ(frame()->childCount(), 10);
    EXPECT_EQ(frame()->childAt(9), strip);
    ASSERT_EQ(strip->childCount(), 4);
    int frameIndex = 0;
    int stripIndex = 0;
    for (const Expected& e : expected) {
        CView* view = e.inTopStrip ? strip->childAt(stripIndex++) : frame()->childAt(frameIndex++);
        ASSERT_NE(view, nullptr) << e.className;
        // The mangled name holds the class name with its length in front.
        EXPECT_NE(std::string(typeid(*view).name()).find(std::to_string(std::strlen(e.className)) + e.className),
                  std::string::npos)
            << e.className;
        EXPECT_EQ(view->getParentView(), e.inTopStrip ? static_cast<CView*>(strip) : frame()) << e.className;
        // Rows written with CRect() skip the position check. These are the switch and the two
        // sliders, whose sizes come from their bitmaps.
        if (e.rect.right > 0) {
            EXPECT_EQ(rectText(view->getViewSizeRef()), rectText(e.rect)) << e.className << " " << e.tag;
        }
        EXPECT_EQ(view->isMouseEnabled(), e.mouseEnabled) << e.className << " " << e.tag;
        // A view named CBitmapView is left out of the tag check even when it is a CControl.
        if (auto* control = dynamic_cast<CControl*>(view); control && !view->matchesClassName("CBitmapView")) {
            EXPECT_EQ(control->getTag(), e.tag) << e.className;
        }
    }
    // The sliders are as wide as their kind and as high as their handle.
    EXPECT_EQ(int64_t(editor->control(1)->getViewSizeRef().width()), kShortSliderWidth);
    EXPECT_EQ(int64_t(editor->control(2)->getViewSizeRef().width()), kLongSliderWidth);
    // The two sliders have no read-out, so display() returns null for their parameters.
    EXPECT_EQ(editor->display(1), nullptr);
    EXPECT_EQ(editor->display(2), nullptr);
    // These defaults are what a command-click restores in the reset test below.
    EXPECT_FLOAT_EQ(editor->control(kVolume)->getDefaultValue(), 0.8f);
    EXPECT_FLOAT_EQ(editor->control(kShape)->getDefaultValue(), 0.5f);
    // On opening, every control shows the effect's current value.
    for (int i = 0; i < kBassParameterCount; ++i)
        EXPECT_FLOAT_EQ(editor->control(i)->getValue(), effect->getParameter(i)) << i;
}

TEST_F(BassEditor, TheRandomSwitchSetsFiveParametersInOrderAndLeavesVolume)
{
    openEditor();
    // Frame child 8 is the random switch, following the placement order checked in the first test.
    CView* randomSwitch = frame()->childAt(8);
    const CRect area = randomSwitch->getViewSizeRef();
    // The two probe points lie in the switch's lower and upper halves: 2 pixels above the bottom
    // and 1 pixel below the top.
    const CPoint lower(area.left + 2, area.bottom - 2);
    const CPoint upper(area.left + 2, area.top + 1);
    const float volume = effect->getParameter(kVolume);

    RecordingHost::reset();
    // A press in the upper half changes no parameter, so the host is told nothing.
    press(upper);
    EXPECT_TRUE(hostCalls(kAxoHostAutomate).empty());

    // The expected values are a replay of the C library's rand sequence from seed 7, in the order
    // the switch draws them. Multiplying by 2^-31 scales a draw into [0, 1) when RAND_MAX is 2^31
    // - 1. The fifth draw goes to parameter 3: it is divided by 3 and raised by 0.6, so it lands
    // in [0.6, 0.933).
    std::srand(7);
    const float r0 = float(std::rand()) * 0x1p-31f, r1 = float(std::rand()) * 0x1p-31f,
                r2 = float(std::rand()) * 0x1p-31f, r4 = float(std::rand()) * 0x1p-31f,
                r3 = float(std::rand()) * 0x1p-31f / 3.0f + 0.6f;
    RecordingHost::reset();
    // Reseeding with 7 just before the press makes the switch's own rand calls repeat the sequence
    // drawn above.
    std::srand(7);
    press(lower);
    const std::vector<HostCall> automated = hostCalls(kAxoHostAutomate);
    ASSERT_EQ(automated.size(), 5u);
    // Parameter 3 is automated last, because its value comes from the fifth draw.
    const int order[] = {0, 1, 2, 4, 3};
    const float values[] = {r0, r1, r2, r4, r3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(automated[i].index, order[i]);
        EXPECT_FLOAT_EQ(automated[i].option, values[i]);
        EXPECT_FLOAT_EQ(effect->getParameter(order[i]), values[i]);
        EXPECT_FLOAT_EQ(editor->control(order[i])->getValue(), values[i]);
    }
    EXPECT_FLOAT_EQ(effect->getParameter(kVolume), volume);
    // The switch falls back to 0 after the release, so it is ready to trigger again.
    EXPECT_EQ(static_cast<CControl*>(randomSwitch)->getValue(), 0.0f);
    // The random values are reported as plain automation, with no begin-edit or end-edit around
    // them.
    EXPECT_TRUE(hostCalls(kAxoHostBeginEdit).empty());
    EXPECT_TRUE(hostCalls(kAxoHostEndEdit).empty());

    // A drag in the lower half triggers again on each move.
    RecordingHost::reset();
    CPoint where = lower;
    frame()->onMouseDown(where, kLButton);
    CPoint moved(lower.x + 1, lower.y);
    frame()->onMouseMoved(moved, kLButton);
    frame()->onMouseUp(moved, kLButton);
    // Ten automation calls: five for the mouse-down and five for the single move. The release adds
    // none.
    EXPECT_EQ(hostCalls(kAxoHostAutomate).size(), 10u);
}

TEST_F(BassEditor, HostParametersAndProgramsReachEveryControl)
{
    openEditor();
    // Children 0 and 4 are the knob and read-out with tag 4, the Shape parameter. Clearing their
    // dirty flags means any dirt the frame shows afterwards comes from the set below.
    for (CView* view : {frame()->childAt(0), frame()->childAt(4)})
        view->setDirty(false);
    record->setParameterEntry(record, kShape, 0.25f);
    EXPECT_FLOAT_EQ(editor->control(kShape)->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(editor->display(kShape)->getValue(), 0.25f);
    EXPECT_TRUE(frame()->isDirty());

    // Loading program 3 pushes every parameter to its control. It also reaches the read-out
    // wherever a parameter has one.
    request(kAxoRequestSetProgram, 0, 3);
    for (int i = 0; i < kBassParameterCount; ++i) {
        EXPECT_FLOAT_EQ(editor->control(i)->getValue(), effect->getParameter(i)) << i;
        if (editor->display(i)) {
            EXPECT_FLOAT_EQ(editor->display(i)->getValue(), effect->getParameter(i)) << i;
        }
    }
    // The next idle redraws through the frame view.
    cocoa().reset();
    request(kAxoRequestEditorIdle);
    EXPECT_FALSE(cocoa().callsTo("invalidateFrameViewRect").empty());
}

// The read-outs take the focus only by tab, after the four knobs.
TEST_F(BassEditor, ATypedValueReachesTheEffectThroughTheReadOut)
{
    openEditor();
    drawn();  // the read-outs hold the effect's texts from here
    const float shape = effect->getParameter(kShape);
    // The four knobs take the focus first, then the read-outs in frame order. The fifth tab
    // therefore lands on the Shape read-out, whose opened field the Cocoa double keeps as
    // lastTextField.
    const auto tabToShape = [&]() -> FakeTextField* {
        for (int tab = 0; tab < 5; ++tab)
            EXPECT_EQ(key(kAxoKeyTab), 1) << tab;
        EXPECT_EQ(frame()->focusView(), editor->display(kShape));
        return cocoa().lastTextField;
    };
    RecordingHost::reset();
    FakeTextField* field = tabToShape();
    ASSERT_NE(field, nullptr);
    // The field opens with Shape's current text, which is "0" at this point.
    EXPECT_EQ(field->openingText, "0");
    CompactTest::RecordingCocoa::type(field, "40");
    cocoa().pressReturn(field);
    // 40 is stored as (40 + 0.5) / 100 = 0.405, so the value sits half a step inside the typed
    // number.
    EXPECT_FLOAT_EQ(effect->getParameter(kShape), 0.405f);
    EXPECT_FLOAT_EQ(editor->control(kShape)->getValue(), 0.405f);
    drawn();
    EXPECT_STREQ(editor->display(kShape)->getTextRef(), "40");
    // The text edit's own report first, with the old value, then the new one.
    const std::vector<HostCall> automated = hostCalls(kAxoHostAutomate);
    ASSERT_EQ(automated.size(), 2u);
    EXPECT_EQ(automated[0].index, kShape);
    EXPECT_FLOAT_EQ(automated[0].option, shape);
    EXPECT_EQ(automated[1].index, kShape);
    EXPECT_FLOAT_EQ(automated[1].option, 0.405f);
    // Every begin-edit has its end-edit, however many the text edit sends.
    EXPECT_EQ(hostCalls(kAxoHostBeginEdit).size(), hostCalls(kAxoHostEndEdit).size());
    // Pressing return releases the field, so no text field is left alive.
    EXPECT_EQ(cocoa().liveTextFields, 0);

    // Refused: nothing changes, and the host hears only the unchanged value.
    RecordingHost::reset();
    field = tabToShape();
    ASSERT_NE(field, nullptr);
    CompactTest::RecordingCocoa::type(field, "abc");
    cocoa().pressReturn(field);
    EXPECT_FLOAT_EQ(effect->getParameter(kShape), 0.405f);
    // Any automation sent during the refused edit carries only the unchanged value.
    for (const HostCall& call : hostCalls(kAxoHostAutomate))
        EXPECT_FLOAT_EQ(call.option, 0.405f);
    drawn();
    EXPECT_STREQ(editor->display(kShape)->getTextRef(), "40");

    // Escape takes the typed text as return does.
    field = tabToShape();
    ASSERT_NE(field, nullptr);
    CompactTest::RecordingCocoa::type(field, "60");
    cocoa().pressEscape(field);
    // 60 is stored as (60 + 0.5) / 100 = 0.605, just as return would store it, and the field is
    // released.
    EXPECT_FLOAT_EQ(effect->getParameter(kShape), 0.605f);
    EXPECT_EQ(cocoa().liveTextFields, 0);
}

TEST_F(BassEditor, HostValuesAreInvalidatedAtTheNextIdleOnly)
{
    openEditor();
    drawn();
    cocoa().reset();
    request(kAxoRequestEditorIdle);
    // Right after a full draw, an idle finds nothing to invalidate.
    EXPECT_TRUE(cocoa().callsTo("invalidateFrameViewRect").empty()) << "nothing changed since the last draw";

    record->setParameterEntry(record, kPick, 0.9f);
    // A parameter set only updates the control's value. The invalidation waits for the next idle.
    EXPECT_TRUE(cocoa().callsTo("invalidateFrameViewRect").empty()) << "setting a value draws nothing";
    EXPECT_FLOAT_EQ(editor->control(kPick)->getValue(), 0.9f);
    request(kAxoRequestEditorIdle);
    const std::vector<CompactTest::CocoaCall> invalidated = cocoa().callsTo("invalidateFrameViewRect");
    ASSERT_FALSE(invalidated.empty());
    // The idle invalidates the whole frame rect, not just the changed knob.
    EXPECT_EQ(rectText(invalidated.front().rect), rectText(frame()->getViewSizeRef())) << "the whole editor";

    drawn();
    cocoa().reset();
    request(kAxoRequestEditorIdle);
    // The draw clears what was dirty, so the following idle invalidates nothing again.
    EXPECT_TRUE(cocoa().callsTo("invalidateFrameViewRect").empty());
}

// Pixels of the drawn editor: a knob's and a slider's handle at both ends of
// their travel, and each read-out as its text drawn alone.
TEST_F(BassEditor, HandlesAndReadOutsAreDrawnWhereTheValuesSay)
{
    openEditor();
    // Two pixels differ when their red, green and blue channels together are more than 60 apart.
    // Alpha is ignored.
    const auto differs = [](const LatticeTest::RGBAImage& a, const LatticeTest::RGBAImage& b, CPoint p) {
        const auto pa = CompactTest::pixelOf(a, int(p.x), int(p.y));
        const auto pb = CompactTest::pixelOf(b, int(p.x), int(p.y));
        int distance = 0;
        for (int c = 0; c < 3; ++c)
            distance += std::abs(pa[c] - pb[c]);
        return distance > 60;
    };
    // The first factory program's texts, each drawn alone by a text edit
    // styled as the read-outs are (the host's values below change the program).
    const LatticeTest::RGBAImage panel = drawn();
    const struct
    {
        int parameter;
        const char* text;
    } readouts[] = {{kDamper, "90"}, {kRelease, "2"}, {kShape, "0"}, {kVolume, "-1.9"}};
    for (const auto& r : readouts) {
        CFxParamDisplay* shown = editor->display(r.parameter);
        const CRect area = shown->getViewSizeRef();
        // The reference edit uses the read-out's own background bitmap, offset by the read-out's
        // origin. It therefore paints the same slice of background at the same place on a
        // frame-sized surface.
        CTextEdit alone(area, nullptr, 0, nullptr, shown->backgroundBitmap(), 0);
        alone.setBackOffset(CPoint(area.left, area.top));
        alone.setFont(kNormalFontSmall);
        alone.setFontColor(CColor(10, 20, 20, 255));
        alone.setText(r.text);
        const CRect all = frame()->getViewSizeRef();
        COffscreenContext surface(frame(), all.width(), all.height());
        alone.draw(&surface);
        const LatticeTest::RGBAImage expected = CompactTest::snapshot(surface);
        // Every pixel inside the read-out's rect must match exactly. Pixels outside it are not
        // compared.
        int mismatches = 0;
        for (int64_t y = area.top; y < area.bottom; ++y)
            for (int64_t x = area.left; x < area.right; ++x)
                mismatches += CompactTest::pixelOf(panel, int(x), int(y)) != CompactTest::pixelOf(expected, int(x), int(y));
        EXPECT_EQ(mismatches, 0) << r.text;
    }
    // The Damper knob turns from 225 degrees (lower left) clockwise to -45
    // (lower right); its handle's centre sits at the inset radius.
    const CRect knob = editor->control(kDamper)->getViewSizeRef();
    // A knob is 27 pixels wide (79 to 106), so its centre is at 13.5, and the handle circles at
    // 13.5 - 6 = 7.5 pixels. At 225 degrees, with y pointing down, 7.5 × 0.7071 ≈ 5.30 gives x =
    // int(13.5 - 5.30 + 0.5) = 8 and y = int(13.5 + 5.30 + 0.5) = 19. At -45 degrees x is 19 on
    // the same row.
    const float reach = 13.5f - float(kKnobHandleInset);
    const CPoint knobAt0(knob.left + int64_t(13.5f - reach * 0.7071f + 0.5f), knob.top + int64_t(13.5f + reach * 0.7071f + 0.5f));
    const CPoint knobAt1(knob.left + int64_t(13.5f + reach * 0.7071f + 0.5f), knobAt0.y);
    // The PickUp handle's left grip (its middle is a dark groove) at the
    // track's two ends.
    const CRect slider = editor->control(kPickUp)->getViewSizeRef();
    // The probe sits 3 pixels into the handle, at half the slider's height. At full travel the
    // handle's right edge meets the track's end, so the handle starts at right - 11.
    const CPoint sliderAt0(slider.left + 3, slider.top + slider.height() / 2);
    const CPoint sliderAt1(slider.right - kShortHandleWidth + 3, sliderAt0.y);

    // drawn() paints directly, so both images show the new values without waiting for an idle.
    record->setParameterEntry(record, kDamper, 0.0f);
    record->setParameterEntry(record, kPickUp, 0.0f);
    const LatticeTest::RGBAImage low = drawn();
    record->setParameterEntry(record, kDamper, 1.0f);
    record->setParameterEntry(record, kPickUp, 1.0f);
    const LatticeTest::RGBAImage high = drawn();
    // Each probe point must change between the two images. This shows the handle left one end and
    // reached the other.
    for (CPoint p : {knobAt0, knobAt1, sliderAt0, sliderAt1})
        EXPECT_TRUE(differs(low, high, p)) << p.x << "," << p.y;
    // The handle looks the same at either end.
    EXPECT_EQ(CompactTest::pixelOf(low, int(knobAt0.x), int(knobAt0.y)),
              CompactTest::pixelOf(high, int(knobAt1.x), int(knobAt1.y)));
    EXPECT_EQ(CompactTest::pixelOf(low, int(sliderAt0.x), int(sliderAt0.y)),
              CompactTest::pixelOf(high, int(sliderAt1.x), int(sliderAt1.y)));

}

TEST_F(BassEditor, CommandClickResetsAKnobAndArrowsStepTheClickedOne)
{
    openEditor();
    // Every parameter starts at 0.1, so each reset to its default is a real change that gets
    // reported.
    for (int i = 0; i < kBassParameterCount; ++i)
        record->setParameterEntry(record, i, 0.1f);
    drawn();
    const struct
    {
        int parameter;
        float reset;
    } knobs[] = {{kShape, 0.5f}, {kVolume, 0.8f}, {kDamper, 0.5f}, {kRelease, 0.5f}};
    for (const auto& k : knobs) {
        RecordingHost::reset();
        const CRect area = editor->control(k.parameter)->getViewSizeRef();
        // The point (13, 13) is near the knob's centre. The command click here is the left button
        // together with kControl.
        press(CPoint(area.left + 13, area.top + 13), kLButton | kControl);
        EXPECT_FLOAT_EQ(effect->getParameter(k.parameter), k.reset) << k.parameter;
        const std::vector<HostCall> automated = hostCalls(kAxoHostAutomate);
        ASSERT_EQ(automated.size(), 1u) << k.parameter;
        EXPECT_EQ(automated[0].index, k.parameter);
        // The reset is bracketed: begin-edit and end-edit calls for this parameter are equal in
        // number and not zero.
        EXPECT_EQ(hostCalls(kAxoHostBeginEdit, k.parameter).size(), hostCalls(kAxoHostEndEdit, k.parameter).size());
        EXPECT_FALSE(hostCalls(kAxoHostBeginEdit, k.parameter).empty());
    }

    // A click at the top of the Damper knob turns it to the middle and gives
    // it the keys; up steps by the wheel increment, shift by a tenth of it.
    const CRect damper = editor->control(kDamper)->getViewSizeRef();
    // The knob's arc runs 270 degrees, from 225 down to -45. Straight up, at 90 degrees, is 135
    // degrees along it, halfway, so a click near the top sets about 0.5.
    press(CPoint(damper.left + 13, damper.top + 2));
    EXPECT_EQ(frame()->focusView(), editor->control(kDamper));
    const float clicked = effect->getParameter(kDamper);
    EXPECT_NEAR(clicked, 0.5f, 0.05f);
    RecordingHost::reset();
    EXPECT_EQ(key(kAxoKeyUp), 1);
    // Up adds 0.1 to the value set by the click.
    EXPECT_FLOAT_EQ(effect->getParameter(kDamper), clicked + 0.1f);
    EXPECT_EQ(key(kAxoKeyDown, kAxoModifierShift), 1);
    // Shift with down subtracts 0.01, leaving the value at clicked + 0.1 - 0.01 = clicked + 0.09.
    EXPECT_NEAR(effect->getParameter(kDamper), clicked + 0.09f, 1e-6);
    // Each key step is a bracketed edit of its own: one begin-edit, one automation and one
    // end-edit.
    EXPECT_EQ(hostCalls(kAxoHostAutomate, kDamper).size(), 2u);
    EXPECT_EQ(hostCalls(kAxoHostBeginEdit, kDamper).size(), 2u);
    EXPECT_EQ(hostCalls(kAxoHostEndEdit, kDamper).size(), 2u);
}

// The host's wheel lands at the frame's origin, on the top strip's picture,
// which takes no mouse.
TEST_F(BassEditor, TheWheelRequestMovesNothing)
{
    openEditor();
    std::vector<float> before;
    for (int i = 0; i < kBassParameterCount; ++i)
        before.push_back(effect->getParameter(i));
    RecordingHost::reset();
    // One wheel request each way. Both land on the strip's picture, which takes no mouse.
    request(kAxoRequestVendor, kVendorCode, kVendorWheel, nullptr, 1.0f);
    request(kAxoRequestVendor, kVendorCode, kVendorWheel, nullptr, -1.0f);
    EXPECT_TRUE(hostCalls(kAxoHostAutomate).empty());
    for (int i = 0; i < kBassParameterCount; ++i)
        EXPECT_EQ(effect->getParameter(i), before[size_t(i)]) << i;
}

TEST_F(BassEditor, LifecycleLeavesNothingBehind)
{
    // The count of live frame views is taken before opening, and every later check compares
    // against it.
    const int views = cocoa().liveFrameViews;
    openEditor();
    EXPECT_EQ(cocoa().liveFrameViews, views + 1);
    openEditor();  // a second open replaces the first frame
    EXPECT_EQ(cocoa().liveFrameViews, views + 1);
    // Closing the editor destroys the frame, and control() returns null once the frame is gone.
    request(kAxoRequestEditorClose);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(editor->control(0), nullptr);
    EXPECT_EQ(cocoa().liveFrameViews, views);

    // Closed: parameter changes and updates touch no control.
    record->setParameterEntry(record, kDamper, 0.1f);
    editor->updateControls();
    // The editor's setParameter while closed leaves the effect's value at 0.1.
    editor->setParameter(kDamper, 0.3f);
    EXPECT_EQ(frame(), nullptr);
    EXPECT_FLOAT_EQ(effect->getParameter(kDamper), 0.1f);
    // With no frame, the wheel request answers 0.
    EXPECT_EQ(request(kAxoRequestVendor, kVendorCode, kVendorWheel, nullptr, 1.0f), 0);

    openEditor();
    // A value set while the editor was closed shows up when it reopens. The frame is rebuilt with
    // the same ten children.
    EXPECT_FLOAT_EQ(editor->control(kDamper)->getValue(), 0.1f);
    EXPECT_EQ(frame()->childCount(), 10);
    // Closing with a read-out's field open drops the typed text.
    for (int tab = 0; tab < 5; ++tab)
        key(kAxoKeyTab);
    ASSERT_NE(cocoa().lastTextField, nullptr);
    CompactTest::RecordingCocoa::type(cocoa().lastTextField, "12");
    const float shape = effect->getParameter(kShape);
    request(kAxoRequestEditorClose);
    EXPECT_EQ(cocoa().liveTextFields, 0);
    EXPECT_FLOAT_EQ(effect->getParameter(kShape), shape);
    openEditor();

    // The effect closed by the host with the editor open takes the frame with it.
    request(kAxoRequestClose);
    // Clearing effect stops the fixture's destructor from closing the effect a second time.
    effect = nullptr;
    EXPECT_EQ(cocoa().liveFrameViews, views);
}

} // namespace
