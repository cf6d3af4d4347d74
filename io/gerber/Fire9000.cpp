/*
 * Turns the text of the header's comment blocks into layer settings, polygon D-code lists and
 * apertures. ReadFire9000Header is the entry: it gathers cleaned fragments in m_buffer until one
 * ends with a full stop, then passes the text to ReadParameters or ReadApertures according to
 * m_section. In the aperture section AddPrimitive adds shapes to m_graphic, and
 * DefineFire9000Aperture hands the finished graphic to the layer's aperture list and resets the
 * state. An aperture may therefore span several calls, and one object has to receive the blocks in
 * file order.
 */
#include "io/gerber/Fire9000.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "appsvc/ViewCoords.h"
#include "core/AsciiText.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// Configuration bit: every FIRE9000 aperture is a custom one.
constexpr std::uint32_t kFlagFire9000Customs = 0x200;

// "%-.20s%s": the first 20 characters and "..." when there are more.
std::string Shown(std::string_view text) { return std::string(text.substr(0, 20)) + (text.size() > 20 ? "..." : ""); }

// Finding one of these inside the collected text suggests that one comment block ran into the
// next. "G04" does not contain "G4", so both spellings are searched for.
bool HasStrayDelimiter(std::string_view buffer)
{
    return buffer.find('%') != std::string_view::npos || buffer.find("G04") != std::string_view::npos ||
        buffer.find("G4") != std::string_view::npos;
}

// Empty pieces are kept: "EOA." split at '.' gives "EOA" and "", so callers have to cope with an
// empty view. The pieces point into text, which must stay unchanged while they are in use.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Runs one step past the last character so that the final piece is pushed too; the size test
    // comes first, so text[i] is not read there.
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// A scanner over a primitive's text: literals and integers in order.
class CScan {
public:
    explicit CScan(std::string_view s) : m_s(s) {}
    // A mismatch leaves the position alone, so a caller can try an optional literal, as the POL
    // loop does with its comma. The position moves only past matched text and so never exceeds the
    // size, for which substr would throw.
    bool Lit(std::string_view lit)
    {
        if (m_s.substr(m_pos, lit.size()) != lit)
            return false;
        m_pos += lit.size();
        return true;
    }
    // from_chars accepts a minus sign but no plus, hence the skip. Values outside 32 bits are
    // refused. On failure the position stays where it was, though v may already have been
    // overwritten.
    bool Int(long long& v)
    {
        const char* first = m_s.data() + m_pos;
        if (m_pos < m_s.size() && m_s[m_pos] == '+')
            ++first;
        auto [end, ec] = std::from_chars(first, m_s.data() + m_s.size(), v);
        if (ec != std::errc() || v > INT32_MAX || v < INT32_MIN)
            return false;
        m_pos = static_cast<std::size_t>(end - m_s.data());
        return true;
    }
    bool AtEnd() const { return m_pos >= m_s.size(); }
    bool Peek(char c) const { return m_pos < m_s.size() && m_s[m_pos] == c; }

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
};

}  // namespace

CFire9000Header::CFire9000Header() { m_buffer.reserve(4096); }

// With a divisor of 1000, the 50 of "CIR,50,X0,Y0" reaches ToDbUnits as 0.05. The APR branch
// accepts only finite divisors above zero, so the division is always defined.
int CFire9000Header::Db(long long value) const
{
    return ToDbUnits(static_cast<double>(value) / m_divisor, false, kUnitMillimetre);
}

bool CFire9000Header::IsExposedPolygonDCode(int d) const
{
    return std::find(m_exposed.begin(), m_exposed.end(), d) != m_exposed.end();
}

bool CFire9000Header::IsInversePolygonDCode(int d) const
{
    return std::find(m_inverse.begin(), m_inverse.end(), d) != m_inverse.end();
}

