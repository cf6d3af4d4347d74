/*
 * Guesses the coordinate format of a Gerber or drill file from its own text: dialect, units, zero
 * suppression, digits and mode. SniffFormat opens the source, finds the line end and lets the
 * first line overrule the kind it was given. GerberPath then works on the first block alone, while
 * CDrillSniff takes the first lines for dialect and header and reopens the source to go over the
 * whole file. On both paths what the file states comes first, and the coordinates serve to
 * estimate what it leaves open. The answer starts from preset settings and is filled in as
 * findings come.
 */
#include "io/gerber/Sniffer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "io/gerber/DataCode.h"

namespace {

constexpr std::size_t kFirstBlock = 65000;
constexpr std::size_t kNextBlock = 4096;
constexpr std::size_t kMaxLine = 64 * 1024;
// Counted for each axis: sampling stops as soon as X or Y has this many, even when the other has
// fewer.
constexpr std::size_t kMaxSamples = 2560;
// Lines looked at for the drill dialect and header; a units line further down is not seen by
// ReadHeader.
constexpr int kDrillLines = 100;

void Box(const std::string& text) { ShowMessage(0, "Warning", text); }

bool IsNumberChar(char c) { return IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'; }
bool Contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }
// substr cuts the length to what is there, so a text shorter than `what` compares unequal instead
// of throwing.
bool StartsWith(std::string_view text, std::string_view what) { return text.substr(0, what.size()) == what; }

std::string Upper(std::string_view s)
{
    std::string out(s);
    // toupper needs an unsigned char value or EOF; a plain char above 127 may be negative, hence
    // the inner cast.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && Upper(a) == Upper(b); }

// Reads a file in blocks (65,000 bytes first, 4,096 afterwards), translated into ASCII, without NUL
// bytes, and hands out lines at one terminator character.
class CSniffLines {
public:
    CSniffLines(IByteSource& source, int charset) : m_source(source), m_charset(charset) {}

    // The first block; false when nothing could be read.
    bool ReadFirstBlock()
    {
        // A block made only of NUL bytes leaves the text empty, so reading goes on until a
        // character is kept or the source ends.
        while (m_text.empty() && !m_done)
            ReadBlock(kFirstBlock);
        return !m_text.empty();
    }
    const std::string& Text() const { return m_text; }
    void SetTerminator(char c, int length)
    {
        m_term = c;
        m_termLength = length;
    }
    // The next line without its terminator (cut to 64 KiB); false at the end.
    bool ReadLine(std::string& line)
    {
        line.clear();
        for (;;) {
            const std::size_t end = m_text.find(m_term, m_pos);
            if (end != std::string::npos) {
                Take(line, end);
                m_pos = end + 1;
                // The second character of a two-character end goes with it.
                if (m_termLength == 2) {
                    // The partner of the terminator may be the first character of the next block.
                    // More can move the text and m_pos, so both are looked at afresh afterwards.
                    if (m_pos >= m_text.size())
                        More();
                    // The same character twice is an empty line and not a pair: with '\r' and
                    // length 2, "A\r\rB" gives "A", "" and "B", while "A\r\nB" gives "A" and "B".
                    if (m_pos < m_text.size() && (m_text[m_pos] == '\r' || m_text[m_pos] == '\n') &&
                        m_text[m_pos] != m_term)
                        ++m_pos;
                }
                return true;
            }
            if (!More()) {
                // The last line may lack its terminator; it is still handed out once, and the next
                // call returns false.
                if (m_pos >= m_text.size())
                    return false;
                Take(line, m_text.size());
                m_pos = m_text.size();
                return true;
            }
        }
    }

private:
    void Take(std::string& line, std::size_t end) { line.assign(m_text, m_pos, std::min(end - m_pos, kMaxLine)); }
    // Drops what was handed out and reads the next block; false at the end.
    bool More()
    {
        if (m_done)
            return false;
        // The erase moves the unread rest to the front, so m_pos must go back to 0 with it. Text
        // that is still unread stays in place for the line being assembled.
        if (m_pos > 0 && m_text.size() - m_pos < kMaxLine) {
            m_text.erase(0, m_pos);
            m_pos = 0;
        } else if (m_text.size() - m_pos >= kMaxLine) {
            // A line longer than kept: its middle is skipped.
            m_text.erase(0, m_text.size() - 1);
            m_pos = 0;
        }
        const std::size_t before = m_text.size();
        // A block can shrink to nothing when its NUL bytes are removed, so growth of the text
        // decides, not the fact that a block was read.
        while (m_text.size() == before && !m_done)
            ReadBlock(kNextBlock);
        return m_text.size() > before;
    }
    void ReadBlock(std::size_t size)
    {
        std::string chunk(size, '\0');
        std::size_t got = 0;
        // A source may return fewer bytes than asked for. Zero or a negative count ends the file
        // for good, so a read error looks like the end of the file here.
        while (got < size) {
            const long n = m_source.Read(chunk.data() + got, size - got);
            if (n <= 0) {
                m_done = true;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        chunk.resize(got);
        // Character set 0 takes the bytes as they are. Translation comes before the NUL bytes are
        // removed, so it works on the block as read.
        if (m_charset != 0)
            TranslateDataCode(chunk.data(), static_cast<std::ptrdiff_t>(got), m_charset, 0);
        chunk.erase(std::remove(chunk.begin(), chunk.end(), '\0'), chunk.end());
        m_text += chunk;
    }

    // Not owned: the source must outlive the reader.
    IByteSource& m_source;
    int m_charset;
    std::string m_text;
    std::size_t m_pos = 0;
    bool m_done = false;
    char m_term = '\n';
    int m_termLength = 1;
};

// ---- The Gerber path --------------------------------------------------------------------------

struct Found {
    // What the file itself stated, as opposed to what tagFILEFORMAT holds from its presets.
    // GerberPath estimates only the entries still false; units are recorded too but are not
    // estimated there.
    bool mode = false, zeros = false, units = false, digits = false;
};

// The largest expected board; a descriptor that never had one loaded means 25 inches.
int BoardSize(const tagFILEFORMAT& f) { return f.maxBoardSize > 0 ? f.maxBoardSize : 25 * kDbUnitsPerInch; }

bool IsBlockEnd(char c) { return c == '*' || c == '$' || c == '\r' || c == '\n'; }

// Digits of a coordinate from a file: 0-6, else refused with a log line.
bool TakeDigits(int m, int n, std::string_view where, tagFILEFORMAT& f, Found& found)
{
    // A refusal leaves both the format and found.digits untouched, so GerberPath goes on to
    // estimate the digits from the coordinates as if nothing had been stated.
    if (m < 0 || n < 0 || m > kMaxFormatDigits || n > kMaxFormatDigits) {
        AddLogLine("Coordinate format " + std::to_string(m) + "." + std::to_string(n) + " in \"" +
                       std::string(where.substr(0, 40)) + "\" is outside 0-6 digits; ignored.\n",
                   LOG_WARNING);
        return false;
    }
    f.integerDigits = m;
    f.decimalDigits = n;
    found.digits = true;
    return true;
}

// "m.n" from the first sign or digit on (FIRE9000 FORM).
void ReadDottedDigits(std::string_view text, tagFILEFORMAT& f, Found& found)
{
    std::size_t i = 0;
    while (i < text.size() && !(IsAsciiDigit(text[i]) || text[i] == '+' || text[i] == '-'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    long m = 0, n = 0;
    std::size_t start = i;
    // The limit of 9 digits keeps the value below 1,000,000,000, which fits a 32-bit long and the
    // later cast to int. For "=2.4" the '=' is skipped, m becomes 2 and n becomes 4; without a
    // point or without a digit after it nothing is taken.
    while (i < text.size() && IsAsciiDigit(text[i]) && i - start < 9)
        m = m * 10 + (text[i++] - '0');
    if (i == start || i >= text.size() || text[i] != '.')
        return;
    start = ++i;
    while (i < text.size() && IsAsciiDigit(text[i]) && i - start < 9)
        n = n * 10 + (text[i++] - '0');
    if (i == start)
        return;
    TakeDigits(static_cast<int>(m), static_cast<int>(n), text, f, found);
}

// Whether `word` occurs preceded by '%' or a block end and followed by a block end.
bool UnitWord(std::string_view text, std::string_view word)
{
    // The neighbours are checked so that the letters inside a longer word or name do not count:
    // "%MOMM*%" matches MOMM, "XMOMM*" does not. Every occurrence is tried, as an early one may be
    // part of such a name.
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const std::size_t after = at + word.size();
        if (at > 0 && (text[at - 1] == '%' || IsBlockEnd(text[at - 1])) && after < text.size() &&
            IsBlockEnd(text[after]))
            return true;
    }
    return false;
}

// Searches the first block for parameter codes that tell the dialects apart. The order decides
// when a file holds marks of several; with none of them it counts as plain RS-274-D.
int GuessDialect(std::string_view text)
{
    if (Contains(text, "%ADD") || Contains(text, "%AM") || Contains(text, "%LN") || Contains(text, "%LP"))
        return kDialectRS274X;
    if (Contains(text, "%PAR.") || Contains(text, "%APR"))
        return kDialectFire9000;
    if (Contains(text, "%LAD") || Contains(text, "%LMD"))
        return kDialectEIE;
    return kDialectRS274D;
}

// The block-end characters of the coordinate words: "XY" and those found.
std::string FindBlockEnds(std::string_view text, tagFILEFORMAT& f)
{
    // Looks at the stretches between one coordinate letter and the next, and stops at the first
    // stretch that has a block end. In "X100Y200D02*\r\nX" the stretch "100" has none, but
    // "200D02*\r\n" gives '*', '\r' and '\n', so the result is "XY*\r\n" and the format's
    // terminator "*\r\n". When no stretch has one, the terminator keeps its preset and the result
    // is just "XY".
    bool star = false, dollar = false, cr = false, lf = false;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == 'X' || text[i] == 'Y'))
        ++i;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && text[end] != 'X' && text[end] != 'Y')
            ++end;
        if (end == i)
            break;
        bool any = false;
        // Walks back from the next coordinate letter and stops at a D, so only the characters
        // after the last D code of the stretch count, not those of earlier blocks in the same
        // stretch.
        for (std::size_t k = end; k > i; --k) {
            const char c = text[k - 1];
            if (c == 'D' || c == 'X' || c == 'Y')
                break;
            if (c == '*')
                star = any = true;
            else if (c == '$')
                dollar = any = true;
            else if (c == '\r')
                cr = any = true;
            else if (c == '\n')
                lf = any = true;
        }
        if (any)
            break;
        i = end;
        while (i < text.size() && (text[i] == 'X' || text[i] == 'Y'))
            ++i;
    }
    std::string stops = "XY";
    std::string term;
    if (star)
        stops += '*', term += '*';
    // A '$' stops the coordinate search in any case, but goes into the stored terminator only when
    // there is no '*'.
    if (dollar) {
        stops += '$';
        if (!star)
            term += '$';
    }
    if (cr)
        stops += '\r', term += '\r';
    if (lf)
        stops += '\n', term += '\n';
    if (star || dollar || cr || lf)
        f.SetTerminator(term);
    return stops;
}

// Takes over what the header states in the words of the given dialect and marks each find in
// `found`. Values not stated keep what the caller put into `f`, and a later test may overwrite an
// earlier one in the same branch.
void ReadGerberHeader(std::string_view text, int dialect, tagFILEFORMAT& f, Found& found)
{
    if (dialect == kDialectRS274D || dialect == kDialectRS274X) {
        const std::size_t fs = text.find("%FS");
        const std::size_t close = fs == std::string_view::npos ? fs : text.find('%', fs + 1);
        if (close != std::string_view::npos) {
            // Without a closing '%' the format statement is ignored as a whole. The text begins at
            // "FS" and is cut to 39 characters, so a distant '%' cannot pull coordinate data into
            // it.
            const std::string_view st = text.substr(fs + 1, std::min<std::size_t>(close - fs - 1, 39));
            if (Contains(st, "L"))
                f.zeroSuppression = kZeroLeading, found.zeros = true;
            else if (Contains(st, "T"))
                f.zeroSuppression = kZeroTrailing, found.zeros = true;
            for (char c : st) {
                if (IsBlockEnd(c))
                    break;
                if (c == 'A' || c == 'I') {
                    f.mode = c == 'A' ? kModeAbsolute : kModeIncremental;
                    found.mode = true;
                    break;
                }
            }
            // The digit pair is read from X, or from Y when there is no X: "FSLAX24Y24*" gives
            // 2.4. Both axes share that one pair.
            std::size_t at = st.find('X');
            if (at == std::string_view::npos)
                at = st.find('Y');
            if (at != std::string_view::npos && at + 2 < st.size() + 0 && IsAsciiDigit(st[at + 1]) &&
                IsAsciiDigit(st[at + 2]))
                TakeDigits(st[at + 1] - '0', st[at + 2] - '0', st, f, found);
        }
        // The MO statement outranks the older G71 and G70 codes, which are looked for only when
        // neither unit word is there.
        if (UnitWord(text, "MOMM"))
            f.metric = 1, found.units = true;
        else if (UnitWord(text, "MOIN"))
            f.metric = 0, found.units = true;
        else if (Contains(text, "G71"))
            f.metric = 1, found.units = true;
        else if (Contains(text, "G70"))
            f.metric = 0, found.units = true;
        // Comes after the FS statement on purpose of effect: a G91 or G90 anywhere in the block
        // replaces its A or I, and G91 wins when both occur.
        if (Contains(text, "G91"))
            f.mode = kModeIncremental, found.mode = true;
        else if (Contains(text, "G90"))
            f.mode = kModeAbsolute, found.mode = true;
    } else if (dialect == kDialectFire9000) {
        if (Contains(text, "MODE=I"))
            f.mode = kModeIncremental, found.mode = true;
        else if (Contains(text, "MODE=A"))
            f.mode = kModeAbsolute, found.mode = true;
        if (Contains(text, "ZERO=L"))
            f.zeroSuppression = kZeroLeading, found.zeros = true;
        else if (Contains(text, "ZERO=T"))
            f.zeroSuppression = kZeroTrailing, found.zeros = true;
        else if (Contains(text, "ZERO=N"))
            f.zeroSuppression = kZeroNone, found.zeros = true;
        if (Contains(text, "UNIT=I"))
            f.metric = 0, found.units = true;
        else if (Contains(text, "UNIT=M") || Contains(text, "G71"))
            f.metric = 1, found.units = true;
        else if (Contains(text, "G70"))
            f.metric = 0, found.units = true;
        // The digits are looked for in the 40 characters after the word, so that a number far
        // behind it is not taken for the format.
        const std::size_t form = text.find("FORM");
        if (form != std::string_view::npos)
            ReadDottedDigits(text.substr(form + 4, 40), f, found);
    } else if (dialect == kDialectEIE) {
        const std::size_t df = text.find("%DF");
        const std::size_t close = df == std::string_view::npos ? df : text.find('%', df + 3);
        if (close != std::string_view::npos) {
            const std::string_view st = text.substr(df + 3, std::min<std::size_t>(close - df - 3, 47));
            if (Contains(st, "L"))
                f.zeroSuppression = kZeroLeading, found.zeros = true;
            else if (Contains(st, "T"))
                f.zeroSuppression = kZeroTrailing, found.zeros = true;
            if (Contains(st, "I"))
                f.mode = kModeIncremental, found.mode = true;
            else if (Contains(st, "A"))
                f.mode = kModeAbsolute, found.mode = true;
            if (Contains(st, "M"))
                f.metric = 1, found.units = true;
            else if (Contains(st, "E"))
                f.metric = 0, found.units = true;
            // Only the first digit or sign counts. Two digits side by side are taken as the pair,
            // "24" as 2.4; with a sign or a lone digit the digits stay unstated.
            for (std::size_t i = 0; i < st.size(); ++i) {
                if (IsAsciiDigit(st[i]) || st[i] == '+' || st[i] == '-') {
                    if (i + 1 < st.size() && IsAsciiDigit(st[i]) && IsAsciiDigit(st[i + 1]))
                        TakeDigits(st[i] - '0', st[i + 1] - '0', st, f, found);
                    break;
                }
            }
        }
    }
}

// One coordinate: the text has no sign and at most 9 characters, while the value carries the sign.
// The zero tests need the text, because leading zeros are lost in the value.
struct Sample {
    long long value;
    std::string text;
};

long long Saturate(long long v)
{
    // With values held to 10^15, a following multiplication by 10 or the addition of another such
    // value stays far inside the range of long long.
    constexpr long long kLimit = 1000000000000000LL;
    return std::clamp(v, -kLimit, kLimit);
}

// Runs on the first block only. The stated header values are read first; if digits, mode or zeros
// are missing, coordinates are sampled and used in a fixed order: zeros, mode, digits. Each step
// needs the one before, since padding for omitted zeros changes the values, and the mode decides
// whether single values or running sums give the size of the board.
void GerberPath(std::string_view text, bool verbose, tagFILEFORMAT& f)
{
    Found found;
    // The flag may come in with the presets, so it is cleared here and set again at the end only
    // if something had to be estimated.
    f.formatFlags &= ~kFmtNotDetermined;
    const int dialect = GuessDialect(text);
    const std::string stops = FindBlockEnds(text, f);
    ReadGerberHeader(text, dialect, f, found);

    if (!(found.digits && found.mode && found.zeros)) {
        std::vector<Sample> xs, ys;
        std::size_t longest = 0;
        std::size_t i = 0;
        while (i < text.size() && xs.size() < kMaxSamples && ys.size() < kMaxSamples) {
            const std::size_t at = text.find_first_of(stops, i);
            if (at == std::string_view::npos)
                break;
            const char c = text[at];
            i = at + 1;
            if (c != 'X' && c != 'Y')
                continue;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                ++i;
            std::size_t end = i;
            while (end < text.size() && IsNumberChar(text[end]))
                ++end;
            const std::size_t len = end - i;
            longest = std::max(longest, len);
            // A number that touches the end of the block may go on in the next one. With fewer
            // than 10 characters it is dropped, as a shortened value would distort the ranges.
            if (end >= text.size() && len < 10)
                break;  // may be cut by the end of the block
            Sample s;
            // Nine digits are at most 999,999,999, which atol can return even where long has 32
            // bits.
            s.text.assign(text.substr(i, std::min<std::size_t>(len, 9)));
            s.value = std::atol(s.text.c_str());
            // The sign stays in the value (not in the text): incremental data needs it.
            if (i > at + 1 && text[at + 1] == '-')
                s.value = -s.value;
            (c == 'X' ? xs : ys).push_back(std::move(s));
            i = end;
        }
        if (xs.empty() && ys.empty()) {
            if (verbose)
                Box("Filesize too small to determine format.");
        } else {
            // Zero suppression.
            bool leading = true, trailing = true;
            // Both flags start true and mean that this side's zeros are omitted. A sample that
            // begins with '0' shows that leading zeros are written, and one that ends with '0'
            // shows the same for trailing zeros. A stated suppression skips the test.
            if (found.zeros) {
                leading = f.zeroSuppression == kZeroLeading;
                trailing = f.zeroSuppression == kZeroTrailing;
            } else {
                std::size_t leadingZeros = 0;
                for (const auto* list : {&xs, &ys})
                    for (const Sample& s : *list) {
                        // A coordinate of zero says nothing about either side, as "0" both begins
                        // and ends with a zero.
                        if (s.text.find_first_of("123456789") == std::string::npos)
                            continue;
                        if (s.text[0] == '0')
                            leading = false, ++leadingZeros;
                        if (s.text.back() == '0')
                            trailing = false;
                    }
                // When fewer than half of the samples begin with a zero, that is taken for
                // full-width numbers, not for omitted trailing zeros. So 10 such samples among 100
                // give kZeroNone, provided the test above finds leading zeros at all.
                if (!leading && leadingZeros < (xs.size() + ys.size()) / 2)
                    trailing = false;
                // If nothing spoke against either side, both flags are still true and leading
                // suppression wins.
                f.zeroSuppression = leading ? kZeroLeading : trailing ? kZeroTrailing : kZeroNone;
            }
            // With trailing zeros omitted, texts of different length have different scales. Each
            // value is filled up to the longest one: with a longest of 6, "0125" stands for
            // 012500, so 125 becomes 12500.
            if (trailing && !leading)
                for (auto* list : {&xs, &ys})
                    for (Sample& s : *list)
                        for (std::size_t k = s.text.size(); k < std::min<std::size_t>(longest, 18); ++k)
                            s.value = Saturate(s.value * 10);

            struct Stats {
                long long min = 0, max = 0, sumMin = 0, sumMax = 0, mean = 0;
            };
            // Collects the range of the single values and also the range of their running sums.
            // The sums are the positions reached if the values are steps; they start from zero,
            // but the origin itself is not counted.
            auto stats = [](const std::vector<Sample>& list) {
                Stats st;
                if (list.empty())
                    return st;
                long long sum = 0;
                st.min = st.max = list[0].value;
                st.sumMin = st.sumMax = list[0].value;
                for (const Sample& s : list) {
                    st.min = std::min(st.min, s.value);
                    st.max = std::max(st.max, s.value);
                    sum = Saturate(sum + s.value);
                    st.sumMin = std::min(st.sumMin, sum);
                    st.sumMax = std::max(st.sumMax, sum);
                }
                st.mean = sum / static_cast<long long>(list.size());
                return st;
            };
            Stats sx = stats(xs), sy = stats(ys);
            const long long rx = sx.max - sx.min, ry = sy.max - sy.min;
            bool incremental;
            // Steps on a board go back and forth and nearly cancel out, so a mean below a
            // thousandth of the range on either axis speaks for incremental data. Means of at
            // least a tenth of the range on both axes speak for positions.
            if (std::llabs(sx.mean) < rx / 1000 || std::llabs(sy.mean) < ry / 1000)
                incremental = true;
            else if (std::llabs(sx.mean) >= rx / 10 && std::llabs(sy.mean) >= ry / 10)
                incremental = false;
            else if (std::llabs((sx.max + sx.min) / 2) >= std::llabs(sx.max) ||
                     std::llabs((sx.max + sx.min) / 2) >= std::llabs(sx.min) ||
                     std::llabs((sy.max + sy.min) / 2) >= std::llabs(sy.max) ||
                     std::llabs((sy.max + sy.min) / 2) >= std::llabs(sy.min))
                incremental = false;
            else
                incremental = true;
            if (!found.mode)
                f.mode = incremental ? kModeIncremental : kModeAbsolute;
            // The size of the board is then spanned by the positions reached, not by the single
            // steps.
            if (incremental) {
                sx.min = sx.sumMin, sx.max = sx.sumMax;
                sy.min = sy.sumMin, sy.max = sy.sumMax;
            }
            if (!found.digits) {
                // Starts at 3 integer digits and moves the point until the range suits the largest
                // board. With a longest of 6, ranges of 123456 and 80000 and a board of 25 inches,
                // 3.3 gives 123 by 80, which is too large; one move gives 12 by 8 and the format
                // 2.4.
                int n = static_cast<int>(longest) - 3, m = 3;
                long long x = sx.max - sx.min, y = sy.max - sy.min;
                for (int k = 0; k < n; ++k)
                    x /= 10, y /= 10;
                const double s = static_cast<double>(BoardSize(f)) / kDbUnitsPerInch;
                while ((x > s || y > s) && m > 1)
                    --m, ++n, x /= 10, y /= 10;
                while (n < 7 && x > s && y > s)
                    --m, ++n, x /= 10, y /= 10;
                // The opposite case: both ranges fill less than a tenth of the board, so the point
                // moves right. One axis of a plausible size is enough to stop.
                while (m < 5 && x < s / 10 && y < s / 10)
                    ++m, --n, x = Saturate(x * 10), y = Saturate(y * 10);
                // The loops can leave the usual formats, even with a negative n for very short
                // numbers, so the result is brought back into range here. The order matters: the
                // last test sees the digits as the limits above have left them.
                n = std::max(n, 3);
                m = std::max(m, 0);
                if (f.zeroSuppression == kZeroLeading && m < 2)
                    m = 2;
                if (f.zeroSuppression == kZeroTrailing)
                    n = n < 3 ? 3 : std::min(n, 5);
                // A 1.3 becomes 2.3, and so does 3.3 when the units are inches; a metric 3.3
                // stays.
                if ((m == 1 && n < 4) || (m == 3 && n == 3 && !f.metric))
                    m = 2;
                f.integerDigits = std::min(m, kMaxFormatDigits);
                f.decimalDigits = std::min(n, kMaxFormatDigits);
            }
        }
    }
    f.dialect = dialect;
    f.kind = kFormatKindGerber;
    // Set when at least one of the three was not stated, also when there were no coordinates to
    // estimate it from and the presets remained.
    if (!(found.digits && found.mode && found.zeros))
        f.formatFlags |= kFmtNotDetermined;
}

// ---- The drill path ---------------------------------------------------------------------------

struct DrillText {
    // The raw words of one line. An empty text means that the line has no such word, which differs
    // from a coordinate of zero.
    std::string x, y;
};

// The text of an X or Y word of a line (sign, digits and point); empty when the line has none.
std::string Word(std::string_view line, char letter)
{
    // Only the first occurrence of the letter counts. "X12.5Y3" gives "12.5" for X; if no number
    // follows the letter the result is empty. The text is limited to 39 characters.
    const std::size_t at = line.find(letter);
    if (at == std::string_view::npos)
        return {};
    std::size_t end = at + 1;
    while (end < line.size() && IsNumberChar(line[end]) && end - at < 40)
        ++end;
    return std::string(line.substr(at + 1, end - at - 1));
}

bool NonZero(const std::string& t) { return t.find_first_of("123456789") != std::string::npos; }
std::size_t CountDigits(const std::string& t)
{
    // Only a sign is taken off; a decimal point still counts as a character.
    return t.size() - ((!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0);
}

// "X" number, optionally "Y" number, at the start of a line; the position after them.
std::size_t XNumber(std::string_view line)
{
    // The result 0 doubles as "no match", since a match has at least two characters. "X100Y200T01"
    // gives 8, the position of the T, while "X100Y" gives 4, because a Y without a number is not
    // included.
    if (line.empty() || line[0] != 'X')
        return 0;
    std::size_t i = 1;
    while (i < line.size() && IsNumberChar(line[i]))
        ++i;
    if (i == 1)
        return 0;
    if (i < line.size() && line[i] == 'Y') {
        std::size_t j = i + 1;
        while (j < line.size() && IsNumberChar(line[j]))
            ++j;
        if (j > i + 1)
            i = j;
    }
    return i;
}

bool TNotDigit(std::string_view rest)
{
    // True for a T at the end of the text or before something other than a digit. "T01" selects a
    // tool and so is not meant here.
    return !rest.empty() && rest[0] == 'T' && (rest.size() < 2 || !IsAsciiDigit(rest[1]));
}

int ExcellonByMCodes(std::string_view held)
{
    // One of these codes anywhere in the held text is enough for the second dialect; none of them
    // gives the first.
    for (const char* m : {"M90", "M91", "M25", "M08", "M09", "M72", "M06"})
        if (Contains(held, m))
            return kNcExcellon2;
    return kNcExcellon;
}

// Digits of an Excellon INCH or METRIC line: from its first '0', before and after the '.'.
void HeaderDigits(const std::string& line, tagFILEFORMAT& f, bool& digits)
{
    // The digits are given as a pattern of zeros whose characters are counted: "METRIC,TZ,000.000"
    // gives 3.3 and "INCH,LZ,00.0000" gives 2.4. A line without a zero or without a point states
    // no digits, and the caller's flag stays as it was.
    const std::size_t z = line.find('0');
    if (z == std::string::npos)
        return;
    std::string d = line.substr(z);
    while (!d.empty() && (d.back() == ' ' || d.back() == '\t'))
        d.pop_back();
    const std::size_t dot = d.find('.');
    if (dot == std::string::npos)
        return;
    const int m = static_cast<int>(dot), n = static_cast<int>(d.size() - dot - 1);
    if (m > kMaxFormatDigits || n > kMaxFormatDigits) {
        AddLogLine("Coordinate format in \"" + line.substr(0, 40) + "\" is outside 0-6 digits; ignored.\n",
                   LOG_WARNING);
        return;
    }
    f.integerDigits = m;
    f.decimalDigits = n;
    digits = true;
}

// A coordinate text as a value in the format's units.
double DrillValue(std::string t, const tagFILEFORMAT& f, int zeros)
{
    if (t.empty())
        return 0;
    // A written point settles the value, so neither digits nor zero suppression are applied.
    if (t.find('.') != std::string::npos)
        return std::atof(t.c_str());
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        t.erase(0, 1);
    }
    // The text is filled up to the full width on the side where zeros were omitted, and is then
    // cut by position. In 2.4, "0125" with trailing zeros omitted and "12500" with leading zeros
    // omitted both become "012500", which is 1.25. The suppression is a parameter because the
    // caller's format gets its own value only after the analysis.
    const std::size_t full = static_cast<std::size_t>(f.integerDigits + f.decimalDigits);
    if (zeros == kZeroTrailing && t.size() < full)
        t.append(full - t.size(), '0');
    else if (t.size() < full)
        t.insert(0, full - t.size(), '0');
    const std::size_t intLen = std::min(t.size(), static_cast<std::size_t>(std::max(f.integerDigits, 0)));
    double v = 0;
    for (std::size_t i = 0; i < intLen; ++i)
        v = v * 10 + (t[i] - '0');
    double scale = 0.1;
    const std::size_t decStart = t.size() > static_cast<std::size_t>(f.decimalDigits) ? t.size() - f.decimalDigits : 0;
    for (std::size_t i = std::max(decStart, intLen); i < t.size(); ++i, scale /= 10)
        v += (t[i] - '0') * scale;
    return negative ? -v : v;
}

// Settles a drill file in stages that share the members below: dialect, stated header, analysis of
// the coordinates, extents. It lives for one call to Run; results that later stages may still
// change stay in the members and go into the format at the end.
class CDrillSniff {
public:
    CDrillSniff(const SniffOpener& open, const std::string& name, bool verbose, tagFILEFORMAT& f)
        : m_open(open), m_name(name), m_verbose(verbose), m_f(f)
    {}

