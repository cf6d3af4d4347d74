// The program's environment object and the design environment record of the open design.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"
#include "appsvc/DxfBlockMap.h"
#include "appsvc/DxfLayerMap.h"

// Inch lengths of the defaults, in database units.
namespace envlen {
constexpr int k0_0005in = 1270;
constexpr int k0_002in = 5080;
constexpr int k0_004in = 10160;
constexpr int k0_005in = 12700;
constexpr int k0_006in = 15240;
constexpr int k0_008in = 20320;
constexpr int k0_01in = 25400;
constexpr int k0_02in = 50800;
constexpr int k0_04in = 101600;
constexpr int k0_046in = 116840;
constexpr int k0_05in = 127000;
constexpr int k0_1in = 254000;
constexpr int k0_25in = 635000;
constexpr int k0_5in = 1270000;
}  // namespace envlen

// Configuration flag bits of CEnvironment::Flags.
constexpr std::uint32_t kFlagNetlistBit = 0x1000;
constexpr std::uint32_t kFlagMillPathNoReference = 0x10000;
constexpr std::uint32_t kFlagLowerCaseFileNames = 0x40000;

// Base of the settings sub-records: Reset gives the new-design defaults (nothing unless a family has them).
struct tagCOMMANDSTRUCT {
    virtual ~tagCOMMANDSTRUCT() = default;
    virtual void Reset() {}
};

struct tagGRID : tagCOMMANDSTRUCT {
    int GridVisible = 0;
    int GridSnap = 0;
    int GridX = envlen::k0_25in;
    int GridY = envlen::k0_25in;
};

struct tagORTHO : tagCOMMANDSTRUCT {
    int OrthoSnap = 0;
    double SnapAngle = 45 * 3.14159265358979 / 180;  // radians
};

struct tagVIEWWINDOWS : tagCOMMANDSTRUCT {
    int x1 = INT_MAX, y1 = 0, x2 = 0, y2 = 0;  // x1 == INT_MAX: no view
    bool IsEmpty() const { return x1 == INT_MAX; }
    void Clear()
    {
        x1 = INT_MAX;
        y1 = y2 = x2 = 0;
    }
    void Reset() override { Clear(); }
};

// The 13 extension lists; several extensions may be separated by any of ";:,. ", the first is the default.
enum ExtensionList : int {
    kExtGerber,
    kExtApertureList,
    kExtDrill,
    kExtMill,
    kExtTool,
    kExtHpgl,
    kExtPostScript,
    kExtLaserJet,
    kExtIpc350,
    kExtIpc356A,
    kExtDesign,
    kExtReport,
    kExtIpc2581,
    kExtListCount
};
constexpr std::size_t kExtensionListSize = 81;  // bytes, terminator included

struct tagEXTENSIONS : tagCOMMANDSTRUCT {
    std::array<std::string, kExtListCount> Lists = BuiltIn();
    static std::array<std::string, kExtListCount> BuiltIn()
    {
        return {"gbr", "map", "drl", "drl", "tl", "plt", "ps", "lj", "ipc", "net", "prdx", "txt", "xml"};
    }
    // Stores a list, cut to its 80-character field.
    void Set(int which, const std::string& text);
};

struct tagFILMBOX : tagCOMMANDSTRUCT {
    int Width = 18 * 2540000;
    int Height = 14 * 2540000;
    int Color = 0;
    int OriginX = 0, OriginY = 0;  // the film's origin within the box
};

struct tagPLOTPEN {
    int Pen = 1;
    int Speed = 1;
};
struct tagPLOTSPREAD {  // 40 bytes a layer in the design file's view of it
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int Used = 0;
};

enum PlotKind : int { kPlotLaserJet = 0, kPlotHpgl = 1, kPlotPostScript = 2, kPlotCount = 3 };

struct tagPLOT : tagCOMMANDSTRUCT {
    std::uint32_t Options = 0;  // 0x3 mode, 0x4 large media, 0x10 grey scale, 0x20 spread
    double Scale = 1.0;
    int PadsOnly = 0;
    int Rotate = 0;
    int Border = 0;
    int MediaWidth = 0, MediaHeight = 0;
    int OffsetX = 0, OffsetY = 0;
    int PenWidth = 0;
    int PenSpeed = 0;
    std::string OutFile;
    std::vector<tagPLOTPEN> Pens;  // one per layer
    std::vector<tagPLOTSPREAD> Spreads;  // one per layer
    void ResetHpgl();
    void ResetPostScript();
};

struct tagHPGLIN : tagCOMMANDSTRUCT {
    int SmallPlotSize = 0;  // PlotSize "S"
    int Rotate = 0;
    // A D-code the pen draws with; -1: each import takes a free one for a round of the pen's size.
    std::array<int, 8> PenDcodes{-1, -1, -1, -1, -1, -1, -1, -1};
    // 0.010 to 0.017 inch, database units.
    std::array<int, 8> PenSizes{25400, 27940, 30480, 33020, 35560, 38100, 40640, 43180};
    double OffsetX = 0.0, OffsetY = 0.0;  // inches
    double ScaleX = 1.0, ScaleY = 1.0;
    // 0: SC without a type scales anisotropically; otherwise isotropically.
    int HpglScaling = 0;
};

// Polygon-fill settings (the Add Polygon settings of the design).
struct tagHATCHLINE {
    int Dcode = 10;  // -1: line not used
    int Step = envlen::k0_02in;
    double Angle = 0.0;  // degrees
    bool Absolute = false;
};

