list(APPEND AXOPLATFORM_SOURCES launchservices/TypeIdentifiers.cpp)
