/*
 * Converts between the converter's settings with its line formats and the text of a description
 * file, in both directions. Writing emits one statement for each name marked used. Reading takes
 * the text line by line, sorts out the settings lines, cuts each shape statement into tokens,
 * determines its delimiter and merges it into the format with the same columns. The reader accepts
 * only statements the writer could express again and throws CConverterFormatError for others, so
 * tokenizer, literal checks and writer must be changed together. Formats refer to columns by
 * pointers into one shared table.
 */
#include "apertures/ApConverterModel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "appsvc/Options.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

// Entries are indexed by column type, so the order must match the kApCol values. The last one has
// no placeholder and ends the list.
const CApertureConverterColumnEntry kApertureConverterColumns[7] = {
    {0, "D-code", "$dcode", true}, {1, "Shape", "$shape", true},  {2, "X Size", "$xsize", true},
    {3, "Y Size", "$ysize", true}, {4, "Rotation", "$rot", true}, {5, "Skip", "$skip", false},
    {-1, nullptr, nullptr, false},
};

// The order is shared with kDefaultNames, row for row.
const tagAPCONVERTERSHAPE kApertureConverterShapes[10] = {
    {"Round", "FORMAT_ROUND"},     {"Rect", "FORMAT_RECT"},     {"Square", "FORMAT_SQUARE"},
    {"Oblong", "FORMAT_OBLONG"},   {"Donut", "FORMAT_DONUT"},   {"Diamond", "FORMAT_DIAMOND"},
    {"Octagon", "FORMAT_OCTAGON"}, {"Therm", "FORMAT_THERMAL"}, {"Therm45", "FORMAT_THERM45"},
    {"Target", "FORMAT_TARGET"},
};

