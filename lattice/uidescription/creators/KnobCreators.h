// The creators of knobs, sliders, meters and the controls drawing one
// sub-image of a bitmap strip per value: "CKnob", the multi-bitmap family
// ("CAnimKnob" to "CKickButton"), "CSlider", "CVuMeter" and
// "CAnimationSplashScreen". Every chain here ends in "CControl" and "CView";
// the animated knob's passes "CKnob" first.
#pragma once

#include "lattice/uidescription/creators/CreatorSupport.h"

namespace Lattice {
namespace UIViewCreator {

class CKnobCreator : public CreatorBase
{
public:
    CKnobCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

// The height of one sub-image and their number, for any view with the
// IMultiBitmapControl face (reached by a cross-cast); the subclasses name
// and create the control.
class IMultiBitmapControlCreator : public CreatorBase
{
public:
    IMultiBitmapControlCreator(IdStringPtr viewName, IdStringPtr baseViewName);
    bool apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const override;
    bool getAttributeValue(CView* view, const std::string& name, std::string& value,
                           IUIDescription* description) const override;
};

#define LATTICE_MULTI_BITMAP_CREATOR(Creator, viewName, baseViewName)                                        \
    class Creator : public IMultiBitmapControlCreator                                                      \
    {                                                                                                      \
    public:                                                                                                \
        Creator() : IMultiBitmapControlCreator(viewName, baseViewName) {}                                  \
        CView* create(const UIAttributes& attributes, IUIDescription* description) const override;         \
    };

LATTICE_MULTI_BITMAP_CREATOR(CAnimKnobCreator, "CAnimKnob", "CKnob")
LATTICE_MULTI_BITMAP_CREATOR(CVerticalSwitchCreator, "CVerticalSwitch", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CHorizontalSwitchCreator, "CHorizontalSwitch", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CRockerSwitchCreator, "CRockerSwitch", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CMovieBitmapCreator, "CMovieBitmap", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CMovieButtonCreator, "CMovieButton", "CControl")
LATTICE_MULTI_BITMAP_CREATOR(CKickButtonCreator, "CKickButton", "CControl")

#undef LATTICE_MULTI_BITMAP_CREATOR

class CSliderCreator : public CreatorBase
{
public:
    CSliderCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
    bool getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const override;

private:
    ListWords orientationWords;
};

class CVuMeterCreator : public CreatorBase
{
public:
    CVuMeterCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
    bool getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const override;

private:
    ListWords orientationWords;
};

class CAnimationSplashScreenCreator : public CreatorBase
{
public:
    CAnimationSplashScreenCreator();
    LATTICE_VIEW_CREATOR_OPERATIONS
};

} // namespace UIViewCreator
} // namespace Lattice
