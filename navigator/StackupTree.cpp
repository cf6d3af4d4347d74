/*
 * Shows the design's requirement sets and stack-up as a tree of rows, and turns menu choices and
 * in-place edits on those rows into changes of the model. Rows hold no model pointers: they name
 * their set, entry, property, group or layer by name, rank and position, and lookups walk the
 * design's lists afresh. Commands that add or remove model objects end in a rebuild, which
 * destroys every row and finds the open and selected ones again by path. A row pointer therefore
 * must not be used across a rebuild; take its path before and resolve it after.
 */
#include "navigator/StackupTree.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "appsvc/Env.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Session.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "layers/Layer.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/SpecEntryProperties.h"
#include "layers/Stackup.h"
#include "layers/StackupEditor.h"
#include "layers/StackupEditorData.h"
#include "navigator/AnalysisTree.h"
#include "navigator/StackupExcerpt.h"
#include "pxdb/stackup/StackupModel.h"
#include "platform/UiPort.h"

using namespace pxdb;

namespace {

// Setup > Coupons..., run through the navigator's owner.
constexpr int kCmdSetupCreateCoupons = 2549;

constexpr int kRootImage = 86;
constexpr int kLayerImageBase = 27;

// Indexed by a row's `field` number, 1 to 12. Slot 0 is empty because field 0 marks a row that is
// no property field.
const char* const kFieldLabels[] = {"",         "Name",     "Value",    "Text",           "Units",  "TolPlus", "TolMinus",
                                    "TolPercent", "RefUnits", "RefValue", "RefText", "LayerOrGroupRef", "Comment"};
// The words of this list and the next two are both the menu text and what ChooseValue hands to the
// model, so rewording one changes stored data and not just the display.
const char* const kToolProperties[] = {"DRILL_SIZE", "FINISHED_SIZE", "BIT_ANGLE", "OTHER"};
const char* const kColorTerms[] = {"BLACK", "WHITE", "RED", "GREEN", "YELLOW", "BLUE",
                                   "BROWN", "ORANGE", "PINK", "PURPLE", "GRAY"};
const char* const kWhereMeasured[] = {"LAMINATE", "METAL", "MASK", "OTHER"};
// The order must follow the requirement kinds: entry k is offered as command kCmdAddEntry + k, and
// RunCommand passes k on to AddEntry as the kind.
const char* const kEntryMenuTexts[kReqSetKindCount] = {
    "Add &Backdrill Spec", "Add &Compliance Spec", "Add Cond&uctor Spec", "Add &Dielectric Spec", "Add &General Spec",
    "Add &Impedance Spec", "Add &Technology Spec", "Add Te&mperature Spec", "Add T&ool Spec", "Add &V-Cut Spec"};

// String id 0 and an id without text both read as empty, so callers can build labels without
// testing for null.
const char* TreeWord(STRID id)
{
    const char* t = id ? StringPtr(id) : nullptr;
    return t ? t : "";
}

// Gives six significant digits, so 1234567 shows as 1.23457e+06. The rows showing these values
// cannot be edited in place, so the rounding does not reach the model.
std::string RealText(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A negative colour is a negated string id, so -57 shows the text of string 57; any other is shown
// as hex, 255 as 0xff. The negation is done in long long because the smallest int has no positive
// counterpart.
std::string ColorTermText(int color)
{
    if (color == kReqSetNoColor)
        return "";
    if (color < 0)
        return TreeWord(static_cast<STRID>(-static_cast<long long>(color)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%#x", static_cast<unsigned>(color));
    return buf;
}

// Returns a reference into the session value, so assigning to the result is what remembers the
// folder for the next load or save.
std::string& ExcerptFolder()
{
    static CSessionValue<std::string> folder(SessionTier::Shell, "navigator.stackupExcerptFolder");
    return *folder;
}

// The rank of a requirement set among those of its name, counted from the list's head.
int RankOf(const CReqSet* spec)
{
    int rank = 0;
    for (const CReqSet* s : DesignReqSets()) {
        if (s == spec)
            return rank;
        if (s->name == spec->name)
            ++rank;
    }
    // A set that is not in the design's list gets -1, and SpecOf answers a negative rank with
    // null.
    return -1;
}

// Null for a negative index and for one past the end. The index counts down along the list, so
// index 2 reaches 0 at the third element.
template <typename T>
T* NthOf(TList<T*>& list, int index)
{
    if (index < 0)
        return nullptr;
    for (T* v : list)
        if (index-- == 0)
            return v;
    return nullptr;
}

}  // namespace

const char* CNavStackupTree::FieldLabel(int field) { return field >= 1 && field <= 12 ? kFieldLabels[field] : ""; }

// True until the user ticks the box in LoadExcerpt's question. While false, the last answer
// decides each clash without asking, unless Shift is held.
bool& CNavStackupTree::AskNameConflict()
{
    static CSessionValue<bool> ask(SessionTier::Shell, "navigator.stackupAskNameConflict", true);
    return *ask;
}

// Starts as false, so a clash is skipped until the user has chosen Overwrite.
bool& CNavStackupTree::OverwriteOnConflict()
{
    static CSessionValue<bool> overwrite(SessionTier::Shell, "navigator.stackupOverwriteOnConflict", false);
    return *overwrite;
}

CNavStackupTree::CNavStackupTree() = default;
CNavStackupTree::~CNavStackupTree() = default;

// ---- building ---------------------------------------------------------------------------------

CNavStackupTree::Row CNavStackupTree::AddRow(Row parent, const std::string& label, const std::string& value, int image)
{
    // Each row is a separate heap object owned by its parent or by m_roots, so the returned
    // pointer stays good while more siblings are added.
    auto row = std::make_unique<tagROW>();
    row->parent = parent;
    row->label = label;
    row->value = value;
    row->image = image;
    // A row stands for what its parent stands for until told otherwise.
    if (parent) {
        // Lets a plain row be looked up like its parent: a "Value" row under the second property
        // of entry 0 gets entry 0 and property 1, which PropertyOf needs. `kind` and `field` are
        // not passed down; the caller sets them.
        row->specName = parent->specName;
        row->specRank = parent->specRank;
        row->entry = parent->entry;
        row->property = parent->property;
        row->group = parent->group;
        row->layer = parent->layer;
    }
    Row r = row.get();
    (parent ? parent->children : m_roots).push_back(std::move(row));
    return r;
}

// The four row pointers must be reset together with the rows they point into, or they would
// dangle.
void CNavStackupTree::Clear()
{
    m_roots.clear();
    m_specsRoot = m_stackupRoot = nullptr;
    m_editRequest = m_selected = nullptr;
    ++m_revision;
}

// Discards all rows and reads the model anew; expansion and selection are lost unless the caller
// is RebuildKeeping. A design with neither stack-up nor requirement sets gives an empty tree, and
// one without a stack-up gets only the "Specs" root.
void CNavStackupTree::Rebuild()
{
    Clear();
    CStackup* st = DesignStackup();
    TList<CReqSet*>& specs = DesignReqSets();
    if (!st && specs.IsEmpty())
        return;
    m_specsRoot = AddRow(nullptr, "Specs", "", kRootImage);
    // Counts the sets seen so far per name: two sets named A get ranks 0 and 1 in list order, the
    // same count SpecOf uses to find them again.
    std::map<STRID, int> ranks;
    for (CReqSet* spec : specs)
        AddSpecRows(spec, ranks[spec->name]++, m_specsRoot);
    if (!st)
        return;
    m_stackupRoot = AddRow(nullptr, "Stackup", TreeWord(st->name), kRootImage);
    m_stackupRoot->kind = kRowElement;
    // -1 stands for the stack-up itself in ElementOf; groups count from 0.
    m_stackupRoot->group = -1;
    AddRow(m_stackupRoot, "WhereMeasured", st->GetWhereMeasuredName())->kind = kRowWhereMeasured;
    AddElementRows(*st, m_stackupRoot);
    for (const CReqSet* ref : st->reqSets)
        AddSpecRefRow(m_stackupRoot, ref);
    int gi = 0;
    for (CStackupGroup* g : st->groups) {
        Row groupRow = AddRow(m_stackupRoot, "Group", TreeWord(g->name));
        groupRow->kind = kRowElement;
        groupRow->group = gi;
        AddElementRows(*g, groupRow);
        for (const std::string& cad : g->cadLayerRefs)
            AddRow(groupRow, cad, "");
        for (const CReqSet* ref : g->reqSets)
            AddSpecRefRow(groupRow, ref);
        int li = 0;
        for (CStackupLayer* l : g->layers) {
            std::string label = "UndefinedLayerOrGroupRef";
            int image = 3;
            bool isGroup = false;
            // A stack-up layer may name another group instead of a layer. That test comes first,
            // so a name that fits both is labelled "Group".
            for (const CStackupGroup* other : st->groups)
                isGroup = isGroup || (l->name && other->name == l->name);
            if (isGroup) {
                label = "Group";
            } else if (const CLayerTable* table = GetLayerTable()) {
                // Matching is by name text, and the first layer of that name supplies the icon. If
                // none matches, the label "UndefinedLayerOrGroupRef" stays.
                for (int n = 0; n < table->GetCount(); ++n)
                    if (const CLayer* layer = table->GetLayer(n); layer && layer->LyrName == TreeWord(l->name)) {
                        label = "Layer";
                        image = kLayerImageBase + LayerTypeIconIndex(layer->Type);
                        break;
                    }
            }
            Row layerRow = AddRow(groupRow, label, TreeWord(l->name), image);
            layerRow->kind = kRowElement;
            // The position within the group, not a layer table index; ElementOf uses it together
            // with the group index inherited from the group's row.
            layerRow->layer = li++;
            AddElementRows(*l, layerRow);
            AddRow(layerRow, "Sequence", std::to_string(l->sequence));
            for (const CReqSet* ref : l->reqSets)
                AddSpecRefRow(layerRow, ref);
        }
        ++gi;
    }
    m_stackupRoot->expanded = true;
    // The stack-up root is the default selection; RebuildKeeping replaces it when the earlier
    // selection can be found again.
    m_selected = m_stackupRoot;
}

void CNavStackupTree::AddSpecRows(CReqSet* spec, int rank, Row parent)
{
    Row row = AddRow(parent, "Spec", TreeWord(spec->name));
    row->kind = kRowSpec;
    row->specName = spec->name;
    row->specRank = rank;
    row->entry = row->property = -1;
    int index = 0;
    for (CReqSetEntry* e : spec->entries)
        AddEntryRows(e, index++, row);
}

void CNavStackupTree::AddSpecRefRow(Row parent, const CReqSet* spec)
{
    Row row = AddRow(parent, "SpecRef", TreeWord(spec->name));
    row->kind = kRowSpecRef;
    row->specName = spec->name;
    // The rank tells apart sets of equal name, so Goto and Remove reach the very set that is
    // referenced.
    row->specRank = RankOf(spec);
}

void CNavStackupTree::AddEntryRows(CReqSetEntry* e, int index, Row parent)
{
    Row row = AddRow(parent, e->GetKindName(), "");
    row->kind = kRowEntry;
    // The position in the set's entry list. It goes stale once an earlier entry is removed, which
    // is why deletions are followed by a rebuild.
    row->entry = index;
    AddRow(row, "Type", TreeWord(e->type))->kind = kRowType;
    // The kind decides which entry class the object is, so each cast below is made only after its
    // kind has been checked.
    if (e->GetKind() == kReqSetImpedance) {
        auto* imp = static_cast<CImpedanceReqSetEntry*>(e);
        AddRow(row, "Transmission", TreeWord(imp->transmission))->kind = kRowTransmission;
        AddRow(row, "Structure", TreeWord(imp->structure))->kind = kRowStructure;
    } else if (e->GetKind() == kReqSetTool) {
        AddRow(row, "ToolProperty", TreeWord(static_cast<CToolReqSetEntry*>(e)->toolProperty))->kind = kRowToolProperty;
    } else if (e->GetKind() == kReqSetGeneral) {
        auto* gen = static_cast<CGeneralReqSetEntry*>(e);
        if (gen->HasColor())
            AddRow(row, "ColorTerm", ColorTermText(gen->color))->kind = kRowColorTerm;
    }
    if (e->comment)
        AddRow(row, "Comment", TreeWord(e->comment))->kind = kRowComment;
    int pi = 0;
    for (const CReqSetProperty* p : e->properties)
        AddPropertyRows(*p, pi++, row);
}

void CNavStackupTree::AddPropertyRows(const CReqSetProperty& p, int index, Row parent)
{
    Row row = parent;
    if (row->label != "Property") {
        row = AddRow(parent, "Property", "");
        row->kind = kRowProperty;
        row->property = index;
    }
    // Adds a row with its label taken from the field number, and stores that number so that
    // EndEdit can tell which member the text belongs to. Unset values get no row at all.
    auto field = [&](int n, const std::string& value) { AddRow(row, kFieldLabels[n], value)->field = n; };
    if (p.name)
        field(1, TreeWord(p.name));
    if (IsReqSetSet(p.value))
        field(2, RealText(p.value));
    if (p.text)
        field(3, TreeWord(p.text));
    if (p.unit)
        field(4, UnitName(p.unit));
    bool tol = false;
    if (IsReqSetSet(p.tolPlus)) {
        field(5, RealText(p.tolPlus));
        tol = true;
    }
    if (IsReqSetSet(p.tolMinus)) {
        field(6, RealText(p.tolMinus));
        tol = true;
    }
    // The percent flag says something only about a tolerance, so its row appears just when at
    // least one of the two is set.
    if (tol)
        field(7, p.tolPercent ? "true" : "false");
    if (p.refUnit)
        field(8, UnitName(p.refUnit));
    if (IsReqSetSet(p.refValue))
        field(9, RealText(p.refValue));
    if (p.refText)
        field(10, TreeWord(p.refText));
    if (p.layerOrGroupRef)
        field(11, TreeWord(p.layerOrGroupRef));
    if (p.comment)
        field(12, TreeWord(p.comment));
}

void CNavStackupTree::AddElementRows(const CStackupBase& el, Row row)
{
    // These rows have no kind. EndEdit recognises them by label alone, so a label changed here has
    // to be changed there and in CanEdit too.
    AddRow(row, "Thickness", FormatCoord(el.thickness));
    AddRow(row, "TolPlus", FormatCoord(el.tolPlus));
    AddRow(row, "TolMinus", FormatCoord(el.tolMinus));
    if (!el.comment.empty())
        AddRow(row, "Comment", el.comment);
    if (!el.matDes.empty())
        AddRow(row, "MatDes", el.matDes);
}

// ---- looking rows and model up ----------------------------------------------------------------

bool CNavStackupTree::Contains(Row row) const
{
    if (!row)
        return false;
    // Compares addresses only and never reads through `row`, so a pointer kept from before a
    // rebuild can be tested here.
    for (Row r : AllRows())
        if (r == row)
            return true;
    return false;
}

// Lists every row, collapsed ones included, from top to bottom with parents before their children.
// Children are pushed in reverse because the stack hands back the last one first.
std::vector<CNavStackupTree::Row> CNavStackupTree::AllRows() const
{
    std::vector<Row> out;
    std::vector<Row> stack;
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        Row r = stack.back();
        stack.pop_back();
        out.push_back(r);
        for (auto it = r->children.rbegin(); it != r->children.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}

// Returns the first match from the top. A null `value` matches any value; with `under`, only rows
// somewhere below that row count, not the row itself.
CNavStackupTree::Row CNavStackupTree::FindRow(const std::string& label, const std::string* value, Row under) const
{
    for (Row r : AllRows()) {
        if (under) {
            Row p = r->parent;
            while (p && p != under)
                p = p->parent;
            if (!p)
                continue;
        }
        if (r->label == label && (!value || r->value == *value))
            return r;
    }
    return nullptr;
}

void CNavStackupTree::ExpandAll(Row row)
{
    if (!Contains(row))
        return;
    SetBusy(true, false);
    // The order of the walk does not matter here, so children are pushed as they come. Rows
    // without children keep their flag.
    std::vector<Row> stack{row};
    while (!stack.empty()) {
        Row r = stack.back();
        stack.pop_back();
        if (!r->children.empty())
            r->expanded = true;
        for (auto& c : r->children)
            stack.push_back(c.get());
    }
    SetBusy(false, false);
    ++m_revision;
}

// The row a command acts on: the row itself if it has a kind, else its direct parent. A "Value"
// row answers with its "Property" row. The "Specs" root has neither kind nor parent and gives
// null, so callers test for it first.
CNavStackupTree::Row CNavStackupTree::OwnerRow(Row row) const
{
    if (!row)
        return nullptr;
    return row->kind != kRowNone ? row : row->parent;
}

// With two sets named A, rank 1 skips the first and returns the second. The result holds only
// until the list or the names change.
CReqSet* CNavStackupTree::SpecOf(const tagROW& row) const
{
    if (row.specRank < 0)
        return nullptr;
    int rank = row.specRank;
    for (CReqSet* s : DesignReqSets())
        if (s->name == row.specName && rank-- == 0)
            return s;
    return nullptr;
}

CReqSetEntry* CNavStackupTree::EntryOf(const tagROW& row) const
{
    CReqSet* spec = SpecOf(row);
    return spec ? NthOf(spec->entries, row.entry) : nullptr;
}

CReqSetProperty* CNavStackupTree::PropertyOf(const tagROW& row) const
{
    CReqSetEntry* e = EntryOf(row);
    return e ? NthOf(e->properties, row.property) : nullptr;
}

// Three cases: group -1 is the stack-up, a group without a layer index is the group, and group
// plus layer is the stack-up layer. A group below -1, a missing stack-up or an index past the end
// gives null.
CStackupBase* CNavStackupTree::ElementOf(const tagROW& row) const
{
    CStackup* st = DesignStackup();
    if (!st || row.group < -1)
        return nullptr;
    if (row.group == -1)
        return st;
    CStackupGroup* g = NthOf(st->groups, row.group);
    if (!g || row.layer < 0)
        return g;
    return NthOf(g->layers, row.layer);
}

// A row's path: label, value and rank among the siblings of that label and value, from the root.
std::vector<std::pair<std::string, std::string>> CNavStackupTree::PathOf(Row row) const
{
    // The second "Spec" row with value A becomes the pair "Spec", newline, 1 and the value A. The
    // rank keeps siblings of equal label and value apart. Since the value is part of the path, a
    // row whose value changes between saving and looking up is not found.
    std::vector<std::pair<std::string, std::string>> path;
    for (Row r = row; r; r = r->parent) {
        const auto& siblings = r->parent ? r->parent->children : m_roots;
        int rank = 0;
        for (const auto& s : siblings) {
            if (s.get() == r)
                break;
            if (s->label == r->label && s->value == r->value)
                ++rank;
        }
        path.insert(path.begin(), {r->label + '\n' + std::to_string(rank), r->value});
    }
    return path;
}

CNavStackupTree::Row CNavStackupTree::RowAtPath(const std::vector<std::pair<std::string, std::string>>& path) const
{
    const std::vector<std::unique_ptr<tagROW>>* level = &m_roots;
    Row found = nullptr;
    for (const auto& [key, value] : path) {
        // The rank follows the last newline, so a label that holds a newline itself is still split
        // correctly.
        const std::size_t cut = key.rfind('\n');
        const std::string label = key.substr(0, cut);
        int rank = std::atoi(key.c_str() + cut + 1);
        found = nullptr;
        for (const auto& s : *level)
            if (s->label == label && s->value == value && rank-- == 0) {
                found = s.get();
                break;
            }
        // One missing step ends the search with null instead of settling for the nearest ancestor.
        // An empty path gives null as well.
        if (!found)
            return nullptr;
        level = &found->children;
    }
    return found;
}

// Remembers open rows and selection as paths, since the rows themselves are destroyed by the
// rebuild. Paths that no longer lead anywhere, such as those below a deleted row, are dropped
// silently.
void CNavStackupTree::RebuildKeeping()
{
    std::vector<std::vector<std::pair<std::string, std::string>>> open;
    for (Row r : AllRows())
        if (r->expanded)
            open.push_back(PathOf(r));
    const auto selected = m_selected ? PathOf(m_selected) : std::vector<std::pair<std::string, std::string>>();
    Rebuild();
    for (const auto& path : open)
        if (Row r = RowAtPath(path))
            r->expanded = true;
    if (!selected.empty())
        if (Row r = RowAtPath(selected))
            m_selected = r;
}

// Opens all ancestors so that the row can be seen, then selects it; `edit` also asks for an
// in-place edit. An unknown path changes nothing.
void CNavStackupTree::SelectPath(const std::vector<std::pair<std::string, std::string>>& path, bool edit)
{
    Row r = RowAtPath(path);
    if (!r)
        return;
    for (Row p = r->parent; p; p = p->parent)
        p->expanded = true;
    m_selected = r;
    if (edit)
        m_editRequest = r;
    ++m_revision;
}

// Hands the request out once and clears it. The membership test drops a request whose row is gone.
CNavStackupTree::Row CNavStackupTree::TakeEditRequest()
{
    Row r = m_editRequest;
    m_editRequest = nullptr;
    return Contains(r) ? r : nullptr;
}

// ---- menus ------------------------------------------------------------------------------------

std::vector<std::string> CNavStackupTree::ChoicesFor(const tagROW& row) const
{
    std::vector<std::string> out;
    switch (row.kind) {
    case kRowType:
        // Listed in the entry's own order because ChooseValue passes the chosen position back to
        // GetAllowedType.
        if (const CReqSetEntry* e = EntryOf(row))
            for (STRID t : e->allowedTypes)
                out.push_back(TreeWord(t));
        break;
    case kRowTransmission:
        // Puts the name of value 0 last. The order can differ from the numbering because
        // ChooseValue stores the word and not the position.
        for (int i : {1, 2, 3, 0})
            out.push_back(TransmissionName(i));
        break;
    case kRowStructure:
        for (int i = 1; i < kStructureCount; ++i)
            out.push_back(StructureName(i));
        out.push_back(StructureName(0));
        break;
    case kRowToolProperty:
        out.assign(std::begin(kToolProperties), std::end(kToolProperties));
        break;
    case kRowColorTerm:
        out.assign(std::begin(kColorTerms), std::end(kColorTerms));
        break;
    case kRowWhereMeasured:
        out.assign(std::begin(kWhereMeasured), std::end(kWhereMeasured));
        break;
    default:
        break;
    }
    return out;
}

// Builds the menu for the row's owner, so a property field offers the menu of its property. An
// empty result means no menu, and an item with command 0 is a separator.
std::vector<CNavStackupTree::tagMENUITEM> CNavStackupTree::MenuFor(Row row) const
{
    std::vector<tagMENUITEM> menu;
    if (!Contains(row))
        return menu;
    if (row == m_specsRoot) {
        menu = {{kCmdAddSpec, "&Add Spec"}, {kCmdExpand, "&Expand"}, {kCmdLoad, "&Load"}, {kCmdSave, "&Save"}, {0, ""},
                {kCmdSetupStackup, "Setup Stackup..."}, {kCmdCreateCoupons, "Create Coupons...", m_host != nullptr}};
        return menu;
    }
    Row owner = OwnerRow(row);
    if (!owner)
        return menu;
    switch (owner->kind) {
    case kRowElement: {
        if (owner != row)
            return menu;  // the element's own rows
        const CStackupBase* el = ElementOf(*owner);
        if (!el)
            return menu;
        if (owner == m_stackupRoot) {
            menu.push_back({kCmdExpand, "&Expand"});
            menu.push_back({kCmdAddSpecRef, "&Add Spec Ref", !DesignReqSets().IsEmpty()});
            if (el->matDes.empty())
                menu.push_back({kCmdAddMatDes, "Add &MatDes"});
            menu.push_back({kCmdCopyToClipboard, "&Copy to Clipboard"});
            menu.push_back({0, ""});
            menu.push_back({kCmdSetupStackup, "Setup Stackup..."});
            menu.push_back({kCmdCreateCoupons, "Create Coupons...", m_host != nullptr});
        } else {
            menu.push_back({kCmdAddSpecRef, "Add &Spec Ref", !DesignReqSets().IsEmpty()});
            if (el->comment.empty())
                menu.push_back({kCmdAddComment, "Add &Comment"});
            if (el->matDes.empty())
                menu.push_back({kCmdAddMatDes, "Add &MatDes"});
        }
        return menu;
    }
    case kRowProperty:
        return {{kCmdEditProperty, "&Edit"}, {kCmdDelete, "&Delete"}};
    case kRowEntry: {
        const CReqSetEntry* e = EntryOf(*owner);
        menu = {{kCmdExpand, "&Expand"}, {kCmdDelete, "&Delete"}, {kCmdAddSpecProperty, "&Add Spec Property"}};
        if (e && !e->comment)
            menu.push_back({kCmdAddComment, "Add &Comment"});
        return menu;
    }
    case kRowSpec:
        menu = {{kCmdExpand, "&Expand"}, {kCmdAssignToLayer, "&Assign to Layer"}, {kCmdDelete, "De&lete"},
                {kCmdSave, "&Save"}};
        for (int k = 0; k < kReqSetKindCount; ++k)
            menu.push_back({kCmdAddEntry + k, kEntryMenuTexts[k]});
        return menu;
    case kRowSpecRef:
        return {{kCmdGotoSpec, "&Goto Spec"}, {kCmdRemoveSpecRef, "&Remove Spec Ref"}};
    default: {
        // A plain row below one of these value rows gets nothing. The value rows themselves offer
        // their allowed words as kCmdChoice plus position; a kind without choices, such as a
        // comment, leaves the menu empty.
        if (owner != row)
            return menu;
        const std::vector<std::string> choices = ChoicesFor(*owner);
        for (std::size_t i = 0; i < choices.size(); ++i)
            menu.push_back({kCmdChoice + static_cast<int>(i), choices[i]});
        return menu;
    }
    }
}

// Same order as the design's list, without filtering, because AddSpecRef uses the position chosen
// here as an index into that list.
std::vector<std::string> CNavStackupTree::SpecRefChoices() const
{
    std::vector<std::string> names;
    for (const CReqSet* s : DesignReqSets())
        names.push_back(TreeWord(s->name));
    return names;
}

// Carries out one menu command on the owner of `row`. A row no longer in the tree is ignored, so a
// menu answered after a rebuild does no harm. `shiftHeld` matters only for loading.
void CNavStackupTree::RunCommand(Row row, int command, bool shiftHeld)
{
    if (!Contains(row))
        return;
    Row owner = row == m_specsRoot ? row : OwnerRow(row);
    if (!owner)
        return;
    // Commands with a position added to them are tested from the highest base down; in another
    // order a reference choice would be taken for a value choice.
    if (command >= kCmdSpecRefBase) {
        AddSpecRef(owner, command - kCmdSpecRefBase);
        return;
    }
    if (command >= kCmdChoice) {
        ChooseValue(owner, command - kCmdChoice);
        return;
    }
    if (command >= kCmdAddEntry && command < static_cast<int>(kCmdAddEntry) + static_cast<int>(kReqSetKindCount)) {
        CReqSet* spec = owner->kind == kRowSpec ? SpecOf(*owner) : nullptr;
        if (!spec)
            return;
        if (!spec->AddEntry(command - kCmdAddEntry, 0))
            return;
        // The rebuild frees `owner`, so its path is taken first and the new row looked up
        // afterwards.
        const auto specPath = PathOf(owner);
        RebuildKeeping();
        Row specRow = RowAtPath(specPath);
        if (specRow && !specRow->children.empty()) {
            // Entry rows are the only children of a set's row and follow the list's order, so the
            // last child is the last entry.
            Row added = specRow->children.back().get();
            added->expanded = true;
            SelectPath(PathOf(added), false);
        }
        return;
    }
    switch (command) {
    case kCmdSetupStackup:
        SetupStackup();
        return;
    case kCmdCreateCoupons:
        if (m_host)
            m_host->RunCommand(kCmdSetupCreateCoupons);
        return;
    case kCmdExpand:
        ExpandAll(owner);
        return;
    case kCmdCopyToClipboard: {
        const std::string text = ClipboardText(owner);
        if (!text.empty())
            WindowSide().SetClipboardText(text);
        return;
    }
    case kCmdAddMatDes:
    case kCmdAddComment: {
        const bool matDes = command == kCmdAddMatDes;
        const char* label = matDes ? "MatDes" : "Comment";
        const char* text = matDes ? "Enter MatDes Here" : "Enter Comment Here";
        if (owner->kind == kRowEntry) {
            // The entry's comment is set when the edit ends.
            Row r = AddRow(owner, label, text);
            // The row inherited the entry's position from `owner`, which is how EndEdit finds the
            // entry to store the comment in.
            r->kind = kRowComment;
            owner->expanded = true;
            m_selected = m_editRequest = r;
            ++m_revision;
            return;
        }
        CStackupBase* el = owner->kind == kRowElement ? ElementOf(*owner) : nullptr;
        if (!el)
            return;
        (matDes ? el->matDes : el->comment) = text;
        // No rebuild is needed: the placeholder is already in the model, and the new row is
        // appended and offered for editing at once.
        AddRow(owner, label, text);
        owner->expanded = true;
        m_selected = m_editRequest = owner->children.back().get();
        ++m_revision;
        return;
    }
    case kCmdAddSpec: {
        // Placed at the head, so the new set is the first child of "Specs" after the rebuild. The
        // list owns the object from here on.
        DesignReqSets().AddHead(new CReqSet(StringId("NewSpec")));
        RebuildKeeping();
        if (m_specsRoot && !m_specsRoot->children.empty())
            SelectPath(PathOf(m_specsRoot->children.front().get()), true);
        return;
    }
    case kCmdDelete:
        DeleteRow(owner);
        return;
    case kCmdEditProperty: {
        CReqSetProperty* p = owner->kind == kRowProperty ? PropertyOf(*owner) : nullptr;
        if (!p)
            return;
        // The dialog works on a copy, so cancelling leaves the property as it was.
        CReqSetProperty edited = *p;
        if (!EditSpecProperty(edited))
            return;
        *p = edited;
        m_selected = owner;
        RebuildKeeping();
        return;
    }
    case kCmdAddSpecProperty: {
        CReqSetEntry* e = owner->kind == kRowEntry ? EntryOf(*owner) : nullptr;
        if (!e)
            return;
        CReqSetProperty added;
        if (!EditSpecProperty(added))
            return;
        e->AddProperty(added);
        const auto entryPath = PathOf(owner);
        RebuildKeeping();
        // Property rows come last under an entry, after its type, kind-specific and comment rows,
        // so the last child is the last property.
        if (Row r = RowAtPath(entryPath); r && !r->children.empty()) {
            r->expanded = true;
            SelectPath(PathOf(r->children.back().get()), false);
        }
        return;
    }
    case kCmdAssignToLayer:
        AssignToLayer(owner);
        return;
    case kCmdGotoSpec: {
        if (!m_specsRoot || owner->kind != kRowSpecRef)
            return;
        // Name and rank together identify the set; by name alone the jump could land on another
        // set of the same name.
        for (auto& s : m_specsRoot->children)
            if (s->specName == owner->specName && s->specRank == owner->specRank) {
                SelectPath(PathOf(s.get()), false);
                return;
            }
        return;
    }
    case kCmdRemoveSpecRef: {
        if (owner->kind != kRowSpecRef || !owner->parent)
            return;
        CStackupBase* el = ElementOf(*owner->parent);
        CReqSet* spec = SpecOf(*owner);
        if (el && spec)
            el->RemoveReqSetRef(spec);
        // Needed even though only one reference went: the row for it must disappear from the tree.
        RebuildKeeping();
        return;
    }
    case kCmdSave:
        SaveExcerpt(owner);
        return;
    case kCmdLoad:
        LoadExcerpt(shiftHeld);
        return;
    default:
        return;  // the dialogs not in this build
    }
}

void CNavStackupTree::OnContextMenu(Row row, int x, int y, bool shiftHeld)
{
    const std::vector<tagMENUITEM> menu = MenuFor(row);
    if (menu.empty())
        return;
    // Translates the items into the popup's own form and runs the chosen command. Nothing runs
    // when the popup returns 0.
    PopupMenuRequest request;
    request.at = CPoint(x, y);
    for (const tagMENUITEM& m : menu) {
        if (!m.command) {
            request.entries.push_back(PopupMenuEntry::Separator());
            continue;
        }
        PopupMenuEntry e;
        e.id = m.command;
        e.text = m.text;
        e.enabled = m.enabled;
        request.entries.push_back(e);
    }
    int command = UiPort().PopupMenu(request);
    // Adding a reference needs a second popup at the same spot to choose the set. Its ids start at
    // kCmdSpecRefBase, so RunCommand can recover the position; a smaller result means that nothing
    // was picked.
    if (command == kCmdAddSpecRef) {
        PopupMenuRequest names;
        names.at = request.at;
        int id = kCmdSpecRefBase;
        for (const std::string& name : SpecRefChoices()) {
            PopupMenuEntry e;
            e.id = id++;
            e.text = name;
            names.entries.push_back(e);
        }
        command = UiPort().PopupMenu(names);
        if (command < kCmdSpecRefBase)
            return;
    }
    if (command)
        RunCommand(row, command, shiftHeld);
}

// Rebuilds the choices and checks the position against them before anything is stored. The row
// must be one of the value kinds; for others the list is empty and the call does nothing.
void CNavStackupTree::ChooseValue(Row row, int index)
{
    const std::vector<std::string> choices = ChoicesFor(*row);
    if (index < 0 || index >= static_cast<int>(choices.size()))
        return;
    const std::string& word = choices[index];
    const STRID id = StringId(word);
    switch (row->kind) {
    case kRowType: {
        CReqSetEntry* e = EntryOf(*row);
        if (!e)
            return;
        // Taken from the entry by position instead of from the word, so only an id the entry
        // itself allows is stored.
        const STRID type = e->GetAllowedType(index);
        if (!type)
            return;
        e->type = type;
        break;
    }
    case kRowTransmission:
    case kRowStructure: {
        CReqSetEntry* e = EntryOf(*row);
        if (!e || e->GetKind() != kReqSetImpedance)
            return;
        auto* imp = static_cast<CImpedanceReqSetEntry*>(e);
        (row->kind == kRowTransmission ? imp->transmission : imp->structure) = id;
        break;
    }
    case kRowToolProperty: {
        CReqSetEntry* e = EntryOf(*row);
        if (!e || e->GetKind() != kReqSetTool)
            return;
        static_cast<CToolReqSetEntry*>(e)->toolProperty = id;
        break;
    }
    case kRowColorTerm: {
        CReqSetEntry* e = EntryOf(*row);
        if (!e || e->GetKind() != kReqSetGeneral)
            return;
        // By name, so the design file and the IPC-2581 output name the colour as chosen.
        static_cast<CGeneralReqSetEntry*>(e)->SetColorName(word);
        break;
    }
    case kRowWhereMeasured:
        if (CStackup* st = DesignStackup())
            SetWhereMeasured(st, word);
        else
            return;
        break;
    default:
        return;
    }
    // Only the text of this row changes and no position shifts, so the row is updated in place
    // without a rebuild.
    row->value = word;
    ++m_revision;
}

void CNavStackupTree::AddSpecRef(Row owner, int index)
{
    CStackupBase* el = owner->kind == kRowElement ? ElementOf(*owner) : nullptr;
    CReqSet* spec = NthOf(DesignReqSets(), index);
    if (!el || !spec)
        return;
    el->reqSets.AddTail(spec);
    const auto ownerPath = PathOf(owner);
    RebuildKeeping();
    if (Row r = RowAtPath(ownerPath); r && !r->children.empty()) {
        r->expanded = true;
        // The new reference is the element's last SpecRef row.
        Row last = nullptr;
        // The last child will not do: under a group the layer rows follow the references, and
        // under the root the groups do.
        for (auto& c : r->children)
            if (c->kind == kRowSpecRef)
                last = c.get();
        if (last)
            SelectPath(PathOf(last), false);
    }
}

void CNavStackupTree::AssignToLayer(Row owner)
{
    CReqSet* spec = owner->kind == kRowSpec ? SpecOf(*owner) : nullptr;
    CLayerTable* table = GetLayerTable();
    CStackup* st = DesignStackup();
    // The layer dialog opens only when there is a set to assign and a layer table to choose from;
    // cancelling it leaves everything as it was.
    if (!spec || !table)
        return;
    std::vector<int> chosen;
    if (!SelectLayers(*table, chosen, 0x2FFFFC0, 59, false) || !st)
        return;
    bool changed = false;
    for (int n : chosen) {
        const CLayer* layer = table->GetLayer(n);
        if (!layer || layer->LyrName.empty())
            continue;
        const STRID name = StringPresent(layer->LyrName.c_str());
        // Every stack-up layer of that name gets the set, in whichever group it lies. A zero name
        // id is ruled out because it would match unnamed stack-up layers, and a layer that already
        // refers to the set is passed over.
        for (CStackupGroup* g : st->groups)
            for (CStackupLayer* l : g->layers)
                if (name && l->name == name && !l->References(spec)) {
                    l->reqSets.AddTail(spec);
                    changed = true;
                }
    }
    // One rebuild after all chosen layers, and none when nothing was added.
    if (changed)
        RebuildKeeping();
}

// Removes the property, entry or whole set behind the row; other kinds are left alone. The rebuild
// at the end renews the positions and ranks held by the remaining rows, which the removal has
// shifted.
void CNavStackupTree::DeleteRow(Row owner)
{
    switch (owner->kind) {
    case kRowProperty: {
        // Both lookups are made before the list changes: the entry gives up the property first,
        // and only then is it freed.
        CReqSetEntry* e = EntryOf(*owner);
        CReqSetProperty* p = PropertyOf(*owner);
        if (!e || !p || !owner->parent || owner->parent->kind != kRowEntry) {
            LogAssume("Navigator", 1);
            return;
        }
        e->properties.RemoveValue(p);
        delete p;
        break;
    }
    case kRowEntry: {
        CReqSet* spec = SpecOf(*owner);
        CReqSetEntry* e = EntryOf(*owner);
        if (!spec || !e)
            return;
        SetBusy(true, false);
        spec->entries.RemoveValue(e);
        delete e;
        SetBusy(false, false);
        break;
    }
    case kRowSpec: {
        CReqSet* spec = SpecOf(*owner);
        if (!spec)
            return;
        SetBusy(true, false);
        DeleteReqSet(spec);
        SetBusy(false, false);
        break;
    }
    default:
        return;
    }
    RebuildKeeping();
}

// The "Specs" root saves all sets in list order with no suggested file name; a single set's row
// saves that set and suggests its name.
void CNavStackupTree::SaveExcerpt(Row owner)
{
    std::vector<CReqSet*> specs;
    std::string fileName;
    if (owner == m_specsRoot) {
        for (CReqSet* s : DesignReqSets())
            specs.push_back(s);
    } else if (CReqSet* spec = owner->kind == kRowSpec ? SpecOf(*owner) : nullptr) {
        specs.push_back(spec);
        fileName = TreeWord(spec->name);
    } else {
        return;
    }
    std::string folder;
    const std::optional<std::string> path =
        RunFileDialog("Save IPC-2581 Excerpt File", ExcerptFolder(), Ipc2581FileFilter(), fileName,
                      Ipc2581DefaultExtension(), kFileDialogSave, &folder);
    if (!path || path->empty())
        return;
    // Remembered once a path is chosen, even if the writing below then fails.
    ExcerptFolder() = folder;
    std::string error;
    if (!WriteSpecExcerpt(*path, specs, &error))
        ShowMessage(MsgOk | MsgIconWarning, "Warning", error);
}

void CNavStackupTree::LoadExcerpt(bool shiftHeld)
{
    std::string folder;
    const std::optional<std::string> path =
        RunFileDialog("Open IPC-2581 Excerpt File", ExcerptFolder(), Ipc2581FileFilter(), "",
                      Ipc2581DefaultExtension(), kFileDialogOpen | kFileDialogMustExist, &folder);
    if (!path || path->empty())
        return;
    ExcerptFolder() = folder;
    const ExcerptClashAsk ask = [shiftHeld](const std::string& name) {
        // Once the box is ticked, the remaining clashes of the same load follow the last answer;
        // with Shift held, each clash is asked about again.
        if (AskNameConflict() || shiftHeld) {
            // The box starts ticked when asking is already turned off, so a question forced by
            // Shift does not turn it on again unless the user unticks it.
            CMessageBoxEx box("Warning", "Name conflict: \"" + name + "\"", {"Overwrite", "Skip"}, true,
                              !AskNameConflict());
            box.SetIcon(kBoxIconWarning);
            box.DoModal();
            AskNameConflict() = !box.GetCheck();
            // Only slot 1, the Overwrite button, overwrites; any other way of ending the box
            // counts as Skip.
            OverwriteOnConflict() = box.PressedSlot() == 1;
        }
        return OverwriteOnConflict() ? ExcerptClash::Overwrite : ExcerptClash::Skip;
    };
    // Rows find sets by name and rank, so the tree must be renewed after the merge has put new
    // sets into the list. A failed load leaves the rows as they are.
    if (LoadSpecExcerpt(*path, ask))
        RebuildKeeping();
}

// ---- editing ----------------------------------------------------------------------------------

bool CNavStackupTree::CanEdit(Row row) const
{
    if (!Contains(row))
        return false;
    // A property's tolerances are the property dialog's: an edit here would not be kept.
    if (row->field == 5 || row->field == 6)
        return false;
    // Editing is decided by label. "Comment" covers comments of entries, properties and stack-up
    // elements alike; EndEdit sorts out which one is meant.
    for (const char* label : {"Comment", "Text", "RefText", "Spec", "Thickness", "TolPlus", "TolMinus", "Sequence",
                              "MatDes"})
        if (row->label == label)
            return true;
    return false;
}

// Stores the edited text in whatever the row stands for, tried in this order: set name, entry
// comment, property field, stack-up element. After renaming a set the row is gone, because that
// case rebuilds the tree.
void CNavStackupTree::EndEdit(Row row, const std::string& text)
{
    if (!CanEdit(row))
        return;
    row->value = text;
    ++m_revision;
    // Cleared text is stored as id 0, the same as no text, so the row of a cleared comment is not
    // made again at the next rebuild.
    const STRID id = text.empty() ? 0 : StringId(text);
    if (row->kind == kRowSpec) {
        if (CReqSet* spec = SpecOf(*row)) {
            spec->name = id;
            // The ranks of the sets of both names change: every row names them afresh.
            m_selected = row;
            RebuildKeeping();
        }
        return;
    }
    if (row->kind == kRowComment) {
        if (CReqSetEntry* e = EntryOf(*row))
            e->comment = id;
        return;
    }
    // Comes after the entry comment and before the element rows, since a property's "Comment" row
    // shares its label with theirs and is told apart by its field number.
    if (row->field > 0) {
        CReqSetProperty* p = PropertyOf(*row);
        if (!p)
            return;
        if (row->field == 12)
            p->comment = id;
        else if (row->field == 3)
            p->text = id;
        else if (row->field == 10)
            p->refText = id;
        return;
    }
    CStackupBase* el = row->parent && row->parent->kind == kRowElement ? ElementOf(*row->parent) : nullptr;
    if (!el)
        return;
    // Typed lengths are in the design's units and are converted to database units. Text that is no
    // number reads as 0.
    const bool metric = IsMetricUnits(GetDesignEnv().Units);
    if (row->label == "Thickness")
        el->thickness = UserToDbUnits(std::atof(text.c_str()), metric);
    else if (row->label == "TolPlus")
        el->tolPlus = UserToDbUnits(std::atof(text.c_str()), metric);
    else if (row->label == "TolMinus")
        el->tolMinus = UserToDbUnits(std::atof(text.c_str()), metric);
    else if (row->label == "Sequence") {
        // Only a layer element may be cast to the layer class; the stack-up and its groups have no
        // layer index and are left alone.
        if (row->parent->layer >= 0)
            static_cast<CStackupLayer*>(el)->sequence = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    } else if (row->label == "Comment")
        el->comment = text;
    else if (row->label == "MatDes")
        el->matDes = text;
}

// Writes the row and everything below it, one line each in display order, and opens the rows on
// the way so that the tree shows what was copied.
std::string CNavStackupTree::ClipboardText(Row row)
{
    std::string out;
    if (!Contains(row))
        return out;
    std::vector<Row> stack{row};
    while (!stack.empty()) {
        Row r = stack.back();
        stack.pop_back();
        if (!r->children.empty())
            r->expanded = true;
        // A row with a value gives "Thickness = 0.1", one without gives "Property:". Each line
        // ends in CR LF, and nesting is not indented.
        if (!r->label.empty())
            out += r->label + (r->value.empty() ? ":" : " = " + r->value) + "\r\n";
        for (auto it = r->children.rbegin(); it != r->children.rend(); ++it)
            stack.push_back(it->get());
    }
    ++m_revision;
    return out;
}
