// The state block: both forms, round trips, hostile blocks, the factory bank.
#include <gtest/gtest.h>

#include <Carbon/CarbonResources.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "SynthHarness.h"
#include "synth/FactoryBankLoader.h"
#include "synth/OxanVoices.h"

using SynthTest::Harness;
using namespace Quillmark;

namespace {

// Bank layout as these offsets read it: a 16-byte header, a 144-byte channel block from byte 16,
// 128 program records of 512 bytes from byte 160, and text from byte 65696; with the whole bank at
// 65828 bytes, the text part is the last 132.
constexpr size_t kChannelBlockAt = 16;
constexpr size_t kProgramsAt = 16 + 144;
constexpr size_t kTextAt = kProgramsAt + 128 * 512;

// Start of a program's 512-byte record inside a bank; programAt(3) is 160 + 3 × 512 = 1696.
size_t programAt(int32_t program)
{
    return kProgramsAt + static_cast<size_t>(program) * 512;
}

// Writes a 16-bit value low byte first: -1 gives 0xff 0xff and 32767 gives 0xff 0x7f.
void putI16(std::vector<uint8_t>& block, size_t at, int32_t value)
{
    block[at] = static_cast<uint8_t>(value & 0xff);
    block[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

// memcpy writes the float in the machine's byte order at any offset, with no alignment needed.
void putF32(std::vector<uint8_t>& block, size_t at, float value)
{
    std::memcpy(&block[at], &value, sizeof(value));
}

// Renders a short phrase on three channels and returns every output sample.
std::vector<float> renderPhrase(Harness& host)
{
    std::vector<float> all;
    host.noteOn(0, 60, 100);
    host.noteOn(3, 67, 80, 40);
    host.noteOn(9, 48, 127, 100);
    for (int block = 0; block < 24; ++block) {
        if (block == 12) {
            host.noteOff(0, 60, 7);
            host.controller(3, 1, 90);
        }
        host.process(256);
        for (int32_t o = 0; o < Harness::kOutputs; ++o)
            all.insert(all.end(), host.output(o).begin(), host.output(o).begin() + 256);
    }
    return all;
}

}  // namespace

// A bank saved with non-default settings must reload, save again and compare byte-equal with the
// first save; the volume 0.78125 is already stored as 99 in the first save, so nothing further is
// lost on later trips.
TEST(SynthChunk, BankRoundTripIsStable)
{
    Harness host;
    host.engine()->channelVolume[0] = 0.78125;
    host.synth().setEditorParameter(kOutputPair, 1.0f);
    host.synth().renameProgram(7, "Seventh");
    const std::vector<uint8_t> first = host.saveState();
    ASSERT_EQ(first.size(), 65828u);
    EXPECT_EQ(std::memcmp(first.data(), "OxnB", 4), 0);
    EXPECT_EQ(std::memcmp(first.data() + kChannelBlockAt, "gamM", 4), 0);
    EXPECT_EQ(std::memcmp(first.data() + kTextAt, "DcTx", 4), 0);
    EXPECT_EQ(first[kChannelBlockAt + 14], 32);                     // voice limit of the value 0.5
    EXPECT_EQ(first[kChannelBlockAt + 80], 99);                     // 127 x 0.78125 = 99.2
    EXPECT_EQ(first[kChannelBlockAt + 48] & 3, 3);                  // output pair of channel 0

    // Saving from the loaded state and reloading that too checks that the format is a fixed point:
    // the second reload saves the same bytes.
    Harness other;
    ASSERT_EQ(other.loadState(first), 65828);
    const std::vector<uint8_t> second = other.saveState();
    ASSERT_EQ(other.loadState(second), 65828);
    EXPECT_EQ(other.saveState(), second);
    EXPECT_EQ(second, first);
    // The volume comes back as 99/127, about 0.7795, not the 0.78125 that was set: only the stored
    // value survives.
    EXPECT_FLOAT_EQ(other.synth().getEditorParameter(kVolume), 99.0f / 127.0f);
    EXPECT_EQ(other.synth().getPatchBank()->getVoiceLimit(), 32);
    char name[64];
    other.request(kAxoRequestGetProgramNameAt, 7, 0, name);
    EXPECT_STREQ(name, "Seventh");
}

// Parameter 37 × 3 + n is parameter n of channel 3, with 37 parameters per channel; the test
// expects sample-exact equality, so every setting that affects sound must survive the save.
TEST(SynthChunk, SameMidiSoundsTheSameAfterAReload)
{
    Harness original;
    original.synth().setParameter(37 * 3 + kLadder, 1.0f);
    original.synth().setParameter(37 * 3 + kOscMod, 1.0f);
    // One normalising trip: pans and volumes travel as steps of 1/127.
    ASSERT_EQ(original.loadState(original.saveState()), 65828);
    const std::vector<uint8_t> bank = original.saveState();
    Harness reloaded;
    ASSERT_EQ(reloaded.loadState(bank), 65828);
    EXPECT_EQ(renderPhrase(original), renderPhrase(reloaded));
}

// The single-program form is the 512-byte record of the editor channel's program, here channel 2
// through the value 2/15; floats sit at 4 × slot and the 64-byte name at byte 448.
TEST(SynthChunk, SingleProgramForm)
{
    Harness host;
    host.synth().setEditorParameter(kEditorChannel, 2.0f / 15.0f);
    host.synth().setEditorParameter(kCutoff, 0.125f);
    std::vector<uint8_t> one = host.saveState(true);
    ASSERT_EQ(one.size(), 512u);
    putF32(one, 4 * kSlotCutoff, 0.875f);
    // Seven bytes copy the terminator too.
    std::memcpy(&one[448], "Loaded", 7);

    const std::vector<uint8_t> before = host.saveState();
    EXPECT_EQ(host.loadState(one, false), 0);   // no bank magic without the flag
    EXPECT_EQ(host.saveState(), before);
    // With the flag the same record loads and the answer is its size.
    EXPECT_EQ(host.loadState(one, true), 512);
    EXPECT_FLOAT_EQ(host.synth().getEditorParameter(kCutoff), 0.875f);
    char name[64];
    host.request(kAxoRequestGetProgramNameAt, 2, 0, name);
    EXPECT_STREQ(name, "Loaded");
    // Only the editor channel's program changed.
    EXPECT_EQ(host.saveState(true), one);
    // Channel 3's cutoff parameter does not read the loaded 0.875.
    EXPECT_NE(host.synth().getParameter(37 * 3 + kCutoff), 0.875f);
}

// Each case starts a fresh harness whose cutoff is moved off its default, so a partial load would
// change the saved bytes; a refused block must answer 0 and leave the state byte for byte as it
// was.
TEST(SynthChunk, HostileBlocksAreRefusedWithoutChange)
{
    Harness reference;
    const std::vector<uint8_t> good = reference.saveState();
    struct Case
    {
        const char* what;
        std::vector<uint8_t> block;
        bool oneProgram;
    };
    std::vector<Case> cases;
    // Copies the good bank, applies one change and adds it as a bank-form case.
    auto changed = [&](const char* what, auto change) {
        std::vector<uint8_t> block = good;
        change(block);
        cases.push_back({what, block, false});
    };
    cases.push_back({"empty", {}, false});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 16), false});
    cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), false});
    // One byte short of a single program record.
    cases.push_back({"511 bytes with the program flag", std::vector<uint8_t>(good.begin(), good.begin() + 511), true});
    changed("bad magic", [](std::vector<uint8_t>& b) { b[1] = 'X'; });
    changed("version 0", [](std::vector<uint8_t>& b) { b[4] = b[5] = b[6] = b[7] = 0; });
    // Bytes 4 to 7 hold the version; setting the high bit of byte 7 makes it negative when read
    // low byte first.
    changed("negative version", [](std::vector<uint8_t>& b) { b[7] = 0x80; });
    // Channel programs are 16-bit values from byte 16 of the channel block, two bytes per channel:
    // channel 5 here, channel 0 and channel 15 in the next two cases.
    changed("channel program 128", [](std::vector<uint8_t>& b) { putI16(b, kChannelBlockAt + 16 + 2 * 5, 128); });
    changed("channel program -1", [](std::vector<uint8_t>& b) { putI16(b, kChannelBlockAt + 16, -1); });
    changed("huge channel program", [](std::vector<uint8_t>& b) { putI16(b, kChannelBlockAt + 16 + 30, 32767); });
    // The editor channel at offset 12 must lie in 0 to 15.
    changed("editor channel 16", [](std::vector<uint8_t>& b) { putI16(b, kChannelBlockAt + 12, 16); });
    changed("NaN float", [](std::vector<uint8_t>& b) {
        putF32(b, programAt(9) + 4 * kSlotCutoff, std::numeric_limits<float>::quiet_NaN());
    });
    changed("infinite float", [](std::vector<uint8_t>& b) {
        putF32(b, programAt(127) + 4 * kSlotO1Wave, -std::numeric_limits<float>::infinity());
    });
    {
        // Program 0's 512 bytes from the good bank, loaded in the single form.
        std::vector<uint8_t> one(good.begin() + programAt(0), good.begin() + programAt(1));
        putF32(one, 4 * kSlotReson, std::numeric_limits<float>::quiet_NaN());
        cases.push_back({"program record with NaN", one, true});
    }

    for (const Case& c : cases) {
        Harness host;
        host.synth().setEditorParameter(kCutoff, 0.3f);
        const std::vector<uint8_t> before = host.saveState();
        EXPECT_EQ(host.loadState(c.block, c.oneProgram), 0) << c.what;
        EXPECT_EQ(host.saveState(), before) << c.what;
    }

    Harness host;
    // A null pointer with the full bank size, and a negative size with real data, are both
    // refused.
    EXPECT_EQ(host.request(kAxoRequestSetStateData, 0, 65828, nullptr), 0);
    EXPECT_EQ(host.request(kAxoRequestSetStateData, 0, -5, const_cast<uint8_t*>(good.data())), 0);
}

