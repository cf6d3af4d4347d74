/*
 * Filters parts by side and footprint kind, and turns the part heights of one side into a text
 * report. WritePartHeightReport drives the report: it collects the heights, PartHeightRanges sorts
 * and groups them, PartHeightReportText lays the groups out, and the text goes to the file in one
 * step. Heights stay whole database units until they are printed, so the grouping does not depend
 * on the display units.
 */
#include "assembly/parts/PartHeights.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

bool PartPassesHeightFilter(const CLayerTable& design, const CPartBlock& part, int side, int kind)
{
    if ((side == 1 && !part.Top) || (side == 2 && part.Top))
        return false;
    if (kind != 1 && kind != 2)
        return true;
    // A missing library and an unknown footprint id both leave fp null, so such a part counts as
    // kind 1 and never as kind 2.
    const CFootPrintLibrary* library = FindFootPrintLibrary(design);
    const CFootPrint* fp = library ? library->FindFootPrintById(static_cast<int>(part.FootPrintId)) : nullptr;
    const bool footprintKind = fp && fp->kind == FP_KIND_FOOTPRINT;
    return kind == 2 ? footprintKind : !footprintKind;
}

std::vector<tagPARTHEIGHTRANGE> PartHeightRanges(std::vector<std::int32_t> heights, std::size_t limit)
{
    // Sorting puts equal heights side by side, so comparing with the last range is enough to count
    // duplicates.
    std::sort(heights.begin(), heights.end());
    std::vector<tagPARTHEIGHTRANGE> ranges;
    for (std::int32_t h : heights) {
        if (!ranges.empty() && ranges.back().maximum == h)
            ++ranges.back().count;
        else
            ranges.push_back({h, h, 1});
    }
    // A limit of 0 means no limit. Past this line there are more than limit ranges, hence at least
    // limit gaps, which keeps the index limit - 1 below within the list.
    if (limit == 0 || ranges.size() <= limit)
        return ranges;
    // The difference is taken in 64 bits, because two 32-bit heights far apart can differ by more
    // than 32 bits hold.
    auto gap = [&](std::size_t i) {
        return std::max<std::int64_t>(0, std::int64_t(ranges[i + 1].minimum) - ranges[i].maximum);
    };
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 0; i + 1 < ranges.size(); ++i)
        gaps.push_back(gap(i));
    std::sort(gaps.begin(), gaps.end(), std::greater<>());
    // Fewer than limit gaps exceed this one: merging every other neighbour leaves at most limit.
    const std::int64_t threshold = gaps[limit - 1];
    // Heights 10, 20, 50 and 60 with limit 2 have the gaps 10, 30 and 10; the second largest is
    // 10, so the result is 10 to 20 and 50 to 60. Equal gaps merge together: 10, 20, 30 and 40
    // with limit 2 end up as one range.
    std::vector<tagPARTHEIGHTRANGE> merged{ranges.front()};
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (gap(i - 1) <= threshold) {
            merged.back().maximum = std::max(merged.back().maximum, ranges[i].maximum);
            merged.back().count += ranges[i].count;
        } else {
            merged.push_back(ranges[i]);
        }
    }
    return merged;
}

namespace {

std::string PartHeightText(std::int64_t db)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%2.6f",
                  DbToUserUnits(static_cast<double>(db), IsMetricUnits(GetDesignEnv().Units)));
    return buffer;
}

}  // namespace

std::string PartHeightReportText(const std::string& designName, const std::string& side,
                                 const std::vector<tagPARTHEIGHTRANGE>& ranges)
{
    std::string text = "Part Height Report: " + designName + " " + side + " Parts\n\n";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const tagPARTHEIGHTRANGE& r = ranges[i];
        if (i > 0) {
            // The ranges must come in ascending order, as PartHeightRanges returns them;
            // overlapping ones would print a gap of 0.
            const std::int64_t gap = std::max<std::int64_t>(0, std::int64_t(r.minimum) - ranges[i - 1].maximum);
            text += "Gap - Distance: " + PartHeightText(gap) + "\n";
        }
        text += "Range - Min Height: " + PartHeightText(r.minimum) + "     Max Height: " + PartHeightText(r.maximum) +
                "     Part Count: " + std::to_string(r.count) + "\n";
    }
    return text;
}

bool WritePartHeightReport(const CLayerTable& design, bool top, const std::string& folder,
                           const std::string& designName, std::string& path)
{
    const std::string side = top ? "Top" : "Bottom";
    std::vector<std::int32_t> heights;
    for (const CPartBlock* part : design.GetPartBlocks())
        if (part && part->Top == top)
            heights.push_back(part->Height);
    path.clear();
    if (heights.empty()) {
        AddLogLine("UIDPartHeightReport: No parts on the " + side + " side.", LOG_WARNING);
        return false;
    }
    // The design's name comes from outside: only a bare name goes into the folder.
    std::string name = NameOf(designName);
    // Drops only the last extension: "a.b.c" becomes "a.b". A leading dot is part of the name and
    // stays.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    const std::string file = SafeBareName(name + "_" + side + "_PartHeights.txt");
    path = folder.empty() ? file : JoinPath(folder, file);
    std::string error;
    // An empty file name is caught before writing, since the path would then name no file in the
    // folder.
    if (file.empty() ||
        !WriteFileAtomically(path, PartHeightReportText(name, side, PartHeightRanges(std::move(heights))), &error)) {
        AddLogLine("UIDPartHeightReport: Unable to open report file \"" + path + "\".", LOG_ERROR);
        return false;
    }
    return true;
}
