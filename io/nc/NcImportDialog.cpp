/*
 * Lets a view edit a drill format record with a live preview, and imports converted tool lists
 * into a design. Open picks a destination and runs Load, which turns the working record into
 * control values; Take does the reverse for Apply, SetAsDefault and Ok. Preview runs the NC reader
 * into a private layer table and notes what it read, so that ApplyEnabled can compare. The
 * caller's record changes only in Ok. Tool lists go from the dialog through the format registry to
 * the reader at the end, with the converter list and last choices shared as session state.
 */
#include "io/nc/NcImportDialog.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/FormatReader.h"
#include "io/FormatRegistry.h"
#include "io/convert/ApListImport.h"
#include "io/convert/ToolConverter.h"
#include "io/gerber/DataCode.h"
#include "io/nc/NcToolMaps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

// Presets only: DigitChoices appends the record's own M.N when it is not among them, so a record
// with 4.4 still finds its entry.
const std::vector<std::string> kDigitTexts = {"2.3", "2.4", "2.5", "3.2", "3.3", "3.4"};
const std::vector<double> kScales = {0.0001, 0.001, 0.01, 0.1, 1.0};

// Always four decimals, so 0.01 gives "0.0100". DigitChoices compares scales as these texts, and
// the fixed width lets a preset and the current scale match.
std::string ScaleText(double scale)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", scale);
    return buf;
}

// "%d.%d" read whole: digits, a point, digits and nothing else.
bool ReadMN(std::string_view text, int& m, int& n)
{
    // Only blanks are trimmed; a tab stays in the text and makes it unreadable.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const char* p = text.data();
    const char* end = p + text.size();
    // "2.4" reads m = 2 and stops at the point, then n = 4 must end exactly at the end. from_chars
    // reports overflow as an error but accepts a minus sign, hence the test for negative values
    // below. The end test has to come before the look at the character behind m.
    auto r = std::from_chars(p, end, m);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != '.')
        return false;
    auto s = std::from_chars(r.ptr + 1, end, n);
    return s.ec == std::errc() && s.ptr == end && m >= 0 && n >= 0 && m <= kMaxFormatDigits && n <= kMaxFormatDigits;
}

// Writes scale only on success, so the caller's earlier value survives a refusal.
bool ReadScale(std::string_view text, double& scale)
{
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Written as !(v > 0) so that NaN is refused along with zero and negative values; the upper
    // limit also stops infinity.
    if (s.empty() || end == s.c_str() || *end != '\0' || !(v > 0) || v > 1e6)
        return false;
    scale = v;
    return true;
}

// The constant false lets a caller show the message and fail in one return statement.
bool Warn(const char* text)
{
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    return false;
}

}  // namespace

// The design and the format record are held by reference and must outlive the dialog. Editing
// happens on m_work, a copy.
CNCImportDlg::CNCImportDlg(CLayerTable& design, tagFILEFORMAT& format, std::string path, bool wizardMode)
    : m_design(design), m_format(format), m_work(format), m_path(std::move(path)), m_wizard(wizardMode)
{}

// Defined here because m_scratch owns a CLayerTable, which the header only declares; deleting it
// needs the complete type.
CNCImportDlg::~CNCImportDlg() = default;

// The order is fixed: the record's dialect is the position plus one, and SiebMeyer() recognises
// its family by positions 2 and 3.
const std::vector<std::string>& CNCImportDlg::DialectChoices()
{
    static const std::vector<std::string> names = {"Excellon", "Excellon 2", "Sieb & Meyer 1000",
                                                   "Sieb & Meyer 3000/5000", "Takeuchi"};
    return names;
}

