/*
 * Free helpers for an audio plug-in: decibel and gain conversion, packed version words and their
 * text, note tuning and note names, pan text, a load meter, the preferences folder, and small
 * numeric routines over float buffers and phases. Most are independent pure functions. Two keep
 * state: randomUnit advances the file's gRandomSeed, which setRandomSeed replaces, and LoadMeter
 * keeps start and stop times from its clock, so each stop pairs with the start before it.
 */
#include "common/axoutils/AxoUtilities.h"

#include <Carbon/CarbonFiles.h>
#include <Carbon/CarbonTime.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr float kSemitoneFactor = 0.057762265f;   // ln 2 / 12
constexpr double kNanosecondsPerSecond = 1e9;
constexpr int32_t kFirstFftSize = 256;
constexpr int32_t kLargestFftSize = 1 << 30;
constexpr size_t kNoteTextMax = 32;

const char* const kStageNames[] = {"Release", "Alpha", "Beta", "RC", "PreRelease"};
const char* const kNoteNames[] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B"};

uint32_t gRandomSeed = 222222;

} // namespace

// ---------------------------------------------------------------------------
// Levels and versions
// ---------------------------------------------------------------------------
float dbToGain(float decibels)
{
    // Example: -6 dB gives 10^-0.3, about 0.501; 0 dB gives 1.
    const float exponent = decibels / 20.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

float gainToDb(float gain)
{
    return 20.0f * std::log10(gain);
}

int32_t makeVersionNumber(int32_t major, int32_t minor, int32_t sub, int32_t build, int32_t stage)
{
    // Fields: major in 5 bits from bit 24, then minor, sub and build in 8 bits each below it, and
    // stage from bit 29. Example: 1, 2, 3, 4 with stage 0 gives 0x01020304.
    const uint32_t word = (static_cast<uint32_t>(major & 31) << 24) + (static_cast<uint32_t>(minor & 255) << 16) +
                          (static_cast<uint32_t>(sub & 255) << 8) + static_cast<uint32_t>(build & 255) +
                          (static_cast<uint32_t>(stage) << 29);
    return static_cast<int32_t>(word);
}

int32_t versionText(int32_t major, int32_t minor, int32_t sub, int32_t build, int32_t stage, char* text,
                    size_t size)
{
    if (!text || size == 0)
        return 1;
    // Only stages after kStageRelease up to kStagePreRelease add a word, taken from kStageNames by
    // the stage's value; any other stage prints just the four numbers.
    const bool namedStage = stage > kStageRelease && stage <= kStagePreRelease;
    if (namedStage)
        std::snprintf(text, size, "%d.%d.%d.%d %s", major, minor, sub, build, kStageNames[stage]);
    else
        std::snprintf(text, size, "%d.%d.%d.%d", major, minor, sub, build);
    return 1;
}

// ---------------------------------------------------------------------------
// Tuning
// ---------------------------------------------------------------------------
NoteTuning::NoteTuning()
    : baseFrequency(static_cast<float>(6.875 * std::exp(std::log(2.0) / 4.0))),
      referenceA(220.0f),
      semitoneFactor(kSemitoneFactor)
{
}

float NoteTuning::noteToFrequency(float note) const
{
    // Note 0 sits at baseFrequency, and each step multiplies by 2^(1/12). Example: with A at 220
    // the base is 220/32·2^(3/12), about 8.18 Hz, so note 57 gives 220 and note 69 gives 440.
    return baseFrequency * std::exp(note * semitoneFactor);
}

void NoteTuning::setA(float frequency)
{
    referenceA = frequency;
    // Same rule as the constructor: five octaves below the A (times 1/32), then three semitones
    // up, so note 0 keeps its place relative to the new A.
    baseFrequency = frequency * 0.03125f * std::exp(3.0f * semitoneFactor);
}

int32_t NoteTuning::frequencyToNote(float frequency, float* remainder) const
{
    // Frequencies more than 1 Hz below the base, as well as zero, negative or NaN ones, answer -1.
    if (baseFrequency - 1.0f > frequency || !(frequency > 0.0f))
        return -1;
    const double octaves = std::log(frequency / baseFrequency) / std::log(2.0);
    const int32_t octave = static_cast<int32_t>(octaves);
    // Each octave splits into 24 half-semitone steps, and (step + 1) / 2 rounds to the nearest
    // semitone. Example: 440 Hz with the default base is 5.75 octaves up, step 18, note 60 + 9 =
    // 69.
    const int32_t step = static_cast<int32_t>((octaves - octave) * 24.0);
    // The last half-semitone of an octave belongs to the next C.
    const int32_t note = step == 23 ? 12 * (octave + 1) : 12 * octave + (step + 1) / 2;
    if (remainder)
        *remainder = frequency - baseFrequency * std::exp(note * semitoneFactor);
    return note;
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------
void noteName(int32_t note, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    if (note < 0) {
        std::snprintf(text, size, "?");
        return;
    }
    // Octaves are numbered so that note 60 reads "C  3" and note 69 reads "A  3"; the name and the
    // two-column octave come from note % 12 and note / 12 - 2.
    std::snprintf(text, size, "%s%2d", kNoteNames[note % 12], note / 12 - 2);
}

void panText(float position, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    // Position 0..1 is scaled to 0..128 and cut to an integer; non-finite input counts as centre.
    // Examples: 0.25 gives "L 32", 0.5 gives "< C >" (62 to 66), 1.0 gives "R 64".
    const float scaled = position * 128.0f;
    const int32_t p = std::isfinite(scaled) ? static_cast<int32_t>(std::max(-1e6f, std::min(1e6f, scaled))) : 64;
    if (p <= 61)
        std::snprintf(text, size, "L %2d", 64 - p);
    else if (p > 66)
        std::snprintf(text, size, "R %2d", p - 64);
    else
        std::snprintf(text, size, "< C >");
}

int32_t parseNoteName(const char* text)
{
    if (!text)
        return -1;
    while (*text == ' ')
        ++text;
    // A pure number is taken as a note number; it must end the text and stay within 0..127.
    if (std::isdigit(static_cast<unsigned char>(*text))) {
        int32_t number = 0;
        while (std::isdigit(static_cast<unsigned char>(*text))) {
            number = number * 10 + (*text++ - '0');
            if (number > 127)
                return -1;
        }
        return *text == 0 ? number : -1;
    }
    static const int32_t kLetterSemitones[] = {9, 11, 0, 2, 4, 5, 7};   // A to G
    const int letter = std::toupper(static_cast<unsigned char>(*text));
    if (letter < 'A' || letter > 'G')
        return -1;
    int32_t semitone = kLetterSemitones[letter - 'A'];
    ++text;
    // Sharp is '#' and flat only a lower-case 'b'; the letter itself may be either case, so "bb3"
    // is B flat.
    if (*text == '#') {
        ++semitone;
        ++text;
    } else if (*text == 'b') {
        --semitone;
        ++text;
    }
    while (*text == ' ')
        ++text;
    const bool negative = *text == '-';
    if (negative)
        ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return -1;
    int32_t octave = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        octave = octave * 10 + (*text++ - '0');
        if (octave > 20)
            return -1;
    }
    if (*text != 0)
        return -1;
    // Example: "A3" gives (3 + 2)·12 + 9 = 69 and "C-2" gives 0; "Cb-2" reaches -1 and is refused
    // by the range check.
    const int32_t note = ((negative ? -octave : octave) + 2) * 12 + semitone;
    return note >= 0 && note <= 127 ? note : -1;
}

int32_t parseNoteName(const uint16_t* text)
{
    if (!text)
        return -1;
    char narrow[kNoteTextMax];
    size_t length = 0;
    for (; text[length]; ++length) {
        // Only 7-bit characters are accepted, at most 31 of them, leaving room for the terminator
        // in narrow.
        if (length + 1 >= sizeof(narrow) || text[length] >= 0x80)
            return -1;
        narrow[length] = static_cast<char>(text[length]);
    }
    narrow[length] = 0;
    return parseNoteName(narrow);
}

bool gOpenBrowser(const char*)
{
    return false;
}

size_t getData(void*, size_t)
{
    return 0;
}

size_t setData(const void*, size_t)
{
    return 0;
}

bool empty()
{
    return true;
}

bool isFull()
{
    return false;
}

// ---------------------------------------------------------------------------
// Load meter
// ---------------------------------------------------------------------------
double upTimeNanoseconds()
{
    const Nanoseconds now = AbsoluteToNanoseconds(UpTime());
    // Joins the two 32-bit halves of the 64-bit nanosecond count into one double.
    return static_cast<double>(now.hi) * 4294967296.0 + static_cast<double>(now.lo);
}

LoadMeter::LoadMeter(Clock clockFunction) : clock(clockFunction ? clockFunction : upTimeNanoseconds)
{
}

void LoadMeter::start(int32_t blockFrames)
{
    startTime = clock();
    blockSize = blockFrames;
}

void LoadMeter::start()
{
    startTime = clock();
}

double LoadMeter::stopAndMeasure()
{
    stopTime = clock();
    const double elapsed = stopTime - startTime;
    // Intervals of a second or more, NaN times and non-positive block sizes answer 0 and leave the
    // peak alone.
    if (std::isnan(elapsed) || elapsed >= kNanosecondsPerSecond || blockSize <= 0)
        return 0.0;
    // Load is the share of the block's real-time duration that was spent. Example: 1024 frames at
    // 44100 Hz last about 23.2 ms, so 11.6 ms elapsed gives 0.5.
    const double load = elapsed * 1e-9 * sampleRate / blockSize;
    if (load > peak)
        peak = load;
    return load;
}

void LoadMeter::stopAndAccumulate()
{
    stopTime = clock();
    // Adds raw nanoseconds, so average answers nanoseconds per interval rather than a load.
    accumulated += stopTime - startTime;
    ++count;
}

double LoadMeter::average(int32_t* countOut) const
{
    if (countOut)
        *countOut = count;
    return count > 0 ? accumulated / count : 0.0;
}

int32_t LoadMeter::reset()
{
    count = 0;
    accumulated = 0;
    peak = 0;
    // Restores the defaults stopAndMeasure divides by: 44100 Hz and 1024 frames.
    sampleRate = 44100.0;
    blockSize = 1024;
    return 0;
}

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------
int32_t getPreferencesFolder(char* text, size_t size)
{
    if (!text || size == 0)
        return 0;
    FSRef folder;
    if (FSFindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &folder) != noErr)
        return 0;
    const UInt32 capacity = static_cast<UInt32>(std::min<size_t>(size, UINT32_MAX));
    if (FSRefMakePath(&folder, reinterpret_cast<UInt8*>(text), capacity) != noErr)
        return 0;
    const size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '/')
        return 1;
    // Appending the slash needs room for it and the terminator; without that room the call answers
    // 0 and the text stays without the slash.
    if (length + 2 > size)
        return 0;
    text[length] = '/';
    text[length + 1] = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Numeric helpers
