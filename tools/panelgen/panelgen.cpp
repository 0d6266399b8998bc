// panelgen: draws Corvina's editor from its layout table, writing the
// description "corvina.uidesc" and every bitmap it names, so that labels,
// scales and controls always sit where the description puts the controls.
//
//   panelgen LAYOUT_TABLE OUTPUT_FOLDER
//
// A malformed line stops the program with a message naming the line and exit
// status 1, before anything is written. The same table gives the same bytes
// on every run.
//
//   Palette and fixed sizes ... constants
//   Layout table .............. Item, parseTable, checkTable
//   Artwork ................... the panel, the strips and the buttons
//   Description ............... writeDescription
//   main
#include "tools/panelart/PanelArt.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace PanelArt;

namespace {

// ---------------------------------------------------------------------------
// Palette and fixed sizes
// ---------------------------------------------------------------------------
constexpr int kKnobFrames = 65;      // odd: 0.5 shows the exact centre frame
// The digits strip places digit d at d × kDigitCell, so the ten digits make a strip 100 pixels
// wide.
constexpr int kDigitCell = 10;       // the digit display's cell, fixed by its code
// This is both the digits strip's height and the height parseTable gives every digit item.
constexpr int kDigitHeight = 20;
// A selector has six rows and is drawn as six sub-images, one per lit row. Its height must divide
// by six.
constexpr int kSelectorRows = 6;
// The largest panel width or height parseTable accepts.
constexpr int kMaxExtent = 32767;
// A fixed seed makes the panel's brushing the same on every run.
constexpr uint32_t kTextureSeed = 0x43525631;

// drawFrame mixes the face colours at 0.3 to paint over the frame's line behind a title.
const Colour kFaceTop = rgb(44, 46, 51);
const Colour kFaceBottom = rgb(30, 31, 35);
const Colour kBarTop = rgb(24, 25, 28);
const Colour kBarBottom = rgb(17, 18, 20);
const Colour kLabel = rgb(222, 220, 212);
const Colour kDimLabel = rgb(150, 150, 146);
const Colour kTitle = rgb(236, 156, 58);
const Colour kScale = rgb(170, 170, 166);
const Colour kAmber = rgb(255, 170, 50);
const Colour kArc = rgb(240, 150, 40);
const Colour kWindow = rgb(14, 12, 10);

// Fonts are given as style, pixel size and extra pixels after each character.
const Font kLabelFont{"Condensed Bold", 8.0, 0.8};
const Font kScaleFont{"Condensed Bold", 7.0, 0.3};
const Font kTitleFont{"Bold", 9.0, 1.6};
const Font kNameFont{"Bold Oblique", 26.0, 1.0};
const Font kSubtitleFont{"Condensed Bold", 7.5, 2.0};
const Font kGlyphFont{"Condensed Bold", 8.0, 0.6};
const Font kSelectorFont{"Condensed Bold", 8.0, 0.2};

// ---------------------------------------------------------------------------
// Layout table
// ---------------------------------------------------------------------------
enum class Kind
{
    panel, frame, title, label, knob, bipolar, range, range3, wave, wave3,
    toggle, button, digit, light, menu, name, version,
};

// fields holds one letter per word after the kind word, so a line must have exactly its length
// plus one words. A knob's "tnnnsss" reads tag, x, y, size, label and the two scale ends.
struct KindInfo
{
    const char* word;
    Kind kind;
    const char* fields;   // t tag, n number, s string
};
const KindInfo kKinds[] = {
    {"panel", Kind::panel, "nn"},
    {"frame", Kind::frame, "nnnns"},
    {"title", Kind::title, "nnss"},
    {"label", Kind::label, "nns"},
    {"knob", Kind::knob, "tnnnsss"},
    {"bipolar", Kind::bipolar, "tnnnsss"},
    {"range", Kind::range, "tnnnns"},
    {"range3", Kind::range3, "tnnnns"},
    {"wave", Kind::wave, "tnnnns"},
    {"wave3", Kind::wave3, "tnnnns"},
    {"toggle", Kind::toggle, "tnnnns"},
    {"button", Kind::button, "tnnnns"},
    {"digit", Kind::digit, "tnns"},
    {"light", Kind::light, "nnnnn"},
    {"menu", Kind::menu, "tnnnn"},
    {"name", Kind::name, "tnnnn"},
    {"version", Kind::version, "tnnnn"},
};

struct Item
{
    Kind kind = Kind::panel;
    // The table's line number, kept for checkTable's messages.
    int line = 0;
    // -1 marks an item without a tag. For a light, tag holds the channel, 1 to 16, instead.
    int tag = -1;
    int x = 0, y = 0, w = 0, h = 0;
    // A title keeps its subtitle in low. A knob's low and high are the texts at the two ends of
    // its scale.
    std::string text, low, high;   // label (or glyph, or name) and scale ends
};

struct Layout
{
    // A width of 0 means no panel line has been read yet.
    int width = 0, height = 0;
    std::vector<Item> items;
};

[[noreturn]] void fail(const std::string& table, int line, const std::string& message)
{
    std::fprintf(stderr, "%s:%d: %s\n", table.c_str(), line, message.c_str());
    std::exit(1);
}

// Splits a line into words; a quoted word may hold blanks.
bool splitWords(const std::string& line, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // A quoted word runs to the next quote with no escapes, so "" gives an empty word and a
        // quote cannot appear inside one.
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            // Words are appended to what the vector already holds, so the caller passes an empty
            // one.
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t')
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

bool parseNumber(const std::string& word, int& value)
{
    // At most six characters keeps every accepted value between −99999 and 999999, well inside
    // int.
    if (word.empty() || word.size() > 6)
        return false;
    size_t used = 0;
    try {
        // std::stoi throws on text that doesn't start with a number and on overflow, and both
        // become a plain false.
        value = std::stoi(word, &used);
    } catch (...) {
        return false;
    }
    // Trailing characters, as in "12px", leave used short of the word's length and are rejected.
    // stoi also accepts a leading + sign.
    return used == word.size();
}

// The tags each kind may carry; the editor knows no others.
bool tagFits(Kind kind, int tag)
{
    switch (kind) {
    case Kind::knob:
    case Kind::bipolar:
        // Knob tags are 0 to 27 without 3 to 5 and 8 to 10, which only the range and wave
        // selectors take, plus 44 and 45. So tag 4 must be a range, tag 9 a wave and tag 44 a
        // knob.
        return (tag >= 0 && tag <= 27 && !(tag >= 3 && tag <= 5) && !(tag >= 8 && tag <= 10)) || tag == 44 ||
               tag == 45;
    case Kind::range:
    case Kind::range3:
        return tag >= 3 && tag <= 5;
    case Kind::wave:
    case Kind::wave3:
        return tag >= 8 && tag <= 10;
    case Kind::toggle:
        return tag >= 28 && tag <= 36;
    case Kind::button:
        return (tag >= 39 && tag <= 41) || (tag >= 1000 && tag <= 1009);
    case Kind::digit:
        return tag == 38 || tag == 42 || tag == 43 || tag == 46;
    case Kind::name:
        return tag == 2000;
    case Kind::menu:
        return tag == 2001;
    case Kind::version:
        return tag == 2002;
    default:
        return false;
    }
}

// Button glyphs, in the order main draws them and checkTable requires them.
const char* const kGlyphs[] = {"up", "down", "+1", "-1", "+10", "-10", "COPY", "PASTE", "COMPARE"};

bool knownGlyph(const std::string& glyph)
{
    for (const char* g : kGlyphs)
        if (glyph == g)
            return true;
    return false;
}

Layout parseTable(const std::string& path)
{
    // Binary mode keeps a trailing carriage return, which the loop strips itself, so both
    // line-ending styles parse alike.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path, 0, "cannot read the layout table");
    Layout layout;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // The count runs before blank and comment lines are skipped, so messages give each line's
        // real place in the file.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::vector<std::string> words;
        if (!splitWords(line, words))
            fail(path, number, "unterminated quote");
        // The line holds a non-blank character, so words has at least one entry here.
        const KindInfo* info = nullptr;
        for (const KindInfo& k : kKinds)
            if (words[0] == k.word)
                info = &k;
        if (!info)
            fail(path, number, "unknown kind \"" + words[0] + "\"");
        const std::string fields = info->fields;
        if (words.size() != fields.size() + 1)
            fail(path, number, std::string("\"") + info->word + "\" takes " + std::to_string(fields.size()) +
                                   " fields, found " + std::to_string(words.size() - 1));
        Item item;
        item.kind = info->kind;
        item.line = number;
        std::vector<int> numbers;
        std::vector<std::string> strings;
        // Numbers and strings are collected in field order, so numbers[k] is the k-th n field. The
        // t field goes to item.tag instead of numbers.
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string& word = words[i + 1];
            if (fields[i] == 's') {
                strings.push_back(word);
                continue;
            }
            int value = 0;
            if (!parseNumber(word, value))
                fail(path, number, "\"" + word + "\" is not a number");
            if (fields[i] == 't')
                item.tag = value;
            else
                numbers.push_back(value);
        }
        // Kinds without a t field keep tag −1 and skip the check, while a t field given as −1
        // still goes through tagFits and fails. A light's channel is stored later and checked on
        // its own.
        if (item.tag != -1 || fields[0] == 't')
            if (!tagFits(item.kind, item.tag))
                fail(path, number, "tag " + std::to_string(item.tag) + " is no " + info->word + " of the editor");
        switch (item.kind) {
        case Kind::panel:
            // The panel line is never pushed as an item. It must come before every item, and a
            // panel line after any item fails.
            layout.width = numbers[0];
            layout.height = numbers[1];
            if (layout.width < 1 || layout.width > kMaxExtent || layout.height < 1 || layout.height > kMaxExtent)
                fail(path, number, "panel size out of range");
            if (!layout.items.empty())
                fail(path, number, "the panel line comes first");
            break;
        case Kind::title:
        case Kind::label:
            item.x = numbers[0];
            item.y = numbers[1];
            item.text = strings[0];
            if (strings.size() > 1)
                item.low = strings[1];
            break;
        case Kind::knob:
        case Kind::bipolar:
            item.x = numbers[0];
            item.y = numbers[1];
            // A knob is square: its one size number gives both width and height.
            item.w = item.h = numbers[2];
            item.text = strings[0];
            item.low = strings[1];
            item.high = strings[2];
            break;
        case Kind::digit:
            item.x = numbers[0];
            item.y = numbers[1];
            // The tag fixes the width: tag 43 gets three 13-pixel cells, 39 pixels, and every
            // other digit tag gets two, 26 pixels.
            item.w = (item.tag == 43 ? 3 : 2) * 13;
            item.h = kDigitHeight;
            item.text = strings[0];
            break;
        case Kind::light:
            // A light has no t field; its first number is the channel, kept in tag.
            item.tag = numbers[0];
            if (item.tag < 1 || item.tag > 16)
                fail(path, number, "channel " + std::to_string(item.tag) + " is not 1 to 16");
            item.x = numbers[1];
            item.y = numbers[2];
            item.w = numbers[3];
            item.h = numbers[4];
            break;
        // The frame, toggle, selectors, button, menu, name and version all read x, y, w and h in
        // that order.
        default:
            item.x = numbers[0];
            item.y = numbers[1];
            item.w = numbers[2];
            item.h = numbers[3];
            if (!strings.empty())
                item.text = strings[0];
            break;
        }
        if (item.kind == Kind::button && !knownGlyph(item.text))
            fail(path, number, "unknown button glyph \"" + item.text + "\"");
        if (item.kind != Kind::panel) {
            if (layout.width == 0)
                fail(path, number, "the panel line comes first");
            // An item must lie wholly inside the panel: x + w may equal the width but not exceed
            // it.
            if (item.x < 0 || item.y < 0 || item.x + item.w > layout.width || item.y + item.h > layout.height)
                fail(path, number, "outside the panel");
            // Titles and labels keep w and h at 0 and are placed by their point alone. Every other
            // item needs at least one pixel each way.
            if (item.kind != Kind::title && item.kind != Kind::label && (item.w < 1 || item.h < 1))
                fail(path, number, "empty size");
            // Each of the six rows needs a whole pixel height: 90 gives rows of 15, and 91 fails.
            if ((item.kind == Kind::range || item.kind == Kind::range3 || item.kind == Kind::wave ||
                 item.kind == Kind::wave3) &&
                item.h % kSelectorRows != 0)
                fail(path, number, "a selector's height must be six equal rows");
            layout.items.push_back(item);
        }
    }
    // Reached after the whole file, so the message names the last line read.
    if (layout.width == 0)
        fail(path, number, "no panel line");
    return layout;
}

