#include "host/PluginBundle.h"

#include "host/BundleChecks.h"
#include "host/FileBytes.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// How a trial load in a child process ended, as its exit status.
constexpr int kTrialLoaded = 0;
constexpr int kTrialNotLoaded = 101;  // dlopen answered null: the host gets the same answer, safely
constexpr int kTrialNoEntry = 102;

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

// The child: nothing but the load and the lookup, its output discarded (a
// bundle's initialisers would print twice) and no core file left behind.
[[noreturn]] void runTrialLoad(const char* binary)
{
    const struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
    }
    void* const handle = dlopen(binary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        _exit(kTrialNotLoaded);
    _exit(dlsym(handle, AXO_PLUGIN_MAIN_NAME) != nullptr ? kTrialLoaded : kTrialNoEntry);
}

void sleepFor(long nanoseconds)
{
    const timespec wait {0, nanoseconds};
    nanosleep(&wait, nullptr);
}

std::string describeMilliseconds(int milliseconds)
{
    return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                    : std::to_string(milliseconds) + " ms";
}

// Empty when loading `binary` in a child process came back, with or without
// the entry (the host then finds out the same safely); otherwise why not.
std::string trialLoadProblem(const std::string& binary, int timeLimitMilliseconds)
{
    const pid_t child = fork();
    if (child < 0)
        return std::string("no trial process to load it in: ") + std::strerror(errno);
    if (child == 0)
        runTrialLoad(binary.c_str());

    // Polled, since the host may not own SIGCHLD; the first looks come soon.
    constexpr long kFirstPauseNanoseconds = 200000;
    constexpr long kLongestPauseNanoseconds = 20000000;
    timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    long pauseNanoseconds = kFirstPauseNanoseconds;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return std::string("lost its trial process: ") + std::strerror(errno);
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double elapsed = double(now.tv_sec - start.tv_sec) * 1000.0 + double(now.tv_nsec - start.tv_nsec) / 1e6;
        if (elapsed >= timeLimitMilliseconds) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return "loading it did not finish within " + describeMilliseconds(timeLimitMilliseconds) +
                   " in a trial process (a damaged binary, or its initialisers hang)";
        }
        sleepFor(pauseNanoseconds);
        pauseNanoseconds = pauseNanoseconds * 2 > kLongestPauseNanoseconds ? kLongestPauseNanoseconds
                                                                             : pauseNanoseconds * 2;
    }
    if (WIFEXITED(status) && (WEXITSTATUS(status) == kTrialLoaded || WEXITSTATUS(status) == kTrialNotLoaded ||
                              WEXITSTATUS(status) == kTrialNoEntry))
        return std::string();
    // The loader ends a process itself (status 127) on some damage it finds.
    const std::string how = WIFSIGNALED(status)
                                ? "crashed a trial process (" + std::string(strsignal(WTERMSIG(status))) + ")"
                                : "ended a trial process with exit status " + std::to_string(WEXITSTATUS(status));
    return "loading it " + how + ": the binary is damaged or its initialisers fail";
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
        error = notABundle + " (no binary at Contents/MacOS/" + executable + ")";
        return false;
    }
    std::string problem = sharedObjectProblem(binary);
    if (problem.empty())
        problem = trialLoadProblem(binary, trialMilliseconds);
    if (!problem.empty()) {
        error = "cannot load '" + binary + "': " + problem;
        return false;
    }

    void* const handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* const reason = dlerror();
        error = "cannot load '" + binary + "': " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }
    dlerror();
    void* const symbol = dlsym(handle, AXO_PLUGIN_MAIN_NAME);
    if (symbol == nullptr) {
        dlclose(handle);
        error = "'" + binary + "' does not export " AXO_PLUGIN_MAIN_NAME;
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
