/*
 * Exercises AxoPath and AxoUrl: how text in Windows, POSIX and file-record notation is classified
 * and converted, how components are edited, how results past kCapacity are refused, how URLs are
 * split, how file names are sanitized and how counted objects are retained and released. The
 * fixture tests work in a fresh TempFolder. They write paths to a stream and read them back, query
 * existence and unique names, build file records, and copy files through gFileSystem with a
 * progress sink that logs every position. HomeFolderTest points HOME at its temporary folder for
 * each test, so the plug-in and standard-folder lookups resolve under it.
 */
#include "common/axoutils/AxoFileStream.h"
#include "common/axoutils/AxoFileSystem.h"
#include "common/axoutils/AxoPath.h"
#include "common/axoutils/AxoUtilities.h"
#include "extension-controls/IProgressAXO.h"
#include "plugin-interface/AudioEffectX.h"

#include "TempFolder.h"

#include <Carbon/CarbonFiles.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string textOf(const AxoPath& path)
{
    return path.text() ? path.text() : "<none>";
}

// kind() classifies the text it is given, not the object's own text, so one default path serves
// every case. A drive letter or a leading double backslash means Windows, a leading slash or a
// scheme with :// means POSIX, and anything else, including a digit before the colon and the empty
// string, is a file record.
TEST(PathTest, KindOfEachNotation)
{
    const AxoPath path;
    const struct
    {
        const char* text;
        int32_t kind;
    } cases[] = {
        {"C:\\dir", kPathWindows},  {"c:x", kPathWindows},      {"\\\\server\\share", kPathWindows},
        {"/Users/x", kPathPosix},   {"s://h/p", kPathPosix},    {"notes.txt", kPathFileRecord},
        {"1:x", kPathFileRecord},   {"", kPathFileRecord},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path.kind(c.text), c.kind) << c.text;
}

// Building from text stores it converted from the notation kind() finds: POSIX text is kept, a
// Windows drive letter is dropped so C:\dir\f keeps \dir\f, and a UNC path loses its two leading
// backslashes.
TEST(PathTest, SetConvertsFromItsNotation)
{
    const struct
    {
        const char* text;
        const char* stored;
    } cases[] = {
        {"/a/b", "/a/b"},
        {"C:\\dir\\f", "\\dir\\f"},
        {"\\\\server\\x", "server\\x"},
        {"notes.txt", "notes.txt"},
        {"0123456789012345678901234567890123456789012345678901234567890123456789TAIL",
         "0123456789012345678901234567890123456789012345678901234567890123456789"},
    };
    // The last case shows a 74-character file-record name coming back as its first 70 characters,
    // so TAIL is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(textOf(AxoPath(c.text)), c.stored) << c.text;
}

// Each case builds a path, applies one operation and compares the whole text. append and prepend
// add a slash only where neither side has one, ascend removes the last component whether folder or
// file name and keeps the trailing slash, and setFileName replaces what follows the last slash,
// doing nothing when there is none.
TEST(PathTest, ComponentOperations)
{
    enum Operation { kAppend, kAscend, kPrepend, kSetFileName };
    const struct
    {
        const char* start;
        Operation operation;
        const char* argument;
        const char* result;
    } cases[] = {
        {"/a", kAppend, "b", "/a/b"},
        {"/a/", kAppend, "b", "/a/b"},
        {"/a/b/", kAscend, nullptr, "/a/"},
        {"/a/b/c.txt", kAscend, nullptr, "/a/"},
        {"/a", kAscend, nullptr, "/a"},   // two characters: left alone
        {"x/y", kPrepend, "/base", "/base/x/y"},
        {"x/y", kPrepend, "/base/", "/base/x/y"},
        {"/d/old.txt", kSetFileName, "new.txt", "/d/new.txt"},
        {"nofolder", kSetFileName, "new.txt", "nofolder"},
    };
    for (const auto& c : cases) {
        AxoPath path(c.start);
        switch (c.operation) {
        case kAppend: path.append(c.argument); break;
        case kAscend: path.ascend(); break;
        case kPrepend: path.prepend(c.argument); break;
        case kSetFileName: path.setFileName(c.argument); break;
        }
        EXPECT_EQ(textOf(path), c.result) << c.start << " op " << c.operation;
    }

    // getFileName takes no size, so the buffer is sized for the largest path; it copies what
    // follows the last slash and writes an empty string when there is no slash.
    char name[AxoPath::kCapacity];
    AxoPath("/a/b.txt").getFileName(name);
    EXPECT_STREQ(name, "b.txt");
    AxoPath("abc").getFileName(name);
    EXPECT_STREQ(name, "");
}

