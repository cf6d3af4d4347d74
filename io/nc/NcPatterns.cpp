// Pattern tools: the shape of a layer's NC items, its variants, and the items back from a hit;
// the pattern recording of the Excellon reader (M25/M01/M02/M08) and of the Sieb & Meyer blocks.
#include "io/nc/NcPatterns.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "io/nc/NcImport.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Sums and differences of two int coordinates can leave the int range; they are formed in long
// long and held at the nearest limit here instead of wrapping round.
int ClampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// Direction of a vector in tenths of a degree, 0 to 3599, counter-clockwise from the x axis.
// Straight down (0, -1) gives -900 from atan2 and so 2700.
int AngleTenths(long long dx, long long dy)
{
    // A point on its own centre has no direction; 0 is given for it.
    if (dx == 0 && dy == 0)
        return 0;
    double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 1800.0 / std::numbers::pi;
    if (a < 0)
        a += 3600;
    // The remainder matters for angles just below a full turn: 3599.7 rounds to 3600 and must come
    // out as 0.
    return static_cast<int>(std::lround(a)) % 3600;
}

// Start angle and signed sweep (counter-clockwise positive) from the arc's points.
void SetArcAngles(tagADARC& a, bool cw)
{
    // The sweep is first taken as a positive amount in the direction of travel and gets its sign
    // at the end. From 0 to 900 it is 900 counter-clockwise, but clockwise 0 - 900 = -900 becomes
    // 2700 and is stored as -2700.
    const int s = AngleTenths(a.sx - a.cx, a.sy - a.cy);
    const int e = AngleTenths(a.ex - a.cx, a.ey - a.cy);
    int sweep = cw ? s - e : e - s;
    // Equal start and end angles give 0 and thus 3600, a full circle. Mill circles depend on this,
    // as they are passed with one point for both ends.
    if (sweep <= 0)
        sweep += 3600;
    a.startAngle = s;
    a.sweep = cw ? -sweep : sweep;
    a.radius = ClampInt(std::llround(std::hypot(double(a.sx) - a.cx, double(a.sy) - a.cy)));
}

// A drill hit as a circle. Its code is a base plus the tool number, from which ToolOf later gets
// both the kind of item and the tool.
tagADPRIM* Circle(int tool, int size, long long x, long long y)
{
    auto* c = new tagADCIRCLE;
    c->diameter = size;
    c->x = ClampInt(x);
    c->y = ClampInt(y);
    c->SetCode(kPatternDrillHit + static_cast<unsigned>(tool));
    return c;
}

// The base tells the two uses of a line apart: kPatternDrilledLine comes back from AddPatternItems
// as a slot, kPatternMilled as part of a rout.
tagADPRIM* Line(unsigned base, int tool, int size, long long x1, long long y1, long long x2, long long y2)
{
    auto* l = new tagADLINE;
    l->width = size;
    l->x1 = ClampInt(x1), l->y1 = ClampInt(y1), l->x2 = ClampInt(x2), l->y2 = ClampInt(y2);
    l->SetCode(base + static_cast<unsigned>(tool));
    return l;
}

// A milled arc with its points taken relative to o. The angles are worked out after the shift,
// which does not alter them, since they depend on differences from the centre.
tagADPRIM* Arc(int tool, int size, const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool cw, const TPt<int>& o)
{
    auto* a = new tagADARC;
    a->width = size;
    a->sx = s.x - o.x, a->sy = s.y - o.y;
    a->cx = c.x - o.x, a->cy = c.y - o.y;
    a->ex = e.x - o.x, a->ey = e.y - o.y;
    SetArcAngles(*a, cw);
    a->SetCode(kPatternMilled + static_cast<unsigned>(tool));
    return a;
}

// Undoes the base + tool coding. Each base owns 1000 codes, so base + 5 gives tool 5, while a code
// of another base gives -1; callers try the bases in turn by this.
int ToolOf(unsigned code, unsigned base) { return code >= base && code < base + 1000 ? int(code - base) : -1; }

}  // namespace

