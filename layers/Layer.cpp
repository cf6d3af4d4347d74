/*
 * Manages a layer's lifetime, storage and attributes, and answers questions about its name,
 * content and type. The item store, browser and grid are created by Init and freed by Clear, while
 * a borrowed layer only lets go of its pointers. CopyFrom clones the items into storage of its
 * own; Assign shares the pointers instead. Attributes are set by Reset and copied field by field
 * in both, so a new field needs a place in each of the three. The owner table supplies the storage
 * lock and the numbers of temporary layers.
 */
#include "layers/Layer.h"

#include <algorithm>
#include <cstring>

#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "layers/EmbeddedPassives.h"
#include "layers/HoleCharts.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/NcTools.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"
#include "model/PartLinks.h"

namespace {

// Null becomes an empty string, and longer text is cut at kLayerTextLength.
std::string Bounded(const char* text)
{
    std::string s = text ? text : "";
    if (s.size() > static_cast<size_t>(kLayerTextLength))
        s.resize(kLayerTextLength);
    return s;
}

int ColourByName(const char* name) { return ColorIndexFromName(name ? name : ""); }

// Base name of a path without folder and extension (either slash separates folders).
std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "C:\jobs\top.gbr" gives "top". A dot in first place is kept, so ".gbr" does not turn into an
    // empty name.
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

}  // namespace

// A tool that is not listed keeps its number, and the first matching pair wins.
int tagTOOLMAP::Map(int tool) const
{
    for (const auto& [from, to] : map)
        if (from == tool)
            return to;
    return tool;
}

CLayer::CLayer(uint32_t flagsIn, CLayerTable* owner, int numberIn)
{
    // The owner must be set before Reset, which takes the aperture list from it; the flags come
    // after, because Reset clears them.
    m_owner = owner ? owner : GetMainLayerTable();
    Reset(true);
    flags |= flagsIn;
    if (flagsIn & LF_TEMPORARY) {
        int slot = m_owner->RegisterExtraLayer(this);
        temporary = 1;
        // Temporary layers are numbered behind the table's own: with a count of 32, slot 3 becomes
        // number 35. The destructor gets the slot back as 35 - 32.
        number = m_owner->GetCount() + slot;
        temporaryNumber = number;
    } else {
        number = numberIn;
    }
}

CLayer::CLayer(const CLayer& other)
{
    m_owner = other.m_owner;
    Reset(false);
    CopyFrom(other);
    // CopyFrom leaves out the ID, so the copy gets one of its own and the two can be told apart.
    ID = static_cast<uint32_t>(GetEnvironment().NextUniqueId(false));
}

// A borrowed layer gives back only its temporary slot; items and redline layer are left to their
// owner.
CLayer::~CLayer()
{
    if (!IsBorrowed()) {
        if (m_items)
            Clear(false);
        if (temporary && m_owner)
            m_owner->ReleaseExtraLayer(temporaryNumber - m_owner->GetCount(), this);
        delete m_redline;
        m_redline = nullptr;
    } else if (temporary && m_owner) {
        m_owner->ReleaseExtraLayer(temporaryNumber - m_owner->GetCount(), this);
    }
}

// Forgets the storage without deleting it, for a borrowed layer whose storage belongs to another;
// FreeStorage is the counterpart that deletes.
void CLayer::DropStorage()
{
    m_redline = nullptr;
    m_items = nullptr;
    m_browser = nullptr;
    m_grid.reset();
    netlistData = nullptr;
}

