/*
 * Holds the state behind the design-rule dialog: the passes, their layers, the tree of checks with
 * its value editor, and the buttons that write everything to the analysis setup. Pass edits go
 * straight into the live setup after the constructor has saved a copy; Cancel restores that copy,
 * Run and Close discard it. The setup's current pass decides what the lists show, and tree rows
 * find their check by type. After a change of pass, layers or drill layer, availability is worked
 * out first and the tree is built from it. Marks live in the rows too, so StoreMarks must run
 * before the current pass changes.
 */
#include "analysis/DrcDialog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/RuleFile.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/WindowPlacement.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kPlacementSection = "Settings";
constexpr const char* kPosEntry = "DrcDialogPos";
constexpr const char* kPassColumnsEntry = "DrcPass Columns";
constexpr const char* kLayerColumnsEntry = "DrcLayerList Columns";
constexpr const char* kCheckColumnsEntry = "DrcCheckList Columns";
// Menu ids count per popup, so kMenuNoLimit can share the value 1 with kMenuCheckAll. Ids within
// one popup must differ.
constexpr int kMenuCheckAll = 1;
constexpr int kMenuUncheckAll = 2;
constexpr int kMenuNoLimit = 1;

PopupMenuEntry DrcMenuEntry(int id, const char* text, bool checked = false)
{
    PopupMenuEntry e;
    e.id = id;
    e.text = text;
    e.checked = checked;
    return e;
}

// "Check All" or "Un-check All" through the UI port: 1 or 0, -1 for neither.
int DrcCheckAllMenu(CPoint at)
{
    PopupMenuRequest request;
    request.entries = {DrcMenuEntry(kMenuCheckAll, "Check All"), DrcMenuEntry(kMenuUncheckAll, "Un-check All")};
    request.at = at;
    const int choice = UiPort().PopupMenu(request);
    return choice == kMenuCheckAll ? 1 : choice == kMenuUncheckAll ? 0 : -1;
}

// Gives the lowest layer number of the type, counted from 0, or -1 when the table is null or has
// no such layer.
int DrcFirstOfType(const CLayerTable* table, int type)
{
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (const CLayer* l = table->GetLayer(n); l && l->Type == type)
            return n;
    return -1;
}

bool DrcHasType(const CLayerTable* table, int type) { return DrcFirstOfType(table, type) >= 0; }

// Any number outside the table, such as the -1 of an unset layer, gives type -1, so callers need
// no range check of their own.
int DrcLayerType(const CLayerTable* table, int n)
{
    const CLayer* l = table && n >= 0 && n < table->GetCount() ? table->GetLayer(n) : nullptr;
    return l ? l->Type : -1;
}

// A whole decimal number (blanks around it allowed); nothing for anything else.
std::optional<int> DrcParseNumber(const std::string& text)
{
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::nullopt;
    size_t e = text.find_last_not_of(" \t") + 1;
    int v = 0;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    // from_chars reports overflow as an error and takes a leading minus but no plus. Comparing p
    // with last refuses text such as "12a", of which it would otherwise accept the 12.
    auto [p, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || p != last)
        return std::nullopt;
    return v;
}

// The row's label: type 108 shows its purpose rather than its registry name.
std::string DrcCheckRowName(const CAnalysisCheck& c)
{
    if (c.GetCheckType() == 108)
        return "Pad Probe Validation";
    return c.GetName();
}

}  // namespace

// Lays the data into the mask: '#' and 'A' take the next data character, or a blank once the data
// runs out, and a backslash makes the next mask character literal. Mask "##.#" with data "125"
// gives "12.5", and with "12" it gives "12" followed by a point and a blank.
std::string MaskedEditText(const std::string& mask, const std::string& data)
{
    std::string out;
    size_t d = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == '\\' && i + 1 < mask.size())
            out += mask[++i];
        else if (c == '#' || c == 'A')
            out += d < data.size() ? data[d++] : ' ';
        else
            out += c;
    }
    return out;
}

