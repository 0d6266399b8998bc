// The bass instrument's sound: plucked-string waveguide voices, the voice
// manager that maps controllers 100-104 onto parameters, and the crossfader
// that morphs the pluck's excitation shape through five tables.
#pragma once

#include "synth/voicer/Voice.h"
#include "synth/voicer/Voicer.h"

#include <cstdint>

class RiDovada;

constexpr int32_t kShapeTableLength = 4096;
constexpr int32_t kExcitationSteps = 256;     // crossfade steps between two tables
constexpr int32_t kMaxLoopLength = 9599;      // samples: about 4.6 Hz at 44.1 kHz
constexpr int32_t kMinLoopLength = 2;
constexpr int32_t kRailLength = 9601;
constexpr int32_t kBassVoiceCount = 8;
constexpr int32_t kMaxFoldedKey = 59;         // higher keys fold down by octaves

// Process-wide base waveforms, filled once by the first engine build (on any thread).
extern float triangleTable[kShapeTableLength];
extern float sawTable[kShapeTableLength];
extern float rampTable[kShapeTableLength];
void buildBaseWaveforms();

class ExcitationFader
{
public:
    static constexpr int32_t kMaxTables = 255;

    ExcitationFader();    // empty (initFader)
    ~ExcitationFader();   // releases the tables
    ExcitationFader(const ExcitationFader&) = delete;
    ExcitationFader& operator=(const ExcitationFader&) = delete;

    // Takes ownership of a table allocated with new[]; false when full.
    bool addTable(float* table, int32_t points, int32_t steps);
    void selectPair(int32_t pair, int32_t position);
    // count samples of the crossfade; each finished pass of `points` samples
    // moves the weights one step on. False without a pair of tables.
    bool renderShape(float* output, int32_t count);
    void releaseTables();
    static float rampWeight(int64_t x, int64_t low, int64_t high);

    float weightA = 0;
    float weightB = 0;
    float stepA = 0;
    float stepB = 0;
    float* tables[kMaxTables] = {};
    int32_t readA = 0;          // read positions in the pair's two tables
    int32_t readB = 0;
    int32_t tableCount = 0;
    int32_t points = 0;         // length of every table
    int32_t steps = 0;
    int32_t pair = 0;           // first table of the current pair
    int32_t remaining = 0;      // points left in the current pass
    int32_t position = 0;       // current crossfade step
    bool backward = false;      // pairs advance downwards
};

class RiDovadaVoice : public Voice
{
public:
    explicit RiDovadaVoice(RiDovada* effect);
    ~RiDovadaVoice() override;
    RiDovadaVoice(const RiDovadaVoice&) = delete;
    RiDovadaVoice& operator=(const RiDovadaVoice&) = delete;

    void render(float** inputs, float** outputs, int32_t frames, int32_t offset) override;
    void noteOn(int32_t key) override;
    bool noteOff(double unused) override;   // always true: the fade ends the voice
    // Channel volume and pan keep the program's Volume in the gains.
    void setVolume(double newVolume) override;
    void setPan(double newPan) override;

    static int32_t foldKey(int32_t key);
    // The host gave another sample rate while the string sounds: what the
    // rails hold is stretched to the length that keeps its pitch at the new
    // rate, and its damping and fade are counted at that rate.
    void takeSampleRate();

    double loopCoefficient = 0.5;   // loop low-pass coefficient c
    double filterState = 0;         // low-pass state y
    double pickPosition = 0.25;     // fraction of the string
    double pickupPosition = 0.3;    // fraction of the string
    double releaseLevel = 0;        // fade level, 1 at note-off
    double releaseStep = 0;         // fall per sample
    double programVolume = 1;       // the program's Volume at note start
    int32_t loopLength = kMinLoopLength;   // L, samples
    int32_t pickupTap = 0;          // read offset on the forward rail
    int32_t backwardIndex = 0;      // write position, moves down
    int32_t forwardIndex = 0;       // read/write position, moves up
    float* backwardRail;            // kRailLength samples
    float* forwardRail;
    int32_t foldedKey = 0;
    double frequency = 0;           // Hz, at note start
    double damping = 0;             // Damper x 0.8 + 0.1, at note start

private:
    void prepareString();
    // The loop low-pass coefficient for the string's damping at a length.
    double loopCoefficientFor(int32_t length) const;
    RiDovada* bass;
};

// The parameter a MIDI controller sets (100 Pick, 101 PickUp, 102 Damper,
// 103 Release, 104 Shape), or -1.
int32_t parameterOfController(int32_t controller);

class RiDovadaVoices : public Voicer
{
public:
    explicit RiDovadaVoices(RiDovada* effect);
    ~RiDovadaVoices() override;

    // 100 Pick, 101 PickUp, 102 Damper, 103 Release, 104 Shape; the rest to the manager.
    void onController(int32_t channel, int32_t controller, int32_t value) override;
    // The effect took another sample rate: every sounding string follows.
    void takeSampleRate();

private:
    RiDovada* bass;
};

// Builds the manager with its eight voices, the base waveforms and the fader
// with its five excitation tables (pair 0 at position 0).
void buildBassEngine(RiDovada* effect, RiDovadaVoices** voices, ExcitationFader** fader);
