// Up-time: the one process clock as absolute time and nanoseconds.
#pragma once

#include <stdint.h>

#ifndef AXO_UNSIGNED_WIDE
#define AXO_UNSIGNED_WIDE
// Low word first, as laid out on a little-endian machine.
typedef struct UnsignedWide
{
    uint32_t lo;
    uint32_t hi;
} UnsignedWide;
typedef UnsignedWide AbsoluteTime;
typedef UnsignedWide Nanoseconds;
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Time since the process clock started, in its own units.
AbsoluteTime UpTime(void);
Nanoseconds AbsoluteToNanoseconds(AbsoluteTime absoluteTime);

#ifdef __cplusplus
}
#endif
