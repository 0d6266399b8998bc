// The abstract canvas: drawing state, a stack of saved states and text
// placement; the back end supplies the primitives.
#pragma once

#include "lattice/core/CBaseObject.h"

#include <vector>

namespace Lattice {

class CBitmap;
class CFontDesc;
class CGradient;
class CGraphicsPath;
class CString;

class CDrawContext : public CBaseObject
{
public:
    struct State
    {
        CFontDesc* font = nullptr;   // one reference held by whoever owns the state
        CColor frameColor;
        CColor fillColor;
        CColor fontColor;
        CCoord frameWidth = 1;       // line width
        CPoint offset;               // added by the back end to every coordinate
        CPoint penLoc;               // without the offset
        CRect clipRect;              // surface coordinates (offset already added)
        CLineStyle lineStyle;
        CDrawMode drawMode = kAliasing;
        float globalAlpha = 1.f;
    };

    ~CDrawContext() override;

    LATTICE_CLASS_NAME(CDrawContext, CBaseObject)

    // --- primitives (the back end's) -----------------------------------------
    virtual void moveTo(const CPoint& point);
    virtual void lineTo(const CPoint& point) = 0;
    // `count` pairs: 2 x count points, one separate segment per pair.
    virtual void drawLines(const CPoint* pairs, const int32& count) = 0;
    virtual void drawPolygon(const CPoint* points, int32 count, CDrawStyle style = kDrawStroked) = 0;
    virtual void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) = 0;
    virtual void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style = kDrawStroked) = 0;
    virtual void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked) = 0;
    // Sets the one pixel at `point`; the state is unchanged afterwards.
    virtual void drawPoint(const CPoint& point, const CColor& color) = 0;
    // The bitmap's pixel at `offset` lands on dest's top-left; clipped to dest.
    virtual void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(),
                            float alpha = 1.f) = 0;
    virtual void clearRect(const CRect& rect) = 0;

    // --- state ---------------------------------------------------------------
    virtual void setLineStyle(const CLineStyle& style);
    virtual void setLineWidth(CCoord width);
    virtual void setDrawMode(CDrawMode mode);
    // Stored with the current offset added.
    virtual void setClipRect(const CRect& clip);
    virtual void resetClipRect();
    virtual void setFillColor(const CColor& color);
    virtual void setFrameColor(const CColor& color);
    virtual void setFontColor(const CColor& color);
    // Size 0 and style -1 keep the font's own; another size or style makes a
    // copy. A null font changes nothing.
    virtual void setFont(CFontDesc* font, const CCoord& size = 0, const int32& style = -1);
    virtual void setGlobalAlpha(float alpha);
    virtual void saveGlobalState();
    // Nothing when nothing was saved.
    virtual void restoreGlobalState();
    // The stored clip rectangle does not move.
    virtual void setOffset(const CPoint& offset);

    // --- paths ---------------------------------------------------------------
    virtual CGraphicsPath* createGraphicsPath() = 0;
    virtual void drawGraphicsPath(CGraphicsPath* path, CPathDrawMode mode = kPathFilled,
                                  const CGraphicsTransform* transformation = nullptr) = 0;
    virtual void fillLinearGradient(CGraphicsPath* path, const CGradient& gradient, const CPoint& startPoint,
                                    const CPoint& endPoint, bool evenOdd = false,
                                    const CGraphicsTransform* transformation = nullptr) = 0;

    virtual void beginDraw() {}
    virtual void endDraw() {}
    // Resets colours, line style and width, font, draw mode and clip through the
    // virtual setters; offset, pen and global alpha stay.
    virtual void init();

    // --- text ----------------------------------------------------------------
    // Centred vertically on the cap height; clipped to `rect`.
    void drawStringInRect(UTF8StringPtr text, const CRect& rect, CHoriTxtAlign alignment = kCenterText,
                          bool antialias = true);
    // Baseline starts at `point`.
    void drawStringAt(UTF8StringPtr text, const CPoint& point, bool antialias = true);

    // --- getters -------------------------------------------------------------
    CRect getClipRect() const;   // in the caller's coordinates (offset removed)
    const CRect& getSurfaceRect() const { return surfaceRect; }
    CFontDesc* getFont() const { return currentState.font; }
    const CColor& getFrameColor() const { return currentState.frameColor; }
    const CColor& getFillColor() const { return currentState.fillColor; }
    const CColor& getFontColor() const { return currentState.fontColor; }
    CCoord getLineWidth() const { return currentState.frameWidth; }
    const CPoint& getOffset() const { return currentState.offset; }
    const CPoint& getPenPosition() const { return currentState.penLoc; }
    const CLineStyle& getLineStyle() const { return currentState.lineStyle; }
    CDrawMode getDrawMode() const { return currentState.drawMode; }
    float getGlobalAlpha() const { return currentState.globalAlpha; }
    size_t savedStateCount() const { return stateStack.size(); }

protected:
    // Every concrete context calls init() as the last step of its construction.
    explicit CDrawContext(const CRect& surface);

    State currentState;

private:
    // The one text string, pointed at `text`.
    CString& textStringFor(UTF8StringPtr text);

    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    CString* textString = nullptr;   // reused by every text call
    CRect surfaceRect;
    std::vector<State*> stateStack;
};

// A draw context over a bitmap.
class COffscreenContext : public CDrawContext
{
public:
    ~COffscreenContext() override;

    CBitmap* getBitmap() const { return bitmap; }

protected:
    // Surface (0, 0, bitmap width, bitmap height); the bitmap is retained.
    explicit COffscreenContext(CBitmap* bitmap);
    // A context with a surface and no bitmap (window drawing).
    explicit COffscreenContext(const CRect& surface);

private:
    CBitmap* bitmap = nullptr;   // one reference held
};

} // namespace Lattice