void CLayer::Reset(bool zeroNumber)
{
    // For a borrowed layer, or while the table is in a layer edit, nothing is freed and the
    // pointers are just set to null further down.
    if (!IsBorrowed() && !(m_owner && m_owner->InLayerEdit())) {
        if (m_items)
            Clear(true);
        delete m_redline;
        m_redline = nullptr;
    }
    temporary = 0;
    temporaryNumber = -1;
    if (zeroNumber)
        number = 0;
    File.clear();
    LyrName.clear();
    AOTFile.clear();
    loaded = 0;
    exportMark = 0;
    Ftype = 0;
    importFlags = 0;
    importFormat = nullptr;
    repeatMark = 0;
    m_comments.clear();
    extents = TRct<int>::Empty();
    ApList = 0;
    viewNegative = 0;
    scratch = 0;
    m_redline = nullptr;
    m_items = nullptr;
    m_browser = nullptr;
    m_grid.reset();
    gridOutOfDate = 0;
    FlashColor = static_cast<uint32_t>(ColourByName("red"));
    DrawColor = static_cast<uint32_t>(ColourByName("green"));
    Visibility = 0;
    modified = 0;
    NetID = 0;
    flags = 0;
    ID = 0;
    Virtual = 0;
    Type = LT_UNDEFINED;
    Function = 0;
    Side = 0;
    Polarity = 1;
    Key = -1;
    compositeOrder = 0;
    extentsDirty = 0;
    toolTableChanged = 0;
    m_toolTable = nullptr;
    m_ncOrder.clear();
    toolMap = nullptr;
    netlistData = nullptr;
    m_passive.reset();
    m_apertures = m_owner ? m_owner->GetApertureList() : nullptr;
}

// Creates the storage and, if needed, the redline layer and the ID. Called with reset false on a
// layer that has items, it logs the fact and keeps the store, but still replaces browser and grid
// with new ones.
bool CLayer::Init(bool reset)
{
    if (m_items)
        LogAssume("Layers", __LINE__);
    if (reset)
        Reset(false);
    {
        std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
        // The store's first arena comes with its first item: most of a design's layers stay
        // empty, and 32 first arenas were half a megabyte held for nothing.
        if (!m_items)
            m_items = new CItemStore();
        delete m_browser;
        m_browser = new BrowserSlot;
        m_grid = std::make_shared<TRct<int>[]>(kGridCells);
        for (int i = 0; i < kGridCells; ++i)
            m_grid[i] = TRct<int>::Empty();
    }
    // The comments stay: a record that is new or reset has none, and a cleared layer keeps its own.
    ApList = 0;
    // Redline and temporary layers get no redline layer of their own, which also keeps the
    // creation from nesting.
    if (!IsTemporary() && !IsRedline() && !m_redline) {
        // The redline layer shares its layer's table, so that it never outlives it.
        m_redline = new CLayer(LF_REDLINE, m_owner, number);
        m_redline->number = number;
        m_redline->FlashColor = static_cast<uint32_t>(-1);
        m_redline->DrawColor = static_cast<uint32_t>(-1);
    }
    if (ID == 0)
        ID = static_cast<uint32_t>(GetEnvironment().NextUniqueId(false));
    return true;
}

void CLayer::FreeStorage()
{
    std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
    delete m_browser;
    m_browser = nullptr;
    delete m_items;
    m_items = nullptr;
    m_grid.reset();
}

// Records held elsewhere about this layer are released while its items still exist, then the slots
// are unhooked, and the storage goes last. A borrowed layer skips all this and only drops its
// pointers.
void CLayer::Clear(bool keepParts)
{
    if (m_items && !IsBorrowed()) {
        if (m_owner && m_owner->IsValidLayer(number, true) && !IsRedline()) {
            HoleCharts().RemoveHoleCharts(this);
            if (NetID)
                m_owner->netsOutOfDate = 1;
        }
        if (IsPassiveType(Type))
            EmbeddedPassives().RemovePassiveEntries(this);
        if (Type == LT_EXTERNAL_NET && m_owner == GetMainLayerTable() && !IsTemporary()) {
            Type = LT_UNDEFINED;
            LyrName.clear();
            Netlist().ReleaseExternalNets(m_owner);
        }
        {
            std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
            // Each slot must be unhooked before FreeStorage deletes the store that holds it.
            for (int64_t i = 0, n = m_items->GetCount(); i < n; ++i)
                UnhookSlot(m_items->SlotAt(i));
        }
        if (!keepParts && (Type == LT_TOP || Type == LT_BOTTOM))
            PartLinks().ReleaseSideParts(this, keepParts);
        if (m_redline) {
            m_redline->Clear(keepParts);
            delete m_redline;
            m_redline = nullptr;
        }
        FreeStorage();
    }
    if (IsBorrowed())
        DropStorage();
}

