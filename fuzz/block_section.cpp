// The "$Blocks" section of a design file (the lines after "$Blocks"): part and panel blocks with
// their "$Instance" subsections, read into a design, written, read into another design and written
// again give the same text.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"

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

std::string ReadAndWrite(std::string_view text, CApertureList& apertures)
{
    CLayerTable table(&apertures);
    table.Reset(0);
    Lines in(text);
    table.ReadBlocks([&](std::string& line) { return in.Next(line); });
    std::string out;
    table.WriteBlocks(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // The instances find their slots through the layer table.
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    const std::string written = ReadAndWrite(pxfuzz::AsText(data, size), apertures);
    const std::string rewritten = ReadAndWrite(written, apertures);
    pxfuzz::Require(rewritten == written, "block section differs after a rewrite", written, rewritten);
    return 0;
}
