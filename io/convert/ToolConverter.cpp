/*
 * Matches sample tool-list lines against line formats, collects the tools found, and writes and
 * reads converters as text. A format is a list of pointers into kToolConverterColumns plus groups
 * of plated texts. MatchSampleLines leaves matched flags on formats, groups and values;
 * ConverterText writes only what carries them, so matching has to come first. LoadConverterText
 * goes the other way and rebuilds formats from statements, refusing those that do not fit this
 * model. Delimiter, comment and header count are shared by all formats.
 */
#include "io/convert/ToolConverter.h"

#include <cstdlib>
#include <cstring>

#include "appsvc/Options.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

// A column's kind is also its index here, so the rows must stay in kind order. Formats keep
// pointers into this table, so comparing two column lists compares addresses. The last row has
// null texts, which loops must test for.
const CToolConverterColumnEntry kToolConverterColumns[14] = {
    {0, "Tool Number", "$dcode", true},
    {1, "Size", "$xsize", true},
    {2, "Plunge", "$plunge", true},
    {3, "Retract", "$retract", true},
    {4, "Feed", "$feed", true},
    {5, "RPM", "$rpm", true},
    {6, "Depth Offset", "$depthoffset", true},
    {7, "Max Hits", "$maxhits", true},
    {8, "Link Tool", "$linktool", true},
    {9, "Type", "$tooltype", true},
    {10, "Legend", "$legend", true},
    {11, "Plated", "$plated", true},
    {12, "Skip", "$skip", false},
    {13, nullptr, nullptr, false},
};

