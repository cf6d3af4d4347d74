// The ODB++(X) writer as the format registry sees it: the busy state, the prompt line and Escape
// for the length of the write, a failure shown and logged (a user abort logged only).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "io/odbx/write/OdbxExporter.h"
#include "platform/UiPort.h"

namespace {

// Runs inside the handler in Write, where the guard object is still alive, so the message box
// opens before the busy state and prompt are taken back.
void ReportFailure(const CCommandAbortException& e)
{
    const std::string text = e.GetReason();
    // An exception without a reason text ends here, with neither a message box nor a log line.
    if (text.empty())
        return;
    if (!e.IsUserAbort())
        ShowMessage(MsgOk | (e.GetMsgIcon() == MSGICON_EXCLAMATION ? MsgIconWarning : MsgIconError), e.GetTitle(), text);
    AddLogLine(text, e.GetLogType());
}

class COdbxFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "ODB++(X)"; }
    std::vector<std::string> Extensions() const override { return {"xml"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        SetPrompt("Export ODB++(X)", "Writing...");
        SetBusy(true, false);
        // The destructor undoes the busy state, the prompt and the abort check on each way out of
        // Write, including an exception the handler below does not take.
        struct Done {
            ~Done()
            {
                EndAbortCheck();
                SetBusy(false, false);
                SetPrompt(nullptr, nullptr);
            }
        } done;
        BeginAbortCheck(true);
        // Only CCommandAbortException turns into a false result; another exception type passes on
        // to the caller.
        try {
            CODBXExporter exporter(design);
            exporter.SetTitle(GetDesignEnv().DesignName);
            // The request supplies the path alone: the design decides whether nets are written,
            // and compact stays off.
            exporter.Run(request.path, OdbxDesignHasNets(design), false);
            return true;
        } catch (const CCommandAbortException& e) {
            ReportFailure(e);
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeOdbxFormatWriter() { return std::make_unique<COdbxFormatWriter>(); }
