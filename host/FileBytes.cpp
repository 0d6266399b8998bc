/*
 * Reads a named file into a byte vector and splits text into lines. readWholeFile opens without
 * blocking and accepts only regular files. It refuses a file whose reported size, or whose bytes
 * actually read, pass the limit. Every failure is phrased with the caller's file kind and the
 * quoted path. textLines drops the leading byte-order mark and cuts lines at CR, LF or CR LF.
 */
#include "host/FileBytes.h"

#include "host/MessageText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool readWholeFile(const std::string& path, const char* what, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error)
{
    bytes.clear();
    // Non-blocking, so that opening a FIFO returns at once and is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot open ") + what + " " + quoted(path) + ": " + systemReason(errno);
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
    // Reading may pass the limit by at most one chunk. A file that grew after fstat then ends up
    // above the limit and is refused below. A read of 0 bytes is end of file.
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
        // CR LF counts as one break: "a\r\nb" gives "a", "b", while "a\r\rb" gives "a", "", "b". A
        // text ending in a break gives no empty last line.
        at = end == std::string::npos ? text.size() : end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}