// Sets which checks the pass can run. Everything is switched on first and the rules below then
// switch checks off, so a check named by several rules needs all of them satisfied. Without the
// reset, checks switched off by an earlier call would stay off after a layer is added.
void ComputeCheckAvailability(CAnalysisPass& pass, const CLayerTable* table, const tagCHECKAVAILABILITY& facts)
{
    pass.MakeAllApplicable();
    auto off = [&pass](std::initializer_list<int> types) {
        for (int t : types)
            pass.SetCheckApplicable(t, false);
    };
    auto offRange = [&pass](int first, int last) {
        for (int t = first; t <= last; ++t)
            pass.SetCheckApplicable(t, false);
    };
    // The n >= 0 test matters because DrcFirstOfType gives -1 for a layer type the design lacks.
    const auto inPass = [&pass](int n) {
        return n >= 0 && std::find(pass.layers.begin(), pass.layers.end(), n) != pass.layers.end();
    };
    // These three facts come from the layers chosen in the pass, not from the whole table. A pass
    // without layers leaves all three false.
    bool anyCopper = false, anyPlaneNeg = false, anyPassive = false;
    for (int n : pass.layers) {
        const int type = DrcLayerType(table, n);
        anyCopper = anyCopper || IsCopperType(type);
        anyPlaneNeg = anyPlaneNeg || type == LT_PLANE_NEG;
        anyPassive = anyPassive || IsPassiveType(type);
    }
    const int top = DrcFirstOfType(table, LT_TOP);
    const int bottom = DrcFirstOfType(table, LT_BOTTOM);
    const bool topIn = inPass(top), bottomIn = inPass(bottom);
    // Border, mask and silkscreen need only exist in the table, whereas the top and bottom rules
    // ask whether the layer is in the pass.
    const bool border = DrcHasType(table, LT_BORDER);
    const bool maskTop = DrcHasType(table, LT_MASK_TOP), maskBot = DrcHasType(table, LT_MASK_BOT);
    const bool silkTop = DrcHasType(table, LT_SILK_TOP), silkBot = DrcHasType(table, LT_SILK_BOT);

    if (!anyCopper)
        off({3, 4, 10, 11, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 32, 33, 34, 35, 36, 37, 38, 40, 41,
             42, 45, 46, 49, 50, 55, 56, 60, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 74, 75});
    if (!border)
        off({35, 63});
    if (!topIn)
        off({49, 55, 67, 83});
    if (!bottomIn)
        off({50, 56, 68, 84});
    if (!facts.drillCoversLayers) {
        off({13, 15, 19, 23, 25, 26, 40, 41, 42, 45, 46, 53, 54, 59, 64, 65, 66, 69, 70, 90, 118});
        // Checks 39, 47 and 48 are gentler than the list above: they stay available when the pass
        // names a drill layer, even if its drills reach none of the pass's layers.
        if (!pass.HasDrillLayer())
            off({39, 47, 48});
    }
    if (!anyPlaneNeg)
        off({24, 85, 86});
    if (!maskTop)
        off({49, 53, 55, 67, 73, 81, 83});
    if (!maskBot)
        off({50, 54, 56, 68, 74, 82, 84});
    // A silkscreen check needs its silkscreen layer, and then either the mask of that side, when
    // the check is set againstMask, or the outer layer in the pass. With top silkscreen and top
    // mask present, an againstMask check 57 stays available although the top layer is not in the
    // pass. Editing that switch therefore means computing availability again, as CloseEditor does.
    const auto silkCheckable = [&pass](int checkType, bool silk, bool mask, bool sideIn) {
        if (!silk)
            return false;
        const auto* c = dynamic_cast<const CDrcSilkCheck*>(pass.FindCheck(checkType));
        const bool againstMask = c && c->againstMask;
        return againstMask ? mask : sideIn;
    };
    if (!silkCheckable(57, silkTop, maskTop, topIn))
        off({57, 71});
    if (!silkCheckable(58, silkBot, maskBot, bottomIn))
        off({58, 72});
    // This rule and the two after it concern checks that serve both sides, so they go off only
    // when both sides lack the layer.
    if (!topIn && !bottomIn)
        off({4, 11, 21, 22, 23, 27, 29});
    if (!maskTop && !maskBot)
        off({21, 27, 29});
    if (!silkTop && !silkBot)
        off({22, 23});
    const CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    if (!sets || sets->CountByKind(LSK_DRILL) == 0)
        off({10, 11});
    if (!DrcHasType(table, LT_NC))
        off({9});
    // Checks 104 to 108 ask that the design has an outer layer at all; checks 95 to 101 below ask
    // that one is in the pass.
    if (!facts.externalNetsLoaded || (top < 0 && bottom < 0))
        offRange(104, 108);
    if (facts.externalNetsLoaded && (topIn || bottomIn)) {
        // Checks 97 and 98 are set from their condition directly. No earlier rule names them, so a
        // true here does not undo an exclusion; a new rule for them must keep that in mind.
        pass.SetCheckApplicable(97, facts.drillCoversLayers);
        pass.SetCheckApplicable(98, border);
        if (!maskTop && !maskBot)
            off({100});
    } else {
        offRange(95, 101);
    }
    if (!anyPassive)
        offRange(111, 118);
}

// ---------------------------------------------------------------------------------------

