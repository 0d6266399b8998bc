// What the stand-in's AppKit classes share among themselves.
#pragma once

#include "foundation/FoundationInternal.h"

#include <CoreGraphics/CoreGraphics.h>

namespace axo::standin::objc {

struct AppKitClasses {
  Class responder, application, screen, event, cursor, color, font, fontDescriptor, fontManager, graphicsContext,
      image, pasteboard, menu, menuItem, popUpButtonCell, savePanel, openPanel;
};
// Filled by bootAppKit.
extern AppKitClasses appkit;

// The pasteboard's contents for one type (nil when absent), and storing
// them (retained; the type added when missing).
id pasteboardValue(id pasteboard, id type);
void setPasteboardValue(id pasteboard, id type, id value);

void registerApplication();
void registerColorsAndPasteboards();
void registerFonts();
void registerImages();
void registerMenus();
void registerPanels();

}  // namespace axo::standin::objc

namespace axo::standin {

// The menu half of resetModal.
void resetMenuScripts();

}  // namespace axo::standin
