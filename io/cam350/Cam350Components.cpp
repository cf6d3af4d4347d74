// Placed components of a CAM350 database. Components are not kept as objects: every pad, pin and
// graphic becomes an ordinary item on the design's layers, moved by the component's placement,
// and the component's centre is marked on the PartCentroids layer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"

namespace cam350 {

namespace {

// The centre of the box round the points; (0, 0) for none.
TPt<int> BoxCentreOfPins(const std::vector<TPt<int>>& points)
{
    if (points.empty())
        return TPt<int>(0, 0);
    // The limits are kept in long long because the sum of two large int coordinates could
    // overflow. This is the middle of the extent, not an average: (0, 0), (10, 0) and (10, 4) give
    // (5, 2). Odd sums are rounded toward zero.
    long long minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const TPt<int>& p : points) {
        minX = std::min<long long>(minX, p.x);
        maxX = std::max<long long>(maxX, p.x);
        minY = std::min<long long>(minY, p.y);
        maxY = std::max<long long>(maxY, p.y);
    }
    return TPt<int>(static_cast<int>((minX + maxX) / 2), static_cast<int>((minY + maxY) / 2));
}

// D-codes outside 0 to 29999 become 0 before they reach a flash.
int ClampedFlashDcode(int dcode) { return dcode < 0 || dcode > 29999 ? 0 : dcode; }

}  // namespace

int ComponentAngleThousandths(double degrees)
{
    // fmod of an infinity is NaN, and casting a NaN to int is undefined, so such angles count as
    // no rotation. Otherwise the sign is kept: 450.5 gives 90500 and -90 gives -90000.
    if (!std::isfinite(degrees))
        return 0;
    // A whole number of turns changes nothing; what is left fits the thousandths.
    return static_cast<int>(std::fmod(degrees, 360.0) * 1000.0);
}

// The order is fixed: mirror, then rotate, then move. Mirroring after the rotation would turn the
// part the other way. Mirror 1 flips y, 2 flips x, 3 flips both, and other values flip nothing.
// With mirror 2, angle 0 and location (100, 50), the point (10, 0) lands on (90, 50).
TPt<int> TransformComponentPoint(const TPt<int>& point, const TPt<int>& location, double angle, int mirror)
{
    TPt<int> p = point;
    if (mirror == 1 || mirror == 3)
        p.y = -p.y;
    if (mirror == 2 || mirror == 3)
        p.x = -p.x;
    p.Rotate(ComponentAngleThousandths(angle));
    return TPt<int>(p.x + location.x, p.y + location.y);
}

// Uses the placement read so far, so the location, angle and flip records must come before the
// pads, pins and graphics they are to move. Nothing already placed is moved later.
TPt<int> CCam350Reader::PlaceInComponent(const TPt<int>& p) const
{
    return TransformComponentPoint(p, m_component.location, m_component.angle, m_component.mirror);
}

// The flag belongs to the caller and is set by the first report, so a fault shared by thousands of
// pins gives one message.
void CCam350Reader::ReportOnce(bool& flag, const std::string& text)
{
    if (flag)
        return;
    flag = true;
    ReportFailure(text);
}