TEST(PathTest, ResultsThatWouldNotFitAreRefused)
{
    // This fills the storage: kCapacity is 1024, so a slash plus 1022 letters leaves room only for
    // the terminator. Every call that would lengthen it must return false and leave the text as it
    // was.
    const std::string longest = "/" + std::string(AxoPath::kCapacity - 2, 'a');   // 1023 characters
    AxoPath path(longest.c_str());
    ASSERT_EQ(textOf(path), longest);
    EXPECT_FALSE(path.append("b"));
    EXPECT_FALSE(path.appendFolderAndTest("b"));
    EXPECT_FALSE(path.prepend("/base"));
    EXPECT_EQ(textOf(path), longest);

    // A text of exactly kCapacity characters needs one byte more than the storage, so setting it
    // as text, as a POSIX path, as a file name or as a URL host is refused and the old text stays.
    const std::string tooLong(AxoPath::kCapacity, 'x');
    AxoPath other("/short");
    EXPECT_FALSE(other.setText(tooLong.c_str()));
    EXPECT_FALSE(other.set(("/" + tooLong).c_str()));
    EXPECT_FALSE(other.setFileName(tooLong.c_str()));
    EXPECT_EQ(textOf(other), "/short");

    AxoUrl url("s://h/p");
    EXPECT_FALSE(url.setHost(tooLong.c_str()));
    EXPECT_EQ(textOf(url), "s://h/p");
}

TEST(PathTest, UrlParts)
{
    AxoUrl url("s://h/p/q");
    char part[AxoPath::kCapacity];
    EXPECT_TRUE(url.isUrl());
    EXPECT_TRUE(url.getScheme(part));
    EXPECT_STREQ(part, "s");
    EXPECT_TRUE(url.getHost(part));
    EXPECT_STREQ(part, "h");
    EXPECT_TRUE(url.getUrlPath(part));
    EXPECT_STREQ(part, "p/q");
    EXPECT_TRUE(url.setHost("k"));
    EXPECT_EQ(textOf(url), "s://k/p/q");

    // Without a slash after the host there is no host or path to find: getHost fails and leaves an
    // empty string, and setHost refuses.
    AxoUrl bare("s://h");
    EXPECT_FALSE(bare.getHost(part));
    EXPECT_STREQ(part, "");
    EXPECT_FALSE(bare.getUrlPath(part));
    EXPECT_FALSE(bare.setHost("k"));

    EXPECT_FALSE(AxoPath("/a/b").isUrl());
    EXPECT_FALSE(AxoPath("/a/b").getScheme(part));
    // isUrl follows the type rather than the text: an AxoUrl reports true even over a POSIX path,
    // while an AxoPath over /a/b has no scheme.
    EXPECT_TRUE(AxoUrl("/a/b").isUrl());
}

// sanitizeFileName rewrites in place and reports whether it changed anything. Each listed
// punctuation mark becomes one underscore, as do the control byte and the two high bytes, so those
// three give three underscores. A leading space is replaced but an inner one is kept, and a null
// text gives false.
TEST(PathTest, SanitizeFileName)
{
    const struct
    {
        const char* text;
        const char* result;
        bool replaced;
    } cases[] = {
        {" a:b", "_a_b", true},
        {"plain", "plain", false},
        {"a b", "a b", false},
        {"x/\\*?\"<>|'y", "x_________y", true},
        {"\x01\xc3\xa9", "___", true},
    };
    for (const auto& c : cases) {
        // The literal is copied into a writable buffer because the function modifies its argument.
        char text[32];
        std::strcpy(text, c.text);
        EXPECT_EQ(sanitizeFileName(text), c.replaced) << c.text;
        EXPECT_STREQ(text, c.result);
    }
    EXPECT_FALSE(sanitizeFileName(nullptr));
}

// A default path has no text: text() is null, every comparison fails, and it reports the full
// 1024-byte storage, whereas /a reports 3, its two characters and terminator. On it getFileName
// leaves the caller's buffer untouched but copyTextTo writes an empty string, and file queries
// answer false.
TEST(PathTest, EmptyAndAbsentTexts)
{
    AxoPath none;
    AxoPath other("/a");
    char text[8] = "keep";
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.text(), nullptr);
    EXPECT_EQ(none.storageSize(), 1024);
    EXPECT_FALSE(none.equals("/a"));
    EXPECT_FALSE(none.equalsPath(other));
    EXPECT_TRUE(none.differsFrom(other));
    none.getFileName(text);
    EXPECT_STREQ(text, "keep");
    none.copyTextTo(text);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(none.exists());
    EXPECT_FALSE(none.makeUniqueName());
    EXPECT_FALSE(none.isNewerThan(&other));
    // A path to a file that is not there reports a modification time of 0.
    EXPECT_EQ(other.modificationTime(), 0);
    EXPECT_EQ(other.storageSize(), 3);
    EXPECT_TRUE(other.equalsPath(AxoPath("/a")));
}

