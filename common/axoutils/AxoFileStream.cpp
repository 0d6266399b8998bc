/*
 * Reads and writes a named file through a platform stream that the file-system service creates on
 * open, optionally through a read-ahead buffer whose undelivered bytes sit at the end of the
 * buffer. Typed reads and writes copy through an 8-byte scratch array, reverse it when byte
 * swapping is on, and go through readRaw and writeRaw. Writes, flushes, bypass reads and
 * read-ahead changes first call dropReadAhead, which moves the platform stream back to where the
 * reader stopped, so position() and the file agree. StreamChunk writes a zero size, the contents,
 * then seeks back to patch the size, so its stream must be seekable. AxoNativeFileStream serves
 * either a POSIX descriptor (unbuffered mode) or a stdio FILE, never both from one open.
 */
#include "common/axoutils/AxoFileStream.h"

#include "common/axoutils/AxoFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

void reverseBytes(uint8_t* bytes, size_t width)
{
    std::reverse(bytes, bytes + width);
}

} // namespace

// ===========================================================================
// AxoFileStream
// ===========================================================================
AxoFileStream::AxoFileStream(const AxoPath* path)
{
    // A null path leaves filePath as default-constructed, so open later fails in the native stream
    // for an empty path.
    if (path)
        filePath.assign(*path);
}

AxoFileStream::~AxoFileStream()
{
    // Deleting the platform stream closes its file; the buffer came from calloc, hence free.
    delete native;
    std::free(readAhead);
}

AxoPath* AxoFileStream::setPath(const AxoPath* path)
{
    if (!path)
        return nullptr;
    filePath.assign(*path);
    return &filePath;
}

bool AxoFileStream::open(int32_t mode)
{
    // A second open returns the existing stream regardless of mode; without a file-system service
    // nothing opens.
    if (!native && gFileSystem)
        native = gFileSystem->createNativeStream(this, mode);
    return native != nullptr;
}

void AxoFileStream::close()
{
    delete native;
    native = nullptr;
    readAheadCount = 0;
}

int64_t AxoFileStream::position()
{
    // The logical position is behind the platform stream by the buffered bytes: native at 65536
    // with 1000 buffered gives 64536.
    if (!native)
        return -1 - readAheadCount;
    return native->position() - readAheadCount;
}

void AxoFileStream::rewind()
{
    // Rewinding discards the buffer, so the next read refills from the start of the file.
    readAheadCount = 0;
    if (native)
        native->rewind();
}

int64_t AxoFileStream::seek(int64_t offset, int32_t mode)
{
    // With buffered bytes, a target is first turned into an absolute logical position to see
    // whether it falls inside the buffer.
    if (readAheadCount != 0) {
        const int64_t logical = position();
        int64_t target = offset;
        if (mode == kSeekFromCurrent)
            target = logical + offset;
        else if (mode == kSeekFromEnd)
            target = size() + offset;
        // Example: logical 100, 50 buffered, target 120 gives readAheadCount 100 + 50 - 120 = 30,
        // so the next byte comes 20 bytes further into the buffer and no platform seek happens.
        if (target >= logical && target <= logical + readAheadCount) {
            // Still inside the buffered bytes: the native stream stays where it is.
            readAheadCount = logical + readAheadCount - target;
            return offset;
        }
        readAheadCount = 0;
        // A relative seek must count from the logical position, so the platform stream is first
        // moved back over the discarded bytes; absolute seeks need no such step.
        if (mode == kSeekFromCurrent && native)
            native->seek(logical, kSeekFromStart);
    }
    return native ? native->seek(offset, mode) : -1;
}

void AxoFileStream::flush()
{
    // Realigns first so anything the platform stream flushes lands at the reader's position.
    dropReadAhead();
    if (native)
        native->flush();
}

bool AxoFileStream::isRemote()
{
    return native ? native->isRemote() : false;
}

int64_t AxoFileStream::size()
{
    // Buffered bytes are still part of the file: they do not shrink it.
    return native ? native->size() : 0;
}

void AxoFileStream::setByteSwap(int16_t swap)
{
    swapBytes = swap;
}

int32_t AxoFileStream::byteSwap() const
{
    return swapBytes;
}

