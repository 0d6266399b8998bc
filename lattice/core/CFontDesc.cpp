/*
 * Holds font descriptions as an owned copy of the name plus size and style, and creates the
 * platform font from them only when it is first asked for. Each setter that changes the
 * description drops the cached platform font, so the next platformFont call builds a matching one;
 * fontPainter goes through the same path. CString pairs a text pointer with a platform string that
 * setText keeps in step. CUtf8Iterator walks a string by UTF-8 lead bytes and jumps to the end on
 * a byte it cannot step over.
 */
#include "lattice/core/CFontDesc.h"

#include "lattice/core/CString.h"
#include "lattice/core/IPlatformFont.h"

#include <cstring>

namespace Lattice {

char* copyUTF8Text(UTF8StringPtr text)
{
    // Null gives null; otherwise the copy includes the terminating zero, so a two-character name
    // allocates and copies 3 bytes.
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* const copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// ---------------------------------------------------------------------------
// CFontDesc
// ---------------------------------------------------------------------------
CFontDesc::CFontDesc(UTF8StringPtr initialName, const CCoord& initialSize, const int32 initialStyle)
: size(initialSize), style(initialStyle)
{
    name = copyUTF8Text(initialName);
}

CFontDesc::~CFontDesc()
{
    freePlatformFont();
    delete[] name;
}

CBaseObject* CFontDesc::clone() const
{
    return new CFontDesc(name, size, style);
}

void CFontDesc::setName(UTF8StringPtr newName)
{
    // Equal text returns before copying, so the platform font is kept; a null old or new name
    // always goes on and drops it.
    if (newName && name && std::strcmp(newName, name) == 0)
        return;
    // Copied before the old buffer is freed, so a newName pointing into that buffer is still read
    // intact.
    char* const copy = copyUTF8Text(newName);
    delete[] name;
    name = copy;
    freePlatformFont();
}

void CFontDesc::setSize(CCoord newSize)
{
    size = newSize;
    freePlatformFont();
}

void CFontDesc::setStyle(int32 newStyle)
{
    style = newStyle;
    freePlatformFont();
}

IPlatformFont* CFontDesc::platformFont()
{
    if (font)
        return font;
    // A nameless description has no font to make; it draws nothing and measures 0.
    if (!name)
        return nullptr;
    // A failed create leaves font null, so the next call tries again.
    font = IPlatformFont::create(name, size, style);
    return font;
}

IFontPainter* CFontDesc::fontPainter()
{
    IPlatformFont* const platform = platformFont();
    return platform ? platform->painter() : nullptr;
}

// setSize always drops the platform font, so after assign none is cached.
CFontDesc& CFontDesc::assign(const CFontDesc& other)
{
    setName(other.name);
    setSize(other.size);
    setStyle(other.style);
    return *this;
}

bool CFontDesc::equals(const CFontDesc& other) const
{
    // Two nameless descriptions count as equal names.
    const bool sameName = (!name && !other.name) || (name && other.name && std::strcmp(name, other.name) == 0);
    return sameName && size == other.size && style == other.style;
}

void CFontDesc::freePlatformFont()
{
    if (!font)
        return;
    font->release();
    font = nullptr;
}

// ---------------------------------------------------------------------------
// CString
// ---------------------------------------------------------------------------
CString::CString(UTF8StringPtr initialText) : text(initialText)
{
    // The text pointer is stored as given, not copied.
    platformString = IPlatformString::createWithUTF8String(initialText);
}

CString::~CString()
{
    if (platformString)
        platformString->release();
}

void CString::setText(UTF8StringPtr newText)
{
    text = newText;
    if (platformString)
        platformString->setUTF8String(newText);
}

// ---------------------------------------------------------------------------
// CUtf8Iterator
// ---------------------------------------------------------------------------
CUtf8Iterator::CUtf8Iterator(const std::string& s) : string(s)
{
    current = begin();
}

const uint8_t* CUtf8Iterator::next()
{
    if (!current)
        return nullptr;
    const uint8_t* const last = end();
    // At the end the iterator stays put and keeps returning the end.
    if (current >= last)
        return current;
    const uint8_t lead = *current;
    size_t step = 0;
    if (lead < 0x80)
        step = 1;
    else if (lead >= 0xC0 && lead <= 0xDF)
        step = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        step = 3;
    else if (lead >= 0xF0 && lead <= 0xF7)
        step = 4;
    else if (lead >= 0xF8 && lead <= 0xFD)
        step = 5;
    // Example: lead 0xE0 asks for 3 bytes; with only 2 left the iterator jumps to the end instead
    // of stepping past it.
    const size_t remaining = size_t(last - current);
    // A continuation byte or an invalid lead, or a sequence cut off by the end.
    if (step == 0 || step > remaining)
        current = last;
    else
        current += step;
    return current;
}

} // namespace Lattice
