// The variable table, the argument tokenizer and the expression evaluator.
#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "macro/Macro.h"
#include "macro/MacroState.h"

namespace {

// Stands in for a separator inside quotes while ParseMacroArguments splits the text; Unquote turns
// it back afterwards.
constexpr char kPlaceholder = 31;

// The zero test is needed because strchr also finds the terminating zero of the list.
bool IsOperatorChar(char c) { return c != 0 && std::strchr("=+-/*><[~\\@?&]|!", c) != nullptr; }

// strftime returns 0 when the text does not fit, which gives an empty string here.
std::string TimeText(const char* format)
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[128];
    const size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

// The date and time variables are recomputed whenever they are read.
void RefreshTimeVariable(CMacroVariable& v)
{
    if (v.name == "$DATE")
        v.text = TimeText("%A, %B %d, %Y");
    else if (v.name == "$DATENUMERIC")
        v.text = TimeText("%m-%d-%Y");
    else if (v.name == "$TIME")
        v.text = TimeText("%X");
}

std::string TypeName(int type)
{
    // The mask drops the argument flags, so a parameter kind can be named as well as a plain
    // variable type.
    switch (type & 7) {
    case kVarString:
        return "String";
    case kVarReal:
        return "Double";
    case kVarInteger:
        return "Integer";
    default:
        return "Unknown";
    }
}

// Lists the accepted types for error messages; a mask of string and real gives "String or Double".
std::string TypeNames(int mask)
{
    std::string s;
    for (int t : {kVarString, kVarReal, kVarInteger})
        if (mask & t)
            s += (s.empty() ? "" : " or ") + TypeName(t);
    return s;
}

void CheckIndex(int index)
{
    if (index < 0 || index >= MacroVariableCount())
        MacroError(kMacroUndefined);
}

// Does no check of its own, so callers run CheckIndex first. The reference dies when the table
// grows or is reordered.
CMacroVariable& Entry(int index) { return MacroRun().variables[static_cast<size_t>(index)]; }

// Reads a decimal number the way the language does: leading sign, digits, point and exponent;
// nothing readable is 0. No locale is involved.
double ReadNumber(std::string_view s)
{
    size_t i = 0;
    bool negative = false;
    // The sign is read by hand because from_chars does not accept a leading plus.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    double v = 0.0;
    // Reading stops at the first character that does not fit, so "12mm" gives 12.
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
        v = std::numeric_limits<double>::infinity();
    else if (r.ec != std::errc())
        v = 0.0;
    return negative ? -v : v;
}

// Splits "name(expr)" into the name and the 0-based element index; no parentheses: 0.
bool SplitElement(std::string_view text, std::string_view& name, std::int64_t& element, bool& hasElement)
{
    hasElement = false;
    element = 0;
    const size_t open = text.find('(');
    if (open == std::string_view::npos) {
        name = text;
        return true;
    }
    // The last closing parenthesis is taken, so an index may hold parentheses of its own, as in
    // A($B(2)).
    const size_t close = text.rfind(')');
    if (close == std::string_view::npos || close < open)
        MacroError(kMacroSyntax, "Missing closing parenthesis");
    name = text.substr(0, open);
    const double v = EvaluateMacroExpression(text.substr(open + 1, close - open - 1));
    // Macros count elements from 1 and the table from 0: A(3) gives element 2, while A(0) gives -1
    // and is an error.
    const std::int64_t k = RoundMacroValue(v) - 1;
    if (k < 0)
        MacroError(kMacroArrayIndex);
    element = k;
    hasElement = true;
    return true;
}

// Exact, case-sensitive search that returns the first match. Globals lie below the locals in the
// table, so they are found first.
int FindPlain(std::string_view name)
{
    const auto& vars = MacroRun().variables;
    for (size_t i = 0; i < vars.size();) {
        if (vars[i].name == name)
            return static_cast<int>(i);
        // The first element of an array holds its count, so the search jumps over the rest, which
        // carry the same name. The minimum of 1 keeps the loop moving when a count is 0.
        i += static_cast<size_t>(std::max(1, vars[i].count));
    }
    return -1;
}

void CheckName(std::string_view name)
{
    if (name.empty())
        MacroError(kMacroSyntax, "Variable name missing");
    if (name.size() > kMaxVariableNameLength)
        MacroError(kMacroSyntax, "Variable name longer than 255 characters");
}

// Adds nothing itself; it checks that the table has room and must run before the entries are
// pushed.
void Grow(size_t more)
{
    auto& vars = MacroRun().variables;
    if (vars.size() + more > kMaxMacroVariables)
        MacroError(kMacroTableFull);
}

// Rounded value for the bit and logic operators.
std::int64_t Rounded(double v) { return RoundMacroValue(v); }

// The tolerance scales with b: for b = 1000 it is 2e-7, and for b = 0 the values must match
// exactly.
bool EqualWithin(double a, double b) { return std::fabs(a - b) <= std::fabs(b) * 2e-10; }

// Angles are in radians. Arguments outside a function's domain, such as acos of 2, give NaN
// instead of a macro error, and NaN then travels on through the expression.
double ApplyFunction(double a, char code)
{
    switch (code) {
    case '?':
        return std::acos(a);
    case '@':
        return std::cos(a);
    case 'A':
        return std::floor(a);
    case 'B':
        return std::ceil(a);
    case 'C': {
        const double whole = std::trunc(a);
        return a - whole >= 0.5 ? whole + 1.0 : whole;
    }
    case 'D':
        return FromDbUnits(ToDbUnits(a, false, 0), false, 0);
    case 'E':
        return std::tan(a);
    case 'F':
        return std::atan(a);
    case 'G':
        return std::fabs(a);
    case '[':
        return std::sqrt(a);
    case '\\':
        return std::asin(a);
    case '~':
        return std::sin(a);
    default:
        return a;
    }
}

// Must list the same codes as the cases of ApplyFunction; a code missing here would end in
// Evaluate as an invalid operator.
bool IsFunctionCode(char c) { return c != 0 && std::strchr("?@ABCDEFG[\\~", c) != nullptr; }

// One parsed expression: target, first operand, operator, second operand.
struct tagEXPR {
    // Name to assign to, without its leading dollar sign; empty when the expression assigns
    // nothing.
    std::string target;
    double a = 0.0;
    double b = 0.0;
    // Empty when there is just one operand; b is then still 0, which lets Evaluate treat the case
    // as an addition.
    std::string op;
};

// The end of a variable name that starts at `from`: the next operator character outside
// parentheses.
size_t NameEnd(std::string_view s, size_t from)
{
    // Operators inside an element index do not end the name: in $A($I+1)+2, searched from 1, the
    // result is 8, the second plus.
    int depth = 0;
    size_t i = from;
    for (; i < s.size(); ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')')
            depth = std::max(0, depth - 1);
        else if (depth == 0 && IsOperatorChar(s[i]))
            break;
    }
    return i;
}

