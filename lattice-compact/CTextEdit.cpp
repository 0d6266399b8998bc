// Contents
//   text cutting, construction and destruction, drawing, the two click entry
//   points, focus in and out, resizing an open field
#include "lattice-compact/CTextEdit.h"

#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "lattice-compact/cocoa/CocoaFunctions.h"

#include <cstring>

namespace Lattice {

const char* const kMsgLooseFocus = "LooseFocus";

size_t utf8PrefixLength(const char* text, size_t maxBytes)
{
    if (!text)
        return 0;
    // strnlen reads at most maxBytes + 1 bytes, so a length within maxBytes means the whole string
    // fits and needs no cut.
    size_t length = strnlen(text, maxBytes + 1);
    if (length <= maxBytes)
        return length;
    length = maxBytes;
    // Step back over continuation bytes to the lead byte of the split
    // character, which then falls outside.
    while (length > 0 && (uint8_t(text[length]) & 0xC0) == 0x80)
        --length;
    // With maxBytes 4 and "abc" followed by a two-byte character in bytes 3 and 4, text[4] is a
    // continuation byte, so the cut steps back to 3 and keeps "abc".
    return length;
}

namespace {

constexpr size_t kMaxTextBytes = 255;

void copyCut(char* destination, const char* source)
{
    const size_t length = utf8PrefixLength(source, kMaxTextBytes);
    // memmove tolerates overlapping buffers; destination must hold kMaxTextBytes + 1 bytes for the
    // terminator.
    std::memmove(destination, source, length);
    destination[length] = 0;
}

} // namespace

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int64_t tag, const char* initialText,
                     CBitmap* background, int64_t style)
    : CParamDisplay(size, background, style)
{
    // CParamDisplay's constructor here takes neither a listener nor a tag, so both are set after
    // it.
    this->listener = listener;
    this->tag = tag;
    // A null initialText leaves the text empty.
    if (initialText)
        copyCut(text, initialText);
    setWantsFocus(true);
}

CTextEdit::CTextEdit(const CTextEdit& other)
    : CParamDisplay(other), textToDisplay(other.textToDisplay), textToDisplayWithData(other.textToDisplayWithData)
{
    // The native field and the edit gesture are not copied, so the copy starts with no field open;
    // setText cuts the text and marks the copy dirty when it is not empty.
    setText(other.text);
    setWantsFocus(true);
}

CTextEdit::~CTextEdit()
{
    // The listener is cleared first, so a field closed by destruction sends no valueChanged.
    listener = nullptr;
    if (nativeField || gestureBegun)
        CTextEdit::looseFocus();
}

bool CTextEdit::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CTextEdit") == 0 || CParamDisplay::matchesClassName(name));
}

void CTextEdit::setText(const char* newText)
{
    if (!newText) {
        if (text[0]) {
            text[0] = 0;
            setDirty(true);
        }
        return;
    }
    const size_t length = utf8PrefixLength(newText, kMaxTextBytes);
    // Compares only the part that would be kept: a 300-byte string whose first 255 bytes equal the
    // current text changes nothing and sets no dirty flag.
    if (std::strncmp(text, newText, length) == 0 && text[length] == 0)
        return;
    copyCut(text, newText);
    setDirty(true);
}

char* CTextEdit::getText(char* buffer) const
{
    // Copies all 256 bytes, so buffer must hold at least that many.
    if (buffer)
        std::memcpy(buffer, text, sizeof text);
    return buffer;
}

void CTextEdit::setTextToDisplayFunctionWithData(TextToDisplayWithData function, void* data)
{
    textToDisplayWithData = function;
    userData = data;
}

