/*
 * Holds the state behind the editor of BOM and centroid converters and turns it into a converter
 * file and back. ReadConverter parses a file into formats; LoadSampleFile supplies sample lines,
 * and ConvertSample tries the formats on them and marks the formats, sides and side texts that
 * matched. WriteConverter puts out the marked ones, so a sample has to be loaded and converted
 * before Save. Within a format, columns and widths run in parallel, as do texts and textUsed
 * within a side. A format statement that does not fit this model is refused with
 * CConverterFormatError.
 */
#include "io/convert/PartConverterEditor.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "io/convert/ConverterEditorModel.h"
#include "platform/AtomicFile.h"

namespace {

// The type in front must equal the entry's index, because Pattern looks a keyword up with
// Columns()[type]. Data columns come first and Skip last, so the data types also index a line's
// fields in ConvertSample.
const std::vector<tagPARTCONVCOLUMN> kBomConvColumns = {
    {0, "RefDes", "$refdes", true},       {1, "Device", "$devname", true},  {2, "Part", "$partnum", true},
    {3, "Desc", "$description", true},    {4, "Value", "$value", true},     {5, "Tolerance", "$tolerance", true},
    {6, "Skip", "$skip", false},
};

// Types 7 to 9 belong to pin formats and the lower ones to line formats; AddableColumns splits the
// table at 7.
const std::vector<tagPARTCONVCOLUMN> kCentroidConvColumns = {
    {0, "RefDes", "$refdes", true},         {1, "Device", "$devname", true},      {2, "Part", "$partnum", true},
    {3, "Rotation", "$rot", true},          {4, "Side", "$side", true},           {5, "Centroid X", "$centroidx", true},
    {6, "Centroid Y", "$centroidy", true},  {7, "Pin Name", "$pinname", true},    {8, "Pin X", "$pinx", true},
    {9, "Pin Y", "$piny", true},            {10, "Skip", "$skip", false},
};

constexpr const char* kPartNotEditable = "Converter file cannot be edited";
constexpr const char* kPatternSpecial = "\\.[]()*+?{}|^$";

[[noreturn]] void PartRefuse(const char* text) { throw CConverterFormatError(text); }

std::string PartTrim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool PartHasLetter(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

CPartConverterSide MakePartSide(const char* name, const char* keyword, std::vector<std::string> texts)
{
    CPartConverterSide side;
    side.name = name;
    side.keyword = keyword;
    side.texts = std::move(texts);
    side.textUsed.assign(side.texts.size(), false);
    return side;
}

struct PartToken {
    std::string text;
    int width = 0;
    bool keyword = false;
};

}  // namespace

std::string EscapeConverterText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // strchr also finds the terminating null, so a null character is ruled out first. The text
        // T.1 becomes T\.1, which ParseStatement reads back as T.1.
        if (c != '\0' && std::strchr(kPatternSpecial, c))
            out += '\\';
        out += c;
    }
    return out;
}

// A new editor begins with one default format, and DeleteFormat never removes the last one.
// ReadConverter replaces the format and both flags set here.
CPartConverterEditor::CPartConverterEditor(PartConverterKind k) : kind(k)
{
    fixedWidth = kind == PartConverterKind::Bom;
    modal = kind == PartConverterKind::Bom;
    formats.push_back(NewFormat());
}

const std::vector<tagPARTCONVCOLUMN>& CPartConverterEditor::Columns() const
{
    return kind == PartConverterKind::Bom ? kBomConvColumns : kCentroidConvColumns;
}

int CPartConverterEditor::SkipType() const { return kind == PartConverterKind::Bom ? 6 : 10; }
int CPartConverterEditor::SideType() const { return kind == PartConverterKind::Bom ? -1 : 4; }

std::string CPartConverterEditor::Caption(bool editing) const
{
    if (kind == PartConverterKind::Bom)
        return editing ? "Edit BOM File Converter" : "Create BOM File Converter";
    return editing ? "Edit Centroid File Converter" : "Create Centroid File Converter";
}

