// The slider, the VU meter and the animated splash screen, and the
// registration of this folder's creators.
#include "lattice/controls/CSlider.h"
#include "lattice/controls/CSplashScreen.h"
#include "lattice/controls/CVuMeter.h"
#include "lattice/uidescription/IUIDescription.h"
#include "lattice/uidescription/creators/KnobCreators.h"


namespace Lattice {
namespace UIViewCreator {

namespace {

// The same strings feed the list words offered for "orientation", the comparison when applying it
// and the text written back, for both the slider and the meter.
const char* const kHorizontalWord = "horizontal";
const char* const kVerticalWord = "vertical";

// Empty text leaves the setting alone; a name the description does not know gives null.
bool readBitmapByName(const UIAttributes& attributes, const std::string& name, IUIDescription* description,
                      CBitmap*& bitmap)
{
    // Returning true with a null bitmap lets a caller clear its bitmap; the slider's apply skips a
    // null, while the meter and splash screen pass it on.
    const std::string* const text = attributes.getAttributeValue(name);
    if (!text || text->empty())
        return false;
    bitmap = description ? description->getBitmap(text->c_str()) : nullptr;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// "CSlider"
// ---------------------------------------------------------------------------
namespace {

// Shared by apply and the read-back, so the names here, in the constructor's list and in
// description files must agree.
const StyleBit kSliderDrawStyle[] = {
    {"draw-frame", CSlider::kDrawFrame},
    {"draw-back", CSlider::kDrawBack},
    {"draw-value", CSlider::kDrawValue},
    {"draw-value-from-center", CSlider::kDrawValueFromCenter},
    {"draw-value-inverted", CSlider::kDrawInverted},
};

// The slider's colour getters return const references, so the default ColorAccess getter type fits
// here, unlike the knob's table.
const ColorAccess<CSlider> kSliderColors[] = {
    {"draw-frame-color", &CSlider::setFrameColor, &CSlider::getFrameColor},
    {"draw-back-color", &CSlider::setBackColor, &CSlider::getBackColor},
    {"draw-value-color", &CSlider::setValueColor, &CSlider::getValueColor},
};

} // namespace

// This list fixes the order getAttributeNames reports; draw-style and colour names must match the
// two tables above for apply and the read-back to find them.
CSliderCreator::CSliderCreator()
: CreatorBase("CSlider", "CControl",
              {{"transparent-handle", kBooleanType},
               {"free-click", kBooleanType},
               {"handle-bitmap", kBitmapType},
               {"handle-offset", kPointType},
               {"bitmap-offset", kPointType},
               {"zoom-factor", kFloatType},
               {"orientation", kListType},
               {"reverse-orientation", kBooleanType},
               {"draw-frame", kBooleanType},
               {"draw-back", kBooleanType},
               {"draw-value", kBooleanType},
               {"draw-value-from-center", kBooleanType},
               {"draw-value-inverted", kBooleanType},
               {"draw-frame-color", kColorType},
               {"draw-back-color", kColorType},
               {"draw-value-color", kColorType}}),
  orientationWords({kHorizontalWord, kVerticalWord})
{
}

CView* CSliderCreator::create(const UIAttributes&, IUIDescription*) const
{
    // Starts as kLeft | kHorizontal, which the read-back reports as "horizontal" with
    // reverse-orientation "false" until a description says otherwise.
    return new CSlider(CRect(0, 0, 0, 0), nullptr, -1, 0, 0, nullptr, nullptr, CPoint(0, 0),
                       CSlider::kLeft | CSlider::kHorizontal);
}

bool CSliderCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CSlider* const slider = dynamic_cast<CSlider*>(view);
    if (!slider)
        return false;

    // flag is reused for both booleans; each setter runs only when its attribute parses.
    bool flag = false;
    if (readBoolean(attributes, "transparent-handle", flag))
        slider->setTransparentHandle(flag);
    if (readBoolean(attributes, "free-click", flag))
        slider->setFreeClick(flag);
    CBitmap* handle = nullptr;
    // An unknown bitmap name gives null and is skipped here, so the current handle stays.
    if (readBitmapByName(attributes, "handle-bitmap", description, handle) && handle)
        slider->setHandleBitmap(handle);
    CPoint point;
    // point is reused for both offsets; each is set only when it parses.
    if (readPoint(attributes, "handle-offset", point))
        slider->setHandleOffset(point);
    if (readPoint(attributes, "bitmap-offset", point))
        slider->setBitmapOffset(point);
    double number = 0;
    if (readFloat(attributes, "zoom-factor", number))
        slider->setZoomFactor(float(number));
    // Any text other than exactly "vertical" selects horizontal, e.g. "Vertical" or "horizontal".
    // Both orientation bits are cleared first so this step leaves exactly one set, and the other
    // style bits are kept.
    if (const std::string* const orientation = attributes.getAttributeValue("orientation")) {
        const int32 style = slider->getStyle() & ~(CSlider::kHorizontal | CSlider::kVertical);
        slider->setStyle(style | (*orientation == kVerticalWord ? CSlider::kVertical : CSlider::kHorizontal));
    }
    // Must follow the orientation step, as it reads the orientation bits just written. Vertical:
    // true sets kTop, false kBottom; horizontal: true sets kRight, false kLeft. E.g. kHorizontal |
    // kLeft with "true" becomes kHorizontal | kRight. With neither orientation bit set the style
    // is written back unchanged.
    if (readBoolean(attributes, "reverse-orientation", flag)) {
        int32 style = slider->getStyle();
        if (style & CSlider::kVertical) {
            style &= ~(CSlider::kTop | CSlider::kBottom);
            style |= flag ? CSlider::kTop : CSlider::kBottom;
        } else if (style & CSlider::kHorizontal) {
            style &= ~(CSlider::kLeft | CSlider::kRight);
            style |= flag ? CSlider::kRight : CSlider::kLeft;
        }
        slider->setStyle(style);
    }
    // Draw-style bits are collected on a copy and written once; colours follow in table order,
    // each kept when readColor fails.
    int32 drawStyle = slider->getDrawStyle();
    for (const StyleBit& bit : kSliderDrawStyle)
        applyStyleBit(attributes, bit.name, bit.bit, drawStyle);
    slider->setDrawStyle(drawStyle);
    applyColors(slider, kSliderColors, attributes, description);
    return true;
}

bool CSliderCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                       IUIDescription* description) const
{
    CSlider* const slider = dynamic_cast<CSlider*>(view);
    if (!slider)
        return false;
    // Style bits and colours answer first; the remaining names are compared one by one, and an
    // unknown name returns false.
    if (writeStyleBit(slider->getDrawStyle(), kSliderDrawStyle, name, value) ||
        writeColor(slider, kSliderColors, name, value, description))
        return true;
    // Read once for both orientation answers, mirroring apply: reverse means kTop for a vertical
    // slider and kRight otherwise.
    const int32 style = slider->getStyle();
    if (name == "transparent-handle")
        value = booleanToString(slider->getTransparentHandle());
    else if (name == "free-click")
        value = booleanToString(slider->getFreeClick());
    else if (name == "handle-bitmap")
        bitmapToString(slider->getHandleBitmap(), value, description);
    else if (name == "handle-offset")
        pointToString(slider->getHandleOffset(), value);
    else if (name == "bitmap-offset")
        pointToString(slider->getBitmapOffset(), value);
    else if (name == "zoom-factor")
        value = numberToString(slider->getZoomFactor());
    else if (name == "orientation")
        value = (style & CSlider::kVertical) ? kVerticalWord : kHorizontalWord;
    else if (name == "reverse-orientation")
        value = booleanToString((style & CSlider::kVertical) ? (style & CSlider::kTop) != 0
                                                             : (style & CSlider::kRight) != 0);
    else
        return false;
    return true;
}

// Only "orientation" has list words; for any other name nothing is appended and false is returned.
bool CSliderCreator::getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const
{
    return name == "orientation" && orientationWords.append(values);
}

// ---------------------------------------------------------------------------
// "CVuMeter"
// ---------------------------------------------------------------------------
CVuMeterCreator::CVuMeterCreator()
: CreatorBase("CVuMeter", "CControl",
              {{"off-bitmap", kBitmapType},
               {"num-led", kIntegerType},
               {"orientation", kListType},
               {"decrease-step-value", kFloatType}}),
  orientationWords({kHorizontalWord, kVerticalWord})
{
}

CView* CVuMeterCreator::create(const UIAttributes&, IUIDescription*) const
{
    // A vertical meter by default; apply changes the orientation, LED count, off bitmap and
    // decrease step when present.
    return new CVuMeter(CRect(0, 0, 0, 0), nullptr, nullptr, 100, CVuMeter::kVertical);
}

bool CVuMeterCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CVuMeter* const meter = dynamic_cast<CVuMeter*>(view);
    if (!meter)
        return false;
    CBitmap* off = nullptr;
    // A name the description does not know sets a null off bitmap, whereas an empty or missing
    // attribute leaves the current one.
    if (readBitmapByName(attributes, "off-bitmap", description, off))
        meter->setOffBitmap(off);
    if (const std::string* const orientation = attributes.getAttributeValue("orientation")) {
        // The style is replaced with a single orientation flag, so other style bits are not kept;
        // any text but "vertical" gives horizontal. The view is then invalidated so it redraws.
        meter->setStyle(*orientation == kVerticalWord ? CVuMeter::kVertical : CVuMeter::kHorizontal);
        meter->invalidate();
    }
    int32 count = 0;
    // A new LED count changes the drawing, hence the invalidate.
    if (readInteger(attributes, "num-led", count)) {
        meter->setNumLed(count);
        meter->invalidate();
    }
    double step = 0;
    if (readFloat(attributes, "decrease-step-value", step))
        meter->setDecreaseStepValue(float(step));
    return true;
}

bool CVuMeterCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                        IUIDescription* description) const
{
    CVuMeter* const meter = dynamic_cast<CVuMeter*>(view);
    if (!meter)
        return false;
    // Orientation reads only the vertical bit, so any style without it reports "horizontal".
    if (name == "off-bitmap")
        bitmapToString(meter->getOffBitmap(), value, description);
    else if (name == "num-led")
        value = integerToString(meter->getNumLed());
    else if (name == "orientation")
        value = (meter->getStyle() & CVuMeter::kVertical) ? kVerticalWord : kHorizontalWord;
    else if (name == "decrease-step-value")
        value = numberToString(meter->getDecreaseStepValue());
    else
        return false;
    return true;
}

