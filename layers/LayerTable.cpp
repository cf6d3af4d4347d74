/*
 * Keeps a design's numbered layers and the process-wide choice of the current table. Fixed layers
 * hold the numbers 0 to m_count - 1, and extra layers, kept by slot in m_extra, are numbered from
 * m_count up, so growing the table renumbers them. Reset fills or empties the table, while Grow,
 * InsertLayer and CompactLayers change its size or shift layers under m_storageLock.
 * BeginLayerEdit copies the layer records, and CommitLayerEdit or CancelLayerEdit uses up those
 * copies. CompactLayers and a committed edit notify the set list before and after their moves.
 */
#include "layers/LayerTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "apertures/ApServices.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/ApertureItems.h"
#include "layers/LayerSet.h"
#include "layers/LayerTableListener.h"
#include "layers/NcTools.h"
#include "layers/Stackup.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "pxdb/Bom.h"

namespace {

struct tagLAYERSTATE {
    std::unique_ptr<CLayerTable> main;
    // Not owned; null stands for the main table. ~CLayerTable clears it when the table it points
    // to dies.
    CLayerTable* current = nullptr;
    int defaultCount = 0;  // 0: not read from the settings yet
    int selectedCount = 0;
    bool setsChanged = false;
};

tagLAYERSTATE& State()
{
    static tagLAYERSTATE state;
    // Drops the pointer to the current table before the main table is destroyed. A defaultCount of
    // 0 makes the next GetDefaultLayerCount read the settings again.
    static const int reset = RegisterSessionReset(SessionTier::Layers, "layers.current", [] {
        state.current = nullptr;
        state.main.reset();
        state.defaultCount = 0;
        state.selectedCount = 0;
        state.setsChanged = false;
    });
    (void)reset;
    return state;
}

bool MacroRunning() { return GetDesignEnv().MacroRunning != 0; }

void RefreshViews() { NotifyLayerViewsChanged(); }

void RefreshMaxLayers(int count) { NotifyLayerCountChanged(count); }

// A negative index from the palette becomes 0 first, since the cast would turn it into a huge
// number.
uint32_t PaletteColour(int slot)
{
    // The colour-table index the palette slot holds, as it stands (not moved off the background).
    return static_cast<uint32_t>(std::max(0, GetPaletteColor(slot, true)));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// process-wide state

CLayerTable* GetMainLayerTable()
{
    tagLAYERSTATE& s = State();
    // Built on first use; the null argument makes the constructor take the design's aperture list.
    if (!s.main)
        s.main = std::make_unique<CLayerTable>(nullptr);
    return s.main.get();
}

void LeaveMainLayerTableToExit()
{
    tagLAYERSTATE& s = State();
    if (!s.main)
        return;
    // The destructor, which also waits for the worker, will not run for this table, so the wait
    // has to happen here.
    s.main->WaitForExtentsWorker();
    if (s.current == s.main.get())
        s.current = nullptr;
    // Still reachable from here, so that a leak check at the exit does not count it.
    static std::vector<CLayerTable*>* left = new std::vector<CLayerTable*>;
    left->push_back(s.main.release());
}

CLayerTable* GetLayerTable()
{
    tagLAYERSTATE& s = State();
    return s.current ? s.current : GetMainLayerTable();
}

void SetCurrentLayerTable(CLayerTable* table) { State().current = table; }

int GetDefaultLayerCount()
{
    tagLAYERSTATE& s = State();
    if (s.defaultCount == 0)
        s.defaultCount = LoadMaxLayers();
    return s.defaultCount;
}

void SetDefaultLayerCount(int count) { State().defaultCount = std::clamp(count, kMinDefaultLayers, kMaxLayerCount); }

int GetSelectedItemCount() { return State().selectedCount; }
void SetSelectedItemCount(int count)
{
    State().selectedCount = std::max(0, count);
    // The shell, the status line and the filters read the count from the environment record.
    GetEnvironment().SelectGroupCount = static_cast<uint32_t>(State().selectedCount);
}
bool GetLayerSetsChanged() { return State().setsChanged; }
void SetLayerSetsChanged(bool on) { State().setsChanged = on; }

// ---------------------------------------------------------------------------------------
// construction

CLayerTable::CLayerTable(CApertureList* apertures)
{
    m_apertures = apertures ? apertures : GetDesignApertureList();
    m_sets = std::make_unique<CLayerSetList>(this);
}

CLayerTable::~CLayerTable()
{
    WaitForExtentsWorker();
    if (State().current == this)
        State().current = nullptr;
    // The notice goes out while the net list, panel data and footprint library still exist, so
    // listeners can let go of them before they are freed.
    NotifyDesignDataReleased(*this);
    netList.reset();
    panelData.reset();
    footprintLibrary.reset();
    DeleteAllBlocks(1);
    if (m_work) {
        // m_work is nulled before the delete, so code reached from the layer's destructor no
        // longer finds a work layer. Reset follows the same order.
        CLayer* w = m_work;
        m_work = nullptr;
        delete w;
    }
    m_sets.reset();
    // The table holds extras by plain pointer and does not delete them. They can outlive it, so
    // they are emptied and told to forget their owner.
    for (CLayer* e : m_extra)
        if (e) {
            e->Clear(false);
            e->ForgetOwner();
        }
    // A borrowed record shares its items with another record, so clearing it here would empty
    // items it does not own.
    for (auto& l : m_fixed)
        if (l && !l->IsBorrowed())
            l->Clear(true);
    m_toolTables.clear();
    m_fixed.clear();
    m_backup.clear();
    m_millTabs.clear();
    m_extra.clear();
}

// Appends layers up to the count and leaves existing ones alone. On a failed allocation the list
// is cut back to m_count, so callers must raise m_count only after this returns.
void CLayerTable::AllocateFixed(int count)
{
    try {
        m_fixed.reserve(static_cast<size_t>(count));
        for (int i = static_cast<int>(m_fixed.size()); i < count; ++i)
            m_fixed.push_back(std::make_unique<CLayer>(0, this, i));
    } catch (const std::bad_alloc&) {
        m_fixed.resize(static_cast<size_t>(m_count));
        throw CMallocException();
    }
}

void CLayerTable::SetBom(std::unique_ptr<pxdb::CBom> bom) { m_bom = std::move(bom); }

std::unique_ptr<pxdb::CBom> CLayerTable::TakeBom() { return std::move(m_bom); }

// With start 0 the whole design goes: layers, extras, nets, panel data, blocks, mill tabs and
// export settings. With a higher start only the fixed layers from there on are reset, which is how
// Grow prepares new ones. The first call on an empty table also allocates the default number of
// layers.
void CLayerTable::Reset(int start)
{
    WaitForExtentsWorker();
    std::lock_guard<std::recursive_mutex> lock(m_storageLock);
    if (m_count == 0) {
        int def = GetDefaultLayerCount();
        if (def < 1) {
            LogAssume("Layers", __LINE__);
            def = kDefaultLayerCount;
        }
        AllocateFixed(def);
        m_count = def;
        if (static_cast<int>(m_fixed.size()) != m_count)
            LogAssume("Layers", __LINE__);
    }
    start = std::clamp(start, 0, m_count);
    for (int i = start; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (!l->IsBorrowed() && l->HasStorage())
            l->Clear(true);
        l->Reset(false);
        l->number = i;
    }
    // With a higher start the extras keep their items and only get new numbers, as m_count may
    // have grown. After growth from 32 to 64 layers, the extra in slot 1 changes from number 33 to
    // 65.
    for (size_t slot = 0; slot < m_extra.size(); ++slot) {
        CLayer* e = m_extra[slot];
        if (!e || e == m_work)
            continue;
        if (start == 0)
            e->Clear(false);
        else
            e->Renumber(m_count + static_cast<int>(slot));
    }
    if (start == 0) {
        NotifyDesignDataReleased(*this);
        netList.reset();
        panelData.reset();
        if (footprintLibrary && footprintLibrary.get_deleter().clear)
            footprintLibrary.get_deleter().clear(footprintLibrary.get());
        DeleteAllBlocks(1);
        if (m_work) {
            CLayer* w = m_work;
            m_work = nullptr;
            delete w;
        }
        // Forgets the extras without deleting them. When such a layer is released later,
        // ReleaseExtraLayer no longer finds it in the list and changes nothing.
        std::fill(m_extra.begin(), m_extra.end(), nullptr);
        m_extra.clear();
        m_millTabs.clear();
        stepThicknesses.clear();
        LoadStepExportDefaults(stepExport);
        m_bom.reset();
        implicitMirrorBottom = false;
        netsOutOfDate = 1;
    } else if (m_work) {
        m_work->Renumber(m_count);
    }
    // A table that has been through Reset has a work layer. It is made after m_extra is emptied,
    // so on a full reset the first layer to register gets slot 0 and with it the number m_count.
    if (!m_work) {
        m_work = new CLayer(LF_WORK_LAYER, this, 0);
        m_work->Init(false);
    }
    RefreshMaxLayers(m_count);
    AssignDefaultColors(start);
}

// Flash slots run 1, 5, 9 up to 29 and draw slots lie two above, with the last held at 30 instead
// of 31. The pairs repeat every eight layers and count from start, so layers added by Grow begin
// at slot 1 again.
void CLayerTable::AssignDefaultColors(int start)
{
    int p = 1;
    for (int i = start; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        l->FlashColor = PaletteColour(p);
        l->DrawColor = PaletteColour(std::min(p + 2, 30));
        p += 4;
        if (p > 32)
            p = 1;
    }
}

// ---------------------------------------------------------------------------------------
// numbering

CLayer* CLayerTable::GetLayer(int n) const
{
    // With 32 fixed layers, number 31 is the last fixed one and 32 is extra slot 0. An extra slot
    // that has been released answers null without a log entry.
    if (n >= 0 && n < m_count)
        return m_fixed[static_cast<size_t>(n)].get();
    const int slot = n - m_count;
    if (n < 0 || slot >= static_cast<int>(m_extra.size())) {
        // A number outside the table answers null instead of reaching past it.
        LogAssume("Layers", __LINE__);
        return nullptr;
    }
    return m_extra[static_cast<size_t>(slot)];
}

// With withWork set, the number m_count is accepted too when a work layer exists. Numbers of
// further extras are not valid here, although GetLayer can answer them.
bool CLayerTable::IsValidLayer(int n, bool withWork) const
{
    if (m_count <= 0)
        return false;
    return n >= 0 && n < m_count + (withWork && m_work ? 1 : 0);
}

// Reuses the first free slot before appending. Slots in use never shift, because a layer's number
// is derived from its slot.
int CLayerTable::RegisterExtraLayer(CLayer* layer)
{
    for (size_t i = 0; i < m_extra.size(); ++i)
        if (!m_extra[i]) {
            m_extra[i] = layer;
            return static_cast<int>(i);
        }
    m_extra.push_back(layer);
    return static_cast<int>(m_extra.size()) - 1;
}

void CLayerTable::ReleaseExtraLayer(int slot, CLayer* layer)
{
    if (slot >= 0 && slot < static_cast<int>(m_extra.size()) && m_extra[static_cast<size_t>(slot)] == layer) {
        m_extra[static_cast<size_t>(slot)] = nullptr;
        return;
    }
    // The table grew since the layer took its slot: find it by address.
    for (auto& e : m_extra)
        if (e == layer)
            e = nullptr;
}

// Doubles the table or goes straight to the wanted count if that is larger, up to kMaxLayerCount:
// 32 layers with 33 wanted become 64, with 100 wanted 100. Returns false at the limit and throws
// CMallocException when memory runs out.
bool CLayerTable::Grow(int wanted)
{
    const int old = m_count;
    int n = std::max(2 * old, wanted);
    n = std::min(n, kMaxLayerCount);
    if (n <= old)
        return false;
    WaitForExtentsWorker();
    std::lock_guard<std::recursive_mutex> lock(m_storageLock);
    // The order matters. Allocation may throw while m_count is still the old value, the plot
    // tables need both counts, and Reset(old) works up to the new m_count. Reset takes
    // m_storageLock again, which the recursive mutex allows.
    AllocateFixed(n);
    GetDesignEnv().ResizePlotLayerTables(kPlotHpgl, n, old);
    m_count = n;
    RefreshMaxLayers(n);
    Reset(old);
    // New layers get storage only if layer 0 has it, so the table stays uniform.
    if (m_fixed[0]->HasStorage())
        for (int i = old; i < n; ++i)
            m_fixed[static_cast<size_t>(i)]->Init(true);
    // Makes the grown size the default, so a table set up later starts with it, within the limits
    // of SetDefaultLayerCount.
    SetDefaultLayerCount(n);
    return true;
}

void CLayerTable::MoveLayer(int from, int to)
{
    CLayer* src = m_fixed[static_cast<size_t>(from)].get();
    CLayer* dst = m_fixed[static_cast<size_t>(to)].get();
    dst->Assign(*src);
    dst->Renumber(to);
    // After Assign both records refer to the same item store, so the source only lets go of it.
    // Clearing it would empty the layer just moved.
    src->DropStorage();
    src->Reset(false);
    src->number = from;
}

// Opens a gap at n by shifting the layers from n upward by one, which uses up the unused last
// layer. If that layer is in use, or n is not below it, the table grows first: inserting at 31 of
// 32 grows to 64 and then shifts 31 to 62. Returns null for a negative n, at the size limit or
// when memory runs out.
CLayer* CLayerTable::InsertLayer(int n, bool warn)
{
    if (n < 0)
        return nullptr;
    auto lastUnused = [this] { return m_count > 0 && m_fixed[static_cast<size_t>(m_count - 1)]->IsUnused(); };
    if (!(n < m_count - 1 && lastUnused())) {
        if (warn && !MacroRunning())
            ShowMessage(48, "Warning", "Not enough layers available.\nGrowing layer table.");
        AddLogLine("Growing layer table.\n", LOG_WARNING);
        try {
            if (!Grow(n + 1))
                return nullptr;
        } catch (const CMallocException&) {
            ReportError("Memory allocation failure.", -2);
            return nullptr;
        }
    }
    if (n < m_count - 1 && lastUnused()) {
        std::lock_guard<std::recursive_mutex> lock(m_storageLock);
        CLayer* last = m_fixed[static_cast<size_t>(m_count - 1)].get();
        // An unused layer can still hold storage, which has to go before MoveLayer assigns over
        // the record.
        if (last->HasStorage())
            last->Clear(true);
        // Runs from the top down so that each target has already been vacated. Going upward would
        // overwrite layers not yet moved.
        for (int i = m_count - 2; i >= n; --i)
            MoveLayer(i, i + 1);
        CLayer* l = m_fixed[static_cast<size_t>(n)].get();
        l->Reset(false);
        l->number = n;
    }
    return n < m_count ? m_fixed[static_cast<size_t>(n)].get() : nullptr;
}

// Picks the lowest unused layer. When there is none and grow is set, inserting at m_count is past
// the end, so it makes InsertLayer enlarge the table.
CLayer* CLayerTable::GetFreeLayer(bool grow)
{
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->IsUnused())
            return m_fixed[static_cast<size_t>(i)].get();
    return grow ? InsertLayer(m_count, true) : nullptr;
}

// Closes gaps while keeping the order: with layers 0, 2 and 5 in use, 2 moves to 1 and then 5 to
// 2. Returns whether a layer moved.
bool CLayerTable::CompactLayers(bool refresh)
{
    // Sets hold layer numbers, so they are notified before the first move and again with true
    // after the last one.
    m_sets->NotifyLayersChanging(false);
    bool moved = false;
    std::lock_guard<std::recursive_mutex> lock(m_storageLock);
    for (int i = 0; i < m_count; ++i) {
        if (!m_fixed[static_cast<size_t>(i)]->IsUnused())
            continue;
        int j = i + 1;
        while (j < m_count && m_fixed[static_cast<size_t>(j)]->IsUnused())
            ++j;
        if (j >= m_count)
            break;
        CLayer* li = m_fixed[static_cast<size_t>(i)].get();
        CLayer* lj = m_fixed[static_cast<size_t>(j)].get();
        li->Clear(false);
        li->Assign(*lj);
        li->Renumber(i);
        // The vacated place is reset and given new storage, so a later pass can fill it.
        lj->DropStorage();
        lj->Reset(false);
        lj->number = j;
        lj->Init(false);
        // The active layer follows its contents. It cannot be moved twice in one run, because each
        // later j lies above the place it went to.
        if (GetDesignEnv().ActiveLayer == j && this == GetLayerTable())
            GetDesignEnv().ActiveLayer = i;
        moved = true;
    }
    SetLayerSetsChanged(true);
    if (moved)
        m_sets->NotifyLayersChanging(true);
    if (refresh)
        RefreshViews();
    return moved;
}

void CLayerTable::RenumberLayers()
{
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->number != i)
            m_fixed[static_cast<size_t>(i)]->Renumber(i);
}

