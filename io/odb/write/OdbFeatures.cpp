// The features files of a step, its user symbols and the symbol table they share.
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "core/Exceptions.h"
#include "geom/Polygon.h"
#include "io/odb/write/OdbExporter.h"
#include "io/odb/write/OdbFormat.h"
#include "io/odb/write/OdbSymbolNames.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItem.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"

namespace {

// At 2540 units to the mil, a tool size of 25400 units is 10 mils.
constexpr double kUnitsPerMil = 2540.0;

// Walks the slots in slot order and passes over empty slots and items that are not live.
// CollectSymbols and WriteFeatures both go through here, so symbols are collected from the same
// items that are later written, and the walk order decides the feature numbers.
template <class F>
void ForEachLive(const CLayer& layer, F each)
{
    if (!layer.HasStorage())
        return;
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
        const CItemSlot* slot = layer.GetSlot(k);
        if (slot && slot->item && slot->IsLive())
            each(*slot->item);
    }
}

// The one filter for both collecting symbols and writing records. A type added here also needs a
// case in the switch of WriteFeatures, or its items end up in m_skippedItems.
bool IsWritten(int type)
{
    switch (type) {
    case ITEM_FLASH:
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY:
    case ITEM_TEXT:
    case ITEM_DRILL:
    case ITEM_SLOT:
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT:
    case ITEM_MILL_PATH:
    case ITEM_MILL_CIRCLE:
        return true;
    default:
        return false;
    }
}

std::string FeatInch(int64_t units) { return OdbInch(units); }
std::string FeatPt(const TPt<int>& p) { return FeatInch(p.x) + " " + FeatInch(p.y); }

// Edges of an open or stroked polygon: each straight edge or arc once, from the first corner.
struct PolyEdge {
    // The centre has a meaning only when arc is set; straight edges leave it at its default.
    TPt<int> from, to, centre;
    bool arc = false;
    bool cw = false;
};

// An arc takes two corners: the arc corner holds the centre and the next corner the end. Corners
// A, arc C, B, D give an arc A to B about C and a line B to D. No closing edge is added, and a
// polygon of one corner or none gives no edges.
std::vector<PolyEdge> EdgesOf(const CPolygon& poly)
{
    std::vector<PolyEdge> out;
    bool havePoint = false;
    TPt<int> last;
    for (int i = 0; i < poly.GetCount(); ++i) {
        const CPolyCrn& c = poly.GetCrn(i);
        // An arc needs a point before it and a corner after it; otherwise the corner is taken as a
        // plain point, which also keeps GetCrn(i + 1) in range.
        if (c.IsArc() && havePoint && i + 1 < poly.GetCount()) {
            const CPolyCrn& end = poly.GetCrn(i + 1);
            out.push_back({last, end.Loc(), c.Loc(), true, c.IsCW()});
            last = end.Loc();
            // The end corner is used up with the arc. Visiting it again would add a line of zero
            // length from the end to itself.
            ++i;
            continue;
        }
        if (havePoint)
            out.push_back({last, c.Loc(), {}, false, false});
        last = c.Loc();
        havePoint = true;
    }
    return out;
}

// The area a stroke covers as surfaces, for an aperture a line or arc record cannot name (a line
// takes only a standard symbol); the polarity of each is the item's. Returns the records written,
// -1 when the polygon library could not make the area (nothing written then).
int WriteSweptArea(std::string& out, CDbItem& item, const char* polarity)
{
    std::vector<std::unique_ptr<CDbItem>> polys;
    // Both library steps are done before anything is appended to out, which is what lets the -1
    // return promise that nothing was written. Other exception types pass through to the caller.
    try {
        const std::unique_ptr<CZandroPolyList> area = ItemListToPolyList({&item}, true);
        PolyListToItems(polys, area.get());
    } catch (const CZandroException&) {
        return -1;
    }
    int records = 0;
    for (const auto& p : polys) {
        const auto* poly = dynamic_cast<const CDbPoly*>(p.get());
        // A polygon dropped here must not be counted, since the caller advances its feature number
        // by the returned count.
        if (!poly || !poly->GetOutline() || poly->GetOutline()->GetCount() < 3)
            continue;
        // The holes are borrowed pointers into the voids of the polygon, which polys keeps alive
        // until the function returns.
        std::vector<const CPolygon*> holes;
        if (const auto* voids = poly->GetVoids())
            for (const auto& v : *voids)
                holes.push_back(v.get());
        // A clear polygon in the result takes the opposite of the item's polarity: under P it is
        // written N, under N it is written P. A dark one keeps the item's.
        const bool dark = (*polarity == 'P') != poly->IsClear();
        out += CODBExporter::Surface(*poly->GetOutline(), holes, dark ? "P" : "N");
        ++records;
    }
    // Zero is a valid result, a stroke that covers nothing, and is kept apart from the -1 of a
    // failure.
    return records;
}