// The end of a group that opens at `open`: one past its matching closing parenthesis.
size_t GroupEnd(std::string_view s, size_t open)
{
    // The depth count finds the matching parenthesis, not the next one. For "(1+2)*3" opened at 0
    // the result is 5, where the operator stands.
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')' && --depth == 0)
            return i + 1;
    }
    MacroError(kMacroSyntax, "Missing closing parenthesis");
    return s.size();
}

// Where a group stands as an operand, after an optional sign; npos for none.
size_t GroupOpen(std::string_view s)
{
    // "(2+3)" gives 0 and "-(2+3)" gives 1, so the caller can tell from the position whether a
    // sign came first.
    const size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    return i < s.size() && s[i] == '(' ? i : std::string_view::npos;
}

double Operand(std::string_view s)
{
    // A group in parentheses is an expression of its own.
    if (const size_t open = GroupOpen(s); open != std::string_view::npos) {
        // For "-(2+3)" open is 1 and end is 6, so the inner text is the 3 characters "2+3", and
        // the value 5 is negated to -5.
        const size_t end = GroupEnd(s, open);
        const double v = EvaluateMacroExpression(s.substr(open + 1, end - open - 2));
        return open == 1 && s[0] == '-' ? -v : v;
    }
    // Variables are stored without the dollar sign that marks them in an expression. System names
    // carry one in the table, so $TRUE is written $$TRUE in an expression.
    if (!s.empty() && s[0] == '$') {
        const int index = FindMacroVariable(s.substr(1));
        if (index < 0)
            MacroError(kMacroUndefined, s.substr(1));
        if (index < 0)
            return 0.0;
        const CMacroVariable& v = MacroVariableAt(index);
        // A string variable counts by the number at its start, and as 0 when it has none.
        if (v.type == kVarString)
            return ReadNumber(v.text);
        return v.type == kVarInteger ? static_cast<double>(v.integer) : v.real;
    }
    return ReadNumber(s);
}

