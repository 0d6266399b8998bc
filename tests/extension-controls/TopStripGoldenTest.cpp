// The top strip and the four read-outs over the generated panel, built as
// the bass editor places them and bound to a real bass effect at its first
// factory program.
#include "bass/RiDovada.h"
#include "bass/editor/ControlPlacements.h"
#include "extension-controls/CBitmapView.h"
#include "extension-controls/CFxParamDisplay.h"
#include "extension-controls/CTransparentHorizontalSlider.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "tests/axoutils/TempFolder.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/TestBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lattice;

namespace {

// The panel and handle images are read from the built bundle's resources.
const std::string kBuiltArtwork = std::string(AXO_BUNDLE_DIR) + "/RQ-7.bundle/Contents/Resources/";

// Copies a built image into the test bundle under the same name so the bitmap can be made from
// that resource name. Failures are recorded but the bitmap is returned anyway, and the caller
// releases it.
CBitmap* loadBuilt(CompactTest::TestBundle& bundle, const char* name)
{
    const std::vector<unsigned char> bytes = readBytes(kBuiltArtwork + name);
    EXPECT_TRUE(bundle.addFile(name, std::string(bytes.begin(), bytes.end()))) << name;
    auto* bitmap = new CBitmap(ResourceDescription(name));
    EXPECT_TRUE(bitmap->isLoaded()) << name;
    return bitmap;
}

TEST(TopStripGolden, TheStripAndReadOutsOverTheGeneratedPanelMatchTheGolden)
{
    createStandardFonts();
    CompactTest::TestBundle bundle;
    CBitmap* panel = loadBuilt(bundle, "bmp00229.bmp");
    CBitmap* shortHandle = loadBuilt(bundle, "bmp00231.png");
    CBitmap* longHandle = loadBuilt(bundle, "bmp00230.png");
    // Every rectangle below is derived from the panel, so its size is pinned first.
    ASSERT_EQ(panel->getWidth(), 420);
    ASSERT_EQ(panel->getHeight(), 260);
    // The effect at factory program 0 supplies the values that the sliders and read-outs show.
    RiDovada bass(nullptr);
    bass.setCurrentProgram(0);

    auto* frame = new CFrame(CRect(0, 0, panel->getWidth(), panel->getHeight()), nullptr, nullptr);
    frame->setBackgroundBitmap(panel);
    // The strip covers the top kTopStripHeight rows and repaints that part of the panel as its own
    // background, from offset (0, 0).
    const CRect stripRect(0, 0, panel->getWidth(), kTopStripHeight);
    auto* strip = new CViewContainer(stripRect, frame);
    strip->addViewWithMouseArea(new CBitmapView(stripRect, panel, CPoint(0, 0)), stripRect, false);
    // The placement table ends at the first entry with a negative tag.
    for (const ControlPlacement* p = kControlPlacements; p->tag >= 0; ++p) {
        if (p->kind == kShortSliderKind || p->kind == kLongSliderKind) {
            const bool isShort = p->kind == kShortSliderKind;
            CBitmap* handle = isShort ? shortHandle : longHandle;
            const int64_t width = isShort ? kShortSliderWidth : kLongSliderWidth;
            // Each slider is as high as its handle, and its travel runs from p->x to the right
            // edge minus the handle width, so the handle stays inside the rectangle.
            auto* slider = new CTransparentHorizontalSlider(CRect(p->x, p->y, p->x + width, p->y + handle->getHeight()),
                                                            nullptr, p->tag, p->x, p->x + width - handle->getWidth(),
                                                            handle, CPoint(0, 0), kLeft);
            slider->setTransparentHandle(true);
            slider->setValue(bass.getParameter(int32_t(p->tag)));
            strip->addViewWithMouseArea(slider, slider->getViewSizeRef(), true);
            slider->setContainerView(strip);
        } else if (p->kind == kValueDisplayKind) {
            // Read-outs draw the panel at their own position behind the text, take no mouse input,
            // and sit on the frame rather than the strip.
            auto* display = new CFxParamDisplay(CRect(p->x, p->y, p->x + kValueDisplayWidth, p->y + kValueDisplayHeight),
                                                nullptr, p->tag, panel, CPoint(p->x, p->y), &bass, 6);
            display->setMouseEnabled(false);
            display->setFont(kNormalFontSmall);
            display->setFontColor(CColor(10, 20, 20, 255));
            display->setValue(bass.getParameter(int32_t(p->tag)));
            frame->addView(display);
        }
    }
    // The strip joins the frame after the read-outs.
    frame->addView(strip);

    // The whole frame is drawn offscreen and compared with the stored golden image in the source
    // tree.
    COffscreenContext surface(frame, panel->getWidth(), panel->getHeight());
    frame->drawRect(&surface, CRect(0, 0, panel->getWidth(), panel->getHeight()));
    EXPECT_TRUE(LatticeTest::matchesGolden(
        CompactTest::snapshot(surface), std::string(AXO_SOURCE_DIR) + "/tests/extension-controls/golden/top-strip.png"));

    // The frame and each loaded bitmap are released, then the fonts made at the start are
    // destroyed.
    frame->release();
    panel->release();
    shortHandle->release();
    longHandle->release();
    destroyStandardFonts();
}

} // namespace
