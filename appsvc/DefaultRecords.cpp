#include "appsvc/DefaultRecords.h"

#include <cmath>
#include <string>

#include "appsvc/CommandSettings.h"
#include "core/Session.h"

namespace {

// A length that must not be negative: a stored negative value keeps the record's.
void Length(CSettingsSection& s, const char* key, int& field) { s.Int(key, field); }

CSettingsSection MaskSection(const char* name, CMaskBase& m)
{
    CSettingsSection s(name);
    s.Flag("Fix Errors", m.FixErrors, m.FixErrors)
        .Flag("Detect Fine Pitch", m.DetectFinePitch, m.DetectFinePitch)
        .Flag("Fine Pitch Edge To Edge", m.FinePitchEdgeToEdge, m.FinePitchEdgeToEdge)
        .Flag("Ignore Small Pads", m.IgnoreSmallPads, m.IgnoreSmallPads)
        .Flag("Ignore Select Group", m.IgnoreSelectGroup, m.IgnoreSelectGroup);
    Length(s, "Fine Pitch Spacing", m.FinePitchSpacing);
    Length(s, "Ignore Size", m.IgnoreSize);
    Length(s, "Maximum Errors", m.MaximumErrors);
    return s;
}

CSettingsSection SolderSection(CSolderMask& m)
{
    CSettingsSection s = MaskSection("Solder Mask", m);
    Length(s, "Desired Oversize", m.DesiredOversize);
    Length(s, "Minimum Oversize", m.MinimumOversize);
    Length(s, "Opening Spacing", m.OpeningSpacing);
    Length(s, "Trace Spacing", m.TraceSpacing);
    Length(s, "Alignment Tolerance", m.AlignmentTolerance);
    s.Flag("Fix By Shaving", m.FixByShaving, m.FixByShaving);
    return s;
}

CSettingsSection PasteSection(CPasteMask& m)
{
    CSettingsSection s = MaskSection("Paste Mask", m);
    Length(s, "Alignment Tolerance", m.AlignmentTolerance);
    Length(s, "Undersize Perpindicular", m.UndersizePerpindicular);
    Length(s, "Undersize Parallel", m.UndersizeParallel);
    s.Flag("Round Corners", m.RoundCorners, m.RoundCorners).Flag("Percent", m.Percent, m.Percent);
    Length(s, "Percent Value", m.PercentValue);
    Length(s, "Amount Value", m.AmountValue);
    return s;
}

// Values that are counts or lengths: a negative one read from the settings is refused.
template <class Mask>
void KeepNonNegative(Mask& loaded, const Mask& before)
{
    auto fix = [](int& v, int old) {
        if (v < 0)
            v = old;
    };
    fix(loaded.FinePitchSpacing, before.FinePitchSpacing);
    fix(loaded.IgnoreSize, before.IgnoreSize);
    fix(loaded.MaximumErrors, before.MaximumErrors);
    fix(loaded.AlignmentTolerance, before.AlignmentTolerance);
}

CSettingsSection CouponSection(tagCOUPONTEXT& t, const std::string& type)
{
    CSettingsSection s("Create Coupon");
    s.Int(type + " Char Line Width", t.LineWidth)
        .Int(type + " Char Width", t.Width)
        .Int(type + " Char Height", t.Height)
        .Thousandths(type + " Char Spacing", t.Spacing);
    return s;
}

constexpr int kDbPerInch = 2540000;

int Inch(double v) { return static_cast<int>(std::lround(v * kDbPerInch)); }

TRct<int> InchRect(double x1, double y1, double x2, double y2) { return {Inch(x1), Inch(y1), Inch(x2), Inch(y2)}; }

}  // namespace

void LoadSolderMaskSettings(CSolderMask& mask)
{
    const CSolderMask before = mask;
    SolderSection(mask).Load();
    KeepNonNegative(mask, before);
    auto fix = [](int& v, int old) {
        if (v < 0)
            v = old;
    };
    fix(mask.DesiredOversize, before.DesiredOversize);
    fix(mask.MinimumOversize, before.MinimumOversize);
    fix(mask.OpeningSpacing, before.OpeningSpacing);
    fix(mask.TraceSpacing, before.TraceSpacing);
}

