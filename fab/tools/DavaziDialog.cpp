#include "fab/tools/DavaziDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "appsvc/Units.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"

namespace {

std::string DavaziPercentText(double fraction)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-6.2lf", fraction * 100.0);
    return buf;
}

}  // namespace

CDavaziDialog::CDavaziDialog(tagDAVAZI& settings, const CLayerTable& table, int currentLayer)
    : m_settings(settings), m_table(table), m_current(currentLayer)
{}

void CDavaziDialog::Open()
{
    const tagDAVAZI& s = m_settings;
    fields.ReportFile = s.ReportFile;
    fields.FromLayer =
        s.Filter.Layers.empty() ? std::string("All") : LayerIndexListToText(s.Filter.Layers, m_table.GetCount());
    const bool valid = s.DestLayer >= 0 && s.DestLayer < m_table.GetCount() && m_table.GetLayer(s.DestLayer);
    fields.ToLayer = std::to_string((valid ? s.DestLayer : std::max(m_current, 0)) + 1);
    fields.Dcodes = s.Filter.DcodesText();
    fields.Window = (s.Window & 1) != 0;
    fields.PadToPad = FormatCoord(s.PadToPad);
    fields.PadToTrace = FormatCoord(s.PadToTrace);
    fields.Offset = FormatCoord(s.HostOffset);
    fields.MinPercent = DavaziPercentText(s.MinPercent);
    fields.MaxPercent = DavaziPercentText(s.MaxPercent);
    const int layers = m_table.GetCount();
    fields.ReadLayerRange = [layers](const std::string& text, std::vector<int>& out) {
        tagTOOLFILTER f;
        if (!f.SetLayersFromText(text, layers))
            return false;
        out = f.Layers;
        return true;
    };
    fields.ReadDcodeRange = [](const std::string& text, std::vector<bool>& out) {
        tagTOOLFILTER f;
        if (!f.SetDcodesFromText(text))
            return false;
        out = f.Dcodes;
        return true;
    };
}

bool CDavaziDialog::Accept() { return GetEnvironment().AcceptDavaziDialog(fields); }
