// CTextLabel ... text storage, truncation, drawing, sizing
// CTextEdit .... editing life (take/loose focus), keys, the field's callbacks
#include "lattice/controls/CTextLabel.h"

#include "lattice/controls/CTextEdit.h"
#include "lattice/core/CFrame.h"

#include <cstring>

namespace Lattice {

// The message calculateTruncatedText sends to dependents, and only when the shortened text differs
// from the one it held before.
IdStringPtr const CTextLabel::kMsgTruncatedTextChanged = "CTextLabel::kMsgTruncatedTextChanged";

namespace {

// Two ASCII bytes, so in tail mode two steps back from the end cross it exactly and a third step
// reaches the text's last character.
const std::string kEllipsis = "..";

// Bytes of the UTF-8 character that starts with `lead`. A byte that cannot
// start a character counts as one, so shortening always makes progress.
size_t characterLength(uint8_t lead)
{
    // UTF-8 lead bytes: 0x00–0x7F are ASCII, 0xC0–0xDF start 2-byte, 0xE0–0xEF 3-byte, 0xF0–0xF7
    // 4-byte and 0xF8–0xFD 5-byte sequences; continuation bytes 0x80–0xBF and 0xFE or 0xFF fall
    // through to one.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFD)
        return 5;
    return 1;
}

// True for ASCII and lead bytes, false for continuation bytes 0x80–0xBF and for 0xFE and 0xFF.
bool startsCharacter(uint8_t byte)
{
    return byte < 0x80 || (byte >= 0xC0 && byte <= 0xFD);
}

// One character back from `position` (one byte, then over continuation bytes).
size_t stepBack(const std::string& text, size_t position)
{
    // Position 0 stays 0, and the loop never goes below 0, so a run made only of continuation
    // bytes steps back to the start.
    if (position == 0)
        return 0;
    --position;
    while (position > 0 && !startsCharacter(uint8_t(text[position])))
        --position;
    return position;
}

} // namespace

// ---------------------------------------------------------------------------
// CTextLabel
// ---------------------------------------------------------------------------
CTextLabel::CTextLabel(const CRect& rect, UTF8StringPtr labelText, CBitmap* backgroundBitmap, int32 labelStyle)
: CParamDisplay(rect, backgroundBitmap, labelStyle)
{
    // hasText is still false here, so the early return in setText cannot skip this first
    // assignment, even for a null text.
    setText(labelText);
}

CTextLabel::CTextLabel(const CTextLabel& other) : CParamDisplay(other), truncateMode(other.truncateMode)
{
    // truncateMode is copied first so setText shortens the copied text again for this copy;
    // hasText starts false, so the text is always stored.
    setText(other.text.c_str());
}

void CTextLabel::setText(UTF8StringPtr newText)
{
    // A null text always goes through and is stored as empty; an equal text returns before the
    // truncation and dirtying below.
    if (hasText && newText && text == newText)
        return;
    text = newText ? newText : "";
    hasText = true;
    // With kTruncateNone the shortened text is left as it is; setTextTruncateMode clears it when
    // that mode is chosen.
    if (truncateMode != kTruncateNone)
        calculateTruncatedText();
    setDirty(true);
}

void CTextLabel::setTextTruncateMode(int32 mode)
{
    if (mode == truncateMode)
        return;
    truncateMode = mode;
    // Runs even for kTruncateNone: the measure check then fails, truncatedText ends empty and the
    // change message goes out if it held a shortened text.
    calculateTruncatedText();
}

void CTextLabel::drawStyleChanged()
{
    if (truncateMode != kTruncateNone)
        calculateTruncatedText();
    setDirty(true);
}

void CTextLabel::setViewSize(const CRect& rect, bool invalidateView)
{
    const CCoord oldWidth = size.getWidth();
    CParamDisplay::setViewSize(rect, invalidateView);
    // Only a width change can alter the fit, so a move or a height change keeps the shortened
    // text.
    if (truncateMode != kTruncateNone && size.getWidth() != oldWidth)
        calculateTruncatedText();
}

void CTextLabel::calculateTruncatedText()
{
    // Kept to compare against at the end, so dependents hear only real changes.
    const std::string previous = truncatedText;
    truncatedText.clear();

    CCoord textWidth = 0;
    // An empty text, no truncation or a failed measurement leaves truncatedText empty, which draw
    // takes to mean the full text.
    const bool measurable = truncateMode != kTruncateNone && !text.empty() && measureStringWidth(fontID, text.c_str(), textWidth);
    if (measurable) {
        const CCoord viewWidth = size.getWidth();
        const CCoord insets = 2 * textInset.x;
        auto tooWide = [&](const std::string& candidate) {
            CCoord width = 0;
            measureStringWidth(fontID, candidate.c_str(), width);
            return width + insets > viewWidth;
        };
        // A text that fits within the view minus the inset on both sides is never shortened.
        if (textWidth + insets > viewWidth) {
            if (truncateMode == kTruncateHead) {
                std::string candidate = kEllipsis + text;
                // Drops one whole character after the leading '..' per round until the candidate
                // fits, e.g. '..abc' then '..bc' then '..c'; when nothing is left, '..' alone is
                // kept even if it is too wide.
                while (candidate.size() > kEllipsis.size() && tooWide(candidate)) {
                    const size_t length = characterLength(uint8_t(candidate[kEllipsis.size()]));
                    candidate.erase(kEllipsis.size(), length);
                }
                truncatedText = candidate;
            } else if (truncateMode == kTruncateTail) {
                std::string candidate = text + kEllipsis;
                // E.g. text 'abc': candidate 'abc..' has 5 bytes; three steps back give 4, 3 and
                // 2, textEnd is 3, so byte 2 ('c') is erased and 'ab..' is measured next.
                while (candidate.size() > kEllipsis.size() && tooWide(candidate)) {
                    size_t start = candidate.size();
                    for (int step = 0; step < 3; ++step)
                        start = stepBack(candidate, start);
                    const size_t textEnd = candidate.size() - kEllipsis.size();
                    // The loop's size check keeps textEnd at least 1, so textEnd - 1 is valid and
                    // each round erases at least one byte.
                    if (start >= textEnd)
                        start = textEnd - 1;
                    candidate.erase(start, textEnd - start);
                }
                truncatedText = candidate;
            }
        }
    }
    if (truncatedText != previous)
        changed(kMsgTruncatedTextChanged);
}

bool CTextLabel::sizeToFit()
{
    CCoord width = 0;
    // An empty text or one the font cannot measure leaves the size unchanged and returns false.
    if (!measureStringWidth(fontID, text.c_str(), width) || width <= 0)
        return false;
    CRect fitted = size;
    // Only the right edge moves; left, top and bottom stay where they are.
    fitted.right = fitted.left + width + 2 * textInset.x;
    setViewSize(fitted, true);
    // The mouse area follows the fitted rect so clicks match the new width.
    setMouseArea(fitted);
    return true;
}

void CTextLabel::draw(CDrawContext* context)
{
    drawBack(context, nullptr);
    drawText(context, truncatedText.empty() ? text.c_str() : truncatedText.c_str());
    setDirty(false);
}

// ---------------------------------------------------------------------------
// CTextEdit
// ---------------------------------------------------------------------------
CTextEdit::CTextEdit(const CRect& rect, CControlListener* controlListener, int32 controlTag, UTF8StringPtr editText,
                     CBitmap* backgroundBitmap, int32 editStyle)
: CTextLabel(rect, editText, backgroundBitmap, editStyle)
{
    // CTextLabel takes no listener or tag, so they are set here once the base is built.
    listener = controlListener;
    tag = controlTag;
    setWantsFocus(true);
}

// The copy starts idle: its field pointer and returnPressed keep their defaults, so it never
// shares the original's native field.
CTextEdit::CTextEdit(const CTextEdit& other)
: CTextLabel(other),
  IPlatformTextEditCallback(other),
  stringToValue(other.stringToValue),
  stringToValueUserData(other.stringToValueUserData),
  immediateTextChange(other.immediateTextChange)
{
    setWantsFocus(true);
}

CTextEdit::~CTextEdit()
{
    listener = nullptr;
    // Closes an open field so it is released before the object goes; with no field this does
    // nothing.
    if (isEditing())
        CTextEdit::looseFocus();
}

bool CTextEdit::matchesClassName(IdStringPtr name) const
{
    return isClassName(name, "CTextEdit") || CParamDisplay::matchesClassName(name);
}

void CTextEdit::setStringToValueFunction(StringToValueFunction function, void* userData)
{
    stringToValue = function;
    stringToValueUserData = userData;
}

void CTextEdit::setText(UTF8StringPtr newText)
{
    char converted[kTextBufferSize];
    UTF8StringPtr shown = newText;
    if (stringToValue) {
        float parsed = getValue();
        if (stringToValue(newText ? newText : "", parsed, stringToValueUserData)) {
            // CControl::setValue, not this class's setValue, which would format the value and call
            // setText again.
            CControl::setValue(parsed);
            if (valueToString) {
                std::memset(converted, 0, sizeof(converted));
                // With a value-to-string function the label shows that function's text for the
                // parsed value; the buffer is zeroed and its last byte forced to 0 so it always
                // ends.
                valueToString(getValue(), converted, valueToStringUserData);
                converted[kTextBufferSize - 1] = 0;
                shown = converted;
            }
        }
    }
    // A failed or missing conversion shows the given text unchanged.
    CTextLabel::setText(shown);
    // While editing, the field receives the stored text so it shows the same string as the label.
    if (platformControl)
        platformControl->setText(getText());
}

void CTextEdit::setValue(float newValue)
{
    CControl::setValue(newValue);
    char formatted[kTextBufferSize];
    // The stored value is read back before formatting; setText may then parse the formatted text
    // again through the string-to-value function.
    formatValue(getValue(), formatted);
    setText(formatted);
}

void CTextEdit::draw(CDrawContext* context)
{
    drawBack(context, nullptr);
    if (isEditing()) {
        // The native field shows the text.
        setDirty(false);
        return;
    }
    drawText(context, truncatedText.empty() ? text.c_str() : truncatedText.c_str());
    setDirty(false);
}

void CTextEdit::setViewSize(const CRect& rect, bool invalidateView)
{
    CTextLabel::setViewSize(rect, invalidateView);
    // The native field updates its size so it follows the view's new rectangle.
    if (platformControl)
        platformControl->updateSize();
}

void CTextEdit::onParentSizeChanged()
{
    // The field's rectangle is derived from the view's position in the frame, so it updates here
    // as well.
    if (platformControl)
        platformControl->updateSize();
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    const CFrame* const myFrame = frame();
    const bool isFocus = myFrame && myFrame->focusView() == this;
    // With kDoubleClickStyle only a double click starts editing; otherwise any left click does.
    const bool clickStarts = !(style & kDoubleClickStyle) || (buttons & kDoubleClick);
    // takeFocus is called directly, without making this the frame's focus view; a click while
    // already focused is left unhandled.
    if (!isFocus && clickStarts) {
        takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return kMouseEventNotHandled;
}

int32 CTextEdit::onKeyDown(AxoKeyCode& keyCode)
{
    // -1 tells the caller the key was not used; only return and escape are taken, and only while
    // editing.
    if (!isEditing())
        return -1;
    if (keyCode.virtualKey == kVirtualKeyReturn) {
        returnPressed = true;
    } else if (keyCode.virtualKey == kVirtualKeyEscape) {
        returnPressed = false;
        // Escape puts the label's text back into the field, so takeOverText finds no change and
        // starts no gesture.
        platformControl->setText(getText());
    } else {
        return -1;
    }
    // The frame's focus is cleared first; if that already closed the field, the looseFocus below
    // returns at once.
    if (CFrame* const myFrame = frame())
        myFrame->setFocusView(nullptr);
    looseFocus();
    return 1;
}

void CTextEdit::takeFocus()
{
    // A second call while editing keeps the open field; without a frame or platform frame, or when
    // no field is returned, the edit stays idle.
    if (isEditing())
        return;
    returnPressed = false;
    const CFrame* const myFrame = frame();
    if (!myFrame || !myFrame->platformFrame())
        return;
    IPlatformTextEditCallback* const callback = this;
    platformControl = myFrame->platformFrame()->createPlatformTextEdit(callback);
}

void CTextEdit::takeOverText(IPlatformTextEdit* field)
{
    const UTF8StringPtr fieldText = field->getText();
    const std::string typed = fieldText ? fieldText : "";
    // An unchanged text starts no gesture and sends no value change.
    if (typed == getText())
        return;
    // beginEdit, setText, valueChanged and endEdit run in this order so the listener sees one
    // gesture; setText may also set the value through the string-to-value function.
    beginEdit();
    setText(typed.c_str());
    valueChanged();
    endEdit();
}

void CTextEdit::looseFocus()
{
    if (!isEditing())
        return;
    IPlatformTextEdit* const field = platformControl;
    // Cleared before the text is taken over: setText then pushes nothing back into the closing
    // field, and a re-entrant looseFocus returns at once.
    platformControl = nullptr;
    takeOverText(field);
    // Released only after its text was read, ending this edit's ownership of the field.
    field->release();
    notifyUpwards(kMsgLooseFocus);
}

CPoint CTextEdit::frameOrigin() const
{
    CPoint origin(0, 0);
    // The view's local origin in frame coordinates; both edit rects are shifted by it.
    convertToFrame(origin);
    return origin;
}

CRect CTextEdit::getEditRect() const
{
    const CPoint origin = frameOrigin();
    CRect rect = size;
    rect.offset(origin.x, origin.y);
    return rect;
}

CRect CTextEdit::getVisibleEditRect() const
{
    const CPoint origin = frameOrigin();
    CRect rect = visibleViewSize();
    rect.offset(origin.x, origin.y);
    return rect;
}

void CTextEdit::editFocusLost(bool pressedReturn)
{
    // Keeps this edit alive while clearing the frame's focus and the listener calls in looseFocus
    // run, either of which may drop the last other reference.
    retain();
    returnPressed = pressedReturn;
    if (CFrame* const myFrame = frame())
        myFrame->setFocusView(nullptr);
    // A field opened while the edit was not the focus view must still close.
    looseFocus();
    release();
}

bool CTextEdit::editKeyDown(const AxoKeyCode& key)
{
    CFrame* const myFrame = frame();
    if (!myFrame)
        return false;
    // Copied because the frame's onKeyDown takes a modifiable key; true only when the frame
    // reports 1, meaning handled.
    AxoKeyCode copy = key;
    return myFrame->onKeyDown(copy) == 1;
}

void CTextEdit::editTextChanged()
{
    // Only with immediate text change on does each typed change become its own gesture; otherwise
    // the text is taken over when editing ends.
    if (!isEditing() || !immediateTextChange)
        return;
    takeOverText(platformControl);
}

} // namespace Lattice
