/*
 * Turns layers into BARCO DPF text and holds the model of the dialog that picks them. For each
 * layer the writer first defines the apertures its items use, then writes the items, which refer
 * to those definitions through the shared D-code tables; a run of composite layers goes into one
 * file. Text passes through a sink into an atomic file, so an abort or a failure keeps the old
 * file. The layers an export went through are gathered in a list, from which their export marks
 * are cleared afterwards, also when the export failed.
 */
#include "io/dpf/write/DpfExport.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "apertures/ApListFile.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Session.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "io/FormatWriter.h"
#include "io/export/plot/HpglWriter.h"
#include "io/export/plot/PlotFile.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDpfFolderKey = "Export BARCO";
constexpr const char* kDpfPlaceKey = "ExportDpfDialogPos";
constexpr const char* kDpfColumnsKey = "ExportDpfFileList Columns";
// Upper bound, not included, of the D-codes AllocateDcode hands out, and the size of its
// reservation table.
constexpr int kDpfReserved = 10000;

// A comment's text stays on its line.
std::string DpfOneLine(std::string_view text)
{
    std::string s(text);
    // A line break left in a layer name would end the ";" comment early, and the rest of the name
    // would stand on a line of its own as if it were a record.
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// Takes millimetres as they are, unlike DpfNumber, which takes database units.
std::string DpfMm(double mm) { return FormatReal(mm); }

// The ",R=" option in degrees, from a rotation kept in thousandths of a degree. A mirrored
// aperture gets 180 minus the angle, brought back above zero: 30000 gives 150, and 270000 gives
// -90 and so 270. Rotation 0 writes no option, mirrored or not.
std::string DpfRotationSuffix(const CAperture& ap)
{
    const int rotation = ap.GetRotation();
    if (rotation == 0)
        return {};
    double degrees = rotation / 1000.0;
    if (ap.IsMirrored()) {
        degrees = 180.0 - degrees;
        if (degrees < 0)
            degrees += 360.0;
    }
    char text[48];
    std::snprintf(text, sizeof text, ",R=%g", degrees);
    return text;
}

std::string DpfMirrorSuffix(const CAperture& ap) { return ap.IsMirrored() ? ",M=Y" : ""; }

// Thrown from inside WriteDpfFile's try block, so the unfinished file is discarded before the
// message reaches the user.
[[noreturn]] void DpfWriteFailed(const std::string& path)
{
    char reason[EXCEPTION_REASON_SIZE];
    std::snprintf(reason, sizeof reason, "Can't write to %s\nDisk Full?", path.c_str());
    throw CCommandAbortException(reason, "Error", MSGICON_STOP, LOG_ERROR);
}

}  // namespace

// 100000 database units are one millimetre, so 254000 is written from 2.54. The 64-bit parameter
// lets callers add an offset to a coordinate, or double a size, without overflow.
std::string DpfNumber(int64_t value) { return FormatReal(static_cast<double>(value) / 100000.0); }

std::string DpfApertureListName() { return LastExportedApertureListName(); }

// Finds the centre to write for an arc whose ends are rounded by being written as text. The middle
// point comes from the exact arc; a circle is then fitted through it and the two ends as a reader
// would get them back. When no circle fits, or the fit turns the other way, the given centre is
// returned unchanged.
TPt<int> AdjustArcCentre(const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise)
{
    const TPt<int> mid = ArcMidPoint(start, centre, end, clockwise);
    // Sends a coordinate through the six-decimal text form and back, rounding to the nearest
    // database unit.
    const auto viaText = [](int value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6lf", value / 100000.0);
        return static_cast<int>(std::lround(std::strtod(text, nullptr) * 100000.0));
    };
    const TPt<int> s(viaText(start.x), viaText(start.y));
    const TPt<int> e(viaText(end.x), viaText(end.y));
    TPt<int> fitted;
    int radius = 0;
    bool cw = false;
    if (!ArcFromThreePoints(s, mid, e, fitted, radius, cw) || cw != clockwise)
        return centre;
    // Cuts instead of rounding: the product can land just under a whole number, so a positive
    // coordinate may come out one unit low. The candidates with +1 below cover that.
    const auto truncated = [](int value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6lf", value / 100000.0);
        return static_cast<int>(std::trunc(std::strtod(text, nullptr) * 100000.0));
    };
    const int cx = truncated(fitted.x), cy = truncated(fitted.y);
    const TPt<int> candidates[4] = {{cx, cy}, {cx, cy + 1}, {cx + 1, cy}, {cx + 1, cy + 1}};
    const auto distance = [](const TPt<int>& a, const TPt<int>& b) {
        return static_cast<int64_t>(std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y));
    };
    TPt<int> best = centre;
    // Starting from the lowest value makes the first candidate replace the given centre at once.
    // Distances are cut to whole units and compared with a strict >, so among equal ones the
    // earlier candidate stays.
    int64_t most = INT64_MIN;
    for (const TPt<int>& c : candidates)
        for (const TPt<int>& end2 : {s, e}) {
            const int64_t d = distance(c, end2);
            if (d > most) {
                most = d;
                best = c;
            }
        }
    return best;
}

// The design offset is read once here; a change to it while the file is being written has no
// effect on this writer.
CDpfWriter::CDpfWriter(IPlotSink& sink, const CLayerTable& design, std::string path, std::time_t now)
    : m_sink(sink), m_design(design), m_path(std::move(path)), m_now(now),
      m_offset(GetDesignEnv().DesignOffset[0], GetDesignEnv().DesignOffset[1])
{}

