#include "lattice-compact/CTextEdit.h"
#include "tests/lattice-compact-controls/NativeFrameFixture.h"

#include <cstring>

using namespace CompactControlTest;
namespace standin = axo::standin;

namespace {

// A container that logs the "LooseFocus" it hears and answers as told.
class NotedContainer : public CViewContainer
{
public:
    NotedContainer(const CRect& size, CFrame* frame, std::string name, CallLog* log, int64_t answer)
        : CViewContainer(size, frame), name(std::move(name)), log(log), answer(answer)
    {
    }
    int64_t notify(CBaseObject* sender, const char* message) override
    {
        if (message && std::strcmp(message, "LooseFocus") == 0) {
            log->add(name + ".LooseFocus");
            return answer;
        }
        return CViewContainer::notify(sender, message);
    }
    std::string name;
    CallLog* log;
    int64_t answer;
};

class CompactTextEdit : public NativeFrameTest
{
protected:
    // A text edit in the native frame, drawn once.
    CTextEdit* addEdit(const CRect& rect, int64_t tag, const char* text, int64_t style = 0)
    {
        auto* edit = new CTextEdit(rect, &listener, tag, text, nullptr, style);
        native->addView(edit);
        edit->setDirty(false);
        return edit;
    }
    // Clicks it on the event path and answers its field.
    FakeTextField* open(CTextEdit* edit)
    {
        CPoint where = edit->getViewSizeRef().topLeft();
        EXPECT_EQ(edit->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        return static_cast<FakeTextField*>(edit->getNativeField());
    }
};

void upper(const char* text, char* display)
{
    size_t i = 0;
    for (; text[i]; ++i)
        display[i] = char(text[i] >= 'a' && text[i] <= 'z' ? text[i] - 32 : text[i]);
    display[i] = 0;
}
void percent(float value, char* text) { std::snprintf(text, 256, "%d%%", int(value * 100)); }

TEST_F(CompactTextEdit, TypedTextAndReturnTellTheListenerOnceInsideTheGesture)
{
    auto* container = new NotedContainer(CRect(20, 30, 220, 130), native, "panel", &log, 0);
    native->addView(container);
    auto* edit = new CTextEdit(CRect(10, 5, 90, 25), &listener, 4, "Bass", nullptr, 0);
    container->addView(edit);
    log.clear();

    FakeTextField* field = open(edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->rect, CRect(30, 35, 110, 55));  // frame coordinates
    EXPECT_EQ(field->openingText, "Bass");
    EXPECT_EQ(native->focusView(), edit);
    cocoa().type(field, "Fretless");
    cocoa().pressReturn(field);

    EXPECT_TRUE(edit->returnPressed);
    EXPECT_STREQ(edit->getTextRef(), "Fretless");
    EXPECT_EQ(cocoa().liveTextFields, 0);
    EXPECT_EQ(native->focusView(), nullptr);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"listener.beginEdit", "editor.beginEdit 4", "cocoa.createTextField",
                                                   "editor.endEdit 4", "listener.endEdit", "cocoa.textFieldText",
                                                   "cocoa.removeTextField", changed(0), "panel.LooseFocus"}));
}

TEST_F(CompactTextEdit, EscapeKeepsTheTypedTextWithoutTheReturnFlag)
{
    CTextEdit* edit = addEdit(CRect(0, 0, 80, 20), 1, "Pluck");
    FakeTextField* field = open(edit);
    cocoa().type(field, "Slap");
    cocoa().pressEscape(field);
    EXPECT_FALSE(edit->returnPressed);
    EXPECT_STREQ(edit->getTextRef(), "Slap");
    EXPECT_EQ(listener.values.size(), 1u);

    // Unchanged text: the gesture and the message, no change.
    log.clear();
    field = open(edit);
    cocoa().pressEscape(field);
    EXPECT_TRUE(log.matching("valueChanged").empty());
    EXPECT_EQ(log.matching("editor.").size(), 2u);
    EXPECT_EQ(cocoa().liveTextFields, 0);
}

