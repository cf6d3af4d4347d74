// Custom apertures exploded into the items their primitives stand for.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "geom/Polygon.h"
#include "commands/edit/CustomExplode.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "layers/NcTools.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Polygons and plain lines are outlined with a round of 0.001 inch.
constexpr int kOutlineRound = 2540;

// Turned about the origin (exact for quarter turns), mirrored in x, moved to the placement.
TPt<int> PlacePoint(int x, int y, int rotation, bool mirror, const TPt<int>& at)
{
    int rx = x, ry = y;
    // The angle is in thousandths of a degree. The remainder of a negative value is negative in
    // C++, so a full turn is added: -90000 becomes 270000 and takes the exact branch.
    switch (((rotation % 360000) + 360000) % 360000) {
    case 0:
        break;
    case 90000:
        rx = -y;
        ry = x;
        break;
    case 180000:
        rx = -x;
        ry = -y;
        break;
    case 270000:
        rx = y;
        ry = -x;
        break;
    default: {
        // The casts cut toward zero, so these points are not exact: (100, 0) turned by 45000 comes
        // to 70.71 on both axes and is stored as (70, 70).
        const double a = rotation / 1000.0 * M_PI / 180.0;
        rx = static_cast<int>(x * std::cos(a) - y * std::sin(a));
        ry = static_cast<int>(x * std::sin(a) + y * std::cos(a));
    }
    }
    // The mirror has to follow the turn. (0, 10) turned by 90000 is (-10, 0) and mirrors to (10,
    // 0); mirrored first it would end at (-10, 0).
    if (mirror)
        rx = -rx;
    return {rx + at.x, ry + at.y};
}

// Two circles as wide as the line, each on one of its ends, at two different points.
bool LineHasEndCaps(const tagADLINE& line)
{
    // Only the two primitives directly behind the line are looked at, because the caller skips
    // exactly those two when the answer is true.
    const tagADPRIM* a = line.next;
    const tagADPRIM* b = a ? a->next : nullptr;
    if (!a || !b || a->type != ADP_CIRCLE || b->type != ADP_CIRCLE)
        return false;
    const auto* c1 = static_cast<const tagADCIRCLE*>(a);
    const auto* c2 = static_cast<const tagADCIRCLE*>(b);
    if (c1->diameter != line.width || c2->diameter != line.width)
        return false;
    // Two circles on the same end would leave the other end without a cap.
    if (c1->x == c2->x && c1->y == c2->y)
        return false;
    auto onEnd = [&](const tagADCIRCLE* c) {
        return (c->x == line.x1 && c->y == line.y1) || (c->x == line.x2 && c->y == line.y2);
    };
    return onEnd(c1) && onEnd(c2);
}

// The first tool of exactly that size, else one added at the lowest free number; -1 when none
// can be added.
int ToolNumberForSize(CNCToolTable& table, int size)
{
    for (int i = 0; i < table.GetToolCount(); ++i)
        if (const CNCTool* t = table.GetToolAt(i); t && t->size == size)
            return t->number;
    // Reached only when no tool has the size. Later calls with the same size find the tool added
    // here, so a graphic with many equal holes takes one number.
    const int number = table.GetFreeToolNumber(false);
    if (number <= 0)
        return -1;
    const CNCTool* added = table.AddSimpleTool(number, 0, size, 0, -1);
    return added ? added->number : -1;
}

// Walks a list of primitives and adds the matching items to one layer. An NC layer gets drills,
// slots and mill paths by tool number; other layers get flashes, draws, arcs and polygons by
// D-code. A primitive's code may name a tool, whose size then goes before the primitive's own.
class CGraphicPlacer {
public:
    // The tool table is kept for an NC layer only, the given one before the layer's own. For other
    // layers it is null even when one was passed, and ToolSize takes that as the sign to search
    // the tool primitives.
    CGraphicPlacer(CLayer& layer, const TPt<int>& at, int rotation, bool mirror, bool invert, CNCToolTable* tools)
        : m_layer(layer), m_at(at), m_rotation(rotation), m_mirror(mirror), m_invert(invert),
          m_tools(layer.IsNCLayer() ? (tools ? tools : layer.GetNCToolTable()) : nullptr)
    {
    }

