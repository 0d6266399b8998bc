/*
 * Checks the premultiply and unpremultiply routines against a fixed rounding table, an exhaustive
 * round trip, padded rows written to a separate buffer, and their error codes. It then checks the
 * OpenGL context lock: recursive within a thread, held by one thread at a time, and counted by
 * retain and release. convertOne runs one pixel through either routine in place as a 1 x 1 buffer.
 */
#include <Accelerate/Accelerate.h>
#include <OpenGL/OpenGL.h>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

using Pixel = std::array<uint8_t, 4>;  // A, R, G, B

Pixel convertOne(Pixel pixel, bool premultiply) {
  // The fields are data, height, width and rowBytes: one row of one four-byte pixel, used as both
  // input and output.
  vImage_Buffer buffer{pixel.data(), 1, 1, 4};
  const vImage_Error error = premultiply ? vImagePremultiplyData_ARGB8888(&buffer, &buffer, kvImageNoFlags)
                                         : vImageUnpremultiplyData_ARGB8888(&buffer, &buffer, kvImageNoFlags);
  // EXPECT inside the helper records a failure without ending the test, and the pixel is still
  // returned.
  EXPECT_EQ(error, kvImageNoError);
  return pixel;
}

// The rounding rule: premultiply (c * a + 127) / 255, unpremultiply
// (c * 255 + a / 2) / a clamped to 255, colour 0 where alpha is 0.
TEST(VImage, RoundingTable) {
  struct Case {
    Pixel in;
    bool premultiply;
    Pixel out;
  };
  const Case cases[] = {
      {{255, 10, 128, 255}, true, {255, 10, 128, 255}},  // opaque: unchanged
      {{0, 200, 100, 50}, true, {0, 0, 0, 0}},           // transparent: colour goes
      {{128, 255, 1, 2}, true, {128, 128, 1, 1}},        // 255*128/255 = 128; 1*128/255 = 0.502 -> 1; 2 -> 1.004 -> 1
      {{128, 3, 100, 200}, true, {128, 2, 50, 100}},     // 1.506 -> 2; 50.196 -> 50; 100.39 -> 100
      {{255, 10, 128, 255}, false, {255, 10, 128, 255}},
      {{0, 7, 9, 11}, false, {0, 0, 0, 0}},            // alpha 0 leaves the colour at 0
      {{128, 128, 1, 64}, false, {128, 255, 2, 128}},  // 255; 1.99 -> 2; 127.5 -> 128 (halves up)
      {{100, 150, 50, 100}, false, {100, 255, 128, 255}},  // colour above alpha is clamped; 127.5 -> 128
      {{2, 1, 2, 0}, false, {2, 128, 255, 0}},  // 127.5 -> 128
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]) << ","
                                    << int(c.in[3]) << (c.premultiply ? " premultiply" : " unpremultiply"));
    EXPECT_EQ(convertOne(c.in, c.premultiply), c.out);
  }
}

TEST(VImage, PremultipliedDataSurvivesARoundTripExactly) {
  // Every valid premultiplied pair (colour <= alpha): two pixel accesses in a
  // row must leave the buffer as it was.
  for (unsigned alpha = 0; alpha < 256; ++alpha) {
    // colour <= alpha covers every valid premultiplied value, 32,896 pairs; alpha 128 with colour
    // 1 unpremultiplies to (255 + 64) / 128 = 2, and that premultiplies back to (256 + 127) / 255
    // = 1.
    for (unsigned colour = 0; colour <= alpha; ++colour) {
      const Pixel start{uint8_t(alpha), uint8_t(colour), uint8_t(colour), uint8_t(colour)};
      // ASSERT stops at the first mismatch, so a systematic error does not flood the log.
      const Pixel back = convertOne(convertOne(start, false), true);
      ASSERT_EQ(back, start) << "alpha " << alpha << " colour " << colour;
    }
  }
}

