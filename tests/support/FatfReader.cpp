/*
 * Parses a sectioned text in two stages. ReadFatf first splits it into lines and gathers them into
 * raw records by section, joining continuation lines; then it turns the records of four sections
 * into typed entries through Cursor, which consumes one record from left to right. The first error
 * stops the reading with a message, and the output then holds what was read up to there.
 */
#include "support/FatfReader.h"

#include <charconv>
#include <cstddef>

#include "core/Quoting.h"

namespace pxtest {

namespace {

constexpr size_t kMaxLines = 10000000;

// Returns false in every case, so a caller can report and leave in one statement; a null error
// pointer just drops the message.
bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// A cursor over one record.
struct Cursor {
    std::string_view s;
    size_t at = 0;
    // Spaces before the character are consumed even when it doesn't match; the other readers skip
    // them too, so a failed try does no harm.
    bool Eat(char c)
    {
        while (at < s.size() && s[at] == ' ')
            ++at;
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Takes as many digits as fit the syntax: 12.5 gives 12 and leaves .5 for the next step to
    // refuse. A number too large for int fails.
    bool Int(int& v)
    {
        while (at < s.size() && s[at] == ' ')
            ++at;
        auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), v);
        if (ec != std::errc())
            return false;
        at = static_cast<size_t>(end - s.data());
        return true;
    }
    bool Quoted(std::string& v)
    {
        while (at < s.size() && s[at] == ' ')
            ++at;
        if (at >= s.size() || s[at] != '"')
            return false;
        size_t end = 0;
        v = ExtractQuoted(s.substr(at), &end);
        // A zero end is ruled out first, because at + end - 1 would then point before the quoted
        // text.
        if (end == 0 || s[at + end - 1] != '"')
            return false;
        at += end;
        return true;
    }
    bool Word(std::string& v)
    {
        while (at < s.size() && s[at] == ' ')
            ++at;
        const size_t start = at;
        while (at < s.size() && ((s[at] >= 'A' && s[at] <= 'Z') || s[at] == '_'))
            ++at;
        v = std::string(s.substr(start, at - start));
        return !v.empty();
    }
    // Reads a bracketed list: () is valid and empty, ((1,2),(3,4)) gives two pairs, and a comma
    // with no pair after it fails.
    bool Pairs(std::vector<std::pair<int, int>>& out)
    {
        if (!Eat('('))
            return false;
        if (Eat(')'))
            return true;
        do {
            std::pair<int, int> p;
            if (!Eat('(') || !Int(p.first) || !Eat(',') || !Int(p.second) || !Eat(')'))
                return false;
            out.push_back(p);
        } while (Eat(','));
        return Eat(')');
    }
};

// Accepts records such as 1,"R1","D","P",100,200,90,T; with the side either T or B.
bool ReadPart(std::string_view r, FatfPart& p)
{
    Cursor c{r};
    std::string side;
    if (!c.Int(p.number) || !c.Eat(',') || !c.Quoted(p.refDes) || !c.Eat(',') || !c.Quoted(p.device) || !c.Eat(',') ||
        !c.Quoted(p.package) || !c.Eat(',') || !c.Int(p.x) || !c.Eat(',') || !c.Int(p.y) || !c.Eat(',') ||
        !c.Int(p.rotation) || !c.Eat(',') || !c.Word(side) || (side != "T" && side != "B") || !c.Eat(';'))
        return false;
    p.side = side[0];
    return true;
}

bool ReadNet(std::string_view r, FatfNet& n)
{
    Cursor c{r};
    std::string kind;
    if (!c.Int(n.number) || !c.Eat(',') || !c.Quoted(n.name) || !c.Eat(',') || !c.Word(kind) ||
        (kind != "P" && kind != "S") || !c.Eat(',') || !c.Pairs(n.pins) || !c.Eat(';'))
        return false;
    n.power = kind == "P";
    return true;
}

bool ReadPadStack(std::string_view r, FatfPadStack& s)
{
    Cursor c{r};
    std::string name, kind;
    if (!c.Int(s.number) || !c.Eat(',') || !c.Quoted(name) || !c.Eat(',') || !c.Int(s.drill) || !c.Eat(',') ||
        !c.Word(kind) || (kind != "N" && kind != "B" && kind != "P"))
        return false;
    s.kind = kind[0];
    // Kind N ends right after its letter, while B and P must be followed by a list of pairs. The
    // name is checked for syntax but not stored.
    if (s.kind != 'N' && (!c.Eat(',') || !c.Pairs(s.pads)))
        return false;
    return c.Eat(';');
}

}  // namespace