bool CNCImportDlg::Open()
{
    // Starts again from the caller's record, so edits left over from an earlier opening are
    // dropped.
    m_work = m_format;
    m_work.kind = kFormatKindDrill;
    if (m_wizard) {
        destination = 0;
    } else {
        destination = 0;
        // The active layer is a zero-based index while destination counts from 1: an unused active
        // layer 3 gives destination 4. Next come a free layer and then an existing NC layer.
        const int active = GetEnvironment().Design().ActiveLayer;
        if (active >= 0 && active < m_design.GetCount() && m_design.GetLayer(active)->IsUnused())
            destination = active + 1;
        else if (CLayer* free = m_design.GetFreeLayer(true))
            destination = free->GetNumber() + 1;
        else if (CLayer* nc = m_design.FindLayerByType(LT_NC))
            destination = nc->GetNumber() + 1;
        // As real destinations start at 1, a remaining 0 means that none of the three searches
        // found a layer.
        if (destination == 0)
            return Warn("No destination layer available.");
    }
    FillToolTables();
    ReadSample();
    Load();
    Preview();
    return true;
}

// Depends on destination, so it runs again whenever that changes, and it replaces the current
// toolTable choice. In wizard mode destination 0 gives no layer, which leads to the full list with
// the new table selected.
void CNCImportDlg::FillToolTables()
{
    m_tables.clear();
    m_tablesEnabled = true;
    const CLayer* layer =
        destination >= 1 && destination <= m_design.GetCount() ? m_design.GetLayer(destination - 1) : nullptr;
    CNCToolTable* own = layer ? const_cast<CLayer*>(layer)->GetNCToolTable() : nullptr;
    // A layer that has both items and a table is tied to that table: it becomes the single choice
    // and the list is locked.
    if (layer && own && !layer->IsEmpty(true)) {
        m_tables.push_back(own->GetName());
        toolTable = own->GetName();
        m_tablesEnabled = false;
        return;
    }
    m_tables.push_back(kNewToolTable);
    for (const auto& t : m_design.ToolTables())
        if (t)
            m_tables.push_back(static_cast<CNCToolTable*>(t.get())->GetName());
    // A layer without items still proposes its own table, but here the user may pick another.
    toolTable = own ? std::string(own->GetName()) : std::string(kNewToolTable);
}

// Takes any number without complaint: one out of range gives the full table list, and Ok refuses
// it later. The preview is not read again, though a changed table name enables Apply.
void CNCImportDlg::SetDestination(int layer)
{
    destination = layer;
    FillToolTables();
}

// The reverse of Take: fills the controls from the working record and the options. Out-of-range
// values are brought into range, so the view can use them directly as list positions.
void CNCImportDlg::Load()
{
    // Must come first, since SiebMeyer() reads dialectIndex and decides what digits, metric and
    // rnM02 show. Dialect 3 becomes index 2, a Sieb & Meyer dialect, so digits then holds a scale.
    dialectIndex = std::clamp(m_work.dialect - 1, 0, 4);
    if (SiebMeyer())
        digits = ScaleText(m_options.siebMeyerScale);
    else
        digits = std::to_string(m_work.integerDigits) + "." + std::to_string(m_work.decimalDigits);
    modeIndex = m_work.mode == kModeIncremental ? 1 : 0;
    // Repaired in the working record as well as in the control, so the two agree afterwards.
    if (m_work.zeroSuppression < 0 || m_work.zeroSuppression > 2)
        m_work.zeroSuppression = kZeroTrailing;
    zeroSuppression = m_work.zeroSuppression;
    metric = SiebMeyer() ? 1 : (m_work.metric != 0);
    characterSet = std::clamp(m_work.characterSet, 0, 2);
    plating = std::clamp(m_options.plating, 0, 2);
    rnM02 = !SiebMeyer() && m_work.rnM02Decrement != 0;
}

std::vector<std::string> CNCImportDlg::DigitChoices() const
{
    if (!DigitsShown())
        return {};
    std::vector<std::string> out;
    if (SiebMeyer()) {
        for (double s : kScales)
            out.push_back(ScaleText(s));
        // A scale of 0.05 is not a preset, so "0.0500" is added as a sixth entry.
        const std::string now = ScaleText(m_options.siebMeyerScale);
        if (std::find(out.begin(), out.end(), now) == out.end())
            out.push_back(now);
        return out;
    }
    out = kDigitTexts;
    const std::string now = std::to_string(m_work.integerDigits) + "." + std::to_string(m_work.decimalDigits);
    if (std::find(out.begin(), out.end(), now) == out.end())
        out.push_back(now);
    return out;
}