void AxoFileStream::dropReadAhead()
{
    if (readAheadCount == 0 || !native)
        return;
    // Example: platform stream at 65536 with 1000 buffered seeks back to 64536 before forgetting
    // the buffer.
    const int64_t logical = native->position() - readAheadCount;
    readAheadCount = 0;
    native->seek(logical, kSeekFromStart);
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------
bool AxoFileStream::writeTyped(const void* value, size_t width)
{
    if (!isOpen())
        return false;
    // Callers pass widths of 1 to 8, the size of this scratch array.
    uint8_t bytes[8];
    std::memcpy(bytes, value, width);
    // On a little-endian host an int32 0x01020304 goes out as bytes 01 02 03 04 when swapping, 04
    // 03 02 01 otherwise.
    if (swapBytes)
        reverseBytes(bytes, width);
    return writeRaw(bytes, static_cast<int64_t>(width)) == static_cast<int64_t>(width);
}

bool AxoFileStream::writeString(const char* text, bool withTerminator)
{
    if (!text)
        return false;
    const int64_t length = static_cast<int64_t>(std::strlen(text)) + (withTerminator ? 1 : 0);
    // Only an empty text without terminator reaches here; it writes nothing and answers whether
    // the stream is open.
    if (length == 0)
        return isOpen();
    return writeRaw(text, length) == length;
}

int64_t AxoFileStream::write(const void* buffer, int64_t elementSize, int64_t count)
{
    // Rejects counts whose product with elementSize would overflow int64; an elementSize of 0
    // writes 0 bytes.
    if (elementSize < 0 || count < 0 || (elementSize > 0 && count > INT64_MAX / elementSize))
        return -1;
    return writeRaw(buffer, elementSize * count);
}

bool AxoFileStream::writeBytes(const void* buffer, int64_t size)
{
    return write(buffer, 1, size) == size;
}

bool AxoFileStream::writeDouble(double value) { return writeTyped(&value, sizeof(value)); }
bool AxoFileStream::writeFloat(float value) { return writeTyped(&value, sizeof(value)); }
bool AxoFileStream::writeInt32(int32_t value) { return writeTyped(&value, sizeof(value)); }
bool AxoFileStream::writeUInt32(uint32_t value) { return writeTyped(&value, sizeof(value)); }
bool AxoFileStream::writeInt16(int16_t value) { return writeTyped(&value, sizeof(value)); }
bool AxoFileStream::writeUInt16(uint16_t value) { return writeTyped(&value, sizeof(value)); }

bool AxoFileStream::writeInt8(int32_t value)
{
    // Only the low byte is kept: 0x1ff is written as 0xff.
    const int8_t byte = static_cast<int8_t>(value & 0xff);
    return writeTyped(&byte, 1);
}

bool AxoFileStream::writeUInt8(uint32_t value)
{
    const uint8_t byte = static_cast<uint8_t>(value & 0xff);
    return writeTyped(&byte, 1);
}

bool AxoFileStream::writeChar(char value)
{
    return writeInt8(static_cast<signed char>(value));
}

bool AxoFileStream::writeBool(bool value)
{
    return writeUInt8(value ? 1 : 0);
}

bool AxoFileStream::writeLine(const char* text)
{
    return writeString(text, false) && writeString("\n", false);
}

int64_t AxoFileStream::writeRaw(const void* buffer, int64_t size)
{
    if (!native)
        return -1;
    // The native stream is ahead of the reader by the buffered bytes.
    dropReadAhead();
    return native->write(buffer, size);
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------
bool AxoFileStream::readTyped(void* value, size_t width)
{
    // On any short read the out value is left untouched.
    if (!isOpen())
        return false;
    uint8_t bytes[8];
    if (readRaw(bytes, static_cast<int64_t>(width)) != static_cast<int64_t>(width))
        return false;
    if (swapBytes)
        reverseBytes(bytes, width);
    std::memcpy(value, bytes, width);
    return true;
}

int32_t AxoFileStream::readLine(char* buffer, int32_t capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    int32_t length = 0;
    // The terminating byte is consumed but not stored.
    while (length < capacity) {
        char byte = 0;
        if (readRaw(&byte, 1) != 1)
            break;
        if (byte == '\n' || byte == '\r' || byte == 0)
            break;
        buffer[length++] = byte;
    }
    // When the loop filled every slot, the last stored character is replaced by the terminator:
    // capacity 4 with "abcdef" stores "abc", returns 3, and leaves the stream after 'd'.
    if (length == capacity) {
        buffer[capacity - 1] = 0;
        return capacity - 1;
    }
    buffer[length] = 0;
    return length;
}

int64_t AxoFileStream::read(void* buffer, int64_t elementSize, int64_t count)
{
    // Same overflow rule as write.
    if (elementSize < 0 || count < 0 || (elementSize > 0 && count > INT64_MAX / elementSize))
        return -1;
    return readRaw(buffer, elementSize * count);
}

bool AxoFileStream::readBytes(void* buffer, int64_t size)
{
    return read(buffer, 1, size) == size;
}

bool AxoFileStream::readInt8(int8_t* value) { return value && readTyped(value, 1); }
bool AxoFileStream::readUInt8(uint8_t* value) { return value && readTyped(value, 1); }
bool AxoFileStream::readDouble(double* value) { return value && readTyped(value, sizeof(*value)); }
bool AxoFileStream::readFloat(float* value) { return value && readTyped(value, sizeof(*value)); }
bool AxoFileStream::readInt32(int32_t* value) { return value && readTyped(value, sizeof(*value)); }
bool AxoFileStream::readUInt32(uint32_t* value) { return value && readTyped(value, sizeof(*value)); }
bool AxoFileStream::readInt16(int16_t* value) { return value && readTyped(value, sizeof(*value)); }
bool AxoFileStream::readUInt16(uint16_t* value) { return value && readTyped(value, sizeof(*value)); }

bool AxoFileStream::readChar(char* value)
{
    int8_t byte = 0;
    // A null out pointer fails before any byte is consumed.
    if (!value || !readInt8(&byte))
        return false;
    *value = static_cast<char>(byte);
    return true;
}

bool AxoFileStream::readBool(bool* value)
{
    uint8_t byte = 0;
    if (!value || !readUInt8(&byte))
        return false;
    *value = byte != 0;
    return true;
}

bool AxoFileStream::readLineNotEmpty(char* buffer, int32_t capacity)
{
    // An empty line and a failed read both answer false.
    return readLine(buffer, capacity) > 0;
}

int64_t AxoFileStream::readRaw(void* buffer, int64_t size)
{
    // Without a buffer, reads go straight to the platform stream.
    if (!readAhead)
        return native ? native->read(buffer, size) : -1;
    if (!native || size <= 0)
        return 0;

    uint8_t* target = static_cast<uint8_t*>(buffer);
    int64_t wanted = size;
    int64_t delivered = 0;
    while (wanted > 0) {
        if (readAheadCount > 0) {
            const int64_t taken = std::min(wanted, readAheadCount);
            // Undelivered bytes occupy the last readAheadCount bytes of the buffer, so the next
            // one is at kReadAheadSize - readAheadCount.
            std::memcpy(target, readAhead + (kReadAheadSize - readAheadCount), static_cast<size_t>(taken));
            readAheadCount -= taken;
            wanted -= taken;
            delivered += taken;
            target += taken;
            continue;
        }
        // Reached only when the buffer is empty; a request larger than the buffer cannot be served
        // by one refill.
        if (wanted > kReadAheadSize) {
            // Large reads go straight through.
            const int64_t direct = native->read(target, wanted);
            // Bytes already copied from the buffer are still reported when the direct read fails
            // or finds the end.
            if (direct > 0)
                return delivered + direct;
            return delivered > 0 ? delivered : direct;
        }
        // The refill is capped at what remains in the file so the buffer never holds bytes past
        // its end.
        const int64_t remaining = native->size() - native->position();
        const int64_t refill = std::max<int64_t>(0, std::min(kReadAheadSize, remaining));
        if (refill == 0)
            return delivered;
        // Example: 1000 bytes remaining are read into offsets 64536 to 65535.
        uint8_t* refillStart = readAhead + (kReadAheadSize - refill);
        const int64_t got = native->read(refillStart, refill);
        if (got <= 0)
            return delivered;
        // A short read is moved so its bytes end at the buffer's last byte, keeping the
        // end-of-buffer layout: 600 of 1000 move to start at 64936.
        if (got < refill)
            std::memmove(readAhead + (kReadAheadSize - got), refillStart, static_cast<size_t>(got));
        readAheadCount = got;
    }
    return delivered;
}

int64_t AxoFileStream::readRawBypass(void* buffer, int64_t size)
{
    if (!native)
        return -1;
    // Realigns first so the direct read starts at the logical position rather than past the
    // buffered bytes.
    dropReadAhead();
    return native->read(buffer, size);
}

bool AxoFileStream::isOpen() const
{
    return native != nullptr;
}

void AxoFileStream::setReadAhead(bool on)
{
    // Turning read-ahead on or off realigns the platform stream first, so no buffered byte is
    // skipped.
    dropReadAhead();
    readAheadCount = 0;
    if (on) {
        // The buffer is allocated once and kept while read-ahead stays on.
        if (!readAhead)
            readAhead = static_cast<uint8_t*>(std::calloc(1, kReadAheadSize));
        return;
    }
    std::free(readAhead);
    readAhead = nullptr;
}

void AxoFileStream::idle()
{
}

int32_t AxoFileStream::blockSize() const
{
    return kBlockSize;
}

bool AxoFileStream::writeExtra(const void* data, int64_t size)
{
    // The stream is closed afterwards even when it was already open before this call.
    if (!isOpen())
        open(kOpenWrite);
    if (!native) {
        close();
        return false;
    }
    const bool written = native->writeExtra(data, size);
    close();
    return written;
}

bool AxoFileStream::readExtra(void* data, int64_t size)
{
    if (!isOpen())
        open(kOpenRead);
    if (!native) {
        close();
        return false;
    }
    const bool wasRead = native->readExtra(data, size);
    close();
    return wasRead;
}

// ===========================================================================
// StreamChunk
// ===========================================================================
void StreamChunk::beginWrite()
{
    // Records where the 4-byte size placeholder goes, then writes it as zero.
    position = stream->position();
    stream->writeInt32(0);
}

int32_t StreamChunk::endWrite()
{
    // A negative position means beginWrite never ran.
    if (position < 0)
        return 0;
    const int64_t end = stream->position();
    stream->seek(position, kSeekFromStart);
    // The size excludes the 4-byte prefix: prefix at 10 and end at 50 gives 36.
    const int32_t size = static_cast<int32_t>(end - position - 4);
    stream->writeInt32(size);
    // Returns to the end so following writes continue after the chunk.
    stream->seek(end, kSeekFromStart);
    return size;
}

bool StreamChunk::beginRead()
{
    const int64_t start = stream->position();
    int32_t size = 0;
    const bool sizeRead = stream->readInt32(&size);
    const int64_t fileSize = stream->size();
    const int64_t contentStart = start + 4;
    // Example: start 0, file of 20 bytes, claimed size 100 exceeds the 16 bytes after the prefix
    // and fails.
    if (!sizeRead || start < 0 || size < 0 || size > fileSize - contentStart) {
        // A size that claims more than the file holds would send endRead past its end.
        position = std::max<int64_t>(fileSize, start);
        return false;
    }
    // The end of this chunk's contents, where endRead will seek.
    position = contentStart + size;
    return true;
}

void StreamChunk::endRead()
{
    if (position >= 0)
        stream->seek(position, kSeekFromStart);
}

// ===========================================================================
// AxoNativeFileStream
// ===========================================================================
AxoNativeFileStream* AxoNativeFileStream::create(AxoFileStream* owner, int32_t mode)
{
    if (!owner)
        return nullptr;
    // Allocation failure answers null rather than throwing; a stream that fails to open is
    // deleted.
    AxoNativeFileStream* stream = new (std::nothrow) AxoNativeFileStream(owner);
    if (stream && !stream->open(mode)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

AxoNativeFileStream::~AxoNativeFileStream()
{
    close();
}

bool AxoNativeFileStream::open(int32_t mode)
{
    const char* path = owner->path().text();
    if (!path || !*path)
        return false;
    const bool reading = (mode & kOpenRead) != 0;
    const bool writing = (mode & kOpenWrite) != 0;

    if (mode & kOpenUnbuffered) {
        int flags = O_RDONLY;
        // Writing adds O_CREAT without O_TRUNC, so an existing file keeps its contents in
        // unbuffered mode.
        if (writing)
            flags = O_CREAT | (reading ? O_RDWR : O_WRONLY);
        descriptor = ::open(path, flags, 0666);
        if (descriptor < 0) {
            descriptor = -1;
            return false;
        }
        // The closest this platform has to switching the file cache off.
        posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
        return true;
    }

    if (!reading) {
        // Write-only mode truncates an existing file.
        file = std::fopen(path, "w");
    } else if (!writing) {
        file = std::fopen(path, "r");
    } else {
        // Reading and writing must not lose what the file holds.
        file = std::fopen(path, "r+");
        // "w+" is tried only when the file does not exist, since it would empty one that does.
        if (!file && errno == ENOENT)
            file = std::fopen(path, "w+");
    }
    if (!file)
        return false;
    std::fseek(file, 0, SEEK_SET);
    lastDirection = kDirectionNone;
    return true;
}

void AxoNativeFileStream::close()
{
    if (descriptor != -1)
        ::close(descriptor);
    if (file)
        std::fclose(file);
    descriptor = -1;
    file = nullptr;
}

int64_t AxoNativeFileStream::read(void* buffer, int64_t size)
{
    if (size <= 0 || !buffer)
        return 0;
    if (descriptor != -1) {
        uint8_t* target = static_cast<uint8_t*>(buffer);
        int64_t total = 0;
        while (total < size) {
            const ssize_t got = ::read(descriptor, target + total, static_cast<size_t>(size - total));
            // A read interrupted by a signal is retried; a failure after some bytes still reports
            // those bytes.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return total > 0 ? total : -1;
            // End of file ends the loop with what was read so far.
            if (got == 0)
                break;
            total += got;
        }
        return total;
    }
    if (file) {
        // Between writing and reading the C library wants a seek.
        if (lastDirection != kDirectionRead)
            std::fseek(file, 0, SEEK_CUR);
        lastDirection = kDirectionRead;
        return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(size), file));
    }
    return 0;
}

int64_t AxoNativeFileStream::write(const void* buffer, int64_t size)
{
    if (size <= 0 || !buffer)
        return 0;
    if (descriptor != -1) {
        const uint8_t* source = static_cast<const uint8_t*>(buffer);
        int64_t total = 0;
        while (total < size) {
            const ssize_t put = ::write(descriptor, source + total, static_cast<size_t>(size - total));
            if (put < 0 && errno == EINTR)
                continue;
            // A write of zero bytes is treated as failure so the loop cannot spin.
            if (put <= 0)
                return total > 0 ? total : -1;
            total += put;
        }
        return total;
    }
    if (file) {
        // The same repositioning rule applies between input and following output.
        if (lastDirection != kDirectionWrite)
            std::fseek(file, 0, SEEK_CUR);
        lastDirection = kDirectionWrite;
        return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(size), file));
    }
    return 0;
}

