/*
 * Holds the state behind the layer set dialog: a tree of sets with their layers and a list of
 * layers to drag from. Open fills both from the design, the drag and naming methods change only
 * this copy, and Ok writes the result into the staging object. RunLayerSetSetupMode then applies
 * the staging to the design, or clears it on cancel. Normal, drill and panel modes share the code
 * but differ in which sets and layers they show and in whether a layer may sit in several sets.
 */
#include "shell/LayerSetSetup.h"

#include <algorithm>
#include <cstddef>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "core/AsciiText.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerSetStaging.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "shell/WindowDialogs.h"

const char* const kMcmExcludesBlindBuriedNote = "Blind/Buried vias not compatible with MCM/LTCC technology.";

namespace {

constexpr unsigned kSetSetupWarning = 48;
constexpr unsigned kSetSetupNote = 64;
constexpr std::size_t kSetNameMax = 80;
// Rule of the bounded "ask until OK": a name refused this often ends the naming.
constexpr int kSetNameTries = 100;

int SetSetupKindOfMode(int mode)
{
    return mode == CLayerSetStaging::kDrill ? LSK_DRILL : (mode == CLayerSetStaging::kPanel ? LSK_PANEL : LSK_NORMAL);
}

// Removes whitespace inside the name as well as at its ends: "Top Copper" becomes "TopCopper".
std::string SetNameWithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
            out += c;
    return out;
}

}  // namespace

// Serves the normal and drill modes only. Any other mode, panel included, becomes normal, since
// panel mode needs the owner that the other constructor takes.
CLayerSetSetupModel::CLayerSetSetupModel(CLayerTable& design, CLayerSetStaging& staging, int mode)
    : m_design(design), m_staging(staging), m_mode(mode == CLayerSetStaging::kDrill ? mode : CLayerSetStaging::kNormal)
{
    m_staging.Reset(m_mode);
    m_colourBarSwitch = GetDesignEnv().ColorBarControlsLayerSets != 0;
}

// Always panel mode. The owner points to the name of the panel's own set; it is kept as a pointer
// because Ok may write to it, so it must outlive the model.
CLayerSetSetupModel::CLayerSetSetupModel(CLayerTable& design, CLayerSetStaging& staging, bool createAtOnce,
                                         STRID* owner)
    : m_design(design), m_staging(staging), m_mode(CLayerSetStaging::kPanel), m_createAtOnce(createAtOnce),
      m_owner(owner)
{
    m_staging.Reset(m_mode, owner);
    m_colourBarSwitch = GetDesignEnv().ColorBarControlsLayerSets != 0;
}

std::string CLayerSetSetupModel::Caption() const
{
    if (m_mode == CLayerSetStaging::kDrill)
        return "Layer Set Setup for Blind/Buried Vias";
    if (m_mode == CLayerSetStaging::kPanel)
        return "Layer Set Setup for Virtual Panels";
    return "Layer Set Setup";
}

bool CLayerSetSetupModel::Open()
{
    m_staging.Clear();
    FillTree();
    FillList();
    m_opened = true;
    if (m_createAtOnce) {
        NewLayerSet();
        // Fails only if the tree is still empty: cancelling the name prompt does no harm when the
        // owner's set is already there.
        if (m_sets.empty())
            return false;
    }
    return true;
}

void CLayerSetSetupModel::FillTree()
{
    m_sets.clear();
    const CLayerSetList* list = m_design.GetLayerSets();
    if (!list)
        return;
    const int kind = SetSetupKindOfMode(m_mode);
    for (int i = 0; i < list->GetCount(); ++i) {
        const CLayerSet* set = list->GetAt(i);
        if (!set || set->kind != kind)
            continue;
        // Panel mode shows only the set that the owner names; without an owner the tree stays
        // empty.
        if (m_mode == CLayerSetStaging::kPanel && (!m_owner || set->name != *m_owner))
            continue;
        SetNode node;
        node.name = set->GetNameText();
        // The drill layer of a drill set is put in front of the members, so it is the first child
        // in the tree.
        if (const auto* drill = dynamic_cast<const CDrillLayerSet*>(set))
            if (m_design.IsValidLayer(drill->drillLayer, false))
                node.layers.push_back(drill->drillLayer);
        for (int n : set->members)
            if (m_design.IsValidLayer(n, false))
                node.layers.push_back(n);
        m_sets.push_back(std::move(node));
    }
}

