#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <ImageIO/ImageIO.h>

#include <gtest/gtest.h>

#include "FixtureWriter.h"
#include "tests/support/BlackPNG.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Pixel = std::array<int, 4>;  // A, R, G, B as a premultiplied bitmap context holds them

// A PNG with a palette and a transparency chunk, which the test's writer
// library cannot make: 2 x 2 pixels, indices 0 1 / 2 0, stored without
// compression.
std::vector<uint8_t> palettePNG() {
  // Bitwise CRC-32 as PNG chunks carry it: start at all ones, shift each bit out, fold in the
  // reflected polynomial when the low bit was 1, and invert at the end; 0u - (crc & 1) is all ones
  // or zero, so the AND picks the polynomial or nothing without a branch.
  auto crc32 = [](const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
      crc ^= data[i];
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
  };
  // The eight-byte PNG signature; every chunk below is appended after it in order.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Appends one chunk: the big-endian length of the data alone, then type and data, then a CRC
  // over type plus data but not the length, which is why body is built separately before it is
  // copied in.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    const uint32_t length = uint32_t(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(length >> shift));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = crc32(body.data(), body.size());
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
  };
  // The first eight bytes are width and height, 2 each, big-endian.
  chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 2, 8, 3, 0, 0, 0});  // 8-bit palette
  // Three RGB entries: index 0 red, 1 green, 2 blue.
  chunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255});
  // One alpha per palette entry: index 0 opaque, 1 at 128, 2 fully transparent.
  chunk("tRNS", {255, 128, 0});
  const std::vector<uint8_t> raw = {0, 0, 1, 0, 2, 0};  // filter byte and two indices a row
  // Adler-32 of the uncompressed rows, which the zlib stream ends with: a starts at 1 and b at 0,
  // both kept modulo 65521.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  const uint32_t adler = b << 16 | a;
  // Zlib header, then a single final stored block: its flag byte, the length 6 as two
  // little-endian bytes, and that length's one's complement, which a decoder checks against it.
  std::vector<uint8_t> zlib = {0x78, 0x01, 0x01, uint8_t(raw.size()), 0, uint8_t(~raw.size()), 0xFF};
  zlib.insert(zlib.end(), raw.begin(), raw.end());
  // The Adler-32 goes in big-endian after the stored data, unlike the block length.
  for (int shift = 24; shift >= 0; shift -= 8) zlib.push_back(uint8_t(adler >> shift));
  chunk("IDAT", zlib);
  chunk("IEND", {});
  return png;
}

// Gives each test its own folder under /tmp and removes it afterwards, so fixture names such as
// cut or damaged can be reused within a test.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array and
    // not a literal.
    char pattern[] = "/tmp/axo-imageio-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  // The single quotes keep the shell from splitting the path.
  void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

  std::string path(const std::string& name) const { return folder + "/" + name; }

  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // any later open reads the file.
  void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       std::streamsize(bytes.size()));
  }
  // istreambuf_iterator copies every byte, whitespace included.
  std::vector<uint8_t> readBytes(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  CGImageSourceRef open(const std::string& name) const {
    const std::string full = path(name);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(full.data()),
                                                           CFIndex(full.size()), false);
    CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
    CFRelease(url);
    return source;
  }

  // The pixels of the image as a premultiplied A,R,G,B bitmap context sees
  // them when the image is drawn over its whole surface, rows top first.
  static std::vector<Pixel> drawn(CGImageRef image) {
    // Zero-filled bytes mean any pixel the draw leaves alone reads as transparent black; the row
    // stride is exactly width * 4.
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    std::vector<uint8_t> bytes(width * height * 4, 0);
    CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    CGContextRef context = CGBitmapContextCreate(bytes.data(), width, height, 8, width * 4, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big);
    // The rect is the image's own size, so each image pixel maps to one context pixel with no
    // scaling.
    CGContextDrawImage(context, CGRectMake(0, 0, double(width), double(height)), image);
    // Flushes the drawing into bytes before the context is released; the vector owns that memory,
    // so it stays readable afterwards.
    CGContextSynchronize(context);
    CGContextRelease(context);
    CGColorSpaceRelease(space);
    std::vector<Pixel> pixels;
    // With premultiplied-first alpha in 32-bit big-endian order, each four bytes are A, R, G, B,
    // matching Pixel.
    for (size_t i = 0; i < bytes.size(); i += 4) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return pixels;
  }

  std::string folder;
};

// One fixture and what decoding it must yield; tolerance is the allowed absolute difference in
// each channel.
struct Expected {
  const char* name;
  int width, height;
  bool hasAlpha;
  std::vector<Pixel> pixels;  // top row first
  int tolerance;              // per channel: JPEG is lossy
};

