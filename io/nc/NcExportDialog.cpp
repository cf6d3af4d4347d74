// The NC export command and its dialog's model.
#include "io/nc/NcExportDialog.h"

#include <algorithm>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Paths.h"

namespace {

constexpr const char* kSection = "NC Export";

const char* DialectName(int dialect)
{
    switch (dialect) {
    case kNcExcellon:
        return "Excellon";
    case kNcExcellon2:
        return "Excellon 2";
    case kNcSiebMeyer1000:
        return "Sieb & Meyer 1000";
    case kNcSiebMeyer3000:
        return "Sieb & Meyer 3000/5000";
    case kNcTakeuchi:
        return "Takeuchi";
    default:
        return "???";
    }
}

// The folder of the run's last NC export, and whether one was taken yet.
struct tagNCEXPORTFOLDER {
    std::string path;
    // Stays false until Open or SetFolder has set the path, so Open can tell a folder already
    // taken from the initial state.
    bool chosen = false;
};
// Returned by reference, so Open, SetFolder and NcExportFolder all read and write one value that
// outlives a single dialog.
tagNCEXPORTFOLDER& Remembered()
{
    static CSessionValue<tagNCEXPORTFOLDER> folder(SessionTier::Domain, "nc.exportFolder");
    return *folder;
}

// A layer's name without a tail of at most three characters after its last dot.
std::string WithoutShortExtension(const std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 3)
        return name.substr(0, dot);
    return name;
}

// The layer holds an NC item of the kind the options write.
bool HoldsWrittenItem(const CLayer& layer, const tagNCEXPORTOPTIONS& options)
{
    // With both kinds on there is no need to scan, because FillList has already dropped the layers
    // that are empty.
    if (options.drillData && options.millData)
        return true;
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
        CItemSlot* s = layer.GetSlot(k);
        // A slot can be null or hold no live item, so both are tested before the item is asked for
        // its kind.
        if (s && s->HasLiveItem() &&
            ((options.drillData && s->item->IsDrill()) || (options.millData && s->item->IsMill())))
            return true;
    }
    return false;
}

}  // namespace

// Writing through this reference does not mark the folder as chosen; if none was chosen yet, the
// next Open replaces the text with the current folder.
std::string& NcExportFolder() { return Remembered().path; }

// The defaults given here apply when a key has no stored value, and they differ from the struct's
// own: step and repeat and unused tools start on here, off there. The folder is not stored in the
// profile; Open fills it in.
tagNCEXPORTOPTIONS LoadNCExportOptions()
{
    tagNCEXPORTOPTIONS o;
    o.drillData = ProfileGetInt(kSection, "Drill Data", 1) != 0;
    o.millData = ProfileGetInt(kSection, "Mill Data", 1) != 0;
    o.stepAndRepeat = ProfileGetInt(kSection, "Use Step and Repeat", 1) != 0;
    o.segmentArcs = ProfileGetInt(kSection, "Segment Arcs", 0) != 0;
    o.overrideToolDiameter = ProfileGetInt(kSection, "Override Tool Diameter Page", 0) != 0;
    o.parkCommand = ProfileGetInt(kSection, "SM Park Command", 0) != 0;
    o.renumberTools = ProfileGetInt(kSection, "Renumber Tools", 0) != 0;
    o.startNumber = ProfileGetInt(kSection, "Start Number", 1);
    o.exportUnusedTools = ProfileGetInt(kSection, "Export Unused Tools", 1) != 0;
    o.exportCompensationTable = ProfileGetInt(kSection, "Export Compensation Index Table", 0) != 0;
    // At least one kind must stay on, or the export would have nothing to write; a profile with
    // both off comes back as drill data only. SetDrillData and SetMillData keep the same rule.
    if (!o.drillData && !o.millData)
        o.drillData = true;
    return o;
}