// ---------------------------------------------------------------------------------------
// lookups

CLayer* CLayerTable::FindLayerByType(int type) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->Type == type)
            return m_fixed[static_cast<size_t>(i)].get();
    return nullptr;
}

int CLayerTable::FindLayerNumberByType(int type) const
{
    CLayer* l = FindLayerByType(type);
    return l ? l->number : -1;
}

CLayer* CLayerTable::FindLayerById(uint32_t id) const
{
    // Id 0 stands for no id. Without this test the first layer lacking an id would match.
    if (id == 0)
        return nullptr;
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->ID == id)
            return m_fixed[static_cast<size_t>(i)].get();
    return nullptr;
}

int CLayerTable::LayerNumberFromId(uint32_t id) const
{
    for (int i = 0; i < m_count; ++i)
        if (id != 0 && m_fixed[static_cast<size_t>(i)]->ID == id)
            return i;
    return -1;
}

bool CLayerTable::LayerIdExists(uint32_t id) const { return id != 0 && m_count > 0 && LayerNumberFromId(id) >= 0; }

int CLayerTable::FindLayerByFilter(std::vector<int>& list, uint32_t mask) const
{
    list.clear();
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->MatchesFilter(mask))
            list.push_back(i);
    return static_cast<int>(list.size());
}

