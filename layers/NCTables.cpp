// The design's NC tool tables and mill tabs, a layer's tool table and tool numbers, and the NC
// order list of a layer with the walk of an NC layer in NC order.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <strings.h>
#include <tuple>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerText.h"
#include "layers/NcTools.h"
#include "layers/ToolMapDialog.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/PartLinks.h"
#include "platform/UiPort.h"

namespace {

// Case is ignored, and a null name matches no table.
bool SameName(const std::string& a, const char* b) { return b && SameNoCase(a, b); }

// The comparison is exact, case included, unlike the lookup by SameName. WriteNCToolTables uses it
// to decide which empty tables need not be saved.
bool IsStandardName(const std::string& n)
{
    for (const char* s : {"DrillTools", "MillTools", "TestTools", "MergeDrillTools", "MergeMillTools"})
        if (n == s)
            return true;
    return false;
}

int OrderOf(const CDbItem* item) { return item->GetNCValue(); }

// The buttons of the compensation question, by slot.
enum : int {
    kCopyCompensation = 6,
    kDeleteIndices = 7,
    kCancelChange = 2,
};

// The compensation question's last answer; once its check box was ticked the answer stands
// for the run unless Shift is held.
struct tagCOMPENSATIONANSWER {
    bool keep = false;
    int answer = kCancelChange;
};
tagCOMPENSATIONANSWER& CompensationAnswer()
{
    static tagCOMPENSATIONANSWER remembered;
    // The static makes the registration run once, on the first call. The reset calls this function
    // again to reach the remembered answer, which is safe from recursion because registration has
    // finished by then.
    static const int reset = RegisterSessionReset(SessionTier::Layers, "layers.compensationAnswer",
                                                  [] { CompensationAnswer() = tagCOMPENSATIONANSWER(); });
    (void)reset;
    return remembered;
}

int AskCompensation(bool shiftHeld)
{
    tagCOMPENSATIONANSWER& kept = CompensationAnswer();
    // Any answer stands once the box was ticked, Cancel included: later table changes that meet
    // this question are then refused without a message until Shift is held or the session is
    // reset.
    if (kept.keep && !shiftHeld)
        return kept.answer;
    MessageRequest request;
    request.caption = "Confirm";
    request.text = "The old NC Tool Table had a Compensation Index Table, the new table does not.\n\n"
                   "Should the Compensation Index Table be copied or should the indices be removed from the data?";
    request.buttons = MsgButtons::Custom;
    request.icon = MsgIcon::Question;
    request.customButtons = {"Copy Table", "Delete Indices", "Cancel"};
    request.showCheckBox = true;
    request.checkState = kept.keep;
    // Without a window and without a scripted answer nothing changes.
    request.defaultAnswer = kCancelChange;
    const MessageReply reply = ShowMessage(request);
    kept.keep = reply.checkState;
    kept.answer = reply.answer;
    return reply.answer;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// tool table list

INcToolTable* CLayerTable::NewToolTableEntry(const char* name, int kind)
{
    // The list owns the table and the caller gets a plain pointer. It stays valid while the list
    // grows, because the vector moves the owning pointers and not the tables. The name is not
    // checked for duplicates here; a null result leaves the list as it was.
    std::unique_ptr<INcToolTable> table = NcTools().NewToolTable(name, kind);
    if (!table)
        return nullptr;
    m_toolTables.push_back(std::move(table));
    return m_toolTables.back().get();
}

CNCToolTable* CLayerTable::NewNCToolTable(const char* name, int kind)
{
    INcToolTable* t = NewToolTableEntry(name, kind);
    return t ? t->Self() : nullptr;
}

// Returns the name itself when it is free, otherwise the first free number after it. With "Drill"
// and "drill_1" in the list, "Drill" gives "Drill_2", since the lookup ignores case. The name is
// only proposed, not reserved, until a table is added under it.
std::string CLayerTable::MakeUniqueToolTableName(const char* name) const
{
    const std::string base = (name && *name) ? name : "NCToolTable";
    if (!FindToolTableEntry(base.c_str()))
        return base;
    for (int i = 1;; ++i) {
        std::string n = base + "_" + std::to_string(i);
        if (!FindToolTableEntry(n.c_str()))
            return n;
    }
}

CNCToolTable* CLayerTable::CopyNCToolTable(const INcToolTable& source, const char* name)
{
    std::unique_ptr<INcToolTable> copy = source.Clone();
    if (!copy)
        return nullptr;
    std::string wanted = (name && *name) ? name : source.GetName();
    std::string n = wanted;
    // The number is always put after the wanted name, not after the last attempt: when "A" and
    // "A_1" are taken the copy becomes "A_2", not "A_1_1". An empty name starts from the source's
    // own name.
    for (int i = 1; FindToolTableEntry(n.c_str()); ++i)
        n = wanted + "_" + std::to_string(i);
    copy->SetName(n.c_str());
    m_toolTables.push_back(std::move(copy));
    return m_toolTables.back()->Self();
}

INcToolTable* CLayerTable::FindToolTableEntry(const char* name) const
{
    // Of two tables with the same name the earlier one in the list is found, so the order of the
    // list matters when names repeat.
    for (const auto& t : m_toolTables)
        if (SameName(t->GetName(), name))
            return t.get();
    return nullptr;
}

CNCToolTable* CLayerTable::FindNCToolTable(const char* name) const
{
    INcToolTable* t = FindToolTableEntry(name);
    return t ? t->Self() : nullptr;
}

// kind counts only when the table has to be made; a table found by name is returned whatever its
// kind.
INcToolTable* CLayerTable::GetToolTableEntry(const char* name, int kind)
{
    INcToolTable* t = FindToolTableEntry(name);
    return t ? t : NewToolTableEntry(name, kind);
}

namespace {

CNCToolTable* SelfOf(INcToolTable* t) { return t ? t->Self() : nullptr; }

}  // namespace

CNCToolTable* CLayerTable::GetDrillTools() { return SelfOf(GetToolTableEntry("DrillTools", 1)); }

CNCToolTable* CLayerTable::GetMillTools() { return SelfOf(GetToolTableEntry("MillTools", 2)); }

CNCToolTable* CLayerTable::GetTestTools() { return SelfOf(GetToolTableEntry("TestTools", 1)); }

bool CLayerTable::IsToolTableUsed(const INcToolTable* table) const
{
    // Asking a layer through GetToolTableEntry may change it: an NC layer without a table gets the
    // first one of the list, and then counts as a user of it. The functions that compare
    // m_toolTable directly leave such a layer alone.
    for (int i = 0; i < m_count; ++i)
        if (table && m_fixed[static_cast<size_t>(i)]->GetToolTableEntry() == table)
            return true;
    return false;
}

bool CLayerTable::IsToolTableUsedByName(const char* name) const
{
    INcToolTable* t = FindToolTableEntry(name);
    return t && IsToolTableUsed(t);
}

bool CLayerTable::IsToolTableFree(const INcToolTable* table) const
{
    if (!table)
        return true;
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        // Layers without items do not hold a table back, so a table can be free here and still be
        // in use for IsToolTableUsed.
        if (!l->IsEmpty(true) && l->m_toolTable == table)
            return false;
    }
    return true;
}

bool CLayerTable::DeleteNCToolTable(const INcToolTable* table)
{
    auto it =
        std::find_if(m_toolTables.begin(), m_toolTables.end(), [table](const auto& t) { return t.get() == table; });
    if (it == m_toolTables.end())
        return false;
    // The last table may go only when no layer with items refers to it, because there is no other
    // table to give to such a layer. With more tables in the list the layers are moved to another
    // one below.
    if (m_toolTables.size() == 1 && !IsToolTableFree(table))
        return false;
    // Taking the table out of its entry keeps it alive until the function returns, so it still
    // exists while the layers are searched for its address and the listeners are told.
    std::unique_ptr<INcToolTable> owned = std::move(*it);
    m_toolTables.erase(it);
    bool layerChanged = false;
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (l->m_toolTable != table)
            continue;
        if (!m_toolTables.empty()) {
            // The entry is already erased, so the front of the list is one of the remaining
            // tables.
            l->m_toolTable = m_toolTables.front().get();
        } else {
            l->m_toolTable = nullptr;
            // With no table left the layer stops being an NC layer. If it stayed one, the next
            // GetToolTableEntry would make a new table for it.
            l->SetType(LT_UNDEFINED, true);
            layerChanged = true;
        }
    }
    NotifyToolTableViewsChanged();
    if (layerChanged)
        NotifyLayerViewsChanged();
    return true;
}

