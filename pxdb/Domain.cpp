/*
 * Stores the objects of one design domain and answers look-ups, property access, extents and
 * drawing from them. Each object enters a block table in the order it was added; a layer also gets
 * a number in the domain's own array. Copies of a domain share one DomainStore, so an object added
 * through one copy is in the table of the others, while the layer array and layer count belong to
 * each copy. The Do methods read or set members by property id and hand unknown ids to the base
 * class. PostLoadFixup must run after the objects are in, as the domain's extents are only read
 * back from what it found. The iterators walk the shared table by index and let OnObject choose
 * the entries.
 */
#include "pxdb/Domain.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/Log.h"
#include "pxdb/Bom.h"
#include "pxdb/DoField.h"
#include "pxdb/Geometry.h"
#include "pxdb/Header.h"
#include "pxdb/Internal.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/Props.h"
#include "pxdb/stackup/StackupModel.h"

namespace pxdb {

using namespace field;

// ---- object table ----------------------------------------------------------------------------

// The objects held, for Add's and Contains' look-ups: an open-addressed table of pointers (a
// large job adds millions of objects, and a node per object cost a fifth of its build and as much
// again to free). Nothing is ever taken out.
struct CObjTable::Index {
    // Holds nothing or a power of two of slots (1024, then doubled), because Find turns a hash
    // into a slot by masking with the size less one. A null slot is free.
    std::vector<const CDbBase*> slots;
    std::size_t count = 0;

    // Addresses of allocated objects differ little in their lowest bits, and those are the bits
    // the mask keeps. The shifts and the multiplication bring the higher bits down so that
    // neighbouring objects spread over the slots.
    static std::size_t Hash(const CDbBase* p)
    {
        std::uint64_t h = (std::uint64_t)(std::uintptr_t)p;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return (std::size_t)h;
    }
    // Gives the slot that holds p, or the free slot where it belongs. A taken slot sends the
    // search to the next one, wrapping at the end: in 1024 slots, 1023 is followed by 0. The
    // search ends because Grow keeps free slots, and it needs at least one slot to exist.
    std::size_t Find(const CDbBase* p) const
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = Hash(p) & mask;
        while (slots[i] && slots[i] != p)
            i = (i + 1) & mask;
        return i;
    }
    // The test for no slots must come first: with a size of 0 the mask would be all ones and Find
    // would read outside the vector.
    bool Contains(const CDbBase* p) const { return !slots.empty() && slots[Find(p)] == p; }
    // Kept at most half full.
    void Grow()
    {
        // After the swap, old has the former pointers and slots is all null. Each pointer is
        // placed anew because its slot depends on the mask, which changed with the size; count
        // stays the same.
        std::vector<const CDbBase*> old(std::max<std::size_t>(1024, slots.size() * 2), nullptr);
        old.swap(slots);
        for (const CDbBase* p : old)
            if (p)
                slots[Find(p)] = p;
    }
    // False when it was held already.
    bool Insert(const CDbBase* p)
    {
        // Counts the entry about to come: with 1024 slots the 512th insert still fits (1024 is not
        // above 1024), and the 513th grows the table to 2048. This must precede Find, since
        // growing moves the slots.
        if ((count + 1) * 2 > slots.size())
            Grow();
        const std::size_t i = Find(p);
        if (slots[i])
            return false;
        slots[i] = p;
        ++count;
        return true;
    }
};

namespace {
// One shared end entry, so At can return a readable pointer for every index and callers need only
// test its obj.
const ObjEntry kEnd{};
}

// Both limits are raised to at least 1, which keeps the divisions by the block size in At valid.
// No block is allocated until the first Add.
CObjTable::CObjTable(int blockSize, int maxBlocks)
    : m_blockSize(std::max(1, blockSize)), m_maxBlocks(std::max(1, maxBlocks)), m_index(new Index)
{}

CObjTable::~CObjTable()
{
    // The objects go first, while the blocks that list them still exist.
    detail::FreeTableObjects(*this);
    for (ObjEntry* b : m_blocks)
        delete[] b;
}