CPartLineFormat CPartConverterEditor::NewFormat() const
{
    CPartLineFormat f;
    f.kind = kFormatKind;
    if (kind == PartConverterKind::Bom) {
        f.columns = {0, 1, 2, 3, 4, 5, 6};
        f.sides.push_back(MakePartSide("Top", "FORMAT_TOP", {"TOP"}));
    } else {
        f.columns = {0, 1, 2, 3, 4, 5, 6};
        f.sides.push_back(MakePartSide("Top", "FORMAT_TOP", {"TOP", "Top", "T"}));
        f.sides.push_back(MakePartSide("Bottom", "FORMAT_BOTTOM", {"BOTTOM", "Bottom", "B"}));
        // The side with the empty text takes lines whose side field is empty. undefinedSide holds
        // its index, 2, which MatchLine also returns for a format with no side column at all.
        f.sides.push_back(MakePartSide("", "FORMAT_UNDEFINED_SIDE", {""}));
        f.undefinedSide = 2;
    }
    f.widths.assign(f.columns.size(), 0);
    return f;
}

CPartLineFormat CPartConverterEditor::NewPinFormat() const
{
    CPartLineFormat f;
    f.kind = kPinKind;
    f.columns = {7, 8, 9};
    f.widths.assign(3, 0);
    return f;
}

void CPartConverterEditor::ReadConverterFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CConverterFormatError("Could not open converter file '" + path + "'");
    ReadConverter(in);
}

// Starts from nothing, dropping the constructor's default format, and fills the editor line by
// line. When a statement is refused, the exception leaves the editor partly filled, so the caller
// has to discard it or read again.
void CPartConverterEditor::ReadConverter(std::istream& in)
{
    formats.clear();
    carried.clear();
    fixedWidth = false;
    modal = false;
    settings = {};
    std::string separator;
    bool separatorKnown = false;
    bool widthKnown = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kConverterLine)
            PartRefuse(kPartNotEditable);
        auto starts = [&](const char* key) { return line.compare(0, std::strlen(key), key) == 0; };
        auto rest = [&](const char* key) { return line.substr(std::strlen(key)); };
        if (starts("DEFAULT_UNITS ")) {
            const std::string v = PartTrim(rest("DEFAULT_UNITS "));
            // The number indexes the units table in WriteConverter: 1 mil, 2 millimetre, 3 micron,
            // and 0, inch, for any other word.
            settings.units = v == "$$MIL" ? 1 : v == "$$MM" ? 2 : v == "$$MICRON" ? 3 : 0;
        } else if (starts("HEADER ")) {
            settings.initialLines = std::max(0, std::atoi(rest("HEADER ").c_str()));
        } else if (starts("MODAL_FORMAT ") && kind == PartConverterKind::Bom) {
            modal = std::atoi(rest("MODAL_FORMAT ").c_str()) != 0;
        } else if (starts("SKIP ")) {
            settings.comment = rest("SKIP ");
        } else if (starts("FORMAT_PIN:")) {
            // Pin statements are not parsed into formats but kept as raw text, which
            // WriteConverter puts back at the end of the file.
            carried.push_back(line);
        } else {
            const char* keyword = nullptr;
            const char* name = nullptr;
            if (starts("FORMAT_TOP:"))
                keyword = "FORMAT_TOP", name = "Top";
            else if (starts("FORMAT_BOTTOM:"))
                keyword = "FORMAT_BOTTOM", name = "Bottom";
            else if (starts("FORMAT_UNDEFINED_SIDE:")) {
                // For a BOM this statement is carried through unread as well.
                if (kind == PartConverterKind::Bom) {
                    carried.push_back(line);
                    continue;
                }
                keyword = "FORMAT_UNDEFINED_SIDE", name = "UNDEFINED";
            }
            if (!keyword)
                continue;
            // settings holds one delimiter for the whole converter, so the first statement fixes
            // the separator and a later one with a different separator is refused.
            std::string sep = separator;
            ParseStatement(line.substr(std::strlen(keyword) + 1), name, keyword, sep, widthKnown);
            if (!separatorKnown)
                separator = sep, separatorKnown = true;
            else if (sep != separator)
                PartRefuse(kPartNotEditable);
        }
    }
    if (!separatorKnown)
        PartRefuse(kPartNotEditable);
    // A blank gives delimiter 0 and a comma 1; a semicolon gives 2, with otherDelimiter set to the
    // semicolon.
    settings.delimiter = separator == " " ? 0 : separator == "," ? 1 : 2;
    if (settings.delimiter == 2)
        settings.otherDelimiter = separator.substr(0, 1);
    // Modal reading relies on fixed columns, where GetColumnText accepts a field cut off by the
    // line's end, so a delimited converter drops the flag.
    if (!fixedWidth)
        modal = false;
    current = 0;
}

