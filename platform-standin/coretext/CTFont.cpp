// Fonts: family resolution through fontconfig, faces through FreeType, metrics.
#include "coretext/CTInternal.h"

#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>

#include <fontconfig/fontconfig.h>
#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace axoct {

AxoCFClass fontClass = AxoCFCppClass<CTFont>("CTFont");
AxoCFClass fontDescriptorClass = AxoCFCppClass<CTFontDescriptor>("CTFontDescriptor");

namespace {

// Used whenever a requested size is zero, negative or NaN.
constexpr CGFloat kDefaultSize = 12;
// Used when a name matches neither an alias nor an installed family.
constexpr const char* kFallbackFamily = "DejaVu Sans";

// One row of kAliases: a requested name and the installed family that replaces it.
struct Alias {
  const char* name;
  const char* family;
};

// Names the toolkits and descriptions use, pinned so that pictures do not
// depend on the machine's fontconfig rules.
constexpr Alias kAliases[] = {
    {"Helvetica", "Liberation Sans"},      {"Helvetica Neue", "Liberation Sans"},
    {"Arial", "Liberation Sans"},          {"Times", "Liberation Serif"},
    {"Times New Roman", "Liberation Serif"}, {"Courier", "Liberation Mono"},
    {"Courier New", "Liberation Mono"},    {"Monaco", "DejaVu Sans Mono"},
    {"Menlo", "DejaVu Sans Mono"},         {"Lucida Grande", "DejaVu Sans"},
    {"Symbol", "DejaVu Sans"},             {"Geneva", "DejaVu Sans"},
};

// Guards the installed-face list and loadFace's face cache. It is allocated once and never
// deleted, so it stays valid during program teardown.
std::mutex& cacheMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

// Short of memory, fontconfig and FreeType answer as if there were no fonts;
// the stand-in throws instead, as for any allocation of its own, and keeps no
// answer made from that.
[[noreturn]] void outOfMemory() { throw std::bad_alloc(); }

// Set when FreeType was refused a block on this thread.
thread_local bool freetypeOutOfMemory = false;

// Plain malloc that also sets a thread-local flag when it fails. loadFace checks that flag,
// because a FreeType driver can report a refused block as some other error.
void* freetypeAllocate(FT_Memory, long size) {
  void* const block = std::malloc(size_t(size));
  if (block == nullptr) freetypeOutOfMemory = true;
  return block;
}

void* freetypeReallocate(FT_Memory, long, long size, void* block) {
  void* const moved = std::realloc(block, size_t(size));
  if (moved == nullptr) freetypeOutOfMemory = true;
  return moved;
}

void freetypeFree(FT_Memory, void* block) { std::free(block); }

// One library serves the process, built with the allocation hooks above. Running out of memory
// throws, and a static initializer that throws is retried on the next call. Any other failure
// caches a null library for good, and loadFace then loads nothing.
FT_Library freetype() {
  static FT_MemoryRec_ memory{nullptr, &freetypeAllocate, &freetypeFree, &freetypeReallocate};
  static FT_Library library = [] {
    FT_Library made = nullptr;
    const FT_Error failed = FT_New_Library(&memory, &made);
    if (failed == FT_Err_Out_Of_Memory) outOfMemory();
    if (failed != 0) return FT_Library(nullptr);
    FT_Add_Default_Modules(made);
    FT_Set_Default_Properties(made);
    return made;
  }();
  return library;
}

// Byte-wise lowercasing, used for every case-insensitive name comparison in this file.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One face as fontconfig lists it: the file, the face index within that file, every family name in
// the order listed, and fontconfig's weight, slant and width.
struct FaceEntry {
  std::string file;
  int index;
  std::vector<std::string> families;
  std::string postScriptName;
  int weight, slant, width;
};

// Every installed scalable face, read once.
const std::vector<FaceEntry>& installedFaces() {
  // Built once and never freed. If building throws, the static stays uninitialized and the next
  // call lists the fonts again.
  static const std::vector<FaceEntry>* faces = [] {
    // Each of these fails only when fontconfig is refused memory.
    if (!FcInit()) outOfMemory();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, nullptr);
    FcFontSet* set = pattern && objects && FcPatternAddBool(pattern, FC_SCALABLE, FcTrue)
                         ? FcFontList(nullptr, pattern, objects)
                         : nullptr;
    if (set == nullptr) {
      if (objects) FcObjectSetDestroy(objects);
      if (pattern) FcPatternDestroy(pattern);
      outOfMemory();
    }
    auto* list = new std::vector<FaceEntry>;
    for (int i = 0; set && i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* file = nullptr;
      // Faces without a file, or (below) without any family name, are dropped. A missing index,
      // weight, slant or width defaults to 0, regular, roman or normal.
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      FaceEntry entry;
      entry.file = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(font, FC_INDEX, 0, &entry.index) != FcResultMatch) entry.index = 0;
      FcChar8* family = nullptr;
      for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k)
        entry.families.push_back(reinterpret_cast<const char*>(family));
      FcChar8* postScript = nullptr;
      if (FcPatternGetString(font, FC_POSTSCRIPT_NAME, 0, &postScript) == FcResultMatch)
        entry.postScriptName = reinterpret_cast<const char*>(postScript);
      if (FcPatternGetInteger(font, FC_WEIGHT, 0, &entry.weight) != FcResultMatch) entry.weight = FC_WEIGHT_REGULAR;
      if (FcPatternGetInteger(font, FC_SLANT, 0, &entry.slant) != FcResultMatch) entry.slant = FC_SLANT_ROMAN;
      if (FcPatternGetInteger(font, FC_WIDTH, 0, &entry.width) != FcResultMatch) entry.width = FC_WIDTH_NORMAL;
      if (entry.families.empty()) continue;
      list->push_back(entry);
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // A stable order, whatever order fontconfig lists them in.
    std::sort(list->begin(), list->end(), [](const FaceEntry& a, const FaceEntry& b) {
      // Ordering by file, then index, also settles ties in pickFace, which keeps the first entry
      // with the best score.
      return a.file != b.file ? a.file < b.file : a.index < b.index;
    });
    return list;
  }();
  return *faces;
}

