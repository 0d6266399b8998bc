list(APPEND AXOPLATFORM_SOURCES
  mach/TimeBase.cpp)
