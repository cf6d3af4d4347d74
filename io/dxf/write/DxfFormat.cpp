/*
 * Offers the DXF export as a format writer by turning a write request into settings and passing
 * them to ExportDxfFile.
 */
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "io/FormatOptions.h"
#include "io/FormatWriter.h"
#include "io/dxf/write/DxfExportRun.h"

namespace {

class CDxfFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "DXF"; }
    std::vector<std::string> Extensions() const override { return {"dxf"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        const tagDXF_EXPORT* own = FormatRecord<tagDXF_EXPORT>(request.options);
        // A copy, so putting in the request's path changes neither the request's options nor the
        // design's stored settings.
        tagDXF_EXPORT settings = own ? *own : GetDesignEnv().DxfExport;
        settings.OutputFile = request.path;
        return ExportDxfFile(design, settings, request.interactive);
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeDxfFormatWriter() { return std::make_unique<CDxfFormatWriter>(); }
