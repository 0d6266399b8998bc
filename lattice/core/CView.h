// The node of the retained view tree: a rectangle that draws itself, takes
// mouse, wheel, key and drag events, and carries tagged attributes.
#pragma once

#include "lattice/core/CBaseObject.h"
#include "plugin-interface/AxoEffectRecord.h"

#include <map>

namespace Lattice {

class CBitmap;
class CDragContainer;
class CDrawContext;
class CFrame;
class IController;
class IDataPackage;
class LatticeEditorInterface;

using ViewAttributeTag = uint32;

// Tags the toolkit itself stores.
enum : ViewAttributeTag
{
    kCViewControllerAttribute = fourCharCode("ictr"),      // IController*, owned by the view
    kCViewTooltipAttribute = fourCharCode("cvtt"),         // UTF-8 text with its NUL
    kCViewCreatorAttribute = fourCharCode("cvcr"),
    kCViewTemplateAttribute = fourCharCode("uitl"),
    kCViewCustomViewAttribute = fourCharCode("uicv"),
    kCViewSubControllerAttribute = fourCharCode("uisc"),
    kCViewFocusDrawingAttribute = fourCharCode("vfde"),    // one byte; present = enabled
    kCViewFocusColorAttribute = fourCharCode("vfco"),      // CColor
    kCViewFocusWidthAttribute = fourCharCode("vfwi"),      // double
};

class CView : public CBaseObject
{
public:
    enum Flags : int32
    {
        kMouseEnabled = 0x01,
        kTransparent = 0x02,
        kWantsFocus = 0x04,
        kIsAttached = 0x08,
        kVisible = 0x10,
        kDirty = 0x20,
        kWantsIdle = 0x40,
        kAutosizeSubviews = 0x80,   // containers only
    };
    enum AutosizeFlags : int32
    {
        kAutosizeNone = 0,
        kAutosizeLeft = 0x01,
        kAutosizeTop = 0x02,
        kAutosizeRight = 0x04,
        kAutosizeBottom = 0x08,
        kAutosizeColumn = 0x10,
        kAutosizeRow = 0x20,
        kAutosizeAll = kAutosizeLeft | kAutosizeTop | kAutosizeRight | kAutosizeBottom,
    };

    explicit CView(const CRect& size);
    // A detached copy without attributes, sharing the background bitmap.
    CView(const CView& other);
    ~CView() override;

    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    LATTICE_CLASS_NAME(CView, CBaseObject)
    CBaseObject* clone() const override { return new CView(*this); }

    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    // Touching edges count as overlap.
    virtual bool intersectsRect(const CRect& rect) const;
    virtual bool isDirty() const { return (viewFlags & kDirty) != 0; }
    virtual void setDirty(bool state = true);
    // `rect` in the parent's coordinates; only while attached and visible.
    virtual void invalidateRect(const CRect& rect);
    virtual void invalidate();
    virtual void setVisible(bool state);

    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // All four edges of the mouse area included.
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = -1);
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    // The x axis without shift turns the distance round.
    virtual bool onWheelOnAxis(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                               const CButtonState& buttons);
    virtual void setMouseEnabled(bool state = true);
    virtual bool isMouseEnabled() const { return (viewFlags & kMouseEnabled) != 0; }
    virtual void setMouseArea(const CRect& rect) { mouseRect = rect; }
    virtual CRect& getMouseArea(CRect& rect) const { rect = mouseRect; return rect; }
    virtual const CRect& mouseArea() const { return mouseRect; }

    // The frame's drag result, -1 without a frame.
    virtual int32 doDrag(IDataPackage* source, const CPoint& offset = CPoint(), CBitmap* dragBitmap = nullptr);
    virtual bool onDrop(CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDragContainer* drag, const CPoint& where);

    // 1 handled, -1 not.
    virtual int32 onKeyDown(AxoKeyCode& keyCode);
    virtual int32 onKeyUp(AxoKeyCode& keyCode);