// The hit pattern a drill's tool drills instead of one hole; null for a plain tool.
const CGraphic* PatternOfDrill(const CDbItem& item)
{
    return item.GetType() == ITEM_DRILL ? NcItems().ToolPattern(item) : nullptr;
}

// The tool size of each primitive of a pattern that a drill or rout can make: a circle's
// diameter, a line's or arc's width.
template <typename F>
void ForEachPatternTool(const CGraphic& pattern, F&& each)
{
    // Other primitive types are passed over for collecting and writing alike, so each size
    // WriteFeatures looks up here has been offered to CollectSymbols too.
    for (const tagADPRIM* p = pattern.Head(); p; p = p->next) {
        if (p->type == ADP_CIRCLE)
            each(*p, static_cast<const tagADCIRCLE*>(p)->diameter);
        else if (p->type == ADP_LINE)
            each(*p, static_cast<const tagADLINE*>(p)->width);
        else if (p->type == ADP_ARC)
            each(*p, static_cast<const tagADARC*>(p)->width);
    }
}

}  // namespace

// Builds the symbol numbering of one step from the items of its layers, in order of first
// appearance. It has to run before WriteUserSymbols and WriteFeatures, which both read m_dcodes;
// the tables of the step before are cleared first.
void CODBExporter::CollectSymbols(const CLayerTable& table)
{
    m_dcodes.clear();
    m_dcodeIndex.clear();
    m_toolSizes.clear();
    m_toolIndex.clear();
    m_edaLayers.clear();
    for (int n : StepLayers(table)) {
        CLayer* layer = table.GetLayer(n);
        if (layer->IsEmpty(true))
            continue;
        // The layer is noted before its items are filtered, so it is listed even when none of them
        // is of a written type.
        m_edaLayers.push_back(n);
        ForEachLive(*layer, [&](CDbItem& item) {
            if (!IsWritten(item.GetType()))
                return;
            if (item.IsGerber()) {
                const int d = static_cast<CDbGerber&>(item).GetDCode();
                // The size before the push is the index the new D-code will get, and emplace
                // leaves a known one alone: D10, D11, D10 gives m_dcodes {10, 11} with indexes 0
                // and 1.
                if (m_dcodeIndex.emplace(d, static_cast<int>(m_dcodes.size())).second)
                    m_dcodes.push_back(d);
            } else if (item.IsNC()) {
                auto addTool = [&](int size) {
                    // A double works as an exact map key here because tsym in WriteFeatures
                    // repeats the same division on the same integer. Rounding on one side only
                    // would make the lookup miss.
                    const double mils = size / kUnitsPerMil;
                    if (m_toolIndex.emplace(mils, static_cast<int>(m_toolSizes.size())).second)
                        m_toolSizes.push_back(mils);
                };
                // A pattern drill adds the sizes of its primitives and not its own tool size,
                // because only the primitives are written as records.
                if (const CGraphic* pattern = PatternOfDrill(item))
                    ForEachPatternTool(*pattern, [&](const tagADPRIM&, int size) { addTool(size); });
                else
                    addTool(static_cast<CDbNC&>(item).GetToolSize());
            }
        });
    }
}

