// One synthesizer program and the numbering of the per-channel parameters.
// A program is a plain 256-byte record: copying it is a byte copy.
#pragma once

#include <cstdint>

namespace Quillmark {

constexpr int32_t kChannelCount = 16;
constexpr int32_t kProgramCount = 128;
constexpr int32_t kParametersPerChannel = 37;
constexpr int32_t kHostParameterCount = kChannelCount * kParametersPerChannel;  // 592
constexpr int32_t kProgramFloatCount = 31;
constexpr int32_t kProgramNameSize = 64;  // 63 characters + terminator

// The 37 parameters of a channel, then the editor's pseudo-parameters.
enum OxanParameter : int32_t
{
    kTune = 0,
    kGlide,
    kModMix,
    kO1Range,
    kO2Range,
    kO3Range,
    kO2Freq,
    kO3Freq,
    kO1Wave,
    kO2Wave,
    kO3Wave,
    kO1Vol,
    kO2Vol,
    kO3Vol,
    kSpread,
    kNoiseVol,
    kCutoff,
    kReson,
    kAmount,
    kVcfAttck,
    kVcfDecay,
    kVcfSustn,
    kVcfVelo,
    kVcaAttck,
    kVcaDecay,
    kVcaSustn,
    kVcaVelo,
    kBendRnge,
    kOscMod,
    kO3Contrl,
    kNoiseCol,
    kVcfMod,
    kVcfKey1,
    kVcfKey2,
    kRelease,
    kMono,
    kLadder,
    // Pseudo-parameters of the editor channel (37 reads 0 and does nothing).
    kEditorChannel = 38,
    kCopyProgram = 39,
    kPasteProgram = 40,
    kSwapProgram = 41,
    kOutputPair = 42,
    kProgram = 43,
    kVolume = 44,
    kPan = 45,
    kPolyphony = 46,
    kLastEditorParameter = 46,
};

// Bits of the program's flag word.
enum OxanProgramFlag : uint32_t
{
    kFlagOscMod = 0x1,
    kFlagO3Contrl = 0x2,
    kFlagNoiseCol = 0x80,
    kFlagVcfMod = 0x100,
    kFlagVcfKey1 = 0x200,
    kFlagVcfKey2 = 0x400,
    kFlagMono = 0x800,
    kFlagRelease = 0x1000,
    kFlagLadder = 0x2000,
};

// Float slots of the program (p[0] to p[30]); p[4], p[24] and p[29] belong to
// no parameter and only travel with the program.
enum OxanSlot : int32_t
{
    kSlotTune = 0,
    kSlotGlide = 1,
    kSlotModMix = 2,
    kSlotBendRnge = 3,
    kSlotUnused4 = 4,
    kSlotO1Vol = 5,
    kSlotO1Range = 6,
    kSlotO1Wave = 7,
    kSlotO2Freq = 8,
    kSlotO2Vol = 9,
    kSlotO2Range = 10,
    kSlotO2Wave = 11,
    kSlotO3Freq = 12,
    kSlotO3Vol = 13,
    kSlotO3Range = 14,
    kSlotO3Wave = 15,
    kSlotSpread = 16,
    kSlotNoiseVol = 17,
    kSlotCutoff = 18,
    kSlotReson = 19,
    kSlotAmount = 20,
    kSlotVcfAttck = 21,
    kSlotVcfDecay = 22,
    kSlotVcfSustn = 23,
    kSlotUnused24 = 24,
    kSlotVcfVelo = 25,
    kSlotVcaAttck = 26,
    kSlotVcaDecay = 27,
    kSlotVcaSustn = 28,
    kSlotUnused29 = 29,
    kSlotVcaVelo = 30,
};

struct OxanProgram
{
    float p[kProgramFloatCount];    // each 0..1
    uint32_t flags;                 // OxanProgramFlag bits
    uint8_t unused[64];             // carried by no copy
    char name[kProgramNameSize];    // terminated

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
};

static_assert(sizeof(OxanProgram) == 256, "OxanProgram is a 256-byte record");

// What a parameter stores and what else a set does.
enum class ParameterRefresh : uint8_t
{
    kNothing,
    kPitch,         // sounding voices recompute their oscillator pitches
    kModulation,    // sounding voices recompute their modulation amounts
    kProgram,       // sounding voices re-apply the program
    kSpread,        // the channel's pan spread
    kFilterAttack,
    kFilterDecay,
    kFilterSustain,
    kFilterAmount,
    kAmpAttack,
    kAmpDecay,
    kAmpSustain,
    kRelease,
    kMono,
};

struct ParameterInfo
{
    const char* displayName;    // 8 characters, or null for none
    int32_t slot;               // float slot, or -1 for a switch
    uint32_t flag;              // flag bit of a switch
    float defaultValue;
    ParameterRefresh refresh;
};

// Indexed by OxanParameter 0..36.
extern const ParameterInfo kParameterInfo[kParametersPerChannel];

// Fills a program with the defaults of a new program ("Default").
void initProgram(OxanProgram& program);
// Default value of a float slot (also of the three unused ones).
float slotDefault(int32_t slot);

// Parameter values live in 0..1 everywhere (NaN is the caller's to handle).
template <typename Value>
inline Value clampUnit(Value value)
{
    if (value < Value(0))
        return Value(0);
    if (value > Value(1))
        return Value(1);
    return value;
}

// Copies at most 63 characters and always terminates; the rest of the field is zeroed.
void copyProgramName(char* destination, const char* source);

}  // namespace Quillmark
