/*
 * Holds one path text in a heap buffer of kCapacity bytes, allocated on first use and freed with
 * the object. Every text change passes through store, which checks the length and zero-fills the
 * buffer, except setText(null), which frees it. Joins are built first in a stack TextBuffer, so a
 * join that would overflow never reaches store. set reads other notations through kind and
 * setFromBuffer, while setText copies the text as given. Existence and time queries go through
 * gFileSystem and answer false or 0 while it is null; retain and release count references from
 * one.
 */
#include "common/axoutils/AxoPath.h"

#include "common/axoutils/AxoFileStream.h"
#include "common/axoutils/AxoFileSystem.h"

#include <Carbon/CarbonFiles.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Longest text without its terminator; store and TextBuffer::add both check it, so every stored
// text keeps a zero byte inside kCapacity.
constexpr size_t kMaxText = AxoPath::kCapacity - 1;
constexpr const char* kSchemeSeparator = "://";
constexpr size_t kSchemeSeparatorLength = 3;

bool endsWithSlash(const char* text, size_t length)
{
    return length > 0 && text[length - 1] == '/';
}

// The work buffers below hold a whole text plus a terminator.
struct TextBuffer
{
    char bytes[AxoPath::kCapacity + 1];
    size_t length = 0;

    TextBuffer() { bytes[0] = 0; }
    bool add(const char* text, size_t count)
    {
        // Refuses the whole piece and keeps what was already added; callers chain add with &&, so
        // the first refusal ends the join. Example: 1020 bytes plus "/abc" would make 1024 and is
        // refused.
        if (length + count > kMaxText)
            return false;
        std::memcpy(bytes + length, text, count);
        length += count;
        bytes[length] = 0;
        return true;
    }
    bool add(const char* text) { return add(text, std::strlen(text)); }
};

} // namespace

// ---------------------------------------------------------------------------
// Construction and the text
// ---------------------------------------------------------------------------
AxoPath::AxoPath(const char* text)
{
    set(text);
}

// The copy gets its own buffer through set, so the text is read again as a notation; userData is
// not carried over and the count starts again at one.
AxoPath::AxoPath(const AxoPath& other) : AxoPlugObject(other)
{
    set(other.text());
}

AxoPath::~AxoPath()
{
    std::free(buffer);
}

size_t AxoPath::length() const
{
    return buffer ? std::strlen(buffer) : 0;
}

bool AxoPath::store(const char* source, size_t count)
{
    // Refused before any buffer is allocated, so a too-long first text leaves the path without
    // one.
    if (count > kMaxText)
        return false;
    if (!buffer) {
        buffer = static_cast<char*>(std::calloc(1, kCapacity));
        if (!buffer)
            return false;
    }
    // The source may lie inside our own buffer.
    char copy[kCapacity];
    std::memcpy(copy, source, count);
    // Zeroing all kCapacity bytes leaves no tail of a longer old text and puts a terminator right
    // after count bytes.
    std::memset(buffer, 0, kCapacity);
    std::memcpy(buffer, copy, count);
    return true;
}

bool AxoPath::setText(const char* text)
{
    // After this, text() is null, isEmpty is true and joins such as append refuse until a text is
    // set again.
    if (!text) {
        std::free(buffer);
        buffer = nullptr;
        return true;
    }
    return store(text, std::strlen(text));
}

void AxoPath::copyText(char* target) const
{
    if (!target)
        return;
    copyTextTo(target);
}

const char* AxoPath::text() const
{
    return buffer;
}

bool AxoPath::setFromBuffer(const char* source, size_t available)
{
    switch (kind(source)) {
    // Example: "C:\dir\f" keeps "\dir\f" and "\\srv\x" keeps "srv\x".
    case kPathWindows:
        // The drive or server prefix goes; backslashes stay.
        return store(source + 2, strnlen(source + 2, available - 2));
    case kPathFileRecord:
        // A relative name is cut to its first 70 bytes.
        return store(source, strnlen(source, available < kFileRecordSize ? available : kFileRecordSize));
    default:
        return store(source, strnlen(source, available));
    }
}

bool AxoPath::set(const char* source)
{
    if (!source)
        return setText(nullptr);
    // available counts the terminator, so strnlen in setFromBuffer sees the whole text.
    return setFromBuffer(source, std::strlen(source) + 1);
}

