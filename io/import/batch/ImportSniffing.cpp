/*
 * Judges from a file's name and first bytes what type of import file it is, and then which Gerber
 * dialect or list converter fits it. Type detection runs in stages: the extension may rule the
 * file out or preset scores, some pairs of extension and content answer at once, heads with many
 * non-text bytes are tried as HPGL and then as EIA or EBCDIC, and the rest is scored character by
 * character. The converter searches instead run the installed converters on the file, with the
 * AcrState probing flag set during each trial. PrepareConverterLog, ConverterLogPath and
 * ReleaseConverterLog share one static log path.
 */
#include "io/import/batch/ImportSniffing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LocalLoops.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/ToolConverter.h"
#include "io/gerber/DataCode.h"
#include "io/import/batch/BatchImport.h"
#include "io/nc/NcImportDialog.h"
#include "io/nc/NcToolMaps.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/UiPort.h"

namespace {

// The type is judged on at most 4095 bytes and the dialect on at most 8191. A Gerber parameter
// that first appears later is not seen, and the file then counts as RS-274-D.
constexpr std::size_t kSniffHeadBytes = 4095;
constexpr std::size_t kSniffDialectBytes = 8191;

// The cast matters: toupper is undefined for negative values, which a plain char above 127 can
// give.
char SniffUpper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool SniffDigit(char c) { return c >= '0' && c <= '9'; }
bool SniffSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string SniffUpperCopy(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = SniffUpper(c);
    return out;
}

// The text at pos begins with the word, letters compared without regard to case.
bool StartsNoCase(std::string_view text, std::size_t pos, std::string_view word)
{
    // The position is tested first because text.size() - pos would wrap around for a position past
    // the end.
    if (pos > text.size() || text.size() - pos < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (SniffUpper(text[pos + k]) != SniffUpper(word[k]))
            return false;
    return true;
}
bool StartsExact(std::string_view text, std::size_t pos, std::string_view word)
{
    // substr throws for a position past the end, so the bound is tested before it.
    return pos <= text.size() && text.substr(pos).substr(0, word.size()) == word;
}
// Gives a zero character past the end, which lets the pattern tests below look ahead without
// bounds checks of their own.
char At(std::string_view text, std::size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

// Each word sought from where the previous one was found.
bool InOrder(std::string_view text, std::initializer_list<std::string_view> words)
{
    std::size_t from = 0;
    for (std::string_view w : words) {
        const std::size_t hit = text.find(w, from);
        if (hit == std::string_view::npos)
            return false;
        // The next search starts at the hit itself and not behind it, so words may overlap but
        // never come earlier than the one before.
        from = hit;
    }
    return true;
}

// The number right after pos read as a double (bounded copy: the head is not terminated).
bool FractionalNumberAt(std::string_view text, std::size_t pos)
{
    // True only for a number with a nonzero fraction: "12.5" passes, while "12" and "12.0" do not.
    if (pos >= text.size())
        return false;
    char buffer[64];
    const std::size_t n = std::min<std::size_t>(sizeof buffer - 1, text.size() - pos);
    std::memcpy(buffer, text.data() + pos, n);
    buffer[n] = '\0';
    char* end = nullptr;
    const double v = std::strtod(buffer, &end);
    // strtod also accepts words such as "inf" and "nan", which ordinary text can contain, so
    // values that are not finite are refused.
    if (end == buffer || !std::isfinite(v))
        return false;
    double whole = 0;
    return std::modf(v, &whole) != 0.0;
}

// A decimal digit run at pos, saturated so that long runs stay in range.
long DigitsAt(std::string_view text, std::size_t pos)
{
    long v = 0;
    for (; pos < text.size() && SniffDigit(text[pos]); ++pos)
        v = std::min(v * 10 + (text[pos] - '0'), 1000000000L);
    return v;
}

// Works on its own copy of the table, so the caller's preset scores can be used again for another
// trial.
class SniffScores {
public:
    explicit SniffScores(const ImportScoreTable& table) : m_table(table) {}
    void Add(int type, long long delta)
    {
        int& s = m_table[static_cast<std::size_t>(type)].score;
        // A type that SetMax has marked is settled, and later points neither raise nor lower it.
        if (s == kImportScoreMax)
            return;
        // The sum is made in long long so that it cannot overflow an int. The upper bound is one
        // below the maximum, so added points never reach the mark that SetMax leaves.
        s = static_cast<int>(std::clamp<long long>(s + delta, -2147483647LL, kImportScoreMax - 1LL));
    }
    void SetMax(int type) { m_table[static_cast<std::size_t>(type)].score = kImportScoreMax; }
    int& Score(int type) { return m_table[static_cast<std::size_t>(type)].score; }
    ImportScoreTable& Table() { return m_table; }

private:
    ImportScoreTable m_table;
};

// These codes index the score table directly, which works only while slot k holds type k, as
// FreshImportScores lays it out, and so only before the table is sorted.
constexpr int kG = 0, kNc = 1, kHp = 2, kHp2 = 3, kDpf = 4, kSib = 6, kOwnAp = 9, kAp = 10, kTl = 11;

// Needs a sorted table. It is the answer when the first place fails its own minimum, and a second
// place without points gives unknown.
int RunnerUp(const ImportScoreTable& sorted)
{
    return sorted[1].score == 0 ? kImportUnknown : sorted[1].type;
}

// The folder is cut off first, so a dot in it is not taken for an extension: "plots.v2/top" gives
// an empty result and "a/b.gbr" gives "GBR". The comparisons with literals further down rely on
// the upper case.
std::string ExtensionOf(std::string_view fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    return SniffUpperCopy(base.substr(dot + 1));
}

// The length must not be zero. DetectImportFileTypeOfHead ensures this by refusing heads of ten
// bytes or fewer.
int SharePercent(int count, std::size_t length)
{
    return static_cast<int>(std::lround(static_cast<double>(count) * 100.0 / static_cast<double>(length)));
}

// Text without odd bytes starts Gerber at 0. Three odd bytes in 4085 round to 0 percent and start
// it at -3000. From 2 percent on the start is so low that about 256 parameter hits of 65535 points
// would be needed to climb back.
void PresetGerberScore(ImportScoreTable& table, int count, int share)
{
    table[kG].score = share <= 1 ? count * -1000 : -16777215;
}

// Translates a copy, so the caller can try the next code on the untouched head. The odd bytes and
// the line lengths are measured again, since both change with the translation.
int ScoreTranslatedContent(std::string_view head, const ImportScoreTable& table, int code)
{
    std::string copy(head);
    TranslateDataCode(copy.data(), static_cast<std::ptrdiff_t>(copy.size()), code, 0);
    const NonTextCount measured = CountNonTextBytes(copy);
    const int share = SharePercent(measured.count, copy.size());
    if (share > 5)
        return kImportUnknown;
    ImportScoreTable preset = table;
    PresetGerberScore(preset, measured.count, share);
    const int answer = ScoreImportFileContent(copy, preset, measured.fixedLength);
    // Just these two types are accepted from translated text; any other winner counts as a failed
    // trial.
    return answer == kG || answer == kNc ? answer : kImportUnknown;
}

// EIA is tried first and EBCDIC only if that fails. characterCode is written only for the trial
// that succeeds.
int DetectTranslatedFileType(std::string_view head, const ImportScoreTable& table, int& characterCode)
{
    int answer = ScoreTranslatedContent(head, table, kCharsetEia);
    if (answer == kG || answer == kNc) {
        characterCode = kCharsetEia;
        return answer;
    }
    answer = ScoreTranslatedContent(head, table, kCharsetEbcdic);
    // The trial answers 0, 1 or unknown, so anything above 1 is the failure.
    if (answer > 1)
        return kImportUnknown;
    characterCode = kCharsetEbcdic;
    return answer;
}

bool ReadHead(const std::string& fileName, std::size_t most, std::string& head)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(OpenRegularFile(fileName), &std::fclose);
    if (!f)
        return false;
    // Sized for the full read and then cut to what arrived. An empty file gives true with an empty
    // head; false means that the file could not be opened.
    head.resize(most);
    head.resize(std::fread(head.data(), 1, most, f.get()));
    return true;
}

// The user's own list and the fixed one both apply. A name without an extension is never skipped.
bool IsSkippedExtension(const std::string& ext)
{
    static constexpr std::string_view kSkipped = "BAT BMP COM CUS DLL DOC DWG EXE IPC JPG TIF PXLB ZIP 356 350";
    return !ext.empty() && (IsExtensionInList(Options().general.Text("Ignore Ext"), ext) || IsExtensionInList(kSkipped, ext));
}

std::string& LogPathSlot()
{
    // Created on first use and kept for the whole run. The log functions hand out references to
    // this string, so a later clear shows through them.
    static std::string path;
    return path;
}

}  // namespace

// The position in the array is the type code, so the order of the names must follow the codes.
const char* ImportFileTypeName(int type)
{
    static const char* const names[kImportTypeCount] = {
        "Gerber", "Drill/Mill", "HPGL",    "HPGL2",       "Barco",   "DXF",      "Brindlex",   "Cam350", "IPC350D",
        "Aperture", "Aperture", "ToolList", "TarvelLaser", "ToolDef", "Pradelix", "PADS ASCII", "???"};
    return type >= 0 && type < kImportTypeCount ? names[type] : "???";
}

ImportScoreTable FreshImportScores()
{
    ImportScoreTable t{};
    // Each entry carries its type because sorting by score later breaks the link between slot and
    // code.
    for (int k = 0; k < kImportTypeCount; ++k)
        t[static_cast<std::size_t>(k)] = {0, k};
    return t;
}

// Matches whole words without regard to case. In "GBR GB" the extension "GB" fails at position 0,
// where an R follows, and matches at position 4, which is why the search goes on after a rejected
// hit.
bool IsExtensionInList(std::string_view list, std::string_view extension)
{
    if (list.empty() || extension.empty() || extension.size() > list.size())
        return false;
    std::string l(list), e(extension);
    for (char& c : l)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto separator = [](char c) { return c == ' ' || c == '.' || c == ';' || c == ':'; };
    for (std::size_t hit = l.find(e); hit != std::string::npos; hit = l.find(e, hit + 1)) {
        const bool before = hit == 0 || separator(l[hit - 1]);
        const std::size_t after = hit + e.size();
        if (before && (after == l.size() || separator(l[after])))
            return true;
    }
    return false;
}

// Also compares the lengths of the ended lines; one that differs from the first clears
// fixedLength. A last piece without a line end is not compared.
NonTextCount CountNonTextBytes(std::string_view head)
{
    NonTextCount out;
    std::ptrdiff_t first = -1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        // Bytes from 128 up are counted before isprint is consulted, so the locale has no say in
        // them.
        if (c >= 128 || (!std::isprint(c) && c != '\t' && c != '\n' && c != '\r'))
            ++out.count;
        if (c == '\r' || c == '\n') {
            const std::size_t len = i - lineStart;
            // The empty piece between the two characters of a CR LF pair, like any blank line, is
            // left out of the comparison.
            if (len > 0) {
                if (first < 0)
                    first = static_cast<std::ptrdiff_t>(len);
                else if (static_cast<std::ptrdiff_t>(len) != first)
                    out.fixedLength = false;
            }
            lineStart = i + 1;
        }
    }
    return out;
}

