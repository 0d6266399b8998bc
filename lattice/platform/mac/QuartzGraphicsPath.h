// Graphics paths and gradients of the Quartz back end.
#pragma once

#include "lattice/core/CGraphicsPath.h"

#include <CoreGraphics/CoreGraphics.h>

namespace Lattice {

class QuartzGraphicsPath : public CGraphicsPath
{
public:
    QuartzGraphicsPath() = default;
    ~QuartzGraphicsPath() override;

    CGradient* createGradient(double startOffset, double endOffset, const CColor& startColor,
                              const CColor& endColor) override;
    CPoint currentPosition() const override;
    CRect boundingBox() const override;
    void elementsChanged() override;

    // Built from the elements on first use and kept until they change.
    CGPathRef platformPath() const;

private:
    mutable CGMutablePathRef cgPath = nullptr;   // owned cache
};

class QuartzGradient : public CGradient
{
public:
    QuartzGradient(double startOffset, double endOffset, const CColor& startColor, const CColor& endColor);
    ~QuartzGradient() override;

    CGGradientRef getCGGradient() const { return cgGradient; }

private:
    CGGradientRef cgGradient = nullptr;   // owned
};

} // namespace Lattice
