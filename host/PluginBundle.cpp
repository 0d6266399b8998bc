#include "host/PluginBundle.h"

#include "host/BundleChecks.h"
#include "host/EditorScript.h"
#include "host/FileBytes.h"
#include "host/HostedInstrument.h"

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

namespace {

// What a trial process reports on its pipe, one byte, before it exits.
constexpr char kTrialCreated = 'C';   // AXOPluginMain gave an effect record, closed again
constexpr char kTrialRefused = 'R';   // it gave none: the host's own call says why
constexpr char kTrialNotLoaded = 'L'; // dlopen answered null: the host gets the same answer, safely
constexpr char kTrialNoEntry = 'E';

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

// The child: the load, the lookup and one instance made and closed, its
// output discarded (a bundle's initialisers would print twice) and no core
// file left behind. Only its own report on the pipe counts as success, so an
// initialiser that ends the process, however it does, is a failure.
[[noreturn]] void runTrialLoad(const char* binary, pid_t parent, int reportFd)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)  // the parent went before the line above took effect
        _exit(1);
    const struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
    }
    char answer = kTrialNotLoaded;
    void* const handle = dlopen(binary, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
        void* const symbol = dlsym(handle, AXO_PLUGIN_MAIN_NAME);
        answer = kTrialNoEntry;
        if (symbol != nullptr) {
            std::string error;
            std::unique_ptr<HostedInstrument> instrument =
                HostedInstrument::create(reinterpret_cast<AxoPluginMainFunction>(symbol), error);
            answer = instrument ? kTrialCreated : kTrialRefused;
            if (instrument)
                instrument->close();
        }
    }
    while (::write(reportFd, &answer, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
}

double millisecondsSince(const timespec& start)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) * 1000.0 + double(now.tv_nsec - start.tv_nsec) / 1e6;
}

std::string describeMilliseconds(int milliseconds)
{
    return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                    : std::to_string(milliseconds) + " ms";
}

// Empty when loading `binary` and calling its AXOPluginMain in a child process
// came back with a report (the host then finds out the same safely); otherwise why not.
std::string trialLoadProblem(const std::string& binary, int timeLimitMilliseconds)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return std::string("no pipe for a trial process: ") + std::strerror(errno);
    const pid_t parent = getpid();
    const pid_t child = forkDependentChild();
    if (child < 0) {
        const int reason = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::string("no trial process to load it in: ") + std::strerror(reason);
    }
    if (child == 0) {
        ::close(report[0]);
        runTrialLoad(binary.c_str(), parent, report[1]);
    }
    ::close(report[1]);

    // Polled, since the host may not own SIGCHLD; the first looks come soon.
    constexpr int kLongestPauseMilliseconds = 20;
    timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pollfd reader {report[0], POLLIN, 0};
    char answer = 0;
    int pause = 0;
    int status = 0;
    bool reaped = false;
    int lost = 0;  // why the child could not be waited for
    while (!reaped) {
        const double left = timeLimitMilliseconds - millisecondsSince(start);
        if (left <= 0)
            break;
        // A closed pipe stays readable: after the end only the pause is waited.
        if (poll(&reader, 1, std::min(pause, int(std::ceil(left)))) > 0 && reader.fd >= 0) {
            char byte = 0;
            const ssize_t got = ::read(reader.fd, &byte, 1);
            if (got == 1 && answer == 0)
                answer = byte;
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
                reader.fd = -1;
        }
        const pid_t done = waitpid(child, &status, WNOHANG);
        reaped = done == child;
        if (done < 0 && errno != EINTR) {
            lost = errno;
            break;
        }
        pause = std::min(pause * 2 + 1, kLongestPauseMilliseconds);
    }
    ::close(report[0]);
    if (!reaped && lost == 0) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    forgetDependentChild();
    if (lost != 0)
        return std::string("lost its trial process: ") + std::strerror(lost);
    if (!reaped)
        return "the trial load did not answer within " + describeMilliseconds(timeLimitMilliseconds) +
               " (its initialisers or " AXO_PLUGIN_MAIN_NAME " hang)";
    const bool exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exitedCleanly && (answer == kTrialCreated || answer == kTrialRefused || answer == kTrialNotLoaded ||
                          answer == kTrialNoEntry))
        return std::string();
    if (WIFSIGNALED(status))
        return "the trial load crashed with signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + "): the binary is damaged, or its initialisers or " AXO_PLUGIN_MAIN_NAME
               " fail";
    // The loader ends a process itself (status 127) on some damage it finds;
    // an initialiser may call exit.
    return "the trial load exited with status " + std::to_string(WEXITSTATUS(status)) +
           " before it answered: the binary is damaged or its initialisers end the process";
}

} // namespace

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
        error = "no bundle at '" + bundlePath + "'";
        return false;
    }
    // dlopen searches the library path for names without a slash; an absolute
    // path makes sure the named bundle and nothing else is loaded.
    char resolved[PATH_MAX];
    if (realpath(bundlePath.c_str(), resolved) == nullptr) {
        error = "cannot resolve the bundle path '" + bundlePath + "'";
        return false;
    }
    const std::string contents = std::string(resolved) + "/Contents/";
    const std::string notABundle = "'" + bundlePath + "' is not an instrument bundle";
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
        error = notABundle + " (no binary at Contents/MacOS/" + printableScriptText(executable) + ")";
        return false;
    }
    // The loader's text quotes bytes of a damaged binary: shown, not sent to the terminal.
    const std::string shownBinary = printableScriptText(binary);
    std::string problem = sharedObjectProblem(binary);
    if (problem.empty())
        problem = trialLoadProblem(binary, trialMilliseconds);
    if (!problem.empty()) {
        error = "cannot load '" + shownBinary + "': " + problem;
        return false;
    }

    void* const handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* const reason = dlerror();
        error = "cannot load '" + shownBinary + "': " +
                printableScriptText(reason != nullptr ? reason : "unknown reason");
        return false;
    }
    dlerror();
    void* const symbol = dlsym(handle, AXO_PLUGIN_MAIN_NAME);
    if (symbol == nullptr) {
        dlclose(handle);
        error = "'" + shownBinary + "' does not export " AXO_PLUGIN_MAIN_NAME;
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