// Cuts the text into an optional target, a first operand, and an optional operator with its second
// operand. There is one operator per level, so longer calculations need groups, as in (1+2)*3.
// Operands are evaluated here, and groups recurse through EvaluateMacroExpression.
tagEXPR ParseExpression(std::string_view text)
{
    if (text.size() > kMaxExpressionLength)
        MacroError(kMacroSyntax, "Expression longer than 1023 characters");
    tagEXPR e;
    std::string_view s = text;
    // Assignment: an equals sign after the first character, not after an operator, and not
    // followed by an operator other than minus.
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')')
            depth = std::max(0, depth - 1);
        if (depth != 0 || s[i] != '=')
            continue;
        // Keeps the equals sign of <=, >= and != from being read as an assignment; the next test
        // does the same for ==. X=-3 still assigns.
        if (i == 0 || IsOperatorChar(s[i - 1]))
            break;
        if (i + 1 < s.size() && IsOperatorChar(s[i + 1]) && s[i + 1] != '-')
            break;
        // The target may be written with or without its dollar sign: $A=5 and A=5 both store to A.
        if (s[0] == '$')
            e.target = std::string(s.substr(1, i - 1));
        else
            e.target = std::string(s.substr(0, i));
        // The rest is parsed as if it stood alone, so $A=$B==2 stores the outcome of the
        // comparison, 1 or 0, in A.
        s = s.substr(i + 1);
        break;
    }
    // The first operand runs to the operator (a leading sign belongs to it).
    size_t opAt;
    if (const size_t open = GroupOpen(s); open != std::string_view::npos)
        opAt = GroupEnd(s, open);
    else if (!s.empty() && s[0] == '$')
        opAt = NameEnd(s, 1);
    else {
        size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
        // Exponents keep their sign with the number.
        for (; i < s.size(); ++i) {
            // A sign after e or E counts as part of the number when a digit stands before that
            // letter. In 1e-3+2 the minus at 2 is passed over and the operator is the plus at 4.
            if (IsOperatorChar(s[i]) &&
                !((s[i] == '-' || s[i] == '+') && i > 0 && (s[i - 1] == 'e' || s[i - 1] == 'E') && i > 1 &&
                  std::isdigit(static_cast<unsigned char>(s[i - 2]))))
                break;
        }
        opAt = i;
    }
    e.a = Operand(s.substr(0, opAt));
    // Nothing follows the first operand, so op stays empty. An empty text ends here too, with the
    // value 0.
    if (opAt >= s.size())
        return e;
    e.op = std::string(1, s[opAt]);
    size_t rest = opAt + 1;
    // A minus after an operator is the sign of the second operand, so 3*-2 has the operator * and
    // the operand -2.
    if (rest < s.size() && IsOperatorChar(s[rest]) && s[rest] != '-') {
        e.op += s[rest];
        ++rest;
        static const char* const kPairs[] = {"!=", "<=", ">=", "==", "&&", "||"};
        bool ok = false;
        for (const char* p : kPairs)
            ok = ok || e.op == p;
        if (!ok)
            MacroError(kMacroSyntax, "Invalid operator " + e.op);
    } else if (e.op == "!") {
        // The exclamation mark is an operator character just for the sake of !=; alone it is
        // refused.
        MacroError(kMacroSyntax, "Invalid operator !");
    }
    // A function code such as the one in $X~ has nothing after it, so b reads as 0 and is not
    // used.
    e.b = Operand(s.substr(rest));
    return e;
}

double Evaluate(const tagEXPR& e)
{
    const double a = e.a, b = e.b;
    // Without an operator b is 0, so the sum is the single operand.
    if (e.op.empty() || e.op == "+")
        return a + b;
    if (e.op == "-")
        return a - b;
    if (e.op == "*")
        return a * b;
    // A zero divisor is not reported as a macro error; floating-point division gives infinity or
    // NaN.
    if (e.op == "/")
        return a / b;
    if (e.op == "==")
        return EqualWithin(a, b) ? 1 : 0;
    if (e.op == "!=")
        return EqualWithin(a, b) ? 0 : 1;
    // The strict comparisons leave out the tolerance band and <= and >= include it, so values that
    // == calls equal are neither less nor greater. With b = 100 the band is 2e-8 wide on each
    // side.
    if (e.op == "<")
        return a < b - std::fabs(b) * 2e-10 ? 1 : 0;
    if (e.op == ">")
        return a > b + std::fabs(b) * 2e-10 ? 1 : 0;
    if (e.op == "<=")
        return a <= b + std::fabs(b) * 2e-10 ? 1 : 0;
    if (e.op == ">=")
        return a >= b - std::fabs(b) * 2e-10 ? 1 : 0;
    // Bit operators work on values rounded to integers: 6.4 & 3 becomes 6 & 3, which is 2.
    if (e.op == "&")
        return static_cast<double>(Rounded(a) & Rounded(b));
    if (e.op == "|")
        return static_cast<double>(Rounded(a) | Rounded(b));
    // Rounding decides truth here as well, so 0.4 counts as false and 0.5 as true.
    if (e.op == "&&")
        return (Rounded(a) != 0 && Rounded(b) != 0) ? 1 : 0;
    if (e.op == "||")
        return (Rounded(a) != 0 || Rounded(b) != 0) ? 1 : 0;
    // Function codes written after an operand end up here as the operator, and b plays no part.
    if (e.op.size() == 1 && IsFunctionCode(e.op[0]))
        return ApplyFunction(a, e.op[0]);
    MacroError(kMacroSyntax, "Invalid operator " + e.op);
    return 0.0;
}

