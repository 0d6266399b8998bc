// Index of this file:
//   trial      the bundle tried in a child process, and how its end is worded
//   loading    the bundle checked, tried, loaded and unloaded
#include "host/PluginBundle.h"

#include "host/BundleChecks.h"
#include "host/FileBytes.h"
#include "host/MessageText.h"
#include "host/HostedInstrument.h"
#include "host/ProcessGuard.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

// ===========================================================================
// trial
// ===========================================================================
namespace {

// What a trial process reports on its pipe: each stage as it begins, so
// that a process that ends inside one tells where, and one answer byte last.
constexpr char kStageLoading = 'l';
constexpr char kStageEntry = 'e';
constexpr char kStageOpening = 'o';
constexpr char kStageClosing = 'c';
constexpr char kStageUnloading = 'u';
constexpr char kTrialCreated = 'C';   // AXOPluginMain gave an effect record, opened and closed again
constexpr char kTrialRefused = 'R';   // it gave none: the host's own call says why
constexpr char kTrialNotLoaded = 'L'; // dlopen answered null: the host gets the same answer, safely
constexpr char kTrialNoEntry = 'E';
constexpr char kTrialOutOfMemory = 'M'; // an allocation failed, the host's or the bundle's

constexpr size_t kMaximumPropertyListSize = 1u << 20;

bool isDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void report(int reportFd, char byte)
{
    while (::write(reportFd, &byte, 1) < 0 && errno == EINTR) {
    }
}

// The child: the load, the lookup, one instance made, opened and closed, and
// the unload that runs the bundle's finalisers, its output discarded (a
// bundle's initialisers would print twice) and no core file left behind.
// Only its own report on the pipe counts as success, so an initialiser that
// ends the process, however it does, is a failure.
[[noreturn]] void runTrialLoad(const char* binary, pid_t parent, int reportFd)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)  // the parent went before the line above took effect
        _exit(1);
    const struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The report pipe lies above them (main() opens closed standard streams
    // before anything else). Standard input too: a process group not in the
    // terminal's foreground would be stopped if it read from it.
    const int quiet = ::open("/dev/null", O_RDWR);
    if (quiet >= 0) {
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
    }
    char answer = kTrialNotLoaded;
    // A failed allocation ends the trial here, never in the host's own
    // handlers up the stack, which belong to the parent.
    try {
        report(reportFd, kStageLoading);
        void* const handle = dlopen(binary, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            void* const symbol = dlsym(handle, AXO_PLUGIN_MAIN_NAME);
            answer = kTrialNoEntry;
            if (symbol != nullptr) {
                report(reportFd, kStageEntry);
                std::string error;
                std::unique_ptr<HostedInstrument> instrument =
                    HostedInstrument::create(reinterpret_cast<AxoPluginMainFunction>(symbol), error);
                answer = instrument ? kTrialCreated : kTrialRefused;
                if (instrument) {
                    report(reportFd, kStageOpening);
                    instrument->open();
                    report(reportFd, kStageClosing);
                    instrument->close();
                }
            }
            report(reportFd, kStageUnloading);
            dlclose(handle);
        }
    } catch (const std::bad_alloc&) {
        answer = kTrialOutOfMemory;
    } catch (const std::length_error&) {
        answer = kTrialOutOfMemory;
    }
    // What the bundle started, and left running, ends with the trial: its
    // group is killed and the rest comes to the host as their reaper.
    report(reportFd, answer);
    _exit(0);
}

// Where a trial that ended without its answer stood, and for the binary's
// own stages who is to blame, with `what` they did ("fail", "hang").
std::string describeTrialStage(char stage, const char* what)
{
    switch (stage) {
    case kStageEntry:
        return "in " AXO_PLUGIN_MAIN_NAME;
    case kStageOpening:
        return "while the instrument opened (request 0)";
    case kStageClosing:
        return "while the instrument closed (request 1)";
    case kStageUnloading:
        return std::string("while the binary unloaded: it is damaged or its finalisers ") + what;
    default:
        return std::string("while the binary loaded: it is damaged or its initialisers ") + what;
    }
}

