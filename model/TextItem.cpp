/*
 * Implements the text item, which joins a design item with a location, a CText that renders it,
 * and its text record. Geometry edits change the location, rotation, mirror flag and sizes, and
 * the CText part renders the result again when extents or area are asked for. The record is a
 * header line of fields followed by one quoted line for each text line. Formatting and parsing
 * must agree on the order and number base of the fields, so a change to one needs the same change
 * in the other.
 */
#include "model/TextItem.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "apertures/Graphic.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Transform.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/NcItems.h"
#include "geom/PointOps.h"

CDbText::CDbText(int dcode) : CDbGerber(dcode), CText(nullptr) {}

CDbText::CDbText(const tagITEMBASEREC& rec, int dcode, const TPt<int>& loc)
    : CDbGerber(rec, dcode), CText(nullptr), CBasePoint(loc)
{}

// The cast gives null for another kind of item, which then compares as different.
bool CDbText::IsEqual(const CDbItem& other) const
{
    if (!CDbGerber::IsEqual(other))
        return false;
    const auto* o = dynamic_cast<const CDbText*>(&other);
    return o && o->m_loc == m_loc && CText::IsEqual(*o);
}

// The cache lives in the CText part; this const call may still point that part to another aperture
// list.
TRct<int> CDbText::GetExtents() const
{
    // The strokes take their sizes from the list of the item's design.
    if (CApertureList* list = GetApertureList(); list && list != GetTextApertureList())
        const_cast<CDbText*>(this)->SetTextApertureList(list);
    return GetTextExtents(m_loc, m_dcode);
}

// The nothrow form returns null on a failed allocation, which is turned into the program's own
// exception. The caller owns the copy, which starts without an outline.
CDbItem* CDbText::Clone() const
{
    CDbText* copy = new (std::nothrow) CDbText(*this);
    if (!copy)
        throw CMallocException();
    return copy;
}

// An unlinked text keeps its look but loses its lines, and with them its outline.
void CDbText::Unlink()
{
    CDbItem::Unlink();
    ClearLines();
}

// Only the extents are absolute; the outline is relative to the location and stays usable.
void CDbText::SetLocation(const TPt<int>& p)
{
    m_loc = p;
    EmptyExtents();
}

// The transform's angle is in thousandths of a degree, the text's rotation in whole degrees.
void CDbText::Transform(const CTransform& t)
{
    t.Transform(m_loc);
    const int angle = t.GetAngle();
    int rotation = GetRotation();
    if (!GetMirror()) {
        rotation += angle / 1000;
    } else {
        // Rendering mirrors after it rotates, so a turn of mirrored text runs the other way.
        // Rotation 30 turned by 90000 gives 30000 - 90000 + 360000 = 300000, that is 300, where
        // unmirrored text gets 120.
        long long r = static_cast<long long>(rotation) * 1000 - angle + 360000;
        if (r >= 360000)
            r -= 360000;
        rotation = static_cast<int>(r / 1000);
    }
    SetRotation(rotation);
    // The flag changes after the rotation, because the choice above depends on its old value.
    if (t.IsMirrored())
        SetMirror(GetMirror() ? 0 : 1);
    EmptyExtents();
}

void CDbText::Offset(const TPt<int>& d) { Transform(CTransform::Translation(d.x, d.y)); }

// Scales about the origin. Height follows sy and width follows sx whatever the rotation; the size
// setters also drop the extents that the new location made stale.
void CDbText::Scale(double sx, double sy)
{
    m_loc = TPt<int>(RoundHalfAway(m_loc.x * sx), RoundHalfAway(m_loc.y * sy));
    SetHeight(static_cast<int>(std::lround(GetHeight() * sy)));
    SetTextWidth(static_cast<int>(std::lround(GetTextWidth() * sx)));
}

// The location is made relative to the centre first, then the transform built from centre and
// angle is applied.
void CDbText::Rotate(int angle, const TPt<int>& centre)
{
    const int before = GetRotation();
    Transform(CTransform::Translation(-centre.x, -centre.y));
    Transform(CTransform(centre, angle));
    int rotation = GetRotation();
    if (GetMirror()) {
        // The same formula as in Transform, taken from the rotation before the call so that the
        // angle counts once.
        long long r = static_cast<long long>(before) * 1000 - angle + 360000;
        if (r >= 360000)
            r -= 360000;
        rotation = static_cast<int>(r / 1000);
    }
    // Transform does not wrap unmirrored text: 350 turned by 20 arrives as 370 and is stored as
    // 10.
    if (rotation >= 360)
        rotation -= 360;
    SetRotation(rotation);
}

