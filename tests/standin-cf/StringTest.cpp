/*
 * Tests string creation from UTF-8, ASCII and byte buffers, copying text back out, and
 * constant-string uniquing, then the URL and bundle calls over a real folder tree. The string
 * tests check which inputs are refused with a null result and what UTF-16 length valid text has.
 * The BundleFolder fixture builds a temporary bundle with resources, plus one file outside it, in
 * SetUp and deletes the whole tree in TearDown. Its helpers convert between paths and URLs, so the
 * URL tests can compare round trips and the bundle tests can check that lookups stay inside
 * Contents/Resources.
 */
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(CFString, UTF8IsCheckedAndInvalidTextGivesNull) {
  struct Case {
    const char* text;
    bool valid;
    CFIndex utf16Length;
  };
  // Lengths are in UTF-16 units: the seven bytes of the two-byte-form case give five units, the
  // three-byte euro sign one unit, and the four-byte sequence two units. Every invalid case must
  // give a null string, never a lossy one.
  const Case cases[] = {
      {"", true, 0},
      {"bmp00229.bmp", true, 12},
      {"Gr\xC3\xBC\xC3\x9F" "e", true, 5},        // two-byte forms
      {"\xE2\x82\xAC", true, 1},                   // euro sign, three bytes
      {"\xF0\x9F\x8E\xB9", true, 2},               // outside the BMP: a surrogate pair
      {"\xC3", false, 0},                          // truncated sequence
      {"\xC0\xAF", false, 0},                      // overlong '/'
      {"\xE0\x80\xAF", false, 0},                  // overlong, three bytes
      {"\xED\xA0\x80", false, 0},                  // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", false, 0},              // above U+10FFFF
      {"\xFF", false, 0},                          // never a lead byte
      {"ab\x80" "cd", false, 0},                   // stray continuation byte
      {"\xE2\x82", false, 0},                      // truncated at the end
  };
  for (const Case& c : cases) {
    // Labels any failure inside the loop with the case's text.
    SCOPED_TRACE(c.text);
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, c.text, kCFStringEncodingUTF8);
    // An ASSERT, so a mismatch stops the test before a wrongly accepted or refused string is used
    // below.
    ASSERT_EQ(string != nullptr, c.valid);
    if (string == nullptr) continue;
    EXPECT_EQ(CFGetTypeID(string), CFStringGetTypeID());
    EXPECT_EQ(CFStringGetLength(string), c.utf16Length);
    // The UTF-8 pointer must give back the input byte for byte, including the empty string.
    EXPECT_STREQ(CFStringGetCStringPtr(string, kCFStringEncodingUTF8), c.text);
    CFRelease(string);
  }
  // A null C string is refused rather than treated as empty.
  EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST(CFString, ASCIIAndBytes) {
  // A non-ASCII byte under the ASCII encoding makes creation fail.
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingASCII), nullptr);
  CFStringRef ascii = CFStringCreateWithCString(nullptr, "129.bin", kCFStringEncodingASCII);
  ASSERT_NE(ascii, nullptr);
  CFStringRef utf8 = CFStringCreateWithCString(nullptr, "129.bin", kCFStringEncodingUTF8);
  // Equality and hash depend on the characters, not on the encoding the string was created from.
  EXPECT_TRUE(CFEqual(ascii, utf8));
  EXPECT_EQ(CFHash(ascii), CFHash(utf8));

  const UInt8 bytes[] = {'a', 'b', 'c', 'd'};
  // Only the first three bytes are read, so 'd' is left out; the length bounds the copy and no
  // terminator is needed in the input.
  CFStringRef prefix = CFStringCreateWithBytes(nullptr, bytes, 3, kCFStringEncodingUTF8, false);
  ASSERT_NE(prefix, nullptr);
  EXPECT_STREQ(CFStringGetCStringPtr(prefix, kCFStringEncodingUTF8), "abc");
  const UInt8 withZero[] = {'a', 0, 'b'};
  // An embedded zero byte is refused, and so is a negative length on the next line.
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, withZero, 3, kCFStringEncodingUTF8, false), nullptr);
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, bytes, -1, kCFStringEncodingUTF8, false), nullptr);
  for (CFStringRef s : {ascii, utf8, prefix}) CFRelease(s);
}