    bool Run(const tagADPRIM* prims)
    {
        // Without a table no size can be turned into a tool number, so the run stops before adding
        // anything. This is the one way to get false; an empty list gives true.
        if (m_layer.IsNCLayer() && !m_tools)
            return false;
        for (const tagADPRIM* p = prims; p; p = p->next) {
            switch (p->type) {
            case ADP_CIRCLE:
                Circle(*static_cast<const tagADCIRCLE*>(p));
                break;
            case ADP_LINE:
                // Line returns the last primitive it used up, and the loop's own step moves on
                // from there, past the two caps if they were consumed.
                p = Line(*static_cast<const tagADLINE*>(p));
                break;
            case ADP_POLYGON:
                Polygon(*static_cast<const tagADPOLYGON*>(p));
                break;
            case ADP_ARC:
                Arc(*static_cast<const tagADARC*>(p));
                break;
            case ADP_TOOL:
                // The list is read once, so a tool primitive has to come before those that use it;
                // until then they get their fallback size. An NC layer takes sizes from its table
                // instead.
                if (!m_layer.IsNCLayer())
                    m_seen.push_back(*static_cast<const tagADTOOL*>(p));
                break;
            default:
                break;
            }
        }
        return true;
    }

private:
    TPt<int> Place(int x, int y) const { return PlacePoint(x, y, m_rotation, m_mirror, m_at); }
    uint32_t Flags(const tagADPOLARITY& p) const
    {
        // Zero exposure means clear, and invert swaps the two. ExplodeCustoms passes the source's
        // own clear state as invert, so the exposed parts of a clear flash come out clear and its
        // unexposed parts do not.
        const bool clear = m_invert ? p.exposure != 0 : p.exposure == 0;
        return clear ? static_cast<uint32_t>(IF_CLEAR) : 0u;
    }
    // The tool's size in the layer's table, else among the tool primitives met, else the default.
    int ToolSize(int tool, int fallback) const
    {
        // With a table the search ends there: a missing tool gives the fallback.
        if (m_tools) {
            const CNCTool* t = m_tools->FindTool(tool);
            return t ? t->size : fallback;
        }
        // When a number was met twice, the first size counts.
        for (const tagADTOOL& t : m_seen)
            if (t.number == tool)
                return t.size;
        return fallback;
    }
    // A user D-code holding a round of the size, marked as made for strokes; -1 when none is free.
    int Round(int size) const
    {
        CApertureList* list = m_layer.GetApertureList();
        if (!list)
            return -1;
        const int d = list->FindOrAddRound(size, true);
        if (d < 0)
            return -1;
        if (CAperture* ap = list->GetAt(d))
            ap->SetFlag(AP_FLAG_POLYDRAW);
        return d;
    }
    // Flash, Draw and StrokeArc each fetch a D-code for the round first and add nothing when there
    // is none. Run still returns true in that case.
    void Flash(int size, const TPt<int>& p, uint32_t flags)
    {
        const int d = Round(size);
        if (d >= 0)
            m_layer.AddFlash(p, d, flags, 0, 0, true);
    }
    void Draw(int size, const TPt<int>& a, const TPt<int>& b, uint32_t flags)
    {
        const int d = Round(size);
        if (d >= 0)
            m_layer.AddDraw(a, b, d, flags, 0, 0, true);
    }
    void StrokeArc(int size, const TPt<int>& c, const TPt<int>& s, const TPt<int>& e, bool cw, uint32_t flags)
    {
        const int d = Round(size);
        // AddArc takes start, centre, end, while this method and MillArc take centre, start, end.
        if (d >= 0)
            m_layer.AddArc(s, c, e, cw, d, flags, 0, 0, true);
    }
    // Returns the first path in slot order that has this tool and ends exactly at the point. A
    // path that merely starts there does not match. The whole layer is searched, so paths left by
    // earlier graphics on it can be continued too.
    CDbMillPath* MillPathEndingAt(int tool, const TPt<int>& p)
    {
        for (int64_t i = 0, n = m_layer.GetSlotCount(); i < n; ++i) {
            CItemSlot* slot = m_layer.GetSlot(i);
            CDbItem* item = slot && slot->HasLiveItem() ? slot->item : nullptr;
            if (!item || item->GetType() != ITEM_MILL_PATH || item->GetTool() != tool)
                continue;
            auto* path = dynamic_cast<CDbMillPath*>(item);
            if (path && path->GetPathEndPoint() == p)
                return path;
        }
        return nullptr;
    }
    // Lines of one tool are chained in list order: (0,0)-(10,0) followed by (10,0)-(10,10) makes
    // one path, while the same two lines in reverse order make two.
    void MillLine(int tool, const TPt<int>& a, const TPt<int>& b)
    {
        if (CDbMillPath* path = MillPathEndingAt(tool, a)) {
            path->AddLine(a, b, false);
            return;
        }
        CDbMillPath path(a, b, tool);
        m_layer.AddItem(&path, SLOT_INDEXED, true, false);
    }
    // Joined by its start point through the same search as lines, so lines and arcs of a tool can
    // share one path.
    void MillArc(int tool, const TPt<int>& c, const TPt<int>& s, const TPt<int>& e, bool cw)
    {
        if (CDbMillPath* path = MillPathEndingAt(tool, s)) {
            path->AddArc(s, c, e, cw, false);
            return;
        }
        CDbMillPath path(s, c, e, cw, tool);
        m_layer.AddItem(&path, SLOT_INDEXED, true, false);
    }
    void AddOutline(const std::vector<TPt<int>>& pts, uint32_t flags)
    {
        const int d = Round(kOutlineRound);
        // Fewer than three points enclose no area, so no polygon is made.
        if (d < 0 || pts.size() < 3)
            return;
        auto outline = std::make_unique<CPolygon>();
        for (const TPt<int>& p : pts)
            outline->AddCrn(CPolyCrn(p, false, false));
        outline->Close(true);
        CDbPoly poly(std::move(outline));
        poly.SetDCode(d);
        poly.SetFlag(flags, true);
        m_layer.AddItem(&poly, SLOT_INDEXED, true, false);
    }

