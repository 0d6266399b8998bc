/*
 * Draws up to two sample traces as line segments around a horizontal baseline at mid-height, over
 * the matching part of a background bitmap. The same view is also a two-axis pad: a drag or the
 * wheel moves padX and padY within 0 to 1 and brackets each change for the host under xTag and
 * yTag. The traces are owned arrays of traceLength floats, one per pixel column, which copies
 * duplicate. setTraceData turns samples into pixel offsets from the baseline, and gain scales them
 * at draw time. A press records the starting pad values, each move offsets them by the pointer's
 * travel, and the release closes both edits.
 */
#include "extension-controls/CCurve.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Lattice {

namespace {

float clampUnit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// Widths below two samples get no array, which is the same limit that hasTraces checks.
float* newTrace(int64_t length, float fill)
{
    if (length < 2)
        return nullptr;
    float* trace = new float[size_t(length)];
    std::fill(trace, trace + length, fill);
    return trace;
}

// Copies length floats; a null source stays null in the copy.
float* copyTrace(const float* source, int64_t length)
{
    if (!source)
        return nullptr;
    float* trace = new float[size_t(length)];
    std::memcpy(trace, source, size_t(length) * sizeof(float));
    return trace;
}

// Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t roundAway(float value) { return int32_t(value >= 0.0f ? value + 0.5f : value - 0.5f); }

} // namespace

CCurve::CCurve(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, int32_t style)
    : CControl(size, listener, tag, background),
      origin(0, size.height() / 2),
      traceLength(size.width()),
      style(style),
      viewWidth(size.width()),
      viewHeight(size.height())
{
    // Both traces start filled with half the view height.
    trace1 = newTrace(traceLength, float(viewHeight / 2));
    trace2 = newTrace(traceLength, float(viewHeight / 2));
}

CCurve::CCurve(const CRect& size, CBitmap* background, int32_t style) : CCurve(size, nullptr, 0, background, style)
{
    // This curve-only form takes no listener and ignores the mouse.
    setMouseEnabled(false);
}

CCurve::CCurve(const CCurve& other)
    : CControl(other),
      trace1Color(other.trace1Color),
      trace2Color(other.trace2Color),
      backgroundOffset(other.backgroundOffset),
      origin(other.origin),
      traceLength(other.traceLength),
      trace1(copyTrace(other.trace1, other.traceLength)),
      trace2(copyTrace(other.trace2, other.traceLength)),
      gain(other.gain),
      style(other.style),
      viewWidth(other.viewWidth),
      viewHeight(other.viewHeight),
      padX(other.padX),
      padY(other.padY),
      xTag(other.xTag),
      yTag(other.yTag),
      pressPoint(other.pressPoint),
      xAtPress(other.xAtPress),
      yAtPress(other.yAtPress),
      lastX(other.lastX),
      lastY(other.lastY)
{
}

CCurve::~CCurve()
{
    delete[] trace1;
    delete[] trace2;
}

bool CCurve::matchesClassName(const char* name) const
{
    return name && (std::strcmp(name, "CCurve") == 0 || CControl::matchesClassName(name));
}

void CCurve::setTraceColor(int32_t which, const CColor& color)
{
    (which == 0 ? trace1Color : trace2Color) = color;
    setDirty(true);
}

void CCurve::setTraceData(int32_t which, const float* samples, int64_t count)
{
    float* trace = which == 0 ? trace1 : trace2;
    if (trace) {
        // Sample 1 maps to one pixel short of the top half, pointing up because screen y grows
        // downward: a height of 100 gives a scale of -49, so sample 0.5 becomes -24.5.
        const float scale = -(float(viewHeight / 2) - 1.0f);
        // Copies at most the smaller of count and traceLength; null samples copy nothing, but the
        // last entry is still zeroed.
        for (int64_t i = 0; samples && i < count && i < traceLength; ++i)
            trace[i] = scale * samples[i];
        // The final column is always forced to 0.
        trace[traceLength - 1] = 0.0f;
    }
    setDirty(true);
}

void CCurve::setGain(float newGain)
{
    // An unchanged gain leaves the dirty flag alone.
    if (newGain == gain)
        return;
    gain = newGain;
    setDirty(true);
}

void CCurve::setParameterTags(int64_t x, int64_t y)
{
    xTag = x;
    yTag = y;
}

void CCurve::draw(CDrawContext* context)
{
    const CCoord left = size.left;
    const CCoord top = size.top;
    // The source point adds the view's own position, so one editor-wide bitmap serves every curve
    // placed on it.
    if (background)
        background->draw(context, CRect(left, top, left + viewWidth, top + viewHeight),
                         CPoint(backgroundOffset.x + left, backgroundOffset.y + top));
    context->setDrawMode(kAntialias);
    // The baseline is drawn in the second trace's colour.
    if (style & kBaseline) {
        context->setFrameColor(trace2Color);
        context->moveTo(CPoint(left + origin.x, top + origin.y));
        context->lineTo(CPoint(left + traceLength - 1, top + origin.y));
    }
    if (hasTraces()) {
        if (style & kTrace2)
            drawTrace(context, trace2, trace2Color);
        if (style & kTrace1)
            drawTrace(context, trace1, trace1Color);
    }
    context->setDrawMode(kCopyMode);
    setDirty(false);
}

