/*
 * Holds a number with its data type and an optional tolerance, and keeps a display text in step
 * with them. Lengths stay in database units of 1/100000 mm, so switching between two length types
 * changes how the number is shown, not the number. Setters store the new state and call Refresh,
 * which rebuilds m_text from it; those that return bool say whether something was changed. Typed
 * text comes in through SUEParse, and FormatNumber does the opposite conversion for display and
 * for properties. Constructors that take a type list copy the shared SUEFormat settings, so each
 * such value then formats by its own copy.
 */
#include "layers/SUEValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"

using namespace pxdb;

namespace {

// An absolute margin: it hides rounding noise near zero, but at 100000 units neighbouring doubles
// already lie further apart, so there the test amounts to exact equality.
constexpr double kEps = 1e-12;

bool Near(double a, double b) { return std::fabs(a - b) <= kEps; }

// Relies on the length types being numbered without a gap from SUE_INCHES (2) to SUE_MICRONS (6).
bool IsLength(int type) { return type >= SUE_INCHES && type <= SUE_MICRONS; }

std::string_view Trim(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    return t;
}

// The view is copied into a string because atof needs a terminating null. Text that starts with no
// number gives 0.
double ToDouble(std::string_view t) { return std::atof(std::string(t).c_str()); }

long ToLong(std::string_view t)
{
    const long v = std::strtol(std::string(t).c_str(), nullptr, 10);
    // Limits the size to 2147483647 both ways, so the result fits an int even where long has 64
    // bits: 3000000000 becomes 2147483647.
    return v > 2147483647L ? 2147483647L : v < -2147483647L ? -2147483647L : v;
}

// Half away from zero, kept inside the int range.
long RoundHalfAwayLong(double x)
{
    // Only NaN differs from itself. It would pass both range checks below and reach the cast,
    // which is undefined for it.
    if (!(x == x))
        return 0;
    // Negative numbers are mirrored before floor so that halves move away from zero: -2.5 gives
    // -floor(3.0) = -3, and 2.5 gives 3.
    const double r = x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
    return r > 2147483647.0 ? 2147483647L : r < -2147483647.0 ? -2147483647L : static_cast<long>(r);
}

std::string Printf(const char* format, double v)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

bool DesignMetric() { return IsMetricUnits(GetDesignEnv().Units); }

}  // namespace

// Returns a reference into the session value, so a change made through it is seen by later
// CopySettings calls but not by values that have already copied the settings.
tagSUEFORMAT& SUEFormat()
{
    static CSessionValue<tagSUEFORMAT> format(SessionTier::Layers, "layers.sueFormat");
    return *format;
}

int SUETypeOfUnit(int unit)
{
    switch (unit) {
    case kReqSetUnitMM:
        return SUE_MM;
    case kReqSetUnitMicron:
        return SUE_MICRONS;
    case kReqSetUnitInch:
        return SUE_INCHES;
    case kReqSetUnitOhms:
        return SUE_INTEGER;
    case kReqSetUnitPercent:
        return SUE_DOUBLE;
    default:
        return SUE_UNKNOWN;
    }
}

double SUEParse(std::string_view text, int type)
{
    if (text.empty())
        return 0;
    if (type == SUE_DOUBLE)
        return ToDouble(text);
    if (type == SUE_INTEGER)
        return static_cast<double>(ToLong(text));
    if (IsLength(type)) {
        // Shifts INCHES..MICRONS (2..6) to unit codes 0..4. Codes from 2 up are CM, MM and
        // MICRONS, hence the metric test.
        const int unit = type - 2;
        return ToDbUnits(ToDouble(text), unit >= 2, unit);
    }
    // SUE_UNKNOWN and types out of range end here.
    return 0;
}

// ---- construction -----------------------------------------------------------------------------

SUEValue::SUEValue() = default;

SUEValue::SUEValue(std::initializer_list<int> types, bool blankZero)
{
    Init(types, blankZero);
    Refresh();
}

SUEValue::SUEValue(double value, std::initializer_list<int> types, bool blankZero)
{
    Init(types, blankZero);
    m_value = value;
    Refresh();
}

SUEValue::SUEValue(double value, double plus, double minus, bool percent, std::initializer_list<int> types,
                   bool blankZero)
{
    Init(types, blankZero);
    m_value = value;
    m_tolPlus = plus;
    m_tolMinus = minus;
    m_percent = percent;
    m_hasTol = true;
    Refresh();
}

