// NSCell, NSTextFieldCell, NSControl and NSTextField, and the field editor
// that edits a field while it is first responder.
//
// The cell keeps what the control shows; the control forwards to it and
// redraws. The field draws its own text (the editor inside it draws
// nothing), so a snapshot shows what has been typed so far. The editor is
// made when editing begins and goes with it: a view inside the field, the
// window's first responder, the field its delegate.
#include "appkit/AppKitInternal.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>

#include <CoreText/CoreText.h>

#include <algorithm>
#include <cmath>

extern "C" {
// C linkage exports these under the plain names callers declare. The same notification strings are
// used for posting and for the notification object.
id const NSControlTextDidChangeNotification = axo::standin::objc::toId(CFSTR("NSControlTextDidChangeNotification"));
id const NSTextDidChangeNotification = axo::standin::objc::toId(CFSTR("NSTextDidChangeNotification"));
}

namespace axo::standin::objc {

namespace {

// Set once by registerTextFields. NSTextFieldCell and NSTextField come from defineClass on top of
// NSCell and NSControl and share their state.
Class cellClass, textFieldCellClass, controlClass, textFieldClass, fieldEditorClass;

// ---------------------------------------------------------------------------
// NSCell and NSTextFieldCell

struct CellState {
  // Plain text in UTF-8. It is what the field draws and what the editor starts from.
  std::string text;
  // When set, attributedStringValue returns it unchanged. When nil, a new one is built from text
  // on each call.
  id attributed = nil;  // retained; the last attributed value given, nil after a plain one
  // Nil until the first font request, which fills in the system font at size 0.
  id font = nil;        // retained
  // Drawing reads 1 as right and 2 as centred, and any other value as left.
  NSInteger alignment = 0;
  NSInteger lineBreakMode = 0;
  bool scrollable = false, editable = false, selectable = false, bordered = false, bezeled = false;
  bool allowsEditingTextAttributes = false, importsGraphics = false;
  // The text field cell's part.
  id textColor = nil;        // retained; black when nil
  id backgroundColor = nil;  // retained; white when nil
  bool drawsBackground = false;
};
using Cell = NativeState<CellState>;

// The equality check stops a release of the only reference before it can be retained. Nil on
// either side is allowed.
void replace(id& slot, id value) {
  if (value == slot) return;
  if (value != nil) CFRetain(value);
  if (slot != nil) CFRelease(slot);
  slot = value;
}

id defaultFont() { return send<id>(toId(appkit.font), sel("systemFontOfSize:"), CGFloat(0)); }

id cellInitTextCell(id self, SEL, id text) {
  Cell::of(self).text = utf8Of(text);
  return self;
}
// Goes through initTextCell: by message, so a text field cell's own initTextCell: and its defaults
// run.
id cellInit(id self, SEL) { return send<id>(self, sel("initTextCell:"), autoreleasedString("")); }

id cellStringValue(id self, SEL) { return autoreleasedString(Cell::of(self).text); }
void cellSetStringValue(id self, SEL cmd, id text) {
  if (text == nil) raiseInvalidArgument(self, cmd, "nil string");
  Cell::of(self).text = utf8Of(text);
  // A plain value drops the attributed one, so attributedStringValue rebuilds from the new text.
  replace(Cell::of(self).attributed, nil);
}
id cellAttributedStringValue(id self, SEL) {
  CellState& c = Cell::of(self);
  if (c.attributed != nil) return c.attributed;
  id string = autoreleasedString(c.text);
  id made = send<id>(send<id>(toId(foundation.attributedString), sel("alloc")), sel("initWithString:"), string);
  return autorelease(made);
}
void cellSetAttributedStringValue(id self, SEL cmd, id attributed) {
  if (attributed == nil) raiseInvalidArgument(self, cmd, "nil attributed string");
  // Only the characters reach text; the attributes live on only in the retained object.
  Cell::of(self).text = utf8Of(send<id>(attributed, sel("string")));
  replace(Cell::of(self).attributed, attributed);
}
id cellFont(id self, SEL) {
  CellState& c = Cell::of(self);
  // Once filled in, the default stays retained in the cell. Later calls return the same font.
  if (c.font == nil) replace(c.font, defaultFont());
  return c.font;
}
void cellSetFont(id self, SEL, id font) {
  // Nil is ignored, so a cell's font, once set, is never cleared.
  if (font != nil) replace(Cell::of(self).font, font);
}

// Each use defines a getter and a setter that read and write one CellState field directly. The
// flag form normalises BOOL to YES or NO.
#define AXO_CELL_PROPERTY(type, field, getter, setter)                    \
  type getter(id self, SEL) { return Cell::of(self).field; }              \
  void setter(id self, SEL, type value) { Cell::of(self).field = value; }
#define AXO_CELL_FLAG(field, getter, setter)                                       \
  BOOL getter(id self, SEL) { return Cell::of(self).field ? YES : NO; }            \
  void setter(id self, SEL, BOOL value) { Cell::of(self).field = value != NO; }

AXO_CELL_PROPERTY(NSInteger, alignment, cellAlignment, cellSetAlignment)
AXO_CELL_PROPERTY(NSInteger, lineBreakMode, cellLineBreakMode, cellSetLineBreakMode)
AXO_CELL_FLAG(scrollable, cellIsScrollable, cellSetScrollable)
AXO_CELL_FLAG(editable, cellIsEditable, cellSetEditable)
AXO_CELL_FLAG(selectable, cellIsSelectable, cellSetSelectable)
AXO_CELL_FLAG(bordered, cellIsBordered, cellSetBordered)
AXO_CELL_FLAG(bezeled, cellIsBezeled, cellSetBezeled)
AXO_CELL_FLAG(allowsEditingTextAttributes, cellAllowsEditingTextAttributes, cellSetAllowsEditingTextAttributes)
AXO_CELL_FLAG(importsGraphics, cellImportsGraphics, cellSetImportsGraphics)
AXO_CELL_FLAG(drawsBackground, cellDrawsBackground, cellSetDrawsBackground)

id cellTextColor(id self, SEL) { return Cell::of(self).textColor; }
void cellSetTextColor(id self, SEL, id color) { replace(Cell::of(self).textColor, color); }
id cellBackgroundColor(id self, SEL) { return Cell::of(self).backgroundColor; }
void cellSetBackgroundColor(id self, SEL, id color) { replace(Cell::of(self).backgroundColor, color); }

// A text field cell starts as AppKit's do: editable, selectable, bezeled,
// drawing a white background.
id textFieldCellInitTextCell(id self, SEL cmd, id text) {
  // Super's initTextCell: stores the text. The flags are then set on top.
  self = sendSuper<id>(textFieldCellClass, self, cmd, text);
  if (self == nil) return nil;
  CellState& c = Cell::of(self);
  c.editable = c.selectable = c.bezeled = c.drawsBackground = true;
  return self;
}

void cellDealloc(id self, SEL cmd) {
  CellState& c = Cell::of(self);
  // Releases the four retained objects; replace with nil leaves each slot nil.
  for (id* slot : {&c.attributed, &c.font, &c.textColor, &c.backgroundColor}) replace(*slot, nil);
  sendSuper<void>(cellClass, self, cmd);
}

// The text sits inside the frame (one pixel when bordered or bezeled) with
// these margins on every side.
constexpr CGFloat kHorizontalMargin = 2;
// Example: bezeled text with a 40.3-point advance in a font whose line height is 12 gives cellSize
// 41 + 2 × (2 + 1) = 47 wide and 12 + 2 × (1 + 1) = 16 high.
constexpr CGFloat kVerticalMargin = 1;

// bordered and bezeled both draw the same one-point grey frame.
CGFloat frameWidth(const CellState& c) { return c.bordered || c.bezeled ? 1 : 0; }

// A line of the cell's text in its font and colour (count 1).
CTLineRef makeLine(id cell) {
  const CellState& c = Cell::of(cell);
  CGFloat rgba[4] = {0, 0, 0, 1};
  // Without a text colour the line is opaque black.
  if (c.textColor != nil) colorComponents(c.textColor, rgba);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGColorRef color = CGColorCreate(space, rgba);
  CGColorSpaceRelease(space);
  const void* keys[] = {kCTFontAttributeName, kCTForegroundColorAttributeName};
  // The font comes by message so the lazy default is used. The colour dictionary retains the
  // colour, so releasing it below is fine.
  const void* values[] = {send<id>(cell, sel("font")), color};
  CFDictionaryRef attributes = CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks);
  // The caller releases the returned line.
  CFStringRef text = CFStringCreateWithCString(nullptr, c.text.c_str(), kCFStringEncodingUTF8);
  CFAttributedStringRef string = CFAttributedStringCreate(nullptr, text, attributes);
  CTLineRef line = CTLineCreateWithAttributedString(string);
  CFRelease(string);
  CFRelease(text);
  CFRelease(attributes);
  CGColorRelease(color);
  return line;
}

CGFloat lineHeight(id font) {
  CTFontRef f = fromId<CTFontRef>(font);
  // Rounded up to whole points. For example, ascent 9.5, descent 2.5 and leading 0 give 12.
  return std::ceil(CTFontGetAscent(f) + CTFontGetDescent(f) + CTFontGetLeading(f));
}

// Width: the text's advance plus margins and frame; height: the font's line
// height plus the same.
NSSize cellSize(id self, SEL) {
  const CellState& c = Cell::of(self);
  CTLineRef line = makeLine(self);
  // The advance is rounded up, so the fitted width never cuts off the last glyph.
  const CGFloat width = std::ceil(CGFloat(CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr)));
  CFRelease(line);
  const CGFloat edge = frameWidth(c);
  return NSSize{width + 2 * (kHorizontalMargin + edge), lineHeight(send<id>(self, sel("font"))) + 2 * (kVerticalMargin + edge)};
}

