/*
 * Streams over a C FILE. SeekableFile supplies seeking to both streams, and each stream opens and
 * closes its own file. CFileStream turns mode bits into an fopen mode, writes strings with a
 * trailing zero in binary mode and reads strings back up to that zero. CResourceInputStream opens
 * an absolute path directly or resolves a name through copyPluginResourceURL, then opens it only
 * if it is a regular file.
 */
#include "lattice/uidescription/CStreams.h"

#include "lattice/platform/mac/MacGlobals.h"

#include <CoreFoundation/CoreFoundation.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lattice {

namespace {
constexpr CFIndex kMaxResourcePath = 1024;

// Opened without blocking and kept only when it is a regular file, so that a
// pipe or a device put in a resource's place fails instead of hanging.
FILE* openRegularFile(const char* path)
{
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; O_CLOEXEC keeps the
    // descriptor out of any child the process execs.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    // flags is -1 when fstat fails or the file is not regular, which sends both cases to the close
    // below.
    const int flags = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fcntl(fd, F_GETFL) : -1;
    // Non-blocking mode is cleared again so later reads wait for data as an ordinary file read
    // does.
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return nullptr;
    }
    FILE* const file = fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}
} // namespace

// ---------------------------------------------------------------------------
// SeekableFile
// ---------------------------------------------------------------------------
int64_t SeekableFile::seek(int64_t position, SeekMode mode)
{
    // SeekMode's 0, 1 and 2 are passed straight through as fseeko's whence, matching SEEK_SET,
    // SEEK_CUR and SEEK_END.
    if (!file || fseeko(file, off_t(position), mode) != 0)
        return -1;
    return int64_t(ftello(file));
}

int64_t SeekableFile::tell() const
{
    return file ? int64_t(ftello(file)) : -1;
}

void SeekableFile::rewind()
{
    if (file)
        std::rewind(file);
}

// ---------------------------------------------------------------------------
// CFileStream
// ---------------------------------------------------------------------------
CFileStream::~CFileStream()
{
    close();
}

std::string CFileStream::openModeFor(int32 bits)
{
    const bool read = (bits & kReadMode) != 0;
    const bool write = (bits & kWriteMode) != 0;
    std::string mode;
    // With truncation, read and write give "w+". Read alone gives "r", where truncation has no
    // effect. Truncation alone gives no mode.
    if (bits & kTruncateMode)
        mode = read && write ? "w+" : read ? "r" : write ? "w" : "";
    else
        mode = read && write ? "a+" : write ? "a" : read ? "r" : "";
    if (!mode.empty() && (bits & kBinaryMode))
        mode += "b";
    return mode;
}

bool CFileStream::open(UTF8StringPtr path, int32 bits, int32 byteOrder)
{
    if (file || !path)
        return false;
    // Both byte orders are set before the mode check, so they change even when open then fails.
    outputByteOrder = inputByteOrder = byteOrder;
    const std::string mode = openModeFor(bits);
    if (mode.empty())
        return false;
    file = std::fopen(path, mode.c_str());
    // Recorded even when fopen fails; writeString reads the binary bit from it.
    openMode = bits;
    return file != nullptr;
}

bool CFileStream::close()
{
    if (!file)
        return false;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    return closed;
}

int32 CFileStream::writeRaw(const void* buffer, int32 size)
{
    if (!file)
        return -1;
    if (size <= 0)
        return 0;
    // A single item of the whole size makes the answer all or nothing: a partial write reports 0.
    return std::fwrite(buffer, size_t(size), 1, file) == 1 ? size : 0;
}

bool CFileStream::writeString(const std::string& string)
{
    // A non-empty string without a file fails here, since writeRaw answers -1.
    if (!string.empty() && writeRaw(string.data(), int32(string.size())) != int32(string.size()))
        return false;
    if (string.empty() && !file)
        return false;
    // In binary mode an empty string still writes its zero byte, so readString reads it back as an
    // empty string.
    if (openMode & kBinaryMode) {
        const char zero = 0;
        return writeRaw(&zero, 1) == 1;
    }
    return true;
}

int32 CFileStream::readRaw(void* buffer, int32 size)
{
    if (!file)
        return -1;
    if (size <= 0)
        return 0;
    return int32(std::fread(buffer, 1, size_t(size), file));
}

bool CFileStream::readString(std::string& string)
{
    string.clear();
    char c = 0;
    // The terminating zero is consumed but not stored; a read error ends the string just as the
    // end of the file does.
    while (readRaw(&c, 1) == 1 && c != 0)
        string += c;
    return true;
}

// ---------------------------------------------------------------------------
// CResourceInputStream
// ---------------------------------------------------------------------------
CResourceInputStream::~CResourceInputStream()
{
    close();
}

void CResourceInputStream::close()
{
    if (file)
        std::fclose(file);
    // Cleared unconditionally, so a second call does nothing.
    file = nullptr;
}

bool CResourceInputStream::open(const ResourceDescription& description)
{
    if (file || description.type != ResourceDescription::kStringType || !description.u.name)
        return false;
    const char* const name = description.u.name;
    // Absolute paths skip the bundle lookup entirely.
    if (name[0] == '/') {
        file = openRegularFile(name);
        return file != nullptr;
    }
    CFURLRef const url = copyPluginResourceURL(name);
    if (!url)
        return false;
    UInt8 path[kMaxResourcePath];
    // Fails when the path plus its terminator does not fit in the 1024 bytes, in which case
    // nothing is opened.
    const bool converted = CFURLGetFileSystemRepresentation(url, true, path, kMaxResourcePath);
    CFRelease(url);
    if (converted)
        file = openRegularFile(reinterpret_cast<const char*>(path));
    return file != nullptr;
}

bool CResourceInputStream::readString(std::string&)
{
    return false;
}

int32 CResourceInputStream::readRaw(void* buffer, int32 size)
{
    if (!file)
        return -1;
    if (size <= 0)
        return 0;
    const size_t read = std::fread(buffer, 1, size_t(size), file);
    if (read > 0)
        return int32(read);
    // The error flag is cleared so a later call can try again; a plain end of file answers 0.
    if (std::ferror(file)) {
        std::clearerr(file);
        return -1;
    }
    return 0;
}

} // namespace Lattice
