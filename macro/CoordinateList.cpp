/*
 * Turns the text after a macro keyword into points and key presses and feeds them to an
 * interactive command through the macro shell. The text is split at its outer commas, each token
 * is evaluated, and the numbers are paired into points in database units. The whole list is read
 * before the command starts, and errors in it are raised through MacroError. Points can also be
 * written back as text in the same syntax. A separate reader shares the splitting and the unit
 * conversion but wants exactly four lengths.
 */
#include "macro/CoordinateList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "macro/Macro.h"
#include "macro/MacroShell.h"
#include "model/Browse.h"
#include "platform/UiPort.h"

namespace {

// The select mode bit of the select group.
constexpr unsigned kSelectGroupMode = 8;

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view Trim(std::string_view t)
{
    // The cast is needed because isspace is undefined for a negative char.
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
        t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.remove_suffix(1);
    return t;
}

// Commas inside parentheses belong to their token.
std::vector<std::string_view> SplitTokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    int depth = 0;
    size_t start = 0;
    // Runs one step past the end with a made-up comma, which closes the last token even when a
    // parenthesis is still open. "1,2," therefore gives a third, empty token, and empty text gives
    // one empty token.
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ',';
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = depth > 0 ? depth - 1 : 0;
        else if (c == ',' && (depth == 0 || i == text.size())) {
            tokens.push_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    return tokens;
}

// Inches to database units; a value beyond the design space stops the macro.
int Length(double inches)
{
    int db = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroDataError, "Value out of range");
    return db;
}

// Takes the text after the K in one of three forms: a $ expression, a quoted number, or a plain
// character whose own code is used. K"13" and K"0xD" both give 13, and KA gives 65.
int KeyCode(std::string_view rest)
{
    if (rest.empty())
        MacroError(kMacroSyntax, "Missing key");
    if (rest.front() == '$')
        return static_cast<int>(RoundMacroValue(EvaluateMacroExpression(rest)));
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
        std::string_view number = Trim(rest.substr(1, rest.size() - 2));
        int base = 10;
        if (number.size() > 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X')) {
            number.remove_prefix(2);
            base = 16;
        }
        int code = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), code, base);
        // The number must use up all the text between the quotes, so "13x" is refused.
        if (ec != std::errc() || end != number.data() + number.size() || number.empty())
            MacroError(kMacroSyntax, "Invalid key");
        return code;
    }
    return static_cast<unsigned char>(rest.front());
}

// "$name(start, end)": the elements start to end of the array, 1-based.
void ArrayRange(std::string_view token, std::vector<double>& values)
{
    // The caller has already refused empty tokens, so front() is valid here.
    if (token.front() != '$')
        MacroError(kMacroSyntax, "Invalid array range");
    const size_t open = token.find('(');
    const size_t comma = token.find(',', open);
    if (open == std::string_view::npos || comma == std::string_view::npos || token.back() != ')')
        MacroError(kMacroSyntax, "Invalid array range");
    const std::string_view name = Trim(token.substr(1, open - 1));
    const std::int64_t first = RoundMacroValue(EvaluateMacroExpression(Trim(token.substr(open + 1, comma - open - 1))));
    const std::int64_t last =
        RoundMacroValue(EvaluateMacroExpression(Trim(token.substr(comma + 1, token.size() - comma - 2))));
    if (first < 1 || last < 1 || last < first)
        MacroError(kMacroSyntax, "Invalid array range");
    const int index = FindMacroVariable(name);
    if (index < 0)
        MacroError(kMacroUndefined, name);
    const std::int64_t count = MacroVariableAt(index).count;
    if (last > count)
        MacroError(kMacroArrayIndex);
    // The size is capped before anything is added, so a huge range cannot fill memory first. Two
    // values make a point, hence twice the coordinate limit.
    if (last - first + 1 > static_cast<std::int64_t>(2 * kMaxMacroCoordinates))
        MacroError(kMacroSyntax, "Too many coordinates");
    // Elements lie one after another from the array's index, element k at index + k - 1. $P(3, 6)
    // adds four values, enough for two points.
    for (std::int64_t k = first; k <= last; ++k)
        values.push_back(GetNumericVariable(index + static_cast<int>(k - 1)));
}

}  // namespace

