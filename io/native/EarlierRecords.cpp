/*
 * Turns the letter and coordinate lines of old designs into layer items in one pass over the
 * context's reader. Letter lines change the modal state, and a coordinate line combines that state
 * with the point left by the line before it. Drills, slots, draws, arcs and flashes are added at
 * once, while polygon corners gather in an open outline that joins its layer when a line of
 * another kind, a layer change or the section's end closes it. A coordinate line whose item cannot
 * be added stops the pass.
 */
#include "io/native/EarlierRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "appsvc/Messages.h"
#include "core/AsciiText.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignRecords.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"

namespace {

// Kind bits of the old records' flags word.
constexpr uint32_t kFlash = 0x001;
constexpr uint32_t kDraw = 0x002;
constexpr uint32_t kStraight = 0x004;  // clear: the record is an arc and an arc line follows
constexpr uint32_t kPolygon = 0x040;
constexpr uint32_t kDrill = 0x080;
constexpr uint32_t kAnchor = 0x100;
constexpr uint32_t kSlot = 0x400;
constexpr uint32_t kMillSegment = 0x1000;
constexpr uint32_t kPolygonToo = 0x2000;  // in the second flags word

using designtext::NextWord;
using designtext::ParseDecimal;
using designtext::Trim;

// Serves one "$LayerData" section: the modal state starts fresh with it, and the lines it takes
// are gone from the context's reader.
class CEarlierLayerData {
public:
    explicit CEarlierLayerData(CDesignFileContext& ctx) : m_ctx(ctx), m_reader(ctx.GetReader())
    {
        // Records ahead of the first L line go to the first layer. With an empty table m_layer
        // stays null, and items are then dropped without counting as failures.
        m_layer = ctx.Table().GetCount() > 0 ? ctx.Table().GetLayer(0) : nullptr;
    }

    bool Run()
    {
        std::string line;
        bool ok = true;
        while (ok && m_reader.ReadLine(line)) {
            std::string_view t = Trim(line);
            if (t.empty() || t.front() == '#')
                continue;
            if (t.front() == '$') {
                // Any "$" line ends the section; one that is not its end starts the next.
                if (t.size() < 4 || !SameNoCase(t.substr(0, 4), "$End"))
                    m_reader.PushBackLine(line);
                break;
            }
            // Upper case alone marks a letter line, since coordinates are lower-case hexadecimal:
            // "F 64" sets the second flags word, while "ffffff9c 64" is the point (-100, 100).
            if (t.front() >= 'A' && t.front() <= 'Z') {
                if (!Letter(t))
                    break;  // a layer refused its comment: this section is the last one read
                continue;
            }
            ok = Coordinate(t);
        }
        ClosePolygon();
        return ok;
    }

private:
    bool Letter(std::string_view t)
    {
        const char letter = t.front();
        const std::string_view operand = Trim(t.substr(1));
        long v = 0;
        switch (letter) {
        case 'A':
            if (ParseDecimal(operand, v))
                m_dcode = static_cast<int>(v);
            break;
        case 'D':
            if (ParseDecimal(operand, v))
                m_flags = static_cast<uint32_t>(v);
            break;
        case 'F':
            if (ParseDecimal(operand, v))
                m_flags2 = static_cast<uint32_t>(v);
            break;
        case 'T':
            if (ParseDecimal(operand, v))
                m_tool = static_cast<int>(v);
            break;
        case 'S':
            if (ParseDecimal(operand, v))
                m_toolSize = static_cast<int>(v);
            break;
        case 'N':
            // The net is held both as text and as a string id, because mill segments read the text
            // as a path number. "N 0" clears both.
            m_netName = operand == "0" ? std::string() : std::string(operand);
            m_net = m_netName.empty() ? 0 : StringId(m_netName);
            break;
        case 'U':
            m_userData = StringId(StripQuotes(operand));
            break;
        case 'I':
            if (ParseDecimal(operand, v) && m_layer)
                m_layer->NetID = static_cast<int>(v);
            break;
        case 'C':
            if (m_layer && !m_layer->AddComment(StripQuotes(operand)))
                return false;
            break;
        case 'L':
            ClosePolygon();
            // Layer numbers in the file count from 1, so "L 1" selects GetLayer(0). A number
            // outside the table leaves the current layer in force.
            if (ParseDecimal(operand, v) && v >= 1 && v <= m_ctx.Table().GetCount()) {
                m_layer = m_ctx.Table().GetLayer(static_cast<int>(v - 1));
                if (m_layer && !m_layer->HasStorage())
                    m_layer->Init(false);
            }
            break;
        default:
            break;
        }
        return true;
    }