// Splits a statement into keyword and literal tokens, works out which literal is the separator and
// which the side text, and then merges the result into formats. Statements with the same columns
// can so end up as one format with several side texts.
void CPartConverterEditor::ParseStatement(const std::string& statement, const std::string& sideName,
                                          const std::string& keyword, std::string& separatorOut, bool& widthKnown)
{
    if (statement.empty())
        PartRefuse(kind == PartConverterKind::Bom ? "Invalid BOM converter file format"
                                              : "Invalid centroid converter file format");
    std::vector<PartToken> tokens;
    std::string literal;
    auto flushLiteral = [&]() {
        if (literal.empty())
            return;
        tokens.push_back({literal, static_cast<int>(literal.size()), false});
        literal.clear();
    };
    const auto& columns = Columns();
    bool statementKind = false;  // the first keyword decides
    bool statementFixed = false;
    std::size_t i = 0;
    while (i < statement.size()) {
        const char c = statement[i];
        // In $refdes\,+$devname the \,+ becomes a separator token of its own, while the \. in T\.1
        // adds a plain dot to the text around it. A backslash at the very end is taken as text.
        if (c == '\\' && i + 1 < statement.size()) {
            // an escaped character with a quantifier is a separator class; without one, text
            if (i + 2 < statement.size() && (statement[i + 2] == '+' || statement[i + 2] == '*')) {
                flushLiteral();
                tokens.push_back({std::string(1, statement[i + 1]), 1, false});
                i += 3;
                continue;
            }
            literal += statement[i + 1];
            i += 2;
            continue;
        }
        if (c == '$') {
            const tagPARTCONVCOLUMN* hit = nullptr;
            // $side is not accepted as a keyword, since Pattern writes the literal side text in
            // its place. A $ that starts no accepted keyword is ordinary text.
            for (const auto& col : columns)
                if (statement.compare(i, std::strlen(col.keyword), col.keyword) == 0 && std::strcmp(col.keyword, "$side")) {
                    hit = &col;
                    break;
                }
            if (hit) {
                flushLiteral();
                i += std::strlen(hit->keyword);
                int width = 0;
                bool hasWidth = false;
                if (i < statement.size() && statement[i] == '{') {
                    const auto close = statement.find('}', i);
                    if (close == std::string::npos)
                        PartRefuse(kPartNotEditable);
                    const std::string digits = statement.substr(i + 1, close - i - 1);
                    // A width has one to four digits, so it lies between 0 and 9999 and atoi
                    // cannot overflow.
                    if (digits.empty() || digits.size() > 4 ||
                        !std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }))
                        PartRefuse(kPartNotEditable);
                    width = std::atoi(digits.c_str());
                    hasWidth = true;
                    i = close + 1;
                }
                // The first keyword settles it for the statement: either all its keywords have a
                // width or none has, and a mix is refused.
                if (!statementKind) {
                    statementKind = true;
                    statementFixed = hasWidth;
                } else if (statementFixed != hasWidth) {
                    PartRefuse(kPartNotEditable);
                }
                if (hasWidth)
                    fixedWidth = true;
                if (widthKnown && fixedWidth != hasWidth)
                    PartRefuse(kPartNotEditable);
                tokens.push_back({hit->keyword, width, true});
                continue;
            }
        }
        if (c == '[') {
            flushLiteral();
            const auto close = statement.find(']', i);
            if (close == std::string::npos || close == i + 1)
                PartRefuse(kPartNotEditable);
            // A class may hold just blanks and control characters. It is reduced to a single blank
            // token, so a class of tab and blank reads like one of a blank alone.
            for (std::size_t k = i + 1; k < close; ++k)
                if (static_cast<unsigned char>(statement[k]) >= '!')
                    PartRefuse(kPartNotEditable);
            tokens.push_back({" ", 0, false});
            i = close + 1;
            if (i < statement.size() && (statement[i] == '*' || statement[i] == '+'))
                ++i;
            continue;
        }
        if ((c == '*' || c == '+') && !literal.empty()) {
            // a quantifier ends the text it repeats
            flushLiteral();
            ++i;
            continue;
        }
        literal += c;
        ++i;
    }
    flushLiteral();
    if (statementKind)
        widthKnown = true;

    // separator: the most frequent literal token (delimited only)
    std::string separator = " ";
    // Fixed-width statements keep the blank set above, so they agree with each other in
    // ReadConverter's separator comparison.
    if (!fixedWidth) {
        separator.clear();
        int best = 0;
        // Strictly greater keeps the earliest token on a tie. In $refdes\,+$devname\,+TOP\,+$rot
        // the comma occurs three times and TOP once, so the comma is the separator and TOP is left
        // as the side text.
        for (const PartToken& t : tokens) {
            if (t.keyword)
                continue;
            const int n = static_cast<int>(std::count_if(tokens.begin(), tokens.end(),
                                                         [&](const PartToken& o) { return !o.keyword && o.text == t.text; }));
            if (n > best)
                best = n, separator = t.text;
        }
    }
    separatorOut = separator;

    // side text: the one literal that is not the separator
    std::string sideText;
    bool haveSide = false;
    for (const PartToken& t : tokens) {
        if (t.keyword || (!fixedWidth && t.text == separator))
            continue;
        // A second leftover literal is refused, even an equal one, because the statement can name
        // one side text.
        if (haveSide)
            PartRefuse(kPartNotEditable);
        sideText = t.text;
        haveSide = true;
    }
    if (kind == PartConverterKind::Centroid && keyword != "FORMAT_UNDEFINED_SIDE" && !haveSide && !fixedWidth)
        PartRefuse(kPartNotEditable);
    if (kind == PartConverterKind::Bom && haveSide)
        PartRefuse(kPartNotEditable);

    CPartLineFormat format;
    format.kind = kFormatKind;
    // Columns follow token order, and the side column takes the length of its text as width. A
    // centroid statement $refdes\,+$devname\,+TOP\,+$rot gives columns 0, 1, 4, 3 and widths 0, 0,
    // 3, 0.
    for (const PartToken& t : tokens) {
        if (!t.keyword) {
            if (haveSide && t.text == sideText && !(!fixedWidth && t.text == separator)) {
                format.columns.push_back(SideType());
                format.widths.push_back(static_cast<int>(sideText.size()));
            }
            continue;
        }
        const auto it = std::find_if(Columns().begin(), Columns().end(),
                                     [&](const tagPARTCONVCOLUMN& col) { return t.text == col.keyword; });
        format.columns.push_back(it->type);
        format.widths.push_back(t.width);
    }
    if (format.columns.size() < 2 && !fixedWidth && separator.empty())
        PartRefuse(kPartNotEditable);

    // Widths are compared in fixed-width converters only. There TOP and BOTTOM give side widths of
    // 3 and 6 and so two formats, while delimited statements with the same columns share one.
    auto same = [&](const CPartLineFormat& f) {
        return f.kind == format.kind && f.columns == format.columns && (!fixedWidth || f.widths == format.widths);
    };
    auto target = std::find_if(formats.begin(), formats.end(), same);
    if (target == formats.end()) {
        if (kind == PartConverterKind::Centroid) {
            // A centroid format begins with the default sides and their texts, to which the
            // statement's own text is added. A BOM format begins with no side and gets one below.
            format.sides = NewFormat().sides;
            format.undefinedSide = 2;
        }
        formats.push_back(std::move(format));
        target = formats.end() - 1;
    }
    auto side = std::find_if(target->sides.begin(), target->sides.end(), [&](const CPartConverterSide& s) {
        // The default undefined side has an empty name while ReadConverter passes UNDEFINED, so
        // for this keyword the name is not compared.
        return s.keyword == keyword && (s.name == sideName || (keyword == "FORMAT_UNDEFINED_SIDE"));
    });
    if (side == target->sides.end()) {
        target->sides.push_back(MakePartSide(sideName.c_str(), keyword.c_str(), {}));
        side = target->sides.end() - 1;
        if (keyword == "FORMAT_UNDEFINED_SIDE")
            target->undefinedSide = static_cast<int>(target->sides.size()) - 1;
    }
    // A repeated text is stored once. A BOM side gets the empty text here, which gives the index 0
    // from MatchLine an entry to mark as used.
    if (std::find(side->texts.begin(), side->texts.end(), sideText) == side->texts.end()) {
        side->texts.push_back(sideText);
        side->textUsed.push_back(false);
    }
}

