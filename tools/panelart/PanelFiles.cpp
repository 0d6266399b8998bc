// PanelArt: writing the pictures. PNGs keep their alpha (cairo writes an
// ARGB surface as an RGBA PNG); BMPs are the classic 24-bit form that every
// reader takes: BITMAPINFOHEADER, bottom-up rows padded to four bytes.
#include "tools/panelart/PanelArt.h"

#include <cstdio>
#include <vector>

namespace PanelArt {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelsPerMetre = 2835;   // 72 dots per inch

} // namespace

bool writePNG(Canvas& canvas, const std::string& path)
{
    cairo_surface_flush(canvas.surface());
    return cairo_surface_write_to_png(canvas.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool writeBMP(Canvas& canvas, const std::string& path)
{
    cairo_surface_flush(canvas.surface());
    const uint32_t width = static_cast<uint32_t>(canvas.width());
    const uint32_t height = static_cast<uint32_t>(canvas.height());
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * height;

    std::vector<uint8_t> out;
    out.reserve(kFileHeaderSize + kInfoHeaderSize + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, kFileHeaderSize + kInfoHeaderSize + pixelBytes);
    put32(out, 0);
    put32(out, kFileHeaderSize + kInfoHeaderSize);
    put32(out, kInfoHeaderSize);
    put32(out, width);
    put32(out, height);   // positive: bottom-up
    put16(out, 1);        // planes
    put16(out, 24);       // bits a pixel
    put32(out, 0);        // no compression
    put32(out, pixelBytes);
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    put32(out, 0);
    put32(out, 0);
    for (int y = canvas.height() - 1; y >= 0; --y) {
        const uint32_t* row = canvas.row(y);
        // Premultiplied components are the colour over black.
        for (uint32_t x = 0; x < width; ++x) {
            out.push_back(static_cast<uint8_t>(row[x]));
            out.push_back(static_cast<uint8_t>(row[x] >> 8));
            out.push_back(static_cast<uint8_t>(row[x] >> 16));
        }
        for (uint32_t pad = width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

} // namespace PanelArt