bool CObjTable::Add(CDbBase* obj)
{
    if (!obj || m_index->Contains(obj))
        return false;
    // A new block is needed for the first object and whenever the last block is full: with blocks
    // of 5000, the 5001st object opens the second one.
    if (m_blocks.empty() || m_lastFill == m_blockSize) {
        if ((int)m_blocks.size() >= m_maxBlocks) {
            TRELIS_LOG_ERROR();
            return false;
        }
        m_blocks.push_back(new ObjEntry[m_blockSize]);
        m_lastFill = 0;
    }
    // Noted only after the block limit has been passed, so that a refused object does not count as
    // held and the caller can still free it.
    m_index->Insert(obj);
    ObjEntry& e = m_blocks.back()[m_lastFill++];
    e.obj = obj;
    // The class code is kept beside the pointer as it was when added; the class filters compare
    // this copy and do not call the object.
    e.cls = obj->GetClass();
    return true;
}

bool CObjTable::Contains(const CDbBase* obj) const { return obj && m_index->Contains(obj); }

long long CObjTable::GetEntryCount() const
{
    if (m_blocks.empty())
        return 0;
    // Every block but the last is full: 3 blocks of 5000 with 12 entries in the last give 2 x 5000
    // + 12 = 10012. The cast comes before the product so that large tables do not overflow an int.
    return (long long)(m_blocks.size() - 1) * m_blockSize + m_lastFill;
}

const ObjEntry* CObjTable::At(long long index) const
{
    if (index < 0 || index >= GetEntryCount())
        return &kEnd;
    // With blocks of 5000, index 12003 is entry 2003 of block 2. The address stays good while
    // objects are added, because a new block only extends the list of blocks and never moves the
    // old ones.
    return &m_blocks[(std::size_t)(index / m_blockSize)][index % m_blockSize];
}

namespace {

void FreeReqSets(TList<CReqSet*>* list)
{
    if (!list)
        return;
    for (auto it = list->GetFirst(); it; ++it)
        delete *it;
    delete list;
}

}  // namespace

// What the copies of one domain share: the object table, every host information ever set, the
// bills, the stack-up and the requirement sets. The last copy to go frees them.
struct DomainStore {
    CObjTable table;
    std::vector<CHostInfo*> hosts;
    std::vector<CBom*> boms;
    CStackup* stackup = nullptr;
    TList<CReqSet*>* reqSets = nullptr;

    ~DomainStore()
    {
        delete stackup;
        FreeReqSets(reqSets);
        // A host information that was also added as an object belongs to the table. The table is a
        // member and so is still alive here; it frees that object after this body, and deleting it
        // here too would free it twice.
        for (CHostInfo* h : hosts)
            if (!table.Contains(h))
                delete h;
        for (CBom* b : boms)
            delete b;
    }
};

// ---- host information ------------------------------------------------------------------------

CHostInfo::~CHostInfo() = default;

// The vector is made by the first group. Copies taken after that share it; a copy taken while
// there was none starts its own.
void CHostInfo::AddPhyNetGroup(CPhyNetGroup group)
{
    if (!m_phyNets)
        m_phyNets = std::make_shared<std::vector<CPhyNetGroup>>();
    m_phyNets->push_back(std::move(group));
}

const std::vector<CPhyNetGroup>& CHostInfo::GetPhyNetGroups() const
{
    // Lets the method return a reference even when no group was ever added.
    static const std::vector<CPhyNetGroup> none;
    return m_phyNets ? *m_phyNets : none;
}

std::vector<CPhyNetGroup> CHostInfo::TakePhyNetGroups()
{
    std::vector<CPhyNetGroup> out;
    // Empties the shared vector itself, so copies that share it have no groups left either.
    if (m_phyNets)
        out.swap(*m_phyNets);
    return out;
}

bool CHostInfo::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::HostFormat:
        return I32(a, v, m_format);
    case PropId::HostSoftware:
        return Str(a, v, m_software);
    case PropId::HostSoftwareVersion:
        return Str(a, v, m_softwareVersion);
    case PropId::OriginationDate:
        return Str(a, v, m_originationDate);
    case PropId::LastChangeDate:
        return Str(a, v, m_lastChangeDate);
    case PropId::HostUnits:
        return I32(a, v, m_units);
    case PropId::HostPrecision:
        return I32(a, v, m_precision, 0, 16);
    case PropId::HostFileVersion:
        return I32(a, v, m_fileVersion);
    case PropId::HostStepCount:
        return I32(a, v, m_stepCount, 0);
    case PropId::GenCAMHeader:
        return Ptr(a, v, m_header);
    case PropId::NamedLists:
        return List(a, v, m_namedLists);
    case PropId::UserProps:
        return Ptr(a, v, m_props);
    default:
        return CDbObj::Do(a, id, v);
    }
}

