/*
 * Holds named groups of layers by layer number, with rules for each kind of set, and the list that
 * owns them. Sets are read from and written to text with 1-based numbers, while the members in
 * memory are 0-based. Since layer numbers shift when the table changes, SyncIds(false) has to
 * store the layers' lasting ids before the change and SyncIds(true) turns them back into numbers
 * after it. A composite set is tied to its layers by its id, which each of them carries as its
 * key. Sets built step by step wait in a separate list until FinishLayerSetBuild moves them into
 * the table's list.
 */
#include "layers/LayerSet.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "appsvc/Env.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerText.h"
#include "model/DesignExtents.h"

namespace {

// Entry k - 1 names kind k, and names are turned into kinds by the same order, so entries must not
// be moved.
const char* const kKindNames[] = {"Normal", "Drill", "Panel", "Composite", "Dynamic", "MCM/LTCC"};

// The whole trimmed piece has to be a number: "12x" and an empty piece fail. A plus sign is
// stepped over by hand because std::from_chars does not accept one.
bool ParseInt(const std::string& piece, int base, long long& out)
{
    std::string t = TrimmedText(piece);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = b + t.size();
    if (*b == '+')
        ++b;
    auto r = std::from_chars(b, e, out, base);
    return r.ec == std::errc() && r.ptr == e;
}

bool IsNCOrInsulator(const CLayer* l) { return l && (l->Type == LT_NC || l->Type == LT_INSULATOR); }

}  // namespace

const char* GetLayerSetKindName(int kind)
{
    if (kind < 1 || kind > 6)
        return "Undefined";
    return kKindNames[kind - 1];
}

// Case does not matter. The result 0 stands for a null or unknown name, as the kinds run from 1 to
// 6.
int ParseLayerSetKind(const char* name)
{
    if (!name)
        return 0;
    for (int k = 1; k <= 6; ++k)
        if (SameNoCase(name, kKindNames[k - 1]))
            return k;
    return 0;
}

// ---------------------------------------------------------------------------------------
// CLayerSet

CLayerSet::CLayerSet(const CLayerTable* table, int kindIn) : kind(kindIn), m_table(table) {}

CLayerSet::CLayerSet(const CLayerSet& o)
    : id(o.id), kind(o.kind), members(o.members), value(o.value), name(o.name), visible(o.visible), m_table(o.m_table)
{}

// A set made without a table looks the current one up at each call and stores nothing, so it
// follows a change of table.
const CLayerTable* CLayerSet::Table() const { return m_table ? m_table : GetLayerTable(); }

bool CLayerSet::IsValidMember(int n) const { return Table()->IsValidLayer(n, true); }

// The caller owns the copy. MakeBackup relies on it sharing no member list with the original.
CLayerSet* CLayerSet::Clone() const
{
    auto* c = new CLayerSet(m_table, kind);
    c->members = members;
    c->value = value;
    c->name = name;
    c->id = id;
    return c;
}

void CLayerSet::AddLayer(int n) { members.push_back(n); }

// Takes out every occurrence of the number and keeps the order of the rest, which matters for sets
// read as a layer stack.
void CLayerSet::RemoveLayer(int n) { members.erase(std::remove(members.begin(), members.end(), n), members.end()); }

// Members 0 and 2 give "1,3", the form that AddListText reads.
std::string CLayerSet::ToText() const
{
    std::string out;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(members[i] + 1);
    }
    return out;
}

