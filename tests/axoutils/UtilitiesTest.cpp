/*
 * Checks the library's level, version, note, pan, tuning and numeric helpers and its load meter,
 * then the platform layer: the wide-string cache, meminfo parsing, host memory statistics,
 * path-based file references and the up-time clock. The load meter first runs on an injected
 * function that reads gFakeNow and later on the virtual up-time clock, so every measured time is
 * exact. The file-reference test builds its files in a TempFolder.
 */
#include "common/axoutils/AxoFileSystem.h"
#include "common/axoutils/AxoUtilities.h"
#include "lattice-compact/WideStringCache.h"
#include "platform-standin/mach/HostInfoMeminfo.h"

#include <AxoStandin/Clock.h>
#include <Carbon/CarbonFiles.h>
#include <Carbon/CarbonTime.h>
#include <mach/mach_time.h>   // before mach.h: both declare the kernel result codes
#include <mach/mach.h>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(UtilitiesTest, LevelsAndVersions)
{
    // Decibels and gain are related by 20·log10, so -6 dB is 10^(-0.3) ≈ 0.501187 and half gain is
    // about -6.0206 dB.
    EXPECT_NEAR(dbToGain(-6.0f), 0.501187f, 1e-6f);
    EXPECT_EQ(dbToGain(0.0f), 1.0f);
    EXPECT_NEAR(gainToDb(0.5f), -6.0206f, 1e-4f);

    // Fields 1, 1, 1 and build 51 give the bytes 01 01 01 33, and stage 2 adds 0x40000000.
    // Oversized fields are masked, so 33 and 257 both come out as 1.
    EXPECT_EQ(makeVersionNumber(1, 1, 1, 51, 0), 0x01010133);
    EXPECT_EQ(makeVersionNumber(1, 1, 1, 51, 2), 0x41010133);
    EXPECT_EQ(makeVersionNumber(33, 257, 1, 51, 0), 0x01010133);   // fields are masked

    char text[32];
    // versionText returns 1 and joins the four numbers with dots, adding a word for a beta stage;
    // a 6-byte buffer holds only 1.2.3 and its terminator, so the rest is cut.
    EXPECT_EQ(versionText(1, 2, 3, 4, kStageRelease, text, sizeof(text)), 1);
    EXPECT_STREQ(text, "1.2.3.4");
    versionText(1, 2, 3, 4, kStageBeta, text, sizeof(text));
    EXPECT_STREQ(text, "1.2.3.4 Beta");
    versionText(1, 2, 3, 4, kStageBeta, text, 6);
    EXPECT_STREQ(text, "1.2.3");
}