void LoadPasteMaskSettings(CPasteMask& mask)
{
    const CPasteMask before = mask;
    PasteSection(mask).Load();
    KeepNonNegative(mask, before);
    auto fix = [](int& v, int old) {
        if (v < 0)
            v = old;
    };
    fix(mask.UndersizePerpindicular, before.UndersizePerpindicular);
    fix(mask.UndersizeParallel, before.UndersizeParallel);
    fix(mask.PercentValue, before.PercentValue);
    fix(mask.AmountValue, before.AmountValue);
}

bool SaveSolderMaskSettings(const CSolderMask& mask) { return SolderSection(const_cast<CSolderMask&>(mask)).Save(); }

bool SavePasteMaskSettings(const CPasteMask& mask) { return PasteSection(const_cast<CPasteMask&>(mask)).Save(); }

void LoadCouponText(tagCOUPONTEXT& text, const char* couponType)
{
    const tagCOUPONTEXT before = text;
    CouponSection(text, couponType).Load();
    if (text.LineWidth < 0 || text.Width <= 0 || text.Height <= 0 || !(text.Spacing > 0))
        text = before;
}

bool SaveCouponText(const tagCOUPONTEXT& text, const char* couponType)
{
    return CouponSection(const_cast<tagCOUPONTEXT&>(text), couponType).Save();
}

const tagFOOTPRINTPINRECORD& DefaultFootprintPin()
{
    static const tagFOOTPRINTPINRECORD pin;
    return pin;
}

const tagFOOTPRINTPINRECORD& FootprintPinAt(std::span<const tagFOOTPRINTPINRECORD> pins, long long index)
{
    if (index < 0 || index >= static_cast<long long>(pins.size()))
        return DefaultFootprintPin();
    return pins[static_cast<size_t>(index)];
}

void TestSideSettings::ResetPlates()
{
    Plates.assign(kFixturePlateCount, tag_plate_());
    Plates.front().Enabled = true;
}

void TestSideSettings::EnsureMapFile(const std::string& designPath)
{
    if (!MapFile.empty())
        return;
    std::string name =
        designPath.substr(designPath.find_last_of("/\\") == std::string::npos ? 0 : designPath.find_last_of("/\\") + 1);
    name = name.substr(0, name.find('.'));
    MapFile = name + ".mp";
}

void tagTESTPOINTSETTINGS::ResetSides()
{
    *this = tagTESTPOINTSETTINGS();
    Top.ResetPlates();
    Bottom.ResetPlates();
}

tagMIRRORSETTINGS& MirrorSettings()
{
    static CSessionValue<tagMIRRORSETTINGS> v(SessionTier::AppServices, "app.mirrorSettings");
    return *v;
}

tagDEFAULTRECORDS& DefaultRecords()
{
    static CSessionValue<tagDEFAULTRECORDS> v(SessionTier::AppServices, "app.defaultRecords");
    return *v;
}

const tagCOUPONGEOMETRY& CouponGeometry()
{
    static const tagCOUPONGEOMETRY g = [] {
        tagCOUPONGEOMETRY c;
        c.DOutline = InchRect(0, 0, 1.875, 0.55);
        c.PdOutline = InchRect(0, -0.275, 1.875, 0.275);
        c.PdUpperInset = InchRect(0.01, 0.01, 1.865, 0.265);
        c.PdLeftArea = InchRect(0, -0.2125, 0.2375, 0.2125);
        c.PdRightStrip = InchRect(1.8, -0.275, 1.875, 0.275);
        // The Z coupon: margin m, pitch p, band height h; the bands are inset by m from the outline,
        // the strips run from p/2 - 12p to 23p + (p/2 - 12p), centred on their band, h/2 high.
        const double m = 0.01, p = 0.1, h = 0.165;
        const double x1 = -1.2, x2 = 1.2, y1 = -0.275, y2 = 0.275;
        c.ZOutline = InchRect(x1, y1, x2, y2);
        c.ZLowerBand = InchRect(x1 + m, y1 + m, x2 - m, y1 + m + h);
        c.ZUpperBand = InchRect(x1 + m, y2 - m - h, x2 - m, y2 - m);
        const double sx1 = p / 2 - 12 * p, sx2 = 23 * p + (p / 2 - 12 * p);
        const double lowerMid = y1 + m + h / 2, upperMid = y2 - m - h / 2;
        c.ZLowerStrip = InchRect(sx1, lowerMid - h / 4, sx2, lowerMid + h / 4);
        c.ZUpperStrip = InchRect(sx1, upperMid - h / 4, sx2, upperMid + h / 4);
        return c;
    }();
    return g;
}
