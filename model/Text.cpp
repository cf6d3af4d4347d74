/*
 * Turns lines of text and their look into geometry, and caches the outline made from it. CText
 * renders line by line into an ITextSink, as draws of a stroke font or as TrueType polygons. For
 * its own outline the sink is a CTextItems in memory, which CTextItemShapes then presents to the
 * graphic builder as a layer. Outline and extents are mutable caches filled by const calls, so a
 * change that affects the layout has to drop them. StrokeTextAt is a separate path that takes its
 * look from the design environment and caches nothing.
 */
#include "model/Text.h"

#include <cmath>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "apertures/GraphicFromLayer.h"
#include "appsvc/Env.h"
#include "core/Log.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "model/TrueTypeText.h"

ITextSink::~ITextSink() = default;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rotates a point about a centre by whole degrees (truncating, as points rotate everywhere).
TPt<int> RotatedAbout(TPt<int> p, const TPt<int>& centre, int degrees)
{
    // The difference is taken in 64 bits because two int coordinates far apart could overflow; the
    // offset itself must still fit an int.
    TPt<long long> d(static_cast<long long>(p.x) - centre.x, static_cast<long long>(p.y) - centre.y);
    TPt<int> off(static_cast<int>(d.x), static_cast<int>(d.y));
    // The point rotates by thousandths of a degree, so 90 becomes 90000.
    off.Rotate(degrees * 1000);
    return TPt<int>(centre.x + off.x, centre.y + off.y);
}

// Sideways shift of a point at height y above the base of its line. A height of 1000 with a slant
// of 15 gives 268; points on the base do not move.
int SlantShift(int y, int slant)
{
    if (slant == 0)
        return 0;
    return static_cast<int>(std::lround(y * std::tan(slant * kPi / 180.0)));
}

// The rendered items seen as a layer by the graphic builder.
class CTextItemShapes : public ILayerShapes {
public:
    // Holds a reference only, so the items must outlive this adapter.
    explicit CTextItemShapes(CTextItems& items) : m_items(items) {}
    TRct<int> Extents() override { return m_items.GetExtents(); }
    void ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn) override
    {
        for (const auto& item : m_items.Items()) {
            tagLAYERSHAPE s;
            s.clear = item->IsClear();
            s.dcode = item->GetDCodeValue();
            if (item->GetType() == ITEM_DRAW) {
                const TLine<int> seg = item->GetSegment();
                s.kind = tagLAYERSHAPE::Draw;
                s.start = seg.p1;
                s.end = seg.p2;
            } else if (const CBasePoly* poly = GetBasePoly(item.get())) {
                s.kind = tagLAYERSHAPE::Polygon;
                s.outline = poly->GetOutline();
                if (poly->GetVoids())
                    for (const auto& v : *poly->GetVoids())
                        s.voids.push_back(v.get());
            } else {
                continue;
            }
            fn(s);
        }
    }

private:
    CTextItems& m_items;
};

}  // namespace

// --- CTextItems

CTextItems::CTextItems() = default;
// Defined here because the header only forward-declares the item type, which must be complete to
// be deleted.
CTextItems::~CTextItems() = default;
CTextItems::CTextItems(CApertureList* list) : m_list(list) {}
void CTextItems::Clear() { m_items.clear(); }

bool CTextItems::AddDraw(const TPt<int>& start, const TPt<int>& end, int dcode)
{
    m_items.push_back(std::make_unique<CDbDraw>(start, end, dcode));
    return true;
}

bool CTextItems::AddPolygon(std::unique_ptr<CDbPoly> polygon)
{
    if (!polygon)
        return false;
    m_items.push_back(std::move(polygon));
    return true;
}

// The box of the inked area: a draw is widened by half its aperture on each side. Without a list
// or an aperture only the end points count.
TRct<int> CTextItems::GetExtents()
{
    CApertureList* list = m_list ? m_list : DesignLayers().GetApertureList(nullptr);
    TRct<int> all = TRct<int>::Empty();
    for (const auto& item : m_items) {
        if (item->GetType() == ITEM_DRAW) {
            const TLine<int> seg = item->GetSegment();
            TRct<int> r = TRct<int>::Empty();
            r.Union(seg.p1);
            r.Union(seg.p2);
            if (CAperture* ap = list ? list->GetAt(item->GetDCodeValue()) : nullptr) {
                r.x1 -= ap->GetWidth() / 2;
                r.x2 += ap->GetWidth() / 2;
                r.y1 -= ap->GetHeight() / 2;
                r.y2 += ap->GetHeight() / 2;
            }
            all.Union(r);
        } else if (const CBasePoly* poly = GetBasePoly(item.get())) {
            all.Union(poly->GetPolyExtents());
        }
    }
    return all;
}

