// Umbrella header of the Core Foundation stand-in.
#pragma once
#include <CoreFoundation/CFBase.h>
