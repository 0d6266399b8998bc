// What view creators and editors ask of a description while views are built
// and written back: resources by name, names by value, the controller in charge.
#pragma once

#include "lattice/core/LatticeTypes.h"

class CControlListener;

namespace Lattice {

class CBitmap;
class CFontDesc;
class IController;

class IUIDescription
{
public:
    virtual ~IUIDescription() = default;

    // No extra reference for the caller.
    virtual CBitmap* getBitmap(UTF8StringPtr name) = 0;
    virtual CFontDesc* getFont(UTF8StringPtr name) = 0;
    // A colour of the description, else the name read as a colour string;
    // false with `color` untouched.
    virtual bool getColor(UTF8StringPtr name, CColor& color) = 0;
    // -1 for an unknown name (the controller in charge may still map it).
    virtual int32 getTagForName(UTF8StringPtr name) = 0;
    virtual CControlListener* getControlListener(UTF8StringPtr name) = 0;
    // Null outside view building.
    virtual IController* getController() const = 0;

    // Null when no node of the description has that value.
    virtual UTF8StringPtr lookupColorName(const CColor& color) = 0;
    virtual UTF8StringPtr lookupFontName(const CFontDesc* font) = 0;
    virtual UTF8StringPtr lookupBitmapName(const CBitmap* bitmap) = 0;
    virtual UTF8StringPtr lookupControlTagName(int32 tag) = 0;
};

} // namespace Lattice
