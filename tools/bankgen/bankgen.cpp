// bankgen: packs the readable factory-bank table into the synthesizer's bank
// block (129.bin). Written on its own, from the stored layout, so that a
// fault in the instrument's chunk writer cannot hide in the factory file.
//
//   bankgen TABLE OUTPUT
//
// Table lines (# starts a comment):
//   voice-limit N                 1..64
//   host-program "NAME"
//   editor-channel N              0..15
//   channel C PROGRAM PAIR VOLUME PAN   volume and pan 0..127
//   program N "NAME"              then lines "Parameter value"
//   init-programs FIRST LAST "FORMAT"   default programs named FORMAT % n
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kProgramCount = 128;
constexpr int kChannelCount = 16;
constexpr int kFloatCount = 31;
// A program record is 512 bytes: 31 floats in bytes 0..123, the flag word at 124 and the name at
// 448..511.
constexpr int kRecordSize = 512;
constexpr int kNameSize = 64;
constexpr int kHeaderSize = 16;
// The channel block has a 16-byte head, then four arrays of 16 int16 values (program, spread/pair
// word, volume, pan) at 16, 48, 80 and 112, ending at 144.
constexpr int kChannelBlockSize = 144;
// The text block has a four-byte tag at 0 and a 64-byte name field at 68, which ends exactly at
// 132.
constexpr int kTextBlockSize = 132;
// The total is 16 + 144 + 128 * 512 + 132 = 65828 bytes.
constexpr int kBankSize = kHeaderSize + kChannelBlockSize + kProgramCount * kRecordSize + kTextBlockSize;
constexpr int kRecordNameOffset = 448;
constexpr int kRecordFlagsOffset = 124;

// Where a parameter lives in a program: a float slot or a flag bit.
struct ParameterSlot
{
    const char* name;
    int floatIndex;     // -1 for a switch
    uint32_t flagBit;   // 0 for a float
};

// Names are matched exactly and case-sensitively; float slots 4, 24 and 29 have no name here, so
// every program keeps their default values.
const ParameterSlot kSlots[] = {
    {"Tune", 0, 0},      {"Glide", 1, 0},     {"ModMix", 2, 0},    {"O1Range", 6, 0},
    {"O2Range", 10, 0},  {"O3Range", 14, 0},  {"O2Freq", 8, 0},    {"O3Freq", 12, 0},
    {"O1Wave", 7, 0},    {"O2Wave", 11, 0},   {"O3Wave", 15, 0},   {"O1Vol", 5, 0},
    {"O2Vol", 9, 0},     {"O3Vol", 13, 0},    {"Spread", 16, 0},   {"NoiseVol", 17, 0},
    {"Cutoff", 18, 0},   {"Reson", 19, 0},    {"Amount", 20, 0},   {"VcfAttck", 21, 0},
    {"VcfDecay", 22, 0}, {"VcfSustn", 23, 0}, {"VcfVelo", 25, 0},  {"VcaAttck", 26, 0},
    {"VcaDecay", 27, 0}, {"VcaSustn", 28, 0}, {"VcaVelo", 30, 0},  {"BendRnge", 3, 0},
    {"OscMod", -1, 0x1}, {"O3Contrl", -1, 0x2}, {"NoiseCol", -1, 0x80}, {"VcfMod", -1, 0x100},
    {"VcfKey1", -1, 0x200}, {"VcfKey2", -1, 0x400}, {"Release", -1, 0x1000}, {"Mono", -1, 0x800},
    {"Ladder", -1, 0x2000},
};

// The values of a new program, slot by slot.
constexpr float kDefaultFloats[kFloatCount] = {
    0.5f, 0.0f, 0.0f, 1.0f / 6.0f, 0.5f, 0.75f, 0.4f, 1.0f, 0.52f, 0.75f, 0.4f,
    0.8f, 0.48f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f,
    0.25f, 0.5f, 0.0f, 0.2f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f,
};
// A new program has only the OscMod bit (0x1) set.
constexpr uint32_t kDefaultFlags = 0x1;
// This is Spread's float slot, which pack also reads for each channel word.
constexpr int kSpreadSlot = 16;

struct Program
{
    float values[kFloatCount];
    uint32_t flags = kDefaultFlags;
    std::string name = "Default";
    // Each Program starts from the defaults, so when a program line resets its entry, earlier
    // parameter lines for that number are dropped.
    Program() { std::memcpy(values, kDefaultFloats, sizeof(values)); }
};

struct Channel
{
    // These are the defaults for a channel the table does not list, except that main first sets
    // each channel's program to its own number.
    int program = 0;
    int pair = 0;
    int volume = 99;
    int pan = 63;
};

struct Bank
{
    Program programs[kProgramCount];
    Channel channels[kChannelCount];
    int voiceLimit = 32;
    int editorChannel = 0;
    // This host program name is used when the table has no host-program line.
    std::string hostProgram = "Ostravin Quelb";
};

