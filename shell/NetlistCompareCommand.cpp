#include "shell/NetlistCompareCommand.h"

#include <optional>
#include <string>
#include <utility>

#include "appsvc/CommandSettings.h"
#include "layers/LayerTable.h"
#include "netlist/NetFollowUps.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NetlistCompareDialog.h"
#include "netlist/external/NetlistCompareRun.h"
#include "macro/MacroRecorder.h"
#include "netlist/testpoints/ExtNetTestPoints.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netlist/testpoints/TestPointGeneration.h"
#include "netlist/testpoints/TestPointSnap.h"
#include "netlist/testpoints/FixtureSaveDialog.h"
#include "netlist/testpoints/TestFixtureFiles.h"
#include "io/gerber/FileFormat.h"
#include "appsvc/Env.h"
#include "shell/Dispatcher.h"
#include "appsvc/PromptLine.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {
// The macro keywords the test-point commands record.
constexpr int kKeywordTestPointSetup = 0xB049;
constexpr int kKeywordTestPointProbeSetup = 0xB04A;
constexpr int kKeywordTestPointProbeTable = 0xB04B;
constexpr int kKeywordTestPointGeneration = 0xB04C;
constexpr int kKeywordTestPointsFromExtNets = 0xB04D;
constexpr int kKeywordTestPointSnap = 0x1091;
constexpr int kKeywordTestPointSaveFixture = 0xB050;

constexpr int kKeywordNetlistCompare = 0xB03C;

// The compare's choices as a NETLISTCOMPARE block, so that a replay runs the same checks.
void RecordNetlistCompare(const tagNLCSETTINGS& n)
{
    if (!IsMacroRecordingActive())
        return;
    const auto yesNo = [](bool on) { return std::string(on ? "$$YES" : "$$NO"); };
    const auto layer = [](int number) { return std::to_string(number >= 0 ? number + 1 : 0); };
    RecordMacroGoBlock(kKeywordNetlistCompare, {{"Shorts", yesNo(n.Shorts), false},
                                                {"Opens", yesNo(n.Opens), false},
                                                {"NoCopper", yesNo(n.NoCopper), false},
                                                {"NoExternalNet", yesNo(n.NoExternalNets), false},
                                                {"PadSizeDiff", yesNo(n.PadSizeDifference), false},
                                                {"AssignNetNames", yesNo(n.AssignNetNames), false},
                                                {"AssignUserData", yesNo(n.AssignUserData), false},
                                                {"AddTP", yesNo(n.AddTestPoints), false},
                                                {"TopLayer", layer(n.TopLayer), false},
                                                {"BotLayer", layer(n.BottomLayer), false}});
}

void RecordSettingsBlock(int keyword)
{
    RecordMacroCommand(keyword);
    EndMacroRecordCommand();
}
}  // namespace

void RecordTestSetup() { RecordSettingsBlock(kKeywordTestPointSetup); }
void RecordProbeSetup() { RecordSettingsBlock(kKeywordTestPointProbeSetup); }
void RecordProbeTable() { RecordSettingsBlock(kKeywordTestPointProbeTable); }

bool NetlistCompareCommand()
{
    CExternalNets* nets = GetExternalNets();
    if (!nets) {
        // The run words the warning and logs it.
        RunNetlistCompare();
        return false;
    }
    bool run = false;
    {
        std::optional<std::pair<int, int>> proposal;
        int top = -1, bottom = -1;
        if (CLayerTable* design = GetLayerTable(); design && ChooseExtNetTestLayers(*design, top, bottom))
            proposal = std::make_pair(top, bottom);
        CNetlistCompareDialog dialog(CommandSettingsRecords().NetlistCompare, GetLayerTable(), proposal,
                                     nets->HasAccessData());
        IWindowDialogs* dialogs = WindowDialogs();
        run = dialogs && dialogs->ShowNetlistCompare(dialog);
    }
    if (!run)
        return false;
    if (IsRecordingOnly()) {
        RecordNetlistCompare(CommandSettingsRecords().NetlistCompare);
        return true;
    }
    tagNLCAPPLIED applied;
    RunNetlistCompare(&applied);
    // Recorded after the run: an assignment the user refused (it cannot be undone) is not made by
    // the replay either, which asks nothing.
    tagNLCSETTINGS done = CommandSettingsRecords().NetlistCompare;
    done.AssignNetNames = applied.netNames;
    done.AssignUserData = applied.userData;
    RecordNetlistCompare(done);
    return true;
}