// Only a Sieb & Meyer record with decimal points hides the field; the other dialects keep showing
// M.N. Take leaves the text unread in the same case.
bool CNCImportDlg::DigitsShown() const { return !(SiebMeyer() && m_work.decimalPoint); }

std::string CNCImportDlg::DigitsLabel() const
{
    if (!DigitsShown())
        return {};
    return SiebMeyer() ? "Scale:" : "m.n:";
}

void CNCImportDlg::ChooseDialect(int index)
{
    const bool was = SiebMeyer();
    dialectIndex = std::clamp(index, 0, 4);
    if (SiebMeyer()) {
        metric = 1;
        rnM02 = false;
    }
    // The text changes its meaning only when the dialect family changes. Going from Excellon 2 to
    // Sieb & Meyer 1000 replaces "2.4" by the stored scale, for example "0.0100"; a move within
    // one family keeps what the user typed.
    if (SiebMeyer() != was)
        digits = SiebMeyer() ? ScaleText(m_options.siebMeyerScale)
                             : std::to_string(m_work.integerDigits) + "." + std::to_string(m_work.decimalDigits);
}

// Only notes the change. The sample lines are read again by the next Preview, so they switch
// character set together with the preview.
void CNCImportDlg::ChooseCharacterSet(int code)
{
    if (code != characterSet)
        m_charsetChanged = true;
    characterSet = std::clamp(code, 0, 2);
}

// Copies the controls over f and leaves fields without a control here, such as kind, decimalPoint
// and maxBoardSize, as they came. When the digits do not read, the other fields have already been
// written, so a caller that needs all or nothing must pass a copy, as Ok does.
bool CNCImportDlg::Take(tagFILEFORMAT& f, double* scale) const
{
    f.dialect = dialectIndex + 1;
    f.mode = modeIndex == 1 ? kModeIncremental : kModeAbsolute;
    f.zeroSuppression = std::clamp(zeroSuppression, 0, 2);
    f.characterSet = std::clamp(characterSet, 0, 2);
    // The same two positions as in SiebMeyer(); these dialects are stored as metric and without
    // the M02 decrement, whatever the controls hold.
    const bool sieb = dialectIndex == 2 || dialectIndex == 3;
    f.metric = sieb ? 1 : (metric != 0);
    f.rnM02Decrement = sieb ? 0 : rnM02;
    if (!sieb) {
        int m = 0, n = 0;
        if (!ReadMN(digits, m, n))
            return false;
        f.integerDigits = m;
        f.decimalDigits = n;
    } else if (!f.decimalPoint && scale) {
        if (!ReadScale(digits, *scale))
            return false;
    }
    return true;
}

// Works on copies, so asking changes nothing. The comparison is with the snapshot that Preview
// takes at its end, not with the caller's record. Plating is not compared because Preview does not
// take it from the control.
bool CNCImportDlg::ApplyEnabled() const
{
    tagFILEFORMAT f = m_work;
    double scale = m_options.siebMeyerScale;
    // Digits that do not read count as a difference, which keeps the button enabled.
    if (!Take(f, &scale))
        return true;
    return f.dialect != m_read.dialect || f.mode != m_read.mode || f.zeroSuppression != m_read.zeroSuppression ||
        f.metric != m_read.metric || f.characterSet != m_read.characterSet ||
        f.rnM02Decrement != m_read.rnM02Decrement || f.integerDigits != m_read.integerDigits ||
        f.decimalDigits != m_read.decimalDigits || f.maxBoardSize != m_read.maxBoardSize || scale != m_readScale ||
        toolTable != m_readTable;
}

