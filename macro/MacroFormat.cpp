/*
 * Turns format strings into literal pieces and conversions, then uses them either to print values
 * or to scan them from a character source. Parse serves both directions and enforces the limits,
 * so the printing and scanning code can rely on a bounded, well-formed tagFORMAT. FormatValues
 * walks pieces and conversions in turn and passes numbers to snprintf with a rebuilt format, while
 * texts are padded by hand. ScanValues walks the same structure over an IScanSource, reading one
 * character ahead and putting it back when it does not belong to the current item.
 */
#include "macro/MacroFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Returns false in every case, so a bool parser can report and leave in one statement. A null
// error pointer just drops the reason.
bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// Reads flags, width and precision after a "%"; length modifiers (h, l, L, q, I, j, z, t) are
// passed over. Returns false when a bound is broken.
bool ReadConversion(std::string_view f, size_t& i, tagCONVERSION& conv, std::string* error)
{
    // strchr also finds the terminating null of its list, so a null character in the format has to
    // be excluded first. Flags after the fifth are consumed but not kept, which bounds the format
    // Print builds.
    while (i < f.size() && f[i] != 0 && std::strchr("-+ 0#", f[i])) {
        if (conv.flags.size() < 5)
            conv.flags += f[i];
        ++i;
    }
    if (i < f.size() && f[i] == '*')
        return Fail(error, "\"*\" is not allowed in a format");
    // Reads digits into out and returns false as soon as the value passes the limit, so v cannot
    // overflow however many digits follow. Without digits, out keeps its value, which is how an
    // absent width stays -1.
    auto number = [&](int limit, int& out) {
        int v = 0;
        bool any = false;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
            v = v * 10 + (f[i] - '0');
            any = true;
            if (v > limit)
                return false;
            ++i;
        }
        if (any)
            out = v;
        return true;
    };
    if (!number(kMaxFormatWidth, conv.width))
        return Fail(error, "Format width beyond 512");
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (i < f.size() && f[i] == '*')
            return Fail(error, "\"*\" is not allowed in a format");
        // A point without digits means precision 0, as in "%.f". Without a point the precision
        // stays -1 and Print leaves it out.
        conv.precision = 0;
        if (!number(kMaxFormatPrecision, conv.precision))
            return Fail(error, "Format precision beyond 64");
    }
    while (i < f.size() && f[i] != 0 && std::strchr("hlLqjzt", f[i]))
        ++i;
    return true;
}

// Walks the format once, collecting literal text in piece until a conversion closes it. On any
// error the result is empty, never a partly parsed format.
std::optional<tagFORMAT> Parse(std::string_view f, bool read, std::string* error)
{
    if (f.size() > kMaxFormatLength) {
        Fail(error, "Format longer than 255 characters");
        return std::nullopt;
    }
    tagFORMAT out;
    std::string piece;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            piece += f[i];
            continue;
        }
        // "%%" becomes a plain percent sign inside the current piece, so it neither counts as a
        // conversion nor starts a new piece.
        if (i + 1 < f.size() && f[i + 1] == '%') {
            piece += '%';
            ++i;
            continue;
        }
        ++i;
        tagCONVERSION conv;
        // A read conversion takes only a width and length modifiers. Flags and a precision are not
        // recognised here, so reading with "%5.2f" stops at the point as an invalid conversion.
        if (read) {
            if (i < f.size() && f[i] == '*') {
                Fail(error, "\"*\" is not allowed in a format");
                return std::nullopt;
            }
            int w = -1;
            int v = 0;
            bool any = false;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
                v = v * 10 + (f[i] - '0');
                any = true;
                if (v > kMaxFormatWidth) {
                    Fail(error, "Format width beyond 512");
                    return std::nullopt;
                }
                ++i;
            }
            if (any)
                w = v;
            while (i < f.size() && f[i] != 0 && std::strchr("hlLqjzt", f[i]))
                ++i;
            conv.width = w;
        } else if (!ReadConversion(f, i, conv, error)) {
            return std::nullopt;
        }
        if (i >= f.size()) {
            Fail(error, "Format ends inside a conversion");
            return std::nullopt;
        }
        const char c = f[i];
        // Several letters are folded into one, so later code meets few cases. Since "n" becomes
        // "f", snprintf never gets a "%n", which would write through a pointer. "I" counts as a
        // conversion letter here, not as a length modifier.
        if (c == 'F' || c == 'f' || c == 'n') {
            conv.conversion = 'f';
            conv.kind = FormatKind::Real;
        } else if (c == 'I' || c == 'd' || c == 'i') {
            conv.conversion = read && c == 'i' ? 'i' : 'd';
            conv.kind = FormatKind::Integer;
        } else if (c == 'x' || c == 'X') {
            conv.conversion = c;
            conv.kind = FormatKind::Integer;
        } else if (c == 'S' || c == 's') {
            conv.conversion = 's';
            conv.kind = FormatKind::Text;
        } else if (read && c == '[') {
            conv.conversion = '[';
            conv.kind = FormatKind::Text;
            size_t j = i + 1;
            if (j < f.size() && f[j] == '^')
                ++j;
            // A "]" directly after "[" or "[^" belongs to the set instead of closing it: "%[]ab]"
            // yields the set "]ab". This also means that an accepted set is never empty.
            if (j < f.size() && f[j] == ']')
                ++j;
            while (j < f.size() && f[j] != ']')
                ++j;
            if (j >= f.size()) {
                Fail(error, "Scan set without its closing bracket");
                return std::nullopt;
            }
            conv.scanSet = std::string(f.substr(i + 1, j - i - 1));
            // Leaves i on the closing bracket; the loop's own increment then steps past it, as it
            // does for the one-letter conversions.
            i = j;
        } else {
            Fail(error, std::string("Invalid format conversion: ") + c);
            return std::nullopt;
        }
        if (static_cast<int>(out.conversions.size()) >= kMaxConversions) {
            Fail(error, "More than 22 conversions in a format");
            return std::nullopt;
        }
        // The text before a conversion is stored even when empty, and the last piece is added
        // after the loop. So "a%d%sb" gives the pieces "a", "" and "b" for two conversions, and
        // FormatValues may use index k + 1 unchecked.
        out.pieces.push_back(piece);
        piece.clear();
        out.conversions.push_back(conv);
    }
    out.pieces.push_back(piece);
    return out;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives 0. Values from 9.2e18 on,
