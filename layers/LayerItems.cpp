// Item operations of a layer: adding, deleting, updating and selecting items with their
// aperture use counts, selected-item count, marks, extents and undo records.
#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <mutex>
#include <type_traits>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/HoleCharts.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/ArcItem.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/DesignExtents.h"
#include "model/Dimensions.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/Netlist.h"
#include "model/PartLinks.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"

namespace {

// Adding items forks on this: with a design loaded, they mark the layer modified and its nets out
// of date; with none loaded, selected items raise the selected count instead.
bool DesignOpen() { return GetDesignEnv().DesignLoaded != 0; }

// A D-code item whose D-code counts in the aperture list: Gerber items other than filled polygons.
bool CountsDCode(const CDbItem* item) { return item && item->IsGerber() && !item->IsRasterPoly(); }

// Items never name an aperture that does not exist: an undefined one of 2.54 mm stands in.
CAperture* ApertureOrStandIn(CApertureList& apertures, int d)
{
    if (!apertures.GetAt(d)) {
        CAperture* ap = apertures.CreateAperture(ApShapeUndef, kUndefinedApertureSize, kUndefinedApertureSize, 0, -1);
        if (!ap || !apertures.SetAperture(d, ap)) {
            // A refused aperture belongs to nobody, so it is freed here; after a null ap the
            // delete does nothing.
            delete ap;
            LogAssume("Layers", __LINE__);
        }
    }
    return apertures.GetAt(d);
}

void BeginFrame() { UndoRecorder().BeginUndoFrame(); }

void EndFrame(const char* label) { UndoRecorder().EndUndoFrame(label); }

// The recorder takes over the copy. Only UpdateItem hands one in, because a modification
// overwrites the old contents; added, deleted and selected items are still in their slot for the
// recorder to find.
void Record(int kind, CLayer* layer, CItemSlot* slot, std::unique_ptr<tagITEMCOPYRECORD> copy = nullptr)
{
    UndoRecorder().AddUndoRecord(kind, layer, slot, std::move(copy));
}

// Takes one use of code d. A code without an aperture counts nothing, yet the list is still told
// that its counts changed. AddRun does the same work in bulk through its own addUses.
void AddUse(CApertureList* list, int d)
{
    if (!list)
        return;
    if (CAperture* ap = list->GetAt(d))
        ap->SetUseCount(ap->GetUseCount() + 1);
    list->SetUseCountsChanged(true);
}

// The counterpart of AddUse. The count stops at 0, so releasing a use that was never taken cannot
// drive it negative.
void RemoveUse(CApertureList* list, int d)
{
    if (!list)
        return;
    if (CAperture* ap = list->GetAt(d))
        if (ap->GetUseCount() > 0)
            ap->SetUseCount(ap->GetUseCount() - 1);
    list->SetUseCountsChanged(true);
}

// The selected count is one number for the session, not one per layer. It has to move in step with
// SLOT_SELECTED, so code that sets or clears that bit on a counted item pairs it with one of these
// two calls.
void RaiseSelected() { SetSelectedItemCount(GetSelectedItemCount() + 1); }
void LowerSelected() { SetSelectedItemCount(GetSelectedItemCount() - 1); }

STRID PropName(const char* text) { return StringId(text); }

// The answer to unassociating parts, remembered for the run.
struct tagPARTCONSENT {
    // False until the question has been answered; from then on ConsentToUnassociate returns agreed
    // without showing the message.
    bool asked = false;
    // Starts as true, so a running macro that meets the question before anyone has answered it
    // goes on as if the answer were yes.
    bool agreed = true;
};
tagPARTCONSENT& PartConsent()
{
    // Both statics are set up on the first call, so the reset is registered once however often
    // this runs. The reset puts back asked = false and agreed = true, after which the question can
    // be shown again.
    static tagPARTCONSENT consent;
    static const int reset =
        RegisterSessionReset(SessionTier::Layers, "layers.partConsent", [] { PartConsent() = tagPARTCONSENT(); });
    (void)reset;
    return consent;
}

}  // namespace

// Consent for the lifetime of this object: deletes made meanwhile release parts without showing
// the message. The earlier state is read in the initialiser list, before the body overwrites it.
CPartPinConsentGiven::CPartPinConsentGiven() : m_asked(PartConsent().asked), m_agreed(PartConsent().agreed)
{
    PartConsent().asked = true;
    PartConsent().agreed = true;
}

// Puts back what the constructor found, not the defaults, so an earlier answer of the user
// survives and nested objects unwind correctly when destroyed in reverse order.
CPartPinConsentGiven::~CPartPinConsentGiven()
{
    PartConsent().asked = m_asked;
    PartConsent().agreed = m_agreed;
}

namespace {

// Asks at most once until the session reset. A refusal is remembered as well: later deletes of
// such flashes then return false with no message.
bool ConsentToUnassociate()
{
    tagPARTCONSENT& c = PartConsent();
    if (GetDesignEnv().MacroRunning || c.asked)
        return c.agreed;
    const int answer = ShowMessage(33, "Confirm",
                                   "Selected data contains one or more flashes associated with part pins, affected "
                                   "parts will be unassociated.");
    c.asked = true;
    // Only answer 1 counts as agreement; any other result of the message is a refusal.
    c.agreed = answer == 1;
    return c.agreed;
}

// Returns 0 both for a missing property and for a stored 0; only has tells the two apart, so
// callers test it before using the value.
int IntProp(const CDbItem* item, const char* name, bool& has)
{
    has = false;
    const CPropertyList* list = item->GetPropertyList();
    if (!list)
        return 0;
    const CUserProp* p = list->Find(PropName(name));
    if (!p || !p->HasValue())
        return 0;
    has = true;
    return p->GetInteger();
}

}  // namespace

// Decides whether the calling method opens an undo frame of its own. Callers keep the result in a
// local and use it for both BeginFrame and EndFrame, so that the two stay paired even if the state
// changes in between.
bool CLayer::OpenFrame(bool undo, bool hidden) const { return undo && IsUndoable() && !hidden; }

// ---------------------------------------------------------------------------------------
// adding

