/*
 * Builds a throwaway plugin bundle on disk for the editor tests and drives the opened editor
 * through it. `fixtureDescription` writes the UI description text: bitmaps, one named tag and a
 * template of views placed at the header's `Place` values. `writeBundle` stores that text beside
 * flat-colour PNGs. `SetUpTestSuite` registers the view creators and writes the bundle once per
 * process, and `TearDownTestSuite` deletes it. While each fixture lives, the plugin bundle finder
 * points at that bundle. The helpers find controls by tag in the frame's view tree, send mouse
 * events through the recording platform frame's callback and filter recorded host events by code.
 */
#include "EditorFixture.h"

#include "lattice/core/CViewContainer.h"
#include "lattice/plugin-binding/AEffGUIEditor.h"
#include "tests/support/GoldenImage.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

namespace EditorTest {

namespace fs = std::filesystem;

// Set in `SetUpTestSuite` and read by `fixtureBundle` and `TearDownTestSuite`.
fs::path EditorFixture::bundleRoot;

namespace {

// Pixels are RGBA, four bytes each, stored row by row, with alpha always 255. In a 10-wide image,
// pixel (3, 1) starts at byte (10 + 3) × 4 = 52. The `size_t` casts keep the products out of
// `int`.
RGBAImage flatImage(int width, int height, const std::function<CColor(int x, int y)>& colourAt)
{
    RGBAImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const CColor colour = colourAt(x, y);
            uint8_t* const p = &image.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = colour.red;
            p[1] = colour.green;
            p[2] = colour.blue;
            p[3] = 255;
        }
    return image;
}

std::string placeAttributes(const Place& place)
{
    // Four `int` values of at most 11 characters each, plus the fixed text, fit in 96 characters.
    char text[96];
    std::snprintf(text, sizeof(text), "origin=\"%d, %d\" size=\"%d, %d\"", place.x, place.y, place.width, place.height);
    return text;
}

std::string viewNode(const char* className, const Place& place, const std::string& more)
{
    // `kMonoButton` with its extra text gives `  <view class="COnOffButton" origin="50, 10"
    // size="20, 20" control-tag="36" bitmap="onoff"/>`.
    return std::string("  <view class=\"") + className + "\" " + placeAttributes(place) + " " + more + "/>\n";
}

CFBundleRef fixtureBundle()
{
    // The path to the executable inside the bundle, which `bundleAboveExecutable` is given.
    const std::string path = (EditorFixture::bundleRoot / "Contents" / "MacOS" / "Corvina").string();
    return bundleAboveExecutable(path.c_str());
}

} // namespace

std::string fixtureDescription(const char* templateSize)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lattice-ui-description>\n"
        "<bitmaps><bitmap name=\"digits\" path=\"digits.png\"/><bitmap name=\"knob\" path=\"knob.png\"/>"
        "<bitmap name=\"onoff\" path=\"onoff.png\"/><bitmap name=\"led\" path=\"led.png\"/></bitmaps>\n"
        "<control-tags><control-tag name=\"Cutoff\" tag=\"16\"/></control-tags>\n";
    // Without a size the description has only bitmaps and the control-tag table, and no views.
    if (!templateSize)
        return text + "</lattice-ui-description>\n";
    // The background `#102030ff` is the same colour as `kBackgroundColour` (16, 32, 48).
    text += std::string("<template name=\"view\" class=\"CViewContainer\" origin=\"0, 0\" size=\"") + templateSize +
            "\" background-color=\"#102030ff\">\n";
    const std::string knob = "bitmap=\"knob\" height-of-one-image=\"30\" sub-pixmaps=\"5\"";
    // The cutoff knob uses the tag name "Cutoff", which the control-tag table maps to 16; the
    // other views give numeric tags.
    text += viewNode("CAnimKnob", kCutoffKnob, "control-tag=\"Cutoff\" " + knob);
    text += viewNode("COnOffButton", kMonoButton, "control-tag=\"36\" bitmap=\"onoff\"");
    text += viewNode("CAnimKnob", kVolumeKnob, "control-tag=\"44\" " + knob);
    // The digits are declared as `CControl` with a custom view name. Views named "digit2" are 26
    // wide and the "digit3" view is 39 wide.
    text += viewNode("CControl", kChannelDigit, "custom-view-name=\"digit2\" control-tag=\"38\" bitmap=\"digits\"");
    text += viewNode("CControl", kPairDigit, "custom-view-name=\"digit2\" control-tag=\"42\" bitmap=\"digits\"");
    text += viewNode("CControl", kProgramDigit, "custom-view-name=\"digit3\" control-tag=\"43\" bitmap=\"digits\"");
    text += viewNode("CControl", kPolyphonyDigit, "custom-view-name=\"digit2\" control-tag=\"46\" bitmap=\"digits\"");
    // Step buttons get tags 1000 to 1009 and command buttons get 39 to 41.
    for (int i = 0; i < 10; ++i)
        text += viewNode("CKickButton", stepButton(i), "control-tag=\"" + std::to_string(1000 + i) + "\"");
    for (int i = 0; i < 3; ++i)
        text += viewNode("CKickButton", commandButton(i), "control-tag=\"" + std::to_string(39 + i) + "\"");
    text += viewNode("CTextEdit", kNameField, "control-tag=\"2000\"");
    text += viewNode("COptionMenu", kProgramMenu, "control-tag=\"2001\"");
    text += viewNode("CTextLabel", kVersionLabel, "control-tag=\"2002\" title=\"version\"");
    text += viewNode("COnOffButton", kDroppedView, "control-tag=\"2003\" bitmap=\"onoff\"");
    // Sixteen lights, one per channel, each drawn from two 10-pixel images.
    for (int channel = 0; channel < 16; ++channel)
        text += viewNode("CMovieBitmap", light(channel),
                         "custom-view-name=\"led\" bitmap=\"led\" height-of-one-image=\"10\" sub-pixmaps=\"2\"");
    return text + "</template>\n</lattice-ui-description>\n";
}

