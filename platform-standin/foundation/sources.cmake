list(APPEND AXOPLATFORM_SOURCES
  foundation/Boot.cpp
  foundation/Constants.cpp
  foundation/NSObject.cpp
  foundation/NSString.cpp
  foundation/NSCollections.cpp
  foundation/NSNotification.cpp)
