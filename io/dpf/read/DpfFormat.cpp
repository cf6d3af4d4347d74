/*
 * Offers DPF import through the general reader interface: Sniff recognises a file by its path and
 * first bytes, and Read either opens it as a new import or fills one given layer.
 */
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/dpf/read/DpfImport.h"
#include "io/import/batch/BatchImport.h"
#include "io/import/batch/ImportSniffing.h"
#include "io/import/batch/OpenedImports.h"
#include "layers/LayerTable.h"

namespace {

class CDpfFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "BARCO DPF"; }
    std::vector<std::string> Extensions() const override { return {"dpf"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        if (file.isFolder || file.head.empty())
            return SniffResult::No;
        int code = 0;
        return DetectImportFileTypeOfHead(file.path, file.head, code) == kImportDpf ? SniffResult::Sure
                                                                                    : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        // A negative layer means that none was chosen: BeforeFill runs first, then the opened-file
        // import takes over.
        if (file.layer < 0) {
            file.BeforeFill();
            return ImportOpenedDpfFile(design, file.path);
        }
        CLayer* layer = design.GetLayer(file.layer);
        if (!layer)
            return false;
        const CDpfReadOptions* own = FormatOptionsAs<CDpfReadOptions>(file.options);
        // The fixed true is ImportDpfFile's batch argument, which leaves out its design-wide
        // custom aperture steps. Without options own is null, and no undo step is made.
        return ImportDpfFile(design, *layer, file.path, file.interactive, true, own && own->undoStep) == 1;
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeDpfFormatReader() { return std::make_unique<CDpfFormatReader>(); }