void SUEValue::Init(std::initializer_list<int> types, bool blankZero)
{
    m_blankZero = blankZero;
    CopySettings();
    // An empty list leaves m_allowed at its initial state, where every type is allowed, and starts
    // as an integer.
    if (types.size() == 0) {
        m_type = SUE_INTEGER;
        return;
    }
    for (bool& a : m_allowed)
        a = false;
    // The first type listed is the starting type, so the order of the list matters. Numbers
    // outside the table are skipped below, not stored.
    m_type = *types.begin();
    for (int t : types)
        if (t >= 0 && t < kSueTypeCount)
            m_allowed[t] = true;
}

void SUEValue::CopySettings()
{
    const tagSUEFORMAT& f = SUEFormat();
    m_decimals = f.decimals;
    m_minDecimals = f.minDecimals;
    m_trim = f.trim;
}

void SUEValue::SetFormat(int decimals, int minDecimals, bool trim)
{
    m_decimals = decimals;
    m_minDecimals = minDecimals;
    m_trim = trim;
    Refresh();
}

// ---- texts ------------------------------------------------------------------------------------

std::string SUEValue::FormatNumber(double x, int type) const
{
    // Divides database units down to the shown unit: 2540000 units are 1 inch, 1000 mils, 2.54 cm,
    // 25.4 mm or 25400 microns. Other types pass through unchanged.
    switch (type) {
    case SUE_INCHES:
        x = x / 100000.0 / 25.4;
        break;
    case SUE_MILS:
        x = x / 100.0 / 25.4;
        break;
    case SUE_CM:
        x = x / 1000000.0;
        break;
    case SUE_MM:
        x = x / 100000.0;
        break;
    case SUE_MICRONS:
        x = x / 100.0;
        break;
    default:
        break;
    }
    if (type == SUE_INTEGER) {
        const long n = RoundHalfAwayLong(x);
        if (m_blankZero && n == 0)
            return "";
        return std::to_string(n);
    }
    if (m_blankZero && std::fabs(x) <= kEps)
        return "";
    // The cap of 30 keeps the built format within its 16 bytes, and the longest double (309
    // digits, sign, point and 30 decimals) within Printf's 512.
    const int decimals = m_decimals < 0 ? 0 : m_decimals > 30 ? 30 : m_decimals;
    char format[16];
    std::snprintf(format, sizeof format, "%%-.%dlf", decimals);
    std::string s = Printf(format, x);
    const std::size_t point = s.find('.');
    if (m_trim && point != std::string::npos) {
        // Stops at the point at the latest, so digits before it are never cut. With 10 decimals
        // and a minimum of 2, 1.5 goes from "1.5000000000" to "1.5" and is then padded to "1.50".
        while (s.back() == '0')
            s.pop_back();
        if (m_minDecimals <= 0) {
            if (s.back() == '.')
                s.pop_back();
        } else {
            while (s.size() - point - 1 < static_cast<std::size_t>(m_minDecimals))
                s += '0';
        }
    }
    return s;
}

std::string SUEValue::ToleranceText() const
{
    if (!m_hasTol || (m_blankZero && Near(m_tolPlus, 0) && Near(m_tolMinus, 0)))
        return "";
    // Percentages are plain numbers with two decimals. Absolute amounts are in the unit of the
    // value and need the same conversion as it does.
    auto amount = [this](double a) { return m_percent ? Printf("%0.2f", a) : FormatNumber(a, m_type); };
    const char* pc = m_percent ? "%" : "";
    // Equal amounts share one "+/-" entry. The text brings its own leading space, so Refresh can
    // append it directly to the number.
    if (Near(m_tolPlus, m_tolMinus))
        return " (+/- " + amount(m_tolPlus) + pc + ")";
    return " (+" + amount(m_tolPlus) + pc + ", -" + amount(m_tolMinus) + pc + ")";
}

const char* SUEValue::UnitName(bool ohms) const
{
    switch (m_type) {
    case SUE_DOUBLE:
        return "Double";
    case SUE_INTEGER:
        return ohms ? "Ohms" : "Integer";
    case SUE_INCHES:
        return "Inches";
    case SUE_MILS:
        return "Mils";
    case SUE_CM:
        return "CM";
    case SUE_MM:
        return "MM";
    case SUE_MICRONS:
        return "Microns";
    default:
        return "<Unknown>";
    }
}

