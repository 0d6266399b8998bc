// Sources of image bytes: a block of memory read in place, or a sequence of
// bytes pulled through callbacks.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreGraphics/CGBase.h>
#include <sys/types.h>

typedef struct CGDataProvider* CGDataProviderRef;

typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);
typedef size_t (*CGDataProviderGetBytesCallback)(void* info, void* buffer, size_t count);
typedef off_t (*CGDataProviderSkipForwardCallback)(void* info, off_t count);
typedef void (*CGDataProviderRewindCallback)(void* info);
typedef void (*CGDataProviderReleaseInfoCallback)(void* info);

struct CGDataProviderSequentialCallbacks {
  unsigned int version;  // 0
  CGDataProviderGetBytesCallback getBytes;
  CGDataProviderSkipForwardCallback skipForward;
  CGDataProviderRewindCallback rewind;
  CGDataProviderReleaseInfoCallback releaseInfo;
};
typedef struct CGDataProviderSequentialCallbacks CGDataProviderSequentialCallbacks;

CG_EXTERN_C_BEGIN

// +1. The bytes are not copied: they must stay valid until releaseData (may be
// NULL) is called as the provider dies.
CG_EXTERN CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                                         CGDataProviderReleaseDataCallback releaseData);
// +1. getBytes and rewind are required; releaseInfo (may be NULL) is called
// once as the provider dies. NULL for missing callbacks or another version.
CG_EXTERN CGDataProviderRef CGDataProviderCreateSequential(void* info,
                                                           const CGDataProviderSequentialCallbacks* callbacks);
CG_EXTERN CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);  // NULL tolerated
CG_EXTERN void CGDataProviderRelease(CGDataProviderRef provider);              // NULL tolerated
CG_EXTERN CFTypeID CGDataProviderGetTypeID(void);

CG_EXTERN_C_END
