/*
 * Runs the editing of a tool converter: its line formats, their columns and the words grouped for
 * the plated column. The constructor loads the converter into the model and the settings, and Open
 * must follow to set up tabs, sample lines and column widths. Column and cell commands change the
 * model and end in Refresh, which copies the settings into the model and matches the sample lines
 * again. Save writes the file and enters it in the run's converter list.
 */
#include "io/nc/ToolConverterEditor.h"

#include <algorithm>
#include <iterator>

#include "io/convert/ApConverterEditor.h"
#include "platform/Paths.h"

namespace {

int FindToolColumnOf(const CToolLineFormat& f, int kind)
{
    for (size_t i = 0; i < f.columns.size(); ++i)
        if (f.columns[i]->kind == kind)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

// Replaces the entry of the same name, or appends one while the list is below kMaxToolConverters.
// The result is -1 when a new name finds the list full.
int RegisterToolConverter(std::vector<tagTOOLCONVERTER>& list, const std::string& savedFileName)
{
    bool placed = false;
    for (tagTOOLCONVERTER& c : list) {
        if (c.text == savedFileName) {
            c = {savedFileName, savedFileName};
            placed = true;
            break;
        }
    }
    if (!placed && list.size() < kMaxToolConverters)
        list.push_back({savedFileName, savedFileName});
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].text == savedFileName)
            return static_cast<int>(i);
    return -1;
}

CToolConverterEditor::CToolConverterEditor(std::string sample, std::string converter)
    : converterFile(std::move(converter)), samplePath(std::move(sample))
{
    model.sampleFileName = samplePath;
    if (!converterFile.empty()) {
        // A non-empty message aborts construction, so no editor exists with a partly read
        // converter.
        const std::string message = model.LoadConverter(converterFile);
        if (!message.empty())
            throw CConverterFormatError(message);
    }
    // Refresh copies these settings over the model, so without this step the first Refresh would
    // overwrite what was loaded.
    m_settings.delimiter = model.delimiter;
    m_settings.otherDelimiter = model.otherDelimiter;
    m_settings.units = model.units;
    m_settings.initialLines = model.initialLines;
    m_settings.comment = model.comment;
}

void CToolConverterEditor::Open(int listWidth)
{
    tabs.clear();
    if (converterFile.empty() || model.formats.empty()) {
        model.formats.clear();
        AddFormat();
    } else {
        for (size_t i = 0; i < model.formats.size(); ++i)
            tabs.push_back("Tool Format " + std::to_string(i + 1));
    }
    model.current = 0;
    model.SetSampleLines(ReadSamplePieces(samplePath, kSamplePiece));
    // BuildColumns sets columnWidths anew, so fitting them to the first sample line has to come
    // after it.
    BuildColumns(listWidth);
    if (!model.lines.empty())
        FitWidthsToLine(model.lines[0].text, columnWidths);
    Refresh();
}

std::vector<std::string> CToolConverterEditor::ColumnTitles() const
{
    std::vector<std::string> out;
    if (model.current >= 0 && model.current < static_cast<int>(model.formats.size()))
        for (const auto* c : model.formats[model.current].columns)
            out.push_back(c->title);
    return out;
}

void CToolConverterEditor::BuildColumns(int listWidth)
{
    columnWidths.clear();
    if (model.current < 0 || model.current >= static_cast<int>(model.formats.size()))
        return;
    const CToolLineFormat& f = model.formats[model.current];
    int listed = 0;
    for (const auto* c : f.columns)
        listed += c->listed ? 1 : 0;
    // A format of Skip columns only shares the width among all of them.
    const int share = listed > 0 ? listed : std::max<int>(1, static_cast<int>(f.columns.size()));
    // A column without a saved width takes that of the column before it, the first one an equal
    // share. With a list width of 600 and three listed columns, no saved widths give 200 each; a
    // single saved width of 80 gives 80, 80, 80.
    int previous = std::max(1, listWidth / share);
    for (size_t j = 0; j < f.columns.size(); ++j) {
        const int w = j < f.widths.size() ? static_cast<int>(f.widths[j]) : previous;
        columnWidths.push_back(w);
        previous = w;
    }
}

