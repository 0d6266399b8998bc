// One journal for everything a control reports: its listener, a dependent
// and the editor behind the frame write into it in the order they are told,
// so a test reads the whole gesture as one list. A frame fixture on the
// recording platform frame with the fake platform installed.
#pragma once

#include "lattice/controls/CControl.h"
#include "lattice/core/CFrame.h"
#include "lattice/plugin-binding/LatticeEditorInterface.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/RecordingPlatformFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace LatticeTest {

using namespace Lattice;

using Journal = std::vector<std::string>;

inline std::string valueText(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", double(value));
    return buffer;
}

class JournalListener : public CControlListener
{
public:
    explicit JournalListener(Journal& journal) : journal(journal) {}
    void valueChanged(CControl* control) override { journal.push_back("changed " + valueText(control->getValue())); }
    void beginEdit(CControl*) override { journal.push_back("begin"); }
    void endEdit(CControl*) override { journal.push_back("end"); }
    void tagWillChange(CControl* control) override { journal.push_back("tagWill " + std::to_string(control->getTag())); }
    void tagDidChange(CControl* control) override { journal.push_back("tagDid " + std::to_string(control->getTag())); }

    Journal& journal;
};

// A dependent: logs the control messages it hears as "msg <text>".
class JournalDependent : public CBaseObject
{
public:
    explicit JournalDependent(Journal& journal) : journal(journal) {}
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        lastSender = sender;
        journal.push_back(std::string("msg ") + message);
        return kMessageNotified;
    }

    Journal& journal;
    CBaseObject* lastSender = nullptr;
};

class JournalEditor : public LatticeEditorInterface
{
public:
    explicit JournalEditor(Journal& journal) : journal(journal) {}
    void pumpIdle() override { journal.push_back("editor idle"); }
    int32 getKnobDragStyle() override { return knobMode; }
    void beginEdit(int32 index) override { journal.push_back("editor begin " + std::to_string(index)); }
    void endEdit(int32 index) override { journal.push_back("editor end " + std::to_string(index)); }

    Journal& journal;
    int32 knobMode = 0;
};

// Messages alone: the journal without listener and editor entries.
inline Journal onlyMessages(const Journal& journal)
{
    Journal messages;
    for (const std::string& entry : journal)
        if (entry.rfind("msg ", 0) == 0)
            messages.push_back(entry);
    return messages;
}

// A 400 x 300 frame with a journal editor, on the recording platform frame
// with the fake platform. Controls added with `attach` report to the journal.
class ControlFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 400, 300), parentView(), &editor);
        platform = RecordingPlatformFrame::last();
        ASSERT_NE(platform, nullptr);
    }
    void TearDown() override
    {
        for (CControl* control : watched)
            control->removeDependent(&dependent);
        if (frame)
            frame->close();
        frame = nullptr;
    }

    template <typename Control>
    Control* attach(Control* control)
    {
        control->setListener(&listener);
        control->addDependent(&dependent);
        watched.push_back(control);
        frame->addView(control);
        journal.clear();
        return control;
    }

    // Removes and releases an attached control.
    void detach(CControl* control)
    {
        control->removeDependent(&dependent);
        watched.erase(std::remove(watched.begin(), watched.end(), control), watched.end());
        frame->removeView(control);
    }

    static void* parentView()
    {
        static int nativeParent = 1;
        return &nativeParent;
    }

    // Mouse events straight to a control, in its parent's coordinates.
    static CMouseEventResult press(CView* view, CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        CPoint where(x, y);
        return view->onMouseDown(where, buttons);
    }
    static CMouseEventResult move(CView* view, CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        CPoint where(x, y);
        return view->onMouseMoved(where, buttons);
    }
    static CMouseEventResult release(CView* view, CCoord x = 0, CCoord y = 0, CButtonState buttons = kLButton)
    {
        CPoint where(x, y);
        return view->onMouseUp(where, buttons);
    }
    // The source offset of the one bitmap drawing of `control`.
    static CPoint drawnOffset(CControl* control)
    {
        RecordingDrawContext context(CRect(0, 0, 400, 300));
        control->draw(&context);
        const auto bitmaps = context.callsOf(DrawCall::kDrawBitmap);
        EXPECT_EQ(bitmaps.size(), 1u);
        return bitmaps.empty() ? CPoint(-1, -1) : bitmaps[0].sourceOffset;
    }
    int count(const std::string& entry) const { return int(std::count(journal.begin(), journal.end(), entry)); }

    static AxoKeyCode key(uint8_t virtualKey, uint8_t modifiers = 0)
    {
        AxoKeyCode code = {};
        code.virtualKey = virtualKey;
        code.modifiers = modifiers;
        return code;
    }

    FakePlatformScope fakePlatform;
    RecordingPlatformFrameScope frameSeam;
    Journal journal;
    JournalListener listener{journal};
    JournalDependent dependent{journal};
    JournalEditor editor{journal};
    CFrame* frame = nullptr;
    RecordingPlatformFrame* platform = nullptr;
    std::vector<CControl*> watched;
};

} // namespace LatticeTest
