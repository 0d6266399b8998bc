// COnOffButton ..... toggle on click or return, half of the bitmap
// CKickButton ...... momentary press, pressed picture one sub-image below
// CCheckBox ........ box rectangle, drawing, click and return toggles, sizing
// CTextButton ...... outline cache, gradient drawing, kick and on/off gestures
#include "lattice/controls/CButton.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CDrawContext.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/core/CGraphicsPath.h"
#include "lattice/core/IPlatformFont.h"
#include "lattice/core/LatticeGlobals.h"

#include <cmath>

namespace Lattice {

namespace {

// True whenever the left button bit is set, even if other mouse buttons are held too. The on/off,
// kick and text buttons use it.
bool isLeftButton(const CButtonState& buttons)
{
    return (buttons & kLButton) != 0;
}

// A left click with no other mouse button; modifiers do not matter.
bool isPlainLeftClick(const CButtonState& buttons)
{
    // Used only by the check box, so a left press combined with another mouse button does not
    // count as a check box click.
    return (buttons & kMouseButtonMask) == kLButton;
}

// Return with any modifier held does not match. Each key handler below returns -1 for a key that
// fails this test.
bool isPlainReturn(const AxoKeyCode& keyCode)
{
    return keyCode.virtualKey == kVirtualKeyReturn && keyCode.modifiers == 0;
}

// Null-tolerant retain for the reference-counted font descriptors. The check box and text button
// both keep one reference on their font.
void retainFont(CFontDesc* font)
{
    if (font)
        font->retain();
}

void releaseFont(CFontDesc* font)
{
    if (font)
        font->release();
}

// Grows the rectangle by the same amount on all four sides. For example, (10,10,50,30) grown by 2
// gives (8,8,52,32).
CRect grown(const CRect& rect, CCoord amount)
{
    return {rect.left - amount, rect.top - amount, rect.right + amount, rect.bottom + amount};
}

} // namespace

// ---------------------------------------------------------------------------
// COnOffButton
// ---------------------------------------------------------------------------
COnOffButton::COnOffButton(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                           CBitmap* backgroundBitmap, int32 buttonStyle)
: CControl(rect, controlListener, controlTag, backgroundBitmap), style(buttonStyle)
{
    // Focus is needed so that the return key reaches onKeyDown.
    setWantsFocus(true);
}

COnOffButton::COnOffButton(const COnOffButton& other) : CControl(other), style(other.style)
{
    setWantsFocus(true);
}

void COnOffButton::draw(CDrawContext* context)
{
    if (background) {
        // Only a value exactly at the maximum picks the lower half. For a bitmap 40 high, the
        // source y is 20 at the maximum and 0 for any other value, including values in between.
        const CCoord sourceY = value == getMax() ? background->getHeight() / 2 : 0;
        background->draw(context, size, CPoint(0, sourceY), 1.f);
    }
    setDirty(false);
}

void COnOffButton::toggle()
{
    // Any value other than the maximum, including one part way, becomes the maximum; the maximum
    // becomes the minimum.
    value = value != getMax() ? getMax() : getMin();
    invalidate();
    // The single change is wrapped as one begin/change/end edit gesture.
    beginEdit();
    valueChanged();
    endEdit();
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!isLeftButton(buttons))
        return kMouseEventNotHandled;
    toggle();
    // The button toggles on the press itself. It asks for no moved or up events, so dragging or
    // releasing changes nothing.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32 COnOffButton::onKeyDown(AxoKeyCode& keyCode)
{
    if (!isPlainReturn(keyCode))
        return -1;
    toggle();
    return 1;
}

bool COnOffButton::sizeToFit()
{
    // Passes half the bitmap height as the height of one picture. Without a bitmap there is
    // nothing to fit to, so it returns false.
    return background && fitToBackground(background->getHeight() / 2);
}

// ---------------------------------------------------------------------------
// CKickButton
// ---------------------------------------------------------------------------
CKickButton::CKickButton(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                         CBitmap* backgroundBitmap, const CPoint& sourceOffset)
: CControl(rect, controlListener, controlTag, backgroundBitmap), offset(sourceOffset)
{
    // The pressed picture lies this far below the released one. It starts as the view's own
    // height.
    heightOfOneImage = rect.getHeight();
    setWantsFocus(true);
}

CKickButton::CKickButton(const CKickButton& other) : CControl(other), offset(other.offset)
{
    heightOfOneImage = other.heightOfOneImage;
    setWantsFocus(true);
}

void CKickButton::setNumSubPixmaps(const int32& count)
{
    IMultiBitmapControl::setNumSubPixmaps(count);
    invalidate();
}

void CKickButton::draw(CDrawContext* context)
{
    // The value is clamped before it is compared with the maximum.
    clampValue();
    CPoint source = offset;
    // For example, with offset (0,0) and heightOfOneImage 20, the pressed picture is read from
    // source y 20.
    if (value == getMax())
        source.y += heightOfOneImage;
    if (background)
        background->draw(context, size, source, 1.f);
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!isLeftButton(buttons))
        return kMouseEventNotHandled;
    valueAtPress = value;
    beginEdit();
    // Records that this press opened an edit, so onMouseUp knows it has an endEdit to match.
    inGesture = true;
    // Runs the move logic at once, so the press shows the pressed picture immediately when it
    // lands inside.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isLeftButton(buttons))
        return kMouseEventNotHandled;
    // Dragging out of the view releases the button and dragging back in presses it again. The
    // final state is decided at release.
    value = size.pointInside(where) ? getMax() : getMin();
    if (isDirty())
        invalidate();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    // Only a release inside reports the pressed state; outside it is already released.
    if (value == getMax())
        valueChanged();
    // Every release ends by reporting the minimum. A release inside therefore reports the maximum,
    // then the minimum.
    value = getMin();
    valueChanged();
    if (isDirty())
        invalidate();
    if (inGesture) {
        inGesture = false;
        endEdit();
    }
    return kMouseEventHandled;
}

