// The compact drawing surface: a small state machine over a Quartz context
// with integer primitives, and the offscreen context over a bitmap of its own.
#pragma once

#include "lattice-compact/CBaseObject.h"
#include "lattice-compact/LatticeTypes.h"

#include <CoreGraphics/CoreGraphics.h>

namespace Lattice {

class CFrame;
class CFontDesc;
class CBitmap;

enum CLineStyle : int32_t { kLineSolid = 0, kLineOnOffDash = 1 };
enum CDrawMode : int32_t { kCopyMode = 0, kOrMode = 1, kXorMode = 2, kAntialias = 3 };

// The process-wide generic RGB space, made on first use.
CGColorSpaceRef genericRGBColorSpace();

// Arc directions: 1/64 degree, counter-clockwise as seen on the screen, 0 to
// the right, 5760 up, 11520 to the left, 17280 down, a full turn of 23040.
constexpr int32_t kArcFullTurn = 23040;
// The direction from the centre of rect to point (0 for the centre itself).
int32_t arcDirection(const CRect& rect, const CPoint& point);

class CDrawContext : public CBaseObject
{
public:
    CDrawContext(CFrame* frame, CGContextRef systemContext, void* window);
    ~CDrawContext() override;

    void release() override;
    virtual CGImageRef createImage() { return nullptr; }

    void synchronize();

    // State
    void setFillColor(const CColor& color);
    void setFrameColor(const CColor& color);
    void setFontColor(const CColor& color) { fontColor = color; }
    void setLineWidth(int64_t width);
    void setLineStyle(int32_t style);
    void setDrawMode(int32_t mode);
    void setClipRect(const CRect& rect);
    // Answers the stored clip minus the offset (drawing coordinates).
    CRect& getClipRect(CRect& rect) const;
    void resetClipRect();
    void setFont(CFontDesc* newFont, const int64_t& size = 0, const int64_t& style = -1);
    void moveTo(const CPoint& point);
    void getMouseLocation(CPoint& point) const;
    CButtonState readCurrentButtons() const;
    bool waitDrag();

    CColor getFillColor() const { return fillColor; }
    CColor getFrameColor() const { return frameColor; }
    CColor getFontColor() const { return fontColor; }
    int64_t getLineWidth() const { return lineWidth; }
    int32_t getLineStyle() const { return lineStyle; }
    int32_t getDrawMode() const { return drawMode; }
    CFontDesc* getFont() const { return font; }
    const CPoint& getPenPosition() const { return penPosition; }
    CFrame* getFrame() const { return frame; }
    void* getWindow() const { return window; }

    // Primitives
    void lineTo(const CPoint& point);
    void drawLines(const CPoint* points, int64_t count);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawPoint(const CPoint& point, const CColor& color);
    void drawPolygon(const CPoint* points, int64_t count, CDrawStyle style = kDrawStroked, bool closed = false);
    void fillPolygon(const CPoint* points, int64_t count) { drawPolygon(points, count, kDrawFilled, true); }
    void fillEllipse(const CRect& rect) { drawEllipse(rect, kDrawFilled); }
    // Arcs of the ellipse inscribed in rect, counter-clockwise on the screen
    // from the direction of `from` to the direction of `to` (arcDirection):
    // the outline, or filled as the slice through the centre.
    void drawArc(const CRect& rect, const CPoint& from, const CPoint& to);
    void fillArc(const CRect& rect, const CPoint& from, const CPoint& to);
    // The same between two angles in degrees (0 to the right, counter-
    // clockwise); the filling styles draw the slice through the centre. A
    // start and end a whole turn apart draw the whole ellipse, equal ones
    // nothing.
    void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style = kDrawStroked);

    // Text (UTF-8)
    int64_t getStringWidth(const char* text);
    void drawString(const char* text, const CRect& rect, int16_t opaque, int32_t alignment = kCenterText);
    void drawString(const char* text, const CRect& rect, int32_t alignment, bool antialias);
    void drawStringAt(const char* text, const CPoint& point, bool antialias = true);

    // Offsets: the screen offset for mouse coordinates, the drawing offset for
    // primitives. Containers move both while they draw and convert.
    CPoint screenOffset;
    CPoint offset;

    // The drawing bracket, for bitmaps and the offscreen copy: saves the state
    // and clips to the clip rectangle; the flipped form turns the y axis up
    // again for images. Null without a Quartz context.
    CGContextRef beginDraw(bool flipped = false);
    void endDraw();
    CGContextRef getCGContext() const { return cgContext; }
    // The clip as stored: device coordinates, offset included.
    const CRect& deviceClipRect() const { return clipRect; }

protected:
    CRect defaultClipRect() const;
    CGContextRef beginStroke();
    CGContextRef beginShape(CDrawStyle style, bool shiftOddWidths);
    void paint(CGContextRef context, CDrawStyle style);

    CGContextRef systemContext;  // not owned
    void* window;
    CFrame* frame;
    CFontDesc* font = nullptr;  // one reference
    CColor fontColor = kWhiteCColor;
    CPoint penPosition;  // device coordinates
    int64_t lineWidth = 1;
    CColor frameColor = kWhiteCColor;
    CColor fillColor = kBlackCColor;
    int32_t lineStyle = kLineSolid;
    int32_t drawMode = kCopyMode;
    CRect clipRect;  // device coordinates
    CGContextRef cgContext;
    bool needsSync = false;
    // While the constructor brings Quartz to the initial values, the setters
    // write even values equal to the stored ones.
    bool forceState = false;
};

class COffscreenContext : public CDrawContext
{
public:
    COffscreenContext(CFrame* frame, int64_t width, int64_t height, const CColor& backgroundColor = kBlackCColor);
    COffscreenContext(CDrawContext* parentContext, CBitmap* bitmap, bool drawInBitmap = false);
    ~COffscreenContext() override;

    CGImageRef createImage() override;

    void copyTo(CDrawContext* destination, const CRect& destRect, const CPoint& sourceOffset = CPoint());
    void endDrawInBitmap(CGContextRef quartzContext);

    int64_t getWidth() const { return width; }
    int64_t getHeight() const { return height; }
    // A,R,G,B premultiplied, rows of width x 4 bytes; null without a context.
    const uint8_t* getPixels() const { return cgContext ? pixels : nullptr; }

private:
    bool createBitmapContext();

    CBitmap* bitmap = nullptr;  // not owned
    int64_t height = 20;
    int64_t width = 20;
    bool ownsBuffer = false;
    bool drawInBitmap = false;
    CColor backgroundColor = kBlackCColor;
    uint8_t* pixels = nullptr;
};

// The Carbon button and modifier state as a CButtonState; a left click with
// the control key is a right click.
CButtonState currentSystemButtons();

// 64-bit checked size of a 4-byte-a-pixel buffer; false for zero, negative,
// overflowing or absurd sizes.
bool pixelBufferBytes(int64_t width, int64_t height, size_t& bytes);

} // namespace Lattice