void CHostInfo::AddNamedList(CNamedDbList* list)
{
    if (!list)
        TRELIS_LOG_ASSUME();
    m_namedLists.AddTail(list);
}

// ---- domain ----------------------------------------------------------------------------------

CPcbDomain::CPcbDomain(STRID name) : CPlaceable(name), m_store(std::make_shared<DomainStore>()) {}

// Copies the pointer to the store, not its content, so nothing held there is duplicated. A layer
// added later to one copy is in the table of both, but has a number only in the copy it was added
// to.
CPcbDomain::CPcbDomain(const CPcbDomain& o)
    : CPlaceable(o), m_log(o.m_log), m_hostInfo(o.m_hostInfo), m_layerCount(o.m_layerCount), m_revision(o.m_revision),
      m_extents(o.m_extents), m_store(o.m_store), m_layerExtents(o.m_layerExtents), m_boms(o.m_boms)
{
    std::copy(std::begin(o.m_layers), std::end(o.m_layers), std::begin(m_layers));
}

CPcbDomain& CPcbDomain::operator=(const CPcbDomain& o)
{
    if (this != &o) {
        CPlaceable::operator=(o);
        m_log = o.m_log;
        m_hostInfo = o.m_hostInfo;
        m_layerCount = o.m_layerCount;
        std::copy(std::begin(o.m_layers), std::end(o.m_layers), std::begin(m_layers));
        m_revision = o.m_revision;
        m_extents = o.m_extents;
        // Lets go of the former store, which frees its objects if this domain was the last to hold
        // it.
        m_store = o.m_store;
        m_layerExtents = o.m_layerExtents;
        m_boms = o.m_boms;
    }
    return *this;
}

CPcbDomain::~CPcbDomain() = default;

const CObjTable& CPcbDomain::GetObjTable() const { return m_store->table; }

long long CPcbDomain::GetEntryCount() const { return m_store->table.GetEntryCount(); }

bool CPcbDomain::AddObject(CDbBase* obj)
{
    // A domain in its own table would be freed by the store that it is itself keeping alive.
    if (obj == this)
        return false;
    return m_store->table.Add(obj);
}

int CPcbDomain::AddLayer(CLayer* layer)
{
    // Numbers start at 1 and slot 0 stays unused. With 1022 layers the next one gets 1023; with
    // 1023 it is refused and reported. A null layer is refused without a report.
    if (!layer || m_layerCount >= MAX_LAYERS - 1) {
        if (layer)
            TRELIS_LOG_ERROR();
        return 0;
    }
    // Comes before the count goes up, so a layer that is refused, for instance because it is
    // already held, uses no number.
    if (!m_store->table.Add(layer))
        return 0;
    const int number = ++m_layerCount;
    m_layers[number] = layer;
    layer->SetLayer(number);
    return number;
}

CSingleLayer* CPcbDomain::CreateLayer(STRID name)
{
    auto* layer = new CSingleLayer(name);
    // Once added, the layer belongs to the table. When refused it was never taken, so it must be
    // freed here; the two methods for layer sets below do the same.
    if (!AddLayer(layer)) {
        delete layer;
        return nullptr;
    }
    return layer;
}

CDrillLayerSet* CPcbDomain::CreateDrillLayerSet(STRID name)
{
    auto* set = new CDrillLayerSet(0, name);
    if (!AddLayer(set)) {
        delete set;
        return nullptr;
    }
    return set;
}

CLayerSet* CPcbDomain::CreateLayerSet(STRID name)
{
    auto* set = new CLayerSet(0, name);
    if (!AddLayer(set)) {
        delete set;
        return nullptr;
    }
    return set;
}

CLayer* CPcbDomain::FindLayer(STRID name) const
{
    const int n = FindLayerIdx(name);
    return n > 0 ? m_layers[n] : nullptr;
}