// Each case is opened, checked for reported size and alpha flag, decoded with the toolkit options,
// checked for an 8-bit, 32-bit-per-pixel layout and for masking, then compared pixel by pixel.
TEST_F(ImageFiles, DecodeToTheirSizeAlphaFlagAndPixels) {
  // 3 x 2: red, green, blue / white, black, grey.
  const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  // The same 3 x 2 grid as RGBA, with alphas 255, 0, 128 / 255, 255, 0.
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 255, 255, 255, 255, 10, 20, 30, 255, 0, 0, 0, 0};
  // 2 x 2 single-channel grey; when drawn, each value repeats in R, G and B at alpha 255.
  const uint8_t grey[] = {0, 100, 200, 255};
  // A 32-bit bitmap whose fourth bytes are zero: padding, not transparency.
  const uint8_t rgbx[] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128, 0};
  std::vector<uint8_t> jpegPixels;  // 16 x 8: left half orange, right half blue
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool left = x < 8;
      // Three bytes per pixel, row by row; the colour split falls at x = 8, a JPEG block boundary.
      jpegPixels.insert(jpegPixels.end(), {uint8_t(left ? 240 : 20), uint8_t(left ? 130 : 40), uint8_t(left ? 20 : 200)});
    }
  }
  ASSERT_TRUE(writePNG(path("rgb.png"), 3, 2, 3, rgb));
  ASSERT_TRUE(writePNG(path("rgba.png"), 3, 2, 4, rgba));
  ASSERT_TRUE(writePNG(path("grey.png"), 2, 2, 1, grey));
  ASSERT_TRUE(writeBMP(path("rgb24.bmp"), 3, 2, 3, rgb));
  ASSERT_TRUE(writeBMP(path("rgb32.bmp"), 3, 2, 4, rgbx));
  ASSERT_TRUE(writeJPEG(path("blocks.jpg"), 16, 8, jpegPixels.data(), 100));
  writeBytes("palette.png", palettePNG());

  // The opaque expectation shared by rgb.png and both bitmaps: the six colours of rgb with alpha
  // 255 in front.
  const std::vector<Pixel> opaqueRGB = {{255, 255, 0, 0},     {255, 0, 255, 0}, {255, 0, 0, 255},
                                        {255, 255, 255, 255}, {255, 0, 0, 0},   {255, 128, 128, 128}};
  std::vector<Pixel> jpegExpected;
  // i % 16 is the column in a 16-wide image, so columns 0 to 7 expect orange and 8 to 15 blue.
  for (int i = 0; i < 16 * 8; ++i) jpegExpected.push_back(i % 16 < 8 ? Pixel{255, 240, 130, 20} : Pixel{255, 20, 40, 200});
  // For palette.png the second pixel is index 1, green at tRNS alpha 128, which premultiplies to
  // {128, 0, 128, 0}; index 2 has alpha 0 and so draws as all zero.
  const Expected cases[] = {
      {"rgb.png", 3, 2, false, opaqueRGB, 0},
      // Premultiplied in the context: the half-transparent blue is 128 * 255 / 255.
      {"rgba.png", 3, 2, true,
       {{255, 255, 0, 0}, {0, 0, 0, 0}, {128, 0, 0, 128}, {255, 255, 255, 255}, {255, 10, 20, 30}, {0, 0, 0, 0}}, 1},
      {"grey.png", 2, 2, false, {{255, 0, 0, 0}, {255, 100, 100, 100}, {255, 200, 200, 200}, {255, 255, 255, 255}}, 0},
      {"palette.png", 2, 2, true, {{255, 255, 0, 0}, {128, 0, 128, 0}, {0, 0, 0, 0}, {255, 255, 0, 0}}, 1},
      {"rgb24.bmp", 3, 2, false, opaqueRGB, 0},
      {"rgb32.bmp", 3, 2, false, opaqueRGB, 0},
      {"blocks.jpg", 16, 8, false, jpegExpected, 12},
  };
  for (const Expected& c : cases) {
    // Names the file in every failure message from this iteration.
    SCOPED_TRACE(c.name);
    CGImageSourceRef source = open(c.name);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(CFGetTypeID(source), CGImageSourceGetTypeID());
    // Each fixture holds a single image, so index 1 below must fail.
    EXPECT_EQ(CGImageSourceGetCount(source), 1u);

    CFDictionaryRef properties = CGImageSourceCopyPropertiesAtIndex(source, 0, nullptr);
    ASSERT_NE(properties, nullptr);
    // Read as doubles so the check does not depend on which number type the properties store.
    double width = 0, height = 0;
    EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(properties, kCGImagePropertyPixelWidth)),
                                 kCFNumberDoubleType, &width));
    EXPECT_TRUE(CFNumberGetValue(
        static_cast<CFNumberRef>(CFDictionaryGetValue(properties, kCGImagePropertyPixelHeight)), kCFNumberDoubleType,
        &height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // Compared by pointer: the properties must hold the shared boolean constants.
    EXPECT_EQ(CFDictionaryGetValue(properties, kCGImagePropertyHasAlpha),
              c.hasAlpha ? kCFBooleanTrue : kCFBooleanFalse);
    CFRelease(properties);

    // The options the toolkits pass.
    const void* keys[] = {kCGImageSourceShouldCache, CFSTR("kCGImageSourceShouldPreferRGB32")};
    const void* values[] = {kCFBooleanTrue, kCFBooleanTrue};
    CFDictionaryRef options = CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks);
    CGImageRef image = CGImageSourceCreateImageAtIndex(source, 0, options);
    CFRelease(options);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CGImageGetWidth(image), size_t(c.width));
    EXPECT_EQ(CGImageGetHeight(image), size_t(c.height));
    EXPECT_EQ(CGImageGetBitsPerComponent(image), 8u);
    EXPECT_EQ(CGImageGetBitsPerPixel(image), 32u);
    // Every case expects 8-bit RGBA with alpha last, not premultiplied, or RGBX with the fourth
    // byte skipped when the file has no alpha; rgb32.bmp must land in the second group despite its
    // zero fourth bytes.
    EXPECT_EQ(CGImageGetAlphaInfo(image), c.hasAlpha ? kCGImageAlphaLast : kCGImageAlphaNoneSkipLast);
    // Colour keying works exactly on the images without alpha.
    const CGFloat white[] = {255, 255, 255, 255, 255, 255};
    CGImageRef keyed = CGImageCreateWithMaskingColors(image, white);
    // The six values are a min and max of 255 for each of the three colour components.
    EXPECT_EQ(keyed != nullptr, !c.hasAlpha);
    if (keyed != nullptr) CGImageRelease(keyed);

    const std::vector<Pixel> pixels = drawn(image);
    ASSERT_EQ(pixels.size(), c.pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
      for (int channel = 0; channel < 4; ++channel) {
        // EXPECT rather than ASSERT, so one run reports every differing channel; i counts pixels
        // from the top-left, row by row.
        EXPECT_NEAR(pixels[i][channel], c.pixels[i][channel], c.tolerance) << "pixel " << i << " channel " << channel;
      }
    }
    // Index 1 is past the single image, so both calls must give null.
    EXPECT_EQ(CGImageSourceCopyPropertiesAtIndex(source, 1, nullptr), nullptr);
    EXPECT_EQ(CGImageSourceCreateImageAtIndex(source, 1, nullptr), nullptr);
    CGImageRelease(image);
    CFRelease(source);
  }
}

