// The editable text control: draws like a parameter display and edits in a
// native field laid over it, taking the field's text back when it loses the
// focus.
#pragma once

#include "lattice-compact/CParamDisplay.h"

#include <cstddef>

namespace Lattice {

// Sent up the parents when a text edit loses the focus; receivers compare it
// by its text.
extern const char* const kMsgLooseFocus;

// The length of the longest prefix of text within maxBytes that ends on a
// UTF-8 character boundary, so a cut never splits a character.
size_t utf8PrefixLength(const char* text, size_t maxBytes);

class CTextEdit : public CParamDisplay
{
public:
    using TextToDisplay = void (*)(const char* text, char* display);
    using TextToDisplayWithData = void (*)(const char* text, char* display, void* userData);

    CTextEdit(const CRect& size, CControlListener* listener, int64_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int64_t style = 0);
    CTextEdit(const CTextEdit& other);
    ~CTextEdit() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool redraw = true) override;
    void onParentSizeChanged() override;
    void looseFocus() override;
    void takeFocus() override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CTextEdit(*this); }
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;

    // Operations the text edit adds, in slot order.
    virtual void setText(const char* newText);
    virtual char* getText(char* buffer) const;
    virtual const char* getTextRef() const { return text; }
    virtual void setTextToDisplayFunction(TextToDisplay function) { textToDisplay = function; }
    virtual void setTextToDisplayFunctionWithData(TextToDisplayWithData function, void* data = nullptr);

    bool isEditing() const { return nativeField != nullptr; }
    void* getNativeField() const { return nativeField; }
    // The native field sets it when the edit ends with return.
    bool returnPressed = false;

protected:
    // The click's start of an edit: the gesture, then the field.
    void startEditByClick();

    void* nativeField = nullptr;
    char text[256] = {0};  // at most 255 bytes, UTF-8
    TextToDisplay textToDisplay = nullptr;
    TextToDisplayWithData textToDisplayWithData = nullptr;
    // Whether a click began an edit gesture that looseFocus still has to end.
    bool gestureBegun = false;
};

} // namespace Lattice