// Compares name ids in number order, so the lowest number wins when two layers have the same name.
// The cost grows with the number of layers.
int CPcbDomain::FindLayerIdx(STRID name) const
{
    for (int n = 1; n <= m_layerCount && n < MAX_LAYERS; ++n)
        if (m_layers[n] && m_layers[n]->GetName() == name)
            return n;
    return -1;
}

CLayer* CPcbDomain::GetLayer(int number) const
{
    if (number < 1 || number > m_layerCount || number >= MAX_LAYERS)
        return nullptr;
    return m_layers[number];
}

CLayer* CPcbDomain::GetLayer(int layerUse, int surface) const
{
    for (int n = 1; n <= m_layerCount && n < MAX_LAYERS; ++n) {
        // Layers that are not a CSingleLayer give null here and are passed over.
        auto* s = dynamic_cast<CSingleLayer*>(m_layers[n]);
        if (s && s->GetLayerUse() == layerUse && s->GetSurface() == surface)
            return s;
    }
    return nullptr;
}

// Every information ever set is listed in the store, which frees what is left at the end. The old
// one is freed at once only when no other domain shares the store and the table does not hold it;
// otherwise it stays listed, since a copy may still point to it.
void CPcbDomain::SetHostInfo(CHostInfo* info)
{
    if (info == m_hostInfo)
        return;
    auto& hosts = m_store->hosts;
    if (m_hostInfo) {
        const bool shared = m_store.use_count() > 1;
        if (!shared && !m_store->table.Contains(m_hostInfo)) {
            // Must leave the list before it is deleted, or the store would free it again.
            hosts.erase(std::remove(hosts.begin(), hosts.end(), m_hostInfo), hosts.end());
            delete m_hostInfo;
        }
    }
    m_hostInfo = info;
    // Setting an information that the store already lists, as through a second copy, must not list
    // it twice, because the store deletes each listed pointer.
    if (info && std::find(hosts.begin(), hosts.end(), info) == hosts.end())
        hosts.push_back(info);
}

void CPcbDomain::AddBom(CBom* bom)
{
    if (!bom) {
        TRELIS_LOG_ASSUME();
        return;
    }
    // The domain's own list may name a bill more than once, but the store lists it once and so
    // frees it once.
    m_boms.AddTail(bom);
    auto& boms = m_store->boms;
    if (std::find(boms.begin(), boms.end(), bom) == boms.end())
        boms.push_back(bom);
}

bool CPcbDomain::TakeBom(CBom* bom)
{
    auto& boms = m_store->boms;
    auto it = std::find(boms.begin(), boms.end(), bom);
    if (!bom || it == boms.end())
        return false;
    boms.erase(it);
    // The bill may have been added several times, so it is removed until none is left; a single
    // removal could leave a pointer to a bill the caller may free.
    while (m_boms.RemoveValue(bom)) {}
    return true;
}

void CPcbDomain::SetStackup(CStackup* stackup)
{
    // Without this test, setting the same stack-up again would free it and then keep the dead
    // pointer. The stack-up lies in the shared store, so a change shows in all copies; null just
    // frees the old one.
    if (stackup == m_store->stackup)
        return;
    delete m_store->stackup;
    m_store->stackup = stackup;
}

CStackup* CPcbDomain::GetStackup() const { return m_store->stackup; }

// Leaves null behind, so neither a later SetStackup nor the store's destructor frees what the
// caller now owns.
CStackup* CPcbDomain::TakeStackup() { return std::exchange(m_store->stackup, nullptr); }

void CPcbDomain::SetReqSets(TList<CReqSet*>* reqSets)
{
    if (reqSets == m_store->reqSets)
        return;
    // Frees the sets along with the list, so a set that is to live on must not be left in the old
    // list.
    FreeReqSets(m_store->reqSets);
    m_store->reqSets = reqSets;
}

TList<CReqSet*>* CPcbDomain::GetReqSets() const { return m_store->reqSets; }

TList<CReqSet*>* CPcbDomain::TakeReqSets() { return std::exchange(m_store->reqSets, nullptr); }

