// The event script of 'axohost editor': UTF-8 text, one step per line (lines
// end with LF, CR LF or CR; a byte-order mark may open it), '#' starts a
// comment, lines of blanks and tabs are skipped; words are split at blanks
// and tabs, and any other line must be a step. Points are in the editor window's
// top-left coordinates (x right, y down). Buttons: left (default), right,
// middle. Modifiers: names joined by '+' (shift, control, option, command),
// e.g. "shift+command".
//
//   down X Y [BUTTON] [MODIFIERS]      press a button
//   drag X Y [BUTTON] [MODIFIERS]      move with the button held
//   up X Y [BUTTON] [MODIFIERS]        release it
//   click X Y [BUTTON] [MODIFIERS] [double]
//   move X Y                           move without a button (none held)
//   wheel X Y DX DY                    scroll at a point
//   key KEY [KEYCODE] [MODIFIERS]      press and release a key: one character,
//                                      or return, tab, escape, delete, space,
//                                      left, right, up, down, home, end,
//                                      pageup, pagedown, f1 ... f12
//   type TEXT                          the rest of the line, typed
//   idle MS                            let MS milliseconds of the clock pass
//   param INDEX VALUE                  the host sets a parameter (0 to 1)
//   menu TITLE[/TITLE...]              answer for the next pop-up menu: the
//                                      rest of the line after one blank,
//                                      matched exactly; one that chooses
//                                      nothing, or that no menu uses, fails
//   menu cancel                        the next pop-up menu is cancelled
//   panel ok PATH...                   answer for the next open or save panel
//   panel cancel
//   snapshot FILE.png                  write the window's pixels
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorScriptStep
{
    enum class Kind
    {
        kDown,
        kDrag,
        kUp,
        kClick,
        kMove,
        kWheel,
        kKey,
        kType,
        kIdle,
        kParam,
        kMenu,
        kMenuCancel,
        kPanel,
        kSnapshot,
    };
    Kind kind;
    int line = 0;
    double x = 0, y = 0;      // points
    int button = 0;           // 0 left, 1 right, 2 middle
    uint32_t modifiers = 0;   // Carbon's bits: command 0x100, shift 0x200, option 0x800, control 0x1000
    int clickCount = 1;
    double deltaX = 0, deltaY = 0;
    std::string text;         // key characters, typed text, snapshot path
    int keyCode = -1;         // -1: from the key's name
    double milliseconds = 0;
    int32_t parameter = 0;
    float value = 0;
    std::vector<std::string> items;  // menu titles, panel paths
    bool accept = false;             // panel ok
};

// False with "line N: why" in `error` at the first line it cannot read
// (also a line that is not UTF-8).
bool parseEditorScript(const std::string& text, std::vector<EditorScriptStep>& steps, std::string& error);