// The one place where text leaves the writer. A refused write throws, so callers need no result to
// check.
void CDpfWriter::Put(std::string_view text)
{
    if (!m_sink.Put(text))
        DpfWriteFailed(m_path);
}

// Formats one line and ends it with CR LF. The first attempt uses the small buffer and also yields
// the full length; a longer text, say 600 characters, is formatted again into a string of 601 and
// cut to 600 to drop the terminator. A formatting error writes nothing.
void CDpfWriter::Line(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so the second attempt needs a copy taken beforehand.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    std::string text;
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    text += "\r\n";
    Put(text);
}

// A design position with the offset added, widened to 64 bits before the sum. Aperture primitives
// don't come through here, since they are relative to their aperture.
std::string CDpfWriter::Point(const TPt<int>& p) const
{
    return DpfNumber(static_cast<int64_t>(p.x) + m_offset.x) + "," + DpfNumber(static_cast<int64_t>(p.y) + m_offset.y);
}

// Written once per file, before any number. The units line is needed because the numbers are
// millimetres, while a level of CDpfImport starts out in mils.
void CDpfWriter::WriteHeader(const CLayer& layer)
{
    char when[64] = "";
    std::tm local{};
    localtime_r(&m_now, &local);
    std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local);
    Line("; Created By: %s(TM) %s %s", "Pradelix", "16.9", when);
    Line("; Created From: %s", DpfOneLine(layer.LyrName).c_str());
    Line("U=MM");
}

// The lowest D-code that neither the aperture list nor an earlier call has taken, reserved at
// once. Reservations last for the whole file, so the composite layers of a run don't get each
// other's numbers. WriteLayer must have sized the table first.
int CDpfWriter::AllocateDcode()
{
    CApertureList* list = m_design.GetApertureList();
    for (int d = kFirstUserDCode; d < kDpfReserved; ++d) {
        if (m_reserved[static_cast<size_t>(d)] || (list && list->GetAt(d)))
            continue;
        m_reserved[static_cast<size_t>(d)] = 1;
        return d;
    }
    // A D-code of -1 would not read back: the file is not written.
    char reason[EXCEPTION_REASON_SIZE];
    std::snprintf(reason, sizeof reason, "No free D-code is left for %s; the file was not written.", m_path.c_str());
    throw CCommandAbortException(reason, "Error", MSGICON_STOP, LOG_ERROR);
}

// Fills m_used with the D-codes needed by the dark items, or by the clear ones when dark is false.
// The previous marks are wiped, so the caller has to write the first set before asking for the
// second.
void CDpfWriter::MarkApertures(const CLayer& layer, bool dark)
{
    std::fill(m_used.begin(), m_used.end(), 0);
    CApertureList* list = m_design.GetApertureList();
    if (!list || !layer.HasStorage())
        return;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CDbItem* item = LiveLayerItem(layer, k);
        if (!item)
            continue;
        const int type = item->GetType();
        if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY && type != ITEM_TEXT)
            continue;
        if (item->IsClear() == dark)
            continue;
        // A filled polygon is written as a contour with a definition of its own and needs no
        // aperture from the list.
        if (type == ITEM_POLY && !item->IsStroked())
            continue;
        const int d = item->GetDCodeValue();
        if (d >= 0 && d < kDCodeCount && list->GetAt(d))
            m_used[static_cast<size_t>(d)] = 1;
    }
}

// One aperture can serve both dark and clear items, but a DPF definition carries a single
// polarity. Dark items keep the D-code; clear ones get a second definition with the opposite
// polarity under a free number, noted in m_alternate. On a dark layer with D10 used both ways, A10
// is plain and the alternate has REVERSE; on a clear composite layer it is the other way round.
void CDpfWriter::WriteApertures(const CLayer& layer, int polarity)
{
    Line("; Aperture Definition Subroutines for %s", DpfOneLine(DpfApertureListName()).c_str());
    if (layer.Type == LT_COMPOSITE)
        Line("; Layer polarity: %s", polarity ? "Dark" : "Clear");
    CApertureList* list = m_design.GetApertureList();
    if (!list)
        return;
    MarkApertures(layer, true);
    for (int d = 0; d < kDCodeCount; ++d)
        if (m_used[static_cast<size_t>(d)])
            if (CAperture* ap = list->GetAt(d))
                WriteApertureDef(*ap, d, polarity, false);
    MarkApertures(layer, false);
    for (int d = 0; d < kDCodeCount; ++d)
        if (m_used[static_cast<size_t>(d)])
            if (CAperture* ap = list->GetAt(d)) {
                const int alternate = AllocateDcode();
                // WriteItem looks the number up here when it meets a clear item; 0 means there is
                // no alternate.
                m_alternate[static_cast<size_t>(d)] = alternate;
                WriteApertureDef(*ap, alternate, 1 - polarity, true);
            }
}

