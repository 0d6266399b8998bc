// Umbrella header of the Carbon stand-in. Each service has its own header,
// written by the folder that implements it; Launch Services comes with it,
// as on the platform.
#pragma once
#if __has_include(<CoreServices/CoreServices.h>)
#include <CoreServices/CoreServices.h>
#endif
#if __has_include(<Carbon/CarbonEvents.h>)
#include <Carbon/CarbonEvents.h>
#endif
#if __has_include(<Carbon/CarbonFiles.h>)
#include <Carbon/CarbonFiles.h>
#endif
#if __has_include(<Carbon/CarbonResources.h>)
#include <Carbon/CarbonResources.h>
#endif
#if __has_include(<Carbon/CarbonTime.h>)
#include <Carbon/CarbonTime.h>
#endif
