/*
 * Renders a fixed scene offscreen and compares its pixels with a stored golden image. The frame
 * holds a panel, and the panel holds an inner container with the custom-drawn SceneView plus a
 * badge whose background is a bitmap loaded by name from a test bundle. Drawing the frame into a
 * 160 x 120 offscreen context walks that whole tree. The standard fonts must exist before
 * SceneView draws its text, and they are destroyed only after the frame is released.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/TestBundle.h"

#include <gtest/gtest.h>

using namespace Lattice;
using namespace CompactTest;

namespace {

// Lines, a filled and framed rectangle, an ellipse and text in two fonts.
class SceneView : public CView
{
public:
    using CView::CView;
    void draw(CDrawContext* context) override
    {
        // Four lines from x 4 to x 60. Line i starts at y 4 + 4i and ends at 4 + 7i, so i = 3 runs
        // from (4, 16) to (60, 25), and each line slopes more than the one before.
        context->setFrameColor(CColor(240, 200, 60));
        for (int i = 0; i < 4; ++i) {
            context->moveTo(CPoint(4, 4 + i * 4));
            context->lineTo(CPoint(60, 4 + i * 4 + i * 3));
        }
        context->setFillColor(CColor(40, 90, 160));
        context->setFrameColor(CColor(255, 255, 255));
        context->drawRect(CRect(4, 24, 44, 48), kDrawFilledAndStroked);
        context->setFillColor(CColor(200, 60, 60));
        context->drawEllipse(CRect(50, 24, 90, 48), kDrawFilled);
        context->setFontColor(CColor(255, 255, 255));
        context->setFont(kNormalFontBig);
        context->drawString("RQ-7", CRect(4, 50, 100, 68), kLeftText, true);
        context->setFont(kNormalFontVerySmall, 0, kBoldFace);
        context->setFontColor(CColor(250, 220, 120));
        context->drawString("waveguide", CRect(4, 68, 100, 84), kRightText, true);
        // Leaves the view marked clean once it has drawn.
        setDirty(false);
    }
    CView* clone() const override { return new SceneView(*this); }
};

TEST(CompactScene, NestedContainersBitmapShapesAndTextMatchTheGolden)
{
    createStandardFonts();
    TestBundle bundle;
    // A transparent 24 x 24 image, the same size as the badge view it will fill.
    LatticeTest::RGBAImage disc = solidImage(24, 24, 0, 0, 0, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const int dx = x - 12, dy = y - 12;
            // Pixels within radius 11 of (12, 12) become green. Their alpha falls from 255 at the
            // centre to 255 - 121 * 2 = 13 at the rim; every other pixel stays transparent.
            if (dx * dx + dy * dy <= 121) {
                // Four bytes per pixel, in rows of 24 pixels.
                uint8_t* p = &disc.pixels[size_t(y * 24 + x) * 4];
                p[0] = 90;
                p[1] = 220;
                p[2] = 120;
                p[3] = uint8_t(255 - (dx * dx + dy * dy) * 2);
            }
        }
    ASSERT_TRUE(bundle.addImage("disc.png", disc));

    auto* frame = new CFrame(CRect(0, 0, 160, 120), nullptr, nullptr);
    frame->setBackgroundColor(CColor(30, 30, 36));
    auto* panel = new CViewContainer(CRect(8, 8, 152, 112), frame);
    panel->setBackgroundColor(CColor(60, 64, 72));
    frame->addView(panel);
    auto* inner = new CViewContainer(CRect(6, 6, 110, 94), frame);
    inner->setBackgroundColor(CColor(20, 24, 30));
    panel->addView(inner);
    // The scene view's origin lands at (14, 14) in the frame: the panel's 8 plus the inner
    // container's 6.
    inner->addView(new SceneView(CRect(0, 0, 104, 88)));
    auto* bitmap = new CBitmap(ResourceDescription("disc.png"));
    auto* badge = new CView(CRect(114, 10, 138, 34));
    badge->setBackgroundBitmap(bitmap);
    badge->setTransparent(true);
    // Drops the reference from new; from here on the test reaches the bitmap only through the
    // badge.
    bitmap->release();
    panel->addView(badge);

    COffscreenContext surface(frame, 160, 120, CColor(0, 0, 0));
    frame->drawRect(&surface, CRect(0, 0, 160, 120));
    EXPECT_TRUE(LatticeTest::matchesGolden(snapshot(surface),
                                           std::string(AXO_SOURCE_DIR) + "/tests/lattice-compact/golden/scene.png"));
    // Released before the standard fonts are destroyed, the reverse of the setup order.
    frame->release();
    destroyStandardFonts();
}

} // namespace
