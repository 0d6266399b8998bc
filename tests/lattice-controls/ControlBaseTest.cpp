/*
 * Tests the behaviour every control shares, through PlainControl, a bare CControl whose draw only
 * clears the dirty flag. The tests before the frame marker run detached controls: defaults,
 * clamping, the normalised mapping, tag notifications, dirty tracking, cloning, sub-image height
 * and the focus path. The ControlBaseInFrame tests use the ControlFrameTest fixture. There, attach
 * wires the journal listener, dependent and editor, so each test compares the ordered list of
 * everything one gesture reported.
 */
#include "ControlTestSupport.h"

#include "lattice/core/CViewContainer.h"
#include "tests/support/RecordingDrawContext.h"

#include <cmath>
#include <limits>

using namespace Lattice;
using namespace LatticeTest;

namespace {

class PlainControl : public CControl, public IMultiBitmapControl
{
public:
    // The default rectangle and tag 7 are the values NewControlDefaults and the clone test expect
    // back.
    explicit PlainControl(const CRect& size = CRect(10, 20, 50, 140), CControlListener* listener = nullptr,
                          int32 tag = 7)
    : CControl(size, listener, tag) {}
    PlainControl(const PlainControl& other) = default;
    // Cloning goes through the defaulted copy constructor, so
    // CopyKeepsValuesButNotDependentsOrOffset checks what CControl's own copy keeps and drops.
    CBaseObject* clone() const override { return new PlainControl(*this); }
    void draw(CDrawContext*) override { setDirty(false); }
};

} // namespace

TEST(ControlBase, NewControlDefaults)
{
    PlainControl control;
    EXPECT_EQ(control.getValue(), 0.f);
    EXPECT_EQ(control.getMin(), 0.f);
    EXPECT_EQ(control.getMax(), 1.f);
    EXPECT_EQ(control.getDefaultValue(), 0.5f);
    EXPECT_EQ(control.getWheelIncrement(), 0.1f);
    EXPECT_EQ(control.getTag(), 7);
    // Before any setDirty call the old value is -1, which differs from the value 0; the next line
    // expects the new control to be dirty.
    EXPECT_EQ(control.getOldValue(), -1.f);
    EXPECT_TRUE(control.isDirty());
    EXPECT_EQ(control.getViewFlags() & 0x11, 0x11);
    EXPECT_EQ(control.getBackgroundOffset(), CPoint(0, 0));
    EXPECT_TRUE(control.matchesClassName("CControl"));
    EXPECT_TRUE(control.matchesClassName("CView"));
    EXPECT_TRUE(control.matchesClassName("CBaseObject"));
    EXPECT_FALSE(control.matchesClassName("CKnob"));
}

TEST(ControlBase, SetValueClampsAndTellsOnlyTheDependents)
{
    Journal journal;
    JournalListener listener(journal);
    JournalDependent dependent(journal);
    PlainControl control(CRect(0, 0, 10, 10), &listener);
    control.addDependent(&dependent);

    // The dependent hears only real changes: 0 to 1 here and later 1 to 0. The listener writes
    // nothing, because setValue alone never calls it in this test.
    control.setValue(1.5f);
    EXPECT_EQ(control.getValue(), 1.f);
    control.setValue(1.5f);   // clamped to the stored value: no change
    // NaN is not clamped to either end; the value stays at 1 and no message follows.
    control.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(control.getValue(), 1.f);
    control.setValue(-3.f);
    EXPECT_EQ(control.getValue(), 0.f);
    EXPECT_EQ(journal, (Journal{"msg kMessageValueChanged", "msg kMessageValueChanged"}));
    EXPECT_EQ(dependent.lastSender, static_cast<CBaseObject*>(&control));
    control.removeDependent(&dependent);
}