    void Run(CSniffLines& reader)
    {
        const int charset = m_f.characterSet;
        // The environment's drill settings replace the format as a whole, also one that came from
        // the caller's base. Only the character set survives, because the file is being read with
        // it.
        m_f = EnvFormats().Input(kFormatKindDrill);
        m_f.characterSet = charset;
        m_f.kind = kFormatKindDrill;
        m_f.SetFlag(kFmtDigitsGuessed, false);

        std::vector<std::string> lines;
        std::string line;
        while (static_cast<int>(lines.size()) < kDrillLines && reader.ReadLine(line))
            lines.push_back(line);
        // Holds more than the sampled lines as a rule, so that an M code further down in the block
        // still counts towards the dialect.
        const std::string held = reader.Text();
        const int dialect = Dialect(lines, held);
        // Zero means undecided; the preset dialect then stays and ReadHeader goes by it.
        if (dialect != 0)
            m_f.dialect = dialect;
        ReadHeader(lines);
        Analyse();
        Extents();
        m_f.metric = m_metric;
        // m_tz and kZeroLeading both say that leading zeros are omitted: the first comes from the
        // header, the second from the analysis. Here they become one value.
        m_f.zeroSuppression = m_tz || m_zeros == kZeroLeading ? kZeroLeading
            : m_zeros == kZeroTrailing                        ? kZeroTrailing
                                                              : kZeroNone;
        // Without a stated or estimated mode the preset one is kept.
        if (m_modeKnown)
            m_f.mode = m_mode;
    }

private:
    int Dialect(std::vector<std::string>& lines, const std::string& held)
    {
        // Tries the surest signs first: an M48 header or a marker line, then a '%' or an odd T,
        // then the shape of the coordinate lines. Removes leading T characters from some of the
        // lines on the way, and ReadHeader gets the lines in that state.
        bool g01 = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string u = Upper(lines[i]);
            if (u == "M48") {
                int fmat = 0;
                bool evidence = false;
                // The header that M48 opens, up to the "%" that closes it (a "%" before M48 does not).
                for (std::size_t k = i + 1; k < lines.size(); ++k) {
                    const std::string& h = lines[k];
                    if (h == "%")
                        break;
                    const std::string hu = Upper(h);
                    if (Contains(hu, "FMAT,1") || Contains(hu, "FMT,1"))
                        fmat = 1;
                    else if (Contains(hu, "FMAT,2") || Contains(hu, "FMT,2"))
                        fmat = 2;
                    if (Contains(hu, "ICI") || Contains(hu, "INCH") || Contains(hu, "METRIC") || Contains(hu, "R,H"))
                        evidence = true;
                }
                // The number in the statement is returned as the dialect itself, and the last such
                // statement in the header wins. It outranks the evidence, which only leads on to
                // the M codes.
                if (fmat)
                    return fmat;
                if (evidence)
                    return ExcellonByMCodes(held);
                // An M48 with neither statement nor evidence decides nothing; the scan goes on
                // with the next line.
                continue;
            }
            if (u == "%%1000" || u == "%1000" || u == "%%1002")
                return kNcSiebMeyer1000;
            if (u == "%%3000" || u == "%%5000")
                return kNcSiebMeyer3000;
            if (StartsWith(u, "G01"))
                g01 = true;
        }
        // A lone '%' as the last of the sampled lines is enough, even if no other line begins with
        // one.
        bool excellon = !lines.empty() && lines.back() == "%";
        bool sawXOrDollar = false;
        for (std::string& l : lines) {
            if (excellon)
                break;
            if (!l.empty() && l[0] == '%')
                excellon = true;
            // The T test applies only up to the first line that begins with X or '$', where the
            // tool list is taken to end.
            if (!l.empty() && (l[0] == 'X' || l[0] == '$'))
                sawXOrDollar = true;
            if (!sawXOrDollar && !l.empty() && l[0] == 'T') {
                std::size_t t = 0;
                while (t < l.size() && l[t] == 'T')
                    ++t;
                // Cuts repeated T characters to one, so "TT1" is tested as "T1", where a digit
                // follows and nothing is decided. A "T" alone or "TC" decides for Excellon.
                l.erase(0, t - 1);  // the line keeps its removal, one T left to look at
                if (TNotDigit(l))
                    excellon = true;
                l.erase(0, 1);
            }
        }
        if (excellon)
            return ExcellonByMCodes(held);
        for (const std::string& l : lines) {
            const std::size_t x = XNumber(l);
            // A T without a number right behind the coordinates, or a line that begins with '$',
            // marks this dialect. The check needs the position that XNumber returns.
            if ((x && TNotDigit(std::string_view(l).substr(x))) || (!l.empty() && l[0] == '$'))
                return kNcSiebMeyer3000;
            // Digits before a decimal point in the X word lead to the same dialect: "X12.5" does,
            // "X.5" and "X125" do not.
            if (x) {
                std::size_t i = 1;
                if (i < l.size() && (l[i] == '+' || l[i] == '-'))
                    ++i;
                const std::size_t digits = i;
                while (i < l.size() && IsAsciiDigit(l[i]))
                    ++i;
                if (i > digits && i < l.size() && l[i] == '.')
                    return kNcSiebMeyer3000;
            }
        }
        // Plain coordinates without any special mark count as Excellon.
        for (const std::string& l : lines)
            if (XNumber(l))
                return ExcellonByMCodes(held);
        if (m_verbose)
            Box("Unable to determine drill file format.");
        // Last resort: a G01 at the start of a line shows a drilling program even though no line
        // begins with a coordinate.
        if (g01)
            return ExcellonByMCodes(held);
        return 0;
    }