void StoreTarget(const std::string& target, double value)
{
    if (target.empty())
        return;
    // A target not yet in the table is created as a real. An existing one turns into a real
    // whatever it was before, as SetRealVariable changes the type.
    const int index = FindOrCreateMacroVariable(target, kVarReal);
    SetRealVariable(index, value);
}

}  // namespace

// ---- The table ----------------------------------------------------------------------------------

int MacroVariableCount() { return static_cast<int>(MacroRun().variables.size()); }

// The reading access to an entry: it recomputes the date and time variables first, which a direct
// use of Entry would miss. The reference holds until the table changes.
const CMacroVariable& MacroVariableAt(int index)
{
    CheckIndex(index);
    if (index < 0 || index >= MacroVariableCount()) {
        static const CMacroVariable none;
        return none;
    }
    CMacroVariable& v = Entry(index);
    RefreshTimeVariable(v);
    return v;
}

// Takes a name without the marking dollar sign and returns a table index, or -1 when no such name
// exists. The index expression in parentheses is evaluated even if the name is missing.
int FindMacroVariable(std::string_view text)
{
    std::string_view name;
    std::int64_t element = 0;
    bool hasElement = false;
    SplitElement(text, name, element, hasElement);
    const int first = FindPlain(name);
    if (first < 0 || !hasElement)
        return first;
    // The elements of an array lie next to each other, so the bound is the count kept in the first
    // one.
    if (element >= MacroRun().variables[static_cast<size_t>(first)].count) {
        MacroError(kMacroArrayIndex);
        return -1;
    }
    return first + static_cast<int>(element);
}

int FindOrCreateMacroVariable(std::string_view text, int type)
{
    // An existing variable is returned whatever its type; the type argument matters just for a new
    // one.
    const int found = FindMacroVariable(text);
    if (found >= 0)
        return found;
    if (text.find('(') != std::string_view::npos) {
        // An element of an array that does not exist.
        MacroError(kMacroUndefined, text.substr(0, text.find('(')));
        return -1;
    }
    CheckName(text);
    Grow(1);
    CMacroVariable v;
    v.name = std::string(text);
    // A mask may allow several types; the new variable takes string before real before integer,
    // and real when none is set.
    v.type = (type & kVarString) ? kVarString
        : (type & kVarReal)      ? kVarReal
        : (type & kVarInteger)   ? kVarInteger
                                 : kVarReal;
    // Appended at the end, above globalBase, so the variable starts out as a local of the running
    // level.
    MacroRun().variables.push_back(std::move(v));
    return MacroVariableCount() - 1;
}

// Adds count neighbouring entries that share one name. Unlike FindOrCreateMacroVariable, it treats
// an existing name as an error, and that includes the name of a global.
void DeclareMacroVariable(std::string_view name, int type, std::int64_t count, bool array)
{
    CheckName(name);
    if (count < 1) {
        MacroError(kMacroArrayIndex);
        return;
    }
    // Bounding the count first keeps the addition in Grow from overflowing.
    if (count > static_cast<std::int64_t>(kMaxMacroVariables)) {
        MacroError(kMacroTableFull);
        return;
    }
    if (FindPlain(name) >= 0) {
        MacroError(kMacroDuplicate);
        return;
    }
    Grow(static_cast<size_t>(count));
    CMacroVariable v;
    v.name = std::string(name);
    v.type = type;
    auto& vars = MacroRun().variables;
    for (std::int64_t i = 0; i < count; ++i) {
        // An array of 3 gets the counts 3, 0, 0. FindPlain steps over the whole array by the first
        // one, and FindMacroVariable checks indexes against it.
        v.count = i == 0 ? static_cast<int>(count) : 0;
        v.array = i == 0 && array;
        vars.push_back(v);
    }
}

void DeclareMacroArray(int type, std::string_view text)
{
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    // Expects the form $NAME(size). An opening parenthesis before position 2 means there is no
    // name between it and the dollar sign.
    if (text.size() < 2 || text[0] != '$' || open == std::string_view::npos || close == std::string_view::npos ||
        close < open || open < 2) {
        MacroError(kMacroSyntax);
        return;
    }
    const double size = EvaluateMacroExpression(text.substr(open + 1, close - open - 1));
    // Written as a negated comparison so that NaN is refused too. The small slack lets through a
    // computed size that falls just short of 1.
    if (!(size >= 1.0 - 1e-9)) {
        MacroError(kMacroArrayIndex);
        return;
    }
    // Tested on the double, before rounding, so an infinite size is caught here as well.
    if (size > static_cast<double>(kMaxMacroVariables)) {
        MacroError(kMacroTableFull);
        return;
    }
    DeclareMacroVariable(text.substr(1, open - 1), type, RoundMacroValue(size), true);
}

