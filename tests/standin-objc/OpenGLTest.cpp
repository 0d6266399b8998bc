// The OpenGL view as the toolkit's platform layer subclasses it: what its
// pixel format and context were told, the context lock around update and
// reshape, and when those arrive.
#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"
#include "tests/support/StandinScope.h"

#include <AxoStandin/Display.h>

#include <OpenGL/OpenGL.h>

#include <gtest/gtest.h>

#include <vector>

using axo::objc::sel;
using axo::objc::send;

namespace {


// Counts of calls to the view subclass's three overrides; they persist across tests, so a test
// resets them to Seen{} first.
struct Seen {
  int reshapes = 0, updates = 0, draws = 0;
};
// A single process-wide instance, so the plain-function method implementations below, which get no
// context, can reach the counts.
Seen& seen() {
  static Seen s;
  return s;
}

// Both take the context's lock around the context's update, as the
// platform layer's view does.
void lockedUpdate(id self) {
  id context = send<id>(self, sel("openGLContext"));
  CGLContextObj cgl = send<CGLContextObj>(context, sel("CGLContextObj"));
  // The ASSERT macros return from this void function on failure, so a failed lock skips both the
  // update and the unlock.
  ASSERT_EQ(CGLLockContext(cgl), kCGLNoError);
  send<void>(context, sel("update"));
  ASSERT_EQ(CGLUnlockContext(cgl), kCGLNoError);
  // Each update or reshape then asks for a redraw.
  send<void>(self, sel("setNeedsDisplay:"), YES);
}
void glReshape(id self, SEL) {
  ++seen().reshapes;
  lockedUpdate(self);
}
void glUpdate(id self, SEL) {
  ++seen().updates;
  lockedUpdate(self);
}
void glDraw(id, SEL, NSRect) { ++seen().draws; }

// Made and registered only once, on first call; a second allocation under the same name would
// answer Nil.
Class glViewClass() {
  static Class c = [] {
    Class made = objc_allocateClassPair(cls("NSOpenGLView"), "AxoTestGLView", 0);
    class_addMethod(made, sel("reshape"), reinterpret_cast<IMP>(&glReshape), "v@:");
    class_addMethod(made, sel("update"), reinterpret_cast<IMP>(&glUpdate), "v@:");
    // The type string spells out the NSRect argument as a CGRect of two pairs of doubles.
    class_addMethod(made, sel("drawRect:"), reinterpret_cast<IMP>(&glDraw), "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    objc_registerClassPair(made);
    return made;
  }();
  return c;
}

// The vector's data pointer is passed as the C attribute list, and the format is autoreleased so
// that the scope's pool frees it.
id pixelFormat(const std::vector<uint32_t>& attributes) {
  return send<id>(send<id>(send<id>(cls("NSOpenGLPixelFormat"), sel("alloc")), sel("initWithAttributes:"),
                           attributes.data()),
                  sel("autorelease"));
}

TEST(OpenGL, ThePixelFormatKeepsItsAttributeListAsGiven) {
  AxoTest::StandinScope world;
  // Each list must come back unchanged: this includes a valued attribute whose value is 0 and the
  // bare {0}.
  const std::vector<std::vector<uint32_t>> lists = {
      {12, 24, 72, 73, 76, 59, 1, 55, 1, 56, 4, 0},
      {72, 73, 76, 12, 32, 0},
      {12, 0, 73, 0},  // a valued attribute's 0 is not the end
      {0},
  };
  for (const auto& list : lists) {
    EXPECT_EQ(axo::standin::openGLPixelFormatAttributes(pixelFormat(list)), list);
  }
  // A null attribute list makes init answer nil instead of a format.
  EXPECT_EQ(send<id>(send<id>(cls("NSOpenGLPixelFormat"), sel("alloc")), sel("initWithAttributes:"),
                     static_cast<const uint32_t*>(nullptr)),
            nil);
}

TEST(OpenGL, UpdateAfterEnteringAWindowReshapeAfterAFrameChangeTheLockBalanced) {
  AxoTest::StandinScope world;
  // Reset, because seen() keeps its counts from any earlier test.
  seen() = Seen{};
  id window = send<id>(send<id>(cls("NSWindow"), sel("alloc")), sel("initWithContentRect:styleMask:backing:defer:"),
                       NSRect{{0, 0}, {200, 150}}, NSUInteger(0), NSUInteger(2), BOOL(NO));
  id view = send<id>(send<id>(glViewClass(), sel("alloc")), sel("initWithFrame:pixelFormat:"),
                     NSRect{{0, 0}, {100, 100}}, pixelFormat({72, 73, 76, 12, 32, 0}));
  id context = send<id>(view, sel("openGLContext"));
  ASSERT_NE(context, nil);
  const int32_t one = 1;
  // Sets one integer for parameter 222; the context's record must later hold that pair exactly
  // once.
  send<void>(context, sel("setValues:forParameter:"), &one, NSInteger(222));
  EXPECT_EQ(seen().updates, 0) << "not in a window yet";

  // Entering a window sends update once and no reshape, although the view already had a frame.
  send<void>(send<id>(window, sel("contentView")), sel("addSubview:"), view);
  EXPECT_EQ(seen().updates, 1);
  EXPECT_EQ(seen().reshapes, 0);
  // A real frame change reshapes once; setting the identical frame again must not.
  send<void>(view, sel("setFrame:"), NSRect{{10, 10}, {120, 80}});
  EXPECT_EQ(seen().reshapes, 1);
  send<void>(view, sel("setFrame:"), NSRect{{10, 10}, {120, 80}});
  EXPECT_EQ(seen().reshapes, 1) << "no change, no reshape";

  send<void>(context, sel("makeCurrentContext"));
  send<void>(context, sel("flushBuffer"));
  const axo::standin::OpenGLContextRecord record = axo::standin::openGLContextRecord(context);
  // Two context updates: one from entering the window and one from the reshape, each made through
  // lockedUpdate.
  EXPECT_EQ(record.updates, 2u);
  EXPECT_EQ(record.flushes, 1u);
  EXPECT_TRUE(record.current);
  ASSERT_EQ(record.parameters.size(), 1u);
  EXPECT_EQ(record.parameters[0].first, 222);
  EXPECT_EQ(record.parameters[0].second, std::vector<int32_t>{1});
  // Every lock was given back: this thread holds none.
  EXPECT_EQ(CGLUnlockContext(send<CGLContextObj>(context, sel("CGLContextObj"))), kCGLBadState);

  // Drawing the window reaches the view's drawRect: once.
  axo::standin::displayWindow(window);
  EXPECT_EQ(seen().draws, 1) << "drawRect: like any view";

  // The context made current above goes away with the view, so afterwards no context is current.
  send<void>(view, sel("removeFromSuperview"));
  send<void>(view, sel("release"));
  EXPECT_EQ(send<id>(cls("NSOpenGLContext"), sel("currentContext")), nil) << "a current context that went away";
  send<void>(window, sel("release"));
}

}  // namespace
