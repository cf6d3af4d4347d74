/*
 * Reads compiled SHX fonts into a list of shape definitions and runs their byte codes as pen
 * movements, which come out as straight strokes in font units. Load hands the file image to Parse,
 * which fills the list that Find and FindByName search. A renderer keeps a reference to its font,
 * so the font must outlive it and must not be parsed again during a rendering. RenderText and
 * RenderShape clear the output and the pen state, then pass definitions to Interpret, which calls
 * itself for subshapes. Pen, scale and position stack are shared by these calls, so each shape
 * starts from what the previous one left.
 */
#include "io/dxf/read/ShxFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kShxPi = 3.14159265358979323846;

// Reads a little-endian value: the bytes 34 12 (hex) give 0x1234. There is no range check here, so
// the caller has to make sure that at + 1 lies inside the vector.
int ShxU16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

bool ShxStartsNoCase(const std::vector<std::uint8_t>& b, const char* word)
{
    std::size_t n = 0;
    for (; word[n]; ++n)
        if (n >= b.size() || std::tolower(b[n]) != std::tolower(static_cast<unsigned char>(word[n])))
            return false;
    return true;
}

// Splits a definition into its zero-terminated name and the shape bytes.
CShxFont::Definition ShxSplit(int code, const std::uint8_t* p, std::size_t size)
{
    // The bytes 41 00 10 00 (hex) give the name "A" and the shape bytes 10 00. Without a zero the
    // whole block becomes the name and no shape bytes remain.
    CShxFont::Definition d;
    d.code = code;
    std::size_t k = 0;
    while (k < size && p[k] != 0)
        ++k;
    d.name.assign(reinterpret_cast<const char*>(p), k);
    if (k < size)
        d.bytes.assign(p + k + 1, p + size);
    return d;
}

// Unit steps of the sixteen vector directions, counter-clockwise from the positive x axis. The
// larger component is 1, not the length of the step, so direction 2 with length 4 moves by (4, 4).
const double kShxDir[16][2] = {{1, 0},  {1, 0.5},  {1, 1},   {0.5, 1},   {0, 1},  {-0.5, 1}, {-1, 1}, {-1, 0.5},
                               {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};

// The byte length of a code at a position, 0 when it runs to the end of the definition.
std::size_t ShxCodeLength(const std::vector<std::uint8_t>& b, std::size_t at)
{
    const int c = b[at];
    switch (c) {
    case 3:
    case 4:
    case 7: return 2;
    case 8: return 3;
    case 10: return 3;
    case 11: return 6;
    case 12: return 4;
    case 9:
    case 13: {
        // Code 9 is followed by x, y pairs and code 13 by x, y, bulge triples. A zero x and y end
        // both lists, without a bulge byte after them: 9 1 2 0 0 has the length 5.
        const std::size_t pair = c == 9 ? 2 : 3;
        std::size_t k = at + 1;
        while (k + 1 < b.size()) {
            if (b[k] == 0 && b[k + 1] == 0)
                return k + 2 - at;
            k += pair;
        }
        // Without a terminator the list takes up the rest of the definition, so the entries
        // present are still drawn and the shape ends after them.
        return b.size() - at;
    }
    default: return 1;
    }
}

}  // namespace