// Stricter than DeleteNCToolTable: the name must match in case, and a single layer referring to
// the table, even an empty one, prevents the deletion. No layer is moved to another table and no
// listener is told.
bool CLayerTable::DeleteNCToolTableByName(const char* name)
{
    auto it = std::find_if(m_toolTables.begin(), m_toolTables.end(),
                           [name](const auto& t) { return name && t->GetName() == name; });
    if (it == m_toolTables.end())
        return false;
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->m_toolTable == it->get())
            return false;
    m_toolTables.erase(it);
    return true;
}

int CLayerTable::DeleteUnusedToolTables()
{
    int n = 0;
    for (size_t i = 0; i < m_toolTables.size();) {
        bool used = false;
        for (int k = 0; k < m_count && !used; ++k)
            used = m_fixed[static_cast<size_t>(k)]->m_toolTable == m_toolTables[i].get();
        if (used) {
            ++i;
        } else {
            // Erasing moves the next table into place i, so i advances only when a table is kept.
            // The bare pointers in the layers stay valid because only tables that no layer refers
            // to are erased.
            m_toolTables.erase(m_toolTables.begin() + static_cast<long>(i));
            ++n;
        }
    }
    return n;
}

bool CLayerTable::AnyTableHasTool(int tool) const
{
    for (const auto& t : m_toolTables)
        if (t->HasTool(tool))
            return true;
    return false;
}

int CLayerTable::GetMaxToolNumber() const
{
    int n = 0;
    for (const auto& t : m_toolTables)
        n = std::max(n, t->GetMaxToolNumber());
    return n;
}

void CLayerTable::MarkToolTableChanged(const INcToolTable* table)
{
    // The flag goes to the layers and not to the table: each layer that refers to the table is
    // marked, with or without items.
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->m_toolTable == table)
            m_fixed[static_cast<size_t>(i)]->toolTableChanged = 1;
}

