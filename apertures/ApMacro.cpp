/*
 * Reads aperture macro statements into primitive records, evaluates the records into a list of
 * drawable primitives, and writes them back as text. AddPrimitive splits a statement and has
 * ParseExpression turn its parameters into expressions of at most two operands, so variables stay
 * symbolic until evaluation. Evaluate walks the records in order with one array of variable
 * values, which assignments change for the statements after them. The transforms edit the stored
 * expressions and so show at the next Evaluate or WriteText. Parameters must be set before
 * evaluating, and before writing arcs, which are evaluated on the way out.
 */
#include "apertures/ApMacro.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <numbers>

#include "apertures/ApNumText.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Session.h"

namespace {

// Built on first use and shared by ArcWrittenAsChords and SetArcWrittenAsChords. WriteText raises
// it, and it stays raised until someone passes false.
CSessionFlag& ArcChordFlag()
{
    static CSessionFlag flag(SessionTier::Apertures, "apertures.arcChordWarned");
    return flag;
}

// The design's chord angle of segmented arcs in thousandths of a degree; 10 degrees when the
// record holds none that makes sense.
int ArcSegmentAngle()
{
    double deg = GetDesignEnv().SegmentArcs.ChordAngle;
    // A NaN fails both comparisons and so takes the default too. A positive angle below 0.001
    // degrees truncates to 0 here, which is why WriteText raises the result to at least 1 before
    // dividing by it.
    return (deg > 0 && deg <= 360) ? static_cast<int>(deg * 1000) : 10000;
}

// Shortens text for log lines. The result can be three characters longer than n, because the dots
// are added after the cut.
std::string Clip(std::string_view s, size_t n = 80)
{
    std::string r(s.substr(0, n));
    if (s.size() > n)
        r += "...";
    return r;
}

void LogBadToken(std::string_view token, const char* why)
{
    AddLogLine("Aperture macro expression \"" + Clip(token) + "\" refused: " + why + ".", LOG_WARNING);
}

// "$n" at the start of text: variable index n-1, or -1 when malformed. used = characters read.
int ReadVariable(std::string_view text, size_t& used)
{
    // Stays 0 on failure. On success it counts the dollar sign as well: "$12" gives index 11 and
    // used = 3. Text after the digits is no error here, so a caller that needs the whole text
    // consumed compares used with its length.
    used = 0;
    if (text.empty() || text[0] != '$')
        return -1;
    long long n = 0;
    size_t k = apnum::ReadInt(text.substr(1), n);
    if (k == 0 || n < 1 || n > kMacroVarCount)
        return -1;
    used = 1 + k;
    return static_cast<int>(n - 1);
}

// One operand: a variable or a decimal number (read as a prefix, like strtod).
bool ReadOperand(std::string_view text, int& var, double& value, std::string_view whole)
{
    // A var of -1 marks the operand as a constant held in value. Empty text succeeds as the
    // constant 0. The parameter whole serves only the log message, so the user sees the full token
    // and not a fragment.
    var = -1;
    value = 0;
    if (text.empty())
        return true;
    if (text[0] == '$') {
        size_t used = 0;
        var = ReadVariable(text, used);
        if (var < 0) {
            LogBadToken(whole, "variable outside $1 to $30");
            return false;
        }
        return true;
    }
    if (apnum::ReadDouble(text, value) == 0) {
        LogBadToken(whole, "no number");
        return false;
    }
    return true;
}

// Rounds halves away from zero, alike on both sides: 2.5 becomes 3 and -2.5 becomes -3.
double MacroRound(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// A count a statement computes, rounded; values no count can reach (and NaN) become bounds any
// count check refuses, never an integer overflow.
long long StatementCount(double v)
{
    if (std::isnan(v))
        return 0;
    // The clamp comes before the cast because converting a double outside the range of long long
    // is undefined; 1e15 fits easily.
    return static_cast<long long>(MacroRound(std::clamp(v, -1e15, 1e15)));
}

// Turns the point counter-clockwise about the origin. Quarter turns only swap and negate, so they
// stay exact, where sine and cosine would leave tiny residues. Negative angles are first brought
// into 0 to 360: -90 becomes 270 and takes (1, 0) to (0, -1).
void RotatePoint(double& x, double& y, double degrees)
{
    double r = std::fmod(degrees, 360.0);
    if (r < 0)
        r += 360.0;
    if (r == 0)
        return;
    double nx, ny;
    if (r == 90) {
        nx = -y;
        ny = x;
    } else if (r == 180) {
        nx = -x;
        ny = -y;
    } else if (r == 270) {
        nx = y;
        ny = -x;
    } else {
        double a = r * std::numbers::pi / 180.0;
        double c = std::cos(a), s = std::sin(a);
        nx = x * c - y * s;
        ny = y * c + x * s;
    }
    x = nx;
    y = ny;
}

// Changes the constants of an expression so that its value is multiplied by f
// (or negated); variable operands stay.
void MulExpr(tagAPEXPR& e, double f)
{
    switch (e.op) {
    case '+':
    case '-':
        // In a sum both constants take the factor: 2+3 times 2 is held as 4+6.
        if (e.leftVar < 0)
            e.leftConst *= f;
        if (e.rightVar < 0)
            e.rightConst *= f;
        break;
    case 'X':
        // In a product just one factor may change, or the multiplier would count twice: 2X3 times
        // 2 becomes 4X3, still one multiplication by 2.
        if (e.leftVar < 0)
            e.leftConst *= f;
        else if (e.rightVar < 0)
            e.rightConst *= f;
        break;
    case '/':
        if (e.leftVar < 0)
            e.leftConst *= f;
        else if (e.rightVar < 0 && f != 0)
            e.rightConst /= f;
        break;
    default:
        break;
    }
}

// Shifts the value of a sum or difference by d; products, quotients and comparisons are left as
// they are, and so is a pair of two variables. One constant takes the whole shift. On the right of
// a minus the sign flips: $1-2 shifted by 5 becomes $1-(-3), which is $1+3.
void AddExpr(tagAPEXPR& e, double d)
{
    if (e.op != '+' && e.op != '-')
        return;
    if (e.leftVar < 0)
        e.leftConst += d;
    else if (e.rightVar < 0)
        e.rightConst += (e.op == '+') ? d : -d;
}

double ConstValue(const tagAPEXPR& e)
{
    // Evaluation writes the cached value into the expression, so a copy is used to keep the
    // argument const. The local zeroed array keeps an assignment from reaching a macro's values. A
    // variable would read as 0, hence the callers ask IsConstant first.
    tagAPEXPR c = e;
    double vars[kMacroVarCount] = {};
    return EvaluateExpression(c, vars);
}

// Turns a point held by two constant expressions; variable points stay.
void RotateConstPoint(tagAPEXPR& ex, tagAPEXPR& ey, double degrees)
{
    // Both coordinates must be constant because a turn mixes x into y and y into x. An expression
    // that assigns a variable is also left, since the constant put in its place would drop the
    // assignment.
    if (!ex.IsConstant() || !ey.IsConstant() || ex.assignVar >= 0 || ey.assignVar >= 0)
        return;
    double x = ConstValue(ex), y = ConstValue(ey);
    RotatePoint(x, y, degrees);
    ex = ConstExpression(x);
    ey = ConstExpression(y);
}

int ExposureInt(const tagAPEXPR& e)
{
    if (e.leftVar >= 0)
        return 0;
    double v = e.leftConst;
    // Checked before the cast, because converting a non-finite or too large double to int is
    // undefined. Fractions are cut, so 1.9 gives 1.
    if (!std::isfinite(v) || v > 2e9 || v < -2e9)
        return 0;
    return static_cast<int>(v);
}

// Outline record layout: [exposure, count, x0, y0, ..., rotation].
size_t OutlinePointCount(const tagAPPRIM& r) { return r.params.size() >= 3 ? (r.params.size() - 3) / 2 : 0; }

// Evaluate's record of a tool declared by a comment. The size is copied straight into diameters
// and widths without unit conversion, so it must already be in database units.
struct Tool {
    int number;
    int size;
};

}  // namespace

tagAPEXPR ConstExpression(double v)
{
    // Only the left constant is set; the default expression supplies the rest, an addition with
    // nothing on the right, so the value is v itself.
    tagAPEXPR e;
    e.leftConst = v;
    return e;
}

// Takes the token apart from the left: an optional "$n=", the left operand, one operator, the
// right operand. "$3=$1X2" gives assignVar 2, leftVar 0, op 'X' and rightConst 2. An empty token
// is the constant 0. Failures are logged here, and out may then be half filled, so use it only
// after true.
bool ParseExpression(std::string_view token, tagAPEXPR& out)
{
    out = tagAPEXPR();
    // Measured before blanks are removed, so blanks count towards the limit.
    if (token.size() > kMacroTokenMax) {
        LogBadToken(token, "longer than 255 characters");
        return false;
    }
    // blanks carry no meaning inside a parameter
    std::string t;
    t.reserve(token.size());
    for (char c : token)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            t += c;
    std::string_view expr(t);
    size_t eq = expr.find('=');
    if (eq != std::string_view::npos) {
        std::string_view lhs = expr.substr(0, eq);
        if (lhs.size() < 2 || lhs[0] != '$') {
            LogBadToken(token, "assignment to no variable");
            return false;
        }
        long long n = 0;
        size_t k = apnum::ReadInt(lhs.substr(1), n);
        // The number must fill the whole left side: "$1a=2" is refused, because only one of the
        // two characters after the dollar sign is a digit.
        if (k == 0 || k != lhs.size() - 1 || n < 1 || n > kMacroVarCount) {
            LogBadToken(token, "variable outside $1 to $30");
            return false;
        }
        out.assignVar = static_cast<int>(n - 1);
        expr = expr.substr(eq + 1);
    }
    // operator: the first of + - / X >, after one leading minus; a sign after an exponent
    // mark belongs to the number
    size_t opPos = std::string_view::npos;
    // Starting at 1 after a leading minus keeps "-5" a plain number, while "-5+2" still finds its
    // plus. In "1E-3" the minus follows an E with a digit before it and is passed over. A
    // lower-case x is no operator here, unlike in ReadModifiers.
    for (size_t i = (!expr.empty() && expr[0] == '-') ? 1 : 0; i < expr.size(); ++i) {
        char c = expr[i];
        if (c == '+' || c == '-' || c == '/' || c == 'X' || c == '>') {
            if ((c == '-' || c == '+') && i > 0 && (expr[i - 1] == 'E' || expr[i - 1] == 'e') && i >= 2 &&
                ((expr[i - 2] >= '0' && expr[i - 2] <= '9') || expr[i - 2] == '.'))
                continue;
            opPos = i;
            break;
        }
    }
    if (opPos == std::string_view::npos && expr.size() > 2 && expr[0] == '-' && expr[1] == '$') {
        // a negated variable reads as 0 minus the variable
        size_t used = 0;
        // The left constant stays at its default of 0, which makes "-$2" evaluate as 0-$2. The
        // plus 1 in the length check accounts for the minus cut off before reading.
        out.rightVar = ReadVariable(expr.substr(1), used);
        if (out.rightVar < 0 || used + 1 != expr.size()) {
            LogBadToken(token, "variable outside $1 to $30");
            return false;
        }
        out.op = '-';
        return true;
    }
    std::string_view left = opPos == std::string_view::npos ? expr : expr.substr(0, opPos);
    if (!ReadOperand(left.empty() && opPos == std::string_view::npos ? expr : left, out.leftVar, out.leftConst, token))
        return false;
    // An empty left side is skipped and stays 0, so "+5" is held as 0+5.
    if (out.leftVar < 0 && !left.empty()) {
        // left constant: the decimal value of the text, so a negative number or an exponent is read whole
        apnum::ReadDouble(expr, out.leftConst);
    }
    if (opPos != std::string_view::npos) {
        out.op = expr[opPos];
        // The right side may carry its own sign, so "2X-3" reads -3 as its operand. This also lets
        // "$1--3", which AddExpr can bring about, be read back.
        std::string_view right = expr.substr(opPos + 1);
        if (right.empty()) {
            LogBadToken(token, "operator without operand");
            return false;
        }
        if (!ReadOperand(right, out.rightVar, out.rightConst, token))
            return false;
        // one operator per expression: what follows the right operand is not read
        size_t used = 0;
        // The operand is read a second time just to learn where it ends. "1+2+3" is accepted as
        // 1+2, with "+3" reported as ignored.
        if (out.rightVar >= 0) {
            ReadVariable(right, used);
        } else {
            double dummy;
            used = apnum::ReadDouble(right, dummy);
        }
        if (used < right.size())
            AddLogLine("Aperture macro expression \"" + Clip(token) + "\": only one operator is evaluated, \"" +
                           Clip(right.substr(used)) + "\" ignored.",
                       LOG_WARNING);
    } else if (out.leftVar >= 0) {
        // "$1abc" must not pass as $1, so a lone variable has to reach the end of the expression.
        size_t used = 0;
        ReadVariable(expr, used);
        if (used < expr.size()) {
            LogBadToken(token, "text after the variable");
            return false;
        }
    }
    return true;
}

// Computes the value, keeps it in e.cached and, for an assignment, stores it in vars. That makes a
// call more than a query: "$1=$1+1" counts up each time it is evaluated, so the order and number
// of calls matter. With null vars, variables read as 0 and assignments store nothing.
double EvaluateExpression(tagAPEXPR& e, double* vars)
{
    auto get = [&](int var, double c) -> double {
        if (var < 0)
            return c;
        if (var >= kMacroVarCount || !vars)
            return 0;
        return vars[var];
    };
    double l = get(e.leftVar, e.leftConst);
    double r = get(e.rightVar, e.rightConst);
    double v;
    switch (e.op) {
    case '-':
        v = l - r;
        break;
    case '/':
        // Division by zero yields 0 rather than an infinity.
        v = (r != 0) ? l / r : 0;
        break;
    case '>':
        v = l > r ? 1 : 0;
        break;
    case 'X':
        v = l * r;
        break;
    // Plus lands here, together with any operator not listed.
    default:
        v = l + r;
        break;
    }
    // Overflow ends here: 1e200X1e200 is infinite and becomes 0, so callers receive finite numbers
    // and can convert them to units and angles.
    if (!std::isfinite(v))
        v = 0;
    e.cached = v;
    if (e.assignVar >= 0 && e.assignVar < kMacroVarCount && vars)
        vars[e.assignVar] = v;
    return v;
}

// The inverse of ParseExpression. With metric set, constants are multiplied by 25.4, so 0.1 is
// written as 2.54; variable numbers are not touched. Counts and angles have to be written with
// metric off.
std::string ExpressionToText(const tagAPEXPR& e, bool metric)
{
    std::string s;
    if (e.assignVar >= 0)
        s += "$" + apnum::Dec(e.assignVar + 1) + "=";
    auto operand = [&](int var, double c) {
        if (var >= 0)
            return "$" + apnum::Dec(var + 1);
        const double v = metric ? c * 25.4 : c;
        std::string text = apnum::Trimmed(v);
        if (text.size() > 32) {
            // far beyond any board: the shortest form that reads back, within a token's length
            char buf[40];
            // The shortest scientific form of a double needs at most 24 characters, so the buffer
            // suffices and the result code needs no check.
            const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
            text.assign(buf, r.ptr);
            // Shortens 1e+40 to 1e40. A negative exponent keeps its minus, which ParseExpression
            // recognises as part of the number.
            const size_t plus = text.find("e+");
            if (plus != std::string::npos)
                text.erase(plus + 1, 1);
        }
        return text;
    };
    s += operand(e.leftVar, e.leftConst);
    // Only a right side of "+0" is left out, so plain numbers and lone variables come out without
    // an operator. Zero after another operator is kept, because X0 or >0 changes the value.
    if (e.rightVar >= 0 || e.rightConst != 0 || e.op != '+') {
        s += e.op;
        s += operand(e.rightVar, e.rightConst);
    }
    return s;
}

// A comment counts with its maximum length plus a terminator, whatever it really holds; the other
// known codes count by their number of parameters. An unknown code gives 0.
size_t PrimitiveRecordSize(const tagAPPRIM& rec)
{
    switch (rec.code) {
    case AMP_COMMENT:
        return sizeof(tagAPPRIM) + kMacroCommentMax + 1;
    case AMP_CIRCLE:
    case AMP_LINE:
    case AMP_OUTLINE:
    case AMP_POLYGON:
    case AMP_MOIRE:
    case AMP_THERMAL:
    case AMP_RECT_CENTRE:
    case AMP_RECT_LOWLEFT:
    case AMP_ARC:
    case AMP_VARIABLE:
        return sizeof(tagAPPRIM) + rec.params.size() * sizeof(tagAPEXPR);
    default:
        return 0;
    }
}

bool MacroNameAcceptable(std::string_view name) { return !name.empty() && name.size() <= kMacroNameMax; }

// Splits text such as "0.06X0.02" at either case of X and returns how many values were stored. An
// empty field still takes a place as 0: "1XX3" gives 1, 0, 3. Entries of values past the returned
// count are not written, so the caller clears them if it needs to.
int ReadModifiers(std::string_view text, double* values, int maxValues)
{
    int n = 0;
    size_t i = 0;
    text = apnum::TrimView(text);
    if (text.empty())
        return 0;
    // The comparison includes the end of the text so that a trailing X yields one more empty
    // field: "1X" gives 1 and 0.
    while (i <= text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != 'X' && text[j] != 'x')
            ++j;
        // Tested before the store, so no more than maxValues entries are ever written. The warning
        // appears once and the rest is dropped together.
        if (n >= maxValues) {
            AddLogLine("Aperture modifiers \"" + Clip(text) + "\": more than " + apnum::Dec(maxValues) +
                           " values, the rest ignored.",
                       LOG_WARNING);
            break;
        }
        double v = 0;
        std::string_view tok = apnum::TrimView(text.substr(i, j - i));
        if (!tok.empty() && apnum::ReadDouble(tok, v) == 0)
            AddLogLine("Aperture modifier \"" + Clip(tok) + "\" is no number, read as 0.", LOG_WARNING);
        values[n++] = v;
        if (j >= text.size())
            break;
        i = j + 1;
    }
    return n;
}