// a little inside the 64-bit range, go straight to the limit, because casting a double that does
// not fit is undefined.
std::int64_t RoundToInt(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// One conversion through the C printer, with a format we built and bounded ourselves.
template <class T>
std::string Print(const tagCONVERSION& s, const char* length, char conversion, T value)
{
    // Rebuilds the format from parsed parts, for example "%-8.3f" or "%5lld". The type of value
    // must match length and conversion: long long with "ll", double with an empty length.
    std::string f = "%" + s.flags;
    if (s.width >= 0)
        f += std::to_string(s.width);
    if (s.precision >= 0)
        f += "." + std::to_string(s.precision);
    f += length;
    f += conversion;
    char buf[1024];
    const int n = std::snprintf(buf, sizeof buf, f.c_str(), value);
    if (n < 0)
        return {};
    // snprintf returns the length the full text would have had, so it is cut to what the buffer
    // can hold before it is used as a size.
    return std::string(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Cuts to the precision first and pads afterwards, counting bytes. With "%-5.2s", "abc" becomes
// "ab" and then "ab" plus three spaces. Of the flags only "-" has an effect here.
std::string PrintText(const tagCONVERSION& s, const std::string& text)
{
    std::string t = text;
    if (s.precision >= 0 && static_cast<size_t>(s.precision) < t.size())
        t.resize(static_cast<size_t>(s.precision));
    if (s.width > 0 && static_cast<size_t>(s.width) > t.size()) {
        const std::string pad(static_cast<size_t>(s.width) - t.size(), ' ');
        t = s.flags.find('-') != std::string::npos ? t + pad : pad + t;
    }
    return t;
}

}  // namespace

std::optional<tagFORMAT> ParseWriteFormat(std::string_view format, std::string* error)
{
    return Parse(format, false, error);
}

std::optional<tagFORMAT> ParseReadFormat(std::string_view format, std::string* error)
{
    return Parse(format, true, error);
}

std::string FormatValues(const tagFORMAT& format, const std::vector<tagFORMATVALUE>& values)
{
    std::string out = format.pieces.empty() ? std::string() : format.pieces[0];
    for (size_t k = 0; k < format.conversions.size(); ++k) {
        const tagCONVERSION& s = format.conversions[k];
        // A conversion without a value prints nothing, yet the literal text around it stays.
        // Surplus values are ignored.
        if (k < values.size()) {
            const tagFORMATVALUE& v = values[k];
            const bool integerConversion = s.conversion == 'd' || s.conversion == 'x' || s.conversion == 'X';
            switch (v.kind) {
            case FormatKind::Text:
                out += PrintText(s, v.text);
                break;
            case FormatKind::Real:
                if (integerConversion)
                    out += Print(s, "ll", s.conversion, static_cast<long long>(RoundToInt(v.real)));
                else
                    out += Print(s, "", 'f', v.real);
                break;
            case FormatKind::Integer:
                out += Print(s, "ll", integerConversion ? s.conversion : 'd', static_cast<long long>(v.integer));
                break;
            }
        }
        out += format.pieces[k + 1];
        // Checked after each conversion, so the text can pass the limit by only one conversion and
        // one piece before it is cut back.
        if (out.size() > kMaxWriteLength) {
            out.resize(kMaxWriteLength);
            break;
        }
    }
    return out;
}

// The cast to unsigned char keeps byte 0xFF apart from EOF, which is negative.
int CStringScanSource::Get() { return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos++]) : EOF; }