// A shallow copy: afterwards both layers point to the same items, browser and redline layer, and
// only one of them may free these. Storage this layer already has is not freed first, and its
// temporary mark and slot number stay its own.
void CLayer::Assign(const CLayer& o)
{
    flags = o.flags;
    ID = o.ID;
    m_owner = o.m_owner;
    m_apertures = o.m_apertures;
    File = o.File;
    LyrName = o.LyrName;
    AOTFile = o.AOTFile;
    loaded = o.loaded;
    exportMark = o.exportMark;
    Visibility = o.Visibility;
    modified = o.modified;
    FlashColor = o.FlashColor;
    DrawColor = o.DrawColor;
    Type = o.Type;
    Function = o.Function;
    Side = o.Side;
    Polarity = o.Polarity;
    Key = o.Key;
    compositeOrder = o.compositeOrder;
    Virtual = o.Virtual;
    Ftype = o.Ftype;
    importFlags = o.importFlags;
    extents = o.extents;
    NetID = o.NetID;
    importFormat = o.importFormat;
    repeatMark = o.repeatMark;
    m_comments = o.m_comments;
    ApList = o.ApList;
    number = o.number;
    extentsDirty = o.extentsDirty;
    viewNegative = o.viewNegative;
    toolTableChanged = o.toolTableChanged;
    scratch = o.scratch;
    m_redline = o.m_redline;
    m_items = o.m_items;
    m_browser = o.m_browser;
    m_grid = o.m_grid;
    gridOutOfDate = o.gridOutOfDate;
    m_toolTable = o.m_toolTable;
    m_ncOrder = o.m_ncOrder;
    toolMap = o.toolMap;
    netlistData = o.netlistData;
    m_passive = o.m_passive;
}

// A deep copy of the items, which frees this layer's own storage first. Number, ID, owner and
// redline layer are not taken over.
void CLayer::CopyFrom(const CLayer& o)
{
    if (!IsBorrowed() && m_items)
        Clear(false);
    File = o.File;
    LyrName = o.LyrName;
    AOTFile = o.AOTFile;
    loaded = o.loaded;
    exportMark = o.exportMark;
    Ftype = o.Ftype;
    importFlags = o.importFlags;
    importFormat = o.importFormat;
    repeatMark = o.repeatMark;
    m_comments = o.m_comments;
    extents = o.extents;
    ApList = o.ApList;
    viewNegative = o.viewNegative;
    scratch = o.scratch;
    FlashColor = o.FlashColor;
    DrawColor = o.DrawColor;
    Visibility = o.Visibility;
    modified = o.modified;
    NetID = o.NetID;
    Virtual = o.Virtual;
    // The clones belong to this layer, so it must not count as borrowed or they would never be
    // freed.
    flags = o.flags & ~LF_BORROWED;
    Type = o.Type;
    Function = o.Function;
    Side = o.Side;
    Polarity = o.Polarity;
    Key = o.Key;
    compositeOrder = o.compositeOrder;
    extentsDirty = o.extentsDirty;
    toolTableChanged = o.toolTableChanged;
    m_toolTable = o.m_toolTable;
    m_ncOrder = o.m_ncOrder;
    toolMap = o.toolMap;
    // The passive record is shared by pointer, so a value set through one layer shows in the
    // other.
    m_passive = o.m_passive;
    m_apertures = o.m_apertures;
    if (o.m_items)
        CopyItemsFrom(o, true);
    m_redline = nullptr;
    gridOutOfDate = o.gridOutOfDate;
}

