/*
 * Edits an MCM/LTCC stack-up as a plain list of layer indexes and writes it to the design's layer
 * sets only when Ok accepts it. OpenLTCCSetup creates the model, fills it through Open and hands
 * it to the dialog, so abandoned edits vanish with the model. Replace accepts only what Choices
 * offers, and Choices looks at the current rows, so each replacement changes what the other rows
 * may take next. Layer indexes count from 0 inside and are shown one higher.
 */
#include "shell/LtccSetup.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/LtccStackup.h"
#include "layers/NavigatorUpdates.h"
#include "shell/WindowDialogs.h"

const char* const kLtccStackupName = "MCM/LTCC_Stackup";
const char* const kLtccInvalidOnOkWarning =
    "Stackup not valid.\nCopper layers must alternate with NC or Insulator layers, beginning and ending with copper.";

namespace {

constexpr unsigned kLtccSetupWarning = 48;
constexpr unsigned kLtccSetupNote = 64;

}  // namespace

CLtccSetupModel::CLtccSetupModel(CLayerTable& design) : m_design(design) {}

void CLtccSetupModel::Open()
{
    m_rows.clear();
    m_cleared = false;
    const CLayerSetList* list = m_design.GetLayerSets();
    const CLayerSet* stored = list ? list->FindByKind(LSK_MCM) : nullptr;
    // An invalid stored set is passed over but left in the list; Ok is what removes it, so
    // cancelling the dialog keeps it.
    if (stored && stored->IsValid()) {
        m_rows = stored->members;
        return;
    }
    m_rows = ScanLayerTable(m_design);
    if (stored)
        ShowMessage(kLtccSetupWarning, "Warning", "Existing stackup not valid.\nCurrent layer table scanned.");
}

std::string CLtccSetupModel::LayerText(int layer) const
{
    // Index 0 reads "L1:" and the layer's name. An invalid index keeps its number and gets an
    // empty name.
    const CLayer* l = m_design.IsValidLayer(layer, false) ? m_design.GetLayer(layer) : nullptr;
    return "L" + std::to_string(layer + 1) + ":" + (l ? l->GetName() : "");
}

int CLtccSetupModel::LayerType(int layer) const
{
    const CLayer* l = m_design.IsValidLayer(layer, false) ? m_design.GetLayer(layer) : nullptr;
    // A type outside 0 to 19 is pulled to the nearer end, so 25 gives 19.
    return l ? std::clamp(l->Type, 0, 19) : LT_UNDEFINED;
}

std::string CLtccSetupModel::RowText(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    return LayerText(m_rows[static_cast<std::size_t>(row)]);
}

int CLtccSetupModel::RowType(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return LT_UNDEFINED;
    return LayerType(m_rows[static_cast<std::size_t>(row)]);
}

std::vector<int> CLtccSetupModel::Choices(int row) const
{
    std::vector<int> out;
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return out;
    const int own = m_rows[static_cast<std::size_t>(row)];
    const CLayer* ownLayer = m_design.IsValidLayer(own, false) ? m_design.GetLayer(own) : nullptr;
    // A row whose layer is gone counts as not copper, and its list then has no entry of its own at
    // the front.
    const bool copper = ownLayer && ownLayer->IsCopperLayer();
    if (ownLayer)
        out.push_back(own);
    for (int n = 0; n < m_design.GetCount(); ++n) {
        const CLayer* l = m_design.GetLayer(n);
        if (!l || n == own || !IsStackupType(l->Type, copper))
            continue;
        if (std::find(m_rows.begin(), m_rows.end(), n) != m_rows.end())
            continue;  // a layer stands in the stack-up once
        out.push_back(n);
    }
    return out;
}

bool CLtccSetupModel::Replace(int row, int layer)
{
    // A bad row gives an empty list here, so the search fails before m_rows is indexed.
    const std::vector<int> choices = Choices(row);
    if (std::find(choices.begin(), choices.end(), layer) == choices.end())
        return false;
    m_rows[static_cast<std::size_t>(row)] = layer;
    return true;
}

void CLtccSetupModel::ClearOrReset()
{
    if (!m_cleared) {
        m_rows.clear();
        m_cleared = true;
        return;
    }
    const std::vector<int> proposal = ScanLayerTable(m_design);
    // After a clear the list is empty and Replace cannot add rows, so the append yields just the
    // proposal.
    m_rows.insert(m_rows.end(), proposal.begin(), proposal.end());
    m_cleared = false;
}

bool CLtccSetupModel::Ok()
{
    CLayerSetList* list = m_design.GetLayerSets();
    if (!list)
        return false;
    // The candidate is built and checked before the stored set is touched, so a refusal leaves the
    // design as it was.
    auto set = std::make_unique<CLTCCLayerSet>(&m_design);
    for (int n : m_rows)
        set->AddLayer(n);
    // No rows at all skips the check: that is how a stack-up is deleted.
    if (!m_rows.empty() && !set->IsValid()) {
        ShowMessage(kLtccSetupWarning, "Warning", kLtccInvalidOnOkWarning);
        return false;
    }
    list->RemoveByKind(LSK_MCM);
    if (!m_rows.empty()) {
        set->name = StringId(kLtccStackupName);
        set->id = GetEnvironment().NextUniqueId(false);
        set->SyncIds(false);
        // release ends this function's ownership, so the name and ids are filled in before it.
        list->Add(set.release());
    }
    SetLayerSetsChanged(true);
    UpdateNavigatorLayerSets();
    GetDesignEnv().Modified = 1;
    return true;
}

bool OpenLTCCSetup(CLayerTable& design)
{
    // A drill set that exists but is not valid does not block the dialog.
    if (const CLayerSetList* list = design.GetLayerSets())
        if (const CLayerSet* drill = list->FindByKind(LSK_DRILL); drill && drill->IsValid()) {
            ShowMessage(kLtccSetupNote, "Note", "MCM/LTCC technology not compatible with Blind/Buried vias.");
            return false;
        }
    CLtccSetupModel model(design);
    model.Open();
    IWindowDialogs* dialogs = WindowDialogs();
    return dialogs && dialogs->ShowLtccSetup(model);
}