void CNCImportDlg::Apply()
{
    double scale = m_options.siebMeyerScale;
    // With unreadable digits the earlier M.N or scale stays in force, while the other controls
    // still reach the preview.
    if (Take(m_work, &scale))
        m_options.siebMeyerScale = scale;
    Preview();
}

CLayer* CNCImportDlg::PreviewLayer() const { return m_scratch ? m_scratch->GetLayer(0) : nullptr; }

void CNCImportDlg::Preview()
{
    // The preview is no edit of the design, so its steps must not be recorded for undo. The
    // earlier state is kept and put back below, as recording may already have been off.
    const bool recording = UndoRecorder().SetUndoRecording(false);
    // Built on the first preview and reused after that; the layer and its tools are emptied on
    // each run instead.
    if (!m_scratch) {
        m_scratch = std::make_unique<CLayerTable>(nullptr);
        m_scratch->Reset(0);
        m_scratch->InitAllLayers(false);
    }
    CLayer* layer = m_scratch->GetLayer(0);
    if (layer) {
        layer->Clear(false);
        layer->Type = LT_NC;
        layer->FlashColor = static_cast<uint32_t>(ColorIndexFromName("green"));
        layer->DrawColor = layer->FlashColor;
        CNCToolTable* tools = m_scratch->FindNCToolTable("Preview");
        if (!tools)
            tools = m_scratch->NewNCToolTable("Preview", 0);
        if (tools) {
            // The reader gets a refilled copy of the chosen table, so tools it adds or changes
            // during a preview do not end up in the design's own table.
            tools->DeleteAllTools();
            if (CNCToolTable* chosen =
                    toolTable == kNewToolTable ? nullptr : m_design.FindNCToolTable(toolTable.c_str()))
                CopyToolsInto(*tools, *chosen);
            layer->SetNCToolTable(tools);
        }
        // A copy, so that clearing toolTable here does not disturb the options that the caller
        // collects after OK.
        tagNCIMPORTOPTIONS options = m_options;
        options.toolTable = nullptr;
        try {
            ImportNCFile(m_path, *layer, m_work, true, tools, true, true, options);
        } catch (const CCommandAbortException&) {
            // What was read before the stop stays in the preview.
        }
        layer->RecalcExtents();
        // An empty layer is given plain zeros, so the size reads 0 by 0 instead of being worked
        // out from the extents of nothing.
        m_extents = layer->extents.IsEmptyValue() ? TRct<int>(0, 0, 0, 0) : layer->extents;
    }
    UndoRecorder().SetUndoRecording(recording);
    // The snapshot for ApplyEnabled, taken after the read: until a control changes again, there is
    // nothing to apply.
    m_read = m_work;
    m_readScale = m_options.siebMeyerScale;
    m_readTable = toolTable;
    if (m_charsetChanged) {
        m_charsetChanged = false;
        ReadSample();
    }
}

std::string CNCImportDlg::SizeText() const
{
    // Widened before subtracting, since the difference of two ints may not fit an int: from
    // -2000000000 to 2000000000 is 4000000000, which is then cut to INT_MAX. A negative difference
    // becomes 0.
    const int w =
        static_cast<int>(std::clamp<long long>(static_cast<long long>(m_extents.x2) - m_extents.x1, 0, INT_MAX));
    const int h =
        static_cast<int>(std::clamp<long long>(static_cast<long long>(m_extents.y2) - m_extents.y1, 0, INT_MAX));
    return "Size: " + FormatCoord(w) + " x " + FormatCoord(h);
}

// The lower limit is a tenth of the maximum board size, and each side is tested alone. With a
// maximum of 1000, a 50 by 900 board is out of range because of its width, and an empty preview is
// out of range too.
bool CNCImportDlg::SizeOutOfRange() const
{
    const double w = static_cast<double>(m_extents.x2) - m_extents.x1;
    const double h = static_cast<double>(m_extents.y2) - m_extents.y1;
    const double limit = m_work.maxBoardSize;
    return w < limit / 10 || h < limit / 10 || w > limit || h > limit;
}

