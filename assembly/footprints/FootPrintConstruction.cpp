// How footprints come into being: copies (with new numbers or the same ones), the library copy the
// dialogs edit, the builders from a stencil match record and from board items, the default
// outline, shape-set duplication and a pin's take-over of a pad's pin reference.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintServices.h"
#include "assembly/footprints/PinApertures.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/UserProp.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilShapeSet.h"

namespace {

// Replaces the target's properties with copies of its own, so the two sides share none. A source
// without a list leaves the target empty. The two must be different objects, because the target is
// emptied before the source is read.
void CopyProperties(const CPropertyManager& from, CPropertyManager& to)
{
    to.FreeProperties();
    const CPropertyList* list = from.GetPropertyList();
    if (!list)
        return;
    for (const auto& prop : *list)
        if (prop)
            to.AddProp(std::make_unique<CUserProp>(*prop));
}

// Everything a copy takes over from its source (numbers, devices and library apart).
void CopyContent(const CFootPrint& source, CFootPrint& copy)
{
    copy.kind = FP_KIND_FOOTPRINT;
    copy.name = source.name;
    copy.centroid = source.centroid;
    copy.insertionPoint = source.insertionPoint;
    copy.refDesLocation = source.refDesLocation;
    copy.outline = source.outline;
    copy.outlineOffset = source.outlineOffset;
    copy.symmetryAngle = source.symmetryAngle;
    copy.accumulatedRotation = source.accumulatedRotation;
    copy.singleColumn = source.singleColumn;
    copy.createdTime = source.createdTime;
    copy.modifiedTime = source.modifiedTime;
    copy.tolerance = source.tolerance;
    copy.pinOneName = source.pinOneName;
    copy.pinOneOrientation = source.pinOneOrientation;
    copy.height = source.height;
    copy.comment = source.comment;
    copy.assembly = source.assembly;
    copy.silkscreen = source.silkscreen;
    copy.largestApertureSize = source.largestApertureSize;
    copy.smallestApertureSize = source.smallestApertureSize;
    CopyProperties(source, copy);
    copy.fixedGaps = source.fixedGaps;
    // The target comes first here, the other way round from CopyProperties.
    CopyStepDataList(copy.stepData, source.stepData);
    copy.pins = source.pins;
    copy.pasteShapes.CopyFrom(source.pasteShapes);
    // What a new footprint starts with.
    copy.pinLabelFit = 2;
    copy.minPinClearance = INT32_MAX;
    copy.pitch = INT32_MAX;
    copy.mountTypeClass = 3;
    copy.pasteAssignedCount = -2;
    copy.pasteAssignedSet = 0;
    copy.ClearMarks();
}

// Adds to the devices the copy already has; Assign therefore clears the footprint first. Devices
// marked deleted are copied too. With newNumbers each copy becomes a device of its own, otherwise
// it keeps standing for the same one.
void CopyDevices(const CFootPrint& source, CFootPrint& copy, bool newNumbers)
{
    for (const auto& device : source.devices) {
        if (!device)
            continue;
        auto d = std::make_unique<CDevice>(&copy, *device);
        if (newNumbers) {
            d->number = NextDeviceNumber();
        } else {
            // An exact copy is the same device: everything but the owner carries over.
            d->kind = device->kind;
            d->deleted = device->deleted;
            d->replacement = device->replacement;
            d->mergeMark = device->mergeMark;
            d->currentRow = device->currentRow;
            d->expandedRow = device->expandedRow;
            d->category = device->category;
            d->deviceClass = device->deviceClass;
        }
        copy.AddDevice(std::move(d));
    }
}

// Each pin's first assignment of the source set gets a copy under the new set.
void DuplicateTableSet(CPasteShapeTable& table, STRID source, STRID target)
{
    // There is one list per pin. A pin without an assignment in the source set gets none in the
    // target set, and entries the target set already has stay in front of the new one.
    for (auto& list : table.lists) {
        const auto it =
            std::find_if(list.begin(), list.end(), [&](const _SHAPE_INFO& s) { return s.shapeSet == source; });
        if (it == list.end())
            continue;
        // Built as a separate value before the push, since growing the list makes the iterator
        // invalid.
        const _SHAPE_INFO copy{target, it->shape, 0};
        list.push_back(copy);
    }
}

// Built pins are ordered (and named) by their pattern; their numbers follow that order.
void OrderAndNumberBuiltPins(CFootPrint& footprint, bool bottomSide)
{
    // Ordering has to come before numbering, and both before paste shapes are assigned, because
    // those are stored by pin position. A pin that has a name after ordering keeps it; an unnamed
    // one at index 2 becomes "3".
    footprint.OrderBuiltPins(true, bottomSide);
    for (int i = 0; i < footprint.GetPinCount(); ++i) {
        CPin& pin = footprint.pins[static_cast<size_t>(i)];
        pin.orderIndex = i;
        if (pin.name == 0)
            pin.name = StringId(std::to_string(i + 1));
    }
}

// A null item or one without a layer counts as not on the bottom, and so do inner layers.
bool OnBottomPadLayer(const CDbItem* item)
{
    const CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!layer)
        return false;
    return layer->Type == LT_BOTTOM || layer->Type == LT_MASK_BOT || layer->Type == LT_PASTE_BOT;
}