bool IsDesignFileHeader(std::string_view text, std::string_view program)
{
    return InOrder(text, {"$Header", "$Program", program, "Version", "Created", "$End"});
}
bool IsCam350Database(std::string_view text) { return InOrder(text, {"*STATUS", "MODE", "DATABASE"}); }
// The 0 and 2 are the DXF group codes before SECTION and HEADER. They are sought as plain
// characters, so any 0 ahead of SECTION will do.
bool IsDxfFile(std::string_view text) { return InOrder(text, {"0", "SECTION", "2", "HEADER"}); }
bool IsLaserDrillFile(std::string_view text)
{
    for (std::string_view w : {"(Tarvel 5100)", "(tarvel Laser)", "(Tarvel Laser)"})
        if (text.find(w) != std::string_view::npos)
            return true;
    return false;
}
// Expects upper case, as ExtensionOf delivers. Besides BAS it takes a 9 followed by two digits,
// such as "901".
bool IsLaserDrillExtension(std::string_view ext)
{
    return ext == "BAS" || (ext.size() >= 3 && ext[0] == '9' && SniffDigit(ext[1]) && SniffDigit(ext[2]));
}

// Reads backwards from the equals sign: in "A12=C,0.5" it steps over 12, finds the A, and then
// needs one of the listed words after the sign. "X12=C," and a bare "12=C," are refused.
bool IsDpfAssignment(std::string_view text, std::size_t equals)
{
    if (equals >= text.size() || text[equals] != '=' || equals == 0 || !SniffDigit(text[equals - 1]))
        return false;
    std::size_t k = equals;
    while (k > 0 && SniffDigit(text[k - 1]))
        --k;
    if (k == 0 || text[k - 1] != 'A')
        return false;
    for (std::string_view w : {"C,", "THE,", "S,", "CON", "CO", "COM,", "B,", "T,", "CIRCLE", "THERMAL", "SQUARE",
                               "CONTOUR", "COMPLEX", "BLOCK", "TEXT"})
        if (StartsExact(text, equals + 1, w))
            return true;
    return false;
}

