/*
 * Draws a design's layers as one PostScript page and passes it line by line to a plot sink.
 * PsPlotFile builds a CPsPlot inside the callback it gives WritePlotFile; Write settles scale,
 * translation and offset, copies the prolog, sets up the page and then draws layer by layer, down
 * to single items. Coordinates stay in design units until CPsWriter::Map turns them into plot
 * units, so those three values must be set before the first shape. The writer also carries the
 * current point and the last grey from one item to the next, and the drawing order decides what
 * covers what.
 */
#include "io/export/plot/PsPlot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Options.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/TPoly.h"
#include "geom/Polygon.h"
#include "io/export/TitleText.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/PlotFile.h"
#include "io/export/plot/PsWriter.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "model/ArcItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// A layer with items that is shown, or the one layer a per-layer file plots whatever is shown.
bool PsPlottable(const CLayer* layer, int number, int onlyLayer)
{
    // Layer number 0 is a valid choice for onlyLayer, so the test is for negative, not for zero.
    return layer && (onlyLayer >= 0 ? number == onlyLayer : layer->Visibility != 0) && !layer->IsEmpty(true);
}

// The polygon's outline in plot units as a closed list, the form PsRegion needs. A null polygon or
// a failed conversion gives an empty list, for which PsRegion writes nothing.
std::vector<TPt<int>> PsContourPoints(CPsWriter& writer, const CPolygon* polygon)
{
    std::vector<TPt<int>> mapped;
    TPoly<int> points;
    if (!polygon || !MakeCorePoly(polygon, points, 10000))
        return mapped;
    mapped.reserve(static_cast<size_t>(points.GetCount()) + 1);
    for (int i = 0; i < points.GetCount(); ++i)
        mapped.push_back(writer.Map(points[i]));
    // PsRegion leaves out the last point of its list, so without the repeated first point a real
    // corner would be lost. The comparison comes after mapping, where two close points may have
    // become one.
    if (mapped.front() != mapped.back())
        mapped.push_back(mapped.front());
    return mapped;
}

}  // namespace

// 2540000 design units make an inch, so the half inch added to each span is a quarter inch per
// side. Extents of 7.5 by 9.5 inches on 8 by 10 media give 8/8 and 10/10, so scale 1; rotated they
// give 10/8 and 8/10, so 0.8.
double PsFitScale(const TRct<int>& e, int mediaX, int mediaY, bool rotated)
{
    // The subtraction is done in double, since the span of two int coordinates can exceed int.
    const double w = static_cast<double>(e.x2) - e.x1 + 2540000 / 2;
    const double h = static_cast<double>(e.y2) - e.y1 + 2540000 / 2;
    return rotated ? std::min(mediaY / w, mediaX / h) : std::min(mediaX / w, mediaY / h);
}

CPsPlot::CPsPlot(const CLayerTable& design, tagPLOT& settings) : m_design(design), m_settings(settings) {}

// Fills the outline in the grey already set by the caller. With voids drawn, the background grey
// stays in force afterwards, so the caller must set the grey again before the next item.
void CPsPlot::Region(CPsWriter& writer, const CDbItem& item, bool voids)
{
    const auto& poly = static_cast<const CDbPoly&>(item);
    writer.PsRegion(PsContourPoints(writer, poly.GetOutline()), writer.FillFlag());
    // PsRegion does not touch the writer's current point. PlotItem compares the start of the next
    // stroke with it to decide whether a move is needed.
    writer.current = writer.Map(item.GetLocation());
    if (voids && poly.GetVoidCount() > 0) {
        // Voids are not cut out but painted over in the background grey (white without grey
        // scale), which also hides whatever was drawn there before.
        writer.PsWriteGrey(writer.greyScale ? CPsWriter::GreyOf(writer.backgroundColor) : 1.0);
        for (const auto& v : *poly.GetVoids())
            writer.PsRegion(PsContourPoints(writer, v.get()), writer.FillFlag());
    }
}