// Only steps the position back and does not look at which character it is given, so c must be the
// one Get returned last. EOF moved nothing and therefore undoes nothing.
void CStringScanSource::Unget(int c)
{
    if (c != EOF && m_pos > 0)
        --m_pos;
}

int CStreamScanSource::Get() { return std::fgetc(m_stream); }

// The C library guarantees room for just one pushed-back character. The scanner keeps to that by
// calling Get again before its next Unget.
void CStreamScanSource::Unget(int c)
{
    if (c != EOF)
        std::ungetc(c, m_stream);
}

namespace {

int SkipSpace(IScanSource& src)
{
    int c = src.Get();
    while (c != EOF && IsSpace(c))
        c = src.Get();
    return c;
}

bool InSet(const std::string& set, int c)
{
    size_t i = 0;
    bool negate = false;
    // Only a leading "^" inverts the set; further on it is an ordinary member.
    if (i < set.size() && set[i] == '^') {
        negate = true;
        ++i;
    }
    bool found = false;
    for (size_t j = i; j < set.size(); ++j) {
        if (j + 2 < set.size() && set[j + 1] == '-' && j != i) {
            if (c >= static_cast<unsigned char>(set[j]) && c <= static_cast<unsigned char>(set[j + 2]))
                found = true;
            j += 2;
            continue;
        }
        if (static_cast<unsigned char>(set[j]) == c)
            found = true;
    }
    return found != negate;
}

// Collects the characters of a number; false when none.
bool ScanNumberText(IScanSource& src, int first, size_t limit, bool real, int base, std::string& text)
{
    int c = first;
    // Adds the current character and fetches the next. When the width is used up, c becomes EOF
    // without a read, so the loops below end and the final Unget has nothing to return.
    auto take = [&]() {
        text += static_cast<char>(c);
        c = text.size() < limit ? src.Get() : EOF;
    };
    if (c == '+' || c == '-')
        take();
    // Base 0 picks the base from the prefix: "0x1F" is read as hexadecimal, "017" as octal and
    // "17" as decimal. With base 16 the "0x" is optional. The prefix stays in the text for
    // ScanValues to interpret.
    if (base == 16 || base == 0) {
        if (c == '0') {
            take();
            if (c == 'x' || c == 'X') {
                base = 16;
                take();
            } else if (base == 0) {
                base = 8;
            }
        } else if (base == 0) {
            base = 10;
        }
    }
    auto digit = [&](int ch) {
        if (base == 16)
            return std::isxdigit(ch) != 0;
        if (base == 8)
            return ch >= '0' && ch <= '7';
        return ch >= '0' && ch <= '9';
    };
    while (c != EOF && digit(c))
        take();
    if (real) {
        if (c == '.') {
            take();
            while (c != EOF && c >= '0' && c <= '9')
                take();
        }
        if (c == 'e' || c == 'E') {
            take();
            if (c == '+' || c == '-')
                take();
            while (c != EOF && c >= '0' && c <= '9')
                take();
        }
    }
    src.Unget(c);
    return text.find_first_of("0123456789abcdefABCDEF") != std::string::npos;
}

}  // namespace