// ---------------------------------------------------------------------------
void upsampleByRepetition(float** source, float** destination, uint32_t frames, int32_t factor,
                          int32_t channels)
{
    if (!source || !destination || factor <= 0)
        return;
    for (int32_t c = 0; c < channels; ++c) {
        const float* from = source[c];
        float* to = destination[c];
        // Runs backwards from the last frame and last copy, so source and destination may be the
        // same buffer: each write lands at or after the frame just read. Example: factor 2 turns
        // a, b into a, a, b, b.
        for (uint32_t i = frames; i-- > 0;) {
            const float sample = from[i];
            for (int32_t r = factor; r-- > 0;)
                to[static_cast<size_t>(i) * factor + r] = sample;
        }
    }
}

int32_t isEven(int32_t n)
{
    return (n & 1) == 0 ? 1 : 0;
}

void polarToCartesian(const float* magnitudes, const float* phases, float* real, float* imaginary, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        real[i] = magnitudes[i] * std::cos(phases[i]);
        imaginary[i] = magnitudes[i] * std::sin(phases[i]);
    }
}

void cartesianToPolar(const float* real, const float* imaginary, float* magnitudes, float* phases, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        magnitudes[i] = std::sqrt(real[i] * real[i] + imaginary[i] * imaginary[i]);
        phases[i] = std::atan2(imaginary[i], real[i]);
    }
}