// A zero id for either the set or the shape means there is nothing to assign, so a builder can be
// called without paste shapes.
void AssignShapeToAllPins(CFootPrint& footprint, STRID shapeSet, STRID shape)
{
    if (shapeSet == 0 || shape == 0)
        return;
    for (int i = 0; i < footprint.GetPinCount(); ++i)
        footprint.pasteShapes.SetShape(i, shapeSet, shape);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// copies

std::unique_ptr<CFootPrint> CFootPrint::CopyAsNew(const CFootPrint& source)
{
    // The copy points to the source's library but is not added to it; the caller owns it and
    // decides. Footprint and devices get numbers of their own, so source and copy can live side by
    // side.
    auto copy = std::make_unique<CFootPrint>(source.library);
    CopyContent(source, *copy);
    CopyDevices(source, *copy, true);
    return copy;
}

std::unique_ptr<CFootPrint> CFootPrint::CopyExact(const CFootPrint& source, CFootPrintLibrary* target)
{
    // The tag keeps the constructor from giving a number, as the source's number is taken over on
    // the next line. Source and copy are then indistinguishable by number and belong in different
    // libraries.
    auto copy = std::make_unique<CFootPrint>(target, CFootPrint::NoNumberTag{});
    copy->number = source.number;
    CopyContent(source, *copy);
    CopyDevices(source, *copy, false);
    return copy;
}

// Overwrites this footprint in place, so pointers to it stay valid while its former devices are
// replaced. The library it belongs to is not changed. Fields that are not listed keep what Clear
// leaves in them.
void CFootPrint::Assign(const CFootPrint& source)
{
    // Without this test Clear would wipe the source before it is read.
    if (&source == this)
        return;
    Clear();
    number = source.number;
    name = source.name;
    centroid = source.centroid;
    insertionPoint = source.insertionPoint;
    refDesLocation = source.refDesLocation;
    outline = source.outline;
    originMoved = source.originMoved;
    symmetryAngle = source.symmetryAngle;
    outlineOffset = source.outlineOffset;
    pins = source.pins;
    pasteShapes.CopyFrom(source.pasteShapes);
    CopyDevices(source, *this, false);
    CopyStepDataList(stepData, source.stepData);
    CopyProperties(source, *this);
    // The result is a live, unselected footprint even if the source was marked deleted.
    deleted = 0;
    selected = 0;
    stopSearch = 0;
}

// Assign does not touch the owner, so it is set here. Assigning to an existing library leaves that
// library with its own design.
CFootPrintLibrary::CFootPrintLibrary(const CFootPrintLibrary& source) : owner(source.owner) { Assign(source); }

void CFootPrintLibrary::Assign(const CFootPrintLibrary& source)
{
    if (&source == this)
        return;
    DeleteShapeSets(shapeSets);
    // All former footprints are destroyed, so pointers taken from this library earlier are invalid
    // from here on. The source's empty entries are not carried over, and positions may therefore
    // differ between the two.
    footprints.clear();
    footprints.reserve(source.footprints.size());
    // The source is in name order already: appended, not sorted in again.
    for (const auto& fp : source.footprints) {
        if (!fp)
            continue;
        footprints.push_back(CFootPrint::CopyExact(*fp, this));
        footprints.back()->library = this;
    }
    CopyShapeSets(shapeSets, source.shapeSets);
}

// ---------------------------------------------------------------------------------------
// outline, centroid, reference designator

void CFootPrint::SetDefaultOutline()
{
    // Cleared before the extents are tested, so a footprint without usable pins ends up with no
    // outline instead of an old one.
    ClearOutline();
    TRct<int> r = GetPinExtents();
    if (r.IsEmpty())
        return;
    // The margin goes on all four sides: extents (0,0)-(100,50) with an offset of 10 give
    // (-10,-10)-(110,60).
    r.x1 -= outlineOffset;
    r.y1 -= outlineOffset;
    r.x2 += outlineOffset;
    r.y2 += outlineOffset;
    // A negative offset can push the edges past each other. Normalizing puts them in order again,
    // and a rectangle left without width or height, such as 50 high with an offset of -25, gives
    // no outline.
    r.Normalize();
    if (r.Width() == 0 || r.Height() == 0)
        return;
    outline.AddCrn(TPt<int>(r.x1, r.y1));
    outline.AddCrn(TPt<int>(r.x1, r.y2));
    outline.AddCrn(TPt<int>(r.x2, r.y2));
    outline.AddCrn(TPt<int>(r.x2, r.y1));
    // The first corner is repeated to close the outline.
    outline.AddCrn(TPt<int>(r.x1, r.y1));
    outline.SetFlagBits(0x20, false);
}

void CFootPrint::UpdateCentroid()
{
    // The centre of the pins' extents, so many pins on one side do not pull it over as a mean
    // would. Without pins or extents it falls back to the origin.
    const TRct<int> r = GetPinExtents();
    centroid = pins.empty() || r.IsEmpty() ? TPt<int>(0, 0) : r.GetCenter();
    symmetryAngle = -1;
}

void CFootPrint::SetDefaultRefDesLocation()
{
    // Empty extents leave the location as it was. With a height of 400 and a pin under the centre
    // the text moves up by 100; the new place is not tested for pins again.
    const TRct<int> r = GetExtents();
    if (r.IsEmpty())
        return;
    TPt<int> at = r.GetCenter();
    // Not on a pad: a pin under the centre pushes the text up by a quarter of the height.
    if (FindPinAtPoint(at))
        at.y += r.Height() / 4;
    refDesLocation = at;
}

// ---------------------------------------------------------------------------------------
// shape sets

void CFootPrintLibrary::DuplicateShapeSet(STRID source, STRID target)
{
    for (const auto& fp : footprints)
        if (fp)
            fp->DuplicateShapeSet(source, target);
}

// Devices hold paste tables of their own, so the new set has to be added there as well as in the
// footprint's table.
void CFootPrint::DuplicateShapeSet(STRID source, STRID target)
{
    DuplicateTableSet(pasteShapes, source, target);
    for (const auto& device : devices)
        if (device)
            DuplicateTableSet(device->pasteShapes, source, target);
}

// ---------------------------------------------------------------------------------------
// builders

std::unique_ptr<CFootPrint> CFootPrint::FromStencilMatch(const CStencilMatchCriteria& match, STRID shapeSet,
                                                         STRID shape, CFootPrintLibrary* library)
{
    // Pins and their apertures are made first, then ordered; paste table, outline and aperture
    // range follow because they depend on the final pins. The footprint is returned to the caller
    // and not added to the library.
    auto fp = std::make_unique<CFootPrint>(library);
    const int count = static_cast<int>(match.items.size());
    char name[64];
    // Eight items with match index 3 give "SMD8_Match3".
    std::snprintf(name, sizeof name, "SMD%d_Match%d", count, static_cast<int>(match.index));
    fp->name = name;
    CApertureList& list = fp->GetApertures();
    // One pin per item, also for a null item, which leaves its pin as constructed and keeps the
    // count equal to the one in the name.
    std::vector<CPin> built(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CDbItem* item = match.items[static_cast<size_t>(i)].get();
        if (!item)
            continue;
        // The record's D-codes index its own aperture table.
        const int index = item->GetDCodeValue();
        // A D-code outside the record's table leaves -1, so no aperture is made for it and the
        // table is not read out of bounds.
        int dcode = -1;
        if (index >= 0 && static_cast<size_t>(index) < match.apertures.size())
            dcode = match.apertures[static_cast<size_t>(index)].CreateHiddenAperture(match);
        PinFromItemAt(built[static_cast<size_t>(i)], *item, dcode, list);
        // The item belongs to the match record, which the footprint may outlive, so the pin must
        // not keep pointing to it.
        built[static_cast<size_t>(i)].item = nullptr;
    }
    fp->SetPins(std::move(built));
    OrderAndNumberBuiltPins(*fp, false);
    fp->UpdateCentroid();
    fp->SetDefaultRefDesLocation();
    fp->pasteShapes.Resize(fp->GetPinCount());
    AssignShapeToAllPins(*fp, shapeSet, shape);
    fp->SetDefaultOutline();
    fp->UpdateApertureRange();
    // A device is created here, which FromItems leaves to its caller.
    fp->NewDevice();
    return fp;
}

std::unique_ptr<CFootPrint> CFootPrint::FromItems(const std::string& footprintName, const std::vector<CDbItem*>& items,
                                                  CLayer* drillLayer, int matchTolerance, CFootPrintLibrary* library)
{
    // Builds from board items, with the same order of steps as FromStencilMatch: pins, pin order,
    // then everything derived from them. No paste shapes are assigned and the table is just sized.
    auto fp = std::make_unique<CFootPrint>(library);
    fp->name = footprintName;
    fp->tolerance = matchTolerance;
    CApertureList& list = fp->GetApertures();
    bool bothOuter = false;
    // Whether the design has both outer layers matters only when no drill layer is given. The
    // library's own design is asked first, then the current one.
    if (!drillLayer) {
        const CLayerTable* table = library && library->owner ? library->owner : GetLayerTable();
        bothOuter = table && table->GetTopLayer() && table->GetBottomLayer();
    }
    std::vector<CPin> built(items.size());
    // A single item becomes a pin straight from its aperture. The item's own aperture list comes
    // first, the footprint's list if it has none. If the D-code finds nothing, the pin still gets
    // its item.
    if (items.size() == 1 && items.front()) {
        const CDbItem& item = *items.front();
        const int dcode = item.GetDCodeValue();
        const CApertureList* source = item.GetApertureList();
        const CAperture* ap = source ? source->GetAt(dcode) : list.GetAt(dcode);
        if (ap)
            built.front().FromAperture(*ap, list);
        // The pin keeps a pointer to the board item, so the item has to live as long as the pin
        // uses it.
        built.front().item = items.front();
    } else {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i])
                built[i].FromFlash(*items[i], drillLayer, bothOuter, list);
    }
    fp->SetPins(std::move(built));
    // The first item decides the side for the whole footprint; an empty list or a null first item
    // counts as top.
    OrderAndNumberBuiltPins(*fp, !items.empty() && OnBottomPadLayer(items.front()));
    fp->UnmirrorPinApertures();
    fp->UpdateCentroid();
    fp->SetDefaultRefDesLocation();
    fp->pasteShapes.Resize(fp->GetPinCount());
    fp->SetDefaultOutline();
    fp->UpdateApertureRange();
    return fp;
}

// ---------------------------------------------------------------------------------------
// pins

bool CPin::TakeUserPinData(CDbItem& pad, const std::string& designator)
{
    // Takes over what a pad says about this pin. Until the pad has proved to name both this
    // designator and this pin, nothing is changed; false means that pad and pin are as before.
    if (designator.empty())
        return false;
    std::string refdes, pinName, rest;
    if (!GetUserPinData(pad, refdes, pinName, rest))
        return false;
    if (refdes != designator || pinName != GetName())
        return false;
    CPropertyList* props = pad.GetPropertyList();
    if (!props)
        return false;
    static const STRID pinRef = StringId("PinRef");
    static const STRID padStack = StringId("padstackDefRef");
    if (props->Find(pinRef))
        props->Remove(pinRef);
    // A title the pin already has is kept.
    if (title == 0 && !rest.empty())
        title = StringId(rest);
    // The padstack reference is removed from the pad only if the pin holds the same one. A
    // different one stays on the pad, so that the information is not lost.
    if (const CUserProp* p = props->Find(padStack);
        p && p->GetKind() == UPK_STRING && padStackRef != 0 && p->GetString() == padStackRef)
        props->Remove(padStack);
    return true;
}
