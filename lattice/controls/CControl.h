// The base of every control: a view carrying one float value within a range,
// a default, a tag naming the parameter it edits and a listener. A user's
// edit gesture reaches the listener, the dependents and the frame (and from
// there the editor) in a fixed order:
//   beginEdit: listener, "kMessageBeginEdit", frame
//   endEdit:   frame, listener, "kMessageEndEdit"
// Also IMultiBitmapControl, the mix-in of controls drawing one sub-image of
// a vertical strip, and the control notification messages.
#pragma once

#include "lattice/controls/CControlListener.h"
#include "lattice/core/CView.h"

namespace Lattice {

class CGraphicsPath;

// Messages (compared by address). The sender is the control, except for the
// two menu-item messages, whose sender is the item.
extern IdStringPtr const kMessageValueChanged;
extern IdStringPtr const kMessageBeginEdit;
extern IdStringPtr const kMessageEndEdit;
extern IdStringPtr const kMessageTagWillChange;
extern IdStringPtr const kMessageTagDidChange;
extern IdStringPtr const kMsgLooseFocus;          // "LooseFocus", up the parent chain
extern IdStringPtr const kMsgBeforePopup;
extern IdStringPtr const kMsgMenuItemValidate;
extern IdStringPtr const kMsgMenuItemSelected;

// Modifier that makes a left click set the default value.
constexpr CButtonState kDefaultValueModifier = kCommand;
// Modifier that slows knobs and sliders down.
constexpr CButtonState kFineAdjustModifier = kShift;
// The zoom a control's fine adjustment uses: a stored factor of 0 or below
// (a description can hold one) acts as 1 rather than divide by it.
inline float fineAdjustZoom(float zoomFactor)
{
    return zoomFactor > 0.f ? zoomFactor : 1.f;
}
// The five mouse buttons and the four modifiers among CButtonState bits.
constexpr CButtonState kMouseButtonMask = kLButton | kMButton | kRButton | kButton4 | kButton5;
constexpr CButtonState kModifierBitsMask = kShift | kCommand | kOption | kControlKey;

// Virtual keys of AxoKeyCode the controls react to.
enum ControlVirtualKey : uint8_t
{
    kVirtualKeyReturn = 4,
    kVirtualKeyEscape = 6,
    kVirtualKeyLeft = 11,
    kVirtualKeyUp = 12,
    kVirtualKeyRight = 13,
    kVirtualKeyDown = 14,
};

class CFontDesc;

// The width of `text` from the font's painter (no context, anti-aliased);
// false without a font, a platform font or a painter.
bool measureStringWidth(CFontDesc* font, UTF8StringPtr text, CCoord& width);

// An AxoKeyCode's modifier bits (shift 1, option 2, control 4, command 8) as CButtonState bits.
CButtonState buttonStateFromKeyModifiers(uint8_t keyModifiers);

class CControl : public CView, public IFocusDrawing, public IDependency
{
public:
    // Tag -1 means no parameter. The listener is not retained; the background is.
    CControl(const CRect& size, CControlListener* listener = nullptr, int32 tag = -1,
             CBitmap* background = nullptr);
    // Listener (not retained), tag, values and range; no dependents; background offset (0, 0).
    CControl(const CControl& other);
    ~CControl() override;

    LATTICE_CLASS_NAME(CControl, CView)
    CBaseObject* clone() const override = 0;
    void draw(CDrawContext* context) override = 0;
    // Also true while the value differs from the one last drawn.
    bool isDirty() const override;
    // false records the value as drawn; true forces a redraw at the next pass.
    void setDirty(bool state = true) override;