// A unit statement settles it at once; without one, ten aperture assignments are required.
bool IsBarcoDpfFile(std::string_view text)
{
    for (std::string_view w : {"U=IN", "U=MIL", "U=MM"})
        if (text.find(w) != std::string_view::npos)
            return true;
    int n = 0;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == '=' && IsDpfAssignment(text, i) && ++n >= 10)
            return true;
    return false;
}

// Needs a whole number and then a comma or semicolon: "PA-100,200" passes, "PA;" does not. Only
// the first coordinate is looked at.
bool IsHpglPlotAbsolute(std::string_view text, std::size_t p)
{
    if (!StartsExact(text, p, "PA"))
        return false;
    std::size_t k = p + 2;
    if (At(text, k) == '-')
        ++k;
    if (!SniffDigit(At(text, k)))
        return false;
    while (SniffDigit(At(text, k)))
        ++k;
    return At(text, k) == ',' || At(text, k) == ';';
}

// Needs a comma and digits before the command and a number with a comma after it, as in "0,5PC2,".
// The digits and comma in front keep a chance "PC" in ordinary text from counting.
bool IsHpglPenColor(std::string_view text, std::size_t p)
{
    if (!StartsExact(text, p, "PC") || p == 0 || !SniffDigit(text[p - 1]))
        return false;
    std::size_t k = p;
    while (k > 0 && SniffDigit(text[k - 1]))
        --k;
    if (k == 0 || text[k - 1] != ',')
        return false;
    k = p + 2;
    if (At(text, k) == '-')
        ++k;
    if (!SniffDigit(At(text, k)))
        return false;
    while (SniffDigit(At(text, k)))
        ++k;
    return At(text, k) == ',';
}

namespace {
// The caller has already checked that the character at i is a P. The letter after it may be in
// either case for the pen-up and pen-down forms, but the other patterns are matched exactly.
bool IsHpglPlotCommand(std::string_view text, std::size_t i)
{
    const char n = SniffUpper(At(text, i + 1));
    if ((n == 'U' || n == 'D') && At(text, i + 2) == ';')
        return true;
    if (IsHpglPlotAbsolute(text, i))
        return true;
    for (std::string_view w : {"PE<=", "PM2FPP", "PM0PD", "PUPA"})
        if (StartsExact(text, i, w))
            return true;
    return false;
}
}  // namespace