// One picture per kind: every knob one size, every selector one size, every
// button with the same glyph one size; each tag and each channel once.
void checkTable(const std::string& path, const Layout& layout)
{
    // sizes maps each picture to the first such item's size. Buttons are keyed with their glyph,
    // so buttons with different glyphs may differ in size, while those sharing a glyph may not.
    std::map<std::string, std::pair<int, int>> sizes;
    std::set<int> tags, channels;
    for (const Item& item : layout.items) {
        std::string picture;
        switch (item.kind) {
        case Kind::knob:
        case Kind::bipolar:
            picture = "knob";
            break;
        case Kind::range:
        case Kind::range3:
        case Kind::wave:
        case Kind::wave3:
            picture = "selector";
            break;
        case Kind::toggle:
            picture = "toggle";
            break;
        case Kind::button:
            picture = "button " + item.text;
            break;
        case Kind::light:
            picture = "light";
            break;
        default:
            break;
        }
        if (!picture.empty()) {
            const auto found = sizes.find(picture);
            if (found == sizes.end())
                sizes[picture] = {item.w, item.h};
            else if (found->second != std::make_pair(item.w, item.h))
                fail(path, item.line, "every " + picture + " must have one size");
        }
        if (item.kind == Kind::light) {
            // Channels must appear as 1, 2, 3 and so on: the set's size equals the channel only
            // when every lower channel came first. 1 followed by 3 fails, with size 2.
            if (!channels.insert(item.tag).second)
                fail(path, item.line, "channel light listed twice");
            if (int(channels.size()) != item.tag)
                fail(path, item.line, "lights must be listed in channel order");
        } else if (item.tag >= 0 && !tags.insert(item.tag).second) {
            // Tags must be unique across all items except lights, whose tags are channels and are
            // checked above.
            fail(path, item.line, "tag " + std::to_string(item.tag) + " listed twice");
        }
    }
    const auto missing = [&](int tag) { return tags.count(tag) == 0; };
    // Every tag from 0 to 46 except 37 must belong to some control, and so must each of the
    // thirteen tags listed below.
    for (int tag = 0; tag <= 46; ++tag)
        if (tag != 37 && missing(tag))
            fail(path, 0, "tag " + std::to_string(tag) + " has no control");
    for (int tag : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 2000, 2001, 2002})
        if (missing(tag))
            fail(path, 0, "tag " + std::to_string(tag) + " has no control");
    if (channels.size() != 16)
        fail(path, 0, "sixteen channel lights needed");
    // Each of these pictures and every button glyph must occur, since main draws a file from the
    // first item of each.
    for (const char* picture : {"knob", "selector", "toggle", "light"})
        if (!sizes.count(picture))
            fail(path, 0, std::string("no ") + picture);
    for (const char* glyph : kGlyphs)
        if (!sizes.count(std::string("button ") + glyph))
            fail(path, 0, std::string("no button ") + glyph);
}

