// The drawn items of a CAM350 database: lines, arcs, circles and polygons, drawn with the
// reader's modal aperture, layer and net.
#include <memory>

#include "appsvc/LogList.h"
#include "geom/Polygon.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"

namespace cam350 {

namespace {

constexpr uint32_t kNotRepeated = 0x100;

std::unique_ptr<CPolygon> PolygonOf(const std::vector<TPt<int>>& points)
{
    auto poly = std::make_unique<CPolygon>();
    for (const TPt<int>& p : points)
        poly->AddCrn(p);
    return poly;
}

// points must be the list poly was built from, as the test looks at the list and not at the
// corners. Four corners of a square get the first one again, making five; a list that already ends
// on its first point gets only the flag.
void ClosePolygon(CPolygon& poly, const std::vector<TPt<int>>& points)
{
    if (points.size() > 1 && !(points.front() == points.back()))
        poly.AddCrn(points.front());
    poly.SetFlagBits(POLY_CLOSED, true);
}

}  // namespace

// The flag needs both a database with step and repeat and a value of 0. Without m_stepRepeat the
// value is ignored and the result is 0.
uint32_t CCam350Reader::ItemFlags(int value) const { return m_stepRepeat && value == 0 ? kNotRepeated : 0u; }

// Two points become a plain draw, other counts one polyline item that carries the whole list. The
// layer and aperture come as parameters, so a caller may pass others than the modal ones; the net
// is the modal one.
int CCam350Reader::AddVertexList(const std::vector<TPt<int>>& points, int value, int layerNumber, int dcode)
{
    CLayer* layer = GetMappedLayer(layerNumber);
    if (!layer)
        return kDone;  // dropped, reported once per layer number
    const int d = dcode < 0 ? 0 : dcode;
    if (points.size() == 2)
        return layer->AddDraw(points[0], points[1], d, ItemFlags(value), m_net, 0, false) ? kDone : kFormatError;
    CDbPoly item(PolygonOf(points));
    item.GetOutline()->SetFlagBits(POLY_POSITIVE, false);
    item.SetDCode(d);
    item.SetNet(m_net);
    item.SetFlags(ItemFlags(value));
    return layer->AddItem(&item, SLOT_INDEXED, false, true) ? kDone : kFormatError;
}

// The constructor takes the first two points, so a shorter list cannot form a path and adds
// nothing. Four points give three segments: one from the constructor and two from the loop, each
// starting where the last one ended.
int CCam350Reader::AddMillPolyline(const std::vector<TPt<int>>& points, int value, int layerNumber, int tool)
{
    CLayer* layer = GetNcLayer(layerNumber);
    if (!layer || points.size() < 2)
        return kDone;
    CDbMillPath path(points[0], points[1], tool);
    for (std::size_t i = 2; i < points.size(); ++i)
        path.AddLine(points[i - 1], points[i], false);
    path.SetFlags(ItemFlags(value));
    return layer->AddItem(&path, SLOT_INDEXED, false, true) ? kDone : kFormatError;
}

int CCam350Reader::ReadLine(bool teardrop)
{
    (void)teardrop;
    std::vector<TPt<int>> points;
    int value = 0;
    const int r = ReadVertexList(points, value);
    if (r != kDone)
        return r;
    // The sign of m_dcode chooses the kind of item: -3 is a path for mill tool 3, while 0 and up
    // is an aperture.
    if (m_dcode < 0)
        return AddMillPolyline(points, value, m_layer, -m_dcode);
    return AddVertexList(points, value, m_layer, m_dcode);
}

int CCam350Reader::AddArcItem(const TPt<int>& centre, const TPt<int>& start, const TPt<int>& end, int value)
{
    CLayer* layer = GetNcLayer(m_layer);
    if (!layer)
        return kDone;
    if (m_dcode < 0) {
        // Mind the order: this function takes the centre first, but the mill path and AddArc take
        // start, centre, end. All three are points, so a mix-up compiles.
        CDbMillPath path(start, centre, end, false, -m_dcode);
        path.SetFlags(ItemFlags(value));
        return layer->AddItem(&path, SLOT_INDEXED, false, true) ? kDone : kFormatError;
    }
    return layer->AddArc(start, centre, end, false, m_dcode, ItemFlags(value), m_net, 0, false) ? kDone
                                                                                                : kFormatError;
}

int CCam350Reader::ReadArc()
{
    TPt<int> centre, start, end;
    int size = 0, value = 0;
    const int r = ReadArcFields(centre, start, end, size, value);
    if (r != kDone)
        return r;
    return AddArcItem(centre, start, end, value);
}

// A circle about 100, 100 with radius 20 is milled as two half arcs, from 80, 100 to 120, 100 and
// back. With an aperture it is one arc that starts and ends at 120, 100.
int CCam350Reader::ReadCircle()
{
    TPt<int> centre;
    int radius = 0, value = 0;
    const int r = ReadCircleFields(centre, radius, value);
    if (r != kDone)
        return r;
    const TPt<int> right(centre.x + radius, centre.y);
    if (m_dcode < 0) {
        CLayer* layer = GetNcLayer(m_layer);
        if (!layer)
            return kDone;
        const TPt<int> left(centre.x - radius, centre.y);
        CDbMillPath path(left, centre, right, false, -m_dcode);
        path.AddArc(right, centre, left, false, false);
        path.SetFlags(ItemFlags(value));
        return layer->AddItem(&path, SLOT_INDEXED, false, true) ? kDone : kFormatError;
    }
    return AddArcItem(centre, right, right, value);
}

int CCam350Reader::AddFlashItem(const TPt<int>& at, int layerNumber, int dcode, std::uint64_t net, int value)
{
    CLayer* layer = GetMappedLayer(layerNumber);
    if (!layer)
        return kDone;
    // Apertures run from 0 to 29999 here; -1 and 30000 both flash with 0.
    const int d = dcode < 0 || dcode > 29999 ? 0 : dcode;
    return layer->AddFlash(at, d, ItemFlags(value), net, 0, false) ? kDone : kFormatError;
}

// Entered with POLYVOIDS already consumed; returns kDone once ENDPOLYVOIDS is read. Voids are
// collected in item and reach a layer later, through ReadPolygon or, as strokes, through
// ReadFills.
int CCam350Reader::ReadVoids(CDbPoly& item)
{
    return ReadBlockRecords(3, [&](Kw id) -> RecordStep {
        switch (id) {
        case Kw::kUnknown:
            return kFormatError;
        case Kw::kENDPOLYVOIDS:
            return RecordStep::End(kDone);
        case Kw::kPOLYGON: {
            std::vector<TPt<int>> points;
            int value = 0;
            if (const int r = ReadVertexList(points, value); r != kDone)
                return r;
            auto poly = PolygonOf(points);
            ClosePolygon(*poly, points);
            poly->SetFlagBits(static_cast<uint8_t>(static_cast<unsigned>(POLY_VOID) | static_cast<unsigned>(POLY_POSITIVE)), true);
            item.AddVoid(std::move(poly));
            return kDone;
        }
        case Kw::kPOLYTYPE:
            return SkipLine();
        default:
            return RecordStep::Other();
        }
    });
}

// The type read after the vertices decides the outcome: 2 adds nothing, 1 is drawn as outline
// strokes with fill lines or as flashes, and other values become one polygon with its voids.
int CCam350Reader::ReadPolygon()
{
    std::vector<TPt<int>> points;
    int value = 0;
    int r = ReadVertexList(points, value);
    if (r != kDone)
        return r;
    std::string word;
    int type = 0;
    if ((r = ReadWord(word, 1024)) != kDone || (r = ReadInteger(type)) != kDone || (r = SkipLine()) != kDone)
        return r;
    // End of input here ends a complete record: what follows is optional.
    if ((r = PeekWord(word)) == kTooLong)
        return r;
    if (r == kDone && (word == "POLYPARMS1" || word == "POLYPARMS2")) {
        ReadWord(word, 1024);
        if ((r = SkipLine()) != kDone)
            return r;
    }
    CDbPoly item(PolygonOf(points));
    if (type == 2) {
        // Nothing is kept of this type, yet its voids block has to be skipped, or its words would
        // be met as records of their own.
        if (PeekWord(word) == kDone && word == "POLYVOIDS") {
            ReadWord(word, 1024);
            return SeekEndKeyword("ENDPOLYVOIDS");
        }
        return kDone;
    }
    const int dcode = m_dcode < 0 ? 0 : m_dcode;
    if (type != 1) {
        ClosePolygon(*item.GetOutline(), points);
        // The voids are read before the layer is looked up, so a polygon on a dropped layer still
        // consumes its block.
        if (PeekWord(word) == kDone && word == "POLYVOIDS") {
            ReadWord(word, 1024);
            if ((r = ReadVoids(item)) != kDone)
                return r;
        }
        CLayer* layer = GetMappedLayer(m_layer);
        if (!layer)
            return kDone;
        item.SetDCode(dcode);
        item.SetNet(m_net);
        item.SetFlags(ItemFlags(value));
        if (!layer->AddItem(&item, SLOT_INDEXED, false, true))
            return kFormatError;
        // Through the polygon engine: a crossed outline or a void across it comes back as sound
        // polygons (the item stays as read when the engine gives nothing).
        if (auto* added = dynamic_cast<CDbPoly*>(layer->GetLastItem()))
            added->Normalize(true);
        return kDone;
    }
    // item gathers voids here and is not added to a layer itself. POLYVOIDS must come before
    // POLYFILLS, because ReadFills draws the voids gathered so far; POLYFILLS or POLYDCODES ends
    // the record.
    return ReadBlockRecords(5, [&](Kw id) -> RecordStep {
        if (id == Kw::kUnknown)
            return kFormatError;
        if (id == Kw::kPOLYPARMS1 || id == Kw::kPOLYPARMS2)
            return SkipLine();
        if (id == Kw::kPOLYVOIDS)
            return ReadVoids(item);
        if (id == Kw::kPOLYFILLS)
            return RecordStep::End(ReadFills(item, points, value));
        if (id != Kw::kPOLYDCODES)
            return RecordStep::Other();
        int count = 0;
        if ((r = ReadInteger(count)) != kDone)
            return r;
        if (count < 0)
            return FieldFault(NegativeCountFault("D-code count", count));
        // With 40 bytes left the limit is 11 entries, so a corrupt count is refused before the
        // loop starts adding flashes.
        if (count > (m_in.Length() - m_in.Position()) / 4 + 1)
            return FieldFault(CountFault("D-code count", count));
        for (int i = 0; i < count; ++i) {
            TPt<int> at;
            int ignored = 0, ap = 0;
            if ((r = ReadPoint(at)) != kDone || (r = ReadInteger(ignored)) != kDone ||
                (r = ReadApertureRef(ap)) != kDone)
                return r;
            if ((r = AddFlashItem(at, m_layer, ap, 0, 0)) != kDone)
                return r;
        }
        return RecordStep::End(kDone);
    });
}

int CCam350Reader::ReadFills(CDbPoly& item, const std::vector<TPt<int>>& points, int value)
{
    const int dcode = m_dcode < 0 ? 0 : m_dcode;
    CLayer* layer = GetMappedLayer(m_layer);
    // Without a layer the strokes are left out, but the block below is still read to its end
    // keyword.
    if (layer) {
        for (int i = 0; i < item.GetVoidCount(); ++i) {
            // The void is copied, so item keeps its own. Clearing the two bits set by ReadVoids
            // stops the copy from counting as a hole; its closed bit stays.
            CDbPoly stroke(std::make_unique<CPolygon>(*(*item.GetVoids())[static_cast<std::size_t>(i)]));
            stroke.GetOutline()->SetFlagBits(static_cast<uint8_t>(static_cast<unsigned>(POLY_VOID) | static_cast<unsigned>(POLY_POSITIVE)), false);
            stroke.SetDCode(dcode);
            stroke.SetNet(m_net);
            stroke.SetFlags(ItemFlags(value));
            if (!layer->AddItem(&stroke, SLOT_INDEXED, false, true))
                return kFormatError;
        }
        CDbPoly outline(PolygonOf(points));
        ClosePolygon(*outline.GetOutline(), points);
        outline.GetOutline()->SetFlagBits(POLY_POSITIVE, false);
        outline.SetDCode(dcode);
        outline.SetNet(m_net);
        outline.SetFlags(ItemFlags(value));
        if (!layer->AddItem(&outline, SLOT_INDEXED, false, true))
            return kFormatError;
    }
    return ReadBlockRecords(4, [&](Kw id, const std::string& word) -> RecordStep {
        if (id == Kw::kUnknown)
            return kFormatError;
        if (id == Kw::kENDPOLYFILLS)
            return RecordStep::End(kDone);
        // This sets the reader's modal aperture, so it applies to the fill lines after it and
        // stays in force once the block has ended. The outline and voids were drawn with the
        // earlier one.
        if (id == Kw::kAPERID)
            return ReadApertureRef(m_dcode);
        if (id == Kw::kLINE) {
            std::vector<TPt<int>> line;
            int lineValue = 0;
            if (const int read = ReadVertexList(line, lineValue); read != kDone)
                return read;
            if (line.size() == 2 && layer &&
                !layer->AddDraw(line[0], line[1], m_dcode < 0 ? 0 : m_dcode, ItemFlags(lineValue), m_net, 0, false))
                return kFormatError;
            return kDone;
        }
        // here a known word's line is not skipped, not even a skip-line word's
        if (!FindKeyword(word)) {
            LogUnknownRecord(4, word);
            return SkipLine();
        }
        return kDone;
    });
}

}  // namespace cam350
