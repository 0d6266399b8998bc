// Up-time from the one process clock, in nanoseconds: absolute time and
// nanoseconds share one unit here.
#include <Carbon/CarbonTime.h>

#include <AxoStandin/Clock.h>

namespace {

UnsignedWide toWide(uint64_t value)
{
    UnsignedWide wide;
    wide.lo = static_cast<uint32_t>(value & 0xffffffffu);
    wide.hi = static_cast<uint32_t>(value >> 32);
    return wide;
}

} // namespace

extern "C" {

AbsoluteTime UpTime(void)
{
    return toWide(axo::standin::clockNanoseconds());
}

Nanoseconds AbsoluteToNanoseconds(AbsoluteTime absoluteTime)
{
    return absoluteTime;
}

} // extern "C"