namespace {

// The names a default format starts with, one row per shape; unused cells are null and are
// skipped.
const char* const kDefaultNames[10][3] = {
    {"ROUNDED", "ROUND", "CIRCLE"}, {"RECTANGULAR", "RECTANGLE", "RECT"}, {"SQUARE", nullptr, nullptr},
    {"OBLONG", nullptr, nullptr},   {"DONUT", nullptr, nullptr},          {"DIAMOND", nullptr, nullptr},
    {"OCTAGON", nullptr, nullptr},  {"THERMAL", nullptr, nullptr},        {"THERMAL45", nullptr, nullptr},
    {"TARGET", nullptr, nullptr},
};

constexpr size_t kMaxDescriptionLine = 499;
constexpr std::streamsize kMaxDescriptionSize = 1 << 20;

// The signed comparison makes control characters and also bytes from 0x80 up count as blank: 0xE9
// is -23 and so below 32.
bool IsBlank(char c) { return static_cast<signed char>(c) <= 32; }

// The excluded characters have a meaning of their own in patterns: placeholder, bracket set,
// repeat marks and escape. The cast is needed because ispunct is undefined for negative values.
bool IsDelimiterChar(char c)
{
    return std::ispunct(static_cast<unsigned char>(c)) && c != '$' && c != '[' && c != ']' && c != '*' && c != '+' &&
        c != '\\';
}

// Flushes the pending literal into the tokens and empties it; an empty one adds nothing. Leading
// backslashes go first, then trailing '*', then trailing '+', so "ROUND+*" becomes "ROUND".
void AddLiteral(std::vector<std::string>& tokens, std::string& lit)
{
    if (lit.empty())
        return;
    size_t b = 0;
    while (b < lit.size() && lit[b] == '\\')
        ++b;
    std::string t = lit.substr(b);
    while (!t.empty() && t.back() == '*')
        t.pop_back();
    while (!t.empty() && t.back() == '+')
        t.pop_back();
    lit.clear();
    // A bracket set of blanks stands for the blank delimiter: a tab and a space in brackets become
    // the token " ". Any other member has no equivalent in the settings and is refused.
    if (t.size() > 2 && t.front() == '[' && t.back() == ']') {
        for (size_t i = 1; i + 1 < t.size(); ++i)
            if (!IsBlank(t[i]))
                throw CConverterFormatError(kNotBasicConverter);
        tokens.push_back(" ");
        return;
    }
    if (!t.empty())
        tokens.push_back(t);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

const CApertureConverterColumnEntry* ColumnOf(const std::string& placeholder)
{
    for (const auto& c : kApertureConverterColumns)
        if (c.placeholder && placeholder == c.placeholder)
            return &c;
    return nullptr;
}

}  // namespace

// No value means that the file is missing or cannot be opened; a file over the size limit throws
// instead.
std::optional<std::string> ReadConverterFileText(const std::string& path)
{
    if (!FileExists(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte more than the limit is asked for, so a file of exactly 1048576 bytes passes while
    // one more byte shows that it is too large.
    std::string text(static_cast<size_t>(kMaxDescriptionSize) + 1, '\0');
    in.read(text.data(), kMaxDescriptionSize + 1);
    if (in.gcount() > kMaxDescriptionSize)
        throw CConverterFormatError(kNotBasicConverter);
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

bool CDescriptionLines::Next(std::string& line)
{
    if (!std::getline(m_in, line))
        return false;
    // Removes the carriage return that CR LF files leave behind, before the length is checked: 499
    // characters pass and 500 throw.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.size() > kMaxDescriptionLine)
        throw CConverterFormatError(kNotBasicConverter);
    return true;
}

// True means that the line is dealt with, including the ones ignored here; false leaves it to the
// caller as a possible shape statement.
bool ReadBasicDescriptionLine(const std::string& line, int& units, int& initialLines, std::string& comment)
{
    if (line.empty() || line[0] == '#' || StartsWith(line, "NAME ") || StartsWith(line, "VERSION ") ||
        StartsWith(line, "EXTENSION ") || StartsWith(line, "CUSTOM "))
        return true;
    if (StartsWith(line, "DEFAULT_UNITS ")) {
        const std::string v = line.substr(14);
        // The numbers are the indexes of kUnits in ConverterDescriptionText. An unknown unit
        // counts as inches.
        units = StartsWith(v, "$$MIL") ? 1 : StartsWith(v, "$$MM") ? 2 : StartsWith(v, "$$MICRON") ? 3 : 0;
        return true;
    }
    if (StartsWith(line, "HEADER ")) {
        // Text that is not a number gives 0, and negative counts are raised to 0.
        initialLines = std::max(0, std::atoi(line.c_str() + 7));
        return true;
    }
    if (StartsWith(line, "SKIP ")) {
        comment = line.substr(5);
        return true;
    }
    return false;
}

bool IsBasicDelimiter(const std::string& delimiter)
{
    return delimiter == " " || (delimiter.size() == 1 && IsDelimiterChar(delimiter[0]));
}

// Accepts just what passes through AddLiteral unchanged, since that strips leading backslashes and
// trailing repeat marks.
bool IsBasicLiteral(const std::string& text)
{
    // One delimiter character alone would read back as the statement's delimiter.
    return !text.empty() && text.back() != '*' && text.back() != '+' && text.front() != '\\' &&
        !(text.size() == 1 && IsDelimiterChar(text[0]));
}

// Picks the token that occurs most often, the earlier one on a tie: "$dcode" "," "ROUND" ","
// "$xsize" gives ",". The first pass considers real delimiters only.
std::string BasicPatternDelimiter(const std::vector<std::string>& tokens)
{
    auto count = [&](const std::string& t) {
        size_t n = 0;
        for (const auto& x : tokens)
            n += x == t;
        return n;
    };
    std::string best;
    size_t bestCount = 0;
    for (const auto& t : tokens)
        if ((t == " " || (t.size() == 1 && IsDelimiterChar(t[0]))) && t != best && count(t) > bestCount) {
            best = t;
            bestCount = count(t);
        }
    if (!best.empty())
        return best;
    // With no real delimiter, a word may come back, as "ROUND" does for "$dcode" "ROUND". The
    // caller has to check the result with IsBasicDelimiter.
    for (const auto& t : tokens)
        if (!t.empty() && t[0] != '$' && t != best && count(t) > bestCount) {
            best = t;
            bestCount = count(t);
        }
    return best;
}

// Returns the position of the text, whether it was there already or has just been added.
// Comparison is exact, so case counts.
size_t CUniqueStringArray::Add(const std::string& text)
{
    const int at = Find(text);
    if (at >= 0)
        return static_cast<size_t>(at);
    push_back(text);
    return size() - 1;
}

int CUniqueStringArray::Find(const std::string& text) const
{
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] == text)
            return static_cast<int>(i);
    return -1;
}

// A copy takes the names but not their marks: nameUsed starts all false with one mark per name.
CApertureConverterShapeEntry::CApertureConverterShapeEntry(const CApertureConverterShapeEntry& o)
    : displayName(o.displayName), keyword(o.keyword), names(o.names), nameUsed(o.names.size(), false)
{}

CApertureConverterShapeEntry& CApertureConverterShapeEntry::operator=(const CApertureConverterShapeEntry& o)
{
    displayName = o.displayName;
    keyword = o.keyword;
    names = o.names;
    // The marks describe one particular use of the entry, so assignment resets them instead of
    // copying them.
    used = false;
    nameUsed.assign(names.size(), false);
    return *this;
}

// The shapes are copied through their own copy constructor, so their names arrive unmarked as
// well.
CApertureLineFormat::CApertureLineFormat(const CApertureLineFormat& o)
    : dPrefix(o.dPrefix), dMinusPrefix(o.dMinusPrefix), columns(o.columns), widths(o.widths), shapes(o.shapes)
{}

CApertureLineFormat& CApertureLineFormat::operator=(const CApertureLineFormat& o)
{
    // An assigned format counts as unused, and the writer skips it until it is marked.
    used = false;
    dPrefix = o.dPrefix;
    dMinusPrefix = o.dMinusPrefix;
    columns = o.columns;
    widths = o.widths;
    shapes = o.shapes;
    return *this;
}

std::string ApertureConverterFolder()
{
    const ProgramOptions& o = Options();
    // A setting that is present but empty is treated like a missing one.
    if (o.paths.Has("Aperture Converters") && !o.paths.Text("Aperture Converters").empty())
        return ToDiskPath(o.paths.Text("Aperture Converters"));
    return JoinPath(ApplicationDataFolder(), "ApConv");
}

// Appends one format with the columns from D-code to rotation and all ten shapes. No name is
// marked, so it adds nothing to the written text until something in it is marked used.
void AddDefaultFormat(std::vector<CApertureLineFormat>& formats)
{
    CApertureLineFormat f;
    for (int c = kApColDcode; c <= kApColRotation; ++c)
        f.columns.push_back(&kApertureConverterColumns[c]);
    for (int s = 0; s < 10; ++s) {
        CApertureConverterShapeEntry e(kApertureConverterShapes[s].displayName, kApertureConverterShapes[s].keyword);
        for (const char* n : kDefaultNames[s])
            if (n)
                e.names.Add(n);
        // Sized after the names have been added, to keep one mark per name.
        e.nameUsed.assign(e.names.size(), false);
        f.shapes.push_back(std::move(e));
    }
    formats.push_back(std::move(f));
}

// Only names marked used, in a used shape of a used format, become statements. The settings come
// first, in the form ReadBasicDescriptionLine takes apart.
std::string ConverterDescriptionText(const std::string& path, const std::string& samplePath,
                                     const tagAPCONVERTERSETTINGS& settings,
                                     const std::vector<CApertureLineFormat>& formats)
{
    static const char* const kUnits[] = {"$$INCH", "$$MIL", "$$MM", "$$MICRON"};
    std::string out = "# Custom aperture converter\n\n";
    out += "NAME " + NameOf(path) + "\n";
    out += "VERSION 1.0\n";
    const std::string sample = NameOf(samplePath);
    const size_t dot = sample.rfind('.');
    // A sample name without a dot, or with the dot at its end, gives no EXTENSION line.
    if (dot != std::string::npos && dot + 1 < sample.size())
        out += "EXTENSION " + sample.substr(dot + 1) + "\n\n";
    out += "CUSTOM $$NO\n\n";
    out += std::string("DEFAULT_UNITS ") + kUnits[(settings.units >= 0 && settings.units <= 3) ? settings.units : 0] +
        "\n\n";
    out += "HEADER " + std::to_string(settings.initialLines) + "\n";
    if (!settings.comment.empty())
        out += "SKIP " + settings.comment + "\n";
    out += "\n";
    // Blanks are written as a bracket set and other delimiters with a backslash, the two forms the
    // tokenizer turns back into a single delimiter token.
    std::string delimiter;
    if (settings.delimiter == 0)
        delimiter = "[\t ]";
    else if (settings.delimiter == 1)
        delimiter = "\\,";
    else
        delimiter = "\\" + settings.otherDelimiter.substr(0, 1);
    for (const CApertureLineFormat& f : formats) {
        if (!f.used)
            continue;
        for (const CApertureConverterShapeEntry& s : f.shapes) {
            if (!s.used)
                continue;
            for (size_t n = 0; n < s.names.size(); ++n) {
                // A name beyond the end of the marks counts as unused.
                if (n >= s.nameUsed.size() || !s.nameUsed[n])
                    continue;
                // For D-code, shape and x size, a comma, a D prefix and the name ROUND, the line
                // becomes FORMAT_ROUND:D$dcode\,+ROUND\,+$xsize.
                std::string line = s.keyword + ":";
                for (size_t c = 0; c < f.columns.size(); ++c) {
                    if (c > 0)
                        line += delimiter + "+";
                    else if (settings.delimiter == 0)
                        line += delimiter + "*";
                    const CApertureConverterColumnEntry* col = f.columns[c];
                    if (col->type == kApColDcode)
                        line += f.dPrefix ? "D$dcode" : f.dMinusPrefix ? "D-$dcode" : "$dcode";
                    else if (col->type == kApColShape)
                        line += s.names[n];
                    else
                        line += col->placeholder;
                }
                out += line + "\n";
            }
        }
    }
    return out;
}

bool WriteConverterDescription(const std::string& path, const std::string& samplePath,
                               const tagAPCONVERTERSETTINGS& settings, const std::vector<CApertureLineFormat>& formats)
{
    return WriteFileAtomically(path, ConverterDescriptionText(path, samplePath, settings, formats));
}

// Scans from left to right, tries the special forms at each position and collects what fits none
// of them in lit. Each recognised form flushes lit first, so tokens come out in pattern order.
// Prefix matches set entries of flags but do not reset any, so the caller clears them beforehand.
std::vector<std::string> TokenizeBasicPattern(const std::string& pattern, const std::vector<std::string>& keywords,
                                              const std::vector<tagPATTERNPREFIX>& prefixes, bool* flags)
{
    std::vector<std::string> tokens;
    std::string lit;
    size_t i = 0;
    // Skips a single repeat mark after a delimiter; the count it stands for is not kept.
    auto repeat = [&] {
        if (i < pattern.size() && (pattern[i] == '*' || pattern[i] == '+'))
            ++i;
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        // A comma is a delimiter even without a backslash, whereas other delimiter characters need
        // one and are otherwise part of a literal.
        if (c == ',') {
            AddLiteral(tokens, lit);
            tokens.push_back(",");
            ++i;
            repeat();
            continue;
        }
        // An escaped delimiter, as the editors write a comma or another delimiter.
        if (c == '\\' && i + 1 < pattern.size() && IsDelimiterChar(pattern[i + 1])) {
            AddLiteral(tokens, lit);
            tokens.push_back(std::string(1, pattern[i + 1]));
            i += 2;
            repeat();
            continue;
        }
        // A run of blanks of any length gives one " " token.
        if (IsBlank(c)) {
            AddLiteral(tokens, lit);
            while (i < pattern.size() && IsBlank(pattern[i]))
                ++i;
            repeat();
            tokens.push_back(" ");
            continue;
        }
        bool found = false;
        // Tested before the keywords because the leading D would otherwise end up in a literal.
        // "D-$dcode" yields the token "$dcode", and the prefix survives only as a flag.
        for (const tagPATTERNPREFIX& p : prefixes) {
            const size_t n = std::strlen(p.text);
            if (pattern.compare(i, n, p.text) == 0) {
                AddLiteral(tokens, lit);
                tokens.push_back(p.token);
                if (p.flag >= 0 && flags)
                    flags[p.flag] = true;
                i += n;
                found = true;
                break;
            }
        }
        if (found)
            continue;
        if (c == '$') {
            // An unknown word after '$' falls through into the literal; AddFormatStatement later
            // finds no column for it and throws.
            for (const std::string& k : keywords)
                if (pattern.compare(i, k.size(), k) == 0) {
                    AddLiteral(tokens, lit);
                    tokens.push_back(k);
                    i += k.size();
                    found = true;
                    break;
                }
            if (found)
                continue;
        }
        if (c == '[') {
            const size_t close = pattern.find(']', i + 1);
            // An unclosed bracket and an empty "[]" are both refused.
            if (close == std::string::npos || close == i + 1)
                throw CConverterFormatError(kNotBasicConverter);
            AddLiteral(tokens, lit);
            std::string bracket = pattern.substr(i, close - i + 1);
            i = close + 1;
            repeat();
            // The set goes through AddLiteral by itself, which adds " " or throws.
            AddLiteral(tokens, bracket);
            continue;
        }
        lit += c;
        ++i;
    }
    // A literal at the very end has no following token to flush it.
    AddLiteral(tokens, lit);
    return tokens;
}

std::vector<std::string> SplitPatternTokens(const std::string& pattern, bool& dPrefix, bool& dMinusPrefix)
{
    if (pattern.empty())
        throw CConverterFormatError("Invalid aperture converter file format");
    static const std::vector<std::string> keywords = {"$dcode", "$shape", "$xsize", "$ysize", "$rot", "$skip"};
    // The last number is the index into flags: 1 for "D-" and 0 for "D", as they are read out
    // below.
    static const std::vector<tagPATTERNPREFIX> prefixes = {{"D-$dcode", "$dcode", 1}, {"D$dcode", "$dcode", 0}};
    bool flags[2] = {false, false};
    std::vector<std::string> tokens = TokenizeBasicPattern(pattern, keywords, prefixes, flags);
    dPrefix = flags[0];
    dMinusPrefix = flags[1];
    return tokens;
}

void AddFormatStatement(std::vector<CApertureLineFormat>& formats, const std::string& displayName,
                        const std::string& keyword, const std::string& name, const std::string& delimiter, bool dPrefix,
                        bool dMinusPrefix, const std::vector<std::string>& tokens)
{
    std::vector<const CApertureConverterColumnEntry*> columns;
    // All tokens are resolved before formats is touched, so an unknown one throws and leaves it
    // unchanged.
    for (const std::string& t : tokens) {
        if (t == delimiter)
            continue;
        const CApertureConverterColumnEntry* col = t == name ? &kApertureConverterColumns[kApColShape] : ColumnOf(t);
        if (!col)
            throw CConverterFormatError(kNotBasicConverter);
        columns.push_back(col);
    }
    for (CApertureLineFormat& f : formats) {
        // Comparing pointers is enough because every column comes from the one table; the order of
        // the columns counts too.
        if (f.columns != columns)
            continue;
        for (CApertureConverterShapeEntry& s : f.shapes)
            if (s.displayName == displayName && s.keyword == keyword) {
                const size_t at = s.names.Add(name);
                // The name may be old or new: resizing keeps the existing marks and adds a false
                // one only for a new name.
                s.nameUsed.resize(s.names.size(), false);
                s.nameUsed[at] = true;
                s.used = true;
                f.used = true;
                return;
            }
        CApertureConverterShapeEntry s(displayName, keyword);
        s.names.Add(name);
        s.nameUsed.assign(1, true);
        s.used = true;
        f.shapes.push_back(std::move(s));
        f.used = true;
        return;
    }
    // No format has these columns yet. The prefix flags are stored only here, by the statement
    // that creates the format.
    CApertureLineFormat f;
    f.dPrefix = dPrefix;
    f.dMinusPrefix = dMinusPrefix;
    f.columns = columns;
    f.used = true;
    CApertureConverterShapeEntry s(displayName, keyword);
    s.names.Add(name);
    s.nameUsed.assign(1, true);
    s.used = true;
    f.shapes.push_back(std::move(s));
    formats.push_back(std::move(f));
}

// Both outputs are reset before the first line is checked, so after an exception they hold only
// what had been read up to then. The delimiter settings are written at the very end.
void ReadConverterDescriptionText(const std::string& text, tagAPCONVERTERSETTINGS& settings,
                                  std::vector<CApertureLineFormat>& formats)
{
    settings.units = 0;
    settings.initialLines = 0;
    settings.comment.clear();
    formats.clear();
    CDescriptionLines lines(text);
    std::string line;
    std::string fileDelimiter;
    int statements = 0;
    while (lines.Next(line)) {
        if (ReadBasicDescriptionLine(line, settings.units, settings.initialLines, settings.comment))
            continue;
        const tagAPCONVERTERSHAPE* shape = nullptr;
        for (const auto& s : kApertureConverterShapes)
            if (StartsWith(line, s.keyword) && line.size() > std::strlen(s.keyword) &&
                line[std::strlen(s.keyword)] == ':') {
                shape = &s;
                break;
            }
        if (!shape)
            continue;
        const std::string pattern = line.substr(std::strlen(shape->keyword) + 1);
        bool dPrefix = false, dMinus = false;
        const std::vector<std::string> tokens = SplitPatternTokens(pattern, dPrefix, dMinus);
        const std::string delimiter = BasicPatternDelimiter(tokens);
        // Another delimiter than blanks besides blank runs, or a word as the delimiter, would not
        // be written back as it was read.
        if (!delimiter.empty() && !IsBasicDelimiter(delimiter))
            throw CConverterFormatError(kNotBasicConverter);
        // The settings have room for one delimiter, so all statements have to agree on it.
        if (!fileDelimiter.empty() && !delimiter.empty() && delimiter != fileDelimiter)
            throw CConverterFormatError(kNotBasicConverter);
        if (fileDelimiter.empty())
            fileDelimiter = delimiter;
        std::string name;
        for (const std::string& t : tokens) {
            if (t.empty() || t[0] == '$' || t == delimiter)
                continue;
            // Exactly one literal is allowed, the shape name. In "$dcode, ROUND" the comma is the
            // delimiter and the blank after it is a token of its own, so the statement is refused.
            if (t == " " || !name.empty())
                throw CConverterFormatError(kNotBasicConverter);
            name = t;
        }
        // The shape name and at least one column: one alone is written back without its delimiter.
        size_t columns = 0;
        for (const std::string& t : tokens)
            columns += t != delimiter;
        // The name is the statement's shape column; a "$shape" beside it would be a second one.
        const bool shapeWord = std::find(tokens.begin(), tokens.end(), "$shape") != tokens.end();
        // A statement without a name is refused here too, since an empty text is no basic literal.
        if (!IsBasicLiteral(name) || columns < 2 || shapeWord)
            throw CConverterFormatError(kNotBasicConverter);
        AddFormatStatement(formats, shape->displayName, shape->keyword, name, delimiter, dPrefix, dMinus, tokens);
        ++statements;
    }
    if (statements == 0)
        throw CConverterFormatError(kNotBasicConverter);
    // Never empty at this point: for a statement without a delimiter, BasicPatternDelimiter
    // returns its name, which has been refused above. otherDelimiter changes only in the last
    // case.
    if (fileDelimiter == " ") {
        settings.delimiter = 0;
    } else if (fileDelimiter == ",") {
        settings.delimiter = 1;
    } else {
        settings.delimiter = 2;
        settings.otherDelimiter = fileDelimiter.substr(0, 1);
    }
}

void ReadConverterDescription(const std::string& fileName, tagAPCONVERTERSETTINGS& settings,
                              std::vector<CApertureLineFormat>& formats)
{
    // A name with a slash is used as a path as it stands; a bare name is looked up in the
    // converter folder.
    const std::string path =
        fileName.find('/') != std::string::npos ? fileName : JoinPath(ApertureConverterFolder(), fileName);
    std::optional<std::string> text = ReadConverterFileText(path);
    if (!text)
        throw CConverterFormatError("Could not open converter file '" + path + "'");
    ReadConverterDescriptionText(*text, settings, formats);
}
