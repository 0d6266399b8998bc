// Attack-decay-sustain-release envelopes.
//   ADSR           a template: stage settings, segment lengths at the sample
//                  rate, and a renderer into its own scratch buffer from a
//                  position counted in samples since the note's start;
//   OxanADSR       the synthesizer's template: other minimum times and
//                  segment lengths, and a renderer that works from a snapshot
//                  of the segments taken when they change;
//   ADSRProcessor  one voice's runner: stage, position and level.
// Voices of one channel share a template, so its buffer holds the output of
// the processor that rendered last.
#pragma once

#include <cstdint>

namespace Quillmark {

constexpr int32_t kCurveTableLength = 4096;

// Shared curve tables, built by the first template constructed.
const float* envelopeRiseTable();  // 4097 entries, 0 rising to 1 (entry 4096 repeats 4095)
const float* envelopeFallTable();  // 4096 entries, 1 - rise

class ADSR
{
public:
    ADSR(int32_t bufferSize, double sampleRate);
    virtual ~ADSR();

    // Settings 0..1; each change recomputes the segments at once.
    virtual void setAttack(float value);
    virtual void setDecay(float value);
    virtual void setSustain(float value);
    virtual void setRelease(float value);
    virtual void setLevelFactor(float factor);      // multiplied into every rendered sample
    virtual void setAttackScale(double scale);
    virtual void setDecayScale(double scale);
    virtual void setReleaseScale(double scale);
    virtual float getAttack();
    virtual float getDecay();
    virtual float getSustain();
    virtual float getRelease();
    virtual float getLevelFactor();
    virtual void setSampleRate(double rate);
    // Grows the buffer (16-byte aligned); a smaller size keeps it.
    virtual void setBufferSize(int32_t samples);
    virtual int32_t getBufferSize();
    virtual int32_t getAttackLength();
    virtual int32_t getDecayLength();
    virtual int32_t getReleaseLength();
    virtual void buildCurveTables();
    // Seconds: value x 10^(ln(value) + 1); 0 below 0.001.
    virtual float timeFromParameter(float value);
    virtual void computeSegments(bool force);
    // Renders count samples from position on into the buffer (never more than
    // it holds). The answer is the level a later release should start from.
    virtual double renderBlock(int32_t position, int32_t count, double releaseStartLevel);
    // The release alone, releasePosition samples after it began. Runners use
    // it so that a release keeps its course when attack or decay change.
    virtual double renderRelease(int32_t releasePosition, int32_t count, double startLevel);

    double sampleRate;
    double attackScale;
    double decayScale;
    double releaseScale;
    double tableStep;       // 1 / table length
    double attackStep;      // table entries per sample; 0 for an empty segment
    double decayStep;
    double releaseStep;
    double lastLevel;       // envelope value most recently rendered
    float attackTime;       // seconds
    float decayTime;
    float sustainLevel;     // 0..1
    float releaseTime;
    float levelFactor;
    float attackValue;      // settings 0..1 as last set
    float decayValue;
    float releaseValue;
    float* buffer;          // scratch, null until setBufferSize
    int32_t bufferSize;     // samples
    int32_t attackLength;   // samples
    int32_t decayLength;
    int32_t releaseLength;
    int32_t attackDecayLength;  // where the sustain begins and a release starts
    int32_t totalLength;        // where a release ends

protected:
    struct Segments
    {
        int32_t attackLength;
        int32_t decayLength;
        int32_t releaseLength;
        double attackStep;
        double decayStep;
        double releaseStep;
        int32_t attackDecayLength;
        int32_t totalLength;
    };

    // Lengths from the times; decay and release are raised to the minimums.
    void computeSegmentLengths(bool force, int32_t minimumDecay, int32_t minimumRelease);
    Segments currentSegments() const;
    // Samples a render may write: the request cut to the buffer.
    int32_t writableCount(int32_t count) const;
    double renderReleaseFrom(const Segments& segments, int32_t releasePosition, int32_t count, double startLevel);

    int32_t bufferCapacity;  // samples allocated

private:
    void applyDecayTime(float time);
    void applyReleaseTime(float time);
};

class OxanADSR : public ADSR
{
public:
    OxanADSR(int32_t bufferSize, double sampleRate);
    ~OxanADSR() override;

    void setDecay(float value) override;
    void setRelease(float value) override;
    void computeSegments(bool force) override;
    double renderBlock(int32_t position, int32_t count, double releaseStartLevel) override;
    double renderRelease(int32_t releasePosition, int32_t count, double startLevel) override;

    Segments snapshot;      // what the renderer uses
    bool segmentsChanged;   // take a new snapshot at the next render

private:
    void refreshSnapshot();
};

enum EnvelopeStage : int32_t
{
    kEnvelopeIdle = 0,
    kEnvelopeAttackDecay = 1,
    kEnvelopeSustain = 2,
    kEnvelopeRelease = 3,
};

class ADSRProcessor
{
public:
    explicit ADSRProcessor(ADSR* envelope);
    virtual ~ADSRProcessor();

    virtual void setTemplate(ADSR* newTemplate);
    virtual ADSR* getTemplate();
    virtual int32_t getStage();
    virtual void trigger();
    // A normal release during the release changes nothing; a fast one restarts
    // it from this runner's last value with the fast setting.
    virtual void release(bool fast);
    // true: *bufferOut holds count per-sample values; false: *levelOut is
    // constant for the block (and, when wantBuffer, the buffer is filled with it).
    virtual bool render(float** bufferOut, double* levelOut, int32_t count, bool wantBuffer);
    // The sample rate changed by this factor (new / old): the same time into
    // the envelope, counted at the new rate.
    void rescalePosition(double factor);

    double level;               // last rendered value; the start level of a release
    double fastReleaseValue;    // release setting of a fast release
    ADSR* envelope;
    EnvelopeStage stage;
    int32_t position;           // samples since the note's start
    bool fastRelease;
    int32_t releasePosition;    // samples since the release began
    double lastReleaseValue;    // this runner's own last release value
    int32_t silentTail;         // samples at the end of the last render after the envelope fell silent for good
};

}  // namespace Quillmark
