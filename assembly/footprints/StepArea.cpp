/*
 * Turns the settings of a step record into polygons in one of three ways: the footprint outline
 * grown by its clearance, one rectangle around everything asked for, or a rectangle per selected
 * pin, merged at the end. GenerateStepArea picks the way from the record's flags and passes on a
 * result code, where 0 is success and the polygons are in the record. A corner radius that does
 * not fit leads to a question whose answer is kept in the profile. The other functions find or
 * make the record of a shape set, measure its polygons, and load or save the default settings.
 */
#include "assembly/footprints/StepArea.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/MessageBoxEx.h"
#include "appsvc/Options.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"

namespace {

constexpr const char* kStepSection = "Step Data";
constexpr int kSizingDepth = 3;
// The largest radius is kept a micrometre inside the smaller half so that a side survives.
constexpr int kRadiusMargin = 100;

using PolyListPtr = std::unique_ptr<CZandroPolyList>;

// Size takes the opposite sign: a positive amount here grows the polygons, a negative one shrinks
// them. The caller owns the new list.
PolyListPtr Grown(const CZandroPolyList& list, int amount)
{
    return PolyListPtr(list.Size(-amount, kSizingDepth));
}

TRct<int> Inflated(const TRct<int>& r, int d) { return TRct<int>(r.x1 - d, r.y1 - d, r.x2 + d, r.y2 + d); }

bool Overlaps(const TRct<int>& a, const TRct<int>& b)
{
    // Touching counts as overlapping: a box that ends at x = 100 meets one that starts at x = 100.
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

void Unite(TRct<int>& into, const TRct<int>& r, bool& any)
{
    // The first rectangle replaces the start value instead of being joined to it; otherwise a
    // start value at the origin would stretch the union to there.
    if (!any) {
        into = r;
        any = true;
        return;
    }
    into = TRct<int>(std::min(into.x1, r.x1), std::min(into.y1, r.y1), std::max(into.x2, r.x2), std::max(into.y2, r.y2));
}

// The corner-radius question, or its remembered answer.
bool UseLargestRadius(bool shiftHeld)
{
    const bool shiftOnly = ProfileGetInt(kStepSection, "Radius Shift Only", 0) != 0;
    // The question is skipped only when an earlier answer was given with the box ticked and Shift
    // is not held. Holding Shift brings the question back, so the remembered answer can be
    // changed.
    if (shiftOnly && !shiftHeld)
        return ProfileGetInt(kStepSection, "Adjust Radius", 1) != 0;
    CMessageBoxEx box("Generate Part Step Area", "Specified corner radius is too large, use maximum radius possible?",
                      {"Yes", "No"}, true, shiftOnly);
    // Any result other than the first button counts as no, and a no is remembered just like a yes.
    const bool yes = box.DoModal() == kBoxSlotIds[0];
    ProfilePutInt(kStepSection, "Radius Shift Only", box.GetCheck() ? 1 : 0);
    ProfilePutInt(kStepSection, "Adjust Radius", yes ? 1 : 0);
    return yes;
}

// A plain or rounded rectangle polygon into out.
int RectanglePolygon(const TRct<int>& r, bool round, int radius, bool shiftHeld, PolyListPtr& out)
{
    if (round) {
        radius = FitCornerRadius(r, radius, shiftHeld);
        if (radius < 0)
            return STEP_RADIUS_TOO_LARGE;
    }
    if (r.IsEmpty())
        return STEP_CONVERSION_ERROR;
    PolyListPtr list = RctToPolyList(r);
    if (!list || list->IsEmpty())
        return STEP_CONVERSION_ERROR;
    // Shrinking by the radius and growing back by it leaves the sides in place and rounds the
    // corners. A 100000 x 60000 rectangle with radius 25400 shrinks to 49200 x 9200 and returns to
    // its size. Radius 0 keeps square corners.
    if (round && radius > 0) {
        PolyListPtr shrunk = Grown(*list, -radius);
        if (!shrunk || shrunk->IsEmpty())
            return STEP_SIZING_ERROR;
        list = Grown(*shrunk, radius);
        if (!list || list->IsEmpty())
            return STEP_SIZING_ERROR;
    }
    // The output is set only on success; after an error code the caller's list is untouched.
    out = std::move(list);
    return STEP_OK;
}

// Appends to the polygons already in the record, so a mode that replaces them all has to clear
// them first. A polygon that yields no item is left out.
void StorePolygons(CStepData& step, const CZandroPolyList& list)
{
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n))
        if (std::unique_ptr<CDbPoly> item = PolyToPolyItem(n->Obj()))
            step.polygons.push_back(std::move(item));
}

