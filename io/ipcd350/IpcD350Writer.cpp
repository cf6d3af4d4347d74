/*
 * Writes a design as IPC-D-350 text made of fixed 80-column records. WriteFile sets the order:
 * header, image state, aperture subroutines, layers, end record; the subroutines come before the
 * layers because flashes refer to them by number. Each record is built in the one shared buffer
 * m_image, which Put fills by column and WriteImage sends to the sink. The current polarity and
 * conductivity are kept as state, and an image record goes out only when they change.
 * WriteIpcD350File wraps all this in an atomic file that is committed at the end or discarded on
 * failure.
 */
#include "io/ipcd350/IpcD350Writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/StandardCatch.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "core/TPoly.h"
#include "geom/Polygon.h"
#include "io/export/plot/HpglWriter.h"
#include "io/export/plot/PlotFile.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// toupper is undefined for negative char values, hence the cast to unsigned char.
std::string IpcUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IpcLayerHasItems(const CLayer* layer) { return layer && !layer->IsEmpty(true); }

}  // namespace

// Converts design units, 2540000 to the inch, to ten-thousandths of an inch, rounded to nearest:
// 25400 units become 100.
int IpcD350Units(int value) { return static_cast<int>(std::lround(static_cast<double>(value) / 2540000.0 * 10000.0)); }

// Gives a field of ten characters: letter, sign, eight digits. 12500 is first printed as
// X000012500, then the leading zero becomes the sign, X+00012500; -12500 already has its sign
// there and gives X-00012500. A positive value of nine digits fills the sign's place and stays
// unsigned.
std::string FormatIpcCoordinate(char letter, int value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%c%09d", letter, value);
    if (text[1] == '0')
        text[1] = '+';
    return text;
}

CIpcD350Writer::CIpcD350Writer(IPlotSink& sink, std::string path, std::time_t now)
    : m_sink(sink), m_path(std::move(path)), m_now(now)
{
    ClearImage();
}

void CIpcD350Writer::ClearImage() { std::memset(m_image, ' ', sizeof m_image); }

// Columns count from 1, as in the record layout. Text that would run past column 80 is cut off, so
// callers needn't measure it.
void CIpcD350Writer::Put(int column, std::string_view text)
{
    for (size_t i = 0; i < text.size() && column - 1 + static_cast<int>(i) < 80; ++i)
        m_image[column - 1 + static_cast<int>(i)] = text[i];
}

// Sends the buffer as one line. It doesn't clear it, so whoever builds the next record must call
// ClearImage first or old columns show through.
void CIpcD350Writer::WriteImage()
{
    // Net names, paths and layer names end up here; a line break or NUL in one of them would split
    // or cut the fixed-length record, so these become blanks.
    for (char& c : m_image)
        if (c == '\0' || c == '\r' || c == '\n')
            c = ' ';
    if (!m_sink.Put(std::string_view(m_image, sizeof m_image)) || !m_sink.Put("\r\n")) {
        char reason[EXCEPTION_REASON_SIZE];
        std::snprintf(reason, sizeof reason, "Can't write to %s\nDisk Full?", m_path.c_str());
        throw CCommandAbortException(reason, "Error", MSGICON_STOP, 3);
    }
}

