// AEffEditor: base of every instrument editor. The effect owns it and forwards
// the host's editor requests (13 rectangle, 14 open, 15 close, 19 idle, 59/60
// keys, 61 knob style); each default answers "not supported".
#pragma once

#include "plugin-interface/AxoEffectRecord.h"

class AudioEffect;

class AEffEditor
{
public:
    // Stores the effect only. A derived constructor attaches the editor with
    // effect->setEditor(this), which hands ownership to the effect.
    explicit AEffEditor(AudioEffect* owner = nullptr) : effect(owner), systemWindow(nullptr) {}
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;
    // An editor that goes while its effect still holds it (a derived
    // constructor that threw, out of memory) is taken back from the effect,
    // which would otherwise delete it a second time.
    virtual ~AEffEditor();

    virtual AudioEffect* getEffect() { return effect; }
    // Request 13: store the address of the editor's rectangle; true when known.
    virtual bool getEditorRect(AxoEditorRect** rect);
    // Request 14: remember the host's parent view; true when the editor opened.
    virtual bool open(void* parentWindow);
    // Request 15.
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    // Request 19: periodic work on the user-interface thread.
    virtual void idle() {}
    virtual void reservedHook8() {}
    virtual int32_t reservedQuery9() { return 0; }
    virtual int32_t reservedQuery10() { return 0; }
    virtual void reservedHook11() {}
    virtual void reservedHook12() {}
    // Requests 59 and 60: true when the key was used.
    virtual bool onKeyDown(AxoKeyCode& key);
    virtual bool onKeyUp(AxoKeyCode& key);
    virtual bool onWheel(float distance);
    // Request 61: true when the style was taken.
    virtual bool setKnobDragStyle(int32_t style);

protected:
    AudioEffect* effect;    // owns this editor
    void* systemWindow;     // the host's parent view while open, else null
};
