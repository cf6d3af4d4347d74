/*
 * Backs a dialog that edits one layer's redline D-code and colour together with the default colour
 * and line size kept in the options. The constructor fills the fields from the current settings.
 * Ok checks the edited texts first and stores only when both pass, so a refused entry changes no
 * setting. The line size is shown and read in the design's view units but stored in database
 * units.
 */
#include "netshared/RedlineProperties.h"

#include <cmath>

#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "netshared/Redline.h"

namespace {

bool ViewMetric() { return GetDesignEnv().ViewMetric != 0; }

}  // namespace

CRedlinePropertiesDialog::CRedlinePropertiesDialog(CLayerTable& table, int layerNumber)
    : m_table(table), m_layer(layerNumber)
{
    // This call can add an aperture to the table. If it yields -1, the field shows that and Ok
    // refuses it as below 10.
    DCode = std::to_string(GetRedlineDCode(table, layerNumber));
    DefaultColor = ProgramColors().IndexFromName(Options().display.Text("Redline Color").c_str());
    CLayer* layer = table.IsValidLayer(layerNumber, false) ? table.GetLayer(layerNumber) : nullptr;
    CLayer* shadow = layer ? layer->GetRedlineLayer() : nullptr;
    LayerColor = shadow && static_cast<int>(shadow->DrawColor) != -1 ? static_cast<int>(shadow->DrawColor) : DefaultColor;
    char b[64];
    std::snprintf(b, sizeof b, "%g", DbToUserUnits(Options().display.Int("Redline Size"), ViewMetric()));
    LineSize = b;
}

bool CRedlinePropertiesDialog::Ok(std::string& error)
{
    double size = 0;
    if (!ParseNumber(LineSize, size) || size < 0) {
        error = "Line Size: \"" + LineSize + "\" is not a length.";
        return false;
    }
    double d = 0;
    // The floor test refuses an entry such as 12.5, and the range is settled before the cast to
    // int.
    if (!ParseNumber(DCode, d) || d != std::floor(d) || d < 10 || d >= kDCodeCount) {
        error = "D-Code: \"" + DCode + "\" is not a D-code (10 - 29999).";
        return false;
    }
    const int db = UserToDbUnits(size, ViewMetric());
    SetRedlineDCode(m_table, m_layer, static_cast<int>(d));
    CLayer* layer = m_table.IsValidLayer(m_layer, false) ? m_table.GetLayer(m_layer) : nullptr;
    // LayerColor is stored even when it was only the default shown for a layer without its own
    // colour.
    if (CLayer* shadow = layer ? layer->GetRedlineLayer() : nullptr)
        shadow->FlashColor = shadow->DrawColor = static_cast<uint32_t>(LayerColor);
    Options().display.SetText("Redline Color", ColorName(DefaultColor));
    Options().display.SetInt("Redline Size", db);
    return true;
}
