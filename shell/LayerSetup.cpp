/*
 * Edits the layer table's slots directly between BeginLayerEdit in the constructor and one
 * CommitLayerEdit or CancelLayerEdit at the end. Cut rows live as copies in a buffer, and flags
 * and ids collected by Cut and Paste tell Ok which warnings and questions are due. Ok also
 * compares the ids of six layer types recorded at open with the present ones, to decide which part
 * links must be rebuilt. It asks everything before it changes parts or undo, so a refusal leaves
 * the dialog open with the edit intact. RunLayerSetup drives the model through the window and
 * refreshes the bars and view.
 */
#include "shell/LayerSetup.h"

#include <algorithm>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "commands/edit/LineList.h"
#include "commands/edit/Undo.h"
#include "layers/HoleCharts.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "layers/SelectToolTable.h"
#include "layers/Stackup.h"
#include "model/Highlights.h"
#include "netlist/NetlistCheck.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

const char* const kLayerSetupExternalNetWarning =
    "Extneral Net layer can't be deleted while NLC Analysis errors exist.\nDelete existing NLC Analysis errors and "
    "try again.";
const char* const kLayerSetupHoleChartWarning =
    "Drill and/or drawing layers referenced by Hole Charts can't be deleted while in use.\n\nDelete existing "
    "HoleChart(s) and try again.";

namespace {

// Styles handed to ShowMessage, followed by the two answers Ok compares with; any other answer
// counts as a refusal.
constexpr unsigned kSetupWarning = 48;
constexpr unsigned kSetupNote = 64;
constexpr unsigned kSetupYesNo = 36;
constexpr unsigned kSetupOkCancel = 33;
constexpr int kSetupYes = 6;
constexpr int kSetupOk = 1;
constexpr std::size_t kSetupNameLimit = 258;
// Top, Bottom, Paste Top, Paste Bot, Mask Top, Mask Bot.
constexpr int kSetupOpenTypes[6] = {LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT, LT_MASK_TOP, LT_MASK_BOT};

// Searches the stand-alone error lists first, then the passes of each run, and stops at the first
// NLC error. Null lists, passes and errors are skipped.
bool AnyNlcErrors()
{
    auto inList = [](const CAnalysisErrorList& list) {
        return std::any_of(list.Errors().begin(), list.Errors().end(),
                           [](const CAnalysisError* e) { return e && e->IsInGroup(AGT_NLC); });
    };
    const CAnalysisResults& r = AnalysisResults();
    for (const CAnalysisErrorList* list : r.lists)
        if (list && inList(*list))
            return true;
    for (const CAnalysisErrorRun* run : r.runs)
        for (const CAnalysisPass* pass : run->Passes())
            if (pass && inList(pass->Errors()))
                return true;
    return false;
}

// 0 stands for "no layer of this type", which Ok and ReassignPartLayerRefs test for.
uint32_t IdOfType(const CLayerTable& t, int type)
{
    const CLayer* l = t.FindLayerByType(type);
    return l ? l->ID : 0;
}

// Whether the parts' references to data of that type changed.
bool ReassignPartLayerRefs(CLayerTable& t, uint32_t recorded, int type)
{
    // recorded is the id at open, current the layer of that type now. With recorded 7 and current
    // 9, the links to 7 are cleared and the pads linked to 9; with no current layer they are only
    // cleared. Both cases return true.
    CLayer* current = t.FindLayerByType(type);
    // There was no such layer at open, so there are no old links to clear; a layer that has
    // appeared since is simply linked.
    if (recorded == 0) {
        if (!current)
            return false;
        t.LinkPartPads(current);
        return true;
    }
    if (!t.AnyPadLinked(type))
        return false;
    // The same layer still has the type, even if it moved to another row, so its links stay.
    if (current && current->ID == recorded)
        return false;
    t.ClearPartPadLinks(type, t.FindLayerById(recorded));
    if (current)
        t.LinkPartPads(current);
    return true;
}

}  // namespace

// The row count is taken once and stays fixed, so cut and paste only shift contents within these
// slots. The order of m_openIds follows kSetupOpenTypes, and Ok uses its indices directly: 0 top,
// 1 bottom, 2 and 3 paste, 4 and 5 mask.
CLayerSetupModel::CLayerSetupModel(CLayerTable& design) : m_design(design)
{
    m_design.BeginLayerEdit();
    m_count = m_design.GetCount();
    for (int i = 0; i < 6; ++i)
        m_openIds[i] = IdOfType(m_design, kSetupOpenTypes[i]);
}