void fillRect(CGContextRef context, CGRect r, const CGFloat rgba[4]) {
  CGContextSetRGBFillColor(context, rgba[0], rgba[1], rgba[2], rgba[3]);
  CGContextFillRect(context, r);
}

// Drawn in the view's own coordinates, whichever way they run; the text
// stays upright and is clipped to the inside of the frame.
void textFieldCellDraw(id self, SEL, NSRect frame, id view) {
  const CellState& c = Cell::of(self);
  id current = send<id>(toId(appkit.graphicsContext), sel("currentContext"));
  CGContextRef context = static_cast<CGContextRef>(send<void*>(current, sel("graphicsPort")));
  // With no current CG context (nothing being drawn into), the cell draws nothing.
  if (context == nullptr) return;
  const bool flipped = send<BOOL>(view, sel("isFlipped"));
  CGContextSaveGState(context);
  if (c.drawsBackground) {
    CGFloat white[4] = {1, 1, 1, 1};
    if (c.backgroundColor != nil) colorComponents(c.backgroundColor, white);
    fillRect(context, frame, white);
  }
  const CGFloat edge = frameWidth(c);
  if (edge > 0) {
    const CGFloat grey[4] = {0.5, 0.5, 0.5, 1};
    const CGFloat x0 = frame.origin.x, y0 = frame.origin.y, w = frame.size.width, h = frame.size.height;
    // The frame is four one-point grey strips: bottom, top, left and right edges of the rectangle.
    fillRect(context, CGRect{{x0, y0}, {w, 1}}, grey);
    fillRect(context, CGRect{{x0, y0 + h - 1}, {w, 1}}, grey);
    fillRect(context, CGRect{{x0, y0}, {1, h}}, grey);
    fillRect(context, CGRect{{x0 + w - 1, y0}, {1, h}}, grey);
  }
  // The clip keeps long text from running over the border.
  const CGRect inside = CGRectInset(frame, edge, edge);
  CGContextClipToRect(context, inside);
  CTLineRef line = makeLine(self);
  CGFloat ascent = 0;
  const CGFloat width = CGFloat(CTLineGetTypographicBounds(line, &ascent, nullptr, nullptr));
  const CGRect text = CGRectInset(inside, kHorizontalMargin, kVerticalMargin);
  CGFloat x = text.origin.x;
  // Right-aligned text ends at the right margin. Text wider than the area starts left of it and is
  // cut by the clip.
  if (c.alignment == 1) x = text.origin.x + text.size.width - width;
  if (c.alignment == 2) x = text.origin.x + (text.size.width - width) / 2;
  // The first line hangs from the top of the text area.
  const CGFloat baseline = flipped ? text.origin.y + ascent : text.origin.y + text.size.height - ascent;
  // The text matrix flips glyphs back in a flipped view. It is not part of the graphics state, so
  // it is reset by hand below instead of by the restore.
  CGContextSetTextMatrix(context, flipped ? CGAffineTransformMakeScale(1, -1) : CGAffineTransformIdentity);
  CGContextSetTextPosition(context, x, baseline);
  CTLineDraw(line, context);
  CFRelease(line);
  CGContextSetTextMatrix(context, CGAffineTransformIdentity);
  CGContextRestoreGState(context);
}