// Writes an aperture as a DPF shape where one matches. A case that breaks out of the switch,
// rather than returning, falls through to the BLOCK form at the end, which spells the aperture out
// as primitives.
void CDpfWriter::WriteApertureDef(CAperture& ap, int dcode, int polarity, bool)
{
    const int shape = ap.GetShapeType();
    if (shape < ApShapeRound || shape > ApShapeTherm45 || shape == 15)
        return;
    const std::string x = DpfNumber(ap.GetWidth()), y = DpfNumber(ap.GetHeight());
    Line("; D%d  %-9s  %s,%s", dcode, CApertureList::ShapeName(shape), x.c_str(), y.c_str());
    const std::string pol = polarity ? "" : ",REVERSE";
    const std::string mir = DpfMirrorSuffix(ap), rot = DpfRotationSuffix(ap);
    switch (shape) {
    // A circle looks the same turned or mirrored, so those options are left out.
    case ApShapeRound:
        Line("A%d=C,%s%s", dcode, x.c_str(), pol.c_str());
        return;
    case ApShapeSquare:
        Line("A%d=S,%s%s%s%s", dcode, x.c_str(), mir.c_str(), rot.c_str(), pol.c_str());
        return;
    case ApShapeOblong: {
        // Half the shorter side, in millimetres: dividing by 200000 converts units and halves in
        // one step. A 100000 by 300000 oblong becomes 1 by 3 with R=0.5, that is, fully rounded
        // ends.
        const std::string r = FormatReal(std::min(ap.GetWidth(), ap.GetHeight()) / 200000.0);
        Line("A%d=BO,%s,%s,R=%s%s%s%s", dcode, x.c_str(), y.c_str(), r.c_str(), mir.c_str(), rot.c_str(), pol.c_str());
        return;
    }
    case ApShapeDonut: {
        // An outer edge that isn't round has no form here and goes to the block.
        const auto* donut = dynamic_cast<const CApDonut*>(&ap);
        if (donut && donut->GetOuterShape() == ApShapeRound) {
            Line("A%d=D,%s,%s%s", dcode, x.c_str(), DpfNumber(donut->GetInnerSize()).c_str(), pol.c_str());
            return;
        }
        break;
    }
    case ApShapeThermal:
    case ApShapeTherm45:
        if (WriteThermal(ap, dcode, pol))
            return;
        break;
    case ApShapeRectangle: {
        int kind = AP_CORNER_PLAIN, size = 0;
        uint32_t mask = 0;
        ap.GetCorners(kind, mask, size);
        // Any one of these means square corners and a plain R. A rectangle with worked corners is
        // written as a block.
        if (kind == AP_CORNER_PLAIN || size == 0 || mask == 0) {
            Line("A%d=R,%s,%s%s%s%s", dcode, x.c_str(), y.c_str(), mir.c_str(), rot.c_str(), pol.c_str());
            return;
        }
        break;
    }
    default:
        break;
    }
    // The polarity after the closing parenthesis is that of the block as a whole; the primitives
    // inside carry their own REVERSE.
    Line("A%d=BLOCK,(", dcode);
    WriteBlock(ap);
    Line(")%s", pol.c_str());
}

// Writes a THERMAL record when the aperture can be put that way. False means nothing was written,
// so the caller can still write a block under the same D-code.
bool CDpfWriter::WriteThermal(CAperture& ap, int dcode, const std::string& pol)
{
    const auto* t = dynamic_cast<const CApThermal*>(&ap);
    if (!t)
        return false;
    const int outer = t->GetOuterShape();
    if (outer == ApShapeRectangle || outer == ApShapeOblong)
        return false;
    // A square thermal qualifies only with an inner shape that isn't round, four spokes and a
    // spoke angle that is a multiple of 45 degrees, held as 45000.
    if (outer == ApShapeSquare &&
        (t->GetInnerShape() == ApShapeRound || t->GetSpokeCount() != 4 || t->GetSpokeAngle() % 45000 != 0))
        return false;
    // Two letters, outer edge then style, and a zero so that it prints as text. The fallback
    // differs: under a round edge any style but round gives S, under a square edge any style but
    // square gives R.
    char code[3] = {outer == ApShapeRound ? 'R' : 'S', 0, 0};
    if (code[0] == 'R')
        code[1] = t->GetStyle() == ApThermalRound ? 'R' : 'S';
    else
        code[1] = t->GetStyle() == ApThermalSquare ? 'S' : 'R';
    // The second size is the inner one, the width less the ring on both sides: width 200000 with
    // ring 25000 gives 2 and 1.5. The doubling is done in 64 bits.
    Line("A%d=THERMAL,%s,%s,%s,%d,%s,%s%s%s%s", dcode, DpfNumber(ap.GetWidth()).c_str(),
         DpfNumber(static_cast<int64_t>(ap.GetWidth()) - 2 * static_cast<int64_t>(t->GetRingWidth())).c_str(),
         DpfNumber(t->GetSpokeWidth()).c_str(), t->GetSpokeCount(), FormatReal(t->GetSpokeAngle() / 1000.0).c_str(),
         code, DpfMirrorSuffix(ap).c_str(), DpfRotationSuffix(ap).c_str(), pol.c_str());
    return true;
}

void CDpfWriter::WriteBlock(CAperture& ap)
{
    CGraphic* graphic = ap.GetGraphic(true, false);
    if (!graphic)
        return;
    bool anyClear = false;
    // Only a primitive with an exposure may be read as tagADPOLARITY, so HasExposure has to be
    // tested before the cast.
    for (const tagADPRIM* p = graphic->Head(); p; p = p->next)
        anyClear = anyClear || (p->HasExposure() && static_cast<const tagADPOLARITY*>(p)->exposure == 0);
    if (ap.GetNegDrawMode() == AP_DRAW_TRANSPARENT && anyClear && !graphic->FirstIsClear()) {
        // Clear parts over dark ones: the flattened graphic (its voids exposed) is written instead,
        // so the block holds no clear primitive that a reader might paint over the dark ones.
        if (CGraphic* flat = ap.GetGraphic(true, true); flat && flat != graphic) {
            WritePrimitives(flat->Head());
            return;
        }
    }
    // Also reached when flattening was wanted but gave no graphic, or the same one again.
    WritePrimitives(graphic->Head());
}