TEST(UtilitiesTest, NoteNamesAndPanTexts)
{
    const struct
    {
        int32_t note;
        const char* name;
    } names[] = {{60, "C  3"}, {71, "B 3"}, {0, "C -2"}, {-1, "?"}, {69, "A  3"}, {127, "G  8"}};
    for (const auto& c : names) {
        char text[16];
        noteName(c.note, text, sizeof(text));
        EXPECT_STREQ(text, c.name) << c.note;
        if (c.note >= 0) {
            EXPECT_EQ(parseNoteName(text), c.note) << text;
        }
    }

    const struct
    {
        const char* text;
        int32_t note;
    } parsed[] = {{"C#3", 61}, {"eb-1", 15}, {"64", 64}, {"128", -1}, {"H3", -1}, {"C", -1}, {"G9", -1}, {"", -1}};
    for (const auto& c : parsed)
        EXPECT_EQ(parseNoteName(c.text), c.note) << c.text;
    const uint16_t wide[] = {'A', '#', '2', 0};
    // The 16-bit overload parses the same way: A#2 is 4 × 12 + 10 = 58.
    EXPECT_EQ(parseNoteName(wide), 58);

    const struct
    {
        float position;
        const char* text;
    } pans[] = {{0.0f, "L 64"}, {0.5f, "< C >"}, {61.0f / 128, "L  3"}, {67.0f / 128, "R  3"}, {1.0f, "R 64"}};
    for (const auto& c : pans) {
        char text[16];
        panText(c.position, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.position;
    }
    // The browser hook is expected to report failure here.
    EXPECT_FALSE(gOpenBrowser("https://example.invalid"));
}

// The data store is expected to accept nothing, return 0 for every size, leave the read buffer
// untouched and report empty and not full.
TEST(UtilitiesTest, DataStoreKeepsNothing)
{
    const char stored[] = "kept?";
    EXPECT_EQ(setData(stored, sizeof(stored)), 0u);
    EXPECT_EQ(setData(nullptr, 0), 0u);
    char read[8] = "unread";
    EXPECT_EQ(getData(read, sizeof(read)), 0u);
    EXPECT_STREQ(read, "unread") << "nothing is written";
    EXPECT_EQ(getData(nullptr, 0), 0u);
    EXPECT_TRUE(empty());
    EXPECT_FALSE(isFull());
}

TEST(UtilitiesTest, NotesAndFrequenciesRoundTrip)
{
    // A default tuning puts note 69 at 440 Hz, so note 0, the base, is 440 / 2^(69/12) ≈ 8.1758 Hz
    // and note 57 is 220 Hz.
    NoteTuning tuning;
    EXPECT_NEAR(tuning.base(), 8.1757989f, 1e-5f);
    EXPECT_NEAR(tuning.noteToFrequency(57), 220.0f, 1e-3f);
    EXPECT_NEAR(tuning.noteToFrequency(69), 440.0f, 1e-3f);

    float remainder = 99;
    EXPECT_EQ(tuning.frequencyToNote(440.0f, &remainder), 69);
    EXPECT_NEAR(remainder, 0.0f, 1e-3f);
    // frequencyToNote rounds to the nearest note, so a note plus 0.45 semitone stays and plus 0.55
    // goes up, for all 128 notes.
    for (int32_t note = 0; note < 128; ++note) {
        EXPECT_EQ(tuning.frequencyToNote(tuning.noteToFrequency(static_cast<float>(note)), nullptr), note);
        // A quarter-tone sharp still rounds to the note itself, just above it to the next.
        EXPECT_EQ(tuning.frequencyToNote(tuning.noteToFrequency(note + 0.45f), nullptr), note);
        EXPECT_EQ(tuning.frequencyToNote(tuning.noteToFrequency(note + 0.55f), nullptr), note + 1);
    }
    remainder = 99;
    // A frequency below the base has no note: the result is -1 and the remainder is left as it
    // was.
    EXPECT_EQ(tuning.frequencyToNote(tuning.base() - 1.5f, &remainder), -1);
    EXPECT_EQ(remainder, 99);

    tuning.setA(442.0f);
    EXPECT_NEAR(tuning.noteToFrequency(69), 884.0f, 0.05f);   // A is the A of note 57
    EXPECT_EQ(tuning.a(), 442.0f);
}

// Time that fakeClock hands to the meter; the meter counts nanoseconds, so the test adds 5e6 for 5
// ms and 1e9 for a second.
double gFakeNow = 0;
double fakeClock()
{
    return gFakeNow;
}

TEST(UtilitiesTest, LoadMeterWithAnInjectedClock)
{
    // Load is the measured time over the length of one 1024-sample block at 44100 Hz: 0.005 ×
    // 44100 / 1024 ≈ 0.2153, and peak rises to it.
    LoadMeter meter(fakeClock);
    gFakeNow = 1000.0;
    meter.start(1024);
    gFakeNow += 5e6;   // 5 ms of work
    EXPECT_NEAR(meter.stopAndMeasure(), 0.2153, 1e-4);
    EXPECT_NEAR(meter.peak, 0.2153, 1e-4);

    // start() without a size keeps 1024, as the final check shows. A one-second block is not taken
    // as a measurement: 0 is returned and peak stays.
    meter.start();
    gFakeNow += 1e9;   // a whole second: not a measurement
    EXPECT_EQ(meter.stopAndMeasure(), 0.0);
    EXPECT_NEAR(meter.peak, 0.2153, 1e-4);

    // stopAndAccumulate sums raw clock time instead, so 2000 and 4000 average to 3000 over a count
    // of 2; reset clears the sums and peak but keeps the block size.
    meter.start();
    gFakeNow += 2000;
    meter.stopAndAccumulate();
    meter.start();
    gFakeNow += 4000;
    meter.stopAndAccumulate();
    int32_t count = 0;
    EXPECT_EQ(meter.average(&count), 3000.0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(meter.reset(), 0);
    EXPECT_EQ(meter.average(&count), 0.0);
    EXPECT_EQ(meter.peak, 0.0);
    EXPECT_EQ(meter.blockSize, 1024);
}

TEST(UtilitiesTest, NumericHelpers)
{
    // The expected FFT sizes fit the smallest power of two at least twice the length: 100 gives
    // 256, 200 gives 512, 128 gives 256.
    EXPECT_EQ(fftSizeFor(100), 256);
    EXPECT_EQ(fftSizeFor(200), 512);
    EXPECT_EQ(fftSizeFor(128), 256);
    EXPECT_EQ(isEven(-4), 1);
    EXPECT_EQ(isEven(7), 0);
    EXPECT_EQ(msToSamples(10.0, 44100), 441);
    EXPECT_EQ(samplesToMs(441, 44100), 10.0);
    EXPECT_EQ(mapRange(0, 10, 100, 200, 5), 150.0);
    // slewTowards moves the first value by at most the step toward the target: 0 reaches 0.25,
    // while 0.9 + 0.25 would pass 1 and stops there.
    EXPECT_EQ(slewTowards(0.0f, 0.25f, 1.0f), 0.25f);
    EXPECT_EQ(slewTowards(0.9f, 0.25f, 1.0f), 1.0f);
    EXPECT_EQ(signOf(-3.0f), -1.0f);
    EXPECT_EQ(signOf(0.0f), 0.0f);

    const double pi = 3.14159265358979323846;
    // wrapPhase must land in [-π, π) and differ from its input by a whole number of turns, checked
    // with std::remainder against 2π, even for 1e6.
    for (const double phase : {-7.0, -pi, 0.0, 3.0, pi, 10.0, 1e6}) {
        const double wrapped = wrapPhase(phase);
        EXPECT_GE(wrapped, -pi);
        EXPECT_LT(wrapped, pi);
        EXPECT_NEAR(std::remainder(wrapped - phase, 2 * pi), 0.0, 1e-6) << phase;
        EXPECT_GE(wrapPositivePhase(phase), 0.0);
    }
    EXPECT_NEAR(phaseDistance(0.1, -0.1), 0.2, 1e-12);

    const float a[] = {1, -1, 0, 2};
    const float b[] = {2, 1, 0, 0};
    // Pairs score 1, 0, 1 and 0.5.
    EXPECT_FLOAT_EQ(signCorrelation(a, b, 4), 2.0f * 2.5f / 4 - 1);
    EXPECT_EQ(peakLevel(a, 4, 0.5f), 2.0f);
    // meanLevel averages signed samples, (1 - 1 + 0 + 2) / 4 = 0.5, and gives 0 for no samples;
    // rmsLevel takes the root of (1 + 1 + 0 + 4) / 4.
    EXPECT_EQ(meanLevel(a, 4), 0.5f);
    EXPECT_EQ(meanLevel(a, 0), 0.0f);
    EXPECT_FLOAT_EQ(rmsLevel(a, 4), std::sqrt(6.0f / 4));

    float keys[] = {3, 1, 2};
    int32_t values[] = {30, 10, 20};
    // Keys are sorted ascending and each value moves with its key.
    sortWithValues(keys, values, 3);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[2], 30);

    float samples[] = {1, 2, 3, 0, 0, 0};
    float* channel[] = {samples};
    // Works in place here: each of 3 samples in 1 channel is repeated 2 times, so the buffer must
    // hold 6.
    upsampleByRepetition(channel, channel, 3, 2, 1);
    EXPECT_EQ(std::vector<float>(samples, samples + 6), (std::vector<float>{1, 1, 2, 2, 3, 3}));

    // With an all-ones seed, 100000 draws must all stay in [0, 1).
    setRandomSeed(0xffffffffu);
    for (int i = 0; i < 100000; ++i) {
        const float value = randomUnit();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
}

TEST(UtilitiesTest, WideStringCacheKeysByAddress)
{
    // Two arrays with equal text but different addresses show the cache is keyed by pointer, not
    // by contents.
    static const char kText[] = "Ab\xe9";
    static const char kSameText[] = "Ab\xe9";
    Lattice::WideStringCache* cache = Lattice::getWideStringCache();
    // The cache is one shared object: two calls return the same pointer.
    ASSERT_EQ(cache, Lattice::getWideStringCache());
    const uint16_t* wide = Lattice::toWideStringCached(cache, kText);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], 'A');
    EXPECT_EQ(wide[1], 'b');
    EXPECT_EQ(wide[2], 0xffe9);   // sign-extended
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(Lattice::toWideStringCached(cache, kText), wide);
    EXPECT_NE(Lattice::toWideStringCached(cache, kSameText), wide);
    EXPECT_EQ(Lattice::toWideCharCached(cache, 'z'), 'z');
    EXPECT_EQ(Lattice::toWideStringCached(cache, nullptr), nullptr);
}

