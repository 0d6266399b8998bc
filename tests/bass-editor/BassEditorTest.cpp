// RQ-7's editor in process: the effect driven through its record as a host
// does, the frame on the recording Cocoa double.
#include "bass/RiDovada.h"
#include "bass/editor/ControlPlacements.h"
#include "bass/editor/Rq7qzEditor.h"
#include "extension-controls/CBitmapView.h"
#include "extension-controls/CFxParamDisplay.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/CViewContainer.h"
#include "tests/compact-support/RecordingCocoa.h"
#include "tests/plugin-interface/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <string>
#include <vector>

using namespace Lattice;
using CompactTest::cocoa;

namespace {

class BassEditor : public ::testing::Test
{
protected:
    BassEditor()
    {
        RecordingHost::reset();
        effect = new DiRurizoRodi(&RecordingHost::callback);
        record = effect->getHostRecord();
        editor = static_cast<Rq7qzEditor*>(effect->getEditor());
    }
    ~BassEditor() override
    {
        if (effect)
            request(kAxoRequestClose);
    }

    intptr_t request(int32_t code, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr, float option = 0)
    {
        return record->requestEntry(record, code, index, value, pointer, option);
    }
    void openEditor() { ASSERT_EQ(request(kAxoRequestEditorOpen, 0, 0, &hostView), 1); }
    CFrame* frame() const { return editor->getFrame(); }
    std::vector<HostCall> hostCalls(int32_t code) const
    {
        std::vector<HostCall> found;
        for (const HostCall& call : RecordingHost::calls())
            if (call.code == code)
                found.push_back(call);
        return found;
    }
    void press(CPoint where)
    {
        frame()->onMouseDown(where, kLButton);
        frame()->onMouseUp(where, kLButton);
    }

