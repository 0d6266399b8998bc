/*
 * Renders small scenes through a QuartzCanvas and checks pixels read from its snapshot. PanelView
 * acts as a container: it fills its own rectangle, moves the context offset to its top-left
 * corner, and draws each child clipped to both the child and its own clip. Nested views therefore
 * land at summed offsets, and children that overhang their parent are cut at its edge.
 * checkerboard builds a bitmap with known cell colours, so positions can be read back from single
 * pixels. The second test draws a gradient, a path, shapes, a bitmap and text into one canvas and
 * compares the result with a stored golden image.
 */
#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/core/CGraphicsPath.h"
#include "lattice/core/CView.h"
#include "lattice/core/LatticeGlobals.h"
#include "tests/support/QuartzCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Lattice;
using LatticeTest::MacPlatformScope;
using LatticeTest::pixelIs;
using LatticeTest::QuartzCanvas;
using LatticeTest::RGBAImage;

namespace {

// Draws a colour over its rectangle, then its children in its own
// coordinates, each clipped to itself, as a container does.
class PanelView : public CView
{
public:
    PanelView(const CRect& size, const CColor& color) : CView(size), color(color) {}
    ~PanelView() override
    {
        for (CView* child : children)
            child->release();
    }

    // Keeps the caller's reference rather than taking a new one; the destructor releases it, so
    // releasing the root frees the whole tree.
    void add(CView* child)
    {
        children.push_back(child);
        child->attached(this);
    }
    void removeAll()
    {
        // Each child is told of its removal but stays in the list, so the destructor still
        // releases it afterwards.
        for (CView* child : children)
            child->removed(this);
    }

    void drawRect(CDrawContext* context, const CRect& updateRect) override
    {
        context->setFillColor(color);
        context->drawRect(size, kDrawFilled);
        // Offset and clip are saved so that the parent's state comes back unchanged after the
        // children, whatever they set.
        const CPoint savedOffset = context->getOffset();
        const CRect savedClip = context->getClipRect();
        context->setOffset(CPoint(savedOffset.x + size.left, savedOffset.y + size.top));
        for (CView* child : children) {
            CRect clip = child->viewSize();
            // The child's rectangle is in this view's coordinates, but the saved clip is in the
            // parent's, so the clip is shifted by this view's top-left before intersecting. For
            // the overhanging panel, the panel's clip (10, 10, 50, 30) becomes (0, 0, 40, 20), and
            // (30, 5, 80, 15) bound to it gives (30, 5, 40, 15), which is (40, 15, 50, 25) on the
            // canvas.
            CRect outer = savedClip;
            outer.offset(-size.left, -size.top);
            clip.bound(outer);
            context->setClipRect(clip);
            child->drawRect(context, updateRect);
        }
        context->setOffset(savedOffset);
        context->setClipRect(savedClip);
    }

private:
    CColor color;
    // Children in drawing order, so later ones paint over earlier ones.
    std::vector<CView*> children;
};

// A checkerboard of two colours in cells of `cell` pixels.
CBitmap* checkerboard(int size, int cell, const CColor& a, const CColor& b)
{
    CBitmap* const bitmap = new CBitmap(size, size);
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, false);
    // A do/while is used because the access starts on the first pixel, so the body must run before
    // the first advance. With cell 4, pixel (5, 2) gives 1 + 0, which is odd, so it takes colour
    // b.
    do {
        const bool even = ((access->getX() / cell) + (access->getY() / cell)) % 2 == 0;
        access->setColor(even ? a : b);
    } while (access->advance());
    access->release();
    return bitmap;
}

struct QuartzScene : ::testing::Test
{
    // Held for each test's whole lifetime, so the platform setup spans all drawing and the canvas.
    MacPlatformScope platform;
};

} // namespace