// An opener is recognised only while m_section is -1, and the buffer is emptied after it, so the
// contents of a section are taken from the blocks that follow.
int CFire9000Header::ReadFire9000Header(CLayer& layer, tagFILEFORMAT& format, std::string_view fragmentIn, bool preview)
{
    // Whitespace goes first, inside values too, so a line break within a block cannot split a
    // token. The cast matters because isspace is undefined for negative characters.
    std::string fragment;
    fragment.reserve(fragmentIn.size());
    for (char c : fragmentIn)
        if (!std::isspace(static_cast<unsigned char>(c)))
            fragment += c;
    if (fragment.empty())
        return -2;
    if (fragment[0] == '%')
        fragment.erase(0, 1);
    while (!fragment.empty() && fragment.back() == '\n')
        fragment.pop_back();
    // A fragment of nothing but delimiters ends up empty here: it adds nothing and returns -1, not
    // -2.
    while (!fragment.empty() && fragment.back() == '%')
        fragment.pop_back();

    // Tested before appending, so m_buffer stays within the limit. The open section is given up,
    // and the next block has to start with an opener again.
    if (m_buffer.size() + fragment.size() > kMaxFire9000Header) {
        AddLogLine("Too much data in header: \"" + Shown(fragment) + "\"\n", LOG_ERROR);
        AddLogLine("Check for missing PAR, EOP, APR, EOA, % delimiters and/or terminators.\n", LOG_INFORMATION);
        m_buffer.clear();
        m_section = -1;
        return 1;
    }
    m_buffer += fragment;
    // Only the last character decides: "IMTP=POSITIVE;" waits for more, "EOP." is processed at
    // once, and the stop inside "FORM=2.4;" does not end the collecting.
    if (fragment.empty() || fragment.back() != '.')
        return -1;

    int errors = 0;
    if (m_section == -1) {
        if (m_buffer.starts_with("PAR.")) {
            m_section = 100;
            m_exposed.clear();
            m_inverse.clear();
            m_parSeen = true;
            m_buffer.clear();
            return 0;
        }
        if (m_buffer.starts_with("APR")) {
            // The missing block is only logged; the apertures are still read. m_parSeen is not set
            // back, so one PAR. block serves later APR blocks of the same object.
            if (!m_parSeen)
                AddLogLine("FIRE9000(AutoPlot) Parameter Data Block (PAR.) not found.\n", LOG_ERROR);
            m_section = 200;
            m_aperture = -1;
            m_graphic.Clear();
            m_graphic.width = m_graphic.height = 0;
            m_primitives = 0;
            // Set anew at each APR so that the divisor of an earlier block does not carry over.
            m_divisor = 1000;
            if (m_buffer.size() > 3 && m_buffer[3] == ',') {
                double d = 0;
                const char* first = m_buffer.data() + 4;
                // For "APR,1000000." the number starts at index 4. from_chars also accepts "inf"
                // and "nan", which the finite test below rejects.
                auto [end, ec] = std::from_chars(first, m_buffer.data() + m_buffer.size(), d);
                (void)end;
                if (ec == std::errc() && std::isfinite(d) && d > 0)
                    m_divisor = d;
                else
                    AddLogLine("FIRE9000 aperture unit \"" + Shown(m_buffer) +
                                   "\" is not a positive number; 1000 taken.\n",
                               LOG_WARNING);
            }
            if (CApertureList* list = layer.GetApertureList())
                list->ClearRenumbering();
            m_buffer.clear();
            return 0;
        }
        AddLogLine("Invalid data in header: \"" + Shown(HasStrayDelimiter(m_buffer) ? m_buffer : fragment) + "\"\n",
                   LOG_ERROR);
        AddLogLine("Check for missing PAR, APR, % delimiters, and/or terminators.\n", LOG_INFORMATION);
        m_section = -1;
        m_buffer.clear();
        return 1;
    }
    if (m_section == 100)
        ReadParameters(layer, format, preview, errors);
    else
        ReadApertures(layer, errors);
    // The text is used up whatever was found in it. m_section stays as it is unless EOP or EOA was
    // seen, so the next blocks continue the same section.
    m_buffer.clear();
    return errors;
}

