/*
 * Reads a pad's pin reference text, looks up footprints and their devices, and measures a
 * footprint from its pins, apertures and outline. The library's device searches ask each footprint
 * that is not deleted in turn and return the first hit, while each footprint searches its own
 * devices. Object lookups hand out plain pointers to things the library or footprint still owns,
 * and null when nothing fits. Mount class, pitch and smallest clearance are worked out on request
 * and kept in the footprint, so code that changes pins must reset those stored values or the old
 * answers remain.
 */
#include "assembly/footprints/FootPrintServices.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMatchIndex.h"
#include "assembly/footprints/FootPrintNaming.h"
#include "assembly/footprints/PinDistances.h"
#include "core/AsciiText.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"
#include "model/DbItem.h"
#include "model/UserProp.h"

namespace {

constexpr size_t kSvcPinDataField = 255;

// Text made only of blanks gives an empty string, because the second loop stops at b. The cast to
// unsigned char is needed since isspace is undefined for negative char values.
std::string SvcTrimmed(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return std::string(text.substr(b, e - b));
}

// One field up to the stop character (at least one character, at most 255); false when it is
// missing or longer.
bool SvcTakeField(std::string_view& text, char stop, std::string& out)
{
    // Without a stop character the field runs to the end of the text, so the last field needs no
    // terminator. The stop itself stays in text for the caller to remove. On failure neither text
    // nor out has changed.
    const size_t end = text.find(stop);
    const size_t len = end == std::string_view::npos ? text.size() : end;
    if (len == 0 || len > kSvcPinDataField)
        return false;
    out.assign(text.substr(0, len));
    text.remove_prefix(len);
    return true;
}

// "U1:3;A5 x" gives designator "U1", pin "3" and rest "A5". The colon is required but the
// semicolon is not: "U1:3" succeeds and leaves rest as the caller passed it. With withRest false,
// whatever follows the semicolon is ignored. A failure can leave designator or pin already filled,
// which is why GetUserPinData clears all three afterwards.
bool SvcSplitPinData(std::string_view text, bool withRest, std::string& designator, std::string& pin, std::string& rest)
{
    if (!SvcTakeField(text, ':', designator) || text.empty())
        return false;
    text.remove_prefix(1);
    if (!SvcTakeField(text, ';', pin))
        return false;
    if (!withRest || text.empty())
        return true;
    text.remove_prefix(1);
    // The rest is one word: leading blanks skipped, up to the next blank.
    size_t b = 0;
    while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    size_t e = b;
    while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e])))
        ++e;
    // The rest does not go through SvcTakeField, so its length is checked here. Unlike the other
    // two fields it may be empty, as in "U1:3;".
    if (e - b > kSvcPinDataField)
        return false;
    rest.assign(text.substr(b, e - b));
    return true;
}

// An empty rectangle is replaced instead of widened, so its placeholder coordinates never enter
// the result. This relies on a rectangle holding a single point not counting as empty, or the next
// point would overwrite the first.
void SvcAddPoint(TRct<int>& r, const TPt<int>& p)
{
    if (r.IsEmpty()) {
        r.Set(p.x, p.y, p.x, p.y);
        return;
    }
    r.x1 = std::min(r.x1, p.x);
    r.y1 = std::min(r.y1, p.y);
    r.x2 = std::max(r.x2, p.x);
    r.y2 = std::max(r.y2, p.y);
}

void SvcAddRect(TRct<int>& r, const TRct<int>& o)
{
    if (o.IsEmpty())
        return;
    if (r.IsEmpty()) {
        r = o;
        return;
    }
    r.x1 = std::min(r.x1, o.x1);
    r.y1 = std::min(r.y1, o.y1);
    r.x2 = std::max(r.x2, o.x2);
    r.y2 = std::max(r.y2, o.y2);
}

