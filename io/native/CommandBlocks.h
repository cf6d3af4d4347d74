// The command-settings blocks of the design header: plot and export settings, HPGL import, the
// aperture report, text, rotate, mirror, D-code scale, panels, layer spread, snowman and teardrop
// repair, test points, NC drill export, mill path creation, silkscreen fix and pad removal. Each
// block's keys go into the environment record's sub-records (or a program-wide record) and are
// written back from them, also for a design whose file lacked the block.
#pragma once

#include <string>

class CDesignFileContext;
class CLayerTable;
struct TestSideSettings;
struct tagHEADERSTATE;

// Key codes of these blocks lie in this range.
inline constexpr int kCommandKeyFirst = 2800;
inline constexpr int kCommandKeyLast = 3199;
inline bool IsCommandKey(int code) { return code >= kCommandKeyFirst && code <= kCommandKeyLast; }

// Key codes of the command-settings blocks.
enum CommandKey : int {
    kKeyExtensions = 2800,
    kKeyExtGerber,
    kKeyExtApLists,
    kKeyExtDrill,
    kKeyExtMill,
    kKeyExtHpgl,
    kKeyExtPostScript,
    kKeyExtTool,
    kKeyExtLaserJet,
    kKeyPlot = 2820,
    kKeyExportHpgl,  // also HPGL inside Plot
    kKeyExportPostScript,  // also PostScript inside Plot
    kKeyPlotOutFile,
    kKeyPlotMediaSize,
    kKeyPlotOffset,
    kKeyPlotScale,
    kKeyPlotPadsOnly,
    kKeyPlotMode,
    kKeyPlotRotate,
    kKeyPlotBorder,
    kKeyPlotGreyScale,
    kKeyPlotPenWidth,
    kKeyPlotPenSpeed,
    kKeyPlotIgnored,  // FlashPen, DrawPen
    kKeyPlotPens,
    kKeyPlotPensLayer,
    kKeyPlotSpread,
    kKeyPlotSpreadOffset,
    kKeyPlotSpreadLayer,
    kKeyHpglOffsets = 2850,
    kKeyHpglScale,
    kKeyMerge = 2860,
    kKeyImportHpgl,  // also HPGL inside Merge
    kKeyHpglPlotSize,
    kKeyHpglRotate,
    kKeyHpglPens,
    kKeyHpglPenSizes,
    kKeyHpglPen1 = 2870,  // "1" to "8" of Pens
    kKeyHpglPenSize1 = 2880,  // "1" to "8" of PenSizes
    kKeyApReport = 2890,
    kKeyApRepFile,
    kKeyApLayer,
    kKeyApSortBy,
    kKeyText = 2900,
    kKeyTextHeight,
    kKeyTextWidth,
    kKeyTextRotate,
    kKeyTextSlant,
    kKeyTextMirror,
    kKeyTextFilename,
    kKeyTextLineSpace,
    kKeyTextCharSpace,
    kKeyRotate = 2910,
    kKeyRotateDegrees,
    kKeyRotatePivot,
    kKeyMirror = 2915,
    kKeyMirrorDirection,
    kKeyMirrorPivot,
    kKeyDcodeScale = 2920,
    kKeyDscaleFixed,
    kKeyDscaleScale,
    kKeyPanelize = 2930,
    kKeyPanel,
    kKeyPanelLayerSet,
    kKeyPanelRows,
    kKeyPanelCols,
    kKeyPanelTabSize,
    kKeyPanelImageSpacing,
    kKeyPanelVentBorder,
    kKeyPanelVentSpacing,
    kKeyPanelVentDcode,
    kKeyPanelVentLayer,
    kKeyPanelAutoPanel,
    kKeyPanelAutoVent,
    kKeyPanelVirtual,
    kKeySpread = 2950,
    kKeySpreadRows,
    kKeySpreadCols,
    kKeySpreadTabSize,
    kKeySpreadLayer,
    kKeySpreadAuto,
    kKeySpreadSortType,
    kKeyDavazi = 2960,
    kKeyDavaziRepFile,
    kKeyDavaziPad2Pad,
    kKeyDavaziPad2Trace,
    kKeyDavaziOffset,
    kKeyDavaziMinPercent,
    kKeyDavaziMaxPercent,
    kKeyDavaziFromLayer,
    kKeyDavaziToLayer,
    kKeyDavaziDcode,
    kKeyDavaziWindowMode,
    kKeyTeardrop = 2980,
    kKeyTeardropRepFile,
    kKeyTeardropPad2Trace,
    kKeyTeardropTrace2Trace,
    kKeyTeardropHostOffset,
    kKeyTeardropTeeLength,
    kKeyTeardropTeeWidth,
    kKeyTeardropLayer,
    kKeyTeardropDcode,
    kKeyTeardropDelete,
    kKeyTeardropWindowMode,
    kKeyTestPoints = 3000,
    kKeyTpGridSize,
    kKeyTpPoints,
    kKeyTpDblSided,
    kKeyTpSingleSided,
    kKeyTpIsolated,
    kKeyTpThruBarrel,
    kKeyTpOffsetForDrill,
    kKeyTpFlyingProbe,
    kKeyTp356A,
    kKeyTpNetFile,
    kKeyTpSourceLayer,
    kKeyTpProbeMap,
    kKeyTestSideInfo,
    kKeyTsMapFile,
    kKeyTsActive,
    kKeyTsLayer,
    kKeyTsUseSolder,
    kKeyTsProbeSpacing,
    kKeyTsEdgeSpacing,
    kKeyTsMaxFlash,
    kKeyTsWindowMode,
    kKeyTsStaggerDir,
    kKeyTsUseMiddle,
    kKeyPlateInfo,
    kKeyPlateFxFile,
    kKeyPlateDist,
    kKeyPlateThick,
    kKeyPlateEnabled,
    kKeyDrill = 3040,
    kKeyDrillOutFile,
    kKeyDrillRepFile,
    kKeyDrillLayerKey,
    kKeyDrillWindowMode,
    kKeyDrillPreDrill,
    kKeyDrillNextFirst,
    kKeyDrillNextLast,
    kKeyDrillIgnored,  // Swath, Sort, MergeLayer, PreMergeLayer, PostMergeLayer
    kKeyFixSs = 3060,
    kKeyFixSsPadLayer,
    kKeyFixSsSilkLayer,
    kKeyFixSsSpacing,
    kKeyFixSsWindowMode,
    kKeyMill = 3070,
    kKeyMillOutFile,
    kKeyMillToolFile,
    kKeyMillLayer,
    kKeyMillTool,
    kKeyMillMode,
    kKeyMillAuto,
    kKeyMillCompensate,
    kKeyMillConvArcs,
    kKeyMillSkipSlots,
    kKeyMillDblPath,
    kKeyMillPlungeLength,
    kKeyMillOverShoot,
    kKeyMillPlungeAngle,
    kKeyMillIgnored,  // TabSize, PlungeLine, Priority, Critical, Int, Clamp, Norm, Low, Plunge, Retract, CurTab
    kKeyMillTab,
    kKeyMillPaths,
    kKeyMillPath,
    kKeyPadRemoval = 3110,
    kKeyPadRemovalWindowMode,
    kKeyPadRemovalLayer,
    kKeyPadRemovalDcode,
};

// One key of these blocks: 1 (every key goes on; a value that does not parse changes nothing).
int ApplyCommandKey(CDesignFileContext& ctx, tagHEADERSTATE& state, int code, std::string& value);

// The Tab and Path keys of the Mill block, which a design block or a merged design reads too: the
// tab into the table given, the path into the context's rout records. True when the code is one
// of them.
bool ApplyMillBlockKey(CDesignFileContext& ctx, int code, const std::string& value, CLayerTable& target);

// The blocks written between the layer sets and the kept analysis and hole-chart text, and those
// written after it.
void WriteCommandBlocksBefore(CDesignFileContext& ctx, std::string& out);
void WriteCommandBlocksAfter(CDesignFileContext& ctx, std::string& out);
// One TestSideInfo block; an empty map file name first gets its default from the design's name.
void WriteTestSideInfo(std::string& out, TestSideSettings& side, const std::string& designPath);

// Longest text a command-settings file name keeps (a 260-byte field).
inline constexpr std::size_t kCommandFileNameMax = 259;
