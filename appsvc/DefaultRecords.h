// Settings records that tools keep for the whole run, built with fixed values before the first
// window opens and changed by their dialogs, macro commands and settings loaders; and the fixed
// geometry of the generated test coupons. Lengths are database units.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/TRct.h"
#include "core/Transform.h"

// ---- Mask checks ("Solder Mask", "Paste Mask") ------------------------------------------------

struct CMaskBase {
    bool FixErrors = true;
    bool DetectFinePitch = true;
    bool FinePitchEdgeToEdge = false;
    bool IgnoreSmallPads = true;
    bool IgnoreSelectGroup = false;
    int FinePitchSpacing = 50800;  // 0.020 in
    int IgnoreSize = 63500;  // 0.025 in
    int MaximumErrors = 1000;
};

struct CSolderMask : CMaskBase {
    int DesiredOversize = 20320;  // 0.008 in
    int MinimumOversize = 10160;
    int OpeningSpacing = 10160;
    int TraceSpacing = 5080;
    int AlignmentTolerance = 2540;
    bool FixByShaving = false;
};

// The paste mask settings of the run. The mask switches and sizes start at 0 here (the solder
// mask's start elsewhere); undersize, sides, thru-hole drill layer, the conversion switch and the
// mode are kept for the run only, never stored.
struct CPasteMask : CMaskBase {
    CPasteMask()
    {
        FixErrors = false;
        DetectFinePitch = false;
        IgnoreSmallPads = false;
        FinePitchSpacing = 0;
        IgnoreSize = 0;
    }
    bool Generate = false;
    bool ConvertDrawnMask = false;
    bool Top = true;
    bool Bottom = true;
    int Undersize = 15240;  // 0.006 in, the total over both sides
    int ThruDrillLayer = -1;  // 0-based NC layer, -1 none
    int AlignmentTolerance = 2540;
    int UndersizePerpindicular = 15240;  // 0.006 in
    int UndersizeParallel = 7620;  // 0.003 in
    bool RoundCorners = false;
    bool Percent = true;
    int PercentValue = 10;
    int AmountValue = 12700;  // 0.005 in
};

// Reads every value of its section, the record's value as default; a count or length below zero is
// refused (the record keeps its value).
void LoadSolderMaskSettings(CSolderMask& mask);
void LoadPasteMaskSettings(CPasteMask& mask);
bool SaveSolderMaskSettings(const CSolderMask& mask);
bool SavePasteMaskSettings(const CPasteMask& mask);

// ---- Coupon label text ------------------------------------------------------------------------

struct tagCOUPONTEXT {
    int LineWidth = 12700;  // 0.005 in
    int Width = 76200;  // 0.03 in
    int Height = 127000;  // 0.05 in
    double Spacing = 1.25;
};
// Section "Create Coupon", entries "<type> Char Line Width", "... Char Width", "... Char Height" and
// "... Char Spacing" (thousandths), with the type "Z Coupon" or "Propagated D Coupon".
void LoadCouponText(tagCOUPONTEXT& text, const char* couponType);
bool SaveCouponText(const tagCOUPONTEXT& text, const char* couponType);

// ---- Test points --------------------------------------------------------------------------------

// One plate of the test fixture: its file (at most kFixturePlateNameMax characters, empty for
// none), distance and thickness in inches (-1: not set), and whether it is used.
constexpr int kFixturePlateCount = 7;
constexpr std::size_t kFixturePlateNameMax = 259;
struct tag_plate_ {
    std::string FileName;
    double Distance = 0.0;
    double Thickness = 0.0;
    bool Enabled = false;
};