bool ArcWrittenAsChords() { return ArcChordFlag().IsSet(); }
void SetArcWrittenAsChords(bool on) { ArcChordFlag().Set(on); }

// Parses one statement and appends it to prims. Blank, malformed or unknown statements return null
// and leave prims unchanged, as the record is built aside and stored at the very end. The pointer
// returned refers to the element inside prims and is not for the caller to delete.
tagAPPRIM* tagAPMACRO::AddPrimitive(std::string_view statement)
{
    // the statement without its "*"
    std::string st;
    st.reserve(statement.size());
    for (char c : statement)
        if (c != '*')
            st += c;
    std::string_view sv = apnum::TrimView(st);
    if (sv.empty())
        return nullptr;

    tagAPPRIM rec;
    // The tokens are views into st, which must stay unchanged as long as they are used. Empty
    // fields are dropped, so in "1,1,,0.5" the last value moves up one place and counts as the
    // second parameter.
    std::vector<std::string_view> tok;
    {
        size_t i = 0;
        while (i <= sv.size()) {
            size_t j = sv.find(',', i);
            if (j == std::string_view::npos)
                j = sv.size();
            std::string_view f = apnum::TrimView(sv.substr(i, j - i));
            if (!f.empty())
                tok.push_back(f);
            if (j >= sv.size())
                break;
            i = j + 1;
        }
    }
    if (tok.empty())
        return nullptr;
    int code;
    if (tok[0][0] == '$') {
        code = AMP_VARIABLE;
    } else {
        long long c = 0;
        if (apnum::ReadInt(tok[0], c) == 0) {
            AddLogLine("Aperture macro \"" + Clip(name) + "\": statement not understood: \"" + Clip(sv) + "\".",
                       LOG_WARNING);
            return nullptr;
        }
        // Code 2 is taken as a line and is therefore written back as 20. The clamp precedes the
        // cast because a huge number could otherwise wrap onto a valid code: 4294967297 would
        // become 1 in a 32-bit int.
        code = (c == 2) ? AMP_LINE : static_cast<int>(std::clamp<long long>(c, -1, 1000));
        // 127 is only how a "$" statement is kept, never a primitive code of a file
        if (code == AMP_VARIABLE)
            code = -1;
    }
    rec.code = code;
    const size_t T = tok.size();
    auto expr = [&](size_t i, tagAPEXPR& e) -> bool {
        // A missing token reads as 0. This is how optional last parameters work: a circle needs
        // only five tokens, its code and four values, and the fifth parameter is then 0.
        if (i >= T) {
            e = tagAPEXPR();
            return true;
        }
        return ParseExpression(tok[i], e);
    };
    // Parses count tokens into consecutive parameters and stops at the first one refused. The
    // caller must have sized rec.params beforehand.
    auto fill = [&](size_t firstTok, size_t count, size_t firstParam) -> bool {
        for (size_t k = 0; k < count; ++k)
            if (!expr(firstTok + k, rec.params[firstParam + k]))
                return false;
        return true;
    };
    auto tooFew = [&]() {
        AddLogLine("Aperture macro \"" + Clip(name) + "\": statement \"" + Clip(sv) +
                       "\" has too few or too many parameters.",
                   LOG_WARNING);
        return nullptr;
    };
    bool ok = true;
    switch (code) {
    case AMP_COMMENT: {
        // the text after the statement's first character; a cut that ends in blanks drops them,
        // as the statement's own end does, so the comment reads back as it is written
        std::string_view text = sv.substr(1, kMacroCommentMax);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        rec.comment = std::string(text);
        break;
    }
    case AMP_CIRCLE:
        if (T < 5)
            return tooFew();
        rec.params.resize(5);
        ok = fill(1, 5, 0);
        break;
    case AMP_LINE:
        if (T < 7)
            return tooFew();
        rec.params.resize(7);
        ok = fill(1, 7, 0);
        break;
    case AMP_POLYGON:
        if (T < 7)
            return tooFew();
        rec.params.resize(6);
        ok = fill(1, 6, 0);
        break;
    case AMP_MOIRE:
        if (T != 10)
            return tooFew();
        rec.params.resize(10);
        // This statement has no exposure of its own. A constant 1 is stored in front so that
        // parameter 0 is the exposure in this record as in the others; tokens and parameters then
        // share the same index. Thermals do the same.
        rec.params[0] = ConstExpression(1);
        ok = fill(1, 9, 1);
        break;
    case AMP_THERMAL:
        if (T != 7)
            return tooFew();
        rec.params.resize(7);
        rec.params[0] = ConstExpression(1);
        ok = fill(1, 6, 1);
        break;
    case AMP_RECT_CENTRE:
    case AMP_RECT_LOWLEFT:
        if (T < 6)
            return tooFew();
        rec.params.resize(6);
        ok = fill(1, 6, 0);
        break;
    case AMP_ARC:
        if (T != 13)
            return tooFew();
        rec.params.resize(12);
        ok = fill(1, 12, 0);
        break;
    case AMP_VARIABLE:
        rec.params.resize(1);
        ok = ParseExpression(tok[0], rec.params[0]);
        break;
    case AMP_OUTLINE: {
        if (T < 8)
            return tooFew();
        long long declared = 0;
        // Only a count that begins with a number of at least 1 is accepted.
        apnum::ReadInt(tok[2], declared);
        if (declared < 1) {
            AddLogLine("Aperture macro \"" + Clip(name) + "\": outline \"" + Clip(sv) + "\" has no vertex count.",
                       LOG_WARNING);
            return nullptr;
        }
        // The number of points follows from the tokens, not from the declared count. Code,
        // exposure, count and rotation take four tokens and the closing point two, so a closed
        // triangle with 12 tokens gives a = 3 and 4 points. A declared count that disagrees is
        // replaced by a.
        size_t a = (T - 6) / 2;
        tagAPEXPR exposure, count, rotation;
        if (!expr(1, exposure))
            return nullptr;
        if (static_cast<size_t>(declared) == a) {
            if (!expr(2, count))
                return nullptr;
        } else {
            count = ConstExpression(static_cast<double>(a));
        }
        std::vector<tagAPEXPR> pts(2 * (a + 1));
        for (size_t k = 0; k < pts.size(); ++k)
            if (!expr(3 + k, pts[k]))
                return nullptr;
        if (!expr(3 + pts.size(), rotation))
            return nullptr;
        // Closes an open outline by repeating its first point. Three points without a closing one
        // make 10 tokens, so a = 2; after the repeat there are 4 points and the count becomes 3.
        // Evaluate depends on one point more than the count.
        if (!pts[0].SameAs(pts[pts.size() - 2]) || !pts[1].SameAs(pts[pts.size() - 1])) {
            pts.push_back(pts[0]);
            pts.push_back(pts[1]);
            count = ConstExpression(static_cast<double>(a + 1));
        }
        rec.params.reserve(pts.size() + 3);
        rec.params.push_back(exposure);
        rec.params.push_back(count);
        rec.params.insert(rec.params.end(), pts.begin(), pts.end());
        rec.params.push_back(rotation);
        break;
    }
    default:
        AddLogLine("Aperture macro \"" + Clip(name) + "\": unknown primitive in \"" + Clip(sv) + "\".", LOG_WARNING);
        return nullptr;
    }
    if (!ok)
        return nullptr;
    prims.push_back(std::move(rec));
    return &prims.back();
}