// --- CText

CText::CText(CApertureList* list) : m_list(list) {}

// A new field must be added to this list by hand. The outline is left out, so the copy renders its
// own on demand.
CText::CText(const CText& o)
    : m_lines(o.m_lines), m_height(o.m_height), m_width(o.m_width), m_rotation(o.m_rotation),
      m_strokeWidth(o.m_strokeWidth), m_feed(o.m_feed), m_lineRotation(o.m_lineRotation),
      m_charRotation(o.m_charRotation), m_slant(o.m_slant), m_mirror(o.m_mirror), m_lineSpacing(o.m_lineSpacing),
      m_charSpacing(o.m_charSpacing), m_fontKind(o.m_fontKind), m_font(o.m_font), m_topAnchor(o.m_topAnchor),
      m_list(o.m_list)
{}

CText::CText(CText&& o) noexcept = default;

CText& CText::operator=(const CText& o)
{
    if (this != &o) {
        CText copy(o);
        *this = std::move(copy);
    }
    return *this;
}

CText::~CText() = default;

void CText::AddLine(std::string_view text)
{
    m_lines.emplace_back(text);
    DropCaches();
}

void CText::ClearLines()
{
    m_lines.clear();
    DropCaches();
}

// The cached stroke width can stay, because a missing outline alone makes EnsureGraphic render
// again.
void CText::DropCaches() const
{
    m_extents = TRct<int>::Empty();
    m_graphic.reset();
}

// Compares lines, look and the cached stroke width, but not the derived extents and outline.
bool CText::IsEqual(const CText& o) const
{
    return m_lines == o.m_lines && m_height == o.m_height && m_width == o.m_width && m_strokeWidth == o.m_strokeWidth &&
        m_rotation == o.m_rotation && m_feed == o.m_feed && m_lineRotation == o.m_lineRotation &&
        m_charRotation == o.m_charRotation && m_slant == o.m_slant && m_mirror == o.m_mirror &&
        m_lineSpacing == o.m_lineSpacing && m_charSpacing == o.m_charSpacing && m_fontKind == o.m_fontKind &&
        m_font == o.m_font;
}

void CText::GetSettings(tagTEXT& s) const
{
    s.Height = m_height;
    s.Width = m_width;
    s.Rotate = static_cast<int16_t>(m_rotation);
    s.FeedDirection = m_feed;
    s.LineRotation = m_lineRotation;
    s.CharRotation = m_charRotation;
    s.Slant = m_slant;
    s.Mirror = m_mirror;
    s.LSpace = m_lineSpacing;
    s.CSpace = m_charSpacing;
    s.FontType = m_fontKind;
    s.FontName = m_font;
}

// Lines, cached stroke width and top anchor are not part of the record and keep their values.
void CText::ApplySettings(const tagTEXT& s)
{
    m_height = s.Height;
    m_width = s.Width;
    m_rotation = s.Rotate;
    m_feed = s.FeedDirection;
    m_lineRotation = s.LineRotation;
    m_charRotation = s.CharRotation;
    m_slant = s.Slant;
    m_mirror = s.Mirror;
    m_lineSpacing = s.LSpace;
    m_charSpacing = s.CSpace;
    m_fontKind = s.FontType;
    m_font = s.FontName;
    // The kind is set together with the name; otherwise a record marked TrueType would try to
    // render the stroke font as an outline font.
    if (m_font == 0) {
        m_font = StringId("Stroke-Standard");
        m_fontKind = TEXT_FONT_STROKE;
    }
    DropCaches();
}

void CText::SetHeight(int v)
{
    m_height = v;
    DropCaches();
}
void CText::SetTextWidth(int v)
{
    m_width = v;
    DropCaches();
}
void CText::SetRotation(int degrees)
{
    m_rotation = degrees;
    DropCaches();
}
void CText::SetCharRotation(int16_t v)
{
    m_charRotation = v;
    DropCaches();
}
void CText::SetSlant(int16_t v)
{
    m_slant = v;
    DropCaches();
}
void CText::SetMirror(int16_t v)
{
    m_mirror = v;
    DropCaches();
}
void CText::SetLineSpacing(double v)
{
    m_lineSpacing = v;
    DropCaches();
}
void CText::SetCharSpacing(double v)
{
    m_charSpacing = v;
    DropCaches();
}
void CText::SetFontKind(int v)
{
    m_fontKind = v;
    DropCaches();
}
void CText::SetFont(STRID v)
{
    m_font = v;
    DropCaches();
}
void CText::SetTopAnchor(bool on)
{
    m_topAnchor = on ? 1 : 0;
    DropCaches();
}

