// The text of axohost's messages: names and words as one line shows them, and
// the system's reason for a failed call.
#pragma once

#include <cstddef>
#include <string>

// Text as a line of axohost's output may show it (a script's words, a file
// name, an instrument's names): control characters, a byte-order mark and
// bytes that are not UTF-8 become \xNN, and a backslash \\. A line goes
// through it once, as a whole: a message is built of the words as they came.
std::string printableText(const std::string& text);
// A word or name as a message shows it: past kLongestQuotedBytes bytes cut
// (before a character that would pass them) and followed by "...", so that a
// line stays a line however long the word; quoted() puts it between single
// quotes as well.
constexpr size_t kLongestQuotedBytes = 256;
std::string clipped(const std::string& text);
std::string quoted(const std::string& text);
// Where the first byte lies that does not begin well-formed UTF-8; npos when
// every byte does.
size_t firstNonUtf8Byte(const std::string& text);
// The system's words for an error number (an errno), as every message gives them.
std::string systemReason(int number);