CDrcDialogModel::CDrcDialogModel(CAnalysisSetup& setup, CLayerTable* table, bool externalNetsLoaded)
    : m_setup(setup), m_table(table), m_externalNets(externalNetsLoaded)
{
    // Saved before anything below touches the passes, so Cancel has the earlier state to restore,
    // including a setup that had no pass yet.
    m_setup.SavePasses();
    // Must come before FillFromSetup, which turns the count into the text shown.
    if (m_setup.maxErrors <= 0)
        m_setup.maxErrors = 100;
    runName = kUnnamed;
    excludeVias = Options().padChecksExcludeVias;
    FillFromSetup();
    const CLayer* hl = m_table && m_table->IsValidLayer(m_setup.highlightLayer, false)
                           ? m_table->GetLayer(m_setup.highlightLayer)
                           : nullptr;
    // The remembered highlight layer is offered only while its type is still undefined; once it
    // has another type, the field falls back to "None". Layer numbers are shown counted from 1 and
    // stored counted from 0.
    highlightText = hl && hl->Type == LT_UNDEFINED ? std::to_string(m_setup.highlightLayer + 1) : "None";
    if (DrcLayerType(m_table, m_setup.borderLayer) != LT_BORDER)
        m_setup.borderLayer = DrcFirstOfType(m_table, LT_BORDER);
    // Groups start collapsed. BuildTree reads this map, so it has to be filled first.
    for (int g : m_setup.Groups())
        m_groupExpanded[g] = false;
    RefreshPassSetup();
    BuildTree();
    ReadPlacement();
}

CDrcDialogModel::~CDrcDialogModel() = default;

// Loads the dialog's fields from the setup and makes sure there is at least one pass. Availability
// is computed for all passes, not just the shown one, and the first pass becomes current. It does
// not touch the layer rows or the tree, so callers follow it with RefreshPassSetup and BuildTree.
void CDrcDialogModel::FillFromSetup()
{
    noLimit = m_setup.maxErrors == kNoLimit;
    maxErrorsText = noLimit ? "None" : std::to_string(m_setup.maxErrors);
    selectGroupEnabled = GetEnvironment().SelectGroupCount > 0;
    // Without a select group the switch reads false whatever the flag says, and StoreDialog then
    // writes it back as false.
    ignoreSelectGroup = (m_setup.flags & CAnalysisSetup::kIgnoreSelGroup) && selectGroupEnabled;
    windowMode = (m_setup.flags & CAnalysisSetup::kWindowMode) != 0;
    if (m_setup.GetPassCount() == 0)
        m_setup.AddPass("DEFAULT");
    for (CAnalysisPass* p : m_setup.Passes()) {
        tagCHECKAVAILABILITY facts;
        facts.externalNetsLoaded = m_externalNets;
        facts.drillCoversLayers = DrillCovers(*p);
        ComputeCheckAvailability(*p, m_table, facts);
    }
    m_setup.currentPass = 0;
}

int CDrcDialogModel::CurrentPass() const { return m_setup.currentPass; }

// Null when the current index names no pass; callers test for that before use.
CAnalysisPass* CDrcDialogModel::Pass() const
{
    const int i = m_setup.currentPass;
    return i >= 0 && i < m_setup.GetPassCount() ? m_setup.Passes()[static_cast<size_t>(i)] : nullptr;
}

std::string CDrcDialogModel::PassSetupTitle() const
{
    const CAnalysisPass* p = Pass();
    return std::string("Pass Setup") + " (" + (p ? p->GetName() : "") + ")";
}

bool CDrcDialogModel::DeleteEnabled() const { return m_setup.GetPassCount() > 1; }

bool CDrcDialogModel::IsNcLayer(int layer) const { return DrcLayerType(m_table, layer) == LT_NC; }

std::vector<int> CDrcDialogModel::DrillLayerChoices() const
{
    std::vector<int> out;
    for (int n = 0; m_table && n < m_table->GetCount(); ++n)
        if (IsNcLayer(n))
            out.push_back(n);
    return out;
}

// Tells whether the pass's drill data drills any of its layers. The data is built once per drill
// layer and cached, with -1 as the key for no chosen layer. A failed build is cached as null too,
// so it is not tried again until Load clears the cache.
bool CDrcDialogModel::DrillCovers(CAnalysisPass& pass)
{
    if (!m_table || pass.layers.empty())
        return false;
    auto it = m_drillData.find(pass.drillLayer);
    if (it == m_drillData.end()) {
        std::unique_ptr<CPassDrillData> built;
        try {
            built = BuildPassDrillData(*m_table, pass.drillLayer);
        } catch (const CCommandAbortException&) {
            // A drilled NC layer without tools: no drill data, as though nothing were drilled.
            built.reset();
        }
        it = m_drillData.emplace(pass.drillLayer, std::move(built)).first;
    }
    // The pass's layers are asked here and not cached, so ticking layers needs no new drill data.
    return it->second && it->second->DrillsAnyLayer(pass.layers);
}

