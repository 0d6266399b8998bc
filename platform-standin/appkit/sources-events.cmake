list(APPEND AXOPLATFORM_SOURCES appkit/Keys.cpp appkit/Tracking.cpp)
