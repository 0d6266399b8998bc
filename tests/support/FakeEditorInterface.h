// An editor interface for frame tests: records the gestures and idle pumps
// the frame asks for and answers size requests and the knob mode as set.
#pragma once

#include "lattice/plugin-binding/LatticeEditorInterface.h"

#include <functional>
#include <vector>

namespace LatticeTest {

using namespace Lattice;

class FakeEditorInterface : public LatticeEditorInterface
{
public:
    struct Edit
    {
        bool begin;    // true for beginEdit, false for endEdit
        int32 index;
    };

    void pumpIdle() override
    {
        ++pumpCount;
        if (onPump)
            onPump();
    }
    int32 getKnobDragStyle() override { return knobDragStyle; }
    void beginEdit(int32 index) override { edits.push_back({true, index}); }
    void endEdit(int32 index) override { edits.push_back({false, index}); }
    bool setEditorSize(const CRect& newSize) override
    {
        sizeRequests.push_back(newSize);
        return acceptSize;
    }

    // The frame the editor shows, as the editor binding keeps it.
    void setFrame(CFrame* shownFrame) { frame = shownFrame; }

    int pumpCount = 0;
    std::function<void()> onPump;   // e.g. advance the clock or release the mouse
    int32 knobDragStyle = 0;
    bool acceptSize = true;
    std::vector<Edit> edits;
    std::vector<CRect> sizeRequests;
};

} // namespace LatticeTest