int32 CKickButton::onKeyDown(AxoKeyCode& keyCode)
{
    if (!isPlainReturn(keyCode))
        return -1;
    // A key-down that finds the button already pressed is consumed without opening a second edit.
    // inGesture stays as it was.
    if (value == getMax())
        return 1;
    beginEdit();
    inGesture = true;
    value = getMax();
    invalidate();
    valueChanged();
    return 1;
}

int32 CKickButton::onKeyUp(AxoKeyCode& keyCode)
{
    if (!isPlainReturn(keyCode))
        return -1;
    // The minimum is reported on every plain return key-up, whether or not this button's key-down
    // pressed it.
    value = getMin();
    invalidate();
    valueChanged();
    // A key-up whose key-down found the button already pressed began nothing to end.
    if (inGesture) {
        inGesture = false;
        endEdit();
    }
    return 1;
}

bool CKickButton::sizeToFit()
{
    // Fits the view to one picture height, not to the whole bitmap.
    return fitToBackground(heightOfOneImage);
}

// ---------------------------------------------------------------------------
// CCheckBox
// ---------------------------------------------------------------------------
namespace {
constexpr int kCheckBoxPictures = 6;     // unchecked, mixed, checked; the same hilighted
constexpr CCoord kTitleGap = 5;          // between box and title
// Distance of the drawn mark's ends from the box edges.
constexpr CCoord kMarkInset = 2;
} // namespace

CCheckBox::CCheckBox(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                     UTF8StringPtr titleText, CBitmap* backgroundBitmap, int32 boxStyle)
: CControl(rect, controlListener, controlTag, backgroundBitmap),
  style(boxStyle),
  fontColor(kWhiteCColor),
  boxFrameColor(kBlackCColor),
  boxFillColor(kWhiteCColor),
  checkMarkColor(kRedCColor)
{
    // Each setter re-runs sizeToFit when the autosize style is set. The line below repeats it once
    // the font is also in place.
    setTitle(titleText);
    setFont(kSystemFont);
    setWantsFocus(true);
    if (style & kAutoSizeToFit)
        sizeToFit();
}

