/*
 * Converts aperture, tool, part and pin lists to a common text form by rules read from a
 * description file. Loading a description resets the shared state and compiles its format
 * statements into regular expressions, with a table of the variable a group fills. Converting
 * tries the statements on a line in order; the first that matches and passes the field checks
 * fills the fields, from which a record is built, offered to the extension and written. The state
 * is one static object, so a description must be loaded before its list is converted, one run at a
 * time.
 */
#include "io/convert/AcrEngine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "core/Session.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/AcrXtension.h"

// The columns are the name, the pattern for a free field, the one for a fixed width (%d takes the
// width) and the check on the captured value. The rows must stay in the order of Var, whose values
// index this table, the fields and the validators. $tooltype has to stand before $tool: names are
// replaced row by row, and $tool would otherwise match the start of $tooltype.
const tagACRVARIABLE kAcrVariables[kAcrFieldCount] = {
    {"$dcode", "([0-9]+)", "([ \t0-9]{%d})", "[ \t]*[0-9][ \t]*"},
    {"$xsize", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$od", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$ysize", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$id", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$rot", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$tooltype", "([BDM][A-Za-z]+)", "(.{%d})", "[ \t]*[BDM][ \t]*"},
    {"$legend", "([A-Za-z0-9]+)", "(.{%d})", "[ \t]*[A-Za-z0-9][ \t]*"},
    {"$tool", "([0-9]+)", "([ \t0-9]{%d})", "[ \t]*[0-9][ \t]*"},
    {"$skip", "[!-~]+", ".{%d}", ".*"},
    {"$custom", "([!-~]+)", "(.{%d})", ".*"},
    {"$units", "[!-~]+", ".{%d}", ".*"},
    {"$plunge", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$retract", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$feed", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$rpm", "([0-9]+)", "([ \t0-9]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$depthoffset", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$maxhits", "([0-9]+)", "([ \t0-9]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$linktool", "([0-9]+)", "([ \t0-9]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$refdes", "([!-~]+)", "(.{%d})", "[A-Za-z].*"},
    {"$devname", "([!-~]+)", "(.{%d})", ".*"},
    {"$partnum", "([!-~]+)", "(.{%d})", ".*"},
    {"$centroidx", "(-?[0-9.]+)", "([ \t\\-0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$centroidy", "(-?[0-9.]+)", "([ \t\\-0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$pinname", "([!-~]+)", "(.{%d})", ".*"},
    {"$pinx", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$piny", "([0-9.]+)", "([ \t0-9.]{%d})", "[ \t]*[0-9.][ \t]*"},
    {"$description", "([!-~]+)", "(.{%d})", ".*"},
    {"$value", "([!-~]+)", "(.{%d})", ".*"},
    {"$tolerance", "([!-~]+)", "(.{%d})", ".*"},
};

namespace {

enum Var {
    kDcode = 0,
    kXsize,
    kOd,
    kYsize,
    kId,
    kRot,
    kTooltype,
    kLegend,
    kTool,
    kSkip,
    kCustom,
    kUnits,
    kPlunge,
    kRetract,
    kFeed,
    kRpm,
    kDepth,
    kMaxhits,
    kLinktool,
    kRefdes,
    kDevname,
    kPartnum,
    kCx,
    kCy,
    kPinname,
    kPinx,
    kPiny,
    kDescription,
    kValue,
    kTolerance
};

constexpr const char* kApertureTemplate = "D%-3d %-9s %6.5lf %6.5lf   %-5s %3d    %6.4lf      D%-3d   %4d  %g";
constexpr const char* kToolTemplate =
    "D%-3d %-9s %6.5lf %6.5lf   %-5s %3d    %6.4lf      D%-3d   %4d %4d %4d %4d %4d %6.3lf %4d %4d %c \"%s\"";

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
Format(const char* fmt, ...)
{
    char buf[1200];
    va_list ap;
    va_start(ap, fmt);
    // vsnprintf returns the length the whole text needs, even when buf was too small. That tells
    // whether a second pass is needed and how large its buffer must be; a negative value gives an
    // empty string.
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof buf)
        return std::string(buf, n);
    std::string big(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up ap, so it has to be started again before the second. The extra byte
    // is for the terminator and resize cuts it off.
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    big.resize(n);
    return big;
}

std::uint16_t Saturate16(std::uint64_t v) { return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 0xFFFF)); }

// The settings record's copies of the wide counters, before an extension sees it; afterwards
// whatever it added to the count is taken into the wide counter.
void PushCounts(tagACRSTATE& st)
{
    st.settings.lineNumber = Saturate16(st.lineNumber);
    st.settings.convertedCount = Saturate16(st.convertedCount);
}
void PullCounts(tagACRSTATE& st, std::uint16_t before)
{
    // The extension works on a 16-bit copy, so its increase is added to the wide counter and not
    // the copy itself: 5 before and 8 after adds 3. A lower value is ignored, and PushCounts then
    // overwrites the copy.
    if (st.settings.convertedCount > before)
        st.convertedCount += st.settings.convertedCount - before;
    PushCounts(st);
}

// A number as the C library's decimal conversion reads it: blanks skipped, the longest prefix.
double ReadNumber(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    if (i < s.size() && s[i] == '+')
        ++i;
    double v = 0;
    // The fixed format reads no exponent: "1e3" gives 1. Text without a number gives 0, which
    // BuildConvertedRecord treats as a size that was not given.
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc())
        return 0;
    return std::isfinite(v) ? v : 0;
}

long ReadInt(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    if (i < s.size() && s[i] == '+')
        ++i;
    long v = 0;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return (i < s.size() && s[i] == '-') ? INT32_MIN : INT32_MAX;
    if (r.ec != std::errc())
        return 0;
    return std::clamp<long>(v, INT32_MIN, INT32_MAX);
}

std::string_view Field(const tagACRSTATE& st, int v)
{
    return std::string_view(st.fields[v], std::strlen(st.fields[v]));
}

bool AllBlank(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

void CopyText(char* dst, size_t size, std::string_view src)
{
    // Over-long text is cut so that the terminator fits; size must be at least 1, or size - 1
    // wraps round.
    const size_t n = std::min(size - 1, src.size());
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// The words of a line, split at blanks.
std::string_view Word(std::string_view line, int index)
{
    size_t i = 0;
    for (int w = 0;; ++w) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (start == i)
            return {};
        if (w == index)
            return line.substr(start, i - start);
    }
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string Upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// The two hexadecimal digits of every character of the trimmed text.
std::string HexText(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // "R1" becomes "5231". A blank inside the text becomes 20, so a text stays one word in the
    // blank-separated output line.
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void WriteLine(tagACRSTATE& st, const std::string& line)
{
    // The header goes out just before the first line, so a run without converted lines writes none
    // from here.
    if (AcrOutputWritten(st.settings.outputHandle) == 0)
        AcrWriteHeader();
    AcrWriteOutput(st.settings.outputHandle, line.data(), static_cast<int>(line.size()));
}

}  // namespace

tagACRSTATE& AcrState()
{
    static tagACRSTATE state;
    // A static initialiser runs once, so the reset is registered with the first call. The callback
    // also clears the probing flag and the compiled validators, which ResetAcrState leaves alone.
    static const int reg = RegisterSessionReset(SessionTier::Domain, "convert.engine", [] {
        ResetAcrState();
        state.probing = false;
        for (auto& v : state.validators)
            v.reset();
    });
    (void)reg;
    return state;
}

void ResetAcrState()
{
    // probing keeps its value here, so a caller that sets it before LoadConverterDescription still
    // has it set while the description is read. The validators come from the fixed table and not
    // from a description, so they stay valid.
    tagACRSTATE& st = AcrState();
    st.settings = tagACRSETTINGS{};
    st.settings.outputHandle = kAcrNoOutput;
    st.name.clear();
    st.version.clear();
    st.extension.clear();
    st.skip.clear();
    st.inchWord.clear();
    st.milWord.clear();
    st.mmWord.clear();
    st.micronWord.clear();
    for (auto& s : st.statements)
        s = tagACRSTATEMENT{};
    st.statementCount = 0;
    st.padding = 0;
    st.lineNumber = 0;
    st.convertedCount = 0;
    std::memset(st.fields, 0, sizeof st.fields);
}

bool AcrReadLine(std::FILE* file, std::string& line, size_t maxChars)
{
    line.clear();
    int c = 0;
    // A line longer than maxChars comes back in pieces, the rest with the next calls. The line end
    // stays in the text, so callers can tell a whole line from a cut one; false means that the
    // file gave no more characters.
    while (line.size() < maxChars && (c = std::getc(file)) != EOF) {
        line += static_cast<char>(c);
        if (c == '\n')
            break;
        // A carriage return alone ends a line too (lists written with CR line ends); CR LF stays
        // one end.
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n')
                line += '\n';
            else if (next != EOF)
                std::ungetc(next, file);
            break;
        }
    }
    return !line.empty();
}

void CleanInputLine(std::string& line)
{
    // Takes off one character. After CR LF the CR is still there and the loop below turns it into
    // a blank, so such a line ends in one blank.
    if (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const size_t length = line.size();
    line.erase(std::remove(line.begin(), line.end(), '\f'), line.end());
    // The length is restored after the form feeds are gone, with zero bytes that the loop turns
    // into blanks: A, form feed, B ends as "AB" and one blank.
    line.resize(length, '\0');
    int replaced = 0;
    for (char& ch : line) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c & 0x80) || (!std::isprint(c) && c != '\t')) {
            ch = ' ';
            ++replaced;
        }
    }
    if (replaced > 50)
        AcrLog("\nBinary file Detected\n");
}

