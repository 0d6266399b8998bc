// Resource Manager of the Carbon stand-in: reading a resource by type and
// identifier from the current resource chain. Linux has no resource forks,
// so the chain is empty and every look-up finds nothing, unless a test has
// put bytes in place with AxoSetTestResource.
#pragma once

#include <stdint.h>

typedef int16_t SInt16;
typedef unsigned int UInt32;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef FourCharCode ResType;
typedef SInt16 ResID;
typedef char* Ptr;
typedef Ptr* Handle;
typedef long Size;

enum {
  resNotFound = -192,  // ResError after a look-up that found nothing
};

extern "C" {

// The resource of that type and identifier in the current file, or NULL.
// The handle belongs to the Resource Manager until ReleaseResource.
Handle Get1Resource(ResType type, ResID identifier);
// Size in bytes of a handle's block; 0 for NULL.
Size GetHandleSize(Handle handle);
// Gives back a handle returned by Get1Resource; NULL is ignored.
void ReleaseResource(Handle handle);
// Result of the last Resource Manager call: 0 or resNotFound.
OSErr ResError(void);

// Test hook (no platform counterpart): later Get1Resource calls for this type
// and identifier answer a copy of these bytes. A null data pointer removes
// the entry. Handles already handed out stay valid.
void AxoSetTestResource(ResType type, ResID identifier, const void* data, Size size);
// Removes every test resource.
void AxoClearTestResources(void);

}  // extern "C"
