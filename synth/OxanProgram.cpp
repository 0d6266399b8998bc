/*
 * Defines the per-parameter table of display name, float slot or flag bit, default and refresh
 * kind, and the helpers built on it. slotDefault looks up a slot's default in that table, and
 * initProgram uses it to fill a fresh program. copyProgramName bounds and terminates the 64-byte
 * names that programs and records carry. The table is indexed by parameter number, whose order
 * differs from the slot order of a program's floats.
 */
#include "synth/OxanProgram.h"

#include <cstring>

namespace Quillmark {

namespace {

constexpr float kDefaultBendRange = 1.0f / 6.0f;

}  // namespace

// Rows must stay in OxanParameter order, and the slot column maps each row to its float, so
// O1Range, parameter 3, lives in p[6]. The last nine rows are switches with slot -1 and a flag
// bit, and the last two have no display name.
const ParameterInfo kParameterInfo[kParametersPerChannel] = {
    {"  Tune  ", kSlotTune, 0, 0.5f, ParameterRefresh::kPitch},
    {" Glide  ", kSlotGlide, 0, 0.0f, ParameterRefresh::kNothing},
    {"ModMix  ", kSlotModMix, 0, 0.0f, ParameterRefresh::kModulation},
    {"O1Range ", kSlotO1Range, 0, 0.4f, ParameterRefresh::kPitch},
    {"O2Range ", kSlotO2Range, 0, 0.4f, ParameterRefresh::kPitch},
    {"O3Range ", kSlotO3Range, 0, 0.6f, ParameterRefresh::kPitch},
    {" O2Freq ", kSlotO2Freq, 0, 0.52f, ParameterRefresh::kPitch},
    {" O3Freq ", kSlotO3Freq, 0, 0.48f, ParameterRefresh::kPitch},
    {" O1Wave ", kSlotO1Wave, 0, 1.0f, ParameterRefresh::kProgram},
    {" O2Wave ", kSlotO2Wave, 0, 0.8f, ParameterRefresh::kProgram},
    {" O3Wave ", kSlotO3Wave, 0, 0.0f, ParameterRefresh::kProgram},
    {" O1Vol  ", kSlotO1Vol, 0, 0.75f, ParameterRefresh::kProgram},
    {" O2Vol  ", kSlotO2Vol, 0, 0.75f, ParameterRefresh::kProgram},
    {" O3Vol  ", kSlotO3Vol, 0, 0.0f, ParameterRefresh::kProgram},
    {" Spread ", kSlotSpread, 0, 0.0f, ParameterRefresh::kSpread},
    {"NoiseVol", kSlotNoiseVol, 0, 0.0f, ParameterRefresh::kProgram},
    {" Cutoff ", kSlotCutoff, 0, 0.5f, ParameterRefresh::kProgram},
    {" Reson  ", kSlotReson, 0, 0.5f, ParameterRefresh::kProgram},
    {" Amount ", kSlotAmount, 0, 0.5f, ParameterRefresh::kFilterAmount},
    {"VcfAttck", kSlotVcfAttck, 0, 0.0f, ParameterRefresh::kFilterAttack},
    {"VcfDecay", kSlotVcfDecay, 0, 0.25f, ParameterRefresh::kFilterDecay},
    {"VcfSustn", kSlotVcfSustn, 0, 0.5f, ParameterRefresh::kFilterSustain},
    {"VcfVelo ", kSlotVcfVelo, 0, 0.2f, ParameterRefresh::kNothing},
    {"VcaAttck", kSlotVcaAttck, 0, 0.0f, ParameterRefresh::kAmpAttack},
    {"VcaDecay", kSlotVcaDecay, 0, 0.0f, ParameterRefresh::kAmpDecay},
    {"VcaSustn", kSlotVcaSustn, 0, 1.0f, ParameterRefresh::kAmpSustain},
    {"VcaVelo ", kSlotVcaVelo, 0, 0.5f, ParameterRefresh::kProgram},
    {"BendRnge", kSlotBendRnge, 0, kDefaultBendRange, ParameterRefresh::kNothing},
    {" OscMod ", -1, kFlagOscMod, 1.0f, ParameterRefresh::kModulation},
    {"O3Contrl", -1, kFlagO3Contrl, 0.0f, ParameterRefresh::kProgram},
    {"NoiseCol", -1, kFlagNoiseCol, 0.0f, ParameterRefresh::kProgram},
    {" VcfMod ", -1, kFlagVcfMod, 0.0f, ParameterRefresh::kModulation},
    {"VcfKey1 ", -1, kFlagVcfKey1, 0.0f, ParameterRefresh::kProgram},
    {"VcfKey2 ", -1, kFlagVcfKey2, 0.0f, ParameterRefresh::kProgram},
    {"Release ", -1, kFlagRelease, 0.0f, ParameterRefresh::kRelease},
    {nullptr, -1, kFlagMono, 0.0f, ParameterRefresh::kMono},
    {nullptr, -1, kFlagLadder, 0.0f, ParameterRefresh::kProgram},
};

float slotDefault(int32_t slot)
{
    // Unused slot 4 defaults to 0.5; slots 24 and 29 match no row and get 0.
    if (slot == kSlotUnused4)
        return 0.5f;
    for (const ParameterInfo& info : kParameterInfo)
        if (info.slot == slot)
            return info.defaultValue;
    return 0.0f;
}

void initProgram(OxanProgram& program)
{
    std::memset(&program, 0, sizeof(program));
    for (int32_t slot = 0; slot < kProgramFloatCount; ++slot)
        program.p[slot] = slotDefault(slot);
    // Only the OscMod switch starts on, which matches its table default of 1.
    program.flags = kFlagOscMod;
    copyProgramName(program.name, "Default");
}

void copyProgramName(char* destination, const char* source)
{
    // Through a local copy: a program is renamed with its own name when a bank is read.
    char name[kProgramNameSize] = {};
    // A null source gives an empty name; a 70-character source keeps its first 63 characters, and
    // the last byte stays zero.
    for (int32_t i = 0; source != nullptr && i < kProgramNameSize - 1 && source[i] != '\0'; ++i)
        name[i] = source[i];
    // All 64 bytes are copied, so the field past the name always ends up zeroed.
    std::memcpy(destination, name, kProgramNameSize);
}

}  // namespace Quillmark
