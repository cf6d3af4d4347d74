/*
 * Breaks the text of a design header into tokens, one key with its value per logical line, and
 * keeps track of the open "$" blocks. ReadHeaderToken joins continued lines, cuts comments and
 * looks the key up in one table by its name and the innermost open block, so that the same word
 * can stand for different keys in different blocks. The block stack and the line count live in the
 * caller's CHeaderContext and carry over from call to call. FindHeaderKey asks the same table
 * without reading, and the two value functions at the end convert a value to and from its quoted
 * form.
 */
#include "io/native/HeaderToken.h"

#include <cstring>

#include "analysis/AnalysisSection.h"
#include "appsvc/Messages.h"
#include "core/AsciiText.h"
#include "core/Quoting.h"
#include "io/native/CommandBlocks.h"
#include "io/native/DesignHeader.h"
#include "layers/StackupSections.h"

namespace {

// 3: required, the value kind of the test-side keys.
enum ValueKind : int { kNoValue = 0, kOptionalValue = 1, kRequiredValue = 2, kRequiredSideValue = 3 };

// One row of the key table. A row is picked by its name together with the block it stands in, so a
// name may fill several rows: "Pass" opens a block inside "$Setup" and "$Run" but is a plain key
// with a value inside "$DRC". The search stops at the first row that fits both, so a second row
// with the same name and the same parent would not be reached.
struct tagHEADERKEY {
    // Matched without regard to case by ReadHeaderToken; FindHeaderKey can ask for the exact
    // spelling.
    const char* name;
    // What the reader returns, and for a block also what goes on the stack and is compared with
    // the parents of the keys inside. Spellings with one code are therefore interchangeable:
    // "$HPGL" in "$Plot" opens the same block as "$ExportHPGL" at the top, and "Pad/Pad" in "$DRC"
    // reads as "Pad2Pad". Numbered keys use consecutive codes, so "3" in "$Views" is kKeyView1 + 2
    // and the index follows by subtraction.
    int code;
    // Decides whether the reader fills in a value at all and whether an empty one is an error.
    int valueKind;
    // True when the key must be written with a leading "$" and is closed by "$End". A line whose
    // "$" does not agree with this is refused, as "Views" without "$" at the top level is.
    bool block;
    // The codes of the blocks the key may stand directly in, ended by -1. Entries behind the -1
    // are zero-filled and are not looked at, because the searches stop there. A list of 15 codes
    // could do without the -1, since the searches are also bounded by 15; the longest one here has
    // ten codes and its -1.
    int parents[15];
};

// The requirement blocks that share the keys "Type", "Comment" and "Property". A new block of this
// kind has to be added here as well as in the table, or those three lines inside it are refused as
// invalid. The codes returned are the same in all ten blocks, so a caller learns which entry is
// meant from the open block and not from the code.
#define PX_ENTRY_PARENTS                                                                                               \
    {                                                                                                                  \
        kKeyBackdrill, kKeyCompliance, kKeyConductor, kKeyDielectric, kKeyGeneral, kKeyImpedance, kKeyTechnology,      \
            kKeyTemperature, kKeyTool, kKeyVCut, -1                                                                    \
    }
// The three nesting levels of the stack-up that share name, thickness, tolerances, comment,
// material and "SpecRef" keys. "Name" returns kKeyElemName at each level; whether it names the
// stack-up, a group or a layer has to be told from the innermost open block.
#define PX_ELEMENT_PARENTS                                                                                             \
    {                                                                                                                  \
        kKeyStackup, kKeyStackupGroup, kKeyStackupLayer, -1                                                            \
    }

// The keys of the requirement set and stack-up blocks.
const tagHEADERKEY kHeaderKeys[] = {
    // The design header's own blocks.
    {"Program", kKeyProgram, kRequiredValue, true, {kHeaderTopLevel, -1}},
    {"Version", kKeyVersion, kRequiredValue, false, {kKeyProgram, -1}},
    {"SourceFormat", kKeySourceFormat, kRequiredValue, false, {kKeyProgram, -1}},
    {"Created", kKeyCreated, kOptionalValue, false, {kKeyProgram, -1}},
    {"Environment", kKeyEnvironment, kNoValue, true, {kHeaderTopLevel, -1}},
    {"FilesPath", kKeyFilesPath, kOptionalValue, false, {kKeyEnvironment, -1}},
    {"MapPath", kKeyMapPath, kOptionalValue, false, {kKeyEnvironment, -1}},
    {"SketchMode", kKeySketchMode, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"OverlayMode", kKeyOverlayMode, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"ShowErrors", kKeyShowErrors, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"ViewComposites", kKeyViewComposites, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"GridSize", kKeyGridSize, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"GridSnap", kKeyGridSnap, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"GridVisible", kKeyGridVisible, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"OrthoSnap", kKeyOrthoSnap, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"SnapAngle", kKeySnapAngle, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"ViewMetric", kKeyViewMetric, kOptionalValue, false, {kKeyEnvironment, -1}},
    {"BkColor", kKeyBkColor, kOptionalValue, false, {kKeyEnvironment, -1}},
    {"Undo", kKeyUndo, kOptionalValue, false, {kKeyEnvironment, -1}},
    {"Flags", kKeyEnvFlags, kOptionalValue, false, {kKeyEnvironment, -1}},
    {"ActiveLayer", kKeyActiveLayer, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"CurrentDcode", kKeyCurrentDcode, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"PreviousView", kKeyPreviousView, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"FilmBox", kKeyFilmBox, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"DesignID", kKeyDesignId, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"UniqID", kKeyUniqId, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"NetID", kKeyEnvNetId, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"NetCompareOk", kKeyNetCompareOk, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"GenAutoDrills", kKeyGenAutoDrills, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"ImplicitMirrorBottom", kKeyImplicitMirrorBottom, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"CustomsUpdated", kKeyCustomsUpdated, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"PasteLyrRepThickness", kKeyPasteLyrRepThickness, kRequiredValue, false, {kKeyEnvironment, -1}},
    {"NetList", kKeyNetList, kNoValue, true, {kHeaderTopLevel, -1}},
    {"DrillLayer", kKeyDrillLayer, kRequiredValue, false, {kKeyNetList, -1}},
    {"WellBehaved", kKeyWellBehaved, kRequiredValue, false, {kKeyNetList, -1}},
    {"IncludeSinglePointNets", kKeyIncludeSinglePointNets, kRequiredValue, false, {kKeyNetList, -1}},
    {"IgnoreSelectGroup", kKeyIgnoreSelectGroup, kRequiredValue, false, {kKeyNetList, -1}},
    {"PreserveNetNames", kKeyPreserveNetNames, kRequiredValue, false, {kKeyNetList, -1}},
    {"GenByVersion", kKeyGenByVersion, kRequiredValue, false, {kKeyNetList, -1}},
    {"GenUsing32Bit", kKeyGenUsing32Bit, kRequiredValue, false, {kKeyNetList, -1}},
    {"Clean", kKeyClean, kRequiredValue, false, {kKeyNetList, -1}},
    {"IsoPadsTagged", kKeyIsoPadsTagged, kRequiredValue, false, {kKeyNetList, -1}},
    {"m.n", kKeyNetDigits, kRequiredValue, false, {kKeyNetList, -1}},
    {"Metric", kKeyNetMetric, kRequiredValue, false, {kKeyNetList, -1}},
    {"Views", kKeyViews, kNoValue, true, {kHeaderTopLevel, -1}},
    {"1", kKeyView1 + 0, kRequiredValue, false, {kKeyViews, -1}},
    {"2", kKeyView1 + 1, kRequiredValue, false, {kKeyViews, -1}},
    {"3", kKeyView1 + 2, kRequiredValue, false, {kKeyViews, -1}},
    {"4", kKeyView1 + 3, kRequiredValue, false, {kKeyViews, -1}},
    {"5", kKeyView1 + 4, kRequiredValue, false, {kKeyViews, -1}},
    {"6", kKeyView1 + 5, kRequiredValue, false, {kKeyViews, -1}},
    {"7", kKeyView1 + 6, kRequiredValue, false, {kKeyViews, -1}},
    {"8", kKeyView1 + 7, kRequiredValue, false, {kKeyViews, -1}},
    {"Layers", kKeyLayers, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Layer", kKeyLayer, kRequiredValue, true, {kHeaderTopLevel, -1}},
    {"File", kKeyFile, kRequiredValue, false, {kKeyLayer, -1}},
    {"LyrName", kKeyLyrName, kOptionalValue, false, {kKeyLayer, -1}},
    {"AOTFile", kKeyAotFile, kOptionalValue, false, {kKeyLayer, -1}},
    {"ApList", kKeyApList, kOptionalValue, false, {kKeyLayer, -1}},
    {"Visibility", kKeyVisibility, kRequiredValue, false, {kKeyLayer, -1}},
    {"FlashColor", kKeyFlashColor, kRequiredValue, false, {kKeyLayer, -1}},
    {"DrawColor", kKeyDrawColor, kRequiredValue, false, {kKeyLayer, -1}},
    {"Type", kKeyLayerType, kRequiredValue, false, {kKeyLayer, -1}},
    {"Function", kKeyFunction, kRequiredValue, false, {kKeyLayer, -1}},
    {"Side", kKeySide, kRequiredValue, false, {kKeyLayer, -1}},
    {"Polarity", kKeyPolarity, kRequiredValue, false, {kKeyLayer, -1}},
    {"Key", kKeyKey, kRequiredValue, false, {kKeyLayer, -1}},
    {"Ftype", kKeyFtype, kRequiredValue, false, {kKeyLayer, -1}},
    {"Extents", kKeyExtents, kRequiredValue, false, {kKeyLayer, -1}},
    {"ID", kKeyId, kRequiredValue, false, {kKeyLayer, -1}},
    {"NetID", kKeyLayerNetId, kRequiredValue, false, {kKeyLayer, -1}},
    {"Virtual", kKeyVirtual, kRequiredValue, false, {kKeyLayer, -1}},
    {"EPCondLyr", kKeyEpCondLyr, kRequiredValue, false, {kKeyLayer, -1}},
    {"EPMatConst", kKeyEpMatConst, kRequiredValue, false, {kKeyLayer, -1}},
    {"EPValid", kKeyEpValid, kRequiredValue, false, {kKeyLayer, -1}},
    {"EPShowMark", kKeyEpShowMark, kRequiredValue, false, {kKeyLayer, -1}},
    {"EPShowOutline", kKeyEpShowOutline, kRequiredValue, false, {kKeyLayer, -1}},
    {"Format", kKeyFormat, kRequiredValue, true, {kHeaderTopLevel, kKeyLayer, -1}},
    {"Dialect", kKeyDialect, kRequiredValue, false, {kKeyFormat, -1}},
    {"m.n", kKeyDigits, kRequiredValue, false, {kKeyFormat, -1}},
    {"Mode", kKeyMode, kRequiredValue, false, {kKeyFormat, -1}},
    {"ZeroSuppression", kKeyZeroSuppression, kRequiredValue, false, {kKeyFormat, -1}},
    {"Terminator", kKeyTerminator, kRequiredValue, false, {kKeyFormat, -1}},
    {"Metric", kKeyMetric, kRequiredValue, false, {kKeyFormat, -1}},
    {"Modal", kKeyModal, kRequiredValue, false, {kKeyFormat, -1}},
    {"UserData", kKeyUserData, kRequiredValue, false, {kKeyFormat, -1}},
    {"Nets", kKeyNets, kRequiredValue, false, {kKeyFormat, -1}},
    {"Gcmds", kKeyGcmds, kRequiredValue, false, {kKeyFormat, -1}},
    {"CharSet", kKeyCharSet, kRequiredValue, false, {kKeyFormat, -1}},
    {"Arcs360", kKeyArcs360, kRequiredValue, false, {kKeyFormat, -1}},
    {"ArcsModal", kKeyArcsModal, kRequiredValue, false, {kKeyFormat, -1}},
    {"HonorCrLf", kKeyHonorCrLf, kRequiredValue, false, {kKeyFormat, -1}},
    {"Comments", kKeyComments, kRequiredValue, false, {kKeyFormat, -1}},
    {"Optimize", kKeyOptimize, kOptionalValue, false, {kKeyFormat, -1}},
    {"Flags", kKeyFormatFlags, kOptionalValue, false, {kKeyFormat, -1}},
    {"Highlights", kKeyHighlights, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Query", kKeyQuery, kRequiredValue, false, {kKeyHighlights, -1}},
    {"Select", kKeySelect, kRequiredValue, false, {kKeyHighlights, -1}},
    {"DRC", kKeyDrc, kRequiredValue, false, {kKeyHighlights, -1}},
    // The analysis setup, its runs and error lists, and the older DRC block.
    {"Analysis", kAnaKeyAnalysis, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Setup", kAnaKeySetup, kNoValue, true, {kAnaKeyAnalysis, -1}},
    {"DRC", kAnaKeyDrc, kNoValue, true, {kHeaderTopLevel, -1}},
    {"WellBehaved", kAnaKeyWellBehaved, kRequiredValue, false, {kAnaKeySetup, kAnaKeyRun, kAnaKeyDrc, -1}},
    {"WindowMode", kAnaKeyWindowMode, kRequiredValue, false, {kAnaKeySetup, kAnaKeyRun, kAnaKeyDrc, -1}},
    {"IgnoreSelGrp", kAnaKeyIgnoreSelGrp, kRequiredValue, false, {kAnaKeySetup, kAnaKeyRun, kAnaKeyDrc, -1}},
    {"MaxErrors", kAnaKeyMaxErrors, kRequiredValue, false, {kAnaKeySetup, kAnaKeyRun, kAnaKeyDrc, -1}},
    {"HiliLayer", kAnaKeyHiliLayer, kRequiredValue, false, {kAnaKeySetup, kAnaKeyRun, kAnaKeyPass, kAnaKeyDrc, -1}},
    {"Pass", kAnaKeyPass, kNoValue, true, {kAnaKeySetup, kAnaKeyRun, -1}},
    {"Pass", kAnaKeyDrcPass, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Name", kAnaKeyName, kRequiredValue, false, {kAnaKeyPass, kAnaKeyRun, kAnaKeyErrorList, -1}},
    {"Layers", kAnaKeyLayers, kOptionalValue, false, {kAnaKeyPass, kAnaKeyDrc, -1}},
    {"DrillLayer", kAnaKeyDrillLayer, kRequiredValue, false, {kAnaKeyPass, kAnaKeyDrc, -1}},
    {"Enabled", kAnaKeyEnabled, kRequiredValue, false, {kAnaKeyPass, -1}},
    {"IgnoredErrorCnt", kAnaKeyIgnoredErrorCnt, kRequiredValue, false, {kAnaKeyRun, kAnaKeyPass, kAnaKeyErrorList, -1}},
    {"Check", kAnaKeyCheck, kRequiredValue, false, {kAnaKeyPass, kAnaKeyDrc, -1}},
    {"Error", kAnaKeyError, kRequiredValue, false, {kAnaKeyPass, kAnaKeyErrorList, -1}},
    // Corner lines also stand in an error list, so that an ignored error keeps its outline.
    {"BegCrn", kAnaKeyBegCrn, kRequiredValue, false, {kAnaKeyPass, kAnaKeyErrorList, -1}},
    {"Crn", kAnaKeyCrn, kRequiredValue, false, {kAnaKeyPass, kAnaKeyErrorList, -1}},
    {"EndCrn", kAnaKeyEndCrn, kRequiredValue, false, {kAnaKeyPass, kAnaKeyErrorList, -1}},
    {"NextErrorId", kAnaKeyNextErrorId, kRequiredValue, false, {kAnaKeyAnalysis, -1}},
    {"Run", kAnaKeyRun, kNoValue, true, {kAnaKeyAnalysis, -1}},
    {"ErrorCount", kAnaKeyErrorCount, kRequiredValue, false, {kAnaKeyRun, kAnaKeyDrc, -1}},
    {"StartTime", kAnaKeyStartTime, kRequiredValue, false, {kAnaKeyRun, kAnaKeyErrorList, -1}},
    {"StopTime", kAnaKeyStopTime, kRequiredValue, false, {kAnaKeyRun, kAnaKeyErrorList, -1}},
    {"ErrorList", kAnaKeyErrorList, kNoValue, true, {kAnaKeyAnalysis, -1}},
    {"Property", kAnaKeyProperty, kRequiredValue, false, {kAnaKeyErrorList, -1}},
    {"RepFile", kAnaKeyRepFile, kOptionalValue, false, {kAnaKeyDrc, -1}},
    {"Plane/Drill", kAnaKeyPlaneDrill, kOptionalValue, false, {kAnaKeyDrc, -1}},
    {"Pad2Pad", kAnaKeyDrcLimit + 32, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Pad/Pad", kAnaKeyDrcLimit + 32, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Pad2Trace", kAnaKeyDrcLimit + 33, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Pad/Trace", kAnaKeyDrcLimit + 33, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Trace2Trace", kAnaKeyDrcLimit + 34, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Trace/Trace", kAnaKeyDrcLimit + 34, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Border", kAnaKeyDrcLimit + 35, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"MinFlash", kAnaKeyDrcLimit + 36, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"MinTrace", kAnaKeyDrcLimit + 37, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Stubs", kAnaKeyDrcLimit + 38, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Drill/Drill", kAnaKeyDrcLimit + 39, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"MinRing", kAnaKeyDrcLimit + 40, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Pad/Drill", kAnaKeyDrcLimit + 40, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"MissingDrill", kAnaKeyDrcLimit + 45, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Pad/TopMask", kAnaKeyDrcLimit + 49, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Pad/BotMask", kAnaKeyDrcLimit + 50, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Drill/TopMask", kAnaKeyDrcLimit + 53, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"Drill/BotMask", kAnaKeyDrcLimit + 54, kRequiredValue, false, {kAnaKeyDrc, -1}},
    {"LayerSets", kKeyLayerSets, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Set", kKeySet, kRequiredValue, false, {kKeyLayerSets, -1}},
    // The command-settings blocks.
    {"Extensions", kKeyExtensions, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Gerber", kKeyExtGerber, kOptionalValue, false, {kKeyExtensions, -1}},
    {"ApLists", kKeyExtApLists, kOptionalValue, false, {kKeyExtensions, -1}},
    {"Drill", kKeyExtDrill, kOptionalValue, false, {kKeyExtensions, -1}},
    {"Mill", kKeyExtMill, kOptionalValue, false, {kKeyExtensions, -1}},
    {"HPGL", kKeyExtHpgl, kOptionalValue, false, {kKeyExtensions, -1}},
    {"PostScript", kKeyExtPostScript, kOptionalValue, false, {kKeyExtensions, -1}},
    {"Tool", kKeyExtTool, kOptionalValue, false, {kKeyExtensions, -1}},
    {"LaserJet", kKeyExtLaserJet, kOptionalValue, false, {kKeyExtensions, -1}},
    {"Plot", kKeyPlot, kNoValue, true, {kHeaderTopLevel, -1}},
    {"ExportHPGL", kKeyExportHpgl, kNoValue, true, {kHeaderTopLevel, -1}},
    {"HPGL", kKeyExportHpgl, kNoValue, true, {kKeyPlot, -1}},
    {"ExportPostScript", kKeyExportPostScript, kNoValue, true, {kHeaderTopLevel, -1}},
    {"PostScript", kKeyExportPostScript, kNoValue, true, {kKeyPlot, -1}},
    {"OutFile", kKeyPlotOutFile, kOptionalValue, false, {kKeyExportHpgl, kKeyExportPostScript, -1}},
    {"MediaSize", kKeyPlotMediaSize, kRequiredValue, false, {kKeyExportHpgl, kKeyExportPostScript, -1}},
    {"Offset", kKeyPlotOffset, kRequiredValue, false, {kKeyExportHpgl, kKeyExportPostScript, -1}},
    {"Scale", kKeyPlotScale, kRequiredValue, false, {kKeyExportHpgl, kKeyExportPostScript, -1}},
    {"PadsOnly", kKeyPlotPadsOnly, kRequiredValue, false, {kKeyExportHpgl, kKeyExportPostScript, -1}},
    {"Mode", kKeyPlotMode, kRequiredValue, false, {kKeyExportHpgl, kKeyExportPostScript, -1}},
    {"Rotate", kKeyPlotRotate, kRequiredValue, false, {kKeyExportHpgl, kKeyExportPostScript, -1}},
    {"Border", kKeyPlotBorder, kRequiredValue, false, {kKeyExportHpgl, kKeyExportPostScript, -1}},
    {"GreyScale", kKeyPlotGreyScale, kRequiredValue, false, {kKeyExportPostScript, -1}},
    {"PenWidth", kKeyPlotPenWidth, kRequiredValue, false, {kKeyExportHpgl, -1}},
    {"PenSpeed", kKeyPlotPenSpeed, kRequiredValue, false, {kKeyExportHpgl, -1}},
    {"FlashPen", kKeyPlotIgnored, kOptionalValue, false, {kKeyExportHpgl, -1}},
    {"DrawPen", kKeyPlotIgnored, kOptionalValue, false, {kKeyExportHpgl, -1}},
    {"Pens", kKeyPlotPens, kNoValue, true, {kKeyExportHpgl, -1}},
    {"Layer", kKeyPlotPensLayer, kRequiredValue, false, {kKeyPlotPens, -1}},
    {"Spread", kKeyPlotSpread, kRequiredValue, false, {kKeyExportHpgl, -1}},
    {"SpreadOffset", kKeyPlotSpreadOffset, kNoValue, true, {kKeyExportHpgl, -1}},
    {"Layer", kKeyPlotSpreadLayer, kRequiredValue, false, {kKeyPlotSpreadOffset, -1}},
    {"Offsets", kKeyHpglOffsets, kRequiredValue, false, {kHeaderTopLevel, -1}},
    {"Scale", kKeyHpglScale, kRequiredValue, false, {kHeaderTopLevel, -1}},
    {"Merge", kKeyMerge, kNoValue, true, {kHeaderTopLevel, -1}},
    {"ImportHPGL", kKeyImportHpgl, kNoValue, true, {kHeaderTopLevel, -1}},
    {"HPGL", kKeyImportHpgl, kNoValue, true, {kKeyMerge, -1}},
    {"PlotSize", kKeyHpglPlotSize, kRequiredValue, false, {kKeyImportHpgl, -1}},
    {"Rotate", kKeyHpglRotate, kRequiredValue, false, {kKeyImportHpgl, -1}},
    {"Pens", kKeyHpglPens, kNoValue, true, {kKeyImportHpgl, -1}},
    {"PenSizes", kKeyHpglPenSizes, kNoValue, true, {kKeyImportHpgl, -1}},
    {"1", kKeyHpglPen1 + 0, kRequiredValue, false, {kKeyHpglPens, -1}},
    {"2", kKeyHpglPen1 + 1, kRequiredValue, false, {kKeyHpglPens, -1}},
    {"3", kKeyHpglPen1 + 2, kRequiredValue, false, {kKeyHpglPens, -1}},
    {"4", kKeyHpglPen1 + 3, kRequiredValue, false, {kKeyHpglPens, -1}},
    {"5", kKeyHpglPen1 + 4, kRequiredValue, false, {kKeyHpglPens, -1}},
    {"6", kKeyHpglPen1 + 5, kRequiredValue, false, {kKeyHpglPens, -1}},
    {"7", kKeyHpglPen1 + 6, kRequiredValue, false, {kKeyHpglPens, -1}},
    {"8", kKeyHpglPen1 + 7, kRequiredValue, false, {kKeyHpglPens, -1}},
    {"1", kKeyHpglPenSize1 + 0, kRequiredValue, false, {kKeyHpglPenSizes, -1}},
    {"2", kKeyHpglPenSize1 + 1, kRequiredValue, false, {kKeyHpglPenSizes, -1}},
    {"3", kKeyHpglPenSize1 + 2, kRequiredValue, false, {kKeyHpglPenSizes, -1}},
    {"4", kKeyHpglPenSize1 + 3, kRequiredValue, false, {kKeyHpglPenSizes, -1}},
    {"5", kKeyHpglPenSize1 + 4, kRequiredValue, false, {kKeyHpglPenSizes, -1}},
    {"6", kKeyHpglPenSize1 + 5, kRequiredValue, false, {kKeyHpglPenSizes, -1}},
    {"7", kKeyHpglPenSize1 + 6, kRequiredValue, false, {kKeyHpglPenSizes, -1}},
    {"8", kKeyHpglPenSize1 + 7, kRequiredValue, false, {kKeyHpglPenSizes, -1}},
    {"ApReport", kKeyApReport, kNoValue, true, {kHeaderTopLevel, -1}},
    {"RepFile", kKeyApRepFile, kOptionalValue, false, {kKeyApReport, -1}},
    {"Layer", kKeyApLayer, kRequiredValue, false, {kKeyApReport, -1}},
    {"SortBy", kKeyApSortBy, kOptionalValue, false, {kKeyApReport, -1}},
    {"Text", kKeyText, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Height", kKeyTextHeight, kRequiredValue, false, {kKeyText, -1}},
    {"Width", kKeyTextWidth, kRequiredValue, false, {kKeyText, -1}},
    {"Rotate", kKeyTextRotate, kRequiredValue, false, {kKeyText, -1}},
    {"Slant", kKeyTextSlant, kRequiredValue, false, {kKeyText, -1}},
    {"Mirror", kKeyTextMirror, kRequiredValue, false, {kKeyText, -1}},
    {"Filename", kKeyTextFilename, kOptionalValue, false, {kKeyText, -1}},
    {"LineSpace", kKeyTextLineSpace, kRequiredValue, false, {kKeyText, -1}},
    {"CharSpace", kKeyTextCharSpace, kRequiredValue, false, {kKeyText, -1}},
    {"Rotate", kKeyRotate, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Degrees", kKeyRotateDegrees, kRequiredValue, false, {kKeyRotate, -1}},
    {"Pivot", kKeyRotatePivot, kRequiredValue, false, {kKeyRotate, -1}},
    {"Mirror", kKeyMirror, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Direction", kKeyMirrorDirection, kRequiredValue, false, {kKeyMirror, -1}},
    {"Pivot", kKeyMirrorPivot, kRequiredValue, false, {kKeyMirror, -1}},
    {"DcodeScale", kKeyDcodeScale, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Fixed", kKeyDscaleFixed, kRequiredValue, false, {kKeyDcodeScale, -1}},
    {"Scale", kKeyDscaleScale, kRequiredValue, false, {kKeyDcodeScale, -1}},
    {"Panelize", kKeyPanelize, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Panel", kKeyPanel, kRequiredValue, false, {kKeyPanelize, -1}},
    {"LayerSet", kKeyPanelLayerSet, kRequiredValue, false, {kKeyPanelize, -1}},
    {"Rows", kKeyPanelRows, kRequiredValue, false, {kKeyPanelize, -1}},
    {"Cols", kKeyPanelCols, kRequiredValue, false, {kKeyPanelize, -1}},
    {"TabSize", kKeyPanelTabSize, kRequiredValue, false, {kKeyPanelize, -1}},
    {"ImageSpacing", kKeyPanelImageSpacing, kRequiredValue, false, {kKeyPanelize, -1}},
    {"VentBorder", kKeyPanelVentBorder, kRequiredValue, false, {kKeyPanelize, -1}},
    {"VentSpacing", kKeyPanelVentSpacing, kRequiredValue, false, {kKeyPanelize, -1}},
    {"VentDCode", kKeyPanelVentDcode, kRequiredValue, false, {kKeyPanelize, -1}},
    {"VentLayer", kKeyPanelVentLayer, kRequiredValue, false, {kKeyPanelize, -1}},
    {"AutoPanel", kKeyPanelAutoPanel, kRequiredValue, false, {kKeyPanelize, -1}},
    {"AutoVent", kKeyPanelAutoVent, kRequiredValue, false, {kKeyPanelize, -1}},
    {"Virtual", kKeyPanelVirtual, kRequiredValue, false, {kKeyPanelize, -1}},
    {"Spread", kKeySpread, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Rows", kKeySpreadRows, kRequiredValue, false, {kKeySpread, -1}},
    {"Cols", kKeySpreadCols, kRequiredValue, false, {kKeySpread, -1}},
    {"TabSize", kKeySpreadTabSize, kRequiredValue, false, {kKeySpread, -1}},
    {"Layer", kKeySpreadLayer, kRequiredValue, false, {kKeySpread, -1}},
    {"AutoSpread", kKeySpreadAuto, kRequiredValue, false, {kKeySpread, -1}},
    {"SortType", kKeySpreadSortType, kOptionalValue, false, {kKeySpread, -1}},
    {"Davazi", kKeyDavazi, kNoValue, true, {kHeaderTopLevel, -1}},
    {"RepFile", kKeyDavaziRepFile, kOptionalValue, false, {kKeyDavazi, -1}},
    {"Pad2Pad", kKeyDavaziPad2Pad, kRequiredValue, false, {kKeyDavazi, -1}},
    {"Pad/Pad", kKeyDavaziPad2Pad, kRequiredValue, false, {kKeyDavazi, -1}},
    {"Pad2Trace", kKeyDavaziPad2Trace, kRequiredValue, false, {kKeyDavazi, -1}},
    {"Pad/Trace", kKeyDavaziPad2Trace, kRequiredValue, false, {kKeyDavazi, -1}},
    {"Offset", kKeyDavaziOffset, kRequiredValue, false, {kKeyDavazi, -1}},
    {"MinPercent", kKeyDavaziMinPercent, kRequiredValue, false, {kKeyDavazi, -1}},
    {"MaxPercent", kKeyDavaziMaxPercent, kRequiredValue, false, {kKeyDavazi, -1}},
    {"FromLayer", kKeyDavaziFromLayer, kRequiredValue, false, {kKeyDavazi, -1}},
    {"ToLayer", kKeyDavaziToLayer, kRequiredValue, false, {kKeyDavazi, -1}},
    {"DCode", kKeyDavaziDcode, kRequiredValue, false, {kKeyDavazi, -1}},
    {"WindowMode", kKeyDavaziWindowMode, kRequiredValue, false, {kKeyDavazi, -1}},
    {"Teardrop", kKeyTeardrop, kNoValue, true, {kHeaderTopLevel, -1}},
    {"RepFile", kKeyTeardropRepFile, kOptionalValue, false, {kKeyTeardrop, -1}},
    {"Pad2Trace", kKeyTeardropPad2Trace, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"Pad/Trace", kKeyTeardropPad2Trace, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"Trace2Trace", kKeyTeardropTrace2Trace, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"Trace/Trace", kKeyTeardropTrace2Trace, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"HostOffsetPercent", kKeyTeardropHostOffset, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"TeeLength", kKeyTeardropTeeLength, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"TeeWidth", kKeyTeardropTeeWidth, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"Layer", kKeyTeardropLayer, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"DCode", kKeyTeardropDcode, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"DeleteExisting", kKeyTeardropDelete, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"WindowMode", kKeyTeardropWindowMode, kRequiredValue, false, {kKeyTeardrop, -1}},
    {"TestPoints", kKeyTestPoints, kNoValue, true, {kHeaderTopLevel, -1}},
    {"GridSize", kKeyTpGridSize, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"Points", kKeyTpPoints, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"DblSided", kKeyTpDblSided, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"SingleSided", kKeyTpSingleSided, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"Isolated", kKeyTpIsolated, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"ThruBarrel", kKeyTpThruBarrel, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"OffsetForDrill", kKeyTpOffsetForDrill, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"FlyingProbe", kKeyTpFlyingProbe, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"356A", kKeyTp356A, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"DcodeProbeMap", kKeyTpProbeMap, kRequiredValue, false, {kKeyTestPoints, -1}},
    {"NetFile", kKeyTpNetFile, kOptionalValue, false, {kKeyTestPoints, -1}},
    {"SourceLayer", kKeyTpSourceLayer, kOptionalValue, false, {kKeyTestPoints, -1}},
    {"TestSideInfo", kKeyTestSideInfo, kNoValue, true, {kKeyTestPoints, -1}},
    {"MapFile", kKeyTsMapFile, kOptionalValue, false, {kKeyTestSideInfo, -1}},
    {"TPActive", kKeyTsActive, kRequiredSideValue, false, {kKeyTestSideInfo, -1}},
    {"TPLayer", kKeyTsLayer, kRequiredSideValue, false, {kKeyTestSideInfo, -1}},
    {"TPUseSolder", kKeyTsUseSolder, kRequiredSideValue, false, {kKeyTestSideInfo, -1}},
    {"ProbeSpacing", kKeyTsProbeSpacing, kRequiredSideValue, false, {kKeyTestSideInfo, -1}},
    {"EdgeSpacing", kKeyTsEdgeSpacing, kRequiredSideValue, false, {kKeyTestSideInfo, -1}},
    {"MaxFlash", kKeyTsMaxFlash, kRequiredSideValue, false, {kKeyTestSideInfo, -1}},
    {"WindowMode", kKeyTsWindowMode, kRequiredSideValue, false, {kKeyTestSideInfo, -1}},
    {"StaggerDir", kKeyTsStaggerDir, kRequiredSideValue, false, {kKeyTestSideInfo, -1}},
    {"UseMiddle", kKeyTsUseMiddle, kRequiredSideValue, false, {kKeyTestSideInfo, -1}},
    {"PlateInfo", kKeyPlateInfo, kNoValue, true, {kKeyTestSideInfo, -1}},
    {"FxFile", kKeyPlateFxFile, kRequiredSideValue, false, {kKeyPlateInfo, -1}},
    {"Dist", kKeyPlateDist, kRequiredSideValue, false, {kKeyPlateInfo, -1}},
    {"Thick", kKeyPlateThick, kRequiredSideValue, false, {kKeyPlateInfo, -1}},
    {"Enabled", kKeyPlateEnabled, kRequiredSideValue, false, {kKeyPlateInfo, -1}},
    {"Drill", kKeyDrill, kNoValue, true, {kHeaderTopLevel, -1}},
    {"OutFile", kKeyDrillOutFile, kOptionalValue, false, {kKeyDrill, -1}},
    {"RepFile", kKeyDrillRepFile, kOptionalValue, false, {kKeyDrill, -1}},
    {"Layer", kKeyDrillLayerKey, kRequiredValue, false, {kKeyDrill, -1}},
    {"WindowMode", kKeyDrillWindowMode, kRequiredValue, false, {kKeyDrill, -1}},
    {"PreDrill", kKeyDrillPreDrill, kRequiredValue, false, {kKeyDrill, -1}},
    {"NextFirstDrillSequence", kKeyDrillNextFirst, kRequiredValue, false, {kKeyDrill, -1}},
    {"NextLastDrillSequence", kKeyDrillNextLast, kRequiredValue, false, {kKeyDrill, -1}},
    {"Swath", kKeyDrillIgnored, kOptionalValue, false, {kKeyDrill, -1}},
    {"Sort", kKeyDrillIgnored, kOptionalValue, false, {kKeyDrill, -1}},
    {"MergeLayer", kKeyDrillIgnored, kOptionalValue, false, {kKeyDrill, -1}},
    {"PreMergeLayer", kKeyDrillIgnored, kOptionalValue, false, {kKeyDrill, -1}},
    {"PostMergeLayer", kKeyDrillIgnored, kOptionalValue, false, {kKeyDrill, -1}},
    {"FixSS", kKeyFixSs, kNoValue, true, {kHeaderTopLevel, -1}},
    {"PadLayer", kKeyFixSsPadLayer, kRequiredValue, false, {kKeyFixSs, -1}},
    {"SilkLayer", kKeyFixSsSilkLayer, kRequiredValue, false, {kKeyFixSs, -1}},
    {"Spacing", kKeyFixSsSpacing, kRequiredValue, false, {kKeyFixSs, -1}},
    {"WindowMode", kKeyFixSsWindowMode, kRequiredValue, false, {kKeyFixSs, -1}},
    {"Mill", kKeyMill, kNoValue, true, {kHeaderTopLevel, -1}},
    {"OutFile", kKeyMillOutFile, kOptionalValue, false, {kKeyMill, -1}},
    {"ToolFile", kKeyMillToolFile, kOptionalValue, false, {kKeyMill, -1}},
    {"Layer", kKeyMillLayer, kRequiredValue, false, {kKeyMill, -1}},
    {"Tool", kKeyMillTool, kRequiredValue, false, {kKeyMill, -1}},
    {"Mode", kKeyMillMode, kRequiredValue, false, {kKeyMill, -1}},
    {"Auto", kKeyMillAuto, kRequiredValue, false, {kKeyMill, -1}},
    {"Compensate", kKeyMillCompensate, kRequiredValue, false, {kKeyMill, -1}},
    {"ConvArcs", kKeyMillConvArcs, kRequiredValue, false, {kKeyMill, -1}},
    {"SkipSlots", kKeyMillSkipSlots, kRequiredValue, false, {kKeyMill, -1}},
    {"DblPath", kKeyMillDblPath, kRequiredValue, false, {kKeyMill, -1}},
    {"PlungeLength", kKeyMillPlungeLength, kRequiredValue, false, {kKeyMill, -1}},
    {"OverShoot", kKeyMillOverShoot, kRequiredValue, false, {kKeyMill, -1}},
    {"PlungeAngle", kKeyMillPlungeAngle, kRequiredValue, false, {kKeyMill, -1}},
    {"Tab", kKeyMillTab, kRequiredValue, false, {kKeyMill, -1}},
    {"TabSize", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"PlungeLine", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"Priority", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"Critical", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"Int", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"Clamp", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"Norm", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"Low", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"Plunge", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"Retract", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"CurTab", kKeyMillIgnored, kOptionalValue, false, {kKeyMill, -1}},
    {"Paths", kKeyMillPaths, kNoValue, true, {kKeyMill, -1}},
    {"Path", kKeyMillPath, kRequiredValue, false, {kKeyMillPaths, -1}},
    {"PadRemoval", kKeyPadRemoval, kNoValue, true, {kHeaderTopLevel, -1}},
    {"WindowMode", kKeyPadRemovalWindowMode, kRequiredValue, false, {kKeyPadRemoval, -1}},
    {"Layer", kKeyPadRemovalLayer, kRequiredValue, false, {kKeyPadRemoval, -1}},
    {"DCode", kKeyPadRemovalDcode, kRequiredValue, false, {kKeyPadRemoval, -1}},
    {"Spec2581", kKeyReqSet2581, kNoValue, true, {kHeaderTopLevel, -1}},
    {"Spec", kKeyReqSet, kNoValue, true, {kKeyReqSet2581, -1}},
    {"Name", kKeyReqSetName, kRequiredValue, false, {kKeyReqSet, -1}},
    {"Backdrill", kKeyBackdrill, kNoValue, true, {kKeyReqSet, -1}},
    {"Compliance", kKeyCompliance, kNoValue, true, {kKeyReqSet, -1}},
    {"Conductor", kKeyConductor, kNoValue, true, {kKeyReqSet, -1}},
    {"Dielectric", kKeyDielectric, kNoValue, true, {kKeyReqSet, -1}},
    {"General", kKeyGeneral, kNoValue, true, {kKeyReqSet, -1}},
    {"Impedance", kKeyImpedance, kNoValue, true, {kKeyReqSet, -1}},
    {"Technology", kKeyTechnology, kNoValue, true, {kKeyReqSet, -1}},
    {"Temperature", kKeyTemperature, kNoValue, true, {kKeyReqSet, -1}},
    {"Tool", kKeyTool, kNoValue, true, {kKeyReqSet, -1}},
    {"VCut", kKeyVCut, kNoValue, true, {kKeyReqSet, -1}},
    {"V_Cut", kKeyVCut, kNoValue, true, {kKeyReqSet, -1}},
    {"Type", kKeyEntryType, kRequiredValue, false, PX_ENTRY_PARENTS},
    {"Transmission", kKeyTransmission, kRequiredValue, false, {kKeyImpedance, -1}},
    {"Structure", kKeyStructure, kRequiredValue, false, {kKeyImpedance, -1}},
    {"ToolProperty", kKeyToolProperty, kRequiredValue, false, {kKeyTool, -1}},
    {"Color", kKeyColor, kRequiredValue, false, {kKeyGeneral, -1}},
    {"Comment", kKeyEntryComment, kRequiredValue, false, PX_ENTRY_PARENTS},
    {"Property", kKeyProperty, kNoValue, true, PX_ENTRY_PARENTS},
    {"Name", kKeyPropName, kRequiredValue, false, {kKeyProperty, -1}},
    {"Value", kKeyPropValue, kRequiredValue, false, {kKeyProperty, -1}},
    {"Text", kKeyPropText, kRequiredValue, false, {kKeyProperty, -1}},
    {"Unit", kKeyPropUnit, kRequiredValue, false, {kKeyProperty, -1}},
    {"TolPlus", kKeyPropTolPlus, kRequiredValue, false, {kKeyProperty, -1}},
    {"TolMinus", kKeyPropTolMinus, kRequiredValue, false, {kKeyProperty, -1}},
    {"TolPercent", kKeyPropTolPercent, kRequiredValue, false, {kKeyProperty, -1}},
    {"RefUnit", kKeyPropRefUnit, kRequiredValue, false, {kKeyProperty, -1}},
    {"RefValue", kKeyPropRefValue, kRequiredValue, false, {kKeyProperty, -1}},
    {"RefText", kKeyPropRefText, kRequiredValue, false, {kKeyProperty, -1}},
    {"LayerOrGroupRef", kKeyPropLayerOrGroupRef, kRequiredValue, false, {kKeyProperty, -1}},
    {"Comment", kKeyPropComment, kRequiredValue, false, {kKeyProperty, -1}},
    {"Stackup", kKeyStackup, kNoValue, true, {kHeaderTopLevel, -1}},
    {"OverallThickness", kKeyOverallThickness, kRequiredValue, false, {kKeyStackup, -1}},
    {"WhereMeasured", kKeyWhereMeasured, kRequiredValue, false, {kKeyStackup, -1}},
    {"Name", kKeyElemName, kRequiredValue, false, PX_ELEMENT_PARENTS},
    {"Thickness", kKeyElemThickness, kRequiredValue, false, PX_ELEMENT_PARENTS},
    {"TolPlus", kKeyElemTolPlus, kRequiredValue, false, PX_ELEMENT_PARENTS},
    {"TolMinus", kKeyElemTolMinus, kRequiredValue, false, PX_ELEMENT_PARENTS},
    {"Comment", kKeyElemComment, kRequiredValue, false, PX_ELEMENT_PARENTS},
    {"MatDes", kKeyElemMatDes, kRequiredValue, false, PX_ELEMENT_PARENTS},
    {"SpecRef", kKeyReqSetRef, kRequiredValue, false, PX_ELEMENT_PARENTS},
    {"StackupGroup", kKeyStackupGroup, kNoValue, true, {kKeyStackup, -1}},
    {"CADDATALayerRef", kKeyCadDataLayerRef, kRequiredValue, false, {kKeyStackupGroup, -1}},
    {"StackupLayer", kKeyStackupLayer, kNoValue, true, {kKeyStackupGroup, -1}},
    {"LayerOrGroupRef", kKeyLayerOrGroupRef, kRequiredValue, false, {kKeyStackupLayer, -1}},
    {"Sequence", kKeySequence, kRequiredValue, false, {kKeyStackupLayer, -1}},
};
#undef PX_ENTRY_PARENTS
#undef PX_ELEMENT_PARENTS

// Joined continuation lines stop growing here.
constexpr std::size_t kMaxJoined = 64 * 1024;

// A fixed ASCII set, so the result depends neither on the locale nor on the sign of char, as
// isspace would. Line ends count as blank here, whereas the trimming in GetKeyLength and
// GetValueLength takes blanks, tabs and braces.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Where the double-quoted stretch opened at `open` ends (behind its closing quote; the end of the
// text when it is never closed). Inside it a backslash takes the next character along.
std::size_t SkipQuoted(std::string_view text, std::size_t open)
{
    // In the text "a\"b" x, quotes included and opened at 0, the backslash at 2 carries the loop
    // over the quote at 3, the quote at 5 closes the stretch, and 6 is returned. A backslash as
    // the last character moves i past the end, which just ends the loop.
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    // Both callers rely on a result no greater than the size: GetValueLength uses it directly as
    // its next position, and CutComment steps back by one from it.
    return text.size();
}

// The text before the first '#' outside double quotes.
std::string_view CutComment(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // SkipQuoted gives the position behind the closing quote, and the loop adds one itself,
        // hence the -1. In File "a#1" # note the quote at 5 leads to 10, so i becomes 9 and the
        // loop goes on at 10; the '#' at 7 is jumped over and the one at 11 ends the text. A quote
        // behind a backslash opens nothing, and behind an unclosed quote no '#' is seen, so the
        // rest of the line stays.
        if (c == '"' && (i == 0 || text[i - 1] != '\\'))
            i = SkipQuoted(text, i) - 1;
        else if (c == '#')
            return text.substr(0, i);
    }
    return text;
}

// A value's length as GetKeyLength gives it with no delimiters, but braces inside double quotes
// are part of it: a quoted value is written so that it reads back whole.
std::size_t GetValueLength(std::string_view text)
{
    std::size_t n = 0;
    // A brace outside quotes ends the value. For "a{b}" } with its quotes, SkipQuoted moves n from
    // 0 to 6 in one step, past both inner braces; the blank is counted and the brace at 7 stops
    // the loop. The trimming below then takes the blank off, leaving the 6 characters of the
    // quoted text.
    while (n < text.size() && text[n] != '{' && text[n] != '}') {
        if (text[n] == '"' && (n == 0 || text[n - 1] != '\\'))
            n = SkipQuoted(text, n);
        else
            ++n;
    }
    // A closed quoted value ends in its quote, so blanks and braces within it are out of reach
    // here. An unclosed one is trimmed like bare text: a quote followed by a, a blank and a
    // closing brace is 4 long after the loop and 2 after this.
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '{' || text[n - 1] == '}'))
        --n;
    return n;
}

// One piece from the source, its line feed (and a carriage return before it) removed; false at
// the end of the text.
bool ReadPiece(CHeaderContext& ctx, std::string& piece)
{
    // False means that the source gave nothing more. An empty line still counts as a piece, so
    // callers have to go by the result and not by an empty string.
    if (!ctx.reader->ReadLine(piece))
        return false;
    // The line feed is what advances ctx.line. A piece without one is the unfinished last line or
    // part of a line longer than the source hands out at once, so a long line that comes in
    // several pieces is counted once, with its last piece. "abc\r\n" becomes "abc"; a carriage
    // return is dropped just when a line feed followed it.
    if (!piece.empty() && piece.back() == '\n') {
        piece.pop_back();
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        ++ctx.line;
    }
    return true;
}

}  // namespace

// Hands out the text line by line with the line feed still on, which ReadPiece needs for its line
// count. For "A\nB" the calls give "A\n", then "B" without a line feed, then false; empty text
// gives false at once. On false, the caller's string is left as it was.
bool CHeaderTextSource::ReadLine(std::string& line)
{
    if (m_pos >= m_text.size())
        return false;
    std::size_t end = m_text.find('\n', m_pos);
    // One past the line feed, so that it belongs to this line and the next call starts behind it.
    // Without a line feed the rest of the text is the last line.
    end = end == std::string_view::npos ? m_text.size() : end + 1;
    // A longer line is handed out in pieces of kHeaderLineMax characters. m_pos then stands in the
    // middle of the line, and the next call goes on from there; the line feed comes with the last
    // piece.
    if (end - m_pos > kHeaderLineMax)
        end = m_pos + kHeaderLineMax;
    line.assign(m_text.substr(m_pos, end - m_pos));
    m_pos = end;
    return true;
}

// Returns a view into the caller's text, so it is good for as long as that text is neither changed
// nor destroyed. Text of nothing but blanks gives an empty view, which ReadHeaderToken uses to
// recognise lines without content.
std::string_view SkipSpaces(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

// Measures from the start of the text to the first delimiter or brace and then takes trailing
// blanks, tabs and braces off. For the text ab cd } the delimiters " \t" give 2, while an empty
// delimiter set lets the inner blank through and gives 5. Leading blanks are not skipped: with "
// \t" a text that starts with one has length 0, so the caller strips them first. Quotes have no
// meaning here, which is why values are measured by GetValueLength.
int GetKeyLength(std::string_view text, std::string_view delimiters)
{
    std::size_t n = 0;
    while (n < text.size() && text[n] != '{' && text[n] != '}' && delimiters.find(text[n]) == std::string_view::npos)
        ++n;
    // With blank and tab among the delimiters there is nothing left to trim. This matters for a
    // narrower set, where the loop can stop at a brace with blanks ahead of it.
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '{' || text[n - 1] == '}'))
        --n;
    return static_cast<int>(n);
}

// Looks at the innermost open block alone; the blocks around it do not count. "LyrName" is
// accepted directly inside "$Layer" but not inside a "$Format" nested in that layer. The list has
// to end in -1 or hold 15 entries, as the table's rows do.
bool IsKeyAllowed(const CHeaderContext& ctx, const int* parents)
{
    const int inner = ctx.Innermost();
    for (int i = 0; i < 15 && parents[i] != -1; ++i)
        if (parents[i] == inner)
            return true;
    return false;
}

// Looks a key up as ReadHeaderToken does, but with the innermost block given by the caller,
// without reading a line or touching a block stack. The row's block flag is neither tested nor
// handed out. On false, found is left as it was.
bool FindHeaderKey(std::string_view key, int innermost, bool exactCase, tagHEADERKEYFOUND& found)
{
    for (const tagHEADERKEY& k : kHeaderKeys) {
        if (exactCase ? key != k.name : !SameNoCase(key, k.name))
            continue;
        // A row whose name fits but whose parents do not is passed over and the search goes on.
        // "Layer" asked for kKeyTeardrop meets five other "Layer" rows, from the top-level block
        // to the one for "$Spread", before it reaches its own.
        for (int i = 0; i < 15 && k.parents[i] != -1; ++i)
            if (k.parents[i] == innermost) {
                found.code = k.code;
                found.valueKind = k.valueKind;
                return true;
            }
    }
    return false;
}

// Reads on until there is something to tell the caller and returns a key's code or one of the
// kToken values. Blank lines, comment lines and the ends of blocks that nobody waits for are
// passed over silently. value is written just for keys that take one; for the others, and for the
// kToken results that come before a key is found, it still holds what the caller passed in.
// ctx.depth and ctx.stack describe the blocks open after the returned token, so the same context
// has to go into the next call.
int ReadHeaderToken(CHeaderContext& ctx, std::string& value, int awaitDepth)
{
    std::string joined;
    std::string piece;
    for (;;) {
        // The string is reused for each logical line, so what the last one left has to go first.
        joined.clear();
        // Tells an empty line from the end of the text, as joined is empty in both cases. If the
        // text ends right behind a continued line, any is true and that line is still handled; the
        // end is then reported by the next call.
        bool any = false;
        while (ReadPiece(ctx, piece)) {
            any = true;
            if (!piece.empty() && piece.back() == '\\' && joined.size() < kMaxJoined) {
                piece.pop_back();
                joined += piece;
                continue;
            }
            joined += piece;
            break;
        }
        // Blocks still open are not closed: ctx.depth keeps its value, and a caller that needs a
        // complete header can tell from it.
        if (!any)
            return kTokenEndOfFile;

        // Comments are cut after the joining, so a comment line that ends in a backslash takes the
        // next line into the comment. text is a view into joined, which therefore must not change
        // until this line has been dealt with.
        std::string_view text = SkipSpaces(CutComment(joined));
        if (text.empty())
            continue;
        const bool block = text.front() == '$';
        if (block) {
            std::string_view word = text.substr(1);
            // "$End" and "$EndHeader" are settled before the search because they have no rows in
            // the table.
            if (SameNoCase(word, "End")) {
                // The depth is lowered before it is compared, so awaitDepth is the depth that held
                // before the awaited block was opened. After "$Layer" took the depth from 0 to 1,
                // a caller passes 0: the end of a nested "$Format" goes from 2 to 1 and is passed
                // over, the layer's own goes from 1 to 0 and returns kTokenEndAwaited.
                --ctx.depth;
                // The test for -1 is needed because a surplus "$End" takes the depth from 0 to -1.
                // Without it, a caller that awaits nothing would get that line reported as an
                // awaited end.
                if (awaitDepth != -1 && awaitDepth == ctx.depth)
                    return kTokenEndAwaited;
                // An ordinary end is not reported. A caller that has to act when a block closes
                // must either pass awaitDepth or compare ctx.depth after the next token.
                if (ctx.depth >= 0)
                    continue;
                // Back to 0, so that the stack index stays in range if the caller reads on after
                // the surplus "$End".
                ctx.depth = 0;
                return kTokenInvalid;
            }
            // Returned whatever the depth is; open blocks are neither required to be closed nor
            // taken off the stack.
            if (SameNoCase(word, "EndHeader"))
                return kTokenEndHeader;
            // Blanks between the "$" and the key are allowed. The rest of the line is handled
            // alike for blocks and plain keys from here on.
            text = SkipSpaces(word);
        }

        const std::size_t keyLength = static_cast<std::size_t>(GetKeyLength(text, " \t"));
        // The length is 0 for a lone "$" and for a line that starts with a brace; both are refused
        // here, as is a key longer than kHeaderMaxKey.
        if (keyLength == 0 || keyLength > kHeaderMaxKey)
            return kTokenInvalid;
        const std::string_view key = text.substr(0, keyLength);
        const tagHEADERKEY* found = nullptr;
        // Name and parent have to fit in the same row. Testing the name alone would stop at the
        // first "Layer" or "Name" row and refuse the key in its other blocks.
        for (const tagHEADERKEY& k : kHeaderKeys)
            if (SameNoCase(key, k.name) && IsKeyAllowed(ctx, k.parents)) {
                found = &k;
                break;
            }
        // The "$" is compared after the row was chosen and not during the search, so a wrong one
        // makes the line invalid instead of leading on to a later row.
        if (!found || found->block != block)
            return kTokenInvalid;
        if (block) {
            // Tested before the push, since the stack holds a limited number of blocks. A block
            // refused here is not entered and the depth is unchanged.
            if (ctx.depth >= kHeaderMaxDepth)
                return kTokenInvalid;
            // From here on the block counts as open, even if its value turns out to be missing
            // below. "$Layer" without a value returns kTokenInvalid, but a caller that reads on
            // still has its "$End" matched with it.
            ctx.stack[ctx.depth++] = found->code;
        }
        // Text behind a key that takes no value is ignored and does not make the line invalid.
        if (found->valueKind != kNoValue) {
            std::string_view rest = SkipSpaces(text.substr(keyLength));
            // A copy is needed because rest points into joined, which ends with this call. Quotes
            // and escapes are kept as written, so a caller that wants the plain text passes the
            // value through ReadHeaderValueText. For Type 5 # x the comment is already gone, and
            // the blank it left behind is trimmed, which gives 5.
            value.assign(rest.substr(0, GetValueLength(rest)));
            // The comparison relies on the order of ValueKind: both required kinds lie at or above
            // kRequiredValue, and a kind added above them would be required too. "FilesPath" alone
            // returns its code with an empty value, while "SketchMode" alone is invalid. A pair of
            // quotes with nothing between them is two characters long and passes as a value.
            if (value.empty() && found->valueKind >= kRequiredValue)
                return kTokenInvalid;
        }
        return found->code;
    }
}

// The writing side of ReadHeaderValueText. Bare text loses whatever follows a '#' or a brace when
// it is read again, whereas both are kept inside double quotes, so text that would not come back
// whole has to go out quoted.
std::string HeaderValueText(std::string_view text)
{
    return ReadsBackBare(text) ? std::string(text) : QuoteString(text);
}

std::string ReadHeaderValueText(std::string_view value)
{
    // The first character decides. A value with quotes further in, such as a"b", comes back as it
    // stands, and so does an empty one; the test for empty has to come first because front() needs
    // a character.
    if (value.empty() || value.front() != '"')
        return std::string(value);
    return ExtractQuoted(value);
}