// Walks the layer's slots and appends one or more primitives for each NC item, relative to o. The
// caller owns the result.
CGraphic* PatternGraphicFromLayer(const CLayer& layer, const CNCToolTable& table, const TPt<int>& o)
{
    if (!layer.HasStorage())
        return nullptr;
    auto graphic = std::make_unique<CGraphic>();
    // A tool number missing from the table still gets drawn, with 2540 as its size, so the item is
    // not lost from the shape.
    auto sizeOf = [&](int t) {
        const CNCTool* tool = table.FindTool(t);
        return tool ? tool->size : 2540;
    };
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (!slot || !slot->item || slot->IsDeleted() || !slot->item->IsNC())
            continue;
        const CDbItem& item = *slot->item;
        const int t = item.GetTool();
        // A number above 999 would run into the code range after its base and could not be read
        // back by ToolOf, so such items are left out.
        if (t < 0 || t > 999)
            continue;
        const int size = sizeOf(t);
        switch (item.GetType()) {
        case ITEM_DRILL: {
            const TPt<int> p = item.GetLocation();
            const CNCTool* tool = table.FindTool(t);
            // The hit of a pattern tool is replaced by copies of that tool's primitives, moved to
            // the hit. They keep the codes of the tools inside, so the new shape does not refer to
            // the nested pattern tool.
            if (tool && tool->isPatternTool && tool->pattern && tool->pattern->graphic) {
                for (const tagADPRIM* q = tool->pattern->graphic->Head(); q; q = q->next) {
                    tagADPRIM* copy = q->Clone();
                    // The copy has to stand alone: with a link into the source chain, the
                    // temporary graphic would take in primitives that belong to the other tool.
                    copy->next = nullptr;
                    CGraphic one(copy);
                    one.Offset(p.x - o.x, p.y - o.y);
                    // Detach takes the primitive out of the temporary graphic before that is
                    // destroyed at the end of the loop body.
                    graphic->Append(one.Detach());
                }
            } else {
                graphic->Append(Circle(t, size, (long long)p.x - o.x, (long long)p.y - o.y));
            }
            break;
        }
        case ITEM_SLOT: {
            const auto& s = static_cast<const CDbSlot&>(item);
            const TLine<int> seg = s.GetSegment();
            graphic->Append(Line(kPatternDrilledLine, t, size, (long long)seg.p1.x - o.x, (long long)seg.p1.y - o.y,
                                 (long long)seg.p2.x - o.x, (long long)seg.p2.y - o.y));
            break;
        }
        // Drilled circles and texts are broken up into their single hits here, so they come back
        // from the shape as plain drill hits, not as circle or text items.
        case ITEM_DRILLED_CIRCLE:
        case ITEM_DRILLED_TEXT:
            for (const TPt<int>& p : DrillItemHits(item))
                graphic->Append(Circle(t, size, (long long)p.x - o.x, (long long)p.y - o.y));
            break;
        case ITEM_MILL_PATH: {
            const IMillRout* rout = static_cast<const CDbMillPath&>(item).GetPath();
            if (!rout)
                break;
            const std::vector<tagMILLMOVE> moves = rout->Moves();
            // A move holds its start point and the next move holds its end, so the last one yields
            // no segment: four moves give at most three primitives.
            for (size_t i = 0; i + 1 < moves.size(); ++i) {
                const tagMILLMOVE& m = moves[i];
                // Moves of other kinds do not cut and leave no trace in the shape; the next cut
                // then starts away from the last end, which makes AddPatternItems open a new path.
                if (m.kind != tagMILLMOVE::Plunge && m.kind != tagMILLMOVE::Cut)
                    continue;
                const TPt<int> e = moves[i + 1].pt;
                if (m.arc)
                    graphic->Append(Arc(t, size, m.pt, m.centre, e, m.cw, o));
                else
                    graphic->Append(Line(kPatternMilled, t, size, (long long)m.pt.x - o.x, (long long)m.pt.y - o.y,
                                         (long long)e.x - o.x, (long long)e.y - o.y));
            }
            break;
        }
        case ITEM_MILL_CIRCLE: {
            const auto& c = static_cast<const CDbMillCirc&>(item);
            const TPt<int> centre = c.GetLocation();
            const TPt<int> start = c.GetRoutStart();
            graphic->Append(Arc(t, size, start, centre, start, c.IsClockwise(), o));
            break;
        }
        default:
            break;
        }
    }
    // A layer can have slots and still draw nothing, for instance when its items are all deleted;
    // callers get null then, not an empty shape.
    if (!graphic->Head())
        return nullptr;
    // MakePatternTool derives the size of the pattern tool from the width and height set here.
    graphic->UpdateSize();
    return graphic.release();
}