    // What the file states before its first coordinate: INCH or METRIC lines (with LZ or TZ and
    // explicit digits), M71 and M72 (also with LZ or TZ), ICI, and the format comments that CAD
    // programs write. A leading "%" and the "%" that ends an M48 header do not end the scan: some
    // programs put the units after them.
    void ReadHeader(const std::vector<std::string>& lines)
    {
        const int d = m_f.dialect;
        if (d == kNcSiebMeyer1000 || d == kNcSiebMeyer3000) {
            // These dialects have no units line here: they count as metric, and Analyse works out
            // digits, zeros and mode from the data.
            m_metric = 1;
            return;
        }
        if (d != kNcExcellon && d != kNcExcellon2)
            return;
        bool unitsLine = false, mCodeUnits = false, commentDigits = false;
        int mCodeMetric = 0;
        bool mCodeZerosKnown = false, mCodeTz = false;
        for (const std::string& l : lines) {
            const std::string u = Upper(l);
            if (!u.empty() && (u[0] == 'X' || u[0] == 'Y'))
                break;  // the program's data begins
            if (!u.empty() && u[0] == ';') {
                int m = 0, n = 0;
                // The first usable format comment counts. Its digits are kept apart from
                // m_digitsKnown until the scan ends, so that a units line further down with
                // explicit digits can still replace them.
                if (FormatComment(u, m, n) && !m_digitsKnown && !commentDigits) {
                    tagFILEFORMAT probe = m_f;
                    Found found;
                    if (TakeDigits(m, n, l, probe, found)) {
                        m_f.integerDigits = probe.integerDigits, m_f.decimalDigits = probe.decimalDigits;
                        commentDigits = true;
                    }
                }
                KiCadComment(u);
                continue;
            }
            const bool inch = StartsWith(u, "INCH"), metric = StartsWith(u, "METRIC");
            // Only the first units line counts. TZ says that trailing zeros are written, so the
            // leading ones are omitted, which m_tz records; LZ says the reverse and is stored as
            // kZeroTrailing.
            if ((inch || metric) && !unitsLine) {
                unitsLine = m_unitsKnown = true;
                m_metric = metric ? 1 : 0;
                if (Contains(u, "TZ"))
                    m_tz = true, m_zeros = kZeroNone, m_zerosKnown = true;
                else if (Contains(u, "LZ"))
                    m_tz = false, m_zeros = kZeroTrailing, m_zerosKnown = true;
                HeaderDigits(l, m_f, m_digitsKnown);
            }
            if (StartsWith(u, "M71") || StartsWith(u, "M72")) {
                // The first M71 or M72 is only noted here, because a units line may still follow
                // and takes precedence.
                if (!mCodeUnits) {
                    mCodeUnits = true;
                    mCodeMetric = StartsWith(u, "M71") ? 1 : 0;
                    if (Contains(u, ",TZ"))
                        mCodeZerosKnown = mCodeTz = true;
                    else if (Contains(u, ",LZ"))
                        mCodeZerosKnown = true, mCodeTz = false;
                }
            }
            // The first dialect wants the word at the start of the line, the other accepts it
            // anywhere. The last such line wins and also replaces a mode from a comment.
            if (d == kNcExcellon ? StartsWith(u, "ICI") : Contains(u, "ICI")) {
                if (Contains(u, "OFF"))
                    m_mode = kModeAbsolute, m_modeKnown = true;
                else if (Contains(u, "ON"))
                    m_mode = kModeIncremental, m_modeKnown = true;
            }
        }
        if (!unitsLine && mCodeUnits) {
            m_metric = mCodeMetric, m_unitsKnown = true;
            // Zeros from a comment stay in force; the M code fills them in only if they are still
            // open.
            if (mCodeZerosKnown && !m_zerosKnown) {
                m_tz = mCodeTz;
                m_zeros = mCodeTz ? kZeroNone : kZeroTrailing;
                m_zerosKnown = true;
            }
        }
        // Must come before the defaults below, which would otherwise overwrite the digits from the
        // comment.
        if (commentDigits)
            m_digitsKnown = true;
        // Stated units without stated digits: the Excellon defaults, inch 2.4 and metric 3.3.
        if (m_unitsKnown && !m_digitsKnown) {
            m_f.integerDigits = m_metric ? 3 : 2;
            m_f.decimalDigits = m_metric ? 3 : 4;
            m_digitsKnown = true;
            m_digitsDefaulted = true;
        }
    }