void CLayerTable::SetToolTablesModified(bool on)
{
    for (auto& t : m_toolTables)
        t->SetChanged(on);
}

void CLayerTable::ResetToolMaps()
{
    for (auto& t : m_toolTables)
        t->ResetMappedNumbers();
}

// Layers can share a table, so all counts are cleared once here and the layers are told not to
// reset. If each layer reset its table, two layers with 10 and 5 hits on the same tool would leave
// 5 instead of 15.
void CLayerTable::CountToolHits(int kind)
{
    for (auto& t : m_toolTables)
        t->ClearHitCounts();
    for (int i = 0; i < m_count; ++i)
        m_fixed[static_cast<size_t>(i)]->CountToolHits(kind, false);
}

// The copies keep their names, even ones already in the list, where a lookup then finds the
// earlier table. Layers are not touched and go on using the tables they had.
void CLayerTable::CopyToolTablesFrom(const CLayerTable& other)
{
    for (const auto& t : other.m_toolTables)
        if (std::unique_ptr<INcToolTable> copy = t->Clone())
            m_toolTables.push_back(std::move(copy));
}

// First half of a renumbering: the new numbers are stored as negatives on the layers of this
// table. Make all calls for a set of changes first, then call RestoreToolNumbers once. For 5 to 6
// and 6 to 7, a tool 5 becomes -6, which the second call does not match, and ends as 6.
void CLayerTable::RenumberTool(const INcToolTable* table, int newTool, int oldTool)
{
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->m_toolTable == table)
            m_fixed[static_cast<size_t>(i)]->MarkToolRenumber(newTool, oldTool);
}

void CLayerTable::RestoreToolNumbers(const INcToolTable* table)
{
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->m_toolTable == table)
            m_fixed[static_cast<size_t>(i)]->RestoreToolNumbers();
}

// A false result can leave part of the section in the file, since the tables are written one by
// one and the first failure stops the writing.
bool CLayerTable::WriteNCToolTables(std::FILE* f) const
{
    if (!f || std::fprintf(f, "$NCToolTables\r\n") < 0)
        return false;
    for (const auto& t : m_toolTables) {
        bool used = false;
        for (int i = 0; i < m_count && !used; ++i)
            used = m_fixed[static_cast<size_t>(i)]->m_toolTable == t.get();
        // GetDrillTools and its siblings make their tables when asked, so an empty one that no
        // layer uses loses nothing by being left out. An empty table under another name is
        // written.
        if (t->IsEmpty() && !used && IsStandardName(t->GetName()))
            continue;
        if (!t->Write(f))
            return false;
    }
    return std::fprintf(f, "$End\r\n") > 0;
}

// The caller has already read the section's "$NCToolTables" line; met here, it would count as the
// start of another section. Reading ends well at "$End", at another "$" line, which is handed back
// through pushBack, or at the end of the file. It fails when a table cannot be made or its reader
// fails.
bool CLayerTable::ReadNCToolTables(const std::function<bool(std::string&)>& nextLine,
                                   const std::function<void(const std::string&)>& pushBack)
{
    // One line handed back by a table's reader is read again before the next from the file.
    std::string held;
    bool holding = false;
    auto next = [&](std::string& line) {
        if (holding) {
            holding = false;
            line = held;
            return true;
        }
        return nextLine(line);
    };
    // There is room for one line: a second hold before the next read would overwrite the first.
    auto hold = [&](const std::string& line) {
        held = line;
        holding = true;
    };
    std::string line;
    while (next(line)) {
        std::string t = TrimmedText(line);
        if (strncasecmp(t.c_str(), "$End", 4) == 0)
            return true;
        // The whole trimmed line must match, while "$End" above is compared by its first four
        // characters only.
        const bool isTable = SameNoCase(t, "$NCToolTable");
        if (!t.empty() && t[0] == '$' && !isTable) {
            if (pushBack)
                pushBack(line);
            return true;
        }
        if (!isTable)
            continue;
        INcToolTable* table = NewToolTableEntry("ReadTable", 0);
        if (!table) {
            AddLogLine("NC tool tables cannot be read: the NC tool library is not installed.", LOG_ERROR);
            return false;
        }
        if (!table->Read(next, hold))
            return false;
    }
    return true;
}

bool CLayerTable::WriteNCOrderLists(std::FILE* f) const
{
    if (!f || std::fprintf(f, "$NCOrderLists\r\n") < 0)
        return false;
    for (int i = 0; i < m_count; ++i) {
        const CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (l->m_ncOrder.empty())
            continue;
        // Layers are written counting from 1, so the layer at index 2 appears as 3.
        // ReadNCOrderLists takes the 1 off again.
        if (std::fprintf(f, "\t$NCOrderList %d\r\n", i + 1) < 0)
            return false;
        for (const tagNCOrder& e : l->m_ncOrder) {
            // The entry's index is a slot of the work layer. An entry whose item is no longer live
            // is left out of the file.
            CItemSlot* s = m_work ? m_work->GetSlot(e.itemIndex) : nullptr;
            if (!s || !s->HasLiveItem())
                continue;
            // The item is saved by its unique id, not its slot index, and found again by that id
            // when read. The columns are order, sequence and id.
            if (std::fprintf(f, "\t\t%d %d %d\r\n", e.order, e.sequence, static_cast<int>(s->item->GetUniqueId())) < 0)
                return false;
        }
        if (std::fprintf(f, "\t$End\r\n") < 0)
            return false;
    }
    return std::fprintf(f, "$End\r\n") > 0;
}