void CIpcD350Writer::WriteRecord(const Record& r)
{
    ClearImage();
    char text[48];
    std::snprintf(text, sizeof text, "%03d", std::clamp(r.code, 0, 999));
    Put(1, text);
    // Codes whose tens digit is 9, such as 299 and 999, close something and carry no further
    // fields.
    if ((r.code / 10) % 10 == 9) {
        WriteImage();
        return;
    }
    if (r.d >= 1) {
        // For codes 2xx and for G4 and up, r.d is a subroutine number and must not be scaled: 1500
        // stays D1500. Otherwise it is a dimension, so a width of 152400 becomes D0600. Values
        // below 1 leave the field blank.
        const bool plain = r.code / 100 == 2 || r.g >= 4;
        std::snprintf(text, sizeof text, "D%04d", plain ? r.d : IpcD350Units(r.d));
        Put(4, text);
    }
    if (r.layer >= 0) {
        // The layer index counts from 0 and the file from 1, so index 0 is L01; a negative index
        // means no layer field.
        std::snprintf(text, sizeof text, "L%02d", r.layer + 1);
        Put(9, text);
    }
    if (!r.net.empty()) {
        std::string net = r.net.substr(0, 60);
        std::snprintf(text, sizeof text, "S%-6s", net.c_str());
        Put(12, text);
    }
    if (r.g >= 0) {
        std::snprintf(text, sizeof text, "G%d", r.g);
        Put(26, text);
    }
    auto pair = [&](int column, const TPt<int>& p) {
        Put(column, FormatIpcCoordinate('X', p.x));
        Put(column + 10, FormatIpcCoordinate('Y', p.y));
    };
    // A point list goes two points to a record, the further ones under code 000. Five points make
    // three records with 2, 2 and 1 points. An empty list still writes the first record, without
    // coordinates.
    if (r.hasList) {
        size_t i = 0;
        if (i < r.points.size())
            pair(31, r.points[i++]);
        if (i < r.points.size())
            pair(51, r.points[i++]);
        WriteImage();
        while (i < r.points.size()) {
            ClearImage();
            Put(1, "000");
            pair(31, r.points[i++]);
            if (i < r.points.size())
                pair(51, r.points[i++]);
            WriteImage();
        }
        return;
    }
    // Without a list the code decides how many pairs are used: 322 takes one, 112 takes two, and
    // 122 takes three, the third in a 000 record of its own. A missing first pair is written as
    // 0,0.
    pair(31, r.pairs.empty() ? TPt<int>(0, 0) : r.pairs[0]);
    if (r.code / 100 == 1 && r.pairs.size() > 1)
        pair(51, r.pairs[1]);
    if (r.code / 10 == 12 && r.pairs.size() > 2) {
        WriteImage();
        ClearImage();
        Put(1, "000");
        pair(31, r.pairs[2]);
    }
    WriteImage();
}

// The text starts in column 3, so 78 characters fit and the rest is dropped.
void CIpcD350Writer::WriteComment(std::string_view text)
{
    ClearImage();
    Put(1, "C");
    Put(3, IpcUpper(text));
    WriteImage();
}

void CIpcD350Writer::WriteParameter(std::string_view text)
{
    ClearImage();
    Put(1, text);
    WriteImage();
}

// Packs both flags into one number, 3 for positive conductive down to 0, and writes nothing if it
// equals the last one written. Call it after each change of polarity or conductive, or the
// following features are read with the old state.
void CIpcD350Writer::WriteImageRecord()
{
    const int64_t state = (static_cast<int64_t>(polarity) << 1) | conductive;
    if (state == m_lastImage)
        return;
    m_lastImage = state;
    std::string text = "P  IMAGE ";
    text += conductive ? "COND" : "NCON";
    text += polarity ? " POS" : " NEG";
    WriteParameter(text);
}

void CIpcD350Writer::WriteHeader(const CLayerTable&)
{
    char when[64] = "";
    std::tm local{};
    localtime_r(&m_now, &local);
    std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y", &local);
    WriteComment(std::string("CREATED BY: Pradelix(TM) 16.9 ") + when);
    std::string path = GetDesignPath();
    // The parameter's prefix takes 9 columns, which leaves 71 for the path. Shortening comes
    // first, and the hard cut catches a result that is still too long.
    if (path.size() >= 71)
        path = ShortenPath(path);
    if (path.size() > 71)
        path.resize(71);
    WriteParameter("P  JOB   " + path);
    WriteParameter("P  UNITS CUST");
}

// The first image record always goes out, since WriteFile set m_lastImage to -1, which no packed
// state equals.
void CIpcD350Writer::WriteDimension()
{
    WriteParameter("P  DIM   A");
    WriteImageRecord();
}

