/*
 * Turns the live items of a layer into plain shape records and passes them one by one to a
 * callback. ForEachShape starts Walk on the layer itself, and Walk calls itself on a scratch layer
 * of strokes for each text it meets. The set of tools already described travels through that
 * recursion, so a tool's comment is handed out once per ForEachShape call. The helpers above Walk
 * break mill paths and mill circles into single strokes.
 */
#include "layers/LayerShapes.h"

#include <algorithm>
#include <set>

#include "apertures/Graphic.h"
#include "layers/Layer.h"
#include "layers/LayerTextSink.h"
#include "layers/NcTools.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"

namespace {

// The item of a slot that is neither deleted nor unlinked; null otherwise.
CDbItem* LiveItem(const CLayer& layer, int64_t k)
{
    const CItemSlot* slot = layer.GetSlot(k);
    return slot && slot->item && slot->IsLive() ? slot->item : nullptr;
}

// The "0,@nctool=..." comment of a tool as the layer's table knows it.
std::string ToolComment(INcToolTable* table, int tool)
{
    tagADTOOL t;
    t.number = tool;
    if (table) {
        // Negative answers from the table count as 0. Usage 2 gives plating 0 and any other usage
        // gives plating 1. Without a table only the number is set and the other fields keep their
        // defaults.
        t.size = std::max(0, table->ToolSize(tool));
        t.use = std::max(0, table->ToolUsage(tool));
        t.plating = t.use == 2 ? 0 : 1;
    }
    return t.FormatMacroComment();
}

// A mill path's cut (the compensated path when it has one), stroke by stroke.
std::vector<tagSHAPESEGMENT> CutSegments(const CDbMillPath& path)
{
    std::vector<tagSHAPESEGMENT> out;
    const IMillRout* rout = path.GetOffsetPath();
    if (!rout)
        rout = path.GetPath();
    if (!rout)
        return out;
    const std::vector<tagMILLMOVE> moves = rout->Moves();
    // Each pair of neighbouring moves makes one stroke. A pair that ends in a plunge is travel
    // without a cut, and equal points have no length: moves A, B, B, plunge C, D give the strokes
    // A-B and C-D.
    for (size_t i = 0; i + 1 < moves.size(); ++i) {
        const tagMILLMOVE& m = moves[i];
        const tagMILLMOVE& next = moves[i + 1];
        if (next.kind == tagMILLMOVE::Plunge || m.pt == next.pt)
            continue;
        tagSHAPESEGMENT s;
        s.start = m.pt;
        s.end = next.pt;
        // The arc data is taken from the move the stroke leaves, the extension from the move it
        // reaches.
        s.arc = m.arc;
        s.centre = m.centre;
        s.cw = m.cw;
        s.endExtension = next.extension;
        out.push_back(s);
    }
    return out;
}

// A mill circle: its entry, the two half circles of the rout, and its exit.
std::vector<tagSHAPESEGMENT> CircleSegments(const CDbMillCirc& circle)
{
    std::vector<tagSHAPESEGMENT> out;
    tagSHAPESEGMENT s;
    TPt<int> a, c, b;
    // The calls fill a, c and b as start, centre and end. When there is no entry arc, a straight
    // stroke leads in, unless entry and rout start at the same point.
    if (circle.GetEntryMove(a, c, b)) {
        s = {a, b, c, true, circle.IsClockwise()};
        out.push_back(s);
    } else if (circle.GetEntryStart() != circle.GetRoutStart()) {
        s = {circle.GetEntryStart(), circle.GetRoutStart(), {}, false, false};
        out.push_back(s);
    }
    const TPt<int> centre = circle.GetLocation();
    out.push_back({circle.GetRoutStart(), circle.GetRoutOpposite(), centre, true, circle.IsClockwise()});
    out.push_back({circle.GetRoutOpposite(), circle.GetRoutEnd(), centre, true, circle.IsClockwise()});
    if (circle.GetExitMove(a, c, b))
        out.push_back({a, b, c, true, circle.IsClockwise()});
    return out;
}

}  // namespace

TRct<int> CLayerShapes::Extents()
{
    // Recalculated on every call, so the box follows the items as they are now.
    m_layer.RecalcExtents();
    return m_layer.GetExtents(false);
}

void CLayerShapes::ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn)
{
    std::set<int> toolsWritten;
    Walk(m_layer, false, toolsWritten, fn);
}

