#include "lattice-compact/CFrame.h"
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "lattice-compact/cocoa/CocoaFileSelector.h"
#include "tests/support/StandinScope.h"

#include "common/objc/Cocoa.h"

#include <AxoStandin/Modal.h>
#include <AxoStandin/ObjC.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using namespace Lattice;
using axo::objc::sel;
using axo::objc::send;
using axo::standin::PanelRecord;

namespace {

constexpr uint32_t kText = 0x54455854;  // 'TEXT'

// Records what each run's end told it and the results it could read then.
struct EndListener : CBaseObject
{
    std::vector<std::vector<std::string>> ends;
    int otherMessages = 0;

    int64_t notify(CBaseObject* sender, const char* message) override
    {
        auto* selector = static_cast<CNewFileSelector*>(sender);
        if (message != kMsgFileSelectorSelectEnd || !selector) {
            ++otherMessages;
            return 0;
        }
        std::vector<std::string> paths;
        for (int64_t i = 0; i < selector->getNumResults(); ++i)
            paths.push_back(selector->getResult(i));
        ends.push_back(paths);
        return 1;
    }
};

std::vector<std::string> resultsOf(const CNewFileSelector& selector)
{
    std::vector<std::string> paths;
    for (int64_t i = 0; i < selector.getNumResults(); ++i)
        paths.push_back(selector.getResult(i));
    EXPECT_EQ(selector.getResult(selector.getNumResults()), nullptr);
    return paths;
}

PanelRecord onlyPanel()
{
    std::vector<PanelRecord> records = axo::standin::takePanelRecords();
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? PanelRecord{} : records.front();
}

// Equal when any of the three keys is set on both sides and matches there;
// a key set on one side only, or a Mac type of 0, never decides.
TEST(CompactFileExtension, EqualWhenAnyKeySetOnBothMatches)
{
    constexpr uint32_t kPng = 0x504E4720;  // 'PNG '
    struct Case
    {
        CFileExtension a, b;
        bool equal;
    };
    const Case cases[] = {
        {{"PNG image", "png"}, {"Portable", "png"}, true},  // the description never counts
        {{"", "png"}, {"", "jpg"}, false},
        {{"", "png", "image/png"}, {"", "jpg", "image/png"}, true},  // differing extensions leave the MIME type
        {{"", "png", "image/png"}, {"", "png", "image/jpeg"}, true},
        {{"", "png", "image/png"}, {"", "jpg", "image/jpeg"}, false},
        {{"", "png", "image/png", kPng}, {"", "jpg", "image/jpeg", kPng}, true},
        {{"", "png", "image/png", kPng}, {"", "jpg", "image/jpeg", kText}, false},
        {{"", "png", nullptr, kPng}, {"", "jpg", "image/png", kPng}, true},
        {{"", nullptr, "image/png"}, {"", "png", "image/png"}, true},
        {{"", nullptr, "image/png"}, {"", "png", nullptr}, false},
        {{"", nullptr, "image/png", kText}, {"", "png", "text/plain", kText}, true},
        {{"", nullptr, nullptr, kText}, {"", "txt", nullptr, kText}, true},
        {{"", "txt", nullptr, kText}, {"", "text", nullptr, 0}, false},
        {{"", nullptr, nullptr, 0}, {"", nullptr, nullptr, 0}, false},  // nothing to compare
        {{"All", ""}, allFilesExtension(), true},
        {{"", ""}, {"", "png"}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
        EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal) << "case " << i << " reversed";
    }
    EXPECT_STREQ(allFilesExtension().getDescription(), "All Files");
    EXPECT_EQ(allFilesExtension().getMimeType(), nullptr);

    // The first equal entry becomes the default, and only the first call counts.
    CocoaFileSelector selector(nullptr, CocoaFileSelector::kSelectFile);
    selector.addFileExtension(CFileExtension("Wave", "wav"));
    selector.addFileExtension(CFileExtension("PNG", "png"));
    selector.setDefaultExtension(CFileExtension("Other name", "png"));
    ASSERT_NE(selector.getDefaultExtension(), nullptr);
    EXPECT_STREQ(selector.getDefaultExtension()->getDescription(), "PNG");
    selector.setDefaultExtension(CFileExtension("Wave", "wav"));
    EXPECT_STREQ(selector.getDefaultExtension()->getDescription(), "PNG");
    EXPECT_EQ(selector.getExtensions().size(), 2u);

    // An entry whose MIME type matches is the default, whatever its extension.
    CocoaFileSelector typed(nullptr, CocoaFileSelector::kSelectFile);
    typed.addFileExtension(CFileExtension("PNG", "png", "image/png"));
    typed.setDefaultExtension(CFileExtension("Also PNG", "PNG", "image/png"));
    EXPECT_EQ(typed.getDefaultExtension(), &typed.getExtensions().front());
    EXPECT_EQ(typed.getExtensions().size(), 1u);

    CocoaFileSelector fresh(nullptr, CocoaFileSelector::kSelectFile);
    fresh.addFileExtension(CFileExtension("Wave", "wav"));
    fresh.setDefaultExtension(CFileExtension("MIDI", "mid"));
    EXPECT_EQ(fresh.getExtensions().size(), 2u);
    EXPECT_EQ(fresh.getDefaultExtension(), &fresh.getExtensions().back());
}

// Modal runs: what the panel was asked, the paths it answered, and results
// that pile up across runs (nothing clears them).
TEST(CompactFileSelector, ModalPanelsAnswerFromTheScript)
{
    AxoTest::StandinScope scope;
    CocoaFileSelector* open = createFileSelector(nullptr, CocoaFileSelector::kSelectFile);
    open->setTitle("Load samples");
    open->setInitialDirectory("/tmp/samples");
    open->setAllowMultipleSelection(true);
    open->addFileExtension(CFileExtension("Tagged", "png", "image/tiff"));      // MIME first
    open->addFileExtension(CFileExtension("Typed", "wav", nullptr, kText));     // then the Mac type
    open->addFileExtension(CFileExtension("JPEG", "jpg"));                      // then the extension
    open->addFileExtension(CFileExtension("Nothing", nullptr));                 // adds no type
    axo::standin::scriptPanelAnswer(1, {"/tmp/samples/a.png", "/tmp/samples/b.png"});
    EXPECT_TRUE(open->runModalInternal());

    PanelRecord record = onlyPanel();
    EXPECT_EQ(record.kind, "open");
    EXPECT_EQ(record.title, "Load samples");
    EXPECT_TRUE(record.allowsMultipleSelection);
    EXPECT_FALSE(record.canChooseDirectories);
    EXPECT_EQ(record.directory, "/tmp/samples");
    EXPECT_FALSE(record.hasFile);
    EXPECT_FALSE(record.sheet);
    EXPECT_EQ(record.allowedFileTypes, (std::vector<std::string>{"public.tiff", "public.plain-text", "public.jpeg"}));
    EXPECT_EQ(resultsOf(*open), (std::vector<std::string>{"/tmp/samples/a.png", "/tmp/samples/b.png"}));

    // A cancel adds nothing; another OK adds its path after the others.
    axo::standin::scriptPanelAnswer(0, {"/tmp/ignored"});
    open->runModalInternal();
    axo::standin::scriptPanelAnswer(1, {"/tmp/c.png"});
    open->runModalInternal();
    EXPECT_EQ(resultsOf(*open).size(), 3u);
    EXPECT_EQ(resultsOf(*open).back(), "/tmp/c.png");
    axo::standin::takePanelRecords();
    EXPECT_EQ(open->getNbReference(), 1);
    open->release();

    // A save proposes the default name with the allowed types on the panel.
    CocoaFileSelector* save = createFileSelector(nullptr, CocoaFileSelector::kSelectSaveFile);
    save->setDefaultSaveName("bass patch.txt");
    save->addFileExtension(CFileExtension("Text", "txt"));
    axo::standin::scriptPanelAnswer(1, {"/tmp/out/bass patch.txt"});
    save->runModalInternal();
    record = onlyPanel();
    EXPECT_EQ(record.kind, "save");
    EXPECT_FALSE(record.hasDirectory);
    EXPECT_EQ(record.file, "bass patch.txt");
    EXPECT_EQ(record.allowedFileTypes, (std::vector<std::string>{"public.plain-text"}));
    EXPECT_EQ(resultsOf(*save), (std::vector<std::string>{"/tmp/out/bass patch.txt"}));
    save->release();

    // A folder choice: the open panel with folders allowed, every type allowed.
    CocoaFileSelector* folder = createFileSelector(nullptr, CocoaFileSelector::kSelectDirectory);
    axo::standin::scriptPanelAnswer(1, {"/tmp/presets"});
    folder->runModalInternal();
    record = onlyPanel();
    EXPECT_EQ(record.kind, "open");
    EXPECT_TRUE(record.canChooseDirectories);
    EXPECT_FALSE(record.allowsMultipleSelection);
    EXPECT_TRUE(record.allowedFileTypes.empty());
    EXPECT_EQ(resultsOf(*folder), (std::vector<std::string>{"/tmp/presets"}));
    folder->release();
}

// A run with a delegate but no shown frame has no sheet window: it runs
// modally and tells the delegate, also of a cancel.
TEST(CompactFileSelector, ADelegateWithoutAWindowIsToldOfAModalCancel)
{
    AxoTest::StandinScope scope;
    EndListener listener;
    CocoaFileSelector* selector = createFileSelector(nullptr, CocoaFileSelector::kSelectFile);
    EXPECT_TRUE(selector->runInternal(&listener));
    EXPECT_FALSE(onlyPanel().sheet);
    EXPECT_EQ(listener.ends, (std::vector<std::vector<std::string>>{{}}));
    EXPECT_EQ(listener.getNbReference(), 2);  // the selector holds its delegate
    EXPECT_EQ(listener.otherMessages, 0);
    selector->cancelInternal();  // a panel no longer shown: nothing happens
    selector->release();
    EXPECT_EQ(listener.getNbReference(), 1);
}

// A shown frame carries the panel as a sheet on its host window; the
// delegate object holds the selector until the harness ends the sheet.
TEST(CompactFileSelector, SheetsOnTheHostWindowEndWhenTheHarnessEndsThem)
{
    createCocoaClasses();
    EndListener listener;  // outlives the last sheet's delegate object
    {
        AxoTest::StandinScope scope;
        const id host = scope.hostView();
        CFrame* frame = new CFrame(CRect(0, 0, 200, 100), host, nullptr);

        CocoaFileSelector* open = createFileSelector(frame, CocoaFileSelector::kSelectFile);
        open->setInitialDirectory("/tmp/banks");
        open->addFileExtension(CFileExtension("Text", "txt"));
        EXPECT_TRUE(open->runInternal(&listener));
        PanelRecord record = onlyPanel();
        EXPECT_TRUE(record.sheet);
        EXPECT_EQ(record.window, send<id>(host, sel("window")));
        EXPECT_EQ(record.directory, "/tmp/banks");
        EXPECT_EQ(record.allowedFileTypes, std::vector<std::string>{"public.plain-text"});
        EXPECT_TRUE(axo::standin::sheetPending());
        EXPECT_TRUE(listener.ends.empty());
        EXPECT_EQ(open->getNbReference(), 2);  // the creator's and the delegate object's
        EXPECT_EQ(axo::standin::liveInstanceCount(gFileSelectorDelegateClass), 1);

        {
            // The delegate object lets go of itself when the sheet ends.
            axo::standin::AutoreleasePoolScope pool;
            EXPECT_TRUE(axo::standin::endPendingSheet(1, {"/tmp/banks/a.txt"}));
        }
        EXPECT_EQ(listener.ends, (std::vector<std::vector<std::string>>{{"/tmp/banks/a.txt"}}));
        EXPECT_EQ(axo::standin::liveInstanceCount(gFileSelectorDelegateClass), 0);
        EXPECT_EQ(open->getNbReference(), 1);

        // A cancelled sheet tells the delegate with no new path.
        open->runInternal(&listener);
        open->cancelInternal();
        EXPECT_FALSE(axo::standin::sheetPending());
        EXPECT_EQ(listener.ends.size(), 2u);
        EXPECT_EQ(listener.ends.back(), std::vector<std::string>{"/tmp/banks/a.txt"});
        axo::standin::takePanelRecords();
        open->release();

        // A save sheet proposes the default name.
        CocoaFileSelector* save = createFileSelector(frame, CocoaFileSelector::kSelectSaveFile);
        save->setDefaultSaveName("bank.txt");
        save->runInternal(&listener);
        record = onlyPanel();
        EXPECT_EQ(record.kind, "save");
        EXPECT_TRUE(record.sheet);
        EXPECT_EQ(record.file, "bank.txt");
        axo::standin::endPendingSheet(1, {"/tmp/bank.txt"});
        EXPECT_EQ(listener.ends.back(), std::vector<std::string>{"/tmp/bank.txt"});
        save->release();
        frame->release();
    }
    EXPECT_EQ(axo::standin::liveInstanceCount(gFileSelectorDelegateClass), 0);
    EXPECT_EQ(listener.getNbReference(), 1);
    disposeCocoaClasses();
}

} // namespace
