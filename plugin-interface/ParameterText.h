// Short display texts for parameter values. Each writes at most `length`
// characters into text and always a terminator at text[length] (the caller's
// buffer holds length + 1 bytes). A null text or a negative length writes nothing.
#pragma once

#include <cstdint>

// Fixed 8-character budget: sign, integer digits, point, then fraction digits
// (truncated, never rounded). 0.25 -> "0.250000", 25 -> "25.00000".
// Beyond +99999999 or below -9999999 (infinities too): "Huge!". NaN: "NaN".
// Eight-digit values keep every digit ("12345678", "-1234567") and get no fraction.
void axoFormatFloat(double value, char* text, int32_t length);

// Decimal integer without leading zeros; 100000000 and more give "Huge!".
// Negative values of any size are written in full ("-2147483648").
void axoFormatInteger(int32_t value, char* text, int32_t length);

// Copies at most maxCharacters characters of source and zero-fills the rest up
// to and including text[maxCharacters]: the form every fixed-size host text is
// written in. A null source gives "".
void axoCopyText(char* text, const char* source, int32_t maxCharacters);

// Texts the helpers write when a number cannot be shown.
constexpr const char* kAxoHugeText = "Huge!";
constexpr const char* kAxoNotANumberText = "NaN";
constexpr const char* kAxoMinusInfinityText = "-oo";
