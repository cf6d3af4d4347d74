/*
 * Holds the footprint library's data: footprints own their pins and devices, and the library owns
 * the footprints, both in natural name order. Each device's paste table points to its footprint's
 * table, so a shape not set on the device is looked up there. Tables are sized by pin count, which
 * SetPins keeps in step for the footprint and its devices. Lists are placed by binary search, so a
 * renamed footprint has to go through Resort. Extents, paste results and the number index are
 * caches that are dropped or checked when their sources change. Numbers for new footprints and
 * devices come from two session counters.
 */
#include "assembly/footprints/FootPrintLibrary.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "apertures/ApertureList.h"
#include "apertures/Aperture.h"
#include "appsvc/Messages.h"
#include "assembly/footprints/DeviceColor.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "fab/ItemGap.h"
#include "fab/PolyItemConvert.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"

// ---------------------------------------------------------------------------------------
// number counters

namespace {

// Returns a reference into the session value, so that callers can raise the counter in place.
int& FootPrintCounter()
{
    static CSessionValue<int> v(SessionTier::Domain, "assembly.footprintNumber", 0);
    return *v;
}

int& DeviceCounter()
{
    static CSessionValue<int> v(SessionTier::Domain, "assembly.deviceNumber", 0);
    return *v;
}

// Imported step areas this close are the same area.
constexpr int kStepPolygonSlack = 30;

// The platform clock, which tests fix so that two runs save the same times.
std::int64_t NowSeconds() { return static_cast<std::int64_t>(CurrentTime()); }

// Natural name order: the place before the first entry whose name compares greater.
template <class T>
size_t NamePlace(const std::vector<std::unique_ptr<T>>& list, const std::string& name)
{
    // The list is in name order: a binary search keeps adding one by one n log n in comparisons.
    const auto it = std::upper_bound(list.begin(), list.end(), name, [](const std::string& n, const auto& entry) {
        // Finds the place after equal names, so entries of one name keep the order in which they
        // came: adding FP_2 to FP_1, FP_2, FP_10 gives place 2.
        return CompareNatural(n, entry->name) < 0;
    });
    return static_cast<size_t>(it - list.begin());
}

}  // namespace

int HighestFootPrintNumber() { return FootPrintCounter(); }
int HighestDeviceNumber() { return DeviceCounter(); }
// Counts up before returning, so with the counter starting at 0 the first number handed out is 1.
int NextFootPrintNumber() { return ++FootPrintCounter(); }
int NextDeviceNumber() { return ++DeviceCounter(); }

// For numbers that did not come from the counter, so that later ones do not collide with them.
// With the counter at 5, raising to 12 makes the next number 13, while raising to 3 changes
// nothing.
void RaiseFootPrintNumber(int number)
{
    int& c = FootPrintCounter();
    c = std::max(c, number);
}

void RaiseDeviceNumber(int number)
{
    int& c = DeviceCounter();
    c = std::max(c, number);
}

// ---------------------------------------------------------------------------------------
// paste-shape tables

void CPasteShapeTable::Resize(int count)
{
    count = std::max(0, count);
    // Entries are dropped even when the count stays the same, so callers that want to keep them
    // compare pinCount first.
    lists.clear();
    lists.resize(static_cast<size_t>(count));
    // Set before the parent is resized: should parents form a loop, the walk stops at the first
    // table that already has the count.
    pinCount = count;
    // The parent must cover the same pins, and resizing it drops its entries too.
    if (parent && parent != this && parent->pinCount != count)
        parent->Resize(count);
}

void CPasteShapeTable::CopyFrom(const CPasteShapeTable& other)
{
    if (&other == this)
        return;
    // The copy falls back to the same parent as the source, so a device that belongs to another
    // footprint has to set its own parent afterwards.
    parent = other.parent;
    Resize(other.pinCount);
    if (!other.HasLists())
        return;
    for (size_t i = 0; i < lists.size() && i < other.lists.size(); ++i)
        for (const _SHAPE_INFO& e : other.lists[i])
            lists[i].push_back(_SHAPE_INFO{e.shapeSet, e.shape, 0});
}

// Leaves pinCount as it is, so SetShape can build the lists again on demand.
void CPasteShapeTable::Clear() { lists.clear(); }

bool CPasteShapeTable::Equals(const CPasteShapeTable& other) const
{
    if (pinCount != other.pinCount)
        return false;
    const auto anyEntry = [](const CPasteShapeTable& t) {
        for (const auto& l : t.lists)
            if (!l.empty())
                return true;
        return false;
    };
    if (HasLists() && other.HasLists()) {
        for (size_t pin = 0; pin < lists.size(); ++pin) {
            const std::vector<_SHAPE_INFO>* theirs = other.GetList(static_cast<int>(pin));
            for (const _SHAPE_INFO& e : lists[pin]) {
                // The order of entries within a pin does not matter, and the cached value is not
                // compared.
                const bool found = theirs && std::any_of(theirs->begin(), theirs->end(), [&](const _SHAPE_INFO& o) {
                    return o.shapeSet == e.shapeSet && o.shape == e.shape;
                });
                if (!found)
                    return false;
            }
        }
        return true;
    }
    // A table without lists equals one whose lists are all empty, since both give no shape of
    // their own.
    if (HasLists())
        return !anyEntry(*this);
    if (other.HasLists())
        return !anyEntry(other);
    return true;
}

