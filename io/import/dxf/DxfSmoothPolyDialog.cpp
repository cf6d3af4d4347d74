/*
 * Moves the smoothing settings into editable texts and back again. The constructor fills the
 * texts, CheckField judges one of them at a time, and Ok runs all the checks before it writes
 * anything to the settings. The fillet radius takes its own path: its last accepted value lives in
 * m_radius, which both restores a refused text and supplies the value that Ok stores.
 */
#include "io/import/dxf/DxfSmoothPolyDialog.h"

#include <cmath>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "platform/UiPort.h"

namespace {

// Returns false so that a check can warn and refuse in one statement.
bool SmoothWarn(const char* text)
{
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    return false;
}

// The finite test matters because a NaN compares false with everything and would slip through the
// range checks that follow.
bool SmoothNumber(const std::string& text, double& out) { return ParseNumber(text, out) && std::isfinite(out); }

}  // namespace

// The arc setting counts points while the edit counts segments, so a setting of 9 shows as 8.
CDXFSmoothPolyDlg::CDXFSmoothPolyDlg(const tagDXFIMPORT& s)
    : joinTolerance(std::to_string(s.JoinTolerance)), arcSegments(std::to_string(s.ArcMinPoints - 1)),
      arcDeviation(std::to_string(s.ArcDeviation)), filletMin(FormatReal(s.FilletMinAngle)),
      filletMax(FormatReal(s.FilletMaxAngle)), filletRadius(std::to_string(s.FilletRadius)), m_radius(s.FilletRadius)
{
}

bool CDXFSmoothPolyDlg::CheckField(Field field)
{
    double v = 0;
    switch (field) {
    case JoinTolerance:
        // The upper limit is the largest int, so the rounding to int in Ok cannot overflow.
        if (!SmoothNumber(joinTolerance, v) || v < 0 || v > 2147483647.0)
            return SmoothWarn("Polyline tolerance must be in positive.");
        return true;
    case ArcDeviation:
        if (!SmoothNumber(arcDeviation, v) || v < 0 || v > 2147483647.0)
            return SmoothWarn("Segmented arc tolerance must be in positive.");
        return true;
    case ArcSegments:
        // The range applies to the number as typed, before rounding: 2.6 is refused although it
        // would round to 3.
        if (!SmoothNumber(arcSegments, v) || v < 3 || v > 1000000)
            return SmoothWarn("Segmented arc minimum number of points must be at least 3.");
        return true;
    case FilletMin:
        if (!SmoothNumber(filletMin, v) || v < 0 || v > 180)
            return SmoothWarn("Minimum difference must be in the range of 0 to 180 degrees.");
        return true;
    case FilletMax:
        if (!SmoothNumber(filletMax, v) || v < 1 || v > 180)
            return SmoothWarn(
                "Maximum difference must be in the range of 1 to 180 degrees,\n180 degrees will include all corners, 0 none.");
        return true;
    // This case returns true even for a refused text, so a bad radius neither warns nor stops Ok.
    case FilletRadius:
        // A radius that is not positive is not taken: the edit shows the last one again.
        if (!SmoothNumber(filletRadius, v) || v <= 0 || v > 2147483647.0)
            filletRadius = std::to_string(m_radius);
        else
            m_radius = static_cast<int>(std::lround(v));
        return true;
    }
    return true;
}

bool CDXFSmoothPolyDlg::Ok(tagDXFIMPORT& s)
{
    // Stops at the first refusal, so the user sees one warning at a time and the settings stay
    // unchanged. The radius check also brings m_radius up to date with a text that has not been
    // checked since it was edited.
    for (Field f : {JoinTolerance, ArcSegments, ArcDeviation, FilletMin, FilletMax, FilletRadius})
        if (!CheckField(f))
            return false;
    double join = 0, segments = 0, deviation = 0, lo = 0, hi = 0;
    SmoothNumber(joinTolerance, join);
    SmoothNumber(arcSegments, segments);
    SmoothNumber(arcDeviation, deviation);
    SmoothNumber(filletMin, lo);
    SmoothNumber(filletMax, hi);
    // Equal angles are refused too: 90 and 90 leave no range.
    if (!(lo < hi))
        return SmoothWarn("Invalid transition range, minimum difference must be less than maximum difference.");
    s.JoinTolerance = static_cast<int>(std::lround(join));
    // Turns segments back into points, the reverse of the constructor: 8 becomes 9.
    s.ArcMinPoints = static_cast<int>(std::lround(segments)) + 1;
    s.ArcDeviation = static_cast<int>(std::lround(deviation));
    s.FilletMinAngle = lo;
    s.FilletMaxAngle = hi;
    s.FilletRadius = m_radius;
    return true;
}
