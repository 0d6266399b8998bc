list(APPEND AXOPLATFORM_SOURCES appkit/Drags.cpp appkit/Keys.cpp appkit/Tracking.cpp)
