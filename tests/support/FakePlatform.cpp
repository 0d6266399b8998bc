/*
 * Fake platform objects for core tests. The scope copies the platform factory, replaces its
 * bitmap, font and string creators with the ones here, and puts the previous factory back when it
 * ends. Fonts measure and draw by the shared settings, and they draw only by handing their text to
 * a RecordingDrawContext. Bitmaps hold a zeroed buffer, sized either directly or from the resource
 * table that addResource fills. File-level counters track live fonts and bitmaps across all
 * scopes, while the settings and the resource table are reset when a scope ends.
 */
#include "tests/support/FakePlatform.h"

#include "lattice/core/CFontDesc.h"
#include "lattice/core/CString.h"
#include "lattice/core/LatticeGlobals.h"
#include "tests/support/StandardFonts.h"
#include "tests/support/RecordingDrawContext.h"

#include <cstring>

namespace LatticeTest {

namespace {
FakePlatformSettings gSettings;
std::map<std::string, CPoint> gResources;
// The Counted subclasses raise these in their constructors and lower them in their destructors. No
// scope resets them, so a test compares the values before and after.
int gLiveFonts = 0;
int gLiveBitmaps = 0;

// Uses the same key form as addResource: integer id 7 becomes "#7", and a string id is used as it
// is.
std::string resourceKey(const ResourceDescription& d)
{
    if (d.type == ResourceDescription::kIntegerType)
        return "#" + std::to_string(d.u.id);
    if (d.type == ResourceDescription::kStringType && d.u.name)
        return d.u.name;
    return std::string();
}

const std::string* textOf(const CString& string)
{
    const auto* platform = dynamic_cast<const FakePlatformString*>(string.getPlatformString());
    return platform && platform->hasText ? &platform->value : nullptr;
}

class FakePixelAccess : public IPlatformBitmapPixelAccess
{
public:
    // Holds a reference on the bitmap for as long as the access lives and drops it in the
    // destructor.
    explicit FakePixelAccess(FakePlatformBitmap* b) : bitmap(b) { bitmap->retain(); }
    ~FakePixelAccess() override { bitmap->release(); }
    uint8_t* address() const override { return bitmap->pixels.data(); }
    int32 bytesPerRow() const override { return bitmap->rowBytes; }
    int32 pixelFormat() const override { return gSettings.pixelFormat; }

private:
    FakePlatformBitmap* bitmap;
};

struct CountedFont : FakePlatformFont
{
    CountedFont(UTF8StringPtr n, CCoord s, int32 st) : FakePlatformFont(n, s, st) { ++gLiveFonts; }
    ~CountedFont() override { --gLiveFonts; }
};

struct CountedBitmap : FakePlatformBitmap
{
    explicit CountedBitmap(const CPoint* s) : FakePlatformBitmap(s) { ++gLiveBitmaps; }
    ~CountedBitmap() override { --gLiveBitmaps; }
};

IPlatformBitmap* createBitmap(const CPoint* size)
{
    return new CountedBitmap(size);
}

IPlatformFont* createFont(UTF8StringPtr name, const CCoord& size, const int32& style)
{
    // With failFonts set or a null name, no font is made and the factory answers null.
    if (gSettings.failFonts || !name)
        return nullptr;
    return new CountedFont(name, size, style);
}

IPlatformString* createString(UTF8StringPtr text)
{
    return new FakePlatformString(text);
}
} // namespace

FakePlatformFont::FakePlatformFont(UTF8StringPtr n, CCoord s, int32 st) : name(n ? n : ""), size(s), style(st)
{
}

double FakePlatformFont::capHeight() const
{
    return size * gSettings.capHeightPerPoint;
}

void FakePlatformFont::drawString(CDrawContext* context, const CString& string, const CPoint& point, bool antialias)
{
    const std::string* const text = textOf(string);
    auto* const recorder = dynamic_cast<RecordingDrawContext*>(context);
    if (!text || !recorder)
        return;
    recorder->recordString(*text, point, antialias);
}

CCoord FakePlatformFont::stringWidth(CDrawContext*, const CString& string, bool)
{
    const std::string* const text = textOf(string);
    // The width is the byte count times charWidth, so "abc" at the default 6 gives 18. A
    // multi-byte UTF-8 character counts once per byte.
    return text ? CCoord(text->size()) * gSettings.charWidth : 0;
}

FakePlatformBitmap::FakePlatformBitmap(const CPoint* size)
{
    if (!size)
        return;
    bitmapSize = *size;
    hasBuffer = true;
    // Each row is 4 bytes per pixel, rounded up to a multiple of 16: width 10 needs 40 bytes and
    // is padded to 48.
    rowBytes = (int32(size->x) * 4 + 15) & ~15;
    pixels.assign(size_t(rowBytes) * size_t(size->y), 0);
}

bool FakePlatformBitmap::load(const ResourceDescription& description)
{
    // Refuses a second load, and a load into a bitmap made with a nonzero size. A zero size leaves
    // pixels empty, so such a bitmap can still load.
    if (!pixels.empty())
        return false;
    const auto found = gResources.find(resourceKey(description));
    if (found == gResources.end())
        return false;
    const CPoint size = found->second;
    bitmapSize = size;
    hasBuffer = true;
    rowBytes = (int32(size.x) * 4 + 15) & ~15;
    pixels.assign(size_t(rowBytes) * size_t(size.y), 0);
    return true;
}

IPlatformBitmapPixelAccess* FakePlatformBitmap::createPixelAccess(bool)
{
    // Only a bitmap made with a size, or one that has loaded, hands out an access. accessCount
    // lets a test see how many accesses were made.
    if (!hasBuffer)
        return nullptr;
    ++accessCount;
    return new FakePixelAccess(this);
}

FakePlatformScope::FakePlatformScope()
{
    // Starts from a copy of the current factory and overrides only three creators, so every other
    // creator stays as it was.
    PlatformFactory factory = platformFactory();
    factory.createBitmap = createBitmap;
    factory.createFont = createFont;
    factory.createString = createString;
    previous = setPlatformFactory(factory);
    gSettings = FakePlatformSettings();
    freeStandardPlatformFonts();
}

FakePlatformScope::~FakePlatformScope()
{
    // Fonts are freed while the fake factory is still installed, before the previous factory
    // returns.
    freeStandardPlatformFonts();
    setPlatformFactory(previous);
    gResources.clear();
    gSettings = FakePlatformSettings();
}

FakePlatformSettings& FakePlatformScope::settings()
{
    return gSettings;
}

void FakePlatformScope::addResource(int32 id, CCoord width, CCoord height)
{
    gResources["#" + std::to_string(id)] = CPoint(width, height);
}

void FakePlatformScope::addResource(const std::string& name, CCoord width, CCoord height)
{
    gResources[name] = CPoint(width, height);
}

int FakePlatformScope::liveFonts()
{
    return gLiveFonts;
}

int FakePlatformScope::liveBitmaps()
{
    return gLiveBitmaps;
}

} // namespace LatticeTest