namespace {

struct Group {
    const char* label;
    const char* keyword;
};
const Group kGroups[3] = {{"Plated", "FORMAT_PTH"}, {"Unplated", "FORMAT_NPTH"}, {"Both", "FORMAT_ROUND"}};

// Delimiter 0 takes blanks and control characters, 1 a comma, any other value the first character
// of other. With an empty other nothing delimits, so the whole line is one field.
bool IsDelimiter(char c, int delimiter, const std::string& other)
{
    if (delimiter == 0)
        return static_cast<signed char>(c) <= 32;
    if (delimiter == 1)
        return c == ',';
    return !other.empty() && c == other[0];
}

int FindColumn(const CToolLineFormat& f, int kind)
{
    for (size_t i = 0; i < f.columns.size(); ++i)
        if (f.columns[i]->kind == kind)
            return static_cast<int>(i);
    return -1;
}

const CToolConverterColumnEntry* ColumnByKeyword(const std::string& keyword)
{
    for (const auto& c : kToolConverterColumns)
        if (c.keyword && keyword == c.keyword)
            return &c;
    return nullptr;
}

// True for an empty p, so MatchSampleLines tests for an empty comment before calling this;
// otherwise it would skip every line.
bool StartsWithText(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

CToolConverterPlatedEntry NewGroup(const Group& g)
{
    CToolConverterPlatedEntry e;
    e.label = g.label;
    e.keyword = g.keyword;
    return e;
}

}  // namespace

std::string ToolConverterFolder()
{
    const ProgramOptions& o = Options();
    if (o.paths.Has("Tool Converters") && !o.paths.Text("Tool Converters").empty())
        return ToDiskPath(o.paths.Text("Tool Converters"));
    return JoinPath(ApplicationDataFolder(), "ToolConv");
}

void CToolConverterDialog::SetSampleLines(const std::vector<std::string>& text)
{
    lines.clear();
    for (const std::string& t : text)
        lines.push_back({t, kToolLineBlack, false});
}

void CToolConverterDialog::AddLineFormat()
{
    CToolLineFormat f;
    f.columns = {&kToolConverterColumns[kToolColNumber], &kToolConverterColumns[kToolColSize]};
    CToolConverterPlatedEntry plated = NewGroup(kGroups[0]), unplated = NewGroup(kGroups[1]),
                              both = NewGroup(kGroups[2]);
    plated.values.Add("Y");
    unplated.values.Add("N");
    both.values.Add("B");
    // The empty text makes this the fallback group: MatchSampleLines puts a line there when the
    // format has no plated column or its plated text is in no group.
    both.values.Add("");
    for (auto* g : {&plated, &unplated, &both}) {
        g->valueMatched.assign(g->values.size(), false);
        f.groups.push_back(*g);
    }
    formats.push_back(std::move(f));
}

void CToolConverterDialog::InsertColumn(int position, int kind)
{
    if (current < 0 || current >= static_cast<int>(formats.size()) || kind < 0 || kind >= kToolColEnd)
        return;
    CToolLineFormat& f = formats[current];
    // Skip may occur many times; a second column of another kind would not be found by FindColumn.
    if (kind != kToolColSkip && FindColumn(f, kind) >= 0)
        return;
    position = std::clamp(position, 0, static_cast<int>(f.columns.size()));
    f.columns.insert(f.columns.begin() + position, &kToolConverterColumns[kind]);
}

// Without its number or size column a format matches no line.
void CToolConverterDialog::DeleteColumn(int position)
{
    if (current < 0 || current >= static_cast<int>(formats.size()))
        return;
    CToolLineFormat& f = formats[current];
    if (position >= 0 && position < static_cast<int>(f.columns.size()))
        f.columns.erase(f.columns.begin() + position);
}

// Returns false and leaves text alone when the line has no such field. Blanks in a row act as one
// delimiter, while with a comma or another character each one counts: "T1,,0.5" has the fields
// "T1", "" and "0.5", and "T1," has an empty second field.
bool CToolConverterDialog::GetField(int line, int field, std::string& text) const
{
    if (line < 0 || line >= static_cast<int>(lines.size()) || field < 0)
        return false;
    const std::string& s = lines[line].text;
    size_t i = 0;
    if (delimiter == 0) {
        for (int n = 0;; ++n) {
            while (i < s.size() && IsDelimiter(s[i], 0, otherDelimiter))
                ++i;
            if (i >= s.size())
                return false;
            const size_t start = i;
            while (i < s.size() && !IsDelimiter(s[i], 0, otherDelimiter))
                ++i;
            if (n == field) {
                text = s.substr(start, i - start);
                return true;
            }
        }
    }
    for (int n = 0; n < field; ++n) {
        while (i < s.size() && !IsDelimiter(s[i], delimiter, otherDelimiter))
            ++i;
        if (i >= s.size())
            return false;
        ++i;  // the delimiter
    }
    size_t end = i;
    while (end < s.size() && !IsDelimiter(s[end], delimiter, otherDelimiter))
        ++end;
    text = s.substr(i, end - i);
    return true;
}

// An empty line has no fields when blanks delimit, but one empty field when a comma does.
int CToolConverterDialog::CountFields(int line) const
{
    std::string t;
    int n = 0;
    while (GetField(line, n, t))
        ++n;
    return n;
}

// The line may have more fields than the format has columns, but not fewer. The size must begin
// with a digit or a point, which keeps out headings such as "Tool Size". True with group -1 means
// that the columns fit but no plated text was recognised; the caller settles the group.
bool CToolConverterDialog::MatchLine(const CToolLineFormat& format, int line, int& group, int& value) const
{
    group = value = -1;
    if (CountFields(line) < static_cast<int>(format.columns.size()))
        return false;
    const int tool = FindColumn(format, kToolColNumber);
    const int size = FindColumn(format, kToolColSize);
    std::string text;
    if (tool < 0 || !GetField(line, tool, text))
        return false;
    if (size < 0 || !GetField(line, size, text) || text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
        return false;
    const int plated = FindColumn(format, kToolColPlated);
    if (plated >= 0 && GetField(line, plated, text)) {
        for (size_t g = 0; g < format.groups.size(); ++g) {
            const int at = format.groups[g].values.Find(text);
            if (at >= 0) {
                group = static_cast<int>(g);
                value = at;
                break;
            }
        }
    }
    return true;
}

void CToolConverterDialog::MatchSampleLines()
{
    // The results of the last run go first: the flags are only ever set further down, and
    // ConverterText would otherwise still write formats that no longer match.
    tools.clear();
    for (CToolLineFormat& f : formats) {
        f.matched = false;
        for (auto& g : f.groups) {
            g.matched = false;
            g.valueMatched.assign(g.values.size(), false);
        }
    }
    for (auto& l : lines) {
        l.matched = false;
        l.colour = kToolLineBlack;
    }
    for (int li = 0; li < static_cast<int>(lines.size()); ++li) {
        if ((!comment.empty() && StartsWithText(lines[li].text, comment.c_str())) || li < initialLines)
            continue;
        // The first format that takes the line wins, so the order of formats matters. A format
        // whose columns fit but which has no group for the line lets the next one try.
        for (int fi = 0; fi < static_cast<int>(formats.size()) && !lines[li].matched; ++fi) {
            CToolLineFormat& f = formats[fi];
            int group = -1, value = -1;
            if (!MatchLine(f, li, group, value))
                continue;
            if (group < 0) {
                for (size_t g = 0; g < f.groups.size() && group < 0; ++g) {
                    const int at = f.groups[g].values.Find("");
                    if (at >= 0) {
                        group = static_cast<int>(g);
                        value = at;
                    }
                }
            }
            if (group < 0)
                continue;  // in no group: the line stays unmatched
            f.matched = true;
            f.groups[group].matched = true;
            f.groups[group].valueMatched[value] = true;
            lines[li].colour = fi == current ? kToolLineCurrent : kToolLineOther;
            lines[li].matched = true;
            CConvertedToolEntry tool;
            for (size_t c = 0; c < f.columns.size(); ++c) {
                const int kind = f.columns[c]->kind;
                std::string text;
                // The result can be ignored: MatchLine has made sure that the line has a field for
                // each column.
                GetField(li, static_cast<int>(c), text);
                if (kind == kToolColNumber) {
                    // The number is kept without leading T's and the blanks after them, so "T01"
                    // and "T 01" both give "01"; tPrefix makes ConverterText put the T into the
                    // pattern.
                    tPrefix = !text.empty() && text[0] == 'T';
                    size_t b = 0;
                    while (b < text.size() && text[b] == 'T')
                        ++b;
                    while (b < text.size() && (text[b] == ' ' || text[b] == '\t'))
                        ++b;
                    tool.texts[0] = text.substr(b);
                } else if (kind >= kToolColSize && kind <= kToolColLegend) {
                    tool.texts[kind] = text;
                }
            }
            // Taken from the group, not from the field: a "Y" matched under FORMAT_PTH is stored
            // as "Plated".
            tool.texts[11] = f.groups[group].label;
            tools.push_back(std::move(tool));
        }
    }
}

// Writes one statement per matched value of each matched group. Columns number, size and plated,
// split by commas, with tPrefix set and "Y" matched under FORMAT_PTH, give
// FORMAT_PTH:T$dcode\,+$xsize\,+Y.
std::string CToolConverterDialog::ConverterText(const std::string& path) const
{
    static const char* const kUnits[] = {"$$INCH", "$$MIL", "$$MM", "$$MICRON"};
    std::string out = "# Custom Tool converter\n\nNAME " + NameOf(path) + "\nVERSION 1.0\n";
    const std::string sample = NameOf(sampleFileName);
    const size_t dot = sample.rfind('.');
    if (dot != std::string::npos && dot + 1 < sample.size())
        out += "EXTENSION " + sample.substr(dot + 1) + "\n\n";
    out += "CUSTOM $$NO\n\n";
    out += std::string("DEFAULT_UNITS ") + kUnits[(units >= 0 && units <= 3) ? units : 0] + "\n\n";
    out += "HEADER " + std::to_string(initialLines) + "\n";
    if (!comment.empty())
        out += "SKIP " + comment + "\n";
    out += "\n";
    const std::string d = delimiter == 0 ? "[\t ]" : delimiter == 1 ? "\\," : "\\" + otherDelimiter.substr(0, 1);
    for (const CToolLineFormat& f : formats) {
        if (!f.matched)
            continue;
        for (const CToolConverterPlatedEntry& g : f.groups) {
            if (!g.matched)
                continue;
            for (size_t v = 0; v < g.values.size(); ++v) {
                if (v >= g.valueMatched.size() || !g.valueMatched[v])
                    continue;
                std::string line = g.keyword + ":";
                for (size_t p = 0; p < f.columns.size(); ++p) {
                    const int kind = f.columns[p]->kind;
                    // An empty value means no plated text, so the column goes out with neither
                    // text nor delimiter. LoadConverterText gives a statement without such a text
                    // an empty value again.
                    if (kind == kToolColPlated && g.values[v].empty())
                        continue;
                    if (p > 0)
                        line += d + "+";
                    else if (delimiter == 0)
                        line += d + "*";
                    if (kind == kToolColNumber)
                        line += tPrefix ? "T$dcode" : "$dcode";
                    else if (kind == kToolColPlated)
                        line += g.values[v];
                    else
                        line += f.columns[p]->keyword;
                }
                out += line + "\n";
            }
        }
    }
    return out;
}

bool CToolConverterDialog::WriteConverter(const std::string& path) const
{
    return WriteFileAtomically(path, ConverterText(path));
}

// Returns an empty string on success, else the message. After a message formats may hold part of
// the file, while delimiter and current keep their old values.
std::string CToolConverterDialog::LoadConverterText(const std::string& text)
{
    formats.clear();
    units = 0;
    initialLines = 0;
    comment.clear();
    std::string fileDelimiter;
    bool any = false;
    std::vector<std::string> keywords;
    for (const auto& c : kToolConverterColumns)
        if (c.keyword)
            keywords.push_back(c.keyword);
    // Lets the T form that ConverterText writes be read as the number column.
    const std::vector<tagPATTERNPREFIX> prefixes = {{"T$dcode", "$dcode", -1}};
    CDescriptionLines in(text);
    std::string line;
    try {
        while (in.Next(line)) {
            if (ReadBasicDescriptionLine(line, units, initialLines, comment))
                continue;
            const Group* group = nullptr;
            for (const Group& g : kGroups)
                if (StartsWithText(line, (std::string(g.keyword) + ":").c_str())) {
                    group = &g;
                    break;
                }
            if (!group)
                continue;
            const std::string statement = line.substr(std::strlen(group->keyword) + 1);
            if (statement.empty())
                return "Invalid tool converter file format";
            const std::vector<std::string> tokens = TokenizeBasicPattern(statement, keywords, prefixes, nullptr);
            const std::string delim = BasicPatternDelimiter(tokens);
            if (!delim.empty() && !IsBasicDelimiter(delim))
                return kNotBasicConverter;
            // The dialog has one delimiter for all formats, so the first one found binds the later
            // statements.
            if (fileDelimiter.empty())
                fileDelimiter = delim;
            else if (!delim.empty() && delim != fileDelimiter)
                return kNotBasicConverter;
            // Apart from keywords and delimiters a statement may hold one plain text, which is
            // taken as the plated text. A second one has no place in the model.
            std::string literal;
            bool haveLiteral = false;
            for (const std::string& t : tokens) {
                if (!t.empty() && t[0] == '$')
                    continue;
                if (t == fileDelimiter)
                    continue;
                if (haveLiteral || t == " " || !IsBasicLiteral(t))
                    return kNotBasicConverter;
                literal = t;
                haveLiteral = true;
            }
            // The statement's columns.
            std::vector<const CToolConverterColumnEntry*> columns;
            // The plain text marks where the plated column stands: $dcode, $xsize and N become
            // number, size and plated. The keyword $plated itself is refused, since a group needs
            // the actual text.
            for (const std::string& t : tokens) {
                if (!literal.empty() && t == literal) {
                    columns.push_back(&kToolConverterColumns[kToolColPlated]);
                    continue;
                }
                if (t == fileDelimiter)
                    continue;
                const CToolConverterColumnEntry* c = ColumnByKeyword(t);
                if (!c || c->kind == kToolColPlated)
                    return kNotBasicConverter;
                columns.push_back(c);
            }
            // One column alone is written back without its delimiter, which then no longer reads.
            if (columns.size() < 2)
                return kNotBasicConverter;
            any = true;
            CToolLineFormat* target = nullptr;
            // Statements with the same columns in the same order share a format, so a FORMAT_PTH
            // line ending in Y and a FORMAT_NPTH line ending in N become two groups of one format.
            for (CToolLineFormat& f : formats)
                if (f.columns == columns) {
                    target = &f;
                    break;
                }
            if (!target) {
                formats.push_back(CToolLineFormat{});
                // Taken after the push_back, which may move the formats.
                target = &formats.back();
                target->columns = columns;
            }
            CToolConverterPlatedEntry* g = nullptr;
            for (auto& e : target->groups)
                if (e.label == group->label && e.keyword == group->keyword)
                    g = &e;
            if (!g) {
                target->groups.push_back(NewGroup(*group));
                g = &target->groups.back();
            }
            g->values.Add(literal);
            g->valueMatched.resize(g->values.size(), false);
        }
    } catch (const CConverterFormatError& e) {
        return e.what();
    }
    if (!any || fileDelimiter.empty())
        return kNotBasicConverter;
    // A blank delimiter arrives as one space. otherDelimiter is set just for the third choice.
    if (fileDelimiter == " ") {
        delimiter = 0;
    } else if (fileDelimiter == ",") {
        delimiter = 1;
    } else {
        delimiter = 2;
        otherDelimiter = fileDelimiter.substr(0, 1);
    }
    current = 0;
    return {};
}

// A name with a slash is used as a path, else looked up in ToolConverterFolder. Clearing first
// keeps a failed read from leaving the former formats.
std::string CToolConverterDialog::LoadConverter(const std::string& fileName)
{
    formats.clear();
    const std::string path =
        fileName.find('/') != std::string::npos ? fileName : JoinPath(ToolConverterFolder(), fileName);
    std::optional<std::string> text;
    try {
        text = ReadConverterFileText(path);
    } catch (const CConverterFormatError& e) {
        return e.what();
    }
    if (!text)
        return "Could not open converter file '" + path + "'";
    return LoadConverterText(*text);
}

// Reads the whole file into a model that is then dropped; an empty message means success.
bool CanEditToolConverter(const std::string& fileName)
{
    if (fileName.empty())
        return false;
    CToolConverterDialog model;
    return model.LoadConverter(fileName).empty();
}
