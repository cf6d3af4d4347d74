// The design's block list: registering, placing and deleting blocks, the part-block queries, the
// "$Blocks" section and the ordering of part lists.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Log.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/PartCatalog.h"
#include "model/Block.h"
#include "model/BlockText.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PartBlock.h"

namespace {

// Constant initialisation lets static initialisers of other source files reach the port before
// this file's own dynamic initialisation has run.
constinit TPort<IPartCatalog, CNullPartCatalog> catalogPort;

struct tagPARTSORTOPTIONS {
    bool topFirst = false;
    bool unassociatedLast = false;
    bool populatedFirst = false;
    bool byStencilCoverage = false;
    bool Any() const { return topFirst || unassociatedLast || populatedFirst || byStencilCoverage; }
};

// The static is built on the first call; CompareByOptions, SetPartSortOptions and
// PartSortOptionsOn all go through this one value.
tagPARTSORTOPTIONS& SortOptions()
{
    static CSessionValue<tagPARTSORTOPTIONS> options(SessionTier::Layers, "layers.partSortOptions");
    return *options;
}

// Accepts null, and gives null for a block of another kind. The static_cast relies on BLOCK_PART
// being reported by CPartBlock objects alone.
CPartBlock* AsPart(CBlock* block)
{
    return block && block->GetKind() == BLOCK_PART ? static_cast<CPartBlock*>(block) : nullptr;
}

// Comparator result for "the first argument goes before the second": -1 when it does, 1 when it
// does not. Callers must have handled equality already, since 0 is never returned.
int Sign(bool before) { return before ? -1 : 1; }

// The sort options in their order, while they are on, until one decides.
int CompareByOptions(const CPartBlock& a, const CPartBlock& b)
{
    const tagPARTSORTOPTIONS& o = SortOptions();
    if (!o.Any())
        return 0;
    if (o.topFirst && a.Top != b.Top)
        return Sign(a.Top);
    if (o.unassociatedLast && a.Unassociated != b.Unassociated)
        return Sign(!a.Unassociated);
    if (o.populatedFirst && a.Populate != b.Populate)
        return Sign(a.Populate);
    if (o.byStencilCoverage && a.FootPrintId != b.FootPrintId) {
        // A part without a footprint covers nothing.
        IPartCatalog& catalog = PartCatalog();
        std::string name;
        // The name is a throwaway output here; the call only tells whether the part has a
        // footprint. Parts that share a FootPrintId skip this step altogether.
        const int ca = catalog.GetFootprint(a, name) ? catalog.GetStencilCoverage(a) : 0;
        const int cb = catalog.GetFootprint(b, name) ? catalog.GetStencilCoverage(b) : 0;
        if (ca != cb) {
            // Coverage splits the parts into three groups in this order: -1, any other non-zero
            // value, 0. Two different values within the middle group do not decide: 40 against 70
            // falls through to 0, and the caller's next key orders them.
            if (ca == -1 || cb == -1)
                return Sign(ca == -1);
            if ((ca == 0) != (cb == 0))
                return Sign(ca != 0);
        }
    }
    return 0;
}

// Order 1 sorts by device name, 2 by footprint name, 3 by device number, and any other value by
// reference designator. The sort options rank above the name, and the designator breaks ties. With
// topFirst on and order 1, a top part with device "Z" therefore comes before a bottom part with
// device "A".
int CompareParts(const CPartBlock& a, const CPartBlock& b, int order)
{
    IPartCatalog& catalog = PartCatalog();
    if (order == 1 || order == 2 || order == 3) {
        std::string nameA, numberA, nameB, numberB;
        const bool hasA = order == 2 ? catalog.GetFootprint(a, nameA) : catalog.GetDevice(a, nameA, numberA);
        const bool hasB = order == 2 ? catalog.GetFootprint(b, nameB) : catalog.GetDevice(b, nameB, numberB);
        // Parts without the requested device or footprint go behind all that have one, and this is
        // decided before the sort options. Among themselves they are ordered by designator alone.
        if (hasA != hasB)
            return Sign(hasA);
        if (!hasA)
            return CompareNatural(a.RefDes, b.RefDes);
        if (int r = CompareByOptions(a, b))
            return r;
        const int r = order == 3 ? CompareNatural(numberA, numberB) : CompareNatural(nameA, nameB);
        return r != 0 ? r : CompareNatural(a.RefDes, b.RefDes);
    }
    if (int r = CompareByOptions(a, b))
        return r;
    return CompareNatural(a.RefDes, b.RefDes);
}

}  // namespace