// Writes a line of width w that ends exactly at its two points, in millimetres. A pen reaches half
// its width past the points it is moved between, so an axis-parallel stroke is shortened by w/2 at
// both ends; a slanted line becomes a four-cornered contour. A line of no length writes nothing.
void CDpfWriter::WriteLinePrimitive(int code, double w, double x1, double y1, double x2, double y2,
                                    const std::string& prim)
{
    const char pen = code == 5 ? 'C' : 'S';
    const auto line = [&](double width, double ax, double ay, double bx, double by) {
        Line("a1=%c,%s%s M%s,%s D%s,%s", pen, DpfMm(width).c_str(), prim.c_str(), DpfMm(ax).c_str(), DpfMm(ay).c_str(),
             DpfMm(bx).c_str(), DpfMm(by).c_str());
    };
    // Steps from one value towards another whichever way that lies: from 5 towards 2 by 1 is 4.
    const auto towards = [](double from, double to, double by) { return to >= from ? from + by : from - by; };
    if (x1 == x2) {
        if (y1 == y2)
            return;
        const double length = std::fabs(y2 - y1);
        // A line wider than it is long can't be shortened by w/2 twice, so the roles swap: the pen
        // takes the length and moves across the width. With w 1 from (0,0) to (0,0.4), a 0.4 pen
        // at y 0.2 goes from x -0.3 to 0.3.
        if (w > length) {
            const double y = towards(y1, y2, length / 2);
            line(length, x1 - w / 2 + length / 2, y, x1 + w / 2 - length / 2, y);
        } else {
            const double a = towards(y1, y2, w / 2), b = towards(y2, y1, w / 2);
            line(w, x1, a, x2, b);
        }
        return;
    }
    if (y1 == y2) {
        const double length = std::fabs(x2 - x1);
        if (w > length) {
            const double x = towards(x1, x2, length / 2);
            line(length, x, y1 - w / 2 + length / 2, x, y1 + w / 2 - length / 2);
        } else {
            // From (0,0) to (1,0) with w 0.2 the pen moves from x 0.1 to 0.9, and its edges lie at
            // 0 and 1.
            const double a = towards(x1, x2, w / 2), b = towards(x2, x1, w / 2);
            line(w, a, y1, b, y2);
        }
        return;
    }
    // The angle below takes its sign from y alone, which holds only when the line runs from left
    // to right.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
    // The turn that brings a horizontal offset square to the line. From (0,0) to (3,4) the sine is
    // 0.6, negated because the line rises; with w 1 the offset (-0.5,0) becomes (-0.4,0.3), at
    // right angles to (3,4).
    double angle = std::asin(dx / std::sqrt(dx * dx + dy * dy));
    if (y2 > y1)
        angle = -angle;
    const double c = std::cos(angle), s = std::sin(angle);
    const auto turned = [&](double px, double py, double ox, double oy) {
        return std::pair<double, double>(ox + (px - ox) * c - (py - oy) * s, oy + (px - ox) * s + (py - oy) * c);
    };
    const std::pair<double, double> corners[4] = {turned(x1 - w / 2, y1, x1, y1), turned(x1 + w / 2, y1, x1, y1),
                                                  turned(x2 + w / 2, y2, x2, y2), turned(x2 - w / 2, y2, x2, y2)};
    Line("a1=contour%s M%s,%s", prim.c_str(), DpfMm(corners[0].first).c_str(), DpfMm(corners[0].second).c_str());
    // The index wraps at 4, so the last draw returns to the first corner and closes the contour.
    for (int i = 1; i <= 4; ++i)
        Line("D%s,%s", DpfMm(corners[i % 4].first).c_str(), DpfMm(corners[i % 4].second).c_str());
}

// The primitives share the number a1, which is defined anew right before each use, so a definition
// must stay next to its geometry. Coordinates are written without the design offset.
void CDpfWriter::WritePrimitives(const tagADPRIM* head)
{
    for (const tagADPRIM* p = head; p; p = p->next) {
        const std::string prim =
            p->HasExposure() && static_cast<const tagADPOLARITY*>(p)->exposure == 0 ? ",REVERSE" : "";
        switch (p->type) {
        case ADP_CIRCLE: {
            const auto* c = static_cast<const tagADCIRCLE*>(p);
            Line("a1=C,%s%s F%s,%s", DpfNumber(c->diameter).c_str(), prim.c_str(), DpfNumber(c->x).c_str(),
                 DpfNumber(c->y).c_str());
            break;
        }
        case ADP_LINE: {
            const auto* l = static_cast<const tagADLINE*>(p);
            WriteLinePrimitive(static_cast<int>(l->Code()), l->width / 100000.0, l->x1 / 100000.0, l->y1 / 100000.0,
                               l->x2 / 100000.0, l->y2 / 100000.0, prim);
            break;
        }
        case ADP_POLYGON: {
            const auto* poly = static_cast<const tagADPOLYGON*>(p);
            // The first point becomes the move that starts the contour, so an empty polygon has to
            // be skipped.
            if (poly->pts.empty())
                break;
            Line("a1=contour%s M%s,%s", prim.c_str(), DpfNumber(poly->pts[0].x).c_str(),
                 DpfNumber(poly->pts[0].y).c_str());
            for (size_t i = 1; i < poly->pts.size(); ++i)
                Line("D%s,%s", DpfNumber(poly->pts[i].x).c_str(), DpfNumber(poly->pts[i].y).c_str());
            break;
        }
        case ADP_ARC: {
            const auto* a = static_cast<const tagADARC*>(p);
            // The C record takes the end point and then the centre; a negative sweep means
            // clockwise.
            Line("a1=C,%s%s M%s,%s C%s,%s,%s,%s%s", DpfNumber(a->width).c_str(), prim.c_str(), DpfNumber(a->sx).c_str(),
                 DpfNumber(a->sy).c_str(), DpfNumber(a->ex).c_str(), DpfNumber(a->ey).c_str(),
                 DpfNumber(a->cx).c_str(), DpfNumber(a->cy).c_str(), a->sweep < 0 ? ",CW" : "");
            break;
        }
        default:
            break;
        }
    }
}

