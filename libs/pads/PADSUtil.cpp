// The line reader, the field readers, the header check, the design parameters and the layer
// records of the miscellaneous data.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "core/Session.h"
#include "libs/pads/PadsFields.h"
#include "libs/pads/PadsParser.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"

namespace durnet {
namespace {

struct Keyword {
    const char* text;
    int code;
};
// Compared as prefixes in this order, and the first hit wins. The closing star keeps *PART* from
// matching *PARTDECAL*; the banners end in a dash because the version follows directly.
constexpr Keyword kKeywords[] = {
    {"!PADS-POWERPCB-", PL_POWERPCB},
    {"*PADS2000-", PL_PADS2000},
    {"*PADS-PERFORM-", PL_PERFORM},
    {"*PCB*", PL_PCB},
    {"*REMARK*", PL_REMARK},
    {"*TEXT*", PL_TEXT},
    {"*LINES*", PL_LINES},
    {"*CLUSTER*", PL_CLUSTER},
    {"*VIA*", PL_VIA},
    {"*PARTDECAL*", PL_PARTDECAL},
    {"*PARTTYPE*", PL_PARTTYPE},
    {"*PART*", PL_PART},
    {"*ROUTE*", PL_ROUTE},
    {"*SIGNAL*", PL_SIGNAL},
    {"*POUR*", PL_POUR},
    {"*TESTPOINT*", PL_TESTPOINT},
    {"*MISC*", PL_MISC},
    {"*END*", PL_END},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Case counts, and the text may go on after the prefix.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Folds only the letters a to z, so the result does not depend on the locale.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = (char)(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = (char)(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// Id 0 gives an empty view, so callers can compare without a null test. The view points at the
// stored string and is no copy.
std::string_view Text(STRID id)
{
    const char* p = id ? StringPtr(id) : nullptr;
    return p ? std::string_view(p) : std::string_view();
}

// The database's use and side codes of the file's.
int DbUse(int use)
{
    // PU_UNASSIGNED has no case of its own and ends as LU_UNKNOWN.
    switch (use) {
    case PU_COMPONENT:
        return pxdb::LU_COMPONENT;
    case PU_ROUTING:
        return pxdb::LU_SIGNAL;
    case PU_PLANE:
        return pxdb::LU_POWER;
    case PU_SOLDERMASK:
        return pxdb::LU_SOLDERMASK;
    case PU_PASTEMASK:
        return pxdb::LU_SOLDERPASTE;
    case PU_SILK:
        return pxdb::LU_SILKSCREEN;
    case PU_ASSEMBLY:
        return pxdb::LU_DOCUMENT;
    case PU_DRILL:
        return pxdb::LU_DRILL;
    default:
        return pxdb::LU_UNKNOWN;
    }
}

int DbSide(int side)
{
    return side == PS_TOP ? pxdb::SURF_TOP : side == PS_BOTTOM ? pxdb::SURF_BOTTOM : pxdb::SURF_NONE;
}

// Takes the codes that ReadLayerData() stores: 1 horizontal, 2 vertical. 3 (no preference) and a
// direction that was not given both become RD_ANY.
int DbRouting(int direction)
{
    return direction == 1 ? pxdb::RD_HORIZONTAL : direction == 2 ? pxdb::RD_VERTICAL : pxdb::RD_ANY;
}

// The marks of one LAYER block: which sides already have a component or a silk-screen layer.
struct SideMarks {
    bool top = false, bottom = false;
};

}  // namespace

// Returns a reference to the slot itself: ReadHeaderSections() clears the list through it and
// ReadMisc() sets it.
pxdb::CNamedDbList*& CurrentMiscData()
{
    static CSessionValue<pxdb::CNamedDbList*> list(SessionTier::Domain, "pads.miscData", nullptr);
    return *list;
}

long long NextPadSerial()
{
    static CSessionCounter serial(SessionTier::Domain, "pads.padSerial", 1);
    return serial.Next();
}

// Turns counterclockwise about the origin, with the angle in thousandths of a degree: (100, 0) by
// 90000 gives (0, 100). Quarter turns are done without floating point, so they are exact; both
// signs are listed because GetAngle() keeps the sign.
TPt<int> RotatePoint(const TPt<int>& p, int angle)
{
    // Negating the lowest int overflows: the quarter turns saturate instead.
    auto neg = [](int v) { return v == INT_MIN ? INT_MAX : -v; };
    switch (angle) {
    case 0:
    case 360000:
    case -360000:
        return p;
    case 90000:
    case -270000:
        return TPt<int>(neg(p.y), p.x);
    case 180000:
    case -180000:
        return TPt<int>(neg(p.x), neg(p.y));
    case 270000:
    case -90000:
        return TPt<int>(p.y, neg(p.x));
    default: {
        const double r = angle / 1000.0 * M_PI / 180.0;
        const double c = std::cos(r), s = std::sin(r);
        // Cuts toward zero: (100, 0) by 45000 gives 70.71 and so 70. The limits are tested before
        // the cast, as converting a double outside the int range is undefined.
        auto clamp = [](double v) {
            v = std::trunc(v);
            return v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : (int)v;
        };
        return TPt<int>(clamp(p.x * c - p.y * s), clamp(p.x * s + p.y * c));
    }
    }
}

// Brings start plus sweep into 0 to 359999. 270000 + 180000 = 450000 gives 90000; a sum of -90000
// gives 359999 - 89999 = 270000. The sum is formed in long long because two ints could overflow.
int EndAngle(int start, int sweep)
{
    long long e = (long long)start + sweep;
    if (e < 0)
        return (int)(359999 - ((-e - 1) % 360000));
    return (int)(e % 360000);
}

// Makes the list on first use. The entity is pointed at it only after the domain has accepted it,
// so a refused list leaves no dangling pointer; the caller then gets null.
pxdb::CPropertyList* PropList(pxdb::CPcbDomain& domain, pxdb::CNamedEntity& entity)
{
    if (pxdb::CPropertyList* list = entity.GetUserPropList())
        return list;
    auto* list = new pxdb::CPropertyList;
    if (!domain.AddObject(list)) {
        delete list;
        return nullptr;
    }
    entity.SetUserPropList(list);
    return list;
}

// As PropList(), for the properties of the whole design. Null also when the domain has no host
// info.
pxdb::CPropertyList* HostPropList(pxdb::CPcbDomain& domain)
{
    pxdb::CHostInfo* host = domain.GetHostInfo();
    if (!host)
        return nullptr;
    if (pxdb::CPropertyList* list = host->GetUserPropertyList())
        return list;
    auto* list = new pxdb::CPropertyList;
    if (!domain.AddObject(list)) {
        delete list;
        return nullptr;
    }
    SetObjField(*host, pxdb::PropId::UserProps, list);
    return list;
}

// Appends without looking for the name, so repeated lines are kept as separate properties in file
// order.
void AddUserProp(pxdb::CPropertyList& list, STRID name, STRID value)
{
    auto* prop = new pxdb::CUserProp(name);
    prop->SetValue(value);
    list.AddProp(prop);
}

// Keeps one property per name: a later value replaces the earlier one.
void SetUserProp(pxdb::CPropertyList& list, STRID name, STRID value)
{
    if (pxdb::CUserProp* prop = list.FindProp(name)) {
        prop->SetValue(value);
        return;
    }
    AddUserProp(list, name, value);
}

// ---- Construction and the line reader --------------------------------------------------------

CPadsParser::CPadsParser(pxdb::CPcbDomain* domain, STRID path, char* buffer, long long length)
    : m_domain(domain), m_path(path), m_start(buffer), m_end(buffer ? buffer + (length > 0 ? length : 0) : nullptr),
      m_pos(buffer), m_lineStart(buffer), m_field(buffer), m_layerRecords(LAYER_RECORDS)
{
    if (!domain || !buffer || length <= 0)
        TRELIS_LOG_ASSUME();
    m_lineNumber = 0;
    static char empty[1] = {0};
    // Without a buffer the pointers go to a single NUL, so that ReadLine() reports the end at once
    // instead of following null.
    if (!buffer) {
        m_start = m_end = m_pos = m_lineStart = m_field = empty;
    }
    m_lineText = m_field;
}

// The first pass has put NULs where the line ends were; ReadLine() takes a NUL as a line end, so
// the buffer can be read again. A pushed-back code must be dropped, or the new pass would begin
// with a line of the old one.
void CPadsParser::Rewind()
{
    m_pos = m_start;
    m_lineNumber = 0;
    m_pushedCode = 0;
}

// There is room for one line: a second call before the next ReadLine() replaces the code. The
// field readers do not write to the buffer, so going back to the start of the text is enough to
// read the fields again.
void CPadsParser::PushBackLine(int code)
{
    m_pushedCode = code;
    m_field = const_cast<char*>(m_lineText);
}

// Returns a section code, PL_DATA, PL_EMPTY (only when empty lines are wanted) or PL_END, and sets
// the field position to the first character that is not blank. The text stays in the buffer, ended
// by a NUL.
int CPadsParser::ReadLine(bool skipEmpty)
{
    if (m_pushedCode) {
        const int code = m_pushedCode;
        m_pushedCode = 0;
        m_field = const_cast<char*>(m_lineText);
        // A pushed-back empty line is dropped for a caller that skips empty lines, and reading
        // goes on with the next.
        if (code != PL_EMPTY || !skipEmpty)
            return code;
    }
    for (;;) {
        m_lineStart = m_pos;
        char* p = m_pos;
        while (p < m_end && *p != '\r' && *p != '\n' && *p != '\0')
            ++p;
        if (p >= m_end) {
            // Writes one byte past the counted length, so the buffer must have length + 1 writable
            // bytes.
            if (m_end)
                *m_end = '\0';
            m_pos = m_end;
            m_field = m_lineStart;
            m_lineText = m_lineStart;
            return PL_END;
        }
        // One line end: CR LF, LF, CR or NUL. The LF of a CR LF (and of a NUL LF, which is what
        // the first pass leaves of a CR LF) stays, so a second reading counts the same lines.
        if ((*p == '\r' || *p == '\0') && p + 1 < m_end && p[1] == '\n') {
            *p = '\0';
            m_pos = p + 2;
        } else {
            *p = '\0';
            m_pos = p + 1;
        }
        // Empty lines and remarks are counted too, which keeps the numbers in the error messages
        // equal to those of the file.
        ++m_lineNumber;
        char* text = m_lineStart;
        while (IsBlank(*text))
            ++text;
        m_lineText = text;
        m_field = text;
        if (!*text) {
            if (skipEmpty)
                continue;
            return PL_EMPTY;
        }
        // A line that begins with a star or an exclamation mark but matches no keyword is data of
        // the current section.
        int code = PL_DATA;
        if (*text == '*' || *text == '!')
            for (const Keyword& k : kKeywords)
                if (StartsWith(text, k.text)) {
                    code = k.code;
                    break;
                }
        // Drops the remark line alone; the section around it goes on.
        if (code == PL_REMARK)
            continue;
        return code;
    }
}

// Returns false in every case, so that a reader can log and fail in one statement. ReadLayerData()
// compares the error count to see whether a field reader has already logged something.
bool CPadsParser::ReportError(const char* text)
{
    std::string line = "Error on line " + std::to_string(m_lineNumber) + ": " + (text ? text : "");
    if (m_domain)
        m_domain->AddLogEntry(StringId(line));
    ++m_errors;
    return false;
}

// Moves the field position past the blanks, but not into the field.
bool CPadsParser::HasMoreFields()
{
    while (IsBlank(*m_field))
        ++m_field;
    return *m_field != '\0';
}

// Does not use up the text, and blanks at the end of the line are still in it.
const char* CPadsParser::RestOfLine()
{
    HasMoreFields();
    return m_field;
}

// CheckHeader() stores the position in its banner list plus one, so these comparisons need the PL_
// codes of the banners to be numbered in that order from 1.
bool CPadsParser::OldLayout() const { return m_flavour == PL_PADS2000 || m_flavour == PL_PERFORM || m_version <= 2.1; }

// ---- Header ------------------------------------------------------------------------------------

bool CPadsParser::CheckHeader()
{
    // Takes the banner line apart. "!PADS-POWERPCB-V2.1-MILS" gives flavour 1, version 2.1 and a
    // scale of 2540.
    const char* text = m_lineText;
    static const char* const banners[] = {"!PADS-POWERPCB-", "*PADS2000-", "*PADS-PERFORM-"};
    int flavour = 0;
    for (int i = 0; i < 3; ++i)
        if (StartsWith(text, banners[i])) {
            flavour = i + 1;
            text += std::strlen(banners[i]);
            break;
        }
    if (!flavour)
        return ReportError("Unknown PADS Ascii file format.");
    m_flavour = flavour;
    if (*text != 'V' && *text != 'v')
        return ReportError("Expecting version identifier. (E.G. !PADS-POWERPCB-V?.?)");
    ++text;
    const char* dash = std::strchr(text, '-');
    const char* versionEnd = dash ? dash : text + std::strlen(text);
    double version = 0;
    // from_chars does not depend on the locale's decimal point and stops at the first character it
    // cannot use. Zero is refused like a missing number.
    const auto parsed = std::from_chars(text, versionEnd, version, std::chars_format::fixed);
    if (parsed.ec != std::errc() || !std::isfinite(version) || version == 0)
        return ReportError("Expecting version identifier. (E.G. !PADS-POWERPCB-V?.?)");
    m_version = version;
    // Without a dash this is the end of the line, which matches none of the units and is reported
    // as such.
    const char* units = dash ? dash + 1 : versionEnd;
    if (StartsWith(units, "BASIC")) {
        m_basic = true;
        m_scale = 0.06666666666666667;
    } else if (StartsWith(units, "MILS")) {
        // The two scales agree: one mil is 0.0254 mm, and 0.0254 * 100000 = 2540. Coordinates of
        // both kinds of file therefore come out in the same database unit.
        m_scale = 2540;
    } else if (StartsWith(units, "METRIC")) {
        m_scale = 100000;
    } else {
        return ReportError("Unknown Units in header (expecting BASIC, MILS, or METRIC)");
    }
    // Raises the limit that ReadPcbLine() and ReadLayerData() put on layer numbers.
    if (std::strstr(units, "250L"))
        m_highestLayer = 250;
    return true;
}

// ---- Field readers ----------------------------------------------------------------------------

bool CPadsParser::GetToken(PadsToken& token)
{
    // Splits off the next blank-separated field and classifies it. False only when the line has no
    // more fields; a number out of range is logged and handed on as a word.
    token = PadsToken();
    while (IsBlank(*m_field))
        ++m_field;
    char* start = m_field;
    char* end = start;
    while (*end && !IsBlank(*end))
        ++end;
    if (end == start)
        return false;
    std::size_t length = (std::size_t)(end - start);
    // Goes past the whole field before it is cut, so the tail of an overlong one is not taken for
    // the next field.
    m_field = end;
    while (IsBlank(*m_field))
        ++m_field;
    if (length > (std::size_t)MAX_FIELD) {
        ReportError("Field longer than 783 characters; cut.");
        length = MAX_FIELD;
    }
    const std::string_view text(start, length);
    // Starts as an integer and is lowered as characters rule it out: 12 and -12 are integers, 1.5
    // is a real, while 1.2.3, +5 and 1e3 are words.
    PadsToken::Kind kind = PadsToken::INTEGER;
    for (std::size_t i = 0; i < length && kind != PadsToken::WORD; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '-' && i == 0)
            continue;
        if (c == '.')
            kind = kind == PadsToken::INTEGER ? PadsToken::REAL : PadsToken::WORD;
        else
            kind = PadsToken::WORD;
    }
    // A number with a leading zero stays a word, so that a name such as 007 keeps its zeros. A
    // single 0 is an integer and 0.5 a real.
    if (kind == PadsToken::INTEGER && text[0] == '0' && length > 1)
        kind = PadsToken::WORD;
    if (kind == PadsToken::INTEGER) {
        long long v = 0;
        const auto r = std::from_chars(text.data(), text.data() + length, v);
        if (r.ec == std::errc::result_out_of_range || v < INT_MIN || v > INT_MAX) {
            ReportError("Number out of range.");
            kind = PadsToken::WORD;
        } else {
            // A lone minus sign passes the character test but not from_chars, and counts as 0. So
            // does a lone point among the reals.
            token.i = r.ec == std::errc() ? (int)v : 0;
        }
    } else if (kind == PadsToken::REAL) {
        double v = 0;
        const auto r = std::from_chars(text.data(), text.data() + length, v, std::chars_format::fixed);
        if (r.ec == std::errc::result_out_of_range || !std::isfinite(v)) {
            ReportError("Number out of range.");
            kind = PadsToken::WORD;
        } else {
            token.d = r.ec == std::errc() ? v : 0.0;
        }
    }
    token.kind = kind;
    if (kind == PadsToken::WORD)
        token.word = StringId(text);
    return true;
}

// Accepts numbers as names by writing the value out again: 12 gives "12", but 1.5 gives
// "1.500000". When the line has no more fields, word keeps its old value.
bool CPadsParser::GetWord(STRID& word)
{
    PadsToken t;
    if (!GetToken(t))
        return false;
    if (t.kind == PadsToken::WORD) {
        word = t.word;
    } else if (t.kind == PadsToken::INTEGER) {
        word = StringId(std::to_string(t.i));
    } else {
        // The largest double has 309 digits before the point; with sign, point and six decimals
        // that fits.
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, t.d, std::chars_format::fixed, 6);
        word = StringId(std::string_view(buf, r.ec == std::errc() ? (std::size_t)(r.ptr - buf) : 0));
    }
    return true;
}

bool CPadsParser::ConvertNumber(double value, int& out)
{
    const double t = std::trunc(value);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(t >= INT_MIN && t <= INT_MAX))
        return ReportError("Value out of range.");
    out = (int)t;
    return true;
}

// Reals are accepted and cut toward zero, 2.9 to 2. A missing field or a word fails without a log
// line, so the caller has to report it; a value out of range is logged here.
bool CPadsParser::GetInteger(int& value)
{
    PadsToken t;
    if (!GetToken(t) || t.kind == PadsToken::WORD)
        return false;
    if (t.kind == PadsToken::INTEGER) {
        value = t.i;
        return true;
    }
    return ConvertNumber(t.d, value);
}

// Leaves value as it was unless the number lies within low and high, both included.
bool CPadsParser::GetIntegerInRange(int& value, int low, int high)
{
    int v = 0;
    if (!GetInteger(v) || v < low || v > high)
        return false;
    value = v;
    return true;
}

// With MILS, "10 -5.5" gives (25400, -13970). The point is set only after both numbers have
// converted, so a failure never leaves half a coordinate.
bool CPadsParser::GetCoord(TPt<int>& point)
{
    PadsToken x, y;
    if (!GetToken(x) || x.kind == PadsToken::WORD || !GetToken(y) || y.kind == PadsToken::WORD)
        return false;
    const double vx = (x.kind == PadsToken::INTEGER ? x.i : x.d) * m_scale;
    const double vy = (y.kind == PadsToken::INTEGER ? y.i : y.d) * m_scale;
    int ix = 0, iy = 0;
    if (!ConvertNumber(vx, ix) || !ConvertNumber(vy, iy))
        return false;
    point.Set(ix, iy);
    return true;
}

bool CPadsParser::GetSize(int& size)
{
    PadsToken t;
    if (!GetToken(t))
        return ReportError("Missing size field.");
    // A word fails without a log line, unlike a missing field; the caller adds the message.
    if (t.kind == PadsToken::WORD)
        return false;
    return ConvertNumber((t.kind == PadsToken::INTEGER ? t.i : t.d) * m_scale, size);
}

// Unlike GetSize() this does not apply the unit scale: the number is passed on as the file has it.
bool CPadsParser::GetDecimal(double& value)
{
    PadsToken t;
    if (!GetToken(t))
        return ReportError("Missing size field.");
    if (t.kind == PadsToken::WORD)
        return ReportError("Syntax Error. Expecting a decimal number.");
    value = t.kind == PadsToken::INTEGER ? t.i : t.d;
    return true;
}

// Degrees become thousandths within one turn: 90.5 gives 90500 and 450 gives 90000. The sign is
// kept, so -90 gives -90000.
bool CPadsParser::GetAngle(int& angle)
{
    PadsToken t;
    if (!GetToken(t))
        return ReportError("Missing 'angle' field.");
    if (t.kind == PadsToken::WORD)
        return ReportError("Expecting valid 'angle' value.");
    const double thousandths = std::trunc((t.kind == PadsToken::INTEGER ? (double)t.i : t.d) * 1000.0);
    // Keeps the value within what long long can hold before the cast, and refuses NaN.
    if (!(std::fabs(thousandths) < 9e15))
        return ReportError("Expecting valid 'angle' value.");
    angle = (int)((long long)thousandths % 360000);
    return true;
}

// Turns the file's layer into a design layer number. Needs SetUpLayers() to have run, as the top,
// bottom and set numbers come from there.
bool CPadsParser::GetLayerField(int& layer, bool padFlag)
{
    PadsToken t;
    if (!GetToken(t))
        return ReportError("Expecting a layer field.");
    if (t.kind == PadsToken::WORD) {
        const std::string_view w = Text(t.word);
        if (EqualNoCase(w, "TOP"))
            layer = m_top;
        else if (EqualNoCase(w, "BOTTOM"))
            layer = m_bottom;
        else if (EqualNoCase(w, "INNER"))
            layer = m_innerSet;
        else
            return ReportError("Expecting a numerical layer value.");
        return true;
    }
    if (t.kind == PadsToken::REAL)
        return ReportError("Expecting a numerical layer value.");
    // The special numbers depend on the caller. For pads -2, -1 and 0 mean top, inner layers and
    // bottom; elsewhere they mean inner layers, layer 1 and all layers.
    switch (t.i) {
    case -2:
        layer = padFlag ? m_top : m_innerSet;
        return true;
    case -1:
        layer = padFlag ? m_innerSet : 1;
        return true;
    case 0:
        layer = padFlag ? m_bottom : m_allSet;
        return true;
    default:
        // The upper limit needs m_layerRecords to have more than 250 entries. A number without a
        // layer block has design layer 0 and falls back to layer 1, as do numbers outside the
        // range.
        if (t.i >= 1 && t.i <= 250) {
            const int design = m_layerRecords[(std::size_t)t.i].designLayer;
            layer = design ? design : 1;
        } else {
            layer = 1;
        }
        return true;
    }
}

// For records that go on over several lines. Empty lines and remarks in between are skipped.
bool CPadsParser::ExpectDataLine()
{
    const int code = ReadLine(true);
    if (code == PL_DATA)
        return true;
    ReportError("Expecting a line of data.");
    // The section line (or the end) is the main loop's to treat.
    PushBackLine(code);
    return false;
}

// ---- Design parameters and miscellaneous data -------------------------------------------------

bool CPadsParser::ReadPcbLine()
{
    STRID name = 0;
    // Each way out returns true: a parameter without a name or value is passed over and does not
    // end the first pass.
    if (!GetWord(name))
        return true;
    const char* rest = RestOfLine();
    if (!*rest)
        return true;
    if (pxdb::CPropertyList* list = HostPropList(*m_domain))
        SetUserProp(*list, name, StringId(rest));
    // Reads the leading digits of the value. A count below 1 or above the highest layer is stored
    // as 0, and AdoptOuterRoutingLayers() then counts the layers itself.
    if (Text(name) == "MAXIMUMLAYER") {
        int count = 0;
        const char* end = rest + std::strlen(rest);
        const auto r = std::from_chars(rest, end, count);
        m_routingLayers = r.ec == std::errc() && count >= 1 && count <= m_highestLayer ? count : 0;
    }
    return true;
}

// Returns the code of the section line that ended the data, or 0 on failure. The list is made once
// per file, so a second *MISC* section adds to the first one's.
int CPadsParser::ReadMisc()
{
    pxdb::CNamedDbList*& misc = CurrentMiscData();
    if (!misc) {
        misc = new pxdb::CNamedDbList(StringId("Misc Data"));
        if (!m_domain->AddObject(misc)) {
            delete misc;
            // The slot is cleared again, as it would otherwise point at the deleted list.
            misc = nullptr;
            return 0;
        }
        if (pxdb::CHostInfo* host = m_domain->GetHostInfo())
            host->AddNamedList(misc);
    }
    for (;;) {
        const int code = ReadLine(true);
        if (code == PL_MISC)
            continue;
        if (code != PL_DATA)
            return code;
        const char* line = m_lineText;
        // The blank after LAYER matters: it keeps out words that merely begin with it, such as
        // LAYER_NAME. The whole line becomes the name of the new list.
        if (StartsWith(line, "LAYER ") || StartsWith(line, "POLAR_GRID")) {
            auto* list = new pxdb::CNamedDbList(StringId(line));
            if (!m_domain->AddObject(list)) {
                delete list;
                return 0;
            }
            misc->AddChild(list);
            if (StartsWith(line, "LAYER ") && !ReadLayerData(list))
                return 0;
        } else if (line[0] == '{') {
            if (!ReadGroup(misc))
                return 0;
        } else if (pxdb::CPropertyList* props = PropList(*m_domain, *misc)) {
            // Text outside any group is kept whole as a property name without a value.
            AddUserProp(*props, StringId(line), 0);
        }
    }
}

bool CPadsParser::ReadGroup(pxdb::CNamedDbList* parent)
{
    // Nested groups kept on a stack of their own, so that no depth of braces exhausts the call stack.
    std::vector<pxdb::CNamedDbList*> open;
    // The line number in the name tells the groups apart. A list is linked to its parent only
    // after the domain has accepted it.
    auto openGroup = [&](pxdb::CNamedDbList* under) {
        auto* list = new pxdb::CNamedDbList(StringId("Group@Line" + std::to_string(m_lineNumber)));
        if (!m_domain->AddObject(list)) {
            delete list;
            return false;
        }
        under->AddChild(list);
        open.push_back(list);
        return true;
    };
    if (!parent || !openGroup(parent))
        return false;
    // The opening brace was read by the caller, so the stack starts with one group and the loop
    // ends when that one closes. Lines "a", "{", "b", "}", "}" take the depth through 1, 2, 2, 1,
    // 0.
    while (!open.empty()) {
        const int code = ReadLine(true);
        // A section line or the end of the file within a group is a failure, since the groups
        // still open cannot close any more.
        if (code != PL_DATA)
            return ReportError("Unbalanced braces. Missing closing '}'.");
        const char* line = m_lineText;
        if (line[0] == '{') {
            if (!openGroup(open.back()))
                return false;
        } else if (line[0] == '}') {
            open.pop_back();
        } else if (pxdb::CPropertyList* props = PropList(*m_domain, *open.back())) {
            AddUserProp(*props, StringId(line), 0);
        }
    }
    return true;
}

// Looks among the layers already created. The layer whose block is being read is not among them
// yet, as it is created after its block, so it cannot be found and moved itself.
void CPadsParser::MoveLayerToOtherSide(int use, int side)
{
    pxdb::CLayer* layer = m_domain->GetLayer(DbUse(use), DbSide(side));
    if (layer)
        SetIntField(*layer, pxdb::PropId::Surface, DbSide(side == PS_TOP ? PS_BOTTOM : PS_TOP));
}

// Reads the layer blocks between the outer braces, stores their lines as properties of the list
// and creates one design layer per block. An error returns false, which ends the first pass.
bool CPadsParser::ReadLayerData(pxdb::CNamedDbList* list)
{
    // In these files an empty line can stand in for a brace, which is why empty lines are asked
    // for below instead of being skipped.
    const bool early = m_version <= 1.5;
    pxdb::CPropertyList* props = list ? PropList(*m_domain, *list) : nullptr;
    auto record = [&]() {
        if (props && *m_lineText)
            AddUserProp(*props, StringId(m_lineText), 0);
    };
    auto cutOff = [&]() { return ReportError("Unbalanced braces. Missing closing '}'."); };
    // Reads up to a line that begins with the brace (or, in early files, an empty line).
    auto seekOpening = [&]() {
        for (;;) {
            const int code = ReadLine(false);
            if (code == PL_END)
                return false;
            if (code == PL_EMPTY && early)
                return true;
            if (m_lineText[0] == '{')
                return true;
        }
    };
    auto skipPastClosing = [&]() {
        for (;;) {
            const int code = ReadLine(true);
            if (code == PL_END)
                return false;
            if (m_lineText[0] == '}')
                return true;
        }
    };
    if (!seekOpening())
        return cutOff();
    // These live across the blocks: the side of one component or silk-screen layer depends on
    // those before it.
    SideMarks component, silk;
    for (;;) {
        const int code = ReadLine(false);
        if (code == PL_END)
            return cutOff();
        if (m_lineText[0] == '}' || (code == PL_EMPTY && early))
            return true;
        record();
        STRID first = 0;
        if (!GetWord(first))
            return ReportError("Syntax error. Expecting a LAYER record.");
        if (Text(first) != "LAYER")
            continue;
        PadsToken t;
        int n = 0;
        // A real is cast only when it is small enough for an int. Anything unusable becomes 0,
        // which the range test below turns into a skipped block.
        if (GetToken(t))
            n = t.kind == PadsToken::INTEGER ? t.i : t.kind == PadsToken::REAL && std::fabs(t.d) < 1e9 ? (int)t.d : 0;
        if (n < 1 || n > m_highestLayer) {
            if (!skipPastClosing())
                return cutOff();
            continue;
        }
        PadsLayerRecord& rec = m_layerRecords[(std::size_t)n];
        // The name doubles as the mark that this number has been defined.
        if (rec.name) {
            char text[64];
            std::snprintf(text, sizeof text, "Layer %d already defined.", n);
            return ReportError(text);
        }
        if (!seekOpening())
            return cutOff();
        int use = PU_UNASSIGNED, side = PS_UNDECIDED;
        bool isComponent = false;
        // Settles the side of a component or silk-screen layer. Without a hint in the name the
        // first becomes top and the next bottom. If the name gives a side that is already taken,
        // the earlier layer is moved to the other side.
        auto sideRule = [&](SideMarks& marks) {
            if (side == PS_TOP) {
                if (marks.top)
                    MoveLayerToOtherSide(use, PS_TOP);
                else
                    marks.top = true;
            } else if (side == PS_BOTTOM) {
                if (marks.bottom)
                    MoveLayerToOtherSide(use, PS_BOTTOM);
                else
                    marks.bottom = true;
            } else if (marks.top) {
                side = PS_BOTTOM;
                marks.bottom = true;
            } else {
                side = PS_TOP;
                marks.top = true;
            }
        };
        for (;;) {
            const int pcode = ReadLine(false);
            if (pcode == PL_END)
                return cutOff();
            if (m_lineText[0] == '}' || (pcode == PL_EMPTY && early))
                break;
            record();
            STRID param = 0;
            if (!GetWord(param))
                return ReportError("Syntax error. Expecting a parameter.");
            const std::string_view p = Text(param);
            STRID value = 0;
            // A parameter without a usable value ends the block, with the reason in the log.
            const int before = m_errors;
            const auto noValue = [&]() {
                // GetSize() and GetDecimal() may have logged the reason already; a second message
                // for the same line is then left out.
                if (m_errors != before)
                    return false;
                return ReportError(("Syntax error. Expecting a value for " + std::string(p) + ".").c_str());
            };
            if (p == "LAYER_NAME") {
                // A layer name can contain blanks, so the rest of the line is taken and not one
                // word. "Top" or "Bot" anywhere in it, in this spelling, gives the side, with
                // "Top" tested first.
                std::string_view rest = RestOfLine();
                if (rest.find("Top") != std::string_view::npos)
                    side = PS_TOP;
                else if (rest.find("Bot") != std::string_view::npos)
                    side = PS_BOTTOM;
                while (!rest.empty() && IsBlank(rest.back()))
                    rest.remove_suffix(1);
                if (rest.empty())
                    return noValue();
                rec.name = StringId(rest);
            } else if (p == "LAYER_TYPE") {
                if (!GetWord(value))
                    return noValue();
                const std::string_view v = Text(value);
                if (v == "ROUTING")
                    use = PU_ROUTING;
                else if (v == "UNASSIGNED")
                    use = PU_UNASSIGNED;
                else if (v == "SOLDER_MASK")
                    use = PU_SOLDERMASK;
                else if (v == "PASTE_MASK")
                    use = PU_PASTEMASK;
                else if (v == "DRILL")
                    use = PU_DRILL;
                else if (v == "ASSEMBLY")
                    use = PU_ASSEMBLY;
                else if (v == "SILK_SCREEN") {
                    use = PU_SILK;
                    // Must come after use is set, because the rule looks for the earlier layer by
                    // that use.
                    sideRule(silk);
                } else
                    use = PU_ROUTING;
            } else if (p == "PLANE") {
                if (!GetWord(value))
                    return noValue();
                // Any other value makes this a plane layer, over a LAYER_TYPE read before it.
                if (Text(value) != "NONE")
                    use = PU_PLANE;
            } else if (p == "ROUTING_DIRECTION") {
                if (!GetWord(value))
                    return noValue();
                const std::string_view v = Text(value);
                if (v == "NO_PREFERENCE")
                    rec.routing = 3;
                else if (v == "HORIZONTAL")
                    rec.routing = 1;
                else if (v == "VERTICAL")
                    rec.routing = 2;
                else
                    return ReportError("Unknown routing direction.");
            } else if (p == "COMPONENT") {
                // substr() accepts an empty word, where indexing the first character would not. A
                // missing value counts as no here and for SELECTABLE, and does not end the block.
                if (GetWord(value) && Text(value).substr(0, 1) == "Y") {
                    isComponent = true;
                    use = PU_COMPONENT;
                    sideRule(component);
                }
            } else if (p == "SELECTABLE") {
                if (GetWord(value) && Text(value).substr(0, 1) == "Y")
                    rec.selectable = true;
            } else if (p == "LAYER_THICKNESS") {
                // A length, so it is scaled to database units; the two numbers below are stored
                // unscaled.
                if (!GetSize(rec.thickness))
                    return noValue();
            } else if (p == "COPPER_THICKNESS") {
                if (!GetDecimal(rec.copper))
                    return noValue();
            } else if (p == "DIELECTRIC") {
                if (!GetDecimal(rec.dielectric))
                    return noValue();
            } else if (p == "NET") {
                if (!GetWord(value))
                    return noValue();
                rec.nets.push_back(value);
            } else if (p == "COLORS") {
                // The colours have braces of their own. Their closing brace is used up here, as it
                // would otherwise end the layer block.
                if (!skipPastClosing())
                    return cutOff();
            }
        }
        // A component layer stays one whatever LAYER_TYPE line follows its COMPONENT line.
        if (isComponent)
            use = PU_COMPONENT;
        // Created after the whole block is read, since later lines can still change use and side.
        pxdb::CSingleLayer* layer = m_domain->CreateLayer(rec.name);
        if (!layer)
            return ReportError("Too many layers.");
        // Ties the file's layer number to the design's, which may differ; 0 means that the file
        // defines no such layer.
        rec.designLayer = layer->GetLayerNumber();
        if (isComponent && side == PS_TOP)
            m_top = rec.designLayer;
        else if (isComponent && side == PS_BOTTOM)
            m_bottom = rec.designLayer;
        SetDoubleField(*layer, pxdb::PropId::CopperThickness, rec.copper);
        SetDoubleField(*layer, pxdb::PropId::DielectricConst, rec.dielectric);
        SetIntField(*layer, pxdb::PropId::LayerUse, DbUse(use));
        SetIntField(*layer, pxdb::PropId::RouteDirection, DbRouting(rec.routing));
        SetBoolField(*layer, pxdb::PropId::Selectable, rec.selectable);
        SetIntField(*layer, pxdb::PropId::Surface, DbSide(side));
        SetIntField(*layer, pxdb::PropId::Thickness, rec.thickness);
    }
}

bool CPadsParser::IsRoutingRecord(int n) const
{
    if (n < 1 || n >= LAYER_RECORDS || !m_layerRecords[(std::size_t)n].designLayer)
        return false;
    // A design layer number can also belong to a layer set, for which the cast gives null.
    auto* l = dynamic_cast<pxdb::CSingleLayer*>(m_domain->GetLayer(m_layerRecords[(std::size_t)n].designLayer));
    return l &&
        (l->GetLayerUse() == pxdb::LU_SIGNAL || l->GetLayerUse() == pxdb::LU_POWER ||
         l->GetLayerUse() == pxdb::LU_COMPONENT);
}

void CPadsParser::AdoptOuterRoutingLayers()
{
    // Writers that mark no layer COMPONENT (pcb-rnd, for one) still number the copper 1 (top) to
    // the last routing layer (bottom), which pad levels -2 and 0 mean.
    if ((m_top && m_bottom) || !IsRoutingRecord(1))
        return;
    int last = 0;
    // The count from MAXIMUMLAYER is used only if that record really is a routing layer. Otherwise
    // the unbroken run from 2 is followed: with routing on 1 to 4 and silk-screen on 5, last
    // becomes 4.
    if (m_routingLayers > 1 && IsRoutingRecord(m_routingLayers)) {
        last = m_routingLayers;
    } else {
        for (int n = 2; IsRoutingRecord(n); ++n)
            last = n;
    }
    // With a single routing layer there is no separate bottom, so nothing is adopted and
    // SetUpLayers() fills in what is missing.
    if (last < 2)
        return;
    // Refuses a layer already marked for the opposite side by returning 0, which leaves that side
    // open for SetUpLayers(). The static_cast holds because IsRoutingRecord() has checked both
    // records.
    auto adopt = [&](int n, int side) {
        const int design = m_layerRecords[(std::size_t)n].designLayer;
        auto* l = static_cast<pxdb::CSingleLayer*>(m_domain->GetLayer(design));
        if (l->GetSurface() == DbSide(side == PS_TOP ? PS_BOTTOM : PS_TOP))
            return 0;
        SetIntField(*l, pxdb::PropId::LayerUse, pxdb::LU_COMPONENT);
        SetIntField(*l, pxdb::PropId::Surface, DbSide(side));
        return design;
    };
    const int top = m_layerRecords[1].designLayer, bottom = m_layerRecords[(std::size_t)last].designLayer;
    // The comparison keeps one layer from becoming both top and bottom when the other side was
    // already set.
    if (!m_top && top != m_bottom)
        m_top = adopt(1, PS_TOP);
    if (!m_bottom && bottom != m_top)
        m_bottom = adopt(last, PS_BOTTOM);
}

// Runs between the two passes. The order matters: the outer layers must have their component use
// before the inner set is filled.
void CPadsParser::SetUpLayers()
{
    AdoptOuterRoutingLayers();
    auto component = [&](const char* name, int side) {
        const STRID id = StringId(name);
        // A layer of that name from the file is reused and marked as the component layer; a new
        // one is made only if there is none.
        pxdb::CLayer* layer = m_domain->FindLayer(id);
        if (!layer)
            layer = m_domain->CreateLayer(id);
        if (!layer)
            return 0;
        SetIntField(*layer, pxdb::PropId::LayerUse, pxdb::LU_COMPONENT);
        SetIntField(*layer, pxdb::PropId::Surface, DbSide(side));
        return layer->GetLayerNumber();
    };
    if (!m_top)
        m_top = component("Top", PS_TOP);
    if (!m_bottom)
        m_bottom = component("Bottom", PS_BOTTOM);
    pxdb::CLayerSet* inner = m_domain->CreateLayerSet(StringId("Inner Layers"));
    pxdb::CLayerSet* all = m_domain->CreateLayerSet(StringId("All Layers"));
    m_innerSet = inner ? inner->GetLayerNumber() : 0;
    m_allSet = all ? all->GetLayerNumber() : 0;
    for (int n = 1; n <= m_domain->GetLayerCount(); ++n) {
        pxdb::CLayer* l = m_domain->GetLayer(n);
        // Layer sets are numbered like layers, so the two just made can turn up here; the class
        // test also backs the cast below.
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        auto* single = static_cast<pxdb::CSingleLayer*>(l);
        if (all)
            all->AddChild(single);
        // Outer layers have the component use by now and so stay out of the inner set.
        if (inner && (single->GetLayerUse() == pxdb::LU_SIGNAL || single->GetLayerUse() == pxdb::LU_POWER))
            inner->AddChild(single);
    }
    for (int i = 1; i <= PadSlots(); ++i) {
        auto* pad = new pxdb::CPrimitive(StringId("NullPad_L" + std::to_string(i)));
        SetIntField(*pad, pxdb::PropId::Layer, i);
        SetIntField(*pad, pxdb::PropId::Width, 0);
        m_nullPads.push_back(pad);
        // m_primitives is the owning list, walked by HandOver() and the destructor; m_nullPads
        // only serves NullPad(), which finds layer i at index i - 1.
        m_primitives.push_back(pad);
    }
}

// Null for a layer outside the pad slots, and for any layer before SetUpLayers() has run.
pxdb::CPrimitive* CPadsParser::NullPad(int layer) const
{
    return layer >= 1 && layer <= (int)m_nullPads.size() ? m_nullPads[(std::size_t)layer - 1] : nullptr;
}

}  // namespace durnet