// Brings the current pass's drill layer, availability, drill text and layer rows into agreement.
// The check tree is left as it is; callers rebuild or refresh it afterwards, or its marks would
// show the old availability.
void CDrcDialogModel::RefreshPassSetup()
{
    CAnalysisPass* p = Pass();
    if (!p)
        return;
    // Has to precede DrillCovers, which uses the drill layer as its cache key.
    if (!IsNcLayer(p->drillLayer))
        p->drillLayer = -1;
    tagCHECKAVAILABILITY facts;
    facts.externalNetsLoaded = m_externalNets;
    facts.drillCoversLayers = DrillCovers(*p);
    ComputeCheckAvailability(*p, m_table, facts);
    drillText = p->drillLayer >= 0 ? std::to_string(p->drillLayer + 1) : "None";
    FillLayers();
}

// Lists copper layers first and passive ones after them; other types get no row. A row's position
// is therefore not its layer number, which is why each row carries the number in its layer field.
void CDrcDialogModel::FillLayers()
{
    m_layerRows.clear();
    const CAnalysisPass* p = Pass();
    if (!m_table)
        return;
    auto add = [&](int n) {
        const CLayer* l = m_table->GetLayer(n);
        tagDRCLAYERROW row;
        row.layer = n;
        char label[32];
        std::snprintf(label, sizeof label, "L%d:", n + 1);
        row.label = std::string(label) + l->GetName();
        row.typeName = LayerTypeName(l->Type);
        row.icon = LayerTypeIconIndex(l->Type);
        row.checked = p && std::find(p->layers.begin(), p->layers.end(), n) != p->layers.end();
        m_layerRows.push_back(std::move(row));
    };
    for (int n = 0; n < m_table->GetCount(); ++n)
        if (IsCopperType(DrcLayerType(m_table, n)))
            add(n);
    for (int n = 0; n < m_table->GetCount(); ++n)
        if (IsPassiveType(DrcLayerType(m_table, n)))
            add(n);
}

// Gives null for group rows, for rows out of range (so also for the -1 of a closed editor) and
// when the current pass lacks the check.
CAnalysisCheck* CDrcDialogModel::CheckOfRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[static_cast<size_t>(row)].isGroup)
        return nullptr;
    const CAnalysisPass* p = Pass();
    return p ? p->FindCheck(m_rows[static_cast<size_t>(row)].checkType) : nullptr;
}

// An unavailable check shows as unavailable even if it is selected; its selected value stays in
// the check and shows again when the check becomes available.
void CDrcDialogModel::RefreshCheckRow(tagDRCTREEROW& row)
{
    const CAnalysisPass* p = Pass();
    const CAnalysisCheck* c = p ? p->FindCheck(row.checkType) : nullptr;
    if (!c)
        return;
    row.properties = c->GetValueText(false);
    row.layers = p->CheckLayerText(*c);
    row.mark = !c->applicable ? kDrcMarkUnavailable : c->selected ? kDrcMarkChecked : kDrcMarkUnchecked;
}

// Relies on a group's checks following it directly up to the next group row. Unavailable checks do
// not count: two checked and one unavailable give a checked group, two checked and one unchecked
// give a partial one, and none checked gives no mark.
void CDrcDialogModel::RefreshGroupMarks()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].isGroup)
            continue;
        int selected = 0, availableUnselected = 0;
        for (size_t j = i + 1; j < m_rows.size() && !m_rows[j].isGroup; ++j) {
            if (m_rows[j].mark == kDrcMarkChecked)
                ++selected;
            else if (m_rows[j].mark == kDrcMarkUnchecked)
                ++availableUnselected;
        }
        m_rows[i].mark = selected == 0 ? kDrcMarkNone : availableUnselected == 0 ? kDrcMarkChecked : kDrcMarkPartial;
    }
}