// A name that fills its 64 bytes without a terminator loads, cut to 63
// characters.
TEST(SynthChunk, FullWidthNamesLoadCutTo63Characters)
{
    // A name filling all 64 bytes with 'a' and no terminator is written in each of three places;
    // the read-back buffer is prefilled with 'x' and measured with strnlen, so a name read back at
    // 64 characters or without a terminator does not compare equal.
    Harness reference;
    const std::vector<uint8_t> good = reference.saveState();
    const std::string cut63(63, 'a');
    struct Case
    {
        const char* what;
        size_t nameAt;      // in the whole bank, or in the one program record
        bool oneProgram;
        int32_t answer;
    };
    const Case cases[] = {
        {"program name in a bank", programAt(3) + 448, false, 65828},
        {"host program name in a bank", kTextAt + 68, false, 65828},
        {"name of a single program record", 448, true, 512},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block =
            c.oneProgram ? std::vector<uint8_t>(good.begin() + programAt(0), good.begin() + programAt(1)) : good;
        std::memset(&block[c.nameAt], 'a', 64);
        Harness host;
        const intptr_t answer = host.loadState(block, c.oneProgram);
        EXPECT_EQ(answer, c.answer) << c.what;
        if (answer != c.answer)
            continue;
        char name[64];
        std::memset(name, 'x', sizeof(name));
        // A single record goes to the editor channel's program, so that program's name is read; in
        // a bank the case wrote program 3.
        const int32_t program = c.oneProgram ? host.engine()->getChannelProgram(host.engine()->getEditorChannel()) : 3;
        // The name at kTextAt + 68 is the host program name, read by GetProgramName.
        if (c.nameAt == kTextAt + 68)
            host.request(kAxoRequestGetProgramName, 0, 0, name);
        else
            host.request(kAxoRequestGetProgramNameAt, program, 0, name);
        EXPECT_EQ(std::string(name, strnlen(name, sizeof(name))), cut63) << c.what;
        // Saved again, the name is terminated.
        const std::vector<uint8_t> saved = host.saveState(c.oneProgram);
        EXPECT_EQ(saved[c.nameAt + 63], 0) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[c.nameAt])), cut63) << c.what;
    }
}

