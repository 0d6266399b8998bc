// Bundles as folders, one object per folder for the life of the process.
#include <CoreFoundation/CFBundle.h>

#include <AxoStandin/CFRuntime.h>

#include "corefoundation/CFStringInternal.h"
#include "corefoundation/CFURLInternal.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

struct AxoCFBundle : AxoCFObject {
  // The resolved folder path, which is also this bundle's key in the cache.
  std::string path;
};

namespace {

AxoCFClass bundleClass = AxoCFCppClass<AxoCFBundle>("CFBundle");

std::mutex& bundleMutex() {
  static std::mutex mutex;
  return mutex;
}

// The cache holds one reference to each bundle; never destroyed, so bundles
// handed out stay valid until the process ends.
std::map<std::string, AxoCFBundle*>& bundleCache() {
  static auto* cache = new std::map<std::string, AxoCFBundle*>();
  return *cache;
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A piece of a resource path that stays inside the folder it is appended to.
bool staysInside(const std::string& piece) {
  // Empty pieces, absolute pieces, and any slash-separated component equal to ".." are rejected.
  // For example, "a/../b" is rejected, while "a..b" is accepted.
  if (piece.empty() || piece[0] == '/') return false;
  size_t start = 0;
  // Using <= also visits the empty component after a trailing slash, so "a/" is checked in full.
  while (start <= piece.size()) {
    size_t end = piece.find('/', start);
    if (end == std::string::npos) end = piece.size();
    if (piece.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" {

CFTypeID CFBundleGetTypeID(void) { return AxoCFRegisterClass(&bundleClass); }

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  const std::string* urlPath = axoCFURLPath(bundleURL);
  if (urlPath == nullptr || !isDirectory(*urlPath)) return nullptr;
  char resolved[PATH_MAX];
  // realpath makes different spellings of one folder share a single bundle. When realpath fails,
  // the given path is used as the key.
  const std::string key = realpath(urlPath->c_str(), resolved) != nullptr ? std::string(resolved) : *urlPath;

  // The lock covers both lookup and insert, so two threads creating the same bundle get one
  // object.
  std::lock_guard<std::mutex> lock(bundleMutex());
  auto found = bundleCache().find(key);
  if (found != bundleCache().end()) {
    CFRetain(found->second);
    return found->second;
  }
  AxoCFBundle* bundle = AxoCFNew<AxoCFBundle>(bundleClass);
  bundle->path = key;
  bundleCache().emplace(key, bundle);
  CFRetain(bundle);  // one for the cache, one for the caller
  return bundle;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  const AxoCFBundle* typed = AxoCFCast<AxoCFBundle>(bundle, bundleClass);
  if (typed == nullptr) return nullptr;
  return axoCFURLCreateWithPath(typed->path, true);
}

// Builds <bundle>/Contents/Resources/[sub/]name[.type]; for example, sub "art", name "icon" and
// type "png" give .../Contents/Resources/art/icon.png. It returns null unless something exists
// there, and the URL is marked as a directory when that path is one.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirectoryName) {
  const AxoCFBundle* typed = AxoCFCast<AxoCFBundle>(bundle, bundleClass);
  const std::string* name = axoCFStringUTF8(resourceName);
  if (typed == nullptr || name == nullptr || !staysInside(*name)) return nullptr;

  std::string path = typed->path + "/Contents/Resources/";
  if (subDirectoryName != nullptr) {
    const std::string* subDirectory = axoCFStringUTF8(subDirectoryName);
    if (subDirectory == nullptr || !staysInside(*subDirectory)) return nullptr;
    path += *subDirectory + "/";
  }
  path += *name;
  if (resourceType != nullptr) {
    const std::string* type = axoCFStringUTF8(resourceType);
    // The type may not contain a slash, and an empty type adds no extension.
    if (type == nullptr || type->find('/') != std::string::npos) return nullptr;
    if (!type->empty()) path += "." + *type;
  }
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return nullptr;
  return axoCFURLCreateWithPath(path, S_ISDIR(info.st_mode));
}

}  // extern "C"