// Writes an aperture's primitives as features around the origin. It changes the polarity member
// when a primitive's exposure differs and leaves it so; WriteApertureSubroutine puts it back.
void CIpcD350Writer::WriteGraphicFeatures(const tagADPRIM* primitives)
{
    for (const tagADPRIM* prim = primitives; prim; prim = prim->next) {
        if (prim->HasExposure()) {
            const int p = static_cast<const tagADPOLARITY*>(prim)->exposure != 0 ? 1 : 0;
            if (p != polarity) {
                polarity = p;
                WriteImageRecord();
            }
        }
        Record r;
        switch (prim->type) {
        case ADP_CIRCLE: {
            const auto* c = static_cast<const tagADCIRCLE*>(prim);
            r.code = 322;
            r.g = 0;
            r.d = c->diameter;
            r.pairs = {{IpcD350Units(c->x), IpcD350Units(c->y)}};
            break;
        }
        case ADP_LINE: {
            const auto* l = static_cast<const tagADLINE*>(prim);
            r.code = 112;
            r.d = l->width;
            r.g = l->Code() == ADM_ROUND_ENDS ? 0 : 1;
            r.pairs = {{IpcD350Units(l->x1), IpcD350Units(l->y1)}, {IpcD350Units(l->x2), IpcD350Units(l->y2)}};
            break;
        }
        case ADP_POLYGON: {
            const auto* poly = static_cast<const tagADPOLYGON*>(prim);
            r.code = 142;
            r.g = 0;
            r.hasList = true;
            for (const ADPoint& p : poly->pts)
                r.points.emplace_back(IpcD350Units(p.x), IpcD350Units(p.y));
            break;
        }
        case ADP_ARC: {
            const auto* a = static_cast<const tagADARC*>(prim);
            r.code = 122;
            r.d = a->width;
            r.g = 0;  // an aperture's arc strokes with round ends
            // The three pairs are the centre, then start angle and sweep in ten-thousandths of a
            // degree, then the radius with 10 or -10 for the direction. A start of 90 degrees is
            // written as 900000.
            r.pairs = {{IpcD350Units(a->cx), IpcD350Units(a->cy)},
                       {a->startAngle * 10000, a->sweep * 10000},
                       {IpcD350Units(a->radius), a->sweep < 0 ? -10 : 10}};
            break;
        }
        default:
            // Primitives of other types write no record, though their exposure has been taken over
            // by then.
            continue;
        }
        WriteRecord(r);
    }
}

// Writes a 222 record with the number, the shape around the origin, and the closing 299, and
// returns the number for the flashes to use.
int CIpcD350Writer::WriteApertureSubroutine(CAperture& aperture)
{
    const int number = ++m_nextSubroutine;
    Record start;
    start.code = 222;
    start.d = number;
    start.pairs = {{0, 0}};
    WriteRecord(start);
    const int before = polarity;
    const int x = aperture.GetWidth(), y = aperture.GetHeight();
    switch (aperture.GetShapeType()) {
    // One line, centred on the origin along the longer side and as wide as the shorter one. An
    // aperture of 508000 by 254000 gives a line from -1000 to 1000 with D1000. Equal sides take
    // the vertical form.
    case ApShapeOblong: {
        Record r;
        r.code = 112;
        r.g = 2;
        r.d = std::min(x, y);
        if (x > y)
            r.pairs = {{IpcD350Units(-x / 2), 0}, {IpcD350Units(x / 2), 0}};
        else
            r.pairs = {{0, IpcD350Units(-y / 2)}, {0, IpcD350Units(y / 2)}};
        WriteRecord(r);
        break;
    }
    case ApShapeDiamond: {
        Record r;
        r.code = 142;
        r.g = 0;
        r.hasList = true;
        r.points = {{IpcD350Units(-x / 2), 0},
                    {0, IpcD350Units(y / 2)},
                    {IpcD350Units(x / 2), 0},
                    {0, IpcD350Units(-y / 2)},
                    {IpcD350Units(-x / 2), 0}};
        // The fifth point repeats the first, which closes the outline.
        WriteRecord(r);
        break;
    }
    default:
        if (CGraphic* g = aperture.GetGraphic(true, true))
            WriteGraphicFeatures(g->Head());
        break;
    }
    Record end;
    end.code = 299;
    WriteRecord(end);
    // Whatever follows must start from the polarity that held before. The image record comes after
    // the 299, so it lies outside the subroutine.
    if (polarity != before) {
        polarity = before;
        WriteImageRecord();
    }
    return number;
}