struct tagAP_POUR : tagCOMMANDSTRUCT {
    int BorderSource = 0;  // 0 drawn, 1 selected items
    int FillMethod = 1;  // 0 flood fill, 1 pour around existing items
    int FillType = 0;  // 0 raster, 1 vector
    int VectorPattern = 1;  // 0 none, 1 solid, 2 hatched, 3 dotted
    int DestLayer = -1;  // -1: the current layer
    int FlashClearance = envlen::k0_02in;
    int DrawClearance = envlen::k0_02in;
    int MinimumSize = envlen::k0_004in;
    bool Smooth = true;
    bool Outset = false;
    int BorderDcode = 10;
    int FillDcode = 10;
    int FillStyle = 0;  // 0 horizontal lines, 1 inset rings
    std::array<tagHATCHLINE, 3> Hatch{tagHATCHLINE{10, envlen::k0_02in, 0.0, false},
                                      tagHATCHLINE{10, envlen::k0_02in, 45.0, false},
                                      tagHATCHLINE{10, envlen::k0_02in, 90.0, false}};
    int DotDcode = 10;
    int RowSpacing = envlen::k0_04in;
    int ColumnSpacing = envlen::k0_04in;
    int OffsetRow1 = envlen::k0_02in;
    int OffsetRow2 = 0;
    bool CentreToCentre = true;
    bool RowStagger = true;
    bool CheckDifferences = false;
    int DifferenceTolerance = 0;
    void Reset() override
    {
        DestLayer = -1;
        BorderDcode = 10;
        FillDcode = 10;
    }
};

// One set of text settings: the environment's current one, and each dimension's and balloon's.
struct tagTEXT : tagCOMMANDSTRUCT {
    std::uint32_t Negative = 0;  // TrueType holes become clear polygons on a companion layer
    int Height = envlen::k0_1in;
    int Width = envlen::k0_1in;  // the stroke-font character cell width
    std::int16_t Rotate = 0;  // degrees, about the location
    std::int16_t FeedDirection = 0;  // 1: further lines stack upwards
    std::int16_t LineRotation = 0;  // degrees, about the insertion point
    std::int16_t CharRotation = 0;  // 0, 90, 180 or 270 within the cell
    std::int16_t Slant = 0;  // degrees
    std::int16_t Mirror = 0;
    std::int16_t Pending = 0;  // the text dialog applied new settings
    std::string FileName;  // the text file the user named
    std::string TempFilePath;  // "_bxtext_.tmp" once a command needs it
    double LSpace = 1.0;
    double CSpace = 1.0;
    int FontType = 0;  // 1 stroke, 2 TrueType, 0 none chosen
    STRID FontName = 0;
    std::shared_ptr<std::FILE> OpenFile;  // the text file a command reads; shared by copies
};

struct tagROTATE : tagCOMMANDSTRUCT {
    double Degrees = 0.0;
    int Pivot = 0;
    int Value = 1;
};

struct tagDSCALE : tagCOMMANDSTRUCT {
    int Fixed = 0;
    int ScaleX = envlen::k0_1in;
    int ScaleY = envlen::k0_1in;
};

struct tagSCALE : tagCOMMANDSTRUCT {
    double ScaleX = 0.0, ScaleY = 0.0;  // 0 means 1
    int Pivot = 0;
    int Value = 0;
    int OffsetX = 0, OffsetY = 0;  // database units
    int Layer = -1;  // the macro path's layer; -1 every shown layer
};

constexpr int kMaxPanels = 100;

struct tagPANEL : tagCOMMANDSTRUCT {
    int Rows = 1, Columns = 1;
    std::uint32_t Options = 0;  // 0x1 automatic placement, 0x2 automatic venting
    int ImageOffsetX = 0, ImageOffsetY = 0;
    int ImageSpacingX = 0, ImageSpacingY = 0;
    int FilmBoxSpacingX = 0, FilmBoxSpacingY = 0;
    int VentSpacingX = 0, VentSpacingY = 0;
    int VentToImage = 0;
    int VentDcode = 0;
    int VentLayer = 0;
    std::int16_t LayerSet = -1;  // index in the design's layer-set list; -1 none
    int InUse = 0;  // panels past the first: made by the Panelize command
    int SavedOffsetX = 0, SavedOffsetY = 0;
    std::uint32_t UndoStamp = 0;  // stamp of the last virtual panelize, kept with its undo step
    std::string Text;             // the parameter report's path when a macro panelizes
    void Reset() override { *this = tagPANEL(); }
};

struct tagLYRSPREAD : tagCOMMANDSTRUCT {
    int Rows = 1, Columns = 1;
    int TabX = 0, TabY = 0;
    int Layer = -1;
    std::uint32_t Options = 0;  // 0x1 automatic spread, 0x2 sort by rows
    void Reset() override { *this = tagLYRSPREAD(); }
};

struct tagVENT : tagCOMMANDSTRUCT {
    int SpacingX = envlen::k0_5in, SpacingY = envlen::k0_5in;
    std::int16_t Dcode = 10;
    void Reset() override { *this = tagVENT(); }
};

// Tool selection of the pad tools: one flag per D-code and a list of source layers.
constexpr int kToolFilterDcodes = 30000;
struct tagTOOLFILTER {
    std::vector<bool> Dcodes = std::vector<bool>(kToolFilterDcodes, true);
    std::vector<int> Layers;
    void SelectAll() { Dcodes.assign(kToolFilterDcodes, true); }
    // D-code range text as DcodesText writes it: "All", or numbers and first:last runs separated
    // by commas or spaces. A number beyond the flags or a text that does not read is refused and
    // changes nothing.
    bool SetDcodesFromText(std::string_view text);
    // "All" when every D-code is selected, else the selected runs ("10:12, 15"); "None" for none.
    std::string DcodesText() const;
    // Layer range text (1-based, "All" for every layer, empty text too); numbers beyond the
    // layer count are left out. A text that does not read is refused and changes nothing.
    bool SetLayersFromText(std::string_view text, int layerCount);
};

constexpr std::size_t kReportNameMax = 259;

