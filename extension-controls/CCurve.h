// A curve of up to two traces over a part of an editor-wide background, which
// doubles as a two-parameter pad announced to the host under two tags.
#pragma once

#include "lattice-compact/CControl.h"

namespace Lattice {

// Owns its two trace arrays, so a copy duplicates them, and assignment is deleted.
class CCurve : public CControl
{
public:
    // kTrace1 and kTrace2 choose which traces are drawn; kBaseline draws the axis and joins the
    // trace ends to it.
    enum : int32_t { kTrace1 = 1, kTrace2 = 2, kBaseline = 4 };

    CCurve(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, int32_t style);
    CCurve(const CRect& size, CBitmap* background, int32_t style);
    CCurve(const CCurve& other);
    CCurve& operator=(const CCurve&) = delete;
    ~CCurve() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                       const CButtonState& buttons) override;
    bool matchesClassName(const char* name) const override;
    CView* clone() const override { return new CCurve(*this); }

    // which 0 selects trace 1, and any other value selects trace 2.
    virtual void setTraceColor(int32_t which, const CColor& color);
    virtual void setTraceData(int32_t which, const float* samples, int64_t count);
    virtual void setGain(float newGain);
    virtual void setParameterTags(int64_t x, int64_t y);

    // These setters neither clamp, mark dirty nor notify the listener.
    void setPadX(float value) { padX = value; }
    void setPadY(float value) { padY = value; }
    float getPadX() const { return padX; }
    float getPadY() const { return padY; }
    int64_t getTraceLength() const { return traceLength; }
    // Null when the curve is too narrow to hold a trace.
    const float* getTrace(int32_t which) const { return which == 0 ? trace1 : trace2; }

protected:
    void drawTrace(CDrawContext* context, const float* trace, const CColor& color) const;
    // Matches newTrace, which allocates nothing below two samples.
    bool hasTraces() const { return traceLength >= 2; }
    void frameEdit(int64_t editTag, bool begin) const;
    void padScale(const CButtonState& buttons, float& fx, float& fy) const;

    CColor trace1Color = CColor(255, 255, 255, 255);
    CColor trace2Color = CColor(180, 0, 0, 255);
    CPoint backgroundOffset;
    // The baseline start relative to the view: x 0 and y half the height.
    CPoint origin;
    int64_t traceLength;
    float* trace1 = nullptr;  // owned, traceLength samples; null below two
    float* trace2 = nullptr;
    float gain = 1.0f;
    int32_t style;
    // Both are taken from the size at construction.
    int64_t viewWidth;
    int64_t viewHeight;
    float padX = 0.0f;
    float padY = 0.0f;
    // -1 means no host edit bracketing for that axis.
    int64_t xTag = -1;
    int64_t yTag = -1;
    // The press point and the pad values at the press are the reference that every move offsets
    // from.
    CPoint pressPoint;
    float xAtPress = 0.0f;
    float yAtPress = 0.0f;
    // The values as of the last notification check, used to detect a change.
    float lastX = 0.0f;
    float lastY = 0.0f;
};

} // namespace Lattice
