// Mach host services: page size, basic host information and virtual-memory
// statistics, read from the Linux kernel's memory report.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef AXO_MACH_SCALAR_TYPES
#define AXO_MACH_SCALAR_TYPES
// Guarded by a macro so that another header defining the same macro can supply these scalar types
// without a second definition.
typedef int kern_return_t;
typedef unsigned int natural_t;
typedef int integer_t;
typedef natural_t mach_port_t;
typedef natural_t mach_msg_type_number_t;
typedef uintptr_t vm_size_t;
#endif

typedef mach_port_t host_t;
typedef integer_t host_flavor_t;
typedef integer_t* host_info_t;

// Macros, as <mach/mach_time.h> declares the first two as well.
#ifndef KERN_SUCCESS
#define KERN_SUCCESS 0
#endif
#ifndef KERN_INVALID_ARGUMENT
// Defined only when absent, because <mach/mach_time.h> also needs KERN_SUCCESS and
// KERN_INVALID_ARGUMENT and either header may come first.
#define KERN_INVALID_ARGUMENT 4
#endif
#ifndef KERN_FAILURE
#define KERN_FAILURE 5
#endif

enum
{
    HOST_BASIC_INFO = 1,
    HOST_VM_INFO = 2,
};

// host_info sets all six CPU counts to the same online processor count and fills both memory sizes
// from MemTotal. The cpu_type, cpu_subtype and cpu_threadtype fields stay zero.
struct host_basic_info
{
    integer_t max_cpus;
    integer_t avail_cpus;
    natural_t memory_size;       // bytes, saturated at 4 GB - 1
    integer_t cpu_type;
    integer_t cpu_subtype;
    integer_t cpu_threadtype;
    integer_t physical_cpu;
    integer_t physical_cpu_max;
    integer_t logical_cpu;
    integer_t logical_cpu_max;
    uint64_t max_mem;            // bytes
};
typedef struct host_basic_info host_basic_info_data_t;
// The size in integer_t units, which is what callers pass in *count. Ten four-byte fields plus the
// eight-byte max_mem give 48 bytes, so the count is 12 where uint64_t aligns to 8.
#define HOST_BASIC_INFO_COUNT ((mach_msg_type_number_t)(sizeof(host_basic_info_data_t) / sizeof(integer_t)))

// host_statistics fills only the first four counts. The fault, lookup and page-traffic counters
// stay zero.
struct vm_statistics
{
    natural_t free_count;        // pages
    natural_t active_count;
    natural_t inactive_count;
    natural_t wire_count;
    natural_t zero_fill_count;
    natural_t reactivations;
    natural_t pageins;
    natural_t pageouts;
    natural_t faults;
    natural_t cow_faults;
    natural_t lookups;
    natural_t hits;
};
typedef struct vm_statistics vm_statistics_data_t;
// Twelve natural_t fields, so 12; host_statistics fails when *count is smaller.
#define HOST_VM_INFO_COUNT ((mach_msg_type_number_t)(sizeof(vm_statistics_data_t) / sizeof(integer_t)))

mach_port_t mach_host_self(void);
kern_return_t host_page_size(host_t host, vm_size_t* pageSize);
kern_return_t host_info(host_t host, host_flavor_t flavor, host_info_t info, mach_msg_type_number_t* count);
kern_return_t host_statistics(host_t host, host_flavor_t flavor, host_info_t info,
                              mach_msg_type_number_t* count);

#ifdef __cplusplus
}
#endif