struct tagDAVAZI : tagCOMMANDSTRUCT {
    tagTOOLFILTER Filter;
    std::string ReportFile;  // at most 259 characters
    int Append = 0;
    int PadToPad = 0;
    int PadToTrace = 0;
    int HostOffset = 0;
    double MinPercent = 0.0;
    double MaxPercent = 0.0;
    int DestLayer = -1;
    int Window = 0;
    int HighlightSlot = -1;  // of the last run's failed host pads; -1 none
    // The report path as the user last confirmed it in the dialog; a report path that differs
    // (one a design file brought) is not used as a path.
    std::string ConfirmedReport;
    void Reset() override;
};

struct tagTEARDROP : tagCOMMANDSTRUCT {
    tagTOOLFILTER Filter;
    std::string ReportFile;
    int PadToTrace = 0;
    int TraceToTrace = 0;
    double HostOffsetPercent = 0.0;
    double TeeLength = 0.0;
    double TeeWidth = 0.0;
    int DeleteExisting = 0;
    int Window = 0;
    int Append = 0;  // non-zero: the report is appended to
    int HighlightSlot = -1;  // the failed pads of the last run; -1 none
    // The report path was typed or confirmed by the user; one read from a design file is not, and
    // a run then writes its bare name in the design's folder. Never written to a file.
    bool ReportConfirmed = false;
    // Highlight -1, window and append off, every D-code, every layer, spacings 0.006 in, host
    // percent 0.15, both multiples 0.5; the delete-existing switch keeps its value.
    void Reset() override;
};

// The options of the netlist operations (the IPC-D-356 export, the drill data of the analysis).
// The IPC-D-356 export options of a netlist settings record; kept per record in the sections "IPC
// Export" and "IPC Export Test Point". Lengths in database units; Format 0 IPC-D-356, 1 -356A,
// 2 -356B.
struct tagIPCEXPORTSETTINGS {
    int Format = 1;
    int PadstackTolerance = 10000;  // 0.1 mm
    int Metric = 0;
    int Radians = 0;
    int IncludeIsolatedPads = 1;
    int IdentifyMidPoints = 0;
    int IncludeSoldermaskInfo = 1;
    int IncludeConductorInfo = 1;
    int VectorFillSize = 25400;  // 0.01 in
    int IncludeRasterPolygons = 0;
    int IncludeAdjacencyInfo = 1;
    int MaximumAdjacencyDistance = 63500;  // 0.025 in
    int IncludeInnerLayers = 1;
    int IncludeComponentInfo = 1;
    // The flying-probe record only; the file-export record keeps them off.
    int IncludeProbePoints = 0;
    int TopLayerProbePoints = 0;
    int BottomLayerProbePoints = 0;
    int ProbePointsOnly = 0;
};

struct tagNETLIST_SETTINGS : tagCOMMANDSTRUCT {
    std::string OutFile;
    int DrillLayer = -1;  // the drill layer (index) of drill data; -1 none
    std::uint32_t Flags = 0;
    int Version = 0;
    // The m.n coordinate format and units of the saved netlist file.
    std::int16_t IntDigits = 0, DecDigits = 0;
    std::int16_t Metric = 0;
    // Option bytes 1-24 (index 0 is byte 1). The export reads byte 7 and 9 into its own options;
    // 10 writes "N/C" for points without a net; 11 the wide record with the mid-point mark; 12
    // mask access from the mask layers; 13 every layer (else top and bottom); 18 an extra pass over
    // all layers; 21 part pins with reference designator and pin name.
    std::array<std::uint8_t, 24> Options{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0};
    std::uint8_t Option(int byte) const { return byte >= 1 && byte <= 24 ? Options[byte - 1] : 0; }
    int Size1 = envlen::k0_01in;
    int Size2 = 63500;  // 0.025 in; the export replaces a value below 1 by it
    int Size3 = 10000;  // 0.1 mm
    int Count1 = 16;
    std::int64_t Word = 9;
    int Mode = 1;  // 2: the export walks polygon edges otherwise
    tagIPCEXPORTSETTINGS Ipc;
};

// Isolated and stacked pad removal. Copies are deep: each dialog works on its own.
struct tagPADREMV : tagCOMMANDSTRUCT {
    tagTOOLFILTER Filter;
    int Window = 0;  // bit 0: window mode
    void* Reserved = nullptr;  // not used by these commands; cleared on reset and copy
    // Stacked pads: two pads are at one place when x and y both differ by less than this.
    int Tolerance = kDefaultStackedPadTolerance;
    // Isolated removal: only the pads the drill test finds removable.
    bool DrilledOnly = false;
    static constexpr int kDefaultStackedPadTolerance = 2540;
    tagPADREMV() = default;
    tagPADREMV(const tagPADREMV& o) { *this = o; }
    tagPADREMV& operator=(const tagPADREMV& o);
    // Every D-code, no layer list, no window; the tolerance from "Stacked Pad Tolerance"
    // (section "General").
    void Reset() override;
};
// The setting the stacked pad dialogs keep their tolerance in.
int StoredStackedPadTolerance();
void StoreStackedPadTolerance(int tolerance);

struct tagSNAPTOGOLDEN : tagCOMMANDSTRUCT {
    int Golden = 0;  // the reference layer
    int Layer = -1;  // the layer snapped; -1: every visible layer
    int Distance = envlen::k0_005in;  // tolerance
    void Reset() override { *this = tagSNAPTOGOLDEN(); }
};

// The annealing of the advanced drill ordering; each new design starts from these.
struct tagANNEALPARAMS {
    double StartLevel = 100.0;
    double ChangeRate = 0.8;
    int LevelDuration = 500;  // moves per entry and level
    double XCompensation = 1.0;
    double YCompensation = 1.0;
    bool ManualOverride = false;
};

