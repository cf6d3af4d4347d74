// The ENTITIES section of a DXF export: per exported layer its items as INSERTs of the aperture
// and tool blocks, wide polylines (touching draws joined), areas and MTEXT.
#include <cmath>
#include <cstdio>
#include <memory>

#include "apertures/Aperture.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "fab/ItemPolys.h"
#include "geom/Polygon.h"
#include "io/dxf/write/DxfExport.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/DrillItems.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "platform/UiPort.h"

namespace {

// Ends the busy state and the progress bar however the section ends.
class CDxfEntitiesProgress {
public:
    // The bar is opened before the busy state is set; the destructor undoes the two in reverse
    // order.
    explicit CDxfEntitiesProgress(const char* caption) : m_bar(BeginProgress(caption)) { SetBusy(true, false); }
    ~CDxfEntitiesProgress()
    {
        SetBusy(false, false);
        EndProgress(m_bar);
    }
    CDxfEntitiesProgress(const CDxfEntitiesProgress&) = delete;
    CDxfEntitiesProgress& operator=(const CDxfEntitiesProgress&) = delete;
    ProgressHandle Bar() const { return m_bar; }

private:
    ProgressHandle m_bar;
};

// A square or rectangle dragged along a slant does not leave a stroke as wide as the aperture, so
// such draws are written as a swept outline. A null aperture gives false, and its draw becomes a
// line of width 0.
bool DxfSweepsArea(const CAperture* ap)
{
    return ap && (ap->GetShapeType() == ApShapeSquare || ap->GetShapeType() == ApShapeRectangle);
}

}  // namespace

bool CDXFExport::WriteEntitiesSection()
{
    char prompt[64];
    // Layers count from 0 in the code and from 1 in the prompt.
    if (oneFilePerLayer)
        std::snprintf(prompt, sizeof prompt, "Processing layer %d...", firstLayer + 1);
    else
        std::snprintf(prompt, sizeof prompt, "working...");
    SetPrompt("Export DXF", prompt);
    if (!DxfOpenEntities(file)) {
        ShowMessage(MsgOk | MsgIconWarning, "Export DXF", "Could not open DXF entities section");
        return false;
    }
    {
        CDxfEntitiesProgress progress(prompt);
        // The handle belongs to the local guard. It is set back to 0 before the guard ends the
        // bar, so that a later WriteLayerItems does not move a bar that is gone.
        m_progress = progress.Bar();
        for (int n = firstLayer; n <= lastLayer; ++n) {
            if (!IsLayerExported(n))
                continue;
            ++counts.layers;
            WriteLayerItems(LayerExportName(n, design.GetLayer(n)->GetName()), n, true);
        }
        m_progress = 0;
    }
    return DxfCloseEntities(file);
}

// Goes through the layer twice, areas with voids first and the other items second, so those areas
// stand earlier in the file. An index out of range or a layer without storage writes nothing.
void CDXFExport::WriteLayerItems(const std::string& layerName, int n, bool progress)
{
    CLayer* layer = n >= 0 && n < design.GetCount() ? design.GetLayer(n) : nullptr;
    if (!layer || !layer->HasStorage())
        return;
    // WriteItem adds to this count, and the warning below reports it for this layer alone.
    m_lostDrills = 0;
    bool clears = false;
    for (int pass = 1; pass <= 2; ++pass) {
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
            CDbItem* item = LiveLayerItem(*layer, k);
            if (!item)
                continue;
            clears = clears || item->IsClear();
            // Moves the bar at every 50th count; testing itemTotal also prevents a division by
            // zero. The counter goes up in both passes, so itemTotal has to allow for each item
            // twice.
            if (progress && m_progress && itemTotal > 0 && itemCounter % 50 == 0)
                SetProgressPos(m_progress, static_cast<int>(itemCounter * 100 / itemTotal));
            ++itemCounter;
            WriteItem(*item, pass, layerName);
        }
        // No item follows to end the layer's last chain. Without this call it would still be
        // pending when the next layer starts.
        FlushChain();
    }
    if (clears) {
        char text[512];
        std::snprintf(text, sizeof text, "DXF export: layer %s has clear items; DXF keeps no polarity, so they are "
                      "written as dark ones.", layer->GetName());
        AddLogLine(text, LOG_WARNING);
    }
    if (m_lostDrills > 0) {
        // Their blocks would be named after a tool table the layer does not have.
        char text[512];
        std::snprintf(text, sizeof text, "DXF export: %d drill hits of layer %s have no NC tool table and were left out.",
                      m_lostDrills, layer->GetName());
        AddLogLine(text, LOG_WARNING);
    }
}