bool IsHpglFile(std::string_view text)
{
    int n = 0;
    // The 101st plot command decides, and the scan stops there. The bar is high because this test
    // answers without any scoring of other types.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == 'P' && IsHpglPlotCommand(text, i) && ++n > 100)
            return true;
    return false;
}

// The language statement is enough on its own; otherwise the eleventh matching pen color command
// decides.
bool IsHpgl2File(std::string_view text)
{
    if (text.find("ENTER LANGUAGE = HPGL2") != std::string_view::npos)
        return true;
    int n = 0;
    for (std::size_t i = text.find("PC"); i != std::string_view::npos; i = text.find("PC", i + 1))
        if (IsHpglPenColor(text, i) && ++n > 10)
            return true;
    return false;
}

// One of the three words anywhere is enough. Otherwise a tool line must be found: "T01  0.035"
// passes, while "T0102" fails because no blank separates the number from a size.
bool IsToolReport(std::string_view text)
{
    const std::string upper = SniffUpperCopy(text);
    for (std::string_view w : {"DRILL", "TOOL", "SIZE"})
        if (upper.find(w) != std::string::npos)
            return true;
    // A line holding T<digits>, blanks or tabs, then a digit or a dot.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != 'T' || !SniffDigit(text[i + 1]))
            continue;
        std::size_t k = i + 1;
        while (SniffDigit(At(text, k)))
            ++k;
        const std::size_t blanks = k;
        while (At(text, k) == ' ' || At(text, k) == '\t')
            ++k;
        if (k > blanks && (SniffDigit(At(text, k)) || At(text, k) == '.'))
            return true;
    }
    return false;
}

bool IsToolDefinitionFile(std::string_view text)
{
    return text.find("Brindlex(tm) NC Tool Definition File") != std::string_view::npos;
}

// Each step looks for the next capital letter and requires the word to begin right there. In
// "Width Height" the small h that ends Width is passed over and the H of Height is found.
bool IsApertureTableHeader(std::string_view text, std::size_t s)
{
    if (!StartsNoCase(text, s, "SHAPE"))
        return false;
    std::size_t from = s;
    const std::pair<char, std::string_view> steps[] = {{'W', "WIDTH"}, {'H', "HEIGHT"},   {'T', "TYPE"},
                                                       {'T', "TOOL"},  {'T', "TOOL_SIZE"}, {'L', "LEGEND"},
                                                       {'R', "R90"}};
    for (const auto& [letter, word] : steps) {
        const std::size_t hit = text.find(letter, from);
        if (hit == std::string_view::npos || !StartsNoCase(text, hit, word))
            return false;
        // Continues one character behind the hit, so the Tool step and the Tool_Size step after it
        // cannot settle on the same T.
        from = hit + 1;
    }
    return true;
}

// Takes the text after the G and requires a blank or line end behind the code. "G1 " and "G40 "
// pass; "G43 ", "G44 " and "G01X" do not, and such codes get neutral points in the scoring.
bool IsNcMotionCode(std::string_view g)
{
    const char c0 = At(g, 0), c1 = At(g, 1), c2 = At(g, 2);
    if (c0 == '1' && SniffSpace(c1))
        return true;
    if (c0 == '1' && c1 == '1' && SniffSpace(c2))
        return true;
    if ((c0 == '2' || c0 == '3') && SniffSpace(c1))
        return true;
    if (c0 == '4' && SniffDigit(c1) && c1 != '3' && c1 != '4' && SniffSpace(c2))
        return true;
    return c0 == '5' && c1 == '0' && SniffSpace(c2);
}

// Here the code must run straight into a coordinate letter, as in "G41X".
bool IsNcCompensationCode(std::string_view g)
{
    const char c0 = At(g, 0), c1 = At(g, 1), c2 = At(g, 2);
    return (c0 == '3' || c0 == '4') && (c1 == '0' || c1 == '1' || c1 == '2') && (c2 == 'X' || c2 == 'Y');
}

