// Base of the utility library's file objects: counts live objects and the
// class's own allocations, process-wide.
#pragma once

#include <cstddef>
#include <cstdint>

extern int32_t gLiveObjectCount;    // +1 per construction, -1 per destruction
extern int32_t gAllocationCount;    // +1 per class operator new, -1 per delete
extern uint8_t gAllocationFailed;   // 1 once a class operator new got no memory; never cleared

class AxoPlugObject
{
public:
    AxoPlugObject();
    AxoPlugObject(const AxoPlugObject&);
    AxoPlugObject& operator=(const AxoPlugObject&) = default;
    ~AxoPlugObject();

    // Answers null (and raises gAllocationFailed) instead of throwing.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory) noexcept;
};
