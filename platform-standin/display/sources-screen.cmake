list(APPEND AXOPLATFORM_SOURCES display/Screen.cpp)