void phaseOf(const float* real, const float* imaginary, float* phases, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        phases[i] = std::atan2(imaginary[i], real[i]);
}

float randomUnit()
{
    gRandomSeed = gRandomSeed * 196314165u + 907633515u;
    // The seed update wraps modulo 2^32 through unsigned arithmetic; dividing by 2^32 maps it into
    // [0, 1).
    const float unit = static_cast<float>(gRandomSeed * (1.0 / 4294967296.0));
    // Seeds near 2^32 would round up to 1 in single precision.
    return unit < 1.0f ? unit : std::nextafter(1.0f, 0.0f);
}

void setRandomSeed(uint32_t seed)
{
    gRandomSeed = seed;
}

int32_t msToSamples(double milliseconds, int32_t sampleRate)
{
    // Truncates toward zero: 10 ms at 44100 Hz gives 441.
    return static_cast<int32_t>(milliseconds * 0.001 * sampleRate);
}

double samplesToMs(int32_t samples, int32_t sampleRate)
{
    return sampleRate != 0 ? samples * 1000.0 / sampleRate : 0.0;
}

double mapRange(double inLow, double inHigh, double outLow, double outHigh, double value)
{
    // Linear and unclamped, so values outside the input range map outside the output range.
    // Example: 0.5 from 0..1 onto 20..20000 gives 10010.
    return outLow + (outHigh - outLow) * (value - inLow) / (inHigh - inLow);
}