CCheckBox::CCheckBox(const CCheckBox& other)
: CControl(other),
  title(other.title),
  hasTitle(other.hasTitle),
  style(other.style),
  fontColor(other.fontColor),
  boxFrameColor(other.boxFrameColor),
  boxFillColor(other.boxFillColor),
  checkMarkColor(other.checkMarkColor),
  font(other.font)
{
    // The copy shares the original's font pointer, so it takes its own reference. The destructor
    // releases that reference.
    retainFont(font);
}

CCheckBox::~CCheckBox()
{
    releaseFont(font);
}

void CCheckBox::setTitle(UTF8StringPtr newTitle)
{
    // A null title and an empty title differ: getTitle returns null only for null. sizeToFit
    // refuses only when there is no title at all.
    hasTitle = newTitle != nullptr;
    title = newTitle ? newTitle : "";
    if (style & kAutoSizeToFit)
        sizeToFit();
}

void CCheckBox::setFont(CFontDesc* newFont)
{
    if (!newFont)
        return;
    // The new font is retained before the old one is released. Setting the same font again
    // therefore never drops its count to zero.
    retainFont(newFont);
    releaseFont(font);
    font = newFont;
    if (style & kAutoSizeToFit)
        sizeToFit();
}

void CCheckBox::setFontColor(const CColor& color)
{
    fontColor = color;
    invalidate();
}

void CCheckBox::setBoxFrameColor(const CColor& color)
{
    boxFrameColor = color;
    invalidate();
}

void CCheckBox::setBoxFillColor(const CColor& color)
{
    boxFillColor = color;
    invalidate();
}

void CCheckBox::setCheckMarkColor(const CColor& color)
{
    checkMarkColor = color;
    invalidate();
}

void CCheckBox::setStyle(int32 newStyle)
{
    // An unchanged style returns early, with no resizing and no repaint.
    if (newStyle == style)
        return;
    style = newStyle;
    if (style & kAutoSizeToFit)
        sizeToFit();
    invalidate();
}

void CCheckBox::setBackgroundBitmap(CBitmap* bitmap)
{
    CControl::setBackgroundBitmap(bitmap);
    setDirty(true);
    if (style & kAutoSizeToFit)
        sizeToFit();
}

// With a bitmap, the box is one of the six pictures at the rectangle's top-left; a 20x120 bitmap
// gives a 20x20 box. Without one, the side is the font's cap height (else ascent, else point size)
// plus 2, centred vertically and rounded down. Example: rect height 21 and cap height 10 give side
// 12 and down = ceil(4.5) = 5.
CRect CCheckBox::boxRect(const CRect& rect) const
{
    if (background) {
        return {rect.left, rect.top, rect.left + background->getWidth(),
                rect.top + background->getHeight() / kCheckBoxPictures};
    }
    // With no font the height is 0, so the box is only 2 pixels square.
    CCoord height = font ? font->getSize() : 0;
    if (IPlatformFont* const platformFont = font ? font->platformFont() : nullptr) {
        if (platformFont->capHeight() > 0)
            height = platformFont->capHeight();
        else if (platformFont->ascent() > 0)
            height = platformFont->ascent();
    }
    const CCoord side = height + 2;
    const CCoord down = std::ceil((rect.getHeight() - side) * 0.5);
    return {rect.left + 1, rect.top + down, rect.left + 1 + side, rect.top + down + side};
}