// Every file here must be refused at open, including one that does not exist and a directory named
// like a PNG.
TEST_F(ImageFiles, UnreadableFilesGiveNoSource) {
  // A PICT file: a 512-byte header, then a picture the stand-in cannot read.
  std::vector<uint8_t> pict(512, 0);
  pict.insert(pict.end(), {0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x11, 0x02, 0xFF});
  writeBytes("image.pict", pict);
  writeBytes("garbage.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  writeBytes("empty.bmp", {});
  writeBytes("header-only.bmp", {'B', 'M', 0, 0});
  // A bitmap header promising 65536 x 65536 pixels.
  std::vector<uint8_t> huge = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                               1, 0, 24, 0, 0, 0, 0, 0};
  // Padding to 200 bytes gives the header enough file to be read, so the refusal has to come from
  // the size it states.
  huge.resize(200, 0);
  writeBytes("huge.bmp", huge);
  // A JPEG whose Huffman table claims 320 codes, more than a table holds.
  std::vector<uint8_t> tooManyCodes = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x53, 0x00};
  // Sixteen code counts of 20 each sum to 320, and 320 symbol bytes follow before the end marker.
  tooManyCodes.insert(tooManyCodes.end(), 16, 20);
  tooManyCodes.insert(tooManyCodes.end(), 320, 0);
  tooManyCodes.insert(tooManyCodes.end(), {0xFF, 0xD9});
  writeBytes("huffman.jpg", tooManyCodes);
  for (const char* name :
       {"image.pict", "garbage.png", "empty.bmp", "header-only.bmp", "huge.bmp", "huffman.jpg", "missing.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(open(name), nullptr);
  }
  // mkdir must succeed for the following check to test a directory at all.
  ASSERT_EQ(mkdir(path("folder.png").c_str(), 0755), 0);
  EXPECT_EQ(open("folder.png"), nullptr);
}