void AxoNativeFileStream::flush()
{
    if (!file)
        return;
    std::fflush(file);
    lastDirection = kDirectionNone;
}

int64_t AxoNativeFileStream::seek(int64_t offset, int32_t mode)
{
    int whence = SEEK_SET;
    if (mode == kSeekFromCurrent)
        whence = SEEK_CUR;
    else if (mode == kSeekFromEnd)
        whence = SEEK_END;
    else if (mode != kSeekFromStart)
        return -1;
    // A descriptor answers the new offset, a stdio stream 0 on success.
    if (descriptor != -1)
        return static_cast<int64_t>(::lseek(descriptor, static_cast<off_t>(offset), whence));
    if (file) {
        lastDirection = kDirectionNone;
        return fseeko(file, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
    }
    return -1;
}

void AxoNativeFileStream::rewind()
{
    if (descriptor != -1)
        ::lseek(descriptor, 0, SEEK_SET);
    if (file) {
        std::rewind(file);
        lastDirection = kDirectionNone;
    }
}

int64_t AxoNativeFileStream::position()
{
    if (descriptor != -1)
        return static_cast<int64_t>(::lseek(descriptor, 0, SEEK_CUR));
    if (file) {
        lastDirection = kDirectionNone;
        return static_cast<int64_t>(ftello(file));
    }
    return -1;
}

int64_t AxoNativeFileStream::size()
{
    if (file) {
        // Written bytes still in the C library's buffer belong to the size.
        if (lastDirection == kDirectionWrite)
            std::fflush(file);
        struct stat status;
        if (::fstat(fileno(file), &status) != 0)
            return 0;
        return static_cast<int64_t>(status.st_size);
    }
    if (descriptor != -1) {
        // Finds the end by seeking there, then restores the position so the size query does not
        // move the stream.
        const off_t current = ::lseek(descriptor, 0, SEEK_CUR);
        const off_t end = ::lseek(descriptor, 0, SEEK_END);
        ::lseek(descriptor, current, SEEK_SET);
        return end < 0 ? 0 : static_cast<int64_t>(end);
    }
    return 0;
}