// The key names must match those in LoadNCExportOptions letter for letter, or a setting silently
// falls back to its default on the next run.
void SaveNCExportOptions(const tagNCEXPORTOPTIONS& o)
{
    ProfilePutInt(kSection, "Drill Data", o.drillData);
    ProfilePutInt(kSection, "Mill Data", o.millData);
    ProfilePutInt(kSection, "Use Step and Repeat", o.stepAndRepeat);
    ProfilePutInt(kSection, "Segment Arcs", o.segmentArcs);
    ProfilePutInt(kSection, "Override Tool Diameter Page", o.overrideToolDiameter);
    ProfilePutInt(kSection, "SM Park Command", o.parkCommand);
    ProfilePutInt(kSection, "Renumber Tools", o.renumberTools);
    ProfilePutInt(kSection, "Start Number", o.startNumber);
    ProfilePutInt(kSection, "Export Unused Tools", o.exportUnusedTools);
    ProfilePutInt(kSection, "Export Compensation Index Table", o.exportCompensationTable);
}

std::string NcFormatSummary(const tagFILEFORMAT* format)
{
    if (!format)
        return "???";
    const char* zeros = format->zeroSuppression == kZeroLeading ? "Leading"
        : format->zeroSuppression == kZeroTrailing              ? "Trailing"
                                                                : "None";
    return std::string(DialectName(format->dialect)) + "," + std::to_string(format->integerDigits) + "." +
        std::to_string(format->decimalDigits) + "," + (format->mode == kModeIncremental ? "Incr" : "Abs") + "," +
        (format->metric ? "Metric" : "Inch") + "," + zeros;
}

CExportNCDlg::CExportNCDlg(CLayerTable& design, const tagNCEXPORTOPTIONS& options, tagFILEFORMAT& format)
    : m_design(design), m_options(options), m_format(format)
{}

void CExportNCDlg::Open()
{
    // A nonzero "Track Design" takes the current folder at every opening; otherwise that happens
    // only once, and later openings keep the folder last used or set.
    if (::Options().paths.Int("Track Design") != 0 || !Remembered().chosen) {
        Remembered().path = CurrentFolder();
        Remembered().chosen = true;
    }
    m_options.folder = NcExportFolder();
    // Emptied before FillList, which carries check marks over from the rows it finds; a newly
    // opened dialog therefore starts with the default marks.
    m_rows.clear();
    FillList();
    layout.Load(baseWidth);
}

// Rebuilds the rows after a change of the drill or mill choice. Rows are matched to the old ones
// by layer index and only the check mark is carried over; file names are derived again from the
// layer.
void CExportNCDlg::FillList()
{
    // The old rows are moved aside first because their check marks are looked up while the new
    // list is built.
    std::vector<tagNCEXPORTROW> old = std::move(m_rows);
    m_rows.clear();
    const std::vector<std::string> extensions = SplitExtensionList(GetDesignEnv().Extensions.Lists[kExtDrill]);
    const std::string extension = extensions.empty() ? std::string("drl") : extensions.front();
    for (int n = 0; n < m_design.GetCount(); ++n) {
        const CLayer* layer = m_design.GetLayer(n);
        if (!layer || !layer->IsNCLayer() || layer->IsEmpty(true) || !HoldsWrittenItem(*layer, m_options))
            continue;
        tagNCEXPORTROW row;
        row.layer = n;
        row.layerName = layer->LyrName;
        row.layerType = layer->Type;
        std::string file = layer->File;
        // Keeps only what follows the last slash, backslash or colon, so "C:\out\top.drl" is
        // listed as "top.drl"; the folder comes from the options instead.
        if (const std::size_t sep = file.find_last_of("/\\:"); sep != std::string::npos)
            file.erase(0, sep + 1);
        if (file.empty() && !layer->LyrName.empty())
            file = WithoutShortExtension(layer->LyrName) + "." + extension;
        // Reached only when the layer has neither a file name nor a layer name. The number shown
        // counts from one, so index 2 with extension "drl" becomes "Layer3.drl", while row.layer
        // keeps the zero-based index.
        if (file.empty())
            file = "Layer" + std::to_string(n + 1) + "." + extension;
        row.file = file;
        for (const tagNCEXPORTROW& o : old)
            if (o.layer == n)
                row.checked = o.checked;
        m_rows.push_back(std::move(row));
    }
}

void CExportNCDlg::SetChecked(std::size_t row, bool checked)
{
    if (row < m_rows.size())
        m_rows[row].checked = checked;
}

void CExportNCDlg::SetFileName(std::size_t row, const std::string& name)
{
    if (row < m_rows.size())
        m_rows[row].file = name;
}

