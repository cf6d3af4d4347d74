/*
 * Leads the user through four pages that work on one shared file map, then imports it. Page 1
 * scans a folder into the map, page 2 settles types, formats and check marks, page 3 ties basic
 * Gerber files to aperture lists and drill files to tool lists, and page 4 sets the load order.
 * Rows, tree nodes and assignments refer to records by index, so a sort of the records makes them
 * stale and they are rebuilt afterwards. The sheet moves between pages by asking the current one,
 * and RunImportWizard acts on the map once the sheet has finished.
 */
#include "io/import/wizard/ImportWizard.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/ApListImport.h"
#include "io/convert/SelectConverter.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/FormatDialogs.h"
#include "io/import/batch/ImportSniffing.h"
#include "io/dxf/read/ImportDxfDialog.h"
#include "io/hpgl/ImportHpglDialog.h"
#include "io/import/wizard/ImportFolderScan.h"
#include "io/nc/NcImportDialog.h"
#include "io/nc/SelectToolConverter.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWizardSection = "Import Wizard";

// The path uses the folder that was scanned, which the sheet stores together with the map, and not
// the folder field of page 1, which may have been edited since.
std::string RecordPath(const CImportWizardSheet& sheet, const ImportFileRecord& r)
{
    return (fs::path(sheet.folder.empty() ? "." : sheet.folder) / r.name).string();
}

// Both kinds play the same part in the wizard; they differ in whether the dialect names a
// converter.
bool IsApertureListType(int type) { return type == kImportApertureList || type == kImportConvertedApertureList; }

// Base name and extension at the last dot.
std::pair<std::string, std::string> SplitWizardName(const std::string& name)
{
    // "top.art.gbr" splits into "top.art" and "gbr". A name without a dot, or with a dot at its
    // end, has an empty extension.
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return {name, std::string()};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// A run of digits from p as a number; -1 when it does not fit below the limit.
int WizardDigitRun(const std::string& s, std::size_t p, int limit)
{
    // The limit is checked after each digit, so a long run stops before the value can overflow.
    // With a limit of 8, "07" gives 7 and "12" gives -1. Without any digit the result is 0, so
    // callers first make sure that a digit stands at p.
    long long v = 0;
    for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) {
        v = v * 10 + (s[p] - '0');
        if (v >= limit)
            return -1;
    }
    return static_cast<int>(v);
}

std::size_t FirstDigitAt(const std::string& s, std::size_t from)
{
    for (std::size_t i = from; i < s.size(); ++i)
        if (s[i] >= '0' && s[i] <= '9')
            return i;
    return std::string::npos;
}

// A design without a list and one whose list is empty are treated alike.
bool DesignHasApertures(CLayerTable& design)
{
    const CApertureList* list = design.GetApertureList();
    return list && !list->HasNoApertures();
}

bool Confirm(const std::string& text)
{
    return ShowMessage(MsgYesNo | MsgIconInformation, "Confirm", text) == IdYes;
}

void Warn(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

}  // namespace

// ---- Texts and orders ------------------------------------------------------------------------

int& ImportWizardSortColumn()
{
    // The column lives in the session and not in the page, so it outlasts a sheet; the returned
    // reference is what SortByColumn writes and page 2 reads when it opens.
    static CSessionValue<int> column(SessionTier::Domain, "importwizard.sortColumn", 0);
    return *column;
}

