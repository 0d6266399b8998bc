// RQ-7's editor: a fixed bitmap panel whose controls are placed from
// kControlPlacements and bound to the effect's six parameters both ways.
#pragma once

#include "lattice-compact/AEffGUIEditor.h"
#include "lattice-compact/CControl.h"

#include <atomic>
#include <thread>

namespace Lattice {
class CBitmap;
class CFxParamDisplay;
class CViewContainer;
} // namespace Lattice

class Rq7qzEditor : public AEffGUIEditor, public Lattice::CControlListener
{
public:
    static constexpr int kParameterSlots = 6;

    explicit Rq7qzEditor(AudioEffect* effect);
    ~Rq7qzEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    // Copies values changed on other threads into the controls first.
    void idle() override;
    // Writes the effect's current values into the controls; nothing while closed.
    virtual void updateControls();
    void valueChanged(Lattice::CControl* control) override;

    // The effect's hook after every parameter change, on whatever thread set
    // it. On the editor's own thread it sets the controls and the frame's
    // dirty flag; any other thread only marks the values changed, and the
    // next idle copies them: views are touched on the editor's thread alone.
    void setParameter(int32_t index, float value);

    Lattice::CControl* control(int index) const { return validSlot(index) ? controls[index] : nullptr; }
    Lattice::CFxParamDisplay* display(int index) const { return validSlot(index) ? displays[index] : nullptr; }
    Lattice::CViewContainer* getTopStrip() const { return topStrip; }

private:
    static bool validSlot(int index) { return index >= 0 && index < kParameterSlots; }
    void build();
    void deleteFrame();
    void refreshControls();

    Lattice::CControl* controls[kParameterSlots];
    Lattice::CFxParamDisplay* displays[kParameterSlots];
    Lattice::CViewContainer* topStrip = nullptr;
    Lattice::CBitmap* backgroundBitmap;
    Lattice::CBitmap* knobHandleBitmap;
    Lattice::CBitmap* shortHandleBitmap;
    Lattice::CBitmap* longHandleBitmap;
    Lattice::CBitmap* splashBitmap;
    Lattice::CBitmap* randomSwitchBitmap;
    std::atomic<std::thread::id> editorThread{};   // the thread that opened the editor
    std::atomic<bool> valuesChanged{false};        // set off that thread, taken by idle
};
