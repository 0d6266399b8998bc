/*
 * Default editor behaviour: each host request answers unsupported, open only records the parent
 * view so isOpen turns true, and destruction detaches the editor from its effect while still
 * attached.
 */
#include "plugin-interface/AEffEditor.h"
#include "plugin-interface/AudioEffect.h"

AEffEditor::~AEffEditor()
{
    if (effect != nullptr && effect->getEditor() == this)
        effect->setEditor(nullptr);
}

bool AEffEditor::getEditorRect(AxoEditorRect** rect)
{
    if (rect != nullptr)
        *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return false;
}

bool AEffEditor::onKeyDown(AxoKeyCode& /*key*/) { return false; }

bool AEffEditor::onKeyUp(AxoKeyCode& /*key*/) { return false; }

bool AEffEditor::onWheel(float /*distance*/) { return false; }

bool AEffEditor::setKnobDragStyle(int32_t /*style*/) { return false; }