// Appends the symbol table and then the records of one layer. Each layer gets the table of the
// whole step, so a symbol number stands for the same D-code or tool size on all of them. The
// feature counter has to match the records written, because net entries keep it as their
// reference.
void CODBExporter::WriteFeatures(std::string& out, const CLayer& layer)
{
    CApertureList* list = layer.GetApertureList();
    int symbol = 0;
    for (int d : m_dcodes) {
        // A D-code without an aperture in this layer's list still gets its line; leaving it out
        // would shift the numbers of all symbols after it.
        CAperture* ap = list ? list->GetAperture(d) : nullptr;
        std::string name = OdbSymbolName(ap, d, m_userSymbolOffset);
        // When the name already belongs to another aperture number, the step count is appended, as
        // WriteUserSymbols does for the symbol's folder. Both build the suffix from
        // m_steps.size(), so with two steps listed both say "_2"; m_steps must not change between
        // the two calls.
        if (auto u = m_userSymbolNames.find(name); ap && NeedsOdbUserSymbol(ap) && u != m_userSymbolNames.end() &&
                                                   u->second != d + m_userSymbolOffset)
            name += "_" + std::to_string(m_steps.size());
        out += "$" + std::to_string(symbol++) + " " + name + "\n";
    }
    // Tool symbols continue the numbering after the D-codes: with three D-codes the first tool is
    // $3.
    for (double mils : m_toolSizes)
        out += "$" + std::to_string(symbol++) + " r" + OdbFixed(mils, 6) + "\n";
    if (layer.Type == LT_VSCORE)
        out += "@0 .vcut\n&0 YES\n";

    const int dcodeCount = static_cast<int>(m_dcodes.size());
    // The fallback -1 is for a D-code that CollectSymbols did not see.
    auto dsym = [&](int d) {
        auto it = m_dcodeIndex.find(d);
        return std::to_string(it == m_dcodeIndex.end() ? -1 : it->second);
    };
    // Tool indexes start at 0 in their own table, so the D-code count is added: with three
    // D-codes, tool index 1 is symbol 4.
    auto tsym = [&](int size) {
        auto it = m_toolIndex.find(size / kUnitsPerMil);
        return std::to_string(it == m_toolIndex.end() ? -1 : dcodeCount + it->second);
    };
    const bool registers = !layer.IsTemporary();
    auto userSymbol = [&](int d) {
        CAperture* ap = list ? list->GetAperture(d) : nullptr;
        return ap && NeedsOdbUserSymbol(ap);
    };
    // Number of the next record in this layer, from 0. Each branch below must add exactly as many
    // as it writes, or the net entries of later items point at the wrong features.
    int feature = 0;
    ForEachLive(layer, [&](CDbItem& item) {
        const int type = item.GetType();
        if (!IsWritten(type))
            return;
        CheckAbort(true);
        // Made before the item's records, so that it holds the number of the first one. The
        // pointer lasts only until the next AddNetEntry call and is used for this item alone.
        // Texts and temporary layers get no entry.
        CODBNetEntry* entry = registers && type != ITEM_TEXT ? AddNetEntry(item, layer.GetNumber(), feature) : nullptr;
        // Drill and mill items are written positive even if they are flagged clear.
        const char* pol = item.IsClear() && !item.IsNC() ? "N" : "P";
        // A raster polygon is a filled area and needs no symbol, so only the outlined kind counts
        // as a stroke.
        const bool stroke = type == ITEM_DRAW || type == ITEM_ARC ||
                            (type == ITEM_POLY && !static_cast<const CDbPoly&>(item).IsRaster());
        if (stroke && userSymbol(static_cast<CDbGerber&>(item).GetDCode())) {
            int records = WriteSweptArea(out, item, pol);
            // A failed sweep is counted and leaves the entry with zero records; the export goes on
            // and the numbering stays in step.
            if (records < 0) {
                ++m_unsweptItems;
                records = 0;
            }
            if (entry) {
                // A polyline written this way is registered as a trace too, since its records are
                // surfaces and no longer one per edge.
                entry->kind = 1;
                entry->records = records;
            }
            feature += records;
            return;
        }
        switch (type) {
        case ITEM_FLASH: {
            const auto& f = static_cast<const CDbFlash&>(item);
            out += "P " + FeatPt(f.GetPoint()) + " " + dsym(f.GetDCode()) + " " + pol + " 0 0\n";
            ++feature;
            break;
        }
        case ITEM_DRAW: {
            const auto& d = static_cast<const CDbDraw&>(item);
            out += "L " + FeatPt(d.GetEnd()) + " " + FeatPt(d.GetStart()) + " " + dsym(d.GetDCode()) + " " + pol + " 0";
            // Refers to the attribute table written above for a V-score layer: attribute 0 (.vcut)
            // with text 0 (YES).
            if (item.GetFlags() & IF_VSCORE)
                out += ";0=0";
            out += "\n";
            ++feature;
            break;
        }
        case ITEM_ARC: {
            const auto& a = static_cast<const CDbArc&>(item);
            // Start and end must keep this order, because the Y or N at the end gives the
            // direction from the first point to the second; swapped, the record would describe the
            // other part of the circle.
            out += "A " + FeatPt(a.GetStart()) + " " + FeatPt(a.GetEnd()) + " " + FeatPt(a.GetCentre()) + " " + dsym(a.GetDCode()) +
                   " " + pol + " 0 " + (a.IsClockwise() ? "Y" : "N") + "\n";
            ++feature;
            break;
        }
        case ITEM_POLY: {
            const auto& p = static_cast<const CDbPoly&>(item);
            const CPolygon* outline = p.GetOutline();
            if (!outline || outline->GetCount() == 0)
                break;
            if (p.IsRaster()) {
                std::vector<const CPolygon*> holes;
                if (const auto* voids = p.GetVoids())
                    for (const auto& v : *voids)
                        holes.push_back(v.get());
                // One surface is one record, however many holes it has.
                out += Surface(*outline, holes, pol);
                ++feature;
                break;
            }
            for (const PolyEdge& e : EdgesOf(*outline)) {
                if (e.arc)
                    out += "A " + FeatPt(e.from) + " " + FeatPt(e.to) + " " + FeatPt(e.centre) + " " + dsym(p.GetDCode()) + " " +
                           pol + " " + std::to_string(p.GetDCode()) + " " + (e.cw ? "Y" : "N") + "\n";
                else
                    out += "L " + FeatPt(e.to) + " " + FeatPt(e.from) + " " + dsym(p.GetDCode()) + " " + pol + " 0\n";
                ++feature;
            }
            break;
        }
        case ITEM_TEXT: {
            const auto& t = static_cast<const CDbText&>(item);
            // The remainder of a negative angle is negative in C++, hence the second step: -90
            // becomes 270.
            const int rotation = (t.GetRotation() % 360 + 360) % 360;  // degrees
            // Values 0 to 3 are quarter turns and 4 to 7 the same mirrored: 270 degrees mirrored
            // gives 3 + 4 = 7. Angles in between drop to the quarter turn below, so 100 gives 1.
            const int orient = rotation / 90 + (t.GetMirror() ? 4 : 0);
            // Direction in which lines follow each other, a quarter turn clockwise from the text's
            // rotation. At rotation 0 it points down, so line k sits k heights below the item's
            // point, the first already one height below; at 90 degrees the lines advance along +x.
            const double rad = (rotation - 90) * 3.14159265358979 / 180.0;
            const int h = t.GetHeight();
            int k = 0;
            for (const std::string& line : t.GetLines()) {
                ++k;
                const TPt<int> at(t.GetPoint().x + static_cast<int>(std::lround(k * h * std::cos(rad))),
                                  t.GetPoint().y + static_cast<int>(std::lround(k * h * std::sin(rad))));
                std::string text;
                // The text stands between apostrophes on a single line, so an apostrophe would end
                // it early and a control character such as a line feed would break the record.
                // Each becomes a blank.
                for (char c : line)
                    text += (c == '\'' || static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
                out += "T " + FeatPt(at) + " standard " + pol + " " + std::to_string(orient) + " " +
                       FeatInch(t.GetTextWidth()) + " " + FeatInch(h) + " 1 '" + text + "' 1\n";
                ++feature;
            }
            break;
        }
        case ITEM_DRILL: {
            const auto& d = static_cast<const CDbDrill&>(item);
            if (const CGraphic* pattern = PatternOfDrill(item)) {
                // A pattern tool drills its primitives about the hit, each with its own size.
                const TPt<int> at = d.GetPoint();
                // Primitive coordinates are relative to the hit point, so both are added before
                // the conversion to inches.
                auto moved = [&](int x, int y) { return FeatPt(TPt<int>(at.x + x, at.y + y)); };
                int records = 0;
                ForEachPatternTool(*pattern, [&](const tagADPRIM& p, int size) {
                    if (p.type == ADP_CIRCLE) {
                        const auto& c = static_cast<const tagADCIRCLE&>(p);
                        out += "P " + moved(c.x, c.y) + " " + tsym(size) + " P 0 0\n";
                    } else if (p.type == ADP_LINE) {
                        const auto& l = static_cast<const tagADLINE&>(p);
                        out += "L " + moved(l.x1, l.y1) + " " + moved(l.x2, l.y2) + " " + tsym(size) + " P 0\n";
                    } else {
                        // Only arcs get here, since ForEachPatternTool hands over no type besides
                        // circles, lines and arcs. A negative sweep is clockwise.
                        const auto& a = static_cast<const tagADARC&>(p);
                        out += "A " + moved(a.sx, a.sy) + " " + moved(a.ex, a.ey) + " " + moved(a.cx, a.cy) + " " +
                               tsym(size) + " P 0 " + (a.sweep < 0 ? "Y" : "N") + "\n";
                    }
                    ++records;
                });
                // The count replaces the default of 1, also when the pattern gives no records at
                // all.
                if (entry)
                    entry->records = records;
                feature += records;
                break;
            }
            out += "P " + FeatPt(d.GetPoint()) + " " + tsym(d.GetToolSize()) + " P 0 0\n";
            ++feature;
            break;
        }
        case ITEM_SLOT: {
            const auto& s = static_cast<const CDbSlot&>(item);
            out += "L " + FeatPt(s.GetEnd()) + " " + FeatPt(s.GetStart()) + " " + tsym(s.GetToolSize()) + " P 0\n";
            ++feature;
            break;
        }
        case ITEM_DRILLED_CIRCLE:
        case ITEM_DRILLED_TEXT: {
            const auto& nc = static_cast<const CDbNC&>(item);
            // Each hit becomes a pad record of its own; the net entry keeps the number of the
            // first.
            std::vector<TPt<int>> hits;
            if (type == ITEM_DRILLED_CIRCLE)
                hits = static_cast<const CDbDrilledCircle&>(item).GetHits();
            else
                static_cast<const CDbDrilledText&>(item).GetDrillHits(true, hits);
            for (const TPt<int>& h : hits) {
                out += "P " + FeatPt(h) + " " + tsym(nc.GetToolSize()) + " P 0 0\n";
                ++feature;
            }
            break;
        }
        case ITEM_MILL_PATH: {
            const auto& mill = static_cast<const CDbMillPath&>(item);
            const IMillRout* rout = mill.GetOffsetPath();
            // Without an offset path there is nothing to trace, so the item is only counted as
            // skipped.
            if (!rout) {
                ++m_skippedItems;
                break;
            }
            // A cut runs from each move to the next while the tool is down; an arc move carries
            // the centre of the cut that starts there.
            const std::vector<tagMILLMOVE> moves = rout->Moves();
            const std::string sym = tsym(mill.GetToolSize());
            // Written as i + 1 < size because size() - 1 would wrap to a huge unsigned value for
            // an empty list.
            for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
                const tagMILLMOVE& from = moves[i];
                const tagMILLMOVE& to = moves[i + 1];
                // An End closes a cut, so the way from it to the next move is travel and is not
                // written. Moves X, Cut, End, X, Cut, with X of neither kind, give X to Cut, Cut
                // to End and X to Cut again. Pairs at the same point are dropped.
                if (from.kind == tagMILLMOVE::End || (to.kind != tagMILLMOVE::Cut && to.kind != tagMILLMOVE::End) ||
                    from.pt == to.pt)
                    continue;
                if (from.arc)
                    out += "A " + FeatPt(from.pt) + " " + FeatPt(to.pt) + " " + FeatPt(from.centre) + " " + sym +
                           " P 0 " + (from.cw ? "Y" : "N") + "\n";
                else
                    out += "L " + FeatPt(from.pt) + " " + FeatPt(to.pt) + " " + sym + " P 0\n";
                ++feature;
            }
            break;
        }
        case ITEM_MILL_CIRCLE: {
            // The entry, the circle as two half arcs about the centre, and the exit when there is one.
            const auto& circ = static_cast<const CDbMillCirc&>(item);
            const std::string sym = tsym(circ.GetToolSize());
            const char* cw = circ.IsClockwise() ? "Y" : "N";
            TPt<int> s, c, e;
            // False means a straight entry here, with s and e still the points to write.
            // GetExitMove below differs: there false means no exit, and nothing is written.
            if (circ.GetEntryMove(s, c, e))
                out += "A " + FeatPt(s) + " " + FeatPt(e) + " " + FeatPt(c) + " " + sym + " P 0 " + cw + "\n";
            else
                out += "L " + FeatPt(s) + " " + FeatPt(e) + " " + sym + " P 0\n";
            const TPt<int> start = circ.GetRoutStart();
            const TPt<int> opposite = circ.GetRoutOpposite();
            const TPt<int> centre = circ.GetLocation();
            out += "A " + FeatPt(start) + " " + FeatPt(opposite) + " " + FeatPt(centre) + " " + sym + " P 0 " + cw + "\n";
            out += "A " + FeatPt(opposite) + " " + FeatPt(start) + " " + FeatPt(centre) + " " + sym + " P 0 " + cw + "\n";
            // The entry and the two half circles; an exit makes it four.
            feature += 3;
            if (circ.GetExitMove(s, c, e)) {
                out += "A " + FeatPt(s) + " " + FeatPt(e) + " " + FeatPt(c) + " " + sym + " P 0 " + cw + "\n";
                ++feature;
            }
            break;
        }
        default:
            // Reached only if IsWritten lets through a type that has no case above.
            ++m_skippedItems;
            break;
        }
    });
}