    // The modal attributes every built item takes.
    void Base(CDbItem& item)
    {
        item.SetNet(m_net);
        item.SetOwner(&m_ctx.Table());
        if (m_userData)
            item.SetUserData(m_userData);
    }

    bool Add(CDbItem& item)
    {
        if (!m_layer)
            return true;
        // An anchor keeps its mark, so that the dimensions (kept as written) find it again in order.
        if (m_flags & kAnchor)
            item.SetFlag(IF_DIMENSION_ANCHOR);
        return m_layer->AddItem(&item, SLOT_INDEXED, false, true);
    }

    bool Coordinate(std::string_view t)
    {
        std::string_view rest = t;
        int32_t x = 0, y = 0;
        // A line without two numbers is passed over before its flags are looked at, and m_point
        // stays as it was.
        if (!ParseHex(NextWord(rest), x) || !ParseHex(NextWord(rest), y))
            return true;
        const TPt<int> end(x, y);
        TPt<int> centre;
        bool cw = false;
        // The arc line is taken before it is known what the record becomes. Left unread for a
        // polygon corner or a plain move, it would be taken for a coordinate line of its own.
        if (!(m_flags & kStraight)) {
            std::string arc;
            if (!m_reader.ReadLine(arc))
                return true;
            std::string_view a = arc;
            int32_t v[7] = {};
            for (int32_t& value : v)
                ParseHex(NextWord(a), value);
            // Of the seven numbers, the first two give the centre and the sign of the last the
            // direction: "fffffc7c" is -900, a clockwise quarter turn.
            centre = TPt<int>(v[0], v[1]);
            cw = v[6] < 0;  // tenths of a degree, signed by direction
        }
        bool ok = true;
        if (m_polygon) {
            // A corner needs the polygon bit and one of flash, draw or slot. "D 70" is 0x46
            // (polygon, straight, draw) and adds a corner; "D 68" is 0x44, without draw, so it
            // closes this outline and opens the next one below.
            if ((m_flags & kPolygon) && (m_flags & (kFlash | kDraw | kSlot))) {
                m_polygon->AddCrn(CPolyCrn(end.x, end.y, false, false));
                m_point = end;
                return true;
            }
            ok = ClosePolygon();
        }
        if (m_flags & (kFlash | kDraw | kSlot)) {
            // Build stands first in the expression so that the new item is still tried when
            // closing the outline failed.
            ok = Build(end, centre, cw) && ok;
            // User data serves one built record, unlike net, tool and D-code, which stay until a
            // letter line changes them.
            m_userData = 0;
        } else if ((m_flags & kPolygon) || (m_flags2 & kPolygonToo)) {
            m_polygon = std::make_unique<CPolygon>();
            m_polygon->AddCrn(CPolyCrn(end.x, end.y, false, false));
            // The attributes are taken when the outline starts, so letter lines between its
            // corners do not change the finished polygon.
            m_polygonLayer = m_layer;
            m_polygonDcode = m_dcode;
            m_polygonNet = m_net;
            m_polygonUserData = m_userData;
        }
        // Lines that build nothing still move the point, which sets the start of the next draw,
        // slot or arc.
        m_point = end;
        return ok;
    }