// lowerFamily must already be lowercased; only the entry's names are lowered here.
bool entryHasFamily(const FaceEntry& entry, const std::string& lowerFamily) {
  for (const std::string& f : entry.families)
    if (lower(f) == lowerFamily) return true;
  return false;
}

// Demibold and heavier count as bold. Any slant other than roman, oblique included, counts as
// italic.
bool isBold(int weight) { return weight >= FC_WEIGHT_DEMIBOLD; }
bool isItalic(int slant) { return slant != FC_SLANT_ROMAN; }

// Returns the top of the unscaled outline's control box, in font units. It gives 0 when the
// character has no glyph or fails to load.
double unitsOfGlyphTop(FT_Face ft, uint32_t codePoint) {
  const FT_UInt glyph = FT_Get_Char_Index(ft, codePoint);
  if (glyph == 0 || FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE) != 0) return 0;
  FT_BBox box;
  FT_Outline_Get_CBox(&ft->glyph->outline, &box);
  return double(box.yMax);
}

// False when the file cannot be read; throws std::bad_alloc short of memory.
bool readFontFile(const std::string& path, std::vector<FT_Byte>& bytes) {
  // Running out of memory while opening throws. Any other open failure, a non-regular or empty
  // file, a read error or an early end of file returns false.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOMEM) outOfMemory();
  if (fd < 0) return false;
  struct stat info {};
  bool whole = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  try {
    // resize may throw bad_alloc, so the descriptor is closed before rethrowing.
    if (whole) bytes.resize(size_t(info.st_size));
  } catch (...) {
    ::close(fd);
    throw;
  }
  for (size_t done = 0; whole && done < bytes.size();) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    // Interrupted reads are retried. A zero-byte read before the buffer fills ends the loop with
    // whole false.
    if (got < 0 && errno == EINTR) continue;
    whole = got > 0;
    if (got > 0) done += size_t(got);
  }
  ::close(fd);
  return whole;
}

