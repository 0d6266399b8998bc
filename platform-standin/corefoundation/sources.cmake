list(APPEND AXOPLATFORM_SOURCES
  corefoundation/CFRuntime.cpp)