    // ";FILE_FORMAT=m:n" (Altium, Eagle), "; FORMAT={m:n/ ...}" (KiCad) and "; Format : m.n / ..."
    // (Xpedition): the digits they state; false for anything else or a malformed comment.
    static bool FormatComment(const std::string& u, int& m, int& n)
    {
        // Starts behind the ';'. The caller has checked that character, so the position is never
        // beyond the end, where substr would throw.
        std::size_t i = 1;
        auto blanks = [&] {
            while (i < u.size() && (u[i] == ' ' || u[i] == '\t'))
                ++i;
        };
        // Takes up to three digits; a fourth makes the comment malformed. At least one is needed.
        auto number = [&](int& out) {
            const std::size_t start = i;
            out = 0;
            while (i < u.size() && IsAsciiDigit(u[i]) && i - start < 3)
                out = out * 10 + (u[i++] - '0');
            return i > start && !(i < u.size() && IsAsciiDigit(u[i]));
        };
        blanks();
        if (StartsWith(std::string_view(u).substr(i), "FILE_FORMAT")) {
            i += 11;
            blanks();
            if (i >= u.size() || u[i] != '=')
                return false;
            ++i;
            blanks();
            if (!number(m))
                return false;
            blanks();
            if (i >= u.size() || u[i] != ':')
                return false;
            ++i;
            blanks();
            if (!number(n))
                return false;
            blanks();
            return i == u.size();
        }
        // Tested before the plain word, which this form also begins with; the plain form would
        // fail at the '=' and return false.
        if (StartsWith(std::string_view(u).substr(i), "FORMAT={")) {
            i += 8;
            if (!number(m) || i >= u.size() || u[i] != ':')
                return false;
            ++i;
            return number(n) && i < u.size() && u[i] == '/';
        }
        if (StartsWith(std::string_view(u).substr(i), "FORMAT")) {
            i += 6;
            blanks();
            if (i >= u.size() || u[i] != ':')
                return false;
            ++i;
            blanks();
            if (!number(m) || i >= u.size() || u[i] != '.')
                return false;
            ++i;
            return number(n) && (i == u.size() || u[i] == ' ' || u[i] == '/');
        }
        return false;
    }

