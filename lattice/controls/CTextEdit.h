// A text label the user can edit: while it holds the keyboard focus the
// platform shows a native field over it, which asks its questions through
// IPlatformTextEditCallback. When editing ends the typed text becomes the
// label's text inside one edit gesture (escape restores it first), and an
// optional conversion turns the text into the control's value.
//
// Idle (no field) -> takeFocus -> editing (one field, owned) -> looseFocus.
#pragma once

#include "lattice/controls/CTextLabel.h"
#include "lattice/core/IPlatformFrame.h"

namespace Lattice {

class CTextEdit : public CTextLabel, public IPlatformTextEditCallback
{
public:
    // `value` holds the current value on entry; true when the text set it.
    using StringToValueFunction = bool (*)(UTF8StringPtr text, float& value, void* userData);

    CTextEdit(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1, UTF8StringPtr text = nullptr,
              CBitmap* background = nullptr, int32 style = 0);
    CTextEdit(const CTextEdit& other);
    // Takes a text being typed over without telling the listener.
    ~CTextEdit() override;

    // Not a "CTextLabel": the frame knows a focused text edit by its own name.
    bool matchesClassName(IdStringPtr name) const override;
    CBaseObject* clone() const override { return new CTextEdit(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Return takes the typed text, escape drops it; both end the editing.
    int32 onKeyDown(AxoKeyCode& keyCode) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void onParentSizeChanged() override;
    void looseFocus() override;
    void takeFocus() override;
    // The value, then its text (through setText, so a string-to-value function sees it).
    void setValue(float value) override;
    void setText(UTF8StringPtr text) override;

    virtual void setStringToValueFunction(StringToValueFunction function, void* userData = nullptr);
    virtual void setImmediateTextChange(bool state) { immediateTextChange = state; }

    // --- what the native field asks ---------------------------------------------
    CColor getEditBackColor() const override { return backColor; }
    CColor getEditFontColor() const override { return fontColor; }
    CFontDesc* getEditFont() const override { return fontID; }
    CHoriTxtAlign getEditAlignment() const override { return horiTxtAlign; }
    UTF8StringPtr getEditText() const override { return getText(); }
    CRect getEditRect() const override;
    CRect getVisibleEditRect() const override;
    CPoint getEditTextInset() const override { return textInset; }
    void editFocusLost(bool returnPressed = false) override;
    bool editKeyDown(const AxoKeyCode& key) override;
    void editTextChanged() override;

    bool isEditing() const { return platformControl != nullptr; }
    bool getImmediateTextChange() const { return immediateTextChange; }
    bool wasReturnPressed() const { return returnPressed; }
    IPlatformTextEdit* getPlatformTextEdit() const { return platformControl; }

private:
    // The field's text becomes the label's text inside one gesture (nothing when unchanged).
    void takeOverText(IPlatformTextEdit* field);
    CPoint frameOrigin() const;

    bool returnPressed = false;
    IPlatformTextEdit* platformControl = nullptr;   // owned while editing
    StringToValueFunction stringToValue = nullptr;
    void* stringToValueUserData = nullptr;
    bool immediateTextChange = false;
};

} // namespace Lattice
