/*
 * Plots the shown layers of a design, or one chosen layer, as HP-GL pen commands. Write sets up
 * the writer's scale, offsets and pen width, copies an optional prologue file, writes the header
 * and border, then goes through the layers and ends with an optional epilogue file. For each layer
 * it selects a pen and sets the pass flags, which PlotItem reads to decide whether pads, traces or
 * both are drawn. Items are converted to plotter units by the writer, whose current position lets
 * connected strokes follow each other without a pen move.
 */
#include "io/export/plot/HpglPlot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/TPoly.h"
#include "geom/Polygon.h"
#include "io/export/TitleText.h"
#include "io/export/plot/HpglWriter.h"
#include "io/export/plot/PlotFile.h"
#include "io/export/plot/PlotFill.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "model/ArcItem.h"
#include "model/DesignExtents.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

constexpr double kHpglPlotPi = std::numbers::pi;

double DbToInches(double value) { return value / 2540000.0; }

// A layer with items that is shown, or the one layer a per-layer file plots whatever is shown.
bool PlottableLayer(const CLayer* layer, int number, int onlyLayer)
{
    return layer && (onlyLayer >= 0 ? number == onlyLayer : layer->Visibility != 0) && !layer->IsEmpty(true);
}

// Whole degrees of the direction from a centre to a point, 0-360.
int DegreesToward(const TPt<int>& centre, const TPt<int>& point)
{
    double a = std::atan2(static_cast<double>(point.y - centre.y), static_cast<double>(point.x - centre.x)) * 180.0 /
        kHpglPlotPi;
    if (a < 0)
        a += 360.0;
    // Rounding can reach a full turn: 359.6 becomes 360 and is returned as 0.
    int d = RoundHalfAway(a);
    return d >= 360 ? d - 360 : d;
}

// The counter-clockwise sweep from start to end about the centre, in degrees; a closed arc is 360.
double SweepDegrees(const TPt<int>& centre, const TPt<int>& start, const TPt<int>& end, bool cw)
{
    const double a = std::atan2(static_cast<double>(start.y - centre.y), static_cast<double>(start.x - centre.x));
    const double b = std::atan2(static_cast<double>(end.y - centre.y), static_cast<double>(end.x - centre.x));
    // From 90 to 0 degrees the difference is -90, which is raised to 270 counter-clockwise;
    // clockwise the same arc is 360 - 270 = 90. The result is never negative, so the caller adds
    // the sign for the direction.
    double ccw = (b - a) * 180.0 / kHpglPlotPi;
    while (ccw < 0)
        ccw += 360.0;
    while (ccw >= 360.0)
        ccw -= 360.0;
    // Equal end points would give a difference of 0, hence the separate answer of a full circle.
    if (start == end)
        return 360.0;
    return cw ? 360.0 - ccw : ccw;
}

}  // namespace

int PlotFlashPen(const tagPLOT& plot, int layer)
{
    // A layer without an entry in the pen table is drawn with pen 1.
    return layer >= 0 && static_cast<size_t>(layer) < plot.Pens.size() ? plot.Pens[static_cast<size_t>(layer)].Pen : 1;
}

int PlotDrawPen(const tagPLOT& plot, int layer)
{
    // The pen number for draws is read from the Speed field of the layer's entry; it is not a
    // velocity. The plotting speed comes from PenSpeed in the header.
    return layer >= 0 && static_cast<size_t>(layer) < plot.Pens.size() ? plot.Pens[static_cast<size_t>(layer)].Speed
                                                                       : 1;
}

