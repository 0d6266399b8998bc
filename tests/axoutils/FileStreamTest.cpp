/*
 * Exercises AxoFileStream against files in a temporary folder owned by the test fixture. Most
 * tests write through one stream, destroy it by leaving a scope, then either inspect the bytes on
 * disk through the folder helper or read them back through a second stream. The tests cover typed
 * values in both byte orders, the failure answers of closed or unopenable streams, size-prefixed
 * chunks through StreamChunk, line reading and writing, and read-write opening. They also check
 * that the read-ahead buffer agrees with plain reads, seeks, writes and flushes, and that
 * descriptor mode (kOpenUnbuffered) reports kernel failures.
 */
#include "common/axoutils/AxoFileStream.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class FileStreamTest : public ::testing::Test
{
protected:
    // Every test reaches its files through this, so the names resolve inside the fixture's
    // temporary folder.
    AxoPath pathOf(const std::string& name) const { return AxoPath(folder.file(name).c_str()); }

    // Tests use the folder both to name files for the stream and to read or write raw bytes beside
    // it.
    TempFolder folder;
};

TEST_F(FileStreamTest, TypedValuesRoundTripInBothByteOrders)
{
    // Swap 0 and 1 run the same write and read sequence, so each value comes back only if writer
    // and reader apply the same byte order.
    for (const int16_t swap : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(swap);
        const AxoPath path = pathOf("typed.bin");
        {
            AxoFileStream out(&path);
            ASSERT_TRUE(out.open(kOpenWrite));
            out.setByteSwap(swap);
            EXPECT_TRUE(out.writeDouble(-1234.5678));
            EXPECT_TRUE(out.writeFloat(3.25f));
            EXPECT_TRUE(out.writeInt32(-123456789));
            EXPECT_TRUE(out.writeUInt32(0xdeadbeefu));
            EXPECT_TRUE(out.writeInt16(-12345));
            EXPECT_TRUE(out.writeUInt16(0xbeef));
            EXPECT_TRUE(out.writeInt8(-5));
            EXPECT_TRUE(out.writeUInt8(250));
            EXPECT_TRUE(out.writeChar('q'));
            EXPECT_TRUE(out.writeBool(true));
        }
        // The sizes add up as 8 for the double, 4 each for the float and both 32-bit values, 2
        // each for the 16-bit values and 1 each for the last four: 28 bytes, with no padding or
        // type tags between values.
        EXPECT_EQ(folder.read("typed.bin").size(), 8u + 4 + 4 + 4 + 2 + 2 + 1 + 1 + 1 + 1);

        AxoFileStream in(&path);
        ASSERT_TRUE(in.open(kOpenRead));
        in.setByteSwap(swap);
        double d = 0;
        float f = 0;
        int32_t i32 = 0;
        uint32_t u32 = 0;
        int16_t i16 = 0;
        uint16_t u16 = 0;
        int8_t i8 = 0;
        uint8_t u8 = 0;
        char c = 0;
        bool b = false;
        EXPECT_TRUE(in.readDouble(&d));
        EXPECT_TRUE(in.readFloat(&f));
        EXPECT_TRUE(in.readInt32(&i32));
        EXPECT_TRUE(in.readUInt32(&u32));
        EXPECT_TRUE(in.readInt16(&i16));
        EXPECT_TRUE(in.readUInt16(&u16));
        EXPECT_TRUE(in.readInt8(&i8));
        EXPECT_TRUE(in.readUInt8(&u8));
        EXPECT_TRUE(in.readChar(&c));
        EXPECT_TRUE(in.readBool(&b));
        EXPECT_EQ(d, -1234.5678);
        EXPECT_EQ(f, 3.25f);
        EXPECT_EQ(i32, -123456789);
        EXPECT_EQ(u32, 0xdeadbeefu);
        EXPECT_EQ(i16, -12345);
        EXPECT_EQ(u16, 0xbeef);
        EXPECT_EQ(i8, -5);
        EXPECT_EQ(u8, 250);
        EXPECT_EQ(c, 'q');
        EXPECT_TRUE(b);

        // At the end: the read fails and the value stays as it was.
        int32_t untouched = 77;
        EXPECT_FALSE(in.readInt32(&untouched));
        EXPECT_EQ(untouched, 77);
    }
}

TEST_F(FileStreamTest, ByteSwapPutsTheMostSignificantByteFirst)
{
    struct Case
    {
        int16_t swap;
        std::vector<unsigned char> bytes;
    };
    // Writing 0x01020304 gives each byte a distinct significance, so the file shows the order
    // directly: swap 0 stores the least significant byte first, and swap 1 stores the most
    // significant byte first.
    const Case cases[] = {{0, {0x04, 0x03, 0x02, 0x01}}, {1, {0x01, 0x02, 0x03, 0x04}}};
    for (const Case& c : cases) {
        const AxoPath path = pathOf("order.bin");
        {
            AxoFileStream out(&path);
            ASSERT_TRUE(out.open(kOpenWrite));
            out.setByteSwap(c.swap);
            ASSERT_TRUE(out.writeInt32(0x01020304));
        }
        EXPECT_EQ(folder.read("order.bin"), c.bytes) << "swap " << c.swap;
    }
}