IPartCatalog::~IPartCatalog() = default;

// Default answer for a catalog that does not override it: a negative HighlightSlot means the part
// is not highlighted.
bool IPartCatalog::IsHighlighted(const CPartBlock& part) { return part.HighlightSlot >= 0; }

// Builds nothing, so CreatePartBlock returns null and leaves the design unchanged while this
// catalog is in use.
std::unique_ptr<CPartBlock> CNullPartCatalog::BuildPartBlock(CLayerTable*, CFootPrint*, CDevice*,
                                                             const std::vector<CDbItem*>&, int, const std::string&,
                                                             CAnalysisErrorList*)
{
    return nullptr;
}

IPartCatalog& PartCatalog() { return catalogPort.Get(); }
void SetPartCatalog(IPartCatalog* catalog) { catalogPort.Install(catalog); }

// Replaces all four options together; a caller that wants to change one must pass the other three
// as well. Lists already sorted keep their order until SortParts runs again.
void SetPartSortOptions(bool topFirst, bool unassociatedLast, bool populatedFirst, bool byStencilCoverage)
{
    SortOptions() = tagPARTSORTOPTIONS{topFirst, unassociatedLast, populatedFirst, byStencilCoverage};
}

bool PartSortOptionsOn() { return SortOptions().Any(); }

// ---------------------------------------------------------------------------------------

void CLayerTable::RegisterBlock(CBlock* block)
{
    if (!block)
        return;
    // A block that already has an owner keeps it. CreatePartBlock depends on this: it sets its own
    // table first, which may not be the main one.
    if (!block->GetOwner())
        block->SetOwner(GetMainLayerTable());
    // Registering twice is harmless, and AddInstanceItem counts on it because it registers the
    // block at each placement. A block with three instances is still listed once.
    if (!m_blockSet.insert(block).second)
        return;
    // The new panel is not in the list yet, so its own number does not count. With panels numbered
    // 1 and 3 the new one gets 4; the gap at 2 is not filled.
    if (auto* panel = dynamic_cast<CPanelBlock*>(block)) {
        // Image numbers stay unique while blocks come and go.
        int highest = 0;
        for (CBlock* b : m_blocks)
            if (b->GetKind() == BLOCK_PANEL)
                highest = std::max(highest, b->GetImageNumber());
        panel->SetImageNumber(highest + 1);
    }
    m_blocks.push_back(block);
    // The part's Id must be final before it is registered, since it becomes the key here. With
    // duplicate Ids emplace keeps the part listed first, as the rebuild in FindPartBlock does. A
    // stale index is left alone because the next lookup rebuilds it.
    if (CPartBlock* part = AsPart(block); part && !m_partIndexStale)
        m_partById.emplace(part->Id, part);
}

// Places a block on the work layer and returns the stored item, not the caller's instance, which
// may therefore be a local variable. When it returns null after registering, the block stays in
// the list, and a caller that does not want it there must remove it.
CDbInstance* CLayerTable::AddInstanceItem(CBlock* block, CDbInstance& instance)
{
    if (!block || !m_work)
        return nullptr;
    RegisterBlock(block);
    instance.SetInstanceBlock(block);
    // The stored copy keeps the instance's identifier.
    const CPropertyList* props = instance.GetPropertyList();
    // Read before the item is stored and written to the stored copy afterwards, so that the copy
    // carries the same identifier as the instance passed in.
    const CUserProp* uid = props ? props->Find(UidPropName()) : nullptr;
    const bool hasUid = uid && uid->HasValue();
    const int32_t uidValue = hasUid ? uid->GetInteger() : 0;
    if (!m_work->AddItem(&instance, SLOT_INDEXED, true, false))
        return nullptr;
    // AddItem returns only success, so the stored copy is fetched as the layer's last item.
    // Nothing may be added to the work layer between the two calls.
    CDbItem* last = m_work->GetLastItem();
    if (!last || last->GetType() != ITEM_INSTANCE)
        return nullptr;
    auto* stored = static_cast<CDbInstance*>(last);
    if (hasUid)
        stored->EnsurePropertyList()->SetInteger(UidPropName(), uidValue);
    // The block must list the stored copy: ReleaseBlock later finds the slot through this pointer
    // and compares it with the slot's item.
    block->AddInstance(stored);
    return stored;
}

