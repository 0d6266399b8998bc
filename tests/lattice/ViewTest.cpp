/*
 * Exercises CView on its own: construction defaults, class-name matching, resizing, hit testing,
 * wheel axis handling, redraw requests, attach and detach, coordinate conversion, attribute
 * storage, controller lookup and ownership, drawing and cloning, and the default methods of
 * IController. Most tests attach a view to a RecordingParent, which records the notifications and
 * invalidated rects it receives, so effects on the parent can be checked. Each of those tests
 * calls removed before the parent leaves scope. Views made with new are freed with release rather
 * than delete. The helpers below provide a view that records wheel distances, controllers that
 * either count their destruction or are reference-counted, and a way to store a controller pointer
 * as a view attribute.
 */
#include "lattice/controls/CControlListener.h"
#include "lattice/core/CBitmap.h"
#include "lattice/core/CView.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/TestViews.h"

#include <gtest/gtest.h>

using namespace Lattice;
using LatticeTest::DrawCall;
using LatticeTest::FakePlatformScope;
using LatticeTest::RecordingDrawContext;

namespace {

using RecordingParent = LatticeTest::RecordingParentView;

// Keeps the distance it is handed so the axis test can read what onWheelOnAxis forwarded; it
// returns true, which the test expects onWheelOnAxis to pass back.
struct WheelView : CView
{
    WheelView() : CView(CRect(0, 0, 10, 10)) {}
    float lastDistance = 0;
    bool onWheel(const CPoint&, const float& distance, const CButtonState&) override
    {
        lastDistance = distance;
        return true;
    }
};

// A controller that is not reference-counted; its destructor bumps a counter owned by the test, so
// the test can see whether the view deleted it.
struct Controller : IController
{
    explicit Controller(int* deleted) : deleted(deleted) {}
    ~Controller() override { ++*deleted; }
    void valueChanged(CControl*) override {}
    int* deleted;
};

// Also derives from CBaseObject, so the test expects the view to release it rather than delete it.
struct CountedController : CBaseObject, IController
{
    void valueChanged(CControl*) override {}
};

// Tag for the attribute tests, built from four characters by fourCharCode.
constexpr ViewAttributeTag kTag = fourCharCode("abcd");

// Converts to IController* first, which may adjust the address for a class with several bases,
// then stores the bytes of that pointer (sizeof a pointer) as the controller attribute.
template <typename T>
void storeController(CView& view, T* controller)
{
    IController* const pointer = controller;
    view.setAttribute(kCViewControllerAttribute, sizeof(pointer), &pointer);
}

} // namespace

TEST(View, NewViewDefaults)
{
    // The mouse area starts equal to the rect given to the constructor, and a new view has no
    // parent, frame or editor.
    CView view(CRect(1, 2, 30, 40));
    EXPECT_EQ(view.getViewFlags(), 0x11);
    EXPECT_EQ(view.alphaValue(), 1.f);
    EXPECT_EQ(view.mouseArea(), CRect(1, 2, 30, 40));
    EXPECT_EQ(view.autosizeFlags(), 0);
    EXPECT_EQ(view.backgroundBitmap(), nullptr);
    EXPECT_EQ(view.frame(), nullptr);
    EXPECT_EQ(view.parentView(), nullptr);
    EXPECT_EQ(view.editor(), nullptr);
    // Detached, so the visible size is an empty rect.
    EXPECT_EQ(view.visibleViewSize(), CRect());
    EXPECT_EQ(view.doDrag(nullptr), -1);
    int32 size = 0;
    // A new view has no tooltip attribute.
    EXPECT_FALSE(view.getAttributeSize(kCViewTooltipAttribute, size));

    CPoint where(3, 3);
    AxoKeyCode key = {};
    // The default handlers decline: mouse down is not implemented, both key handlers answer -1,
    // the wheel answers false, and notify gives kMessageUnknown even for the container check.
    EXPECT_EQ(view.onMouseDown(where, kLButton), kMouseEventNotImplemented);
    EXPECT_EQ(view.onKeyDown(key), -1);
    EXPECT_EQ(view.onKeyUp(key), -1);
    EXPECT_FALSE(view.onWheel(where, 1.f, 0));
    EXPECT_EQ(view.notify(nullptr, kMsgCheckIfViewContainer), kMessageUnknown);
}