void putI32(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    // The value is written little-endian, lowest byte first, so 512 becomes 00 02 00 00.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

void putI16(std::vector<uint8_t>& out, size_t at, int value)
{
    // Casting through int16 cuts the value to 16 bits, so -1 becomes FF FF; every value the
    // callers pass fits, the largest being the channel word 127 << 8 + 3 = 32515.
    const uint16_t bits = static_cast<uint16_t>(static_cast<int16_t>(value));
    out[at] = static_cast<uint8_t>(bits);
    out[at + 1] = static_cast<uint8_t>(bits >> 8);
}

void putF32(std::vector<uint8_t>& out, size_t at, float value)
{
    uint32_t bits = 0;
    // The float's bit pattern is copied whole and then stored little-endian like an int32.
    std::memcpy(&bits, &value, sizeof(bits));
    putI32(out, at, static_cast<int32_t>(bits));
}

void putText(std::vector<uint8_t>& out, size_t at, const std::string& text)
{
    // At most 63 bytes are copied and no terminator is written; the 64th byte stays 0 because pack
    // zero-fills the buffer first.
    const size_t length = text.size() < kNameSize - 1 ? text.size() : kNameSize - 1;
    std::memcpy(&out[at], text.data(), length);
}

std::vector<uint8_t> pack(const Bank& bank)
{
    // The zero fill makes every unused gap and every name terminator 0.
    std::vector<uint8_t> out(kBankSize, 0);
    out[0] = 'O';
    out[1] = 'x';
    out[2] = 'n';
    out[3] = 'B';
    putI32(out, 4, 1);
    putI32(out, 8, 1);
    putI32(out, 12, kRecordSize);

    const size_t channels = kHeaderSize;
    std::memcpy(&out[channels], "gamM", 4);
    putI32(out, channels + 4, 1);
    putI32(out, channels + 8, 0);
    // The head of the channel block carries the editor channel and the voice limit as int16
    // values.
    putI16(out, channels + 12, bank.editorChannel);
    putI16(out, channels + 14, bank.voiceLimit);
    for (int c = 0; c < kChannelCount; ++c) {
        const Channel& channel = bank.channels[c];
        // The spread comes from the program assigned to the channel and is read only after the
        // whole table, so later program lines still change it.
        const float spread = bank.programs[channel.program].values[kSpreadSlot];
        // The high byte holds the spread (0..1 scaled to 0..127 and truncated) and the low byte
        // holds the pair (0..3), so spread 0.5 with pair 2 gives 63 << 8 + 2 = 16130.
        const int word = (static_cast<int>(127.0f * spread) << 8) + channel.pair;
        putI16(out, channels + 16 + 2 * c, channel.program);
        putI16(out, channels + 48 + 2 * c, word);
        putI16(out, channels + 80 + 2 * c, channel.volume);
        putI16(out, channels + 112 + 2 * c, channel.pan);
    }

    for (int p = 0; p < kProgramCount; ++p) {
        // Records start after the header and the channel block, at 160 + 512 * p.
        const size_t record = kHeaderSize + kChannelBlockSize + static_cast<size_t>(p) * kRecordSize;
        const Program& program = bank.programs[p];
        for (int i = 0; i < kFloatCount; ++i)
            putF32(out, record + 4 * i, program.values[i]);
        putI32(out, record + kRecordFlagsOffset, static_cast<int32_t>(program.flags));
        putText(out, record + kRecordNameOffset, program.name);
    }

    // The text block follows the last record, at 160 + 128 * 512 = 65696.
    const size_t text = kHeaderSize + kChannelBlockSize + kProgramCount * kRecordSize;
    std::memcpy(&out[text], "DcTx", 4);
    // Apart from its tag, the block gets only the host-program name; its other bytes stay zero.
    putText(out, text + 68, bank.hostProgram);
    return out;
}

// ---------------------------------------------------------------------------
// Table reading
// ---------------------------------------------------------------------------
struct Reader
{
    std::string path;
    int line = 0;
    bool failed = false;

    // Prints path:line: message and marks the read as failed, but reading goes on, so one run
    // reports every bad line.
    void fail(const std::string& message)
    {
        std::cerr << path << ":" << line << ": " << message << "\n";
        failed = true;
    }
};

// A quoted text at the front of the stream.
bool readQuoted(std::istringstream& in, std::string& text)
{
    in >> std::ws;
    // The opening quote must be the first thing after any spaces.
    if (in.get() != '"')
        return false;
    // getline reads up to the closing quote and consumes it; if the line ends first, the name runs
    // to the end of the line, and the read fails only when nothing follows the opening quote.
    std::getline(in, text, '"');
    return !in.fail();
}

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

const ParameterSlot* findSlot(const std::string& name)
{
    for (const ParameterSlot& slot : kSlots)
        if (name == slot.name)
            return &slot;
    return nullptr;
}

void setParameter(Reader& reader, Program& program, const std::string& name, double value)
{
    const ParameterSlot* const slot = findSlot(name);
    if (slot == nullptr) {
        reader.fail("unknown parameter " + name);
        return;
    }
    // Written in the negated form, the test also rejects NaN, which fails both comparisons.
    if (!(value >= 0.0 && value <= 1.0)) {
        reader.fail("value of " + name + " outside 0..1");
        return;
    }
    // A float parameter takes the value as it is, while a switch (floatIndex -1) only compares it
    // with zero.
    if (slot->floatIndex >= 0) {
        program.values[slot->floatIndex] = static_cast<float>(value);
        return;
    }
    // Any nonzero value sets the bit and 0 clears it, so both "Mono 1" and "Mono 0.5" set 0x800.
    if (value != 0.0)
        program.flags |= slot->flagBit;
    else
        program.flags &= ~slot->flagBit;
}

bool readTable(const std::string& path, Bank& bank)
{
    std::ifstream file(path);
    if (!file) {
        std::cerr << "bankgen: cannot open " << path << "\n";
        return false;
    }
    Reader reader{path};
    Program* current = nullptr;
    std::string text;
    while (std::getline(file, text)) {
        ++reader.line;
        // A # starts a comment unless a quote comes before it on the line, so program 5 "Lead #2"
        // keeps its whole name.
        const size_t hash = text.find('#');
        if (hash != std::string::npos && text.find('"') > hash)
            text.erase(hash);
        std::istringstream in(text);
        std::string word;
        // Blank lines and lines holding only a comment are skipped.
        if (!(in >> word))
            continue;
        if (word == "voice-limit") {
            // A bad value can remain in bank, but readTable then returns false and main writes
            // nothing.
            if (!(in >> bank.voiceLimit) || !inRange(bank.voiceLimit, 1, 64))
                reader.fail("voice-limit needs 1..64");
        } else if (word == "editor-channel") {
            if (!(in >> bank.editorChannel) || !inRange(bank.editorChannel, 0, kChannelCount - 1))
                reader.fail("editor-channel needs 0..15");
        } else if (word == "host-program") {
            if (!readQuoted(in, bank.hostProgram))
                reader.fail("host-program needs a quoted name");
        } else if (word == "channel") {
            // c starts at -1, so a failed read is also out of range; the channel is parsed into a
            // local copy and stored only when every field is valid.
            int c = -1;
            Channel channel;
            in >> c >> channel.program >> channel.pair >> channel.volume >> channel.pan;
            if (in.fail() || !inRange(c, 0, kChannelCount - 1) || !inRange(channel.program, 0, kProgramCount - 1) ||
                !inRange(channel.pair, 0, 3) || !inRange(channel.volume, 0, 127) || !inRange(channel.pan, 0, 127))
                reader.fail("channel needs: channel 0-15, program 0-127, pair 0-3, volume 0-127, pan 0-127");
            else
                bank.channels[c] = channel;
        } else if (word == "program") {
            int number = -1;
            std::string name;
            if (!(in >> number) || !inRange(number, 0, kProgramCount - 1) || !readQuoted(in, name)) {
                reader.fail("program needs a number 0-127 and a quoted name");
                // Clearing current makes the parameter lines after a bad program line report
                // "unexpected" instead of changing the previous program.
                current = nullptr;
                continue;
            }
            current = &bank.programs[number];
            *current = Program();
            current->name = name;
        } else if (word == "init-programs") {
            int first = -1;
            int last = -1;
            std::string format;
            // The range check on last also requires last >= first, and the format must contain %d,
            // where snprintf puts the program number.
            if (!(in >> first >> last) || !inRange(first, 0, kProgramCount - 1) ||
                !inRange(last, first, kProgramCount - 1) || !readQuoted(in, format) ||
                format.find("%d") == std::string::npos) {
                reader.fail("init-programs needs FIRST LAST \"FORMAT with %d\"");
                continue;
            }
            // For example, 10 12 "Init %d" resets programs 10, 11 and 12 to the defaults and names
            // them "Init 10" to "Init 12"; snprintf cuts each name to 63 characters.
            for (int p = first; p <= last; ++p) {
                bank.programs[p] = Program();
                char name[kNameSize];
                std::snprintf(name, sizeof(name), format.c_str(), p);
                bank.programs[p].name = name;
            }
            // Parameter lines after init-programs belong to no program until the next program
            // line.
            current = nullptr;
        } else if (current != nullptr) {
            // Any other word is taken as a parameter name of the current program.
            double value = 0.0;
            if (!(in >> value))
                reader.fail("parameter " + word + " needs a value");
            else
                setParameter(reader, *current, word, value);
        } else {
            reader.fail("unexpected " + word);
        }
    }
    // Returns true only when no line failed.
    return !reader.failed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: bankgen TABLE OUTPUT\n";
        return 2;
    }
    Bank bank;
    // Unless a channel line says otherwise, channel c plays program c.
    for (int c = 0; c < kChannelCount; ++c)
        bank.channels[c].program = c;
    // The output file is opened only after a clean read, so a bad table leaves any existing output
    // untouched.
    if (!readTable(argv[1], bank))
        return 1;
    const std::vector<uint8_t> bytes = pack(bank);
    // Binary mode keeps the bytes untranslated.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write reports both a failed open and a failed write.
    if (!out) {
        std::cerr << "bankgen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