// Rebuilds the rows from the current pass. Marks come from the checks, not from the old rows, so
// row changes that are not stored yet must go through StoreMarks first. Group numbers outside 0 to
// 5 are skipped, and without a pass the groups stand empty.
void CDrcDialogModel::BuildTree()
{
    // The expansion state lives in the rows, so it is saved before they are cleared.
    for (const tagDRCTREEROW& r : m_rows)
        if (r.isGroup)
            m_groupExpanded[r.group] = r.expanded;
    m_rows.clear();
    const CAnalysisPass* p = Pass();
    for (int g : m_setup.Groups()) {
        if (g < 0 || g > 5)
            continue;
        tagDRCTREEROW group;
        group.isGroup = true;
        group.group = g;
        group.name = AnalysisGroupName(g);
        group.expanded = m_groupExpanded[g];
        m_rows.push_back(group);
        if (!p)
            continue;
        for (const CAnalysisCheck* c : p->Checks()) {
            if (CheckTypeGroup(c->GetCheckType()) != g)
                continue;
            tagDRCTREEROW row;
            row.group = g;
            // RefreshCheckRow finds the check by this type, so it must be set before that call.
            row.checkType = c->GetCheckType();
            row.name = DrcCheckRowName(*c);
            RefreshCheckRow(row);
            m_rows.push_back(std::move(row));
        }
    }
    RefreshGroupMarks();
}

// Copies the marks of the rows into the current pass. A row marked unavailable is stored as
// unselected, so callers have to mind when they call this; see ClickLayer.
void CDrcDialogModel::StoreMarks()
{
    CAnalysisPass* p = Pass();
    if (!p)
        return;
    for (const tagDRCTREEROW& r : m_rows)
        if (!r.isGroup)
            if (CAnalysisCheck* c = p->FindCheck(r.checkType))
                c->selected = r.mark == kDrcMarkChecked ? 1 : 0;
}

// ---- pass and layer lists

void CDrcDialogModel::ClickPass(int index, bool onCheckBox)
{
    if (index < 0 || index >= m_setup.GetPassCount())
        return;  // the current pass's row stays selected
    CAnalysisPass* clicked = m_setup.Passes()[static_cast<size_t>(index)];
    if (onCheckBox)
        clicked->enabled = clicked->enabled ? 0 : 1;
    // Must run while currentPass still names the pass the rows were built from; after the switch
    // the old marks would land in the clicked pass.
    StoreMarks();
    m_setup.currentPass = index;
    RefreshPassSetup();
    BuildTree();
}

void CDrcDialogModel::RenamePass(int index, const std::string& text)
{
    if (index < 0 || index >= m_setup.GetPassCount())
        return;
    m_setup.Passes()[static_cast<size_t>(index)]->name = StringId(text);
}

void CDrcDialogModel::ClickLayer(int row)
{
    if (row < 0 || row >= static_cast<int>(m_layerRows.size()))
        return;
    m_layerRows[static_cast<size_t>(row)].checked = !m_layerRows[static_cast<size_t>(row)].checked;
    CAnalysisPass* p = Pass();
    if (!p)
        return;
    // Without layers the copper checks are unavailable, and StoreMarks would unselect them.
    // Skipping it lets selections survive when the user clears the last layer and then ticks
    // another.
    const bool hadLayers = !p->layers.empty();
    if (hadLayers)
        StoreMarks();
    // The list is rebuilt from the rows, so the pass's layers end up in display order, copper
    // before passive, and not in the order of the clicks.
    p->layers.clear();
    for (const tagDRCLAYERROW& r : m_layerRows)
        if (r.checked)
            p->layers.push_back(r.layer);
    RefreshPassSetup();
    BuildTree();
}

void CDrcDialogModel::CheckAllLayers(bool on)
{
    CAnalysisPass* p = Pass();
    if (!p)
        return;
    // Same rule as in ClickLayer: marks shown for a pass without layers must not be stored.
    if (!p->layers.empty())
        StoreMarks();
    p->layers.clear();
    if (on)
        for (const tagDRCLAYERROW& r : m_layerRows)
            p->layers.push_back(r.layer);
    RefreshPassSetup();
    BuildTree();
}

void CDrcDialogModel::LayerMenu(CPoint at)
{
    // A dismissed menu gives -1 and leaves the layers alone.
    const int choice = DrcCheckAllMenu(at);
    if (choice >= 0)
        CheckAllLayers(choice == 1);
}

// ---- check tree

void CDrcDialogModel::ClickMark(int row)
{
    // Group rows and unavailable checks are ignored. The check itself is changed and its row then
    // refreshed, so both agree without StoreMarks.
    CAnalysisCheck* c = CheckOfRow(row);
    if (!c || !c->applicable)
        return;
    c->selected = c->selected ? 0 : 1;
    RefreshCheckRow(m_rows[static_cast<size_t>(row)]);
    RefreshGroupMarks();
}

void CDrcDialogModel::SetExpanded(int row, bool expanded)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !m_rows[static_cast<size_t>(row)].isGroup)
        return;
    // Written to the row and to the map. BuildTree copies the row's state over the map, so a
    // change to the map alone would be lost at the next rebuild.
    m_rows[static_cast<size_t>(row)].expanded = expanded;
    m_groupExpanded[m_rows[static_cast<size_t>(row)].group] = expanded;
    RefreshGroupMarks();
}

