// LTYPE table entries and their dash patterns laid along a segment.
#include <cmath>

#include "io/dxf/read/DxfReader.h"

namespace {

// Beyond this many dashes on one segment the rest is drawn solid.
constexpr long kMaxDashes = 1000000;

// The distance is not limited: from (0,0) toward (3,4) by 10 gives (6,8), beyond the target.
// Points that coincide have no direction, so p comes back unchanged.
TPt<double> MoveToward(const TPt<double>& p, const TPt<double>& to, double d)
{
    const double len = std::sqrt((to.x - p.x) * (to.x - p.x) + (to.y - p.y) * (to.y - p.y));
    if (len == 0)
        return p;
    return {p.x + (to.x - p.x) * d / len, p.y + (to.y - p.y) * d / len};
}

void RotateAbout(TPt<double>& p, const TPt<double>& m, double rho)
{
    const double c = std::cos(rho), s = std::sin(rho);
    // Both results are worked out before p is written, as each needs the old x and y.
    const double x = m.x + c * (p.x - m.x) + s * (p.y - m.y);
    const double y = m.y + c * (p.y - m.y) - s * (p.x - m.x);
    p = {x, y};
}

}  // namespace

bool CDXFReader::ReadLineTypeTable()
{
    int code = 0;
    for (;;) {
        if (!GetInt(code))
            return false;
        // A 0 either ends the table or opens an entry. For an entry its first code is read here
        // and handed on, since ReadLineType does not begin by reading one.
        if (code == 0) {
            std::string value;
            if (!GetLine(&value))
                return false;
            if (value == "ENDTAB")
                return true;
            if (!GetInt(code))
                return false;
        }
        auto type = std::make_unique<CDXFLineType>();
        // The result is not looked at: the entry is kept with what it got, and input that has
        // ended is noticed by the next GetInt.
        ReadLineType(*type, code);
        m_lineTypes.push_back(std::move(type));
    }
}

bool CDXFReader::ReadLineType(CDXFLineType& t, int code)
{
    bool first = true;
    for (;;) {
        // The first code came from the caller, so reading starts with the second pass.
        if (!first && !GetInt(code))
            return true;
        first = false;
        if (code == 0) {
            // Left for ReadLineTypeTable, which needs the 0 to see the next entry or the end of
            // the table.
            UngetLine();
            return true;
        }
        bool ok = true;
        switch (code) {
        case 2: ok = GetLine(&t.m_name); break;
        case 5: ok = GetLine(&t.m_handle); break;
        case 102: ok = GetLine(&t.m_appGroup); break;
        case 330: ok = GetLine(&t.m_owner); break;
        case 360: ok = GetLine(&t.m_hardOwner); break;
        case 100: case 1000: case 1001: case 1070: ok = GetLine(&t.m_subclass); break;
        case 3: ok = GetLine(&t.m_description); break;
        case 40: ok = GetDouble(t.m_patternLength); break;
        case 70: ok = GetInt(t.m_flags); break;
        case 72: ok = GetInt(t.m_alignment); break;
        case 73: ok = GetInt(t.m_elementCount); break;
        case 49: case 74: case 75: case 340: case 46: case 50: case 44: case 45: case 9: {
            // Goes back so that ReadLineElement meets the element's first code itself.
            UngetLine();
            CDXFLineElement e;
            ok = ReadLineElement(e);
            t.m_elements.push_back(e);
            break;
        }
        default: ok = GetLine();
        }
        if (!ok)
            return false;
    }
}

bool CDXFReader::ReadLineElement(CDXFLineElement& e)
{
    int code = 0;
    bool haveLength = false;
    while (GetInt(code)) {
        bool ok = true;
        switch (code) {
        case 49:
            // A second 49 belongs to the next element. The codes 49 0.5, 74 0, 49 -0.25, 74 0 thus
            // give two elements, with lengths 0.5 and -0.25.
            if (haveLength) {
                UngetLine();
                return true;
            }
            haveLength = true;
            ok = GetDouble(e.m_length);
            break;
        case 74: ok = GetInt(e.m_complex); break;
        case 75: ok = GetInt(e.m_shape); break;
        case 340: ok = GetLine(&e.m_style); break;
        case 46: ok = GetDouble(e.m_scale); break;
        case 50: ok = GetDouble(e.m_rotation); break;
        case 44: ok = GetDouble(e.m_xOffset); break;
        case 45: ok = GetDouble(e.m_yOffset); break;
        case 9: ok = GetLine(&e.m_text); break;
        default:
            UngetLine();
            return true;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool CDXFLineType::DrawSegment(IDxfConversion& conv, int layer, const TPt<double>& from, const TPt<double>& to,
                               double z, int dcode) const
{
    const double length = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
    double r = length;
    TPt<double> c = from;
    // Tested before the length, so without a pattern even a segment of no length goes to AddDraw.
    if (m_elementCount == 0)
        return conv.AddDraw(layer, from, to, z, dcode);
    if (!(length > 0))
        return true;
    // The declared count may differ from the elements read; the smaller one holds. A negative
    // count uses none, which leaves total at 0 and draws the segment solid.
    const std::size_t used =
        m_elementCount < 0 ? 0 : std::min(m_elements.size(), static_cast<std::size_t>(m_elementCount));
    double total = 0;
    // Gaps have negative lengths, so without fabs a dash and a gap could cancel out.
    for (std::size_t i = 0; i < used; ++i)
        total += std::fabs(m_elements[i].m_length);
    // A pattern that never shortens the rest would repeat for ever.
    if (!(total > 0) || !std::isfinite(total)) {
        conv.Log("Line type \"" + m_name + "\" has a pattern of no length; drawn solid");
        return conv.AddDraw(layer, from, to, z, dcode);
    }
    long dashes = 0;
    // r is what is left and c where the pen stands; DrawDash moves both. On a length of 2, a dash
    // of 0.5 and a gap of 0.25 draw 0 to 0.5, 0.75 to 1.25 and 1.5 to 2, where r reaches 0.
    while (r > 0) {
        for (std::size_t i = 0; i < used; ++i) {
            if (r <= 0)
                return true;
            // Gaps count as well as dashes.
            if (++dashes > kMaxDashes) {
                conv.Log("Line type \"" + m_name + "\": too many dashes on one segment; the rest drawn solid");
                return conv.AddDraw(layer, c, to, z, dcode);
            }
            if (!m_elements[i].DrawDash(conv, layer, to, z, dcode, c, r))
                return false;
        }
    }
    return true;
}

bool CDXFLineElement::DrawDash(IDxfConversion& conv, int layer, const TPt<double>& to, double z, int dcode,
                               TPt<double>& c, double& r) const
{
    const double len = m_length;
    // A gap draws nothing. It may pass the end of the segment; r then falls below 0 and the caller
    // stops.
    if (len < 0) {
        c = MoveToward(c, to, -len);
        r += len;
        return true;
    }
    // The last dash is cut at the end of the segment. A length of 0 gives a dot and leaves r
    // unchanged; the caller's test of the total makes sure another element shortens it.
    TPt<double> e = MoveToward(c, to, len > r ? r : len);
    if (m_rotation != 0) {
        double rho = m_rotation;
        if (!(m_complex & 1))
            rho += to.x == c.x ? 1.570796326794895 : std::atan((to.y - c.y) / (to.x - c.x));
        const TPt<double> m = MoveToward(c, to, len / 2);
        RotateAbout(c, m, rho);
        RotateAbout(e, m, rho);
    }
    if (!conv.AddDraw(layer, c, e, z, dcode))
        return false;
    c = e;
    r -= len;
    return true;
}
