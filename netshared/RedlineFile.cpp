/*
 * Turns the mark-up of the shadow layers into lines of text and builds it again from them. Writing
 * walks layers and item slots in order and emits polygons, texts and draws as point lines whose
 * flags tell how the points join. Reading is a state machine fed one line at a time: a polygon
 * stays open across lines until a later item, a layer line or the end completes it, and the last
 * point is kept as the start of a draw. A text pulls its further lines through the caller's
 * callback. End must follow the last line, or a polygon still open is lost.
 */
#include "netshared/RedlineFile.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Quoting.h"
#include "core/TPoly.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "netshared/Redline.h"

namespace {

// Bits of a point line's first number, added together. A dark polygon runs 3, 6, 6 (first corner,
// then further corners), a draw is 0 then 4, a text 16. Clear polarity adds 8: 11, 14, 14 for the
// polygon, 8 then 12 for the draw, 24 for the text. The values are part of the file format, so
// changing one makes saved sections read differently.
enum : long {
    kRedFirstCorner = 1,
    kRedCorner = 2,
    kRedEnd = 4,
    kRedClear = 8,
    kRedText = 16,
};

TPt<int> OriginOffset()
{
    const tagDESIGNENV& env = GetEnvironment().Design();
    return TPt<int>(env.DesignOffset[0], env.DesignOffset[1]);
}

void PointLine(std::string& out, long flags, int layer, int dcode, long x, long y)
{
    char b[128];
    std::snprintf(b, sizeof b, "%ld %d %d %ld %ld\n", flags, layer, dcode, x, y);
    out += b;
}

// A last point equal to the first is left out, since Complete closes the outline on reading: a
// square held as five points becomes four lines with flags 3, 6, 6, 6. A null contour, or one that
// does not convert, writes nothing.
void Contour(std::string& out, const CPolygon* contour, long clear, int layer, int dcode, const TPt<int>& d)
{
    TPoly<int> points;
    if (!contour || !MakeCorePoly(contour, points, 5000))
        return;
    int n = points.GetCount();
    if (n > 1 && points[0] == points[n - 1])
        --n;
    for (int i = 0; i < n; ++i)
        PointLine(out, (i == 0 ? kRedFirstCorner | kRedCorner : kRedEnd | kRedCorner) | clear, layer, dcode,
                  static_cast<long>(points[i].x) + d.x, static_cast<long>(points[i].y) + d.y);
}

// Trims blanks at both ends and line breaks at the back. The result is a view into the caller's
// string and must not outlive it.
std::string_view SkipBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Takes one number off the front of s, so that repeated calls walk along a line: " 12 7" gives 12
// and leaves " 7". std::from_chars skips no blanks itself, hence the loop, and a value too large
// for a long fails just as a missing number does.
bool ParseLong(std::string_view& s, long& v)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc())
        return false;
    s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
    return true;
}

}  // namespace

std::string WriteRedlining(CLayerTable& table)
{
    std::string out;
    const TPt<int> d = OriginOffset();
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        CLayer* shadow = layer ? layer->GetRedlineLayer() : nullptr;
        // A shadow layer that counts as empty writes nothing, not even its colour.
        if (!shadow || !shadow->GetStore() || shadow->IsEmpty(true))
            continue;
        InitShadowLayer(shadow);
        if (static_cast<int>(shadow->DrawColor) != -1) {
            char b[64];
            std::snprintf(b, sizeof b, "layer %d %d\n", n, static_cast<int>(shadow->DrawColor));
            out += b;
        }
        for (int64_t i = 0; i < shadow->GetSlotCount(); ++i) {
            CItemSlot* slot = shadow->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->IsDeleted())
                continue;
            const CDbItem& item = *slot->item;
            const long clear = item.IsClear() ? static_cast<long>(kRedClear) : 0;
            const int dcode = item.GetDCodeValue();
            switch (item.GetType()) {
            case ITEM_POLY: {
                const auto& poly = static_cast<const CDbPoly&>(item);
                // The outline goes first and the voids follow as polygons of their own; the reader
                // adds them as separate items in that order.
                Contour(out, poly.GetOutline(), clear, n, dcode, d);
                // A void is written as its own outline of the opposite polarity.
                if (const auto* voids = poly.GetVoids())
                    for (const auto& v : *voids)
                        Contour(out, v.get(), clear ? 0 : static_cast<long>(kRedClear), n, dcode, d);
                break;
            }
            case ITEM_TEXT: {
                const TPt<int> at = item.GetLocation();
                PointLine(out, kRedText | clear, n, dcode, static_cast<long>(at.x) + d.x,
                          static_cast<long>(at.y) + d.y);
                // The record carries the text's own coordinates, so the origin offset has to go
                // into it as well as into the point line. It is applied to a clone, which leaves
                // the design's item where it is.
                std::unique_ptr<CDbItem> moved(item.Clone());
                moved->Offset(d);
                std::string record = WriteTextItemRecord(static_cast<const CDbText&>(*moved));
                std::erase(record, '\r');
                out += record;
                break;
            }
            case ITEM_DRAW: {
                const TLine<int> seg = item.GetSegment();
                PointLine(out, clear, n, dcode, static_cast<long>(seg.p1.x) + d.x, static_cast<long>(seg.p1.y) + d.y);
                PointLine(out, kRedEnd | clear, n, dcode, static_cast<long>(seg.p2.x) + d.x,
                          static_cast<long>(seg.p2.y) + d.y);
                break;
            }
            // Items of other types leave nothing in the section. A new type needs a case here and
            // a matching branch in ReadLine.
            default:
                break;
            }
        }
    }
    return out;
}

