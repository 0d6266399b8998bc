/*
 * Backs the counters declared in the header. Each constructor adds one live object and the
 * destructor removes one. The class operator new counts only successful allocations and raises the
 * failure flag instead of throwing, and operator delete takes back only non-null pointers.
 */
#include "common/axoutils/AxoPlugObject.h"

#include <cstdlib>

int32_t gLiveObjectCount = 0;
int32_t gAllocationCount = 0;
uint8_t gAllocationFailed = 0;

AxoPlugObject::AxoPlugObject()
{
    ++gLiveObjectCount;
}

AxoPlugObject::AxoPlugObject(const AxoPlugObject&)
{
    ++gLiveObjectCount;
}

AxoPlugObject::~AxoPlugObject()
{
    --gLiveObjectCount;
}

void* AxoPlugObject::operator new(size_t size) noexcept
{
    void* memory = std::malloc(size);
    if (!memory) {
        gAllocationFailed = 1;
        return nullptr;
    }
    // Counted only when it succeeded, so the count always matches the deletes to come.
    ++gAllocationCount;
    return memory;
}

void AxoPlugObject::operator delete(void* memory) noexcept
{
    if (!memory)
        return;
    --gAllocationCount;
    std::free(memory);
}