// Null for a pin out of range and for any pin after Clear. The pointer goes into the table and
// ends with the next Resize or Clear.
const std::vector<_SHAPE_INFO>* CPasteShapeTable::GetList(int pin) const
{
    if (pin < 0 || static_cast<size_t>(pin) >= lists.size())
        return nullptr;
    return &lists[static_cast<size_t>(pin)];
}

std::vector<_SHAPE_INFO>* CPasteShapeTable::GetList(int pin)
{
    if (pin < 0 || static_cast<size_t>(pin) >= lists.size())
        return nullptr;
    return &lists[static_cast<size_t>(pin)];
}

STRID CPasteShapeTable::GetOwnShape(int pin, STRID shapeSet) const
{
    if (const std::vector<_SHAPE_INFO>* l = GetList(pin))
        for (const _SHAPE_INFO& e : *l)
            if (e.shapeSet == shapeSet)
                return e.shape;
    // 0 means no entry of its own, which is what sends GetShape on to the parent.
    return 0;
}

STRID CPasteShapeTable::GetShape(int pin, STRID shapeSet) const
{
    // A chain of parents is walked once per table; a table is never its own ancestor but a
    // damaged chain must not hang the caller.
    const CPasteShapeTable* t = this;
    // The nearest table with an entry wins, so a device's own shape hides its footprint's. At most
    // eight tables are asked, this one included.
    for (int depth = 0; t && depth < 8; ++depth, t = t->parent)
        if (const STRID s = t->GetOwnShape(pin, shapeSet))
            return s;
    return 0;
}