TEST(ControlBase, NormalisedValues)
{
    struct Case
    {
        float minimum, maximum, normalized, expectedValue, expectedNormalized;
    };
    const Case cases[] = {
        {-1, 1, 2.f, 1.f, 1.f},
        {-1, 1, 0.5f, 0.f, 0.5f},
        {-1, 1, -4.f, -1.f, 0.f},
        {0, 127, 0.5f, 63.5f, 0.5f},
        {2, 2, 0.7f, 2.f, 0.f},     // an empty range has normalised value 0, not NaN
    };
    // Each case uses a fresh control with the default value. The expected value is min +
    // n·(max−min) with n clamped to 0..1. For example, 0..127 at 0.5 gives 63.5, and -1..1 at -4
    // clamps to 0 and gives -1.
    for (const Case& c : cases) {
        PlainControl control;
        control.setMin(c.minimum);
        control.setMax(c.maximum);
        control.setValueNormalized(c.normalized);
        EXPECT_FLOAT_EQ(control.getValue(), c.expectedValue) << c.minimum << ".." << c.maximum;
        EXPECT_FLOAT_EQ(control.getValueNormalized(), c.expectedNormalized) << c.minimum << ".." << c.maximum;
    }
}

TEST(ControlBase, SetTagAlwaysNotifiesAroundTheChange)
{
    Journal journal;
    JournalListener listener(journal);
    JournalDependent dependent(journal);
    PlainControl control(CRect(0, 0, 10, 10), &listener, 3);
    control.addDependent(&dependent);
    // The tag is unchanged here, yet the expected journal still holds a full will/did pair. The
    // listener entry comes before the dependent's message each time.
    control.setTag(3);
    // tagWillChange still sees the old tag 3, and tagDidChange sees the new 9.
    control.setTag(9);
    EXPECT_EQ(journal, (Journal{"tagWill 3", "msg kMessageTagWillChange", "tagDid 3", "msg kMessageTagDidChange",
                                "tagWill 3", "msg kMessageTagWillChange", "tagDid 9", "msg kMessageTagDidChange"}));
    control.removeDependent(&dependent);
}

TEST(ControlBase, DirtyTracking)
{
    PlainControl control;
    // setDirty(false) copies the current value 0 into the old value.
    control.setDirty(false);
    EXPECT_FALSE(control.isDirty());
    EXPECT_EQ(control.getOldValue(), 0.f);
    control.setValue(0.3f);
    EXPECT_TRUE(control.isDirty());
    RecordingDrawContext context(CRect(0, 0, 100, 200));
    // PlainControl::draw only calls setDirty(false), so the flag clears without any bitmap.
    control.draw(&context);
    EXPECT_FALSE(control.isDirty());

    control.setMin(-2.f);
    control.setValue(-1.f);
    control.setDirty(true);
    EXPECT_EQ(control.getOldValue(), 0.f);   // not -1, which would equal the value
    EXPECT_TRUE(control.isDirty());
}

TEST(ControlBase, CopyKeepsValuesButNotDependentsOrOffset)
{
    Journal journal;
    JournalDependent dependent(journal);
    PlainControl control;
    control.setMin(-5);
    control.setMax(5);
    control.setValue(2);
    control.setDefaultValue(1);
    control.setWheelIncrement(0.25f);
    control.setBackgroundOffset(CPoint(4, 4));
    control.addDependent(&dependent);
    // clone returns a new object that the test must release at the end.
    CControl* const copy = static_cast<CControl*>(control.clone());
    EXPECT_EQ(copy->getValue(), 2.f);
    EXPECT_EQ(copy->getMin(), -5.f);
    EXPECT_EQ(copy->getMax(), 5.f);
    EXPECT_EQ(copy->getDefaultValue(), 1.f);
    EXPECT_EQ(copy->getWheelIncrement(), 0.25f);
    EXPECT_EQ(copy->getTag(), 7);
    // The background offset (4, 4) and the dependent are not copied. setValue on the copy
    // therefore leaves the journal empty.
    EXPECT_EQ(copy->getBackgroundOffset(), CPoint(0, 0));
    EXPECT_EQ(copy->dependentCount(), 0u);
    copy->setValue(3);
    EXPECT_TRUE(journal.empty());
    copy->release();
    control.removeDependent(&dependent);
}

