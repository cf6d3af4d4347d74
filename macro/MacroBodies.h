#pragma once
// The keyword bodies: one operation carries out a parsed line.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/TPt.h"
#include "macro/Keywords.h"

// Carries out one line; false ends the running macro.
bool ExecuteMacroKeyword(const tagMACKEYWORD& keyword, std::string_view arguments);

// The bodies of each family register here, by keyword text (top-level objects) before the first run.
using MacroBody = bool (*)(const tagMACKEYWORD& keyword, std::string_view arguments);
void RegisterControlBodies();
void RegisterTextBodies();
void RegisterFileBodies();
void RegisterDesktopBodies();
void RegisterPrintBodies();
void RegisterConversionBodies();
void RegisterCompositeBodies();
void RegisterFormatBodies();
void RegisterExportBodies();
void RegisterPanelizeBodies();
void RegisterAnnealBodies();
void RegisterAotBodies();
void RegisterIpc356ExportBodies();
void RegisterNetlistBodies();
void RegisterPlotBodies();
void RegisterDrcBodies();
void RegisterDffBodies();
void RegisterSettingBodies();
// SAVEPASTELAYERREPORT and PRINTPASTELAYERREPORT (macro/PasteReportBodies.cpp).
void RegisterPasteReportBodies();
void RegisterMillFromBodies();
void RegisterBreakTabBodies();
// LOADFOOTPRINTLIBRARY, SAVEFOOTPRINTLIBRARY (macro/FootPrintLibraryBodies.cpp).
void RegisterFootPrintLibraryBodies();
void RegisterPartIdBodies();
// GENERATESILKSCREENFROMPARTS, GENERATEPARTINFOLAYER (macro/PartDataBodies.cpp).
void RegisterPartDataBodies();
void RegisterItemWalkBodies();
void RegisterCommandRunnerBodies();
void RegisterLayerQueryBodies();
void RegisterViewTabBodies();
void RegisterViewBodies();
void RegisterGerberExportBodies();
void RegisterDpfExportBodies();
void RegisterNcExportBodies();
// The NC export layer of the settings written with the block's NC export settings; false when it
// names no NC layer or the export failed.
bool ExportMacroNcLayer();
// The environment's mill tool file read into the design's "MillTools" table (found or created);
// false without a file name or when the read failed.
bool ReadMacroMillToolFile();
// The text without the blanks and control characters around it.
std::string_view TrimMacroText(std::string_view s);
// The tool file read into the table, the table keeping its own name (the NC layers find their
// table by it); false without a table or a file, or when the file does not read.
class CNCToolTable;
bool ReadMacroToolFile(CNCToolTable* tools, const std::string& file);
// The test fixture's files of the snapped sides in the drill output format; a failure noted as a
// write failure. True when written.
bool WriteMacroFixtureFiles();
void RegisterEnvironmentBodies();
void RegisterApertureListBodies();
void RegisterOdbImportBodies();
void RegisterLayerSetBodies();
void RegisterLayerSetWalkBodies();
void RegisterLayerOpBodies();
void RegisterItemQueryBodies();
void RegisterClipLayerBodies();
void RegisterCopperAreaBodies();
void RegisterCleanupBodies();
// AUTODRAWNPADS (macro/AutoDrawnPadsBodies.cpp).
void RegisterAutoDrawnPadsBodies();
// DAVAZI (macro/DavaziBodies.cpp).
void RegisterDavaziBodies();
// TEARDROPS (macro/TeardropBodies.cpp).
void RegisterTeardropBodies();
void RegisterDCodeMergeBodies();
void RegisterIntrinsicBodies();
void RegisterFlashInfoBodies();
void RegisterDesignPropertyBodies();
void RegisterApToolDataBodies();
// The variables the aperture and NC tool record keywords remember go with the run.
void EndMacroApToolCalls();
// The smallest truncated centre-to-centre distance of the points; -1 for fewer than two.
std::int64_t SmallestFlashPitch(std::vector<TPt<int>> points);
// The layer's comment lines replaced by the text's lines (split at line feeds, empty ones
// dropped); false for an index naming no layer.
bool PutMacroLayerComments(int layerIndex, std::string_view text);
// The end of the outermost run: the set walk ends, and the temporary layers of the run are
// emptied and become ordinary layers.
void EndMacroLayerSetWalk();
void FreeMacroTempLayers();
// The variables GETUSERDATA and PUTUSERDATA remember go with the run.
void EndMacroUserDataCall();
void RegisterSelectGroupBodies();
void RegisterSelectionBodies();
void RegisterReportBodies();
void RegisterScaleLayerBodies();
void RegisterUnsegmentBodies();
void RegisterDxfImportBodies();
void RegisterDxfExportBodies();
// The step names of a job or file into a string variable (an array from its first element on,
// which must have room for all; else one text joined by ", "); $STATUS their count.
void SetMacroStepNames(int variable, const std::vector<std::string>& steps);
void RegisterDesignBodies();
void RegisterTextBlockBodies();
void RegisterHpglImportBodies();
void RegisterEditBlockBodies();
void RegisterLayerConversionBodies();
void RegisterPsPlotBodies();
// DEFINEFORM and the form keywords (macro/FormBodies.cpp).
void RegisterFormBodies();
// The block lines no command here gives a setting: read, bounded, and logged when they ask for
// something (macro/UnmeantLineBodies.cpp).
void RegisterUnmeantLineBodies();
// The EXPORTIPC2581 block's unit: true for millimetres.
bool MacroIpc2581ExportMetric();
void AddMacroBody(const char* keyword, MacroBody body);
// A body for a keyword inside one block (by the block's id): the block's parameter keywords and GO.
void AddBlockBody(int blockId, const char* keyword, MacroBody body);
// The same, leaving a body the line already has.
void AddBlockBodyUnlessServed(int blockId, const char* keyword, MacroBody body);
// A block that opens and checks its parameter lines while its command is not in this build: its GO
// and END stop the macro with "The keyword <opener> is not available in this version".
void AddBlockWithoutCommand(int blockId);
// A block keyword runs when it has a body of its own or its block has sub-keyword bodies.
bool IsMacroBlockBuilt(const tagMACKEYWORD& keyword);
// A line of the keyword runs (a body of its own, or a built block whose command is in this build)
// instead of stopping with "not available in this version".
bool IsMacroKeywordBuilt(const tagMACKEYWORD& keyword);