void DeletePolygons(CStepData& step)
{
    step.polygons.clear();
}

int OutlineMode(CStepData& step, const CFootPrint& footprint)
{
    // Cleared before the first step that can fail, so a failed run leaves no polygons of earlier
    // settings behind.
    DeletePolygons(step);
    PolyListPtr list = PolygonToPolyList(&footprint.outline);
    if (!list || list->IsEmpty())
        return STEP_CONVERSION_ERROR;
    PolyListPtr grown = Grown(*list, step.outlineClearance);
    if (!grown || grown->IsEmpty())
        return STEP_SIZING_ERROR;
    StorePolygons(step, *grown);
    return STEP_OK;
}

int RectangleMode(CStepData& step, const CFootPrint& footprint, const std::vector<CPinItem>& pads,
                  const std::vector<CPinItem>& paste, bool shiftHeld)
{
    DeletePolygons(step);
    TRct<int> area(0, 0, 0, 0);
    bool any = false;
    // Each item is inflated by its own clearance before the union, so different items can set
    // different sides: a pad ending at 1000 with clearance 200 reaches 1200 and outweighs a paste
    // opening ending at 1100 with clearance 50.
    const auto add = [&](const std::vector<CPinItem>& items, int clearance) {
        for (const CPinItem& i : items)
            if (i.item)
                Unite(area, Inflated(i.item->GetExtents(), clearance), any);
    };
    if (step.flags & CStepData::KEEP_PASTE_CLEARANCE)
        add(paste, step.pasteClearance);
    if (step.flags & CStepData::KEEP_ELECTRICAL_CLEARANCE)
        add(pads, step.electricalClearance);
    if (step.flags & CStepData::KEEP_OUTLINE_CLEARANCE)
        if (PolyListPtr outline = PolygonToPolyList(&footprint.outline); outline && !outline->IsEmpty())
            Unite(area, Inflated(RctFromZandroRect(outline->BBox()), step.outlineClearance), any);
    // With nothing to enclose, the empty rectangle makes RectanglePolygon fail; the zero start
    // value must not pass as an area at the origin.
    if (!any)
        area = TRct<int>(1, 1, 0, 0);
    PolyListPtr polygon;
    // A declined radius says so, as a pin's rectangle does; any other failure is a sizing error.
    const int code =
        RectanglePolygon(area, (step.flags & CStepData::ROUND_CORNERS) != 0, step.cornerRadius, shiftHeld, polygon);
    if (code == STEP_RADIUS_TOO_LARGE)
        return code;
    if (code != STEP_OK)
        return STEP_SIZING_ERROR;
    StorePolygons(step, *polygon);
    return STEP_OK;
}

