#include "assembly/identify/PackageIdRun.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/identify/PackageDefs.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

constexpr const char* kPkgRunTitle = "Package Identification";
constexpr const char* kPkgPromptCommand = "Package Definition Part Identification";

bool PkgMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// A run's abort that the user asked for is only logged; any other carries its own box.
void PkgReportAbort(const CCommandAbortException& e)
{
    const std::string text = e.GetReason();
    if (text.empty())
        return;
    if (!e.IsUserAbort() && text != kPackageIdCanceled)
        ShowMessage(e.GetMsgIcon(), e.GetTitle(), text);
    AddLogLine(text, e.GetLogType());
}

}  // namespace

int RunPackageDefinitions(PackageDefinitionSet& set, CPackageSearch& search, std::vector<const CPackageDef*>& twoPin)
{
    SetPrompt(kPkgPromptCommand, "preparing package definitions...");
    SortPackageDefinitions(set);
    const PackageSearchSettings& settings = search.Settings();
    const int total = static_cast<int>(set.defs.size());
    int k = 0;
    for (const auto& def : set.defs) {
        if (settings.twoPinCheck && def->GetConfiguration() == kPkg2Pin) {
            twoPin.push_back(def.get());
        } else {
            ++k;
            char text[96];
            std::snprintf(text, sizeof text, "processing %d of %d packages", k, total);
            SetPrompt(kPkgPromptCommand, text);
            if (settings.top)
                IdentifyPackage(*def, *settings.top, search);
            if (settings.bottom)
                IdentifyPackage(*def, *settings.bottom, search);
        }
        CheckAbort(true);
    }
    return k;
}

std::optional<PackageIdResult> IdentifyPartsByPackageDefinitions(CLayerTable& design, const PackageIdPorts& ports,
                                                                 const std::string& path)
{
    PackageDefinitionSet set;
    SetPrompt(kPkgPromptCommand, "reading...");
    if (!ReadPackageDefinitionFile(set, path.empty() ? PackageDefinitionFilePath() : path)) {
        SetPrompt(nullptr, nullptr);
        return std::nullopt;
    }
    SetPrompt(kPkgPromptCommand, "dialog...");
    CPartIdDlg& settings = LastPartIdSettings();
    if (!PkgMacroRunning() && ports.dialog && !ports.dialog(set, settings)) {
        SetPrompt(nullptr, nullptr);
        return std::nullopt;
    }
    PackageIdResult result;
    if (!settings.Validate()) {
        SetPrompt(nullptr, nullptr);
        return std::nullopt;
    }
    PackageSearchSettings searchSettings;
    searchSettings.tolerance = settings.tolerance;
    searchSettings.doNotPrompt = settings.doNotPrompt;
    searchSettings.twoPinCheck = settings.twoPinCheck;
    searchSettings.top = settings.topLayers ? design.FindLayerByType(LT_TOP) : nullptr;
    searchSettings.bottom = settings.bottomLayers ? design.FindLayerByType(LT_BOTTOM) : nullptr;
    CAnalysisErrorList errors;
    errors.name = StringId("Package Identification Part Errors");
    errors.startTime = std::time(nullptr);
    CPackageSearch search(design, searchSettings, &errors);
    search.ask = ports.ask;
    search.footprintInfo = ports.footprintInfo;
    search.selectDevice = ports.selectDevice;
    RememberPartCount(design);
    BeginAbortCheck(true);
    try {
        if (BuildPackageDefinitions(set, settings.tolerance)) {
            std::vector<const CPackageDef*> twoPin;
            result.searched = RunPackageDefinitions(set, search, twoPin);
        }
    } catch (const CMallocException& e) {
        result.stoppedEarly = true;
        ReportError(e.GetReason(), -2);
        AddLogLine(e.GetReason(), LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        result.stoppedEarly = true;
        PkgReportAbort(e);
    } catch (const std::bad_alloc&) {
        result.stoppedEarly = true;
        ReportError(CMallocException().GetReason(), -2);
        AddLogLine(CMallocException().GetReason(), LOG_ERROR);
    } catch (...) {
        result.stoppedEarly = true;
        AddLogLine("Package Identification: Unknown exception failure.", LOG_ERROR);
        if (!PkgMacroRunning())
            ShowMessage(MSGICON_STOP, kPkgRunTitle, "Unknown exception failure.");
    }
    EndAbortCheck();
    result.definitions = static_cast<int>(set.defs.size());
    result.summary = FinishPartIdentification(design, kPkgRunTitle, result.stoppedEarly, &errors);
    result.summary.cancelled = result.stoppedEarly;
    return result;
}
