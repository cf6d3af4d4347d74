/*
 * Loads a job file into memory in one piece and turns it into lines, then into typed tokens.
 * OpenFile or LoadBuffer fills the buffer, ReadLine cuts the next useful line and puts the cursor
 * on it, and the getters move that cursor along, mostly through NextToken, so ReadLine has to come
 * first. NextToken judges a token's type from its characters and leaves the result in m_token,
 * which the getters convert and parse messages pass on. Sizes and integer coordinates go through
 * Scale, which depends on the units set beforehand. Messages go to the job manager if there is
 * one, otherwise to the callback.
 */
#include "libs/odb/OdbFileParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "libs/odb/OdbManager.h"
#include "platform/Paths.h"
#include "platform/archive/Archive.h"

namespace quenby {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// atoi's reading, bounded: the leading sign and digits; false when the value leaves int.
bool TextToInt(const std::string& t, long long& out)
{
    std::size_t i = 0;
    bool neg = false;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        neg = t[i++] == '-';
    long long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        // Checked at each digit, so a long run of digits cannot overflow v. INT_MAX + 1 passes
        // here because "-2147483648" is a valid int; the same digits without the minus are refused
        // after the sign is applied.
        if (v > (long long)INT_MAX + 1)
            return false;
    }
    v = neg ? -v : v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    out = v;
    return true;
}

// atof's reading: the longest decimal prefix; 0 when there is none.
double TextToDouble(const std::string& t)
{
    const char* b = t.data();
    const char* e = b + t.size();
    while (b < e && (*b == ' ' || *b == '\t'))
        ++b;
    // std::from_chars does not accept a leading '+', so it is stepped over by hand.
    if (b < e && *b == '+')
        ++b;
    double v = 0;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
        return (b < e && *b == '-') ? -HUGE_VAL : HUGE_VAL;
    if (r.ec != std::errc())
        return 0;
    return v;
}