TEST_F(QuartzScene, ViewTreeDrawsEachViewAtItsPlaceInsideItsParent)
{
    CBitmap* const board = checkerboard(8, 4, kRedCColor, kGreenCColor);
    PanelView* const root = new PanelView(CRect(0, 0, 60, 40), kBlackCColor);
    PanelView* const panel = new PanelView(CRect(10, 10, 50, 30), kBlueCColor);
    PanelView* const overhanging = new PanelView(CRect(30, 5, 80, 15), kYellowCColor);   // beyond its parent
    CView* const picture = new CView(CRect(2, 2, 10, 10));
    picture->setBackgroundBitmap(board);
    board->release();
    root->add(panel);
    panel->add(picture);
    panel->add(overhanging);

    QuartzCanvas canvas(60, 40);
    // Drawing the root walks the whole tree. The picture sits at (2, 2) inside the panel, so its
    // first 4-pixel cell covers (12, 12) to (16, 16) on the canvas.
    root->drawRect(&canvas.context(), CRect(0, 0, 60, 40));
    const RGBAImage image = canvas.snapshot();
    EXPECT_TRUE(pixelIs(image, 5, 5, kBlackCColor, 2));      // the root
    EXPECT_TRUE(pixelIs(image, 11, 11, kBlueCColor, 2));     // the panel at (10, 10)
    EXPECT_TRUE(pixelIs(image, 12, 12, kRedCColor, 2));      // the picture's first cell at (12, 12)
    EXPECT_TRUE(pixelIs(image, 16, 12, kGreenCColor, 2));
    EXPECT_TRUE(pixelIs(image, 16, 16, kRedCColor, 2));
    EXPECT_TRUE(pixelIs(image, 20, 20, kBlueCColor, 2));     // past the picture
    EXPECT_TRUE(pixelIs(image, 45, 20, kYellowCColor, 2));   // the overhanging panel ...
    EXPECT_TRUE(pixelIs(image, 55, 20, kBlackCColor, 2));    // ... is cut at its parent's edge
    EXPECT_TRUE(pixelIs(image, 45, 12, kBlueCColor, 2));

    // Children are told of their removal before the root's release frees the tree from the top
    // down.
    panel->removeAll();
    root->removeAll();
    root->release();
}

TEST_F(QuartzScene, SmallSceneMatchesItsGolden)
{
    constexpr int kWidth = 160;
    constexpr int kHeight = 100;
    QuartzCanvas canvas(kWidth, kHeight);
    CGDrawContext& context = canvas.context();

    // A vertical gradient behind everything.
    CGraphicsPath* const background = context.createGraphicsPath();
    background->addRect(CRect(0, 0, kWidth, kHeight));
    // Stops at 0 and 1 span the whole gradient, and the points (0, 0) and (0, kHeight) make it run
    // from top to bottom.
    CGradient* const gradient = background->createGradient(0, 1, CColor(40, 40, 60), CColor(20, 90, 160));
    context.fillLinearGradient(background, *gradient, CPoint(0, 0), CPoint(0, kHeight));
    gradient->release();
    background->release();

    // A rounded panel, filled half transparent and outlined.
    context.setDrawMode(kAntiAliasing);
    CGraphicsPath* const panel = context.createGraphicsPath();
    panel->addRoundRect(CRect(8, 8, 100, 52), 8);
    context.setFillColor(CColor(255, 255, 255, 60));
    context.drawGraphicsPath(panel, kPathFilled);
    context.setFrameColor(kWhiteCColor);
    context.setLineWidth(2);
    // The 2-pixel outline follows the same path after the fill, so it is drawn over the fill's
    // edge.
    context.drawGraphicsPath(panel, kPathStroked);
    panel->release();

    // Shapes.
    context.setLineWidth(1);
    context.setFillColor(kYellowCColor);
    context.drawEllipse(CRect(16, 16, 44, 44), kDrawFilled);
    context.setFillColor(kMagentaCColor);
    // A filled arc from 0 to 270 degrees leaves one quarter of its rectangle unpainted.
    context.drawArc(CRect(52, 16, 80, 44), 0, 270, kDrawFilled);

    // A bitmap.
    CBitmap* const board = checkerboard(32, 8, kRedCColor, kWhiteCColor);
    // The target rectangle is 32 by 32, the same as the board, so the bitmap is drawn unscaled.
    context.drawBitmap(board, CRect(116, 12, 148, 44));
    board->release();

    // Text.
    context.setFont(kNormalFontBig);
    context.setFontColor(kWhiteCColor);
    context.drawStringInRect("Lattice", CRect(8, 60, 152, 92), kCenterText);

    const RGBAImage image = canvas.snapshot();
    // The golden file is looked up in the directory named by the LATTICE_GOLDEN_DIR build
    // definition.
    EXPECT_TRUE(LatticeTest::matchesGolden(image, std::string(LATTICE_GOLDEN_DIR) + "/quartz-scene.png", 3));
}