// Storing changes the type of the entry to that of the value; count and array stay, so an array
// element keeps its place. The old text is cleared.
void SetRealVariable(int index, double value)
{
    CheckIndex(index);
    CMacroVariable& v = Entry(index);
    v.type = kVarReal;
    v.real = value;
    v.text.clear();
}

void SetIntegerVariable(int index, std::int64_t value)
{
    CheckIndex(index);
    CMacroVariable& v = Entry(index);
    v.type = kVarInteger;
    v.integer = value;
    v.text.clear();
}

// The numeric fields keep their earlier values, which the getters do not return while the type is
// string.
void SetStringVariable(int index, std::string_view value)
{
    CheckIndex(index);
    CMacroVariable& v = Entry(index);
    v.type = kVarString;
    v.text = std::string(value);
}

// Converts nothing: an integer variable is a type error here. GetNumericVariable accepts both
// numeric types.
double GetRealVariable(int index)
{
    const CMacroVariable& v = MacroVariableAt(index);
    if (v.type != kVarReal)
        MacroError(kMacroSyntax,
                   "Variable type is is not valid, type is: " + TypeName(v.type) + ", required type is: Double");
    return v.real;
}

std::int64_t GetIntegerVariable(int index)
{
    const CMacroVariable& v = MacroVariableAt(index);
    if (v.type != kVarInteger)
        MacroError(kMacroSyntax,
                   "Variable type is is not valid, type is: " + TypeName(v.type) + ", required type is: Integer");
    return v.integer;
}

std::string GetStringVariable(int index)
{
    const CMacroVariable& v = MacroVariableAt(index);
    if (v.type != kVarString)
        MacroError(kMacroSyntax,
                   "Variable type is is not valid, type is: " + TypeName(v.type) + ", required type is: String");
    return v.text;
}

double GetNumericVariable(int index)
{
    const CMacroVariable& v = MacroVariableAt(index);
    if (v.type == kVarInteger)
        return static_cast<double>(v.integer);
    if (v.type == kVarReal)
        return v.real;
    MacroError(kMacroSyntax, "Variable type is is not valid, type is: String, required type is: Double or Integer");
    return 0.0;
}

// Takes the name as the table holds it, so system names are passed with their dollar sign. A
// missing variable is created.
void SetMacroVariableByName(std::string_view name, double value)
{
    SetRealVariable(FindOrCreateMacroVariable(name, kVarReal), value);
}

void SetMacroStatus(double value) { SetMacroVariableByName("$STATUS", value); }

double MacroStatus()
{
    // Searches the table directly, so asking for the status neither evaluates an expression nor
    // creates the variable; a missing one reads as 0.
    const int i = FindPlain("$STATUS");
    if (i < 0)
        return 0.0;
    const CMacroVariable& v = MacroRun().variables[static_cast<size_t>(i)];
    return v.type == kVarInteger ? static_cast<double>(v.integer) : v.real;
}

// Expects the index of a plain variable or of the first element of an array, which moves as a
// whole.
void MakeMacroVariableGlobal(int index)
{
    CheckIndex(index);
    auto& run = MacroRun();
    if (static_cast<size_t>(index) < run.globalBase)
        return;
    const int count = std::max(1, run.variables[static_cast<size_t>(index)].count);
    // Moves the entry down to the end of the globals and shifts the locals in between up. With
    // globalBase 2, index 5 and count 1, entries 2 to 4 become 3 to 5, the variable lands at 2 and
    // the base becomes 3. Indexes held for those locals are out of date afterwards.
    std::rotate(run.variables.begin() + static_cast<std::ptrdiff_t>(run.globalBase), run.variables.begin() + index,
                run.variables.begin() + index + count);
    run.globalBase += static_cast<size_t>(count);
}