// Draws one item in the grey the caller has set. Pads only drops draws, slots, arcs, polygons,
// texts and drilled circles; flashes, drill hits and the hits of drilled texts stay.
void CPsPlot::PlotItem(CPsWriter& writer, CDbItem& item)
{
    const bool padsOnly = m_settings.PadsOnly != 0;
    CApertureList* apertures = m_design.GetApertureList();
    // Without an aperture the width stays 0, unless a tool size supplies it, and the shape counts
    // as round.
    CAperture* aperture = item.IsGerber() && apertures ? apertures->GetAperture(item.GetDCodeValue()) : nullptr;
    int width = 0;
    if (aperture)
        width = writer.PsToPlotUnits(aperture->GetWidth());
    else if (item.IsNC())
        width = writer.PsToPlotUnits(static_cast<CDbNC&>(item).GetToolSize());
    const int shape = aperture ? aperture->GetShapeType() : ApShapeRound;
    // PsLine starts from writer.current and does not advance it, so it is set to the end here. Two
    // draws that share a corner therefore need one move, not two.
    auto lineTo = [&](const TPt<int>& from, const TPt<int>& to, int cap) {
        const TPt<int> a = writer.Map(from), b = writer.Map(to);
        if (a != writer.current)
            writer.PsMoveTo(a.x, a.y);
        writer.PsLine(b.x, b.y, cap, width);
        writer.current = b;
    };
    switch (item.GetType()) {
    case ITEM_FLASH: {
        const TPt<int> p = writer.Map(item.GetLocation());
        const int hw = aperture ? writer.PsToPlotUnits(aperture->GetWidth()) / 2 : 0;
        const int hh = aperture ? writer.PsToPlotUnits(aperture->GetHeight()) / 2 : 0;
        writer.PsFlash(p.x, p.y, hw, hh, aperture);
        break;
    }
    case ITEM_DRAW:
        if (!padsOnly)
            lineTo(item.GetSegment().p1, item.GetSegment().p2, shape);
        break;
    case ITEM_SLOT:
        if (!padsOnly)
            lineTo(item.GetSegment().p1, item.GetSegment().p2, ApShapeRound);
        break;
    case ITEM_ARC:
        if (!padsOnly) {
            const auto& arc = static_cast<CDbArc&>(item);
            writer.PsArcThrough(arc.GetStart(), arc.GetCentre(), arc.GetEnd(), arc.IsClockwise(), width);
        }
        break;
    case ITEM_POLY: {
        if (padsOnly)
            break;
        const auto& poly = static_cast<CDbPoly&>(item);
        // Polygons with voids were already drawn by PlotLayer's first pass; filling one again here
        // would cover the items its voids should lie under.
        if (poly.GetVoidCount() == 0)
            Region(writer, item, false);
        break;
    }
    case ITEM_TEXT: {
        if (padsOnly)
            break;
        auto& text = static_cast<CDbText&>(item);
        // The text is turned into strokes on a temporary layer, and each stroke goes back through
        // PlotItem. Nested text items are skipped, which keeps the recursion from running on.
        CScratchLayer strokes = StrokeTextToLayer(text, text.GetLocation(), text.GetDCode(), m_textTable);
        if (!strokes) {
            LogAssume("PlotPS", 860);
            break;
        }
        if (strokes->HasStorage())
            for (int64_t k = 0; k < strokes->GetSlotCount(); ++k)
                if (CDbItem* s = LiveLayerItem(*strokes, k))
                    if (s->GetType() != ITEM_TEXT)
                        PlotItem(writer, *s);
        break;
    }
    case ITEM_DRILL: {
        const TPt<int> p = writer.Map(item.GetLocation());
        writer.PsFlash(p.x, p.y, width / 2, width / 2, nullptr);
        break;
    }
    case ITEM_DRILLED_CIRCLE:
        if (!padsOnly) {
            const auto& circle = static_cast<CDbDrilledCircle&>(item);
            const TPt<int> c = writer.Map(circle.GetLocation());
            // Half the tool is taken off so that a stroke centred on the path has its outer edge
            // on the circle's radius: radius 5000 with a tool of 1000 is drawn at 4500.
            const int r = writer.PsToPlotUnits(circle.GetRadius()) - width / 2;
            writer.PsArc(c.x, c.y, r, 1800, 3600, width);
            // PsArc does not move the current point, so it is put on the circle's leftmost point,
            // the 180 degree start passed above.
            writer.PsMoveTo(c.x - r, c.y);
        }
        break;
    case ITEM_DRILLED_TEXT:
        for (const TPt<int>& hit : static_cast<CDbDrilledText&>(item).GetHits()) {
            const TPt<int> p = writer.Map(hit);
            writer.PsFlash(p.x, p.y, width / 2, width / 2, nullptr);
        }
        break;
    default:
        break;
    }
}

