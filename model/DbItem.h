// The base of every drawable design item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "core/Flags.h"
#include "core/StringTable.h"
#include "core/TLine.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "model/UserProp.h"

class CLayer;
class CLayerTable;
class CApertureList;
class CAperture;
class CBlock;
class CTransform;
class CViewport;
class CZandroPolyList;
struct CItemSlot;

// Type codes answered by GetType.
enum ItemType : int {
    ITEM_NONE = 0,
    ITEM_FLASH = 1,
    ITEM_DRAW = 2,
    ITEM_ARC = 3,
    ITEM_POLY = 4,
    ITEM_TEXT = 5,
    ITEM_DRILL = 6,
    ITEM_SLOT = 7,
    ITEM_INSTANCE = 12,
    ITEM_DRILLED_CIRCLE = 13,
    ITEM_DRILLED_TEXT = 14,
    ITEM_MILL_PATH = 15,
    ITEM_MILL_CIRCLE = 16,
    ITEM_LIST_END = 19,  // ends a list of kinds; first in a list: every kind
};

// Item flag bits.
enum : uint32_t {
    IF_DIMENSION_GRAPHIC = 0x40,
    IF_CLEAR = 0x80,
    IF_NC_MERGE = 0x800,
    IF_RECORD_1000 = 0x1000,
    IF_DIMENSION_ANCHOR = 0x4000,
    IF_SHADOW = 0x8000,
    IF_PILOT_HOLE = 0x100000,
    IF_PERFORATION_HOLE = 0x200000,
    IF_EMBEDDED_PASSIVE = 0x400000,
    IF_NO_FLAGGED_APERTURE = 0x1000000,
    IF_TOOLING_HOLE = 0x8000000,
    IF_MID_POINT = 0x20000000,  // a flash that is a mid point of its net (the IPC-D-356 export)
    IF_VSCORE = 0x40000000,
    IF_HIGH = 0x80000000,
};

constexpr int kKindArraySize = 255;

// Where a picked point snaps onto an item: to the item's own points (its location, the nearer end
// or middle of a line, a corner of a polygon) or, as commands ask while Shift is held, to the
// nearest point of its outline.
enum class SnapMode { ItemPoints, Outline };

// Kind filter of all kinds: 1 for codes 1-7 and 12-16.
const int* AllKindsArray();
bool IsItemKindCode(int code);

// Process-wide comparison mask of item flags in IsEqual (0xFFFF; the duplicate finder sets 0).
uint32_t GetItemCompareMask();
void SetItemCompareMask(uint32_t mask);

// Store-wide limits: the not-stored index of a fresh item comes from the block count.
constexpr int32_t kMaxStoreBlocks = 0xFFFFF;
constexpr int32_t kNotStoredIndex = static_cast<int32_t>(static_cast<uint32_t>(kMaxStoreBlocks) * 4096u - 1u);

// Fields of an item record of the native-file reader that the item base takes.
struct tagITEMBASEREC {
    uint32_t flags1 = 0;  // first flag word (older records)
    uint32_t flags2 = 0;  // second flag word
    uint64_t net = 0;
    STRID userData = 0;
    bool link = false;
    CLayerTable* owner = nullptr;
};

class CDbItem : public CFlags, public CPropertyManager {
public:
    CDbItem() = default;
    CDbItem(const CDbItem& other);
    CDbItem(CDbItem&& other) noexcept;
    explicit CDbItem(const tagITEMBASEREC& rec);
    CDbItem& operator=(const CDbItem&) = delete;
    virtual ~CDbItem();

