#include "host/MessageText.h"

#include <algorithm>
#include <cstring>

namespace {

// The length of the well-formed UTF-8 sequence at `at` (shortest form, no
// surrogates, at most U+10FFFF); 0 when the bytes there are not one.
size_t utf8SequenceLength(const std::string& text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

// A byte as a message shows it: \xNN.
std::string hexByte(unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
}

} // namespace

size_t firstNonUtf8Byte(const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8SequenceLength(text, at);
        if (length == 0)
            return at;
        at += length;
    }
    return std::string::npos;
}

std::string printableText(const std::string& text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        // Doubled, so that a name holding the four characters \x1B reads
        // otherwise than one holding an escape.
        if (text[at] == '\\') {
            out += "\\\\";
            ++at;
            continue;
        }
        const size_t length = utf8SequenceLength(text, at);
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // Control characters (C0, DEL, C1), stray bytes and a byte-order mark
        // (which a terminal shows as nothing) are shown, not sent.
        const bool control = lead < 0x20 || lead == 0x7F ||
                             (lead == 0xC2 && length == 2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) ||
                             text.compare(at, 3, "\xEF\xBB\xBF") == 0;
        if (length == 0 || control) {
            for (size_t i = 0; i < std::max<size_t>(length, 1); ++i)
                out += hexByte(static_cast<unsigned char>(text[at + i]));
            at += std::max<size_t>(length, 1);
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    return out;
}

std::string clipped(const std::string& text)
{
    if (text.size() <= kLongestQuotedBytes)
        return text;
    // Cut before a character that would pass the end, not inside it.
    size_t end = kLongestQuotedBytes;
    for (size_t start = end; start + 3 >= end && start > 0; --start) {
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
            if (start < end && start + utf8SequenceLength(text, start) > end)
                end = start;
            break;
        }
    }
    return text.substr(0, end) + "...";
}

std::string quoted(const std::string& text)
{
    return "'" + clipped(text) + "'";
}

std::string systemReason(int number)
{
    return std::strerror(number);
}