    // KiCad's "; FORMAT={m:n/ absolute / inch / suppress leading zeros}": units, mode and zeros.
    void KiCadComment(const std::string& u)
    {
        // The text must be closed by a brace on the same line. Mode and zeros are taken only while
        // still open, so an earlier statement in the file stands.
        const std::size_t at = u.find("FORMAT={");
        if (at == std::string::npos || u.find('}', at) == std::string::npos)
            return;
        const std::string body = u.substr(at, u.find('}', at) - at);
        if (!m_modeKnown && Contains(body, "ABSOLUTE"))
            m_mode = kModeAbsolute, m_modeKnown = true;
        else if (!m_modeKnown && Contains(body, "INCREMENTAL"))
            m_mode = kModeIncremental, m_modeKnown = true;
        if (!m_zerosKnown) {
            // Omitted leading zeros are the same case as TZ in a units line, omitted trailing
            // zeros the same as LZ. "KEEP ZEROS" means full-width numbers.
            if (Contains(body, "SUPPRESS LEADING"))
                m_tz = true, m_zeros = kZeroNone, m_zerosKnown = true;
            else if (Contains(body, "SUPPRESS TRAILING"))
                m_tz = false, m_zeros = kZeroTrailing, m_zerosKnown = true;
            else if (Contains(body, "KEEP ZEROS"))
                m_tz = false, m_zeros = kZeroNone, m_zerosKnown = true;
        }
    }