// Returns a reference into layout.items, valid while the layout lives. With no item of that kind,
// the program exits with status 1 and no message.
const Item& first(const Layout& layout, Kind kind)
{
    for (const Item& item : layout.items)
        if (item.kind == kind)
            return item;
    std::exit(1);   // checkTable made sure there is one
}

const Item& firstButton(const Layout& layout, const std::string& glyph)
{
    for (const Item& item : layout.items)
        if (item.kind == Kind::button && item.text == glyph)
            return item;
    std::exit(1);
}

// ---------------------------------------------------------------------------
// Artwork
// ---------------------------------------------------------------------------
// The knob's angles, counter-clockwise from 3 o'clock: value 0 at lower left
// (225), clockwise through the top to value 1 at lower right (-45).
constexpr double kKnobStart = 225;
// At v = 0.5 the angle is 225 − 135 = 90, straight up. A bipolar knob's lit arc starts there, and
// its tick sits there.
constexpr double kKnobSweep = -270;

// The face stays 7 pixels inside the cell's edge, leaving room for the track 3 pixels in. A
// 48-pixel knob gets face radius 17 and track radius 21.
double knobRadius(int size) { return size * 0.5 - 7; }

void arcPath(cairo_t* cr, double cx, double cy, double radius, double fromDegrees, double toDegrees)
{
    // cairo's angles run clockwise on screen; ours counter-clockwise.
    const double a = -fromDegrees * M_PI / 180, b = -toDegrees * M_PI / 180;
    // cairo_arc only increases the angle and cairo_arc_negative only decreases it, so choosing by
    // direction sweeps exactly from the first angle to the second. From 225 to −45: a = −225°, b =
    // 45°, b ≥ a, so cairo_arc runs from lower left over the top to lower right.
    if (b >= a)
        cairo_arc(cr, cx, cy, radius, a, b);
    else
        cairo_arc_negative(cr, cx, cy, radius, a, b);
}

