// The knob and the multi-bitmap family (animated knob, switches, movie
// bitmap and button, kick button).
#include "lattice/uidescription/creators/KnobCreators.h"

#include "lattice/controls/CButton.h"
#include "lattice/controls/CKnob.h"
#include "lattice/controls/CMovieBitmap.h"
#include "lattice/controls/CSwitch.h"
#include "lattice/uidescription/IUIDescription.h"


namespace Lattice {
namespace UIViewCreator {

// ---------------------------------------------------------------------------
// "CKnob"
// ---------------------------------------------------------------------------
namespace {

// Each boolean attribute name is paired with the draw-style bit it sets or clears; apply and the
// read-back both walk this one table, so a new flag needs an entry here and in the constructor's
// attribute list.
const StyleBit kKnobDrawStyle[] = {
    {"circle-drawing", CKnob::kHandleCircleDrawing},
    {"corona-drawing", CKnob::kCoronaDrawing},
    {"corona-outline", CKnob::kCoronaOutline},
    {"corona-from-center", CKnob::kCoronaFromCenter},
    {"corona-inverted", CKnob::kCoronaInverted},
    {"corona-dash-dot", CKnob::kCoronaLineDashDot},
};

using KnobColor = ColorAccess<CKnob, CColor (CKnob::*)() const>;
// The knob's colour getters return by value, hence the explicit getter type instead of the
// ColorAccess default.
const KnobColor kKnobColors[] = {
    {"corona-color", &CKnob::setCoronaColor, &CKnob::getCoronaColor},
    {"handle-shadow-color", &CKnob::setHandleShadowColor, &CKnob::getHandleShadowColor},
    {"handle-color", &CKnob::setHandleColor, &CKnob::getHandleColor},
};

// Degrees in the file, radians in the knob; single precision as the knob keeps them.
bool readAngle(const UIAttributes& attributes, const std::string& name, float& radians)
{
    // The degrees are narrowed to float before scaling: 90 becomes 90 / 180 * 3.14159274, about
    // 1.5708 radians. A missing or unparsable value returns false and leaves radians untouched.
    double degrees = 0;
    if (!readFloat(attributes, name, degrees))
        return false;
    radians = float(degrees) / 180.f * 3.14159274f;
    return true;
}

std::string angleToString(float radians)
{
    // The inverse of readAngle, in double precision: a range of about 4.71239 radians gives about
    // 270 degrees.
    return numberToString(double(radians) / 3.141592653589793 * 180.0);
}

} // namespace

// This list fixes the order getAttributeNames reports; the draw-style and colour names must match
// kKnobDrawStyle and kKnobColors exactly for apply and the read-back to find them.
CKnobCreator::CKnobCreator()
: CreatorBase("CKnob", "CControl",
              {{"angle-start", kFloatType},
               {"angle-range", kFloatType},
               {"value-inset", kFloatType},
               {"zoom-factor", kFloatType},
               {"circle-drawing", kBooleanType},
               {"corona-drawing", kBooleanType},
               {"corona-outline", kBooleanType},
               {"corona-from-center", kBooleanType},
               {"corona-inverted", kBooleanType},
               {"corona-dash-dot", kBooleanType},
               {"corona-inset", kFloatType},
               {"corona-color", kColorType},
               {"handle-shadow-color", kColorType},
               {"handle-color", kColorType},
               {"handle-line-width", kFloatType},
               {"handle-bitmap", kBitmapType}})
{
}

CView* CKnobCreator::create(const UIAttributes&, IUIDescription*) const
{
    // A bare knob with an empty rectangle and null or zero arguments; every setting comes later
    // from apply.
    return new CKnob(CRect(0, 0, 0, 0), nullptr, -1, nullptr, nullptr, CPoint(0, 0), 0);
}

bool CKnobCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    // A view of another class is refused with false before anything is changed.
    CKnob* const knob = dynamic_cast<CKnob*>(view);
    if (!knob)
        return false;

