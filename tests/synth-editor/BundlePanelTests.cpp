// The built Corvina.bundle's editor panel: its description and bitmaps
// checked against what the editor and the creators expect of them, and the
// panel drawn on the recording frame from the bundle, with the factory bank
// loaded as the bundle loads it.
#include "EditorFixture.h"

#include "lattice/uidescription/UIAttributes.h"
#include "lattice/uidescription/UIDescription.h"
#include "lattice/uidescription/UINodes.h"
#include "tests/support/GoldenImage.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace EditorTest {
namespace {

namespace fs = std::filesystem;

// Paths into the built bundle; the resources directory holds the description, its bitmaps and the
// bank file the panel test loads.
const fs::path kBundle = fs::path(AXO_BUNDLE_DIR) / "Corvina.bundle";
const fs::path kResources = kBundle / "Contents" / "Resources";
constexpr int kPanelFrames = 65;

// Locates the bundle from its executable inside Contents/MacOS; the panel test installs this as
// the plug-in bundle finder.
CFBundleRef builtBundle()
{
    const std::string path = (kBundle / "Contents" / "MacOS" / "Corvina").string();
    return bundleAboveExecutable(path.c_str());
}

// A missing attribute reads as an empty string, which number turns into 0 through atoi.
std::string attribute(const UINode* node, const char* name)
{
    const std::string* value = node->getAttributes()->getAttributeValue(name);
    return value ? *value : std::string();
}

int number(const UINode* node, const char* name)
{
    return std::atoi(attribute(node, name).c_str());
}

// ---------------------------------------------------------------------------
// The description and its bitmaps
// ---------------------------------------------------------------------------
class PanelLintTest : public EditorFixture
{
protected:
    // These empty suite hooks hide the fixture's own, so this suite runs without them.
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}

    PanelLintTest()
    {
        description = new UIDescription(ResourceDescription(descriptionPath.c_str()));
    }
    ~PanelLintTest() override
    {
        description->release();
    }

    // An unknown name yields the default-constructed image, so the size expectations below fail
    // for it.
    RGBAImage bitmapOf(const std::string& name)
    {
        RGBAImage image;
        const auto found = bitmapFiles.find(name);
        if (found != bitmapFiles.end())
            readPNG((kResources / found->second).string(), image);
        return image;
    }

    const std::string descriptionPath = (kResources / "corvina.uidesc").string();
    UIDescription* description = nullptr;
    std::map<std::string, std::string> bitmapFiles;
};

