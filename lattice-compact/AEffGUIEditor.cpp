/*
 * Binds a host editor to a compact frame. Construction finds the plug-in bundle from the path of
 * the loaded binary and publishes it in pluginBundle for bitmap loading. Host requests for
 * drawing, clicks, keys and the wheel are passed to frame, and each does nothing or answers false
 * until a derived editor has set frame. pumpIdle paces idle passes on a millisecond clock, and the
 * inIdle flag keeps idle from re-entering the frame while the host is asked for idle time.
 * Parameter edit brackets reach the host only for tags inside the effect's parameter range.
 */
#include "lattice-compact/AEffGUIEditor.h"

#include "lattice-compact/CBitmap.h"
#include "lattice-compact/CDrawContext.h"
#include "lattice-compact/CFrame.h"
#include "plugin-interface/AudioEffectX.h"

#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>

namespace Lattice {

bool bundleFolderFromExecutablePath(const std::string& executable, std::string& folder)
{
    // Each of the three passes erases from the last '/' onward, so "/L/X.bundle/Contents/MacOS/X"
    // becomes ".../MacOS", then ".../Contents", then "/L/X.bundle".
    std::string path = executable;
    for (int cut = 0; cut < 3; ++cut) {
        const std::string::size_type slash = path.rfind('/');
        if (slash == std::string::npos)
            return false;
        path.erase(slash);
    }
    folder = path;
    return true;
}

uint32_t editorMilliseconds() { return uint32_t(uint32_t(TickCount()) * 1000u) / 60u; }

} // namespace Lattice

using namespace Lattice;

namespace {

// Any address inside this code: dladdr then names the bundle that holds it.
void bundleAnchor() {}

const char* ownExecutablePath()
{
    Dl_info info = {};
    // dladdr answers 0 when the address lies in no loaded image; the editor then gets a null path
    // and findBundle leaves the bundle unset.
    if (dladdr(reinterpret_cast<void*>(&bundleAnchor), &info) == 0)
        return nullptr;
    return info.dli_fname;
}

} // namespace

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffGUIEditor(owner, ownExecutablePath()) {}

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner, const char* executablePath) : AEffEditor(owner)
{
    if (effect)
        effect->setEditor(this);
    systemWindow = nullptr;
    // Starting from the current time makes the first pumpIdle see a gap of at least 100 ms, so it
    // runs a pass at once.
    nextIdleTicks = editorMilliseconds();
    findBundle(executablePath);
}

void AEffGUIEditor::findBundle(const char* executablePath)
{
    if (executablePath == nullptr)
        return;
    std::string folder;
    if (!bundleFolderFromExecutablePath(executablePath, folder)) {
        std::fputs("Could not determine bundle location.\n", stdout);
        return;
    }
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(folder.c_str()), CFIndex(folder.size()), true);
    if (!url)
        return;
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    // A failed lookup leaves another editor's reference in place.
    if (bundle) {
        pluginBundle = bundle;
        // ownsBundle is set only here, so the destructor releases only a bundle that this editor
        // created.
        ownsBundle = true;
    }
}

AEffGUIEditor::~AEffGUIEditor()
{
    if (!ownsBundle)
        return;
    // What is released is whatever pluginBundle holds at that moment.
    if (CFBundleRef const bundle = pluginBundle.load())
        CFRelease(bundle);
}

bool AEffGUIEditor::getEditorRect(AxoEditorRect** where)
{
    *where = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow)
{
    // Only the parent is recorded; a derived open builds the frame and gives its own answer.
    systemWindow = parentWindow;
    return false;
}

void AEffGUIEditor::idle()
{
    // inIdle is true only while pumpIdle asks the host for idle time, so a host that calls idle
    // back from that request does not run the frame's idle a second time.
    if (!inIdle && frame)
        frame->idle();
}

namespace {

bool sendKey(CFrame* frame, AxoKeyCode& key, bool down)
{
    if (!frame)
        return false;
    KeyCodeRecord record;
    record.character = int64_t(key.character);
    record.virtualKey = key.virtualKey;
    record.modifiers = key.modifiers;
    // Only a positive answer from the frame counts as handled; 0 or a negative answer leaves the
    // key to the host.
    return (down ? frame->onKeyDown(record) : frame->onKeyUp(record)) > 0;
}

} // namespace

