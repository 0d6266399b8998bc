#include "host/PluginBundle.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

constexpr char kBundleSuffix[] = ".bundle";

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

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

PluginBundle::~PluginBundle()
{
    unload();
}

std::string PluginBundle::binaryPathOf(const std::string& absoluteBundlePath)
{
    const std::string folder = withoutTrailingSlashes(absoluteBundlePath);
    const size_t slash = folder.find_last_of('/');
    std::string leaf = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const size_t suffixLength = sizeof(kBundleSuffix) - 1;
    if (leaf.size() > suffixLength && leaf.compare(leaf.size() - suffixLength, suffixLength, kBundleSuffix) == 0)
        leaf.resize(leaf.size() - suffixLength);
    if (leaf.empty() || leaf == "." || leaf == "..")
        return std::string();
    return folder + "/Contents/MacOS/" + leaf;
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
    const std::string binary = binaryPathOf(resolved);
    if (binary.empty() || !isRegularFile(binary)) {
        error = "'" + bundlePath + "' is not an instrument bundle (no binary at Contents/MacOS/" +
                (binary.empty() ? std::string("NAME") : binary.substr(binary.find_last_of('/') + 1)) + ")";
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
    name = binary.substr(binary.find_last_of('/') + 1);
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
