/*
 * Turns the symbol names of an ODB job into apertures for the database. CreateSymbol reads a name
 * and returns the aperture already registered under it, or matches the name against a table of
 * patterns and builds one primitive from its numbers. A name that fits no pattern, or fails to
 * build, is read as a features file whose pads, lines, arcs, surfaces and texts become children of
 * one shape; if that cannot be read, a drawn placeholder stands in. New objects are handed to the
 * manager through Keep, while the expression, flag, counters and loading stack are session state
 * shared by nested loads.
 */
#include "libs/odb/OdbSymbols.h"
#include "libs/odb/OdbText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/Log.h"
#include "core/Session.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbProps.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/PropNumbers.h"

namespace quenby {

namespace {

// Plain globals, unlike the session values below. The setters at the end overwrite them, and null
// means no callback is installed.
OdbCreateGraphicCallback g_createGraphic = nullptr;
OdbPolyOrderCallback g_polyOrder = nullptr;

// The parameter expression and the user-symbol flag live for the run.
SymbolExpression& Expression()
{
    static CSessionValue<SymbolExpression> v(SessionTier::Domain, "odb.symbolExpression");
    return *v;
}
bool& UserSymbolFlag()
{
    static CSessionValue<bool> v(SessionTier::Domain, "odb.userSymbolFlag", false);
    return *v;
}
// Supplies the number in the "Line_" names of polygons made from line and arc features.
CSessionCounter& LineCounter()
{
    static CSessionCounter c(SessionTier::Domain, "odb.symbolLines", 0);
    return c;
}
// Supplies the number shared by the names of all polygons in one placeholder.
CSessionCounter& PlaceholderCounter()
{
    static CSessionCounter c(SessionTier::Domain, "odb.placeholders", 1);
    return c;
}
// The user symbols being loaded, innermost last: a symbol that names one of them is not read again.
std::vector<STRID>& Loading()
{
    static CSessionValue<std::vector<STRID>> v(SessionTier::Domain, "odb.symbolsLoading");
    return *v;
}
// Limit on symbols being read at once: with 32 names on the loading stack, the next one becomes a
// placeholder.
constexpr std::size_t MAX_NESTING = 32;

// Aperture kinds 1 (primitive), 2 (being built) and 3 (shape) as the database's types.
void SetKind(pxdb::CAperture* a, int kind)
{
    // Kinds other than 2 and 3 fall through to the standard type.
    const int type = kind == 3 ? pxdb::CAperture::AT_BLOCK
        : kind == 2            ? pxdb::CAperture::AT_MACRO
                               : pxdb::CAperture::AT_STANDARD;
    SetNumProp(a, 10, type);
}

// The shape codes readers use (0 round ... 14 custom) as the database's primitive shapes.
int DbShape(int code)
{
    using P = pxdb::CPrimitive;
    // Indexed by the code itself, so the order matters. Codes 1 and 2 share the rectangle and 3
    // and 11 the oval; a square differs from a rectangle just by its equal sides.
    static const int map[] = {P::PS_CIRCLE,   P::PS_RECTANGLE, P::PS_RECTANGLE, P::PS_OVAL,    P::PS_OCTAGON,
                              P::PS_THERMAL,  P::PS_DONUT,     P::PS_DIAMOND,   P::PS_HEXAGON, P::PS_BUTTERFLY,
                              P::PS_TRIANGLE, P::PS_OVAL,      P::PS_MOIRE,     P::PS_ELLIPSE, P::PS_GRAPHIC};
    return code >= 0 && code <= 14 ? map[code] : P::PS_NONE;
}

// One accepted spelling of a standard symbol name. Each # in the text stands for a number, and
// other characters must match exactly, case included.
struct Pattern {
    const char* text;
    int type;
};
// Spellings with optional trailing numbers share a type, and the parameter count tells them apart:
// "rect10x20xr5" is type 3 with 3 parameters, "rect10x20xr5x13" is type 3 with 4. Whole names are
// matched, so no name fits two rows and the order of rows does not matter. A new type also needs
// its cases in both switches of BuildStandardSymbol.
const Pattern kPatterns[] = {
    {"r#", 1},
    {"s#", 2},
    {"rect#x#xr#x#", 3},
    {"rect#x#xr#", 3},
    {"rect#x#xc#x#", 4},
    {"rect#x#xc#", 4},
    {"rect#x#", 5},
    {"oval#x#", 6},
    {"di#x#", 7},
    {"oct#x#x#", 8},
    {"donut_r#x#", 9},
    {"donut_s#x#xr#x#", 10},
    {"donut_s#x#xr#", 10},
    {"donut_s#x#", 10},
    {"donut_sr#x#", 11},
    {"donut_rc#x#x#xr#x#", 12},
    {"donut_rc#x#x#xr#", 12},
    {"donut_o#x#x#", 13},
    {"hex_l#x#x#", 14},
    {"hex_s#x#x#", 15},
    {"bfr#", 16},
    {"bfs#", 17},
    {"tri#x#", 18},
    {"oval_h#x#", 19},
    {"thr#x#x#x#x#", 20},
    {"ths#x#x#x#x#", 21},
    {"s_ths#x#x#x#x#xr#x#", 22},
    {"s_ths#x#x#x#x#xr#", 22},
    {"s_ths#x#x#x#x#", 22},
    {"s_tho#x#x#x#x#", 23},
    {"sr_ths#x#x#x#x#", 24},
    {"rc_ths#x#x#x#x#x#xr#x#", 25},
    {"rc_ths#x#x#x#x#x#xr#", 25},
    {"rc_ths#x#x#x#x#x#", 25},
    {"rc_tho#x#x#x#x#x#", 26},
    {"o_ths#x#x#x#x#x#xr#x#", 27},
    {"o_ths#x#x#x#x#x#xr#", 27},
    {"o_ths#x#x#x#x#x#", 27},
    {"el#x#", 28},
    {"moire#x#x#x#x#x#", 29},
    {"hole#x#x#x#", 30},
    {"null#", 31},
    {"null", 31},
};

// A minus sign or exponent may occur inside a number but not begin one, so "r-5" matches no
// pattern.
bool NumberStart(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool NumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'E' || c == 'e'; }

// Walks pattern and name side by side. Numbers are stored from params[1] on, leaving params[0]
// unused, so the array needs ten elements for the nine numbers allowed. On failure params and
// count may be partly filled; MatchStandardSymbol hands in fresh ones for each pattern for that
// reason.
bool MatchPattern(const char* pat, const std::string& name, double* params, int& count)
{
    std::size_t i = 0;
    count = 0;
    for (const char* p = pat; *p; ++p) {
        if (*p == '#') {
            if (i >= name.size() || !NumberStart(name[i]))
                return false;
            std::size_t j = i;
            while (j < name.size() && NumberChar(name[j]))
                ++j;
            // The longest prefix that converts; the rest of the run must then match the pattern.
            double v = 0;
            // from_chars ignores the locale, so the decimal separator is a dot everywhere. The run
            // ends at the first character that cannot belong to a number, such as the x in
            // "rect10x20".
            auto r = std::from_chars(name.data() + i, name.data() + j, v, std::chars_format::general);
            // A run that begins with a dot and did not convert gets a second try with a 0 in
            // front.
            if (r.ec != std::errc() && name[i] == '.') {
                const std::string t = "0" + name.substr(i, j - i);
                auto r2 = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
                if (r2.ec != std::errc())
                    return false;
                // strtod reads what from_chars does with a leading 0.
                if (r2.ptr != t.data() + t.size())
                    return false;
            } else if (r.ec != std::errc() || r.ptr != name.data() + j || !std::isfinite(v)) {
                // The run must convert to its last character and be finite: "r1-2" converts just
                // the 1 and is refused.
                return false;
            }
            if (count >= 9)
                return false;
            // The increment comes first, which makes the numbering start at 1.
            params[++count] = v;
            i = j;
        } else {
            if (i >= name.size() || name[i] != *p)
                return false;
            ++i;
        }
    }
    // Leftover characters refuse the name; this keeps "rect10x20xr5" from matching "rect#x#".
    return i == name.size();
}

// Scales a length from a symbol name to database units: 100 per unit when metric, 2540 otherwise.
// "r10" thus gives a diameter of 1000 or 25400. A result that does not fit an int is clamped to
// the limit on the side of its sign.
int Convert(double p, bool metric)
{
    int out = 0;
    if (!RoundToInt(p * (metric ? 100.0 : 2540.0), out))
        return p < 0 ? INT_MIN : INT_MAX;
    return out;
}

// For parameters that are not lengths, such as counts and angles: cuts off the fraction without
// scaling. Values that are not finite or lie beyond 2.0e9 become 0, because casting a double that
// does not fit an int is undefined.
int Int(double p)
{
    if (!std::isfinite(p) || std::fabs(p) > 2.0e9)
        return 0;
    return (int)p;
}

// Returns one shared context per combination of width, height and end cap, creating it on first
// use. Sharing matters to DrawingContext, which compares line contexts by address.
pxdb::CLineContext* LineContext(COdbManager& m, int width, int height, int endCap)
{
    for (pxdb::CLineContext* c : m.lineContexts)
        if (c->GetWidth() == width && c->GetHeight() == height && c->GetEndCap() == endCap)
            return c;
    // With no domain to generate a name, contexts take the plain name "Line".
    STRID name = m.GetDomain() ? m.GetDomain()->GenerateName("Line") : StringId("Line");
    auto* c = m.Keep(new pxdb::CLineContext(name));
    SetNumProp(c, 202, width);
    SetNumProp(c, 72, height);
    SetNumProp(c, 52, endCap);
    m.lineContexts.push_back(c);
    return c;
}

// Finds or creates the context for this pair, compared by address. A null fill is a key of its
// own, so outlines and filled surfaces get different contexts.
pxdb::CContext* DrawingContext(COdbManager& m, const pxdb::CLineContext* line, const pxdb::CFillContext* fill)
{
    for (pxdb::CContext* c : m.drawingContexts)
        if (c->GetLineContext() == line && c->GetFillContext() == fill)
            return c;
    auto* c = m.Keep(new pxdb::CContext(1u << 30, line, fill, nullptr));
    m.drawingContexts.push_back(c);
    return c;
}

// Keeps a copy with everything it holds (corners, the children of shapes).
pxdb::CDbBase* KeepTree(COdbManager& m, pxdb::CDbBase* obj)
{
    // Null passes through, so the result of a copy can be handed in directly and tested
    // afterwards.
    if (!obj)
        return nullptr;
    m.Keep(obj);
    if (obj->GetClass() == pxdb::DBC_POLYGON) {
        for (auto c = static_cast<pxdb::CPolygon*>(obj)->GetFirstCrn(); c; ++c)
            m.Keep(*c);
    } else if (obj->GetClass() == pxdb::DBC_SHAPE) {
        // Children may be shapes or polygons themselves, hence the recursion.
        for (auto c = static_cast<pxdb::CShape*>(obj)->GetFirstChild(); c; ++c)
            KeepTree(m, *c);
    }
    return obj;
}

// For an arc, the corner holds the centre point and stands between the corners for the start and
// the end.
pxdb::CPolyCrn* Corner(COdbManager& m, const TPt<int>& p, bool arc = false, bool cw = false)
{
    return m.Keep(new pxdb::CPolyCrn(p, arc, cw));
}

}  // namespace

OdbCreateGraphicCallback GetCreateGraphicCallback() { return g_createGraphic; }
OdbPolyOrderCallback GetPolyOrderCallback() { return g_polyOrder; }

// Fills type, count and params from e.name and leaves e.metric alone. When no pattern fits, type
// and count are 0 but params keep their earlier values, so check the result before reading them.
bool MatchStandardSymbol(SymbolExpression& e)
{
    e.type = 0;
    e.count = 0;
    for (const Pattern& p : kPatterns) {
        double params[10] = {};
        int count = 0;
        if (MatchPattern(p.text, e.name, params, count)) {
            e.type = p.type;
            e.count = count;
            std::memcpy(e.params, params, sizeof params);
            return true;
        }
    }
    return false;
}

// Builds the primitive for a matched expression and attaches it to the aperture, which the caller
// still owns. On false the aperture has no entity and nothing was handed to Keep, so the caller
// may delete it.
bool BuildStandardSymbol(COdbFeatureParser& parser, const SymbolExpression& e, pxdb::CAperture* aperture)
{
    COdbManager& m = *parser.GetManager();
    pxdb::CApMacro::SetArcCW(true);
    if (e.count > 9)
        TRELIS_LOG_ASSUME();
    // Type 0 is what MatchStandardSymbol leaves for an unknown name.
    if (e.type < 1 || e.type > 31)
        return false;
    const int n = e.count;
    // Length of parameter i in database units, or 0 when the name gave fewer numbers.
    auto P = [&](int i) { return Convert(i <= n ? e.params[i] : 0, e.metric); };
    auto fail = [&](const char* msg) {
        parser.ShowError(msg, false);
        return false;
    };
    // These types are drawn through the graphic callback when the user-symbol flag is set; the
    // types listed here stay plain primitives in either case.
    const bool callbackType = !(e.type == 1 || e.type == 2 || e.type == 5 || e.type == 6 || e.type == 28 ||
                                e.type == 7 || e.type == 30 || e.type == 31);
    // Check first: a failed check builds nothing.
    switch (e.type) {
    // Counts produced by kPatterns pass these checks; they guard expressions filled in some other
    // way, since the code below reads params by fixed index.
    case 1:
        if (n != 1)
            return fail("Expecting 1 parameter for round symbol.");
        break;
    case 2:
        if (n != 1)
            return fail("Expecting 1 parameter for square symbol.");
        break;
    case 3:
    case 4:
        if (n < 3)
            return fail("Expecting at least 3 parameters for rect round/chamfer symbol.");
        break;
    case 5:
        if (n != 2)
            return fail("Expecting 2 parameters for rect symbol.");
        break;
    case 6:
    case 28:
        if (n != 2)
            return fail("Expecting 2 parameters for ellipsis/oblong symbol.");
        break;
    case 7:
        if (n != 2)
            return fail("Expecting 2 parameters for diamond symbol.");
        break;
    case 8:
    case 14:
    case 15:
        if (n != 3)
            return fail("Expecting 3 parameters for octagon/hexagon symbol.");
        break;
    case 9:
    case 10:
    case 11:
        if (n < 2)
            return fail("Expecting at least 2 parameters for round/square donut symbol.");
        break;
    case 12:
    case 13:
        if (n < 3)
            return fail("Expecting at least 3 parameters for rect/oval donut symbol.");
        break;
    case 16:
    case 17:
        if (n != 1)
            return fail("Expecting 1 parameter for round/square butterfly symbol.");
        break;
    case 18:
        if (n != 2)
            return fail("Expecting 2 parameters for triangle symbol.");
        break;
    case 19:
        if (n != 2)
            return fail("Expecting 2 parameters for half oval symbol.");
        break;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
        if (n < 5)
            return fail("Expecting at least 5 parameters for rd/sq thermal symbol.");
        break;
    case 25:
    case 26:
    case 27:
        if (n < 6)
            return fail("Expecting at least 6 parameters for rect/oval thermal symbol.");
        break;
    case 29:
        if (n != 6)
            return fail("Expecting 6 parameters for moire symbol.");
        break;
    case 30:
        if (n != 4)
            return fail("Expecting 4 parameters for hole symbol.");
        break;
    case 31:
        if (n > 1)
            return fail("Expecting 0 or 1 parameters for the null symbol.");
        break;
    }
    const bool inUser = UserSymbolFlag();
    // With the callback in use the name goes to the enclosing shape, so the primitive gets none.
    auto* prim = m.Keep(new pxdb::CPrimitive((callbackType && inUser) ? 0 : StringId(e.name)));
    int shape = 0;
    auto set = [&](int num, long long v) { SetNumProp(prim, num, v); };
    // One row per type from 20 to 27, holding the values for properties 128, 79 and 5 in that
    // order.
    static const int thermal[8][3] = {{0, 0, 1}, {0, 0, 0}, {1, 1, 0}, {1, 1, 2},
                                      {1, 0, 0}, {2, 2, 0}, {2, 2, 2}, {3, 3, 0}};
    switch (e.type) {
    case 1:
    case 2:
        shape = e.type == 1 ? 0 : 1;
        set(202, P(1));
        set(72, P(1));
        break;
    // Both corner styles differ just in property 162. The fourth number, when present, lists the
    // corners as digits and is stored unscaled; without it 1234 is used.
    case 3:
    case 4:
        shape = 2;
        set(202, P(1));
        set(72, P(2));
        set(164, P(3));
        set(162, e.type == 3 ? 2 : 3);
        set(163, n == 3 ? 1234 : Int(e.params[4]));
        break;
    case 5:
        shape = 2;
        set(202, P(1));
        set(72, P(2));
        set(164, 0);
        set(162, 1);
        set(163, 0);
        break;
    case 6:
    case 28:
        shape = e.type == 6 ? 3 : 13;
        set(202, P(1));
        set(72, P(2));
        break;
    case 7:
        shape = 7;
        set(202, P(1));
        set(72, P(2));
        break;
    case 8:
    // The last two types share a shape code and are told apart by property 181: 90000, a quarter
    // turn in thousandths of a degree, for type 15.
    case 14:
    case 15:
        shape = e.type == 8 ? 4 : 8;
        set(202, P(1));
        set(72, P(2));
        set(80, P(3));
        set(181, e.type == 15 ? 90000 : 0);
        break;
    // Outer width and height are equal here, so "donut_r100x60" in inch units sets 254000 twice
    // and 152400 for property 80. The optional third number is a length, the fourth goes in
    // unscaled.
    case 9:
    case 10:
    case 11:
        shape = 6;
        set(202, P(1));
        set(72, P(1));
        set(80, P(2));
        set(128, e.type == 9 ? 0 : 1);
        set(79, e.type == 10 ? 1 : 0);
        if (n >= 3) {
            set(164, P(3));
            set(162, 2);
        }
        if (n >= 4)
            set(163, Int(e.params[4]));
        break;
    case 12:
    case 13:
        shape = 6;
        set(202, P(1));
        set(72, P(2));
        set(80, P(3));
        set(128, e.type == 12 ? 2 : 3);
        set(79, e.type == 12 ? 2 : 3);
        if (e.type == 12 && n >= 4) {
            set(164, P(4));
            set(162, 2);
        }
        if (e.type == 12 && n >= 5)
            set(163, Int(e.params[5]));
        break;
    case 16:
    case 17:
        shape = 9;
        set(202, P(1));
        set(72, P(1));
        set(79, e.type == 16 ? 0 : 1);
        break;
    case 18:
    case 19:
        shape = e.type == 18 ? 10 : 11;
        set(202, P(1));
        set(72, P(2));
        break;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    // Types 25 to 27 carry a separate height, which changes the meaning of the second number and
    // adds a sixth. The angle goes from degrees to thousandths, so 45 becomes 45000.
    case 27: {
        const bool rect = e.type >= 25;
        const int* t = thermal[e.type - 20];
        shape = 5;
        set(202, P(1));
        set(72, rect ? P(2) : P(1));
        if (!rect)
            set(80, P(2));
        set(128, t[0]);
        set(79, t[1]);
        set(5, t[2]);
        set(181, Int(e.params[3] * 1000.0));
        set(178, Int(e.params[4]));
        set(179, P(5));
        // Index of the optional corner radius. "s_ths100x80x45x4x10xr8" has 6 numbers and takes
        // the radius from the 6th, 20320 in inch units; the rectangular types take it from the
        // 7th. The number after it, if given, replaces the default 1234.
        const int base = rect ? 7 : 6;
        if (rect)
            set(4, P(6));
        if (n >= base) {
            set(164, P(base));
            set(162, 2);
            set(163, 1234);
            if (n >= base + 1)
                set(163, Int(e.params[base + 1]));
        }
        break;
    }
    case 29:
        shape = 12;
        set(202, P(1));
        set(4, P(2));
        set(178, Int(e.params[3]));
        set(179, P(4));
        set(72, P(5));
        set(181, Int(e.params[6] * 1000.0));
        break;
    // The third and fourth numbers are not lengths and are stored as they are.
    case 30:
        shape = 0;
        set(202, P(1));
        set(72, P(1));
        set(79, Int(e.params[3]));
        set(128, Int(e.params[4]));
        break;
    // The optional number is accepted but has no effect: the size is zero either way.
    case 31:
        shape = 0;
        set(202, 0);
        set(72, 0);
        break;
    }
    set(173, DbShape(shape));
    // Here the aperture holds a shape with the primitive as its one child, so LoadUserSymbol later
    // handles it child by child rather than as a single primitive.
    if (callbackType && inUser) {
        auto* s = m.Keep(new pxdb::CShape(StringId(e.name)));
        OdbCreateGraphicCallback cb = g_createGraphic;
        if (!cb) {
            TRELIS_LOG_ASSUME();
        } else if (pxdb::CGraphic* g = cb(e.type, n, &e.params[1], true, e.metric)) {
            m.Keep(g);
            prim->SetGraphic(g);
        }
        set(173, DbShape(14));
        s->AddChild(prim);
        SetKind(aperture, 3);
        SetObjProp(aperture, 242, s);
    } else {
        SetKind(aperture, 1);
        SetObjProp(aperture, 242, prim);
    }
    return true;
}

// Makes a round aperture directly from a diameter already in database units, without parsing a
// name. It registers the aperture itself, so the caller must not add it again.
pxdb::CAperture* MakeRoundSymbol(COdbManager& m, STRID name, int diameter)
{
    auto* prim = m.Keep(new pxdb::CPrimitive(name));
    SetNumProp(prim, 173, DbShape(0));
    SetNumProp(prim, 202, diameter);
    SetNumProp(prim, 72, diameter);
    auto* a = m.Keep(new pxdb::CAperture(name));
    SetKind(a, 1);
    SetObjProp(a, 242, prim);
    m.AddAperture(a);
    return a;
}

// Reads a symbol name and an optional units word at the parser's cursor and returns its aperture.
// Null comes back just for a missing or unusable name; an undefined symbol yields a placeholder.
pxdb::CAperture* CreateSymbol(COdbFeatureParser& parser)
{
    COdbManager& m = *parser.GetManager();
    // This expression is shared by the session and a nested call overwrites it, so e must not be
    // read after LoadUserSymbol.
    SymbolExpression& e = Expression();
    e = SymbolExpression();
    e.metric = parser.IsUnitsMM();
    STRID name = 0;
    if (!parser.GetWord(name, true, pxdb::VarType::Str)) {
        parser.ParseError("Missing symbol name.");
        return nullptr;
    }
    // A semicolon begins the attributes, not a units word. "M" selects metric, any other word
    // inch; without one the units of the file apply. The word is read before the lookup so that
    // the cursor moves past it for known symbols too.
    if (parser.TokenAvail() && *parser.GetCursor() != ';') {
        STRID units = 0;
        if (parser.GetWord(units, true))
            e.metric = std::strcmp(Text(units), "M") == 0;
    }
    if (pxdb::CAperture* a = m.FindAperture(name))
        return a;
    // The name may become a folder of the job: nothing that leaves it.
    if (!IsSafeJobName(Text(name))) {
        parser.ParseError("Symbol name is not usable as a file name.");
        return nullptr;
    }
    e.name = Text(name);
    if (MatchStandardSymbol(e)) {
        auto* a = new pxdb::CAperture(name);
        // Marks the aperture as being built; BuildStandardSymbol replaces this with kind 1 or 3 on
        // success.
        SetKind(a, 2);
        if (BuildStandardSymbol(parser, e, a)) {
            // Handed over just after a successful build, which is why the delete below can free a
            // failed one.
            m.Keep(a);
            m.AddAperture(a);
            return a;
        }
        delete a;
    }
    const bool saved = UserSymbolFlag();
    UserSymbolFlag() = true;
    // Not null: each failure inside returns a placeholder. The result is registered below, so the
    // next use of the name finds it and does not read the file again.
    pxdb::CAperture* a = LoadUserSymbol(m, name);
    UserSymbolFlag() = false;
    (void)saved;
    m.AddAperture(a);
    return a;
}

// Reads symbols/<name>/features and gathers its features into one shape. The aperture returned is
// kept by the manager but not registered, which is left to the caller.
pxdb::CAperture* LoadUserSymbol(COdbManager& m, STRID name)
{
    std::vector<STRID>& loading = Loading();
    // A symbol still being read is not registered yet, so FindAperture cannot catch a symbol that
    // contains itself. This stack does, and ends the recursion.
    for (STRID s : loading)
        if (s == name) {
            m.ReportError(std::string("Symbol '") + Text(name) + "' is defined through itself.", true);
            return MakePlaceholderSymbol(m, name);
        }
    if (loading.size() >= MAX_NESTING) {
        m.ReportError(std::string("Symbol '") + Text(name) + "' is nested too deep.", true);
        return MakePlaceholderSymbol(m, name);
    }
    const std::string path = m.JobPath(std::string("symbols/") + Text(name) + "/features");
    CLayerFeaturesFile file(&m);
    file.SetLayerName(name);
    COdbFeatureParser parser(&m, &file);
    if (!parser.OpenFile(path.c_str(), false)) {
        m.ReportError("Undefined custom generated, custom symbol file not found: '" + path + "'.", true);
        return MakePlaceholderSymbol(m, name);
    }
    loading.push_back(name);
    const bool ok = parser.ReadFeatures();
    // Popped before the result is looked at, so a failed read does not leave the name behind and
    // block later uses.
    loading.pop_back();
    if (!ok) {
        m.ReportError("Undefined custom generated, custom symbol file invalid: '" + path + "'.", true);
        return MakePlaceholderSymbol(m, name);
    }
    auto* shape = m.Keep(new pxdb::CShape(name));
    for (int i = 0; i < file.GetFeatureCount(); ++i) {
        CFeature* f = file.GetFeature(i);
        switch (f->GetKind()) {
        case FK_PAD: {
            auto* pad = static_cast<CPadFeature*>(f);
            pxdb::CNamedEntity* g = pad->symbol ? pad->symbol->GetEntity() : nullptr;
            // The pad's symbol is a shape: its children are copied one by one and moved to the
            // pad, which leaves the symbol itself unchanged for other pads.
            if (g && g->GetClass() == pxdb::DBC_SHAPE) {
                // A local expression, so that the shared one is not disturbed.
                SymbolExpression probe;
                probe.name = Text(pad->symbol->GetName());
                const bool standard = MatchStandardSymbol(probe);
                for (auto it = static_cast<pxdb::CShape*>(g)->GetFirstChild(); it; ++it) {
                    pxdb::CDbBase* copy = KeepTree(m, pxdb::DbCopyObj(*it));
                    if (!copy)
                        continue;
                    if (copy->GetClass() == pxdb::DBC_POLYGON) {
                        auto* poly = static_cast<pxdb::CPolygon*>(copy);
                        for (auto c = poly->GetFirstCrn(); c; ++c)
                            (*c)->Offset(pad->loc);
                        // The corners were moved one at a time, so the extents have to be worked
                        // out again.
                        poly->ResetExtents();
                    } else if (copy->GetClass() == pxdb::DBC_PRIMITIVE) {
                        auto* p = static_cast<pxdb::CPrimitive*>(copy);
                        if (p->GetShape() == pxdb::CPrimitive::PS_GRAPHIC && p->GetGraphic() &&
                            (pad->rotation != 0 || pad->mirror)) {
                            // Turns a new copy, because the graphic the primitive points at may
                            // not be altered for one pad. Rotation comes before mirroring;
                            // swapping them gives another result for most angles.
                            auto* g2 = m.Keep(new pxdb::CGraphic(*p->GetGraphic()));
                            g2->Rotate((int)pad->rotation);
                            if (pad->mirror)
                                g2->Mirror(1);
                            p->SetGraphic(g2);
                        }
                        CTransform& loc = p->GetLoc();
                        // Added to the child's own origin, since a child may sit off the centre of
                        // its symbol.
                        loc.SetOrigin(loc.GetX() + pad->loc.x, loc.GetY() + pad->loc.y);
                    } else if (copy->GetClass() == pxdb::DBC_TEXT || copy->GetClass() == pxdb::DBC_SHAPE) {
                        CTransform& loc = static_cast<pxdb::CPlaceable*>(copy)->GetLoc();
                        loc.SetOrigin(loc.GetX() + pad->loc.x, loc.GetY() + pad->loc.y);
                    }
                    // Children of a standard symbol take the polarity of the pad. Those of a user
                    // symbol keep their own, so cut-outs inside it survive.
                    if (standard)
                        SetBoolProp(copy, 91, pad->IsPositive());
                    shape->AddChild(static_cast<pxdb::CDbObj*>(copy));
                }
            } else if (g && g->GetClass() == pxdb::DBC_PRIMITIVE) {
                auto* p = static_cast<pxdb::CPrimitive*>(m.Keep(pxdb::DbCopyObj(g)));
                CTransform& loc = p->GetLoc();
                loc.SetOrigin(pad->loc);
                loc.SetAngle((int)pad->rotation);
                loc.SetMirrorX(pad->mirror != 0);
                SetBoolProp(p, 91, pad->IsPositive());
                shape->AddChild(p);
            }
            break;
        }
        case FK_LINE:
        case FK_ARC: {
            pxdb::CNamedEntity* g = f->symbol ? f->symbol->GetEntity() : nullptr;
            // A line or arc needs a primitive to take its pen from; without one it is logged and
            // left out, and the rest of the symbol still loads.
            if (!g || g->GetClass() != pxdb::DBC_PRIMITIVE) {
                TRELIS_LOG_ASSUME();
                break;
            }
            auto* p = static_cast<pxdb::CPrimitive*>(g);
            // A pen without width is drawn 2540 wide, the size that "r1" has in inch units.
            const int width = p->GetWidth() < 1 ? 2540 : p->GetWidth();
            const bool square = p->GetShape() == pxdb::CPrimitive::PS_RECTANGLE && p->GetWidth() == p->GetHeight();
            pxdb::CLineContext* lc = LineContext(m, width, p->GetHeight(),
                                                 square ? pxdb::CLineContext::EC_SQUARE : pxdb::CLineContext::EC_ROUND);
            pxdb::CContext* dc = DrawingContext(m, lc, nullptr);
            char pname[32];
            // The buffer is large enough: five characters, at most 20 for the number and the
            // closing zero make 26.
            std::snprintf(pname, sizeof pname, "Line_%lld", (long long)LineCounter().Next());
            auto* poly = m.Keep(new pxdb::CPolygon(StringId(pname)));
            SetBoolProp(poly, 91, f->IsPositive());
            SetObjProp(poly, 213, dc);
            if (f->GetKind() == FK_LINE) {
                auto* l = static_cast<CLineFeature*>(f);
                poly->AddCorner(Corner(m, l->start));
                poly->AddCorner(Corner(m, l->end));
            } else {
                auto* a = static_cast<CArcFeature*>(f);
                SetBoolProp(poly, 83, true);
                poly->AddCorner(Corner(m, a->start));
                // The middle corner is the centre and carries the arc flag and direction.
                poly->AddCorner(Corner(m, a->center, true, a->cw != 0));
                poly->AddCorner(Corner(m, a->end));
            }
            SetBoolProp(poly, 84, false);
            shape->AddChild(poly);
            break;
        }
        case FK_SURFACE: {
            auto* s = static_cast<CSurfaceFeature*>(f);
            // Must come before the loop, because the copies join the shape in list order.
            s->OrderPolygons(true);
            // Zero pen width keeps the outline from adding to the filled area.
            pxdb::CLineContext* lc = LineContext(m, 0, 0, pxdb::CLineContext::EC_ROUND);
            pxdb::CContext* dc = DrawingContext(m, lc, m.DefaultFill());
            for (auto it = s->polygons.GetFirst(); it; ++it) {
                auto* copy = static_cast<pxdb::CPolygon*>(KeepTree(m, pxdb::DbCopyObj(*it)));
                SetBoolProp(copy, 91, f->IsPositive());
                SetObjProp(copy, 213, dc);
                shape->AddChild(copy);
            }
            break;
        }
        case FK_TEXT: {
            auto* t = static_cast<CTextFeature*>(f);
            auto* text = m.Keep(new pxdb::CText(t->text));
            text->GetLoc().SetOrigin(t->loc);
            SetTextSizes(*text, *t);
            // Text angles run the opposite way in the database: 90000 becomes 270000. Zero is
            // handled apart, as it would otherwise become 360000.
            text->GetLoc().SetAngle(t->rotation == 0 ? 0 : 360000 - (int)t->rotation);
            text->GetLoc().SetMirrorX(t->mirror != 0);
            SetBoolProp(text, 91, t->IsPositive());
            shape->AddChild(text);
            break;
        }
        default:
            TRELIS_LOG_ERROR();
            break;
        }
    }
    auto* a = m.Keep(new pxdb::CAperture(name));
    SetKind(a, 3);
    SetObjProp(a, 242, shape);
    return a;
}

// Draws a crossed circle with four question marks, so that a missing symbol shows up in the
// layout. Like LoadUserSymbol it leaves registering to the caller.
pxdb::CAperture* MakePlaceholderSymbol(COdbManager& m, STRID name)
{
    const long long k = PlaceholderCounter().Next();
    pxdb::CLineContext* lc = LineContext(m, 2540, 0, pxdb::CLineContext::EC_ROUND);
    pxdb::CContext* dc = DrawingContext(m, lc, nullptr);
    auto* shape = m.Keep(new pxdb::CShape(name));
    // Adds one open stroke to the shape, drawn with the context shared by the whole placeholder.
    auto poly = [&](const std::string& pname, std::initializer_list<pxdb::CPolyCrn*> corners) {
        auto* p = m.Keep(new pxdb::CPolygon(StringId(pname)));
        SetBoolProp(p, 91, true);
        SetBoolProp(p, 84, false);
        SetObjProp(p, 213, dc);
        for (pxdb::CPolyCrn* c : corners)
            p->AddCorner(c);
        shape->AddChild(p);
    };
    char buf[64];
    std::snprintf(buf, sizeof buf, "UndefCustomPoly_%lld", k);
    // The circle of radius 127000 is made of two half arcs, out to the right and back, both around
    // the origin.
    poly(buf,
         {Corner(m, TPt<int>(-127000, 0)), Corner(m, TPt<int>(0, 0), true), Corner(m, TPt<int>(127000, 0)),
          Corner(m, TPt<int>(0, 0), true), Corner(m, TPt<int>(-127000, 0))});
    // 127000 divided by the square root of 2, rounded down, so the ends of the cross lie on the
    // circle.
    const int h = 89802;
    std::snprintf(buf, sizeof buf, "UndefCustomCross_%lld_1", k);
    poly(buf, {Corner(m, TPt<int>(-h, -h)), Corner(m, TPt<int>(h, h))});
    std::snprintf(buf, sizeof buf, "UndefCustomCross_%lld_2", k);
    poly(buf, {Corner(m, TPt<int>(-h, h)), Corner(m, TPt<int>(h, -h))});
    // Centres of the hooks of the question marks: left, bottom, right and top. A mark reaches from
    // 25400 above its centre to 58420 below, so the lowest ends at -114300, inside the circle.
    static const int qm[4][2] = {{-76200, 12700}, {0, -55880}, {76200, 12700}, {0, 83820}};
    for (int i = 0; i < 4; ++i) {
        const int X = qm[i][0], Y = qm[i][1];
        std::snprintf(buf, sizeof buf, "UndefCustomQM_%lld_%d", k, i);
        // The hook runs clockwise from the left of its centre over the top to the point below it,
        // three quarters of a turn, and the last corner adds the straight stem.
        poly(buf,
             {Corner(m, TPt<int>(X - 25400, Y)), Corner(m, TPt<int>(X, Y), true, true),
              Corner(m, TPt<int>(X, Y - 25400)), Corner(m, TPt<int>(X, Y - 50800))});
        std::snprintf(buf, sizeof buf, "UndefCustomQM_Dot_%lld_%d", k, i);
        poly(buf, {Corner(m, TPt<int>(X, Y - 55880)), Corner(m, TPt<int>(X, Y - 58420))});
    }
    auto* a = m.Keep(new pxdb::CAperture(name));
    SetKind(a, 3);
    SetObjProp(a, 242, shape);
    return a;
}

}  // namespace quenby

// The setters stand outside the namespace. Apertures already built are registered by name and are
// not rebuilt, so install a callback before reading symbols.
void SetPolyOrderCallback(OdbPolyOrderCallback callback) { quenby::g_polyOrder = callback; }
void SetCreateGraphicCallback(OdbCreateGraphicCallback callback) { quenby::g_createGraphic = callback; }