std::string FormatFileDate(std::int64_t writeTime)
{
    const std::time_t t = static_cast<std::time_t>(writeTime);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return {};
    char buf[48];
    // Month, day and two-digit year: 5 March 2024 in local time gives "3-5-24". A time that cannot
    // be converted gave an empty text above.
    std::snprintf(buf, sizeof buf, "%d-%d-%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900 - 2000);
    return buf;
}

std::string FormatDataFormatText(const ImportFileRecord& r)
{
    const tagFILEFORMAT& f = r.format;
    switch (f.kind) {
    case kImportGerber:
    case kImportNc: {
        char buf[160];
        // The parts are the dialect, the digits before and after the decimal point, the coordinate
        // mode, the unit and the zero suppression; 2 and 4 digits with absolute inches read
        // "2.4,Abs,Inch" in the middle.
        std::snprintf(buf, sizeof buf, "%s,%d.%d,%s,%s,%s", GetFormatTypeName(f.dialect), f.integerDigits,
                      f.decimalDigits, f.mode == kModeIncremental ? "Incr" : "Abs", f.metric ? "Metric" : "Inch",
                      GetZeroSuppressionName(f.zeroSuppression));
        return buf;
    }
    case kImportHpgl:
    case kImportHpgl2: {
        std::string out;
        // The pens are joined by commas and the other settings by semicolons, as in "p1,p2; A/B;
        // Rot: NO"; only HPGL2 adds its scaling.
        for (std::size_t pen = 0; pen < f.hpglIn.PenSizes.size(); ++pen)
            out += (pen ? "," : "") + FormatCoord(f.hpglIn.PenSizes[pen]);
        out += std::string("; ") + (f.hpglIn.SmallPlotSize ? "A/B" : "C/D/E");
        out += std::string("; Rot: ") + (f.hpglIn.Rotate ? "YES" : "NO");
        if (f.kind == kImportHpgl2)
            out += std::string("; Scale: ") + (f.hpglIn.HpglScaling ? "YES" : "NO");
        return out;
    }
    case kImportDxf: {
        // Line width and the round-flash limit are kept in inches.
        constexpr double kDbPerInch = 2540000.0;
        char scale[64];
        std::snprintf(scale, sizeof scale, "%3.2f", f.dxfImport.Scale);
        // FormatDbLength takes database units, so a line width of 0.01 inch is passed as 25400.
        return std::string(f.dxfImport.Metric ? "Metric" : "Inch") + "; S:" + scale +
            "; W:" + FormatDbLength(f.dxfImport.LineWidth * kDbPerInch) +
            "; A:" + FormatDbLength(f.dxfImport.FlashCircleLimit * kDbPerInch);
    }
    case kImportApertureList:
        return "Brindlex";
    case kImportConvertedApertureList:
        return GetConverterDisplayText(ApConverterList(), f.dialect).value_or(std::string());
    case kImportToolList: {
        const std::vector<tagTOOLCONVERTER>& list = ToolListConverters();
        // The dialect is an index into a list that may not be loaded or may be shorter; outside it
        // the text stays empty.
        return f.dialect >= 0 && f.dialect < static_cast<int>(list.size())
            ? list[static_cast<std::size_t>(f.dialect)].text
            : std::string();
    }
    case kImportToolDefinition:
        return "Not importable, load into NC Tool Table!";
    case kImportUnknown:
        return {};
    default:
        return "Fixed";
    }
}

namespace {

// The sort key of the data format column holds the name alone, without digits or units. All other
// kinds share one key, so a stable sort leaves them in their earlier order among themselves.
std::string DataFormatKey(const ImportFileRecord& r)
{
    switch (r.format.kind) {
    case kImportGerber:
    case kImportNc:
        return GetFormatTypeName(r.format.dialect);
    case kImportApertureList:
        return "Brindlex";
    case kImportConvertedApertureList:
        return GetConverterDisplayText(ApConverterList(), r.format.dialect).value_or(std::string());
    default:
        return "ZZZZZZ";
    }
}

}  // namespace

// Gives a strict "comes before" as the sorts need it. Columns 1 to 4 do not break ties by name,
// which is why the callers use a stable sort: equal records keep the order of the sort before.
bool CompareFileRecords(const ImportFileRecord& a, const ImportFileRecord& b, int column)
{
    switch (column) {
    case 1:
        return std::string_view(ImportFileTypeName(a.format.kind)) < std::string_view(ImportFileTypeName(b.format.kind));
    case 2:
        return DataFormatKey(a) < DataFormatKey(b);
    case 3:
        return a.length < b.length;
    case 4:
        return a.writeTime < b.writeTime;
    default: {
        const bool au = a.format.kind == kImportUnknown, bu = b.format.kind == kImportUnknown;
        // When just one of the two is unknown, a comes first exactly if b is the unknown one, so
        // unknown files gather at the end.
        if (au != bu)
            return bu;
        return a.name < b.name;
    }
    }
}

// The position in this list plus 1 is the menu id in ShowFileTypeMenu, and MenuEntryType looks the
// same texts up. An entry added here needs its type there too.
const std::vector<std::string>& FileTypeMenuEntries()
{
    static const std::vector<std::string> entries = {"Aperture", "Barco", "Cam350",  "Drill/Mill", "DXF",       "Gerber",
                                                     "Brindlex", "HPGL",  "HPGL2",   "PADS ASCII", "ToolList", "Pradelix"};
    return entries;
}

namespace {

// The match is exact, including case; a text outside the table gives -1, which ChangeFileType
// takes as no change.
int MenuEntryType(const std::string& choice)
{
    static const std::pair<const char*, int> types[] = {
        {"Aperture", kImportApertureList}, {"Barco", kImportDpf},          {"Cam350", kImportCam350},
        {"Drill/Mill", kImportNc},         {"DXF", kImportDxf},            {"Gerber", kImportGerber},
        {"Brindlex", kImportSiblingDesign}, {"HPGL", kImportHpgl},         {"HPGL2", kImportHpgl2},
        {"PADS ASCII", kImportPadsAscii},  {"ToolList", kImportToolList}, {"Pradelix", kImportNativeDesign}};
    for (const auto& [text, type] : types)
        if (choice == text)
            return type;
    return -1;
}

}  // namespace

bool ChangeFileType(ImportFileRecord& r, const std::string& choice)
{
    const int type = MenuEntryType(choice);
    if (type < 0)
        return false;
    // A converted aperture list already counts as "Aperture", so choosing that entry keeps its
    // converter.
    if (type == kImportApertureList ? IsApertureListType(r.format.kind) : r.format.kind == type)
        return false;
    // The dialect means something different for each kind, such as a Gerber dialect or a converter
    // index, so the old value must not carry over to the kinds below. Other kinds leave it as it
    // was.
    r.format.kind = type;
    if (type == kImportApertureList)
        r.format.dialect = -2;
    else if (type == kImportNc)
        r.format.dialect = EnvFormats().Input(kFormatKindDrill).dialect;
    else if (type == kImportGerber)
        r.format.dialect = EnvFormats().Input(kFormatKindGerber).dialect;
    else if (type == kImportToolList)
        r.format.dialect = 0;
    return true;
}

// RS-274D carries no aperture definitions of its own, so these are the Gerber files that need an
// aperture list; page 2, page 3 and the way back from page 4 all depend on this test.
bool IsBasicGerberRecord(const ImportFileRecord& r)
{
    return r.format.kind == kImportGerber && r.format.dialect == kDialectRS274D;
}

// An aperture list takes Gerber of any dialect here; the restriction to basic Gerber is made by
// the callers that collect the files.
bool AcceptsFile(const ImportFileRecord& list, const ImportFileRecord& file)
{
    if (IsApertureListType(list.format.kind))
        return file.format.kind == kImportGerber;
    if (list.format.kind == kImportToolList)
        return file.format.kind == kImportNc;
    return false;
}

// Guesses a layer index counted from 0, trying the strongest hint first: "l" followed by digits,
// then "top" or "comp", then digits in the extension, then the first digits anywhere. With 8
// layers "L3.art" gives 3, "top.gbr" 0, "sig.g2" 2 and "art05.gbr" 5. Without a usable number the
// result is -1.
int LayerNumberFromName(const std::string& name, int layerCount)
{
    if (layerCount <= 0)
        return -1;
    std::string s(name);
    for (char& c : s)
        c = LowerAscii(c);
    const std::size_t l = s.find('l');
    if (l != std::string::npos && l + 1 < s.size() && s[l + 1] >= '0' && s[l + 1] <= '9') {
        // A number outside the design does not end the search: with 8 layers "l12.g3" fails here
        // and gets 3 from its extension.
        const int n = WizardDigitRun(s, l + 1, layerCount);
        if (n >= 0)
            return n;
    }
    if (s.find("top") != std::string::npos || s.find("comp") != std::string::npos)
        return 0;
    const std::size_t dot = s.find_last_of('.');
    if (dot != std::string::npos) {
        const std::size_t d = FirstDigitAt(s, dot + 1);
        if (d != std::string::npos) {
            const int n = WizardDigitRun(s, d, layerCount);
            if (n >= 0)
                return n;
        }
    }
    const std::size_t d = FirstDigitAt(s, 0);
    if (d != std::string::npos)
        return WizardDigitRun(s, d, layerCount);
    return -1;
}

// ---- Page 1 ----------------------------------------------------------------------------------

CImportWizardPage1::CImportWizardPage1(CImportWizardSheet& sheet) : m_sheet(sheet)
{
    ProgramOptions& options = Options();
    folder = options.paths.Text("Import Gerber");
    // The stored folder is used only while tracking is off; otherwise, or when none is stored, the
    // current folder is taken and stored in its place.
    if (folder.empty() || options.paths.Int("Track Design") != 0) {
        folder = CurrentFolder();
        options.paths.SetText("Import Gerber", folder);
    }
}

void CImportWizardPage1::OnInitDialog()
{
    recent.clear();
    // Up to eight folders are read, and the first empty entry ends the list, so later entries
    // after a gap would not show.
    for (int n = 1; n <= 8; ++n) {
        std::string entry = GetGerberImportFolder(n);
        if (entry.empty())
            break;
        recent.push_back(std::move(entry));
    }
}

void CImportWizardPage1::OnSetActive()
{
    m_sheet.buttons = kWizardNext;
    // Coming back to this page drops the scan. The rows of page 2 are indices into that map and
    // have to go with it.
    m_sheet.map.reset();
    // A new scan starts over: no file chosen alone, the select-all toggle as at first.
    CImportWizardPage2& page2 = m_sheet.page2;
    page2.rows.clear();
    page2.singleFile = false;
    // The flag says what the next press of the button does. A fresh scan has its importable files
    // checked already, so the first press unchecks them and the button text says so.
    page2.selectAll = false;
    page2.buttonText = CImportWizardPage2::kUnselectAllText;
}

void CImportWizardPage1::Browse()
{
    const auto& browse = m_sheet.Views().browseFolder;
    if (!browse)
        return;
    if (std::optional<std::string> chosen = browse(folder))
        folder = *chosen;
}

void CImportWizardPage1::ConfigureIgnoredTypes()
{
    if (m_sheet.Views().configure)
        m_sheet.Views().configure(0);
}

void CImportWizardPage1::ConfigureConverters()
{
    if (m_sheet.Views().configure)
        m_sheet.Views().configure(3);
}

bool CImportWizardPage1::OnWizardNext()
{
    // The folder is checked, not made current: the current folder is the whole process's.
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        ShowMessage(MsgOk | MsgIconWarning, "Error:", kNoFolder);
        return false;
    }
    // The folder is remembered before the scan, so it stays in the settings and the recent list
    // even when the scan finds nothing or is aborted.
    Options().paths.SetText("Import Gerber", folder);
    AddGerberImportFolder(folder);
    OnInitDialog();
    std::unique_ptr<ImportFileMap> scanned = ScanImportFolder(folder);
    if (!scanned)
        return false;
    // Map and folder change together and only after a successful scan, so record paths always
    // match the map.
    m_sheet.map = std::move(scanned);
    m_sheet.folder = folder;
    return true;
}

