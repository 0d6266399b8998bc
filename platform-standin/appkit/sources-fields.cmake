list(APPEND AXOPLATFORM_SOURCES
  appkit/TextFields.cpp
  appkit/OpenGL.cpp)
