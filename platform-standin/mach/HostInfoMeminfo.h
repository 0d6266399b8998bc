// The kernel's memory report as the host-statistics calls see it. Separate
// from the file read so tests can hand it any text.
#pragma once

#include <mach/mach.h>

#include <cstddef>
#include <cstdint>

namespace axo_standin {

struct MeminfoPages
{
    uint64_t totalBytes = 0;
    natural_t freePages = 0;
    natural_t activePages = 0;
    natural_t inactivePages = 0;
    natural_t wiredPages = 0;   // what the report does not attribute to the other three
};

// Reads "MemTotal", "MemFree", "Active" and "Inactive" (kB) from the text.
// False when MemTotal or MemFree is missing or the page size is 0.
bool parseMeminfo(const char* text, size_t pageSize, MeminfoPages* pages);

} // namespace axo_standin