// Takes one modifier at a time; a sum such as 3 matches no branch and leaves the point as it is.
// Swapping turns (3, 5) into (5, 3), mirroring x turns it into (-3, 5).
void TransformPoint(long long& x, long long& y, int modifier)
{
    if (modifier == kPatternSwapXY)
        std::swap(x, y);
    else if (modifier == kPatternMirrorX)
        x = -x;
    else if (modifier == kPatternMirrorY)
        y = -y;
}

// Changes the shape in place about its own origin. Tool codes stay, so a variant still stands for
// the same tools.
void TransformPattern(CGraphic& graphic, int modifier)
{
    // The detour over long long lets INT_MIN be negated; the result is then held at INT_MAX.
    auto tp = [&](int& x, int& y) {
        long long a = x, b = y;
        TransformPoint(a, b, modifier);
        x = ClampInt(a), y = ClampInt(b);
    };
    for (tagADPRIM* p = graphic.Head(); p; p = p->next) {
        switch (p->type) {
        case ADP_CIRCLE: {
            auto* c = static_cast<tagADCIRCLE*>(p);
            tp(c->x, c->y);
            break;
        }
        case ADP_LINE: {
            auto* l = static_cast<tagADLINE*>(p);
            tp(l->x1, l->y1);
            tp(l->x2, l->y2);
            break;
        }
        case ADP_ARC: {
            auto* a = static_cast<tagADARC*>(p);
            // The direction is kept in the sign of the sweep, which SetArcAngles overwrites, so it
            // is read before the points are changed.
            const bool cw = a->sweep < 0;
            tp(a->sx, a->sy);
            tp(a->cx, a->cy);
            tp(a->ex, a->ey);
            // Every one of the three reflects, so the direction turns.
            SetArcAngles(*a, !cw);
            break;
        }
        default:
            break;
        }
    }
    // Swapping the axes exchanges width and height, and RepeatPattern sizes the variant's tool
    // from them.
    graphic.UpdateSize();
}

// Reads the shape back by primitive type and code: circles become hits, lines slots or rout cuts,
// arcs rout cuts. Milled primitives that follow on from each other are gathered into one path,
// which is added once it ends. Primitives with foreign codes are skipped.
bool AddPatternItems(CLayer& layer, const CNCToolTable& table, int patternTool, const TPt<int>& at, int plating)
{
    const CNCTool* tool = table.FindTool(patternTool);
    if (!tool || !tool->pattern || !tool->pattern->graphic)
        return false;
    std::unique_ptr<CDbMillPath> path;
    TPt<int> pathEnd;
    auto flush = [&] {
        if (path) {
            layer.SetPlating(path.get(), path->GetTool(), plating);
            layer.AddItem(path.get(), SLOT_INDEXED, false, false);
            path.reset();
        }
    };
    auto toPath = [&](int t, const TPt<int>& s) {
        // A path goes on only while the tool is the same and the new start equals the last end
        // exactly. Lines A-B and B-C of one tool give one path; a following D-E starts another.
        if (path && (path->GetTool() != t || pathEnd != s))
            flush();
        if (!path)
            path = std::make_unique<CDbMillPath>(t, 0, 0);
    };
    // The sum of the int location and the long long offset is formed in long long and clamped, so
    // a shape near the edge of the range does not wrap.
    auto pt = [&](long long x, long long y) { return TPt<int>(ClampInt(at.x + x), ClampInt(at.y + y)); };
    for (const tagADPRIM* p = tool->pattern->graphic->Head(); p; p = p->next) {
        const unsigned code = p->Code();
        if (p->type == ADP_CIRCLE) {
            const auto* c = static_cast<const tagADCIRCLE*>(p);
            const int t = ToolOf(code, kPatternDrillHit);
            if (t >= 0)
                layer.AddDrill(pt(c->x, c->y), t, plating, 0, 0, 0, false);
        } else if (p->type == ADP_LINE) {
            const auto* l = static_cast<const tagADLINE*>(p);
            int t = ToolOf(code, kPatternDrilledLine);
            if (t >= 0) {
                layer.AddSlot(pt(l->x1, l->y1), pt(l->x2, l->y2), t, plating, 0, 0, 0, false);
            } else if ((t = ToolOf(code, kPatternMilled)) >= 0) {
                toPath(t, pt(l->x1, l->y1));
                path->AddLine(pt(l->x1, l->y1), pt(l->x2, l->y2), false);
                pathEnd = pt(l->x2, l->y2);
            }
        } else if (p->type == ADP_ARC) {
            const auto* a = static_cast<const tagADARC*>(p);
            const int t = ToolOf(code, kPatternMilled);
            if (t >= 0) {
                toPath(t, pt(a->sx, a->sy));
                // A negative sweep means clockwise. Mirroring has already turned that sign, so the
                // arc comes out right for variants too.
                path->AddArc(pt(a->sx, a->sy), pt(a->cx, a->cy), pt(a->ex, a->ey), a->sweep < 0, false);
                pathEnd = pt(a->ex, a->ey);
            }
        }
    }
    // Paths are added when a later one begins, so the last one still waits here and would be lost
    // without this call.
    flush();
    return true;
}