// In the second pass, draws and slots may stay pending in m_chain. The cases that call FlushChain
// first put that polyline into the file ahead of their own entity.
void CDXFExport::WriteItem(CDbItem& item, int pass, const std::string& layer)
{
    const int type = item.GetType();
    if (pass == 1) {
        if (type == ITEM_POLY) {
            auto& poly = static_cast<CDbPoly&>(item);
            if (poly.GetVoidCount() > 0)
                WriteArea(poly, layer);
        }
        return;
    }
    switch (type) {
    case ITEM_POLY: {
        auto& poly = static_cast<CDbPoly&>(item);
        FlushChain();
        const bool filled = IsFilledItem(poly);
        if (filled && poly.GetVoidCount() > 0)
            break;  // written in the first pass
        if (filled)
            WriteArea(poly, layer);
        else
            WriteDrawnOutline(poly, layer);
        break;
    }
    case ITEM_FLASH: {
        FlushChain();
        const TPt<int> at = item.GetLocation();
        WriteInsert(layer, X(at.x), Y(at.y), ApertureBlockNameOf(item.GetDCodeValue()));
        ++counts.flashInserts;
        break;
    }
    case ITEM_DRAW: {
        const CAperture* ap = ApertureOf(item.GetDCodeValue());
        const TLine<int> seg = item.GetSegment();
        // DxfSweepsArea is false for a null aperture, so ap can be used inside this branch.
        if (DxfSweepsArea(ap)) {
            FlushChain();
            const auto outline = SweptDrawOutline(seg.p1, seg.p2, ap->GetWidth(), ap->GetHeight());
            WriteSweptArea(*outline, layer);
            ++counts.lines;
            break;
        }
        AddSegment(seg.p1, seg.p2, ToDxfUnits(ap ? ap->GetWidth() : 0), layer);
        break;
    }
    case ITEM_SLOT: {
        const TLine<int> seg = item.GetSegment();
        AddSegment(seg.p1, seg.p2, ToDxfUnits(static_cast<const CDbSlot&>(item).GetToolSize()), layer);
        break;
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(item);
        const CAperture* ap = ApertureOf(item.GetDCodeValue());
        const double width = ToDxfUnits(ap ? ap->GetWidth() : 0);
        const TLine<int> seg = arc.GetSegment();
        if (settings.EndCaps)
            WriteRoundCap(layer, X(seg.p1.x), Y(seg.p1.y), width);
        WriteWideArc(seg.p1, seg.p2, arc.GetCentre(), arc.IsClockwise(), width, layer);
        break;
    }
    case ITEM_TEXT:
        WriteMText(static_cast<const CDbText&>(item), layer);
        break;
    // Circles and texts of drill hits become one INSERT per hit. A pending chain is not flushed
    // here, so a draw that follows may still extend it.
    case ITEM_DRILL:
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT: {
        std::vector<TPt<int>> hits;
        if (type == ITEM_DRILL)
            hits.push_back(item.GetLocation());
        else if (type == ITEM_DRILLED_CIRCLE)
            hits = static_cast<const CDbDrilledCircle&>(item).GetHits();
        else
            hits = static_cast<const CDbDrilledText&>(item).GetHits();
        // The same condition under which CollectUsedTools skips a layer. The loss is counted in
        // hits and not in items: a circle of 12 holes adds 12.
        CLayer* owner = design.GetLayer(item.GetLayerNumber());
        if (!owner || !owner->GetToolTableEntry()) {
            m_lostDrills += static_cast<int>(hits.size());
            break;
        }
        WriteDrillInserts(hits, DrillBlockName(item), layer);
        break;
    }
    case ITEM_MILL_PATH:
        FlushChain();
        WriteMillPath(item, layer);
        break;
    case ITEM_MILL_CIRCLE:
        FlushChain();
        WriteMillCircle(item, layer);
        break;
    default:
        break;
    }
}

// Resetting the pointer makes the next segment start a new polyline instead of adding to one
// already written. Without a chain the call does nothing, so callers need not check.
void CDXFExport::FlushChain()
{
    if (!m_chain)
        return;
    WriteEntity(m_chain);
    m_chain = nullptr;
}