TRct<int> GetVisibleExtents(const CLayerTable& design, bool withRepeats, int onlyLayer)
{
    TRct<int> all;
    bool any = false;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!PlottableLayer(layer, n, onlyLayer))
            continue;
        TRct<int> r = layer->GetExtents(false);
        // An empty rectangle must not take part in the union, because its corners would be mixed
        // into the minimum and maximum.
        if (r.IsEmpty())
            continue;
        // Layers with a virtual panel are measured over all rows and columns; without withRepeats
        // only the single image counts.
        if (withRepeats)
            if (const tagPANEL* panel = GetLayerVirtualPanel(*layer); panel && panel->Rows >= 1 && panel->Columns >= 1)
                r = RepeatedExtents(r, panel->Rows, panel->Columns, panel->ImageOffsetX, panel->ImageOffsetY);
        // The first rectangle is taken as it is, so the starting value of "all" never widens the
        // result.
        if (!any)
            all = r;
        else
            all = TRct<int>(std::min(all.x1, r.x1), std::min(all.y1, r.y1), std::max(all.x2, r.x2),
                            std::max(all.y2, r.y2));
        any = true;
    }
    // Lets callers recognise with IsEmpty that no layer contributed.
    if (!any)
        all.SetEmpty();
    return all;
}

// Plotter units go to inches first, then to the 2540000 design units of an inch.
int PlotUnitsToDb(int value) { return RoundHalfAway(static_cast<double>(value) / kPlotterUnitsPerInch * 2540000.0); }

void HpglSelectPen(CHpglWriter& writer, int pen)
{
    char text[32];
    // The sign of a pen number is dropped, so -3 also selects pen 3.
    std::snprintf(text, sizeof text, "SP%d;\r\n", pen < 0 ? -pen : pen);
    writer.WriteRaw(text);
}

bool CopyFileToPlot(const std::string& path, CHpglWriter& writer)
{
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as success, which makes the prologue and epilogue files
    // optional. Only a read error during copying returns false.
    if (!in.is_open())
        return true;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary, so a line from a CR LF file still ends in CR. Stripping it
        // first gives exactly one CR LF, whatever line ends the file used.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        line += "\r\n";
        writer.WriteRaw(line);
    }
    return !in.bad();
}

CHpglPlot::CHpglPlot(const CLayerTable& design, tagPLOT& settings) : m_design(design), m_settings(settings)
{
    m_mode = static_cast<int>(settings.Options & kPlotModeMask);
}