TEST_F(CompactTextEdit, TabMovesTheFocusAndAFieldOpenedByTabEndsNoGesture)
{
    CTextEdit* first = addEdit(CRect(0, 0, 80, 20), 1, "one");
    CTextEdit* second = addEdit(CRect(0, 30, 80, 50), 2, "two");
    FakeTextField* field = open(first);
    cocoa().pressTab(field);
    EXPECT_EQ(native->focusView(), second);
    ASSERT_TRUE(second->isEditing());
    EXPECT_FALSE(first->isEditing());
    EXPECT_EQ(cocoa().liveTextFields, 1);
    EXPECT_EQ(editor.begins, (std::vector<int64_t>{1}));
    EXPECT_EQ(editor.ends, (std::vector<int64_t>{1}));

    // Tab past the last view hands the keyboard to the window.
    cocoa().pressTab(static_cast<FakeTextField*>(second->getNativeField()));
    EXPECT_FALSE(second->isEditing());
    EXPECT_EQ(cocoa().callsTo("selectNextKeyView").size(), 1u);
    EXPECT_EQ(editor.ends, (std::vector<int64_t>{1}));  // the tabbed field began none
    EXPECT_EQ(log.matching("listener.beginEdit").size(), log.matching("listener.endEdit").size());

    // Back-tab from the second goes to the first.
    second->takeFocus();
    native->setFocusView(second);
    cocoa().pressBacktab(static_cast<FakeTextField*>(second->getNativeField()));
    EXPECT_EQ(native->focusView(), first);
    EXPECT_TRUE(first->isEditing());
    native->setFocusView(nullptr);
    EXPECT_EQ(cocoa().liveTextFields, 0);
    EXPECT_EQ(log.matching("listener.beginEdit").size(), log.matching("listener.endEdit").size());
}

TEST_F(CompactTextEdit, AClickThatOpensNoFieldHasItsGestureEndedByLooseFocus)
{
    // Without a native view, and with the double refusing a field.
    auto* plain = add(new CTextEdit(CRect(0, 0, 80, 20), &listener, 5, "x", nullptr, 0));
    CTextEdit* refused = addEdit(CRect(0, 0, 80, 20), 6, "y");
    cocoa().refuseTextFields = true;
    for (CTextEdit* edit : {plain, refused}) {
        log.clear();
        CPoint where(1, 1);
        edit->onMouseDown(where, kLButton);
        EXPECT_FALSE(edit->isEditing());
        EXPECT_EQ(edit->getFrame()->focusView(), edit);
        edit->looseFocus();
        const std::string tag = std::to_string(edit->getTag());
        EXPECT_EQ(log.matching("editor."), (std::vector<std::string>{"editor.beginEdit " + tag, "editor.endEdit " + tag}));
        EXPECT_EQ(edit->getFrame()->focusView(), nullptr);
        EXPECT_TRUE(log.matching("valueChanged").empty());
    }
}

TEST_F(CompactTextEdit, ARemovedOrDestroyedEditLeavesNoFieldBehind)
{
    CTextEdit* removed = addEdit(CRect(0, 0, 80, 20), 7, "a");
    FakeTextField* field = open(removed);
    cocoa().type(field, "changed");
    native->removeView(removed, false);  // the creation's reference is the test's again
    removed->looseFocus();  // no frame any more
    EXPECT_EQ(cocoa().liveTextFields, 0);
    EXPECT_EQ(editor.ends, (std::vector<int64_t>{}));  // the frame is gone; the listener still hears the end
    EXPECT_EQ(log.matching("listener.beginEdit").size(), log.matching("listener.endEdit").size());
    EXPECT_STREQ(removed->getTextRef(), "changed");
    removed->release();

    log.clear();
    CTextEdit* destroyed = addEdit(CRect(0, 0, 80, 20), 8, "b");
    field = open(destroyed);
    cocoa().type(field, "gone");
    native->removeView(destroyed);  // destroys it
    EXPECT_EQ(cocoa().liveTextFields, 0);
    EXPECT_TRUE(log.matching("valueChanged").empty());
    EXPECT_TRUE(log.matching("listener.endEdit").empty());  // cleared before the field closes

    CTextEdit* direct = new CTextEdit(CRect(0, 0, 80, 20), &listener, 9, "c", nullptr, 0);
    native->addView(direct);
    open(direct);
    log.clear();
    direct->retain();
    native->removeView(direct);  // one reference left: still attached nowhere, field open
    EXPECT_EQ(cocoa().liveTextFields, 1);
    direct->release();
    EXPECT_EQ(cocoa().liveTextFields, 0);
}

