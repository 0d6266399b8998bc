// What C++ code needs of Foundation and AppKit beyond the C headers, for the
// Mac and the stand-in alike: the NS geometry and integer types, the
// enumeration values in use, and the constants and globals, declared with C
// linkage under the platform's names.
#pragma once

#include "common/objc/Send.h"

#include <CoreGraphics/CGGeometry.h>

typedef CGRect NSRect;
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef long NSInteger;
typedef unsigned long NSUInteger;

struct NSRange {
  NSUInteger location;
  NSUInteger length;
};

enum : NSUInteger {
  NSUTF8StringEncoding = 4,
  NSNotFound = NSUInteger(~0ul >> 1),
};

// Event types.
enum : NSUInteger {
  NSLeftMouseDown = 1,
  NSLeftMouseUp = 2,
  NSRightMouseDown = 3,
  NSRightMouseUp = 4,
  NSMouseMoved = 5,
  NSLeftMouseDragged = 6,
  NSRightMouseDragged = 7,
  NSMouseEntered = 8,
  NSMouseExited = 9,
  NSKeyDown = 10,
  NSKeyUp = 11,
  NSFlagsChanged = 12,
  NSCursorUpdate = 17,
  NSScrollWheel = 22,
  NSOtherMouseDown = 25,
  NSOtherMouseUp = 26,
  NSOtherMouseDragged = 27,
};

// Modifier flags of events and the key-equivalent masks of menu items.
enum : NSUInteger {
  NSAlphaShiftKeyMask = 1ul << 16,
  NSShiftKeyMask = 1ul << 17,
  NSControlKeyMask = 1ul << 18,
  NSAlternateKeyMask = 1ul << 19,
  NSCommandKeyMask = 1ul << 20,
};

enum : NSInteger {
  NSOffState = 0,
  NSOnState = 1,
  NSMixedState = -1,
};

// Panel answers.
enum : NSInteger {
  NSCancelButton = 0,
  NSOKButton = 1,
};

// Text cells.
enum : NSInteger {
  NSLeftTextAlignment = 0,
  NSRightTextAlignment = 1,
  NSCenterTextAlignment = 2,
};
enum : NSInteger {
  NSLineBreakByClipping = 2,
};
enum : NSInteger {
  NSFocusRingTypeNone = 1,
};

// Autoresizing masks.
enum : NSUInteger {
  NSViewNotSizable = 0,
  NSViewMinYMargin = 8,
};

// Window style and backing.
enum : NSUInteger {
  NSBorderlessWindowMask = 0,
  NSBackingStoreBuffered = 2,
};

// Drag operations.
enum : NSUInteger {
  NSDragOperationNone = 0,
  NSDragOperationGeneric = 4,
  NSDragOperationMove = 16,
};

// Tracking-area options.
enum : NSUInteger {
  NSTrackingMouseEnteredAndExited = 0x01,
  NSTrackingMouseMoved = 0x02,
  NSTrackingCursorUpdate = 0x04,
  NSTrackingActiveInActiveApp = 0x40,
  NSTrackingAssumeInside = 0x100,
  NSTrackingInVisibleRect = 0x200,
  NSTrackingEnabledDuringMouseDrag = 0x400,
};

extern "C" {

extern id NSApp;

extern id const NSGeneralPboard;
extern id const NSDragPboard;
extern id const NSStringPboardType;
extern id const NSFilenamesPboardType;
extern id const NSColorPboardType;

extern id const NSFontAttributeName;
extern id const NSForegroundColorAttributeName;
extern id const NSDeviceRGBColorSpace;
extern id const NSCalibratedRGBColorSpace;

extern id const NSWindowDidBecomeKeyNotification;
extern id const NSWindowDidResignKeyNotification;
extern id const NSControlTextDidChangeNotification;
extern id const NSTextDidChangeNotification;

}  // extern "C"