CRedlineReader::CRedlineReader(CLayerTable& table) : m_table(table) {}

CRedlineReader::~CRedlineReader() = default;

void CRedlineReader::Refuse(const std::string& why)
{
    ++m_refused;
    AddLogLine("Redlining line " + std::to_string(m_lineNumber) + " not read: " + why + ".", LOG_WARNING);
}

// Gives the shadow layer ready to take items, or null when the number is outside the table or the
// layer has no shadow. Storage is made on first use, and the shadow's ID from before that step is
// put back along with the counter.
CLayer* CRedlineReader::Shadow(int layerNumber)
{
    if (layerNumber < 0 || layerNumber >= m_table.GetCount())
        return nullptr;
    CLayer* layer = m_table.GetLayer(layerNumber);
    CLayer* shadow = layer ? layer->GetRedlineLayer() : nullptr;
    if (shadow && !shadow->HasStorage()) {
        // Reading mark-up is no change of the design: its id counter stays as the file has it.
        CEnvironment& env = GetEnvironment();
        const uint32_t counter = env.NextUniqueId(true);
        const uint32_t id = shadow->ID;
        InitShadowLayer(shadow);
        shadow->ID = id;
        env.SetUniqueIdCounter(counter);
    }
    return shadow;
}

// Adds the open polygon to the layer it was begun on; does nothing when none is open. The members
// are emptied first, so the early returns below drop a polygon for good, without a log line or a
// refusal.
void CRedlineReader::Complete()
{
    std::unique_ptr<CDbPoly> poly = std::move(m_open);
    CLayer* layer = m_openLayer;
    m_openLayer = nullptr;
    if (!poly || !layer)
        return;
    CPolygon* outline = poly->GetOutline();
    if (!outline)
        return;
    // Fewer than two corners, or all of them at one point, make no polygon.
    bool distinct = false;
    // Comparing with corner 0 is enough: if no corner differs from it, all lie at one point. With
    // a single corner the loop does not run.
    for (int i = 1; i < outline->GetCount() && !distinct; ++i)
        distinct = outline->GetCrn(i).Loc() != outline->GetCrn(0).Loc();
    if (!distinct)
        return;
    outline->Close(true);
    layer->AddItem(poly.get(), SLOT_INDEXED, false, true);
}

void CRedlineReader::End() { Complete(); }

