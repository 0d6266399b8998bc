// Start-up of the AppKit classes, in dependency order.
#include "appkit/AppKitInternal.h"

namespace axo::standin::objc {

AppKitClasses appkit{};

void bootAppKit() {
  registerApplication();
  registerColorsAndPasteboards();
  registerFonts();
  registerImages();
  registerMenus();
  registerPanels();
  registerViews();
  registerWindows();
  registerKeys();
  registerTracking();
  registerScrolling();
  registerDrags();
  registerTextFields();
  registerOpenGL();
}

}  // namespace axo::standin::objc
