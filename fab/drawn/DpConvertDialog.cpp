/*
 * Holds the state and rules of the drawn pad conversion dialog apart from its window, which is
 * installed through a port. The constructors turn the settings into texts and choices, the window
 * edits those, and Ok checks them and writes them back in database units. Accept does the same for
 * a dialog bound to its settings and records the outcome. The method chosen, 0, 1 or 2, decides
 * which controls are enabled and which inputs Ok checks.
 */
#include "fab/drawn/DpConvertDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "platform/Settings.h"

namespace {

class CNoDpConvertWindow final : public IDpConvertWindow {
public:
    bool Run(CDpConvertDialog&) override { return false; }
};

constinit TPort<IDpConvertWindow, CNoDpConvertWindow> dpConvertPort;

void DpcDialogWarning(const char* text) { ShowMessage(48, "Warning", text); }

std::string DpcPercent(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f%%", v);
    return text;
}

}  // namespace

IDpConvertWindow::~IDpConvertWindow() = default;
void SetDpConvertWindow(IDpConvertWindow* window) { dpConvertPort.Install(window); }
// Returns null when no window is installed, rather than the fallback object whose Run just returns
// false.
IDpConvertWindow* GetDpConvertWindow() { return dpConvertPort.IsInstalled() ? &dpConvertPort.Get() : nullptr; }

CDpConvertDialog::CDpConvertDialog(const tagDPC& s, const CApertureList& apertures, double intrinsicPercent)
    : method(s.Method), replaceRotated(s.ReplaceRotated != 0), useNets(s.UseNets != 0),
      includeIsolated(s.IncludeIsolated != 0), convertToIntrinsic((s.CustomsOnly & 1) == 0),
      m_customsOnly(s.CustomsOnly)
{
    sizeText = FormatCoord(s.PatternWidth) + " : " + FormatCoord(s.PatternHeight);
    char items[48];
    std::snprintf(items, sizeof items, " - from %d items", s.PatternCount);
    calculatedText = sizeText + items;
    dcodeText = apertures.IsDefined(s.SpecifiedDcode) ? std::to_string(s.SpecifiedDcode) : "None";
    toleranceText = FormatCoord(s.Tolerance);
    // The stored shape is fitted to the pattern's proportions. A rectangle on a pattern of 50 by
    // 50 becomes a square, while a round or square on 50 by 80 becomes a rectangle. Other shapes
    // stay.
    const bool square = s.PatternWidth == s.PatternHeight;
    shape = s.ApertureShape;
    if (shape == ApShapeRectangle && square)
        shape = ApShapeSquare;
    else if ((shape == ApShapeRound || shape == ApShapeSquare) && !square)
        shape = ApShapeRectangle;
    intrinsicText = DpcPercent(intrinsicPercent);
    // Keeps the last valid text, which LeaveIntrinsicTolerance restores after a bad entry and Ok
    // reads.
    m_lastIntrinsic = intrinsicText;
}

// Binds the settings and apertures that Accept needs; a dialog built from const settings is for
// display or for calling Ok directly.
CDpConvertDialog::CDpConvertDialog(tagDPC& s, const CApertureList& apertures, double intrinsicPercent)
    : CDpConvertDialog(static_cast<const tagDPC&>(s), apertures, intrinsicPercent)
{
    m_bound = &s;
    m_apertures = &apertures;
}

bool CDpConvertDialog::Accept()
{
    if (!m_bound || !m_apertures)
        return false;
    int intrinsic = -1;
    if (!Ok(*m_bound, *m_apertures, &intrinsic))
        return false;
    // The tolerance counts only for method 0; -1 tells that none applies.
    m_intrinsic = method == 0 ? intrinsic : -1;
    m_accepted = true;
    return true;
}

// False when the entry doesn't hold two numbers. If just the first can be read, left has already
// been changed, so use the values only on true.
bool CDpConvertDialog::StoredPosition(int& left, int& top)
{
    const std::string text = AppSettings().GetString("Settings", "DrawnPadConvertPos");
    return std::sscanf(text.c_str(), "%d %d", &left, &top) == 2;
}

void CDpConvertDialog::SavePosition(int left, int top)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d %d", left, top);
    AppSettings().PutString("Settings", "DrawnPadConvertPos", text);
}

// Null for a number outside 0 to 13, which lets a caller fill a list until the names run out.
const char* CDpConvertDialog::ShapeChoice(int shape)
{
    return shape >= 0 && shape <= 13 ? CApertureList::ShapeName(shape) : nullptr;
}