std::string SUEValue::FullText(bool ohms) const
{
    const std::string tol = ToleranceText();
    if (tol.empty())
        return ValueText() + " " + UnitName(ohms);
    // A percentage does not share the value's unit, so the unit name goes right after the value.
    // An absolute tolerance comes first and the unit then covers both.
    if (m_percent)
        return ValueText() + " " + UnitName(ohms) + " " + tol;
    return ValueText() + " " + tol + " " + UnitName(ohms);
}

void SUEValue::Refresh()
{
    // With a type that is not allowed the previous text stays as it was.
    if (!IsAllowed(m_type))
        return;
    if (m_blankZero && Near(m_value, 0) && (!m_hasTol || (Near(m_tolPlus, 0) && Near(m_tolMinus, 0)))) {
        m_text.clear();
        return;
    }
    // An integer is written here without FormatNumber, which would blank a zero: with blank zero
    // on, 0 with a tolerance of 5 still reads "0 (+/- 5)".
    m_text = m_type == SUE_INTEGER ? std::to_string(RoundHalfAwayLong(m_value)) : FormatNumber(m_value, m_type);
    m_text += ToleranceText();
}

// ---- setters ----------------------------------------------------------------------------------

bool SUEValue::SetValue(double x, int type)
{
    // False covers both a refused type and an unchanged value. No conversion takes place here, so
    // x must already be in database units when type is a length.
    if (!IsAllowed(type) || (Near(x, m_value) && type == m_type))
        return false;
    m_value = x;
    m_type = type;
    Refresh();
    return true;
}

bool SUEValue::SetValueFromText(std::string_view text, int type)
{
    return IsAllowed(type) && SetValue(SUEParse(text, type), type);
}

bool SUEValue::SetType(int type)
{
    if (!IsAllowed(type) || type == m_type)
        return false;
    // Both answers are needed before m_type is overwritten. Only crossing between length and plain
    // number converts m_value, using the design's units; from MM to MILS it stays as it is.
    const bool fromLength = IsLength(m_type);
    const bool toLength = IsLength(type);
    if (toLength && !fromLength)
        m_value = UserToDbUnits(m_value, DesignMetric());
    else if (!toLength && fromLength)
        m_value = ToDouble(FormatCoord(static_cast<int>(RoundHalfAwayLong(m_value))));
    m_type = type;
    Refresh();
    return true;
}

bool SUEValue::SetTolPlus(double amount)
{
    // Without a tolerance even an equal amount counts as a change, because the call also switches
    // the tolerance on.
    if (m_hasTol && Near(amount, m_tolPlus))
        return false;
    m_tolPlus = amount;
    m_hasTol = true;
    Refresh();
    return true;
}

bool SUEValue::SetTolMinus(double amount)
{
    if (m_hasTol && Near(amount, m_tolMinus))
        return false;
    m_tolMinus = amount;
    m_hasTol = true;
    Refresh();
    return true;
}

bool SUEValue::SetTolPlusFromText(std::string_view text)
{
    // The text is read by the current m_percent and m_type, so both must be set before this is
    // called.
    return SetTolPlus(m_percent ? ToDouble(text) : SUEParse(text, m_type));
}

bool SUEValue::SetTolMinusFromText(std::string_view text)
{
    return SetTolMinus(m_percent ? ToDouble(text) : SUEParse(text, m_type));
}

bool SUEValue::SetHasTolerance(bool on)
{
    if (m_hasTol == on)
        return false;
    m_hasTol = on;
    Refresh();
    return true;
}

bool SUEValue::SetBlankZero(bool on)
{
    if (m_blankZero == on)
        return false;
    m_blankZero = on;
    Refresh();
    return true;
}

bool SUEValue::SetPercent(bool on)
{
    // Asking for either form also turns the tolerance on, so the call reports a change when there
    // was none before.
    if (m_hasTol && m_percent == on)
        return false;
    m_hasTol = true;
    if (m_percent != on) {
        if (on) {
            // A zero value would divide by zero, so its percentages become 0. Otherwise a value of
            // 200 with a plus of 10 gives 5 percent, and switching back gives 5 / 100 * 200 = 10.
            const bool zero = std::fabs(m_value) <= kEps;
            m_tolPlus = zero ? 0 : m_tolPlus / m_value * 100;
            m_tolMinus = zero ? 0 : m_tolMinus / m_value * 100;
        } else {
            m_tolPlus = m_tolPlus / 100 * m_value;
            m_tolMinus = m_tolMinus / 100 * m_value;
        }
        m_percent = on;
    }
    Refresh();
    return true;
}

