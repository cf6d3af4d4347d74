/*
 * Carries the polygon settings of a tagAP_POUR into the texts and flags of two dialogs and back
 * again. CAddPolygonDlg formats the settings when it is built, its Leave methods tidy single
 * fields, and its OnOK tidies them all, checks the D-codes the chosen pattern uses and writes the
 * settings last. CRasterToVectorDialog holds such a dialog as its fill member, runs that OnOK on a
 * copy and takes over only the settings it offers itself. Lengths pass between text and database
 * units by way of the view's metric setting.
 */
#include "commands/add/AddPolygonDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"

namespace {

bool PolyDlgMetric() { return GetDesignEnv().ViewMetric != 0; }

std::string PolyDlgInt(int v) { return std::to_string(v); }

std::string PolyDlgAngle(double a)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", a);
    return text;
}

bool PolyDlgParseInt(const std::string& text, int& out)
{
    long long v = 0;
    // Parsed as a long long first, so a number too large for an int is refused and not cut down.
    // The output is left untouched on failure.
    if (!ParseInteger(text, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

int PolyDlgLength(const std::string& text)
{
    double v = 0;
    // Text that is no finite number counts as a length of 0.
    if (!ParseNumber(text, v) || !std::isfinite(v))
        return 0;
    return UserToDbUnits(v, PolyDlgMetric());
}

bool PolyDlgValidLayer(int n)
{
    const CLayerTable* table = GetLayerTable();
    return table && table->IsValidLayer(n, true);
}

const CApertureList* PolyDlgApertures()
{
    const CLayerTable* table = GetLayerTable();
    const CApertureList* list = table ? table->GetApertureList() : nullptr;
    // The layer table's own list comes first; the design's list serves when there is no table or
    // it has none.
    return list ? list : GetDesignApertureList();
}

int PolyDlgDcode(const std::string& text)
{
    int d = 0;
    // Falls back to the current D-code without testing that it is defined, which PolyDlgValidate
    // does where it matters.
    return PolyDlgParseInt(text, d) ? d : GetDesignEnv().CurrentDcode;
}

// The larger and the smaller of the aperture's two sizes.
int PolyDlgLarger(int dcode)
{
    const CAperture* ap = PolyDlgApertures() ? PolyDlgApertures()->GetAt(dcode) : nullptr;
    // A missing aperture counts as size 0, so the size comparisons in OnOK need no null test.
    return ap ? std::max(ap->GetWidth(), ap->GetHeight()) : 0;
}
int PolyDlgSmaller(int dcode)
{
    const CAperture* ap = PolyDlgApertures() ? PolyDlgApertures()->GetAt(dcode) : nullptr;
    return ap ? std::min(ap->GetWidth(), ap->GetHeight()) : 0;
}

// "%s" names the D-code's role; false with the error box.
bool PolyDlgValidate(int dcode, const char* name, const char* caption)
{
    const CApertureList* list = PolyDlgApertures();
    const char* format = nullptr;
    // The order matters: only a D-code known to be defined is looked up with GetAt and
    // dereferenced.
    if (!list || !list->IsShapeDefined(dcode))
        format = "The %s DCode is not valid, it must be a defined DCode!";
    else if (list->GetAt(dcode)->GetWidth() <= 0 || list->GetAt(dcode)->GetHeight() <= 0)
        format = "The %s DCode is not valid, it must have a size!";
    if (!format)
        return true;
    char text[160];
    std::snprintf(text, sizeof text, format, name);
    ShowMessage(MsgOk | MsgIconError, caption, text);
    return false;
}

// True unless the warning is answered with Cancel.
bool PolyDlgSizeWarning(const char* format, int border, int other)
{
    char text[200];
    std::snprintf(text, sizeof text, format, border, other);
    return ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", text) != IdCancel;
}

}  // namespace

// Stored values outside the known choices are brought to a valid one, so a pattern of 7 becomes 0
// and a fill method of 5 becomes 1. The absolute flag is read from the first hatch line alone, and
// OnOK writes it to all three.
CAddPolygonDlg::CAddPolygonDlg(const tagAP_POUR& s)
    : borderSource(s.BorderSource == 1), fillMethod(s.FillMethod == 0 ? 0 : 1), fillType(s.FillType == 1),
      pattern(s.VectorPattern >= 0 && s.VectorPattern <= 3 ? s.VectorPattern : 0), fillStyle(s.FillStyle == 1),
      smooth(s.Smooth), hatchAbsolute(s.Hatch[0].Absolute), centreToCentre(s.CentreToCentre),
      rowStagger(s.RowStagger), m_destLayer(s.DestLayer)
{
    // The stored layer may not be valid in this design, in which case the active layer takes its
    // place.
    if (m_destLayer != -1 && !PolyDlgValidLayer(m_destLayer))
        m_destLayer = GetDesignEnv().ActiveLayer;
    // Layers are counted from 0 inside and from 1 on screen: index 4 shows as "5".
    destLayerText = m_destLayer == -1 ? "Same" : PolyDlgInt(m_destLayer + 1);
    drawClearanceText = FormatCoord(s.DrawClearance);
    flashClearanceText = FormatCoord(s.FlashClearance);
    minimumSizeText = FormatCoord(s.MinimumSize);
    borderDcodeText = PolyDlgInt(s.BorderDcode);
    fillDcodeText = PolyDlgInt(s.FillDcode);
    dotDcodeText = PolyDlgInt(s.DotDcode);
    for (int i = 0; i < 3; ++i) {
        // A stored D-code of -1 marks a hatch line as off. Its field then shows the current
        // D-code, so switching the line on starts from a real number.
        hatchUsed[i] = s.Hatch[i].Dcode != -1;
        hatchDcodeText[i] = PolyDlgInt(hatchUsed[i] ? s.Hatch[i].Dcode : GetDesignEnv().CurrentDcode);
        hatchStepText[i] = FormatCoord(s.Hatch[i].Step);
        hatchAngleText[i] = PolyDlgAngle(s.Hatch[i].Angle);
    }
    rowSpacingText = FormatCoord(s.RowSpacing);
    columnSpacingText = FormatCoord(s.ColumnSpacing);
    offsetRow1Text = FormatCoord(s.OffsetRow1);
    offsetRow2Text = FormatCoord(s.OffsetRow2);
}

CAddPolygonDlg::Enabling CAddPolygonDlg::GetEnabling() const
{
    Enabling e;
    const bool vector = fillType == 1;
    e.patterns = vector;
    e.clearances = fillMethod == 1;
    e.minimumSize = !vector;
    e.borderDcode = vector && pattern != 3;
    e.hatchGroupShown = pattern != 3;
    // Pattern, hatch and dot fields matter to a vector fill only, so their flags stay at their
    // defaults otherwise.
    if (!vector)
        return e;
    if (pattern == 1) {
        e.fill = true;
    } else if (pattern == 2) {
        e.hatch = true;
        // Hatch lines are enabled one by one, by their own check boxes.
        e.hatchLine = hatchUsed;
    } else if (pattern == 3) {
        e.dots = true;
        e.rowOffsets = rowStagger;
    }
    return e;
}

void CAddPolygonDlg::ChooseFillType(int type)
{
    fillType = type == 1;
    // Leaving the vector type resets the pattern, so a dotted pattern cannot keep the border and
    // hatch fields hidden, and a return to vector starts at pattern 1.
    if (!fillType)
        pattern = 1;
}

void CAddPolygonDlg::LeaveDcode(std::string& text) const
{
    int d = 0;
    // Only text that is no number is replaced. A number without a defined aperture stays and is
    // reported by OnOK.
    if (!PolyDlgParseInt(text, d))
        text = PolyDlgInt(GetDesignEnv().CurrentDcode);
}

void CAddPolygonDlg::LeaveDestLayer()
{
    int n = 0;
    // Empty text, "Same" and 0 all mean the active layer and are stored as -1.
    if (destLayerText.empty() || destLayerText == "Same" || (PolyDlgParseInt(destLayerText, n) && n == 0)) {
        m_destLayer = -1;
        destLayerText = "Same";
        return;
    }
    // The typed "5" is tested and stored as layer index 4. A number with no valid layer turns into
    // the active layer's, and the text is rewritten to show it.
    if (PolyDlgParseInt(destLayerText, n) && PolyDlgValidLayer(n - 1)) {
        m_destLayer = n - 1;
    } else {
        m_destLayer = GetDesignEnv().ActiveLayer;
    }
    destLayerText = PolyDlgInt(m_destLayer + 1);
}

void CAddPolygonDlg::LeaveLength(std::string& text, int defaultValue)
{
    double v = 0;
    const bool number = ParseNumber(text, v) && std::isfinite(v);
    int db = number ? UserToDbUnits(v, PolyDlgMetric()) : defaultValue;
    // Negative lengths are replaced by the default, not by their absolute value.
    if (db < 0)
        db = defaultValue;
    text = FormatCoord(db);
}

void CAddPolygonDlg::LeaveAngle(std::string& text)
{
    double v = 0;
    if (!ParseNumber(text, v) || !std::isfinite(v))
        v = 0;
    // A line at some angle is parallel to the one turned by 180 degrees, so the half circle is
    // enough. For -30 the remainder is -30, then 330, and finally 150; 540 goes to 180 and then to
    // 0.
    v = std::fmod(v, 360.0);
    if (v < 0)
        v += 360.0;
    if (v >= 180.0)
        v -= 180.0;
    text = PolyDlgAngle(v);
}

void CAddPolygonDlg::LeaveAll()
{
    // Repeats the tidying for each field, so OnOK reads normal text even from a field that was
    // never left.
    LeaveDestLayer();
    for (std::string* d : {&borderDcodeText, &fillDcodeText, &dotDcodeText, &hatchDcodeText[0], &hatchDcodeText[1],
                           &hatchDcodeText[2]})
        LeaveDcode(*d);
    // Clearances may be 0, so that is their default. The minimum size and the steps, spacings and
    // offsets get a positive one.
    LeaveLength(drawClearanceText, 0);
    LeaveLength(flashClearanceText, 0);
    LeaveLength(minimumSizeText, envlen::k0_004in);
    for (std::string* t : {&hatchStepText[0], &hatchStepText[1], &hatchStepText[2], &rowSpacingText,
                           &columnSpacingText, &offsetRow1Text, &offsetRow2Text})
        LeaveLength(*t, envlen::k0_02in);
    for (std::string& a : hatchAngleText)
        LeaveAngle(a);
}

bool CAddPolygonDlg::OnOK(tagAP_POUR& s)
{
    LeaveAll();
    // Read only after LeaveAll has put a number into each D-code field.
    const int border = PolyDlgDcode(borderDcodeText), fill = PolyDlgDcode(fillDcodeText), dot = PolyDlgDcode(dotDcodeText);
    std::array<int, 3> hatch{};
    for (int i = 0; i < 3; ++i)
        hatch[i] = PolyDlgDcode(hatchDcodeText[i]);
    // Only the D-codes that the chosen pattern draws with are checked, so a bad number in a
    // disabled field does not block OK. Other fill types skip the checks unless the raster to
    // vector dialog has set vectorAlways.
    if (fillType == 1 || vectorAlways) {
        if (pattern == 3) {
            if (!PolyDlgValidate(dot, "Dot DCode", errorCaption))
                return false;
        } else {
            if (!PolyDlgValidate(border, "Border", errorCaption))
                return false;
            if (pattern == 1 && !PolyDlgValidate(fill, "Fill", errorCaption))
                return false;
            if (pattern == 2) {
                for (int i = 0; i < 3; ++i) {
                    char name[32];
                    std::snprintf(name, sizeof name, "Hatch Line %d", i + 1);
                    if (hatchUsed[i] && !PolyDlgValidate(hatch[i], name, errorCaption))
                        return false;
                }
            }
        }
        // The border's smaller side is set against the fill's larger side, the worst case for
        // lines reaching past the edge. A border of 10 by 6 with a fill of 8 by 8 warns, since 6 <
        // 8; a border of 10 by 10 does not.
        const int b = PolyDlgSmaller(border);
        if (pattern == 1 && b < PolyDlgLarger(fill) &&
            !PolyDlgSizeWarning("Border D-Code %d is smaller than fill D-Code %d,\nfill lines may extend outside of the border.",
                         border, fill))
            return false;
        if (pattern == 2) {
            for (int i = 0; i < 3; ++i) {
                if (!hatchUsed[i] || PolyDlgLarger(hatch[i]) <= b)
                    continue;
                if (!PolyDlgSizeWarning("Border D-Code %d is smaller than hatch D-Code %d,\nhatch lines may extend outside "
                                 "of the border.",
                                 border, hatch[i]))
                    return false;
                // One accepted warning is enough; the remaining hatch lines are not asked about.
                break;
            }
        }
    }
    // Nothing is written before this point, so a refused check or a cancelled warning leaves the
    // caller's settings as they were.
    s.DestLayer = m_destLayer;
    s.BorderSource = borderSource ? 1 : 0;
    s.FillMethod = fillMethod == 0 ? 0 : 1;
    s.FillType = fillType ? 1 : 0;
    s.VectorPattern = pattern >= 1 && pattern <= 3 ? pattern : 0;
    s.DrawClearance = PolyDlgLength(drawClearanceText);
    s.FlashClearance = PolyDlgLength(flashClearanceText);
    s.MinimumSize = PolyDlgLength(minimumSizeText);
    s.Smooth = smooth;
    s.BorderDcode = border;
    s.FillDcode = fill;
    s.FillStyle = fillStyle ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        // Writes -1 for a line that is off, which the constructor reads back as unchecked.
        s.Hatch[i].Dcode = hatchUsed[i] ? hatch[i] : -1;
        s.Hatch[i].Step = PolyDlgLength(hatchStepText[i]);
        double a = 0;
        s.Hatch[i].Angle = ParseNumber(hatchAngleText[i], a) && std::isfinite(a) ? a : 0.0;
        s.Hatch[i].Absolute = hatchAbsolute;
    }
    s.DotDcode = dot;
    s.RowSpacing = PolyDlgLength(rowSpacingText);
    s.ColumnSpacing = PolyDlgLength(columnSpacingText);
    s.CentreToCentre = centreToCentre;
    s.RowStagger = rowStagger;
    s.OffsetRow1 = PolyDlgLength(offsetRow1Text);
    s.OffsetRow2 = PolyDlgLength(offsetRow2Text);
    return true;
}

namespace {

// A D-code field without a number: the current D-code when it is usable, else the first defined
// one from 10, else -1.
int R2VDefaultDcode()
{
    const CApertureList* list = PolyDlgApertures();
    const int current = GetDesignEnv().CurrentDcode;
    if (list && list->IsShapeDefined(current))
        return current;
    // The search is skipped when there is no list, and -1 results. That still parses as a number,
    // so LeaveDcode keeps it and does not put the current D-code in its place.
    for (int d = kFirstUserDCode; list && d <= kLastUserDCode; ++d)
        if (list->IsShapeDefined(d))
            return d;
    return -1;
}

// At the display precision: one decimal would show 0.01 in as 0.0, and OK would then turn the
// check off.
std::string R2VTolerance(int value) { return FormatCoord(value); }

}  // namespace

// The fill member is built from the same settings first and is then forced to a vector fill.
// Pattern 0 has no difference check, so a stored check is dropped with it.
CRasterToVectorDialog::CRasterToVectorDialog(const tagAP_POUR& s)
    : fill(s), outset(s.Outset), checkDifferences(s.CheckDifferences && s.VectorPattern != 0),
      toleranceText(R2VTolerance(s.DifferenceTolerance))
{
    fill.errorCaption = "Raster to Vector Polygon";
    fill.vectorAlways = true;
    fill.fillType = 1;
    layerText = PolyDlgInt(GetDesignEnv().ActiveLayer + 1);
    const std::string fallback = PolyDlgInt(R2VDefaultDcode());
    // Lines that are off were given the current D-code, which need not be defined, so they get the
    // fallback instead. Lines in use keep their own number.
    for (int i = 0; i < 3; ++i)
        if (!fill.hatchUsed[i])
            fill.hatchDcodeText[i] = fallback;
}

CAddPolygonDlg::Enabling CRasterToVectorDialog::GetEnabling() const
{
    CAddPolygonDlg::Enabling e = fill.GetEnabling();
    // This dialog's OnOK does not take over clearances or minimum size, so their fields stay
    // disabled.
    e.clearances = e.minimumSize = false;
    e.patterns = true;
    e.borderDcode = fill.pattern != 3;
    return e;
}

void CRasterToVectorDialog::ChoosePattern(int pattern)
{
    fill.pattern = pattern >= 0 && pattern <= 3 ? pattern : 0;
    // Choosing another pattern afterwards does not switch the check on again.
    if (fill.pattern == 0)
        checkDifferences = false;
}

int CRasterToVectorDialog::LayerNumber() const
{
    int n = 0;
    // Empty text, text that is no number and a negative number all give 0. Other results count
    // layers from 1, as on screen, so they are not layer indexes.
    return layerText.empty() || !PolyDlgParseInt(layerText, n) || n < 0 ? 0 : n;
}

bool CRasterToVectorDialog::OnOK(tagAP_POUR& s)
{
    // Done before the inner OnOK, whose LeaveDcode would fill in the current D-code even when it
    // is undefined.
    for (std::string* d : {&fill.borderDcodeText, &fill.fillDcodeText, &fill.dotDcodeText, &fill.hatchDcodeText[0],
                           &fill.hatchDcodeText[1], &fill.hatchDcodeText[2]}) {
        int v = 0;
        if (!PolyDlgParseInt(*d, v))
            *d = PolyDlgInt(R2VDefaultDcode());
    }
    // The inner OnOK also writes destination, fill type and clearances. Working on a copy keeps
    // those out of the caller's settings.
    tagAP_POUR written = s;
    // Makes the inner dialog settle on -1 without looking up a layer; the target of this dialog
    // comes from LayerNumber.
    fill.destLayerText = "Same";
    if (!fill.OnOK(written))
        return false;
    s.Outset = outset;
    s.VectorPattern = written.VectorPattern;
    s.BorderDcode = written.BorderDcode;
    s.FillDcode = written.FillDcode;
    s.FillStyle = written.FillStyle;
    s.Hatch = written.Hatch;
    s.DotDcode = written.DotDcode;
    s.RowSpacing = written.RowSpacing;
    s.ColumnSpacing = written.ColumnSpacing;
    s.CentreToCentre = written.CentreToCentre;
    s.RowStagger = written.RowStagger;
    s.OffsetRow1 = written.OffsetRow1;
    s.OffsetRow2 = written.OffsetRow2;
    // A tolerance of 0 and a check that is off are stored alike, so a checked box with "0" comes
    // back unchecked. Negative input is raised to 0 first.
    const int tolerance = checkDifferences && CheckEnabled() ? std::max(0, PolyDlgLength(toleranceText)) : 0;
    s.CheckDifferences = tolerance > 0;
    s.DifferenceTolerance = tolerance;
    return true;
}