bool CCheckBox::sizeToFit()
{
    if (!hasTitle)
        return false;
    CCoord titleWidth = 0;
    if (!measureStringWidth(font, title.c_str(), titleWidth))
        return false;
    CRect fitted = size;
    // The fitted box is one picture wide with a bitmap. Otherwise it is a square as wide as the
    // view is high. Example: height 20 and a 60-pixel title give width 20 + 5 + 60 = 85.
    if (background) {
        fitted.right = fitted.left + background->getWidth();
        fitted.bottom = fitted.top + background->getHeight() / kCheckBoxPictures;
    } else {
        fitted.right = fitted.left + fitted.getHeight();
    }
    fitted.right += kTitleGap + titleWidth;
    setViewSize(fitted, true);
    // The mouse area follows the fitted rectangle, so clicks on the title still count.
    setMouseArea(fitted);
    return true;
}

void CCheckBox::draw(CDrawContext* context)
{
    enum class State { kUnchecked = 0, kMixed = 1, kChecked = 2 };
    const float normalized = getValueNormalized();
    // Only a normalized value of exactly 0.5 means mixed. Anything above is checked and anything
    // below is unchecked.
    const State state = normalized == 0.5f ? State::kMixed : normalized > 0.5f ? State::kChecked : State::kUnchecked;
    const CRect box = boxRect(size);

    if (background) {
        const CCoord pictureHeight = background->getHeight() / kCheckBoxPictures;
        // The picture row is the state index times the picture height. With a 120-high bitmap (20
        // per picture), checked reads y 40, or 100 when hilighted. The hilighted pictures are the
        // lower three.
        CPoint source(0, int(state) * pictureHeight);
        if (hilight)
            source.y += background->getHeight() * 0.5;
        background->draw(context, box, source, 1.f);
    } else {
        context->setLineWidth(1);
        context->setLineStyle(kLineSolid);
        // The box is drawn aliased with a 1-pixel line so its edges stay crisp. The mark below
        // switches to anti-aliasing.
        context->setDrawMode(kAliasing);
        context->setFrameColor(boxFrameColor);
        context->setFillColor(boxFillColor);
        context->drawRect(box, kDrawFilledAndStroked);
        if (hilight) {
            CColor halfFrame = boxFrameColor;
            // While pressed inside, a second frame one pixel in is drawn at half the frame
            // colour's alpha.
            halfFrame.alpha = uint8_t(halfFrame.alpha / 2);
            context->setFrameColor(halfFrame);
            context->drawRect(CRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1), kDrawStroked);
        }
        context->setDrawMode(kAntiAliasing);
        context->setFrameColor(checkMarkColor);
        context->setLineWidth(2);
        const CCoord middle = box.top + box.getHeight() * 0.5;
        if (style & kDrawCrossBox) {
            // The cross style draws a horizontal dash for mixed and an X for checked. It draws
            // nothing for unchecked.
            if (state == State::kMixed) {
                context->moveTo(CPoint(box.left + kMarkInset, middle));
                context->lineTo(CPoint(box.right - kMarkInset, middle));
            } else if (state == State::kChecked) {
                context->moveTo(CPoint(box.left + kMarkInset, box.top + kMarkInset));
                context->lineTo(CPoint(box.right - kMarkInset, box.bottom - kMarkInset));
                context->moveTo(CPoint(box.left + kMarkInset, box.bottom - kMarkInset));
                context->lineTo(CPoint(box.right - kMarkInset, box.top + kMarkInset));
            }
        } else {
            // The tick style always moves to the left middle. In the unchecked state it draws
            // nothing further.
            context->moveTo(CPoint(box.left + kMarkInset, middle));
            if (state == State::kMixed) {
                context->lineTo(CPoint(box.right - kMarkInset, middle));
            } else if (state == State::kChecked) {
                context->lineTo(CPoint(box.left + box.getWidth() * 0.5, box.bottom - kMarkInset));
                // The tick's long stroke ends one pixel outside the box's top-right corner.
                context->lineTo(CPoint(box.right + 1, box.top - 1));
            }
        }
    }

    if (hasTitle) {
        context->setFont(font);
        context->setFontColor(fontColor);
        // The title's baseline sits one pixel above the box bottom, kTitleGap to the right of the
        // box.
        context->drawStringAt(title.c_str(), CPoint(box.right + kTitleGap, box.bottom - 1), true);
    }
    setDirty(false);
}

