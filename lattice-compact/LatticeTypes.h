// The compact toolkit's vocabulary: whole-pixel geometry, colours as one word,
// button states, mouse answers, key records, resource references and the
// messages that receivers compare by address.
#pragma once

#include <cstdint>

namespace Lattice {

using CCoord = int64_t;

struct CPoint
{
    CCoord x = 0;
    CCoord y = 0;

    CPoint() = default;
    CPoint(CCoord x, CCoord y) : x(x), y(y) {}

    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
    CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
};

struct CRect
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    CRect() = default;
    CRect(CCoord left, CCoord top, CCoord right, CCoord bottom) : left(left), top(top), right(right), bottom(bottom) {}

    CCoord width() const { return right - left; }
    CCoord height() const { return bottom - top; }
    CPoint topLeft() const { return CPoint(left, top); }

    bool operator==(const CRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const CRect& other) const { return !(*this == other); }

    // Half-open: the right and bottom edges are outside.
    bool pointInside(const CPoint& where) const
    {
        return where.x >= left && where.x < right && where.y >= top && where.y < bottom;
    }
    // Closed: every edge counts (hit tests and child searches).
    bool pointInsideClosed(const CPoint& where) const
    {
        return where.x >= left && where.x <= right && where.y >= top && where.y <= bottom;
    }
    bool isEmpty() const { return right <= left || bottom <= top; }
    // Intersection in place, never inverted.
    CRect& bound(const CRect& other);
    CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
};

// Red in the lowest byte of the word, alpha in the highest.
struct CColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    CColor() = default;
    CColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) : red(red), green(green), blue(blue), alpha(alpha) {}
    static CColor fromWord(uint32_t word)
    {
        return CColor(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
    }
    uint32_t word() const
    {
        return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(alpha) << 24;
    }
    bool operator==(const CColor& other) const { return word() == other.word(); }
    bool operator!=(const CColor& other) const { return !(*this == other); }
};

const CColor kBlackCColor(0, 0, 0, 255);
const CColor kWhiteCColor(255, 255, 255, 255);
const CColor kTransparentWhiteCColor(255, 255, 255, 0);

using CButtonState = int64_t;
enum : CButtonState {
    kLButton = 0x2,
    kMButton = 0x4,
    kRButton = 0x8,
    kShift = 0x10,
    kControl = 0x20,  // the command key
    kAlt = 0x40,      // option
    kApple = 0x80,    // the control key
    kButton4 = 0x100,
    kButton5 = 0x200,
    kDoubleClick = 0x400,
};
// Where a CButtonState is expected: read the current state now.
constexpr CButtonState kReadCurrentButtons = -1;
// A click with any of these in its low byte is a modifier click.
constexpr CButtonState kModifierClickBits = 0xF8;

using CMouseEventResult = int32_t;
enum : CMouseEventResult {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

enum CMouseWheelAxis : int32_t { kMouseWheelAxisX = 0, kMouseWheelAxisY = 1 };

using CDrawStyle = int32_t;
enum : CDrawStyle { kDrawStroked = 0, kDrawFilled = 1, kDrawFilledAndStroked = 2 };

enum CHoriTxtAlign : int32_t { kLeftText = 0, kCenterText = 1, kRightText = 2 };

struct KeyCodeRecord
{
    int64_t character = 0;
    uint8_t virtualKey = 0;
    uint8_t modifiers = 0;  // bit 0 shift
};
constexpr uint8_t kVirtualKeyTab = 2;
constexpr uint8_t kKeyModifierShift = 0x1;

struct ResourceDescription
{
    enum : int32_t { kIntegerType = 0, kStringType = 1, kNoneType = 2 };

    int32_t type = kNoneType;
    union {
        int32_t id;
        const char* name;
    } u = {0};

    ResourceDescription() = default;
    ResourceDescription(int32_t identifier) : type(kIntegerType) { u.id = identifier; }
    ResourceDescription(const char* fileName) : type(kStringType) { u.name = fileName; }
};

// Messages: receivers compare these pointers, never the text.
extern const char* const kMsgCheckIfViewContainer;
extern const char* const kMsgNewFocusView;
extern const char* const kMsgOldFocusView;

} // namespace Lattice
