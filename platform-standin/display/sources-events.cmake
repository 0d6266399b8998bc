list(APPEND AXOPLATFORM_SOURCES display/Events.cpp display/Harness.cpp display/Scrolling.cpp)
