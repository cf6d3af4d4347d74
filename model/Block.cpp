/*
 * Keeps the link between a block and the instances placed from it, and works out an instance's
 * geometry from its block. The block holds its instances in placement order, with a set beside
 * them for quick membership tests, and counts one use for each listed instance. An instance points
 * back to its block and carries a transform, which is applied to the block's extents, outline and
 * items on request. Both sides of the link must change together, through AddInstance,
 * ReplaceInstance and Unlink. Instances are also written to and read from text records.
 */
#include "model/Block.h"

#include <algorithm>
#include <iterator>
#include <cmath>

#include "appsvc/Env.h"
#include "model/ArcItem.h"
#include "model/BlockText.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/PartBlock.h"
#include "geom/Polygon.h"

using namespace blocktext;

// ---------------------------------------------------------------------------

CBlock::~CBlock()
{
    // The instances outlive the block here, so their pointers to it are cleared; one that has
    // since been given another block is left alone.
    for (CDbInstance* instance : m_instances)
        if (instance && instance->GetInstanceBlock() == this)
            instance->SetInstanceBlock(nullptr);
}

// A block has no outline unless its class supplies one, and an instance of such a block isn't hit
// by either hit test.
std::unique_ptr<CPolygon> CBlock::GetOutline() const { return nullptr; }

void CBlock::AddInstance(CDbInstance* instance)
{
    // The set's insert doubles as the duplicate test: adding an instance again neither lengthens
    // the list nor counts another use.
    if (!instance || !m_listed.insert(instance).second)
        return;
    m_instances.push_back(instance);
    AddUse();
}

bool CBlock::RemoveInstance(CDbInstance* instance)
{
    // An instance that isn't listed stops here, so a repeated removal can't drop a use twice.
    if (!m_listed.erase(instance))
        return false;
    // From the back: the instances placed last are usually the first to go.
    auto it = std::find(m_instances.rbegin(), m_instances.rend(), instance);
    // A reverse iterator's base lies one element further on, so it is advanced once before base()
    // to name the found element itself.
    if (it != m_instances.rend())
        m_instances.erase(std::next(it).base());
    DropUse();
    return true;
}

void CBlock::ReplaceInstance(CDbInstance* from, CDbInstance* to)
{
    // The new address takes over the old one's position, so the order and the use count stay the
    // same. If the old address isn't listed, neither is the new one.
    if (from == to || !m_listed.erase(from))
        return;
    m_listed.insert(to);
    std::replace(m_instances.begin(), m_instances.end(), from, to);
}