// Writes the pen, speed and rotation commands and, when asked for, the title and frame. Returns
// whether a border was drawn; frameCorner is set only in that case, to the lower left corner of
// the drawing area in plotter units.
bool CHpglPlot::HpglWriteHeader(CHpglWriter& writer, TPt<int>& frameCorner)
{
    char text[256];
    // The lowest bit switches the border on and the remaining bits hold its pen: 7 means border
    // with pen 3. A value of 1 leaves pen 0, which is raised to 1.
    const bool border = (m_settings.Border & 1) != 0;
    const int borderPen = std::max(1, m_settings.Border >> 1);
    if (border)
        std::snprintf(text, sizeof text, "PU;SP%-d;VS%-d;", borderPen, m_settings.PenSpeed);
    else
        std::snprintf(text, sizeof text, "PU;SP;VS%-d;", m_settings.PenSpeed);
    writer.WriteRaw(text);
    if (border) {
        const int w = InchesToPlotUnits(DbToInches(m_settings.MediaWidth));
        const int h = InchesToPlotUnits(DbToInches(m_settings.MediaHeight));
        const int m = 127;
        const bool large = (m_settings.Options & kPlotLargeMedia) != 0;
        int left, right, bottom, top, strip;
        double charW, charH;
        // On large media the coordinates run from the centre of the sheet, so the frame is placed
        // at plus and minus half the size. Otherwise the origin is the lower left corner and the
        // margin is added to it.
        if (large) {
            left = -(w / 2 - m);
            right = w / 2 - m;
            bottom = -(h / 2 - m);
            top = h / 2 - m;
            strip = 200;
            charW = 0.228;
            charH = 0.458;
        } else {
            left = bottom = m;
            right = w - m;
            top = h - m;
            strip = 109;
            charW = 0.114;
            charH = 0.229;
        }
        // The title is given a layer number only when exactly one layer is plotted; with none or
        // several it gets -1.
        int only = -1, count = 0;
        for (int n = 0; n < m_design.GetCount(); ++n)
            if (PlottableLayer(m_design.GetLayer(n), n, onlyLayer)) {
                only = n;
                ++count;
            }
        const std::string title = ExpandTitleText(PrintSettingsInForce().borderText, &m_design, count == 1 ? only : -1,
                                                  1, CurrentTitleContext());
        // Estimates half the width of the title so that it can be centred. The character width is
        // in centimetres, 1.5 allows for the spacing, and 0.5 takes the half: 20 characters of
        // 0.114 cm give about 0.67 inch, which is then turned into plotter units.
        const int halfLength =
            RoundHalfAway(static_cast<double>(title.size()) * (charW / 2.54) * 1.5 * 0.5 * kPlotterUnitsPerInch);
        std::snprintf(text, sizeof text, "SI%-1.3lf,%-1.3lf;PA%-d,%-d\r\n", charW, charH,
                      left + (right - left) / 2 - halfLength, bottom);
        writer.WriteRaw(text);
        std::string label = "LB";
        // ETX ends an HP-GL label, so one inside the title would cut it short and let the rest be
        // read as commands. Line breaks are dropped to keep the title on one line.
        for (char c : title)
            if (c != '\x03' && c != '\r' && c != '\n')
                label += c;
        label += '\x03';
        label += ";PU\n";
        writer.WriteRaw(label);
        // The title sits in a strip along the bottom margin and the frame starts above it. The pen
        // moves up to the left end of the strip's top edge and draws around, back to that point.
        const int stripTop = bottom + strip;
        std::snprintf(text, sizeof text, "PA%-d,%-d;PD%-d,%-d,%-d,%-d,%-d,%-d,%-d,%-d;", left, stripTop, left, top,
                      right, top, right, stripTop, left, stripTop);
        writer.WriteRaw(text);
        frameCorner = TPt<int>(left, stripTop);
    }
    std::snprintf(text, sizeof text, "RO%-d;\r\n", m_settings.Rotate ? 90 : 0);
    writer.WriteRaw(text);
    return border;
}

// Draws one pad at a position in plotter units, with half sizes in the same units. Shapes the
// writer has a command for go there directly; the others are drawn from the aperture's graphic.
void CHpglPlot::HpglFlash(CHpglWriter& writer, int x, int y, int halfWidth, int halfHeight, int shape,
                          CAperture* aperture)
{
    writer.HpglMoveTo(x, y);
    writer.current = TPt<int>(x, y);
    // Drills and tool hits come without an aperture and are drawn round. This also keeps the
    // rectangle case, which dereferences the pointer, from being reached with null.
    if (!aperture)
        shape = ApShapeRound;
    // An aperture that yields no graphic draws nothing; the pen has moved there all the same.
    auto graphic = [&] {
        if (CGraphic* g = aperture ? aperture->GetGraphic(true, true) : nullptr)
            writer.HpglGraphicFlash(g->Head(), m_mode);
    };
    switch (shape) {
    case ApShapeRound:
        writer.HpglRoundFlash(halfWidth, m_mode);
        break;
    case ApShapeSquare:
        writer.HpglRectFlash(halfWidth, halfHeight, m_mode);
        break;
    case ApShapeRectangle: {
        // Only a rectangle with plain corners matches the direct command.
        if (IsPlainRectangle(*aperture))
            writer.HpglRectFlash(halfWidth, halfHeight, m_mode);
        else
            graphic();
        break;
    }
    case ApShapeOblong:
        writer.HpglOblongFlash(halfWidth, halfHeight, m_mode);
        break;
    case ApShapeDonut: {
        auto* donut = dynamic_cast<CApDonut*>(aperture);
        // The direct donut covers a round hole in a simple donut. Its inner size is a diameter and
        // is halved to match the outer half width.
        if (donut && donut->GetInnerShape() == ApShapeRound && donut->IsSimple())
            writer.HpglDonutFlash(halfWidth, writer.HpglToPlotUnits(donut->GetInnerSize()) / 2, m_mode);
        else
            graphic();
        break;
    }
    case ApShapeDiamond:
        writer.HpglDiamondFlash(halfWidth, halfHeight, m_mode);
        break;
    default:
        graphic();
        break;
    }
}

