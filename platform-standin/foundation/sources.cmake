list(APPEND AXOPLATFORM_SOURCES
  foundation/Boot.cpp)