void CPartConverterEditor::LoadSampleFile(const std::string& path)
{
    lines.clear();
    colours.clear();
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    sampleExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(dot + 1) : "";
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in)
        return;
    // Lines end in LF, CR LF or a lone CR (some CAD systems write those).
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        std::string line = text.substr(at, end - at);
        // CR LF counts as one line end and two equal characters as two, so blank lines stay in the
        // list and count towards initialLines.
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        if (kind == PartConverterKind::Bom)
            std::erase(line, '\f');
        else if (line.size() > 298)
            line.resize(298);
        // Tabs and other control characters become one blank each, so the characters after them
        // keep their positions for fixed-width columns.
        for (char& c : line)
            if (static_cast<unsigned char>(c) < ' ')
                c = ' ';
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(std::move(line));
        colours.push_back(0);
    }
}

void CPartConverterEditor::FitWidthsToFirstLine()
{
    if (!fixedWidth || lines.empty())
        return;
    for (CPartLineFormat& f : formats) {
        if (f.widths.empty() || std::any_of(f.widths.begin(), f.widths.end(), [](int w) { return w > 0; }))
            continue;
        std::vector<int> pixels(f.widths.size(), CConverterEditorModel::kCharWidth);
        FitWidthsToLine(lines.front(), pixels);
        // Takes off the 400 pixels, or 50 characters, that FitWidthsToLine adds to the last
        // column: a last word of 6 characters gives 448 pixels, and 56 - 50 = 6. A column past the
        // line's end keeps its one character, and max holds the last one at 1.
        for (std::size_t k = 0; k < pixels.size(); ++k)
            f.widths[k] = std::max(1, pixels[k] / CConverterEditorModel::kCharWidth - (k + 1 == pixels.size() ? 50 : 0));
    }
}