// What a clock reads, 0 when it cannot be read.
double millisecondsOn(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

std::string describeMilliseconds(int milliseconds)
{
    return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                    : std::to_string(milliseconds) + " ms";
}

// Reads what the trial process has written so far; false once the pipe is
// at its end or broken. The pipe never blocks, so a process the bundle
// started that keeps it open cannot hold the host.
bool readTrialReport(int fd, char& stage, char& answer)
{
    char bytes[16];
    for (;;) {
        const ssize_t got = ::read(fd, bytes, sizeof(bytes));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (got == 0)
            return false;
        for (ssize_t i = 0; i < got; ++i) {
            const char byte = bytes[i];
            if (byte == kTrialCreated || byte == kTrialRefused || byte == kTrialNotLoaded || byte == kTrialNoEntry ||
                byte == kTrialOutOfMemory)
                answer = answer == 0 ? byte : answer;
            else
                stage = byte;
        }
    }
}

// Empty when loading `binary`, making, opening and closing an instance and
// unloading it again in a child process came back with a report (the host
// then finds out the same safely) before the child had used so much CPU time
// or so much time in all; otherwise why not.
std::string trialLoadProblem(const std::string& binary, int cpuMilliseconds, int wallMilliseconds)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return std::string("no pipe for a trial process: ") + systemReason(errno);
    const pid_t parent = getpid();
    const pid_t child = forkDependentChild();
    if (child < 0) {
        const int reason = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::string("no trial process to load it in: ") + systemReason(reason);
    }
    if (child == 0) {
        ::close(report[0]);
        runTrialLoad(binary.c_str(), parent, report[1]);
    }
    ::close(report[1]);
    fcntl(report[0], F_SETFL, fcntl(report[0], F_GETFL) | O_NONBLOCK);
    // The child's CPU time, which the host reads; should the system not give
    // it, the time in all still bounds the trial.
    clockid_t childClock {};
    const bool clocked = clock_getcpuclockid(child, &childClock) == 0;

    // Polled, since the host may not own SIGCHLD; the first looks come soon.
    // The child is only seen to end here and reaped after its group is gone,
    // so that the group's number is not reused meanwhile.
    constexpr int kLongestPauseMilliseconds = 20;
    const double start = millisecondsOn(CLOCK_MONOTONIC);
    pollfd reader {report[0], POLLIN, 0};
    char stage = 0;
    char answer = 0;
    int pause = 0;
    bool ended = false;
    bool spent = false;  // the child used its CPU time
    int lost = 0;  // why the child could not be waited for
    while (!ended) {
        const double left = wallMilliseconds - (millisecondsOn(CLOCK_MONOTONIC) - start);
        if (left <= 0)
            break;
        // A closed pipe stays readable: after the end only the pause is waited.
        if (poll(&reader, 1, std::min(pause, int(std::ceil(left)))) > 0 && reader.fd >= 0 &&
            !readTrialReport(reader.fd, stage, answer))
            reader.fd = -1;
        siginfo_t info {};
        if (waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR)
                continue;
            lost = errno;
            break;
        }
        ended = info.si_pid == child;
        spent = !ended && clocked && millisecondsOn(childClock) >= cpuMilliseconds;
        if (spent)
            break;
        pause = std::min(pause * 2 + 1, kLongestPauseMilliseconds);
    }
    int status = 0;
    if (lost == 0) {
        // Whatever the bundle started in the trial's process group ends with it.
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    forgetDependentChild();
    // And what left the group has come to this process, its reaper, once
    // the trial ended.
    if (adoptsTrialOrphans())
        endEveryChild();
    // All the child wrote is in the pipe once it has ended, even when it
    // ended between the last look at the pipe and the look at the child.
    if (ended && reader.fd >= 0)
        readTrialReport(reader.fd, stage, answer);
    ::close(report[0]);
    if (lost != 0)
        return std::string("lost its trial process: ") + systemReason(lost);
    if (spent)
        return "the trial load used " + describeMilliseconds(cpuMilliseconds) + " of CPU without answering, stuck " +
               describeTrialStage(stage, "hang");
    if (!ended)
        return "the trial load did not answer within " + describeMilliseconds(wallMilliseconds) + ", stuck " +
               describeTrialStage(stage, "hang");
    const bool exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // As the host's own failed allocations do: the command ends with one line.
    if (exitedCleanly && answer == kTrialOutOfMemory)
        throw std::bad_alloc();
    if (exitedCleanly && answer != 0)
        return std::string();
    if (WIFSIGNALED(status))
        return "the trial load crashed with signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ") " + describeTrialStage(stage, "fail");
    // The loader ends a process itself (status 127) on some damage it finds;
    // an initialiser may call exit.
    return "the trial load exited with status " + std::to_string(WEXITSTATUS(status)) + " before it answered, " +
           describeTrialStage(stage, "end the process");
}

} // namespace