bool CLayer::AddItem(CDbItem* item, uint32_t slotFlags, bool undo, bool keepNets)
{
    // The item passed in is only a pattern: the store makes its own copy, and everything after
    // that works on the copy. This is why AddFlash, AddDraw and AddArc can pass a local object.
    if (!item)
        return false;
    if (!m_items)
        Init(false);
    // State bits carried in the item's own flags, such as selection, are merged into those asked
    // for by the caller, so the slot starts with both.
    slotFlags |= item->GetFlags() & SLOT_STATE_MASK;
    // Dimension items are left out of undo here, as they are in DeleteItem and SetItemFlag.
    const bool recordUndo = undo && IsUndoable() && !(slotFlags & SLOT_DIMENSION);

    CDbItem* copy = nullptr;
    {
        // The extents worker reads slots under this same lock, so the new item gets its owner and
        // first flags before the worker can see it.
        std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
        copy = m_items->AddItem(*item, this, number, slotFlags, false);
        if (!copy)
            return false;
        copy->SetOwner(m_owner);
        if (recordUndo) {
            // The new item is the last slot. That holds because the lock is still held, so no
            // other item can have been appended since.
            CItemSlot* slot = m_items->SlotAt(m_items->GetCount() - 1);
            Record(UNDO_ITEM_ADDED, this, slot);
        }
        if (copy->GetType() == ITEM_MILL_PATH)
            NcItems().AttachMillPath(copy, m_owner);
        if (IsRedline())
            copy->SetFlag(IF_SHADOW);
        if (copy->GetType() == ITEM_DRAW)
            copy->SetFlag(IF_VSCORE, Type == LT_VSCORE);
    }
    CItemSlot* slot = m_items->SlotAt(copy->GetStoreIndex());

    if (CountsUses()) {
        // Use counts apply to Gerber items other than filled polygons; NC items go the other way
        // and get their plating and automatic drills. Plating is settled first, before the drills
        // are made from the item.
        if (CountsDCode(copy) && m_apertures) {
            const int d = copy->GetDCodeValue();
            if (d >= 0 && d < kDCodeCount) {
                if (CAperture* ap = ApertureOrStandIn(*m_apertures, d)) {
                    // Codes from kFirstHiddenDCode up get their aperture flagged as hidden. Those
                    // up to kLastHiddenDCode also leave the aperture list unmodified, so using
                    // them does not make an open design's list count as changed.
                    if (d >= kFirstHiddenDCode)
                        ap->SetFlag(kApHiddenFlag);
                    AddUse(m_apertures, d);
                    if (DesignOpen() && (d < kFirstHiddenDCode || d > kLastHiddenDCode))
                        m_apertures->SetModified(true);
                }
            }
        } else if (copy->IsNC()) {
            SetPlating(copy, copy->GetTool(), -1);
            NcItems().MakeAutoDrills(this, copy);
        }
        if (DesignOpen()) {
            modified |= 1;
            if (!keepNets)
                MarkNetsDirty();
        } else if (slot && (slot->state & SLOT_SELECTED) && !(flags & (LF_REDLINE | LF_COUNT_ALWAYS))) {
            RaiseSelected();
            copy->ClearFlag(0x4);
        }
    }
    // OnStored runs on the stored copy once its owner, flags and aperture are in place, and the
    // extents are grown after it. Adding can only enlarge the layer's box, so extentsDirty need
    // not be set.
    copy->OnStored();
    ExtendExtents(*copy);
    return true;
}

bool CLayer::AddFlash(const TPt<int>& loc, int dcode, uint32_t itemFlags, uint64_t net, STRID userData, bool undo)
{
    CDbFlash flash(loc, dcode);
    // This one value is a marker, not a set of flags: the flash keeps the flags its constructor
    // gave it and adds the environment's new-item flags. Any other value replaces the flags
    // outright.
    if (itemFlags == 0xAAAAAAAAu)
        flash.SetFlags(flash.GetFlags() | static_cast<uint32_t>(GetEnvironment().NewItemFlags));
    else
        flash.SetFlags(itemFlags);
    flash.SetNet(net);
    if (userData)
        flash.SetUserData(userData);
    // The undo argument decides only whether this call opens its own frame. AddItem below is given
    // true regardless, so with undo false the record still goes to the recorder and can join a
    // frame the caller has open. AddDraw, AddArc and AddRectangle work the same way.
    const bool frame = OpenFrame(undo, (flash.GetFlags() & SLOT_DIMENSION) != 0);
    if (frame)
        BeginFrame();
    bool ok = AddItem(&flash, SLOT_INDEXED, true, false);
    if (frame)
        EndFrame("Add Flash");
    return ok;
}

bool CLayer::AddDraw(const TPt<int>& start, const TPt<int>& end, int dcode, uint32_t itemFlags, uint64_t net,
                     STRID userData, bool undo)
{
    CDbDraw draw(start, end, dcode);
    draw.SetFlags(itemFlags);
    draw.SetNet(net);
    if (userData)
        draw.SetUserData(userData);
    const bool frame = OpenFrame(undo, (itemFlags & SLOT_DIMENSION) != 0);
    if (frame)
        BeginFrame();
    bool ok = AddItem(&draw, SLOT_INDEXED, true, false);
    if (frame)
        EndFrame("Add Draw");
    return ok;
}

bool CLayer::AddArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int dcode,
                    uint32_t itemFlags, uint64_t net, STRID userData, bool undo)
{
    CDbArc arc(start, centre, end, cw, dcode);
    arc.SetFlags(itemFlags);
    arc.SetNet(net);
    if (userData)
        arc.SetUserData(userData);
    const bool frame = OpenFrame(undo, (itemFlags & SLOT_DIMENSION) != 0);
    if (frame)
        BeginFrame();
    bool ok = AddItem(&arc, SLOT_INDEXED, true, false);
    if (frame)
        EndFrame("Add Arc");
    return ok;
}

