// A thin wrapper of expat: content comes from a provider in 32 KiB blocks,
// elements go to a handler.
#pragma once

#include "lattice/core/LatticeTypes.h"

struct XML_ParserStruct;

namespace Lattice {

class InputStream;

namespace Xml {

class Parser;

class IContentProvider
{
public:
    virtual ~IContentProvider() = default;
    // Bytes read; 0 or less at the end.
    virtual int32 readRawData(char* buffer, int32 size) = 0;
    virtual void rewind() = 0;
};

// Reads an input stream from where it stood when the provider was made.
class InputStreamContentProvider : public IContentProvider
{
public:
    explicit InputStreamContentProvider(InputStream& stream);

    int32 readRawData(char* buffer, int32 size) override;
    void rewind() override;

private:
    InputStream& stream;        // not owned
    int64_t startPosition = 0;  // the stream's position at creation when it is seekable
};

class IHandler
{
public:
    virtual ~IHandler() = default;
    // `attributes`: name/value pairs ended by a null name.
    virtual void startElement(Parser* parser, const char* name, const char** attributes) = 0;
    virtual void endElement(Parser* parser, const char* name) = 0;
    virtual void characterData(Parser* parser, const char* text, int32 length) = 0;
    virtual void comment(Parser* parser, const char* text) = 0;
};

class Parser
{
public:
    static constexpr int32 kBlockSize = 32768;

    Parser();
    virtual ~Parser();

    // True when expat read the whole document (junk after the root element
    // included) or was suspended; false for every other error or a stop.
    bool parse(IContentProvider* provider, IHandler* handler);
    // For good: the running parse then fails.
    void stop();
    // False when expat could not make its parser.
    bool isValid() const { return expatParser != nullptr; }

private:
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    static void onStart(void* user, const char* name, const char** attributes);
    static void onEnd(void* user, const char* name);
    static void onText(void* user, const char* text, int length);
    static void onComment(void* user, const char* text);

    XML_ParserStruct* expatParser = nullptr;
    IHandler* handler = nullptr;   // set only while parsing
};

} // namespace Xml
} // namespace Lattice
