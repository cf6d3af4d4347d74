#pragma once
// Event-driven reading of an XML document (expat). Stateless: every call makes its own parser.
// Only local files are read; a document type declaration is refused, so no entity is ever
// declared or fetched. Element and attribute names are given without their namespace prefix,
// texts in UTF-8 whatever the document's encoding (UTF-8, UTF-16, ISO-8859-1, US-ASCII,
// windows-1252).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pxxml {

// An element's attributes in document order: local name, value (both zero-terminated UTF-8),
// valid during the call that receives them. Namespace declarations are left out. The line is
// that of the element's start tag (1-based; 0 when not known).
class XmlAttributes {
public:
    XmlAttributes(const char* const* pairs, int count, unsigned long line = 0)
        : m_pairs(pairs), m_count(count), m_line(line)
    {}
    int Count() const { return m_count; }
    const char* Name(int i) const { return m_pairs[2 * i]; }
    const char* Value(int i) const { return m_pairs[2 * i + 1]; }
    unsigned long Line() const { return m_line; }

private:
    const char* const* m_pairs;
    int m_count;
    unsigned long m_line;
};

class IXmlHandler {
public:
    virtual ~IXmlHandler();
    // False stops the parse at once (the result then says stopped).
    virtual bool StartElement(const char* localName, const XmlAttributes& attributes) = 0;
    virtual bool EndElement(const char* localName) = 0;
};

// Failure codes (shown as eight hexadecimal digits). A parse error is kParseErrorBase plus
// expat's error number.
inline constexpr std::uint32_t kOpenErrorBase = 0x80070000u;  // plus errno
inline constexpr std::uint32_t kNotAFile = 0x80070005u;
inline constexpr std::uint32_t kDoctypeRefused = 0xC00CE569u;
inline constexpr std::uint32_t kParseErrorBase = 0xC00CE500u;
inline constexpr std::uint32_t kTooLongRefused = 0xC00CE56Au;

// The longest stretch of a document between the starts of two tags (a tag with its attributes,
// or the text after it): beyond it the read is refused rather than held and scanned again and
// again by the parser.
inline constexpr std::size_t kMaxTokenBytes = 16u << 20;

struct XmlResult {
    bool ok = false;  // the document was read to its end, or stopped by the handler
    bool stopped = false;  // the handler asked to stop
    bool noParser = false;  // no parser could be made (out of memory)
    std::uint32_t code = 0;  // when not ok
    std::string reason;  // when not ok: what went wrong, in words
    unsigned long line = 0, column = 0;  // where, when the parser got that far (1-based)
};

// The chunk size of file reads.
inline constexpr std::size_t kChunkSize = 512 * 1024;

// Reads a local file (a path, never a URL).
XmlResult ParseXmlFile(const std::string& path, IXmlHandler& handler);
// Reads a document held in memory.
XmlResult ParseXmlBuffer(std::string_view bytes, IXmlHandler& handler);

// "syntax error (line 3, column 7)" and the like: the reason with its place.
std::string DescribeFailure(const XmlResult& result);

}  // namespace pxxml
