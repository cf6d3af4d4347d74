/*
 * Drives expat over a file or a memory buffer and passes start and end tags to an IXmlHandler.
 * Both entry points make a Parser and call Feed chunk by chunk until the last one is accepted or
 * Feed answers false. Expat's callbacks return nothing, so they record why they stop as a flag in
 * the shared Parse, and Check turns that flag or expat's own error into the XmlResult. Character
 * data between tags is parsed but not handed on.
 */
#include "platform/xml/XmlReader.h"

#include <expat.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pxxml {

IXmlHandler::~IXmlHandler() = default;

namespace {

// The parser is made without namespace processing, so names arrive as written: "a:item" gives
// "item", and so does "b:item". The result points into the given string.
const char* LocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Has to be asked before LocalName, which would turn "xmlns:a" into an attribute called "a".
bool IsNamespaceDeclaration(const char* name)
{
    return std::strcmp(name, "xmlns") == 0 || std::strncmp(name, "xmlns:", 6) == 0;
}

// What one parse carries through expat's callbacks.
struct Parse {
    XML_Parser parser = nullptr;
    IXmlHandler* handler = nullptr;
    bool stopped = false;
    bool doctype = false;
    bool tooLong = false;
    std::uint64_t fed = 0;  // bytes handed to the parser
    std::uint64_t lastTag = 0;  // where the latest tag began
    // Name and value pointers in turn, refilled for each start tag. They point at expat's strings,
    // which last only for the callback.
    std::vector<const char*> pairs;
};

// The index counts input bytes, the same unit as fed, so Feed can subtract the two. Expat answers
// -1 when it has no position; lastTag then keeps its value.
void NoteTag(Parse& p)
{
    const XML_Index at = XML_GetCurrentByteIndex(p.parser);
    if (at > 0)
        p.lastTag = (std::uint64_t)at;
}

// XML_FALSE makes the stop final. The running parse call then reports an error, which is why Check
// looks at the flags before expat's error code.
void Stop(Parse& p) { XML_StopParser(p.parser, XML_FALSE); }

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts)
{
    auto& p = *static_cast<Parse*>(data);
    if (p.stopped || p.doctype)
        return;  // expat still ends an empty element after a stop
    NoteTag(p);
    p.pairs.clear();
    for (const XML_Char** a = atts; a && a[0]; a += 2) {
        if (IsNamespaceDeclaration(a[0]))
            continue;
        p.pairs.push_back(LocalName(a[0]));
        p.pairs.push_back(a[1]);
    }
    // A view over pairs without a copy: four pointers make two attributes.
    const XmlAttributes attributes(p.pairs.data(), (int)(p.pairs.size() / 2),
                                   (unsigned long)XML_GetCurrentLineNumber(p.parser));
    if (!p.handler->StartElement(LocalName(name), attributes)) {
        p.stopped = true;
        Stop(p);
    }
}

void XMLCALL OnEnd(void* data, const XML_Char* name)
{
    auto& p = *static_cast<Parse*>(data);
    if (p.stopped || p.doctype)
        return;
    // End tags move the mark too, so closing a long text starts a new stretch for the length
    // limit.
    NoteTag(p);
    if (!p.handler->EndElement(LocalName(name))) {
        p.stopped = true;
        Stop(p);
    }
}

// A document type declaration could declare entities or name an outside file: refused.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    auto& p = *static_cast<Parse*>(data);
    p.doctype = true;
    Stop(p);
}

// Raises the same flag as a document type declaration, so the caller sees the same refusal.
void XMLCALL OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*)
{
    auto& p = *static_cast<Parse*>(data);
    p.doctype = true;
    Stop(p);
}