// Unlike the other two modes this one does not clear the record first: polygons of pins that are
// not selected stay, so step areas can be built up pin by pin.
int PerPinMode(CStepData& step, const CFootPrint& footprint, const std::vector<CPinItem>& pads,
               const std::vector<CPinItem>& paste, bool shiftHeld)
{
    // New rectangles gather here, apart from the record, so the overlap test in a later pass
    // cannot remove those of an earlier one.
    auto working = std::make_unique<CZandroPolyList>();
    const bool round = (step.flags & CStepData::ROUND_CORNERS) != 0;
    const auto add = [&](const std::vector<CPinItem>& items, int clearance) {
        for (const CPinItem& i : items) {
            if (!i.item)
                continue;
            // The pin number is checked before it is used as an index; items naming no pin of this
            // footprint are skipped.
            const bool inRange = i.pin >= 0 && i.pin < footprint.GetPinCount();
            if (!inRange || !footprint.pins[static_cast<size_t>(i.pin)].IsSelected())
                continue;
            const TRct<int> e = i.item->GetExtents();
            // Compared with the item's bare extents, not the inflated ones, so a neighbour's
            // polygon that only reaches into the clearance stays.
            std::erase_if(step.polygons, [&](const std::unique_ptr<CDbPoly>& p) { return Overlaps(p->GetExtents(), e); });
            PolyListPtr rect;
            if (const int code = RectanglePolygon(Inflated(e, clearance), round, step.cornerRadius, shiftHeld, rect)) {
                // One failing pin drops everything, including the kept polygons of other pins.
                DeletePolygons(step);
                return code;
            }
            // The list in rect ends with this iteration, so the working list gets copies.
            for (auto* n = rect->GetFirst(); n; n = rect->GetNext(n))
                working->Add(new CZandroPoly(*n->Obj()));
        }
        return STEP_OK;
    };
    if (step.flags & CStepData::KEEP_ELECTRICAL_CLEARANCE)
        if (const int code = add(pads, step.electricalClearance))
            return code;
    if (step.flags & CStepData::KEEP_PASTE_CLEARANCE)
        if (const int code = add(paste, step.pasteClearance))
            return code;
    // Reached when no item belongs to a selected pin; nothing was removed in that case and the
    // record keeps its polygons.
    if (working->IsEmpty())
        return STEP_SIZING_ERROR;
    working->RecomputeBBox();
    // Merging joins the overlapping rectangles of neighbouring pins, and of a pin's pad and paste
    // opening. Only the new rectangles take part, not the polygons already in the record.
    PolyListPtr merged(working->Merge(kSizingDepth));
    if (!merged || merged->IsEmpty())
        return STEP_SIZING_ERROR;
    StorePolygons(step, *merged);
    return STEP_OK;
}

}  // namespace

// For a 60000 x 40000 rectangle the halves are 30000 and 20000. Radius 15000 is returned as it is;
// 25400 raises the question and, when agreed, becomes 19900. With a smaller half of less than 100
// the agreed radius is 0, which means square corners.
int FitCornerRadius(const TRct<int>& r, int radius, bool shiftHeld)
{
    const int halfW = (r.x2 - r.x1) / 2;
    const int halfH = (r.y2 - r.y1) / 2;
    if (radius <= halfW && radius <= halfH)
        return radius;
    if (!UseLargestRadius(shiftHeld))
        return -1;
    return std::max(0, std::min(halfW, halfH) - kRadiusMargin);
}

std::string GetStepErrorText(int code)
{
    switch (code) {
    case STEP_OK: return "";
    case STEP_NO_CLEARANCE: return "No clearance values specified, unable to generate step area.";
    case STEP_RADIUS_TOO_LARGE: return "Unable to round corners, step area too small for corner radius.";
    case STEP_CONVERSION_ERROR: return "Unable to create step area, data conversion error.";
    case STEP_SIZING_ERROR: return "Unable to create step area, data sizing error.";
    case STEP_INVALID_SHAPE_SET: return "Unable to create step area, invalid shape set specified.";
    default: return "Unrecognized error.";
    }
}

CStepData* FindStepData(StepDataList& list, STRID shapeSet, bool create)
{
    if (CStepData* found = FindStepData(list, shapeSet))
        return found;
    if (!create)
        return nullptr;
    list.push_back(std::make_unique<CStepData>(shapeSet));
    // The list owns the record. Each record is allocated on its own, so the pointer stays good
    // when the list grows, until the record is removed.
    return list.back().get();
}

CStepData* GetFootPrintStepData(CFootPrint& footprint, STRID shapeSet, bool create)
{
    return FindStepData(footprint.stepData, shapeSet, create);
}