// The work layer's items must be loaded before this runs, because each entry is resolved by unique
// id there; entries that find no item are dropped. The result is true for an unreadable list
// number or an early end of the file as well.
bool CLayerTable::ReadNCOrderLists(const std::function<bool(std::string&)>& nextLine)
{
    std::string line;
    while (nextLine(line)) {
        std::string t = TrimmedText(line);
        if (t.find("$End") != std::string::npos)
            return true;
        if (t.find("$NCOrderList") == std::string::npos)
            continue;
        int n = 0;
        // 12 is the length of "$NCOrderList". For "$NCOrderList 3" the rest is "3", which means
        // the layer at index 2.
        std::string rest = TrimmedText(t.substr(t.find("$NCOrderList") + 12));
        auto r = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        if (r.ec != std::errc())
            return true;
        CLayer* layer = IsValidLayer(n - 1, true) ? GetLayer(n - 1) : nullptr;
        while (nextLine(line)) {
            std::string e = TrimmedText(line);
            if (e.find("$End") != std::string::npos) {
                if (!layer)
                    return true;  // the list's own end closes the section for a layer not in the table
                break;
            }
            int v[3];
            if (!layer || !ReadInts(e, v, 3))
                continue;
            int index = m_work ? m_work->FindItemByUID(v[2]) : -1;
            // The columns of the file and the fields stand in opposite order: a line "5 1 42"
            // becomes the slot index of item 42, sequence 1, order 5.
            if (index >= 0)
                layer->m_ncOrder.push_back({index, v[1], v[0]});
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// mill tabs

INcMillTab* CLayerTable::FindMillTabEntry(STRID id) const
{
    // Tabs are compared by the id of their name, not by text.
    for (const auto& t : m_millTabs)
        if (t->GetName() == id)
            return t.get();
    return nullptr;
}

CMillTab* CLayerTable::FindMillTab(STRID id) const
{
    INcMillTab* t = FindMillTabEntry(id);
    return t ? t->Self() : nullptr;
}

INcMillTab* CLayerTable::FindEqualMillTab(const INcMillTab& tab) const
{
    for (const auto& t : m_millTabs)
        if (t->IsEqual(tab))
            return t.get();
    return nullptr;
}

void CLayerTable::SetMillTabs(const std::vector<std::unique_ptr<INcMillTab>>& list)
{
    // The old tabs go first, so the list passed in must not be this table's own. Each copy gets
    // merge name 0, which tells PurgeMillTabs to leave it in place.
    m_millTabs.clear();
    for (const auto& t : list) {
        std::unique_ptr<INcMillTab> c = t->Clone();
        c->SetMergeName(0);
        m_millTabs.push_back(std::move(c));
    }
}

void CLayerTable::AddMillTab(std::unique_ptr<INcMillTab> tab)
{
    if (tab)
        m_millTabs.push_back(std::move(tab));
}

// Brings the tabs of another table into this one and leaves in each of the other's tabs, as its
// merge name, the name to use here. A tab equal to one already here is not copied. A new name is
// copied unchanged. If "T" exists in both with different contents and no equal tab is found, the
// copy becomes "T_1" with merge name "T", and the other's "T" gets merge name "T_1".
void CLayerTable::MergeMillTabs(CLayerTable& other)
{
    for (auto& ot : other.m_millTabs) {
        INcMillTab* used = nullptr;
        if (INcMillTab* same = FindMillTabEntry(ot->GetName())) {
            if (same->IsEqual(*ot)) {
                used = same;
            } else if (INcMillTab* eq = FindEqualMillTab(*ot)) {
                used = eq;
            } else {
                const std::string base = ot->GetName() ? StringPtr(ot->GetName()) : "";
                STRID id = 0;
                for (int i = 1;; ++i) {
                    id = StringId((base + "_" + std::to_string(i)).c_str());
                    if (!FindMillTabEntry(id))
                        break;
                }
                std::unique_ptr<INcMillTab> c = ot->Clone();
                c->SetName(id);
                // On a copy in this table the merge name holds the name it came with. Being other
                // than 0, it also marks the copy as one that PurgeMillTabs may remove.
                c->SetMergeName(ot->GetName());
                used = c.get();
                m_millTabs.push_back(std::move(c));
            }
        } else if (INcMillTab* eq = FindEqualMillTab(*ot)) {
            used = eq;
        } else {
            std::unique_ptr<INcMillTab> c = ot->Clone();
            c->SetMergeName(ot->GetName());
            used = c.get();
            m_millTabs.push_back(std::move(c));
        }
        ot->SetMergeName(used->GetName());
    }
}

void CLayerTable::SwapMillTabs(CLayerTable& other) { m_millTabs.swap(other.m_millTabs); }

// Settles the tabs a merge brought in, so it must run after the merged mill paths are on the
// layers; before that their tabs would look unused and be erased. A tab in use gets merge name 0
// and is from then on kept like the table's own.
void CLayerTable::PurgeMillTabs()
{
    for (size_t i = 0; i < m_millTabs.size();) {
        INcMillTab* t = m_millTabs[i].get();
        if (t->GetMergeName() == 0) {
            ++i;
        } else if (UsesMillTab(t->GetName())) {
            t->SetMergeName(0);
            ++i;
        } else {
            m_millTabs.erase(m_millTabs.begin() + static_cast<long>(i));
        }
    }
}

bool CLayerTable::UsesMillTab(STRID id) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->UsesMillTab(id))
            return true;
    return false;
}

bool CLayer::UsesMillTab(STRID id) const
{
    if (Type != LT_NC)
        return false;
    INcItems& nc = NcItems();
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        // Live mill paths alone count as use; perforation holes made for the tab do not.
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_MILL_PATH && nc.MillPathUsesTab(s->item, id))
            return true;
    }
    return false;
}