void DefineMacroSystemVariables()
{
    auto& run = MacroRun();
    // Runs once per state; a second call would put every name into the table twice. ResetRun
    // clears the flag together with the table.
    if (run.systemDefined)
        return;
    run.systemDefined = true;
    struct Row {
        const char* name;
        double value;
    };
    // Several names share a value, as $LTDRILL, $LTMILL and $LTNC do with 12, so a value does not
    // lead back to a single name.
    static const Row kConstants[] = {
        {"$TRUE", 1},
        {"$FALSE", 0},
        {"$YES", 1},
        {"$NO", 0},
        {"$VERSION", 16.9},
        {"$PLATFORM", 4},
        {"$INCHES", 0},
        {"$MILS", 1},
        {"$CM", 2},
        {"$MM", 3},
        {"$MICRONS", 4},
        {"$STATUS", 0},
        {"$ITEMMODE", 0},
        {"$WINDOWMODE", 1},
        {"$GROUPMODE", 2},
        {"$LAYERMODE", 3},
        {"$FLASH", 1},
        {"$DRAW", 2},
        {"$ROUND", 0},
        {"$SQUARE", 1},
        {"$RECTANGLE", 2},
        {"$OBLONG", 3},
        {"$OCTAGON", 4},
        {"$THERMAL", 5},
        {"$TARGET", 12},
        {"$MOIRE", 12},
        {"$DONUT", 6},
        {"$DIAMOND", 7},
        {"$HEXAGON", 8},
        {"$BUTTERFLY", 9},
        {"$TRIANGLE", 10},
        {"$BULLET", 11},
        {"$ELLIPSE", 13},
        {"$CUSTOM", 14},
        {"$DBFLASH", 1},
        {"$DBDRAW", 2},
        {"$DBARC", 3},
        {"$DBDRILL", 6},
        {"$DBSLOT", 7},
        {"$DBTEXT", 5},
        {"$DBPOLYGON", 4},
        {"$DBINSTANCE", 12},
        {"$DBDRILLEDCIRCLE", 13},
        {"$DBDRILLEDTEXT", 14},
        {"$DBMILLPATH", 15},
        {"$DBMILLCIRCLE", 16},
        {"$LTTOP", 0},
        {"$LTINNER", 1},
        {"$LTBOTTOM", 2},
        {"$LTPLANE", 3},
        {"$LTPLANENEG", 3},
        {"$LTPLANEPOS", 4},
        {"$LTSILKTOP", 5},
        {"$LTSILKBOT", 6},
        {"$LTMASKTOP", 7},
        {"$LTMASKBOT", 8},
        {"$LTPASTEMASKTOP", 9},
        {"$LTPASTEMASKBOT", 10},
        {"$LTBORDER", 11},
        {"$LTDRILL", 12},
        {"$LTMILL", 12},
        {"$LTNC", 12},
        {"$LTVSCORE", 18},
        {"$LTCOMPOSITE", 13},
        {"$LTDRAWING", 14},
        {"$LTINSULATOR", 15},
        {"$LTPASSIVEETCH", 16},
        {"$LTPASSIVESUB", 16},
        {"$LTPASSIVESCREEN", 17},
        {"$LTPASSIVEADD", 17},
        {"$LTOTHER", 19},
        {"$LTEXTERNALNET", 20},
        {"$SJINWARD", 1},
        {"$SJOUTWARD", 0},
        {"$SSHOMEPLATE", 0},
        {"$SSINVERTED", 1},
        {"$SSMELF", 2},
        {"$SSBULLET", 3},
        {"$SSSNUBNOSE", 4},
        {"$SSDOGBONE", 5},
        {"$SSORIGINAL", 6},
        {"$SSAPERTURE", 7},
        {"$SSROUND", 8},
        {"$SSSQUARE", 9},
        {"$SSRECTANGLE", 10},
        {"$SSOBLONG", 11},
        {"$SSELLIPSE", 12},
        {"$SSTRIANGLE", 13},
        {"$SSDIAMOND", 14},
        {"$SSARRAY", 15},
        {"$SSPERIMETERBAND", 16},
        {"$SSVNOTCH", 17},
        {"$SSCNOTCH", 18},
        {"$SSFIXEDARRAY", 20},
        {"$PMGENERATE", 0},
        {"$PMOPTIMIZE", 1},
        {"$COMPENSATION_NONE", 0},
        {"$COMPENSATION_LEFT", 1},
        {"$COMPENSATION_RIGHT", 2},
        {"$INDIVIDUALITEMS", 0},
        {"$LAYERCOMPOSITES", 1},
    };
    auto add = [&](const char* name, int type, double value) {
        CMacroVariable v;
        v.name = name;
        v.type = type;
        v.real = value;
        // Inserted at the end of the globals, not at the end of the table, so locals that already
        // exist move up and stay above the base.
        run.variables.insert(run.variables.begin() + static_cast<std::ptrdiff_t>(run.globalBase), v);
        ++run.globalBase;
    };
    for (const Row& r : kConstants)
        add(r.name, kVarReal, r.value);
    for (const char* n : {"$MAXLAYERS", "$ACTIVELAYER", "$CURRENTDCODE", "$SELGRPCNT", "$CALLDEPTH", "$VIEWMETRIC",
                          "$CURRENTDRILLTOOL"})
        add(n, kVarReal, 0);
    // The date and time entries stay empty in the table until MacroVariableAt fills them on a
    // read; $DSNNAME gets its text from SetDesignNameVariable.
    for (const char* n : {"$DSNNAME", "$DATE", "$DATENUMERIC", "$TIME"})
        add(n, kVarString, 0);
}

