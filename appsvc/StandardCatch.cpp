/*
 * Sorts the exception in flight by type, by rethrowing it inside a new try block, and logs and
 * shows it where its kind calls for that. RunWithStandardCatch wraps the work and hands any
 * exception to ReportOperationException, whose handlers are tried from top to bottom.
 */
#include "appsvc/StandardCatch.h"

#include <exception>
#include <new>
#include <string>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kMemoryFailure = "Memory allocation failure.";

unsigned StyleFor(unsigned icon) { return MsgOk | (icon & MsgIconMask); }

void ReportMemory()
{
    AddLogLine(kMemoryFailure, LOG_ERROR);
    ShowMessage(MsgOk | MsgIconError, "Error", kMemoryFailure);
}

}  // namespace

void ReportOperationException(const char* operationName)
{
    try {
        // Needs an exception that is being handled; without one a bare throw ends the program
        // through std::terminate.
        throw;
    } catch (const CMallocException&) {
        ReportMemory();
    } catch (const std::bad_alloc&) {
        ReportMemory();
    } catch (const CCommandAbortException& e) {
        if (e.IsUserAbort())
            return;
        if (*e.GetReason() != '\0')
            AddLogLine(e.GetReason(), e.GetLogType());
        ShowMessage(StyleFor(e.GetMsgIcon()), e.GetTitle(), e.GetReason());
    } catch (const CMacroErrorException&) {
        throw;
    } catch (const CZandroException& e) {
        AddLogLine(e.GetReason(), e.GetLogType());
        ShowMessage(StyleFor(e.GetMsgIcon()), e.GetTitle(), e.GetReason());
    } catch (...) {
        std::string text =
            std::string("Unknown exception failure during ") + (operationName ? operationName : "") + ".";
        AddLogLine(text, LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", text);
    }
}

bool RunWithStandardCatch(const char* operationName, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (...) {
        // A macro error leaves this call as an exception, so the caller then gets neither true nor
        // false.
        ReportOperationException(operationName);
        return false;
    }
}
