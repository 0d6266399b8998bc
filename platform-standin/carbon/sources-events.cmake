list(APPEND AXOPLATFORM_SOURCES carbon/Events.cpp)