bool ReadFatf(std::string_view text, FatfFile& out, std::string* error)
{
    // Cleared at the start so that nothing from an earlier read mixes with this one.
    out = FatfFile();
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (lines.size() > kMaxLines)
            return Fail(error, "too many lines");
        // A carriage return and line feed count as one line end, so "a\r\nb" gives two lines
        // without a blank one between them.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    std::string section;
    std::vector<std::string>* records = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (out.ended) {
            if (!line.empty())
                return Fail(error, "text after :EOF");
            continue;
        }
        if (line.empty())
            continue;
        // An empty section name means the reader stands between sections, where only :EOF, header
        // lines and section names are accepted.
        if (section.empty()) {
            if (line == ":EOF") {
                out.ended = true;
                continue;
            }
            if (line[0] == ';' || (line[0] == ':' && line.back() == ';') || line.substr(0, 3) == ":NO") {
                if (!out.sections.empty())
                    return Fail(error, "header line after a section: " + std::string(line));
                out.header.emplace_back(line);
                continue;
            }
            if (line[0] != ':' || line.size() < 2)
                return Fail(error, "line outside a section: " + std::string(line));
            section = std::string(line);
            // Checked before the operator[] below, which would itself create the entry.
            if (out.records.count(section))
                return Fail(error, "section twice: " + section);
            out.sections.push_back(section);
            records = &out.records[section];
            continue;
        }
        if (line == ":EOD") {
            section.clear();
            records = nullptr;
            continue;
        }
        // Exactly four spaces are removed and the rest is joined without a separator, so a record
        // may be broken in the middle of a value.
        if (line.substr(0, 4) == "    ") {
            if (records->empty())
                return Fail(error, "continuation without a record in " + section);
            records->back() += std::string(line.substr(4));
            continue;
        }
        records->emplace_back(line);
    }
    if (!section.empty())
        return Fail(error, "section without :EOD: " + section);
    if (!out.ended)
        return Fail(error, "no :EOF");
    // Indexing creates an empty entry for an absent section, so these sections are optional, and
    // out.sections still lists only those met in the text.
    for (const std::string& r : out.records[":PARTS"]) {
        FatfPart p;
        if (!ReadPart(r, p))
            return Fail(error, "bad PARTS record: " + r);
        out.parts.push_back(p);
    }
    for (const std::string& r : out.records[":NETS"]) {
        FatfNet n;
        if (!ReadNet(r, n))
            return Fail(error, "bad NETS record: " + r);
        out.nets.push_back(n);
    }
    for (const std::string& r : out.records[":PAD_STACKS"]) {
        FatfPadStack s;
        if (!ReadPadStack(r, s))
            return Fail(error, "bad PAD_STACKS record: " + r);
        out.padStacks.push_back(s);
    }
    for (const std::string& r : out.records[":PACKAGES"]) {
        // Lines starting with a tab are passed over; from the others only the leading number and
        // name are parsed, and the name is kept.
        if (r.empty() || r[0] == '\t')
            continue;
        Cursor c{r};
        int number = 0;
        std::string name;
        if (!c.Int(number) || !c.Eat(',') || !c.Quoted(name))
            return Fail(error, "bad PACKAGES record: " + r);
        out.packages.push_back(name);
    }
    return true;
}

}  // namespace pxtest
