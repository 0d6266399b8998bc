/*
 * Opens an instrument's editor in a host window, drives it with script steps, and closes it again.
 * open checks the instrument's flags and editor size, makes the window, and asks the instrument to
 * open into the window's content view. It then starts a repeating run-loop timer that calls idle
 * and shows the window. run dispatches one step and queues each menu answer's script line in
 * menuAnswerLines. After every step, menusAnswered pairs those lines with the menus the display
 * reports. run, display and writeSnapshot do nothing useful until open has succeeded, and close
 * undoes open in the reverse order.
 */
#include "host/EditorSession.h"

#include "common/BitmapBounds.h"
#include "common/objc/Cocoa.h"
#include "host/MessageText.h"
#include "host/ReplacementFile.h"

#include <cctype>

#include <AxoStandin/Clock.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/Modal.h>
#include <AxoStandin/ObjC.h>

using axo::objc::sel;
using axo::objc::send;

EditorSession::EditorSession() = default;

EditorSession::~EditorSession()
{
    // Closing here stops the timer and releases the window, so a session that goes out of scope
    // leaves no callback pointing at it.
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
    AxoEditorRect rect {};
    if (!hosted.editorRect(rect, error))
        return false;
    // Each edge is converted to int before subtracting, so left 300 and right 100 give -200, which
    // the next check refuses.
    const int w = int(rect.right) - int(rect.left);
    const int h = int(rect.bottom) - int(rect.top);
    if (w <= 0 || h <= 0) {
        error = "the instrument's editor is empty (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return false;
    }
    // The window's pixels are allocated by this size, held to what any bitmap may take.
    if (!axo::isWithinBitmapBounds(w, h)) {
        error = "the instrument's editor is " + std::to_string(w) + " x " + std::to_string(h) +
                ", larger than a window this host opens (" + std::to_string(axo::kMaxBitmapSide) +
                " a side, " + std::to_string(axo::kMaxBitmapPixels) + " points in all)";
        return false;
    }

    const axo::standin::AutoreleasePoolScope pool;
    axo::standin::HostWindowOptions options;
    options.size = CGSize {CGFloat(w), CGFloat(h)};
    options.topLeft = CGPoint {0, 0};
    options.flippedContent = false;
    hostWindow = axo::standin::makeHostWindow(options);
    // close releases the window itself, so the window must not also release itself when it is
    // ordered out.
    send<void>(hostWindow, sel("setReleasedWhenClosed:"), NO);
    instrument = &hosted;
    editorWidth = w;
    editorHeight = h;

    id content = send<id>(hostWindow, sel("contentView"));
    // If the instrument refuses, the fields set above are reset and the window released, leaving
    // the session as it was before open.
    if (hosted.request(kAxoRequestEditorOpen, 0, 0, content) == 0) {
        error = "the instrument's editor refused to open (request 14 answered 0)";
        instrument = nullptr;
        send<void>(hostWindow, sel("release"));
        hostWindow = nil;
        return false;
    }

    // The timer's info is this session's address, so the session must stay at that address until
    // close invalidates the timer.
    CFRunLoopTimerContext context {0, this, nullptr, nullptr, nullptr};
    const double period = kIdlePeriodMilliseconds / 1000.0;
    // The first fire comes one period from now and then one each period after. Common modes keep
    // it firing while the run loop is in a tracking or modal mode too.
    idleTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + period, period, 0, 0, &idleTimerFired,
                                     &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), idleTimer, kCFRunLoopCommonModes);
    // A host shows the window it opened the editor in: it is drawn before the
    // user can touch it.
    axo::standin::displayWindow(hostWindow);
    return true;
}

void EditorSession::close()
{
    if (!isOpen())
        return;
    const axo::standin::AutoreleasePoolScope pool;
    // The instrument is told first, while its window still exists, and only if the instrument
    // itself is still open.
    if (instrument != nullptr && instrument->isOpen())
        instrument->request(kAxoRequestEditorClose);
    if (idleTimer != nullptr) {
        // Invalidating removes the timer from the run loop before the last reference is dropped,
        // so it cannot fire into a closed session.
        CFRunLoopTimerInvalidate(idleTimer);
        CFRelease(idleTimer);
        idleTimer = nullptr;
    }
    send<void>(hostWindow, sel("orderOut:"), nil);
    send<void>(hostWindow, sel("release"));
    hostWindow = nil;
    instrument = nullptr;
}

// A static trampoline for the C timer callback that recovers the session from the timer's info
// pointer.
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
    // Idles first so the editor can mark what changed before the window is drawn.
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
    if (!namesPngFile(path)) {
        error = "a snapshot is a PNG file, so its name must end .png, not " + quoted(path);
        return false;
    }
    // An editor may draw at one idle what it took from the instrument at the
    // one before, so the picture follows two.
    idle();
    display();
    // Encoded in memory, so that a failed write can say why.
    const std::vector<uint8_t> png = axo::standin::windowPNG(hostWindow);
    // An empty result means encoding failed, reported before any file is touched.
    if (png.empty()) {
        error = "cannot encode the snapshot " + quoted(path);
        return false;
    }
    return writeWholeFile(path, png, error, "the snapshot");
}