// Writes an outline as a move followed by draws and arcs. An arc takes two corners, the first
// holding its centre and direction and the second its end: P0, P1, arc c, P2 gives a move to P0, a
// draw to P1 and an arc to P2 about c.
void CDpfWriter::WritePath(const CPolygon& polygon)
{
    const CPolygon::Corners& corners = polygon.GetCrns();
    TPt<int> previous;
    for (size_t i = 0; i < corners.size(); ++i) {
        const CPolyCrn& c = corners[i];
        if (i == 0) {
            Line("M%s", Point(c.Loc()).c_str());
            previous = c.Loc();
            continue;
        }
        if (!c.IsArc()) {
            Line("D%s", Point(c.Loc()).c_str());
            previous = c.Loc();
            continue;
        }
        // An arc corner with no end corner after it is logged, and the path stops at the last
        // point written.
        if (i + 1 >= corners.size()) {
            LogAssume(__FILE__, __LINE__);
            return;
        }
        const TPt<int> end = corners[++i].Loc();
        const TPt<int> shifted = end + m_offset;
        // The offset is added before the centre is adjusted, because the rounding to be matched is
        // that of the numbers as they stand in the file.
        const TPt<int> centre = AdjustArcCentre(previous + m_offset, shifted, c.Loc() + m_offset, c.IsCW());
        Line("C%s,%s,%s%s", DpfNumber(shifted.x).c_str(), DpfNumber(shifted.y).c_str(),
             (DpfNumber(centre.x) + "," + DpfNumber(centre.y)).c_str(), c.IsCW() ? ",CW" : "");
        previous = end;
    }
}

// Selects the item's aperture if it differs from the current one, then writes the geometry. The
// strokes of a text come with fromText set and select nothing: the text has already chosen the
// aperture for them.
void CDpfWriter::WriteItem(CDbItem& item, int polarity, bool fromText)
{
    const int type = item.GetType();
    const bool usesAperture = type != ITEM_POLY || item.IsStroked();
    if (!fromText && usesAperture) {
        int d = item.GetDCodeValue();
        // Clear items switch to the reversed copy that WriteApertures defined, which is why that
        // has to run before the items.
        if (item.IsClear() && d >= 0 && d < kDCodeCount && m_alternate[static_cast<size_t>(d)] != 0)
            d = m_alternate[static_cast<size_t>(d)];
        if (d != m_current) {
            Line("A%d", d);
            m_current = d;
        }
    }
    switch (type) {
    case ITEM_FLASH:
        Line("F%s", Point(item.GetLocation()).c_str());
        break;
    case ITEM_DRAW: {
        const TLine<int> seg = item.GetSegment();
        Line("M%s D%s", Point(seg.p1).c_str(), Point(seg.p2).c_str());
        break;
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(item);
        const TLine<int> seg = arc.GetSegment();
        Line("M%s C%s,%s%s", Point(seg.p1).c_str(), Point(seg.p2).c_str(), Point(arc.GetCentre()).c_str(),
             arc.IsClockwise() ? ",CW" : "");
        break;
    }
    case ITEM_TEXT: {
        // Strokes are written by calling this method again, so a text among them is logged and
        // dropped; the recursion goes one step deep.
        if (fromText) {
            LogAssume(__FILE__, __LINE__);
            break;
        }
        auto& text = static_cast<CDbText&>(item);
        CScratchLayer strokes = StrokeTextToLayer(text, text.GetLocation(), text.GetDCode(), m_textTable);
        if (!strokes) {
            LogAssume(__FILE__, __LINE__);
            break;
        }
        if (strokes->HasStorage())
            for (int64_t k = 0; k < strokes->GetSlotCount(); ++k)
                if (CDbItem* s = LiveLayerItem(*strokes, k))
                    WriteItem(*s, polarity, true);
        break;
    }
    case ITEM_POLY: {
        const auto& poly = static_cast<const CDbPoly&>(item);
        const CPolygon* outline = poly.GetOutline();
        if (!outline || outline->IsEmpty())
            break;
        if (outline->IsClosed()) {
            // A clear item inverts the layer's polarity, so on a clear composite layer it comes
            // out dark and without REVERSE.
            const int effective = item.IsClear() ? 1 - polarity : polarity;
            Line("A%d=CONTOUR%s", m_contourDcode, effective ? "" : ",REVERSE");
            // The definition also makes the contour current. Without this note a following item
            // with the earlier D-code would skip its selection and be written under the contour.
            m_current = m_contourDcode;
            WritePath(*outline);
            // Voids follow as further paths under the same contour definition.
            if (poly.GetVoids())
                for (const auto& v : *poly.GetVoids())
                    if (v)
                        WritePath(*v);
        } else {
            WritePath(*outline);
        }
        break;
    }
    default:
        break;
    }
}