const Face* loadFace(const FaceEntry& entry, const std::string& family) {
  // Keyed by file and face index, and used only while callers hold cacheMutex. Failures are not
  // stored, so they are retried on the next request. A cached face keeps the family it was first
  // loaded with, whatever later callers pass.
  static auto* faces = new std::map<std::pair<std::string, int>, Face*>;
  const auto key = std::make_pair(entry.file, entry.index);
  const auto found = faces->find(key);
  if (found != faces->end()) return found->second;
  FT_Library library = freetype();
  if (!library) return nullptr;
  // Read here rather than by FreeType, which answers a file it could not read
  // (short of memory) as one of no known format.
  std::vector<FT_Byte> bytes;
  if (!readFontFile(entry.file, bytes)) return nullptr;
  FT_Face ft = nullptr;
  // Cleared first so the flag reflects only this load.
  freetypeOutOfMemory = false;
  const FT_Error failed = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), entry.index, &ft);
  // Refused memory, each of its drivers may give up as for a file it does not know.
  if (failed != 0 && (failed == FT_Err_Out_Of_Memory || freetypeOutOfMemory)) outOfMemory();
  if (failed != 0) return nullptr;
  // A cairo face that cannot be made counts as an allocation failure: both faces are released and
  // bad_alloc is thrown.
  cairo_font_face_t* const cairoFace = cairo_ft_font_face_create_for_ft_face(ft, 0);
  if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cairoFace);
    FT_Done_Face(ft);
    outOfMemory();
  }
  Face* face = new Face;
  face->file = entry.file;
  face->index = entry.index;
  face->family = family;
  face->postScriptName = entry.postScriptName;
  face->bold = isBold(entry.weight);
  face->italic = isItalic(entry.slant);
  face->ft = ft;
  face->fileBytes = std::move(bytes);  // the face reads them from where they are
  face->cairoFace = cairoFace;
  // Metrics stay in font units. Zero units per em is treated as 1000.
  face->unitsPerEm = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
  face->ascender = ft->ascender;
  // Stored positive: a descender of -500 gives 500.
  face->descender = -double(ft->descender);
  // Leading beyond ascender plus descender, never negative. Example: ascender 1900, descender -500
  // and height 2500 give 2500 - 2400 = 100.
  face->lineGap = std::max(0.0, double(ft->height) - (double(ft->ascender) - double(ft->descender)));
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  // Cap and x heights come from OS/2 only at version 2 or later, since earlier versions lack those
  // fields. Version 0xFFFF is treated as having none. Missing or zero values fall back to
  // measuring H and x.
  const bool hasHeights = os2 && os2->version >= 2 && os2->version != 0xFFFF;
  face->capHeight = hasHeights && os2->sCapHeight > 0 ? os2->sCapHeight : unitsOfGlyphTop(ft, 'H');
  face->xHeight = hasHeights && os2->sxHeight > 0 ? os2->sxHeight : unitsOfGlyphTop(ft, 'x');
  face->underlinePosition = ft->underline_position;
  // A thickness of zero or less falls back to a twentieth of the em.
  face->underlineThickness = ft->underline_thickness > 0 ? ft->underline_thickness : face->unitsPerEm / 20;
  faces->emplace(key, face);
  return face;
}

// The installed family a requested name stands for; `known` tells whether
// it named one (rather than getting the fallback).
std::string familyFor(const std::string& name, bool* known = nullptr) {
  // The lookup ignores case, and aliases win over installed families. "helvetica" yields
  // Liberation Sans even where a Helvetica family is installed. An installed match returns that
  // family's own spelling.
  const std::string wanted = lower(name);
  if (known) *known = true;
  for (const Alias& alias : kAliases)
    if (lower(alias.name) == wanted) return alias.family;
  for (const FaceEntry& entry : installedFaces())
    for (const std::string& f : entry.families)
      if (lower(f) == wanted) return f;
  if (known) *known = false;
  return kFallbackFamily;
}

struct StyleSuffix {
  const char* suffix;
  bool bold, italic;
};

// Face names such as "Helvetica-Bold": a family and its style.
constexpr StyleSuffix kStyleSuffixes[] = {
    {"-BoldItalic", true, true}, {"-BoldOblique", true, true}, {"-Bold", true, false},
    {"-Italic", false, true},    {"-Oblique", false, true},    {"-Regular", false, false},
    {"-Roman", false, false},
};