TEST_F(CompactTextEdit, ThePollingClickOfTheSecondClickStyleIsTimedAcrossTheClockWrap)
{
    standin::VirtualClockScope clock;
    CTextEdit* edit = addEdit(CRect(0, 0, 80, 20), 3, "t", kDoubleClickStyle);
    const uint64_t second = 1000000000ull;
    // The millisecond clock wraps when the tick count times 1000 passes 2^32.
    const uint64_t wrap = (4294967296ull / 1000 + 1) * second / 60;
    struct Step
    {
        uint64_t at;  // nanoseconds
        bool opens;
    };
    const Step steps[] = {
        {5 * second, false},                     // the first click only records
        {5 * second + 300000000ull, true},       // within 500 ms
        {10 * second, false},                    // a fresh first click
        {10 * second + 600000000ull, false},     // too late: records anew
        {10 * second + 900000000ull, true},      // 300 ms after that
        {wrap - 200000000ull, false},            // just before the wrap
        {wrap + 2 * second, false},              // after it: a first click, never a second
        {wrap + 2 * second + 100000000ull, true},
    };
    for (const Step& step : steps) {
        standin::setVirtualClockNanoseconds(step.at);
        trackLoaded(edit, CPoint(1, 1), kLButton);
        EXPECT_EQ(edit->isEditing(), step.opens) << step.at;
        if (edit->isEditing())
            edit->looseFocus();
    }
    EXPECT_EQ(editor.begins.size(), 3u);
    EXPECT_EQ(editor.ends.size(), 3u);

    // The event path wants the double-click bit; a held focus takes no click.
    CPoint where(1, 1);
    EXPECT_EQ(edit->onMouseDown(where, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(edit->onMouseDown(where, kRButton | kDoubleClick), kMouseEventNotHandled);
    EXPECT_EQ(edit->onMouseDown(where, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(edit->onMouseDown(where, kLButton | kDoubleClick), kMouseEventNotHandled);
    trackLoaded(edit, where, kLButton);
    EXPECT_EQ(editor.begins.size(), 4u);
}

// The ControlTest's trackLoaded runs on the fixture's plain frame; these
// edits live in the native one, which trackMouse reaches through the view.
TEST_F(CompactTextEdit, LooseFocusWalksUpUntilAReceiverAnswers)
{
    auto* outer = new NotedContainer(CRect(0, 0, 300, 200), native, "outer", &log, 0);
    native->addView(outer);
    auto* middle = new NotedContainer(CRect(0, 0, 200, 100), native, "middle", &log, 1);
    outer->addView(middle);
    auto* inner = new NotedContainer(CRect(0, 0, 100, 50), native, "inner", &log, 0);
    middle->addView(inner);
    auto* edit = new CTextEdit(CRect(0, 0, 80, 20), nullptr, 2, "", nullptr, 0);
    inner->addView(edit);
    FakeTextField* field = open(edit);
    cocoa().pressEscape(field);
    EXPECT_EQ(log.matching("inner.").size() + log.matching("middle.").size() + log.matching("outer.").size(), 2u);
    EXPECT_EQ(log.matching("outer.").size(), 0u);

    // An open field follows the control's new size.
    field = open(edit);
    edit->setViewSize(CRect(5, 5, 105, 30));
    EXPECT_EQ(field->rect, CRect(5, 5, 105, 30));
    cocoa().pressEscape(field);
}

TEST_F(CompactTextEdit, TextsAreCutAtACharacterBoundaryAndDrawnThroughTheDisplayFunctions)
{
    // 150 two-byte characters: 300 bytes, cut to 254 (127 characters).
    std::string wide;
    for (int i = 0; i < 150; ++i)
        wide += "\xC3\xA9";
    CTextEdit made(CRect(0, 0, 80, 20), nullptr, 0, wide.c_str());
    EXPECT_EQ(std::strlen(made.getTextRef()), 254u);
    CTextEdit set(CRect(0, 0, 80, 20), nullptr, 0, "");
    set.setText(("a" + wide).c_str());  // a one-byte start shifts the cut
    EXPECT_EQ(std::strlen(set.getTextRef()), 255u);
    EXPECT_EQ(uint8_t(set.getTextRef()[254]), 0xA9);
    set.setDirty(false);
    set.setText(("a" + wide).c_str());
    EXPECT_FALSE(set.isDirty());  // the same text once cut
    set.setText(nullptr);
    EXPECT_STREQ(set.getTextRef(), "");
    EXPECT_TRUE(set.isDirty());
    char buffer[256];
    EXPECT_EQ(set.getText(buffer), buffer);
    EXPECT_EQ(set.getText(nullptr), nullptr);

    // A value-to-string function rewrites the stored text at every draw; a
    // text-to-display function only changes what is shown.
    CTextEdit shown(CRect(0, 0, 80, 20), nullptr, 0, "keep");
    shown.setSimpleValueToStringFunction(percent);
    shown.setValue(0.25f);
    shown.draw(nullptr);
    EXPECT_STREQ(shown.getTextRef(), "25%");
    shown.setTextToDisplayFunction(upper);
    shown.setText("low");
    shown.draw(nullptr);
    EXPECT_STREQ(shown.getTextRef(), "low");
    EXPECT_FALSE(shown.isDirty());
    EXPECT_TRUE(shown.matchesClassName("CTextEdit"));
    EXPECT_TRUE(shown.matchesClassName("CParamDisplay"));
    CTextEdit* copy = static_cast<CTextEdit*>(shown.clone());
    EXPECT_STREQ(copy->getTextRef(), "low");
    EXPECT_TRUE(copy->wantsFocus());
    copy->release();
}

} // namespace