TEST_F(PanelLintTest, TheDescriptionFollowsTheEditorsRules)
{
    ASSERT_TRUE(description->parse());
    const UINode* root = description->getRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "lattice-ui-description");

    const UINode* view = nullptr;
    // One pass builds the bitmap table, mapping name to file, and finds the template named view,
    // the root of the panel.
    for (const UINode* section : root->getChildren()) {
        if (section->getName() == "bitmaps")
            for (const UINode* bitmap : section->getChildren())
                bitmapFiles[attribute(bitmap, "name")] = attribute(bitmap, "path");
        else if (section->getName() == "template" && attribute(section, "name") == "view")
            view = section;
    }
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(attribute(view, "class"), "CViewContainer");
    EXPECT_FALSE(view->getAttributes()->hasAttribute("origin"));
    int width = 0, height = 0;
    // Exactly two numbers must parse, and the re-formatted comparison then rejects any other
    // spelling: "1000, 560" parses but fails because of its space.
    ASSERT_EQ(std::sscanf(attribute(view, "size").c_str(), "%d,%d", &width, &height), 2);
    EXPECT_EQ(attribute(view, "size"), std::to_string(width) + "," + std::to_string(height));
    EXPECT_TRUE(width >= 1 && width <= 32767 && height >= 1 && height <= 32767);
    // The background bitmap must match the template's size pixel for pixel.
    const RGBAImage background = bitmapOf(attribute(view, "bitmap"));
    EXPECT_EQ(background.width, width);
    EXPECT_EQ(background.height, height);

    std::map<int, int> tagCounts;
    // The background counts as used, so the unused-file check below does not flag it.
    std::set<std::string> used = {attribute(view, "bitmap")};
    int lights = 0;
    for (const UINode* node : view->getChildren()) {
        ASSERT_EQ(node->getName(), "view") << "bound controls are full views of the template";
        EXPECT_TRUE(node->getChildren().empty()) << "no attribute children";
        const std::string className = attribute(node, "class");
        const std::string bitmapName = attribute(node, "bitmap");
        int w = 0, h = 0;
        // Child sizes are written with a space after the comma; a size that does not parse leaves
        // w and h at 0.
        std::sscanf(attribute(node, "size").c_str(), "%d, %d", &w, &h);
        const std::string what = className + " " + attribute(node, "origin");
        if (node->getAttributes()->hasAttribute("control-tag"))
            ++tagCounts[number(node, "control-tag")];
        if (!bitmapName.empty())
            used.insert(bitmapName);
        const RGBAImage strip = bitmapOf(bitmapName);
        const int oneImage = number(node, "height-of-one-image");
        const int images = number(node, "sub-pixmaps");
        // Each class is checked against its strip. For example, a knob 40 wide must be 40 high
        // with frames 40 high, so its strip is 40 by 65*40 = 2600.
        if (className == "CAnimKnob") {
            EXPECT_EQ(w, h) << what;
            EXPECT_EQ(oneImage, h) << what;
            EXPECT_EQ(images, kPanelFrames) << what;
            EXPECT_EQ(strip.width, w) << what;
            EXPECT_EQ(strip.height, images * oneImage) << what;
        } else if (className == "CVerticalSwitch") {
            EXPECT_EQ(oneImage, h) << what;
            EXPECT_EQ(images, 6) << what;
            // The switch height must divide evenly by six, and its strip stacks six images of the
            // full height.
            EXPECT_EQ(h % 6, 0) << what;
            EXPECT_EQ(strip.width, w) << what;
            EXPECT_EQ(strip.height, 6 * h) << what;
        } else if (className == "COnOffButton" || className == "CKickButton") {
            if (className == "CKickButton") {
                EXPECT_EQ(oneImage, h) << what;
            }
            EXPECT_EQ(strip.width, w) << what;
            EXPECT_EQ(strip.height, 2 * h) << what;
        } else if (className == "CMovieBitmap") {
            EXPECT_EQ(attribute(node, "custom-view-name"), "led") << what;
            EXPECT_FALSE(node->getAttributes()->hasAttribute("control-tag")) << what;
            EXPECT_EQ(oneImage, h) << what;
            EXPECT_EQ(images, 2) << what;
            EXPECT_EQ(strip.height, 2 * h) << what;
            ++lights;
        } else if (className == "CControl") {
            const int tag = number(node, "control-tag");
            // Only tag 43 gets the three-digit view and the wider size, 39 instead of 26; the
            // range attributes must be absent.
            const bool three = tag == 43;
            EXPECT_EQ(attribute(node, "custom-view-name"), three ? "digit3" : "digit2") << what;
            EXPECT_EQ(attribute(node, "size"), three ? "39, 20" : "26, 20") << what;
            for (const char* range : {"min-value", "max-value", "default-value"})
                EXPECT_FALSE(node->getAttributes()->hasAttribute(range)) << what;
            EXPECT_GE(strip.width, 100) << what;
            EXPECT_GE(strip.height, 20) << what;
        } else {
            EXPECT_TRUE(className == "COptionMenu" || className == "CTextEdit" || className == "CTextLabel")
                << what;
        }
        if (className == "COptionMenu") {
            EXPECT_EQ(attribute(node, "menu-popup-style"), "true");
        }
        // Any named bitmap must have loaded as a non-empty image.
        if (!bitmapName.empty()) {
            EXPECT_GT(strip.width * strip.height, 0) << what << " bitmap " << bitmapName;
        }
    }
    EXPECT_EQ(lights, 16);

    // The expected tags are 0 to 46 without 37 (46 tags), 1000 to 1009 (10) and 2000 to 2002 (3),
    // 59 in all, each used once.
    std::vector<int> expected;
    for (int tag = 0; tag <= 46; ++tag)
        if (tag != 37)
            expected.push_back(tag);
    for (int tag = 1000; tag <= 1009; ++tag)
        expected.push_back(tag);
    expected.insert(expected.end(), {2000, 2001, 2002});
    for (int tag : expected)
        EXPECT_EQ(tagCounts[tag], 1) << "tag " << tag;
    // The per-tag checks insert zeros for missing tags, so a larger map here means a tag outside
    // the list.
    EXPECT_EQ(tagCounts.size(), expected.size());

    // Every generated file is used, and every used name is a file of the bundle.
    for (const auto& [name, file] : bitmapFiles)
        EXPECT_TRUE(used.count(name)) << name << " is not used";
    // bitmapFiles.count is checked first so that operator[] does not insert a missing name.
    for (const std::string& name : used)
        EXPECT_TRUE(bitmapFiles.count(name) && fs::exists(kResources / bitmapFiles[name])) << name;
}

// ---------------------------------------------------------------------------
// The panel drawn
// ---------------------------------------------------------------------------
constexpr int kPanelWidth = 1000;
constexpr int kPanelHeight = 560;
const Place kPanelCutoff = {28, 404, 40, 40};
const Place kOsc1Wave = {330, 142, 40, 66};
// Lights sit in one row, 22 pixels apart from x 300, so channel 3 starts at x 366.
inline Place panelLight(int channel) { return {300 + 22 * channel, 22, 14, 14}; }

class PanelTest : public EditorFixture
{
protected:
    static void SetUpTestSuite() { registerViewCreators(); }
    static void TearDownTestSuite() {}

    PanelTest()
    {
        // The bank file is read whole as bytes. A missing file leaves the vector empty; the
        // expectation reports that, but loadState is still called with it.
        setPluginBundleFinder(builtBundle);
        std::ifstream in(kResources / "129.bin", std::ios::binary);
        const std::vector<uint8_t> bank{std::istreambuf_iterator<char>(in), {}};
        EXPECT_FALSE(bank.empty());
        harness.loadState(bank);
    }

