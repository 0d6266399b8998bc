// Type identifiers of the common file types the instruments' file dialogs
// name, looked up by extension, MIME type or four-character type; anything
// else gets a dynamic identifier that encodes the question.
#include <CoreServices/CoreServices.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Entries the initialisers leave out are null, and listHas stops at the first null, so each list
// may be shorter than its array.
struct KnownType {
  const char* identifier;
  const char* extensions[5];  // the first is the preferred one
  const char* mimeTypes[4];
  const char* osTypes[3];
  const char* conformsTo[4];  // beyond the identifier itself
};

// findKnown returns the first entry that both matches the tag and conforms, so the order decides
// the answer when two entries share a tag.
const KnownType kKnownTypes[] = {
    {"public.png", {"png"}, {"image/png"}, {"PNGf"}, {"public.image", "public.data", "public.item", "public.content"}},
    {"public.jpeg",
     {"jpeg", "jpg", "jpe"},
     {"image/jpeg"},
     {"JPEG"},
     {"public.image", "public.data", "public.item", "public.content"}},
    {"com.microsoft.bmp",
     {"bmp"},
     {"image/bmp", "image/x-bmp"},
     {"BMP ", "BMPf"},
     {"public.image", "public.data", "public.item", "public.content"}},
    {"public.tiff",
     {"tiff", "tif"},
     {"image/tiff"},
     {"TIFF"},
     {"public.image", "public.data", "public.item", "public.content"}},
    {"com.compuserve.gif",
     {"gif"},
     {"image/gif"},
     {"GIFf"},
     {"public.image", "public.data", "public.item", "public.content"}},
    {"com.adobe.pdf",
     {"pdf"},
     {"application/pdf"},
     {"PDF "},
     {"public.composite-content", "public.data", "public.item", "public.content"}},
    {"public.plain-text",
     {"txt", "text"},
     {"text/plain"},
     {"TEXT"},
     {"public.text", "public.data", "public.item", "public.content"}},
    {"com.microsoft.waveform-audio",
     {"wav", "wave"},
     {"audio/wav", "audio/x-wav", "audio/vnd.wave"},
     {"WAVE"},
     {"public.audio", "public.data", "public.item", "public.content"}},
    {"public.aiff-audio",
     {"aiff", "aif"},
     {"audio/aiff", "audio/x-aiff"},
     {"AIFF"},
     {"public.audio", "public.data", "public.item", "public.content"}},
    {"public.midi-audio",
     {"mid", "midi", "smf", "kar"},
     {"audio/midi", "audio/x-midi"},
     {"Midi"},
     {"public.audio", "public.data", "public.item", "public.content"}},
};

enum class TagClass { Extension, MIME, OSType, Other };

// CFStringGetCStringPtr returns NULL when no direct UTF-8 pointer is available, and such a string
// is then treated as empty text.
std::string textOf(CFStringRef string) {
  const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return text != nullptr ? text : std::string();
}