// Stores many flashes, draws and arcs with the effects AddItem has on each, but with locking, use
// counts and extents gathered up. It opens no undo frame. If the store refuses an item the result
// is false, and the items stored before it stay, fully counted and measured.
bool CLayer::AddRun(const tagRUNITEM* items, size_t count)
{
    if (count == 0)
        return true;
    if (!m_items)
        Init(false);
    // The undo recorder fetched once for the run, not per item, and left out when it would drop
    // the run's records.
    IUndoRecorder* undo = IsUndoable() ? &UndoRecorder() : nullptr;
    if (undo && !undo->RecordsAddedItems())
        undo = nullptr;
    // These values hold for the whole run, so they are read once here instead of for each item.
    const bool redline = IsRedline();
    const bool vscore = Type == LT_VSCORE;
    const bool counts = CountsUses();
    const bool open = DesignOpen();
    bool ok = true;
    bool haveExtents = false;
    int runX1 = 0, runY1 = 0, runX2 = 0, runY2 = 0;
    // A stretch of one D-code takes its uses in one step.
    CAperture* usedAp = nullptr;
    int usedD = -1;
    int uses = 0;
    // Hands the uses gathered so far to usedAp and starts again at 0. It must run before usedAp
    // changes and once after the last item. With codes 10, 10, 10, 11 the fourth item adds 3 to
    // code 10, and the call after the loop adds 1 to code 11.
    const auto addUses = [&] {
        if (uses == 0 || !m_apertures)
            return;
        if (usedAp)
            usedAp->SetUseCount(usedAp->GetUseCount() + uses);
        m_apertures->SetUseCountsChanged(true);
        uses = 0;
    };
    // The last flash's code whose aperture grows it, and by how much (true-size extents).
    const bool trueSize = GetTrueSizeExtents();
    // Marks that no code's halves are known yet. The first flash or draw then differs from the
    // remembered code and looks its aperture up.
    constexpr int kNoHalves = INT_MIN;
    int halvesD = kNoHalves;
    int halfW = 0, halfH = 0;
    int drawD = kNoHalves, drawW = 0, drawH = 0;
    bool drawGrows = false;
    size_t stored = 0;
    CDbItem* copies[64];
    bool selected[64];
    // Works in slices of at most 64, the size of the two arrays: 150 items go as 64, 64 and 22.
    // The lock is released between slices, so another thread waits for one slice and not for the
    // whole run.
    while (stored < count && ok) {
        // Stored under one lock in slices; the counts and marks follow outside it as AddItem does.
        const size_t slice = std::min<size_t>(count - stored, std::size(copies));
        size_t made = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
            for (; made < slice; ++made) {
                const tagRUNITEM& r = items[stored + made];
                CDbItem* copy = nullptr;
                // Made in place in the store, its fields set before its slot takes its flags.
                const auto store = [&]<class T>(std::type_identity<T>, auto&& make, auto&& finish) {
                    // BeginAdd gives raw memory that becomes an item of the store only at
                    // EndAddTyped. Each way out between the two must therefore finish the add or
                    // cancel it.
                    void* mem = m_items->BeginAdd(sizeof(T));
                    if (!mem)
                        return;
                    // Stays null until the constructor has succeeded. If the constructor throws,
                    // the handler cancels the memory without destroying an object that never
                    // existed; if finish throws, the object is destroyed first.
                    T* item = nullptr;
                    try {
                        item = make(mem);
                        finish(*item);
                    } catch (...) {
                        if (item)
                            item->~T();
                        m_items->CancelAdd(sizeof(T));
                        throw;
                    }
                    // Read after finish has run, because finish may change the item's flags, as it
                    // does for a flash that takes the new-item flags.
                    const uint32_t slotFlags = SLOT_INDEXED | (item->GetFlags() & SLOT_STATE_MASK);
                    // Kept for the loop outside the lock, which needs to know whether this item
                    // was stored as selected.
                    selected[made] = (slotFlags & SLOT_SELECTED) != 0;
                    // The qualified GetType call names the type at compile time, so it needs no
                    // virtual dispatch. Dimension items pass a null recorder and so leave no undo
                    // record.
                    copy = m_items->EndAddTyped(item, item->T::GetType(), this, number, slotFlags,
                                                slotFlags & SLOT_DIMENSION ? nullptr : undo);
                };
                const auto common = [&r](CDbItem& item) {
                    item.SetNet(r.net);
                    if (r.userData)
                        item.SetUserData(r.userData);
                };
                // Made with the run's flags, but for the marker that asks for the new-item flags.
                if (r.type == ITEM_FLASH && r.itemFlags == 0xAAAAAAAAu) {
                    store(
                        std::type_identity<CDbFlash>(), [&](void* m) { return new (m) CDbFlash(r.end, r.dcode); },
                        [&](CDbFlash& flash) {
                            flash.SetFlags(flash.GetFlags() | static_cast<uint32_t>(GetEnvironment().NewItemFlags));
                            common(flash);
                        });
                } else if (r.type == ITEM_FLASH) {
                    store(
                        std::type_identity<CDbFlash>(),
                        [&](void* m) { return new (m) CDbFlash(r.end, r.dcode, r.itemFlags); }, common);
                } else if (r.type == ITEM_DRAW) {
                    store(
                        std::type_identity<CDbDraw>(),
                        [&](void* m) { return new (m) CDbDraw(r.start, r.end, r.dcode, r.itemFlags); }, common);
                } else {
                    // Any type other than flash or draw is built as an arc, so the entries of a
                    // run must hold only these three kinds.
                    store(
                        std::type_identity<CDbArc>(),
                        [&](void* m) { return new (m) CDbArc(r.start, r.centre, r.end, r.cw, r.dcode, r.itemFlags); },
                        common);
                }
                // No item was stored for this entry. Ending the loop here leaves made at the
                // number of good copies, and the loop below handles just those.
                if (!copy) {
                    ok = false;
                    break;
                }
                copy->SetOwner(m_owner);
                if (redline)
                    copy->SetFlag(IF_SHADOW);
                if (r.type == ITEM_DRAW)
                    copy->SetFlag(IF_VSCORE, vscore);
                copies[made] = copy;
            }
        }
        for (size_t i = 0; i < made; ++i) {
            CDbItem* copy = copies[i];
            const int kind = items[stored + i].type;
            if (counts) {
                // Every kind a run makes is a Gerber item, none a polygon: its D-code counts.
                if (m_apertures) {
                    const int d = static_cast<const CDbGerber*>(copy)->CDbGerber::GetDCodeValue();
                    if (d >= 0 && d < kDCodeCount) {
                        // A new stretch starts when the code changes or when its aperture is no
                        // longer in the list. The pending uses are handed over first, while usedAp
                        // still points at the aperture they belong to.
                        if (d != usedD || !m_apertures->GetAt(d)) {
                            addUses();
                            // Cleared before the lookup: if no aperture can be had for d, usedD
                            // stays -1, this item is not counted, and the next item tries again.
                            usedD = -1;
                            usedAp = ApertureOrStandIn(*m_apertures, d);
                            if (usedAp) {
                                usedD = d;
                                if (d >= kFirstHiddenDCode)
                                    usedAp->SetFlag(kApHiddenFlag);
                            }
                        }
                        if (usedD == d) {
                            ++uses;
                            if (open && (d < kFirstHiddenDCode || d > kLastHiddenDCode))
                                m_apertures->SetModified(true);
                        }
                    }
                }
                // As in AddItem, an open design gets its marks, and only otherwise does a selected
                // item raise the count. Layers with either of these two flags never count
                // selection here.
                if (open) {
                    modified |= 1;
                    MarkNetsDirty();
                } else if (selected[i] && !(flags & (LF_REDLINE | LF_COUNT_ALWAYS))) {
                    RaiseSelected();
                    copy->ClearFlag(0x4);
                }
            }
            // The kind made above is the item's own: called directly, without virtual dispatch.
            if (kind == ITEM_FLASH)
                static_cast<CDbFlash*>(copy)->CDbFlash::OnStored();
            else if (kind == ITEM_DRAW)
                static_cast<CDbDraw*>(copy)->CDbDraw::OnStored();
            else
                static_cast<CDbArc*>(copy)->CDbArc::OnStored();
            // Made in place from the call: no second rectangle to end per item. A flash's or a
            // draw's box is worked out in four integers: as a rectangle it went through the stack
            // and was read back whole to be told from the empty value, each item waiting on its
            // own stores. Neither box can be the empty value but for the empty segment's.
            TRct<int> e;
            // Boxes grown by the aperture are worked out here for flashes and draws only; arcs,
            // and items of any kind when true size is off, go to their own GetExtents below.
            if (kind == ITEM_FLASH && trueSize) {
                // A stretch of one D-code grows each location by the same halves: the aperture is
                // looked up once (it was most of the store's time for a layer of flashes).
                const auto* flash = static_cast<const CDbFlash*>(copy);
                const TPt<int> at = flash->CDbFlash::GetLocation();
                const int d = flash->GetDCode();
                if (d != halvesD) {
                    // When the aperture gives no halves, the code is not remembered, so the next
                    // flash asks again and this one's box is just its location. With halves 250
                    // and 100, a flash at (1000, 1000) gets the box 750 to 1250 by 900 to 1100.
                    halvesD = flash->SizedHalves(halfW, halfH) ? d : kNoHalves;
                    if (halvesD == kNoHalves)
                        halfW = halfH = 0;
                }
                if (halvesD == d) {
                    // As Inflate grows it, held to +-INT_MAX.
                    e.x1 = SaturateCoord(static_cast<long long>(at.x) - halfW);
                    e.x2 = SaturateCoord(static_cast<long long>(at.x) + halfW);
                    e.y1 = SaturateCoord(static_cast<long long>(at.y) - halfH);
                    e.y2 = SaturateCoord(static_cast<long long>(at.y) + halfH);
                } else {
                    // A box of one point, not an empty one, so the flash still counts towards the
                    // layer's extents.
                    e = TRct<int>(at.x, at.y, at.x, at.y);
                }
            } else if (kind == ITEM_DRAW && trueSize) {
                // The same for a stretch of draws.
                const auto* draw = static_cast<const CDbDraw*>(copy);
                const TPt<int>& a = draw->GetStart();
                const TPt<int>& b = draw->GetEnd();
                // The empty segment has to be caught before the corners are sorted. Its start lies
                // at INT_MAX and its end at -INT_MAX, so min and max would turn it into a box
                // covering the whole coordinate range.
                if (a.x == INT_MAX && a.y == INT_MAX && b.x == -INT_MAX && b.y == -INT_MAX) {
                    e = TRct<int>::Empty();
                } else {
                    const int d = draw->GetDCode();
                    if (d != drawD) {
                        drawD = d;
                        // Unlike the flash case, a failed lookup is remembered too: drawGrows
                        // stays false for the whole stretch of this code.
                        drawGrows = draw->ApertureHalves(drawW, drawH);
                    }
                    e = TRct<int>(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
                    // The sorted box of the two ends is widened on all four sides. A draw from (0,
                    // 0) to (1000, 0) with halves of 50 gets -50 to 1050 by -50 to 50.
                    if (drawGrows) {
                        e.x1 = SaturateCoord(static_cast<long long>(e.x1) - drawW);
                        e.x2 = SaturateCoord(static_cast<long long>(e.x2) + drawW);
                        e.y1 = SaturateCoord(static_cast<long long>(e.y1) - drawH);
                        e.y2 = SaturateCoord(static_cast<long long>(e.y2) + drawH);
                    }
                }
            } else {
                e = kind == ITEM_FLASH ? static_cast<const CDbFlash*>(copy)->CDbFlash::GetExtents()
                    : kind == ITEM_DRAW ? static_cast<const CDbDraw*>(copy)->CDbDraw::GetExtents()
                                        : static_cast<const CDbArc*>(copy)->CDbArc::GetExtents();
            }
            // The run's box in four integers: a rectangle object is packed and unpacked every item.
            if (!e.IsEmpty()) {
                // The first box is copied rather than merged. Starting from the zeros in runX1 to
                // runY2 would pull the origin into the extents of a run that lies far from it.
                if (haveExtents) {
                    runX1 = std::min(runX1, e.x1);
                    runY1 = std::min(runY1, e.y1);
                    runX2 = std::max(runX2, e.x2);
                    runY2 = std::max(runY2, e.y2);
                } else {
                    runX1 = e.x1;
                    runY1 = e.y1;
                    runX2 = e.x2;
                    runY2 = e.y2;
                    haveExtents = true;
                }
            }
        }
        stored += made;
    }
    // The last stretch has no following code to trigger its hand-over, so it happens here, also
    // when the run stopped early.
    addUses();
    // A single call for the whole run takes the storage lock once. A run whose items all have
    // empty boxes leaves the layer's extents alone.
    if (haveExtents)
        ExtendExtents(TRct<int>(runX1, runY1, runX2, runY2));
    return ok;
}