// The lowest score wins. A mismatched trait costs 100000, an italic mismatch a further 1000, and
// distance from the bold or regular weight decides the rest. So, without a match, the right slant
// beats the right weight class. Example: asking for bold, Bold scores 0 and Black scores its gap
// from bold. With exact set, mismatches are skipped, and a family lacking the style gives null.
const Face* pickFace(const std::string& family, bool bold, bool italic, bool exact) {
  const std::string wanted = lower(family);
  std::vector<const FaceEntry*> members;
  for (const FaceEntry& entry : installedFaces())
    if (entryHasFamily(entry, wanted)) members.push_back(&entry);
  // Condensed and expanded cuts only when the family has no normal width.
  const bool anyNormal = std::any_of(members.begin(), members.end(),
                                     [](const FaceEntry* e) { return e->width == FC_WIDTH_NORMAL; });
  const int targetWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  const FaceEntry* best = nullptr;
  int bestScore = 0;
  for (const FaceEntry* e : members) {
    if (anyNormal && e->width != FC_WIDTH_NORMAL) continue;
    const bool traitsMatch = isBold(e->weight) == bold && isItalic(e->slant) == italic;
    if (exact && !traitsMatch) continue;
    const int score = (traitsMatch ? 0 : 100000) + std::abs(e->weight - targetWeight) +
                      (isItalic(e->slant) == italic ? 0 : 1000);
    if (!best || score < bestScore) {
      best = e;
      bestScore = score;
    }
  }
  // The face is loaded under the caller's family name. That name sticks only if this file and
  // index are not cached yet.
  return best ? loadFace(*best, family) : nullptr;
}

// A null face gives a null font, so callers can pass lookup results straight through.
CTFont* makeFont(const Face* face, CGFloat size) {
  if (!face) return nullptr;
  CTFont* font = AxoCFNew<CTFont>(fontClass);
  font->face = face;
  font->size = size > 0 ? size : kDefaultSize;
  return font;
}

// Returns an owned CFString, or null if the text does not convert from UTF-8.
CFStringRef makeString(const std::string& text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

}  // namespace

// 0 means the face has no glyph for this code point.
unsigned Face::glyphFor(uint32_t codePoint) const { return FT_Get_Char_Index(ft, codePoint); }