// Compares byte by byte with tolower, after checking that the lengths match, so only single-byte
// letters fold.
bool equalIgnoringCase(const char* a, const std::string& b) {
  if (std::strlen(a) != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Extensions and MIME types are compared ignoring case, but four-character types are compared
// exactly, since "BMP " and "bmp " would be different types.
template <size_t N>
bool listHas(const char* const (&list)[N], const std::string& tag, bool ignoreCase) {
  for (const char* entry : list) {
    if (entry == nullptr) break;
    if (ignoreCase ? equalIgnoringCase(entry, tag) : tag == entry) return true;
  }
  return false;
}

// An empty conformance accepts any type. For example, "jpg" conforming to "public.image" finds
// public.jpeg, while "jpg" conforming to "public.audio" finds nothing and gets a dynamic
// identifier.
bool conforms(const KnownType& type, const std::string& identifier) {
  return identifier.empty() || identifier == type.identifier || listHas(type.conformsTo, identifier, false);
}

// A tag class outside the three known ones maps to Other, which never matches, so it always falls
// through to a dynamic identifier.
const KnownType* findKnown(TagClass tagClass, const std::string& tag, const std::string& conformingTo) {
  for (const KnownType& type : kKnownTypes) {
    bool matches = false;
    switch (tagClass) {
      case TagClass::Extension: matches = listHas(type.extensions, tag, true); break;
      case TagClass::MIME: matches = listHas(type.mimeTypes, tag, true); break;
      case TagClass::OSType: matches = listHas(type.osTypes, tag, false); break;
      case TagClass::Other: break;
    }
    if (matches && conforms(type, conformingTo)) return &type;
  }
  return nullptr;
}

// Identifiers allow letters, digits, '-' and '.': the question is written
// in lower-case base 32 so that it is kept exactly, case included.
void appendBase32(std::string& out, const std::string& bytes) {
  // Each byte adds 8 bits to the buffer and each 5 bits emit one letter. For "a" (0x61), the top 5
  // bits give 12, which is 'm'; the last 3 bits, shifted left by 2, give 4, which is 'e'. So "a"
  // becomes "me".
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
  uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      out += kAlphabet[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  // Only the low `bits` bits of buffer are ever read, so bits shifted past 32 are never needed.
  if (bits > 0) out += kAlphabet[(buffer << (5 - bits)) & 31];
}

// The question reads "tagclass=tag" or "tagclass=tag:conformance", with the class's own text, for
// example "public.filename-extension=xyz". It is then encoded after the "dyn.a" prefix.
std::string dynamicIdentifier(CFStringRef tagClass, const std::string& tag, const std::string& conformingTo) {
  std::string question = textOf(tagClass) + "=" + tag;
  if (!conformingTo.empty()) question += ":" + conformingTo;
  std::string identifier = "dyn.a";
  appendBase32(identifier, question);
  return identifier;
}

}  // namespace

extern "C" {

const CFStringRef kUTTagClassFilenameExtension = CFSTR("public.filename-extension");
const CFStringRef kUTTagClassMIMEType = CFSTR("public.mime-type");
const CFStringRef kUTTagClassOSType = CFSTR("com.apple.ostype");

CFStringRef UTTypeCreatePreferredIdentifierForTag(CFStringRef tagClass, CFStringRef tag, CFStringRef conformingTo) {
  // A missing class, a missing tag or an empty tag gives NULL rather than an identifier.
  if (tagClass == nullptr || tag == nullptr || CFStringGetLength(tag) == 0) return nullptr;
  TagClass kind = TagClass::Other;
  if (CFEqual(tagClass, kUTTagClassFilenameExtension)) {
    kind = TagClass::Extension;
  } else if (CFEqual(tagClass, kUTTagClassMIMEType)) {
    kind = TagClass::MIME;
  } else if (CFEqual(tagClass, kUTTagClassOSType)) {
    kind = TagClass::OSType;
  }
  const std::string tagText = textOf(tag);
  const std::string conformance = conformingTo != nullptr ? textOf(conformingTo) : std::string();
  if (const KnownType* known = findKnown(kind, tagText, conformance)) {
    // Both returns create a new string that the caller owns.
    return CFStringCreateWithCString(nullptr, known->identifier, kCFStringEncodingASCII);
  }
  return CFStringCreateWithCString(nullptr, dynamicIdentifier(tagClass, tagText, conformance).c_str(),
                                   kCFStringEncodingASCII);
}

CFStringRef UTCreateStringForOSType(OSType type) {
  // Zero gives an empty string. Otherwise any zero byte or byte of 0x80 or above gives NULL, so
  // only four printable-range ASCII bytes pass.
  if (type == 0) return CFStringCreateWithCString(nullptr, "", kCFStringEncodingASCII);
  // The most significant byte comes first, so 'BMP ' reads "BMP ".
  const UInt8 bytes[4] = {UInt8(type >> 24), UInt8(type >> 16), UInt8(type >> 8), UInt8(type)};
  for (UInt8 byte : bytes) {
    if (byte == 0 || byte >= 0x80) return nullptr;
  }
  return CFStringCreateWithBytes(nullptr, bytes, 4, kCFStringEncodingASCII, false);
}

}  // extern "C"
