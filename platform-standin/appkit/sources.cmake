list(APPEND AXOPLATFORM_SOURCES
  appkit/Boot.cpp)
