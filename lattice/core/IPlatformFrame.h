// The frame's window-system side. The core reaches the platform only through
// IPlatformFrame (and what it creates); the platform reaches the frame only
// through IPlatformFrameCallback. All coordinates are frame coordinates.
#pragma once

#include "lattice/core/CBaseObject.h"
#include "plugin-interface/AxoEffectRecord.h"

#include <utility>

namespace Lattice {

class CBitmap;
class CDrawContext;
class CDragContainer;
class CFontDesc;
class COffscreenContext;
class COptionMenu;
class CView;
class IDataPackage;
class IPlatformOpenGLView;
class IPlatformOptionMenu;
class IPlatformTextEdit;
class IPlatformTextEditCallback;

class IPlatformFrame : public CBaseObject
{
public:
    virtual bool getGlobalPosition(CPoint& position) const = 0;
    virtual bool setSize(const CRect& newSize) = 0;
    virtual bool getSize(CRect& size) const = 0;
    virtual bool getCurrentMousePosition(CPoint& mousePosition) const = 0;
    virtual bool getCurrentMouseButtons(CButtonState& buttons) const = 0;
    virtual bool setMouseCursor(int32 cursorKind) = 0;   // 0 = the default arrow
    virtual bool invalidRect(const CRect& rect) = 0;
    virtual bool scrollRect(const CRect& src, const CPoint& distance) = 0;
    virtual bool showTooltip(const CRect& rect, UTF8StringPtr utf8Text) = 0;
    virtual bool hideTooltip() = 0;
    virtual void* platformView() const = 0;
    // Each create operation hands the caller a new object (count 1) or null.
    virtual IPlatformTextEdit* createPlatformTextEdit(IPlatformTextEditCallback* textEdit) = 0;
    virtual IPlatformOptionMenu* createPlatformOptionMenu() = 0;
    virtual IPlatformOpenGLView* createPlatformOpenGLView() = 0;
    virtual COffscreenContext* createOffscreenContext(CCoord width, CCoord height) = 0;
    // -1 on error.
    virtual int32 doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap) = 0;
    virtual void setClipboard(IDataPackage* data) = 0;   // null clears
    virtual IDataPackage* getClipboard() = 0;

    // Opens the platform frame for a frame through the installed platform seam
    // (the Cocoa frame view in the product, a recording frame in tests); null
    // when none is installed.
    static IPlatformFrame* createPlatformFrame(class IPlatformFrameCallback* frame, const CRect& size,
                                               void* parent);
};

class IPlatformFrameCallback
{
public:
    virtual bool platformDrawRect(CDrawContext* context, const CRect& rect) = 0;
    virtual CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) = 0;
    virtual bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                      const CButtonState& buttons) = 0;
    virtual bool platformOnDrop(CDragContainer* drag, const CPoint& where) = 0;
    virtual void platformOnDragEnter(CDragContainer* drag, const CPoint& where) = 0;
    virtual void platformOnDragLeave(CDragContainer* drag, const CPoint& where) = 0;
    virtual void platformOnDragMove(CDragContainer* drag, const CPoint& where) = 0;
    virtual bool platformOnKeyDown(AxoKeyCode& keyCode) = 0;
    virtual bool platformOnKeyUp(AxoKeyCode& keyCode) = 0;
    virtual void platformOnActivate(bool state) = 0;

protected:
    virtual ~IPlatformFrameCallback() = default;
};

class IPlatformTextEdit : public CBaseObject
{
public:
    virtual UTF8StringPtr getText() = 0;       // owned by the field
    virtual bool setText(UTF8StringPtr text) = 0;
    virtual bool updateSize() = 0;
};

class IPlatformTextEditCallback
{
public:
    virtual CColor getEditBackColor() const = 0;
    virtual CColor getEditFontColor() const = 0;
    virtual CFontDesc* getEditFont() const = 0;
    virtual CHoriTxtAlign getEditAlignment() const = 0;
    virtual UTF8StringPtr getEditText() const = 0;
    virtual CRect getEditRect() const = 0;          // frame coordinates
    virtual CRect getVisibleEditRect() const = 0;   // frame coordinates
    virtual CPoint getEditTextInset() const = 0;
    virtual void editFocusLost(bool returnPressed = false) = 0;
    virtual bool editKeyDown(const AxoKeyCode& key) = 0;
    virtual void editTextChanged() = 0;

protected:
    virtual ~IPlatformTextEditCallback() = default;
};

// The menu in which an entry was chosen (null when cancelled) and its index (-1).
struct PlatformOptionMenuResult
{
    COptionMenu* menu = nullptr;
    int32 index = -1;
};

class IPlatformOptionMenu : public CBaseObject
{
public:
    virtual PlatformOptionMenuResult popup(COptionMenu* optionMenu) = 0;
};

// What an OpenGL surface is asked for.
struct OpenGLPixelFormat
{
    enum Flags : uint32
    {
        kDoubleBuffered = 1 << 0,
        kAccelerated = 1 << 1,
        kMultiSample = 1 << 2,
    };

    uint32 flags = kAccelerated;
    uint32 depthBufferSize = 32;   // bits
    uint32 samples = 0;            // per pixel, with kMultiSample
};

// The object that draws into an OpenGL surface; called with the context locked.
class OpenGLViewClient
{
public:
    virtual void drawOpenGL(const CRect& dirtyRect) = 0;

protected:
    ~OpenGLViewClient() = default;
};

class IPlatformOpenGLView : public CBaseObject
{
public:
    // Once per object; without a format the defaults above are asked for.
    virtual bool init(OpenGLViewClient* client, const OpenGLPixelFormat* format = nullptr) = 0;
    virtual void remove() = 0;
    virtual void invalidRect(const CRect& rect) = 0;
    virtual void viewSizeChanged(const CRect& visibleSize) = 0;
    virtual bool makeContextCurrent() = 0;
    virtual bool lockContext() = 0;
    virtual bool unlockContext() = 0;
    virtual bool swapBuffers() = 0;
};

class IDataPackage : public CBaseObject
{
public:
    enum Type : int32
    {
        kFilePath = 0,
        kText = 1,
        kBinary = 2,
        kError = -1,
    };

    virtual uint32 count() const = 0;
    virtual uint32 dataSize(uint32 index) const = 0;      // 0 past the end
    virtual Type dataType(uint32 index) const = 0;        // kError past the end
    // Gives the item's bytes (owned by the package) and type; answers the size, 0 past the end.
    virtual uint32 getData(uint32 index, const void*& buffer, Type& type) const = 0;

    LATTICE_CLASS_NAME(IDataPackage, CBaseObject)
};

class CDragContainer : public CBaseObject
{
public:
    enum Type : int32
    {
        kFile = 0,
        kText = 2,
        kUnknown = -1,
        kError = -2,
    };

    // Restarts the iteration and answers the first item as `next` does.
    virtual void* first(int32& size, int32& type) = 0;
    // The next item's bytes, owned by the container and valid until the next call.
    virtual void* next(int32& size, int32& type) = 0;
    virtual int32 getType(int32 index) const = 0;
    virtual int32 count() const = 0;

    LATTICE_CLASS_NAME(CDragContainer, CBaseObject)
};

} // namespace Lattice