void CLayerShapes::Walk(CLayer& layer, bool textClear, std::set<int>& toolsWritten,
                        const std::function<void(const tagLAYERSHAPE&)>& fn)
{
    if (!layer.HasStorage())
        return;
    // Taken from m_layer even while a scratch layer of strokes is walked, so one tool table serves
    // the whole recursion.
    INcToolTable* tools = m_layer.GetToolTableEntry();
    const int64_t count = layer.GetSlotCount();
    for (int64_t k = 0; k < count; ++k) {
        CDbItem* item = LiveItem(layer, k);
        if (!item)
            continue;
        tagLAYERSHAPE s;
        // Strokes of a text take the text's polarity.
        s.clear = (&layer == &m_layer) ? item->IsClear() : textClear;
        s.dcode = item->GetDCodeValue();
        const int type = item->GetType();
        if (item->IsNC()) {
            s.tool = item->GetTool();
            s.toolSize = static_cast<const CDbNC*>(item)->GetToolSize();
            // The table is asked before the insert, so a tool it does not know is never marked as
            // written. Only the first item of a known tool gets the comment.
            if (tools && tools->HasTool(s.tool) && toolsWritten.insert(s.tool).second)
                s.toolComment = ToolComment(tools, s.tool);
        }
        switch (type) {
        case ITEM_FLASH:
            s.kind = tagLAYERSHAPE::Flash;
            s.start = item->GetLocation();
            break;
        case ITEM_DRAW: {
            auto* d = static_cast<CDbDraw*>(item);
            s.kind = tagLAYERSHAPE::Draw;
            s.start = d->GetStart();
            s.end = d->GetEnd();
            break;
        }
        case ITEM_ARC: {
            auto* a = static_cast<CDbArc*>(item);
            s.kind = tagLAYERSHAPE::Arc;
            s.start = a->GetStart();
            s.end = a->GetEnd();
            s.centre = a->GetCentre();
            s.cw = a->IsClockwise();
            break;
        }
        case ITEM_POLY: {
            auto* p = static_cast<CDbPoly*>(item);
            s.kind = p->IsRaster() ? tagLAYERSHAPE::Polygon : tagLAYERSHAPE::Polyline;
            s.outline = p->GetOutline();
            // The voids are raw pointers into the polygon, which keeps owning them.
            if (p->IsRaster())
                if (CBasePoly::VoidList* v = p->GetVoids())
                    for (auto& c : *v)
                        s.voids.push_back(c.get());
            break;
        }
        case ITEM_TEXT: {
            auto* t = static_cast<CDbText*>(item);
            // The scratch layer must live until the nested Walk returns, because the shapes made
            // from it can point into its items.
            CScratchLayer strokes = StrokeTextToLayer(*t, t->GetLocation(), t->GetDCode(), layer.GetOwner());
            if (strokes)
                Walk(*strokes, s.clear, toolsWritten, fn);
            // The text yields no shape of its own; its strokes have already gone to the callback.
            continue;
        }
        case ITEM_DRILL:
            s.kind = tagLAYERSHAPE::Drill;
            s.start = item->GetLocation();
            break;
        case ITEM_SLOT: {
            auto* slot = static_cast<CDbSlot*>(item);
            s.kind = tagLAYERSHAPE::Slot;
            s.start = slot->GetStart();
            s.end = slot->GetEnd();
            break;
        }
        case ITEM_DRILLED_CIRCLE: {
            auto* c = static_cast<CDbDrilledCircle*>(item);
            s.kind = tagLAYERSHAPE::DrilledCircle;
            s.start = c->GetLocation();
            s.radius = c->GetRadius();
            break;
        }
        case ITEM_DRILLED_TEXT:
            s.kind = tagLAYERSHAPE::DrilledText;
            s.hits = static_cast<CDbDrilledText*>(item)->GetHits();
            break;
        case ITEM_MILL_PATH:
            s.kind = tagLAYERSHAPE::MillPath;
            s.path = CutSegments(*static_cast<CDbMillPath*>(item));
            break;
        case ITEM_MILL_CIRCLE:
            s.kind = tagLAYERSHAPE::MillCircle;
            s.path = CircleSegments(*static_cast<CDbMillCirc*>(item));
            break;
        default:
            // Only the tool's comment, when one is due.
            if (s.toolComment.empty())
                continue;
            // The comment needs a shape to travel on, so an unhandled item sends a drill of size 0
            // without hits at its location.
            s.kind = tagLAYERSHAPE::Drill;
            s.hits.clear();
            s.toolSize = 0;
            s.start = item->GetLocation();
            break;
        }
        // The record is a local of this pass, so a callback that needs it later has to copy it,
        // along with the voids it points to.
        fn(s);
    }
}