int CCam350Reader::ReadComponent()
{
    int r = SkipLine();
    if (r != kDone)
        return r;
    // Starts each component from the defaults; otherwise one without an angle or flip record would
    // inherit that of the component before it.
    m_component = CComponentState();
    return ReadBlockRecords(9, [&](Kw id, const std::string& word) -> RecordStep {
        // Modal records are tried first. ReadModalRecord returns true when it has taken the record
        // and leaves the outcome in modal.
        if (int modal = kDone; ReadModalRecord(id, modal))
            return modal;
        switch (id) {
        case Kw::kLOC: return ReadPoint(m_component.location);
        case Kw::kANGLE: return ReadReal(m_component.angle);
        case Kw::kFLIP: return ReadInteger(m_component.mirror);
        // This value supplies the item flags for pins, graphics, text and the centre mark, so it
        // affects just the records that follow it. Pads carry a value of their own.
        case Kw::kSTEP_AND_REPEAT: return ReadInteger(m_component.value);
        case Kw::ks_PADS2: return ReadComponentPads();
        case Kw::ks_PINS2: return ReadComponentPins(2);
        case Kw::ks_PINS3: return ReadComponentPins(3);
        case Kw::ks_PINS4: return ReadComponentPins(4);
        case Kw::ks_PINS5: return ReadComponentPins(5);
        case Kw::kLINE: {
            std::vector<TPt<int>> points;
            int trailing = 0;
            if (const int r = ReadVertexList(points, trailing); r != kDone)
                return r;
            for (TPt<int>& p : points)
                p = PlaceInComponent(p);
            return AddVertexList(points, m_component.value, m_layer, m_dcode);
        }
        case Kw::kARC: {
            TPt<int> centre, start, end;
            int size = 0, trailing = 0;
            if (const int r = ReadArcFields(centre, start, end, size, trailing); r != kDone)
                return r;
            // Mirroring and rotation keep distances, so placing the three points is enough and the
            // radius follows. Flipping both axes equals a half turn, which is why mirror 3 keeps
            // the direction.
            centre = PlaceInComponent(centre);
            start = PlaceInComponent(start);
            end = PlaceInComponent(end);
            // One mirror axis turns the arc's direction round.
            if (m_component.mirror == 1 || m_component.mirror == 2)
                std::swap(start, end);
            return AddArcItem(centre, start, end, m_component.value);
        }
        case Kw::kCIRC: {
            TPt<int> centre;
            int radius = 0, trailing = 0;
            if (const int r = ReadCircleFields(centre, radius, trailing); r != kDone)
                return r;
            centre = PlaceInComponent(centre);
            // A full circle is passed as an arc whose start and end are the same point. The point
            // is taken from the placed centre, since rotating it would make no difference: centre
            // (100, 50) with radius 20 gives (120, 50) twice.
            const TPt<int> right(centre.x + radius, centre.y);
            return AddArcItem(centre, right, right, m_component.value);
        }
        case Kw::kPOLYGON: return ReadComponentPolygon();
        case Kw::kTEXT2: return ReadComponentText();
        case Kw::ks_END_CMP: {
            // The mark is set at the end because padCentre is known only after the pads or pins. A
            // negative layer or D-code skips the mark, and the component still ends normally.
            const int layer = GetCentroidLayer();
            const int dcode = GetMoireDcode();
            if (layer >= 0 && dcode >= 0)
                if (CLayer* l = m_design.GetLayer(layer);
                    l && !l->AddFlash(m_component.padCentre, dcode, ItemFlags(m_component.value), 0, 0, false))
                    return kFormatError;
            return EndBlockLine();
        }
        // Just the marker lines are skipped, so the records between them are handled by the cases
        // above like any other record of the component.
        case Kw::ks_GRAPHIC:
        case Kw::ks_END_GRAPHIC:
            return SkipLine();
        default: {
            // a known block this reader does not take skips whole
            const KeywordEntry* e = FindKeyword(word);
            if (e && e->kind == KeywordKind::SkipBlock)
                return SeekEndKeyword(e->end);
            return RecordStep::Other();
        }
        }
    });
}

int CCam350Reader::ReadComponentPads()
{
    int count = 0;
    int r = ReadInteger(count);
    if (r != kDone)
        return r;
    // Holds points that are already in design coordinates, so the centre computed from them must
    // not be placed a second time.
    std::vector<TPt<int>> placed;
    for (int i = 0; i < count; ++i) {
        TPt<int> at;
        int layer = 0, dcode = 0, value = 0, dropped = 0;
        // The two integers at the end of each pad are not used but must be read, or the next pad
        // would start at the wrong field.
        if ((r = ReadPoint(at)) != kDone || (r = ReadInteger(layer)) != kDone || (r = ReadApertureRef(dcode)) != kDone ||
            (r = ReadInteger(value)) != kDone || (r = ReadInteger(dropped)) != kDone ||
            (r = ReadInteger(dropped)) != kDone)
            return r;
        at = PlaceInComponent(at);
        placed.push_back(at);
        if ((r = AddFlashItem(at, layer, dcode, m_net, value)) != kDone)
            return r;
    }
    m_component.padCentre = BoxCentreOfPins(placed);
    return kDone;
}