// Extends the chain when the segment starts exactly where the last one ended and has the same
// width: 0,0 to 5,0 and then 5,0 to 5,5 share one polyline. A segment that touches the chain just
// with its own end starts a new one.
void CDXFExport::AddSegment(const TPt<int>& start, const TPt<int>& end, double width, const std::string& layer)
{
    // A vertex's width is that of the segment from it: a draw of another width starts a new chain.
    if (m_chain && (m_chainEnd != start || width != m_chainWidth))
        FlushChain();
    // With end caps each segment stands alone. m_chain stays null, so the end and width stored
    // below have no effect in this mode.
    if (settings.EndCaps) {
        WriteRoundCap(layer, X(start.x), Y(start.y), width);
        WriteWideLine(start, end, width, layer);
        WriteRoundCap(layer, X(end.x), Y(end.y), width);
    } else {
        tagDXFLINE line;
        // The first segment of a chain also has to add its start; for later ones that point is the
        // end of the segment before.
        if (!m_chain) {
            m_chain = NewPolyline(0);
            line.flags = DXF_LINE_ADD_START;
            line.first = true;
        }
        if (m_chain) {
            line.polyline = m_chain;
            line.sx = X(start.x), line.sy = Y(start.y);
            line.ex = X(end.x), line.ey = Y(end.y);
            line.layer = layer;
            line.width = width;
            AddLineVertices(line);
        }
        ++counts.lines;
    }
    m_chainEnd = end;
    m_chainWidth = width;
}

// Size and rotation are already drawn into the block, so the callers give just a position. Without
// a file or an entity nothing is written.
void CDXFExport::WriteInsert(const std::string& layer, double x, double y, const std::string& blockName)
{
    const double point[3] = {x, y, 0};
    tagDXFENTITY* insert = file ? DxfNewInsert(file, blockName.c_str(), point, 1, 0, 1, 1, 0, 0) : nullptr;
    if (!insert)
        return;
    DxfSetString(insert->fields, 8, layer.c_str());
    WriteEntity(insert);
}

// Drill hits share the flashInserts count with the flashes.
void CDXFExport::WriteDrillInserts(const std::vector<TPt<int>>& points, const std::string& blockName,
                                   const std::string& layer)
{
    for (const TPt<int>& p : points) {
        WriteInsert(layer, X(p.x), Y(p.y), blockName);
        ++counts.flashInserts;
    }
}

// Writes the entity group by group and not through WriteEntity, so it has to supply the handle and
// the owner itself.
void CDXFExport::WriteMText(const CDbText& text, const std::string& layer)
{
    std::string joined;
    const std::vector<std::string>& lines = text.GetLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        // \P is MTEXT's own line break: the lines AB and C become AB\PC. A raw line break inside a
        // value would end it early and put the code and value pairs after it out of step.
        if (i > 0)
            joined += "\\P";
        // A value stays on its line.
        for (char c : lines[i])
            joined += c == '\r' || c == '\n' ? ' ' : c;
    }
    const bool mirrored = text.GetMirror() != 0;
    const TPt<int> at = text.GetLocation();
    WriteString(0, "MTEXT");
    WriteString(5, NextHandle());
    WriteString(330, modelSpaceOwner);
    WriteString(100, "AcDbEntity");
    WriteString(100, "AcDbMText");
    WriteString(8, layer);
    WriteReal(10, X(at.x));
    WriteReal(20, Y(at.y));
    WriteReal(30, 0);
    WriteReal(40, ToDxfUnits(text.GetHeight()) * 0.8);
    // The reference width is ten times the text's own width, which leaves room so that lines do
    // not wrap.
    WriteReal(41, ToDxfUnits(text.GetTextWidth()) * 10);
    WriteReal(50, text.GetRotation() + (mirrored ? 180 : 0));
    WriteInt(71, 1);
    WriteInt(72, 1);
    WriteString(1, joined);
    WriteString(7, "Standard");
    // A normal pointing down the Z axis shows the text from behind, which mirrors it; the 180
    // degrees added to the rotation above belong to this case.
    if (mirrored)
        WritePoint(210, 0, 220, 0, 230, -1);
    WriteInt(73, 1);
    WriteInt(44, 1);
}