// Takes the record without checks. WriteText and the transforms index params directly by code, so
// the record must have the full parameter layout that AddPrimitive gives that code.
void tagAPMACRO::AppendPrimitive(const tagAPPRIM& rec) { prims.push_back(rec); }

void tagAPMACRO::SetParameters(std::string_view modifiers)
{
    // Clearing first makes variables without a modifier read 0 instead of a value left by an
    // earlier aperture or by an assignment.
    std::fill(std::begin(params), std::end(params), 0.0);
    ReadModifiers(modifiers, params, kMacroVarCount);
}

void tagAPMACRO::SetParameterBlock(const double* values)
{
    // Null keeps the present parameters. Otherwise values must hold kMacroVarCount numbers, as
    // that many are copied.
    if (!values)
        return;
    std::copy(values, values + kMacroVarCount, params);
}

bool tagAPMACRO::HasCode(int code) const
{
    for (const auto& p : prims)
        if (p.code == code)
            return true;
    return false;
}

// Evaluates on the macro's own params, so assignments overwrite what the modifiers set there. The
// next call fills them afresh.
bool tagAPMACRO::EvaluateWithText(CGraphic& graphic, std::string_view modifiers, bool metric)
{
    SetParameters(modifiers);
    return Evaluate(graphic, nullptr, metric);
}