void CNCImportDlg::ReadSample()
{
    m_sample.clear();
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        // The reader's own words, so that an empty preview is not left unexplained.
        m_sample.push_back("Can't open " + m_path);
        return;
    }
    char buf[4096];
    in.read(buf, sizeof buf);
    // A file shorter than the buffer makes the read fail formally, yet gcount still tells how many
    // bytes arrived.
    const std::ptrdiff_t n = in.gcount();
    const int code = std::clamp(characterSet, 0, 2);
    // Translated before the split below, which looks for ASCII line ends.
    if (code != kCharsetAscii)
        TranslateDataCode(buf, n, code, kCharsetAscii);
    std::string line;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const char c = buf[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair ends one line, and a lone CR or LF ends one too. Blank lines are kept:
            // "A", CR LF, LF, "B" gives three entries, the middle one empty.
            if (c == '\r' && i + 1 < n && buf[i + 1] == '\n')
                ++i;
            m_sample.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // The last piece has no line end, either because the file stops there or because the 4096
    // bytes ran out in mid-line.
    if (!line.empty())
        m_sample.push_back(line);
}

// Replaces the working record only: the caller's record waits for Ok, and the scale and plating in
// the options are not reset.
void CNCImportDlg::UseDefault()
{
    m_work.kind = kFormatKindDrill;
    m_work.direction = kFormatImport;
    LoadFormatSettings(m_work);
    Load();
    Preview();
}

// Takes the controls into the working record first, so what the user sees is stored without a
// prior Apply. The preview is not read again, and changes it has not read keep Apply enabled. A
// failed store is logged and does not undo the working record.
bool CNCImportDlg::SetAsDefault()
{
    double scale = m_options.siebMeyerScale;
    if (Take(m_work, &scale))
        m_options.siebMeyerScale = scale;
    m_work.kind = kFormatKindDrill;
    m_work.direction = kFormatImport;
    if (!StoreFormatSettings(m_work)) {
        AddLogLine("The NC import format could not be stored.", LOG_WARNING);
        return false;
    }
    return true;
}

void CNCImportDlg::SetBoardSize(int maxBoardSize)
{
    // Zero, negative and unchanged sizes are ignored, which spares a new read of the file.
    if (maxBoardSize <= 0 || maxBoardSize == m_work.maxBoardSize)
        return;
    m_work.maxBoardSize = maxBoardSize;
    // Apply takes in all controls, so other pending changes reach the preview with the new size.
    Apply();
}

// Checks everything before it writes anything: a refusal leaves the working record, the options
// and the caller's record as they were, and the dialog can go on.
bool CNCImportDlg::Ok()
{
    // In wizard mode the caller chooses the layer, so there is none to check.
    if (!m_wizard) {
        if (destination < 1 || destination > m_design.GetCount())
            return Warn("The destination layer is invalid.");
        const CLayer* layer = m_design.GetLayer(destination - 1);
        if (!layer || !(layer->IsUnused() || layer->Type == LT_NC))
            return Warn("The destination layer is not empty layer nor an NC layer.");
    }
    tagFILEFORMAT f = m_work;
    double scale = m_options.siebMeyerScale;
    if (!Take(f, &scale))
        return Warn(SiebMeyer() ? "The scale value is invalid." : "The M.N values are invalid.");
    m_work = f;
    m_options.siebMeyerScale = scale;
    m_options.plating = std::clamp(plating, 0, 2);
    // The name becomes a pointer to the design's table only now. Null stands for a new table, and
    // also results when the name is no longer found.
    m_options.toolTable = toolTable == kNewToolTable ? nullptr : m_design.FindNCToolTable(toolTable.c_str());
    m_format = m_work;
    return true;
}