// Writes the layer's live items in slot order; 0 when the user aborted, else 1. The contour D-code
// is taken afresh for each layer, and m_current of -1 forces the first item to select its
// aperture.
int CDpfWriter::WriteItems(const CLayer& layer, int polarity)
{
    m_contourDcode = AllocateDcode();
    m_current = -1;
    if (!layer.HasStorage())
        return 1;
    // Starting at 1 keeps the bar below its end: the 200th of 200 items shows 20000 / 201 = 99.
    int64_t total = 1;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
        if (LiveLayerItem(layer, k))
            ++total;
    const ProgressHandle bar = BeginProgress("Export BARCO DPF");
    int64_t count = 0;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CDbItem* item = LiveLayerItem(layer, k);
        if (!item)
            continue;
        ++count;
        // The abort key is looked at every 200 items, and the user still has to confirm.
        if (count % 200 == 0) {
            if (AbortKeySeen() && ConfirmAbort(false)) {
                EndProgress(bar);
                return 0;
            }
            SetProgressPos(bar, static_cast<int>(count * 100 / total));
        }
        try {
            WriteItem(*item, polarity, false);
        } catch (...) {
            EndProgress(bar);
            throw;
        }
    }
    EndProgress(bar);
    return 1;
}

// Writes a layer and, through itself, the composite layers with the same key that follow it
// directly. The first call must pass first as true, which sizes the tables and writes the header.
// An abort ends the run.
int CDpfWriter::WriteLayer(int n, bool first)
{
    CLayer* layer = m_design.GetLayer(n);
    if (!layer)
        return 0;
    if (first) {
        m_reserved.assign(kDpfReserved, 0);
        m_used.assign(kDCodeCount, 0);
        m_alternate.assign(kDCodeCount, 0);
        m_depth = 0;
    }
    SetBusy(true, false);
    // Ends the busy state on every way out, a throw included.
    struct BusyEnd {
        ~BusyEnd() { SetBusy(false, false); }
    } busyEnd;
    m_textTable = layer->GetOwner();
    if (first)
        WriteHeader(*layer);
    // Only a composite layer can be clear; other types are written dark.
    const int polarity = layer->Type == LT_COMPOSITE ? (layer->Polarity != 0 ? 1 : 0) : 1;
    // Apertures are defined again for each layer of a run, as the same D-code may need the other
    // polarity there.
    WriteApertures(*layer, polarity);
    const int result = WriteItems(*layer, polarity);
    // Recorded even when the items were aborted, so that the layer's export mark is cleared too.
    m_written.push_back(n);
    // Alternates belong to one layer and are dropped before the next; the reserved numbers are
    // kept.
    std::fill(m_alternate.begin(), m_alternate.end(), 0);
    if (result == 1 && layer->Type == LT_COMPOSITE && n + 1 < m_design.GetCount()) {
        CLayer* next = m_design.GetLayer(n + 1);
        if (next && next->Type == LT_COMPOSITE && next->Key == layer->Key)
            return WriteLayer(n + 1, false);
    }
    return result;
}

// ---- running the export