bool CDpConvertDialog::IsEnabled(int control) const
{
    switch (control) {
    case kDpcConvertIntrinsic:
        return method == 0;
    case kDpcIntrinsicTolerance:
        return method == 0 && convertToIntrinsic;
    case kDpcShape:
    case kDpcSize:
        return method == 1;
    case kDpcDcode:
    case kDpcDcodePick:
    case kDpcEditApertures:
        return method == 2;
    case kDpcIncludeIsolated:
        return useNets;
    default:
        return true;
    }
}

// The text before the percent sign is parsed, or all of it when there is none. The limit lies just
// under 0.01 so that a typed 0.01 isn't lost to floating-point rounding; 0.005 is refused and the
// previous text comes back.
bool CDpConvertDialog::LeaveIntrinsicTolerance()
{
    double v = 0;
    if (ParseNumber(intrinsicText.substr(0, intrinsicText.find('%')), v) && v > 0.0099) {
        intrinsicText = DpcPercent(v);
        m_lastIntrinsic = intrinsicText;
        return true;
    }
    DpcDialogWarning("Custom to intrinsic tolerance must be at least 0.01%.");
    intrinsicText = m_lastIntrinsic;
    return false;
}

// Everything is worked out in locals first and stored at the end, so a refused entry leaves the
// settings untouched. The locals start from the current settings, so values belonging to the other
// methods are kept.
bool CDpConvertDialog::Ok(tagDPC& s, const CApertureList& apertures, int* intrinsicOut)
{
    const bool metric = GetDesignEnv().ViewMetric != 0;
    int newX = s.NewPadSizeX, newY = s.NewPadSizeY, newShape = s.ApertureShape, dcode = s.SpecifiedDcode;
    int customsOnly = m_customsOnly;
    switch (method) {
    case 0: {
        // Values other than 0 and 1 pass through unchanged, since the check box can express just
        // those two.
        if (customsOnly == 0 || customsOnly == 1)
            customsOnly = convertToIntrinsic ? 0 : 1;
        // Uses the last valid text, not what may be half typed in the field. The result is in
        // hundredths of a percent: 1.25% gives 125.
        double v = 0;
        ParseNumber(m_lastIntrinsic.substr(0, m_lastIntrinsic.find('%')), v);
        if (intrinsicOut)
            *intrinsicOut = static_cast<int>(std::lround(v * 100.0));
        break;
    }
    case 1: {
        if (shape < 0 || shape > 14) {
            DpcDialogWarning("Bad shape.");
            return false;
        }
        double x = 0, y = 0;
        // Both numbers and the colon are required. Writing the test as !(x > 0) also refuses a
        // value that is not a number.
        if (std::sscanf(sizeText.c_str(), "%lf : %lf", &x, &y) != 2 || !(x > 0) || !(y > 0)) {
            DpcDialogWarning("Bad dcode size.");
            return false;
        }
        newShape = shape;
        newX = UserToDbUnits(x, metric);
        newY = UserToDbUnits(y, metric);
        // Checked again because a tiny positive size can become 0 in database units.
        if (newX <= 0 || newY <= 0) {
            DpcDialogWarning("Bad dcode size.");
            return false;
        }
        // Round and square have one size, so the first number wins: 50 : 60 is stored as 50 by 50.
        if (newShape == ApShapeRound || newShape == ApShapeSquare)
            newY = newX;
        if (newShape == ApShapeRectangle && newX == newY)
            newShape = ApShapeSquare;
        break;
    }
    case 2: {
        long long d = -1;
        // The range is checked before the cast, so a huge number can't wrap into a valid dcode.
        if (!ParseInteger(dcodeText, d) || d < 0 || d > kLastUserDCode || !apertures.IsDefined(static_cast<int>(d))) {
            DpcDialogWarning("Bad dcode specified.");
            return false;
        }
        dcode = static_cast<int>(d);
        break;
    }
    default:
        return false;
    }
    double tol = 0;
    ParseNumber(toleranceText, tol);
    s.Method = method;
    s.CustomsOnly = customsOnly;
    s.ApertureShape = newShape;
    s.NewPadSizeX = newX;
    s.NewPadSizeY = newY;
    s.SpecifiedDcode = dcode;
    s.ReplaceRotated = replaceRotated ? 1 : 0;
    // A negative tolerance is stored as 0.
    s.Tolerance = std::max(0, UserToDbUnits(tol, metric));
    s.UseNets = useNets ? 1 : 0;
    s.IncludeIsolated = includeIsolated ? 1 : 0;
    return true;
}