bool ShowNCImportDialog(CLayerTable& design, tagFILEFORMAT& format, const std::string& path,
                        const std::function<bool(CNCImportDlg&)>& show, tagNCIMPORTOPTIONS* options, int* destination)
{
    // The function does not call Ok itself: show has to do so and return true only once Ok has
    // accepted, because Ok is what fills the format record and the options copied below.
    CNCImportDlg dialog(design, format, path, false);
    if (!dialog.Open())
        return false;
    // The view asks OK again while a field is refused.
    if (!show || !show(dialog))
        return false;
    // Both outputs may be null, and neither is written after a cancel.
    if (options)
        *options = dialog.Options();
    if (destination)
        *destination = dialog.destination;
    return true;
}

// ---- Tool lists --------------------------------------------------------------------------------

namespace {

// lastConverter is a position among the offered converters, not in the full list, and -1 means
// that none was chosen.
struct tagTOOLLISTSTATE {
    std::vector<tagTOOLCONVERTER> converters;
    std::string lastPath;
    int lastConverter = -1;
};

tagTOOLLISTSTATE& ToolListState()
{
    static CSessionValue<tagTOOLLISTSTATE> value(SessionTier::Domain, "nc.toolListImport");
    return *value;
}

// Matches anywhere in the file name, in all lower or all upper case only.
bool ContainsAcr(const std::string& name)
{
    return name.find("acr") != std::string::npos || name.find("ACR") != std::string::npos;
}

// "NAME VERSION" of a description; nothing when it cannot be opened.
std::optional<std::string> DisplayText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The names stand in the first lines: 64 KB is far more than they take.
    std::string head(65536, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to the bytes really read, so that the zero filling of a short file is not scanned for
    // names.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return ToolConverterDisplayText(head);
}

std::string WithoutFolderAndExtension(const std::string& path)
{
    std::string name = fs::path(path).filename().string();
    const std::size_t dot = name.find_last_of('.');
    // Only the last extension goes: "drill.v2.txt" becomes "drill.v2". A name whose only dot is in
    // front, such as ".tools", stays whole.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

}  // namespace

std::string ToolConverterDisplayText(std::string_view text)
{
    const auto [name, version] = ConverterNameAndVersion(text);
    return version.empty() ? name : name + " " + version;
}

// These three return references into the same session state, so assigning through them changes
// what later imports see.
std::vector<tagTOOLCONVERTER>& ToolListConverters() { return ToolListState().converters; }
std::string& LastToolListPath() { return ToolListState().lastPath; }
int& LastToolListConverter() { return ToolListState().lastConverter; }

CNCImportToolsDlg::CNCImportToolsDlg(CLayerTable& design) : m_design(design) {}

// Rebuilds the shared list in place, which invalidates pointers obtained earlier from Offered().
bool CNCImportToolsDlg::ScanConverters()
{
    std::vector<tagTOOLCONVERTER>& list = ToolListConverters();
    list.clear();
    const std::string folder = ToolConverterFolder();
    std::error_code ec;
    std::vector<fs::path> files;
    if (!folder.empty() && fs::is_directory(folder, ec)) {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && ContainsAcr(it->path().filename().string()))
                files.push_back(it->path());
    }
    if (folder.empty() || !fs::is_directory(folder, ec) || ec) {
        ReportError("Can't find Tool list converter folder.", -3);
        return false;
    }
    // Directory order is unspecified. Sorting gives a remembered position the same meaning after a
    // rescan of the same files, and settles which files fall past the limit: of 200, the last 20
    // in path order.
    std::sort(files.begin(), files.end());
    if (files.size() > kMaxToolConverters) {
        AddLogLine(std::to_string(files.size() - kMaxToolConverters) + " tool list converters of " + folder +
                       " were left out: the list holds " + std::to_string(kMaxToolConverters) + ".",
                   LOG_WARNING);
        files.resize(kMaxToolConverters);
    }
    // A description that cannot be opened stays in the list with an empty text, and Offered() then
    // passes over it.
    for (const fs::path& f : files)
        list.push_back({DisplayText(f).value_or(""), f.filename().string()});
    return true;
}

