// The TESTPOINTS block: the fixture settings of its lines, and its GO by mode: 0 reads the test
// tool file into the design's "TestTools" table, 1 generates test points, 2 hands the line's
// points to the interactive command in progress, 3 writes the fixture files.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/testpoints/TestFixtureFiles.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netlist/testpoints/TestPointGeneration.h"

namespace testpointfixture {
namespace {

constexpr int kTestPointsBlock = 0xB048;
constexpr size_t kPathMax = 260;

// The block's own settings that no command of this build reads beside the fixture files: the
// fixture's name, the probe size and deflection, and adding by net. Kept for the run.
struct tagMACTESTPOINTS {
    std::string fixture;
    int probeSize = 0;
    int maxDeflection = 0;
    bool addByNet = false;
};

tagMACTESTPOINTS& Block()
{
    static CSessionValue<tagMACTESTPOINTS> record(SessionTier::Commands, "macro.testPoints");
    return *record;
}

tagTESTPOINTSETTINGS& Settings() { return DefaultRecords().TestPoints; }

std::string FileName(std::string_view args, const char* keyword)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    if (list.params[0].value.size() > kPathMax)
        MacroError(kMacroSyntax, std::string(keyword) + ": path too long");
    return list.params[0].value;
}

int Length(std::string_view args, const char* keyword)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int db = 0;
    if (s.isText || !std::isfinite(s.number) || !ToDbUnitsChecked(s.number, false, 0, db) || db < 0)
        MacroError(kMacroDataError, std::string("TESTPOINTS: Invalid '") + keyword + "' value");
    return db;
}

bool Fixture(const tagMACKEYWORD&, std::string_view args)
{
    Block().fixture = FileName(args, "FIXTURE");
    return true;
}

bool NetFile(const tagMACKEYWORD&, std::string_view args)
{
    Settings().NetlistFile = FileName(args, "NETFILE");
    return true;
}

bool MapFile(const tagMACKEYWORD&, std::string_view args)
{
    Settings().Top.MapFile = FileName(args, "MAPFILE");
    return true;
}

bool ToolFile(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().ToolFiles[2] = FileName(args, "TOOLFILE");
    return true;
}

bool ProbeSize(const tagMACKEYWORD&, std::string_view args)
{
    Block().probeSize = Length(args, "PROBESIZE");
    return true;
}

bool MaxDeflect(const tagMACKEYWORD&, std::string_view args)
{
    Block().maxDeflection = Length(args, "MAXDEFLECT");
    return true;
}

bool GridSize(const tagMACKEYWORD&, std::string_view args)
{
    const int db = Length(args, "GRIDSIZE");
    if (db <= 0)
        MacroError(kMacroDataError, "TESTPOINTS: Invalid 'GRIDSIZE' value");
    Settings().GridSize = db;
    return true;
}

// TPLAYER n: the test-point layer from 1; 0 none.
bool TestPointLayer(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = s.isText || !std::isfinite(s.number) ? -1 : RoundMacroValue(s.number);
    const CLayerTable* design = GetLayerTable();
    if (n != 0 && (!design || n < 1 || n > design->GetCount()))
        MacroError(kMacroDataError, "Invalid layer specified.");
    Settings().Layer = static_cast<int>(n) - 1;
    return true;
}

// ENDSONLY: test points at net ends only; ISOLATED: isolated pads get test points too.
template <std::uint32_t Bit, bool Invert>
bool Option(const tagMACKEYWORD&, std::string_view args)
{
    const bool on = FirstMacroSetting(args).truth != Invert;
    std::uint32_t& options = Settings().Options;
    options = on ? (options | Bit) : (options & ~Bit);
    return true;
}

bool AddByNet(const tagMACKEYWORD&, std::string_view args)
{
    Block().addByNet = FirstMacroSetting(args).truth;
    return true;
}

// The environment's test tool file into the design's "TestTools" table, its name kept.
bool ReadTestToolFile()
{
    CLayerTable* design = GetLayerTable();
    return ReadMacroToolFile(design ? design->GetTestTools() : nullptr, GetDesignEnv().ToolFiles[2]);
}

// GO mode[, points]: $STATUS 1 (or the number generated) when the mode's work was done.
bool Go(const tagMACKEYWORD&, std::string_view args)
{
    const size_t comma = args.find(',');
    const std::string_view first = args.substr(0, comma);
    const std::string_view rest = comma == std::string_view::npos ? std::string_view() : args.substr(comma + 1);
    if (first.find_first_not_of(" \t") == std::string_view::npos)
        MacroError(kMacroSyntax, "TESTPOINTS: Invalid 'GO' value");
    const double value = EvaluateMacroExpression(first);
    const std::int64_t mode = std::isfinite(value) && std::fabs(value) < INT_MAX ? RoundMacroValue(value) : -1;
    switch (mode) {
    case 0:
        SetMacroStatus(ReadTestToolFile() ? 1 : 0);
        break;
    case 1: {
        CLayerTable* design = GetLayerTable();
        const int n = design ? GenerateTestPoints(*design) : -1;
        SetMacroStatus(n > 0 ? n : 0);
        break;
    }
    case 2:
        // No command is started: the points go to the one in progress, if any.
        if (rest.find_first_not_of(" \t") != std::string_view::npos)
            MacroShell().FeedInteractiveCommand(ParseMacroCoordinates(rest));
        break;
    case 3:
        SetMacroStatus(WriteMacroFixtureFiles() ? 1 : 0);
        break;
    default:
        MacroError(kMacroSyntax, "TESTPOINTS: Invalid 'GO' value");
    }
    return true;
}

bool Open(const tagMACKEYWORD&, std::string_view) { return true; }

}  // namespace
}  // namespace testpointfixture

void RegisterTestPointFixtureBodies()
{
    using namespace testpointfixture;
    AddMacroBody("TESTPOINTS", Open);
    AddBlockBody(kTestPointsBlock, "FIXTURE", Fixture);
    AddBlockBody(kTestPointsBlock, "NETFILE", NetFile);
    AddBlockBody(kTestPointsBlock, "MAPFILE", MapFile);
    AddBlockBody(kTestPointsBlock, "TOOLFILE", ToolFile);
    AddBlockBody(kTestPointsBlock, "PROBESIZE", ProbeSize);
    AddBlockBody(kTestPointsBlock, "MAXDEFLECT", MaxDeflect);
    AddBlockBody(kTestPointsBlock, "GRIDSIZE", GridSize);
    AddBlockBody(kTestPointsBlock, "TPLAYER", TestPointLayer);
    AddBlockBody(kTestPointsBlock, "ENDSONLY", Option<kTestPointEnds, false>);
    AddBlockBody(kTestPointsBlock, "ISOLATED", Option<kTestPointExcludeIsolated, true>);
    AddBlockBody(kTestPointsBlock, "ADDBYNET", AddByNet);
    AddBlockBody(kTestPointsBlock, "GO", Go);
}
