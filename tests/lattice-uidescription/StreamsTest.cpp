// File and resource streams.
#include "lattice/platform/mac/MacGlobals.h"
#include "lattice/uidescription/CStreams.h"
#include "tests/lattice-uidescription/UIDescriptionTestSupport.h"
#include "tests/support/BundleLookups.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Lattice;
using UIDescTest::ScratchFolder;

namespace {

TEST(Streams, ModeBitsGiveTheCModes)
{
    struct Case
    {
        int32 bits;
        const char* mode;
    };
    // Each pair maps mode bits to a C fopen mode. An empty string marks combinations with no mode,
    // and 14 and 11 add "b" to the modes of 6 and 3.
    const Case cases[] = {
        {6, "w"}, {7, "w+"}, {5, "r"}, {4, ""}, {3, "a+"}, {2, "a"}, {1, "r"}, {0, ""}, {14, "wb"}, {11, "a+b"}, {8, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileStream::openModeFor(c.bits), c.mode) << c.bits;

    ScratchFolder folder;
    const std::string path = folder.path("f.txt");
    UIDescTest::writeFile(path, "old content");
    CFileStream truncating;
    // These bits truncate, so the old content is gone once the stream is closed.
    ASSERT_TRUE(truncating.open(path.c_str(), 6));
    EXPECT_FALSE(truncating.open(path.c_str(), 6));   // already open
    EXPECT_TRUE(truncating.close());
    EXPECT_EQ(UIDescTest::readFile(path), "");
    CFileStream none;
    // Bits whose mode string is empty are refused, and the stream stays closed.
    EXPECT_FALSE(none.open(path.c_str(), 0));
    EXPECT_FALSE(none.open(path.c_str(), 4));
    EXPECT_FALSE(none.isOpen());
}

TEST(Streams, BinaryStringsEndInAZeroByte)
{
    ScratchFolder folder;
    const std::string path = folder.path("b.bin");
    {
        CFileStream out;
        ASSERT_TRUE(out.open(path.c_str(), CFileStream::kWriteMode | CFileStream::kTruncateMode |
                                               CFileStream::kBinaryMode));
        EXPECT_TRUE(out.writeString("ab"));
        EXPECT_TRUE(out.writeString("c"));
        // Each string is written with a terminating zero byte: "ab" takes 3 bytes and "c" takes 2,
        // giving 5.
        EXPECT_EQ(out.tell(), 5);
    }   // closed by its destructor
    EXPECT_EQ(UIDescTest::readFile(path), std::string("ab\0c\0", 5));
    CFileStream in;
    ASSERT_TRUE(in.open(path.c_str(), CFileStream::kReadMode | CFileStream::kBinaryMode));
    std::string text;
    EXPECT_TRUE(in.readString(text));
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(in.readString(text));
    EXPECT_EQ(text, "c");
    // At the end of this file, readString still answers true, with empty text.
    EXPECT_TRUE(in.readString(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(in.seek(1, SeekableStream::kSeekSet), 1);
    char byte = 0;
    EXPECT_EQ(in.readRaw(&byte, 1), 1);
    EXPECT_EQ(byte, 'b');
    in.rewind();
    EXPECT_EQ(in.tell(), 0);
    // A negative absolute offset is rejected with -1.
    EXPECT_EQ(in.seek(-1, SeekableStream::kSeekSet), -1);
}

TEST(Streams, ClosedStreamsAnswerFailure)
{
    // A stream that was never opened answers -1 or false to every call, including close and
    // writing an empty string.
    CFileStream file;
    char buffer[4];
    EXPECT_EQ(file.writeRaw("x", 1), -1);
    EXPECT_FALSE(file.writeString("x"));
    EXPECT_FALSE(file.writeString(""));
    EXPECT_EQ(file.readRaw(buffer, 4), -1);
    EXPECT_EQ(file.seek(0, SeekableStream::kSeekSet), -1);
    EXPECT_EQ(file.tell(), -1);
    EXPECT_FALSE(file.close());
    CResourceInputStream resource;
    EXPECT_EQ(resource.readRaw(buffer, 4), -1);
    EXPECT_EQ(resource.tell(), -1);
    std::string text;
    EXPECT_FALSE(resource.readString(text));
}

// Each test gets a scratch Test.bundle whose Resources folder holds panel.uidesc with the five
// bytes "hello". A CFBundle created on it is stored in pluginBundle, which the resource streams
// use to resolve names.
struct ResourceStreams : ::testing::Test
{
    void SetUp() override
    {
        const std::string contents = folder.path("Test.bundle/Contents");
        ASSERT_EQ(mkdir(folder.path("Test.bundle").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(contents.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((contents + "/Resources").c_str(), 0755), 0);
        UIDescTest::writeFile(contents + "/Resources/panel.uidesc", "hello");
        const std::string path = folder.path("Test.bundle");
        // The URL is marked as a directory. It comes from a Create call, so it is released once
        // the bundle has been made from it.
        CFURLRef const url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), true);
        pluginBundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        ASSERT_NE(pluginBundle, nullptr);
    }
    void TearDown() override
    {
        // A test may already have released the bundle and set it to null, so only a remaining
        // bundle is released.
        if (pluginBundle)
            CFRelease(pluginBundle);
        pluginBundle = nullptr;
    }
    ScratchFolder folder;
};

TEST_F(ResourceStreams, NamesAreFoundInTheBundleAndAbsolutePathsDirectly)
{
    char buffer[16] = {};
    {
        CResourceInputStream stream;
        ASSERT_TRUE(stream.open(ResourceDescription("panel.uidesc")));
        EXPECT_FALSE(stream.open(ResourceDescription("panel.uidesc")));   // already open
        EXPECT_EQ(stream.readRaw(buffer, 16), 5);
        // A read at the end returns 0 rather than -1.
        EXPECT_EQ(stream.readRaw(buffer, 16), 0);   // the end, not an error
        std::string text;
        // Here readString at the end of the resource answers false.
        EXPECT_FALSE(stream.readString(text));
        stream.rewind();
        EXPECT_EQ(stream.readRaw(buffer, 2), 2);
        EXPECT_EQ(stream.tell(), 2);
    }   // the destructor closes it

    // An absolute path is opened as it stands, never looked up in the bundle.
    const std::string outside = folder.path("outside.txt");
    UIDescTest::writeFile(outside, "abc");
    const std::string inBundleOnly = "/panel.uidesc";
    const std::string traversal = "../../../outside.txt";
    struct Case
    {
        ResourceDescription description;
        bool opens;
    };
    // Only the absolute path to an existing file opens. "/panel.uidesc" is taken as an absolute
    // path, not looked up in the bundle. Names containing "..", a missing name, a numeric
    // description and an empty description all fail.
    const Case cases[] = {
        {ResourceDescription(outside.c_str()), true},
        {ResourceDescription(inBundleOnly.c_str()), false},
        {ResourceDescription(traversal.c_str()), false},
        {ResourceDescription("Resources/../panel.uidesc"), false},
        {ResourceDescription("missing.uidesc"), false},
        {ResourceDescription(129), false},
        {ResourceDescription(), false},
    };
    for (const Case& c : cases) {
        CResourceInputStream stream;
        // The failure message shows the name for string descriptions, and "number" otherwise.
        EXPECT_EQ(stream.open(c.description), c.opens)
            << (c.description.type == ResourceDescription::kStringType ? c.description.u.name : "number");
    }

    // Without a bundle, even the name that opened above cannot be resolved.
    CFRelease(pluginBundle);
    pluginBundle = nullptr;
    CResourceInputStream withoutBundle;
    EXPECT_FALSE(withoutBundle.open(ResourceDescription("panel.uidesc")));
}

// The bundle is never asked for a name that would leave its resources, so
// the refusal does not rest on the platform's lookup; and only regular files
// are opened: a pipe would wait for a writer, a folder gives no bytes.
TEST_F(ResourceStreams, NamesLeavingTheResourcesAreNeverLookedUpAndOnlyRegularFilesOpen)
{
    const std::string resources = folder.path("Test.bundle/Contents/Resources");
    ASSERT_EQ(mkfifo((resources + "/pipe.uidesc").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((resources + "/folder.uidesc").c_str(), 0755), 0);
    UIDescTest::writeFile(folder.path("outside.uidesc"), "outside");
    const std::string absolutePipe = resources + "/pipe.uidesc";
    const char* const refused[] = {
        "../../../outside.uidesc", "folder.uidesc/../panel.uidesc", "..", "pipe.uidesc", "folder.uidesc",
        absolutePipe.c_str(),
    };
    // The recorded lookups are cleared so that only this test's names are compared afterwards.
    AxoTest::clearBundleLookups();
    alarm(60);   // a pipe opened for reading would wait for ever
    for (const char* name : refused) {
        CResourceInputStream stream;
        EXPECT_FALSE(stream.open(ResourceDescription(name))) << name;
    }
    alarm(0);
    // Only the two plain relative names reach the bundle lookup, and each is then refused for not
    // being a regular file. The names containing ".." and the absolute pipe path are refused
    // without a lookup.
    EXPECT_EQ(AxoTest::bundleLookups(), (std::vector<std::string>{"pipe.uidesc", "folder.uidesc"}));

    CResourceInputStream stream;
    // After all the refusals, a regular file in the resources still opens.
    EXPECT_TRUE(stream.open(ResourceDescription("panel.uidesc")));
}

} // namespace