    // --- virtual interface
    virtual bool IsEqual(const CDbItem& other) const;
    bool IsNotEqual(const CDbItem& other) const { return !IsEqual(other); }
    virtual void OnStored() {}
    virtual TRct<int> GetExtents() const;
    virtual bool HitTest(const TPt<int>& p) const;
    virtual bool HitTestRect(const TRct<int>& r, bool crossing) const;
    // Drawing lives with the view; an item finds its layer and hands it over.
    virtual void Draw(int colour, int drawMode, CViewport* vp) const;
    virtual void DrawOnLayer(CLayer* layer, int colour, int drawMode, CViewport* vp) const;
    virtual size_t SizeOf() const = 0;
    // Moves this item into raw storage of SizeOf() bytes; the new object takes every
    // owned part and this one is left empty.
    virtual CDbItem* MoveInto(void* where) = 0;
    virtual CDbItem* Clone() const = 0;
    virtual void Unlink();
    virtual void SetLocation(const TPt<int>&) {}
    virtual TPt<int> GetLocation() const { return TPt<int>(0, 0); }
    virtual TLine<int> GetSegment() const;
    virtual TPt<int> SnapPoint(const TPt<int>& p, SnapMode mode) const;
    virtual int DistanceToPoint(const TPt<int>& p) const;
    virtual int DistanceTo(const CDbItem* other) const;
    virtual double GapTo(const CDbItem* other) const;
    virtual bool TouchesPoint(const TPt<int>& p) const;
    virtual bool TouchesItem(const CDbItem* other) const;
    virtual int GetWidth() const { return 0; }
    virtual int GetPolarity() const { return static_cast<int>(m_flags & IF_CLEAR); }
    virtual bool IsClear() const { return (m_flags & IF_CLEAR) != 0; }
    virtual void Offset(const TPt<int>&) {}
    virtual void Scale(double, double) {}
    virtual void Rotate(int, const TPt<int>&) {}
    virtual void Mirror(const TPt<int>&) {}
    virtual void Transform(const CTransform& t);
    virtual int GetType() const { return ITEM_NONE; }
    virtual const char* GetTypeName() const { return "Base"; }
    virtual bool IsNC() const { return false; }
    virtual bool IsMill() const { return false; }
    virtual bool IsDrill() const { return false; }
    virtual bool IsGerber() const { return false; }
    virtual bool IsLineLike() const { return false; }
    virtual bool IsArc() const { return false; }
    virtual bool IsItem() const { return true; }
    virtual bool IsStroked() const { return false; }
    virtual bool IsPoly() const { return false; }
    bool IsVectorPoly() const { return IsPoly() && IsStroked(); }
    bool IsRasterPoly() const { return IsPoly() && !IsStroked(); }
    virtual bool HasFlaggedAperture() const { return false; }
    virtual bool InBlock() const { return false; }
    virtual int GetBlockId() const { return -1; }
    virtual CBlock* GetBlock() const { return nullptr; }
    virtual bool IsStepAreaMember() const { return false; }
    virtual int GetStepIndex() const { return -1; }
    virtual void SetStepIndex(int) {}
    virtual void* GetStepArea() const { return nullptr; }
    virtual bool IsStepAreaOutline() const { return false; }
    virtual int GetStepField() const { return -1; }
    virtual void SetStepField(int) {}
    virtual int GetHighFlag() const { return (m_flags & IF_HIGH) ? 1 : 0; }
    virtual double GetArea() const = 0;
    virtual TPt<int> GetInteriorPoint(const int* clearIndexes) const;
    virtual void Reverse() {}
    virtual int CompareWithAperture(const CAperture*) const { return 0; }
    virtual CAperture* MakeGrownAperture(int) const { return nullptr; }
    virtual int GetNCValue() const { return -1; }
    virtual void SetNCValue(int) {}
    virtual int GetNCGroup() const { return 999; }
    // The D-code of Gerber kinds and the tool of NC kinds; -1 for the others.
    virtual int GetDCodeValue() const { return -1; }
    virtual int GetTool() const { return -1; }

    // --- fields
    CLayerTable* GetOwner() const { return m_owner; }
    void SetOwner(CLayerTable* owner) { m_owner = owner; }
    int32_t GetStoreIndex() const { return m_storeIndex; }
    void SetStoreIndex(int32_t i) { m_storeIndex = i; }
    bool IsStored() const { return m_storeIndex != kNotStoredIndex; }
    int GetLayerNumber() const { return m_layerNumber; }
    void SetLayerNumber(int n) { m_layerNumber = n; }
    uint64_t GetNet() const { return m_net; }
    void SetNet(uint64_t n) { m_net = n; }

    // --- helpers
    CLayer* GetLayer() const;
    CApertureList* GetApertureList() const;
    CAperture* GetAperture(int dcode) const;
    CItemSlot* GetStoreSlot() const;
    bool IsSelected() const;
    bool IsDimensionGraphic() const { return (m_flags & IF_DIMENSION_GRAPHIC) != 0; }
    uint32_t GetUniqueId();
    STRID GetUserData() const;
    void SetUserData(STRID data);
    void SetPolarityFrom(uint32_t flagWord) { m_flags = (m_flags & ~IF_CLEAR) | (flagWord & IF_CLEAR); }
    int GetLayerColour() const;
    TPt<int> NearestOutlinePoint(const TPt<int>& p) const;
    // False when the other item is given and the extents do not meet; else the polygon overlap
    // test of the two items decides, adding the overlap regions to the list when one is given.
    bool Overlaps(const CDbItem* other, CZandroPolyList* regions) const;

protected:
    // Pick test of line-like items with the segment widened by half the width.
    bool WideSegmentContains(const TPt<int>& p) const;
    // On a layer whose clears cut the items, a point inside the item but outside the given clears.
    TPt<int> InteriorPointOutsideClears(TPt<int> pt, const int* clearIndexes) const;

    CLayerTable* m_owner = nullptr;
    int32_t m_storeIndex = kNotStoredIndex;
    int32_t m_layerNumber = 0;
    uint64_t m_net = 0;
};

// Alignment of the stored items; the store packs them at multiples of it.
constexpr size_t kItemAlign = alignof(void*);

// Each kind implements SizeOf/MoveInto with this.
#define PX_ITEM_STORAGE(Class)                                                                                         \
    size_t SizeOf() const override                                                                                     \
    {                                                                                                                  \
        static_assert(alignof(Class) <= kItemAlign, "the item store packs items at kItemAlign");                       \
        return sizeof(Class);                                                                                          \
    }                                                                                                                  \
    CDbItem* MoveInto(void* where) override { return new (where) Class(std::move(*this)); }

// Union of the extents of the items; the zero rectangle for none.
TRct<int> ExtentsOfItems(const std::vector<CDbItem*>& items);

// Reserved property names.
STRID UidPropName();
STRID UserDataPropName();