int CLayerTable::CountLayersByFilter(uint32_t mask) const
{
    std::vector<int> list;
    return FindLayerByFilter(list, mask);
}

int CLayerTable::GetCompositeLayers(std::vector<int>& list, int key) const
{
    list.clear();
    for (int i = 0; i < m_count; ++i) {
        const CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (l->Type == LT_COMPOSITE && l->Key == key)
            list.push_back(i);
    }
    return static_cast<int>(list.size());
}

// ---------------------------------------------------------------------------------------
// bulk setters and queries

void CLayerTable::SetVisible(int value, int n)
{
    // An n of -1 means every fixed layer, and any other number outside the table changes nothing.
    // The work layer is not touched. The three setters below select layers in the same way.
    for (int i = 0; i < m_count; ++i)
        if (n == -1 || n == i)
            m_fixed[static_cast<size_t>(i)]->Visibility = value;
}

void CLayerTable::SetExportMark(int value, int n)
{
    for (int i = 0; i < m_count; ++i)
        if (n == -1 || n == i)
            m_fixed[static_cast<size_t>(i)]->exportMark = value;
}

void CLayerTable::SetCompositeOrder(int value, int n)
{
    for (int i = 0; i < m_count; ++i)
        if (n == -1 || n == i)
            m_fixed[static_cast<size_t>(i)]->compositeOrder = value;
}

