// The whole program's run-long values in one table: each is set away from its default, a session
// reset puts it back, and every value the program registers has its row here (the libraries' own
// tables in tests/app, tests/model and tests/layers go into the details of theirs).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "commands/add/ChangeNCTool.h"
#include "commands/add/ConstructionLines.h"
#include "docgraphics/NoteBalloons.h"
#include "layers/ItemCopy.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "appsvc/Vocabulary.h"
#include "commands/edit/AddText.h"
#include "commands/edit/LineList.h"
#include "commands/edit/Dimension.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "fab/DePolarize.h"
#include "io/bom/BomImport.h"
#include "io/bom/CentroidImport.h"
#include "commands/edit/Undo.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/Transform.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/AcrXtension.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "io/nc/NcImport.h"
#include "layers/LayerTable.h"
#include "macro/MacroForms.h"
#include "layers/SUEValue.h"
#include "layers/Stackup.h"
#include "layers/StackupFiles.h"
#include "layers/StencilSteps.h"
#include "model/Highlights.h"
#include "model/MillItems.h"
#include "nc/NcDialogs.h"
#include "nc/millpath/MillPath.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/NetList.h"
#include "netshared/NetShared.h"
#include "netshared/Redline.h"
#include "netshared/TransCode.h"
#include "analysis/passives/PassiveQuery.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/PartIdCompletion.h"
#include "assembly/parts/CrossProbeLink.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/SelectFootprint.h"
#include "assembly/devices/DeviceCreation.h"
#include "analysis/passives/PassiveReport.h"
#include "parts/QueryPartDialog.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "shell/SelectFootprintCommand.h"
#include "shell/CouponCommands.h"
#include "shell/AnalysisViewPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/MillTabCommands.h"
#include "shell/Document.h"
#include "shell/FootPrintLibraryCommands.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "shell/ViewCommands.h"
#include "stencil/dialogs/QuickConvert.h"
#include "stencil/generation/NonPartPads.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/Highlights.h"
#include "view/ViewWindow.h"

