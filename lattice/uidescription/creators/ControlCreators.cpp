/*
 * Defines the creators for the control classes. Each one names its class, its base creator name
 * and its attributes with their types, builds a default view, applies parsed attributes to it and
 * writes single attributes back as text. Name tables tie attribute names to colour setters and
 * getters or to style bits, so applyColors, writeColor, applyStyleBit and writeStyleBit handle
 * those names in one pass. getAttributeValue returns false for a view of the wrong class and for a
 * name the creator does not write. registerControlCreators builds each creator once as a
 * function-local static and registers all eight in a fixed order, in which every base named here
 * comes before the creators that name it.
 */
#include "lattice/uidescription/creators/ControlCreators.h"

#include "lattice/controls/CButton.h"
#include "lattice/controls/COptionMenu.h"
#include "lattice/controls/CParamDisplay.h"
#include "lattice/controls/CTextEdit.h"
#include "lattice/controls/CTextLabel.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/uidescription/IUIDescription.h"

namespace Lattice {
namespace UIViewCreator {

// ===========================================================================
// "CControl"
// ===========================================================================
CControlCreator::CControlCreator()
: CreatorBase("CControl", "CView",
              {{"control-tag", kTagType},
               {"default-value", kFloatType},
               {"min-value", kFloatType},
               {"max-value", kFloatType},
               {"wheel-inc-value", kFloatType},
               {"background-offset", kPointType}})
{
}

// Builds a DummyControl, so an element naming CControl still yields a control that the attributes
// below can be applied to.
CView* CControlCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new DummyControl();
}

bool CControlCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CControl* const control = dynamic_cast<CControl*>(view);
    if (!control)
        return false;
    // Each read reports whether its attribute was present and parsed; only those values are set,
    // so the others keep the control's current state.
    double defaultValue = 0, minimum = 0, maximum = 0, wheelIncrement = 0;
    const bool hasDefault = readFloat(attributes, "default-value", defaultValue);
    const bool hasMin = readFloat(attributes, "min-value", minimum);
    const bool hasMax = readFloat(attributes, "max-value", maximum);
    const bool hasWheel = readFloat(attributes, "wheel-inc-value", wheelIncrement);
    CPoint backgroundOffset;
    const bool hasOffset = readPoint(attributes, "background-offset", backgroundOffset);
    // Null when the attribute is absent, which leaves tag and listener alone.
    const std::string* const tagText = attributes.getAttributeValue("control-tag");

    // Limits are only stored: the value is not clamped to them here.
    if (hasDefault)
        control->setDefaultValue(float(defaultValue));
    if (hasMin)
        control->setMin(float(minimum));
    if (hasMax)
        control->setMax(float(maximum));
    if (hasWheel)
        control->setWheelIncrement(float(wheelIncrement));
    if (hasOffset)
        control->setBackgroundOffset(backgroundOffset);
    if (tagText) {
        // An empty tag text clears both tag and listener: the control is then tagged -1 with no
        // listener.
        if (tagText->empty()) {
            control->setTag(-1);
            control->setListener(nullptr);
            return true;
        }
        // A name known to the description wins: for example "Gain" registered as 7 gives tag 7.
        // Without a description there is no name table, so only a number can set the tag.
        int32 tag = description ? description->getTagForName(tagText->c_str()) : -1;
        if (tag == -1) {
            const char* end = nullptr;
            // end is compared with the start of the text below: if it did not move, no digits were
            // read. "42" thus gives tag 42, while "abc" changes nothing.
            tag = readLeadingInteger(tagText->c_str(), &end);
            if (end == tagText->c_str())
                return true;   // neither a known name nor a number: tag and listener stay
        }
        control->setTag(tag);
        // The listener is looked up by the original text even when the tag came from a number.
        control->setListener(description ? description->getControlListener(tagText->c_str()) : nullptr);
    }
    return true;
}

