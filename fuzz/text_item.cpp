// Text item records of the native layer data: the geometry line and the quoted text lines, read,
// written and read again alike. First byte: bit 0 reads as an ODB++ import does.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "model/TextItem.h"

namespace {

// Hands out the lines of a text, each with its line feed.
class CLines {
public:
    explicit CLines(std::string_view text) : m_text(text) {}
    bool Next(std::string& line)
    {
        if (m_pos >= m_text.size())
            return false;
        size_t e = m_text.find('\n', m_pos);
        e = e == std::string_view::npos ? m_text.size() : e + 1;
        line.assign(m_text.substr(m_pos, e - m_pos));
        m_pos = e;
        return true;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

std::unique_ptr<CDbText> Read(std::string_view text, bool odb)
{
    CLines lines(text);
    std::string header;
    if (!lines.Next(header))
        return nullptr;
    std::string error;
    return ReadTextItemRecord(
        tagITEMBASEREC(), 10, header, [&](std::string& l) { return lines.Next(l); }, odb, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    auto first = Read(pxfuzz::AsText(data, size), mode & 1);
    if (!first)
        return 0;
    const std::string written = WriteTextItemRecord(*first);
    auto second = Read(written, false);
    pxfuzz::Require(second != nullptr, "a written text record does not read back", written);
    const std::string again = WriteTextItemRecord(*second);
    pxfuzz::Require(again == written, "text record differs after a rewrite", written, again);
    return 0;
}