std::string Format(const char* fmt, const std::string& a)
{
    std::string out;
    for (const char* p = fmt; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += a;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

bool RoundToInt(double v, int& out)
{
    // NaN would slip through both range comparisons below, and casting it to int is undefined.
    if (!std::isfinite(v))
        return false;
    // Adding the half before truncating works on both sides of zero: 2.5 becomes 3 and -2.5
    // becomes -3. The result stays a double until its range is checked.
    const double r = v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5);
    if (r > INT_MAX || r < INT_MIN)
        return false;
    out = (int)r;
    return true;
}

COdbFileParser::COdbFileParser(OdbParseErrorCallback callback) : m_callback(callback)
{
    if (!callback)
        ::LogAssume("LineParser", __LINE__);
    // Interned once, so ExpectLCURLY compares ids instead of text.
    m_lcurly = StringId("{");
    m_rcurly = StringId("}");
}

COdbFileParser::COdbFileParser(COdbManager* manager) : m_manager(manager)
{
    if (!manager)
        ::LogAssume("LineParser", __LINE__);
    m_lcurly = StringId("{");
    m_rcurly = StringId("}");
}

COdbFileParser::COdbFileParser(const COdbFileParser& o) : CoreBase(o) { *this = o; }

COdbFileParser& COdbFileParser::operator=(const COdbFileParser& o)
{
    if (this == &o)
        return *this;
    m_fileName = o.m_fileName;
    m_lineStart = o.m_lineStart;
    m_buffer = o.m_buffer;
    m_pos = o.m_pos;
    m_end = o.m_end;
    m_token = o.m_token;
    m_line = o.m_line;
    m_units = o.m_units;
    m_manager = o.m_manager;
    m_callback = o.m_callback;
    // The cursors point into the copy's own buffer.
    auto rebase = [&](const char* p) -> const char* {
        // A cursor is carried over as its offset from the start of the source buffer, so m_buffer
        // must be copied before this runs and the cursor must point into that buffer.
        if (!p || o.m_buffer.empty())
            return nullptr;
        return m_buffer.data() + (p - o.m_buffer.data());
    };
    m_cursor = rebase(o.m_cursor);
    m_lastToken = rebase(o.m_lastToken);
    m_commaMode = o.m_commaMode;
    m_lcurly = o.m_lcurly;
    m_rcurly = o.m_rcurly;
    m_tokenText = o.m_tokenText;
    m_overflow = o.m_overflow;
    return *this;
}

COdbFileParser::~COdbFileParser() = default;

// Units and comma mode are left as they are, so they carry over to the next file read with the
// same parser.
void COdbFileParser::ResetBuffer()
{
    m_buffer.clear();
    m_pos = m_end = m_lineStart = 0;
    m_cursor = m_lastToken = nullptr;
    m_line = 0;
}

void COdbFileParser::LoadBuffer(const char* name, std::string_view bytes)
{
    ResetBuffer();
    m_fileName = StringId(name ? name : "");
    m_buffer.assign(bytes.begin(), bytes.end());
    // The extra NUL lies outside m_end. It ends a last line that has no line break, which lets the
    // scanning loops stop on '\0' without checking bounds.
    m_buffer.push_back('\0');
    m_end = bytes.size();
}

// Tries the path as given, then the same path under the job folder ignoring case, then a ".z"
// companion. On failure the buffer is left empty, so a later ReadLine gives LS_EOF.
bool COdbFileParser::OpenFile(const char* path, bool reportMissing)
{
    ResetBuffer();
    if (!path) {
        ::LogAssume("LineParser", __LINE__);
        return false;
    }
    m_fileName = StringId(path);
    std::string real = path;
    if (!FileExists(real) && m_manager) {
        const std::string& job = m_manager->GetJobFolder();
        // The '/' test keeps a sibling folder from matching by prefix: with the job in /jobs/a,
        // the path /jobs/ab/matrix is not taken as lying inside it.
        if (real.size() > job.size() && real.compare(0, job.size(), job) == 0 && real[job.size()] == '/')
            if (auto found = FindPathNoCase(job, real.substr(job.size() + 1)))
                real = *found;
    }
    int fd = -1;
    // O_NONBLOCK keeps the open from hanging on a named pipe; the S_ISREG test below then turns
    // such a file away.
    if (FileExists(real))
        fd = open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A Unix-compressed companion is read in memory, never written beside the job.
        std::string z = real + ".z";
        if (!FileExists(z)) {
            std::string zz = std::string(path) + ".z";
            if (auto found = FindFileNoCase(FolderOf(zz), NameOf(zz)))
                z = *found;
        }
        if (!FileExists(z)) {
            if (reportMissing)
                ShowError(Format("'%s'. File not found.", path), false);
            return false;
        }
        std::string data;
        pxarchive::ArchiveResult r = pxarchive::ReadCompressedFile(z, MAX_FILE, data);
        if (!r.ok) {
            ShowError(r.reason, false);
            ShowError(Format("'%s'. Unable to un-compress file.", z), false);
            if (reportMissing)
                ShowError(Format("'%s'. File not found.", path), false);
            return false;
        }
        m_buffer.assign(data.begin(), data.end());
        m_buffer.push_back('\0');
        m_end = data.size();
    } else {
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (std::uint64_t)st.st_size > MAX_FILE) {
            close(fd);
            ShowError(Format("Error reading file '%s'.", path), false);
            return false;
        }
        const std::size_t size = (std::size_t)st.st_size;
        m_buffer.resize(size + 1);
        std::size_t got = 0;
        // read may deliver less than asked for, so it is repeated until the size from fstat is
        // reached. A return of 0 before that means the file has shrunk meanwhile, and the partial
        // content is dropped below rather than parsed.
        while (got < size) {
            const ssize_t n = read(fd, m_buffer.data() + got, size - got);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0) {
                close(fd);
                ResetBuffer();
                ShowError(Format("Error reading file '%s'.", path), false);
                return false;
            }
            if (n == 0)
                break;
            got += (std::size_t)n;
        }
        close(fd);
        m_buffer[got] = '\0';
        m_end = got;
        if (got < size) {
            ResetBuffer();
            ShowError(Format("Trouble reading file '%s'.", path), false);
            return false;
        }
    }
    m_pos = 0;
    if (m_manager && m_manager->HasStatus()) {
        const std::string p = path;
        m_manager->StatusText("Reading " + NameOf(FolderOf(p)) + "/" + NameOf(p));
        m_manager->StatusStep();
    }
    return true;
}

// Cuts lines in place by writing '\0' over their ends, so the buffer can be walked just once,
// forwards. Blank lines and lines starting with '#' are passed over, and what the getters see
// stops at the end of the current line.
LineStatus COdbFileParser::ReadLine()
{
    if (m_buffer.empty())
        return LS_EOF;
    char* buf = m_buffer.data();
    for (;;) {
        if (m_pos >= m_end) {
            // Puts the cursor on the closing NUL, so a getter called after the end finds an empty
            // line and not the previous one.
            m_cursor = buf + m_end;
            return LS_EOF;
        }
        m_lineStart = m_pos;
        std::size_t p = m_pos;
        while (p < m_end && buf[p] != '\n' && buf[p] != '\r' && buf[p] != '\0')
            ++p;
        if (p < m_end) {
            buf[p] = '\0';
            m_pos = p + 1;
            if (m_pos < m_end && buf[m_pos] == '\n')
                ++m_pos;
        } else {
            // A last line without its end is a line all the same.
            m_pos = m_end;
        }
        ++m_line;
        std::size_t q = m_lineStart;
        while (IsBlank(buf[q]))
            ++q;
        if (buf[q] == '\0' || buf[q] == '#')
            continue;
        m_cursor = buf + q;
        // The cursor stays on the '}', which is reported but not consumed.
        return buf[q] == '}' ? LS_CLOSE : LS_LINE;
    }
}

