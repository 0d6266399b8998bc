/*
 * Draws one instance of each control from the library's second half on a dialog panel in a 480 by
 * 300 frame. The offscreen picture is then compared with a stored golden image. Each control gets
 * fixed values, list marks and bitmaps so the picture stays the same from run to run. Coded
 * bitmaps are released once the controls using them are built, and the frame is released at the
 * end.
 */
#include "extension-controls/CAboutView.h"
#include "extension-controls/CAnimatedFader.h"
#include "extension-controls/CDialogPanel.h"
#include "extension-controls/CListView.h"
#include "extension-controls/CProgressView.h"
#include "extension-controls/CPushButton.h"
#include "extension-controls/CSeparatorView.h"
#include "extension-controls/CTextEditValue.h"
#include "extension-controls/CVerticalScrollbar.h"
#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "lattice-compact/CFrame.h"
#include "tests/compact-support/Canvas.h"
#include "tests/compact-support/CodedBitmap.h"

#include <gtest/gtest.h>

using namespace Lattice;
using namespace CompactTest;

namespace {

// One of each control of the library's second half on a dialog panel, as a
// user of the library would see them together.
TEST(LibraryPanelGolden, OneOfEachControlMatchesTheGolden)
{
    createStandardFonts();
    auto* frame = new CFrame(CRect(0, 0, 480, 300), nullptr, nullptr);
    auto* panel = new CDialogPanel(CRect(0, 0, 480, 300), nullptr, frame, -1, false);
    frame->addView(panel);

    // The cancel flag has static storage, so the address handed to the progress view stays valid
    // after this function returns.
    static bool cancelled = false;
    // Only the top-left corner is given; the right and bottom of the rect are 0.
    auto* progress = new CProgressView(CRect(10, 10, 0, 0), "Copying the sound bank", &cancelled);
    progress->setMaximum(100);
    progress->setProgress(40);
    progress->setStatusText("bank-07.axb");
    panel->addView(progress);

    auto* list = new CListView(CRect(300, 10, 470, 120), nullptr, 1, nullptr, 3);
    const char* names[] = {"Warm Pad", "Round Bass", "Glass Bell", "Pluck", "Slow Strings", "Brass Stab",
                           "Sub Drone", "Noise Sweep"};
    for (int i = 0; i < 8; ++i)
        list->addEntry(names[i], i);
    // Marking entry 1 puts a marked row into the golden picture.
    list->entryAt(1)->marked = true;
    panel->addView(list);

    auto* scrollbar = new CVerticalScrollbar(CRect(280, 130, 292, 242), nullptr, 2, nullptr, CPoint());
    scrollbar->setMax(20);
    scrollbar->setPageSize(5);
    // Value 6 within a range of 20 and a page of 5 sets the thumb's place and length in the
    // picture.
    scrollbar->setValue(6);
    panel->addView(scrollbar);

    panel->addView(new CPushButton(CRect(10, 125, 30, 145), nullptr, 3, "+"));
    panel->addView(new CPushButton(CRect(35, 125, 55, 145), nullptr, 4, "-"));
    panel->addView(new CPushButton(CRect(60, 125, 120, 145), nullptr, 5, " Store"));

    CBitmap* radioStrip = makeCodedBitmap(20, 60, 2, 40);
    auto* radio = new CRadioButton(CRect(130, 125, 150, 185), nullptr, 6, radioStrip, 3);
    radio->setValue(0.5f);
    panel->addView(radio);
    // The radio strip is released once the button is built, as the other bitmaps below are.
    radioStrip->release();

    CBitmap* track = makeCodedBitmap(200, 20, 2, 60);
    CBitmap* handle = makeCodedBitmap(24, 20, 1, 200);
    auto* fader = new CAnimatedFader(CRect(10, 155, 120, 175), nullptr, 7, track, handle, nullptr);
    fader->setValue(0.3f);
    panel->addView(fader);
    CBitmap* wideHandle = makeCodedBitmap(40, 20, 1, 200);
    // The text slider shares the fader's track but has a wider handle; the track is released only
    // after both are built.
    auto* textSlider = new CHorizontalTextSlider(CRect(10, 180, 210, 200), nullptr, 8, track, wideHandle);
    wideHandle->release();
    textSlider->setValue(0.625f);
    panel->addView(textSlider);
    track->release();
    handle->release();

    CBitmap* film = makeCodedBitmap(30, 30, 10, 100);
    auto* movie = new CMovieSlider(CRect(160, 125, 190, 155), nullptr, 9, 30, 10, film, CPoint(), 1, false, true);
    movie->setValue(0.5f);
    panel->addView(movie);
    film->release();

    CBitmap* strip = makeCodedBitmap(30, 20, 3, 150);
    auto* toggle = new CVerticalTransparentSwitch(CRect(200, 125, 230, 145), nullptr, 10, 3, 20, 3, strip, CPoint(),
                                                  nullptr);
    toggle->setValue(1.0f);
    panel->addView(toggle);
    strip->release();

    auto* label = new CLabel(CRect(10, 210, 120, 226), nullptr, 0);
    label->setText("Cutoff");
    panel->addView(label);
    auto* edit = panel->addTextEditValue(CRect(130, 210, 180, 226), 11);
    // This edit field comes from the panel itself, with tag 11, rather than from a constructor.
    edit->setValue(440.0f);

    auto* left = new CView(CRect(300, 130, 380, 240));
    auto* right = new CView(CRect(380, 130, 470, 240));
    panel->addView(left);
    panel->addView(right);
    CBitmap* grip = makeCodedBitmap(4, 30, 1, 220);
    // The separator sits between the two plain views, which are placed edge to edge at x 380.
    panel->addView(new CSeparatorView(left, right, grip, CPoint(0, 40), 1));
    grip->release();

    // The dark background fills whatever the panel and controls leave undrawn.
    COffscreenContext surface(frame, 480, 300, CColor(40, 44, 52, 255));
    frame->drawRect(&surface, CRect(0, 0, 480, 300));
    EXPECT_TRUE(LatticeTest::matchesGolden(snapshot(surface), std::string(AXO_SOURCE_DIR) +
                                                                  "/tests/extension-controls/golden/library-panel.png"));
    frame->release();
}

} // namespace