void CLayerSet::AddListText(const std::string& text)
{
    size_t start = 0;
    // The test allows start to equal the size, so a text ending in a comma yields one last empty
    // piece, which is passed over without a warning. "2, x,4" adds 1 and 3 and logs the x.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long long v = 0;
        // A member number must name a layer a table can hold; anything else is not a member.
        if (ParseInt(piece, 10, v) && v >= 1 && v <= kMaxLayerCount + 1)
            AddLayer(static_cast<int>(v - 1));
        else if (!TrimmedText(piece).empty())
            LogMessage(LOG_WARNING,
                       "Layer set \"" + std::string(GetNameText()) + "\": member \"" + TrimmedText(piece) +
                           "\" is not a layer number and was left out.");
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

// Adds to the members already there, so only on an empty set does the text alone decide the list.
void CLayerSet::FromText(const std::string& text) { AddListText(text); }

// An empty set passes here, while the drill, composite and LTCC checks refuse one.
bool CLayerSet::IsValid() const
{
    for (int n : members)
        if (!IsValidMember(n))
            return false;
    return true;
}

void CLayerSet::SyncIds(bool remap)
{
    const CLayerTable* t = Table();
    // First half, run before the layers are renumbered. A member without a valid layer stores 0,
    // which keeps the two lists in step.
    if (!remap) {
        memberIds.clear();
        for (int n : members) {
            CLayer* l = t->IsValidLayer(n, true) ? t->GetLayer(n) : nullptr;
            memberIds.push_back(l ? l->ID : 0);
        }
        return;
    }
    // Second half, run after the renumbering. If member 2 stored id 40 and that layer is now
    // number 3, the list becomes {3}; a layer that is gone drops out. Without the first half the
    // ids would be old or absent and members would be lost.
    members.clear();
    for (uint32_t lid : memberIds) {
        int n = t->LayerNumberFromId(lid);
        if (n >= 0)
            AddLayer(n);
    }
}

// Kind 1 is bit 0, so kind 4 needs a mask holding 8. The range check also keeps the shift count
// from going negative.
bool CLayerSet::MatchesKindMask(uint32_t mask) const
{
    if (kind < 1 || kind > 6)
        return false;
    return (mask & (1u << (kind - 1))) != 0;
}

// Starts from the empty rectangle, which is also the result when no member is a valid layer.
TRct<int> CLayerSet::GetExtents() const
{
    TRct<int> r = TRct<int>::Empty();
    const CLayerTable* t = Table();
    for (int n : members)
        if (t->IsValidLayer(n, true))
            if (CLayer* l = t->GetLayer(n))
                UnionExtents(r, l->extents);
    return r;
}

void CLayerSet::SortMembers()
{
    // Sorts a copy because the members are cleared and then put back through AddLayer. Repeated
    // numbers stay.
    std::vector<int> sorted = members;
    std::sort(sorted.begin(), sorted.end());
    members.clear();
    for (int n : sorted)
        AddLayer(n);
}

// Counts k from 0 over the NC and insulator members only, in member order. For copper, insulator,
// copper, insulator, k = 1 gives the fourth member. Null when there are not that many.
CLayer* CLayerSet::GetInsulator(int k) const
{
    const CLayerTable* t = Table();
    int seen = 0;
    for (int n : members) {
        CLayer* l = t->IsValidLayer(n, true) ? t->GetLayer(n) : nullptr;
        if (IsNCOrInsulator(l) && seen++ == k)
            return l;
    }
    return nullptr;
}

CLayer* CLayerSet::GetLayerAfterInsulator(int k) const
{
    const CLayerTable* t = Table();
    int seen = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        CLayer* l = t->IsValidLayer(members[i], true) ? t->GetLayer(members[i]) : nullptr;
        if (IsNCOrInsulator(l) && seen++ == k) {
            // The next member is returned whatever its type. An insulator at the end of the list,
            // or one before an invalid layer, is logged and gives null.
            if (i + 1 < members.size() && t->IsValidLayer(members[i + 1], true))
                return t->GetLayer(members[i + 1]);
            LogAssume("Layers", __LINE__);
            return nullptr;
        }
    }
    return nullptr;
}

CLayer* CLayerSet::GetLayerBeforeInsulator(int k) const
{
    const CLayerTable* t = Table();
    int seen = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        CLayer* l = t->IsValidLayer(members[i], true) ? t->GetLayer(members[i]) : nullptr;
        if (IsNCOrInsulator(l) && seen++ == k) {
            int before = i == 0 ? 0 : members[i - 1];
            return t->IsValidLayer(before, true) ? t->GetLayer(before) : nullptr;
        }
    }
    return nullptr;
}

