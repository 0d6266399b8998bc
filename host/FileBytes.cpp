#include "host/FileBytes.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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
        error = std::string("cannot open ") + what + " '" + path + "': " + reasonOf(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = std::string("cannot read ") + what + " '" + path + "': not a regular file";
        return false;
    }
    if (uint64_t(info.st_size) > limit) {
        ::close(fd);
        error = std::string(what) + " '" + path + "' is too large (over " + std::to_string(limit >> 20) + " MiB)";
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
        error = std::string("cannot read ") + what + " '" + path + "'";
        return false;
    }
    if (bytes.size() > limit) {
        error = std::string(what) + " '" + path + "' is too large (over " + std::to_string(limit >> 20) + " MiB)";
        return false;
    }
    return true;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    ReplacementFile file;
    if (!file.create(path, error))
        return false;
    if (!writeAll(file.descriptor(), bytes.data(), bytes.size())) {
        error = "cannot write '" + path + "': " + reasonOf(errno);
        return false;
    }
    return file.commit(error);
}

ReplacementFile::~ReplacementFile()
{
    abandon();
}

bool ReplacementFile::create(const std::string& targetPath, std::string& error)
{
    abandon();
    target = targetPath;
    finalPath = targetPath;
    mode_t mode = kNewFileMode & ~currentUmask();
    struct stat info {};
    if (stat(targetPath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = "cannot write '" + targetPath + "': it exists and is not a regular file";
            return false;
        }
        char resolved[PATH_MAX];
        if (realpath(targetPath.c_str(), resolved) == nullptr) {
            error = "cannot write '" + targetPath + "': " + reasonOf(errno);
            return false;
        }
        finalPath = resolved;
        mode = info.st_mode & 07777;
    }
    const size_t slash = finalPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    std::string pattern = folder + "." + leaf + ".XXXXXX";
    // mkstemp creates the name exclusively, so nothing already there is followed or overwritten.
    fd = mkostemp(&pattern[0], O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write '" + targetPath + "': " + reasonOf(errno);
        return false;
    }
    temporaryPath = pattern;
    if (fchmod(fd, mode) != 0) {
        error = "cannot write '" + targetPath + "': " + reasonOf(errno);
        abandon();
        return false;
    }
    return true;
}

bool ReplacementFile::commit(std::string& error)
{
    if (fd < 0) {
        error = "cannot write '" + target + "': no file open";
        return false;
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
        error = "cannot write '" + target + "': " + reasonOf(errno);
        abandon();
        return false;
    }
    if (std::rename(temporaryPath.c_str(), finalPath.c_str()) != 0) {
        error = "cannot write '" + target + "': " + reasonOf(errno);
        abandon();
        return false;
    }
    temporaryPath.clear();
    return true;
}

void ReplacementFile::abandon()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temporaryPath.empty())
        ::unlink(temporaryPath.c_str());
    temporaryPath.clear();
}
