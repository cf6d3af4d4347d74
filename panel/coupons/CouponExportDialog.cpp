// The Gerber & NC export dialog's model and the export loop.
#include "panel/coupons/CouponExportDialog.h"

#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "io/ipc2581/write/Export2581Dialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponDesign.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// The IPC-2581 export reads and writes the same entry with the name spelled out, so both exports
// start in the folder last used by either; a change here must be made there too.
constexpr const char* kExportFolderKey = "Export Offspring";

// False for a missing path as well, which is why Ok asks Exists first where a missing path is
// acceptable.
bool Writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Fills the joined names into the first %s of the text; singular or plural is decided from the
// joined names.
std::string Plural(const std::vector<std::string>& names, const char* one, const char* several)
{
    const std::string joined = JoinNames(names);
    std::string text = NamesArePlural(joined) ? several : one;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, joined);
    return text;
}

}  // namespace

// Starts from the environment's output format and then loads the coupon section into it. A kind
// other than drill is treated as Gerber, here and when storing.
tagFILEFORMAT LoadCouponExportFormat(int kind)
{
    tagFILEFORMAT f = EnvFormats().Output(kind == kFormatKindDrill ? kFormatKindDrill : kFormatKindGerber);
    LoadFormatSettings(f, kind == kFormatKindDrill ? kCouponNcFormatSection : kCouponGerberFormatSection);
    return f;
}

bool StoreCouponExportFormat(const tagFILEFORMAT& format)
{
    // The section follows the kind held in the format, so an edited format must keep the kind it
    // was loaded with.
    return StoreFormatSettings(format, format.kind == kFormatKindDrill ? kCouponNcFormatSection
                                                                       : kCouponGerberFormatSection);
}