bool CControlCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                        IUIDescription* description) const
{
    const CControl* const control = dynamic_cast<const CControl*>(view);
    if (!control)
        return false;
    if (name == "control-tag") {
        // A control with tag -1, or with no description to name it, writes no control-tag.
        if (control->getTag() == -1 || !description)
            return false;
        UTF8StringPtr const tagName = description->lookupControlTagName(control->getTag());
        // A tag without a registered name is not written back, so a tag set from a bare number
        // does not round-trip.
        if (!tagName)
            return false;
        value = tagName;
        return true;
    }
    // The four limits are written as plain numbers through numberToString; the offset goes through
    // pointToString.
    if (name == "default-value")
        value = numberToString(control->getDefaultValue());
    else if (name == "min-value")
        value = numberToString(control->getMin());
    else if (name == "max-value")
        value = numberToString(control->getMax());
    else if (name == "wheel-inc-value")
        value = numberToString(control->getWheelIncrement());
    else if (name == "background-offset")
        pointToString(control->getBackgroundOffset(), value);
    else
        return false;
    return true;
}

// ===========================================================================
// "COnOffButton"
// ===========================================================================
COnOffButtonCreator::COnOffButtonCreator() : CreatorBase("COnOffButton", "CControl", {}) {}

CView* COnOffButtonCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new COnOffButton(CRect(0, 0, 0, 0), nullptr, -1, nullptr, 0);
}

// ===========================================================================
// "CCheckBox"
// ===========================================================================
namespace {
// Name, setter and getter per colour, walked by applyColors when applying and searched by
// writeColor when writing back.
const ColorAccess<CCheckBox> kCheckBoxColors[] = {
    {"font-color", &CCheckBox::setFontColor, &CCheckBox::getFontColor},
    {"boxframe-color", &CCheckBox::setBoxFrameColor, &CCheckBox::getBoxFrameColor},
    {"boxfill-color", &CCheckBox::setBoxFillColor, &CCheckBox::getBoxFillColor},
    {"checkmark-color", &CCheckBox::setCheckMarkColor, &CCheckBox::getCheckMarkColor},
};
// Used only to write bits back; apply names the same two bits directly.
const StyleBit kCheckBoxStyles[] = {
    {"autosize-to-fit", CCheckBox::kAutoSizeToFit},
    {"draw-crossbox", CCheckBox::kDrawCrossBox},
};
} // namespace

CCheckBoxCreator::CCheckBoxCreator()
: CreatorBase("CCheckBox", "CControl",
              {{"title", kStringType},
               {"font", kFontType},
               {"font-color", kColorType},
               {"boxframe-color", kColorType},
               {"boxfill-color", kColorType},
               {"checkmark-color", kColorType},
               {"autosize-to-fit", kBooleanType},
               {"draw-crossbox", kBooleanType}})
{
}

CView* CCheckBoxCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CCheckBox(CRect(0, 0, 100, 20), nullptr, -1, "Title", nullptr, 0);
}

bool CCheckBoxCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CCheckBox* const checkBox = dynamic_cast<CCheckBox*>(view);
    if (!checkBox)
        return false;
    // A present title is set even when empty.
    if (const std::string* const title = attributes.getAttributeValue("title"))
        checkBox->setTitle(title->c_str());
    if (CFontDesc* const font = readFont(attributes, "font", description))
        checkBox->setFont(font);
    applyColors(checkBox, kCheckBoxColors, attributes, description);
    // The style is read, changed bit by bit and stored once, so bits not named in the attributes
    // keep their values.
    int32 style = checkBox->getStyle();
    applyStyleBit(attributes, "draw-crossbox", CCheckBox::kDrawCrossBox, style);
    applyStyleBit(attributes, "autosize-to-fit", CCheckBox::kAutoSizeToFit, style);
    checkBox->setStyle(style);
    return true;
}

bool CCheckBoxCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                         IUIDescription* description) const
{
    const CCheckBox* const checkBox = dynamic_cast<const CCheckBox*>(view);
    if (!checkBox)
        return false;
    if (name == "title") {
        UTF8StringPtr const title = checkBox->getTitle();
        // A null title is written as empty text, so the attribute is still reported.
        value = title ? title : "";
        return true;
    }
    if (name == "font")
        return fontToString(checkBox->getFont(), value, description);
    // The name is tried as a colour first, then as a style bit; if neither matches, false.
    return writeColor(checkBox, kCheckBoxColors, name, value, description) ||
           writeStyleBit(checkBox->getStyle(), kCheckBoxStyles, name, value);
}

