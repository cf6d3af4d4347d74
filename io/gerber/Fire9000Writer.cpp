// The FIRE9000 job parameters and aperture table, written as comment blocks before a layer's
// blocks: "PAR." ... "EOP." and "APR,1000000." ... "EOA.", sizes in millionths of an inch.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Log.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/Fire9000Writer.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "platform/UiPort.h"

namespace {

// Each number in the format must be a %lld, because int arguments are widened to long long here.
// Unused trailing arguments are ignored by snprintf, so one function serves formats with one to
// six numbers.
std::string Fmt(const char* format, long long a, long long b = 0, long long c = 0, long long d = 0, long long e = 0,
                long long f = 0)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b, c, d, e, f);
    return buf;
}

// A primitive type without a polarity makes the cast return null and counts as dark.
bool IsDark(const tagADPRIM& p)
{
    const auto* e = dynamic_cast<const tagADPOLARITY*>(&p);
    return !e || e->exposure != 0;
}

}  // namespace

// An inch is 2540000 database units, so 127000 units give 50000 millionths. A database unit is
// finer than a millionth: a size of 1 gives 0.39 and is rounded to 0.
long long Fire9000Units(double databaseUnits) { return std::lround(databaseUnits / 2540000.0 * 1000000.0); }

// Returns a complete record with its closing full stop, or an empty string when no single
// primitive describes the shape. WriteFire9000Header then falls back to Fire9000PrimitiveLines.
std::string Fire9000ApertureRecord(int dcode, CAperture& ap)
{
    const long long x = Fire9000Units(ap.GetWidth()), y = Fire9000Units(ap.GetHeight());
    switch (ap.GetShapeType()) {
    case ApShapeRound:
        return Fmt("A%lld:CIR,%lld,X0,Y0.", dcode, x);
    case ApShapeSquare:
        return Fmt("A%lld:SQR,%lld,X0,Y0.", dcode, x);
    case ApShapeRectangle: {
        int kind = AP_CORNER_PLAIN, size = 0;
        uint32_t mask = 0;
        // REC has no way to express worked corners, so such a rectangle is written from its
        // graphic.
        if (ap.GetCorners(kind, mask, size) && kind != AP_CORNER_PLAIN && mask != 0)
            return {};
        return Fmt("A%lld:REC,%lld,%lld,X0,Y0.", dcode, x, y);
    }
    case ApShapeOblong:
        // The round ends add half the width on each side, so the end points lie closer together
        // than the full length. For 60000 by 20000, h is 20000: 40000 between the ends plus 20000
        // for the caps makes 60000. Equal sides take the other branch with h = 0.
        if (y < x) {
            const long long h = (x - y) / 2;
            return Fmt("A%lld:REL,%lld,X%lld,Y0,X%lld,Y0.", dcode, y, -h, h);
        } else {
            const long long h = (y - x) / 2;
            return Fmt("A%lld:REL,%lld,X0,Y%lld,X0,Y%lld.", dcode, x, -h, h);
        }
    case ApShapeDonut: {
        auto& donut = static_cast<CApDonut&>(ap);
        if (donut.GetOuterShape() != ApShapeRound)
            return {};
        const long long inner = Fire9000Units(donut.GetInnerSize());
        const long long w = (x - inner) / 2;
        // The ring is drawn as a full arc along the middle of its wall. An outer size of 60000
        // with a hole of 40000 gives w = 10000 and r = 25000, so the wall runs from radius 20000
        // to 30000.
        const long long r = w / 2 + inner / 2;
        return Fmt("A%lld:REA,%lld,X0,Y0,X%lld,Y0.", dcode, w, r);
    }
    default:
        return {};
    }
}

