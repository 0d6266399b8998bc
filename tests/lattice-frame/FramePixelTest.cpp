// A frame's tree drawn through the Quartz back end: backgrounds, clipping at
// a container's edge, a child's alpha and the focus ring, as real pixels.
#include "FrameTestViews.h"

#include "tests/support/QuartzCanvas.h"

namespace LatticeTest {
namespace {

// Fills its rectangle with one colour.
class ColourView : public CView
{
public:
    ColourView(const CRect& size, const CColor& colour) : CView(size), colour(colour) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(colour);
        context->drawRect(size, kDrawFilled);
        setDirty(false);
    }
    CColor colour;
};

TEST_F(FrameFixture, TheTreeDrawsWithClippingAlphaAndTheFocusRing)
{
    MacPlatformScope macPlatform;
    const CColor frameColour(40, 40, 40);
    frame->setBackgroundColor(frameColour);
    frame->setFocusDrawingEnabled(true);

    CViewContainer* const panel = new CViewContainer(CRect(10, 10, 70, 70));
    panel->setBackgroundColor(kBlueCColor);
    frame->addView(panel);
    CViewContainer* const inner = new CViewContainer(CRect(10, 10, 50, 50));
    inner->setBackgroundColor(kGreenCColor);
    inner->setAlphaValue(0.5f);
    panel->addView(inner);
    panel->addView(new ColourView(CRect(40, 40, 100, 50), kYellowCColor));   // runs past the panel

    ColourView* const focused = new ColourView(CRect(80, 10, 110, 30), kWhiteCColor);
    focused->setWantsFocus(true);
    frame->addView(focused);
    frame->setFocusView(focused);

    QuartzCanvas canvas(120, 80);
    platform->callback->platformDrawRect(&canvas.context(), CRect(0, 0, 120, 80));
    const RGBAImage image = canvas.snapshot();

    EXPECT_TRUE(pixelIs(image, 2, 2, frameColour));
    EXPECT_TRUE(pixelIs(image, 12, 12, kBlueCColor));              // the panel at (10, 10)
    EXPECT_TRUE(pixelIs(image, 25, 25, CColor(0, 128, 127)));      // half green over blue
    EXPECT_TRUE(pixelIs(image, 65, 55, kYellowCColor));            // the overhanging view ...
    EXPECT_TRUE(pixelIs(image, 75, 55, frameColour));              // ... is cut at the panel's edge
    EXPECT_TRUE(pixelIs(image, 79, 20, kRedCColor));               // the ring, 2 wide, outside the view
    EXPECT_TRUE(pixelIs(image, 78, 20, kRedCColor));
    EXPECT_TRUE(pixelIs(image, 77, 20, frameColour));
    EXPECT_TRUE(pixelIs(image, 81, 20, kWhiteCColor));
    EXPECT_TRUE(matchesGolden(image, std::string(AXO_SOURCE_DIR) + "/tests/lattice-frame/golden/frame-tree.png"));
}

} // namespace
} // namespace LatticeTest