// ===========================================================================
// "CParamDisplay"
// ===========================================================================
namespace {
const ColorAccess<CParamDisplay> kParamDisplayColors[] = {
    {"font-color", &CParamDisplay::setFontColor, &CParamDisplay::getFontColor},
    {"back-color", &CParamDisplay::setBackColor, &CParamDisplay::getBackColor},
    {"frame-color", &CParamDisplay::setFrameColor, &CParamDisplay::getFrameColor},
    {"shadow-color", &CParamDisplay::setShadowColor, &CParamDisplay::getShadowColor},
};
// Each name stands for one bit of the display's style; apply walks the whole table, writing back
// looks up the single name asked for.
const StyleBit kParamDisplayStyles[] = {
    {"style-3D-in", 0x80},         {"style-3D-out", 0x100},     {"style-no-frame", 0x4000},
    {"style-no-text", 0x800},      {"style-no-draw", 0x1000},   {"style-shadow-text", 0x4},
    {"style-round-rect", 0x8000},
};
// Indexed directly by the alignment value, after the range check in getAttributeValue.
const char* const kAlignmentWords[] = {"left", "center", "right"};
} // namespace

CParamDisplayCreator::CParamDisplayCreator()
: CreatorBase("CParamDisplay", "CControl",
              {{"font", kFontType},
               {"font-color", kColorType},
               {"back-color", kColorType},
               {"frame-color", kColorType},
               {"shadow-color", kColorType},
               {"font-antialias", kBooleanType},
               {"style-3D-in", kBooleanType},
               {"style-3D-out", kBooleanType},
               {"style-no-frame", kBooleanType},
               {"style-no-text", kBooleanType},
               {"style-no-draw", kBooleanType},
               {"style-shadow-text", kBooleanType},
               {"style-round-rect", kBooleanType},
               {"round-rect-radius", kFloatType},
               {"text-alignment", kStringType},
               {"text-inset", kPointType}})
{
}

CView* CParamDisplayCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CParamDisplay(CRect(0, 0, 0, 0), nullptr, 0);
}

bool CParamDisplayCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CParamDisplay* const display = dynamic_cast<CParamDisplay*>(view);
    if (!display)
        return false;
    // Everything is read before the first setter runs; a value that is absent or unreadable just
    // skips its setter.
    CFontDesc* const font = readFont(attributes, "font", description);
    CPoint textInset;
    const bool hasInset = readPoint(attributes, "text-inset", textInset);
    bool antialias = false;
    const bool hasAntialias = readBoolean(attributes, "font-antialias", antialias);
    const std::string* const alignment = attributes.getAttributeValue("text-alignment");
    double radius = 0;
    const bool hasRadius = readFloat(attributes, "round-rect-radius", radius);

    if (font)
        display->setFont(font);
    applyColors(display, kParamDisplayColors, attributes, description);
    if (hasInset)
        display->setTextInset(textInset);
    if (hasAntialias)
        display->setAntialias(antialias);
    if (alignment)
        display->setAlignment(*alignment == "left" ? kLeftText : *alignment == "right" ? kRightText : kCenterText);
    if (hasRadius)
        display->setRoundRectRadius(radius);
    int32 style = display->getStyle();
    // Every style name in the table is applied in turn to one working copy of the style, which is
    // stored once below.
    for (const StyleBit& entry : kParamDisplayStyles)
        applyStyleBit(attributes, entry.name, entry.bit, style);
    display->setStyle(style);
    return true;
}

bool CParamDisplayCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                             IUIDescription* description) const
{
    const CParamDisplay* const display = dynamic_cast<const CParamDisplay*>(view);
    if (!display)
        return false;
    if (name == "font")
        return fontToString(display->getFont(), value, description);
    if (name == "font-antialias") {
        value = booleanToString(display->getAntialias());
        return true;
    }
    if (name == "round-rect-radius") {
        value = numberToString(display->getRoundRectRadius());
        return true;
    }
    if (name == "text-alignment") {
        const CHoriTxtAlign alignment = display->getAlignment();
        // An alignment outside the range leaves value as it was but still reports success.
        if (alignment >= kLeftText && alignment <= kRightText)
            value = kAlignmentWords[alignment];
        return true;
    }
    if (name == "text-inset") {
        pointToString(display->getTextInset(), value);
        return true;
    }
    return writeColor(display, kParamDisplayColors, name, value, description) ||
           writeStyleBit(display->getStyle(), kParamDisplayStyles, name, value);
}