bool CLayer::CopyItemsFrom(const CLayer& other, bool moveDimensions)
{
    if (!m_items) {
        uint32_t keep = flags;
        flags |= LF_REDLINE;  // no redline layer for a copy
        Init(false);
        flags = keep;
    }
    if (m_browser && other.m_browser) {
        // Assigning through the base class copies only the filter; the browser keeps the rest of
        // its state.
        if (const CDbBrowse* from = other.m_browser->made.get())
            *static_cast<CSelectFilter*>(MadeBrowser()) = *static_cast<const CSelectFilter*>(from);
        else if (m_browser->made)
            // The other layer's browser, never made, holds the filter a new one starts with.
            *static_cast<CSelectFilter*>(m_browser->made.get()) = CSelectFilter();
    }
    if (CDbBrowse* browser = GetBrowser())
        browser->SetLayer(this, false);
    if (!other.m_items)
        return true;
    // Deleted slots are passed over, so slot numbers can close up: five slots with two deleted
    // arrive as three in an empty layer.
    for (int64_t i = 0, n = other.m_items->GetCount(); i < n; ++i) {
        CItemSlot* s = other.m_items->SlotAt(i);
        if (!s || !s->HasLiveItem())
            continue;
        // Generated NC items stay with their source layer.
        if (s->item->GetFlags() & (IF_PILOT_HOLE | IF_PERFORATION_HOLE))
            continue;
        std::unique_ptr<CDbItem> copy(s->item->Clone());
        // The anchor flag is kept only when the dimensions move too.
        if (!moveDimensions)
            copy->ClearFlag(IF_DIMENSION_ANCHOR);
        // The copy takes over the slot state except for the selection.
        if (!AddItem(copy.get(), s->state & SLOT_STATE_MASK & ~SLOT_SELECTED, false, true))
            return false;
        // Must follow AddItem, because the dimensions are attached to the item just added, found
        // as the last one.
        if (moveDimensions && (s->item->GetFlags() & IF_DIMENSION_ANCHOR))
            Dimensions().MoveItemDimensions(s->item, GetLastItem());
    }
    return true;
}

// Items carry their layer number themselves, so each must be updated, including a deleted one
// still held by its slot. The redline layer follows along.
void CLayer::Renumber(int n)
{
    number = n;
    if (temporary)
        temporaryNumber = n;
    if (m_redline)
        m_redline->Renumber(n);
    if (m_items) {
        ResetBrowser(true);
        for (int64_t i = 0, c = m_items->GetCount(); i < c; ++i) {
            CItemSlot* s = m_items->SlotAt(i);
            if (s && s->item)
                s->item->SetLayerNumber(n);
        }
    }
}

const char* CLayer::GetName() const
{
    if (!LyrName.empty())
        return LyrName.c_str();
    return IsEmpty(true) ? "<empty>" : "<unnamed>";
}

// A layer with a name of its own is never unused here, even without items, because GetName returns
// that name first.
bool CLayer::IsUnused() const { return std::strcmp(GetName(), "<empty>") == 0 && Type == LT_UNDEFINED; }

// Numbers count from 0 but are shown from 1: layer 0 named top reads "L1:top".
std::string CLayer::GetLabel() const { return "L" + std::to_string(number + 1) + ":" + GetName(); }

// Made at the first request and then kept, so a later change of File or LyrName does not alter it.
// File goes before LyrName; with neither, number 2 gives "Layer3.aot".
const char* CLayer::GetAOTFileName()
{
    if (AOTFile.empty()) {
        std::string base = BaseName(!File.empty() ? File : LyrName);
        if (!base.empty())
            AOTFile = Bounded((base + ".aot").c_str());
        else
            AOTFile = "Layer" + std::to_string(number + 1) + ".aot";
    }
    return AOTFile.c_str();
}

void CLayer::SetAOTFileName(const char* name) { AOTFile = Bounded(name); }
void CLayer::SetFile(const char* path) { File = Bounded(path); }
void CLayer::SetLyrName(const char* name) { LyrName = Bounded(name); }

bool CLayer::IsEmpty(bool deletedCountAsEmpty) const
{
    if (!m_items)
        return true;
    const int64_t n = m_items->GetCount();
    // A layer without slots still counts as in use while a block uses it. This is not asked for a
    // layer that holds only deleted items.
    if (n == 0)
        return !(m_owner && PartLinks().BlockUsesLayer(m_owner, number));
    // With the argument false a single slot is enough to make the layer non-empty, even a deleted
    // one.
    if (!deletedCountAsEmpty)
        return false;
    for (int64_t i = 0; i < n; ++i) {
        CItemSlot* s = m_items->SlotAt(i);
        if (s && !s->IsDeleted())
            return false;
    }
    return true;
}

// The state bits narrow the match one after another, while the type bits are alternatives of which
// one is enough. An empty mask matches nothing.
bool CLayer::MatchesFilter(uint32_t mask) const
{
    if (mask == 0)
        return false;
    if ((mask & LFM_NON_EMPTY) && IsEmpty(true))
        return false;
    if ((mask & LFM_EMPTY) && !IsEmpty(true))
        return false;
    if ((mask & LFM_VISIBLE) && Visibility == 0)
        return false;
    // An unused layer is accepted at once, without regard to the type bits or LFM_CLEAR_ITEMS.
    if ((mask & LFM_UNUSED) && IsUnused())
        return true;
    if ((mask & LFM_CLEAR_ITEMS) && !HasClearItems())
        return false;
    const uint32_t typeBits = 0xFFFFC0u;  // 0x40-0x800000
    // With no type bit in the mask, layers of any type pass.
    if ((mask & (typeBits | LFM_VSCORE)) == 0)
        return true;
    if (Type < 0 || Type > LT_EXTERNAL_NET)
        return true;
    return (mask & LayerTypeFilterBits(Type)) != 0;
}