void CDXFExport::WriteMillPath(CDbItem& item, const std::string& layer)
{
    // The offset path takes precedence over the programmed one. With neither, nothing is written.
    auto& path = static_cast<CDbMillPath&>(item);
    const IMillRout* rout = path.GetOffsetPath();
    if (!rout)
        rout = path.GetPath();
    if (!rout)
        return;
    const std::vector<tagMILLMOVE> moves = rout->Moves();
    const double width = ToDxfUnits(path.GetToolSize());
    tagDXFENTITY* polyline = nullptr;
    TPt<int> last;
    // Each pair of neighbouring moves is one cut. Adding to i, not subtracting from size(), keeps
    // an empty list from wrapping around.
    for (size_t i = 0; i + 1 < moves.size(); ++i) {
        const tagMILLMOVE& from = moves[i];
        const tagMILLMOVE& to = moves[i + 1];
        if (to.kind == tagMILLMOVE::Plunge)
            continue;  // a move to the next plunge cuts nothing
        // A gap ends the polyline. For plunge A, B, plunge C, D the step from B to C is skipped,
        // so last is B when the cut from C comes up, and C to D starts a new polyline.
        if (polyline && last != from.pt) {
            WriteEntity(polyline);
            polyline = nullptr;
        }
        bool first = false;
        if (!polyline) {
            polyline = NewPolyline(0);
            if (!polyline)
                return;
            first = true;
        }
        // The arc data sits on the move where the cut starts, not on the one where it ends.
        if (from.arc) {
            tagDXFARC arc = ArcOf(from.pt, to.pt, from.centre, from.cw);
            arc.polyline = polyline;
            arc.first = first;
            arc.layer = layer;
            arc.width = width;
            AddArcVertices(arc);
            ++counts.arcs;
        } else {
            tagDXFLINE line;
            line.polyline = polyline;
            line.flags = first ? DXF_LINE_ADD_START : 0;
            line.first = first;
            line.sx = X(from.pt.x), line.sy = Y(from.pt.y);
            line.ex = X(to.pt.x), line.ey = Y(to.pt.y);
            line.layer = layer;
            line.width = width;
            AddLineVertices(line);
            ++counts.lines;
        }
        // Only the first cut of a polyline writes a start cap, so a joint gets one cap: A to B to
        // C gives caps at A, B and C. The caps are written before the polyline, which is still
        // being built.
        if (settings.EndCaps) {
            if (first)
                WriteRoundCap(layer, X(from.pt.x), Y(from.pt.y), width);
            WriteRoundCap(layer, X(to.pt.x), Y(to.pt.y), width);
        }
        last = to.pt;
    }
    if (polyline)
        WriteEntity(polyline);
}

// Entry, full circle and exit share one polyline, so first must be true for the first piece alone;
// the lambda captures it by reference and clears it.
void CDXFExport::WriteMillCircle(CDbItem& item, const std::string& layer)
{
    const auto& circle = static_cast<const CDbMillCirc&>(item);
    tagDXFENTITY* polyline = NewPolyline(0);
    if (!polyline)
        return;
    const double width = ToDxfUnits(circle.GetToolSize());
    const bool cw = circle.IsClockwise();
    bool first = true;
    auto arc = [&](const TPt<int>& s, const TPt<int>& c, const TPt<int>& e) {
        tagDXFARC a = ArcOf(s, e, c, cw);
        a.polyline = polyline;
        a.first = first;
        a.layer = layer;
        a.width = width;
        AddArcVertices(a);
        first = false;
        ++counts.arcs;
    };
    TPt<int> s, c, e;
    // A false result means a straight entry, and s and e are read in that case too, so
    // GetEntryMove has to fill them either way.
    if (circle.GetEntryMove(s, c, e)) {
        arc(s, c, e);
    } else {
        tagDXFLINE line;
        line.polyline = polyline;
        line.flags = DXF_LINE_ADD_START;
        line.first = true;
        line.sx = X(s.x), line.sy = Y(s.y), line.ex = X(e.x), line.ey = Y(e.y);
        line.layer = layer;
        line.width = width;
        AddLineVertices(line);
        first = false;
        ++counts.lines;
    }
    const TPt<int> centre = circle.GetLocation(), start = circle.GetRoutStart(), opposite = circle.GetRoutOpposite();
    // The circle is cut in two because a single arc from start back to start would have equal
    // start and end angles, like an arc of no length.
    arc(start, centre, opposite);
    arc(opposite, centre, start);
    if (circle.GetExitMove(s, c, e))
        arc(s, c, e);
    WriteEntity(polyline);
}