struct tagNC_INFO : tagCOMMANDSTRUCT {
    std::string OutFile;
    std::string ReportFile;
    double PreDrill = 0.25;
    std::int16_t Layer = 0;
    int Window = 1;
    std::int16_t NextFirstSequence = 998;
    std::int16_t NextLastSequence = 1000;
    int SwathWidth = envlen::k0_1in;
    int OptimizationLevel = 50;
    std::int16_t SortType = 0;
    std::int16_t ToolSort = 0;
    int OrderLayer = -1;
    int OrderStartingMethod = 0;
    int InitialSort = 1;
    int OrderStartingSequence = 0;
    int OrderMergeData = 0;
    tagANNEALPARAMS Anneal;
    // All defaults, then the layer becomes the active layer.
    void ResetFor(int activeLayer)
    {
        *this = tagNC_INFO();
        Layer = static_cast<std::int16_t>(activeLayer);
    }
};

struct tagUNSEGMENT_ARCS : tagCOMMANDSTRUCT {
    std::string ReportFile;
    int Layer = 0;
    int AttachShortSegments = 1;
    int MinimumSegments = 4;
    double MaximumLength = 0.01;  // inches
    double ShortSegmentLength = 0.0006;  // inches
    double LengthTolerance = 0.01;  // inches
    double AngleTolerance = 15.0;  // degrees
    double AngleDegrees = 0.0;  // "Segment Angle Degrees"
    int Flags = 0;
};

struct tagMERGEFILE : tagCOMMANDSTRUCT {
    std::string FileName;  // empty: none
    int Handle = -1;
    int Flag = 0;
    void Reset() override { *this = tagMERGEFILE(); }
};

struct tagSSFIX : tagCOMMANDSTRUCT {
    std::int16_t PadLayer = -1;
    std::int16_t SilkLayer = -1;
    int Spacing = envlen::k0_01in;
    int Window = 0;
    int Confirmed = 0;  // 1 once the dialog was confirmed
    void Reset() override { *this = tagSSFIX(); }
};

// Drawn pad conversion. The pattern layer is a scratch layer of the layers library (its CLayer);
// this floor only keeps it alive, so a copied record shares the pattern rather than dangling.
struct tagDPC : tagCOMMANDSTRUCT {
    std::shared_ptr<void> PatternLayer;  // null until the command first needs it
    int PatternCount = 0;
    int PatternXMin = 0, PatternYMin = 0, PatternWidth = 0, PatternHeight = 0;
    int SpecifiedDcode = -1;
    // window pick of the interactive command
    int AnchorX = 0, AnchorY = 0;  // design
    int AnchorScreenX = 0, AnchorScreenY = 0;
    int DragCount = 0;
    int Tolerance = envlen::k0_0005in;
    int ReplaceRotated = 1;
    int UseNets = 0;
    int IncludeIsolated = 0;
    int Method = 1;  // 0 true-shape aperture, 1 standard aperture, 2 specified D-code
    int CustomsOnly = 0;  // 1 keeps true-shape apertures custom
    int ApertureShape = 2;  // Rectangle, for method 1
    int RunStamp = 0;  // tick count at the start of the command run
    std::vector<int> NetStamps = std::vector<int>(999, 0);  // per layer: run stamp that last built its nets
    int NewPadSizeX = 0, NewPadSizeY = 0;  // method 1
    int LayerToConvert = 0;
    void Reset() override { *this = tagDPC(); }
};

struct tagAUTODPC : tagCOMMANDSTRUCT {
    int ControlLayer = -1;
    std::vector<int> Layers;  // conversion layers
    int PasteExpansion = envlen::k0_002in;
    int MaxSizeX = envlen::k0_25in, MaxSizeY = envlen::k0_25in;
    int Tolerance = envlen::k0_0005in;
    bool ReplaceRotated = true;
    bool Window = false;
    bool UseCustom = false;
    void Reset() override { *this = tagAUTODPC(); }
};

struct CCentroidSettings : tagCOMMANDSTRUCT {
    std::string Text1, Text2;
};
struct CBOMSettings : tagCOMMANDSTRUCT {
    std::string Text1, Text2;
};

struct tagSEGARC : tagCOMMANDSTRUCT {
    double ChordAngle = 10;
    double SettingChordAngle = 10;  // the "Chord Angle" setting that Reset restores
    void Reset() override { ChordAngle = SettingChordAngle; }
};

struct tagAPREP : tagCOMMANDSTRUCT {
    int Layer = 0;
    int Sort = 1;
    std::string ReportFile;  // 261 bytes
    std::string SecondFile;  // 261 bytes
    std::string TempPath;  // owned path of the report's temporary file
    std::string SavedPath;  // the report dialog's last saved report
    std::string Table;  // the NC tool report's table name; empty: none
    void Reset() override { *this = tagAPREP(); }
};

struct tagCOPPERAREA : tagCOMMANDSTRUCT {
    std::string Layers;  // layer list text
    int Unused = 0;
    int BoardThickness = envlen::k0_05in;
    int UseDrill = 0;
    int NcLayer = -1;  // 0-based
    int Window = 0;
};

struct CreateMillingTag : tagCOMMANDSTRUCT {
    int Mode = 0;  // first three values
    int Compensate = 0;
    int ConvArcs = 0;
    int SkipSlots = 0;
    int DblPath = 0;
    int Layer = 0;
    int Tool = 0;
    int PlungeAngle = 0;
    int PlungeLength = 0;
    int OverShoot = 0;
    int Length = 0;
    // The side "Specify Compensation Side" cuts on: 0 right of travel (CW spindle), 1 left.
    int CompSide = 0;
    // New-design values: the first three 1, the following 0, then 0.005 in.
    void Reset() override
    {
        *this = CreateMillingTag();
        Mode = 1;
        Compensate = 1;
        ConvArcs = 1;
        Length = envlen::k0_005in;
    }
};

