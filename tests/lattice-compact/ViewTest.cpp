/*
 * Tests a bare CView and a RecordingView that logs its calls. The tests cover the attribute store
 * keyed by four-character codes, wheel direction, hit testing and view size, visibility and
 * cloning, and what an unattached view answers. Each test builds its own view and needs no frame.
 */
#include "lattice-compact/CView.h"
#include "tests/compact-support/RecordingView.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Lattice;
using CompactTest::CallLog;
using CompactTest::RecordingView;

namespace {

// Packs four characters into one ID, with the first character in the highest byte.
constexpr CViewAttributeID fourCC(const char (&code)[5])
{
    return CViewAttributeID(code[0]) << 24 | CViewAttributeID(code[1]) << 16 | CViewAttributeID(code[2]) << 8 |
           CViewAttributeID(code[3]);
}

TEST(CompactViewAttributes, GrowKeepTheLargerSizeRemoveAndRefuseNullData)
{
    CView view(CRect(0, 0, 10, 10));
    const char text[] = "abcdef";
    // Stores only the first 4 bytes of the text.
    EXPECT_TRUE(view.setAttribute(fourCC("test"), 4, text));
    int64_t size = 0;
    EXPECT_TRUE(view.getAttributeSize(fourCC("test"), size));
    EXPECT_EQ(size, 4);

    // Seven bytes include the terminating zero, so the buffer reads back as a complete C string.
    EXPECT_TRUE(view.setAttribute(fourCC("test"), 7, text));  // grows
    char buffer[16] = {};
    EXPECT_TRUE(view.getAttribute(fourCC("test"), sizeof(buffer), buffer, size));
    EXPECT_EQ(size, 7);
    EXPECT_STREQ(buffer, "abcdef");

    // Only the first two stored bytes are overwritten and the rest of the old data remains, so
    // only those two bytes are compared.
    EXPECT_TRUE(view.setAttribute(fourCC("test"), 2, "xy"));  // the larger buffer and size stay
    EXPECT_TRUE(view.getAttributeSize(fourCC("test"), size));
    EXPECT_EQ(size, 7);
    // Fails because the stored size, 7, exceeds the 6-byte buffer.
    EXPECT_FALSE(view.getAttribute(fourCC("test"), 6, buffer, size));  // too small a buffer
    EXPECT_TRUE(view.getAttribute(fourCC("test"), sizeof(buffer), buffer, size));
    EXPECT_EQ(std::string(buffer, 2), "xy");

    // A null pointer with a nonzero size is refused and nothing is stored. A zero size with null
    // is accepted and creates the entry.
    EXPECT_FALSE(view.setAttribute(fourCC("null"), 4, nullptr));
    EXPECT_FALSE(view.getAttributeSize(fourCC("null"), size));
    EXPECT_TRUE(view.setAttribute(fourCC("zero"), 0, nullptr));

    EXPECT_TRUE(view.removeAttribute(fourCC("test")));
    // A second removal finds nothing and returns false.
    EXPECT_FALSE(view.removeAttribute(fourCC("test")));
    EXPECT_FALSE(view.getAttributeSize(fourCC("test"), size));
    EXPECT_TRUE(view.getAttributeSize(fourCC("zero"), size));
}

TEST(CompactView, WheelOnTheHorizontalAxisIsNegatedWithoutShift)
{
    CallLog log;
    RecordingView view(CRect(0, 0, 10, 10), "v", &log);
    const float distance = 2.0f;
    // In the logged lines the last number is the modifier set, which is 16 for the call that
    // passes kShift.
    view.onWheelOnAxis(CPoint(1, 1), kMouseWheelAxisX, distance, 0);
    view.onWheelOnAxis(CPoint(1, 1), kMouseWheelAxisX, distance, kShift);
    view.onWheelOnAxis(CPoint(1, 1), kMouseWheelAxisY, distance, 0);
    EXPECT_EQ(log.all(), (std::vector<std::string>{"v.wheel -2.000000 1,1 0", "v.wheel 2.000000 1,1 16",
                                                   "v.wheel 2.000000 1,1 0"}));
}

TEST(CompactView, HitTestIncludesEveryEdgeAndSizeLeavesTheMouseArea)
{
    CView view(CRect(10, 10, 20, 20));
    EXPECT_TRUE(view.hitTest(CPoint(20, 20), 0));
    EXPECT_FALSE(view.hitTest(CPoint(21, 20), 0));
    // Changing the view size leaves the mouse area as it was but marks the view dirty.
    view.setViewSize(CRect(0, 0, 50, 50));
    EXPECT_EQ(view.mouseArea(), CRect(10, 10, 20, 20));
    EXPECT_TRUE(view.isDirty());
    // Edges count: a rectangle whose corner touches (50, 50) intersects, but one starting at 51
    // does not.
    EXPECT_TRUE(view.intersectsRect(CRect(50, 50, 60, 60)));  // touching counts
    EXPECT_FALSE(view.intersectsRect(CRect(51, 0, 60, 60)));
}

TEST(CompactView, VisibilityMarksDirtyOnlyOnChangeAndACloneIsVisibleAndDetached)
{
    RecordingView view(CRect(0, 0, 10, 10), "v", nullptr);
    // The view is already visible, so nothing changes and it is not marked dirty.
    view.setVisible(true);
    EXPECT_FALSE(view.isDirty());
    view.setVisible(false);
    EXPECT_TRUE(view.isDirty());
    view.setAttribute(fourCC("attr"), 3, "abc");
    view.setAutosizeFlags(kAutosizeLeft | kAutosizeBottom);
    // The clone is visible even though the source is hidden, and it starts detached and clean. It
    // keeps the source's autosize flags and attributes.
    CView* copy = view.clone();
    EXPECT_TRUE(copy->isVisible());
    EXPECT_FALSE(copy->isAttachedView());
    EXPECT_FALSE(copy->isDirty());
    EXPECT_EQ(copy->autosizeFlags(), kAutosizeLeft | kAutosizeBottom);
    int64_t size = 0;
    EXPECT_TRUE(copy->getAttributeSize(fourCC("attr"), size));
    EXPECT_EQ(size, 3);
    copy->release();
}

TEST(CompactView, ClassNamesAndInvalidationNeedAttachment)
{
    CView view(CRect(0, 0, 10, 10));
    EXPECT_TRUE(view.matchesClassName("CView"));
    EXPECT_FALSE(view.matchesClassName("CViewContainer"));
    view.invalidateRect(CRect(0, 0, 5, 5));  // neither parent nor frame: nothing to reach
    EXPECT_EQ(view.editor(), nullptr);
    // The view is not attached, so removal reports false. The first attach succeeds and a second
    // one is refused.
    EXPECT_FALSE(view.removed(nullptr));
    EXPECT_TRUE(view.attached(nullptr));
    EXPECT_FALSE(view.attached(nullptr));
    // An unattached view has an empty visible area.
    EXPECT_EQ(view.visibleViewSize(), CRect(0, 0, 0, 0));
}

} // namespace