// Stores the rectangle as a closed polygon item with raster off. The four corners go round the
// outline in order; swapping two neighbours would make the edges cross.
bool CLayer::AddRectangle(TRct<int>& rect, int dcode, uint32_t itemFlags, uint64_t net, STRID userData, bool undo)
{
    auto outline = std::make_unique<CPolygon>();
    outline->AddCrn(TPt<int>(rect.x1, rect.y1));
    outline->AddCrn(TPt<int>(rect.x1, rect.y2));
    outline->AddCrn(TPt<int>(rect.x2, rect.y2));
    outline->AddCrn(TPt<int>(rect.x2, rect.y1));
    outline->Close(true);
    // The caller's rectangle is emptied on purpose of the reference parameter, after its corners
    // have been read. A caller that still needs it must keep its own copy.
    rect = TRct<int>::Empty();
    CDbPoly poly(std::move(outline));
    poly.SetDCode(dcode);
    poly.SetRaster(false);
    poly.SetFlags(itemFlags);
    poly.SetNet(net);
    if (userData)
        poly.SetUserData(userData);
    const bool frame = OpenFrame(undo, (itemFlags & SLOT_DIMENSION) != 0);
    if (frame)
        BeginFrame();
    bool ok = AddItem(&poly, SLOT_INDEXED, true, false);
    if (frame)
        EndFrame("Add Rectangle");
    return ok;
}