bool AxoPath::equals(const char* other) const
{
    // Null on either side answers false, so a path without text equals nothing, not even "".
    if (!buffer || !other)
        return false;
    return std::strcmp(buffer, other) == 0;
}

bool AxoPath::isEmpty() const
{
    return !buffer || buffer[0] == 0;
}

void AxoPath::getFileName(char* target) const
{
    if (!buffer || !target)
        return;
    const char* slash = std::strrchr(buffer, '/');
    std::strcpy(target, slash ? slash + 1 : "");
}

bool AxoPath::setFileName(const char* name)
{
    if (!buffer || !name)
        return false;
    // Keeps everything up to and including the last slash. Example: "/a/b.txt" with "c.wav" gives
    // "/a/c.wav"; a text without a slash is refused.
    const char* slash = std::strrchr(buffer, '/');
    if (!slash)
        return false;
    TextBuffer result;
    return result.add(buffer, static_cast<size_t>(slash - buffer) + 1) && result.add(name) &&
           store(result.bytes, result.length);
}

void AxoPath::retain()
{
    ++references;
}

void AxoPath::release()
{
    // The count starts at one, so a single release after new deletes the object; it must have come
    // from new.
    if (--references == 0)
        delete this;
}

void AxoPath::copyTextTo(char* target) const
{
    if (!target)
        return;
    std::strcpy(target, buffer ? buffer : "");
}

bool AxoPath::setTextChecked(const char* text)
{
    // Unlike setText, null is refused instead of removing the text.
    if (!text)
        return false;
    return setText(text);
}

// ---------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------
bool AxoPath::append(const char* name)
{
    if (!buffer || !name)
        return false;
    TextBuffer result;
    const size_t current = length();
    // Example: "/a" and "/a/" with "b" both give "/a/b".
    const bool joined = result.add(buffer, current) && (endsWithSlash(buffer, current) || result.add("/")) &&
                        result.add(name);
    return joined && store(result.bytes, result.length);
}

bool AxoPath::ascend()
{
    // Texts of two characters or fewer are refused. Example: "/a/b/c" drops "c", then "b", giving
    // "/a/"; "/a/b/" drops its slash, then "b", also giving "/a/"; "abc/d" ends as "/".
    size_t end = length();
    if (end <= 2)
        return false;
    TextBuffer result;
    result.add(buffer, end);
    // Drop the last component (a folder's trailing slash first), then its folder.
    if (result.bytes[end - 1] == '/')
        --end;
    else
        end = static_cast<size_t>(std::strrchr(result.bytes, '/') ? std::strrchr(result.bytes, '/') - result.bytes : 0);
    result.bytes[end] = 0;
    char* slash = std::strrchr(result.bytes, '/');
    end = slash ? static_cast<size_t>(slash - result.bytes) : 0;
    result.bytes[end] = 0;
    result.length = end;
    return result.add("/") && store(result.bytes, result.length);
}

bool AxoPath::prepend(const char* baseFolder)
{
    if (!baseFolder)
        return false;
    TextBuffer result;
    if (!result.add(baseFolder))
        return false;
    // A path without text becomes the base folder alone.
    if (!isEmpty()) {
        if (!endsWithSlash(result.bytes, result.length) && !result.add("/"))
            return false;
        if (!result.add(buffer))
            return false;
    }
    // The join goes through set, so the joined text is read as a notation like any new text.
    return set(result.bytes);
}

bool AxoPath::appendFolderAndTest(const char* name)
{
    if (!buffer || !name)
        return false;
    TextBuffer result;
    const size_t current = length();
    const bool joined = result.add(buffer, current) && (endsWithSlash(buffer, current) || result.add("/")) &&
                        result.add(name) && result.add("/");
    // The new folder stays in the text even when the test below fails.
    if (!joined || !store(result.bytes, result.length))
        return false;
    return gFileSystem && gFileSystem->exists(this);
}

bool AxoPath::exists() const
{
    return gFileSystem && gFileSystem->testFile(this);
}

