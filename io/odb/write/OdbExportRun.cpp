#include "io/odb/write/OdbExportRun.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "io/odb/write/OdbExporter.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "ODB++";
constexpr const char* kCaption = "Export ODB++";

int CountUnassociatedParts(const CLayerTable& design)
{
    int n = 0;
    for (const CBlock* block : design.GetBlocks())
        if (block && block->GetKind() == BLOCK_PART && static_cast<const CPartBlock*>(block)->Unassociated)
            ++n;
    return n;
}

// The unassociated-parts question; false ends the command.
bool AcceptUnassociatedParts(const CLayerTable& design)
{
    const int count = CountUnassociatedParts(design);
    if (count == 0)
        return true;
    CSettingsFile& settings = AppSettings();
    const bool shiftOnly = settings.GetInt(kSection, "Unassociated Parts Shift Only", 0) != 0;
    bool go = settings.GetInt(kSection, "Ignore Unassociated Parts", 1) != 0;
    bool checked = shiftOnly;
    // The Shift key is not known here: with "shift only" set the stored answer decides.
    if (!GetDesignEnv().MacroRunning && !shiftOnly) {
        MessageRequest request;
        request.caption = kCaption;
        request.text = "There are " + std::to_string(count) +
                       " unassociated parts.\nUnassociated part information will not be exported.\n\nContinue export?";
        request.buttons = MsgButtons::YesNo;
        request.icon = MsgIcon::Question;
        request.showCheckBox = true;
        request.checkState = shiftOnly;
        const MessageReply reply = ShowMessage(request);
        checked = reply.checkState;
        go = reply.answer == IdYes;
        settings.PutInt(kSection, "Unassociated Parts Shift Only", checked ? 1 : 0);
        settings.PutInt(kSection, "Ignore Unassociated Parts", go ? 1 : 0);
    }
    if (!go) {
        std::string line = "User abort of export ODB++ due to unassociated parts.";
        if (checked)
            line += " (Use <Shift> key to re-enable export dialog.)";
        AddLogLine(line, 0);
    }
    return go;
}

bool AskYesNo(const std::string& text)
{
    return ShowMessage(36, "Confirm", text) == IdYes;
}

}  // namespace

bool ShowOdbChoiceBox(CExportODBDialog& dialog)
{
    MessageRequest request;
    request.caption = CExportODBDialog::kCaption;
    request.text = "Export EDA Data";
    request.buttons = MsgButtons::Custom;
    request.customButtons = {CExportODBDialog::kYes, CExportODBDialog::kGraphicsOnly, "Cancel"};
    request.defaultAnswer = dialog.radio == 0 ? YesToAllYes : YesToAllAll;
    const int answer = ShowMessage(request).answer;
    if (answer != YesToAllYes && answer != YesToAllAll)
        return false;
    dialog.radio = answer == YesToAllYes ? 0 : 1;
    return true;
}

namespace {

std::string UserName()
{
    for (const char* name : {"USER", "LOGNAME", "USERNAME"})
        if (const char* v = std::getenv(name); v && *v)
            return std::string(v).substr(0, 64);
    return {};
}

}  // namespace

CExportODBDialog::CExportODBDialog()
{
    const int stored = AppSettings().GetInt(kSection, "Export Graphics Only", 1);
    radio = stored == 0 ? 0 : 1;
}

void CExportODBDialog::OnOK() { AppSettings().PutInt(kSection, "Export Graphics Only", radio); }

std::string OdbJobNameOfDesign(const std::string& designPath)
{
    return fs::path(ToDiskPath(designPath)).stem().string();
}