TEST_F(FileStreamTest, ClosedStreamAnswersFailure)
{
    // A default-constructed stream has no path, so open fails and every later call answers its
    // failure value: false for typed calls, -1 for raw transfers, position and seek, and 0 for
    // size.
    AxoFileStream stream;
    int32_t value = 5;
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.open(kOpenRead));   // no path
    EXPECT_FALSE(stream.writeInt32(1));
    EXPECT_FALSE(stream.readInt32(&value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(stream.writeRaw("x", 1), -1);
    EXPECT_EQ(stream.readRaw(&value, 4), -1);
    EXPECT_EQ(stream.position(), -1);
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.seek(0, kSeekFromStart), -1);

    // Opening a missing file for reading must fail without creating the file.
    const AxoPath missing = pathOf("missing.bin");
    AxoFileStream reader(&missing);
    EXPECT_FALSE(reader.open(kOpenRead));
    EXPECT_FALSE(folder.exists("missing.bin"));
}

TEST_F(FileStreamTest, ChunkSizeIsWrittenBeforeItsContentsAndSkippedOnRead)
{
    const AxoPath path = pathOf("chunk.bin");
    {
        AxoFileStream out(&path);
        ASSERT_TRUE(out.open(kOpenWrite));
        StreamChunk chunk(&out);
        chunk.beginWrite();
        ASSERT_TRUE(out.writeBytes("0123456789", 10));
        // endWrite answers the count of content bytes written since beginWrite, 10, and leaves the
        // stream after them: 4 size bytes plus 10 gives position 14.
        EXPECT_EQ(chunk.endWrite(), 10);
        EXPECT_EQ(out.position(), 14);
        ASSERT_TRUE(out.writeInt16(0x4142));
    }
    const std::vector<unsigned char> bytes = folder.read("chunk.bin");
    // The file holds the 4-byte size, 10 content bytes and the 2-byte value: 16.
    ASSERT_EQ(bytes.size(), 16u);
    // The size field is stored least significant byte first, the same order the byte-order test
    // shows for swap 0.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4), (std::vector<unsigned char>{10, 0, 0, 0}));

    // Both reader paths must agree: after one of the ten content bytes is read, endRead skips to
    // the chunk's end at 14, so the value after the chunk is read intact.
    for (const bool readAhead : {false, true}) {
        AxoFileStream in(&path);
        ASSERT_TRUE(in.open(kOpenRead));
        in.setReadAhead(readAhead);
        StreamChunk chunk(&in);
        EXPECT_TRUE(chunk.beginRead());
        char first = 0;
        EXPECT_TRUE(in.readChar(&first));
        chunk.endRead();
        EXPECT_EQ(in.position(), 14);
        int16_t after = 0;
        EXPECT_TRUE(in.readInt16(&after));
        EXPECT_EQ(after, 0x4142);
    }
}

TEST_F(FileStreamTest, ChunkSizeBeyondTheFileIsRefused)
{
    // A size of 1000 with only 3 bytes after it, and a negative size.
    const std::vector<std::vector<unsigned char>> files = {{0xe8, 0x03, 0, 0, 1, 2, 3}, {0xff, 0xff, 0xff, 0xff, 1}};
    for (const auto& bytes : files) {
        folder.write("bad.bin", bytes);
        const AxoPath path = pathOf("bad.bin");
        AxoFileStream in(&path);
        ASSERT_TRUE(in.open(kOpenRead));
        StreamChunk chunk(&in);
        EXPECT_FALSE(chunk.beginRead());
        chunk.endRead();
        // After a refused beginRead, endRead still runs and the position ends at the file's length
        // (7 and 5 here), not at an offset taken from the bad size.
        EXPECT_EQ(in.position(), static_cast<int64_t>(bytes.size()));
    }
}