void drawKnobFrame(Canvas& strip, int size, int frame, bool bipolar)
{
    // 65 frames step by 1/64, so frame 32 gives exactly 0.5.
    const double v = double(frame) / (kKnobFrames - 1);
    // Frames are stacked downwards, frame k filling rows k × size to (k + 1) × size of a strip
    // size × 65 tall.
    const double cx = size * 0.5, cy = frame * size + size * 0.5;
    cairo_t* cr = strip.cr();
    const double arcRadius = size * 0.5 - 3;
    // The track, then the lit part of it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, 2.6);
    arcPath(cr, cx, cy, arcRadius, kKnobStart, kKnobStart + kKnobSweep);
    setSource(cr, rgb(8, 8, 9));
    cairo_stroke(cr);
    const double angle = kKnobStart + kKnobSweep * v;
    // A bipolar knob lights the arc from 90 degrees toward the value, and a plain knob lights it
    // from the start.
    const double from = bipolar ? kKnobStart + kKnobSweep * 0.5 : kKnobStart;
    // The lit arc is skipped when it has no length: frame 0 of a plain knob and frame 32 of a
    // bipolar one.
    if (std::fabs(angle - from) > 0.01) {
        cairo_set_line_width(cr, 2.0);
        arcPath(cr, cx, cy, arcRadius, from, angle);
        setSource(cr, kArc);
        cairo_stroke(cr);
    }
    if (bipolar) {
        double x0, y0, x1, y1;
        // A short tick across the track at 90 degrees marks a bipolar knob's centre.
        polar(cx, cy, arcRadius - 2, 90, x0, y0);
        polar(cx, cy, arcRadius + 2, 90, x1, y1);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        setSource(cr, rgb(230, 228, 220));
        cairo_stroke(cr);
    }
    KnobFace face;
    face.radius = knobRadius(size);
    face.metalLight = rgb(96, 98, 104);
    face.metalDark = rgb(22, 23, 26);
    face.rim = rgb(6, 6, 7);
    face.grooves = 24;
    knobFace(strip, cx, cy, face);
    // The pointer: a light line from near the centre to the rim.
    double x0, y0, x1, y1;
    // The pointer runs from a quarter of the face radius to 1.5 pixels inside its edge, at the
    // angle where the lit arc ends.
    polar(cx, cy, face.radius * 0.25, angle, x0, y0);
    polar(cx, cy, face.radius - 1.5, angle, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setSource(cr, rgb(248, 246, 238));
    cairo_stroke(cr);
}

void drawKnobStrip(const std::string& path, int size, bool bipolar)
{
    Canvas strip(size, size * kKnobFrames);
    for (int frame = 0; frame < kKnobFrames; ++frame)
        drawKnobFrame(strip, size, frame, bipolar);
    // A failed write exits with status 1 and no message, possibly after earlier files were
    // written.
    if (!writePNG(strip, path))
        std::exit(1);
}

// One period of each wave, as the oscillators play them, in a w × h box.
void wavePath(cairo_t* cr, int wave, bool third, double x, double y, double w, double h)
{
    // Each shape fills the box's full width and height, and third changes only wave 1.
    const double top = y, bottom = y + h, mid = y + h / 2;
    switch (wave) {
    case 0:   // triangle
        cairo_move_to(cr, x, mid);
        cairo_line_to(cr, x + w * 0.25, top);
        cairo_line_to(cr, x + w * 0.75, bottom);
        cairo_line_to(cr, x + w, mid);
        break;
    case 1:
        if (third) {   // falling saw
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x + w, bottom);
            cairo_line_to(cr, x + w, top);
        } else {   // ramp blend: a saw with a rounded fall
            cairo_move_to(cr, x, bottom);
            cairo_line_to(cr, x + w * 0.7, top);
            cairo_line_to(cr, x + w, bottom);
        }
        break;
    case 2:   // rising saw
        cairo_move_to(cr, x, bottom);
        cairo_line_to(cr, x + w, top);
        cairo_line_to(cr, x + w, bottom);
        break;
    default: {   // square and the two pulses
        // The share of the period spent high: 0.5 for wave 3, 0.33 for wave 4, 0.23 for wave 5.
        const double duty = wave == 3 ? 0.5 : wave == 4 ? 0.33 : 0.23;
        cairo_move_to(cr, x, bottom);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + w * duty, top);
        cairo_line_to(cr, x + w * duty, bottom);
        cairo_line_to(cr, x + w, bottom);
        break;
    }
    }
}