// ---- Page 2 ----------------------------------------------------------------------------------

CImportWizardPage2::CImportWizardPage2(CImportWizardSheet& sheet) : m_sheet(sheet) {}

const std::array<const char*, CImportWizardPage2::kColumnCount>& CImportWizardPage2::ColumnTitles()
{
    static const std::array<const char*, kColumnCount> titles = {"Filename", "File Type", "Data Format", "Length",
                                                                 "Date"};
    return titles;
}

const std::array<int, CImportWizardPage2::kColumnCount>& CImportWizardPage2::ColumnCharacters()
{
    static const std::array<int, kColumnCount> widths = {16, 7, 20, 8, 7};
    return widths;
}

void CImportWizardPage2::OnSetActive()
{
    // While a file is chosen alone, Finish takes the place of Next: pages 3 and 4 have nothing to
    // do for it.
    m_sheet.buttons = kWizardBack | (singleFile ? kWizardFinish : kWizardNext);
    if (!m_sheet.map)
        return;
    const int column = ImportWizardSortColumn();
    // The records are sorted before the rows are built, because each row stores a record index.
    std::stable_sort(m_sheet.map->records.begin(), m_sheet.map->records.end(),
                     [column](const ImportFileRecord& a, const ImportFileRecord& b) {
                         return CompareFileRecords(a, b, column);
                     });
    showUnknown = ProfileGetInt(kWizardSection, "Include Unknown Files", 0) != 0;
    FillFileList();
}

// Rewrites the cells only. The check mark is left alone, since it may be newer than the record's
// selected flag until StoreCheckStates runs.
void CImportWizardPage2::RefreshRow(Row& row)
{
    const ImportFileRecord& r = m_sheet.map->records[static_cast<std::size_t>(row.record)];
    row.cells[0] = r.name;
    row.cells[1] = ImportFileTypeName(r.format.kind);
    row.cells[2] = FormatDataFormatText(r);
    row.cells[3] = std::to_string(r.length);
    row.cells[4] = FormatFileDate(r.writeTime);
}

void CImportWizardPage2::FillFileList()
{
    rows.clear();
    if (!m_sheet.map)
        return;
    const std::vector<ImportFileRecord>& records = m_sheet.map->records;
    // Tool lists show their converter's name: the list is loaded first, once a sheet (a missing
    // converter folder is said once, not for every row).
    if (!m_toolConvertersTried && ToolListConverters().empty() &&
        std::any_of(records.begin(), records.end(),
                    [](const ImportFileRecord& r) { return r.format.kind == kImportToolList; })) {
        m_toolConvertersTried = true;
        CNCImportToolsDlg::ScanConverters();
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A hidden record stays in the map, so row and record numbers can differ: with an unknown
        // file between two Gerber files, rows 0 and 1 stand for records 0 and 2.
        if (records[i].format.kind == kImportUnknown && !showUnknown)
            continue;
        Row row;
        row.record = static_cast<int>(i);
        row.checked = records[i].selected;
        RefreshRow(row);
        rows.push_back(std::move(row));
    }
}

// An action on a row inside a multiple selection applies to the whole selection, an action on any
// other row to that row alone. With rows 1, 2 and 5 selected, row 2 gives all three and row 4
// gives just 4. Indices outside the list are dropped.
std::vector<int> CImportWizardPage2::TargetRows(int row, const std::vector<int>& selectedRows) const
{
    std::vector<int> out;
    const bool among = std::find(selectedRows.begin(), selectedRows.end(), row) != selectedRows.end();
    if (selectedRows.size() > 1 && among) {
        for (int r : selectedRows)
            if (r >= 0 && r < static_cast<int>(rows.size()))
                out.push_back(r);
    } else if (row >= 0 && row < static_cast<int>(rows.size())) {
        out.push_back(row);
    }
    return out;
}

void CImportWizardPage2::ClickCheck(int row, const std::vector<int>& selectedRows)
{
    // Every target is toggled by itself, so a mixed selection is inverted rather than made
    // uniform, and each row can raise its own question.
    for (int r : TargetRows(row, selectedRows))
        ToggleFileSelection(r);
}

void CImportWizardPage2::SetSingleFile(bool on)
{
    singleFile = on;
    m_sheet.buttons = kWizardBack | (on ? kWizardFinish : kWizardNext);
}