// The table must still be in type code order, with any preset scores in it. Unmistakable
// signatures return at once; everything else adds or removes points, and the sorted result passes
// a few minimum tests before the first place is returned.
int ScoreImportFileContent(std::string_view text, const ImportScoreTable& table, bool fixedLength)
{
    const std::string_view head79 = text.substr(0, 79);
    if (head79.find("BOARD STATION TRACES FILE FORMAT") != std::string_view::npos &&
        head79.find("FabLink") != std::string_view::npos)
        return kImportUnknown;
    if (head79.find("!PADS-POWERPCB") != std::string_view::npos &&
        head79.find("ASCII FILE") != std::string_view::npos)
        return kImportPadsAscii;
    if (text.find("BOARD") != std::string_view::npos && text.find("B_UNITS") != std::string_view::npos &&
        text.find("B_ATTR") != std::string_view::npos)
        return kImportUnknown;

    SniffScores s(table);
    // Kept apart from the score, which common characters can raise as well. A Gerber parameter or
    // a code used by Gerber adds 8 and a coordinate adds 1, so one parameter or eight coordinates
    // satisfy the check at the end.
    int evidence = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const char next = At(text, i + 1);
        // Limits the header tests, which search the whole text, to triggers among the first 20
        // characters.
        const bool early = i < 20;
        switch (c) {
        case '\t':
        case ' ':
            // Blanks count against Gerber without limit, but against NC only while it has points,
            // so the NC score does not fall below zero.
            s.Add(kG, -1);
            if (s.Score(kNc) > 0)
                s.Add(kNc, -1);
            break;
        case '\r':
        case '\n': {
            // A CR LF pair is one line end, and the CR has already been judged.
            if (c == '\n' && i > 0 && text[i - 1] == '\r')
                break;
            // With lines of equal length a break says nothing about where a block ends, so it
            // costs nothing.
            if (fixedLength)
                break;
            auto blockEnd = [](char e) { return e == '*' || e == '$' || e == '%'; };
            // Looks past blanks on both sides of the break for a block character. "X100Y100D01*"
            // before the break, or "%FS" after it, is normal Gerber; a break with neither costs
            // 100.
            std::size_t b = i;
            while (b > 0 && SniffSpace(text[b - 1]))
                --b;
            if (b > 0 && blockEnd(text[b - 1]))
                break;
            std::size_t a = i + 1;
            while (a < n && SniffSpace(text[a]))
                ++a;
            if (a < n && blockEnd(text[a]))
                break;
            s.Add(kG, -100);
            break;
        }
        case '$':
            s.Add(kG, 1);
            if (early && IsDesignFileHeader(text, "Brindlex"))
                return kImportSiblingDesign;
            break;
        case '*':
            s.Add(kG, 1);
            if (early && IsCam350Database(text))
                return kImportCam350;
            break;
        case '%':
            s.Add(kG, 1);
            for (std::string_view w : {"LP", "MO", "FS", "ADD", "AM", "PAR.", "APR", "LAD", "LMD"})
                if (StartsNoCase(text, i + 1, w)) {
                    // Large enough to outweigh hundreds of ordinary hits. The loop ends at the
                    // first matching word, so one percent sign earns this once.
                    s.Add(kG, 65535);
                    evidence += 8;
                    break;
                }
            if (early && IsLaserDrillFile(text))
                return kImportLaserDrill;
            break;
        case '=':
            if (IsDpfAssignment(text, i))
                s.Add(kDpf, 100);
            break;
        case 'C':
        case 'c':
            if (StartsNoCase(text, i + 1, "IR"))
                s.Add(kAp, 100);
            else if (FractionalNumberAt(text, i + 1))
                s.Add(kDpf, 100);
            break;
        case 'D':
            if (next == 'O' || next == 'o') {
                s.Add(kAp, 1);
            } else if (next == '0' && SniffDigit(At(text, i + 2))) {
                // "D01*" reads as 1 with a star behind it and earns 100, "D01" before anything
                // else earns 10, and "D015" reads as 15 and earns 1.
                const long m = DigitsAt(text, i + 2);
                if (m >= 1 && m <= 3)
                    s.Add(kG, At(text, i + 3) == '*' ? 100 : 10);
                else
                    s.Add(kG, 1);
            } else if (next >= '1' && next <= '9') {
                // A code such as D10 fits a Gerber file and an aperture list equally, so both gain
                // one point. A fraction, as in "D10.5", speaks for DPF instead.
                s.Add(kAp, 1);
                s.Add(kG, 1);
                if (FractionalNumberAt(text, i + 1))
                    s.Add(kDpf, 100);
            }
            if (StartsNoCase(text, i + 1, "RILL"))
                s.Add(kTl, 100);
            break;
        case 'E':
            if (StartsNoCase(text, i, "ENTER LANGUAGE = HPGL2"))
                return kHp2;
            break;
        case 'F':
            if (SniffDigit(next)) {
                s.Add(kNc, 1);
                if (FractionalNumberAt(text, i + 1))
                    s.Add(kDpf, 100);
            } else if (StartsNoCase(text, i, "FORMAT, VERSION:")) {
                // The form with the colon has to be tested before the shorter one, which is its
                // prefix and would otherwise match both.
                s.SetMax(kTl);
            } else if (StartsNoCase(text, i, "FORMAT, VERSION")) {
                s.SetMax(kOwnAp);
            }
            break;
        case 'G':
            if (SniffDigit(next)) {
                const long g = DigitsAt(text, i + 1);
                // Leading zeros drop out in the number, so "G04" and "G4" are treated alike. These
                // codes are taken as Gerber before the NC tests see them.
                if (g == 4 || g == 36 || g == 37 || g == 54 || g == 74 || g == 75) {
                    s.Add(kG, 100);
                    evidence += 8;
                } else if (IsNcMotionCode(text.substr(i + 1)) || IsNcCompensationCode(text.substr(i + 1))) {
                    s.Add(kNc, 100);
                } else {
                    // A code that fits both formats, such as G90 or G01, favors neither.
                    s.Add(kG, 1);
                    s.Add(kNc, 1);
                }
            } else if (early && IsToolDefinitionFile(text.substr(i))) {
                return kImportToolDefinition;
            }
            break;
        case 'M':
            if (SniffDigit(next) && FractionalNumberAt(text, i + 1))
                s.Add(kDpf, 100);
            break;
        case 'O':
        case 'o':
            if (StartsNoCase(text, i, "OVAL"))
                s.Add(kAp, 1);
            break;
        case 'P': {
            const char u = SniffUpper(next);
            if ((u == 'U' || u == 'D') && At(text, i + 2) == ';')
                s.Add(kHp, 65535);
            else if (IsHpglPlotAbsolute(text, i))
                s.Add(kHp, 65535);
            else if (IsHpglPenColor(text, i))
                s.Add(kHp2, 65535);
            else if (StartsExact(text, i, "PE<=") || StartsExact(text, i, "PM2FPP") ||
                     StartsExact(text, i, "PM0PD") || StartsExact(text, i, "PUPA"))
                s.Add(kHp, 65535);
            break;
        }
        case 'R':
        case 'r':
            if (StartsNoCase(text, i, "ROUND") || StartsNoCase(text, i, "RND") || StartsNoCase(text, i, "RECT"))
                s.Add(kAp, 100);
            break;
        case 'S':
        case 's':
            if (next == 'Q' || next == 'q') {
                s.Add(kAp, 20);
            } else if (SniffDigit(next)) {
                s.Add(kNc, 1);
            } else {
                // The S of SECTION is what triggers this test, so that word must start within the
                // first 20 characters, as it does in a DXF file that opens with its first section.
                if (early && IsDxfFile(text))
                    return kImportDxf;
                if (StartsNoCase(text, i + 1, "IZE"))
                    s.Add(kTl, 100);
                else if (IsApertureTableHeader(text, i))
                    s.SetMax(kOwnAp);
            }
            break;
        case 'T':
            if (SniffDigit(next))
                s.Add(kNc, 100);
            else if (next == 'H' || next == 'h')
                s.Add(kAp, 1);
            if (StartsNoCase(text, i + 1, "OOL"))
                s.Add(kTl, 100);
            break;
        case 'U':
            if (StartsNoCase(text, i + 1, "=IN") || StartsNoCase(text, i + 1, "=MM") ||
                StartsNoCase(text, i + 1, "=MIL"))
                s.Add(kDpf, 65535);
            break;
        case 'X':
        case 'Y':
            if (SniffDigit(next) || next == '+' || next == '-') {
                // Gerber and NC share coordinates, so they gain the same here and other marks,
                // such as stars or tool numbers, have to separate them.
                s.Add(kG, 4);
                s.Add(kNc, 4);
                s.Add(kAp, 1);
                ++evidence;
            }
            break;
        case '{':
        case '}':
            s.Add(kSib, 1);
            break;
        default:
            break;
        }
    }
    // With this floor in place the checks below need to compare only with 0.
    if (s.Score(kG) < 0)
        s.Score(kG) = 0;
    // From the sort on, a slot is a rank and no longer a type code, so Score must not be called
    // with a type afterwards.
    ImportScoreTable& t = s.Table();
    // Equal scores keep the order of their type codes.
    std::stable_sort(t.begin(), t.end(), [](const ImportScore& a, const ImportScore& b) { return a.score > b.score; });
    if (t[0].score == 0)
        return kImportUnknown;
    // Fewer than 50 characters are trusted only on very strong marks: 262140 is four hits of
    // 65535.
    if (t[0].score < 262140 && n < 50)
        return kImportUnknown;
    // Points alone are not enough for Gerber, since stars and coordinates add up in other files
    // too. Without the evidence the second place is returned.
    if (t[0].type == kG)
        return evidence >= 8 ? kG : RunnerUp(t);
    // Three word hits of 100 are needed, or two when the extension has already given 100. Below
    // that the second place is returned.
    if (t[0].type == kTl)
        return t[0].score >= 300 ? kTl : RunnerUp(t);
    return t[0].type;
}