void CRedlineReader::ReadLine(const std::string& line, void* next, bool (*call)(void*, std::string&))
{
    // Blank lines and the lines a text pulls in are counted too, so that a logged number matches
    // the line's place in the section.
    ++m_lineNumber;
    std::string_view t = line;
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n' || t.back() == ' '))
        t.remove_suffix(1);
    if (t.empty())
        return;
    const TPt<int> d = OriginOffset();
    if (t.substr(0, 6) == "layer ") {
        std::string_view rest = t.substr(6);
        long layerNumber = 0, colour = 0;
        if (!ParseLong(rest, layerNumber) || !ParseLong(rest, colour) || colour < -1 || colour > 0xFFFFFF) {
            Refuse("a layer number and a colour expected");
            return;
        }
        CLayer* shadow = layerNumber <= 0x7FFFFFFF ? Shadow(static_cast<int>(layerNumber)) : nullptr;
        if (!shadow) {
            Refuse("layer " + std::to_string(layerNumber) + " does not exist");
            return;
        }
        // A colour of -1 is stored as 0xFFFFFFFF, which the writer's cast turns back into -1, the
        // mark of a layer without its own colour.
        shadow->FlashColor = shadow->DrawColor = static_cast<uint32_t>(colour);
        // An open polygon goes to the layer it was begun on, not to the one named on this line.
        Complete();
        return;
    }
    long v[5] = {};
    std::string_view rest = t;
    for (long& x : v)
        if (!ParseLong(rest, x)) {
            Refuse("five numbers expected");
            return;
        }
    const long flags = v[0];
    if (flags < 0 || flags > 31) {
        Refuse("flags " + std::to_string(flags) + " out of range");
        return;
    }
    // Both bounds are tested before the cast: where long has 64 bits, 4294967296 would otherwise
    // wrap to layer 0.
    CLayer* shadow = v[1] <= 0x7FFFFFFF && v[1] >= 0 ? Shadow(static_cast<int>(v[1])) : nullptr;
    if (!shadow) {
        Refuse("layer " + std::to_string(v[1]) + " does not exist");
        return;
    }
    if (v[2] < -1 || v[2] >= kDCodeCount) {
        Refuse("D" + std::to_string(v[2]) + " out of range");
        return;
    }
    const int dcode = static_cast<int>(v[2]);
    // With an origin offset of (100, 200), the point (1000, 500) is written as 1100 700 and comes
    // back here as 1000 500. The range is tested on the wide result, before it is narrowed to int.
    const long long x = v[3] - static_cast<long long>(d.x), y = v[4] - static_cast<long long>(d.y);
    if (x < -2147483647LL || x > 2147483647LL || y < -2147483647LL || y > 2147483647LL) {
        Refuse("a point out of the coordinate range");
        return;
    }
    const TPt<int> p(static_cast<int>(x), static_cast<int>(y));
    const bool clear = (flags & kRedClear) != 0;
    // Text is tested before the other kinds, and beside its own bit only the clear bit counts. The
    // point on this line is merely range-checked; the text's place comes from its record.
    if (flags & kRedText) {
        Complete();
        std::string record;
        if (!call(next, record)) {
            Refuse("the text record is missing");
            return;
        }
        ++m_lineNumber;
        tagITEMBASEREC rec;
        rec.flags2 = clear ? static_cast<decltype(rec.flags2)>(IF_CLEAR) : 0;
        rec.owner = &m_table;
        CApertureList* list = m_table.GetApertureList();
        // A D-code below 10 or not in the aperture list gives way to the environment's current
        // one. Polygons and draws keep the number from the line without this lookup.
        const int textCode =
            list && dcode >= 10 && list->IsDefined(dcode) ? dcode : GetEnvironment().Design().CurrentDcode;
        // The record's first field is its line count: a text of more lines than a mark-up holds
        // is refused, and its quoted lines are passed over.
        long announced = 0;
        std::string_view head = record;
        if (!ParseLong(head, announced) || announced < 0) {
            Refuse("the text record does not read");
            return;
        }
        if (announced > kMaxRedlineTextLines) {
            Refuse("a text of " + std::to_string(announced) + " lines (at most " +
                   std::to_string(kMaxRedlineTextLines) + ")");
            std::string skip;
            // Left unread, the quoted lines would come back to ReadLine as point lines and be
            // refused one by one.
            for (long i = 0; i < announced && call(next, skip); ++i) {
                ++m_lineNumber;
                if (SkipBlanks(skip).empty() || SkipBlanks(skip).front() != '"')
                    break;
            }
            return;
        }
        std::string error;
        bool unquoted = false;
        std::unique_ptr<CDbText> text = ReadTextItemRecord(
            rec, textCode, record,
            [&](std::string& l) {
                // Once a line without quotes has come, further calls stop here and take no more of
                // the section.
                if (unquoted || !call(next, l))
                    return false;
                ++m_lineNumber;
                const std::string_view q = SkipBlanks(l);
                // A text line is in double quotes; one that is not ends the text.
                if (q.size() < 2 || q.front() != '"' || q.back() != '"') {
                    unquoted = true;
                    return false;
                }
                return true;
            },
            false, error);
        // A text that came back in spite of the bad line counts as refused but is still added
        // below.
        if (text && unquoted)
            Refuse("a text line not in double quotes");
        if (!text) {
            Refuse("the text record does not read (" + error + ")");
            return;
        }
        text->Offset(TPt<int>(-d.x, -d.y));
        shadow->AddItem(text.get(), SLOT_INDEXED, false, true);
        // A text breaks a chain of draws: an end line straight after it is refused for want of a
        // start.
        m_havePrevious = false;
        return;
    }
    if (flags & kRedFirstCorner) {
        Complete();
        m_open = std::make_unique<CDbPoly>();
        m_open->SetDCode(dcode);
        if (clear)
            m_open->SetFlag(IF_CLEAR);
        m_open->AddCorner(p, false, false);
        m_openLayer = shadow;
    } else if ((flags & kRedEnd) && (flags & kRedCorner)) {
        // Corners must stay on the layer where the polygon began. A refused one leaves the polygon
        // open and the remembered point unchanged.
        if (!m_open || m_openLayer != shadow) {
            Refuse("a corner without its polygon");
            return;
        }
        if (m_open->GetOutline()->GetCount() >= static_cast<int>(kMaxRedlinePolygonCorners)) {
            Refuse("the polygon has too many corners");
            return;
        }
        m_open->AddCorner(p, false, false);
    } else if (flags & kRedEnd) {
        // A start point (flags 0) leaves an open polygon open, so it is completed here, before the
        // draw is added, and the items keep the section's order.
        Complete();
        if (!m_havePrevious) {
            Refuse("the end of a line without its start");
            return;
        }
        // Layer, D-code and polarity come from the end line; of the start line only the point was
        // kept.
        CDbDraw draw(TPt<int>(static_cast<int>(m_prevX), static_cast<int>(m_prevY)), p, dcode);
        if (clear)
            draw.SetFlag(IF_CLEAR);
        shadow->AddItem(&draw, SLOT_INDEXED, false, true);
    }
    // An end point is also the next start: flags 0 at (0, 0), 4 at (10, 0) and 4 at (10, 10) give
    // two joined draws.
    m_havePrevious = true;
    m_prevX = p.x;
    m_prevY = p.y;
}