bool AxoPath::makeUniqueName()
{
    if (!buffer)
        return false;
    const char* slash = std::strrchr(buffer, '/');
    // A name without a folder is its own file name.
    const size_t folderLength = slash ? static_cast<size_t>(slash - buffer) + 1 : 0;
    char folder[kCapacity];
    char stem[kCapacity];
    char extension[kCapacity];
    std::memcpy(folder, buffer, folderLength);
    folder[folderLength] = 0;
    std::strcpy(stem, buffer + folderLength);
    // Only the last dot in the file name splits off the extension: "a.tar.gz" keeps the stem
    // "a.tar". A dot in the folder part is never seen.
    char* dot = std::strrchr(stem, '.');
    if (dot) {
        std::strcpy(extension, dot);
        *dot = 0;
    } else {
        extension[0] = 0;
    }

    // A name that is already free, or any name while gFileSystem is null, is left unchanged and
    // answers true; the numbers stop before INT32_MAX.
    for (int32_t i = 1; exists(); ++i) {
        if (i == INT32_MAX)
            return false;
        char number[16];
        std::snprintf(number, sizeof(number), "%d", i);
        TextBuffer candidate;
        if (!candidate.add(folder) || !candidate.add(stem) || !candidate.add(number) || !candidate.add(extension))
            return false;
        store(candidate.bytes, candidate.length);
    }
    return true;
}

int32_t AxoPath::storageSize() const
{
    // A path without a buffer reports the full kCapacity; once a buffer exists, even an empty text
    // reports 1.
    return buffer ? static_cast<int32_t>(length() + 1) : static_cast<int32_t>(kCapacity);
}

int64_t AxoPath::modificationTime() const
{
    if (isEmpty() || !gFileSystem)
        return 0;
    return gFileSystem->modificationTime(this);
}

bool AxoPath::isNewerThan(const AxoPath* other) const
{
    if (!other || isEmpty() || other->isEmpty())
        return false;
    // Strictly later only: equal times, including two zeros, answer false.
    return other->modificationTime() < modificationTime();
}

void* AxoPath::userData() const
{
    return data;
}

void AxoPath::setUserData(void* pointer)
{
    data = pointer;
}

int32_t AxoPath::referenceCount() const
{
    return references;
}

// ---------------------------------------------------------------------------
// Storing in a stream
// ---------------------------------------------------------------------------
bool AxoPath::writeTo(AxoFileStream* stream)
{
    if (!stream)
        return false;
    // A path without text gets an empty buffer first, so storageSize is 1 and a single zero byte
    // is written.
    if (!buffer) {
        buffer = static_cast<char*>(std::calloc(1, kCapacity));
        if (!buffer)
            return false;
    }
    const int64_t size = storageSize();
    return stream->writeRaw(buffer, size) == size;
}

bool AxoPath::readFrom(AxoFileStream* stream)
{
    if (!stream)
        return false;
    char work[kCapacity + 1];
    std::memset(work, 0, sizeof(work));
    const int64_t start = stream->position();
    const int64_t got = stream->readRaw(work, static_cast<int64_t>(kCapacity));
    const int64_t available = got > 0 ? got : 0;
    // Reads as set would; the result is not passed on, so readFrom answers true whatever was read.
    setFromBuffer(work, kCapacity);
    // Exactly what writeTo put there: the text and its terminator, whatever
    // the notation did to the stored text.
    const int64_t used = buffer ? std::min<int64_t>(static_cast<int64_t>(strnlen(work, kCapacity)) + 1, available) : 0;
    // Example: stream bytes "ab", a zero, then more data: used is 3 and the next read starts right
    // after the terminator. When no text could be kept, used is 0 and the position goes back to
    // start.
    stream->seek(start + used, kSeekFromStart);
    return true;
}

bool AxoPath::readFixedFrom(AxoFileStream* stream)
{
    if (!stream)
        return false;
    char work[kCapacity + 1];
    std::memset(work, 0, sizeof(work));
    // Unlike readFrom there is no seek back, so up to kCapacity bytes are consumed whatever the
    // text's length.
    stream->readRaw(work, static_cast<int64_t>(kCapacity));
    setFromBuffer(work, kCapacity);
    return true;
}

// ---------------------------------------------------------------------------
// Notations and URLs
// ---------------------------------------------------------------------------
int32_t AxoPath::kind(const char* text) const
{
    if (!text)
        return kPathFileRecord;
    const bool uncPrefix = text[0] == '\\' && text[1] == '\\';
    const bool driveLetter = text[0] != 0 && text[1] == ':' &&
                             ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    // A one-letter scheme ("s://h") would look like a drive letter: URLs win.
    if (text[0] == '/' || std::strstr(text, kSchemeSeparator))
        return kPathPosix;
    if (uncPrefix || driveLetter)
        return kPathWindows;
    return kPathFileRecord;
}