void CLayerTable::SetScratchMark(uint64_t value, int n)
{
    for (int i = 0; i < m_count; ++i)
        if (n == -1 || n == i)
            m_fixed[static_cast<size_t>(i)]->scratch = value;
}

int CLayerTable::CountVisibleLayers() const
{
    int n = 0;
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->Visibility != 0)
            ++n;
    return n;
}

int64_t CLayerTable::CountAllItems() const
{
    int64_t n = 0;
    for (int i = 0; i < m_count; ++i)
        n += m_fixed[static_cast<size_t>(i)]->CountItems(false, ITEM_LIST_END);
    return n;
}

bool CLayerTable::HasClearItems() const
{
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->HasClearItems())
            return true;
    return false;
}

bool CLayerTable::HasNetItems() const
{
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->HasNetItems())
            return true;
    return false;
}

bool CLayerTable::HasDimensionedItems() const
{
    for (int i = 0; i < m_count; ++i)
        if (m_fixed[static_cast<size_t>(i)]->HasDimensionedItems())
            return true;
    return false;
}

bool CLayerTable::HasRedlineItems() const
{
    for (int i = 0; i < m_count; ++i) {
        CLayer* r = m_fixed[static_cast<size_t>(i)]->GetRedlineLayer();
        if (r && !r->IsEmpty(true))
            return true;
    }
    return false;
}

