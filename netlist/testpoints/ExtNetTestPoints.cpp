/*
 * Turns the points of imported external nets into test points, on one layer per side. The dialog
 * proposes the layers through ChooseExtNetTestLayers, shows them as text counted from 1 and saves
 * them in the netlist-compare settings counted from 0. CreateTestPointsFromExtNets works from the
 * stored settings and not from the dialog. It also records the layers it used as the sides' target
 * layers, which is where the next proposal starts.
 */
#include "netlist/testpoints/ExtNetTestPoints.h"

#include <cstdio>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "layers/Layer.h"
#include "layers/LayerRanges.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/testpoints/TestPointGeneration.h"
#include "platform/UiPort.h"

namespace {

bool XtpMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

std::string XtpFormat(const char* format, int n)
{
    char text[200];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The number the edit's text begins with, less one; -1 for a text that is no number.
int XtpLayerFromEdit(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    long value = 0;
    // Reading stops at the first other character, so the range "5-8" gives 4. The bound keeps the
    // value below a million, well inside an int. An empty text and "0" both end as -1.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (text[i] - '0');
    return static_cast<int>(value) - 1;
}

// The used test layer of a side, or null: refused (false) when the side has points and its
// layer is not valid, or when the user declines to replace what the layer holds.
bool XtpUseLayer(CLayerTable& table, bool hasPoints, int number, const char* invalidText, const char* fullText,
                 CLayer*& used)
{
    used = nullptr;
    // A side without points passes with a null layer, which tells the caller that there is nothing
    // to clear or record for it.
    if (!hasPoints)
        return true;
    if (!table.IsValidLayer(number, false)) {
        ReportError(XtpFormat(invalidText, number + 1), -3);
        return false;
    }
    CLayer* layer = table.GetLayer(number);
    // While a macro runs the question is skipped and the replacement goes ahead.
    if (!layer->IsEmpty(true) && !XtpMacroRunning() &&
        ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", XtpFormat(fullText, number + 1)) != IdOk)
        return false;
    used = layer;
    return true;
}

}  // namespace

bool ChooseExtNetTestLayers(const CLayerTable& table, int& top, int& bottom)
{
    const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    top = tp.Top.GetTargetLayer();
    bottom = tp.Bottom.GetTargetLayer();
    // A stored layer that is not valid in this table counts as missing, and -1 marks that from
    // here on.
    if (!table.IsValidLayer(top, false))
        top = -1;
    if (!table.IsValidLayer(bottom, false))
        bottom = -1;
    std::vector<int> free;
    for (int n = 0; n < table.GetCount(); ++n)
        if (const CLayer* layer = table.GetLayer(n); layer && layer->IsUnused())
            free.push_back(n);
    if (top >= 0 && bottom >= 0)
        return true;
    // With one side known, the other gets the lowest-numbered unused layer. If there is none, it
    // keeps its -1 and the result is false.
    if (top >= 0 || bottom >= 0) {
        if (free.empty())
            return false;
        (top >= 0 ? bottom : top) = free.front();
        return true;
    }
    // The free layers are in rising order, so a step of one between entries means neighbours. Free
    // layers 3, 6 and 7 give 6 and 7; 3, 6 and 9 have no such pair and fall back to 3 and 6.
    for (size_t i = 0; i + 1 < free.size(); ++i)
        if (free[i + 1] == free[i] + 1) {
            top = free[i];
            bottom = free[i + 1];
            return true;
        }
    if (free.size() < 2)
        return false;
    top = free[0];
    bottom = free[1];
    return true;
}

int CreateTestPointsFromExtNets(int command)
{
    CExternalNets* nets = GetExternalNets();
    CLayerTable* table = nets ? nets->GetTable() : nullptr;
    if (!nets || !table) {
        ReportError("No External Net data; cannot create test points from external net data.\nImport IPC-D-356(A) "
                    "data and perform netlist compare first.",
                    -3);
        return 0;
    }
    const tagNLCSETTINGS& s = CommandSettingsRecords().NetlistCompare;
    CLayer* top = nullptr;
    CLayer* bottom = nullptr;
    // Both sides are checked before anything is deleted, so a refusal for the bottom leaves the
    // top layer's points as they were.
    if (!XtpUseLayer(*table, nets->HasTopPoints(), s.TopLayer, "Top test point layer %d is not valid.",
                     "Top test point layer %d is not empty, all existing test points will be deleted.", top))
        return 0;
    if (!XtpUseLayer(*table, nets->HasBottomPoints(), s.BottomLayer, "Bottom test point layer, %d, is not valid.",
                     "Bottom test point layer %d is not empty, all existing test points will be deleted.", bottom))
        return 0;
    if (command >= 0)
        SetPrompt("Netlist", nullptr);
    const std::string previous = GetPrompt();
    SetPromptText("Creating test points from external net data...");
    SetBusy(true, false);
    // The old points of both layers go before the new ones are written; clearing a layer
    // afterwards would take the new points with it.
    for (CLayer* layer : {top, bottom})
        if (layer)
            layer->DeleteTestPoints();
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    // Probe codes are added just for an empty map, so an existing one is left alone.
    if (tp.ProbeMap.empty())
        if (CApertureList* apertures = table->GetApertureList(); apertures)
            AddProbeCodes(*apertures);
    nets->WriteTestPointLayers(top, bottom, s.Use099);
    SetBusy(false, false);
    if (top)
        tp.Top.SetTargetLayer(top->GetNumber());
    if (bottom)
        tp.Bottom.SetTargetLayer(bottom->GetNumber());
    SetPromptText(previous.c_str());
    if (command >= 0)
        SetPrompt(nullptr, nullptr);
    return 0;
}

CTPFromExtNetsDialog::CTPFromExtNetsDialog(tagNLCSETTINGS& settings, const CLayerTable* design)
    : m_settings(settings), m_design(design)
{
    const CExternalNets* nets = GetExternalNets();
    m_hasAccessData = nets && nets->HasAccessData();
    // The stored flag survives only when access data exist and two layers were found; otherwise
    // the box starts cleared.
    use099 = settings.Use099;
    int top = -1, bottom = -1;
    if (design && ChooseExtNetTestLayers(*design, top, bottom)) {
        topLayerText = std::to_string(top + 1);
        bottomLayerText = std::to_string(bottom + 1);
        if (!m_hasAccessData)
            use099 = false;
    } else {
        use099 = false;
    }
}

bool CTPFromExtNetsDialog::PickLayers(bool top)
{
    if (!m_design)
        return false;
    std::string& text = top ? topLayerText : bottomLayerText;
    std::vector<int> layers = LayerListFromText(text, *m_design, true, 0);
    // A cancelled selection returns before the text is assigned, so the edit keeps its content. An
    // accepted selection without layers empties it.
    if (!SelectLayers(*m_design, layers, 32, 0, true))
        return false;
    text = layers.empty() ? std::string() : LayerIndexListToText(layers, 0);
    return true;
}

bool CTPFromExtNetsDialog::Ok()
{
    // An edit may hold a range, but just its first number is kept. The settings change before they
    // are saved, so they hold the new values even when the save returns false.
    m_settings.TopLayer = XtpLayerFromEdit(topLayerText);
    m_settings.BottomLayer = XtpLayerFromEdit(bottomLayerText);
    m_settings.Use099 = use099;
    return SaveNetlistCompareSettings(m_settings);
}
