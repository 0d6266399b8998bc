// Index of this file:
//   words      numbers, modifier keys, buttons and keys as a step names them
//   steps      a line read into one step
//   script     a whole script, line by line
#include "host/EditorScript.h"

#include "host/FileBytes.h"
#include "host/MessageText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

// ===========================================================================
// words
// ===========================================================================
namespace {

using Kind = EditorScriptStep::Kind;

// Carbon's modifier bits, as the display's harness takes them.
constexpr uint32_t kCommandKey = 0x100;
constexpr uint32_t kShiftKey = 0x200;
constexpr uint32_t kOptionKey = 0x800;
constexpr uint32_t kControlKey = 0x1000;

// The largest sensible numbers: a point far outside any editor, a wait of a
// day of clock time.
constexpr double kLargestCoordinate = 100000.0;
constexpr double kLargestWait = 24.0 * 3600.0 * 1000.0;

bool readNumber(const std::string& token, double limit, double& value)
{
    if (token.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value) && std::fabs(value) <= limit;
}

bool readModifiers(const std::string& token, uint32_t& flags)
{
    flags = 0;
    std::stringstream parts(token);
    std::string name;
    while (std::getline(parts, name, '+')) {
        if (name == "shift")
            flags |= kShiftKey;
        else if (name == "control" || name == "ctrl")
            flags |= kControlKey;
        else if (name == "option" || name == "alt")
            flags |= kOptionKey;
        else if (name == "command" || name == "cmd")
            flags |= kCommandKey;
        else
            return false;
    }
    return true;
}

bool readButton(const std::string& token, int& button)
{
    const char* const names[] = {"left", "right", "middle"};
    for (int i = 0; i < 3; ++i) {
        if (token == names[i]) {
            button = i;
            return true;
        }
    }
    return false;
}

// A key's characters (UTF-8) and virtual key code by its script name.
struct NamedKey
{
    const char* name;
    const char* characters;
    int keyCode;
};

constexpr NamedKey kNamedKeys[] = {
    {"return", "\r", 36},        {"tab", "\t", 48},           {"space", " ", 49},
    {"delete", "\x7F", 51},      {"escape", "\x1B", 53},      {"left", "\xEF\x9C\x82", 123},
    {"right", "\xEF\x9C\x83", 124}, {"down", "\xEF\x9C\x81", 125}, {"up", "\xEF\x9C\x80", 126},
    {"home", "\xEF\x9C\xA9", 115}, {"end", "\xEF\x9C\xAB", 119}, {"pageup", "\xEF\x9C\xAC", 116},
    {"pagedown", "\xEF\x9C\xAD", 121},
};

// F1 to F12: characters 0xF704 on, and their key codes.
constexpr int kFunctionKeyCodes[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};

bool readKey(const std::string& token, std::string& characters, int& keyCode)
{
    for (const NamedKey& key : kNamedKeys) {
        if (token == key.name) {
            characters = key.characters;
            keyCode = key.keyCode;
            return true;
        }
    }
    if (token.size() >= 2 && token[0] == 'f' && token.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int n = std::atoi(token.c_str() + 1);
        if (n < 1 || n > 12)
            return false;
        const unsigned code = 0xF704 + unsigned(n - 1);
        characters = {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
        keyCode = kFunctionKeyCodes[n - 1];
        return true;
    }
    // One character, in UTF-8.
    const unsigned char lead = static_cast<unsigned char>(token[0]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || token.size() != length)
        return false;
    characters = token;
    keyCode = 0;
    return true;
}

// ===========================================================================
// steps
// ===========================================================================
bool fail(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

bool readPoint(const std::vector<std::string>& words, EditorScriptStep& step, std::string& error)
{
    if (words.size() < 3 || !readNumber(words[1], kLargestCoordinate, step.x) ||
        !readNumber(words[2], kLargestCoordinate, step.y))
        return fail(error, words[0] + " needs a point X Y");
    return true;
}

// What may follow a mouse step's point: a button, modifiers, and for a
// click "double".
bool readMouseOptions(const std::vector<std::string>& words, EditorScriptStep& step, bool takesDouble,
                      std::string& error)
{
    for (size_t i = 3; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (readButton(word, step.button))
            continue;
        if (takesDouble && word == "double") {
            step.clickCount = 2;
            continue;
        }
        if (readModifiers(word, step.modifiers))
            continue;
        return fail(error, "unknown word " + quoted(word) + " after " + words[0] +
                               " (buttons: left, right, middle; modifiers: shift, control, option, command" +
                               (takesDouble ? "; double" : "") + ")");
    }
    return true;
}

constexpr char kBlanks[] = " \t";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The words of a line, split at blanks and tabs only: any other byte, a form
// feed or an escape among them, belongs to a word and is read (and refused)
// as one, so that a line is a step, blank or a comment and nothing else.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    for (size_t at = line.find_first_not_of(kBlanks); at != std::string::npos;
         at = line.find_first_not_of(kBlanks, at)) {
        const size_t end = line.find_first_of(kBlanks, at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return words;
}

// `line` has no blanks at either end and is not empty, so it has a verb.
bool parseLine(const std::string& line, EditorScriptStep& step, std::string& error)
{
    const std::vector<std::string> words = wordsOf(line);
    const std::string& verb = words[0];

    struct Verb
    {
        const char* name;
        Kind kind;
    };
    static constexpr Verb kMouseVerbs[] = {
        {"down", Kind::kDown}, {"drag", Kind::kDrag}, {"up", Kind::kUp}, {"click", Kind::kClick}};
    for (const Verb& v : kMouseVerbs) {
        if (verb == v.name) {
            step.kind = v.kind;
            return readPoint(words, step, error) && readMouseOptions(words, step, v.kind == Kind::kClick, error);
        }
    }
    if (verb == "move") {
        step.kind = Kind::kMove;
        if (!readPoint(words, step, error))
            return false;
        return words.size() == 3 || fail(error, "move takes only a point X Y");
    }
    if (verb == "wheel") {
        step.kind = Kind::kWheel;
        if (words.size() != 5 || !readPoint(words, step, error) ||
            !readNumber(words[3], kLargestCoordinate, step.deltaX) ||
            !readNumber(words[4], kLargestCoordinate, step.deltaY))
            return fail(error, "wheel needs X Y DX DY");
        return true;
    }
    if (verb == "key") {
        step.kind = Kind::kKey;
        if (words.size() < 2 || !readKey(words[1], step.text, step.keyCode))
            return fail(error, "key needs one character or a key name (return, tab, escape, delete, space, "
                               "left, right, up, down, home, end, pageup, pagedown, f1 to f12)");
        for (size_t i = 2; i < words.size(); ++i) {
            double code = 0;
            if (readNumber(words[i], 127, code) && code >= 0 && code == std::floor(code)) {
                step.keyCode = int(code);
                continue;
            }
            if (!readModifiers(words[i], step.modifiers))
                return fail(error, "unknown word " + quoted(words[i]) + " after key (a key code 0 to 127, or modifiers)");
        }
        return true;
    }
    if (verb == "type") {
        step.kind = Kind::kType;
        const size_t start = line.find_first_not_of(kBlanks, line.find("type") + 4);
        if (start == std::string::npos)
            return fail(error, "type needs the text to type");
        step.text = line.substr(start);
        return true;
    }
    if (verb == "idle") {
        step.kind = Kind::kIdle;
        if (words.size() != 2 || !readNumber(words[1], kLargestWait, step.milliseconds) || step.milliseconds < 0)
            return fail(error, "idle needs a number of milliseconds from 0 to " +
                                   std::to_string(int64_t(kLargestWait)));
        return true;
    }
    if (verb == "param") {
        step.kind = Kind::kParam;
        double index = 0, value = 0;
        if (words.size() != 3 || !readNumber(words[1], 1e6, index) || index < 0 || index != std::floor(index) ||
            !readNumber(words[2], 1.0, value) || value < 0)
            return fail(error, "param needs a parameter INDEX and a VALUE from 0 to 1");
        step.parameter = int32_t(index);
        step.value = float(value);
        return true;
    }
    if (verb == "menu") {
        // Titles are matched exactly: after the one blank that follows the
        // word, every blank belongs to the path ("menu   3 Saw" names "  3 Saw").
        const std::string path = line.size() > 5 ? line.substr(5) : std::string();
        if (path == "cancel") {
            step.kind = Kind::kMenuCancel;
            return true;
        }
        step.kind = Kind::kMenu;
        if (path.find_first_not_of(kBlanks) == std::string::npos)
            return fail(error, "menu needs TITLE/TITLE... or cancel");
        for (size_t at = 0;;) {
            const size_t slash = path.find('/', at);
            const std::string title = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
            if (title.empty())
                return fail(error, "menu has an empty title in its path");
            step.items.push_back(title);
            if (slash == std::string::npos)
                break;
            at = slash + 1;
        }
        return true;
    }
    if (verb == "panel") {
        step.kind = Kind::kPanel;
        if (words.size() >= 2 && words[1] == "cancel" && words.size() == 2)
            return true;
        if (words.size() < 3 || words[1] != "ok")
            return fail(error, "panel needs 'ok PATH...' or 'cancel'");
        step.accept = true;
        step.items.assign(words.begin() + 2, words.end());
        return true;
    }
    if (verb == "snapshot") {
        step.kind = Kind::kSnapshot;
        if (words.size() != 2)
            return fail(error, "snapshot needs one FILE.png");
        step.text = words[1];
        return true;
    }
    return fail(error, "unknown step " + quoted(verb));
}

// The line without its comment and surrounding blanks. A '#' inside typed
// text or a menu title would need escaping; the script has none, so '#'
// always starts a comment.
std::string withoutComment(const std::string& line)
{
    const std::string kept = line.substr(0, line.find('#'));
    const size_t first = kept.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = kept.find_last_not_of(kBlanks);
    return kept.substr(first, last - first + 1);
}

} // namespace

// ===========================================================================
// script
// ===========================================================================
bool parseEditorScript(const std::string& text, std::vector<EditorScriptStep>& steps, std::string& error)
{
    steps.clear();
    int number = 0;
    unsigned heldButtons = 0;  // one bit per button, from its down to its up
    for (const std::string& line : textLines(text)) {
        ++number;
        if (const size_t bad = firstNonUtf8Byte(line); bad != std::string::npos) {
            // The byte itself, which the message shows as \xNN.
            error = "line " + std::to_string(number) + ": not UTF-8 text (byte " + line[bad] + " at column " +
                    std::to_string(bad + 1) + ")";
            return false;
        }
        // The platform's text calls end a string at a NUL.
        if (const size_t nul = line.find('\0'); nul != std::string::npos) {
            error = "line " + std::to_string(number) + ": a NUL byte at column " + std::to_string(nul + 1);
            return false;
        }
        const std::string content = withoutComment(line);
        if (content.empty())
            continue;
        EditorScriptStep step {};
        step.line = number;
        std::string why;
        if (!parseLine(content, step, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        const unsigned button = 1u << step.button;
        if (step.kind == Kind::kDown)
            heldButtons |= button;
        if (step.kind == Kind::kUp)
            heldButtons &= ~button;
        if (step.kind == Kind::kMove && heldButtons != 0) {
            error = "line " + std::to_string(number) + ": move while a button is held (the mouse moves by drag "
                    "until its up)";
            return false;
        }
        steps.push_back(step);
    }
    return true;
}
