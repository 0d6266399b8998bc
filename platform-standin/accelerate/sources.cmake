list(APPEND AXOPLATFORM_SOURCES
  accelerate/Premultiply.cpp)
