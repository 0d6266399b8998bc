#include "tests/compact-support/RecordingCocoa.h"

#include "lattice-compact/cocoa/CocoaFunctions.h"

namespace CompactTest {

RecordingCocoa& RecordingCocoa::instance()
{
    static RecordingCocoa recording;
    return recording;
}

void RecordingCocoa::reset()
{
    calls.clear();
    log = nullptr;
    mouseLocation = Lattice::CPoint();
}

std::vector<CocoaCall> RecordingCocoa::callsTo(const std::string& function) const
{
    std::vector<CocoaCall> found;
    for (const CocoaCall& call : calls)
        if (call.function == function)
            found.push_back(call);
    return found;
}

namespace {

void record(CocoaCall call)
{
    RecordingCocoa& recording = RecordingCocoa::instance();
    if (recording.log)
        recording.log->add("cocoa." + call.function);
    recording.calls.push_back(std::move(call));
}

} // namespace

} // namespace CompactTest

namespace Lattice {

using CompactTest::CocoaCall;
using CompactTest::FakeFrameView;
using CompactTest::RecordingCocoa;

void* createFrameView(CFrame* frame, const CRect& size)
{
    auto* view = new FakeFrameView{frame, size};
    RecordingCocoa& recording = RecordingCocoa::instance();
    ++recording.liveFrameViews;
    recording.lastFrameView = view;
    CocoaCall call;
    call.function = "createFrameView";
    call.view = view;
    call.rect = size;
    CompactTest::record(call);
    return view;
}

void releaseFrameView(void* view)
{
    CocoaCall call;
    call.function = "releaseFrameView";
    call.view = view;
    CompactTest::record(call);
    if (!view)
        return;
    RecordingCocoa& recording = RecordingCocoa::instance();
    --recording.liveFrameViews;
    if (recording.lastFrameView == view)
        recording.lastFrameView = nullptr;
    delete static_cast<FakeFrameView*>(view);
}

int32_t frameViewMouseLocation(void* view, CPoint& where)
{
    where = RecordingCocoa::instance().mouseLocation;
    CocoaCall call;
    call.function = "frameViewMouseLocation";
    call.view = view;
    call.point = where;
    CompactTest::record(call);
    return 1;
}

void frameViewRect(void* view, CRect& rect)
{
    if (view)
        rect = static_cast<FakeFrameView*>(view)->rect;
    CocoaCall call;
    call.function = "frameViewRect";
    call.view = view;
    call.rect = rect;
    CompactTest::record(call);
}

void setFrameViewSize(void* view, const CRect& rect)
{
    if (view)
        static_cast<FakeFrameView*>(view)->rect = rect;
    CocoaCall call;
    call.function = "setFrameViewSize";
    call.view = view;
    call.rect = rect;
    CompactTest::record(call);
}

void scrollFrameViewRect(void* view, const CRect& rect, const CPoint& distance)
{
    CocoaCall call;
    call.function = "scrollFrameViewRect";
    call.view = view;
    call.rect = rect;
    call.point = distance;
    CompactTest::record(call);
}

void invalidateFrameViewRect(void* view, const CRect& rect)
{
    CocoaCall call;
    call.function = "invalidateFrameViewRect";
    call.view = view;
    call.rect = rect;
    CompactTest::record(call);
}

void setMouseCursor(int32_t type)
{
    CocoaCall call;
    call.function = "setMouseCursor";
    call.cursor = type;
    CompactTest::record(call);
}

} // namespace Lattice
