// A compact view that records every mouse, key, wheel, focus and drag call
// with its point and buttons, answers what the test sets, and counts the
// live instances.
#pragma once

#include "lattice-compact/CView.h"
#include "tests/compact-support/CallLog.h"

#include <string>

namespace CompactTest {

using namespace Lattice;

class RecordingView : public CView
{
public:
    RecordingView(const CRect& size, std::string name, CallLog* log);
    RecordingView(const RecordingView& other);
    ~RecordingView() override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int64_t onKeyDown(KeyCodeRecord& key) override;
    int64_t onKeyUp(KeyCodeRecord& key) override;
    void looseFocus() override;
    void takeFocus() override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    void draw(CDrawContext* context) override;
    CView* clone() const override { return new RecordingView(*this); }

    // Answers, set per test.
    CMouseEventResult mouseDownAnswer = kMouseEventHandled;
    CMouseEventResult mouseMovedAnswer = kMouseEventHandled;
    CMouseEventResult mouseUpAnswer = kMouseEventHandled;
    bool wheelAnswer = true;
    int64_t keyDownAnswer = -1;
    bool dropAnswer = true;
    // Called inside looseFocus, for tests that change the focus from there.
    void (*onLooseFocus)(RecordingView* view) = nullptr;

    std::string name;
    int draws = 0;
    static int liveInstances;

private:
    void record(const std::string& call, const CPoint& where, CButtonState buttons);

    CallLog* log;
};

// "name.call x,y buttons" as the views write it.
std::string entry(const std::string& name, const std::string& call, CCoord x, CCoord y, CButtonState buttons);

} // namespace CompactTest