// The number limits only the layers and their redlines. A changed tool table makes the answer true
// whichever layer was asked for.
bool CLayerTable::IsModified(int n) const
{
    for (int i = 0; i < m_count; ++i) {
        if (n != -1 && n != i)
            continue;
        const CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (l->modified || (l->GetRedlineLayer() && l->GetRedlineLayer()->modified))
            return true;
    }
    for (const auto& t : m_toolTables)
        if (t->IsChanged())
            return true;
    return false;
}

void CLayerTable::SaveDisplaySettings()
{
    m_display.assign(static_cast<size_t>(m_count), {});
    for (int i = 0; i < m_count; ++i) {
        const CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        // Settings are stored under the layer's own number, not its position in the loop. A
        // negative number turns into a huge index in the cast, so the one comparison below catches
        // it as well.
        const size_t k = static_cast<size_t>(l->number);
        if (k >= m_display.size()) {
            LogAssume("Layers", __LINE__);
            continue;
        }
        m_display[k] = {l->FlashColor, l->DrawColor, l->Visibility};
    }
}

void CLayerTable::RestoreDisplaySettings()
{
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        const size_t k = static_cast<size_t>(l->number);
        if (k >= m_display.size()) {
            LogAssume("Layers", __LINE__);
            continue;
        }
        l->FlashColor = m_display[k].flashColor;
        l->DrawColor = m_display[k].drawColor;
        l->Visibility = m_display[k].visibility;
    }
}