std::vector<tagMACROCOORD> ParseMacroCoordinates(std::string_view text)
{
    std::vector<tagMACROCOORD> out;
    if (Trim(text).empty())
        return out;
    // The list starts in absolute mode, and with previous at the origin a relative pair that comes
    // first is measured from 0, 0.
    bool relative = false;
    TPt<int> previous{0, 0};
    // Values wait here until they make a pair.
    std::vector<double> values;
    // Keys and points count against the same limit.
    const auto full = [&] {
        if (out.size() >= kMaxMacroCoordinates)
            MacroError(kMacroSyntax, "Too many coordinates");
    };
    // Turns each full pair of waiting values into a point. "1, 1, R, 0.5, 0, A, 2, 2" gives the
    // points 1, 1 then 1.5, 1 then 2, 2.
    const auto pairUp = [&] {
        for (size_t k = 0; k + 1 < values.size(); k += 2) {
            full();
            TPt<int> p(Length(values[k]), Length(values[k + 1]));
            if (relative) {
                // Each part fits an int but the sum may not, so it is formed in a wider type and
                // checked before narrowing.
                const long long x = static_cast<long long>(previous.x) + p.x;
                const long long y = static_cast<long long>(previous.y) + p.y;
                if (std::llabs(x) >= INT32_MAX || std::llabs(y) >= INT32_MAX)
                    MacroError(kMacroDataError, "Value out of range");
                p = TPt<int>(static_cast<int>(x), static_cast<int>(y));
            }
            // Absolute points move the reference too, so R continues from the last point whichever
            // way it was given.
            previous = p;
            tagMACROCOORD c;
            c.point = p;
            out.push_back(c);
        }
        // An odd value left over is an x still waiting for its y from a later token.
        if (values.size() % 2 == 0)
            values.clear();
        else
            values.erase(values.begin(), values.end() - 1);
    };
    for (const std::string_view token : SplitTokens(text)) {
        if (token.empty())
            MacroError(kMacroSyntax, "Missing coordinate");
        // The mode holds until the next A or R, and a pair uses the mode in force when its second
        // value arrives.
        if (token == "A" || token == "a" || token == "R" || token == "r") {
            relative = token == "R" || token == "r";
            continue;
        }
        // Any token that starts with K is a key. It leaves a waiting x alone, so a key between x
        // and y is listed before their point.
        if (token.front() == 'K' || token.front() == 'k') {
            full();
            tagMACROCOORD c;
            c.key = true;
            c.keyCode = KeyCode(token.substr(1));
            out.push_back(c);
            continue;
        }
        // A parenthesis with a comma after it marks an array range; $P(3) has no comma and is
        // evaluated as a single value.
        const size_t open = token.find('(');
        if (open != std::string_view::npos && token.find(',', open) != std::string_view::npos)
            ArrayRange(token, values);
        else
            values.push_back(EvaluateMacroExpression(token));
        pairUp();
    }
    if (!values.empty())
        MacroError(kMacroSyntax, "Coordinates must come in pairs");
    return out;
}

// Points are written in absolute form and keys as quoted decimal codes, a form
// ParseMacroCoordinates reads. No entries give an empty string.
std::string FormatMacroCoordinates(const std::vector<tagMACROCOORD>& entries)
{
    std::string out;
    for (const tagMACROCOORD& c : entries) {
        if (!out.empty())
            out += ", ";
        char buffer[64];
        if (c.key)
            std::snprintf(buffer, sizeof buffer, "K\"%d\"", c.keyCode);
        else
            std::snprintf(buffer, sizeof buffer, "%.12g, %.12g", FromDbUnits(c.point.x, false, 0),
                          FromDbUnits(c.point.y, false, 0));
        out += buffer;
    }
    return out;
}

void RunInteractiveFromMacro(int command, std::string_view arguments, bool selectGroupCheck)
{
    const bool groupMode = (CurrentSelectFilter().mode & kSelectGroupMode) != 0;
    // Applies only to callers that ask for the check: select-group mode with an empty group warns
    // and starts nothing.
    if (selectGroupCheck && groupMode && GetEnvironment().SelectGroupCount == 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "No select Group!");
        return;
    }
    // "INTERACTIVEONCE" (quoted) leaves the step to the user. The list is read first: a bad line
    // stops the macro before the command starts.
    const std::string_view text = Trim(arguments);
    // 17 is the 15 letters plus the two quotes; the letters match in either case.
    const bool once = text.size() == 17 && text.front() == '"' && text.back() == '"' &&
        std::equal(text.begin() + 1, text.end() - 1, "INTERACTIVEONCE",
                   [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    const std::vector<tagMACROCOORD> entries = once ? std::vector<tagMACROCOORD>() : ParseMacroCoordinates(arguments);
    if (!MacroShell().StartInteractiveCommand(command))
        return;
    // In select-group mode the command works on the group.
    if (selectGroupCheck && groupMode && text.empty())
        return;
    // With INTERACTIVEONCE, or an empty line outside the group case, the shell is handed an empty
    // list.
    MacroShell().FeedInteractiveCommand(entries);
}

// A blank text, a wrong count or an empty token returns false, while a value out of range is
// raised by Length.
bool ReadMacroFourValues(std::string_view text, int (&values)[4])
{
    if (Trim(text).empty())
        return false;
    const std::vector<std::string_view> tokens = SplitTokens(text);
    if (tokens.size() != 4)
        return false;
    // The values are collected here first, so the caller's array stays unchanged unless all four
    // could be read.
    int read[4];
    for (size_t i = 0; i < 4; ++i) {
        if (tokens[i].empty())
            return false;
        read[i] = Length(EvaluateMacroExpression(tokens[i]));
    }
    std::copy(std::begin(read), std::end(read), std::begin(values));
    return true;
}