// Gives the text lines for one aperture, without the comment wrapping that WriteFire9000Line adds.
// A graphic with no supported primitive gives an empty list, and then no record is written for the
// code.
std::vector<std::string> Fire9000PrimitiveLines(int dcode, const CGraphic& graphic)
{
    // Copied into a vector because the line case has to look two primitives ahead.
    std::vector<const tagADPRIM*> prims;
    for (const tagADPRIM* p = graphic.Head(); p; p = p->next)
        prims.push_back(p);
    std::vector<std::string> records;  // each record as its lines (a wrapped polygon has several)
    std::vector<std::vector<std::string>> grouped;
    for (size_t k = 0; k < prims.size(); ++k) {
        const tagADPRIM& p = *prims[k];
        const std::string s = IsDark(p) ? "" : "-";
        std::vector<std::string> lines;
        switch (p.type) {
        case ADP_CIRCLE: {
            const auto& c = static_cast<const tagADCIRCLE&>(p);
            lines.push_back(
                s + Fmt("CIR,%lld,X%lld,Y%lld", Fire9000Units(c.diameter), Fire9000Units(c.x), Fire9000Units(c.y)));
            break;
        }
        case ADP_LINE: {
            const auto& l = static_cast<const tagADLINE&>(p);
            const long long w = Fire9000Units(l.width);
            // A line with a round cap at each end (two circles of its width on its ends) is one
            // round-ended line.
            bool capped = false;
            if (k + 2 < prims.size() && prims[k + 1]->type == ADP_CIRCLE && prims[k + 2]->type == ADP_CIRCLE) {
                const auto& a = static_cast<const tagADCIRCLE&>(*prims[k + 1]);
                const auto& b = static_cast<const tagADCIRCLE&>(*prims[k + 2]);
                // The ends are compared exactly and in either order, so the caps may come in any
                // sequence.
                auto onEnd = [&](const tagADCIRCLE& c) {
                    return (c.x == l.x1 && c.y == l.y1) || (c.x == l.x2 && c.y == l.y2);
                };
                // Two circles on the same end do not cap a line, unless the line has no length and
                // both ends are one point.
                capped = a.diameter == l.width && b.diameter == l.width && onEnd(a) && onEnd(b) &&
                    !(a.x == b.x && a.y == b.y && !(l.x1 == l.x2 && l.y1 == l.y2));
            }
            lines.push_back(s +
                            Fmt(capped ? "REL,%lld,X%lld,Y%lld,X%lld,Y%lld" : "LNE,%lld,X%lld,Y%lld,X%lld,Y%lld", w,
                                Fire9000Units(l.x1), Fire9000Units(l.y1), Fire9000Units(l.x2), Fire9000Units(l.y2)));
            if (capped)
                k += 2;
            break;
        }
        case ADP_ARC: {
            const auto& a = static_cast<const tagADARC&>(p);
            // A full circle leaves the sweep field out, the form for which AddPrimitive assumes
            // 3600.
            const std::string sweep =
                std::abs(a.sweep) == 3600 ? "" : Fmt("%lld,", static_cast<long long>(a.sweep) * 100);
            lines.push_back(s + "REA," + std::to_string(Fire9000Units(a.width)) + "," + sweep +
                            Fmt("X%lld,Y%lld,X%lld,Y%lld", Fire9000Units(a.cx), Fire9000Units(a.cy),
                                Fire9000Units(a.ex), Fire9000Units(a.ey)));
            break;
        }
        case ADP_POLYGON: {
            const auto& poly = static_cast<const tagADPOLYGON&>(p);
            std::string line = s + "POL";
            for (size_t v = 0; v < poly.pts.size(); ++v) {
                const std::string vertex = std::string(v ? ",STR" : "") +
                    Fmt(",X%lld,Y%lld", Fire9000Units(poly.pts[v].x), Fire9000Units(poly.pts[v].y));
                // Long outlines are wrapped between vertices. The comma that would start the next
                // vertex ends the old line instead, so joining the lines gives the same text as an
                // unwrapped record.
                if (line.size() + vertex.size() >= 56) {
                    lines.push_back(line + ",");
                    line = vertex.substr(1);
                } else {
                    line += vertex;
                }
            }
            lines.push_back(line);
            break;
        }
        default:
            break;
        }
        if (!lines.empty())
            grouped.push_back(std::move(lines));
    }
    std::vector<std::string> out;
    for (size_t r = 0; r < grouped.size(); ++r) {
        auto& lines = grouped[r];
        // The separator goes on the last line of each record, not on every line, because a wrapped
        // polygon is still one primitive. The final record gets the full stop below instead, which
        // tells a reader that the collected text is complete.
        if (r + 1 < grouped.size())
            lines.back() += ";";
        for (std::string& line : lines)
            out.push_back(std::move(line));
    }
    if (!out.empty()) {
        out.front() = "A" + std::to_string(dcode) + ":" + out.front();
        out.back() += ".";
    }
    return out;
}

// The percent signs mark the comment as header data; ReadFire9000Header strips them from the ends
// of the fragment.
bool CGerberWriter::WriteFire9000Line(std::string_view record)
{
    return WriteGerberBytes("G04%" + std::string(record) + "%" + m_terminator);
}