// Draws one item in the passes now switched on. Text calls this method again for each of its
// strokes, so those obey the same pass flags.
void CHpglPlot::PlotItem(CHpglWriter& writer, CDbItem& item)
{
    CApertureList* apertures = m_design.GetApertureList();
    const int type = item.GetType();
    CAperture* aperture = nullptr;
    int size = 0;
    // The size is the stroke or pad width in plotter units: from the aperture for Gerber items,
    // from the tool for NC items. It stays 0 when the aperture is missing.
    if (item.IsGerber()) {
        aperture = apertures ? apertures->GetAperture(item.GetDCodeValue()) : nullptr;
        size = aperture ? writer.HpglToPlotUnits(aperture->GetWidth()) : 0;
    } else if (item.IsNC()) {
        size = writer.HpglToPlotUnits(static_cast<CDbNC&>(item).GetToolSize());
    }
    writer.SetChordAngle(size);
    const int shape = aperture ? aperture->GetShapeType() : ApShapeRound;
    switch (type) {
    case ITEM_FLASH:
        if (padsPass) {
            // A custom shape in Fill mode: its outline less half a pen, filled with strokes.
            if (aperture && m_mode == kPlotFill && aperture->GetShapeType() == ApShapeCustom && m_settings.Scale > 0)
                if (CGraphic* g = aperture->GetGraphic(true, true))
                    if (HpglFillGraphic(writer, *g, item.GetLocation(),
                                        RoundHalfAway(m_settings.PenWidth / m_settings.Scale)))
                        break;
            const TPt<int> p = writer.ToPlot(item.GetLocation());
            const int halfY = aperture ? writer.HpglToPlotUnits(aperture->GetHeight()) / 2 : size / 2;
            HpglFlash(writer, p.x, p.y, size / 2, halfY, shape, aperture);
        }
        break;
    case ITEM_DRAW:
    case ITEM_SLOT:
        if (tracesPass) {
            const TLine<int> seg = item.GetSegment();
            const TPt<int> a = writer.ToPlot(seg.p1), b = writer.ToPlot(seg.p2);
            // A draw that starts where the last one ended goes on without a new move, which keeps
            // connected traces in one stroke.
            if (a != writer.current) {
                writer.HpglMoveTo(a.x, a.y);
                writer.current = a;
            }
            // Slots have no aperture shape of their own and are traced with a round end.
            writer.HpglTraceFromCurrent(b.x, b.y, type == ITEM_SLOT ? ApShapeRound : shape, size, m_mode);
            writer.current = b;
        }
        break;
    case ITEM_ARC:
        if (tracesPass) {
            const auto& arc = static_cast<CDbArc&>(item);
            const TLine<int> seg = arc.GetSegment();
            const int start = DegreesToward(arc.GetCentre(), seg.p1);
            int sweep = RoundHalfAway(SweepDegrees(arc.GetCentre(), seg.p1, seg.p2, arc.IsClockwise()));
            // The writer takes the direction from the sign: a clockwise quarter circle is passed
            // as -90.
            if (arc.IsClockwise())
                sweep = -sweep;
            const int radius = writer.HpglToPlotUnits(arc.GetRadius());
            // Replaces the value set from the stroke width, because the fineness of the chords
            // here has to follow the diameter of the arc.
            writer.SetChordAngle(2 * radius);
            const TPt<int> c = writer.ToPlot(arc.GetCentre());
            writer.HpglPenUpAbs(c.x, c.y);
            writer.HpglArc(c.x, c.y, radius, start, sweep, size, m_mode);
            // The position is set to the arc's end point, computed from the item and not from the
            // rounded angles, so that a draw joining there is recognised as connected.
            const TPt<int> e = writer.ToPlot(seg.p2);
            writer.current = e;
            writer.HpglPenUpAbs(e.x, e.y);
        }
        break;
    case ITEM_POLY: {
        const auto& poly = static_cast<CDbPoly&>(item);
        // A dark filled region in Fill mode: pen strokes inside its outline less half a pen, as
        // custom flashes get; otherwise (or when narrower than the pen) its outline and voids.
        if (m_mode == kPlotFill && poly.IsRaster() && !poly.IsClear() && m_settings.Scale > 0 &&
            PlotFillPolygonItem(writer, poly, RoundHalfAway(m_settings.PenWidth / m_settings.Scale)))
            break;
        // The outline and each void are drawn as separate closed shapes. A missing polygon, or one
        // that cannot be converted, is passed over without stopping the item.
        auto contour = [&](const CPolygon* polygon) {
            TPoly<int> points;
            if (!polygon || !MakeCorePoly(polygon, points, 10000))
                return;
            std::vector<TPt<int>> plotted;
            plotted.reserve(static_cast<size_t>(points.GetCount()));
            for (int i = 0; i < points.GetCount(); ++i)
                plotted.push_back(writer.ToPlot(points[i]));
            writer.HpglContour(plotted);
        };
        contour(poly.GetOutline());
        if (auto* voids = poly.GetVoids())
            for (const auto& v : *voids)
                contour(v.get());
        break;
    }
    case ITEM_TEXT: {
        auto& text = static_cast<CDbText&>(item);
        // The text is turned into strokes on a scratch layer, which owns them only while this case
        // runs. The text table must have been set by HpglPlotLayer.
        CScratchLayer strokes = StrokeTextToLayer(text, text.GetLocation(), text.GetDCode(), m_textTable);
        if (!strokes) {
            LogAssume("PlotHpgl", 930);
            break;
        }
        if (strokes->HasStorage())
            for (int64_t k = 0; k < strokes->GetSlotCount(); ++k)
                if (CDbItem* s = LiveLayerItem(*strokes, k))
                    if (s->GetType() != ITEM_TEXT)
                        PlotItem(writer, *s);
        break;
    }
    case ITEM_DRILL:
        if (padsPass) {
            const TPt<int> p = writer.ToPlot(item.GetLocation());
            HpglFlash(writer, p.x, p.y, size / 2, size / 2, ApShapeRound, nullptr);
        }
        break;
    case ITEM_DRILLED_CIRCLE:
        if (tracesPass) {
            const auto& circle = static_cast<CDbDrilledCircle&>(item);
            // The tool's centre runs half a tool inside the circle, so the stroke's outer edge
            // meets the circle itself: radius 100 with a 20 tool gives 90.
            const int r = writer.HpglToPlotUnits(circle.GetRadius() - circle.GetToolSize() / 2);
            writer.SetChordAngle(2 * r);
            const TPt<int> c = writer.ToPlot(circle.GetLocation());
            writer.HpglPenUpAbs(c.x, c.y);
            // The full turn starts at 180 degrees, so it also ends at the leftmost point; the
            // position set below is that point.
            writer.HpglArc(c.x, c.y, r, 180, 360, size, m_mode);
            writer.current = TPt<int>(c.x - r, c.y);
            writer.HpglPenUpAbs(c.x - r, c.y);
        }
        break;
    case ITEM_DRILLED_TEXT:
        if (padsPass) {
            // Each hole of the drilled text is plotted as its own round flash with the tool's
            // size.
            for (const TPt<int>& hit : static_cast<CDbDrilledText&>(item).GetHits()) {
                const TPt<int> p = writer.ToPlot(hit);
                HpglFlash(writer, p.x, p.y, size / 2, size / 2, ApShapeRound, nullptr);
            }
        }
        break;
    default:
        break;
    }
}

