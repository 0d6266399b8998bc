// File URLs over plain POSIX paths.
#include <CoreFoundation/CFURL.h>

#include <AxoStandin/CFRuntime.h>

#include "corefoundation/CFStringInternal.h"
#include "corefoundation/CFURLInternal.h"

#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

struct AxoCFURL : AxoCFObject {
  // Duplicate slashes collapse and a trailing one is dropped, but "." and ".." segments are kept
  // as given.
  std::string path;  // absolute, no repeated or trailing '/'
  bool isDirectory = false;
};

namespace {

// Compares the path and the directory flag; the hash covers only the path, so equal URLs still
// hash alike.
Boolean urlsEqual(CFTypeRef a, CFTypeRef b) {
  const auto* x = static_cast<const AxoCFURL*>(a);
  const auto* y = static_cast<const AxoCFURL*>(b);
  return x->path == y->path && x->isDirectory == y->isDirectory;
}

CFHashCode urlHash(CFTypeRef a) { return std::hash<std::string>()(static_cast<const AxoCFURL*>(a)->path); }

AxoCFClass urlClass = AxoCFCppClass<AxoCFURL>("CFURL", &urlsEqual, &urlHash);

std::string currentDirectory() {
  char buffer[PATH_MAX];
  // Falls back to the root when getcwd fails, for example when the directory's path does not fit
  // in PATH_MAX.
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

std::string normalisedPath(const std::string& raw) {
  // raw must not be empty; axoCFURLCreateWithPath checks that first.
  const std::string absolute = raw[0] == '/' ? raw : currentDirectory() + "/" + raw;
  std::string path;
  path.reserve(absolute.size());
  for (char c : absolute) {
    // For example, "a//b/" with a current directory of "/home" becomes "/home/a/b"; a path of "/"
    // stays "/".
    if (c == '/' && !path.empty() && path.back() == '/') continue;
    path.push_back(c);
  }
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

CFURLRef axoCFURLCreateWithPath(const std::string& path, bool isDirectory) {
  // A path with an embedded zero could not round-trip through the C string forms, so it is
  // refused.
  if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
  AxoCFURL* url = AxoCFNew<AxoCFURL>(urlClass);
  url->path = normalisedPath(path);
  url->isDirectory = isDirectory;
  return url;
}

const std::string* axoCFURLPath(CFURLRef url) {
  const AxoCFURL* typed = AxoCFCast<AxoCFURL>(url, urlClass);
  return typed != nullptr ? &typed->path : nullptr;
}

extern "C" {

CFTypeID CFURLGetTypeID(void) { return AxoCFRegisterClass(&urlClass); }

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufferLength,
                                                 Boolean isDirectory) {
  if (buffer == nullptr || bufferLength <= 0) return nullptr;
  // Exactly bufferLength bytes are taken; no zero terminator is needed or looked for.
  return axoCFURLCreateWithPath(std::string(reinterpret_cast<const char*>(buffer), size_t(bufferLength)),
                                isDirectory != 0);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style, Boolean isDirectory) {
  if (style != kCFURLPOSIXPathStyle) {
    AxoStandinFault("CFURLCreateWithFileSystemPath", "only POSIX paths are supported");
    return nullptr;
  }
  const std::string* text = axoCFStringUTF8(path);
  if (text == nullptr) return nullptr;
  return axoCFURLCreateWithPath(*text, isDirectory != 0);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufferLength) {
  const std::string* path = axoCFURLPath(url);
  if (path == nullptr || buffer == nullptr || maxBufferLength <= 0) return false;
  // Needs room for the terminating zero.
  if (path->size() + 1 > size_t(maxBufferLength)) return false;
  std::memcpy(buffer, path->c_str(), path->size() + 1);
  return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style) {
  if (style != kCFURLPOSIXPathStyle) {
    AxoStandinFault("CFURLCopyFileSystemPath", "only POSIX paths are supported");
    return nullptr;
  }
  const std::string* path = axoCFURLPath(url);
  if (path == nullptr) return nullptr;
  // Returns NULL when the path is not valid UTF-8.
  return axoCFStringCreate(path->data(), path->size(), kCFStringEncodingUTF8);
}

Boolean CFURLHasDirectoryPath(CFURLRef url) {
  const AxoCFURL* typed = AxoCFCast<AxoCFURL>(url, urlClass);
  return typed != nullptr && typed->isDirectory;
}

}  // extern "C"
