// What both NC readers share: the file and its lines, tokens, numbers, the position, tools, the
// items a program makes, stops and operator messages, the reader's messages and the entry point.
#include "io/nc/NcImport.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "geom/Intersect.h"
#include "io/gerber/DataCode.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/nc/NcToolMaps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/ToolMapDialog.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/RegularFile.h"

namespace {

// Indexed by the number of decimal digits, which the constructor clamps to 0-7 to match these
// eight entries.
constexpr double kImportPow10[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// Used with differences of digit counts up to 14, which fit a long long; n of 0 or less gives 1.
long long Pow10(int n)
{
    long long v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The integer at the start of the text (sign allowed), saturated to int; 0 without digits.
int LeadingInt(std::string_view s)
{
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    // Growth stops once v reaches INT_MAX, so the last multiplication starts below it and cannot
    // overflow a long long; further digits are passed over.
    long long v = 0;
    for (; i < s.size() && IsAsciiDigit(s[i]); ++i)
        if (v < INT_MAX)
            v = v * 10 + (s[i] - '0');
    v = std::min<long long>(v, INT_MAX);
    return static_cast<int>(neg ? -v : v);
}

// Translation of Excellon format 1 codes to their format 2 meaning.
int Format2Code(char letter, int n)
{
    // One lookup, not a chain: M02 becomes M00 and is not looked up again, although M00 has an
    // entry of its own. Codes without an entry keep their number, and letters other than M and G
    // pass unchanged.
    if (letter == 'M') {
        switch (n) {
        case 0:
            return 9;
        case 1:
            return 6;
        case 2:
            return 0;
        case 21:
            return 80;
        case 22:
            return 90;
        case 23:
            return 70;
        case 24:
            return 1;
        case 26:
            return 2;
        case 27:
            return 8;
        case 31:
            return 25;
        case 70:
            return 72;
        default:
            return n;
        }
    }
    if (letter == 'G' && n == 81)
        return 5;
    return n;
}

// Null for no item and for an item that is not NC, so callers test just the result.
CDbNC* AsNC(CDbItem* item) { return item && item->IsNC() ? static_cast<CDbNC*>(item) : nullptr; }

// Positions are held as long long but brought back to the int range after each sum. Adding two of
// them therefore cannot overflow, and the later casts to int keep the value.
long long Clamp32(long long v) { return std::clamp<long long>(v, INT_MIN, INT_MAX); }

}  // namespace

// The text up to the next letter.
std::string_view NcUpToLetter(std::string_view s)
{
    // Gives the number behind an axis letter: for "0100Y0200" it returns "0100". An exponent's E
    // is a letter too and ends the number.
    std::size_t n = 0;
    while (n < s.size() && !IsAsciiLetter(s[n]))
        ++n;
    return s.substr(0, n);
}

// A decimal number of at most 63 characters; false for anything strtod cannot read whole.
bool NcReadDecimal(std::string_view s, double& out)
{
    if (s.empty() || s.size() > 63)
        return false;
    // strtod needs a terminated string and a view has no terminator, hence the copy; 63 characters
    // and the NUL just fill the buffer.
    char buf[64];
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = '\0';
    char* end = nullptr;
    out = std::strtod(buf, &end);
    return end != buf && std::isfinite(out);
}

// ---------------------------------------------------------------------------------------
// session state

CNCToolTable& ImportTempTable()
{
    // One table for all imports of the session, made at the first call. RunImport overwrites its
    // content whenever it reads onto a temporary layer, so nothing in it may be relied on after
    // the next such import.
    static CSessionValue<std::shared_ptr<CNCToolTable>> table(SessionTier::Domain, "nc.importTempTable");
    if (!*table)
        *table = std::make_shared<CNCToolTable>("ImportTempTable");
    return **table;
}

// Hands out 1 first and counts on through the session, so no number repeats from one import to the
// next.
int NextPatternNameNumber()
{
    static CSessionValue<int> counter(SessionTier::Domain, "nc.patternNameCounter", 1);
    return (*counter)++;
}

// ---------------------------------------------------------------------------------------
// construction and the file

CNCImport::CNCImport(CLayer& layer, tagFILEFORMAT& format, const tagNCIMPORTOPTIONS& options, bool batch)
    : m_destination(layer), m_target(&layer), m_format(format), m_options(options), m_batch(batch)
{
    m_metric = format.metric != 0;
    // With trailing zeros left out, a short number lacks its last digits, and ParseCoord has to
    // pad it on the right.
    m_padded = format.zeroSuppression == kZeroTrailing;
    m_incremental = format.mode == kModeIncremental;
    // For the other dialects NextToken translates M and G codes to their format 2 meaning.
    m_format2 = format.dialect == kNcExcellon2;
    m_digitsM = format.integerDigits;
    m_digitsN = format.decimalDigits;
    // The decimal digits index kImportPow10, so a value outside 0-7 must not get past this point.
    // The clamped value is kept in the reader; the format itself is not changed.
    if (m_digitsN < 0 || m_digitsN > 7) {
        AddLogLine("NC import: " + std::to_string(m_digitsN) + " decimal digits taken as " +
                       std::to_string(std::clamp(m_digitsN, 0, 7)) + ".",
                   LOG_WARNING);
        m_digitsN = std::clamp(m_digitsN, 0, 7);
    }
    m_digitsM = std::clamp(m_digitsM, 0, 7);
    const tagGERBERIMPORTXFORM& xf = GerberImportTransform();
    // A scale of 0 means unset and counts as 1. The flag lets ParseXY skip the scaling and its
    // rounding when both axes are unscaled.
    m_scaling = !((xf.scaleX == 0 || xf.scaleX == 1) && (xf.scaleY == 0 || xf.scaleY == 1));
    m_scaleX = xf.scaleX == 0 ? 1 : xf.scaleX;
    m_scaleY = xf.scaleY == 0 ? 1 : xf.scaleY;
    m_importOffset = xf.offset;
}

CNCImport::~CNCImport() = default;

bool CNCImport::Open(bool quiet, const std::string& path)
{
    m_quiet = quiet;
    m_path = path;
    const std::size_t slash = path.find_last_of('/');
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string data;
    FileRefusal why = FileRefusal::None;
    // On a refusal no data is set, and RunImport does not call Import.
    if (!ReadRegularFile(path, kNcMaxFileBytes, data, &why)) {
        ReportError(FileRefusalMessage(path, why), -3);
        return false;
    }
    OpenData(quiet, std::move(data), path);
    return true;
}

void CNCImport::OpenData(bool quiet, std::string data, const std::string& name)
{
    m_quiet = quiet;
    // Names already set by Open stay; they are filled here when the data comes from memory.
    if (m_path.empty())
        m_path = name;
    if (m_name.empty()) {
        const std::size_t slash = name.find_last_of('/');
        m_name = slash == std::string::npos ? name : name.substr(slash + 1);
    }
    // The translation must come before the NULs are dropped, since it is what turns meaningless
    // bytes into NUL.
    if (m_format.characterSet == kCharsetEbcdic || m_format.characterSet == kCharsetEia)
        TranslateDataCode(data.data(), static_cast<std::ptrdiff_t>(data.size()), m_format.characterSet, kCharsetAscii);
    // Bytes without a meaning in the file's code read as NUL; they are dropped.
    data.erase(std::remove(data.begin(), data.end(), '\0'), data.end());
    m_data = std::move(data);
    m_readPos = 0;
    if (!quiet && !m_batch)
        AddLogLine("Importing " + m_path, LOG_INFORMATION);
}

// ---------------------------------------------------------------------------------------
// lines and tokens

bool CNCImport::ReadRawLine(std::string& out)
{
    out.clear();
    if (m_readPos >= m_data.size())
        return false;
    // A CR LF pair is split over two calls: the first stops at the CR and steps over it, the next
    // one steps over the LF here. "A\r\nB" thus gives "A" and "B" without an empty line between
    // them.
    if (m_data[m_readPos] == '\n')
        ++m_readPos;
    const std::size_t start = m_readPos;
    while (m_readPos < m_data.size() && m_data[m_readPos] != '\r' && m_data[m_readPos] != '\n')
        ++m_readPos;
    out.assign(m_data, start, m_readPos - start);
    // A last line without a line end still counts as a line; false is returned when nothing is
    // left.
    if (m_readPos < m_data.size())
        ++m_readPos;
    else if (out.empty())
        return false;
    return true;
}

bool CNCImport::ReadLine()
{
    // After ReuseLine the line is not read again from the data: what remains from the current
    // token on, that token included, becomes the new line. The line number stays. Rest is a view
    // into m_line, so it is copied before m_line is replaced.
    if (m_reuse) {
        m_reuse = false;
        m_line = std::string(Rest());
        m_tokPos = m_tokLen = 0;
        m_fresh = true;
        return true;
    }
    std::string raw;
    while (ReadRawLine(raw)) {
        ++m_lineNumber;
        std::string text(Trim(raw));
        if (IsSiebMeyer()) {
            // Parenthesised comments go, unless drilled text stands before them.
            std::string kept;
            // "X01(a)Y02" becomes "X01Y02". A parenthesis that is not closed takes the rest of the
            // line with it; once M97 or M98 has been kept, parentheses belong to the drilled text.
            for (std::size_t i = 0; i < text.size();) {
                if (text[i] == '(' && kept.find("M97") == std::string::npos && kept.find("M98") == std::string::npos) {
                    const std::size_t close = text.find(')', i);
                    i = close == std::string::npos ? text.size() : close + 1;
                    continue;
                }
                kept += text[i++];
            }
            text = std::string(Trim(kept));
        }
        // Blank lines and lines of nothing but comment are passed over here, after they were
        // counted.
        if (text.empty())
            continue;
        const bool verbatim = text.compare(0, 4, "M97,") == 0 || text.compare(0, 4, "M98,") == 0 || text[0] == ';' ||
            text.compare(0, 3, "M47") == 0;
        // Blanks between the words of a line carry no meaning (X-001000 Y030000 is one
        // position); text, comments and messages keep theirs, also drilled text after the codes
        // of its line (Sieb & Meyer writes it behind the position and the tool).
        if (!verbatim) {
            // npos is the largest value, so the minimum is the first of the two texts that is
            // present. With neither, substr takes the whole line.
            const std::size_t textAt = std::min(text.find("M97,"), text.find("M98,"));
            std::string packed = text.substr(0, textAt);
            packed.erase(std::remove_if(packed.begin(), packed.end(), [](char c) { return c == ' ' || c == '\t'; }),
                         packed.end());
            // Just the part before the drilled text is tested, so the text itself may hold these
            // characters. A refused line is skipped whole, while its message comes once for each
            // reader.
            if (packed.find_first_of("\"*!;=_^") != std::string::npos) {
                Reported(kNcUnrecognized, "Unrecognized command: %s\n", text);
                continue;
            }
            if (textAt != std::string::npos)
                packed += text.substr(textAt);
            text = std::move(packed);
        }
        // The token window is reset and m_fresh set together, so that NextToken starts at the
        // first character instead of behind a token of the old line.
        m_line = std::move(text);
        m_tokPos = m_tokLen = 0;
        m_fresh = true;
        return true;
    }
    return false;
}

// Takes effect at the next ReadLine; until then the current token and Rest stay as they are.
void CNCImport::ReuseLine() { m_reuse = true; }

// Goes back to the start of the data for another pass. The position, the tools, the modal values
// and the kinds already reported are not reset.
void CNCImport::Rewind()
{
    m_readPos = 0;
    m_lineNumber = 0;
    m_reuse = false;
    m_line.clear();
    m_tokPos = m_tokLen = 0;
    m_fresh = true;
}

// Starts at the current token, its letter included, so ParseXY still finds the X when the token is
// the X word itself.
std::string_view CNCImport::Rest() const
{
    return m_tokPos < m_line.size() ? std::string_view(m_line).substr(m_tokPos) : std::string_view();
}

// A token is one character and everything up to the next letter: "T01C0.035" gives "T01" and then
// "C0.035". The first character need not be a letter.
bool CNCImport::NextToken()
{
    std::size_t start = 0;
    if (!m_fresh) {
        start = m_tokPos + m_tokLen;
        if (start >= m_line.size()) {
            // At the end the position moves behind the line, so Rest is empty and further calls
            // keep returning false.
            m_tokPos = m_line.size();
            m_tokLen = 0;
            return false;
        }
    }
    m_fresh = false;
    if (start >= m_line.size()) {
        m_tokPos = start;
        m_tokLen = 0;
        return false;
    }
    std::size_t end = start + 1;
    while (end < m_line.size() && !IsAsciiLetter(m_line[end]))
        ++end;
    m_tokPos = start;
    m_tokLen = end - start;
    m_letter = static_cast<char>(std::toupper(static_cast<unsigned char>(m_line[start])));
    m_numberText.assign(m_line, start + 1, end - start - 1);
    m_number = LeadingInt(m_numberText);
    // M24 of format 1 is seen by callers as number 1 with the text "01". A letter without a number
    // is left alone, as it would otherwise be translated as code 0. The line is not rewritten, so
    // Rest still shows the original code.
    if (!m_format2 && (m_letter == 'M' || m_letter == 'G') && !m_numberText.empty()) {
        const int n = Format2Code(m_letter, m_number);
        if (n != m_number) {
            m_number = n;
            char buf[8];
            std::snprintf(buf, sizeof buf, "%02d", n);
            m_numberText = buf;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// numbers

bool CNCImport::ParseCoord(std::string_view text, int& out)
{
    // Turns the text of a coordinate into database units. A number with a decimal point is taken
    // as written, whatever digits the format states; one without it is placed by the M.N digits.
    // out is written on success alone, so a caller's old value survives a refusal.
    double value = 0;
    if (text.find('.') != std::string_view::npos) {
        if (!NcReadDecimal(text, value)) {
            Reported(kNcUnexpected, "Unexpected data: %s\n", text);
            return false;
        }
    } else {
        std::size_t i = 0;
        bool neg = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            neg = text[i++] == '-';
        std::size_t digits = 0;
        long long v = 0;
        for (; i < text.size() && IsAsciiDigit(text[i]); ++i, ++digits) {
            // Leading zeros count towards this limit as well.
            if (digits >= static_cast<std::size_t>(kNcMaxNumberDigits)) {
                Reported(kNcText32, "%s", "Number too long: " + std::string(text.substr(0, 40)) + "\n");
                return false;
            }
            v = v * 10 + (text[i] - '0');
        }
        if (digits == 0 && i == text.size() && text.size() > 0 && i == 1)
            return false;  // a sign alone
        // With 2.4 and trailing zeros left out, "015" is padded from 3 to 6 digits, 15000, and
        // divided by 10000 to give 1.5. Without padding, the digits are divided as they stand.
        const int width = m_digitsM + m_digitsN;
        if (m_padded && digits > 0) {
            const int d = static_cast<int>(digits);
            // Widths reach 14 digits (a widened format states up to 7 integer digits): a short
            // number is padded to all of them, a long one cut by all it has too many.
            if (d < width) {
                v *= Pow10(width - d);
            } else if (d > width) {
                // This report can ask the user and throw, which ends the import before the number
                // is cut.
                Report(kNcMismatch, "");
                v /= Pow10(d - width);
            }
        }
        value = static_cast<double>(neg ? -v : v) / kImportPow10[m_digitsN];
    }
    int db = 0;
    // The conversion also checks the range, since a number within the digit limit may still be too
    // large for the database.
    if (!ToDbUnitsChecked(value, m_metric, 3, db)) {
        Reported(kNcText32, "%s", "Coordinate out of range: " + std::string(text.substr(0, 40)) + "\n");
        return false;
    }
    out = db;
    return true;
}

// A feed without a decimal point is filled up to three digits: "5" reads as 500, "20" as 200, and
// "100" stays. Retract rates count ten times as much.
double CNCImport::ParseFeed(std::string_view text, bool retract)
{
    double v = 0;
    if (text.find('.') != std::string_view::npos) {
        // An unreadable feed gives 0 and no message.
        if (!NcReadDecimal(text, v))
            return 0;
    } else {
        std::size_t digits = 0;
        while (digits < text.size() && IsAsciiDigit(text[digits]))
            ++digits;
        v = LeadingInt(text);
        if (digits == 1)
            v *= 100;
        else if (digits == 2)
            v *= 10;
    }
    if (retract)
        v *= 10;
    // The inch factor is 2540000, the units of an inch in the arc tolerance below, divided by 60.
    return v * (m_metric ? 100000.0 : 42333.333333333336);
}

// ---------------------------------------------------------------------------------------
// the position

int CNCImport::ParseXY(long long& x, long long& y, bool& hasX, bool& hasY, std::string_view text)
{
    // Reads the first X and the first Y of the text, or of the rest of the line when none is
    // given. An axis that is missing or unreadable leaves its output and its flag alone; the
    // result counts the axes read.
    if (text.empty())
        text = Rest();
    hasX = hasY = false;
    int found = 0;
    for (int axis = 0; axis < 2; ++axis) {
        const char letter = axis == 0 ? 'X' : 'Y';
        std::size_t p = text.find(letter);
        if (p == std::string_view::npos)
            continue;
        int v = 0;
        if (!ParseCoord(NcUpToLetter(text.substr(p + 1)), v))
            continue;
        double scaled = v;
        if (m_scaling)
            scaled = std::round(v * (axis == 0 ? m_scaleX : m_scaleY));
        // The double is clamped before the cast, because casting one beyond the range of long long
        // is undefined.
        const long long value = Clamp32(static_cast<long long>(std::clamp(scaled, -4e18, 4e18)));
        (axis == 0 ? x : y) = value;
        (axis == 0 ? hasX : hasY) = true;
        ++found;
    }
    return found;
}

void CNCImport::UpdatePosition() { UpdatePositionFrom({}); }

void CNCImport::UpdatePositionFrom(std::string_view text)
{
    long long x = 0, y = 0;
    bool hasX = false, hasY = false;
    ParseXY(x, y, hasX, hasY, text);
    // While a repeat count is pending, the numbers are the step between hits and not a position.
    // The position stays, and an axis not given has a step of 0.
    if (m_repeat > 1) {
        m_stepX = hasX ? x : 0;
        m_stepY = hasY ? y : 0;
        return;
    }
    // The previous position is kept on each move, even if neither axis changes: RoutLine and the
    // arcs start from it. At x 100 an incremental X of 50 gives 150, with 100 as the previous x.
    m_prevX = m_x;
    m_prevY = m_y;
    if (hasX)
        m_x = Clamp32(m_incremental ? m_x + x : x);
    if (hasY)
        m_y = Clamp32(m_incremental ? m_y + y : y);
}

bool CNCImport::OnDestination() const { return m_target == &m_destination; }

// Turns program coordinates into those of the target layer. Zero point, import offset and design
// offset count on the destination layer alone; items collected on another layer keep the program's
// coordinates.
TPt<int> CNCImport::Shifted(long long x, long long y) const
{
    if (OnDestination()) {
        x += m_zeroX + m_importOffset.x - GetDesignEnv().DesignOffset[0];
        y += m_zeroY + m_importOffset.y - GetDesignEnv().DesignOffset[1];
    }
    return TPt<int>(static_cast<int>(Clamp32(x)), static_cast<int>(Clamp32(y)));
}

// The option's order is not the layer's: 0, plated, becomes 1, and 1, non-plated, becomes 0. Other
// values leave the choice open with -1.
int CNCImport::PlatingRequest() const
{
    switch (m_options.plating) {
    case 0:
        return 1;
    case 1:
        return 0;
    default:
        return -1;
    }
}

CNCToolTable* CNCImport::TargetTable() const { return m_target->GetNCToolTable(); }

// ---------------------------------------------------------------------------------------
// tools

CNCTool* CNCImport::DefineTool(int number, bool defined, int size, double plunge, double retract, int speed,
                               int maxHits, int depth)
{
    // Tools go into the table of the layer being filled, which during an import may be another
    // than the destination's.
    CNCToolTable* table = TargetTable();
    if (!table)
        return nullptr;
    // Remembered for CheckNoTool, which then accepts tool 0 as a real tool.
    if (number == 0 && defined && size != 0)
        m_definedZero = true;
    CNCTool* tool = table->FindTool(number);
    if (tool) {
        // The program merely uses the tool here, so what is known about it must not be
        // overwritten.
        if (!defined)
            return tool;
        // A size of 2540 is the default given below to an undefined tool, so replacing it is no
        // change worth a message.
        if (tool->size != size && tool->size != 2540) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "Tool %d: size changed from %s to %s.\n", number,
                          FormatCoord(tool->size).c_str(), FormatCoord(size).c_str());
            Report(kNcText32, buf);
        }
        // Defining a known tool again changes its sizes alone; feeds, speed, hits and depth are
        // stored when the tool is first added.
        tool->size = size;
        tool->finishedSize = size;
    } else {
        // A tool used before any definition still needs a size; 2540 units are a thousandth of an
        // inch.
        if (size == 0) {
            size = 2540;
            if (!m_quiet)
                AddLogLine("Undefined tool " + std::to_string(number) + ", defined with default size of " +
                               FormatCoord(size),
                           LOG_WARNING);
        }
        tool = table->AddImportedTool(number, size, plunge, retract, speed, maxHits, depth);
        if (tool)
            tool->usage = m_options.plating == 0 ? NC_USAGE_PLATED
                : m_options.plating == 1         ? NC_USAGE_NONPLATED
                                                 : NC_USAGE_BOTH;
    }
    // The flag is set on the destination even when another layer's table received the tool.
    m_destination.toolTableChanged = 1;
    return tool;
}

// ---------------------------------------------------------------------------------------
// items

void CNCImport::CheckNoTool()
{
    // Nothing is asked in a quiet import, with a tool selected, after the box was ticked, or when
    // this stretch was already answered.
    if (m_quiet || m_tool != 0 || m_noToolSuppressed || m_noToolAnswered)
        return;
    // A T0 that the header defined with a size is a tool like any other.
    if (const CNCToolTable* table = TargetTable(); table && table->FindTool(0) && m_definedZero)
        return;
    CMessageBoxEx box("Warning", "No tool defined for block (" + m_line + ").\nContinue importing " + m_name + "?",
                      {"Yes", "No"}, true, m_noToolSuppressed);
    box.SetIcon(kBoxIconWarning);
    // Any answer but 6 ends the import by an exception. RunImport catches it, so the items added
    // before it stay on the layer.
    if (box.DoModal() != 6)
        throw CCommandAbortException();
    // The tick silences the question for the remaining import, unlike the answer itself.
    m_noToolSuppressed = box.GetCheck();
    // Asked once for each stretch of data without a tool, not once for each hit.
    m_noToolAnswered = true;
}

bool CNCImport::AddDrillAt(CLayer& layer, const TPt<int>& at, int tool)
{
    return layer.AddDrill(at, tool, PlatingRequest(), m_itemFlags, 0, 0, false);
}

void CNCImport::AfterAdd(bool added)
{
    // When the layer did not take the item, pending stops and messages wait for the next one that
    // is added.
    if (added)
        ApplyPendingMarks(m_target->GetLastItem(false));
}

void CNCImport::AddDrillHits()
{
    CheckNoTool();
    if (m_repeat <= 1) {
        AfterAdd(AddDrillAt(*m_target, Shifted(m_x, m_y), m_tool));
        return;
    }
    // The step comes before the hit, because the repeat starts from a hit already made: at x 0
    // with a step of 100 and a count of 3 the hits fall on 100, 200 and 300. The position ends on
    // the last of them.
    for (int k = 1; k <= m_repeat; ++k) {
        m_x = Clamp32(m_x + m_stepX);
        m_y = Clamp32(m_y + m_stepY);
        AfterAdd(AddDrillAt(*m_target, Shifted(m_x, m_y), m_tool));
    }
    // Until this is reset, UpdatePositionFrom would take the next coordinates as a step.
    m_repeat = 1;
}

void CNCImport::AddSlotHits(long long startX, long long startY)
{
    CheckNoTool();
    const int n = std::max(1, m_repeat);
    for (int k = 0; k < n; ++k) {
        // In a repeat both ends move by the step before each slot, so its length and direction
        // stay. A single slot is added where it is.
        if (m_repeat > 1) {
            startX = Clamp32(startX + m_stepX), startY = Clamp32(startY + m_stepY);
            m_x = Clamp32(m_x + m_stepX), m_y = Clamp32(m_y + m_stepY);
        }
        AfterAdd(m_target->AddSlot(Shifted(startX, startY), Shifted(m_x, m_y), m_tool, PlatingRequest(), m_itemFlags, 0,
                                   0, false));
    }
    m_repeat = 1;
}

void CNCImport::AddMillCircle(bool clockwise, bool inside, long long cx, long long cy, int radius)
{
    CheckNoTool();
    AfterAdd(m_target->AddMilledCircle(Shifted(cx, cy), radius, clockwise, inside, m_tool, PlatingRequest(), 0, 0, 0,
                                       false));
}

void CNCImport::BeginRout()
{
    CheckNoTool();
    // A path has one tool, one compensation side and index and one feed rate; a change of any of
    // them closes the path under way before a new one begins.
    if (m_rout &&
        (m_rout->GetTool() != m_tool || m_rout->GetCompensation() != m_compSide ||
         m_rout->GetCompensationIndex() != m_compIndex || m_rout->GetFeedRate() != m_feed))
        FlushRout();
    // A path without vertices is made afresh instead of reused, so it takes the values valid now.
    if (!m_rout || m_routHasVertices == false) {
        m_rout = std::make_unique<CDbMillPath>(m_tool, m_compSide, 0);
        m_rout->SetCompensationIndex(m_compIndex);
        m_rout->SetFeedRate(m_feed);
        m_routHasVertices = false;
    }
}

void CNCImport::FlushRout()
{
    // A path that has no vertices yet stays in m_rout and is not added.
    if (!m_rout || !m_routHasVertices)
        return;
    // Moved out first, so m_rout is already empty while the layer takes the path. The local
    // pointer still owns it and frees it on return.
    std::unique_ptr<CDbMillPath> path = std::move(m_rout);
    m_routHasVertices = false;
    if (OnDestination()) {
        // Paths are built in program coordinates and shifted once here, while hits and slots are
        // shifted as they are added. Shifting the vertices earlier would move them twice.
        const TPt<int> shift = Shifted(0, 0);
        if (shift.x != 0 || shift.y != 0)
            path->Offset(shift);
    } else {
        path->DiscardOffsetPath();
    }
    // The plating is settled before AddItem, as later changes to this object would be made on one
    // about to be freed.
    m_target->SetPlating(path.get(), path->GetTool(), PlatingRequest());
    AfterAdd(m_target->AddItem(path.get(), SLOT_INDEXED, false, false));
}

void CNCImport::RoutLine()
{
    BeginRout();
    UpdatePosition();
    // With the tool up the move still changes the position, which becomes the start of the next
    // cut.
    if (m_toolUp)
        return;
    if (m_x == m_prevX && m_y == m_prevY)
        return;
    // The tool was moved without cutting since the last vertex. A path that ends at (100, 0)
    // cannot take a cut from (500, 0), so it is closed and another one started.
    if (m_routHasVertices && (m_routEndX != m_prevX || m_routEndY != m_prevY)) {
        FlushRout();
        BeginRout();
    }
    m_rout->AddLine(TPt<int>(static_cast<int>(m_prevX), static_cast<int>(m_prevY)),
                    TPt<int>(static_cast<int>(m_x), static_cast<int>(m_y)), false);
    m_routHasVertices = true;
    m_routEndX = m_x, m_routEndY = m_y;
}

void CNCImport::RoutArc(bool clockwise)
{
    BeginRout();
    UpdatePosition();
    // I, J and A of the line change the radius.
    const std::string_view rest = Rest();
    bool hasIJ = false;
    for (char letter : {'I', 'J'}) {
        const std::size_t p = rest.find(letter);
        if (p == std::string_view::npos)
            continue;
        int v = 0;
        if (!ParseCoord(NcUpToLetter(rest.substr(p + 1)), v))
            continue;
        const double s = m_scaling ? (letter == 'I' ? m_scaleX : m_scaleY) : 1.0;
        (letter == 'I' ? m_i : m_j) = Clamp32(std::llround(std::clamp(v * s, -3e9, 3e9)));
        hasIJ = true;
    }
    // I 300 and J 400 give a radius of 500. A line without I, J or A uses the radius of the line
    // before it.
    if (hasIJ)
        m_radius = static_cast<int>(std::min<double>(std::hypot(double(m_i), double(m_j)), INT_MAX));
    const std::size_t pa = rest.find('A');
    if (pa != std::string_view::npos) {
        int v = 0;
        if (ParseCoord(NcUpToLetter(rest.substr(pa + 1)), v))
            m_radius = static_cast<int>(Clamp32(std::llround(std::fabs(v * (m_scaling ? m_scaleX : 1.0)))));
    }
    const TPt<long long> offsets(m_i, m_j);
    AppendArc(clockwise, hasIJ && pa == std::string_view::npos ? &offsets : nullptr);
}

bool CNCImport::ArcCentreOf(const TPt<int>& start, const TPt<int>& end, int radius, bool clockwise,
                            TPt<int>& centre) const
{
    // The tolerance is one step of the last decimal: 254 units for inches with four decimals, 100
    // for metric with three. It is at least 1, since more decimals than the database resolves
    // would give 0.
    const int tolerance = std::max(1, static_cast<int>((m_metric ? 100000.0 : 2540000.0) / kImportPow10[m_digitsN]));
    return ArcCentreFromRadius(start, end, radius, clockwise, tolerance, false, centre);
}

bool CNCImport::GivenArcCentre(const TPt<long long>& offsets, TPt<int>& centre) const
{
    // I and J are the centre's offsets from the start: they tell an arc of more than half a
    // circle from its short twin. A centre that is not as far from both ends is not taken.
    const long long cx = m_prevX + offsets.x, cy = m_prevY + offsets.y;
    const double rs = std::hypot(double(m_prevX - cx), double(m_prevY - cy));
    const double re = std::hypot(double(m_x - cx), double(m_y - cy));
    const double tolerance = std::max(1.0, (m_metric ? 100000.0 : 2540000.0) / kImportPow10[m_digitsN]);
    // The range is tested before the cast to int. The two radii may differ by two steps of the
    // last decimal, as both ends and the offsets are rounded in the file; on false the centre is
    // left unset.
    if (cx < INT_MIN || cx > INT_MAX || cy < INT_MIN || cy > INT_MAX || std::fabs(rs - re) > 2 * tolerance)
        return false;
    centre = TPt<int>(static_cast<int>(cx), static_cast<int>(cy));
    return true;
}

// Expects m_rout to have been made by BeginRout and the position to be updated, as RoutArc does.
// With the tool up nothing is drawn.
void CNCImport::AppendArc(bool clockwise, const TPt<long long>* offsets)
{
    if (m_toolUp)
        return;
    // An arc that ends where it starts has no length and is dropped, unless the format sets
    // allArcs360.
    if (m_x == m_prevX && m_y == m_prevY && !m_format.allArcs360)
        return;
    if (m_routHasVertices && (m_routEndX != m_prevX || m_routEndY != m_prevY)) {
        FlushRout();
        BeginRout();
    }
    const TPt<int> start(static_cast<int>(m_prevX), static_cast<int>(m_prevY));
    const TPt<int> end(static_cast<int>(m_x), static_cast<int>(m_y));
    TPt<int> centre;
    const bool given = offsets && GivenArcCentre(*offsets, centre);
    if (!given && !ArcCentreOf(start, end, m_radius, clockwise, centre))
        centre = TPt<int>(static_cast<int>((m_prevX + m_x) / 2), static_cast<int>((m_prevY + m_y) / 2));
    m_rout->AddArc(start, centre, end, clockwise, false);
    m_routHasVertices = true;
    m_routEndX = m_x, m_routEndY = m_y;
}

void CNCImport::ApplyPendingMarks(CDbItem* item)
{
    // Without an NC item the marks are not used up and stay pending.
    CDbNC* nc = AsNC(item);
    if (!nc)
        return;
    if (m_pendingStop) {
        // For Sieb & Meyer the stop goes behind a drill hit but before a mill path; for the other
        // dialects it goes before the item.
        if (IsSiebMeyer()) {
            if (item->IsDrill())
                nc->stopAfter = 1;
            else if (item->GetType() == ITEM_MILL_PATH)
                nc->stopBefore = 1;
        } else {
            nc->stopBefore = 1;
        }
    }
    if (m_pendingMessage)
        SetOperatorMessage(*nc, true, m_pendingText.c_str());
    // Cleared together whatever the item took, so no mark reaches a second item.
    m_pendingStop = m_pendingMessage = false;
    m_pendingText.clear();
}

void CNCImport::OptionalStop()
{
    // The stop belongs behind the last item on the layer. If there is none, or it already has one,
    // the stop waits for the next item, so two stops in a row stand on either side of the gap. A
    // path still in m_rout is not on the layer yet and does not count.
    CDbNC* last = AsNC(m_target->GetLastItem(false));
    if (last && !last->stopAfter)
        last->stopAfter = 1;
    else
        m_pendingStop = true;
}

void CNCImport::OperatorMessage(std::string_view text)
{
    const std::string msg(Trim(text));
    CDbNC* last = AsNC(m_target->GetLastItem(false));
    // Placed like a stop: behind the last item if it has no message there, otherwise before the
    // next one. A further message before that item replaces the waiting text.
    if (last && !last->messageAfter) {
        SetOperatorMessage(*last, false, msg.c_str());
    } else {
        m_pendingMessage = true;
        m_pendingText = msg;
    }
}

// ---------------------------------------------------------------------------------------
// messages

void CNCImport::Report(unsigned kind, const std::string& text)
{
    // Each kind is a bit and is reported once for each reader. Messages that share a kind silence
    // one another: after a tool's size change was logged as kNcText32, an over-long number is not.
    if (m_reported & kind)
        return;
    m_reported |= kind;
    if (m_quiet)
        return;
    // The text is not used for this kind. Besides the log line the user is asked, and the answer 7
    // ends the import by an exception.
    if (kind == kNcMismatch) {
        AddLogLine("M.N format specified does not match input.", LOG_WARNING);
        if (ShowMessage(36 + 12, "Warning",
                        "M.N format specified does not match input.\nContinue loading " + m_name + " ?") == 7)
            throw CCommandAbortException();
        return;
    }
    AddLogLine(text, LOG_WARNING);
}

void CNCImport::Reported(unsigned kind, const char* format, std::string_view text)
{
    // Tested here too, so a file full of bad lines does not build a message for each.
    if (m_reported & kind)
        return;
    std::string t(text.substr(0, 400));
    // The first %s is replaced as plain text and not through printf, so percent signs from the
    // file stay as they are.
    std::string msg(format);
    const std::size_t p = msg.find("%s");
    if (p != std::string::npos)
        msg.replace(p, 2, t);
    Report(kind, msg);
}

void CNCImport::Abort(const char* text) { throw CCommandAbortException(text, "Warning", MSGICON_EXCLAMATION, 1); }

// ---------------------------------------------------------------------------------------
// the end of an import

void CNCImport::RenumberToolsAbove99()
{
    // Runs on the destination's own table and is skipped unless the import met such a number.
    if (!m_toolsAbove99)
        return;
    CNCToolTable* table = m_destination.GetNCToolTable();
    if (!table)
        return;
    bool complete = true;
    std::vector<std::pair<int, int>> moves;  // old -> new
    for (int i = 0; i < table->GetToolCount(); ++i)
        table->GetToolAt(i)->mappedNumber = table->GetToolAt(i)->number;
    for (int i = 0; i < table->GetToolCount(); ++i) {
        CNCTool* tool = table->GetToolAt(i);
        if (tool->number < 100 || tool->isPatternTool)
            continue;
        // Each new number is stored in the table before the next free one is sought, so two tools
        // do not get the same. Pattern tools keep theirs.
        const int free = table->GetFreeToolNumber(false);
        // When the numbers up to 99 are used up, the loop stops, but the moves made so far are
        // still carried over to the items below; the closing log line is left out.
        if (free <= 0 || free > 99) {
            ShowMessage(48, "Warning", "Exceeded maximum legal tool number of 99.");
            complete = false;
            break;
        }
        moves.emplace_back(tool->number, free);
        tool->number = free;
    }
    // The table already has the new numbers while the items still refer to the old ones. All pairs
    // are marked first, then applied by one call.
    for (const auto& [from, to] : moves)
        m_destination.MarkToolRenumber(to, from);
    if (!moves.empty())
        m_destination.RestoreToolNumbers();
    if (complete)
        AddLogLine("Tool numbers greater than 99 reset to less than 99.", LOG_WARNING);
}

void CNCImport::UpdateToolKinds()
{
    CNCToolTable* table = m_destination.GetNCToolTable();
    if (!table)
        return;
    for (int i = 0; i < table->GetToolCount(); ++i) {
        CNCTool* tool = table->GetToolAt(i);
        const bool drills = m_destination.UsesToolForDrills(tool->number);
        const bool mills = m_destination.UsesToolForMills(tool->number);
        // Decided by what the layer's items use. A tool used for both, or for neither, gets
        // NC_TOOL_BOTH.
        if (drills && !mills)
            tool->type = NC_TOOL_DRILL;
        else if (mills && !drills)
            tool->type = NC_TOOL_MILL;
        else
            tool->type = NC_TOOL_BOTH;
    }
}

// ---------------------------------------------------------------------------------------
// the entry point

namespace {

// "/jobs/board.drl" gives "board" and "a.b.drl" gives "a.b". A name that starts with its sole dot
// is kept whole, and an empty one becomes "NC".
std::string BareTableName(const std::string& name)
{
    std::string base = name;
    const std::size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base.erase(0, slash + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base.empty() ? std::string("NC") : base;
}

// A loaded program shows, in its layer's colours, none of them the background's.
void ShowLoadedLayer(CLayer& layer)
{
    layer.SetVisible(1, false);
    layer.FlashColor = static_cast<uint32_t>(ColorOffBackground(static_cast<int>(layer.FlashColor)));
    layer.DrawColor = static_cast<uint32_t>(ColorOffBackground(static_cast<int>(layer.DrawColor)));
}

// Does the work of both entry points: non-null data is moved from and read, otherwise the file at
// path is opened. It chooses the tool table, runs the reader, maps the tools if a temporary layer
// was needed, and only then passes on an abort. Exceptions other than CCommandAbortException leave
// at once, without that mapping.
bool RunImport(std::string* data, const std::string& path, CLayer& layer, tagFILEFORMAT& format, bool quiet,
               CNCToolTable* toolTable, bool batch, bool keepTable, const tagNCIMPORTOPTIONS& options)
{
    // A format no reader takes would read nothing and call that a success; the layer is left alone.
    if (format.dialect < kNcExcellon || format.dialect > kNcTakeuchi) {
        if (!quiet)
            ReportError("No NC reader for the format of " + path, -3);
        return false;
    }
    ImportTempTable();
    layer.SetType(LT_NC, false);
    if (!layer.HasStorage())
        layer.Init(false);
    CLayerTable* design = layer.GetOwner();
    CLayer* into = &layer;
    std::unique_ptr<CLayer> temp;
    // With keepTable the program's tools go straight into the table the layer has. Otherwise the
    // argument's table comes before the one in the options, and both before a new one.
    if (!keepTable) {
        CNCToolTable* table = toolTable ? toolTable : options.toolTable;
        if (table) {
            layer.SetNCToolTable(table);
        } else if (!layer.GetNCToolTable() || layer.GetNCToolTable()->GetToolCount() == 0 || layer.IsEmpty(true)) {
            // A new table is made when the layer has none or holds no items. A table without tools
            // on a layer that does hold items is used as it stands.
            if (!layer.GetNCToolTable() || layer.IsEmpty(true)) {
                const std::string name = design->MakeUniqueToolTableName(BareTableName(path).c_str());
                if (CNCToolTable* made = design->NewNCToolTable(name.c_str(), NC_TOOL_BOTH))
                    layer.SetNCToolTable(made);
            }
        } else {
            // The layer already holds tools: read onto a temporary layer, map afterwards.
            CNCToolTable& tempTable = ImportTempTable();
            // The reader works on a copy, so a tool number of the program that means another size
            // here does not change the tools of the layer's present items. The usage is
            // overwritten in the copy alone.
            tempTable.Assign(*layer.GetNCToolTable());
            tempTable.SetName("ImportTempTable");
            const int usage = options.plating == 0 ? NC_USAGE_PLATED
                : options.plating == 1             ? NC_USAGE_NONPLATED
                                                   : NC_USAGE_BOTH;
            for (int i = 0; i < tempTable.GetToolCount(); ++i)
                tempTable.GetToolAt(i)->usage = usage;
            temp = std::make_unique<CLayer>(LF_TEMPORARY, design, 0);
            temp->Init(false);
            temp->Type = LT_NC;
            temp->SetNCToolTable(&tempTable);
            into = temp.get();
        }
    }
    std::unique_ptr<CNCImport> reader;
    // The dialect was checked at the top, so one of the two branches applies.
    if (format.dialect == kNcSiebMeyer1000 || format.dialect == kNcSiebMeyer3000)
        reader = std::make_unique<CNCImportSiebMeyer>(*into, format, options);
    else if (format.dialect == kNcExcellon || format.dialect == kNcExcellon2 || format.dialect == kNcTakeuchi)
        reader = std::make_unique<CNCImport>(*into, format, options, batch);
    bool aborted = false, thrown = false;
    bool open = false;
    CCommandAbortException abort;
    if (reader) {
        if (data)
            reader->OpenData(quiet, std::move(*data), path), open = true;
        else
            open = reader->Open(quiet, path);
        if (open) {
            try {
                reader->Import();
                aborted = reader->Aborted();
            } catch (const CCommandAbortException& e) {
                // What was read stays, also on the temporary layer; the abort is passed on after.
                abort = e;
                // Kept apart from an abort the reader merely reports: that one ends in a false
                // return, a thrown one is thrown again at the end.
                aborted = thrown = true;
            }
        }
        // The reader holds a reference to the layer it fills, so it goes before the temporary
        // layer does.
        reader.reset();
    }
    if (temp) {
        CNCToolTable* table = layer.GetNCToolTable();
        CNCToolTable& tempTable = ImportTempTable();
        // Each tool maps to its own number until the dialog or MapToolsByValue says otherwise.
        for (int i = 0; i < tempTable.GetToolCount(); ++i)
            tempTable.GetToolAt(i)->mappedNumber = tempTable.GetToolAt(i)->number;
        bool mapped = false;
        // A running macro cannot answer a dialog; the tools are then matched by value, as they
        // also are when the dialog did not map them.
        if (!GetDesignEnv().MacroRunning)
            mapped = ToolMapDialog().MapTools(table, &tempTable);
        if (!mapped)
            MapToolsByValue(tempTable, *table);
        // The order matters: the mapping is complete before the tools are merged, and the layer's
        // table has the tools before the items that use them are copied.
        MergeTools(*table, tempTable);
        CopyMappedItems(*temp, layer, tempTable);
        temp.reset();
    }
    // Without items the extents are set to zero instead of keeping those of earlier content.
    if (layer.IsEmpty(true))
        layer.extents = TRct<int>(0, 0, 0, 0);
    else if (!quiet)
        ShowLoadedLayer(layer);
    if (CNCToolTable* table = layer.GetNCToolTable())
        table->CompactExportOrder();
    // Thrown last, so that the temporary layer is merged and the export order compacted for what
    // was read before the abort.
    if (aborted && thrown)
        throw abort;
    // A file that could not be opened was not read.
    return open && !aborted;
}

}  // namespace

bool ImportNCFile(const std::string& path, CLayer& layer, tagFILEFORMAT& format, bool quiet, CNCToolTable* toolTable,
                  bool batch, bool keepTable, const tagNCIMPORTOPTIONS& options)
{
    return RunImport(nullptr, path, layer, format, quiet, toolTable, batch, keepTable, options);
}

// Takes the text by value because RunImport moves it into the reader. The name stands in for the
// path in messages and for the name of a new tool table.
bool ImportNCData(std::string data, const std::string& name, CLayer& layer, tagFILEFORMAT& format, bool quiet,
                  CNCToolTable* toolTable, bool batch, bool keepTable, const tagNCIMPORTOPTIONS& options)
{
    return RunImport(&data, name, layer, format, quiet, toolTable, batch, keepTable, options);
}
