// A valid PNG of black pixels (1-bit grey) in a few bytes per thousand rows:
// a decompression bomb, as a reader meets one, made without a compressor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AxoTest {

inline std::vector<uint8_t> blackPNG(uint32_t width, uint32_t height)
{
    auto crc32 = [](const uint8_t* data, size_t size) {
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < size; ++i) {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xFFFFFFFFu;
    };
    auto bigEndian = [](std::vector<uint8_t>& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(value >> shift));
    };
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        bigEndian(png, uint32_t(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        bigEndian(png, crc32(body.data(), body.size()));
    };
    std::vector<uint8_t> header;
    bigEndian(header, width);
    bigEndian(header, height);
    header.insert(header.end(), {1, 0, 0, 0, 0});   // 1-bit grey, no interlace
    chunk("IHDR", header);

    // Every byte of the rows (filter bytes included) is 0: one fixed-code
    // block of a literal 0 and copies of 258 bytes from one back.
    const uint64_t rawBytes = uint64_t(height) * (1 + (uint64_t(width) + 7) / 8);
    std::vector<uint8_t> zlib = {0x78, 0x01};
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t value, int length) {   // least significant bit first
        for (int i = 0; i < length; ++i) {
            bits |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                zlib.push_back(uint8_t(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    auto code = [&](uint32_t value, int length) {   // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i)
            put((value >> i) & 1u, 1);
    };
    put(1, 1);              // final block
    put(1, 2);              // fixed codes
    code(0x30, 8);          // literal 0
    uint64_t left = rawBytes - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8);      // length 258
        code(0, 5);         // distance 1
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7);             // end of block
    if (count > 0)
        zlib.push_back(uint8_t(bits));
    bigEndian(zlib, uint32_t(rawBytes % 65521) << 16 | 1u);   // Adler-32 of zeros
    chunk("IDAT", zlib);
    chunk("IEND", {});
    return png;
}

} // namespace AxoTest