bool CLayerTable::AnyMillTabActive() const
{
    // Active means both stitched and used by a mill path on some NC layer; a stitched tab that is
    // merely defined does not count.
    for (const auto& t : m_millTabs)
        if (t->IsStitched() && UsesMillTab(t->GetName()))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// a layer's tool table and tool numbers

INcToolTable* CLayer::GetToolTableEntry()
{
    // The table is assigned on first demand: the first of the list, or a new one when the list is
    // empty. The result can still be null, for a layer of another type, a layer without owner, or
    // when no table can be made.
    if (!m_toolTable && Type == LT_NC && m_owner) {
        if (!m_owner->m_toolTables.empty())
            m_toolTable = m_owner->m_toolTables.front().get();
        else
            m_toolTable = m_owner->NewToolTableEntry(nullptr, 0);
    }
    return m_toolTable;
}

CNCToolTable* CLayer::GetNCToolTable()
{
    INcToolTable* t = GetToolTableEntry();
    return t ? t->Self() : nullptr;
}

// Moves the layer and its items to another tool table. The questions come before the items are
// changed, so a refusal at any of them returns false with the old table still in place. A null
// table or the present one is also answered with false.
bool CLayer::SetNCToolTable(INcToolTable* table, bool shiftHeld)
{
    INcToolTable* old = m_toolTable;
    if (!table || table == old)
        return false;
    // With no items, or no earlier table, there are no tool numbers to map, so the table is
    // exchanged without a question.
    if (IsEmpty(true) || !old) {
        m_toolTable = table;
        return true;
    }
    if (ShowMessage(49, "Warning", "Changing NC Tool Table's is not undoable!\n\nChange NC Tool Table?") != 1)
        return false;
    int compensation = 0;
    // The question arises only when the old table has compensation values and the new one has
    // none; otherwise compensation stays 0 and neither branch further down runs.
    if (old->HasCompensationTable() && !table->HasCompensationTable()) {
        compensation = AskCompensation(shiftHeld);
        if (compensation != kCopyCompensation && compensation != kDeleteIndices)
            return false;
    }
    if (!ToolMapDialog().MapTools(table->Self(), old->Self()))
        return false;
    bool any = false;
    // The mapping is read from the old table as pairs of old and new number. Each is applied with
    // a negative number first and all are turned positive together, so swapping tools 1 and 2
    // works: 1 becomes -2, 2 becomes -1, then 2 and 1.
    for (const auto& [number, mapped] : old->RenumberedTools()) {
        MarkToolRenumber(mapped, number);
        any = true;
    }
    if (any)
        RestoreToolNumbers();
    if (compensation == kCopyCompensation)
        table->CopyCompensationFrom(*old);
    else if (compensation == kDeleteIndices)
        ClearCompensationIndexes();
    table->MergeToolsFrom(*old);
    m_toolTable = table;
    return true;
}

CNCTool* CLayer::GetNCTool(int tool)
{
    CLayer* layer = this;
    // Follow panel tool maps to the layer the tools come from (bounded against a cycle).
    for (int guard = 0; layer->toolMap && guard < kMaxLayerCount; ++guard) {
        CLayer* src = m_owner->FindLayerById(layer->toolMap->sourceLayerId);
        // The number is translated at every step. If this layer maps tool 3 to 5 and its source
        // layer maps 5 to 2, the table of the last layer is asked for tool 2. When a source layer
        // is not found, the mapped number is looked up in the table of the layer reached so far.
        tool = layer->toolMap->Map(tool);
        if (!src)
            break;
        layer = src;
    }
    INcToolTable* t = layer->GetToolTableEntry();
    return t ? t->GetTool(tool) : nullptr;
}

int CLayer::GetNCToolSize(int tool)
{
    CLayer* layer = this;
    for (int guard = 0; layer->toolMap && guard < kMaxLayerCount; ++guard) {
        CLayer* src = m_owner->FindLayerById(layer->toolMap->sourceLayerId);
        tool = layer->toolMap->Map(tool);
        if (!src)
            break;
        layer = src;
    }
    INcToolTable* t = layer->GetToolTableEntry();
    // Two different fallbacks: kDefaultToolSize when there is no table at all, kNewToolSize when
    // the table answers with a negative size for the tool.
    if (!t)
        return kDefaultToolSize;
    // A question only: extents and exports ask for sizes (the extents worker among them), so a
    // missing tool is answered with the size the table would give it, never added.
    const int size = t->ToolSize(tool);
    return size >= 0 ? size : kNewToolSize;
}

int CLayer::GetToolUsage(int tool)
{
    CLayer* layer = this;
    for (int guard = 0; layer->toolMap && guard < kMaxLayerCount; ++guard) {
        CLayer* src = m_owner->FindLayerById(layer->toolMap->sourceLayerId);
        tool = layer->toolMap->Map(tool);
        if (!src)
            break;
        layer = src;
    }
    INcToolTable* t = layer->GetToolTableEntry();
    // A missing table and a negative answer both become 0, so IsPlatingFree is true for a tool
    // that is not known.
    const int usage = t ? t->ToolUsage(tool) : -1;
    return usage < 0 ? 0 : usage;
}

bool CLayer::IsPlatingFree(int tool) { return GetToolUsage(tool) == 0; }

// Usage 1 forces plated and 2 forces not plated. With any other value the caller's choice stays,
// so plated must be set before the call.
void CLayer::ApplyToolUsage(int tool, bool& plated)
{
    const int usage = GetToolUsage(tool);
    if (usage == 1)
        plated = true;
    else if (usage == 2)
        plated = false;
}

void CLayer::MarkToolRenumber(int newTool, int oldTool)
{
    INcItems& nc = NcItems();
    // The negative number keeps a chain of renumberings (5 to 6, 6 to 7) from running together.
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        // Only live items are marked. Items already marked carry a negative number and so do not
        // match a positive oldTool.
        if (s && s->HasLiveItem() && s->item->IsNC() && s->item->GetTool() == oldTool)
            nc.SetItemTool(s->item, -newTool);
    }
}