// Pairs take effect in text order and a later one wins, so MRGE after IMTP decides the polarity.
// NEXT copies the polarity set so far and therefore has to follow both. Unknown keys are passed
// over.
void CFire9000Header::ReadParameters(CLayer& layer, tagFILEFORMAT& f, bool preview, int& errors)
{
    // The error is reported but parsing goes on, so the pairs that can still be read take effect.
    if (HasStrayDelimiter(m_buffer)) {
        AddLogLine("Invalid data in Parameter Data Block (PAR.): \"" + Shown(m_buffer) + "\"\n", LOG_ERROR);
        AddLogLine("Check for missing % delimiters and/or terminators.\n", LOG_INFORMATION);
        errors = 1;
    }
    for (std::string_view token : Split(m_buffer, ";")) {
        if (token.starts_with("EOP")) {
            m_section = -1;
            break;
        }
        const std::size_t eq = token.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = token.substr(0, eq);
        std::string_view value = token.substr(eq + 1);
        // Allows the doubled sign that the writer uses: NEXT=="L2.GBR" leaves the quoted name as
        // the value.
        if (value.starts_with("="))
            value.remove_prefix(1);
        // For the word-valued keys the first letter is enough: POSITIVE and PAINT both give
        // polarity 1, and any other value, an empty one included, gives 0.
        const char v0 = value.empty() ? '\0' : value[0];
        if (key == "MODE") {
            f.mode = v0 == 'A' ? kModeAbsolute : kModeIncremental;
        } else if (key == "UNIT") {
            f.metric = v0 == 'M' ? 1 : 0;
        } else if (key == "ZERO") {
            f.zeroSuppression = v0 == 'L' ? kZeroLeading : v0 == 'T' ? kZeroTrailing : kZeroNone;
        } else if (key == "FORM") {
            CScan s(value);
            long long m = 0, n = 0;
            // "2.4" sets two integer and four decimal digits. If either number is out of range,
            // both fields keep their old values.
            if (s.Int(m) && s.Lit(".") && s.Int(n)) {
                if (m < 0 || n < 0 || m > kMaxFormatDigits || n > kMaxFormatDigits)
                    AddLogLine("FIRE9000 FORM=" + std::string(value.substr(0, 20)) +
                                   " is outside 0-6 digits; ignored.\n",
                               LOG_WARNING);
                else
                    f.integerDigits = static_cast<int>(m), f.decimalDigits = static_cast<int>(n);
            }
        } else if (key == "IMTP" || key == "MRGE") {
            layer.Polarity = v0 == 'P' ? 1 : 0;
        } else if (key == "FSZE") {
            // Width and height are stored together or not at all, so "FSZE=12" without a comma
            // leaves the film box alone. NaN fails the comparison with zero; infinity needs the
            // separate test.
            double w = -1, h = -1;
            const char* end = value.data() + value.size();
            auto r1 = std::from_chars(value.data(), end, w);
            if (r1.ec == std::errc() && r1.ptr < end && *r1.ptr == ',') {
                auto r2 = std::from_chars(r1.ptr + 1, end, h);
                if (r2.ec == std::errc() && w >= 0 && h >= 0 && std::isfinite(w) && std::isfinite(h)) {
                    GetDesignEnv().FilmBox.Width = ToDbUnits(w, false, kUnitMillimetre);
                    GetDesignEnv().FilmBox.Height = ToDbUnits(h, false, kUnitMillimetre);
                }
            }
        } else if (key == "NEXT") {
            if (!preview)
                SetNextLayer(layer, std::string(value));
        } else if (key == "POEX" || key == "POIN") {
            std::vector<int>& list = key == "POEX" ? m_exposed : m_inverse;
            for (std::string_view item : Split(value, ",")) {
                CScan s(item);
                long long d = 0;
                if (!s.Int(d))
                    continue;
                // Repeated codes are not filtered out, so they count towards the limit as well.
                if (list.size() >= kMaxFire9000PolygonDcodes) {
                    AddLogLine("FIRE9000 " + std::string(key) + " holds more than 50 D-codes; D" + std::to_string(d) +
                                   " ignored.\n",
                               LOG_WARNING);
                    continue;
                }
                list.push_back(static_cast<int>(d));
            }
        }
    }
}

