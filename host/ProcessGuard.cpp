// Index of this file:
//   signals    the terminating signals handled, and holding them off a thread
//   state      what the handlers read: armed removals, files in hand, children
//   ending     what every end clears up, the signal handler and the exit hook
//   files      making a temporary file and putting it in place
//   install    the handlers, their stack and the exit hook
//   children   the trial's processes, the standard streams, the terminal line
#include "host/ProcessGuard.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>

namespace {

// ===========================================================================
// signals
// ===========================================================================
// Every signal whose default ends the process and that can be caught, but
// SIGXFSZ, which is ignored, and the real-time ones (added where the set is
// made): those another process or the terminal sends...
constexpr int kSentSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};
// ...and those that a fault in the program raises as well, which are held
// back only while a temporary file is made and armed, one is put in place,
// or a child is forked: a fault of those few calls would end the process
// unseen, but none comes there, and one sent by another process waits.
constexpr int kFaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

enum class Faults { kLeftOut, kIncluded };

// The terminating signals handled, real-time ones included, with or without
// those of a fault.
sigset_t terminatingSignals(Faults faults)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : kSentSignals)
        sigaddset(&set, number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        sigaddset(&set, number);
    if (faults == Faults::kIncluded) {
        for (const int number : kFaultSignals)
            sigaddset(&set, number);
    }
    return set;
}

bool isFaultSignal(int number)
{
    return std::find(std::begin(kFaultSignals), std::end(kFaultSignals), number) != std::end(kFaultSignals);
}

// Keeps the terminating signals off this thread while a temporary file is
// made and armed for removal, so that none can come between the two: those
// of a fault too, since another process may send one.
class TerminationHeld
{
public:
    TerminationHeld()
    {
        const sigset_t held = terminatingSignals(Faults::kIncluded);
        pthread_sigmask(SIG_BLOCK, &held, &previous);
    }
    ~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;

private:
    sigset_t previous;
};

// ===========================================================================
// state
// ===========================================================================
constexpr int kRemovalSlots = 8;
constexpr int kSlotFree = 0;
constexpr int kSlotBusy = 1;  // its name is being written
constexpr int kSlotArmed = 2;