bool CPcbDomain::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::LogEntries:
        return StrList(a, v, m_log);
    case PropId::HostInfo:
        if (a == DoAction::Set) {
            // The pointer is read into a local and passed to SetHostInfo, which settles who frees
            // the old one. Writing it straight to m_hostInfo would bypass the store's list.
            CHostInfo* h = nullptr;
            if (!Ptr(a, v, h))
                return false;
            SetHostInfo(h);
            return true;
        }
        return Ptr(a, v, m_hostInfo);
    case PropId::LayerCount:
        return ReadOnlyInt(a, v, m_layerCount);
    case PropId::Layers:
        // Get takes a layer number; Set adds a layer under the next number.
        if (a == DoAction::Count)
            return ReadOnlyInt(DoAction::Get, v, m_layerCount);
        if (a == DoAction::Get) {
            // On entry v.i is the layer number, counted from 1; on return v holds the layer
            // itself.
            if (v.i < 1 || v.i > m_layerCount)
                return false;
            v = VARIABLE::Object(GetLayer((int)v.i));
            return true;
        }
        if (v.type != VarType::Object)
            return false;
        if (auto* l = dynamic_cast<CLayer*>(v.obj))
            return AddLayer(l) != 0;
        return false;
    case PropId::Revision:
        return Double(a, v, m_revision);
    case PropId::Extents:
        return ReadOnlyRect(a, v, m_extents);
    case PropId::ObjectCount:
        return ReadOnlyInt(a, v, GetEntryCount());
    case PropId::Objects:
        if (a == DoAction::Count)
            return ReadOnlyInt(DoAction::Get, v, GetEntryCount());
        if (a == DoAction::Get) {
            // Here v.i is an index from 0, unlike the layer numbers. An index outside the table
            // reaches the end entry, whose null object gives false.
            const ObjEntry* e = m_store->table.At(v.i);
            if (!e->obj)
                return false;
            v = VARIABLE::Object(e->obj);
            return true;
        }
        // False also means that the table did not take the object, so it still belongs to the
        // caller.
        return v.type == VarType::Object && AddObject(v.obj);
    case PropId::Boms:
        if (a == DoAction::Set) {
            if (v.type != VarType::Record || !v.rec)
                return false;
            // The cast does not check the type, so the record passed in must be a CBom.
            AddBom(static_cast<CBom*>(v.rec));
            return true;
        }
        return RecordList(a, v, m_boms);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

void CPcbDomain::GetExtents(TRct<int>& e) const { e = m_extents; }

void CPcbDomain::GetExtents(int layer, TRct<int>& e) const
{
    // The rectangles were sized when PostLoadFixup ran, so a layer added since then has none and
    // gets the empty value.
    if (layer < 1 || layer > m_layerCount || layer >= (int)m_layerExtents.size()) {
        e.SetEmpty();
        return;
    }
    e = m_layerExtents[(std::size_t)layer];
}

CFilteredIter CPcbDomain::GetFirstObject() { return CFilteredIter(this); }

void CPcbDomain::PostLoadFixup()
{
    // Each object's extents once: the per-layer rectangles from objects on a layer, the
    // domain's from the boards and panels, or from every object when there are none.
    m_layerExtents.assign((std::size_t)m_layerCount + 1, TRct<int>::Empty());
    TRct<int> containers = TRct<int>::Empty();
    TRct<int> all = TRct<int>::Empty();
    const CObjTable& t = m_store->table;
    const long long n = t.GetEntryCount();
    for (long long k = 0; k < n; ++k) {
        const CDbBase* o = t.At(k)->obj;
        // Layers and nested domains are in the table too, but are not counted as content to
        // measure.
        if (dynamic_cast<const CLayer*>(o) || dynamic_cast<const CPcbDomain*>(o))
            continue;
        TRct<int> r;
        if (!detail::ExtentsOf(o, r))
            continue;
        const int layer = o->GetLayer();
        // Objects with layer 0 or -1 belong to no single layer; they count only towards the whole
        // domain.
        if (layer >= 1 && layer <= m_layerCount)
            detail::Grow(m_layerExtents[(std::size_t)layer], r);
        if (dynamic_cast<const CBoard*>(o) || dynamic_cast<const CPanel*>(o))
            detail::Grow(containers, r);
        // Gathered for every measured object, as only the end of the loop shows whether any board
        // or panel had extents.
        detail::Grow(all, r);
    }
    m_extents = containers.IsEmptyValue() ? all : containers;
    // With nothing to measure, the domain reports a rectangle of zeros and not the empty value.
    if (m_extents.IsEmptyValue())
        m_extents.Set(0, 0, 0, 0);
}