// Three sources in falling priority: a tool table usage of 1 or 2, then the caller's plating if it
// is not negative, then a default. AddItem passes -1, so a tool without such a usage falls through
// to the default.
void CLayer::SetPlating(CDbItem* item, int tool, int plating)
{
    if (!item)
        return;
    INcItems& nc = NcItems();
    if (m_toolTable) {
        const int usage = m_toolTable->ToolUsage(tool);
        if (usage == 1 || usage == 2) {
            nc.SetItemPlating(item, usage);
            return;
        }
    }
    if (plating >= 0) {
        // The argument and the stored value use different codes: 0 is stored as 2, and anything
        // above 0 as 1.
        nc.SetItemPlating(item, plating == 0 ? 2 : 1);
        return;
    }
    // The default fills in only an item whose plating still reads 0; a value already set is kept.
    if (nc.GetItemPlating(item) == 0)
        nc.SetItemPlating(item, item->IsMill() ? 2 : 1);
}

// ---------------------------------------------------------------------------------------
// deleting, updating, selecting

bool CLayer::DeleteItem(CDbItem* item, bool undo, bool keepNets, bool quietParts)
{
    if (!item || !m_items)
        return false;
    // The item must be the very one its slot holds. A clone carrying the same store index fails
    // this test and changes nothing.
    CItemSlot* slot = m_items->SlotAt(item->GetStoreIndex());
    if (!slot || slot->item != item) {
        LogAssume("Layers", __LINE__);
        return false;
    }
    // A second delete reports success but must not go further, or the aperture use and the
    // selected count would be lowered twice.
    if (slot->IsDeleted())
        return true;
    IPartLinks& parts = PartLinks();
    INcItems& nc = NcItems();
    // This comes before the first change, so a refusal leaves the item, the counts and the undo
    // records untouched.
    if (item->GetType() == ITEM_FLASH && item->InBlock() && parts.PartAffected(m_owner, item)) {
        if (!ConsentToUnassociate())
            return false;
        parts.ReleasePart(m_owner, item);
    }
    if (slot->state & SLOT_SELECTED)
        LowerSelected();
    modified |= 1;
    // The item may have formed the edge of the layer's box, which cannot be shrunk without
    // measuring the rest, so the extents are only marked for recomputation.
    extentsDirty = 1;
    if (item->GetNet() && !keepNets)
        MarkNetsDirty();
    if (CountsUses()) {
        if (CountsDCode(item))
            RemoveUse(m_apertures, item->GetDCodeValue());
        else if (item->GetType() == ITEM_MILL_PATH)
            nc.DropCompensatedPath(item);
        else if (item->IsNC())
            nc.RemoveAutoDrills(this, item);
    }
    if (item->GetType() == ITEM_INSTANCE)
        parts.InstanceDeleted(m_owner, item, quietParts);
    const bool hidden = (slot->state & SLOT_DIMENSION) != 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
        // Deleting only marks the slot. The item stays in the store, which lets undo bring it back
        // and lets the code below still read its properties.
        slot->state |= SLOT_DELETED;
    }
    const bool frame = OpenFrame(undo, hidden);
    if (frame)
        BeginFrame();
    // Recorded whatever undo says: that argument controls only the frame. Deletes made with undo
    // false, such as the partner's below, can thus join the frame already open.
    if (IsUndoable() && !hidden)
        Record(UNDO_ITEM_DELETED, this, slot);
    // Test-point partners.
    if (item->GetType() == ITEM_FLASH) {
        bool hasUid = false, hasLayer = false;
        int uid = IntProp(item, "TP_UNIQID", hasUid);
        int layerId = IntProp(item, "TP_LYRID", hasLayer);
        if (hasUid && (Type == LT_TOP || Type == LT_BOTTOM)) {
            // On a top or bottom layer the partner lies on the test-point layer of that side and
            // is deleted too. This item is already marked deleted, and FindItemByUID passes over
            // deleted items, so a partner naming it in return cannot start an endless chain.
            CLayer* tp = Netlist().TestPointLayer(m_owner, Type == LT_TOP);
            const int idx = tp ? tp->FindItemByUID(uid) : -1;
            if (idx >= 0)
                tp->DeleteItem(tp->GetItem(idx), false, keepNets, quietParts);
        } else if (hasUid && hasLayer) {
            // On other layers the partner stays and only loses the two properties linking it to
            // this flash. The change is made on a clone and goes through UpdateItem, so that it is
            // recorded for undo.
            CLayer* other = m_owner->FindLayerById(static_cast<uint32_t>(layerId));
            int idx = other ? other->FindItemByUID(uid) : -1;
            if (other && idx >= 0) {
                CDbItem* partner = other->GetItem(idx);
                std::unique_ptr<CDbItem> changed(partner->Clone());
                if (CPropertyList* props = changed->GetPropertyList()) {
                    props->Remove(PropName("TP_UNIQID"));
                    props->Remove(PropName("TP_LYRID"));
                }
                other->UpdateItem(partner, changed.get(), false, false, true);
            }
        }
    }
    if (frame)
        EndFrame("Delete Item");
    return true;
}

