#pragma once
// The design domain (one board or step of a CAD database), its object table, host information,
// boards, panels and images, and the filtered iterators over the object table.
#include <limits>
#include <memory>
#include <vector>

#include "pxdb/DbBase.h"
#include "pxdb/PhyNets.h"

namespace pxdb {

class CHostInfo;
class CLayer;
class CSingleLayer;
class CDrillLayerSet;
class CLayerSet;
class CBom;
class CStackup;
class CReqSet;
struct DomainStore;

// One entry of the object table. An entry whose object is null marks the end.
struct ObjEntry {
    CDbBase* obj = nullptr;
    DbClass cls = DBC_NONE;
};

// The table of every object of a domain: blocks of entries, as many blocks as the objects need
// unless a limit is given (a fixed limit of 1001 blocks dropped every object of a large job past
// five million). It owns what it holds and frees each object once when it goes; the properties
// of the property lists it holds go with them (each once, however many lists name it).
class PXDB_API CObjTable {
public:
    static constexpr int BLOCK_SIZE = 5000;
    static constexpr int MAX_BLOCKS = std::numeric_limits<int>::max();

    explicit CObjTable(int blockSize = BLOCK_SIZE, int maxBlocks = MAX_BLOCKS);
    ~CObjTable();
    CObjTable(const CObjTable&) = delete;
    CObjTable& operator=(const CObjTable&) = delete;

    // Takes the object. Refused (false, the caller keeps it): null, an object already held, or
    // a full table (reported through LogError).
    bool Add(CDbBase* obj);
    bool Contains(const CDbBase* obj) const;
    int GetBlockCount() const { return (int)m_blocks.size(); }
    // Entries used in the last block (0 with no block).
    int GetLastBlockFill() const { return m_lastFill; }
    // (blocks in use - 1) x block size + entries used in the last block.
    long long GetEntryCount() const;
    // The entry at an index; the end entry (null object) at and past the count.
    const ObjEntry* At(long long index) const;
    int GetBlockSize() const { return m_blockSize; }
    int GetMaxBlocks() const { return m_maxBlocks; }

private:
    std::vector<ObjEntry*> m_blocks;
    int m_lastFill = 0;
    int m_blockSize;
    int m_maxBlocks;
    struct Index;
    std::unique_ptr<Index> m_index;
};

// Where the data came from.
class PXDB_API CHostInfo : public CDbObj {
public:
    CHostInfo() = default;
    CHostInfo(const CHostInfo&) = default;
    CHostInfo& operator=(const CHostInfo&) = default;
    ~CHostInfo() override;

    const char* GetClassName() const override { return "CHostInfo"; }
    DbClass GetClass() const override { return DBC_HOSTINFO; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    STRID GetOriginationDate() const { return m_originationDate; }
    void SetOriginationDate(STRID d) { m_originationDate = d; }
    STRID GetLastChangeDate() const { return m_lastChangeDate; }
    void SetLastChangeDate(STRID d) { m_lastChangeDate = d; }
    CGenCAMHeader* GetGenCAMHeader() const { return m_header; }
    // A null list is reported and appended all the same.
    void AddNamedList(CNamedDbList* list);
    TIter<CNamedDbList*> GetFirstNamedList() { return m_namedLists.GetFirst(); }
    CPropertyList* GetUserPropertyList() const { return m_props; }

    // The physical-net groups, in the order they were added; copies of the information share
    // them. Taken by the design writer, which writes and drops them.
    void AddPhyNetGroup(CPhyNetGroup group);
    const std::vector<CPhyNetGroup>& GetPhyNetGroups() const;
    std::vector<CPhyNetGroup> TakePhyNetGroups();

private:
    std::shared_ptr<std::vector<CPhyNetGroup>> m_phyNets;
    int m_format = 0;  // the source format (HostFormat)
    STRID m_software = 0;
    STRID m_softwareVersion = 0;
    STRID m_originationDate = 0;
    STRID m_lastChangeDate = 0;
    int m_units = 0;
    int m_precision = 0;
    int m_fileVersion = 0;
    int m_stepCount = 0;
    CGenCAMHeader* m_header = nullptr;
    TList<CNamedDbList*> m_namedLists;
    CPropertyList* m_props = nullptr;
};

class PXDB_API CPcbDomain : public CPlaceable {
public:
    static constexpr int MAX_LAYERS = 1024;  // layer numbers 1 to 1023

    explicit CPcbDomain(STRID name = 0);
    // Shares the object table, layers and bills with the source; the last copy to go frees them.
    CPcbDomain(const CPcbDomain& other);
    CPcbDomain& operator=(const CPcbDomain& other);
    ~CPcbDomain() override;