// ---------------------------------------------------------------------------------------
// layer set-up transaction

void CLayerTable::BeginLayerEdit()
{
    // Each copy shares its layer's item store and is marked borrowed, so it is not taken for the
    // owner. A filled m_backup marks an open edit, and a failed allocation leaves none open.
    try {
        m_backup.clear();
        m_backup.reserve(static_cast<size_t>(m_count));
        for (int k = 0; k < m_count; ++k) {
            auto copy = std::make_unique<CLayer>(0, this, k);
            copy->Assign(*m_fixed[static_cast<size_t>(k)]);
            copy->flags |= LF_BORROWED;
            m_backup.push_back(std::move(copy));
        }
    } catch (const std::bad_alloc&) {
        m_backup.clear();
        throw CMallocException();
    }
    m_sets->NotifyLayersChanging(false);
}

void CLayerTable::CommitLayerEdit()
{
    if (m_backup.empty()) {
        LogAssume("Layers", __LINE__);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_storageLock);
    // Takes a snapshot of the edited layers, because the fixed records are about to be set back to
    // their state before the edit.
    std::vector<std::unique_ptr<CLayer>> edited;
    try {
        edited.reserve(static_cast<size_t>(m_count));
        for (int k = 0; k < m_count; ++k) {
            auto e = std::make_unique<CLayer>(0, this, k);
            e->Assign(*m_fixed[static_cast<size_t>(k)]);
            e->flags |= LF_BORROWED;
            edited.push_back(std::move(e));
        }
    } catch (const std::bad_alloc&) {
        // Without a full snapshot the edit cannot be applied, so the layers return to their
        // backups before the exception leaves.
        CancelLayerEdit();
        throw CMallocException();
    }
    for (int k = 0; k < m_count && k < static_cast<int>(m_backup.size()); ++k) {
        const CLayer* e = edited[static_cast<size_t>(k)].get();
        const CLayer* b = m_backup[static_cast<size_t>(k)].get();
        // A layer that becomes copper, stops being copper or changes from one copper type to
        // another makes the nets stale.
        if ((IsCopperType(e->Type) || IsCopperType(b->Type)) && e->Type != b->Type)
            netsOutOfDate = 1;
    }
    // Put the backup records back, then clear the layers the user removed.
    for (int k = 0; k < m_count && k < static_cast<int>(m_backup.size()); ++k) {
        CLayer* l = m_fixed[static_cast<size_t>(k)].get();
        l->Assign(*m_backup[static_cast<size_t>(k)]);
        l->flags &= ~LF_BORROWED;
    }
    bool stackupChanged = false;
    // A layer counts as removed when no edited record shares its store. If B is deleted from A, B,
    // C and C moves up, the snapshot holds the stores of A and C, so only B is cleared. The
    // stackup and the listeners hear of it while the record still has its old contents.
    for (int k = 0; k < m_count && k < static_cast<int>(m_backup.size()); ++k) {
        CLayer* l = m_fixed[static_cast<size_t>(k)].get();
        if (!l->GetStore())
            continue;
        bool found = false;
        for (const auto& e : edited)
            if (e->GetStore() == l->GetStore())
                found = true;
        if (found)
            continue;
        if (RemoveLayerFromStackup(l))
            stackupChanged = true;
        NotifyLayerDeleted(*l);
        l->Clear(false);
    }
    // Runs over the whole table, including layers added since the edit began, for which there is
    // no backup. Layers left without storage get an empty one.
    for (int k = 0; k < m_count; ++k) {
        CLayer* l = m_fixed[static_cast<size_t>(k)].get();
        l->Assign(*edited[static_cast<size_t>(k)]);
        l->flags &= ~LF_BORROWED;
        if (!l->HasStorage())
            l->Init(false);
        l->Renumber(k);
    }
    m_backup.clear();
    m_sets->NotifyLayersChanging(true);
    if (stackupChanged) {
        RefreshViews();
        UpdateNavigatorStackup();
    }
}

