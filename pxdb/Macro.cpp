// Aperture macros: reading the macro text and evaluating it into a graphic.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "core/Session.h"
#include "pxdb/Geometry.h"

namespace pxdb {

// One token of an expression in postfix order.
struct AmToken {
    char op;  // 'n' number, 'v' variable, '+', '-', 'x', '/', 'u' negate
    // Used by 'v' tokens only, as value is by 'n' tokens; operators leave both at 0.
    int var;
    double value;
};

// One statement of a macro: a primitive (code and parameters) or a variable assignment.
struct AmPrimitive {
    int code = 0;
    int assignTo = 0;  // 1-based variable number of "$n=expr"; 0 for a primitive
    // One postfix expression per parameter, without the primitive code. An assignment has exactly
    // one entry.
    std::vector<std::vector<AmToken>> params;
    // Points into the vector of the same AmProgram, so the chain is valid only as long as that
    // program lives.
    const AmPrimitive* next = nullptr;
};

namespace {

constexpr std::size_t kMaxText = 1 << 20;
constexpr int kMaxStatements = 4096;
constexpr int kMaxParams = 4100;  // an outline of 2,048 points
// Caps the tokens of one expression and also sizes the stack in Eval. As a token pushes at most
// one value, the stack cannot overflow while both use this constant.
constexpr int kMaxTokens = 512;
// Limits the nesting of brackets and signs, and with it the recursion of ExprParser.
constexpr int kMaxDepth = 64;
// Highest variable number. CGraphic has one slot more than this, so that the 1-based numbers index
// it directly.
constexpr int kMaxVar = 255;
constexpr double kUnitsPerInch = 2540000.0;
constexpr int kCircleSegments = 36;
// Applies to the sum over one macro in the CGraphic constructor, and to a single element in
// AddElement.
constexpr long long kMaxPoints = 200000;

struct AmProgram {
    std::vector<AmPrimitive> prims;
};

// Recursive descent over one parameter; postfix tokens out.
class ExprParser {
public:
    ExprParser(std::string_view s, std::vector<AmToken>& out) : m_s(s), m_out(out) {}
    // The text has to be used up entirely, so leftovers such as the bracket in "1)" are an error.
    // The output vector must be empty at the start, which holds because the caller adds a fresh
    // one per parameter.
    bool Parse()
    {
        if (!Sum(0) || m_pos != m_s.size())
            return false;
        return !m_out.empty();
    }

private:
    bool Emit(AmToken t)
    {
        if ((int)m_out.size() >= kMaxTokens)
            return false;
        m_out.push_back(t);
        return true;
    }
    // Emitting the operator after its right operand gives left-to-right evaluation: "1-2-3"
    // becomes 1 2 - 3 - and yields -4.
    bool Sum(int depth)
    {
        if (!Product(depth))
            return false;
        while (m_pos < m_s.size() && (m_s[m_pos] == '+' || m_s[m_pos] == '-')) {
            const char op = m_s[m_pos++];
            if (!Product(depth) || !Emit({op, 0, 0}))
                return false;
        }
        return true;
    }
    // Binds tighter than Sum because Sum calls it for its operands. "1+2x3" becomes 1 2 3 x + and
    // gives 7. Either case of the multiply sign is stored as 'x'.
    bool Product(int depth)
    {
        if (!Unary(depth))
            return false;
        while (m_pos < m_s.size() && (m_s[m_pos] == 'x' || m_s[m_pos] == 'X' || m_s[m_pos] == '/')) {
            const char op = m_s[m_pos++] == '/' ? '/' : 'x';
            if (!Unary(depth) || !Emit({op, 0, 0}))
                return false;
        }
        return true;
    }
    // Reads one operand: a signed operand, a bracketed sum, a variable or a number. The depth
    // grows with each sign or bracket, and running out of text is a failure, which is how an empty
    // parameter or a trailing operator is caught.
    bool Unary(int depth)
    {
        if (depth > kMaxDepth || m_pos >= m_s.size())
            return false;
        const char c = m_s[m_pos];
        if (c == '+' || c == '-') {
            ++m_pos;
            if (!Unary(depth + 1))
                return false;
            // A plus sign produces no token. A minus sign negates what follows it: "2x-3" becomes
            // 2 3 u x and gives -6.
            return c == '+' || Emit({'u', 0, 0});
        }
        if (c == '(') {
            ++m_pos;
            if (!Sum(depth + 1) || m_pos >= m_s.size() || m_s[m_pos] != ')')
                return false;
            ++m_pos;
            return true;
        }
        if (c == '$') {
            ++m_pos;
            int v = 0;
            auto [p, ec] = std::from_chars(m_s.data() + m_pos, m_s.data() + m_s.size(), v);
            // The range check keeps the later lookup inside the variable table, as Eval indexes it
            // without a check.
            if (ec != std::errc() || v < 1 || v > kMaxVar)
                return false;
            m_pos = (std::size_t)(p - m_s.data());
            return Emit({'v', v, 0});
        }
        double d = 0;
        // The fixed format accepts no exponent. It also reads no hexadecimal, so "0x5" is 0 times
        // 5. The check below is needed because from_chars accepts words such as "inf" and "nan".
        auto [p, ec] = std::from_chars(m_s.data() + m_pos, m_s.data() + m_s.size(), d, std::chars_format::fixed);
        if (ec != std::errc() || !std::isfinite(d))
            return false;
        m_pos = (std::size_t)(p - m_s.data());
        return Emit({'n', 0, d});
    }