int ScanValues(const tagFORMAT& format, IScanSource& src, std::vector<tagFORMATVALUE>& values)
{
    values.assign(format.conversions.size(), tagFORMATVALUE());
    int assigned = 0;
    bool anyInput = false;
    // Matches one literal piece and returns 1 when it matched, 0 on a different character and -1
    // at the end of input. White space in the format matches any run of white space, including
    // none.
    auto literal = [&](const std::string& piece) {
        for (char p : piece) {
            if (IsSpace(static_cast<unsigned char>(p))) {
                src.Unget(SkipSpace(src));
                continue;
            }
            const int c = src.Get();
            if (c == EOF)
                return -1;
            anyInput = true;
            if (c != static_cast<unsigned char>(p)) {
                src.Unget(c);
                return 0;
            }
        }
        return 1;
    };
    for (size_t k = 0; k < format.conversions.size(); ++k) {
        const int lit = literal(format.pieces[k]);
        if (lit <= 0)
            return lit < 0 && assigned == 0 && !anyInput ? -1 : assigned;
        const tagCONVERSION& s = format.conversions[k];
        // A width of 0 counts as no width, so the general limit applies.
        const size_t limit = s.width > 0 ? static_cast<size_t>(s.width) : kMaxScannedText;
        tagFORMATVALUE& v = values[k];
        v.kind = s.kind;
        // Unlike the other conversions, a scan set does not skip leading white space, since blanks
        // may belong to the set.
        if (s.conversion == '[') {
            std::string text;
            int c = src.Get();
            while (c != EOF && text.size() < limit && InSet(s.scanSet, c)) {
                text += static_cast<char>(c);
                c = text.size() < limit ? src.Get() : EOF;
            }
            if (text.size() < limit || c != EOF)
                src.Unget(c);
            if (text.empty())
                return c == EOF && assigned == 0 && !anyInput ? -1 : assigned;
            anyInput = true;
            v.text = std::move(text);
        } else {
            int c = SkipSpace(src);
            if (c == EOF)
                return assigned == 0 ? -1 : assigned;
            anyInput = true;
            if (s.conversion == 's') {
                std::string text;
                while (c != EOF && !IsSpace(c) && text.size() < limit) {
                    text += static_cast<char>(c);
                    c = text.size() < limit ? src.Get() : EOF;
                }
                src.Unget(c);
                v.text = std::move(text);
            } else {
                std::string text;
                const bool real = s.kind == FormatKind::Real;
                // Only "i" leaves the base to the prefix; "d" stops at the "x" of "0x1F" and reads
                // 0.
                const int base = s.conversion == 'i' ? 0 : (s.conversion == 'x' || s.conversion == 'X') ? 16 : 10;
                if (!ScanNumberText(src, c, limit, real, base, text))
                    return assigned;
                if (real) {
                    double d = 0.0;
                    const char* b = text.data();
                    const char* e = text.data() + text.size();
                    bool neg = false;
                    // from_chars accepts no leading "+", and no "-" for an unsigned target, so the
                    // sign is taken off here and applied afterwards.
                    if (b < e && (*b == '+' || *b == '-')) {
                        neg = *b == '-';
                        ++b;
                    }
                    auto r = std::from_chars(b, e, d, std::chars_format::general);
                    if (r.ec == std::errc::result_out_of_range)
                        d = std::numeric_limits<double>::infinity();
                    v.real = neg ? -d : d;
                } else {
                    const char* b = text.data();
                    const char* e = text.data() + text.size();
                    bool neg = false;
                    if (b < e && (*b == '+' || *b == '-')) {
                        neg = *b == '-';
                        ++b;
                    }
                    int bs = base;
                    // Repeats the base choice on the collected text and drops "0x", which
                    // from_chars does not accept. "0x1F" leaves "1F" in base 16, giving 31, and
                    // "017" in base 8 gives 15.
                    if (e - b >= 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X') && (base == 16 || base == 0)) {
                        b += 2;
                        bs = 16;
                    } else if (base == 0) {
                        bs = (e - b >= 2 && b[0] == '0') ? 8 : 10;
                    }
                    std::uint64_t u = 0;
                    auto r = std::from_chars(b, e, u, bs);
                    if (r.ec == std::errc::result_out_of_range)
                        u = std::numeric_limits<std::uint64_t>::max();
                    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
                    // The magnitude is read unsigned, so the smallest 64-bit value comes out
                    // exactly: its magnitude is one above kMax and maps to min(). Larger numbers
                    // stop at the nearest limit.
                    if (neg)
                        v.integer = u > kMax ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(u);
                    else
                        v.integer = u > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(u);
                }
            }
        }
        ++assigned;
    }
    // The text after the last conversion is consumed where it matches, but a mismatch does not
    // change the count.
    literal(format.pieces.back());
    return assigned;
}
