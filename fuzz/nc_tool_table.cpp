// The NC tool-table section (the lines after "\t$NCToolTable"): a table read, written and read again
// is the same table and writes the same text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Lines of a text without their ends (LF, CR LF).
class Lines {
public:
    explicit Lines(std::string_view text) : m_text(text) {}
    bool Next(std::string& line)
    {
        if (m_pos >= m_text.size())
            return false;
        size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        line.assign(m_text.substr(m_pos, end - m_pos));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_pos = end + 1;
        return true;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

std::string Written(const CNCToolTable& table)
{
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* f = open_memstream(&buffer, &length);
    pxfuzz::Require(f != nullptr, "no memory stream");
    pxfuzz::Require(table.Write(f), "tool table not written");
    std::fclose(f);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    Lines in(pxfuzz::AsText(data, size));
    CNCToolTable first("Fuzz");
    if (!first.Read([&](std::string& line) { return in.Next(line); }, nullptr))
        return 0;
    const std::string written = Written(first);
    Lines again(written);
    std::string header;
    pxfuzz::Require(again.Next(header), "tool table written without a header");
    CNCToolTable second("Other");
    pxfuzz::Require(second.Read([&](std::string& line) { return again.Next(line); }, nullptr),
                    "written tool table refused", written);
    const std::string rewritten = Written(second);
    pxfuzz::Require(rewritten == written, "tool table differs after a rewrite", written, rewritten);
    pxfuzz::Require(second.IsEqual(first), "tool table differs after a rewrite", written);
    return 0;
}
