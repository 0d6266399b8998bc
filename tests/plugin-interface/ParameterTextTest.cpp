/*
 * Checks AudioEffect's text helpers against a table of value, length and expected text, and checks
 * axoCopyText beneath them. The format function sends each table row to one helper on a
 * TestEffect. The first test fills a 32-byte buffer with 'x', so it can find the terminator at
 * text[length] and prove that no byte past it was written. Further tests cover null buffers and
 * negative lengths. An override shows that the decibel, Hertz and millisecond helpers pass their
 * converted value to the virtual formatFloat.
 */
#include "PluginTestSupport.h"
#include "plugin-interface/ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

enum class Helper { Float, Integer, Decibels, Hertz, Milliseconds };

// One table row: the helper to use, the input as a double so integer rows can hold every int32_t
// exactly, the length passed to the helper, and the text it must leave.
struct TextCase
{
    Helper helper;
    double value;
    int32_t length;
    const char* expected;
};

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Written with its sign this needs eleven characters, so its row passes length 11.
constexpr int32_t kMostNegative = std::numeric_limits<int32_t>::min();

// Float rows show at most eight characters even with room for sixteen, so 123.456 at length 16
// gives "123.4560". Shorter lengths cut the text: "123." at 4, "Hug" at 3. Out-of-range and
// infinite values read "Huge!". Decibel rows are 20·log10 of the gain: 10 gives 20 and 0.5 gives
// -6.02059, while zero or negative gain gives "-oo". Hertz and millisecond rows match a rate of
// 44100: 441 samples give 100 Hz and 10 ms.
const TextCase textCases[] = {
    {Helper::Float, 0.25, 8, "0.250000"},
    {Helper::Float, 25.0, 8, "25.00000"},
    {Helper::Float, -3.5, 8, "-3.50000"},
    {Helper::Float, 0.0, 8, "0.000000"},
    {Helper::Float, -0.0, 8, "0.000000"},
    {Helper::Float, 1234567.0, 8, "1234567."},
    {Helper::Float, -123456.0, 8, "-123456."},
    {Helper::Float, 0.999999, 8, "0.999998"},  // the float just below 0.999999, truncated
    {Helper::Float, 123.456, 4, "123."},
    {Helper::Float, 123.456, 16, "123.4560"},
    {Helper::Float, 100000000.0, 8, "Huge!"},
    {Helper::Float, -10000000.0, 8, "Huge!"},
    {Helper::Float, 100000000.0, 3, "Hug"},
    {Helper::Float, 5.0, 0, ""},
    // Eight-digit values keep their leading digit and give up the point.
    {Helper::Float, 10000000.0, 8, "10000000"},
    {Helper::Float, 98765432.0, 16, "98765432"},
    {Helper::Float, -1000000.0, 8, "-1000000"},
    {Helper::Float, -9999999.0, 8, "-9999999"},
    {Helper::Float, kNan, 8, "NaN"},
    {Helper::Float, kInf, 8, "Huge!"},
    {Helper::Float, -kInf, 8, "Huge!"},

    {Helper::Integer, 42, 8, "42"},
    {Helper::Integer, -7, 8, "-7"},
    {Helper::Integer, 0, 8, "0"},
    {Helper::Integer, 99999999, 8, "99999999"},
    {Helper::Integer, 100000000, 8, "Huge!"},
    {Helper::Integer, -100000000, 10, "-100000000"},
    {Helper::Integer, kMostNegative, 11, "-2147483648"},
    {Helper::Integer, -1000000000, 11, "-1000000000"},
    {Helper::Integer, 12345, 3, "123"},

    {Helper::Decibels, 1.0, 8, "0.000000"},
    {Helper::Decibels, 10.0, 8, "20.00000"},
    {Helper::Decibels, 0.5, 8, "-6.02059"},
    {Helper::Decibels, 0.5, 4, "-6.0"},
    {Helper::Decibels, 0.0, 8, "-oo"},
    {Helper::Decibels, -1.0, 8, "-oo"},
    {Helper::Decibels, -1.0, 2, "-o"},
    {Helper::Decibels, kNan, 8, "NaN"},
    {Helper::Decibels, kInf, 8, "Huge!"},

    {Helper::Hertz, 0.0, 8, "0.000000"},
    {Helper::Hertz, 441.0, 8, "100.0000"},
    {Helper::Hertz, kNan, 8, "NaN"},

    {Helper::Milliseconds, 441.0, 8, "10.00000"},
    {Helper::Milliseconds, 0.0, 8, "0.000000"},
};