// NC dialects of DisplayNCTag.
enum NcDialect : int { kNcExcellon = 1, kNcExcellon2 = 2, kNcSiebMeyer1000 = 3, kNcSiebMeyer3000 = 4, kNcTakeuchi = 5 };

struct DisplayNCTag : tagCOMMANDSTRUCT {
    int Dialect = kNcExcellon2;
    int UpPathView = 0;
    int UpPathColor = 0;
    int ToolColors = 0;
    int CrossHairX = 20, CrossHairY = 20;
    int CrossHairVisible = 0;
    int PlungeColor = 202, RetractColor = 202;
    int OrderNumbers = 0;
    int Arrows = 0;
    int Compensation = 0;
    int Tabs = 0;
    int ForcedSwitch = 0;  // forced on for every new design
};

// Part-colour scheme: by device, by layer kind or by layer.
enum PartColorMode : int { kPartColorByDevice = 0, kPartColorByKind = 1, kPartColorByLayer = 2 };
struct tagPARTCOLORS {
    int Mode = kPartColorByLayer;
    int SingleColor = 0;
    int Conductor = 0, Mask = 0, Paste = 0;
};

struct tagABSCOORDS : tagCOMMANDSTRUCT {
    std::string Text;  // 16 bytes
    void* Window = nullptr;  // the input window of a command that waits for points
    int x = 0, y = 0;  // the last point a command took, the base of relative entry
    int dx = 0, dy = 0;  // the offset typed at the last relative entry
};

// The macro language's MapLayersBy: the layer map, the file's layers in order from the first
// destination layer, or each entity's colour.
enum : int { kDxfMapByList = 0, kDxfMapSequentially = 1, kDxfMapByColour = 2 };

struct tagDXFIMPORT : tagCOMMANDSTRUCT {
    std::string FileName;    // DXF file to read (260 characters)
    std::string ReportFile;  // information report; empty: none
    std::string FontFolder;  // searched first for SHX fonts
    int MapAllToCurrent = 0;
    int MacroValue1 = 0, MacroValue2 = 0, MacroValue3 = 0;  // the macro language's, not read by the import
    int ClearMergeLayers = 0;
    int PlaceAtOrigin = 1;
    int MapByColour = 0;
    int CreateApertures = 1;
    int IncludeLayer0 = 0;
    int FillPolygons = 1;
    int Metric = 0;            // drawing units millimetres, else inches
    int LayerMappingMode = 0;  // the macro language's "MapLayersBy", not read by the import
    int FirstLayer = 1;        // sequential mapping, from 1
    double Scale = 1.0;
    double OriginX = 0.0, OriginY = 0.0;  // subtracted after scaling, drawing units
    double LineWidth = 0.01;              // inches
    double TextLineWidth = 0.01;          // inches; 0 uses the line aperture
    double FlashCircleLimit = 0.5;        // diameter, inches
    tagDXFLAYERMAP LayerMap;
    tagDXFBLOCKMAP BlockMap;
    double PolylineWidthLimit = -1.0;  // -1 all segments draws, 0 none, else the width in inches
    int AdvancedSmoothing = 0;
    int JoinTolerance = 100;  // database units
    int ArcMinPoints = 5;     // segments + 1
    int ArcDeviation = 100;   // database units
    double FilletMinAngle = 0.6;   // degrees
    double FilletMaxAngle = 30.0;  // degrees
    int FilletRadius = 5000;       // database units
};

// The DXF export's polygon modes: a zero-width outline, a solid hatch, or strokes of the fill size.
enum : int { kDxfPolyline = 0, kDxfHatch = 1, kDxfVectorFill = 2 };

struct tagDXF_EXPORT : tagCOMMANDSTRUCT {
    std::string OutputFile;  // up to 260 characters
    std::string ReportFile;  // up to 262 characters; empty: no report
    int Metric = 0;          // millimetres, else inches
    int OneFilePerLayer = 0;  // "Batch Mode"
    int EndCaps = 1;          // round caps at the ends of drawn segments
    int EndCapsInCustoms = 1;  // keep the caps of lines inside custom apertures
    int RoundPadsAsCircles = 0;  // a round aperture's block is a CIRCLE outline, not a disc
    int VisibleLayersOnly = 0;
    int PolygonMode = kDxfPolyline;
    double FillSize = 0.005;  // vector-fill line width, inches
};

struct tagODBXIMPORT : tagCOMMANDSTRUCT {
    std::string FileName;
};

// One end of a dimension: the item it measures (its layer's unique id and its slot index; 0 and
// -1 for none), the arrow style of that end, which of the item's two points counts (1: A, 0: B)
// and the two points.
struct tagDIMITEMREF {
    std::uint32_t LayerId = 0;
    std::int32_t Slot = -1;
    std::uint32_t Arrow = 3;
    std::uint32_t ChosenA = 1;
    int Ax = 0, Ay = 0, Bx = 0, By = 0;
    bool HasItem() const { return LayerId != 0 && Slot >= 0; }
    int X() const { return ChosenA ? Ax : Bx; }
    int Y() const { return ChosenA ? Ay : By; }
};

