// The aperture report file read into the report dialog's rows: written back from the rows and
// read again, it gives the same rows.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/ApReport.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"

namespace {

// Sorting the copied rows makes the comparison ignore row order, while duplicates still count: two
// equal rows before the rewrite must be two after it.
std::vector<std::array<std::string, 6>> SortedRows(const CApReportModel& m)
{
    std::vector<std::array<std::string, 6>> out;
    for (const auto& r : m.Rows())
        out.push_back(r.texts);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList list(false);
    list.SetAperture(10, new CApRound(25400));
    list.SetAperture(11, new CApOctagon(30000, 30000, 0));
    CLayerTable table(&list);
    table.Reset(0);
    table.InitAllLayers(false);
    CApReportModel model(table);
    const std::string path = pxfuzz::WorkFolder() + "/report.txt";
    // Neither LoadReport nor WriteReportFile takes a path, so this shared setting is what points
    // them at the file.
    GetDesignEnv().ApReport.TempPath = path;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes, which must be on disk before the model opens the file by
    // name.
    std::fclose(f);
    // Any input has to load, even empty or malformed text; a false result here counts as a
    // failure, not as a refused input.
    pxfuzz::Require(model.LoadReport(), "the report file was not read");
    // Taken by value, so the second load cannot change it.
    const auto first = SortedRows(model);
    pxfuzz::Require(model.WriteReportFile(), "the report file was not written");
    pxfuzz::Require(model.LoadReport(), "the written report was not read");
    pxfuzz::Require(SortedRows(model) == first, "the rows differ after a rewrite");
    GetDesignEnv().ApReport.TempPath.clear();
    SetDesignLayers(nullptr);
    return 0;
}
