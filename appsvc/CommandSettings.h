// The command settings: the sections of the settings file in which many commands remember the
// choices of their last run (polygon fill, DXF exchange, NC optimisation and milling, netlist,
// page set-up, part display, test probes ...), with their keys, kinds, defaults and the few
// conversions between the stored and the in-memory form.
//
// Most values go to the design environment record (the settings sub-records of appsvc/Env.h); the
// records of subsystems that keep none of their own yet are the program-wide ones below. The four
// file-format sections belong to the format descriptor (io/gerber/FileFormat.h) and are read and
// written there.
//
// Stored values are untrusted: every text is cut to its field, every number is read without the
// locale, and a value that cannot be read keeps the record's value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appsvc/Options.h"
#include "appsvc/ProbeTable.h"

struct tagDESIGNENV;
struct tagNC_INFO;
struct tagIPCEXPORTSETTINGS;

// ---- One section bound to record fields ------------------------------------------------------

// A key without an explicit default reads as the field's value at load time.
class CSettingsSection {
public:
    explicit CSettingsSection(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }

    CSettingsSection& Int(std::string key, int& field);
    CSettingsSection& Int(std::string key, int& field, int def);
    CSettingsSection& Short(std::string key, std::int16_t& field);
    CSettingsSection& Flag(std::string key, bool& field, bool def);
    // A text cut to maxLength characters.
    CSettingsSection& Text(std::string key, std::string& field, std::size_t maxLength);
    CSettingsSection& Text(std::string key, std::string& field, std::size_t maxLength, std::string def);
    // A real stored as text and written in printf form "%f" or "%g" (any other: "%f").
    CSettingsSection& Real(std::string key, double& field, const char* format);
    CSettingsSection& Real(std::string key, double& field, const char* format, double def);
    // A real stored as an integer of thousandths (written truncated).
    CSettingsSection& Thousandths(std::string key, double& field);
    // A 0/1 integer that is one bit of a word.
    CSettingsSection& Bit(std::string key, std::uint32_t& word, std::uint32_t bit, bool def);
    // "Yes"/"No" for one bit of a word: a yes sets the bit, anything else leaves it.
    CSettingsSection& YesNoBit(std::string key, std::uint32_t& word, std::uint32_t bit);
    // A text compared whole and with case against the choices; any other text gives `other`,
    // which is written as otherText.
    CSettingsSection& Choice(std::string key, int& field, std::vector<std::pair<std::string, int>> choices, int other,
                             std::string otherText, std::string def);
    // The key is read but not written by Save.
    CSettingsSection& LoadOnly();

    void Load() const;
    // False when a value could not be written.
    bool Save() const;

private:
    struct Key {
        std::string name;
        std::function<void()> load;
        std::function<bool()> save;
        bool saved = true;
    };
    CSettingsSection& Add(std::string key, std::function<void()> load, std::function<bool()> save);

    std::string m_name;
    std::vector<Key> m_keys;
};

// "%f" (six decimals) or "%g" of a real, without the locale.
std::string FormatSettingReal(double value, const char* format);

// ---- Records of the sections whose subsystems keep none yet -----------------------------------

// Lloyd Doyle AOT netlist export settings (section "Lloyd Doyle AOT").
struct tagAOTEXPORT {
    std::string DestinationFolder;
    bool Basic = true;  // "Basic" output; clear: "Advanced"
    std::vector<int> OutputLayers;
    std::vector<int> DrilledLayers;
    int ToolHoleX = -1;  // -1: not given
    int ToolHoleY = -1;
    int MinimumTrackWidth = -1;
    int MinimumTrackSpacing = -1;
    bool CheckSum = false;
    int MachineSeries = 6;  // 3-6 for the series 3000-6000; the dialog's list position is this minus 3
    int CameraResolution = 1000;  // hundredths of a micron
    bool WindowMode = false;
};

// Page set-up word bits ("Page Setup", stored as "Yes"/"No").
constexpr std::uint32_t kPageColor = 0x1;
constexpr std::uint32_t kPageSketch = 0x2;
constexpr std::uint32_t kPageOverlay = 0x4;
constexpr std::uint32_t kPageWindow = 0x8;
constexpr std::uint32_t kPageScreen = 0x10;
constexpr std::uint32_t kPageFitToPage = 0x20;
constexpr std::uint32_t kPageBackGround = 0x40;
constexpr std::uint32_t kPageBatch = 0x80;
constexpr std::uint32_t kPageCenter = 0x100;

struct tagPAGESETUP {
    std::uint32_t Flags = 0;
    std::uint32_t Border = 0;  // bit 0: "Border" is "Yes"
    std::string BorderText = "$DESIGN, $LAYERNAME, $TIME, $DATE, $PROG";
    int Overlap = 0;
};

// The part display: one row per element, in the order the section lists them.
struct tagPARTELEMENT {
    std::string Name;  // "Top Pad" ...
    std::string ColorName;  // the palette name of its default colour
    bool SeparatePasteMask = false;  // the pads keep paste and mask colours of their own
    int Display = 1;
    int Source = 0;
    int CustomColor = 0;
    int PasteColor = 0;
    int MaskColor = 0;
};
constexpr int kPartElements = 13;
struct tagPARTSETTINGS {
    tagPARTSETTINGS();
    std::array<tagPARTELEMENT, kPartElements> Elements;
    int ShowNoPopulateParts = 0;
    int SolidFillNonPopulateOutlines = 0;
    int ShowPinsOutline = 0;
    int ShowUnassociatedPins = 0;
};

