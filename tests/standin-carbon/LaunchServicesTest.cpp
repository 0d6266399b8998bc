// Type identifiers by tag, reached through the Carbon umbrella as the file
// selector reaches them.
#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// The text of a created string, released; "(null)" for NULL.
std::string take(CFStringRef string) {
  if (string == nullptr) return "(null)";
  std::string text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  // A created string must come back holding only the caller's reference. Then this release frees
  // it, and any extra retain fails the test.
  EXPECT_EQ(CFGetRetainCount(string), 1);
  CFRelease(string);
  return text;
}

// Null tag or conformance arguments pass through as null. The strings made here are released after
// the call, so only the result's reference reaches take().
std::string identifierFor(CFStringRef tagClass, const char* tag, const char* conformingTo = nullptr) {
  CFStringRef tagString = tag != nullptr ? CFStringCreateWithCString(nullptr, tag, kCFStringEncodingUTF8) : nullptr;
  CFStringRef conformance =
      conformingTo != nullptr ? CFStringCreateWithCString(nullptr, conformingTo, kCFStringEncodingUTF8) : nullptr;
  const std::string identifier = take(UTTypeCreatePreferredIdentifierForTag(tagClass, tagString, conformance));
  if (tagString != nullptr) CFRelease(tagString);
  if (conformance != nullptr) CFRelease(conformance);
  return identifier;
}

// Checks only the shape: the dyn. prefix followed by letters, digits, dots and hyphens alone. The
// rest of a dynamic identifier has no fixed text.
bool isDynamic(const std::string& identifier) {
  if (identifier.rfind("dyn.", 0) != 0) return false;
  for (char c : identifier) {
    // isalnum needs an unsigned char value, hence the cast for bytes above 0x7F.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  }
  return true;
}

struct TagCase {
  CFStringRef tagClass;
  const char* tag;
  const char* expected;  // "dyn" for a dynamic identifier
};

TEST(LaunchServices, PreferredIdentifiersForEachTagClass) {
  // Extensions and MIME types match whatever their case (JPG, Audio/X-WAV), but four-character
  // types match only as written. An empty or null tag and a null tag class give no identifier. An
  // unknown tag class gives a dynamic identifier.
  const TagCase cases[] = {
      {kUTTagClassFilenameExtension, "png", "public.png"},
      {kUTTagClassFilenameExtension, "JPG", "public.jpeg"},
      {kUTTagClassFilenameExtension, "jpeg", "public.jpeg"},
      {kUTTagClassFilenameExtension, "bmp", "com.microsoft.bmp"},
      {kUTTagClassFilenameExtension, "tif", "public.tiff"},
      {kUTTagClassFilenameExtension, "gif", "com.compuserve.gif"},
      {kUTTagClassFilenameExtension, "pdf", "com.adobe.pdf"},
      {kUTTagClassFilenameExtension, "txt", "public.plain-text"},
      {kUTTagClassFilenameExtension, "wav", "com.microsoft.waveform-audio"},
      {kUTTagClassFilenameExtension, "aif", "public.aiff-audio"},
      {kUTTagClassFilenameExtension, "mid", "public.midi-audio"},
      {kUTTagClassFilenameExtension, "rq7", "dyn"},
      {kUTTagClassFilenameExtension, "", "(null)"},
      {kUTTagClassFilenameExtension, nullptr, "(null)"},
      {kUTTagClassMIMEType, "image/png", "public.png"},
      {kUTTagClassMIMEType, "Audio/X-WAV", "com.microsoft.waveform-audio"},
      {kUTTagClassMIMEType, "audio/midi", "public.midi-audio"},
      {kUTTagClassMIMEType, "text/plain", "public.plain-text"},
      {kUTTagClassMIMEType, "application/x-axo-bank", "dyn"},
      {kUTTagClassMIMEType, "", "(null)"},
      {kUTTagClassMIMEType, nullptr, "(null)"},
      {kUTTagClassOSType, "TEXT", "public.plain-text"},
      {kUTTagClassOSType, "PNGf", "public.png"},
      {kUTTagClassOSType, "AIFF", "public.aiff-audio"},
      {kUTTagClassOSType, "text", "dyn"},  // four-character types keep their case
      {kUTTagClassOSType, "", "(null)"},
      {kUTTagClassOSType, nullptr, "(null)"},
      {nullptr, "png", "(null)"},
      {CFSTR("org.example.tag"), "png", "dyn"},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.tag != nullptr ? c.tag : "null tag"));
    const std::string identifier = identifierFor(c.tagClass, c.tag);
    // Dynamic rows are checked for shape only, since their text is not fixed.
    if (std::string(c.expected) == "dyn") {
      EXPECT_TRUE(isDynamic(identifier)) << identifier;
    } else {
      EXPECT_EQ(identifier, c.expected);
    }
  }
}

TEST(LaunchServices, DynamicIdentifiersAreStableAndTellQuestionsApart) {
  // A dynamic identifier depends on the tag, its class and its case. Asking again repeats it, and
  // changing any one of the three changes it.
  const std::string bank = identifierFor(kUTTagClassFilenameExtension, "rq7");
  EXPECT_EQ(identifierFor(kUTTagClassFilenameExtension, "rq7"), bank);
  EXPECT_NE(identifierFor(kUTTagClassFilenameExtension, "rq8"), bank);
  EXPECT_NE(identifierFor(kUTTagClassMIMEType, "rq7"), bank);
  EXPECT_NE(identifierFor(kUTTagClassFilenameExtension, "RQ7"), bank);
  // A known tag asked to conform to what it does not is dynamic too.
  EXPECT_EQ(identifierFor(kUTTagClassFilenameExtension, "wav", "public.audio"), "com.microsoft.waveform-audio");
  EXPECT_EQ(identifierFor(kUTTagClassFilenameExtension, "png", "public.png"), "public.png");
  const std::string notAudio = identifierFor(kUTTagClassFilenameExtension, "png", "public.audio");
  EXPECT_TRUE(isDynamic(notAudio)) << notAudio;
  // Different conformance targets give different dynamic identifiers for the same tag.
  EXPECT_NE(notAudio, identifierFor(kUTTagClassFilenameExtension, "png", "public.text"));
}

TEST(LaunchServices, OSTypeStrings) {
  // The code's four bytes, high byte first, become the four characters.
  EXPECT_EQ(take(UTCreateStringForOSType(0x54455854)), "TEXT");
  EXPECT_EQ(take(UTCreateStringForOSType(0x50444620)), "PDF ");
  // Code 0 gives an empty string, not null. A code with zero bytes after nonzero ones, or with a
  // first byte above 0x7F, gives null.
  EXPECT_EQ(take(UTCreateStringForOSType(0)), "");
  EXPECT_EQ(take(UTCreateStringForOSType(0x41420000)), "(null)");
  EXPECT_EQ(take(UTCreateStringForOSType(0xA9414243)), "(null)");

  // The file selector's order: MIME type, then Mac type, then extension. An
  // entry with neither MIME nor Mac type reaches its extension.
  CFStringRef macType = UTCreateStringForOSType(0);
  // The empty type string gives no identifier, so the selector goes on to the extension.
  EXPECT_EQ(UTTypeCreatePreferredIdentifierForTag(kUTTagClassOSType, macType, nullptr), nullptr);
  CFRelease(macType);
  EXPECT_EQ(identifierFor(kUTTagClassFilenameExtension, "aiff"), "public.aiff-audio");
}

}  // namespace