void SUEValue::SetAll(int type, bool hasTolerance, bool percent, double plus, double minus)
{
    // Adds the type to those already allowed and removes none, so that Refresh below accepts it.
    if (type >= 0 && type < kSueTypeCount)
        m_allowed[type] = true;
    m_type = type;
    m_value = 0;
    m_hasTol = hasTolerance;
    m_percent = percent;
    m_tolPlus = plus;
    m_tolMinus = minus;
    CopySettings();
    Refresh();
}

// Blank zero and the minimum decimals remain this value's own, so the text is rebuilt here and may
// differ from the source's.
void SUEValue::CopyFrom(const SUEValue& o)
{
    m_value = o.m_value;
    m_tolPlus = o.m_tolPlus;
    m_tolMinus = o.m_tolMinus;
    m_hasTol = o.m_hasTol;
    m_percent = o.m_percent;
    m_type = o.m_type;
    m_decimals = o.m_decimals;
    m_trim = o.m_trim;
    for (int i = 0; i < kSueTypeCount; ++i)
        m_allowed[i] = o.m_allowed[i];
    Refresh();
}

bool SUEValue::Assign(const SUEValue& o)
{
    // Must be compared before the copy, after which the two would be equal.
    const bool changed = !Equals(o);
    CopyFrom(o);
    return changed;
}

bool SUEValue::Equals(const SUEValue& o) const
{
    if (m_type != o.m_type || m_hasTol != o.m_hasTol || !Near(m_value, o.m_value))
        return false;
    // Amounts left over from a tolerance that is switched off do not count.
    if (!m_hasTol)
        return true;
    return m_percent == o.m_percent && Near(m_tolPlus, o.m_tolPlus) && Near(m_tolMinus, o.m_tolMinus);
}

// ---- text form and properties -----------------------------------------------------------------

std::string SUEValue::ToText() const
{
    std::string types;
    for (int i = 0; i < kSueTypeCount; ++i)
        if (m_allowed[i])
            types += (types.empty() ? "" : ",") + std::to_string(i);
    // One millimetre that may be shown in inches or MM reads "SUEValue{BlankZero{1},
    // ValidTypes{2,5}, 5, 100000.000000}"; lengths are written in database units.
    std::string s = "SUEValue{BlankZero{" + std::string(m_blankZero ? "1" : "0") + "}, ValidTypes{" + types + "}, " +
        std::to_string(m_type) + ", " + Printf("%f", m_value);
    if (m_hasTol)
        s += ", " + Printf("%f", m_tolPlus) + ", " + Printf("%f", m_tolMinus) + ", " + (m_percent ? "1" : "0");
    return s + "}";
}