bool CPasteShapeTable::SetShape(int pin, STRID shapeSet, STRID shape)
{
    if (pin < 0 || pin >= pinCount)
        return false;
    // Lists may be missing after Clear, so they are made here at the first entry. The bounds test
    // above uses pinCount for that reason.
    if (lists.size() != static_cast<size_t>(pinCount))
        lists.resize(static_cast<size_t>(pinCount));
    std::vector<_SHAPE_INFO>& l = lists[static_cast<size_t>(pin)];
    const auto it = std::find_if(l.begin(), l.end(), [&](const _SHAPE_INFO& e) { return e.shapeSet == shapeSet; });
    // Shape 0 removes the entry instead of storing 0, which lets the parent's shape show through
    // again. Removing an entry that is not there still returns true.
    if (shape == 0) {
        if (it != l.end())
            l.erase(it);
    } else if (it != l.end()) {
        it->shape = shape;
        // The cached value belonged to the former shape.
        it->cached = 0;
    } else {
        l.push_back(_SHAPE_INFO{shapeSet, shape, 0});
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// step data

CStepData::CStepData() = default;

CStepData::CStepData(STRID set) : shapeSet(set) {}

// Written out because the polygons are owned through unique pointers: the copy gets polygons of
// its own, and null places are left out.
CStepData::CStepData(const CStepData& other)
    : shapeSet(other.shapeSet),
      thicknessId(other.thicknessId),
      flags(other.flags),
      pasteClearance(other.pasteClearance),
      electricalClearance(other.electricalClearance),
      outlineClearance(other.outlineClearance),
      cornerRadius(other.cornerRadius)
{
    polygons.reserve(other.polygons.size());
    for (const auto& p : other.polygons)
        if (p)
            polygons.push_back(std::make_unique<CDbPoly>(*p));
}

CStepData::~CStepData() = default;

void CStepData::ClearPolygons()
{
    polygons.clear();
    // The flag goes with the polygons, otherwise the record would still claim imported areas that
    // it no longer has.
    flags &= ~IMPORTED_POLYGONS;
}

// Adds to the list without emptying it. The record keeps ownership, so the pointers end with
// ClearPolygons or with the record.
void CStepData::CollectPolygons(std::vector<CDbPoly*>& list) const
{
    for (const auto& p : polygons)
        if (p)
            list.push_back(p.get());
}

bool CStepData::SameSettings(const CStepData& other) const
{
    // The flags take part, so an imported record and a generated one are not the same even with
    // equal clearances.
    return shapeSet == other.shapeSet && flags == other.flags && thicknessId == other.thicknessId &&
           pasteClearance == other.pasteClearance && electricalClearance == other.electricalClearance &&
           outlineClearance == other.outlineClearance && cornerRadius == other.cornerRadius;
}

bool CStepData::IsSameAs(const CStepData& other) const
{
    if (!SameSettings(other) || polygons.size() != other.polygons.size())
        return false;
    // Generated areas follow from equal settings; only imported ones are compared.
    if ((flags & IMPORTED_POLYGONS) == 0 || polygons.empty())
        return true;
    // Each record's areas (outline less voids, filled or not) united into one list.
    const auto asList = [](const CStepData& r) {
        std::unique_ptr<CZandroPolyList> all;
        for (const auto& p : r.polygons) {
            // A missing polygon, or one that yields no region, adds nothing to the union.
            std::unique_ptr<CZandroPolyList> one = p ? MakeRegionPolyList(*p) : nullptr;
            if (!one)
                continue;
            // Merge reads the old union and returns a new list; the assignment takes that over and
            // then frees the old one.
            all = all ? std::unique_ptr<CZandroPolyList>(all->Merge(one.get(), 3)) : std::move(one);
        }
        return all;
    };
    const std::unique_ptr<CZandroPolyList> a = asList(*this), b = asList(other);
    // Without any area on one side there is nothing to compare, and the records count as
    // different, even if both sides lack one.
    if (!a || !b)
        return false;
    return a->Equal(*b, kStepPolygonSlack);
}

void ClearStepDataList(StepDataList& list) { list.clear(); }

void CopyStepDataList(StepDataList& target, const StepDataList& source)
{
    // Clearing the target first would empty the source when both are the same list.
    if (&target == &source)
        return;
    ClearStepDataList(target);
    target.reserve(source.size());
    for (const auto& r : source)
        if (r)
            target.push_back(std::make_unique<CStepData>(*r));
}

// Removes the first record of the shape set; pointers obtained from FindStepData for it end here.
bool RemoveStepData(StepDataList& list, STRID shapeSet)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r && r->shapeSet == shapeSet; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// The list keeps ownership of the record returned. Null means that the shape set has no record.
CStepData* FindStepData(const StepDataList& list, STRID shapeSet)
{
    for (const auto& r : list)
        if (r && r->shapeSet == shapeSet)
            return r.get();
    return nullptr;
}

bool CompareStepLists(const StepDataList& first, const StepDataList& second)
{
    if (first.size() != second.size())
        return false;
    for (const auto& r : first) {
        if (!r)
            continue;
        // Records are paired by shape set, so the two lists may be in different order.
        const CStepData* o = FindStepData(second, r->shapeSet);
        if (!o || !r->IsSameAs(*o))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// drawings

CPackageMarking::CPackageMarking(const CPackageMarking& other)
    : usage(other.usage),
      aperture(other.aperture),
      outline(other.outline ? std::make_unique<CPolygon>(*other.outline) : nullptr),
      location(other.location),
      transform(other.transform)
{
}

CPackageMarking& CPackageMarking::operator=(const CPackageMarking& other)
{
    if (this != &other) {
        usage = other.usage;
        aperture = other.aperture;
        // The outline is owned, so the assignment makes a polygon of its own or none; sharing the
        // pointer would free it twice.
        outline = other.outline ? std::make_unique<CPolygon>(*other.outline) : nullptr;
        location = other.location;
        transform = other.transform;
    }
    return *this;
}

CFootPrintDrawing::CFootPrintDrawing(const CFootPrintDrawing& other) : markings(other.markings)
{
    outlines.reserve(other.outlines.size());
    for (const auto& p : other.outlines)
        if (p)
            outlines.push_back(std::make_unique<CPolygon>(*p));
}

CFootPrintDrawing& CFootPrintDrawing::operator=(const CFootPrintDrawing& other)
{
    if (this != &other) {
        // The copy is completed before this drawing is touched, so an exception while copying
        // leaves it as it was.
        CFootPrintDrawing copy(other);
        outlines = std::move(copy.outlines);
        markings = std::move(copy.markings);
    }
    return *this;
}

void CFootPrintDrawing::Clear()
{
    outlines.clear();
    markings.clear();
}

namespace {

// The position in the table is the usage code, so the order must stay in line with the codes, and
// both functions below rely on seven entries.
constexpr const char* kMarkingUsageNames[] = {"NONE",     "REFDES",           "PARTNAME", "TARGET", "POLARITY_MARKING",
                                              "ATTRIBUTE_GRAPHICS", "PIN_ONE"};

}  // namespace

int GetMarkingUsageCode(const std::string& keyword)
{
    // The match is exact, including case. An unknown keyword gives PMU_NONE, just as the first
    // name does.
    for (int i = 0; i < 7; ++i)
        if (keyword == kMarkingUsageNames[i])
            return i;
    return PMU_NONE;
}

const char* GetMarkingUsageName(int code) { return code >= 0 && code < 7 ? kMarkingUsageNames[code] : ""; }

// ---------------------------------------------------------------------------------------
// pins

CPin::CPin(const CPin& other)
    : orderIndex(other.orderIndex),
      location(other.location),
      transform(other.transform),
      aperture(other.aperture),
      placedAperture(other.placedAperture),
      name(other.name),
      title(other.title),
      padStackRef(other.padStackRef),
      mountType(other.mountType),
      drillSize(other.drillSize),
      noPasteMarker(other.noPasteMarker),
      side(other.side),
      pasteJustification(other.pasteJustification),
      pasteOffset(other.pasteOffset),
      rowCode(other.rowCode),
      item(other.item),
      nameKind(other.nameKind),
      letterPart(other.letterPart),
      numberPart(other.numberPart)
{
}

// Members are listed by hand here and in the copy constructor. A new one has to be added to both,
// or copies will silently lack it.
CPin& CPin::operator=(const CPin& other)
{
    // What a copy leaves out stays this pin's (export D-code, selected flag, grid place); the
    // caches start over.
    if (this != &other) {
        orderIndex = other.orderIndex;
        location = other.location;
        transform = other.transform;
        aperture = other.aperture;
        placedAperture = other.placedAperture;
        name = other.name;
        title = other.title;
        padStackRef = other.padStackRef;
        mountType = other.mountType;
        drillSize = other.drillSize;
        noPasteMarker = other.noPasteMarker;
        ClearExtents();
        side = other.side;
        pasteJustification = other.pasteJustification;
        pasteOffset = other.pasteOffset;
        rowCode = other.rowCode;
        ResetPasteCache();
        item = other.item;
        nameKind = other.nameKind;
        letterPart = other.letterPart;
        numberPart = other.numberPart;
    }
    return *this;
}

TPt<int> CPin::GetLocation(bool withTransform) const
{
    if (!withTransform)
        return location;
    // The transform's origin is an offset on top of the location. Measures between pins use this
    // sum, while PinsEqualShifted works on the bare location.
    return TPt<int>(location.x + transform.GetX(), location.y + transform.GetY());
}

void CPin::SetLocation(const TPt<int>& p)
{
    location = p;
    // The cached extents include the place. Code that writes the location directly has to clear
    // them itself, as MoveOriginToPinOne does.
    ClearExtents();
}

// A pin without aperture cannot be selected; asking for it stores 0.
void CPin::SetSelected(bool on) { selected = on && aperture != -1 ? 1 : 0; }

void CPin::ResetPasteCache()
{
    pasteCacheSet = 0;
    pasteCacheShape = 0;
    pasteCacheDCode = -1;
}

std::string CPin::GetName() const
{
    // Name 0 means no name, and the result is then an empty string.
    const char* text = name ? GetStringTable().Ptr(name) : nullptr;
    return text ? std::string(text) : std::string();
}

bool CPin::Equals(const CPin& other, const CApertureList& apertures) const
{
    if (location != other.location || drillSize != other.drillSize || pasteJustification != other.pasteJustification ||
        pasteOffset != other.pasteOffset || side != other.side || transform != other.transform ||
        mountType != other.mountType)
        return false;
    // The same D-code in the same list needs no comparison of outlines. Different codes can still
    // match within the tolerance below.
    if (aperture == other.aperture)
        return true;
    if (aperture == -1 || other.aperture == -1)
        return false;
    return MatchesPinAperture(apertures, other, FP_DEFAULT_TOLERANCE, nullptr, true);
}

bool CPin::EqualsShifted(const CPin& other, const TPt<int>& offset, const CApertureList& apertures) const
{
    if (TPt<int>(location.x + offset.x, location.y + offset.y) != other.location)
        return false;
    // Here a drill size of 0 is taken as not known and fits any size; Equals would treat it as a
    // difference.
    if (drillSize != 0 && other.drillSize != 0 && drillSize != other.drillSize)
        return false;
    // A pin without pad fits any pad in this comparison, again looser than Equals.
    if (aperture == other.aperture || aperture == -1 || other.aperture == -1)
        return true;
    return MatchesPinAperture(apertures, other, FP_DEFAULT_TOLERANCE, nullptr, true);
}

namespace {

// The pin's pad as placed; the unplaced pad while the placed one is not known.
int PadDCode(const CPin& pin) { return pin.placedAperture != -1 ? pin.placedAperture : pin.aperture; }

// Half the side of the square that stands for a pad whose aperture is not defined.
constexpr int kUndefinedPadHalf = 12700;

}  // namespace

const TRct<int>& CPin::GetExtents(const CApertureList& apertures) const
{
    // All zeros mean not yet worked out. The result is kept until ClearExtents, so a change of
    // place or pad without that call would return the old rectangle.
    if (extents.x1 == 0 && extents.y1 == 0 && extents.x2 == 0 && extents.y2 == 0) {
        const TPt<int> at = GetLocation(true);
        const int d = PadDCode(*this);
        CAperture* ap = d != -1 && apertures.IsDefined(d, true) ? apertures.GetAt(d) : nullptr;
        if (ap) {
            // The aperture's extents are copied before shifting, so the list entry is not altered.
            // A pad from -100 to 100 placed at x 500 covers 400 to 600.
            TRct<int> e = ap->GetOutlineExtents();
            e.Offset(at);
            extents = e;
        } else {
            extents = TRct<int>(at.x - kUndefinedPadHalf, at.y - kUndefinedPadHalf, at.x + kUndefinedPadHalf,
                                at.y + kUndefinedPadHalf);
        }
    }
    return extents;
}

int CPin::GetHeight(const CApertureList& apertures) const { return GetExtents(apertures).Height(); }

int CPin::PadWidth(const CApertureList& apertures) const { return GetExtents(apertures).Width(); }

// ---------------------------------------------------------------------------------------
// devices

CDevice::CDevice(CFootPrint* fp) : footprint(fp)
{
    if (footprint)
        pasteShapes.parent = &footprint->pasteShapes;
}

CDevice::CDevice(const CDevice& source)
    : kind(source.kind),
      number(source.number),
      footprint(source.footprint),
      name(source.name),
      partNumber(source.partNumber),
      refDesPrefix(source.refDesPrefix),
      value(source.value),
      tolerance(source.tolerance),
      description(source.description),
      colour(source.colour),
      deleted(source.deleted),
      replacement(source.replacement),
      mergeMark(source.mergeMark),
      currentRow(source.currentRow),
      expandedRow(source.expandedRow),
      category(source.category),
      deviceClass(source.deviceClass)
{
    // This also takes over the source's parent table, which fits because the footprint is the same
    // one.
    pasteShapes.CopyFrom(source.pasteShapes);
    CopyStepDataList(stepData, source.stepData);
}

// Makes a device for another footprint. Kind, deletion and merge marks, replacement, rows,
// category and class are not taken from the source and start at their defaults.
CDevice::CDevice(CFootPrint* fp, const CDevice& source)
    : number(source.number),
      footprint(fp),
      name(source.name),
      partNumber(source.partNumber),
      refDesPrefix(source.refDesPrefix),
      value(source.value),
      tolerance(source.tolerance),
      description(source.description),
      colour(source.colour)
{
    pasteShapes.CopyFrom(source.pasteShapes);
    // Has to follow CopyFrom, which has just set the parent to that of the source's footprint.
    pasteShapes.parent = fp ? &fp->pasteShapes : nullptr;
    CopyStepDataList(stepData, source.stepData);
}

CDevice::~CDevice() = default;

bool CDevice::ContentEquals(const CDevice& other) const
{
    // Name and prefix are not content; records only the other device has are not looked at.
    if (partNumber != other.partNumber || value != other.value || tolerance != other.tolerance ||
        description != other.description || deviceClass != other.deviceClass || category != other.category ||
        !pasteShapes.Equals(other.pasteShapes))
        return false;
    for (const auto& r : stepData) {
        // Records are paired by shape set, not by position.
        const CStepData* o = r ? FindStepData(other.stepData, r->shapeSet) : nullptr;
        if (r && (!o || !r->IsSameAs(*o)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// footprints

CFootPrint::CFootPrint(CFootPrintLibrary* lib) : number(NextFootPrintNumber()), library(lib)
{
    // The name is built from the number just drawn, so footprint 12 starts as FP_12. The number is
    // used up even if the footprint is later thrown away.
    name = "FP_" + std::to_string(number);
    createdTime = modifiedTime = NowSeconds();
}

// Draws nothing from the counter and leaves the number and name at their defaults.
CFootPrint::CFootPrint(CFootPrintLibrary* lib, NoNumberTag) : library(lib) { createdTime = modifiedTime = NowSeconds(); }

CFootPrint::~CFootPrint() = default;

void CFootPrint::Clear()
{
    pins.clear();
    devices.clear();
    fixedGaps.clear();
    ClearOutline();
    // The table keeps its pin count even though the pins are gone; the next SetPins resizes it if
    // the count differs.
    pasteShapes.Clear();
    ClearStepDataList(stepData);
}

void CFootPrint::ClearOutline()
{
    // Corners are taken from the end, so the index of the last one is valid at each step until
    // none is left.
    while (!outline.IsEmpty())
        outline.RemoveCrn(outline.GetCount() - 1);
    outline.ResetExtents();
}

void CFootPrint::ClearMarks()
{
    deleted = 0;
    selected = 0;
    originMoved = 0;
    deferTwoPin = 0;
    mirrored = 0;
    merged = 0;
    stopSearch = 0;
}

void CFootPrint::SetDeleted(bool on)
{
    deleted = on ? 1 : 0;
    // Devices follow their footprint's mark in both directions, so bringing the footprint back
    // also brings back a device that had been marked by itself.
    for (const auto& d : devices)
        d->deleted = deleted;
}

CDevice* CFootPrint::NewDevice(const std::string& deviceName, const std::string& partNo, const std::string& prefix,
                               int deviceColour, const std::string& desc, const std::string& deviceValue,
                               const std::string& deviceTolerance)
{
    auto d = std::make_unique<CDevice>(this);
    // Drawn before the colour is chosen, because the number is the seed for it.
    d->number = NextDeviceNumber();
    d->name = deviceName;
    d->partNumber = partNo;
    // An empty prefix keeps the one a new device starts with.
    if (!prefix.empty())
        d->refDesPrefix = prefix;
    // -1 asks for a colour derived from the number; any other value is taken as given.
    d->colour = deviceColour == -1 ? DeviceColorFromSeed(d->number) : deviceColour;
    d->description = desc;
    d->value = deviceValue;
    d->tolerance = deviceTolerance;
    // The parent is the footprint's table, which would be resized, and so emptied, if its pin
    // count did not match the pins.
    d->pasteShapes.Resize(GetPinCount());
    return AddDevice(std::move(d));
}

// Takes ownership and ties the device to this footprint, whatever it belonged to before. The name
// has to be set beforehand, since it decides the place in the list.
CDevice* CFootPrint::AddDevice(std::unique_ptr<CDevice> device)
{
    if (!device)
        return nullptr;
    device->footprint = this;
    device->pasteShapes.parent = &pasteShapes;
    const size_t at = NamePlace(devices, device->name);
    // Taken before the move, which leaves the unique pointer empty.
    CDevice* d = device.get();
    devices.insert(devices.begin() + static_cast<std::ptrdiff_t>(at), std::move(device));
    return d;
}

// Destroys the device, so the caller's pointer is no longer valid after true. A device of another
// footprint is left alone and gives false.
bool CFootPrint::RemoveDevice(CDevice* device)
{
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.get() == device; });
    if (it == devices.end())
        return false;
    devices.erase(it);
    return true;
}

void CFootPrint::SetPins(std::vector<CPin> newPins)
{
    pins = std::move(newPins);
    const int n = GetPinCount();
    // With an unchanged count the shape entries stay with their positions; otherwise all of them
    // are dropped, here and in the devices.
    if (pasteShapes.pinCount != n)
        pasteShapes.Resize(n);
    for (const auto& d : devices)
        if (d->pasteShapes.pinCount != n)
            d->pasteShapes.Resize(n);
    // Values derived from the former pins go back to their starting marks, so that none of them is
    // taken for the new pins.
    pitch = INT32_MAX;
    minPinClearance = INT32_MAX;
    mountTypeClass = 3;
    symmetryAngle = -1;
}

bool CFootPrint::PinsEqual(const CFootPrint& other) const
{
    if (pins.size() != other.pins.size())
        return false;
    const CApertureList& list = GetApertures();
    // Pins are compared by position, so the same pins in another order are not equal.
    for (size_t i = 0; i < pins.size(); ++i)
        if (!pins[i].Equals(other.pins[i], list))
            return false;
    return true;
}

bool CFootPrint::PinsEqualShifted(const CFootPrint& other) const
{
    if (pins.size() != other.pins.size())
        return false;
    if (pins.empty())
        return true;
    // The shift that brings this footprint's first pin onto the other's.
    const TPt<int> offset(other.pins[0].location.x - pins[0].location.x, other.pins[0].location.y - pins[0].location.y);
    const CApertureList& list = GetApertures();
    // Pins at x 0 and 100 equal pins at 50 and 150, with a shift of 50. The first pair matches in
    // place by construction but still has its drill and pad compared.
    for (size_t i = 0; i < pins.size(); ++i)
        if (!pins[i].EqualsShifted(other.pins[i], offset, list))
            return false;
    return true;
}

bool CFootPrint::Equals(const CFootPrint& other) const
{
    // Name, number, devices and drawings take no part.
    return centroid == other.centroid && insertionPoint == other.insertionPoint &&
           refDesLocation == other.refDesLocation && pins.size() == other.pins.size() && outline == other.outline &&
           originMoved == other.originMoved && symmetryAngle == other.symmetryAngle &&
           outlineOffset == other.outlineOffset && PinsEqual(other) && CompareStepLists(stepData, other.stepData) &&
           pasteShapes.Equals(other.pasteShapes);
}

void CFootPrint::ResetPasteCaches()
{
    for (CPin& p : pins)
        p.ResetPasteCache();
    // The footprint's own result goes together with those of its pins; InvalidatePasteCache resets
    // the same two values.
    pasteAssignedCount = -2;
    pasteAssignedSet = 0;
}

void CFootPrint::ResetPinStates()
{
    for (CPin& p : pins) {
        p.aperture = -1;
        p.placedAperture = -1;
        p.drillSize = 0;
        // Just the origin is cleared; the transform's angle stays, as do the pin's name, location
        // and side.
        p.transform.SetOrigin(0, 0);
        p.pasteJustification = 0;
        p.pasteOffset = TPt<int>();
        p.noPasteMarker = -1;
        p.ClearExtents();
        p.item = nullptr;
        p.exportDCode = 0;
        p.selected = 0;
        p.ResetPasteCache();
    }
}

void CFootPrint::ResetExportDCodes()
{
    for (CPin& p : pins)
        p.exportDCode = -1;
}

bool CFootPrint::RemoveFixedGap(STRID shapeSet, int pin)
{
    const auto it = std::find_if(fixedGaps.begin(), fixedGaps.end(), [&](const CFixedGap& g) {
        // A pin matches at either end of the gap, and the first such gap is the one removed.
        return g.shapeSet == shapeSet && (g.pinA == pin || g.pinB == pin);
    });
    if (it == fixedGaps.end())
        return false;
    fixedGaps.erase(it);
    return true;
}

void CFootPrint::SetFixedGap(STRID shapeSet, int gap, int pinA, int pinB)
{
    // Older gaps of both pins go first, so gaps set through here leave each pin in one gap per
    // shape set at most: with a gap 1-2 in place, setting 2-3 removes it.
    RemoveFixedGap(shapeSet, pinA);
    RemoveFixedGap(shapeSet, pinB);
    fixedGaps.push_back(CFixedGap{shapeSet, gap, pinA, pinB});
}

namespace {

// The last entry of the pin; null when it has none.
const CPinItem* LastPinItem(const std::vector<CPinItem>& list, int pin)
{
    const CPinItem* found = nullptr;
    for (const CPinItem& e : list)
        if (e.pin == pin && e.item)
            found = &e;
    return found;
}

TPt<int> RoundedMidPoint(const TPt<int>& a, const TPt<int>& b)
{
    // Added in double so that two large coordinates do not overflow. Halves round away from zero,
    // so 0 and 5 give 3.
    return TPt<int>(static_cast<int>(std::lround((static_cast<double>(a.x) + b.x) / 2.0)),
                    static_cast<int>(std::lround((static_cast<double>(a.y) + b.y) / 2.0)));
}

// The point `distance` beyond p on the line from m through p; p itself when m and p coincide.
TPt<int> PointPastAlong(const TPt<int>& m, const TPt<int>& p, int distance)
{
    const double dx = static_cast<double>(p.x) - m.x, dy = static_cast<double>(p.y) - m.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Coinciding points give no direction, and dividing by the length would fail.
    if (len == 0)
        return p;
    // A negative distance moves the point back towards m: with m at 0, p at 100 and -30, the
    // result is 70.
    return TPt<int>(static_cast<int>(std::lround(p.x + dx / len * distance)),
                    static_cast<int>(std::lround(p.y + dy / len * distance)));
}

}  // namespace

// Moves the paste items themselves through their pointers, although the footprint stays const.
void CFootPrint::ApplyFixedGaps(const std::vector<CPinItem>& electrical, const std::vector<CPinItem>& paste,
                                STRID shapeSet) const
{
    for (const CFixedGap& g : fixedGaps) {
        // A gap of a pin to itself has no second entry.
        if (g.shapeSet != shapeSet || g.pinA == g.pinB)
            continue;
        const CPinItem* ea = LastPinItem(electrical, g.pinA);
        const CPinItem* eb = LastPinItem(electrical, g.pinB);
        const CPinItem* pa = LastPinItem(paste, g.pinA);
        const CPinItem* pb = LastPinItem(paste, g.pinB);
        // Both pins need an entry in the electrical list as well as in the paste list. Two pins
        // sharing one paste item cannot be moved apart.
        if (!ea || !eb || !pa || !pb || pa->item == pb->item)
            continue;
        CItemGap measure;
        InitItemGap(measure, pa->item, pb->item);
        const int d = static_cast<int>(std::lround(measure.distance));
        const TPt<int> la = pa->item->GetLocation(), lb = pb->item->GetLocation();
        const TPt<int> m = RoundedMidPoint(la, lb);
        // Each item takes half of the difference: a measured 200 and a wanted 300 move both 50
        // outwards, while a wanted 100 gives -50 and moves them closer. An odd difference loses
        // one unit.
        const int step = (g.gap - d) / 2;
        // Both new places are worked out from the old ones before either item moves, so the pair
        // shifts evenly about its middle.
        const TPt<int> na = PointPastAlong(m, la, step), nb = PointPastAlong(m, lb, step);
        pa->item->Offset(TPt<int>(na.x - la.x, na.y - la.y));
        pb->item->Offset(TPt<int>(nb.x - lb.x, nb.y - lb.y));
    }
}

int CFootPrint::CountRoundPins() const
{
    const CApertureList& list = GetApertures();
    return static_cast<int>(
        std::count_if(pins.begin(), pins.end(), [&](const CPin& p) { return p.GetApertureShape(list) == ApShapeRound; }));
}

int CFootPrint::CountRectangularPins() const
{
    const CApertureList& list = GetApertures();
    return static_cast<int>(
        std::count_if(pins.begin(), pins.end(), [&](const CPin& p) { return p.HasRectangularPad(list); }));
}

CLayerTable* CFootPrint::GetApertureTable() const
{
    // The table that owns the library comes before the current one, so the D-codes are read from
    // the list they belong to.
    if (library && library->owner)
        return library->owner;
    return GetLayerTable();
}

CApertureList& CFootPrint::GetApertures() const
{
    if (library)
        return library->GetApertures();
    CLayerTable* t = GetApertureTable();
    CApertureList* list = t ? t->GetApertureList() : nullptr;
    // Falls back to the design's list, so callers get a reference without having to test for a
    // missing table.
    return list ? *list : *GetDesignApertureList();
}

// ---------------------------------------------------------------------------------------
// the library

CFootPrintLibrary::CFootPrintLibrary(CLayerTable* table) : owner(table) {}

CFootPrintLibrary::~CFootPrintLibrary() { Clear(); }

void CFootPrintLibrary::Clear()
{
    // The shape sets are released by their own function; the footprints go with their unique
    // pointers.
    DeleteShapeSets(shapeSets);
    footprints.clear();
}

// The constructor has already given the footprint its name, which AddFootPrint needs to find the
// place.
CFootPrint* CFootPrintLibrary::NewFootPrint() { return AddFootPrint(std::make_unique<CFootPrint>(this)); }

CFootPrint* CFootPrintLibrary::AddFootPrint(std::unique_ptr<CFootPrint> footprint)
{
    if (!footprint)
        return nullptr;
    footprint->library = this;
    const size_t at = NamePlace(footprints, footprint->name);
    CFootPrint* fp = footprint.get();
    footprints.insert(footprints.begin() + static_cast<std::ptrdiff_t>(at), std::move(footprint));
    return fp;
}

// Hands ownership to the caller without destroying anything; null when the footprint is not in
// this list. The footprint's library pointer is left as it was.
std::unique_ptr<CFootPrint> CFootPrintLibrary::DetachFootPrint(CFootPrint* footprint)
{
    const auto it =
        std::find_if(footprints.begin(), footprints.end(), [&](const auto& f) { return f.get() == footprint; });
    if (it == footprints.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the footprint.
    std::unique_ptr<CFootPrint> out = std::move(*it);
    footprints.erase(it);
    return out;
}

void CFootPrintLibrary::RemoveFootPrint(CFootPrint* footprint)
{
    if (!footprint)
        return;
    // When found, the returned owner is a temporary that frees the footprint at once. Either way
    // the pointer is dead after the call, so it must not belong to another owner.
    if (!DetachFootPrint(footprint))
        delete footprint;  // not in the list: the caller handed it over all the same
}

// To be called after a change of name. The footprint is taken out first, because the binary search
// for its new place needs the remaining list to be in order.
void CFootPrintLibrary::Resort(CFootPrint* footprint)
{
    if (std::unique_ptr<CFootPrint> fp = DetachFootPrint(footprint))
        AddFootPrint(std::move(fp));
}

CFootPrint* CFootPrintLibrary::FindFootPrintByName(const std::string& text) const
{
    // Footprints marked deleted stay in the list but cannot be found. With equal names the first
    // one is returned.
    for (const auto& fp : footprints)
        if (!fp->deleted && fp->name == text)
            return fp.get();
    return nullptr;
}

CFootPrint* CFootPrintLibrary::FindFootPrintById(int id) const
{
    // Nothing above the counter is searched for, so a number set by hand is found only once
    // RaiseFootPrintNumber has been told of it.
    if (id > HighestFootPrintNumber())
        return nullptr;
    // The index holds places, not pointers, and every hit is checked against the list: the list
    // and the footprints' numbers and marks change without telling the library.
    const auto hit = m_placeByNumber.find(id);
    // A place can be out of date after an insertion or removal, so the bounds, the number and the
    // mark are checked before it is trusted.
    if (hit != m_placeByNumber.end() && hit->second < footprints.size()) {
        CFootPrint* fp = footprints[hit->second].get();
        if (fp && fp->number == id && !fp->deleted)
            return fp;
    }
    for (size_t i = 0; i < footprints.size(); ++i) {
        CFootPrint* fp = footprints[i].get();
        if (fp && !fp->deleted && fp->number == id) {
            // Rebuilt after a successful scan, so later lookups are quick again. A number that is
            // not there costs a full scan and leaves the index alone.
            RebuildNumberIndex();
            return fp;
        }
    }
    return nullptr;
}

void CFootPrintLibrary::RebuildNumberIndex() const
{
    m_placeByNumber.clear();
    m_placeByNumber.reserve(footprints.size());
    for (size_t i = 0; i < footprints.size(); ++i) {
        const CFootPrint* fp = footprints[i].get();
        if (fp && !fp->deleted)
            m_placeByNumber.emplace(fp->number, i);  // the first of a number wins
    }
}

void CFootPrintLibrary::ClearMergedFlags()
{
    for (const auto& fp : footprints)
        fp->merged = 0;
}

void CFootPrintLibrary::ResetPasteCaches()
{
    for (const auto& fp : footprints)
        fp->ResetPasteCaches();
}

void CFootPrintLibrary::InvalidatePasteCache(STRID shapeSet, STRID shape)
{
    // A pin without pad caches the no-paste marker in place of a shape.
    const STRID noPaste = StringId("NoPaste");
    for (const auto& fp : footprints) {
        bool touched = false;
        for (CPin& p : fp->pins) {
            // So a pin with a pad is matched by the changed shape, and a pin without one by the
            // marker, whichever shape was passed.
            const STRID compared = p.aperture == -1 ? noPaste : shape;
            if (p.pasteCacheSet == shapeSet && p.pasteCacheShape == compared) {
                // Just the D-code is dropped; set and shape stay as the key for which it has to be
                // found again.
                p.pasteCacheDCode = -1;
                touched = true;
            }
        }
        // The footprint's result rests on its pins, so it is reset when at least one of them was
        // touched and kept otherwise.
        if (touched) {
            fp->pasteAssignedCount = -2;
            fp->pasteAssignedSet = 0;
        }
    }
}

void CFootPrintLibrary::ResetPinLabelFit()
{
    for (const auto& fp : footprints)
        fp->pinLabelFit = 2;
}

CApertureList& CFootPrintLibrary::GetApertures() const
{
    // A library without an owner uses the current layer table, the same order that
    // CFootPrint::GetApertureTable follows.
    CLayerTable* t = owner ? owner : GetLayerTable();
    CApertureList* list = t ? t->GetApertureList() : nullptr;
    return list ? *list : *GetDesignApertureList();
}

// ---------------------------------------------------------------------------------------
// the design's library

namespace {

// Passed on as function pointers, so the layer table can release or empty the library through them
// without calling its members itself.
void ReleaseLibrary(CFootPrintLibrary* library) { delete library; }
void EmptyLibrary(CFootPrintLibrary* library) { library->Clear(); }

}  // namespace

// Makes the library at the first request, owned by the design. Use FindFootPrintLibrary to look
// without creating one.
CFootPrintLibrary& GetFootPrintLibrary(CLayerTable& design)
{
    if (!design.footprintLibrary)
        design.footprintLibrary = std::unique_ptr<CFootPrintLibrary, CFootPrintLibraryRelease>(
            new CFootPrintLibrary(&design), CFootPrintLibraryRelease{ReleaseLibrary, EmptyLibrary});
    return *design.footprintLibrary;
}

// Null when no library has been made for the design yet, and the design keeps ownership.
CFootPrintLibrary* FindFootPrintLibrary(const CLayerTable& design) { return design.footprintLibrary.get(); }