// Every strict prefix of a valid file, from zero bytes up to one byte short, must be refused; each
// whole file is opened first to show that the refusal comes from the cut.
TEST_F(ImageFiles, TruncatedFilesGiveNoSourceAtEveryLength) {
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9};
  std::vector<uint8_t> jpegPixels(8 * 8 * 3, 77);
  ASSERT_TRUE(writePNG(path("whole.png"), 2, 2, 4, rgba));
  ASSERT_TRUE(writeBMP(path("whole.bmp"), 2, 2, 4, rgba));
  ASSERT_TRUE(writeBMP(path("whole24.bmp"), 2, 2, 3, rgba));
  ASSERT_TRUE(writeJPEG(path("whole.jpg"), 8, 8, jpegPixels.data(), 90));
  writeBytes("whole-palette.png", palettePNG());
  for (const char* name : {"whole.png", "whole.bmp", "whole24.bmp", "whole.jpg", "whole-palette.png"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> whole = readBytes(name);
    CGImageSourceRef complete = open(name);
    ASSERT_NE(complete, nullptr);
    CFRelease(complete);
    // A file of n bytes gives n prefixes, each written over cut in turn.
    for (size_t length = 0; length < whole.size(); ++length) {
      writeBytes("cut", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
      CGImageSourceRef cut = open("cut");
      EXPECT_EQ(cut, nullptr) << "cut at " << length << " of " << whole.size();
      if (cut != nullptr) CFRelease(cut);
    }
  }
}

TEST_F(ImageFiles, DamagedBytesNeverCrash) {
  // Every byte of a small PNG and JPEG in turn set to 0xFF and to 0: decoding
  // either refuses or gives an image, and never reads or writes astray (the
  // sanitizer build checks that; a table of too many Huffman codes did).
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9};
  std::vector<uint8_t> jpegPixels(8 * 8 * 3, 77);
  ASSERT_TRUE(writePNG(path("base.png"), 2, 2, 4, rgba));
  ASSERT_TRUE(writeJPEG(path("base.jpg"), 8, 8, jpegPixels.data(), 90));
  for (const char* name : {"base.png", "base.jpg"}) {
    const std::vector<uint8_t> base = readBytes(name);
    // i visits each byte twice: even i writes 0xFF and odd i writes 0 into byte i / 2, so i = 7
    // zeroes byte 3.
    for (size_t i = 0; i < 2 * base.size(); ++i) {
      std::vector<uint8_t> damaged = base;
      damaged[i / 2] = i % 2 == 0 ? 0xFF : 0x00;
      writeBytes("damaged", damaged);
      CGImageSourceRef source = open("damaged");
      // A refused file passes; a file that opens must then decode to an image.
      if (source == nullptr) continue;
      CGImageRef image = CGImageSourceCreateImageAtIndex(source, 0, nullptr);
      ASSERT_NE(image, nullptr);
      EXPECT_GT(CGImageGetWidth(image), 0u);
      CGImageRelease(image);
      CFRelease(source);
    }
  }
}

// A few kilobytes of PNG can claim gigabytes of pixels: the size in the
// header is checked before anything is decoded (16,384 a side, 64 Mpixel).
TEST_F(ImageFiles, ImagesPastTheSizeBoundsGiveNoSource) {
  // opens says whether a black PNG of this width and height should be accepted.
  const struct {
    uint32_t width, height;
    bool opens;
  } cases[] = {
      {16384, 2, true},
      {8192, 8193, false},  // one row past 64 Mpixel
      {16384, 16384, false},
      {16385, 1, false},
  };
  // 8192 x 8193 = 67,117,056 pixels, 8192 past 8192 x 8192 = 67,108,864; 16385 x 1 stays under the
  // pixel bound but is one past the side limit.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    writeBytes("bomb.png", AxoTest::blackPNG(c.width, c.height));
    CGImageSourceRef source = open("bomb.png");
    EXPECT_EQ(source != nullptr, c.opens);
    if (source == nullptr) continue;
    CFDictionaryRef properties = CGImageSourceCopyPropertiesAtIndex(source, 0, nullptr);
    int width = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(properties, kCGImagePropertyPixelWidth)),
                     kCFNumberIntType, &width);
    // An accepted image must report its real width.
    EXPECT_EQ(uint32_t(width), c.width);
    CFRelease(properties);
    CFRelease(source);
  }
}

// Opening a pipe for reading waits for a writer that never comes: only
// regular files are read. The alarm ends a test that hangs.
TEST_F(ImageFiles, APipeInTheImagesPlaceGivesNoSource) {
  // A named pipe under an image's name: opening it for reading with no writer would block.
  ASSERT_EQ(mkfifo(path("pipe.png").c_str(), 0644), 0);
  // SIGALRM's default action ends the process if open is still blocked after 60 seconds; alarm(0)
  // cancels it once open has returned.
  alarm(60);
  EXPECT_EQ(open("pipe.png"), nullptr);
  alarm(0);
}

}  // namespace