    void Circle(const tagADCIRCLE& c)
    {
        const uint32_t code = c.Code();
        // Circles with this code produce no item on either kind of layer.
        if (code == ADM_GROUP_CAP)
            return;
        const TPt<int> p = Place(c.x, c.y);
        const uint32_t flags = Flags(c);
        // The offset from the base is the tool number: ADM_TOOL + 7 is tool 7. Both bounds are
        // excluded, so ADM_TOOL itself names no tool and is treated as a plain circle.
        if (code > ADM_TOOL && code < ADM_SLOT) {
            const int tool = static_cast<int>(code - ADM_TOOL);
            if (m_layer.IsNCLayer())
                m_layer.AddDrill(p, tool, -1, flags, 0, 0, true);
            else
                Flash(ToolSize(tool, c.diameter), p, flags);
            return;
        }
        if (m_layer.IsNCLayer()) {
            // A circle without a tool code is drilled by diameter, which may add a tool to the
            // table. If none can be added, the circle is left out.
            const int tool = ToolNumberForSize(*m_tools, c.diameter);
            if (tool > 0)
                m_layer.AddDrill(p, tool, -1, flags, 0, 0, true);
        } else {
            Flash(c.diameter, p, flags);
        }
    }

    // The primitive the scan goes on after: a consumed cap circle when there is one.
    const tagADPRIM* Line(const tagADLINE& l)
    {
        const uint32_t code = l.Code();
        const TPt<int> a = Place(l.x1, l.y1), b = Place(l.x2, l.y2);
        const uint32_t flags = Flags(l);
        // Slot codes have room for tools 1 to 999; ADM_SLOT + 1000 is already outside.
        const bool slot = code > ADM_SLOT && code < ADM_SLOT + 1000;
        const bool mill = code > ADM_MILL && code < ADM_DRILLCIRC;
        if (slot || mill) {
            const int tool = static_cast<int>(code - (slot ? ADM_SLOT : ADM_MILL));
            if (m_layer.IsNCLayer()) {
                if (slot)
                    m_layer.AddSlot(a, b, tool, -1, flags, 0, 0, true);
                else
                    MillLine(tool, a, b);
            } else {
                Draw(ToolSize(tool, l.width), a, b, flags);
            }
            // Circles behind a line with a tool code are not taken as its caps; the scan handles
            // them on their own turn.
            return &l;
        }
        if (m_layer.IsNCLayer()) {
            const int tool = ToolNumberForSize(*m_tools, l.width);
            if (tool > 0)
                MillLine(tool, a, b);
            return &l;
        }
        const bool caps = LineHasEndCaps(l);
        // A draw with a round has round ends already, so one item stands for the line and both
        // caps.
        if (caps || code == ADM_ROUND_ENDS) {
            Draw(l.width, a, b, flags);
            // The caps are skipped only when they were the reason for the draw. Under
            // ADM_ROUND_ENDS the circles that follow are primitives of their own and still get
            // placed. LineHasEndCaps has made sure that both pointers exist.
            return caps && code != ADM_ROUND_ENDS ? l.next->next : &l;
        }
        ADPoint corners[4];
        l.GetOutline(corners);
        std::vector<TPt<int>> pts;
        for (const ADPoint& c : corners)
            pts.push_back(Place(c.x, c.y));
        // Repeats the first corner, so five points go to AddOutline and the last meets the first.
        pts.push_back(pts.front());
        AddOutline(pts, flags);
        return &l;
    }

