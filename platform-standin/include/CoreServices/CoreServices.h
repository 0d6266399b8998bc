// Launch Services type identifiers: the uniform type identifier of a file
// extension, MIME type or four-character type, and the text of such a type.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>

typedef UInt32 OSType;

extern "C" {

// Tag classes.
extern const CFStringRef kUTTagClassFilenameExtension;  // "public.filename-extension"
extern const CFStringRef kUTTagClassMIMEType;           // "public.mime-type"
extern const CFStringRef kUTTagClassOSType;             // "com.apple.ostype"

// The preferred identifier for a tag (extensions and MIME types compare
// without case), conforming to the given identifier when one is given.
// A tag of no known type gets a dynamic identifier ("dyn." and an encoding
// of class, tag and conformance), the same for the same question. NULL for
// a null class, or a null or empty tag. Create rule.
CFStringRef UTTypeCreatePreferredIdentifierForTag(CFStringRef tagClass, CFStringRef tag, CFStringRef conformingTo);

// The four characters of a type, first byte first; an empty string for 0.
// NULL when a byte is 0 or outside ASCII (the stand-in's strings know UTF-8
// and ASCII only). Create rule.
CFStringRef UTCreateStringForOSType(OSType type);

}  // extern "C"