// ---------------------------------------------------------------------------------------
// the reader's pattern recording

void CNCImport::BeginPattern()
{
    // If a recording is still taking items, what it holds goes to the destination first, because
    // the next step replaces its layer.
    if (m_patternLayer && m_target == m_patternLayer.get())
        FlushPatternLayer();
    m_patternLayer = std::make_unique<CLayer>(LF_TEMPORARY, m_destination.GetOwner(), 0);
    m_patternLayer->Init(false);
    m_patternLayer->Type = LT_NC;
    // The recording layer shares the destination's tool table, so tool numbers mean the same in
    // both and items can move across unchanged.
    if (INcToolTable* table = m_destination.GetToolTableEntry())
        m_patternLayer->SetNCToolTable(table);
    if (CNCToolTable* table = m_destination.GetNCToolTable())
        table->SetPatternLevel(INT_MAX);
    m_target = m_patternLayer.get();
}

void CNCImport::FlushPatternLayer()
{
    if (!m_patternLayer)
        return;
    // From here new items go straight to the destination. The recording layer made below stays in
    // reserve until it is made the target again.
    m_target = &m_destination;
    // The shift of the zero point is the offset that applies to the whole layer; it is asked for
    // once and given to every copied item.
    const TPt<int> shift = Shifted(0, 0);
    CLayer& from = *m_patternLayer;
    if (from.HasStorage())
        for (int64_t k = 0, n = from.GetSlotCount(); k < n; ++k) {
            CItemSlot* slot = from.GetSlot(k);
            if (!slot || !slot->item || slot->IsDeleted())
                continue;
            std::unique_ptr<CDbItem> copy(slot->item->Clone());
            if (!copy)
                continue;
            if (shift.x != 0 || shift.y != 0)
                copy->Offset(shift);
            m_destination.AddItem(copy.get(), SLOT_INDEXED, false, false);
        }
    // The recording layer is emptied by making it anew.
    m_patternLayer = std::make_unique<CLayer>(LF_TEMPORARY, m_destination.GetOwner(), 0);
    m_patternLayer->Init(false);
    m_patternLayer->Type = LT_NC;
    if (INcToolTable* table = m_destination.GetToolTableEntry())
        m_patternLayer->SetNCToolTable(table);
}

