/*
 * Reads the text of a CAM350 database word by word and builds the design from it. CInput delivers
 * the characters, ReadWord splits them at white space, and the field readers above it convert and
 * scale the words. Run takes one keyword after another, tries ReadModalRecord, then Dispatch, and
 * calls Finish once the input ends between two records. One word can be peeked, and m_atLineStart
 * tells whether the current line is used up; readers that skip or take whole lines depend on both.
 * Failures travel as result codes, with FieldFault keeping the reason for ReportRecordFault.
 */
#include "io/cam350/Cam350Read.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/StatusServices.h"
#include "apertures/ApertureList.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"
#include "platform/RegularFile.h"

namespace cam350 {

namespace {

constexpr std::size_t kInputBuffer = 1 << 16;

// A zero byte counts as white space, so it separates words instead of ending up in them.
bool IsSpaceChar(int c) { return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }

}  // namespace

// Reads the leading number and ignores what follows it, so "12x" gives 12. On failure the value is
// left untouched.
bool ParseLongText(std::string_view text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        v = v * 10 + (text[i] - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the word is. One
        // more than the largest int passes here, because -2147483648 is valid; without the minus
        // sign the range check below refuses it.
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = static_cast<int>(v);
    return true;
}

// Like ParseLongText it accepts trailing text and leaves the value alone on failure. from_chars
// does not depend on the locale, so the decimal sign is a point everywhere.
bool ParseRealText(std::string_view text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // from_chars does not accept a leading plus, so it is stepped over first.
    if (i < text.size() && text[i] == '+')
        ++i;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
    // from_chars also understands "inf" and "nan"; the isfinite test turns them away.
    if (ec != std::errc() || end == text.data() + i || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

namespace {

// What is wrong with a word that should be a 32-bit whole number.
std::string IntegerFault(const std::string& w)
{
    std::size_t i = w.find_first_not_of(" \t");
    if (i != std::string::npos && (w[i] == '+' || w[i] == '-'))
        ++i;
    // Called after ParseLongText has refused the word. If a digit follows the optional sign, only
    // the range can have been wrong: "99999999999" is out of range, while "x9" is no number. A
    // blank word leaves i at npos and counts as no number.
    const bool digits = i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]));
    return "\"" + w + (digits ? "\" is outside the 32-bit range" : "\" is not a whole number");
}

// The recognition on a character source: the first word, the second, then the first word of
// each of the next three lines.
template <class Next>
bool Recognise(Next next)
{
    // A word of at most 255 characters; false when none could be read.
    auto word = [&](std::string& out, bool& lineEnded) {
        out.clear();
        int c;
        do {
            c = next();
            if (c < 0)
                return false;
        } while (IsSpaceChar(c));
        // An overlong word is still read to its end, so its tail cannot be mistaken for the next
        // word.
        bool fits = true;
        while (c >= 0 && !IsSpaceChar(c)) {
            if (out.size() < 255)
                out.push_back(static_cast<char>(c));
            else
                fits = false;
            c = next();
        }
        lineEnded = c < 0 || IsLineEnd(c);
        // A word stopped by the end of input does not count, so a text that breaks off right after
        // DBVERSION is not recognised.
        return fits && c >= 0;
    };
    std::string w;
    bool lineEnded = false;
    if (!word(w, lineEnded) || w != "*STATUSB")
        return false;
    if (!word(w, lineEnded) || w != "MODE")
        return false;
    for (const char* expected : {"DATABASE", "VERSION", "DBVERSION"}) {
        // Skips the rest of the line only if the word did not end it; otherwise a whole further
        // line would be lost. After "\r\n" the "\n" is left over and passes as white space before
        // the next word.
        if (!lineEnded) {
            int c;
            do {
                c = next();
            } while (c >= 0 && !IsLineEnd(c));
            if (c < 0)
                return false;
        }
        if (!word(w, lineEnded) || w != expected)
            return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// input

CInput::~CInput() { Close(); }

bool CInput::OpenFile(const std::string& path)
{
    Close();
    m_file = OpenRegularFile(path);
    if (!m_file)
        return false;
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        const long n = std::ftell(m_file);
        // ftell returns -1 on failure, which becomes length 0.
        m_length = n > 0 ? n : 0;
        std::fseek(m_file, 0, SEEK_SET);
    }
    return true;
}

// The whole text is the buffer and there is no file, so Refill reports the end once it is used up.
void CInput::OpenText(std::string text)
{
    Close();
    m_data = std::move(text);
    m_length = static_cast<std::int64_t>(m_data.size());
}

// Puts the reading state back to the start, so the object can be opened again. The file pointer is
// tested and then cleared, so calling it twice is harmless.
void CInput::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_data.clear();
    m_pos = 0;
    m_consumed = 0;
    m_lastOfBuffer = -1;
    m_line = 1;
    m_previous = -1;
}

// Replaces the used-up buffer with the next piece of the file. The size and last byte of the old
// one are noted first, because resize and fread overwrite it. False means end of file, a read that
// gave nothing, or a text source.
bool CInput::Refill()
{
    if (!m_file)
        return false;
    m_consumed += static_cast<std::int64_t>(m_data.size());
    if (!m_data.empty())
        m_lastOfBuffer = static_cast<unsigned char>(m_data.back());
    m_data.resize(kInputBuffer);
    const std::size_t n = std::fread(m_data.data(), 1, m_data.size(), m_file);
    m_data.resize(n);
    m_pos = 0;
    return n > 0;
}

bool IsCam350File(const std::string& path)
{
    CInput in;
    if (!in.OpenFile(path))
        return false;
    return Recognise([&] { return in.Get(); });
}

bool IsCam350Text(std::string_view text)
{
    std::size_t i = 0;
    // The cast keeps bytes from 128 up positive; as plain char they could be negative and pass for
    // the end of the text.
    return Recognise([&]() -> int { return i < text.size() ? static_cast<unsigned char>(text[i++]) : -1; });
}

// ---------------------------------------------------------------------------------------------
// field readers

int CCam350Reader::PeekWord(std::string& word)
{
    // A second peek returns the same word without reading on.
    if (m_hasPeeked) {
        word = m_peeked;
        return kDone;
    }
    const bool before = m_atLineStart;
    const int r = ReadWord(word, kWordBuffer);
    if (r != kDone)
        return r;
    m_peeked = word;
    m_hasPeeked = true;
    m_peekedAtLineStart = m_atLineStart;
    m_peekedLine = m_wordLine;
    // To the caller the word is still unread, so the line state goes back to what it was; the
    // state after the word waits in m_peekedAtLineStart until the word is taken. A reader that
    // consumes the peeked word must restore it, as ReadWord and SkipLine do.
    m_atLineStart = before;
    return kDone;
}

// Gives the next word of at most size - 1 characters. White space before it may span several
// lines; the single character after it is consumed too.
int CCam350Reader::ReadWord(std::string& word, std::size_t size)
{
    word.clear();
    if (m_hasPeeked) {
        m_hasPeeked = false;
        m_atLineStart = m_peekedAtLineStart;
        m_wordLine = m_peekedLine;
        // The limit may be smaller than the one used for peeking. The word is then cut to fit, and
        // its remainder is lost.
        if (m_peeked.size() >= size) {
            word = m_peeked.substr(0, size > 0 ? size - 1 : 0);
            return kTooLong;
        }
        word = m_peeked;
        return kDone;
    }
    int c;
    do {
        c = m_in.Get();
        if (c < 0)
            return kEndOfInput;
        if (IsLineEnd(c))
            m_atLineStart = true;
    } while (IsSpaceChar(c));
    m_atLineStart = false;
    m_wordLine = m_in.Line();
    const std::size_t room = size > 0 ? size - 1 : 0;
    while (!IsSpaceChar(c)) {
        if (word.size() == room)
            return kTooLong;  // the character that did not fit is gone; reading goes on after it
        word.push_back(static_cast<char>(c));
        c = m_in.Get();
        if (c < 0)
            return kDone;  // a last word without white space after it still counts
    }
    // The line end has been consumed together with the word, and this flag is the only trace of
    // it. Without it SkipLine would go on and swallow the following line.
    m_atLineStart = IsLineEnd(c);
    return kDone;
}

// Reads the next keyword inside a block. There the end of input means the block was not closed, so
// it becomes kFormatError, whereas Run takes it as the regular end of the file.
Kw CCam350Reader::ReadKeyword(int& result, std::string& text)
{
    const int r = ReadWord(text, kWordBuffer);
    if (r == kEndOfInput) {
        ReportFailure("Unexpected end of file, unable to load file.");
        result = kFormatError;
        return Kw::kUnknown;
    }
    if (r == kTooLong) {
        ReportFailure("Read buffer overflow, unable to load file.");
        result = kTooLong;
        return Kw::kUnknown;
    }
    result = kDone;
    // Notes which record is being read, for messages, and clears the fault of an earlier record so
    // that it is not blamed on this one.
    m_cutRecord = text;
    m_recordLine = m_wordLine;
    m_fault.clear();
    const KeywordEntry* e = FindKeyword(text);
    // A word in neither table: a record id no block handles, distinct from the stop id 0.
    return e ? e->id : static_cast<Kw>(-1);
}

int CCam350Reader::ReadNumberWord(std::string& word) { return ReadWord(word, kWordBuffer); }

int CCam350Reader::ReadInteger(int& value) { return ReadWholeField(value, nullptr); }

// The field name only serves the message: with "coordinate" the word abc gives: the coordinate
// "abc" is not a whole number.
int CCam350Reader::ReadWholeField(int& value, const char* field)
{
    std::string w;
    if (const int r = ReadNumberWord(w); r != kDone)
        return r;
    if (ParseLongText(w, value))
        return kDone;
    return FieldFault(field ? std::string("the ") + field + " " + IntegerFault(w) : IntegerFault(w));
}

int CCam350Reader::ReadReal(double& value)
{
    std::string w;
    if (const int r = ReadNumberWord(w); r != kDone)
        return r;
    return ParseRealText(w, value) ? kDone : FieldFault("\"" + w + "\" is not a number");
}

// Any number other than zero counts as true.
int CCam350Reader::ReadFlag(bool& flag)
{
    int v = 0;
    const int r = ReadInteger(v);
    if (r == kDone)
        flag = v != 0;
    return r;
}

int CCam350Reader::ReadSize(int& size)
{
    int v = 0;
    const int r = ReadInteger(v);
    // File units are divided by five, dropping the fraction toward zero: 12 becomes 2 and -12
    // becomes -2.
    if (r == kDone)
        size = v / 5;
    return r;
}

// Scales by the same five as ReadSize, so positions and sizes stay in proportion. The point is
// written only when both coordinates could be read.
int CCam350Reader::ReadPoint(TPt<int>& point)
{
    int x = 0, y = 0;
    if (const int r = ReadWholeField(x, "coordinate"); r != kDone)
        return r;
    if (const int r = ReadWholeField(y, "coordinate"); r != kDone)
        return r;
    point = TPt<int>(x / 5, y / 5);
    return kDone;
}

int CCam350Reader::ReadAngle(int& angle)
{
    double v = 0;
    const int r = ReadReal(v);
    if (r != kDone)
        return r;
    const double a = v * 1000.0;
    // Tested while still a double, because converting a value outside the int range is undefined.
    // An angle of 45.5 is stored as 45500.
    if (a > std::numeric_limits<int>::max() || a < std::numeric_limits<int>::min())
        return FieldFault("the angle " + std::to_string(v) + " is out of range");
    angle = static_cast<int>(a);
    return kDone;
}

// Turns the file's aperture number into a D-code; on failure the caller's value is kept.
int CCam350Reader::ReadApertureRef(int& dcode)
{
    int n = 0;
    const int r = ReadInteger(n);
    if (r == kDone)
        dcode = ApertureNumberToDCode(n);
    return r;
}

// Unlike a plain ReadInteger of a layer, the number goes through MapLayer here, so the caller gets
// an index and not the file's number.
int CCam350Reader::ReadLayerRef(int& index)
{
    int n = 0;
    const int r = ReadInteger(n);
    if (r == kDone)
        index = MapLayer(n);
    return r;
}

int CCam350Reader::ReadArcFields(TPt<int>& centre, TPt<int>& start, TPt<int>& end, int& size, int& value)
{
    // Read into locals and handed over together, so a record that fails midway leaves the caller's
    // values unchanged. ReadCircleFields works the same way.
    TPt<int> c, s, e;
    int sz = 0, v = 0;
    int r;
    if ((r = ReadPoint(c)) != kDone || (r = ReadPoint(s)) != kDone || (r = ReadPoint(e)) != kDone ||
        (r = ReadSize(sz)) != kDone || (r = ReadInteger(v)) != kDone)
        return r;
    centre = c;
    start = s;
    end = e;
    size = sz;
    value = v;
    return kDone;
}

int CCam350Reader::ReadCircleFields(TPt<int>& centre, int& radius, int& value)
{
    TPt<int> c;
    int rad = 0, v = 0;
    int r;
    if ((r = ReadPoint(c)) != kDone || (r = ReadSize(rad)) != kDone || (r = ReadInteger(v)) != kDone)
        return r;
    centre = c;
    radius = rad;
    value = v;
    return kDone;
}

// The range must be a single word: "100:-50" gives 20 and -10, while "100 : 200" fails because its
// first word has no colon.
int CCam350Reader::ReadRange(int& a, int& b)
{
    std::string w;
    if (const int r = ReadNumberWord(w); r != kDone)
        return r;
    const std::size_t colon = w.find(':');
    int x = 0, y = 0;
    if (colon == std::string::npos || !ParseLongText(std::string_view(w).substr(0, colon), x) ||
        !ParseLongText(std::string_view(w).substr(colon + 1), y))
        return FieldFault("\"" + w + "\" is not a range of two whole numbers");
    a = x / 5;
    b = y / 5;
    return kDone;
}

int CCam350Reader::ReadRestOfLine(std::string& text)
{
    text.clear();
    // A peeked word is the beginning of the rest. The space appended after it replaces the
    // character that ReadWord consumed behind it.
    if (m_hasPeeked) {
        m_hasPeeked = false;
        m_atLineStart = m_peekedAtLineStart;
        text = m_peeked;
        if (m_atLineStart)
            return kDone;
        text.push_back(' ');
    }
    // The previous word ended its line, so the rest is empty; reading on would take the next line.
    if (m_atLineStart)
        return kDone;
    for (;;) {
        const int c = m_in.Get();
        // A last line without a line end still counts if it gave some text.
        if (c < 0)
            return text.empty() ? kEndOfInput : kDone;
        if (IsLineEnd(c)) {
            m_atLineStart = true;
            return kDone;
        }
        // Characters beyond the limit are dropped, but the line is read to its end, so the next
        // record starts in the right place.
        if (text.size() < kWordBuffer - 1)
            text.push_back(static_cast<char>(c));
    }
}

// Reads a count, that many points, and one number after them. An error midway leaves the points
// read so far in the list.
int CCam350Reader::ReadVertexList(std::vector<TPt<int>>& points, int& trailing)
{
    points.clear();
    std::string w;
    if (const int r = ReadNumberWord(w); r != kDone)
        return r;
    bool extra = false;
    // A count such as 4A announces one more integer after each vertex. It has to be noticed here,
    // since ParseLongText would ignore the letter and the extra numbers would then be read as
    // coordinates.
    if (!w.empty() && w.back() == 'A') {
        w.pop_back();
        extra = true;
    }
    int count = 0;
    if (!ParseLongText(w, count))
        return FieldFault("the vertex count " + IntegerFault(w));
    if (count <= 0)
        return FieldFault("the vertex count " + std::to_string(count) + " is not positive");
    // Every vertex takes at least four bytes of text: a count beyond what is left cannot be met.
    const std::int64_t left = m_in.Length() - m_in.Position();
    // With 40 bytes left, up to 11 vertices pass. The test comes before reserve, so a wild count
    // cannot demand a huge block of memory.
    if (static_cast<std::int64_t>(count) > left / 4 + 1)
        return FieldFault(CountFault("vertex count", count));
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TPt<int> p;
        if (const int r = ReadPoint(p); r != kDone)
            return r;
        if (extra) {
            int ignored = 0;
            if (const int r = ReadInteger(ignored); r != kDone)
                return r;
        }
        points.push_back(p);
    }
    return ReadInteger(trailing);
}

// The block is complete at this point, so reaching the end of input here is no error; the next
// read meets it.
void CCam350Reader::SkipBlockEndLine() { (void)SkipLine(); }

CCam350Reader::RecordStep CCam350Reader::EndBlockLine()
{
    SkipBlockEndLine();
    return RecordStep::End(kDone);
}

// Runs the blocks that are a plain list of one record type: recordId calls the given member
// function, endId closes the list, and other words are handed back to ReadBlockRecords as not
// handled.
int CCam350Reader::ReadRecordList(Kw recordId, Kw endId, int context, int (CCam350Reader::*record)())
{
    return ReadBlockRecords(context, [&](Kw id) -> RecordStep {
        if (id == endId)
            return EndBlockLine();
        if (id == recordId)
            return (this->*record)();
        return RecordStep::Other();
    });
}

int CCam350Reader::SkipLine()
{
    if (m_hasPeeked) {  // the word looked at is part of what is skipped
        m_hasPeeked = false;
        m_atLineStart = m_peekedAtLineStart;
    }
    // If the last word already ended its line, nothing is left to skip.
    if (m_atLineStart)
        return kDone;
    for (;;) {
        const int c = m_in.Get();
        if (c < 0)
            return kEndOfInput;
        if (IsLineEnd(c)) {
            m_atLineStart = true;
            return kDone;
        }
    }
}

// Searches the characters for the end keyword without regard to case and without interpreting what
// lies between, so unread records need no valid syntax. The keyword must not be empty, as its
// first character is used at once.
int CCam350Reader::SeekEndKeyword(std::string_view end)
{
    const auto up = [](int c) { return std::toupper(c); };
    if (m_hasPeeked) {  // the word looked at is part of what is skipped
        m_hasPeeked = false;
        m_atLineStart = m_peekedAtLineStart;
    }
    for (;;) {
        int c = m_in.Get();
        if (c < 0)
            return kEndOfInput;
        if (up(c) != up(static_cast<unsigned char>(end[0])))
            continue;
        std::size_t i = 1;
        while (i < end.size()) {
            c = m_in.Get();
            if (c < 0)
                return kEndOfInput;
            if (up(c) != up(static_cast<unsigned char>(end[i])))
                break;
            ++i;
        }
        if (i == end.size()) {
            // One character past the keyword is consumed, as ReadWord does, and the flag tells
            // whether it ended the line.
            c = m_in.Get();  // the character after the keyword
            m_atLineStart = c < 0 || IsLineEnd(c);
            return kDone;
        }
        // After a partial match the rest of that word is passed over. If white space broke the
        // match, the loop does not run and the search goes straight on.
        while (c >= 0 && !IsSpaceChar(c))
            c = m_in.Get();
        if (c < 0)
            return kEndOfInput;
    }
}

int CCam350Reader::SkipBlock(std::string_view keyword)
{
    const KeywordEntry* e = FindKeyword(keyword);
    // A keyword without an end keyword in the table is taken as a one-line record.
    if (!e || !e->end)
        return SkipLine();
    return SeekEndKeyword(e->end);
}

int CCam350Reader::SkipBlock(Kw id)
{
    const KeywordEntry* e = FindKeywordById(id);
    if (!e || !e->end)
        return SkipLine();
    return SeekEndKeyword(e->end);
}

// Handles the records that set a state for the records after them, kept in members until set
// again. True means the id was one of these, with the outcome in result, and Run then leaves out
// Dispatch; false leaves result untouched.
bool CCam350Reader::ReadModalRecord(Kw id, int& result)
{
    switch (id) {
    case Kw::kAPERID:
        result = ReadApertureRef(m_dcode);
        return true;
    case Kw::kLAYER:
        result = ReadInteger(m_layer);
        return true;
    case Kw::kFILL:
        result = ReadInteger(m_fill);
        if (result == kDone) {
            // Bit 2 switches filling off and bit 128 switches the outline on: 0 is filled without
            // outline, 2 is neither, 128 is filled with outline, and 130 is outline alone.
            m_filled = (m_fill & 2) == 0;
            m_outline = (m_fill & 128) != 0;
        }
        return true;
    case Kw::kWIDTH:
        result = ReadSize(m_width);
        return true;
    default:
        return false;
    }
}

void CCam350Reader::LogUnknownRecord(int context, std::string_view word)
{
    // Set before the option is looked at, so the version warning in Finish does not depend on
    // whether unknown records are logged.
    m_unknownMet = true;
    if (ProfileGetInt("Display", "Log IEE", 1) == 0)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "Unknown Format, Id %d", context);
    std::string line = text;
    if (!word.empty()) {
        line += ", Buffer: ";
        line += word;
    }
    AddLogLine(line, LOG_INFORMATION);
}