// Replaces an item's contents in place: the address, store index and slot stay the same, so
// pointers to the item remain usable. The new contents must match in type and size because they
// are built in the same memory. newContents itself is only cloned and stays with the caller.
bool CLayer::UpdateItem(CDbItem* item, CDbItem* newContents, bool undo, bool force, bool keepNets)
{
    if (!item || !newContents || !m_items)
        return false;
    CItemSlot* slot = m_items->SlotAt(item->GetStoreIndex());
    if (!slot || slot->item != item || newContents->SizeOf() != item->SizeOf() ||
        newContents->GetType() != item->GetType()) {
        LogAssume("Layers", __LINE__);
        return false;
    }
    const bool hidden = (slot->state & SLOT_DIMENSION) != 0;
    // force records the change even for a dimension item or a layer that is not undoable. A frame
    // also needs undo and an undoable layer.
    const bool recording = (IsUndoable() && !hidden) || force;
    const bool frame = undo && IsUndoable() && (!hidden || force);
    if (frame)
        BeginFrame();
    INcItems& nc = NcItems();
    // What was derived from the old contents is dropped while those contents are still there to
    // identify it; automatic drills are made again from the new contents further down.
    if (item->GetType() == ITEM_MILL_PATH)
        nc.DropCompensatedPath(item);
    else if (item->IsNC())
        nc.RemoveAutoDrills(this, item);
    std::unique_ptr<tagITEMCOPYRECORD> record;
    if (recording) {
        record = std::make_unique<tagITEMCOPYRECORD>();
        // Cloned before the overwrite below, since this is the only copy of the old contents that
        // undo will have.
        record->oldContents.reset(item->Clone());
        record->layerId = ID;
        record->slotIndex = item->GetStoreIndex();
    }
    // The select-group bit is the slot's (SetItemFlag changes it): a replacement keeps it, and the
    // count with it.
    if (CountsUses() && CountsDCode(item) && item->GetDCodeValue() != newContents->GetDCodeValue()) {
        // Equal codes never come here, as their two steps would cancel out. For a change from 10
        // to 12, code 12 gains a use and code 10 loses one.
        AddUse(m_apertures, newContents->GetDCodeValue());
        RemoveUse(m_apertures, item->GetDCodeValue());
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_owner->StorageLock());
        // The slot carries its own copy of the clear state, which HasClearItems reads without
        // looking at the item, so the two must agree.
        if (newContents->IsClear() != ((slot->state & SLOT_CLEAR) != 0))
            slot->state = newContents->IsClear() ? (slot->state | SLOT_CLEAR) : (slot->state & ~SLOT_CLEAR);
        // The identifier stays with the stored item.
        std::unique_ptr<CDbItem> fresh(newContents->Clone());
        // Keeping the old identifier means that FindItemByUID and links by identifier still reach
        // this item after the edit.
        if (const CPropertyList* old = item->GetPropertyList())
            if (const CUserProp* uid = old->Find(UidPropName()))
                fresh->EnsurePropertyList()->SetInteger(UidPropName(), uid->GetInteger());
        // Destroying the item loses these three values, and the clone may carry others, so they
        // are saved first and put back afterwards.
        CLayerTable* owner = item->GetOwner();
        const int32_t index = item->GetStoreIndex();
        const int layerNumber = item->GetLayerNumber();
        // The old object ends and the new one is built in its place. The clone and its identifier
        // were finished earlier, so a failure while making them leaves the old item whole.
        item->~CDbItem();
        fresh->MoveInto(item);
        item->SetOwner(owner);
        item->SetStoreIndex(index);
        item->SetLayerNumber(layerNumber);
    }
    if (item->IsNC() && !item->IsMill())
        nc.MakeAutoDrills(this, item);
    // Growing the box at once keeps it covering the new contents until the exact extents are
    // measured.
    ExtendExtents(*item);
    // The old contents may have stood at the edge: the extents are exact again once recomputed.
    extentsDirty = 1;
    modified |= 1;
    // Only a layer with a net, on copper or of type LT_NC, can affect the nets; temporary layers
    // never do.
    if (!keepNets && !IsTemporary() && NetID && (IsCopperLayer() || Type == LT_NC))
        m_owner->netsOutOfDate = 1;
    if (record)
        Record(UNDO_ITEM_MODIFIED, this, slot, std::move(record));
    if ((item->GetFlags() & IF_DIMENSION_ANCHOR) && !hidden)
        Dimensions().UpdateDimensions(item);
    // A chart's picture moved by an edit takes its chart's anchor along.
    if (item->GetType() == ITEM_FLASH && !IsTemporary())
        HoleCharts().ItemUpdated(*this, *item);
    if (frame)
        EndFrame("Update Item");
    return true;
}

void CLayer::SetItemFlag(CDbItem* item, bool set, uint32_t bits, bool undo)
{
    if (!item || !m_items)
        return;
    CItemSlot* slot = m_items->SlotAt(item->GetStoreIndex());
    if (!slot || slot->item != item) {
        LogAssume("Layers", __LINE__);
        return;
    }
    // Bits outside the slot state mask are ignored; item flags are not touched here.
    bits &= SLOT_STATE_MASK;
    if (bits == SLOT_SELECTED) {
        const bool was = (slot->state & SLOT_SELECTED) != 0;
        // Setting what is already set would raise the selected count twice, so an unchanged state
        // ends here with no record and no frame.
        if (was == set)
            return;
        const bool hidden = (slot->state & SLOT_DIMENSION) != 0;
        const bool frame = OpenFrame(undo, hidden);
        if (frame)
            BeginFrame();
        slot->state = set ? (slot->state | bits) : (slot->state & ~bits);
        if (set)
            RaiseSelected();
        else
            LowerSelected();
        if (IsUndoable() && !hidden)
            Record(set ? UNDO_SELECT_SET : UNDO_SELECT_CLEARED, this, slot);
        if (frame)
            EndFrame("Select Item");
        return;
    }
    // Every other combination of bits is written straight to the slot, with no undo record and no
    // change of the selected count.
    slot->state = set ? (slot->state | bits) : (slot->state & ~bits);
}

// Takes an item off the layer for good, with no undo record and no question. SLOT_UNLINKED is set
// last and makes a repeated call return early.
void CLayer::UnhookSlot(CItemSlot* slot)
{
    if (!slot) {
        LogAssume("Layers", __LINE__);
        return;
    }
    if (slot->state & SLOT_UNLINKED)
        return;
    // A deleted item already gave back its use and its selection in DeleteItem, so this must be
    // tested before SLOT_DELETED is set below.
    if (CountsUses() && !slot->IsDeleted() && slot->item) {
        if (CountsDCode(slot->item))
            RemoveUse(m_apertures, slot->item->GetDCodeValue());
        if (slot->state & SLOT_SELECTED)
            LowerSelected();
    }
    slot->state |= SLOT_DELETED;
    if (slot->item)
        slot->item->Unlink();
    slot->state |= SLOT_UNLINKED;
}

void CLayer::UnhookItem(CDbItem* item)
{
    if (item && m_items)
        UnhookSlot(m_items->SlotAt(item->GetStoreIndex()));
}

void CLayer::DeleteGeneratedItems()
{
    if (!m_items)
        return;
    // Unhooking marks slots but removes none, so the count taken at the start holds for the whole
    // loop.
    for (int64_t i = 0, n = m_items->GetCount(); i < n; ++i) {
        CItemSlot* s = m_items->SlotAt(i);
        if (s && s->item && !(s->state & SLOT_UNLINKED) && (s->item->GetFlags() & 0x40000))
            UnhookSlot(s);
    }
}

// ---------------------------------------------------------------------------------------
// access and browsing

int64_t CLayer::GetSlotCount() const { return m_items ? m_items->GetCount() : 0; }

CItemSlot* CLayer::GetSlot(int64_t index) const { return m_items ? m_items->SlotAt(index) : nullptr; }

CDbItem* CLayer::GetItem(int index) const { return m_items ? m_items->ItemAt(index) : nullptr; }