void CLayer::RestoreToolNumbers()
{
    INcItems& nc = NcItems();
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        // The test is for an item, not a live one, so an item that was marked and has since been
        // deleted gets its positive number back too.
        if (s && s->item && s->item->IsNC() && s->item->GetTool() < 0)
            nc.SetItemTool(s->item, -s->item->GetTool());
    }
}

void CLayer::SetToolPlating(int tool, bool plated)
{
    if (Type != LT_NC)
        return;
    INcItems& nc = NcItems();
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        // Plating is stored as 1 for plated and 2 for not plated, the same two codes
        // ApplyToolUsage reads from a tool's usage.
        if (s && s->HasLiveItem() && s->item->IsNC() && s->item->GetTool() == tool)
            nc.SetItemPlating(s->item, plated ? 1 : 2);
    }
}

void CLayer::ClearCompensationIndexes()
{
    // The index is the mill path's own field; the NC value is its export order and stays.
    INcItems& nc = NcItems();
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_MILL_PATH)
            nc.SetCompensationIndex(s->item, -1);
    }
}

bool CLayerTable::AnyNCTabItems() const
{
    for (int i = 0; i < m_count; ++i) {
        const CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (l->IsNCLayer() && l->HasTabItems())
            return true;
    }
    return false;
}

void CLayer::RelinkTabItems()
{
    if (Type != LT_NC || GetEnvironment().GenAutoDrills)
        return;
    std::vector<CDbItem*> tabs, paths;
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        // The flag is tested before the type, so an item with the perforation flag goes to the
        // tabs even if it is a mill path, and no item lands in both lists.
        if (s->item->GetFlags() & IF_PERFORATION_HOLE)
            tabs.push_back(s->item);
        else if (s->item->GetType() == ITEM_MILL_PATH)
            paths.push_back(s->item);
    }
    NcItems().RelinkTabItems(this, tabs, paths);
}

// Makes the view setting agree with the data: on when NC layers hold tab items, off when they hold
// none. It does nothing while drills are generated automatically or when no stitched tab is in
// use. Tab items are then linked to their mill paths again, layer by layer.
void CLayerTable::CheckTabDetails()
{
    if (GetEnvironment().GenAutoDrills || !AnyMillTabActive())
        return;
    const bool tabs = AnyNCTabItems();
    // A reference, so the assignments below change the environment's setting itself.
    int& viewTabDetails = GetDesignEnv().DisplayNC.Tabs;
    if (viewTabDetails && !tabs) {
        viewTabDetails = 0;
        AddLogLine("View tab details turned off to match setting when design was saved.", LOG_INFORMATION);
    } else if (!viewTabDetails && tabs) {
        viewTabDetails = 1;
        AddLogLine("View tab details turned on to match setting when design was saved.", LOG_INFORMATION);
    }
    if (tabs)
        for (int i = 0; i < m_count; ++i)
            if (m_fixed[static_cast<size_t>(i)]->IsNCLayer())
                m_fixed[static_cast<size_t>(i)]->RelinkTabItems();
}