void PrepareOutputFormat()
{
    tagACRSTATE& st = AcrState();
    const int mode = st.settings.listMode;
    const char* tmpl = mode <= 2 ? kApertureTemplate : mode == 3 ? kToolTemplate : "";
    CopyText(st.settings.outputFormat, sizeof st.settings.outputFormat, tmpl);
    st.inchWord.clear();
    st.milWord.clear();
    st.mmWord.clear();
    st.micronWord.clear();
}

int CompileFormatStatement(std::uint16_t shape, std::string_view text, int index)
{
    tagACRSTATE& st = AcrState();
    if (text.size() < 2) {
        AcrLog(Format("Illegal format statement %d\n", static_cast<int>(text.size())));
        return 0;
    }
    if (index < 0 || index >= kAcrMaxStatements) {
        AcrLog("Too many format statements: the statement is left out\n");
        return 0;
    }
    // The statement's text turns into the expression step by step in this copy. The shared state
    // changes after the expression has compiled, so a statement that is refused leaves it as it
    // was.
    std::string work(text);
    tagACRCAPTURE capture[kAcrFieldCount];
    bool any = false;
    int padding = 0;
    for (int v = 0; v < kAcrFieldCount; ++v) {
        const std::string_view name = kAcrVariables[v].name;
        size_t p = work.find(name);
        if (p == std::string::npos)
            continue;
        any = true;
        do {
            std::string pattern = kAcrVariables[v].free;
            size_t replaceLength = name.size();
            const size_t after = p + name.size();
            // A width in braces right after the name picks the fixed pattern: "$dcode{4}" is
            // replaced whole, 9 characters, by a group of exactly 4 blanks, tabs or digits.
            // Without a closing brace the free pattern is used and the brace stays in the text.
            if (after < work.size() && work[after] == '{') {
                const size_t close = work.find('}', after);
                if (close != std::string::npos) {
                    const long width = ReadInt(std::string_view(work).substr(after + 1, close - after - 1));
                    // ReadInt gives 0 for text that is no number, so such a width is refused here
                    // too. padding adds up the widths of this statement, and the limit applies to
                    // the sum.
                    if (width < 1 || width > kAcrMaxPadding || padding + width > kAcrMaxPadding) {
                        AcrLog(Format("Field width %ld of %s out of range: statement left out\n", width,
                                      kAcrVariables[v].name));
                        return 0;
                    }
                    padding += static_cast<int>(width);
                    pattern = Format(kAcrVariables[v].fixed, static_cast<int>(width));
                    replaceLength = close + 1 - p;
                }
            }
            work.replace(p, replaceLength, pattern);
            if (work.size() > static_cast<size_t>(kAcrMaxExpression) * 4)
                break;
            // A capturing variable is replaced at its first place alone, and the place is noted
            // for the sort below. $skip and $units have patterns without a group, so they get no
            // capture entry.
            if (v != kSkip && v != kUnits) {
                capture[v].var = v;
                capture[v].pos = static_cast<int>(p);
                break;
            }
            if (v == kUnits)
                break;
            p = work.find(name);  // every $skip goes
        } while (p != std::string::npos);
    }
    // Shape 13, FORMAT_SPECIAL, may be a plain expression without variables.
    if (!any && shape != 13) {
        AcrLog("No regular expression detected\n");
        return 0;
    }
    if (work.size() > static_cast<size_t>(kAcrMaxExpression)) {
        AcrLog(Format("Expression of %d characters is too long: statement left out\n", static_cast<int>(work.size())));
        return 0;
    }
    // The limit holds for the widths of all statements together, because ConvertListLines pads a
    // line by that total.
    if (st.padding + padding > kAcrMaxPadding) {
        AcrLog("Padding width over 1000: statement left out\n");
        return 0;
    }
    std::unique_ptr<CAcrRegex> expr = CAcrRegex::Compile(work);
    if (!expr) {
        AcrLog("Error compiling expression");
        return 0;
    }
    st.padding += padding;
    tagACRSTATEMENT& s = st.statements[index];
    s.shape = shape;
    s.expr = std::move(expr);
    s.text = work;
    // Puts the entries in order of their noted places, as ConvertListLines looks up group g at
    // entry g - 1.
    std::stable_sort(std::begin(capture), std::end(capture),
                     [](const tagACRCAPTURE& a, const tagACRCAPTURE& b) { return a.pos < b.pos; });
    std::copy(std::begin(capture), std::end(capture), s.capture);
    if (st.settings.debugFlags & 1) {
        AcrLog(Format("Expression for <%.*s>, is <%s> index %d\n", static_cast<int>(text.size()), text.data(),
                      work.c_str(), index));
        for (int e = 0; e < kAcrFieldCount; ++e) {
            const int var = s.capture[e].var;
            const char* label = var == 0 ? " DCODE\n"
                : var == 1               ? " XSIZE-OD\n"
                : var == 3               ? " YSIZE-ID\n"
                : var == 5               ? " ROT\n"
                : var == 8               ? " TOOL\n"
                : var == 9               ? " SKIP\n"
                : var == 10              ? " CUSTOM\n"
                                         : "\n";
            AcrLog(Format("idx %d %d: loc %d val %s", index, e, s.capture[e].pos, label));
        }
        AcrLog("\n");
    }
    return 1;
}

