// Absolute time: seconds since 1 January 2001 00:00 UTC, read from the one
// process clock (virtual under test).
#pragma once

#include <CoreFoundation/CFBase.h>

typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

static const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

extern "C" {

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

}  // extern "C"
