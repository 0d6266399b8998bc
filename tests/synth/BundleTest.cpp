// The built Corvina.bundle as a host meets it: loaded with dlopen, created
// through AXOPluginMain, driven only through the record; and played by axohost.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "plugin-interface/AxoEffectRecord.h"
#include "tests/axoutils/TempFolder.h"

namespace {

// Built from AXO_BUNDLE_DIR, which the build must define; the loader below and both axohost
// command lines use this same bundle path.
const std::string kBundle = std::string(AXO_BUNDLE_DIR) + "/Corvina.bundle";

// Answers only the host-version query, with kAxoInterfaceVersion, and zero to every other request;
// the first test expects the entry point to return a record with this callback but nullptr with
// refusingHost, which answers zero to everything.
intptr_t host(AxoEffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == kAxoHostVersion ? kAxoInterfaceVersion : 0;
}

intptr_t refusingHost(AxoEffectRecord*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}

// Owns one dlopen handle for the test's lifetime: RTLD_NOW resolves every symbol at load, so a
// missing one shows at the handle check rather than at a later call, and entry stays null if
// either dlopen or dlsym fails. Records made through entry must not be used after this object is
// destroyed, since the destructor calls dlclose on the image that holds their code.
class LoadedBundle
{
public:
    LoadedBundle()
    {
        handle = dlopen((kBundle + "/Contents/MacOS/Corvina").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            entry = reinterpret_cast<AxoPluginMainFunction>(dlsym(handle, AXO_PLUGIN_MAIN_NAME));
    }
    ~LoadedBundle()
    {
        if (handle != nullptr)
            dlclose(handle);
    }

    void* handle = nullptr;
    AxoPluginMainFunction entry = nullptr;
};

// Sets 44100 Hz, 512-sample blocks and the active state, sends one note-on (status 0x90, key 60,
// velocity 100) and returns the summed squares of output 0 over eight blocks, 4096 samples or
// about 93 ms.
double renderNoteEnergy(AxoEffectRecord* record)
{
    record->requestEntry(record, kAxoRequestSetSampleRate, 0, 0, nullptr, 44100.0f);
    record->requestEntry(record, kAxoRequestSetBlockSize, 0, 512, nullptr, 0.0f);
    record->requestEntry(record, kAxoRequestSetActive, 0, 1, nullptr, 0.0f);
    AxoMidiEvent on;
    std::memset(&on, 0, sizeof(on));
    on.type = kAxoEventMidi;
    on.midiData[0] = 0x90;
    on.midiData[1] = 60;
    on.midiData[2] = 100;
    AxoFixedEventList<1> events;
    events.count = 1;
    events.events[0] = reinterpret_cast<AxoEvent*>(&on);
    record->requestEntry(record, kAxoRequestProcessEvents, 0, 0, events.list(), 0.0f);
    // Eight outputs to match outputCount; each buffer starts at 99.0 and holds 512 samples, the
    // block size set above.
    std::vector<std::vector<float>> buffers(8, std::vector<float>(512, 99.0f));
    float* outputs[8];
    for (int o = 0; o < 8; ++o)
        outputs[o] = buffers[o].data();
    double energy = 0.0;
    for (int block = 0; block < 8; ++block) {
        record->processEntry(record, nullptr, outputs, 512);
        for (float v : buffers[0])
            energy += static_cast<double>(v) * v;
    }
    return energy;
}

#if defined(AXOHOST_PATH)
// A failed stat, as for a file axohost never wrote, counts as not larger.
bool fileLargerThan(const std::string& path, long bytes)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && status.st_size > bytes;
}

// A one-track MIDI file: middle C for half a second at 120 beats a minute.
void writeMidiFile(const std::string& path)
{
    const unsigned char bytes[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
        'M', 'T', 'r', 'k', 0, 0, 0, 13,
        0x00, 0x90, 60, 100,
        0x83, 0x60, 0x80, 60, 0,
        0x00, 0xFF, 0x2F, 0x00,
    };
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // axohost reads the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}
#endif

}  // namespace

TEST(CorvinaBundle, LoadsPlaysAndCloses)
{
    LoadedBundle bundle;
    ASSERT_NE(bundle.handle, nullptr) << dlerror();
    ASSERT_NE(bundle.entry, nullptr);
    // A host that does not answer the version query gets no record.
    EXPECT_EQ(bundle.entry(&refusingHost), nullptr);

    AxoEffectRecord* const record = bundle.entry(&host);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->uniqueId, axoFourCC('O', 'x', 'a', 'n'));
    EXPECT_EQ(record->outputCount, 8);
    char name[64] = {};
    record->requestEntry(record, kAxoRequestGetProgramNameAt, 0, 0, name, 0.0f);
    EXPECT_STREQ(name, "Soft Triangle");  // the factory bank came from the bundle
    EXPECT_GT(renderNoteEnergy(record), 0.0);
    // Close answers 1, and the record is not used after it.
    EXPECT_EQ(record->requestEntry(record, kAxoRequestClose, 0, 0, nullptr, 0.0f), 1);
}

// The second instance renders and is closed before the first renders; equal energy within a
// relative 1e-9 means creating, playing and closing one instance leaves what the other plays
// unchanged.
TEST(CorvinaBundle, TwoInstancesSideBySide)
{
    LoadedBundle bundle;
    ASSERT_NE(bundle.entry, nullptr);
    AxoEffectRecord* const first = bundle.entry(&host);
    AxoEffectRecord* const second = bundle.entry(&host);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const double before = renderNoteEnergy(second);
    second->requestEntry(second, kAxoRequestClose, 0, 0, nullptr, 0.0f);
    EXPECT_NEAR(renderNoteEnergy(first), before, before * 1e-9);
    first->requestEntry(first, kAxoRequestClose, 0, 0, nullptr, 0.0f);
}

#if defined(AXOHOST_PATH)
TEST(CorvinaBundle, AxohostPlaysAndRendersIt)
{
    // A folder of its own, removed with what was written into it.
    const TempFolder folder("synth-bundle");
    ASSERT_FALSE(folder.root.empty());
    const std::string demo = folder.file("corvina-demo.wav");
    const std::string midiFile = folder.file("corvina-note.mid");
    const std::string rendered = folder.file("corvina-note.wav");
    writeMidiFile(midiFile);
    // Paths are wrapped in single quotes for the shell and stdout is discarded; std::system
    // returning 0 means the command exited with status 0.
    const std::string play = std::string(AXOHOST_PATH) + " play '" + kBundle + "' --out '" + demo + "' > /dev/null";
    EXPECT_EQ(std::system(play.c_str()), 0) << play;
    // Checks that the command wrote more than 1000 bytes, not only that it exited cleanly.
    EXPECT_TRUE(fileLargerThan(demo, 1000));
    const std::string render = std::string(AXOHOST_PATH) + " render '" + kBundle + "' --midi '" + midiFile +
                               "' --out '" + rendered + "' > /dev/null";
    EXPECT_EQ(std::system(render.c_str()), 0) << render;
    EXPECT_TRUE(fileLargerThan(rendered, 1000));
}
#endif
