/*
 * Tests a dialog panel that loads its own picture, and its buttons' pictures, by resource id from
 * a test bundle, and sizes itself and the buttons to whatever loads. The panel builds controls
 * with itself as their listener and forwards their changes to its owner. When modal, it leaves the
 * frame once a control carrying its close tag reports. The bundle images use the coded form, so a
 * drawn pixel names its source point and the image it came from.
 */
#include "extension-controls/CAnimatedFader.h"
#include "extension-controls/CBitmapView.h"
#include "extension-controls/CDialogPanel.h"
#include "extension-controls/CTextEditValue.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CButton.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/COptionMenu.h"
#include "lattice-compact/CSlider.h"
#include "lattice-compact/CSplashScreen.h"
#include "tests/compact-support/TestBundle.h"
#include "tests/extension-controls/PollingFixture.h"

using namespace ExtensionTest;

namespace {

// A picture for the bundle in the coded form: red x, green y, blue k.
LatticeTest::RGBAImage codedImage(int width, int height, int k)
{
    // Each pixel stores x, y and k in red, green and blue, each cut to 8 bits, so x and y wrap at
    // 256.
    LatticeTest::RGBAImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(k);
            p[3] = 255;
        }
    return image;
}

class DialogPanelTest : public PollingTest
{
protected:
    DialogPanelTest()
    {
        createStandardFonts();
        // Bundle ids 300 to 303 name these four images. The picture for id 301 is 30 x 40, which a
        // two-state button shows as 30 x 20.
        EXPECT_TRUE(bundle.addImage("bmp00300.png", codedImage(160, 90, 11)));
        EXPECT_TRUE(bundle.addImage("bmp00301.png", codedImage(30, 40, 12)));  // two button states
        EXPECT_TRUE(bundle.addImage("bmp00302.png", codedImage(10, 10, 13)));  // a handle
        EXPECT_TRUE(bundle.addImage("bmp00303.png", codedImage(200, 40, 14)));  // a fader track
    }
    TestBundle bundle;
};

TEST_F(DialogPanelTest, PictureSizesThePanelAndShowsThrough)
{
    CDialogPanel plain(CRect(20, 30, 120, 80), nullptr, frame, 0, false);
    EXPECT_EQ(plain.picture(), nullptr);
    EXPECT_EQ(plain.getViewSizeRef(), CRect(20, 30, 120, 80));

    // Id 300 loads the 160 x 90 picture, which resizes the panel from its corner to (20, 30, 180,
    // 120).
    auto* panel = new CDialogPanel(CRect(20, 30, 25, 35), nullptr, frame, 300, false);
    ASSERT_NE(panel->picture(), nullptr);
    EXPECT_EQ(panel->getViewSizeRef(), CRect(20, 30, 180, 120));
    box->addView(panel);
    COffscreenContext surface(frame, 400, 300);
    frame->drawRect(&surface, CRect(0, 0, 400, 300));
    // The probe lies 7 right and 5 down into the panel, so it shows the picture's point (7, 5)
    // with k 11.
    const SourcePoint p = sourceAt(snapshot(surface), int(kBoxX + 20 + 7), int(kBoxY + 30 + 5));
    EXPECT_TRUE(p.coded);
    EXPECT_EQ(p.k, 11);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 5);
}

