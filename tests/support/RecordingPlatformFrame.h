// A platform frame that records what the frame asks of the window system
// and keeps the frame's callback, so tests can deliver events and drawing
// passes. Text fields and option menus are fakes driven by the test.
#pragma once

#include "lattice/core/IPlatformFrame.h"
#include "lattice/core/PlatformFactory.h"

#include <deque>
#include <string>
#include <vector>

namespace LatticeTest {

using namespace Lattice;

class RecordingPlatformFrame;

// The native field of a text edit: holds text; the test types and presses keys.
class FakeTextEdit : public IPlatformTextEdit
{
public:
    FakeTextEdit(RecordingPlatformFrame* owner, IPlatformTextEditCallback* callback);
    ~FakeTextEdit() override;

    UTF8StringPtr getText() override { return text.c_str(); }
    bool setText(UTF8StringPtr newText) override;
    bool updateSize() override;

    // As the user would: replace the text (editTextChanged follows), press a
    // key (editKeyDown; return and escape end the editing when not handled).
    void type(const std::string& newText);
    bool pressKey(const AxoKeyCode& key);

    IPlatformTextEditCallback* callback;
    std::string text;
    CRect rect;                 // from getEditRect at creation and updateSize
    int updateSizeCount = 0;

private:
    RecordingPlatformFrame* owner;
};

// An option menu whose popup answers from a script (cancelled when none).
class FakeOptionMenu : public IPlatformOptionMenu
{
public:
    explicit FakeOptionMenu(RecordingPlatformFrame* owner) : owner(owner) {}
    PlatformOptionMenuResult popup(COptionMenu* optionMenu) override;

private:
    RecordingPlatformFrame* owner;
};

class RecordingPlatformFrame : public IPlatformFrame
{
public:
    RecordingPlatformFrame(IPlatformFrameCallback* callback, const CRect& size, void* parent);
    ~RecordingPlatformFrame() override;

    bool getGlobalPosition(CPoint& position) const override;
    bool setSize(const CRect& newSize) override;
    bool getSize(CRect& size) const override;
    bool getCurrentMousePosition(CPoint& mousePosition) const override;
    bool getCurrentMouseButtons(CButtonState& buttons) const override;
    bool setMouseCursor(int32 cursorKind) override;
    bool invalidRect(const CRect& rect) override;
    bool scrollRect(const CRect& src, const CPoint& distance) override;
    bool showTooltip(const CRect& rect, UTF8StringPtr utf8Text) override;
    bool hideTooltip() override;
    void* platformView() const override { return parentView; }
    IPlatformTextEdit* createPlatformTextEdit(IPlatformTextEditCallback* textEdit) override;
    IPlatformOptionMenu* createPlatformOptionMenu() override;
    IPlatformOpenGLView* createPlatformOpenGLView() override { return nullptr; }
    // A recording context over a new bitmap of that size.
    COffscreenContext* createOffscreenContext(CCoord width, CCoord height) override;
    int32 doDrag(IDataPackage* source, const CPoint& offset, CBitmap* dragBitmap) override;
    void setClipboard(IDataPackage* data) override;
    IDataPackage* getClipboard() override;

    // What the frame asked for.
    IPlatformFrameCallback* callback;
    void* parentView;
    CRect frameSize;
    CPoint globalPosition;
    CPoint mousePosition;
    CButtonState mouseButtons = 0;
    bool answerSizeRequests = true;       // false: setSize and getSize fail
    std::vector<CRect> invalidRects;
    std::vector<std::pair<CRect, CPoint>> scrolledRects;
    bool answerScrollRect = true;
    std::vector<int32> cursors;
    std::vector<std::string> tooltips;    // texts shown
    int hideTooltipCount = 0;
    bool tooltipVisible = false;
    int32 dragResult = 0;
    int dragCount = 0;
    IDataPackage* clipboard = nullptr;    // retained
    FakeTextEdit* textEdit = nullptr;     // the open field, if any
    int textEditCount = 0;
    // Answers of the next option-menu popups, in order.
    std::deque<PlatformOptionMenuResult> menuScript;
    std::vector<COptionMenu*> poppedMenus;

    // The frame made most recently through the seam (null when it was released).
    static RecordingPlatformFrame* last();

    friend class FakeTextEdit;
};

// Installs the recording platform frame as the frame seam for its life.
class RecordingPlatformFrameScope
{
public:
    RecordingPlatformFrameScope();
    ~RecordingPlatformFrameScope();
    RecordingPlatformFrameScope(const RecordingPlatformFrameScope&) = delete;
    RecordingPlatformFrameScope& operator=(const RecordingPlatformFrameScope&) = delete;

    // When set, the seam answers null: the frame stays closed.
    bool failCreation = false;
    int createdCount = 0;

private:
    PlatformFrameCreator previous;
};

} // namespace LatticeTest