// One dimension record, and the environment's template of the next one.
struct CDimension : tagCOMMANDSTRUCT {
    std::uint32_t Orientation = 0;  // 0 horizontal, 1 vertical, 2 straight distance
    std::uint32_t Type = 0;  // 0 Linear, 1 Ordinate, 2 Continued, 3 Baseline
    std::uint32_t ArrowsInside = 1;
    std::uint32_t BoxText = 0;
    int ExtLineWidth = envlen::k0_005in;
    int DimLineWidth = envlen::k0_005in;
    int TextLineWidth = envlen::k0_005in;
    int ExtLineGap = 177800;  // 0.07 inch
    int ExtLineEnd = 177800;
    int BaselineOffset = 762000;  // 0.3 inch
    tagDIMITEMREF First;
    tagDIMITEMREF Second;
    // The flash that shows the dimension: its layer's unique id and slot (none: -1).
    std::uint32_t GraphicLayerId = 0;
    std::int32_t GraphicSlot = -1;
    int DCode = -1;
    bool HasText = false;
    std::string Text;  // the template, with "<>" and "[]" for the value
    std::uint32_t TextLocation = 1;  // 0 "Left / Over", 1 "Middle", 2 "Right / Under"
    int TextGap = 177800;
    tagTEXT TextSettings;
    int AvgGlyphWidth = 0;
    int LineX = 0, LineY = 0;
    int SetOrdinateBase = 0;
    void Reset() override { *this = CDimension(); }
};

struct ConstructionLineTag : tagCOMMANDSTRUCT {
    int Type = 0;  // index into the line-type table
    void* Item = nullptr;  // the flash that shows the line; null while it is built
    int Dcode = 0;  // the line's internal custom aperture
    int Width = envlen::k0_005in;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct NoteBalloonTag : tagCOMMANDSTRUCT {
    int Shape = 0;  // 0 triangle, 1 square, 2 circle
    int ArrowStyle = 3;
    void* Flash = nullptr;  // the flash that shows the balloon; not owned
    int Dcode = 0;
    std::string Text;  // lines separated by line breaks
    tagTEXT TextSettings;
    int TrueTypeCharWidth = 0;
    int ArrowX = 0, ArrowY = 0;
    int BalloonX = 0, BalloonY = 0;
};

struct tagLayerCompareType : tagCOMMANDSTRUCT {
    int Layer1 = -1, Layer2 = -1;
    int Value = 500;
    int Tolerance = envlen::k0_0005in;
};

struct tagNETLISTCOMPARE : tagCOMMANDSTRUCT {
    int Options = 0;
};

struct tagCROSSPROBE : tagCOMMANDSTRUCT {
    bool Enabled = false;
    bool EnableOnStartup = false;
    bool SendOnZoom = true;
    bool ZoomOnProbe = true;
    bool CadLayerControl = false;
    std::vector<std::string> List1, List2, List3;
    // Empties the lists and switches the link off.
    void Reset() override
    {
        Enabled = false;
        List1.clear();
        List2.clear();
        List3.clear();
    }
};

struct tagVCUT_PROPERTIES : tagCOMMANDSTRUCT {
    int Angle = 30000;  // thousandths of a degree
    double AnglePlus = 1.0, AngleMinus = 1.0;  // degrees
    int Web = envlen::k0_008in;
    int WebPlus = envlen::k0_002in, WebMinus = envlen::k0_002in;
    int Offset = 0;
    int OffsetPlus = envlen::k0_002in, OffsetMinus = envlen::k0_002in;
    void Reset() override { *this = tagVCUT_PROPERTIES(); }
};

struct tagSNOWMAN : tagCOMMANDSTRUCT {
    std::string ReportFile;
    void Reset() override {}
};

constexpr std::size_t kPathMax = 260;  // characters of a path field

// The design environment record: per-design settings and the active edit state.
struct tagDESIGNENV {
    // Header fields.
    std::string DesignName;  // empty: none
    std::string FilesPath;  // at most 260 characters
    std::string MapPath;  // at most 260 characters
    int ActiveLayer = 0;
    int CurrentDcode = 0;
    int CurrentTool = 0;
    std::int64_t CurrentMillTab = 0;
    int CurrentStencilStep = -1;
    int StencilThicknessUnits = 1;
    int StencilThicknessPrecision = 2;
    bool StencilThicknessNoTrailZeros = false;
    bool AnnotateStepAreas = true;
    int StepCornerRadius = 1000000;
    int ColorBarAutoRedraw = 1;
    int SketchStick = 0;
    int SketchMode = 0;
    int OverlayMode = 0;
    int Highlights = 0;
    // A question's highlight stays drawn after the answer (until the next redraw).
    int KeepHighlight = 0;
    int Selections = 0;
    int ShowErrors = 0;
    int ViewComposites = 0;
    int ViewVirtualPanels = 0;
    int ViewTopParts = 0;
    int ViewBottomParts = 0;
    int ViewSteps = 0;
    int LayerVisRef = 0;
    int BkColor = 0;
    int Undo = 0;
    int ViewMetric = 0;
    int Precision = 6;
    int Units = 0;
    bool NoTrailZeros = false;
    int MacroRunning = 0;
    int DesignLoaded = 0;
    int MacroCount = 0;
    int AutoPan = 0;
    int InterpolatedArcs = 0;
    int MinimizeRedraws = 0;
    int MapPathFixed = 0;
    int Modified = 0;
    int UsesSystemFonts = 0;  // a text item in a system (not stroke) font was made
    int FileOperationActive = 0;
    struct CrossHairTag {
        int xSize = 0, ySize = 0;
        bool Drawn = false;
    } CrossHair;
    int DesignOffset[2] = {0, 0};
    int ArraySpacing[2] = {envlen::k0_1in, envlen::k0_1in};  // Add Array's x and y spacing
    int NetID = 0;
    int SelectionFilterBar = 0;
    int ZoomToNet = 1;
    int ColorBarControlsLayerSets = 1;
    int ImportWarnings = 0;
    int ContextMenuDisabled = 0;
    int Repaint = 0;
    bool ViewModes[2] = {false, false};
    tagVIEWWINDOWS ViewWindow;  // the view a design file asks for; empty: none
    int ArcSectorize = 0;
    int SectorAngle = 0;  // degrees

