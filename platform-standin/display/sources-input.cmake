list(APPEND AXOPLATFORM_SOURCES display/Input.cpp)
