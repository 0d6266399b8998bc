// Up-time in nanoseconds: absolute time and nanoseconds share one unit here.
#include <Carbon/CarbonTime.h>

#include <time.h>

namespace {

UnsignedWide toWide(uint64_t value)
{
    UnsignedWide wide;
    wide.lo = static_cast<uint32_t>(value & 0xffffffffu);
    wide.hi = static_cast<uint32_t>(value >> 32);
    return wide;
}

uint64_t processNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

extern "C" {

AbsoluteTime UpTime(void)
{
    return toWide(processNanoseconds());
}

Nanoseconds AbsoluteToNanoseconds(AbsoluteTime absoluteTime)
{
    return absoluteTime;
}

} // extern "C"