CDbItem* CLayer::GetLastItem() const
{
    CItemSlot* s = m_items ? m_items->LastSlot(false) : nullptr;
    return s ? s->item : nullptr;
}

CDbItem* CLayer::GetLastItem(bool skipSpecial) const
{
    if (!m_items)
        return nullptr;
    // Walks back from the newest slot, so the first item that passes is the last live one. With
    // skipSpecial, pilot and perforation holes are passed over.
    for (int64_t i = m_items->GetCount() - 1; i >= 0; --i) {
        CItemSlot* s = m_items->SlotAt(i);
        if (!s || !s->item || s->IsDeleted())
            continue;
        if (skipSpecial && (s->item->GetFlags() & (IF_PILOT_HOLE | IF_PERFORATION_HOLE)))
            continue;
        return s->item;
    }
    return nullptr;
}

int CLayer::CountItems(bool includeHidden, int type) const
{
    if (!m_items)
        return 0;
    int n = 0;
    for (int64_t i = 0, c = m_items->GetCount(); i < c; ++i) {
        CItemSlot* s = m_items->SlotAt(i);
        if (!s || !s->HasLiveItem())
            continue;
        if (!includeHidden && (s->state & SLOT_DIMENSION))
            continue;
        // ITEM_LIST_END stands for every type; any other value must match the item's type exactly.
        if (type != ITEM_LIST_END && s->GetType() != type)
            continue;
        ++n;
    }
    return n;
}

// Returns the slot index of the first live item with this identifier, or -1. It answers from
// m_uidIndex when that entry still holds, and otherwise rebuilds the index in a full pass, so each
// search for an absent identifier costs a pass over the layer.
int CLayer::FindItemByUID(int uid) const
{
    if (!m_items)
        return -1;
    const STRID name = UidPropName();
    auto uidOf = [name](const CItemSlot* s, int& value) {
        // A deleted item keeps its slot (for undo) but is not on the layer any more.
        if (!s || !s->item || s->IsDeleted())
            return false;
        const CPropertyList* list = s->item->GetPropertyList();
        const CUserProp* p = list ? list->Find(name) : nullptr;
        if (!p || !p->HasValue())
            return false;
        value = p->GetInteger();
        return true;
    };
    // The index is rewritten even though the method is const, so the lock covers the lookup and
    // the rebuild. A layer without an owner has no lock to take.
    std::unique_lock<std::recursive_mutex> lock;
    if (m_owner)
        lock = std::unique_lock<std::recursive_mutex>(m_owner->StorageLock());
    const int64_t count = m_items->GetCount();
    if (const auto it = m_uidIndex.find(uid); it != m_uidIndex.end() && it->second < count) {
        int value = 0;
        // Valid only while no live item before it took the same id since the index was built.
        if (uidOf(m_items->SlotAt(it->second), value) && value == uid)
            return static_cast<int>(it->second);
    }
    m_uidIndex.clear();
    int64_t found = -1;
    for (int64_t i = 0; i < count; ++i) {
        int value = 0;
        if (!uidOf(m_items->SlotAt(i), value))
            continue;
        // emplace keeps an existing entry, so for duplicates the lowest slot wins, the same one
        // that found picks: an identifier in slots 3 and 9 gives 3.
        m_uidIndex.emplace(value, i);
        if (value == uid && found < 0)
            found = i;
    }
    return static_cast<int>(found);
}

CDbBrowse* CLayer::GetBrowser() const { return m_browser ? m_browser->made.get() : nullptr; }

// Makes the browser on first demand. GetBrowser only looks, and returns null until this has run.
CDbBrowse* CLayer::MadeBrowser()
{
    if (!m_browser)
        return nullptr;
    if (!m_browser->made)
        m_browser->made = std::make_unique<CDbBrowse>(this, false);
    return m_browser->made.get();
}

CDbBrowse* CLayer::ResetBrowser(bool includeHidden)
{
    CDbBrowse* browser = MadeBrowser();
    if (!browser)
        return nullptr;
    browser->Reset();
    browser->SetLayer(this, false);
    // The filters below are set anew each time, since BrowseNextWithFlags and users of the browser
    // can change them between passes.
    browser->required = includeHidden ? static_cast<uint32_t>(SLOT_DIMENSION) : 0u;
    browser->excluded = 0;
    browser->allDCodes = 1;
    browser->allTools = 1;
    browser->darkWanted = 1;
    browser->clearWanted = 1;
    browser->selectionState = 0;
    return browser;
}

// A browser not made yet has browsed nothing: it would have been made with the layer, before
// its first item, and set to the layer's items only by a reset.
CDbItem* CLayer::BrowseNext()
{
    CDbBrowse* browser = GetBrowser();
    return browser ? browser->GetNext() : nullptr;
}

bool CLayer::BrowseNextItem(CDbItem*& result)
{
    result = nullptr;
    CDbBrowse* browser = GetBrowser();
    return browser && browser->GetNext(result);
}

bool CLayer::BrowseNextWithFlags(CDbItem*& result, uint32_t slotFlags)
{
    if (!m_browser)
        return false;
    CDbBrowse* browser = GetBrowser();
    if (!browser) {
        result = nullptr;
        return false;
    }
    // The new flags stay on the browser after this call and also apply to later BrowseNext calls
    // until they are changed or the browser is reset.
    browser->required = slotFlags;
    return BrowseNextItem(result);
}

// ---------------------------------------------------------------------------------------
// origin, nets, clear items and queries

void CLayer::OffsetItems(const TPt<int>& offset)
{
    if (!m_items)
        return;
    for (int64_t i = 0, c = m_items->GetCount(); i < c; ++i) {
        CItemSlot* s = m_items->SlotAt(i);
        if (!s || !s->HasLiveItem())
            continue;
        // Each item is moved as a clone and put back through UpdateItem, so that drills, extents
        // and dimension anchors follow the move.
        std::unique_ptr<CDbItem> moved(s->item->Clone());
        moved->Offset(offset);
        // No frame for each item, but force set so that each is recorded; ChangeOrigin opens one
        // frame round all layers. The nets are kept as they are.
        UpdateItem(s->item, moved.get(), false, true, true);
    }
}

// Writes the net straight into the live items, without an undo record. The result tells whether
// any item carried oldNet.
bool CLayer::ReplaceNet(uint64_t oldNet, uint64_t newNet)
{
    if (!m_items)
        return false;
    bool any = false;
    for (int64_t i = 0, c = m_items->GetCount(); i < c; ++i) {
        CItemSlot* s = m_items->SlotAt(i);
        if (s && s->HasLiveItem() && s->item->GetNet() == oldNet) {
            s->item->SetNet(newNet);
            any = true;
        }
    }
    modified = 1;
    return any;
}

