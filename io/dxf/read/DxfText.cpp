// TEXT, ATTRIB, MTEXT and SHAPE entities stroked through their SHX fonts.
#include <algorithm>
#include <cmath>
#include <optional>
#include <strings.h>

#include "apertures/ApertureList.h"

#include "appsvc/Env.h"
#include "io/dxf/read/ImportDxf.h"
#include "io/dxf/read/ShxFont.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"

namespace {

constexpr double kTextPi = 3.14159265358979323846;

// The length is compared first, so the pointer arithmetic cannot start before the string.
bool TextEndsNoCase(const std::string& s, const char* tail)
{
    const std::size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

}  // namespace

// m_fontOfName holds plain pointers to fonts owned by m_fonts, so an entry must not be removed
// there while this map still names it. A failed search is remembered as null.
const CShxFont* CImportDXF::LoadFont(const CDXFStyleTableEntry& style)
{
    // Searched once per font name: a drawing of many texts in a missing font lists no folder again.
    if (const auto known = m_fontOfName.find(style.m_font); known != m_fontOfName.end())
        return known->second;
    const CShxFont* font = SearchFont(style);
    m_fontOfName.emplace(style.m_font, font);
    return font;
}

const CShxFont* CImportDXF::SearchFont(const CDXFStyleTableEntry& style)
{
    const std::string stored = ToDiskPath(style.m_font);
    const std::string folder = FolderOf(stored);
    // The name comes from the drawing: only a bare name is joined to a folder.
    std::string file = SafeBareName(NameOf(stored));
    if (file.empty())
        return nullptr;
    // The extension is added, not swapped: "romans" becomes "romans.shx" and "a.b" becomes
    // "a.b.shx".
    if (file.size() < 4 || !TextEndsNoCase(file, ".shx"))
        file += ".shx";
    const std::string fonts = JoinPath(ApplicationDataFolder(), "DXFFonts");
    // Order is priority: the settings' folder, the folder written in the drawing, the current
    // folder, then DXFFonts. The last entry substitutes txt.shx, so a style with a missing font
    // can still be drawn.
    const std::pair<std::string, std::string> places[] = {
        {m_settings.FontFolder, file}, {folder, file}, {CurrentFolder(), file}, {fonts, file}, {fonts, "txt.shx"}};
    for (const auto& [where, name] : places) {
        if (where.empty())
            continue;
        const std::optional<std::string> path = FindFileNoCase(where, name);
        if (!path)
            continue;
        // Keyed by the path found, so style names that lead to the same file share one font. A
        // refused file stays in the map as null: it is logged and loaded once, and the search goes
        // on to the next place.
        auto cached = m_fonts.find(*path);
        if (cached == m_fonts.end()) {
            auto font = std::make_unique<CShxFont>();
            std::string why;
            if (!font->Load(*path, &why)) {
                Log("SHX font refused: " + *path + ": " + why);
                font.reset();
            }
            cached = m_fonts.emplace(*path, std::move(font)).first;
        }
        if (cached->second)
            return cached->second.get();
    }
    return nullptr;
}

// The run's text aperture wins only when it is set (not negative) and defined in the design's
// list; otherwise the caller's D-code is kept.
int CImportDXF::TextDcode(int d) const
{
    CApertureList* aps = m_design.GetApertureList();
    return m_textDcode >= 0 && aps && aps->IsDefined(m_textDcode, true) ? m_textDcode : d;
}

// Takes strokes from font units to database units. With out given they are only collected; without
// it they go straight to the layer, and those added before a failure stay there.
bool CImportDXF::MapStrokes(const ShxStrokes& strokes, const TextFrame& f, int layer, int dcode,
                            std::vector<std::pair<TPt<int>, TPt<int>>>* out, int* measure)
{
    const double tanO = std::tan(f.oblique * kTextPi / 180);
    const double r = f.rotation * kTextPi / 180, cr = std::cos(r), sr = std::sin(r);
    // Drawing units per font unit: height 2.5 over 10 units above the baseline gives 0.25. The
    // divisor must not be 0, which both callers see to.
    const double scale = f.height / f.above;
    const auto map = [&](const TPt<double>& p, TPt<int>& q) {
        // Slant comes before the width factor, so the factor narrows the slant too; at 45 degrees
        // a point 10 up moves 10 to the right. Mirroring precedes rotation and so acts along the
        // text's own axes.
        double x = (p.x + p.y * tanO) * f.widthFactor, y = p.y;
        if (f.generation & 2)
            x = -x;
        if (f.generation & 4)
            y = -y;
        x *= scale, y *= scale;
        const double rx = x * cr - y * sr, ry = x * sr + y * cr;
        return DXFPointToDb(f.insert.x + rx, f.insert.y + ry, f.z, q);
    };
    for (const auto& [a, b] : strokes.draws) {
        TPt<int> qa, qb;
        if (!map(a, qa) || !map(b, qb))
            return false;
        if (out)
            out->emplace_back(qa, qb);
        else if (!AddStroke(layer, qa, qb, dcode))
            return false;
    }
    // The pen's end takes the same mapping as the strokes, so this x includes the insert point and
    // the rotation.
    if (measure) {
        TPt<int> q;
        if (!map(strokes.pen, q))
            return false;
        *measure = q.x;
    }
    return true;
}

// A text that cannot be drawn (unknown style, no font, no height) returns true and is skipped, so
// it does not end the import; false comes only from MapStrokes.
bool CImportDXF::RenderTextSpec(const DxfTextSpec& t, int layer, int dcode,
                                std::vector<std::pair<TPt<int>, TPt<int>>>* out, int* measure)
{
    const CDXFStyleTableEntry* style = m_reader.FindStyle(t.style);
    // A drawing may use STANDARD without defining it. The style made here passes to the reader,
    // which owns it from then on, so the pointer stays good after this call.
    if (!style && strcasecmp(t.style.c_str(), "STANDARD") == 0) {
        auto standard = std::make_unique<CDXFStyleTableEntry>();
        standard->m_name = "STANDARD";
        standard->m_widthFactor = 1.0;
        standard->m_font = "txt.shx";
        style = &m_reader.AddStyle(std::move(standard));
    }
    if (!style)
        return true;
    const CShxFont* font = LoadFont(*style);
    if (!font)
        return true;
    CShxRenderer renderer(*font, GetDesignEnv().SegmentArcs.ChordAngle, (style->m_flags & 4) != 0);
    ShxStrokes strokes;
    if (!renderer.RenderText(t.text, strokes))
        return true;
    // The insert succeeds once per key, so each message appears once per style; the prefix keeps
    // the different messages of one style apart.
    if (strokes.tooManyStrokes && m_fontLogged.insert("bound:" + style->m_name).second)
        Log("Text cut short: style " + style->m_name + " draws beyond the stroke bound");
    if (strokes.depthCapped && m_fontLogged.insert("depth:" + style->m_name).second)
        Log("Subshapes of style " + style->m_name + " nest deeper than 16 or call themselves");
    // This height is the divisor in MapStrokes, so zero has to be stopped here.
    if (renderer.Above() <= 0) {
        if (m_fontLogged.insert("above:" + style->m_name).second)
            Log("Font of style " + style->m_name + " has no height above the baseline; its texts are skipped");
        return true;
    }
    TextFrame frame;
    frame.height = t.height;
    // The factors multiply: 1.5 on the text and 0.8 on the style give 1.2. A style factor of
    // practically 0 counts as 1, as it would flatten the text to no width.
    frame.widthFactor = t.widthFactor * (std::fabs(style->m_widthFactor) > 1e-12 ? style->m_widthFactor : 1.0);
    frame.oblique = t.oblique;
    frame.rotation = t.rotation;
    frame.generation = t.generation | style->m_generation;
    frame.insert = t.insert;
    frame.above = renderer.Above();
    frame.z = t.z;
    return MapStrokes(strokes, frame, layer, dcode, out, measure);
}

bool CImportDXF::ConvertText(const DxfTextSpec& t, int layer, int dcode)
{
    return RenderTextSpec(t, layer, dcode, nullptr, nullptr);
}

// The entity gives a shape name but no font, so the styles with flag bit 1 are tried in table
// order and the first font that knows the name is used. When none does, the shape is skipped and
// the import goes on.
bool CImportDXF::ConvertShape(const CDXFShape& s, int layer, int dcode)
{
    for (const auto& style : m_reader.Styles()) {
        if (!(style->m_flags & 1))
            continue;
        const CShxFont* font = LoadFont(*style);
        if (!font || !font->FindByName(s.m_name))
            continue;
        CShxRenderer renderer(*font, GetDesignEnv().SegmentArcs.ChordAngle, (style->m_flags & 4) != 0);
        ShxStrokes strokes;
        renderer.RenderShape(s.m_name, strokes);
        TextFrame frame;
        frame.height = s.m_size;
        frame.widthFactor = s.m_xScale;
        frame.oblique = s.m_oblique;
        frame.rotation = s.m_rotation;
        frame.generation = style->m_generation;
        frame.insert = s.m_insert;
        // With 1 as the divisor the size is a plain factor: size 2 draws a stroke of 5 font units
        // 10 long.
        frame.above = 1;
        frame.z = s.m_extrusion.z;
        return MapStrokes(strokes, frame, layer, dcode, nullptr, nullptr);
    }
    return true;
}

namespace {

// The MTEXT string without its format codes; a code runs from a backslash to the next ";"
// when no other backslash comes first ("\P" and "\~" carry none).
std::string MTextPlain(const std::string& s)
{
    std::string out;
    for (std::size_t k = 0; k < s.size();) {
        if (s[k] == '\\') {
            // "\H2.5;Title\PBody" becomes "Title\PBody": the first code ends at its semicolon,
            // while "\P" finds none after it and is copied, for ConvertMText to split on.
            const std::size_t semi = s.find(';', k + 1), next = s.find('\\', k + 1);
            if (semi != std::string::npos && (next == std::string::npos || semi < next)) {
                // A stacked text keeps its content: "\S1^2;" becomes "1\P2", which puts the two
                // parts on separate lines.
                if (s.compare(k, 2, "\\S") == 0)
                    for (std::size_t j = k + 2; j < semi; ++j)
                        out += s[j] == '^' ? std::string("\\P") : std::string(1, s[j]);
                k = semi + 1;
                continue;
            }
        }
        out += s[k++];
    }
    return out;
}

}  // namespace

bool CImportDXF::ConvertMText(const CDXFMText& m, int layer, int dcode)
{
    if (!m_reader.FindStyle(m.m_style) && strcasecmp(m.m_style.c_str(), "STANDARD") != 0)
        return true;
    std::string text = m.m_text;
    if (!text.empty() && text.front() == '{')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '}')
        text.pop_back();
    text = MTextPlain(text);
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));

    // The base: the origin of the insert chain, with the run's own scale and offsets.
    TPt<int> base;
    // Must run before the settings are changed below, while the insert chain still applies; the
    // result is added to every stroke at the end.
    if (!DXFPointToDb(0, 0, m.m_extrusion.z, base))
        return false;
    // The pieces are laid out around 0,0 with offsets and transform off, so their coordinates are
    // pure distances that can be shifted and summed. Every way out from here has to pass
    // restore(), or the rest of the import would run with these values; that is why the loop
    // breaks on failure and does not return.
    const tagDXFIMPORT saved = m_settings;
    const bool savedTransform = m_transform;
    m_settings.Scale *= InsertScaleX();
    m_settings.OriginX = m_settings.OriginY = 0;
    m_transform = false;
    const auto restore = [&] {
        m_settings.Scale = saved.Scale;
        m_settings.OriginX = saved.OriginX;
        m_settings.OriginY = saved.OriginY;
        m_transform = savedTransform;
    };

    double rotation = 0;
    const double dx = m.m_direction.x, dy = m.m_direction.y;
    // atan2 keeps the quadrant: a text running to the left is turned half a turn.
    if (std::hypot(dx, dy) >= 1e-5)
        rotation = std::atan2(dy, dx) * 180 / kTextPi;
    const CDXFStyleTableEntry* style = m_reader.FindStyle(m.m_style);
    struct Line {
        std::vector<std::pair<TPt<int>, TPt<int>>> draws;
        int width = 0;
    };
    std::vector<Line> lines;
    int refWidth = 0;
    bool ok = DXFLengthToDb(m.m_refWidth, refWidth);
    bool paragraph = false;
    // Cuts the text into words that keep their trailing blanks, and at "\P": "one two\Pthree"
    // gives "one ", "two" and "three", with "three" forced onto a new line.
    for (std::size_t k = 0; ok && k < text.size();) {
        std::size_t end = text.find(' ', k);
        std::size_t after = end == std::string::npos ? text.size() : text.find_first_not_of(' ', end);
        if (after == std::string::npos)
            after = text.size();
        const std::size_t par = text.find("\\P", k);
        bool endsParagraph = false;
        std::string piece;
        if (par != std::string::npos && par < after) {
            piece = text.substr(k, par - k);
            k = par + 2;
            endsParagraph = true;
        } else {
            piece = text.substr(k, after - k);
            k = after;
        }
        DxfTextSpec spec;
        spec.text = piece;
        spec.style = m.m_style;
        spec.height = m.m_height;
        spec.rotation = rotation;
        spec.oblique = style ? style->m_oblique : 0;
        spec.z = m.m_extrusion.z;
        std::vector<std::pair<TPt<int>, TPt<int>>> draws;
        int width = 0;
        // Collects the strokes and the width without touching the layer, since the line a piece
        // belongs to is not known until it is measured.
        ok = RenderTextSpec(spec, layer, dcode, &draws, &width);
        if (!ok)
            break;
        // A reference width of 0 means no wrapping, and a line without strokes takes the next
        // piece whatever its width. Otherwise 2 percent of excess is allowed: at 1000, a line of
        // 600 takes a piece of 410 but not one of 430.
        const bool joins = !paragraph && !lines.empty() &&
                           (refWidth == 0 || lines.back().draws.empty() ||
                            lines.back().width + width <= 1.02 * refWidth);
        if (!joins)
            lines.emplace_back();
        Line& line = lines.back();
        for (auto& [a, b] : draws)
            line.draws.emplace_back(TPt<int>(a.x + line.width, a.y), TPt<int>(b.x + line.width, b.y));
        // Only after the shift above, which needs the width before this piece.
        line.width += width;
        paragraph = endsParagraph;
    }
    int pitch = 0, ix = 0, iy = 0;
    // Converted while the temporary scale is in force, so that pitch and insert point match the
    // strokes; hence before restore().
    ok = ok && DXFLengthToDb(m.m_height, pitch) && DXFLengthToDb(m.m_insert.x, ix) && DXFLengthToDb(m.m_insert.y, iy);
    restore();
    if (!ok)
        return false;
    const long long n = static_cast<long long>(lines.size());
    // Codes 1 to 9 become 0 to 8: the remainder by 3 picks left, centre or right, the quotient
    // top, middle or bottom. Code 5 becomes 4, centred both ways; a code outside the range counts
    // as top left.
    const int attach = m.m_attachment >= 1 && m.m_attachment <= 9 ? m.m_attachment - 1 : 0;
    for (long long i = 0; i < n; ++i) {
        const Line& line = lines[static_cast<std::size_t>(i)];
        const long long sx = attach % 3 == 0 ? 0 : attach % 3 == 1 ? -line.width / 2 : -line.width;
        // Gives the baseline of line i. With two lines and a pitch of 100, top attachment puts
        // them at -100 and -200, bottom attachment at 100 and 0.
        const long long sy = (attach / 3 == 0 ? 0 : attach / 3 == 1 ? n * pitch / 2 : n * pitch) - (i + 1) * pitch;
        for (const auto& [a, b] : line.draws) {
            // Summed in 64 bits so that a result too large for int is seen before the casts below;
            // it sets m_oversize and ends the conversion.
            const long long ax = a.x + sx + ix + base.x, ay = a.y + sy + iy + base.y;
            const long long bx = b.x + sx + ix + base.x, by = b.y + sy + iy + base.y;
            const auto inRange = [](long long v) { return v > -2147483647LL && v < 2147483647LL; };
            if (!inRange(ax) || !inRange(ay) || !inRange(bx) || !inRange(by)) {
                m_oversize = true;
                return false;
            }
            const TPt<int> pa(static_cast<int>(ax), static_cast<int>(ay)), pb(static_cast<int>(bx), static_cast<int>(by));
            Track(pa);
            Track(pb);
            if (!AddStroke(layer, pa, pb, dcode))
                return false;
        }
    }
    return true;
}
