#include "io/import/batch/OpenedImports.h"

#include <filesystem>
#include <set>

#include "io/FormatReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/Sniffer.h"
#include "io/import/batch/BatchImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

bool ImportOneFile(CLayerTable& table, const std::string& path, const tagFILEFORMAT& format)
{
    const std::filesystem::path p(path);
    ImportFileMap map;
    map.folder = p.parent_path().string();
    map.openingDocument = true;
    ImportFileRecord r;
    r.name = p.filename().string();
    r.format = format;
    r.selected = true;
    r.loadOrder = 0;
    r.assignedList = -1;
    map.Add(r);
    // Layers that another import named after a file of the same name keep their name.
    std::set<const tagFILEFORMAT*> before;
    for (int i = 0; i < table.GetCount(); ++i)
        if (const CLayer* layer = table.GetLayer(i); layer && layer->File == r.name)
            before.insert(layer->importFormat.get());
    if (!RunBatchImport(table, map))
        return false;
    // An opened file's layers keep its whole path: opening it again is known for what it is.
    bool read = false;
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* layer = table.GetLayer(i);
        if (!layer || layer->File != r.name || before.count(layer->importFormat.get()) != 0)
            continue;
        layer->File = path;
        read = read || !layer->IsEmpty(true);
    }
    return read;
}

// The Gerber reader's test and names, with the read through the batch import.
class COpenedGerberFormatReader final : public IFormatReader {
public:
    COpenedGerberFormatReader() : m_gerber(MakeGerberFormatReader()) {}
    // The open chain's own name: the layer reader it borrows the test from has another.
    std::string_view Name() const override { return "Gerber"; }
    std::vector<std::string> Extensions() const override { return m_gerber->Extensions(); }
    SniffResult Sniff(const FileProbe& file) const override { return m_gerber->Sniff(file); }
    bool Read(const FileProbe& file, CLayerTable& design) override { return ImportOpenedGerberFile(design, file.path); }

private:
    std::unique_ptr<IFormatReader> m_gerber;
};

}  // namespace

bool ImportOpenedGerberFile(CLayerTable& table, const std::string& path)
{
    std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(path, kFormatKindGerber, false, nullptr);
    tagFILEFORMAT format = sniffed && sniffed->kind == kFormatKindGerber ? *sniffed : EnvFormats().Input(kFormatKindGerber);
    format.kind = kImportGerber;
    return ImportOneFile(table, path, format);
}

bool ImportOpenedDpfFile(CLayerTable& table, const std::string& path)
{
    tagFILEFORMAT format;
    format.kind = kImportDpf;
    return ImportOneFile(table, path, format);
}

std::unique_ptr<IFormatReader> MakeOpenedGerberFormatReader() { return std::make_unique<COpenedGerberFormatReader>(); }
