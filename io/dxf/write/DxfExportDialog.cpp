/*
 * Loads the DXF export settings into editable fields and, on OK, checks them and writes them back.
 * The browse methods change only the file fields, plus the remembered output folder. OnOK runs its
 * questions and checks first and stores afterwards, so a refusal leaves the caller's record
 * untouched. That record is held by reference and must outlive the dialog.
 */
#include "io/dxf/write/DxfExportDialog.h"

#include <cmath>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kDxfFolderKey = "Export DXF";
constexpr unsigned kDxfBrowseFlags = 33;

std::string DxfDialogFilter() { return BuildFileFilter("DXF Files", "dxf"); }

std::string DxfReportExtension()
{
    // The first extension listed for reports is the default one; "txt" stands in when the list is
    // empty.
    const std::vector<std::string> list =
        SplitExtensionList(GetEnvironment().ExtensionSettings.Lists[kExtReport]);
    return list.empty() ? std::string("txt") : list.front();
}

}  // namespace

CExportDXFDialog::CExportDXFDialog(tagDXF_EXPORT& settings) : m_settings(settings)
{
    outputFile = settings.OutputFile;
    reportFile = settings.ReportFile;
    batchMode = settings.OneFilePerLayer != 0;
    metric = settings.Metric != 0;
    endcaps = settings.EndCaps != 0;
    customEndcaps = settings.EndCapsInCustoms != 0;
    roundPadsAsCircles = settings.RoundPadsAsCircles != 0;
    visibleLayersOnly = settings.VisibleLayersOnly != 0;
    // A stored mode outside 0 to 2 falls back to MethodPolyline.
    polygonMethod = settings.PolygonMode >= 0 && settings.PolygonMode <= 2 ? settings.PolygonMode : MethodPolyline;
    fillSize = FormatCoord(ToDbUnits(settings.FillSize, false, 0));
}

void CExportDXFDialog::ClickBatchMode(bool checked)
{
    batchMode = checked;
    if (checked)
        visibleLayersOnly = true;
    m_visibleEnabled = !checked;
}

void CExportDXFDialog::SetPolygonMethod(int method)
{
    // A value out of range is ignored and the current method stays.
    if (method >= MethodPolyline && method <= MethodVectorFill)
        polygonMethod = method;
}

bool CExportDXFDialog::BrowseOutput()
{
    std::string folder = Options().paths.Text(kDxfFolderKey);
    if (Options().paths.Int("Track Design") != 0 || folder.empty())
        folder = CurrentFolder();
    std::string chosenFolder = folder;
    const std::optional<std::string> chosen =
        RunFileDialog(kCaption, folder, DxfDialogFilter(), "", "dxf", kDxfBrowseFlags, &chosenFolder);
    // Cancelling leaves both the output file and the remembered folder as they were.
    if (!chosen)
        return false;
    outputFile = *chosen;
    Options().paths.SetText(kDxfFolderKey, chosenFolder);
    Options().paths.Save({kDxfFolderKey});
    return true;
}

bool CExportDXFDialog::BrowseReport()
{
    return BrowseForFile(reportFile, "Report Files", FileFilters().Report, DxfReportExtension()) == 1;
}

std::string CExportDXFDialog::WithDxfExtension(const std::string& path)
{
    // The length test must come first: for a shorter name size() - 4 would wrap around and substr
    // would throw.
    if (path.size() >= 4 && SameNoCase(std::string_view(path).substr(path.size() - 4), ".dxf"))
        return path;
    return path + ".dxf";
}

bool CExportDXFDialog::OnOK()
{
    std::string output = WithDxfExtension(outputFile);
    const std::optional<std::string> out = ConfirmReplaceFile(output, DxfDialogFilter(), "dxf");
    if (!out)
        return false;
    // Kept even if a later check refuses, so the field then shows the confirmed name while
    // m_settings is still unchanged.
    outputFile = *out;
    const std::optional<std::string> rep = ConfirmReplaceFile(reportFile, FileFilters().Report, DxfReportExtension());
    if (!rep)
        return false;
    reportFile = *rep;
    double size = 0;
    // The size is parsed for every method but required only for vector fill. The finite test turns
    // away infinities and NaN.
    const bool sizeRead = ParseNumber(fillSize, size) && std::isfinite(size);
    if (polygonMethod == MethodVectorFill && (!sizeRead || size <= 0)) {
        ShowMessage(MsgOk | MsgIconWarning, kCaption, "Must specify a non-zero fill size.");
        return false;
    }
    m_settings.OutputFile = outputFile;
    m_settings.ReportFile = reportFile;
    m_settings.Metric = metric ? 1 : 0;
    m_settings.OneFilePerLayer = batchMode ? 1 : 0;
    m_settings.EndCaps = endcaps ? 1 : 0;
    m_settings.EndCapsInCustoms = customEndcaps ? 1 : 0;
    m_settings.RoundPadsAsCircles = roundPadsAsCircles ? 1 : 0;
    m_settings.VisibleLayersOnly = visibleLayersOnly ? 1 : 0;
    m_settings.PolygonMode = polygonMethod;
    // With another method an unreadable size is no error; the previous FillSize stays. The text is
    // read in the design's display units, not by this dialog's metric switch, and goes through
    // database units, reversing the constructor's conversion.
    if (sizeRead)
        m_settings.FillSize = FromDbUnits(UserToDbUnits(size, GetDesignEnv().ViewMetric != 0), false, 0);
    return true;
}
