#include "plugin-interface/ParameterText.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kFloatTextBudget = 8;               // characters of a formatFloat text
constexpr double kLargestPositiveFloat = 99999999.0;
constexpr double kLargestNegativeMagnitude = 9999999.0;
constexpr int32_t kLargestInteger = 99999999;     // 100000000 and above: "Huge!"
constexpr int kMaxDecimalDigits = 20;             // room for any 64-bit magnitude

// Decimal digits of magnitude, most significant first; at least "0".
int appendDecimal(uint64_t magnitude, char* out)
{
    char reversed[kMaxDecimalDigits];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

}  // namespace

void axoFormatFloat(double value, char* text, int32_t length)
{
    if (text == nullptr || length < 0)
        return;
    if (std::isnan(value)) {
        axoCopyText(text, kAxoNotANumberText, length);
        return;
    }

    const bool negative = value < 0.0;
    const double magnitude = negative ? -value : value;
    // Written so that infinities fall into the same bounds.
    if ((negative && magnitude > kLargestNegativeMagnitude) || (!negative && magnitude > kLargestPositiveFloat)) {
        axoCopyText(text, kAxoHugeText, length);
        return;
    }

    // Sign, every integer digit, point, fraction digits, terminator.
    char composed[1 + kMaxDecimalDigits + 1 + kFloatTextBudget + 1];
    int n = 0;
    if (negative)
        composed[n++] = '-';
    const double integerPart = std::floor(magnitude);
    n += appendDecimal(static_cast<uint64_t>(integerPart), composed + n);
    composed[n++] = '.';

    // The budget may be used up by the integer text alone; an eight-digit value
    // then drops its point rather than its leading digit.
    if (n > kFloatTextBudget)
        n = kFloatTextBudget;
    const int fractionDigits = kFloatTextBudget - n;
    double running = (magnitude - integerPart) * std::pow(10.0, fractionDigits);
    for (int position = fractionDigits - 1; position >= 0; --position) {
        if (running > 0.0) {
            composed[n + position] = static_cast<char>('0' + static_cast<int>(std::fmod(running, 10.0)));
            running /= 10.0;
        } else {
            composed[n + position] = '0';
        }
    }
    n += fractionDigits;
    composed[n] = '\0';
    axoCopyText(text, composed, length);
}

void axoFormatInteger(int32_t value, char* text, int32_t length)
{
    if (text == nullptr || length < 0)
        return;
    if (value > kLargestInteger) {
        axoCopyText(text, kAxoHugeText, length);
        return;
    }

    char composed[1 + kMaxDecimalDigits + 1];
    int n = 0;
    // Widened first so that the most negative value has a magnitude.
    int64_t wide = value;
    if (wide < 0) {
        composed[n++] = '-';
        wide = -wide;
    }
    n += appendDecimal(static_cast<uint64_t>(wide), composed + n);
    composed[n] = '\0';
    axoCopyText(text, composed, length);
}

void axoCopyText(char* text, const char* source, int32_t maxCharacters)
{
    if (text == nullptr || maxCharacters < 0)
        return;
    const size_t capacity = static_cast<size_t>(maxCharacters);
    const size_t kept = source != nullptr ? strnlen(source, capacity) : 0;
    if (kept > 0)
        std::memcpy(text, source, kept);
    // The terminator always lands at position maxCharacters, whatever the text's length.
    std::memset(text + kept, 0, capacity - kept + 1);
}
