// The creators of knobs, sliders, meters and the controls drawing one
// sub-image of a bitmap strip per value. Every chain here ends in the
// "CControl" and "CView" creators; the animated knob's passes "CKnob" first.
#pragma once

#include "lattice/uidescription/UIViewFactory.h"

namespace Lattice {
namespace UIViewCreator {

// Registers "CKnob" to "CAnimationSplashScreen" in table order; once per
// program is enough, a repeat changes nothing.
void registerKnobAndBitmapControlCreators();

class CKnobCreator : public IViewCreator
{
public:
    IdStringPtr getViewName() const override { return "CKnob"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeNames(std::list<std::string>& names) const override;
    AttributeKind getAttributeType(const std::string& name) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
};

// The height of one sub-image and their number, for any view with the
// IMultiBitmapControl face; the subclasses name and create the control.
class IMultiBitmapControlCreator : public IViewCreator
{
public:
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeNames(std::list<std::string>& names) const override;
    AttributeKind getAttributeType(const std::string& name) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
};

#define LATTICE_MULTI_BITMAP_CREATOR(Creator, viewName, baseViewName)                         \
    class Creator : public IMultiBitmapControlCreator                                       \
    {                                                                                       \
    public:                                                                                 \
        IdStringPtr getViewName() const override { return viewName; }                       \
        IdStringPtr getBaseViewName() const override { return baseViewName; }               \
        CView* create(const UIAttributes& attributes, IUIDescription* description) const override; \
    };

LATTICE_MULTI_BITMAP_CREATOR(CAnimKnobCreator, "CAnimKnob", "CKnob")
LATTICE_MULTI_BITMAP_CREATOR(CVerticalSwitchCreator, "CVerticalSwitch", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CHorizontalSwitchCreator, "CHorizontalSwitch", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CRockerSwitchCreator, "CRockerSwitch", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CMovieBitmapCreator, "CMovieBitmap", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CMovieButtonCreator, "CMovieButton", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CKickButtonCreator, "CKickButton", "CControl")

#undef LATTICE_MULTI_BITMAP_CREATOR

class CSliderCreator : public IViewCreator
{
public:
    IdStringPtr getViewName() const override { return "CSlider"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeNames(std::list<std::string>& names) const override;
    AttributeKind getAttributeType(const std::string& name) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
    bool getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const override;
};

class CVuMeterCreator : public IViewCreator
{
public:
    IdStringPtr getViewName() const override { return "CVuMeter"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeNames(std::list<std::string>& names) const override;
    AttributeKind getAttributeType(const std::string& name) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
    bool getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const override;
};

class CAnimationSplashScreenCreator : public IViewCreator
{
public:
    IdStringPtr getViewName() const override { return "CAnimationSplashScreen"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create(const UIAttributes& attributes, IUIDescription* description) const override;
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeNames(std::list<std::string>& names) const override;
    AttributeKind getAttributeType(const std::string& name) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
};

} // namespace UIViewCreator
} // namespace Lattice