void writeBundle(const fs::path& root, const std::string& description)
{
    const fs::path resources = root / "Contents" / "Resources";
    // The folders must exist before the files are written. The temporary `ofstream` writes and
    // closes at the end of its statement.
    fs::create_directories(resources);
    fs::create_directories(root / "Contents" / "MacOS");
    std::ofstream(resources / "corvina.uidesc", std::ios::binary) << description;
    // Each column's colour comes from its cell index, x / `CDigit::kDefaultCellWidth`.
    writePNG((resources / "digits.png").string(),
             flatImage(100, 20, [](int x, int) { return digitColour(x / CDigit::kDefaultCellWidth); }));
    // The knob strip is 30 wide and 150 high; row y shows frame y / 30.
    writePNG((resources / "knob.png").string(), flatImage(kKnobSize, kKnobSize * kKnobFrames, [](int, int y) {
                 return knobFrameColour(y / kKnobSize);
             }));
    // Rows 0 to 19 show the off image and rows 20 to 39 the on image.
    writePNG((resources / "onoff.png").string(),
             flatImage(20, 40, [](int, int y) { return y < 20 ? kOffColour : kOnColour; }));
    // The light's first image for "sounding" (value 0), the second for "dark" (value 1).
    writePNG((resources / "led.png").string(),
             flatImage(10, 20, [](int, int y) { return y < 10 ? kSoundingColour : kDarkColour; }));
}

void EditorFixture::SetUpTestSuite()
{
    // The view creators must be registered before any editor parses the description.
    registerViewCreators();
    // One bundle per run: other builds on the machine run these tests at the same time.
    bundleRoot = fs::path(testing::TempDir()) / ("CorvinaEditorTest-" + std::to_string(getpid()) + ".bundle");
    // Clears anything left from an earlier run with the same process id before the bundle is
    // written.
    fs::remove_all(bundleRoot);
    writeBundle(bundleRoot, fixtureDescription());
}

void EditorFixture::TearDownTestSuite()
{
    fs::remove_all(bundleRoot);
}

EditorFixture::EditorFixture()
{
    // Set for each test and cleared in the destructor, so code running outside a fixture never
    // finds this bundle.
    setPluginBundleFinder(fixtureBundle);
}

EditorFixture::~EditorFixture()
{
    setPluginBundleFinder(nullptr);
}

Quillmark::OxanEditor* EditorFixture::makeEditor()
{
    // Kept in `editor`; the fixture never deletes it.
    editor = new Quillmark::OxanEditor(&harness.synth());
    return editor;
}

Quillmark::OxanEditor* EditorFixture::openEditor()
{
    makeEditor();
    // `window()` supplies the address of a static int as the native parent.
    EXPECT_TRUE(editor->open(window()));
    return editor;
}

namespace {
CControl* findControl(const CViewContainer* container, int32 tag)
{
    for (CView* child : container->getChildren()) {
        // Each child is checked before its subviews are searched, so the first match in
        // depth-first child order wins.
        if (CControl* const found = dynamic_cast<CControl*>(child); found && found->getTag() == tag)
            return found;
        if (const CViewContainer* const inner = dynamic_cast<const CViewContainer*>(child))
            if (CControl* const found = findControl(inner, tag))
                return found;
    }
    return nullptr;
}
} // namespace

CControl* EditorFixture::control(int32 tag) const
{
    // Null when there is no editor or no frame yet.
    return frame() ? findControl(frame(), tag) : nullptr;
}

int32 EditorFixture::shownNumber(int32 tag) const
{
    const CDigit* const digit = controlAs<CDigit>(tag);
    // -1 when no `CDigit` has that tag.
    return digit ? digit->numberForValue(digit->getValue()) : -1;
}

CMouseEventResult EditorFixture::mouseDown(const CPoint& where, CButtonState buttons)
{
    CPoint at = where;
    // Goes through the callback of `RecordingPlatformFrame::last()`, the most recently recorded
    // platform frame.
    return platform()->callback->platformOnMouseDown(at, buttons);
}

CMouseEventResult EditorFixture::mouseMoved(const CPoint& where, CButtonState buttons)
{
    CPoint at = where;
    return platform()->callback->platformOnMouseMoved(at, buttons);
}

CMouseEventResult EditorFixture::mouseUp(const CPoint& where, CButtonState buttons)
{
    CPoint at = where;
    return platform()->callback->platformOnMouseUp(at, buttons);
}

void EditorFixture::click(const Place& place)
{
    // A click is a down and an up at the centre with the default left button and no move between
    // them.
    mouseDown(place.centre());
    mouseUp(place.centre());
}

std::vector<SynthTest::HostEvent> EditorFixture::hostEvents(int32_t code) const
{
    std::vector<SynthTest::HostEvent> found;
    // Matching events keep the order in which they were recorded.
    for (const SynthTest::HostEvent& event : SynthTest::recordedHostEvents())
        if (event.code == code)
            found.push_back(event);
    return found;
}

} // namespace EditorTest