// Runs the records in order and hands the resulting list to graphic. A given values array must
// have kMacroVarCount entries and is changed by assignments; with null, params is used and
// changed. Returns false when nothing was drawn. Inputs are read as millimetres or inches
// according to metric.
bool tagAPMACRO::Evaluate(CGraphic& graphic, double* values, bool metric)
{
    double* vars = values ? values : params;
    graphic.Clear();
    graphic.width = graphic.height = 0;
    std::vector<Tool> tools;
    auto findTool = [&](int n) -> const Tool* {
        for (const auto& t : tools)
            if (t.number == n)
                return &t;
        return nullptr;
    };
    // Comments steer the statements after them. ",@mill", ",@slot" and ",@circ" open a group that
    // lasts until ",@end" or the next opener, while ",@t" names a tool in pending that the next
    // circle outside a group uses up.
    enum Mode { None, Mill, Slot, Circ } mode = None;
    int modeTool = -1;
    int pending = -1;
    tagADPRIM* head = nullptr;
    tagADPRIM* tail = nullptr;
    auto append = [&](tagADPRIM* p) {
        if (!head)
            head = p;
        else
            tail->next = p;
        tail = p;
    };
    auto db = [&](double v) { return ToDbUnitsByCode(v, metric ? kUnitMillimetre : kUnitInch); };
    // The offset at skips the keyword and one separator: in ",@mill 12" the number starts at 7.
    // The result is later added to a base code such as ADM_TOOL, so it is held to 0-999; -1 means
    // no usable tool.
    auto readTool = [&](const std::string& c, size_t at) -> int {
        long long n = -1;
        if (c.size() <= at || apnum::ReadInt(std::string_view(c).substr(at), n) == 0)
            return -1;
        if (n < 0 || n > 999) {
            AddLogLine("Aperture macro \"" + Clip(name) + "\": tool number in \"" + Clip(c) + "\" outside 0-999.",
                       LOG_WARNING);
            return -1;
        }
        return static_cast<int>(n);
    };
    const bool intrinsic = IsIntrinsic();
    try {
        for (auto& rec : prims) {
            // Parameters the record does not have read as 0. Evaluation stores the cached value,
            // which is why the records are walked by non-const reference.
            auto E = [&](size_t i) -> double {
                return i < rec.params.size() ? EvaluateExpression(rec.params[i], vars) : 0.0;
            };
            auto dark = [&]() { return E(0) != 0 ? 1 : 0; };
            switch (rec.code) {
            case AMP_COMMENT: {
                const std::string& c = rec.comment;
                if (c.rfind(",@nctool", 0) == 0) {
                    auto* t = new tagADTOOL;
                    if (!t->ParseMacroComment(c)) {
                        delete t;
                        AddLogLine("Aperture macro \"" + Clip(name) + "\": NC tool comment not understood: \"" +
                                       Clip(c) + "\".",
                                   LOG_WARNING);
                        break;
                    }
                    append(t);
                    bool found = false;
                    // A repeated tool number updates the size for later statements. The new tool
                    // primitive is still appended, so the graphic's list keeps both.
                    for (auto& x : tools)
                        if (x.number == t->number) {
                            x.size = t->size;
                            found = true;
                        }
                    if (!found)
                        tools.push_back({t->number, t->size});
                } else if (c.rfind(",@mill", 0) == 0) {
                    mode = Mill;
                    modeTool = readTool(c, 7);
                } else if (c.rfind(",@slot", 0) == 0) {
                    mode = Slot;
                    modeTool = readTool(c, 7);
                } else if (c.rfind(",@circ", 0) == 0) {
                    mode = Circ;
                    modeTool = readTool(c, 7);
                } else if (c.rfind(",@end", 0) == 0) {
                    mode = None;
                    modeTool = -1;
                } else if (c.rfind(",@t", 0) == 0) {
                    pending = readTool(c, 4);
                }
                break;
            }
            case AMP_CIRCLE: {
                auto* p = new tagADCIRCLE;
                p->exposure = dark();
                bool sized = false;
                // Inside a group a circle is marked as the group's cap and a pending tool is left
                // waiting. Outside, a pending tool gives the circle its code, and also its
                // diameter if the tool was declared; otherwise the diameter comes from the
                // statement.
                if (mode != None) {
                    p->SetCode(ADM_GROUP_CAP);
                } else if (pending >= 0) {
                    p->SetCode(ADM_TOOL + pending);
                    if (const Tool* t = findTool(pending)) {
                        p->diameter = t->size;
                        sized = true;
                    }
                    pending = -1;
                }
                if (!sized) {
                    double d = E(1);
                    // Negative diameters are dropped. Zero is kept for ordinary macros and dropped
                    // for intrinsic ones.
                    if (d < 0 || (d == 0 && intrinsic)) {
                        delete p;
                        break;
                    }
                    p->diameter = db(d);
                }
                p->x = db(E(2));
                p->y = db(E(3));
                append(p);
                break;
            }
            case AMP_LINE: {
                auto* p = new tagADLINE;
                p->exposure = dark();
                int tool = mode != None ? modeTool : pending;
                // Tool 0 is not looked up, so such a line takes its width from the statement.
                const Tool* t = tool >= 1 ? findTool(tool) : nullptr;
                if (t) {
                    p->width = t->size;
                } else {
                    double w = E(1);
                    if (w < 0) {
                        delete p;
                        break;
                    }
                    p->width = db(w);
                }
                double x1 = E(2), y1 = E(3), x2 = E(4), y2 = E(5), r = E(6);
                // Both ends turn about the macro's origin, not about the middle of the line.
                RotatePoint(x1, y1, r);
                RotatePoint(x2, y2, r);
                p->x1 = db(x1);
                p->y1 = db(y1);
                p->x2 = db(x2);
                p->y2 = db(y2);
                // A group whose tool number could not be read has modeTool -1. The test keeps that
                // from being added to the base code, which would yield a different code.
                if (mode == Mill && modeTool >= 0)
                    p->SetCode(ADM_MILL + modeTool);
                else if (mode == Slot && modeTool >= 0)
                    p->SetCode(ADM_SLOT + modeTool);
                append(p);
                break;
            }
            case AMP_OUTLINE: {
                double nv = E(1);
                long long n = StatementCount(nv);
                size_t stored = OutlinePointCount(rec);
                if (n < 1)
                    break;
                // The closing point needs a place too, so a count of 3 requires 4 stored points.
                // This also bounds the resize below, as n may come from a variable. A smaller
                // count is accepted and uses the leading points.
                if (static_cast<size_t>(n) + 1 > stored) {
                    AddLogLine("Aperture macro \"" + Clip(name) + "\": outline vertex count " + apnum::Dec(n) +
                                   " exceeds its points, outline dropped.",
                               LOG_WARNING);
                    break;
                }
                auto* p = new tagADPOLYGON;
                p->exposure = dark();
                double r = E(rec.params.size() - 1);
                p->n = static_cast<int>(n);
                p->pts.resize(static_cast<size_t>(n) + 1);
                for (size_t i = 0; i <= static_cast<size_t>(n); ++i) {
                    double x = E(2 + 2 * i), y = E(3 + 2 * i);
                    RotatePoint(x, y, r);
                    p->pts[i] = {db(x), db(y)};
                }
                append(p);
                break;
            }
            case AMP_POLYGON: {
                long long v = StatementCount(E(1));
                if (v < 3 || v > 10)
                    break;
                auto* p = new tagADPOLYGON;
                p->exposure = dark();
                double cx = E(2), cy = E(3), d = E(4), r = E(5);
                p->n = static_cast<int>(v);
                p->pts.resize(static_cast<size_t>(v) + 1);
                for (long long i = 0; i < v; ++i) {
                    // Vertices lie on a circle of diameter d, the first at angle r. Four vertices
                    // with d = 2 and r = 0 about the origin are (1,0), (0,1), (-1,0) and (0,-1).
                    double a = (360.0 / static_cast<double>(v) * static_cast<double>(i) + r) * std::numbers::pi / 180.0;
                    p->pts[static_cast<size_t>(i)] = {db(cx + d / 2 * std::cos(a)), db(cy + d / 2 * std::sin(a))};
                }
                // The first vertex is copied rather than computed at 360 degrees, so the polygon
                // closes exactly.
                p->pts[static_cast<size_t>(v)] = p->pts[0];
                append(p);
                break;
            }
            case AMP_MOIRE: {
                double cx = E(1), cy = E(2), D = E(3), thick = E(4), gap = E(5);
                long long rings = StatementCount(E(6));
                double ct = E(7), cl = E(8), r = E(9);
                if (D < 0)
                    break;
                // If thickness plus gap is zero or negative, D never shrinks and only this cap
                // bounds the number of circles built.
                rings = std::clamp<long long>(rings, 0, 10000);
                for (long long i = 0; i < rings; ++i) {
                    if (i > 0 && D <= 0)
                        break;  // the rings have closed up
                    auto* c = new tagADCIRCLE;
                    c->diameter = db(D);
                    c->x = db(cx);
                    c->y = db(cy);
                    append(c);
                    // A ring is a full circle followed by a clear one inside it, so their order in
                    // the list matters. With D = 1 and thickness and gap both 0.125, the rings are
                    // 1 to 0.75 and 0.5 to 0.25; then D reaches 0 and the loop ends.
                    double inner = D - 2 * thick;
                    if (inner > 0) {
                        auto* cc = new tagADCIRCLE;
                        cc->exposure = 0;
                        cc->diameter = db(inner);
                        cc->x = db(cx);
                        cc->y = db(cy);
                        append(cc);
                    }
                    D -= 2 * (thick + gap);
                }
                if (ct <= 0)
                    ct = 0.0005;
                // The crosshair comes after the rings so that their clear circles do not erase it.
                // The first pass makes the horizontal bar and the second the vertical one, both
                // turned by r about the origin.
                for (int k = 0; k < 2; ++k) {
                    double x1 = k == 0 ? cx - cl / 2 : cx, y1 = k == 0 ? cy : cy - cl / 2;
                    double x2 = k == 0 ? cx + cl / 2 : cx, y2 = k == 0 ? cy : cy + cl / 2;
                    RotatePoint(x1, y1, r);
                    RotatePoint(x2, y2, r);
                    auto* l = new tagADLINE;
                    l->width = db(ct);
                    l->x1 = db(x1);
                    l->y1 = db(y1);
                    l->x2 = db(x2);
                    l->y2 = db(y2);
                    append(l);
                }
                break;
            }
            case AMP_THERMAL: {
                double cx = E(1), cy = E(2), od = E(3), id = E(4), gap = E(5), r = E(6);
                if (od < 0)
                    break;
                auto* c = new tagADCIRCLE;
                c->diameter = db(od);
                c->x = db(cx);
                c->y = db(cy);
                append(c);
                auto* cc = new tagADCIRCLE;
                cc->exposure = 0;
                // A negative inner diameter counts as 0.
                cc->diameter = db(std::max(0.0, id));
                cc->x = db(cx);
                cc->y = db(cy);
                append(cc);
                if (gap <= 0)
                    gap = 0.001;
                // Two clear bars as long as the outer diameter cut the ring into four parts. They
                // have to follow the outer circle in the list to erase from it.
                for (int k = 0; k < 2; ++k) {
                    double x1 = k == 0 ? cx - od / 2 : cx, y1 = k == 0 ? cy : cy - od / 2;
                    double x2 = k == 0 ? cx + od / 2 : cx, y2 = k == 0 ? cy : cy + od / 2;
                    RotatePoint(x1, y1, r);
                    RotatePoint(x2, y2, r);
                    auto* l = new tagADLINE;
                    l->exposure = 0;
                    l->width = db(gap);
                    l->x1 = db(x1);
                    l->y1 = db(y1);
                    l->x2 = db(x2);
                    l->y2 = db(y2);
                    append(l);
                }
                break;
            }
            case AMP_RECT_CENTRE:
            case AMP_RECT_LOWLEFT: {
                double w = E(1), h = E(2), x = E(3), y = E(4), r = E(5);
                if (w < 0 || h < 0)
                    break;
                if (rec.code == AMP_RECT_CENTRE && w == 0 && intrinsic)
                    break;
                double cx = x, cy = y;
                if (rec.code == AMP_RECT_LOWLEFT) {
                    cx = x + w / 2;
                    cy = y + h / 2;
                }
                double x1, y1, x2, y2, lw;
                // A rectangle is held as a line along its longer side, as wide as the shorter one.
                // With w = 4, h = 2 and centre (0,0) it runs from (-2,0) to (2,0) with width 2;
                // the end points lie on the short edges.
                if (w < h) {
                    x1 = cx;
                    y1 = cy - h / 2;
                    x2 = cx;
                    y2 = cy + h / 2;
                    lw = w;
                } else {
                    x1 = cx - w / 2;
                    y1 = cy;
                    x2 = cx + w / 2;
                    y2 = cy;
                    lw = h;
                }
                RotatePoint(x1, y1, r);
                RotatePoint(x2, y2, r);
                auto* l = new tagADLINE;
                l->exposure = dark();
                l->width = db(lw);
                l->x1 = db(x1);
                l->y1 = db(y1);
                l->x2 = db(x2);
                l->y2 = db(y2);
                append(l);
                break;
            }
            case AMP_ARC: {
                auto* a = new tagADARC;
                a->exposure = dark();
                a->width = db(E(1));
                a->cx = db(E(2));
                a->cy = db(E(3));
                a->sx = db(E(4));
                a->sy = db(E(5));
                a->ex = db(E(6));
                a->ey = db(E(7));
                // Angles are kept in whole tenths of a degree, so 45 degrees becomes 450. The
                // clamp keeps the value within int before the cast.
                a->startAngle = static_cast<int>(MacroRound(std::clamp(E(8) * 10, -1e9, 1e9)));
                a->sweep = static_cast<int>(MacroRound(std::clamp(E(9) * 10, -1e9, 1e9)));
                a->radius = db(E(10));
                a->Rotate(E(11));
                if (mode == Mill && modeTool >= 0)
                    a->SetCode(ADM_MILL + modeTool);
                else if (mode == Circ && modeTool >= 0)
                    a->SetCode(ADM_DRILLCIRC + modeTool);
                append(a);
                break;
            }
            case AMP_VARIABLE:
                // Evaluated just for its effect on vars; the statement draws nothing.
                E(0);
                break;
            default:
                break;
            }
        }
    } catch (...) {
        // The list is still held by this function here, so what was appended is freed before the
        // exception goes on.
        FreePrimitiveList(head);
        throw;
    }
    graphic.SetPrimitives(head, true);
    return head != nullptr;
}