// The first argument as the settings keywords take it: its text (a number's is its rounded value;
// at most 512 characters), its number (a text's is the text read as an integer) and its truth (a
// text reading as yes; a number whose length is not below one database unit). No argument is an
// empty text, 0 and false. `slots` is how many arguments the line may have.
struct tagMACSETTING {
    bool given = false;
    bool isText = false;
    std::string text;
    double number = 0;
    bool truth = false;
};
tagMACSETTING FirstMacroSetting(std::string_view args, int slots = 25);
// A block's LAYER n: a layer of the design from 1, or 0 for all; the zero-based index (-1 for all).
// Anything else stops the macro with "Invalid layer specified.".
int MacroLayerOrAllSetting(std::string_view args);
// A block's REPFILE "<file>": the file as written, at most 260 characters, else the macro stops.
std::string MacroReportFileSetting(std::string_view args);

// A block marked as without its command gets it: its END closes as any block's, and GO runs the
// body added for it (before or after this call).
void AddBlockCommand(int blockId);
// Whether a line of the keyword object, standing directly in the block of that id (kContextMacro:
// at the macro level), has an operation, as the dispatch finds it.
bool HasMacroLineBody(int contextId, const tagMACKEYWORD& keyword);
void RegisterPourBodies();
void RegisterPanelEditBodies();
void RegisterPanelToolingBodies();
void RegisterDisplaySettingBodies();
void RegisterSelectionItemBodies();
void RegisterRedlineBodies();
// The operation mode (0-3) the MODE (also OPERATION) line of an editing block outside SELECTGROUP
// gave last; the recorder writes it back.
int MacroSelectionOperation();
// The text of a text line (a leading quoted text or string variable) written into the add-text
// command's text file; `rest` is the rest of the line. False when there is nothing to add: no text
// was given and none ever was, or the file could not be written (logged).
bool PrepareMacroTextFile(std::string_view args, std::string_view& rest);
// CLEARANCECHECK, LAYERCOMPARE, DESIGNCOMPARE and the check keywords (macro/AnalysisCheckBodies.cpp).
void RegisterAnalysisCheckBodies();
// ADDDIMENSION, ISDIMENSIONORDINATEBASESET and ADDHOLECHART (macro/DocumentationBodies.cpp).
void RegisterDocumentationBodies();
// TESTPOINTS (macro/TestPointFixtureBodies.cpp).
void RegisterTestPointFixtureBodies();
// GETIMAGECOUNT, GETIMAGENAMES, GETINSTANCECOUNT, COPYINSTANCELAYER, PROMOTEIMAGELAYERS
// (macro/PanelImageBodies.cpp).
void RegisterPanelImageBodies();
// SETADVPANELPARAMETERS, DEFINEADVPANELLAYERSET, GENERATEVENTINGTHIEVING, CREATEPANELFROMIDF
// (macro/AdvPanelBodies.cpp).
void RegisterAdvPanelBodies();
// RUNUID (macro/RunUidBodies.cpp).
void RegisterRunUidBodies();
// GENERATEPARTSTEPS, GETFOOTPRINTCOUNT, DELETEALLPARTS, ADDLAYERTOSTACKUP (macro/PartStackupBodies.cpp).
void RegisterPartStackupBodies();
// The paste checks, PASTEMASK, GENERATEPASTE, stencil shapes and shape sets, the stencil settings
// and thickness, GETPASTELAYERINFO and EXPORTSTEPPEDSTENCILS (macro/StencilPasteBodies.cpp).
void RegisterStencilPasteBodies();
// The stencil shape the STENCILSHAPE block builds (a session value); its END stores it when named.
class CStencilShape;
CStencilShape& MacroStencilShape();
void RegisterCopyMoveBodies();
// The operation the MODE (also OPERATION) line of SELECTGROUP gave last; the recorder writes it
// back when it records no select-group command.
int MacroSelectGroupOperation();
// PADREMOVAL (macro/PadRemovalBodies.cpp).
void RegisterPadRemovalBodies();
// THRUHOLELAYER n: the netlist's through-hole drill layer from 1 (0 none), which PADREMOVAL shares.
bool MacroNetlistThruHoleLayer(const tagMACKEYWORD& keyword, std::string_view arguments);
// The file and layer (0-based; -1 the active layer) the EXPORTGERBER or EXPORTDPF block writes.
std::pair<std::string, int> MacroLayerExportTarget(bool dpf);