// Unscaled advance in font units; 0 when FreeType cannot report one.
double Face::advanceUnits(unsigned glyph) const {
  FT_Fixed advance = 0;
  if (FT_Get_Advance(ft, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return double(advance);
}

// Aliases and the fallback family apply here. Traits are matched as closely as the family allows
// unless exact is set.
const Face* resolveFace(const std::string& name, bool bold, bool italic, bool exact) {
  std::lock_guard<std::mutex> lock(cacheMutex());
  return pickFace(familyFor(name), bold, italic, exact);
}

// Takes the family name as given, with no alias or fallback, and requires exact traits.
const Face* faceOfFamily(const std::string& family, bool bold, bool italic) {
  std::lock_guard<std::mutex> lock(cacheMutex());
  return pickFace(family, bold, italic, true);
}

// Matches the PostScript name exactly, case included. The face is loaded under its first listed
// family.
const Face* faceByPostScriptName(const std::string& name) {
  std::lock_guard<std::mutex> lock(cacheMutex());
  for (const FaceEntry& entry : installedFaces())
    if (entry.postScriptName == name) return loadFace(entry, entry.families.front());
  return nullptr;
}

const Face* fallbackFace() {
  // Resolved once and kept, even if null. resolveFace locks cacheMutex, so the first call must not
  // be made while holding it.
  static const Face* face = resolveFace(kFallbackFamily, false, false, false);
  return face;
}

std::string utf8Of(CFStringRef string) {
  if (!string) return std::string();
  if (const char* direct = CFStringGetCStringPtr(string, kCFStringEncodingUTF8)) return direct;
  // One extra byte holds the terminator. Because the maximum size can overshoot, the buffer is cut
  // at the first NUL afterwards.
  const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::string buffer(size_t(size), '\0');
  if (!CFStringGetCString(string, &buffer[0], size, kCFStringEncodingUTF8)) return std::string();
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace axoct

using namespace axoct;

const CFStringRef kCTFontNameAttribute = CFSTR("NSFontNameAttribute");
const CFStringRef kCTFontFamilyNameAttribute = CFSTR("NSFontFamilyAttribute");
const CFStringRef kCTFontSizeAttribute = CFSTR("NSFontSizeAttribute");

CFTypeID CTFontGetTypeID(void) { return AxoCFRegisterClass(&fontClass); }
CFTypeID CTFontDescriptorGetTypeID(void) { return AxoCFRegisterClass(&fontDescriptorClass); }

CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform* matrix) {
  if (!name) return nullptr;
  if (matrix) {
    AxoStandinFault(__func__, "font matrices are not supported");
    return nullptr;
  }
  // Tried in order: an exact PostScript name, then a style suffix on a known family, then the
  // whole name as a family. Example: "Helvetica-Bold" becomes Liberation Sans bold. A name whose
  // family is unknown or lacks the style ends in the whole-name lookup, usually the regular
  // fallback face.
  const std::string requested = utf8Of(name);
  if (const Face* face = faceByPostScriptName(requested)) return makeFont(face, size);
  for (const StyleSuffix& style : kStyleSuffixes) {
    const size_t length = std::char_traits<char>::length(style.suffix);
    // Requires a non-empty part before the suffix; the suffix comparison ignores case.
    if (requested.size() <= length || lower(requested.substr(requested.size() - length)) != lower(style.suffix))
      continue;
    bool known = false;
    const std::string family = familyFor(requested.substr(0, requested.size() - length), &known);
    // Only the first matching suffix is tried. An unknown family or a missing style both fall
    // through to the whole-name lookup.
    if (!known) break;
    if (const Face* face = faceOfFamily(family, style.bold, style.italic)) return makeFont(face, size);
    break;
  }
  return makeFont(resolveFace(requested, false, false, false), size);
}

CTFontRef CTFontCreateWithFontDescriptor(CTFontDescriptorRef descriptor, CGFloat size,
                                         const CGAffineTransform* matrix) {
  if (!descriptor) return nullptr;
  if (matrix) {
    AxoStandinFault(__func__, "font matrices are not supported");
    return nullptr;
  }
  // A non-positive size takes the descriptor's, and makeFont turns a size that is still
  // non-positive into 12.
  return makeFont(descriptor->face, size > 0 ? size : descriptor->size);
}

CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                             CTFontSymbolicTraits value, CTFontSymbolicTraits mask) {
  if (!font) return nullptr;
  if (matrix) {
    AxoStandinFault(__func__, "font matrices are not supported");
    return nullptr;
  }
  const CTFontSymbolicTraits current = CTFontGetSymbolicTraits(font);
  // Bits inside mask come from value; the rest stay as they are. Example: bold italic with value 0
  // and mask kCTFontItalicTrait asks for bold roman. The search is exact within the same family,
  // so a missing style returns null.
  const CTFontSymbolicTraits wanted = (current & ~mask) | (value & mask);
  const Face* face =
      faceOfFamily(font->face->family, (wanted & kCTFontBoldTrait) != 0, (wanted & kCTFontItalicTrait) != 0);
  return makeFont(face, size > 0 ? size : font->size);
}

CTFontDescriptorRef CTFontCopyFontDescriptor(CTFontRef font) {
  if (!font) return nullptr;
  CTFontDescriptor* descriptor = AxoCFNew<CTFontDescriptor>(fontDescriptorClass);
  descriptor->face = font->face;
  descriptor->size = font->size;
  return descriptor;
}

// Unlike CTFontCreateWithName, this parses no style suffix. The size is kept as given and replaced
// only when a font is made.
CTFontDescriptorRef CTFontDescriptorCreateWithNameAndSize(CFStringRef name, CGFloat size) {
  if (!name) return nullptr;
  const std::string text = utf8Of(name);
  const Face* face = faceByPostScriptName(text);
  if (!face) face = resolveFace(text, false, false, false);
  if (!face) return nullptr;
  CTFontDescriptor* descriptor = AxoCFNew<CTFontDescriptor>(fontDescriptorClass);
  descriptor->face = face;
  descriptor->size = size;
  return descriptor;
}

// Returns a new object the caller must release, or null for other attributes. The size comes back
// as a 64-bit float number.
CFTypeRef CTFontDescriptorCopyAttribute(CTFontDescriptorRef descriptor, CFStringRef attribute) {
  if (!descriptor || !attribute) return nullptr;
  if (CFEqual(attribute, kCTFontNameAttribute)) return makeString(descriptor->face->postScriptName);
  if (CFEqual(attribute, kCTFontFamilyNameAttribute)) return makeString(descriptor->face->family);
  if (CFEqual(attribute, kCTFontSizeAttribute)) {
    const double size = descriptor->size;
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &size);
  }
  return nullptr;
}