    // --- value ------------------------------------------------------------------
    // Clamped into getMin()..getMax(); NaN is ignored. A change goes to the
    // dependents only (not the listener, which hears valueChanged()).
    virtual void setValue(float value);
    virtual float getValue() const { return value; }
    virtual void setValueNormalized(float normalized);
    // 0 for an empty range.
    virtual float getValueNormalized() const;
    virtual void setMin(float minimum) { vmin = minimum; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float maximum) { vmax = maximum; }
    virtual float getMax() const { return vmax; }
    virtual void setOldValue(float old) { oldValue = old; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float defaultVal) { defaultValue = defaultVal; }
    virtual float getDefaultValue() const { return defaultValue; }
    // Back into the range without any message.
    virtual void clampValue();
    // A left click with exactly the default-value modifier: sets the default
    // inside one gesture (nothing reported when already there). True when taken.
    virtual bool applyDefaultOnClick(CButtonState buttons);
    // Reports a user's change: listener, then "kMessageValueChanged".
    virtual void valueChanged();

    // --- tag, gesture, listener -------------------------------------------------
    // Always notifies, also for the current tag.
    virtual void setTag(int32 newTag);
    virtual int32 getTag() const { return tag; }
    virtual void beginEdit();
    virtual void endEdit();
    virtual CControlListener* getListener() const { return listener; }
    virtual void setListener(CControlListener* newListener) { listener = newListener; }

    // --- background offset, idle ------------------------------------------------
    virtual void setBackgroundOffset(const CPoint& offset) { backOffset = offset; }
    virtual const CPoint& getBackgroundOffset() const { return backOffset; }
    virtual void setBackgroundOffsetToOrigin() { backOffset = size.topLeft(); }
    virtual void setWheelIncrement(float increment) { wheelInc = increment; }
    virtual float getWheelIncrement() const { return wheelInc; }
    // Lets the editor idle while a control loops on the mouse.
    virtual void runFrameIdle();

    // --- focus drawing ------------------------------------------------------------
    bool isFocusDrawnOnTop() override { return false; }
    // A ring of the frame's focus width around the visible part; always true.
    bool makeFocusPath(CGraphicsPath& focusPath) override;

protected:
    // Adds `rect` and `rect` grown by the frame's focus width (an even-odd ring).
    void addFocusRing(CGraphicsPath& focusPath, const CRect& rect) const;
    CCoord frameFocusWidth() const;
    // Ends a wheel or key step: when the value moved away from `valueBefore`,
    // redraws and reports one whole gesture. A step that changed nothing sends nothing.
    bool commitStep(float valueBefore);
    // A wheel or arrow step of knobs and sliders: `units` x the wheel increment
    // (a tenth with the fine-adjust modifier) added to the normalised value,
    // then committed as above.
    void stepNormalized(float units, CButtonState modifiers);
    // -1 for the left and down arrows, +1 for up and right, 0 for any other key.
    static float arrowKeyDirection(const AxoKeyCode& keyCode);
    // sizeToFit of the bitmap controls: keeps the top-left corner, takes the
    // background's width and `height`; false without a background.
    bool fitToBackground(CCoord height);
    // The same with the background's whole height.
    bool fitToBackground() { return background && fitToBackground(backgroundHeight()); }
    CCoord backgroundHeight() const;
    // Sends a message to the parent, its parent and so on (the frame without
    // a parent) until one answers it.
    void notifyUpwards(IdStringPtr message);

    CControlListener* listener = nullptr;   // not retained
    int32 tag = -1;
    float oldValue = -1.f;                  // value at the last drawing
    float defaultValue = 0.5f;
    float value = 0.f;
    float vmin = 0.f;
    float vmax = 1.f;
    float wheelInc = 0.1f;                  // normalised step per wheel unit
    CPoint backOffset;                      // source offset into the background

private:
    CControl& operator=(const CControl&) = delete;
};

// Controls whose background is a vertical strip of equal sub-images.
class IMultiBitmapControl
{
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setHeightOfOneImage(const CCoord& height) { heightOfOneImage = height; }
    virtual CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    virtual void setNumSubPixmaps(const int32& count) { subPixmaps = count; }
    virtual int32 getNumSubPixmaps() const { return subPixmaps; }
    // The height of one sub-image becomes the view's height (nothing when not a view).
    virtual void setHeightFromView();

protected:
    CCoord heightOfOneImage = 0;   // pixels
    int32 subPixmaps = 0;
};

} // namespace Lattice