// Any id from 0 on names a picture for a button, any id above 0 one for the
// panel; a picture that names no resource is an empty bitmap, which sizes
// what it is given to to nothing but is made and added all the same.
TEST_F(DialogPanelTest, PictureIdsThatLoadNothingStillMakeTheButtonAndTheBitmapView)
{
    // Setting bit 32 gives an id whose low 32 bits are 300. If the id were cut to 300, it would
    // load the 160 x 90 picture instead of an empty one.
    const int64_t beyondAnyResource = int64_t(1) << 32 | 300;  // not cut to 300
    struct Case
    {
        int64_t id;
        bool buttonMade;
        CRect buttonRect;    // from (5, 5, 6, 6)
        bool panelPicture;   // and its bitmap view
        CRect panelSize;     // from (20, 30, 120, 80)
        CCoord pictureWidth;
    };
    // Id -1 makes no button and leaves the rectangle untouched. Id 0 makes a button with an empty
    // bitmap, which shrinks the rectangle to its corner. Id 301 gives a 30 x 20 button, and sizes
    // a panel to 30 x 40 with its bitmap view.
    const Case cases[] = {
        {-1, false, CRect(5, 5, 6, 6), false, CRect(20, 30, 120, 80), 0},
        {0, true, CRect(5, 5, 5, 5), false, CRect(20, 30, 120, 80), 0},
        {301, true, CRect(5, 5, 35, 25), true, CRect(20, 30, 50, 70), 30},
        {399, true, CRect(5, 5, 5, 5), true, CRect(20, 30, 20, 30), 0},
        {beyondAnyResource, true, CRect(5, 5, 5, 5), true, CRect(20, 30, 20, 30), 0},
    };
    for (const Case& c : cases) {
        auto* holder = new CDialogPanel(CRect(0, 0, 300, 200), nullptr, frame, -1, false);
        CRect rect(5, 5, 6, 6);
        COnOffButton* const button = holder->addOnOffButton(rect, 1, c.id, 0, false);
        EXPECT_EQ(button != nullptr, c.buttonMade) << c.id;
        EXPECT_EQ(rect, c.buttonRect) << c.id;
        EXPECT_EQ(holder->childCount(), c.buttonMade ? 1 : 0) << c.id;
        if (button) {
            EXPECT_EQ(holder->childAt(0), button) << c.id;
            EXPECT_EQ(button->getViewSizeRef(), c.buttonRect) << c.id;
            ASSERT_NE(button->backgroundBitmap(), nullptr) << c.id;
            EXPECT_EQ(button->backgroundBitmap()->isLoaded(), c.id == 301) << c.id;
            // No reference beyond the button's own is left on the bitmap.
            EXPECT_EQ(button->backgroundBitmap()->getNbReference(), 1) << "the button's own reference";
        }
        holder->release();

        auto* panel = new CDialogPanel(CRect(20, 30, 120, 80), nullptr, frame, c.id, false);
        EXPECT_EQ(panel->picture() != nullptr, c.panelPicture) << c.id;
        EXPECT_EQ(panel->getViewSizeRef(), c.panelSize) << c.id;
        EXPECT_EQ(panel->childCount(), c.panelPicture ? 1 : 0) << c.id;
        // With an empty picture, the bitmap view is still the panel's one child, with zero width
        // and the panel's zero height.
        if (panel->picture() && panel->childCount() == 1) {
            auto* const view = dynamic_cast<CBitmapView*>(panel->childAt(0));
            ASSERT_NE(view, nullptr) << c.id;
            EXPECT_EQ(view->getViewSizeRef(), CRect(0, 0, c.pictureWidth, c.panelSize.height())) << c.id;
            EXPECT_EQ(view->backgroundBitmap(), panel->picture()) << c.id;
            EXPECT_EQ(panel->picture()->getWidth(), c.pictureWidth) << c.id;
        }
        panel->release();
    }
}

// The form without a background: the fourth argument goes unused (a null or
// any other pointer), the panel keeps its size and its own background colour,
// goes modal when asked, and its close tag closes it.
TEST_F(DialogPanelTest, TheFormWithoutBackgroundKeepsItsSizeAndWorksAsADialog)
{
    // The address of this int goes to the pointer form of the constructor; the expected results
    // are the same as with nullptr.
    const int unused = 300;  // would name the picture, were it an id
    for (bool givenNull : {true, false}) {
        listener.tags.clear();
        // The final true makes the panel the frame's modal view as soon as it is constructed.
        auto* panel = givenNull ? new CDialogPanel(CRect(20, 30, 120, 80), &listener, frame, nullptr, true)
                                : new CDialogPanel(CRect(20, 30, 120, 80), &listener, frame, &unused, true);
        EXPECT_EQ(frame->modalView(), panel);
        EXPECT_EQ(panel->picture(), nullptr);
        EXPECT_EQ(panel->childCount(), 0);
        EXPECT_EQ(panel->getViewSizeRef(), CRect(20, 30, 120, 80));
        panel->setBackgroundColor(CColor(0, 90, 40, 255));
        CRect buttonRect(5, 5, 6, 6);
        // Tag 9 with the last argument true sets the close tag. Picture 301 makes the button 30 x
        // 20, placed at panel (5, 5).
        panel->addOnOffButton(buttonRect, 9, 301, 0, true);
        COffscreenContext surface(frame, 400, 300);
        frame->drawRect(&surface, CRect(0, 0, 400, 300));
        const auto image = snapshot(surface);
        // (110, 70) lies inside the panel but to the right of the button, so it shows the panel's
        // colour.
        EXPECT_EQ(pixelOf(image, 110, 70), (std::array<int, 4>{0, 90, 40, 255})) << "its own colour, no picture";
        // The button's picture appears at frame (25, 35), shifted by the panel's own corner, so
        // this probe reads the picture's point (3, 2).
        EXPECT_EQ(sourceAt(image, 20 + 5 + 3, 30 + 5 + 2).k, 12) << "the button in panel coordinates";

        // A click on the closing button through the frame: the owner hears it, then the panel leaves.
        CPoint at(20 + 10, 30 + 10);
        // (30, 40) lies 5 pixels into the button, which starts at frame (25, 35).
        frame->onMouseDown(at, kLButton);
        frame->onMouseUp(at, kLButton);
        // The owner hears tag 9 before the close tag clears the modal view.
        EXPECT_EQ(listener.tags, std::vector<int64_t>{9});
        EXPECT_EQ(frame->modalView(), nullptr);
        panel->release();
    }
}