// Keeps the rule that a file which must be taken individually is the only one checked. Choosing
// such a file clears the others and switches the sheet to Finish; choosing an ordinary file while
// one is set asks first, then clears it and brings Next back. Answering No leaves everything as it
// was.
void CImportWizardPage2::ToggleFileSelection(int row)
{
    if (!m_sheet.map || row < 0 || row >= static_cast<int>(rows.size()))
        return;
    Row& target = rows[static_cast<std::size_t>(row)];
    const int type = m_sheet.map->records[static_cast<std::size_t>(target.record)].format.kind;
    const std::string name = ImportFileTypeName(type);
    if (type == kImportSiblingDesign || type == kImportCam350 || type == kImportNativeDesign ||
        type == kImportPadsAscii) {
        const bool opened = type == kImportSiblingDesign || type == kImportNativeDesign;
        const std::string text = opened
            ? "A " + name + " file must be opened individually.\nSelect only this file?"
            : "A " + name + " file must be imported individually.\nOther files cannot be selected at the same "
                            "time.\nSelect only this file?";
        if (!Confirm(text))
            return;
        for (Row& r : rows)
            r.checked = false;
        target.checked = true;
        SetSingleFile(true);
        // Only one file is checked now, so the next press of the button has to select all.
        selectAll = true;
        StoreCheckStates();
        buttonText = kSelectAllText;
        return;
    }
    if (type == kImportLaserDrill) {
        Warn("Tarvel Laser files can't be imported!");
        return;
    }
    if (type == kImportUnknown) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Can't import file of unknown type.");
        return;
    }
    if (singleFile) {
        if (!Confirm("A file that must be opened individually is currently selected.\nOther files cannot be "
                     "selected at the same time.\nChange file selection?"))
            return;
        // All marks are cleared first, the ordinary target's included, so the toggle at the end
        // always leaves it checked.
        for (Row& r : rows)
            r.checked = false;
        SetSingleFile(false);
        selectAll = false;
        StoreCheckStates();
        buttonText = kUnselectAllText;
    }
    target.checked = !target.checked;
}

void CImportWizardPage2::SelectAllImportable()
{
    if (!m_sheet.map)
        return;
    for (Row& row : rows) {
        // The ranges rely on the order of the type constants. Known types outside them are
        // unchecked, and rows of unknown type keep their mark.
        const int type = m_sheet.map->records[static_cast<std::size_t>(row.record)].format.kind;
        if ((type >= kImportGerber && type <= kImportDxf) || (type >= kImportApertureList && type <= kImportLaserDrill))
            row.checked = selectAll;
        else if (type != kImportUnknown)
            row.checked = false;
    }
    // Files that must be taken alone are now unchecked, so the sheet goes back to its normal
    // course with Next.
    if (singleFile)
        SetSingleFile(false);
    buttonText = selectAll ? kUnselectAllText : kSelectAllText;
    // The flag flips for the next press; with selectAll false at first, one press unchecks
    // everything and the next one checks it again.
    selectAll = !selectAll;
}

void CImportWizardPage2::SelectAllFromMenu(bool select)
{
    // The menu names its direction, so the flag is set first instead of using whatever the last
    // press left.
    selectAll = select;
    SelectAllImportable();
}

// Copies the marks of the rows into the records, which the later pages and the import read;
// records without a row keep their flag. The result tells whether anything besides lists is
// selected: a lone aperture list gives false, since a list brings no data by itself.
bool CImportWizardPage2::StoreCheckStates()
{
    if (!m_sheet.map)
        return false;
    std::vector<ImportFileRecord>& records = m_sheet.map->records;
    for (const Row& row : rows)
        records[static_cast<std::size_t>(row.record)].selected = row.checked;
    for (const ImportFileRecord& r : records)
        if (r.selected && (r.format.kind < kImportApertureList || r.format.kind > kImportToolList))
            return true;
    return false;
}

void CImportWizardPage2::SortByColumn(int column)
{
    if (!m_sheet.map || column < 0 || column >= kColumnCount)
        return;
    ImportWizardSortColumn() = column;
    // The marks must reach the records before the sort, while the rows' indices still fit; the
    // rows are then rebuilt from the records in their new order.
    StoreCheckStates();
    std::stable_sort(m_sheet.map->records.begin(), m_sheet.map->records.end(),
                     [column](const ImportFileRecord& a, const ImportFileRecord& b) {
                         return CompareFileRecords(a, b, column);
                     });
    FillFileList();
}