void CDrcDialogModel::CheckGroup(int row, bool on)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !m_rows[static_cast<size_t>(row)].isGroup)
        return;
    CAnalysisPass* p = Pass();
    if (!p)
        return;
    const int group = m_rows[static_cast<size_t>(row)].group;
    // Unavailable checks keep their selection whichever way the group is switched. The checks are
    // changed directly and BuildTree reads the marks from them; calling StoreMarks in between
    // would put the old marks back.
    for (CAnalysisCheck* c : p->Checks())
        if (CheckTypeGroup(c->GetCheckType()) == group && c->applicable)
            c->selected = on ? 1 : 0;
    BuildTree();
}

void CDrcDialogModel::GroupMenu(int row, CPoint at)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !m_rows[static_cast<size_t>(row)].isGroup)
        return;
    const int choice = DrcCheckAllMenu(at);
    if (choice >= 0)
        CheckGroup(row, choice == 1);
}

// Opens the editor on a check that has a value and fills its text through the mask; for groups and
// checks without a value it returns false and changes nothing.
bool CDrcDialogModel::OpenEditor(int row)
{
    const CAnalysisCheck* c = CheckOfRow(row);
    if (!c || !c->HasValue())
        return false;
    m_editorRow = row;
    editorText = MaskedEditText(c->GetEditMask(), c->GetEditData());
    return true;
}

std::string CDrcDialogModel::EditorMask() const
{
    const CAnalysisCheck* c = CheckOfRow(m_editorRow);
    return c ? c->GetEditMask() : std::string();
}

std::string CDrcDialogModel::EditorData() const
{
    const CAnalysisCheck* c = CheckOfRow(m_editorRow);
    return c ? c->GetEditData() : std::string();
}

// Stores the edited text in the check. After Enter it moves on to the next suitable row and
// returns that row's index; otherwise, or when there is none, it returns -1.
int CDrcDialogModel::CloseEditor(bool byEnter)
{
    const int row = m_editorRow;
    // Cleared first, so the editor counts as closed even if the check is not found; OpenEditor
    // sets it again below.
    m_editorRow = -1;
    CAnalysisCheck* c = CheckOfRow(row);
    if (!c)
        return -1;
    c->SetValueText(editorText.c_str(), false);
    // Checks 57 and 58 can change what other rows may do, so availability is computed anew and all
    // check rows are refreshed in place. Their positions stay the same, which the search below
    // depends on.
    if (c->GetCheckType() == 57 || c->GetCheckType() == 58) {
        RefreshPassSetup();
        // The mask switch decides which silkscreen checks the pass can run.
        for (tagDRCTREEROW& r : m_rows)
            if (!r.isGroup)
                RefreshCheckRow(r);
        RefreshGroupMarks();
    } else {
        RefreshCheckRow(m_rows[static_cast<size_t>(row)]);
    }
    if (!byEnter)
        return -1;
    // The next row of an expanded group whose check is selected and available.
    bool visible = false;
    // Starts at 0 and not after row, because visible has to be learned from the group heading
    // above the edited row. If rows 4 and 5 end an expanded group, row 5 is unselected, group 6 is
    // collapsed and group 10 is expanded, Enter on row 4 goes to row 11 if that is selected and
    // available.
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const tagDRCTREEROW& r = m_rows[static_cast<size_t>(i)];
        if (r.isGroup) {
            visible = r.expanded;
            continue;
        }
        // Types 38, 45 and 46 are stepped over by Enter; they can still be opened through
        // OpenEditor.
        if (i <= row || !visible || r.checkType == 38 || r.checkType == 45 || r.checkType == 46)
            continue;
        const CAnalysisCheck* next = CheckOfRow(i);
        if (next && next->selected && next->applicable)
            return OpenEditor(i) ? i : -1;
    }
    return -1;
}

void CDrcDialogModel::CancelEditor() { m_editorRow = -1; }

// ---- buttons

void CDrcDialogModel::Add()
{
    // Marks are stored before the pass list changes, while the rows still belong to the current
    // pass. They stay stored when the prompt is cancelled.
    StoreMarks();
    std::optional<std::string> answer = PromptForString("New Analysis Pass Name", "New Analysis Pass Name", {}, 80);
    if (!answer)
        return;
    // Stripping comes before the empty test, so a name made of blanks adds no pass.
    RemoveWhitespace(*answer);
    if (answer->empty())
        return;  // a pass needs a name the rule files can write
    m_setup.AddPass(answer->c_str());
    RefreshPassSetup();
    BuildTree();
}