    const char* GetClassName() const override { return "CPcbDomain"; }
    DbClass GetClass() const override { return DBC_PCBDOMAIN; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    // The extents PostLoadFixup found (all zeros before it runs).
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;
    using CDbObj::GetLayer;
    using CPlaceable::GetExtents;

    // Takes an object into the object table (see CObjTable::Add).
    bool AddObject(CDbBase* obj);
    // Takes a layer into the object table and gives it the next layer number (its layer index);
    // returns the number, 0 when refused (null, held already, or no number left).
    int AddLayer(CLayer* layer);
    // A new single layer or drill layer set of that name under the next layer number; null
    // (reported) when no number is left.
    CSingleLayer* CreateLayer(STRID name);
    CDrillLayerSet* CreateDrillLayerSet(STRID name);
    CLayerSet* CreateLayerSet(STRID name);
    // The first layer of that name, or null; its number, or -1.
    CLayer* FindLayer(STRID name) const;
    int FindLayerIdx(STRID name) const;
    // The layer of that number; null outside 1 to the layer count.
    CLayer* GetLayer(int number) const;
    // The first single layer with that use and surface, or null.
    CLayer* GetLayer(int layerUse, int surface) const;
    // The extents PostLoadFixup found for one layer; the empty value for a layer without objects
    // or outside 1 to the layer count.
    void GetExtents(int layer, TRct<int>& extents) const;
    // Every object of the domain, in the order they were added.
    class CFilteredIter GetFirstObject();
    // A new name "<base>_<n>" with the domain's next serial number (from 1).
    STRID GenerateName(const char* base);
    // Finds the domain's and each layer's extents after loading.
    void PostLoadFixup();

    CHostInfo* GetHostInfo() const { return m_hostInfo; }
    // Takes the new information; the old one is freed (at once when no copy of the domain can
    // still see it, else with the last copy).
    void SetHostInfo(CHostInfo* info);
    int GetLayerCount() const { return m_layerCount; }
    double GetRevision() const { return m_revision; }
    void AddLogEntry(STRID text) { m_log.AddTail(text); }
    TIter<STRID> GetFirstLogEntry() { return m_log.GetFirst(); }
    // Takes the bill.
    void AddBom(CBom* bom);
    TIter<CBom*> GetFirstBom() { return m_boms.GetFirst(); }
    // Hands a bill back to the caller, who frees it from then on; false when the domain has
    // no such bill.
    bool TakeBom(CBom* bom);
    // The stack-up and the requirement sets read with the design (null when none). The domain
    // owns them (the list with its sets) until a caller takes them; a new one frees the old.
    void SetStackup(CStackup* stackup);
    CStackup* GetStackup() const;
    CStackup* TakeStackup();
    void SetReqSets(TList<CReqSet*>* reqSets);
    TList<CReqSet*>* GetReqSets() const;
    TList<CReqSet*>* TakeReqSets();
    const CObjTable& GetObjTable() const;

private:
    friend class CFilteredIter;
    long long GetEntryCount() const;

    TList<STRID> m_log;
    CHostInfo* m_hostInfo = nullptr;
    int m_layerCount = 0;
    CLayer* m_layers[MAX_LAYERS] = {};
    double m_revision = 0;
    TRct<int> m_extents;
    std::shared_ptr<DomainStore> m_store;
    std::vector<TRct<int>> m_layerExtents;
    TList<CBom*> m_boms;
    int m_nameSerial = 0;
};

// A board: the placed container of a design's copper, parts and outlines.
class PXDB_API CBoard : public CPlaceable {
public:
    explicit CBoard(STRID name = 0) : CPlaceable(name) {}
    CBoard(const CBoard&) = default;
    CBoard& operator=(const CBoard&) = default;
    ~CBoard() override;

