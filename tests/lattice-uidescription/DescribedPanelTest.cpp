// A small panel described in a file, end to end: its bitmaps are PNGs in a
// bundle folder, the factory builds it under a controller, a frame draws it
// through the Quartz back end, a click reaches the controller, and the saved
// description builds the same tree again.
#include "lattice/controls/COptionMenu.h"
#include "lattice/core/CFrame.h"
#include "lattice/platform/mac/MacGlobals.h"
#include "lattice/uidescription/ViewCreators.h"
#include "tests/lattice-uidescription/CreatorTestSupport.h"
#include "tests/support/QuartzCanvas.h"
#include "tests/support/RecordingPlatformFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

using namespace Lattice;
using LatticeTest::RGBAImage;

namespace {

// --- the panel's pictures ---------------------------------------------------
struct Painter
{
    // Holds one RGBA picture with four bytes per pixel, every byte starting at 0, so any pixel
    // left unpainted is transparent black. The size is multiplied in size_t so that the product is
    // not formed in int.
    Painter(int width, int height)
    {
        image.width = width;
        image.height = height;
        image.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    }
    void set(int x, int y, const CColor& c)
    {
        // Writes outside the picture are dropped, so disc and line may reach past an edge and are
        // simply clipped there.
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            return;
        // Rows are stored one after another, four bytes per pixel. For example, pixel (2, 1) of a
        // picture 28 wide starts at byte (1 * 28 + 2) * 4 = 120.
        uint8_t* const p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
        p[3] = c.alpha;
    }
    void fill(int left, int top, int right, int bottom, const CColor& c)
    {
        // Right and bottom are exclusive. fill(5, 2, 9, 26) paints columns 5 to 8 and rows 2 to
        // 25.
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                set(x, y, c);
    }
    // Pixels whose centre lies within `radius` of (cx, cy).
    void disc(double cx, double cy, double radius, const CColor& c)
    {
        // Every pixel of the picture is tested against each disc, measuring from the pixel's
        // centre at x + 0.5. With a centre of 14 and a radius of 13, column 1 is painted because
        // its centre at 1.5 lies 12.5 away.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius)
                    set(x, y, c);
    }
    // A stroke of half-width `half` from (x0, y0) to (x1, y1).
    void line(double x0, double y0, double x1, double y1, double half, const CColor& c)
    {
        // length2 is the squared length of the segment. Dividing by it below turns the dot product
        // into a fraction of the segment.
        const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const double px = x + 0.5 - x0, py = y + 0.5 - y0;
                // t is the projection of the pixel centre onto the segment, clamped to 0..1.
                // Pixels beyond either end are then measured to that endpoint, which gives the
                // stroke round caps.
                const double t = std::clamp((px * dx + py * dy) / length2, 0.0, 1.0);
                if (std::hypot(px - t * dx, py - t * dy) <= half)
                    set(x, y, c);
            }
    }
    // The strip functions below return this member by value once painting is done.
    RGBAImage image;
};

// The pictures are painted in these colours, and the test's pixel checks compare against the same
// constants, so a check matches only where the painted colour reaches the canvas unchanged.
const CColor kKnobBody(43, 43, 48);
const CColor kKnobRim(96, 96, 104);
const CColor kPointer(240, 230, 200);
const CColor kSlot(24, 24, 28);
const CColor kLever(208, 208, 216);
const CColor kButtonBody(58, 58, 64);
const CColor kLedOff(80, 16, 16);
const CColor kLedOn(255, 48, 32);
const CColor kPanelEdge(20, 22, 26);
const CColor kPanelBevel(112, 120, 128);
const CColor kPanelFace(58, 63, 70);
// kMenuBack matches the description's "menu-back" colour #202428: 0x20, 0x24 and 0x28 are 32, 36
// and 40.
const CColor kMenuBack(32, 36, 40);

// kKnobSize matches the description's knob size "28, 28" and its height-of-one-image "28".
constexpr int kKnobSize = 28;
constexpr int kKnobFrames = 7;