    void Polygon(const tagADPOLYGON& poly)
    {
        // Polygons are made on layers other than NC ones only.
        if (m_layer.IsNCLayer())
            return;
        std::vector<TPt<int>> pts;
        // Up to n + 1 points are read, five for an n of 4; the second bound stops at the end of a
        // shorter vector.
        for (int i = 0; i <= poly.n && i < static_cast<int>(poly.pts.size()); ++i)
            pts.push_back(Place(poly.pts[static_cast<std::size_t>(i)].x, poly.pts[static_cast<std::size_t>(i)].y));
        AddOutline(pts, Flags(poly));
    }

    void Arc(const tagADARC& arc)
    {
        const uint32_t code = arc.Code();
        const TPt<int> c = Place(arc.cx, arc.cy), s = Place(arc.sx, arc.sy), e = Place(arc.ex, arc.ey);
        // A negative sweep runs clockwise; a mirror turns the direction round.
        const bool cw = (arc.sweep < 0) != m_mirror;
        const uint32_t flags = Flags(arc);
        // Codes above ADM_MILL name a tool that mills along the arc, while those above
        // ADM_DRILLCIRC, handled next, name one that drills round it. Other layers stroke both
        // with the tool's size.
        if (code > ADM_MILL && code < ADM_DRILLCIRC) {
            const int tool = static_cast<int>(code - ADM_MILL);
            if (m_layer.IsNCLayer())
                MillArc(tool, c, s, e, cw);
            else
                StrokeArc(ToolSize(tool, arc.width), c, s, e, cw, flags);
            return;
        }
        if (code > ADM_DRILLCIRC && code < ADM_GROUP_CAP) {
            const int tool = static_cast<int>(code - ADM_DRILLCIRC);
            const int size = ToolSize(tool, arc.width);
            // The radius passed is that of the stroke's outer edge: an arc of radius 100 with a
            // tool of size 20 gives 110. The start and end points are not passed on.
            if (m_layer.IsNCLayer())
                m_layer.AddDrilledCircle(c, arc.radius + size / 2, tool, -1, flags, 0, 0, true);
            else
                StrokeArc(size, c, s, e, cw, flags);
            return;
        }
        if (m_layer.IsNCLayer()) {
            const int tool = ToolNumberForSize(*m_tools, arc.width);
            if (tool > 0)
                MillArc(tool, c, s, e, cw);
        } else {
            StrokeArc(arc.width, c, s, e, cw, flags);
        }
    }

    // Held by reference, so the layer must outlive the placer.
    CLayer& m_layer;
    TPt<int> m_at;
    int m_rotation;
    bool m_mirror;
    bool m_invert;
    CNCToolTable* m_tools;
    // Tool primitives copied in the order met; stays empty on an NC layer.
    std::vector<tagADTOOL> m_seen;
};

}  // namespace

void PrepareExplodeLayer(CLayer& temp, const CLayer& like)
{
    // The type is set before Init, so the layer is already of the right kind when Init runs.
    temp.Type = like.Type;
    temp.flags |= LF_REDLINE;  // no redline layer for the temporary one
    temp.Init(false);
    // The flag is needed during Init alone. A layer that carried it before the call loses it too.
    temp.flags &= ~LF_REDLINE;
}

bool AddGraphic(CLayer& layer, const TPt<int>& at, const tagADPRIM* prims, int rotation, bool mirror, bool invert,
                CNCToolTable* tools)
{
    return CGraphicPlacer(layer, at, rotation, mirror, invert, tools).Run(prims);
}

