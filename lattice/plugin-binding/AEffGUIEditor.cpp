/*
 * Binds a CFrame-based editor to its AudioEffectX and keeps track of which plug-in bundle the
 * process shows. Each editor looks up its bundle when it is built, using a test finder if one is
 * set and otherwise the path of the loaded image. It then joins a list of live editors, guarded by
 * a mutex, which decides whose bundle Lattice::pluginBundle borrows. Host requests (keys, wheel,
 * draw, idle) reach the frame only while one exists. Frame requests (idle pump, knob style, edit
 * gestures, resizing) go back to the effect. pumpIdle rations redraws on the 60-per-second tick
 * clock, converted to milliseconds.
 */
#include "lattice/plugin-binding/AEffGUIEditor.h"

#include "lattice/core/CDrawContext.h"
#include "lattice/core/CFrame.h"
#include "lattice/platform/mac/MacGlobals.h"
#include "plugin-interface/AudioEffectX.h"

#include <Carbon/Carbon.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

using namespace Lattice;

int32 gKnobDragStyle = 0;

namespace {

constexpr int kBundleLevelsAboveBinary = 3;   // NAME.bundle/Contents/MacOS/binary
// Must stay in step with kEventLoopWait (4 ms): after waiting this long, pumpIdle advances its
// clock reading by that constant instead of reading the clock again.
constexpr double kEventLoopWaitSeconds = 0.004;

// Null means findPluginBundle is used; only setPluginBundleFinder changes it.
PluginBundleFinder bundleFinder = nullptr;

// Live editors in construction order: the one whose bundle the process
// shows goes, another live editor's bundle takes its place. Instances (and
// their editors) are made and deleted on any threads: the list and the
// choice of pluginBundle change only under liveEditorsLock.
std::vector<AEffGUIEditor*>& liveEditors()
{
    // A function-local static is built on first use, so an editor constructed during another
    // file's static initialisation still finds the list ready.
    static std::vector<AEffGUIEditor*> editors;
    return editors;
}
std::mutex liveEditorsLock;

uint64_t nowMilliseconds()
{
    // Widened to 64 bits before multiplying, so the product cannot overflow: 120 ticks give 120000
    // / 60 = 2000 ms.
    return uint64_t(TickCount()) * 1000u / 60u;
}

} // namespace

namespace Lattice {

CFBundleRef bundleAboveExecutable(const char* executablePath)
{
    if (executablePath == nullptr)
        return nullptr;
    std::string path = executablePath;
    // Drops the last three path components: "/A/X.bundle/Contents/MacOS/bin" becomes
    // "/A/X.bundle".
    for (int level = 0; level < kBundleLevelsAboveBinary; ++level) {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            std::fputs("Could not determine bundle location.\n", stdout);
            return nullptr;
        }
        path.erase(slash);
    }
    // The final true marks the path as a directory; the URL is released right after
    // CFBundleCreate, whose bundle reference passes to the caller.
    CFURLRef const url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), true);
    if (url == nullptr)
        return nullptr;
    CFBundleRef const found = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return found;
}

