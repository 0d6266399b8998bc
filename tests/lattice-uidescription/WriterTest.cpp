// Writing the tree back, and the resource script beside it.
#include "tests/lattice-uidescription/UIDescriptionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace Lattice;
using UIDescTest::readFile;
using UIDescTest::ScratchFolder;
using UIDescTest::TextDescription;
using UIDescTest::wrap;

namespace {

// Both paths are built from directory macros: the fixture is the input that gets parsed, and the
// golden file holds the exact text that saving it must produce.
const std::string kFixture = std::string(UIDESC_FIXTURE_DIR) + "/writer-input.uidesc";
const std::string kGolden = std::string(UIDESC_GOLDEN_DIR) + "/writer-output.uidesc";

// Counts only kMessageBeforeSave so a test can check that save() broadcasts it exactly once. The
// comparison is by pointer, so only that constant counts, not another string with the same text.
// Every other message is acknowledged and ignored.
struct CountingDependent : CBaseObject
{
    CMessageResult notify(CBaseObject*, IdStringPtr message) override
    {
        if (message == kMessageBeforeSave)
            ++beforeSave;
        return kMessageNotified;
    }
    int beforeSave = 0;
};

TEST(Writer, ASavedFixtureMatchesItsGoldenTextAndSavesAgainTheSame)
{
    ScratchFolder folder;
    // The description is reference counted: it is given back with release(), not deleted, and only
    // after the dependent has been removed.
    UIDescription* const description = new UIDescription(ResourceDescription(kFixture.c_str()));
    ASSERT_TRUE(description->parse());
    CountingDependent dependent;
    description->addDependent(&dependent);
    const std::string first = folder.path("first.uidesc");
    // With the second argument true, a resource script is written beside the file, named first.rc,
    // with the .uidesc extension replaced by .rc.
    ASSERT_TRUE(description->save(first.c_str(), true));
    EXPECT_EQ(dependent.beforeSave, 1);
    description->removeDependent(&dependent);
    description->release();

    const std::string written = readFile(first);
    // When AXO_UPDATE_GOLDEN is set, the golden file is rewritten from this output before the
    // comparison, which then passes by construction; this is how an intended change of output is
    // accepted.
    if (std::getenv("AXO_UPDATE_GOLDEN"))
        UIDescTest::writeFile(kGolden, written);
    EXPECT_EQ(written, readFile(kGolden));
    EXPECT_EQ(readFile(folder.path("first.rc")),
              "back.png\t PNG \"back.png\"\rknob.png\t PNG \"knob.png\"\r");

    // Round trip: parsing the saved text and saving it again, this time without a script, must
    // reproduce it byte for byte.
    UIDescription* const again = new UIDescription(ResourceDescription(first.c_str()));
    ASSERT_TRUE(again->parse());
    const std::string second = folder.path("second.uidesc");
    ASSERT_TRUE(again->save(second.c_str()));
    again->release();
    EXPECT_EQ(readFile(second), written);
}

TEST(Writer, ResourceScriptNames)
{
    ScratchFolder folder;
    ASSERT_EQ(mkdir(folder.path("dir.v2").c_str(), 0755), 0);
    TextDescription description(wrap("<bitmaps><bitmap name=\"b\" path=\"b.png\"/></bitmaps>"));
    ASSERT_TRUE(description.parse());
    // The file name's extension decides, not a dot in a folder name.
    ASSERT_TRUE(description->save(folder.path("dir.v2/corvina").c_str(), true));
    // Cutting at the last dot of the whole path would give dir.rc. Neither that nor corvina.rc
    // appears, so a name without an extension of its own gets no script.
    EXPECT_FALSE(std::ifstream(folder.path("dir.rc")).good());
    EXPECT_FALSE(std::ifstream(folder.path("dir.v2/corvina.rc")).good());
    ASSERT_TRUE(description->save(folder.path("dir.v2/corvina.uidesc").c_str(), true));
    EXPECT_EQ(readFile(folder.path("dir.v2/corvina.rc")), "b.png\t PNG \"b.png\"\r");

    // With an empty bitmap list, saving with the flag still succeeds but writes no .rc, and
    // calling writeResourceScript directly reports false.
    TextDescription noBitmaps(wrap("<bitmaps/>"));
    ASSERT_TRUE(noBitmaps.parse());
    EXPECT_TRUE(noBitmaps->save(folder.path("plain.uidesc").c_str(), true));
    EXPECT_FALSE(std::ifstream(folder.path("plain.rc")).good());
    EXPECT_FALSE(noBitmaps->writeResourceScript(folder.path("direct.rc").c_str()));
    EXPECT_EQ(readFile(folder.path("plain.uidesc")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lattice-ui-description version=\"1\">\n\t<bitmaps/>\n"
              "\t<fonts>\n\t</fonts>\n\t<colors>\n\t</colors>\n</lattice-ui-description>\n");
}

TEST(Writer, FailuresAreReported)
{
    TextDescription description(wrap("<bitmaps><bitmap path=\"b.png\"/></bitmaps>"));
    ASSERT_TRUE(description.parse());
    CountingDependent dependent;
    description->addDependent(&dependent);
    EXPECT_FALSE(description->save("/nonexistent-folder/x.uidesc"));
    EXPECT_EQ(dependent.beforeSave, 0);   // nothing sent when the file cannot be opened
    // /dev/full opens but refuses every write, so before-save has already gone out when the
    // failure is reported.
    EXPECT_FALSE(description->save("/dev/full"));   // the writes fail at the flush
    EXPECT_EQ(dependent.beforeSave, 1);
    EXPECT_FALSE(description->writeResourceScript("/dev/full"));
    description->removeDependent(&dependent);

    ScratchFolder folder;
    // A description that is never parsed still saves successfully, but writes only the XML
    // declaration and no root element.
    UIDescription* const unread = new UIDescription("never-read");
    const std::string path = folder.path("unread.uidesc");
    EXPECT_TRUE(unread->save(path.c_str(), true));
    EXPECT_EQ(readFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    unread->release();
}

} // namespace
