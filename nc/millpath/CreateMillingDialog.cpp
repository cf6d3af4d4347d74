/*
 * Turns the stored milling settings into editable text and switches, and on OK checks them and
 * stores them back. The constructor fills the fields, with lengths in the display unit and the
 * layer counted from one, while the settings hold database units and a zero-based layer. Ok works
 * in two stages: every check that can refuse comes first, then the layer is shown and the settings
 * are written, so a refusal leaves the stored settings unchanged.
 */
#include "nc/millpath/CreateMillingDialog.h"

#include <algorithm>
#include <cmath>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "nc/NcDrills.h"
#include "nc/millpath/MillFromOutline.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

bool MillDialogMetric() { return GetDesignEnv().ViewMetric != 0; }

std::string MillLengthText(int value) { return FormatLength(value, kDesignDecimals, MillDialogMetric()); }

// The finite test also keeps out NaN, which would pass range checks written as n < 1 || n > count.
bool MillNumber(const std::string& text, double& out) { return ParseNumber(text, out) && std::isfinite(out); }

CLayer* NcLayerAt(CLayerTable& table, int n)
{
    return n >= 0 && n < table.GetCount() && table.IsValidLayer(n, false) && table.GetLayer(n)->IsNCLayer()
               ? table.GetLayer(n)
               : nullptr;
}

}  // namespace

const CNCToolTable* CCreateMillingDialog::DestinationTools() const
{
    double n = 0;
    // The range is checked before the cast, so the index passed on lies between 0 and count - 1.
    if (!MillNumber(layerText, n) || n < 1 || n > m_table.GetCount())
        return nullptr;
    CLayer* layer = NcLayerAt(m_table, static_cast<int>(n) - 1);
    return layer ? layer->GetNCToolTable() : nullptr;
}

CCreateMillingDialog::CCreateMillingDialog(CLayerTable& table) : m_table(table)
{
    const CreateMillingTag& s = GetDesignEnv().Milling;
    int layer = NcLayerAt(table, s.Layer) ? s.Layer : -1;
    // The loop runs only when the stored layer was unusable, and stops at the first NC layer.
    for (int n = 0; layer < 0 && n < table.GetCount(); ++n)
        if (NcLayerAt(table, n))
            layer = n;
    layerText = layer >= 0 ? std::to_string(layer + 1) : "Invalid";
    toolText = "Invalid";
    if (CNCToolTable* tools = layer >= 0 ? table.GetLayer(layer)->GetNCToolTable() : nullptr) {
        const int stored = std::max(s.Tool, 1);
        // An empty table has no first tool either, and the text then stays "Invalid".
        if (tools->FindTool(stored))
            toolText = std::to_string(stored);
        else if (CNCTool* first = tools->GetToolAt(0))
            toolText = std::to_string(first->number);
    }
    mode = s.Mode >= 0 && s.Mode <= 2 ? s.Mode : 0;
    convertArcs = s.ConvArcs != 0;
    m_specifySide = s.Compensate != 0;
    side = s.CompSide == 1 ? 1 : 0;
    skipSlots = s.SkipSlots != 0;
    doublePath = s.DblPath != 0;
    gapText = MillLengthText(s.Length);
    plungeLengthText = MillLengthText(s.PlungeLength);
    angleText = FormatReal(s.PlungeAngle / 1000.0);
    overshootText = MillLengthText(s.OverShoot);
}

// The skip switch follows only at this moment; it can still be changed by itself afterwards.
void CCreateMillingDialog::SetSpecifySide(bool on)
{
    m_specifySide = on;
    skipSlots = on;
}

bool CCreateMillingDialog::Ok()
{
    long long number = 0;
    if (!ParseInteger(layerText, number) || number < 1 || number > m_table.GetCount() ||
        !m_table.IsValidLayer(static_cast<int>(number - 1), false)) {
        ShowMessage(48, "Warning", "Invalid layer!");
        return false;
    }
    const int n = static_cast<int>(number - 1);
    CLayer* layer = m_table.GetLayer(n);
    if (!layer->IsNCLayer()) {
        ShowMessage(48, "Warning", "Invalid layer: NC layers only.");
        return false;
    }
    CNCToolTable* tools = layer->GetNCToolTable();
    if (!tools) {
        ShowMessage(48, "Warning", "Invalid layer: No NC Tool Table assigned.");
        return false;
    }
    long long tool = 0;
    // The number is parsed in 64 bits and bounded before the cast, so a huge entry cannot wrap
    // round to an existing tool.
    if (!ParseInteger(toolText, tool) || tool < 0 || tool > 0x7fffffff || !tools->FindTool(static_cast<int>(tool))) {
        ShowMessage(48, "Warning", "Invalid tool number!");
        return false;
    }
    // The last step that can refuse, so it has to stay ahead of the visibility change and the
    // stores below.
    if (!MakeToolBoth(*tools, static_cast<int>(tool), 2))
        return false;
    double gap = 0, plunge = 0, angle = 0, overshoot = 0;
    MillNumber(gapText, gap);
    MillNumber(plungeLengthText, plunge);
    MillNumber(angleText, angle);
    MillNumber(overshootText, overshoot);
    if (!layer->Visibility)
        layer->SetVisible(1, true);
    CreateMillingTag& s = GetDesignEnv().Milling;
    s.Layer = n;
    s.Tool = static_cast<int>(tool);
    s.Mode = mode;
    s.ConvArcs = convertArcs ? 1 : 0;
    s.Compensate = m_specifySide ? 1 : 0;
    // The skip switch is kept only with a specified side.
    s.SkipSlots = m_specifySide && skipSlots ? 1 : 0;
    s.DblPath = doublePath ? 1 : 0;
    s.CompSide = side == 1 ? 1 : 0;
    const bool metric = MillDialogMetric();
    s.Length = UserToDbUnits(gap, metric);
    s.PlungeLength = UserToDbUnits(plunge, metric);
    // The angle is kept in thousandths of a degree: 22.5 becomes 22500. The clamp keeps the
    // product within int, as 2147483 * 1000 is just below its maximum.
    s.PlungeAngle = static_cast<int>(std::lround(std::clamp(angle, -2147483.0, 2147483.0) * 1000.0));
    s.OverShoot = UserToDbUnits(overshoot, metric);
    return true;
}
