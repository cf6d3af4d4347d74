#pragma once
// File > Export > ODB++: the questions before the export (unassociated parts, reserved
// characters in the job name, an existing job folder), the options dialog's model and the run
// with its log lines. The folder browser and the dialog's window are given by the caller.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "io/FormatWriter.h"

class CLayerTable;
struct CODBExportOptions;

// Dialog 590 "Export ODB++": the radio group "Export EDA Data", Yes (0) or No (Graphics Only) (1).
class CExportODBDialog {
public:
    static constexpr const char* kCaption = "Export ODB++";
    static constexpr const char* kYes = "Yes";
    static constexpr const char* kGraphicsOnly = "No  (Graphics Only)";
    // Reads "Export Graphics Only" (anything but 0 and 1 reads as 1).
    CExportODBDialog();
    // OK: the radio index is stored back.
    void OnOK();
    bool ExportEda() const { return radio == 0; }

    int radio = 1;
};

struct tagODBEXPORTVIEWS {
    // The folder chooser: the chosen folder, nothing for Cancel.
    std::function<std::optional<std::string>(const std::string& title, const std::string& start)> browseFolder;
    // Shows the dialog; false for Cancel. Unset: a box with the two choices and Cancel.
    std::function<bool(CExportODBDialog&)> showDialog;
};

// The dialog as a box: the two choices and Cancel; false for Cancel.
bool ShowOdbChoiceBox(CExportODBDialog& dialog);

// The command's questions and dialog before the export: the chosen folder and the options; false
// when the command was cancelled (nothing written).
bool AskOdbExport(const CLayerTable& design, const std::string& designPath, const tagODBEXPORTVIEWS& views,
                  std::string& folder, CODBExportOptions& options);
// The whole command on the design whose file is designPath: the questions, then the job written by
// the format's writer. False when it was cancelled or failed (reported); true after a written job.
bool RunOdbExportCommand(const CLayerTable& design, const std::string& designPath, const tagODBEXPORTVIEWS& views);

// The options the settings hold for a job of that name (EDA data as "Export Graphics Only" says).
CODBExportOptions OdbExportSettings(const std::string& jobName);

// The writer "ODB++": the job of the request's folder (TFormatOptions<CODBExportOptions>; none:
// the settings', the job named after the design file).
std::unique_ptr<IFormatWriter> MakeOdbFormatWriter();

// The job name of a design file: its file name without folder and last extension.
std::string OdbJobNameOfDesign(const std::string& designPath);
