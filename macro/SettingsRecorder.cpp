// The settings recorder: the sub-keyword lines of a recorded command, each written in the form
// its keyword body reads back, so that a replayed block sets the same settings again.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApListFile.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "fab/DePolarize.h"
#include "fab/PolyOverUnder.h"
#include "fab/RasterToVector.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "io/nc/NcExport.h"
#include "analysis/AnalysisSetup.h"
#include "fab/tools/TeardropDialog.h"
#include "layers/Layer.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"
#include "layers/TestPointItems.h"
#include "nc/tools/NCToolTable.h"
#include "layers/LayerTypes.h"
#include "fab/drawn/AutoDrawToFlashDialog.h"
#include "macro/MacroBodies.h"
#include "macro/DrcRecord.h"
#include "macro/Keywords.h"
#include "macro/MacroRecorder.h"
#include "macro/MacroShell.h"
#include "macro/MacroState.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "netlist/aot/AotExport.h"
#include "netlist/ipc356/IpcExportOptions.h"
#include "nc/NcLayerTransfer.h"
#include "nc/NcOptimize.h"
#include "nc/tools/MillTab.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "panel/MergeData.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilSettings.h"
#include "stencil/StencilShape.h"

namespace {

// Sub-keyword ids with a row of their own.
constexpr int kSubApName = 0x6260;
// COMPOSITE2LAYER: read from the last-used Composite To Layer record.
constexpr int kSubC2lLayer = 0x624E;
// These numbers are matched against the ids in the keyword table, so a constant has to stay equal
// to its table entry. An id that no row function and no case claims ends in the "Unhandled
// parameter" line that RecordMacroSettings writes last.
constexpr int kSubC2lToLayer = 0x624F;
constexpr int kSubC2lMethod = 0x6250;
constexpr int kSubC2lGo = 0x6350;
constexpr int kSubReplace = 0x6261;
constexpr int kSubG2nFromLayer = 0x61A9;
constexpr int kSubG2nToLayer = 0x61AA;
constexpr int kSubG2nNcTableName = 0x61AB;
constexpr int kSubG2nGo = 0x634A;
// The EXPORTAOT block.
constexpr int kSubAotFolder = 0x60FB;
constexpr int kSubAotExportLayer = 0x60FC;
constexpr int kSubAotDrillLayer = 0x60FD;
constexpr int kSubAotAdvanced = 0x60FE;
constexpr int kSubAotToolHoleX = 0x60FF;
constexpr int kSubAotToolHoleY = 0x6100;
constexpr int kSubAotCheckSum = 0x6101;
constexpr int kSubAotSeries = 0x6102;
constexpr int kSubAotCamera = 0x6103;
constexpr int kSubAotTrackWidth = 0x6104;
constexpr int kSubAotTrackSpacing = 0x6105;
constexpr int kSubAotByWindow = 0x6106;
constexpr int kSubAotGo = 0x62CF;
// The FORMAT group.
constexpr int kSubFmtDialect = 0x6064;
constexpr int kSubFmtDigits = 0x6065;
constexpr int kSubFmtMode = 0x6066;
constexpr int kSubFmtZeros = 0x6067;
constexpr int kSubFmtMetric = 0x6068;
constexpr int kSubFmtModal = 0x6069;
constexpr int kSubFmtUserData = 0x606A;
constexpr int kSubFmtNets = 0x606B;
constexpr int kSubFmtFlattenCustoms = 0x606C;
constexpr int kSubFmtGCmds = 0x606D;
constexpr int kSubFmtCharSet = 0x606E;
constexpr int kSubFmtArcs360 = 0x606F;
constexpr int kSubFmtArcsModal = 0x6070;
constexpr int kSubFmtHonorCrLf = 0x6071;
constexpr int kSubFmtComments = 0x6072;
constexpr int kSubFmtDecRnM02 = 0x6073;
constexpr int kSubFmtTerminator = 0x6074;
constexpr int kSubFmtFlags = 0x638A;
constexpr int kSubFmtPolarity = 0x71D3;
// The SPREAD block.
constexpr int kSubSpreadRows = 0x6202;
// The column id lies away from the run 0x6202 to 0x6206 that holds the rest of the block, so
// SpreadRow matches ids one by one and cannot test a range.
constexpr int kSubSpreadCols = 0x7132;
constexpr int kSubSpreadTabSize = 0x6203;
constexpr int kSubSpreadLayer = 0x6204;
constexpr int kSubSpreadAuto = 0x6205;
constexpr int kSubSpreadSortType = 0x6206;
// The display rows of a LAYERN block.
constexpr int kSubLayerVisibility = 0x60A9;
constexpr int kSubLayerFlashColor = 0x60AA;
constexpr int kSubLayerDrawColor = 0x60AB;
constexpr int kSubLayerComments = 0x60B3;
// RecordLayerAttributes passes this as the owner of the rows it writes itself, outside a recorded
// command.
constexpr int kKeywordLayerN = 0xB00C;
// PANELIZEMERGEDATA's mode.
constexpr int kMergeDataBlock = 0xB036;
constexpr int kSubMergeDataMode = 0x638E;
// The PLOTHPGL block (the plot rows shared with PLOTPS and PRINT read the HPGL record here).
constexpr int kPlotHpglBlock = 0xB016;
// PLOTPS writes the same rows from the PostScript record, and its own two.
constexpr int kPlotPsBlock = 0xB017;
constexpr int kSubPlotGreyScale = 0x6258;
// PRINT uses this id as well, together with 0x7102, 0x7104 and 0x7105, and reads it from another
// record. The owner test in RecordMacroSettings decides whether PlotRow or PrintRow answers, so
// neither may be called without it.
constexpr int kSubPlotFitToPage = 0x6259;
constexpr int kSubPlotOutFile = 0x7100;
constexpr int kSubPlotMediaSize = 0x7101;
constexpr int kSubPlotOffset = 0x61CB;
constexpr int kSubPlotScale = 0x7102;
constexpr int kSubPlotPadsOnly = 0x7103;
constexpr int kSubPlotBorder = 0x7104;
constexpr int kSubPlotBorderText = 0x7105;
constexpr int kSubPlotMode = 0x61CE;
constexpr int kSubPlotRotate = 0x7106;
constexpr int kSubPlotPlot = 0x7107;
constexpr int kSubPlotGo = 0x7108;
constexpr int kSubPlotBorderPen = 0x61D1;
constexpr int kSubPlotPenWidth = 0x61CC;
constexpr int kSubPlotPenSpeed = 0x61CD;
constexpr int kSubPlotFlashPen = 0x61CF;
constexpr int kSubPlotDrawPen = 0x61D0;
// The NETLIST block.
constexpr int kNetlistBlock = 0xB05A;
constexpr int kSubNetDigits = 0x618A;
constexpr int kSubNetMetric = 0x618B;
constexpr int kSubNetOutFile = 0x618C;
constexpr int kSubNetWellBehaved = 0x618D;
constexpr int kSubNetThruHoleLayer = 0x618E;
constexpr int kSubNetSinglePointNets = 0x618F;
constexpr int kSubNetIgnoreSelectGroup = 0x6190;
constexpr int kSubNetPreserveNets = 0x6191;
constexpr int kSubNetPreserveTypes = 0x6192;
constexpr int kSubNetGo = 0x6321;
// CREATEMILLPATHFROM's rows, in the keyword table's order.
constexpr int kMillFromBlock = 0xB07A;
constexpr int kMillBlock = 0xB054;
constexpr int kSubMillFromPlungeAngle = 0x60B4;
constexpr int kSubMillFromConvertArcs = 0x60B5;
constexpr int kSubMillFromSkipSlots = 0x60B6;
constexpr int kSubMillFromDoublePath = 0x60B7;
constexpr int kSubMillFromDestLayer = 0x60B8;
constexpr int kSubMillFromTool = 0x60B9;
constexpr int kSubMillFromMinimumArcSegments = 0x60BA;
constexpr int kSubMillFromMaxSegmentLength = 0x60BB;
constexpr int kSubMillFromMaxShortSegmentLength = 0x60BC;
constexpr int kSubMillFromSegmentLengthTolerance = 0x60BD;
constexpr int kSubMillFromSegmentAngleTolerance = 0x60BE;
constexpr int kSubMillFromCompensation = 0x60BF;
constexpr int kSubMillFromMaxOutlineGap = 0x60C0;
constexpr int kSubMillFromPlungeLength = 0x60C1;
constexpr int kSubMillFromOverShootLength = 0x60C2;
// The IMPORTDXF block (MERGEDXF shares it), its rows in the keyword table's order.
constexpr int kImportDxfBlock = 0xB02D;
constexpr int kSubDxfFile = 0x6280;
constexpr int kSubDxfGo = 0x6295;
// The EXPORTDXF block's rows, in the keyword table's order.
constexpr int kExportDxfBlock = 0xB026;
constexpr int kSubDxfOutFile = 0x619C;
// The IMPORTHPGL block (MERGEHPGL shares it).
constexpr int kSubHpglPlotSize = 0x6297;
constexpr int kSubHpglRotate = 0x71DC;
constexpr int kSubHpglPenSize = 0x6298;
constexpr int kSubHpglPen = 0x6299;
constexpr int kSubHpglGo = 0x629A;
// The test-point blocks: TESTPOINTSETUP, TESTPOINTPROBESETUP, TESTPOINTPROBETABLE,
// TESTPOINTGENERATION and TESTPOINTADD.
constexpr int kSubTpFlyingProbe = 0x61C3;
constexpr int kSubTpTopActive = 0x61C4;
constexpr int kSubTpTopUseSolder = 0x61C5;
constexpr int kSubTpTopTargetLyr = 0x61C6;
constexpr int kSubTpBotActive = 0x61C7;
constexpr int kSubTpBotUseSolder = 0x61C8;
constexpr int kSubTpBotTargetLyr = 0x61C9;
constexpr int kSubTpGridSize = 0x61CA;
constexpr int kSubTpDCodeToProbeMap = 0x6272;
constexpr int kSubTpProbeInfo = 0x6273;
constexpr int kSubTpEndPointsOnly = 0x620C;
constexpr int kSubTpIncludeIsolated = 0x620D;
constexpr int kSubTpDoubleSided = 0x620E;
constexpr int kSubTpThruBarrel = 0x620F;
constexpr int kSubTpOffsetForDrill = 0x6210;
constexpr int kSubTpGenerationGo = 0x6323;
constexpr int kSubTpAddSide = 0x6268;
constexpr int kSubTpAddByFlash = 0x6269;
constexpr int kSubTpAddGo = 0x6325;
// Probe codes run from 1 to this value inclusive. TestPointRow asks for the entry of each code in
// that range and skips those the probe table does not give.
constexpr int kTpProbeCodeMax = 12;
// TESTPOINTSAVEFIXTURE's rows.
constexpr int kSubFxIpc356A = 0x61E7;
constexpr int kSubFxNetlistFile = 0x61E8;
constexpr int kSubFxTopMapFile = 0x61E9;
constexpr int kSubFxBottomMapFile = 0x61EA;
constexpr int kSubFxTopPlate = 0x61EB;
constexpr int kSubFxBottomPlate = 0x61EC;
constexpr int kSubFxGo = 0x6327;
// TESTPOINTSTAGGER's rows, for the side of the current test layer.
constexpr int kSubStgSide = 0x61E0;
constexpr int kSubStgProbeSpacing = 0x61E1;
constexpr int kSubStgEdgeSpacing = 0x61E2;
constexpr int kSubStgMaxFlashSize = 0x61E3;
constexpr int kSubStgUseMiddle = 0x61E4;
constexpr int kSubStgWindow = 0x61E5;
constexpr int kSubStgInitialDirection = 0x61E6;
constexpr int kSubStgGo = 0x6326;
// Rows whose values are not recorded: MATCHPRIORITY, LINES, ARCS, TARGETS, CREATETOOLS of the
// Gerber to NC block.
constexpr int kSubG2nSilentFirst = 0x61A4;
// Both ends belong to the silent range, which makes five ids. The next one, 0x61A9, is
// kSubG2nFromLayer and is recorded, so raising this bound by one would drop the source layer from
// the block.
constexpr int kSubG2nSilentLast = 0x61A8;

// Appends to the text the recorder is building and adds neither tab nor line end. Line builds on
// it for whole rows; it is called directly where a line is put together in pieces or where only
// the pending line end is due.
void TypeSetting(std::string_view text) { MacroRecorderState().text.append(text); }

// Writes one complete row: leading tabs, the text, a line feed. An indent below zero counts as
// zero, because a negative int converted to size_t would become a huge repeat count.
void Line(int indent, std::string_view text)
{
    MacroRecorderState().text.append(static_cast<size_t>(indent > 0 ? indent : 0), '\t');
    TypeSetting(text);
    TypeSetting("\n");
}

// Switches are recorded as the macro constants $$YES and $$NO, not as 1 and 0. The few rows that
// write digits for a switch, such as Smooth in PourRow, do so without this helper.
std::string YesNo(bool on) { return on ? "$$YES" : "$$NO"; }

// The one place where a text value gets its macro quoting. Names and paths from the settings go
// through here, so that quoting can be changed in a single spot.
std::string Quoted(std::string_view text) { return MacroQuoted(text); }

// A zero-based layer index as the 1-based number the keywords read.
std::string LayerNumber(int index) { return std::to_string(static_cast<long long>(index) + 1); }

// The GO line of the blocks that may ask for a window when they run.
void GoRow(uint16_t flags, int indent)
{
    // The window bit is collected by rows written earlier in the block, such as By, WindowMode or
    // ByWindow. That is why RecordCommandSettings runs the GO lines as a second pass: a GO written
    // before those rows would miss the request for a window.
    if (flags & kRecordWindow) {
        Line(indent, "GetWindow\t\"Enter Window Coordinates\", $lx, $ly, $ux, $uy");
        Line(indent, "GO\t\t$lx, $ly, $ux, $uy");
    } else {
        Line(indent, "GO");
    }
}

// The selection lines of the editing blocks, from the filter their block's command reads (the
// select group's own inside SELECTGROUP); false for another line. ADDTYPES, REMOVETYPES, VERTEX
// and SEQNO write nothing: the type lines and the item picks carry what they set.
constexpr int kSelectGroupBlock = 0xB009;
constexpr int kCopyBlock = 0xB061;
constexpr int kMoveBlock = 0xB065;
constexpr int kSubSelOperation = 0x71DD;
constexpr int kSubSelBy = 0x71DE;
constexpr int kSubSelBoundary = 0x71DF;
constexpr int kSubSelAddTypes = 0x71E0;
constexpr int kSubSelMillCircles = 0x71ED;
constexpr int kSubSelDCode = 0x71EE;
constexpr int kSubSelLayer = 0x71EF;
constexpr int kSubSelToLayer = 0x71F0;
constexpr int kSubSelTool = 0x71F1;
constexpr int kSubSelPolarity = 0x71F2;
constexpr int kSubSelSeqNo = 0x71F3;
// The break-tab definition the tabs of ADDBREAKTAB take.
constexpr int kSubBreakTabName = 0x6275;

// The select-group commands and the operation each records.
constexpr int kCmdNewSelection = 1610;

// Maps a select-group command to the number its Mode line carries: 1620 gives 0, 1630 gives 2,
// 1600 gives 3, and every other number gives 1. The new selection 1610 therefore also gives 1, and
// SelectionRow puts the clearing step in front of it.
int SelectGroupCommandOperation(int commandNumber)
{
    switch (commandNumber) {
    case 1620:
        return 0;
    case 1630:
        return 2;
    case 1600:
        return 3;
    default:
        return 1;
    }
}

// Handles the selection lines shared by the editing blocks. A true result means the id is dealt
// with, even when no line was written, so the caller must not treat true as proof of output. By
// can add bits to flags, which the block's GO line reads later.
bool SelectionRow(uint16_t& flags, int id, int ownerId, int commandNumber, int indent)
{
    // Takes 0x71DD and the run 0x71DE to 0x71F3. Past this test each id returns true, because the
    // default case of the switch claims the ones that write nothing.
    if (id != kSubSelOperation && (id < kSubSelBy || id > kSubSelSeqNo))
        return false;
    // SELECTGROUP keeps a filter of its own, so its rows must not be read from the filter the
    // other editing commands use. The reference is only read here.
    CSelectFilter& f = ownerId == kSelectGroupBlock ? GroupSelectFilter() : CurrentSelectFilter();
    // The item type lines, in the table's order from FLASHES: the type codes they stand for.
    static constexpr std::pair<int, const char*> kTypes[] = {
        {ITEM_FLASH, "Flashes\t"},     {ITEM_DRAW, "Draws\t\t"},          {ITEM_ARC, "Arcs\t\t"},
        {ITEM_TEXT, "Text\t\t"},      {ITEM_POLY, "Polys\t\t"},          {-1, nullptr},
        {ITEM_DRILL, "Drills\t\t"},   {ITEM_SLOT, "Slots\t\t"},          {ITEM_DRILLED_CIRCLE, "DrillCircles\t"},
        {ITEM_DRILLED_TEXT, "DrillText\t"}, {ITEM_MILL_PATH, "MillPaths\t"}, {ITEM_MILL_CIRCLE, "MillCircles\t"}};
    // The type lines start two ids after ADDTYPES, since the id directly after it has no type, and
    // end with the mill circles. That gives indexes 0 to 11 for the twelve table entries: 0x71E2
    // is index 0, Flashes, 0x71E8 is index 6, Drills, and 0x71ED is index 11, MillCircles.
    if (id > kSubSelAddTypes + 1 && id <= kSubSelMillCircles) {
        const auto& [type, name] = kTypes[id - (kSubSelAddTypes + 2)];
        // Index 5 has no name; it keeps the later entries in step with their ids and writes
        // nothing. For a named type the code is compared with the size of kinds first, so a type
        // beyond the end of the filter's list is recorded as $$NO and not read out of bounds.
        if (name)
            Line(indent, std::string(name) +
                             YesNo(type < static_cast<int>(f.kinds.size()) && f.kinds[static_cast<size_t>(type)] != 0));
        return true;
    }
    switch (id) {
    case kSubSelBy: {
        // SEQNO's pick of one item rides on another mode; SEQNO itself writes nothing.
        const uint32_t mode = (f.mode & ~FILTER_MODE_PICK_REFERENCE) ? f.mode & ~FILTER_MODE_PICK_REFERENCE : f.mode;
        // Item mode is the answer when none of the tested bits is set. Each pair couples the text
        // of the By line with the recorder flag that belongs to it, so the two cannot drift apart.
        std::pair<const char*, uint16_t> by = {"$$ITEMMODE", kRecordItemMode};
        // The tests run in a fixed order and the first hit wins. Bits 2 and 4 both mean a window,
        // so a mode of 12 (8 and 4) is recorded as $$WINDOWMODE, while 24 (16 and 8) is recorded
        // as $$GROUPMODE.
        if (mode & 6)
            by = {"$$WINDOWMODE", kRecordWindow};
        else if (mode & 8)
            by = {"$$GROUPMODE", kRecordGroupMode};
        else if (mode & 16)
            by = {"$$LAYERMODE", kRecordLayerMode};
        else if (mode & 32)
            by = {"4", kRecordMode4};
        else if (mode & 128)
            by = {"(USERDATA not implemented in macros)", kRecordUserData};
        Line(indent, std::string("By\t\t") + by.first);
        // Passes the chosen mode on to the caller. With kRecordWindow among the bits, the GO row
        // later writes a GetWindow line and a GO with four coordinates.
        flags |= by.second;
        return true;
    }
    case kSubSelBoundary:
        // Bit 4 is also one of the two window bits tested for By, so a filter with Boundary on is
        // recorded with By $$WINDOWMODE as well.
        Line(indent, "Boundary\t" + YesNo((f.mode & 4) != 0));
        return true;
    case kSubSelDCode:
        Line(indent, "DCode\t\t" + Quoted(f.GetDCodeText()));
        return true;
    case kSubSelTool:
        Line(indent, "Tool\t\t" + Quoted(f.GetToolText()));
        return true;
    case kSubSelLayer: {
        // Every layer is layer 0 to the LAYER line; a filter of no layer has no line that reads back.
        const CLayerTable* design = f.owner ? f.owner : GetLayerTable();
        // FormatNumberList is given layer numbers counted from 1, so wanted has one spare element
        // at index 0. Candidates holds just the valid layers of the design, which lets the list be
        // judged against layers that exist.
        std::vector<int> candidates, wanted(f.layers.size() + 1, 0);
        for (int n = 0; design && n < design->GetCount(); ++n)
            if (design->IsValidLayer(n, false))
                candidates.push_back(n + 1);
        // Shifts the zero-based layer flags up by one. With layers {0, 1, 1} the result is {0, 0,
        // 1, 1}, so layers 2 and 3 are wanted.
        for (size_t i = 0; i < f.layers.size(); ++i)
            wanted[i + 1] = f.layers[i];
        // Two results are words and not numbers: "All" becomes layer 0, and "None" leaves the line
        // out. Any other text goes into the line as it is.
        const std::string list = FormatNumberList(candidates, wanted, true);
        if (list == "All")
            Line(indent, "Layer\t\t0");
        else if (list != "None")
            Line(indent, "Layer\t\t" + list);
        return true;
    }
    case kSubSelPolarity:
        // Both flags give "Both" and clear alone gives "Clear". Dark alone gives "Dark", and so
        // does a filter with neither flag set, so the line always carries one of three words.
        Line(indent, std::string("Polarity\t\"") +
                         (f.darkWanted && f.clearWanted ? "Both" : f.clearWanted ? "Clear" : "Dark") + "\"");
        return true;
    case kSubSelToLayer:
        // MOVE records the destination held by the macro shell. COPY gets no ToLayer line at all,
        // and the other blocks that own this keyword get 0. Testing COPY last matters, since it
        // must not fall into the zero case.
        if (ownerId == kMoveBlock)
            Line(indent, "ToLayer\t" + LayerNumber(MacroShell().MoveDestinationLayer()));
        else if (ownerId != kCopyBlock)
            Line(indent, "ToLayer\t0");
        return true;
    case kSubSelOperation:
        // SELECTGROUP's mode comes from the select-group command it records: a new selection
        // clears the group first, then adds.
        if (ownerId == kSelectGroupBlock && commandNumber >= 0) {
            // Command 1610 is recorded as two steps. The rows are Mode 0 and GO, then Mode 1 from
            // the line below, and the GO of the second pass runs that add. The early GO stands in
            // the first pass on purpose, because it has to come between the two Mode lines.
            if (commandNumber == kCmdNewSelection) {
                Line(indent, "Mode\t\t0");
                Line(indent, "GO");
            }
            // Reached only for SELECTGROUP with a command number of zero or more. A negative
            // number skips this branch, and the operation is then taken from
            // MacroSelectGroupOperation.
            Line(indent, "Mode\t\t" + std::to_string(SelectGroupCommandOperation(commandNumber)));
            return true;
        }
        // PANELIZEMERGEDATA has a MODE of its own that a "Mode" line would set instead.
        Line(indent, (ownerId == kMergeDataBlock ? "Operation\t" : "Mode\t\t") +
                         std::to_string(ownerId == kSelectGroupBlock ? MacroSelectGroupOperation()
                                                                     : MacroSelectionOperation()));
        return true;
    default:
        // ADDTYPES, REMOVETYPES, VERTEX, SEQNO.
        return true;
    }
}

// One pass over the keyword table: the command's sub-keywords, or only its GO lines.
void RecordSubKeywords(bool& pendingLineEnd, uint16_t& flags, int commandId, int commandNumber, bool goLines,
                       int indent)
{
    // Counts for this pass alone. The table can list OPERATION and MODE for the same block, and
    // both carry the id kSubSelOperation, so without this mark the same setting would be recorded
    // twice.
    bool modeWritten = false;
    // The rows appear in the order of the keyword table, not in the order of the code here. Rows
    // that depend on an earlier one, such as a map after the line that clears it, rely on that
    // order, so moving table entries changes the recorded macro.
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        if (!KeywordHasContext(i, commandId))
            continue;
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        // The keyword's text, not its id, decides the pass, since the blocks have different ids
        // for their GO. With goLines false all rows except GO are handled; with true, nothing but
        // GO.
        if ((std::string_view(k.keyword) == "GO") != goLines)
            continue;
        // The command's own line is still open when recording starts. It is closed as soon as one
        // sub-keyword belongs to the command, even if its row then writes nothing. The cleared
        // flag also tells RecordCommandSettings that there was something to record.
        if (pendingLineEnd) {
            pendingLineEnd = false;
            TypeSetting("\n");
        }
        // OPERATION and MODE share one id: one line per pass.
        if (k.id == kSubSelOperation) {
            if (modeWritten)
                continue;
            modeWritten = true;
        }
        // Flags is passed along by reference, so what one row sets is still there for later rows
        // of this pass and for the GO pass.
        RecordMacroSettings(flags, i, commandId, commandNumber, indent);
    }
}