TEST(StandinTest, MeminfoTextBecomesPageCounts)
{
    // With 4096-byte pages, 4000 kB free is 4096000 bytes, 1000 pages; Active is 1500 and Inactive
    // 500, and the Active(anon) line must not be read as Active. The total is 4000 pages, leaving
    // 1000 wired.
    const char* report = "MemTotal:       16000 kB\n"
                         "MemFree:         4000 kB\n"
                         "Active(anon):     111 kB\n"
                         "Active:          6000 kB\n"
                         "Inactive:        2000 kB\n";
    axo_standin::MeminfoPages pages;
    ASSERT_TRUE(axo_standin::parseMeminfo(report, 4096, &pages));
    EXPECT_EQ(pages.totalBytes, 16000u * 1024);
    EXPECT_EQ(pages.freePages, 1000u);
    EXPECT_EQ(pages.activePages, 1500u);
    EXPECT_EQ(pages.inactivePages, 500u);
    EXPECT_EQ(pages.wiredPages, 1000u);   // what the other three leave of the total

    // Empty text, no MemTotal and a non-numeric MemTotal are refused, as are a zero page size and
    // a null text.
    const char* const broken[] = {"", "MemFree: 4 kB\n", "MemTotal: x kB\nMemFree: 1 kB\n"};
    for (const char* text : broken)
        EXPECT_FALSE(axo_standin::parseMeminfo(text, 4096, &pages)) << text;
    EXPECT_FALSE(axo_standin::parseMeminfo(report, 0, &pages));
    EXPECT_FALSE(axo_standin::parseMeminfo(nullptr, 4096, &pages));
}

