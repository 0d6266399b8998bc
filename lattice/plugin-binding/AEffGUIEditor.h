// The base of an editor on the full toolkit: turns the host's editor
// requests into calls on a CFrame and answers the frame's own requests (idle
// pump while a control tracks the mouse, knob mode, edit gestures, resizing).
// It finds the plug-in's bundle once per editor and keeps it in
// Lattice::pluginBundle, where descriptions and bitmaps are looked up.
//
// The base makes no frame: the derived editor creates it in open() and
// closes it in close(); without one, every request that needs it does
// nothing and answers false.
#pragma once

#include "lattice/plugin-binding/LatticeEditorInterface.h"
#include "plugin-interface/AEffEditor.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

class AudioEffectX;

// The host's knob mode as last set through setKnobDragStyle (2: linear); one for the process.
extern Lattice::int32 gKnobDragStyle;

class AEffGUIEditor : public AEffEditor, public Lattice::LatticeEditorInterface
{
public:
    // Attaches itself to the effect, which owns it from then on.
    explicit AEffGUIEditor(AudioEffectX* effect);
    ~AEffGUIEditor() override;

    bool getEditorRect(AxoEditorRect** rectangle) override;
    // Stores the window and answers false: the derived editor answers for itself.
    bool open(void* window) override;
    // Redraws what is dirty, unless the host idles from inside the pump.
    void idle() override;
    bool onKeyDown(AxoKeyCode& key) override;
    bool onKeyUp(AxoKeyCode& key) override;
    // At the frame's current mouse location and buttons.
    bool onWheel(float distance) override;
    bool setKnobDragStyle(int32_t style) override;

    virtual void emptyHook() {}
    // Draws nothing with the full toolkit's frame, which hands out no context.
    virtual void draw(AxoEditorRect* area);

    // At most one idle every kIdleInterval ms; an early call waits 4 ms in
    // the event loop, or idles at once within kIdleEarlyMargin of the due time.
    void pumpIdle() override;
    Lattice::int32 getKnobDragStyle() override;
    // Asks the host for the rectangle's width and height when it can resize.
    bool setEditorSize(const Lattice::CRect& newSize) override;
    void beginEdit(Lattice::int32 index) override;
    void endEdit(Lattice::int32 index) override;

    static constexpr uint64_t kIdleInterval = 100;      // ms
    static constexpr uint64_t kIdleEarlyMargin = 50;    // ms
    static constexpr uint64_t kEventLoopWait = 4;       // ms

protected:
    AudioEffectX* hostEffect() const;

    AxoEditorRect rect = {0, 0, 0, 0};   // filled by the derived constructor
    uint64_t nextIdleTime = 0;           // ms on the tick clock, kept in 64 bits so it never wraps
    bool inIdle = false;

private:
    CFBundleRef bundle = nullptr;        // this editor's own reference, or null
};

namespace Lattice {

// Finds the plug-in's bundle (one reference for the caller) or answers null.
using PluginBundleFinder = CFBundleRef (*)();

// The bundle three folders above the executable at `executablePath`
// (NAME.bundle/Contents/MacOS/binary), or null; prints "Could not determine
// bundle location." when the path has too few "/".
CFBundleRef bundleAboveExecutable(const char* executablePath);
// The bundle around the binary that holds this code.
CFBundleRef findPluginBundle();

// Tests only: a test executable has no bundle around it, so a test sets a
// finder that answers a bundle folder it wrote; null restores the real one.
void setPluginBundleFinder(PluginBundleFinder finder);

} // namespace Lattice
