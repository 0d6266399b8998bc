// The Cocoa side of a CFrame: a run-time NSView subclass in the host's
// parent view, turning AppKit's drawing and events into the frame's
// callbacks and the frame's requests into AppKit calls.
#pragma once

#include "common/objc/Cocoa.h"
#include "lattice/core/IPlatformFrame.h"

namespace Lattice {

class CocoaTooltipWindow;

class NSViewFrame : public IPlatformFrame
{
public:
    NSViewFrame(IPlatformFrameCallback* callback, const CRect& size, id parent);
    ~NSViewFrame() override;

    bool getGlobalPosition(CPoint& position) const override;
    bool setSize(const CRect& newSize) override;
    bool getSize(CRect& size) const override;
    bool getCurrentMousePosition(CPoint& mousePosition) const override;
    bool getCurrentMouseButtons(CButtonState& buttons) const override;
    bool setMouseCursor(int32 cursorKind) override;
    bool invalidRect(const CRect& rect) override;
    bool scrollRect(const CRect& src, const CPoint& distance) override;
    bool showTooltip(const CRect& rect, UTF8StringPtr utf8Text) override;
    // Starts the fade; false before the first tooltip.
    bool hideTooltip() override;
    void* platformView() const override { return nsView; }
    IPlatformTextEdit* createPlatformTextEdit(IPlatformTextEditCallback* textEdit) override;
    IPlatformOptionMenu* createPlatformOptionMenu() override;
    IPlatformOpenGLView* createPlatformOpenGLView() override;
    COffscreenContext* createOffscreenContext(CCoord width, CCoord height) override;
    // 0 nothing happened, 1 moved, 2 another operation; 0 outside a left
    // press or drag event, -1 without a view or items.
    int32 doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap) override;
    void setClipboard(IDataPackage* data) override;
    IDataPackage* getClipboard() override;

    // drawRect:'s work: each rectangle being drawn goes to platformDrawRect.
    virtual void drawDirtyRects(const NSRect& rect);
    // Adds the view's tracking area, once.
    void updateTrackingArea();

    IPlatformFrameCallback* getCallback() const { return callback; }

    // Fields are the view methods' to read and set.
    IPlatformFrameCallback* callback;
    id nsView = nil;
    CocoaTooltipWindow* tooltipWindow = nullptr;   // owned; made by the first tooltip
    int32 dragResult = -1;
    bool subViewFocusSwitch = false;
    bool trackingAreaInstalled = false;
    int32 lastCursor = 0;
};

// The frame a view of the frame view class belongs to; null for any other object.
NSViewFrame* frameOfView(id view);

// The toolkit's key record of an AppKit key event.
AxoKeyCode keyCodeFromEvent(id event);

// The platform frame creator installMacPlatform installs.
IPlatformFrame* createNSViewFrame(IPlatformFrameCallback* callback, const CRect& size, void* parent);

} // namespace Lattice