// The table is compared as well, since layers of different tables can have the same number.
bool CLayer::IsActiveLayer() const { return m_owner == GetLayerTable() && GetDesignEnv().ActiveLayer == number; }

bool CLayer::IsUndoable() const
{
    if (flags & LF_COUNT_ALWAYS)
        return true;
    return !IsTemporary() && (flags & (LF_REDLINE | LF_NO_UNDO)) == 0;
}

// A layer without live items may become any type, except that an external net layer stays one.
// With items, NC is closed in both directions, while drawing and V-score layers can be entered but
// not left.
bool CLayer::CanChangeTypeTo(int type) const
{
    if (Type == LT_EXTERNAL_NET)
        return false;
    if (IsEmpty(true))
        return true;
    if (Type == LT_NC)
        return type == LT_NC;
    if (type == LT_NC)
        return false;
    if (Type == LT_DRAWING)
        return type == LT_DRAWING;
    if (Type == LT_VSCORE)
        return type == LT_VSCORE;
    return true;
}

// Does not ask CanChangeTypeTo; a caller that must respect it has to check first. The layer is
// marked modified only for a real change in a loaded design.
bool CLayer::SetType(int type, bool refresh)
{
    const bool changed = type != Type;
    Type = type;
    const bool open = GetDesignEnv().DesignLoaded != 0;
    if (refresh && changed && !IsTemporary() && open)
        NotifyLayerViewsChanged();
    if (changed && open)
        modified |= 1;
    return true;
}

// Returns the previous value, so a caller can put it back later.
int CLayer::SetVisible(int value, bool redraw)
{
    int old = Visibility;
    Visibility = value;
    if (redraw && old != value && !IsTemporary())
        ColorBarChanged(false);
    return old;
}

// The record is created on first use, so even a caller that only wants to read gets one made.
tagPASSIVEINFO* CLayer::GetPassiveInfo()
{
    if (!m_passive)
        m_passive = std::make_shared<tagPASSIVEINFO>();
    return m_passive.get();
}

void CLayer::SetPassiveCondLayer(uint32_t id) { GetPassiveInfo()->EPCondLyr = id; }
void CLayer::SetPassiveCondLayerFrom(const CLayer& other) { GetPassiveInfo()->EPCondLyr = other.ID; }
void CLayer::SetPassiveMatConst(double v) { GetPassiveInfo()->EPMatConst = v; }

// True for entering, leaving or switching between passive types; false when the type stays the
// same or neither type is passive.
bool CLayer::IsPassiveTypeChange(int newType) const
{
    return IsPassiveType(Type) ? newType != Type : IsPassiveType(newType);
}
void CLayer::SetPassiveValue(int v) { GetPassiveInfo()->value = v; }

void CLayer::MarkNetsDirty()
{
    // Only a layer with a net ID that is copper or NC can affect the nets; temporary layers are
    // left out.
    if (!IsTemporary() && NetID && (IsCopperLayer() || Type == LT_NC) && m_owner)
        m_owner->netsOutOfDate = 1;
}

bool CLayer::AddComment(const char* text)
{
    std::string line;
    const char* t = text ? text : "";
    char prev = 0;
    for (const char* p = t; *p; ++p) {
        // A quote already preceded by a backslash is left alone, so say "hi" becomes say \"hi\"
        // and escaping that again changes nothing.
        if (*p == '"' && prev != '\\')
            line += '\\';
        line += *p;
        prev = *p;
    }
    // The space keeps a final backslash from escaping whatever is written after the comment.
    if (!line.empty() && line.back() == '\\')
        line += ' ';
    try {
        m_comments.push_back(std::move(line));
    } catch (const std::bad_alloc&) {
        throw CMallocException();
    }
    return true;
}
