list(APPEND AXOPLATFORM_SOURCES
  imageio/ImageSource.cpp)