// Draws the boards and panels, placed by the domain's location. Only when the table has neither
// does the second pass draw each object that is on a layer; one board, even an empty one, is
// enough to leave that pass out.
void CPcbDomain::Draw(CViewport* viewport) const
{
    if (!viewport)
        return;
    const CObjTable& t = m_store->table;
    const long long n = t.GetEntryCount();
    bool any = false;
    for (long long k = 0; k < n; ++k) {
        const CDbBase* o = t.At(k)->obj;
        if (dynamic_cast<const CBoard*>(o) || dynamic_cast<const CPanel*>(o)) {
            detail::DrawPlaced(viewport, GetLoc(), o);
            any = true;
        }
    }
    if (any)
        return;
    for (long long k = 0; k < n; ++k) {
        const CDbBase* o = t.At(k)->obj;
        if (o->GetLayer() >= 1)
            detail::DrawPlaced(viewport, GetLoc(), o);
    }
}

// ---- boards, panels, images ------------------------------------------------------------------

CBoard::~CBoard() = default;

bool CBoard::Do(DoAction a, PropId id, VARIABLE& v)
{
    if (id == PropId::Children)
        return List(a, v, m_children);
    return CPlaceable::Do(a, id, v);
}

// All the AddChild overloads end here, so a null child of any type is reported and left out, and
// the other methods can use the children without a null test.
void CBoard::Append(CDbObj* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_children.AddTail(c);
}
void CBoard::AddChild(CInstance* c) { Append(c); }
void CBoard::AddChild(CImage* c) { Append(c); }
void CBoard::AddChild(COutlineObj* c) { Append(c); }
void CBoard::AddChild(COutline* c) { Append(c); }
void CBoard::AddChild(CCutout* c) { Append(c); }
void CBoard::AddChild(CWell* c) { Append(c); }
void CBoard::AddChild(CSlot* c) { Append(c); }
void CBoard::AddChild(CNet* c) { Append(c); }
void CBoard::AddChild(CComp* c) { Append(c); }
void CBoard::AddChild(CShape* c) { Append(c); }
void CBoard::AddChild(CText* c) { Append(c); }
void CBoard::AddChild(CPolygon* c) { Append(c); }

void CBoard::GetChildren(TList<CDbObj*>& children) const { children.AppendList(m_children); }

// Joins the extents of the children in the board's own coordinates, then applies the board's
// location once to the result. Children without extents are passed over; if none has any, the base
// class answers.
void CBoard::GetExtents(TRct<int>& e) const
{
    TRct<int> acc = TRct<int>::Empty();
    for (const CDbObj* c : m_children) {
        TRct<int> r;
        if (detail::ExtentsOf(c, r))
            detail::Grow(acc, r);
    }
    if (acc.IsEmptyValue()) {
        CPlaceable::GetExtents(e);
        return;
    }
    detail::Place(GetLoc(), acc);
    e = acc;
}

void CBoard::Draw(CViewport* viewport) const
{
    for (const CDbObj* c : m_children)
        detail::DrawPlaced(viewport, GetLoc(), c);
}

COdbStepHdr::~COdbStepHdr() = default;

void COdbStepHdr::AddRepeat(COdbStepRepeat* repeat)
{
    if (!repeat) {
        TRELIS_LOG_ASSUME();
        return;
    }
    // The shared pointer owns the record and the list only names it. A record must be added just
    // once, since a second call would start a separate owner that frees it again.
    m_owned.emplace_back(repeat);
    repeats.AddTail(repeat);
}

// The serial goes up before use, so the base "R" gives "R_1", then "R_2"; a null base gives "_1".
// The names are not compared with those already in the domain.
STRID CPcbDomain::GenerateName(const char* base)
{
    std::string name = base ? base : "";
    name += "_" + std::to_string(++m_nameSerial);
    return StringId(name);
}

CPanel::~CPanel() = default;

bool CPanel::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Children:
        return List(a, v, m_children);
    case PropId::StepHeader:
        return ReadOnlyRecord(a, v, &m_stepHdr);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