// ===========================================================================
// "COptionMenu"
// ===========================================================================
namespace {
const StyleBit kOptionMenuStyles[] = {
    {"menu-popup-style", 0x200},
    {"menu-check-style", 0x400},
};
} // namespace

COptionMenuCreator::COptionMenuCreator()
: CreatorBase("COptionMenu", "CParamDisplay", {{"menu-popup-style", kBooleanType}, {"menu-check-style", kBooleanType}})
{
}

CView* COptionMenuCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new COptionMenu();
}

bool COptionMenuCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription*) const
{
    COptionMenu* const menu = dynamic_cast<COptionMenu*>(view);
    if (!menu)
        return false;
    // Each bit is read and stored only when its own attribute is present, so with neither given
    // the menu's style is not touched at all.
    for (const StyleBit& entry : kOptionMenuStyles) {
        if (!attributes.hasAttribute(entry.name))
            continue;
        int32 style = menu->getStyle();
        applyStyleBit(attributes, entry.name, entry.bit, style);
        menu->setStyle(style);
    }
    return true;
}

bool COptionMenuCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                           IUIDescription*) const
{
    const COptionMenu* const menu = dynamic_cast<const COptionMenu*>(view);
    // False for a view that is not a menu and for any name other than the two style names.
    return menu &&
           writeStyleBit(menu->getStyle(), kOptionMenuStyles, name, value);
}

// ===========================================================================
// "CTextLabel"
// ===========================================================================
CTextLabelCreator::CTextLabelCreator()
: CreatorBase("CTextLabel", "CParamDisplay", {{"title", kStringType}, {"truncate-mode", kListType}}),
  truncateWords({"none", "head", "tail"})
{
}

CView* CTextLabelCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CTextLabel(CRect(0, 0, 100, 20), nullptr, nullptr, 0);
}

// A text edit is a label too, though it does not answer to the label's class name.
bool CTextLabelCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription*) const
{
    CTextLabel* const label = dynamic_cast<CTextLabel*>(view);
    if (!label)
        return false;
    if (const std::string* const title = attributes.getAttributeValue("title"))
        label->setText(title->c_str());
    if (const std::string* const mode = attributes.getAttributeValue("truncate-mode"))
        label->setTextTruncateMode(*mode == "head" ? 1 : *mode == "tail" ? 2 : 0);
    return true;
}

bool CTextLabelCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                          IUIDescription*) const
{
    const CTextLabel* const label = dynamic_cast<const CTextLabel*>(view);
    if (!label)
        return false;
    if (name == "title") {
        UTF8StringPtr const text = label->getText();
        value = text ? text : "";
        return true;
    }
    if (name == "truncate-mode") {
        switch (label->getTextTruncateMode()) {
        case 0: value.clear(); break;   // read back as "none" all the same
        case 1: value = "head"; break;
        case 2: value = "tail"; break;
        // Any other mode leaves value untouched but still reports success.
        default: break;
        }
        return true;
    }
    return false;
}

bool CTextLabelCreator::getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const
{
    // Only truncate-mode offers a list; the result is whatever appending the three words reports.
    return name == "truncate-mode" && truncateWords.append(values);
}

// ===========================================================================
// "CTextEdit"
// ===========================================================================
CTextEditCreator::CTextEditCreator() : CreatorBase("CTextEdit", "CTextLabel", {{"immediate-text-change", kBooleanType}})
{
}

CView* CTextEditCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CTextEdit(CRect(0, 0, 100, 20), nullptr, -1, nullptr, nullptr, 0);
}

bool CTextEditCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription*) const
{
    CTextEdit* const edit = dynamic_cast<CTextEdit*>(view);
    if (!edit)
        return false;
    bool immediate = false;
    // The flag changes only when the attribute is present and reads as a boolean.
    if (readBoolean(attributes, "immediate-text-change", immediate))
        edit->setImmediateTextChange(immediate);
    return true;
}

bool CTextEditCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                         IUIDescription*) const
{
    const CTextEdit* const edit = dynamic_cast<const CTextEdit*>(view);
    // immediate-text-change is the only attribute this creator writes back.
    if (!edit || name != "immediate-text-change")
        return false;
    value = booleanToString(edit->getImmediateTextChange());
    return true;
}