// The entry visual[i] names the column shown at place i: {2, 0, 1} puts column 2 first. The new
// order is built aside, so an index out of range returns with nothing changed.
void CToolConverterEditor::SyncColumnOrder(const std::vector<int>& visual)
{
    if (model.current < 0 || model.current >= static_cast<int>(model.formats.size()))
        return;
    CToolLineFormat& f = model.formats[model.current];
    if (visual.size() != f.columns.size())
        return;
    std::vector<const CToolConverterColumnEntry*> columns;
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

std::vector<tagEDITORMENUITEM> CToolConverterEditor::ColumnMenu() const
{
    // Indexed by column kind, so the order must match the kToolCol values.
    static const char* const kTexts[13] = {
        "Add Tool Number Column", "Add Size Column",         "Add Plunge Column",   "Add Retract Column",
        "Add Feed Column",        "Add RPM Column",          "Add Depth Offset Column", "Add Max Hits Column",
        "Add Link Tool Column",   "Add Tool Type Column",    "Add Legend Column",   "Add Plated Column",
        "Add Skip Column"};
    std::vector<tagEDITORMENUITEM> out;
    if (model.current < 0 || model.current >= static_cast<int>(model.formats.size()))
        return out;
    // Skip may be added repeatedly, the other kinds once per format. The command is the kind plus
    // one, which RunColumnCommand takes back.
    for (int k = kToolColNumber; k <= kToolColSkip; ++k)
        if (k == kToolColSkip || FindToolColumnOf(model.formats[model.current], k) < 0)
            out.push_back({kTexts[k], k + 1});
    out.push_back({"Delete Column", kDeleteColumnCommand});
    return out;
}

void CToolConverterEditor::RunColumnCommand(int command, int position)
{
    if (model.current < 0 || model.current >= static_cast<int>(model.formats.size()))
        return;
    const int count = static_cast<int>(model.formats[model.current].columns.size());
    if (command == kDeleteColumnCommand) {
        if (position < 0 || position >= count)
            return;
        model.DeleteColumn(position);
        if (position < static_cast<int>(columnWidths.size()))
            columnWidths.erase(columnWidths.begin() + position);
    } else {
        const int kind = command - 1;
        if (kind < kToolColNumber || kind > kToolColSkip ||
            (kind != kToolColSkip && FindToolColumnOf(model.formats[model.current], kind) >= 0))
            return;
        // A position outside the columns appends. The width index is limited separately because
        // columnWidths may be shorter than the column list.
        const int at = position < 0 || position >= count ? count : position;
        model.InsertColumn(at, kind);
        columnWidths.insert(columnWidths.begin() + std::min<int>(at, static_cast<int>(columnWidths.size())), 50);
    }
    Refresh();
}

// Gives an empty text for an index out of range and for a column that is not a plated one.
// CellMenu and RunCellCommand rely on this: past their empty test, model.current is known to be
// valid.
std::string CToolConverterEditor::PlatedTextAt(int line, int column) const
{
    if (model.current < 0 || model.current >= static_cast<int>(model.formats.size()) || line < 0 ||
        line >= static_cast<int>(model.lines.size()))
        return {};
    const CToolLineFormat& f = model.formats[model.current];
    if (column < 0 || column >= static_cast<int>(f.columns.size()) || f.columns[column]->kind != kToolColPlated)
        return {};
    return TextUnderColumn(model.lines[line].text, columnWidths, column);
}

std::vector<tagEDITORMENUITEM> CToolConverterEditor::CellMenu(int line, int column) const
{
    std::vector<tagEDITORMENUITEM> out;
    const std::string text = PlatedTextAt(line, column);
    if (text.empty())
        return out;
    const auto& groups = model.formats[model.current].groups;
    for (size_t g = 0; g < groups.size(); ++g)
        out.push_back({groups[g].label, static_cast<int>(g), groups[g].values.Find(text) >= 0});
    return out;
}

void CToolConverterEditor::RunCellCommand(int line, int column, int command)
{
    const std::string text = PlatedTextAt(line, column);
    if (text.empty())
        return;
    auto& groups = model.formats[model.current].groups;
    if (command < 0 || command >= static_cast<int>(groups.size()))
        return;
    // The text is first taken out of the groups that hold it, so the insertion below moves it, and
    // choosing its present group does not double it. The lists values and valueMatched share their
    // indexes, hence the paired erase.
    for (auto& g : groups) {
        const int at = g.values.Find(text);
        if (at >= 0) {
            g.values.erase(g.values.begin() + at);
            if (at < static_cast<int>(g.valueMatched.size()))
                g.valueMatched.erase(g.valueMatched.begin() + at);
        }
    }
    auto& chosen = groups[command];
    // Both go in at the front so that text and flag keep the same index.
    chosen.values.insert(chosen.values.begin(), text);
    chosen.valueMatched.insert(chosen.valueMatched.begin(), false);
    Refresh();
}

void CToolConverterEditor::AddFormat()
{
    model.AddLineFormat();
    tabs.push_back("Format " + std::to_string(model.formats.size()));
}

void CToolConverterEditor::DeleteFormat(int tab)
{
    // The last remaining format cannot be deleted. Labels are numbered by position, so dropping
    // the last label suits whichever tab goes: of three tabs, deleting the first leaves numbers 1
    // and 2.
    if (model.formats.size() < 2 || tab < 0 || tab >= static_cast<int>(model.formats.size()))
        return;
    model.formats.erase(model.formats.begin() + tab);
    tabs.pop_back();
    model.current = 0;
}

void CToolConverterEditor::ChangeTab(int tab, int listWidth)
{
    if (tab < 0 || tab >= static_cast<int>(model.formats.size()))
        return;
    // The widths in use are stored in the format being left while model.current still points to
    // it; BuildColumns then reads the new format's own. Negative widths become 0 before the cast
    // to unsigned.
    if (model.current >= 0 && model.current < static_cast<int>(model.formats.size())) {
        auto& widths = model.formats[model.current].widths;
        widths.clear();
        for (int w : columnWidths)
            widths.push_back(static_cast<unsigned>(std::max(0, w)));
    }
    model.current = tab;
    Refresh();
    BuildColumns(listWidth);
}

void CToolConverterEditor::Refresh()
{
    model.delimiter = m_settings.delimiter;
    // Only the first character is kept, so ";|" becomes ";"; an empty text stays empty.
    model.otherDelimiter = m_settings.otherDelimiter.substr(0, 1);
    model.units = m_settings.units;
    model.initialLines = m_settings.initialLines;
    model.comment = m_settings.comment;
    model.MatchSampleLines();
}

std::vector<std::string> CToolConverterEditor::MatchedTitles() const
{
    std::vector<std::string> out;
    // Stops at the plated kind, so Skip has no title here.
    for (int k = kToolColNumber; k <= kToolColPlated; ++k)
        out.push_back(kToolConverterColumns[k].title);
    return out;
}

std::vector<std::vector<std::string>> CToolConverterEditor::MatchedRows() const
{
    std::vector<std::vector<std::string>> out;
    for (const auto& t : model.tools)
        out.emplace_back(std::begin(t.texts), std::end(t.texts));
    return out;
}

std::string CToolConverterEditor::Save(const std::string& path)
{
    const std::string name = NameOf(path);
    // An empty result means success. After a failed write savedFileName, savedPosition and the
    // converter list stay as they were; after a good one savedPosition can still be -1 when the
    // list is full.
    if (!model.WriteConverter(path))
        return "Could not write converter file '" + path + "'";
    savedFileName = name;
    savedPosition = RegisterToolConverter(ToolListConverters(), name);
    return {};
}