bool AddCustomGraphic(CLayer& layer, const CCustomAp& definition, const TPt<int>& at, int rotation, bool mirror,
                      bool invert)
{
    // Init runs only on a layer without storage, so items already placed stay.
    if (!layer.HasStorage())
        layer.Init(false);
    // A definition without a graphic is passed as an empty list and adds nothing. No tool table is
    // given, so an NC layer uses its own.
    return AddGraphic(layer, at, definition.graphic ? definition.graphic->Head() : nullptr, rotation, mirror, invert);
}

// Explodes in three stages: the sources are collected, their graphics are built on a temporary
// layer, and the result is copied back. On an NC layer the sources are drills and dcodes holds
// tool numbers; elsewhere they are flashes and it holds D-codes. Returns the number of sources
// exploded, not of items made.
int ExplodeCustoms(CLayer& layer, const std::vector<int>& dcodes, bool all, bool deleteSources, bool replaceLayer)
{
    if (!layer.HasStorage())
        return 0;
    const bool nc = layer.IsNCLayer();
    CLayer temp(LF_TEMPORARY, layer.GetOwner(), 0);
    PrepareExplodeLayer(temp, layer);
    auto wanted = [&](int value) { return all || std::find(dcodes.begin(), dcodes.end(), value) != dcodes.end(); };
    CNCToolTable* tools = nc ? layer.GetNCToolTable() : nullptr;
    CApertureList* apertures = layer.GetApertureList();
    // Collected before the loop below deletes from the layer, so deletions can't disturb the slot
    // scan.
    std::vector<CDbItem*> sources;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        CDbItem* item = slot && slot->HasLiveItem() ? slot->item : nullptr;
        if (!item)
            continue;
        if (nc ? item->GetType() == ITEM_DRILL && wanted(item->GetTool())
               : item->GetType() == ITEM_FLASH && wanted(item->GetDCodeValue()))
            sources.push_back(item);
    }
    if (nc && !tools)
        return 0;
    int count = 0;
    for (CDbItem* item : sources) {
        const CCustomAp* def = nullptr;
        int rotation = 0;
        bool mirror = false;
        // A tool's pattern is placed unturned and unmirrored; only apertures bring a rotation and
        // a mirror.
        if (nc) {
            const CNCTool* tool = tools->FindTool(item->GetTool());
            def = tool ? tool->pattern : nullptr;
        } else {
            const CAperture* ap = apertures ? apertures->GetAt(item->GetDCodeValue()) : nullptr;
            const auto* custom = dynamic_cast<const CApCustom*>(ap);
            def = custom ? custom->GetCustomAp() : nullptr;
            if (ap) {
                rotation = ap->GetRotation();
                mirror = ap->IsMirrored();
            }
        }
        // A source without a usable definition is neither counted nor deleted here; it goes only
        // if replaceLayer clears the layer.
        if (!def || !def->graphic)
            continue;
        // The source layer's tool table is passed along, so tool numbers found or added here hold
        // when the items are copied back to that layer.
        if (!AddGraphic(temp, item->GetLocation(), def->graphic->Head(), rotation, mirror, item->IsClear(), tools))
            break;
        // Must follow AddGraphic, whose arguments read the item's location and polarity.
        if (deleteSources)
            layer.DeleteItem(item, true, false, false);
        ++count;
    }
    // Has to wait until the loop is done, since sources points at items of this layer. Items that
    // were not exploded go as well, so with a count of 0 the layer ends up empty.
    if (replaceLayer) {
        layer.Clear(true);
        layer.Init(false);
    }
    AddItemsFrom(layer, temp);
    temp.Clear(true);
    return count;
}

// Copies the live items in slot order and leaves the other layer unchanged. It stops at the first
// item the layer refuses; those added before it stay.
bool AddItemsFrom(CLayer& layer, const CLayer& other)
{
    for (int64_t i = 0, n = other.GetSlotCount(); i < n; ++i) {
        CItemSlot* s = other.GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        std::unique_ptr<CDbItem> copy(s->item->Clone());
        // The copy keeps its slot state except for the selection, so it arrives unselected. The
        // clone stays owned by the local pointer and is freed at the end of each turn.
        if (!layer.AddItem(copy.get(), s->state & SLOT_STATE_MASK & ~SLOT_SELECTED, true, false))
            return false;
    }
    return true;
}
