/*
 * Intercepts the process's CFBundleCopyResourceURL so that each resource lookup is logged as text
 * and then passed on to the next definition the dynamic linker finds. The log is one shared vector
 * guarded by one mutex. bundleLookups copies it under the lock and clearBundleLookups empties it,
 * so a test clears the log, runs the code under test, then reads the names.
 */
#include "tests/support/BundleLookups.h"

#include <CoreFoundation/CoreFoundation.h>

#include <dlfcn.h>

#include <mutex>

namespace AxoTest {

namespace {

std::mutex& lookupMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& lookups()
{
    static std::vector<std::string> names;
    return names;
}

std::string textOf(CFStringRef string)
{
    // A name that does not fit in 4096 bytes with its terminator, cannot be converted to UTF-8, or
    // is null is logged as "?".
    char buffer[4096];
    if (!string || !CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8))
        return "?";
    return buffer;
}

} // namespace

std::vector<std::string> bundleLookups()
{
    std::lock_guard<std::mutex> lock(lookupMutex());
    return lookups();
}

void clearBundleLookups()
{
    std::lock_guard<std::mutex> lock(lookupMutex());
    lookups().clear();
}

} // namespace AxoTest

// Defined in the program, so every caller in it comes here first.
extern "C" CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                            CFStringRef subDirectoryName)
{
    using Lookup = CFURLRef (*)(CFBundleRef, CFStringRef, CFStringRef, CFStringRef);
    // The next definition is looked up once, on the first call. If none is found, the lookup is
    // still logged and the answer is null.
    static const Lookup platform = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "CFBundleCopyResourceURL"));
    {
        std::string name = AxoTest::textOf(resourceName);
        if (resourceType)
            name += "." + AxoTest::textOf(resourceType);
        std::lock_guard<std::mutex> lock(AxoTest::lookupMutex());
        AxoTest::lookups().push_back(name);
    }
    return platform ? platform(bundle, resourceName, resourceType, subDirectoryName) : nullptr;
}