// Seven frames from the minimum (pointing down-left) to the maximum (down-right).
RGBAImage knobStrip()
{
    // The frames are stacked vertically in one picture 28 wide and 7 * 28 = 196 tall.
    Painter p(kKnobSize, kKnobSize * kKnobFrames);
    for (int frame = 0; frame < kKnobFrames; ++frame) {
        // Each frame's centre sits at the middle of its own 28-pixel band. For frame 3 that is cy
        // = 3 * 28 + 14 = 98.
        const double cx = kKnobSize / 2.0, cy = frame * kKnobSize + kKnobSize / 2.0;
        // The body is drawn over the rim, leaving a ring 1.5 pixels wide in the rim colour.
        p.disc(cx, cy, 13, kKnobRim);
        p.disc(cx, cy, 11.5, kKnobBody);
        // The angle steps from -135 to +135 degrees in six steps of 45, so frame 3 is at 0.
        // Because x adds the sine and y subtracts the cosine, 0 points straight up and angles grow
        // clockwise.
        const double angle = (-135.0 + 270.0 * frame / (kKnobFrames - 1)) * 3.141592653589793 / 180;
        // The pointer runs from 3 to 10 pixels out from the centre, and its half-width of 1.3
        // makes it about three pixels thick.
        p.line(cx + 3 * std::sin(angle), cy - 3 * std::cos(angle), cx + 10 * std::sin(angle),
               cy - 10 * std::cos(angle), 1.3, kPointer);
    }
    return p.image;
}

// Three positions of a lever in a slot: top, middle, bottom.
RGBAImage switchStrip()
{
    // Three frames 14 wide and 28 tall, matching the description's sub-pixmaps="3" and
    // height-of-one-image="28".
    Painter p(14, 28 * 3);
    for (int frame = 0; frame < 3; ++frame) {
        const int top = frame * 28;
        // The slot covers columns 5 to 8 and rows top + 2 to top + 25 of each frame.
        p.fill(5, top + 2, 9, top + 26, kSlot);
        // The lever's top is at top + 2, top + 11 and top + 20 for frames 0, 1 and 2. With a
        // height of 6, the last lever ends on the slot's last row.
        const int lever = top + 2 + frame * 9;
        p.fill(1, lever, 13, lever + 6, kLever);
    }
    return p.image;
}

// Off above, on below: a body with an LED.
RGBAImage onOffPicture()
{
    // Two halves 14 tall, and the 26 by 14 button view shows one at a time.
    Painter p(26, 28);
    for (int half = 0; half < 2; ++half) {
        p.fill(0, half * 14, 26, half * 14 + 14, kButtonBody);
        // The LED is centred at (13, 7) within each half, with the unlit colour in the upper half
        // and the lit colour in the lower.
        p.disc(13, half * 14 + 7, 4, half ? kLedOn : kLedOff);
    }
    return p.image;
}

// Corners and edges of six pixels around a face that the nine parts stretch.
RGBAImage panelBackground()
{
    // A one-pixel edge surrounds a bevel that reaches inward to pixel 6, and the 12 by 12 face
    // sits in the middle. This fits the description's nine-part offsets of 6 on each side.
    Painter p(24, 24);
    p.fill(0, 0, 24, 24, kPanelEdge);
    p.fill(1, 1, 23, 23, kPanelBevel);
    p.fill(6, 6, 18, 18, kPanelFace);
    return p.image;
}