void CDrcDialogModel::Delete()
{
    // The last remaining pass cannot be deleted, which keeps the dialog supplied with a current
    // pass.
    const CAnalysisPass* p = Pass();
    if (!DeleteEnabled() || !p)
        return;
    const std::string text = std::string("Delete Analysis Pass: \"") + p->GetName() + "\"?";
    if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", text) != IdYes)
        return;
    m_setup.RemovePass(m_setup.currentPass);
    // Deleting the last entry leaves the index past the end: with three passes, removing index 2
    // leaves a count of 2, and index 1 becomes current.
    if (m_setup.currentPass >= m_setup.GetPassCount())
        m_setup.currentPass = m_setup.GetPassCount() - 1;
    RefreshPassSetup();
    BuildTree();
}

void CDrcDialogModel::LeaveDrillLayer()
{
    CAnalysisPass* p = Pass();
    if (!p)
        return;
    // The typed number counts from 1: "3" means layer 2, accepted only if that is an NC layer.
    // Anything else becomes -1, and RefreshPassSetup then rewrites the field as "None".
    const std::optional<int> n = DrcParseNumber(drillText);
    p->drillLayer = n && IsNcLayer(*n - 1) ? *n - 1 : -1;
    RefreshPassSetup();
    BuildTree();
}

void CDrcDialogModel::PickDrillLayer(int layer)
{
    // Goes through the text so that a picked layer gets the same test as a typed one.
    drillText = std::to_string(layer + 1);
    LeaveDrillLayer();
}

// Changes just the text; the setup receives it in StoreDialog.
void CDrcDialogModel::PickHighlightLayer(int layer) { highlightText = std::to_string(layer + 1); }

void CDrcDialogModel::MaxErrorsMenu(CPoint at)
{
    PopupMenuRequest request;
    request.entries = {DrcMenuEntry(kMenuNoLimit, "&No Limit", noLimit)};
    request.at = at;
    if (UiPort().PopupMenu(request) == kMenuNoLimit)
        ToggleNoLimit();
}

// Switching the limit back on gives 100, not the count that stood there before.
void CDrcDialogModel::ToggleNoLimit()
{
    noLimit = !noLimit;
    m_setup.maxErrors = noLimit ? kNoLimit : 100;
    maxErrorsText = noLimit ? "None" : "100";
}

// Writes the fields and marks to the setup and the options. It keeps the saved copy of the passes,
// so Cancel still works after SetAsDefault.
void CDrcDialogModel::StoreDialog()
{
    StoreMarks();
    if (CAnalysisPass* p = Pass()) {
        // Read again here because the drill text may have been typed without LeaveDrillLayer being
        // called.
        const std::optional<int> drill = DrcParseNumber(drillText);
        p->drillLayer = drill && IsNcLayer(*drill - 1) ? *drill - 1 : -1;
    }
    // "None" and other text that is not a number fail to parse and give -1. The number itself is
    // not checked against the table here.
    const std::optional<int> hl = DrcParseNumber(highlightText);
    m_setup.highlightLayer = hl ? *hl - 1 : -1;
    const std::optional<int> count = noLimit ? std::nullopt : DrcParseNumber(maxErrorsText);
    // Empty, unreadable, zero and negative counts all mean no limit.
    m_setup.maxErrors = count && *count > 0 ? *count : kNoLimit;
    // Replaces just these two bits; the setup's other flags are kept.
    m_setup.flags = (m_setup.flags & ~uint32_t(CAnalysisSetup::kWindowMode | CAnalysisSetup::kIgnoreSelGroup)) |
                    (windowMode ? CAnalysisSetup::kWindowMode : 0u) |
                    (ignoreSelectGroup ? CAnalysisSetup::kIgnoreSelGroup : 0u);
    Options().padChecksExcludeVias = excludeVias;
    Options().drc.SetInt("PadChecksExcludeVias", excludeVias ? 1 : 0);
    // The run reads the switch from the profile.
    AppSettings().PutInt("DRC", "PadChecksExcludeVias", excludeVias ? 1 : 0);
}