// Reads one token from the cursor and returns false if none is there. The type starts as Int and
// is changed by what turns up: "-12.5" becomes Double at the dot, "1.2.3" becomes Str at the
// second dot, and "1-2" is Str because the minus is not in front.
bool COdbFileParser::NextToken(pxdb::VARIABLE& token, bool fieldName, pxdb::VarType force, bool commaMode,
                               bool* sawEquals)
{
    const bool comma = commaMode || m_commaMode;
    if (!m_cursor) {
        ::LogAssume("LineParser", __LINE__);
        return false;
    }
    pxdb::VarType type = pxdb::VarType::Int;
    const char* p = m_cursor;
    while (IsBlank(*p) || (comma && (*p == ',' || *p == ';')))
        ++p;
    if (sawEquals)
        *sawEquals = false;
    const char* start = p;
    m_lastToken = p;
    std::string& text = m_tokenText;
    text.clear();
    bool tooLong = false;
    char quote = 0;
    auto put = [&](char c) {
        // Characters beyond the limit are still consumed, so the tail of a long token does not
        // come back as the next one.
        if ((int)text.size() < MAX_TOKEN)
            text += c;
        else
            tooLong = true;
    };
    while (*p) {
        const char c = *p;
        if (fieldName && c == '=') {
            if (sawEquals)
                *sawEquals = true;
            break;
        }
        if (quote) {
            ++p;
            // The closing quote ends the token even if text follows directly: ab"c d"e gives "abc
            // d" and then "e".
            if (c == quote)
                break;
            put(c);
            continue;
        }
        if (c == '"' || c == '\'') {
            type = pxdb::VarType::Str;
            ++p;
            // A quote opens a quoted part only if its partner follows on the same line. Otherwise
            // it is an ordinary character, so it's keeps its apostrophe.
            if (std::strchr(p, c))
                quote = c;
            else
                put(c);
            continue;
        }
        if (IsBlank(c) || (comma && (c == ',' || c == ';')))
            break;
        put(c);
        ++p;
        if (c == '-') {
            if (p - 1 != start)
                type = pxdb::VarType::Str;
        } else if (c == '.') {
            type = type == pxdb::VarType::Int ? pxdb::VarType::Double : pxdb::VarType::Str;
        } else if (c < '0' || c > '9') {
            type = pxdb::VarType::Str;
        }
    }
    if (p == start) {
        if (fieldName && !comma)
            ParseError("Fatal parse error. Failed to consume input.");
        token = pxdb::VARIABLE::Str(0);
        m_cursor = p;
        return false;
    }
    m_cursor = p;
    m_overflow = false;
    // Overrides the guess. Forcing Str is how a caller keeps digits such as "007" as text.
    if (force != pxdb::VarType::None)
        type = force;
    switch (type) {
    case pxdb::VarType::Int: {
        long long v = 0;
        if (!TextToInt(text, v)) {
            // Kept as its text: a word may be all digits; the number getters refuse it.
            token.type = pxdb::VarType::Str;
            token.i = (long long)StringId(text);
            m_overflow = true;
        } else {
            // Set in place: the carrier is large and every token passes here.
            token.type = pxdb::VarType::Int;
            token.i = v;
        }
        break;
    }
    case pxdb::VarType::Double:
        token.type = pxdb::VarType::Double;
        token.d = TextToDouble(text);
        token.i = 0;
        break;
    case pxdb::VarType::Str:
        token.type = pxdb::VarType::Str;
        token.i = (long long)StringId(text);
        break;
    default:
        TRELIS_LOG_ERROR();
        token.type = type;
        break;
    }
    // Moves on to the next token, so a getter that looks straight at the cursor starts in the
    // right place. A ';' is left standing even in comma mode, where IsAttributeData can still find
    // it.
    while (IsBlank(*p) || (fieldName && *p == '=') || (comma && *p == ','))
        ++p;
    m_cursor = p;
    if (tooLong) {
        ParseError("Token longer than 783 characters, cut there.");
    }
    return true;
}