TEST(StandinTest, HostStatisticsAndMemoryRecord)
{
    vm_size_t page = 0;
    ASSERT_EQ(host_page_size(mach_host_self(), &page), KERN_SUCCESS);
    EXPECT_GT(page, 0u);
    vm_statistics_data_t statistics;
    // A count of 1 is too small for the VM statistics record, so the call fails.
    mach_msg_type_number_t tooSmall = 1;
    EXPECT_EQ(host_statistics(mach_host_self(), HOST_VM_INFO, reinterpret_cast<host_info_t>(&statistics), &tooSmall),
              KERN_FAILURE);

    // Page size and physical memory are set on construction; update returns 1 and fills totals
    // equal to physical memory, with load and usage as fractions between 0 and 1.
    MemoryStatistics memory;
    EXPECT_EQ(memory.pageSize, page);
    EXPECT_GT(memory.physicalMemory, 0u);
    EXPECT_EQ(memory.update(), 1);
    EXPECT_EQ(memory.totalBytes, memory.physicalMemory);
    EXPECT_GT(memory.totalBytes, memory.freeBytes);
    EXPECT_GE(memory.load, 0.0f);
    EXPECT_LE(memory.load, 1.0f);
    EXPECT_GE(memory.usage, 0.0f);
    EXPECT_LE(memory.usage, 1.0f);
}