bool CShxFont::Parse(const std::vector<std::uint8_t>& b, std::string* why)
{
    // The failures below leave through here, so a rejected image does not leave half a font
    // behind.
    const auto fail = [&](const char* text) {
        if (why)
            *why = text;
        m_definitions.clear();
        return false;
    };
    m_definitions.clear();
    if (b.size() < 22)
        return fail("file shorter than an SHX header");
    if (ShxStartsNoCase(b, "AutoCAD-86 unifont"))
        m_kind = Unifont;
    else if (ShxStartsNoCase(b, "AutoCAD-86 shapes"))
        m_kind = Shapes;
    else
        return fail("not an SHX font");
    std::size_t at = 0;
    // The signature text runs up to a byte 26; the binary part starts right after it.
    while (at < b.size() && b[at] != 26)
        ++at;
    if (at >= b.size())
        return fail("SHX signature has no end");
    ++at;
    if (m_kind == Unifont) {
        if (at + 2 > b.size())
            return fail("SHX unifont without entry count");
        const int n = ShxU16(b, at);
        at += 2;
        // In a unifont each definition follows directly on its own code and size, so a single
        // position walks through both.
        for (int k = 0; k < n; ++k) {
            if (at + 4 > b.size())
                return fail("SHX unifont entry past the end");
            const int code = ShxU16(b, at), size = ShxU16(b, at + 2);
            at += 4;
            if (at + static_cast<std::size_t>(size) > b.size())
                return fail("SHX unifont definition past the end");
            m_definitions.push_back(ShxSplit(code, b.data() + at, static_cast<std::size_t>(size)));
            at += static_cast<std::size_t>(size);
        }
        return true;
    }
    if (at + 6 > b.size())
        return fail("SHX shape font without its counts");
    const int n = ShxU16(b, at + 4);
    at += 6;
    if (at + static_cast<std::size_t>(n) * 4 > b.size())
        return fail("SHX shape index past the end");
    // A shape font has its whole index of 4-byte code and size entries first, then the definitions
    // in the same order. Hence two positions: at walks the index and body the data. With n = 3 the
    // first definition starts 12 bytes after the start of the index.
    std::size_t body = at + static_cast<std::size_t>(n) * 4;
    for (int k = 0; k < n; ++k) {
        const int code = ShxU16(b, at), size = ShxU16(b, at + 2);
        at += 4;
        if (body + static_cast<std::size_t>(size) > b.size())
            return fail("SHX shape definition past the end");
        m_definitions.push_back(ShxSplit(code, b.data() + body, static_cast<std::size_t>(size)));
        body += static_cast<std::size_t>(size);
    }
    return true;
}

bool CShxFont::Load(const std::string& path, std::string* why)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (why)
            *why = "cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> image;
    std::uint8_t chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        image.insert(image.end(), chunk, chunk + got);
        // Checked after each chunk, so an oversized file is given up soon after the limit instead
        // of being read whole into memory.
        if (image.size() > kMaxFileSize) {
            std::fclose(f);
            if (why)
                *why = "SHX file too large";
            return false;
        }
    }
    std::fclose(f);
    return Parse(image, why);
}

const CShxFont::Definition* CShxFont::Find(int code) const
{
    // RenderText asks for the signs of %%d, %%p and %%c as 256 to 258 in both kinds of font; a
    // unifont holds them under their Unicode numbers. If a code occurs twice, the first definition
    // wins. The pointer returned is valid until the font is parsed again.
    if (m_kind == Unifont)
        code = code == 256 ? 176 : code == 257 ? 177 : code == 258 ? 8709 : code;
    for (const Definition& d : m_definitions)
        if (d.code == code)
            return &d;
    return nullptr;
}

const CShxFont::Definition* CShxFont::FindByName(const std::string& name) const
{
    for (const Definition& d : m_definitions)
        if (d.name == name)
            return &d;
    return nullptr;
}

bool CShxFont::FontInfo(int& above, int& below, int& modes) const
{
    const Definition* d = nullptr;
    for (const Definition& e : m_definitions)
        if (e.code == 0) {
            d = &e;
            break;
        }
    // On false the three outputs keep their old values.
    if (!d || d->bytes.size() < (m_kind == Unifont ? 6u : 3u))
        return false;
    above = d->bytes[0], below = d->bytes[1], modes = d->bytes[2];
    return true;
}

// The step is clamped before it is turned into radians, so a step of 0 becomes 1 degree and ArcTo
// does not divide by zero.
CShxRenderer::CShxRenderer(const CShxFont& font, double chordDegrees, bool vertical)
    : m_font(font), m_chord(std::clamp(chordDegrees, 1.0, 90.0) * kShxPi / 180.0), m_vertical(vertical)
{
}

void CShxRenderer::Reset()
{
    // Runs once per rendering and not per character, because the pen position has to carry over
    // for the text to advance.
    m_pen = {0, 0};
    m_down = true;
    m_stack.clear();
    m_num = m_den = 1;
    m_steps = 0;
}

void CShxRenderer::Widen(const TPt<double>& p)
{
    // The box starts as the point (0, 0) of a fresh ShxStrokes, so it includes the origin.
    // Interpret passes in pen positions, also those reached with the pen up.
    m_out->minX = std::min(m_out->minX, p.x), m_out->maxX = std::max(m_out->maxX, p.x);
    m_out->minY = std::min(m_out->minY, p.y), m_out->maxY = std::max(m_out->maxY, p.y);
}