// Has an effect only once DefineMacroSystemVariables has run, since it does not create the
// variable itself.
void SetDesignNameVariable(std::string_view path)
{
    const int dsn = FindMacroVariable("$DSNNAME");
    if (dsn < 0)
        return;
    std::string text(path);
    // Stops at one character so that the root "/" is not emptied; "/jobs/a/" becomes "/jobs/a".
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    if (Options().optionWord & kOptionLowerCasePaths)
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SetStringVariable(dsn, text);
}

// ---- Arguments -------------------------------------------------------------------------------------

std::optional<std::vector<double>> ParseMacroNumbers(std::string_view text)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, text);
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
        const double v = list.params[static_cast<size_t>(i)].number;
        // One infinite or NaN value rejects the whole list. The empty optional sets this apart
        // from a text without numbers, which gives an empty vector.
        if (!std::isfinite(v))
            return std::nullopt;
        values.push_back(v);
    }
    return values;
}

// Builds the list that ParseMacroArguments reads and fills. Masks {A, B} give the slots A, B, B, B
// and so on, and without masks the slots accept nothing.
tagMACPARAMLIST MacroArgs(int wanted, std::initializer_list<int> masks)
{
    tagMACPARAMLIST list;
    list.wanted = wanted;
    size_t i = 0;
    for (int m : masks)
        if (i < kMaxMacroArguments)
            list.params[i++].kind = m;
    // The last mask serves every further slot.
    const int last = masks.size() ? *(masks.end() - 1) : 0;
    for (; i < kMaxMacroArguments; ++i)
        list.params[i].kind = last;
    return list;
}

namespace {

// A token is a bare variable: a dollar sign first and no operator outside parentheses.
bool IsBareVariable(std::string_view t)
{
    if (t.empty() || t[0] != '$')
        return false;
    // $A($I+1) is bare because its operator stands inside parentheses; $A+1 is not and has to be
    // evaluated.
    return NameEnd(t, 1) == t.size();
}

// Works in two passes: the first removes the quotes and restores separators, the second resolves
// the escapes \\, \n, \r and \t.
std::string Unquote(std::string_view token, char separator)
{
    std::string raw;
    for (size_t i = 1; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '\\' && i + 1 < token.size() && token[i + 1] == '"') {
            raw += '"';
            ++i;
            continue;
        }
        if (c == '\\' && i + 1 < token.size() && token[i + 1] == '\\') {
            // The pair is kept whole for the second pass. Reduced here, two backslashes and an n
            // would later be read as a line break; this way they end as one backslash and an n.
            raw += "\\\\";
            ++i;
            continue;
        }
        // The closing quote ends the value, and whatever follows it in the token is ignored.
        if (c == '"')
            break;
        raw += c == kPlaceholder ? separator : c;
    }
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char n = raw[i + 1];
            if (n == '\\' || n == 'n' || n == 'r' || n == 't') {
                out += n == '\\' ? '\\' : n == 'n' ? '\n' : n == 'r' ? '\r' : '\t';
                ++i;
                continue;
            }
        }
        // A backslash before another character is no escape and stays in the text.
        out += raw[i];
    }
    return out;
}

}  // namespace

