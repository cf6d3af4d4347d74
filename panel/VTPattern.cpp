/*
 * Turns vent and thieving patterns into tab-indented text records and back, and stores one record
 * per pattern file. Each kind's Write appends its lines in a fixed order, and its Read pulls the
 * same lines in the same order through CPatternLineReader, so the two must change together. The
 * small scanners in the unnamed namespace move a text pointer past each field they accept, which
 * lets a reader chain them across one line. SaveFile and LoadFile put the header line around the
 * record and leave the body to the virtual Write and Read.
 */
#include "panel/VTPattern.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "apertures/ApertureList.h"
#include "core/Quoting.h"
#include "platform/AtomicFile.h"

namespace {

// Strips blanks and tabs at both ends only; a text of nothing but those gives an empty string.
std::string PatternTrim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    const std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The value after the keyword, when the trimmed line begins with it.
bool PatternKeyword(CPatternLineReader& in, const char* keyword, std::string& value, bool pushBackOther = false)
{
    std::string line;
    if (!in.ReadLine(line))
        return false;
    const std::string t = PatternTrim(line);
    const std::size_t n = std::char_traits<char>::length(keyword);
    // A line shorter than the keyword also compares unequal, so it is refused without a length
    // check. Unless it is pushed back, the line that did not match is used up.
    if (t.compare(0, n, keyword) != 0) {
        if (pushBackOther)
            in.PushBack(line);
        // The line goes back as it was read, with its indentation, so the next reader sees it
        // unchanged.
        return false;
    }
    value = PatternTrim(t.substr(n));
    return true;
}

// One "%x" field at the front of the text; the rest after it.
bool PatternHex(const char*& p, int& out)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(p, &end, 16);
    // strtoull accepts a sign and negates the value, so "-ffffffffffffffff" would wrap round to 1
    // and pass the range check; hence the test on the first character.
    if (end == p || errno == ERANGE || v > 0xFFFFFFFFull || *p == '-' || *p == '+')
        return false;
    // Going through 32 unsigned bits restores negative values: PatternHexText writes -1 as
    // "ffffffff" and this reads it back as -1.
    out = static_cast<int>(static_cast<std::uint32_t>(v));
    p = end;
    return true;
}

bool PatternInt(const char*& p, int& out)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // Where long has 64 bits, strtol reports no overflow for values beyond int, so the range is
    // checked here as well.
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    p = end;
    return true;
}

bool PatternDouble(const char*& p, double& out)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    // from_chars skips no blanks and takes no plus sign, so both are passed over by hand: "+45"
    // reads as 45.
    if (*p == '+')
        ++p;
    double v = 0;
    const char* end = p + std::char_traits<char>::length(p);
    const auto r = std::from_chars(p, end, v);
    // An angle that is no number could not be written back as read.
    if (r.ec != std::errc() || !std::isfinite(v))
        return false;
    out = v;
    p = r.ptr;
    return true;
}

// ", " between fields: a comma, then blanks.
bool PatternComma(const char*& p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != ',')
        return false;
    // Blanks after the comma are left for the next number scanner, which skips them itself.
    ++p;
    return true;
}

std::string PatternHexText(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%x", static_cast<unsigned>(v));
    return b;
}

std::string PatternG(double v)
{
    char b[64];
    // %g drops trailing zeros and keeps at most six significant digits: 45.0 is written as "45",
    // 22.5 as "22.5".
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

}  // namespace

const char* PatternTypeName(int type)
{
    switch (type) {
    case kPatternDot: return "Dot";
    case kPatternHatched: return "Hatched";
    case kPatternStarBurst: return "Starburst";
    case kPatternSolid: return "Solid";
    default: return "None";
    }
}

int ParsePatternType(const std::string& text)
{
    if (text == "Dot")
        return kPatternDot;
    if (text == "Hatched")
        return kPatternHatched;
    if (text == "Starburst" || text == "StarBurst")
        return kPatternStarBurst;
    if (text == "Solid")
        return kPatternSolid;
    return kPatternNone;
}

CPatternLineReader::CPatternLineReader(const std::string& text) : m_text(text) {}

bool CPatternLineReader::ReadLine(std::string& line)
{
    // A pushed-back line comes first and leaves the position in the text alone, so normal reading
    // resumes after it.
    if (m_pushed) {
        line = std::move(*m_pushed);
        m_pushed.reset();
        return true;
    }
    if (m_pos >= m_text.size())
        return false;
    std::size_t end = m_text.find_first_of("\r\n", m_pos);
    if (end == std::string::npos)
        end = m_text.size();
    // The position does not move for a line that is too long, so later reads fail on it as well.
    if (end - m_pos > kPatternLineMax)
        return false;
    line = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    // Accepts CR LF, a lone LF and a lone CR as one line end each. An empty line is returned as an
    // empty string, but a line end that closes the text adds no further line.
    if (m_pos < m_text.size() && m_text[m_pos] == '\r')
        ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == '\n')
        ++m_pos;
    return true;
}

