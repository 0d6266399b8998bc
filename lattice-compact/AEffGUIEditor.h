// AEffGUIEditor: the host's editor requests on one side, a compact CFrame on
// the other. A concrete editor derives from it, builds its frame in open and
// deletes it in close; the frame reaches back through LatticeEditorInterface.
#pragma once

#include "lattice-compact/LatticeEditorInterface.h"
#include "plugin-interface/AEffEditor.h"

#include <cstdint>
#include <string>

namespace Lattice {
class CFrame;

// The bundle folder of a bundle's executable: the path loses its last three
// "/" cuts (file name, then two folder levels). False when the path has
// fewer than three separators.
bool bundleFolderFromExecutablePath(const std::string& executable, std::string& folder);
// The milliseconds every idle decision uses, from the Carbon tick count.
uint32_t editorMilliseconds();
} // namespace Lattice

class AEffGUIEditor : public AEffEditor, public Lattice::LatticeEditorInterface
{
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    AudioEffect* getEffect() override { return effect; }
    bool getEditorRect(AxoEditorRect** rect) override;
    bool open(void* parentWindow) override;
    void idle() override;
    bool onKeyDown(AxoKeyCode& key) override;
    bool onKeyUp(AxoKeyCode& key) override;
    bool onWheel(float distance) override;
    bool setKnobDragStyle(int32_t style) override;

    virtual void emptyHook() {}
    // For hosts that draw and click through the editor; null draws it all.
    virtual void draw(AxoEditorRect* rect);
    virtual bool mouseClick(int32_t x, int32_t y);

    void pumpIdle() override;
    int64_t getKnobDragStyle() override;
    void beginEdit(int64_t index) override;
    void endEdit(int64_t index) override;

    Lattice::CFrame* getFrame() const { return frame; }

protected:
    // Takes the bundle from the given executable path instead of the loader's
    // answer; null finds nothing.
    AEffGUIEditor(AudioEffect* effect, const char* executablePath);

    Lattice::CFrame* frame = nullptr;
    AxoEditorRect rect = {0, 0, 0, 0};
    uint64_t nextIdleTicks = 0;
    bool inIdle = false;

private:
    void findBundle(const char* executablePath);

    // Only the editor whose constructor obtained pluginBundle releases it.
    bool ownsBundle = false;
};
