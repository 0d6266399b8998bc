/*
 * Backs the frame seam with recording fakes. While a RecordingPlatformFrameScope lives, the frame
 * creator is createRecordingFrame, which builds a RecordingPlatformFrame unless the scope asks for
 * failure, and each new frame becomes the one last() returns. The frame stores every request in
 * public fields and answers from fields the test sets. The fakes it creates point back at it: a
 * FakeTextEdit becomes the frame's open field, and a FakeOptionMenu takes its answers from the
 * frame's menuScript. The two file-level pointers are the state shared across these objects.
 */
#include "tests/support/RecordingPlatformFrame.h"

#include "lattice/core/CBitmap.h"
#include "tests/support/RecordingDrawContext.h"

namespace LatticeTest {

namespace {
RecordingPlatformFrame* gLastFrame = nullptr;
RecordingPlatformFrameScope* gActiveScope = nullptr;

// Compared with AxoKeyCode::virtualKey in pressKey to decide whether an unhandled key ends the
// edit.
constexpr uint8_t kReturnKey = 4;
constexpr uint8_t kEscapeKey = 6;

IPlatformFrame* createRecordingFrame(IPlatformFrameCallback* callback, const CRect& size, void* parent)
{
    // With failCreation set, the seam returns null and createdCount stays unchanged; with no
    // scope, frames are still made but nothing counts them.
    if (gActiveScope && gActiveScope->failCreation)
        return nullptr;
    if (gActiveScope)
        ++gActiveScope->createdCount;
    return new RecordingPlatformFrame(callback, size, parent);
}
} // namespace

// ---------------------------------------------------------------------------
// FakeTextEdit
// ---------------------------------------------------------------------------
FakeTextEdit::FakeTextEdit(RecordingPlatformFrame* frame, IPlatformTextEditCallback* editCallback)
: callback(editCallback), owner(frame)
{
    // Without a callback the field starts with empty text and a default rect; a null edit text is
    // also taken as empty.
    if (callback) {
        const UTF8StringPtr initial = callback->getEditText();
        text = initial ? initial : "";
        rect = callback->getEditRect();
    }
}

FakeTextEdit::~FakeTextEdit()
{
    // The frame's link is cleared only if it still points here, so destroying an older field
    // leaves a newer one recorded.
    if (owner && owner->textEdit == this)
        owner->textEdit = nullptr;
}

bool FakeTextEdit::setText(UTF8StringPtr newText)
{
    text = newText ? newText : "";
    return true;
}

bool FakeTextEdit::updateSize()
{
    ++updateSizeCount;
    if (callback)
        rect = callback->getEditRect();
    return true;
}

void FakeTextEdit::type(const std::string& newText)
{
    text = newText;
    if (callback)
        callback->editTextChanged();
}

// Returns true only when editKeyDown handles the key. Otherwise return ends the edit with
// editFocusLost(true) and escape with editFocusLost(false), and the result is false either way.
bool FakeTextEdit::pressKey(const AxoKeyCode& key)
{
    if (!callback)
        return false;
    if (callback->editKeyDown(key))
        return true;
    if (key.virtualKey == kReturnKey || key.virtualKey == kEscapeKey)
        callback->editFocusLost(key.virtualKey == kReturnKey);
    return false;
}

// ---------------------------------------------------------------------------
// FakeOptionMenu
// ---------------------------------------------------------------------------
PlatformOptionMenuResult FakeOptionMenu::popup(COptionMenu* optionMenu)
{
    owner->poppedMenus.push_back(optionMenu);
    // Each popup is recorded before it answers; when the script is used up, the answer is a
    // default-constructed result.
    if (owner->menuScript.empty())
        return PlatformOptionMenuResult();
    const PlatformOptionMenuResult result = owner->menuScript.front();
    owner->menuScript.pop_front();
    return result;
}

// ---------------------------------------------------------------------------
// RecordingPlatformFrame
// ---------------------------------------------------------------------------
RecordingPlatformFrame::RecordingPlatformFrame(IPlatformFrameCallback* frameCallback, const CRect& size,
                                               void* parent)
: callback(frameCallback), parentView(parent), frameSize(size)
{
    gLastFrame = this;
}

RecordingPlatformFrame::~RecordingPlatformFrame()
{
    if (clipboard)
        clipboard->release();
    if (gLastFrame == this)
        gLastFrame = nullptr;
}

RecordingPlatformFrame* RecordingPlatformFrame::last()
{
    return gLastFrame;
}

bool RecordingPlatformFrame::getGlobalPosition(CPoint& position) const
{
    position = globalPosition;
    return true;
}

// When answerSizeRequests is false, both calls fail and leave frameSize and the out parameter
// untouched.
bool RecordingPlatformFrame::setSize(const CRect& newSize)
{
    if (!answerSizeRequests)
        return false;
    frameSize = newSize;
    return true;
}

bool RecordingPlatformFrame::getSize(CRect& size) const
{
    if (!answerSizeRequests)
        return false;
    size = frameSize;
    return true;
}

bool RecordingPlatformFrame::getCurrentMousePosition(CPoint& position) const
{
    position = mousePosition;
    return true;
}

bool RecordingPlatformFrame::getCurrentMouseButtons(CButtonState& buttons) const
{
    buttons = mouseButtons;
    return true;
}

bool RecordingPlatformFrame::setMouseCursor(int32 cursorKind)
{
    cursors.push_back(cursorKind);
    return true;
}

bool RecordingPlatformFrame::invalidRect(const CRect& rect)
{
    invalidRects.push_back(rect);
    return true;
}

bool RecordingPlatformFrame::scrollRect(const CRect& src, const CPoint& distance)
{
    // The request is recorded even when answerScrollRect makes it fail.
    scrolledRects.emplace_back(src, distance);
    return answerScrollRect;
}

bool RecordingPlatformFrame::showTooltip(const CRect&, UTF8StringPtr utf8Text)
{
    tooltips.push_back(utf8Text ? utf8Text : "");
    tooltipVisible = true;
    return true;
}

bool RecordingPlatformFrame::hideTooltip()
{
    ++hideTooltipCount;
    tooltipVisible = false;
    return true;
}

IPlatformTextEdit* RecordingPlatformFrame::createPlatformTextEdit(IPlatformTextEditCallback* editCallback)
{
    ++textEditCount;
    // A new field replaces textEdit without deleting the old one; textEditCount counts every
    // creation.
    textEdit = new FakeTextEdit(this, editCallback);
    return textEdit;
}

IPlatformOptionMenu* RecordingPlatformFrame::createPlatformOptionMenu()
{
    return new FakeOptionMenu(this);
}

COffscreenContext* RecordingPlatformFrame::createOffscreenContext(CCoord width, CCoord height)
{
    CBitmap* const bitmap = new CBitmap(width, height);
    RecordingDrawContext* const context = new RecordingDrawContext(bitmap);
    // This drops the reference that new gave, so the bitmap outlives this call only if the context
    // took a reference of its own.
    bitmap->release();
    return context;
}

int32 RecordingPlatformFrame::doDrag(IDataPackage*, const CPoint&, CBitmap*)
{
    ++dragCount;
    return dragResult;
}

void RecordingPlatformFrame::setClipboard(IDataPackage* data)
{
    // The new package is retained before the old one is released, which keeps a package alive when
    // the same one is set twice; null clears the clipboard.
    if (data)
        data->retain();
    if (clipboard)
        clipboard->release();
    clipboard = data;
}

IDataPackage* RecordingPlatformFrame::getClipboard()
{
    // Each get hands the caller a reference of its own, which the caller must release.
    if (clipboard)
        clipboard->retain();
    return clipboard;
}

// ---------------------------------------------------------------------------
// RecordingPlatformFrameScope
// ---------------------------------------------------------------------------
RecordingPlatformFrameScope::RecordingPlatformFrameScope()
{
    // Keeps the creator it replaced so the destructor can put it back.
    previous = setPlatformFrameCreator(createRecordingFrame);
    gActiveScope = this;
}

RecordingPlatformFrameScope::~RecordingPlatformFrameScope()
{
    setPlatformFrameCreator(previous);
    if (gActiveScope == this)
        gActiveScope = nullptr;
}

} // namespace LatticeTest
