// The recording Cocoa double: defines the compact toolkit's Cocoa functions,
// records every call and answers native-view tokens, view rectangles and the
// mouse location the test sets. Linked in place of the Cocoa layer's library.
#pragma once

#include "lattice-compact/LatticeTypes.h"
#include "tests/compact-support/CallLog.h"

#include <string>
#include <vector>

namespace Lattice {
class CFrame;
}

namespace CompactTest {

// What createFrameView hands out in place of a Lattice_NSView.
struct FakeFrameView
{
    Lattice::CFrame* frame;
    Lattice::CRect rect;  // the view's frame, moved by setFrameViewSize
};

struct CocoaCall
{
    std::string function;
    void* view = nullptr;
    Lattice::CRect rect;
    Lattice::CPoint point;
    int32_t cursor = 0;
};

class RecordingCocoa
{
public:
    static RecordingCocoa& instance();
    // Forgets calls and answers; live fakes stay counted.
    void reset();

    std::vector<CocoaCall> calls;
    std::vector<CocoaCall> callsTo(const std::string& function) const;
    // Also written as "cocoa.<function>" when set.
    CallLog* log = nullptr;

    // Answers.
    Lattice::CPoint mouseLocation;

    int liveFrameViews = 0;
    FakeFrameView* lastFrameView = nullptr;
};

inline RecordingCocoa& cocoa() { return RecordingCocoa::instance(); }

} // namespace CompactTest