CFStringRef CTFontCopyFamilyName(CTFontRef font) { return font ? makeString(font->face->family) : nullptr; }
CFStringRef CTFontCopyPostScriptName(CTFontRef font) {
  return font ? makeString(font->face->postScriptName) : nullptr;
}

// Only the bold and italic bits are ever set.
CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font) {
  if (!font) return 0;
  const CTFontSymbolicTraits bold = font->face->bold ? kCTFontBoldTrait : 0u;
  const CTFontSymbolicTraits italic = font->face->italic ? kCTFontItalicTrait : 0u;
  return bold | italic;
}

CGFloat CTFontGetSize(CTFontRef font) { return font ? font->size : 0; }
// Each metric is the face's font-unit value times the font's scale(). Descent comes out positive
// because the face stores it negated.
CGFloat CTFontGetAscent(CTFontRef font) { return font ? font->face->ascender * font->scale() : 0; }
CGFloat CTFontGetDescent(CTFontRef font) { return font ? font->face->descender * font->scale() : 0; }
CGFloat CTFontGetLeading(CTFontRef font) { return font ? font->face->lineGap * font->scale() : 0; }
CGFloat CTFontGetCapHeight(CTFontRef font) { return font ? font->face->capHeight * font->scale() : 0; }
CGFloat CTFontGetXHeight(CTFontRef font) { return font ? font->face->xHeight * font->scale() : 0; }
CGFloat CTFontGetUnderlinePosition(CTFontRef font) {
  return font ? font->face->underlinePosition * font->scale() : 0;
}
CGFloat CTFontGetUnderlineThickness(CTFontRef font) {
  return font ? font->face->underlineThickness * font->scale() : 0;
}

bool CTFontGetGlyphsForCharacters(CTFontRef font, const UniChar* characters, CGGlyph* glyphs, CFIndex count) {
  if (!font || !characters || !glyphs || count < 0) return false;
  bool all = true;
  for (CFIndex i = 0; i < count; ++i) {
    // A high surrogate followed by a low one forms one code point. Example: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is looked up as it stands.
    uint32_t codePoint = characters[i];
    const bool pair = codePoint >= 0xD800 && codePoint < 0xDC00 && i + 1 < count && characters[i + 1] >= 0xDC00 &&
                      characters[i + 1] < 0xE000;
    if (pair) codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (characters[i + 1] - 0xDC00);
    const unsigned glyph = font->face->glyphFor(codePoint);
    glyphs[i] = CGGlyph(glyph);
    all = all && glyph != 0;
    // The low surrogate's slot gets 0, which keeps glyphs aligned with characters without making
    // the result false. Every slot is written even when some glyph is missing.
    if (pair) glyphs[++i] = 0;
  }
  return all;
}

double CTFontGetAdvancesForGlyphs(CTFontRef font, CTFontOrientation orientation, const CGGlyph* glyphs,
                                  CGSize* advances, CFIndex count) {
  // advances may be null to get only the total.
  if (!font || !glyphs || count < 0) return 0;
  if (orientation == kCTFontOrientationVertical) {
    AxoStandinFault(__func__, "vertical advances are not supported");
    return 0;
  }
  double total = 0;
  for (CFIndex i = 0; i < count; ++i) {
    // Each advance is horizontal with zero height; the return is their sum.
    const double advance = font->face->advanceUnits(glyphs[i]) * font->scale();
    if (advances) advances[i] = CGSizeMake(advance, 0);
    total += advance;
  }
  return total;
}

CFArrayRef CTFontManagerCopyAvailableFontFamilyNames(void) {
  // The set sorts the names and drops duplicates. Each face adds only its first family, and alias
  // names are listed too.
  std::set<std::string> names;
  {
    std::lock_guard<std::mutex> lock(cacheMutex());
    for (const FaceEntry& entry : installedFaces()) names.insert(entry.families.front());
  }
  for (const Alias& alias : kAliases) names.insert(alias.name);
  std::vector<CFStringRef> strings;
  for (const std::string& name : names)
    if (CFStringRef s = makeString(name)) strings.push_back(s);
  // With kCFTypeArrayCallBacks the array retains each string, so the local references can be
  // released right after.
  CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, reinterpret_cast<const void**>(strings.data()),
                                   CFIndex(strings.size()), &kCFTypeArrayCallBacks);
  for (CFStringRef s : strings) CFRelease(s);
  return array;
}