// column is a position in format.columns, not a column type, and has to lie within it. False means
// that the line ends too early; an empty field can still come with true.
bool CPartConverterEditor::GetColumnText(const std::string& line, int column, const CPartLineFormat& format,
                                         std::string& text) const
{
    if (fixedWidth) {
        std::size_t start = 0;
        for (int k = 0; k < column; ++k)
            start += static_cast<std::size_t>(std::max(0, format.widths[static_cast<std::size_t>(k)]));
        const std::size_t width = static_cast<std::size_t>(std::max(0, format.widths[static_cast<std::size_t>(column)]));
        if (line.size() <= start)
            return false;
        // Outside modal reading the line must cover the full width of the column; modal reading
        // takes the shorter rest.
        if (!modal && line.size() < start + width)
            return false;
        text = line.substr(start, width);
        return true;
    }
    auto isDelim = [&](char c) {
        switch (settings.delimiter) {
        case 0: return static_cast<unsigned char>(c) < '!';
        case 1: return c == ',';
        default: return !settings.otherDelimiter.empty() && c == settings.otherDelimiter[0];
        }
    };
    std::size_t pos = 0;
    if (settings.delimiter == 0) {
        while (pos < line.size() && isDelim(line[pos]))
            ++pos;
        if (pos >= line.size())
            return false;
    }
    for (int j = 0; j <= column; ++j) {
        std::size_t end = pos;
        while (end < line.size() && !isDelim(line[end]))
            ++end;
        if (j == column) {
            text = line.substr(pos, end - pos);
            return true;
        }
        pos = end;
        if (pos >= line.size())
            return false;
        // Blanks separate as a run, so no field between them is empty. Other delimiters count one
        // by one: with commas, R1,,10 has an empty field 1 and 10 as field 2.
        if (settings.delimiter == 0)
            while (pos < line.size() && isDelim(line[pos]))
                ++pos;
        else
            ++pos;
        if (pos >= line.size() && settings.delimiter == 0)
            return false;
    }
    return false;
}