TEST(StandinTest, FileReferencesOverPaths)
{
    TempFolder folder;
    folder.makeFolder("dir");
    folder.write("dir/file.txt", {1, 2, 3});
    const std::string filePath = folder.file("dir/file.txt");

    FSRef ref;
    // isDirectory starts at 1 so the check proves the call wrote 0 for a file.
    Boolean isDirectory = 1;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(filePath.c_str()), &ref, &isDirectory), noErr);
    EXPECT_EQ(isDirectory, 0);
    char text[1024];
    ASSERT_EQ(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(text), sizeof(text)), noErr);
    EXPECT_EQ(std::string(text), filePath);
    // A buffer exactly the path's length leaves no room for the terminator and is refused.
    EXPECT_NE(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(text), static_cast<UInt32>(filePath.size())), noErr);

    FSCatalogInfo info;
    HFSUniStr255 name;
    FSSpec spec;
    FSRef parent;
    // For dir/file.txt the catalog gives no node flags, a data size of 3, a name of 8 characters
    // in both the Unicode name and the record's length byte, and a parent whose path is the dir
    // folder.
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoDataSizes, &info, &name, &spec, &parent), noErr);
    EXPECT_EQ(info.nodeFlags, 0);
    EXPECT_EQ(info.dataLogicalSize, 3u);
    EXPECT_EQ(name.length, 8);
    EXPECT_EQ(spec.name[0], 8);
    ASSERT_EQ(FSRefMakePath(&parent, reinterpret_cast<UInt8*>(text), sizeof(text)), noErr);
    EXPECT_EQ(std::string(text), folder.file("dir"));

    const std::string missing = folder.file("none");
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(missing.c_str()), &ref, nullptr), fnfErr);
    // A zeroed reference names nothing, so both the path and the catalog lookups fail.
    FSRef garbage = {};
    EXPECT_NE(FSRefMakePath(&garbage, reinterpret_cast<UInt8*>(text), sizeof(text)), noErr);
    EXPECT_NE(FSGetCatalogInfo(&garbage, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);

    SInt16 volume = 0;
    SInt32 folderId = 0;
    // An unknown folder type gives fnfErr and volume 7 gives nsvErr.
    EXPECT_EQ(FindFolder(kOnSystemDisk, 0x786d6c21 /* unknown type */, kDontCreateFolder, &volume, &folderId), fnfErr);
    EXPECT_EQ(FSFindFolder(7, kPreferencesFolderType, kDontCreateFolder, &ref), nsvErr);
}

TEST(StandinTest, UpTimeFollowsTheProcessClock)
{
    // Within this scope the clock moves only when advanced, so two reads 5000000 ns apart differ
    // by exactly that; each Nanoseconds value is joined from its hi and lo halves.
    axo::standin::VirtualClockScope virtualTime;
    const Nanoseconds before = AbsoluteToNanoseconds(UpTime());
    axo::standin::advanceClockNanoseconds(5000000);
    const Nanoseconds after = AbsoluteToNanoseconds(UpTime());
    const uint64_t a = (static_cast<uint64_t>(before.hi) << 32) | before.lo;
    const uint64_t b = (static_cast<uint64_t>(after.hi) << 32) | after.lo;
    EXPECT_EQ(b - a, 5000000u);

    // The meter's default clock is the up-time.
    LoadMeter meter;
    meter.start(1024);
    axo::standin::advanceClockNanoseconds(5000000);
    EXPECT_DOUBLE_EQ(meter.stopAndMeasure(), 0.005 * 44100 / 1024);
}

TEST(StandinTest, UpTimeNeverGoesBackwards)
{
    // On the real clock a later read is never earlier, and upTimeNanoseconds read after both is at
    // least the second.
    const Nanoseconds first = AbsoluteToNanoseconds(UpTime());
    const Nanoseconds second = AbsoluteToNanoseconds(UpTime());
    const uint64_t a = (static_cast<uint64_t>(first.hi) << 32) | first.lo;
    const uint64_t b = (static_cast<uint64_t>(second.hi) << 32) | second.lo;
    EXPECT_LE(a, b);
    EXPECT_GE(upTimeNanoseconds(), static_cast<double>(b));
}

} // namespace