int LoadConverterDescription(std::FILE* file, int kind)
{
    ResetAcrState();
    tagACRSTATE& st = AcrState();
    tagACRSETTINGS& s = st.settings;
    // Kinds 1, 2 and 3 become list modes 3, 4 and 5, other kinds mode 0. A DCODE line in the
    // description can replace the mode with 0, 1 or 2.
    s.listMode = kind == 1 ? 3 : kind == 2 ? 4 : kind == 3 ? 5 : 0;
    s.outputUnits = 2;
    s.modalFormat = 1;
    PrepareOutputFormat();

    struct Shape {
        const char* keyword;
        std::uint16_t code;
    };
    static const Shape kShapes[] = {
        {"FORMAT_ROUND", 1},           {"FORMAT_RECT", 3},     {"FORMAT_SQUARE", 2},  {"FORMAT_OBLONG", 4},
        {"FORMAT_DONUT", 9},           {"FORMAT_DIAMOND", 10}, {"FORMAT_OCTAGON", 5}, {"FORMAT_THERMAL", 6},
        {"FORMAT_THERM45", 7},         {"FORMAT_TARGET", 8},   {"FORMAT_CUSTOM", 11}, {"FORMAT_ANY", 12},
        {"FORMAT_SPECIAL", 13},        {"FORMAT_UNITS", 14},   {"FORMAT_PTH", 15},    {"FORMAT_NPTH", 16},
        {"FORMAT_UNDEFINED_SIDE", 17}, {"FORMAT_TOP", 18},     {"FORMAT_BOTTOM", 19}, {"FORMAT_PIN", 20},
    };

    std::string line;
    bool dropRest = false;
    while (AcrReadLine(file, line, kAcrMaxLine)) {
        // Worked out before CleanInputLine, which takes off the line end this test looks for.
        const bool cut = line.size() == kAcrMaxLine && line.back() != '\n' && line.back() != '\r';
        if (dropRest) {
            // The later pieces of a cut line are dropped until one has a line end. They are not
            // counted, so lineNumber keeps to the lines of the file.
            dropRest = cut;
            continue;
        }
        CleanInputLine(line);
        ++st.lineNumber;
        s.lineNumber = Saturate16(st.lineNumber);
        if (cut) {
            AcrLog(Format("line #%llu longer than %d characters: left out\n",
                          static_cast<unsigned long long>(st.lineNumber), kAcrMaxLine));
            dropRest = true;
            continue;
        }
        if (line.size() < 2 || line[0] == '#')
            continue;
        const std::string_view value = Word(line, 1);
        auto undefined = [&] {
            AcrLog(Format("undefined line #%d <%s>\n", static_cast<int>(Saturate16(st.lineNumber)), line.c_str()));
        };
        auto tooLong = [&](size_t limit) {
            if (value.size() <= limit)
                return false;
            AcrLog(Format("line #%d: value longer than %d characters left out <%s>\n",
                          static_cast<int>(Saturate16(st.lineNumber)), static_cast<int>(limit), line.c_str()));
            return true;
        };
        auto number16 = [&](std::uint16_t& out) {
            long v = 0;
            // from_chars stops at the first character that is no digit, so "12abc" gives 12. A
            // value outside 0 to 65535 is logged and out keeps its old content.
            const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
            if (value.empty() || r.ec != std::errc() || v < 0 || v > 0xFFFF) {
                AcrLog(Format("line #%d: not a number from 0 to 65535 <%s>\n",
                              static_cast<int>(Saturate16(st.lineNumber)), line.c_str()));
                return;
            }
            out = static_cast<std::uint16_t>(v);
        };
        const std::string_view l = line;
        // Keywords are matched as prefixes and in upper case, so "HEADERS 3" works like "HEADER
        // 3".
        if (StartsWith(l, "NAME")) {
            if (!tooLong(kAcrMaxText))
                st.name = value;
        } else if (StartsWith(l, "VERSION")) {
            if (!tooLong(kAcrMaxText))
                st.version = value;
        } else if (StartsWith(l, "EXTENSION")) {
            if (!tooLong(kAcrMaxText))
                st.extension = value;
        } else if (StartsWith(l, "HEADER")) {
            number16(s.headerLines);
        } else if (StartsWith(l, "SKIP")) {
            if (!tooLong(kAcrMaxText))
                st.skip = value;
        } else if (StartsWith(l, "XTENSION")) {
            if (!tooLong(279))
                LoadXtension(value);
        } else if (StartsWith(l, "INCH")) {
            // Unit words are kept in upper case because DetectUnitWords looks for them in an
            // upper-cased line.
            if (!tooLong(kAcrMaxUnitWord))
                st.inchWord = Upper(value);
        } else if (StartsWith(l, "MILL")) {
            if (!tooLong(kAcrMaxUnitWord))
                st.milWord = Upper(value);
        } else if (StartsWith(l, "MM")) {
            if (!tooLong(kAcrMaxUnitWord))
                st.mmWord = Upper(value);
        } else if (StartsWith(l, "MICRON")) {
            if (!tooLong(kAcrMaxUnitWord))
                st.micronWord = Upper(value);
        } else if (StartsWith(l, "DCODE")) {
            if (tooLong(kAcrMaxWord))
                continue;
            if (StartsWith(value, "$$ONLINE"))
                s.listMode = 0;
            else if (StartsWith(value, "$$SEQUENTIAL"))
                s.listMode = 1;
            else if (StartsWith(value, "$$GERBER_ORDER"))
                s.listMode = 2;
            else
                undefined();
        } else if (StartsWith(l, "DEFAULT_UNITS")) {
            if (tooLong(kAcrMaxWord))
                continue;
            if (StartsWith(value, "$$INCH"))
                s.units = 1;
            else if (StartsWith(value, "$$MIL"))
                s.units = 2;
            else if (StartsWith(value, "$$MM"))
                s.units = 3;
            else if (StartsWith(value, "$$MICRON"))
                s.units = 4;
            else
                undefined();
        } else if (StartsWith(l, "CUSTOM")) {
            if (!tooLong(kAcrMaxWord) && value == "$$YES")
                s.custom = 1;
        } else if (StartsWith(l, "SPECIAL")) {
            number16(s.special);
        } else if (StartsWith(l, "FAST")) {
            s.fast = 1;
        } else if (StartsWith(l, "DEBUG")) {
            number16(s.debugFlags);
        } else if (StartsWith(l, "MODAL_FORMAT")) {
            s.modalFormat = static_cast<std::int32_t>(ReadInt(value));
        } else {
            const Shape* found = nullptr;
            for (const Shape& sh : kShapes)
                if (StartsWith(l, sh.keyword)) {
                    found = &sh;
                    break;
                }
            if (!found) {
                undefined();
                continue;
            }
            if (st.statementCount >= kAcrMaxStatements) {
                AcrLog(Format("line #%d: more than %d format statements: left out\n",
                              static_cast<int>(Saturate16(st.lineNumber)), kAcrMaxStatements));
                continue;
            }
            // One character after the keyword is passed over and the rest is taken as it is,
            // further blanks included: for "FORMAT_RECT" the text starts at place 12. The test
            // keeps substr from throwing on a line that ends with the keyword.
            const size_t start = std::strlen(found->keyword) + 1;
            const std::string_view statement = start <= l.size() ? l.substr(start) : std::string_view();
            // The index moves on after success, so the statements stay without gaps and in the
            // order of the description, which is the order they are tried in.
            if (CompileFormatStatement(found->code, statement, st.statementCount) == 1)
                ++st.statementCount;
        }
    }
    PushCounts(st);
    const std::uint16_t before = s.convertedCount;
    CallXtensionInit(&s);
    PullCounts(st, before);
    return st.statementCount;
}

