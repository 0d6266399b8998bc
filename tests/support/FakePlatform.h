// A platform for core tests without pixels: fonts with set metrics whose
// painter records into a RecordingDrawContext, strings, and bitmaps over an
// in-memory buffer that load from a table of named resources.
#pragma once

#include "lattice/core/IPlatformBitmap.h"
#include "lattice/core/IPlatformFont.h"
#include "lattice/core/PlatformFactory.h"

#include <map>
#include <string>
#include <vector>

namespace LatticeTest {

using namespace Lattice;

struct FakePlatformSettings
{
    double capHeightPerPoint = 0.7;   // cap height = size x this (0: no cap height)
    double charWidth = 6;             // stringWidth = characters x this
    bool failFonts = false;           // no font can be made
    int32 pixelFormat = IPlatformBitmapPixelAccess::kARGB;
};

class FakePlatformString : public IPlatformString
{
public:
    explicit FakePlatformString(UTF8StringPtr text) { setUTF8String(text); }
    void setUTF8String(UTF8StringPtr text) override
    {
        hasText = text != nullptr;
        value = text ? text : "";
    }
    bool hasText = false;
    std::string value;
};

class FakePlatformFont : public IPlatformFont, public IFontPainter
{
public:
    FakePlatformFont(UTF8StringPtr name, CCoord size, int32 style);

    double ascent() const override { return size * 0.8; }
    double descent() const override { return size * 0.2; }
    double leading() const override { return 0; }
    double capHeight() const override;
    IFontPainter* painter() override { return this; }

    void drawString(CDrawContext* context, const CString& string, const CPoint& point, bool antialias) override;
    CCoord stringWidth(CDrawContext* context, const CString& string, bool antialias) override;

    std::string name;
    CCoord size;
    int32 style;
};

class FakePlatformBitmap : public IPlatformBitmap
{
public:
    explicit FakePlatformBitmap(const CPoint* size);

    bool load(const ResourceDescription& description) override;
    const CPoint& size() const override { return bitmapSize; }
    IPlatformBitmapPixelAccess* createPixelAccess(bool alphaPremultiplied) override;

    CPoint bitmapSize;
    int32 rowBytes = 0;
    std::vector<uint8_t> pixels;
    bool hasBuffer = false;    // made with a size or loaded; answers pixel accesses even when empty
    int accessCount = 0;       // pixel accesses made
};

// Installs the fake platform for its life and puts the previous one back.
class FakePlatformScope
{
public:
    FakePlatformScope();
    ~FakePlatformScope();
    FakePlatformScope(const FakePlatformScope&) = delete;
    FakePlatformScope& operator=(const FakePlatformScope&) = delete;

    static FakePlatformSettings& settings();
    // A resource the fake bitmap loads: by number or by name, of a size.
    static void addResource(int32 id, CCoord width, CCoord height);
    static void addResource(const std::string& name, CCoord width, CCoord height);
    // Platform objects alive right now (created minus destroyed).
    static int liveFonts();
    static int liveBitmaps();

private:
    PlatformFactory previous;
};

} // namespace LatticeTest