void CHpglPlot::PlotLayerRepeated(CHpglWriter& writer, CLayer& layer)
{
    // The layer is plotted through the callback, so the text table and the progress count are set
    // afresh at each call.
    PlotEveryPanelImage(layer, writer.originOffset, [&] { HpglPlotLayer(writer, layer); });
}

// Plots the live items of one layer in slot order and keeps the progress bar going. Returns true
// also for a layer without storage.
bool CHpglPlot::HpglPlotLayer(CHpglWriter& writer, CLayer& layer)
{
    m_textTable = layer.GetOwner();
    // The extra one keeps the divisor below above zero.
    const int count = layer.CountItems(true, ITEM_LIST_END) + 1;
    char caption[64];
    std::snprintf(caption, sizeof caption, "Processing layer %d%s", layer.GetNumber() + 1,
                  padsPass && !tracesPass       ? " pads"
                      : tracesPass && !padsPass ? " traces"
                                                : "");
    progressBar = RestartProgress(progressBar, caption);
    if (!layer.HasStorage())
        return true;
    m_progress = 0;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CDbItem* item = LiveLayerItem(layer, k);
        if (!item)
            continue;
        CheckAbort();
        // Progress is counted in hundredths of an item so that the division gives percent: after 8
        // items with a count of 9, 800 / 10 shows 80.
        m_progress += 100;
        SetProgressPos(progressBar, static_cast<int>(static_cast<int64_t>(m_progress) / (count + 1)));
        PlotItem(writer, *item);
    }
    return true;
}

