// The slider, the VU meter and the animated splash screen, and the
// registration of this folder's creators.
#include "lattice/controls/CSlider.h"
#include "lattice/controls/CSplashScreen.h"
#include "lattice/controls/CVuMeter.h"
#include "lattice/uidescription/IUIDescription.h"
#include "lattice/uidescription/creators/CreatorTables.h"
#include "lattice/uidescription/creators/KnobCreators.h"

namespace Lattice {
namespace UIViewCreator {

namespace {

const std::string kHorizontalWord = "horizontal";
const std::string kVerticalWord = "vertical";

bool orientationWords(const std::string& name, std::list<const std::string*>& values)
{
    if (name != "orientation")
        return false;
    values.push_back(&kHorizontalWord);
    values.push_back(&kVerticalWord);
    return true;
}

// Empty text leaves the setting alone; a name the description does not know gives null.
bool readBitmapByName(const UIAttributes& attributes, const std::string& name, IUIDescription* description,
                      CBitmap*& bitmap)
{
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

const AttributeEntry kSliderAttributes[] = {
    {"transparent-handle", IViewCreator::kBooleanType},
    {"free-click", IViewCreator::kBooleanType},
    {"handle-bitmap", IViewCreator::kBitmapType},
    {"handle-offset", IViewCreator::kPointType},
    {"bitmap-offset", IViewCreator::kPointType},
    {"zoom-factor", IViewCreator::kFloatType},
    {"orientation", IViewCreator::kListType},
    {"reverse-orientation", IViewCreator::kBooleanType},
    {"draw-frame", IViewCreator::kBooleanType},
    {"draw-back", IViewCreator::kBooleanType},
    {"draw-value", IViewCreator::kBooleanType},
    {"draw-value-from-center", IViewCreator::kBooleanType},
    {"draw-value-inverted", IViewCreator::kBooleanType},
    {"draw-frame-color", IViewCreator::kColorType},
    {"draw-back-color", IViewCreator::kColorType},
    {"draw-value-color", IViewCreator::kColorType},
};

const StyleFlag kSliderDrawStyle[] = {
    {"draw-frame", CSlider::kDrawFrame},
    {"draw-back", CSlider::kDrawBack},
    {"draw-value", CSlider::kDrawValue},
    {"draw-value-from-center", CSlider::kDrawValueFromCenter},
    {"draw-value-inverted", CSlider::kDrawInverted},
};

} // namespace

CView* CSliderCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CSlider(CRect(0, 0, 0, 0), nullptr, -1, 0, 0, nullptr, nullptr, CPoint(0, 0),
                       CSlider::kLeft | CSlider::kHorizontal);
}

bool CSliderCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CSlider* const slider = dynamic_cast<CSlider*>(view);
    if (!slider)
        return false;

    bool flag = false;
    if (readBoolean(attributes, "transparent-handle", flag))
        slider->setTransparentHandle(flag);
    if (readBoolean(attributes, "free-click", flag))
        slider->setFreeClick(flag);
    CBitmap* handle = nullptr;
    if (readBitmapByName(attributes, "handle-bitmap", description, handle) && handle)
        slider->setHandleBitmap(handle);
    CPoint point;
    if (readPoint(attributes, "handle-offset", point))
        slider->setHandleOffset(point);
    if (readPoint(attributes, "bitmap-offset", point))
        slider->setBitmapOffset(point);
    double number = 0;
    if (readFloat(attributes, "zoom-factor", number))
        slider->setZoomFactor(float(number));
    if (const std::string* const orientation = attributes.getAttributeValue("orientation")) {
        const int32 style = slider->getStyle() & ~(CSlider::kHorizontal | CSlider::kVertical);
        slider->setStyle(style | (*orientation == kVerticalWord ? CSlider::kVertical : CSlider::kHorizontal));
    }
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
    slider->setDrawStyle(applyStyleFlags(kSliderDrawStyle, attributes, slider->getDrawStyle()));
    CColor color(255, 255, 255, 255);
    if (readColor(attributes, "draw-frame-color", description, color))
        slider->setFrameColor(color);
    if (readColor(attributes, "draw-back-color", description, color))
        slider->setBackColor(color);
    if (readColor(attributes, "draw-value-color", description, color))
        slider->setValueColor(color);
    return true;
}

bool CSliderCreator::getAttributeNames(std::list<std::string>& names) const
{
    return appendAttributeNames(kSliderAttributes, names);
}

AttributeKind CSliderCreator::getAttributeType(const std::string& name) const
{
    return attributeKind(kSliderAttributes, name);
}

bool CSliderCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                       IUIDescription* description) const
{
    CSlider* const slider = dynamic_cast<CSlider*>(view);
    if (!slider)
        return false;
    if (styleFlagToString(kSliderDrawStyle, name, slider->getDrawStyle(), value))
        return true;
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
    else if (name == "draw-frame-color")
        colorToString(slider->getFrameColor(), value, description);
    else if (name == "draw-back-color")
        colorToString(slider->getBackColor(), value, description);
    else if (name == "draw-value-color")
        colorToString(slider->getValueColor(), value, description);
    else
        return false;
    return true;
}

