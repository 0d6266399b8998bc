// Quillmark::OxanVoice: one synthesizer voice. Three wavetable oscillators,
// a noise source, a modulation path driven by the modulation wheel, a ladder
// or state-variable filter, and filter and amplifier envelopes. Its sound
// comes from the program selected on its channel.
#pragma once

#include <cstdint>

#include "synth/OxanProgram.h"
#include "synth/voicer/NoiseReader.h"
#include "synth/voicer/Voice.h"

namespace Quillmark {

class Oxan;
class OxanVoices;
class ADSRProcessor;
class VoiceLimitList;
struct VoiceNode;

// Allows the four-lane ladder (true at load; nothing changes it outside tests).
extern bool vectorLadderEnabled;
// Bounds the state-variable filter's modulation depth (true at load; only tests
// and the stability sweep turn it off to hear the filter without it).
extern bool svfModLimitEnabled;

// Pitch unit: octaves above MIDI key 0.
double pitchToHz(double octaves);

class OxanVoice : public Voice
{
public:
    OxanVoice(Oxan* effect, int32_t index);
    ~OxanVoice() override;

    void render(float** inputs, float** outputs, int32_t frames, int32_t offset) override;
    void noteOn(int32_t key) override;
    bool noteOff(double unused) override;
    bool fastRelease() override;
    void onFreed() override;
    void setVolume(double newVolume) override;
    void setPan(double newPan) override;
    void onPitchBend(double bend) override;
    void onModWheel(double value) override;
    virtual void spareHook() {}

    // Oscillator frequencies, increments and tables from program, pitch and bend.
    void refreshPitch();
    // Per-note values from the program; resetFilter at note on only.
    void applyProgram(bool resetFilter);
    // The host gave another sample rate while the note sounds (factor: new / old).
    void takeSampleRate(double factor);
    void resetLadder(float baseCoefficient);
    void renderLadderScalar(float* left, float* right, int32_t frames);
    void renderLadderVector(float* left, float* right, int32_t frames);
    // The samples of a block whose set-up (beginBlock) has run, added into
    // left and right; glide and the ramps as the set-up found them.
    void renderAfterSetUp(float* left, float* right, int32_t frames, const double ramps[3], bool glide,
                          bool vectorLadder);
    // Block set-up shared by both filters: activity flag, envelopes, glide step;
    // fills the per-sample increment ramps of a glide.
    void beginBlock(int32_t frames, double ramps[3]);
    // Flushes tiny filter states; marks the voice ended once its amplifier envelope is idle.
    void endBlock();
    // The program this voice reads (null before its first note).
    const OxanProgram* getProgram() const { return programRecord; }
    // Leaves its voice-limit list without touching the list (the list was emptied).
    void detachLimitNode();
    VoiceLimitList* getLimitList() const { return limitList; }

    double glideTarget;     // pitch where the glide ends
    double glideRate;       // octaves per sample, signed
    double oscLevel1, oscLevel2, oscLevel3;
    double filterBase;      // the note's base filter coefficient
    double resonance;       // ladder: Reson; state-variable: damping 1 - 2 rho^2
    double outGainLeft;     // negated pan gains
    double outGainRight;
    double oscModAmount;    // 8 with OscMod, else 0
    double filterModAmount; // 0.5 with VcfMod, else 0
    double noiseLevel;
    double osc3ModOffset;
    double svfGainFactor;   // state-variable output gain (1 for the ladder)
    double increment1, phase1, frequency1;  // phases and increments in table entries
    double increment2, phase2, frequency2;
    double increment3, phase3, frequency3;
    double svfDrive, svfHigh, svfBand;
    double filterOut;       // state-variable low-pass; ladder: last output
    double pitch;           // octaves
    double osc3Sample;
    double modSignal;
    double osc3ModAmount, noiseModAmount;
    float filterEnvLevel, ampEnvLevel;  // constant envelope values of the block
    float fmScale1, fmScale2;           // one eighth of increment1 and increment2
    float ladderInputPrev;
    float ladderStage[4];
    float ladderFeedback;
    OxanVoices* voices;
    const float* oscTable1;
    const float* oscTable2;
    const float* oscTable3;
    const OxanProgram* programRecord;
    ADSRProcessor* filterEnvelope;  // owned
    ADSRProcessor* ampEnvelope;     // owned
    NoiseReader* noiseSource;       // owned
    float* filterEnvCurve;          // the envelopes' buffers for this block
    float* ampEnvCurve;
    int32_t renderEnd;              // samples into the manager's block where this render ends
    VoiceNode* limitNode;           // entry in limitList, or null
    VoiceLimitList* limitList;      // the list limitNode belongs to
    bool gliding;
    bool filterEnvIsCurve;
    bool ampEnvIsCurve;
    bool useLadder;
    bool hasRendered;
    bool fastReleased;
    bool blockReadsNoise;           // this block reads one noise value per sample

private:
    Oxan* synth;
    bool usesVectorLadder(const float* left, const float* right) const;
    void applyGlideStep(int32_t frames);
    // The output pair this voice may write to (folded into what the record declares).
    bool outputPair(float** outputs, float*& left, float*& right);
    void wrapPhases();
};

}  // namespace Quillmark
