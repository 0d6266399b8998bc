// The utility library's one contact with the file system, reached through
// gFileSystem from start-up to unload; and a small memory-statistics record.
#pragma once

#include <cstdint>

class AxoFileStream;
class AxoPath;
class IAxoFileStream;
class IProgressAXO;

class IAxoFileSystem
{
public:
    virtual ~IAxoFileSystem() {}

    virtual bool testFile(const AxoPath* path);   // the path names an existing file or folder
    virtual bool exists(const AxoPath* path);
    virtual void nativePath(char* buffer, const AxoPath* path);
    // Copies in blocks of 16384 bytes, telling the progress object the bytes
    // written after each block and stopping when it answers cancelled. Runs
    // twice (the second pass rewrites the destination). Refuses to copy a
    // file onto itself.
    virtual bool copyFile(const AxoPath* source, const AxoPath* destination, int32_t unused,
                          IProgressAXO* progress);
    virtual int64_t modificationTime(const AxoPath* path);   // 0: not supported here
    virtual IAxoFileStream* createNativeStream(AxoFileStream* stream, int32_t mode);

    bool copyStreams(AxoFileStream* source, AxoFileStream* destination, IProgressAXO* progress);
};

// Null until startAxoUtilities.
extern IAxoFileSystem* gFileSystem;

// The library's start-up: its constants and the file-system object, whose
// teardown it registers for unload. A bundle's start-up unit calls it in its
// place among the toolkit's steps; later calls do nothing.
void startAxoUtilities();

struct MemoryStatistics
{
    MemoryStatistics();   // page size and physical memory from the host
    int32_t update();     // 1, whether or not the host answered

    uint64_t physicalMemory = 0;   // bytes
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    int64_t availableBytes = 0;    // free + inactive
    uint64_t pageSize = 0;         // bytes
    float load = 0;                // (total - free) / total
    float usage = 0;               // (total - available) / total
};