void CLayerTable::RegenerateAutoDrills()
{
    if (!GetEnvironment().GenAutoDrills)
        return;
    INcItems& nc = NcItems();
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (!l->IsNCLayer())
            continue;
        // The old pilot holes go in a pass of their own. Otherwise the second pass could meet a
        // pilot hole still waiting for deletion and make drills for it as for any other NC item.
        for (int64_t k = 0, c = l->GetSlotCount(); k < c; ++k) {
            CItemSlot* s = l->GetSlot(k);
            if (s && s->HasLiveItem() && (s->item->GetFlags() & IF_PILOT_HOLE))
                l->DeleteItem(s->item, true, false, true);
        }
        // The slot count is taken before the loop, so items appended to the layer while drills are
        // made are not visited in this pass.
        for (int64_t k = 0, c = l->GetSlotCount(); k < c; ++k) {
            CItemSlot* s = l->GetSlot(k);
            if (!s || !s->HasLiveItem() || !s->item->IsNC())
                continue;
            if (s->item->GetType() == ITEM_MILL_PATH) {
                nc.DropCompensatedPath(s->item);
                nc.RebuildCompensatedPath(s->item);
            } else {
                nc.MakeAutoDrills(l, s->item);
            }
        }
    }
}

void CLayer::AttachMillPaths(CLayerTable* table)
{
    if (Type != LT_NC)
        return;
    INcItems& nc = NcItems();
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_MILL_PATH)
            nc.AttachMillPath(s->item, table);
    }
}

void CLayerTable::DiscardOffsetPaths()
{
    INcItems& nc = NcItems();
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (!l->IsNCLayer())
            continue;
        for (int64_t k = 0, c = l->GetSlotCount(); k < c; ++k) {
            CItemSlot* s = l->GetSlot(k);
            if (s && s->HasLiveItem() && s->item->GetType() == ITEM_MILL_PATH)
                nc.DropCompensatedPath(s->item);
        }
    }
}

void CLayer::CountToolHits(int kind, bool reset)
{
    // The member is read directly, so counting never assigns a table to a layer. Tool maps are not
    // followed either: hits go under the item's own tool number in the layer's own table.
    INcToolTable* t = m_toolTable;
    if (!t)
        return;
    if (reset)
        t->ClearHitCounts();
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        if (!s || !s->HasLiveItem() || !s->item->IsNC())
            continue;
        // Kind 1 counts drills, 2 counts mills, and any other value counts both.
        if ((kind == 1 && !s->item->IsDrill()) || (kind == 2 && !s->item->IsMill()))
            continue;
        t->AddHit(s->item->GetTool());
    }
}

void CLayer::DeleteTabItems(STRID tabId, bool quiet)
{
    (void)quiet;
    const STRID name = StringId("$$TAB_ID");
    const int saved = GetDesignEnv().Undo;
    // Undo is off while the holes are deleted and gets its earlier value back at the end. An early
    // return between the two lines would leave it off for the whole program.
    GetDesignEnv().Undo = 0;
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        if (!s || !s->HasLiveItem() || !(s->item->GetFlags() & IF_PERFORATION_HOLE))
            continue;
        const CPropertyList* list = s->item->GetPropertyList();
        const CUserProp* p = list ? list->Find(name) : nullptr;
        // Both marks are needed: the perforation flag and a "$$TAB_ID" property equal to tabId.
        // Holes without the property stay.
        if (p && p->GetString() == tabId)
            DeleteItem(s->item, true, false, true);
    }
    GetDesignEnv().Undo = saved;
}

// ---------------------------------------------------------------------------------------
// NC order

void CLayer::AddNCOrder(const CDbItem& instance, int sequence, int order)
{
    // The index is later looked up on the owner's work layer, so the instance must be stored
    // there. Nothing prevents a second entry for the same instance; GetNCOrder then answers with
    // the first.
    m_ncOrder.push_back({instance.GetStoreIndex(), sequence, order});
}

int CLayer::GetNCOrder(const CDbItem& item) const
{
    // An instance's order depends on the layer asked, so it stands in this layer's list, while
    // another NC item carries its own number. The answer is -1 for an instance not in the list and
    // for items that are not NC.
    if (item.GetType() == ITEM_INSTANCE) {
        for (const tagNCOrder& e : m_ncOrder)
            if (e.itemIndex == item.GetStoreIndex())
                return e.order;
        return -1;
    }
    return item.IsNC() ? OrderOf(&item) : -1;
}

bool CLayer::FindNCOrder(int order, tagNCOrder& entry) const
{
    // The first entry with the number wins; entry is left untouched when there is none.
    for (const tagNCOrder& e : m_ncOrder)
        if (e.order == order) {
            entry = e;
            return true;
        }
    return false;
}