bool AEffGUIEditor::onKeyDown(AxoKeyCode& key) { return sendKey(frame, key, true); }

bool AEffGUIEditor::onKeyUp(AxoKeyCode& key) { return sendKey(frame, key, false); }

bool AEffGUIEditor::onWheel(float distance)
{
    if (!frame)
        return false;
    // A draw context is made only to read its offset; the wheel goes to the point that undoes that
    // offset, with the current mouse buttons, and the context is then released.
    CDrawContext* context = frame->createDrawContext();
    CPoint where(-context->offset.x, -context->offset.y);
    const bool handled = frame->onWheel(where, distance, frame->currentMouseButtons());
    context->release();
    return handled;
}

bool AEffGUIEditor::setKnobDragStyle(int32_t style)
{
    gKnobDragStyle = int64_t(style);
    return true;
}

void AEffGUIEditor::draw(AxoEditorRect* hostRect)
{
    if (!frame)
        return;
    CRect area;
    if (hostRect) {
        // The corners are sorted, so a host rect given right to left or bottom to top still works:
        // left 50 and right 10 become the span 10..50.
        area = CRect(std::min(hostRect->left, hostRect->right), std::min(hostRect->top, hostRect->bottom),
                     std::max(hostRect->left, hostRect->right), std::max(hostRect->top, hostRect->bottom));
    } else {
        area = frame->getViewSizeRef();
    }
    CDrawContext* context = frame->createDrawContext();
    frame->drawRect(context, area);
    context->release();
}

bool AEffGUIEditor::mouseClick(int32_t x, int32_t y)
{
    if (!frame)
        return false;
    CDrawContext* context = frame->createDrawContext();
    CPoint where(x, y);
    frame->trackMouse(context, where, kReadCurrentButtons);
    context->release();
    // Answers true whenever a frame exists, whatever the tracking did.
    return true;
}

void AEffGUIEditor::pumpIdle()
{
    // Time since the last pass as a wrapping 32-bit difference: across the
    // clock's wrap it comes out huge, so the pass runs instead of stalling.
    uint64_t now = editorMilliseconds();
    // sinceLast is the time since the last pass, because nextIdleTicks holds that pass's time plus
    // 100. For example, a pass at 1000 sets 1100; at 1060 sinceLast is 60, so events run for 4 ms,
    // 64 clears the 50 ms floor, and the pass runs.
    uint32_t sinceLast = uint32_t(now + 100 - nextIdleTicks);
    if (sinceLast < 100) {
        RunCurrentEventLoop(0.004);
        now += 4;
        sinceLast += 4;
        // Below the floor (30 becoming 34, say) the call only serviced events, and the next call
        // decides again.
        if (sinceLast < 50)
            return;
    }
    idle();
    // The stored time includes the 4 ms added when events were run, so the next gap is counted
    // from after that wait.
    nextIdleTicks = now + 100;
    inIdle = true;
    if (effect)
        effect->requestHostIdle();
    inIdle = false;
}

int64_t AEffGUIEditor::getKnobDragStyle() { return gKnobDragStyle; }

namespace {

// A control's tag is a host parameter only inside the effect's range; other
// tags (switches, splash areas) must not reach the host as edits.
AudioEffectX* editTarget(AudioEffect* effect, int64_t index)
{
    auto* extended = dynamic_cast<AudioEffectX*>(effect);
    // The range check also makes the later int32 cast exact. With parameterCount 8, tags 0..7
    // reach the host, and tags 8 and -1 do not.
    if (!extended || index < 0 || index >= extended->getHostRecord()->parameterCount)
        return nullptr;
    return extended;
}

} // namespace

void AEffGUIEditor::beginEdit(int64_t index)
{
    if (auto* extended = editTarget(effect, index))
        extended->beginParameterEdit(int32_t(index));
}

void AEffGUIEditor::endEdit(int64_t index)
{
    if (auto* extended = editTarget(effect, index))
        extended->endParameterEdit(int32_t(index));
}