void CLayerTable::CancelLayerEdit()
{
    // Only positions with a backup are set back, and with no edit open this does nothing.
    for (int k = 0; k < m_count && k < static_cast<int>(m_backup.size()); ++k) {
        CLayer* l = m_fixed[static_cast<size_t>(k)].get();
        l->Assign(*m_backup[static_cast<size_t>(k)]);
        l->flags &= ~LF_BORROWED;
    }
    m_backup.clear();
}

CLayer* CLayerTable::FindBackupLayerByType(int type) const
{
    for (const auto& b : m_backup)
        if (b->Type == type)
            return b.get();
    return nullptr;
}

void CLayerTable::InitAllLayers(bool emptyExtents)
{
    // The iterator includes the work layer, so that one gets storage and empty extents too.
    CLayerIterator it(this, true);
    for (CLayer* l = it.Current(); l; l = it.Advance()) {
        if (!l->HasStorage())
            l->Init(false);
        if (emptyExtents)
            l->extents = TRct<int>::Empty();
    }
}

// ---------------------------------------------------------------------------------------
// embedded passives and the rest

void CLayerTable::SetPassiveValueAll(int v)
{
    // Unlike the two mark setters below, this also calls layers that have no passive info yet.
    for (int i = 0; i < m_count; ++i)
        if (IsPassiveType(m_fixed[static_cast<size_t>(i)]->Type))
            m_fixed[static_cast<size_t>(i)]->SetPassiveValue(v);
}

// Layers without passive info are skipped and none is created for them. The value is cut to one
// byte, so 256 is stored as 0.
void CLayerTable::SetPassiveShowMarkAll(int v)
{
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (IsPassiveType(l->Type) && l->HasPassiveInfo())
            l->GetPassiveInfo()->EPShowMark = static_cast<uint8_t>(v);
    }
}

void CLayerTable::SetPassiveShowOutlineAll(int v)
{
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (IsPassiveType(l->Type) && l->HasPassiveInfo())
            l->GetPassiveInfo()->EPShowOutline = static_cast<uint8_t>(v);
    }
}

// Weighs the passive layers against each other: true only if more have the mark off than on. Two
// off and three on give false, and so does a tie or a table without passive layers. A layer
// without passive info counts as off.
bool CLayerTable::AnyPassiveMarkHidden() const
{
    int off = 0, on = 0;
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (!IsPassiveType(l->Type))
            continue;
        if (l->HasPassiveInfo() && l->GetPassiveInfo()->EPShowMark)
            ++on;
        else
            ++off;
    }
    return off > on;
}

// The same count as for the marks, made on EPShowOutline.
bool CLayerTable::AnyPassiveOutlineHidden() const
{
    int off = 0, on = 0;
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        if (!IsPassiveType(l->Type))
            continue;
        if (l->HasPassiveInfo() && l->GetPassiveInfo()->EPShowOutline)
            ++on;
        else
            ++off;
    }
    return off > on;
}