CDbInstance* CLayerTable::AddInstance(CBlock* block, const CTransform& transform, const TPt<int>& location)
{
    CDbInstance instance(block, transform, location);
    return AddInstanceItem(block, instance);
}

// Deletes the block even when it was not in the list; the caller's pointer is invalid afterwards.
void CLayerTable::RemoveBlock(CBlock* block)
{
    if (!block)
        return;
    if (m_blockSet.erase(block)) {
        // The index may still point to the block about to be deleted. Marking it stale keeps
        // FindPartBlock from reading those entries; it clears and refills the map first.
        m_partIndexStale = true;
        auto it = std::find(m_blocks.begin(), m_blocks.end(), block);
        if (it != m_blocks.end())
            m_blocks.erase(it);
    }
    ReleaseBlock(block);
}

void CLayerTable::ReleaseBlock(CBlock* block)
{
    // Always the last instance still listed: unhooking it takes it off the list, and the list
    // drops its back without a search or a shift (from the front a large block took quadratic time).
    while (!block->GetInstances().empty()) {
        CDbInstance* instance = block->GetInstances().back();
        // An instance may lie in another table than this one; its layer number and store index
        // have a meaning only in the table that owns it.
        CLayerTable* owner = instance->GetOwner() ? instance->GetOwner() : this;
        const int n = instance->GetLayerNumber();
        // A number below the layer count must pass IsValidLayer, while one at or above the count
        // goes straight to GetLayer. Without a layer the unhooking is skipped and the instance is
        // only taken off the block's list.
        CLayer* layer = owner->IsValidLayer(n, true) || n >= owner->GetCount() ? owner->GetLayer(n) : nullptr;
        CItemSlot* slot = layer ? layer->GetSlot(instance->GetStoreIndex()) : nullptr;
        // The store index alone proves nothing; the slot is unhooked only if it still holds this
        // very instance, otherwise another item would be lost from the layer.
        if (slot && slot->item == instance)
            layer->UnhookSlot(slot);
        // Unhooking normally shortens the list. If the instance is still at the back, it is
        // removed here, or the loop would never end. Its block pointer is cleared because the
        // block is deleted below while the instance may live on.
        if (!block->GetInstances().empty() && block->GetInstances().back() == instance) {
            block->RemoveInstance(instance);
            instance->SetInstanceBlock(nullptr);
        }
    }
    delete block;
}

// Calls pick once for each listed block, while the list is being compacted, so pick must not
// register or remove blocks. The picked blocks leave the list before the first is released; code
// that runs during a release no longer finds them there.
template <class Pick>
void CLayerTable::RemoveBlocksWhere(Pick pick)
{
    // One search for all of them: removing them one by one searched and shifted the list each
    // time (quadratic for a design of 10^5 parts).
    std::vector<CBlock*> picked;
    std::erase_if(m_blocks, [&](CBlock* block) {
        if (!pick(block))
            return false;
        picked.push_back(block);
        return true;
    });
    if (!picked.empty())
        m_partIndexStale = true;
    for (CBlock* block : picked) {
        // Dropped from the set just before deletion, so that a later block allocated at the same
        // address is not taken for one already registered.
        m_blockSet.erase(block);
        ReleaseBlock(block);
    }
}

void CLayerTable::DeleteAllBlocks(int busyValue)
{
    m_blockBusy = busyValue;
    // Again while releasing added any.
    while (!m_blocks.empty())
        RemoveBlocksWhere([](CBlock*) { return true; });
    // Ends at 0 whatever the value was on entry, whereas DeleteAllPartBlocks restores the value it
    // found.
    m_blockBusy = 0;
}

void CLayerTable::DeleteAllPartBlocks()
{
    const int saved = m_blockBusy;
    m_blockBusy = 1;
    ResetPinIndexes();
    RemoveBlocksWhere([](CBlock* block) { return AsPart(block) != nullptr; });
    m_blockBusy = saved;
}

// When several parts share the Id, one call removes one of them.
bool CLayerTable::DeletePartBlockById(int32_t id)
{
    CPartBlock* part = FindPartBlock(id);
    if (!part)
        return false;
    RemoveBlock(part);
    return true;
}