TEST(View, ClassNames)
{
    CView view{CRect()};
    struct Case
    {
        const char* name;
        bool accepted;
    };
    // Only the exact, case-sensitive names of CView and its base CBaseObject match; a lower-case
    // spelling and other class names do not.
    const Case cases[] = {
        {"CView", true}, {"CBaseObject", true}, {"cview", false}, {"CViewContainer", false}, {"CFrame", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.matchesClassName(c.name), c.accepted) << c.name;
}

TEST(View, SetViewSizeKeepsTheMouseAreaAndTellsTheParentOnlyOnChange)
{
    RecordingParent parent;
    CView view(CRect(0, 0, 10, 10));
    // The first attach succeeds, and the parent link is what carries the size notification below.
    ASSERT_TRUE(view.attached(&parent));
    // Setting the same rect changes nothing: no notification is sent and the view stays clean.
    view.setViewSize(CRect(0, 0, 10, 10));
    EXPECT_TRUE(parent.notified.empty());
    EXPECT_FALSE(view.isDirty());

    // A real change updates the size, marks the view dirty and sends exactly one
    // kMsgViewSizeChanged from this view to the parent, while the mouse area keeps the rect from
    // construction.
    view.setViewSize(CRect(5, 5, 20, 20));
    EXPECT_EQ(view.viewSize(), CRect(5, 5, 20, 20));
    EXPECT_EQ(view.mouseArea(), CRect(0, 0, 10, 10));
    EXPECT_TRUE(view.isDirty());
    ASSERT_EQ(parent.notified.size(), 1u);
    EXPECT_EQ(parent.notified[0].first, &view);
    EXPECT_EQ(parent.notified[0].second, kMsgViewSizeChanged);

    view.setViewSize(CRect(0, 0, 1, 1), false);
    EXPECT_TRUE(view.isDirty());   // still dirty from before, not cleared
    view.removed(&parent);
}

TEST(View, HitTestIncludesEveryEdgeAndIntersectionCountsTouching)
{
    CView view(CRect(10, 10, 20, 20));
    struct Case
    {
        CPoint where;
        bool hit;
    };
    // Hit testing includes all four edges: (10,10), (20,20) and (10,20) are inside the 10..20
    // rect, while one unit past any edge, such as x = 9 or x = 21, is outside.
    const Case cases[] = {
        {{10, 10}, true}, {{20, 20}, true}, {{10, 20}, true}, {{15, 15}, true},
        {{9, 15}, false}, {{21, 15}, false}, {{15, 9}, false}, {{15, 21}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.hitTest(c.where), c.hit) << c.where.x << "," << c.where.y;
    // Rects that only share the edge x = 20 count as intersecting; one that starts at 21 leaves a
    // gap of one unit and does not.
    EXPECT_TRUE(view.intersectsRect(CRect(20, 0, 30, 10)));
    EXPECT_FALSE(view.intersectsRect(CRect(21, 0, 30, 10)));
    // hitTest follows the mouse area, not the view size: after it moves to 0..5, (0,0) hits and
    // the view's centre (15,15) misses.
    view.setMouseArea(CRect(0, 0, 5, 5));
    EXPECT_TRUE(view.hitTest(CPoint(0, 0)));
    EXPECT_FALSE(view.hitTest(CPoint(15, 15)));
}

TEST(View, HorizontalWheelTurnsRoundWithoutShift)
{
    struct Case
    {
        CMouseWheelAxis axis;
        CButtonState buttons;
        float expected;
    };
    // Only the X axis without Shift negates the distance, so 2 arrives as -2. X with Shift and Y
    // with or without Shift pass 2 unchanged.
    const Case cases[] = {
        {kMouseWheelAxisX, 0, -2.f},
        {kMouseWheelAxisX, kShift, 2.f},
        {kMouseWheelAxisY, 0, 2.f},
        {kMouseWheelAxisY, kShift, 2.f},
    };
    for (const Case& c : cases) {
        // A new view for each case, so lastDistance starts at 0.
        WheelView view;
        EXPECT_TRUE(view.onWheelOnAxis(CPoint(), c.axis, 2.f, c.buttons));
        EXPECT_EQ(view.lastDistance, c.expected);
    }
}

TEST(View, RedrawRequestsNeedAnAttachedVisibleView)
{
    RecordingParent parent;
    CView view(CRect(1, 2, 3, 4));
    view.invalidateRect(CRect(0, 0, 1, 1));   // detached
    EXPECT_TRUE(parent.invalidated.empty());

    view.attached(&parent);
    // invalidate sends the whole view rect (1,2,3,4) to the parent and clears the dirty flag set
    // just before it.
    view.setDirty(true);
    view.invalidate();
    EXPECT_FALSE(view.isDirty());
    EXPECT_EQ(parent.invalidated, (std::vector<CRect>{CRect(1, 2, 3, 4)}));

    parent.invalidated.clear();
    view.setVisible(true);   // already visible: still asks
    EXPECT_EQ(parent.invalidated.size(), 1u);
    view.setVisible(false);  // asks before it hides
    EXPECT_EQ(parent.invalidated.size(), 2u);
    EXPECT_FALSE(view.isVisible());
    // Once the view is hidden, neither another setVisible(false) nor invalidateRect asks the
    // parent, so the count stays at 2.
    view.setVisible(false);
    view.invalidateRect(CRect(0, 0, 1, 1));
    EXPECT_EQ(parent.invalidated.size(), 2u);

    view.setVisible(true);
    parent.invalidated.clear();
    // Setting the current alpha of 1 asks nothing; the change to 0.5 asks once.
    view.setAlphaValue(1.f);   // unchanged
    view.setAlphaValue(0.5f);
    EXPECT_EQ(view.alphaValue(), 0.5f);
    EXPECT_EQ(parent.invalidated.size(), 1u);
    view.removed(&parent);
}

TEST(View, ImmediateRedrawSwitchTurnsDirtyIntoARequest)
{
    RecordingParent parent;
    CView view(CRect(1, 2, 3, 4));
    view.attached(&parent);
    // The switch is static and shared by every view, so it is turned off again right after the one
    // call. While it is on, setDirty(true) becomes an immediate request and leaves the view clean.
    CView::kDirtyCallAlwaysInvalidates = true;
    view.setDirty(true);
    CView::kDirtyCallAlwaysInvalidates = false;
    EXPECT_FALSE(view.isDirty());
    EXPECT_EQ(parent.invalidated.size(), 1u);
    view.removed(&parent);
}

TEST(View, AttachAndDetachAreRefusedTwice)
{
    RecordingParent parent;
    CView view{CRect()};
    // removed fails before any attach, a second attached to the same parent fails, and after
    // detaching a second removed fails as well.
    EXPECT_FALSE(view.removed(&parent));
    EXPECT_TRUE(view.attached(&parent));
    EXPECT_TRUE(view.isAttached());
    EXPECT_EQ(view.parentView(), &parent);
    EXPECT_FALSE(view.attached(&parent));
    EXPECT_TRUE(view.removed(&parent));
    EXPECT_FALSE(view.isAttached());
    EXPECT_EQ(view.parentView(), nullptr);
    EXPECT_FALSE(view.removed(&parent));
}

TEST(View, CoordinatesAndVisibleSizeComeFromTheParent)
{
    RecordingParent parent;
    CView view(CRect(10, 10, 80, 80));
    CPoint p(150, 260);
    EXPECT_EQ(view.convertFromFrame(p), CPoint(150, 260));   // detached: unchanged
    view.attached(&parent);
    // Once attached, conversion goes through the parent: the frame point (150,260) maps to
    // (50,60), and converting back gives (150,260).
    EXPECT_EQ(view.convertFromFrame(p), CPoint(50, 60));
    EXPECT_EQ(view.convertToFrame(p), CPoint(150, 260));
    // The visible size comes from the parent and is smaller here than the view rect (10,10,80,80).
    EXPECT_EQ(view.visibleViewSize(), CRect(10, 10, 50, 50));
    view.removed(&parent);
}

TEST(View, AttributesCopyInAndOut)
{
    CView view{CRect()};
    const uint32_t value = 0x01020304;
    // Null data, a size of zero and a negative size are all refused; only a positive size with
    // data is stored.
    EXPECT_FALSE(view.setAttribute(kTag, 4, nullptr));
    EXPECT_FALSE(view.setAttribute(kTag, 0, &value));
    EXPECT_FALSE(view.setAttribute(kTag, -1, &value));
    ASSERT_TRUE(view.setAttribute(kTag, 4, &value));

    uint8_t small[3] = {};
    int32 size = 0;
    // A 3-byte buffer is too small for the stored 4 bytes and is refused. An 8-byte buffer
    // receives them, and size reports 4, not the buffer length.
    EXPECT_FALSE(view.getAttribute(kTag, 3, small, size));
    uint8_t large[8] = {};
    ASSERT_TRUE(view.getAttribute(kTag, 8, large, size));
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(large, &value, 4), 0);

    const char text[] = "a longer value";
    // Replacing the value with one of another size (15 bytes with the terminator) is accepted, and
    // getAttributeSize reports the new size.
    ASSERT_TRUE(view.setAttribute(kTag, int32(sizeof(text)), text));   // another size
    ASSERT_TRUE(view.getAttributeSize(kTag, size));
    EXPECT_EQ(size, int32(sizeof(text)));
    char back[32] = {};
    ASSERT_TRUE(view.getAttribute(kTag, 32, back, size));
    EXPECT_STREQ(back, text);

    // The second removal finds nothing to remove.
    EXPECT_TRUE(view.removeAttribute(kTag));
    EXPECT_FALSE(view.removeAttribute(kTag));
    EXPECT_FALSE(view.getAttributeSize(kTag, size));
}

TEST(View, ControllerIsFoundUpTheTreeAndGivenUpWithTheView)
{
    // Counts Controller destructions over both parts of the test.
    int deleted = 0;
    RecordingParent parent;
    Controller* const parentController = new Controller(&deleted);
    storeController(parent, parentController);
    CView* const child = new CView(CRect());
    child->attached(&parent);
    // With true the lookup climbs to the parent; with false only the view's own attribute counts,
    // and the child has none yet.
    EXPECT_EQ(child->controllerOf(true), parentController);
    EXPECT_EQ(child->controllerOf(false), nullptr);

    Controller* const own = new Controller(&deleted);
    storeController(*child, own);
    EXPECT_EQ(child->controllerOf(true), own);
    // Detaching and then releasing the last reference deletes the child together with its own
    // controller, so one destruction is counted.
    child->removed(&parent);
    child->release();
    EXPECT_EQ(deleted, 1);   // a plain controller is deleted

    // A reference-counted controller is released instead.
    CView* const other = new CView(CRect());
    CountedController* const counted = new CountedController();
    // The test holds its own reference before handing the controller over, so after the view
    // releases it the count drops back to 1 and the object survives.
    counted->retain();
    storeController(*other, counted);
    other->release();
    EXPECT_EQ(counted->referenceCount(), 1);
    // The test's own reference is the last one.
    counted->release();
}

TEST(View, ControllerEntryOfAnotherSizeThanAPointerIsSkipped)
{
    RecordingParent parent;
    int deleted = 0;
    Controller* const parentController = new Controller(&deleted);
    storeController(parent, parentController);
    // Seven bytes once read as a pointer with a garbage top byte, then released.
    for (const int32 size : {16, 7, 1}) {
        CView* const view = new CView(CRect());
        view->attached(&parent);
        const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7};
        view->setAttribute(kCViewControllerAttribute, size, bytes);
        EXPECT_EQ(view->controllerOf(false), nullptr) << size;
        EXPECT_EQ(view->controllerOf(true), parentController) << size;
        view->removed(&parent);
        view->release();   // must not release the bytes as a controller
    }
    // No Controller was destroyed by any of the released views.
    EXPECT_EQ(deleted, 0);
}

