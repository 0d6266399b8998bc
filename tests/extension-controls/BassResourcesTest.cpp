// RQ-7's six pictures loaded as the editor loads them: by file name from the
// bundle's resources through the compact CBitmap. Their sizes must fit the
// editor's placement table, and the PNGs must composite by their alpha while
// the BMPs draw opaque.
#include "bass/editor/ControlPlacements.h"
#include "lattice-compact/CBitmap.h"
#include "tests/axoutils/TempFolder.h"
#include "tests/compact-support/TestBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lattice;

namespace {

const std::string kBuiltResources = std::string(AXO_BUNDLE_DIR) + "/RQ-7.bundle/Contents/Resources/";

struct LoadedArtwork
{
    int64_t width = 0;
    int64_t height = 0;
    bool loaded = false;
    bool alpha = false;
};

// A fixture bundle with the built files copied in, so that the stand-in's
// bundle of this folder is this test's own.
class BassResources : public ::testing::Test
{
protected:
    LoadedArtwork load(const char* name)
    {
        const std::vector<unsigned char> bytes = readBytes(kBuiltResources + name);
        EXPECT_FALSE(bytes.empty()) << name << " is not in the built bundle";
        EXPECT_TRUE(bundle.addFile(name, std::string(bytes.begin(), bytes.end())));
        CBitmap* bitmap = new CBitmap(ResourceDescription(name));
        const LoadedArtwork art{bitmap->getWidth(), bitmap->getHeight(), bitmap->isLoaded(), !bitmap->hasNoAlpha()};
        bitmap->release();
        EXPECT_TRUE(art.loaded) << name;
        return art;
    }

    CompactTest::TestBundle bundle;
};

const ControlPlacement* placed(int64_t kind)
{
    for (const ControlPlacement* p = kControlPlacements; p->tag >= 0; ++p)
        if (p->kind == kind)
            return p;
    return nullptr;
}

} // namespace

TEST_F(BassResources, PngsCarryAlphaAndBmpsNone)
{
    const struct
    {
        const char* name;
        bool alpha;
    } files[] = {
        {"bmp00229.bmp", false}, {"bmp00236.png", true},  {"bmp00231.png", true},
        {"bmp00230.png", true},  {"bmp00233.bmp", false}, {"bmp00237.bmp", false},
    };
    for (const auto& file : files) {
        const LoadedArtwork art = load(file.name);
        EXPECT_EQ(art.alpha, file.alpha) << file.name;
        EXPECT_GT(art.width, 0) << file.name;
        EXPECT_GT(art.height, 0) << file.name;
    }
}

TEST_F(BassResources, SizesFitTheEditorLayout)
{
    const LoadedArtwork panel = load("bmp00229.bmp");
    const LoadedArtwork knobHandle = load("bmp00236.png");
    const LoadedArtwork shortHandle = load("bmp00231.png");
    const LoadedArtwork longHandle = load("bmp00230.png");
    const LoadedArtwork splash = load("bmp00233.bmp");
    const LoadedArtwork randomSwitch = load("bmp00237.bmp");

    // The long slider ends at x 410; the Damper knob's bottom at row 247.
    EXPECT_GE(panel.width, 410);
    EXPECT_GE(panel.height, 247);
    EXPECT_GE(panel.height, kTopStripHeight);

    // Every placed control inside the panel, at the size the editor gives it.
    for (const ControlPlacement* p = kControlPlacements; p->tag >= 0; ++p) {
        int64_t w = 0, h = 0;
        switch (p->kind) {
        case kKnobKind:
            w = h = kKnobSize;
            break;
        case kShortSliderKind:
            w = kShortSliderWidth, h = shortHandle.height;
            break;
        case kLongSliderKind:
            w = kLongSliderWidth, h = longHandle.height;
            break;
        case kValueDisplayKind:
            w = kValueDisplayWidth, h = kValueDisplayHeight;
            break;
        case kSplashKind:
            w = kSplashAreaWidth, h = kSplashAreaHeight;
            break;
        case kRandomSwitchKind:
            w = randomSwitch.width, h = randomSwitch.height / 2;
            break;
        }
        EXPECT_LE(p->x + w, panel.width) << "tag " << p->tag;
        EXPECT_LE(p->y + h, panel.height) << "tag " << p->tag;
    }

    // Shown at (0, 0) as the modal view: a smaller splash would leave part of
    // the editor visible but dead.
    EXPECT_EQ(splash.width, panel.width);
    EXPECT_EQ(splash.height, panel.height);

    // Two equal images stacked, the view the upper one's size.
    EXPECT_GT(randomSwitch.height, 0);
    EXPECT_EQ(randomSwitch.height % 2, 0);

    // Odd handles centre exactly: the knob's on its handle point, the sliders'
    // centre line on one column.
    EXPECT_EQ(knobHandle.width % 2, 1);
    EXPECT_EQ(knobHandle.width, knobHandle.height);
    EXPECT_EQ(shortHandle.width % 2, 1);
    EXPECT_EQ(longHandle.width, shortHandle.width);

    // The Pick slider's rectangle, edges inclusive, stays clear of the PickUp slider's.
    const ControlPlacement* pick = placed(kLongSliderKind);
    const ControlPlacement* pickup = placed(kShortSliderKind);
    ASSERT_TRUE(pick && pickup);
    EXPECT_LE(longHandle.height, 12);
    EXPECT_LT(pick->y + longHandle.height, pickup->y);
}