void CImportWizardPage2::ShowFileTypeMenu(int row, const std::vector<int>& selectedRows, CPoint at)
{
    if (!m_sheet.map || row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const int type = m_sheet.map->records[static_cast<std::size_t>(rows[static_cast<std::size_t>(row)].record)].format.kind;
    PopupMenuRequest menu;
    menu.at = at;
    // Ids start at 1, so a result below that means that nothing was chosen, and the chosen text
    // sits at id - 1.
    int id = 1;
    for (const std::string& text : FileTypeMenuEntries()) {
        PopupMenuEntry e;
        e.id = id++;
        e.text = text;
        const int entryType = MenuEntryType(text);
        // Both aperture list kinds share one menu entry, so either one shows it as checked.
        e.checked = entryType == kImportApertureList ? IsApertureListType(type) : entryType == type;
        menu.entries.push_back(e);
    }
    const int chosen = UiPort().PopupMenu(menu);
    if (chosen < 1 || chosen > static_cast<int>(FileTypeMenuEntries().size()))
        return;
    ChooseFileType(row, selectedRows, FileTypeMenuEntries()[static_cast<std::size_t>(chosen - 1)]);
}

void CImportWizardPage2::ChooseFileType(int row, const std::vector<int>& selectedRows, const std::string& choice)
{
    if (!m_sheet.map)
        return;
    for (int r : TargetRows(row, selectedRows)) {
        Row& target = rows[static_cast<std::size_t>(r)];
        // Only a real change rebuilds the cells; the check mark of the row is kept even when the
        // type changes.
        if (ChangeFileType(m_sheet.map->records[static_cast<std::size_t>(target.record)], choice))
            RefreshRow(target);
    }
}

// Opens the dialog that fits the clicked record's kind, stores the answer in that record and, for
// most kinds, hands it on to others. A missing view acts like a cancelled dialog: the method
// returns before anything is handed on or redrawn. Kinds without settings return at the end of the
// chain.
void CImportWizardPage2::EditDataFormat(int row, const std::vector<int>& selectedRows)
{
    if (!m_sheet.map || row < 0 || row >= static_cast<int>(rows.size()))
        return;
    std::vector<ImportFileRecord>& records = m_sheet.map->records;
    const std::vector<int> targets = TargetRows(row, selectedRows);
    Row& clicked = rows[static_cast<std::size_t>(row)];
    ImportFileRecord& record = records[static_cast<std::size_t>(clicked.record)];
    const int type = record.format.kind;
    const std::string path = RecordPath(m_sheet, record);
    const tagIMPORTWIZARDVIEWS& views = m_sheet.Views();
    // The lambda below captures this by reference, so each branch must copy the dialog's answer
    // into it before calling spread. When true, every record of the kind in the map is reached,
    // whether or not it has a row; otherwise only the target rows are.
    bool all = false;
    // The clicked record's value given to the other rows of the kind (or to every record of it).
    auto spread = [&](auto sameKind, auto give) {
        if (all) {
            for (ImportFileRecord& r : records)
                if (&r != &record && sameKind(r.format.kind))
                    give(r);
            return;
        }
        for (int t : targets) {
            ImportFileRecord& r = records[static_cast<std::size_t>(rows[static_cast<std::size_t>(t)].record)];
            if (&r != &record && sameKind(r.format.kind))
                give(r);
        }
    };
    if (type == kImportGerber) {
        CGerberImportFormatModel dialog(record.format);
        dialog.SetFile(path, m_sheet.folder, false, static_cast<int>(targets.size()));
        dialog.ReadSample();
        if (!views.gerberFormat || !views.gerberFormat(dialog))
            return;
        dialog.Ok();
        record.format.kind = kImportGerber;
        all = dialog.applyToAll;
        spread([](int k) { return k == kImportGerber; }, [&](ImportFileRecord& r) {
            // The character set was detected for each file separately, so the receiving record
            // keeps its own while it takes over the rest.
            const int code = r.format.characterSet;
            r.format = record.format;
            r.format.characterSet = code;
        });
    } else if (type == kImportNc) {
        CNCImportDlg dialog(m_sheet.Design(), record.format, path, true);
        if (!dialog.Open())
            return;
        dialog.applyTo = targets.size() > 1 ? "All Selected" : path;
        if (!views.ncFormat || !views.ncFormat(dialog))
            return;
        record.format.kind = kImportNc;
        all = dialog.applyToAll;
        spread([](int k) { return k == kImportNc; }, [&](ImportFileRecord& r) { r.format = record.format; });
    } else if (type == kImportHpgl || type == kImportHpgl2) {
        CImportHPGLDlg dialog;
        dialog.OnInitDialog();
        if (!views.hpglFormat || !views.hpglFormat(dialog))
            return;
        // The dialog's result is picked up from the design environment and not from the dialog
        // object; only the clicked record takes it.
        record.format.hpglIn = GetDesignEnv().HpglIn;
    } else if (type == kImportDxf) {
        DxfDialogDesign design;
        design.layerCount = m_sheet.Design().GetCount();
        design.currentLayer = GetDesignEnv().ActiveLayer;
        // The dialog needs the number of apertures in use. The count starts at 10 because lower
        // D-codes are Gerber commands and not apertures.
        if (const CApertureList* aps = m_sheet.Design().GetApertureList())
            for (int code = 10; code <= 9999; ++code)
                if (aps->IsDefined(code))
                    ++design.definedApertures;
        CImportDXFDialog dialog(record.format.dxfImport, design);
        dialog.Open();
        if (!views.dxfFormat || !views.dxfFormat(dialog))
            return;
    } else if (IsApertureListType(type)) {
        CSelectApConverter dialog(path, record.format.dialect);
        dialog.Fill();
        if (!views.selectConverter || !views.selectConverter(dialog))
            return;
        const int chosen = dialog.selection;
        // The choice sets the kind along with the dialect: the own-format value makes it a plain
        // aperture list, any converter a converted one. Setting one without the other would make
        // later steps look up the wrong thing.
        auto give = [chosen](ImportFileRecord& r) {
            r.format.dialect = chosen;
            r.format.kind = chosen == CSelectApConverter::kOwnFormatValue ? kImportApertureList
                                                                          : kImportConvertedApertureList;
        };
        give(record);
        all = dialog.applyToAll;
        spread(IsApertureListType, give);
    } else if (type == kImportToolList) {
        CSelectToolConverter dialog(path, record.format.dialect);
        dialog.Fill();
        if (!views.selectConverter || !views.selectConverter(dialog))
            return;
        const int chosen = dialog.selection;
        record.format.dialect = chosen;
        all = dialog.applyToAll;
        // Only the clicked record, or every tool list.
        if (all)
            for (ImportFileRecord& r : records)
                if (r.format.kind == kImportToolList)
                    r.format.dialect = chosen;
    } else {
        return;
    }
    // Records outside the target rows may have changed, so the list is rebuilt. The marks are
    // stored first, because the rebuild takes them from the records and would otherwise lose those
    // set since the last store.
    if (all) {
        StoreCheckStates();
        FillFileList();
        return;
    }
    for (Row& r : rows)
        RefreshRow(r);
}

void CImportWizardPage2::ViewFile(int row)
{
    if (!m_sheet.map || row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const ImportFileRecord& r = m_sheet.map->records[static_cast<std::size_t>(rows[static_cast<std::size_t>(row)].record)];
    ViewTextFile("View File", RecordPath(m_sheet, r), false);
}

// Returns the index of the page to open, or -1 to stay. Page 3, index 2, is needed only when lists
// and files have to be matched: one aperture list with two basic Gerber files leads to 2, drill
// files alone lead straight to 3, and a tool list without drill files is refused.
int CImportWizardPage2::OnWizardNext()
{
    if (!m_sheet.map)
        return -1;
    if (!StoreCheckStates()) {
        Warn("No importable files selected for import.\nPlease select one or more files.");
        return -1;
    }
    ProfilePutInt(kWizardSection, "Include Unknown Files", showUnknown ? 1 : 0);
    std::vector<ImportFileRecord>& records = m_sheet.map->records;
    if (records.empty())
        return 3;
    int basic = 0, otherGerber = 0, nc = 0, apLists = 0, toolLists = 0;
    // Indices change when the page sorts: every assignment is made again on page 3.
    for (ImportFileRecord& r : records) {
        r.assignedList = -1;
        if (!r.selected)
            continue;
        const int k = r.format.kind;
        if (IsBasicGerberRecord(r))
            ++basic;
        else if (k == kImportGerber)
            ++otherGerber;
        else if (k == kImportNc)
            ++nc;
        else if (IsApertureListType(k))
            ++apLists;
        else if (k == kImportToolList)
            ++toolLists;
    }
    // Tool lists are selected whenever this runs, and they are of use only to drill or mill files.
    auto toolStep = [&]() {
        if (nc > 0)
            return 2;
        Warn("One or more tool list files have been selected\n for import, but no drill or mill files.\nPlease "
             "select one or more drill or mill files.");
        return -1;
    };
    // Basic Gerber files without a list can still use the apertures the design already has, if the
    // user agrees; page 3 is then skipped, as there is no aperture list to assign.
    if (basic > 0 && apLists == 0) {
        if (DesignHasApertures(m_sheet.Design()))
            return ShowMessage(MsgYesNo | MsgIconWarning, "Warning",
                               "No aperture list files selected for import.\nUse D-Codes in existing aperture list?") ==
                    IdYes
                ? 3
                : -1;
        if (otherGerber > 0)
            return 2;
        Warn("No aperture list files selected for import.\nPlease choose a folder that contains an aperture "
             "list\nand/or select an aperture list file.");
        return -1;
    }
    if (basic > 0)
        return toolLists == 0 ? 2 : toolStep();
    // No basic Gerber file is selected at this point, so the aperture lists would serve nothing.
    if (apLists > 0) {
        Warn("One or more aperture list files have been selected\n for import, but no basic Gerber files.\nPlease "
             "select one or more basic Gerber files.");
        return -1;
    }
    return toolLists == 0 ? 3 : toolStep();
}

bool CImportWizardPage2::OnWizardFinish()
{
    // OpenSingleWizardFile finds its file by the records' selected flags, so the marks must be
    // stored before the sheet ends.
    StoreCheckStates();
    m_sheet.SaveWizardLayout();
    return true;
}

// ---- Page 3 ----------------------------------------------------------------------------------

CImportWizardPage3::CImportWizardPage3(CImportWizardSheet& sheet) : m_sheet(sheet) {}

void CImportWizardPage3::OnSetActive()
{
    m_sheet.buttons = kWizardBack | kWizardNext;
    // The order matters: the tree is built from the assignments, and the unassigned list holds
    // what the tree did not take.
    AutoAssignApertureLists();
    AutoAssignToolLists();
    FillListTree();
    FillUnassignedList();
}

// Gives each selected basic Gerber file a list in up to three passes: same base name or extension,
// then same layer number, then the first list for whatever is left. A file that has a list is
// skipped, so an earlier pass wins and assignments made by hand survive a return from page 4. With
// a single list only the last pass is needed.
void CImportWizardPage3::AutoAssignApertureLists()
{
    if (!m_sheet.map)
        return;
    std::vector<ImportFileRecord>& records = m_sheet.map->records;
    std::vector<int> lists, files;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].selected)
            continue;
        if (IsApertureListType(records[i].format.kind))
            lists.push_back(static_cast<int>(i));
        else if (IsBasicGerberRecord(records[i]))
            files.push_back(static_cast<int>(i));
    }
    if (lists.empty() || files.empty())
        return;
    if (lists.size() > 1) {
        for (int l : lists) {
            // Case is ignored: the list "top.apt" takes "TOP.gbr" by its base name. When several
            // lists fit, the first in record order gets the file.
            const auto [base, ext] = SplitWizardName(records[static_cast<std::size_t>(l)].name);
            for (int f : files) {
                ImportFileRecord& file = records[static_cast<std::size_t>(f)];
                if (file.assignedList >= 0)
                    continue;
                const auto [fileBase, fileExt] = SplitWizardName(file.name);
                // An extension matches only when both names have one.
                if (SameNoCase(fileBase, base) || (!ext.empty() && SameNoCase(fileExt, ext)))
                    file.assignedList = l;
            }
        }
        const int layerCount = m_sheet.Design().GetCount();
        for (int l : lists) {
            // List and file match when their names give the same layer: with 8 layers, "art03.apt"
            // and "l3.gbr" both give 3. A list without a number is passed over, so it cannot match
            // files that have none either.
            const int number = LayerNumberFromName(records[static_cast<std::size_t>(l)].name, layerCount);
            if (number < 0)
                continue;
            for (int f : files) {
                ImportFileRecord& file = records[static_cast<std::size_t>(f)];
                if (file.assignedList < 0 && LayerNumberFromName(file.name, layerCount) == number)
                    file.assignedList = l;
            }
        }
    }
    for (int f : files)
        if (records[static_cast<std::size_t>(f)].assignedList < 0)
            records[static_cast<std::size_t>(f)].assignedList = lists.front();
}