// Steps through the layer in NC order, with order both as input and output: begin with null and
// -1, then pass back the item and the number received. If slot 9 and a listed instance have order
// 1 and slot 4 has order 2, the walk gives slot 9, the instance, slot 4. Items without an order
// follow, and null ends it.
CDbItem* CLayer::GetNextInOrder(const CDbItem* current, int& order)
{
    if (Type != LT_NC)
        return nullptr;
    if (current && order < 0)
        return GetNextUnordered(current);
    // The walk's place: the order number, items before instances of the same number, then the
    // place on the layer or in the order list. The next entry is the smallest place beyond it,
    // wherever it stands on the layer, so order numbers need not rise with the slots.
    using Place = std::tuple<long long, int, long long>;
    // Without a current item the walk starts behind everything numbered order, so -1 starts at
    // order 0, and 3 would start at the first number above 3.
    Place at{order, 1, LLONG_MAX};
    if (current && current->GetType() == ITEM_INSTANCE) {
        // The third field -1 stands before every list position, so an instance not found under
        // this number resumes at the first listed instance of the same number.
        at = Place{order, 1, -1};
        for (std::size_t k = 0; k < m_ncOrder.size(); ++k)
            if (m_ncOrder[k].order == order && m_ncOrder[k].itemIndex == current->GetStoreIndex()) {
                at = Place{order, 1, static_cast<long long>(k)};
                break;
            }
    } else if (current) {
        at = Place{order, 0, current->GetStoreIndex()};
    }
    CDbItem* best = nullptr;
    // Kind 2 with the largest numbers lies beyond any real place, so the first candidate found is
    // accepted.
    Place bestPlace{LLONG_MAX, 2, LLONG_MAX};
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        if (!s || !s->HasLiveItem() || !s->item->IsNC() || OrderOf(s->item) < 0)
            continue;
        const Place p{OrderOf(s->item), 0, i};
        // Strict comparison on both sides leaves out the current place itself. Slot and list
        // positions differ for every candidate, so equal order numbers are still visited one after
        // another.
        if (at < p && p < bestPlace)
            best = s->item, bestPlace = p;
    }
    CLayer* work = m_owner ? m_owner->GetWorkLayer() : nullptr;
    if (work)
        for (std::size_t k = 0; k < m_ncOrder.size(); ++k) {
            const tagNCOrder& e = m_ncOrder[k];
            // Entries hold plain indexes, so one beyond the work layer's present slots is passed
            // over, as is one whose item is no longer live.
            if (e.order < 0 || e.itemIndex < 0 || e.itemIndex >= work->GetSlotCount())
                continue;
            const Place p{e.order, 1, static_cast<long long>(k)};
            if (!(at < p && p < bestPlace))
                continue;
            CItemSlot* s = work->GetSlot(e.itemIndex);
            if (s && s->HasLiveItem())
                best = s->item, bestPlace = p;
        }
    if (best) {
        order = static_cast<int>(std::get<0>(bestPlace));
        return best;
    }
    // -1 sends the caller's next call straight to GetNextUnordered, which carries on from the item
    // returned here.
    order = -1;
    return GetNextUnordered(nullptr);
}

CDbItem* CLayer::GetNextUnordered(const CDbItem* current)
{
    // The layer's own items come before the instances. Once current is an instance they are all
    // done, so this search is skipped.
    if (!current || current->GetType() != ITEM_INSTANCE) {
        const int64_t start = current ? current->GetStoreIndex() + 1 : 0;
        for (int64_t i = start, c = GetSlotCount(); i < c; ++i) {
            CItemSlot* s = GetSlot(i);
            if (s && s->HasLiveItem() && s->item->IsNC() && OrderOf(s->item) < 0)
                return s->item;
        }
    }
    CLayer* work = m_owner ? m_owner->GetWorkLayer() : nullptr;
    if (!work)
        return nullptr;
    // A store index is valid only on the item's own layer. After an item of this layer the work
    // layer therefore starts at slot 0, and only an instance gives a place to go on from.
    const int64_t start = (current && current->GetType() == ITEM_INSTANCE) ? current->GetStoreIndex() + 1 : 0;
    for (int64_t i = start, c = work->GetSlotCount(); i < c; ++i) {
        CItemSlot* s = work->GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_INSTANCE)
            continue;
        if (!PartLinks().BlockHasItemsOnLayers(s->item, {number}))
            continue;
        // Instances with an order of 0 or more were already given out by the ordered walk.
        if (GetNCOrder(*s->item) < 0)
            return s->item;
    }
    return nullptr;
}

namespace {

// The NC groups of the layer's live NC items of a kind (1 drills, 2 mills, other all) and of the
// work layer's instances whose block places items on the layer, folded with `pick`.
int FoldSequence(const CLayer& layer, int kind, int best, int (*pick)(int, int))
{
    for (int64_t i = 0, c = layer.GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (!s || !s->HasLiveItem() || !s->item->IsNC())
            continue;
        if ((kind == 1 && !s->item->IsDrill()) || (kind == 2 && !s->item->IsMill()))
            continue;
        best = pick(best, s->item->GetNCGroup());
    }
    const CLayerTable* owner = layer.GetOwner();
    const CLayer* work = owner ? owner->GetWorkLayer() : nullptr;
    if (!work)
        return best;
    for (int64_t i = 0, c = work->GetSlotCount(); i < c; ++i) {
        CItemSlot* s = work->GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_INSTANCE)
            continue;
        // Instances are folded in whatever the kind: asking for drills also takes in an instance
        // whose block has only mill paths on this layer.
        if (PartLinks().BlockHasItemsOnLayers(s->item, {layer.number}))
            best = pick(best, s->item->GetNCGroup());
    }
    return best;
}

int Larger(int a, int b) { return std::max(a, b); }
int Smaller(int a, int b) { return std::min(a, b); }

}  // namespace

// The start value comes back when nothing matches, so callers must expect INT_MIN for a layer
// without such items. Groups 3, 7 and 5 give 7.
int CLayer::GetMaxSequence(int kind) const { return FoldSequence(*this, kind, INT_MIN, Larger); }

// The counterpart starts from INT_MAX and returns that when nothing matches; groups 3, 7 and 5
// give 3.
int CLayer::GetMinSequence(int kind) const { return FoldSequence(*this, kind, INT_MAX, Smaller); }
