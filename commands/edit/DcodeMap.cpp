/*
 * Finds the D-code an item takes when its aperture is turned or mirrored, and remembers it per
 * D-code. RotateDcode asks the map, reduces the angle and calls Turned, which keeps the D-code
 * when there is nothing to turn and otherwise leaves it to ByShape, MirroredCopy or GeneralCopy to
 * find or add an aperture. MirrorDcode looks up a mirrored clone instead. Apertures added to the
 * design's own list are recorded for undo, so a frame should be open; a full list leaves the old
 * D-code in place with a warning.
 */
#include "commands/edit/DcodeMap.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "layers/LayerTable.h"
#include "model/UndoRecorder.h"

bool CDcodeMap::CreateDcodeMap()
{
    try {
        m_map.assign(kDCodeCount, -1);
    } catch (const std::bad_alloc&) {
        m_map.clear();
        ReportError("Memory allocation failure.", -3);
        return false;
    }
    return true;
}

void CDcodeMap::FreeDcodeMap()
{
    // After this the map reads as not created: lookups give -1 and stores are dropped, so turning
    // still works but repeats its search on every call.
    m_map.clear();
    m_map.shrink_to_fit();
}

int CDcodeMap::GetMappedDcode(int d) const { return (d >= 0 && d < static_cast<int>(m_map.size())) ? m_map[d] : -1; }

void CDcodeMap::SetMappedDcode(int d, int mapped)
{
    if (d >= 0 && d < static_cast<int>(m_map.size()))
        m_map[d] = mapped;
}