// Six rows, one lit per sub-image: waves as icons, ranges as octave numbers.
void drawSelectorStrip(const std::string& path, int w, int h, bool waves, bool third)
{
    static const char* const kOctaves[] = {"-3", "-2", "-1", "0", "+1", "+2"};
    // h is the height of one sub-image. The strip stacks six of them, and sub-image k lights row
    // k. With h = 90 the strip is 540 tall with rows of 15.
    const int row = h / kSelectorRows;
    Canvas strip(w, h * kSelectorRows);
    cairo_t* cr = strip.cr();
    for (int image = 0; image < kSelectorRows; ++image) {
        const Rect box{0, double(image * h), double(w), double(h)};
        fillRect(strip, box, kWindow);
        // Dark above and left, faint light below and right, so the window looks sunken.
        bevel(strip, box, 1, rgb(0, 0, 0, 0.8), rgb(255, 255, 255, 0.12));
        for (int r = 0; r < kSelectorRows; ++r) {
            const bool lit = r == image;
            // Cells skip the one-pixel bevel on the left and right.
            const Rect cell{1, box.y + r * row, double(w - 2), double(row)};
            if (lit)
                fillRect(strip, cell.inset(0.5), rgb(70, 44, 12));
            const Colour ink = lit ? kAmber : rgb(110, 108, 102);
            if (waves) {
                // Clearing the path keeps leftovers out of the stroke. The icon is inset 7 pixels
                // at the sides and 2.5 at top and bottom.
                cairo_new_path(cr);
                wavePath(cr, r, third, cell.x + 7, cell.y + 2.5, cell.w - 14, cell.h - 5);
                cairo_set_line_width(cr, 1.2);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
                setSource(cr, ink);
                cairo_stroke(cr);
            } else {
                // In the third range, row 0 reads LO in place of -3.
                const std::string label = third && r == 0 ? "LO" : kOctaves[r];
                text(strip, kSelectorFont, label, cell.x + cell.w / 2, cell.y + cell.h - 2.5, Align::centre, ink);
            }
        }
    }
    if (!writePNG(strip, path))
        std::exit(1);
}

// Off above, on below: a dark cap with an indicator that glows when on.
void drawToggle(const std::string& path, int w, int h)
{
    Canvas strip(w, 2 * h);
    for (int on = 0; on < 2; ++on) {
        const Rect box{0, double(on * h), double(w), double(h)};
        gradientBlock(strip, box, 2.5, Axis::vertical, {{0, rgb(84, 86, 92)}, {1, rgb(38, 39, 43)}});
        bevel(strip, box, 1, rgb(255, 255, 255, 0.22), rgb(0, 0, 0, 0.6));
        // The lamp covers the middle half of the width and 30 percent of the height, starting 35
        // percent down.
        const Rect lamp{box.x + w * 0.25, box.y + h * 0.35, w * 0.5, h * 0.3};
        gradientBlock(strip, lamp, 1.2, Axis::vertical,
                      on ? std::initializer_list<Stop>{{0, rgb(255, 214, 120)}, {1, rgb(240, 140, 30)}}
                         : std::initializer_list<Stop>{{0, rgb(40, 30, 22)}, {1, rgb(64, 48, 32)}});
    }
    if (!writePNG(strip, path))
        std::exit(1);
}

void drawButton(const std::string& path, int w, int h, const std::string& glyph)
{
    Canvas strip(w, 2 * h);
    cairo_t* cr = strip.cr();
    for (int pressed = 0; pressed < 2; ++pressed) {
        const Rect box{0, double(pressed * h), double(w), double(h)};
        // The pressed image reverses the gradient, swaps the bevel colours, turns the ink amber
        // and moves the glyph half a pixel down and right.
        if (pressed)
            gradientBlock(strip, box, 2, Axis::vertical, {{0, rgb(30, 31, 34)}, {1, rgb(52, 53, 58)}});
        else
            gradientBlock(strip, box, 2, Axis::vertical, {{0, rgb(90, 92, 98)}, {1, rgb(46, 47, 52)}});
        bevel(strip, box, 1, pressed ? rgb(0, 0, 0, 0.6) : rgb(255, 255, 255, 0.25),
              pressed ? rgb(255, 255, 255, 0.1) : rgb(0, 0, 0, 0.6));
        const double shift = pressed ? 0.5 : 0;
        const Colour ink = pressed ? kAmber : kLabel;
        const double cx = w / 2.0 + shift, cy = box.y + h / 2.0 + shift;
        if (glyph == "up" || glyph == "down") {
            // s is 0.3 × the shorter side. For up (dir −1) the base lies 0.6s below the centre and
            // the apex 0.6s above it; down mirrors that.
            const double s = std::min(w, h) * 0.3, dir = glyph == "up" ? -1 : 1;
            cairo_move_to(cr, cx - s, cy - dir * s * 0.6);
            cairo_line_to(cr, cx + s, cy - dir * s * 0.6);
            cairo_line_to(cr, cx, cy + dir * s * 0.6);
            cairo_close_path(cr);
            setSource(cr, ink);
            cairo_fill(cr);
        } else {
            // Buttons under 14 pixels tall use 7-pixel text instead of 8-pixel text.
            const Font font{kGlyphFont.style, h < 14 ? 7.0 : kGlyphFont.size, kGlyphFont.tracking};
            // The baseline sits 0.36 em below the centre, 2.88 pixels at size 8.
            text(strip, font, glyph, cx, cy + font.size * 0.36, Align::centre, ink);
        }
    }
    if (!writePNG(strip, path))
        std::exit(1);
}