// Covers a model that goes away without Ok or Cancel. m_done keeps a finished edit from being
// cancelled here, and FileOperationActive is cleared whichever way the dialog ended.
CLayerSetupModel::~CLayerSetupModel()
{
    FreeCut();
    if (!m_done && m_design.InLayerEdit())
        m_design.CancelLayerEdit();
    GetDesignEnv().FileOperationActive = 0;
}

// Each copy is marked borrowed before it is destroyed, so its destruction leaves item storage
// alone. Every place that empties the buffer goes through here.
void CLayerSetupModel::FreeCut()
{
    for (auto& l : m_cut)
        l->flags |= LF_BORROWED;
    m_cut.clear();
}

// The bounds check for the whole model: a row outside 0 to m_count - 1 gives null, which callers
// treat as nothing to do.
CLayer* CLayerSetupModel::RowLayer(int row) const
{
    return row >= 0 && row < m_count ? m_design.GetLayer(row) : nullptr;
}

std::string CLayerSetupModel::NameText(int row) const
{
    const CLayer* l = RowLayer(row);
    return l ? l->GetName() : "";
}

std::string CLayerSetupModel::TypeText(int row) const
{
    const CLayer* l = RowLayer(row);
    return l ? l->GetTypeName() : "";
}

bool CLayerSetupModel::IsVisible(int row) const
{
    const CLayer* l = RowLayer(row);
    return l && l->Visibility != 0;
}

// Clamping keeps the result within 1 to 20 for used layers: type 5 gives 6, type 25 gives 20. A
// row out of range shows the unused icon too.
int CLayerSetupModel::TypeIcon(int row) const
{
    const CLayer* l = RowLayer(row);
    if (!l || l->IsUnused())
        return 21;
    return 1 + std::clamp(l->Type, 0, 19);
}

// A click outside the selection, or with a single row selected, affects the clicked row alone.
bool CLayerSetupModel::Selects(const std::vector<int>& selected, int clicked) const
{
    return selected.size() > 1 && std::find(selected.begin(), selected.end(), clicked) != selected.end();
}

void CLayerSetupModel::ToggleVisibility(const std::vector<int>& selected, int clicked)
{
    if (!RowLayer(clicked))
        return;
    // Taken once from the clicked row before the loop, so mixed rows end up alike: with row 2
    // shown and row 3 hidden, a click on 2 hides both.
    const int value = IsVisible(clicked) ? 0 : 1;
    const std::vector<int> rows = Selects(selected, clicked) ? selected : std::vector<int>{clicked};
    for (int r : rows)
        if (CLayer* l = RowLayer(r))
            l->Visibility = value;
}

std::string CLayerSetupModel::NameForEditing(int row) const
{
    const CLayer* l = RowLayer(row);
    return l ? l->LyrName : "";
}

void CLayerSetupModel::SetName(int row, const std::string& text)
{
    // Text beyond kSetupNameLimit is dropped; shorter text passes whole.
    if (CLayer* l = RowLayer(row))
        l->SetLyrName(text.substr(0, kSetupNameLimit).c_str());
}

bool CLayerSetupModel::ChangeType(const std::vector<int>& selected, int clicked, int type)
{
    if (type < LT_TOP || type > LT_UNDEFINED || !RowLayer(clicked))
        return false;
    if (Selects(selected, clicked)) {
        // Rows change one at a time in selection order, and the first refusal ends the loop
        // without rolling back. An empty layer takes any type; only one with contents is asked
        // whether the change is possible.
        for (int r : selected) {
            CLayer* l = RowLayer(r);
            if (!l)
                continue;
            if (!l->IsEmpty(true) && !l->CanChangeTypeTo(type)) {
                ShowMessage(kSetupWarning, "Warning",
                            std::string("Layer types \"") + l->GetTypeName() + "\" -> \"" + LayerTypeName(type) +
                                "\" not compatible.");
                return false;
            }
            l->SetType(type, false);
            AskToolTable(*l, type);
        }
        return true;
    }
    CLayer* l = RowLayer(clicked);
    if (!l->IsEmpty(true) && !l->CanChangeTypeTo(type)) {
        ShowMessage(kSetupWarning, "Warning", "Layer types not compatible!");
        return false;
    }
    l->SetType(type, false);
    AskToolTable(*l, type);
    return true;
}

