/*
 * Checks that each compact control class survives being copied and being driven with input it
 * cannot represent. The first test builds one instance of each class over a shared coded strip and
 * sets a value on it. It then clones it and expects the clone to answer only to its own class name
 * among the listed ones and to its base names. The clone must also keep the value and, for
 * film-strip faces, take one image's height from the view. The second test builds controls with
 * missing bitmaps, zero sizes or zero counts and checks the counts they keep. It then draws them
 * with non-finite and huge values and clicks, drags and wheels them.
 */
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CButton.h"
#include "lattice-compact/CIndicators.h"
#include "lattice-compact/CSlider.h"
#include "lattice-compact/CSwitch.h"
#include "tests/lattice-compact-controls/ControlFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace CompactControlTest;

namespace {

using CompactControls = ControlTest;

TEST_F(CompactControls, EachAnswersToItsOwnNameAndClonesToItsOwnClass)
{
    // Four coded images of 20 rows; every control below shares this one strip.
    CBitmap* strip = makeCodedBitmap(20, 20, 4, 1);
    const CRect box(0, 0, 20, 20);
    const std::vector<std::pair<const char*, CControl*>> controls = {
        {"CSlider", new CSlider(box, nullptr, 0, CPoint(), 20, nullptr, strip)},
        {"COnOffButton", new COnOffButton(box, nullptr, 0, strip)},
        {"CKickButton", new CKickButton(box, nullptr, 0, strip)},
        {"CMovieButton", new CMovieButton(box, nullptr, 0, strip)},
        {"CVerticalSwitch", new CVerticalSwitch(box, nullptr, 0, strip)},
        {"CHorizontalSwitch", new CHorizontalSwitch(box, nullptr, 0, strip)},
        {"CRockerSwitch", new CRockerSwitch(box, nullptr, 0, strip)},
        {"CMovieBitmap", new CMovieBitmap(box, nullptr, 0, strip)},
        {"CAutoAnimation", new CAutoAnimation(box, nullptr, 0, strip)},
        {"CSpecialDigit", new CSpecialDigit(box, nullptr, 0, 0, 2, nullptr, nullptr, 8, 10, strip)},
        {"CVuMeter", new CVuMeter(box, strip, nullptr, 10)},
    };
    // The strip is released right after construction while the controls still use it, so each
    // control must hold its own reference through every clone and draw below.
    strip->release();
    for (const auto& [name, control] : controls) {
        control->setValue(0.75f);
        CView* copy = control->clone();
        // Each clone is matched against every name in the list, so a class that also answered to a
        // sibling's name fails here.
        for (const auto& [other, unused] : controls)
            EXPECT_EQ(copy->matchesClassName(other), std::string(other) == name) << name << " as " << other;
        EXPECT_TRUE(copy->matchesClassName("CControl")) << name;
        EXPECT_TRUE(copy->matchesClassName("CView")) << name;
        EXPECT_FLOAT_EQ(static_cast<CControl*>(copy)->getValue(), 0.75f) << name;
        // The film-strip face finds its view and takes the view's height.
        if (auto* strips = dynamic_cast<IMultiBitmapControl*>(copy)) {
            // 13 rows differs both from the strip's image height and from the 20-row box, so the
            // expectation shows the height was read from the new view size.
            copy->setViewSize(CRect(0, 0, 20, 13));
            strips->setHeightFromView();
            EXPECT_EQ(strips->getHeightOfOneImage(), 13) << name;
        }
        copy->release();
        control->release();
    }
}

// Degenerate sizes, counts and values: every picture is defined and every
// click lands on a value, never on a division by zero or a wild conversion.
TEST_F(CompactControls, DegenerateConstructionsDrawAndClickWithoutFaults)
{
    // Three coded images; flat has zero height and narrow zero width.
    CBitmap* strip = makeCodedBitmap(20, 20, 3, 1);
    const CRect box(0, 0, 20, 20);
    const CRect flat(0, 0, 20, 0);
    const CRect narrow(0, 0, 0, 20);
    struct Case
    {
        const char* what;
        CControl* control;
        int64_t images;  // sub-images or positions counted, -1 where none is kept
    };
    const Case cases[] = {
        {"vertical switch, no strip", new CVerticalSwitch(box, &listener, 0, nullptr), 1},
        {"vertical switch, no height", new CVerticalSwitch(flat, &listener, 0, strip), 1},
        {"vertical switch, one position", new CVerticalSwitch(box, &listener, 0, 1, 20, 1, strip), 1},
        {"vertical switch, no positions", new CVerticalSwitch(box, &listener, 0, 0, 20, 0, strip), 1},
        {"horizontal switch, no strip", new CHorizontalSwitch(box, &listener, 0, nullptr), 1},
        {"horizontal switch, no width", new CHorizontalSwitch(narrow, &listener, 0, strip), 1},
        {"movie bitmap, no strip", new CMovieBitmap(box, &listener, 0, nullptr), 1},
        {"movie bitmap, no height", new CMovieBitmap(flat, &listener, 0, strip), 1},
        {"animation, no strip", new CAutoAnimation(box, &listener, 0, nullptr), 1},
        {"animation, no height", new CAutoAnimation(flat, &listener, 0, strip), 1},
        {"meter, no leds", new CVuMeter(box, strip, strip, 0), -1},
        {"meter, negative leds", new CVuMeter(box, strip, nullptr, -4), -1},
        {"slider, no bitmaps", new CSlider(box, &listener, 0, CPoint(), 20, nullptr, nullptr), -1},
        {"slider, no travel", new CSlider(box, &listener, 0, int64_t(5), int64_t(5), nullptr, strip), -1},
        {"digits, none", new CSpecialDigit(box, &listener, 0, 3, 0, nullptr, nullptr, 8, 10, strip), -1},
        {"digits, no positions or strip", new CSpecialDigit(box, &listener, 0, 3, 4, nullptr, nullptr, 8, 10, nullptr), -1},
        {"kick button, no strip", new CKickButton(box, &listener, 0, nullptr), -1},
        {"movie button, no strip", new CMovieButton(box, &listener, 0, nullptr), -1},
        {"on/off button, no strip", new COnOffButton(box, &listener, 0, nullptr), -1},
        {"rocker, no strip", new CRockerSwitch(box, &listener, 0, nullptr), -1},
    };
    strip->release();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, both infinities and plus or minus 1e30 reach any conversion of a value to an image
    // index or pixel offset; 0.5 ends each round on an ordinary value.
    const float values[] = {std::nanf(""), inf, -inf, 1e30f, -1e30f, 0.5f};
    // A surface with no frame; each control is drawn onto it alone.
    COffscreenContext surface(nullptr, 40, 40);
    for (const Case& c : cases) {
        if (c.images >= 0) {
            int64_t counted = 0;
            // For a switch the usable count is the smaller of its positions and sub-images; each
            // degenerate case expects exactly one.
            if (auto* multi = dynamic_cast<CMultiPositionSwitch*>(c.control))
                counted = std::min(multi->getNumPositions(), multi->getNumSubPixmaps());
            else if (auto* movie = dynamic_cast<CMovieBitmap*>(c.control))
                counted = movie->getNumSubPixmaps();
            else if (auto* animation = dynamic_cast<CAutoAnimation*>(c.control))
                counted = animation->getNumSubPixmaps();
            EXPECT_EQ(counted, c.images) << c.what;
        }
        for (float v : values) {
            c.control->setValue(v);
            c.control->draw(&surface);
        }
        CPoint where(10, 10);
        c.control->setValue(0);
        // Move and up follow only when the down was taken, as a frame would send them.
        if (c.control->onMouseDown(where, kLButton) == kMouseEventHandled) {
            c.control->onMouseMoved(where, kLButton);
            c.control->onMouseUp(where, kLButton);
        }
        if (dynamic_cast<CMultiPositionSwitch*>(c.control)) {
            EXPECT_EQ(c.control->getValue(), 0.0f) << c.what;  // no second position to reach
        }
        // The wheel step and the final draw run on the same degenerate state; only the absence of
        // faults is checked.
        c.control->onWheel(where, 1.0f, 0);
        c.control->draw(&surface);
        c.control->release();
    }
}

} // namespace