// Seven segments per digit, lit amber on the dark window; unlit segments
// show faintly, as on a real display.
void drawDigits(const std::string& path)
{
    // Bit s of kSegments[d] picks the lit or unlit colour for segments[s] of digit d.
    static const uint8_t kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    Canvas strip(kDigitCell * 10, kDigitHeight);
    cairo_t* cr = strip.cr();
    fillRect(strip, {0, 0, double(kDigitCell * 10), double(kDigitHeight)}, kWindow);
    for (int d = 0; d < 10; ++d) {
        // Within its 10-pixel cell a digit spans x 2 to 8 and y 3.5 to 16.5, with the middle bar
        // at y 10. Segments stop one pixel short of each corner so the round caps don't join.
        const double x0 = d * kDigitCell + 2, x1 = d * kDigitCell + 8;
        const double y0 = 3.5, y1 = 10, y2 = 16.5;
        const double segments[7][4] = {
            {x0 + 1, y0, x1 - 1, y0}, {x1, y0 + 1, x1, y1 - 1}, {x1, y1 + 1, x1, y2 - 1}, {x0 + 1, y2, x1 - 1, y2},
            {x0, y1 + 1, x0, y2 - 1}, {x0, y0 + 1, x0, y1 - 1}, {x0 + 1, y1, x1 - 1, y1},
        };
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 1.6);
        for (int s = 0; s < 7; ++s) {
            cairo_move_to(cr, segments[s][0], segments[s][1]);
            cairo_line_to(cr, segments[s][2], segments[s][3]);
            setSource(cr, (kSegments[d] >> s) & 1 ? kAmber : rgb(40, 28, 16));
            cairo_stroke(cr);
        }
    }
    if (!writePNG(strip, path))
        std::exit(1);
}

// Lit above (the channel sounds), dark below.
void drawLight(const std::string& path, int w, int h)
{
    Canvas strip(w, 2 * h);
    for (int dark = 0; dark < 2; ++dark) {
        // The disc leaves one pixel clear on the narrower side.
        const double cx = w / 2.0, cy = dark * h + h / 2.0, r = std::min(w, h) / 2.0 - 1;
        fillRect(strip, {0, double(dark * h), double(w), double(h)}, rgb(18, 19, 21));
        if (dark)
            litDisc(strip, cx, cy, r, rgb(70, 36, 20), rgb(26, 14, 10));
        else
            litDisc(strip, cx, cy, r, rgb(255, 236, 170), rgb(232, 110, 20));
    }
    if (!writePNG(strip, path))
        std::exit(1);
}

void drawFrame(Canvas& panel, const Item& item)
{
    // The half-pixel inset centres the 1-pixel stroke on pixel centres, so the frame line fills
    // whole rows and columns.
    const Rect r{item.x + 0.5, item.y + 0.5, item.w - 1.0, item.h - 1.0};
    cairo_t* cr = panel.cr();
    roundedRectPath(cr, r, 5);
    setSource(cr, rgb(255, 255, 255, 0.035));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    setSource(cr, rgb(120, 122, 128, 0.9));
    cairo_stroke(cr);
    // The title sits in a gap of the frame's top edge.
    const double width = textWidth(panel, kTitleFont, item.text);
    // The gap starts 10 pixels in, is 2 pixels tall and the title's width plus 10 wide, so the
    // title at 15 pixels has 5 pixels clear on each side. Its baseline is 4 pixels below the
    // frame's top.
    fillRect(panel, {item.x + 10.0, double(item.y), width + 10, 2}, mix(kFaceTop, kFaceBottom, 0.3));
    text(panel, kTitleFont, item.text, item.x + 15.0, item.y + 4.0, Align::left, kTitle);
}

void drawKnobScale(Canvas& panel, const Item& item)
{
    const double cx = item.x + item.w / 2.0, cy = item.y + item.h / 2.0;
    KnobScale scale;
    scale.startDegrees = kKnobStart;
    scale.sweepDegrees = kKnobSweep;
    scale.divisions = 10;
    // Marks run from 1 to 4 pixels outside the knob's cell. majorInner equals inner, so here every
    // mark has the same length.
    scale.inner = item.w / 2.0 + 1;
    scale.outer = item.w / 2.0 + 4;
    scale.majorInner = item.w / 2.0 + 1;
    scale.width = 1.0;
    knobScale(panel, cx, cy, scale, kScale);
    double lx, ly, hx, hy;
    // The end texts are centred 6 pixels outside the cell at the two end angles, with baselines 7
    // pixels lower.
    polar(cx, cy, item.w / 2.0 + 6, kKnobStart, lx, ly);
    polar(cx, cy, item.w / 2.0 + 6, kKnobStart + kKnobSweep, hx, hy);
    text(panel, kScaleFont, item.low, lx, ly + 7, Align::centre, kDimLabel);
    text(panel, kScaleFont, item.high, hx, hy + 7, Align::centre, kDimLabel);
    if (!item.text.empty())
        engravedText(panel, kLabelFont, item.text, cx, item.y - 7.0, Align::centre, kLabel);
}