bool CBlock::HasLiveInstance() const
{
    for (const CDbInstance* instance : m_instances) {
        const CItemSlot* slot = instance ? instance->GetStoreSlot() : nullptr;
        // The slot must still hold this very instance: one whose slot has been given other
        // contents, or is marked deleted, doesn't count.
        if (slot && slot->item == instance && !slot->IsDeleted())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

CDbInstance::CDbInstance(CBlock* block) : m_block(block) {}

CDbInstance::CDbInstance(CBlock* block, const CTransform& transform, const TPt<int>& location)
    : CBasePoint(location), m_block(block), m_transform(transform)
{}

// The copy points to the same block but isn't in its list; AddInstance has to be called for a copy
// that is to stay.
CDbInstance::CDbInstance(const CDbInstance& other)
    : CDbItem(other), CBasePoint(other), m_block(other.m_block), m_transform(other.m_transform),
      m_order(other.GetNCGroup())
{}

CDbInstance::CDbInstance(CDbInstance&& other) noexcept
    : CDbItem(std::move(other)), CBasePoint(other), m_block(other.m_block), m_transform(other.m_transform),
      m_order(other.m_order)
{
    // When the object moves to another address, the block's entry must follow, or the list would
    // keep a pointer to the old one.
    if (m_block)
        m_block->ReplaceInstance(&other, this);
    other.m_block = nullptr;
}

// Temporaries, clones and the old contents of an updated slot were never listed, or their slot
// keeps its place in the list for the new contents; a stored instance leaves through Unlink,
// which its layer runs before the storage goes.
CDbInstance::~CDbInstance() = default;

// The caller owns the result.
CDbItem* CDbInstance::Clone() const { return new CDbInstance(*this); }

void CDbInstance::Unlink()
{
    CDbItem::Unlink();
    if (m_block)
        m_block->RemoveInstance(this);
    // Cleared last, since the removal above needs it. A second Unlink then finds no block to
    // leave, and the geometry methods answer as for an instance without one.
    m_block = nullptr;
}

// The block turns the stored location into the placement; without a block the stored one is
// returned as it is.
TPt<int> CDbInstance::GetLocation() const { return m_block ? m_block->GetPlacement(m_loc) : m_loc; }

TRct<int> CDbInstance::GetExtents() const
{
    TRct<int> r = TRct<int>::Empty();
    // A block that reports no extents gives an empty rectangle, which is returned without being
    // transformed.
    if (!m_block || !m_block->GetExtents(r))
        return TRct<int>::Empty();
    m_transform.Transform(r);
    return r;
}

std::unique_ptr<CPolygon> CDbInstance::GetInstanceOutline() const
{
    if (!m_block)
        return nullptr;
    std::unique_ptr<CPolygon> outline = m_block->GetOutline();
    if (!outline)
        return nullptr;
    // The panel's offset is in the block's own coordinates, so it must come before the transform.
    // In an instance turned by 90 degrees, an offset along x thus ends up along y.
    if (m_block->GetKind() == BLOCK_PANEL)
        outline->Offset(m_block->GetOutlineOffset());
    outline->Transform(m_transform);
    return outline;
}

void CDbInstance::CopyNCItems(int layer, CLayer* target, int kind, int tool) const
{
    if (m_block && target)
        m_block->CopyNCItems(layer, target, kind, tool, *this);
}

int CDbInstance::PlaceNCItems(const std::vector<const CDbItem*>& blockItems, CLayer* target, int kind, int tool) const
{
    if (!target)
        return 0;
    int added = 0;
    for (const CDbItem* item : blockItems) {
        // The cast to CDbNC relies on the IsNC test before it.
        if (!item || !item->IsNC() || !static_cast<const CDbNC*>(item)->MatchesNCFilter(kind, -1, tool))
            continue;
        // Works on a copy, so the block's own item keeps its coordinates. The layer is handed a
        // reference, and the copy is freed at the end of each pass; only items the layer accepts
        // are counted.
        std::unique_ptr<CDbItem> copy(item->Clone());
        copy->Transform(m_transform);
        if (DesignLayers().AddItemToLayer(target, *copy))
            ++added;
    }
    return added;
}

bool CDbInstance::HitTest(const TPt<int>& p) const
{
    // The outline is built afresh for each test, from the current block and transform.
    std::unique_ptr<CPolygon> outline = GetInstanceOutline();
    return outline && outline->ContainsPoint(p, true);
}

bool CDbInstance::HitTestRect(const TRct<int>& r, bool crossing) const
{
    std::unique_ptr<CPolygon> outline = GetInstanceOutline();
    if (!outline)
        return false;
    // Catches a rectangle lying wholly inside the outline, which touches none of the edges tested
    // further down.
    if (crossing && outline->ContainsPoint(TPt<int>((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2), true))
        return true;
    // An outline entirely within the rectangle is hit in both modes.
    const TRct<int> ext = outline->GetExtents();
    if (ext.x1 >= r.x1 && ext.x2 <= r.x2 && ext.y1 >= r.y1 && ext.y2 <= r.y2)
        return true;
    if (!crossing)
        return false;
    // Each edge as a zero-width draw or arc (D-code 0 holds the hidden zero-size round).
    tagPOLYEDGE edge;
    // What remains is a rectangle that cuts the outline. The edge items live on the stack for one
    // test each and are not added to a layer.
    int iter = 0;
    for (bool ok = outline->GetFirstEdge(iter, edge); ok; ok = outline->GetNextEdge(iter, edge)) {
        if (edge.arc) {
            CDbArc arc(edge.start, edge.centre, edge.end, edge.cw, 0);
            arc.SetOwner(m_owner);
            if (arc.HitTestRect(r, true))
                return true;
        } else {
            CDbDraw draw(edge.start, edge.end, 0);
            draw.SetOwner(m_owner);
            if (draw.HitTestRect(r, true))
                return true;
        }
    }
    return false;
}

void CDbInstance::Offset(const TPt<int>& d)
{
    const CTransform move = CTransform::Translation(d.x, d.y);
    // When the block takes the move itself, the instance must not change as well, or it would move
    // twice.
    if (m_block && m_block->ApplyTransform(move))
        return;
    // The location and the transform are kept separately, so both have to be moved by the same
    // amount.
    m_loc += d;
    move.Transform(m_transform);
}

void CDbInstance::Scale(double sx, double sy)
{
    // Rounds halves away from zero: a coordinate of 3 scaled by 0.5 is 1.5 and becomes 2.
    m_loc = TPt<int>(RoundHalfAway(m_loc.x * sx), RoundHalfAway(m_loc.y * sy));
}

void CDbInstance::Rotate(int angle, const TPt<int>& centre)
{
    // The angle is in thousandths of a degree: 90000 is a quarter turn, which the formula below
    // converts to half of pi.
    const CTransform turn(0, 0, angle);
    if (m_block && m_block->ApplyTransform(turn))
        return;
    // The location turns about the centre, truncating; the transform relative to the centre.
    const double a = angle / 1000.0 * 3.141592653589793 / 180.0;
    // Converted to double before the subtraction, so that distant coordinates can't overflow an
    // int.
    const double dx = static_cast<double>(m_loc.x) - centre.x, dy = static_cast<double>(m_loc.y) - centre.y;
    m_loc = TPt<int>(static_cast<int>(centre.x + dx * std::cos(a) - dy * std::sin(a)),
                     static_cast<int>(centre.y + dx * std::sin(a) + dy * std::cos(a)));
    // The turn has no offset of its own and works about the origin. The centre is therefore
    // subtracted first and added back afterwards, and the turn has to stand between the two.
    m_transform.SetOrigin(m_transform.GetX() - centre.x, m_transform.GetY() - centre.y);
    turn.Transform(m_transform);
    m_transform.SetOrigin(m_transform.GetX() + centre.x, m_transform.GetY() + centre.y);
}

// An instance of another kind of block gives null here even though it has a block.
CBlock* CDbInstance::GetBlock() const { return IsPartInstance() ? m_block : nullptr; }

double CDbInstance::GetArea() const { return ItemPolygons().ItemArea(this); }

int CDbInstance::GetPanelImageNumber() const { return IsPanelInstance() ? m_block->GetImageNumber() : 0; }

bool CDbInstance::IsShown() const
{
    // Only parts can be hidden. The test also has to come before the cast to CPartBlock below.
    if (!IsPartInstance())
        return true;
    const tagDESIGNENV& env = GetDesignEnv();
    return static_cast<const CPartBlock*>(m_block)->Top ? env.ViewTopParts != 0 : env.ViewBottomParts != 0;
}

void CDbInstance::Write(std::string& out)
{
    const int angle = m_transform.GetAngle();
    Append(out, "\t\t$Instance\n");
    // Coordinates go out as the hexadecimal of their 32 bits, so -1 is written as ffffffff; Read
    // casts the bits back to a signed value. The order number and flags are decimal.
    Append(out, "\t\t\tLocation\t%x, %x\n", static_cast<unsigned>(m_loc.x), static_cast<unsigned>(m_loc.y));
    Append(out, "\t\t\tTransform\t%x, %x, %x, %d, %d\n", static_cast<unsigned>(m_transform.GetX()),
           static_cast<unsigned>(m_transform.GetY()), static_cast<unsigned>(angle), m_transform.GetMirrorX() ? 1 : 0,
           m_transform.GetMirrorY() ? 1 : 0);
    Append(out, "\t\t\tUniqueId\t%d\n", static_cast<int>(GetUniqueId()));
    Append(out, "\t\t\tOrderNumber\t%d\n", m_order);
    Append(out, "\t\t\tFlags\t%d\n", static_cast<int>(m_flags));
    Append(out, "\t\t$End\n");
}

// Reads until $End or until the lines run out, and skips lines it doesn't know. A malformed
// Location or Transform line ends the reading at once, keeping the fields already set, while a
// malformed line of another kind is passed over.
void CDbInstance::Read(const BlockLineReader& nextLine)
{
    std::string raw;
    while (nextLine(raw)) {
        std::string_view line = TrimLeading(raw);
        if (line.find("$End") != std::string_view::npos)
            return;
        if (line.find("Location") != std::string_view::npos) {
            // The values go into locals first, so a line that breaks off after x leaves the
            // location unchanged.
            uint32_t x = 0, y = 0;
            if (!StartsWithKey(line, "Location") || !ReadHex(line, x) || !ReadComma(line) || !ReadHex(line, y))
                return;
            m_loc = TPt<int>(static_cast<int32_t>(x), static_cast<int32_t>(y));
        } else if (line.find("Transform") != std::string_view::npos) {
            uint32_t ox = 0, oy = 0, angle = 0;
            int32_t mirrorX = 0, mirrorY = 0;
            if (!StartsWithKey(line, "Transform") || !ReadHex(line, ox) || !ReadComma(line) || !ReadHex(line, oy) ||
                !ReadComma(line) || !ReadHex(line, angle) || !ReadComma(line) || !ReadDec(line, mirrorX) ||
                !ReadComma(line) || !ReadDec(line, mirrorY))
                return;
            m_transform.SetOrigin(static_cast<int32_t>(ox), static_cast<int32_t>(oy));
            const uint32_t mask = CTransform::ANGLE_MASK;
            // Only the angle bits are replaced and the rest of the word is kept; the mirror
            // settings follow through their own setters.
            m_transform.SetAngleWord((m_transform.GetAngleWord() & ~mask) | (angle & mask));
            m_transform.SetMirrorX(mirrorX != 0);
            m_transform.SetMirrorY(mirrorY != 0);
        } else if (line.find("UniqueId") != std::string_view::npos) {
            int32_t id = 0;
            // The identifier is kept as a property and not in a field, so the property list is
            // asked for here.
            if (StartsWithKey(line, "UniqueId") && ReadDec(line, id))
                EnsurePropertyList()->SetInteger(UidPropName(), id);
        } else if (line.find("OrderNumber") != std::string_view::npos) {
            int32_t n = 0;
            if (StartsWithKey(line, "OrderNumber") && ReadDec(line, n))
                m_order = n;
        } else if (line.find("Flags") != std::string_view::npos) {
            int32_t f = 0;
            // The flags are written as a signed number, so a set top bit appears as a negative
            // value, and the cast restores the same bits.
            if (StartsWithKey(line, "Flags") && ReadDec(line, f))
                m_flags = static_cast<uint32_t>(f);
        }
    }
}

// ---------------------------------------------------------------------------

const char* GetItemTypeName(int type)
{
    // The names are string literals, so callers may keep the pointer and must not free it. The
    // type number alone doesn't tell a part instance from a panel instance, hence their joint
    // name.
    switch (type) {
    case ITEM_FLASH:
        return "Flash";
    case ITEM_DRAW:
        return "Draw";
    case ITEM_ARC:
        return "Arc";
    case ITEM_POLY:
        return "Poly";
    case ITEM_TEXT:
        return "Text";
    case ITEM_DRILL:
        return "Drill";
    case ITEM_SLOT:
        return "Slot";
    case ITEM_INSTANCE:
        return "Part|Panel Instance";
    case ITEM_DRILLED_CIRCLE:
        return "Drilled Circle";
    case ITEM_DRILLED_TEXT:
        return "Drilled Text";
    case ITEM_MILL_PATH:
        return "Mill Path";
    case ITEM_MILL_CIRCLE:
        return "Mill Circle";
    default:
        // A type number without a case of its own gets this name, so the result is never null.
        return "Base";
    }
}