void CCam350Reader::ReportFailure(const std::string& text)
{
    ReportError(text, -3);
    AddLogLine(text, LOG_ERROR);
}

// Keeps the first reason only, since later ones tend to follow from it, with the line of the last
// word read. It returns kFormatError so that a reader can fail and explain in one statement.
int CCam350Reader::FieldFault(const std::string& what)
{
    if (m_fault.empty()) {
        m_fault = what;
        m_faultLine = m_wordLine;
    }
    return kFormatError;
}

std::string CountFault(const char* what, long long count)
{
    return std::string("the ") + what + " " + std::to_string(count) + " is more than the rest of the file can hold";
}

std::string NegativeCountFault(const char* what, long long count)
{
    return std::string("the ") + what + " " + std::to_string(count) + " is negative";
}


// ---------------------------------------------------------------------------------------------
// the load

CCam350Reader::CCam350Reader(CLayerTable& design) : m_design(design) {}
CCam350Reader::~CCam350Reader() = default;

bool CCam350Reader::Open(const std::string& path)
{
    if (!m_in.OpenFile(path))
        return false;
    return Run(path);
}

// The path serves titles, messages and output names; the content comes from the text.
bool CCam350Reader::OpenText(const std::string& path, std::string text)
{
    m_in.OpenText(std::move(text));
    return Run(path);
}