namespace {

// The item list a highlight row registers (nothing in it needs drawing).
CDbSelectedList& HighlightedItems()
{
    // Static, because the view.highlights row hands the address of this list to AddHighlightProc
    // and the highlight stays registered after the row's change has returned. A local list would
    // be gone by the time ResetSession takes the highlight away.
    static CDbSelectedList items;
    // Calls share this one list, built empty on the first call and kept until the process ends.
    // Nothing here puts an item in it: the row is about whether a highlight is still registered,
    // not about what it lists.
    return items;
}

// Every session value of the program, by the name it registers under (a run of the whole suite in
// one process registers them all).
const char* const kAllValues[] = {"pxdb.bomItemId",
                                  "paste.padUndersize",
                                  "paste.thruHoleDrillLayer",
                                  "pxdb.apMacroArcCW",
                                  "commands.erasePrompts",
                                  "netlist.aotExport",
                                  "parts.libraries",
                                  "view.queryNetDialog",
                                  "passives.highlightLists",
                                  "passives.query",
                                  "passives.queryDialog",
                                  "coupons.setupWindow",
                                  "coupons.zCoupon",
                                  "passives.reportPath",
                                  "view.queryUserDataDialog",
                                  "app.showOnlyWithShift",
                                  "app.statusServices",
                                  "core.mirrorFirst",
                                  "core.logCounts",
                                  "platform.clock",
                                  "platform.settings",
                                  "platform.headlessAnswers",
                                  "app.abortCheck",
                                  "app.badUnitReported",
                                  "app.environment",
                                  "app.keptInstance",
                                  "app.logList",
                                  "app.messages",
                                  "app.options",
                                  "app.promptLine",
                                  "app.printSettings",
                                  "view.printJob",
                                  "apertures.arcChordWarned",
                                  "apertures.equalityTolerance",
                                  "apertures.listNameSerial",
                                  "apertures.designList",
                                  "model.itemCompareMask",
                                  "model.trueSizeExtents",
                                  "model.extentsIncludeRepeats",
                                  "model.shadowLayerMode",
                                  "model.currentSelectFilter",
                                  "model.groupSelectFilter",
                                  "model.storeMaxBlocks",
                                  "model.designProperties",
                                  "model.drawLimits",
                                  "layers.current",
                                  "layers.stepThicknessId",
                                  "native.documentContext",
                                  "layers.partConsent",
                                  "layers.compensationAnswer",
                                  "layers.stackup",
                                  "layers.stackupTempPath",
                                  "layers.stackupLists",
                                  "layers.sueFormat",
                                  "gerber.envFormats",
                                  "export.fileNames",
                                  "export.fatfDrillQuestionQuiet",
                                  "export.fatfThruPartQuestionQuiet",
                                  "gencadexport.viaCounter",
                                  "nc.toolTableSerial",
                                  "nc.tabUseCounter",
                                  "nc.millEditGuard",
                                  "nc.toolSizeTolerance",
                                  "nc.patternToolStart",
                                  "nc.drillMatchTolerance",
                                  "nc.circleDialog",
                                  "nc.drilledTextDialog",
                                  "nc.importTempTable",
                                  "nc.patternNameCounter",
                                  "nc.siebMeyerStopNotice",
                                  "nc.exportSettings",
                                  "nc.exportFolder",
                                  "model.millCompensationWarningSilenced",
                                  "convert.engine",
                                  "convert.frontEnd",
                                  "convert.xtension",
                                  "gerber.importTransform",
                                  "gerber.srCustomSerial",
                                  "model.trueTypeReference",
                                  "shell.activeCommand",
                                  "shell.autoDrawnPads",
                                  "shell.viewInputHandler",
                                  "shell.appClosing",
                                  "shell.vcutExtendShiftOnly",
                                  "shell.vcutTrimShiftOnly",
                                  "shell.runMacroChoice",
                                  "shell.runMacroFile",
                                  "macro.interpreter",
                                  "macro.debugState",
                                  "macro.forms",
                                  "shell.currentCommand",
                                  "shell.lastCommand",
                                  "shell.recordingOnly",
                                  "shell.documentModified",
                                  "shell.fileToOpen",
                                  "shell.footprintLibraryFolder",
                                  "shell.savePrompt",
                                  "shell.saveFailed",
                                  "commands.undo",
                                  "commands.undoBlockLimit",
                                  "app.colorTable",
                                  "app.hotKeys",
                                  "shell.startup",
                                  "netlist.transCodeItems",
                                  "netlist.externalNets",
                                  "netshared.netLists",
                                  "netshared.processingBitmapNetlist",
                                  "netshared.redlineDCodes",
                                  "netshared.redlineArrowOutline",
                                  "netshared.balloonStyle",
                                  "layers.partSortOptions",
                                  "layers.copyConfirmations",
                                  "commands.constructionLines",
                                  "docgraphics.noteBalloons",
                                  "docgraphics.holeCharts",
                                  "docgraphics.holeChartLayout",
                                  "docgraphics.holeChartSymbols",
                                  "commands.changeNCTool",
                                  "commands.lineListSave",
                                  "commands.trueTypePresent",
                                  "app.commandSettings",
                                  "app.settingsPassword",
                                  "app.fplmClasses",
                                  "app.defaultRecords",
                                  "app.mirrorSettings",
                                  "analysis.nextErrorId",
                                  "analysis.resultsChanged",
                                  "analysis.results",
                                  "assemblycheck.setup",
                                  "assembly.crossProbeMap",
                                  "assembly.crossProbeLink",
                                  "analysis.setup",
                                  "view.highlights",
                                  "edit.selectFilterBar",
                                  "edit.selectGroupSlot",
                                  "edit.highlightMatches",
                                  "edit.probeCodes",
                                  "view.itemQuery",
                                  "view.netRing",
                                  "view.userDataRing",
                                  "view.propertiesBar",
                                  "edit.selectGroupUserData",
                                  "shell.selectGroupCommand",
                                  "model.highlightColors",
                                  "gerber.toNc",
                                  "native.merge",
                                  "native.imageFolder",
                                  "shell.windowInput",
                                  "shell.mergeInput",
                                  "shell.measurePicks",
                                  "shell.measurePoints",
                                  "shell.drilledTextPlace",
                                  "shell.viewRubberBox",
                                  "edit.rubberBands",
                                  "edit.dimensions",
                                  "shell.dimensions",
                                  "shell.redline",
                                  "gerber.toCustom",
                                  "macro.recorder",
                                  "app.printSettings",
                                  "view.state",
                                  "edaimport.panelImages",
                                  "odb.symbolExpression",
                                  "odb.userSymbolFlag",
                                  "shell.addChain",
                                  "shell.addChainAnswers",
                                  "shell.addMillTab",
                                  "shell.millTabAnswers",
                                  "shell.millTabEdit",
                                  "shell.ncOpMessages",
                                  "commands.eraseCount",
                                  "analysis.layerCompareOptions",
                                  "analysis.runningDffSetup",
                                  "apertures.listImport",
                                  "appsvc.commandWaitsEnded",
                                  "appsvc.precisionPositions",
                                  "commands.addPolygonDraw",
                                  "commands.addPolygonOutset",
                                  "commands.addTestPoint",
                                  "commands.addVoid",
                                  "commands.addVoidAnswer",
                                  "commands.addVoidPromptsOff",
                                  "commands.addVoidShape",
                                  "commands.clipSettings",
                                  "commands.constructionSettings",
                                  "commands.coordEntryMode",
                                  "commands.copy",
                                  "commands.copyEdge",
                                  "commands.itemEditor",
                                  "commands.joinCaption",
                                  "commands.joinSettings",
                                  "commands.mirrorDrilledText",
                                  "commands.moveDestination",
                                  "commands.rectangleCornerRadius",
                                  "commands.rotateDrilledText",
                                  "commands.scaleDrilledText",
                                  "commands.transcode",
                                  "commands.unsegmentPolygon",
                                  "dff.fixAll",
                                  "dff.fixAnswers",
                                  "mask.fixAnswers",
                                  "paste.thruHoleAnswer",
                                  "dff.layerPolyCache",
                                  "passives.refDesCounter",
                                  "passives.fixSettings",
                                  "passives.refDesShiftOnly",
                                  "passives.runningTotal",
                                  "passives.etchCompensation",
                                  "passives.findSettings",
                                  "shell.passiveCommands",
                                  "dft.markerDCode",
                                  "edaimport.odbxPath",
                                  "fab.analysisPolyCache",
                                  "fab.compositeToLayer",
                                  "fab.compositeToLayerMethod",
                                  "fab.polyOverUnder",
                                  "fab.rasterToVector",
                                  "fab.consolidateVectored",
                                  "fab.fillClosedPolylines",
                                  "fab.layerToPolygons.lastSource",
                                  "importwizard.sortColumn",
                                  "panel.createBorder",
                                  "panel.fiducialSet",
                                  "panel.layerTypeTable",
                                  "panel.mergeDataMode",
                                  "panel.toolingHoleSet",
                                  "shell.mergeDataCommand",
                                  "apertures.exportedListName",
                                  "macro.panelizeWork",
                                  "macro.redlineType",
                                  "macro.selectionOperation",
                                  "macro.partIdRequest",
                                  "macro.generatePaste",
                                  "macro.steppedStencilExport",
                                  "shell.copperAreaPick",
                                  "shell.twoPinSelection",
                                  "fabtools.davaziFailedPads",
                                  "shell.exportFailed",
                                  "assembly.checkCustomsVsIntrinsics",
                                  "assembly.fiducialRecords",
                                  "assembly.fiducialView",
                                  "shell.fiducialIdentify",
                                  "shell.fiducialIdView",
                                  "assembly.deviceDialogShiftOnlyCentroid",
                                  "assembly.deviceDialogShiftOnlyPlain",
                                  "assembly.deviceReplacementShiftOnly",
                                  "assembly.deviceDialogShiftOnlySilk",
                                  "bomimport.converters",
                                  "centroidimport.converters",
                                  "assembly.deviceNumber",
                                  "assembly.footprintNumber",
                                  "assembly.minRoundApAngleIncrement",
                                  "assembly.partIdRememberedCount",
                                  "assembly.partIdSummaryShiftOnly",
                                  "assembly.pinsPickedInOrder",
                                  "assembly.keepPinsInSelectedOrder",
                                  "assembly.refDesScope",
                                  "shell.selectFootprint",
                                  "assembly.partIdSettings",
                                  "assembly.partIdRecords",
                                  "assembly.partIdPendingFinish",
                                  "assembly.partIdPasteOptions",
                                  "assembly.partsReleasedByEdits",
                                  "assembly.roundPadDivisor",
                                  "assembly.samePrefixAnswer",
                                  "assembly.samePrefixShiftOnly",
                                  "assembly.silkScreenMaxPinCount",
                                  "assembly.twoPinCandidates",
                                  "assembly.twoPinSwitches",
                                  "assembly.deferredOnePinFootprints",
                                  "parts.indexes",
                                  "parts.queryPartKey",
                                  "parts.queryPartZoom",
                                  "gencad.drillSetName",
                                  "import.pending",
                                  "io.importFailed",
                                  "io.readWithLosses",
                                  "layers.assignmentSortColumn",
                                  "layers.assignmentSortDirection",
                                  "layers.finishSaveAnswer",
                                  "layers.impedancePageSortColumn",
                                  "layers.impedancePageSortDirection",
                                  "layers.layerSetBuild",
                                  "layers.layerSetStaging",
                                  "layers.materialSaveAnswer",
                                  "macro.apInfoVars",
                                  "macro.breakTabSetup",
                                  "macro.compositeToLayer",
                                  "macro.dcodeInfoVars",
                                  "macro.dffAcidTrapCalls",
                                  "macro.dffCopperSliverCalls",
                                  "macro.drcRecord",
                                  "macro.clearanceCheck",
                                  "macro.designCompare",
                                  "macro.addDimension",
                                  "macro.addHoleChart",
                                  "macro.testPoints",
                                  "macro.exportGerber",
                                  "macro.ipc2581Export",
                                  "macro.itemWalk",
                                  "macro.layerSetStarted",
                                  "macro.layerSetWalk",
                                  "macro.loadFootPrintLibrary",
                                  "macro.ncToolVars",
                                  "macro.odbImport",
                                  "macro.selectGroupMode",
                                  "macro.textFile",
                                  "macro.userDataVars",
                                  "macro.viewTab",
                                  "macro.copyInstanceLayer",
                                  "macro.copyInstanceErrMsg",
                                  "macro.promoteImageLayers",
                                  "macro.padRemovalType",
                                  "mivvet.pinOutlineReported",
                                  "navigator.bomFindRefDes",
                                  "navigator.partFindAnswers",
                                  "navigator.stackupAskNameConflict",
                                  "navigator.stackupExcerptFolder",
                                  "navigator.stackupOverwriteOnConflict",
                                  "nc.ncToGerberLayers",
                                  "nc.optimizeToolSort",
                                  "nc.toolListImport",
                                  "nc.toolingHole",
                                  "netlist.ipcExportSettings",
                                  "netlist.testSnap",
                                  "netshared.balloonTextExtent",
                                  "odb.multiPadLines",
                                  "odb.placeholders",
                                  "odb.reportedLayerFields",
                                  "odb.surfacePolygons",
                                  "odb.symbolLines",
                                  "odb.symbolsLoading",
                                  "odb.tempFolders",
                                  "odb.toeprintGroups",
                                  "pads.miscData",
                                  "pads.padSerial",
                                  "shell.addArc",
                                  "shell.addCircle",
                                  "shell.addPoints",
                                  "shell.addPolygon",
                                  "shell.addRectangle",
                                  "shell.addSlot",
                                  "shell.addText",
                                  "shell.addVertex",
                                  "shell.addVoidFeedback",
                                  "shell.alignLayer",
                                  "shell.changeToolCommand",
                                  "shell.clipCommand",
                                  "shell.constructionLineCommand",
                                  "shell.holeChartCommand",
                                  "shell.noteBalloonCommand",
                                  "shell.createBorderPick",
                                  "shell.createMillPath",
                                  "shell.deletedSegments",
                                  "shell.dxfImportFailed",
                                  "shell.editCommand",
                                  "shell.eraseWindow",
                                  "shell.itemEditorOpen",
                                  "shell.joinPicks",
                                  "shell.lastConfigurationPage",
                                  "shell.layerCompareWindowRun",
                                  "shell.mirrorCommand",
                                  "shell.moveVertexCommand",
                                  "shell.ncEditCommands",
                                  "shell.ncGroupOrder",
                                  "shell.ncPropertyCommands",
                                  "shell.ncToolLoadFolder",
                                  "shell.ncToolMergeFolder",
                                  "shell.ncToolSaveFolder",
                                  "shell.netlistImportFailed",
                                  "shell.polyOverUnderWindow",
                                  "assembly.footprintInfoShiftOnly",
                                  "shell.centroidIdentify",
                                  "shell.centroidIdentify.showResults",
                                  "shell.convertDrawnPads",
                                  "shell.deleteParts",
                                  "shell.deletePartsPromptsOff",
                                  "shell.silkscreenIdentify",
                                  "shell.silkscreenIdentify.showSummary",
                                  "shell.stepAreaMenuItem",
                                  "shell.stepAreaSelection",
                                  "stencildialogs.previewNumber",
                                  "layers.stepAreaSettings",
                                  "shell.manualStencilWindow",
                                  "shell.pasteLayerReport",
                                  "shell.stepAreaPolygon",
                                  "shell.stepAreaPolygonPrompt",
                                  "shell.stepOutlineSettings",
                                  "shell.stepOutlineWindow",
                                  "stencil.pitchTolerance",
                                  "stencilgen.pasteReport",
                                  "stencilgen.pasteReportMacro",
                                  "stencilgen.lastRun",
                                  "shell.transferCommand",
                                  "shell.vertexEdit",
                                  "stencil.conversionInfo",
                                  "stencilgen.nonPartPadBoxSuppressed",
                                  "stencil.conversionSettings",
                                  "stencil.macroFile",
                                  "stencil.shapeId",
                                  "stencil.shapeSetConflict",
                                  "stencildialogs.lastQuickConvertShape",
                                  "stencildialogs.quickConvertTotal",
                                  "stencilgen.pitchListSort",
                                  "view.queryItemCallback"};

// One line of the table in EveryValueReturnsToItsDefault: how to move a value, and how to tell
// that it is back. A ResetSession runs between the two halves, so the second can't rely on state
// the reset takes away. What has to get across travels in a captured variable, like listName, or
// in the settings file.
struct Row {
    // Used just as the label of a failed expectation; nothing looks it up among the registered
    // names. A row may therefore cover several values under a shared label: assembly.samePrefix
    // stands for assembly.samePrefixAnswer and assembly.samePrefixShiftOnly in kAllValues. The
    // labels are string literals, so a plain pointer stays valid.
    const char* name;
    // Moves the value off its default. What it sets has to differ from what atDefault tests for,
    // or the row would pass without any reset: the solder mask's MaximumErrors is set to 5 because
    // its default is 1000.
    std::function<void()> change;
    // Runs after the reset and says whether the start value is back. It may move the value itself:
    // NextTabUse() == 1 takes the first number to test it. It is therefore called once per reset;
    // a second call in the same session would get the next number and fail.
    std::function<bool()> atDefault;
};

// The values under test belong to the process and not to the fixture, so the fixture's work is to
// bring them to a known state before a test and to put them back after it. It also owns the folder
// for the files the rows write or name, such as settings.ini and the converter's log.
class SessionTableTest : public ::testing::Test {
protected:
    // gtest calls this on a finished fixture object, so m_folder already exists and can be handed
    // on.
    void SetUp() override
    {
        // The settings have to come from this same folder: the platform.settings row writes
        // settings.ini there through WriteSettings and expects AppSettings() to read it. With
        // another folder here, the row would get the fallback value 0 and fail.
        pxtest::StartCleanSession(m_folder);
        // Done once per test. The loop over the rows resets the session many times without
        // installing the ports again, so rows that reach the program through them count on the
        // ports outlasting a reset.
        InstallProgramPorts();
    }
    // The checks of the rows and the calls after the loop use session values after the loop's last
    // reset, so one more is needed to give the next test in the process a clean start. It runs
    // while m_folder still exists, since members are destroyed after TearDown.
    void TearDown() override { ResetSession(); }