// Two integer and four decimal digits, absolute and in inches, read "2.4,Abs,Inch" between the
// dialect and the zero suppression.
std::string FormatSummaryText(const tagFILEFORMAT& f)
{
    return std::string(GetFormatTypeName(f.dialect)) + "," + std::to_string(f.integerDigits) + "." +
        std::to_string(f.decimalDigits) + "," + (f.mode == kModeAbsolute ? "Abs" : "Incr") + "," +
        (f.IsMetric() ? "Metric" : "Inch") + "," + GetZeroSuppressionName(f.zeroSuppression);
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The search starts at the second character, so a leading comma alone does not make a plural.
bool NamesArePlural(std::string_view joined) { return joined.size() > 1 && joined.find(',', 1) != std::string_view::npos; }

// Validates every coupon, which refreshes its valid flag even if the dialog is cancelled later.
// Null coupons get no row, so a row number is not an index into the list passed in.
CExportCouponGbrNCDlg::CExportCouponGbrNCDlg(std::vector<CCoupon*> coupons)
    : gerberFormat(LoadCouponExportFormat(kFormatKindGerber)), ncFormat(LoadCouponExportFormat(kFormatKindDrill))
{
    COptionTable& paths = Options().paths;
    destination = paths.Text(kExportFolderKey);
    // While designs are tracked, or before any folder was stored, the current folder is used and
    // stored at once.
    if (paths.Int("Track Design") != 0 || destination.empty()) {
        destination = CurrentFolder();
        paths.SetText(kExportFolderKey, destination);
    }
    for (CCoupon* c : coupons) {
        if (!c)
            continue;
        c->Validate();
        SExportCouponRow row;
        row.coupon = c;
        row.checkPasses = c->valid;
        // Coupons that pass start out ticked. From here on the tick belongs to the row, and the
        // coupon sees it only when Ok succeeds.
        row.selected = c->valid;
        row.text = c->GetExportFolderText();
        rows.push_back(std::move(row));
    }
    UpdateSelectButton();
}

// Checks the coupon afresh at every toggle instead of relying on the result kept in the row, since
// the coupon may have changed since the dialog was built.
bool CExportCouponGbrNCDlg::ToggleRow(std::size_t row)
{
    if (row >= rows.size())
        return false;
    SExportCouponRow& r = rows[row];
    std::string message;
    if (!r.coupon->Check(message)) {
        ReportError("Invalid coupons may not be exported: " + r.coupon->name + " - " + message, -3);
        return false;
    }
    r.selected = !r.selected;
    UpdateSelectButton();
    return true;
}

// True only for a real change. The text is not judged here; Ok refuses what is not a bare name.
bool CExportCouponGbrNCDlg::EditRowText(std::size_t row, std::string text)
{
    if (row >= rows.size() || rows[row].text == text)
        return false;
    rows[row].text = std::move(text);
    return true;
}

// Rows that failed their check are left alone. The label is flipped directly, as all passing rows
// now share one state.
void CExportCouponGbrNCDlg::PressSelectButton()
{
    const bool select = m_selectText == kSelectAll;
    for (SExportCouponRow& r : rows)
        if (r.checkPasses)
            r.selected = select;
    m_selectText = select ? kUnselectAll : kSelectAll;
}

// Offers what most of the passing rows still need. With 4 rows, 1 ticked gives "select all" and 3
// ticked "unselect all"; with 2 the label stays as it was. Doubling s avoids the rounding of n /
// 2: 1 of 3 compares 2 with 3.
void CExportCouponGbrNCDlg::UpdateSelectButton()
{
    int n = 0, s = 0;
    for (const SExportCouponRow& r : rows)
        if (r.checkPasses) {
            ++n;
            s += r.selected ? 1 : 0;
        }
    if (2 * s == n)
        return;
    m_selectText = 2 * s < n ? kSelectAll : kUnselectAll;
}

// The folder is remembered at once, without waiting for Ok.
void CExportCouponGbrNCDlg::ChooseDestination(std::string folder)
{
    destination = std::move(folder);
    Options().paths.SetText(kExportFolderKey, destination);
}

// Looks at all ticked rows before it reports, so one message names every folder that cannot be
// used. False keeps the dialog's work open and the coupons unchanged; only when nothing stands in
// the way are ticks, folder names and formats written back.
bool CExportCouponGbrNCDlg::Ok()
{
    // Ok can be pressed again after a refusal, and the names of the last attempt must not show up
    // in the new message.
    m_unwritable.clear();
    m_overwrite.clear();
    const bool destinationWritable = FolderExists(destination) && Writable(destination);
    for (const SExportCouponRow& r : rows) {
        if (!r.selected)
            continue;
        // The text becomes a folder name under the destination: anything but a bare name is refused.
        if (!IsSafeBareName(r.text)) {
            m_unwritable.push_back(r.text);
            continue;
        }
        const std::string d = JoinPath(destination, r.text);
        if (!Exists(d)) {
            // The export makes the folder, which needs a writable destination.
            if (!destinationWritable)
                m_unwritable.push_back(r.text);
            continue;
        }
        // A plain file that has the folder's name ends up here too.
        if (!FolderExists(d) || !Writable(d)) {
            m_unwritable.push_back(r.text);
            continue;
        }
        bool allWritable = true;
        if (CCouponDesign* design = r.coupon->Design()) {
            CLayerTable& table = design->Layers();
            for (int n = 0; n < table.GetCount() && allWritable; ++n) {
                CLayer* layer = table.GetLayer(n);
                if (!layer || !r.coupon->UsesLayer(n))
                    continue;
                const std::string file = SafeBareName(layer->File);
                if (file.empty())
                    continue;
                const std::string path = JoinPath(d, file);
                allWritable = !Exists(path) || Writable(path);
            }
        }
        if (allWritable)
            m_overwrite.push_back(r.coupon->name);
    }
    if (!m_unwritable.empty()) {
        ShowMessage(MsgOk | MsgIconWarning, kCaption,
                    Plural(m_unwritable,
                           "The following folder cannot be written to: %s.\n\nCheck file and directory permissions.",
                           "The following folders cannot be written to: %s.\n\nCheck file and directory "
                           "permissions."));
        return false;
    }
    // The question comes after the refusal above, so the user is not asked about overwriting for
    // an export that cannot start.
    if (!m_overwrite.empty() &&
        ShowMessage(MsgOkCancel | MsgIconQuestion, kCaption,
                    Plural(m_overwrite, "Overwrite existing files for the following coupon: %s?",
                           "Overwrite existing files for the following coupons: %s?")) != IdOk)
        return false;
    // Only an ending dialog changes the coupons.
    for (SExportCouponRow& r : rows) {
        // The valid flag now carries the tick: the export loop picks coupons by it, so an unticked
        // coupon counts as not valid until it is validated again.
        r.coupon->valid = r.selected;
        if (r.selected)
            r.coupon->exportFolder = r.text;
    }
    // Both stores run before either result is tested, so a failure of the first does not skip the
    // second. A failure only logs a warning and the export goes ahead.
    const bool storedGerber = StoreCouponExportFormat(gerberFormat);
    const bool storedNc = StoreCouponExportFormat(ncFormat);
    if (!storedGerber || !storedNc)
        AddLogLine("The coupon export formats could not be saved in the settings.", LOG_WARNING);
    return true;
}

// Exports the coupons one after another through the layers they share. Coupons not marked valid
// are passed over without being counted, and a failed one does not stop the rest.
SCouponExportResult ExportCouponsGerberNC(const std::vector<CCoupon*>& coupons, CCoupon* current,
                                          const std::string& folder, const tagFILEFORMAT& gerberFormat,
                                          const tagFILEFORMAT& ncFormat)
{
    SCouponExportResult result;
    SetPromptText(("Exporting Coupon Gerber & NC Files to Folders in " + folder).c_str());
    // The coupon on display is cleared first: the export writes every filled layer, so its items
    // would end up in the first coupon's files.
    if (current)
        current->ClearLayers();
    for (CCoupon* c : coupons) {
        if (!c || !c->valid)
            continue;
        ++result.attempted;
        if (c->ExportGerberNC(folder, gerberFormat, ncFormat))
            ++result.exported;
        else
            AddLogLine("Unable to export coupon: " + c->name, LOG_WARNING);
        // Cleared after failures too, so a half generated coupon does not leak into the next one.
        c->ClearLayers();
    }
    // With 3 of 4 exported the line is a warning; with nothing selected, 0 of 0 counts as
    // information.
    AddLogLine("Exported " + std::to_string(result.exported) + " of " + std::to_string(result.attempted) +
                   " selected coupons.",
               result.exported == result.attempted ? LOG_INFORMATION : LOG_WARNING);
    SetPromptText("...");
    return result;
}

const std::vector<SCouponExportMenuEntry>& CouponExportMenu()
{
    // Built at the first call and kept, so the returned reference stays valid.
    static const std::vector<SCouponExportMenuEntry> entries = {
        {kExportIpc2581Entry, true, ""},
        {kExportGerberNcEntry, true, ""},
    };
    return entries;
}

// Runs the same clear, export, clear cycle as the Gerber loop. It takes the valid flags as they
// stand and validates nothing itself.
SCouponExportResult ExportCouponsIpc2581(const std::vector<CCoupon*>& coupons, CCoupon* current,
                                         const std::string& folder, const CIpc2581Options& options)
{
    SCouponExportResult result;
    if (current)
        current->ClearLayers();
    for (CCoupon* c : coupons) {
        if (!c || !c->valid)
            continue;
        ++result.attempted;
        if (c->ExportIpc2581(folder, options))
            ++result.exported;
        else
            AddLogLine("Unable to export coupon: " + c->name, LOG_WARNING);
        c->ClearLayers();
    }
    AddLogLine("Exported " + std::to_string(result.exported) + " of " + std::to_string(result.attempted) +
                   " selected coupons.",
               result.exported == result.attempted ? LOG_INFORMATION : LOG_WARNING);
    return result;
}

// False means that no folder was chosen. True says only that the export ran; whether coupons
// failed shows in the counts of the result.
bool RunCouponIpc2581Export(const std::vector<CCoupon*>& coupons, CCoupon* current, SCouponExportResult* result)
{
    ProgramOptions& o = Options();
    std::string start = o.paths.Text("Export Offspring");
    if (o.paths.Int("Track Design") != 0 || start.empty())
        start = CurrentFolder();
    // With "Accept Folder" the result is the chosen folder itself.
    const std::optional<std::string> chosen =
        RunFileDialog("Export Coupons", start, "", "", "", kFileDialogAcceptFolder | kFileDialogPathMustExist);
    if (!chosen || chosen->empty())
        return false;
    const std::string& target = *chosen;
    // Stored before the export, so the choice is remembered even if coupons fail.
    o.paths.SetText("Export Offspring", target);
    const SCouponExportResult r = ExportCouponsIpc2581(coupons, current, target, StoredIpc2581Options());
    if (result)
        *result = r;
    return true;
}

// The callback shows the dialog and must return true only after Ok has succeeded, because Ok moves
// the ticks and folder names into the coupons, where the export loop reads them. An empty callback
// counts as Cancel.
bool RunCouponGerberNcExport(const std::vector<CCoupon*>& coupons, CCoupon* current,
                             const std::function<bool(CExportCouponGbrNCDlg&)>& show, SCouponExportResult* result)
{
    CExportCouponGbrNCDlg dlg(coupons);
    if (!show || !show(dlg))
        return false;
    const SCouponExportResult r =
        ExportCouponsGerberNC(coupons, current, dlg.destination, dlg.gerberFormat, dlg.ncFormat);
    if (result)
        *result = r;
    return true;
}