// form is the number in the block's keyword. From 3 on a pin has one more integer, and from 4 on
// there is further text to the end of the line. Forms 4 and 5 are read alike.
int CCam350Reader::ReadComponentPins(int form)
{
    int count = 0;
    int r = ReadInteger(count);
    if (r != kDone)
        return r;
    std::vector<TPt<int>> placed;
    for (int i = 0; i < count; ++i) {
        TPt<int> at;
        std::string name, netName, rest;
        int stack = -1, side = 0, dcode = 0, dropped = 0;
        if ((r = ReadPoint(at)) != kDone || (r = ReadWord(name, 64)) != kDone || (r = ReadInteger(stack)) != kDone ||
            (r = ReadInteger(side)) != kDone || (r = ReadApertureRef(dcode)) != kDone ||
            (r = ReadInteger(dropped)) != kDone)
            return r;
        if (form >= 3 && (r = ReadInteger(dropped)) != kDone)
            return r;
        if ((r = ReadWord(netName, 64)) != kDone)
            return r;
        if (form >= 4 && (r = ReadRestOfLine(rest)) != kDone)
            return r;
        at = PlaceInComponent(at);
        // Done before the layer is looked up, so a pin that finds no layer still counts toward the
        // component's centre.
        placed.push_back(at);
        // A net name that begins with '?' gives net 0.
        const std::uint64_t net = !netName.empty() && netName[0] == '?' ? 0 : StringId(netName.c_str());
        // A stack other than -1 places a whole padstack, and the side and D-code just read are not
        // used. With -1 the pin is a single pad on an outer layer.
        if (stack != -1) {
            if ((r = PlacePadstack(stack, at, m_component.value, net)) != kDone)
                return r;
            continue;
        }
        const int mirror = m_component.mirror;
        // The pad is still placed after this report. Its layer depends on the mirror value alone:
        // zero means top, anything else bottom.
        if (side != 1 || (mirror != 0 && mirror != 2))
            ReportOnce(m_smtSideMet,
                       "Unknown side designation for component SMT pad,\nthe pad may be placed on the wrong layer.");
        const int type = mirror != 0 ? LT_BOTTOM : LT_TOP;
        CLayer* layer = m_design.FindLayerByType(type);
        if (!layer) {
            char text[128];
            std::snprintf(text, sizeof text, "Unable to locate %s layer for component SMT pad.", LayerTypeName(type));
            ReportOnce(m_smtLayerMissingMet, text);
            continue;
        }
        if (!layer->AddFlash(at, ClampedFlashDcode(dcode), ItemFlags(m_component.value), net, 0, false))
            return kFormatError;
    }
    m_component.padCentre = BoxCentreOfPins(placed);
    return kDone;
}

// Reads the outline, a type, an optional parameter line and an optional block of voids, and adds
// them to the layer as one item.
int CCam350Reader::ReadComponentPolygon()
{
    std::vector<TPt<int>> points;
    int trailing = 0;
    int r = ReadVertexList(points, trailing);
    // The end of the input keeps its own code so that callers can tell it from bad data; other
    // failures become a format error.
    if (r != kDone)
        return r == kEndOfInput ? r : kFormatError;
    std::string word;
    int type = 0;
    if ((r = ReadWord(word, 1024)) != kDone || (r = ReadInteger(type)) != kDone || (r = SkipLine()) != kDone)
        return r;
    type = type == 1 || type == 2 ? type : 0;
    // Peeking leaves the word in place, so when it is not a parameter line it is still there for
    // the check for voids or for the next record.
    if ((r = PeekWord(word)) == kTooLong)
        return r;
    if (r == kDone && (word == "POLYPARMS1" || word == "POLYPARMS2") && (r = SkipLine()) != kDone)
        return r;
    if (type != 0) {
        // Types 1 and 2 are not converted. The jump to the end marker passes over their remaining
        // data and any later graphics of the same block.
        ReportFailure("Non-raster polygon component graphics, skipping remaining graphics.");
        return SeekEndKeyword("*END_GRAPHIC");
    }
    auto outline = std::make_unique<CPolygon>();
    for (const TPt<int>& p : points)
        outline->AddCrn(PlaceInComponent(p));
    outline->Close(true);
    CDbPoly item(std::move(outline));
    if (PeekWord(word) == kDone && word == "POLYVOIDS") {
        // Takes the word that was just peeked, so that ReadComponentVoids starts with the first
        // record inside the block.
        ReadWord(word, 1024);
        if ((r = ReadComponentVoids(item)) != kDone)
            return r;
    }
    item.SetDCode(0);
    // Looked up after the voids have been read. With an earlier return, their records would be
    // taken for records of the component.
    CLayer* layer = GetMappedLayer(m_layer);
    if (!layer)
        return kDone;  // dropped, reported once per layer number
    item.SetFlags(ItemFlags(m_component.value));
    return layer->AddItem(&item, SLOT_INDEXED, false, true) ? kDone : kFormatError;
}