// Returns 0 for surface, 1 for through hole and 2 for a mix. Blind pins count as through hole.
// Other mount types have no say, so a footprint without pins, or with only such pins, gives 0.
// Once both kinds are seen no later pin can change the answer, hence the early return.
int SvcMountClassOf(const std::vector<CPin>& pins)
{
    bool through = false, surface = false;
    for (const CPin& pin : pins) {
        if (pin.mountType == PIN_MOUNT_THROUGH || pin.mountType == PIN_MOUNT_BLIND)
            through = true;
        else if (pin.mountType == PIN_MOUNT_SURFACE)
            surface = true;
        if (through && surface)
            return 2;
    }
    return through ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// pad user pin data

bool GetUserPinData(const CDbItem& item, std::string& designator, std::string& pin, std::string& rest)
{
    // Cleared first so that the early false returns leave nothing from an earlier call.
    designator.clear();
    pin.clear();
    rest.clear();
    const CPropertyList* props = item.GetPropertyList();
    if (!props)
        return false;
    static const STRID pinRef = StringId("PinRef");
    std::string text;
    bool withRest = true;
    // A string PinRef decides alone: if its text cannot be split, the user data property is not
    // tried. A PinRef of another kind is passed over and the user data gets its turn.
    if (const CUserProp* p = props->Find(pinRef); p && p->GetKind() == UPK_STRING) {
        text = StringPtr(p->GetString());
    } else if (const CUserProp* ud = props->Find(UserDataPropName()); ud && ud->GetKind() == UPK_STRING) {
        text = StringPtr(ud->GetString());
        withRest = false;
    } else {
        return false;
    }
    if (!SvcSplitPinData(text, withRest, designator, pin, rest) || designator.empty() || pin.empty()) {
        designator.clear();
        pin.clear();
        rest.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// library lookups

CFootPrint* CFootPrintLibrary::FindMatchingFootPrint(const CFootPrint& footprint, bool sameBase) const
{
    std::vector<CFootPrint*> candidates;
    candidates.reserve(footprints.size());
    // Null and deleted entries go in as well, in library order; the choice among them is left to
    // PickMatchingFootPrint.
    for (const auto& fp : footprints)
        candidates.push_back(fp.get());
    return PickMatchingFootPrint(candidates, footprint, sameBase);
}

// Finds the entry by number and looks only at its direct successor, so a deleted one gives null.
// With footprints 1, 2 (deleted) and 3, the next of 1 is null, while GetPreviousFootPrint of 3
// steps over 2 and gives 1.
CFootPrint* CFootPrintLibrary::GetNextFootPrint(const CFootPrint& footprint) const
{
    for (size_t i = 0; i < footprints.size(); ++i) {
        if (!footprints[i] || footprints[i]->number != footprint.number)
            continue;
        if (i + 1 >= footprints.size())
            return nullptr;
        CFootPrint* next = footprints[i + 1].get();
        return next && !next->deleted ? next : nullptr;
    }
    return nullptr;
}

// Carries the last usable footprint along until the number turns up. Null means either that
// nothing usable comes before it or that the number is not in the library.
CFootPrint* CFootPrintLibrary::GetPreviousFootPrint(const CFootPrint& footprint) const
{
    CFootPrint* previous = nullptr;
    for (const auto& fp : footprints) {
        if (!fp)
            continue;
        if (fp->number == footprint.number)
            return previous;
        if (!fp->deleted)
            previous = fp.get();
    }
    return nullptr;
}

CDevice* CFootPrintLibrary::FindDeviceByName(const std::string& name) const
{
    // Devices of a deleted footprint stay out of reach here, even when the name matches.
    for (const auto& fp : footprints)
        if (fp && !fp->deleted)
            if (CDevice* d = fp->FindDeviceByName(name))
                return d;
    return nullptr;
}

CDevice* CFootPrintLibrary::FindDeviceById(int number) const
{
    // Spares the walk over all footprints. It relies on HighestDeviceNumber being an upper bound,
    // since a device numbered above it would never be found.
    if (number > HighestDeviceNumber())
        return nullptr;
    for (const auto& fp : footprints)
        if (fp && !fp->deleted)
            if (CDevice* d = fp->FindDeviceById(number))
                return d;
    return nullptr;
}

CDevice* CFootPrintLibrary::FindDeviceByPartNumber(const std::string& text) const
{
    for (const auto& fp : footprints)
        if (fp && !fp->deleted)
            if (CDevice* d = fp->FindDeviceByPartNumber(text))
                return d;
    return nullptr;
}

bool CFootPrintLibrary::DeviceNameExists(const std::string& name) const { return FindDeviceByName(name) != nullptr; }

bool CFootPrintLibrary::DevicePartNumberExists(const std::string& text) const
{
    return FindDeviceByPartNumber(text) != nullptr;
}

// ---------------------------------------------------------------------------------------
// devices of a footprint

CDevice* CFootPrint::FindDeviceByName(const std::string& text) const
{
    for (const auto& d : devices)
        if (d && d->name == text)
            return d.get();
    return nullptr;
}

CDevice* CFootPrint::FindDeviceById(int id) const
{
    for (const auto& d : devices)
        if (d && d->number == id)
            return d.get();
    return nullptr;
}

CDevice* CFootPrint::FindDeviceByPartNumber(const std::string& text) const
{
    for (const auto& d : devices)
        if (d && d->partNumber == text)
            return d.get();
    return nullptr;
}

CDevice* CFootPrint::FindDeviceByPrefix(const std::string& text) const
{
    for (const auto& d : devices)
        if (d && d->refDesPrefix == text)
            return d.get();
    return nullptr;
}

// Positions count from 1: with three devices, 1 reads slot 0, 3 reads slot 2, and 0 or 4 gives
// null.
CDevice* CFootPrint::GetDeviceAt(int n) const
{
    if (n < 1 || static_cast<size_t>(n) > devices.size())
        return nullptr;
    return devices[static_cast<size_t>(n - 1)].get();
}

// Deleted devices are left out, so the result can be smaller than the range GetDeviceAt accepts,
// which runs over all slots.
int CFootPrint::CountDevices() const
{
    int count = 0;
    for (const auto& d : devices)
        if (d && !d->deleted)
            ++count;
    return count;
}

int CDevice::GetPinCount() const { return footprint ? footprint->GetPinCount() : 0; }

TRct<int> CDevice::GetExtents() const { return footprint ? footprint->GetExtents() : TRct<int>::Empty(); }

std::string CDevice::GetDisplayName(bool withFootPrint) const
{
    // The choice is made before trimming, so only a name of length zero gives way to the part
    // number.
    const std::string own = SvcTrimmed(name.empty() ? partNumber : name);
    if (!footprint)
        return own;
    if (withFootPrint)
        return SvcTrimmed(own + SvcTrimmed(footprint->name));
    return SvcTrimmed(footprint->name);
}

// ---------------------------------------------------------------------------------------
// pins

const CPin& CFootPrint::GetPin(int index) const
{
    // A shared blank pin lets the method return a reference even for a bad index. It is built
    // once, on first use, and outlives the call. For a valid index the reference points into pins
    // and can dangle once that vector is resized.
    static const CPin none = [] {
        CPin p;
        p.side = 0;
        p.nameKind = 0;
        return p;
    }();
    if (index < 0 || index >= GetPinCount())
        return none;
    return pins[static_cast<size_t>(index)];
}

TPt<int> CFootPrint::GetPinLocation(int index) const
{
    // A bad index gives (0, 0), which a caller cannot tell from a pin that really lies there.
    if (index < 0 || index >= GetPinCount())
        return TPt<int>(0, 0);
    return pins[static_cast<size_t>(index)].GetLocation(true);
}

int CFootPrint::FindPinIndex(const CPin& pin) const
{
    const CApertureList& list = GetApertures();
    for (int i = 0; i < GetPinCount(); ++i)
        if (pins[static_cast<size_t>(i)].Equals(pin, list))
            return i;
    return -1;
}

int CFootPrint::FindPinByItem(const CDbItem* item) const
{
    if (!item)
        return -1;
    for (int i = 0; i < GetPinCount(); ++i)
        if (pins[static_cast<size_t>(i)].item == item)
            return i;
    return -1;
}

// Pad bounds are inclusive, and where pads overlap the nearest centre wins. With pads 20 wide
// centred at x = 0 and x = 10, a point at x = 8 lies in both; the squared distances 64 and 4
// select the second. On a tie the earlier pin stays. The result points into pins, so it must not
// be kept across changes to that vector.
const CPin* CFootPrint::FindPinAtPoint(const TPt<int>& p) const
{
    const CApertureList& list = GetApertures();
    const CPin* best = nullptr;
    long long bestDistance = 0;
    for (const CPin& pin : pins) {
        const TRct<int>& r = pin.GetExtents(list);
        if (p.x < r.x1 || p.x > r.x2 || p.y < r.y1 || p.y > r.y2)
            continue;
        const TPt<int> at = pin.GetLocation(true);
        // Widened before subtracting, because differences and squares can exceed int: 50000
        // squared is already 2,500,000,000.
        const long long dx = static_cast<long long>(at.x) - p.x;
        const long long dy = static_cast<long long>(at.y) - p.y;
        const long long d = dx * dx + dy * dy;
        if (!best || d < bestDistance) {
            best = &pin;
            bestDistance = d;
        }
    }
    return best;
}

bool CFootPrint::HasThroughHolePin() const
{
    for (int i = 0; i < GetPinCount(); ++i)
        if (IsPinThroughHole(i))
            return true;
    return false;
}

bool CFootPrint::IsPinThroughHole(int index) const
{
    if (index < 0 || index >= GetPinCount())
        return false;
    const int type = pins[static_cast<size_t>(index)].mountType;
    if (type == PIN_MOUNT_THROUGH || type == PIN_MOUNT_BLIND)
        return true;
    if (type == PIN_MOUNT_SURFACE)
        return false;
    // Pins of other mount types follow the footprint as a whole: the stored class if it is valid,
    // else one derived from all pins. A mixed class also counts as through hole. The derived class
    // is not stored, as this method is const; GetMountType does store it.
    const int cls = mountTypeClass >= 0 && mountTypeClass <= 2 ? mountTypeClass : SvcMountClassOf(pins);
    return cls != 0;
}

TPt<int> CFootPrint::GetPinCellSize(int index) const
{
    const TRct<int>& r = GetPin(index).GetExtents(GetApertures());
    return TPt<int>(r.Width(), r.Height());
}

int CFootPrint::FirstSelectedPin() const { return NextSelectedPin(-1); }

// Pass -1 to start and the last result to go on. Stop when -1 comes back, because feeding that in
// again restarts the walk. The max makes values below -1 start at pin 0 too.
int CFootPrint::NextSelectedPin(int index) const
{
    for (int i = std::max(index + 1, 0); i < GetPinCount(); ++i)
        if (pins[static_cast<size_t>(i)].IsSelected())
            return i;
    return -1;
}

int CFootPrint::CountSelectedPins() const
{
    return static_cast<int>(std::count_if(pins.begin(), pins.end(), [](const CPin& p) { return p.IsSelected(); }));
}

void CFootPrint::InvertPinSelection()
{
    for (CPin& pin : pins)
        pin.SetSelected(!pin.IsSelected());
}

// ---------------------------------------------------------------------------------------
// extents and outline

TRct<int> CFootPrint::GetPinExtents() const
{
    TRct<int> r = TRct<int>::Empty();
    const CApertureList& list = GetApertures();
    for (const CPin& pin : pins)
        SvcAddRect(r, pin.GetExtents(list));
    return r;
}

TRct<int> CFootPrint::GetPinCentreExtents() const
{
    TRct<int> r = TRct<int>::Empty();
    for (const CPin& pin : pins)
        SvcAddPoint(r, pin.GetLocation(true));
    return r;
}

// Pin 0 is put at p itself, and the other centres are rotated and then shifted by p, which treats
// the first pin as the footprint's origin. With pins at (0, 0) and (100, 0), p = (10, 10) and no
// rotation, the result spans (10, 10) to (110, 10).
TRct<int> CFootPrint::GetPinCentreExtentsAt(const TPt<int>& p, int angle) const
{
    TRct<int> r = TRct<int>::Empty();
    if (pins.empty())
        return r;
    SvcAddPoint(r, p);
    for (size_t i = 1; i < pins.size(); ++i) {
        TPt<int> at = pins[i].GetLocation(true);
        // Rotation has to come before the shift; the other way round, p itself would be turned as
        // well.
        at.Rotate(angle);
        at += p;
        SvcAddPoint(r, at);
    }
    return r;
}

TRct<int> CFootPrint::GetOutlineExtents() const
{
    if (outline.IsEmpty())
        return TRct<int>::Empty();
    return outline.GetExtents();
}

// The reference designator's location is always included, so the result can reach beyond pins and
// outline. A footprint with neither gives just that point.
TRct<int> CFootPrint::GetExtents() const
{
    TRct<int> r = GetPinExtents();
    if (!outline.IsEmpty())
        SvcAddRect(r, GetOutlineExtents());
    SvcAddPoint(r, refDesLocation);
    return r;
}

// Tells whether the outline is exactly the pin extents grown by outlineOffset on each side. Pins
// spanning (0, 0) to (100, 50) with an offset of 10 call for a box from (-10, -10) to (110, 60).
// Without pin extents, or with a box of no width or height, the answer is false.
bool CFootPrint::IsOutlineDefault() const
{
    TRct<int> r = GetPinExtents();
    if (r.IsEmpty())
        return false;
    r.x1 -= outlineOffset;
    r.y1 -= outlineOffset;
    r.x2 += outlineOffset;
    r.y2 += outlineOffset;
    r.Normalize();
    if (r.Width() == 0 || r.Height() == 0)
        return false;
    // Start corner and direction count: the same box begun at another corner does not match. The
    // fifth entry repeats the first, so an outline may list its closing corner or leave it out.
    const TPt<int> expected[5] = {{r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}, {r.x1, r.y1}};
    const auto& crns = outline.GetCrns();
    if (crns.size() != 5 && crns.size() != 4)
        return false;
    for (size_t i = 0; i < crns.size(); ++i)
        if (crns[i].IsArc() || crns[i].Loc() != expected[i])
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// mount type

int CFootPrint::GetMountType()
{
    // A value outside 0 to 2 means the class is not yet known. Once derived, it is returned
    // unchanged until something sets the field out of range again.
    if (mountTypeClass >= 0 && mountTypeClass <= 2)
        return mountTypeClass;
    mountTypeClass = SvcMountClassOf(pins);
    return mountTypeClass;
}

const char* CFootPrint::GetMountTypeName()
{
    switch (GetMountType()) {
    case 1:
        return "Thru Hole";
    case 2:
        return "Mixed";
    default:
        return "Surface";
    }
}

// ---------------------------------------------------------------------------------------
// pin distances

int CFootPrint::GetPitch()
{
    // INT_MAX marks a pitch not yet computed. It is also the answer for fewer than two pins, so
    // callers must not use it as a distance.
    if (pitch != INT_MAX)
        return pitch;
    if (pins.size() < 2)
        return INT_MAX;
    std::vector<TPt<int>> points;
    points.reserve(pins.size());
    for (const CPin& pin : pins)
        points.push_back(pin.location);
    const long long squared = SmallestSquaredPinDistance(points);
    const double d = std::sqrt(static_cast<double>(squared));
    // The root is cut to whole units: a squared distance of 20000 gives 141. The limit keeps the
    // cast to int defined for very large distances.
    pitch = d >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(d);
    return pitch;
}

int CFootPrint::GetMinPinClearance()
{
    if (minPinClearance != INT_MAX)
        return minPinClearance;
    CApertureList& list = GetApertures();
    // One outline per D-code, copied to each pin's place.
    std::vector<std::pair<int, std::unique_ptr<CZandroPolyList>>> shapes;
    // Owns the shifted copies, while pads holds plain pointers to them, so placed must live until
    // SmallestPadClearance has returned. Growth of the vector moves the owners, not the outlines.
    std::vector<std::unique_ptr<CZandroPolyList>> placed;
    std::vector<tagPADOUTLINE> pads;
    placed.reserve(pins.size());
    pads.reserve(pins.size());
    for (const CPin& pin : pins) {
        // A placed aperture takes precedence, with -1 meaning there is none. A pin whose own
        // aperture is -1 is left out either way.
        const int d = pin.placedAperture != -1 ? pin.placedAperture : pin.aperture;
        if (pin.aperture == -1 || !list.GetAt(d))
            continue;
        const CZandroPolyList* shape = nullptr;
        for (const auto& s : shapes)
            if (s.first == d)
                shape = s.second.get();
        if (!shape) {
            shapes.emplace_back(d, std::unique_ptr<CZandroPolyList>(ApertureToPolyList(*list.GetAt(d))));
            shape = shapes.back().second.get();
        }
        if (!shape)
            continue;
        const TPt<int> at = pin.GetLocation(true);
        placed.emplace_back(shape->Copy(CZandroPt(at.x, at.y)));
        if (!placed.back())
            continue;
        TRct<int> box = list.GetAt(d)->GetOutlineExtents();
        if (box.IsEmpty())
            continue;
        // The aperture's box is relative to the pad centre and has to be moved like the outline:
        // -10 to 10 at x = 100 becomes 90 to 110.
        box.x1 += at.x;
        box.x2 += at.x;
        box.y1 += at.y;
        box.y2 += at.y;
        pads.push_back({box, placed.back().get()});
    }
    minPinClearance = SmallestPadClearance(pads);
    return minPinClearance;
}

namespace {

// The nearest centre distance along the row (or the column) to another pin that faces this one:
// each pin's centre lies within the other's pad across the row.
int SvcNeighbourGap(const CFootPrint& fp, int index, bool row)
{
    // INT_MAX stands for a bad index as well as for no facing pin.
    if (index < 0 || index >= fp.GetPinCount())
        return INT_MAX;
    const CApertureList& list = fp.GetApertures();
    const auto along = [row](const TPt<int>& p) { return row ? p.x : p.y; };
    const auto across = [row](const TPt<int>& p) { return row ? p.y : p.x; };
    const auto low = [row](const TRct<int>& r) { return row ? r.y1 : r.x1; };
    const auto high = [row](const TRct<int>& r) { return row ? r.y2 : r.x2; };
    const CPin& pin = fp.pins[static_cast<size_t>(index)];
    const TPt<int> at = pin.GetLocation(true);
    const TRct<int> own = pin.GetExtents(list);
    long long best = INT_MAX;
    for (int i = 0; i < fp.GetPinCount(); ++i) {
        if (i == index)
            continue;
        const CPin& other = fp.pins[static_cast<size_t>(i)];
        const TPt<int> q = other.GetLocation(true);
        if (across(q) < low(own) || across(q) > high(own))
            continue;
        const TRct<int>& r = other.GetExtents(list);
        if (across(at) < low(r) || across(at) > high(r))
            continue;
        // For a row, take a pin at (0, 0) and others at (50, 5) and (80, 0), all with pads 20
        // high. Each centre's y lies within the other pad, so both face it and the gap is 50. As
        // best starts at INT_MAX and only shrinks, the final cast to int cannot overflow.
        best = std::min(best, std::llabs(static_cast<long long>(along(q)) - along(at)));
    }
    return static_cast<int>(best);
}

}  // namespace

int CFootPrint::GetRowNeighbourGap(int index) const { return SvcNeighbourGap(*this, index, true); }

int CFootPrint::GetColumnNeighbourGap(int index) const { return SvcNeighbourGap(*this, index, false); }

// Returns the lower index of the pair and puts the higher one in second. Only pins with a known,
// non-custom aperture take part; with fewer than two of them both values are -1. Each pair is
// compared, so the cost grows with the square of the pin count.
int CFootPrint::GetFarthestPinPair(int& second) const
{
    second = -1;
    const CApertureList& list = GetApertures();
    std::vector<int> standard;
    for (int i = 0; i < GetPinCount(); ++i) {
        const CAperture* ap = list.GetAt(pins[static_cast<size_t>(i)].aperture);
        if (pins[static_cast<size_t>(i)].aperture != -1 && ap && !ap->IsCustom())
            standard.push_back(i);
    }
    if (standard.size() < 2)
        return -1;
    int first = -1;
    // Starts below zero so that two pins at the same place, at distance 0, still form a pair. The
    // strict comparison below keeps the first pair found on a tie.
    long long best = -1;
    for (size_t a = 0; a < standard.size(); ++a)
        for (size_t b = a + 1; b < standard.size(); ++b) {
            const TPt<int> p = pins[static_cast<size_t>(standard[a])].GetLocation(true);
            const TPt<int> q = pins[static_cast<size_t>(standard[b])].GetLocation(true);
            const long long dx = static_cast<long long>(p.x) - q.x;
            const long long dy = static_cast<long long>(p.y) - q.y;
            if (dx * dx + dy * dy > best) {
                best = dx * dx + dy * dy;
                first = standard[a];
                second = standard[b];
            }
        }
    return first;
}

double CFootPrint::GetMinPadArea() const
{
    if (pins.empty())
        return 0.0;
    CApertureList& list = GetApertures();
    double best = 0.0;
    bool any = false;
    for (const CPin& pin : pins) {
        CAperture* ap = list.GetAperture(pin.aperture);
        // A pin whose aperture is not found counts as area 0, which pulls the minimum down to 0
        // unless an area is negative.
        const double area = ap ? ap->GetArea() : 0.0;
        // The flag lets the first pin set the minimum; without it the initial 0.0 would win over
        // each positive area.
        if (!any || area < best)
            best = area;
        any = true;
    }
    return best;
}
