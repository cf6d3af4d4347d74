// Blocks and the instance items that place them. A block is a reusable group of design data (a
// part or a panel image); the design holds every block in its block list and places it through
// instance items (type 12) on its work layer. A block counts and lists the stored instances that
// place it; an instance names its block.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "core/Transform.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

class CDbInstance;
class CPolygon;

// The kind a block answers.
enum BlockKind : int { BLOCK_BASE = 0, BLOCK_PANEL = 1, BLOCK_PART = 2 };

// Hands out the next line of a design file (without its line end); false at the end of the file.
using BlockLineReader = std::function<bool(std::string&)>;

class CUseCount {
public:
    int GetUseCount() const { return m_useCount; }
    void AddUse() { ++m_useCount; }
    // Never below 0.
    void DropUse()
    {
        if (m_useCount > 0)
            --m_useCount;
    }

protected:
    int32_t m_useCount = 0;
};

class CBlock : public CUseCount {
public:
    explicit CBlock(CLayerTable* owner = nullptr) : m_owner(owner) {}
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;
    // Instances still listed forget the block (their items belong to their layers).
    virtual ~CBlock();

    virtual int GetKind() const { return BLOCK_BASE; }
    // The block's section of the design file, appended to out.
    virtual void Write(std::string& out) const = 0;
    // Reads the block's section (its first line already consumed); true on success.
    virtual bool Read(const BlockLineReader& nextLine) = 0;
    // The layer number an instance's content lands on: the number it is given.
    virtual int TranslateLayer(CLayerTable*, int layer) const { return layer; }
    // True when the block puts nothing on the layer number.
    virtual bool IsLayerFree(int) const { return false; }
    // The block maps some layer of its own onto the layer number (a panel's layer map).
    virtual bool MapsLayer(int) const { return false; }
    virtual bool GetExtents(TRct<int>& out) const = 0;
    // The outline (the caller owns it), or null.
    virtual std::unique_ptr<CPolygon> GetOutline() const;
    virtual void DropCaches() {}
    // Brings the block's images up to date from a design; true on success.
    virtual bool UpdateImages(CLayerTable*) { return true; }
    // Where an instance of the block stands (a part keeps its own location).
    virtual TPt<int> GetPlacement(const TPt<int>& instanceLocation) const { return instanceLocation; }
    // Moves a part with its instance: true when the block took the transform itself.
    virtual bool ApplyTransform(const CTransform&) { return false; }
    // The offset by which an instance moves the outline (a panel's image offset).
    virtual TPt<int> GetOutlineOffset() const { return TPt<int>(0, 0); }
    // A panel's image number.
    virtual int GetImageNumber() const { return 0; }
    // Instances read with the section, for the design to place (the caller takes them).
    virtual std::vector<std::unique_ptr<CDbInstance>> TakeReadInstances() { return {}; }
    // The name an NC program's comments give the block.
    virtual std::string GetName() const { return {}; }

    // --- NC content: what a panel image drills and mills on a design layer. A block that holds
    // no NC items of its own (a part, a panel before its image is loaded) answers none.
    // An undeleted NC item for the layer number passing the kind (1 drills, 2 mills, other
    // both), the NC group and the tool (-1 any).
    virtual bool HasNCItem(int /*layer*/, int /*kind*/, int /*group*/, int /*tool*/) const { return false; }
    // Puts the instance's NC items of the layer number, kind and tool (-1 all) on the target.
    virtual void CopyNCItems(int /*layer*/, CLayer* /*target*/, int /*kind*/, int /*tool*/, const CDbInstance&) const {}
    // Adds the hits of its NC items on the layer number (mode: drills, mills or all) to the tools
    // of the design they come from, once per live instance.
    virtual void CountToolHits(int /*layer*/, int /*mode*/) {}
    // The design the block's items come from when it has one of its own (its mill tabs stand in
    // for the current design's while those items are written).
    virtual CLayerTable* GetImageDesign() const { return nullptr; }