    // Replaces the settings file directly, past AppSettings(), so the program is not told of the
    // change. That is what lets the platform.settings row tell a remembered value from one that
    // was read again.
    void WriteSettings(const std::string& text)
    {
        // Binary mode keeps the \r\n of the text as it stands; text mode on Windows would expand
        // the \n once more and leave \r\r\n in the file. Truncating drops the earlier contents, so
        // after the second call the file holds one [Session] section with Value=2 and no trace of
        // Value=1.
        std::ofstream out(m_folder / "settings.ini", std::ios::binary | std::ios::trunc);
        // The stream is flushed and closed as it goes out of scope, so the text is in the file
        // before WriteSettings returns and the caller reads it.
        out << text;
    }

    // A member and not a local of SetUp, so that the folder is there for the whole test: it is
    // built before SetUp and destroyed after TearDown. gtest makes a new fixture object for each
    // test, so the two tests don't share a TempFolder object.
    pxtest::TempFolder m_folder{"session-table"};
};

// Two separate checks in one test. The rows prove by behaviour that a reset restores a value; the
// part after the loop compares the registered names with kAllValues. A new session value therefore
// needs its name in that list, or the second part fails once the value is registered, and a row
// here unless another table goes into it.
TEST_F(SessionTableTest, EveryValueReturnsToItsDefault)
{
    // Static for two reasons: a lambda without a capture can name it, and its address stays valid
    // for as long as SetClock has it installed. The check compares addresses, so the times this
    // clock gives play no part.
    static CFixedClock fixed(1000, 5);
    // Carries the name made in the change over to the check. As an ordinary local it is captured
    // by reference in both lambdas, so they share this string. The change stores the name of the
    // first list after a reset; the check makes a list after the next reset and expects the same
    // name. A serial that ran on would give another one.
    std::string listName;
    // The rows run in this order, but each starts with its own reset and so does not build on the
    // one before it. Lambdas that need the temporary folder capture this; those that go through
    // the program's global functions need no capture. What is written to the settings outlasts a
    // reset, so rows whose entry would change how the program behaves delete it in their check.
    const Row rows[] = {
        {"core.mirrorFirst", [] { CTransform::SetMirrorFirst(true); }, [] { return !CTransform::GetMirrorFirst(); }},
        {"core.logCounts", [] { LogAssume(__FILE__, __LINE__); }, [] { return GetLogAssumeCount() == 0; }},
        {"platform.clock", [] { SetClock(&fixed); }, [] { return &Clock() != &fixed; }},
        // What was read is read again: a change made behind the program's back shows after a reset.
        {"platform.settings",
         [this] {
             // The two values and the fallback keep three outcomes apart: 2 after the reset is a
             // fresh read, 1 is a value kept over the reset, and 0 means that the entry was not
             // found.
             WriteSettings("[Session]\r\nValue=1\r\n");
             // The result is dropped on purpose. The call makes the settings read the file while
             // it still says 1; without it nothing would have been remembered, and the check would
             // get 2 even if the reset left the settings alone.
             AppSettings().GetInt("Session", "Value", 0);
             // Has to follow the read, so that the file and what the program remembers of it now
             // disagree.
             WriteSettings("[Session]\r\nValue=2\r\n");
         },
         [] { return AppSettings().GetInt("Session", "Value", 0) == 2; }},
        {"platform.headlessAnswers", [] { HeadlessUiPort().PushAnswer(6); },
         [] { return HeadlessUiPort().PendingAnswers() == 0; }},
        // An invalid unit code is reported once a session.
        {"app.badUnitReported", [] { UnitFactor(99); },
         [] {
             // Taken just before the call, so the check measures the increase alone and does not
             // depend on how many errors earlier rows have logged.
             const long before = GetLogErrorCount();
             // The change has already used up the one report of its session with this same code. A
             // second report can come only if the reset has given it back.
             UnitFactor(99);
             // Exactly one more is wanted. With 4 errors before, the count has to be 5; if it
             // stays at 4, the note that the bad unit was reported has outlived the reset.
             return GetLogErrorCount() == before + 1;
         }},
        {"model.millCompensationWarningSilenced", [] { SetCompensationWarningSilenced(true); },
         [] { return !CompensationWarningSilenced(); }},
        {"apertures.arcChordWarned", [] { SetArcWrittenAsChords(true); }, [] { return !ArcWrittenAsChords(); }},
        // Read once from the settings; a reset reads it again.
        {"apertures.equalityTolerance",
         [] {
             // The first of two values: 5 is what ApertureEqualityTolerance() picks up below, 7
             // what it must pick up after the reset. Both are written through AppSettings(), so
             // the settings themselves are up to date and the row tests the tolerance's own
             // remembered copy.
             AppSettings().PutInt("General", "Aperture Equality Tolerance", 5);
             // Makes the tolerance remember 5. If this call were left out, the check would make
             // the first read and find 7 with or without a reset.
             ApertureEqualityTolerance();
             // ApertureEqualityTolerance() goes on with its 5 until the session is reset. The
             // entry itself has to outlast the reset, or the check would not find the 7.
             AppSettings().PutInt("General", "Aperture Equality Tolerance", 7);
         },
         [] {
             // Kept in a local because the entry must still be there for this read but has to be
             // gone before the lambda returns.
             const bool reread = ApertureEqualityTolerance() == 7;
             // Otherwise the 7 would stay in the settings through the following resets, and the
             // later rows that work with apertures would do so under this tolerance and not the
             // program's default.
             AppSettings().DeleteEntry("General", "Aperture Equality Tolerance");
             return reread;
         }},
        // List names count from the start again.
        {"apertures.listNameSerial", [&listName] { listName = CApertureList(false).GetName(); },
         [&listName] { return CApertureList(false).GetName() == listName; }},
        {"apertures.designList", [] { GetDesignApertureList()->SetAperture(10, new CApRound(1000)); },
         [] { return !GetDesignApertureList()->IsDefined(10); }},
        // The environment's format descriptors go back to the start-up defaults.
        {"gerber.envFormats", [] { EnvFormats().Input(kFormatKindGerber).dialect = kDialectEIE; },
         [] { return EnvFormats().Input(kFormatKindGerber).dialect == kDialectRS274X; }},
        // Export file names given to layers are forgotten.
        {"export.fileNames", [] { SetLayerExportFileName(7, "a.gbr"); }, [] { return LayerExportFileName(7).empty(); }},
        {"layers.stackup",
         [] {
             // The check wants both DesignStackup() and DesignReqSets() to be empty, so the change
             // touches both. A reset that dropped just one of them would fail the row.
             SetDesignStackup(new pxdb::CStackup("Board", 157480, 0, 0, 1, nullptr));
             FindReqSet(StringId("Core"), true);
         },
         [] { return !DesignStackup() && DesignReqSets().IsEmpty(); }},
        {"layers.sueFormat", [] { SUEFormat().decimals = 3; }, [] { return SUEFormat().decimals == 10; }},
        {"layers.stackupLists", [] { StackupLists().materials.push_back("FR4"); },
         [] { return StackupLists().materials.empty() && StackupLists().lineColors[0] == 0xFFFFFFu; }},
        {"layers.stackupTempPath", [] { StackupTempFileSlot() = "kept.tmp"; },
         [] { return StackupTempFileSlot().empty(); }},
        // The loaded converter, its open log and its extension (the one the build puts beside the
        // program).
        {"convert.engine", [] { AcrState().name = "loaded"; }, [] { return AcrState().name.empty(); }},
        {"convert.frontEnd", [this] { AcrLoadConverter(m_folder / "none.acr", m_folder / "acr.log", 1, 0); },
         [] { return !AcrLogOpen(); }},
        {"convert.xtension", [] { LoadXtension("tollet"); }, [] { return !XtensionLoaded(); }},
        // The BOM converters are scanned again after a reset.
        {"bomimport.converters", [] { BomConverterList().push_back({"one 1.0", "one.acr", -1}); },
         [] { return BomConverterList().empty(); }},
        {"centroidimport.converters", [] { CentroidConverterList().push_back({"one 1.0", "one.acr", -1}); },
         [] { return CentroidConverterList().empty(); }},
        // Step thickness identifiers count from 0 again.
        {"layers.stepThicknessId", [] { RaiseStepThicknessIdCounter(7); }, [] { return StepThicknessIdCounter() == 0; }},

        // The main undo stack: no frames, recording on, current again; no storage limit.
        {"commands.undo",
         [] {
             // Static, because it is made the current stack below and stays so after this lambda
             // has returned. The next ResetSession still finds it in use and has to switch away
             // from an object that is alive.
             static CUndoStack local(1);
             // Undo and DesignLoaded are set before ResetUndo() in both undo rows. The row for the
             // block limit does the same and gives up when ResetUndo() returns false.
             GetDesignEnv().Undo = 1;
             GetDesignEnv().DesignLoaded = 1;
             // Called before SetUndoStack below, so that it works while the main stack is the
             // current one. That is the stack whose frames and blocks the check counts.
             ResetUndo();
             // Recording is on by default, so off is the state that a reset has to undo.
             SetUndoRecording(false);
             // Comes last, so that the steps above still apply to the main stack. The check
             // compares the addresses of the two stacks; a current stack that was merely empty as
             // well would not pass.
             SetUndoStack(&local);
         },
         [] {
             // The last term stands at the end because it sets something where the others only
             // look. What SetUndoRecording returns is taken as the state before the call: false
             // would mean that the change's SetUndoRecording(false) had outlived the reset.
             return &CurrentUndoStack() == &MainUndoStack() && MainUndoStack().GetCount() == 0 &&
                 MainUndoStack().GetBlockCount() == 0 && SetUndoRecording(true);
         }},
        {"commands.undoBlockLimit", [] { SetUndoBlockLimit(1); },
         [] {
             // Set here and not in the change, which sets nothing but the limit. The check builds
             // a real undo frame of its own, and for that it needs the design environment prepared
             // after the reset and not before it.
             GetDesignEnv().Undo = 1;
             GetDesignEnv().DesignLoaded = 1;
             // Without a fresh undo stack the counts below would say nothing about the limit, so
             // the row fails at this point.
             if (!ResetUndo())
                 return false;
             // Opened before the loop and closed after it, so that the 1100 records make a single
             // undo step. The check for GetUndoCount() == 1 rests on this.
             BeginUndoFrame();
             // Enough records to run over from a first storage block into a second, but not into a
             // third, since the check expects exactly 2 blocks. One block thus holds fewer than
             // 1100 of them. If the size of a block or of a record changes, this number has to
             // change with it.
             for (int i = 0; i < 1100; ++i)
                 AddUndoSlotRecord(5, 0, i);
             EndUndoFrame("two blocks");
             // The two counts belong together: one says that the frame was kept, the other that it
             // took two blocks. Under the limit of 1 from the change the second block would not
             // have been allowed, so the pair shows that the limit is gone.
             return GetUndoCount() == 1 && MainUndoStack().GetBlockCount() == 2;
         }},
        // The colour table is empty until color.rgb is read again.
        {"app.colorTable", [] { ProgramColors().Read("[RGB]\n1 2 3 mine\n", "color.rgb"); },
         [] { return !ProgramColors().entries[0].defined && ProgramColors().palette[0] == 0; }},
        {"shell.startup", [] { StartupValues().initialized = true; }, [] { return !IsProgramInitialized(); }},
        // Closing asks to save again after a drop of files turned the question off.
        {"shell.savePrompt", [] { SetSavePrompt(false); }, [] { return SavePrompt(); }},
        // The key table goes back to the program's own scheme, without temporary keys.
        {"app.hotKeys",
         [] {
             // The row leaves two separate marks, another scheme and an extra key, and the check
             // looks for each. A reset that returned to the program's own scheme but kept the
             // temporary key would pass the first comparison and fail the second.
             SelectHotKeyScheme(ProgramHotKeys(), "CAM350");
             AddTemporaryHotKey(ProgramHotKeys(), "Next\tN", 1, 'N', 0);
         },
         [] {
             // The size is compared with BuiltInCount() and not with a fixed number, so a key
             // added to the program's own table needs no change here. One temporary key left
             // behind would make the table one entry longer than that count.
             return ProgramHotKeys().Scheme() == kSchemeOwn &&
                 ProgramHotKeys().Entries().size() == ProgramHotKeys().BuiltInCount();
         }},
        // The line-list editor's save folder and file are forgotten.
        {"commands.lineListSave", [] { EditorSaveState().fileName = "report.txt"; },
         [] { return EditorSaveState().fileName.empty() && EditorSaveState().folder.empty(); }},
        {"commands.trueTypePresent", [] { TrueTypeTextPresent() = true; }, [] { return !TrueTypeTextPresent(); }},

        // Command settings, the tools' default records and the merge colours are the start-up ones again.
        {"app.commandSettings", [] { CommandSettingsRecords().Aot.MachineSeries = 3; },
         [] { return CommandSettingsRecords().Aot.MachineSeries == 6; }},
        {"app.defaultRecords", [] { DefaultRecords().SolderMask.MaximumErrors = 5; },
         [] { return DefaultRecords().SolderMask.MaximumErrors == 1000; }},
        {"app.mirrorSettings", [] { MirrorSettings().Direction = 2; },
         [] { return MirrorSettings().Direction == 1 && MirrorSettings().Pivot == 0; }},
        {"app.fplmClasses", [] { FplmClasses()[0].color = 0; },
         [] { return FplmClasses()[0].color == MakeRGB(230, 230, 230); }},
        // The settings password is read again from the settings.
        {"app.settingsPassword",
         [] {
             // Works like the tolerance row: one value is read and remembered, a second takes its
             // place in the settings, and the reset has to bring out the second. The check expects
             // the text just as it stands in the entry.
             AppSettings().PutString("Show Drill Path", "Width", "6162");
             // Called for its effect alone: from here on the session remembers 6162. Without it
             // the check would be the first read and would find 6364 whatever the reset did.
             StoredSettingsPassword();
             // Now the settings say 6364 while the session still has 6162, and only a new read
             // after the reset can give the later text.
             AppSettings().PutString("Show Drill Path", "Width", "6364");
         },
         [] {
             // The comparison has to be made before the entry is deleted, so its result waits in a
             // local.
             const bool reread = StoredSettingsPassword() == "6364";
             // Takes the entry out again, so the rows after this one run without a password in the
             // settings. What this check has made the session remember goes with the reset that
             // starts the next row.
             AppSettings().DeleteEntry("Show Drill Path", "Width");
             return reread;
         }},
        // Tab cuts are numbered from 1 again, so identical runs give identical output.
        {"nc.tabUseCounter", [] { NextTabUse(); }, [] { return NextTabUse() == 1; }},
        {"nc.millEditGuard", [] { BeginMillEdit("", true, true, false, nullptr); }, [] { return !MillEditActive(); }},
        {"nc.circleDialog", [] { NCCircleSettings().drilled = true; }, [] { return !NCCircleSettings().drilled; }},
        {"nc.drilledTextDialog", [] { DrilledTextSettings().text = "AB"; },
         [] { return DrilledTextSettings().text.empty(); }},
        // NC imports start with an empty temporary table and pattern names from "_01" again.
        {"nc.importTempTable", [] { ImportTempTable().AddSimpleTool(1, NC_TOOL_DRILL, 2540, NC_USAGE_BOTH, 0); },
         [] { return ImportTempTable().GetToolCount() == 0; }},
        {"nc.patternNameCounter", [] { NextPatternNameNumber(); }, [] { return NextPatternNameNumber() == 1; }},

        // Gerber reads take no import offset or scale again.
        {"gerber.importTransform", [] { GerberImportTransform().offset = TPt<int>(5, 6); },
         [] { return GerberImportTransform().offset == TPt<int>(0, 0) && GerberImportTransform().scaleX == 1.0; }},

        // The interactive command, its view-input handler and the dispatcher's numbers.
        {"shell.activeCommand", [] { SetActiveCommand([](std::intptr_t) {}, 0, nullptr, 0); },
         [] { return IsCommandActive() == 0; }},
        // The view: its window, scale, targets, drawing state and view tabs.
        {"view.state", [] { SetViewWindowRect(TRct<int>(1, 2, 3, 4)); },
         [] { return ViewWindow() == TRct<int>(0, 0, 0, 0); }},
        {"shell.viewInputHandler", [] { SetDrawingWndProc([](const tagVIEWEVENT&) { return 1; }); },
         [] { return CurrentViewInputHandler() == &ProgramDrawingInput; }},
        {"shell.appClosing", [] { SetAppClosing(); }, [] { return !IsAppClosing(); }},
        // A save that failed ends a batch run with its own code; the next run starts without one.
        {"shell.saveFailed", [this] { SaveDesignAs(*GetLayerTable(), m_folder / "gone/x.prdx"); },
         [] { return !AnySaveFailed(); }},
        {"shell.runMacroChoice", [] { AcceptRunMacroDialog("kept"); }, [] { return RememberedMacroChoice().empty(); }},
        {"shell.runMacroFile", [] { SetMacroDialogFile("one.mac"); }, [] { return GetMacroDialogFile().empty(); }},
        {"shell.currentCommand", [] { SetCurrentCommand(1280); }, [] { return CurrentCommand() == -1; }},
        {"shell.lastCommand", [] { DispatchCommand(4000); }, [] { return LastCommandIssued() == -1; }},
        {"shell.recordingOnly", [] { SetRecordingOnly(true); }, [] { return !IsRecordingOnly(); }},
        {"shell.documentModified", [] { SetDocumentModified(true); }, [] { return !IsDocumentModified(); }},
        {"shell.fileToOpen", [] { SetFileToOpen("named.prdx"); },
         [] {
             // Queued here and not in the change, because a reset clears waiting answers of the
             // headless port, as the platform.headlessAnswers row shows, and could take this one
             // along. An empty optional stands for a file dialog closed without a choice.
             HeadlessUiPort().PushFileAnswer(std::nullopt);
             // With no file named beforehand, ChooseFileToOpen() has to ask, gets the empty answer
             // and comes back without a file. If named.prdx had outlived the reset there would be
             // a file to return, and the row would fail.
             return !ChooseFileToOpen();
         }},
        // The TransCode command starts with no items; part lists sort by designator alone.
        {"netlist.transCodeItems", [] { TransCodeItems().push_back(CDbSelectedItem{}); },
         [] { return TransCodeItems().empty(); }},
        // The design's external nets go with it.
        {"netlist.externalNets", [] { CreateExternalNets(); }, [] { return GetExternalNets() == nullptr; }},
        // No net list, redline D-code, arrow or balloon style outlives the session.
        {"netshared.netLists", [] { GetNets(*GetLayerTable()); }, [] { return FindNets(*GetLayerTable()) == nullptr; }},
        {"netshared.processingBitmapNetlist", [] { ProcessingBitmapNetlist() = true; },
         [] { return !ProcessingBitmapNetlist(); }},
        {"netshared.redlineDCodes", [] { RedlineDCodes().assign(3, 12000); }, [] { return RedlineDCodes().empty(); }},
        {"netshared.redlineArrowOutline", [] { ComputeRedlineArrow(0, 0, 2540000, 0); },
         [] { return RedlineArrowOutline()[3].x == 0.0; }},
        {"netshared.balloonStyle", [] { BalloonStyle() = 2; }, [] { return BalloonStyle() == 0; }},
        {"layers.partSortOptions", [] { SetPartSortOptions(true, true, false, false); },
         [] { return !PartSortOptionsOn(); }},
        // Copy's conversion questions ask again; the construction lines go with the design.
        {"layers.copyConfirmations", [] { CopyConfirmation(kCopyNcToNc).answer = false; },
         [] { return CopyConfirmation(kCopyNcToNc).answer && !CopyConfirmation(kCopyNcToNc).shiftOnly; }},
        {"docgraphics.noteBalloons", [] { NoteBalloons().counter = 7; AddNoteBalloon(tagNOTEBALLOON()); },
         [] { return NoteBalloons().counter == 0 && NoteBalloons().list.empty(); }},
        {"commands.constructionLines", [] { ConstructionLines().nameCounter = 5; },
         [] { return ConstructionLines().nameCounter == 0 && ConstructionLines().lines.empty(); }},
        {"commands.changeNCTool", [] { ChangeNCToolSettings().tool = 7; },
         [] { return ChangeNCToolSettings().tool == 1 && !ChangeNCToolSettings().dontPrompt; }},
        // Error ids start at 1 again; the results count as unchanged.
        {"analysis.nextErrorId", [] { NewErrorId(); }, [] { return GetStoredNextErrorId() == 1; }},
        {"analysis.resultsChanged", [] { MarkAnalysisResultsChanged(); }, [] { return !AnalysisResultsChanged(); }},
        // The design's analysis results start empty.
        {"analysis.results", [] { AnalysisResults().total = 3; }, [] { return AnalysisResults().total == 0; }},
        // The setup starts without passes.
        {"analysis.setup", [] { AnalysisSetup().AddPass("DEFAULT"); },
         [] { return AnalysisSetup().GetPassCount() == 0 && AnalysisSetup().currentPass == -1; }},
        // The view's highlight table starts without highlights.
        {"view.highlights",
         [] {
             // Static for the same reason as the list in HighlightedItems(): its address goes into
             // the highlight table and has to hold good after this lambda has ended.
             static int colour = 1;
             // Registered with the program's own view and not with one made for the test, since
             // CountHighlightProcs() takes no view and so can't be pointed at another.
             ProgramAnalysisView().AddHighlightProc(&HighlightedItems(), &colour);
         },
         [] { return CountHighlightProcs() == 0; }},
        // The highlight colours are read from the options again.
        {"model.highlightColors", [] { QueryHighlightColor() = 77; }, [] { return QueryHighlightColor() != 77; }},
        // Gerber to NC forgets the table chosen last.
        {"gerber.toNc", [] { RememberedGerberToNcTable() = "drill"; },
         [] { return RememberedGerberToNcTable().empty(); }},
        {"gerber.toCustom", [] { GerberToCustomSettings().name = "pads"; },
         [] { return GerberToCustomSettings().name == "g2c"; }},
        {"edit.selectFilterBar", [] { SelectFilterBar().ShowSelectedCount(3); },
         [] { return SelectFilterBar().Caption() == "Select Filter"; }},
        {"shell.millTabAnswers", [] { MillTabAnswers().toolBoxTicked = MillTabAnswers().errorBoxTicked = true; },
         [] { return !MillTabAnswers().toolBoxTicked && !MillTabAnswers().errorBoxTicked; }},
        {"edit.rubberBands", [] { PushRubberBand([](CDrawPort*, int, int, int, void*) {}, nullptr); },
         [] { return RubberBandCount() == 0; }},
        {"edit.dimensions", [] { DimensionRunningNumber() = 5; DimensionProperties().digits = 2; },
         [] { return DimensionRunningNumber() == 0 && DimensionProperties().digits == 4; }},
        {"fab.compositeToLayer", [] { GetCompositeToLayerParams() = {2, 3, 4}; RememberedCompositeMethod() = 3; },
         [] {
             // Fetched after the reset, so it shows the parameters as they are now; nothing from
             // the change is compared.
             const tagCOMPO2LYRPARAMS& p = GetCompositeToLayerParams();
             // Two registered values share this row: the parameter record and the method
             // remembered apart from it. The change puts 2, 3 and 4 into the record and 3 into the
             // remembered method. None of these equals a default of -1 or 1, so a single field
             // left over is enough to fail the row.
             return p.sourceLayer == -1 && p.destinationLayer == -1 && p.method == 1 && RememberedCompositeMethod() == 1;
         }},
        // The Query Part key and zoom flag last for the run, not past a reset.
        {"parts.queryPartKey", [] { CQueryPartDialog().SetKey(PartSearchKey::Device); },
         [] { return CQueryPartDialog::Key() == PartSearchKey::RefDes; }},
        {"parts.queryPartZoom", [] { CQueryPartDialog().SetZoom(false); }, [] { return CQueryPartDialog::Zoom(); }},
        // The embedded-passive query starts without its dialog, zoom or highlight; the report makes
        // its print file anew.
        {"passives.query", [] { SetQueryPassiveZoom(true); }, [] { return !QueryPassiveZoom() && !QueryPassiveShown(); }},
        {"passives.queryDialog", [] { OpenEPQueryDialog(); }, [] { return EPQueryDialog() == nullptr; }},
        // The Coupon Setup window does not outlive the session.
        {"coupons.setupWindow", [] { GetLayerTable(); ShowSetupCouponsDialog(); }, [] { return CouponSetupWindow() == nullptr; }},
        {"passives.reportPath", [] { CEPReportDialog(nullptr).WriteReportFile(); },
         [] { return CEPReportDialog::ReportPath().empty(); }},
        // The device questions' remembered choices and answer.
        {"assembly.deviceDialogShiftOnly",
         [] {
             // Each use of the device dialog has a flag and a registered name of its own, such as
             // assembly.deviceDialogShiftOnlySilk, so the three are set in turn. A further use has
             // to be added both to this list and to the check below, or its flag goes untested.
             for (DeviceDialogUse use : {DeviceDialogUse::Centroid, DeviceDialogUse::Silk, DeviceDialogUse::Plain})
                 DeviceDialogShiftOnly(use) = true;
         },
         [] {
             // The flags are joined into one result under a shared label, so a failure says that
             // one of the three stayed on but not which one.
             return !DeviceDialogShiftOnly(DeviceDialogUse::Centroid) && !DeviceDialogShiftOnly(DeviceDialogUse::Silk) &&
                    !DeviceDialogShiftOnly(DeviceDialogUse::Plain);
         }},
        {"shell.footprintLibraryFolder", [] { FootPrintLibraryFolder() = "/boards/libraries"; },
         [] { return FootPrintLibraryFolder().empty(); }},
        // The cross-probe link's lists and poll start again with the session.
        {"assembly.crossProbeLink",
         [] {
             // The row has three parts to restore: two lists and a running poll. One entry in each
             // list is enough, since the check just asks whether they are empty.
             CrossProbeCadLayers() = {"ETCH/TOP"};
             CrossProbeFilmRecords() = {{"TOP", {"ETCH/TOP"}}};
             // Leaves the poll running when the change returns. Clearing the lists alone would not
             // pass the row: the reset has to stop the poll too, or it would go on into the next
             // session.
             CrossProbeLinkPoll().Start();
         },
         [] { return CrossProbeCadLayers().empty() && CrossProbeFilmRecords().empty() && !CrossProbeLinkPoll().Running(); }},
        {"assembly.samePrefix", [] { SamePrefixShiftOnly() = SamePrefixAnswer() = true; },
         [] { return !SamePrefixShiftOnly() && !SamePrefixAnswer(); }},
        // Macro forms go with the session; the next session's first form is 1 again.
        {"macro.forms", [] { CreateMacroForm(); }, [] { return GetLastMacroForm() == nullptr && CreateMacroForm() == 1; }},
        {"assembly.pinsPickedInOrder", [] { PinsPickedInOrder() = KeepPinsInSelectedOrderChoice() = true; },
         [] { return !PinsPickedInOrder() && !KeepPinsInSelectedOrderChoice() && !KeepPinsInSelectedOrder(); }},
        {"shell.selectFootprint", [] { SetSelectFootprintWindowMode(true); },
         [] { return SelectedFootprintPads().empty(); }},
        {"assembly.partIdSummaryShiftOnly", [] { PartIdSummaryOnlyWithShift() = true; },
         [] { return !PartIdSummaryOnlyWithShift(); }},
        // The identification window's values per kind last for the program's run only.
        {"assembly.partIdRecords", [] { PartIdRecord(PartIdMode::Select).noPrompts = true; },
         [] { return !PartIdRecord(PartIdMode::Select).noPrompts; }},
        // A run waiting for the two-pin pick does not outlive the session.
        {"assembly.partIdPendingFinish", [] { PendingPartIdentification().pending = true; },
         [] { return !PendingPartIdentification().pending && !PendingPartIdentification().errors; }},
        // The paste options a run handed over go with the session.
        {"assembly.partIdPasteOptions",
         [] {
             // Begins with the record's own start values and moves just the two fields that the
             // check looks at.
             tagPASTEGENERATION o;
             // The check wants 0 here after the reset, so the row needs the identifier of this
             // text to be something else than 0.
             o.ShapeSet = StringId("Set");
             // A layer number other than the default of -1, which the check expects to see again.
             o.TopSaveLayer = 3;
             SetPartIdPasteOptions(o);
         },
         [] { return PartIdPasteOptions().ShapeSet == 0 && PartIdPasteOptions().TopSaveLayer == -1; }},
        {"stencilgen.nonPartPadBoxSuppressed", [] { SetNonPartPadBoxSuppressed(true); },
         [] { return !NonPartPadBoxSuppressed(); }},
        // The quick conversion's count for the macro status starts again with the session.
        {"stencildialogs.quickConvertTotal", [] { QuickConvertTotal() = 5; }, [] { return QuickConvertTotal() == 0; }},
    };
    // The check inside the loop is an EXPECT and not an ASSERT, so a row that fails is reported by
    // its label and the rows after it still run.
    for (const Row& r : rows) {
        // Clears what the previous row's check has left. The check of the block limit leaves a
        // frame and two blocks, that of macro.forms creates a form, and that of nc.tabUseCounter
        // uses up a number. Without this reset a change would not start from the defaults.
        ResetSession();
        // Besides moving the value, the first use of it in the process puts it among the
        // registered names that are compared after the loop.
        r.change();
        // The reset under test. It covers the whole session and not just the value of the row, so
        // what a change touches on the side, like the layer table in the coupons.setupWindow row,
        // goes back with the same call and needs no clean-up of its own.
        ResetSession();
        // The label is the one clue to which of the rows failed, as they all report from this
        // line.
        EXPECT_TRUE(r.atDefault()) << r.name;
    }

    // A new design touches the values of the layers, the items and the environment as well.
    GetLayerTable();
    // Called for the values it uses on the way, so that their names are registered by the time
    // SessionValueNames() is read below. The new design itself is not looked at.
    GetEnvironment().NewDesign();
    // The returned options are not used; the call makes sure that app.options is among the names.
    Options();
    // A set, so that the order of the list does not matter and a name given twice, as
    // app.printSettings is, counts once.
    const std::set<std::string> known(std::begin(kAllValues), std::end(kAllValues));
    // Goes in one direction only: a registered name has to be in the list, but a listed name that
    // is not registered is no error. This test run by itself uses fewer values than the whole
    // suite does. The names are held against kAllValues and not against the labels of the rows, so
    // adding a row alone does not satisfy this check.
    for (const std::string& name : SessionValueNames())
        EXPECT_TRUE(known.count(name)) << name << " is a session value without a row in the program's table";
}

// Takes the order of SessionValueNames() as the order of the reset and tests it with one value
// from each of four floors: apertures, app, platform and core. The order matters because upper
// floors use the lower ones, as the aperture tolerance reads its value from the settings. A value
// should be reset while what it rests on is still in place.
TEST_F(SessionTableTest, ResetRunsFromTheTopFloorDown)
{
    // This call and the three after it are made so that the names exist, and what they return is
    // dropped. Run by itself, the test might otherwise find nothing to compare.
    GetDesignApertureList();
    Options();
    AppSettings();
    // Reading the count is enough to bring in core.logCounts; nothing has to be logged for it.
    GetLogAssumeCount();
    // Fetched once, after the four calls above, and kept in a local, so that the positions
    // compared below come from one and the same list.
    const std::vector<std::string> names = SessionValueNames();
    // Gives the position of a name, counted from 0. For a name that is not there, std::find
    // returns the end and the result is the size of the list: with 40 names the last position is
    // 39 and a missing one gives 40.
    auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    // An ASSERT, since comparing positions makes no sense for a name that is not in the list. The
    // difference of two iterators is signed and size() is not, so the cast keeps the comparison
    // between signed numbers.
    ASSERT_NE(at("apertures.designList"), static_cast<long>(names.size()));
    // Without this, an app.options that was not registered would get the position past the end and
    // pass the first comparison below for the wrong reason.
    ASSERT_NE(at("app.options"), static_cast<long>(names.size()));
    // A smaller position means an earlier reset: the design's aperture list goes while the options
    // are still in place.
    EXPECT_LT(at("apertures.designList"), at("app.options"));
    // The options are reset before the settings store that lies under them.
    EXPECT_LT(at("app.options"), at("platform.settings"));
    // The log counts come last of the four. Together with the two comparisons above this fixes the
    // whole chain, because each one starts from the name the one before it ended with.
    EXPECT_LT(at("platform.settings"), at("core.logCounts"));
}

}  // namespace
