// UTF-8 text with its platform string, and stepping over UTF-8 characters.
#pragma once

#include "lattice/core/CBaseObject.h"

#include <string>

namespace Lattice {

class IPlatformString;

// A copy of the text made with new[] (the owner frees it with delete[]), or null for null.
char* copyUTF8Text(UTF8StringPtr text);

class CString : public CBaseObject
{
public:
    // The text is not copied: the caller keeps it alive while the string refers to it.
    explicit CString(UTF8StringPtr text = nullptr);
    ~CString() override;

    void setText(UTF8StringPtr newText);
    UTF8StringPtr getText() const { return text; }
    IPlatformString* getPlatformString() const { return platformString; }

private:
    CString(const CString&) = delete;
    CString& operator=(const CString&) = delete;

    UTF8StringPtr text = nullptr;
    IPlatformString* platformString = nullptr;  // owned; null without a platform
};

// Steps over the characters of a UTF-8 byte string; never past its end.
class CUtf8Iterator
{
public:
    explicit CUtf8Iterator(const std::string& string);

    // Advances by one character and answers the new position (null stays null).
    // A byte that cannot start a character jumps to the end.
    const uint8_t* next();

    const uint8_t* position() const { return current; }
    const uint8_t* begin() const { return reinterpret_cast<const uint8_t*>(string.data()); }
    const uint8_t* end() const { return begin() + string.size(); }

private:
    const std::string& string;
    const uint8_t* current = nullptr;
};

} // namespace Lattice
