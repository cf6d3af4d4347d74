/*
 * Keeps six import settings as numbers beside the texts that are being edited. The constructor
 * copies the settings in and formats them; CheckField parses one text, replaces the number if it
 * passes, and writes the text again from the number, so a refused edit falls back to the last good
 * value. Ok repeats that check field by field, then compares the two angles, and only after that
 * writes to the settings, so a refused OK leaves them untouched.
 */
#include "io/dxf/read/DxfSmoothPolyDialog.h"

#include <cmath>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "platform/UiPort.h"

namespace {

// Returns false so that a refusing branch can warn and set its result in one statement.
bool SmoothWarn(const char* text)
{
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    return false;
}

// Infinity and NaN are refused here, so the range tests and unit conversions only meet finite
// numbers.
bool SmoothNumber(const std::string& text, double& out) { return ParseNumber(text, out) && std::isfinite(out); }

}  // namespace

CDXFSmoothPolyDlg::CDXFSmoothPolyDlg(const tagDXFIMPORT& s)
    : m_join(s.JoinTolerance), m_points(s.ArcMinPoints), m_deviation(s.ArcDeviation), m_radius(s.FilletRadius),
      m_min(s.FilletMinAngle), m_max(s.FilletMaxAngle)
{
    ShowTexts();
}

void CDXFSmoothPolyDlg::ShowTexts()
{
    for (Field f : {JoinTolerance, ArcSegments, ArcDeviation, FilletMin, FilletMax, FilletRadius})
        ShowText(f);
}

void CDXFSmoothPolyDlg::ShowText(Field f)
{
    char text[40];
    switch (f) {
    case JoinTolerance: joinTolerance = FormatCoord(m_join); break;
    // The member counts points and the text counts segments: 9 points show as "8", and CheckField
    // adds the 1 back.
    case ArcSegments: arcSegments = std::to_string(m_points - 1); break;
    case ArcDeviation: arcDeviation = FormatCoord(m_deviation); break;
    case FilletMin:
        std::snprintf(text, sizeof text, "%.2lf", m_min);
        filletMin = text;
        break;
    case FilletMax:
        std::snprintf(text, sizeof text, "%.2lf", m_max);
        filletMax = text;
        break;
    case FilletRadius: filletRadius = FormatCoord(m_radius); break;
    }
    // Has to follow the formatting: CheckField compares against this copy to tell an edited text
    // from an untouched one.
    m_shown[f] = Text(f);
}

std::string& CDXFSmoothPolyDlg::Text(Field f)
{
    switch (f) {
    case JoinTolerance: return joinTolerance;
    case ArcSegments: return arcSegments;
    case ArcDeviation: return arcDeviation;
    case FilletMin: return filletMin;
    case FilletMax: return filletMax;
    default: return filletRadius;
    }
}

bool CDXFSmoothPolyDlg::CheckField(Field field)
{
    // Parsing an untouched text again would round the stored value: an angle of 22.456 shows as
    // "22.46" and would come back as 22.46.
    if (Text(field) == m_shown[field])
        return true;
    double v = 0;
    const bool metric = GetDesignEnv().ViewMetric != 0;
    bool ok = true;
    switch (field) {
    case JoinTolerance:
        if (SmoothNumber(joinTolerance, v) && v >= 0)
            m_join = UserToDbUnits(v, metric);
        else
            ok = SmoothWarn("Polyline tolerance must be in positive.");
        break;
    case ArcDeviation:
        if (SmoothNumber(arcDeviation, v) && v >= 0)
            m_deviation = UserToDbUnits(v, metric);
        else
            ok = SmoothWarn("Segmented arc tolerance must be in positive.");
        break;
    case ArcSegments:
        // The floor test refuses fractions, and the upper bound keeps the cast and the added 1
        // within int.
        if (SmoothNumber(arcSegments, v) && v >= 3 && v <= 1000000 && v == std::floor(v))
            m_points = static_cast<int>(v) + 1;
        else
            ok = SmoothWarn("Segmented arc minimum number of points must be at least 3.");
        break;
    case FilletMin:
        if (SmoothNumber(filletMin, v) && v >= 0 && v <= 180)
            m_min = v;
        else
            ok = SmoothWarn("Minimum difference must be in the range of 0 to 180 degrees.");
        break;
    case FilletMax:
        if (SmoothNumber(filletMax, v) && v >= 1 && v <= 180)
            m_max = v;
        else
            ok = SmoothWarn(
                "Maximum difference must be in the range of 1 to 180 degrees,\n180 degrees will include all corners, 0 none.");
        break;
    // A refusal leaves ok true, so a bad radius does not hold up Ok. The converted value is tested
    // too, because a tiny positive length can become 0 in database units.
    case FilletRadius:
        // A radius that is not positive is not taken, without a word.
        if (SmoothNumber(filletRadius, v) && v > 0 && UserToDbUnits(v, metric) > 0)
            m_radius = UserToDbUnits(v, metric);
        break;
    }
    ShowText(field);
    return ok;
}

bool CDXFSmoothPolyDlg::Ok(tagDXFIMPORT& s)
{
    for (Field f : {JoinTolerance, ArcSegments, ArcDeviation, FilletMin, FilletMax, FilletRadius})
        if (!CheckField(f))
            return false;
    // Equal angles are refused as well. Neither field's own check can see this, since each looks
    // at one angle alone.
    if (!(m_min < m_max))
        return SmoothWarn("Invalid transition range, minimum difference must be less than maximum difference.");
    s.JoinTolerance = m_join;
    s.ArcMinPoints = m_points;
    s.ArcDeviation = m_deviation;
    s.FilletMinAngle = m_min;
    s.FilletMaxAngle = m_max;
    s.FilletRadius = m_radius;
    return true;
}