// Fills the lists with the D-codes of the layer's polygons. When flashes, draws, arcs or texts
// share such a code, it offers to move the polygons to new apertures, which changes both the layer
// and the aperture list.
bool CGerberWriter::SeparatePolygonApertures(CLayer& layer, std::vector<int>& exposed, std::vector<int>& inverse)
{
    exposed.clear();
    inverse.clear();
    if (!layer.HasStorage() || !m_apertures)
        return true;
    // Keeps each code once per list, however many polygons use it.
    auto addOnce = [](std::vector<int>& list, int d) {
        if (std::find(list.begin(), list.end(), d) == list.end())
            list.push_back(d);
    };
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
        if (CDbItem* item = LiveLayerItem(layer, k); item && item->GetType() == ITEM_POLY)
            addOnce(item->IsClear() ? inverse : exposed, item->GetDCodeValue());
    if (exposed.empty() && inverse.empty())
        return true;
    const std::string question = "L" + std::to_string(layer.GetNumber() + 1) + ":" + layer.GetName() +
        " improperly uses the same apertures\nfor both Raster Polygons and normal flash/draws.\nCreate new apertures "
        "and remap layer?";
    std::vector<std::pair<int, int>> remap;  // old D-code, new D-code
    bool asked = false, created = false;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CDbItem* item = LiveLayerItem(layer, k);
        if (!item)
            continue;
        const int type = item->GetType();
        if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_TEXT)
            continue;
        const int d = item->GetDCodeValue();
        for (std::vector<int>* list : {&inverse, &exposed}) {
            auto at = std::find(list->begin(), list->end(), d);
            if (at == list->end())
                continue;
            // The question is put once per call, at the first conflict. Declining returns before
            // any item is changed, with the shared codes still in the lists.
            if (!asked) {
                asked = true;
                if (ShowMessage(36, "Confirm", question) != IdYes)
                    return false;
            }
            // The new aperture is round with a size of 2540 units, which is 0.001 inch. If none
            // can be made, the old code stays in the list.
            const int fresh = m_apertures->NewAperture(ApShapeRound, 2540, 2540, ApTypeThruHole, -1);
            if (fresh < 0)
                continue;
            created = true;
            *at = fresh;
            // The list entry has just been replaced, so later items with the old code no longer
            // match it and no second aperture is made.
            remap.emplace_back(d, fresh);
        }
    }
    if (!created)
        return true;
    // The polygons are changed in a pass of their own, after the search for conflicts. Flashes and
    // draws keep their code and with it their shape.
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CDbItem* item = LiveLayerItem(layer, k);
        if (!item || item->GetType() != ITEM_POLY)
            continue;
        for (const auto& [from, to] : remap)
            if (item->GetDCodeValue() == from) {
                static_cast<CDbGerber*>(item)->SetDCode(to);
                // Stops after one replacement so that a polygon is not moved on again by a later
                // pair.
                break;
            }
    }
    layer.modified = 1;
    return true;
}