bool EvaluateMacro(tagAPMACRO& m, CGraphic& g, double* values, bool metric) { return m.Evaluate(g, values, metric); }

// Passes each piece of text to line, to lines or to both; either may be missing. The result counts
// pieces, not statements: a long outline takes several, and an arc takes three per chord.
int tagAPMACRO::WriteText(const std::function<void(const std::string&)>& line, std::vector<std::string>* lines,
                          bool metric) const
{
    int count = 0;
    auto emit = [&](const std::string& s) {
        if (line)
            line(s);
        if (lines)
            lines->push_back(s);
        ++count;
    };
    // T converts lengths to the output unit. N leaves counts and angles unscaled, since a 90
    // degree rotation must stay 90 in millimetres too. X writes the exposure as an integer.
    auto T = [&](const tagAPEXPR& e) { return ExpressionToText(e, metric); };
    auto N = [&](const tagAPEXPR& e) { return ExpressionToText(e, false); };
    auto X = [&](const tagAPEXPR& e) { return apnum::Dec(ExposureInt(e)); };
    for (const auto& rec : prims) {
        const auto& p = rec.params;
        switch (rec.code) {
        case AMP_COMMENT:
            emit("0" + rec.comment + "*\n");
            break;
        case AMP_CIRCLE:
            emit("1," + X(p[0]) + "," + T(p[1]) + "," + T(p[2]) + "," + T(p[3]) + "*\n");
            break;
        case AMP_LINE:
            emit("20," + X(p[0]) + "," + T(p[1]) + "," + T(p[2]) + "," + T(p[3]) + "," + T(p[4]) + "," + T(p[5]) + "," +
                 N(p[6]) + "*\n");
            break;
        case AMP_OUTLINE: {
            std::string rot = N(p.back());
            std::string s = "4," + X(p[0]) + "," + N(p[1]);
            size_t npts = OutlinePointCount(rec);
            // Reserves room for the rotation that ends the statement. With a rotation of one
            // character the limit is 250, so s stays at 249 or less and the last piece is at most
            // 249+1+1+2 = 253 characters.
            const size_t limit = rot.size() < 251 ? 251 - rot.size() : 0;
            for (size_t i = 0; i < npts; ++i) {
                std::string xy = T(p[2 + 2 * i]) + "," + T(p[3 + 2 * i]);
                if (s.size() + 1 + xy.size() >= limit && !s.empty()) {
                    emit(s + ",");
                    s = xy;
                } else {
                    s += "," + xy;
                }
            }
            emit(s + "," + rot + "*\n");
            break;
        }
        case AMP_POLYGON:
            emit("5," + X(p[0]) + "," + N(p[1]) + "," + T(p[2]) + "," + T(p[3]) + "," + T(p[4]) + "," + N(p[5]) +
                 "*\n");
            break;
        case AMP_MOIRE:
            emit("6," + T(p[1]) + "," + T(p[2]) + "," + T(p[3]) + "," + T(p[4]) + "," + T(p[5]) + "," + N(p[6]) + "," +
                 T(p[7]) + "," + T(p[8]) + "," + N(p[9]) + "*\n");
            break;
        case AMP_THERMAL:
            emit("7," + T(p[1]) + "," + T(p[2]) + "," + T(p[3]) + "," + T(p[4]) + "," + T(p[5]) + "," + N(p[6]) +
                 "*\n");
            break;
        case AMP_RECT_CENTRE:
        case AMP_RECT_LOWLEFT:
            emit(apnum::Dec(rec.code) + "," + X(p[0]) + "," + T(p[1]) + "," + T(p[2]) + "," + T(p[3]) + "," + T(p[4]) +
                 "," + N(p[5]) + "*\n");
            break;
        case AMP_ARC: {
            // standard readers know no arc: write it as chords with round joints
            tagAPMACRO one;
            one.flags = flags;
            std::copy(std::begin(params), std::end(params), one.params);
            one.prims.push_back(rec);
            CGraphic g;
            one.Evaluate(g, nullptr, false);
            const auto* a = dynamic_cast<const tagADARC*>(g.Head());
            if (!a)
                break;
            SetArcWrittenAsChords(true);
            // Evaluated values are in database units, 100000 to the millimetre and thus 2540000 to
            // the inch.
            auto unit = [&](double v) { return apnum::Trimmed(metric ? v / 100000.0 : v / 2540000.0); };
            int seg = std::max(1, ArcSegmentAngle());
            double sweepT = a->sweep * 100.0;  // thousandths
            // Rounded up so that no chord exceeds the chosen angle, up to the cap below. A sweep
            // of 90 degrees is 900 tenths or 90000 thousandths and gives 9 chords at 10 degrees;
            // 95 degrees gives 10. A zero sweep still gives one.
            int chords = std::max(1, static_cast<int>(std::ceil(std::fabs(sweepT) / seg)));
            chords = std::min(chords, 3600);
            double r = std::hypot(static_cast<double>(a->sx) - a->cx, static_cast<double>(a->sy) - a->cy);
            double a0 = std::atan2(static_cast<double>(a->sy) - a->cy, static_cast<double>(a->sx) - a->cx);
            double sw = a->sweep / 10.0 * std::numbers::pi / 180.0;
            std::string e = apnum::Dec(a->exposure ? 1 : 0);
            std::string w = unit(a->width);
            double px = a->sx, py = a->sy;
            for (int i = 1; i <= chords; ++i) {
                double qx, qy;
                if (i == chords) {
                    // The last chord ends on the stored end point rather than a computed one, so
                    // rounding cannot leave the arc short of it.
                    qx = a->ex;
                    qy = a->ey;
                } else {
                    double ang = a0 + sw * i / chords;
                    qx = std::round(a->cx + r * std::cos(ang));
                    qy = std::round(a->cy + r * std::sin(ang));
                }
                // A line and a circle of the same width at each end form one chord with round
                // joints. The rotation is 0 because evaluation has already turned the points.
                emit("20," + e + "," + w + "," + unit(px) + "," + unit(py) + "," + unit(qx) + "," + unit(qy) +
                     ",0*\n");
                emit("1," + e + "," + w + "," + unit(px) + "," + unit(py) + "*\n");
                emit("1," + e + "," + w + "," + unit(qx) + "," + unit(qy) + "*\n");
                px = qx;
                py = qy;
            }
            break;
        }
        case AMP_VARIABLE:
            emit(ExpressionToText(p[0], false) + "*\n");
            break;
        default:
            break;
        }
    }
    return count;
}