void CTextEdit::draw(CDrawContext* context)
{
    // While the native field is open it shows the text itself, so only the dirty flag is cleared.
    if (nativeField) {
        CControl::setDirty(false);
        return;
    }
    char display[256] = {0};
    // The first converter set wins; the two value converters also write their result back into
    // text, cut to 255 bytes, so the stored text follows the value.
    if (textToDisplayWithData) {
        textToDisplayWithData(text, display, userData);
    } else if (textToDisplay) {
        textToDisplay(text, display);
    } else if (valueToString) {
        valueToString(value, display, userData);
        display[255] = 0;
        copyCut(text, display);
    } else if (simpleValueToString) {
        simpleValueToString(value, display);
        display[255] = 0;
        copyCut(text, display);
    } else {
        std::memcpy(display, text, sizeof text);
    }
    // Terminated whatever the callback wrote.
    display[255] = 0;
    drawText(context, display);
    CControl::setDirty(false);
}

void CTextEdit::startEditByClick()
{
    beginEdit();
    // Marked so that looseFocus ends this edit exactly once.
    gestureBegun = true;
    takeFocus();
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // A click into a field that already has the focus is left to the field.
    if (frame && frame->focusView() == this)
        return kMouseEventNotHandled;
    // In the double-click style a single click starts nothing.
    if ((style & kDoubleClickStyle) && !(buttons & kDoubleClick))
        return kMouseEventNotHandled;
    startEditByClick();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::trackMouse(CDrawContext* context, CPoint&, CButtonState buttons)
{
    if (!openTracking(context, buttons) || modifierClickTaken(buttons))
        return;
    if (!(buttons & kLButton))
        return;
    if (frame && frame->focusView() == this)
        return;
    if (style & kDoubleClickStyle) {
        // Without a frame now is 0, so lastClickTime becomes 0 and the test below never finds a
        // first click.
        const uint32_t now = frame ? frame->ticks() : 0;
        // The elapsed time wraps with the millisecond clock, so a second
        // click still counts after the clock has gone round.
        const bool second = lastClickTime > 0 && uint32_t(now - uint32_t(lastClickTime)) < doubleClickInterval;
        // With lastClickTime 4294967000 and now 200, the unsigned difference is 496 ms, so a
        // second click just after the clock wraps still counts.
        if (!second) {
            lastClickTime = now;
            return;
        }
        // Reset so that a third click starts a new pair.
        lastClickTime = 0;
    }
    startEditByClick();
}

void CTextEdit::takeFocus()
{
    // An open field is not opened twice, and the flag is left as the field set it.
    if (nativeField)
        return;
    returnPressed = false;
    // Without a native view no field is made and isEditing stays false.
    if (frame && frame->getNativeView())
        nativeField = createTextField(this);
}

void CTextEdit::looseFocus()
{
    if (frame && frame->focusView() == this)
        frame->setFocusView(nullptr);  // comes back here with the focus cleared
    if (gestureBegun) {
        gestureBegun = false;
        endEdit();
    }
    if (!nativeField)
        return;
    char before[256];
    // Kept to learn whether the field changed the text.
    std::memcpy(before, text, sizeof text);
    // The field goes whether or not the control still has a frame: a control
    // removed or destroyed while editing leaves none behind.
    void* field = nativeField;
    // Cleared before the field is read and removed, so a takeFocus or looseFocus reached during
    // the teardown finds no open field.
    nativeField = nullptr;
    textFieldText(field, text, kMaxTextBytes);
    text[kMaxTextBytes] = 0;
    removeTextField(field);
    // The listener hears only of a real change of text.
    if (std::strcmp(before, text) != 0 && listener)
        listener->valueChanged(this);
    // The notice climbs the parents from the control's parent, or its frame, until one answers 1.
    CView* receiver = parent ? parent : frame;
    while (receiver) {
        if (receiver->notify(this, kMsgLooseFocus) == 1)
            break;
        receiver = receiver->getParentView();
    }
}

void CTextEdit::setViewSize(const CRect& rect, bool redraw)
{
    CParamDisplay::setViewSize(rect, redraw);
    // The open field follows the control's new size.
    if (nativeField)
        syncTextFieldSize(nativeField);
}

void CTextEdit::onParentSizeChanged()
{
    CParamDisplay::onParentSizeChanged();
    // The open field is resized as well when the parent's size changes.
    if (nativeField)
        syncTextFieldSize(nativeField);
}

} // namespace Lattice
