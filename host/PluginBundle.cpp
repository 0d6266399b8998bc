#include "host/PluginBundle.h"

#include "host/BundleChecks.h"
#include "host/FileBytes.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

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
    const std::string problem = sharedObjectProblem(binary);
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