void CLayerTable::ClearExternalNetLayer()
{
    CLayer* l = FindLayerByType(LT_EXTERNAL_NET);
    if (!l)
        return;
    // Clear is followed by Init so that the layer is ready to take items again.
    l->Clear(false);
    l->Init(false);
}

void CLayerTable::DeleteGeneratedItems()
{
    for (int i = 0; i < m_count; ++i)
        m_fixed[static_cast<size_t>(i)]->DeleteGeneratedItems();
}

bool CLayerTable::ReplaceNet(uint64_t oldNet, uint64_t newNet)
{
    bool any = false;
    for (int i = 0; i < m_count; ++i) {
        CLayer* l = m_fixed[static_cast<size_t>(i)].get();
        // The call stands on the right of |=, so it runs for each copper or NC layer even after
        // one has reported a change. A short-circuiting test would stop at the first.
        if (l->IsCopperLayer() || l->IsNCLayer())
            any |= l->ReplaceNet(oldNet, newNet);
    }
    return any;
}

void CLayerTable::ResetPinIndexes()
{
    for (int i = 0; i < m_count; ++i)
        m_fixed[static_cast<size_t>(i)]->ResetPinIndexes();
}

void CLayerTable::DiscardPolygonCaches()
{
    if (m_apertures)
        m_apertures->DiscardPolygonCaches();
}

bool CLayerTable::ConvertCustomsToIntrinsics() { return m_apertures && m_apertures->ConvertCustomsToIntrinsics(); }

bool CLayerTable::CorrectCustomApertureOrigins(bool includeHidden)
{
    if (!m_apertures)
        return false;
    // Moving the items of re-centred customs is not an edit the user can undo on its own.
    tagDESIGNENV& env = GetDesignEnv();
    const int undo = env.Undo;
    env.Undo = 0;
    CDesignApertureItems items(this);
    const bool done = m_apertures->CenterCustomAps(&items, includeHidden);
    env.Undo = undo;
    return done;
}

void CLayerTable::DeleteLayerSet(uint32_t id)
{
    CLayerSet* set = m_sets->FindById(id);
    if (!set)
        return;
    // Every member that still exists loses its key, whatever its type, while only composite layers
    // lose their type. IsValidLayer filters out stale numbers before GetLayer would log them.
    for (int n : set->Members()) {
        CLayer* l = IsValidLayer(n, true) ? GetLayer(n) : nullptr;
        if (!l)
            continue;
        if (l->Type == LT_COMPOSITE)
            l->SetType(LT_UNDEFINED, true);
        l->Key = -1;
        l->modified |= 1;
    }
    // Removal comes last, because the loop reads the member list that belongs to the set.
    m_sets->Remove(set);
    SetLayerSetsChanged(true);
}

// ---------------------------------------------------------------------------------------
// iteration

CLayerIterator::CLayerIterator(const CLayerTable* table, bool includeWork) : m_table(table), m_includeWork(includeWork)
{
    // The end is fixed here while Get asks the table for its current count, so the table must not
    // change size during a walk.
    m_end = table ? table->GetCount() : 0;
    // The work layer comes after the fixed layers as one more step. An empty table yields nothing,
    // even when it has a work layer.
    if (table && includeWork && table->GetWorkLayer() && m_end > 0)
        ++m_end;
}

CLayer* CLayerIterator::Get(int index) const
{
    if (!m_table || index < 0 || index >= m_end)
        return nullptr;
    if (index == m_table->GetCount())
        return m_table->GetWorkLayer();
    return m_table->GetLayer(index);
}

CLayer* CLayerIterator::Current() const { return Get(m_index); }

CLayer* CLayerIterator::Advance()
{
    // The index stops at m_end, where Current answers null, so advancing past the end does no harm
    // and Back then returns to the last layer.
    if (m_index < m_end)
        ++m_index;
    return Current();
}

CLayer* CLayerIterator::GetNext()
{
    CLayer* l = Current();
    Advance();
    return l;
}

CLayer* CLayerIterator::Back()
{
    // Position -1 lies before the first layer. Back stays there and answers null, and the next
    // Advance leads to layer 0.
    if (m_index < 0)
        return nullptr;
    --m_index;
    return m_index < 0 ? nullptr : Current();
}
