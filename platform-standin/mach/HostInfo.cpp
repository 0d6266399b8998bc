/*
 * Answers the Mach host queries on Linux from /proc/meminfo. host_info and host_statistics each
 * read the report afresh into a fixed buffer. parseMeminfo turns its kilobyte lines into a byte
 * total and page counts, which the calls then copy into zeroed Mach structures. The page size
 * comes from sysconf, with 4096 when that fails. The host port is a constant that the calls never
 * check.
 */
#include "mach/HostInfoMeminfo.h"

#include <mach/mach.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace axo_standin {
namespace {

constexpr mach_port_t kHostPort = 1;
constexpr size_t kMeminfoCapacity = 16384;

// One "Key:   123 kB" line value in bytes; false when the key is absent.
bool findKilobytes(const char* text, const char* key, uint64_t* bytes)
{
    const size_t keyLength = std::strlen(key);
    for (const char* line = text; line && *line;) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            char* end = nullptr;
            const unsigned long long kilobytes = std::strtoull(line + keyLength + 1, &end, 10);
            if (end == line + keyLength + 1)
                return false;
            *bytes = static_cast<uint64_t>(kilobytes) * 1024u;
            return true;
        }
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    return false;
}

// For example, 8 GiB at 4096-byte pages is 2097152 pages. Counts above UINT32_MAX saturate instead
// of wrapping.
natural_t toPages(uint64_t bytes, size_t pageSize)
{
    const uint64_t pages = bytes / pageSize;
    return static_cast<natural_t>(std::min<uint64_t>(pages, UINT32_MAX));
}

size_t systemPageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : 4096u;
}

// At most 16383 bytes are read and then terminated. Keys beyond that point are treated as absent.
bool readSystemMeminfo(MeminfoPages* pages)
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return false;
    char text[kMeminfoCapacity];
    const size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[length] = 0;
    return parseMeminfo(text, systemPageSize(), pages);
}

} // namespace

bool parseMeminfo(const char* text, size_t pageSize, MeminfoPages* pages)
{
    if (!text || !pages || pageSize == 0)
        return false;
    uint64_t total = 0;
    uint64_t free = 0;
    if (!findKilobytes(text, "MemTotal", &total) || !findKilobytes(text, "MemFree", &free))
        return false;
    uint64_t active = 0;
    uint64_t inactive = 0;
    // Active and Inactive are optional: a missing one stays 0 and the parse still succeeds.
    findKilobytes(text, "Active", &active);
    findKilobytes(text, "Inactive", &inactive);
    const uint64_t attributed = free + active + inactive;
    // Whatever MemTotal leaves unattributed counts as wired. For example, 16000 kB total minus
    // 4000 free, 6000 active and 3000 inactive leaves 3000 kB. When the parts exceed the total,
    // wired is 0 rather than wrapping.
    const uint64_t wired = total > attributed ? total - attributed : 0;

    pages->totalBytes = total;
    pages->freePages = toPages(free, pageSize);
    pages->activePages = toPages(active, pageSize);
    pages->inactivePages = toPages(inactive, pageSize);
    pages->wiredPages = toPages(wired, pageSize);
    return true;
}

} // namespace axo_standin

extern "C" {

mach_port_t mach_host_self(void)
{
    return axo_standin::kHostPort;
}

kern_return_t host_page_size(host_t, vm_size_t* pageSize)
{
    if (!pageSize)
        return KERN_INVALID_ARGUMENT;
    *pageSize = axo_standin::systemPageSize();
    return KERN_SUCCESS;
}

kern_return_t host_info(host_t, host_flavor_t flavor, host_info_t info, mach_msg_type_number_t* count)
{
    if (flavor != HOST_BASIC_INFO || !info || !count)
        return KERN_INVALID_ARGUMENT;
    // The caller's buffer, measured in integer_t units, must hold the whole structure. A shorter
    // one fails rather than getting a partial copy.
    if (*count < HOST_BASIC_INFO_COUNT)
        return KERN_FAILURE;
    axo_standin::MeminfoPages pages;
    if (!axo_standin::readSystemMeminfo(&pages))
        return KERN_FAILURE;

    host_basic_info_data_t basic;
    std::memset(&basic, 0, sizeof(basic));
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    const integer_t cpuCount = cpus > 0 ? static_cast<integer_t>(cpus) : 1;
    basic.max_cpus = cpuCount;
    basic.avail_cpus = cpuCount;
    basic.physical_cpu = cpuCount;
    basic.physical_cpu_max = cpuCount;
    basic.logical_cpu = cpuCount;
    basic.logical_cpu_max = cpuCount;
    // 4 GiB or more stores 4294967295. max_mem keeps the full 64-bit value.
    basic.memory_size = static_cast<natural_t>(std::min<uint64_t>(pages.totalBytes, UINT32_MAX));
    basic.max_mem = pages.totalBytes;
    std::memcpy(info, &basic, sizeof(basic));
    *count = HOST_BASIC_INFO_COUNT;
    return KERN_SUCCESS;
}

kern_return_t host_statistics(host_t, host_flavor_t flavor, host_info_t info, mach_msg_type_number_t* count)
{
    if (flavor != HOST_VM_INFO || !info || !count)
        return KERN_INVALID_ARGUMENT;
    // As in host_info: a buffer too small for the whole structure fails before /proc/meminfo is
    // read.
    if (*count < HOST_VM_INFO_COUNT)
        return KERN_FAILURE;
    axo_standin::MeminfoPages pages;
    if (!axo_standin::readSystemMeminfo(&pages))
        return KERN_FAILURE;

    vm_statistics_data_t statistics;
    std::memset(&statistics, 0, sizeof(statistics));
    statistics.free_count = pages.freePages;
    statistics.active_count = pages.activePages;
    statistics.inactive_count = pages.inactivePages;
    statistics.wire_count = pages.wiredPages;
    std::memcpy(info, &statistics, sizeof(statistics));
    *count = HOST_VM_INFO_COUNT;
    return KERN_SUCCESS;
}

} // extern "C"