// Flips the dialog's own flag without looking at the rows, so marks changed one by one do not
// affect which way it goes. The returned text is the button's next action, the opposite of what
// was just done.
std::string CExportNCDlg::ToggleAll()
{
    m_allChecked = !m_allChecked;
    for (tagNCEXPORTROW& row : m_rows)
        row.checked = m_allChecked;
    return m_allChecked ? "Unselect All" : "Select All";
}

void CExportNCDlg::SetDrillData(bool on)
{
    m_options.drillData = on;
    // Switching off the last remaining kind switches the other one on. The list is then refilled
    // because which layers qualify depends on these two options.
    if (!on && !m_options.millData)
        m_options.millData = true;
    FillList();
}

void CExportNCDlg::SetMillData(bool on)
{
    m_options.millData = on;
    if (!on && !m_options.drillData)
        m_options.drillData = true;
    FillList();
}

// Sets the options for this run and the remembered folder together; marking it as chosen makes the
// next Open keep it unless "Track Design" is on.
void CExportNCDlg::SetFolder(const std::string& folder)
{
    m_options.folder = folder;
    Remembered().path = folder;
    Remembered().chosen = true;
}

bool CExportNCDlg::ExcellonOptionsEnabled() const
{
    return m_format.dialect != kNcSiebMeyer1000 && m_format.dialect != kNcSiebMeyer3000;
}

void CExportNCDlg::OnOK()
{
    // All marks are cleared first, including those of layers without a row. FileExportNC collects
    // layers by this mark alone, so one left from an earlier run would be exported too.
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (CLayer* layer = m_design.GetLayer(n))
            layer->exportMark = 0;
    for (const tagNCEXPORTROW& row : m_rows) {
        CLayer* layer = row.checked ? m_design.GetLayer(row.layer) : nullptr;
        if (!layer)
            continue;
        // The name from the row becomes the layer's own, which the export then uses because the
        // request carries no separate file name.
        layer->File = row.file;
        layer->exportMark = 1;
        layer->importFormat.reset();
    }
    layout.Save();
}

bool CExportNCDlg::EditFormat(const std::function<bool(CExportDrillFormatDialog&)>& show)
{
    return EditNCExportFormat(m_format, show) == 1;
}

// ---------------------------------------------------------------------------------------
// the format dialog

namespace {

bool IsSiebMeyerIndex(int index) { return index == kNcSiebMeyer1000 - 1 || index == kNcSiebMeyer3000 - 1; }

}  // namespace

CExportDrillFormatDialog::CExportDrillFormatDialog(tagFILEFORMAT& format) : m_format(format)
{
    // The list position is the dialect number minus one, and Ok adds the one back. This relies on
    // the dialect constants running from 1 in the order of DialectChoices. A number outside the
    // range selects the first entry.
    dialectIndex = format.dialect >= kNcExcellon && format.dialect <= kNcTakeuchi ? format.dialect - 1 : 0;
    integerDigits = format.integerDigits;
    decimalDigits = format.decimalDigits;
    modeIndex = format.mode == kModeIncremental ? 1 : 0;
    zeroSuppression = format.zeroSuppression >= 0 && format.zeroSuppression <= 2 ? format.zeroSuppression : 0;
    modal = format.modal != 0;
    metric = format.metric != 0;
    characterSet = format.characterSet >= 0 && format.characterSet <= 2 ? format.characterSet : 0;
}

const std::vector<std::string>& CExportDrillFormatDialog::DialectChoices()
{
    static const std::vector<std::string> choices = {"Excellon", "Excellon 2", "Sieb & Meyer 1000",
                                                     "Sieb & Meyer 3000/5000", "Takeuchi"};
    return choices;
}

std::string CExportDrillFormatDialog::Digits() const
{
    return std::to_string(integerDigits) + "." + std::to_string(decimalDigits);
}

// Digits that are not among the usual pairs are appended, so the current setting can always be
// shown; 4.4 becomes a seventh entry.
std::vector<std::string> CExportDrillFormatDialog::DigitChoices() const
{
    std::vector<std::string> choices = {"2.3", "2.4", "2.5", "3.2", "3.3", "3.4"};
    if (std::find(choices.begin(), choices.end(), Digits()) == choices.end())
        choices.push_back(Digits());
    return choices;
}

