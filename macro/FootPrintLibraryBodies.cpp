// LOADFOOTPRINTLIBRARY: NAME, MERGE, FOOTPRINT_CONFLICTS and DEVICE_CONFLICTS fill the request, GO
// loads the file into the design's library without questions. SAVEFOOTPRINTLIBRARY "<file>" writes
// the library whole or not at all. Paths are used as written: the file system tells case apart.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace footprintlibrarybodies {
namespace {

// Collects the settings of a load block line by line in one session-held request, then acts on
// them when GO runs. The opening keyword resets that request, each setting line changes one
// member, and GO reads the file into a separate library before it touches the design's own. Saving
// stands apart and uses none of this state. Both GO and the save set the macro status to 0 first
// and to 1 only at the end, so an early return reports failure.
constexpr int kLoadFootPrintLibraryBlock = 0xB01F;

// The initial values are what GO uses for a setting the block leaves out: merge into the present
// library and overwrite on conflict. The path has no usable default and stays empty without a NAME
// line.
struct LoadRequest {
    std::string path;
    bool merge = true;
    bool overwrite = true;
    int deviceMode = DEVICE_OVERWRITE_EXISTING;
};

LoadRequest& Request()
{
    // The static is only the handle; the request it yields lives in the session under this key, so
    // the block's separate keyword calls all see the same values.
    static CSessionValue<LoadRequest> request(SessionTier::Commands, "macro.loadFootPrintLibrary");
    return *request;
}

bool FplOpen(const tagMACKEYWORD&, std::string_view)
{
    // Starts from the defaults again, so that settings from an earlier block do not carry over
    // into this one.
    Request() = LoadRequest{};
    return true;
}

bool FplName(const tagMACKEYWORD&, std::string_view args)
{
    Request().path = FirstMacroSetting(args, 1).text;
    return true;
}

bool FplMerge(const tagMACKEYWORD&, std::string_view args)
{
    Request().merge = FirstMacroSetting(args, 1).truth;
    return true;
}

// A whole number in 0..highest, else the macro stops.
int Choice(const tagMACKEYWORD& k, std::string_view args, int highest)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    const double v = s.number;
    // A missing value, a fraction such as 0.5 and a non-finite number are all refused. The range
    // test comes before the cast, so the cast to int cannot overflow.
    if (!s.given || !std::isfinite(v) || v < 0 || v > highest || v != std::floor(v)) {
        MacroError(kMacroSyntax, std::string(k.keyword) + ": Invalid value, 0 to " + std::to_string(highest));
        // Callers take -1 as "leave the request as it is".
        return -1;
    }
    return static_cast<int>(v);
}

bool FplFootPrintConflicts(const tagMACKEYWORD& k, std::string_view args)
{
    // The number is a choice, not a truth value: 0 means overwrite and 1 means keep, so the flag
    // is the inverse of what is written.
    const int v = Choice(k, args, 1);
    if (v >= 0)
        Request().overwrite = v == 0;
    return true;
}

bool FplDeviceConflicts(const tagMACKEYWORD& k, std::string_view args)
{
    const int v = Choice(k, args, kDeviceConflictModeMax);
    if (v >= 0)
        Request().deviceMode = v;
    return true;
}

bool FplGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    CLayerTable* design = GetLayerTable();
    if (!design) {
        AddLogLine("LOADFOOTPRINTLIBRARY: no design is open.", LOG_ERROR);
        return true;
    }
    const LoadRequest& r = Request();
    CFootPrintLibrary& library = GetFootPrintLibrary(*design);
    // A library of its own takes the file's contents, so a failed read returns with the design's
    // library unchanged.
    CFootPrintLibrary incoming(design);
    FootPrintFileVersion version;
    std::string error;
    if (!LoadFootPrintLibraryFile(incoming, r.path, version, error)) {
        AddLogLine("LOADFOOTPRINTLIBRARY: " + error, LOG_ERROR);
        return true;
    }
    // Clearing must wait until the file has been read; done earlier, an unreadable file would cost
    // the design its part blocks and footprints. The merge below then fills an empty library.
    if (!r.merge) {
        design->DeleteAllPartBlocks();
        library.Clear();
    }
    // Must precede the merge, so that marks left by an earlier load are not mixed with those of
    // this one.
    library.ClearMergedFlags();
    const bool ok = MergeFootPrintLibrary(library, incoming, r.overwrite, r.deviceMode, error);
    // The navigator's part and footprint branches show the library as it is now.
    ReloadNavigator();
    // Reached after a failed merge too, which is why the result is tested here and the navigator
    // is reloaded either way.
    SetMacroStatus(ok ? 1 : 0);
    return true;
}

bool FplSave(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    if (ParseMacroArguments(list, args) != 1)
        MacroError(kMacroSyntax);
    CLayerTable* design = GetLayerTable();
    if (!design) {
        AddLogLine("SAVEFOOTPRINTLIBRARY: no design is open.", LOG_ERROR);
        return true;
    }
    const std::string& path = list.params[0].value;
    std::string error;
    if (!WriteFootPrintLibraryFile(GetFootPrintLibrary(*design), path, &error)) {
        // The old file stays as it was.
        AddLogLine("SAVEFOOTPRINTLIBRARY: " + path + " was not written: " + error, LOG_ERROR);
        return true;
    }
    SetMacroStatus(1);
    return true;
}

}  // namespace
}  // namespace footprintlibrarybodies

void RegisterFootPrintLibraryBodies()
{
    using namespace footprintlibrarybodies;  // names prefixed: unity batches share scopes
    AddMacroBody("LOADFOOTPRINTLIBRARY", FplOpen);
    AddBlockBody(kLoadFootPrintLibraryBlock, "NAME", FplName);
    AddBlockBody(kLoadFootPrintLibraryBlock, "MERGE", FplMerge);
    AddBlockBody(kLoadFootPrintLibraryBlock, "FOOTPRINT_CONFLICTS", FplFootPrintConflicts);
    AddBlockBody(kLoadFootPrintLibraryBlock, "DEVICE_CONFLICTS", FplDeviceConflicts);
    AddBlockBody(kLoadFootPrintLibraryBlock, "GO", FplGo);
    AddMacroBody("SAVEFOOTPRINTLIBRARY", FplSave);
}