double degreesToRadians(double angle)
{
    return angle * kPi / 180.0;
}

double radiansToDegrees(double angle)
{
    return angle * 180.0 / kPi;
}

int32_t fftSizeFor(int32_t n)
{
    int32_t size = kFirstFftSize;
    // Doubles from 256 until half the size reaches n, capped at 2^30. Example: n = 300 gives 1024,
    // since half of 512 is below 300.
    while (size * 0.5 < n && size < kLargestFftSize)
        size *= 2;
    return size;
}

float peakLevel(const float* buffer, int32_t n, float start)
{
    // start seeds the peak, so a peak can be carried across buffers.
    float peak = start;
    for (int32_t i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(buffer[i]));
    return peak;
}

float meanLevel(const float* buffer, int32_t n)
{
    if (n <= 0)
        return 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        sum += buffer[i];
    return sum / n;
}

float rmsLevel(const float* buffer, int32_t n)
{
    if (n <= 0)
        return 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        sum += buffer[i] * buffer[i];
    return std::sqrt(sum / n);
}

float signOf(float value)
{
    if (value > 0.0f)
        return 1.0f;
    if (value < 0.0f)
        return -1.0f;
    return 0.0f;
}

float signCorrelation(const float* a, const float* b, int32_t n)
{
    if (n <= 0)
        return 0.0f;
    float score = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const bool aZero = a[i] == 0.0f;
        const bool bZero = b[i] == 0.0f;
        // Matching signs or two zeros score 1, one zero scores 0.5 and opposite signs 0; the total
        // maps to -1..1, so identical buffers give 1 and inverted ones -1.
        if (a[i] * b[i] > 0.0f || (aZero && bZero))
            score += 1.0f;
        else if (aZero != bZero)
            score += 0.5f;
    }
    return 2.0f * score / n - 1.0f;
}

float slewTowards(float current, float largestStep, float target)
{
    // Moves at most largestStep per call and lands exactly on target once it is within reach.
    if (std::fabs(target - current) <= largestStep)
        return target;
    return target > current ? current + largestStep : current - largestStep;
}

double wrapPhase(double phase)
{
    if (phase >= -kPi && phase < kPi)
        return phase;
    // Subtracts whole turns to land in [-π, π). Example: 3π/2 gives -π/2.
    const double wrapped = phase - kTwoPi * std::floor((phase + kPi) / kTwoPi);
    return wrapped < kPi ? wrapped : wrapped - kTwoPi;
}

double wrapPositivePhase(double phase)
{
    // Only negative phases move, by whole turns: -π/2 becomes 3π/2, while phases above 2π stay as
    // they are.
    if (phase >= 0.0)
        return phase;
    return phase + kTwoPi * std::ceil(-phase / kTwoPi);
}

double phaseDistance(double a, double b)
{
    const double distance = std::fabs(a - b);
    if (distance < kPi)
        return distance;
    return distance - kTwoPi * std::floor((distance + kPi) / kTwoPi);
}

void sortWithValues(float* keys, int32_t* values, int32_t n)
{
    // Bubble sort with n - 1 full passes: ascending by key, equal keys keep their order, and
    // values move with their keys.
    for (int32_t pass = 0; pass < n - 1; ++pass) {
        for (int32_t i = 0; i < n - 1; ++i) {
            if (keys[i] > keys[i + 1]) {
                std::swap(keys[i], keys[i + 1]);
                std::swap(values[i], values[i + 1]);
            }
        }
    }
}

double powerOf(double base, double exponent)
{
    return std::pow(base, exponent);
}

float powerOf(float base, float exponent)
{
    return std::pow(base, exponent);
}

void copyBytes(const void* source, void* destination, size_t count)
{
    // A zero count skips the call, so null pointers may be passed along with it; memmove allows
    // overlapping ranges.
    if (count > 0)
        std::memmove(destination, source, count);
}

void clearBytes(void* destination, size_t count)
{
    if (count > 0)
        std::memset(destination, 0, count);
}
