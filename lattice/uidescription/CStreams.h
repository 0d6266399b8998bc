// Byte streams of the description: what a stream can do, a general file
// stream over the C library, and a read-only stream that finds a resource
// by absolute path or in the plug-in bundle.
#pragma once

#include "lattice/core/CBaseObject.h"

#include <cstdio>
#include <string>

namespace Lattice {

class OutputStream
{
public:
    virtual bool writeString(const std::string& string) = 0;
    // The size when the whole block was written, 0 otherwise, -1 without a file.
    virtual int32 writeRaw(const void* buffer, int32 size) = 0;

protected:
    ~OutputStream() = default;
    int32 outputByteOrder = 1;   // kept, never read
};

class InputStream
{
public:
    virtual bool readString(std::string& string) = 0;
    // Bytes read; 0 at the end, -1 without a file.
    virtual int32 readRaw(void* buffer, int32 size) = 0;

protected:
    ~InputStream() = default;
    int32 inputByteOrder = 1;    // kept, never read
};

class SeekableStream
{
public:
    enum SeekMode : int32 { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };

    // The new position, -1 without a file or when the seek fails.
    virtual int64_t seek(int64_t position, SeekMode mode) = 0;
    virtual int64_t tell() const = 0;
    virtual void rewind() = 0;

protected:
    ~SeekableStream() = default;
};

// Seeking over an open C file, shared by both streams below.
class SeekableFile : public SeekableStream
{
public:
    int64_t seek(int64_t position, SeekMode mode) override;
    int64_t tell() const override;
    void rewind() override;

protected:
    ~SeekableFile() = default;
    FILE* file = nullptr;   // null while closed
};

class CFileStream : public OutputStream, public InputStream, public SeekableFile, public CBaseObject
{
public:
    enum Mode : int32
    {
        kReadMode = 1,
        kWriteMode = 2,
        kTruncateMode = 4,
        kBinaryMode = 8,
    };

    CFileStream() = default;
    ~CFileStream() override;

    // False when a file is already open or the mode bits give no C mode.
    bool open(UTF8StringPtr path, int32 modeBits, int32 byteOrder = 1);
    // False when nothing was open or the C library could not flush and close it.
    bool close();
    bool isOpen() const { return file != nullptr; }
    // The C library's open mode for the bits, empty when they give none.
    static std::string openModeFor(int32 modeBits);

    // In binary mode a zero byte follows the characters.
    bool writeString(const std::string& string) override;
    int32 writeRaw(const void* buffer, int32 size) override;
    int32 readRaw(void* buffer, int32 size) override;
    // Up to a zero byte or the end; always true.
    bool readString(std::string& string) override;

private:
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    int32 openMode = 0;    // the bits of the last open
};

class CResourceInputStream : public InputStream, public SeekableFile
{
public:
    CResourceInputStream() = default;
    ~CResourceInputStream();   // closes a file still open

    // A name starting with "/" is opened directly; any other name is looked
    // up among the plug-in bundle's resources, except one with a ".." part,
    // which is refused. Only regular files are opened. False when a file is
    // already open or nothing is found.
    bool open(const ResourceDescription& description);
    void close();
    bool isOpen() const { return file != nullptr; }

    bool readString(std::string& string) override;   // not supported: false
    // 0 at the end, -1 on a read error (cleared) or without a file.
    int32 readRaw(void* buffer, int32 size) override;

private:
    CResourceInputStream(const CResourceInputStream&) = delete;
    CResourceInputStream& operator=(const CResourceInputStream&) = delete;
};

} // namespace Lattice
