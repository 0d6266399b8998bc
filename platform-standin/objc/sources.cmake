list(APPEND AXOPLATFORM_SOURCES
  objc/Runtime.cpp)
