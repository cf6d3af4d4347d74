// The fiducial report file read into the report's rows: each row written as a report line and cut
// again gives the same cells, and a sort keeps every row.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "assembly/parts/FiducialReport.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList list(false);
    CLayerTable table(&list);
    table.Reset(0);
    CFiducialReportModel model(table);
    model.ReadReport(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const FiducialReportCells& row : model.Rows()) {
        if (row[0].empty() || SplitFiducialReportLine(FiducialReportLine(row)) != row)
            std::abort();
    }
    std::vector<FiducialReportCells> before = model.Rows();
    model.SortBy(static_cast<int>(size % kFiducialReportColumnCount));
    std::vector<FiducialReportCells> after = model.Rows();
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (before != after)
        std::abort();
    SetDesignLayers(nullptr);
    return 0;
}