// Writes the layer's comments, the parameter block and the aperture table, in that order. Each
// write depends on ok, so after the first failure nothing more is written and false is returned.
bool CGerberWriter::WriteFire9000Header(const CLayerTable& table, CLayer& layer)
{
    if (!m_apertures) {
        LogAssume(__FILE__, __LINE__);
        return true;
    }
    bool ok = WriteLayerComments(layer);
    ok = ok && WriteFire9000Line("PAR.");
    ok = ok && WriteFire9000Line(std::string("IMTP=") + (layer.Polarity == 1 ? "POSITIVE" : "NEGATIVE") + ";");
    ok = ok &&
        WriteFire9000Line(std::string("MODE=") + (m_format.mode == kModeAbsolute ? "ABSOLUTE" : "INCREMENTAL") + ";");
    ok = ok && WriteFire9000Line(std::string("UNIT=") + (m_format.IsMetric() ? "MILLIMETERS" : "INCHES") + ";");
    const char* zero = m_format.zeroSuppression == kZeroLeading ? "LEADING"
        : m_format.zeroSuppression == kZeroTrailing             ? "TRAILING"
                                                                : "NONE";
    ok = ok && WriteFire9000Line(std::string("ZERO=") + zero + ";");
    ok = ok && WriteFire9000Line(Fmt("FORM=%lld.%lld;", m_format.integerDigits, m_format.decimalDigits));
    const tagFILMBOX& film = GetDesignEnv().FilmBox;
    // A film width of 25400000 units is written as 10 inches; in metric files 100000 units make a
    // millimetre.
    const double unit = m_format.IsMetric() ? 100000.0 : 2540000.0;
    char fsze[96];
    std::snprintf(fsze, sizeof fsze, "FSZE=%g,%g;", film.Width / unit, film.Height / unit);
    ok = ok && WriteFire9000Line(fsze);
    std::vector<int> exposed, inverse;
    // Has to run before the use counts are taken below: it may give polygons new D-codes, and
    // those apertures must be counted as used to get into the table.
    SeparatePolygonApertures(layer, exposed, inverse);
    auto list = [](const char* key, const std::vector<int>& ds) {
        std::string s = key;
        for (size_t i = 0; i < ds.size(); ++i)
            s += (i ? "," : "") + std::to_string(ds[i]);
        return s + ";";
    };
    if (!exposed.empty())
        ok = ok && WriteFire9000Line(list("POEX=", exposed));
    if (!inverse.empty())
        ok = ok && WriteFire9000Line(list("POIN=", inverse));
    // POSITIVE and PAINT, like NEGATIVE and SCRATCH, come from the same polarity, so the later
    // MRGE does not contradict IMTP when the header is read.
    if (layer.Type == LT_COMPOSITE)
        ok = ok && WriteFire9000Line(std::string("MRGE=") + (layer.Polarity == 1 ? "PAINT" : "SCRATCH") + ";");
    const int index = layer.GetNumber();
    // The link is written only if the following layer exists, is still pending and continues this
    // composite. The null test has to come first, because ContinuesComposite receives the layer by
    // reference.
    if (CLayer* next = index + 1 < table.GetCount() ? table.GetLayer(index + 1) : nullptr;
        next && Pending(table, index + 1) && ContinuesComposite(layer, *next)) {
        std::string name = ExportFileNameOf(*next);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        ok = ok && WriteFire9000Line("NFLG=MERGE;");
        ok = ok && WriteFire9000Line("NEXT==\"" + name + "\";");
    }
    ok = ok && WriteFire9000Line("EOP.");

    const bool all = m_format.includeUnusedApertures != 0;
    // One counter per D-code; the range test below keeps an item with an odd code from writing
    // outside the vector.
    std::vector<int> uses(kDCodeCount, 0);
    if (layer.HasStorage())
        for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
            if (CDbItem* item = LiveLayerItem(layer, k)) {
                const int t = item->GetType();
                const int d = item->GetDCodeValue();
                if ((t == ITEM_FLASH || t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY || t == ITEM_TEXT) &&
                    d >= 0 && d < kDCodeCount)
                    ++uses[static_cast<size_t>(d)];
            }
    // The divisor must agree with Fire9000Units, which gives millionths of an inch.
    ok = ok && WriteFire9000Line("APR,1000000.");
    for (int d = 0; d < kDCodeCount && ok; ++d) {
        CAperture* ap = m_apertures->GetAt(d);
        if (!ap)
            continue;
        if (ap->GetShapeType() == ApShapeUndef) {
            // A code the items select must be in the table: a circle of no size flashes nothing,
            // as here, and its draws go out as regions.
            if (uses[static_cast<size_t>(d)] == 0)
                continue;
            ok = WriteFire9000Line(Fmt("A%lld:CIR,0,X0,Y0.", MapDCode(d)));
            AddLogLine("D" + std::to_string(d) +
                           " is undefined: written as a circle of zero size, its draws as regions.",
                       LOG_WARNING);
            continue;
        }
        // With includeUnusedApertures set, defined apertures are written even if no item uses
        // them; undefined ones were dealt with above.
        if (!all && uses[static_cast<size_t>(d)] == 0)
            continue;
        // The number in the file may differ from the index d, so the use counts go by d and the
        // records by the mapped code.
        const int out = MapDCode(d);
        const std::string record = Fire9000ApertureRecord(out, *ap);
        if (!record.empty()) {
            ok = WriteFire9000Line(record);
            continue;
        }
        // Reached for shapes without a record of their own, which are written primitive by
        // primitive. Without a graphic the aperture is left out and the loop goes on.
        CGraphic* g = ap->GetGraphic(true, false);
        if (!g)
            continue;
        for (const std::string& line : Fire9000PrimitiveLines(out, *g))
            ok = ok && WriteFire9000Line(line);
    }
    return ok && WriteFire9000Line("EOA.");
}