    // Each setter runs only when its attribute is present and parses, so absent names keep the
    // knob's current values.
    float angle = 0;
    if (readAngle(attributes, "angle-start", angle))
        knob->setStartAngle(angle);
    if (readAngle(attributes, "angle-range", angle))
        knob->setRangeAngle(angle);
    double number = 0;
    if (readFloat(attributes, "value-inset", number))
        knob->setInsetValue(number);
    if (readFloat(attributes, "corona-inset", number))
        knob->setCoronaInset(number);
    if (readFloat(attributes, "zoom-factor", number))
        knob->setZoomFactor(float(number));
    if (readFloat(attributes, "handle-line-width", number))
        knob->setHandleLineWidth(number);
    // Colours are set in table order; one that readColor cannot resolve stays unchanged.
    applyColors(knob, kKnobColors, attributes, description);
    // An empty name, a missing description or a bitmap the description does not know all keep the
    // current handle bitmap.
    const std::string* const handle = attributes.getAttributeValue("handle-bitmap");
    if (handle && !handle->empty() && description)
        if (CBitmap* const bitmap = description->getBitmap(handle->c_str()))
            knob->setHandleBitmap(bitmap);
    // The draw style is read once, all six bits are updated on the copy, then it is written back
    // in one call: corona-drawing "true" with circle-drawing "false" on a style with only
    // circle-drawing set leaves only corona-drawing set.
    int32 drawStyle = knob->getDrawStyle();
    for (const StyleBit& bit : kKnobDrawStyle)
        applyStyleBit(attributes, bit.name, bit.bit, drawStyle);
    knob->setDrawStyle(drawStyle);
    return true;
}

bool CKnobCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                     IUIDescription* description) const
{
    CKnob* const knob = dynamic_cast<CKnob*>(view);
    if (!knob)
        return false;
    // Style bits and colours are tried first; each helper returns true only for its own names,
    // otherwise the plain names below are checked.
    if (writeStyleBit(knob->getDrawStyle(), kKnobDrawStyle, name, value) ||
        writeColor(knob, kKnobColors, name, value, description))
        return true;
    // Angles go back out as degrees; handle-bitmap passes on bitmapToString's own result, and any
    // other name returns false with value untouched.
    if (name == "angle-start")
        value = angleToString(knob->getStartAngle());
    else if (name == "angle-range")
        value = angleToString(knob->getRangeAngle());
    else if (name == "value-inset")
        value = numberToString(knob->getInsetValue());
    else if (name == "zoom-factor")
        value = numberToString(knob->getZoomFactor());
    else if (name == "corona-inset")
        value = numberToString(knob->getCoronaInset());
    else if (name == "handle-line-width")
        value = numberToString(knob->getHandleLineWidth());
    else if (name == "handle-bitmap")
        return bitmapToString(knob->getHandleBitmap(), value, description);
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// The multi-bitmap family
// ---------------------------------------------------------------------------
IMultiBitmapControlCreator::IMultiBitmapControlCreator(IdStringPtr viewName, IdStringPtr baseViewName)
: CreatorBase(viewName, baseViewName, {{"height-of-one-image", kIntegerType}, {"sub-pixmaps", kIntegerType}})
{
}

bool IMultiBitmapControlCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription*) const
{
    // A cross-cast, so any view class that also derives from IMultiBitmapControl passes; a view
    // without that interface gives false.
    IMultiBitmapControl* const control = dynamic_cast<IMultiBitmapControl*>(view);
    if (!control)
        return false;
    int32 number = 0;
    // Runs before "size" is applied: a node without a height takes the created one.
    if (readInteger(attributes, "height-of-one-image", number))
        control->setHeightOfOneImage(CCoord(number));
    else
        control->setHeightFromView();
    if (readInteger(attributes, "sub-pixmaps", number))
        control->setNumSubPixmaps(number);
    return true;
}

bool IMultiBitmapControlCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                                   IUIDescription*) const
{
    const IMultiBitmapControl* const control = dynamic_cast<const IMultiBitmapControl*>(view);
    if (!control)
        return false;
    // The height is printed as a number since it is a CCoord, the count as an integer.
    if (name == "height-of-one-image")
        value = numberToString(control->getHeightOfOneImage());
    else if (name == "sub-pixmaps")
        value = integerToString(control->getNumSubPixmaps());
    else
        return false;
    return true;
}

CView* CAnimKnobCreator::create(const UIAttributes&, IUIDescription*) const
{
    // Each create here builds its control with an empty rectangle and null or zero arguments; the
    // height of one image and the image count come from the inherited apply.
    return new CAnimKnob(CRect(0, 0, 0, 0), nullptr, -1, nullptr, CPoint(0, 0));
}

CView* CVerticalSwitchCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CVerticalSwitch(CRect(0, 0, 0, 0), nullptr, -1, nullptr, CPoint(0, 0));
}

CView* CHorizontalSwitchCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CHorizontalSwitch(CRect(0, 0, 0, 0), nullptr, -1, nullptr, CPoint(0, 0));
}

CView* CRockerSwitchCreator::create(const UIAttributes&, IUIDescription*) const
{
    // The rocker starts horizontal; this creator's two attributes do not change that style.
    return new CRockerSwitch(CRect(0, 0, 0, 0), nullptr, -1, nullptr, CPoint(0, 0), CRockerSwitch::kHorizontal);
}

CView* CMovieBitmapCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CMovieBitmap(CRect(0, 0, 0, 0), nullptr, -1, nullptr, CPoint(0, 0));
}

CView* CMovieButtonCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CMovieButton(CRect(0, 0, 0, 0), nullptr, -1, nullptr, CPoint(0, 0));
}

CView* CKickButtonCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CKickButton(CRect(0, 0, 0, 0), nullptr, -1, nullptr, CPoint(0, 0));
}

} // namespace UIViewCreator
} // namespace Lattice
