list(APPEND AXOPLATFORM_SOURCES
  appkit/TextFields.cpp)