// Prepares the layer after this one to hold the named file as part of the same composite. The
// following slot is reused only when it is empty and has no file; otherwise a new layer is
// inserted there. A name that is empty or starts with '-' changes nothing.
void CFire9000Header::SetNextLayer(CLayer& layer, std::string value)
{
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    value.erase(std::remove(value.begin(), value.end(), '\''), value.end());
    if (value.empty() || value[0] == '-')
        return;
    CLayerTable* table = layer.GetOwner();
    if (!table)
        return;
    layer.Type = LT_COMPOSITE;
    GetDesignEnv().ViewComposites = 1;
    // The next layer copies this key, so a chain of NEXT entries ends up sharing the key of its
    // first layer.
    if (layer.Key < 0)
        layer.Key = layer.GetNumber();
    const int n = layer.GetNumber() + 1;
    CLayer* next = n < table->GetCount() ? table->GetLayer(n) : nullptr;
    // Reading the same header again finds the layer already in place. Without this test the
    // occupied slot would cause another insertion.
    if (next && next->File == value)
        return;
    if (!next || !next->File.empty() || !next->IsEmpty(true)) {
        next = table->InsertLayer(n, false);
        if (!next)
            return;
    }
    if (next->HasStorage())
        next->Clear(false);
    next->Type = layer.Type;
    next->Key = layer.Key;
    next->Polarity = layer.Polarity;
    next->Ftype = layer.Ftype;
    next->Side = layer.Side;
    next->Function = layer.Function;
    next->Visibility = layer.Visibility;
    // A descriptor of its own: the batch import tells its waiting layers apart by them.
    next->importFormat = layer.importFormat ? CloneReaderFormat(*layer.importFormat) : nullptr;
    next->importFlags = kLayerChained;
    next->loaded = 0;
    // Only the last dot cuts: "TOP.L2.GBR" is named "TOP.L2", and a name without a dot is used
    // whole.
    const std::size_t dot = value.rfind('.');
    next->SetLyrName((dot == std::string::npos ? value : value.substr(0, dot)).c_str());
    next->SetFile(value.c_str());
    if (!next->HasStorage())
        next->Init(false);
}

// "A10:CIR,50,X0,Y0." splits into "A10", "CIR,50,X0,Y0" and an empty piece. The full stop does not
// close the aperture; only the next A<n> or EOA does, so its primitives may go on in a later
// block.
void CFire9000Header::ReadApertures(CLayer& layer, int& errors)
{
    if (HasStrayDelimiter(m_buffer)) {
        AddLogLine("Invalid data in Aperture Definition Block (APR.): \"" + Shown(m_buffer) + "\"\n", LOG_ERROR);
        AddLogLine("Check for missing % delimiters and/or terminators.\n", LOG_INFORMATION);
        errors = 1;
    }
    for (std::string_view token : Split(m_buffer, ":;.")) {
        if (token.empty())
            continue;
        if (token == "EOA") {
            DefineFire9000Aperture(layer);
            m_section = -1;
            return;
        }
        // The digit test keeps an ARC primitive from being taken for an aperture number.
        if (token[0] == 'A' && token.size() > 1 && IsAsciiDigit(token[1])) {
            // The previous aperture has to be defined before m_aperture is overwritten. At the
            // first A<n> of a section there is none, and the call merely resets the state.
            DefineFire9000Aperture(layer);
            CScan s(token.substr(1));
            long long n = -1;
            // After a refused number the primitives that follow are still collected, but
            // DefineFire9000Aperture discards them because of the -1.
            m_aperture = s.Int(n) && n >= 0 && n < kDCodeCount ? static_cast<int>(n) : -1;
            if (m_aperture < 0)
                AddLogLine("FIRE9000 aperture \"" + Shown(token) + "\" is outside the D-code range; ignored.\n",
                           LOG_WARNING);
            continue;
        }
        AddPrimitive(token);
    }
}