bool TestFieldValue(int variable, std::string_view field)
{
    if (variable < 0 || variable >= kAcrFieldCount)
        return false;
    // Compiled at the first use and then kept, also across descriptions, since the pattern comes
    // from the fixed table. A pattern that does not compile makes the check fail.
    std::unique_ptr<CAcrRegex>& v = AcrState().validators[variable];
    if (!v)
        v = CAcrRegex::Compile(kAcrVariables[variable].valid);
    return v && v->Exec(field);
}

void DetectUnitWords(std::string_view line)
{
    tagACRSTATE& st = AcrState();
    const std::string upper = Upper(line);
    const std::pair<const std::string*, int> words[] = {
        {&st.inchWord, 1}, {&st.milWord, 2}, {&st.mmWord, 3}, {&st.micronWord, 4}};
    // The first word found wins, in the order inch, mil, mm, micron, and it may stand inside a
    // longer word. The unit then holds for later lines until another units statement finds a word.
    for (const auto& [word, units] : words)
        if (!word->empty() && upper.find(*word) != std::string::npos) {
            st.settings.units = static_cast<std::uint16_t>(units);
            return;
        }
}

int NextGerberDCode(int d)
{
    // The order is 10 to 19, 70, 71, 20 to 29, 72, 73, 30 to 69, then 74 upwards; the cases are
    // the jumps between these runs.
    switch (d) {
    case 19:
        return 70;
    case 71:
        return 20;
    case 29:
        return 72;
    case 73:
        return 30;
    case 69:
        return 74;
    default:
        return d + 1;
    }
}