void CLayerSetSetupModel::FillList()
{
    m_list.clear();
    // One flag per layer, set for members of any panel set and not just the owner's, so that a
    // layer already used by another panel is not offered again. The validity test keeps stale
    // member numbers from indexing past the end.
    std::vector<char> inPanelSet(static_cast<std::size_t>(m_design.GetCount()), 0);
    if (m_mode == CLayerSetStaging::kPanel)
        if (const CLayerSetList* list = m_design.GetLayerSets())
            for (int i = 0; i < list->GetCount(); ++i)
                if (const CLayerSet* set = list->GetAt(i); set && set->kind == LSK_PANEL)
                    for (int n : set->members)
                        if (m_design.IsValidLayer(n, false))
                            inPanelSet[static_cast<std::size_t>(n)] = 1;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        const CLayer* l = m_design.GetLayer(n);
        if (!l)
            continue;
        // Drill sets can be built only from NC and copper layers, so nothing else is offered.
        if (m_mode == CLayerSetStaging::kDrill && !(l->Type == LT_NC || l->IsCopperLayer()))
            continue;
        if (m_mode == CLayerSetStaging::kPanel && inPanelSet[static_cast<std::size_t>(n)])
            continue;
        m_list.push_back(n);
    }
}

std::string CLayerSetSetupModel::LayerText(int layer) const
{
    const CLayer* l = m_design.IsValidLayer(layer, false) ? m_design.GetLayer(layer) : nullptr;
    // Layers count from 0 inside and from 1 on screen: index 0 shows as "1 " and its name. An
    // invalid index still gives its number, with no name.
    return std::to_string(layer + 1) + " " + (l ? l->GetName() : "");
}

std::string CLayerSetSetupModel::TypeText(int layer) const
{
    const CLayer* l = m_design.IsValidLayer(layer, false) ? m_design.GetLayer(layer) : nullptr;
    return l ? l->GetTypeName() : "";
}

int CLayerSetSetupModel::LayerIcon(int layer) const
{
    const CLayer* l = m_design.IsValidLayer(layer, false) ? m_design.GetLayer(layer) : nullptr;
    // Layer icons start at image 2. The type is held to 0 to 19, so a layer's icon lies between 2
    // and 21.
    return 2 + (l ? std::clamp(l->Type, 0, 19) : LT_UNDEFINED);
}

bool CLayerSetSetupModel::IsLayer(TreeItem item) const
{
    return item.set >= 0 && item.set < static_cast<int>(m_sets.size()) && item.child >= 0 &&
           item.child < static_cast<int>(m_sets[static_cast<std::size_t>(item.set)].layers.size());
}

// Asks for a name until one is usable. A cancel or a name of blanks alone ends it with false, and
// a name already in the tree, compared without regard to case, asks again.
bool CLayerSetSetupModel::NewLayerSet()
{
    for (int tries = 0; tries < kSetNameTries; ++tries) {
        const auto answer = PromptForString("New Layer Set Name", "New Layer Set Name", {}, kSetNameMax);
        if (!answer)
            return false;
        const std::string name = SetNameWithoutBlanks(*answer);
        if (name.empty())
            return false;
        const bool inTree = std::any_of(m_sets.begin(), m_sets.end(),
                                        [&](const SetNode& s) { return SameNoCase(s.name, name); });
        if (inTree) {
            ShowMessage(kSetSetupWarning, "Warning", "Layer Set \"" + name + "\" already exists.");
            continue;
        }
        if (const CLayerSetList* list = m_design.GetLayerSets())
            if (const CLayerSet* set = list->FindByName(name.c_str()); set && set->kind != SetSetupKindOfMode(m_mode)) {
                ShowMessage(kSetSetupWarning, "Warning", "Layer Set name \"" + name + "\" already in use.");
                return false;
            }
        m_sets.push_back({name, {}});
        return true;
    }
    return false;
}

void CLayerSetSetupModel::DeleteLayerSet()
{
    if (!IsSet(m_selected))
        return;
    m_sets.erase(m_sets.begin() + m_selected.set);
    m_selected = {};
}

// Puts the layer before the given position and returns where it ended up; a negative or too large
// position means the end. A set never holds a layer twice, so an earlier entry is removed first,
// and the position drops by one if that entry stood before it. With layers 4, 7, 9, inserting 4
// before position 2 gives 7, 4, 9 and returns 1.
int CLayerSetSetupModel::InsertOnce(int set, int before, int layer)
{
    auto& layers = m_sets[static_cast<std::size_t>(set)].layers;
    if (before < 0 || before > static_cast<int>(layers.size()))
        before = static_cast<int>(layers.size());
    const auto held = std::find(layers.begin(), layers.end(), layer);
    if (held != layers.end()) {
        if (held - layers.begin() < before)
            --before;
        layers.erase(held);
    }
    layers.insert(layers.begin() + before, layer);
    return before;
}