CMouseEventResult CCheckBox::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Other clicks are consumed without opening an edit. No move or up events follow, so
    // onMouseUp's endEdit is only reached after a plain left press.
    if (!isPlainLeftClick(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    // onMouseUp decides the new value from this press-time value.
    valueAtPress = value;
    return onMouseMoved(where, buttons);
}

CMouseEventResult CCheckBox::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isPlainLeftClick(buttons))
        return kMouseEventNotHandled;
    const bool inside = size.pointInside(where);
    // The hilight follows whether the pointer is inside. The box repaints only when that changes.
    if (inside != hilight) {
        hilight = inside;
        invalidate();
    }
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseUp(CPoint& where, const CButtonState&)
{
    hilight = false;
    // A release inside toggles from the press-time value: below maximum becomes maximum, and
    // maximum becomes minimum. A release outside restores the press-time value.
    if (size.pointInside(where))
        value = valueAtPress < getMax() ? getMax() : getMin();
    else
        value = valueAtPress;
    // The change is reported only when the view is dirty. endEdit always runs, closing the edit
    // opened in onMouseDown.
    if (isDirty()) {
        valueChanged();
        invalidate();
    }
    endEdit();
    return kMouseEventHandled;
}

int32 CCheckBox::onKeyDown(AxoKeyCode& keyCode)
{
    if (!isPlainReturn(keyCode))
        return -1;
    // A mixed or unchecked box becomes checked; a checked box becomes unchecked.
    value = value < getMax() ? getMax() : getMin();
    invalidate();
    beginEdit();
    valueChanged();
    endEdit();
    return 1;
}

bool CCheckBox::makeFocusPath(CGraphicsPath& focusPath)
{
    // The focus ring surrounds only the box, not the title. The method returns true even when no
    // ring is added.
    if (wantsFocus())
        addFocusRing(focusPath, boxRect(size));
    return true;
}

// ---------------------------------------------------------------------------
// CTextButton
// ---------------------------------------------------------------------------
namespace {
// The gradient runs from 20% of the way down to the bottom.
constexpr double kGradientStartOffset = 0.2;
constexpr double kGradientEndOffset = 1.0;
constexpr float kHighlightThreshold = 0.5f;
} // namespace

CTextButton::CTextButton(const CRect& rect, CControlListener* controlListener, int32 controlTag,
                         UTF8StringPtr titleText, int32 buttonStyle)
: CControl(rect, controlListener, controlTag, nullptr),
  font(kSystemFont),
  textColor(kBlackCColor),
  gradientStartColor(220, 220, 220, 255),
  gradientEndColor(180, 180, 180, 255),
  frameColor(kBlackCColor),
  textColorHighlighted(kWhiteCColor),
  gradientStartColorHighlighted(180, 180, 180, 255),
  gradientEndColorHighlighted(100, 100, 100, 255),
  frameColorHighlighted(kBlackCColor),
  style(buttonStyle),
  title(titleText ? titleText : "")
{
    // The constructor holds one reference on kSystemFont, which the destructor releases. The copy
    // constructor below takes its own reference on the shared font. It leaves outline null, so
    // each copy builds its own path on its first draw.
    retainFont(font);
    setWantsFocus(true);
}

CTextButton::CTextButton(const CTextButton& other)
: CControl(other),
  font(other.font),
  textColor(other.textColor),
  gradientStartColor(other.gradientStartColor),
  gradientEndColor(other.gradientEndColor),
  frameColor(other.frameColor),
  textColorHighlighted(other.textColorHighlighted),
  gradientStartColorHighlighted(other.gradientStartColorHighlighted),
  gradientEndColorHighlighted(other.gradientEndColorHighlighted),
  frameColorHighlighted(other.frameColorHighlighted),
  frameWidth(other.frameWidth),
  roundRadius(other.roundRadius),
  style(other.style),
  title(other.title),
  valueAtPress(other.valueAtPress)
{
    retainFont(font);
}