int* CLayer::ListClearItems()
{
    std::vector<int> list;
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = m_items->SlotAt(i);
        if (s && s->HasLiveItem() && (s->state & SLOT_INDEXED) && (s->item->GetFlags() & IF_CLEAR))
            list.push_back(static_cast<int>(i));
    }
    if (list.empty()) {
        flags &= ~LF_CLEAR_ITEMS;
        return nullptr;
    }
    // The caller owns this array and frees it with delete[]. A closing -1 marks the end: clear
    // items in slots 2 and 5 give 2, 5, -1. With none the result is null, not an empty list.
    int* out = new int[list.size() + 1];
    std::copy(list.begin(), list.end(), out);
    out[list.size()] = -1;
    flags |= LF_CLEAR_ITEMS;
    return out;
}

bool CLayer::CollectLaterClearItems(std::vector<CDbItem*>& list, const CDbItem* item, const TPt<int>& point,
                                    const int* clearIndexes)
{
    bool any = false;
    // Only items in slots after this one are of interest. A null item gives -1, so every slot from
    // 0 is looked at.
    const int64_t from = item ? item->GetStoreIndex() : -1;
    auto consider = [&](CItemSlot* s) {
        if (s && s->item && s->item->GetExtents().Contains(point)) {
            // Hits are appended; whatever the caller already had in the list stays there.
            list.push_back(s->item);
            any = true;
        }
    };
    if (clearIndexes) {
        // Expects a list in the form ListClearItems returns, ended by a negative index. It spares
        // the walk over every slot that the other branch makes.
        for (const int* p = clearIndexes; *p >= 0; ++p)
            if (*p > from)
                consider(GetSlot(*p));
    } else {
        for (int64_t i = from + 1, c = GetSlotCount(); i < c; ++i) {
            CItemSlot* s = GetSlot(i);
            if (s && s->IsLive() && (s->state & SLOT_INDEXED) && s->item && s->item->IsClear())
                consider(s);
        }
    }
    return any;
}

bool CLayer::UpdateClearFlag()
{
    const bool has = HasClearItems();
    flags = has ? (flags | LF_CLEAR_ITEMS) : (flags & ~LF_CLEAR_ITEMS);
    return has;
}

void CLayer::ResetPinIndexes()
{
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
            static_cast<CDbFlash*>(s->item)->SetPartId(-1);
    }
}

namespace {
template <class F>
bool AnyLive(const CLayer& layer, F f)
{
    // Stops at the first match. f is called only for slots with a live item, which is why the
    // callers below use s.item without a null test.
    for (int64_t i = 0, c = layer.GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (s && s->HasLiveItem() && f(*s))
            return true;
    }
    return false;
}
}  // namespace

bool CLayer::HasClearItems() const
{
    return AnyLive(*this, [](const CItemSlot& s) {
        // Both bits must be set, so a clear item that is not indexed does not count.
        return (s.state & (SLOT_INDEXED | SLOT_CLEAR)) == (SLOT_INDEXED | SLOT_CLEAR);
    });
}
bool CLayer::HasDrills() const
{
    return AnyLive(*this, [](const CItemSlot& s) { return s.item->IsDrill(); });
}
bool CLayer::HasMills() const
{
    return AnyLive(*this, [](const CItemSlot& s) { return s.item->IsMill(); });
}
bool CLayer::HasMillPaths() const
{
    return AnyLive(*this, [](const CItemSlot& s) { return s.GetType() == ITEM_MILL_PATH; });
}
bool CLayer::HasNetItems() const
{
    // The cheap tests come first: a layer that is not copper, has no net or is empty is answered
    // without walking its items.
    if (!IsCopperLayer() || !NetID || IsEmpty(true))
        return false;
    return AnyLive(*this, [](const CItemSlot& s) { return s.item->GetNet() != 0; });
}
bool CLayer::HasTabItems() const
{
    return AnyLive(*this, [](const CItemSlot& s) { return (s.item->GetFlags() & IF_PERFORATION_HOLE) != 0; });
}
bool CLayer::HasDimensionedItems() const
{
    return AnyLive(*this, [](const CItemSlot& s) { return (s.item->GetFlags() & IF_DIMENSION_ANCHOR) != 0; });
}
bool CLayer::UsesToolForDrills(int tool) const
{
    return AnyLive(*this, [tool](const CItemSlot& s) { return s.item->IsDrill() && s.item->GetTool() == tool; });
}
bool CLayer::UsesToolForMills(int tool) const
{
    return AnyLive(*this, [tool](const CItemSlot& s) { return s.item->IsMill() && s.item->GetTool() == tool; });
}

int CLayer::GetSmallestItemSize() const
{
    int best = 0;
    for (int64_t i = 0, c = GetSlotCount(); i < c; ++i) {
        CItemSlot* s = GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item->IsRasterPoly())
            continue;
        const int w = s->item->GetWidth();
        // Widths of 0 or less are ignored, and best stays 0 until a real width is found, so a
        // result of 0 means there was none. Widths 0, 300 and 120 give 120.
        if (w > 0 && (best == 0 || w < best))
            best = w;
    }
    return best;
}

void ChangeOrigin(CLayerTable* table, const TPt<int>& offset, bool undo)
{
    if (!table)
        return;
    IPartLinks& parts = PartLinks();
    const int released = parts.ReleasePartBlocks(table, "Changing origin");
    // A negative result ends the operation before anything has moved and before a frame is opened.
    if (released < 0)
        return;
    if (undo)
        BeginFrame();
    // Dimensions are shifted before the items they refer to, and regenerated only after every
    // layer and its redline layer have moved, so that they are rebuilt from the final positions.
    Dimensions().ShiftDimensions(table, offset, undo);
    CLayerIterator it(table, true);
    for (CLayer* l = it.Current(); l; l = it.Advance()) {
        if (l->IsEmpty(true))
            continue;
        l->OffsetItems(offset);
        if (CLayer* r = l->GetRedlineLayer(); r && r->GetStore())
            r->OffsetItems(offset);
    }
    Dimensions().RegenerateDimensions(table);
    if (undo)
        EndFrame("Change Origin");
    // Parts that were released are associated again only after the items stand at their new places
    // and the frame is closed. The undo recorder is reset first, so the frame just recorded is not
    // kept for a design whose parts were taken apart and rebuilt.
    if (released > 0) {
        UndoRecorder().ResetUndo();
        parts.AssociateParts(table, "Change Origin");
    }
}
