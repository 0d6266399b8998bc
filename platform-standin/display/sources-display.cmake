list(APPEND AXOPLATFORM_SOURCES display/Display.cpp)
