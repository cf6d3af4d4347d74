/*
 * Formats the Panelize/Vent parameters of the design environment's panels as plain text, one
 * section per panel, and writes that text to a file in one step.
 */
#include "panel/PanelReport.h"

#include <algorithm>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "panel/VirtualPanels.h"
#include "platform/AtomicFile.h"

namespace {

const std::string kReportDashes(79, '-');

std::string ReportLine(const char* format, const std::string& a, int n)
{
    // The format takes the text first and the number second; a format without a number ignores the
    // 0 passed for it. Text is cut at 120 characters, and snprintf stops at the buffer's end.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, a.substr(0, 120).c_str(), n);
    return buffer;
}

std::string PanelSection(const CLayerTable& design, int n)
{
    const tagPANEL& p = GetDesignEnv().Panels[static_cast<std::size_t>(n)];
    std::string out = kReportDashes + "\n";
    if (n == 0) {
        out += "  Standard Panel:\n";
    } else {
        const CLayerSetList* sets = design.GetLayerSets();
        // An absent layer set prints as an empty name.
        const CLayerSet* set = sets ? sets->GetAt(p.LayerSet) : nullptr;
        out += ReportLine("  Virtual Panel - %s:\n", set ? set->GetNameText() : "", 0);
    }
    out += ReportLine("  Tab X: %s   Copies X:%3d\n", FormatCoord(p.ImageOffsetX), p.Columns);
    out += ReportLine("      Y: %s          Y:%3d\n", FormatCoord(p.ImageOffsetY), p.Rows);
    // The vent lines appear when this bit is set. The layer is stored from 0 and shown from 1, so
    // 0 prints as 1, while the D-code prints as stored.
    if (p.Options & 0x2) {
        out += "\n";
        out += ReportLine("  Vent/Image spacing: %s    Layer: %2d\n", FormatCoord(p.VentToImage), p.VentLayer + 1);
        out += ReportLine("   Pattern spacing X: %s   D-Code: %2d\n", FormatCoord(p.VentSpacingX), p.VentDcode);
        out += ReportLine("                   Y: %s\n", FormatCoord(p.VentSpacingY), 0);
    }
    return out;
}

}  // namespace

std::string PanelParametersText(const CLayerTable& design, int current, const std::string& designPath,
                                const std::string& when)
{
    std::string out = kReportDashes + "\n";
    out += "  Pradelix(tm) Panelize/Vent Parameters\n";
    out += "    " + designPath + " - " + when + "\n";
    if (current == 0) {
        out += PanelSection(design, 0);
    } else {
        // A current other than 0 lists the virtual panels from 1 up to the count, not just that
        // one. The count is clamped because it indexes Panels; 0 leaves the heading alone.
        const int count = std::clamp(GetDesignEnv().PanelCount, 0, kMaxVirtualPanelNumber);
        for (int n = 1; n <= count; ++n)
            out += PanelSection(design, n);
    }
    return out + kReportDashes + "\n";
}

bool WritePanelParameters(const CLayerTable& design, int current, const std::string& designPath,
                          const std::string& path)
{
    const std::string text = PanelParametersText(design, current, designPath, GetTimeText());
    // Written whole or not at all: a report that cannot be written leaves the old one.
    if (!WriteFileAtomically(path, text)) {
        ReportError("Can't open " + path, -3);
        return false;
    }
    return true;
}