constexpr std::uint32_t kTestSideWindow = 0x1;
constexpr std::uint32_t kTestSideStaggerLU = 0x2;
constexpr std::uint32_t kTestSideStaggerRD = 0x4;
constexpr std::uint32_t kTestSideUseMiddle = 0x8;
// The settings of one side of the test fixture.
struct TestSideSettings {
    explicit TestSideSettings(int side = 0) : Side(side) {}
    int Side = 0;  // 1 top, 0 bottom
    bool Active = true;
    bool UseSolderMask = false;
    bool Spare = false;
    int ProbeSpacing = 116840;  // 0.046 in
    int EdgeSpacing = 15240;  // 0.006 in
    int MaxFlash = 127000;  // 0.05 in
    std::uint32_t Options = kTestSideWindow | kTestSideStaggerLU;
    std::string MapFile;
    std::vector<tag_plate_> Plates;
    int GetTargetLayer() const { return m_targetLayer; }
    void SetTargetLayer(int layer) { m_targetLayer = layer < -1 ? -1 : layer; }
    // The plates deleted and the fixture's number of empty ones made, the first enabled.
    void ResetPlates();
    // "<design name without folder, cut at its first point>.mp" when the name is empty.
    void EnsureMapFile(const std::string& designPath);

private:
    int m_targetLayer = -1;  // none
};

constexpr std::uint32_t kTestPointEnds = 0x1;
constexpr std::uint32_t kTestPointExcludeIsolated = 0x4;
constexpr std::uint32_t kTestPointByFlash = 0x8;  // Add Test Points' method; not saved
constexpr std::uint32_t kTestPointDoubleSided = 0x10;
constexpr std::uint32_t kTestPointThroughBarrel = 0x20;
constexpr std::uint32_t kTestPointDrillOffset = 0x40;
// The test-point settings of the design: both sides, the options and the D-code probe map.
struct tagTESTPOINTSETTINGS {
    TestSideSettings Top{1};
    TestSideSettings Bottom{0};
    int Layer = -1;  // none
    int GridSize = 254000;  // 0.1 in
    std::uint32_t Options = kTestPointEnds | kTestPointExcludeIsolated;
    bool FlyingProbe = true;
    bool Ipc356A = false;
    bool Present = false;  // a generation or an import left test points
    std::string NetlistFile;
    std::map<int, int> ProbeMap;  // D-code -> probe
    // An insert keeps the probe of a D-code already mapped.
    void AddProbe(int dcode, int probe) { ProbeMap.emplace(dcode, probe); }
    // Settings and both sides back to their defaults, each side with its plates; no probe map.
    void ResetSides();
};
using TestPointSettings = tagTESTPOINTSETTINGS;

// ---- Mirror ----------------------------------------------------------------------------------

// The Mirror command's direction (1 horizontal, 2 vertical) and pivot (1 interactive, 0 centre).
struct tagMIRRORSETTINGS {
    int Direction = 1;
    int Pivot = 0;
    // "Mirror D-Codes": flashes take mirrored apertures; not kept with the design.
    int MirrorDcodes = 1;
};
// A session value, kept with the design in its Mirror block.
tagMIRRORSETTINGS& MirrorSettings();

// ---- Footprint pins ---------------------------------------------------------------------------

// The footprint library's pin record (parts/ draws from a pin of its own, tagFOOTPRINTPIN: one
// name for two layouts broke the one-definition rule in the program that links both).
struct tagFOOTPRINTPINRECORD {
    CTransform Placement;
    int Index = -1;
    int Index2 = -1;
    std::string Name;
    std::string Text;
};
// The one default pin: identity placement, both indices -1, no texts. Callers skip a pin whose
// index is -1.
const tagFOOTPRINTPINRECORD& DefaultFootprintPin();
// The pin at the index, or the default pin for any index outside the pins.
const tagFOOTPRINTPINRECORD& FootprintPinAt(std::span<const tagFOOTPRINTPINRECORD> pins, long long index);

// ---- The records of the run -------------------------------------------------------------------

struct tagDEFAULTRECORDS {
    CSolderMask SolderMask;
    CPasteMask PasteMask;
    tagCOUPONTEXT ZCouponText;
    tagCOUPONTEXT PropagatedDCouponText;
    tagTESTPOINTSETTINGS TestPoints;
};
// A session value: the start-up values again after a reset.
tagDEFAULTRECORDS& DefaultRecords();

// ---- Fixed coupon geometry ----------------------------------------------------------------------

struct tagCOUPONGEOMETRY {
    TRct<int> DOutline;
    TRct<int> PdOutline, PdUpperInset, PdLeftArea, PdRightStrip;
    TRct<int> ZOutline, ZLowerBand, ZUpperBand, ZLowerStrip, ZUpperStrip;
};
const tagCOUPONGEOMETRY& CouponGeometry();