// Does the load for both sources. True needs an input that ends between two records and a Finish
// that succeeds.
bool CCam350Reader::Run(const std::string& path)
{
    m_path = path;
    AddLogLine("Opening \"" + path + "\"", LOG_INFORMATION);
    std::string title = path;
    if (const std::size_t slash = title.find_last_of("/\\"); slash != std::string::npos)
        title.erase(0, slash + 1);
    // At least 1, because the progress below divides by it.
    const std::int64_t length = m_in.Length() > 0 ? m_in.Length() : 1;
    const ProgressHandle progress = BeginProgress(("Loading " + title).c_str());
    SetProgressPos(progress, 0);
    m_prevUndo = UndoRecorder().SetUndoRecording(false);
    // Undo recording comes back however the load ends.
    struct tagUNDOBACK {
        bool on;
        ~tagUNDOBACK() { UndoRecorder().SetUndoRecording(on); }
    } undoBack{m_prevUndo};
    m_design.InitAllLayers(true);

    int result = kDone;
    bool cut = false;  // the end of input inside a record, which its own line tells
    std::string word;
    for (;;) {
        const int r = ReadWord(word, kWordBuffer);
        // Running out of words between records is the regular end, so kEndOfInput is the good
        // result here.
        if (r == kEndOfInput) {
            result = kEndOfInput;
            break;
        }
        if (r == kTooLong) {
            ReportFailure("Read buffer overflow, unable to load file.");
            result = kTooLong;
            break;
        }
        const KeywordEntry* entry = FindKeyword(word);
        // -1 marks a word the table lacks; Dispatch recognises it by the null entry and skips its
        // line.
        const Kw id = entry ? entry->id : static_cast<Kw>(-1);
        int h = kDone;
        // Noted before the record is read, so a message can name it. Blocks overwrite these
        // through ReadKeyword, which lets the message name the inner record instead.
        m_cutRecord = word;
        m_recordLine = m_wordLine;
        m_fault.clear();
        if (!ReadModalRecord(id, h))
            h = Dispatch(id, entry, word);
        if (h == kEndOfInput) {
            // Cut inside a record's fields: what came before stays, the cut record is dropped.
            AddLogLine("Unexpected end of file inside the record \"" + m_cutRecord + "\" at line " +
                           std::to_string(m_recordLine) + "; the record was dropped.",
                       LOG_WARNING);
            // The result must differ from kEndOfInput, which would pass as a complete load. The
            // flag then keeps ReportRecordFault from adding a second message.
            result = kFormatError;
            cut = true;
            break;
        }
        if (h != kDone) {
            result = h;
            break;
        }
        SetProgressPos(progress, static_cast<int>(m_in.Position() * 100 / length));
    }
    if (result == kFormatError && !cut)
        ReportRecordFault();
    // The input is closed before Finish, which may ask the user questions and write files.
    m_in.Close();
    EndProgress(progress);
    if (result == kEndOfInput && Finish())
        return true;
    AddLogLine("Open failed.", LOG_INFORMATION);
    return false;
}

