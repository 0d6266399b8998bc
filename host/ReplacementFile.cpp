// Index of this file:
//   walk       where a target lies, found as the system would open it
//   replacing  the temporary file made, written and put in the target's place
#include "host/ReplacementFile.h"

#include "host/MessageText.h"
#include "host/ProcessGuard.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// ===========================================================================
// walk
// ===========================================================================
namespace {

// A descriptor closed with its owner.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1) : fd(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    int get() const { return fd; }
    int release()
    {
        const int kept = fd;
        fd = -1;
        return kept;
    }
    void reset(int next = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = next;
    }

private:
    int fd;
};

// Where a target lies: the folder that holds it, held open so that nothing
// met on the way can be swapped before the file is put there, and its name.
struct TargetPlace
{
    Descriptor folder;
    std::string name;
    bool exists = false;
    struct stat file {};  // the target's, when it exists
};

constexpr int kMostLinks = 40;  // as many as the system follows in a path
constexpr char kNotRegular[] = "it exists and is not a regular file";
constexpr char kNoPath[] = "no path leads to the file it names";

// The system's rules for what another user left in a sticky folder that
// others may write to (as its temporary folder is), kept whatever the
// machine's setting: a symbolic link there is followed, and an existing
// regular file replaced, only when it is the caller's own or the folder
// owner's, so that what another user planted there decides nothing. For a
// link the folder counts as shared when anyone may write to it, for a file
// also when its group may.
struct StickyRule
{
    mode_t sharers;       // the folder's write bits that make it shared
    const char* refusal;  // after the entry's name
};
constexpr StickyRule kLinkRule {S_IWOTH, " is another user's symbolic link in a folder that anyone may write to, "
                                         "so it is not followed"};
constexpr StickyRule kFileRule {S_IWOTH | S_IWGRP, " is another user's file in a sticky folder that others may "
                                                   "write to, so it is not replaced"};

// False with `reason` when `rule` keeps `entry`, named `name` in the folder
// open at `folder`, from use.
bool passesStickyRule(int folder, const std::string& name, const struct stat& entry, const StickyRule& rule,
                      std::string& reason)
{
    struct stat holder {};
    if (fstat(folder, &holder) != 0) {
        reason = systemReason(errno);
        return false;
    }
    const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & rule.sharers) != 0;
    if (!shared || entry.st_uid == geteuid() || entry.st_uid == holder.st_uid)
        return true;
    reason = quoted(name) + rule.refusal;
    return false;
}