// windows-1252: Latin-1 with printable characters in 0x80-0x9F; the five bytes it leaves
// undefined read as the control characters of the same code.
int XMLCALL OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    // Expat asks here about encodings it does not handle itself; the error status makes the parse
    // fail for any other name.
    if (strcasecmp(name, "windows-1252") != 0 && strcasecmp(name, "cp1252") != 0 && strcasecmp(name, "x-cp1252") != 0)
        return XML_STATUS_ERROR;
    static const int high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Byte 0x80 takes high[0], the euro sign 0x20AC; 0x93 takes high[19], 0x201C; 0xE9 stays 0xE9.
    for (int i = 0; i < 256; ++i)
        info->map[i] = (i >= 0x80 && i < 0xA0) ? high[i - 0x80] : i;
    info->data = nullptr;
    // No converter is needed, since each map entry is a code point and so each byte is a whole
    // character.
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Owns the expat parser for one document. When expat cannot make one, Get() is null and Feed must
// not be called.
class Parser {
public:
    explicit Parser(IXmlHandler& handler)
    {
        m_parse.handler = &handler;
        m_parse.parser = XML_ParserCreate(nullptr);
        if (!m_parse.parser)
            return;
        XML_SetUserData(m_parse.parser, &m_parse);
        XML_SetElementHandler(m_parse.parser, OnStart, OnEnd);
        XML_SetStartDoctypeDeclHandler(m_parse.parser, OnDoctype);
        XML_SetEntityDeclHandler(m_parse.parser, OnEntityDecl);
        XML_SetParamEntityParsing(m_parse.parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetUnknownEncodingHandler(m_parse.parser, OnUnknownEncoding, nullptr);
    }
    ~Parser()
    {
        if (m_parse.parser)
            XML_ParserFree(m_parse.parser);
    }
    // Expat holds the address of m_parse as its user data and the destructor frees the parser, so
    // a copy would share both.
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    XML_Parser Get() const { return m_parse.parser; }

    // Feeds the next `n` bytes of the document (already in the parser's buffer when `bytes` is
    // null); true when parsing goes on, else `r` says why not.
    bool Feed(const char* bytes, std::size_t n, bool last, XmlResult& r)
    {
        m_parse.fed += n;
        const XML_Status status = bytes ? XML_Parse(m_parse.parser, bytes, (int)n, last)
                                        : XML_ParseBuffer(m_parse.parser, (int)n, last);
        // Measured between chunks, and not after the last one. If the latest tag began at 1 MiB,
        // 17 MiB fed is still accepted and the next 512 KiB chunk, at 17.5 MiB, is refused.
        if (status == XML_STATUS_OK && !last && m_parse.fed - m_parse.lastTag > kMaxTokenBytes) {
            m_parse.tooLong = true;
            // Expat itself reported no error here, so the error status is passed by hand to reach
            // Check's failure branch.
            return Check(XML_STATUS_ERROR, r);
        }
        return Check(status, r);
    }

private:
    // The result after XML_Parse or XML_ParseBuffer gave `status`; true when parsing goes on.
    bool Check(XML_Status status, XmlResult& r) const
    {
        if (status == XML_STATUS_OK)
            return true;
        r.line = XML_GetCurrentLineNumber(m_parse.parser);
        // Expat counts columns from 0 but lines from 1.
        r.column = XML_GetCurrentColumnNumber(m_parse.parser) + 1;
        if (m_parse.tooLong) {
            r.code = kTooLongRefused;
            r.reason = "an attribute or text of more than " + std::to_string(kMaxTokenBytes >> 20) +
                " MiB is not accepted";
        } else if (m_parse.stopped) {
            // A stop by the handler is a success, yet Check still answers false so that the
            // feeding loop ends and returns r as it stands.
            r.ok = true;
            r.stopped = true;
        } else if (m_parse.doctype) {
            r.code = kDoctypeRefused;
            r.reason = "document type declarations are not accepted";
        } else {
            const XML_Error e = XML_GetErrorCode(m_parse.parser);
            // A syntax error, expat's number 2, gives 0xC00CE502.
            r.code = kParseErrorBase + (std::uint32_t)e;
            const XML_LChar* text = XML_ErrorString(e);
            r.reason = text ? text : "unknown error";
        }
        return false;
    }

    Parse m_parse;
};

// Serves for a failed XML_GetBuffer as well as for a parser that could not be created.
XmlResult NoParser()
{
    XmlResult r;
    r.noParser = true;
    r.code = kOpenErrorBase + ENOMEM;
    r.reason = std::strerror(ENOMEM);
    return r;
}

}  // namespace

XmlResult ParseXmlFile(const std::string& path, IXmlHandler& handler)
{
    XmlResult r;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the file type test below then
    // refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        // The mask keeps errno within the lower half of the code: ENOENT, 2, gives 0x80070002.
        r.code = kOpenErrorBase + (std::uint32_t)(e & 0xffff);
        r.reason = std::strerror(e);
        return r;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer is about the very file being read. A
    // folder opens without error and is refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.code = kNotAFile;
        r.reason = "not a regular file";
        return r;
    }
    Parser parser(handler);
    if (!parser.Get())
        return NoParser();
    for (;;) {
        // Expat's own buffer is filled directly, and it must be fetched anew for each
        // XML_ParseBuffer call.
        void* buffer = XML_GetBuffer(parser.Get(), (int)kChunkSize);
        if (!buffer)
            return NoParser();
        std::size_t got = 0;
        // read may return less than asked before the end, so the chunk is filled up first; a short
        // chunk then means the end of the file.
        while (got < kChunkSize) {
            const ssize_t n = ::read(fd, static_cast<char*>(buffer) + got, kChunkSize - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int e = errno;
                r.code = kOpenErrorBase + (std::uint32_t)(e & 0xffff);
                r.reason = std::strerror(e);
                return r;
            }
            if (n == 0)
                break;
            got += (std::size_t)n;
        }
        // A file of exactly 1 MiB gives two full chunks and then an empty one with last set, which
        // lets expat check that the document is complete.
        const bool last = got < kChunkSize;
        if (!parser.Feed(nullptr, got, last, r))
            return r;
        if (last)
            break;
    }
    r.ok = true;
    return r;
}

XmlResult ParseXmlBuffer(std::string_view bytes, IXmlHandler& handler)
{
    XmlResult r;
    Parser parser(handler);
    if (!parser.Get())
        return NoParser();
    std::size_t at = 0;
    // Runs once even for empty input, so the end is still announced. 1,200,000 bytes go as 524288,
    // 524288 and 151424, with last true on the third.
    do {
        const std::size_t n = std::min(kChunkSize, bytes.size() - at);
        const bool last = at + n == bytes.size();
        if (!parser.Feed(bytes.data() + at, n, last, r))
            return r;
        at += n;
    } while (at < bytes.size());
    r.ok = true;
    return r;
}

std::string DescribeFailure(const XmlResult& r)
{
    if (r.ok)
        return {};
    std::string out = r.reason;
    // The line is 0 when the failure did not come from parsing, such as a file that cannot be
    // opened; the reason then stands without a place.
    if (r.line > 0)
        out += " (line " + std::to_string(r.line) + ", column " + std::to_string(r.column) + ")";
    return out;
}

}  // namespace pxxml