void CCam350Reader::ReportRecordFault()
{
    std::string text = "The record \"" + m_cutRecord + "\" at line " + std::to_string(m_recordLine) + " of \"" +
        m_path + "\" could not be read";
    // The line of the fault is added only if it differs from the record's own, as in a block that
    // spans several lines.
    if (!m_fault.empty())
        text += ": " + m_fault + (m_faultLine != m_recordLine ? " (line " + std::to_string(m_faultLine) + ")" : "");
    AddLogLine(text + ".", LOG_ERROR);
}

// Completes what needs the whole file to have been read. The tool tables, composites, test points
// and analysis come first, because FinishPanelised saves the design and they must be in it by
// then.
bool CCam350Reader::Finish()
{
    if (m_toolTablesByNumber)
        AssignNcToolTablesByNumber();
    else
        AssignNcToolTables();
    if (CheckCompositeRoom())
        BuildAllCompositeLayers();
    // Without a panel design the vents have nowhere to go; with one, FinishPanelised deals with
    // them.
    if (!m_panelCtx)
        LogUnconvertedVents();
    SetTestPointState();
    HandOverAnalysis();
    // Panelised loads end here with messages of their own, so the current aperture and the version
    // warning below apply to plain loads.
    if (m_panelCtx)
        return FinishPanelised();
    // The file's current aperture is made current only if its D-code lies in 10 to 9999 and the
    // list has an aperture there.
    if (m_currentApId >= 10 && m_currentApId <= 9999 && m_design.GetApertureList() &&
        m_design.GetApertureList()->GetAt(m_currentApId))
        GetEnvironment().SetCurrentDcode(m_currentApId, true);
    // The warning takes the place of the success line, but the load still counts as successful.
    if (m_version >= 8.0 && m_unknownMet) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Unsupported version (%lf) of CAM350: some unknown database constructs were encountered.",
                      m_version);
        AddLogLine(text, LOG_WARNING);
    } else {
        AddLogLine("Open successful.", LOG_INFORMATION);
    }
    return true;
}