CTextButton::~CTextButton()
{
    releaseFont(font);
    dropOutline();
}

// Releases the cached rounded-rectangle path. The next draw builds a new one from the current
// size, frame width and radius.
void CTextButton::dropOutline()
{
    if (outline)
        outline->release();
    outline = nullptr;
}

void CTextButton::setTitle(UTF8StringPtr newTitle)
{
    title = newTitle ? newTitle : "";
    invalidate();
}

void CTextButton::setFont(CFontDesc* newFont)
{
    if (!newFont)
        return;
    retainFont(newFont);
    releaseFont(font);
    font = newFont;
    invalidate();
}

// Colours are not part of the cached path, so these setters only store the colour and repaint.
#define LATTICE_TEXT_BUTTON_COLOR_SETTER(Name, field) \
    void CTextButton::Name(const CColor& color)       \
    {                                                 \
        field = color;                                \
        invalidate();                                 \
    }
LATTICE_TEXT_BUTTON_COLOR_SETTER(setTextColor, textColor)
LATTICE_TEXT_BUTTON_COLOR_SETTER(setTextColorHighlighted, textColorHighlighted)
LATTICE_TEXT_BUTTON_COLOR_SETTER(setGradientStartColor, gradientStartColor)
LATTICE_TEXT_BUTTON_COLOR_SETTER(setGradientStartColorHighlighted, gradientStartColorHighlighted)
LATTICE_TEXT_BUTTON_COLOR_SETTER(setGradientEndColor, gradientEndColor)
LATTICE_TEXT_BUTTON_COLOR_SETTER(setGradientEndColorHighlighted, gradientEndColorHighlighted)
LATTICE_TEXT_BUTTON_COLOR_SETTER(setFrameColor, frameColor)
LATTICE_TEXT_BUTTON_COLOR_SETTER(setFrameColorHighlighted, frameColorHighlighted)
#undef LATTICE_TEXT_BUTTON_COLOR_SETTER

void CTextButton::setFrameWidth(CCoord width)
{
    frameWidth = width;
    dropOutline();
    invalidate();
}

void CTextButton::setRoundRadius(CCoord radius)
{
    roundRadius = radius;
    dropOutline();
    invalidate();
}

void CTextButton::setViewSize(const CRect& rect, bool invalidateView)
{
    // The path is dropped before resizing, so the next draw uses the new rectangle.
    dropOutline();
    CControl::setViewSize(rect, invalidateView);
}

bool CTextButton::removed(CView* parentView)
{
    // The cached path came from a draw context. Dropping it on removal makes a re-added button
    // build a fresh one.
    dropOutline();
    return CControl::removed(parentView);
}

bool CTextButton::sizeToFit()
{
    if (title.empty())
        return false;
    CCoord titleWidth = 0;
    if (!measureStringWidth(font, title.c_str(), titleWidth))
        return false;
    CRect fitted = size;
    // Example: radius 6 and a 50-pixel title give width (6 + 1) x 4 + 50 = 78.
    fitted.right = fitted.left + (roundRadius + 1) * 4 + titleWidth;
    setViewSize(fitted, true);
    setMouseArea(fitted);
    return true;
}