namespace {

int NormRotation(int angle)
{
    // The remainder takes the sign of the angle, so -90000 stays -90000 and is then lifted to
    // 270000.
    int r = angle % 360000;
    return r < 0 ? r + 360000 : r;
}

bool CornersPlain(const CRectCorners& c)
{
    return c.GetCornerKind() == AP_CORNER_PLAIN || c.GetCornerSize() == 0 || c.GetCornerMask() == 0;
}

// The turned aperture as a whole: a copy at the new rotation, found among the user D-codes or added.
int GeneralCopy(CApertureList& list, const CAperture& a, double degrees)
{
    std::unique_ptr<CAperture> copy(a.Clone());
    if (!copy)
        return -1;
    // The turn adds to the rotation the aperture already has, in thousandths of a degree: 350000
    // turned by 45.5 degrees gives 395500, stored as 35500.
    copy->SetRotation(NormRotation(a.GetRotation() + static_cast<int>(degrees * 1000.0)));
    return list.FindOrAddAperture(*copy, true);
}

// A mirrored aperture turns as a custom aperture of its turned graphic.
int MirroredCopy(CApertureList& list, int d, const CAperture& a, double degrees)
{
    char name[48];
    std::snprintf(name, sizeof name, "D%dR%dMY", d, static_cast<int>(std::fabs(degrees)));
    std::unique_ptr<tagAPMACRO> macro(list.MacroFromDCode(d, name, false));
    if (!macro)
        return GeneralCopy(list, a, degrees);
    RotateMacro(*macro, static_cast<int>(degrees * 1000.0));
    CGraphic graphic;
    double values[kMacroVarCount] = {};
    if (!EvaluateMacro(*macro, graphic, values, list.IsMetric()))
        return GeneralCopy(list, a, degrees);
    // The turn is now part of the graphic, so only an unmirrored custom aperture at rotation 0 can
    // stand for it; type and negative drawing are compared separately from the graphic.
    for (int qd = kFirstUserDCode; qd <= kLastUserDCode; ++qd) {
        const CAperture* q = list.GetAt(qd);
        if (q && q->GetShapeType() == ApShapeCustom && !q->IsMirrored() && q->GetRotation() == 0 &&
            q->GetType() == a.GetType() && q->GetNegDrawMode() == a.GetNegDrawMode() &&
            q->MatchesGraphic(ApShapeCustom, &graphic))
            return qd;
    }
    const int n = list.GetFreeDCode();
    if (n < 0)
        return -1;
    list.DefineGerberAperture("ADD" + std::to_string(n) + macro->name + ",", false, false, macro.get());
    // Whether the definition took is read back from the list, since the call above hands no result
    // on.
    CAperture* made = list.IsDefined(n) ? list.GetAt(n) : nullptr;
    if (!made)
        return -1;
    // The search above compares both, so without them a later turn to this graphic could miss this
    // aperture and add another.
    made->SetType(a.GetType());
    made->SetNegDrawMode(a.GetNegDrawMode());
    return n;
}

// The D-code after a turn by a multiple of 90 degrees (half turn or quarter turn), by shape.
int ByShape(CApertureList& list, int d, const CAperture& a, double degrees)
{
    // RotateDcode and Turned let only 90, 180 and 270 through to here, all exact as doubles, so
    // comparing with == is reliable.
    const bool half = degrees == 180.0;
    const auto twinOrCopy = [&] {
        // A twin with exchanged sides is preferred; a shape that is not plain, or a full list,
        // gives -1 and goes on to the general copy.
        const int t = FindQuarterTurnDcode(list, d);
        return t >= 0 ? t : GeneralCopy(list, a, degrees);
    };
    switch (a.GetShapeType()) {
    case ApShapeSquare:
        return d;
    case ApShapeRectangle:
        if (half) {
            // Mask 0 treats no corner and 15 all four, so a half turn lands on the same outline; a
            // mask of 1 would move its corner and needs a copy.
            const uint32_t mask = static_cast<const CApRectangle&>(a).GetCornerMask();
            return (mask == 0 || mask == 15) ? d : GeneralCopy(list, a, degrees);
        }
        return twinOrCopy();
    case ApShapeOblong:
    case ApShapeHexagon:
    case ApShapeButterFly:
        return half ? d : twinOrCopy();
    case ApShapeOctagon:
    case ApShapeDiamond:
    case ApShapeMoire:
        return (half || IsPlainShape(a)) ? d : twinOrCopy();
    case ApShapeThermal: {
        const auto& t = static_cast<const CApThermal&>(a);
        // With four or eight spokes a quarter turn puts spokes on spokes; six spokes, or an
        // elongated outline, get a copy even for a half turn.
        const bool keeps =
            t.GetOuterShape() != ApShapeRectangle && t.GetOuterShape() != ApShapeOblong && t.GetSpokeCount() % 4 == 0;
        return keeps ? d : GeneralCopy(list, a, degrees);
    }
    case ApShapeDonut: {
        const auto& n = static_cast<const CApDonut&>(a);
        const bool cornersAlike = CornersPlain(n) || n.GetCornerMask() == 15;
        switch (n.GetOuterShape()) {
        case ApShapeSquare:
            return cornersAlike ? d : GeneralCopy(list, a, degrees);
        case ApShapeRectangle:
            return (half && cornersAlike) ? d : GeneralCopy(list, a, degrees);
        case ApShapeOblong:
            return half ? d : GeneralCopy(list, a, degrees);
        default:
            return d;
        }
    }
    case ApShapeTriangle:
    case ApShapeBullet:
    case ApShapeEllipse:
        return half ? GeneralCopy(list, a, degrees) : twinOrCopy();
    default:
        return GeneralCopy(list, a, degrees);
    }
}

int Turned(CApertureList& list, int d, double degrees)
{
    const CAperture* a = list.GetAperture(d);
    if (!a)
        return d;
    const int s = a->GetShapeType();
    // Nothing to turn: no turn at all, a round, an undefined D-code.
    if (degrees == 0.0 || s == ApShapeRound || s == ApShapeUndef || (s == ApShapeDonut && IsPlainShape(*a)))
        return d;
    if (a->IsMirrored())
        return MirroredCopy(list, d, *a, degrees);
    if (std::fmod(degrees, 90.0) != 0.0 || s < ApShapeSquare || s > ApShapeEllipse)
        return GeneralCopy(list, *a, degrees);
    return ByShape(list, d, *a, degrees);
}

}  // namespace

bool IsPlainShape(const CAperture& ap) { return ap.GetShapeType() == ApShapeUndef || ap.IsSimple(); }

