#include "libs/xmlwriter/XmlWriter.h"

#include <cstdio>

#include "core/Exceptions.h"
#include "platform/AtomicFile.h"

namespace {

[[noreturn]] void ThrowXmlWarning(const char* reason)
{
    throw CCommandAbortException(reason, "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
}

// The code point of a well-formed UTF-8 sequence starting at `at` (shortest form, no
// surrogate, at most U+10FFFF) and its length; 0 when the bytes are no such sequence.
int Utf8SequenceAt(std::string_view text, std::size_t at, unsigned long& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    unsigned long cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if ((b & 0xC0u) != 0x80u)
            return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    codePoint = cp;
    return length;
}

}  // namespace

std::string EscapeXmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    char reference[16];
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if ((c >= 0x01 && c <= 0x1F) || c == 0x7F) {
            out += ' ';
        } else if (c >= 0x80) {
            unsigned long cp = c;
            const int length = Utf8SequenceAt(text, at, cp);
            if (length > 0)
                at += length - 1;
            std::snprintf(reference, sizeof reference, "&#%lu;", cp);
            out += reference;
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c != 0) {
            out += static_cast<char>(c);
        }
    }
    return out;
}

CXmlWriter::CXmlWriter() = default;

CXmlWriter::~CXmlWriter()
{
    try {
        while (EndElement()) {
        }
    } catch (const CCommandAbortException&) {
        // A closed writer has nothing to end.
    }
    Close();
}

bool CXmlWriter::IsOpen() const { return m_file != nullptr; }

void CXmlWriter::Open(const std::string& path, bool compact)
{
    Close();
    m_compact = compact;
    m_error.clear();
    auto file = std::make_unique<CAtomicFile>();
    if (!file->Open(path)) {
        m_error = file->Error();
        ThrowXmlWarning("Could not open file");
    }
    m_file = std::move(file);
}

bool CXmlWriter::Close()
{
    m_elements.clear();
    m_elementCompact.clear();
    if (!m_file)
        return m_error.empty();
    const bool ok = m_file->Commit();
    if (!ok)
        m_error = m_file->Error();
    m_file.reset();
    return ok;
}

void CXmlWriter::Discard()
{
    m_elements.clear();
    m_elementCompact.clear();
    if (m_file)
        m_file->Discard();
    m_file.reset();
}

void CXmlWriter::CheckOpen() const
{
    if (!m_file)
        ThrowXmlWarning("File not open");
}

void CXmlWriter::Put(std::string_view text)
{
    // The first failure is kept; the commit refuses the file then.
    if (!m_file->Write(text) && m_error.empty())
        m_error = m_file->Error();
}

void CXmlWriter::Indent()
{
    if (m_compact)
        return;
    for (std::size_t i = 0; i < m_elements.size(); ++i)
        Put("    ");
}

void CXmlWriter::LineEnd()
{
    if (!m_compact)
        Put("\r\n");
}

void CXmlWriter::WriteAttributes(const std::vector<CAttribute>& attributes)
{
    for (const CAttribute& a : attributes) {
        Put(" ");
        Put(a.name);
        Put("=\"");
        Put(a.value);
        Put("\"");
    }
}

void CXmlWriter::BeginTag(std::string_view name, const std::vector<CAttribute>* attributes, std::string_view text)
{
    CheckOpen();
    const bool elementCompact = m_compact || !text.empty();
    Indent();
    Put("<");
    Put(name);
    if (attributes)
        WriteAttributes(*attributes);
    Put(">");
    if (!elementCompact)
        Put("\r\n");
    Put(text);
    m_elements.emplace_back(name);
    m_elementCompact.push_back(elementCompact);
}

void CXmlWriter::BeginElement(std::string_view name, std::string_view text) { BeginTag(name, nullptr, text); }

void CXmlWriter::BeginElement(std::string_view name, const std::vector<CAttribute>& attributes, std::string_view text)
{
    BeginTag(name, &attributes, text);
}

void CXmlWriter::WriteEmptyElement(std::string_view name, const std::vector<CAttribute>& attributes, bool declaration)
{
    CheckOpen();
    Indent();
    Put(declaration ? "<?" : "<");
    Put(name);
    WriteAttributes(attributes);
    Put(declaration ? "?>" : " />");
    LineEnd();
}

void CXmlWriter::WriteEmptyElement(std::string_view name, bool declaration)
{
    CheckOpen();
    Indent();
    Put(declaration ? "<?" : "<");
    Put(name);
    Put(declaration ? "?>" : "/>");
    LineEnd();
}

bool CXmlWriter::EndElement()
{
    if (m_elements.empty())
        return false;
    CheckOpen();
    const std::string name = std::move(m_elements.back());
    const bool elementCompact = m_elementCompact.back();
    m_elements.pop_back();
    m_elementCompact.pop_back();
    if (!elementCompact)
        Indent();
    Put("</");
    Put(name);
    Put(">");
    LineEnd();
    return true;
}