void CTextButton::draw(CDrawContext* context)
{
    const bool highlighted = value > kHighlightThreshold;
    const CColor& startColor = highlighted ? gradientStartColorHighlighted : gradientStartColor;
    const CColor& endColor = highlighted ? gradientEndColorHighlighted : gradientEndColor;

    context->setDrawMode(kAntiAliasing);
    context->setLineWidth(frameWidth);
    context->setLineStyle(CLineStyle(CLineStyle::kLineCapRound, CLineStyle::kLineJoinRound));
    context->setFrameColor(highlighted ? frameColorHighlighted : frameColor);

    // The outline is inset by half the frame width so the stroke stays inside the view. Frame
    // width 2 on (0,0,100,30) gives (1,1,99,29).
    const CCoord halfFrame = frameWidth / 2;
    const CRect inner(size.left + halfFrame, size.top + halfFrame, size.right - halfFrame, size.bottom - halfFrame);
    // The path is built once and reused on every draw until dropOutline clears it.
    if (!outline) {
        outline = context->createGraphicsPath();
        if (outline)
            outline->addRoundRect(inner, roundRadius);
    }
    if (outline) {
        // The gradient runs vertically from the inner top to the inner bottom. If no gradient can
        // be made, the path is filled flat with the start colour. If no path can be made, a plain
        // unrounded rectangle is filled and stroked instead.
        if (CGradient* const gradient =
                outline->createGradient(kGradientStartOffset, kGradientEndOffset, startColor, endColor)) {
            context->fillLinearGradient(outline, *gradient, CPoint(inner.left, inner.top),
                                        CPoint(inner.left, inner.bottom), false, nullptr);
            gradient->release();
        } else {
            context->setFillColor(startColor);
            context->drawGraphicsPath(outline, kPathFilled);
        }
        context->drawGraphicsPath(outline, kPathStroked);
    } else {
        context->setFillColor(startColor);
        context->drawRect(size, kDrawFilledAndStroked);
    }

    context->setFont(font);
    context->setFontColor(highlighted ? textColorHighlighted : textColor);
    // The title is centred in the whole view rectangle.
    context->drawStringInRect(title.c_str(), size, kCenterText, true);
    setDirty(false);
}

CMouseEventResult CTextButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!isLeftButton(buttons))
        return kMouseEventNotHandled;
    valueAtPress = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CTextButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isLeftButton(buttons))
        return kMouseEventNotHandled;
    const bool inside = size.pointInside(where);
    // A press that starts at the minimum shows the maximum while the pointer is inside. A press
    // from any other value shows the minimum inside. For example, an on/off button that is on
    // turns off only if released inside.
    const bool pressedFromMin = valueAtPress == getMin();
    if (pressedFromMin)
        value = inside ? getMax() : getMin();
    else
        value = inside ? getMin() : getMax();
    if (isDirty())
        invalidate();
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseUp(CPoint&, const CButtonState&)
{
    // A release that leaves the value where it was at the press reports nothing. A kick-style
    // button reports the new value and then the minimum, so listeners see a press followed by a
    // release.
    if (value != valueAtPress) {
        valueChanged();
        if (isKickStyle()) {
            value = getMin();
            valueChanged();
        }
        if (isDirty())
            invalidate();
    }
    // endEdit always runs, matching the beginEdit in onMouseDown.
    endEdit();
    return kMouseEventHandled;
}

int32 CTextButton::onKeyDown(AxoKeyCode& keyCode)
{
    if (!isPlainReturn(keyCode))
        return -1;
    // Kick style reports maximum then minimum inside one edit. A key-down that finds it at the
    // maximum does nothing more.
    if (isKickStyle()) {
        if (value == getMax())
            return 1;
        beginEdit();
        value = getMax();
        invalidate();
        valueChanged();
        value = getMin();
        invalidate();
        valueChanged();
        endEdit();
        return 1;
    }
    beginEdit();
    // On/off style sends any value other than the minimum to the minimum, and the minimum to the
    // maximum.
    value = value != getMin() ? getMin() : getMax();
    invalidate();
    valueChanged();
    endEdit();
    return 1;
}

bool CTextButton::makeFocusPath(CGraphicsPath& focusPath)
{
    const CCoord halfFrame = frameWidth / 2;
    const CRect inner(size.left + halfFrame, size.top + halfFrame, size.right - halfFrame, size.bottom - halfFrame);
    // The ring runs from the view grown by the focus width down to the same inset rectangle draw
    // uses. It is made of two closed rounded subpaths with the button's radius.
    focusPath.addRoundRect(grown(size, frameFocusWidth()), roundRadius);
    focusPath.closeSubpath();
    focusPath.addRoundRect(inner, roundRadius);
    return true;
}

} // namespace Lattice
