/*
 * Turns an exception caught during a drawn-text run into messages and log lines, and brackets the
 * run's abort checking with a scope object.
 */
#include "fab/drawn/DrawnTextFailures.h"

#include <string>

#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "platform/UiPort.h"

void ReportDrawnTextFailure(std::exception_ptr failure)
{
    try {
        // Rethrowing inside the try lets the catch clauses sort the failure by type; the pointer
        // must hold an exception, since rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        const std::string text = e.GetReason();
        if (e.IsUserAbort())
            ClearAbort();
        else if (!text.empty())
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), text);
        // A user abort that carries a reason is still logged here, although it shows no box.
        if (!text.empty())
            AddLogLine(text, e.GetLogType());
    } catch (...) {
        const char* text = "Unknown exception failure during Draw to Text Conversion.";
        AddLogLine(text, LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", text);
    }
}

CDrawnTextAbortScope::CDrawnTextAbortScope() { BeginAbortCheck(true); }

CDrawnTextAbortScope::~CDrawnTextAbortScope() { EndAbortCheck(); }
