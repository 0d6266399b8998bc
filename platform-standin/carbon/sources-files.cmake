list(APPEND AXOPLATFORM_SOURCES carbon/FilesRefs.cpp carbon/TimeUp.cpp)