    std::string_view m_s;
    std::vector<AmToken>& m_out;
    std::size_t m_pos = 0;
};

// Runs the postfix tokens on a stack. Failures have no separate signal: a malformed expression, an
// infinite or undefined result and a division by zero all count as 0.
double Eval(const std::vector<AmToken>& expr, const double* vars)
{
    double stack[kMaxTokens];
    int sp = 0;
    for (const AmToken& t : expr) {
        switch (t.op) {
        case 'n':
            stack[sp++] = t.value;
            break;
        case 'v':
            stack[sp++] = vars[t.var];
            break;
        case 'u':
            if (sp < 1)
                return 0;
            stack[sp - 1] = -stack[sp - 1];
            break;
        default: {
            if (sp < 2)
                return 0;
            // The top of the stack is the right operand; the result replaces the left one in
            // place. For 6 2 / this gives b = 2 and a = 6, leaving 3.
            const double b = stack[--sp];
            double& a = stack[sp - 1];
            if (t.op == '+')
                a += b;
            else if (t.op == '-')
                a -= b;
            else if (t.op == 'x')
                a *= b;
            else
                a = b == 0 ? 0 : a / b;
        }
        }
    }
    return sp == 1 && std::isfinite(stack[0]) ? stack[0] : 0;
}

// Codes outside this list make the whole macro fail in ParseAM. A code added here also needs a
// case in the CGraphic constructor, where an unhandled one draws nothing.
bool KnownCode(int code)
{
    switch (code) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 20:
    case 21:
    case 22:
        return true;
    default:
        return false;
    }
}

// Statement numbers start at 1; 0 means that the error concerns the macro as a whole and leaves
// the number out. ("bad expression", 3) logs "Aperture macro: bad expression in statement 3".
void Report(const char* what, int statement)
{
    std::string text = "Aperture macro: ";
    text += what;
    if (statement > 0) {
        text += " in statement ";
        text += std::to_string(statement);
    }
    ::LogMessage(LOG_ERROR, text);
}

}  // namespace

// ---- CApMacro --------------------------------------------------------------------------------

CApMacro::CApMacro() = default;

CApMacro::CApMacro(const char* text)
{
    ParseAM(text);
    std::memset(m_block, 0, sizeof m_block);
}

CApMacro::~CApMacro() = default;