// Runs after the type is set, so closing the dialog without a choice keeps the NC type and leaves
// the layer's tool table as it was. A change of three selected rows to NC asks three times.
void CLayerSetupModel::AskToolTable(CLayer& layer, int type)
{
    if (type != LT_NC || m_design.ToolTables().empty())
        return;
    CSelectToolTableDialog dialog(m_design);
    if (dialog.DoModal() && dialog.Chosen())
        layer.SetNCToolTable(dialog.Chosen());
}

void CLayerSetupModel::SetColour(const std::vector<int>& selected, int clicked, bool flash, uint32_t colour)
{
    if (!RowLayer(clicked))
        return;
    const std::vector<int> rows = Selects(selected, clicked) ? selected : std::vector<int>{clicked};
    // The conditional yields the field itself, not a copy, so the assignment lands in FlashColor
    // or DrawColor.
    for (int r : rows)
        if (CLayer* l = RowLayer(r))
            (flash ? l->FlashColor : l->DrawColor) = colour;
}

std::string CLayerSetupModel::CommentsTitle(int row) const
{
    return "Edit G04 Comments - Layer " + std::to_string(row + 1);
}

bool CLayerSetupModel::EditComments(const std::vector<int>& selected)
{
    if (selected.size() != 1) {
        ShowMessage(kSetupNote, "Note", "Please select one layer first.");
        return false;
    }
    const CLayer* l = RowLayer(selected.front());
    if (!l)
        return false;
    std::vector<std::string> lines = l->GetComments();
    if (EditLineList(CommentsTitle(selected.front()), lines, false) < 0)
        return false;
    SetComments(selected.front(), lines);
    return true;
}

void CLayerSetupModel::SetComments(int row, const std::vector<std::string>& lines)
{
    CLayer* l = RowLayer(row);
    if (!l)
        return;
    // The lines replace the old ones as a whole; without the clearing they would be added after
    // them. The layer is marked modified even if the text is the same.
    l->ClearComments();
    for (const std::string& line : lines)
        l->AddComment(line);
    l->modified = 1;
}

// True means the caller must stop. At most one warning appears, External Net first, and that one
// only while NLC errors exist at this moment.
bool CLayerSetupModel::CutWarning(bool externalNet, bool holeChart) const
{
    if (externalNet && AnyNlcErrors()) {
        ShowMessage(kSetupWarning, "Warning", kLayerSetupExternalNetWarning);
        return true;
    }
    if (holeChart) {
        ShowMessage(kSetupWarning, "Warning", kLayerSetupHoleChartWarning);
        return true;
    }
    return false;
}

bool CLayerSetupModel::Cut(std::vector<int> selected)
{
    // The steps below need ascending, unique, valid rows: a duplicate would remove a second layer,
    // the one that moved up into the slot.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    selected.erase(std::remove_if(selected.begin(), selected.end(), [this](int r) { return !RowLayer(r); }),
                   selected.end());
    if (selected.empty()) {
        ShowMessage(kSetupNote, "Note", "Please select layer(s) first.");
        return false;
    }
    // A new cut drops the layers of a pending one, so their warnings come first, before any row is
    // touched. m_cutDiscarded makes Ok ask about the loss, and the ids let Paste see whether a
    // hole chart still uses a dropped layer.
    if (CutPending()) {
        bool external = false, chart = false;
        for (const auto& l : m_cut) {
            external = external || l->Type == LT_EXTERNAL_NET;
            chart = chart || HoleCharts().UsesLayer(l->ID);
        }
        if (CutWarning(external, chart))
            return false;
        m_cutDiscarded = true;
        for (const auto& l : m_cut)
            m_discardedIds.push_back(l->ID);
        FreeCut();
    }
    for (int r : selected) {
        const CLayer* l = RowLayer(r);
        if (l->Type == LT_EXTERNAL_NET)
            m_cutHasExternalNet = true;
        if (HoleCharts().UsesLayer(l->ID))
            m_cutHasHoleChartLayer = true;
    }
    // All copies are made before any row shifts, since shifting overwrites the slots. They keep
    // ascending order, which is the order Paste puts them back in.
    for (int r : selected) {
        auto copy = std::make_unique<CLayer>(0, &m_design, r);
        copy->Assign(*RowLayer(r));
        m_cut.push_back(std::move(copy));
    }
    // Going from the highest row down keeps the lower row numbers valid. Cutting rows 1 and 3 of A
    // B C D E gives A B C E and an empty row, then A C E and two empty rows.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        for (int k = *it; k + 1 < m_count; ++k)
            RowLayer(k)->Assign(*RowLayer(k + 1));
        RowLayer(m_count - 1)->Reset(false);
    }
    m_focusRow = selected.front();
    return true;
}