void CIpcD350Writer::WriteApertureSubroutines(const CLayerTable& design)
{
    const CApertureList* apertures = design.GetApertureList();
    // Filled before the early returns, because WriteLayers indexes this table even when no
    // subroutine was written; 0 means none.
    m_subroutines.assign(kDCodeCount, 0);
    if (!apertures)
        return;
    // Uses counted over this design's layers, whatever design is current.
    std::vector<int> uses(kDCodeCount, 0);
    bool any = false;
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        if (!IpcLayerHasItems(layer) || !layer->HasStorage())
            continue;
        any = true;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k)
            if (CDbItem* item = LiveLayerItem(*layer, k))
                if (item->IsGerber() && item->GetDCodeValue() >= 0 && item->GetDCodeValue() < kDCodeCount)
                    ++uses[static_cast<size_t>(item->GetDCodeValue())];
    }
    if (!any)
        return;
    WriteComment("Aperture Definition Subroutines");
    // Starts at 10 because Gerber reserves the lower D-codes for operations. Unused apertures are
    // skipped, and so are round and square ones, whose flashes give shape and size directly in
    // WriteLayers.
    for (int d = 10; d < kDCodeCount; ++d) {
        CAperture* ap = apertures->GetAt(d);
        if (!ap || uses[static_cast<size_t>(d)] < 1)
            continue;
        const int shape = ap->GetShapeType();
        if (shape == ApShapeRound || shape == ApShapeSquare || shape == ApShapeUndef)
            continue;
        char text[128];
        std::snprintf(text, sizeof text, "D%d  %-9s  %.6f,%.6f", d, CApertureList::ShapeName(shape),
                      ap->GetWidth() / 2540000.0, ap->GetHeight() / 2540000.0);
        WriteComment(text);
        m_subroutines[static_cast<size_t>(d)] = WriteApertureSubroutine(*ap);
    }
}

// Works in two passes: first the parameters that group layers into logical ones, needed only if
// some layer with items is composite, then the features layer by layer. Relies on m_subroutines
// from WriteApertureSubroutines.
void CIpcD350Writer::WriteLayers(const CLayerTable& design)
{
    const TPt<int> film(GetDesignEnv().DesignOffset[0], GetDesignEnv().DesignOffset[1]);
    // The design offset is added before the conversion, so each coordinate is rounded once.
    auto at = [&](const TPt<int>& p) { return TPt<int>(IpcD350Units(p.x + film.x), IpcD350Units(p.y + film.y)); };
    bool composite = false;
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        composite = composite || (IpcLayerHasItems(layer) && layer->Type == LT_COMPOSITE);
    }
    if (composite) {
        int logical = 1;
        std::string open;
        int openKey = -1;
        char text[64];
        for (int n = 0; n < design.GetCount(); ++n) {
            const CLayer* layer = design.GetLayer(n);
            if (!IpcLayerHasItems(layer))
                continue;
            if (layer->Type == LT_COMPOSITE) {
                // Neighbouring composite layers with the same Key share one logical layer; another
                // Key or a plain layer closes the group. With layers 1 and 2 composite under one
                // Key and layer 3 plain, the file gets "P  LAYER 01 COMP 01 02" and then "P  LAYER
                // 02 COMP 03".
                if (!open.empty() && openKey != layer->Key) {
                    WriteParameter(open);
                    open.clear();
                }
                if (open.empty()) {
                    std::snprintf(text, sizeof text, "P  LAYER %02d COMP", logical++);
                    open = text;
                    openKey = layer->Key;
                }
                std::snprintf(text, sizeof text, " %02d", n + 1);
                open += text;
            } else {
                if (!open.empty()) {
                    WriteParameter(open);
                    open.clear();
                }
                std::snprintf(text, sizeof text, "P  LAYER %02d COMP %02d", logical++, n + 1);
                WriteParameter(text);
            }
        }
        // A group that reaches the last layer has nothing after it to close it, so it is written
        // here.
        if (!open.empty())
            WriteParameter(open);
    }
    const CApertureList* apertures = design.GetApertureList();
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        if (!IpcLayerHasItems(layer))
            continue;
        WriteComment("Layer " + std::to_string(n + 1) + ", " + layer->GetName());
        // Only a composite layer can be negative; the others are always written positive. Both
        // flags are set before the call so that one record covers both changes.
        polarity = layer->Type == LT_COMPOSITE ? (layer->Polarity != 0 ? 1 : 0) : 1;
        conductive = IsCopperType(layer->Type) ? 1 : 0;
        WriteImageRecord();
        if (!layer->HasStorage())
            continue;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
            CDbItem* item = LiveLayerItem(*layer, k);
            if (!item)
                continue;
            const int type = item->GetType();
            if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY)
                continue;
            Record r;
            r.layer = n;
            if (item->GetNet())
                r.net = StringPtr(static_cast<STRID>(item->GetNet()));
            CAperture* ap = apertures ? apertures->GetAperture(item->GetDCodeValue()) : nullptr;
            // An item without an aperture counts as round with width 0, which leaves its D field
            // blank.
            const int shape = ap ? ap->GetShapeType() : ApShapeRound;
            if (type == ITEM_POLY) {
                const auto& poly = static_cast<const CDbPoly&>(*item);
                TPoly<int> points;
                // A polygon without an outline, or one that can't be converted, is left out and
                // the export goes on.
                if (!poly.GetOutline() || !MakeCorePoly(poly.GetOutline(), points, 10000))
                    continue;
                r.code = 142;
                r.g = 0;
                r.hasList = true;
                for (int i = 0; i < points.GetCount(); ++i)
                    r.points.push_back(at(points[i]));
            } else if (type == ITEM_FLASH) {
                r.code = 322;
                r.pairs = {at(item->GetLocation())};
                if (shape == ApShapeRound || shape == ApShapeSquare) {
                    r.g = shape == ApShapeRound ? 0 : 1;
                    r.d = ap ? ap->GetWidth() : 0;
                } else {
                    // Other shapes are flashed through their subroutine: with G4, WriteRecord
                    // takes r.d as the number and doesn't scale it. The clamp keeps an
                    // out-of-range D-code within the table.
                    r.g = 4;
                    r.d = m_subroutines[static_cast<size_t>(std::clamp(item->GetDCodeValue(), 0, kDCodeCount - 1))];
                }
            } else {
                r.d = ap ? ap->GetWidth() : 0;
                r.g = shape == ApShapeSquare ? 1 : 0;
                if (type == ITEM_DRAW) {
                    r.code = 112;
                    const TLine<int> seg = item->GetSegment();
                    r.pairs = {at(seg.p2), at(seg.p1)};
                } else {
                    const auto& arc = static_cast<const CDbArc&>(*item);
                    r.code = 122;
                    const TPt<int> c = arc.GetCentre();
                    const double a = std::atan2(static_cast<double>(arc.GetStart().y - c.y),
                                                static_cast<double>(arc.GetStart().x - c.x));
                    double startDeg = a * 180.0 / 3.14159265358979323846;
                    // atan2 gives -180 to 180 degrees, while the file gets the start angle from 0
                    // upwards: -90 becomes 270.
                    if (startDeg < 0)
                        startDeg += 360.0;
                    const double b = std::atan2(static_cast<double>(arc.GetEnd().y - c.y),
                                                static_cast<double>(arc.GetEnd().x - c.x));
                    // The sweep is measured in the arc's own direction and made positive.
                    // Clockwise from 90 to 180 degrees gives -90, hence 270; counterclockwise from
                    // -10 to 10 gives 20. Equal ends give 0, which becomes a full circle of 360.
                    double sweep = (arc.IsClockwise() ? a - b : b - a) * 180.0 / 3.14159265358979323846;
                    if (sweep <= 0)
                        sweep += 360.0;
                    r.pairs = {
                        at(c),
                        {static_cast<int>(std::lround(startDeg)) * 10000, static_cast<int>(std::lround(sweep)) * 10000},
                        {IpcD350Units(arc.GetRadius()), arc.IsClockwise() ? -10 : 10}};
                }
            }
            WriteRecord(r);
        }
    }
}