// Splits the text at the stars, takes the first field as the name and compiles the others.
// "%AMBOX*0 a box*$1=0.02*21,1,$1,$1,0,0,0*%" gives the name BOX and two statements: the
// assignment, and primitive 21 with six parameters. Expressions are only compiled here; the
// CGraphic constructor evaluates them.
bool CApMacro::ParseAM(const char* text)
{
    // The old contents go first and the new ones are stored only at the very end, so a failed
    // parse leaves an empty macro and not a partial one.
    m_name[0] = '\0';
    m_statements = 0;
    m_prims.reset();
    if (!text) {
        Report("no text", 0);
        return false;
    }
    // Looks at one character more than allowed, enough to detect an overlong text without scanning
    // to its end.
    const std::size_t len = strnlen(text, kMaxText + 1);
    if (len > kMaxText) {
        Report("text too long", 0);
        return false;
    }
    // Blanks and line ends carry no meaning outside comments; comments are dropped whole.
    std::string_view all(text, len);
    if (!all.empty() && all.front() == '%')
        all.remove_prefix(1);
    if (all.size() >= 2 && all.substr(0, 2) == "AM")
        all.remove_prefix(2);
    while (!all.empty() && (all.back() == '%' || all.back() == '\r' || all.back() == '\n' || all.back() == ' '))
        all.remove_suffix(1);

    std::vector<std::string> fields;
    std::size_t start = 0;
    // The bound is inclusive so that the text after the last star is looked at too. After a
    // closing star it is empty and gets dropped below.
    while (start <= all.size()) {
        std::size_t star = all.find('*', start);
        if (star == std::string_view::npos)
            star = all.size();
        std::string_view raw = all.substr(start, star - start);
        std::size_t lead = 0;
        while (lead < raw.size() && (raw[lead] == ' ' || raw[lead] == '\t' || raw[lead] == '\r' || raw[lead] == '\n'))
            ++lead;
        raw.remove_prefix(lead);
        // Has to be decided before blanks are removed: "0 Box" would otherwise become "0Box" and
        // look like a bad primitive code. The first field is exempt, so a name may begin with 0.
        const bool comment = !fields.empty() && !raw.empty() && raw[0] == '0' &&
            (raw.size() == 1 || raw[1] == ' ' || raw[1] == '\t' || raw[1] == ',');
        if (!comment) {
            std::string f;
            for (char c : raw)
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                    f.push_back(c);
            // Empty fields are dropped, except the first. Keeping that one makes a missing name an
            // error below, instead of letting the first statement pass as the name.
            if (!f.empty() || fields.empty())
                fields.push_back(std::move(f));
            // The extra one is the name. Comments and empty fields do not count towards the limit.
            if ((int)fields.size() > kMaxStatements + 1) {
                Report("too many statements", 0);
                return false;
            }
        }
        start = star + 1;
    }
    // The length has to be below NAME_SIZE, as the terminating zero needs a place in m_name.
    if (fields.empty() || fields[0].empty() || fields[0].size() >= (std::size_t)NAME_SIZE) {
        Report("missing or overlong name", 0);
        return false;
    }
    for (char c : fields[0])
        if ((unsigned char)c < 0x20 || c == ',' || c == '%' || c == '$') {
            Report("bad character in the name", 0);
            return false;
        }

    auto program = std::make_shared<AmProgram>();
    program->prims.reserve(fields.size() - 1);
    for (std::size_t k = 1; k < fields.size(); ++k) {
        const std::string& f = fields[k];
        // Numbers the fields that were kept, so comments do not count in the statement numbers of
        // error messages.
        const int number = (int)k;
        AmPrimitive prim;
        std::string_view body(f);
        // Fields after the name are never empty, because the loop above dropped those, so the
        // first character exists.
        if (body[0] == '$') {
            const std::size_t eq = body.find('=');
            int var = 0;
            auto [p, ec] = std::from_chars(body.data() + 1, body.data() + (eq == std::string_view::npos ? 0 : eq), var);
            if (eq == std::string_view::npos || ec != std::errc() || p != body.data() + eq || var < 1 ||
                var > kMaxVar) {
                Report("bad variable assignment", number);
                return false;
            }
            prim.assignTo = var;
            prim.params.emplace_back();
            if (!ExprParser(body.substr(eq + 1), prim.params.back()).Parse()) {
                Report("bad expression", number);
                return false;
            }
        } else {
            const std::size_t comma = body.find(',');
            std::string_view code = body.substr(0, comma);
            auto [p, ec] = std::from_chars(code.data(), code.data() + code.size(), prim.code);
            // The code has to be a number up to the comma or the end: "21a" is rejected although
            // it starts with a known code.
            if (ec != std::errc() || p != code.data() + code.size() || !KnownCode(prim.code)) {
                Report("unknown primitive", number);
                return false;
            }
            std::size_t pos = comma;
            // Each pass reads the text between two commas. Without a comma the loop is skipped and
            // the primitive has no parameters; an empty one, as in "1,,2", fails in the parser.
            while (pos != std::string_view::npos) {
                if ((int)prim.params.size() >= kMaxParams) {
                    Report("too many parameters", number);
                    return false;
                }
                const std::size_t nx = body.find(',', pos + 1);
                std::string_view param = body.substr(pos + 1, nx == std::string_view::npos ? nx : nx - pos - 1);
                prim.params.emplace_back();
                if (!ExprParser(param, prim.params.back()).Parse()) {
                    Report("bad expression", number);
                    return false;
                }
                pos = nx;
            }
        }
        program->prims.push_back(std::move(prim));
    }
    // Linked only now that the vector has its final size, since growing it would move the elements
    // and leave the pointers dangling.
    for (std::size_t k = 0; k + 1 < program->prims.size(); ++k)
        program->prims[k].next = &program->prims[k + 1];

    std::memcpy(m_name, fields[0].data(), fields[0].size());
    m_name[fields[0].size()] = '\0';
    m_statements = (int)program->prims.size();
    // The pointer shares ownership of the whole program while pointing at its first statement,
    // which keeps the chained elements alive. A macro with a name alone parses successfully and
    // leaves this null.
    if (!program->prims.empty())
        m_prims = std::shared_ptr<const AmPrimitive>(program, &program->prims.front());
    return true;
}

