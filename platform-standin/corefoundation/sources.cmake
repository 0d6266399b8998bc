list(APPEND AXOPLATFORM_SOURCES
  corefoundation/CFRuntime.cpp
  corefoundation/CFString.cpp
  corefoundation/CFURL.cpp
  corefoundation/CFBundle.cpp
  corefoundation/CFArray.cpp
  corefoundation/CFDictionary.cpp
  corefoundation/CFNumber.cpp
  corefoundation/CFAttributedString.cpp
  corefoundation/CFRunLoop.cpp)
