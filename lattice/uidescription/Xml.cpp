/*
 * Feeds expat from a content provider and forwards its events to a handler. parse rewinds the
 * provider, then reads blocks of kBlockSize straight into expat's own buffer until a read yields
 * nothing. The static callbacks recover the Parser from expat's user data and pass each event on
 * only while a handler is set. A stream provider remembers where a seekable stream stood at
 * creation and seeks back there on rewind; any other stream is read on from wherever it is.
 */
#include "lattice/uidescription/Xml.h"

#include "lattice/uidescription/CStreams.h"

#include <expat.h>

namespace Lattice {
namespace Xml {

// ---------------------------------------------------------------------------
// InputStreamContentProvider
// ---------------------------------------------------------------------------
InputStreamContentProvider::InputStreamContentProvider(InputStream& inputStream) : stream(inputStream)
{
    // Only a seekable stream records a start; otherwise startPosition stays 0 and rewind does
    // nothing.
    if (SeekableStream* const seekable = dynamic_cast<SeekableStream*>(&stream))
        startPosition = seekable->tell();
}

int32 InputStreamContentProvider::readRawData(char* buffer, int32 size)
{
    return stream.readRaw(buffer, size);
}

void InputStreamContentProvider::rewind()
{
    if (SeekableStream* const seekable = dynamic_cast<SeekableStream*>(&stream))
        seekable->seek(startPosition, SeekableStream::kSeekSet);
}

// ---------------------------------------------------------------------------
// Parser
// ---------------------------------------------------------------------------
Parser::Parser() : expatParser(XML_ParserCreate("UTF-8")) {}

Parser::~Parser()
{
    if (expatParser)
        XML_ParserFree(expatParser);
}

void Parser::onStart(void* user, const char* name, const char** attributes)
{
    // user is the Parser passed to XML_SetUserData in parse; handler is null outside parse, so
    // such events are dropped.
    Parser* const self = static_cast<Parser*>(user);
    if (self->handler)
        self->handler->startElement(self, name, attributes);
}

void Parser::onEnd(void* user, const char* name)
{
    Parser* const self = static_cast<Parser*>(user);
    if (self->handler)
        self->handler->endElement(self, name);
}

void Parser::onText(void* user, const char* text, int length)
{
    Parser* const self = static_cast<Parser*>(user);
    if (self->handler)
        self->handler->characterData(self, text, length);
}

void Parser::onComment(void* user, const char* text)
{
    Parser* const self = static_cast<Parser*>(user);
    if (self->handler)
        self->handler->comment(self, text);
}

bool Parser::parse(IContentProvider* provider, IHandler* newHandler)
{
    if (!provider || !newHandler || !expatParser)
        return false;
    handler = newHandler;
    // No external entity handler is installed, so expat never fetches one.
    XML_SetUserData(expatParser, this);
    XML_SetElementHandler(expatParser, onStart, onEnd);
    XML_SetCharacterDataHandler(expatParser, onText);
    XML_SetCommentHandler(expatParser, onComment);
    // Rewinding first lets one provider be parsed again from its start.
    provider->rewind();

    int32 count = 0;
    do {
        void* const buffer = XML_GetBuffer(expatParser, kBlockSize);
        if (!buffer) {
            handler = nullptr;
            return false;
        }
        count = provider->readRawData(static_cast<char*>(buffer), kBlockSize);
        // A negative count is taken as end of input, so expat still gets its final call.
        if (count < 0)
            count = 0;
        // A zero count marks the final buffer: a 40000-byte document takes reads of 32768, 7232
        // and 0, and only the third is final.
        const XML_Status status = XML_ParseBuffer(expatParser, count, count == 0);
        if (status == XML_STATUS_SUSPENDED)
            break;
        if (status == XML_STATUS_ERROR) {
            handler = nullptr;
            // Junk after the root element counts as success, since every element had already been
            // delivered.
            return XML_GetErrorCode(expatParser) == XML_ERROR_JUNK_AFTER_DOC_ELEMENT;
        }
    } while (count > 0);
    handler = nullptr;
    return true;
}

void Parser::stop()
{
    // XML_FALSE aborts rather than suspends, so the running XML_ParseBuffer reports an error and
    // parse returns false.
    if (expatParser)
        XML_StopParser(expatParser, XML_FALSE);
}

} // namespace Xml
} // namespace Lattice
