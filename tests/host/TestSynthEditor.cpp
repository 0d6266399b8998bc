// The test instrument's editor, built as the platform layers build theirs: a
// run-time NSView subclass under a name of this module's own, made through
// the C++ face on the first open and disposed when the module unloads. The
// view is flipped; it draws a background, a track with a handle at the
// volume and a line of text, and a drag of the handle sends begin,
// automation and end for the volume.
#include "tests/host/TestSynthEditor.h"

#include "common/objc/Cocoa.h"

#include <CoreGraphics/CoreGraphics.h>
#include <CoreText/CoreText.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using axo::objc::sel;
using axo::objc::send;

namespace {

// The view's size in points: open makes the view this size, and the default rect handed to the
// host is built from the same numbers, as 0, 0, 90, 240.
constexpr int16_t kWidth = 240;
constexpr int16_t kHeight = 90;
// The track runs 200 points from x 20 to x 220, and the volume maps onto it linearly: 0 puts the
// handle at 20, 0.5 at 120 and 1 at 220.
constexpr CGFloat kTrackLeft = 20;
constexpr CGFloat kTrackRight = 220;
constexpr CGFloat kTrackY = 58;  // from the top
// The handle is drawn centred on (handleX, kTrackY); mouseDown widens its hit area by 2 points on
// each side.
constexpr CGFloat kHandleWidth = 12;
constexpr CGFloat kHandleHeight = 24;
// The parameter index the handle drives; testSynthEditorParameterChanged reacts to this index
// alone.
constexpr int32_t kVolume = 0;

// These are shared by every editor of this module and set once by buildViewClass; editorIvar is
// the slot in each view that holds its TestEditor.
Class viewClass = Nil;
Ivar editorIvar = nullptr;

class TestEditor;
// Reads back the pointer that open stored in the view; viewDrawRect checks the result for null,
// and the mouse handlers use it directly.
TestEditor* editorOf(id view)
{
    return reinterpret_cast<TestEditor*>(object_getIvar(view, editorIvar));
}

// Keeps the volume shown by one view in step with the effect: host changes mark it stale and are
// redrawn at idle, and drags write the parameter through the owner with begin and end around them.
class TestEditor : public AEffEditor
{
public:
    explicit TestEditor(AudioEffectX* owner) : AEffEditor(owner), owner(owner) {}

    // Hands out the address of the member rect, which stays valid for the editor's life; only a
    // null out pointer makes it fail.
    bool getEditorRect(AxoEditorRect** out) override
    {
        if (out == nullptr)
            return false;
        *out = &rect;
        return true;
    }

    bool open(void* parent) override;

    // Removing the view from its superview drops the only reference kept after open, so the view
    // goes with it; clearing the pointer keeps idle from messaging it afterwards.
    void close() override
    {
        if (view != nil) {
            send<void>(view, sel("removeFromSuperview"));
            view = nil;
        }
        AEffEditor::close();
    }

    // Several parameter changes between two idles cost only one redraw, and the flag is cleared
    // first.
    void idle() override
    {
        if (view != nil && stale) {
            stale = false;
            send<void>(view, sel("setNeedsDisplay:"), YES);
        }
    }

    // Only marks the view stale, so drawing always waits for the next idle.
    void parameterChanged() { stale = true; }

    float volume() { return owner->getParameter(kVolume); }

    // For example, a volume of 0.25 gives 20 + 0.25 * 200 = 70.
    CGFloat handleX() { return kTrackLeft + CGFloat(volume()) * (kTrackRight - kTrackLeft); }

    void mouseDown(CGPoint p)
    {
        // With the handle at 70, a press starts a drag for x from 62 to 78 (6 + 2 points either
        // side) and y from 46 to 70 (12 points either side of 58).
        dragging = std::fabs(p.x - handleX()) <= kHandleWidth / 2 + 2 && std::fabs(p.y - kTrackY) <= kHandleHeight / 2;
        if (!dragging)
            return;
        // The pointer's offset from the handle's centre is kept, so the handle does not jump to
        // the pointer on the first move.
        grab = p.x - handleX();
        // Begin is sent only after a hit, so each begin is matched by the end in mouseUp.
        owner->beginParameterEdit(kVolume);
    }