    // The mouse area is not touched.
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    virtual CRect visibleViewSize() const;
    virtual void onParentSizeChanged() {}
    // In place: frame coordinates to the view's local system and back.
    virtual CPoint& convertFromFrame(CPoint& point) const;
    virtual CPoint& convertToFrame(CPoint& point) const;
    virtual void setAutosizeFlags(int32 flags) { autosize = flags; }
    virtual int32 autosizeFlags() const { return autosize; }
    virtual bool sizeToFit() { return false; }
    virtual void looseFocus() {}
    virtual void takeFocus() {}
    virtual bool wantsFocus() const { return (viewFlags & kWantsFocus) != 0; }
    virtual void setWantsFocus(bool state);
    virtual void setBackgroundBitmap(CBitmap* bitmap);
    virtual CBitmap* backgroundBitmap() const { return background; }
    virtual void setTransparent(bool state);
    virtual bool isTransparent() const { return (viewFlags & kTransparent) != 0; }
    virtual void setAlphaValue(float alpha);
    virtual bool removed(CView* parent);
    virtual bool attached(CView* parent);
    // The frame's editor interface, null without a frame.
    virtual LatticeEditorInterface* editor() const;
    virtual void onIdle() {}

    // --- tree services answered by containers and the frame ------------------
    // The part of `rect` (inner coordinates) that is on screen; a plain view shows nothing.
    virtual CRect visibleSize(const CRect& rect) const;
    // The frame is told of every view that joins or leaves its tree.
    virtual void onViewAdded(CView* view);
    virtual void onViewRemoved(CView* view);
    // The frame answers itself.
    virtual CFrame* asFrame() { return nullptr; }

    // --- non-virtual ---------------------------------------------------------
    const CRect& viewSize() const { return size; }
    float alphaValue() const { return alpha; }
    CView* parentView() const { return parent; }
    CFrame* frame() const { return frameView ? frameView->asFrame() : nullptr; }
    // The frame of the tree as a view (null while detached).
    CView* frameAsView() const { return frameView; }
    bool isAttached() const { return (viewFlags & kIsAttached) != 0; }
    bool isVisible() const { return (viewFlags & kVisible) != 0; }
    bool wantsIdle() const { return (viewFlags & kWantsIdle) != 0; }
    int32 getViewFlags() const { return viewFlags; }

    bool getAttributeSize(ViewAttributeTag tag, int32& outSize) const;
    // False when absent or when `inSize` is smaller than the stored value.
    bool getAttribute(ViewAttributeTag tag, int32 inSize, void* buffer, int32& outSize) const;
    // False, and nothing stored, for null data or a size of 0 or less.
    bool setAttribute(ViewAttributeTag tag, int32 inSize, const void* buffer);
    bool removeAttribute(ViewAttributeTag tag);
    // The controller under 'ictr'; with `deep`, the nearest ancestor's when this view has none.
    IController* controllerOf(bool deep = true) const;
    void setWantsIdle(bool state);

    // While on, setDirty(true) asks for a redraw at once. Nothing in the toolkit sets it.
    static bool kDirtyCallAlwaysInvalidates;

protected:
    void setViewFlag(int32 flag, bool state)
    {
        if (state)
            viewFlags |= flag;
        else
            viewFlags &= ~flag;
    }
    // The frame makes itself the frame of its own tree.
    void setFrameView(CView* frame) { frameView = frame; }
    void setParentView(CView* newParent) { parent = newParent; }

    CRect size;            // in the parent's coordinates
    CRect mouseRect;       // same system as size
    CView* frameView = nullptr;    // the frame, not retained; null while detached
    CView* parent = nullptr;       // not retained; null while detached
    int32 viewFlags = kMouseEnabled | kVisible;
    int32 autosize = kAutosizeNone;
    float alpha = 1.f;             // 0..1
    CBitmap* background = nullptr; // retained

private:
    struct Attribute
    {
        int32 size = 0;            // bytes, above 0
        uint8_t* data = nullptr;   // owned
    };
    std::map<ViewAttributeTag, Attribute> attributes;
};

} // namespace Lattice