    // Reads every line of the file again; false (with the box) when it cannot.
    bool ReadAll(const std::function<void(const std::string&)>& each)
    {
        // A fresh source starts at the beginning again. The opener must therefore be callable
        // several times, and each call has to give the file from its first byte.
        std::unique_ptr<IByteSource> src = m_open ? m_open() : nullptr;
        if (!src) {
            Box("Can't open " + m_name);
            return false;
        }
        CSniffLines lines(*src, m_f.characterSet);
        if (!lines.ReadFirstBlock()) {
            Box("Can't read file " + m_name);
            return false;
        }
        // Refers to the reader's own buffer, so it is used only before the first ReadLine, which
        // may remove text from it.
        const std::string& t = lines.Text();
        const std::size_t crlf = t.find("\r\n");
        if (crlf != std::string::npos)
            lines.SetTerminator('\r', 2);
        else if (t.find('\n') != std::string::npos)
            lines.SetTerminator('\n', 1);
        else if (t.find('\r') != std::string::npos)
            lines.SetTerminator('\r', 1);
        else {
            Box("Can't find valid line terminators in \"" + m_name + "\".");
            return false;
        }
        std::string line;
        while (lines.ReadLine(line))
            each(line);
        return true;
    }

    // Fills in what the header left open, in the order zeros, digits, mode. The mode test turns
    // texts into values and so needs the first two. For the two metric dialects all three are
    // worked out anew. If the file cannot be read or has no coordinates, the members stay as they
    // were.
    void Analyse()
    {
        const bool sieb = m_f.dialect == kNcSiebMeyer1000 || m_f.dialect == kNcSiebMeyer3000;
        if (!sieb && m_zerosKnown && m_digitsKnown && m_modeKnown)
            return;
        m_f.decimalPoint = false;
        std::vector<DrillText> texts;
        const bool read = ReadAll([&](const std::string& line) {
            // The callback cannot end the reading, so lines beyond the limit are read and ignored.
            if (texts.size() >= kSniffMaxDrillSamples)
                return;
            DrillText d{Word(line, 'X'), Word(line, 'Y')};
            if (line.find('X') != std::string::npos || line.find('Y') != std::string::npos)
                texts.push_back(std::move(d));
        });
        if (!read || texts.empty())
            return;
        std::size_t xCount = 0, yCount = 0;
        for (const DrillText& d : texts)
            xCount += !d.x.empty(), yCount += !d.y.empty();

        // Zero suppression.
        int zeros = m_zerosKnown ? (m_tz ? kZeroLeading : m_zeros) : kZeroNone;
        if (sieb || !m_zerosKnown) {
            // Only lines with both words are counted here. With more than half of their numbers
            // carrying a point, the points settle the scale and no zeros are taken as omitted.
            const std::size_t pairs = std::min(xCount, yCount);
            std::size_t withPoint = 0, seen = 0, all = 0;
            for (const DrillText& d : texts) {
                if (seen >= pairs)
                    break;
                if (d.x.empty() || d.y.empty())
                    continue;
                ++seen;
                all += 2;
                withPoint += (d.x.find('.') != std::string::npos) + (d.y.find('.') != std::string::npos);
            }
            if (all > 0 && withPoint * 2 > all) {
                m_f.decimalPoint = true;
                zeros = kZeroNone;
            } else {
                // Numbers of one length on each axis mean that zeros are written out on both
                // sides. Coordinates of zero are left out, since a short "0" would spoil the
                // match.
                auto sameLength = [&](bool x) {
                    std::size_t len = 0;
                    for (const DrillText& d : texts) {
                        const std::string& t = x ? d.x : d.y;
                        if (t.empty() || !NonZero(t))
                            continue;
                        if (len == 0)
                            len = CountDigits(t);
                        else if (CountDigits(t) != len)
                            return false;
                    }
                    return true;
                };
                auto any = [&](auto test) {
                    for (const DrillText& d : texts)
                        for (const std::string* t : {&d.x, &d.y})
                            if (t->size() > 1 && NonZero(*t) && test(*t))
                                return true;
                    return false;
                };
                // The order of the tests matters. If "0125" and "1250" both occur, the lengths
                // agree and nothing is omitted. With "0125" and "35" the lengths differ, and the
                // leading zero shows that trailing zeros are omitted. Only without such a number
                // does a zero at the end speak for omitted leading zeros.
                if (sameLength(true) && sameLength(false))
                    zeros = kZeroNone;
                else if (any([](const std::string& t) {
                             const std::size_t s = (t[0] == '+' || t[0] == '-') ? 1 : 0;
                             return s < t.size() && t[s] == '0';
                         }))
                    zeros = kZeroTrailing;
                else if (any([](const std::string& t) { return t.back() == '0'; }))
                    zeros = kZeroLeading;
                else
                    zeros = kZeroTrailing;
            }
            // m_tz would outrank m_zeros in Extents and Run, so it is cleared and the estimate
            // stands in m_zeros alone.
            m_tz = false;
            m_zeros = zeros;
        }

        // Digits. Defaults that stand for digits the file does not state give way when every
        // number keeps all its zeros and is wider than they are.
        std::size_t widest = 0;
        for (const DrillText& d : texts)
            widest = std::max({widest, CountDigits(d.x), CountDigits(d.y)});
        // For example, the metric default 3.3 covers 6 characters; if the numbers are all 7 wide,
        // the digits are estimated after all.
        const bool defaultsTooNarrow = m_digitsDefaulted && !m_f.decimalPoint && zeros == kZeroNone &&
            widest > static_cast<std::size_t>(m_f.integerDigits + m_f.decimalDigits);
        if (sieb || !m_digitsKnown || defaultsTooNarrow) {
            int m = 0, n = 0;
            if (m_f.decimalPoint) {
                for (const DrillText& d : texts)
                    for (const std::string* t : {&d.x, &d.y}) {
                        std::size_t i = 0;
                        while (i < t->size() && (IsAsciiDigit((*t)[i]) || (*t)[i] == '+' || (*t)[i] == '-'))
                            ++i;
                        m = std::max(m, static_cast<int>(i));
                        const std::size_t dot = t->find('.');
                        if (dot != std::string::npos)
                            n = std::max(n, static_cast<int>(t->size() - dot - 1));
                    }
            } else {
                std::size_t longest = 0;
                for (const DrillText& d : texts)
                    longest = std::max({longest, CountDigits(d.x), CountDigits(d.y)});
                // Eighteen decimal digits fit into long long, nineteen may not.
                longest = std::min<std::size_t>(longest, 18);
                long long minX = LLONG_MAX, maxX = LLONG_MIN, minY = LLONG_MAX, maxY = LLONG_MIN;
                for (const DrillText& d : texts)
                    for (int axis = 0; axis < 2; ++axis) {
                        std::string t = axis == 0 ? d.x : d.y;
                        if (t.empty())
                            continue;
                        if (t[0] == '+' || t[0] == '-')
                            t.erase(0, 1);
                        // Brings numbers with omitted trailing zeros to one scale before they are
                        // compared. With leading zeros omitted the value is already right, as its
                        // last digit has a fixed place.
                        if (zeros == kZeroTrailing && t.size() < longest)
                            t.append(longest - t.size(), '0');
                        long long v = 0;
                        for (char c : t.substr(0, 18))
                            if (IsAsciiDigit(c))
                                v = v * 10 + (c - '0');
                        long long& lo = axis == 0 ? minX : minY;
                        long long& hi = axis == 0 ? maxX : maxY;
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                // An axis without any number still has its starting limits, with the maximum below
                // the minimum, and gets the range 0.
                double rx = maxX >= minX ? static_cast<double>(maxX - minX) : 0;
                double ry = maxY >= minY ? static_cast<double>(maxY - minY) : 0;
                const double board = static_cast<double>(BoardSize(m_f)) / (m_metric ? kDbUnitsPerMm : kDbUnitsPerInch);
                // Moves the point left until at least one axis fits the board. With a longest of
                // 6, ranges of 120000 and 80000 and a board of 25 inches, 3 steps leave 120 by 80
                // and the fourth 12 by 8, so n is 4, m is 2 and the format 2.4.
                int dd = 0;
                while (dd < 18 && rx > board && ry > board)
                    ++dd, rx /= 10, ry /= 10;
                n = dd;
                m = std::max(static_cast<int>(longest) - dd, 2);
            }
            if (sieb && m < 4)
                m = 3;
            // Marks the digits as an estimate from the size of the data. Digits read off written
            // points do not get the flag.
            if (!sieb && !m_f.decimalPoint)
                m_f.SetFlag(kFmtDigitsGuessed, true);
            m_f.integerDigits = std::clamp(m, 0, kMaxFormatDigits);
            m_f.decimalDigits = std::clamp(n, 0, kMaxFormatDigits);
            m_digitsKnown = true;
        }

        // Mode.
        if (sieb || !m_modeKnown) {
            // Skewness taken about zero, not about the mean. Many small steps with a few long ones
            // give a high value: 49 zeros and a single 10 give about 6.9. Fewer than three values
            // or only zeros give 0, which also avoids a division by zero.
            auto skew = [&](bool x) {
                std::vector<double> v;
                for (const DrillText& d : texts) {
                    const std::string& t = x ? d.x : d.y;
                    if (!t.empty())
                        v.push_back(DrillValue(t, m_f, zeros));
                }
                const double n = static_cast<double>(v.size());
                if (v.size() < 3)
                    return 0.0;
                double s2 = 0, s3 = 0;
                for (double a : v)
                    s2 += a * a, s3 += a * a * a;
                s2 /= (n - 1);
                if (s2 == 0)
                    return 0.0;
                return s3 / (n * s2 * std::sqrt(s2));
            };
            // The same words on two lines running are typical of equal steps in a row; with
            // positions they would mean the same hole twice.
            long long repeats = 0;
            for (std::size_t i = 1; i < texts.size(); ++i)
                if (texts[i].x == texts[i - 1].x && texts[i].y == texts[i - 1].y)
                    ++repeats;
            const long long pairs = static_cast<long long>(texts.size());
            const long long p = pairs > 3 ? repeats * 100 / pairs : 0;
            // Both signs are needed for incremental: a skewness above 5 on one axis and more than
            // 10 percent repeats. With 3 samples or fewer the share is set to 0, so the result is
            // absolute.
            m_mode = ((skew(true) > 5 || skew(false) > 5) && p > 10) ? kModeIncremental : kModeAbsolute;
            m_modeKnown = true;
        }
    }

    // Goes over the whole file again, because the samples of Analyse are limited in number and
    // that step may have been skipped. It relies on digits, zeros and mode being settled.
    void Extents()
    {
        const int zeros = m_tz ? kZeroLeading : m_zeros;
        double minX = 100, maxX = -100, minY = 100, maxY = -100;
        double x = 0, y = 0;
        const bool incremental = m_modeKnown && m_mode == kModeIncremental;
        ReadAll([&](const std::string& line) {
            const std::string tx = Word(line, 'X'), ty = Word(line, 'Y');
            if (!tx.empty()) {
                const double v = DrillValue(tx, m_f, zeros);
                // Steps are added to the position so far. A line without an X or Y word leaves
                // that axis where it was.
                x = incremental ? x + v : v;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
            if (!ty.empty()) {
                const double v = DrillValue(ty, m_f, zeros);
                y = incremental ? y + v : v;
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        });
        // Limits are gathered in the file's units and converted once at the end.
        auto db = [&](double v) { return ToDbUnits(v, m_metric != 0, kUnitMillimetre); };
        m_f.fileExtents = {db(minX), db(maxX), db(minY), db(maxY)};
    }

    // The references point to the caller's objects, so this one must not outlive the call that
    // made it.
    const SniffOpener& m_open;
    const std::string& m_name;
    bool m_verbose;
    tagFILEFORMAT& m_f;
    int m_metric = 0;
    bool m_unitsKnown = false;
    // True when leading zeros are omitted, as TZ in the header says. It takes precedence over
    // m_zeros, which is then kZeroNone.
    bool m_tz = false;
    int m_zeros = kZeroNone;
    bool m_zerosKnown = false;
    bool m_digitsKnown = false;
    bool m_digitsDefaulted = false;  // the Excellon defaults for stated units, not stated digits
    int m_mode = kModeAbsolute;
    bool m_modeKnown = false;
};

}  // namespace

// Returns null when the source cannot be opened, gives no text or has no line end. The opener is
// called once for the first look and, for a drill file, again for each further pass.
std::unique_ptr<tagFILEFORMAT> SniffFormat(const SniffOpener& open, const std::string& name, int kind, bool verbose,
                                           const tagFILEFORMAT* base)
{
    const tagFILEFORMAT& start = base ? *base : EnvFormats().Input(kind == kFormatKindDrill ? 1 : 0);
    auto f = std::make_unique<tagFILEFORMAT>(start);
    std::unique_ptr<IByteSource> src = open ? open() : nullptr;
    if (!src) {
        if (verbose)
            Box("Can't open " + name);
        return nullptr;
    }
    CSniffLines reader(*src, f->characterSet);
    if (!reader.ReadFirstBlock()) {
        if (verbose)
            Box("Can't read file " + name);
        return nullptr;
    }
    const std::string& text = reader.Text();
    const bool hasCr = text.find('\r') != std::string::npos, hasLf = text.find('\n') != std::string::npos;
    if (text.find("\r\n") != std::string::npos)
        reader.SetTerminator('\r', 2);
    else if (hasCr && hasLf)
        reader.SetTerminator(text.find('\r') < text.find('\n') ? '\r' : '\n', 2);
    else if (hasCr || hasLf)
        reader.SetTerminator(hasCr ? '\r' : '\n', 1);
    else if (text.find('*') != std::string::npos)
        reader.SetTerminator('*', 1);
    else {
        Box("Can't find valid line terminators in file \"" + name + "\".");
        return nullptr;
    }
    // A copy, because reading a line may erase text from the buffer that `text` refers to.
    const std::string gerberText = text;  // the line reader moves on from here
    std::string first;
    reader.ReadLine(first);
    // Only a whole line equal to one of these turns the kind to drill, whatever the caller asked
    // for. There is no way back: a caller's drill kind stays even if none matches.
    for (const char* drill : {"M48", "%%1000", "%%1002", "%%3000", "%%5000", "%"})
        if (EqualNoCase(first, drill))
            kind = kFormatKindDrill;
    if (kind == kFormatKindDrill) {
        // The line reader starts again from the first line.
        std::unique_ptr<IByteSource> again = open();
        if (!again) {
            if (verbose)
                Box("Can't open " + name);
            return nullptr;
        }
        CSniffLines lines(*again, f->characterSet);
        lines.ReadFirstBlock();
        if (text.find("\r\n") != std::string::npos)
            lines.SetTerminator('\r', 2);
        else if (hasCr && hasLf)
            lines.SetTerminator(text.find('\r') < text.find('\n') ? '\r' : '\n', 2);
        else if (hasCr || hasLf)
            lines.SetTerminator(hasCr ? '\r' : '\n', 1);
        else
            lines.SetTerminator('*', 1);
        CDrillSniff drill(open, name, verbose, *f);
        drill.Run(lines);
    } else {
        *f = start;
        // Gets the first block whole, including the line that was read above for the test.
        GerberPath(gerberText, verbose, *f);
    }
    return f;
}

std::unique_ptr<tagFILEFORMAT> SniffFileFormat(const std::string& path, int kind, bool verbose,
                                               const tagFILEFORMAT* base)
{
    // The path is captured by value, and each call opens the file anew, as the repeated passes
    // need.
    return SniffFormat([path]() -> std::unique_ptr<IByteSource> { return CFileByteSource::Open(path); }, path, kind,
                       verbose, base);
}

// Runs the whole estimate but uses only the dialect. A file that cannot be read gives false
// without telling the reason.
bool IsRs274xFile(const std::string& path)
{
    const auto f = SniffFileFormat(path, kFormatKindGerber, false, nullptr);
    return f && f->dialect == kDialectRS274X;
}