    CLayerTable* GetOwner() const { return m_owner; }
    void SetOwner(CLayerTable* owner) { m_owner = owner; }
    const std::vector<CDbInstance*>& GetInstances() const { return m_instances; }
    // Lists a stored instance and counts it (once).
    void AddInstance(CDbInstance* instance);
    // Takes a listed instance off the list; false when it was not listed.
    bool RemoveInstance(CDbInstance* instance);
    // A moved instance takes the place of its source in the list.
    void ReplaceInstance(CDbInstance* from, CDbInstance* to);
    // At least one listed instance has a slot that is not deleted.
    bool HasLiveInstance() const;

protected:
    CLayerTable* m_owner = nullptr;
    std::vector<CDbInstance*> m_instances;  // stored items, owned by their layers
    std::unordered_set<const CDbInstance*> m_listed;  // the same, for the is-listed test of each add
};

// An instance: a block placed at a location with a transform and an NC order number.
class CDbInstance : public CDbItem, public CBasePoint {
public:
    static constexpr int kDefaultOrder = 999;

    explicit CDbInstance(CBlock* block = nullptr);
    CDbInstance(CBlock* block, const CTransform& transform, const TPt<int>& location);
    CDbInstance(const CDbInstance& other);
    // The stored copy takes the place of the source in its block's list.
    CDbInstance(CDbInstance&& other) noexcept;
    // A destroyed instance leaves its block alone: only Unlink takes it off (see there).
    ~CDbInstance() override;
    PX_ITEM_STORAGE(CDbInstance)

    TRct<int> GetExtents() const override;
    bool HitTest(const TPt<int>& p) const override;
    bool HitTestRect(const TRct<int>& r, bool crossing) const override;
    CDbItem* Clone() const override;
    // Off the block's list (its use count down when it was listed), the block forgotten.
    void Unlink() override;
    void SetLocation(const TPt<int>& p) override { m_loc = p; }
    TPt<int> GetLocation() const override;
    void Offset(const TPt<int>& d) override;
    void Scale(double sx, double sy) override;
    void Rotate(int angle, const TPt<int>& centre) override;
    void Mirror(const TPt<int>& axis) override { m_loc.x = 2 * axis.x - m_loc.x; }
    int GetType() const override { return ITEM_INSTANCE; }
    const char* GetTypeName() const override { return "Part|Panel Instance"; }
    CBlock* GetBlock() const override;
    double GetArea() const override;
    int GetNCGroup() const override { return m_order; }

    CBlock* GetInstanceBlock() const { return m_block; }
    void SetInstanceBlock(CBlock* block) { m_block = block; }
    const CTransform& GetTransform() const { return m_transform; }
    void SetTransform(const CTransform& t) { m_transform = t; }
    int GetOrderNumber() const { return m_order; }
    void SetOrderNumber(int n) { m_order = n; }
    bool IsPartInstance() const { return m_block && m_block->GetKind() == BLOCK_PART; }
    bool IsPanelInstance() const { return m_block && m_block->GetKind() == BLOCK_PANEL; }
    int GetPanelImageNumber() const;
    // Parts of a side are shown while the environment shows that side; other blocks always.
    bool IsShown() const;
    // The block's outline moved and transformed for this instance; null when the block has none.
    std::unique_ptr<CPolygon> GetInstanceOutline() const;
    // The block's NC items of the layer number, kind and tool (-1 all) on the target layer.
    void CopyNCItems(int layer, CLayer* target, int kind, int tool) const;
    // Copies of the block's items that pass the kind and tool, placed by the instance's transform,
    // added to the target (for the blocks' CopyNCItems); how many were added.
    int PlaceNCItems(const std::vector<const CDbItem*>& blockItems, CLayer* target, int kind, int tool) const;

    // The "$Instance" subsection, appended to out (the unique id drawn when the item has none).
    void Write(std::string& out);
    // Reads the subsection after its "$Instance" line up to "$End"; a short Location or Transform
    // line ends it early. Other lines are passed over.
    void Read(const BlockLineReader& nextLine);

private:
    CBlock* m_block = nullptr;
    CTransform m_transform;
    int32_t m_order = kDefaultOrder;
};

// The display name of an item type: that of a default item of the type ("Base" for any other).
const char* GetItemTypeName(int type);