// Each counted object adds one to gLiveObjectCount while alive and new adds one to
// gAllocationCount; both return to their earlier values once it is deleted. retain raises the
// count to two, so the first release only lowers it and the second deletes the path.
TEST(PathTest, CountedObjectsAndReferences)
{
    const int32_t liveBefore = gLiveObjectCount;
    const int32_t allocationsBefore = gAllocationCount;
    AxoPath* path = new AxoPath("/a");
    EXPECT_EQ(gLiveObjectCount, liveBefore + 1);
    EXPECT_EQ(gAllocationCount, allocationsBefore + 1);
    path->retain();
    EXPECT_EQ(path->referenceCount(), 2);
    path->release();
    path->release();   // deletes it
    EXPECT_EQ(gLiveObjectCount, liveBefore);
    EXPECT_EQ(gAllocationCount, allocationsBefore);
    {
        AxoFileStream stream;
        EXPECT_EQ(gLiveObjectCount, liveBefore + 2);   // the stream and its path
    }
    // Leaving the scope destroys the stream, which takes its path with it.
    EXPECT_EQ(gLiveObjectCount, liveBefore);
    EXPECT_EQ(gAllocationFailed, 0);
}

// Each test gets a TempFolder of its own, removed with its contents when the fixture is destroyed.
// copy names both files inside that folder and hands them to gFileSystem with an optional progress
// sink.
class PathFilesTest : public ::testing::Test
{
protected:
    AxoPath pathOf(const std::string& name) const { return AxoPath(folder.file(name).c_str()); }
    bool copy(const std::string& from, const std::string& to, IProgressAXO* progress)
    {
        const AxoPath source = pathOf(from);
        const AxoPath destination = pathOf(to);
        return gFileSystem->copyFile(&source, &destination, 0, progress);
    }
    TempFolder folder;
};

// Paths are written through AxoUrl so the text is stored unchanged, and read back through AxoPath.
// The expected size shows each record costs its text length plus one byte: 3 for /a, then 10, 13
// and 5, then 4 for the trailing int32. Reading that tail intact proves each readFrom consumed
// exactly its own record.
TEST_F(PathFilesTest, WrittenPathsReadBackConsumingExactlyTheirBytes)
{
    const char* const texts[] = {"/a", "notes.txt", "rel/dir/file", "C:\\x"};
    const AxoPath file = pathOf("paths.bin");
    {
        // The inner scope ends the writing stream before the file is measured and reopened.
        AxoFileStream out(&file);
        ASSERT_TRUE(out.open(kOpenWrite));
        for (const char* text : texts) {
            AxoUrl path(text);   // stored unchanged
            EXPECT_TRUE(path.writeTo(&out));
        }
        EXPECT_TRUE(out.writeInt32(0x12345678));
    }
    EXPECT_EQ(folder.read("paths.bin").size(), 3u + 10 + 13 + 5 + 4);
    AxoFileStream in(&file);
    ASSERT_TRUE(in.open(kOpenRead));
    // Reading converts by notation as building from text does, so C:\x loses its drive letter and
    // becomes \x.
    const char* const readBack[] = {"/a", "notes.txt", "rel/dir/file", "\\x"};
    for (const char* expected : readBack) {
        AxoPath path;
        EXPECT_TRUE(path.readFrom(&in));
        EXPECT_EQ(textOf(path), expected);
    }
    int32_t tail = 0;
    EXPECT_TRUE(in.readInt32(&tail));
    EXPECT_EQ(tail, 0x12345678);
}