// On a match, side and sideText index format.sides and the texts of that side, and ConvertSample
// sets its marks by them. For a BOM both stay 0.
bool CPartConverterEditor::MatchLine(const CPartLineFormat& format, const std::string& line, int& side,
                                     int& sideText) const
{
    side = 0;
    sideText = 0;
    if (format.kind != kFormatKind)
        return false;
    std::string text;
    if (kind == PartConverterKind::Bom) {
        bool refdesSeen = false;
        for (std::size_t k = 0; k < format.columns.size(); ++k) {
            // A modal line may stop early once its reference designator has been read;
            // ConvertSample fills the gaps from the row before.
            if (!GetColumnText(line, static_cast<int>(k), format, text))
                return modal && refdesSeen;
            if (format.columns[k] == 0) {
                // A line whose designator has no letter is not a part line: R12 passes, 12 does
                // not.
                if (!PartHasLetter(text))
                    return false;
                refdesSeen = true;
            }
        }
        return true;
    }
    int sideColumn = -1;
    for (std::size_t k = 0; k < format.columns.size(); ++k) {
        if (!GetColumnText(line, static_cast<int>(k), format, text))
            return false;
        if (format.columns[k] == SideType())
            sideColumn = static_cast<int>(k);
    }
    if (sideColumn < 0) {
        side = std::max(0, format.undefinedSide);
        return format.undefinedSide >= 0;
    }
    // Read again, because the loop left the last column's text here. Fixed-width text keeps its
    // blanks, so a six-character field of TOP and three blanks does not equal TOP. The blanks
    // matter in Pattern too, which writes the side text without a width.
    GetColumnText(line, sideColumn, format, text);
    if (!fixedWidth)
        text = PartTrim(text);
    for (std::size_t s = 0; s < format.sides.size(); ++s) {
        const auto& texts = format.sides[s].texts;
        const auto it = std::find(texts.begin(), texts.end(), text);
        if (it != texts.end()) {
            side = static_cast<int>(s);
            sideText = static_cast<int>(it - texts.begin());
            return true;
        }
    }
    return false;
}

void CPartConverterEditor::ConvertSample()
{
    converted.clear();
    // Marks from an earlier run are cleared first, or WriteConverter would put out formats that no
    // longer match a line.
    for (auto& f : formats) {
        f.used = false;
        for (auto& s : f.sides) {
            s.used = false;
            s.textUsed.assign(s.texts.size(), false);
        }
    }
    colours.assign(lines.size(), 0);
    // The counts equal the Skip type, so each data type has a slot and Skip, passed over below,
    // needs none.
    const std::size_t fieldCount = kind == PartConverterKind::Bom ? 6 : 10;
    std::vector<std::string> previous(fieldCount);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first format that matches takes the line, so the order of formats decides between
        // two that both fit.
        for (std::size_t fi = 0; fi < formats.size(); ++fi) {
            auto& format = formats[fi];
            if (!settings.comment.empty() && lines[i].compare(0, settings.comment.size(), settings.comment) == 0)
                continue;
            if (static_cast<int>(i) < settings.initialLines)
                continue;
            int side = 0, sideText = 0;
            if (!MatchLine(format, lines[i], side, sideText))
                continue;
            format.used = true;
            if (static_cast<std::size_t>(side) < format.sides.size()) {
                format.sides[static_cast<std::size_t>(side)].used = true;
                auto& used = format.sides[static_cast<std::size_t>(side)].textUsed;
                if (static_cast<std::size_t>(sideText) < used.size())
                    used[static_cast<std::size_t>(sideText)] = true;
            }
            colours[i] = static_cast<int>(fi) == current ? 0xFF0000u : 0xC8C8C8u;
            std::vector<std::string> fields(fieldCount);
            for (std::size_t k = 0; k < format.columns.size(); ++k) {
                const int type = format.columns[k];
                if (type == SkipType())
                    continue;
                std::string text;
                if (GetColumnText(lines[i], static_cast<int>(k), format, text))
                    fields[static_cast<std::size_t>(type)] = PartTrim(text);
            }
            // With C1, CAP, 10uF on one line and just C2 on the next, the second row becomes C2,
            // CAP, 10uF. previous stores the filled row, so values carry on over several lines.
            if (kind == PartConverterKind::Bom && modal)
                for (std::size_t k = 0; k < fieldCount; ++k)
                    if (fields[k].empty())
                        fields[k] = previous[k];
            previous = fields;
            converted.push_back(std::move(fields));
            break;
        }
    }
}