TEST(CFString, CopyingOutHonoursTheBufferAndTheEncoding) {
  CFStringRef string = CFStringCreateWithCString(nullptr, "d\xC3\xA9j\xC3\xA0", kCFStringEncodingUTF8);
  ASSERT_NE(string, nullptr);
  char buffer[16];
  // The UTF-8 text takes six bytes, so the buffer size must be at least 7 to hold the terminator
  // as well; size 6 fails on the next call.
  EXPECT_TRUE(CFStringGetCString(string, buffer, 7, kCFStringEncodingUTF8));  // 6 bytes + terminator
  EXPECT_STREQ(buffer, "d\xC3\xA9j\xC3\xA0");
  EXPECT_FALSE(CFStringGetCString(string, buffer, 6, kCFStringEncodingUTF8));
  // The accented letters have no ASCII form, so both the ASCII copy and the direct ASCII pointer
  // fail.
  EXPECT_FALSE(CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingASCII));
  EXPECT_EQ(CFStringGetCStringPtr(string, kCFStringEncodingASCII), nullptr);
  // Four UTF-16 units must allow at least the six bytes the text really needs.
  EXPECT_GE(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8), 6);
  CFRelease(string);
}

TEST(CFString, ConstantStringsAreUniqueAndImmortal) {
  CFStringRef key = CFSTR("kCGImageSourceShouldPreferRGB32");
  // CFSTR with the same text gives the same object, and the two extra releases leave it readable,
  // as the pointer read after them shows.
  EXPECT_EQ(key, CFSTR("kCGImageSourceShouldPreferRGB32"));
  CFRelease(key);
  CFRelease(key);
  EXPECT_STREQ(CFStringGetCStringPtr(key, kCFStringEncodingUTF8), "kCGImageSourceShouldPreferRGB32");
  CFStringRef made = CFStringCreateWithCString(nullptr, "kCGImageSourceShouldPreferRGB32", kCFStringEncodingUTF8);
  // A constant compares equal to a created string with the same text.
  EXPECT_TRUE(CFEqual(key, made));
  CFRelease(made);
}

// A bundle folder in a fresh temporary directory, removed afterwards.
class BundleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the Xs in place, so pattern holds the created directory's path afterwards.
    char pattern[] = "/tmp/axo-cf-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    bundlePath = root + "/Test.bundle";
    // Parents come before children because mkdir creates only one level at a time; any failure
    // stops SetUp.
    for (const std::string& dir :
         {bundlePath, bundlePath + "/Contents", bundlePath + "/Contents/Resources",
          bundlePath + "/Contents/Resources/sub"}) {
      ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    }
    writeFile(bundlePath + "/Contents/Resources/bmp00005.png");
    writeFile(bundlePath + "/Contents/Resources/bmp00229.bmp");
    writeFile(bundlePath + "/Contents/Resources/129.bin");
    writeFile(bundlePath + "/Contents/Resources/sub/inner.txt");
    // secret.txt lies outside the bundle so the lookup cases can check that relative names never
    // reach it.
    writeFile(root + "/secret.txt");
  }
  // Removes the temporary tree and everything SetUp wrote into it.
  void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

  // Each file gets one byte; only its existence matters to the lookups.
  static void writeFile(const std::string& path) { std::ofstream(path) << "x"; }

  // The last argument marks the URL as a directory whatever the path names, including the plain
  // file used in the bundle test.
  CFURLRef directoryURL(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), true);
  }

  static std::string pathOf(CFURLRef url) {
    char buffer[1024];
    // Gives an empty string when the path doesn't fit the buffer or can't be converted, which
    // differs from every expected path.
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer)) return "";
    return buffer;
  }

  std::string root;
  std::string bundlePath;
};

TEST_F(BundleFolder, URLsRoundTripPaths) {
  struct Case {
    std::string given;
    std::string expected;
  };
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Trailing and repeated slashes are dropped, "/" stays as it is, and a relative path is resolved
  // against the working directory read above.
  const Case cases[] = {
      {bundlePath, bundlePath},
      {bundlePath + "/", bundlePath},                              // trailing '/' of a folder
      {root + "//Test.bundle///Contents", bundlePath + "/Contents"},  // repeated '/'
      {"/", "/"},
      {"relative/file", std::string(cwd) + "/relative/file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    CFURLRef url = directoryURL(c.given);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(CFGetTypeID(url), CFURLGetTypeID());
    EXPECT_EQ(pathOf(url), c.expected);
    // The directory flag given at creation survives normalisation of the path.
    EXPECT_TRUE(CFURLHasDirectoryPath(url));
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(CFStringGetCStringPtr(path, kCFStringEncodingUTF8)), c.expected);
    // Rebuilding a URL from the path it reported must give an equal URL, whichever of the two
    // creation calls made it.
    CFURLRef again = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    EXPECT_TRUE(CFEqual(url, again));
    for (CFTypeRef o : {CFTypeRef(url), CFTypeRef(path), CFTypeRef(again)}) CFRelease(o);
  }
}