TEST(View, DrawShowsTheBackgroundAndCopiesShareIt)
{
    // Declared before the bitmap and the views, so it outlives them.
    FakePlatformScope platform;
    RecordingParent parent;
    CBitmap* const background = new CBitmap(8, 8);
    CView view(CRect(2, 3, 12, 13));
    view.setBackgroundBitmap(background);
    // The view takes a reference: 1 from new plus 1 held by the view makes 2. Setting a background
    // also marks the view dirty.
    EXPECT_EQ(background->referenceCount(), 2);
    EXPECT_TRUE(view.isDirty());
    // An attribute the clone is expected not to carry.
    view.setAttribute(kTag, 1, "x");
    view.attached(&parent);

    RecordingDrawContext context(CRect(0, 0, 50, 50));
    // Drawing records exactly one bitmap draw into the view rect (2,3,12,13), starting at source
    // offset (0,0), and leaves the view clean.
    view.drawRect(&context, CRect(0, 0, 50, 50));
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].kind, DrawCall::kDrawBitmap);
    EXPECT_EQ(context.calls[0].rect, CRect(2, 3, 12, 13));
    EXPECT_EQ(context.calls[0].sourceOffset, CPoint(0, 0));
    EXPECT_FALSE(view.isDirty());

    // The clone starts detached with a reference count of 1, has the same size, shares the bitmap
    // (count 3) and gets no attributes.
    CView* const copy = static_cast<CView*>(view.clone());
    EXPECT_FALSE(copy->isAttached());
    EXPECT_EQ(copy->parentView(), nullptr);
    EXPECT_EQ(copy->viewSize(), view.viewSize());
    EXPECT_EQ(copy->backgroundBitmap(), background);
    EXPECT_EQ(background->referenceCount(), 3);
    int32 size = 0;
    EXPECT_FALSE(copy->getAttributeSize(kTag, size));
    EXPECT_EQ(copy->referenceCount(), 1);
    copy->release();
    view.removed(&parent);
    // Clearing the background drops the view's reference, leaving only the test's own (1) for the
    // final release.
    view.setBackgroundBitmap(nullptr);
    EXPECT_EQ(background->referenceCount(), 1);
    background->release();
}