    void mouseDragged(CGPoint p)
    {
        if (!dragging)
            return;
        // With a grab of 3 and the pointer at 153, x is 150 and the volume becomes (150 - 20) /
        // 200 = 0.65; a pointer at 300 clamps to 220, which gives 1.
        const CGFloat x = std::clamp<CGFloat>(p.x - grab, kTrackLeft, kTrackRight);
        owner->setParameterAndNotify(kVolume, float((x - kTrackLeft) / (kTrackRight - kTrackLeft)));
        // Redraws at once during a drag instead of waiting for idle.
        send<void>(view, sel("setNeedsDisplay:"), YES);
    }

    void mouseUp(CGPoint p)
    {
        if (!dragging)
            return;
        // The release position is applied while dragging is still true (mouseDragged returns early
        // otherwise), so the last value reaches the owner before the end of the edit.
        mouseDragged(p);
        dragging = false;
        owner->endParameterEdit(kVolume);
    }

private:
    AudioEffectX* const owner;
#ifdef AXO_TEST_SYNTH_EDITOR_RECT
    // top, left, bottom, right as a lying bundle gives them
    AxoEditorRect rect {AXO_TEST_SYNTH_EDITOR_RECT};
#else
    // Gives top, left, bottom, right.
    AxoEditorRect rect {0, 0, kHeight, kWidth};
#endif
    id view = nil;  // owned by the parent view
    // Set by parameterChanged and cleared by idle.
    bool stale = false;
    bool dragging = false;
    // The pointer's x minus the handle's centre at the press.
    CGFloat grab = 0;
};

// Serves as isFlipped, so y grows downward and the constants measured from the top can be used as
// they are.
BOOL answerYes(id, SEL)
{
    return YES;
}

CGPoint localPoint(id self, id event)
{
    // A nil view converts from window coordinates; because the view is flipped, the result's y is
    // measured from the view's top.
    return send<NSPoint>(self, sel("convertPoint:fromView:"), send<NSPoint>(event, sel("locationInWindow")), nil);
}

void viewMouseDown(id self, SEL, id event)
{
    editorOf(self)->mouseDown(localPoint(self, event));
}

void viewMouseDragged(id self, SEL, id event)
{
    editorOf(self)->mouseDragged(localPoint(self, event));
}

void viewMouseUp(id self, SEL, id event)
{
    editorOf(self)->mouseUp(localPoint(self, event));
}

// Every Core Foundation object made by a Create call here is released before returning; the
// dictionary's type callbacks retain the font and colour while the line needs them.
void drawText(CGContextRef context, const char* text, CGFloat x, CGFloat baseline)
{
    CFStringRef family = CFStringCreateWithCString(nullptr, "DejaVu Sans", kCFStringEncodingUTF8);
    CTFontRef font = CTFontCreateWithName(family, 13, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    const CGFloat white[] = {0.93, 0.93, 0.9, 1};
    CGColorRef color = CGColorCreate(space, white);
    const void* keys[] = {kCTFontAttributeName, kCTForegroundColorAttributeName};
    const void* values[] = {font, color};
    CFDictionaryRef attributes = CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks);
    CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    CFAttributedStringRef attributed = CFAttributedStringCreate(nullptr, string, attributes);
    CTLineRef line = CTLineCreateWithAttributedString(attributed);
    // Upright glyphs in the flipped view.
    CGContextSetTextMatrix(context, CGAffineTransformMakeScale(1, -1));
    // In the flipped view, the baseline is measured from the top.
    CGContextSetTextPosition(context, x, baseline);
    CTLineDraw(line, context);
    CFRelease(line);
    CFRelease(attributed);
    CFRelease(string);
    CFRelease(attributes);
    CGColorRelease(color);
    CGColorSpaceRelease(space);
    CFRelease(font);
    CFRelease(family);
}

// Ignores the dirty rect and paints the whole view each time: background, a 4-point-high track
// spanning y 56 to 60, the handle, then the label.
void viewDrawRect(id self, SEL, NSRect)
{
    TestEditor* editor = editorOf(self);
    id current = send<id>(objc_getClass("NSGraphicsContext"), sel("currentContext"));
    CGContextRef context = static_cast<CGContextRef>(send<void*>(current, sel("graphicsPort")));
    // Without an editor or a context, nothing is drawn.
    if (editor == nullptr || context == nullptr)
        return;
    CGContextSetRGBFillColor(context, 0.16, 0.18, 0.22, 1);
    CGContextFillRect(context, CGRect {{0, 0}, {CGFloat(kWidth), CGFloat(kHeight)}});
    CGContextSetRGBFillColor(context, 0.35, 0.38, 0.44, 1);
    CGContextFillRect(context, CGRect {{kTrackLeft, kTrackY - 2}, {kTrackRight - kTrackLeft, 4}});
    const CGFloat x = editor->handleX();
    CGContextSetRGBFillColor(context, 0.95, 0.62, 0.18, 1);
    CGContextFillRect(context,
                      CGRect {{x - kHandleWidth / 2, kTrackY - kHandleHeight / 2}, {kHandleWidth, kHandleHeight}});
    char text[32];
    // A volume of 0.654 rounds to 65 and prints "Volume 65 %"; the doubled percent sign prints a
    // single one.
    std::snprintf(text, sizeof(text), "Volume %d %%", int(std::lround(editor->volume() * 100)));
    drawText(context, text, 12, 24);
}

// One class per loaded module: its address makes the name its own.
void buildViewClass()
{
    // Open calls this every time; the early return means the class is made once per loaded module.
    if (viewClass != Nil)
        return;
    char name[64];
    // If the name is already taken, objc_allocateClassPair returns Nil.
    std::snprintf(name, sizeof(name), "AxoTestEditorView_%p", static_cast<void*>(&viewClass));
    Class made = objc_allocateClassPair(objc_getClass("NSView"), name, 0);
    // On failure viewClass stays Nil, open returns false, and the next open tries again.
    if (made == Nil)
        return;
    // The ivar must be added between allocation and registration; the alignment argument is a
    // power of two, so 3 means 8 bytes.
    class_addIvar(made, "_editor", sizeof(void*), 3, "^v");
    class_addMethod(made, sel("isFlipped"), reinterpret_cast<IMP>(&answerYes), "c@:");
    class_addMethod(made, sel("drawRect:"), reinterpret_cast<IMP>(&viewDrawRect), "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    class_addMethod(made, sel("mouseDown:"), reinterpret_cast<IMP>(&viewMouseDown), "v@:@");
    class_addMethod(made, sel("mouseDragged:"), reinterpret_cast<IMP>(&viewMouseDragged), "v@:@");
    class_addMethod(made, sel("mouseUp:"), reinterpret_cast<IMP>(&viewMouseUp), "v@:@");
    objc_registerClassPair(made);
    viewClass = made;
    // The ivar handle is looked up after registration and used by editorOf and open.
    editorIvar = class_getInstanceVariable(made, "_editor");
}

bool TestEditor::open(void* parent)
{
    AEffEditor::open(parent);
    buildViewClass();
    // A null parent, or a class that could not be made, makes open fail after the base open has
    // run.
    if (viewClass == Nil || parent == nullptr)
        return false;
#ifdef AXO_TEST_SYNTH_EDITOR_REFUSES_OPEN
    return false;
#endif
    // Alloc and init give one reference, addSubview gives the parent its own, and the release
    // below drops this code's reference, so the parent's is the only one left.
    view = send<id>(send<id>(viewClass, sel("alloc")), sel("initWithFrame:"),
                    NSRect {{0, 0}, {CGFloat(kWidth), CGFloat(kHeight)}});
    // Stores the raw editor pointer so the view's methods can find their editor through editorOf.
    object_setIvar(view, editorIvar, reinterpret_cast<id>(this));
    send<void>(reinterpret_cast<id>(parent), sel("addSubview:"), view);
    send<void>(view, sel("release"));
    return true;
}

// Runs when the module unloads, so each view of the class must be gone before then.
__attribute__((destructor)) void disposeViewClass()
{
    if (viewClass != Nil)
        objc_disposeClassPair(viewClass);
}

} // namespace

// The caller owns the editor that is returned.
AEffEditor* makeTestSynthEditor(AudioEffectX* effect)
{
    return new TestEditor(effect);
}

void testSynthEditorParameterChanged(AEffEditor* editor, int32_t index)
{
    // The cast holds only for editors made by makeTestSynthEditor; other indexes are ignored.
    if (editor != nullptr && index == kVolume)
        static_cast<TestEditor*>(editor)->parameterChanged();
}