// The order matters: skipped extensions end the work first, then come the presets, the pairs of
// extension and content, the share of non-text bytes, and the scoring last.
int DetectImportFileTypeOfHead(std::string_view fileName, std::string_view head, int& characterCode)
{
    ImportScoreTable table = FreshImportScores();
    characterCode = 0;
    const std::string ext = ExtensionOf(fileName);
    if (!ext.empty()) {
        if (IsSkippedExtension(ext))
            return kImportUnknown;
        const auto& lists = GetEnvironment().ExtensionSettings.Lists;
        // Gives 100 points, as much as one strong hit in the scoring. An aperture list extension
        // presets both aperture types alike, so the content decides between them.
        auto preset = [&](int list, std::initializer_list<int> types) {
            if (IsExtensionInList(lists[static_cast<std::size_t>(list)], ext))
                for (int t : types)
                    table[static_cast<std::size_t>(t)].score = 100;
        };
        preset(kExtGerber, {kG});
        preset(kExtApertureList, {kOwnAp, kAp});
        preset(kExtDrill, {kNc});
        preset(kExtMill, {kNc});
        preset(kExtTool, {kTl});
        preset(kExtHpgl, {kHp, kHp2});
        preset(kExtIpc350, {kImportIpc350});
        preset(kExtDesign, {kSib});
        // Gives unknown a lead of its own, so a log or settings file is typed only if its content
        // scores at least as high.
        if (ext == "LOG" || ext == "INI")
            table[kImportUnknown].score = 100;
    }
    head = head.substr(0, kSniffHeadBytes);
    // Also keeps the subtraction below from wrapping and leaves at least one character to divide
    // by.
    if (head.size() <= 10)
        return kImportUnknown;
    const std::string_view text = head.substr(0, head.size() - 10);
    // An extension counts here only if the content confirms it. When it does not, the file goes on
    // to the general tests and is not refused.
    if (!ext.empty()) {
        if (ext == "DXF" && IsDxfFile(text))
            return kImportDxf;
        if ((ext == "BXD" || ext == "DSN") && IsDesignFileHeader(text, "Brindlex"))
            return kSib;
        if (ext == "PRDX" && IsDesignFileHeader(text, "Pradelix"))
            return kImportNativeDesign;
        if ((ext == "PCB" || ext == "CAM") && IsCam350Database(text))
            return kImportCam350;
        if (ext == "DPF" && IsBarcoDpfFile(text))
            return kDpf;
        if (ext == "HPG") {
            if (IsHpglFile(text))
                return kHp;
            if (IsHpgl2File(text))
                return kHp2;
        }
        if (ext == "REP" && IsToolReport(text))
            return kTl;
        if (IsLaserDrillExtension(ext) && IsLaserDrillFile(text))
            return kImportLaserDrill;
        if (ext == "NCT" && IsToolDefinitionFile(text))
            return kImportToolDefinition;
    }
    const NonTextCount measured = CountNonTextBytes(text);
    const int share = SharePercent(measured.count, text.size());
    // The share is rounded, so 225 odd bytes in 4085, or 5.5 percent, already land here. HPGL is
    // tried on the raw bytes first, because the translation trials accept nothing but Gerber and
    // NC.
    if (share >= 6) {
        if (IsHpglFile(text))
            return kHp;
        if (IsHpgl2File(text))
            return kHp2;
        return DetectTranslatedFileType(text, table, characterCode);
    }
    PresetGerberScore(table, measured.count, share);
    return ScoreImportFileContent(text, table, measured.fixedLength);
}

