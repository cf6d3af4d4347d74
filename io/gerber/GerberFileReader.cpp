// The Gerber reader as the format registry sees it: the sniff of a file's first bytes and the
// read of the file onto the design's first free layer.
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "appsvc/LogList.h"
#include "core/Exceptions.h"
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
    // Not the open chain's "Gerber", which reads a file through the batch import: this one reads
    // one file onto one layer, for the batch import and the commands that merge a file.
    std::string_view Name() const override { return "Gerber Layer"; }
    ReadKind Kind() const override { return ReadKind::Layers; }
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

// The read onto the layer its caller prepared (name, file and format set), with its progress and
// state; what the caller needs of the read is given back in the options.
bool ReadPreparedLayer(const FileProbe& file, CLayerTable& design, const CGerberLayerReadOptions& own)
{
    own.result = 0;
    own.sawEndCode = false;
    CLayer* layer = design.IsValidLayer(file.layer, false) ? design.GetLayer(file.layer) : nullptr;
    std::unique_ptr<CFileByteSource> source = layer ? CFileByteSource::Open(file.path) : nullptr;
    if (!source) {
        AddLogLine("Can't open " + file.path, LOG_ERROR);
        return own.callerCleansUp;
    }
    try {
        CGerberReader reader;
        own.result = reader.Read(*source, layer, own.progress, false, 0, file.path, own.state);
        own.sawEndCode = reader.SawEndCode();
    } catch (const CMacroErrorException&) {
        throw;
    } catch (...) {
        if (!own.callerCleansUp)
            throw;
        own.thrown = std::current_exception();
    }
    return own.callerCleansUp || (own.result == 1 && own.sawEndCode);
}

bool CGerberFormatReader::Read(const FileProbe& file, CLayerTable& design)
{
    if (const auto* own = FormatOptionsAs<CGerberLayerReadOptions>(file.options))
        return ReadPreparedLayer(file, design, *own);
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
