// Foundation's and AppKit's string constants and globals, with C linkage
// under the platform's names (declared in common/objc/Cocoa.h).
#include "foundation/FoundationInternal.h"

using axo::standin::objc::toId;

extern "C" {

id NSApp = nil;

id const NSGeneralPboard = toId(CFSTR("Apple CFPasteboard general"));
id const NSDragPboard = toId(CFSTR("Apple CFPasteboard drag"));
id const NSStringPboardType = toId(CFSTR("NSStringPboardType"));
id const NSFilenamesPboardType = toId(CFSTR("NSFilenamesPboardType"));
id const NSColorPboardType = toId(CFSTR("NSColorPboardType"));

id const NSFontAttributeName = toId(CFSTR("NSFont"));
id const NSForegroundColorAttributeName = toId(CFSTR("NSColor"));
id const NSDeviceRGBColorSpace = toId(CFSTR("NSDeviceRGBColorSpace"));
id const NSCalibratedRGBColorSpace = toId(CFSTR("NSCalibratedRGBColorSpace"));

id const NSWindowDidBecomeKeyNotification = toId(CFSTR("NSWindowDidBecomeKeyNotification"));
id const NSWindowDidResignKeyNotification = toId(CFSTR("NSWindowDidResignKeyNotification"));

}  // extern "C"
