// A file named by a path, opened on demand, read and written as raw bytes,
// typed numbers in either byte order, text lines and size-prefixed chunks,
// with an optional 64 KB read-ahead buffer for many small reads.
#pragma once

#include "common/axoutils/AxoPath.h"
#include "common/axoutils/AxoPlugObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Open mode bits.
// Open mode bits: read alone opens an existing file; write alone creates or
// truncates; read and write together create or keep an existing file's contents.
enum AxoOpenMode : int32_t
{
    kOpenRead = 0x1,
    kOpenWrite = 0x2,
    kOpenReadWrite = 0x3,
    kOpenUnbuffered = 0x20,   // POSIX descriptor, platform cache off
};

enum AxoSeekMode : int32_t
{
    kSeekFromStart = 0,
    kSeekFromCurrent = 1,
    kSeekFromEnd = 2,
};

// What a platform stream offers the file stream.
class IAxoFileStream
{
public:
    virtual ~IAxoFileStream() {}
    virtual bool isFile() = 0;       // true on this platform
    virtual bool isRemote() = 0;     // false on this platform
    virtual int64_t size() = 0;
    virtual int64_t position() = 0;
    virtual void rewind() = 0;
    virtual int64_t seek(int64_t offset, int32_t mode) = 0;
    virtual void flush() = 0;
    virtual int64_t write(const void* buffer, int64_t size) = 0;   // bytes written, -1 on failure
    virtual int64_t read(void* buffer, int64_t size) = 0;          // bytes read, -1 on failure
    virtual bool writeExtra(const void* data, int64_t size) = 0;
    virtual bool readExtra(void* data, int64_t size) = 0;
};

class AxoFileStream : public AxoPlugObject
{
public:
    static constexpr int64_t kReadAheadSize = 65536;
    static constexpr int32_t kBlockSize = 16384;

    explicit AxoFileStream(const AxoPath* path = nullptr);
    AxoFileStream(const AxoFileStream&) = delete;
    AxoFileStream& operator=(const AxoFileStream&) = delete;
    virtual ~AxoFileStream();

    virtual AxoPath* setPath(const AxoPath* path);
    virtual bool open(int32_t mode);   // AxoOpenMode bits; a second open keeps the first stream
    virtual void close();
    virtual int64_t position();
    virtual void rewind();
    virtual int64_t seek(int64_t offset, int32_t mode);
    virtual void flush();
    virtual bool isRemote();
    virtual int64_t size();
    virtual void setByteSwap(int16_t swap);
    virtual int32_t byteSwap() const;

    // Writes answer true only when every byte went out.
    virtual bool writeString(const char* text, bool withTerminator);
    virtual int64_t write(const void* buffer, int64_t elementSize, int64_t count);
    virtual bool writeBytes(const void* buffer, int64_t size);
    virtual bool writeDouble(double value);
    virtual bool writeFloat(float value);
    virtual bool writeInt32(int32_t value);
    virtual bool writeUInt32(uint32_t value);
    virtual bool writeInt16(int16_t value);
    virtual bool writeUInt16(uint16_t value);
    virtual bool writeLine(const char* text);   // the text and "\n"
    // Up to a line feed, carriage return, zero byte or end of data (not
    // stored); cut to capacity - 1 characters. Returns the text's length.
    virtual int32_t readLine(char* buffer, int32_t capacity);
    virtual int64_t read(void* buffer, int64_t elementSize, int64_t count);
    virtual bool readBytes(void* buffer, int64_t size);
    virtual bool writeInt8(int32_t value);
    // Typed reads store into the out parameter only when every byte came.
    virtual bool readInt8(int8_t* value);
    virtual bool writeUInt8(uint32_t value);
    virtual bool readUInt8(uint8_t* value);
    virtual bool writeChar(char value);
    virtual bool readChar(char* value);
    virtual bool writeBool(bool value);
    virtual bool readBool(bool* value);
    virtual bool readDouble(double* value);
    virtual bool readFloat(float* value);
    virtual bool readInt32(int32_t* value);
    virtual bool readUInt32(uint32_t* value);
    virtual bool readInt16(int16_t* value);
    virtual bool readUInt16(uint16_t* value);
    virtual bool readLineNotEmpty(char* buffer, int32_t capacity);
    // Bytes delivered (through the read-ahead buffer when it is on); 0 at the
    // end of the data, -1 when not open.
    virtual int64_t readRaw(void* buffer, int64_t size);
    virtual int64_t writeRaw(const void* buffer, int64_t size);   // -1 when not open
    virtual bool isOpen() const;
    virtual void setReadAhead(bool on);
    virtual void idle();
    virtual int32_t blockSize() const;

    int64_t readRawBypass(void* buffer, int64_t size);   // ignores the read-ahead buffer
    bool writeExtra(const void* data, int64_t size);
    bool readExtra(void* data, int64_t size);
    const AxoPath& path() const { return filePath; }
    AxoPath& path() { return filePath; }

private:
    bool writeTyped(const void* value, size_t width);
    bool readTyped(void* value, size_t width);
    // Moves the native stream back to the logical position and forgets the
    // buffered bytes, so writes and flushes land where the reader stopped.
    void dropReadAhead();

    IAxoFileStream* native = nullptr;
    uint8_t* readAhead = nullptr;   // kReadAheadSize bytes while read-ahead is on
    int64_t readAheadCount = 0;     // undelivered bytes, at the end of the buffer
    int16_t swapBytes = 0;
    AxoPath filePath;
};

// A 32-bit size followed by that many bytes of contents.
class StreamChunk
{
public:
    explicit StreamChunk(AxoFileStream* stream) : stream(stream) {}

    void beginWrite();
    int32_t endWrite();   // the contents' size; 0 without a beginWrite
    // False when the size cannot be read or claims more than the file holds;
    // endRead then moves to the end of the data.
    bool beginRead();
    void endRead();

    AxoFileStream* stream;
    int64_t position = -1;
};

// The platform stream over stdio or a POSIX descriptor; made only by the file-system service.
class AxoNativeFileStream : public IAxoFileStream
{
public:
    // Null when the file cannot be opened.
    static AxoNativeFileStream* create(AxoFileStream* owner, int32_t mode);
    ~AxoNativeFileStream() override;

    bool isFile() override { return true; }
    bool isRemote() override { return false; }
    int64_t size() override;
    int64_t position() override;
    void rewind() override;
    int64_t seek(int64_t offset, int32_t mode) override;
    void flush() override;
    int64_t write(const void* buffer, int64_t size) override;
    int64_t read(void* buffer, int64_t size) override;
    bool writeExtra(const void*, int64_t) override { return false; }
    bool readExtra(void*, int64_t) override { return false; }

    bool open(int32_t mode);
    void close();
    bool isOpen() const { return descriptor != -1 || file != nullptr; }

private:
    enum Direction : int32_t
    {
        kDirectionNone = -1,
        kDirectionRead = 1,
        kDirectionWrite = 2,
    };

    explicit AxoNativeFileStream(AxoFileStream* owner) : owner(owner) {}

    AxoFileStream* owner;
    int32_t descriptor = -1;
    FILE* file = nullptr;
    int32_t lastDirection = kDirectionNone;
};
