// PARTIDBYLIB: RUN2PIN, USESILKSCREEN, TOLERANCE (inches) and REPORTUNIDENTIFIEDPADS fill the run
// settings, GO identifies the parts of the footprint library on both sides. A macro has nobody to
// answer the component question, so the run makes every part it finds. PARTIDBYPACKAGE takes the
// same lines; its GO identifies the parts of the package definitions file instead. FOOTPRINTID
// identifies the pads inside a window as one part and finds its other instances.
#include <cmath>
#include <string>
#include <string_view>

#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PackageIdRun.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/SelectFootprint.h"
#include "core/TPt.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/CoordinateList.h"
#include "macro/MacroBodies.h"
#include "macro/MacroSelectFilter.h"

namespace partidbodies {
namespace {

constexpr int kPartIdByLibBlock = 0xB01D;
constexpr int kPartIdByPackageBlock = 0xB01E;

struct Request {
    CPartIdDlg settings;
};

Request& Pending()
{
    static CSessionValue<Request> request(SessionTier::Commands, "macro.partIdRequest");
    return *request;
}

bool OpenByLibrary(const tagMACKEYWORD&, std::string_view)
{
    Pending() = Request{};
    Pending().settings.doNotPrompt = true;
    return true;
}

bool Run2Pin(const tagMACKEYWORD&, std::string_view args)
{
    Pending().settings.twoPinCheck = FirstMacroSetting(args, 1).truth;
    return true;
}

bool UseSilk(const tagMACKEYWORD&, std::string_view args)
{
    Pending().settings.silkCheck = FirstMacroSetting(args, 1).truth;
    return true;
}

bool Tolerance(const tagMACKEYWORD& k, std::string_view args)
{
    const double inches = FirstMacroSetting(args, 1).number;
    if (!std::isfinite(inches) || inches < 0) {
        MacroError(kMacroSyntax, std::string(k.keyword) + ": Invalid value, 0 or more inches");
        return true;
    }
    Pending().settings.tolerance = ToDbUnits(inches, false, 0);
    return true;
}

bool ReportPads(const tagMACKEYWORD&, std::string_view args)
{
    Pending().settings.reportUnidentifiedPads = FirstMacroSetting(args, 1).truth;
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    CLayerTable* design = GetLayerTable();
    if (!design) {
        AddLogLine("PARTIDBYLIB: no design is open.", LOG_ERROR);
        return true;
    }
    Pending().settings.silkCheck = Pending().settings.silkCheck && Pending().settings.twoPinCheck;
    LastPartIdSettings() = Pending().settings;
    // No dialog picks footprints here: the macro's run takes the whole library (a library just
    // loaded has none selected).
    for (const auto& fp : GetFootPrintLibrary(*design).footprints)
        if (fp)
            fp->selected = 1;
    const PartIdSummary summary = IdentifyPartsFromLibrary(*design, Pending().settings);
    SetMacroStatus(summary.failed ? 0 : 1);
    return true;
}

// FOOTPRINTID x1, y1, x2, y2 (inches): the pads in the window become a part and its instances.
bool FootprintId(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    int v[4];
    if (!ReadMacroFourValues(args, v)) {
        AddLogLine("FOOTPRINTID: a window needs four values (x1, y1, x2, y2); nothing is identified.", LOG_WARNING);
        return true;
    }
    CLayerTable* design = GetLayerTable();
    if (!design) {
        AddLogLine("FOOTPRINTID: no design is open.", LOG_ERROR);
        return true;
    }
    // The window takes what the command's select filter would: flashes of the one layer it shows.
    // Without the shell's filter the top copper is tried, then the bottom.
    const TPt<int> first(v[0], v[1]), second(v[2], v[3]);
    IMacroSelectFilter* filter = MacroSelectFilter();
    const FromPinsResult result =
        filter ? IdentifyPartAtPointMacro(*design, first, second,
                                          filter->SetUpFilter(MacroPickFilter::FootprintIdentification))
               : IdentifyPartAtPointMacro(*design, first, second);
    SetMacroStatus(result.partMade && !result.failed ? 1 : 0);
    return true;
}

bool GoByPackage(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    CLayerTable* design = GetLayerTable();
    if (!design) {
        AddLogLine("PARTIDBYPACKAGE: no design is open.", LOG_ERROR);
        return true;
    }
    Pending().settings.silkCheck = Pending().settings.silkCheck && Pending().settings.twoPinCheck;
    // No window: the drill layer it would open with.
    Pending().settings.drillLayer = DefaultPartIdDrillLayer(*design);
    LastPartIdSettings() = Pending().settings;
    const auto result = IdentifyPartsByPackageDefinitions(*design, PackageIdPorts{});
    SetMacroStatus(result && !result->stoppedEarly ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace partidbodies

void RegisterPartIdBodies()
{
    using namespace partidbodies;  // names prefixed: unity batches share scopes
    AddMacroBody("PARTIDBYLIB", OpenByLibrary);
    AddMacroBody("FOOTPRINTID", FootprintId);
    AddBlockBody(kPartIdByLibBlock, "RUN2PIN", Run2Pin);
    AddBlockBody(kPartIdByLibBlock, "USESILKSCREEN", UseSilk);
    AddBlockBody(kPartIdByLibBlock, "TOLERANCE", Tolerance);
    AddBlockBody(kPartIdByLibBlock, "REPORTUNIDENTIFIEDPADS", ReportPads);
    AddBlockBody(kPartIdByLibBlock, "GO", Go);
    AddMacroBody("PARTIDBYPACKAGE", OpenByLibrary);
    AddBlockBody(kPartIdByPackageBlock, "RUN2PIN", Run2Pin);
    AddBlockBody(kPartIdByPackageBlock, "USESILKSCREEN", UseSilk);
    AddBlockBody(kPartIdByPackageBlock, "TOLERANCE", Tolerance);
    AddBlockBody(kPartIdByPackageBlock, "REPORTUNIDENTIFIEDPADS", ReportPads);
    AddBlockBody(kPartIdByPackageBlock, "GO", GoByPackage);
}
