#include "host/FileBytes.h"

#include "host/ProcessGuard.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr mode_t kNewFileMode = 0666;

std::string reasonOf(int number)
{
    return std::strerror(number);
}

mode_t currentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The file `path` names once every symbolic link on the way is followed, also
// where the last one points to nothing yet (a relative link read from its own
// folder); false with errno set when that cannot be told.
bool followLinks(const std::string& path, std::string& file)
{
    constexpr int kMostLinks = 40;  // as many as the system follows in a path
    file = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (lstat(file.c_str(), &info) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(info.st_mode))
            return true;
        if (links == kMostLinks) {
            errno = ELOOP;
            return false;
        }
        char pointed[PATH_MAX];
        const ssize_t length = readlink(file.c_str(), pointed, sizeof(pointed));
        if (length < 0)
            return false;
        if (size_t(length) == sizeof(pointed)) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(pointed, size_t(length));
        const size_t slash = file.find_last_of('/');
        file = next.compare(0, 1, "/") == 0 || slash == std::string::npos ? next : file.substr(0, slash + 1) + next;
    }
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

} // namespace

bool readWholeFile(const std::string& path, const char* what, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error)
{
    bytes.clear();
    // Non-blocking, so that opening a FIFO returns at once and is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot open ") + what + " " + quoted(path) + ": " + reasonOf(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = std::string("cannot read ") + what + " " + quoted(path) + ": not a regular file";
        return false;
    }
    if (uint64_t(info.st_size) > limit) {
        ::close(fd);
        error = std::string(what) + " " + quoted(path) + " is too large (over " + std::to_string(limit >> 20) + " MiB)";
        return false;
    }
    // The file may still grow while it is read: never take more than the limit.
    bytes.reserve(size_t(info.st_size));
    uint8_t chunk[65536];
    bool failed = false;
    while (bytes.size() <= limit) {
        const ssize_t got = ::read(fd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    if (failed) {
        error = std::string("cannot read ") + what + " " + quoted(path);
        return false;
    }
    if (bytes.size() > limit) {
        error = std::string(what) + " " + quoted(path) + " is too large (over " + std::to_string(limit >> 20) + " MiB)";
        return false;
    }
    return true;
}

std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    const size_t begin = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (size_t at = begin; at < text.size();) {
        const size_t end = text.find_first_of("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

namespace {

// The length of the well-formed UTF-8 sequence at `at` (shortest form, no
// surrogates, at most U+10FFFF); 0 when the bytes there are not one.
size_t utf8SequenceLength(const std::string& text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

size_t firstNonUtf8Byte(const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8SequenceLength(text, at);
        if (length == 0)
            return at;
        at += length;
    }
    return std::string::npos;
}

std::string hexByte(unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
}

std::string printableText(const std::string& text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        // Doubled, so that a name holding the four characters \x1B reads
        // otherwise than one holding an escape.
        if (text[at] == '\\') {
            out += "\\\\";
            ++at;
            continue;
        }
        const size_t length = utf8SequenceLength(text, at);
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // Control characters (C0, DEL, C1), stray bytes and a byte-order mark
        // (which a terminal shows as nothing) are shown, not sent.
        const bool control = lead < 0x20 || lead == 0x7F ||
                             (lead == 0xC2 && length == 2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) ||
                             text.compare(at, 3, "\xEF\xBB\xBF") == 0;
        if (length == 0 || control) {
            for (size_t i = 0; i < std::max<size_t>(length, 1); ++i)
                out += hexByte(static_cast<unsigned char>(text[at + i]));
            at += std::max<size_t>(length, 1);
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    return out;
}

std::string clipped(const std::string& text)
{
    if (text.size() <= kLongestQuotedBytes)
        return text;
    // Cut before a character that would pass the end, not inside it.
    size_t end = kLongestQuotedBytes;
    for (size_t start = end; start + 3 >= end && start > 0; --start) {
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
            if (start < end && start + utf8SequenceLength(text, start) > end)
                end = start;
            break;
        }
    }
    return text.substr(0, end) + "...";
}

std::string quoted(const std::string& text)
{
    return "'" + clipped(text) + "'";
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                    const char* what)
{
    ReplacementFile file;
    if (!file.create(path, error, what))
        return false;
    if (!writeAll(file.descriptor(), bytes.data(), bytes.size())) {
        error = "cannot write " + (what != nullptr ? std::string(what) + " " : std::string()) + quoted(path) + ": " +
                reasonOf(errno);
        return false;
    }
    return file.commit(error);
}

ReplacementFile::~ReplacementFile()
{
    abandon();
}

bool ReplacementFile::create(const std::string& targetPath, std::string& error, const char* what)
{
    abandon();
    target = (what != nullptr ? std::string(what) + " " : std::string()) + quoted(targetPath);
    if (!followLinks(targetPath, finalPath)) {
        error = "cannot write " + target + ": " + reasonOf(errno);
        return false;
    }
    mode_t mode = kNewFileMode & ~currentUmask();
    struct stat info {};
    if (stat(finalPath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = "cannot write " + target + ": it exists and is not a regular file";
            return false;
        }
        mode = info.st_mode & 07777;
    }
    const size_t slash = finalPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    // Short and of its own, so that any leaf the folder takes has room beside it.
    std::string pattern = folder + ".axohost-XXXXXX";
    fd = createArmedTemporaryFile(pattern, removalSlot);
    if (fd < 0) {
        error = "cannot write " + target + ": " + reasonOf(errno);
        return false;
    }
    temporaryPath = pattern;
    if (fchmod(fd, mode) != 0) {
        error = "cannot write " + target + ": " + reasonOf(errno);
        abandon();
        return false;
    }
    return true;
}

bool ReplacementFile::commit(std::string& error)
{
    if (fd < 0) {
        error = "cannot write " + target + ": no file open";
        return false;
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
        error = "cannot write " + target + ": " + reasonOf(errno);
        abandon();
        return false;
    }
    if (std::rename(temporaryPath.c_str(), finalPath.c_str()) != 0) {
        error = "cannot write " + target + ": " + reasonOf(errno);
        abandon();
        return false;
    }
    forgetTemporaryFile();
    return true;
}

void ReplacementFile::abandon()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temporaryPath.empty())
        ::unlink(temporaryPath.c_str());
    forgetTemporaryFile();
}

// After the name is gone (renamed or removed), so that a signal in between
// at worst removes a name that no longer exists.
void ReplacementFile::forgetTemporaryFile()
{
    disarmTemporaryFile(removalSlot);
    removalSlot = -1;
    temporaryPath.clear();
}
