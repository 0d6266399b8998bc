// Small helpers of the utility library: levels and versions, tuning and note
// names, a processing-load meter, the preferences folder and numeric helpers
// for audio buffers.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Levels and versions
// ---------------------------------------------------------------------------
float dbToGain(float decibels);   // 10^(dB / 20)
float gainToDb(float gain);       // 20 log10(gain)

enum AxoReleaseStage : int32_t
{
    kStageRelease = 0,
    kStageAlpha = 1,
    kStageBeta = 2,
    kStageReleaseCandidate = 3,
    kStagePreRelease = 4,
};

// Bits 29-31 stage, 24-28 major, 16-23 minor, 8-15 sub-version, 0-7 build.
int32_t makeVersionNumber(int32_t major, int32_t minor, int32_t sub, int32_t build, int32_t stage);
// "1.1.1.51", or "1.1.1.51 Beta" for a stage other than release; answers 1.
int32_t versionText(int32_t major, int32_t minor, int32_t sub, int32_t build, int32_t stage, char* text,
                    size_t size);

// ---------------------------------------------------------------------------
// Tuning
// ---------------------------------------------------------------------------
class NoteTuning
{
public:
    NoteTuning();   // A = 220 Hz, so note 57 is 220 Hz and note 69 is 440 Hz

    float noteToFrequency(float note) const;
    // Nearest note (half-semitone resolution); -1 below the base frequency - 1 Hz.
    // The remainder, when asked for, is the frequency minus that note's, in Hz.
    int32_t frequencyToNote(float frequency, float* remainder) const;

    void setA(float frequency);   // moves the base with it
    float a() const { return referenceA; }
    float base() const { return baseFrequency; }
    void setBase(float frequency) { baseFrequency = frequency; }

    float baseFrequency;    // Hz of note 0
    float referenceA;       // Hz
    float semitoneFactor;   // ln 2 / 12
};

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------
// "C  3" for note 60, "B  3" for 71, "C -2" for 0, "?" for a negative note.
void noteName(int32_t note, char* text, size_t size);
// "L 64" .. "L  3", "< C >", "R  3" .. "R 63" for positions 0..1.
void panText(float position, char* text, size_t size);
// A note name ("C#3", "eb-1", "A 3") or a plain number ("64") as a note
// number; -1 when the text is neither or the note lies outside 0..127.
int32_t parseNoteName(const char* text);
int32_t parseNoteName(const uint16_t* text);

// Opening a web browser is not done by a plug-in on this platform: always false.
bool gOpenBrowser(const char* address);

// A data store shared with other programs has no counterpart on this
// platform: nothing is kept, so the store stays empty and never fills.
// getData writes nothing and setData keeps nothing; both answer 0 bytes.
size_t getData(void* data, size_t size);
size_t setData(const void* data, size_t size);
bool empty();    // always true
bool isFull();   // always false

// ---------------------------------------------------------------------------
// Load meter
// ---------------------------------------------------------------------------
// Nanoseconds of the system up-time.
double upTimeNanoseconds();

class LoadMeter
{
public:
    typedef double (*Clock)();   // nanoseconds

    explicit LoadMeter(Clock clock = upTimeNanoseconds);

    void start(int32_t blockFrames);
    void start();
    // Fraction of the block's real-time length that the work took; 0 (and
    // nothing recorded) for an elapsed time that is not a number or 1 s or more.
    double stopAndMeasure();
    void stopAndAccumulate();
    double average(int32_t* count) const;
    int32_t reset();
    void setSampleRate(double rate) { sampleRate = rate; }

    double startTime = 0;     // ns
    double stopTime = 0;      // ns
    double accumulated = 0;   // ns
    double peak = 0;          // largest load seen by stopAndMeasure
    int32_t count = 0;
    int32_t blockSize = 1024; // samples
    double sampleRate = 44100.0;
    Clock clock;
};

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------
// The user's preferences folder with one trailing "/"; 1 on success, 0 when
// it is missing or the buffer cannot hold the path, the slash and the terminator.
int32_t getPreferencesFolder(char* text, size_t size);

// ---------------------------------------------------------------------------
// Numeric helpers for audio buffers
// ---------------------------------------------------------------------------
// Every sample written factor times; works backwards so source and destination may be the same.
void upsampleByRepetition(float** source, float** destination, uint32_t frames, int32_t factor,
                          int32_t channels);
int32_t isEven(int32_t n);
void polarToCartesian(const float* magnitudes, const float* phases, float* real, float* imaginary, int32_t n);
void cartesianToPolar(const float* real, const float* imaginary, float* magnitudes, float* phases, int32_t n);
void phaseOf(const float* real, const float* imaginary, float* phases, int32_t n);
float randomUnit();   // [0, 1), from the process-wide seed (222222 at load)
void setRandomSeed(uint32_t seed);
int32_t msToSamples(double milliseconds, int32_t sampleRate);
double samplesToMs(int32_t samples, int32_t sampleRate);
double mapRange(double inLow, double inHigh, double outLow, double outHigh, double value);
double degreesToRadians(double angle);
double radiansToDegrees(double angle);
int32_t fftSizeFor(int32_t n);   // smallest power of two from 256 with p / 2 >= n
float peakLevel(const float* buffer, int32_t n, float start);
float meanLevel(const float* buffer, int32_t n);
float rmsLevel(const float* buffer, int32_t n);
float signOf(float value);
float signCorrelation(const float* a, const float* b, int32_t n);
float slewTowards(float current, float largestStep, float target);
double wrapPhase(double phase);           // into [-pi, pi)
double wrapPositivePhase(double phase);   // 0 or more
double phaseDistance(double a, double b);
void sortWithValues(float* keys, int32_t* values, int32_t n);
double powerOf(double base, double exponent);
float powerOf(float base, float exponent);
void copyBytes(const void* source, void* destination, size_t count);
void clearBytes(void* destination, size_t count);