// There is room for one line: a second push before the next read replaces the first.
void CPatternLineReader::PushBack(std::string line) { m_pushed = std::move(line); }

bool CVTPattern::ReadTypeLine(CPatternLineReader& in) const
{
    std::string line;
    if (!in.ReadLine(line))
        return false;
    const std::string t = PatternTrim(line);
    // The value starts at index 5, after the four letters and one separator: "Type\tDot" gives
    // "Dot". A record of another kind fails here, before a field of this object has changed.
    if (t.find("Type") == std::string::npos || t.size() < 5)
        return false;
    return ParsePatternType(PatternTrim(t.substr(5))) == GetType();
}

bool CVTPattern::ReadPolarity(CPatternLineReader& in)
{
    std::string v;
    if (!PatternKeyword(in, "Polarity", v))
        return false;
    // Any value other than exactly "Pos" makes the pattern negative.
    positive = v == "Pos";
    return true;
}

void CVTPattern::WritePolarity(std::string& out) const
{
    out += std::string("\t\t\t\tPolarity\t") + (positive ? "Pos" : "Neg") + "\n";
}

bool CVTPattern::SaveFile(const std::string& path) const
{
    std::string text = std::string(kPatternFileHeader) + "\n";
    Write(text);
    // Text files end their lines with CR LF.
    std::string crlf;
    // The records are built with a bare LF; the CR is put in here, in one place, for the whole
    // text.
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return WriteFileAtomically(path, crlf);
}

bool CVTPattern::LoadFile(const std::string& path, const CApertureList* apertures)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    // A pattern is a few lines; anything far larger is no pattern file.
    constexpr std::size_t kPatternFileMax = 64 * 1024;
    // One byte more than the limit is asked for, so a file of exactly 65536 bytes passes while a
    // longer one shows itself by filling the extra byte.
    std::string text(kPatternFileMax + 1, '\0');
    f.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(f.gcount()));
    if (text.size() > kPatternFileMax)
        return false;
    CPatternLineReader in(text);
    std::string header;
    // The header is compared untrimmed, so a leading or trailing blank makes the file fail.
    if (!in.ReadLine(header) || header != kPatternFileHeader)
        return false;
    return Read(in, apertures);
}

std::string CVTPatternDot::GetShapeName() const
{
    if (shape == 14)
        return shapeName;
    const char* name = CApertureList::ShapeName(shape);
    return name ? name : "";
}

bool CVTPatternDot::Write(std::string& out) const
{
    out += std::string("\t\t\t\tType\t") + PatternTypeName(GetType()) + "\n";
    const char* name = CApertureList::ShapeName(shape);
    // The second field carries the custom name and is written for the built-in shapes too, because
    // Read needs both fields.
    out += std::string("\t\t\t\tShape\t") + (name ? name : "") + ", " + QuoteString(shapeName) + "\n";
    // Lengths are hexadecimal without a prefix: the default size 127000 is written as "1f018".
    out += "\t\t\t\tSize\t" + PatternHexText(size) + "\n";
    out += "\t\t\t\tOffsets\t" + PatternHexText(row1Offset) + ", " + PatternHexText(row2Offset) + ", " +
        PatternHexText(columnSpacing) + ", " + PatternHexText(rowSpacing) + "\n";
    out += std::string("\t\t\t\tMeasureToEdge\t") + (measureToEdge ? "Yes" : "No") + "\n";
    WritePolarity(out);
    return true;
}

bool CVTPatternDot::Read(CPatternLineReader& in, const CApertureList* apertures)
{
    if (!ReadTypeLine(in))
        return false;
    std::string v;
    if (!PatternKeyword(in, "Shape", v))
        return false;
    const std::size_t comma = v.find(',');
    if (comma == std::string::npos || comma == 0)
        return false;
    const std::string first = v.substr(0, comma);
    const std::string second = PatternTrim(v.substr(comma + 1));
    if (second.empty())
        return false;
    // Stands in for the aperture list when the caller passes none, so the shape name can still be
    // looked up.
    CApertureList fallback(false);
    const int s = (apertures ? apertures : &fallback)->ShapeTypeFromName(first.c_str());
    shape = s;
    // Only the custom shape takes its name from the record; for other shapes shapeName keeps its
    // earlier value.
    if (s == 14)
        shapeName = StripQuotes(second);
    if (!PatternKeyword(in, "Size", v))
        return false;
    const char* p = v.c_str();
    if (!PatternHex(p, size))
        return false;
    if (!PatternKeyword(in, "Offsets", v))
        return false;
    p = v.c_str();
    // The order is row 1 offset, row 2 offset, column spacing, row spacing, as Write puts them.
    if (!PatternHex(p, row1Offset) || !PatternComma(p) || !PatternHex(p, row2Offset) || !PatternComma(p) ||
        !PatternHex(p, columnSpacing) || !PatternComma(p) || !PatternHex(p, rowSpacing))
        return false;
    if (!PatternKeyword(in, "MeasureToEdge", v))
        return false;
    measureToEdge = v == "Yes";
    return ReadPolarity(in);
}