// ---------------------------------------------------------------------------
// NSControl and NSTextField

struct ControlState {
  // Released in controlDealloc. setCell: swaps it through replace.
  id cell = nil;      // retained
  id delegate = nil;  // not retained
  // The field itself holds no retain on this. It is nil when not editing.
  id editor = nil;    // the field editor while editing, owned as a subview
};
using Control = NativeState<ControlState>;

id controlCell(id self) { return Control::of(self).cell; }

id controlClassCellClass(id, SEL) { return toId(cellClass); }
id textFieldClassCellClass(id, SEL) { return toId(textFieldCellClass); }

id controlInitWithFrame(id self, SEL cmd, NSRect frame) {
  self = sendSuper<id>(controlClass, self, cmd, frame);
  if (self == nil) return nil;
  // The instance's own class picks the cell class, so an NSTextField gets an NSTextFieldCell. The
  // alloc/init result is held at +1.
  id cls = send<id>(toId(object_getClass(self)), sel("cellClass"));
  Control::of(self).cell = send<id>(send<id>(cls, sel("alloc")), sel("initTextCell:"), autoreleasedString(""));
  return self;
}

id controlGetCell(id self, SEL) { return controlCell(self); }
void controlSetCell(id self, SEL, id cell) {
  replace(Control::of(self).cell, cell);
  send<void>(self, sel("setNeedsDisplay:"), YES);
}
BOOL answerYes(id, SEL) { return YES; }