bool CLayerSetupModel::PasteBelowEnabled(const std::vector<int>& selected) const
{
    // Nothing lies below the last row. With no row or several selected it stays enabled, and Paste
    // answers with its note.
    return CutPending() && !(selected.size() == 1 && selected.front() == m_count - 1);
}

bool CLayerSetupModel::Paste(const std::vector<int>& selected, bool below)
{
    if (!CutPending())
        return false;
    if (selected.size() != 1 || !RowLayer(selected.front())) {
        ShowMessage(kSetupNote, "Note", "Please select one layer first.");
        return false;
    }
    const int target = selected.front() + (below ? 1 : 0);
    const int n = static_cast<int>(m_cut.size());
    // The whole block must end within the slots: with 10 rows and 3 cut layers, target may be at
    // most 7.
    if (target > m_count - n) {
        ShowMessage(kSetupWarning, "Warning", "Not enough room to paste at that location.");
        return false;
    }
    // Moves from the bottom up so that no row is overwritten before it has been copied on. With 10
    // rows, 3 cut layers and target 4, rows 6, 5 and 4 go to 9, 8 and 7.
    for (int k = m_count - n - 1; k >= target; --k)
        RowLayer(k + n)->Assign(*RowLayer(k));
    for (int i = 0; i < n; ++i) {
        RowLayer(target + i)->Assign(*m_cut[static_cast<std::size_t>(i)]);
        if (m_cut[static_cast<std::size_t>(i)]->Type == LT_EXTERNAL_NET)
            m_cutHasExternalNet = false;
    }
    // The layers gone for good are those of discarded cuts.
    if (std::none_of(m_discardedIds.begin(), m_discardedIds.end(),
                     [](uint32_t id) { return HoleCharts().UsesLayer(id); }))
        m_cutHasHoleChartLayer = false;
    // Emptying the buffer means the same layers can't be pasted twice, and Ok no longer counts
    // them as cut.
    FreeCut();
    m_focusRow = target;
    return true;
}

