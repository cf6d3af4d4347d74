// Whether two footprints describe one land pattern, possibly turned, and whether two devices are
// the same for a library merge. Only the first difference is reported; neither side changes.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "assembly/footprints/CustomPadCompare.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PinLabels.h"
#include "core/AsciiText.h"
#include "core/TPt.h"
#include "geom/PointOps.h"
#include "layers/LayerTable.h"

namespace {

// Distances are truncated to whole units; a distance equal to the tolerance passes.
long long Distance(const TPt<int>& a, const TPt<int>& b)
{
    // The subtraction is done in double, so coordinates far apart cannot overflow int. The cast
    // then cuts the fraction: (0,0) to (7,8) is 10.63, becomes 10, and passes a tolerance of 10.
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return static_cast<long long>(std::sqrt(dx * dx + dy * dy));
}

// To whole degrees, half away from zero, in thousandths.
int WholeDegrees(int angle) { return RoundHalfAway(angle / 1000.0) * 1000; }

// Declared apart from the definition to carry the format attribute, which lets the compiler check
// each argument against its conversion.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    // Text longer than 511 characters is cut by vsnprintf, not overrun. Names and point texts of
    // unknown length are therefore joined as std::string by the callers.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Width and height at the rotation reduced into 0-89999.
TPt<int> SizeAtMinAngle(const CAperture& ap)
{
    // The remainder keeps the sign of the rotation, so a negative one is lifted by a full turn:
    // -90000 becomes 270000.
    int angle = ap.GetRotation() % 360000;
    if (angle < 0)
        angle += 360000;
    // The quarter turns are counted and an odd count exchanges width and height. 270000 / 90000 is
    // 3, so a 10 x 20 aperture is reported as 20 x 10; at 180000 it stays 10 x 20.
    const bool swap = (angle / 90000) % 2 == 1;
    return swap ? TPt<int>(ap.GetHeight(), ap.GetWidth()) : TPt<int>(ap.GetWidth(), ap.GetHeight());
}

// GetCorners tells by its result whether there is corner data at all. One side with and one
// without differ, two without are the same, and the three values count only when both sides have
// them.
bool SameCorners(const CAperture& a, const CAperture& b)
{
    int ka = 0, kb = 0, sa = 0, sb = 0;
    uint32_t ma = 0, mb = 0;
    const bool ha = a.GetCorners(ka, ma, sa), hb = b.GetCorners(kb, mb, sb);
    if (ha != hb)
        return false;
    return !ha || (ka == kb && ma == mb && sa == sb);
}

// The mean of the pin locations, not the middle of their extents. The list must not be empty,
// since the sum is divided by its size; Compare calls this with three pins or more. Summing in
// double keeps large coordinates from overflowing.
TPt<int> Centre(const std::vector<CPin>& pins)
{
    double x = 0, y = 0;
    for (const CPin& p : pins) {
        x += p.location.x;
        y += p.location.y;
    }
    const double n = static_cast<double>(pins.size());
    return TPt<int>(RoundHalfAway(x / n), RoundHalfAway(y / n));
}

// Looks at the source format of the design behind the footprint's aperture table, ignoring case. A
// null footprint or one without a table counts as not coming from such a format, which makes
// IsSameAs ignore device names.
bool DesignFromCadDatabase(const CFootPrint* footprint)
{
    const CLayerTable* table = footprint ? footprint->GetApertureTable() : nullptr;
    if (!table)
        return false;
    const std::string& s = table->GetSourceFormat();
    for (const char* name : {"GenCAD", "GenCAM", "PADS ASCII", "ODB++", "ODB(X)", "IPC-2581"})
        if (SameNoCase(s, name))
            return true;
    return false;
}

}  // namespace

