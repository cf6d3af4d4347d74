/*
 * Fits the DXF import to the common reader interface; only the factory at the end can be seen
 * outside. Sniffing looks at the first two lines of the probe. Reading picks the settings, the
 * record passed with the file before the environment's, and then sends the file either to one
 * layer or into the whole design.
 */
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/dxf/read/ImportDxf.h"

namespace {

// The next line of the text without its blanks and line end; the text moves past it.
std::string_view NextLine(std::string_view& text)
{
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    // Takes a CR LF pair as one line end and skips empty lines along with it.
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

class CDxfFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "DXF"; }
    std::vector<std::string> Extensions() const override { return {"dxf"}; }
    ReadKind Kind() const override { return ReadKind::Layers; }
    // A drawing starts with the group "0" / "SECTION"; the batch import's own sniffing decides
    // what it reads as DXF.
    SniffResult Sniff(const FileProbe& file) const override
    {
        std::string_view head = file.head;
        // Declarators are evaluated left to right, so first gets the opening line and second the
        // one after it.
        std::string_view first = NextLine(head), second = NextLine(head);
        return first == "0" && second == "SECTION" ? SniffResult::Maybe : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        const tagDXFIMPORT* own = FormatRecord<tagDXFIMPORT>(file.options);
        const tagDXFIMPORT& settings = own ? *own : GetDesignEnv().DxfImport;
        if (file.layer >= 0)
            return ImportDxfFile(design, file.layer, file.path, settings);
        // A copy, because settings may refer to the environment's own record, which must not take
        // on this file's name.
        tagDXFIMPORT s = settings;
        s.FileName = file.path;
        return ImportDXFInto(design, s);
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeDxfFormatReader() { return std::make_unique<CDxfFormatReader>(); }
