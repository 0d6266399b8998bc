// A LatticeEditorInterface that records its calls: idle pumps (with an
// optional action per pump), the knob mode it answers, begin and end edits.
#pragma once

#include "lattice-compact/LatticeEditorInterface.h"
#include "tests/compact-support/CallLog.h"

#include <functional>

namespace CompactTest {

class RecordingEditor : public Lattice::LatticeEditorInterface
{
public:
    explicit RecordingEditor(CallLog* log = nullptr) : log(log) {}

    void pumpIdle() override;
    int64_t getKnobDragStyle() override { return knobMode; }
    void beginEdit(int64_t tag) override;
    void endEdit(int64_t tag) override;

    int pumps = 0;
    int64_t knobMode = 0;
    // Called with the pump's number (1 for the first) on every pump.
    std::function<void(int)> onPump;
    std::vector<int64_t> begins;
    std::vector<int64_t> ends;

private:
    CallLog* log;
};

} // namespace CompactTest