// Draws one image of the layer in two passes over its slots: polygons with voids, then the other
// items in slot order.
void CPsPlot::PlotLayer(CPsWriter& writer, CLayer& layer)
{
    m_textTable = layer.GetOwner();
    const bool composites = GetDesignEnv().ViewComposites != 0;
    // A layer's polarity counts only in composite view; otherwise it is drawn as positive.
    writer.layerPositive = composites ? layer.Polarity != 0 : true;
    writer.layerColor = static_cast<int>(layer.FlashColor);
    char text[320];
    std::snprintf(text, sizeof text, "Processing layer %d", layer.GetNumber() + 1);
    progressBar = RestartProgress(progressBar, text);
    std::string comment = "% Layer " + std::to_string(layer.GetNumber() + 1) + ", " + layer.GetName();
    // A line break in the layer's name would end the PostScript comment and leave the rest of the
    // name to be run as code.
    std::erase(comment, '\r');
    std::erase(comment, '\n');
    writer.PsWriteLine(comment);
    const double dark = writer.greyScale ? CPsWriter::GreyOf(writer.layerColor) : 0.0;
    const double light = writer.greyScale ? CPsWriter::GreyOf(writer.backgroundColor) : 1.0;
    writer.PsWriteGrey(dark);
    if (!layer.HasStorage())
        return;
    const int64_t n = layer.GetSlotCount();
    int64_t done = 0;
    // Polygons with voids first, so that the voids paint over what lies under them.
    for (int64_t k = 0; k < n; ++k) {
        CDbItem* item = LiveLayerItem(layer, k);
        if (!item || item->GetType() != ITEM_POLY || m_settings.PadsOnly)
            continue;
        if (static_cast<CDbPoly*>(item)->GetVoidCount() == 0)
            continue;
        CheckAbort();
        // Either a negative layer or a clear item is enough for the background grey.
        writer.PsWriteGrey(!writer.layerPositive || item->IsClear() ? light : dark);
        Region(writer, *item, true);
    }
    for (int64_t k = 0; k < n; ++k) {
        CDbItem* item = LiveLayerItem(layer, k);
        if (!item)
            continue;
        CheckAbort();
        // Live items are counted against all slots, so the bar can end below 100: 150 live items
        // in 200 slots stop at 75.
        SetProgressPos(progressBar, static_cast<int>(100 * ++done / std::max<int64_t>(n, 1)));
        // Set for each item because a flash or a polygon with voids may have changed the grey;
        // PsWriteGrey writes nothing when it is unchanged.
        writer.PsWriteGrey(!writer.layerPositive || item->IsClear() ? light : dark);
        PlotItem(writer, *item);
    }
}

// CPsWriter::Map reads the translation anew for each point, so the same PlotLayer call serves
// images at different places.
void CPsPlot::PlotLayerRepeated(CPsWriter& writer, CLayer& layer)
{
    PlotEveryPanelImage(layer, writer.translation, [&] { PlotLayer(writer, layer); });
}

