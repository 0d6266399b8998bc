list(APPEND AXOPLATFORM_SOURCES carbon/Resources.cpp)
