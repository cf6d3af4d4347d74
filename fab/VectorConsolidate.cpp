/*
 * Joins the vector items of chosen layers and reports how far their item counts fell. The dialog
 * keeps its fields apart from the session settings until Accept, and turns the layer text into
 * indexes through ConsolidateLayerList. ConsolidateVectoredItems then walks the layer table, has
 * ConsolidateLayerVectors join one layer at a time, and averages the percentages for the log and
 * the note. The joining runs inside one undo frame that is closed before the summary is shown.
 */
#include "fab/VectorConsolidate.h"

#include <cctype>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

// The null test lets callers hand over the result of GetLayer unchecked.
bool ConsolidateCandidate(const CLayer* l)
{
    return l && l->Type != LT_NC && l->Type != LT_EXTERNAL_NET && !l->IsEmpty(true);
}

// Closed as "Reduce Vector Count" on every way out.
class CReduceVectorFrame {
public:
    CReduceVectorFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CReduceVectorFrame() { UndoRecorder().EndUndoFrame("Reduce Vector Count"); }
    // A copy would end the same undo frame a second time when it is destroyed.
    CReduceVectorFrame(const CReduceVectorFrame&) = delete;
    CReduceVectorFrame& operator=(const CReduceVectorFrame&) = delete;
};

}  // namespace

tagCONSOLIDATEVECTORED& ConsolidateSettings()
{
    static CSessionValue<tagCONSOLIDATEVECTORED> settings(SessionTier::Domain, "fab.consolidateVectored");
    return *settings;
}

std::vector<int> ConsolidateLayerList(const CLayerTable& table, std::string_view text)
{
    size_t at = 0;
    // The cast matters: isspace and isdigit are undefined for negative char values, which bytes
    // above 127 can be.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    // The start value "0 All With Data" reads as every layer with data: layer 0 is no layer.
    const bool all = at < text.size() && text[at] == '0' &&
        (at + 1 == text.size() || !std::isdigit(static_cast<unsigned char>(text[at + 1])));
    // So "0 All" and a bare "0" mean every candidate, while "05" has a digit after the zero and
    // goes to the range parser.
    std::vector<int> out;
    if (all) {
        for (int n = 0; n < table.GetCount(); ++n)
            if (ConsolidateCandidate(table.GetLayer(n)))
                out.push_back(n);
        return out;
    }
    for (int n : LayerListFromText(text, table, true, 0))
        if (ConsolidateCandidate(table.GetLayer(n)))
            out.push_back(n);
    return out;
}

double ConsolidateLayerVectors(CLayerTable& table, int layer, int tolerance, bool combine)
{
    CLayer* l = table.GetLayer(layer);
    if (!l)
        return 0.0;
    const double r = l->BuildPolylines(tolerance, combine, LayerProgress(), 100);
    char line[400];
    // The log counts layers from 1, so index 0 appears as L1.
    std::snprintf(line, sizeof line, "L%d:%s item count reduced by %.0lf%%.", layer + 1, l->GetName(), r);
    AddLogLine(line, LOG_INFORMATION);
    return r;
}

tagCONSOLIDATERUN ConsolidateVectoredItems(CLayerTable& table, const std::vector<int>& layers, int tolerance,
                                           bool combine)
{
    tagCONSOLIDATERUN run;
    AddTimedLogLine("Begin Vectored Item Consolidation", LOG_INFORMATION);
    double sum = 0.0;
    {
        // The inner block closes the undo frame before the message box below opens, and also when
        // a join throws.
        CReduceVectorFrame frame;
        // Walking the table and not the list gives table order, and an index listed twice is still
        // joined and counted once.
        for (int n = 0; n < table.GetCount(); ++n) {
            CLayer* l = table.GetLayer(n);
            if (!l || l == table.GetWorkLayer() || l->IsNCLayer())
                continue;
            bool listed = false;
            for (int k : layers)
                listed = listed || k == n;
            if (!listed)
                continue;
            sum += ConsolidateLayerVectors(table, n, tolerance, combine);
            ++run.layers;
        }
    }
    // A plain mean over layers, whatever their item counts: 40% and 20% give 30%. No processed
    // layer gives 0 and avoids the division by zero.
    run.average = run.layers ? sum / run.layers : 0.0;
    char text[200];
    std::snprintf(text, sizeof text, "Average data item reduction in %d layers processed: %0.lf%%.", run.layers,
                  run.average);
    run.summary = text;
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconInformation, "Note", run.summary);
    AddLogLine(run.summary, LOG_INFORMATION);
    AddTimedLogLine("End Vectored Item Consolidation", LOG_INFORMATION);
    return run;
}

CConsolidateVectoredItemsDialog::CConsolidateVectoredItemsDialog(CLayerTable& table,
                                                                 std::optional<std::string> fixedLayers)
    : m_table(table)
{
    // The shared setting changes already here, before OK, so Open shows the caller's layers.
    if (fixedLayers) {
        ConsolidateSettings().layers = *fixedLayers;
        layersEnabled = false;
    }
}

void CConsolidateVectoredItemsDialog::Open()
{
    const tagCONSOLIDATEVECTORED& s = ConsolidateSettings();
    layers = s.layers;
    tolerance = FormatCoord(s.tolerance);
    combine = s.combine;
}

std::vector<int> CConsolidateVectoredItemsDialog::PickSelection() const
{
    return ConsolidateLayerList(m_table, layers);
}

void CConsolidateVectoredItemsDialog::LayersPicked(const std::vector<int>& picked)
{
    layers = LayerIndexListToText(picked, m_table.GetCount());
}

void CConsolidateVectoredItemsDialog::Accept()
{
    tagCONSOLIDATEVECTORED& s = ConsolidateSettings();
    if (layersEnabled)
        s.layers = layers;
    double value = 0;
    int db = 0;
    // Text that is no number, does not convert or is negative leaves the stored tolerance as it
    // was; 0 is accepted.
    if (ParseNumber(tolerance, value) &&
        ToDbUnitsChecked(value, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, db) && db >= 0)
        s.tolerance = db;
    s.combine = combine;
}
