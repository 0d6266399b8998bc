// A file name of at most 1023 characters with the operations to take other
// notations, split and join components, test the file system, find a free
// name, store itself in a file stream, and pick apart URLs.
//
// Every operation that builds a longer text refuses (answers false, leaves the
// text unchanged) when the result would not fit the buffer.
#pragma once

#include "common/axoutils/AxoPlugObject.h"

#include <cstddef>
#include <cstdint>

class AxoFileStream;
class AudioEffectX;
struct FSSpec;

enum AxoPathKind : int32_t
{
    kPathWindows = 1,      // "\\server..." or "C:..."
    kPathFileRecord = 2,   // anything else: a 70-byte file record
    kPathPosix = 3,        // "/..." or a text containing "://"
};

class AxoPath : public AxoPlugObject
{
public:
    static constexpr size_t kCapacity = 1024;     // bytes, terminator included
    static constexpr size_t kFileRecordSize = 70;

    explicit AxoPath(const char* text = nullptr);   // any notation (set)
    AxoPath(const AxoPath& other);
    AxoPath& operator=(const AxoPath&) = delete;
    virtual ~AxoPath();

    virtual bool setText(const char* text);    // copied unchanged; null removes the text
    virtual void copyText(char* buffer) const; // the text, or "" without one; nothing for null
    virtual const char* text() const;          // null without a text
    virtual bool set(const char* text);        // converts from any notation; null removes the text
    virtual bool equals(const char* text) const;
    virtual bool isEmpty() const;
    virtual void getFileName(char* buffer) const;   // part after the last '/', "" without one
    virtual bool setFileName(const char* name);     // replaces the part after the last '/'
    virtual void retain();
    virtual void release();                         // deletes itself at 0
    virtual void copyTextTo(char* buffer) const;
    virtual bool setTextChecked(const char* text);
    virtual bool append(const char* name);          // one '/' between
    virtual bool ascend();                          // to the folder above the last component's folder
    virtual bool prepend(const char* baseFolder);
    virtual bool appendFolderAndTest(const char* name);
    virtual bool exists() const;
    virtual bool makeUniqueName();                  // "name.txt" -> "name1.txt", "name2.txt" ... until free
    virtual int32_t storageSize() const;            // text length + 1; 1024 without a text
    virtual int64_t modificationTime() const;
    virtual bool isNewerThan(const AxoPath* other) const;
    virtual void* userData() const;
    virtual void setUserData(void* data);
    virtual int32_t referenceCount() const;
    virtual bool writeTo(AxoFileStream* stream);    // the text and its terminator
    virtual bool readFrom(AxoFileStream* stream);   // consumes exactly what writeTo wrote
    virtual bool readFixedFrom(AxoFileStream* stream);
    virtual int32_t kind(const char* text) const;   // AxoPathKind
    virtual bool isUrl() const;
    virtual bool getScheme(char* buffer) const;
    virtual bool getHost(char* buffer) const;
    virtual bool setHost(const char* host);
    virtual bool getUrlPath(char* buffer) const;

    bool assign(const AxoPath& other);
    bool equalsPath(const AxoPath& other) const;
    bool differsFrom(const AxoPath& other) const;
    bool toFileSpec(FSSpec* record) const;
    bool fromFileSpec(const FSSpec* record);   // not supported: false
    static char pathSeparator() { return '/'; }

protected:
    // Replaces the text with length bytes of source; false (unchanged) when
    // they do not fit or no buffer can be had.
    bool store(const char* source, size_t length);
    bool setFromBuffer(const char* buffer, size_t available);
    size_t length() const;
    const char* afterScheme() const;

    char* buffer = nullptr;        // kCapacity bytes, absent until first set
    void* data = nullptr;          // kept for the caller
    int32_t references = 1;
};

class AxoUrl : public AxoPath
{
public:
    explicit AxoUrl(const char* text = nullptr);   // copied unchanged
    bool isUrl() const override { return true; }
};

// Replaces slash, backslash, colon, '*', '?', '"', '>', '<', '|', apostrophe,
// control bytes, bytes from 0x80 and a leading blank by '_'; true when any changed.
bool sanitizeFileName(char* text);

// "<host folder>/Resources", owned by the caller; null when the host names no folder.
AxoPath* createResourcesPath(AudioEffectX* effect);
// "<Application Support>/<name or plug-in name>/" when that folder exists; else null.
AxoPath* createApplicationSupportPath(AudioEffectX* effect, const char* name);