void redraw(id control) { send<void>(control, sel("setNeedsDisplay:"), YES); }

// What an editor shows follows the cell while the field is edited.
void setEditorText(id field);

id controlStringValue(id self, SEL) { return send<id>(controlCell(self), sel("stringValue")); }
void controlSetStringValue(id self, SEL cmd, id text) {
  if (text == nil) raiseInvalidArgument(self, cmd, "nil string");
  send<void>(controlCell(self), sel("setStringValue:"), text);
  // Runs after the cell changes, because the editor copies the cell's text.
  setEditorText(self);
  redraw(self);
}
id controlAttributedStringValue(id self, SEL) { return send<id>(controlCell(self), sel("attributedStringValue")); }
void controlSetAttributedStringValue(id self, SEL cmd, id attributed) {
  if (attributed == nil) raiseInvalidArgument(self, cmd, "nil attributed string");
  send<void>(controlCell(self), sel("setAttributedStringValue:"), attributed);
  setEditorText(self);
  redraw(self);
}

// Getters and setters that live in the cell; a setter redraws the control.
#define AXO_FORWARD_OBJECT(getter, setter)                                                  \
  id control_##getter(id self, SEL) { return send<id>(controlCell(self), sel(#getter)); }   \
  void control_##setter(id self, SEL, id value) {                                           \
    send<void>(controlCell(self), sel(#setter ":"), value);                                 \
    redraw(self);                                                                           \
  }
#define AXO_FORWARD_VALUE(type, getter, setter)                                               \
  type control_##getter(id self, SEL) { return send<type>(controlCell(self), sel(#getter)); } \
  void control_##setter(id self, SEL, type value) {                                           \
    send<void>(controlCell(self), sel(#setter ":"), value);                                   \
    redraw(self);                                                                             \
  }

AXO_FORWARD_OBJECT(font, setFont)
AXO_FORWARD_OBJECT(textColor, setTextColor)
AXO_FORWARD_OBJECT(backgroundColor, setBackgroundColor)
AXO_FORWARD_VALUE(NSInteger, alignment, setAlignment)
AXO_FORWARD_VALUE(BOOL, isBordered, setBordered)
AXO_FORWARD_VALUE(BOOL, isBezeled, setBezeled)
AXO_FORWARD_VALUE(BOOL, isEditable, setEditable)
AXO_FORWARD_VALUE(BOOL, isSelectable, setSelectable)
AXO_FORWARD_VALUE(BOOL, drawsBackground, setDrawsBackground)
AXO_FORWARD_VALUE(BOOL, allowsEditingTextAttributes, setAllowsEditingTextAttributes)
AXO_FORWARD_VALUE(BOOL, importsGraphics, setImportsGraphics)

#define AXO_METHOD_PAIR(getter, setter) {#getter, imp(&control_##getter)}, {#setter ":", imp(&control_##setter)}

void controlSizeToFit(id self, SEL) {
  NSRect frame = send<NSRect>(self, sel("frame"));
  // Keeps the origin and takes the cell's size. It goes through setFrame: so an override of it
  // runs.
  frame.size = send<NSSize>(controlCell(self), sel("cellSize"));
  send<void>(self, sel("setFrame:"), frame);
}

void controlDrawRect(id self, SEL, NSRect) {
  // Draws the whole bounds whatever rectangle was asked for.
  send<void>(controlCell(self), sel("drawWithFrame:inView:"), send<NSRect>(self, sel("bounds")), self);
}

void controlDealloc(id self, SEL cmd) {
  replace(Control::of(self).cell, nil);
  sendSuper<void>(controlClass, self, cmd);
}

id fieldDelegate(id self, SEL) { return Control::of(self).delegate; }
void fieldSetDelegate(id self, SEL, id delegate) { Control::of(self).delegate = delegate; }
id currentEditor(id self, SEL) { return Control::of(self).editor; }

BOOL fieldAcceptsFirstResponder(id self, SEL) {
  id cell = controlCell(self);
  // Editable or selectable, per the cell. This also decides, in fieldMouse, whether clicks are
  // kept.
  return send<BOOL>(cell, sel("isEditable")) || send<BOOL>(cell, sel("isSelectable")) ? YES : NO;
}

// A field that can be edited takes its own clicks, which start the
// editing; any other passes them on, as a plain view does.
void fieldMouse(id self, SEL cmd, id event) {
  if (!send<BOOL>(self, sel("acceptsFirstResponder"))) {
    sendSuper<void>(textFieldClass, self, cmd, event);
    return;
  }
  const id window = viewWindow(self);
  // Only a mouse-down in a window when the field is not already editing starts editing. Drags and
  // mouse-ups are kept and do nothing.
  if (cmd == sel("mouseDown:") && window != nil && Control::of(self).editor == nil) {
    send<BOOL>(window, sel("makeFirstResponder:"), self);
  }
}

// ---------------------------------------------------------------------------
// The field editor

struct EditorState {
  std::string text;
  id delegate = nil;  // the field, not retained
  // Set once editing ends, so a resignation caused by the editor's own removal does not end the
  // editing again.
  bool ending = false;
};
using Editor = NativeState<EditorState>;

void setEditorText(id field) {
  // Does nothing when the field is not being edited.
  if (id editor = Control::of(field).editor; editor != nil) Editor::of(editor).text = Cell::of(controlCell(field)).text;
}

// Editing ends: the editor leaves the field and the window; the field keeps
// the text. Touches the window only through the editor's own removal.
void endEditing(id field) {
  ControlState& f = Control::of(field);
  const id editor = f.editor;
  if (editor == nil) return;
  // Both links are cut before the removal. The window may resign the editor during
  // removeFromSuperview, and it must then find ending set and no field to end.
  f.editor = nil;
  Editor::of(editor).ending = true;
  Editor::of(editor).delegate = nil;
  // The superview held the only reference, so the editor may be freed here; nothing touches it
  // afterwards.
  send<void>(editor, sel("removeFromSuperview"));  // the field's reference goes
}

// Whether editing the field may start: in a window, editable or selectable.
BOOL fieldBecomeFirstResponder(id self, SEL) {
  if (!send<BOOL>(self, sel("acceptsFirstResponder"))) return NO;
  const id window = viewWindow(self);
  // Outside a window the field accepts and gets no editor.
  if (window == nil) return YES;
  // Drops any editor left from before, so one field never has two.
  endEditing(self);
  id editor = send<id>(send<id>(toId(fieldEditorClass), sel("alloc")), sel("initWithFrame:"),
                       send<NSRect>(self, sel("bounds")));
  Editor::of(editor).text = Cell::of(controlCell(self)).text;
  Editor::of(editor).delegate = self;
  send<void>(self, sel("addSubview:"), editor);
  // After addSubview: the field's superview keeps the editor alive. The alloc reference is dropped
  // so removal frees it.
  CFRelease(editor);
  Control::of(self).editor = editor;
  // The window answers the editor as first responder from here on.
  send<BOOL>(window, sel("makeFirstResponder:"), editor);
  return YES;
}

// The control's notification, with the field as object.
void fieldTextDidChange(id self, SEL, id) {
  id center = send<id>(toId(foundation.notificationCenter), sel("defaultCenter"));
  // Posted with the field as object, whatever notification the editor passed in.
  send<void>(center, sel("postNotificationName:object:"), NSControlTextDidChangeNotification, self);
}

// The editor asks the field, the field its delegate.
BOOL fieldTextViewDoCommand(id self, SEL, id textView, SEL command) {
  const id delegate = Control::of(self).delegate;
  const SEL ask = sel("control:textView:doCommandBySelector:");
  // NO leaves the command to the editor's defaults.
  if (delegate == nil || !send<BOOL>(delegate, sel("respondsToSelector:"), ask)) return NO;
  return send<BOOL>(delegate, ask, self, textView, command);
}

id editorString(id self, SEL) { return autoreleasedString(Editor::of(self).text); }
id editorDelegate(id self, SEL) { return Editor::of(self).delegate; }
void editorSetDelegate(id self, SEL, id delegate) { Editor::of(self).delegate = delegate; }

void editorChanged(id self) {
  const id field = Editor::of(self).delegate;
  if (field == nil) return;
  // The editor's text becomes the cell's plain text and the attributed value is dropped, so the
  // field draws the new text.
  Cell::of(controlCell(field)).text = Editor::of(self).text;
  replace(Cell::of(controlCell(field)).attributed, nil);
  redraw(field);
  // The editor is the object of the text notification. The field then posts the control's
  // notification with itself as object.
  id notification = send<id>(toId(foundation.notification), sel("notificationWithName:object:"),
                             NSTextDidChangeNotification, self);
  send<void>(field, sel("textDidChange:"), notification);
}

void editorSetString(id self, SEL cmd, id text) {
  if (text == nil) raiseInvalidArgument(self, cmd, "nil string");
  // Unlike typing, this does not touch the cell or post any notification.
  Editor::of(self).text = utf8Of(text);
}

// Typing always goes to the end: the editor keeps no insertion point.
void editorInsertText(id self, SEL, id text) {
  Editor::of(self).text += utf8Of(text);
  editorChanged(self);
}

// Empty text changes nothing and posts nothing.
void editorDeleteBackward(id self, SEL, id) {
  std::string& text = Editor::of(self).text;
  if (text.empty()) return;
  size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // The loop backs over UTF-8 continuation bytes, so a whole character goes. For "aé" (61 C3 A9)
  // the loop moves end from 2 to 1, and erasing there leaves "a".
  text.erase(end);
  editorChanged(self);
}

// AppKit's defaults when the delegate leaves a command to the field:
// return ends the editing, tab and back-tab move along the key-view loop,
// escape does nothing. A field that left its window meanwhile is no longer
// edited, and nothing is done.
void editorDefault(id self, SEL command) {
  const id field = Editor::of(self).delegate;
  // The editor must still be the field's current one.
  if (field == nil || Control::of(field).editor != self) return;
  const id window = viewWindow(field);
  if (window == nil) return;
  if (command == sel("insertNewline:")) {
    // The window becomes its own first responder, so the editor resigns and editing ends.
    send<BOOL>(window, sel("makeFirstResponder:"), window);
  } else if (command == sel("insertTab:")) {
    send<void>(window, sel("selectKeyViewFollowingView:"), field);
  } else if (command == sel("insertBacktab:")) {
    send<void>(window, sel("selectKeyViewPrecedingView:"), field);
  }
}

// deleteBackward: is the one command the editor carries out itself, after
// the delegate had its say.
void editorDoCommand(id self, SEL, SEL command) {
  const id field = Editor::of(self).delegate;
  // YES from the field, and so from its delegate, means the command was handled and nothing more
  // is done.
  if (field != nil && send<BOOL>(field, sel("textView:doCommandBySelector:"), self, command)) return;
  if (command == sel("deleteBackward:")) {
    // Sent by message, so the registered deleteBackward: method runs.
    send<void>(self, command, nil);
  } else {
    editorDefault(self, command);
  }
}

// The characters of UTF-8 text, each as its own bytes (a stray byte alone).
std::vector<std::string> characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// The function keys' characters, U+F700 to U+F8FF: EF 9C 80 to EF A3 BF.
bool isFunctionKey(const std::string& c) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(c[i]); };
  return c.size() == 3 && byte(0) == 0xEF && byte(1) >= 0x9C && byte(1) <= 0xA3;
}

