// What the DFF check runs share inside the library: the catch of a check and the runs by family.
#pragma once

#include <new>
#include <string>
#include <strings.h>

#include "analysis/dff/DffChecks.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/PolyListItems.h"

// Runs a check's work with abort checking begun; each failure is reported in the check's own
// words (the unknown one with the text given), the polygon cache cleared, and false answered.
template <class Work>
bool GuardedDffStep(Work work, const char* unknownText, bool beginAbort = true)
{
    if (beginAbort)
        BeginAbortCheck(true);
    bool ok = false;
    try {
        ok = work();
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (const CCommandAbortException& e) {
        if (e.GetReason()[0]) {
            if (strncasecmp(e.GetReason(), "User Abort", 10) != 0)
                ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
            AddLogLine(e.GetReason(), e.GetLogType());
        }
    } catch (const CMacroErrorException&) {
        // A macro's own error ends the macro, which reports it.
        ClearLayerPolyCache();
        if (beginAbort)
            EndAbortCheck();
        throw;
    } catch (...) {
        AddLogLine(unknownText, LOG_ERROR);
        ShowMessage(MSGICON_STOP, "Error", unknownText);
    }
    if (!ok)
        ClearLayerPolyCache();
    if (beginAbort)
        EndAbortCheck();
    return ok;
}

// The polygon checks: acid traps (78), copper (79), resist (80) and mask slivers (81, 82), pin
// holes (87).
bool RunPolygonCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);

// The solder-bridge checks (83 top, 84 bottom) against the first mask layer of their side.
bool RunSolderBridgeCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);

// The SMD pitch (88) and spacing (89) checks of an outer layer.
bool RunSmdCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);

// The starved-thermal check (85) of a layer.
bool RunStarvedThermalCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);

// The isolated-thermal check (86) of a plane.
bool RunIsolatedThermalCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);

// The registration check (90) of a layer against the pass's drill layer.
bool RunRegistrationCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);