// ===========================================================================
// "CTextButton"
// ===========================================================================
namespace {
const ColorAccess<CTextButton> kTextButtonColors[] = {
    {"text-color", &CTextButton::setTextColor, &CTextButton::getTextColor},
    {"text-color-highlighted", &CTextButton::setTextColorHighlighted, &CTextButton::getTextColorHighlighted},
    {"gradient-start-color", &CTextButton::setGradientStartColor, &CTextButton::getGradientStartColor},
    {"gradient-start-color-highlighted", &CTextButton::setGradientStartColorHighlighted,
     &CTextButton::getGradientStartColorHighlighted},
    {"gradient-end-color", &CTextButton::setGradientEndColor, &CTextButton::getGradientEndColor},
    {"gradient-end-color-highlighted", &CTextButton::setGradientEndColorHighlighted,
     &CTextButton::getGradientEndColorHighlighted},
    {"frame-color", &CTextButton::setFrameColor, &CTextButton::getFrameColor},
    {"frame-color-highlighted", &CTextButton::setFrameColorHighlighted, &CTextButton::getFrameColorHighlighted},
};
} // namespace

CTextButtonCreator::CTextButtonCreator()
: CreatorBase("CTextButton", "CControl",
              {{"title", kStringType},
               {"font", kFontType},
               {"text-color", kColorType},
               {"text-color-highlighted", kColorType},
               {"gradient-start-color", kColorType},
               {"gradient-start-color-highlighted", kColorType},
               {"gradient-end-color", kColorType},
               {"gradient-end-color-highlighted", kColorType},
               {"frame-color", kColorType},
               {"frame-color-highlighted", kColorType},
               {"frame-width", kFloatType},
               {"round-radius", kFloatType},
               {"kick-style", kBooleanType}})
{
}

CView* CTextButtonCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CTextButton(CRect(0, 0, 100, 20), nullptr, -1, "Title", CTextButton::kKickStyle);
}

bool CTextButtonCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CTextButton* const button = dynamic_cast<CTextButton*>(view);
    if (!button)
        return false;
    if (const std::string* const title = attributes.getAttributeValue("title"))
        button->setTitle(title->c_str());
    if (CFontDesc* const font = readFont(attributes, "font", description))
        button->setFont(font);
    applyColors(button, kTextButtonColors, attributes, description);
    // number is reused for both reads; each setter runs only when its own read succeeded.
    double number = 0;
    if (readFloat(attributes, "frame-width", number))
        button->setFrameWidth(number);
    if (readFloat(attributes, "round-radius", number))
        button->setRoundRadius(number);
    bool kick = false;
    if (readBoolean(attributes, "kick-style", kick))
        button->setStyle(kick ? CTextButton::kKickStyle : CTextButton::kOnOffStyle);
    return true;
}

bool CTextButtonCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                           IUIDescription* description) const
{
    const CTextButton* const button = dynamic_cast<const CTextButton*>(view);
    if (!button)
        return false;
    if (name == "title")
        value = button->getTitle();
    else if (name == "font")
        return fontToString(button->getFont(), value, description);
    else if (name == "frame-width")
        value = numberToString(button->getFrameWidth());
    else if (name == "round-radius")
        value = numberToString(button->getRoundRadius());
    else if (name == "kick-style")
        value = booleanToString(button->getStyle() == CTextButton::kKickStyle);
    else
        return writeColor(button, kTextButtonColors, name, value, description);
    return true;
}

// ===========================================================================
// Registration
// ===========================================================================
void registerControlCreators()
{
    // Static storage keeps each creator alive after this call returns, and a later call reuses the
    // same objects instead of building new ones.
    static const CControlCreator control;
    static const COnOffButtonCreator onOffButton;
    static const CCheckBoxCreator checkBox;
    static const CParamDisplayCreator paramDisplay;
    static const COptionMenuCreator optionMenu;
    static const CTextLabelCreator textLabel;
    static const CTextEditCreator textEdit;
    static const CTextButtonCreator textButton;
    // Registration follows this list, so CControl comes first and CParamDisplay and CTextLabel
    // come before the creators that name them as base.
    for (const IViewCreator* creator : std::initializer_list<const IViewCreator*>{
             &control, &onOffButton, &checkBox, &paramDisplay, &optionMenu, &textLabel, &textEdit, &textButton})
        UIViewFactory::registerViewCreator(*creator);
}

} // namespace UIViewCreator
} // namespace Lattice