namespace {

// 1 written, 0 aborted (the old file kept); throws on a failure (the old file kept).
int WriteDpfFile(const CLayerTable& design, const std::string& path, int layer, std::vector<int>& done)
{
    CAtomicFile file;
    if (!file.Open(ToDiskPath(path))) {
        char reason[EXCEPTION_REASON_SIZE];
        std::snprintf(reason, sizeof reason, "Can't open %s", path.c_str());
        throw CCommandAbortException(reason, "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
    }
    try {
        CAtomicPlotSink sink(file);
        CDpfWriter writer(sink, design, path, std::time(nullptr));
        // Hands over the layers written even when WriteLayer throws. It is declared after the
        // writer, so it is destroyed while the writer still exists.
        struct Done {
            const CDpfWriter& writer;
            std::vector<int>& done;
            ~Done() { done.insert(done.end(), writer.Written().begin(), writer.Written().end()); }
        } recorded{writer, done};
        const int result = writer.WriteLayer(layer, true);
        if (result == 0) {
            file.Discard();
            return 0;
        }
        // A failed commit throws inside the try block and so also passes through the discard
        // below.
        if (!file.Commit())
            DpfWriteFailed(path);
        return 1;
    } catch (...) {
        file.Discard();
        throw;
    }
}

}  // namespace

namespace {

// The layer an export went through, once.
void NoteDone(std::vector<int>& done, int layer)
{
    if (std::find(done.begin(), done.end(), layer) == done.end())
        done.push_back(layer);
}

}  // namespace

int WriteDpfLayer(const CLayerTable& design, const std::string& path, int layer, std::vector<int>& done)
{
    if (!design.GetLayer(layer))
        return 0;
    int result = 0;
    RunWithStandardCatch("Export BARCO DPF", [&] { result = WriteDpfFile(design, path, layer, done); });
    // Covers a layer whose export failed before the writer could record it; the result stays 0 in
    // that case.
    NoteDone(done, layer);
    return result;
}

int ExportDpfLayer(CLayerTable& design, const std::string& path, int layer)
{
    std::vector<int> done;
    const int result = WriteDpfLayer(design, path, layer, done);
    ClearDpfExportMarks(design, done);
    return result;
}

// Exports the listed layers one file at a time and stops with false at the first failure, abort or
// cancelled question; files finished by then remain. done grows along the way, so it is right for
// the caller either way.
bool WriteDpfFiles(const CLayerTable& design, const std::vector<tagEXPORTDPFFILE>& list, const std::string& folder,
                   std::vector<int>& done)
{
    const std::string base = folder.empty() ? CurrentFolder() : folder;
    bool ask = true;
    for (const tagEXPORTDPFFILE& entry : list) {
        const CLayer* layer = design.GetLayer(entry.layer);
        // Writing a composite run puts its later layers into done, so an entry for one of those is
        // skipped here instead of getting a file of its own.
        if (!layer || !layer->exportMark || std::find(done.begin(), done.end(), entry.layer) != done.end())
            continue;
        std::string name = SafeBareFileName(entry.file);
        if (name.empty())
            name = DefaultDpfFileName(*layer);
        std::string path = JoinPath(base, name);
        // With an error code exists doesn't throw; a path that can't be examined counts as not
        // there and no question is asked.
        std::error_code ec;
        if (ask && fs::exists(ToDiskPath(path), ec)) {
            switch (UiPort().AskYesToAll("Replace existing " + name + "?")) {
            case YesToAllYes:
                break;
            case YesToAllAll:
                // Holds for the remaining entries of this call only.
                ask = false;
                break;
            // No means another name, not skipping the layer; cancelling the file dialog ends the
            // whole export.
            case YesToAllNo: {
                std::optional<std::string> chosen = RunFileDialog(
                    "Export BARCO DPF", base, BuildFileFilter("BARCO DPF Files", "dpf"), name, "dpf", kFileDialogSave);
                if (!chosen)
                    return false;
                path = *chosen;
                break;
            }
            default:
                return false;
            }
        }
        ShowPrompt(("exporting " + path).c_str());
        int result = 0;
        const bool ok =
            RunWithStandardCatch("Export BARCO DPF", [&] { result = WriteDpfFile(design, path, entry.layer, done); });
        NoteDone(done, entry.layer);
        ClearPrompt();
        if (!ok || result == 0)
            return false;
    }
    return true;
}

bool ExportDpfFiles(CLayerTable& design, const std::vector<tagEXPORTDPFFILE>& list, const std::string& folder)
{
    std::vector<int> done;
    const bool written = WriteDpfFiles(design, list, folder, done);
    ClearDpfExportMarks(design, done);
    return written;
}

// Numbers that no longer lead to a layer are passed over.
void ClearDpfExportMarks(CLayerTable& design, const std::vector<int>& done)
{
    for (int n : done)
        if (CLayer* layer = design.GetLayer(n))
            layer->exportMark = 0;
}

std::string ExportBarcoFolder() { return Options().paths.Text(kDpfFolderKey); }

// Named after the layer's source file with its last extension removed, else after the layer's
// name, else by number counted from 1. "top.gbr" gives "top.dpf"; a name whose only dot comes
// first, as in ".gbr", is kept whole.
std::string DefaultDpfFileName(const CLayer& layer)
{
    std::string base;
    const std::string source = SafeBareFileName(layer.File);
    if (!source.empty()) {
        const size_t dot = source.find_last_of('.');
        base = dot == std::string::npos || dot == 0 ? source : source.substr(0, dot);
    } else {
        base = SafeBareFileName(layer.LyrName);
        const size_t dot = base.find_last_of('.');
        // A layer name isn't necessarily a file name, so only an ending of up to two characters is
        // cut: "top.1" becomes "top", while "top.gbr" stays and gives "top.gbr.dpf".
        if (dot != std::string::npos && dot > 0 && base.size() - dot - 1 <= 2)
            base.erase(dot);
    }
    if (base.empty())
        return "Layer" + std::to_string(layer.GetNumber() + 1) + ".dpf";
    return base + ".dpf";
}

// ---- the dialog's model

CExportDpfDialog::CExportDpfDialog(CLayerTable& design) : m_design(design) {}

// Takes the stored folder unless the "Track Design" option is set or nothing is stored; then the
// current folder is used and saved in its place.
void CExportDpfDialog::Open()
{
    const std::string stored = Options().paths.Text(kDpfFolderKey);
    if (Options().paths.Int("Track Design") != 0 || stored.empty()) {
        m_folder = CurrentFolder();
        Options().paths.SetText(kDpfFolderKey, m_folder);
        Options().paths.Save({kDpfFolderKey});
    } else {
        m_folder = stored;
    }
    FillFileList();
}

void CExportDpfDialog::ChooseFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    m_folder = folder;
    Options().paths.SetText(kDpfFolderKey, folder);
    Options().paths.Save({kDpfFolderKey});
}