std::vector<std::pair<std::string, int>> CPartConverterEditor::AddableColumns() const
{
    static const char* const bomMenu[] = {"Add Reference Designator Column", "Add Device Name Column",
                                          "Add Part Number Column", "Add Description Column", "Add Value Column",
                                          "Add Tolerance Column"};
    static const char* const centroidMenu[] = {"Add Reference Designator Column", "Add Device Name Column",
                                               "Add Part Number Column", "Add Rotation Column", "Add Side Column",
                                               "Add Centroid X Column", "Add Centroid Y Column", "Add Pin Name Column",
                                               "Add Pin X Column", "Add Pin Y Column"};
    std::vector<std::pair<std::string, int>> out;
    if (current < 0 || current >= static_cast<int>(formats.size()))
        return out;
    const CPartLineFormat& f = formats[static_cast<std::size_t>(current)];
    const bool pin = f.kind == kPinKind;
    for (const tagPARTCONVCOLUMN& c : Columns()) {
        if (!c.data)
            continue;
        if (kind == PartConverterKind::Centroid && (c.type >= 7) != pin)
            continue;
        // A data column is offered while the format lacks it; Skip, added after the loop, may be
        // repeated.
        if (std::find(f.columns.begin(), f.columns.end(), c.type) != f.columns.end())
            continue;
        // Both menus are indexed by column type, so they must stay in the order of the column
        // tables.
        out.emplace_back(kind == PartConverterKind::Bom ? bomMenu[c.type] : centroidMenu[c.type], c.type);
    }
    out.emplace_back("Add Skip Column", SkipType());
    return out;
}

void CPartConverterEditor::AddColumn(int type, int position)
{
    if (current < 0 || current >= static_cast<int>(formats.size()))
        return;
    auto& f = formats[static_cast<std::size_t>(current)];
    const auto at = static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(f.columns.size())));
    f.columns.insert(f.columns.begin() + static_cast<std::ptrdiff_t>(at), type);
    // With width 0 the column covers no characters of a fixed-width line until a width is set.
    // FitWidthsToFirstLine does not set it while another column of the format has a positive
    // width.
    f.widths.insert(f.widths.begin() + static_cast<std::ptrdiff_t>(at), 0);
}

void CPartConverterEditor::DeleteColumn(int position)
{
    if (current < 0 || current >= static_cast<int>(formats.size()))
        return;
    auto& f = formats[static_cast<std::size_t>(current)];
    if (position < 0 || position >= static_cast<int>(f.columns.size()))
        return;
    f.columns.erase(f.columns.begin() + position);
    f.widths.erase(f.widths.begin() + position);
}

void CPartConverterEditor::SyncColumnOrder(const std::vector<int>& visual)
{
    if (current < 0 || current >= static_cast<int>(formats.size()))
        return;
    auto& f = formats[static_cast<std::size_t>(current)];
    if (visual.size() != f.columns.size())
        return;
    // The new order is built aside, so a bad index leaves the format as it was. Columns 0, 3, 4
    // with visual 2, 0, 1 become 4, 0, 3, and the widths move along.
    std::vector<int> columns, widths;
    for (int v : visual) {
        if (v < 0 || v >= static_cast<int>(f.columns.size()))
            return;
        columns.push_back(f.columns[static_cast<std::size_t>(v)]);
        widths.push_back(f.widths[static_cast<std::size_t>(v)]);
    }
    f.columns = std::move(columns);
    f.widths = std::move(widths);
}

void CPartConverterEditor::AddFormat(bool pin)
{
    formats.push_back(pin && kind == PartConverterKind::Centroid ? NewPinFormat() : NewFormat());
    current = static_cast<int>(formats.size()) - 1;
}

void CPartConverterEditor::DeleteFormat(int index)
{
    if (formats.size() < 2 || index < 0 || index >= static_cast<int>(formats.size()))
        return;
    formats.erase(formats.begin() + index);
    current = 0;
}