TEST_F(BundleFolder, URLRefusals) {
  const UInt8 withZero[] = {'/', 'a', 0, 'b'};
  // An embedded zero byte is refused; a zero length is refused even with a valid pointer, and so
  // is a null buffer with a nonzero length.
  EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, withZero, 4, false), nullptr);
  EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, withZero, 0, false), nullptr);
  EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, nullptr, 3, false), nullptr);

  CFURLRef url = directoryURL(bundlePath);
  UInt8 small[8];
  // Eight bytes can't hold the temporary path, so the call reports failure.
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, small, sizeof small));
  std::string exact(bundlePath.size() + 1, '\0');
  // The path plus one terminating byte fits exactly; one byte less fails, so the terminator is
  // counted in the size.
  EXPECT_TRUE(CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(&exact[0]),
                                               CFIndex(exact.size())));
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(&exact[0]),
                                                CFIndex(exact.size() - 1)));
  CFRelease(url);
}

TEST_F(BundleFolder, OneBundleObjectPerFolder) {
  CFURLRef url = directoryURL(bundlePath);
  // "/./" and a trailing slash name the same folder, and CFBundleCreate must hand back the same
  // object for both URLs.
  CFURLRef sameFolder = directoryURL(root + "/./Test.bundle/");
  CFBundleRef first = CFBundleCreate(kCFAllocatorDefault, url);
  ASSERT_NE(first, nullptr);
  CFBundleRef second = CFBundleCreate(kCFAllocatorDefault, sameFolder);
  EXPECT_EQ(first, second);
  EXPECT_EQ(CFGetTypeID(first), CFBundleGetTypeID());
  // Every caller's reference released: the cache keeps the bundle usable.
  CFRelease(first);
  CFRelease(second);
  CFBundleRef third = CFBundleCreate(kCFAllocatorDefault, url);
  // Created again after every reference was released, the bundle is still the cached object at the
  // same address.
  EXPECT_EQ(third, first);
  CFURLRef bundleURL = CFBundleCopyBundleURL(third);
  // The bundle reports the folder it was created from.
  EXPECT_EQ(pathOf(bundleURL), pathOf(url));
  for (CFTypeRef o : {CFTypeRef(url), CFTypeRef(sameFolder), CFTypeRef(third), CFTypeRef(bundleURL)}) CFRelease(o);

  CFURLRef missing = directoryURL(root + "/Missing.bundle");
  // A folder that doesn't exist gives no bundle, and neither does a plain file below, even behind
  // a directory URL.
  EXPECT_EQ(CFBundleCreate(kCFAllocatorDefault, missing), nullptr);
  CFRelease(missing);
  CFURLRef file = directoryURL(root + "/secret.txt");
  EXPECT_EQ(CFBundleCreate(kCFAllocatorDefault, file), nullptr);
  CFRelease(file);
}

TEST_F(BundleFolder, ResourceLookup) {
  CFURLRef url = directoryURL(bundlePath);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  ASSERT_NE(bundle, nullptr);
  const std::string resources = bundlePath + "/Contents/Resources/";
  struct Case {
    const char* name;
    const char* type;
    const char* subDirectory;
    std::string expected;  // empty: not found
  };
  // Without a type the name must carry its extension; a subdirectory may be passed separately or
  // as part of the name.
  const Case cases[] = {
      {"bmp00005", "png", nullptr, resources + "bmp00005.png"},
      {"bmp00005", "bmp", nullptr, ""},
      {"bmp00229.bmp", nullptr, nullptr, resources + "bmp00229.bmp"},  // the name carries its extension
      {"129.bin", nullptr, nullptr, resources + "129.bin"},
      {"inner", "txt", "sub", resources + "sub/inner.txt"},
      {"sub/inner.txt", nullptr, nullptr, resources + "sub/inner.txt"},
      {"missing.png", nullptr, nullptr, ""},
      // Names from description files never reach outside the resources.
      {"../../../secret.txt", nullptr, nullptr, ""},
      {"sub/../../../../secret.txt", nullptr, nullptr, ""},
      {"secret", "txt", "../../..", ""},
      {"..", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFStringRef name = CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8);
    CFStringRef type = c.type ? CFStringCreateWithCString(nullptr, c.type, kCFStringEncodingUTF8) : nullptr;
    CFStringRef sub = c.subDirectory ? CFStringCreateWithCString(nullptr, c.subDirectory, kCFStringEncodingUTF8)
                                     : nullptr;
    // type and sub may be null; the lookup must then use the name alone.
    CFURLRef found = CFBundleCopyResourceURL(bundle, name, type, sub);
    if (c.expected.empty()) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(pathOf(found), c.expected);
      // Found resources are files, so their URLs must not be marked as directories.
      EXPECT_FALSE(CFURLHasDirectoryPath(found));
      CFRelease(found);
    }
    // type and sub are null when a case has none, so only the objects actually made are released.
    for (CFTypeRef o : {CFTypeRef(name), CFTypeRef(type), CFTypeRef(sub)}) {
      if (o != nullptr) CFRelease(o);
    }
  }
  CFRelease(bundle);
  CFRelease(url);
}

}  // namespace