bool CLayerTable::DeletePartBlocksOfFootprint(uint32_t id)
{
    bool any = false;
    RemoveBlocksWhere([&](CBlock* block) {
        const CPartBlock* part = AsPart(block);
        if (!part || part->FootPrintId != id)
            return false;
        any = true;
        return true;
    });
    return any;
}

bool CLayerTable::ReplaceDeviceId(uint32_t id, uint32_t newId)
{
    bool any = false;
    // The loop runs over a separate vector, so RemoveBlock may change the block list during it.
    for (CPartBlock* part : GetPartBlocks()) {
        if (part->DeviceId != id)
            continue;
        any = true;
        // The value 0xFFFFFFFF as new Id stands for "no replacement": the parts using the old
        // device are deleted instead of changed.
        if (newId == 0xFFFFFFFFu) {
            RemoveBlock(part);
        } else {
            part->DeviceId = newId;
            GetDesignEnv().Modified = 1;
        }
    }
    return any;
}

// Returns a new vector in list order. Callers may add or remove blocks while walking it, but a
// pointer in it dies with its part. Each call walks the whole block list, so keep it out of inner
// loops.
std::vector<CPartBlock*> CLayerTable::GetPartBlocks() const
{
    std::vector<CPartBlock*> parts;
    for (CBlock* block : m_blocks)
        if (CPartBlock* part = AsPart(block))
            parts.push_back(part);
    return parts;
}

CPartBlock* CLayerTable::FindPartBlock(int32_t id) const
{
    if (!m_partIndexStale) {
        const auto it = m_partById.find(id);
        if (it == m_partById.end())
            return nullptr;
        // A part renumbered without a word makes the index stale.
        if (it->second->Id == id)
            return it->second;
    }
    // The index is filled lazily, even from this const method. For duplicate Ids the first part in
    // list order wins, so a lookup gives the same part before and after a rebuild.
    m_partById.clear();
    for (CBlock* block : m_blocks)
        if (CPartBlock* part = AsPart(block))
            m_partById.emplace(part->Id, part);
    m_partIndexStale = false;
    const auto it = m_partById.find(id);
    return it == m_partById.end() ? nullptr : it->second;
}

// An exact comparison over all parts; the first match in list order is returned. An empty
// designator matches a part that has none, so IsPartNameFree reports the empty name as taken in
// that case.
CPartBlock* CLayerTable::FindPartBlockByName(const std::string& refDes) const
{
    for (CPartBlock* part : GetPartBlocks())
        if (part->RefDes == refDes)
            return part;
    return nullptr;
}

// Steps first, then returns the kind of the block reached, or 0 at the end. At the end the
// position stays put, so further calls keep returning 0. Block kinds must be non-zero, since
// NextPart takes 0 as the end.
int CLayerTable::CBlockIterator::Next()
{
    if (m_pos < m_list->size())
        ++m_pos;
    CBlock* block = Current();
    return block ? block->GetKind() : 0;
}

int CLayerTable::CBlockIterator::NextPart()
{
    while (int kind = Next())
        if (kind == BLOCK_PART)
            return kind;
    return 0;
}

CLayerTable::CBlockIterator CLayerTable::GetFirstPartBlock() const
{
    CBlockIterator it = GetFirstBlock();
    // NextPart moves before it tests, so calling it unconditionally would skip a part at the head
    // of the list.
    if (it.Current() && it.Current()->GetKind() != BLOCK_PART)
        it.NextPart();
    return it;
}

CLayerTable::CBlockIterator CLayerTable::GetBlockIterator(const CBlock* block) const
{
    auto found = std::find(m_blocks.begin(), m_blocks.end(), block);
    // For a block that is not listed, find returns end(), the position equals the list size and
    // the iterator starts at its end.
    return CBlockIterator(m_blocks, static_cast<std::size_t>(found - m_blocks.begin()));
}

CLayerTable::CBlockIterator CLayerTable::GetBlockIterator(const CBlock* block, bool nextPart) const
{
    CBlockIterator it = GetBlockIterator(block);
    // Moves to the part after the given block, even when that block is a part itself.
    if (nextPart)
        it.NextPart();
    return it;
}

bool CLayerTable::ContainsPartBlocks() const { return !GetPartBlocks().empty(); }

bool CLayerTable::ContainsPanelBlocks() const
{
    return std::any_of(m_blocks.begin(), m_blocks.end(), [](CBlock* b) { return b->GetKind() == BLOCK_PANEL; });
}