TEST_F(PathFilesTest, FileSystemQueries)
{
    folder.makeFolder("sub");
    folder.write("name.txt", {1});
    folder.write("name1.txt", {1});
    folder.write("plain", {1});

    EXPECT_TRUE(pathOf("sub").exists());
    EXPECT_TRUE(pathOf("name.txt").exists());
    EXPECT_FALSE(pathOf("nothing").exists());

    AxoPath base(folder.root.c_str());
    // appendFolderAndTest adds the name and a trailing slash and answers whether that folder
    // exists.
    EXPECT_TRUE(base.appendFolderAndTest("sub"));
    EXPECT_EQ(textOf(base), folder.file("sub/"));
    AxoPath missing(folder.root.c_str());
    EXPECT_FALSE(missing.appendFolderAndTest("none"));

    // makeUniqueName keeps a free name and otherwise adds the first unused number before any
    // extension: with name.txt and name1.txt taken, name.txt becomes name2.txt, and plain, with no
    // extension, becomes plain1.
    const struct
    {
        const char* name;
        std::string unique;
    } cases[] = {
        {"name.txt", "name2.txt"},
        {"fresh.txt", "fresh.txt"},
        {"plain", "plain1"},
    };
    for (const auto& c : cases) {
        AxoPath path = pathOf(c.name);
        EXPECT_TRUE(path.makeUniqueName());
        EXPECT_EQ(textOf(path), folder.file(c.unique));
    }

    // Without a folder the name is relative to the working folder.
    char saved[4096];
    // The working folder is saved and restored so that later tests resolve relative names as
    // before.
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir(folder.root.c_str()), 0);
    AxoPath relative("plain");
    EXPECT_TRUE(relative.makeUniqueName());
    EXPECT_EQ(textOf(relative), "plain1");
    ASSERT_EQ(chdir(saved), 0);
}

// The file record's name is length-prefixed: the first byte holds the count and the characters
// follow, so the check reads name[0] bytes from name + 1. A file that does not exist gives no
// record.
TEST_F(PathFilesTest, FileRecordNamesTheFile)
{
    folder.write("record.txt", {1});
    FSSpec record;
    EXPECT_TRUE(pathOf("record.txt").toFileSpec(&record));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.name + 1), record.name[0]), "record.txt");
    EXPECT_FALSE(pathOf("none.txt").toFileSpec(&record));
    EXPECT_EQ(sizeof(FSSpec), 70u);
}

// Progress sink that logs each position it is given. It reports cancellation once more positions
// are logged than cancelAfter, so 0 cancels after the first block and the default -1 never
// cancels.
class RecordingProgress : public IProgressAXO
{
public:
    explicit RecordingProgress(int cancelAfter = -1) : cancelAfter(cancelAfter) {}
    void setTitleText(const char*) override {}
    void setStatusText(const char*) override {}
    void setPosition(int32_t position) override { positions.push_back(position); }
    // Answers the last position logged, or 0 before any.
    int32_t position() override { return positions.empty() ? 0 : positions.back(); }
    void setRange(int32_t) override {}
    bool isCancelled() override { return cancelAfter >= 0 && static_cast<int>(positions.size()) > cancelAfter; }

    int cancelAfter;
    std::vector<int32_t> positions;
};

// 40000 bytes are reported at 16384, 32768 and 40000, and the expected log holds that run twice,
// once per pass. patternBytes(50000) begins with the same 40000 bytes, so only a tail left over
// from the longer destination could make the final comparison fail.
TEST_F(PathFilesTest, CopyReportsEveryBlockOfBothPasses)
{
    const std::vector<unsigned char> bytes = patternBytes(40000);
    folder.write("source.bin", bytes);
    folder.write("destination.bin", patternBytes(50000));   // longer: must be replaced
    RecordingProgress progress;
    EXPECT_TRUE(copy("source.bin", "destination.bin", &progress));
    EXPECT_EQ(progress.positions, (std::vector<int32_t>{16384, 32768, 40000, 16384, 32768, 40000}));
    EXPECT_EQ(folder.read("destination.bin"), bytes);

    // A null progress sink is allowed.
    EXPECT_TRUE(copy("source.bin", "plain.bin", nullptr));
    EXPECT_EQ(folder.read("plain.bin"), bytes);
}

TEST_F(PathFilesTest, CopyFailures)
{
    folder.write("source.bin", patternBytes(40000));

    // With cancelAfter 0 the sink reports cancellation once one position is logged, so the copy
    // stops after its first block and fails.
    RecordingProgress cancelling(0);
    EXPECT_FALSE(copy("source.bin", "cancelled.bin", &cancelling));
    EXPECT_EQ(cancelling.positions, (std::vector<int32_t>{16384}));

    // A missing source fails without creating the destination.
    EXPECT_FALSE(copy("missing.bin", "never.bin", nullptr));
    EXPECT_FALSE(folder.exists("never.bin"));

    // Onto itself, by the same name or another name of the same file.
    ASSERT_EQ(symlink(folder.file("source.bin").c_str(), folder.file("alias.bin").c_str()), 0);
    // Copying a file onto itself is refused whether it is named directly or through the symbolic
    // link, and the source keeps its bytes.
    EXPECT_FALSE(copy("source.bin", "source.bin", nullptr));
    EXPECT_FALSE(copy("alias.bin", "source.bin", nullptr));
    EXPECT_EQ(folder.read("source.bin"), patternBytes(40000));

    // A destination inside folders that do not exist fails.
    EXPECT_FALSE(copy("source.bin", "no/such/folder.bin", nullptr));
}