// characterCode stays 0 unless the head had to be translated. A caller passes it on to
// DetectGerberDialect, which needs the same translation. A file that cannot be opened is logged,
// reported and answered as unknown.
int DetectImportFileType(const std::string& fileName, int& characterCode)
{
    characterCode = 0;
    // The skip list answers before the file is touched.
    if (IsSkippedExtension(ExtensionOf(fileName)))
        return kImportUnknown;
    std::string head;
    if (!ReadHead(fileName, kSniffHeadBytes, head)) {
        const std::string text = "Can't open \"" + fileName + "\". File not found or is in use.";
        AddLogLine(text, LOG_WARNING);
        ReportError(text, -3);
        return kImportUnknown;
    }
    return DetectImportFileTypeOfHead(fileName, head, characterCode);
}

int GetImportFileType(const std::string& path)
{
    int code = 0;
    return DetectImportFileType(path, code);
}

// Percent signs that begin no known parameter are passed over. In "%TF.A*%%FSLAX24Y24*%" the TF
// block and its closing sign tell nothing, and the FS behind them decides. Text without any known
// parameter is RS-274-D.
int DetectGerberDialectOfText(std::string_view text)
{
    // Extended files often open with attributes (%TF...): the first parameter that tells decides.
    for (std::size_t p = text.find('%'); p != std::string_view::npos; p = text.find('%', p + 1)) {
        if (StartsExact(text, p, "%PAR.") || StartsExact(text, p, "%APR"))
            return kDialectFire9000;
        for (std::string_view w : {"%FS", "%ADD", "%AM", "%LN", "%LP"})
            if (StartsExact(text, p, w))
                return kDialectRS274X;
        if (StartsExact(text, p, "%LAD") || StartsExact(text, p, "%LMD"))
            return kDialectEIE;
    }
    return kDialectRS274D;
}

int DetectGerberDialect(const std::string& fileName, int characterCode)
{
    std::string text;
    if (!ReadHead(fileName, kSniffDialectBytes, text))
        return kDialectRS274D;
    // The search is for ASCII characters, so coded text has to be translated before it.
    if (characterCode == kCharsetEbcdic || characterCode == kCharsetEia)
        TranslateDataCode(text.data(), static_cast<std::ptrdiff_t>(text.size()), characterCode, 0);
    return DetectGerberDialectOfText(text);
}

namespace {
// No converter extension loads while converters are tried on a file.
struct ConverterProbe {
    // The destructor sets the flag to false and does not restore an earlier value, so probes must
    // not be nested.
    ConverterProbe() { AcrState().probing = true; }
    ~ConverterProbe() { AcrState().probing = false; }
    // A copy's destructor would clear the flag while the first probe is still at work.
    ConverterProbe(const ConverterProbe&) = delete;
    ConverterProbe& operator=(const ConverterProbe&) = delete;
};
}  // namespace