bool namesPngFile(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // The leaf must be longer than ".png" itself, so "dir/.png" is refused. The test ignores case,
    // so "shots/A.PNG" passes.
    if (leaf.size() <= 4)
        return false;
    std::string extension = leaf.substr(leaf.size() - 4);
    for (char& letter : extension)
        letter = char(std::tolower(static_cast<unsigned char>(letter)));
    return extension == ".png";
}

bool EditorSession::run(const EditorScriptStep& step, std::string& error)
{
    using Kind = EditorScriptStep::Kind;
    if (!isOpen()) {
        error = "no editor is open";
        return false;
    }
    switch (step.kind) {
    case Kind::kIdle:
        axo::standin::runFor(step.milliseconds);
        break;
    case Kind::kParam:
        // The parser allows only a nonnegative index, so only the upper bound is checked here.
        if (step.parameter >= instrument->parameterCount()) {
            error = "the instrument has no parameter " + std::to_string(step.parameter);
            return false;
        }
        instrument->setParameter(step.parameter, step.value);
        break;
    case Kind::kMenu:
        axo::standin::scriptMenuChoiceByTitles(step.items);
        // The script line is queued so a menu that ignores this answer, or an answer no menu uses,
        // can be reported at its own line.
        menuAnswerLines.push_back(step.line);
        break;
    case Kind::kMenuCancel:
        axo::standin::scriptMenuCancel();
        menuAnswerLines.push_back(step.line);
        break;
    case Kind::kPanel:
        // Panel answers are not queued, so an unused panel answer is not reported.
        axo::standin::scriptPanelAnswer(step.accept ? 1 : 0, step.items);
        break;
    case Kind::kSnapshot:
        if (!writeSnapshot(step.text, error))
            return false;
        break;
    default:
        if (!runEvent(step, error))
            return false;
        break;
    }
    // As the platform's run loop does after each event or timer: whatever the
    // step marked dirty is drawn before the next one, so a control reads what
    // the window shows.
    if (isOpen()) {
        const axo::standin::AutoreleasePoolScope pool;
        axo::standin::displayWindow(hostWindow);
    }
    return menusAnswered(error);
}

bool EditorSession::runScript(const std::vector<EditorScriptStep>& steps, std::string& error)
{
    for (const EditorScriptStep& step : steps) {
        if (!run(step, error)) {
            // Errors from run carry no line, so the step's script line is prefixed here.
            error = "line " + std::to_string(step.line) + ": " + error;
            return false;
        }
    }
    // The oldest answer still queued after the last step is the one reported.
    if (!menuAnswerLines.empty()) {
        error = "line " + std::to_string(menuAnswerLines.front()) +
                ": the menu answer was not used (no pop-up menu opened after it)";
        return false;
    }
    return true;
}

// Mouse, wheel and keys as a user makes them, through the display's harness.
bool EditorSession::runEvent(const EditorScriptStep& step, std::string& error)
{
    using Kind = EditorScriptStep::Kind;
    const CGPoint point {CGFloat(step.x), CGFloat(step.y)};
    switch (step.kind) {
    case Kind::kDown:
        axo::standin::mouseDown(hostWindow, point, step.button, step.modifiers);
        return true;
    case Kind::kDrag:
        axo::standin::mouseDragged(hostWindow, point, step.button, step.modifiers);
        return true;
    case Kind::kUp:
        axo::standin::mouseUp(hostWindow, point, step.button, step.modifiers);
        return true;
    case Kind::kClick:
        // A double click is two, the second counting up by the platform's rule.
        for (int i = 0; i < step.clickCount; ++i)
            axo::standin::click(hostWindow, point, step.button, step.modifiers);
        return true;
    case Kind::kMove:
        axo::standin::mouseMoved(hostWindow, point, step.modifiers);
        return true;
    case Kind::kWheel:
        axo::standin::scrollWheel(hostWindow, point, step.deltaX, step.deltaY, step.modifiers);
        return true;
    case Kind::kKey: {
        axo::standin::KeyPress press;
        press.characters = step.text;
        // A negative key code is sent as 0.
        press.keyCode = static_cast<unsigned short>(step.keyCode < 0 ? 0 : step.keyCode);
        press.carbonModifiers = step.modifiers;
        axo::standin::key(press);
        return true;
    }
    case Kind::kType:
        axo::standin::type(step.text);
        return true;
    default:
        error = "not an event step";
        return false;
    }
}

bool EditorSession::menusAnswered(std::string& error)
{
    // The display uses the answers in the order given, one per menu shown.
    for (const axo::standin::MenuRecord& menu : axo::standin::takeMenuRecords()) {
        if (menuAnswerLines.empty())
            continue;
        const int line = menuAnswerLines.front();
        menuAnswerLines.pop_front();
        // The rfind at position 0 is a prefix test, so any outcome beginning "chose " counts as
        // used.
        if (menu.outcome == "cancelled" || menu.outcome.rfind("chose ", 0) == 0)
            continue;
        error = "the menu answer of line " + std::to_string(line) + " chose nothing in the menu that opened (" +
                clipped(menu.outcome) + "; titles match exactly, blanks included)";
        return false;
    }
    return true;
}
