/*
 * Adapts the HPGL import to the reader interface shared by the file formats: it works out the
 * target layer and the settings, then leaves the parsing to ImportHpgl and passes on its result.
 */
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/hpgl/HpglImport.h"
#include "layers/LayerTable.h"

namespace {

class CHpglFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "HPGL"; }
    std::vector<std::string> Extensions() const override
    {
        return SplitExtensionList(GetEnvironment().ExtensionSettings.Lists[kExtHpgl]);
    }
    ReadKind Kind() const override { return ReadKind::Layers; }
    // A plot has no header to tell it by; the commands and the batch import name the reader.
    SniffResult Sniff(const FileProbe&) const override { return SniffResult::No; }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        // A negative layer in the probe stands for the active layer.
        CLayer* layer = design.GetLayer(file.layer >= 0 ? file.layer : GetDesignEnv().ActiveLayer);
        if (!layer)
            return false;
        // Options that came with the file win; otherwise the design's own HPGL settings apply.
        const tagHPGLIN* own = FormatRecord<tagHPGLIN>(file.options);
        return ImportHpgl(file.path, design, *layer, own ? *own : GetDesignEnv().HpglIn);
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeHpglFormatReader() { return std::make_unique<CHpglFormatReader>(); }