TEST(VImage, RowsWithPaddingAndSeparateBuffers) {
  // Two rows of two pixels, 12 bytes a row: the padding is never touched.
  std::vector<uint8_t> source = {128, 255, 255, 255, 255, 1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE,
                                 0,   9,   9,   9,   64,  64, 32, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  std::vector<uint8_t> destination(source.size(), 0x55);
  // Height 2, width 2, 12 bytes a row: 8 bytes of pixels, then 4 of padding.
  const vImage_Buffer in{source.data(), 2, 2, 12};
  const vImage_Buffer out{destination.data(), 2, 2, 12};
  ASSERT_EQ(vImageUnpremultiplyData_ARGB8888(&in, &out, kvImageNoFlags), kvImageNoError);
  // For the pixel with alpha 64, R is (64 * 255 + 32) / 64 = 255 and G is (32 * 255 + 32) / 64 =
  // 128; the alpha-0 pixel loses its colour; the padding keeps the destination's 0x55.
  const std::vector<uint8_t> expected = {128, 255, 255, 255, 255, 1,  2,   3, 0x55, 0x55, 0x55, 0x55,
                                         0,   0,   0,   0,   64,  255, 128, 0, 0x55, 0x55, 0x55, 0x55};
  EXPECT_EQ(destination, expected);
  // Byte 8 is the source's first padding byte, and writing to a separate buffer leaves the input
  // unchanged.
  EXPECT_EQ(source[8], 0xEE);
}

TEST(VImage, RefusesBadBuffers) {
  uint8_t bytes[16] = {};
  const vImage_Buffer good{bytes, 1, 2, 8};
  // 7 bytes a row is less than the 8 bytes two pixels need.
  const vImage_Buffer narrowRows{bytes, 1, 2, 7};
  // 2 x 1 against the 1 x 2 good buffer: the same pixel count in another shape.
  const vImage_Buffer otherSize{bytes, 2, 1, 4};
  const vImage_Buffer noData{nullptr, 1, 2, 8};
  EXPECT_EQ(vImagePremultiplyData_ARGB8888(nullptr, &good, 0), kvImageNullPointerArgument);
  EXPECT_EQ(vImagePremultiplyData_ARGB8888(&noData, &good, 0), kvImageNullPointerArgument);
  EXPECT_EQ(vImagePremultiplyData_ARGB8888(&good, &otherSize, 0), kvImageBufferSizeMismatch);
  EXPECT_EQ(vImageUnpremultiplyData_ARGB8888(&narrowRows, &narrowRows, 0), kvImageInvalidParameter);
}

TEST(CGL, TheContextLockIsRecursiveAndExclusive) {
  EXPECT_EQ(CGLLockContext(nullptr), kCGLBadContext);
  EXPECT_EQ(CGLUnlockContext(nullptr), kCGLBadContext);
  // With nowhere to store the context, creation fails as a bad context.
  EXPECT_EQ(CGLCreateContext(nullptr, nullptr, nullptr), kCGLBadContext);

  CGLContextObj context = nullptr;
  ASSERT_EQ(CGLCreateContext(nullptr, nullptr, &context), kCGLNoError);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(CGLUnlockContext(context), kCGLBadState);  // nothing held yet
  EXPECT_EQ(CGLLockContext(context), kCGLNoError);
  EXPECT_EQ(CGLLockContext(context), kCGLNoError);  // the same thread again
  CGLError otherThreadUnlock = kCGLNoError;
  // A thread that does not hold the lock cannot release it, even while the lock is held twice.
  std::thread([&] { otherThreadUnlock = CGLUnlockContext(context); }).join();
  EXPECT_EQ(otherThreadUnlock, kCGLBadState);
  // Two locks need two unlocks; a third unlock finds nothing held.
  EXPECT_EQ(CGLUnlockContext(context), kCGLNoError);
  EXPECT_EQ(CGLUnlockContext(context), kCGLNoError);
  EXPECT_EQ(CGLUnlockContext(context), kCGLBadState);

  // Two threads counting under the lock never lose an increment.
  long counter = 0;
  // Each iteration locks twice to exercise recursion under contention; counter = counter + 1 is a
  // plain read then write, so any overlap would lose increments.
  auto count = [&] {
    for (int i = 0; i < 20000; ++i) {
      CGLLockContext(context);
      CGLLockContext(context);
      counter = counter + 1;
      CGLUnlockContext(context);
      CGLUnlockContext(context);
    }
  };
  std::thread first(count), second(count);
  first.join();
  second.join();
  EXPECT_EQ(counter, 40000);

  // Retain returns its argument; the two releases balance this retain and the creation.
  EXPECT_EQ(CGLRetainContext(context), context);
  CGLReleaseContext(context);
  CGLReleaseContext(context);
  EXPECT_EQ(CGLRetainContext(nullptr), nullptr);
}

}  // namespace
