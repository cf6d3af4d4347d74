// The Gerber reader as the format registry sees it: the sniff of a file's first bytes and the
// read of the file onto the design's first free layer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "appsvc/LogList.h"
#include "io/FormatReader.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/Sniffer.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

class CGerberFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "Gerber"; }
    std::vector<std::string> Extensions() const override
    {
        return {"gbr", "ger", "pho", "art", "gtl", "gbl", "gto", "gbo", "gts", "gbs", "gtp", "gbp", "gko", "gm1"};
    }
    SniffResult Sniff(const FileProbe& file) const override;
    bool Read(const FileProbe& file, CLayerTable& design) override;
};

// RS-274-X parameters at the start of a block, or D-code and coordinate blocks.
SniffResult CGerberFormatReader::Sniff(const FileProbe& file) const
{
    if (file.isFolder || file.head.empty())
        return SniffResult::No;
    const std::string& h = file.head;
    if (h.compare(0, 3, "M48") == 0)
        return SniffResult::No;
    static constexpr const char* kSure[] = {"%FS", "%MO", "%AD", "%AM", "%TF", "%IP", "%LP", "%SR"};
    for (const char* k : kSure)
        if (h.find(k) != std::string::npos)
            return SniffResult::Sure;
    bool dcode = false, coord = false;
    for (size_t i = 0; i + 2 < h.size(); ++i) {
        const char c = h[i];
        if (c == '\0')
            return SniffResult::No;
        if (c == 'D' && (h[i + 1] >= '0' && h[i + 1] <= '9'))
            dcode = true;
        if ((c == 'X' || c == 'Y') && ((h[i + 1] >= '0' && h[i + 1] <= '9') || h[i + 1] == '-'))
            coord = true;
    }
    return dcode && coord && h.find('*') != std::string::npos ? SniffResult::Maybe : SniffResult::No;
}

bool CGerberFormatReader::Read(const FileProbe& file, CLayerTable& design)
{
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(file.path);
    if (!source) {
        AddLogLine("Can't open " + file.path, LOG_ERROR);
        return false;
    }
    CLayer* layer = design.GetFreeLayer(true);
    if (!layer) {
        AddLogLine("Layer Table is full.", LOG_WARNING);
        return false;
    }
    if (!layer->HasStorage())
        layer->Init(false);
    layer->SetFile(file.path.c_str());
    const size_t slash = file.path.find_last_of('/');
    layer->SetLyrName(file.path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    // The layer keeps the descriptor it was read with: what the sniffer finds in the file, over the
    // environment's Gerber input format.
    std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(file.path, kFormatKindGerber, false, nullptr);
    const bool gerber = sniffed && sniffed->kind == kFormatKindGerber;
    layer->importFormat = CloneReaderFormat(gerber ? *sniffed : EnvFormats().Input(kFormatKindGerber));
    CGerberReader reader;
    return reader.Read(*source, layer, nullptr, false, 0, file.path) == 1;
}

}  // namespace

std::unique_ptr<IFormatReader> MakeGerberFormatReader() { return std::make_unique<CGerberFormatReader>(); }