// Works as for a board: the joined extents of the children are placed by the panel's location,
// with the base class as the answer when there are none.
void CPanel::GetExtents(TRct<int>& e) const
{
    TRct<int> acc = TRct<int>::Empty();
    for (const CDbObj* c : m_children) {
        TRct<int> r;
        if (detail::ExtentsOf(c, r))
            detail::Grow(acc, r);
    }
    if (acc.IsEmptyValue()) {
        CPlaceable::GetExtents(e);
        return;
    }
    detail::Place(GetLoc(), acc);
    e = acc;
}

void CPanel::Draw(CViewport* viewport) const
{
    for (const CDbObj* c : m_children)
        detail::DrawPlaced(viewport, GetLoc(), c);
}

CImage::~CImage() = default;

bool CImage::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Context:
        return Ptr(a, v, m_context);
    case PropId::Consistency:
        return Enum(a, v, m_consistency, UNKNOWN, INCONSISTENT);
    default:
        return CPlaceable::Do(a, id, v);
    }
}

// ---- filtered iterators ----------------------------------------------------------------------

CFilteredIter::CFilteredIter(CPcbDomain* domain) : m_domain(domain) {}
CFilteredIter::~CFilteredIter() = default;

std::size_t CFilteredIter::SizeOf() const
{
    ReportBaseCall(__LINE__);
    return 0;
}

// The plain iterator stops at every entry that holds an object; the filters below narrow this.
bool CFilteredIter::OnObject(const ObjEntry* entry) const { return entry && entry->obj; }

// Moves to the next entry that OnObject accepts. The count is read at each step, so objects added
// before the walk reaches the end are visited too. Without a domain there is never a current
// entry.
void CFilteredIter::Advance()
{
    if (!m_domain) {
        m_cur = nullptr;
        return;
    }
    const CObjTable& t = m_domain->m_store->table;
    const long long n = t.GetEntryCount();
    long long p = m_pos < 0 ? 0 : m_pos + 1;
    while (p < n && !OnObject(t.At(p)))
        ++p;
    // At the end the position rests on the count, where At gives the end entry; further steps are
    // brought back to it and do not run on.
    m_pos = std::min(p, n);
    m_cur = t.At(m_pos);
}

// Only the first call moves, from -1 to the first accepted entry; further calls return the same
// entry until a step is made.
const ObjEntry* CFilteredIter::operator()()
{
    if (m_pos < 0)
        Advance();
    return (m_cur && m_cur->obj) ? m_cur : nullptr;
}

// On an iterator not yet started this reaches the first accepted entry, not the second, so a loop
// may use it alone.
const ObjEntry* CFilteredIter::operator++()
{
    Advance();
    return (m_cur && m_cur->obj) ? m_cur : nullptr;
}

const ObjEntry* CFilteredIter::operator++(int) { return ++*this; }

// Compares the exact class code, not the C++ type: a CPanel answers DBC_PLACEABLE and is found
// under that code.
bool CLinearFilter::OnObject(const ObjEntry* e) const { return e && e->obj && e->cls == m_class; }
bool CBoardFilter::OnObject(const ObjEntry* e) const { return e && e->obj && e->cls == DBC_BOARD; }
bool CContextFilter::OnObject(const ObjEntry* e) const { return e && e->obj && e->cls == DBC_CONTEXT; }
bool CFootprintFilter::OnObject(const ObjEntry* e) const { return e && e->obj && e->cls == DBC_FOOTPRINT; }
bool CPadStackFilter::OnObject(const ObjEntry* e) const { return e && e->obj && e->cls == DBC_PADSTACK; }
bool CPrimitiveFilter::OnObject(const ObjEntry* e) const { return e && e->obj && e->cls == DBC_PRIMITIVE; }

// ---- validation ------------------------------------------------------------------------------

bool CDbObj::Validate(CPcbDomain* domain, bool repair)
{
    const int layer = m_layer;
    // Layers 0 and -1 pass even without a domain; any other number must name a layer of the domain
    // given.
    const bool ok = layer == 0 || layer == -1 || (domain && domain->GetLayer(layer) != nullptr);
    // The result tells what was found before the repair. Layer 7 in a domain of 4 layers gives
    // false and becomes -1, and a second call gives true.
    if (!ok && repair)
        m_layer = -1;
    return ok;
}

}  // namespace pxdb
