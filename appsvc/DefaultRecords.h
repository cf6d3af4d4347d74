// Settings records that tools keep for the whole run, built with fixed values before the first
// window opens and changed by their dialogs, macro commands and settings loaders; and the fixed
// geometry of the generated test coupons. Lengths are database units.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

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

struct CPasteMask : CMaskBase {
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

struct tagTPSIDE {
    int Side = 0;  // 1 top, 0 bottom
};
constexpr std::uint32_t kTestPointEnds = 0x1;
constexpr std::uint32_t kTestPointExcludeIsolated = 0x4;
constexpr std::uint32_t kTestPointDoubleSided = 0x10;
constexpr std::uint32_t kTestPointThroughBarrel = 0x20;
constexpr std::uint32_t kTestPointDrillOffset = 0x40;
struct tagTESTPOINTSETTINGS {
    tagTPSIDE Top{1};
    tagTPSIDE Bottom{0};
    int Layer = -1;  // none
    int GridSize = 254000;  // 0.1 in
    std::uint32_t Options = kTestPointEnds | kTestPointExcludeIsolated;
    std::string NetlistFile;
};

// ---- Footprint pins ---------------------------------------------------------------------------

struct tagFOOTPRINTPIN {
    CTransform Placement;
    int Index = -1;
    int Index2 = -1;
    std::string Name;
    std::string Text;
};
// The one default pin: identity placement, both indices -1, no texts. Callers skip a pin whose
// index is -1.
const tagFOOTPRINTPIN& DefaultFootprintPin();
// The pin at the index, or the default pin for any index outside the pins.
const tagFOOTPRINTPIN& FootprintPinAt(std::span<const tagFOOTPRINTPIN> pins, long long index);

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