// A null list is resolved at each call and not stored, so such a text follows the current design.
CApertureList* CText::GetTextApertureList() const { return m_list ? m_list : DesignLayers().GetApertureList(nullptr); }

// Builds the outline relative to the location, so moving the text does not make it stale. A text
// that renders to nothing gives false and is tried again at the next call.
bool CText::EnsureGraphic(const TPt<int>& location, int dcode) const
{
    CApertureList* list = GetTextApertureList();
    CAperture* ap = list ? list->GetAt(dcode) : nullptr;
    const int size = ap ? ap->GetWidth() : 0;
    // The aperture can be resized without this object being told, so its width is compared with
    // the one the outline was made for. A missing aperture counts as width 0.
    if (m_graphic && size == m_strokeWidth)
        return true;
    m_graphic.reset();
    m_extents = TRct<int>::Empty();
    m_strokeWidth = size;
    if (!list)
        return false;
    CTextItems items(list);
    RenderToLayer(items, location, dcode);
    if (items.Items().empty())
        return false;
    CTextItemShapes shapes(items);
    TPt<int> origin = location;
    m_graphic.reset(GraphicFromLayer(shapes, *list, origin, false));
    return m_graphic != nullptr;
}

// A filled cache is returned without a look at the location, so an owner that moves the text must
// empty the extents first.
TRct<int> CText::GetTextExtents(const TPt<int>& location, int dcode) const
{
    if (m_extents.IsEmpty() && EnsureGraphic(location, dcode)) {
        TRct<int> r = m_graphic->GetExtents();
        if (!r.IsEmpty())
            m_extents = TRct<int>(r.x1 + location.x, r.y1 + location.y, r.x2 + location.x, r.y2 + location.y);
    }
    return m_extents;
}

// Places the start of each line and lets the line renderer do the rest. Starts are turned and
// mirrored about the location, strokes about their line start, in the same order; together this
// moves the whole block as one rigid body.
bool CText::RenderToLayer(ITextSink& sink, const TPt<int>& location, int dcode) const
{
    bool ok = true;
    // This is the base of the first line. For a height of 100 at y 1000 it is 1000 with the flag
    // and 900 without, where the text hangs below the location.
    int y = m_topAnchor ? location.y : location.y - m_height;
    for (size_t i = 0; i < m_lines.size() && ok; ++i) {
        if (i > 0)
            y -= static_cast<int>(std::lround(m_height * m_lineSpacing));
        TPt<int> start(location.x, y);
        if (m_rotation != 0)
            start = RotatedAbout(start, location, m_rotation);
        if (m_mirror)
            start.x = 2 * location.x - start.x;
        if (m_fontKind == TEXT_FONT_TRUETYPE)
            ok = TrueTypeLineToLayer(*this, m_lines[i], start.x, start.y, sink);
        else
            ok = StrokeLine(m_lines[i], dcode, start.x, start.y, sink);
    }
    // Even a const render overwrites the cached extents, here with the sink's box in absolute
    // coordinates.
    m_extents = sink.GetExtents();
    return ok;
}

// Glyphs are drawn on a grid of cells inside the character box, with row 0 at the top. Using seven
// rows instead of eight makes the cells taller, so that row 7 lies on the base.
bool CText::StrokeLine(std::string_view line, int dcode, int x, int y, ITextSink& sink, bool sevenRows) const
{
    CEnvironment& env = GetEnvironment();
    env.SelectStrokeFont(m_font);
    // Integer division drops the remainder: a width of 100 gives columns of 12, so column 8 lies
    // at 96.
    const int cu = m_width / 8;
    const int ru = sevenRows ? m_height / 7 : m_height / 8;
    const long long advance = std::llround(m_width * m_charSpacing);
    const TPt<int> origin(x, y);
    // The order matters. Slant works on the upright glyph, rotation follows, and the mirror comes
    // last, as in RenderToLayer.
    auto place = [&](int row, int col, long long shift) {
        int px = col * cu;
        const int py = m_height - row * ru;
        px += SlantShift(py, m_slant);
        TPt<int> p(static_cast<int>(x + shift + px), y + py);
        if (m_rotation != 0)
            p = RotatedAbout(p, origin, m_rotation);
        if (m_mirror)
            p.x = 2 * x - p.x;
        return p;
    };
    for (size_t j = 0; j < line.size(); ++j) {
        // Plain char may be signed; without the cast, codes above 127 would become negative.
        const tagSTROKECHAR* glyph = env.GetGlyph(static_cast<unsigned char>(line[j]));
        if (!glyph)
            continue;
        // The shift comes from the index in the string, so a character without a glyph leaves its
        // cell blank.
        const long long shift = static_cast<long long>(j) * advance;
        // Guards both ways: a negative count draws nothing, and one larger than the table stops at
        // its end.
        const size_t count = std::min(static_cast<size_t>(std::max(glyph->Count, 0)), glyph->Glyph.size());
        for (size_t k = 0; k < count; ++k) {
            // The word 0x0084 runs from row 0, column 0 to row 8, column 4. With width and height
            // 800 and a plain look that is (0, 800) to (400, 0) from the line start.
            const tagSTROKE s = DecodeStroke(glyph->Glyph[k]);
            if (!sink.AddDraw(place(s.row1, s.col1, shift), place(s.row2, s.col2, shift), dcode))
                return false;
        }
    }
    return true;
}