// Each character of the event in turn: the four commands, deletion, and
// text; function keys (arrows and the like) move nothing, there being no
// insertion point. The editor and its field stay alive to the end, even
// when a delegate removes the field on the way.
void editorKeyDown(id self, SEL, id event) {
  // Both are retained because a command mid-event may end editing or remove the field, which could
  // free them before the loop ends.
  CFRetain(self);
  const id field = Editor::of(self).delegate;
  if (field != nil) CFRetain(field);
  const NSUInteger flags = send<NSUInteger>(event, sel("modifierFlags"));
  const bool shift = (flags & NSShiftKeyMask) != 0;
  // A key equivalent that no one took is not text.
  const bool typesText = (flags & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask)) == 0;
  for (const std::string& c : characters(utf8Of(send<id>(event, sel("characters"))))) {
    // Once editing ends (return, or a delegate that moved the focus), the rest of the event's
    // characters are dropped.
    if (Editor::of(self).delegate == nil) break;
    const char* command = nullptr;
    // Any mapped character becomes a command, whatever modifier is held. Only plain text needs
    // typesText.
    if (c == "\r" || c == "\n" || c == "\x03") command = "insertNewline:";
    if (c == "\t") command = shift ? "insertBacktab:" : "insertTab:";
    if (c == "\x19") command = "insertBacktab:";
    if (c == "\x1B") command = "cancelOperation:";
    if (c == "\x7F" || c == "\b") command = "deleteBackward:";
    if (command != nullptr) {
      send<void>(self, sel("doCommandBySelector:"), sel(command));
    } else if (typesText && static_cast<unsigned char>(c[0]) >= 0x20 && !isFunctionKey(c)) {
      // A stray byte makes no string and types nothing.
      if (id typed = autoreleasedString(c); typed != nil) send<void>(self, sel("insertText:"), typed);
    }
  }
  if (field != nil) CFRelease(field);
  CFRelease(self);
}

