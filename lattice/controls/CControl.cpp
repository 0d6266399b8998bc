/*
 * Implements value handling and change reporting for controls. setValue clamps the value and tells
 * only the dependents, while valueChanged tells the listener and then the dependents. beginEdit
 * and endEdit bracket a user's change, and they also reach the frame with the tag. setDirty(true)
 * makes oldValue differ from value, and setDirty(false) after drawing records value; isDirty
 * compares the two. Wheel and arrow steps run stepNormalized, then setValueNormalized, then
 * setValue, and finally commitStep.
 */
#include "lattice/controls/CControl.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/core/CFrame.h"
#include "lattice/core/CString.h"
#include "lattice/core/IPlatformFont.h"
#include "lattice/core/CGraphicsPath.h"

#include <cmath>

namespace Lattice {

IdStringPtr const kMessageValueChanged = "kMessageValueChanged";
IdStringPtr const kMessageBeginEdit = "kMessageBeginEdit";
IdStringPtr const kMessageEndEdit = "kMessageEndEdit";
IdStringPtr const kMessageTagWillChange = "kMessageTagWillChange";
IdStringPtr const kMessageTagDidChange = "kMessageTagDidChange";
IdStringPtr const kMsgLooseFocus = "LooseFocus";
IdStringPtr const kMsgBeforePopup = "kMsgBeforePopup";
IdStringPtr const kMsgMenuItemValidate = "kMsgMenuItemValidate";
IdStringPtr const kMsgMenuItemSelected = "kMsgMenuItemSelected";

namespace {
constexpr float kForcedOldValue = -1.f;
constexpr float kFineStepFactor = 0.1f;
constexpr uint8_t kKeyShift = 1;
constexpr uint8_t kKeyOption = 2;
constexpr uint8_t kKeyControl = 4;
constexpr uint8_t kKeyCommand = 8;
} // namespace

bool measureStringWidth(CFontDesc* font, UTF8StringPtr text, CCoord& width)
{
    // Zeroed first, so a false return leaves a width of 0.
    width = 0;
    if (!font)
        return false;
    IPlatformFont* const platformFont = font->platformFont();
    if (!platformFont)
        return false;
    IFontPainter* const painter = platformFont->painter();
    if (!painter)
        return false;
    const CString string(text ? text : "");
    width = painter->stringWidth(nullptr, string, true);
    return true;
}

// Each bit maps on its own and other bits are dropped, so 5 (shift and control) gives kShift |
// kControlKey.
CButtonState buttonStateFromKeyModifiers(uint8_t keyModifiers)
{
    CButtonState state = 0;
    if (keyModifiers & kKeyShift)
        state |= kShift;
    if (keyModifiers & kKeyOption)
        state |= kOption;
    if (keyModifiers & kKeyControl)
        state |= kControlKey;
    if (keyModifiers & kKeyCommand)
        state |= kCommand;
    return state;
}

CControl::CControl(const CRect& rect, CControlListener* controlListener, int32 controlTag, CBitmap* backgroundBitmap)
: CView(rect), listener(controlListener), tag(controlTag)
{
    // Value is 0 here, so oldValue becomes -1 and isDirty answers true until the first draw.
    CControl::setDirty(true);
    CView::setBackgroundBitmap(backgroundBitmap);
    setDirty(true);
}

CControl::CControl(const CControl& other)
: CView(other),
  IFocusDrawing(other),
  IDependency(other),
  listener(other.listener),
  tag(other.tag),
  oldValue(other.oldValue),
  defaultValue(other.defaultValue),
  value(other.value),
  vmin(other.vmin),
  vmax(other.vmax),
  wheelInc(other.wheelInc)
{
}

CControl::~CControl() = default;

bool CControl::isDirty() const
{
    // An unordered comparison (NaN) counts as different.
    if (!(oldValue == value))
        return true;
    return CView::isDirty();
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    // true stores -1, or 0 when value is -1, so oldValue always differs from value; false records
    // the value just drawn.
    if (state)
        setOldValue(value == kForcedOldValue ? 0.f : kForcedOldValue);
    else
        setOldValue(value);
}

void CControl::setValue(float newValue)
{
    // Checked before clamping, because every comparison with NaN is false and NaN would slip past
    // the clamps.
    if (std::isnan(newValue))
        return;
    if (newValue < getMin())
        newValue = getMin();
    else if (newValue > getMax())
        newValue = getMax();
    // In a range of 0..1, 1.4 becomes 1; an unchanged value sends nothing.
    if (newValue == value)
        return;
    value = newValue;
    changed(kMessageValueChanged);
}

void CControl::setValueNormalized(float normalized)
{
    if (normalized > 1.f)
        normalized = 1.f;
    else if (normalized < 0.f)
        normalized = 0.f;
    // A range of 20..100 with 0.25 gives 20 + 80 × 0.25 = 40. NaN passes the clamps above, and
    // setValue drops it.
    setValue(getMin() + (getMax() - getMin()) * normalized);
}

float CControl::getValueNormalized() const
{
    const float range = getMax() - getMin();
    // Avoids dividing by zero. The result is not clamped, so a value outside the range gives one
    // outside 0..1.
    if (range == 0.f)
        return 0.f;
    return (value - getMin()) / range;
}

void CControl::clampValue()
{
    if (value > getMax())
        value = getMax();
    else if (value < getMin())
        value = getMin();
}

bool CControl::applyDefaultOnClick(CButtonState buttons)
{
    // Left must be the only button and the modifiers exactly kDefaultValueModifier: left+command
    // is taken, left+command+shift is not.
    if ((buttons & kMouseButtonMask) != kLButton || (buttons & kModifierBitsMask) != kDefaultValueModifier)
        return false;
    const float defaultVal = getDefaultValue();
    if (defaultVal != getValue()) {
        beginEdit();
        setValue(defaultVal);
        valueChanged();
        endEdit();
    }
    // True even when the value is already the default, so the click still counts as taken.
    return true;
}

void CControl::valueChanged()
{
    if (listener)
        listener->valueChanged(this);
    changed(kMessageValueChanged);
}

void CControl::setTag(int32 newTag)
{
    if (listener)
        listener->tagWillChange(this);
    changed(kMessageTagWillChange);
    // The will-change notices see the old tag, and the did-change notices see the new one.
    tag = newTag;
    if (listener)
        listener->tagDidChange(this);
    changed(kMessageTagDidChange);
}

void CControl::beginEdit()
{
    if (listener)
        listener->beginEdit(this);
    changed(kMessageBeginEdit);
    if (CFrame* const myFrame = frame())
        myFrame->beginEdit(tag);
}

void CControl::endEdit()
{
    // The frame hears first here, the reverse of beginEdit, so the frame's bracket lies inside the
    // listener's.
    if (CFrame* const myFrame = frame())
        myFrame->endEdit(tag);
    if (listener)
        listener->endEdit(this);
    changed(kMessageEndEdit);
}

bool CControl::commitStep(float valueBefore)
{
    // A step that moved nothing, as at a range end, reports no gesture.
    if (value == valueBefore)
        return false;
    invalidate();
    beginEdit();
    valueChanged();
    endEdit();
    return true;
}

void CControl::stepNormalized(float units, CButtonState modifiers)
{
    // Units 1, increment 0.1 and the fine modifier give 0.01 normalised, which is a move of 1 in a
    // range of 0..100.
    float step = units;
    if (modifiers & kFineAdjustModifier)
        step *= kFineStepFactor;
    step *= getWheelIncrement();
    const float before = value;
    setValueNormalized(getValueNormalized() + step);
    commitStep(before);
}

float CControl::arrowKeyDirection(const AxoKeyCode& keyCode)
{
    switch (keyCode.virtualKey) {
    case kVirtualKeyLeft:
    case kVirtualKeyDown:
        return -1.f;
    case kVirtualKeyUp:
    case kVirtualKeyRight:
        return 1.f;
    default:
        return 0.f;
    }
}

bool CControl::fitToBackground(CCoord height)
{
    if (!background)
        return false;
    CRect fitted = size;
    fitted.setWidth(background->getWidth());
    fitted.setHeight(height);
    setViewSize(fitted, true);
    setMouseArea(fitted);
    return true;
}

CCoord CControl::backgroundHeight() const
{
    return background ? background->getHeight() : 0;
}

void CControl::runFrameIdle()
{
    if (CFrame* const myFrame = frame())
        myFrame->pumpEditorIdle();
}

CCoord CControl::frameFocusWidth() const
{
    const CFrame* const myFrame = frame();
    return myFrame ? myFrame->focusWidth() : CFrame::kDefaultFocusWidth;
}

void CControl::addFocusRing(CGraphicsPath& focusPath, const CRect& rect) const
{
    const CCoord width = frameFocusWidth();
    focusPath.addRect(rect);
    // Width 2 around (10, 10, 30, 20) adds (8, 8, 32, 22); filled even-odd, this leaves a ring 2
    // wide.
    focusPath.addRect(CRect(rect.left - width, rect.top - width, rect.right + width, rect.bottom + width));
}

bool CControl::makeFocusPath(CGraphicsPath& focusPath)
{
    // True in every case; the path stays untouched when focus is unwanted or nothing is visible.
    if (!wantsFocus())
        return true;
    const CRect visible = visibleViewSize();
    if (visible.isEmpty())
        return true;
    addFocusRing(focusPath, visible);
    return true;
}

void CControl::notifyUpwards(IdStringPtr message)
{
    // Stops at the first receiver answering kMessageNotified, at the end of the chain, or at a
    // view that is its own parent.
    CView* receiver = parentView() ? parentView() : frameAsView();
    while (receiver) {
        if (receiver->notify(this, message) == kMessageNotified)
            return;
        CView* const next = receiver->parentView();
        if (next == receiver)
            return;
        receiver = next;
    }
}

void IMultiBitmapControl::setHeightFromView()
{
    // A cross-cast from the mix-in; an object that is not a view gives null, and nothing changes.
    if (const CView* const view = dynamic_cast<const CView*>(this))
        setHeightOfOneImage(view->viewSize().getHeight());
}

} // namespace Lattice
