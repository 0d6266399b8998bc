// The Cocoa side of a CFrame: a run-time NSView subclass in the host's
// parent view, turning AppKit's drawing and events into the frame's
// callbacks and the frame's requests into AppKit calls.
#pragma once

#include "common/objc/Cocoa.h"
#include "lattice/core/IPlatformFrame.h"

namespace Lattice {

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
    // Tooltips, OpenGL, drags and the clipboard come with the second half of
    // this layer; until then they fail as allowed.
    bool showTooltip(const CRect&, UTF8StringPtr) override { return false; }
    bool hideTooltip() override { return false; }
    void* platformView() const override { return nsView; }
    IPlatformTextEdit* createPlatformTextEdit(IPlatformTextEditCallback* textEdit) override;
    IPlatformOptionMenu* createPlatformOptionMenu() override;
    IPlatformOpenGLView* createPlatformOpenGLView() override { return nullptr; }
    COffscreenContext* createOffscreenContext(CCoord width, CCoord height) override;
    int32 doDrag(IDataPackage*, const CPoint&, CBitmap*) override { return -1; }
    void setClipboard(IDataPackage*) override {}
    IDataPackage* getClipboard() override { return nullptr; }

    // drawRect:'s work: each rectangle being drawn goes to platformDrawRect.
    virtual void drawDirtyRects(const NSRect& rect);
    // Adds the view's tracking area, once.
    void updateTrackingArea();

    IPlatformFrameCallback* getCallback() const { return callback; }

    // Fields are the view methods' to read and set.
    IPlatformFrameCallback* callback;
    id nsView = nil;
    void* tooltipWindow = nullptr;
    int32 dragResult = -1;
    bool subViewFocusSwitch = false;
    bool trackingAreaInstalled = false;
    int32 lastCursor = 0;
};

// The toolkit's key record of an AppKit key event.
AxoKeyCode keyCodeFromEvent(id event);

// The platform frame creator installMacPlatform installs.
IPlatformFrame* createNSViewFrame(IPlatformFrameCallback* callback, const CRect& size, void* parent);

} // namespace Lattice