int CCam350Reader::ReadComponentVoids(CDbPoly& item)
{
    return ReadBlockRecords(8, [&](Kw id) -> RecordStep {
        switch (id) {
        case Kw::kENDPOLYVOIDS:
            return RecordStep::End(kDone);
        case Kw::kPOLYGON: {
            std::vector<TPt<int>> points;
            int trailing = 0;
            if (const int r = ReadVertexList(points, trailing); r != kDone)
                return r;
            auto poly = std::make_unique<CPolygon>();
            // Voids go through the same placement as the outline, which keeps each hole at its
            // place within the polygon.
            for (const TPt<int>& p : points)
                poly->AddCrn(PlaceInComponent(p));
            poly->Close(true);
            poly->SetFlagBits(static_cast<uint8_t>(static_cast<unsigned>(POLY_VOID) | static_cast<unsigned>(POLY_POSITIVE)),
                              true);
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

int CCam350Reader::ReadComponentText()
{
    std::unique_ptr<CDbText> text;
    int value = 0;
    const int r = ReadTextItem(text, value);
    if (r != kDone)
        return r;
    // A successful read may still yield no text object, and that is treated as bad data.
    if (!text)
        return kFormatError;
    text->SetLocation(PlaceInComponent(text->GetLocation()));
    // Values 2 and 3 are the ones that flip x. They mirror the text and send it to the bottom
    // silkscreen layer; 0 and 1 leave it on the top one.
    const bool mirrored = m_component.mirror == 2 || m_component.mirror == 3;
    if (mirrored)
        text->SetMirror(1);
    const int type = mirrored ? LT_SILK_BOT : LT_SILK_TOP;
    CLayer* layer = m_design.FindLayerByType(type);
    if (!layer) {
        char line[128];
        std::snprintf(line, sizeof line, "Unable to locate %s layer for component reference designator.",
                      LayerTypeName(type));
        // Each side has its own flag, so a missing top layer does not hide the report for the
        // bottom. The text is dropped and reading goes on.
        ReportOnce(m_silkMissingMet[mirrored ? 1 : 0], line);
        return kDone;
    }
    text->SetFlags(ItemFlags(m_component.value));
    return layer->AddItem(text.get(), SLOT_INDEXED, false, true) ? kDone : kFormatError;
}

// Passes over the library without making any items: footprints and pin blocks are skipped to their
// end markers. Modal records are still carried out, so the state they set holds for what follows.
int CCam350Reader::ReadFootprintLibrary()
{
    int r = SkipLine();
    if (r != kDone)
        return r;
    return ReadBlockRecords(7, [&](Kw id) -> RecordStep {
        if (int modal = kDone; ReadModalRecord(id, modal))
            return modal;
        switch (id) {
        case Kw::ks_FP:
            return SeekEndKeyword("*END_FP");
        case Kw::ks_PINS2:
        case Kw::ks_PINS3:
        case Kw::ks_PINS4:
        case Kw::ks_PINS5:
            return SeekEndKeyword("*END_PINS");
        case Kw::ks_END_FP_LIBRARY:
            return EndBlockLine();
        default:
            return RecordStep::Other();
        }
    });
}

}  // namespace cam350