bool TestPointsFromExtNetsCommand()
{
    bool ok = false;
    {
        CTPFromExtNetsDialog dialog(CommandSettingsRecords().NetlistCompare, GetLayerTable());
        IWindowDialogs* dialogs = WindowDialogs();
        ok = dialogs && dialogs->ShowTestPointsFromExtNets(dialog);
    }
    if (!ok)
        return false;
    // With its GO, so that a replay creates them again.
    RecordMacroCommand(kKeywordTestPointsFromExtNets);
    CloseMacroRecordCommand(true);
    if (IsRecordingOnly())
        return true;
    SetCurrentCommand(kCmdToolsTestPointFromExtNets);
    SetPrompt(nullptr, "Test Points");
    CreateTestPointsFromExtNets(kCmdToolsTestPointFromExtNets);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    return true;
}

bool TestPointSetupCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    {
        CTestSetupDialog dialog(*design, CurrentTestPointSettings());
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowTestSetup(dialog))
            return false;
    }
    RecordTestSetup();
    return true;
}

bool TestPointGenerateCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    {
        CTPGenerateDlg dialog(*design, CurrentTestPointSettings());
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowTestPointGenerate(dialog))
            return false;
    }
    RecordMacroCommand(kKeywordTestPointGeneration);
    CloseMacroRecordCommand(true);
    if (!IsRecordingOnly())
        GenerateTestPoints(*design);
    return true;
}

bool TestPointSnapCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || IsRecordingOnly())
        return false;
    RecordMacroCommand(kKeywordTestPointSnap);
    EndMacroRecordCommand();
    return SnapTestPointsToGrid(*design);
}

bool TestPointSaveCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    if (!CheckGeneratedLayers(*design, settings, IsRecordingOnly(), true))
        return false;
    {
        CFixtureSaveDialog dialog(settings, GetDesignEnv().DesignName);
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowFixtureSave(dialog))
            return false;
    }
    RecordMacroCommand(kKeywordTestPointSaveFixture);
    CloseMacroRecordCommand(true);
    if (IsRecordingOnly())
        return true;
    SetCurrentCommand(kCmdToolsTestPointSave);
    const tagFILEFORMAT& f = EnvFormats().Output(kFormatKindDrill);
    tagFIXTURENCFORMAT format;
    format.metric = f.metric != 0;
    format.integerDigits = f.integerDigits;
    format.decimalDigits = f.decimalDigits;
    format.zeroMode = f.zeroSuppression;
    format.incrementalMode = f.mode;
    const bool ok = WriteFixtureFiles(*design, format);
    AutoRedraw();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    return ok;
}

void RegisterNetlistCompareCommands()
{
    RegisterCommandOperation(kCmdToolsTestPointSave, [](int) { TestPointSaveCommand(); });
    RegisterCommandOperation(kCmdToolsTestPointSnap, [](int) { TestPointSnapCommand(); });
    RegisterCommandOperation(kCmdToolsTestPointFromExtNets, [](int) { TestPointsFromExtNetsCommand(); });
    RegisterCommandOperation(kCmdToolsTestPointSetup, [](int) { TestPointSetupCommand(); });
    RegisterCommandOperation(kCmdToolsTestPointGenerate, [](int) { TestPointGenerateCommand(); });
    RegisterCommandOperation(kCmdAnalysisNetCompare, [](int) { NetlistCompareCommand(); });
    RegisterCommandOperation(kCmdToolsNetlistApplyNames, [](int) { ApplyExternalNetNames(false); });
}