    bool Build(const TPt<int>& end, const TPt<int>& centre, bool cw)
    {
        // The order of these tests decides between overlapping flags: a mill segment wins over the
        // rest, and once drills and slots are settled a clear straight bit makes an arc, whether
        // draw or flash is set.
        if (m_flags & kMillSegment) {
            CDbMillPath* path = MillPathNumber();
            if (!path)
                return true;  // no such path: the segment is dropped, the layer reads on
            if (m_flags & kStraight)
                path->AddLine(m_point, end, false);
            else
                path->AddArc(m_point, centre, end, cw, false);
            path->DiscardOffsetPath();
            return true;
        }
        if ((m_flags & kFlash) && (m_flags & kDrill)) {
            CDbDrill item(end, m_tool, m_toolSize);
            Base(item);
            return Add(item);
        }
        if (m_flags & kSlot) {
            CDbSlot item(m_point, end, m_tool, m_toolSize);
            Base(item);
            return Add(item);
        }
        if (!(m_flags & kStraight)) {
            CDbArc item(m_point, centre, end, cw, m_dcode);
            Base(item);
            return Add(item);
        }
        if (m_flags & kDraw) {
            CDbDraw item(m_point, end, m_dcode);
            Base(item);
            return Add(item);
        }
        CDbFlash item(end, m_dcode);
        Base(item);
        return Add(item);
    }

    // The modal net name read as a number: the n-th mill path of the current layer.
    CDbMillPath* MillPathNumber() const
    {
        long n = 0;
        if (!m_layer || !ParseDecimal(m_netName, n) || n < 1)
            return nullptr;
        // Paths are counted in slot order over live items, so "N 2" finds the second mill path
        // still present.
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i) {
            CItemSlot* s = m_layer->GetSlot(i);
            if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_MILL_PATH)
                continue;
            if (--n == 0)
                return static_cast<CDbMillPath*>(s->item);
        }
        return nullptr;
    }

    // The open polygon gets its closing corner and joins its layer; files this old kept
    // filled outlines as drawn, so it is cleaned at once.
    bool ClosePolygon()
    {
        if (!m_polygon)
            return true;
        // Moving the outline out first empties the member, so it is closed once, whichever way
        // this returns.
        std::unique_ptr<CPolygon> outline = std::move(m_polygon);
        CLayer* layer = m_polygonLayer;
        m_polygonLayer = nullptr;
        if (!layer || outline->GetCount() == 0)
            return true;
        const TPt<int> first = outline->GetCrn(0).Loc();
        // Corners (0,0), (100,0), (100,100) get (0,0) as a fourth; an outline that already ends on
        // its first corner gets none.
        if (outline->GetCrn(outline->GetCount() - 1).Loc() != first)
            outline->AddCrn(CPolyCrn(first.x, first.y, false, false));
        outline->Close(false);
        outline->SetFlagBits(POLY_RASTER, true);
        CDbPoly item(std::move(outline));
        item.SetDCode(m_polygonDcode);
        item.SetNet(m_polygonNet);
        item.SetOwner(&m_ctx.Table());
        if (m_polygonUserData)
            item.SetUserData(m_polygonUserData);
        if (!layer->AddItem(&item, SLOT_INDEXED, false, true))
            return false;
        // Normalize has to run on the item the layer holds, not on the local one. The type test
        // guards the cast.
        if (CDbItem* stored = layer->GetLastItem(); stored && stored->GetType() == ITEM_POLY)
            static_cast<CDbPoly*>(stored)->Normalize(true);
        return true;
    }

    CDesignFileContext& m_ctx;
    CDesignReader& m_reader;
    CLayer* m_layer = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_flags2 = 0;
    int m_dcode = 0;
    int m_tool = 0;
    int m_toolSize = 999;
    std::string m_netName;
    uint64_t m_net = 0;
    STRID m_userData = 0;
    TPt<int> m_point;  // shared by every layer
    // Null while no outline is open; the four members below describe the open one.
    std::unique_ptr<CPolygon> m_polygon;
    CLayer* m_polygonLayer = nullptr;
    int m_polygonDcode = 0;
    uint64_t m_polygonNet = 0;
    STRID m_polygonUserData = 0;
};

}  // namespace

bool ReadEarlierLayerItems(CDesignFileContext& ctx)
{
    CEarlierLayerData reader(ctx);
    return reader.Run();
}