TEST_F(FileStreamTest, ReadLineStopsAtEachLineEnd)
{
    folder.write("lines.txt", {'a', 'b', '\r', '\n', 'c', 'd'});
    const AxoPath path = pathOf("lines.txt");
    AxoFileStream in(&path);
    ASSERT_TRUE(in.open(kOpenRead));
    char line[16];
    // "\r" and "\n" each end a line, so the pair yields "ab" and then an empty line of length 0,
    // and the last line needs no line end.
    EXPECT_EQ(in.readLine(line, sizeof(line)), 2);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(in.readLine(line, sizeof(line)), 0);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(in.readLine(line, sizeof(line)), 2);
    EXPECT_STREQ(line, "cd");
    // At end of file there is no non-empty line left, so this answers false.
    EXPECT_FALSE(in.readLineNotEmpty(line, sizeof(line)));

    // A line longer than the buffer is cut to capacity - 1 characters.
    folder.write("long.txt", {'1', '2', '3', '4', '5', '6'});
    const AxoPath longPath = pathOf("long.txt");
    AxoFileStream longIn(&longPath);
    ASSERT_TRUE(longIn.open(kOpenRead));
    char small[4];
    // A capacity of 4 holds 3 characters plus the terminating zero.
    EXPECT_EQ(longIn.readLine(small, sizeof(small)), 3);
    EXPECT_STREQ(small, "123");
}

TEST_F(FileStreamTest, WriteLineAndStrings)
{
    const AxoPath path = pathOf("text.txt");
    {
        AxoFileStream out(&path);
        ASSERT_TRUE(out.open(kOpenWrite));
        EXPECT_TRUE(out.writeLine("x"));
        EXPECT_TRUE(out.writeString("yz", true));
    }
    // writeLine appends only "\n", and writeString with true also writes the terminating zero.
    EXPECT_EQ(folder.read("text.txt"), (std::vector<unsigned char>{'x', '\n', 'y', 'z', 0}));
}

TEST_F(FileStreamTest, ReadingAndWritingKeepsAnExistingFile)
{
    folder.write("keep.bin", {1, 2, 3, 4, 5, 6});
    // Both the buffered and the descriptor read-write modes must open without truncating: the size
    // stays 6, and a write after reading one byte replaces the second byte in place.
    for (const int32_t mode : {int32_t(kOpenReadWrite), int32_t(kOpenReadWrite | kOpenUnbuffered)}) {
        const AxoPath path = pathOf("keep.bin");
        AxoFileStream stream(&path);
        ASSERT_TRUE(stream.open(mode)) << mode;
        EXPECT_EQ(stream.size(), 6);
        uint8_t first = 0;
        EXPECT_TRUE(stream.readUInt8(&first));
        EXPECT_EQ(first, 1);
        EXPECT_TRUE(stream.writeUInt8(9));
        stream.close();
        EXPECT_EQ(folder.read("keep.bin"), (std::vector<unsigned char>{1, 9, 3, 4, 5, 6})) << mode;
        // Restores the original six bytes so the next mode starts from the same file.
        folder.write("keep.bin", {1, 2, 3, 4, 5, 6});
    }
    // Read-write on a missing file creates it.
    const AxoPath fresh = pathOf("fresh.bin");
    AxoFileStream stream(&fresh);
    EXPECT_TRUE(stream.open(kOpenReadWrite));
    EXPECT_TRUE(folder.exists("fresh.bin"));
}

TEST_F(FileStreamTest, ReadAheadDeliversTheSameBytesForAnyReadSize)
{
    const size_t fileSize = 150001;
    const std::vector<unsigned char> expected = patternBytes(fileSize);
    folder.write("big.bin", expected);
    const AxoPath path = pathOf("big.bin");

    // The sizes around 65536, the odd file length and 200000, which is larger than the file, put
    // read boundaries before, at and after multiples of 64 KiB and at the file's end.
    const int64_t readSizes[] = {1, 3, 4, 7, 4096, 65535, 65536, 65537, 100000, 200000};
    for (const bool readAhead : {false, true}) {
        for (const int64_t readSize : readSizes) {
            AxoFileStream in(&path);
            ASSERT_TRUE(in.open(kOpenRead));
            in.setReadAhead(readAhead);
            std::vector<unsigned char> got;
            std::vector<unsigned char> block(static_cast<size_t>(readSize));
            for (;;) {
                const int64_t n = in.readRaw(block.data(), readSize);
                // End of file answers 0 and failure a negative count; each positive count must
                // advance the position by exactly that amount.
                if (n <= 0)
                    break;
                ASSERT_LE(n, readSize);
                got.insert(got.end(), block.begin(), block.begin() + n);
                EXPECT_EQ(in.position(), static_cast<int64_t>(got.size()));
            }
            EXPECT_EQ(got, expected) << "read size " << readSize << " read-ahead " << readAhead;
        }
    }
}

TEST_F(FileStreamTest, ReadAheadReportsTheLastShortRead)
{
    folder.write("ten.bin", patternBytes(10));
    const AxoPath path = pathOf("ten.bin");
    AxoFileStream in(&path);
    ASSERT_TRUE(in.open(kOpenRead));
    in.setReadAhead(true);
    char block[4];
    EXPECT_EQ(in.readRaw(block, 4), 4);
    EXPECT_EQ(in.readRaw(block, 4), 4);
    // Ten bytes read in fours give 4, 4, the short 2, then 0.
    EXPECT_EQ(in.readRaw(block, 4), 2);
    EXPECT_EQ(in.readRaw(block, 4), 0);
}