// ---- CGraphic --------------------------------------------------------------------------------

namespace {

// Inches to database units; false when the value does not fit.
bool ToUnits(double inches, int& out)
{
    // 0.01 inch becomes 25400 units. The int limit is reached at about 845 inches. INT_MIN is
    // refused as well, so an accepted value can be negated.
    const double v = std::round(inches * kUnitsPerInch);
    if (!std::isfinite(v) || v > INT_MAX || v < -(double)INT_MAX)
        return false;
    out = (int)v;
    return true;
}

// Turns about the origin, counter-clockwise for positive angles with y pointing up: (1000, 0) by
// 90 degrees gives (0, 1000). Zero returns the point untouched, without rounding. The clamp is
// needed because a far corner can leave the int range when turned.
TPt<int> Turn(const TPt<int>& p, double degrees)
{
    if (degrees == 0)
        return p;
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double x = p.x * c - p.y * s, y = p.x * s + p.y * c;
    auto clamp = [](double v) { return (int)std::lround(std::max<double>(-INT_MAX, std::min<double>(INT_MAX, v))); };
    return TPt<int>(clamp(x), clamp(y));
}

}  // namespace

// Evaluates the statements in order and turns each primitive into an outline of points in database
// units. A primitive with unusable values is skipped and the others are still built, so the
// graphic may hold fewer elements than the macro has primitives.
CGraphic::CGraphic(const CApMacro* macro)
{
    if (!macro)
        return;
    // Variables start at 0, and an assignment affects only the statements after it. One that is
    // read before it is set counts as 0.
    double vars[kMaxVar + 1] = {};
    // Addresses the link to be filled next, so appending keeps the macro's order without a special
    // case for the first element.
    tagADPRIM** tail = &m_prims;
    long long points = 0;
    for (const AmPrimitive* s = macro->GetPrimitives(); s; s = s->next) {
        if (s->assignTo) {
            vars[s->assignTo] = Eval(s->params[0], vars);
            continue;
        }
        std::vector<double> p;
        p.reserve(s->params.size());
        for (const auto& e : s->params)
            p.push_back(Eval(e, vars));
        // Missing parameters read as 0. "1,1,0.05" is thus a circle of diameter 0.05 at the origin
        // without rotation.
        auto at = [&](std::size_t i) { return i < p.size() ? p[i] : 0.0; };
        std::vector<TPt<int>> pts;
        bool exposure = true;
        int width = 0;
        double rot = 0;
        bool ok = true;
        // Once a conversion fails, ok stays false for the whole primitive, and the check after the
        // switch discards it.
        auto pt = [&](double x, double y) {
            TPt<int> q;
            ok = ok && ToUnits(x, q.x) && ToUnits(y, q.y);
            return q;
        };
        // Places a vertex every 10 degrees on the circle, starting on the positive x side. The
        // diameter is also stored as the width, and its sign is ignored.
        auto circle = [&](double cx, double cy, double dia) {
            const double r = std::fabs(dia) / 2;
            for (int k = 0; k < kCircleSegments; ++k) {
                const double a = 2 * M_PI * k / kCircleSegments;
                pts.push_back(pt(cx + r * std::cos(a), cy + r * std::sin(a)));
            }
            ok = ok && ToUnits(std::fabs(dia), width);
        };
        switch (s->code) {
        case 1:  // exposure, diameter, centre x, y[, rotation]
            exposure = at(0) != 0;
            circle(at(2), at(3), at(1));
            rot = at(4);
            break;
        case 2:
        case 20: {  // exposure, width, start x, y, end x, y, rotation
            exposure = at(0) != 0;
            const double w = std::fabs(at(1)) / 2, dx = at(4) - at(2), dy = at(5) - at(3);
            const double len = std::hypot(dx, dy);
            // (nx, ny) is half the width at right angles to the line. From (0, 0) to (1, 0) with
            // width 0.2 it is (0, 0.1), giving corners at y 0.1 and -0.1 and ends that do not
            // project. For a line of no length the direction is set to (0, w), which avoids
            // dividing by zero.
            const double nx = len > 0 ? -dy / len * w : 0, ny = len > 0 ? dx / len * w : w;
            pts = {pt(at(2) + nx, at(3) + ny), pt(at(2) - nx, at(3) - ny), pt(at(4) - nx, at(5) - ny),
                   pt(at(4) + nx, at(5) + ny)};
            rot = at(6);
            break;
        }
        case 21:  // exposure, width, height, centre x, y, rotation
        case 22: {  // exposure, width, height, lower-left x, y, rotation
            exposure = at(0) != 0;
            const double w = std::fabs(at(1)), h = std::fabs(at(2));
            // Code 21 gives the centre, so half the size is taken off: centre (0, 0) with size 2
            // by 1 starts at (-1, -0.5). Code 22 gives the corner itself.
            const double x0 = s->code == 21 ? at(3) - w / 2 : at(3), y0 = s->code == 21 ? at(4) - h / 2 : at(4);
            pts = {pt(x0, y0), pt(x0 + w, y0), pt(x0 + w, y0 + h), pt(x0, y0 + h)};
            rot = at(5);
            break;
        }
        case 4: {  // exposure, n, n+1 points, rotation
            exposure = at(0) != 0;
            const double nv = at(1);
            if (!(nv >= 1) || nv > (double)(p.size() / 2) || 2 * (std::size_t)nv + 4 > p.size() + 1) {
                ok = false;
                break;
            }
            const std::size_t n = (std::size_t)nv;
            for (std::size_t k = 0; k < n; ++k)  // the closing point repeats the first
                pts.push_back(pt(at(2 + 2 * k), at(3 + 2 * k)));
            // The rotation follows the n+1 points. For n = 4 these fill indices 2 to 11, which
            // puts it at index 12.
            rot = at(4 + 2 * n);
            break;
        }
        case 5: {  // exposure, vertices, centre x, y, diameter, rotation
            exposure = at(0) != 0;
            const double nv = at(1);
            // Written as a negated range so that anything not provably within 3 to 12 is refused.
            // A fraction is cut off, so 5.9 makes five vertices.
            if (!(nv >= 3 && nv <= 12)) {
                ok = false;
                break;
            }
            const int n = (int)nv;
            const double r = std::fabs(at(4)) / 2;
            for (int k = 0; k < n; ++k) {
                const double a = 2 * M_PI * k / n;
                pts.push_back(pt(at(2) + r * std::cos(a), at(3) + r * std::sin(a)));
            }
            rot = at(5);
            break;
        }
        case 6:  // moiré: centre x, y, outer diameter, ... rotation (its outer ring)
            circle(at(0), at(1), at(2));
            rot = at(8);
            break;
        case 7:  // thermal: centre x, y, outer diameter, inner diameter, gap, rotation (its outer ring)
            circle(at(0), at(1), at(2));
            rot = at(5);
            break;
        default:
            ok = false;
        }
        // Tested before anything is allocated. A primitive that would exceed the point limit is
        // left out, yet a smaller one after it may still fit.
        if (!ok || pts.empty() || points + (long long)pts.size() > kMaxPoints)
            continue;
        points += (long long)pts.size();
        auto* prim = new tagADPRIM;
        prim->code = s->code;
        prim->exposure = exposure;
        // In thousandths of a degree, with full turns removed: 450 degrees is stored as 90000. The
        // sign is kept. The points are already turned below, so this value must not be applied to
        // them again.
        prim->rotation = (int)std::lround(std::fmod(rot, 360.0) * 1000);
        prim->width = width;
        prim->count = (int)pts.size();
        prim->points = new TPt<int>[pts.size()];
        for (std::size_t k = 0; k < pts.size(); ++k)
            prim->points[k] = Turn(pts[k], rot);
        *tail = prim;
        tail = &prim->next;
        ++m_count;
    }
}