// ===========================================================================
// loading
// ===========================================================================
PluginBundle::~PluginBundle()
{
    unload();
}

bool PluginBundle::load(const std::string& bundlePath, std::string& error)
{
    unload();
    if (bundlePath.empty()) {
        error = "no bundle given";
        return false;
    }
    if (!isDirectory(bundlePath)) {
        error = "no bundle at " + quoted(bundlePath);
        return false;
    }
    // dlopen searches the library path for names without a slash; an absolute
    // path makes sure the named bundle and nothing else is loaded.
    char resolved[PATH_MAX];
    if (realpath(bundlePath.c_str(), resolved) == nullptr) {
        error = "cannot resolve the bundle path " + quoted(bundlePath);
        return false;
    }
    const std::string contents = std::string(resolved) + "/Contents/";
    const std::string notABundle = quoted(bundlePath) + " is not an instrument bundle";
    std::vector<uint8_t> propertyList;
    std::string reason;
    if (!readWholeFile(contents + "Info.plist", "bundle description", kMaximumPropertyListSize, propertyList,
                       reason)) {
        error = notABundle + " (" + reason + ")";
        return false;
    }
    std::string executable;
    if (!bundleExecutableName(propertyList, executable, reason)) {
        error = notABundle + " (its Contents/Info.plist " + reason + ")";
        return false;
    }
    const std::string binary = contents + "MacOS/" + executable;
    if (!isRegularFile(binary)) {
        error = notABundle + " (no binary at Contents/MacOS/" + executable + ")";
        return false;
    }
    const std::string shownBinary = quoted(binary);
    std::string problem = sharedObjectProblem(binary);
    if (problem.empty())
        problem = trialLoadProblem(binary, trialCpuMilliseconds, trialWallMilliseconds);
    if (!problem.empty()) {
        error = "cannot load " + shownBinary + ": " + problem;
        return false;
    }

    void* const handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* const reason = dlerror();
        // The loader's text quotes bytes of a damaged binary, shown as the message is.
        error = "cannot load " + shownBinary + ": " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }
    dlerror();
    void* const symbol = dlsym(handle, AXO_PLUGIN_MAIN_NAME);
    if (symbol == nullptr) {
        dlclose(handle);
        error = shownBinary + " does not export " AXO_PLUGIN_MAIN_NAME;
        return false;
    }

    moduleHandle = handle;
    pluginMain = reinterpret_cast<AxoPluginMainFunction>(symbol);
    moduleBinaryPath = binary;
    name = executable;
    return true;
}

void PluginBundle::unload()
{
    if (moduleHandle != nullptr)
        dlclose(moduleHandle);
    moduleHandle = nullptr;
    pluginMain = nullptr;
    moduleBinaryPath.clear();
    name.clear();
}
