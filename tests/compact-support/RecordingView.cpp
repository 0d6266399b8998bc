/*
 * Every mouse, wheel, drag and track handler goes through record, which writes one entry line to
 * the CallLog only when one was given, then returns the answer field the test set; the key and
 * focus handlers write their own lines. The constructors and the destructor keep liveInstances
 * equal to the number of RecordingView objects alive, copies made by clone included, so a test can
 * check that every view it made was destroyed.
 */
#include "tests/compact-support/RecordingView.h"

namespace CompactTest {

// Shared by all instances; a test compares it before and after to see that each view made was also
// destroyed.
int RecordingView::liveInstances = 0;

// The coordinates and buttons go through std::to_string, so tests build their expected lines with
// this same function rather than by hand.
std::string entry(const std::string& name, const std::string& call, CCoord x, CCoord y, CButtonState buttons)
{
    return name + "." + call + " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(buttons);
}

RecordingView::RecordingView(const CRect& size, std::string name, CallLog* log)
    : CView(size), name(std::move(name)), log(log)
{
    ++liveInstances;
}

// The copy counts as one more live instance, which keeps clone balanced against the destructor's
// decrement.
RecordingView::RecordingView(const RecordingView& other) : CView(other), name(other.name), log(other.log)
{
    ++liveInstances;
}

RecordingView::~RecordingView() { --liveInstances; }

void RecordingView::record(const std::string& call, const CPoint& where, CButtonState buttons)
{
    if (log)
        log->add(entry(name, call, where.x, where.y, buttons));
}

CMouseEventResult RecordingView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    record("down", where, buttons);
    return mouseDownAnswer;
}

CMouseEventResult RecordingView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    record("up", where, buttons);
    return mouseUpAnswer;
}

CMouseEventResult RecordingView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    record("moved", where, buttons);
    return mouseMovedAnswer;
}

CMouseEventResult RecordingView::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    record("entered", where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult RecordingView::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    record("exited", where, buttons);
    return kMouseEventHandled;
}

// The distance is folded into the call name, so the line reads "name.wheel <distance> x,y
// buttons".
bool RecordingView::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    record("wheel " + std::to_string(distance), where, buttons);
    return wheelAnswer;
}

int64_t RecordingView::onKeyDown(KeyCodeRecord& key)
{
    if (log)
        log->add(name + ".keyDown " + std::to_string(key.virtualKey));
    return keyDownAnswer;
}

int64_t RecordingView::onKeyUp(KeyCodeRecord& key)
{
    if (log)
        log->add(name + ".keyUp " + std::to_string(key.virtualKey));
    // Key ups answer -1 every time; unlike key downs, there is no field to set for them.
    return -1;
}

void RecordingView::looseFocus()
{
    if (log)
        log->add(name + ".looseFocus");
    // The hook runs after the log line, so any focus change it makes is logged after this
    // looseFocus.
    if (onLooseFocus)
        onLooseFocus(this);
}

void RecordingView::takeFocus()
{
    if (log)
        log->add(name + ".takeFocus");
}

bool RecordingView::onDrop(CDragContainer*, const CPoint& where)
{
    // Drag and drop calls carry no buttons, so they are logged with 0.
    record("drop", where, 0);
    return dropAnswer;
}

void RecordingView::onDragEnter(CDragContainer*, const CPoint& where) { record("dragEnter", where, 0); }
void RecordingView::onDragLeave(CDragContainer*, const CPoint& where) { record("dragLeave", where, 0); }
void RecordingView::onDragMove(CDragContainer*, const CPoint& where) { record("dragMove", where, 0); }

void RecordingView::trackMouse(CDrawContext*, CPoint& where, CButtonState buttons) { record("track", where, buttons); }

void RecordingView::draw(CDrawContext* context)
{
    ++draws;
    // Counts first, then draws as the base view does, so a test gets both the normal drawing and
    // the draw count.
    CView::draw(context);
}

} // namespace CompactTest