bool CLayerSetupModel::Ok()
{
    bool undoReset = false;
    // A cut that was pasted back, with none discarded before it, needs no question.
    if (CutPending() || m_cutDiscarded) {
        if (CutWarning(m_cutHasExternalNet, m_cutHasHoleChartLayer))
            return false;
        const bool undoOn = GetDesignEnv().Undo != 0;
        const char* question = undoOn ? "One or more layers have been Cut and not Pasted\nThis change can NOT be "
                                        "un-done!\nAll existing UNDO information will be lost!\n\nRemove layer(s) "
                                        "from memory?"
                                      : "One or more layers have been Cut and not Pasted\nRemove layer(s) from memory?";
        if (ShowMessage(kSetupYesNo, "Confirm", question) != kSetupYes)
            return false;
        // Reset only once nothing more can keep the dialog open.
        undoReset = undoOn;
    }
    // A side counts as redefined only if it had its layer at open, has parts, and the layer found
    // now differs or is gone (id 0).
    const bool topRedefined = m_openIds[0] != 0 && m_design.AnyPartOnSide(true) &&
                              IdOfType(m_design, LT_TOP) != m_openIds[0];
    const bool bottomRedefined = m_openIds[1] != 0 && m_design.AnyPartOnSide(false) &&
                                 IdOfType(m_design, LT_BOTTOM) != m_openIds[1];
    int removed = 0, changed = 0;
    for (int i = 2; i < 6; ++i) {
        const int type = kSetupOpenTypes[i];
        const bool top = type == LT_PASTE_TOP || type == LT_MASK_TOP;
        // A redefined side is left out because its parts are unassociated as a whole below. Types
        // that had no layer at open or have no linked pads need no question either.
        if ((top ? topRedefined : bottomRedefined) || m_openIds[i] == 0 || !m_design.AnyPadLinked(type))
            continue;
        const uint32_t now = IdOfType(m_design, type);
        if (now == 0)
            ++removed;
        else if (now != m_openIds[i])
            ++changed;
    }
    // Only the first matching case is asked, from the widest effect to the smallest; null means no
    // part is affected.
    const char* partsQuestion = nullptr;
    if (topRedefined && bottomRedefined)
        partsQuestion = "The top and bottom layer have been redefined, all existing parts will be unassociated.";
    else if (topRedefined)
        partsQuestion = "The top layer has been redefined, all existing THD parts and any SMD parts on the top will be "
                        "unassociated.";
    else if (bottomRedefined)
        partsQuestion = "The bottom layer has been redefined, all existing THD parts and any SMD parts on the bottom "
                        "will be unassociated.";
    else if (removed >= 2)
        partsQuestion = "Paste/Mask layers have been redefined, referances to data on those layers will be removed "
                        "from parts.";
    else if (removed == 1)
        partsQuestion = "A Paste or Mask layer has been redefined, referances to data on that layer will be removed "
                        "from parts.";
    else if (changed >= 2)
        partsQuestion = "Paste/Mask layers have been redefined, referances to data on paste/mask layers will be "
                        "updated in the parts.";
    else if (changed == 1)
        partsQuestion = "A Paste or Mask layer has been redefined, referances to paste/mask data be updated in the "
                        "parts.";
    // Until here neither parts nor undo have been touched, so returning leaves the user free to go
    // on editing.
    if (partsQuestion && ShowMessage(kSetupOkCancel, "Confirm", partsQuestion) != kSetupOk)
        return false;
    if (undoReset)
        ResetUndo();

    bool partsChanged = false;
    if (topRedefined) {
        m_design.AssociatePartsOnSide(true, false);
    } else {
        partsChanged = ReassignPartLayerRefs(m_design, m_openIds[4], LT_MASK_TOP);
        // The call stands left of the || so that it runs even when partsChanged is already true;
        // the other way round it would be skipped.
        partsChanged = ReassignPartLayerRefs(m_design, m_openIds[2], LT_PASTE_TOP) || partsChanged;
    }
    if (bottomRedefined) {
        m_design.AssociatePartsOnSide(false, false);
        UpdateNavigatorPartsAndNets();
    } else {
        partsChanged = ReassignPartLayerRefs(m_design, m_openIds[5], LT_MASK_BOT) || partsChanged;
        partsChanged = ReassignPartLayerRefs(m_design, m_openIds[3], LT_PASTE_BOT) || partsChanged;
        // The parts and nets are refreshed once at most: here, or in the branch above when the
        // bottom was redefined.
        if (topRedefined || partsChanged)
            UpdateNavigatorPartsAndNets();
    }
    FreeCut();
    m_design.CommitLayerEdit();
    // From here on neither Cancel nor the destructor cancels the edit.
    m_done = true;
    // Highlight procedures may hold layers that moved or went.
    Highlights().ClearHighlightProcs();
    if (CLayerSetList* sets = m_design.GetLayerSets())
        sets->BuildCompositeSets(true);
    // Only marks the netlist out of step when the layers no longer match it.
    EnsureNetlist(m_design, 0, false, 0, true);
    UpdateNavigatorLayers();
    UpdateNavigatorLayerSets();
    UpdateNavigatorComposites();
    UpdateNavigatorEmbeddedPassives();
    UpdateNavigatorToolTables();
    GetDesignEnv().Modified = 1;
    return true;
}

// After Ok or an earlier Cancel, m_done is set and the table is left alone.
void CLayerSetupModel::Cancel()
{
    FreeCut();
    if (!m_done && m_design.InLayerEdit())
        m_design.CancelLayerEdit();
    m_done = true;
}

// A missing window and a dialog not confirmed end alike, with the edit cancelled. After OK the
// model lives until the return, so its destructor runs after the redraw.
bool RunLayerSetup(CLayerTable& design)
{
    CLayerSetupModel model(design);
    IWindowDialogs* dialogs = WindowDialogs();
    if (!dialogs || !dialogs->ShowLayerSetup(model)) {
        model.Cancel();
        return false;
    }
    LayerBarChanged();
    ColorBarChanged(true);
    AutoRedraw();
    return true;
}
