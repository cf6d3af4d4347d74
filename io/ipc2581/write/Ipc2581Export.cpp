/*
 * Runs an export from start to finish and turns whatever is thrown into log lines and a false
 * result. The dialog command, the macro call and the format registry each prepare their options
 * and meet in one function, which sets up the log, prompt and busy state, runs the exporter and
 * reports failures. A single flag tells the command from the other callers and governs the abort
 * check, the message boxes and the compact form.
 */
#include "io/ipc2581/write/Ipc2581Export.h"

#include <exception>
#include <new>
#include <string>

#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "io/ipc2581/write/Export2581Dialog.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "layers/LayerTable.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Log lines, prompt and busy state around a run; the abort check for the command only.
class CExportFrame {
public:
    CExportFrame(const std::string& path, bool abortable) : m_abortable(abortable)
    {
        if (m_abortable)
            BeginAbortCheck(true);
        AddTimedLogLine("Begin Export IPC-2581 \"" + path + "\"", LOG_INFORMATION);
        SetPrompt("Export IPC-2581", ("exporting " + path).c_str());
        SetBusy(true, false);
    }
    // Undoes the constructor's state on success and failure alike. The abort check is ended only
    // if this frame began it.
    ~CExportFrame()
    {
        if (m_abortable)
            EndAbortCheck();
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
        AddTimedLogLine("End Export IPC-2581", LOG_INFORMATION);
    }
    // A copy would end the abort check and the busy state a second time.
    CExportFrame(const CExportFrame&) = delete;
    CExportFrame& operator=(const CExportFrame&) = delete;

private:
    bool m_abortable;
};

// Reports the exception being handled; boxes only for the command.
void ReportFailure(bool boxes)
{
    try {
        // Rethrows the current exception so that the clauses below can sort it by type. This works
        // only when called from inside a catch block; with no exception in flight, a bare throw
        // ends the program.
        throw;
    } catch (const CMallocException&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        if (boxes)
            ReportError("Memory allocation failure.", -2);
    } catch (const std::bad_alloc&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        if (boxes)
            ReportError("Memory allocation failure.", -2);
    } catch (const COffspringExportException& e) {
        AddLogLine(e.what(), LOG_ERROR);
        if (boxes)
            ShowMessage(MsgOk | MsgIconError, "Error", e.what());
    } catch (const CCommandAbortException& e) {
        // A user abort gets no box, since the user already knows, but its reason still reaches the
        // log below if it has one.
        if (boxes && !e.IsUserAbort()) {
            // The exception's icon codes are the message box's.
            ShowMessage(MsgOk | (e.GetMsgIcon() & MsgIconMask), e.GetTitle(), e.GetReason());
        }
        if (e.GetReason()[0] != '\0')
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (...) {
        // Other standard exceptions land here as well, so their own text is not reported. An
        // exception type that should show its reason needs a clause above.
        AddLogLine("Unknown exception failure.", LOG_ERROR);
        if (boxes)
            ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception failure.");
    }
}

}  // namespace

CIpc2581Options Ipc2581DialogOptions(const CExport2581Dlg& dialog)
{
    // Section choices are kept per mode, and only the row of the mode now selected is used. Mode()
    // must therefore be a valid index into sections.
    const auto& row = dialog.sections[static_cast<std::size_t>(dialog.Mode())];
    uint8_t flags[kIpc2581SectionCount];
    for (int i = 0; i < kIpc2581SectionCount; ++i)
        flags[i] = row[static_cast<std::size_t>(i)] ? 1 : 0;
    return CIpc2581Options::Make(dialog.metric != 0, dialog.formatVersion, dialog.ModeName(), dialog.level, flags,
                                 dialog.comment);
}

bool RunIpc2581Write(const std::string& path, const CIpc2581Options& options, const CLayerTable& design, bool command)
{
    // Declared outside the try so that it outlives the handler: failure lines are logged before
    // the "End Export" line, and boxes appear while the busy state is still on.
    CExportFrame frame(path, command);
    try {
        // Built inside the try, so a failure in construction is reported like one in the run.
        COffspringExporter exporter(options);
        // The setting is read for the command only; a macro export is never compact, whatever the
        // setting says.
        const bool compact = command && AppSettings().GetInt(kIpc2581Section, "CompressFile", 0) != 0;
        exporter.Run(path, design, design.netlistFlag != 0, compact);
        return true;
    } catch (...) {
        ReportFailure(command);
        return false;
    }
}

bool RunIpc2581Command(const std::string& path, const CExport2581Dlg& options, const CLayerTable& design)
{
    return RunIpc2581Write(path, Ipc2581DialogOptions(options), design, true);
}

bool RunIpc2581Export(const char* path, bool metric, const char* formatVersion, const char* functionMode, int level,
                      const uint8_t* sectionFlags, const char* comment)
{
    // Tested before the frame exists, so a null path leaves no log lines.
    if (!path)
        return false;
    // Null strings are replaced by "" here because a null pointer must not be turned into a
    // std::string.
    const CIpc2581Options options =
        CIpc2581Options::Make(metric, formatVersion ? formatVersion : "", functionMode ? functionMode : "", level,
                              sectionFlags, comment ? comment : "");
    // The macro call has no design parameter and writes the global one.
    return RunIpc2581Write(path, options, *GetLayerTable(), false);
}

namespace {

class CIpc2581FormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "IPC-2581"; }
    std::vector<std::string> Extensions() const override { return {"xml", "cvg"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        // Null when the request carries no options of this type; the stored ones then apply.
        // Interactive requests get the command's boxes and abort check.
        const CIpc2581Options* given = FormatRecord<CIpc2581Options>(request.options);
        return RunIpc2581Write(request.path, given ? *given : StoredIpc2581Options(), design, request.interactive);
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeIpc2581FormatWriter() { return std::make_unique<CIpc2581FormatWriter>(); }