    const char* GetClassName() const override { return "CBoard"; }
    DbClass GetClass() const override { return DBC_BOARD; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;
    void GetChildren(TList<CDbObj*>& children) const override;

    using CDbBase::AddChild;
    void AddChild(CInstance* c) override;
    void AddChild(CImage* c) override;
    void AddChild(COutlineObj* c) override;
    void AddChild(COutline* c) override;
    void AddChild(CCutout* c) override;
    void AddChild(CWell* c) override;
    void AddChild(CSlot* c) override;
    void AddChild(CNet* c) override;
    void AddChild(CComp* c) override;
    void AddChild(CShape* c) override;
    void AddChild(CText* c) override;
    void AddChild(CPolygon* c) override;

    TIter<CDbObj*> GetFirstChild() { return m_children.GetFirst(); }

private:
    void Append(CDbObj* c);
    TList<CDbObj*> m_children;
};

// One step-and-repeat of an ODB++ step header.
class PXDB_API COdbStepRepeat : public CoreBase {
public:
    const char* GetClassName() const override { return "COdbStepRepeat"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    STRID name = 0;  // the repeated step
    int x = 0, y = 0;  // first placement
    int dx = 0, dy = 0;  // pitch
    int nx = 1, ny = 1;  // counts
    int angle = 0;  // thousandths of a degree
    bool flip = false;  // the step placed bottom up
    bool mirror = false;
    // Set by the design writer once the step's panel block is written, so a second write of the
    // same panel does not repeat it.
    bool written = false;
};

// The header of an ODB++ step: datum and origin, the step-repeats, the active area.
class PXDB_API COdbStepHdr : public CoreBase {
public:
    COdbStepHdr() = default;
    COdbStepHdr(const COdbStepHdr&) = default;
    COdbStepHdr& operator=(const COdbStepHdr&) = default;
    ~COdbStepHdr() override;
    const char* GetClassName() const override { return "COdbStepHdr"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    int xDatum = 0, yDatum = 0, xOrigin = 0, yOrigin = 0;
    // In order. Records added with AddRepeat are owned by the header and its copies together;
    // others belong to whoever listed them.
    TList<COdbStepRepeat*> repeats;
    // Takes the record and lists it.
    void AddRepeat(COdbStepRepeat* repeat);
    int topActive = 0, bottomActive = 0, rightActive = 0, leftActive = 0;

private:
    std::vector<std::shared_ptr<COdbStepRepeat>> m_owned;
};

// A panel of steps. It answers the class code of CPlaceable.
class PXDB_API CPanel : public CPlaceable {
public:
    explicit CPanel(STRID name = 0) : CPlaceable(name) {}
    CPanel(const CPanel&) = default;
    CPanel& operator=(const CPanel&) = default;
    ~CPanel() override;

    const char* GetClassName() const override { return "CPanel"; }
    DbClass GetClass() const override { return DBC_PLACEABLE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;

    TIter<CDbObj*> GetFirstChild() { return m_children.GetFirst(); }
    COdbStepHdr& GetOdbStepHdr() { return m_stepHdr; }

private:
    TList<CDbObj*> m_children;
    COdbStepHdr m_stepHdr;
};

class PXDB_API CImage : public CPlaceable {
public:
    enum Consistency : int { UNKNOWN = 0, CONSISTENT = 1, INCONSISTENT = 2 };
    explicit CImage(STRID name = 0) : CPlaceable(name) {}
    CImage(const CImage&) = default;
    CImage& operator=(const CImage&) = default;
    ~CImage() override;

    const char* GetClassName() const override { return "CImage"; }
    DbClass GetClass() const override { return DBC_IMAGE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CContext* GetContext() const override { return m_context; }
    Consistency GetConsistency() const { return m_consistency; }

private:
    CContext* m_context = nullptr;
    Consistency m_consistency = UNKNOWN;
};

// Walks a domain's object table; OnObject chooses the entries it stops at.
class PXDB_API CFilteredIter : public CoreBase {
public:
    explicit CFilteredIter(CPcbDomain* domain);
    CFilteredIter(const CFilteredIter&) = default;
    CFilteredIter& operator=(const CFilteredIter&) = default;
    ~CFilteredIter() override;
    const char* GetClassName() const override { return "CFilteredIter"; }
    std::size_t SizeOf() const override;
    virtual bool OnObject(const ObjEntry* entry) const;

    // Before the first step.
    void Rewind()
    {
        m_pos = -1;
        m_cur = nullptr;
    }
    // Steps once when not started; the current entry, or null at the end.
    const ObjEntry* operator()();
    // Steps once; the entry reached, or null at the end (the postfix form alike).
    const ObjEntry* operator++();
    const ObjEntry* operator++(int);
    // The current object, or null.
    CDbBase* Get() const { return m_cur ? m_cur->obj : nullptr; }

protected:
    void Advance();

private:
    CPcbDomain* m_domain;
    long long m_pos = -1;
    const ObjEntry* m_cur = nullptr;
};

class PXDB_API CLinearFilter : public CFilteredIter {
public:
    CLinearFilter(CPcbDomain* domain, DbClass cls) : CFilteredIter(domain), m_class(cls) {}
    CLinearFilter(const CLinearFilter&) = default;
    CLinearFilter& operator=(const CLinearFilter&) = default;
    const char* GetClassName() const override { return "CLinearFilter"; }
    bool OnObject(const ObjEntry* entry) const override;

private:
    DbClass m_class;
};

#define PXDB_CLASS_FILTER(NAME)                                                                                        \
    class PXDB_API NAME : public CFilteredIter {                                                                       \
    public:                                                                                                            \
        explicit NAME(CPcbDomain* domain) : CFilteredIter(domain) {}                                                   \
        const char* GetClassName() const override { return #NAME; }                                                    \
        bool OnObject(const ObjEntry* entry) const override;                                                           \
    };
PXDB_CLASS_FILTER(CBoardFilter)
PXDB_CLASS_FILTER(CContextFilter)
PXDB_CLASS_FILTER(CFootprintFilter)
PXDB_CLASS_FILTER(CPadStackFilter)
PXDB_CLASS_FILTER(CPrimitiveFilter)
#undef PXDB_CLASS_FILTER

}  // namespace pxdb
