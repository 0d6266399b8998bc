// File references over POSIX paths. A reference holds the number of an
// interned path, so it stays the 80 opaque bytes callers expect while naming
// paths of any length.
#include <Carbon/CarbonFiles.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// refPath rejects any reference whose first word differs from this.
constexpr uint32_t kRefMagic = 0x61784652;   // marks a reference this stand-in filled in
// Reported as the volume of every found folder and catalog spec.
constexpr SInt16 kStandinVolume = -100;
// The longest name an FSSpec can hold after its length byte.
constexpr size_t kPascalNameMax = 63;

// Copied by memcpy into the front of FSRef::hidden; fillRef zeroes the remaining bytes.
struct RefPayload
{
    uint32_t magic;
    uint32_t pathNumber;
};
static_assert(sizeof(RefPayload) <= sizeof(FSRef::hidden), "reference payload must fit");

std::mutex& internLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& internedPaths()
{
    static std::vector<std::string> paths;
    return paths;
}

// Numbers are 1-based indexes and never reused. For example, the first path gets 1, a different
// path gets 2, and the first path again gets 1. Zero is never handed out, and the list only grows.
uint32_t internPath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(internLock());
    std::vector<std::string>& paths = internedPaths();
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] == path)
            return static_cast<uint32_t>(i + 1);
    }
    paths.push_back(path);
    return static_cast<uint32_t>(paths.size());
}

bool lookupPath(uint32_t number, std::string* path)
{
    std::lock_guard<std::mutex> guard(internLock());
    const std::vector<std::string>& paths = internedPaths();
    if (number == 0 || number > paths.size())
        return false;
    *path = paths[number - 1];
    return true;
}

// Trailing slashes go, except for the root itself.
std::string normalise(const char* text)
{
    // "/tmp//" becomes "/tmp", while "/" and "///" both become "/"; empty text stays empty.
    std::string path(text);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void fillRef(FSRef* ref, const std::string& path)
{
    std::memset(ref, 0, sizeof(*ref));
    const RefPayload payload = {kRefMagic, internPath(path)};
    std::memcpy(ref->hidden, &payload, sizeof(payload));
}

// A null reference, an unmarked one or an unknown number all give false; the public calls turn
// that into paramErr.
bool refPath(const FSRef* ref, std::string* path)
{
    if (!ref)
        return false;
    RefPayload payload;
    std::memcpy(&payload, ref->hidden, sizeof(payload));
    if (payload.magic != kRefMagic)
        return false;
    return lookupPath(payload.pathNumber, path);
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// "/a/b" gives "b", "/" stays "/", and "a" stays "a".
std::string leafOf(const std::string& path)
{
    if (path == "/")
        return path;
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

OSErr standardFolder(SInt16 vRefNum, OSType folderType, std::string* path)
{
    // System disk and user domain resolve to the same folders under $HOME/Library. An unset or
    // empty HOME gives fnfErr.
    if (vRefNum != kOnSystemDisk && vRefNum != kUserDomain)
        return nsvErr;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return fnfErr;
    const std::string library = normalise(home) + "/Library/";
    switch (folderType) {
    case kPreferencesFolderType:
        *path = library + "Preferences";
        break;
    case kApplicationSupportFolderType:
        *path = library + "Application Support";
        break;
    default:
        return fnfErr;
    }
    // Only an existing directory counts; nothing is created.
    return isFolder(*path) ? OSErr(noErr) : OSErr(fnfErr);
}

} // namespace

extern "C" {

OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean, SInt16* foundVRefNum, SInt32* foundDirID)
{
    if (!foundVRefNum || !foundDirID)
        return paramErr;
    std::string path;
    const OSErr error = standardFolder(vRefNum, folderType, &path);
    if (error != noErr)
        return error;
    *foundVRefNum = kStandinVolume;
    *foundDirID = static_cast<SInt32>(internPath(path));
    return noErr;
}

OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean, FSRef* foundRef)
{
    if (!foundRef)
        return paramErr;
    std::string path;
    const OSErr error = standardFolder(vRefNum, folderType, &path);
    if (error != noErr)
        return error;
    fillRef(foundRef, path);
    return noErr;
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (!path || !ref || !*path)
        return paramErr;
    const std::string normalised = normalise(reinterpret_cast<const char*>(path));
    struct stat status;
    // A reference is made only for a path that exists, and it stores the normalised text.
    if (::stat(normalised.c_str(), &status) != 0)
        return fnfErr;
    fillRef(ref, normalised);
    if (isDirectory)
        *isDirectory = S_ISDIR(status.st_mode) ? 1 : 0;
    return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    std::string text;
    if (!path || !refPath(ref, &text))
        return paramErr;
    // Room is needed for the terminator, so "/tmp" needs a maxPathSize of at least 5. A smaller
    // size returns paramErr and leaves the buffer untouched.
    if (text.size() + 1 > maxPathSize)
        return paramErr;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    std::string path;
    if (!refPath(ref, &path))
        return paramErr;
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return fnfErr;

    const std::string leaf = leafOf(path);
    const std::string parent = parentOf(path);
    // Only node flags and data size are filled, each when its bit is asked for; other fields stay
    // as the caller left them.
    if (catalogInfo) {
        if (whichInfo & kFSCatInfoNodeFlags)
            catalogInfo->nodeFlags = S_ISDIR(status.st_mode) ? kFSNodeIsDirectoryMask : 0;
        if (whichInfo & kFSCatInfoDataSizes)
            catalogInfo->dataLogicalSize = S_ISREG(status.st_mode) ? static_cast<UInt64>(status.st_size) : 0;
    }
    if (outName) {
        const size_t length = leaf.size() < 255 ? leaf.size() : 255;
        outName->length = static_cast<UInt16>(length);
        for (size_t i = 0; i < length; ++i)
            outName->unicode[i] = static_cast<UniChar>(static_cast<unsigned char>(leaf[i]));
    }
    if (fsSpec) {
        std::memset(fsSpec, 0, sizeof(*fsSpec));
        fsSpec->vRefNum = kStandinVolume;
        fsSpec->parID = static_cast<SInt32>(internPath(parent));
        // The name is cut to 63 bytes, with its length in the first byte, Pascal style.
        const size_t length = leaf.size() < kPascalNameMax ? leaf.size() : kPascalNameMax;
        fsSpec->name[0] = static_cast<unsigned char>(length);
        std::memcpy(fsSpec->name + 1, leaf.data(), length);
    }
    if (parentRef)
        fillRef(parentRef, parent);
    return noErr;
}

} // extern "C"