// Reads the form ToText writes, with the BlankZero part optional. The blank-zero flag and allowed
// types are stored while parsing, so a false return can leave them changed; type, value and
// tolerance are stored only after every check has passed.
bool SUEValue::FromText(std::string_view text)
{
    std::string_view t = Trim(text);
    if (t.substr(0, 8) != "SUEValue")
        return false;
    t = Trim(t.substr(8));
    if (t.size() < 2 || t.front() != '{' || t.back() != '}')
        return false;
    t = t.substr(1, t.size() - 2);
    if (t.find('{') == std::string_view::npos)
        return false;
    if (std::size_t at = t.find("BlankZero"); at != std::string_view::npos) {
        std::size_t open = t.find('{', at);
        if (open == std::string_view::npos || open + 1 >= t.size())
            return false;
        m_blankZero = ToLong(t.substr(open + 1, 1)) != 0;
        std::size_t comma = t.find(',', open);
        if (comma == std::string_view::npos)
            return false;
        t = t.substr(comma + 1);
    }
    t = Trim(t);
    if (t.substr(0, 10) != "ValidTypes")
        return false;
    t = Trim(t.substr(10));
    const std::size_t close = t.find('}');
    if (t.empty() || t.front() != '{' || close == std::string_view::npos)
        return false;
    std::string_view list = t.substr(1, close - 1);
    for (bool& a : m_allowed)
        a = false;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = Trim(list.substr(0, comma));
        const long type = ToLong(item);
        // An empty entry must be refused explicitly, since ToLong would read it as type 0.
        if (item.empty() || type < 0 || type >= kSueTypeCount)
            return false;
        m_allowed[type] = true;
        if (comma == std::string_view::npos)
            break;
        list = list.substr(comma + 1);
    }
    // The rest: ", type, value[, plus, minus, percent]".
    std::string_view rest = Trim(t.substr(close + 1));
    std::string_view fields[5];
    int count = 0;
    while (!rest.empty() && count < 5) {
        if (rest.front() != ',')
            return false;
        rest = Trim(rest.substr(1));
        const std::size_t comma = rest.find(',');
        fields[count++] = Trim(rest.substr(0, comma));
        // The rest keeps its comma, which the next round demands as the separator.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
    }
    // Two fields mean no tolerance, five mean one with its percent flag. Text left after five
    // fields is refused as well.
    if (!rest.empty() || (count != 2 && count != 5))
        return false;
    const long type = ToLong(fields[0]);
    if (fields[0].empty() || type < 0 || type >= kSueTypeCount)
        return false;
    m_type = static_cast<int>(type);
    m_value = ToDouble(fields[1]);
    m_hasTol = count == 5;
    if (m_hasTol) {
        m_tolPlus = ToDouble(fields[2]);
        m_tolMinus = ToDouble(fields[3]);
        m_percent = ToLong(fields[4]) != 0;
    }
    Refresh();
    return true;
}

void SUEValue::FromProperty(const CReqSetProperty& prop)
{
    const int type = SUETypeOfUnit(prop.unit);
    // Set directly because SetValue refuses types that are not allowed, and the tolerance texts
    // below are parsed by m_type.
    m_type = type;
    SetValueFromText(Printf("%f", IsReqSetSet(prop.value) ? prop.value : 0), type);
    // Unset and zero are treated alike: only when both sides are so does the value have no
    // tolerance.
    auto unset = [](double v) { return !IsReqSetSet(v) || Near(v, 0); };
    if (unset(prop.tolPlus) && unset(prop.tolMinus)) {
        m_hasTol = false;
        m_percent = false;
        m_tolPlus = m_tolMinus = 0;
    } else {
        m_hasTol = true;
        // Must come before the two calls below: with MM, "0.050000" becomes 5000 units as an
        // amount but stays 0.05 as a percentage.
        m_percent = prop.tolPercent;
        SetTolPlusFromText(Printf("%f", IsReqSetSet(prop.tolPlus) ? prop.tolPlus : 0));
        SetTolMinusFromText(Printf("%f", IsReqSetSet(prop.tolMinus) ? prop.tolMinus : 0));
    }
    Refresh();
}

void SUEValue::ToProperty(CReqSetProperty& prop) const
{
    // A copy, because the default case may change the type and this value must stay as it is.
    SUEValue copy(*this);
    switch (copy.m_type) {
    case SUE_INTEGER:
        prop.unit = kReqSetUnitOhms;
        break;
    case SUE_INCHES:
        prop.unit = kReqSetUnitInch;
        break;
    case SUE_MM:
        prop.unit = kReqSetUnitMM;
        break;
    case SUE_MICRONS:
        prop.unit = kReqSetUnitMicron;
        break;
    default:
        copy.SetType(SUE_MM);
        prop.unit = kReqSetUnitMM;
        break;
    }
    // Going through the text rounds the property to the decimals in force. A blanked zero gives an
    // empty text, which reads back as 0.
    prop.value = ToDouble(copy.FormatNumber(copy.m_value, copy.m_type));
    if (copy.m_hasTol) {
        auto amount = [&copy](double a) {
            return ToDouble(copy.m_percent ? Printf("%0.2f", a) : copy.FormatNumber(a, copy.m_type));
        };
        prop.tolPercent = copy.m_percent;
        prop.tolPlus = amount(copy.m_tolPlus);
        prop.tolMinus = amount(copy.m_tolMinus);
    } else {
        prop.tolPercent = false;
        prop.tolPlus = kReqSetUnset;
        prop.tolMinus = kReqSetUnset;
    }
}
