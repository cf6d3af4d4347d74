// The NC drill and rout writer as the format registry sees it: the request's NC layers, each into
// its own program file in the options' folder.
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "io/FormatWriter.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcExport.h"
#include "layers/LayerTable.h"

namespace {

class CNcFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "NC (Drill/Mill)"; }
    std::vector<std::string> Extensions() const override
    {
        std::vector<std::string> list = SplitExtensionList(GetDesignEnv().Extensions.Lists[kExtDrill]);
        if (list.empty())
            list.push_back("drl");
        return list;
    }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        const auto* own = FormatOptionsAs<CNcExportRequest>(request.options);
        if (own) {
            const tagFILEFORMAT& format = own->format ? *own->format : EnvFormats().Output(kFormatKindDrill);
            return ExportNCLayerList(design, format, own->options, request.layers, own->confirm, own->fileName);
        }
        // As a macro run writes: its options and NC file name, nothing asked.
        const tagNCEXPORTSETTINGS& settings = NcExportSettings();
        tagNCEXPORTOPTIONS options = settings.macroOptions;
        options.parkCommand = false;
        options.exportCompensationTable = false;
        return ExportNCLayerList(design, EnvFormats().Output(kFormatKindDrill), options, request.layers, false,
                                 settings.macroFileName);
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeNcFormatWriter() { return std::make_unique<CNcFormatWriter>(); }