// Sets the flag of the set and writes the same state to its layers. A layer that another set
// shares changes as well, while that set's own flag stays.
void SetLayerSetVisibility(CLayerSet* set, int value)
{
    if (!set)
        return;
    set->visible = static_cast<uint8_t>(value);
    CLayerTable* t = GetLayerTable();
    for (int n : set->members)
        if (t->IsValidLayer(n, true))
            if (CLayer* l = t->GetLayer(n))
                l->Visibility = value ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// CDrillLayerSet

CDrillLayerSet::CDrillLayerSet(const CLayerTable* table) : CLayerSet(table, LSK_DRILL) {}

// A drill set has to be copied as its own type, or restoring a backup would lose its drill layer.
CLayerSet* CDrillLayerSet::Clone() const { return new CDrillLayerSet(*this); }

// An NC layer goes into drillLayer, replacing the one before, and not into the members. A number
// that is no valid layer has no type to test and joins the members.
void CDrillLayerSet::AddLayer(int n)
{
    const CLayerTable* t = Table();
    if (t->IsValidLayer(n, true) && t->GetLayer(n) && t->GetLayer(n)->Type == LT_NC)
        drillLayer = n;
    else
        CLayerSet::AddLayer(n);
}

void CDrillLayerSet::RemoveLayer(int n)
{
    // A drill set has one NC layer: taking any NC layer out of the set takes its drill layer away,
    // just as adding one replaces it.
    const CLayerTable* t = Table();
    if (t->IsValidLayer(n, true) && t->GetLayer(n) && t->GetLayer(n)->Type == LT_NC)
        drillLayer = -1;
    else
        CLayerSet::RemoveLayer(n);
}

// Drill layer 4 with members 0 and 3 gives "5 1,4". With no drill layer (-1) the first number is
// 0.
std::string CDrillLayerSet::ToText() const { return std::to_string(drillLayer + 1) + " " + CLayerSet::ToText(); }

void CDrillLayerSet::FromText(const std::string& text)
{
    std::string t = TrimmedText(text);
    size_t blank = t.find(' ');
    std::string first = blank == std::string::npos ? t : t.substr(0, blank);
    long long v = 0;
    // Zero is accepted here, unlike in a member list, because it is how ToText writes a missing
    // drill layer; it becomes -1.
    if (ParseInt(first, 10, v) && v >= 0 && v <= kMaxLayerCount + 1)
        drillLayer = static_cast<int>(v - 1);
    if (blank != std::string::npos)
        AddListText(t.substr(blank + 1));
}

// Needs a valid drill layer and at least one member, and every member must be a copper layer.
bool CDrillLayerSet::IsValid() const
{
    const CLayerTable* t = Table();
    if (!t->IsValidLayer(drillLayer, true) || members.empty())
        return false;
    for (int n : members) {
        if (!t->IsValidLayer(n, true))
            return false;
        CLayer* l = t->GetLayer(n);
        if (!l || !l->IsCopperLayer())
            return false;
    }
    return true;
}

// The drill layer is kept outside the members, so the base call does not cover it and its id is
// stored and mapped back separately.
void CDrillLayerSet::SyncIds(bool remap)
{
    CLayerSet::SyncIds(remap);
    const CLayerTable* t = Table();
    if (!remap) {
        CLayer* l = t->IsValidLayer(drillLayer, true) ? t->GetLayer(drillLayer) : nullptr;
        drillLayerId = l ? l->ID : 0;
    } else {
        drillLayer = t->LayerNumberFromId(drillLayerId);
    }
}

// ---------------------------------------------------------------------------------------
// CCompositeLayerSet and CLTCCLayerSet

CCompositeLayerSet::CCompositeLayerSet(const CLayerTable* table) : CLayerSet(table, LSK_COMPOSITE)
{
    // All bits set is also what a layer key of -1 becomes when IsValid casts it;
    // BuildCompositeSets takes that key as belonging to no composite.
    id = static_cast<uint32_t>(-1);
}

CLayerSet* CCompositeLayerSet::Clone() const { return new CCompositeLayerSet(*this); }

std::string CCompositeLayerSet::ToText() const
{
    // Eight hex digits, the blank and the terminator need 10 bytes, so the id always fits. Id 26
    // with members 0 and 1 gives "1a 1,2".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x ", id);
    return buffer + CLayerSet::ToText();
}

void CCompositeLayerSet::FromText(const std::string& text)
{
    // Trailing blanks count: a set with an id and no members is written as the id and one blank.
    std::string t = text;
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
        t.pop_back();
    // For a text of blanks the search returns npos; the minimum turns that into the full length,
    // so the text is emptied.
    t.erase(0, std::min(t.size(), t.find_first_not_of(" \t")));
    size_t blank = t.find(' ');
    if (blank == std::string::npos) {
        // Without a blank the text is all members. Id 0 then makes BuildCompositeSets rebuild the
        // composite sets from the layer keys.
        id = 0;
        AddListText(t);
        return;
    }
    long long v = 0;
    id = ParseInt(t.substr(0, blank), 16, v) && v >= 0 && v <= 0xFFFFFFFFLL ? static_cast<uint32_t>(v) : 0;
    AddListText(t.substr(blank + 1));
}

bool CCompositeLayerSet::IsValid() const
{
    const CLayerTable* t = Table();
    if (members.empty())
        return false;
    for (int n : members) {
        if (!t->IsValidLayer(n, true))
            return false;
        CLayer* l = t->GetLayer(n);
        // Keys are signed and ids unsigned, so the key is cast for the comparison; ids above the
        // int range are stored in keys by the opposite cast.
        if (!l || static_cast<uint32_t>(l->Key) != id)
            return false;
    }
    return true;
}

CLTCCLayerSet::CLTCCLayerSet(const CLayerTable* table) : CLayerSet(table, LSK_MCM) {}

bool CLTCCLayerSet::IsValid() const
{
    const CLayerTable* t = Table();
    if (members.empty())
        return false;
    for (size_t i = 0; i < members.size(); ++i) {
        if (!t->IsValidLayer(members[i], true))
            return false;
        CLayer* l = t->GetLayer(members[i]);
        // The stack alternates from the first member: copper at 0, 2, 4 and an NC or insulator
        // layer between. The odd count required at the end makes it finish on copper too.
        const bool wantCopper = (i % 2) == 0;
        if (wantCopper ? !(l && l->IsCopperLayer()) : !IsNCOrInsulator(l))
            return false;
    }
    return (members.size() % 2) == 1;
}

// ---------------------------------------------------------------------------------------
// CLayerSetList

CLayerSetList::~CLayerSetList() = default;

// The list takes ownership of the set. For null it makes a normal one, named "New_Layer_Set_3"
// when two sets exist.
CLayerSet* CLayerSetList::Add(CLayerSet* set)
{
    if (!set) {
        set = new CLayerSet(m_table, LSK_NORMAL);
        set->name = StringId(("New_Layer_Set_" + std::to_string(GetCount() + 1)).c_str());
    }
    m_sets.emplace_back(set);
    return set;
}

CLayerSet* CLayerSetList::Create(int kind, const char* name)
{
    CLayerSet* set = nullptr;
    switch (kind) {
    case LSK_NORMAL:
    case LSK_PANEL:
        set = new CLayerSet(m_table, kind);
        break;
    case LSK_DRILL:
        set = new CDrillLayerSet(m_table);
        break;
    case LSK_COMPOSITE:
        set = new CCompositeLayerSet(m_table);
        break;
    case LSK_MCM:
        set = new CLTCCLayerSet(m_table);
        break;
    // A kind with no case above is logged and adds nothing, so callers must expect null.
    default:
        LogAssume("Layers", __LINE__);
        return nullptr;
    }
    set->name = StringId(name ? name : ("New_Layer_Set_" + std::to_string(GetCount() + 1)).c_str());
    m_sets.emplace_back(set);
    return set;
}

CLayerSet* CLayerSetList::Create(const char* kindName, const char* name)
{
    return Create(ParseLayerSetKind(kindName), name);
}

// Compares the text with case counted and returns the first match, so a later set of the same name
// is not reached.
CLayerSet* CLayerSetList::FindByNameText(const char* text) const
{
    if (!text)
        return nullptr;
    for (const auto& s : m_sets)
        if (std::string(s->GetNameText()) == text)
            return s.get();
    return nullptr;
}

CLayerSet* CLayerSetList::FindByName(STRID name) const
{
    for (const auto& s : m_sets)
        if (s->name == name)
            return s.get();
    return nullptr;
}

CLayerSet* CLayerSetList::FindById(uint32_t id) const
{
    for (const auto& s : m_sets)
        if (s->id == id)
            return s.get();
    return nullptr;
}

CLayerSet* CLayerSetList::FindByKind(int kind) const
{
    for (const auto& s : m_sets)
        if (s->kind == kind)
            return s.get();
    return nullptr;
}

int CLayerSetList::CountByKind(int kind) const
{
    if (kind == LSK_ALL)
        return GetCount();
    return static_cast<int>(
        std::count_if(m_sets.begin(), m_sets.end(), [kind](const auto& s) { return s->kind == kind; }));
}

// Removing a set destroys it, so pointers to it are dead afterwards. A pointer that is not in the
// list changes nothing.
void CLayerSetList::Remove(CLayerSet* set)
{
    m_sets.erase(std::remove_if(m_sets.begin(), m_sets.end(), [set](const auto& s) { return s.get() == set; }),
                 m_sets.end());
}

void CLayerSetList::RemoveByKind(int kind)
{
    m_sets.erase(std::remove_if(m_sets.begin(), m_sets.end(), [kind](const auto& s) { return s->kind == kind; }),
                 m_sets.end());
}

void CLayerSetList::RemoveByName(STRID name)
{
    m_sets.erase(std::remove_if(m_sets.begin(), m_sets.end(), [name](const auto& s) { return s->name == name; }),
                 m_sets.end());
}

std::string CLayerSetList::MakeCompositeName() const
{
    // Takes the lowest free number: with Composite_1 and Composite_3 present the result is
    // "Composite_2". It ends because the list is finite.
    for (int i = 1;; ++i) {
        std::string n = "Composite_" + std::to_string(i);
        if (!FindByNameText(n.c_str()))
            return n;
    }
}

void CLayerSetList::BuildCompositeSets(bool force)
{
    bool anyComposite = false, zeroId = false;
    for (const auto& s : m_sets)
        if (s->kind == LSK_COMPOSITE) {
            anyComposite = true;
            if (s->id == 0)
                zeroId = true;
        }
    // Existing composite sets are kept unless one has id 0, there are none at all, or the caller
    // forces a rebuild.
    if (!(zeroId || !anyComposite || force))
        return;
    RemoveByKind(LSK_COMPOSITE);
    CLayerTable* t = m_table ? m_table : GetLayerTable();
    CLayerSet* current = nullptr;
    int previousKey = -1;
    for (int i = 0; i < t->GetCount(); ++i) {
        CLayer* l = t->GetLayer(i);
        if (l->Key == -1)
            continue;
        // A new set starts when the key differs from the last one seen. Layers with key -1 do not
        // break a run: keys 7, 7, -1, 7, 9 give the sets {0, 1, 3} and {4}.
        if (!current || l->Key != previousKey) {
            previousKey = l->Key;
            current = new CCompositeLayerSet(m_table);
            current->id = GetEnvironment().NextUniqueId(false);
            current->name = StringId(MakeCompositeName().c_str());
            m_sets.emplace_back(current);
        }
        // The key is replaced by the new id, so the comparison above works with previousKey, which
        // still holds the old value.
        l->Key = static_cast<int>(current->id);
        current->AddLayer(i);
    }
}

// Call with false before layers are renumbered and with true after. The sets are brought up to
// date first, so listeners told afterwards find them current.
void CLayerSetList::NotifyLayersChanging(bool remap)
{
    for (const auto& s : m_sets)
        s->SyncIds(remap);
    if (m_table)
        NotifyLayersRenumbering(*m_table, remap);
}

void CLayerSetList::MakeBackup()
{
    // Any earlier backup is replaced. The sets are cloned, so later edits do not reach the backup.
    m_backup = std::make_unique<CLayerSetList>(m_table);
    for (const auto& s : m_sets)
        m_backup->m_sets.emplace_back(s->Clone());
}

void CLayerSetList::RestoreBackup()
{
    if (!m_backup) {
        LogAssume("Layers", __LINE__);
        return;
    }
    // The current sets are destroyed and the copies moved in, so pointers taken before the restore
    // are dead. The backup is used up and a second restore is only logged.
    m_sets.clear();
    for (auto& s : m_backup->m_sets)
        m_sets.push_back(std::move(s));
    m_backup.reset();
}

void CLayerSetList::DiscardBackup()
{
    if (!m_backup) {
        LogAssume("Layers", __LINE__);
        return;
    }
    m_backup.reset();
}

namespace {

// The sets a macro block is building; emptied with the session.
std::vector<std::unique_ptr<CLayerSet>>& LayerSetBuild()
{
    static std::vector<std::unique_ptr<CLayerSet>> sets;
    // A static is initialised once, so the reset is registered on the first call only. The lambda
    // can use sets without a capture because it is static too.
    static const int registered = RegisterSessionReset(SessionTier::Layers, "layers.layerSetBuild",
                                                       [] { sets.clear(); });
    (void)registered;
    return sets;
}

}  // namespace

void StartLayerSetBuild(CLayerTable& table, int kind)
{
    std::unique_ptr<CLayerSet> set;
    switch (kind) {
    case LSK_NORMAL:
        set = std::make_unique<CLayerSet>(&table, kind);
        break;
    case LSK_DRILL:
        set = std::make_unique<CDrillLayerSet>(&table);
        break;
    case LSK_COMPOSITE:
        set = std::make_unique<CCompositeLayerSet>(&table);
        break;
    // Other kinds start nothing, and LayerSetBeingBuilt goes on returning the set started before,
    // if there is one.
    default:
        return;
    }
    LayerSetBuild().push_back(std::move(set));
}

CLayerSet* LayerSetBeingBuilt() { return LayerSetBuild().empty() ? nullptr : LayerSetBuild().back().get(); }

void FinishLayerSetBuild(CLayerTable& table)
{
    std::vector<std::unique_ptr<CLayerSet>> built;
    // Swapping empties the build list before anything else, so it is clear on the early return
    // too, where the sets taken out are freed.
    built.swap(LayerSetBuild());
    CLayerSetList* list = table.GetLayerSets();
    if (!list || built.empty())
        return;
    for (std::unique_ptr<CLayerSet>& set : built) {
        if (set->id == 0)
            set->id = GetEnvironment().NextUniqueId(false);
        if (set->kind == LSK_COMPOSITE) {
            // A set with the same id is replaced by the new one. The search must come before Add,
            // or it could find the new set itself.
            if (CLayerSet* same = list->FindById(set->id))
                list->Remove(same);
            // A composite's layers carry its id as their key.
            for (int n : set->members)
                if (table.IsValidLayer(n, true))
                    table.GetLayer(n)->Key = static_cast<int>(set->id);
        }
        if (!set->name)
            set->name = StringId(("New_Layer_Set_" + std::to_string(list->GetCount() + 1)).c_str());
        // Stores the ids of the final members, so the set is ready for the next renumbering.
        set->SyncIds(false);
        // Ownership passes from the build list to the table's list.
        list->Add(set.release());
    }
    SetLayerSetsChanged(true);
}

void ClearLayerSetBuild() { LayerSetBuild().clear(); }