// Called when the resolution is read, so it uses the unit flag as it stands at that moment. Metric
// with resolution 100 gives Units 3, Precision 2 and ViewMetric 1; not metric with 1000 gives 1, 3
// and 0.
void CCam350Reader::ApplyDisplayUnits()
{
    int unit = -1, decimals = 0;
    if (m_metric) {
        switch (m_resolution) {
        case 1: unit = 2, decimals = 2; break;
        case 10: unit = 3, decimals = 1; break;
        case 100: unit = 3, decimals = 2; break;
        case 1000: unit = 3, decimals = 3; break;
        case 10000: unit = 3, decimals = 4; break;
        default: break;
        }
    } else {
        switch (m_resolution) {
        case 1: unit = 0, decimals = 3; break;
        case 10: unit = 1, decimals = 1; break;
        case 100: unit = 1, decimals = 2; break;
        case 1000:
        case 10000: unit = 1, decimals = 3; break;
        default: break;
        }
    }
    // A resolution outside the tables leaves the current display settings as they are.
    if (unit < 0)
        return;
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = unit;
    env.Precision = decimals;
    env.ViewMetric = unit > 1 ? 1 : 0;
}

// Blocks that a later version reads: skipped to their end keyword, one line per kind.
int CCam350Reader::SkipLaterBlock(const KeywordEntry* entry, const std::string& word, const char* what)
{
    // insert reports true only the first time a kind is met, which keeps the log to one line for
    // it.
    if (m_skippedKinds.insert(what).second)
        AddLogLine(std::string("CAM350 ") + what + " are not read yet: \"" + word + "\" records skipped.",
                   LOG_INFORMATION);
    if (entry && entry->end)
        return SeekEndKeyword(entry->end);
    return SkipLine();
}