TEST(ControlBase, HeightFromViewAndBackgroundOffsetToOrigin)
{
    PlainControl control(CRect(5, 6, 30, 126));
    control.setNumSubPixmaps(9);
    control.setHeightFromView();
    // The one-image height is the whole view height, 126 − 6 = 120, whatever the nine sub-pixmaps
    // would suggest.
    EXPECT_EQ(control.getHeightOfOneImage(), 120);
    control.setBackgroundOffsetToOrigin();
    // The offset becomes the view's top-left corner (5, 6).
    EXPECT_EQ(control.getBackgroundOffset(), CPoint(5, 6));
}

TEST(ControlBase, DetachedFocusPathAddsNothing)
{
    PlainControl control;
    RecordingGraphicsPath path;
    // makeFocusPath reports success in both cases but adds no element.
    EXPECT_TRUE(control.makeFocusPath(path));   // does not want focus
    control.setWantsFocus(true);
    EXPECT_TRUE(control.makeFocusPath(path));   // detached: empty visible rectangle
    EXPECT_TRUE(path.elements().empty());
}

// --- attached to a frame ------------------------------------------------------

using ControlBaseInFrame = ControlFrameTest;

TEST_F(ControlBaseInFrame, GestureOrderAcrossListenerDependentsAndEditor)
{
    PlainControl* const control = attach(new PlainControl(CRect(10, 10, 50, 50), nullptr, 12));
    control->beginEdit();
    control->setValue(0.25f);
    control->valueChanged();
    control->endEdit();
    // beginEdit reaches the listener, dependents and editor with tag 12. setValue only messages
    // the dependents. valueChanged calls the listener and then messages again. endEdit tells the
    // editor before the listener, the reverse of beginEdit.
    EXPECT_EQ(journal, (Journal{"begin", "msg kMessageBeginEdit", "editor begin 12", "msg kMessageValueChanged",
                                "changed 0.25", "msg kMessageValueChanged", "editor end 12", "end",
                                "msg kMessageEndEdit"}));
    journal.clear();
    // A frame idle pass reaches the editor's pumpIdle and nothing else.
    control->runFrameIdle();
    EXPECT_EQ(journal, (Journal{"editor idle"}));
}

TEST_F(ControlBaseInFrame, DefaultValueClick)
{
    struct Case
    {
        CButtonState buttons;
        float startValue;
        bool taken;
        Journal expected;
    };
    const Journal gesture = {"begin",       "msg kMessageBeginEdit", "editor begin 12", "msg kMessageValueChanged",
                             "changed 0.5", "msg kMessageValueChanged", "editor end 12",  "end",
                             "msg kMessageEndEdit"};
    // Only left button plus command alone is taken. Taking it sets the default 0.5 inside a full
    // begin/change/end gesture.
    const Case cases[] = {
        {kLButton | kCommand, 0.f, true, gesture},
        {kLButton | kCommand, 0.5f, true, {}},                  // already at the default: taken, silent
        {kLButton | kCommand | kShift, 0.f, false, {}},         // another modifier
        {kLButton | kRButton | kCommand, 0.f, false, {}},       // another button
        {kRButton | kCommand, 0.f, false, {}},
        {kLButton, 0.f, false, {}},
    };
    PlainControl* const control = attach(new PlainControl(CRect(10, 10, 50, 50), nullptr, 12));
    for (const Case& c : cases) {
        control->setValue(c.startValue);
        // Cleared after setValue, so the message from setting the start value does not count.
        journal.clear();
        EXPECT_EQ(control->applyDefaultOnClick(c.buttons), c.taken) << c.buttons;
        EXPECT_EQ(journal, c.expected) << c.buttons;
    }
}

TEST_F(ControlBaseInFrame, FocusRingAroundTheVisiblePart)
{
    PlainControl* const control = attach(new PlainControl(CRect(10, 10, 50, 40)));
    control->setWantsFocus(true);
    frame->setFocusWidth(3);
    RecordingGraphicsPath path;
    EXPECT_TRUE(control->makeFocusPath(path));
    ASSERT_EQ(path.elements().size(), 2u);
    EXPECT_EQ(path.elements()[0].rect(), CRect(10, 10, 50, 40));
    // The second rectangle is the view grown by the focus width 3 on each side: 10−3 = 7 and 50+3
    // = 53.
    EXPECT_EQ(path.elements()[1].rect(), CRect(7, 7, 53, 43));
}
