/*
 * Turns typed lines into user apertures of a list and hands back the text of the lines that
 * defined none. Each line is eaten from the front through one shrinking view: D-code, shape name,
 * then up to three numbers. Every part is checked before SetShape is called, so a line refused by
 * those checks defines nothing. Lines depend on each other only through the list, where a D-code
 * once defined is refused to the lines handled later.
 */
#include "apertures/ApQuickAdd.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"

// Neither line defines an aperture if applied as it stands: after the D comes "-Code", and
// "Sample:" starts with no number, so both stay in the box.
const char* const kQuickAddSample = "D-Code  Shape  size1  [size2 [angle]]\r\nSample:  10 R .060";

namespace {

constexpr std::size_t kQuickAddLineMax = 255;

bool QuickAddBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void QuickAddSkip(std::string_view& s)
{
    while (!s.empty() && QuickAddBlank(s.front()))
        s.remove_prefix(1);
}

std::string_view QuickAddWord(std::string_view& s)
{
    QuickAddSkip(s);
    std::size_t n = 0;
    while (n < s.size() && !QuickAddBlank(s[n]))
        ++n;
    std::string_view word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

// A number as the line's reader takes it: false when the field holds none (it and the rest read 0).
bool QuickAddNumber(std::string_view& s, double& out)
{
    QuickAddSkip(s);
    std::string_view t = s;
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    // Both s and out change only on success. The plus sign is dropped by hand because from_chars
    // does not accept one; s still starts at it, so the distance to r.ptr below counts it too.
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v))
        return false;
    s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
    out = v;
    return true;
}

bool QuickAddLength(double user, int& out)
{
    // Sizes are never negative; one beyond the 32-bit range is no size.
    const tagDESIGNENV& env = GetDesignEnv();
    return user >= 0 && ToDbUnitsChecked(user, env.ViewMetric != 0, env.Units, out) && out >= 0;
}

}  // namespace

bool ParseQuickAddLine(CApertureList& apertures, std::string_view line)
{
    line = line.substr(0, kQuickAddLineMax);
    QuickAddSkip(line);
    // The D is optional: "D10 R .060", "d 10 R .060" and "10 R .060" give the same aperture.
    if (!line.empty() && (line.front() == 'D' || line.front() == 'd'))
        line.remove_prefix(1);
    QuickAddSkip(line);
    int dcode = 0;
    {
        std::string_view t = line;
        if (!t.empty() && t.front() == '+')
            t.remove_prefix(1);
        const auto r = std::from_chars(t.data(), t.data() + t.size(), dcode);
        if (r.ec != std::errc())
            return false;
        line.remove_prefix(static_cast<std::size_t>(r.ptr - line.data()));
    }
    // Only user D-codes: a hidden one would vanish from the views.
    if (!CApertureList::InRange(dcode, false) || apertures.IsDefined(dcode) || apertures.IsShapeDefined(dcode))
        return false;
    const std::string word(QuickAddWord(line));
    if (word.empty())
        return false;
    double size1 = 0, size2 = 0, angle = 0;
    // The first field that is no number ends the reading, and the sizes and angle not reached stay
    // 0.
    if (QuickAddNumber(line, size1) && QuickAddNumber(line, size2))
        QuickAddNumber(line, angle);
    const int shape = apertures.ShapeTypeFromName(word.c_str(), -1);
    if (shape < 0)
        return false;
    // A custom aperture takes the definition it names; "Custom" alone names none.
    int definition = -1;
    if (shape == ApShapeCustom) {
        definition = apertures.FindCustomAp(word);
        if (definition < 0)
            return false;
    }
    int s1 = 0, s2 = 0;
    if (!QuickAddLength(size1, s1) || !QuickAddLength(size2, s2))
        return false;
    // Degrees become whole thousandths, cut toward zero: 45.5 gives 45500. The range is tested
    // while still a double, since casting an out-of-range value to int is undefined.
    const double thousandths = std::trunc(angle * 1000.0);
    if (std::fabs(thousandths) >= static_cast<double>(INT_MAX))
        return false;
    if (!apertures.SetShape(dcode, shape, s1, s2, 0, definition))
        return false;
    if (apertures.IsShapeDefined(dcode)) {
        CAperture* aperture = apertures.GetAt(dcode);
        aperture->SetRotation(static_cast<int>(thousandths));
        aperture->SetDefaultType();
    }
    return apertures.IsShapeDefined(dcode);
}

std::string ApplyQuickAddText(CApertureList& apertures, std::string_view text)
{
    // Lines with their breaks, so that what stays keeps its own.
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    std::vector<bool> keep(lines.size(), true);
    // Going upward, the lowest of several lines for one D-code wins; those above it are refused as
    // already defined and stay. Blank lines hold no D-code, so they stay as well.
    for (std::size_t i = lines.size(); i-- > 0;) {
        std::string_view body = lines[i];
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
            body.remove_suffix(1);
        if (ParseQuickAddLine(apertures, body))
            keep[i] = false;
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (keep[i])
            out += lines[i];
    return out;
}