// Accepts one digit, a point and one digit, with blanks or tabs around them: " 3.2 " sets 3 and 2.
// On refusal both fields keep their values.
bool CExportDrillFormatDialog::EnterDigits(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // One digit each side of the point: the ranges hold no wider numbers.
    if (text.size() != 3 || text[1] != '.' || text[0] < '0' || text[0] > '9' || text[2] < '0' || text[2] > '9')
        return false;
    const int m = text[0] - '0';
    const int n = text[2] - '0';
    // At most 4 integer and 5 decimal digits, and not both zero: "4.5" and "0.3" pass, "5.2",
    // "2.6" and "0.0" do not.
    if (m > 4 || n > 5 || (m == 0 && n == 0))
        return false;
    integerDigits = m;
    decimalDigits = n;
    return true;
}

void CExportDrillFormatDialog::ChooseDialect(int index)
{
    if (index < 0 || index >= static_cast<int>(DialectChoices().size()))
        return;
    dialectIndex = index;
    // The Sieb & Meyer dialects fix the number layout: 3.2 for 1000 and 3.3 for 3000/5000, metric,
    // no zero suppression. Going back to another dialect leaves these values in place, and mode,
    // modal and character set are not touched.
    if (!IsSiebMeyerIndex(index))
        return;
    integerDigits = 3;
    decimalDigits = index == kNcSiebMeyer1000 - 1 ? 2 : 3;
    zeroSuppression = kZeroNone;
    metric = true;
}

// Disabled for exactly those dialects whose fields ChooseDialect sets itself.
bool CExportDrillFormatDialog::FormatFieldsEnabled() const { return !IsSiebMeyerIndex(dialectIndex); }

void CExportDrillFormatDialog::Ok()
{
    m_format.integerDigits = integerDigits;
    m_format.decimalDigits = decimalDigits;
    m_format.dialect = dialectIndex + 1;
    m_format.mode = modeIndex == 1 ? kModeIncremental : kModeAbsolute;
    m_format.zeroSuppression = zeroSuppression;
    m_format.characterSet = characterSet;
    m_format.modal = modal ? 1 : 0;
    m_format.metric = metric ? 1 : 0;
}

bool CExportDrillFormatDialog::SetAsDefault()
{
    // The fields must reach m_format before it is stored. They stay there even if storing fails,
    // and a later cancel does not take them back.
    Ok();
    if (!StoreFormatSettings(m_format)) {
        AddLogLine("The NC export format could not be stored.", LOG_WARNING);
        return false;
    }
    return true;
}

// Returns 1 when accepted and 2 when cancelled or when no show function is given; only acceptance
// copies the fields back through Ok.
int EditNCExportFormat(tagFILEFORMAT& format, const std::function<bool(CExportDrillFormatDialog&)>& show)
{
    CExportDrillFormatDialog dialog(format);
    if (!show || !show(dialog))
        return 2;
    dialog.Ok();
    return 1;
}

bool FileExportNC(CLayerTable& design, const std::function<bool(CExportNCDlg&)>& show)
{
    // The request keeps its default confirm, so existing files are asked about before they are
    // replaced. The format can be dereferenced because the other overload always sets it.
    return FileExportNC(design, show, [&design](const CNcExportRequest& request, const std::vector<int>& layers) {
        return ExportNCLayerList(design, *request.format, request.options, layers, request.confirm);
    });
}

bool FileExportNC(CLayerTable& design, const std::function<bool(CExportNCDlg&)>& show,
                  const std::function<bool(const CNcExportRequest&, const std::vector<int>& layers)>& write)
{
    tagFILEFORMAT& format = EnvFormats().Output(kFormatKindDrill);
    CExportNCDlg dialog(design, LoadNCExportOptions(), format);
    dialog.Open();
    if (!show || !show(dialog))
        return false;
    // OnOK has to run before the layers are collected, since it sets the marks and file names. On
    // cancel this point is not reached, so marks, layer file names and stored options stay as they
    // were.
    dialog.OnOK();
    SaveNCExportOptions(dialog.Options());
    CNcExportRequest request;
    request.format = &format;
    request.options = dialog.Options();
    // The layers the window marked, in layer order.
    std::vector<int> layers;
    for (int n = 0; n < design.GetCount(); ++n)
        if (const CLayer* layer = design.GetLayer(n); layer && layer->exportMark)
            layers.push_back(n);
    return write(request, layers);
}