// --- the description ----------------------------------------------------------
const char* const kPanelText = R"(<?xml version="1.0" encoding="UTF-8"?>
<lattice-ui-description>
  <bitmaps>
    <bitmap name="back" path="back.png" nineparttiled-offsets="6, 6, 6, 6"/>
    <bitmap name="knob" path="knob.png"/>
    <bitmap name="lever" path="lever.png"/>
    <bitmap name="power" path="power.png"/>
  </bitmaps>
  <colors>
    <color name="label" rgb="#e8e0c8"/>
    <color name="menu-back" rgb="#202428"/>
  </colors>
  <control-tags>
    <control-tag name="cutoff" tag="1"/>
    <control-tag name="range" tag="2"/>
    <control-tag name="power" tag="3"/>
    <control-tag name="wave" tag="4"/>
  </control-tags>
  <template name="panel" class="CViewContainer" size="220, 80" bitmap="back">
    <view class="CAnimKnob" origin="16, 14" size="28, 28" bitmap="knob" height-of-one-image="28" control-tag="cutoff"/>
    <view class="CVerticalSwitch" origin="73, 14" size="14, 28" bitmap="lever" height-of-one-image="28" sub-pixmaps="3" control-tag="range"/>
    <view class="COnOffButton" origin="112, 21" size="26, 14" bitmap="power" control-tag="power"/>
    <view class="COptionMenu" origin="152, 20" size="56, 16" control-tag="wave" font="~ NormalFontSmall" font-color="label" back-color="menu-back" frame-color="#808890ff"/>
    <view class="CTextLabel" origin="6, 50" size="48, 14" title="CUTOFF" font="~ NormalFontSmaller" font-color="label" transparent="true" style-no-frame="true"/>
    <view class="CTextLabel" origin="56, 50" size="48, 14" title="RANGE" font="~ NormalFontSmaller" font-color="label" transparent="true" style-no-frame="true"/>
    <view class="CTextLabel" origin="101, 50" size="48, 14" title="POWER" font="~ NormalFontSmaller" font-color="label" transparent="true" style-no-frame="true"/>
    <view class="CTextLabel" origin="156, 50" size="48, 14" title="WAVE" font="~ NormalFontSmaller" font-color="label" transparent="true" style-no-frame="true"/>
  </template>
</lattice-ui-description>
)";

// Sets each control to its value from a table as the views are verified,
// fills the option menu, and records every value change it hears.
struct PanelValuesController : CBaseObject, IController
{
    // Each change is recorded as "tag=value". The click on the power button later yields "3=1".
    void valueChanged(CControl* control) override
    {
        changes.push_back(std::to_string(control->getTag()) + "=" + numberToString(control->getValue()));
    }
    // Runs for each view the description creates under this controller and returns the view
    // unchanged.
    CView* verifyView(CView* view, const UIAttributes&, IUIDescription*) override
    {
        // The entries go in before the value below is applied, so the menu already holds three
        // entries when it receives the value 1.
        if (COptionMenu* const menu = dynamic_cast<COptionMenu*>(view))
            for (const char* wave : {"Saw", "Square", "Pulse"})
                menu->addEntry(new CMenuItem(wave));
        if (CControl* const control = dynamic_cast<CControl*>(view)) {
            const auto found = values.find(control->getTag());
            if (found != values.end())
                control->setValue(found->second);
            // Untagged controls have tag -1 and are skipped, so the list gets one entry per tagged
            // control: four for this panel.
            if (control->getTag() != -1)
                listeners.push_back(control->getListener() == this);
        }
        return view;
    }
    // Keyed by the description's control tags: cutoff 1 gets 0.5, range 2 gets 1, power 3 gets 0
    // and wave 4 gets 1.
    std::map<int32, float> values = {{1, 0.5f}, {2, 1.f}, {3, 0.f}, {4, 1.f}};
    std::vector<std::string> changes;
    // One entry per tagged control, true when the controller is that control's listener.
    std::vector<bool> listeners;
};

// The class and every attribute its creators write back, then the children.
std::string viewTree(CView* view, IUIDescription* description, int depth = 0)
{
    // A view without a recorded creator is shown as "?" with no attributes, and its children are
    // still walked.
    const IViewCreator* const creator = UIViewFactory::creatorOf(view);
    // Each level of depth indents by two spaces.
    std::string text = std::string(size_t(depth) * 2, ' ') + (creator ? creator->getViewName() : "?");
    if (creator)
        for (const auto& [name, value] : UIDescTest::writeBack(view, creator->getViewName(), description))
            text += " " + name + "=\"" + value + "\"";
    text += "\n";
    // Children are visited in container order, so two trees compare equal only if their order
    // matches too.
    if (CViewContainer* const container = dynamic_cast<CViewContainer*>(view))
        for (int32 i = 0; i < container->childCount(); ++i)
            text += viewTree(container->childAt(i), description, depth + 1);
    return text;
}

// Pixels of the rectangle whose red, green and blue all exceed `level`:
// small antialiased text seldom reaches its full colour.
int countBrighter(const RGBAImage& image, const CRect& r, int level)
{
    // The rectangle's right and bottom are exclusive. The threshold 120 passes the label colour
    // (232, 224, 200) and the panel's own colours do not.
    int count = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const uint8_t* const p = image.at(x, y);
            if (p[0] > level && p[1] > level && p[2] > level)
                ++count;
        }
    return count;
}

class DescribedPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The creators must be registered before any description builds views.
        registerViewCreators();
        // Bitmaps named in the description are looked up in the Resources folder of this bundle.
        const std::string resources = folder.path("Panel.bundle/Contents/Resources");
        // mkdir makes one level at a time, so each parent folder is made before its child. An
        // ASSERT that fails here ends SetUp early.
        for (const char* part : {"Panel.bundle", "Panel.bundle/Contents", "Panel.bundle/Contents/Resources"})
            ASSERT_EQ(mkdir(folder.path(part).c_str(), 0755), 0);
        ASSERT_TRUE(LatticeTest::writeImageFile(resources + "/back.png", panelBackground()));
        ASSERT_TRUE(LatticeTest::writeImageFile(resources + "/knob.png", knobStrip()));
        ASSERT_TRUE(LatticeTest::writeImageFile(resources + "/lever.png", switchStrip()));
        ASSERT_TRUE(LatticeTest::writeImageFile(resources + "/power.png", onOffPicture()));
        const std::string bundle = folder.path("Panel.bundle");
        // The bundle path is turned into a directory URL. The URL is released as soon as the
        // bundle exists, since only the bundle is kept.
        CFURLRef const url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bundle.c_str()), CFIndex(bundle.size()), true);
        // pluginBundle holds this bundle until TearDown releases it.
        pluginBundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        ASSERT_NE(pluginBundle, nullptr);
        // The description file lies outside the bundle, beside it in the scratch folder.
        descriptionPath = folder.path("panel.uidesc");
        UIDescTest::writeFile(descriptionPath, kPanelText);
    }
    void TearDown() override
    {
        if (pluginBundle)
            CFRelease(pluginBundle);
        // Reset so that a later release does not act on a bundle that has already been released.
        pluginBundle = nullptr;
    }

    static void* parentView()
    {
        // Any non-null pointer serves as the frame's parent handle here. A static keeps it the
        // same and valid on every call.
        static int nativeParent = 1;
        return &nativeParent;
    }

    // The frame made last, drawn whole.
    RGBAImage draw()
    {
        // The canvas is 220 by 80, the panel's size, and the whole of it is drawn.
        LatticeTest::QuartzCanvas canvas(220, 80);
        // Draws through the platform frame created last, so it must follow a CFrame's
        // construction. After the second frame is made, it draws that one.
        LatticeTest::RecordingPlatformFrame::last()->callback->platformDrawRect(&canvas.context(),
                                                                                CRect(0, 0, 220, 80));
        return canvas.snapshot();
    }

    // Members are destroyed in reverse order, so the frame scope ends first and the scratch folder
    // last.
    UIDescTest::ScratchFolder folder;
    std::string descriptionPath;
    LatticeTest::MacPlatformScope macPlatform;
    LatticeTest::RecordingPlatformFrameScope frameScope;
};