TEST_F(FileStreamTest, SeekSizeWriteAndFlushAgreeWithTheBufferedReader)
{
    const std::vector<unsigned char> bytes = patternBytes(1000);
    folder.write("seek.bin", bytes);
    const AxoPath path = pathOf("seek.bin");
    AxoFileStream stream(&path);
    ASSERT_TRUE(stream.open(kOpenReadWrite));
    stream.setReadAhead(true);

    uint8_t value = 0;
    ASSERT_TRUE(stream.readUInt8(&value));   // the whole file is now buffered
    // Size and position count from the file, not from the buffer: one byte read gives position 1.
    EXPECT_EQ(stream.size(), 1000);
    EXPECT_EQ(stream.position(), 1);

    // Inside the buffered bytes the answer is the offset itself.
    EXPECT_EQ(stream.seek(500, kSeekFromStart), 500);
    EXPECT_EQ(stream.position(), 500);
    ASSERT_TRUE(stream.readUInt8(&value));
    EXPECT_EQ(value, bytes[500]);
    // 10 before the end of 1000 is 990; reading one byte moves to 991, and 91 back gives 900.
    stream.seek(-10, kSeekFromEnd);
    EXPECT_EQ(stream.position(), 990);
    ASSERT_TRUE(stream.readUInt8(&value));
    EXPECT_EQ(value, bytes[990]);
    stream.seek(-91, kSeekFromCurrent);
    EXPECT_EQ(stream.position(), 900);

    // A write lands where the reader stands, not where the buffer ends.
    ASSERT_TRUE(stream.writeUInt8(0xaa));
    // The write advances the position as a read would, and the next read answers original byte
    // 901, so the write replaced only one byte.
    EXPECT_EQ(stream.position(), 901);
    ASSERT_TRUE(stream.readUInt8(&value));
    EXPECT_EQ(value, bytes[901]);
    stream.flush();
    // flush leaves the position where the reads and writes left it.
    EXPECT_EQ(stream.position(), 902);
    stream.close();

    std::vector<unsigned char> expected = bytes;
    expected[900] = 0xaa;
    EXPECT_EQ(folder.read("seek.bin"), expected);
}

TEST_F(FileStreamTest, FailedNativeTransfersAreReportedNotCopied)
{
    // Reading a folder through a descriptor fails in the kernel; the
    // read-ahead buffer must not take that failure as a byte count.
    folder.makeFolder("folder");
    const AxoPath folderPath = pathOf("folder");
    AxoFileStream reader(&folderPath);
    // Opening a folder through a descriptor succeeds; only reading it fails.
    ASSERT_TRUE(reader.open(kOpenRead | kOpenUnbuffered));
    reader.setReadAhead(true);
    char bytes[16];
    EXPECT_LE(reader.readRaw(bytes, sizeof(bytes)), 0);
    EXPECT_LE(reader.readRaw(bytes, sizeof(bytes)), 0);
    uint32_t value = 7;
    EXPECT_FALSE(reader.readUInt32(&value));
    // A failed typed read leaves its destination unchanged.
    EXPECT_EQ(value, 7u);

    // Every write to a full device fails, and each write says so.
    const AxoPath full("/dev/full");
    AxoFileStream writer(&full);
    // Opening /dev/full succeeds, but every write to it fails for lack of space, so each typed,
    // raw, line and string write must answer false.
    ASSERT_TRUE(writer.open(kOpenWrite | kOpenUnbuffered));
    EXPECT_FALSE(writer.writeInt32(1));
    EXPECT_FALSE(writer.writeBytes("abc", 3));
    EXPECT_FALSE(writer.writeLine("x"));
    EXPECT_FALSE(writer.writeString("abc", true));
}

TEST_F(FileStreamTest, DescriptorModeReadsAndWrites)
{
    const AxoPath path = pathOf("raw.bin");
    {
        AxoFileStream out(&path);
        ASSERT_TRUE(out.open(kOpenWrite | kOpenUnbuffered));
        EXPECT_TRUE(out.writeUInt32(0x11223344));
        // In descriptor mode, size and position follow the write at once: 4 bytes after one 32-bit
        // value.
        EXPECT_EQ(out.size(), 4);
        EXPECT_EQ(out.position(), 4);
    }
    AxoFileStream in(&path);
    ASSERT_TRUE(in.open(kOpenRead | kOpenUnbuffered));
    uint32_t value = 0;
    EXPECT_TRUE(in.readUInt32(&value));
    EXPECT_EQ(value, 0x11223344u);
    // The file holds only the one value, so a second read past its four bytes fails.
    EXPECT_FALSE(in.readUInt32(&value));
}

} // namespace