bool COdbFileParser::GetWord(STRID& out, bool quiet, pxdb::VarType force, bool commaMode)
{
    if (!NextToken(m_token, false, force, commaMode, nullptr)) {
        if (!quiet)
            ParseError("Missing string field.");
        return false;
    }
    // Unless Str was forced, a number is rebuilt from its value and not from its spelling: "007"
    // comes out as "7" and "1.5" as "1.500000".
    char num[64];
    switch (m_token.type) {
    case pxdb::VarType::Int:
        std::snprintf(num, sizeof num, "%d", (int)m_token.i);
        out = StringId(num);
        return true;
    case pxdb::VarType::Double:
        std::snprintf(num, sizeof num, "%f", m_token.d);
        out = StringId(num);
        return true;
    default:
        out = (STRID)m_token.i;
        return true;
    }
}

// The '=' ends the name and is skipped with the blanks around it, so after NAME=top the cursor
// stands on "top", ready for the value getter.
bool COdbFileParser::GetFieldName(STRID& out)
{
    if (!NextToken(m_token, true, pxdb::VarType::None, false, nullptr)) {
        ParseError("Expecting a field name.");
        return false;
    }
    char num[64];
    if (m_token.type == pxdb::VarType::Int) {
        std::snprintf(num, sizeof num, "%d", (int)m_token.i);
        out = StringId(num);
    } else if (m_token.type == pxdb::VarType::Double) {
        std::snprintf(num, sizeof num, "%f", m_token.d);
        out = StringId(num);
    } else {
        out = (STRID)m_token.i;
    }
    return true;
}

bool COdbFileParser::GetInteger(int& out)
{
    if (NextToken(m_token, false, pxdb::VarType::None, false, nullptr)) {
        if (m_token.type == pxdb::VarType::Int) {
            out = (int)m_token.i;
            return true;
        }
        if (m_token.type == pxdb::VarType::Double) {
            // Fractions are cut off towards zero, so 3.9 gives 3 and -3.9 gives -3.
            const double t = std::trunc(m_token.d);
            if (t <= INT_MAX && t >= INT_MIN) {
                out = (int)t;
                return true;
            }
            ParseError("Number out of range.");
            return false;
        }
    }
    ParseError(m_overflow ? "Number out of range." : "Syntax Error. Expecting a number.");
    return false;
}

bool COdbFileParser::GetInteger(int& out, int low, int high)
{
    if (!GetInteger(out))
        return false;
    // out has already been overwritten when the range test fails, so callers must go by the return
    // value.
    if (out < low || out > high) {
        char msg[96];
        std::snprintf(msg, sizeof msg, "Number must be between %d and %d", low, high);
        ParseError(msg);
        return false;
    }
    return true;
}

bool COdbFileParser::GetFloat(double& out)
{
    if (!NextToken(m_token, false, pxdb::VarType::None, false, nullptr)) {
        ParseError("Missing size field.");
        return false;
    }
    // Whole digits beyond the int range are refused here although a double could hold them:
    // 3000000000 fails, while 3000000000.0 is typed Double and passes.
    if (m_overflow) {
        ParseError("Number out of range.");
        return false;
    }
    switch (m_token.type) {
    case pxdb::VarType::Int:
        out = (double)m_token.i;
        return true;
    case pxdb::VarType::Double:
        out = m_token.d;
        return true;
    case pxdb::VarType::Str:
        // Exponent notation lands here, because the 'e' makes the token a Str: "1e5" gives 100000.
        // Text with no number in front reads as 0 and still succeeds.
        out = TextToDouble(StringPtr((STRID)m_token.i));
        return true;
    default:
        ParseError("Syntax Error. Expecting a decimal number.");
        return false;
    }
}

// Replaces the token with its value in database units, 100000 to the millimetre or 2540000 to the
// inch: 1.5 mm becomes 150000 and 0.01 inch becomes 25400. The result must fit an int, so 845 is
// the largest whole number of inches. As the token is changed in place, it must be scaled once
// only.
bool COdbFileParser::Scale(pxdb::VARIABLE& token)
{
    const long long factor = m_units == FU_MM ? 100000 : 2540000;
    if (token.type == pxdb::VarType::Int) {
        const long long v = token.i * factor;
        if (v > INT_MAX || v < INT_MIN) {
            ParseError("Unable to scale. Value out of range.");
            return false;
        }
        token = pxdb::VARIABLE::Int(v);
        return true;
    }
    if (token.type == pxdb::VarType::Double) {
        int v = 0;
        if (!RoundToInt(token.d * (double)factor, v)) {
            ParseError("Unable to scale. Value out of range.");
            return false;
        }
        token = pxdb::VARIABLE::Int(v);
        return true;
    }
    ParseError(m_overflow ? "Unable to scale. Value out of range." : "Unable to scale. Not a number.");
    return false;
}