void CIpcD350Writer::WriteEndRecord()
{
    Record r;
    r.code = 999;
    WriteRecord(r);
}

// Sets the state back first, so nothing carries over if the writer is used again. Subroutine
// numbers are incremented before use, so the first one is 1500.
void CIpcD350Writer::WriteFile(const CLayerTable& design)
{
    polarity = 1;
    conductive = 1;
    m_lastImage = -1;
    m_nextSubroutine = 1499;
    WriteHeader(design);
    WriteDimension();
    WriteApertureSubroutines(design);
    WriteLayers(design);
    WriteEndRecord();
}

// Returns false if the file can't be opened or the export fails.
bool WriteIpcD350File(const CLayerTable& design, const std::string& path)
{
    CAtomicFile file;
    if (!file.Open(ToDiskPath(path))) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open " + path);
        return false;
    }
    const bool written = RunWithStandardCatch("Export IPC-D-350", [&] {
        CAtomicPlotSink sink(file);
        CIpcD350Writer writer(sink, path, std::time(nullptr));
        writer.WriteFile(design);
        // Committing inside the guarded call lets a failure here take the same way as a failed
        // write: it is reported, written becomes false and the file is discarded.
        if (!file.Commit()) {
            char reason[EXCEPTION_REASON_SIZE];
            std::snprintf(reason, sizeof reason, "Can't write to %s\nDisk Full?", path.c_str());
            throw CCommandAbortException(reason, "Error", MSGICON_STOP, 3);
        }
    });
    if (!written)
        file.Discard();
    return written;
}
