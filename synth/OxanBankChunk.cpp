// Bank chunk pieces of the patch bank: channel block, program records, text
// block, their validation and the reload after a bank was read. Every
// integer and float is little-endian whatever the machine.
#include <cmath>
#include <cstring>

#include "synth/Oxan.h"
#include "synth/OxanVoices.h"

namespace Quillmark {

namespace {

// Four-byte tags that open the channel block and the text block; a block without its tag is
// skipped on read, and an untagged channel block is also left out of validation.
constexpr uint8_t kChannelMagic[4] = {'g', 'a', 'm', 'M'};
constexpr uint8_t kTextMagic[4] = {'D', 'c', 'T', 'x'};
// Byte offsets inside one program record: the 31 floats fill bytes 0..123, the flag word follows
// at 124 and the name starts at 448; every other byte is written as zero.
constexpr int32_t kRecordFlagsOffset = 124;
constexpr int32_t kRecordNameOffset = 448;
constexpr int32_t kTextNameOffset = 68;
// Offsets inside the channel block after its tag and two 32-bit words: editor channel and voice
// limit as 16-bit values, then four arrays of one 16-bit entry per channel, each array 32 bytes
// long.
constexpr int32_t kChannelEditorOffset = 12;
constexpr int32_t kChannelLimitOffset = 14;
constexpr int32_t kChannelProgramsOffset = 16;
constexpr int32_t kChannelWordsOffset = 48;
constexpr int32_t kChannelVolumesOffset = 80;
constexpr int32_t kChannelPansOffset = 112;
// A channel's packed word holds its output pair in bits 0..1 and its pan spread step (0..127) from
// bit 8 up.
constexpr int32_t kOutputPairMask = 3;
constexpr int32_t kSpreadShift = 8;
constexpr double kQuantiseRoundUp = 0.99999;
// 127 x a value read back as n / 127 may land a hair below n; without this the
// stored volumes and pans would creep down by one step on every save.
constexpr double kStepTolerance = 1e-9;

// Writes the low 32 bits byte by byte, lowest first, so the layout does not depend on the
// machine's byte order; a negative value goes out as its two's complement.
void putI32(uint8_t* at, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(bits);
    at[1] = static_cast<uint8_t>(bits >> 8);
    at[2] = static_cast<uint8_t>(bits >> 16);
    at[3] = static_cast<uint8_t>(bits >> 24);
}

// Keeps only the low 16 bits, so the value is taken modulo 65536.
void putI16(uint8_t* at, int32_t value)
{
    const uint16_t bits = static_cast<uint16_t>(value);
    at[0] = static_cast<uint8_t>(bits);
    at[1] = static_cast<uint8_t>(bits >> 8);
}

int32_t getI32(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                                (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24));
}

// Sign-extends: bytes FF FF read back as -1, which the range checks in isValidBank then refuse.
int32_t getI16(const uint8_t* at)
{
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

// Stores the float's bit pattern unchanged, NaN and infinities included; memcpy moves the bits
// without a pointer cast between types.
void putF32(uint8_t* at, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    putI32(at, static_cast<int32_t>(bits));
}

float getF32(const uint8_t* at)
{
    const uint32_t bits = static_cast<uint32_t>(getI32(at));
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Integer part of 127 x value, for values 0..1.
int32_t toStep127(double value)
{
    // Truncates after adding the tolerance: 0.5 gives 63 (63.5 cut down) and 1.0 gives 127.
    return static_cast<int32_t>(127.0 * value + kStepTolerance);
}

bool hasMagic(const uint8_t* at, const uint8_t magic[4])
{
    return std::memcmp(at, magic, 4) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Validation: a block is read only when every piece passes, so a refused
// block leaves the instrument exactly as it was.
// ---------------------------------------------------------------------------
bool OxanVoices::isValidProgramRecord(const uint8_t* record)
{
    // Checks only that every float slot is finite; flags are accepted as they are.
    if (record == nullptr)
        return false;
    // A name that fills its 64 bytes without a terminator is no fault of the
    // record: it loads, cut to 63 characters.
    for (int32_t i = 0; i < kProgramFloatCount; ++i)
        if (!std::isfinite(getF32(record + 4 * i)))
            return false;
    return true;
}

bool OxanVoices::isValidBank(const uint8_t* block, int32_t size)
{
    // Checks run in this order: size, the OxnB tag, a positive word at offset 4, the channel block
    // only when its tag is present, then every program record.
    if (block == nullptr || size < kBankChunkSize)
        return false;
    if (block[0] != 'O' || block[1] != 'x' || block[2] != 'n' || block[3] != 'B')
        return false;
    if (getI32(block + 4) <= 0)
        return false;
    const uint8_t* const channels = block + kBankHeaderSize;
    if (hasMagic(channels, kChannelMagic)) {
        // The editor channel and each channel's program must index existing arrays, since
        // readChannelBlock takes them as read.
        const int32_t editor = getI16(channels + kChannelEditorOffset);
        if (editor < 0 || editor >= kChannelCount)
            return false;
        for (int32_t c = 0; c < kChannelCount; ++c) {
            const int32_t program = getI16(channels + kChannelProgramsOffset + 2 * c);
            if (program < 0 || program >= kProgramCount)
                return false;
        }
    }
    // Records follow the channel block at a fixed offset, whether or not it carries its tag.
    const uint8_t* const records = channels + kChannelBlockSize;
    for (int32_t p = 0; p < kProgramCount; ++p)
        if (!isValidProgramRecord(records + p * kProgramRecordSize))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Channel block
// ---------------------------------------------------------------------------
void OxanVoices::writeChannelProgram(uint8_t* block, int32_t channel, int32_t program)
{
    // Patches one channel's program entry inside an already written bank; the engine side uses it
    // to keep a program it holds from a later write before the bank is read. Does nothing when the
    // bank has no channel block.
    uint8_t* const channels = block + kBankHeaderSize;
    if (hasMagic(channels, kChannelMagic))
        putI16(channels + kChannelProgramsOffset + 2 * channel, program);
}

int32_t OxanVoices::writeChannelBlock(uint8_t* block)
{
    // Zeroing first leaves every byte up to kChannelBlockSize that is not written below at zero.
    std::memset(block, 0, kChannelBlockSize);
    std::memcpy(block, kChannelMagic, 4);
    // Word 4 is written as 1 and word 8 as 0; readChannelBlock reads neither.
    putI32(block + 4, 1);
    putI32(block + 8, 0);
    putI16(block + kChannelEditorOffset, editorChannel);
    // A full-scale value writes kMaxVoiceLimit, any other the rounded-up count of 64ths;
    // readChannelBlock maps a limit n back to (n - 1) / 63.
    const int32_t voiceLimit =
        polyphonyValue >= 1.0f
            ? kMaxVoiceLimit
            : static_cast<int32_t>(std::floor(static_cast<double>(polyphonyValue) * 64.0 + kQuantiseRoundUp));
    putI16(block + kChannelLimitOffset, voiceLimit);
    for (int32_t c = 0; c < kChannelCount; ++c) {
        // Example: a spread of 1.0 and output pair 2 give (127 << 8) + 2 = 32514, which still fits
        // a signed 16-bit entry.
        const int32_t word = (toStep127(channelPanSpread[c]) << kSpreadShift) + (channelOutput[c] & kOutputPairMask);
        putI16(block + kChannelProgramsOffset + 2 * c, channelPrograms[c]);
        putI16(block + kChannelWordsOffset + 2 * c, word);
        // Volume and pan keep only 127 steps, so a value between steps is cut down: 0.5 is stored
        // as 63 and reads back as 63/127, about 0.496.
        putI16(block + kChannelVolumesOffset + 2 * c, toStep127(channelVolume[c]));
        putI16(block + kChannelPansOffset + 2 * c, toStep127(channelPan[c]));
    }
    return kChannelBlockSize;
}

int32_t OxanVoices::readChannelBlock(const uint8_t* block)
{
    // Without its tag the block leaves every channel setting as it was, yet its size is still
    // returned, so the caller finds the program records after it.
    if (!hasMagic(block, kChannelMagic))
        return kChannelBlockSize;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        const int32_t word = getI16(block + kChannelWordsOffset + 2 * c);
        assignChannelProgram(c, getI16(block + kChannelProgramsOffset + 2 * c));
        // Only the low two bits count, and outputPairValues holds the same choice as 0, 1/3, 2/3
        // or 1.
        channelOutput[c] = static_cast<int16_t>(word & kOutputPairMask);
        outputPairValues[c] = static_cast<float>(word & kOutputPairMask) / 3.0f;
        // The mask keeps the seven spread bits and drops any higher bits, including those getI16
        // sign-extends.
        channelPanSpread[c] = static_cast<double>((word >> kSpreadShift) & 0x7f) / 127.0;
        // clampUnit keeps a stored step above 127, or a negative one, inside 0..1.
        channelVolume[c] = clampUnit(getI16(block + kChannelVolumesOffset + 2 * c) / 127.0);
        channelPan[c] = clampUnit(getI16(block + kChannelPansOffset + 2 * c) / 127.0);
    }
    editorChannel = getI16(block + kChannelEditorOffset);
    const int32_t limit = getI16(block + kChannelLimitOffset);
    float polyphony = 0.0f;
    if (limit >= kMaxVoiceLimit)
        polyphony = 1.0f;
    else if (limit > 0)
        polyphony = static_cast<float>(limit - 1) / 63.0f;
    setEditorParameter(kPolyphony, polyphony);
    return kChannelBlockSize;
}

// ---------------------------------------------------------------------------
// Program records
// ---------------------------------------------------------------------------
int32_t OxanVoices::writeProgramRecord(uint8_t* record, int32_t program)
{
    // A negative program number stands for the editor channel's program; getStateData passes -1
    // for a single-program save.
    const int32_t number = program < 0 ? channelPrograms[editorChannel] : program;
    const OxanProgram& source = *programs[number];
    // Zeroing the whole record first leaves every byte outside the floats, flags and name at zero.
    std::memset(record, 0, kProgramRecordSize);
    for (int32_t i = 0; i < kProgramFloatCount; ++i)
        putF32(record + 4 * i, source.p[i]);
    putI32(record + kRecordFlagsOffset, static_cast<int32_t>(source.flags));
    copyProgramName(reinterpret_cast<char*>(record + kRecordNameOffset), source.name);
    return kProgramRecordSize;
}

int32_t OxanVoices::readProgramRecord(const uint8_t* record, int32_t program, bool reloadEditor)
{
    const int32_t number = program < 0 ? channelPrograms[editorChannel] : program;
    OxanProgram& target = *programs[number];
    for (int32_t i = 0; i < kProgramFloatCount; ++i) {
        // A NaN or infinite float falls back to the slot's default, so even a record that skipped
        // validation still loads.
        const float value = getF32(record + 4 * i);
        // Stored values are used as indices and coefficients: keep them in 0..1.
        target.p[i] = std::isfinite(value) ? clampUnit(value) : slotDefault(i);
    }
    // Flags are taken whole, including bits that no parameter uses.
    target.flags = static_cast<uint32_t>(getI32(record + kRecordFlagsOffset));
    copyProgramName(target.name, reinterpret_cast<const char*>(record + kRecordNameOffset));
    // This bank's own program: the engine's and the request side's banks read records alike.
    owner->raiseChangedFlags();
    // Only with reloadEditor, and only when the editor channel plays this program, is that channel
    // reloaded and the compare program reset to the loaded record. readBank passes false and
    // reloads every channel itself.
    if (reloadEditor && channelPrograms[editorChannel] == number) {
        reloadEditorChannel(false);
        compareProgram = target;
    }
    return kProgramRecordSize;
}

// ---------------------------------------------------------------------------
// Text block and reload
// ---------------------------------------------------------------------------
int32_t OxanVoices::writeTextBlock(uint8_t* block)
{
    std::memset(block, 0, kTextBlockSize);
    std::memcpy(block, kTextMagic, 4);
    // The text block carries only the host program name.
    copyProgramName(reinterpret_cast<char*>(block + kTextNameOffset), owner->getHostProgramName());
    return kTextBlockSize;
}

int32_t OxanVoices::readTextBlock(const uint8_t* block)
{
    // A missing tag returns 0 and leaves the host program name as it was.
    if (!hasMagic(block, kTextMagic))
        return 0;
    owner->setHostProgramName(reinterpret_cast<const char*>(block + kTextNameOffset));
    return kTextBlockSize;
}

void OxanVoices::reloadAllChannels(bool keepVoices)
{
    // reloadEditorChannel works on editorChannel, so each channel becomes the editor channel in
    // turn and the original one is restored afterwards. The compare program is then reset from the
    // restored channel's program.
    const int32_t savedEditorChannel = editorChannel;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        editorChannel = c;
        reloadEditorChannel(keepVoices);
    }
    editorChannel = savedEditorChannel;
    compareProgram = *getChannelProgramRecord(editorChannel);
}

void OxanVoices::readBank(const uint8_t* block, bool withText, bool keepVoices)
{
    const uint8_t* at = block + kBankHeaderSize;
    int32_t previousPrograms[kChannelCount];
    // Taken before the channel block replaces the programs, so the loop below can tell which
    // channels changed.
    std::memcpy(previousPrograms, channelPrograms, sizeof(previousPrograms));
    at += readChannelBlock(at);
    // A channel that now plays another program lets its voices go from its
    // list, as a program change does; the others keep theirs.
    for (int32_t c = 0; keepVoices && c < kChannelCount; ++c)
        if (channelPrograms[c] != previousPrograms[c])
            clearChannelLimitList(c);
    // Every channel is reloaded below.
    for (int32_t p = 0; p < kProgramCount; ++p)
        at += readProgramRecord(at, p, false);
    // The engine side reads with withText false, which leaves the host program name to the request
    // side.
    if (withText)
        readTextBlock(at);
    reloadAllChannels(keepVoices);
}

// Unlike the channel block, which keeps volumes and pans in 127 steps, the setup carries the exact
// values.
void OxanVoices::writeChannelSetup(OxanChannelSetup& setup) const
{
    for (int32_t c = 0; c < kChannelCount; ++c) {
        setup.volume[c] = channelVolume[c];
        setup.pan[c] = channelPan[c];
        setup.outputPairValue[c] = outputPairValues[c];
    }
    setup.polyphonyValue = polyphonyValue;
}

void OxanVoices::readChannelSetup(const OxanChannelSetup& setup)
{
    for (int32_t c = 0; c < kChannelCount; ++c) {
        channelVolume[c] = setup.volume[c];
        channelPan[c] = setup.pan[c];
        outputPairValues[c] = setup.outputPairValue[c];
    }
    // Only voices in the playing state take the new levels at once.
    for (Voice* voice = activeHead; voice != nullptr; voice = voice->next) {
        if (voice->state != kVoicePlaying)
            continue;
        voice->setVolume(channelVolume[voice->channel]);
        voice->setPan(channelPan[voice->channel]);
    }
    setEditorParameter(kPolyphony, setup.polyphonyValue);
}

int32_t OxanVoices::writeBank(uint8_t* block, int32_t hostProgramCount)
{
    // The header holds the OxnB tag, 1 at offset 4 (isValidBank needs it positive), the host's
    // program count and the record size. The channel block, every program record and the text
    // block follow. The total byte count returned is what getStateData hands out as the state
    // size.
    block[0] = 'O';
    block[1] = 'x';
    block[2] = 'n';
    block[3] = 'B';
    putI32(block + 4, 1);
    putI32(block + 8, hostProgramCount);
    putI32(block + 12, kProgramRecordSize);
    int32_t size = kBankHeaderSize;
    size += writeChannelBlock(block + size);
    for (int32_t p = 0; p < kProgramCount; ++p)
        size += writeProgramRecord(block + size, p);
    size += writeTextBlock(block + size);
    return size;
}

}  // namespace Quillmark
