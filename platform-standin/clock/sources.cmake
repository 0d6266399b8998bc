list(APPEND AXOPLATFORM_SOURCES
  clock/Clock.cpp)