    // Settings sub-records.
    tagGRID Grid;
    tagORTHO Ortho;
    tagVIEWWINDOWS PreviousView;
    std::array<tagVIEWWINDOWS, 8> SavedViews;
    tagEXTENSIONS Extensions;
    tagFILMBOX FilmBox;
    std::array<tagPLOT, kPlotCount> Plots;
    tagHPGLIN HpglIn;
    tagAP_POUR ApPour;
    tagTEXT Text;
    tagROTATE Rotate;
    tagDSCALE DcodeScale;
    tagSCALE Scale;
    int PanelCount = 0;
    int CurrentPanel = 0;  // 0 the standard panel, else the virtual panel Panelize works on
    std::array<tagPANEL, kMaxPanels> Panels;
    tagLYRSPREAD LayerSpread;
    tagVENT Vent;
    tagDAVAZI Davazi;
    tagTEARDROP Teardrop;
    std::array<tagNETLIST_SETTINGS, 2> Netlists;
    tagPADREMV PadRemoval;
    tagSNAPTOGOLDEN SnapToGolden;
    tagNC_INFO NcInfo;
    tagUNSEGMENT_ARCS UnsegmentArcs;
    tagMERGEFILE MergeFile;
    tagSSFIX SilkscreenFix;
    tagDPC DrawToFlash;
    tagAUTODPC AutoDrawToFlash;
    CCentroidSettings Centroid;
    CBOMSettings Bom;
    tagSEGARC SegmentArcs;
    tagAPREP ApReport;
    tagCOPPERAREA CopperArea;
    CreateMillingTag Milling;
    tagUNSEGMENT_ARCS UnsegmentArcs2;
    DisplayNCTag DisplayNC;
    std::array<tagPARTCOLORS, 3> PartColors;  // not copied by Copy
    std::array<std::string, 3> ToolFiles;  // two tool-list files and a third file, 261 bytes each
    tagABSCOORDS AbsCoords;
    tagDXFIMPORT DxfImport;
    tagDXF_EXPORT DxfExport;
    tagODBXIMPORT OdbxImport;
    int FurtherValue = 0;
    std::string FurtherText1, FurtherText2;  // 80 bytes each
    CDimension Dimension;
    ConstructionLineTag ConstructionLines;
    NoteBalloonTag NoteBalloons;
    tagLayerCompareType LayerCompare;
    tagNETLISTCOMPARE NetlistCompare;
    tagCROSSPROBE CrossProbe;
    tagVCUT_PROPERTIES VCut;
    tagSNOWMAN Snowman;
    std::vector<std::uint8_t> Reserved = std::vector<std::uint8_t>(64 * 128, 0);

    tagDESIGNENV() = default;
    tagDESIGNENV(const tagDESIGNENV& other) { Copy(other); }
    tagDESIGNENV& operator=(const tagDESIGNENV& other)
    {
        Copy(other);
        return *this;
    }
    // Copies every field; the part-colour schemes stay and the cross-probe lists are not copied.
    void Copy(const tagDESIGNENV& other);

    // Pen and spread tables of one plot follow a layer table of newCount layers; entries from
    // oldCount on (all when the counts are equal) get pen 1, speed 1 and an unused spread.
    void ResizePlotLayerTables(int plot, int newCount, int oldCount);
    // Marks the previous view and the eight saved views as no view.
    void ClearSavedViews();
};

// A stroke font loaded at start-up: its name and 256 character entries (value count and glyph).
struct tagSTROKECHAR {
    int Count = 0;
    std::vector<int> Glyph;
};
struct tagSTROKEFONT {
    STRID Name = 0;
    std::array<tagSTROKECHAR, 256> Chars;
};

// What the design information lists besides the environment's own values; the layer table,
// aperture list, netlist and parts fill it in.
struct tagDESIGNFIGURES {
    int DbMajor = 0, DbMinor = 0;
    std::string DateText = "?";
    std::string SourceFormat;  // empty: the design is native
    bool McmLtccValid = false;
    bool FirstDrillSetValid = false;
    bool AdvancedPanel = false;
    int LayersNonEmpty = 0, LayersConductor = 0, LayersNc = 0;
    long long ItemCount = 0;
    bool HasExtents = false;
    int ExtentsX1 = 0, ExtentsY1 = 0, ExtentsX2 = 0, ExtentsY2 = 0;
    bool ItemLevelPolarity = false;
    std::string BorderLayer;  // empty: not defined
    bool NetlistValid = false;
    int Nets = 0, ExternalNets = 0, Parts = 0, Fiducials = 0;
    bool EmbeddedPassives = false;
    int AperturesUsed = 0, AperturesDefined = 0;
    int NcToolTables = 0, NcToolsUsed = 0, NcToolsDefined = 0;
    int Composites = 0;
    bool Dimensioned = false;
    bool Redlined = false;
};

// The controls of the "Davazi" dialog as typed, and the readers of its range texts.
struct tagDAVAZIDIALOG {
    std::string ReportFile, FromLayer, Dcodes, ToLayer, PadToPad, PadToTrace, Offset, MinPercent, MaxPercent;
    bool Window = false;
    std::function<bool(const std::string& text, std::vector<int>& layers)> ReadLayerRange;
    std::function<bool(const std::string& text, std::vector<bool>& dcodes)> ReadDcodeRange;
};

// Program version {major, minor, build, revision}.
struct tagPROGRAMVERSION {
    int Major = 0, Minor = 0, Build = 0, Revision = 0;
};
std::string FormatVersion(const tagPROGRAMVERSION& v);

// Abort-check state kept by the environment (operated by the abort check).
struct tagABORTSTATE;

// The program's one environment object.
class CEnvironment {
public:
    CEnvironment();
    ~CEnvironment();
    CEnvironment(const CEnvironment&) = delete;
    CEnvironment& operator=(const CEnvironment&) = delete;

