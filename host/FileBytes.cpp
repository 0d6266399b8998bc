#include "host/FileBytes.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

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

// ---------------------------------------------------------------------------
// Temporary files that a terminating signal removes
// ---------------------------------------------------------------------------
// Every signal whose default ends the process and that can be caught, but
// SIGXFSZ, which is ignored, and the real-time ones (added where the set is
// made): those another process or the terminal sends...
constexpr int kSentSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};
// ...and those that a fault in the program raises as well, which are never
// held back (a fault while one is held ends the process unseen).
constexpr int kFaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
constexpr int kRemovalSlots = 8;
constexpr int kSlotFree = 0;
constexpr int kSlotBusy = 1;  // its path is being written
constexpr int kSlotArmed = 2;

// Fixed storage, so that the handler reads nothing but a flag and a path.
struct PendingRemoval
{
    std::atomic<int> state {kSlotFree};
    char path[PATH_MAX];
};

PendingRemoval gPendingRemovals[kRemovalSlots];
// A child forked by this process (a trial load of a bundle) inherits the
// handlers but none of the files.
std::atomic<pid_t> gRemovingProcess {0};
// The child that must not outlive this process, 0 when none runs.
std::atomic<pid_t> gDependentChild {0};
// A terminal whose current line a progress display leaves open, -1 when none.
std::atomic<int> gOpenLineDescriptor {-1};
// Set once this process adopts what its trials leave behind.
std::atomic<bool> gAdoptsOrphans {false};
// What each signal did before the handler below took it over: a fault is
// passed on to it once the files are gone.
struct sigaction gPreviousActions[NSIG];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads these");

int armRemoval(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < kRemovalSlots; ++slot) {
        int expected = kSlotFree;
        if (!gPendingRemovals[slot].state.compare_exchange_strong(expected, kSlotBusy))
            continue;
        std::memcpy(gPendingRemovals[slot].path, path.c_str(), path.size() + 1);
        gPendingRemovals[slot].state.store(kSlotArmed, std::memory_order_release);
        return slot;
    }
    return -1;
}

void disarmRemoval(int slot)
{
    if (slot >= 0)
        gPendingRemovals[slot].state.store(kSlotFree, std::memory_order_release);
}

bool isFaultSignal(int number)
{
    return std::find(std::begin(kFaultSignals), std::end(kFaultSignals), number) != std::end(kFaultSignals);
}

// The signals that may be held back, real-time ones included.
sigset_t sentSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : kSentSignals)
        sigaddset(&set, number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        sigaddset(&set, number);
    return set;
}

extern "C" void removeTemporaryFilesAndEnd(int number, siginfo_t* info, void*)
{
    if (getpid() == gRemovingProcess.load()) {
        for (PendingRemoval& removal : gPendingRemovals) {
            if (removal.state.load(std::memory_order_acquire) == kSlotArmed)
                ::unlink(removal.path);
        }
        const pid_t child = gDependentChild.load();
        if (child > 0) {
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        if (gAdoptsOrphans.load())
            endEveryChild();
        // The shell's prompt then starts on a line of its own.
        const int line = gOpenLineDescriptor.load();
        if (line >= 0) {
            const char newline = '\n';
            const ssize_t ignored = ::write(line, &newline, 1);
            (void)ignored;
        }
    }
    // Ended by the signal itself: the parent sees what it would without us.
    // A fault goes on to what took it before (the default, or a sanitizer's
    // report); one the processor raised comes again when the handler returns,
    // at the instruction itself.
    if (isFaultSignal(number)) {
        sigaction(number, &gPreviousActions[number], nullptr);
        const bool raisedHere = info != nullptr && info->si_code > 0 && number != SIGTRAP && number != SIGSYS &&
                                number != SIGABRT;
        if (!raisedHere)
            raise(number);
        return;
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(number, &standard, nullptr);
    raise(number);
}

// Keeps the terminating signals off this thread while a temporary file is
// made and armed for removal, so that none can come between the two.
class TerminationHeld
{
public:
    TerminationHeld()
    {
        const sigset_t held = sentSignals();
        pthread_sigmask(SIG_BLOCK, &held, &previous);
    }
    ~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;

private:
    sigset_t previous;
};

} // namespace

void removeTemporaryFilesOnTermination()
{
    // Past a file size limit a write then fails (EFBIG) and is reported like
    // any other, instead of ending the process with its temporary file left.
    signal(SIGXFSZ, SIG_IGN);
    gRemovingProcess.store(getpid());
    struct sigaction action {};
    action.sa_sigaction = removeTemporaryFilesAndEnd;
    // On the stack of a sanitizer's runtime that has one, so that a fault of
    // a stack that overflowed still reaches its report.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    action.sa_mask = sentSignals();
    std::vector<int> numbers(std::begin(kSentSignals), std::end(kSentSignals));
    numbers.insert(numbers.end(), std::begin(kFaultSignals), std::end(kFaultSignals));
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        numbers.push_back(number);
    for (const int number : numbers) {
        struct sigaction& current = gPreviousActions[number];
        if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
}

void openClosedStandardStreams()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free descriptor: this one, those below it being open.
        if (::open("/dev/null", O_RDWR) != descriptor)
            return;
    }
}

