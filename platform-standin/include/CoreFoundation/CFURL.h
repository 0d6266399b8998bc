// File URLs: an absolute file-system path and whether it names a directory.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>

typedef const struct AxoCFURL* CFURLRef;

enum CFURLPathStyle : CFIndex {
  kCFURLPOSIXPathStyle = 0,
};

extern "C" {

CFTypeID CFURLGetTypeID(void);

// A relative path is made absolute against the current directory at creation.
// NULL for an empty path, a negative length or an embedded zero byte.
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer, CFIndex bufferLength,
                                                 Boolean isDirectory);
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);
// The terminated path; false when it does not fit into maxBufferLength bytes.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufferLength);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
Boolean CFURLHasDirectoryPath(CFURLRef url);

}  // extern "C"
