/*
 * Moves parameter values between stored records and the text fields of several dialogs, checking
 * typed input on the way. Open turns a record into text; the arc forms write back to the record
 * they reference only in Accept, after the checks. The polygon and fillet dialogs instead take
 * each value into private members as its field is left, and Result hands out a copy, so saving it
 * is up to the caller. Polygon values live in one session-wide object, fillet values in the
 * profile.
 */
#include "commands/edit/UnsegmentDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "platform/UiPort.h"

namespace {

bool UnsegMetric() { return GetDesignEnv().ViewMetric != 0; }

std::string InchesShown(double inches) { return FormatCoord(ToDbUnits(inches, false, 0)); }

// The typed number is read in the display unit, converted to database units and from there to
// inches, the reverse of InchesShown. Unreadable text gives 0 with no warning.
double TypedInches(const std::string& text)
{
    double v = 0.0;
    if (!ParseNumber(text, v))
        return 0.0;
    return FromDbUnits(UserToDbUnits(v, UnsegMetric()), false, 0);
}

std::string Number(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

void UnsegWarn(const char* text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

}  // namespace

void CUnsegmentArcsDataDlg::Open()
{
    minSegments = std::to_string(m_record.MinimumSegments);
    maxLength = InchesShown(m_record.MaximumLength);
    shortLength = InchesShown(m_record.ShortSegmentLength);
    lengthTolerance = InchesShown(m_record.LengthTolerance);
    angleTolerance = Number("%g", m_record.AngleTolerance);
}

bool CUnsegmentArcsDataDlg::Accept()
{
    long long segments = 0;
    if (!ParseInteger(minSegments, segments) || segments < 3 || segments > 100000) {
        UnsegWarn("Please enter an integer between 3 and 100000.");
        return false;
    }
    double angle = 0.0;
    if (!ParseNumber(angleTolerance, angle) || angle < 0.0 || angle > 90.0) {
        UnsegWarn("Please enter a number between 0 and 90.");
        return false;
    }
    // The record is written only after both checks pass, so a refused form leaves it unchanged.
    m_record.MinimumSegments = static_cast<int>(segments);
    m_record.MaximumLength = TypedInches(maxLength);
    m_record.ShortSegmentLength = TypedInches(shortLength);
    m_record.LengthTolerance = TypedInches(lengthTolerance);
    m_record.AngleTolerance = angle;
    return true;
}

void CUnsegmentArcsDialog::Open()
{
    CUnsegmentArcsDataDlg::Open();
    reportFile = m_record.ReportFile;
    // The record counts layers from 0: layer 2 is shown as "3", and Accept subtracts the 1 again.
    layerText = std::to_string(m_record.Layer + 1);
    attachShortSegments = m_record.AttachShortSegments != 0;
}

// Fills the text fields only; the record keeps its values until Accept, and the report file and
// layer stay as typed.
void CUnsegmentArcsDialog::Defaults()
{
    minSegments = "4";
    maxLength = InchesShown(0.01);
    shortLength = InchesShown(0.0006);
    lengthTolerance = InchesShown(0.01);
    angleTolerance = "15";
    attachShortSegments = true;
}

bool CUnsegmentArcsDialog::Accept()
{
    // The file question comes before the number checks, and a missing or empty path ends the
    // attempt with the record untouched.
    const std::optional<std::string> path = ConfirmReplaceFile(reportFile, "Report Files", "rpt");
    if (!path || path->empty())
        return false;
    if (!CUnsegmentArcsDataDlg::Accept())
        return false;
    m_record.ReportFile = *path;
    m_record.Layer = std::atoi(layerText.c_str()) - 1;
    m_record.AttachShortSegments = attachShortSegments ? 1 : 0;
    return true;
}

// Returns a reference to the shared object, so a caller's assignment is what the next Open shows.
tagUNSEGMENTPOLY& UnsegmentPolygonValues()
{
    static CSessionValue<tagUNSEGMENTPOLY> values(SessionTier::Commands, "commands.unsegmentPolygon");
    return *values;
}

void CUnsegmentDlg::Open()
{
    m_taken = UnsegmentPolygonValues();
    // The stored count is one above the number shown: the default 5 appears as 4, and typing 4
    // stores 5 again.
    minSegments = std::to_string(m_taken.minimumCount - 1);
    maxDeviation = FormatCoord(m_taken.maximumDeviation);
}

void CUnsegmentDlg::FieldLeft(int field)
{
    if (field == 0) {
        // Text without a leading number reads as 0 and is therefore refused like any value below
        // 2.
        const long v = std::strtol(minSegments.c_str(), nullptr, 10);
        if (v < 2) {
            UnsegWarn("Unsegment minimum number of segments must be at least 2.");
            return;
        }
        m_taken.minimumCount = static_cast<int>(v) + 1;
        return;
    }
    double v = 0.0;
    // Unreadable text becomes -1 so that it shares the refusal of negative values; 0 is accepted.
    const int db = ParseNumber(maxDeviation, v) ? UserToDbUnits(v, UnsegMetric()) : -1;
    if (db < 0) {
        UnsegWarn("Unsegmenting tolerance must be in positive.");
        return;
    }
    m_taken.maximumDeviation = db;
    maxDeviation = FormatCoord(db);
}

// The initial values in the struct serve as the fallbacks for absent entries.
tagFILLETSETTINGS LoadFilletSettings()
{
    tagFILLETSETTINGS s;
    s.minDiff = ProfileGetInt("Tangentialization", "MinDiff", s.minDiff);
    s.maxDiff = ProfileGetInt("Tangentialization", "MaxDiff", s.maxDiff);
    s.radius = ProfileGetInt("Tangentialization", "FilletRad", s.radius);
    return s;
}

void SaveFilletSettings(const tagFILLETSETTINGS& s)
{
    ProfilePutInt("Tangentialization", "MinDiff", s.minDiff);
    ProfilePutInt("Tangentialization", "MaxDiff", s.maxDiff);
    ProfilePutInt("Tangentialization", "FilletRad", s.radius);
}

// Thousandths of a degree become degrees: 600 shows as 0.60 and 45000 as 45.00.
CTangentializeDlg::CTangentializeDlg(const tagFILLETSETTINGS& s, std::string t)
    : title(std::move(t)), m_min(s.minDiff / 1000.0), m_max(s.maxDiff / 1000.0), m_radius(s.radius)
{
    minText = Number("%.2lf", m_min);
    maxText = Number("%.2lf", m_max);
    radiusText = FormatCoord(m_radius);
}

void CTangentializeDlg::FieldLeft(int field)
{
    double v = 0.0;
    switch (field) {
    case 0:
        // An unreadable or out-of-range minimum is ignored without a warning, and the last taken
        // value stays in force.
        if (ParseNumber(minText, v) && v >= 0.0 && v <= 180.0) {
            m_min = v;
            minText = Number("%.2lf", v);
        }
        return;
    case 1:
        if (ParseNumber(maxText, v) && v >= 0.0 && v <= 180.0) {
            m_max = v;
            return;
        }
        UnsegWarn("Maximum difference must be in the range of 0 to 180 degrees,\n180 degrees would inclued all "
                  "corners, 0 none.");
        return;
    default:
        if (ParseNumber(radiusText, v)) {
            const int db = UserToDbUnits(v, UnsegMetric());
            if (db > 0) {
                m_radius = db;
                radiusText = FormatCoord(db);
            }
        }
        return;
    }
}

bool CTangentializeDlg::Accept()
{
    // Equal values are refused too: 10 and 10 leave no range between them.
    if (!(m_min < m_max)) {
        UnsegWarn("Invalid transition range, minimum difference must be less than maximum difference.");
        return false;
    }
    return true;
}

tagFILLETSETTINGS CTangentializeDlg::Result() const
{
    tagFILLETSETTINGS s;
    s.minDiff = static_cast<int>(m_min * 1000.0);
    s.maxDiff = static_cast<int>(m_max * 1000.0);
    s.radius = m_radius;
    return s;
}