// The checks that can end the plot early, for empty extents or a page that is too big, come before
// the first byte goes to the sink.
void CPsPlot::Write(IPlotSink& sink, const std::string& path)
{
    CPsWriter writer(sink, path);
    writer.fill = (m_settings.Options & 1) != 0;
    writer.greyScale = (m_settings.Options & kPlotGreyScale) != 0;
    writer.backgroundColor = GetBackgroundColor();
    // Every step-and-repeat image is plotted, so the page holds them all.
    const TRct<int> e = GetVisibleExtents(m_design, true, onlyLayer);
    if (e.IsEmpty())
        throw CCommandAbortException("Nothing to plot: no visible layer has items.", "Warning");
    const bool rotated = m_settings.Rotate != 0;
    // Zero or less asks for a fitted scale. The result is stored in the caller's settings, where
    // the border title reads it too, and it stays there if the plot fails later.
    if (m_settings.Scale <= 0)
        m_settings.Scale = PsFitScale(e, m_settings.MediaWidth, m_settings.MediaHeight, rotated);
    writer.scale = m_settings.Scale;
    // 64-bit spans, as the difference of two int coordinates may not fit an int.
    const int64_t spanX = static_cast<int64_t>(e.x2) - e.x1, spanY = static_cast<int64_t>(e.y2) - e.y1;
    const double w = std::lround(static_cast<double>(spanX) * m_settings.Scale);
    const double h = std::lround(static_cast<double>(spanY) * m_settings.Scale);
    const bool tooBig = rotated ? (m_settings.MediaHeight < w || m_settings.MediaWidth < h)
                                : (m_settings.MediaWidth < w || m_settings.MediaHeight < h);
    if (tooBig && ShowMessage(MsgYesNo | MsgIconWarning, "Warning", "Plot too big for media size.\nContinue?") != IdYes)
        throw CCommandAbortException::UserAbort();
    // Moves the centre of the extents to the origin, which the page set-up puts near the middle of
    // the page. With x from 1000 to 5000 the shift is -3000 and the edges land at -2000 and 2000.
    writer.translation = TPt<int>(static_cast<int>(-e.x1 - spanX / 2), static_cast<int>(spanY / -2 - e.y1));
    writer.offset = TPt<int>(writer.PsToUnits(m_settings.OffsetX), writer.PsToUnits(m_settings.OffsetY));
    if (rotated)
        writer.offset = TPt<int>(writer.offset.y, writer.offset.x);
    {
        // The drawing lines call the prolog's procedures: without it no reader can open the file.
        const std::string prolog = FindProgramDataFile("ps.ini");
        if (prolog.empty()) {
            const std::string why = "Can't open ps.ini: it defines the procedures the plot's lines call.\n"
                                    "It belongs in the program's data folder (" + ApplicationFolder() + ").";
            throw CCommandAbortException(why.c_str(), "Warning");
        }
        std::ifstream in(prolog, std::ios::binary);
        if (!in)
            throw CCommandAbortException(("Can't open ps.ini: " + prolog).c_str(), "Warning");
        std::string line;
        while (in.is_open() && std::getline(in, line)) {
            // Carriage returns left by getline are stripped so that each prolog line ends in
            // exactly one CR LF, whichever of LF or CR LF the file uses.
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            line += "\r\n";
            if (!sink.Put(line))
                throw CCommandAbortException("Error processing: ps.ini\n", "Warning");
        }
        // The loop ends alike at the end of the file and on a read error; bad() tells them apart,
        // so a half-read prolog is not taken as whole.
        if (in.bad())
            throw CCommandAbortException("Error processing: ps.ini\n", "Warning");
    }
    char text[128];
    // Half the media width in 1/100,000 inch: 8.5 inches are 21590000 design units, 850000 plot
    // units, and xpage becomes 425000.
    std::snprintf(text, sizeof text, "/xpage %d def",
                  static_cast<int>(std::lround(writer.PsToUnits(m_settings.MediaWidth) * 0.5)));
    writer.PsWriteLine(text);
    std::snprintf(text, sizeof text, "/ypage %d def",
                  static_cast<int>(std::lround(writer.PsToUnits(m_settings.MediaHeight) * 0.5)));
    writer.PsWriteLine(text);
    // PostScript counts 72 points to the inch, so 72 / 100000 = 0.00072 makes one user unit
    // 1/100,000 inch. It must precede the translate, whose operands are in that unit.
    writer.PsWriteLine("0.00072 0.00072 scale");
    // Nothing written here defines xtrans and ytrans; the prolog has to.
    writer.PsWriteLine("xpage xtrans add ypage ytrans add translate");
    // After the translate, so the page turns about the new origin and not about its corner.
    if (rotated)
        writer.PsWriteLine("90 rotate");
    if (m_settings.Border)
        writer.PsWriteLine("doClip");
    // Paints the current clip area in the background colour. It has to come before the layers,
    // which it would otherwise cover.
    if (writer.greyScale) {
        writer.PsSetGrey(writer.backgroundColor);
        writer.PsWriteLine("newpath clippath fill newpath");
    }
    // Outside composite view the active layer is held back and drawn last, so that it lies on top
    // of the others.
    CLayer* currentLayer = nullptr;
    const bool composites = GetDesignEnv().ViewComposites != 0;
    const int active = GetDesignEnv().ActiveLayer;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* layer = m_design.GetLayer(n);
        if (!PsPlottable(layer, n, onlyLayer))
            continue;
        if (!composites && n == active) {
            currentLayer = layer;
            continue;
        }
        PlotLayerRepeated(writer, *layer);
    }
    if (currentLayer)
        PlotLayerRepeated(writer, *currentLayer);
    if (m_settings.Border) {
        // The title gets a layer number only when exactly one layer was plotted, otherwise -1. The
        // test must match the one in the drawing loop.
        int only = -1, count = 0;
        for (int n = 0; n < m_design.GetCount(); ++n)
            if (PsPlottable(m_design.GetLayer(n), n, onlyLayer)) {
                only = n;
                ++count;
            }
        const std::string title = ExpandTitleText(PrintSettingsInForce().borderText, &m_design, count == 1 ? only : -1,
                                                  m_settings.Scale, CurrentTitleContext());
        // An unmatched parenthesis in the title would end the PostScript string in the wrong
        // place, hence the escaping.
        writer.PsWriteLine("(" + PsEscapeString(title) + ") doBorder");
    }
    writer.PsWriteLine("showpage");
}

// The CPsPlot lives just for the callback, but it works on the caller's settings, so a fitted
// scale is still there after the return.
bool PsPlotFile(const CLayerTable& design, tagPLOT& settings, const std::string& path, int onlyLayer)
{
    return WritePlotFile(path, "Plot PostScript", PlotOpenFailure::WarningBox,
                         [&](IPlotSink& sink, ProgressHandle progress) {
                             CPsPlot plot(design, settings);
                             plot.progressBar = progress;
                             plot.onlyLayer = onlyLayer;
                             plot.Write(sink, path);
                         });
}

bool PlotPostScript(const CLayerTable& design, tagPLOT& settings)
{
    return PsPlotFile(design, settings, settings.OutFile);
}