// Works like the aperture assignment but compares base names only, so "board.tol" takes
// "BOARD.drl". The first matching list wins, and files without a match go to the first list.
void CImportWizardPage3::AutoAssignToolLists()
{
    if (!m_sheet.map)
        return;
    std::vector<ImportFileRecord>& records = m_sheet.map->records;
    std::vector<int> lists, files;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].selected)
            continue;
        if (records[i].format.kind == kImportToolList)
            lists.push_back(static_cast<int>(i));
        else if (records[i].format.kind == kImportNc)
            files.push_back(static_cast<int>(i));
    }
    if (lists.empty() || files.empty())
        return;
    if (lists.size() > 1)
        for (int f : files) {
            ImportFileRecord& file = records[static_cast<std::size_t>(f)];
            const std::string fileBase = SplitWizardName(file.name).first;
            for (int l : lists)
                if (file.assignedList < 0 && SameNoCase(SplitWizardName(records[static_cast<std::size_t>(l)].name).first, fileBase))
                    file.assignedList = l;
        }
    for (int f : files)
        if (records[static_cast<std::size_t>(f)].assignedList < 0)
            records[static_cast<std::size_t>(f)].assignedList = lists.front();
}

void CImportWizardPage3::FillListTree()
{
    tree.clear();
    if (!m_sheet.map)
        return;
    const std::vector<ImportFileRecord>& records = m_sheet.map->records;
    auto addRoots = [&](auto isList, auto isFile) {
        // A selected list becomes a root even when no file is assigned to it, so that files can be
        // dropped on it. The aperture lists come first because their call comes first.
        for (std::size_t l = 0; l < records.size(); ++l) {
            if (!records[l].selected || !isList(records[l]))
                continue;
            ListNode node;
            node.record = static_cast<int>(l);
            for (std::size_t f = 0; f < records.size(); ++f)
                if (records[f].selected && isFile(records[f]) && records[f].assignedList == static_cast<int>(l))
                    node.files.push_back(static_cast<int>(f));
            tree.push_back(std::move(node));
        }
    };
    addRoots([](const ImportFileRecord& r) { return IsApertureListType(r.format.kind); }, IsBasicGerberRecord);
    addRoots([](const ImportFileRecord& r) { return r.format.kind == kImportToolList; },
             [](const ImportFileRecord& r) { return r.format.kind == kImportNc; });
}

