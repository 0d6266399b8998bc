// Mach absolute time: the process clock in nanoseconds, so the time base is 1/1.
#pragma once

#include <mach/mach.h>  // kern_return_t and its values

#include <stdint.h>

struct mach_timebase_info {
  uint32_t numer;
  uint32_t denom;
};
typedef struct mach_timebase_info* mach_timebase_info_t;
typedef struct mach_timebase_info mach_timebase_info_data_t;

extern "C" {

uint64_t mach_absolute_time(void);
kern_return_t mach_timebase_info(mach_timebase_info_t info);

}  // extern "C"
