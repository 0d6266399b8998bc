// A host's text buffer filled with a pattern before a request, so that a test
// sees every byte the request wrote and every byte it left alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace AxoTest {

struct PatternedText
{
    static constexpr size_t kSize = 80;
    char bytes[kSize];

    PatternedText()
    {
        for (size_t i = 0; i < kSize; ++i)
            bytes[i] = pattern(i);
    }
    static char pattern(size_t i) { return char('A' + i % 26); }

    // With a text: that text and its terminator, and the pattern after them.
    // With null: the pattern everywhere, nothing written.
    ::testing::AssertionResult holds(const char* expected) const
    {
        const size_t length = expected != nullptr ? std::strlen(expected) + 1 : 0;
        if (length != 0 && std::memcmp(bytes, expected, length) != 0)
            return ::testing::AssertionFailure() << "holds \"" << std::string(bytes, strnlen(bytes, kSize))
                                                 << "\", not \"" << expected << "\"";
        for (size_t i = length; i < kSize; ++i)
            if (bytes[i] != pattern(i))
                return ::testing::AssertionFailure() << "byte " << i << " was written (\""
                                                     << std::string(bytes, strnlen(bytes, kSize)) << "\")";
        return ::testing::AssertionSuccess();
    }
};

// One text request and what it leaves in a patterned buffer.
struct TextRequestCase
{
    int32_t request;
    int32_t index;
    const char* expected;  // null: the buffer is left as it was
};

// Sends each request through `send(request, index, buffer)` into a fresh
// patterned buffer and checks what it left there.
template <typename Send>
void expectTextRequests(Send send, std::initializer_list<TextRequestCase> cases)
{
    for (const TextRequestCase& c : cases) {
        PatternedText text;
        send(c.request, c.index, text.bytes);
        EXPECT_TRUE(text.holds(c.expected)) << "request " << c.request << " index " << c.index;
    }
}

} // namespace AxoTest