TEST(ControlInterfaces, DefaultsOfListenerAndController)
{
    // Overrides only valueChanged, so every other IController method keeps its default.
    struct OnlyValueChanged : IController
    {
        void valueChanged(CControl*) override {}
    } controller;
    // The defaults: modifierClicked answers 0, the edit and tag hooks do nothing, getTagForName
    // returns the fallback it is given (42), and getControlListener returns the controller itself.
    EXPECT_EQ(controller.modifierClicked(nullptr, kShift), 0);
    controller.beginEdit(nullptr);
    controller.endEdit(nullptr);
    controller.tagWillChange(nullptr);
    controller.tagDidChange(nullptr);
    EXPECT_EQ(controller.getTagForName("volume", 42), 42);
    EXPECT_EQ(controller.getControlListener("volume"), &controller);
    // The defaults never look at the attributes.
    alignas(16) static const unsigned char storage[64] = {};
    const UIAttributes& attributes = reinterpret_cast<const UIAttributes&>(storage);
    // createView and createSubController default to null, and verifyView hands back the view it
    // was given.
    EXPECT_EQ(controller.createView(attributes, nullptr), nullptr);
    CView view{CRect()};
    EXPECT_EQ(controller.verifyView(&view, attributes, nullptr), &view);
    EXPECT_EQ(controller.createSubController("sub", nullptr), nullptr);
}