void tagAPMACRO::Mirror(int axis)
{
    for (auto& rec : prims) {
        auto& p = rec.params;
        // Takes the index of an x coordinate. Axis 1 negates that x, any other axis the y stored
        // right after it.
        auto negX = [&](size_t ix) { MulExpr(p[axis == 1 ? ix : ix + 1], -1); };
        switch (rec.code) {
        case AMP_CIRCLE:
            negX(2);
            break;
        case AMP_OUTLINE:
            for (size_t i = 0; i < OutlinePointCount(rec); ++i)
                negX(2 + 2 * i);
            break;
        case AMP_LINE:
            negX(2);
            negX(4);
            break;
        case AMP_ARC: {
            negX(2);
            negX(4);
            negX(6);
            auto& sa = p[8];
            if (sa.IsConstant()) {
                double v = ConstValue(sa);
                if (axis == 1) {
                    // Reversing x takes a direction of 30 degrees to 150 and one of 200 to -20,
                    // which is brought back to 340. Reversing y takes 30 to 330, and the fmod
                    // turns 360 into 0.
                    v = 180 - v;
                    if (v < 0)
                        v += 360;
                } else {
                    v = std::fmod(360 - v, 360.0);
                }
                sa = ConstExpression(v);
            }
            // A mirrored arc runs the other way round, so its sweep changes sign.
            MulExpr(p[9], -1);
            break;
        }
        default:
            break;
        }
    }
}