bool CVuMeterCreator::getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const
{
    return name == "orientation" && orientationWords.append(values);
}

// ---------------------------------------------------------------------------
// "CAnimationSplashScreen"
// ---------------------------------------------------------------------------
// The two points are reported as rectangles, as the file format has always had them.
CAnimationSplashScreenCreator::CAnimationSplashScreenCreator()
: CreatorBase("CAnimationSplashScreen", "CControl",
              {{"splash-bitmap", kBitmapType},
               {"splash-origin", kRectType},
               {"splash-size", kRectType},
               {"animation-index", kIntegerType},
               {"animation-time", kIntegerType}})
{
}

CView* CAnimationSplashScreenCreator::create(const UIAttributes&, IUIDescription*) const
{
    // A bare splash screen with an empty rectangle; its bitmap, rectangle and animation settings
    // come from apply.
    return new CAnimationSplashScreen(CRect(0, 0, 0, 0), -1, nullptr, nullptr);
}

bool CAnimationSplashScreenCreator::apply(CView* view, const UIAttributes& attributes,
                                          IUIDescription* description) const
{
    // Not by class name: the splash screen's type test answers for the plain one.
    CAnimationSplashScreen* const splash = dynamic_cast<CAnimationSplashScreen*>(view);
    if (!splash)
        return false;
    CBitmap* bitmap = nullptr;
    if (readBitmapByName(attributes, "splash-bitmap", description, bitmap))
        splash->setSplashBitmap(bitmap);
    CPoint point;
    // Origin moves the rectangle and keeps its size: (0, 0, 100, 50) with origin 10, 20 becomes
    // (10, 20, 110, 70). Size keeps left and top and sets width and height: size 30, 40 on a
    // rectangle at 10, 20 gives (10, 20, 40, 60).
    if (readPoint(attributes, "splash-origin", point)) {
        CRect rect = splash->getSplashRect();
        rect.moveTo(point);
        splash->setSplashViewRect(rect);
    }
    if (readPoint(attributes, "splash-size", point)) {
        CRect rect = splash->getSplashRect();
        rect.right = rect.left + point.x;
        rect.bottom = rect.top + point.y;
        splash->setSplashViewRect(rect);
    }
    int32 number = 0;
    // number serves both integers; each setter runs only when its attribute reads as an integer.
    if (readInteger(attributes, "animation-index", number))
        splash->setAnimationIndex(number);
    if (readInteger(attributes, "animation-time", number))
        splash->setAnimationTime(number);
    return true;
}