// The editor leaves with the focus; while it is on its way out, a second
// resignation (from its own removal) is only agreed to.
BOOL editorResignFirstResponder(id self, SEL) {
  // The resignation that comes from the editor's own removal during endEditing.
  if (Editor::of(self).ending) return YES;
  // Losing focus in other ways (another view made first responder) ends the field's editing, which
  // removes this editor.
  if (const id field = Editor::of(self).delegate; field != nil) endEditing(field);
  return YES;
}

// The text system takes its key-ups and clicks too: none reaches the
// chain's end.
void editorTakes(id, SEL, id) {}

BOOL editorIsFieldEditor(id, SEL) { return YES; }
// Flipped like the controls, so the editor's coordinates match the field it lies over.
BOOL editorIsFlipped(id, SEL) { return YES; }
// The field draws the typed text itself, so the editor draws nothing.
void drawNothing(id, SEL, NSRect) {}

void collectFields(id view, id window, std::vector<TextFieldInfo>& out) {
  // A hidden view and all its subviews are left out.
  if (send<BOOL>(view, sel("isHidden"))) return;
  if (isKindOf(view, textFieldClass)) {
    TextFieldInfo info;
    info.field = view;
    info.window = window;
    // Converting to nil gives window base coordinates, with the origin at the bottom left.
    const NSRect base = send<NSRect>(view, sel("convertRect:toView:"), send<NSRect>(view, sel("bounds")), nil);
    const NSRect windowFrame = send<NSRect>(window, sel("frame"));
    // Flipped to a top-left origin using the window frame's height. For example, height 300, y 250
    // and height 22 give top 300 − 250 − 22 = 28.
    info.frame = CGRect{{base.origin.x, windowFrame.size.height - base.origin.y - base.size.height}, base.size};
    // Asked by message, so a field never given a font reports the default system font.
    id font = send<id>(view, sel("font"));
    info.fontFamily = utf8Of(send<id>(font, sel("familyName")));
    info.fontSize = send<CGFloat>(font, sel("pointSize"));
    info.alignment = send<NSInteger>(view, sel("alignment"));
    info.text = Cell::of(controlCell(view)).text;
    info.editing = Control::of(view).editor != nil;
    out.push_back(info);
  }
  for (id child : objectsOf(send<id>(view, sel("subviews")))) collectFields(child, window, out);
}

}  // namespace