bool CLayerSetSetupModel::DropListOnTree(int listRow, TreeItem target)
{
    if (listRow < 0 || listRow >= static_cast<int>(m_list.size()))
        return false;
    if (!IsSet(target) && !IsLayer(target))
        return false;
    const int layer = m_list[static_cast<std::size_t>(listRow)];
    const int at = InsertOnce(target.set, target.child, layer);
    m_selected = {target.set, at};
    // In panel mode a layer belongs to one set at most, so it leaves the list. In the other modes
    // it stays and can be dropped into further sets.
    if (m_mode == CLayerSetStaging::kPanel)
        m_list.erase(m_list.begin() + listRow);
    return true;
}

bool CLayerSetSetupModel::MoveInTree(TreeItem from, TreeItem target)
{
    if (!IsLayer(from) || (!IsSet(target) && !IsLayer(target)))
        return false;
    auto& source = m_sets[static_cast<std::size_t>(from.set)].layers;
    const int layer = source[static_cast<std::size_t>(from.child)];
    int before = target.child;
    source.erase(source.begin() + from.child);
    // Taking the layer out shifts the later ones down. Moving child 0 of A, B, C, D before child 2
    // leaves B, C, D and a target of 1, which gives B, A, C, D.
    if (target.set == from.set && before > from.child)
        --before;
    const int at = InsertOnce(target.set, before, layer);
    m_selected = {target.set, at};
    return true;
}

bool CLayerSetSetupModel::DropTreeOnList(TreeItem from)
{
    if (!IsLayer(from))
        return false;
    auto& source = m_sets[static_cast<std::size_t>(from.set)].layers;
    const int layer = source[static_cast<std::size_t>(from.child)];
    source.erase(source.begin() + from.child);
    m_selected = {};
    m_selectedListRow = -1;
    if (m_mode == CLayerSetStaging::kPanel && std::find(m_list.begin(), m_list.end(), layer) == m_list.end()) {
        // The list is in ascending layer order, as FillList built it, so a binary search finds the
        // place: 5 returns to 1, 4, 6 at row 2. In the other modes the layer never left the list.
        const auto at = std::lower_bound(m_list.begin(), m_list.end(), layer);
        m_selectedListRow = static_cast<int>(at - m_list.begin());
        m_list.insert(at, layer);
    }
    return true;
}

// Writes the tree into the staging, not into the design. The colour bar switch is the exception
// and goes straight to the design's environment.
void CLayerSetSetupModel::Ok()
{
    for (const SetNode& node : m_sets) {
        CLayerSet* set = m_staging.FindOrCreate(m_design, node.name.c_str());
        if (!set)
            continue;
        // An owner without a set yet takes the name of the first set written here; an owner that
        // already has one keeps it.
        if (m_mode == CLayerSetStaging::kPanel && m_owner && *m_owner == 0)
            *m_owner = set->name;
        for (int n : node.layers)
            set->AddLayer(n);
        // Members are sorted after the adding, so the order shown in the tree is not the order
        // kept.
        set->SortMembers();
    }
    GetDesignEnv().ColorBarControlsLayerSets = m_colourBarSwitch ? 1 : 0;
}

namespace {

bool RunLayerSetSetupMode(CLayerTable& design, int mode)
{
    CLayerSetStaging& staging = LayerSetStaging();
    CLayerSetSetupModel model(design, staging, mode);
    IWindowDialogs* dialogs = WindowDialogs();
    // Open must come first, as it clears the staging and fills the model. The staging is filled
    // only by the model's Ok, so the dialog has to call it before it returns true, or Apply would
    // work from an empty staging.
    if (!model.Open() || !dialogs || !dialogs->ShowLayerSetSetup(model)) {
        staging.Clear();
        return false;
    }
    staging.Apply(design, mode == CLayerSetStaging::kDrill ? LSK_DRILL : LSK_NORMAL);
    ColorBarChanged(true);
    return true;
}

}  // namespace

bool OpenLayerSetSetup(CLayerTable& design) { return RunLayerSetSetupMode(design, CLayerSetStaging::kNormal); }

bool OpenDrillLayerSetSetup(CLayerTable& design)
{
    // A valid MCM set rules out blind and buried vias, so the user gets a note and the dialog does
    // not open.
    if (const CLayerSetList* list = design.GetLayerSets())
        if (const CLayerSet* mcm = list->FindByKind(LSK_MCM); mcm && mcm->IsValid()) {
            ShowMessage(kSetSetupNote, "Note", kMcmExcludesBlindBuriedNote);
            return false;
        }
    return RunLayerSetSetupMode(design, CLayerSetStaging::kDrill);
}