CFBundleRef findPluginBundle()
{
    Dl_info info;
    // dladdr on one of this code's own functions names the image that holds it, which is the
    // plug-in binary rather than the host.
    if (dladdr(reinterpret_cast<void*>(&findPluginBundle), &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    return bundleAboveExecutable(info.dli_fname);
}

void setPluginBundleFinder(PluginBundleFinder finder)
{
    bundleFinder = finder;
}

} // namespace Lattice

AEffGUIEditor::AEffGUIEditor(AudioEffectX* owner) : AEffEditor(owner)
{
    // Without an effect the editor is still built and listed, but hostEffect answers null and the
    // edit and resize requests do nothing.
    if (effect)
        effect->setEditor(this);
    systemWindow = nullptr;
    // The first pumpIdle call therefore finds an idle already due.
    nextIdleTime = nowMilliseconds();

    // The lookup runs before the lock is taken, so a slow filesystem lookup does not hold up other
    // threads' editors.
    bundle = bundleFinder ? bundleFinder() : findPluginBundle();
    const std::lock_guard<std::mutex> hold(liveEditorsLock);
    if (bundle) {
        // The newest editor that found a bundle becomes the one shown; pluginBundle borrows this
        // editor's reference and takes none of its own.
        pluginBundle = bundle;
    } else if (pluginBundle) {
        // A failed lookup shares the bundle already held instead of dropping it.
        bundle = pluginBundle;
        CFRetain(bundle);
    }
    liveEditors().push_back(this);
}

AEffGUIEditor::~AEffGUIEditor()
{
    const std::lock_guard<std::mutex> hold(liveEditorsLock);
    std::vector<AEffGUIEditor*>& editors = liveEditors();
    // Removed before choosing a successor, so this editor cannot pick itself.
    editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
    if (bundle) {
        if (pluginBundle == bundle) {
            // The process keeps showing a bundle only while an editor holds it.
            pluginBundle = nullptr;
            // The successor is the earliest-built remaining editor that holds a bundle; when none
            // does, pluginBundle stays null.
            for (AEffGUIEditor* other : editors) {
                if (other->bundle) {
                    pluginBundle = other->bundle;
                    break;
                }
            }
        }
        // Released only after pluginBundle has stopped pointing at it.
        CFRelease(bundle);
        bundle = nullptr;
    }
    if (editors.empty())
        pluginBundle = nullptr;
}

AudioEffectX* AEffGUIEditor::hostEffect() const
{
    return static_cast<AudioEffectX*>(effect);
}

bool AEffGUIEditor::getEditorRect(AxoEditorRect** rectangle)
{
    if (rectangle)
        *rectangle = &rect;
    return true;
}

bool AEffGUIEditor::open(void* window)
{
    AEffEditor::open(window);
    return false;
}

void AEffGUIEditor::idle()
{
    // inIdle is true only while requestHostIdle runs inside pumpIdle, so a host that calls idle()
    // from there skips the frame redraw instead of re-entering it.
    if (!inIdle && frame)
        frame->idle();
}

bool AEffGUIEditor::onKeyDown(AxoKeyCode& key)
{
    // Only a positive answer from the frame counts as handled.
    return frame && frame->onKeyDown(key) > 0;
}

bool AEffGUIEditor::onKeyUp(AxoKeyCode& key)
{
    return frame && frame->onKeyUp(key) > 0;
}

bool AEffGUIEditor::onWheel(float distance)
{
    if (!frame)
        return false;
    CPoint where;
    frame->currentMouseLocation(where);
    const CButtonState buttons = frame->currentMouseButtons();
    return frame->onWheel(where, distance, buttons);
}

bool AEffGUIEditor::setKnobDragStyle(int32_t style)
{
    gKnobDragStyle = style;
    return true;
}

void AEffGUIEditor::draw(AxoEditorRect* area)
{
    if (!frame)
        return;
    CRect update;
    if (area) {
        // Corners given in either order are normalised: left 50, right 10 becomes left 10, right
        // 50.
        update.left = std::min(area->left, area->right);
        update.right = std::max(area->left, area->right);
        update.top = std::min(area->top, area->bottom);
        update.bottom = std::max(area->top, area->bottom);
    } else {
        // Without an area the whole frame is redrawn.
        frame->getSize(update);
    }
    if (CDrawContext* const context = frame->createDrawContext()) {
        frame->drawRect(context, update);
        context->release();
    }
}

void AEffGUIEditor::pumpIdle()
{
    uint64_t now = nowMilliseconds();
    // The clock went back (or the tick count wrapped): a due time that far
    // ahead would stop the idle, so it falls due now.
    if (nextIdleTime > now + kIdleInterval)
        nextIdleTime = now;
    // Example: due at 1000 ms, called at 940: after the 4 ms wait, now is 944, and 944 + 50 <
    // 1000, so it returns. Called at 960: now becomes 964, 1014 is not below 1000, so it idles and
    // the next idle falls due at 1064.
    if (now < nextIdleTime) {
        RunCurrentEventLoop(kEventLoopWaitSeconds);
        now += kEventLoopWait;
        if (now + kIdleEarlyMargin < nextIdleTime)
            return;
    }
    idle();
    nextIdleTime = now + kIdleInterval;
    // inIdle brackets only the host call, which is where a nested idle() would come from.
    inIdle = true;
    if (effect)
        effect->requestHostIdle();
    inIdle = false;
}

int32 AEffGUIEditor::getKnobDragStyle()
{
    return gKnobDragStyle;
}

bool AEffGUIEditor::setEditorSize(const CRect& newSize)
{
    AudioEffectX* const owner = hostEffect();
    if (owner && owner->askHostSupports("sizeWindow"))
        return owner->resizeEditorWindow(int32(newSize.right - newSize.left), int32(newSize.bottom - newSize.top));
    return true;
}

void AEffGUIEditor::beginEdit(int32 index)
{
    if (AudioEffectX* const owner = hostEffect())
        owner->beginParameterEdit(index);
}

void AEffGUIEditor::endEdit(int32 index)
{
    if (AudioEffectX* const owner = hostEffect())
        owner->endParameterEdit(index);
}