    RGBAImage draw()
    {
        // Idle runs before the pass. The callback is then asked to paint the whole 1000 by 560
        // panel into an offscreen canvas, as the window would, and the canvas is snapshotted.
        editor->idle();
        QuartzCanvas canvas(kPanelWidth, kPanelHeight);
        platform()->callback->platformDrawRect(&canvas.context(), CRect(0, 0, kPanelWidth, kPanelHeight));
        return canvas.snapshot();
    }
};

// Thresholds on the red, green and blue bytes: all three high for light; strong red, middling
// green and little blue for amber.
bool light(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 180; }
bool amber(const uint8_t* p) { return p[0] > 180 && p[1] > 90 && p[1] < 190 && p[2] < 90; }

TEST_F(PanelTest, TheBuiltBundleDrawsThePanel)
{
    openEditor();
    const RGBAImage image = draw();
    for (int channel = 0; channel < 16; ++channel) {
        const CPoint c = panelLight(channel).centre();
        const uint8_t* p = image.at(int(c.x), int(c.y));
        // After the bank loads, the red byte at each light's centre must stay below 120, the state
        // the message calls a silent channel.
        EXPECT_LT(p[0], 120) << "channel " << channel + 1 << " is silent";
    }
    EXPECT_TRUE(
        matchesGolden(image, std::string(AXO_SOURCE_DIR) + "/tests/synth-editor/golden/corvina-panel.png"));
}

// New instances read the shared description's top level (the template's
// size) on other threads while an open editor builds its views from it:
// opening and drawing leave that level as the first editor's making left it.
TEST_F(PanelTest, OpeningLeavesTheSharedDescriptionsSectionsAsTheyWere)
{
    makeEditor();
    const UINode* const root = Quillmark::OxanEditor::getSharedDescription()->getRootNode();
    ASSERT_NE(root, nullptr);
    // The child pointers are copied before opening, so the comparison after drawing catches any
    // section that was added, removed or reordered.
    const std::vector<UINode*> sections(root->getChildren().begin(), root->getChildren().end());
    ASSERT_EQ(harness.request(kAxoRequestEditorOpen, 0, 0, window()), 1);
    draw();
    EXPECT_EQ(std::vector<UINode*>(root->getChildren().begin(), root->getChildren().end()), sections);
}

TEST_F(PanelTest, TheCutoffKnobShowsItsEndAndCentreFrames)
{
    openEditor();
    // The knob box is 40 square at (28, 404), so its centre is (48, 424).
    const double cx = kPanelCutoff.x + 20, cy = kPanelCutoff.y + 20;
    // Where the pointer lies at 0 (lower left), 0.5 (straight up) and 1 (lower right).
    const struct
    {
        float value;
        double degrees;
    } cases[] = {{0.f, 225}, {0.5f, 90}, {1.f, -45}};
    for (const auto& c : cases) {
        harness.synth().setParameterAndNotify(16, c.value);
        const RGBAImage image = draw();
        for (const auto& other : cases) {
            // Points 8 pixels from the centre; y is subtracted because image rows grow downward.
            // At 225 degrees, (48 - 5.66, 424 + 5.66) rounds to (42, 430); 90 gives (48, 416) and
            // -45 gives (54, 430).
            const double radians = other.degrees * M_PI / 180;
            const int x = int(std::lround(cx + 8 * std::cos(radians)));
            const int y = int(std::lround(cy - 8 * std::sin(radians)));
            // Only the pointer position for the value just set may be light; the other two
            // positions must not be.
            EXPECT_EQ(light(image.at(x, y)), other.value == c.value) << "value " << c.value << " at " << other.degrees;
        }
    }
}

TEST_F(PanelTest, APressOnTheFifthWaveRowPicksPulse33)
{
    openEditor();
    // 11 * 4 skips four rows 11 pixels tall, and 5 lands mid-row, giving the point (347, 191).
    const CPoint row(kOsc1Wave.x + 17, kOsc1Wave.y + 11 * 4 + 5);
    mouseDown(row);
    mouseUp(row);
    EXPECT_FLOAT_EQ(harness.synth().getEditorParameter(8), 0.8f);
    const RGBAImage image = draw();
    // The lit row's floor, beside its icon, and the icon itself in amber.
    const uint8_t* floor = image.at(kOsc1Wave.x + 3, int(row.y));
    // The floor beside the icon must be dim but not black, with red between 50 and 90.
    EXPECT_GT(floor[0], 50);
    EXPECT_LT(floor[0], 90);
    bool iconLit = false;
    // Any amber pixel in the fifth row's icon area, x 337 to 362 and y 186 to 196, counts as lit.
    for (int x = kOsc1Wave.x + 7; x < kOsc1Wave.x + 33; ++x)
        for (int y = kOsc1Wave.y + 44; y < kOsc1Wave.y + 55; ++y)
            iconLit = iconLit || amber(image.at(x, y));
    EXPECT_TRUE(iconLit);
}

} // namespace
} // namespace EditorTest