    DiRurizoRodi* effect;
    AxoEffectRecord* record;
    Rq7qzEditor* editor;
    int hostView = 0;
};

std::string rectText(const CRect& r)
{
    return std::to_string(int64_t(r.left)) + "," + std::to_string(int64_t(r.top)) + "," +
           std::to_string(int64_t(r.right)) + "," + std::to_string(int64_t(r.bottom));
}

TEST_F(BassEditor, OpenBuildsThePanelFromThePlacementTable)
{
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(record->flags & kAxoFlagHasEditor, 0);
    AxoEditorRect* size = nullptr;
    ASSERT_EQ(request(kAxoRequestEditorGetRect, 0, 0, &size), 1);
    const AxoEditorRect closed = *size;
    EXPECT_GT(closed.right, 0);
    EXPECT_GT(closed.bottom, kTopStripHeight);
    openEditor();
    ASSERT_EQ(request(kAxoRequestEditorGetRect, 0, 0, &size), 1);
    EXPECT_EQ(size->right, closed.right);
    EXPECT_EQ(size->bottom, closed.bottom);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(rectText(frame()->getViewSizeRef()), rectText(CRect(0, 0, closed.right, closed.bottom)));

    struct Expected
    {
        const char* className;
        bool inTopStrip;
        CRect rect;
        int64_t tag;
        bool mouseEnabled;
    };
    const int64_t w = closed.right;
    const Expected expected[] = {
        {"CKnob", false, CRect(79, 206, 106, 233), 4, true},
        {"CKnob", false, CRect(179, 209, 206, 236), 5, true},
        {"CKnob", false, CRect(129, 220, 156, 247), 0, true},
        {"CKnob", false, CRect(37, 180, 64, 207), 3, true},
        {"CFxParamDisplay", false, CRect(80, 192, 105, 202), 4, false},
        {"CFxParamDisplay", false, CRect(178, 196, 203, 206), 5, false},
        {"CFxParamDisplay", false, CRect(131, 207, 156, 217), 0, false},
        {"CFxParamDisplay", false, CRect(36, 166, 61, 176), 3, false},
        {"CVerticalSwitch", false, CRect(), kRandomSwitchTag, true},
        {"CBitmapView", true, CRect(0, 0, w, kTopStripHeight), 0, false},
        {"CTransparentHorizontalSlider", true, CRect(), 1, true},
        {"CTransparentHorizontalSlider", true, CRect(), 2, true},
        {"CSplashScreen", true, CRect(292, 6, 402, 26), kSplashTag, true},
    };
    CViewContainer* strip = editor->getTopStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(frame()->childCount(), 10);
    EXPECT_EQ(frame()->childAt(9), strip);
    ASSERT_EQ(strip->childCount(), 4);
    int frameIndex = 0;
    int stripIndex = 0;
    for (const Expected& e : expected) {
        CView* view = e.inTopStrip ? strip->childAt(stripIndex++) : frame()->childAt(frameIndex++);
        ASSERT_NE(view, nullptr) << e.className;
        // The mangled name holds the class name with its length in front.
        EXPECT_NE(std::string(typeid(*view).name()).find(std::to_string(std::strlen(e.className)) + e.className),
                  std::string::npos)
            << e.className;
        EXPECT_EQ(view->getParentView(), e.inTopStrip ? static_cast<CView*>(strip) : frame()) << e.className;
        if (e.rect.right > 0) {
            EXPECT_EQ(rectText(view->getViewSizeRef()), rectText(e.rect)) << e.className << " " << e.tag;
        }
        EXPECT_EQ(view->isMouseEnabled(), e.mouseEnabled) << e.className << " " << e.tag;
        if (auto* control = dynamic_cast<CControl*>(view); control && !view->matchesClassName("CBitmapView")) {
            EXPECT_EQ(control->getTag(), e.tag) << e.className;
        }
    }
    // The sliders are as wide as their kind and as high as their handle.
    EXPECT_EQ(int64_t(editor->control(1)->getViewSizeRef().width()), kShortSliderWidth);
    EXPECT_EQ(int64_t(editor->control(2)->getViewSizeRef().width()), kLongSliderWidth);
    EXPECT_EQ(editor->display(1), nullptr);
    EXPECT_EQ(editor->display(2), nullptr);
    EXPECT_FLOAT_EQ(editor->control(kVolume)->getDefaultValue(), 0.8f);
    EXPECT_FLOAT_EQ(editor->control(kShape)->getDefaultValue(), 0.5f);
    for (int i = 0; i < kBassParameterCount; ++i)
        EXPECT_FLOAT_EQ(editor->control(i)->getValue(), effect->getParameter(i)) << i;
}

TEST_F(BassEditor, TheRandomSwitchSetsFiveParametersInOrderAndLeavesVolume)
{
    openEditor();
    CView* randomSwitch = frame()->childAt(8);
    const CRect area = randomSwitch->getViewSizeRef();
    const CPoint lower(area.left + 2, area.bottom - 2);
    const CPoint upper(area.left + 2, area.top + 1);
    const float volume = effect->getParameter(kVolume);

    RecordingHost::reset();
    press(upper);
    EXPECT_TRUE(hostCalls(kAxoHostAutomate).empty());

    std::srand(7);
    const float r0 = float(std::rand()) * 0x1p-31f, r1 = float(std::rand()) * 0x1p-31f,
                r2 = float(std::rand()) * 0x1p-31f, r4 = float(std::rand()) * 0x1p-31f,
                r3 = float(std::rand()) * 0x1p-31f / 3.0f + 0.6f;
    RecordingHost::reset();
    std::srand(7);
    press(lower);
    const std::vector<HostCall> automated = hostCalls(kAxoHostAutomate);
    ASSERT_EQ(automated.size(), 5u);
    const int order[] = {0, 1, 2, 4, 3};
    const float values[] = {r0, r1, r2, r4, r3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(automated[i].index, order[i]);
        EXPECT_FLOAT_EQ(automated[i].option, values[i]);
        EXPECT_FLOAT_EQ(effect->getParameter(order[i]), values[i]);
        EXPECT_FLOAT_EQ(editor->control(order[i])->getValue(), values[i]);
    }
    EXPECT_FLOAT_EQ(effect->getParameter(kVolume), volume);
    EXPECT_EQ(static_cast<CControl*>(randomSwitch)->getValue(), 0.0f);
    EXPECT_TRUE(hostCalls(kAxoHostBeginEdit).empty());
    EXPECT_TRUE(hostCalls(kAxoHostEndEdit).empty());

    // A drag in the lower half triggers again on each move.
    RecordingHost::reset();
    CPoint where = lower;
    frame()->onMouseDown(where, kLButton);
    CPoint moved(lower.x + 1, lower.y);
    frame()->onMouseMoved(moved, kLButton);
    frame()->onMouseUp(moved, kLButton);
    EXPECT_EQ(hostCalls(kAxoHostAutomate).size(), 10u);
}

TEST_F(BassEditor, HostParametersAndProgramsReachEveryControl)
{
    openEditor();
    for (CView* view : {frame()->childAt(0), frame()->childAt(4)})
        view->setDirty(false);
    record->setParameterEntry(record, kShape, 0.25f);
    EXPECT_FLOAT_EQ(editor->control(kShape)->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(editor->display(kShape)->getValue(), 0.25f);
    EXPECT_TRUE(frame()->isDirty());

    request(kAxoRequestSetProgram, 0, 3);
    for (int i = 0; i < kBassParameterCount; ++i) {
        EXPECT_FLOAT_EQ(editor->control(i)->getValue(), effect->getParameter(i)) << i;
        if (editor->display(i)) {
            EXPECT_FLOAT_EQ(editor->display(i)->getValue(), effect->getParameter(i)) << i;
        }
    }
    // The next idle redraws through the frame view.
    cocoa().reset();
    request(kAxoRequestEditorIdle);
    EXPECT_FALSE(cocoa().callsTo("invalidateFrameViewRect").empty());
}

TEST_F(BassEditor, LifecycleLeavesNothingBehind)
{
    const int views = cocoa().liveFrameViews;
    openEditor();
    EXPECT_EQ(cocoa().liveFrameViews, views + 1);
    openEditor();  // a second open replaces the first frame
    EXPECT_EQ(cocoa().liveFrameViews, views + 1);
    request(kAxoRequestEditorClose);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(editor->control(0), nullptr);
    EXPECT_EQ(cocoa().liveFrameViews, views);

    // Closed: parameter changes and updates touch no control.
    record->setParameterEntry(record, kDamper, 0.1f);
    editor->updateControls();
    EXPECT_EQ(request(kAxoRequestVendor, kVendorCode, kVendorWheel, nullptr, 1.0f), 0);

    openEditor();
    EXPECT_FLOAT_EQ(editor->control(kDamper)->getValue(), 0.1f);
    EXPECT_EQ(frame()->childCount(), 10);
    // The effect closed by the host with the editor open takes the frame with it.
    request(kAxoRequestClose);
    effect = nullptr;
    EXPECT_EQ(cocoa().liveFrameViews, views);
}

} // namespace