// The links there (a process's descriptors, folders, its executable) name
// what they lead to in words of the system's, not always a path.
bool onProcFileSystem(int folder)
{
    struct statfs info {};
    return fstatfs(folder, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// A process's descriptor there (/proc/PID/fd/N, so /dev/fd/N and
// /dev/stdout), the only link there that leads to a file the user chose:
// the others lead to the system's or a program's own (/proc/self/exe).
bool isDescriptorLink(const std::string& folderName, const std::string& name)
{
    return folderName == "fd" && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The names of `path` onto `pending`, the first on top.
void pushNames(const std::string& path, std::vector<std::string>& pending)
{
    std::vector<std::string> names;
    for (size_t at = 0; at < path.size();) {
        const size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    pending.insert(pending.end(), names.rbegin(), names.rend());
}

// Finds where `path` is written, a name at a time from open folders, as the
// system would open it: every symbolic link on the way is followed under
// the rule for sticky folders, also a last one that points to no file yet (a
// relative link from its own folder), and a link under /proc is followed by
// the system itself, to a file only from a descriptor's, its text taken only
// as a name to be checked. An existing file is replaced under the rule as
// well. False with `reason` when the file cannot be written there.
bool findTarget(const std::string& path, TargetPlace& place, std::string& reason)
{
    const auto fail = [&](int number) {
        reason = systemReason(number);
        return false;
    };
    if (path.empty())
        return fail(ENOENT);
    // As long a path as the system takes, so that the walk refuses no less.
    if (path.size() >= PATH_MAX)
        return fail(ENAMETOOLONG);
    Descriptor at(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.get() < 0)
        return fail(errno);
    std::vector<std::string> pending;
    pushNames(path, pending);
    bool mustBeFolder = path.back() == '/';
    // The name the folder at hand was entered by ("." aside), for a link under /proc.
    std::string folderName;
    // A file the system reached through a link of its own: the walk must end there.
    bool reachedBySystem = false;
    struct stat reached {};
    for (int links = 0; !pending.empty();) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        struct stat info {};
        if (fstatat(at.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last || mustBeFolder)
                return fail(errno);
            if (reachedBySystem) {
                reason = kNoPath;
                return false;
            }
            place.folder = std::move(at);
            place.name = name;
            return true;
        }
        if (S_ISLNK(info.st_mode)) {
            if (++links > kMostLinks)
                return fail(ELOOP);
            if (!passesStickyRule(at.get(), name, info, kLinkRule, reason))
                return false;
            if (onProcFileSystem(at.get())) {
                Descriptor object(::openat(at.get(), name.c_str(), O_PATH | O_CLOEXEC));
                if (object.get() < 0 || fstat(object.get(), &info) != 0)
                    return fail(errno);
                if (S_ISDIR(info.st_mode)) {
                    at = std::move(object);
                    folderName = name;
                    continue;
                }
                if (!last || mustBeFolder)
                    return fail(ENOTDIR);
                if (!isDescriptorLink(folderName, name)) {
                    reason = quoted(name) + " is a link under /proc that is not a process's descriptor, "
                                            "so it is not followed";
                    return false;
                }
                if (!S_ISREG(info.st_mode)) {
                    reason = kNotRegular;
                    return false;
                }
                if (info.st_nlink == 0) {
                    reason = "the file it names has been removed";
                    return false;
                }
                reachedBySystem = true;
                reached = info;
            }
            char text[PATH_MAX];
            const ssize_t length = readlinkat(at.get(), name.c_str(), text, sizeof(text));
            if (length <= 0)
                return fail(length < 0 ? errno : ENOENT);
            if (size_t(length) == sizeof(text))
                return fail(ENAMETOOLONG);
            if (text[0] == '/') {
                at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                folderName.clear();
            }
            if (at.get() < 0)
                return fail(errno);
            mustBeFolder = mustBeFolder || (last && text[length - 1] == '/');
            pushNames(std::string(text, size_t(length)), pending);
            continue;
        }
        if (last && !mustBeFolder) {
            if (!S_ISREG(info.st_mode)) {
                reason = kNotRegular;
                return false;
            }
            if (reachedBySystem && (info.st_dev != reached.st_dev || info.st_ino != reached.st_ino)) {
                reason = kNoPath;
                return false;
            }
            if (!passesStickyRule(at.get(), name, info, kFileRule, reason))
                return false;
            place.folder = std::move(at);
            place.name = name;
            place.exists = true;
            place.file = info;
            return true;
        }
        Descriptor next(::openat(at.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0)
            return fail(errno);
        at = std::move(next);
        if (name != ".")
            folderName = name;
    }
    // Every name was a folder's ("/", "..", "folder/").
    reason = kNotRegular;
    return false;
}

} // namespace

// ===========================================================================
// replacing
// ===========================================================================
namespace {

constexpr mode_t kNewFileMode = 0666;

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

ReplacementFile::~ReplacementFile()
{
    abandon();
}

std::string ReplacementFile::failure(const std::string& reason) const
{
    return "cannot write " + target + ": " + reason;
}

bool ReplacementFile::fail(const std::string& reason, std::string& error)
{
    error = failure(reason);
    abandon();
    return false;
}

bool ReplacementFile::create(const std::string& targetPath, std::string& error, const char* what)
{
    abandon();
    target = (what != nullptr ? std::string(what) + " " : std::string()) + quoted(targetPath);
    TargetPlace place;
    std::string reason;
    if (!findTarget(targetPath, place, reason))
        return fail(reason, error);
    // The old file's permission bits only: a set-user-ID or set-group-ID bit
    // would have the new file, which is the writer's, run as the writer.
    const mode_t mode =
        place.exists ? place.file.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO) : kNewFileMode & ~currentUmask();
    // Short and of its own, so that any leaf the folder takes has room beside it.
    std::string name = ".axohost-XXXXXX";
    fd = createArmedTemporaryFile(place.folder.get(), name, removalSlot);
    if (fd < 0)
        return fail(systemReason(errno), error);
    folder = place.folder.release();
    finalName = place.name;
    temporaryName = name;
    if (fchmod(fd, mode) != 0)
        return fail(systemReason(errno), error);
    return true;
}

bool ReplacementFile::commit(std::string& error)
{
    if (fd < 0)
        return fail("no file open", error);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 || !putArmedFileInPlace(folder, temporaryName, finalName, removalSlot))
        return fail(systemReason(errno), error);
    forgetTemporaryFile();
    return true;
}

void ReplacementFile::abandon()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temporaryName.empty())
        ::unlinkat(folder, temporaryName.c_str(), 0);
    forgetTemporaryFile();
}

// After the name is gone (renamed or removed), so that a signal in between
// at worst removes a name that no longer exists; the folder last, as the
// handler finds the name in it.
void ReplacementFile::forgetTemporaryFile()
{
    disarmTemporaryFile(removalSlot);
    removalSlot = -1;
    temporaryName.clear();
    if (folder >= 0)
        ::close(folder);
    folder = -1;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                    const char* what)
{
    ReplacementFile file;
    if (!file.create(path, error, what))
        return false;
    if (!writeAll(file.descriptor(), bytes.data(), bytes.size())) {
        error = file.failure(systemReason(errno));
        return false;
    }
    return file.commit(error);
}