// A length in inches, up to nine decimals, trailing zeros removed.
std::string Ipc356Inches(int length)
{
    // There are 2540000 database units to the inch, so 25400 units are printed as 0.010000000 and
    // end up as 0.01. The buffer has ample room, since an int divided by that number stays below a
    // thousand.
    char b[64];
    std::snprintf(b, sizeof b, "%.9f", length / 2540000.0);
    std::string text(b);
    // The fixed nine decimals mean there is always a point in the text, and the loop stops there.
    // Zeros before the point are therefore kept: 10.000000000 becomes "10." and not "1".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    // Removes a point with no digits left behind it. Zero goes from 0.000000000 to "0." and then
    // to "0", so the result is never empty.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// The EXPORTIPCD356A and EXPORTIPCD356TESTPOINTS rows from the current export settings; false for
// an id outside the blocks.
bool Ipc356Row(int id, int indent)
{
    // The export settings hold the file and drill layer, and their Ipc part holds the switches and
    // distances. Both are read afresh for each row.
    const tagNETLIST_SETTINGS& s = GetCurrentExportSettings();
    const tagIPCEXPORTSETTINGS& r = s.Ipc;
    // The name comes without a tab and gets one here. The similar helpers in other row functions
    // expect the tabs inside the name, so rows cannot be copied between them unchanged.
    auto flag = [&](const char* name, int value) { Line(indent, std::string(name) + "\t" + YesNo(value != 0)); };
    switch (id) {
    case 0x71D4:
        Line(indent, "Format\t" + std::to_string(r.Format));
        return true;
    case 0x6075:
        Line(indent, "OutFile\t" + Quoted(s.OutFile));
        return true;
    case 0x6076:
        Line(indent, "DrillLyr\t" + LayerNumber(s.DrillLayer));
        return true;
    case 0x6077: flag("UnconnectedPads", r.IncludeIsolatedPads); return true;
    case 0x6078: flag("IdentifyMidPoints", r.IdentifyMidPoints); return true;
    case 0x6079: flag("SolderMask", r.IncludeSoldermaskInfo); return true;
    case 0x607A: flag("InnerLyrData", r.IncludeInnerLayers); return true;
    case 0x607B: flag("ConductorData", r.IncludeConductorInfo); return true;
    case 0x607C: flag("FillPolys", r.IncludeRasterPolygons); return true;
    case 0x607D:
        // This length and the two further down use the trimmed nine-decimal form, whereas other
        // blocks write their lengths through FormatReal.
        Line(indent, "FillSize\t" + Ipc356Inches(r.VectorFillSize));
        return true;
    case 0x607E: flag("NetAdjacencyData", r.IncludeAdjacencyInfo); return true;
    case 0x607F:
        Line(indent, "NetAdjacencyDist\t" + Ipc356Inches(r.MaximumAdjacencyDistance));
        return true;
    case 0x6080:
        Line(indent, "CoIncidenceTolerance\t" + Ipc356Inches(r.PadstackTolerance));
        return true;
    case 0x6081: flag("ComponentInfo", r.IncludeComponentInfo); return true;
    case 0x6082: flag("ProbePoints", r.IncludeProbePoints); return true;
    case 0x6083: flag("ProbeTopLyr", r.TopLayerProbePoints); return true;
    case 0x6084: flag("ProbeBotLyr", r.BottomLayerProbePoints); return true;
    case 0x6085: flag("ProbePointsOnly", r.ProbePointsOnly); return true;
    default:
        return false;
    }
}

// The EXPORTAOT rows from the export state; false for an id outside the block.
bool AotRow(uint16_t& flags, int id, int indent)
{
    // Folder and layer lists belong to the state itself, while the switches and measures sit in
    // its settings. Lists produce one line per entry, so an empty list leaves no line but still
    // counts as handled.
    const tagAOTSTATE& state = AotState();
    const tagAOTSETTINGS& s = state.settings;
    switch (id) {
    case kSubAotFolder:
        Line(indent, "DestinationDirectory\t" + Quoted(state.folder));
        return true;
    case kSubAotExportLayer: {
        CLayerTable* design = GetLayerTable();
        // Each layer gets its own line with its number and its file name. If the design has no
        // such layer, or there is no design, the line is still written with an empty name, so the
        // list keeps its length.
        for (const int n : state.exportLayers) {
            CLayer* layer = design ? design->GetLayer(n) : nullptr;
            Line(indent, "ExportLayer\t\t" + LayerNumber(n) + ", " + Quoted(layer ? layer->GetAOTFileName() : ""));
        }
        return true;
    }
    case kSubAotDrillLayer:
        for (const int n : state.drillLayers)
            Line(indent, "DrillLayer\t\t" + LayerNumber(n));
        return true;
    case kSubAotAdvanced:
        // The setting is stored the other way round: Advanced is $$YES exactly when basic is 0.
        Line(indent, "Advanced\t" + YesNo(s.basic == 0));
        return true;
    case kSubAotToolHoleX:
        Line(indent, "ToolingHoleX\t" + FormatMacroNumber(s.toolHoleX));
        return true;
    case kSubAotToolHoleY:
        Line(indent, "ToolingHoleY\t" + FormatMacroNumber(s.toolHoleY));
        return true;
    case kSubAotCheckSum:
        Line(indent, "CheckSum\t" + YesNo(s.checkSum != 0));
        return true;
    case kSubAotSeries:
        // The series is stored in thousands, so a stored 4 is recorded as 4000. Changing the
        // factor here would make the line disagree with the stored form.
        Line(indent, "MachineSeries\t" + std::to_string(s.series * 1000));
        return true;
    case kSubAotCamera: {
        char text[64];
        // The stored resolution is in hundredths, so 250 is written as 2.500000. The division by
        // 100.0 keeps the fraction, which an integer division would cut off.
        std::snprintf(text, sizeof text, "CameraResolution\t%f", s.camera / 100.0);
        Line(indent, text);
        return true;
    }
    case kSubAotTrackWidth:
        Line(indent, "TrackWidth\t" + FormatMacroNumber(s.trackWidth));
        return true;
    case kSubAotTrackSpacing:
        Line(indent, "TrackSpacing\t" + FormatMacroNumber(s.trackSpacing));
        return true;
    case kSubAotByWindow:
        Line(indent, "ByWindow\t" + YesNo(s.byWindow != 0));
        // When on, both the switch bit and the window request are set; when off, only the bit that
        // says so. The GO case then sets or clears the request again from the same setting, so
        // bits left by other rows do not matter there.
        flags |= s.byWindow ? (kRecordWindowOn | kRecordWindow) : kRecordWindowOff;
        return true;
    case kSubAotGo:
        // The switch itself decides the window form.
        if (s.byWindow)
            flags |= kRecordWindow;
        else
            flags &= static_cast<uint16_t>(~kRecordWindow);
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The SPREAD rows from the design's spread settings; false for an id outside the block.
bool SpreadRow(int id, int indent)
{
    // The spread settings belong to the design, and two of the rows are packed into the bits of
    // Options.
    const tagLYRSPREAD& s = GetDesignEnv().LayerSpread;
    switch (id) {
    case kSubSpreadRows:
        Line(indent, "Rows\t\t" + std::to_string(s.Rows));
        return true;
    case kSubSpreadCols:
        Line(indent, "Cols\t\t" + std::to_string(s.Columns));
        return true;
    case kSubSpreadTabSize:
        // Inches with all their digits: the block reads back the same spacing.
        Line(indent, "TabSize\t\t" + FormatReal(s.TabX / 2540000.0) + ", " + FormatReal(s.TabY / 2540000.0));
        return true;
    case kSubSpreadLayer:
        Line(indent, "Layer\t\t" + LayerNumber(s.Layer));
        return true;
    case kSubSpreadAuto:
        // Bit 0 is the automatic spread and bit 1, read below, the sort type. Options of 3 gives
        // $$YES and SortType 1, while 2 gives $$NO and SortType 1.
        Line(indent, "AutoSpread\t" + YesNo((s.Options & 0x1) != 0));
        return true;
    case kSubSpreadSortType:
        Line(indent, "SortType\t" + std::to_string((s.Options >> 1) & 1u));
        return true;
    default:
        return false;
    }
}

// Declared ahead of its definition because the Extents row of LayerRow needs it before the
// fabrication rows begin. The two signatures must stay the same.
std::string Inches(long long db);

// The LAYERN display rows of the block's layer; "(not set)" outside a layer's block. False for an
// id outside them.
bool LayerRow(int id, int indent)
{
    // The layer is not a parameter; it comes from the macro run's currentLayer. Whoever records
    // layer rows must set that first, as RecordLayerAttributes does.
    CLayerTable* design = GetLayerTable();
    const int n = MacroRun().currentLayer;
    // A negative number, a missing design or an invalid layer all end as a null pointer. The three
    // display rows then write "(not set)", and the other rows write nothing but still claim their
    // id.
    const CLayer* layer = design && n >= 0 && design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
    switch (id) {
    case kSubLayerVisibility: {
        // Visibility 1 is On and 2 is Ref. Any other value is recorded as Off.
        const char* shown = !layer   ? "(not set)"
            : layer->Visibility == 1 ? "On"
            : layer->Visibility == 2 ? "Ref"
                                     : "Off";
        Line(indent, std::string("Visibility\t\"") + shown + "\"");
        return true;
    }
    case kSubLayerFlashColor:
        Line(indent, "FlashColor\t" + Quoted(layer ? ColorName(static_cast<int>(layer->FlashColor)) : "(not set)"));
        return true;
    case kSubLayerDrawColor:
        Line(indent, "DrawColor\t" + Quoted(layer ? ColorName(static_cast<int>(layer->DrawColor)) : "(not set)"));
        return true;
    default:
        break;
    }
    // The layer's own rows, each in the form its LAYERN line reads back; outside a layer's block they
    // have nothing to read.
    switch (id) {
    case 0x60A6:
        // A list id of 0 means that the layer has no aperture list, which the line shows as "-".
        // StringPtr is called just for an id that is set.
        if (layer)
            Line(indent, "ApList\t\t" + Quoted(layer->ApList ? StringPtr(layer->ApList) : "-"));
        return true;
    case 0x60A7:
        // The layer's file (FILE sets the file, LYRNAME the name).
        if (layer)
            Line(indent, "File\t\t" + Quoted(layer->File));
        return true;
    case 0x60A8:
        // An empty layer name is written as "-", so the line never carries an empty text.
        if (layer)
            Line(indent, "LyrName\t\t" + Quoted(layer->LyrName.empty() ? "-" : layer->LyrName));
        return true;
    case 0x719A:
        // Value 1 is dark, and every other stored value is recorded as clear.
        if (layer)
            Line(indent, std::string("Polarity\t\"") + (layer->Polarity == 1 ? "Dark" : "Clear") + "\"");
        return true;
    case 0x60AC:
        if (layer)
            Line(indent, "Type\t\t" + Quoted(LayerTypeName(layer->Type)));
        return true;
    case 0x60AD:
        if (layer)
            Line(indent, "FType\t\t" + Quoted(GetFileKindName(layer->Ftype)));
        return true;
    case 0x60AE:
        // Extents no file gave are not written: EXTENTS takes only a rectangle.
        if (layer && layer->extents.x1 <= layer->extents.x2 && layer->extents.y1 <= layer->extents.y2)
            Line(indent, "Extents\t\t" + Inches(layer->extents.x1) + ", " + Inches(layer->extents.y1) + ", " +
                             Inches(layer->extents.x2) + ", " + Inches(layer->extents.y2));
        return true;
    case 0x60AF:
        // The key is a zero-based number and is written counted from 1. The sum is done in long
        // long, so the largest int does not overflow. NetID below is written without such a shift.
        if (layer)
            Line(indent, "Key\t\t" + std::to_string(static_cast<long long>(layer->Key) + 1));
        return true;
    case 0x60B0:
        if (layer)
            Line(indent, "NetID\t\t" + std::to_string(layer->NetID));
        return true;
    case 0x60B1:
        if (layer)
            Line(indent, "Virtual\t\t" + YesNo(layer->Virtual != 0));
        return true;
    case kSubLayerComments: {
        // All comment lines as the one text COMMENTS splits at its line feeds again; none clears them.
        if (!layer)
            return true;
        // The lines are joined with a line feed between them and none at the end, so {"A", "B"}
        // becomes one quoted text of two lines. A layer without comments gives an empty text, and
        // that line is written too.
        std::string joined;
        for (const std::string& comment : layer->GetComments())
            joined += (joined.empty() ? "" : "\n") + comment;
        Line(indent, "Comments\t" + Quoted(joined));
        return true;
    }
    case 0x60B2:
        // The layer is held through a const pointer, so the call needs the cast. A layer without a
        // tool table writes nothing, and of the name at most 199 characters go into the line.
        if (CNCToolTable* table = layer ? const_cast<CLayer*>(layer)->GetNCToolTable() : nullptr)
            Line(indent, "NCToolTable\t" + Quoted(table->GetName().substr(0, 199)));
        return true;
    default:
        return false;
    }
}

// The FORMAT group's rows from the current format record; without one each value is "(not set)".
// False for an id outside the group.
bool FormatRow(int id, int indent)
{
    // The record is the one SelectFormatRecord stored. It may be null, and each row must allow for
    // that.
    const tagFILEFORMAT* f = MacroRun().currentFormat;
    // The helper looks at the record itself, so with none the value passed in does not matter and
    // "(not set)" is written. The word stands without quotes here, unlike in the dialect and mode
    // rows.
    const auto yesNo = [&](const char* name, bool on) {
        Line(indent, std::string(name) + (f ? YesNo(on) : std::string("(not set)")));
    };
    switch (id) {
    case kSubFmtDialect:
        Line(indent, std::string("Dialect\t\t\t\"") + (f ? GetFormatTypeName(f->dialect) : "(not set)") + "\"");
        return true;
    case kSubFmtDigits:
        // Both numbers are given as one value, so a format of 2 and 4 digits reads "2, 4". Without
        // a record the line still carries two parts.
        Line(indent,
             "M.N\t\t\t" +
                 (f ? std::to_string(f->integerDigits) + ", " + std::to_string(f->decimalDigits)
                    : std::string("(not set), (not set)")));
        return true;
    case kSubFmtMode:
        Line(indent,
             std::string("Mode\t\t\t\"") + (f ? (f->mode == kModeAbsolute ? "Absolute" : "Incremental") : "(not set)") +
                 "\"");
        return true;
    case kSubFmtZeros: {
        if (!f) {
            Line(indent, "ZeroSuppression\t(not set)");
            return true;
        }
        // Three codes have a name. Any other code is written as "(not set)" in quotes, while a
        // missing record above writes the same words without them.
        const int z = f->zeroSuppression;
        const char* name = z == kZeroLeading ? "Leading"
            : z == kZeroTrailing             ? "Trailing"
            : z == kZeroNone                 ? "None"
                                             : "(not set)";
        Line(indent, std::string("ZeroSuppression\t\"") + name + "\"");
        return true;
    }
    case kSubFmtMetric:
        // The argument is evaluated before the helper is entered, so the test of f has to stand
        // here as well. Without it a null record would be read before "(not set)" could be chosen.
        yesNo("Metric\t\t\t", f && f->metric);
        return true;
    case kSubFmtModal:
        yesNo("Modal\t\t\t", f && f->modal);
        return true;
    case kSubFmtUserData:
        yesNo("UserData\t\t", f && f->userData);
        return true;
    case kSubFmtNets:
        yesNo("Nets\t\t\t", f && f->nets);
        return true;
    case kSubFmtFlattenCustoms:
        yesNo("FlattenCustoms\t\t\t", f && f->HasFlag(kFmtFlattenCustoms));
        return true;
    case kSubFmtGCmds:
        yesNo("GCmds\t\t\t", f && f->gCommands);
        return true;
    case kSubFmtCharSet:
        // No line at all without a record or a name for its character set.
        if (f) {
            // GetDataCodeName answers "-" for a character set it has no name for, and that answer
            // must not reach the macro as if it were a name.
            const std::string_view name = GetDataCodeName(f->characterSet);
            if (name != "-")
                Line(indent, "CharSet\t\t\"" + std::string(name) + "\"");
        }
        return true;
    case kSubFmtArcs360:
        yesNo("Arcs360\t\t", f && f->allArcs360);
        return true;
    case kSubFmtArcsModal:
        // The record holds the opposite of what the keyword says, so the value is negated. The
        // test of f comes first, as in the other rows.
        yesNo("ArcsModal\t\t", f && !f->arcsNotModal);
        return true;
    case kSubFmtHonorCrLf:
        yesNo("HonorCRLF\t\t", f && f->honorCrLf);
        return true;
    case kSubFmtComments:
        yesNo("Comments\t\t", f && f->comments);
        return true;
    case kSubFmtDecRnM02:
        yesNo("DecRnM02\t\t", f && f->rnM02Decrement);
        return true;
    case kSubFmtPolarity:
        Line(indent,
             std::string("Polarity\t\t") +
                 (!f                             ? "(not set - use $$LAYERCOMPOSITES or $$INDIVIDUALITEMS)"
                      : f->createComposites != 0 ? "$$LAYERCOMPOSITES"
                                                 : "$$INDIVIDUALITEMS"));
        return true;
    case kSubFmtTerminator:
    case kSubFmtFlags:
        return true;  // not recorded
    default:
        return false;
    }
}

// The PLOTHPGL and PLOTPS rows from the design's HPGL or PostScript settings: lengths in inches
// with all their digits, so that the block plots the same again; false for an id outside the block.
bool PlotRow(int kind, int id, int indent)
{
    // Kind is used directly as an index into the design's plot records, so it must be one of the
    // plot kinds, such as kPlotHpgl or kPlotPostScript, that RecordMacroSettings passes.
    const tagPLOT& p = GetDesignEnv().Plots[static_cast<std::size_t>(kind)];
    const auto inches = [](int db) { return FormatReal(db / 2540000.0); };
    switch (id) {
    case kSubPlotOutFile:
        Line(indent, "OutFile\t\t" + Quoted(p.OutFile));
        return true;
    case kSubPlotMediaSize:
        Line(indent, "MediaSize\t" + inches(p.MediaWidth) + ", " + inches(p.MediaHeight));
        return true;
    case kSubPlotOffset:
        Line(indent, "Offset\t\t" + inches(p.OffsetX) + ", " + inches(p.OffsetY));
        return true;
    case kSubPlotScale:
        Line(indent, "Scale\t\t" + FormatReal(p.Scale));
        return true;
    case kSubPlotPadsOnly:
        Line(indent, "PadsOnly\t" + YesNo(p.PadsOnly != 0));
        return true;
    case kSubPlotBorder:
        // Border packs two values: bit 0 switches the border on and the bits above it hold the
        // pen. A value of 7 records Border $$YES and BorderPen 3.
        Line(indent, "Border\t\t" + YesNo((p.Border & 1) != 0));
        return true;
    case kSubPlotBorderPen:
        // A stored value of 0 or 1 has no pen in its upper bits, and the pen is then written as 1.
        // The line therefore never names a pen below 1.
        Line(indent, "BorderPen\t" + std::to_string(std::max(1, p.Border >> 1)));
        return true;
    case kSubPlotBorderText:
        // The text comes from the page setup record and not from the plot record, so the HPGL and
        // PostScript blocks record the same border text.
        Line(indent, "BorderText\t" + Quoted(CommandSettingsRecords().PageSetup.BorderText));
        return true;
    case kSubPlotPenWidth:
        Line(indent, "PenWidth\t" + inches(p.PenWidth));
        return true;
    case kSubPlotPenSpeed:
        Line(indent, "PenSpeed\t" + std::to_string(p.PenSpeed));
        return true;
    case kSubPlotFlashPen:
    case kSubPlotDrawPen: {
        // Every layer with items: the plot takes each one's own pens.
        CLayerTable* design = GetLayerTable();
        const bool flash = id == kSubPlotFlashPen;
        // The loop runs over the pens and not over the layers, so it cannot leave the pen array. A
        // pen entry whose layer is missing or empty is skipped, and with no design nothing is
        // written.
        for (std::size_t n = 0; design && n < p.Pens.size(); ++n) {
            const CLayer* layer = design->GetLayer(static_cast<int>(n));
            if (!layer || layer->IsEmpty(true))
                continue;
            Line(indent,
                 std::string(flash ? "FlashPen\t" : "DrawPen\t\t") + LayerNumber(static_cast<int>(n)) + ", " +
                     std::to_string(flash ? p.Pens[n].Pen : p.Pens[n].Speed));
        }
        return true;
    }
    case kSubPlotMode: {
        // The PostScript plot fills or not (bit 0); its MODE line is written only for a fill.
        if (kind == kPlotPostScript) {
            // Nothing is written for a PostScript plot that does not fill, but the id is still
            // claimed so that no unhandled line appears.
            if (p.Options & 0x1u)
                Line(indent, "Mode\t\t\"Fill\"");
            return true;
        }
        // Two bits give four values: 0 is Sketch, 1 is Outline, and both 2 and 3 are recorded as
        // Fill.
        const unsigned mode = p.Options & 0x3u;
        Line(indent, std::string("Mode\t\t\"") + (mode == 0 ? "Sketch" : mode == 1 ? "Outline" : "Fill") + "\"");
        return true;
    }
    case kSubPlotGreyScale:
        Line(indent, "GreyScale\t" + YesNo((p.Options & 0x10u) != 0));
        return true;
    case kSubPlotFitToPage:
        // The plot computes its scale when the stored one is 0.
        Line(indent, "FitToPage\t" + YesNo(p.Scale <= 0));
        return true;
    case kSubPlotRotate:
        Line(indent, "Rotate\t\t" + YesNo(p.Rotate != 0));
        return true;
    case kSubPlotPlot:
        return true;  // not recorded: GO plots
    case kSubPlotGo:
        Line(indent, "GO");
        return true;
    default:
        return false;
    }
}

// The IMPORTHPGL rows from the design's HPGL import settings. Every pen is written with its width
// and D-code (0: a free one), so that a replay imports with the same pens whatever was set before;
// a pen without a width has no line, as PENSIZE takes none. False for an id outside the block.
bool HpglImportRow(uint16_t flags, int id, int indent)
{
    // Pens are numbered from 1 in the lines and from 0 in the arrays, for the widths and for the
    // D-codes alike.
    const tagHPGLIN& h = GetDesignEnv().HpglIn;
    switch (id) {
    case kSubHpglPlotSize:
        Line(indent, std::string("PlotSize\t") + Quoted(h.SmallPlotSize ? "Small" : "Large"));
        return true;
    case kSubHpglRotate:
        Line(indent, "Rotate\t\t" + YesNo(h.Rotate != 0));
        return true;
    case kSubHpglPenSize:
        // Widths are stored in database units, so the entry at index 0 with 25400 units is
        // recorded as pen 1 with 0.01.
        for (std::size_t n = 0; n < h.PenSizes.size(); ++n)
            if (h.PenSizes[n] > 0)
                Line(indent, "PenSize\t\t" + std::to_string(n + 1) + ", " + FormatReal(h.PenSizes[n] / 2540000.0));
        return true;
    case kSubHpglPen:
        for (std::size_t n = 0; n < h.PenDcodes.size(); ++n) {
            // A D-code outside the range for user apertures is replaced by 0 when the line is
            // written. The stored value is left as it is.
            const int d = h.PenDcodes[n];
            Line(indent, "Pen\t\t" + std::to_string(n + 1) + ", " +
                             std::to_string(d >= kFirstUserDCode && d <= kLastUserDCode ? d : 0));
        }
        return true;
    case kSubHpglGo:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The IMPORTDXF rows from the design's DXF import settings: widths in inches with all their
// digits; the maps as MAPLAYERTO and MAPBLOCKTO lines after a line that empties them, so that a
// replay reads the same maps whatever was mapped before. False for an id outside the block.
bool DxfExportRow(int id, int indent)
{
    // The switch works on the distance from the first id of the block, so the cases depend on the
    // ids being consecutive. Id 0x619E is distance 2 and writes BatchMode. An id below the first
    // gives a negative distance and falls to the default.
    const tagDXF_EXPORT& d = GetDesignEnv().DxfExport;
    switch (id - kSubDxfOutFile) {
    case 0:
        Line(indent, "OutFile\t\t" + Quoted(d.OutputFile));
        return true;
    case 1:
        Line(indent, "RepFile\t\t" + Quoted(d.ReportFile));
        return true;
    case 2:
        Line(indent, "BatchMode\t" + YesNo(d.OneFilePerLayer != 0));
        return true;
    case 3:
        Line(indent, "Metric\t\t" + YesNo(d.Metric != 0));
        return true;
    case 4:
        Line(indent, "Endcaps\t\t" + YesNo(d.EndCaps != 0));
        return true;
    case 5:
        Line(indent, "Circles\t\t" + YesNo(d.RoundPadsAsCircles != 0));
        return true;
    case 6:
        Line(indent, "VisibleLayers\t" + YesNo(d.VisibleLayersOnly != 0));
        return true;
    case 7:
        Line(indent, "CustomEndcaps\t" + YesNo(d.EndCapsInCustoms != 0));
        return true;
    default:
        return false;
    }
}

// Like DxfExportRow, this switches on the distance from the block's first id. The widths and the
// scale are written as they are stored, without the division by 2540000 that other blocks need.
bool DxfImportRow(int id, int indent)
{
    const tagDXFIMPORT& d = GetDesignEnv().DxfImport;
    switch (id - kSubDxfFile) {
    case 0:
        Line(indent, "File\t\t" + Quoted(d.FileName));
        return true;
    case 1:
        Line(indent, "RepFile\t\t" + Quoted(d.ReportFile));
        return true;
    case 2:
        Line(indent, "FontDir\t\t" + Quoted(d.FontFolder));
        return true;
    case 3:
        // Written whatever the map holds, even when it is empty. The map's lines come from the
        // next id, so this row has to precede that one in the keyword table, or a replay would
        // clear the entries it has just read.
        Line(indent, "ClearLayerMap\t$$YES");
        return true;
    case 4:
        // One line for each pair of name and layer, so a name mapped to three layers takes three
        // lines. Names and layers are parallel arrays under the same index. A name without layers
        // writes nothing.
        for (int i = 0; i < d.LayerMap.Count(); ++i)
            for (int layer : d.LayerMap.layers[static_cast<size_t>(i)])
                Line(indent, "MapLayerTo\t\t" + Quoted(d.LayerMap.names[static_cast<size_t>(i)]) + "," +
                                 std::to_string(layer));
        return true;
    case 5:
        Line(indent, "IncLayerZero\t" + YesNo(d.IncludeLayer0 != 0));
        return true;
    case 6:
        Line(indent, "FirstSeqLayer\t" + std::to_string(d.FirstLayer));
        return true;
    case 7:
        // The colour switch goes before the stored mode: while it is on, kDxfMapByColour is
        // written and LayerMappingMode is ignored.
        Line(indent, "MapLayersBy\t" + std::to_string(d.MapByColour ? kDxfMapByColour : d.LayerMappingMode));
        return true;
    case 8:
        Line(indent, "Scale\t\t" + FormatReal(d.Scale));
        return true;
    case 9:
        Line(indent, "LineWidth\t" + FormatReal(d.LineWidth));
        return true;
    case 10:
        Line(indent, "PlaceAtOrigin\t" + YesNo(d.PlaceAtOrigin != 0));
        return true;
    case 11:
        Line(indent, "ClearMergeLayers\t" + YesNo(d.ClearMergeLayers != 0));
        return true;
    case 12:
        Line(indent, "CreateAps\t" + YesNo(d.CreateApertures != 0));
        return true;
    case 13:
        Line(indent, "FillPolygons\t" + YesNo(d.FillPolygons != 0));
        return true;
    case 14:
        Line(indent, "Circle2ApLimit\t" + FormatReal(d.FlashCircleLimit));
        return true;
    case 15:
        Line(indent, "ClearBlockMap\t$$YES");
        return true;
    case 16:
        // A block is recorded with its first target alone. The count is tested before front() is
        // called, since that call on an empty list is undefined behaviour.
        for (int i = 0; i < d.BlockMap.Count(); ++i)
            if (d.BlockMap.TargetCount(i) > 0)
                Line(indent, "MapBlockTo\t\t" + Quoted(d.BlockMap.names[static_cast<size_t>(i)]) + "," +
                                 std::to_string(d.BlockMap.targets[static_cast<size_t>(i)].front()));
        return true;
    case 17:
        Line(indent, "AutoBlockMap\t" + YesNo(d.MacroValue3 != 0));
        return true;
    case 18:
        Line(indent, "Metric\t\t" + YesNo(d.Metric != 0));
        return true;
    case 19:
        Line(indent, "TextWidth\t" + FormatReal(d.TextLineWidth));
        return true;
    case 20:
        Line(indent, "PolylinesToDraws\t" + FormatReal(d.PolylineWidthLimit));
        return true;
    // The distance is 0x6295 minus 0x6280, which is 21 and follows directly on the last setting
    // above. The case is written as a difference so that it moves with the two constants.
    case kSubDxfGo - kSubDxfFile:
        Line(indent, "GO");
        return true;
    default:
        return false;
    }
}

// The NETLIST rows from the design's netlist settings; false for an id outside the block.
bool NetlistRow(int id, int indent)
{
    // The block always works on the first netlist record of the design. PadRemovalRow reads the
    // same one for its ThruHoleLayer line.
    const tagNETLIST_SETTINGS& s = GetDesignEnv().Netlists[0];
    switch (id) {
    case kSubNetDigits:
        // No format chosen yet: the save takes its default.
        if (s.IntDigits > 0)
            Line(indent, "M.N\t\t" + std::to_string(s.IntDigits) + ", " + std::to_string(s.DecDigits));
        return true;
    case kSubNetMetric:
        Line(indent, "Metric\t\t" + YesNo(s.Metric != 0));
        return true;
    case kSubNetOutFile:
        Line(indent, "OutFile\t\t" + Quoted(s.OutFile));
        return true;
    case kSubNetWellBehaved:
        // This and three rows below test single bits of one Flags word: 0x2 here, 0x4 for the
        // select group, 0x4000 for single-point nets and 0x8000 for preserved nets. PreserveTypes
        // uses 0x10000, so the word must be wider than 16 bits.
        Line(indent, "WellBehaved\t" + YesNo((s.Flags & 0x2u) != 0));
        return true;
    case kSubNetThruHoleLayer:
        Line(indent, "ThruHoleLayer\t" + LayerNumber(s.DrillLayer));
        return true;
    case kSubNetSinglePointNets:
        Line(indent, "SinglePointNets\t" + YesNo((s.Flags & 0x4000u) != 0));
        return true;
    case kSubNetIgnoreSelectGroup:
        Line(indent, "IgnoreSelectGroup\t" + YesNo((s.Flags & 0x4u) != 0));
        return true;
    case kSubNetPreserveNets:
        Line(indent, "PreserveNets\t" + YesNo((s.Flags & 0x8000u) != 0));
        return true;
    case kSubNetPreserveTypes:
        Line(indent, "PreserveTypes\t" + YesNo((s.Flags & 0x10000u) != 0));
        return true;
    case kSubNetGo:
        // This GO carries the value 0 and does not use GoRow, so no window is asked for, whatever
        // the flags hold.
        Line(indent, "GO\t\t0");
        return true;
    default:
        return false;
    }
}

// The AUTODRAWNPADS rows from the design's automatic drawn-pad settings, the conversion list
// checked first; layers 1-based. False for an id outside the block.
bool AutoDrawnPadsRow(uint16_t& flags, int id, int indent)
{
    // The reference is not const because the conversion list is handed to ValidateConversionLayers
    // before it is written. Recording this block can therefore touch the design's settings.
    tagAUTODPC& s = GetDesignEnv().AutoDrawToFlash;
    switch (id) {
    case 0x6137:
        Line(indent, "ControlLayer\t" + std::to_string(s.ControlLayer + 1));
        return true;
    case 0x6138:
        Line(indent, "PasteExpansion\t" + FormatReal(s.PasteExpansion / 2540000.0));
        return true;
    case 0x6139:
        // The check needs the layer table, so without a design the stored list is written
        // unchecked. It has to run before the loop below, which takes the list as it then stands.
        if (const CLayerTable* table = GetLayerTable())
            ValidateConversionLayers(*table, s);
        // The list is a block within the block: an opening line, one Layer line per entry with one
        // more tab, and a closing line. An empty list still writes the opening and closing lines.
        Line(indent, "ConversionLayers");
        for (int layer : s.Layers)
            Line(indent + 1, "Layer\t" + std::to_string(layer + 1));
        Line(indent, "EndConversionLayers");
        return true;
    case 0x613A:
    // These ids are claimed without output. If they were left to the default, each would add an
    // unhandled line after the complete list.
    case 0x6136:
        return true;  // written with the list
    case 0x613B:
        Line(indent, "MaxSizeX\t" + FormatReal(s.MaxSizeX / 2540000.0));
        return true;
    case 0x613C:
        Line(indent, "MaxSizeY\t" + FormatReal(s.MaxSizeY / 2540000.0));
        return true;
    case 0x613D:
        Line(indent, "Tolerance\t" + FormatReal(s.Tolerance / 2540000.0));
        return true;
    case 0x613E:
        Line(indent, "ReplaceRotated\t" + YesNo(s.ReplaceRotated));
        return true;
    case 0x613F:
        // The line is written either way, but the flag is raised only when the switch is on. An
        // off switch does not clear a window request that another row of the block has made.
        Line(indent, "Window\t\t" + YesNo(s.Window));
        if (s.Window)
            flags |= kRecordWindow;
        return true;
    case 0x6140:
        Line(indent, "UseCustom\t" + YesNo(s.UseCustom));
        return true;
    default:
        return false;
    }
}

// The DRAWNPADS rows from the design's drawn-pad settings; false for an id outside the block.
bool DrawnPadsRow(int id, int indent)
{
    // The shape text is built before the switch, so the work is done for each id of the block,
    // though a single row uses it. A shape without a name gives an empty text instead of a null
    // pointer.
    const tagDPC& s = GetDesignEnv().DrawToFlash;
    std::string shape = CApertureList::ShapeName(s.ApertureShape) ? CApertureList::ShapeName(s.ApertureShape) : "";
    // The macro constant is "$$" and the shape name in capitals, so a name Round would become
    // $$ROUND. The lambda takes unsigned char because toupper is undefined for negative values
    // other than EOF.
    std::transform(shape.begin(), shape.end(), shape.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    switch (id) {
    case 0x612C:
        Line(indent, "NewDCode\t" + std::to_string(s.SpecifiedDcode));
        return true;
    case 0x612B:
        return true;  // not recorded
    case 0x612D:
        Line(indent, "Tolerance\t" + FormatReal(s.Tolerance / 2540000.0));
        return true;
    case 0x612E:
        Line(indent, "Method\t" + std::to_string(s.Method));
        return true;
    case 0x612F:
        Line(indent, "ApertureShape\t$$" + shape);
        return true;
    case 0x6130:
        Line(indent, "NewPadSizeX\t" + FormatReal(s.NewPadSizeX / 2540000.0));
        return true;
    case 0x6131:
        Line(indent, "NewPadSizeY\t" + FormatReal(s.NewPadSizeY / 2540000.0));
        return true;
    case 0x6132:
        Line(indent, "ReplaceRotated\t" + YesNo(s.ReplaceRotated != 0));
        return true;
    case 0x6133:
        Line(indent, "UseNets\t\t" + YesNo(s.UseNets != 0));
        return true;
    case 0x6134:
        Line(indent, "IncludeIsolatedItems\t" + YesNo(s.IncludeIsolated != 0));
        return true;
    case 0x6135:
        // Only bit 0 counts for this line, so a stored 2 is recorded as $$NO.
        Line(indent, "CustomsOnly\t" + YesNo((s.CustomsOnly & 1) != 0));
        return true;
    default:
        return false;
    }
}

// The CREATEMILLPATHFROM rows from the design's "Create Mill Path From" settings; false for an
// id outside the block. The arc rows only while arcs are converted, SkipSlots only with a side.
bool MillFromRow(int id, int indent)
{
    // The rows come from two records of the design: the milling settings, and the arc settings
    // that UNSEGMENTARCS uses too.
    const tagDESIGNENV& env = GetDesignEnv();
    const CreateMillingTag& m = env.Milling;
    const tagUNSEGMENT_ARCS& arcs = env.UnsegmentArcs;
    const auto inches = [](int db) { return FormatReal(db / 2540000.0); };
    switch (id) {
    case kSubMillFromPlungeAngle:
        // The angle is stored in thousandths of a degree, so 45000 is written as 45.
        Line(indent, "PlungeAngle	" + FormatReal(m.PlungeAngle / 1000.0));
        return true;
    case kSubMillFromConvertArcs:
        Line(indent, "ConvertArcs	" + YesNo(m.ConvArcs != 0));
        return true;
    case kSubMillFromSkipSlots:
        // Without a compensation side the switch is left out, but the function still returns true,
        // as it does for the arc rows when ConvertArcs is off.
        if (m.Compensate)
            Line(indent, "SkipSlots	" + YesNo(m.SkipSlots != 0));
        return true;
    case kSubMillFromDoublePath:
        Line(indent, "DoublePath	" + YesNo(m.DblPath != 0));
        return true;
    case kSubMillFromDestLayer:
        Line(indent, "DestLayer	" + LayerNumber(m.Layer));
        return true;
    case kSubMillFromTool:
        Line(indent, "Tool		" + std::to_string(m.Tool));
        return true;
    case kSubMillFromMinimumArcSegments:
        // The five arc rows stand one tab deeper than ConvertArcs, the switch they depend on. The
        // lengths and tolerances in them are written undivided, unlike the gap and plunge lengths
        // of the same block.
        if (m.ConvArcs)
            Line(indent + 1, "MinimumArcSegments	" + std::to_string(arcs.MinimumSegments));
        return true;
    case kSubMillFromMaxSegmentLength:
        if (m.ConvArcs)
            Line(indent + 1, "MaxSegmentLength		" + FormatReal(arcs.MaximumLength));
        return true;
    case kSubMillFromMaxShortSegmentLength:
        if (m.ConvArcs)
            Line(indent + 1, "MaxShortSegmentLength	" + FormatReal(arcs.ShortSegmentLength));
        return true;
    case kSubMillFromSegmentLengthTolerance:
        if (m.ConvArcs)
            Line(indent + 1, "SegmentLengthTolerance	" + FormatReal(arcs.LengthTolerance));
        return true;
    case kSubMillFromSegmentAngleTolerance:
        if (m.ConvArcs)
            Line(indent + 1, "SegmentAngleTolerance	" + FormatReal(arcs.AngleTolerance));
        return true;
    case kSubMillFromCompensation:
        // The side matters only while compensation is on: side 1 is left and any other value is
        // right. With compensation off, a stored side does not show in the macro.
        Line(indent, std::string("Compensation\t\t") +
                         (!m.Compensate          ? "$$COMPENSATION_NONE"
                          : m.CompSide == 1      ? "$$COMPENSATION_LEFT"
                                                 : "$$COMPENSATION_RIGHT"));
        return true;
    case kSubMillFromMaxOutlineGap:
        // The member named Length holds the largest outline gap. The MaxGap line of MillRow reads
        // the same member.
        Line(indent, "MaxOutlineGap	" + inches(m.Length));
        return true;
    case kSubMillFromPlungeLength:
        Line(indent, "PlungeLength	" + inches(m.PlungeLength));
        return true;
    case kSubMillFromOverShootLength:
        Line(indent, "OverShootLength	" + inches(m.OverShoot));
        // A mode other than 0 needs points the user picked, which the settings do not hold. Three
        // remark lines and a GO with placeholders are written instead. They hang on the row with
        // the highest id of the settings rows, so that they can follow the others.
        if (m.Mode != 0) {
            Line(indent, "# Recording in non-automatic mode, CreateMillPathFrom macro");
            Line(indent, "# works only in automatic mode, macro parameters are recorded");
            Line(indent, "# but the required points are as follows:");
            Line(indent, "GO <selection point>, <compensation point>, <start point>");
        }
        return true;
    default:
        return false;
    }
}

// The MILL rows from the same mill settings and the mill tool file; the lines the settings have no
// value for write nothing. False for an id outside the block.
bool MillRow(uint16_t& flags, int id, int indent)
{
    // MILL and CREATEMILLPATHFROM share the design's milling record, so both blocks show the same
    // tool, layer and gap under different keywords.
    const tagDESIGNENV& env = GetDesignEnv();
    const CreateMillingTag& m = env.Milling;
    const auto flag = [indent](const char* name, int on) { Line(indent, std::string(name) + YesNo(on != 0)); };
    switch (id) {
    case 0x60DF:  // PRIORITY
    case 0x60E0:  // ADDPLUNGE
    case 0x60E1:  // TABSIZE
    case 0x60E2:  // EXPLODECUSTOMS
        return true;
    case 0x60E3:
        Line(indent, "OverShoot\t" + Inches(m.OverShoot));
        return true;
    case 0x60E4:
        Line(indent, "MaxGap\t\t" + Inches(m.Length));
        return true;
    case 0x60E5:
        // The mill tool file is the entry at index 1 of the design's tool files.
        Line(indent, "ToolFile\t" + Quoted(env.ToolFiles[1]));
        return true;
    case 0x60E6:
        Line(indent, "Layer\t\t" + LayerNumber(m.Layer));
        return true;
    case 0x60E7:
        Line(indent, "Tool\t\t" + std::to_string(m.Tool));
        return true;
    case 0x60E8:
        Line(indent, "Mode\t\t" + std::to_string(m.Mode));
        return true;
    case 0x60E9: flag("Compensate\t", m.Compensate); return true;
    case 0x60EA: flag("ConvArcs\t", m.ConvArcs); return true;
    case 0x60EB: flag("SkipSlots\t", m.SkipSlots); return true;
    case 0x60EC: flag("DblPath\t\t", m.DblPath); return true;
    // The GO follows the flags collected so far, since none of the rows above sets a window bit in
    // this block.
    case 0x6354:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The test-point rows from the design's test-point settings, the D-code map and the probe
// table; lengths in inches with all their digits, so that a replay stores the same values.
// False for an id outside the test-point blocks.
bool TestPointRow(uint16_t flags, int id, int indent)
{
    // All test-point blocks read one record of defaults, with a part for the top side and a part
    // for the bottom. Two rows go elsewhere: the D-code map and the probe table are asked through
    // functions.
    const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    const auto inches = [](int db) { return FormatReal(db / 2540000.0); };
    const auto option = [&tp](std::uint32_t bit) { return YesNo((tp.Options & bit) != 0); };
    switch (id) {
    case kSubTpFlyingProbe:
        Line(indent, "FlyingProbe\t" + YesNo(tp.FlyingProbe));
        return true;
    case kSubTpTopActive:
        Line(indent, "TopActive\t" + YesNo(tp.Top.Active));
        return true;
    case kSubTpTopUseSolder:
        Line(indent, "TopUseSolder\t" + YesNo(tp.Top.UseSolderMask));
        return true;
    case kSubTpTopTargetLyr:
        // GetTargetLayer gives a zero-based index, which LayerNumber shifts by one. An index of -1
        // would show as 0.
        Line(indent, "TopTargetLyr\t" + LayerNumber(tp.Top.GetTargetLayer()));
        return true;
    case kSubTpBotActive:
        Line(indent, "BotActive\t" + YesNo(tp.Bottom.Active));
        return true;
    case kSubTpBotUseSolder:
        Line(indent, "BotUseSolder\t" + YesNo(tp.Bottom.UseSolderMask));
        return true;
    case kSubTpBotTargetLyr:
        Line(indent, "BotTargetLyr\t" + LayerNumber(tp.Bottom.GetTargetLayer()));
        return true;
    case kSubTpGridSize:
        Line(indent, "GridSize\t" + inches(tp.GridSize));
        return true;
    case kSubTpDCodeToProbeMap: {
        // One line per D-code of the aperture list's walk, with its probe code.
        const CLayerTable* design = GetLayerTable();
        const CApertureList* apertures = design ? design->GetApertureList() : nullptr;
        if (!apertures)
            return true;
        // The iterator gives both the aperture and its D-code. The D-code is taken from the
        // iterator and not from the aperture, and it is also the key for GetProbeCode.
        for (CApListIter it(*apertures); !it.AtEnd(); it.Next()) {
            const CAperture* a = it.Current();
            // An aperture is left out when it has no shape and no use. One that is undefined but
            // still used by items keeps its line, as does a defined one that nothing uses.
            if (!a || (a->GetShapeType() == ApShapeUndef && a->GetUseCount() <= 0))
                continue;
            Line(indent, "DCodeToProbeMap\t" + std::to_string(it.GetDCode()) + ", " +
                             std::to_string(GetProbeCode(it.GetDCode())));
        }
        return true;
    }
    case kSubTpProbeInfo:
        for (int code = 1; code <= kTpProbeCodeMax; ++code) {
            tagPROBEENTRY e;
            // The entry is filled by the call and may be read only when the call succeeds. A
            // failing code leaves a gap in the numbers, and the later codes keep their own.
            if (GetProbeEntry(code, e))
                Line(indent, "ProbeInfo\t" + std::to_string(code) + ", " + inches(e.Diameter) + ", " +
                                 inches(e.Length) + ", " + inches(e.MaxDeflection));
        }
        return true;
    case kSubTpEndPointsOnly:
        Line(indent, "EndPointsOnly\t" + option(kTestPointEnds));
        return true;
    case kSubTpIncludeIsolated:
        // The stored bit excludes isolated points while the keyword includes them, so the test is
        // reversed and the option helper cannot be used here.
        Line(indent, "IncludeIsolated\t" + YesNo((tp.Options & kTestPointExcludeIsolated) == 0));
        return true;
    case kSubTpDoubleSided:
        Line(indent, "DoubleSided\t" + option(kTestPointDoubleSided));
        return true;
    case kSubTpThruBarrel:
        Line(indent, "ThruBarrel\t" + option(kTestPointThroughBarrel));
        return true;
    case kSubTpOffsetForDrill:
        Line(indent, "OffsetForDrill\t" + option(kTestPointDrillOffset));
        return true;
    case kSubTpAddSide:
        Line(indent, std::string("Side\t\t") + (CurrentTestSideIsBottom(tp) ? "\"Bottom\"" : "\"Top\""));
        return true;
    case kSubTpAddByFlash:
        Line(indent, "ByFlash\t\t" + option(kTestPointByFlash));
        return true;
    // Four blocks share this line: generation, adding, saving a fixture and staggering. None of
    // the rows in this function sets the window bit, so the form depends on what flags held on
    // entry.
    case kSubTpGenerationGo:
    case kSubTpAddGo:
    case kSubFxGo:
    case kSubStgGo:
        GoRow(flags, indent);
        return true;
    case kSubStgSide:
        Line(indent, std::string("Side\t\"") + (CurrentTestSideIsBottom(tp) ? "Bottom" : "Top") + "\"");
        return true;
    case kSubStgProbeSpacing:
    case kSubStgEdgeSpacing:
    case kSubStgMaxFlashSize: {
        // The stagger rows have no side in their keyword. They take the side that the current test
        // layer belongs to, the same side the Side row records, so the lines of one block always
        // describe one side.
        const TestSideSettings& side = CurrentTestSideIsBottom(tp) ? tp.Bottom : tp.Top;
        if (id == kSubStgProbeSpacing)
            Line(indent, "ProbeSpacing\t" + inches(side.ProbeSpacing));
        else if (id == kSubStgEdgeSpacing)
            Line(indent, "EdgeSpacing\t" + inches(side.EdgeSpacing));
        else
            Line(indent, "MaxFlashSize\t" + inches(side.MaxFlash));
        return true;
    }
    case kSubStgUseMiddle:
    case kSubStgWindow:
    case kSubStgInitialDirection: {
        const TestSideSettings& side = CurrentTestSideIsBottom(tp) ? tp.Bottom : tp.Top;
        // These three are bits of the Options of the side, not of the Options of the whole record
        // that the option helper tests. The direction is a single bit: set is "Left/Up", clear is
        // "Right/Down".
        if (id == kSubStgUseMiddle)
            Line(indent, "UseMiddle\t" + YesNo((side.Options & kTestSideUseMiddle) != 0));
        else if (id == kSubStgWindow)
            Line(indent, "Window\t" + YesNo((side.Options & kTestSideWindow) != 0));
        else
            Line(indent, std::string("InitialDirection\t\"") +
                             ((side.Options & kTestSideStaggerLU) ? "Left/Up" : "Right/Down") + "\"");
        return true;
    }
    case kSubFxIpc356A:
        Line(indent, "IPC-D-356A\t" + YesNo(tp.Ipc356A));
        return true;
    case kSubFxNetlistFile:
        Line(indent, "NetListFile\t" + Quoted(tp.NetlistFile));
        return true;
    case kSubFxTopMapFile:
    case kSubFxBottomMapFile:
        // The id chooses the keyword and the member together. The two tests must name the same id,
        // or the file of one side would be recorded under the other.
        Line(indent, std::string(id == kSubFxTopMapFile ? "TopMapFile\t" : "BottomMapFile\t") +
                         Quoted(id == kSubFxTopMapFile ? tp.Top.MapFile : tp.Bottom.MapFile));
        return true;
    case kSubFxTopPlate:
    case kSubFxBottomPlate: {
        const TestSideSettings& side = id == kSubFxTopPlate ? tp.Top : tp.Bottom;
        // Every plate of the side gets a line, also a disabled one, which carries 0 after its
        // index. The index is counted from 0 here, unlike layers and pens. A plate without a file
        // shows "-".
        for (std::size_t i = 0; i < side.Plates.size(); ++i) {
            const tag_plate_& p = side.Plates[i];
            Line(indent, std::string(id == kSubFxTopPlate ? "TopPlate" : "BottomPlate") + "\t" + std::to_string(i) +
                             ", " + (p.Enabled ? "1" : "0") + ", " + FormatReal(p.Distance) + ", " +
                             FormatReal(p.Thickness) + ", " + Quoted(p.FileName.empty() ? "-" : p.FileName));
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- The fabrication blocks' rows ----------------------------------------------------------------

// A length in inches with all its digits, so that the block reads back the same database units.
std::string Inches(long long db) { return FormatReal(static_cast<double>(db) / 2540000.0); }

// For values that are not lengths, such as percentages and factors. The %g form keeps six
// significant digits, so 0.07 * 100, which comes out slightly above 7 in binary, is written as 7.
// Very large or small values get an exponent: 1234567 becomes 1.23457e+06.
std::string RealText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A WindowMode switch: its line and the flag bits the GO row and the recorder read; withWindow
// also asks the GO row for the window.
void WindowModeRow(uint16_t& flags, const char* name, bool on, bool withWindow, int indent)
{
    Line(indent, std::string(name) + YesNo(on));
    // Exactly one of the two bits is added, so the caller can tell a switch that was off from a
    // block that has no such switch.
    flags |= on ? kRecordWindowOn : kRecordWindowOff;
    // Blocks that pass false for withWindow record the switch as such, and their GO does not ask
    // for a window on its account. DAVAZI, TEARDROPS and PRINT pass true.
    if (on && withWindow)
        flags |= kRecordWindow;
}

// A layer list as the blocks read it back: "All" for no list (every layer), else the runs.
std::string LayerListText(const std::vector<int>& layers)
{
    // The design supplies the layer count for turning indexes into text. With none the count is 0,
    // and an empty list is answered with "All" without looking at the count.
    const CLayerTable* design = GetLayerTable();
    return layers.empty() ? std::string("All") : LayerIndexListToText(layers, design ? design->GetCount() : 0);
}

// The report file line of the blocks whose REPFILE takes an append flag after the name.
void ReportFileRow(const std::string& file, int append, int indent)
{
    // The append flag is added after the quoted name as ", 1" when it is set, and left out
    // otherwise; no 0 is written.
    Line(indent, "RepFile\t\t" + Quoted(file) + (append ? ", 1" : ""));
}

// DRC and PAD2PAD share ids. This block number is needed just to choose the keyword for the pad
// spacing in DrcRow.
constexpr int kPad2PadBlock = 0xB039;
constexpr int kSubDrcRepFile = 0x71A3;
constexpr int kSubDrcRunName = 0x60D3;
constexpr int kSubDrcPad2Pad = 0x71A4;
constexpr int kSubDrcMinRing = 0x60D8;
constexpr int kSubDrcDrill2Copper = 0x60D9;
constexpr int kSubDrcLayer = 0x60DA;
constexpr int kSubDrcDrillLayer = 0x60DB;
constexpr int kSubDrcUseToolSize = 0x60D2;
constexpr int kSubDrcWellBehaved = 0x60DC;
constexpr int kSubDrcWindowMode = 0x60DD;
constexpr int kSubDrcMaxErrors = 0x60DE;
constexpr int kSubDrcLoadRuleFile = 0x71A5;
constexpr int kSubDrcGo = 0x30E0;

// The DRC and PAD2PAD rows from the DRC block's record; false for an id outside them.
bool DrcRow(uint16_t& flags, int id, int ownerId, int indent)
{
    const tagMACDRCRECORD& r = MacroDrcRecord();
    // Looks up a check by its type in the first rule and returns the first match, or null when
    // there is none. The record must hold at least one rule, since front() is called without a
    // test. Other rules contribute just their layer.
    const auto check = [&r](int type) -> const tagMACDRCCHECK* {
        for (const tagMACDRCCHECK& c : r.rules.front().checks)
            if (c.type == type)
                return &c;
        return nullptr;
    };
    // Pairs a keyword id with the type of check whose value it records. The names below are a
    // separate array under the same index, so an entry added to one must be added to the other at
    // the same place.
    static constexpr std::pair<int, int> kSpacings[] = {{0x60D4, 0x21}, {0x60D5, 0x22}, {0x60D6, 0x24},
                                                        {0x60D7, 0x25}, {kSubDrcMinRing, 0x28}};
    static constexpr const char* kSpacingNames[] = {"Pad2Trace\t", "Trace2Trace\t", "MinFlash\t", "MinTrace\t",
                                                    "MinRing\t\t"};
    for (size_t i = 0; i < std::size(kSpacings); ++i)
        if (id == kSpacings[i].first) {
            // A check that is missing from the rule is recorded as a spacing of 0, so the line is
            // there in any case.
            const tagMACDRCCHECK* c = check(kSpacings[i].second);
            Line(indent, kSpacingNames[i] + Inches(c ? c->value : 0));
            return true;
        }
    switch (id) {
    case kSubDrcRepFile:
        Line(indent, "RepFile\t\t" + Quoted(r.reportFile));
        return true;
    case kSubDrcRunName:
        Line(indent, "RunName\t\t" + Quoted(r.runName));
        return true;
    case kSubDrcPad2Pad: {
        // PAD2PAD's own line for the spacing is SPACING.
        const tagMACDRCCHECK* c = check(0x20);
        Line(indent, std::string(ownerId == kPad2PadBlock ? "Spacing\t\t" : "Pad2Pad\t\t") + Inches(c ? c->value : 0));
        return true;
    }
    case kSubDrcDrill2Copper: {
        // This check has two values, and both are written as lengths on one line. When the check
        // is missing both are 0.
        const tagMACDRCCHECK* c = check(0x2A);
        Line(indent, "Drill2Copper\t" + Inches(c ? c->value : 0) + ", " + Inches(c ? c->value2 : 0));
        return true;
    }
    case kSubDrcLayer: {
        // Every chosen layer on the one line the block reads back: none chosen, no line.
        std::string list;
        // Rules without a layer carry a negative number and are passed over. Layers 0, -1 and 3
        // give the line "1, 4". The separator depends on the text so far, so a skipped rule at the
        // front leaves no stray comma.
        for (const tagMACDRCRULE& rule : r.rules)
            if (rule.layer >= 0)
                list += (list.empty() ? "" : ", ") + LayerNumber(rule.layer);
        if (!list.empty())
            Line(indent, "Layer\t\t" + list);
        return true;
    }
    case kSubDrcDrillLayer:
        // No drill layer chosen: no line (the block refuses layer 0).
        if (r.drillLayer >= 0)
            Line(indent, "DrillLayer\t" + LayerNumber(r.drillLayer));
        return true;
    case kSubDrcUseToolSize:
        return true;  // not recorded
    case kSubDrcWellBehaved:
        Line(indent, "WellBehaved\t" + YesNo((r.flags & CAnalysisSetup::kWellBehaved) != 0));
        return true;
    case kSubDrcWindowMode:
        // Passes false, so the GO of this block does not turn into the window form because of this
        // switch. The on or off bit still reaches the caller.
        WindowModeRow(flags, "WindowMode\t", (r.flags & CAnalysisSetup::kWindowMode) != 0, false, indent);
        return true;
    case kSubDrcMaxErrors:
        Line(indent, "MaxErrors\t" + std::to_string(r.maxErrors));
        return true;
    case kSubDrcLoadRuleFile:
        Line(indent, "LoadRuleFile\t" + Quoted(r.ruleFile));
        return true;
    case kSubDrcGo:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The DAVAZI rows from the design's snowman settings; false for an id outside the block.
bool DavaziRow(uint16_t& flags, int id, int indent)
{
    // The settings come from the design, and the layers and D-codes of the hosts from the filter
    // inside them.
    const tagDAVAZI& s = GetDesignEnv().Davazi;
    switch (id) {
    case 0x614C:
        ReportFileRow(s.ReportFile, s.Append, indent);
        return true;
    case 0x71D5:
        Line(indent, "Pad2Pad\t\t" + Inches(s.PadToPad));
        return true;
    case 0x614D:
        Line(indent, "Pad2Trace\t" + Inches(s.PadToTrace));
        return true;
    case 0x614E:
        Line(indent, "Offset\t\t" + Inches(s.HostOffset));
        return true;
    case 0x614F:
        // The share is stored as a fraction and recorded as a percentage, so 0.25 becomes 25.
        // MaxPercent below and HostPercent of the teardrops follow the same rule.
        Line(indent, "MinPercent\t" + RealText(s.MinPercent * 100.0));
        return true;
    case 0x6150:
        Line(indent, "MaxPercent\t" + RealText(s.MaxPercent * 100.0));
        return true;
    case 0x6151:
        // The source is a list and is quoted, with "All" for an empty one. The destination in the
        // next row is a single layer and is written as a plain number.
        Line(indent, "FromLayer\t" + Quoted(LayerListText(s.Filter.Layers)));
        return true;
    case 0x6152:
        Line(indent, "ToLayer\t\t" + LayerNumber(s.DestLayer));
        return true;
    case 0x6153:
        Line(indent, "DCode\t\t" + Quoted(s.Filter.DcodesText()));
        return true;
    case 0x6154:
        // With the switch on, the GO row of this block asks for a window. WindowMode must
        // therefore be recorded before GO, which the two passes see to.
        WindowModeRow(flags, "WindowMode\t", (s.Window & 0x1) != 0, true, indent);
        return true;
    case 0x6351:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The TEARDROPS rows from the design's teardrop settings; false for an id outside the block.
bool TeardropRow(uint16_t& flags, int id, int indent)
{
    // Works like DavaziRow on the teardrop record. The length and width multiples are plain
    // factors and are not scaled, in contrast to the percentage above them.
    const tagTEARDROP& s = GetDesignEnv().Teardrop;
    switch (id) {
    case 0x6155:
        ReportFileRow(s.ReportFile, s.Append, indent);
        return true;
    case 0x6156:
        Line(indent, "Pad2Trace\t" + Inches(s.PadToTrace));
        return true;
    case 0x6157:
        Line(indent, "Trace2Trace\t" + Inches(s.TraceToTrace));
        return true;
    case 0x6158:
        Line(indent, "HostPercent\t" + RealText(s.HostOffsetPercent * 100.0));
        return true;
    case 0x6159:
        Line(indent, "LengthMultiple\t" + RealText(s.TeeLength));
        return true;
    case 0x615A:
        Line(indent, "WidthMultiple\t" + RealText(s.TeeWidth));
        return true;
    case 0x615B:
        Line(indent, "Layer\t\t" + Quoted(LayerListText(s.Filter.Layers)));
        return true;
    case 0x615C:
        // The D-code list is turned into text by the teardrop code and not by the filter's own
        // DcodesText, which the other fabrication blocks call.
        Line(indent, "DCode\t\t" + Quoted(TeardropDcodeText(s.Filter.Dcodes)));
        return true;
    case 0x615D:
        WindowModeRow(flags, "WindowMode\t", (s.Window & 0x1) != 0, true, indent);
        return true;
    case 0x615E:
        Line(indent, "DeleteExisting\t" + YesNo(s.DeleteExisting != 0));
        return true;
    case 0x6352:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The PADREMOVAL rows from the design's pad removal settings; the command number tells the two
// removals apart. False for an id outside the block.
constexpr int kCmdIsolatedPadRemoval = 2570;

// Two commands share this block, and the stored settings do not say which one ran. The command
// number is passed in for that reason and is used for the Type line alone.
bool PadRemovalRow(uint16_t& flags, int id, int commandNumber, int indent)
{
    const tagPADREMV& s = GetDesignEnv().PadRemoval;
    switch (id) {
    case 0x61FD:
        WindowModeRow(flags, "WindowMode\t", (s.Window & 0x1) != 0, false, indent);
        return true;
    case 0x61FE:
        Line(indent, "Layer\t\t" + Quoted(LayerListText(s.Filter.Layers)));
        return true;
    case 0x61FF:
        Line(indent, "DCode\t\t" + Quoted(s.Filter.DcodesText()));
        return true;
    case 0x6200:
        // Number 2570 is recorded as "Isolated"; any other number, including a negative one, as
        // "Stacked".
        Line(indent, std::string("Type\t\t\"") + (commandNumber == kCmdIsolatedPadRemoval ? "Isolated" : "Stacked") +
                         "\"");
        return true;
    // NETLIST uses this id too, but RecordMacroSettings asks NetlistRow first when that block is
    // the owner. Both read the drill layer of the first netlist record, so the two places must be
    // changed together.
    case 0x618E:
        // The netlist's row: the same line in every block that takes it.
        Line(indent, "ThruHoleLayer\t" + LayerNumber(GetDesignEnv().Netlists[0].DrillLayer));
        return true;
    case 0x6201:
        Line(indent, "Tolerance\t" + Inches(s.Tolerance));
        return true;
    case 0x6388:
        Line(indent, "DrilledPadsOnly\t" + YesNo(s.DrilledOnly));
        return true;
    case 0x6359:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The EXPORTBITMAP rows from the profile section its lines write; an empty file name or format
// writes no line, and of the format only its name before the ':' is written.
bool ExportBitmapRow(uint16_t flags, int id, int indent)
{
    constexpr const char* kSection = "Export Bitmap";
    // An entry that exists but is empty is treated like a missing one and gives the fallback. The
    // key names and fallbacks must match those of the code that writes this profile section, or
    // the record would show other values than the export uses.
    const auto text = [&](const char* key, const char* fallback) {
        const std::string v = ProfileGetString(kSection, key, fallback);
        return v.empty() ? std::string(fallback) : v;
    };
    switch (id) {
    case 0x71CC:
        if (const std::string file = text("Filename", "untitled"); !file.empty())
            Line(indent, "OutFile\t\t" + Quoted(file));
        return true;
    case 0x71CD: {
        const std::string format = text("Format", "BMP:Windows Bitmap");
        // The stored format has a name, a colon and a description, so "BMP:Windows Bitmap" is
        // recorded as "BMP". Without a colon find gives npos, and substr then returns the whole
        // text.
        if (const std::string name = format.substr(0, format.find(':')); !name.empty())
            Line(indent, "Format\t\t" + Quoted(name));
        return true;
    }
    case 0x71CE:
        Line(indent, "DPI\t\t" + std::to_string(ProfileGetInt(kSection, "DPI", 100)));
        return true;
    case 0x71CF:
        Line(indent, "BW\t\t" + YesNo(ProfileGetInt(kSection, "BW", 1) != 0));
        return true;
    case 0x71D0:
        // The remark after the value explains the number to someone who edits the macro. It
        // follows a tab and a '#', as in the other rows that record a bare choice.
        Line(indent, "BWBKCOLOR\t" + std::to_string(ProfileGetInt(kSection, "Bg Color", 1)) + "\t# 0 == black, 1 == white");
        return true;
    case 0x71D1:
        Line(indent, "BASEPROPORTIONSON\t" + std::to_string(ProfileGetInt(kSection, "UseExtentsFrom", 1)) +
                         "\t# 0 == current window, 1 == data extents");
        return true;
    case 0x71D2:
        Line(indent, "BatchMode\t" + YesNo(ProfileGetInt(kSection, "BatchMode", 1) != 0));
        return true;
    case 0x62D0:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// EXPORTGERBER's and EXPORTDPF's OutFile: the block's file and layer from 1 (0: the active layer);
// and their GO lines.
bool LayerExportRow(uint16_t flags, int id, int ownerId, int indent)
{
    constexpr int kOutFile = 0x626A;
    // The GO ids are claimed for any owner, while OutFile below is taken for the two export blocks
    // alone.
    if (id == 0x62A2 || id == 0x62A3) {
        GoRow(flags, indent);
        return true;
    }
    // Id 0x626A is left to the later row functions and cases when the owner is another block.
    if (id != kOutFile || (ownerId != 0xB019 && ownerId != 0xB01A))
        return false;
    // The argument tells the two blocks apart: true for 0xB01A, false for 0xB019. The layer comes
    // back zero-based, so -1 is written as 0.
    const auto [file, layer] = MacroLayerExportTarget(ownerId == 0xB01A);
    Line(indent, "OutFile\t\t" + Quoted(file) + ", " + LayerNumber(layer));
    return true;
}

// The POUR rows from the design's Add Polygon settings; MINAREA and DCODE write nothing (MinSize
// and the two D-code rows hold their values). DotData's two row offsets are parted by a comma: the
// line reader drops blanks, so two values parted by a blank only would read back as one.
// False for an id outside the block.
bool PourRow(int id, int indent)
{
    const tagAP_POUR& p = GetDesignEnv().ApPour;
    // Reduces a stored number to one of the two choices that the remarks on the lines explain.
    // Anything but 1 becomes 0, so a stored 5 is recorded as 0.
    const auto choice = [](int v) { return std::to_string(v == 1 ? 1 : 0); };
    switch (id) {
    case 0x6086:
    case 0x608F:
        return true;
    case 0x6087:
        Line(indent, "Border\t\t" + choice(p.BorderSource) + "\t# 0 == draw, 1 == select");
        return true;
    case 0x6088:
        Line(indent, "FillMethod\t" + choice(p.FillMethod) + "\t# 0 == flood fill, 1 == pour around");
        return true;
    case 0x6089:
        Line(indent, "FillType\t" + choice(p.FillType) + "\t# 0 == raster, 1 == vector");
        return true;
    case 0x608A: {
        // Patterns 1 to 3 are kept and every other value becomes 0, outline. The line cannot show
        // a number that its own remark does not list.
        const int type = p.VectorPattern >= 1 && p.VectorPattern <= 3 ? p.VectorPattern : 0;
        Line(indent, "Type\t\t" + std::to_string(type) + "\t# 0 == outline, 1 == solid, 2 == hatched, 3 == dotted");
        return true;
    }
    case 0x608B:
        // Always three lines, numbered from 1, whichever pattern is chosen. Each holds the D-code,
        // the step as a length and the angle as a whole number.
        for (size_t n = 0; n < 3; ++n) {
            const tagHATCHLINE& h = p.Hatch[n];
            Line(indent, "HatchLine\t" + std::to_string(n + 1) + ", " + std::to_string(h.Dcode) + ", " + Inches(h.Step) +
                             ", " + std::to_string(static_cast<int>(h.Angle)));
        }
        return true;
    case 0x608C:
        Line(indent, "Layer\t\t" + LayerNumber(p.DestLayer));
        return true;
    case 0x608D:
        Line(indent, "DrawClr\t\t" + Inches(p.DrawClearance));
        return true;
    case 0x608E:
        Line(indent, "FlashClr\t" + Inches(p.FlashClearance));
        return true;
    case 0x6090:
        Line(indent, "OutlineDCode\t" + std::to_string(p.BorderDcode));
        return true;
    case 0x6091:
        Line(indent, "FillDCode\t" + std::to_string(p.FillDcode));
        return true;
    case 0x6092:
        Line(indent, "FillStyle\t" + choice(p.FillStyle) + "\t# 0 == horizontal, 1 == inset");
        return true;
    case 0x6093:
        Line(indent, "MinSize\t\t" + Inches(p.MinimumSize));
        return true;
    case 0x6094:
        Line(indent, std::string("Smooth\t\t") + (p.Smooth ? "1" : "0"));
        return true;
    case 0x6095:
        // Seven values in a fixed order: D-code, row spacing, column spacing, two switches as 1 or
        // 0, and the two row offsets. The values have no names in the line, so their order must
        // not change.
        Line(indent, "DotData\t\t" + std::to_string(p.DotDcode) + ", " + Inches(p.RowSpacing) + ", " +
                         Inches(p.ColumnSpacing) + ", " + (p.CentreToCentre ? "1" : "0") + ", " +
                         (p.RowStagger ? "1" : "0") + ", " + Inches(p.OffsetRow1) + ", " + Inches(p.OffsetRow2));
        return true;
    default:
        return false;
    }
}

// The PRINT rows from the print settings the block fills (the plot group's rows with the print
// record): the scale with all its digits, so that the block prints the same again. False for an id
// outside the block.
bool PrintRow(uint16_t& flags, int id, int indent)
{
    // The record is fetched anew for each row. It must be the print settings in force, as these
    // are what the block fills and prints with.
    const tagPRINTSETTINGS& p = PrintSettingsInForce();
    // Tests a single bit of the print options. The names carry their own tabs, which keep the
    // values in line with the other rows.
    const auto flag = [&](const char* name, std::uint32_t bit) { Line(indent, std::string(name) + YesNo(p.Has(bit))); };
    switch (id) {
    case 0x7102:
        Line(indent, "Scale\t\t" + FormatReal(p.scale));
        return true;
    case 0x7115:
        Line(indent, "Overlap\t\t" + Inches(p.overlap));
        return true;
    case 0x7116:
        // Passes true, so with the window option set the GO of the block asks for the window.
        WindowModeRow(flags, "WindowMode\t", p.Has(kPrintWindow), true, indent);
        return true;
    case 0x7104:
        Line(indent, "Border\t\t" + YesNo(p.addBorder));
        return true;
    case 0x7105:
        Line(indent, "BorderText\t" + Quoted(p.borderText));
        return true;
    case 0x6259:
        flag("FitToPage\t", kPrintFitToPage);
        return true;
    case 0x60ED:
        flag("Center\t\t", kPrintCenter);
        return true;
    case 0x60EE:
        flag("Overlay\t\t", kPrintOverlay);
        return true;
    case 0x60EF:
        flag("Sketch\t\t", kPrintSketch);
        return true;
    case 0x60F0:
        flag("Background\t", kPrintBackground);
        return true;
    case 0x60F1:
        flag("Screen\t\t", kPrintScreen);
        return true;
    case 0x60F2:
        flag("Batch\t\t", kPrintBatch);
        return true;
    case 0x60F4:
        flag("Color\t\t", kPrintColor);
        return true;
    case 0x60F3:
        Line(indent, "PrinterName\t" + Quoted(p.printerName));
        return true;
    case 0x60F5:
        Line(indent, "Orientation\t" + std::to_string(p.orientation));
        return true;
    case 0x60F6:
        Line(indent, "PaperSize\t" + std::to_string(p.paperSize));
        return true;
    case 0x60F7:
        Line(indent, "PaperSource\t" + std::to_string(p.paperSource));
        return true;
    case 0x60F8:
        Line(indent, "Copies\t\t" + std::to_string(p.copies));
        return true;
    case 0x60F9:
        Line(indent, "FromPage\t" + std::to_string(p.firstPage));
        return true;
    case 0x60FA:
        Line(indent, "ToPage\t\t" + std::to_string(p.lastPage));
        return true;
    case 0x6338:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The PANELIZE rows from the current panel's entry; false for an id outside the block.
bool PanelizeRow(uint16_t flags, int id, int indent)
{
    const tagDESIGNENV& env = GetDesignEnv();
    // The stored panel number is forced into 0 to kMaxPanels - 1 before it is used as an index.
    // With a stored -1 the rows describe panel 0, and the Virtual row below writes that corrected
    // number.
    const int current = std::clamp(env.CurrentPanel, 0, kMaxPanels - 1);
    const tagPANEL& p = env.Panels[static_cast<std::size_t>(current)];
    switch (id) {
    case 0x6141:
        Line(indent, "Rows\t\t" + std::to_string(p.Rows));
        return true;
    case 0x6142:
        Line(indent, "Cols\t\t" + std::to_string(p.Columns));
        return true;
    case 0x6143:
        Line(indent, "TabSize\t\t" + Inches(p.ImageOffsetX) + ", " + Inches(p.ImageOffsetY));
        return true;
    case 0x6144:
        Line(indent, "VentBorder\t" + std::to_string(p.VentToImage));
        return true;
    case 0x6145:
        Line(indent, "VentSpacing\t" + Inches(p.VentSpacingX) + ", " + Inches(p.VentSpacingY));
        return true;
    case 0x6146:
        Line(indent, "VentDCode\t" + std::to_string(p.VentDcode));
        return true;
    case 0x6147:
        Line(indent, "VentLayer\t" + LayerNumber(p.VentLayer));
        return true;
    case 0x6148:
        // Bit 0 of Options is the automatic panel and bit 1, in the next row, the automatic
        // venting. An Options value of 2 gives $$NO here and $$YES there.
        Line(indent, "AutoPanel\t" + YesNo((p.Options & 0x1u) != 0));
        return true;
    case 0x6149:
        Line(indent, "AutoVent\t" + YesNo((p.Options & 0x2u) != 0));
        return true;
    case 0x614A:
        if (!p.Text.empty())
            Line(indent, "Document\t" + Quoted(p.Text));
        return true;
    case 0x614B:
        // The panel's index is written as it is, counted from 0, unlike the layer of the vents,
        // which is counted from 1.
        Line(indent, "Virtual\t\t" + std::to_string(current));
        return true;
    case 0x6345:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// SETUPBREAKTABS writes a template for the user to fill in, not values; false for an id outside it.
bool BreakTabSetupRow(int id, int indent)
{
    // Builds the value of a switch in the template: both constants, for the user to strike out
    // one. Nothing in this function reads a setting of the design.
    const auto either = [](const char* name) { return std::string(name) + "\t$$YES or $$NO"; };
    switch (id) {
    case 0x6107:
        Line(indent, "Name\t\t\"Tab Name\"");
        return true;
    case 0x6108: {
        std::string types;
        // Lists every kind of tab, so the kinds must have consecutive codes from TAB_BREAK to
        // TAB_STITCHED_CROWN_BREAK. The first has nothing in front, the last ", or ", the others a
        // comma. A new kind added after the last one needs this bound moved.
        for (int kind = TAB_BREAK; kind <= TAB_STITCHED_CROWN_BREAK; ++kind)
            types += (kind == TAB_BREAK ? "" : kind == TAB_STITCHED_CROWN_BREAK ? ", or " : ", ") +
                     Quoted(CMillTab::KindName(kind));
        Line(indent, "Type\t\t" + types);
        return true;
    }
    case 0x6109:
        Line(indent, "Side\t\t" + Quoted(CMillTab::SideName(0)) + " or " + Quoted(CMillTab::SideName(1)));
        return true;
    case 0x610A:
        Line(indent, "Size\t\t<Size>");
        return true;
    case 0x610B:
        Line(indent, either("SizeFixed"));
        return true;
    case 0x610C:
        Line(indent, either("SizeVariable"));
        return true;
    case 0x610D:
        Line(indent, "PerfSize\t<Perforation Size>\t\t(For stitched types only)");
        return true;
    case 0x610E:
        Line(indent, "PerfCount\t<Perforation Count>\t\t(For stitched types only)");
        return true;
    case 0x610F:
        Line(indent, "PerfSpace\t<Perforation Spacing>\t\t(For stitched types only)");
        return true;
    case 0x6110:
        Line(indent, "BorderOffset\t<Border Offset>\t\t(For stitched types only)");
        return true;
    case 0x6111:
        Line(indent, "LegLength\t<Entry/Exit Leg Length>\t(For crown break types only)");
        return true;
    case 0x6112:
        Line(indent, "LegAngle\t<Entry/Exit Leg Angle>\t(For crown break types only)");
        return true;
    case 0x636D:
        Line(indent, "GO");
        return true;
    default:
        return false;
    }
}

// The break-tab definition the current break-tab name names, or none.
const CMillTab* CurrentBreakTab()
{
    // The result is null when there is no design, when no name is chosen (id 0), or when the
    // design has no tab of that name. The callers handle all three alike.
    const CLayerTable* design = GetLayerTable();
    const STRID tab = static_cast<STRID>(GetDesignEnv().CurrentMillTab);
    return design && tab ? design->FindMillTab(tab) : nullptr;
}

// ADDBREAKTAB's GO: a variable-size tab takes its start and end, a fixed one its place.
void AddBreakTabGoRow(int indent)
{
    const CMillTab* tab = CurrentBreakTab();
    // Without a tab definition the fixed form is written, with one point and not two. The flags
    // play no part here, since the kind of tab alone decides.
    if (tab && tab->SizeVariable) {
        Line(indent, "GetWindow\t\"Enter Start and End Coordinates\", $lx, $ly, $ux, $uy");
        Line(indent, "GO\t\t$lx, $ly, $ux, $uy");
    } else {
        Line(indent, "GetWindow\t\"Enter Coordinates\", $lx, $ly");
        Line(indent, "GO\t\t$lx, $ly");
    }
}

// The FIXSS rows from the design's silkscreen fix settings; false for an id outside the block.
bool FixSsRow(uint16_t& flags, int id, int indent)
{
    // Both layers and the spacing come from the design's record. The window switch is recorded
    // without asking the GO row for a window.
    const tagSSFIX& s = GetDesignEnv().SilkscreenFix;
    switch (id) {
    case 0x6220:
        Line(indent, "PadLayer\t" + LayerNumber(s.PadLayer));
        return true;
    case 0x6221:
        Line(indent, "SilkLayer\t" + LayerNumber(s.SilkLayer));
        return true;
    case 0x6222:
        Line(indent, "Spacing\t\t" + Inches(s.Spacing));
        return true;
    case 0x6223:
        WindowModeRow(flags, "WindowMode\t", (s.Window & 0x1) != 0, false, indent);
        return true;
    case 0x6358:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The stencil shape constant of a shape code.
const char* StencilShapeConstant(StencilShapeKind kind)
{
    // Maps each shape code to the constant that names it in a macro. The order of the entries has
    // no meaning, since the search below compares codes and does not index.
    static constexpr std::pair<StencilShapeKind, const char*> kConstants[] = {
        {kShapeHomePlate, "$$SSHOMEPLATE"},
        {kShapeInvHomePlate, "$$SSINVERTED"},
        {kShapeMelf, "$$SSMELF"},
        {kShapeSnubnose, "$$SSSNUBNOSE"},
        {kShapeDogBone, "$$SSDOGBONE"},
        {kShapeOriginal, "$$SSORIGINAL"},
        {kShapeRound, "$$SSROUND"},
        {kShapeSquare, "$$SSSQUARE"},
        {kShapeRectangle, "$$SSRECTANGLE"},
        {kShapeOblong, "$$SSOBLONG"},
        {kShapeEllipse, "$$SSELLIPSE"},
        {kShapeTriangle, "$$SSTRIANGLE"},
        {kShapeDiamond, "$$SSDIAMOND"},
        {kShapeArray, "$$SSARRAY"},
        {kShapePerimeterBand, "$$SSPERIMETERBAND"},
        {kShapeVNotch, "$$SSVNOTCH"},
        {kShapeCNotch, "$$SSCNOTCH"},
        {kShapeFixedArray, "$$SSFIXEDARRAY"}};
    for (const auto& [code, name] : kConstants)
        if (code == kind)
            return name;
    // The bullet shape has no entry in the table and is found here. A code that the table does not
    // know is recorded as a bullet for the same reason.
    return "$$SSBULLET";
}

// The STENCILSHAPE and CONVERTSTENCILS rows from the stencil shape being edited (the one the
// conversion uses); false for an id outside them.
bool StencilShapeRow(uint16_t flags, int id, int indent)
{
    // The shape is part of the conversion settings, which also hold the file path for the FileName
    // row.
    const CStencilConversionSettings& settings = GetStencilConversionSettings();
    const CStencilShape& s = settings.shape;
    // A size given in percent, or as a length.
    const auto size = [&s, indent](const char* name, int modifier) {
        // One modifier keeps all three forms of a size, and the method says which counts. In
        // percent the line reads "50.000, $$YES". Otherwise it is a length with $$NO, taken from
        // absolute for kModAbsolute and from amount for any other method.
        const tagSHAPEMODIFIER& m = s.Mod(modifier);
        char percent[64];
        std::snprintf(percent, sizeof percent, "%0.3f", m.percent);
        Line(indent,
             std::string(name) +
                 (m.method == kModPercent ? std::string(percent) + ", $$YES"
                                          : Inches(m.method == kModAbsolute ? m.absolute : m.amount) + ", $$NO"));
    };
    // Like the size helper, but one switch of the shape covers both area limits. The percentage is
    // a whole number, and the second parameter is in database units, brought to inches here.
    const auto area = [&s, indent](const char* name, int percent, double length) {
        Line(indent,
             std::string(name) +
                 (s.areaUsePercentSizes ? std::to_string(percent) + ", $$YES"
                                        : FormatReal(length / 2540000.0) + ", $$NO"));
    };
    switch (id) {
    case 0x6029: {
        // StringPtr is called only when a name id is set, and its result may still be null. Either
        // way an unnamed shape writes an empty quoted text.
        const char* name = s.name ? StringPtr(s.name) : nullptr;
        Line(indent, "Name\t\t\t" + Quoted(name ? name : ""));
        return true;
    }
    case 0x602A:
        Line(indent, std::string("Type\t\t\t") + StencilShapeConstant(s.kind));
        return true;
    case 0x602B:
    // The percent switches have ids of their own, but their value is the second part of the size
    // and area lines. Claiming them here avoids a second, separate record of the same thing.
    case 0x6036:
    case 0x603B:
        return true;  // written with the sizes
    case 0x602C: size("Height\t\t\t", kModHeight); return true;
    case 0x602D: size("Width\t\t\t", kModWidth); return true;
    case 0x602E: size("Length\t\t\t", kModInsetWidth); return true;
    case 0x602F: size("Inset\t\t\t", kModInset); return true;
    case 0x6030: size("Radius\t\t\t", kModCornerRadius); return true;
    case 0x6037: size("GapSize\t\t\t", kModPaneGap); return true;
    case 0x6031:
        Line(indent, "UseInnerRadius\t\t" + YesNo(s.GetInnerRadius()));
        return true;
    case 0x6032:
        Line(indent, std::string("Justification\t\t") + (s.justifyInward ? "$$SJINWARD" : "$$SJOUTWARD"));
        return true;
    case 0x6033:
        Line(indent, "UseJustification\t" + YesNo(s.useJustification));
        return true;
    case 0x6034:
        Line(indent, "Reverse\t\t\t" + YesNo(s.reverseDirection));
        return true;
    case 0x6035:
        Line(indent, "WindowPane\t\t" + YesNo(s.windowPane));
        return true;
    case 0x6038:
        Line(indent, "HorizontalGaps\t\t" + std::to_string(s.horizontalGaps));
        return true;
    case 0x6039:
        Line(indent, "VerticalGaps\t\t" + std::to_string(s.verticalGaps));
        return true;
    case 0x603A:
        Line(indent, "AreaCheck\t\t" + YesNo(s.areaCheck));
        return true;
    case 0x603C: area("MinimumArea\t\t", s.areaMinPercent, s.areaMin); return true;
    case 0x603D: area("MaximumArea\t\t", s.areaMaxPercent, s.areaMax); return true;
    case 0x6384:
        Line(indent, "FileName\t\t" + Quoted(settings.filePath));
        return true;
    case 0x632A:
        // The conversion always asks for its window.
        (void)flags;
        Line(indent, "GetWindow\t\t\"Enter Window Coordinates\", $lx, $ly, $ux, $uy");
        Line(indent, "GO\t\t\t$lx, $ly, $ux, $uy");
        return true;
    default:
        return false;
    }
}

// The PASTEMASK rows from the paste mask settings; the values that belong to a switch are
// written under it, and only while it is on. False for an id outside the block.
bool PasteMaskRow(int id, int indent)
{
    // The settings are defaults kept outside the design. Three of the switches carry further
    // values, which are written directly after the switch and not when their own ids come up.
    const CPasteMask& m = DefaultRecords().PasteMask;
    switch (id) {
    case 0x603E:
        Line(indent, "TopMask\t\t\t" + YesNo(m.Top));
        return true;
    case 0x603F:
        Line(indent, "BottomMask\t\t" + YesNo(m.Bottom));
        return true;
    case 0x6040:
        Line(indent, "MaxErrors\t\t" + std::to_string(m.MaximumErrors));
        return true;
    case 0x6041:
        Line(indent, "ThruDrillLayer\t\t" + LayerNumber(m.ThruDrillLayer));
        return true;
    case 0x6042:
        Line(indent, "Undersize\t\t" + Inches(m.Undersize));
        return true;
    case 0x6043:
        Line(indent, "RoundCorners\t\t" + YesNo(m.RoundCorners));
        // Two levels depend on each other: Percent is written only with round corners, and Percent
        // in turn decides between PercentValue, a whole number, and AmountValue, a length. One of
        // the two is always present while the switch is on.
        if (m.RoundCorners) {
            Line(indent, "Percent\t\t\t" + YesNo(m.Percent));
            if (m.Percent)
                Line(indent, "PercentValue\t\t\t" + std::to_string(m.PercentValue));
            else
                Line(indent, "AmountValue\t\t\t" + Inches(m.AmountValue));
        }
        return true;
    // These ids come up in the keyword pass as well. They are claimed silently, so a value written
    // under its switch does not appear twice, and one whose switch is off does not appear at all.
    case 0x6044:
    case 0x6045:
    case 0x6046:
    case 0x6049:
    case 0x604A:
    case 0x604B:
    case 0x604C:
    case 0x604E:
        return true;  // written under their switch
    case 0x6047:
        Line(indent, "AlignmentTolerance\t" + Inches(m.AlignmentTolerance));
        return true;
    case 0x6048:
        Line(indent, "FinePitchPads\t\t" + YesNo(m.DetectFinePitch));
        // The four fine-pitch values form one group. With detection off they are missing from the
        // macro, so a replay leaves whatever is set there.
        if (m.DetectFinePitch) {
            Line(indent, "EdgeToEdge\t\t\t" + YesNo(m.FinePitchEdgeToEdge));
            Line(indent, "Spacing\t\t\t" + Inches(m.FinePitchSpacing));
            Line(indent, "Perpendicular\t\t\t" + Inches(m.UndersizePerpindicular));
            Line(indent, "Parallel\t\t\t" + Inches(m.UndersizeParallel));
        }
        return true;
    case 0x604D:
        Line(indent, "IgnoreSmallPads\t\t" + YesNo(m.IgnoreSmallPads));
        if (m.IgnoreSmallPads)
            Line(indent, "SmallPadThreshold\t\t" + Inches(m.IgnoreSize));
        return true;
    case 0x604F:
        Line(indent, "IgnoreSelectGroup\t" + YesNo(m.IgnoreSelectGroup));
        return true;
    case 0x6050:
        Line(indent, "ConvertDrawnMaskLayer\t" + YesNo(m.ConvertDrawnMask));
        return true;
    case 0x6051:
        Line(indent, "FixErrors\t\t" + YesNo(m.FixErrors));
        return true;
    case 0x6328:
        Line(indent, "GO\t\t\t\t$$PMGENERATE/$$PMOPTIMIZE");
        return true;
    default:
        return false;
    }
}

// The EXTENSIONS rows: the default file extensions, each list as one text; false for another id.
bool ExtensionsRow(int id, int indent)
{
    // Each row ties a keyword id to the index of its extension list and to the name with its tabs.
    // The ids are not consecutive, so they are searched and not computed.
    static constexpr struct {
        int id;
        int list;
        const char* name;
    } kRows[] = {{0x6169, kExtDesign, "Designs\t\t"},  {0x616A, kExtGerber, "Gerber\t\t"},
                 {0x616B, kExtApertureList, "ApLists\t\t"}, {0x71D6, kExtDrill, "Drill\t\t"},
                 {0x71D7, kExtMill, "Mill\t\t"},         {0x616C, kExtHpgl, "HPGL\t\t"},
                 {0x616D, kExtPostScript, "PostScript\t"}, {0x616E, kExtTool, "Tool\t\t"},
                 {0x616F, kExtLaserJet, "LaserJet\t"},     {0x6170, kExtIpc2581, "IPC2581\t\t"}};
    for (const auto& row : kRows)
        if (row.id == id) {
            // The list number from the table indexes the design's lists without a check, so it
            // must be one of the kExt constants.
            Line(indent, row.name + Quoted(GetDesignEnv().Extensions.Lists[static_cast<std::size_t>(row.list)]));
            return true;
        }
    return false;
}

// The NC export rows (EXPORTDRILL, DRILL, EXPORTNC and MILL's shared lines) and OPTIMIZENC's, from
// the design's NC settings and the export's options; false for another id.
std::string NcSortText(int sort)
{
    // The sort code is the index into these names, so the codes from kNcSortX to kNcSortAdvanced
    // have to be 0 to 3 in this order.
    static constexpr const char* kNames[] = {"X", "Y", "W", "A"};
    // The range is tested before the array is read. A code outside it is recorded as "None".
    return Quoted(sort >= kNcSortX && sort <= kNcSortAdvanced ? kNames[sort] : "None");
}

bool NcExportRow(uint16_t& flags, int id, int indent)
{
    // File, layer, sort and window come from the design's NC settings, while the remaining
    // switches and the first tool number come from the options of the export for macros.
    const tagNC_INFO& nc = GetDesignEnv().NcInfo;
    const tagNCEXPORTOPTIONS& o = NcExportSettings().macroOptions;
    const auto flag = [indent](const char* name, bool on) { Line(indent, std::string(name) + YesNo(on)); };
    switch (id) {
    case 0x62A7:
        Line(indent, "OutFile\t\t" + Quoted(nc.OutFile));
        return true;
    // OPTIMIZENC has ids of its own for swath and method, and the pairs share one row because both
    // blocks work on the same two values.
    case 0x62A9:
    case 0x621C:
        Line(indent, "Swath\t\t" + Inches(nc.SwathWidth));
        return true;
    case 0x62AA:
    case 0x621D:
        Line(indent, "Method\t\t" + NcSortText(nc.SortType));
        return true;
    case 0x62AC:
        // The export takes a layer of the design only: none chosen, no line.
        if (nc.Layer >= 0)
            Line(indent, "Layer\t\t" + LayerNumber(nc.Layer));
        return true;
    // The optimizer's Layer line is always written, so a layer of -1 shows as 0. The export's line
    // above is left out in that case.
    case 0x621E:
        Line(indent, "Layer\t\t" + LayerNumber(nc.Layer));
        return true;
    case 0x621F:
        Line(indent, std::string("SortToolsBy\t\"") + (nc.ToolSort == 1 ? "Size" : "Number") + "\"");
        return true;
    case 0x62B1: flag("RenumberTools\t", o.renumberTools); return true;
    case 0x62B2:
        Line(indent, "StartTool\t" + std::to_string(o.startNumber));
        return true;
    case 0x62B3:
        // The switch is recorded, but the GO row is not asked for a window because of it.
        WindowModeRow(flags, "WindowMode\t", nc.Window != 0, false, indent);
        return true;
    case 0x62B4: flag("SegmentMillArcs\t", o.segmentArcs); return true;
    case 0x62B5: flag("DrillData\t", o.drillData); return true;
    case 0x62B6: flag("MillData\t", o.millData); return true;
    case 0x62B7: flag("UseStepRepeat\t", o.stepAndRepeat); return true;
    case 0x62B8: flag("OverrideToolPage\t", o.overrideToolDiameter); return true;
    case 0x62B9: flag("ExportUnusedTools\t", o.exportUnusedTools); return true;
    case 0x62A8:  // REPFILE
    case 0x62AB:  // SORT: written as METHOD
    case 0x62AD:  // MERGELAYER
    case 0x62AE:  // PREMERGELAYER
    case 0x62AF:  // POSTMERGELAYER
    case 0x62B0:  // PREDRILL
    case 0x7130:  // SEGMENTARCS: written as SEGMENTMILLARCS
        return true;
    case 0x62BA:
    case 0x6355:
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

// The RASTER2VECTOR rows from the raster-to-vector settings; the layer is the active one. False
// for another id.
bool RasterToVectorRow(int id, int indent)
{
    // The settings are passed to ResetRasterToVectorSettings before anything is read, and this
    // happens on each call, also for an id the function then turns down. Code that keeps values in
    // this record must reckon with that during recording.
    tagAP_POUR& v = GetRasterToVectorSettings();
    ResetRasterToVectorSettings(v);
    switch (id) {
    case 0x615F:
        Line(indent, "Layer\t\t" + LayerNumber(GetDesignEnv().ActiveLayer));
        return true;
    case 0x6160:
        return true;  // not recorded: the conversion draws with the border and fill D-codes
    case 0x6161:
        Line(indent, "FillPattern\t" + std::to_string(v.VectorPattern) + "\t# 0 == None, 1 == Solid, 2 == Hatched");
        return true;
    case 0x6162:
        Line(indent, "BorderDCode\t" + std::to_string(v.BorderDcode));
        return true;
    case 0x6163:
        Line(indent, "FillDCode\t" + std::to_string(v.FillDcode));
        return true;
    case 0x6164:
        Line(indent, "FillStyle\t" + std::to_string(v.FillStyle) + "\t# 0 == Horizontal, 1 == Inset");
        return true;
    case 0x6165:
        // The number of lines follows the size of the hatch array, where PourRow uses a fixed
        // three. The values on a line stand in the same order in both.
        for (std::size_t n = 0; n < v.Hatch.size(); ++n) {
            const tagHATCHLINE& h = v.Hatch[n];
            Line(indent,
                 "HatchLine\t" + std::to_string(n + 1) + ", " + std::to_string(h.Dcode) + ", " + Inches(h.Step) + ", " +
                     std::to_string(static_cast<int>(h.Angle)));
        }
        return true;
    case 0x6166:
        Line(indent, "Outset\t\t" + YesNo(v.Outset));
        return true;
    case 0x6167:
        Line(indent, "DiffCheck\t" + YesNo(v.CheckDifferences));
        return true;
    case 0x6168:
        Line(indent, "DiffSize\t" + Inches(v.DifferenceTolerance));
        return true;
    default:
        return false;
    }
}

// The TEXT rows from the design's text settings; the text itself (ADDTEXT, GO, FILE) is not
// recorded here, nor the saving of the settings. False for another id.
bool TextRow(int id, int indent)
{
    // Height and width are lengths, rotation and slant are written as stored, and the two spacings
    // are factors without a unit.
    const tagTEXT& t = GetDesignEnv().Text;
    switch (id) {
    case 0x6183:
        Line(indent, "Height\t\t" + Inches(t.Height));
        return true;
    case 0x6184:
        Line(indent, "Width\t\t" + Inches(t.Width));
        return true;
    case 0x71D9:
        Line(indent, "Rotate\t\t" + std::to_string(t.Rotate));
        return true;
    case 0x6185:
        Line(indent, "Slant\t\t" + std::to_string(t.Slant));
        return true;
    case 0x71DA:
        Line(indent, "Mirror\t\t" + YesNo(t.Mirror != 0));
        return true;
    case 0x6187: {
        // A font id of 0, or one whose text is missing, gives an empty quoted name. A null pointer
        // must not be handed to Quoted.
        const char* font = t.FontName ? StringPtr(t.FontName) : nullptr;
        Line(indent, "Font\t\t" + Quoted(font ? font : ""));
        return true;
    }
    case 0x6188:
        Line(indent, "LineSpace\t" + RealText(t.LSpace));
        return true;
    case 0x6189:
        Line(indent, "CharSpace\t" + RealText(t.CSpace));
        return true;
    case 0x6186:
    case 0x62DC:
    case 0x62DD:
    case 0x62DE:
        return true;  // not recorded
    default:
        return false;
    }
}

// The edit blocks' own rows: CHANGETOOLS' tool, TRANSCODE's D-code, COPY's and MOVE's InPlace,
// ROTATE, DCODESCALE, POLARITY, MIRROR, JOIN, the array's, the IPC-D-356 test points' probe
// switches, UNSEGMENTARCS and SCALELAYERS, and the GO lines of the blocks that select; false for
// another id.
bool EditBlockRow(uint16_t flags, int id, int indent)
{
    // Ids from many blocks meet in this switch, and the owner is not known here. Where two blocks
    // share an id, the one that needs another record must be sorted out before this function is
    // called.
    switch (id) {
    case 0x6270:
        Line(indent, "ToTool\t\t" + std::to_string(MacroShell().ChangeToolsTool()));
        return true;
    case 0x626D:
        Line(indent, "NewDCode\t" + std::to_string(MacroShell().EditSetting(MacroEditSetting::TranscodeDcode)));
        return true;
    case 0x626C:
        // A fixed value, not a setting: each recorded block carries $$NO, whatever ran.
        Line(indent, "InPlace\t\t$$NO");
        return true;
    case 0x625A:
        Line(indent, "Degrees\t\t" + RealText(GetDesignEnv().Rotate.Degrees));
        return true;
    case 0x625B:
        // A pivot of 0 means the centre, and every other value is recorded as $$NO. MIRROR uses
        // the same convention for its own pivot.
        Line(indent, "Centered\t" + YesNo(GetDesignEnv().Rotate.Pivot == 0));
        return true;
    case 0x625C:
        Line(indent, "Fixed\t\t" + YesNo(GetDesignEnv().DcodeScale.Fixed != 0));
        return true;
    case 0x625D:
        Line(indent, "Scale\t\t" + Inches(GetDesignEnv().DcodeScale.ScaleX) + ", " +
                         Inches(GetDesignEnv().DcodeScale.ScaleY));
        return true;
    case 0x626E:
        Line(indent, std::string("SetTo\t\t\"") +
                         (MacroShell().EditSetting(MacroEditSetting::PolarityClear) ? "Clear" : "Dark") + "\"");
        return true;
    case 0x625E:
        Line(indent, std::string("Direction\t\"") + (MirrorSettings().Direction == 1 ? "H" : "V") + "\"");
        return true;
    case 0x625F:
        Line(indent, "Centered\t" + YesNo(MirrorSettings().Pivot == 0));
        return true;
    case 0x6240: {
        // The macro numbers the modes 0 normal, 1 chamfer, 2 fillet.
        const int mode = MacroShell().EditSetting(MacroEditSetting::JoinMode);
        // The stored mode already uses the macro's numbers. One outside 0 to 2 is written as "(not
        // set)" and not as a number.
        Line(indent, "Mode\t\t" + (mode >= 0 && mode <= 2 ? std::to_string(mode) : std::string("(not set)")));
        return true;
    }
    case 0x6241:
        Line(indent, "TrimSecond\t" + YesNo(MacroShell().EditSetting(MacroEditSetting::JoinTrimSecond) != 0));
        return true;
    case 0x6242:
        Line(indent, "Size\t\t" + Inches(MacroShell().EditSetting(MacroEditSetting::JoinSize)));
        return true;
    case 0x62EA:
        Line(indent, "Spacing\t\t" + Inches(GetDesignEnv().ArraySpacing[0]) + ", " +
                         Inches(GetDesignEnv().ArraySpacing[1]));
        return true;
    case 0x62EB: {
        // The flashes' D-code, when the design defines it (the line takes no other).
        const CLayerTable* design = GetLayerTable();
        const CApertureList* apertures = design ? design->GetApertureList() : nullptr;
        const int d = GetDesignEnv().CurrentDcode;
        const CAperture* a = apertures ? apertures->GetAperture(d) : nullptr;
        // The aperture pointer is null with no design, no list or no such D-code. An entry that
        // exists but has an undefined shape is turned down as well, and then the line is left out.
        if (a && a->GetShapeType() != ApShapeUndef)
            Line(indent, "DCode\t\t" + std::to_string(d));
        return true;
    }
    case 0x6380:
    case 0x6381:
    case 0x6382:
    case 0x6383: {
        // EXPORTIPCD356TESTPOINTS' probe switches.
        const tagIPCEXPORTSETTINGS& r = GetCurrentExportSettings().Ipc;
        static constexpr const char* kNames[] = {"ProbePoints\t", "ProbeTopLyr\t", "ProbeBotLyr\t",
                                                 "ProbePointsOnly\t"};
        // The four ids are consecutive, so the distance from 0x6380 picks both name and value:
        // 0x6382 gives index 2, ProbeBotLyr. Names and values must stay in the same order.
        // Ipc356Row writes the same four settings under other ids.
        const int values[] = {r.IncludeProbePoints, r.TopLayerProbePoints, r.BottomLayerProbePoints,
                              r.ProbePointsOnly};
        Line(indent, kNames[id - 0x6380] + YesNo(values[id - 0x6380] != 0));
        return true;
    }
    case 0x61AC:
        Line(indent, "RepFile\t\t" + Quoted(GetDesignEnv().UnsegmentArcs.ReportFile));
        return true;
    case 0x61AD:
        Line(indent, "Layer\t\t" + LayerNumber(GetDesignEnv().UnsegmentArcs.Layer));
        return true;
    case 0x61AE:
        Line(indent, "MinSegs\t\t" + std::to_string(GetDesignEnv().UnsegmentArcs.MinimumSegments));
        return true;
    case 0x61AF:
        // The three rows from here carry arc settings that CREATEMILLPATHFROM records too, under
        // longer names and with all their digits. Here they are cut to six significant digits.
        Line(indent, "ShortSeg\t" + RealText(GetDesignEnv().UnsegmentArcs.ShortSegmentLength));
        return true;
    case 0x61B0:
        Line(indent, "LongSeg\t\t" + RealText(GetDesignEnv().UnsegmentArcs.MaximumLength));
        return true;
    case 0x61B1:
        Line(indent, "AngTolerance\t" + RealText(GetDesignEnv().UnsegmentArcs.AngleTolerance));
        return true;
    case 0x61B2:
        Line(indent, "LenTolerance\t" + RealText(GetDesignEnv().UnsegmentArcs.LengthTolerance));
        return true;
    case 0x61B3:
        Line(indent, "AttachShortSegs\t" + YesNo(GetDesignEnv().UnsegmentArcs.AttachShortSegments != 0));
        return true;
    case 0x6243:
        Line(indent,
             "Scale\t\t" + RealText(GetDesignEnv().Scale.ScaleX) + ", " + RealText(GetDesignEnv().Scale.ScaleY));
        return true;
    case 0x6244:
        Line(indent,
             "Offsets\t\t" + Inches(GetDesignEnv().Scale.OffsetX) + ", " + Inches(GetDesignEnv().Scale.OffsetY));
        return true;
    case 0x6245:
        Line(indent, "Layer\t\t" + LayerNumber(GetDesignEnv().Scale.Layer));
        return true;
    case 0x623D:
        Line(indent, "Outside\t\t" + YesNo(MacroShell().ClipOutside()));
        return true;
    case 0x623E:
        Line(indent, "Type\t\t\"" + std::to_string(MacroShell().ClipShape()) + "\"");
        return true;
    case 0x623F:
        // The diameter belongs to the size-and-centre shape only.
        if (MacroShell().ClipShape() == 3)
            Line(indent, "Diameter\t" + Inches(MacroShell().ClipDiameter()));
        return true;
    case 0x6276:
        // One line for each chosen layer; with none chosen there is no line. The order is that of
        // the shell's list.
        for (const int layer : MacroShell().DestinationLayers())
            Line(indent, "Layer\t\t" + LayerNumber(layer));
        return true;
    case 0x6251:
    case 0x6252: {
        const tagNLCSETTINGS& n = CommandSettingsRecords().NetlistCompare;
        // The id is tested twice, once for the keyword and once for the layer, and both tests must
        // name the same id to keep the sides apart.
        Line(indent, std::string(id == 0x6251 ? "TopTestPointLyr\t" : "BotTestPointLyr\t") +
                         LayerNumber(id == 0x6251 ? n.TopLayer : n.BottomLayer));
        return true;
    }
    case 0x6253:
        Line(indent, "Use099Records\t" + YesNo(CommandSettingsRecords().NetlistCompare.Use099));
        return true;
    case 0x6238:
    case 0x621A:
        // The aperture and NC tool reports share one record.
        Line(indent, "RepFile\t\t" + Quoted(GetDesignEnv().ApReport.ReportFile));
        return true;
    case 0x6239:
    case 0x6219:
        Line(indent, "Layer\t\t" + LayerNumber(GetDesignEnv().ApReport.Layer));
        return true;
    case 0x621B:
        Line(indent, "Table\t\t" + Quoted(GetDesignEnv().ApReport.Table));
        return true;
    case 0x6237:
    case 0x6218:
        return true;  // not recorded
    case 0x61F3:
        Line(indent, "StartLevel\t" + RealText(GetDesignEnv().NcInfo.Anneal.StartLevel));
        return true;
    case 0x61F4:
        Line(indent, "ChangeRate\t" + RealText(GetDesignEnv().NcInfo.Anneal.ChangeRate));
        return true;
    case 0x61F5:
        Line(indent, "LevelDuration\t" + std::to_string(GetDesignEnv().NcInfo.Anneal.LevelDuration));
        return true;
    case 0x61F6:
        Line(indent, "XCompensation\t" + RealText(GetDesignEnv().NcInfo.Anneal.XCompensation));
        return true;
    case 0x61F7:
        Line(indent, "YCompensation\t" + RealText(GetDesignEnv().NcInfo.Anneal.YCompensation));
        return true;
    case 0x61F8:
    case 0x61F9: {
        // NC2GERBER, DRILL2GERBER and MILL2GERBER: a layer of the design only, so none chosen
        // writes no line. Their option switches are not kept by the conversion and not recorded.
        const tagNCGERBERLAYERS& l = NcToGerberLayers();
        const int layer = id == 0x61F8 ? l.source : l.target;
        // Layer 0 is a real layer and is written as 1. A negative number means none and leaves the
        // line out, while the id counts as handled.
        if (layer >= 0)
            Line(indent, std::string(id == 0x61F8 ? "FromLayer\t" : "ToLayer\t\t") + LayerNumber(layer));
        return true;
    }
    case 0x61FA:
    case 0x61FB:
    case 0x61FC:
        return true;
    case 0x629C:
        Line(indent, "Folder\t\t" + Quoted(ApertureListImportSettings().folder));
        return true;
    case 0x629D: {
        // Works on a copy, so the stored file text keeps its quote marks. They are removed first
        // because Quoted puts its own marks around the result.
        std::string file = ApertureListImportSettings().file;
        file.erase(std::remove(file.begin(), file.end(), '"'), file.end());
        Line(indent, "File\t\t" + Quoted(file));
        return true;
    }
    case 0x629E:
        Line(indent, "Converter\t" + std::to_string(ApertureListImportSettings().converter));
        return true;
    case 0x61ED:
    case 0x61F2:
    case 0x61EE:
    case 0x61EF:
    case 0x61F0:
    case 0x61F1: {
        // The over/undersize settings as the command reads them from the settings file.
        LoadPolyOverUnderSettings();
        const tagPOLYOVERUNDER& o = PolyOverUnderSettings();
        // The settings are loaded again for each of the six rows, so each line shows what the file
        // holds at that moment. The percentage and the amount are both recorded, whichever of them
        // ByAmount selects.
        if (id == 0x61ED)
            Line(indent, "Oversize\t" + YesNo(o.outerOversize != 0));
        else if (id == 0x61F2)
            Line(indent, "OversizeVoid\t" + YesNo(o.voidOversize != 0));
        else if (id == 0x61EE)
            Line(indent, "ByAmount\t" + YesNo(o.byAmount != 0));
        else if (id == 0x61EF)
            Line(indent, "Amount\t\t" + Inches(o.amount));
        else if (id == 0x61F0)
            Line(indent, "Percent\t\t" + RealText(o.percent));
        else
            Line(indent, std::string("Basis\t\t\"") + PolyOverUnderBasisWord(o.basis) + "\"");
        return true;
    }
    case 0x6249:
    case 0x624A:
    case 0x718B: {
        // HILICOLORS: the three highlight colours by name.
        const int colour = id == 0x6249 ? QueryHighlightColor() : id == 0x624A ? SelectHighlightColor()
                                                                              : DrcHighlightColor();
        Line(indent, std::string(id == 0x6249 ? "Query\t\t" : id == 0x624A ? "Select\t\t" : "DRC\t\t") +
                         Quoted(ColorName(colour)));
        // A colour without an id of its own would fall to the DRC colour, as the last branch is
        // not tested; the case labels above keep that from happening.
        return true;
    }
    case 0x634F:  // RASTER2VECTOR
    case 0x636C:  // POLYOVERUNDERSIZE
    case 0x634C:  // NC2GERBER, DRILL2GERBER, MILL2GERBER
    case 0x629F:  // IMPORTAP, MERGEAP
    case 0x6274: {
        // The side's name, which the DIRECTION line reads by its first letter.
        const int side = MacroShell().MillCompensationSide();
        Line(indent, std::string("Direction\t\t\"") + (side == 1 ? "Left" : side == 2 ? "Right" : "None") + "\"");
        return true;
    }
    // The GO lines from here on belong to blocks whose form depends on flags alone. A selection by
    // window has set the bit through SelectionRow, which RecordSubKeywords called in the pass
    // before.
    case 0x636B:  // MILLPATHCOMPENSATION
    case 0x6341:  // APREPORT
    case 0x6342:  // NCREPORT, DRILLREPORT, MILLREPORT
    case 0x6324:  // TESTPOINTSFROMEXTNET
    case 0x6361:  // CLIP
    case 0x62A6:  // EXPORTIPCD356TESTPOINTS
    case 0x635C:  // UNSEGMENTARCS
    case 0x6368:  // SCALELAYERS
    case 0x6363:  // ROTATE
    case 0x6366:  // DCODESCALE
    case 0x6367:  // POLARITY
    case 0x6364:  // MIRROR
    case 0x62E0:  // JOIN
    case 0x62E6:  // ADDARRAY, VENT
    case 0x6337:  // SELECTGROUP
    case 0x631D:  // CHANGETOOLS
    case 0x6365:  // TRANSCODE
    case 0x635F:  // COPY
    case 0x6362:  // MOVE
    case 0x635D:  // DRAWNPADS
    case 0x635E:  // AUTODRAWNPADS
        GoRow(flags, indent);
        return true;
    default:
        return false;
    }
}

}  // namespace

// Keeps the pointer for the format rows that follow and does not copy the record, so the record
// must stay alive until they are written. Null is allowed and makes the rows say "(not set)".
// Outside a recording the call changes nothing.
void SelectFormatRecord(tagFILEFORMAT* format)
{
    if (IsMacroRecordingActive())
        MacroRun().currentFormat = format;
}

// Writes the row of one keyword by asking the row functions in turn until one claims the id. A new
// row function has to return true for its own ids even when it writes nothing, and false for all
// others.
void RecordMacroSettings(uint16_t& flags, int keywordIndex, int ownerId, int commandNumber, int indent)
{
    // An index outside the table is ignored, so a failed keyword lookup that yields such an index
    // does no harm.
    if (keywordIndex < 0 || keywordIndex >= MacroKeywordCount())
        return;
    const tagMACKEYWORD& k = MacroKeywordAt(keywordIndex);
    const int id = k.id;
    // This comes before all the row functions, so the five ids stay silent in each block that
    // might own them.
    if (id >= kSubG2nSilentFirst && id <= kSubG2nSilentLast)
        return;
    // The rows that depend on the owner come first, since ids such as 0x618E or 0x6259 mean
    // different records in different blocks. The owner is compared before the call, so a row
    // function cannot claim an id for a block that is not its own.
    if ((ownerId == kPlotHpglBlock && PlotRow(kPlotHpgl, id, indent)) ||
        (ownerId == kPlotPsBlock && PlotRow(kPlotPostScript, id, indent)) || (ownerId == kNetlistBlock && NetlistRow(id, indent)) ||
        (ownerId == kMillFromBlock && MillFromRow(id, indent)) || (ownerId == kImportDxfBlock && DxfImportRow(id, indent)) ||
        (ownerId == kExportDxfBlock && DxfExportRow(id, indent)) || (ownerId == 0xB05F && DrawnPadsRow(id, indent)) ||
        (ownerId == 0xB060 && AutoDrawnPadsRow(flags, id, indent)) || (ownerId == kMillBlock && MillRow(flags, id, indent)))
        return;
    // These are matched by id, mostly without the owner. The chain stops at the first function
    // that returns true, so at most one of them writes. An id that appears in two of them would go
    // to the earlier one.
    if (DrcRow(flags, id, ownerId, indent) || DavaziRow(flags, id, indent) || TeardropRow(flags, id, indent) ||
        PadRemovalRow(flags, id, commandNumber, indent) || PanelizeRow(flags, id, indent) ||
        BreakTabSetupRow(id, indent) || FixSsRow(flags, id, indent) || StencilShapeRow(flags, id, indent) ||
        PasteMaskRow(id, indent) || ExtensionsRow(id, indent) || TextRow(id, indent) ||
        NcExportRow(flags, id, indent) || RasterToVectorRow(id, indent) || EditBlockRow(flags, id, indent) ||
        ExportBitmapRow(flags, id, indent) || LayerExportRow(flags, id, ownerId, indent) ||
        (ownerId == 0xB015 && PourRow(id, indent)) || (ownerId == 0xB018 && PrintRow(flags, id, indent)))
        return;
    // This GO needs the break-tab definition and not the flags, so it has its own function.
    if (id == 0x636F) {
        AddBreakTabGoRow(indent);
        return;
    }
    // A second chain under the same rule. A function placed here sees only the ids that all those
    // above have turned down.
    if (FormatRow(id, indent) || AotRow(flags, id, indent) || SpreadRow(id, indent) || LayerRow(id, indent) ||
        TestPointRow(flags, id, indent) || Ipc356Row(id, indent) || HpglImportRow(flags, id, indent))
        return;
    // Needs the owner as well as the command number, because the filter, the destination layer and
    // the form of the Mode line depend on them.
    if (SelectionRow(flags, id, ownerId, commandNumber, indent))
        return;
    if (id == kSubBreakTabName) {
        // Without a definition the line carries the placeholder "Tab Name", the same words the
        // template of SETUPBREAKTABS uses.
        const CMillTab* tab = CurrentBreakTab();
        Line(indent, "Name\t\t" + Quoted(tab ? StringPtr(tab->Name) : "Tab Name"));
        return;
    }
    switch (id) {
    // FORMAT, IMPORTFORMAT and EXPORTFORMAT inside LAYERN: blocks of their own, recorded by theirs.
    case 0xB00E:
    case 0xB00F:
    // TESTPOINTS records its GO only: its own lines are the run's, not settings kept.
    case 0x71A7:  // FIXTURE
    case 0x71A8:  // NETFILE
    case 0x71A9:  // MAPFILE
    case 0x71AA:  // TOOLFILE
    case 0x71AB:  // PROBESIZE
    case 0x71AC:  // MAXDEFLECT
    case 0x71AE:  // TPLAYER
    case 0x71AF:  // ENDSONLY
    case 0x71B0:  // ISOLATED
    case 0x71B1:  // ADDBYNET
        // Returning without output is what keeps these ids from the unhandled line at the end. A
        // sub-keyword that is left out of the record on purpose has to be listed in such a place.
        return;
    case 0x6322:  // TESTPOINTS
        GoRow(flags, indent);
        return;
    case kSubMergeDataMode:
        // The keyword is written as Mode here, which is why SelectionRow writes "Operation" for
        // the selection mode of this block.
        Line(indent, "Mode\t\t" + std::to_string(MergeDataMode()));
        return;
    case kSubApName:
        Line(indent, "ApName\t\t" + Quoted(GerberToCustomSettings().name));
        return;
    case kSubReplace:
        Line(indent, "Replace\t\t" + YesNo(GerberToCustomSettings().replace));
        return;
    case kSubG2nFromLayer:
        Line(indent, "FromLayer\t" + LayerNumber(GerberToNcChoice().source));
        return;
    case kSubG2nToLayer:
        Line(indent, "ToLayer\t\t" + LayerNumber(GerberToNcChoice().target));
        return;
    case kSubG2nNcTableName: {
        // With no remembered table the entry for a new tool table is written, so the line always
        // names a choice.
        const std::string& table = RememberedGerberToNcTable();
        Line(indent, "NCTableName\t" + Quoted(table.empty() ? std::string(kNewToolTableChoice) : table));
        return;
    }
    case kSubG2nGo:
    case kSubC2lGo:
        GoRow(flags, indent);
        return;
    case kSubC2lLayer:
        Line(indent, "CompositeLayer\t" + LayerNumber(GetCompositeToLayerParams().sourceLayer));
        return;
    case kSubC2lToLayer:
        Line(indent, "ToLayer\t" + LayerNumber(GetCompositeToLayerParams().destinationLayer));
        return;
    case kSubC2lMethod:
        Line(indent, "Method\t" + std::to_string(GetCompositeToLayerParams().method));
        return;
    default:
        break;
    }
    // The last resort for an id nobody claimed. For an id of 0x7fff the macro gets "(Unhandled
    // parameter 0x7fff, '", then the keyword and the closing part. The keyword is appended on its
    // own, so its length is not limited by this buffer, and no tabs are put in front.
    char line[96];
    std::snprintf(line, sizeof line, "(Unhandled parameter 0x%4.4x, '", static_cast<unsigned>(id) & 0xFFFFu);
    TypeSetting(line);
    TypeSetting(k.keyword);
    TypeSetting("')\n");
}

// Records the sub-keywords of a command behind its already written first line. The return value
// says whether the command had any rows or an END: if false, the first line is still open and the
// caller has to end it.
bool RecordCommandSettings(int commandId, int commandNumber, bool withGoAndEnd, uint16_t& flags, int indent)
{
    bool pending = true;
    // The settings go first and fill flags. The GO pass reads them afterwards, so the two calls
    // may not change places.
    RecordSubKeywords(pending, flags, commandId, commandNumber, false, indent);
    if (withGoAndEnd) {
        RecordSubKeywords(pending, flags, commandId, commandNumber, true, indent);
        // Only block keywords, those numbered from kKeywordMacro up, get an END, and it stands one
        // tab to the left of the rows. At an indent of 0 this passes -1, which RecordBlockEnd
        // takes as 0.
        if (commandId >= kKeywordMacro)
            RecordBlockEnd(pending, indent - 1);
    }
    return !pending;
}

// Closes a block. If no row has ended the command's line yet, that happens here first, so that END
// never lands on the same line as the command.
void RecordBlockEnd(bool& pendingLineEnd, int indent)
{
    if (pendingLineEnd) {
        pendingLineEnd = false;
        TypeSetting("\n");
    }
    MacroRecorderState().text.append(static_cast<size_t>(indent > 0 ? indent : 0), '\t');
    TypeSetting("END\n");
}

// Records a change of layer display made outside a command, as one LAYERN block per layer. Mask
// says which of the three attributes to write. A negative layer means all layers; otherwise the
// one with that index.
void RecordLayerAttributes(int mask, int layer)
{
    CLayerTable* design = GetLayerTable();
    if (!IsMacroRecordingActive() || !design || mask == 0)
        return;
    // Ties a bit of the mask to the keyword id of its row. Rows are written in this order, and a
    // mask bit without an entry here is ignored.
    static constexpr std::pair<int, int> rows[] = {{kLayerShown, kSubLayerVisibility},
                                                   {kLayerFlashColour, kSubLayerFlashColor},
                                                   {kLayerDrawColour, kSubLayerDrawColor}};
    // LayerRow finds its layer through currentLayer, so the loop has to overwrite it. The old
    // value is kept in case a LAYERN block of a running macro depends on it.
    const int saved = MacroRun().currentLayer;
    bool ended = false;
    for (int n = 0; n < design->GetCount(); ++n) {
        const CLayer* l = design->GetLayer(n);
        // Empty layers are passed over, also when the caller named that very layer. In that case
        // nothing is written.
        if ((layer >= 0 && n != layer) || !l || l->IsEmpty(true))
            continue;
        if (!ended) {
            // A command still being recorded must be closed before a new block starts. This is
            // done once, and not before a layer is found that will be written, so a call that
            // writes nothing leaves the open command alone.
            EndMacroRecordCommand();
            ended = true;
        }
        TypeSetting("LAYERN\t\t" + LayerNumber(n) + "\n");
        // Must be set before the rows are written; otherwise they would describe the previous
        // layer or say "(not set)".
        MacroRun().currentLayer = n;
        // The rows need a flags word to be passed on, but the three display rows neither set nor
        // read it, so it starts at 0 for each layer and is dropped afterwards.
        uint16_t flags = 0;
        for (const auto& [bit, id] : rows)
            if (mask & bit)
                RecordMacroSettings(flags, FindKeywordIndexById(id), kKeywordLayerN, 0, 1);
        TypeSetting("END\n");
    }
    // Put back after the loop whether or not a layer was written, which is why the loop has no
    // early return.
    MacroRun().currentLayer = saved;
}