bool AskOdbExport(const CLayerTable& design, const std::string& designPath, const tagODBEXPORTVIEWS& views,
                  std::string& folder, CODBExportOptions& options)
{
    if (!AcceptUnassociatedParts(design))
        return false;
    CSettingsFile& settings = AppSettings();
    std::string start = settings.GetString("Paths", "Export ODB");
    if (start.empty())
        start = FolderOf(ToDiskPath(designPath));
    if (settings.GetInt("Paths", "Track Design", 0) != 0 || start.empty())
        start = CurrentFolder();
    if (!views.browseFolder)
        return false;
    const std::optional<std::string> chosen = views.browseFolder("Select Export ODB++ Job Folder", start);
    if (!chosen || chosen->empty())
        return false;
    settings.PutString("Paths", "Export ODB", *chosen);

    std::string jobName = OdbJobNameOfDesign(designPath);
    if (jobName.empty())
        jobName = "job";
    const std::string reserved = OdbReservedChars(settings.GetString(kSection, "UnixReservedChars"));
    if (HasOdbReservedChars(jobName, reserved) &&
        AskYesNo("Characters that may be illegal in file names\non some Unix systems were found in the job name.\n"
                 "These may cause problems in other software tools.\n\nReplace the illegal characters with '_' ?"))
        jobName = CleanOdbJobName(jobName, reserved);

    const std::string jobFolder = OdbJobFolder(*chosen, jobName);
    // Asked once: any answer but Yes cancels.
    if (FolderExists(jobFolder) && !AskYesNo("Overwrite contents of existing folder \"" + jobFolder + "\"?"))
        return false;

    CExportODBDialog dialog;
    const bool ok = views.showDialog ? views.showDialog(dialog) : ShowOdbChoiceBox(dialog);
    if (!ok)
        return false;
    dialog.OnOK();

    folder = *chosen;
    options = OdbExportSettings(jobName);
    options.eda = dialog.ExportEda();
    return true;
}

CODBExportOptions OdbExportSettings(const std::string& jobName)
{
    CSettingsFile& settings = AppSettings();
    CODBExportOptions options;
    options.jobName = jobName;
    options.eda = settings.GetInt(kSection, "Export Graphics Only", 1) == 0;
    options.exportMisc = settings.GetInt(kSection, "Export Misc", 1) != 0;
    options.version = settings.GetString(kSection, "Export Version", "7.0").substr(0, 64);
    options.saveUser = UserName();
    options.saveApp = "Pradelix";
    const std::string font = JoinPath(ApplicationFolder(), "ODBFont.dat");
    if (FileExists(font))
        options.fontFile = font;
    return options;
}

namespace {

class COdbFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "ODB++"; }
    // A job is a folder.
    std::vector<std::string> Extensions() const override { return {}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        const CODBExportOptions* given = FormatRecord<CODBExportOptions>(request.options);
        CODBExportOptions options;
        if (given) {
            options = *given;
        } else {
            const std::string jobName = OdbJobNameOfDesign(GetDesignEnv().DesignName);
            options = OdbExportSettings(jobName.empty() ? "job" : jobName);
        }
        AddTimedLogLine("Begin Export ODB++ Job \"" + OdbJobFolder(request.path, options.jobName) + "\"",
                        LOG_INFORMATION);
        ShowPrompt("Export ODB++");
        CODBExporter exporter(options);
        const bool written = exporter.Run(design, request.path);
        ShowPrompt("");
        AddTimedLogLine("End Export ODB++", LOG_INFORMATION);
        return written;
    }
};

}  // namespace

bool RunOdbExportCommand(const CLayerTable& design, const std::string& designPath, const tagODBEXPORTVIEWS& views)
{
    std::string folder;
    CODBExportOptions options;
    if (!AskOdbExport(design, designPath, views, folder, options))
        return false;
    const TFormatOptions<CODBExportOptions> own(options);
    WriteRequest request;
    request.path = folder;
    request.options = &own;
    request.interactive = true;
    return MakeOdbFormatWriter()->Write(design, request);
}

std::unique_ptr<IFormatWriter> MakeOdbFormatWriter() { return std::make_unique<COdbFormatWriter>(); }
