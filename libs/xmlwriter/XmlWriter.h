#pragma once
// A streaming writer of indented XML text. It escapes nothing itself: every attribute value and
// element text goes through EscapeXmlText first. The file is written beside its target and
// renamed over it only when every write and the close succeeded.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAtomicFile;

struct CAttribute {
    std::string name;
    std::string value;
};

class CXmlWriter {
public:
    CXmlWriter();
    // Writes the end tags still open, then closes (and so commits) the file.
    ~CXmlWriter();
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // Closes a previous file first. Throws CCommandAbortException "Could not open file" when
    // the file cannot be created; the writer is closed then.
    void Open(const std::string& path, bool compact);
    // Empties the element stack without end tags and commits the file. False (and the old file
    // kept) when a write, the close or the rename failed; Error() tells why.
    bool Close();
    // Empties the element stack and removes the temporary file: the target stays as it was.
    void Discard();
    bool IsOpen() const;
    const std::string& Error() const { return m_error; }

    void BeginElement(std::string_view name, std::string_view text);
    void BeginElement(std::string_view name, const std::vector<CAttribute>& attributes, std::string_view text);
    void WriteEmptyElement(std::string_view name, const std::vector<CAttribute>& attributes, bool declaration);
    void WriteEmptyElement(std::string_view name, bool declaration);
    // False, writing nothing, when no element is open.
    bool EndElement();

    int Depth() const { return static_cast<int>(m_elements.size()); }

private:
    void CheckOpen() const;
    void Indent();
    void WriteAttributes(const std::vector<CAttribute>& attributes);
    void LineEnd();
    void Put(std::string_view text);
    void BeginTag(std::string_view name, const std::vector<CAttribute>* attributes, std::string_view text);

    std::vector<std::string> m_elements;
    std::vector<bool> m_elementCompact;
    bool m_compact = true;
    std::unique_ptr<CAtomicFile> m_file;
    std::string m_error;
};

// The text made safe for an element's text or a double-quoted attribute value: control
// characters become blanks; "<", ">", "&" and '"' their entities; a UTF-8 sequence the
// reference of its code point; any other byte of 0x80-0xFF the reference of its value.
std::string EscapeXmlText(std::string_view text);
