list(APPEND AXOPLATFORM_SOURCES
  coretext/CTFont.cpp
  coretext/CTLine.cpp)