// Positions in this result are what the converter fields mean. With three descriptions of which
// the second has no text, position 1 is the third description. The pointers lead into the session
// list and last until it is rebuilt.
std::vector<const tagTOOLCONVERTER*> CNCImportToolsDlg::Offered() const
{
    std::vector<const tagTOOLCONVERTER*> out;
    for (const tagTOOLCONVERTER& c : ToolListConverters())
        if (!c.text.empty())
            out.push_back(&c);
    return out;
}

std::vector<std::string> CNCImportToolsDlg::Destinations() const
{
    std::vector<std::string> out{kNewToolTable};
    for (const auto& t : m_design.ToolTables())
        if (t)
            out.push_back(static_cast<CNCToolTable*>(t.get())->GetName());
    return out;
}

std::string CNCImportToolsDlg::BrowseFolder() const
{
    // A name that begins with a quote is treated as nothing typed, since its folder part could not
    // be used as it stands.
    const std::string typed = !fileName.empty() && fileName[0] == '"' ? std::string() : fileName;
    const std::string folder = fs::path(typed).parent_path().string();
    if (!folder.empty())
        return folder;
    const std::string remembered = Options().paths.Text("Import Tool List");
    // The folder typed wins. The remembered one counts only while "Track Design" is off; otherwise
    // browsing starts in the current folder.
    if (Options().paths.Int("Track Design") != 0 || remembered.empty())
        return CurrentFolder();
    return remembered;
}

std::string CNCImportToolsDlg::BrowseFilter() const
{
    const std::string typed = !fileName.empty() && fileName[0] == '"' ? std::string() : fileName;
    const std::string ext = fs::path(typed).extension().string();
    // "tools.drl" puts a *.drl entry before the one for all files. An extension of a bare dot, as
    // in "tools.", adds none, hence the test for more than one character.
    if (ext.size() > 1)
        return "Drill Tool Lists(*." + ext.substr(1) + ")\n*." + ext.substr(1) + "\nAll Files(*.*)\n*.*\n\n";
    return "All Files(*.*)\n*.*\n\n";
}

int ImportNCToolList(CLayerTable& design, const std::function<bool(CNCImportToolsDlg&)>& show)
{
    // The folder is scanned only while the list is empty, so later imports in the session reuse
    // it.
    if (ToolListConverters().empty())
        CNCImportToolsDlg::ScanConverters();
    CNCImportToolsDlg dialog(design);
    const std::vector<const tagTOOLCONVERTER*> offered = dialog.Offered();
    if (offered.empty()) {
        ShowMessage(MsgOk | MsgIconInformation, "Import NC Tool List", "No Tool List converters found.");
        return 0;
    }
    dialog.fileName = LastToolListPath();
    // The remembered position may not fit the converters now offered; the first one is then
    // preselected.
    dialog.converter = LastToolListConverter() >= 0 && LastToolListConverter() < static_cast<int>(offered.size())
        ? LastToolListConverter()
        : 0;
    if (!show || !show(dialog))
        return 0;
    // The whole path is kept, however long.
    LastToolListPath() = dialog.fileName;
    // No converter picked: the path typed is still remembered, but the converter choice is
    // forgotten and nothing is read.
    if (dialog.converter < 0 || dialog.converter >= static_cast<int>(offered.size())) {
        LastToolListConverter() = -1;
        return 0;
    }
    LastToolListConverter() = dialog.converter;
    const std::string folder = fs::path(dialog.fileName).parent_path().string();
    if (!folder.empty())
        Options().paths.SetText("Import Tool List", folder);

    // Lives on the stack and is lent to the request by pointer. The reader reports its count back
    // through the mutable fields, so the object must last until Import has returned.
    CNcToolListReadOptions options;
    options.converter =
        (fs::path(ToolConverterFolder()) / offered[static_cast<std::size_t>(dialog.converter)]->file).string();
    options.destination = dialog.destination;
    FileProbe request;
    request.path = dialog.fileName;
    request.options = &options;
    // Makes the reader show its own failure box, so a failed import just returns 0 below.
    request.interactive = true;
    if (!FileFormats().Import("NC Tool List", request, design, OpenRefusal::Reader))
        return 0;
    design.SetToolTablesModified(true);
    const int count = options.count;
    ShowMessage(MsgOk | MsgIconInformation, "Import NC Tool List", std::to_string(count) + " tools imported.");
    return 1;
}

