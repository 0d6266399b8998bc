// Corvina's editor: shows the template "view" of "corvina.uidesc" in a
// frame, binds its controls to the editor channel's parameters by control
// tag in both directions, edits the channel's program through a menu, a
// name field and step buttons, and shows sixteen channel lights. Every
// change the effect flags reaches the controls at the next idle, and the
// window at the idle after it.
//
// Tags: 0-46 parameters of the editor channel (38, 42, 43, 46 digit
// displays), 1000-1009 step buttons, 2000 the program name, 2001 the
// program menu, 2002 the version label, 2003 dropped; lights have no tag
// and the custom view name "led".
#pragma once

#include "lattice/controls/CControlListener.h"
#include "lattice/plugin-binding/AEffGUIEditor.h"

#include <string>
#include <vector>

namespace Lattice {
class CControl;
class COptionMenu;
class CTextEdit;
class UIDescription;
} // namespace Lattice

namespace Quillmark {

class Oxan;

class OxanEditor : public AEffGUIEditor, public Lattice::IController
{
public:
    enum Tag : Lattice::int32
    {
        kLastParameterTag = 46,
        kFirstStepTag = 1000,
        kLastStepTag = 1009,
        kProgramNameTag = 2000,
        kProgramMenuTag = 2001,
        kVersionTag = 2002,
        kDroppedTag = 2003,
    };
    static constexpr const char* kVersionText = "2.0.0.34";
    static constexpr Lattice::int32 kLightCount = 16;
    // Longest program name in bytes, without the terminator.
    static constexpr size_t kMaxNameBytes = 63;

    // Attaches itself to the effect, which owns it.
    explicit OxanEditor(Oxan* effect);
    // Runs after the effect's engine is gone: calls nothing of the effect.
    ~OxanEditor() override;

    // False without a window or without the template; an open editor closes first.
    bool open(void* window) override;
    // Keeps the window.
    void close() override;
    void idle() override;

    virtual void updateControls();
    void valueChanged(Lattice::CControl* control) override;
    Lattice::CView* createView(const Lattice::UIAttributes& attributes,
                               Lattice::IUIDescription* description) override;
    Lattice::CView* verifyView(Lattice::CView* view, const Lattice::UIAttributes& attributes,
                               Lattice::IUIDescription* description) override;
    void fillProgramMenu();

    // Gestures reach the host under its own index of the tag; tags that are
    // no host parameter send none.
    using IController::beginEdit;
    using IController::endEdit;
    void beginEdit(Lattice::int32 tag) override;
    void endEdit(Lattice::int32 tag) override;

    // The controls bound by tag and the lights, in document order (empty while closed).
    const std::vector<Lattice::CControl*>& keptControls() const { return controls; }
    const std::vector<Lattice::CControl*>& lights() const { return leds; }
    Lattice::CTextEdit* nameField() const { return programNameEdit; }
    Lattice::COptionMenu* menu() const { return programMenu; }

    // The description all editors of the process share, or null.
    static Lattice::UIDescription* getSharedDescription() { return sharedDescription; }
    // The name at most kMaxNameBytes long, cut at a character boundary.
    static std::string cutProgramName(const std::string& name);

private:
    Oxan* oxan() const;
    void releaseKeptViews();
    void showProgramName();
    void stepParameter(Lattice::int32 stepTag);
    // The program parameter 43 selects.
    Lattice::int32 currentProgram();

    std::vector<Lattice::CControl*> controls;   // tag 0 or more, one reference each
    std::vector<Lattice::CControl*> leds;       // light i shows channel i, one reference each
    Lattice::CTextEdit* programNameEdit = nullptr;
    Lattice::COptionMenu* programMenu = nullptr;
    Lattice::int32 ledStates[kLightCount] = {};
    bool effectGone = false;

    static Lattice::UIDescription* sharedDescription;
};

} // namespace Quillmark
