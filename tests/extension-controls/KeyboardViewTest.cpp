/*
 * Tests a keyboard view that lays out one transparent control per key: white keys 20 wide, with
 * black keys 10 wide placed over their joints. Each key is tagged with its note number, and a
 * press reports value 1 and a release 0 to the listener. The fixture builds four coded key
 * pictures whose differing codes let a sampled pixel tell which picture drew it, and a helper adds
 * a keyboard to the frame.
 */
#include "extension-controls/CKeyboardView.h"
#include "lattice-compact/CBitmap.h"
#include "tests/compact-support/RecordingListener.h"
#include "tests/extension-controls/HostedFrameFixture.h"

using namespace ExtensionTest;

namespace {

class KeyboardView : public HostedFrameTest
{
protected:
    KeyboardView()
        : whiteRight(makeCodedBitmap(20, 30, 2, 1)), between(makeCodedBitmap(20, 30, 2, 3)),
          whiteLeft(makeCodedBitmap(20, 30, 2, 5)), black(makeCodedBitmap(10, 30, 2, 7))
    {
    }
    ~KeyboardView() override
    {
        whiteRight->release();
        between->release();
        whiteLeft->release();
        black->release();
    }
    CKeyboardView* keyboard(CRect size, int64_t offset = 0, CBitmap* blackKey = nullptr)
    {
        auto* view = new CKeyboardView(size, &keys, offset, frame, whiteRight, between, whiteLeft,
                                       blackKey ? blackKey : black);
        frame->addView(view);
        return view;
    }

    CBitmap* whiteRight;
    CBitmap* between;
    CBitmap* whiteLeft;
    CBitmap* black;
    RecordingListener keys;
};

TEST_F(KeyboardView, AnOctaveOfKeysAdvancesBySemitone)
{
    CKeyboardView* view = keyboard(CRect(0, 0, 150, 30));
    // White keys step by 20 and each black key starts 5 before the next white: C at 0, C# at 15, D
    // at 20 and so on. The next C at 140 has only 10 pixels of room but is still laid out.
    const CCoord lefts[] = {0, 15, 20, 35, 40, 60, 75, 80, 95, 100, 115, 120, 140};
    ASSERT_EQ(view->childCount(), 13);
    for (int i = 0; i < 13; ++i) {
        auto* key = dynamic_cast<CControl*>(view->childAt(i));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->getViewSizeRef().left, lefts[i]) << i;
        EXPECT_EQ(key->getViewSizeRef().height(), 30);
        EXPECT_EQ(key->getTag(), 36 + i);
        EXPECT_TRUE(key->isTransparent());
    }
    EXPECT_EQ(view->childAt(1)->getViewSizeRef().width(), 10) << "a black key";
}

TEST_F(KeyboardView, NarrowKeyboardsAndRepeatedNotes)
{
    // A keyboard 3 pixels wide still gets one key; at 2 pixels it gets none.
    EXPECT_EQ(keyboard(CRect(0, 0, 3, 30))->childCount(), 1);
    EXPECT_EQ(keyboard(CRect(0, 0, 2, 30))->childCount(), 0);

    CKeyboardView* view = keyboard(CRect(0, 0, 150, 30), 5);
    CView* first = view->childAt(0);
    // The tag is the note plus the offset, 36 + 5 = 41; asking again for the note already shown
    // keeps the same child objects.
    view->setFirstNote(36);
    EXPECT_EQ(view->childAt(0), first) << "the same note keeps its keys";
    EXPECT_EQ(dynamic_cast<CControl*>(first)->getTag(), 41);
    view->setFirstNote(40);  // E: a white key with the black on its left
    EXPECT_EQ(dynamic_cast<CControl*>(view->childAt(0))->getTag(), 45);
    // Layout follows the note, not the tag: after E the next key, F, is white and sits at 20, with
    // no black key between them.
    EXPECT_EQ(view->childAt(1)->getViewSizeRef().left, 20);
}

TEST_F(KeyboardView, AKeyReportsItsPressAndRelease)
{
    keyboard(CRect(0, 0, 150, 30));
    CPoint at(5, 10);
    frame->onMouseDown(at, kLButton);
    frame->onMouseUp(at, kLButton);
    ASSERT_EQ(keys.changes.size(), 2u);
    EXPECT_EQ(dynamic_cast<CControl*>(keys.changes[0].control)->getTag(), 36);
    EXPECT_FLOAT_EQ(keys.changes[0].value, 1.0f);
    EXPECT_FLOAT_EQ(keys.changes[1].value, 0.0f);
}

// Keys are the keyboard's children, so they lie in its own coordinates: a
// keyboard away from its parent's origin shows them from its own left and
// takes presses there.
TEST_F(KeyboardView, AwayFromTheOriginTheKeysDrawAndTakePressesWhereTheKeyboardIs)
{
    CKeyboardView* view = keyboard(CRect(30, 20, 180, 50));
    EXPECT_EQ(view->childAt(0)->getViewSizeRef(), CRect(0, 0, 20, 30));
    COffscreenContext surface(frame, 400, 300);
    frame->drawRect(&surface, CRect(0, 0, 400, 300));
    const auto image = snapshot(surface);
    struct Case
    {
        int x, y;       // frame pixel
        int k, sx, sy;  // key picture and its source point
    };
    // C from x 30, its black neighbour on top from 45, the next C at 170.
    const Case cases[] = {{32, 25, 1, 2, 5}, {47, 30, 7, 2, 10}, {172, 49, 1, 2, 29}};
    for (const Case& c : cases) {
        const SourcePoint p = sourceAt(image, c.x, c.y);
        EXPECT_TRUE(p.coded) << c.x << "," << c.y;
        EXPECT_EQ(p.k, c.k) << c.x << "," << c.y;
        EXPECT_EQ(p.x, c.sx) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.sy) << c.x << "," << c.y;
    }
    EXPECT_FALSE(sourceAt(image, 28, 25).coded) << "nothing left of the keyboard";

    struct Press
    {
        CCoord x, y;
        int64_t tag;
    };
    // Presses map the same way: keyboard x 3 is the C, 36; x 17 at row 5 is the black key, 37; x
    // 142 is the next C, 48.
    for (const Press& press : {Press{33, 45, 36}, Press{47, 25, 37}, Press{172, 30, 48}}) {
        keys.changes.clear();
        CPoint at(press.x, press.y);
        frame->onMouseDown(at, kLButton);
        frame->onMouseUp(at, kLButton);
        ASSERT_EQ(keys.changes.size(), 2u) << press.x;
        EXPECT_EQ(keys.changes[0].control->getTag(), press.tag) << press.x;
        EXPECT_FLOAT_EQ(keys.changes[0].value, 1.0f);
        EXPECT_FLOAT_EQ(keys.changes[1].value, 0.0f);
    }
}

} // namespace
