/*
 * Walks the paste-shape tables of a library's footprints and devices and counts, drops or rewrites
 * their entries against the library's shape sets. Validation and renaming share one path: a
 * visitor gets each footprint's table and then the tables of its devices, and a rule decides for
 * each entry whether it stays, possibly after changing it. Counting only reads the tables, and
 * marking off-centre pins writes nothing but the pins' justification. Renaming finds its entries
 * by the set's present name, so it has to run while the set still carries that name.
 */
#include "assembly/footprints/ShapeTableUpkeep.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/PasteShapes.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

// Pad off its centre by more than this (database units) in x or y.
constexpr int kOffCentre = 10;

void ForEachTable(CFootPrintLibrary& library, const std::function<void(CPasteShapeTable&)>& visit)
{
    for (const auto& fp : library.footprints) {
        if (!fp)
            continue;
        visit(fp->pasteShapes);
        for (const auto& d : fp->devices)
            if (d)
                visit(d->pasteShapes);
    }
}

// Deletes the entries the rule gives false for; the rule may change the entry it keeps.
void KeepEntries(CPasteShapeTable& table, const std::function<bool(_SHAPE_INFO&)>& keep)
{
    // The entries that stay keep their order within each list.
    for (auto& list : table.lists)
        list.erase(std::remove_if(list.begin(), list.end(), [&](_SHAPE_INFO& e) { return !keep(e); }), list.end());
}

}  // namespace

std::unordered_map<STRID, int> CountShapeUse(const CFootPrintLibrary& library, STRID shapeSet)
{
    std::unordered_map<STRID, int> uses;
    const CStencilShapeSet* set = FindShapeSet(library.shapeSets, shapeSet);
    if (!set)
        return uses;
    // Starting every held shape at 0 also makes this map the filter: the find below ignores an
    // assigned shape that was not entered here.
    for (const auto& shape : set->shapes)
        if (shape)
            uses[shape->name] = 0;
    std::vector<STRID> found;
    const auto count = [&](const CPasteShapeTable& table) {
        // The list is shared between calls; without emptying it, the shapes of the previous table
        // would be counted again for this one.
        found.clear();
        CollectTableShapes(table, shapeSet, found);
        for (STRID s : found)
            if (auto it = uses.find(s); it != uses.end())
                ++it->second;
    };
    for (const auto& fp : library.footprints) {
        if (!fp)
            continue;
        // A footprint's own table counts by itself only without devices. With three devices that
        // all resolve to a shape, the count is 3, not 4.
        if (fp->devices.empty())
            count(fp->pasteShapes);
        for (const auto& d : fp->devices)
            if (d)
                count(d->pasteShapes);
    }
    return uses;
}

void ValidateShapeTables(CFootPrintLibrary& library)
{
    const STRID noPaste = NoPasteShapeId();
    ForEachTable(library, [&](CPasteShapeTable& table) {
        KeepEntries(table, [&](_SHAPE_INFO& e) {
            const CStencilShapeSet* set = FindShapeSet(library.shapeSets, e.shapeSet);
            if (!set)
                return false;
            // "NoPaste" is compared first because a set need not hold it as a shape. An entry that
            // already had shape 0 is deleted as well, and a "NoPaste" entry goes when its set is
            // gone.
            if (e.shape != 0 && e.shape != noPaste && !set->FindShape(e.shape))
                e.shape = 0;
            return e.shape != 0;
        });
    });
}

void RenameShapeSet(CFootPrintLibrary& library, const CStencilShapeSet& set)
{
    const STRID present = StringId(set.name);
    // A pending name of 0 means the name stays, so shapes can be renamed while the set keeps its
    // name, and the other way round.
    const STRID renamed = set.pendingName ? set.pendingName : present;
    const STRID noPaste = NoPasteShapeId();
    ForEachTable(library, [&](CPasteShapeTable& table) {
        KeepEntries(table, [&](_SHAPE_INFO& e) {
            if (e.shapeSet != present || e.shape == 0 || e.shape == noPaste)
                return true;
            const CStencilShape* shape = set.FindShape(e.shape);
            if (!shape)
                return false;
            e.shape = shape->pendingName ? shape->pendingName : shape->name;
            e.shapeSet = renamed;
            // Reset on every rewritten entry, also when both names come out unchanged.
            e.cached = 0;
            return true;
        });
    });
}

bool MarkOffCentrePins(CFootPrint& footprint)
{
    const CApertureList& apertures = footprint.GetApertures();
    const CFootPrintLibrary* library = footprint.library;
    bool changed = false;
    for (int i = 0; i < footprint.GetPinCount(); ++i) {
        CPin& pin = footprint.pins[static_cast<size_t>(i)];
        if (pin.pasteJustification != 0)
            continue;
        // A placed aperture of -1 means none, and the pin's own aperture counts instead.
        CAperture* pad = apertures.GetAperture(pin.placedAperture != -1 ? pin.placedAperture : pin.aperture);
        if (!pad)
            continue;
        const TRct<int> r = pad->GetOutlineExtents();
        // The sum is taken in 64 bits so that large coordinates cannot overflow. Halving drops the
        // fraction: x from -100 to 121 gives 10, which still counts as centred.
        const long long cx = (static_cast<long long>(r.x1) + r.x2) / 2;
        const long long cy = (static_cast<long long>(r.y1) + r.y2) / 2;
        if (std::llabs(cx) <= kOffCentre && std::llabs(cy) <= kOffCentre)
            continue;
        bool justifies = false;
        // One self-justifying shape in a single set is enough to leave the pin alone. Without a
        // library no set can do so, and the pin is marked.
        if (library)
            for (const auto& set : library->shapeSets) {
                if (!set)
                    continue;
                const STRID shapeId = LookupPinShape(footprint.pasteShapes, i, StringId(set->name));
                const CStencilShape* shape = shapeId ? set->FindShape(shapeId) : nullptr;
                if (shape && shape->useJustification) {
                    justifies = true;
                    break;
                }
            }
        if (!justifies) {
            pin.pasteJustification = 9;
            changed = true;
        }
    }
    return changed;
}