bool AxoPath::isUrl() const
{
    // Any "://" anywhere in the text counts.
    return buffer && std::strstr(buffer, kSchemeSeparator);
}

// The URL's parts: scheme "://" host "/" path. Null when the text has no scheme separator.
const char* AxoPath::afterScheme() const
{
    const char* separator = buffer ? std::strstr(buffer, kSchemeSeparator) : nullptr;
    return separator ? separator + kSchemeSeparatorLength : nullptr;
}

namespace {

bool copyPart(char* target, const char* begin, const char* end)
{
    const size_t count = static_cast<size_t>(end - begin);
    std::memcpy(target, begin, count);
    target[count] = 0;
    // An empty part answers false and leaves "" in the target; the target needs room for the part
    // and a terminator.
    return count > 0;
}

} // namespace

bool AxoPath::getScheme(char* target) const
{
    if (!target)
        return false;
    target[0] = 0;
    const char* host = afterScheme();
    return host && copyPart(target, buffer, host - kSchemeSeparatorLength);
}

bool AxoPath::getHost(char* target) const
{
    if (!target)
        return false;
    target[0] = 0;
    const char* host = afterScheme();
    const char* slash = host ? std::strchr(host, '/') : nullptr;
    return slash && copyPart(target, host, slash);
}

bool AxoPath::getUrlPath(char* target) const
{
    if (!target)
        return false;
    target[0] = 0;
    const char* host = afterScheme();
    const char* slash = host ? std::strchr(host, '/') : nullptr;
    return slash && copyPart(target, slash + 1, slash + 1 + std::strlen(slash + 1));
}

bool AxoPath::setHost(const char* host)
{
    if (!host)
        return false;
    char scheme[kCapacity];
    char urlPath[kCapacity];
    if (!getScheme(scheme) || !getUrlPath(urlPath))
        return false;
    TextBuffer result;
    const bool joined = result.add(scheme) && result.add(kSchemeSeparator) && result.add(host) && result.add("/") &&
                        result.add(urlPath);
    // setTextChecked copies the joined text without reading it as a notation.
    return joined && setTextChecked(result.bytes);
}

// ---------------------------------------------------------------------------
// Non-virtual helpers
// ---------------------------------------------------------------------------
bool AxoPath::assign(const AxoPath& other)
{
    if (&other == this)
        return true;
    return set(other.text());
}

bool AxoPath::equalsPath(const AxoPath& other) const
{
    if (!buffer || !other.buffer)
        return false;
    return std::strcmp(buffer, other.buffer) == 0;
}

bool AxoPath::differsFrom(const AxoPath& other) const
{
    if (!buffer || !other.buffer)
        return true;
    return std::strcmp(buffer, other.buffer) != 0;
}

bool AxoPath::toFileSpec(FSSpec* record) const
{
    if (!record || isEmpty())
        return false;
    FSRef reference;
    // FSPathMakeRef needs an existing file-system item, so a missing file answers false.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(buffer), &reference, nullptr) != noErr)
        return false;
    return FSGetCatalogInfo(&reference, kFSCatInfoNone, nullptr, nullptr, record, nullptr) == noErr;
}

bool AxoPath::fromFileSpec(const FSSpec*)
{
    return false;
}

AxoUrl::AxoUrl(const char* text) : AxoPath(nullptr)
{
    if (text)
        setText(text);
}

// ---------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------
bool sanitizeFileName(char* text)
{
    if (!text)
        return false;
    static const char kForbidden[] = "/\\:*?\"><|'";
    bool replaced = false;
    for (size_t i = 0; text[i]; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // The test works on bytes, so each byte of a multi-byte UTF-8 character becomes '_':
        // "é.txt" becomes "__.txt". Only a leading blank is replaced; trailing blanks stay.
        const bool bad = byte < 0x20 || byte >= 0x80 || std::strchr(kForbidden, byte) || (i == 0 && byte == ' ');
        if (bad) {
            text[i] = '_';
            replaced = true;
        }
    }
    return replaced;
}