void CCurve::drawTrace(CDrawContext* context, const float* trace, const CColor& color) const
{
    const int64_t n = traceLength;
    const CCoord x0 = size.left + origin.x;
    const CCoord baseline = size.top + origin.y;
    // Maps sample i to a screen y: the baseline plus the gained sample, rounded away from zero.
    auto y = [&](int64_t i) { return baseline + roundAway(trace[i] * gain); };
    std::vector<CPoint> points;
    // Points go in pairs, and each pair is one segment for drawLines.
    points.reserve(size_t(2 * (n + 1)));
    // With kBaseline the first segment rises from the baseline to sample 0; otherwise it has zero
    // length at sample 0.
    points.push_back((style & kBaseline) ? CPoint(x0, baseline) : CPoint(x0, y(0)));
    points.push_back(CPoint(x0, y(0)));
    // Joins samples i-1 and i for i up to n-2, so the zeroed last sample is never joined: n = 4
    // gives segments 0 to 1 and 1 to 2.
    for (int64_t i = 1; i <= n - 2; ++i) {
        points.push_back(CPoint(x0 + i - 1, y(i - 1)));
        points.push_back(CPoint(x0 + i, y(i)));
    }
    // kBaseline adds a flat segment at the height of sample n-2 that runs on to the last column.
    if (style & kBaseline) {
        points.push_back(CPoint(x0 + n - 2, y(n - 2)));
        points.push_back(CPoint(x0 + n - 1, y(n - 2)));
    }
    context->setFrameColor(color);
    context->drawLines(points.data(), int64_t(points.size() / 2));  // a count of segments
}

void CCurve::padScale(const CButtonState& buttons, float& fx, float& fy) const
{
    // A curve without extent moves nothing rather than turning the pad into NaN.
    fx = viewWidth > 0 ? 1.0f / float(viewWidth) : 0.0f;
    // One pixel of travel covers 1/width of the pad range: width 200 gives 0.005, or about 0.00167
    // with shift.
    fy = viewHeight > 0 ? 1.0f / float(viewHeight) : 0.0f;
    if (buttons & kShift) {
        fx /= 3.0f;
        fy /= 3.0f;
    }
}

void CCurve::frameEdit(int64_t editTag, bool begin) const
{
    // A negative tag means no host parameter, so there is nothing to bracket.
    if (editTag < 0 || !getFrame())
        return;
    if (begin)
        getFrame()->beginEdit(editTag);
    else
        getFrame()->endEdit(editTag);
}

CMouseEventResult CCurve::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Both edits open before the first move, and onMouseUp closes them.
    frameEdit(xTag, true);
    frameEdit(yTag, true);
    pressPoint = where;
    xAtPress = lastX = padX;
    yAtPress = lastY = padY;
    // Runs one move at the press point; the travel is zero, so the pad keeps its values and the
    // listener is not told.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CCurve::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    float fx = 0.0f;
    float fy = 0.0f;
    padScale(buttons, fx, fy);
    if (!(buttons & kAlt))
        padX = clampUnit(float(where.x - pressPoint.x) * fx + xAtPress);
    // Control locks y; moving the mouse up raises padY.
    if (!(buttons & kControl))
        padY = clampUnit(yAtPress - float(where.y - pressPoint.y) * fy);
    // The listener is told only when a coordinate actually changed since the last pass.
    if ((padX != lastX || padY != lastY) && listener)
        listener->valueChanged(this);
    lastX = padX;
    lastY = padY;
    return kMouseEventHandled;
}

CMouseEventResult CCurve::onMouseUp(CPoint&, const CButtonState&)
{
    // Closes both edits whatever buttons are reported.
    frameEdit(xTag, false);
    frameEdit(yTag, false);
    return kMouseEventHandled;
}

bool CCurve::onWheelOnAxis(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                           const CButtonState& buttons)
{
    float fx = 0.0f;
    float fy = 0.0f;
    padScale(buttons, fx, fy);
    // Takes the snapshot before the change, so the comparison below sees only this wheel step.
    lastX = padX;
    lastY = padY;
    if (axis == kMouseWheelAxisX) {
        // Each wheel step is its own one-parameter edit, opened and closed at once.
        frameEdit(xTag, true);
        padX = clampUnit(padX + fx * distance);
        frameEdit(xTag, false);
    } else {
        frameEdit(yTag, true);
        // Subtracted, matching the drag, where upward motion raises padY.
        padY = clampUnit(padY - fy * distance);
        frameEdit(yTag, false);
    }
    if ((padX != lastX || padY != lastY) && listener)
        listener->valueChanged(this);
    return true;
}

} // namespace Lattice