void tagAPMACRO::Offset(double dx, double dy)
{
    for (auto& rec : prims) {
        auto& p = rec.params;
        // Takes the index of an x coordinate and shifts the pair, in the units of the stored
        // constants. Lines and outlines are turned later, in Evaluate, so their shift is turned
        // with them: dx = 1 on a line rotated by 90 degrees moves it along y.
        auto off = [&](size_t ix) {
            AddExpr(p[ix], dx);
            AddExpr(p[ix + 1], dy);
        };
        switch (rec.code) {
        case AMP_CIRCLE:
            off(2);
            break;
        case AMP_OUTLINE:
            for (size_t i = 0; i < OutlinePointCount(rec); ++i)
                off(2 + 2 * i);
            break;
        case AMP_LINE:
            off(2);
            off(4);
            break;
        case AMP_ARC:
            off(2);
            off(4);
            off(6);
            break;
        default:
            break;
        }
    }
}

void tagAPMACRO::Rotate(int thousandths) { RotateDegrees(thousandths / 1000.0); }

void tagAPMACRO::RotateDegrees(double a)
{
    for (auto& rec : prims) {
        auto& p = rec.params;
        switch (rec.code) {
        case AMP_CIRCLE:
            RotateConstPoint(p[2], p[3], a);
            break;
        case AMP_OUTLINE:
        case AMP_LINE:
            // Lines and outlines end with their rotation, so the angle is stored there in place of
            // the old one and the points stay as they are. Circles and arcs have their constant
            // points turned at once.
            p.back() = ConstExpression(a);
            break;
        case AMP_ARC:
            RotateConstPoint(p[2], p[3], a);
            RotateConstPoint(p[4], p[5], a);
            RotateConstPoint(p[6], p[7], a);
            // The start direction turns with the arc; the sweep is relative to it and stays.
            AddExpr(p[8], a);
            break;
        default:
            break;
        }
    }
}