// Hides quoted separators, splits the text into tokens, then matches each token with its slot. On
// entry a slot's kind is the mask of what it accepts; on return it is the kind found, so each
// parse needs a fresh list from MacroArgs. Returns the number of slots filled.
int ParseMacroArguments(tagMACPARAMLIST& list, std::string_view text)
{
    const std::string seps = list.separators;
    std::string copy(text);
    bool quoted = false;
    for (size_t i = 0; i < copy.size(); ++i) {
        // The character after a backslash is passed over, so an escaped quote does not change the
        // quoted state.
        if (copy[i] == '\\') {
            ++i;
            continue;
        }
        if (copy[i] == '"')
            quoted = !quoted;
        else if (quoted && !seps.empty() && seps.find(copy[i]) != std::string::npos)
            copy[i] = kPlaceholder;
    }
    std::vector<std::string> tokens;
    // Without separators the whole text is one argument, blanks and commas included.
    if (seps.empty()) {
        if (!copy.empty())
            tokens.push_back(copy);
    } else {
        // Separators inside parentheses do not split either (array elements, functions).
        std::string cur;
        int depth = 0;
        for (char c : copy) {
            if (c == '(')
                ++depth;
            else if (c == ')')
                depth = std::max(0, depth - 1);
            if (depth == 0 && seps.find(c) != std::string::npos) {
                // Empty tokens are dropped, so neighbouring separators count as one: "1,,2" gives
                // two arguments.
                if (!cur.empty())
                    tokens.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty())
            tokens.push_back(cur);
    }
    const char sep = seps.empty() ? ',' : seps[0];
    // A wanted count above kMaxMacroArguments asks for as many arguments as are given, up to that
    // limit; running out of tokens is then not an error.
    const int limit =
        list.wanted > static_cast<int>(kMaxMacroArguments) ? static_cast<int>(kMaxMacroArguments) : list.wanted;
    int k = 0;
    for (; k < limit; ++k) {
        tagMACPARAM& p = list.params[static_cast<size_t>(k)];
        const int allowed = p.kind;
        if (static_cast<size_t>(k) >= tokens.size()) {
            if (list.wanted > static_cast<int>(kMaxMacroArguments))
                break;
            MacroError(kMacroSyntax,
                       std::to_string(list.wanted) + " parameters required, only " + std::to_string(tokens.size()) +
                           " parameters provided");
            return k;
        }
        const std::string& t = tokens[static_cast<size_t>(k)];
        // Tried before the expression branch, so a caller that accepts variables gets the table
        // index and can write to it. If the mask names no variable type, the token can still be
        // evaluated as an expression.
        if (IsBareVariable(t) && (allowed & 7)) {
            const std::string_view name = std::string_view(t).substr(1);
            int index;
            if (allowed & kArgMustExist) {
                index = FindMacroVariable(name);
                if (index < 0) {
                    MacroError(kMacroUndefined, name);
                    return k;
                }
            } else {
                // A name not met before is created, which lets a command take a variable just to
                // put its result in.
                index = FindOrCreateMacroVariable(name, allowed & 7);
            }
            const CMacroVariable& v = MacroVariableAt(index);
            // An existing variable may have a type the slot does not accept; it is reported, not
            // converted.
            if (!(v.type & allowed & 7)) {
                MacroError(kMacroSyntax,
                           "Variable type is is not valid, type is: " + TypeName(v.type) +
                               ", required type is: " + TypeNames(allowed & 7));
                return k;
            }
            p.kind = v.type | kArgMustExist;
            p.variable = index;
            p.text = t;
            if (v.type == kVarString) {
                p.value = v.text;
                p.number = 0.0;
            } else {
                p.number = v.type == kVarInteger ? static_cast<double>(v.integer) : v.real;
                p.value = t;
            }
        } else if ((allowed & kArgExpression) && !t.empty() && t[0] != '"') {
            p.kind = kArgExpression;
            p.variable = -1;
            p.text = t;
            // The expression may hold an assignment, so parsing the arguments can itself change
            // variables.
            p.number = EvaluateMacroExpression(t);
            p.value = t;
        } else if ((allowed & kArgQuoted) && !t.empty() && t[0] == '"') {
            p.kind = kArgQuoted;
            p.variable = -1;
            p.text = Unquote(t, sep);
            p.value = p.text;
            p.number = 0.0;
        } else {
            MacroError(kMacroSyntax, "parameter " + std::to_string(k + 1) + " is not of the required type");
            return k;
        }
    }
    return k;
}

// ---- Expressions ------------------------------------------------------------------------------------

bool IsMacroZero(double value) { return std::fabs(value) <= 1e-10; }

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives 0.
std::int64_t RoundMacroValue(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
    // Casting a double outside the 64-bit range is undefined, so large values and infinities are
    // clamped first.
    if (r >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// Parses, calculates, then stores to the target if there is one; the result is returned either
// way. Groups and element indexes come back in here, so assignments inside them happen before the
// outer calculation.
double EvaluateMacroExpression(std::string_view text)
{
    const tagEXPR e = ParseExpression(text);
    const double result = Evaluate(e);
    StoreTarget(e.target, result);
    return result;
}

// Applies the function to the whole expression before storing: X=$Y+1 with the code G puts the
// absolute value of Y + 1 into X.
double ApplyMacroFunction(std::string_view text, char code)
{
    tagEXPR e = ParseExpression(text);
    double a = e.op.empty() ? e.a : Evaluate(e);
    const double result = ApplyFunction(a, code);
    StoreTarget(e.target, result);
    return result;
}

// Decides by the kind of argument: IsYes judges strings and quoted text, an integer variable is
// true unless 0, and reals and expressions are rounded first, so 0.4 is false.
bool MacroValueIsTrue(std::string_view text)
{
    // With kArgMustExist in the mask, testing an unknown variable is an error and does not create
    // it.
    tagMACPARAMLIST list =
        MacroArgs(1, {kVarString | kVarReal | kVarInteger | kArgQuoted | kArgExpression | kArgMustExist});
    if (ParseMacroArguments(list, text) < 1)
        return false;
    const tagMACPARAM& p = list.params[0];
    if ((p.kind & 7) == kVarString || p.kind == kArgQuoted)
        return IsYes(p.value);
    if ((p.kind & 7) == kVarInteger)
        return p.number != 0.0;
    return RoundMacroValue(p.number) != 0;
}
