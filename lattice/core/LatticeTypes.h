// Value types of the toolkit: geometry, colours, line styles, drawing codes,
// mouse and event values, resource descriptions. All plain, all inline.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Lattice {

using int32 = int32_t;
using uint32 = uint32_t;
using CCoord = double;       // points of the host window; y grows downwards
using IdStringPtr = const char*;
using UTF8StringPtr = const char*;
using CMessageResult = int32_t;

enum : CMessageResult
{
    kMessageUnknown = 0,
    kMessageNotified = 1,
};

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------
struct CPoint
{
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x_, CCoord y_) : x(x_), y(y_) {}

    // Both return the point itself, so calls can be chained.
    CPoint& assign(const CPoint& other) { x = other.x; y = other.y; return *this; }
    CPoint& offset(CCoord dx, CCoord dy) { x += dx; y += dy; return *this; }

    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
};

struct CRect
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    // Origin (10, 20) with size (30, 40) gives left 10, top 20, right 40, bottom 60.
    constexpr CRect(const CPoint& origin, const CPoint& size)
    : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

    // The normal rectangle spanned by two corners, whichever way round they are.
    static CRect fromCorners(const CPoint& a, const CPoint& b)
    {
        // Corners (10, 5) and (2, 8) give left 2, top 5, right 10, bottom 8.
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y};
    }

    // These are negative when the rectangle is not normal; fromCorners always gives a normal one.
    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    CPoint topLeft() const { return {left, top}; }
    CPoint size() const { return {right - left, bottom - top}; }
    // A rectangle of zero width or height also counts as empty, so bounding two disjoint
    // rectangles yields an empty result.
    bool isEmpty() const { return right <= left || bottom <= top; }

    // The top-left corner stays; only right and bottom move.
    CRect& setSize(const CPoint& s) { right = left + s.x; bottom = top + s.y; return *this; }
    CRect& setWidth(CCoord w) { right = left + w; return *this; }
    CRect& setHeight(CCoord h) { bottom = top + h; return *this; }
    CRect& offset(CCoord dx, CCoord dy) { left += dx; right += dx; top += dy; bottom += dy; return *this; }
    // Shifts all four edges by the same amount, so the size is kept; moving (10, 10, 30, 20) to
    // (0, 0) gives (0, 0, 20, 10).
    CRect& moveTo(const CPoint& p) { return offset(p.x - left, p.y - top); }

    // Intersection that never inverts: disjoint rectangles give zero width or height.
    CRect& bound(const CRect& o)
    {
        // Bounding (0, 0, 10, 10) by (20, 0, 30, 10) first gives left 20 and right 10; the clamp
        // below then sets right to 20, a zero-width rectangle at the other's edge.
        if (o.left > left) left = o.left;
        if (o.top > top) top = o.top;
        if (o.right < right) right = o.right;
        if (o.bottom < bottom) bottom = o.bottom;
        if (right < left) right = left;
        if (bottom < top) bottom = top;
        return *this;
    }

    // Touching edges do not overlap.
    bool overlaps(const CRect& o) const
    {
        // For (0, 0, 10, 10) and (10, 0, 20, 10), l and r are both 10, so the two do not overlap.
        const CCoord l = left > o.left ? left : o.left;
        const CCoord r = right < o.right ? right : o.right;
        const CCoord t = top > o.top ? top : o.top;
        const CCoord b = bottom < o.bottom ? bottom : o.bottom;
        return l < r && t < b;
    }

    // All four edges included.
    bool pointInside(const CPoint& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }

    // Compares the doubles exactly, with no tolerance.
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------
// Colour: straight (not premultiplied) 8-bit components.
// ---------------------------------------------------------------------------
struct CColor
{
    // The default colour is opaque white.
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}

    bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const CColor& o) const { return !(*this == o); }
};

constexpr CColor MakeCColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return CColor(r, g, b, a); }

// ---------------------------------------------------------------------------
// Line style: owns its dash array (lengths in units of the line width).
// ---------------------------------------------------------------------------
class CLineStyle
{
public:
    // These values are what getLineCap and getLineJoin return; the fields are plain int32, so the
    // setters accept any value.
    enum LineCap : int32 { kLineCapButt = 0, kLineCapRound = 1, kLineCapSquare = 2 };
    enum LineJoin : int32 { kLineJoinMiter = 0, kLineJoinRound = 1, kLineJoinBevel = 2 };

    CLineStyle() = default;
    CLineStyle(int32 cap, int32 join, CCoord dashPhase = 0, int32 dashCount = 0, const CCoord* dashLengths = nullptr);
    CLineStyle(const CLineStyle& other);
    CLineStyle& operator=(const CLineStyle& other);
    ~CLineStyle();

