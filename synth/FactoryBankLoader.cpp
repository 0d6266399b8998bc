/*
 * Locates the plug-in's bundle from the address of its own code, then reads a factory bank into a
 * caller's buffer. It tries a named file in the bundle's resources first and the resource file
 * second. findOwnBundle walks three folders up from the loaded binary and creates a CFBundle,
 * which the loader owns and releases in its destructor. read clears size and rejects a null buffer
 * or a capacity of zero or less before trying either source.
 */
#include "synth/FactoryBankLoader.h"

#include <Carbon/CarbonResources.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Quillmark {

namespace {

// The four characters are packed most significant first, as a four-character ResType literal would
// be.
constexpr ResType kBankResourceType = (ResType('A') << 24) | (ResType('x') << 16) | (ResType('B') << 8) | ResType('i');
constexpr int32_t kMaxPathSize = 1024;
// The binary sits in NAME.bundle/Contents/MacOS/.
constexpr int kBundleLevelsAboveBinary = 3;

}  // namespace

CFBundleRef findOwnBundle()
{
    Dl_info info;
    // Looking up this function's own address names the file this code was loaded from, not the
    // host program.
    if (dladdr(reinterpret_cast<void*>(&findOwnBundle), &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    // Linked into a program rather than loaded from a bundle (tests, benchmarks): there is no bundle.
    char self[PATH_MAX];
    char code[PATH_MAX];
    if (realpath("/proc/self/exe", self) != nullptr && realpath(info.dli_fname, code) != nullptr &&
        std::strcmp(self, code) == 0)
        return nullptr;
    std::string path = info.dli_fname;
    // Each pass cuts the last path component: .../NAME.bundle/Contents/MacOS/NAME loses NAME,
    // MacOS and Contents, leaving .../NAME.bundle.
    for (int level = 0; level < kBundleLevelsAboveBinary; ++level) {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            std::fwrite("Could not determine bundle location.\n", 1, 37, stdout);
            return nullptr;
        }
        path.erase(slash);
    }
    CFURLRef const url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()), true);
    if (url == nullptr)
        return nullptr;
    // The created bundle is returned with its own reference, which the loader then owns; the URL
    // is released either way.
    CFBundleRef const bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return bundle;
}

FactoryBankLoader::FactoryBankLoader(int32_t resourceIdentifier, CFBundleRef givenBundle)
    : identifier(resourceIdentifier), bundle(givenBundle)
{
    // A caller's bundle is retained so that the destructor's single release balances both cases.
    if (bundle != nullptr)
        CFRetain(bundle);
    else
        bundle = findOwnBundle();
}

FactoryBankLoader::~FactoryBankLoader()
{
    if (bundle != nullptr)
        CFRelease(bundle);
}

bool FactoryBankLoader::read(uint8_t* buffer, int32_t capacity, int32_t& size)
{
    size = 0;
    if (buffer == nullptr || capacity <= 0)
        return false;
    if (readFile(buffer, capacity, size))
        return true;
    return readResource(buffer, capacity, size);
}

bool FactoryBankLoader::readFile(uint8_t* buffer, int32_t capacity, int32_t& size)
{
    if (bundle == nullptr)
        return false;
    char name[32];
    // An identifier of 129 gives "129.bin".
    std::snprintf(name, sizeof(name), "%d.bin", identifier);
    CFStringRef const resourceName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingASCII);
    if (resourceName == nullptr)
        return false;
    CFURLRef const url = CFBundleCopyResourceURL(bundle, resourceName, nullptr, nullptr);
    CFRelease(resourceName);
    if (url == nullptr)
        return false;
    UInt8 path[kMaxPathSize];
    const bool havePath = CFURLGetFileSystemRepresentation(url, true, path, kMaxPathSize);
    CFRelease(url);
    if (!havePath)
        return false;
    struct stat status;
    // Only a regular file is read; anything else of that name falls through to the resource.
    if (stat(reinterpret_cast<const char*>(path), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    std::FILE* const file = std::fopen(reinterpret_cast<const char*>(path), "rb");
    if (file == nullptr)
        return false;
    // The caller learns how much arrived: a short file is refused by the bank reader.
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(capacity), file);
    std::fclose(file);
    // got never exceeds capacity, so it fits; an empty file still succeeds with size 0.
    size = static_cast<int32_t>(got);
    return true;
}

bool FactoryBankLoader::readResource(uint8_t* buffer, int32_t capacity, int32_t& size)
{
    Handle const resource = Get1Resource(kBankResourceType, static_cast<ResID>(identifier));
    if (resource == nullptr)
        return false;
    const Size available = GetHandleSize(resource);
    // The copy is clipped to capacity: a 5000-byte resource read into 4096 bytes copies 4096.
    const Size copied = available < capacity ? available : capacity;
    if (copied > 0 && *resource != nullptr)
        std::memcpy(buffer, *resource, static_cast<size_t>(copied));
    ReleaseResource(resource);
    // A found but empty resource still counts as read, with size 0.
    size = copied > 0 ? static_cast<int32_t>(copied) : 0;
    return true;
}

}  // namespace Quillmark