TEST_F(DescribedPanel, BuildsDrawsAnswersAClickAndSavesTheSameTree)
{
    // The description is reference counted, and this test releases it itself once it has been
    // saved.
    UIDescription* const description = new UIDescription(ResourceDescription(descriptionPath.c_str()));
    ASSERT_TRUE(description->parse());
    PanelValuesController controller;
    // createView calls the controller's verifyView on each view it makes, which is what sets the
    // values and fills the menu.
    CView* const panel = description->createView("panel", &controller);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(controller.listeners, std::vector<bool>(4, true));   // every control with a tag reports to it

    // The frame has the panel's size, and adding the panel makes the frame the one draw() paints.
    CFrame* const frame = new CFrame(CRect(0, 0, 220, 80), parentView(), nullptr);
    frame->addView(panel);
    const RGBAImage image = draw();

    // Pixel (0, 0) and pixel (219, 79) are corners. Row 3 at x 110 falls in the stretched top
    // edge, where the bevel lies between the 1-pixel edge and the 6-pixel inset. Row 70 falls in
    // the stretched face.
    EXPECT_TRUE(LatticeTest::pixelIs(image, 0, 0, kPanelEdge));                 // the nine parts: corner, edge, stretched face
    EXPECT_TRUE(LatticeTest::pixelIs(image, 110, 3, kPanelBevel));
    EXPECT_TRUE(LatticeTest::pixelIs(image, 110, 70, kPanelFace));
    EXPECT_TRUE(LatticeTest::pixelIs(image, 219, 79, kPanelEdge));
    // A value of 0.5 over seven frames selects frame 3, whose pointer is straight up. The knob's
    // centre is (16 + 14, 14 + 14) = (30, 28). Eight pixels above it is pointer; eight below is
    // body.
    EXPECT_TRUE(LatticeTest::pixelIs(image, 30, 28 - 8, kPointer));             // the knob at 0.5 points up
    EXPECT_TRUE(LatticeTest::pixelIs(image, 30, 28 + 8, kKnobBody));
    // A value of 1 selects the last frame, whose lever starts 2 + 18 rows into the view. Column 80
    // is column 7 of the view, inside both the lever and the slot.
    EXPECT_TRUE(LatticeTest::pixelIs(image, 80, 14 + 2 + 18 + 3, kLever));      // the switch at its last position
    // Three rows into the slot the lever is absent in the last frame, so only the slot shows.
    EXPECT_TRUE(LatticeTest::pixelIs(image, 80, 14 + 2 + 3, kSlot));
    // The button's origin is (112, 21), so (125, 28) is (13, 7) in the view: the LED centre of the
    // upper, off half.
    EXPECT_TRUE(LatticeTest::pixelIs(image, 125, 28, kLedOff));                 // the button off
    // This is the CUTOFF label's rectangle. The band just below it must stay dark, which shows
    // that the text is not drawn past the label's height.
    EXPECT_GT(countBrighter(image, CRect(6, 50, 54, 64), 120), 20);      // the label's text ...
    EXPECT_EQ(countBrighter(image, CRect(6, 64, 54, 74), 120), 0);       // ... within its height
    // The menu's selected entry must show bright text. The menu-back colour remains at the
    // lower-left pixel checked next.
    EXPECT_GT(countBrighter(image, CRect(154, 22, 206, 34), 120), 20);   // the menu's entry
    EXPECT_TRUE(LatticeTest::pixelIs(image, 154, 33, kMenuBack));
    EXPECT_TRUE(LatticeTest::matchesGolden(image, std::string(UIDESC_GOLDEN_DIR) + "/described-panel.png"));

    // A click on the button reaches the controller and lights the LED.
    CPoint where(125, 28);
    LatticeTest::RecordingPlatformFrame* const platform = LatticeTest::RecordingPlatformFrame::last();
    // A press and release at the LED toggle the button from 0 to 1. The controller hears the
    // change once, as "3=1".
    platform->callback->platformOnMouseDown(where, kLButton);
    platform->callback->platformOnMouseUp(where, kLButton);
    EXPECT_EQ(controller.changes, std::vector<std::string>{"3=1"});
    // Redrawn, the button now shows the lower, lit half.
    EXPECT_TRUE(LatticeTest::pixelIs(draw(), 125, 28, kLedOn));

    // Saved and read again, the description builds the same tree, drawn alike.
    const std::string tree = viewTree(panel, description);
    // The tree is taken before the save and before the frame is closed, while panel is still in
    // use.
    const std::string savedPath = folder.path("saved.uidesc");
    ASSERT_TRUE(description->save(savedPath.c_str()));
    frame->close();
    description->release();

    // The saved file is read back and gets a fresh controller with the same table, so power is set
    // back to 0. That is why the second drawing can match the same golden picture as the first.
    UIDescription* const again = new UIDescription(ResourceDescription(savedPath.c_str()));
    ASSERT_TRUE(again->parse());
    PanelValuesController secondController;
    CView* const rebuilt = again->createView("panel", &secondController);
    ASSERT_NE(rebuilt, nullptr);
    // The rebuilt tree must give the same class names, written-back attributes and child order.
    EXPECT_EQ(viewTree(rebuilt, again), tree);
    CFrame* const secondFrame = new CFrame(CRect(0, 0, 220, 80), parentView(), nullptr);
    secondFrame->addView(rebuilt);
    // draw() now paints the second frame, which was made last.
    EXPECT_TRUE(LatticeTest::matchesGolden(draw(), std::string(UIDESC_GOLDEN_DIR) + "/described-panel.png"));
    secondFrame->close();
    again->release();
}

} // namespace