// Netlist options word bits of the "Netlist" section.
constexpr std::uint32_t kNetlistIgnoreSelectGroup = 0x4;
constexpr std::uint32_t kNetlistSinglePointNets = 0x4000;
constexpr std::uint32_t kNetlistPreserveNames = 0x8000;
constexpr std::uint32_t kNetlistPreserveTypes = 0x10000;

// Drawn pad conversion settings ("Drawn Pad Conversion").
struct tagDRAWNPADCONVERSION {
    int Tolerance = 0;
    int Convert90 = 0;
    int ReplaceMethod = 0;
    int CustomsOnly = 0;
    int PadShape = 0;
    int UseNets = 0;
    int IncludeUndefinedNets = 0;
    double PercentTolerance = 0.0;
};

// Netlist compare settings ("NLC").
struct tagNLCSETTINGS {
    bool Opens = true, Shorts = true, NoCopper = true, NoExternalNets = true, PadSizeDifference = true;
    bool AssignNetNames = true, AssignUserData = true, AddTestPoints = false, Use099 = true;
    int TopLayer = -1;  // -1: none
    int BottomLayer = -1;
};

// Dimensioning settings ("Dimensioning").
struct tagDIMENSIONSETTINGS {
    int DecimalDigits = 0, Orientation = 0, Type = 0, ArrowsInside = 0, TextBoxed = 0, TextLocation = 0;
    int TextToDimensionLineGap = 0, DatumArrowShape = 0, MeasureArrowShape = 0, ExtensionLineGap = 0;
    int ExtensionLineEndLength = 0, BaselineDimensionOffset = 0, ExtensionLineWidth = 0, DimensionLineWidth = 0;
    std::string ImperialUnits, MetricUnits;
};

// DXF exchange settings ("DXF").
struct tagDXFSETTINGS {
    std::string ImportInputFile, ImportReportFile, ImportFontDirectory, ExportOutputFile, ExportReportFile;
    double ImportScaleFactor = 1.0, ImportLineWidth = 0.01, ImportTextWidth = 0.01, ImportCircleToApLimit = 0.5;
    double ImportPolylinesAsDraws = -1.0, ExportVectorFillSize = 0.005;
    double ImportSmoothMinimumDifference = 0.0, ImportSmoothMaximumDifference = 0.0;  // thousandths stored
    int ImportReplaceMergeLayers = 0, ImportPlaceOrigin = 0, ImportColorLayerMapping = 0, ImportCreateApertures = 0;
    int ImportIncludeLayer0 = 0, ImportFillPolygons = 0, ImportMetricMode = 0, ImportFirstSequentialLayer = 0;
    int ImportSmoothPolys = 0, ImportSmoothPolylineTolerance = 0, ImportSmoothSegArcMinPts = 0;
    int ImportSmoothSegArcTolerance = 0, ImportSmoothFilletRadius = 0;
    int ExportMetricMode = 0, ExportBatchMode = 0, ExportOutputEndcaps = 0, ExportOutputCustomEndcaps = 0;
    int ExportRoundsAsCircles = 0, ExportVisibleLayers = 0, ExportPolygonOutputMode = 0;
};

// The aperture-list converter's choice ("Aperture Converter").
struct tagAPCONVERTERCHOICE {
    std::string Folder;
    std::string ApertureFile;
    int Converter = 0;
};

// The program-wide records of the command settings (a session value: back at the built-in values
// after a session reset).
struct tagCOMMANDSETTINGS {
    tagAPCONVERTERCHOICE ApConverter;
    tagDXFSETTINGS Dxf;
    std::uint32_t NetlistOptions = kNetlistSinglePointNets;
    int NetlistDrillLayer = -1;
    tagDRAWNPADCONVERSION DrawnPads;
    tagAOTEXPORT Aot;
    tagDIMENSIONSETTINGS Dimensioning;
    tagPARTSETTINGS Parts;
    tagPAGESETUP PageSetup;
    CProbeTable Probes;
    tagNLCSETTINGS NetlistCompare;
};
tagCOMMANDSETTINGS& CommandSettingsRecords();
// Writes the "Page Setup" section from the record now (Page Setup's Set As Default).
bool SavePageSetupSection();

// ---- Loading and saving ------------------------------------------------------------------------

// The sections of the option load, in its order, into the design record and the records above.
void LoadCommandSettings(tagDESIGNENV& design);
// The sections of the end-of-run save.
bool SaveCommandSettings(const tagDESIGNENV& design);
// The "Drill" section alone (the NC optimiser's dialog writes it when accepted).
bool SaveDrillSettings(const tagNC_INFO& settings);
// A new design takes the user's NC, drawn-pad, netlist-compare and mill settings again.
void ReloadCommandSettings(tagDESIGNENV& design);

// Sections read and written by their own dialogs.
void LoadNetlistCompareSettings(tagNLCSETTINGS& settings);
bool SaveNetlistCompareSettings(const tagNLCSETTINGS& settings);
// The netlist dialog writes its four flags when it is accepted.
bool SaveNetlistFlags(std::uint32_t options);
void LoadIpcExportSettings(tagIPCEXPORTSETTINGS& settings, bool testPoint);
bool SaveIpcExportSettings(const tagIPCEXPORTSETTINGS& settings, bool testPoint);

// The probe table entries "%d %d %d" (diameter, maximum deflection, length): false and the entry
// unchanged for a text that is not three integers.
bool ReadProbeEntry(std::string_view text, tagPROBEENTRY& entry);
std::string WriteProbeEntry(const tagPROBEENTRY& entry);

// The ICommandSettings provider the composition root installs (appsvc/ServicePorts.h).
class ICommandSettings;
ICommandSettings& ProgramCommandSettings();
