// An instrument's editor opened in a host window of the headless display, as
// a host opens it: request 13 for the rectangle, a window of that size with
// an unflipped content view, request 14 with that view, and a repeating
// run-loop timer that sends request 19 every kIdlePeriodMilliseconds. Closing
// sends request 15, invalidates the timer and releases the window; all of
// this must happen before the instrument and then its bundle go, since the
// bundle disposes its view classes at unload. Each call into the editor runs
// in its own autorelease pool, so that the sessions of several instruments
// may open and close in any order.
#pragma once

#include "host/EditorScript.h"
#include "host/HostedInstrument.h"

#include <CoreFoundation/CFRunLoop.h>
#include <objc/objc.h>

#include <deque>
#include <string>
#include <vector>

class EditorSession
{
public:
    static constexpr double kIdlePeriodMilliseconds = 20.0;

    EditorSession();
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // False with a one-line reason: no editor, no rectangle (request 13
    // answers 0, an empty one or one not there to read), one past the bitmap
    // bounds, or request 14 answers 0.
    bool open(HostedInstrument& instrument, std::string& error);
    void close();
    bool isOpen() const { return hostWindow != nil; }

    // The host window (nil while closed) and the editor's size in points.
    id window() const { return hostWindow; }
    int width() const { return editorWidth; }
    int height() const { return editorHeight; }

    // One request 19 now, as the timer sends it.
    void idle();
    // Idles the editor, then runs the window's display pass.
    void display();
    // Idles twice, displays and writes the window's pixels to a PNG file; false with
    // a reason (a name not ending .png, a folder that cannot take it). The
    // picture goes beside the target and is renamed over it, as audio is.
    bool writeSnapshot(const std::string& path, std::string& error);

    // One step of an event script, as a user or the host makes it; false
    // with a reason (a parameter the instrument lacks, a snapshot it cannot
    // write, a menu that opened and in which its answer chose nothing).
    bool run(const EditorScriptStep& step, std::string& error);
    // Every step in order, then no menu answer may be left unused; false with
    // "line N: why" at the first failure.
    bool runScript(const std::vector<EditorScriptStep>& steps, std::string& error);

private:
    bool runEvent(const EditorScriptStep& step, std::string& error);
    // False with a reason when a menu that opened chose nothing by its answer.
    bool menusAnswered(std::string& error);

    static void idleTimerFired(CFRunLoopTimerRef timer, void* info);

    HostedInstrument* instrument = nullptr;
    id hostWindow = nil;
    CFRunLoopTimerRef idleTimer = nullptr;
    int editorWidth = 0;
    int editorHeight = 0;
    std::deque<int> menuAnswerLines;  // of the answers given and not used yet
};

// Whether a file name ends .png, in any letter case.
bool namesPngFile(const std::string& path);