CGraphic::CGraphic(const CGraphic& other) : CoreBase(other) { CopyFrom(other); }

CGraphic& CGraphic::operator=(const CGraphic& other)
{
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CGraphic::~CGraphic() { Clear(); }

// Walks the list in a loop, reading the next link before the element is deleted. The members are
// reset because operator= fills the object again afterwards.
void CGraphic::Clear()
{
    tagADPRIM* p = m_prims;
    while (p) {
        tagADPRIM* nx = p->next;
        delete[] p->points;
        delete p;
        p = nx;
    }
    m_prims = nullptr;
    m_count = 0;
}

// Appends deep copies and expects an empty list, so an assignment has to call Clear first. The
// member-wise copy also takes over the source's next and points, which are replaced at once so
// that two graphics never own the same array.
void CGraphic::CopyFrom(const CGraphic& other)
{
    tagADPRIM** tail = &m_prims;
    for (const tagADPRIM* s = other.m_prims; s; s = s->next) {
        auto* d = new tagADPRIM(*s);
        d->next = nullptr;
        d->points = new TPt<int>[(std::size_t)std::max(0, s->count)];
        for (int k = 0; k < s->count; ++k)
            d->points[k] = s->points[k];
        *tail = d;
        tail = &d->next;
        ++m_count;
    }
}

// Appends an element built from the caller's data and returns it, or null for an unknown kind, too
// few points or too many. The points are copied; the element stays owned by the graphic, so the
// caller must not delete it.
tagADPRIM* CGraphic::AddElement(int kind, bool exposure, std::uint32_t flags, int width, const TPt<int>* points,
                                int count, const int* ints)
{
    int need = 0;
    switch (kind) {
    case EK_CIRCLE:
        need = 1;
        break;
    case EK_LINE:
        need = 2;
        break;
    case EK_POLYGON:
        // At least one point is required, which makes an empty polygon fail the count check below.
        need = std::max(1, count);
        break;
    case EK_ARC:
        need = 3;
        break;
    case EK_TEXT:
    case 70:
        need = count;
        break;
    default:
        return nullptr;
    }
    if (count < need || (need > 0 && !points) || count > kMaxPoints)
        return nullptr;
    auto* e = new tagADPRIM;
    e->kind = kind;
    e->exposure = exposure;
    e->flags = flags;
    e->width = width;
    // Surplus points are ignored: a circle given three points keeps only the first.
    e->count = need;
    e->points = new TPt<int>[(std::size_t)std::max(1, need)];
    for (int k = 0; k < need; ++k)
        e->points[k] = points[k];
    // When given, the array must hold at least four values.
    if (ints)
        for (int k = 0; k < 4; ++k)
            e->ints[k] = ints[k];
    tagADPRIM** tail = &m_prims;
    while (*tail)
        tail = &(*tail)->next;
    *tail = e;
    ++m_count;
    return e;
}

void CGraphic::Mirror(int axis)
{
    if (axis != MIRROR_ABOUT_X && axis != MIRROR_ABOUT_Y) {
        TRELIS_LOG_ERROR();
        return;
    }
    // Negating INT_MIN would overflow, so it maps to the nearest value that fits.
    auto neg = [](int v) { return v == INT_MIN ? INT_MAX : -v; };
    for (tagADPRIM* p = m_prims; p; p = p->next)
        for (int k = 0; k < p->count; ++k) {
            // Mirroring about the x axis flips y: (3, 4) becomes (3, -4).
            if (axis == MIRROR_ABOUT_X)
                p->points[k].y = neg(p->points[k].y);
            else
                p->points[k].x = neg(p->points[k].x);
        }
}

namespace {
// The setter and the getter below share this one value. As a local static it is created on first
// use and does not depend on the order in which other statics are initialised.
bool& ArcCW()
{
    static CSessionValue<bool> v(SessionTier::Domain, "pxdb.apMacroArcCW", false);
    return *v;
}
}  // namespace

void CApMacro::SetArcCW(bool clockwise) { ArcCW() = clockwise; }
bool CApMacro::IsArcCW() { return ArcCW(); }

// The angle is in thousandths of a degree, so 90000 is a quarter turn about the origin. Points are
// rounded at each call, and many small turns can therefore drift from a single large one.
void CGraphic::Rotate(int angle)
{
    const double deg = angle / 1000.0;
    for (tagADPRIM* p = m_prims; p; p = p->next) {
        for (int k = 0; k < p->count; ++k)
            p->points[k] = Turn(p->points[k], deg);
        // The sum is formed in 64 bits so that it cannot overflow before it is reduced: 350000
        // plus 20000 gives 10000.
        p->rotation = (int)(((long long)p->rotation + angle) % 360000);
    }
}

// Returns false and leaves out untouched if there are no points. Exposure is not considered, so
// elements that clear an area widen the bounds as well.
bool CGraphic::GetBounds(TRct<int>& out) const
{
    bool any = false;
    auto grow = [&](long long x1, long long y1, long long x2, long long y2) {
        // Adding half a width to an extreme coordinate can leave the int range, so the sums are
        // made in 64 bits and clamped here.
        auto c = [](long long v) { return (int)std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)); };
        if (!any) {
            out.Set(c(x1), c(y1), c(x2), c(y2));
            any = true;
        } else {
            out.Set(std::min(out.x1, c(x1)), std::min(out.y1, c(y1)), std::max(out.x2, c(x2)), std::max(out.y2, c(y2)));
        }
    };
    for (const tagADPRIM* p = m_prims; p; p = p->next) {
        // Circles and lines reach half their width beyond their points.
        const long long r = (p->kind == EK_CIRCLE || p->kind == EK_LINE) ? std::llabs((long long)p->width) / 2 : 0;
        // A circle of width 1000 at (0, 0) gives -500 to 500 on both axes; other kinds contribute
        // their bare points.
        for (int k = 0; k < p->count; ++k) {
            const TPt<int>& q = p->points[k];
            grow((long long)q.x - r, (long long)q.y - r, (long long)q.x + r, (long long)q.y + r);
        }
    }
    return any;
}

}  // namespace pxdb