void CDbText::Mirror(const TPt<int>& axis)
{
    Transform(CTransform::Translation(-axis.x, -axis.y));
    Transform(CTransform(axis, 0, true, false));
}

// Area of the rendered outline, 0 when there is none. The sign of a polygon's area depends on its
// direction, hence the absolute value.
double CDbText::GetArea() const
{
    if (!EnsureItemGraphic() || !GetGraphic())
        return 0.0;
    std::unique_ptr<CZandroPolyList> polys(GetGraphic()->MakePolyList(&m_loc, true));
    return polys ? std::fabs(polys->Area()) : 0.0;
}

bool CDbText::ConvertTo(CLayer* layer, const TPt<int>& offset) { return NcItems().ConvertToNC(this, layer, offset); }

// --- the native record

namespace {

// A cursor over one line of a record. Each read skips blanks and moves on past what it took; the
// text is only viewed and must outlive the reader.
class CFieldReader {
public:
    explicit CFieldReader(std::string_view text) : m_text(text) {}
    void Blanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    bool Dec(long long& out)
    {
        Blanks();
        const char* b = m_text.data() + m_pos;
        const char* e = m_text.data() + m_text.size();
        // from_chars does not accept a leading plus sign.
        if (b < e && *b == '+')
            ++b;
        auto r = std::from_chars(b, e, out, 10);
        if (r.ec != std::errc())
            return false;
        m_pos = static_cast<size_t>(r.ptr - m_text.data());
        return true;
    }
    // 32-bit hexadecimal, two's complement (a leading minus negates, as a C scan does).
    bool Hex(int& out)
    {
        Blanks();
        const char* b = m_text.data() + m_pos;
        const char* e = m_text.data() + m_text.size();
        bool negative = false;
        if (b < e && (*b == '-' || *b == '+'))
            negative = *b++ == '-';
        // from_chars takes no 0x prefix either, so it is skipped by hand.
        if (e - b >= 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X'))
            b += 2;
        uint32_t v = 0;
        auto r = std::from_chars(b, e, v, 16);
        if (r.ec != std::errc())
            return false;
        m_pos = static_cast<size_t>(r.ptr - m_text.data());
        // Both fffffff6 and -a give -10.
        out = static_cast<int>(negative ? 0u - v : v);
        return true;
    }
    bool Int(int& out)
    {
        long long v = 0;
        // Parsed in 64 bits first, so a value too large for an int is rejected and not wrapped.
        if (!Dec(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    bool Short(int16_t& out)
    {
        long long v = 0;
        if (!Dec(v) || v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
            return false;
        out = static_cast<int16_t>(v);
        return true;
    }
    bool Real(double& out)
    {
        Blanks();
        const char* b = m_text.data() + m_pos;
        const char* e = m_text.data() + m_text.size();
        if (b < e && *b == '+')
            ++b;
        auto r = std::from_chars(b, e, out, std::chars_format::general);
        // from_chars also accepts inf and nan, which no field may hold.
        if (r.ec != std::errc() || !std::isfinite(out))
            return false;
        m_pos = static_cast<size_t>(r.ptr - m_text.data());
        return true;
    }
    // The text after an opening double quote up to the next one (or the end of the line).
    bool Quoted(std::string& out)
    {
        Blanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != '"')
            return false;
        const size_t start = m_pos + 1;
        size_t end = m_text.find('"', start);
        if (end == std::string_view::npos)
            end = m_text.size();
        out.assign(m_text.substr(start, end - start));
        while (!out.empty() && (out.back() == '\r' || out.back() == '\n'))
            out.pop_back();
        // Continues after the closing quote, or at the end when there is none.
        m_pos = end < m_text.size() ? end + 1 : end;
        return true;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// Negative values come out in two's complement, -1 as ffffffff, which the reader turns back.
std::string Hex(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(v));
    return buf;
}

std::string Real(double v)
{
    char buf[64];
    // Seventeen significant digits are enough to restore any double exactly.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

}  // namespace

// Coordinates, sizes, anchor and stroke width are hexadecimal, the other whole numbers decimal: a
// height of 255 is written ff, a rotation of 255 as 255.
std::string FormatTextRecord(const CDbText& item, int lineCount)
{
    const char* font = item.GetFont() ? StringPtr(item.GetFont()) : "";
    std::string out = std::to_string(lineCount);
    out += ' ' + Hex(item.GetLocation().x) + ' ' + Hex(item.GetLocation().y);
    out += ' ' + Hex(item.GetHeight()) + ' ' + Hex(item.GetTextWidth());
    out += ' ' + std::to_string(item.GetRotation()) + ' ' + std::to_string(item.GetSlant()) + ' ' +
        std::to_string(item.GetMirror());
    out += ' ' + Real(item.GetLineSpacing()) + ' ' + Real(item.GetCharSpacing());
    out += ' ' + Hex(item.GetTopAnchor() ? 1 : 0);
    out += ' ' + std::to_string(item.GetCharRotation()) + ' ' + std::to_string(item.GetFeedDirection());
    out += ' ' + Hex(item.GetCachedStrokeWidth()) + ' ' + std::to_string(item.GetFontKind());
    // A quote would end the name early: the name is written without one.
    std::string name = font ? font : "";
    std::erase(name, '"');
    std::erase(name, '\r');
    std::erase(name, '\n');
    out += " \"" + name + "\"";
    return out;
}

// Reads all fields before it touches the item, so a failure leaves the item as it was; the line
// count may already be changed.
bool ParseTextRecord(std::string_view line, CDbText& item, int& lineCount, bool odbImport, std::string& error)
{
    CFieldReader r(line);
    int x = 0, y = 0, height = 0, width = 0, rotation = 0, anchor = 0, stroke = 0, kind = 0;
    int16_t slant = 0, mirror = 0, charRotation = 0, feed = 0;
    double lspace = 1.0, cspace = 1.0;
    std::string font;
    if (!r.Int(lineCount) || !r.Hex(x) || !r.Hex(y) || !r.Hex(height) || !r.Hex(width) || !r.Int(rotation) ||
        !r.Short(slant) || !r.Short(mirror) || !r.Real(lspace) || !r.Real(cspace) || !r.Hex(anchor) ||
        !r.Short(charRotation) || !r.Short(feed) || !r.Hex(stroke) || !r.Int(kind)) {
        error = "Text record with a missing or bad field";
        return false;
    }
    // The count drives the caller's reading loop, so it is limited here.
    if (lineCount < 0 || lineCount > kMaxTextRecordLines) {
        error = "Text record with a bad line count";
        return false;
    }
    // A missing name is not an error.
    if (!r.Quoted(font))
        font.clear();
    // The name ends at a NUL, and the writer drops quotes and line ends: read it as it will be written.
    font.resize(std::strlen(font.c_str()));
    std::erase(font, '"');
    std::erase(font, '\r');
    std::erase(font, '\n');
    item.SetLocation(TPt<int>(x, y));
    item.SetHeight(height);
    item.SetTextWidth(width);
    item.SetRotation(rotation);
    item.SetSlant(slant);
    item.SetMirror(mirror);
    item.SetLineSpacing(lspace);
    item.SetCharSpacing(cspace);
    // Only the low 16 bits of the field count; an ODB import sets the flag whatever the field
    // says.
    item.SetTopAnchor(odbImport ? true : (anchor & 0xFFFF) != 0);
    item.SetCharRotation(charRotation);
    item.SetFeedDirection(feed);
    item.SetFontKind(kind);
    // No name is the default font, which is written back by its name.
    item.SetFont(StringId(font.empty() ? "Stroke-Standard" : font.c_str()));
    // This does not spare a render: the setters above dropped any outline, so EnsureGraphic
    // measures the aperture again.
    item.SetCachedStrokeWidth(stroke);
    return true;
}

// The header comes first in the output but is made last, because its count must match the lines
// really written.
std::string WriteTextItemRecord(const CDbText& item)
{
    std::string lines;
    int written = 0;
    for (std::string l : item.GetLines()) {
        // A line that is too long is left out whole, not cut, and is not counted.
        if (l.size() > kMaxTextLineWrite)
            continue;
        // No line break inside a record: readers take CR, LF and CR LF as line ends.
        std::erase(l, '\r');
        std::erase(l, '\n');
        lines += QuoteString(l) + "\r\n";
        ++written;
    }
    return FormatTextRecord(item, written) + "\r\n" + lines;
}

// Returns null only for a bad header. If the source runs out before the count is reached, the item
// keeps the lines read so far and no error is set.
std::unique_ptr<CDbText> ReadTextItemRecord(const tagITEMBASEREC& rec, int dcode, std::string_view headerLine,
                                            const std::function<bool(std::string&)>& nextLine, bool odbImport,
                                            std::string& error)
{
    auto item = std::make_unique<CDbText>(rec, dcode, TPt<int>(0, 0));
    int count = 0;
    if (!ParseTextRecord(headerLine, *item, count, odbImport, error))
        return nullptr;
    std::string line;
    for (int i = 0; i < count && nextLine && nextLine(line); ++i) {
        // The source may hand over lines with their line ends, which must go before the quotes are
        // stripped.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        item->AddLine(StripQuotes(line));
    }
    return item;
}