void CImportWizardPage3::FillUnassignedList()
{
    unassigned.clear();
    if (!m_sheet.map)
        return;
    std::vector<ImportFileRecord>& records = m_sheet.map->records;
    // A file whose list is not in the tree counts as unassigned.
    auto inTree = [&](const ImportFileRecord& r) {
        // The assignment must name a root that also accepts this kind of file; an index that now
        // belongs to a list of the other sort does not count.
        for (const ListNode& node : tree)
            if (node.record == r.assignedList)
                return AcceptsFile(records[static_cast<std::size_t>(node.record)], r);
        return false;
    };
    auto add = [&](auto isFile) {
        for (std::size_t f = 0; f < records.size(); ++f)
            if (records[f].selected && isFile(records[f]) && !inTree(records[f])) {
                // Clearing the stale index matters beyond the display: OnWizardNext blocks on a
                // negative assignment.
                records[f].assignedList = -1;
                unassigned.push_back(static_cast<int>(f));
            }
    };
    add(IsBasicGerberRecord);
    add([](const ImportFileRecord& r) { return r.format.kind == kImportNc; });
}

// The one gate for every move into the tree; it checks both indices and then whether the list can
// serve the file at all.
bool CImportWizardPage3::RootAccepts(int root, int record) const
{
    if (!m_sheet.map || root < 0 || root >= static_cast<int>(tree.size()) || record < 0 ||
        record >= static_cast<int>(m_sheet.map->records.size()))
        return false;
    const std::vector<ImportFileRecord>& records = m_sheet.map->records;
    return AcceptsFile(records[static_cast<std::size_t>(tree[static_cast<std::size_t>(root)].record)],
                       records[static_cast<std::size_t>(record)]);
}

// Adds the file to a root and records the assignment, but does not take it from where it was; that
// is left to the caller. A child outside the list appends: with three files, child 1 puts the new
// one before the second, while -1 or 7 puts it at 3.
bool CImportWizardPage3::InsertIntoTree(int record, int root, int child)
{
    if (!RootAccepts(root, record))
        return false;
    ListNode& node = tree[static_cast<std::size_t>(root)];
    m_sheet.map->records[static_cast<std::size_t>(record)].assignedList = node.record;
    const int at = child >= 0 && child < static_cast<int>(node.files.size()) ? child : static_cast<int>(node.files.size());
    node.files.insert(node.files.begin() + at, record);
    selectedRoot = root;
    selectedChild = at;
    return true;
}

bool CImportWizardPage3::DropFileOnTree(int row, int root, int child)
{
    if (row < 0 || row >= static_cast<int>(unassigned.size()))
        return false;
    // The file leaves the unassigned list only after the tree took it, so a refused drop changes
    // nothing.
    if (!InsertIntoTree(unassigned[static_cast<std::size_t>(row)], root, child))
        return false;
    unassigned.erase(unassigned.begin() + row);
    return true;
}

bool CImportWizardPage3::MoveFileInTree(int fromRoot, int fromChild, int root, int child)
{
    if (fromRoot < 0 || fromRoot >= static_cast<int>(tree.size()))
        return false;
    std::vector<int>& from = tree[static_cast<std::size_t>(fromRoot)].files;
    if (fromChild < 0 || fromChild >= static_cast<int>(from.size()))
        return false;
    const int record = from[static_cast<std::size_t>(fromChild)];
    // Checked before the file is taken out, so a target that refuses it cannot cause its loss.
    if (!RootAccepts(root, record))
        return false;
    if (root == fromRoot && child == fromChild)
        return true;
    // Taking the file out shifts the later ones down by one. Moving A from 0 onto D at 3 in A, B,
    // C, D leaves B, C, D and a target of 2, which gives B, C, A, D: the file lands before the one
    // it was dropped on.
    from.erase(from.begin() + fromChild);
    // The target's place after the old item went.
    if (root == fromRoot && child > fromChild)
        --child;
    return InsertIntoTree(record, root, child);
}

bool CImportWizardPage3::ReturnFileToList(int fromRoot, int fromChild, int row)
{
    if (!m_sheet.map || fromRoot < 0 || fromRoot >= static_cast<int>(tree.size()))
        return false;
    std::vector<int>& from = tree[static_cast<std::size_t>(fromRoot)].files;
    if (fromChild < 0 || fromChild >= static_cast<int>(from.size()))
        return false;
    const int record = from[static_cast<std::size_t>(fromChild)];
    from.erase(from.begin() + fromChild);
    // Clears the assignment along with the tree entry, so that the check in OnWizardNext sees the
    // file as unassigned. A row outside the list appends it.
    m_sheet.map->records[static_cast<std::size_t>(record)].assignedList = -1;
    const int at = row >= 0 && row < static_cast<int>(unassigned.size()) ? row : static_cast<int>(unassigned.size());
    unassigned.insert(unassigned.begin() + at, record);
    selectedRow = at;
    return true;
}

bool CImportWizardPage3::OnWizardNext()
{
    if (!m_sheet.map)
        return false;
    // Only basic Gerber files hold the page back; drill files may go on without a tool list.
    for (const ImportFileRecord& r : m_sheet.map->records)
        if (r.selected && IsBasicGerberRecord(r) && r.assignedList < 0) {
            Warn(kUnassignedGerber);
            return false;
        }
    return true;
}

// ---- Page 4 ----------------------------------------------------------------------------------

CImportWizardPage4::CImportWizardPage4(CImportWizardSheet& sheet) : m_sheet(sheet) {}

void CImportWizardPage4::OnSetActive()
{
    m_sheet.buttons = kWizardBack | kWizardFinish;
    // The order is built anew on each visit from the record order, so moves made before going back
    // are not kept. Lists do not appear, as only kinds from kImportGerber to kImportDxf are loaded
    // in order.
    order.clear();
    suppressWarnings = GetDesignEnv().ImportWarnings != 0;
    if (m_sheet.map)
        for (std::size_t i = 0; i < m_sheet.map->records.size(); ++i) {
            const ImportFileRecord& r = m_sheet.map->records[i];
            if (r.selected && r.format.kind >= kImportGerber && r.format.kind <= kImportDxf)
                order.push_back(static_cast<int>(i));
        }
    selected = order.empty() ? -1 : 0;
}

