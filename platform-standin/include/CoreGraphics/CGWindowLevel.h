// Window levels: higher levels float above lower ones.
#pragma once

#include <CoreGraphics/CGBase.h>

// The signed 32-bit level number that CGWindowLevelForKey answers; compare these numbers, not the
// keys.
typedef int32_t CGWindowLevel;

// Key enumerators are indices naming a level, not levels themselves.
enum CGWindowLevelKey : int32_t {
  kCGBaseWindowLevelKey = 0,
  kCGMinimumWindowLevelKey = 1,
  kCGDesktopWindowLevelKey = 2,
  kCGBackstopMenuLevelKey = 3,
  kCGNormalWindowLevelKey = 4,
  kCGFloatingWindowLevelKey = 5,
  kCGTornOffMenuWindowLevelKey = 6,
  kCGDockWindowLevelKey = 7,
  kCGMainMenuWindowLevelKey = 8,
  kCGStatusWindowLevelKey = 9,
  kCGModalPanelWindowLevelKey = 10,
  kCGPopUpMenuWindowLevelKey = 11,
  kCGDraggingWindowLevelKey = 12,
  kCGScreenSaverWindowLevelKey = 13,
  kCGMaximumWindowLevelKey = 14,
  kCGOverlayWindowLevelKey = 15,
  kCGHelpWindowLevelKey = 16,
  kCGUtilityWindowLevelKey = 17,
  kCGDesktopIconWindowLevelKey = 18,
  kCGCursorWindowLevelKey = 19,
  // Counts keys 0 to 19 above; it is a bound for iterating, not a key itself.
  kCGNumberOfWindowLevelKeys = 20,
};

CG_EXTERN_C_BEGIN

CG_EXTERN CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key);

CG_EXTERN_C_END