std::string MakeCustomShapeName(std::string_view field)
{
    if (AcrState().settings.custom == 0)
        return "Diamond";
    if (field.empty() || AllBlank(field))
        return "%Custom";
    // A field of "PAD1.5/20X" is cut to "PAD1.5/2" and gives the name "%PAD1_5_2".
    std::string f(field.substr(0, 8));
    for (char& c : f)
        if (c == '.' || c == '/')
            c = '_';
    return "%" + f;
}

std::string FormatRecordLine(const tagACRRECORD& r, const tagACRSETTINGS& s)
{
    std::string line;
    if (s.listMode == 3)
        line = Format(kToolTemplate, r.dcode, r.shapeName, r.xSize, r.ySize, "TH", 0, 0.0, r.dcode, 0, r.plungeRate,
                      r.retractRate, r.feedRate, r.spindleSpeed, r.depthOffset, r.maxHits, r.linkTool,
                      r.toolType ? r.toolType : ' ', r.legend);
    else
        line = Format(kApertureTemplate, r.dcode, r.shapeName, r.xSize, r.ySize, "TH", 0, 0.0, r.dcode, 0, r.rotation);
    if (line.size() > 1000)
        return {};
    return line + "\r\n";
}

void BuildConvertedRecord(std::uint16_t shape)
{
    tagACRSTATE& st = AcrState();
    tagACRSETTINGS& s = st.settings;
    const bool debug = (s.debugFlags & 2) != 0;
    tagACRRECORD r{};
    // -1 and the text $NOT_SET$ mark what the list mode does not fill. The switch on the mode
    // below overwrites its own fields, and the extension sees the marks in the rest.
    r.plungeRate = r.retractRate = r.feedRate = r.spindleSpeed = -1;
    r.depthOffset = -1.0;
    r.maxHits = r.linkTool = -1;
    r.toolType = 'B';
    for (char* t : {r.refDes, r.deviceName, r.partNumber, r.description, r.value, r.tolerance, r.pinName})
        CopyText(t, 80, "$NOT_SET$");

    double x = ReadNumber(Field(st, kXsize));
    // $od stands in where $xsize is absent or 0, and $id in the same way for $ysize.
    if (x == 0)
        x = ReadNumber(Field(st, kOd));
    double y = ReadNumber(Field(st, kYsize));
    if (y == 0)
        y = ReadNumber(Field(st, kId));
    if (debug) {
        AcrLog(Format("     xsize <%s><%s>, %lf\n", st.fields[kXsize], st.fields[kOd], x));
        AcrLog(Format("     ysize <%s><%s>, %lf\n", st.fields[kYsize], st.fields[kId], y));
    }
    r.rotation = std::fmod(ReadNumber(Field(st, kRot)), 360.0);
    // Sizes are turned into millimetres: with unit 2, 50 becomes 1.27. Units other than 1, 2 and 4
    // leave the number as it is.
    auto toMm = [&s](double v) {
        switch (s.units) {
        case 1:
            return v * 25.4;
        case 2:
            return v / 1000.0 * 25.4;
        case 4:
            return v / 1000.0;
        default:
            return v;
        }
    };
    x = toMm(x);
    y = toMm(y);
    // With one size given, the other takes the same value, which makes shapes 1 to 4 come out as
    // Round or Square. Shapes 6, 7 and 9 are left out, because they derive a size that is absent
    // by their own rule further down.
    if (shape != 6 && shape != 7 && shape != 9) {
        if (x == 0)
            x = y;
        if (y == 0)
            y = x;
    }
    std::string name;
    switch (shape) {
    case 1:
    case 4:
        // The sizes decide, not the keyword: FORMAT_ROUND with 2 by 3 gives Oblong, FORMAT_OBLONG
        // with 2 by 2 gives Round.
        name = x == y ? "Round" : "Oblong";
        break;
    case 2:
    case 3:
        name = x == y ? "Square" : "Rectangle";
        break;
    case 5:
        name = "Octagon";
        break;
    case 6:
        name = "Thermal";
        // A size given just as y moves to x, and without either x is 2.54. y becomes 0.85 of x
        // when it is absent or equal, so 2.54 gives 2.159.
        if (x == 0)
            x = y != 0 ? y : 2.54;
        if (y == 0 || y == x)
            y = 0.85 * x;
        break;
    case 7:
    case 9:
        name = shape == 7 ? "Therm45" : "Donut";
        if (x == 0)
            x = y != 0 ? y : 2.54;
        // Here y is derived when it is absent and not when it equals x: an x of 2 alone gives 1.5,
        // while equal sizes stay equal.
        if (y == 0)
            y = 0.75 * x;
        break;
    case 8:
        name = "Target";
        break;
    case 10:
        name = "Diamond";
        break;
    case 11:
        name = MakeCustomShapeName(Field(st, kCustom));
        break;
    case 15:
        name = "PTH";
        break;
    case 16:
        name = "NPTH";
        break;
    case 17:
        name = "UNDEFINED_SIDE";
        break;
    case 18:
        name = "TOP";
        break;
    case 19:
        name = "BOTTOM";
        break;
    case 20:
        name = "PIN";
        break;
    default:
        // Shapes without a name here, such as 12 and 13, are marked to be skipped. The mark is
        // tested after the extension has been given the record, so the extension has the chance to
        // name the shape and clear it.
        r.skip = 1;
        break;
    }
    CopyText(r.shapeName, sizeof r.shapeName, name);
    r.xSize = x;
    r.ySize = y;
    if (debug)
        AcrLog(Format("     shape  %d\n", shape));

    switch (s.listMode) {
    case 4:
        if (!AllBlank(Field(st, kRefdes)))
            CopyText(r.refDes, 80, Field(st, kRefdes));
        if (!AllBlank(Field(st, kDevname)))
            CopyText(r.deviceName, 80, Field(st, kDevname));
        if (!AllBlank(Field(st, kPartnum)))
            CopyText(r.partNumber, 80, Field(st, kPartnum));
        r.centroidX = toMm(ReadNumber(Field(st, kCx)));
        r.centroidY = toMm(ReadNumber(Field(st, kCy)));
        if (!AllBlank(Field(st, kPinname)))
            CopyText(r.pinName, 80, Field(st, kPinname));
        r.pinX = toMm(ReadNumber(Field(st, kPinx)));
        r.pinY = toMm(ReadNumber(Field(st, kPiny)));
        break;
    case 5: {
        const std::pair<char*, int> texts[] = {{r.refDes, kRefdes},      {r.deviceName, kDevname},
                                               {r.partNumber, kPartnum}, {r.description, kDescription},
                                               {r.value, kValue},        {r.tolerance, kTolerance}};
        for (const auto& [dst, v] : texts)
            if (!AllBlank(Field(st, v)))
                CopyText(dst, 80, Field(st, v));
        break;
    }
    case 3: {
        r.dcode = static_cast<std::uint16_t>(ReadInt(Field(st, kDcode)));
        r.plungeRate = static_cast<std::int32_t>(ReadInt(Field(st, kPlunge)));
        r.retractRate = static_cast<std::int32_t>(ReadInt(Field(st, kRetract)));
        r.feedRate = static_cast<std::int32_t>(ReadInt(Field(st, kFeed)));
        r.spindleSpeed = static_cast<std::int32_t>(ReadInt(Field(st, kRpm)));
        r.depthOffset = toMm(ReadNumber(Field(st, kDepth)));
        r.maxHits = static_cast<std::int32_t>(ReadInt(Field(st, kMaxhits)));
        r.linkTool = static_cast<std::int32_t>(ReadInt(Field(st, kLinktool)));
        r.toolType = st.fields[kTooltype][0];
        CopyText(r.legend, sizeof r.legend, Field(st, kLegend).substr(0, 9));
        break;
    }
    case 0: {
        const long d = ReadInt(Field(st, kDcode));
        r.dcode = static_cast<std::uint16_t>(d);
        // A line whose D-code is missing or below 10 ends here, before the extension hook and the
        // count.
        if (r.dcode < 10) {
            if (debug)
                AcrLog("     dcode < 10\n");
            return;
        }
        break;
    }
    case 1:
        // ConvertListLines starts the number at 9, so the first record gets 10. It moves on before
        // skip is tested, so a skipped record uses up a number as well.
        s.nextDCode = static_cast<std::uint16_t>(s.nextDCode + 1);
        r.dcode = s.nextDCode;
        break;
    case 2:
        s.nextDCode = static_cast<std::uint16_t>(NextGerberDCode(s.nextDCode));
        r.dcode = s.nextDCode;
        break;
    default:
        break;
    }

    if (debug)
        AcrLog("     xtoutput\n");
    PushCounts(st);
    const std::uint16_t before = s.convertedCount;
    // The extension gets pointers to the record and the settings, so noOutput, skip and the
    // record's values must be read after this call.
    CallXtensionRecord(&r, &s);
    PullCounts(st, before);
    // Counted before the tests below: the count includes records that are then skipped or not
    // written.
    ++st.convertedCount;
    PushCounts(st);

    if (s.noOutput)
        return;
    if (r.skip) {
        if (debug)
            AcrLog("Skipping line\n");
        return;
    }
    std::string line;
    if (s.listMode == 4) {
        if (std::strcmp(r.shapeName, "PIN") == 0)
            line = Format("%s %s %7.5lf %7.5lf\r\n", r.shapeName, HexText(r.pinName).c_str(), r.pinX, r.pinY);
        else
            line = Format("%s %s %s %s %7.5lf %7.5lf %g\r\n", r.shapeName, HexText(r.refDes).c_str(),
                          HexText(r.deviceName).c_str(), HexText(r.partNumber).c_str(), r.centroidX, r.centroidY,
                          r.rotation);
        // A line of 1000 characters or more is dropped without a message, though its record has
        // been counted.
        if (line.size() >= 1000)
            return;
    } else if (s.listMode == 5) {
        line = Format("%s %s %s %s %s %s\r\n", HexText(r.refDes).c_str(), HexText(r.deviceName).c_str(),
                      HexText(r.partNumber).c_str(), HexText(r.description).c_str(), HexText(r.value).c_str(),
                      HexText(r.tolerance).c_str());
        if (line.size() >= 1000)
            return;
    } else {
        line = FormatRecordLine(r, s);
        if (line.empty())
            return;
    }
    if (debug)
        AcrLog(Format("     outputing <%s>\n", line.c_str()));
    WriteLine(st, line);
}