// --- user symbols -------------------------------------------------------------------------------

std::string CODBExporter::UserSymbolFeatures(CAperture& ap)
{
    // The outline with its voids: a ring stays a ring, a clear primitive stays a hole.
    std::string out;
    std::vector<std::unique_ptr<CDbItem>> items;
    PolyListToItems(items, ap.GetOutline());
    for (const auto& item : items) {
        const auto* poly = dynamic_cast<const CDbPoly*>(item.get());
        if (!poly || !poly->GetOutline() || poly->GetOutline()->GetCount() < 3)
            continue;
        std::vector<const CPolygon*> holes;
        if (const auto* voids = poly->GetVoids())
            for (const auto& v : *voids)
                holes.push_back(v.get());
        // Surfaces keep the order of the outline's list, because a negative one cuts only into
        // what was written before it. They name no symbol, so this text has no symbol table.
        out += Surface(*poly->GetOutline(), holes, poly->IsClear() ? "N" : "P");
    }
    return out;
}

// Writes a symbol folder for each special aperture that the step's items use. It goes by m_dcodes,
// so apertures that are merely defined in the list get none.
void CODBExporter::WriteUserSymbols(CApertureList* list)
{
    if (!list)
        return;
    for (int d : m_dcodes) {
        CAperture* ap = list->GetAperture(d);
        if (!ap || !NeedsOdbUserSymbol(ap))
            continue;
        std::string name = OdbSymbolName(ap, d, m_userSymbolOffset);
        // The first aperture to take a name keeps it, and its number plus the offset is stored as
        // the owner, which WriteFeatures compares to decide on the suffix. Without the offset,
        // equal D-codes of different lists would look like one aperture.
        auto [it, fresh] = m_userSymbolNames.emplace(name, d + m_userSymbolOffset);
        if (!fresh)
            name += "_" + std::to_string(m_steps.size());
        ++m_userSymbolCount;
        Save("symbols/" + name + "/features", UserSymbolFeatures(*ap));
    }
}
