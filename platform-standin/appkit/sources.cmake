list(APPEND AXOPLATFORM_SOURCES
  appkit/Boot.cpp
  appkit/Application.cpp
  appkit/ColorsAndPasteboards.cpp
  appkit/FontsAndImages.cpp
  appkit/Menus.cpp
  appkit/Panels.cpp
  appkit/Views.cpp
  appkit/Windows.cpp)