// Shared end of Run and Close. Refusals come before anything is stored, so false leaves the setup
// as it was and the dialog goes on. The saved passes are discarded only once everything is stored;
// after that there is nothing left to restore.
bool CDrcDialogModel::EndCommon(bool run)
{
    bool anyEnabled = false;
    for (const CAnalysisPass* p : m_setup.Passes())
        anyEnabled = anyEnabled || p->enabled;
    if (run && !anyEnabled) {
        ReportError("At least one pass must be enabled.", -3);
        return false;
    }
    if (run) {
        const std::optional<int> hl = DrcParseNumber(highlightText);
        const int n = hl ? *hl - 1 : -1;
        // Asks before a highlight layer with data is used and only asks: nothing is purged here.
        // "None" or a layer outside the table skips the question. The message shows the number
        // counted from 1.
        if (m_table && m_table->IsValidLayer(n, false)) {
            const CLayer* l = m_table->GetLayer(n);
            if (l && !l->IsEmpty(true)) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "Highlight layer(%d) already contains data.\nPurge layer data and continue?", n + 1);
                if (ShowMessage(MsgYesNo | MsgIconWarning, "Warning", text) != IdYes)
                    return false;
            }
        }
    }
    // The placeholder name is stored as 0, so an unnamed run does not carry the placeholder's
    // text.
    m_setup.name = runName == kUnnamed ? 0 : StringId(runName);
    StoreDialog();
    GetDesignEnv().Modified = 1;
    m_setup.DiscardSavedPasses();
    WritePlacement();
    return true;
}

CDrcDialogModel::End CDrcDialogModel::Run()
{
    // With an editor open, Run just takes over the value and stays; a second call starts the run.
    // Close takes over the value and goes on to end the dialog.
    if (EditorOpen()) {
        CloseEditor(false);
        return End::Stay;
    }
    return EndCommon(true) ? End::Run : End::Stay;
}

CDrcDialogModel::End CDrcDialogModel::Close()
{
    if (EditorOpen())
        CloseEditor(false);
    return EndCommon(false) ? End::Close : End::Stay;
}

CDrcDialogModel::End CDrcDialogModel::Cancel()
{
    // The first Cancel drops the open edit, the next one ends the dialog and restores the passes.
    if (EditorOpen()) {
        CancelEditor();
        return End::Stay;
    }
    if (m_setup.HasSavedPasses())
        m_setup.RestorePasses();
    return End::Cancel;
}

void CDrcDialogModel::SetAsDefault()
{
    if (EditorOpen()) {
        CloseEditor(false);
        return;
    }
    // SaveSettings is called on the setup, so the dialog's fields have to be stored there first.
    StoreDialog();
    m_setup.SaveSettings();
}

void CDrcDialogModel::Save()
{
    if (EditorOpen())
        CloseEditor(false);
    // StoreDialog is handed over as a callback, so the rule-file code decides when the fields are
    // stored.
    SaveAnalysisRuleFile(m_setup, m_table, [this] { StoreDialog(); });
}

void CDrcDialogModel::Load()
{
    // The open edit belongs to a check that the loaded rules may replace, so it is dropped, not
    // stored.
    if (EditorOpen())
        CancelEditor();
    if (!loadRuleFile || !loadRuleFile())
        return;
    // Must be cleared before FillFromSetup, which fills the cache again while computing
    // availability for the loaded passes.
    m_drillData.clear();
    FillFromSetup();
    RefreshPassSetup();
    BuildTree();
}

// ---- placement

void CDrcDialogModel::ReadPlacement()
{
    // A missing or unreadable entry leaves hasDialogRect unset, and WritePlacement then writes no
    // position.
    if (const auto r = ParseDialogRect(ProfileGetString(kPlacementSection, kPosEntry))) {
        dialogRect = *r;
        hasDialogRect = true;
    }
    // A list with the wrong number of widths is treated as none, so an entry meant for another
    // column layout is not applied in part.
    const auto widths = [](const char* entry, size_t count) {
        const auto w = ParseColumnWidths(ProfileGetString(kPlacementSection, entry), count);
        return w && w->size() == count ? *w : std::vector<int>();
    };
    passColumns = widths(kPassColumnsEntry, 1);
    layerColumns = widths(kLayerColumnsEntry, 2);
    checkColumns = widths(kCheckColumnsEntry, 3);
}

void CDrcDialogModel::WritePlacement() const
{
    if (hasDialogRect) {
        // Four integers of up to 11 characters, three blanks and the terminator need 48 bytes, so
        // 64 suffice.
        char text[64];
        std::snprintf(text, sizeof text, "%d %d %d %d", dialogRect[0], dialogRect[1], dialogRect[2], dialogRect[3]);
        ProfilePutString(kPlacementSection, kPosEntry, text);
    }
    const auto put = [](const char* entry, const std::vector<int>& widths) {
        // An empty list means no known widths; skipping it keeps the stored entry from being
        // overwritten with nothing.
        if (widths.empty())
            return;
        std::string text;
        for (int w : widths)
            text += std::to_string(w) + " ";
        ProfilePutString(kPlacementSection, entry, text);
    };
    put(kPassColumnsEntry, passColumns);
    put(kLayerColumnsEntry, layerColumns);
    put(kCheckColumnsEntry, checkColumns);
}