CVTPatternHatched::CVTPatternHatched()
{
    SetHatchLine(0, true, 50800, 508000, 0);
    SetHatchLine(1, true, 50800, 508000, 45);
    SetHatchLine(2, true, 50800, 508000, 90);
}

void CVTPatternHatched::SetHatchLine(int index, bool enabled, int width, int spacing, double angle)
{
    if (index < 0 || index > 2)
        return;
    lines[static_cast<std::size_t>(index)] = {enabled, width, spacing, angle};
}

bool CVTPatternHatched::Write(std::string& out) const
{
    out += std::string("\t\t\t\tType\t") + PatternTypeName(GetType()) + "\n";
    for (int i = 0; i < 3; ++i) {
        const tagVTHATCHLINE& l = lines[static_cast<std::size_t>(i)];
        // Slot number, switch and angle are decimal, width and spacing hexadecimal: the default
        // slot 1 reads "1, 1, c670, 7c060, 45".
        out += "\t\t\t\tLine\t" + std::to_string(i) + ", " + (l.enabled ? "1" : "0") + ", " + PatternHexText(l.width) +
            ", " + PatternHexText(l.spacing) + ", " + PatternG(l.angle) + "\n";
    }
    WritePolarity(out);
    out += "\t\t\t\tBorder\t" + PatternHexText(border) + "\n";
    return true;
}

bool CVTPatternHatched::Read(CPatternLineReader& in, const CApertureList*)
{
    if (!ReadTypeLine(in))
        return false;
    // Three Line records are required, in any order, since the index in the record picks the slot.
    // A repeated index overwrites its slot and leaves another one as it was.
    for (int k = 0; k < 3; ++k) {
        std::string v;
        if (!PatternKeyword(in, "Line", v))
            return false;
        const char* p = v.c_str();
        int index = 0, enabled = 0;
        tagVTHATCHLINE l;
        if (!PatternInt(p, index) || !PatternComma(p) || !PatternInt(p, enabled) || !PatternComma(p) ||
            !PatternHex(p, l.width) || !PatternComma(p) || !PatternHex(p, l.spacing) || !PatternComma(p) ||
            !PatternDouble(p, l.angle))
            return false;
        // Three slots only: an index of none is no hatch record.
        if (index < 0 || index > 2)
            return false;
        l.enabled = enabled != 0;
        // Stored only after the whole line has scanned, so a slot is never half changed.
        lines[static_cast<std::size_t>(index)] = l;
    }
    if (!ReadPolarity(in))
        return false;
    std::string line;
    if (!in.ReadLine(line))
        return false;
    const std::string t = PatternTrim(line);
    // A line with another keyword belongs to the caller: it is put back and the border keeps its
    // value.
    if (t.compare(0, 6, "Border") != 0) {
        in.PushBack(line);
        return true;
    }
    const std::string v = PatternTrim(t.substr(6));
    const char* p = v.c_str();
    return PatternHex(p, border);
}

bool CVTPatternStarBurst::Write(std::string& out) const
{
    out += std::string("\t\t\t\tType\t") + PatternTypeName(GetType()) + "\n";
    out += "\t\t\t\tNumber\t" + std::to_string(number) + "\n";
    out += "\t\t\t\tSize\t" + PatternHexText(width) + "\n";
    out += "\t\t\t\tAngle\t" + PatternG(angle) + "\n";
    WritePolarity(out);
    return true;
}

bool CVTPatternStarBurst::Read(CPatternLineReader& in, const CApertureList*)
{
    if (!ReadTypeLine(in))
        return false;
    std::string v;
    if (!PatternKeyword(in, "Number", v))
        return false;
    const char* p = v.c_str();
    // The count is not limited here; Lay refuses values outside 1 to kMaxStarBurstSpokes.
    if (!PatternInt(p, number))
        return false;
    if (!PatternKeyword(in, "Size", v))
        return false;
    p = v.c_str();
    if (!PatternHex(p, width))
        return false;
    if (!PatternKeyword(in, "Angle", v))
        return false;
    p = v.c_str();
    if (!PatternDouble(p, angle))
        return false;
    return ReadPolarity(in);
}

bool CVTPatternSolid::Write(std::string& out) const
{
    // The record is this one line: a solid fill stores no polarity, and its Lay does not look at
    // it.
    out += std::string("\t\t\t\tType\t") + PatternTypeName(GetType()) + "\n";
    return true;
}

bool CVTPatternSolid::Read(CPatternLineReader& in, const CApertureList*) { return ReadTypeLine(in); }

std::vector<std::unique_ptr<CVTPattern>> DefaultPatterns()
{
    std::vector<std::unique_ptr<CVTPattern>> out;
    // The order must follow the kPattern numbers: Dot is 1 and sits at index 0, Solid is 4 and
    // sits at index 3.
    out.push_back(std::make_unique<CVTPatternDot>());
    out.push_back(std::make_unique<CVTPatternHatched>());
    out.push_back(std::make_unique<CVTPatternStarBurst>());
    out.push_back(std::make_unique<CVTPatternSolid>());
    return out;
}
