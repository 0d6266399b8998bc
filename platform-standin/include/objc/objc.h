// The object runtime's basic types, with the platform's 64-bit layout: BOOL
// is a signed char, as method types must match those of the Mac.
#pragma once

#include <stddef.h>

typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef const struct objc_selector* SEL;
typedef struct objc_ivar* Ivar;
// Cast to the exact function type before calling: R (*)(id, SEL, ...).
typedef void (*IMP)(void);

typedef signed char BOOL;
#define YES ((BOOL)1)
#define NO ((BOOL)0)

#ifndef nil
#define nil nullptr
#endif
#ifndef Nil
#define Nil nullptr
#endif