void CShxRenderer::Stroke(const TPt<double>& a, const TPt<double>& b)
{
    if (m_out->draws.size() >= kMaxStrokes) {
        m_out->tooManyStrokes = true;
        return;
    }
    m_out->draws.emplace_back(a, b);
}

void CShxRenderer::MoveBy(double dx, double dy)
{
    // Scaling happens here, so callers pass unscaled offsets: with m_num 3 and m_den 2 a dx of 4
    // moves the pen by 6.
    const TPt<double> to(m_pen.x + dx * m_num / m_den, m_pen.y + dy * m_num / m_den);
    if (m_down)
        Stroke(m_pen, to);
    m_pen = to;
}

void CShxRenderer::ArcTo(const TPt<double>& centre, double radius, double a0, double sweep, bool cw)
{
    // Rounding up keeps each chord within the step: a sweep of 100 degrees at a step of 15 gives 7
    // chords of about 14.3 degrees. The sweep is positive radians, with the direction in cw. The
    // first chord starts at the pen itself, so the arc joins the stroke before it.
    const int steps = std::clamp(static_cast<int>(std::ceil(sweep / m_chord)), 1, 5000);
    TPt<double> last = m_pen;
    for (int k = 1; k <= steps; ++k) {
        const double a = a0 + (cw ? -1 : 1) * sweep * k / steps;
        const TPt<double> p(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
        if (m_down)
            Stroke(last, p);
        last = p;
    }
    m_pen = last;
}

void CShxRenderer::Interpret(const CShxFont::Definition& d, int depth)
{
    const std::vector<std::uint8_t>& b = d.bytes;
    // Offsets and bulges are signed bytes: 0xFE counts as -2.
    const auto sb = [&](std::size_t k) { return static_cast<double>(static_cast<std::int8_t>(b[k])); };
    bool verticalOnly = false;
    for (std::size_t at = 0; at < b.size();) {
        const int c = b[at];
        const std::size_t len = ShxCodeLength(b, at);
        // A code whose operands would run past the end closes the shape, so the operand reads
        // below need no checks of their own.
        if (c == 0 || c == 15 || at + len > b.size())
            return;
        if (++m_steps > kMaxSteps) {
            m_out->tooManyStrokes = true;
            return;
        }
        // Code 14 applies to the one code after it. In horizontal text that code is passed over
        // together with its operands, which would otherwise be run as codes themselves.
        if (verticalOnly) {
            verticalOnly = false;
            if (!m_vertical) {
                at += len;
                continue;
            }
        }
        switch (c) {
        case 1: m_down = true; break;
        case 2: m_down = false; break;
        case 3:
        case 4:
            (c == 3 ? m_den : m_num) *= b[at + 1];
            // Numerator and denominator are kept apart so that matching factors cancel exactly:
            // code 3 with 3 gives 1/3, and a later code 4 with 3 makes both equal, which resets
            // them to 1. A zero factor resets the scale too, or MoveBy would divide by zero.
            if (m_num == 0 || m_den == 0 || m_num == m_den || !std::isfinite(m_num / m_den) || m_num > 1e12 ||
                m_den > 1e12)
                m_num = m_den = 1;
            break;
        case 5:
            // The stack holds four positions. A push beyond that is ignored, as is a pop from the
            // empty stack.
            if (m_stack.size() < 4)
                m_stack.push_back(m_pen);
            break;
        case 6:
            if (!m_stack.empty()) {
                m_pen = m_stack.back();
                m_stack.pop_back();
            }
            break;
        case 7:
            // The depth limit ends cycles that run through several shapes; a shape naming itself
            // is caught below by comparing definition pointers.
            if (depth >= kMaxSubshapeDepth) {
                m_out->depthCapped = true;
            } else if (const CShxFont::Definition* sub = m_font.Find(b[at + 1]); sub && sub != &d) {
                Interpret(*sub, depth + 1);
            } else if (sub) {
                m_out->depthCapped = true;  // a shape calling itself
            }
            break;
        case 8: MoveBy(sb(at + 1), sb(at + 2)); break;
        case 9:
        case 13: {
            const std::size_t pair = c == 9 ? 2 : 3;
            for (std::size_t k = at + 1; k + 1 < at + len; k += pair) {
                if (b[k] == 0 && b[k + 1] == 0)
                    break;
                if (c == 9) {
                    MoveBy(sb(k), sb(k + 1));
                } else if (k + 2 < at + len) {
                    // The bulge is the tangent of a quarter of the included angle, negative for
                    // clockwise. At scale 1 an offset of (2, 0) with the byte 127 gives a half
                    // circle of radius 1 around a point 1 to the right of the pen, passing below
                    // the chord. The chord cannot be zero, since a zero pair has already ended the
                    // loop.
                    const double bulge = sb(k + 2) / 127.0;
                    const double dx = sb(k) * m_num / m_den, dy = sb(k + 1) * m_num / m_den;
                    if (bulge == 0) {
                        MoveBy(sb(k), sb(k + 1));
                    } else {
                        const TPt<double> from = m_pen, to(m_pen.x + dx, m_pen.y + dy);
                        const double chord = std::hypot(dx, dy), include = 4 * std::atan(std::fabs(bulge));
                        const double radius = chord / 2 / std::sin(include / 2);
                        const double h = std::sqrt(std::max(0.0, radius * radius - chord * chord / 4));
                        const double mx = (from.x + to.x) / 2, my = (from.y + to.y) / 2;
                        const bool cw = bulge < 0;
                        // The centre lies left of the chord for a counter-clockwise arc under half a turn.
                        double side = (include < kShxPi ? 1 : -1) * (cw ? -1 : 1);
                        const TPt<double> centre(mx - dy / chord * h * side, my + dx / chord * h * side);
                        ArcTo(centre, radius, std::atan2(from.y - centre.y, from.x - centre.x), include, cw);
                        // Sets the end point from the offsets, so rounding in the arc's sines and
                        // cosines does not build up along the list.
                        m_pen = to;
                    }
                }
                Widen(m_pen);
            }
            break;
        }
        case 10:
        case 11: {
            const double radius =
                (c == 10 ? b[at + 1] : (b[at + 3] << 8 | b[at + 4])) * m_num / m_den;
            // The top bit means clockwise, the next three bits are the start octant and the low
            // three the number of octants, 0 standing for all eight. With code 10, 0x12 runs from
            // 45 degrees up to 135, and 0x92 from 45 clockwise to -45.
            const int oct = b[at + (c == 10 ? 2 : 5)];
            const bool cw = (oct & 0x80) != 0;
            const int sign = cw ? -1 : 1;
            const int start = (oct >> 4) & 7;
            int n = oct & 7;
            double startDeg = start * 45.0, endDeg;
            if (c == 10) {
                endDeg = (start + sign * (n == 0 ? 8 : n)) * 45.0;
            } else {
                // Both offsets count in 1/256 of an octant. A non-zero end offset means that the
                // last octant is only partly covered, so it is taken off the whole ones. With so
                // 128, eo 64 and the octant byte 0x23 the arc starts at 112.5 degrees, n drops
                // from 3 to 2, and the end is 180 + 11.25 = 191.25.
                const int so = b[at + 1], eo = b[at + 2];
                startDeg += sign * so * 45.0 / 256;
                if (eo != 0)
                    n = n == 0 ? 7 : n - 1;
                else if (n == 0)
                    n = 8;
                endDeg = (start + sign * n) * 45.0 + sign * eo * 45.0 / 256;
            }
            // Brings the sweep above 0 and up to 360, so that a full circle stays 360 and does not
            // collapse to nothing.
            double sweep = sign * (endDeg - startDeg);
            while (sweep <= 0)
                sweep += 360;
            while (sweep > 360)
                sweep -= 360;
            const double a0 = startDeg * kShxPi / 180;
            // The pen stands on the circle at the start angle, so the centre lies one radius back
            // from it.
            const TPt<double> centre(m_pen.x - radius * std::cos(a0), m_pen.y - radius * std::sin(a0));
            if (radius > 0)
                ArcTo(centre, radius, a0, sweep * kShxPi / 180, cw);
            break;
        }
        case 12: {
            const double bulge = sb(at + 3) / 127.0;
            const double dx = sb(at + 1) * m_num / m_den, dy = sb(at + 2) * m_num / m_den;
            const TPt<double> from = m_pen, to(m_pen.x + dx, m_pen.y + dy);
            const double chord = std::hypot(dx, dy);
            // The arc is built as for code 13, but here a zero offset can arrive and has to be
            // kept away from the divisions by chord.
            if (bulge == 0 || chord == 0) {
                MoveBy(sb(at + 1), sb(at + 2));
            } else {
                const double include = 4 * std::atan(std::fabs(bulge));
                const double radius = chord / 2 / std::sin(include / 2);
                const double h = std::sqrt(std::max(0.0, radius * radius - chord * chord / 4));
                const bool cw = bulge < 0;
                const double side = (include < kShxPi ? 1 : -1) * (cw ? -1 : 1);
                const TPt<double> centre((from.x + to.x) / 2 - dy / chord * h * side,
                                         (from.y + to.y) / 2 + dx / chord * h * side);
                ArcTo(centre, radius, std::atan2(from.y - centre.y, from.x - centre.x), include, cw);
                m_pen = to;
            }
            break;
        }
        case 14: verticalOnly = true; break;
        default:
            if (c >= 16) {
                // The high four bits are the length and the low four the direction: 0x41 moves by
                // (4, 2).
                const int length = c >> 4, dir = c & 15;
                MoveBy(kShxDir[dir][0] * length, kShxDir[dir][1] * length);
            }
            break;
        }
        Widen(m_pen);
        // This also catches a bound reached inside a subshape, so the calling levels stop one
        // after the other.
        if (m_out->tooManyStrokes)
            return;
        at += len;
    }
}

void CShxRenderer::Character(int code, bool over, bool under)
{
    const CShxFont::Definition* d = m_font.Find(code);
    // A character that the font lacks draws nothing and does not advance the pen.
    if (!d)
        return;
    const TPt<double> start = m_pen;
    Interpret(*d, 0);
    if (!over && !under)
        return;
    const double advance = m_pen.x - start.x;
    // The lines keep a tenth of the height as distance, at least 1: with m_above 21 and a start at
    // y = 0 the overline lies at 23 and the underline at -2.
    const int m = m_above < 20 ? 1 : m_above / 10;
    const TPt<double> end = m_pen;
    for (int k = 0; k < 2; ++k) {
        if (!(k == 0 ? over : under))
            continue;
        const double y = start.y + (k == 0 ? m_above + m : -m);
        Stroke(TPt<double>(start.x - 1, y), TPt<double>(start.x - 1 + advance, y));
    }
    m_pen = end;
}

bool CShxRenderer::RenderText(const std::string& text, ShxStrokes& out)
{
    m_out = &out;
    out = ShxStrokes();
    Reset();
    if (!m_font.FontInfo(m_above, m_below, m_modes))
        return false;
    bool over = false, under = false;
    for (std::size_t k = 0; k < text.size() && !out.tooManyStrokes;) {
        // A "%%" at the very end of the text has no control character after it and is drawn as two
        // percent signs.
        if (text.compare(k, 2, "%%") == 0 && k + 2 < text.size()) {
            const char c = text[k + 2];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                int code = 0, digits = 0;
                std::size_t j = k + 2;
                // At most three digits belong to the code: "%%1765" draws character 176 and then a
                // plain 5.
                for (; j < text.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(text[j])); ++j, ++digits)
                    code = code * 10 + (text[j] - '0');
                Character(code, over, under);
                k = j;
                continue;
            }
            const int lower = std::tolower(static_cast<unsigned char>(c));
            k += 3;
            switch (lower) {
            case '%': Character('%', over, under); break;
            case 'c': Character(258, over, under); break;
            case 'd': Character(256, over, under); break;
            case 'p': Character(257, over, under); break;
            case 'o': over = !over; break;
            case 'u': under = !under; break;
            default:
                // An unknown code draws as it stands.
                Character('%', over, under);
                Character('%', over, under);
                Character(static_cast<unsigned char>(c), over, under);
                break;
            }
            continue;
        }
        Character(static_cast<unsigned char>(text[k]), over, under);
        ++k;
    }
    out.pen = m_pen;
    return true;
}

bool CShxRenderer::RenderShape(const std::string& name, ShxStrokes& out)
{
    m_out = &out;
    out = ShxStrokes();
    Reset();
    // The result is not checked, because Interpret does not use these values and a shape can be
    // drawn without them.
    m_font.FontInfo(m_above, m_below, m_modes);
    const CShxFont::Definition* d = m_font.FindByName(name);
    if (!d)
        return false;
    Interpret(*d, 0);
    out.pen = m_pen;
    return true;
}