int FindQuarterTurnDcode(CApertureList& list, int d)
{
    const CAperture* a = list.GetAperture(d);
    if (!a || a->GetShapeType() == ApShapeUndef || a->IsCustom() || !IsPlainShape(*a))
        return -1;
    const int shape = a->GetShapeType();
    const int rot = NormRotation(a->GetRotation());
    const int w = a->GetWidth();
    const int h = a->GetHeight();
    // A 50 by 20 aperture at rotation 0 is matched by 20 by 50 at 0, or by 50 by 20 at 90000 or
    // 270000; the lowest such D-code wins.
    for (int qd = kFirstUserDCode; qd <= kLastUserDCode; ++qd) {
        const CAperture* q = list.GetAt(qd);
        if (!q || q->GetShapeType() != shape || q->IsCustom() || !IsPlainShape(*q))
            continue;
        const int qr = NormRotation(q->GetRotation());
        if (qr == rot && q->GetWidth() == h && q->GetHeight() == w)
            return qd;
        if ((qr == NormRotation(rot + 90000) || qr == NormRotation(rot + 270000)) && q->GetWidth() == w &&
            q->GetHeight() == h)
            return qd;
    }
    const int n = list.NewAperture(shape, h, w, a->GetType(), -1);
    if (n < 0)
        return -1;
    list.GetAt(n)->SetRotation(a->GetRotation());
    return n;
}

int RotateDcode(CDcodeMap& map, CApertureList& list, int d, double degrees, bool rotateDcodes)
{
    if (!rotateDcodes || d < 0 || d >= kDCodeCount)
        return d;
    // The entry is found by D-code alone, before the angle is looked at, so one map must serve a
    // single angle; with mixed angles the first one's result would come back.
    const int mapped = map.GetMappedDcode(d);
    if (mapped >= 0)
        return mapped;
    // 0, 360 and 540 are the turns they reduce to; NaN and infinities turn nothing.
    double x = std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
    if (x < 0.0)
        x += 360.0;
    // A tiny negative remainder such as -1e-20 plus 360 rounds to exactly 360, which must count as
    // no turn.
    if (x >= 360.0)
        x = 0.0;
    // A D-code the turn adds is recorded in the open frame: its undo takes it back.
    std::vector<bool> before;
    CLayerTable* table = GetLayerTable();
    const bool design = table && &list == table->GetApertureList();
    // Turned does not tell a found D-code from an added one, so the defined ones are noted before
    // it runs.
    if (design) {
        before.resize(kDCodeCount);
        for (int k = 0; k < kDCodeCount; ++k)
            before[static_cast<size_t>(k)] = list.IsDefined(k, true);
    }
    int result = Turned(list, d, x);
    if (design && result >= 0 && result < kDCodeCount && result != d && !before[static_cast<size_t>(result)])
        if (const CAperture* added = list.GetAt(result))
            UndoRecorder().AddApertureUndoRecord(result, *added);
    if (result < 0) {
        AddLogLine("No free D-code for D" + std::to_string(d) + " turned by " + std::to_string(static_cast<int>(x)) +
                       " degrees: its items keep D" + std::to_string(d) + ".\n",
                   LOG_WARNING);
        result = d;
    }
    // Stored also when the D-code stays the same, so later items skip the search and a full list
    // is reported once.
    map.SetMappedDcode(d, result);
    return result;
}

int MirrorDcode(CDcodeMap& map, CApertureList& list, int d, int axis, bool mirrorDcodes)
{
    if (!mirrorDcodes || d < 0 || d >= kDCodeCount)
        return d;
    const int mapped = map.GetMappedDcode(d);
    if (mapped >= 0)
        return mapped;
    const CAperture* source = list.GetAperture(d);
    std::unique_ptr<CAperture> copy(source ? source->Clone() : nullptr);
    if (!copy)
        throw CMallocException();
    copy->Mirror(axis);
    if (copy->IsEqual(*source))
        return d;
    CLayerTable* table = GetLayerTable();
    const bool design = table && &list == table->GetApertureList();
    // Searching first without adding shows whether the second call made a new aperture; only a new
    // one is recorded for undo.
    const int found = list.FindOrAddAperture(*copy, false);
    int result = found >= 0 ? found : list.FindOrAddAperture(*copy, true);
    if (design && found < 0 && result >= 0)
        if (const CAperture* added = list.GetAt(result))
            UndoRecorder().AddApertureUndoRecord(result, *added);
    if (result < 0) {
        AddLogLine("No free D-code for D" + std::to_string(d) + " mirrored: its flashes keep D" + std::to_string(d) +
                       ".\n",
                   LOG_WARNING);
        result = d;
    }
    map.SetMappedDcode(d, result);
    return result;
}

int RotateDcode(CDcodeMap& map, int d, double degrees)
{
    CApertureList* list = GetDesignApertureList();
    if (!list)
        return d;
    return RotateDcode(map, *list, d, degrees, GetDesignEnv().Rotate.Value != 0);
}