// Points HOME at the test's temporary folder before each test and puts the saved value back after,
// so the home-relative lookups resolve inside that folder.
class HomeFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", folder.root.c_str(), 1);
    }
    void TearDown() override { setenv("HOME", savedHome.c_str(), 1); }

    TempFolder folder;
    std::string savedHome;
};

// Minimal effect with a fixed host folder and plug-in name, for the folder helpers that ask an
// effect for them.
class FolderEffect : public AudioEffectX
{
public:
    explicit FolderEffect(const char* hostFolder) : AudioEffectX(nullptr, 1, 1), folder(hostFolder) {}
    void processBlock(float**, float**, int32_t) override {}
    char* getHostFolder() override { return const_cast<char*>(folder); }
    bool getPluginName(char* text) override
    {
        std::strcpy(text, "RQ-7");
        return true;
    }
    const char* folder;
};

TEST_F(HomeFolderTest, PluginFolders)
{
    FolderEffect withHost("/hosts/Player.app/Contents");
    // createResourcesPath appends /Resources to the host folder and returns a counted path the
    // caller must release; with no host folder it returns null.
    AxoPath* resources = createResourcesPath(&withHost);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(textOf(*resources), "/hosts/Player.app/Contents/Resources");
    resources->release();
    FolderEffect withoutHost(nullptr);
    EXPECT_EQ(createResourcesPath(&withoutHost), nullptr);

    // Without a name the plug-in's own name is the folder.
    folder.makeFolder("Library");
    folder.makeFolder("Library/Application Support");
    // With a null name createApplicationSupportPath uses the plug-in's name and returns null until
    // that folder exists; the path it returns ends with a slash.
    EXPECT_EQ(createApplicationSupportPath(&withHost, nullptr), nullptr);
    folder.makeFolder("Library/Application Support/RQ-7");
    AxoPath* support = createApplicationSupportPath(&withHost, nullptr);
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(textOf(*support), folder.file("Library/Application Support/RQ-7/"));
    support->release();
}

// getPreferencesFolder answers 0 while Library/Preferences is missing and 1 once it exists,
// writing the path with a trailing slash; neither it nor createApplicationSupportPath creates
// Library.
TEST_F(HomeFolderTest, StandardFoldersAreFoundButNeverMade)
{
    char text[AxoPath::kCapacity];
    EXPECT_EQ(getPreferencesFolder(text, sizeof(text)), 0);
    EXPECT_EQ(createApplicationSupportPath(nullptr, "RQ-7"), nullptr);
    EXPECT_FALSE(folder.exists("Library"));

    folder.makeFolder("Library");
    folder.makeFolder("Library/Preferences");
    folder.makeFolder("Library/Application Support");
    EXPECT_EQ(getPreferencesFolder(text, sizeof(text)), 1);
    EXPECT_EQ(std::string(text), folder.file("Library/Preferences/"));

    // Room for the path but not the slash and terminator.
    const size_t exact = std::strlen(text);
    EXPECT_EQ(getPreferencesFolder(text, exact), 0);

    EXPECT_EQ(createApplicationSupportPath(nullptr, "RQ-7"), nullptr);   // its own folder is missing
    // With neither an effect nor a name there is no folder name to look for, so the result is
    // null.
    EXPECT_EQ(createApplicationSupportPath(nullptr, nullptr), nullptr);
    folder.makeFolder("Library/Application Support/RQ-7");
    AxoPath* support = createApplicationSupportPath(nullptr, "RQ-7");
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(textOf(*support), folder.file("Library/Application Support/RQ-7/"));
    support->release();

    // A home folder with a trailing slash gives the same paths.
    setenv("HOME", (folder.root + "/").c_str(), 1);
    EXPECT_EQ(getPreferencesFolder(text, sizeof(text)), 1);
    EXPECT_EQ(std::string(text), folder.file("Library/Preferences/"));
}

} // namespace