// Plots the whole file. The steps depend on their order: the extents fix the origin, the header
// may move it to make room for the border, and only then are items converted. Leaves by an
// exception when nothing can be plotted, when the user declines an oversized plot, or when the
// prologue cannot be read.
void CHpglPlot::Write(IPlotSink& sink, const std::string& path)
{
    CHpglWriter writer(sink, path);
    writer.scale = m_settings.Scale;
    // Every step-and-repeat image is plotted, so the extents hold them all.
    const TRct<int> extents = GetVisibleExtents(m_design, true, onlyLayer);
    if (extents.IsEmpty())
        throw CCommandAbortException("Nothing to plot: no visible layer has items.", "Warning");
    const int64_t spanX = static_cast<int64_t>(extents.x2) - extents.x1;
    const int64_t spanY = static_cast<int64_t>(extents.y2) - extents.y1;
    // Width and height are compared in design units: the span is scaled, while the offset is added
    // as a distance on paper. A rotated plot is checked against the exchanged sides of the media.
    const double width = std::round(static_cast<double>(spanX) * m_settings.Scale) + m_settings.OffsetX;
    const double height = std::round(static_cast<double>(spanY) * m_settings.Scale) + m_settings.OffsetY;
    const bool tooBig = m_settings.Rotate ? (width > m_settings.MediaHeight || height > m_settings.MediaWidth)
                                          : (width > m_settings.MediaWidth || height > m_settings.MediaHeight);
    if (tooBig && ShowMessage(MsgYesNo | MsgIconWarning, "Warning", "Plot too big for media size.\nContinue?") != IdYes)
        throw CCommandAbortException::UserAbort();
    // Moves the lower left corner of the extents to zero. On large media it is the centre that
    // goes there: extents from (1000, 2000) to (5000, 4000) give (-1000, -2000), then minus half
    // the span (-3000, -3000).
    writer.originOffset = TPt<int>(-extents.x1, -extents.y1);
    if (m_settings.Options & kPlotLargeMedia)
        writer.originOffset = TPt<int>(writer.originOffset.x - static_cast<int>(spanX / 2),
                                       writer.originOffset.y - static_cast<int>(spanY / 2));
    const TPt<int> plotOffset(InchesToPlotUnits(DbToInches(m_settings.OffsetX)),
                              InchesToPlotUnits(DbToInches(m_settings.OffsetY)));
    writer.plotOffset = plotOffset;
    writer.penWidth = InchesToPlotUnits(DbToInches(m_settings.PenWidth));
    if (!CopyFileToPlot(JoinPath(ApplicationDataFolder(), "hpgl.ini"), writer))
        throw CCommandAbortException("Error processing: hpgl.ini\n", "Warning");
    TPt<int> corner;
    // The corner is in plotter units and the origin in design units, hence the conversion. Large
    // media keeps its centred origin.
    if (HpglWriteHeader(writer, corner) && !(m_settings.Options & kPlotLargeMedia))
        writer.originOffset =
            TPt<int>(writer.originOffset.x + PlotUnitsToDb(corner.x), writer.originOffset.y + PlotUnitsToDb(corner.y));
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* layer = m_design.GetLayer(n);
        if (!PlottableLayer(layer, n, onlyLayer))
            continue;
        // In spread mode each layer has its own place on the sheet, which replaces the common plot
        // offset. Layers without a used entry are not plotted.
        if (m_settings.Options & kPlotSpread) {
            if (static_cast<size_t>(n) >= m_settings.Spreads.size() || !m_settings.Spreads[static_cast<size_t>(n)].Used)
                continue;
            const tagPLOTSPREAD& entry = m_settings.Spreads[static_cast<size_t>(n)];
            const TRct<int> r = layer->GetExtents(false);
            // The entry's y is counted down from the top of the sheet, while plot coordinates go
            // up. With a sheet height of 10 inches, an entry at 3 and a layer starting at 1, the
            // offset is 10 - 3 - 1 = 6 inches before scaling.
            const double t = DbToInches(m_settings.Rotate ? m_settings.MediaWidth : m_settings.MediaHeight);
            writer.plotOffset = TPt<int>(InchesToPlotUnits((entry.x1 - DbToInches(r.x1)) * m_settings.Scale),
                                         InchesToPlotUnits((t - entry.y1 - DbToInches(r.y1)) * m_settings.Scale));
        }
        const int flashPen = PlotFlashPen(m_settings, n), drawPen = PlotDrawPen(m_settings, n);
        if (m_settings.PadsOnly) {
            HpglSelectPen(writer, flashPen);
            padsPass = true;
            tracesPass = false;
            PlotLayerRepeated(writer, *layer);
        } else if (flashPen == drawPen) {
            HpglSelectPen(writer, flashPen);
            padsPass = tracesPass = true;
            PlotLayerRepeated(writer, *layer);
        } else {
            HpglSelectPen(writer, flashPen);
            padsPass = true;
            tracesPass = false;
            PlotLayerRepeated(writer, *layer);
            HpglSelectPen(writer, drawPen);
            padsPass = false;
            tracesPass = true;
            PlotLayerRepeated(writer, *layer);
        }
    }
    // Restores both passes, since the last layer may have left only one switched on.
    padsPass = tracesPass = true;
    if (!CopyFileToPlot(JoinPath(ApplicationDataFolder(), "hpgl.dei"), writer)) {
        // By now the drawing is written, so a failed epilogue is reported instead of thrown, and a
        // short closing command that puts the pen away is written in its place.
        ReportError("Error processing: hpgl.dei\n", -3);
        writer.HpglWriteCommand("\r\nSP0;NR;");
    }
}

// Creates a fresh plot object for the opened file. A negative onlyLayer plots the shown layers;
// otherwise that layer is plotted whether it is shown or not.
bool HpglPlotFile(const CLayerTable& design, tagPLOT& settings, const std::string& path, int onlyLayer)
{
    return WritePlotFile(path, "Export HPGL", PlotOpenFailure::LogLine, [&](IPlotSink& sink, ProgressHandle progress) {
        CHpglPlot plot(design, settings);
        plot.progressBar = progress;
        plot.onlyLayer = onlyLayer;
        plot.Write(sink, path);
    });
}

bool HpglPlot(const CLayerTable& design, tagPLOT& settings) { return HpglPlotFile(design, settings, settings.OutFile); }