// Pins are matched by index, so both footprints must list them in the same order. On success,
// rotation is how far the other footprint is turned relative to this one, in thousandths of a
// degree. After a failure it may hold a half-checked value, so use it only when the result is
// true.
bool CFootPrint::Compare(const CFootPrint& other, int& rotation, bool baseName, std::string& message) const
{
    message.clear();
    rotation = 0;
    const int n = GetPinCount();
    if (n != other.GetPinCount()) {
        message = Printf("Number of pins does not match: %d vs %d", n, other.GetPinCount());
        return false;
    }
    if (baseName) {
        // The suffix is cut from the other name alone: "SOT23_7" is compared as "SOT23". This
        // footprint must already carry its base name, which is why the consolidation renames it
        // before calling.
        const size_t cut = other.name.rfind('_');
        const std::string base = cut == std::string::npos ? other.name : other.name.substr(0, cut);
        if (name != base) {
            message = "Base names do not match: " + name + " vs " + base;
            return false;
        }
    }
    // Two footprints without pins are the same, with rotation 0; the code below may rely on at
    // least one pin.
    if (n == 0)
        return true;
    const long long t = tolerance;
    // A single pin has no direction to measure a turn from, so the apertures decide. Shape,
    // corners and sizes must be equal with no tolerance, and neither pin location nor pin
    // transform is looked at.
    if (n == 1) {
        const CApertureList& list = GetApertures();
        const CApertureList& theirs = other.GetApertures();
        const CAperture* a = pins[0].aperture == -1 ? nullptr : list.GetAt(pins[0].aperture);
        const CAperture* b = other.pins[0].aperture == -1 ? nullptr : theirs.GetAt(other.pins[0].aperture);
        if (!a || !b) {
            message = "One pin part: Missing pin aperture";
            return false;
        }
        if (a->GetShapeType() != b->GetShapeType()) {
            message = "One pin part: Aperture shapes do not match";
            return false;
        }
        if (!SameCorners(*a, *b)) {
            message = "One pin part: Aperture corners do not match";
            return false;
        }
        if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) {
            message = "One pin part: Aperture sizes do not match";
            return false;
        }
        // The stored turn: a round pad reports no rotation, yet a turned copy carries one.
        rotation = b->GetRotationField() - a->GetRotationField();
        return true;
    }
    // With two pins, pin 1 is the fixed point: it must lie in the same place on both sides, while
    // pin 2 may lie in any direction from it. Comparing the two spacings is then enough, and the
    // turn is the difference between the two directions from pin 1 to pin 2.
    if (n == 2) {
        const TPt<int>&a0 = pins[0].location, &a1 = pins[1].location;
        const TPt<int>&b0 = other.pins[0].location, &b1 = other.pins[1].location;
        if (Distance(a0, b0) > t) {
            message = "Pin 1 locations do not match: " + PointText(a0) + " vs " + PointText(b0);
            return false;
        }
        const long long la = Distance(a0, a1), lb = Distance(b0, b1);
        if (std::llabs(la - lb) > t) {
            message = "The pin spacings are not equal: " + FormatCoord(static_cast<int>(la)) + " vs " +
                      FormatCoord(static_cast<int>(lb));
            return false;
        }
        rotation = WholeDegrees(AngleFrom(b1, b0) - AngleFrom(a1, a0));
        return ComparePins(other, rotation, message);
    }
    // From three pins on, the mean point is the pivot, because a turn about it leaves it where it
    // is. The centres must agree first, since the check below turns the other pins about this
    // footprint's centre.
    const TPt<int> mine = Centre(pins), theirs = Centre(other.pins);
    if (Distance(mine, theirs) > t) {
        message = "Footprint centers do not match: " + PointText(mine) + " vs " + PointText(theirs);
        return false;
    }
    // The first pin's direction from the centre gives the turn, rounded to whole degrees. What the
    // rounding leaves over, up to half a degree, shows up as distance in the loop and has to fit
    // the tolerance.
    rotation = WholeDegrees(AngleFrom(other.pins[0].location, mine) - AngleFrom(pins[0].location, mine));
    for (int i = 0; i < n; ++i) {
        TPt<int> p = other.pins[static_cast<size_t>(i)].location;
        if (rotation != 0) {
            // The point is made relative to the centre, turned back by the rotation found and
            // moved out again, so that it can be held against the pin of the same index.
            p -= mine;
            p.Rotate(-rotation);
            p += mine;
        }
        const TPt<int>& q = pins[static_cast<size_t>(i)].location;
        if (Distance(q, p) > t) {
            message = Printf("Pin %d locations do not match: ", i + 1) + PointText(q) + " vs " + PointText(p);
            return false;
        }
    }
    return ComparePins(other, rotation, message);
}