namespace {

// Reads with the options of the request or, without them, with the last converter chosen. It
// succeeds only if at least one tool came in, and then leaves the count and the table's name in
// the options.
class CNcToolListFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "NC Tool List"; }
    std::vector<std::string> Extensions() const override { return {}; }
    ReadKind Kind() const override { return ReadKind::Tables; }
    // Lists come in many makers' layouts: only a command that names the format reads one.
    SniffResult Sniff(const FileProbe&) const override { return SniffResult::No; }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        const auto* given = FormatOptionsAs<CNcToolListReadOptions>(file.options);
        CNcToolListReadOptions own;
        if (!given && !SettingsOptions(own))
            return false;
        const CNcToolListReadOptions& options = given ? *given : own;
        // Cleared first, so that a failed read does not leave the results of an earlier one in
        // reused options.
        options.count = 0;
        options.table.clear();
        // A name the design does not know is no error: like "<New Table>" it leads to a new table
        // below.
        CNCToolTable* table =
            options.destination == kNewToolTable ? nullptr : design.FindNCToolTable(options.destination.c_str());
        // A table made for the list goes again when nothing comes of it.
        struct MadeTable {
            CLayerTable& design;
            CNCToolTable* table = nullptr;
            ~MadeTable()
            {
                if (table)
                    design.DeleteNCToolTable(table);
            }
        } made{design};
        // Only a table created here is handed to the guard; one that already existed is never
        // deleted by a failed read.
        if (!table) {
            const std::string base =
                options.newTableName.empty() ? WithoutFolderAndExtension(file.path) : options.newTableName;
            const std::string name = design.MakeUniqueToolTableName(base.c_str());
            table = made.table = design.NewNCToolTable(name.c_str(), 0);
        }
        if (!table)
            return false;
        const int count = ImportConvertedToolListFrom(*table, file.path, options.converter,
                                                      options.mergeWithoutAsking, options.quiet);
        // Zero tools count as failure too, and on return the guard removes a table that was made
        // for the list.
        if (count <= 0) {
            if (file.interactive)
                ShowMessage(MsgOk | MsgIconWarning, "Import NC Tool List", "Tool List Import Failed.");
            else
                AddLogLine("Tool List Import Failed.\n", LOG_ERROR);
            return false;
        }
        // Disarms the guard: from here on a newly made table stays in the design.
        made.table = nullptr;
        options.count = count;
        options.table = table->GetName();
        return true;
    }

private:
    // As the last import chose: its converter, into a new table.
    static bool SettingsOptions(CNcToolListReadOptions& options)
    {
        if (ToolListConverters().empty())
            CNCImportToolsDlg::ScanConverters();
        // Has to apply the same filter as Offered(), since the remembered position counts only
        // descriptions with a display text.
        std::vector<const tagTOOLCONVERTER*> offered;
        for (const tagTOOLCONVERTER& c : ToolListConverters())
            if (!c.text.empty())
                offered.push_back(&c);
        const int chosen = LastToolListConverter();
        if (chosen < 0 || chosen >= static_cast<int>(offered.size())) {
            AddLogLine("No tool list converter was chosen: the tool list was not read.", LOG_ERROR);
            return false;
        }
        options.converter = (fs::path(ToolConverterFolder()) / offered[static_cast<std::size_t>(chosen)]->file).string();
        // This path has no dialog of its own, so the import is told neither to ask nor to show
        // anything.
        options.mergeWithoutAsking = true;
        options.quiet = true;
        return true;
    }
};

}  // namespace

// The class is local to this source, so callers get to know it only as an IFormatReader, which
// they own.
std::unique_ptr<IFormatReader> MakeNcToolListFormatReader() { return std::make_unique<CNcToolListFormatReader>(); }