CStepData* GetDeviceStepData(CDevice& device, STRID shapeSet, bool fallback, bool create)
{
    if (CStepData* own = FindStepData(device.stepData, shapeSet))
        return own;
    // A footprint record found here wins over create, so no device record is made. The caller then
    // holds the footprint's record, and a change to it shows in every device that falls back to
    // it; pass fallback as false to get the device's own.
    if (fallback && device.footprint)
        if (CStepData* fp = FindStepData(device.footprint->stepData, shapeSet))
            return fp;
    return create ? FindStepData(device.stepData, shapeSet, true) : nullptr;
}

bool HasStepData(const CFootPrint& footprint, STRID shapeSet, bool devices)
{
    if (FindStepData(footprint.stepData, shapeSet))
        return true;
    if (devices)
        for (const auto& d : footprint.devices)
            if (FindStepData(d->stepData, shapeSet))
                return true;
    return false;
}

TRct<int> GetStepExtents(const CStepData& step)
{
    TRct<int> r(1, 1, 0, 0);
    bool any = false;
    for (const auto& p : step.polygons)
        Unite(r, p->GetExtents(), any);
    return r;
}

int GenerateStepArea(CStepData& step, const CFootPrint& footprint, const std::vector<CPinItem>& pads,
                     const std::vector<CPinItem>& paste, bool shiftHeld)
{
    // The order of the tests ranks the flags: following the outline wins over one area per pin.
    // One area per pin needs the paste or electrical clearance; with the outline clearance alone
    // it falls through to the single rectangle.
    constexpr std::uint32_t kClearances = CStepData::KEEP_PASTE_CLEARANCE | CStepData::KEEP_ELECTRICAL_CLEARANCE |
                                          CStepData::KEEP_OUTLINE_CLEARANCE;
    int code = STEP_OK;
    if (!(step.flags & kClearances)) {
        DeletePolygons(step);
        code = STEP_NO_CLEARANCE;
    } else if ((step.flags & CStepData::KEEP_OUTLINE_CLEARANCE) && (step.flags & CStepData::CONFORM_TO_OUTLINE)) {
        code = OutlineMode(step, footprint);
    } else if ((step.flags & (CStepData::KEEP_PASTE_CLEARANCE | CStepData::KEEP_ELECTRICAL_CLEARANCE)) &&
               (step.flags & CStepData::STEP_PER_PIN)) {
        code = PerPinMode(step, footprint, pads, paste, shiftHeld);
    } else {
        code = RectangleMode(step, footprint, pads, paste, shiftHeld);
    }
    // Cleared whatever the result code, also when the run failed.
    step.flags &= ~CStepData::IMPORTED_POLYGONS;
    return code;
}

// Sets only the stored settings; the record's shape set and polygons stay as they are. The key
// names must match those in SaveStepDefaults, or the saved value is not found and the fallback
// applies.
void LoadStepDefaults(CStepData& step)
{
    step.flags = static_cast<std::uint32_t>(ProfileGetInt(kStepSection, "Flags", 1));
    step.thicknessId = ProfileGetInt(kStepSection, "Thickness Id", -1);
    step.pasteClearance = ProfileGetInt(kStepSection, "Paste Clearance", 25400);
    step.electricalClearance = ProfileGetInt(kStepSection, "Electrical Clearance", 25400);
    step.outlineClearance = ProfileGetInt(kStepSection, "Outline Clearance", 25400);
    // This key holds the radius; whether corners are rounded at all is a bit in the flags.
    step.cornerRadius = ProfileGetInt(kStepSection, "Round Corners", 25400);
}

void SaveStepDefaults(const CStepData& step)
{
    ProfilePutInt(kStepSection, "Flags", static_cast<int>(step.flags & ~CStepData::IMPORTED_POLYGONS));
    ProfilePutInt(kStepSection, "Thickness Id", step.thicknessId);
    ProfilePutInt(kStepSection, "Paste Clearance", step.pasteClearance);
    ProfilePutInt(kStepSection, "Electrical Clearance", step.electricalClearance);
    ProfilePutInt(kStepSection, "Outline Clearance", step.outlineClearance);
    ProfilePutInt(kStepSection, "Round Corners", step.cornerRadius);
}
