// Bundles: a folder with Contents/ (Contents/Resources/ holds the resources).
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

typedef struct AxoCFBundle* CFBundleRef;

extern "C" {

CFTypeID CFBundleGetTypeID(void);

// NULL when the URL names no existing folder. One bundle object per folder:
// the same object (one more reference) for every call with that folder, kept
// alive until the process ends.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);

// Contents/Resources/[subDirectory/]name[.type] when it exists, else NULL.
// Names that would leave the resource folder ("..", absolute) find nothing.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirectoryName);

}  // extern "C"
