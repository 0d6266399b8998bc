// Mach absolute time over the process clock.
#include <mach/mach_time.h>

#include <AxoStandin/Clock.h>

extern "C" {

uint64_t mach_absolute_time(void) { return axo::standin::clockNanoseconds(); }

kern_return_t mach_timebase_info(mach_timebase_info_t info) {
  if (info == nullptr) return KERN_INVALID_ARGUMENT;
  info->numer = 1;
  info->denom = 1;
  return KERN_SUCCESS;
}

}  // extern "C"