// Builds the rows anew, so earlier ticks and edited names are lost. NC layers and empty plain
// layers are left out; a run of composite layers makes one row without a test for emptiness.
void CExportDpfDialog::FillFileList()
{
    m_rows.clear();
    const int count = m_design.GetCount();
    for (int n = 0; n < count; ++n) {
        CLayer* l = m_design.GetLayer(n);
        if (!l || l->Type == LT_NC)
            continue;
        if (l->Type != LT_COMPOSITE) {
            if (l->IsEmpty(true))
                continue;
            tagEXPORTROW row;
            row.file = DefaultDpfFileName(*l);
            row.name = l->LyrName;
            row.layers = {n};
            row.icon = LayerTypeIconIndex(l->Type);
            m_rows.push_back(row);
            continue;
        }
        tagEXPORTROW row;
        row.composite = true;
        row.icon = kCompositeRowIcon;
        row.name = "<Composite-" + std::to_string(l->Key + 1) + ">";
        row.file = DefaultDpfFileName(*l);
        row.layers = {n};
        // Advances the outer loop's own index, so layers 2, 3 and 4 with one key become a single
        // row and the loop goes on at 5.
        while (n + 1 < count) {
            CLayer* next = m_design.GetLayer(n + 1);
            if (!next || next->Type != LT_COMPOSITE || next->Key != l->Key)
                break;
            row.layers.push_back(++n);
        }
        m_rows.push_back(row);
    }
}

void CExportDpfDialog::SetChecked(size_t row, bool checked)
{
    if (row < m_rows.size())
        m_rows[row].checked = checked;
}

void CExportDpfDialog::SetFileName(size_t row, std::string_view name)
{
    // An empty name is ignored and the row keeps the one it had.
    if (row < m_rows.size() && !name.empty())
        m_rows[row].file = std::string(name);
}

// Flips the remembered state and applies it to all rows, whatever their single ticks, and returns
// the caption for the next press.
std::string CExportDpfDialog::ToggleAll()
{
    m_allChecked = !m_allChecked;
    for (tagEXPORTROW& r : m_rows)
        r.checked = m_allChecked;
    return m_allChecked ? "Unselect All" : "Select All";
}

// Later changes to the rows reach m_list only through another call.
void CExportDpfDialog::ApplyFileList()
{
    m_list.clear();
    ForEachExportFile(m_design, m_rows, [this](int n, const std::string& file) {
        tagEXPORTDPFFILE entry;
        entry.layer = n;
        entry.file = file;
        m_list.push_back(entry);
    });
}

// Has to run before the export list is used, since this is what fills it.
void CExportDpfDialog::OnOK()
{
    ApplyFileList();
    if (!m_folder.empty()) {
        Options().paths.SetText(kDpfFolderKey, m_folder);
        Options().paths.Save({kDpfFolderKey});
    }
}

// The stored window place, or none when fewer than four numbers are found or the size isn't
// positive. Left and top may be negative.
std::optional<tagDIALOGPLACE> CExportDpfDialog::LoadPlace()
{
    const std::string text = ProfileGetString("Settings", kDpfPlaceKey);
    tagDIALOGPLACE p;
    if (std::sscanf(text.c_str(), "%d %d %d %d", &p.left, &p.top, &p.width, &p.height) != 4 || p.width <= 0 ||
        p.height <= 0)
        return std::nullopt;
    return p;
}

void CExportDpfDialog::SavePlace(const tagDIALOGPLACE& p)
{
    // The same order as LoadPlace reads.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %d %d %d", p.left, p.top, p.width, p.height);
    ProfilePutString("Settings", kDpfPlaceKey, buf);
}

// Anything but exactly three widths counts as nothing stored.
std::optional<std::vector<int>> CExportDpfDialog::LoadColumns()
{
    std::optional<std::vector<int>> widths = ParseColumnWidths(ProfileGetString("Settings", kDpfColumnsKey), 3);
    if (!widths || widths->size() != 3)
        return std::nullopt;
    return widths;
}

void CExportDpfDialog::SaveColumns(const std::vector<int>& widths)
{
    std::string text;
    for (int w : widths)
        text += std::to_string(w) + " ";
    ProfilePutString("Settings", kDpfColumnsKey, text.c_str());
}

// Runs the dialog through the given callback. False when there is no callback, the user declines
// or the export fails; without exportFiles it returns true once the choices are taken over, with
// no file written.
bool FileExportBarcoDpf(CLayerTable& design, const std::function<bool(CExportDpfDialog&)>& show, bool exportFiles)
{
    CExportDpfDialog dialog(design);
    dialog.Open();
    if (!show || !show(dialog))
        return false;
    dialog.OnOK();
    if (!exportFiles)
        return true;
    return ExportDpfFiles(design, dialog.ExportList(), dialog.Folder());
}

namespace {

// Serves two kinds of request: with a file list in its own options the path is a folder, otherwise
// it is the file for a single layer.
class CDpfFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "BARCO DPF"; }
    std::vector<std::string> Extensions() const override { return {"dpf"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        const CDpfWriteOptions* own = FormatOptionsAs<CDpfWriteOptions>(request.options);
        std::vector<int> done;
        bool written = false;
        if (own && !own->list.empty()) {
            written = WriteDpfFiles(design, own->list, request.path, done);
        } else {
            // Only the first requested layer is passed on, or the active one when none is named; a
            // composite layer still brings the rest of its run.
            const int layer = request.layers.empty() ? GetDesignEnv().ActiveLayer : request.layers.front();
            written = WriteDpfLayer(design, request.path, layer, done) == 1;
        }
        // The design is const here, so the marks can't be cleared; the caller gets the layer
        // numbers to do it.
        if (own)
            own->done.insert(own->done.end(), done.begin(), done.end());
        return written;
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeDpfFormatWriter() { return std::make_unique<CDpfFormatWriter>(); }