    std::uint32_t Flags = 0;
    tagPROGRAMVERSION ProgramVersion;
    std::vector<std::pair<std::string, std::string>> DesignProperties;
    struct tagANALYSISRESULTS {
        std::uint32_t NextEntry = 0;
        int DrcCount = 0;
        std::string Name;
    } AnalysisResults;
    std::uint32_t SelectGroupCount = 0;
    int NewItemFlags = 0;
    int PickBoxSize = 10;
    bool RedlineMode = false;
    bool ExtentsIncludeApertures = true;
    bool ShowCoordinates = true;
    bool PickBoxShown = false;
    bool FilmBoxShown = false;
    bool OriginMarkerShown = true;
    bool HighlightDrawing = true;
    bool NetCompareOk = false;
    bool BacksideView = false;
    bool SqueegeeView = false;
    bool CustomsUpdated = false;
    bool GenAutoDrills = true;
    // Off while the purge copies layers: mill paths make no offset paths meanwhile.
    bool NcUpdate = true;
    // Set by every change of a flash's fiducial mark.
    bool FiducialsChanged = false;
    std::uint32_t DesignID = 0;
    std::uint32_t UniqID = 0;
    bool PumpingMessages = false;
    bool WaitingForInput = false;
    bool UsingLockFiles = true;
    bool UsingLockFilesSetting = true;
    bool LoadDefaultViewTabs = false;
    // Set to 1 whenever a new record is made; the analysis navigator and printing switch it.
    std::uint8_t HighlightDrawingSwitch = 1;

    // Program-wide defaults that a new design takes (start from the settings, updated on save).
    tagGRID DefaultGrid;
    tagFILMBOX DefaultFilmBox;
    std::uint32_t FlagsSetting = 0;  // "General", "Flags"
    std::string BgColorSetting = "black";  // "Display", "Bg Color"
    int ColorBarControlsLayerSetsSetting = 1;  // "Settings", "ColorBar Control layer sets"
    double ChordAngleSetting = 10;  // "General", "Chord Angle"
    tagEXTENSIONS ExtensionSettings;

    tagDESIGNENV& Design() { return *m_design; }
    const tagDESIGNENV& Design() const { return *m_design; }
    bool HasDesign() const { return m_design != nullptr; }

    // Deletes the record and makes a default one; resets the object's switches.
    void ResetDesign();
    // Start-up and before a design is opened or created.
    void NewDesign();
    // Resets the record to new-design values (step list of the new-design reset).
    void ResetDesignRecord();

    std::uint32_t NextUniqueId(bool peek);
    std::uint32_t NewDesignId();
    void SetDesignId(std::uint32_t id) { DesignID = id; }
    void SetUniqueIdCounter(std::uint32_t n) { UniqID = n; }

    int SetActiveLayer(int layer, bool refresh);
    int SetCurrentDcode(int dcode, bool refresh);
    int SetCurrentTool(int tool, bool refresh);
    std::int64_t SetCurrentMillTab(std::int64_t id, bool refresh);
    int SetCurrentStencilStep(int id, bool refresh);
    bool SetPartsTopView(bool on);
    bool SetPartsBottomView(bool on);
    bool SetStepsView(bool on);
    void ShowPickBox(bool on);
    void AdjustPickBoxSize(int delta);
    bool IsSiebMeyerDialect() const;
    bool IsNotSiebMeyerDialect() const { return !IsSiebMeyerDialect(); }
    bool SetNcDialect(int n);
    void ClearSavedViews() { m_design->ClearSavedViews(); }
    bool IsInteractiveCommandRunning() const;
    void LoadSqueegeeView();
    std::string GetCommandName(int command) const;
    // Colour index of a part drawn on a layer of the given type (layer filter mask bit 1 << type).
    int GetPartColor(bool throughHole, int layerType, int deviceColor, int layerFlashColor) const;

    // Stroke fonts, in load order.
    void AddStrokeFont(tagSTROKEFONT font);
    std::vector<STRID> GetStrokeFontNames() const;
    bool HasStrokeFont(const char* name) const;
    bool HasStrokeFontId(STRID id) const;
    // Makes the font current (0 means "Stroke-Standard"); false when there is no such font.
    bool SelectStrokeFont(STRID id);
    // The character entry of the current font, else of the first loaded font; null without fonts.
    const tagSTROKECHAR* GetGlyph(int code) const;
    STRID StandardFontId() const { return m_standardFont; }
    STRID DimensionFontId() const { return m_dimensionFont; }

    // Lines of the design information dialog: label, line break, value.
    std::vector<std::string> GetDesignInfo(const tagDESIGNFIGURES& figures) const;

    // The OK step of the "Davazi" dialog: false keeps the dialog open.
    bool AcceptDavaziDialog(const tagDAVAZIDIALOG& dialog);

    // The abort-check state (operated by the abort check).
    tagABORTSTATE& AbortState() { return *m_abort; }

private:
    std::unique_ptr<tagDESIGNENV> m_design;
    std::unique_ptr<tagABORTSTATE> m_abort;
    std::vector<tagSTROKEFONT> m_fonts;
    int m_currentFont = -1;
    STRID m_standardFont = 0;
    STRID m_dimensionFont = 0;
};

// The one environment object; created on first use, renewed by a session reset.
CEnvironment& GetEnvironment();
// The current design environment record.
tagDESIGNENV& GetDesignEnv();
// Version from the running program: 16.9.65535.0 when it has no version of its own.
tagPROGRAMVERSION GetProgramVersion();

// The user's saved display, general and view settings into the environment (the option load) and
// back (saving the settings: the design's flags, grid and film box also become the program defaults).
struct ProgramOptions;
void CopyOptionsToEnvironment(const ProgramOptions& options);
void CopyEnvironmentToOptions(ProgramOptions& options);