// Turns one token into up to three primitives at the end of m_graphic. A malformed token returns
// before anything is appended, so it leaves the aperture's other primitives intact.
void CFire9000Header::AddPrimitive(std::string_view token)
{
    int exposure = 1;
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) {
        exposure = token[0] == '-' ? 0 : 1;
        token.remove_prefix(1);
    }
    if (token.size() < 3)
        return;
    const std::string_view name = token.substr(0, 3);
    CScan s(token.substr(3));
    long long a = 0, b = 0, c = 0, d = 0, e = 0, g = 0;
    std::unique_ptr<tagADPRIM> prims[3];
    int subtype = -1;
    auto line = [&](int width, int x1, int y1, int x2, int y2) {
        auto l = std::make_unique<tagADLINE>();
        l->exposure = exposure;
        l->width = width;
        l->x1 = x1, l->y1 = y1, l->x2 = x2, l->y2 = y2;
        return l;
    };
    auto circle = [&](int diameter, int x, int y) {
        auto ci = std::make_unique<tagADCIRCLE>();
        ci->exposure = exposure;
        ci->diameter = diameter;
        ci->x = x, ci->y = y;
        return ci;
    };
    if (name == "CIR") {
        if (!(s.Lit(",") && s.Int(a) && s.Lit(",X") && s.Int(b) && s.Lit(",Y") && s.Int(c)) || a <= 0)
            return;
        prims[0] = circle(Db(a), Db(b), Db(c));
        subtype = 0;
    } else if (name == "REC") {
        if (!(s.Lit(",") && s.Int(a) && s.Lit(",") && s.Int(b) && s.Lit(",X") && s.Int(c) && s.Lit(",Y") && s.Int(d)) ||
            a < 1 || b < 1)
            return;
        const int w = Db(a), h = Db(b), x = Db(c), y = Db(d);
        // A rectangle is a line along its longer side, as wide as the shorter one: 200 by 100
        // becomes a line of width 100 from x - 100 to x + 100.
        prims[0] = w < h ? line(w, x, y - h / 2, x, y + h / 2) : line(h, x - w / 2, y, x + w / 2, y);
        subtype = 1;
    } else if (name == "SQR") {
        if (!(s.Lit(",") && s.Int(a) && s.Lit(",X") && s.Int(b) && s.Lit(",Y") && s.Int(c)) || a < 1)
            return;
        const int side = Db(a), x = Db(b), y = Db(c);
        prims[0] = line(side, x - side / 2, y, x + side / 2, y);
        subtype = 2;
    } else if (name == "DIA") {
        if (!(s.Lit(",") && s.Int(a) && s.Lit(",X") && s.Int(b) && s.Lit(",Y") && s.Int(c)) || a < 1)
            return;
        // A square of side a / sqrt(2) has the diagonal a: a size of 1000 gives a side of 707. It
        // is built as a line as long as it is wide, then turned by 45 degrees.
        const int side = static_cast<int>(std::lround(Db(a) / std::sqrt(2.0)));
        const int x = Db(b), y = Db(c);
        double x1 = x - side / 2, y1 = y, x2 = x + side / 2, y2 = y;
        RotateVector(x1, y1, M_PI / 4);
        RotateVector(x2, y2, M_PI / 4);
        prims[0] = line(side, static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)),
                        static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
        subtype = 3;
    } else if (name == "LNE" || name == "REL") {
        if (!(s.Lit(",") && s.Int(a) && s.Lit(",X") && s.Int(b) && s.Lit(",Y") && s.Int(c) && s.Lit(",X") && s.Int(d) &&
              s.Lit(",Y") && s.Int(e)) ||
            a < 1)
            return;
        const int w = Db(a);
        prims[0] = line(w, Db(b), Db(c), Db(d), Db(e));
        // The caps follow the line directly, which is the order in which Fire9000PrimitiveLines
        // recognises a round-ended line.
        if (name == "REL") {
            prims[1] = circle(w, Db(b), Db(c));
            prims[2] = circle(w, Db(d), Db(e));
        }
        subtype = 4;
    } else if (name == "ARC" || name == "REA") {
        long long sweep = 1296000000LL;
        // Without a sweep field a token has five commas, with one it has six. The default divides
        // to 1296000000 / 360000 = 3600, a full circle in tenths of a degree.
        const std::size_t commas = std::count(token.begin(), token.end(), ',');
        bool ok = s.Lit(",") && s.Int(a);
        if (ok && commas >= 6)
            ok = s.Lit(",") && s.Int(sweep);
        ok = ok && s.Lit(",X") && s.Int(b) && s.Lit(",Y") && s.Int(c) && s.Lit(",X") && s.Int(d) && s.Lit(",Y") &&
            s.Int(g);
        if (!ok || a <= 0)
            return;
        auto arc = std::make_unique<tagADARC>();
        arc->exposure = exposure;
        arc->width = Db(a);
        arc->cx = Db(b), arc->cy = Db(c);
        const TPt<int> point(Db(d), Db(g));
        // The second point lies on the arc's centre line, so its distance from the centre is the
        // radius, and its direction gives the start angle.
        arc->radius = PointDistance(arc->cx, arc->cy, point.x, point.y);
        const TRct<int> square(arc->cx - arc->radius, arc->cy - arc->radius, arc->cx + arc->radius,
                               arc->cy + arc->radius);
        arc->startAngle = 3600 - RoundPadAngleOf(square, point);
        arc->sweep = static_cast<int>(sweep / 360000);
        TPt<int> start, end;
        RoundPadPointAt(square, arc->startAngle, start);
        RoundPadPointAt(square, arc->startAngle + arc->sweep, end);
        arc->sx = start.x, arc->sy = start.y, arc->ex = end.x, arc->ey = end.y;
        prims[0] = std::move(arc);
        subtype = name == "ARC" ? 6 : 7;
    } else if (name == "POL") {
        std::vector<ADPoint> pts;
        bool tooMany = false;
        // A point that does not parse ends the list, and the points read so far are kept. Exactly
        // 250 points are accepted; one more drops the whole polygon.
        while (!s.AtEnd()) {
            s.Lit(",");
            long long x = 0, y = 0;
            if (!(s.Lit("X") && s.Int(x) && s.Lit(",Y") && s.Int(y)))
                break;
            if (pts.size() >= kMaxFire9000PolygonPoints) {
                tooMany = true;
                break;
            }
            pts.push_back({Db(x), Db(y)});
        }
        if (tooMany) {
            AddLogLine("FIRE9000 polygon of aperture A" + std::to_string(m_aperture) +
                           " has more than 250 points; dropped.\n",
                       LOG_WARNING);
            return;
        }
        // A closing zero point ends the list.
        if (pts.size() > 1 && pts.back().x == 0 && pts.back().y == 0)
            pts.pop_back();
        if (pts.size() < 3)
            return;
        auto poly = std::make_unique<tagADPOLYGON>();
        poly->exposure = exposure;
        poly->pts = pts;
        // The outline is closed by repeating the first point, which n leaves out: a triangle
        // stores four points with n = 3.
        poly->pts.push_back(pts.front());
        poly->n = static_cast<int>(pts.size());
        prims[0] = std::move(poly);
        subtype = 8;
    } else {
        return;  // unknown names are ignored
    }
    for (auto& p : prims) {
        if (!p)
            continue;
        p->SetCode(static_cast<std::uint32_t>(subtype));
        p->GrowSize(m_graphic.width, m_graphic.height);
        // GrowSize comes first because release gives up the pointer. The append order is the
        // drawing order, which counts when clear primitives are mixed with dark ones.
        m_graphic.Append(p.release());
        ++m_primitives;
    }
    // m_primitives counts over the whole aperture, so a second primitive, or the caps of a REL,
    // removes the simple subtype.
    m_subtype = m_primitives == 1 ? subtype : -1;
}

// Runs when the next aperture begins and at EOA. Codes below 10, which Gerber does not use for
// apertures, are dropped, as are apertures without primitives; the state is reset in either case.
void CFire9000Header::DefineFire9000Aperture(CLayer& layer)
{
    CApertureList* list = layer.GetApertureList();
    if (m_aperture >= 10 && m_primitives > 0 && list) {
        int shape = ApShapeCustom;
        // A lone circle, rectangle, square or diamond gets a standard shape; anything else, such
        // as a single polygon, stays custom.
        if (!(GetEnvironment().Flags & kFlagFire9000Customs) && m_primitives == 1) {
            switch (m_subtype) {
            case 0:
                shape = ApShapeRound;
                break;
            case 1:
                shape = ApShapeRectangle;
                break;
            case 2:
                shape = ApShapeSquare;
                break;
            case 3:
                shape = ApShapeDiamond;
                break;
            default:
                break;
            }
        }
        list->DefineFromGerber(m_aperture, shape, "A" + std::to_string(m_aperture), m_graphic, true, false, false, 0);
    }
    m_graphic.Clear();
    m_graphic.width = m_graphic.height = 0;
    m_primitives = 0;
    m_subtype = -1;
    m_aperture = -1;
}
