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
    ~CExportFrame()
    {
        if (m_abortable)
            EndAbortCheck();
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
        AddTimedLogLine("End Export IPC-2581", LOG_INFORMATION);
    }
    CExportFrame(const CExportFrame&) = delete;
    CExportFrame& operator=(const CExportFrame&) = delete;

private:
    bool m_abortable;
};

// Reports the exception being handled; boxes only for the command.
void ReportFailure(bool boxes)
{
    try {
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
        if (boxes && !e.IsUserAbort()) {
            // The exception's icon codes are the message box's.
            ShowMessage(MsgOk | (e.GetMsgIcon() & MsgIconMask), e.GetTitle(), e.GetReason());
        }
        if (e.GetReason()[0] != '\0')
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (...) {
        AddLogLine("Unknown exception failure.", LOG_ERROR);
        if (boxes)
            ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception failure.");
    }
}

}  // namespace

bool RunIpc2581Command(const std::string& path, const CExport2581Dlg& options, CLayerTable& design)
{
    CExportFrame frame(path, true);
    try {
        const int mode = options.Mode();
        const auto& row = options.sections[static_cast<std::size_t>(mode)];
        uint8_t flags[kIpc2581SectionCount];
        for (int i = 0; i < kIpc2581SectionCount; ++i)
            flags[i] = row[static_cast<std::size_t>(i)] ? 1 : 0;
        COffspringExporter exporter(options.metric != 0, options.formatVersion.c_str(), options.ModeName().c_str(),
                                    options.level, flags, options.comment);
        const bool compact = AppSettings().GetInt(kIpc2581Section, "CompressFile", 0) != 0;
        exporter.Run(path, design.netlistFlag != 0, compact);
        return true;
    } catch (...) {
        ReportFailure(true);
        return false;
    }
}

bool RunIpc2581Export(const char* path, bool metric, const char* formatVersion, const char* functionMode, int level,
                      const uint8_t* sectionFlags, const char* comment)
{
    if (!path)
        return false;
    CExportFrame frame(path, false);
    try {
        COffspringExporter exporter(metric, formatVersion, functionMode, level, sectionFlags, comment ? comment : "");
        exporter.Run(path, GetLayerTable()->netlistFlag != 0, false);
        return true;
    } catch (...) {
        ReportFailure(false);
        return false;
    }
}