void colorComponents(id color, CGFloat rgba[4]) {
  // Converts to device RGB before reading, so colours from other colour spaces give components
  // too. All four entries of rgba are written.
  send<void>(send<id>(color, sel("colorUsingColorSpaceName:"), NSDeviceRGBColorSpace), sel("getRed:green:blue:alpha:"),
             &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
}

void registerTextFields() {
  cellClass = allocateClass("NSCell", foundation.object,
                            {{"init", imp(&cellInit)},
                             {"initTextCell:", imp(&cellInitTextCell)},
                             {"stringValue", imp(&cellStringValue)},
                             {"setStringValue:", imp(&cellSetStringValue)},
                             {"attributedStringValue", imp(&cellAttributedStringValue)},
                             {"setAttributedStringValue:", imp(&cellSetAttributedStringValue)},
                             {"font", imp(&cellFont)},
                             {"setFont:", imp(&cellSetFont)},
                             {"alignment", imp(&cellAlignment)},
                             {"setAlignment:", imp(&cellSetAlignment)},
                             {"lineBreakMode", imp(&cellLineBreakMode)},
                             {"setLineBreakMode:", imp(&cellSetLineBreakMode)},
                             {"isScrollable", imp(&cellIsScrollable)},
                             {"setScrollable:", imp(&cellSetScrollable)},
                             {"isEditable", imp(&cellIsEditable)},
                             {"setEditable:", imp(&cellSetEditable)},
                             {"isSelectable", imp(&cellIsSelectable)},
                             {"setSelectable:", imp(&cellSetSelectable)},
                             {"isBordered", imp(&cellIsBordered)},
                             {"setBordered:", imp(&cellSetBordered)},
                             {"isBezeled", imp(&cellIsBezeled)},
                             {"setBezeled:", imp(&cellSetBezeled)},
                             {"cellSize", imp(&cellSize)},
                             {"dealloc", imp(&cellDealloc)}});
  Cell::add(cellClass);
  objc_registerClassPair(cellClass);

  textFieldCellClass = defineClass("NSTextFieldCell", cellClass,
                                   {{"initTextCell:", imp(&textFieldCellInitTextCell)},
                                    {"textColor", imp(&cellTextColor)},
                                    {"setTextColor:", imp(&cellSetTextColor)},
                                    {"backgroundColor", imp(&cellBackgroundColor)},
                                    {"setBackgroundColor:", imp(&cellSetBackgroundColor)},
                                    {"drawsBackground", imp(&cellDrawsBackground)},
                                    {"setDrawsBackground:", imp(&cellSetDrawsBackground)},
                                    {"allowsEditingTextAttributes", imp(&cellAllowsEditingTextAttributes)},
                                    {"setAllowsEditingTextAttributes:", imp(&cellSetAllowsEditingTextAttributes)},
                                    {"importsGraphics", imp(&cellImportsGraphics)},
                                    {"setImportsGraphics:", imp(&cellSetImportsGraphics)},
                                    {"drawWithFrame:inView:", imp(&textFieldCellDraw)}});

  // NSControl exposes only the font and alignment pairs. NSTextField adds the cell's other getters
  // and setters.
  controlClass = allocateClass("NSControl", appkit.view,
                               {{"initWithFrame:", imp(&controlInitWithFrame)},
                                {"cell", imp(&controlGetCell)},
                                {"setCell:", imp(&controlSetCell)},
                                {"isFlipped", imp(&answerYes)},
                                {"stringValue", imp(&controlStringValue)},
                                {"setStringValue:", imp(&controlSetStringValue)},
                                {"attributedStringValue", imp(&controlAttributedStringValue)},
                                {"setAttributedStringValue:", imp(&controlSetAttributedStringValue)},
                                AXO_METHOD_PAIR(font, setFont),
                                AXO_METHOD_PAIR(alignment, setAlignment),
                                {"sizeToFit", imp(&controlSizeToFit)},
                                {"drawRect:", imp(&controlDrawRect)},
                                {"dealloc", imp(&controlDealloc)}},
                               {{"cellClass", imp(&controlClassCellClass)}});
  Control::add(controlClass);
  objc_registerClassPair(controlClass);

  textFieldClass = defineClass("NSTextField", controlClass,
                               {AXO_METHOD_PAIR(textColor, setTextColor),
                                AXO_METHOD_PAIR(backgroundColor, setBackgroundColor),
                                AXO_METHOD_PAIR(isBordered, setBordered),
                                AXO_METHOD_PAIR(isBezeled, setBezeled),
                                AXO_METHOD_PAIR(isEditable, setEditable),
                                AXO_METHOD_PAIR(isSelectable, setSelectable),
                                AXO_METHOD_PAIR(drawsBackground, setDrawsBackground),
                                AXO_METHOD_PAIR(allowsEditingTextAttributes, setAllowsEditingTextAttributes),
                                AXO_METHOD_PAIR(importsGraphics, setImportsGraphics),
                                {"delegate", imp(&fieldDelegate)},
                                {"setDelegate:", imp(&fieldSetDelegate)},
                                {"currentEditor", imp(&currentEditor)},
                                {"acceptsFirstResponder", imp(&fieldAcceptsFirstResponder)},
                                {"becomeFirstResponder", imp(&fieldBecomeFirstResponder)},
                                {"textDidChange:", imp(&fieldTextDidChange)},
                                {"mouseDown:", imp(&fieldMouse)},
                                {"mouseDragged:", imp(&fieldMouse)},
                                {"mouseUp:", imp(&fieldMouse)},
                                {"textView:doCommandBySelector:", imp(&fieldTextViewDoCommand)}},
                               {{"cellClass", imp(&textFieldClassCellClass)}});

  // The field editor is registered as NSTextView, a plain view subclass with its own state.
  fieldEditorClass = allocateClass("NSTextView", appkit.view,
                                   {{"string", imp(&editorString)},
                                    {"setString:", imp(&editorSetString)},
                                    {"delegate", imp(&editorDelegate)},
                                    {"setDelegate:", imp(&editorSetDelegate)},
                                    {"isFieldEditor", imp(&editorIsFieldEditor)},
                                    {"isFlipped", imp(&editorIsFlipped)},
                                    {"acceptsFirstResponder", imp(&answerYes)},
                                    {"resignFirstResponder", imp(&editorResignFirstResponder)},
                                    {"keyDown:", imp(&editorKeyDown)},
                                    {"keyUp:", imp(&editorTakes)},
                                    {"mouseDown:", imp(&editorTakes)},
                                    {"mouseDragged:", imp(&editorTakes)},
                                    {"mouseUp:", imp(&editorTakes)},
                                    {"insertText:", imp(&editorInsertText)},
                                    {"deleteBackward:", imp(&editorDeleteBackward)},
                                    {"doCommandBySelector:", imp(&editorDoCommand)},
                                    {"drawRect:", imp(&drawNothing)}});
  Editor::add(fieldEditorClass);
  objc_registerClassPair(fieldEditorClass);
}

}  // namespace axo::standin::objc

namespace axo::standin {

std::vector<TextFieldInfo> openTextFields() {
  // The pool drains the strings, fonts and arrays autoreleased while collecting before returning.
  AutoreleasePoolScope pool;  // the caller's pool may outlive the fields' views
  std::vector<TextFieldInfo> out;
  // Back to front, so fields of the front window come last. Windows not visible are skipped.
  for (id window : objc::windowsBackToFront()) {
    if (!objc::send<BOOL>(window, objc::sel("isVisible"))) continue;
    if (id content = objc::send<id>(window, objc::sel("contentView")); content != nil) {
      objc::collectFields(content, window, out);
    }
  }
  return out;
}

}  // namespace axo::standin
