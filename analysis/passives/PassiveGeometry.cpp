/*
 * Numbers new passives from a session counter, measures resistor flashes against their termination
 * bars, and gives bars grown apertures. The measures build on one another: the direction between
 * two locations is set against an aperture's rotation, that angle picks the aperture's X or Y
 * size, and the sizes give gaps and edge points. GetBarAxis may answer that no axis fits, while
 * IsAlongXAxis settles for X or Y, so sizes taken through the first can be 0 for a slanted pair.
 * Lengths and locations are whole database units, so halves and distances lose their fractions.
 * ResizeTerminationBars works apart from these: its caller has already chosen the apertures and
 * axes.
 */
#include "analysis/passives/PassiveGeometry.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

#include "analysis/AnalysisError.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Handed out by reference, so that NewRefDes, PeekNextRefDes and ResetRefDesCounter all work on
// the one value of the session's domain tier.
int& RefDesCounter()
{
    static CSessionValue<int> counter(SessionTier::Domain, "passives.refDesCounter", 0);
    return *counter;
}

std::string Text(long long value) { return std::to_string(value); }

// The value of an all-digit designator; false for other text or a value past the int range.
bool DigitValue(const char* text, int& value)
{
    value = 0;
    if (!text || !*text)
        return true;  // empty counts as all digits and gives 0
    // The loop refuses signs as well: from_chars alone would read "-5" as a number.
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    const char* end = text + std::char_traits<char>::length(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    // Text such as "2147483648" passes the digit loop but not this test, as from_chars reports it
    // out of range.
    return ec == std::errc() && ptr == end;
}

int SizeX(const CAperture& ap) { return ap.GetWidth(); }
int SizeY(const CAperture& ap) { return ap.GetHeight(); }

// Degrees brought into 0..360 by one step, as the measures do.
double OneStep(double d)
{
    // One step is enough while the rotation lies within 0 to 360 degrees: less a direction in the
    // same range, the difference is never below -360 or above 360.
    if (d < 0)
        d += 360.0;
    else if (d >= 360.0)
        d -= 360.0;
    return d;
}

double Angle(const CAperture& ap, const CDbItem& from, const CDbItem& to)
{
    return PassiveAngleToAperture(ap, from.GetLocation(), to.GetLocation());
}

TPt<int> Rounded(double x, double y)
{
    return TPt<int>(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

// Works from the unit vector that points from the other item to this one: the edge's middle m lies
// half the along size from the centre, towards the other for the inner edge and away from it for
// the outer. Item at (1000, 0), other at (0, 0), sizes 200 along and 100 across: the inner m is
// (900, 0) and the ends are (900, -50) and (900, 50).
bool Edge(const CDbItem* item, const CDbItem* other, bool inner, TPt<int>& p1, TPt<int>& p2)
{
    if (!PassiveFlashAperture(item) || !other)
        return false;
    const TPt<int> a = item->GetLocation(), b = other->GetLocation();
    const double ux0 = static_cast<double>(a.x) - b.x, uy0 = static_cast<double>(a.y) - b.y;
    const double len = std::hypot(ux0, uy0);
    // Items at one location have no direction, and the division below would be by zero.
    if (len <= 0)
        return false;
    const double ux = ux0 / len, uy = uy0 / len;
    const int halfAlong = GetSizeAlong(item, other) / 2;
    const int halfAcross = GetSizeAcross(item, other) / 2;
    const double sign = inner ? -1.0 : 1.0;
    const TPt<int> m = Rounded(a.x + sign * halfAlong * ux, a.y + sign * halfAlong * uy);
    // The half width is first laid off along the line and rounded, then turned by swapping whole
    // coordinates, so both ends lie equally far from m.
    const TPt<int> q = Rounded(m.x + halfAcross * ux, m.y + halfAcross * uy);
    const int vx = q.x - m.x, vy = q.y - m.y;
    p1 = TPt<int>(m.x + vy, m.y - vx);  // turned by -90 degrees
    p2 = TPt<int>(m.x - vy, m.y + vx);  // turned by +90 degrees
    return true;
}

// The aperture grown by delta across the bar line, a square as a rectangle; null for other shapes.
std::unique_ptr<CAperture> GrownAcross(const CAperture& ap, bool along, int delta)
{
    const ApShapeType shape = ap.GetShapeType();
    if (shape != ApShapeSquare && shape != ApShapeRectangle)
        return nullptr;
    // A square is rebuilt as a rectangle because its two sizes differ after growing; a height of 0
    // is replaced by the width.
    std::unique_ptr<CAperture> copy;
    if (shape == ApShapeSquare)
        copy = std::make_unique<CApRectangle>(ap.GetWidth(), ap.GetHeight() > 0 ? ap.GetHeight() : ap.GetWidth(),
                                              AP_CORNER_PLAIN, 0u, 0, ap.GetType(), ap.GetRotation(), ap.IsMirrored());
    else
        copy.reset(ap.Clone());
    const int w = copy->GetWidth(), h = copy->GetHeight();
    // With the bar line along X, the size across it is Y: a 100 by 400 aperture grown by 50
    // becomes 100 by 450, or 150 by 400 when the line runs along Y.
    if (along)
        copy->SetSize(w, h + delta);
    else
        copy->SetSize(w + delta, h);
    return copy;
}

// Gives -1 without a design, an aperture list or an aperture, and for shapes that GrownAcross
// refuses; ResizeTerminationBars then leaves that bar alone.
int FindOrAddGrown(CLayerTable* design, const CAperture* ap, bool along, int delta)
{
    CApertureList* list = design ? design->GetApertureList() : nullptr;
    std::unique_ptr<CAperture> grown = ap ? GrownAcross(*ap, along, delta) : nullptr;
    return list && grown ? list->FindOrAddAperture(*grown, true) : -1;
}

// The new D-code is set on a clone, which the layer then applies to the bar; the bar is not
// written to directly. The flash test has to come before the cast to CDbGerber.
bool TakeDCode(CDbItem* bar, int dcode)
{
    CLayer* layer = bar ? bar->GetLayer() : nullptr;
    if (!layer || dcode < 0 || bar->GetType() != ITEM_FLASH)
        return false;
    std::unique_ptr<CDbItem> copy(bar->Clone());
    static_cast<CDbGerber*>(copy.get())->SetDCode(dcode);
    return layer->UpdateItem(bar, copy.get(), true, false, true);
}

}  // namespace

// ---- designators --------------------------------------------------------------------------------

std::string NewRefDes()
{
    int& counter = RefDesCounter();
    // At INT_MAX the counter stays put, since adding one would overflow.
    if (counter < INT_MAX)
        ++counter;
    return Text(counter);
}

std::string PeekNextRefDes() { return Text(static_cast<long long>(RefDesCounter()) + 1); }

void ResetRefDesCounter(const CLayerTable* design)
{
    int& counter = RefDesCounter();
    // Cleared before the design is tested, so a null design leaves the counter at 0.
    counter = 0;
    if (!design)
        return;
    const STRID refDes = StringId("EPRefDes");
    for (int n = 0; n < design->GetCount(); ++n) {
        const CLayer* layer = design->GetLayer(n);
        if (!layer || !IsPassiveType(layer->Type))
            continue;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            const CDbItem* item = slot && slot->HasLiveItem() ? slot->item : nullptr;
            if (!item || item->GetType() != ITEM_FLASH || !(item->GetFlags() & IF_EMBEDDED_PASSIVE))
                continue;
            const CPropertyList* props = item->GetPropertyList();
            const CUserProp* p = props ? props->Find(refDes) : nullptr;
            int value = 0;
            // DigitValue must run before the comparison, as it fills in value. Designators "7",
            // "12" and "R20" leave the counter at 12, and the next new one is "13".
            if (p && DigitValue(StringPtr(p->GetString()), value) && value > counter)
                counter = value;
        }
    }
}

// The design is not searched: the number is free only as far as ResetRefDesCounter has raised the
// counter over those in use.
std::string CPassiveDesignatorCounter::NextFreeDesignator(CLayerTable*) { return NewRefDes(); }

// ---- geometry -----------------------------------------------------------------------------------

bool IsPassiveFlagged(const CDbItem* item) { return item && (item->GetFlags() & IF_EMBEDDED_PASSIVE) != 0; }

CAperture* PassiveFlashAperture(const CDbItem* item)
{
    if (!item || item->GetType() != ITEM_FLASH)
        return nullptr;
    const auto* flash = static_cast<const CDbGerber*>(item);
    return flash->IsDCodeDefined() ? flash->GetItemAperture() : nullptr;
}

CDbItem* PassiveBar1(CDbItem* resistor) { return GetBar(resistor, "EPTBar1UId", "EPTBar1Idx"); }
CDbItem* PassiveBar2(CDbItem* resistor) { return GetBar(resistor, "EPTBar2UId", "EPTBar2Idx"); }

int PassiveDirection(double dx, double dy)
{
    // The absolute values give an angle of 0 to 90 degrees, which the signs then place in its
    // quadrant: 30000 becomes 150000 for up and left, 210000 for down and left, 330000 for down
    // and right. Two equal points give 0.
    const int a = static_cast<int>(std::atan2(std::fabs(dy), std::fabs(dx)) * 180000.0 / M_PI);
    if (dx >= 0 && dy >= 0)
        return a;
    if (dx < 0 && dy >= 0)
        return 180000 - a;
    if (dx < 0)
        return 180000 + a;
    return 360000 - a;
}

double PassiveAngleToAperture(const CAperture& aperture, const TPt<int>& from, const TPt<int>& to)
{
    const int angle = PassiveDirection(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
    // Rotation 90 degrees and direction 0 give 90; rotation 0 and direction 90 give -90, brought
    // to 270. Both mean the aperture's Y axis.
    return OneStep(aperture.GetRotation() / 1000.0 - angle / 1000.0);
}

int GetBarAxis(const CAperture* aperture, const CDbItem* bar1, const CDbItem* bar2)
{
    if (!aperture || !bar1 || !bar2)
        return kBarAxisNone;
    const double d = Angle(*aperture, *bar1, *bar2);
    // Windows around 0 and 180 both count as X, and around 90 and 270 as Y, so swapping the bars
    // does not change the axis. An angle of 355 is X, one of 350 is neither.
    if (d <= 5 || d >= 355 || (d >= 175 && d <= 185))
        return kBarAxisX;
    if ((d >= 85 && d <= 95) || (d >= 265 && d <= 275))
        return kBarAxisY;
    return kBarAxisNone;
}

int GetBarAxis(CDbItem* resistor, const CAperture* aperture)
{
    CDbItem* bar1 = PassiveBar1(resistor);
    CDbItem* bar2 = bar1 ? PassiveBar2(resistor) : nullptr;
    return bar2 ? GetBarAxis(aperture, bar1, bar2) : kBarAxisNone;
}

int GetResistorSizeAcross(const CDbItem* resistor, const CDbItem* bar1, const CDbItem* bar2)
{
    const CAperture* ap = PassiveFlashAperture(resistor);
    const int axis = GetBarAxis(ap, bar1, bar2);
    // A null aperture gives axis none, so it is not dereferenced here.
    return axis == kBarAxisX ? SizeY(*ap) : axis == kBarAxisY ? SizeX(*ap) : 0;
}

int GetResistorSizeAlong(const CDbItem* resistor, const CDbItem* bar1, const CDbItem* bar2)
{
    const CAperture* ap = PassiveFlashAperture(resistor);
    const int axis = GetBarAxis(ap, bar1, bar2);
    return axis == kBarAxisX ? SizeX(*ap) : axis == kBarAxisY ? SizeY(*ap) : 0;
}

int GetResistorSizeAcross(CDbItem* resistor)
{
    CDbItem* bar1 = PassiveBar1(resistor);
    CDbItem* bar2 = bar1 ? PassiveBar2(resistor) : nullptr;
    return bar2 ? GetResistorSizeAcross(resistor, bar1, bar2) : 0;
}

int GetResistorSizeAlong(CDbItem* resistor)
{
    CDbItem* bar1 = PassiveBar1(resistor);
    CDbItem* bar2 = bar1 ? PassiveBar2(resistor) : nullptr;
    return bar2 ? GetResistorSizeAlong(resistor, bar1, bar2) : 0;
}

bool IsAlongXAxis(const CDbItem* item, const CDbItem* other, const CAperture* aperture)
{
    if (!item || !other || !aperture)
        return false;
    const double d = Angle(*aperture, *item, *other);
    // Opposite directions give the same answer, so the order of the two items does not matter.
    // Exactly 45 degrees is not along X, and callers then take Y.
    return d < 45 || d > 315 || (d > 135 && d < 225);
}

int GetSizeAlong(const CDbItem* item, const CDbItem* other)
{
    const CAperture* ap = PassiveFlashAperture(item);
    if (!ap)
        return 0;
    // A null other is not along X and so gives the Y size; Edge and GetFlashGap rule that out
    // beforehand.
    return IsAlongXAxis(item, other, ap) ? SizeX(*ap) : SizeY(*ap);
}

int GetSizeAcross(const CDbItem* item, const CDbItem* other)
{
    const CAperture* ap = PassiveFlashAperture(item);
    if (!ap)
        return 0;
    return IsAlongXAxis(item, other, ap) ? SizeY(*ap) : SizeX(*ap);
}

int GetFlashGap(const CDbItem* item, const CDbItem* other)
{
    if (!PassiveFlashAperture(item) || !PassiveFlashAperture(other))
        return 0;
    const TPt<int> a = item->GetLocation(), b = other->GetLocation();
    const int distance = static_cast<int>(std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y));
    // Locations 1000 apart with sizes 300 and 200 along the line leave a gap of 750. Overlapping
    // flashes give a negative gap: 200 apart, the same two give -50.
    return distance - (GetSizeAlong(item, other) + GetSizeAlong(other, item)) / 2;
}

bool GetInnerEdge(const CDbItem* item, const CDbItem* other, TPt<int>& p1, TPt<int>& p2)
{
    return Edge(item, other, true, p1, p2);
}

bool GetOuterEdge(const CDbItem* item, const CDbItem* other, TPt<int>& p1, TPt<int>& p2)
{
    return Edge(item, other, false, p1, p2);
}

int ResizeTerminationBars(CAnalysisError* error, CDbItem* bar1, const CAperture* aperture1, bool along1,
                          CDbItem* bar2, const CAperture* aperture2, bool along2, int delta)
{
    CLayer* layer = bar1 ? bar1->GetLayer() : nullptr;
    CLayerTable* design = layer ? layer->GetOwner() : nullptr;
    if (!error || !design)
        return 0;
    // The frame is opened before the first bar changes, so that both changes fall between
    // BeginRecording and EndRecording; without a frame the bars are still changed.
    IAnalysisFixFrame* frame = error->NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    bool changed = false;
    const int first = FindOrAddGrown(design, aperture1, along1, delta);
    if (first >= 0)
        changed |= TakeDCode(bar1, first);
    // Bars sharing one aperture share the grown one as well, found with along1, and the list is
    // not asked twice.
    const int second = aperture2 != aperture1 ? FindOrAddGrown(design, aperture2, along2, delta) : first;
    if (second >= 0)
        changed |= TakeDCode(bar2, second);
    if (frame)
        frame->EndRecording("EP TBar Extension Error Fix");
    // With neither bar changed, the error lets go of the frame it was just given.
    if (!changed)
        error->SetFixUndoFrame(nullptr);
    return changed ? 2 : 0;
}
