list(APPEND AXOPLATFORM_SOURCES
  coregraphics/CGGeometry.cpp
  coregraphics/CGObjects.cpp
  coregraphics/CGPath.cpp
  coregraphics/CGContext.cpp
  coregraphics/CGBitmapContext.cpp)
