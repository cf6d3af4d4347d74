/*
 * Holds the state behind the aperture converter editor: sample lines, line formats with their
 * columns and shape names, and the apertures they recognise. The constructor only reads the
 * description; Open then loads the sample, lays out the columns and runs Match. Match tries the
 * formats on each sample line through TestLine and GetField, and rebuilds the colours, the used
 * marks and the converted entries from scratch. Edits to columns or shape names therefore end in
 * another Match. Save writes the description and enters the file in the shared converter list.
 */
#include "io/convert/ApConverterEditor.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "appsvc/Options.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/ApListImport.h"
#include "platform/Paths.h"

namespace {

bool EditorStartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// Index of the first column of the type, or -1 when the format has none; GetField refuses -1, so
// the result can be passed straight on.
int FindApColumn(const CApertureLineFormat& f, int type)
{
    for (size_t i = 0; i < f.columns.size(); ++i)
        if (f.columns[i]->type == type)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

std::vector<std::string> ReadSamplePieces(const std::string& path, std::size_t pieceLength)
{
    if (path.empty())
        return {};
    // Binary mode leaves the line ends as they are in the file; the reader below handles all three
    // kinds itself.
    std::ifstream in(ToDiskPath(path), std::ios::binary);
    if (!in)
        return {};
    return ReadSamplePieces(in, pieceLength);
}

// Splits the sample at line ends and also after pieceLength characters, so one long line becomes
// several pieces. With a length of 4, "ABCDEF" gives "ABCD" and "EF". Empty lines are kept as
// empty pieces, which keeps the line count right for the initial lines that Match skips.
std::vector<std::string> ReadSamplePieces(std::istream& in, std::size_t pieceLength)
{
    std::vector<std::string> out;
    if (pieceLength == 0)
        return out;
    auto take = [&](std::string piece) {
        // Tabs and other control characters become spaces before the trim, so a trailing tab goes
        // as well. The unsigned cast keeps bytes above 127 from comparing as negative.
        for (char& c : piece)
            if (static_cast<unsigned char>(c) < ' ')
                c = ' ';
        while (!piece.empty() && piece.back() == ' ')
            piece.pop_back();
        out.push_back(std::move(piece));
    };
    std::string piece;
    bool any = false;
    char c;
    while (in.get(c)) {
        any = true;
        if (c == '\n' || c == '\r') {
            // A carriage return followed by a line feed is one line end; without this each such
            // line would add an empty piece.
            if (c == '\r' && in.peek() == '\n')
                in.get();
            take(std::move(piece));
            piece.clear();
            any = false;
            continue;
        }
        piece += c;
        if (piece.size() == pieceLength) {
            take(std::move(piece));
            piece.clear();
            any = false;
        }
    }
    // Takes a last line without a line end. A file that ends in a line end adds no empty piece
    // here.
    if (any)
        take(std::move(piece));
    return out;
}

// Enters a saved converter with a use count of 1 and returns its index, or -1 when the list does
// not hold the file afterwards, as when it was already full.
int RegisterApConverter(std::vector<ApConverterEntry>& list, const std::string& savedFileName)
{
    bool placed = false;
    for (ApConverterEntry& e : list) {
        if (e.name == savedFileName) {
            e = {savedFileName, savedFileName, 1};
            placed = true;
            break;
        }
    }
    if (!placed && list.size() < kMaxApConverters) {
        list.push_back({savedFileName, savedFileName, 1});
        placed = true;
    }
    if (placed)
        SortConverters(list);
    // Sorting may have moved the entry, so its index is looked up only now.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].file == savedFileName)
            return static_cast<int>(i);
    return -1;
}

// Throws CConverterFormatError when the description cannot be read, which IsConverterEditable
// relies on. The sample is not touched before Open.
CApertureConverterDialog::CApertureConverterDialog(std::string sample, std::string converter)
    : converterFile(std::move(converter)), samplePath(std::move(sample))
{
    if (!converterFile.empty())
        ReadConverterDescription(converterFile, settings, formats);
}

void CApertureConverterDialog::Open(int listWidth)
{
    tabs.clear();
    // The editor needs at least one format to work on, so a new or empty description starts with
    // the default one.
    if (converterFile.empty() || formats.empty()) {
        formats.clear();
        AddFormat();
    } else {
        for (size_t i = 0; i < formats.size(); ++i)
            tabs.push_back("Aperture Format " + std::to_string(i + 1));
    }
    current = 0;
    // The order counts: fitting needs both the sample lines and the column widths, and Match needs
    // the lines.
    LoadSampleLines();
    BuildColumns(listWidth);
    FitColumnsToFirstLine();
    Match();
}

void CApertureConverterDialog::LoadSampleLines()
{
    lines.clear();
    for (std::string& t : ReadSamplePieces(samplePath, kSamplePiece))
        lines.push_back({std::move(t), kApLineBlack});
}

// Uses the widths stored with the format; a column without one repeats the width before it. Stored
// widths 80 and 60 for four columns give 80, 60, 60, 60. With none stored, a list 600 wide with
// three named columns and one Skip column gives each column 600 / 3 = 200.
void CApertureConverterDialog::BuildColumns(int listWidth)
{
    columnWidths.clear();
    if (current < 0 || current >= static_cast<int>(formats.size()))
        return;
    const CApertureLineFormat& f = formats[current];
    int named = 0;
    for (const auto* c : f.columns)
        named += c->named ? 1 : 0;
    // A format of Skip columns only shares the width among all of them.
    const int share = named > 0 ? named : std::max<int>(1, static_cast<int>(f.columns.size()));
    const int byDefault = std::max(1, listWidth / share);
    int previous = byDefault;
    for (size_t j = 0; j < f.columns.size(); ++j) {
        const int w = j < f.widths.size() ? static_cast<int>(f.widths[j]) : previous;
        columnWidths.push_back(w);
        previous = w;
    }
}

void CApertureConverterDialog::FitColumnsToFirstLine()
{
    if (!lines.empty())
        FitWidthsToLine(lines[0].text, columnWidths);
}

// Takes over the order in which the list shows its columns: visual[n] is the old index of the
// column now at place n, so 2, 0, 1 moves the third column to the front. The new order is built
// aside, and an index out of range leaves format and widths unchanged.
void CApertureConverterDialog::SyncColumnOrder(const std::vector<int>& visual)
{
    if (current < 0 || current >= static_cast<int>(formats.size()))
        return;
    CApertureLineFormat& f = formats[current];
    if (visual.size() != f.columns.size())
        return;
    std::vector<const CApertureConverterColumnEntry*> columns;
    std::vector<int> widths;
    for (int v : visual) {
        if (v < 0 || v >= static_cast<int>(f.columns.size()))
            return;
        columns.push_back(f.columns[v]);
        widths.push_back(v < static_cast<int>(columnWidths.size()) ? columnWidths[v] : kCharWidth);
    }
    f.columns = std::move(columns);
    columnWidths = std::move(widths);
}

std::vector<std::string> CApertureConverterDialog::ColumnTitles() const
{
    std::vector<std::string> out;
    if (current >= 0 && current < static_cast<int>(formats.size()))
        for (const auto* c : formats[current].columns)
            out.push_back(c->title);
    return out;
}

// Gets the field with the given zero-based number; false when the line has too few, and then text
// keeps its value. The two ways of splitting treat empty fields differently, as noted at each.
bool CApertureConverterDialog::GetField(const std::string& s, int field, std::string& text) const
{
    if (field < 0)
        return false;
    size_t i = 0;
    // Runs of blanks and control characters count as one separator, and leading ones are skipped,
    // so fields are never empty: field 1 of "D10   ROUND" is "ROUND".
    if (settings.delimiter == 0) {
        auto delim = [](char c) { return static_cast<unsigned char>(c) < '!'; };
        for (int n = 0;; ++n) {
            while (i < s.size() && delim(s[i]))
                ++i;
            if (i >= s.size())
                return false;
            const size_t start = i;
            while (i < s.size() && !delim(s[i]))
                ++i;
            if (n == field) {
                text = s.substr(start, i - start);
                return true;
            }
        }
    }
    const bool hasDelimiter = settings.delimiter == 1 || !settings.otherDelimiter.empty();
    // Here every delimiter ends a field, so empty ones count: "D10,,50" has three fields and field
    // 1 is empty. When the other delimiter is chosen but left empty, nothing splits and the whole
    // line is field 0.
    const char d = settings.delimiter == 1 ? ',' : (hasDelimiter ? settings.otherDelimiter[0] : '\0');
    auto delim = [&](char c) { return hasDelimiter && c == d; };
    for (int n = 0; n < field; ++n) {
        while (i < s.size() && !delim(s[i]))
            ++i;
        if (i >= s.size())
            return false;
        ++i;
    }
    size_t end = i;
    while (end < s.size() && !delim(s[end]))
        ++end;
    text = s.substr(i, end - i);
    return true;
}

// Asks for one field after another until GetField fails. An empty line has no field when split at
// blanks, but one empty field when split at a delimiter.
int CApertureConverterDialog::CountFields(const std::string& line) const
{
    std::string t;
    int n = 0;
    while (GetField(line, n, t))
        ++n;
    return n;
}

// Decides whether a line fits the format: enough fields, a D-code with a number, and a known shape
// name. On success shape and name index into the format's shapes and that shape's names. When
// learning, the prefix style of the line is stored in the format; otherwise it must equal the
// stored one.
bool CApertureConverterDialog::TestLine(CApertureLineFormat& f, const std::string& line, bool learning, int& shape,
                                        int& name) const
{
    shape = name = -1;
    // More fields than columns are accepted; the extra ones are ignored.
    if (CountFields(line) < static_cast<int>(f.columns.size()))
        return false;
    const int dcode = FindApColumn(f, kApColDcode);
    std::string text;
    if (dcode < 0 || !GetField(line, dcode, text))
        return false;
    auto digitAt = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
    // "D-10" is the minus style, "D10" the plain one, and "10" or "D 10" neither. At most one of
    // the two can be true.
    const bool minus = EditorStartsWith(text, "D-") && digitAt(2);
    const bool plain = !minus && EditorStartsWith(text, "D") && digitAt(1);
    if (learning) {
        f.dPrefix = plain;
        f.dMinusPrefix = minus;
    }
    size_t b = 0;
    while (b < text.size() && text[b] == 'D')
        ++b;
    while (b < text.size() && text[b] == '-')
        ++b;
    while (b < text.size() && text[b] == ' ')
        ++b;
    // Whatever prefix was skipped, a digit must follow: "D-10" and "10" pass, while a heading such
    // as "DCODE" stops at its C.
    if (!digitAt(b))
        return false;
    if (!learning && (plain != f.dPrefix || minus != f.dMinusPrefix))
        return false;
    const int shapeColumn = FindApColumn(f, kApColShape);
    if (shapeColumn < 0 || !GetField(line, shapeColumn, text))
        return false;
    // The first shape holding the name wins, which is why MapShapeName takes a name away from all
    // shapes before giving it to one.
    for (size_t s = 0; s < f.shapes.size(); ++s) {
        const int at = f.shapes[s].names.Find(text);
        if (at >= 0) {
            shape = static_cast<int>(s);
            name = at;
            return true;
        }
    }
    return false;
}

// Recomputes everything that depends on lines, formats and settings, so it can be run after any
// edit. The learned prefix flags are the exception: they stay in the formats from one run to the
// next.
void CApertureConverterDialog::Match()
{
    converted.clear();
    for (CApertureLineFormat& f : formats) {
        f.used = false;
        for (auto& s : f.shapes) {
            s.used = false;
            // Sized to the names here, so the index TestLine returns is valid when the name is
            // marked below.
            s.nameUsed.assign(s.names.size(), false);
        }
    }
    for (auto& l : lines)
        l.colour = kApLineBlack;
    for (int li = 0; li < static_cast<int>(lines.size()); ++li) {
        const std::string& text = lines[li].text;
        if ((!settings.comment.empty() && EditorStartsWith(text, settings.comment)) || li < settings.initialLines)
            continue;
        for (int fi = 0; fi < static_cast<int>(formats.size()); ++fi) {
            CApertureLineFormat& f = formats[fi];
            int shape = -1, name = -1;
            // A format with neither prefix flag learns from this line first. Once "D10" has set
            // the plain style, a later "D-11" no longer fits the format.
            if (!f.dPrefix && !f.dMinusPrefix && !TestLine(f, text, true, shape, name))
                continue;
            if (!TestLine(f, text, false, shape, name))
                continue;
            f.used = true;
            f.shapes[shape].used = true;
            f.shapes[shape].nameUsed[name] = true;
            // Lines taken by the shown format get a different colour from those taken by another,
            // so the colours depend on the current tab.
            lines[li].colour = fi == current ? kApLineCurrent : kApLineOther;
            CConvertedApertureEntry entry;
            std::string field;
            GetField(text, FindApColumn(f, kApColDcode), field);
            // "D-" is tested before "D"; the other way round "D-12" would leave "-12" and not
            // "12".
            size_t b = EditorStartsWith(field, "D-") ? 2 : EditorStartsWith(field, "D") ? 1 : 0;
            while (b < field.size() && field[b] == ' ')
                ++b;
            entry[0] = field.substr(b);
            entry[1] = f.shapes[shape].displayName;
            // The entry holds the D-code, the shape, X size, Y size and rotation in this order. A
            // column the format lacks leaves its text empty.
            const int kinds[3] = {kApColXSize, kApColYSize, kApColRotation};
            for (int k = 0; k < 3; ++k) {
                const int col = FindApColumn(f, kinds[k]);
                if (col >= 0)
                    GetField(text, col, entry[k + 2]);
            }
            converted.push_back(std::move(entry));
            // The first fitting format takes the line, so a line is converted at most once and the
            // order of the formats matters.
            break;
        }
    }
}

std::string CApertureConverterDialog::MatchedLabel() const
{
    return "Matched Apertures:  " + std::to_string(converted.size());
}

std::vector<std::vector<std::string>> CApertureConverterDialog::MatchedRows() const
{
    std::vector<std::vector<std::string>> out;
    for (const auto& e : converted)
        out.emplace_back(e.begin(), e.end());
    return out;
}

std::string CApertureConverterDialog::SaveFolder() const { return ApConverterFolder(); }

// Offers each kind of column the format still lacks. Skip is always offered, since it may occur
// more than once. The texts are indexed by column kind and must stay in that order.
std::vector<tagEDITORMENUITEM> CApertureConverterDialog::ColumnMenu() const
{
    static const char* const kTexts[6] = {"Add D-Code Column",   "Add Shape Column",    "Add X Size Column",
                                          "Add Y Size Column",   "Add Rotation Column", "Add Skip Column"};
    std::vector<tagEDITORMENUITEM> out;
    if (current < 0 || current >= static_cast<int>(formats.size()))
        return out;
    for (int k = kApColDcode; k <= kApColSkip; ++k)
        if (k == kApColSkip || FindApColumn(formats[current], k) < 0)
            out.push_back({kTexts[k], kAddColumnCommand + k});
    out.push_back({"Delete Column", kDeleteColumnCommand});
    return out;
}

// Carries out a command from ColumnMenu: either the delete command, or the add command plus the
// column kind. The kind is checked again, so a second column of a kind other than Skip is refused.
void CApertureConverterDialog::RunColumnCommand(int command, int position)
{
    if (current < 0 || current >= static_cast<int>(formats.size()))
        return;
    CApertureLineFormat& f = formats[current];
    const int count = static_cast<int>(f.columns.size());
    if (command == kDeleteColumnCommand) {
        if (position < 0 || position >= count)
            return;
        f.columns.erase(f.columns.begin() + position);
        if (position < static_cast<int>(columnWidths.size()))
            columnWidths.erase(columnWidths.begin() + position);
    } else {
        const int kind = command - kAddColumnCommand;
        if (kind < kApColDcode || kind > kApColSkip || (kind != kApColSkip && FindApColumn(f, kind) >= 0))
            return;
        // A position outside the columns appends the new one at the end.
        const int at = position < 0 || position >= count ? count : position;
        f.columns.insert(f.columns.begin() + at, &kApertureConverterColumns[kind]);
        // The width list may be shorter than the column list, so the insert position is limited to
        // its end.
        columnWidths.insert(columnWidths.begin() + std::min<int>(at, static_cast<int>(columnWidths.size())), 50);
    }
    Match();
}

// Text under a Shape column of the current format, cut by the column widths shown and not by the
// delimiter; empty for any other column.
std::string CApertureConverterDialog::ShapeTextAt(int line, int column) const
{
    if (current < 0 || current >= static_cast<int>(formats.size()) || line < 0 ||
        line >= static_cast<int>(lines.size()))
        return {};
    const CApertureLineFormat& f = formats[current];
    if (column < 0 || column >= static_cast<int>(f.columns.size()) || f.columns[column]->type != kApColShape)
        return {};
    return TextUnderColumn(lines[line].text, columnWidths, column);
}

// The command of each item is the shape's index, ready for MapShapeName; the mark shows which
// shape holds the name now.
std::vector<tagEDITORMENUITEM> CApertureConverterDialog::ShapeMenu(const std::string& text) const
{
    std::vector<tagEDITORMENUITEM> out;
    if (text.empty() || current < 0 || current >= static_cast<int>(formats.size()))
        return out;
    const auto& shapes = formats[current].shapes;
    for (size_t s = 0; s < shapes.size(); ++s)
        out.push_back({shapes[s].displayName, static_cast<int>(s), shapes[s].names.Find(text) >= 0});
    return out;
}

// Makes the text a name of one shape only. It is first removed from every shape, the chosen one
// included, and then put in front.
void CApertureConverterDialog::MapShapeName(const std::string& text, int shape)
{
    if (text.empty() || current < 0 || current >= static_cast<int>(formats.size()))
        return;
    auto& shapes = formats[current].shapes;
    if (shape < 0 || shape >= static_cast<int>(shapes.size()))
        return;
    for (auto& s : shapes) {
        const int at = s.names.Find(text);
        if (at >= 0) {
            s.names.erase(s.names.begin() + at);
            // The used marks run parallel to the names but get their size in Match, so they may
            // still be shorter here.
            if (at < static_cast<int>(s.nameUsed.size()))
                s.nameUsed.erase(s.nameUsed.begin() + at);
        }
    }
    auto& chosen = shapes[shape];
    chosen.names.insert(chosen.names.begin(), text);
    chosen.nameUsed.insert(chosen.nameUsed.begin(), false);
    Match();
}

void CApertureConverterDialog::AddFormat()
{
    AddDefaultFormat(formats);
    tabs.push_back("Format " + std::to_string(formats.size()));
}

// The last format cannot be deleted, because the editor needs one to show.
void CApertureConverterDialog::DeleteFormat(int tab)
{
    if (formats.size() < 2 || tab < 0 || tab >= static_cast<int>(formats.size()))
        return;
    formats.erase(formats.begin() + tab);
    // Tab titles are numbered by position, so the last title goes, whichever format was removed.
    tabs.pop_back();
    current = 0;
}

void CApertureConverterDialog::ChangeTab(int tab, int listWidth)
{
    if (tab < 0 || tab >= static_cast<int>(formats.size()))
        return;
    // The widths on screen belong to the format being left and are stored there before current
    // changes; BuildColumns reads them back when its tab is chosen again.
    if (current >= 0 && current < static_cast<int>(formats.size())) {
        auto& widths = formats[current].widths;
        widths.clear();
        for (int w : columnWidths)
            widths.push_back(static_cast<unsigned>(std::max(0, w)));
    }
    current = tab;
    Match();
    BuildColumns(listWidth);
}

// Returns the error text, or an empty text on success. If the file cannot be written, the
// converter list and the saved name stay as they were.
std::string CApertureConverterDialog::Save(const std::string& path)
{
    const std::string name = NameOf(path);
    if (!WriteConverterDescription(path, samplePath, settings, formats))
        return "Could not write converter file '" + path + "'";
    savedFileName = name;
    std::vector<ApConverterEntry>& list = ApConverterList();
    const int at = RegisterApConverter(list, name);
    SaveApConverterFiles();
    // The index stays unchanged when the list had no room; the description file itself is written
    // all the same.
    if (at >= 0)
        savedListIndex = at;
    return {};
}

// Tries to read the description by building a dialog without a sample. Only a format error means
// not editable; other exceptions pass on to the caller.
bool IsConverterEditable(const std::string& converterFile)
{
    if (converterFile.empty())
        return false;
    try {
        CApertureConverterDialog probe({}, converterFile);
        return true;
    } catch (const CConverterFormatError&) {
        return false;
    }
}