// Here the target is the final position, counted after the removal: moving A from 0 to 2 in A, B,
// C, D gives B, C, A, D. Equal or invalid positions leave both the order and the selection alone.
void CImportWizardPage4::MoveEntry(int from, int to)
{
    const int n = static_cast<int>(order.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    const int record = order[static_cast<std::size_t>(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, record);
    selected = to;
}

void CImportWizardPage4::SortNames()
{
    if (!m_sheet.map)
        return;
    const std::vector<ImportFileRecord>& records = m_sheet.map->records;
    // Only the order is sorted and never the records, because the assignments made on page 3 are
    // record indices and would point at other files.
    std::stable_sort(order.begin(), order.end(), [&records](int a, int b) {
        const std::string& x = records[static_cast<std::size_t>(a)].name;
        const std::string& y = records[static_cast<std::size_t>(b)].name;
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                            [](char c, char d) { return LowerAscii(c) < LowerAscii(d); });
    });
    selected = order.empty() ? -1 : 0;
}

// Leads back to page 3 only when a basic Gerber file is selected, otherwise to page 2.
int CImportWizardPage4::OnWizardBack() const
{
    if (m_sheet.map)
        for (const ImportFileRecord& r : m_sheet.map->records)
            if (r.selected && IsBasicGerberRecord(r))
                return 2;
    return 1;
}

void CImportWizardPage4::OnWizardFinish()
{
    if (m_sheet.map) {
        // Every record is reset to -1 first, so that files outside the order carry no position;
        // the others get their place counted from 0.
        for (ImportFileRecord& r : m_sheet.map->records)
            r.loadOrder = -1;
        for (std::size_t i = 0; i < order.size(); ++i)
            m_sheet.map->records[static_cast<std::size_t>(order[i])].loadOrder = static_cast<int>(i);
    }
    GetDesignEnv().ImportWarnings = suppressWarnings ? 1 : 0;
    m_sheet.SaveWizardLayout();
}

// ---- The sheet ---------------------------------------------------------------------------------

CImportWizardSheet::CImportWizardSheet(CLayerTable& design, const tagIMPORTWIZARDVIEWS& views)
    : page1(*this), page2(*this), page3(*this), page4(*this), m_design(design), m_views(views)
{
}

CImportWizardSheet::~CImportWizardSheet() = default;

void CImportWizardSheet::Start()
{
    // The saved layout is read before the first page is activated; columns that cannot be loaded
    // become an empty set, which SaveWizardLayout later passes over.
    restorePosition = LoadWizardPosition();
    page2Columns = LoadWizardColumns(kWizardPage2ColumnsKey, CImportWizardPage2::kColumnCount)
                       .value_or(std::vector<tagWIZARDCOLUMN>());
    page3Columns = LoadWizardColumns(kWizardPage3ColumnsKey, 2).value_or(std::vector<tagWIZARDCOLUMN>());
    page1.OnInitDialog();
    finished = false;
    Activate(0);
}

void CImportWizardSheet::Activate(int newPage)
{
    // The page number is set before the page's own handler runs; any number outside 0 to 2 ends on
    // the last page, and the number is corrected to 3.
    page = newPage;
    switch (newPage) {
    case 0:
        page1.OnSetActive();
        break;
    case 1:
        page2.OnSetActive();
        break;
    case 2:
        page3.OnSetActive();
        break;
    default:
        page = 3;
        page4.OnSetActive();
        break;
    }
}

bool CImportWizardSheet::Next()
{
    // The flags set by the active page decide first, so a call for a button that is not offered
    // does nothing. A page that refuses keeps the sheet where it is.
    if (!(buttons & kWizardNext))
        return false;
    switch (page) {
    case 0:
        if (!page1.OnWizardNext())
            return false;
        Activate(1);
        return true;
    case 1: {
        const int to = page2.OnWizardNext();
        if (to < 0)
            return false;
        Activate(to);
        return true;
    }
    case 2:
        if (!page3.OnWizardNext())
            return false;
        Activate(3);
        return true;
    default:
        return false;
    }
}

bool CImportWizardSheet::Back()
{
    if (!(buttons & kWizardBack))
        return false;
    switch (page) {
    case 1:
        Activate(0);
        return true;
    case 2:
        Activate(1);
        return true;
    case 3:
        // The last page can be reached from page 2 directly, so it works out itself where to
        // return to.
        Activate(page4.OnWizardBack());
        return true;
    default:
        return false;
    }
}

bool CImportWizardSheet::Finish()
{
    if (!(buttons & kWizardFinish))
        return false;
    // There are two ways to finish: from the last page with a load order, or from page 2 with a
    // file chosen alone. Only these set finished, without which RunImportWizard imports nothing.
    if (page == 3)
        page4.OnWizardFinish();
    else if (page == 1 && page2.singleFile)
        page2.OnWizardFinish();
    else
        return false;
    finished = true;
    return true;
}

void CImportWizardSheet::SaveWizardLayout() const
{
    // A position without a positive third and fourth value is not stored, and columns are stored
    // only as a full set, so an incomplete layout never replaces a saved one.
    if (position[2] > 0 && position[3] > 0)
        SaveWizardPosition(position);
    if (page2Columns.size() == CImportWizardPage2::kColumnCount)
        SaveWizardColumns(kWizardPage2ColumnsKey, page2Columns);
    if (page3Columns.size() == 2)
        SaveWizardColumns(kWizardPage3ColumnsKey, page3Columns);
}

// ---- The command -------------------------------------------------------------------------------

namespace {

// Handles the first selected record and returns; the page sees to it that no other is checked.
// PADS ASCII goes to its importer and all other kinds are opened as documents. A view that is not
// set gives false.
bool OpenSingleWizardFile(CImportWizardSheet& sheet)
{
    if (!sheet.map)
        return false;
    for (const ImportFileRecord& r : sheet.map->records) {
        if (!r.selected)
            continue;
        const std::string path = RecordPath(sheet, r);
        const tagIMPORTWIZARDVIEWS& views = sheet.Views();
        if (r.format.kind == kImportPadsAscii)
            return views.importPads && views.importPads(path);
        return views.openDocument && views.openDocument(path);
    }
    return false;
}

bool ImportWizardFiles(CImportWizardSheet& sheet)
{
    if (!sheet.map)
        return false;
    // The prompt stands while the batch runs and is cleared afterwards whatever the result.
    SetPrompt(CImportWizardSheet::kTitle, nullptr);
    const bool done = RunBatchImport(sheet.Design(), *sheet.map);
    SetPrompt(nullptr, nullptr);
    return done;
}

}  // namespace

bool RunImportWizard(CLayerTable& design, const tagIMPORTWIZARDVIEWS& views)
{
    CImportWizardSheet sheet(design, views);
    sheet.Start();
    bool done = false;
    // Both the sheet's own result and its finished flag are needed, so closing the sheet in any
    // other way imports nothing.
    if (views.runSheet && views.runSheet(sheet) && sheet.finished)
        done = sheet.page2.singleFile ? OpenSingleWizardFile(sheet) : ImportWizardFiles(sheet);
    // Runs after a cancelled wizard too, so the converter list is stored either way. The sort
    // waits until the import is over because the records refer to converters by number, and a new
    // order would change what those numbers mean.
    SortConverters(ApConverterList());
    SaveApConverterFiles();
    return done;
}