TEST_F(DialogPanelTest, FactoryControlsReportThroughThePanel)
{
    auto* panel = new CDialogPanel(CRect(0, 0, 300, 200), &listener, frame, -1, false);
    box->addView(panel);
    CRect buttonRect(5, 5, 6, 6);
    COnOffButton* button = panel->addOnOffButton(buttonRect, 1, 301, 0, false);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(buttonRect, CRect(5, 5, 35, 25));
    CRect missing(0, 0, 1, 1);
    // A missing picture yields no button, but the close tag is still set to 2.
    EXPECT_EQ(panel->addOnOffButton(missing, 2, -1, 0, true), nullptr);
    EXPECT_EQ(panel->closeTag(), 2) << "set also without a button";
    CTextEditValue* edit = panel->addTextEditValue(CRect(40, 5, 80, 20), 3);
    CVerticalSlider* vertical = panel->addVerticalSlider(CRect(90, 5, 100, 60), 4, 302, 0.25f);
    CHorizontalSlider* horizontal = panel->addHorizontalSlider(CRect(110, 5, 200, 15), 5, 302, 0.75f);
    CAnimatedFader* fader = panel->addFader(CRect(0, 100, 200, 120), 6, 302, 303, 0.5f);
    COptionMenu* menu = panel->addOptionMenu(CRect(0, 150, 80, 165), 7, nullptr);
    const std::vector<CControl*> made = {button, edit, vertical, horizontal, fader, menu};
    for (CControl* control : made) {
        ASSERT_NE(control, nullptr);
        // Every factory-made control reports to the panel, not to the owner directly.
        EXPECT_EQ(control->getListener(), static_cast<CControlListener*>(panel));
    }
    EXPECT_EQ(vertical->getValue(), 0.25f);
    EXPECT_EQ(horizontal->getValue(), 0.75f);
    EXPECT_EQ(fader->getValue(), 0.5f);
    // The edit's change goes to the panel, which passes it on to the owner as tag 3.
    edit->updateValue(12.0f);
    EXPECT_EQ(listener.tags, std::vector<int64_t>{3}) << "the owner hears its controls";

    // A fader in the panel, the panel in the box at (50, 40), follows the pointer.
    standin::InputTimeline timeline;
    // The script holds the button for two polls, moves the pointer 110 pixels right, then runs
    // four more polls before the release; the fader goes from 0.5 to 0.75.
    timeline.afterPolls(2);
    pointerTo(timeline, 150, 110);
    timeline.afterPolls(4).release();
    press(40, 110, standin::kButtonLeft, timeline, kLButton);
    EXPECT_FLOAT_EQ(fader->getValue(), 0.75f);
}

// Logs each change together with whether the frame still has a modal view at that moment, which
// shows that the owner hears a change before the panel closes.
class ClosingListener : public CControlListener
{
public:
    ClosingListener(CFrame* frame, CallLog* log) : frame(frame), log(log) {}
    void valueChanged(CControl* control) override
    {
        log->add("owner " + std::to_string(control->getTag()) + (frame->modalView() ? " modal" : " closed"));
    }
    CFrame* frame;
    CallLog* log;
};

TEST_F(DialogPanelTest, CloseTagClosesAModalPanelAfterTheOwnerHeard)
{
    ClosingListener owner(frame, &log);
    struct Case
    {
        int64_t closeTag;  // -1: never set
        int64_t controlTag;
        bool closes;
    };
    // A control tag equal to the close tag closes the panel. A different tag does not, and neither
    // does tag 5 when the close tag was never set. With no close button the close tag stays -1, so
    // a control tagged -1 closes the panel.
    for (const Case& c : {Case{4, 4, true}, Case{4, 5, false}, Case{-1, 5, false}, Case{-1, -1, true}}) {
        log.clear();
        auto* panel = new CDialogPanel(CRect(10, 10, 200, 200), &owner, frame, -1, true);
        EXPECT_EQ(frame->modalView(), panel);
        if (c.closeTag >= 0) {
            CRect rect(0, 0, 1, 1);
            panel->addOnOffButton(rect, c.closeTag, -1, 0, true);
        }
        CTextEditValue* edit = panel->addTextEditValue(CRect(0, 0, 40, 15), c.controlTag);
        edit->updateValue(3.0f);
        EXPECT_EQ(log.all(), std::vector<std::string>{"owner " + std::to_string(c.controlTag) + " modal"});
        EXPECT_EQ(frame->modalView() == nullptr, c.closes) << c.closeTag << "/" << c.controlTag;
        // Clears any modal view still open before the panel is released.
        frame->setModalView(nullptr);
        panel->release();
    }
}

TEST_F(DialogPanelTest, DestroyingLeavesAnotherModalViewInPlace)
{
    auto* panel = new CDialogPanel(CRect(10, 10, 200, 200), nullptr, frame, -1, true);
    // The panel's modal state is cleared here so that a different view can take it.
    frame->setModalView(nullptr);
    auto* splash = new CView(CRect(0, 0, 50, 50));
    ASSERT_TRUE(frame->setModalView(splash));
    // Releasing the panel must leave the splash, a view other than the panel, in place as the
    // modal view.
    panel->release();
    EXPECT_EQ(frame->modalView(), splash);
    frame->setModalView(nullptr);
    splash->release();

}

} // namespace