bool CLayerTable::ContainsParts() const
{
    if (ContainsPartBlocks())
        return true;
    return std::any_of(m_blocks.begin(), m_blocks.end(), [](CBlock* b) {
        // Looks into the design behind each panel image, and through that into its own panels. The
        // recursion ends only because image designs do not contain themselves.
        CLayerTable* image = b->GetKind() == BLOCK_PANEL ? b->GetImageDesign() : nullptr;
        return image && image->ContainsParts();
    });
}

int CLayerTable::CountPartBlocks() const { return static_cast<int>(GetPartBlocks().size()); }

int CLayerTable::CountUnassociatedParts() const
{
    int n = 0;
    for (CPartBlock* part : GetPartBlocks())
        n += part->Unassociated ? 1 : 0;
    return n;
}

bool CLayerTable::HasDeviceId(uint32_t id) const
{
    for (CPartBlock* part : GetPartBlocks())
        if (part->DeviceId == id)
            return true;
    return false;
}

// With skipUnassociated a footprint used by nothing but unassociated parts counts as unused.
bool CLayerTable::IsFootprintUsed(uint32_t id, bool skipUnassociated) const
{
    for (CPartBlock* part : GetPartBlocks())
        if (part->FootPrintId == id && !(skipUnassociated && part->Unassociated))
            return true;
    return false;
}

// A through-hole part counts for both sides whatever its Top value is.
bool CLayerTable::AnyPartOnSide(bool top) const
{
    for (CPartBlock* part : GetPartBlocks())
        if (!PartCatalog().IsNotThruHole(*part) || part->Top == top)
            return true;
    return false;
}

bool CLayerTable::HasNonThroughHoleParts() const
{
    for (CPartBlock* part : GetPartBlocks())
        if (PartCatalog().IsNotThruHole(*part))
            return true;
    return false;
}

bool CLayerTable::HasThroughHoleParts() const
{
    for (CPartBlock* part : GetPartBlocks())
        if (!PartCatalog().IsNotThruHole(*part))
            return true;
    return false;
}

bool CLayerTable::IsPartNameFree(const std::string& refDes) const { return FindPartBlockByName(refDes) == nullptr; }

bool CLayerTable::IsLayerUsedByBlocks(int layer) const
{
    // A block whose instances are all deleted does not hold the layer.
    for (CBlock* block : m_blocks)
        if (block->HasLiveInstance() && !block->IsLayerFree(layer))
            return true;
    return false;
}

void CLayerTable::ClearBlockCaches()
{
    for (CBlock* block : m_blocks)
        block->DropCaches();
}