// The memory sink accepts every draw, so the render result is not checked here; text without
// strokes gives an empty sink, not null.
std::unique_ptr<CTextItems> StrokeTextToItems(const CText& text, const TPt<int>& location, int dcode)
{
    auto items = std::make_unique<CTextItems>(text.GetTextApertureList());
    text.RenderToLayer(*items, location, dcode);
    return items;
}

// Counts columns and rows across the whole string and derives each stroke from them, so nothing
// accumulates rounding between characters.
TPt<int> StrokeTextAt(std::string_view text, int x, int y, ITextSink& sink)
{
    tagDESIGNENV& design = GetDesignEnv();
    const tagTEXT& t = design.Text;
    CEnvironment& env = GetEnvironment();
    env.SelectStrokeFont(t.FontName);
    const int cu = t.Width / 8, ru = t.Height / 8;
    // With characters turned a quarter, the text advances along y and by the height of the cell.
    const bool vertical = t.CharRotation == 90 || t.CharRotation == 270;
    const long long step = std::llround((vertical ? t.Height : t.Width) * t.CSpace) * (t.Mirror ? -1 : 1);
    const long long lineStep = std::llround(t.Height * t.CSpace) * (t.FeedDirection == 1 ? 1 : -1);
    const TPt<int> origin(x, y);
    const TPt<int> cellCentre(t.Width / 2, t.Height / 2);
    TPt<int> last = origin;
    long long column = 0, row = 0;
    auto place = [&](int r, int c) {
        TPt<int> p(c * cu, t.Height - r * ru);
        // Only quarter turns about the cell centre are applied; any other character rotation
        // leaves the glyph upright.
        if (t.CharRotation == 90 || t.CharRotation == 180 || t.CharRotation == 270) {
            TPt<int> d(p.x - cellCentre.x, p.y - cellCentre.y);
            d.Rotate(t.CharRotation * 1000);
            p = TPt<int>(cellCentre.x + d.x, cellCentre.y + d.y);
        }
        if (t.Mirror)
            p.x = -p.x;
        p.x += SlantShift(p.y, t.Slant);
        const long long ax = vertical ? 0 : column * step, ay = vertical ? column * step : 0;
        TPt<int> q(static_cast<int>(x + p.x + ax), static_cast<int>(y + p.y + ay + row * lineStep));
        // Line rotation comes last and about the insertion point, so it turns the whole layout,
        // including the advance.
        if (t.LineRotation != 0)
            q = RotatedAbout(q, origin, t.LineRotation);
        return q;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        // As on a plotter, carriage return goes back to the first column and line feed changes
        // only the row. CR LF starts a new line, while LF alone continues at the same column.
        if (ch == '\r') {
            column = 0;
            continue;
        }
        if (ch == '\n') {
            ++row;
            continue;
        }
        const tagSTROKECHAR* glyph = env.GetGlyph(ch);
        if (!glyph || glyph->Count <= 0) {
            // A space has no strokes but takes its cell; any other character without a glyph is
            // left out.
            if (ch == ' ')
                ++column;
            else
                LogAssume(__FILE__, __LINE__);
            continue;
        }
        const size_t count = std::min(static_cast<size_t>(glyph->Count), glyph->Glyph.size());
        for (size_t k = 0; k < count; ++k) {
            const tagSTROKE s = DecodeStroke(glyph->Glyph[k]);
            const TPt<int> a = place(s.row1, s.col1), b = place(s.row2, s.col2);
            if (!sink.AddDraw(a, b, design.CurrentDcode))
                return last;
            // Moves on only after the sink took the stroke, so a refusal returns the end of the
            // stroke before it.
            last = b;
        }
        ++column;
    }
    return last;
}