// Returns the index of the first converter that reads the file, -1 when none fits or the user
// cancels the question, and -2 when the search was aborted. The index refers to ApConverterList,
// so skipped entries still count.
int FindApertureListConverter(const std::string& fileName, const std::string& logPath, bool confirm)
{
    // A copy: the options own the list.
    const std::vector<ApConverterEntry> list = ApConverterList();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const ApConverterEntry& e = list[static_cast<std::size_t>(i)];
        if (e.file.find(".exe") != std::string::npos) {
            const std::string text = "Executable file: \"" + e.file + "\" not supported by Import Wizard.";
            ReportError(text, -3);
            AddLogLine(text, LOG_ERROR);
            continue;
        }
        std::string description = ApConverterPath(e);
        if (description.empty())
            description = (std::filesystem::path(ApConverterFolder()) / e.file).string();
        const std::string prompt = "Trying " + e.name + " converter on " + fileName + ", [Esc] to abort...";
        PromptMessage(prompt.c_str());
        if (PollImportAbort()) {
            ClearPromptMessage();
            return -2;
        }
        // Lives outside the block so that the probing flag is off again before the user is asked
        // about the match.
        bool matched = false;
        {
            ConverterProbe probe;
            const int loaded = AcrLoadConverter(description, logPath, 1, kAcrApertureList);
            // -1 means that the log could not be opened and -2 the converter. The user may go on
            // with the next converter; a No ends the search as an abort.
            if (loaded == -1 || loaded == -2) {
                const std::string text = loaded == -1 ? "Can't open ACR log file: " + logPath + ".\nContinue?"
                                                      : "Can't open ACR converter: \"" + description + "\".\nContinue?";
                AcrShutdown();
                if (ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", text) != IdYes) {
                    ClearPromptMessage();
                    return -2;
                }
                AddLogLine(text, LOG_QUESTION);
            } else if (loaded > 0) {
                // A positive result is what counts as a match. The shutdown follows either way, so
                // the next converter is loaded afresh.
                matched = AcrConvertFile(fileName, "", "", logPath, 1, 1, kAcrApertureList) > 0;
                AcrShutdown();
            } else {
                AcrShutdown();
            }
        }
        ClearPromptMessage();
        if (!matched)
            continue;
        if (!confirm)
            return i;
        // Yes takes this converter, No lets the loop try the next one, and Cancel gives up with
        // -1.
        const std::string question = "\"" + fileName + "\" appears to be a \"" + e.name + "\" aperture list.\nIs this acceptable?";
        const int answer = ShowMessage(MsgYesNoCancel | MsgIconQuestion, "Confirm", question);
        if (answer == IdYes)
            return i;
        if (answer == IdCancel)
            return -1;
    }
    return -1;
}

// Unlike the aperture search, this tries the whole list and keeps the converter that finds the
// most tools. It returns -1 when none finds a tool and -2 on abort.
int FindToolListConverter(const std::string& fileName)
{
    std::error_code ec;
    std::vector<tagTOOLCONVERTER>& list = ToolListConverters();
    // A reference, so the second check for an empty list sees what the scan has added.
    if (list.empty()) {
        const std::string folder = ToolConverterFolder();
        if (folder.empty() || !std::filesystem::is_directory(folder, ec))
            return -1;
        CNCImportToolsDlg::ScanConverters();
    }
    if (list.empty())
        return -1;
    // Trials and abort polls run on a copy, so the indexes keep their meaning until the end.
    const std::vector<tagTOOLCONVERTER> converters = list;
    int best = -1;
    int most = 0;
    for (int i = 0; i < static_cast<int>(converters.size()); ++i) {
        if (PollImportAbort())
            return -2;
        const tagTOOLCONVERTER& c = converters[static_cast<std::size_t>(i)];
        if (c.file.empty() || c.file.find(".exe") != std::string::npos)
            continue;
        // A new table for each trial keeps the tools of one converter from being counted for the
        // next.
        CNCToolTable scratch("ImportToolList");
        int tools = 0;
        {
            ConverterProbe probe;
            tools = ImportConvertedToolListFrom(scratch, fileName,
                                                (std::filesystem::path(ToolConverterFolder()) / c.file).string(), true,
                                                true);
        }
        // Counts of 0, 12 and 12 give index 1: a later converter has to find more, not just as
        // many.
        if (tools > most) {
            most = tools;
            best = i;
        }
    }
    return best;
}

// The path is cleared first and set only once the file has been created, so an empty result tells
// the caller that there is no usable log.
const std::string& PrepareConverterLog()
{
    std::string& path = LogPathSlot();
    path.clear();
    std::error_code ec;
    const std::string folder = ApConverterFolder();
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        AddLogLine("Can't find Aperture list converters.", LOG_WARNING);
        ReportError("Can't find Aperture list converters.", -3);
        return path;
    }
    const std::string log = SessionTempPath("$AcrTmp$.log");
    // Opening for writing creates the file or empties an old one, and shows that the place can be
    // written to before a converter depends on it.
    std::FILE* f = log.empty() ? nullptr : std::fopen(log.c_str(), "w");
    if (!f) {
        AddLogLine("Can't create ACR temp file.\n", LOG_WARNING);
        ReportError("Can't create ACR temp file.", -3);
        return path;
    }
    std::fclose(f);
    path = log;
    return path;
}

// The converter engine is shut down before the path is forgotten.
void ReleaseConverterLog()
{
    AcrShutdown();
    LogPathSlot().clear();
}

const std::string& ConverterLogPath() { return LogPathSlot(); }

// Without user input only a pending abort key is checked; otherwise a local message loop runs, and
// Escape or the right mouse button counts as a request. True is returned only after the user
// confirms, so a declined question lets the work go on.
bool PollImportAbort()
{
    bool asked = false;
    if (!HasUserInput()) {
        asked = IsAbortKeyPending();
    } else {
        const tagINPUTMSG msg = RunLocalMessageLoop(true, 0, false);
        // Only the low 16 bits of wParam are compared with the key code.
        const bool escape = (msg.message == kMsgKeyDown || msg.message == kWmChar) && (msg.wParam & 0xFFFF) == kKeyEscape;
        asked = msg.message == kMsgRButtonDown || escape;
    }
    return asked && ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", "Abort?") == IdYes;
}