bool CSliderCreator::getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const
{
    return orientationWords(name, values);
}

// ---------------------------------------------------------------------------
// "CVuMeter"
// ---------------------------------------------------------------------------
namespace {

const AttributeEntry kVuMeterAttributes[] = {
    {"off-bitmap", IViewCreator::kBitmapType},
    {"num-led", IViewCreator::kIntegerType},
    {"orientation", IViewCreator::kListType},
    {"decrease-step-value", IViewCreator::kFloatType},
};

} // namespace

CView* CVuMeterCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CVuMeter(CRect(0, 0, 0, 0), nullptr, nullptr, 100, CVuMeter::kVertical);
}

bool CVuMeterCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CVuMeter* const meter = dynamic_cast<CVuMeter*>(view);
    if (!meter)
        return false;
    CBitmap* off = nullptr;
    if (readBitmapByName(attributes, "off-bitmap", description, off))
        meter->setOffBitmap(off);
    if (const std::string* const orientation = attributes.getAttributeValue("orientation")) {
        meter->setStyle(*orientation == kVerticalWord ? CVuMeter::kVertical : CVuMeter::kHorizontal);
        meter->invalidate();
    }
    int32 count = 0;
    if (readInteger(attributes, "num-led", count)) {
        meter->setNumLed(count);
        meter->invalidate();
    }
    double step = 0;
    if (readFloat(attributes, "decrease-step-value", step))
        meter->setDecreaseStepValue(float(step));
    return true;
}

bool CVuMeterCreator::getAttributeNames(std::list<std::string>& names) const
{
    return appendAttributeNames(kVuMeterAttributes, names);
}

AttributeKind CVuMeterCreator::getAttributeType(const std::string& name) const
{
    return attributeKind(kVuMeterAttributes, name);
}

bool CVuMeterCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                        IUIDescription* description) const
{
    CVuMeter* const meter = dynamic_cast<CVuMeter*>(view);
    if (!meter)
        return false;
    if (name == "off-bitmap")
        bitmapToString(meter->getOffBitmap(), value, description);
    else if (name == "num-led")
        value = std::to_string(meter->getNumLed());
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
    return orientationWords(name, values);
}

// ---------------------------------------------------------------------------
// "CAnimationSplashScreen"
// ---------------------------------------------------------------------------
namespace {

// The two points are reported as rectangles, as the file format has always had them.
const AttributeEntry kSplashAttributes[] = {
    {"splash-bitmap", IViewCreator::kBitmapType},
    {"splash-origin", IViewCreator::kRectType},
    {"splash-size", IViewCreator::kRectType},
    {"animation-index", IViewCreator::kIntegerType},
    {"animation-time", IViewCreator::kIntegerType},
};

} // namespace

CView* CAnimationSplashScreenCreator::create(const UIAttributes&, IUIDescription*) const
{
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
    if (readInteger(attributes, "animation-index", number))
        splash->setAnimationIndex(number);
    if (readInteger(attributes, "animation-time", number))
        splash->setAnimationTime(number);
    return true;
}

bool CAnimationSplashScreenCreator::getAttributeNames(std::list<std::string>& names) const
{
    return appendAttributeNames(kSplashAttributes, names);
}

AttributeKind CAnimationSplashScreenCreator::getAttributeType(const std::string& name) const
{
    return attributeKind(kSplashAttributes, name);
}

bool CAnimationSplashScreenCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                                      IUIDescription* description) const
{
    CAnimationSplashScreen* const splash = dynamic_cast<CAnimationSplashScreen*>(view);
    if (!splash)
        return false;
    const CRect rect = splash->getSplashRect();
    if (name == "splash-bitmap") {
        if (!bitmapToString(splash->getSplashBitmap(), value, description))
            value.clear();
    } else if (name == "splash-origin")
        pointToString(rect.topLeft(), value);
    else if (name == "splash-size")
        pointToString(CPoint(rect.getWidth(), rect.getHeight()), value);
    else if (name == "animation-index")
        value = std::to_string(splash->getAnimationIndex());
    else if (name == "animation-time")
        value = std::to_string(splash->getAnimationTime());
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------
void registerKnobAndBitmapControlCreators()
{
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
    const IViewCreator* const creators[] = {&knob,        &animKnob,    &verticalSwitch, &horizontalSwitch,
                                            &rockerSwitch, &movieBitmap, &movieButton,    &kickButton,
                                            &slider,      &vuMeter,     &splashScreen};
    for (const IViewCreator* creator : creators)
        UIViewFactory::registerViewCreator(*creator);
}

} // namespace UIViewCreator
} // namespace Lattice