// Each value is out of range but finite, so the load succeeds and clamps: voice limit 1000 to 64,
// volume 500 to 1.0, pan -20 to 0.0, wave 7.5 to 1.0 and resonance -3 to 0.0.
TEST(SynthChunk, OutOfRangeValuesAreClampedOnLoad)
{
    Harness reference;
    std::vector<uint8_t> block = reference.saveState();
    putI16(block, kChannelBlockAt + 14, 1000);           // voice limit
    // Volumes start at offset 80 and pans at 112 of the channel block, 16 bits per channel.
    putI16(block, kChannelBlockAt + 80 + 2 * 4, 500);    // volume of channel 4
    putI16(block, kChannelBlockAt + 112 + 2 * 4, -20);   // pan of channel 4
    // The program channel 0 uses, whose values the host parameters below 37 read.
    const int32_t editorProgram = reference.synth().getPatchBank()->getChannelProgram(0);
    putF32(block, programAt(editorProgram) + 4 * kSlotO1Wave, 7.5f);
    putF32(block, programAt(editorProgram) + 4 * kSlotReson, -3.0f);

    Harness host;
    ASSERT_EQ(host.loadState(block), 65828);
    EXPECT_EQ(host.engine()->getVoiceLimit(), 64);
    EXPECT_EQ(host.engine()->getParameter(4, kVolume), 1.0f);
    EXPECT_EQ(host.engine()->getParameter(4, kPan), 0.0f);
    EXPECT_EQ(host.synth().getParameter(kO1Wave), 1.0f);
    EXPECT_EQ(host.synth().getParameter(kReson), 0.0f);
    // And it still plays.
    host.noteOn(0, 60, 100);
    host.process(512);
}