void drawPanel(const std::string& path, const Layout& layout)
{
    Canvas panel(layout.width, layout.height);
    const double w = layout.width, h = layout.height;
    // The top 96 rows form a darker bar, and the brushing covers only the face below it.
    const double bar = 96;
    verticalGradient(panel, {0, 0, w, h}, kFaceTop, kFaceBottom);
    verticalGradient(panel, {0, 0, w, bar}, kBarTop, kBarBottom);
    // Brushing runs after the face gradient and before the items, because brushedTexture shifts
    // whatever pixels are already there.
    brushedTexture(panel, {0, bar, w, h - bar}, kTextureSeed, 0.015, 40);
    // A dark row, then a title-coloured row at the bar's lower edge, then a 6-pixel shadow fading
    // down from it.
    fillRect(panel, {0, bar - 1, w, 1}, rgb(0, 0, 0, 0.8));
    fillRect(panel, {0, bar, w, 1}, withAlpha(kTitle, 0.55));
    verticalGradient(panel, {0, bar + 1, w, 6}, rgb(0, 0, 0, 0.4), rgb(0, 0, 0, 0));
    bevel(panel, {0, 0, w, h}, 1, rgb(255, 255, 255, 0.12), rgb(0, 0, 0, 0.6));
    for (const Item& item : layout.items) {
        switch (item.kind) {
        case Kind::frame:
            drawFrame(panel, item);
            break;
        case Kind::title:
            text(panel, kNameFont, item.text, item.x, item.y, Align::left, kLabel);
            text(panel, kSubtitleFont, item.low, item.x + 2.0, item.y + 16.0, Align::left, kTitle);
            break;
        case Kind::label:
            engravedText(panel, kLabelFont, item.text, item.x, item.y, Align::centre, kLabel);
            break;
        case Kind::knob:
        case Kind::bipolar:
            drawKnobScale(panel, item);
            break;
        case Kind::toggle:
        case Kind::range:
        case Kind::range3:
        case Kind::wave:
        case Kind::wave3:
            // Of these kinds only a toggle prints a label on the panel; selectors add nothing
            // here.
            if (!item.text.empty() && item.kind == Kind::toggle)
                engravedText(panel, kLabelFont, item.text, item.x + item.w / 2.0, item.y - 5.0, Align::centre, kLabel);
            break;
        case Kind::digit:
            // The recess surrounds the display by 2 pixels, and the label is centred 8 pixels
            // right of the display's centre.
            recess(panel, {item.x - 2.0, item.y - 2.0, item.w + 4.0, item.h + 4.0}, 2, kWindow, 1.0);
            engravedText(panel, kLabelFont, item.text, item.x + item.w / 2.0 + 8, item.y - 6.0, Align::centre,
                         kLabel);
            break;
        case Kind::menu:
        case Kind::name:
            recess(panel, {item.x - 1.0, item.y - 1.0, item.w + 2.0, item.h + 2.0}, 2, kWindow, 1.0);
            break;
        case Kind::light:
            recess(panel, {item.x - 2.0, item.y - 2.0, item.w + 4.0, item.h + 4.0}, 4, rgb(10, 10, 11), 1.0);
            // The channel number is centred 11 pixels below the light.
            text(panel, kScaleFont, std::to_string(item.tag), item.x + item.w / 2.0, item.y + item.h + 11.0,
                 Align::centre, kDimLabel);
            break;
        default:
            break;
        }
    }
    if (!writePNG(panel, path))
        std::exit(1);
}

// ---------------------------------------------------------------------------
// Description
// ---------------------------------------------------------------------------
struct Bitmap
{
    // name is how the description refers to the bitmap, and file is its name in the output folder.
    const char* name;
    const char* file;
};
// Every file the program writes; tools/panelgen/CMakeLists.txt lists the same.
const Bitmap kBitmaps[] = {
    {"panel", "corvina-panel.png"},        {"knob", "corvina-knob.png"},
    {"knob-bipolar", "corvina-knob-bipolar.png"}, {"wave", "corvina-wave.png"},
    {"wave3", "corvina-wave3.png"},        {"range", "corvina-range.png"},
    {"range3", "corvina-range3.png"},      {"toggle", "corvina-toggle.png"},
    {"digits", "corvina-digits.png"},      {"light", "corvina-light.png"},
    {"button-up", "corvina-button-up.png"}, {"button-down", "corvina-button-down.png"},
    {"button-plus1", "corvina-button-plus1.png"}, {"button-minus1", "corvina-button-minus1.png"},
    {"button-plus10", "corvina-button-plus10.png"}, {"button-minus10", "corvina-button-minus10.png"},
    {"button-copy", "corvina-button-copy.png"}, {"button-paste", "corvina-button-paste.png"},
    {"button-compare", "corvina-button-compare.png"},
};

std::string buttonBitmap(const std::string& glyph)
{
    // Sign characters are spelled out and other glyphs lowercased, so "+10" gives button-plus10
    // and COPY gives button-copy, matching the names in kBitmaps.
    if (glyph == "up" || glyph == "down")
        return "button-" + glyph;
    if (glyph == "+1")
        return "button-plus1";
    if (glyph == "-1")
        return "button-minus1";
    if (glyph == "+10")
        return "button-plus10";
    if (glyph == "-10")
        return "button-minus10";
    std::string lower = glyph;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return "button-" + lower;
}