int ConvertListLines(std::FILE* list)
{
    tagACRSTATE& st = AcrState();
    tagACRSETTINGS& s = st.settings;
    const bool debug = (s.debugFlags & 2) != 0;
    s.nextDCode = 9;
    st.lineNumber = 0;
    PushCounts(st);
    std::string line;
    bool more = AcrReadLine(list, line, kAcrMaxLine);
    if (more) {
        CleanInputLine(line);
        if (debug)
            AcrLog(Format("Line %d <%s>\n", 0, line.c_str()));
    }
    std::string padded;
    while (more) {
        // Skipped lines count too, so HEADER 3 passes over the first 3 lines as read. A line
        // longer than the read limit counts once for every piece.
        ++st.lineNumber;
        PushCounts(st);
        const bool skipped =
            st.lineNumber <= s.headerLines || (!st.skip.empty() && StartsWith(line, st.skip)) || line.empty();
        if (!skipped) {
            padded = line;
            // The blanks let fixed-width fields match at the end of a line whose trailing blanks
            // are gone: a field of 8 with 5 characters left still finds 3 more. st.padding is the
            // total of the widths, so it covers the fields of whichever statement is tried.
            if (s.modalFormat != 0)
                padded.append(static_cast<size_t>(std::min(st.padding, kAcrMaxPadding)), ' ');
            for (int i = 0; i < st.statementCount; ++i) {
                tagACRSTATEMENT& stm = st.statements[i];
                if (!stm.expr || !stm.expr->Exec(padded))
                    continue;
                // A units line does not end the search: the statements after it are tried on the
                // same line, already with the new unit.
                if (stm.shape == 14) {
                    DetectUnitWords(padded);
                    continue;
                }
                // Blanked again for each statement that matches, so values from one that failed
                // the check do not reach the next.
                for (auto& f : st.fields) {
                    std::memset(f, ' ', kAcrFieldSize - 1);
                    f[kAcrFieldSize - 1] = '\0';
                }
                bool valid = true;
                for (int g = 1; g <= stm.expr->Groups() && g <= kAcrFieldCount; ++g) {
                    const int var = stm.capture[g - 1].var;
                    if (var == kAcrUnmatched || stm.expr->Start(g) < 0)
                        continue;
                    const std::string_view text =
                        std::string_view(padded).substr(stm.expr->Start(g), stm.expr->End(g) - stm.expr->Start(g));
                    std::memcpy(st.fields[var], text.data(), std::min<size_t>(text.size(), kAcrFieldSize - 1));
                    // The check sees the field with its fill blanks. One bad value rejects the
                    // statement, and the next one is tried on the same line.
                    if (!TestFieldValue(var, st.fields[var])) {
                        valid = false;
                        break;
                    }
                }
                if (!valid)
                    continue;
                if (debug)
                    AcrLog(Format("Line <%s>, matches shape %d\n", padded.c_str(), stm.shape));
                // A copy, as the extension may change the shape for this line and the statement
                // must keep its own.
                std::uint16_t shape = stm.shape;
                const std::uint16_t before = s.convertedCount;
                CallXtensionLine(&shape, st.fields, &s, padded.c_str());
                PullCounts(st, before);
                BuildConvertedRecord(shape);
                // A line gives at most one record; the order of the statements decides which.
                break;
            }
        }
        more = AcrReadLine(list, line, kAcrMaxLine);
        if (!more)
            break;
        CleanInputLine(line);
        if (debug) {
            if (!skipped)
                AcrLog(Format("Line %d <%s>\n", static_cast<int>(s.lineNumber), line.c_str()));
            else
                AcrLog(Format("%d %d Line %d <%s> skipLen %d skip %s  cmp %d : ignoring\n\n",
                              static_cast<int>(s.lineNumber), s.headerLines, static_cast<int>(s.lineNumber),
                              line.c_str(), static_cast<int>(st.skip.size()), st.skip.c_str(),
                              line.compare(0, st.skip.size(), st.skip)));
        }
    }
    PushCounts(st);
    const std::uint16_t before = s.convertedCount;
    // Runs for an empty list too, and its result is what the caller gets; the converted count
    // stays in the state.
    const int result = CallXtensionFinish(&s);
    PullCounts(st, before);
    return result;
}