// Reads the bundle's factory data through the test helper; it must be a full bank and load with
// channel c on program c and every channel on output 0.
TEST(SynthChunk, FactoryBankFromTheBundle)
{
    const std::vector<uint8_t> buffer = SynthTest::readFactoryBank(std::string(AXO_BUNDLE_DIR) + "/Corvina.bundle");
    ASSERT_EQ(buffer.size(), 65828u);

    Harness host;
    ASSERT_EQ(host.loadState(buffer), 65828);
    char name[64];
    host.request(kAxoRequestGetProgramNameAt, 0, 0, name);
    EXPECT_STREQ(name, "Soft Triangle");
    host.request(kAxoRequestGetProgramNameAt, 100, 0, name);
    EXPECT_STREQ(name, "Init 100");
    for (int32_t channel = 0; channel < 16; ++channel) {
        EXPECT_EQ(host.engine()->getChannelProgram(channel), channel);
        EXPECT_EQ(host.engine()->channelOutput[channel], 0) << channel;
    }
    // The sixteen parts differ from one another.
    for (int32_t a = 0; a < 16; ++a)
        for (int32_t b = a + 1; b < 16; ++b)
            EXPECT_NE(std::memcmp(host.engine()->getProgramRecord(a)->p,
                                  host.engine()->getProgramRecord(b)->p, sizeof(float) * 31),
                      0)
                << a << " and " << b;
}

TEST(SynthChunk, ResourceFallbackAndShortFactoryData)
{
    // Packs four characters into a resource type, the first in the high byte.
    const ResType type = (ResType('A') << 24) | (ResType('x') << 16) | (ResType('B') << 8) | ResType('i');
    Harness source;
    source.synth().renameProgram(0, "From the resource");
    const std::vector<uint8_t> bank = source.saveState();

    // The test binary sits in no bundle with a 129.bin: the resource is read.
    AxoSetTestResource(type, 129, bank.data(), static_cast<Size>(bank.size()));
    {
        Harness host;
        char name[64];
        host.request(kAxoRequestGetProgramNameAt, 0, 0, name);
        EXPECT_STREQ(name, "From the resource");
    }
    // A short resource is refused as a whole: the defaults stay.
    AxoSetTestResource(type, 129, bank.data(), 1000);
    {
        Harness host;
        char name[64];
        host.request(kAxoRequestGetProgramNameAt, 0, 0, name);
        EXPECT_STREQ(name, "Default");
    }
    // With the resource cleared a new harness again keeps its defaults.
    AxoClearTestResources();
    {
        Harness host;
        char name[64];
        host.request(kAxoRequestGetProgramNameAt, 0, 0, name);
        EXPECT_STREQ(name, "Default");
    }
}