    int32 getLineCap() const { return cap; }
    int32 getLineJoin() const { return join; }
    CCoord getDashPhase() const { return dashPhase; }
    int32 getDashCount() const { return dashCount; }
    const CCoord* getDashLengths() const { return dashLengths; }

    void setLineCap(int32 c) { cap = c; }
    void setLineJoin(int32 j) { join = j; }
    void setDashPhase(CCoord p) { dashPhase = p; }
    // Replaces the dash array by a copy of `lengths` (count 0 or null: solid).
    void setDashLengths(int32 count, const CCoord* lengths);

    // Cap, join, phase, count and every length equal.
    bool operator==(const CLineStyle& other) const;
    bool operator!=(const CLineStyle& other) const { return !(*this == other); }

private:
    // A default style is a solid line with butt caps and miter joins.
    int32 cap = kLineCapButt;
    int32 join = kLineJoinMiter;
    CCoord dashPhase = 0;
    int32 dashCount = 0;
    CCoord* dashLengths = nullptr;  // dashCount entries, or null for a solid line
};

// ---------------------------------------------------------------------------
// Drawing codes
// ---------------------------------------------------------------------------
using CDrawStyle = int32;
// These are codes, not bit flags: kDrawFilledAndStroked is its own value 2, not kDrawStroked |
// kDrawFilled.
enum : CDrawStyle { kDrawStroked = 0, kDrawFilled = 1, kDrawFilledAndStroked = 2 };

using CDrawMode = int32;
enum : CDrawMode { kAliasing = 0, kAntiAliasing = 1 };

using CPathDrawMode = int32;
enum : CPathDrawMode { kPathFilled = 0, kPathFilledEvenOdd = 1, kPathStroked = 2 };

using CHoriTxtAlign = int32;
enum : CHoriTxtAlign { kLeftText = 0, kCenterText = 1, kRightText = 2 };

// Affine transform: (x, y) -> (m11 x + m12 y + dx, m21 x + m22 y + dy).
struct CGraphicsTransform
{
    // The defaults make the identity transform.
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    constexpr CGraphicsTransform() = default;
    constexpr CGraphicsTransform(double a, double b, double c, double d, double tx, double ty)
    : m11(a), m12(b), m21(c), m22(d), dx(tx), dy(ty) {}

    // translation(5, 3) maps (1, 2) to (6, 5); a scale of 2 (m11 = m22 = 2, the rest 0) maps it to
    // (2, 4).
    CPoint transform(const CPoint& p) const { return {m11 * p.x + m12 * p.y + dx, m21 * p.x + m22 * p.y + dy}; }
    static constexpr CGraphicsTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
};

// ---------------------------------------------------------------------------
// Mouse and event values
// ---------------------------------------------------------------------------
using CButtonState = int32;
enum : CButtonState
{
    // These are bit flags combined with OR. They start at 0x2, so 0 means no button or modifier,
    // and a left click with shift is 0x12.
    kLButton = 0x2,
    kMButton = 0x4,
    kRButton = 0x8,
    kShift = 0x10,
    kCommand = 0x20,
    kOption = 0x40,
    kControlKey = 0x80,
    kButton4 = 0x100,
    kButton5 = 0x200,
    kDoubleClick = 0x400,
};

enum CMouseEventResult : int32
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

enum CMouseWheelAxis : int32
{
    kMouseWheelAxisX = 0,
    kMouseWheelAxisY = 1,
};

// What a bitmap or file resource is made from. The name is not copied.
struct ResourceDescription
{
    // type says which union member holds the value: kIntegerType uses id and kStringType uses
    // name.
    enum Kind : int32 { kIntegerType = 0, kStringType = 1, kUnknownType = 2 };

    int32 type = kUnknownType;
    // id and name share storage, so setting one replaces the other.
    union {
        int32 id;
        const char* name;
    } u = {0};

    // Leaves name null and type kUnknownType.
    ResourceDescription() { u.name = nullptr; }
    // Neither constructor is explicit, so an int32 or a string literal converts to a description
    // wherever one is expected.
    ResourceDescription(int32 id) : type(kIntegerType) { u.id = id; }
    ResourceDescription(const char* name) : type(kStringType) { u.name = name; }
};

// A four-character code, first letter in the most significant byte.
constexpr uint32 fourCharCode(const char (&code)[5])
{
    // "ABCD" gives 0x41424344, with 'A' (0x41) in the top byte. Each char passes through uint8_t,
    // so bytes above 0x7F do not sign-extend.
    return (uint32(uint8_t(code[0])) << 24) | (uint32(uint8_t(code[1])) << 16) | (uint32(uint8_t(code[2])) << 8) |
           uint32(uint8_t(code[3]));
}

} // namespace Lattice