// Second stage for footprints whose pin locations already match under the given rotation. It
// compares each pin's transform and aperture and writes the first difference into message. Compare
// has checked the pin counts, so the smaller count taken here is the full one.
bool CFootPrint::ComparePins(const CFootPrint& other, int rotation, std::string& message) const
{
    // Both limits are integer fractions of this footprint's tolerance. A tolerance of 250 gives 25
    // for origins and 2 for sizes; below 100 the size limit is 0 and sizes must be equal.
    const long long originTolerance = tolerance / 10;
    const int sizeTolerance = tolerance / 100;
    const CApertureList& list = GetApertures();
    const CApertureList& theirs = other.GetApertures();
    const int n = std::min(GetPinCount(), other.GetPinCount());
    for (int i = 0; i < n; ++i) {
        const CPin& a = pins[static_cast<size_t>(i)];
        const CPin& b = other.pins[static_cast<size_t>(i)];
        // The transform's origin is turned back about zero, not about the footprint's centre,
        // because it is compared as an offset and not as a place on the board.
        TPt<int> origin = b.transform.GetOrigin();
        origin.Rotate(-rotation);
        if (Distance(a.transform.GetOrigin(), origin) > originTolerance) {
            message = Printf("Pin %d transform origins do not match: ", i + 1) + PointText(a.transform.GetOrigin()) +
                      " vs " + PointText(origin);
            return false;
        }
        const int ra = a.transform.GetAngle(), rb = b.transform.GetAngle();
        // Angles are in thousandths of a degree, so 90.1 against 90.0 still passes and 90.2 does
        // not.
        if (std::llabs(static_cast<long long>(ra) - rb) > 100) {
            message = Printf("Pin %d transform rotations do not match: %lf vs %lf", i + 1, ra / 1000.0, rb / 1000.0);
            return false;
        }
        if (a.transform.GetMirrorX() != b.transform.GetMirrorX() || a.transform.GetMirrorY() != b.transform.GetMirrorY()) {
            message = Printf("Pin %d transform mirror settings do not match", i + 1);
            return false;
        }
        CAperture* pa = a.aperture == -1 ? nullptr : list.GetAt(a.aperture);
        CAperture* pb = b.aperture == -1 ? nullptr : theirs.GetAt(b.aperture);
        if (!pa || !pb) {
            message = Printf("Pin %d aperture missing", i + 1);
            return false;
        }
        if (pa->GetShapeType() != pb->GetShapeType()) {
            message = Printf("Pin %d aperture shapes do not match", i + 1);
            return false;
        }
        // Custom shapes are judged by CompareCustomPads, which gets the rotation and the size
        // limit. The corner and size checks below are skipped for them.
        if (pa->GetShapeType() == ApShapeCustom) {
            if (!CompareCustomPads(*pa, *pb, rotation, i, message, sizeTolerance, 100))
                return false;
            continue;
        }
        if (!SameCorners(*pa, *pb)) {
            message = Printf("Pin %d aperture corners do not match", i + 1);
            return false;
        }
        // Taking quarter turns into the sizes makes differently stored pads comparable: 20 x 10 at
        // 0 and 10 x 20 at 90000 both give 20 x 10.
        const TPt<int> sa = SizeAtMinAngle(*pa), sb = SizeAtMinAngle(*pb);
        if (std::abs(sa.x - sb.x) > sizeTolerance || std::abs(sa.y - sb.y) > sizeTolerance) {
            message = Printf("Pin %d aperture sizes at min angle do not match: ", i + 1) + PointText(sa) + " vs " +
                      PointText(sb);
            return false;
        }
    }
    return true;
}

// Compares the plain fields first, then name, paste shapes, classes and finally the step data. The
// name counts only if skipName is false and this device's footprint comes from one of the listed
// CAD formats; even then case is ignored.
bool CDevice::IsSameAs(const CDevice& other, bool skipName) const
{
    if (partNumber != other.partNumber || refDesPrefix != other.refDesPrefix || value != other.value ||
        tolerance != other.tolerance || description != other.description)
        return false;
    if (!skipName && DesignFromCadDatabase(footprint) && !SameNoCase(name, other.name))
        return false;
    // Paste shapes count only if this device has at least one assignment. An empty table accepts
    // whatever the other device holds, so the result can depend on which of the two is asked.
    bool emptyTable = true;
    for (const auto& l : pasteShapes.lists)
        if (!l.empty())
            emptyTable = false;
    if (!emptyTable && !pasteShapes.Equals(other.pasteShapes))
        return false;
    if (category != other.category || deviceClass != other.deviceClass)
        return false;
    return CompareStepLists(stepData, other.stepData);
}