// Takes the text by value, since a reference into a side's texts would become invalid once the
// loop erases entries there. Afterwards the text belongs to the chosen side alone and stays
// unmarked until ConvertSample runs again.
void CPartConverterEditor::AssignSideText(std::string text, int side)
{
    if (text.empty() || current < 0 || current >= static_cast<int>(formats.size()))
        return;
    auto& f = formats[static_cast<std::size_t>(current)];
    if (side < 0 || side >= static_cast<int>(f.sides.size()))
        return;
    for (auto& s : f.sides) {
        // Counts down so that an erase does not shift entries still to be visited.
        for (std::size_t k = s.texts.size(); k-- > 0;)
            if (s.texts[k] == text) {
                s.texts.erase(s.texts.begin() + static_cast<std::ptrdiff_t>(k));
                s.textUsed.erase(s.textUsed.begin() + static_cast<std::ptrdiff_t>(k));
            }
    }
    auto& chosen = f.sides[static_cast<std::size_t>(side)];
    chosen.texts.insert(chosen.texts.begin(), text);
    chosen.textUsed.insert(chosen.textUsed.begin(), false);
}

// Builds a statement in the form that ParseStatement reads. Comma-delimited columns 0, 4, 3 with
// the side text TOP give $refdes\,+TOP\,+$rot; fixed widths 8 and 12 on columns 0 and 1 give
// $refdes{8}$devname{12}.
std::string CPartConverterEditor::Pattern(const CPartLineFormat& format, const std::string& sideText) const
{
    std::string separatorClass = settings.delimiter == 0 ? "[\t ]"
                                 : settings.delimiter == 1 ? "\\,"
                                                           : "\\" + settings.otherDelimiter.substr(0, 1);
    std::string out;
    for (std::size_t k = 0; k < format.columns.size(); ++k) {
        const int type = format.columns[k];
        if (!fixedWidth || format.kind == kPinKind) {
            if (k == 0 && settings.delimiter == 0)
                out += separatorClass + "*";
            else if (k > 0)
                out += separatorClass + "+";
        }
        if (type == SideType()) {
            out += EscapeConverterText(sideText);
            continue;
        }
        out += Columns()[static_cast<std::size_t>(type)].keyword;
        if (fixedWidth && format.kind != kPinKind)
            out += "{" + std::to_string(format.widths[k]) + "}";
    }
    return out;
}

std::string CPartConverterEditor::WriteConverter(const std::string& fileName) const
{
    static const char* units[] = {"$$INCH", "$$MIL", "$$MM", "$$MICRON"};
    std::ostringstream out;
    out << (kind == PartConverterKind::Bom ? "# Custom BOM converter\n\n" : "# Custom centroid converter\n\n");
    out << "NAME " << fileName << "\nVERSION 1.0\n";
    if (!sampleExtension.empty())
        out << "EXTENSION " << sampleExtension << "\n\n";
    out << "CUSTOM $$NO\n\nDEFAULT_UNITS " << units[std::clamp(settings.units, 0, 3)] << "\n\n";
    out << "HEADER " << settings.initialLines << "\n";
    if (kind == PartConverterKind::Bom)
        out << "MODAL_FORMAT " << (modal ? 1 : 0) << "\n";
    if (!settings.comment.empty())
        out << "SKIP " << settings.comment << "\n";
    out << "\n";
    for (const auto& f : formats) {
        if (!f.used || f.kind != kFormatKind)
            continue;
        for (const auto& s : f.sides) {
            if (!s.used)
                continue;
            // One statement goes out for each side text that occurred in the sample, so a text
            // with no matching line is left out of the file.
            for (std::size_t k = 0; k < s.texts.size(); ++k)
                if (k < s.textUsed.size() && s.textUsed[k])
                    out << s.keyword << ":" << Pattern(f, s.texts[k]) << "\n";
        }
    }
    // Statements that ReadConverter set aside return unchanged, whatever the sample matched.
    for (const std::string& line : carried)
        out << line << "\n";
    return out.str();
}

std::string CPartConverterEditor::Save(const std::string& path) const
{
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    CAtomicFile file;
    if (!file.Open(path) || !file.Write(WriteConverter(name)) || !file.Commit())
        return "Could not write converter file '" + path + "'";
    return {};
}

bool IsPartConverterEditable(PartConverterKind kind, const std::string& path)
{
    if (path.empty())
        return false;
    // Tries a full read into a throwaway editor. A file that cannot be opened and one that is
    // refused both give false; exceptions of other types pass on to the caller.
    try {
        CPartConverterEditor editor(kind);
        editor.ReadConverterFile(path);
        return true;
    } catch (const CConverterFormatError&) {
        return false;
    }
}