std::string escaped(const std::string& s)
{
    // Replaces &, <, > and " with their XML entities so the text can sit inside a double-quoted
    // attribute.
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string place(const Item& item)
{
    return "origin=\"" + std::to_string(item.x) + ", " + std::to_string(item.y) + "\" size=\"" +
           std::to_string(item.w) + ", " + std::to_string(item.h) + "\"";
}

std::string viewLine(const std::string& className, const Item& item, const std::string& more)
{
    // Lights hold their channel in tag, so they get no control tag, and neither do items with tag
    // −1.
    return "    <view class=\"" + className + "\" " + place(item) + (item.tag >= 0 && item.kind != Kind::light
                                                                           ? " control-tag=\"" + std::to_string(item.tag) + "\""
                                                                           : std::string()) +
           (more.empty() ? "" : " " + more) + "/>\n";
}

std::string strip(const std::string& bitmap, int oneImage, int images)
{
    // A strip attribute names its bitmap, the height of one image and the number of images stacked
    // in it.
    return "bitmap=\"" + bitmap + "\" height-of-one-image=\"" + std::to_string(oneImage) + "\" sub-pixmaps=\"" +
           std::to_string(images) + "\"";
}

const char* const kFieldLook =
    "font=\"~ NormalFont\" font-color=\"#f0ae3cff\" back-color=\"#0e0c0aff\" frame-color=\"#5a5c62ff\"";

bool writeDescription(const std::string& path, const Layout& layout)
{
    // The description lists every bitmap, then one template of the panel's size with the panel
    // picture behind it, then one view per control in table order.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lattice-ui-description version=\"1\">\n";
    out += "  <bitmaps>\n";
    for (const Bitmap& b : kBitmaps)
        out += std::string("    <bitmap name=\"") + b.name + "\" path=\"" + b.file + "\"/>\n";
    out += "  </bitmaps>\n";
    out += "  <template name=\"view\" class=\"CViewContainer\" size=\"" + std::to_string(layout.width) + "," +
           std::to_string(layout.height) + "\" bitmap=\"panel\">\n";
    for (const Item& item : layout.items) {
        switch (item.kind) {
        case Kind::knob:
        case Kind::bipolar:
            // Each knob view declares 65 images of item.h pixels. That matches drawKnobStrip,
            // which main draws at the first knob's width, since checkTable makes every knob one
            // size and knobs are square.
            out += viewLine("CAnimKnob", item,
                            strip(item.kind == Kind::knob ? "knob" : "knob-bipolar", item.h, kKnobFrames));
            break;
        case Kind::range:
        case Kind::range3:
        case Kind::wave:
        case Kind::wave3: {
            static const std::map<Kind, const char*> names = {
                {Kind::range, "range"}, {Kind::range3, "range3"}, {Kind::wave, "wave"}, {Kind::wave3, "wave3"}};
            // at() finds every key, since only these four kinds reach this case.
            out += viewLine("CVerticalSwitch", item, strip(names.at(item.kind), item.h, kSelectorRows));
            break;
        }
        case Kind::toggle:
            out += viewLine("COnOffButton", item, "bitmap=\"toggle\"");
            break;
        case Kind::button:
            // A kick button's strip holds two images of item.h pixels, as drawButton draws them.
            out += viewLine("CKickButton", item,
                            "bitmap=\"" + buttonBitmap(item.text) + "\" height-of-one-image=\"" +
                                std::to_string(item.h) + "\"");
            break;
        case Kind::digit:
            // Tag 43 is the three-digit display, matching the 39-pixel width parseTable gave it.
            out += viewLine("CControl", item,
                            std::string("custom-view-name=\"") + (item.tag == 43 ? "digit3" : "digit2") +
                                "\" bitmap=\"digits\"");
            break;
        case Kind::light:
            // The light strip holds two images of item.h pixels.
            out += viewLine("CMovieBitmap", item, "custom-view-name=\"led\" " + strip("light", item.h, 2));
            break;
        case Kind::menu:
            out += viewLine("COptionMenu", item, std::string("menu-popup-style=\"true\" ") + kFieldLook);
            break;
        case Kind::name:
            out += viewLine("CTextEdit", item, kFieldLook);
            break;
        case Kind::version:
            // The title text is escaped before it goes into the attribute.
            out += viewLine("CTextLabel", item,
                            "title=\"" + escaped("2.0.0.34") +
                                "\" font=\"~ NormalFont\" font-color=\"#96968fff\" transparent=\"true\" "
                                "style-no-frame=\"true\" text-alignment=\"right\"");
            break;
        default:
            break;
        }
    }
    out += "  </template>\n</lattice-ui-description>\n";
    std::ofstream file(path, std::ios::binary);
    file << out;
    // flush returns the stream, which tests false when opening or writing failed.
    return bool(file.flush());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: panelgen LAYOUT_TABLE OUTPUT_FOLDER\n");
        // Wrong arguments exit with status 2, unlike table errors, which exit with 1.
        return 2;
    }
    // The folder gets a trailing slash so file names can be appended directly.
    const std::string table = argv[1], folder = std::string(argv[2]) + "/";
    // Parsing and checking finish before any drawing, so a bad table writes no file.
    const Layout layout = parseTable(table);
    checkTable(table, layout);

    // checkTable made every item of one picture the same size, so the first item of each kind
    // gives its strip's size.
    const Item& knob = first(layout, Kind::knob);
    const Item& selector = first(layout, Kind::wave);
    const Item& toggle = first(layout, Kind::toggle);
    const Item& light = first(layout, Kind::light);
    drawPanel(folder + "corvina-panel.png", layout);
    drawKnobStrip(folder + "corvina-knob.png", knob.w, false);
    drawKnobStrip(folder + "corvina-knob-bipolar.png", knob.w, true);
    drawSelectorStrip(folder + "corvina-wave.png", selector.w, selector.h, true, false);
    drawSelectorStrip(folder + "corvina-wave3.png", selector.w, selector.h, true, true);
    drawSelectorStrip(folder + "corvina-range.png", selector.w, selector.h, false, false);
    drawSelectorStrip(folder + "corvina-range3.png", selector.w, selector.h, false, true);
    drawToggle(folder + "corvina-toggle.png", toggle.w, toggle.h);
    drawDigits(folder + "corvina-digits.png");
    drawLight(folder + "corvina-light.png", light.w, light.h);
    // One file per glyph, named through buttonBitmap so that it matches the entry in kBitmaps.
    for (const char* glyph : kGlyphs) {
        const Item& button = firstButton(layout, glyph);
        std::string file = buttonBitmap(glyph);
        drawButton(folder + "corvina-" + file + ".png", button.w, button.h, glyph);
    }
    if (!writeDescription(folder + "corvina.uidesc", layout)) {
        std::fprintf(stderr, "panelgen: cannot write %scorvina.uidesc\n", folder.c_str());
        return 1;
    }
    return 0;
}
