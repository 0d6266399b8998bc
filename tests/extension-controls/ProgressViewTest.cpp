/*
 * Tests the progress view by drawing it into a white offscreen surface and reading pixels back,
 * and by calling its text and geometry helpers directly. Minimum, maximum and progress decide both
 * the bar's fill and the percentage text, and the cases separate the two: the fill stops at the
 * bar's ends, while the text follows the raw share. Status and title strings are cut to bounded
 * buffers without splitting a UTF-8 character. The cancel button exists only when a flag is given,
 * and a press on it sets that flag. A recording subclass logs each position a file copy reports
 * through the view.
 */
#include "common/axoutils/AxoFileSystem.h"
#include "common/axoutils/AxoPath.h"
#include "extension-controls/CProgressView.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFontDesc.h"
#include "tests/axoutils/TempFolder.h"
#include "tests/compact-support/Canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace Lattice;
using namespace CompactTest;

namespace {

using Pixel = std::array<int, 4>;
// The colour fillRight counts as the filled part of the bar; any other colour ends the run.
const Pixel kBlue{0, 0, 255, 255};

// Creates the standard fonts before each draw, then renders the view into a fresh 300 × 130 white
// surface so that no earlier drawing is left in the image.
LatticeTest::RGBAImage drawn(CProgressView& view)
{
    createStandardFonts();
    COffscreenContext surface(nullptr, 300, 130, kWhiteCColor);
    view.draw(&surface);
    return snapshot(surface);
}

// Where the bar's blue run along a row ends (the toolkit fills a rectangle
// up to one column before its right edge).
int fillRight(const LatticeTest::RGBAImage& image, CCoord left, CCoord top)
{
    // Starts 10 columns right of the view's left edge on row top + 34 and returns the first column
    // that is not blue. When nothing is filled it returns left + 10, which is why the empty and
    // below-range cases expect 10.
    int x = int(left + 10);
    while (x < image.width && pixelOf(image, x, int(top + 34)) == kBlue)
        ++x;
    return x;
}

// Looks for a near-white pixel, with all three channels above 240, in a 40 × 16 patch across the
// middle of the bar. The test reads such a pixel as the percentage drawn over the bar.
bool hasWhiteInBarMiddle(const LatticeTest::RGBAImage& image, CCoord left, CCoord top)
{
    for (int x = int(left + 120); x < int(left + 160); ++x)
        for (int y = int(top + 31); y < int(top + 47); ++y)
            if (const Pixel p = pixelOf(image, x, y); p[0] > 240 && p[1] > 240 && p[2] > 240)
                return true;
    return false;
}

TEST(ProgressView, FillsTheBarByTheValueWithinItsRange)
{
    struct Case
    {
        int64_t minimum, maximum, value;
        int right;  // in view coordinates
        bool percentShown;
    };
    // Right is the end of the blue run measured from the view's left: 269 for a full bar, 10 for
    // an empty one. A value of 150 still stops at 269, and −5 fills nothing. Every case shows a
    // percentage, even the empty range.
    const Case cases[] = {
        {0, 100, 25, 74, true},
        {0, 100, 100, 269, true},
        {0, 100, 150, 269, true},  // no bar past its end
        {0, 100, -5, 10, true},
        {50, 50, 50, 10, true},     // empty range: nothing filled, 0 %
    };
    for (const Case& c : cases) {
        // A zero-sized rectangle still gives a 280 × 105 view anchored at its top-left corner (7,
        // 5), as the next check shows.
        CProgressView view(CRect(7, 5, 0, 0), "Copying", nullptr);
        EXPECT_EQ(view.getViewSizeRef(), CRect(7, 5, 287, 110));
        view.setMinimum(c.minimum);
        view.setMaximum(c.maximum);
        view.setProgress(c.value);
        // Setting the progress marks the view dirty, and drawing clears the mark again.
        EXPECT_TRUE(view.isDirty());
        const auto image = drawn(view);
        EXPECT_EQ(fillRight(image, 7, 5) - 7, c.right) << c.value << " of " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(hasWhiteInBarMiddle(image, 7, 5), c.percentShown);
        EXPECT_FALSE(view.isDirty());
        // The position is kept as given, even outside the range: 150 stays 150 and −5 stays −5.
        EXPECT_EQ(view.position(), int32_t(c.value));
    }
    // A view with no title, no flag and no range set reports a fraction of 0 rather than failing.
    CProgressView empty(CRect(), nullptr, nullptr);
    EXPECT_EQ(empty.fraction(), 0.0f);
}

// The bar stops at its ends; the percentage drawn in it does not.
TEST(ProgressView, ThePercentageIsTheShareOfTheRangeTruncatedTowardZero)
{
    struct Case
    {
        int64_t minimum, maximum, value;
        const char* text;
    };
    // The share is (value − minimum) / (maximum − minimum) × 100, truncated. For 2 of 0..3 that is
    // 66.67, so the text is 66. For 25 in the reversed range 100..0 it is −75 / −100, so 75 %. The
    // INT64_MAX case expects the largest int64 value to be printed, not a wrapped one.
    const Case cases[] = {
        {0, 100, 25, "25 %"},
        {0, 100, 29, "29 %"},    // whole, not 28.999...
        {0, 100, 150, "150 %"},
        {0, 100, -5, "-5 %"},
        {0, 1000, -1, "0 %"},    // -0.1 truncated toward zero
        {0, 3, 2, "66 %"},
        {-100, 0, -150, "-50 %"},
        {100, 0, 25, "75 %"},    // a range given the other way round
        {50, 50, 50, "0 %"},     // empty range
        {0, 1, INT64_MAX, "9223372036854775807 %"},
    };
    for (const Case& c : cases) {
        CProgressView view(CRect(7, 5, 0, 0), "Copying", nullptr);
        view.setMinimum(c.minimum);
        view.setMaximum(c.maximum);
        view.setProgress(c.value);
        // The buffer is sized by the view's own constant, and its size is passed so that
        // percentageText bounds what it writes.
        char text[CProgressView::kPercentageCapacity];
        view.percentageText(text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.value << " of " << c.minimum << ".." << c.maximum;
    }
}

TEST(ProgressView, LongLinesAreShortenedAndBuffersBounded)
{
    // 44 characters fit unchanged. The 45-character string cycles through the alphabet, so every
    // dropped character can be seen.
    const std::string s44(44, 'a');
    std::string s45;
    for (int i = 0; i < 45; ++i)
        s45 += char('A' + i % 26);
    char shown[CProgressView::kTextCapacity];
    CProgressView::shortenForDisplay(s44.c_str(), shown, sizeof shown);
    EXPECT_EQ(std::string(shown), s44);
    // The result is 22 + 2 + 21 = 45 characters long. Index 22 and the final index 44 are dropped.
    CProgressView::shortenForDisplay(s45.c_str(), shown, sizeof shown);
    // The first 22, "..", then the 21 before the last character.
    EXPECT_EQ(std::string(shown), s45.substr(0, 22) + ".." + s45.substr(23, 21));

    CProgressView view(CRect(), nullptr, nullptr);
    // 600 ASCII bytes followed by a two-byte UTF-8 é. Status and title both keep only the first
    // 511 bytes.
    const std::string huge = std::string(600, 'x') + "\xc3\xa9";
    view.setStatusText(huge.c_str());
    view.setTitle(huge.c_str());
    EXPECT_EQ(std::string(view.status()), std::string(511, 'x'));
    EXPECT_EQ(std::string(view.title()), std::string(511, 'x'));
    // 510 bytes plus the two-byte é would be 512 bytes, one more than 511, so the cut would split
    // é. The whole character is dropped instead, leaving 510.
    std::string accented = std::string(510, 'x') + "\xc3\xa9";
    view.setStatusText(accented.c_str());
    EXPECT_EQ(std::string(view.status()), std::string(510, 'x')) << "never half a character";
    // A null status is stored as an empty string.
    view.setStatusText(nullptr);
    EXPECT_STREQ(view.status(), "");
    // Drawing must still work with the long title and the emptied status.
    drawn(view);
}

TEST(ProgressView, CancelButtonOnlyWithAFlag)
{
    bool cancelled = false;
    CProgressView withFlag(CRect(0, 0, 0, 0), "Copying", &cancelled);
    CProgressView without(CRect(0, 0, 0, 0), "Copying", nullptr);
    const CRect& button = withFlag.cancelRect();
    // With the view at the origin, the button occupies (100, 75) to (180, 95).
    EXPECT_EQ(button, CRect(100, 75, 180, 95));
    // The button's raised top edge (one row above its top) against the panel face.
    EXPECT_EQ(pixelOf(drawn(withFlag), 110, 74), (Pixel{224, 224, 224, 255}));
    // Without a flag, the same pixel shows the plain panel face, so no button is drawn.
    EXPECT_EQ(pixelOf(drawn(without), 110, 74), (Pixel{192, 192, 192, 255}));

    // One column left of the button: the press does not cancel.
    CPoint beside(99, 80);
    withFlag.trackMouse(nullptr, beside, kLButton);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(withFlag.isCancelled());
    CPoint onIt(180, 95);  // edges count
    // The view without a flag ignores a press on the very point that cancels the other view.
    without.trackMouse(nullptr, onIt, kLButton);
    EXPECT_FALSE(without.isCancelled());
    onIt = CPoint(180, 95);
    withFlag.trackMouse(nullptr, onIt, kLButton);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(withFlag.isCancelled());
    // Drawn pressed now: the black outer edge on top.
    EXPECT_EQ(pixelOf(drawn(withFlag), 110, 74), (Pixel{0, 0, 0, 255}));
}

// Records each position passed to setProgress, then passes it on so the view behaves as usual.
class RecordingProgress : public CProgressView
{
public:
    using CProgressView::CProgressView;
    void setProgress(int64_t progress) override
    {
        positions.push_back(progress);
        CProgressView::setProgress(progress);
    }
    std::vector<int64_t> positions;
};

TEST(ProgressView, DrivesTheFileCopy)
{
    startAxoUtilities(); // a bundle's start-up makes the file-system object
    TempFolder folder;
    // The source is 40000 bytes, so one copy reports 16384, 32768 and then the remainder, 40000.
    folder.write("source.bin", std::vector<unsigned char>(40000, 7));
    const AxoPath source(folder.file("source.bin").c_str());
    const AxoPath destination(folder.file("copy.bin").c_str());

    bool cancelled = false;
    RecordingProgress progress(CRect(), "Copying", &cancelled);
    ASSERT_TRUE(gFileSystem->copyFile(&source, &destination, 0, &progress));
    // The sequence of three positions appears twice for a single copy call.
    EXPECT_EQ(progress.positions, (std::vector<int64_t>{16384, 32768, 40000, 16384, 32768, 40000}));
    EXPECT_EQ(folder.read("copy.bin").size(), 40000u);

    progress.positions.clear();
    // A press 5 pixels inside the cancel button sets the flag. The next copy then fails after
    // reporting only its first 16384 bytes.
    CPoint cancel(progress.cancelRect().left + 5, progress.cancelRect().top + 5);
    progress.trackMouse(nullptr, cancel, kLButton);
    EXPECT_FALSE(gFileSystem->copyFile(&source, &destination, 0, &progress));
    EXPECT_EQ(progress.positions, std::vector<int64_t>{16384});
}

} // namespace