// Fixed storage, so that the handler reads nothing but a flag, a folder and a name.
struct PendingRemoval
{
    std::atomic<int> state {kSlotFree};
    int folder = -1;
    char name[NAME_MAX + 1];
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
// Threads making a temporary file and arming it, or putting one in place.
std::atomic<int> gFilesInHand {0};
// Set once a way out of the process has begun: from then on no file is made
// and none put in place. Checked after gFilesInHand is raised, and set before
// it is read, so that either the work sees it or the end waits for the work.
std::atomic<bool> gEnding {false};
// Set once main() has done its work, so that the exit that follows is its own.
std::atomic<bool> gMainIsDone {false};
// The handler's own stack: a stack that overflowed leaves it none.
alignas(16) char gHandlerStack[64 * 1024];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads these");

// The bounds of the waits below, each a number of looks 1 ms apart.
constexpr int kLongestWaitForFilesInHand = 1000;
constexpr int kLongestWaitForChildren = 2000;

// Looks until `done` answers true, a millisecond apart, at most `longestWait`
// times after the first. Safe in a signal handler.
template <typename Done>
void waitUntil(Done done, int longestWait)
{
    for (int waited = 0; !done() && waited < longestWait; ++waited) {
        const timespec pause {0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

int armRemoval(int folder, const std::string& name)
{
    if (name.size() > NAME_MAX)
        return -1;
    for (int slot = 0; slot < kRemovalSlots; ++slot) {
        int expected = kSlotFree;
        if (!gPendingRemovals[slot].state.compare_exchange_strong(expected, kSlotBusy))
            continue;
        gPendingRemovals[slot].folder = folder;
        std::memcpy(gPendingRemovals[slot].name, name.c_str(), name.size() + 1);
        gPendingRemovals[slot].state.store(kSlotArmed, std::memory_order_release);
        return slot;
    }
    return -1;
}

} // namespace

void disarmTemporaryFile(int slot)
{
    if (slot >= 0)
        gPendingRemovals[slot].state.store(kSlotFree, std::memory_order_release);
}

namespace {

// ===========================================================================
// ending
// ===========================================================================
// What every way out of the process does before it goes, once it has begun:
// waits for the files in hand, removes the armed temporary files, kills and
// reaps the dependent child, its group and the children adopted, and ends an
// open terminal line. Safe in a signal handler.
void clearUpForTheEnd()
{
    if (getpid() != gRemovingProcess.load())
        return;
    gEnding.store(true);
    // Another thread making a file arms it, or putting one in place renames
    // it, within a few calls (it holds every signal meanwhile); bounded,
    // should that thread be stuck.
    waitUntil([] { return gFilesInHand.load() == 0; }, kLongestWaitForFilesInHand);
    for (PendingRemoval& removal : gPendingRemovals) {
        if (removal.state.load(std::memory_order_acquire) == kSlotArmed)
            ::unlinkat(removal.folder, removal.name, 0);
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

extern "C" void endBySignal(int number, siginfo_t* info, void*)
{
    clearUpForTheEnd();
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

// An exit before main() is done is an instrument's (the host's own code goes
// back to main): what a signal removes goes, one line says so, and the
// command fails as any other does. Nothing is allocated, the instrument may
// have left the heap in any state.
extern "C" void failExitBeforeMainIsDone(int status, void*)
{
    if (gMainIsDone.load() || getpid() != gRemovingProcess.load())
        return;
    clearUpForTheEnd();
    constexpr char kStart[] = "axohost: the instrument ended the process with exit status ";
    constexpr char kEnd[] = " before the command was done\n";
    char line[sizeof(kStart) + 3 + sizeof(kEnd)];
    size_t length = sizeof(kStart) - 1;
    std::memcpy(line, kStart, length);
    const int shown = status & 0377;  // what the parent would have seen
    for (int place = 100; place > 0; place /= 10) {
        if (shown >= place || place == 1)
            line[length++] = char('0' + shown / place % 10);
    }
    std::memcpy(line + length, kEnd, sizeof(kEnd) - 1);
    length += sizeof(kEnd) - 1;
    const ssize_t ignored = ::write(STDERR_FILENO, line, length);
    (void)ignored;
    _exit(1);
}

// ===========================================================================
// files
// ===========================================================================
// For a thread that must not go on once the end has begun on another: the
// end is near.
[[noreturn]] void awaitTheEnd()
{
    for (;;)
        pause();
}

// A file made or put in place on this thread, its terminating signals held,
// which the end of the process waits for. Once the end has begun, the thread
// waits for it instead, before the work so that what the end left stays as
// it was, and after it so that the process ends with the end's own status
// rather than going on to end as if the command were done.
class FileInHand
{
public:
    FileInHand()
    {
        gFilesInHand.fetch_add(1);
        if (!gEnding.load())
            return;
        gFilesInHand.fetch_sub(1);
        awaitTheEnd();
    }
    ~FileInHand()
    {
        gFilesInHand.fetch_sub(1);
        if (gEnding.load())
            awaitTheEnd();
    }
    FileInHand(const FileInHand&) = delete;
    FileInHand& operator=(const FileInHand&) = delete;

private:
    const TerminationHeld held;  // from before the count is raised until after it is lowered
};

// Letters for a temporary name: unpredictable enough that two processes
// rarely meet, the exclusive open deciding when they do.
uint64_t nextNameBits()
{
    static std::atomic<uint64_t> counter {0};
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t bits = (uint64_t(now.tv_sec) << 30) ^ uint64_t(now.tv_nsec) ^ (uint64_t(getpid()) << 40) ^
                    (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    bits ^= bits >> 30;
    bits *= 0xBF58476D1CE4E5B9ull;
    bits ^= bits >> 27;
    bits *= 0x94D049BB133111EBull;
    return bits ^ (bits >> 31);
}

int openNewFile(int folder, std::string& name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kMostNamesTried = 100;
    const size_t marks = name.size() - std::min(name.size(), name.find_last_not_of('X') + 1);
    for (int attempt = 0; attempt < kMostNamesTried; ++attempt) {
        uint64_t bits = nextNameBits();
        for (size_t at = name.size() - marks; at < name.size(); ++at, bits /= 62)
            name[at] = letters[bits % 62];
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST || marks == 0)
            return fd;
    }
    return -1;
}

} // namespace

int createArmedTemporaryFile(int folder, std::string& name, int& slot)
{
    const FileInHand inHand;
    const int fd = openNewFile(folder, name);
    slot = fd >= 0 ? armRemoval(folder, name) : -1;
    return fd;
}

bool putArmedFileInPlace(int folder, const std::string& name, const std::string& target, int& slot)
{
    const FileInHand inHand;
    if (::renameat(folder, name.c_str(), folder, target.c_str()) != 0)
        return false;
    disarmTemporaryFile(slot);
    slot = -1;
    return true;
}

// ===========================================================================
// install
// ===========================================================================
void installEndHandlers()
{
    // Past a file size limit a write then fails (EFBIG) and is reported like
    // any other, instead of ending the process with its temporary file left.
    signal(SIGXFSZ, SIG_IGN);
    gRemovingProcess.store(getpid());
    // The instruments play on this thread. A sanitizer's runtime may have
    // given it a stack for signals already, which then serves.
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t own {};
        own.ss_sp = gHandlerStack;
        own.ss_size = sizeof(gHandlerStack);
        sigaltstack(&own, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = endBySignal;
    // So that a fault of a stack that overflowed still removes the files.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    action.sa_mask = terminatingSignals(Faults::kLeftOut);
    const sigset_t handled = terminatingSignals(Faults::kIncluded);
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&handled, number) != 1)
            continue;
        struct sigaction& current = gPreviousActions[number];
        if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
    on_exit(failExitBeforeMainIsDone, nullptr);
}

void mainIsDone()
{
    gMainIsDone.store(true);
}

// ===========================================================================
// children
// ===========================================================================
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
    waitUntil(
        [] {
            for (;;) {
                const bool listed = killEveryChild();
                const pid_t reaped = waitpid(-1, nullptr, WNOHANG | __WALL);
                if (reaped > 0 || (reaped < 0 && errno == EINTR))
                    continue;
                // None is left, or /proc cannot tell.
                return reaped < 0 || !listed;
            }
        },
        kLongestWaitForChildren);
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