bool CAnimationSplashScreenCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                                      IUIDescription* description) const
{
    CAnimationSplashScreen* const splash = dynamic_cast<CAnimationSplashScreen*>(view);
    if (!splash)
        return false;
    // The rectangle is split back into its top-left corner and its width and height, the inverse
    // of the two apply steps: (10, 20, 40, 60) gives origin 10, 20 and size 30, 40.
    const CRect rect = splash->getSplashRect();
    if (name == "splash-bitmap") {
        // A bitmap that cannot be named yields empty text, and the name still counts as handled.
        if (!bitmapToString(splash->getSplashBitmap(), value, description))
            value.clear();
    } else if (name == "splash-origin")
        pointToString(rect.topLeft(), value);
    else if (name == "splash-size")
        pointToString(CPoint(rect.getWidth(), rect.getHeight()), value);
    else if (name == "animation-index")
        value = integerToString(splash->getAnimationIndex());
    else if (name == "animation-time")
        value = integerToString(splash->getAnimationTime());
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------
void registerKnobAndBitmapCreators()
{
    // Function-local statics are built on the first call and live until program exit, so the
    // references passed to the factory stay valid after this returns; a later call passes the same
    // objects again.
    static const CKnobCreator knob;
    static const CAnimKnobCreator animKnob;
    static const CVerticalSwitchCreator verticalSwitch;
    static const CHorizontalSwitchCreator horizontalSwitch;
    static const CRockerSwitchCreator rockerSwitch;
    static const CMovieBitmapCreator movieBitmap;
    static const CMovieButtonCreator movieButton;
    static const CKickButtonCreator kickButton;
    static const CSliderCreator slider;
    static const CVuMeterCreator vuMeter;
    static const CAnimationSplashScreenCreator splashScreen;
    // Registered in this array's order: the knob, the multi-bitmap family, then the slider, meter
    // and splash screen.
    const IViewCreator* const creators[] = {&knob,        &animKnob,    &verticalSwitch, &horizontalSwitch,
                                            &rockerSwitch, &movieBitmap, &movieButton,    &kickButton,
                                            &slider,      &vuMeter,     &splashScreen};
    for (const IViewCreator* creator : creators)
        UIViewFactory::registerViewCreator(*creator);
}

} // namespace UIViewCreator
} // namespace Lattice