void tagAPMACRO::Scale(double f)
{
    for (auto& rec : prims) {
        auto& p = rec.params;
        switch (rec.code) {
        case AMP_CIRCLE:
            MulExpr(p[1], f);
            MulExpr(p[2], f);
            MulExpr(p[3], f);
            break;
        case AMP_OUTLINE:
            for (size_t i = 0; i < 2 * OutlinePointCount(rec); ++i)
                MulExpr(p[2 + i], f);
            break;
        case AMP_LINE:
            for (size_t i = 1; i <= 5; ++i)
                MulExpr(p[i], f);
            break;
        case AMP_ARC:
            // Width and the three points are lengths, and so is the radius at index 10. The angles
            // at 8, 9 and 11 must not be scaled.
            for (size_t i = 1; i <= 7; ++i)
                MulExpr(p[i], f);
            MulExpr(p[10], f);
            break;
        default:
            break;
        }
    }
}

void tagAPMACRO::SwapXY()
{
    for (auto& rec : prims) {
        auto& p = rec.params;
        // Swaps whole expressions, so coordinates that hold variables are handled as well.
        auto sw = [&](size_t ix) { std::swap(p[ix], p[ix + 1]); };
        switch (rec.code) {
        case AMP_CIRCLE:
            sw(2);
            break;
        case AMP_OUTLINE:
            for (size_t i = 0; i < OutlinePointCount(rec); ++i)
                sw(2 + 2 * i);
            break;
        case AMP_LINE:
            sw(2);
            sw(4);
            break;
        case AMP_ARC: {
            sw(2);
            sw(4);
            sw(6);
            if (p[8].IsConstant()) {
                // Exchanging x and y reflects about the diagonal: a direction of 30 degrees
                // becomes 60, and 120 becomes -30, stored as 330. The reflection also reverses the
                // sweep below.
                double v = 90 - ConstValue(p[8]);
                if (v < 0)
                    v += 360;
                p[8] = ConstExpression(v);
            }
            MulExpr(p[9], -1);
            break;
        }
        default:
            break;
        }
    }
}

void tagAPMACRO::InvertExposure()
{
    for (auto& rec : prims) {
        switch (rec.code) {
        case AMP_CIRCLE:
        case AMP_OUTLINE:
        case AMP_LINE:
        case AMP_ARC: {
            auto& e = rec.params[0];
            // Only a constant 1 turns into 0. Everything else, a variable included, becomes 1.
            bool one = e.IsConstant() && e.assignVar < 0 && ConstValue(e) == 1;
            e = ConstExpression(one ? 0 : 1);
            break;
        }
        default:
            break;
        }
    }
}

void AppendMacroLines(tagAPMACRO& to, const tagAPMACRO& from)
{
    // The two macros must be different objects, because appending to the list being walked would
    // break the loop.
    for (const auto& r : from.prims)
        to.prims.push_back(r);
}

void FreeMacroList(tagAPMACRO* first)
{
    while (first) {
        // The link is read before the delete, since it is gone with the object. Null is accepted
        // and does nothing.
        tagAPMACRO* n = first->next;
        delete first;
        first = n;
    }
}

tagAPMACRO* CopyMacro(const tagAPMACRO& src)
{
    auto* m = new tagAPMACRO(src);
    // The copied link still points into the source's list. Without this reset, FreeMacroList on
    // the copy would delete the source's successors.
    m->next = nullptr;
    return m;
}

// Copies the whole chain in order; an empty one gives null. Each copy ends the list until the next
// is linked, so the list can be freed at any point if a later copy throws.
tagAPMACRO* CopyMacroList(const tagAPMACRO* first)
{
    tagAPMACRO* head = nullptr;
    tagAPMACRO* tail = nullptr;
    try {
        for (; first; first = first->next) {
            tagAPMACRO* m = CopyMacro(*first);
            if (!head)
                head = m;
            else
                tail->next = m;
            tail = m;
        }
    } catch (...) {
        FreeMacroList(head);
        throw;
    }
    return head;
}

bool IsIntrinsicMacroName(std::string_view word)
{
    static const char* const names[] = {"C",
                                        "R",
                                        "O",
                                        "P",
                                        "NLCTOP",
                                        "NLCINNER",
                                        "NLCBOTTOM",
                                        "VARNOTHERMAL",
                                        "VARNOTHERMAL45",
                                        "VARNOTARGET",
                                        "VARNODIAMOND",
                                        "VARNODIA",
                                        "VARNOTHR",
                                        "VARNOTH4",
                                        "VARNOTRG"};
    // Compares whole words and respects case, so "c" or "CX" does not match "C".
    for (const char* n : names)
        if (word == n)
            return true;
    return false;
}
