// A control listener that records what it hears: every valueChanged with the
// control's value at that moment, and the edit brackets.
#pragma once

#include "lattice-compact/CControl.h"

#include <vector>

namespace CompactTest {

class RecordingListener : public Lattice::CControlListener
{
public:
    struct Change
    {
        Lattice::CControl* control;
        float value;
    };

    void valueChanged(Lattice::CControl* control) override { changes.push_back({control, control->getValue()}); }
    void beginEdit(Lattice::CControl*) override { ++begins; }
    void endEdit(Lattice::CControl*) override { ++ends; }

    std::vector<Change> changes;
    int begins = 0;
    int ends = 0;
};

} // namespace CompactTest
