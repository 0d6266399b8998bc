// Renders through axohost that must stay bit-identical: the demo phrase and a
// MIDI file with notes, mapped controllers, program changes and bends, for
// both instruments. The stored checksums were made by the renderer before
// requests were handed to the audio thread; AXO_CHECKSUM_AXOHOST and
// AXO_CHECKSUM_BUNDLES point the test at another build to remake them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

#include "tests/axoutils/TempFolder.h"

namespace {

std::string fromEnvironment(const char* name, const std::string& fallback)
{
    const char* const value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::string axohost() { return fromEnvironment("AXO_CHECKSUM_AXOHOST", AXOHOST_PATH); }
std::string bundle(const char* name)
{
    return fromEnvironment("AXO_CHECKSUM_BUNDLES", AXO_BUNDLE_DIR) + "/" + name + ".bundle";
}

// A type-0 Standard MIDI File, 480 ticks per quarter note at the default
// tempo; events may be added in any order of time.
class MidiTrack
{
public:
    void at(uint32_t tick, uint8_t status, uint8_t data1, int data2 = -1)
    {
        events.push_back(Event{tick, status, data1, data2});
    }

    void write(const std::string& path)
    {
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.tick < b.tick; });
        std::vector<uint8_t> bytes;
        uint32_t last = 0;
        for (const Event& event : events) {
            uint32_t delta = event.tick - last;
            last = event.tick;
            uint8_t groups[5];
            int count = 0;
            do {
                groups[count++] = static_cast<uint8_t>(delta & 0x7F);
                delta >>= 7;
            } while (delta != 0);
            while (count > 1)
                bytes.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
            bytes.push_back(groups[0]);
            bytes.push_back(event.status);
            bytes.push_back(event.data1);
            if (event.data2 >= 0)
                bytes.push_back(static_cast<uint8_t>(event.data2));
        }
        bytes.insert(bytes.end(), {0x00, 0xFF, 0x2F, 0x00});
        std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<uint8_t>(size >> shift));
        file.insert(file.end(), bytes.begin(), bytes.end());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
    }

private:
    struct Event
    {
        uint32_t tick;
        uint8_t status;
        uint8_t data1;
        int data2;
    };
    std::vector<Event> events;
};

void writeCorvinaPhrase(const std::string& path)
{
    MidiTrack track;
    track.at(0, 0xC1, 5);
    track.at(0, 0xB2, 126, 100);  // channel 2 mono: glides
    track.at(0, 0xB2, 5, 90);
    for (int n = 0; n < 4; ++n) {
        const uint32_t start = n * 480;
        track.at(start, 0x90, static_cast<uint8_t>(48 + 7 * n), 100);
        track.at(start, 0x91, static_cast<uint8_t>(60 + 3 * n), 80);
        track.at(start + 10, 0x92, static_cast<uint8_t>(36 + 5 * n), 110);
        for (int step = 0; step < 8; ++step) {
            track.at(start + 40 + 50 * step, 0xB0, 74, 20 + 12 * step);
            track.at(start + 45 + 50 * step, 0xB1, 71, 10 * step);
        }
        track.at(start + 300, 0xE2, 0, static_cast<uint8_t>(64 + 8 * n));
        track.at(start + 420, 0x80, static_cast<uint8_t>(48 + 7 * n), 0);
        track.at(start + 430, 0x81, static_cast<uint8_t>(60 + 3 * n), 0);
        track.at(start + 470, 0x82, static_cast<uint8_t>(36 + 5 * n), 0);
    }
    track.at(1900, 0xB1, 7, 70);
    track.at(1900, 0xB0, 10, 20);
    track.at(1920, 0xC0, 3);
    track.at(1920, 0x90, 64, 127);
    track.at(2400, 0x80, 64, 0);
    track.write(path);
}

void writeBassPhrase(const std::string& path)
{
    MidiTrack track;
    for (int n = 0; n < 6; ++n) {
        const uint32_t start = n * 320;
        track.at(start, 0xB0, 104, 20 * n);        // Shape
        track.at(start, 0xB0, 100, 127 - 15 * n);  // Pick
        track.at(start + 5, 0xB0, 101, 30 + 10 * n);
        track.at(start + 5, 0xB0, 102, 10 * n);
        track.at(start + 10, 0x90, static_cast<uint8_t>(28 + 5 * n), 100);
        track.at(start + 200, 0xB0, 103, 60 + 10 * n);
        track.at(start + 280, 0x80, static_cast<uint8_t>(28 + 5 * n), 0);
    }
    track.write(path);
}

// FNV-1a over the file's bytes.
uint64_t checksumOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return bytes.empty() ? 0 : hash;
}

uint64_t render(const std::string& arguments, const std::string& out)
{
    std::remove(out.c_str());
    const std::string command = axohost() + " " + arguments + " --out '" + out + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return 0;
    return checksumOf(out);
}

}  // namespace

TEST(RenderChecksums, SingleThreadedRendersAreUnchanged)
{
    // A folder of its own, removed with what was written into it.
    const TempFolder folder("render-checksums");
    ASSERT_FALSE(folder.root.empty());
    const std::string corvinaMidi = folder.file("checksum-corvina.mid");
    const std::string bassMidi = folder.file("checksum-bass.mid");
    writeCorvinaPhrase(corvinaMidi);
    writeBassPhrase(bassMidi);
    struct Case
    {
        const char* what;
        std::string arguments;
        uint64_t expected;
    };
    const Case cases[] = {
        {"Corvina demo", "play '" + bundle("Corvina") + "'", 0xc64cb1767b511154ull},
        // Remade once when controllers inside a block began to take effect at
        // their own sample rather than at the block start.
        {"Corvina MIDI file", "render '" + bundle("Corvina") + "' --midi '" + corvinaMidi + "' --block 200", 0x319799181e54c194ull},
        // Remade once when RQ-7's controllers and notes inside a block began to
        // act at their own sample rather than when the block's events arrived.
        {"RQ-7 MIDI file", "render '" + bundle("RQ-7") + "' --midi '" + bassMidi + "' --block 128", 0x29db8938edd86831ull},
    };
    for (const Case& c : cases) {
        const uint64_t actual = render(c.arguments, folder.file("checksum.wav"));
        EXPECT_NE(actual, 0u) << c.what;
        EXPECT_EQ(actual, c.expected) << c.what << ": 0x" << std::hex << actual;
    }
}