void adoptTrialOrphans()
{
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) == 0)
        gAdoptsOrphans.store(true);
}

bool adoptsTrialOrphans()
{
    return gAdoptsOrphans.load();
}

namespace {

// Sends SIGKILL to every child of this process, as /proc lists them for each
// of its threads, without allocating (a signal handler calls it); false when
// /proc cannot tell.
bool killEveryChild()
{
    const int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0)
        return false;
    bool listed = true;
    alignas(dirent64) char entries[2048];
    for (ssize_t got; (got = getdents64(tasks, entries, sizeof(entries))) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* const entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            char name[sizeof(entry->d_name) + 16];
            const size_t length = std::strlen(entry->d_name);
            std::memcpy(name, entry->d_name, length);
            std::memcpy(name + length, "/children", sizeof("/children"));
            const int children = ::openat(tasks, name, O_RDONLY | O_CLOEXEC);
            if (children < 0) {
                listed = listed && errno == ENOENT;  // the thread has ended
                continue;
            }
            // Numbers separated by blanks, read in pieces.
            long number = 0;
            char chunk[256];
            for (ssize_t read; (read = ::read(children, chunk, sizeof(chunk))) > 0;) {
                for (ssize_t i = 0; i < read; ++i) {
                    if (chunk[i] >= '0' && chunk[i] <= '9') {
                        number = number * 10 + (chunk[i] - '0');
                        continue;
                    }
                    if (number > 0)
                        kill(pid_t(number), SIGKILL);
                    number = 0;
                }
            }
            if (number > 0)
                kill(pid_t(number), SIGKILL);
            ::close(children);
        }
    }
    ::close(tasks);
    return listed;
}

} // namespace

void endEveryChild()
{
    // A child ended here may leave children of its own, which come to this
    // process as it is their reaper: the list is taken again until none is
    // left. One that will not end (another user's, after a set-user-ID
    // program) is given up on after a second or two of looks.
    constexpr int kLongestWait = 2000;  // looks 1 ms apart
    for (int waited = 0; waited < kLongestWait;) {
        const bool listed = killEveryChild();
        const pid_t reaped = waitpid(-1, nullptr, WNOHANG | __WALL);
        if (reaped < 0 && errno == EINTR)
            continue;
        if (reaped < 0 || (reaped == 0 && !listed))
            return;
        if (reaped == 0) {
            const timespec pause {0, 1000000};
            nanosleep(&pause, nullptr);
            ++waited;
        }
    }
}

pid_t forkDependentChild()
{
    const TerminationHeld held;
    const pid_t child = fork();
    // Both sides make the group, so that it exists whichever runs first.
    if (child == 0)
        setpgid(0, 0);
    if (child > 0) {
        setpgid(child, child);
        gDependentChild.store(child);
    }
    return child;
}

void forgetDependentChild()
{
    gDependentChild.store(0);
}

void setOpenTerminalLine(int descriptor)
{
    gOpenLineDescriptor.store(descriptor);
}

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
    finalPath = targetPath;
    mode_t mode = kNewFileMode & ~currentUmask();
    struct stat info {};
    if (stat(targetPath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = "cannot write " + target + ": it exists and is not a regular file";
            return false;
        }
        char resolved[PATH_MAX];
        if (realpath(targetPath.c_str(), resolved) == nullptr) {
            error = "cannot write " + target + ": " + reasonOf(errno);
            return false;
        }
        finalPath = resolved;
        mode = info.st_mode & 07777;
    }
    const size_t slash = finalPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    // Short and of its own, so that any leaf the folder takes has room beside it.
    std::string pattern = folder + ".axohost-XXXXXX";
    {
        const TerminationHeld held;
        // mkstemp creates the name exclusively, so nothing already there is followed or overwritten.
        fd = mkostemp(&pattern[0], O_CLOEXEC);
        if (fd < 0) {
            error = "cannot write " + target + ": " + reasonOf(errno);
            return false;
        }
        temporaryPath = pattern;
        removalSlot = armRemoval(temporaryPath);
    }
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
    disarmRemoval(removalSlot);
    removalSlot = -1;
    temporaryPath.clear();
}