// The vector is indexed by layer number, non-zero meaning selected. An instance without a block,
// or with a block that is neither part nor panel, counts as being on the layers.
bool InstanceIsOnLayers(const CDbInstance& instance, const std::vector<uint8_t>& layerFlags)
{
    const CBlock* block = instance.GetInstanceBlock();
    if (!block)
        return true;
    auto flagged = [&](int n) {
        // A negative number names no layer and is quietly taken as not selected; a number beyond
        // the vector is logged as well.
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) >= layerFlags.size()) {
            LogAssume("Collections", __LINE__);
            return false;
        }
        return layerFlags[static_cast<size_t>(n)] != 0;
    };
    if (block->GetKind() == BLOCK_PART) {
        const auto* part = static_cast<const CPartBlock*>(block);
        CLayerTable* design = instance.GetOwner() ? instance.GetOwner() : GetLayerTable();
        // A through-hole part is tested against the top, bottom and both paste layers, any other
        // part against the two of its own side. A top part that is not through-hole gives false
        // when only the bottom layer is flagged.
        const bool both = !PartCatalog().IsNotThruHole(*part);
        std::vector<int> types;
        if (both || part->Top)
            types.insert(types.end(), {LT_TOP, LT_PASTE_TOP});
        if (both || !part->Top)
            types.insert(types.end(), {LT_BOTTOM, LT_PASTE_BOT});
        for (int type : types)
            if (flagged(design->FindLayerNumberByType(type)))
                return true;
        return false;
    }
    if (block->GetKind() == BLOCK_PANEL) {
        for (size_t n = 0; n < layerFlags.size(); ++n)
            if (layerFlags[n] && block->MapsLayer(static_cast<int>(n)))
                return true;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------

void CLayerTable::WriteBlocks(std::string& out) const
{
    for (const CBlock* block : m_blocks)
        block->Write(out);
}

void CLayerTable::ReadBlocks(const DesignLineReader& nextLine)
{
    std::string line;
    // Reads blocks until the input ends or a line is neither of the two headers. That line has
    // then been consumed, so the caller cannot read it again.
    while (nextLine(line)) {
        const std::string_view t = blocktext::Trim(line);
        if (t == "$PanelBlock") {
            auto* panel = new CPanelBlock(this);
            // A panel is registered before it is read, so a failed read has to go through
            // RemoveBlock. A part is registered only after a successful read, when its Id is
            // known; until then the unique_ptr frees it.
            RegisterBlock(panel);
            if (!panel->Read(nextLine)) {
                AddLogLine("A panel image block could not be read and was left out.", LOG_ERROR);
                RemoveBlock(panel);
                continue;
            }
            for (std::unique_ptr<CDbInstance>& instance : panel->TakeReadInstances())
                AddInstanceItem(panel, *instance);
        } else if (t == "$PartBlock") {
            auto part = std::make_unique<CPartBlock>(this);
            if (!part->Read(nextLine))
                continue;
            CPartBlock* kept = part.release();
            RegisterBlock(kept);
            // A part is placed by one instance built from the block alone, whereas a panel brings
            // its instances from the text it read.
            CDbInstance instance(kept);
            AddInstanceItem(kept, instance);
        } else {
            return;
        }
    }
}

// Updates the panel images, then restores the drawing order: what the update added ends up before
// the items that were there already. A null design is a success with nothing done.
bool CLayerTable::UpdatePanelImages(CLayerTable* design)
{
    if (!design)
        return true;
    // The index of each layer's last live item before the update.
    std::vector<std::pair<CLayer*, int64_t>> last;
    CLayerIterator it(design, true);
    for (CLayer* layer = it.Current(); layer; layer = it.Advance()) {
        int64_t index = -1;
        // Searched from the back because deleted items may follow the last live one; -1 marks a
        // layer that had no live item.
        for (int64_t i = layer->GetSlotCount() - 1; i >= 0; --i) {
            CItemSlot* s = layer->GetSlot(i);
            if (s && s->HasLiveItem()) {
                index = i;
                break;
            }
        }
        last.emplace_back(layer, index);
    }
    for (CBlock* block : m_blocks)
        if (block->GetKind() == BLOCK_PANEL && !block->UpdateImages(design))
            return false;
    for (auto& [layer, index] : last) {
        if (index < 0)
            continue;
        CItemSlot* s = layer->GetSlot(index);
        // The last item is still the same one, so nothing was added behind it and the order
        // already holds.
        if (s && layer->GetLastItem() == s->item)
            continue;
        // The older items follow the ones the update added.
        for (int64_t i = 0; i <= index; ++i) {
            // The bound is the old last index, so items from the update are not moved and the
            // copies appended here are not visited. With live items in slots 0 to 4 and new ones
            // in 5 to 7, the old five are stored again from slot 8 and the originals deleted,
            // leaving new before old.
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            std::unique_ptr<CDbItem> copy(slot->item->Clone());
            // The copy loses its selection. The original is deleted only once its copy is stored,
            // so a refused copy leaves the item in place, although in its old position.
            if (layer->AddItem(copy.get(), slot->state & SLOT_STATE_MASK & ~SLOT_SELECTED, false, true))
                layer->DeleteItem(slot->item, false, true, true);
        }
    }
    NotifyDesignViewsReload();
    return true;
}

CPartBlock* CLayerTable::CreatePartBlock(CFootPrint* footprint, CDevice* device, const std::vector<CDbItem*>& pads,
                                         int value, const std::string& refDes, CAnalysisErrorList* errors)
{
    std::unique_ptr<CPartBlock> built =
        PartCatalog().BuildPartBlock(this, footprint, device, pads, value, refDes, errors);
    if (!built)
        return nullptr;
    // Must come before registering, which would give a block without an owner to the main layer
    // table.
    built->SetOwner(this);
    // From here on the table owns the part, and RemoveBlock is the way to delete it.
    CPartBlock* part = built.release();
    RegisterBlock(part);
    CDbInstance instance(part);
    if (!AddInstanceItem(part, instance)) {
        // The message reads the designator, so it is built before RemoveBlock deletes the part.
        AddLogLine("Part " + (part->RefDes.empty() ? std::string("(no reference designator)") : part->RefDes) +
                       " could not be placed in the design and was not added.",
                   LOG_ERROR);
        RemoveBlock(part);
        return nullptr;
    }
    GetDesignEnv().Modified = 1;
    // Called last, when the part is both listed and placed.
    PartCatalog().FinishSetup(*part);
    return part;
}

void CLayerTable::UnhighlightParts(bool redraw)
{
    for (CPartBlock* part : GetPartBlocks())
        PartCatalog().Unhighlight(*part, redraw);
}

void CLayerTable::ClearPartPadLinks(int layerKind, CLayer* layer)
{
    for (CPartBlock* part : GetPartBlocks())
        PartCatalog().ClearPadLinks(*part, layerKind, layer);
}

void CLayerTable::LinkPartPads(CLayer* layer)
{
    for (CPartBlock* part : GetPartBlocks())
        PartCatalog().LinkPads(*part, layer);
}

void CLayerTable::LinkAllPartPads()
{
    for (CPartBlock* part : GetPartBlocks())
        PartCatalog().LinkAllPads(*part);
}

void CLayerTable::MovePartsToPads()
{
    for (CPartBlock* part : GetPartBlocks())
        PartCatalog().MoveToPads(*part);
}

void CLayerTable::AssociatePartsOnSide(bool top, bool flag)
{
    // Through-hole parts are included for either side, so calling this once for each side reaches
    // them twice.
    for (CPartBlock* part : GetPartBlocks())
        if (!PartCatalog().IsNotThruHole(*part) || part->Top == top)
            PartCatalog().Associate(*part, flag);
}

bool CLayerTable::AnyPadLinked(int layerKind) const
{
    for (CPartBlock* part : GetPartBlocks())
        if (PartCatalog().AnyPadLinked(*part, layerKind))
            return true;
    return false;
}

void CLayerTable::RebuildPanelBlocks()
{
    // Walks the block list itself, not a copy, so Rebuild must not register or remove blocks.
    for (CBlock* block : m_blocks)
        if (auto* panel = dynamic_cast<CPanelBlock*>(block))
            panel->Rebuild();
}

bool CLayerTable::CheckPanelBlocks(CLayerTable* design, bool fix)
{
    bool ok = true;
    // Does not stop at the first failure, so with fix set every panel gets its turn; the result is
    // false if any one of them failed.
    for (CBlock* block : m_blocks)
        if (auto* panel = dynamic_cast<CPanelBlock*>(block); panel && !panel->CheckLayers(design, fix))
            ok = false;
    return ok;
}

// Appends the sorted parts to the list; entries already in it stay in front, unsorted. Parts that
// compare equal keep their order from the block list.
void CLayerTable::SortParts(std::vector<CPartBlock*>& list, int order) const
{
    std::vector<CPartBlock*> parts = GetPartBlocks();
    std::stable_sort(parts.begin(), parts.end(),
                     [order](const CPartBlock* a, const CPartBlock* b) { return CompareParts(*a, *b, order) < 0; });
    list.insert(list.end(), parts.begin(), parts.end());
}

bool CLayerTable::CheckUniqueRefDes(std::vector<CUniqueRefDesError>& errors, int n) const
{
    std::vector<CPartBlock*> parts = GetPartBlocks();
    std::stable_sort(parts.begin(), parts.end(),
                     [](const CPartBlock* a, const CPartBlock* b) { return CompareNatural(a->RefDes, b->RefDes) < 0; });
    // The caller's vector may already hold errors, so the result is true when this call added
    // none, not when the vector is empty.
    const size_t before = errors.size();
    // Compares neighbours after sorting, so a name used k times gives k - 1 errors: three parts
    // named R1 yield two entries, each naming a pair of Ids.
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& a = parts[i - 1]->RefDes;
        const std::string& b = parts[i]->RefDes;
        // No count, or a count of zero or less, compares the whole designators.
        const bool same = n > 0 ? a.compare(0, static_cast<size_t>(n), b, 0, static_cast<size_t>(n)) == 0 : a == b;
        if (same)
            errors.push_back(CUniqueRefDesError{parts[i - 1]->Id, parts[i]->Id, n});
    }
    return errors.size() == before;
}
