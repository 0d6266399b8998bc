list(APPEND AXOPLATFORM_SOURCES
  cgl/ContextLock.cpp)