void format(AudioEffect& effect, const TextCase& c, char* text)
{
    // Integer rows skip this float: 99999999 as a float rounds to 100000000, which would turn that
    // row into "Huge!".
    const float value = static_cast<float>(c.value);
    switch (c.helper) {
    case Helper::Float:
        effect.formatFloat(value, text, c.length);
        break;
    case Helper::Integer:
        effect.formatInteger(static_cast<int32_t>(c.value), text, c.length);
        break;
    case Helper::Decibels:
        effect.formatDecibels(value, text, c.length);
        break;
    case Helper::Hertz:
        effect.formatSamplesAsHertz(value, text, c.length);
        break;
    case Helper::Milliseconds:
        effect.formatSamplesAsMilliseconds(value, text, c.length);
        break;
    }
}

TEST(ParameterText, HelpersWriteTheirTextWithinTheLength)
{
    TestEffect effect;
    for (const TextCase& c : textCases) {
        char text[32];
        // The 'x' fill lets the checks below see exactly which bytes the helper wrote.
        std::memset(text, 'x', sizeof(text));
        format(effect, c, text);
        const std::string label = std::to_string(c.value) + " length " + std::to_string(c.length);
        EXPECT_STREQ(text, c.expected) << label;
        // The terminator lands at text[length]; nothing beyond is touched.
        EXPECT_EQ(text[c.length], '\0') << label;
        // Every byte from length + 1 to the end of the buffer must still be 'x'. The check above
        // also expects '\0' at text[length] for short texts, such as "42" at length 8.
        for (size_t i = static_cast<size_t>(c.length) + 1; i < sizeof(text); ++i)
            ASSERT_EQ(text[i], 'x') << label << " byte " << i;
    }
}

// Each call must return without writing: the four 'x' bytes stay as they were after the
// negative-length calls, and the null-buffer calls pass by not crashing.
TEST(ParameterText, NullTextOrNegativeLengthWritesNothing)
{
    TestEffect effect;
    char text[4] = {'x', 'x', 'x', 'x'};
    effect.formatFloat(1.0f, text, -1);
    effect.formatInteger(1, text, -1);
    effect.formatDecibels(0.0f, text, -1);
    EXPECT_EQ(std::string(text, 4), "xxxx");
    effect.formatFloat(1.0f, nullptr, 8);
    effect.formatInteger(1, nullptr, 8);
    effect.formatDecibels(0.0f, nullptr, 8);
}

TEST(ParameterText, ConvertingHelpersGoThroughFormatFloat)
{
    // Replacing formatFloat with a sign marker shows the value each converting helper passes on.
    // Gain 10 becomes 20 dB, which is positive. -2 samples at 48000 become -24000 Hz, which is
    // negative. 48 samples become 1 ms.
    struct TaggedFloat : TestEffect
    {
        void formatFloat(float value, char* text, int32_t length) override
        {
            axoCopyText(text, value > 0.0f ? "up" : "down", length);
        }
    };
    TaggedFloat effect;
    effect.setSampleRate(48000.0f);
    char text[16];
    effect.formatDecibels(10.0f, text, 8);
    EXPECT_STREQ(text, "up");
    effect.formatSamplesAsHertz(-2.0f, text, 8);
    EXPECT_STREQ(text, "down");
    effect.formatSamplesAsMilliseconds(48.0f, text, 8);
    EXPECT_STREQ(text, "up");
}

TEST(ParameterText, CopyTextCutsAndTerminates)
{
    const struct { const char* source; int32_t max; const char* expected; } cases[] = {
        {"Volume", 8, "Volume"},
        {"Resonance", 8, "Resonanc"},
        {"", 8, ""},
        {nullptr, 8, ""},
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        char text[16];
        std::memset(text, 'x', sizeof(text));
        // Even for a six-letter source, text[max] must be '\0' while text[max + 1] keeps its 'x'.
        // A null source counts as empty, and max 0 leaves only a terminator.
        axoCopyText(text, c.source, c.max);
        EXPECT_STREQ(text, c.expected);
        EXPECT_EQ(text[c.max], '\0');
        EXPECT_EQ(text[c.max + 1], 'x');
    }
}

}  // namespace