// Sends a record to its reader. Words without an entry and entries marked for skipping are dealt
// with before the switch, so a case for such a keyword would not be reached.
int CCam350Reader::Dispatch(Kw id, const KeywordEntry* entry, const std::string& word)
{
    if (!entry) {
        LogUnknownRecord(45, word);
        return SkipLine();
    }
    if (entry->kind == KeywordKind::SkipLine)
        return SkipLine();
    if (entry->kind == KeywordKind::SkipBlock)
        return SeekEndKeyword(entry->end);
    switch (id) {
    case Kw::kDRC_DELALL:
    case Kw::kDRC_DELFILE:
        return SkipLine();
    case Kw::ks_NOTES:
    case Kw::ks_DB_SETTINGS:
        return SkipBlock(word);
    case Kw::kDBVERSION:
        return ReadReal(m_version);
    case Kw::ks_SETTINGS:
        // Remembered for the text styles below, which are skipped while the settings block is
        // open.
        m_insideSettings = true;
        return kDone;
    case Kw::ks_END_SETTINGS:
        m_insideSettings = false;
        return kDone;
    case Kw::ks_BEGIN_PANEL:
        // Until the end keyword the records go to the panel design.
        m_insidePanel = true;
        // Made at once, so even an empty panel block turns the load into a panelised one.
        PanelTable();
        return SkipLine();
    case Kw::ks_END_PANEL:
        m_insidePanel = false;
        return SkipLine();
    // The net stays in force until its end keyword sets it back to 0; pads and vias in between are
    // added with it.
    case Kw::ks_NET: {
        std::string name;
        const int r = ReadWord(name, kWordBuffer);
        if (r == kDone)
            m_net = StringId(name.c_str());
        return r;
    }
    case Kw::ks_END_NET:
        m_net = 0;
        return kDone;
    // Marks only the start of a group: nothing is read here, and Run takes the nets inside as
    // records of their own.
    case Kw::ks_NETS:
        return kDone;
    case Kw::kUNIT:
        return ReadFlag(m_metric);
    case Kw::kRESOLUTION: {
        const int r = ReadInteger(m_resolution);
        if (r == kDone)
            ApplyDisplayUnits();
        return r;
    }
    case Kw::kWND_CENTER:
        return ReadPoint(m_windowCentre);
    case Kw::kCURRENT_APERID:
        return ReadApertureRef(m_currentApId);
    case Kw::kCURRENT_LAYERID:
        return ReadCurrentLayer();
    case Kw::ks_LAYERSWID: return ReadLayerRecords(1);
    case Kw::ks_LAYERSWID2: return ReadLayerRecords(2);
    case Kw::ks_LAYERSWID3: return ReadLayerRecords(3);
    // Form 6 is read with the layout of form 4; form 5 has its own.
    case Kw::ks_LAYERSWID4:
    case Kw::ks_LAYERSWID6: return ReadLayerRecords(4);
    case Kw::ks_LAYERSWID5: return ReadLayerRecords(5);
    case Kw::ks_FILES1:
    case Kw::ks_FILES2:
    case Kw::ks_FILES3:
        return ReadImportFileNames();
    case Kw::ks_LAYER_SETS:
        return ReadLayerSets();
    case Kw::ks_APERTURES1:
        return ReadApertures1();
    case Kw::ks_APERTURES2:
        return ReadApertures2();
    case Kw::kLINE:
        return ReadLine(false);
    case Kw::kLINETDROP:
        return ReadLine(true);
    case Kw::kARC:
        return ReadArc();
    case Kw::kCIRC:
        return ReadCircle();
    case Kw::kPOLYGON:
        return ReadPolygon();

    case Kw::ks_CMP:
        return ReadComponent();
    case Kw::ks_FP_LIBRARY:
        return ReadFootprintLibrary();
    case Kw::ks_PADDRILLHOLES: return ReadPadDrillHoles();
    case Kw::ks_DRILLTOOLS1: return ReadDrillTools(false);
    case Kw::ks_NC_PATHS: return ReadNcPaths();
    // The four forms share one reader and differ in the end keyword it has to look for.
    case Kw::ks_NC_TOOL_TBLS: return ReadToolTables(Kw::ks_END_NC_TOOL_TBLS);
    case Kw::ks_NC_TOOL_TBLS2: return ReadToolTables(Kw::ks_END_NC_TOOL_TBLS2);
    case Kw::ks_NC_TOOL_TBLS3: return ReadToolTables(Kw::ks_END_NC_TOOL_TBLS3);
    case Kw::ks_NC_TOOL_TBLS4: return ReadToolTables(Kw::ks_END_NC_TOOL_TBLS4);
    case Kw::ks_MILLTOOLS1: return ReadMillTools();
    case Kw::ks_MILL_TABS: return ReadMillTabs();
    case Kw::ks_DRC_RULES:
        return ReadDrcRules(0);
    case Kw::ks_DRC_RULES1:
        return ReadDrcRules(1);
    case Kw::ks_DRC_ERRORS:
        return ReadDrcErrors();
    // These ten blocks share one reader, which learns from FabricationBlockKind which kind of
    // error it is reading.
    case Kw::ks_ACID_TRAPS2:
    case Kw::ks_SLIVERS2:
    case Kw::ks_BRIDGES1:
    case Kw::ks_LYR_COMPARE1:
    case Kw::ks_STARVED_THERMALS1:
    case Kw::ks_PART2PART_ERRORS:
    case Kw::ks_SILKSCR_ERRORS:
    case Kw::ks_ELECSOLD_ERRORS:
    case Kw::ks_DRILL_ERRORS1:
    case Kw::ks_MILL_ERRORS1:
        return ReadFabricationErrors(FabricationBlockKind(id));
    case Kw::ks_ACID_TRAP_ERROR:
    case Kw::ks_SLIVER_ERROR:
    case Kw::ks_BRIDGE_ERROR:
    case Kw::ks_LYR_COMPARE_ERROR:
        return ReadDrcParameters();
    case Kw::ks_COMPOSITES:
        return ReadComposites();
    case Kw::ks_SYMBOL_LIBRARY:
        return ReadSymbolLibrary();
    case Kw::ks_SYMBOLINSTS:
        return ReadSymbolInstances();
    case Kw::ks_VARIABLETEXT:
        return ReadVariableTexts();
    case Kw::ks_PE_VENTS:
        return ReadVents();
    case Kw::kTFPINDEFS:
        return ReadProbeDefinitions();
    case Kw::kTFTESTPTS:
        return ReadFixtureTestPoints();
    case Kw::ks_TESTFIXTURE_RULE:
        return ReadFixtureRule();
    case Kw::kTFVIEW:
        return ReadFixtureView();
    case Kw::ks_PE_IMAGES:
        return ReadPanelImages();
    case Kw::ks_PE_SETTINGS:
        return ReadPanelSettings();
    case Kw::ks_PE_PARAMETERS:
        return ReadPanelParameters();
    case Kw::ks_CAP:
        return ReadCustomAperture();
    case Kw::ks_END_CAP_LIBRARY:
        FinishCustomLibrary();
        return kDone;
    case Kw::ks_FONTS:
        return ReadFonts();
    // The argument is the number of extra integers ReadPads drops after each pad, so a new form
    // must match that count.
    case Kw::ks_PADS: return ReadPads(0);
    case Kw::ks_PADS1: return ReadPads(1);
    case Kw::ks_PADS2: return ReadPads(2);
    case Kw::ks_VIAS: return ReadVias(0);
    case Kw::ks_VIAS1: return ReadVias(1);
    case Kw::ks_VIAS2: return ReadVias(2);
    case Kw::ks_VIAS3: return ReadVias(3);
    case Kw::ks_PADSTACK1: return ReadPadstack(1);
    case Kw::ks_PADSTACK2: return ReadPadstack(2);
    case Kw::kTEXT2:
        return ReadText();
    case Kw::kTEXTSTYLE3:
    case Kw::kTEXTSTYLE4:
    case Kw::kTEXTSTYLE5:
        // Inside the settings block the line is dropped, so ReadTextStyle sees only the styles
        // outside it.
        if (m_insideSettings)
            return SkipLine();
        return ReadTextStyle();
    case Kw::ks_STEP_AND_REPEAT:
        return ReadStepRepeat();
    case Kw::kUNDO:
    case Kw::kCOMPOSITE_VIEW:
    case Kw::kFEXT:
    case Kw::kFILMBOX:
    case Kw::kFILMBOX_ORIGIN:
    case Kw::kGRID2:
    case Kw::kGRID3:
    case Kw::kIMP_EOB:
    case Kw::kIMP_XYMODAL:
    case Kw::kIMP_QUADRANT:
    case Kw::kEXP_EOB:
    case Kw::kEXP_XYMODAL:
    case Kw::kMACHINE_DECDIGITS:
        return ReadDesignSetting(id);
    case Kw::kMACHINE_TYPE:
    case Kw::kMACHINE_INTDIGITS:
    case Kw::kMACHINE_ZEROS:
    case Kw::kMACHINE_UNIT:
    case Kw::kMACHINE_MODAL:
        return ReadMachineSetting(id);
    case Kw::kVIEWMODE:
    case Kw::kVIEWMODE1:
    case Kw::kWND_EXT:
    case Kw::kDB_EXT:
    case Kw::kSECTORIZE:
    case Kw::kSECT_ANGLE:
        return ReadViewSetting(id);
    case Kw::ks_VIEWOPTIONS:
    case Kw::ks_VIEWOPTIONS1:
    case Kw::ks_VIEWOPTIONS2:
    case Kw::ks_VIEWOPTIONS3:
    case Kw::ks_VIEWOPTIONS4:
        return ReadViewOptions(false);
    case Kw::ks_VIEWOPTIONS5:
        return ReadViewOptions(true);
    default:
        // Just the keyword has been consumed: Run goes on with the next word, even if it stands on
        // the same line.
        return kDone;  // a known keyword the top level does not read
    }
}

}  // namespace cam350
