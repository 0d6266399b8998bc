#include "host/EditorSession.h"

#include "host/EditorScript.h"

#include "common/objc/Cocoa.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>

using axo::objc::sel;
using axo::objc::send;

EditorSession::EditorSession() = default;

EditorSession::~EditorSession()
{
    close();
}

bool EditorSession::open(HostedInstrument& hosted, std::string& error)
{
    if (isOpen()) {
        error = "the editor is already open";
        return false;
    }
    if ((hosted.flags() & kAxoFlagHasEditor) == 0) {
        error = "the instrument has no editor";
        return false;
    }
    AxoEditorRect* rect = nullptr;
    if (hosted.request(kAxoRequestEditorGetRect, 0, 0, &rect) == 0 || rect == nullptr) {
        error = "the instrument's editor gives no size (request 13 answered nothing)";
        return false;
    }
    const int w = int(rect->right) - int(rect->left);
    const int h = int(rect->bottom) - int(rect->top);
    if (w <= 0 || h <= 0) {
        error = "the instrument's editor is empty (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return false;
    }

    const axo::standin::AutoreleasePoolScope pool;
    axo::standin::HostWindowOptions options;
    options.size = CGSize {CGFloat(w), CGFloat(h)};
    options.topLeft = CGPoint {0, 0};
    options.flippedContent = false;
    hostWindow = axo::standin::makeHostWindow(options);
    send<void>(hostWindow, sel("setReleasedWhenClosed:"), NO);
    instrument = &hosted;
    editorWidth = w;
    editorHeight = h;

    id content = send<id>(hostWindow, sel("contentView"));
    if (hosted.request(kAxoRequestEditorOpen, 0, 0, content) == 0) {
        error = "the instrument's editor refused to open (request 14 answered 0)";
        instrument = nullptr;
        send<void>(hostWindow, sel("release"));
        hostWindow = nil;
        return false;
    }

    CFRunLoopTimerContext context {0, this, nullptr, nullptr, nullptr};
    const double period = kIdlePeriodMilliseconds / 1000.0;
    idleTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + period, period, 0, 0, &idleTimerFired,
                                     &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), idleTimer, kCFRunLoopCommonModes);
    return true;
}

void EditorSession::close()
{
    if (!isOpen())
        return;
    const axo::standin::AutoreleasePoolScope pool;
    if (instrument != nullptr && instrument->isOpen())
        instrument->request(kAxoRequestEditorClose);
    if (idleTimer != nullptr) {
        CFRunLoopTimerInvalidate(idleTimer);
        CFRelease(idleTimer);
        idleTimer = nullptr;
    }
    send<void>(hostWindow, sel("orderOut:"), nil);
    send<void>(hostWindow, sel("release"));
    hostWindow = nil;
    instrument = nullptr;
}

void EditorSession::idleTimerFired(CFRunLoopTimerRef, void* info)
{
    static_cast<EditorSession*>(info)->idle();
}

void EditorSession::idle()
{
    const axo::standin::AutoreleasePoolScope pool;
    if (instrument != nullptr && instrument->isOpen())
        instrument->request(kAxoRequestEditorIdle);
}

void EditorSession::display()
{
    if (!isOpen())
        return;
    idle();
    const axo::standin::AutoreleasePoolScope pool;
    axo::standin::displayWindow(hostWindow);
}

bool EditorSession::writeSnapshot(const std::string& path, std::string& error)
{
    if (!isOpen()) {
        error = "no editor is open";
        return false;
    }
    display();
    if (!axo::standin::writeWindowPNG(hostWindow, path)) {
        error = "cannot write the snapshot '" + printableScriptText(path) + "'";
        return false;
    }
    return true;
}
