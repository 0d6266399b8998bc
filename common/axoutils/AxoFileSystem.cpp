/*
 * Keeps one file-system object for the utility library. startAxoUtilities creates it, publishes it
 * through gFileSystem and registers stopAxoUtilities to clear and delete it at module unload.
 * Existence tests use stat. copyFile refuses a destination that is the source, then hands two file
 * streams to copyStreams, which moves 16384-byte blocks and reports progress. MemoryStatistics
 * reads page size and memory from the Mach host when built, and update turns the host's page
 * counts into byte figures and two ratios.
 */
#include "common/axoutils/AxoFileSystem.h"

#include "common/ModuleUnload.h"
#include "common/axoutils/AxoFileStream.h"
#include "common/axoutils/AxoPath.h"
#include "extension-controls/IProgressAXO.h"
#include "lattice-compact/WideStringCache.h"

#include <mach/mach.h>

#include <sys/stat.h>

#include <cstring>

namespace {

constexpr int64_t kCopyBlockSize = 16384;

bool statusOf(const AxoPath* path, struct stat* status)
{
    // The && chain stops before stat when the path, its text or its first character is missing, so
    // a null path and "" both answer false without a system call.
    return path && path->text() && path->text()[0] && ::stat(path->text(), status) == 0;
}

// Both names lead to one file (the same text, or the same device and inode).
bool isSameFile(const AxoPath* source, const AxoPath* destination)
{
    // Equal texts answer true even when the file does not exist yet; otherwise both names must
    // stat, and a failure on either side answers false.
    if (source->text() && destination->text() && std::strcmp(source->text(), destination->text()) == 0)
        return true;
    struct stat sourceStatus;
    struct stat destinationStatus;
    if (!statusOf(source, &sourceStatus) || !statusOf(destination, &destinationStatus))
        return false;
    return sourceStatus.st_dev == destinationStatus.st_dev && sourceStatus.st_ino == destinationStatus.st_ino;
}

IAxoFileSystem* fileSystemObject = nullptr;

// The library's two 16-bit empty-text constants, shared with the toolkit's.
[[maybe_unused]] const uint16_t* kEmptyWideText = nullptr;
[[maybe_unused]] const uint16_t* kEmptyWideTextAgain = nullptr;

void stopAxoUtilities()
{
    // The public pointer is cleared before the delete, so it never points at a freed object.
    gFileSystem = nullptr;
    delete fileSystemObject;
    fileSystemObject = nullptr;
}

} // namespace

IAxoFileSystem* gFileSystem = nullptr;

void startAxoUtilities()
{
    // The guard looks at the owned object, so once stopAxoUtilities has cleared it, a new call
    // starts everything again.
    if (fileSystemObject)
        return;
    kEmptyWideText = Lattice::toWideStringCached(Lattice::getWideStringCache(), "");
    kEmptyWideTextAgain = Lattice::toWideStringCached(Lattice::getWideStringCache(), "");
    fileSystemObject = new IAxoFileSystem;
    gFileSystem = fileSystemObject;
    axo::releaseAtModuleUnload<stopAxoUtilities>();
}

bool IAxoFileSystem::testFile(const AxoPath* path)
{
    struct stat status;
    return statusOf(path, &status);
}

bool IAxoFileSystem::exists(const AxoPath* path)
{
    return testFile(path);
}

void IAxoFileSystem::nativePath(char* buffer, const AxoPath* path)
{
    if (!buffer)
        return;
    if (!path) {
        buffer[0] = 0;
        return;
    }
    path->copyTextTo(buffer);
}

bool IAxoFileSystem::copyStreams(AxoFileStream* source, AxoFileStream* destination, IProgressAXO* progress)
{
    if (!source || !destination)
        return false;
    // The source opens first; when the destination cannot open, the source is closed again, so
    // neither stream stays open on failure.
    if (!source->open(kOpenRead))
        return false;
    if (!destination->open(kOpenWrite)) {
        source->close();
        return false;
    }
    uint8_t block[kCopyBlockSize];
    int64_t total = 0;
    for (;;) {
        const int64_t got = source->readRaw(block, kCopyBlockSize);
        // A read of zero or fewer bytes ends the copy as a success. Example: 40000 bytes are read
        // as 16384, 16384 and 7232, then 0, and progress hears 16384, 32768 and 40000.
        if (got < 1) {
            source->close();
            destination->close();
            return true;
        }
        const int64_t written = destination->writeRaw(block, got);
        total += written > 0 ? written : 0;
        if (progress)
            progress->setPosition(static_cast<int32_t>(total));
        // Cancellation is checked after the block is written, so the destination keeps every block
        // written so far; a short write also stops with false.
        if (written != got || (progress && progress->isCancelled())) {
            source->close();
            destination->close();
            return false;
        }
    }
}

bool IAxoFileSystem::copyFile(const AxoPath* source, const AxoPath* destination, int32_t, IProgressAXO* progress)
{
    if (!source || !destination)
        return false;
    // Opening the destination for writing would empty the source.
    if (isSameFile(source, destination))
        return false;
    AxoFileStream from(source);
    AxoFileStream to(destination);
    return copyStreams(&from, &to, progress) && copyStreams(&from, &to, progress);
}

int64_t IAxoFileSystem::modificationTime(const AxoPath* path)
{
    if (path)
        (void)path->text();
    return 0;
}

IAxoFileStream* IAxoFileSystem::createNativeStream(AxoFileStream* stream, int32_t mode)
{
    return AxoNativeFileStream::create(stream, mode);
}

// ---------------------------------------------------------------------------
// MemoryStatistics
// ---------------------------------------------------------------------------
MemoryStatistics::MemoryStatistics()
{
    const host_t host = mach_host_self();
    vm_size_t page = 0;
    if (host_page_size(host, &page) == KERN_SUCCESS)
        pageSize = page;
    host_basic_info_data_t basic;
    mach_msg_type_number_t count = HOST_BASIC_INFO_COUNT;
    if (host_info(host, HOST_BASIC_INFO, reinterpret_cast<host_info_t>(&basic), &count) == KERN_SUCCESS)
        physicalMemory = basic.max_mem;
}

int32_t MemoryStatistics::update()
{
    vm_statistics_data_t statistics;
    mach_msg_type_number_t count = HOST_VM_INFO_COUNT;
    if (host_statistics(mach_host_self(), HOST_VM_INFO, reinterpret_cast<host_info_t>(&statistics), &count) !=
        KERN_SUCCESS)
        return 1;
    const uint64_t page = pageSize;
    freeBytes = statistics.free_count * page;
    // Total counts free, active, inactive and wired pages. Example with 4096-byte pages and 1000
    // free, 2000 active, 500 inactive, 500 wired: total 16384000 bytes, free 4096000, available
    // 6144000, load 0.75, usage 0.625.
    totalBytes = (static_cast<uint64_t>(statistics.free_count) + statistics.active_count + statistics.inactive_count +
                  statistics.wire_count) *
                 page;
    availableBytes = static_cast<int64_t>((static_cast<uint64_t>(statistics.free_count) + statistics.inactive_count) * page);
    // physicalMemory is overwritten by this page total, replacing the host figure read by the
    // constructor.
    physicalMemory = totalBytes;
    // With a zero total, load and usage keep their previous values.
    if (totalBytes > 0) {
        load = static_cast<float>(static_cast<double>(totalBytes - freeBytes) / static_cast<double>(totalBytes));
        usage = static_cast<float>(static_cast<double>(static_cast<int64_t>(totalBytes) - availableBytes) /
                                   static_cast<double>(totalBytes));
    }
    return 1;
}