bool COdbFileParser::GetSize(int& out)
{
    if (!NextToken(m_token, false, pxdb::VarType::None, false, nullptr)) {
        ParseError("Missing size field.");
        return false;
    }
    if (!Scale(m_token))
        return false;
    out = (int)m_token.i;
    return true;
}

bool COdbFileParser::GetCoord(TPt<int>& out)
{
    if (!NextToken(m_token, false, pxdb::VarType::None, false, nullptr) || !Scale(m_token))
        return false;
    // Saved because the second read reuses m_token. out is written after both values are good, and
    // a missing number is not reported here, so the caller has to do that.
    const int x = (int)m_token.i;
    if (!NextToken(m_token, false, pxdb::VarType::None, false, nullptr) || !Scale(m_token))
        return false;
    out.x = x;
    out.y = (int)m_token.i;
    return true;
}

bool COdbFileParser::GetCoord(TPt<double>& out)
{
    double x = 0, y = 0;
    if (!GetFloat(x) || !GetFloat(y))
        return false;
    out.x = x;
    out.y = y;
    return true;
}

// Gives thousandths of a degree within one turn and keeps the sign: 450 becomes 90000, -90 becomes
// -90000, and 12.3456 is cut to 12345.
bool COdbFileParser::GetAngle(int& out)
{
    if (!NextToken(m_token, false, pxdb::VarType::None, false, nullptr)) {
        ParseError("Missing 'angle' field.");
        return false;
    }
    if (m_overflow) {
        ParseError("Number out of range.");
        return false;
    }
    if (m_token.type == pxdb::VarType::Int) {
        out = (int)((m_token.i * 1000) % 360000);
        return true;
    }
    if (m_token.type == pxdb::VarType::Double) {
        const double t = std::trunc(m_token.d * 1000.0);
        // The cast to long long is defined only for values that fit, so infinities and huge angles
        // must be turned away first.
        if (!std::isfinite(t) || std::fabs(t) > 9.0e18) {
            ParseError("Expecting valid 'angle' value.");
            return false;
        }
        out = (int)((long long)t % 360000);
        return true;
    }
    ParseError("Expecting valid 'angle' value.");
    return false;
}

bool COdbFileParser::GetLineToEnd(STRID& out)
{
    if (!m_cursor)
        return false;
    const char* p = m_cursor;
    while (IsBlank(*p))
        ++p;
    m_cursor = p;
    if (!*p)
        return false;
    // The cursor stays at the start of the text, so a second call returns the same text again.
    // Trailing blanks are kept.
    out = StringId(p);
    return true;
}

bool COdbFileParser::TokenAvail()
{
    if (!m_cursor)
        return false;
    // Really moves the cursor past the blanks, which callers may use to reach the next character
    // directly.
    while (IsBlank(*m_cursor))
        ++m_cursor;
    return *m_cursor != '\0';
}

// Looks at the cursor without skipping blanks, relying on NextToken to have done so, and consumes
// the ';' if it is there.
bool COdbFileParser::IsAttributeData()
{
    if (m_cursor && *m_cursor == ';') {
        ++m_cursor;
        return true;
    }
    return false;
}

// The brace must stand as a token of its own. Whatever token is found is consumed, even if it does
// not match.
bool COdbFileParser::ExpectLCURLY()
{
    STRID w = 0;
    if (!NextToken(m_token, false, pxdb::VarType::None, false, nullptr) || m_token.type != pxdb::VarType::Str ||
        (w = (STRID)m_token.i) != m_lcurly) {
        ParseError("Expected start-of-record '{' not found.");
        return false;
    }
    return true;
}

void COdbFileParser::ShowError(const std::string& message, bool warning)
{
    if (m_manager)
        m_manager->ReportError(message, warning);
    else if (m_callback)
        m_callback(m_fileName, m_line, message.c_str(), &m_token, warning);
}

void COdbFileParser::ShowError(STRID file, int line, const std::string& message, const pxdb::VARIABLE* token,
                               bool warning)
{
    if (m_manager)
        m_manager->ReportParseError(file, line, message, token, warning);
    else if (m_callback)
        m_callback(file, line, message.c_str(), token, warning);
}

void COdbFileParser::ParseError(const std::string& message, bool warning)
{
    // Passes m_token along, so a message should be raised before another token is read.
    ShowError(m_fileName, m_line, message, &m_token, warning);
}

}  // namespace quenby