int CNCImport::MakePatternTool(CLayer& layer, CNCToolTable& table, TPt<int>& origin, int level, const char* name)
{
    // Makes the layer's items into a new pattern tool and returns its number, or -1. The origin
    // comes back as the centre of the shape, which is where a hit must be placed to reproduce the
    // items where they were.
    if (layer.IsEmpty(true))
        return -1;
    // The origin is the centre of what the items cover (tool sizes included).
    std::unique_ptr<CGraphic> graphic(PatternGraphicFromLayer(layer, table, TPt<int>(0, 0)));
    if (!graphic)
        return -1;
    // The shape is built twice: about (0, 0) to find its extents, then about their centre. Hits at
    // x 1000 (size 200) and 3000 (size 600) reach from 900 to 3300, so the centre is 2100 and the
    // circles lie at -1100 and 900.
    ADBox box = ADBox::Empty();
    for (const tagADPRIM* p = graphic->Head(); p; p = p->next)
        box.Union(p->GetExtents());
    origin = TPt<int>(static_cast<int>((static_cast<long long>(box.x1) + box.x2) / 2),
                      static_cast<int>((static_cast<long long>(box.y1) + box.y2) / 2));
    graphic.reset(PatternGraphicFromLayer(layer, table, origin));
    const int number = table.GetFreePatternToolNumber();
    if (number < 0) {
        AddLogLine("No free pattern tool number is left.", LOG_WARNING);
        return -1;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%.60s_%02d", name, NextPatternNameNumber());
    auto custom = std::make_unique<CCustomAp>();
    custom->name = text;
    // Has to be read before the graphic is released to the custom aperture on the next line. The
    // tool gets the longer side as its size, and at least 1.
    const int size = std::max(graphic->width, graphic->height);
    custom->SetGraphic(graphic.release());
    CNCTool* tool = table.AddSimpleTool(number, NC_TOOL_DRILL, std::max(size, 1), NC_USAGE_BOTH, 0);
    if (!tool)
        return -1;
    tool->SetPattern(custom.release());
    tool->isPatternTool = true;
    tool->patternLevel = level;
    return number;
}

void CNCImport::ExplodePatternHits(CLayer& layer)
{
    CNCToolTable* table = layer.GetNCToolTable();
    if (!table || !layer.HasStorage())
        return;
    // The count is fixed before the loop, so items appended while hits are exploded do not
    // lengthen it. One pass is enough, as a shape already holds nested patterns broken up.
    const int64_t n = layer.GetSlotCount();
    for (int64_t k = 0; k < n; ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (!slot || !slot->item || slot->IsDeleted() || slot->item->GetType() != ITEM_DRILL)
            continue;
        const CNCTool* tool = table->FindTool(slot->item->GetTool());
        if (!tool || !tool->isPatternTool)
            continue;
        // Location and number are copied out first, because the item is not to be read after its
        // deletion.
        const TPt<int> at = slot->item->GetLocation();
        const int number = tool->number;
        layer.DeleteItem(slot->item, false, false, true);
        AddPatternItems(layer, *table, number, at, PlatingRequest());
    }
}

void CNCImport::EndOfPattern()
{
    // The lines below use the layer without another check and depend on Abort not returning.
    if (!m_patternLayer)
        Abort("Missing Start of Pattern command!");
    m_pendingStop = m_pendingMessage = false;
    m_pendingText.clear();
    CNCToolTable* table = m_destination.GetNCToolTable();
    if (!table)
        return;
    if (m_patternDepth > 1) {
        // Inner patterns are turned back into their items before their tools are removed:
        // exploding needs the shapes that those tools carry.
        ExplodePatternHits(*m_patternLayer);
        table->RemovePatternToolsBelowLevel(m_patternDepth);
    }
    TPt<int> place(static_cast<int>(m_placeX), static_cast<int>(m_placeY));
    const int tool = MakePatternTool(*m_patternLayer, *table, place, m_patternDepth, "NCPat");
    m_placeX = place.x, m_placeY = place.y;
    m_patternTool = m_basePatternTool = tool;
    // With no tool made, the recording layer stays as it is, and RepeatPattern does nothing
    // because m_patternTool is negative.
    if (tool < 0)
        return;
    // The centre is kept as the fixed origin for all repeats, and the sum of steps starts again.
    // The variants were made from the previous base tool and must go with it.
    m_originX = m_placeX, m_originY = m_placeY;
    m_accX = m_accY = 0;
    m_variants.clear();
    m_patternLayer = std::make_unique<CLayer>(LF_TEMPORARY, m_destination.GetOwner(), 0);
    m_patternLayer->Init(false);
    m_patternLayer->Type = LT_NC;
    if (INcToolTable* entry = m_destination.GetToolTableEntry())
        m_patternLayer->SetNCToolTable(entry);
    m_target = m_patternLayer.get();
    // The recorded items are replaced by one hit of the new tool. It lies in the fresh recording
    // layer, so an enclosing pattern can take it in with the rest.
    AddDrillAt(*m_target, TPt<int>(static_cast<int>(m_placeX), static_cast<int>(m_placeY)), tool);
}

void CNCImport::RepeatPattern()
{
    if (m_patternTool < 0 || Rest().size() <= m_tokLen)
        return;
    CNCToolTable* table = m_destination.GetNCToolTable();
    if (!table)
        return;
    long long ox = 0, oy = 0;
    bool hx = false, hy = false;
    ParseXY(ox, oy, hx, hy, Rest());
    // An axis that is not given does not move; what ParseXY left in it is not used as a step.
    if (!hx)
        ox = 0;
    if (!hy)
        oy = 0;
    std::array<int, 3> slots{};
    int used = 0;
    const std::string line = m_line;
    while (NextToken()) {
        if (m_letter == 'X' || m_letter == 'Y')
            continue;
        const int mod = m_letter == 'M' && m_number == 70 ? kPatternSwapXY
            : m_letter == 'M' && m_number == 80           ? kPatternMirrorX
            : m_letter == 'M' && m_number == 90           ? kPatternMirrorY
                                                          : 0;
        // Three modifiers fit; a fourth, or any other code, is reported and skipped while the rest
        // of the line still counts.
        if (mod == 0 || used == 3) {
            Reported(kNcUnexpected, "Unexpected data: %s\n", line);
            continue;
        }
        slots[static_cast<size_t>(used++)] = mod;
    }
    // Descending order puts mirroring before the swap and makes the key independent of the order
    // in the line: M70M80 and M80M70 both give {2, 1, 0}. Applied to (3, 5), that is (-3, 5) and
    // then (5, -3).
    std::sort(slots.begin(), slots.end(), std::greater<int>());
    // Without modifiers the base tool returns, even after a variant, and the place is rebuilt from
    // the origin plus the steps made so far.
    if (used == 0) {
        m_patternTool = m_basePatternTool;
        m_placeX = m_originX + m_accX, m_placeY = m_originY + m_accY;
    } else {
        const auto cached =
            std::find_if(m_variants.begin(), m_variants.end(), [&](const tagVARIANT& v) { return v.modifiers == slots; });
        if (cached != m_variants.end()) {
            m_patternTool = cached->tool;
            m_placeX = cached->a + m_accX, m_placeY = cached->b + m_accY;
        } else {
            const CNCTool* base = table->FindTool(m_basePatternTool);
            if (!base || !base->pattern || !base->pattern->graphic)
                return;
            auto copy = std::make_unique<CCustomAp>(*base->pattern);
            char name[32];
            std::snprintf(name, sizeof name, "NCPat_%02d", NextPatternNameNumber());
            copy->name = name;
            long long a = m_originX, b = m_originY;
            // The shape is stored about its centre, so the centre itself has to be transformed as
            // well: a pattern at (2000, 500) mirrored by M80 belongs at (-2000, 500).
            for (int s : slots)
                if (s) {
                    TransformPattern(*copy->graphic, s);
                    TransformPoint(a, b, s);
                }
            const int number = table->GetFreePatternToolNumber();
            if (number < 0)
                return;
            const int size = std::max(copy->graphic->width, copy->graphic->height);
            CNCTool* tool = table->AddSimpleTool(number, NC_TOOL_DRILL, std::max(size, 1), NC_USAGE_BOTH, 0);
            tool->SetPattern(copy.release());
            tool->isPatternTool = true;
            tool->patternLevel = base->patternLevel;
            // A variant past the limit still works for this command, but the next use of the same
            // modifiers builds another tool. The warning is given once.
            if (static_cast<int>(m_variants.size()) < kNcMaxVariants) {
                m_variants.push_back({number, slots, a, b});
            } else if (!m_variantsLogged) {
                m_variantsLogged = true;
                AddLogLine("More than " + std::to_string(kNcMaxVariants) +
                               " pattern variants; later ones are not kept.",
                           LOG_WARNING);
            }
            m_patternTool = number;
            m_placeX = a + m_accX, m_placeY = b + m_accY;
        }
    }
    // With the decrement set, the count includes the pattern already placed: 4 gives three more
    // hits. A count of 1 still gives one.
    int n = m_repeat;
    if (n > 1 && m_format.rnM02Decrement)
        n -= 1;
    for (int k = 0; k < n; ++k) {
        // The steps are summed apart from the place, so that a later command with other modifiers
        // can start from its own origin plus the same progress. With a step of 1000 and three
        // repeats, the next command goes on from 3000.
        m_accX += ox, m_accY += oy;
        m_placeX += ox, m_placeY += oy;
        AddDrillAt(*m_target,
                   TPt<int>(static_cast<int>(std::clamp<long long>(m_placeX, INT_MIN, INT_MAX)),
                            static_cast<int>(std::clamp<long long>(m_placeY, INT_MIN, INT_MAX))),
                   m_patternTool);
    }
    // A repeat count holds for one command.
    m_repeat = 1;
}
