/*
 * Holds one centroid component and links it to its markers and its text form. Drawing and
 * highlighting are passed on to a separate marks object, and text and extents go through a plain
 * record copied from the part. Copying a part leaves the marks behind, while moving takes them
 * along. A moved-from part has no marks object, so the methods here either make one on demand or
 * do without.
 */
#include "assembly/bom/CentroidPart.h"

#include <string_view>
#include <utility>

#include "analysis/CentroidMarks.h"
#include "analysis/PartRecordText.h"

namespace {

// The points keep the order of the pins.
std::vector<TPt<int>> CentroidPinPoints(const CCentroidPart& part)
{
    std::vector<TPt<int>> points;
    points.reserve(part.pins.size());
    for (const CCentroidPartPin& pin : part.pins)
        points.push_back(pin.location);
    return points;
}

tagCENTROIDPART CentroidRecordOf(const CCentroidPart& part)
{
    tagCENTROIDPART r;
    r.refDes = part.refDes;
    r.deviceName = part.deviceName;
    r.partNumber = part.partNumber;
    r.location = part.location;
    r.rotation = part.rotation;
    r.side = part.side;
    r.pins.reserve(part.pins.size());
    for (const CCentroidPartPin& pin : part.pins)
        r.pins.push_back({pin.name, pin.location});
    return r;
}

}  // namespace

tagCENTROIDPART CentroidPartRecord(const CCentroidPart& part) { return CentroidRecordOf(part); }

CCentroidPart::CCentroidPart() : m_marks(std::make_unique<CCentroidMarks>()) {}

// The new part gets an empty marks object of its own; sharing the other's would give two parts a
// claim on the same markers.
CCentroidPart::CCentroidPart(const CCentroidPart& o)
    : refDes(o.refDes), deviceName(o.deviceName), partNumber(o.partNumber), location(o.location), rotation(o.rotation),
      side(o.side), pins(o.pins), m_marks(std::make_unique<CCentroidMarks>())
{}

CCentroidPart& CCentroidPart::operator=(const CCentroidPart& o)
{
    // Without this test, assigning a part to itself would remove its own markers.
    if (this != &o) {
        // The markers drawn for what the part was go.
        RemoveMarkers();
        refDes = o.refDes;
        deviceName = o.deviceName;
        partNumber = o.partNumber;
        location = o.location;
        rotation = o.rotation;
        side = o.side;
        pins = o.pins;
    }
    return *this;
}

// The source is left with a null m_marks; Marks() makes a new object if that part is used again.
CCentroidPart::CCentroidPart(CCentroidPart&& o) noexcept
    : refDes(std::move(o.refDes)), deviceName(std::move(o.deviceName)), partNumber(std::move(o.partNumber)),
      location(o.location), rotation(o.rotation), side(o.side), pins(std::move(o.pins)), m_marks(std::move(o.m_marks))
{}

CCentroidPart& CCentroidPart::operator=(CCentroidPart&& o) noexcept
{
    if (this != &o) {
        // Done while m_marks still points to this part's own markers; the assignment below
        // replaces it with the other part's.
        RemoveMarkers();
        refDes = std::move(o.refDes);
        deviceName = std::move(o.deviceName);
        partNumber = std::move(o.partNumber);
        location = o.location;
        rotation = o.rotation;
        side = o.side;
        pins = std::move(o.pins);
        m_marks = std::move(o.m_marks);
    }
    return *this;
}

// Defined here, where CCentroidMarks is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CCentroidPart::~CCentroidPart() = default;

CCentroidMarks& CCentroidPart::Marks()
{
    if (!m_marks)
        m_marks = std::make_unique<CCentroidMarks>();
    return *m_marks;
}

void CCentroidPart::DrawCircleMarker(const TPt<int>& centre, int radius) { Marks().DrawCircle(centre, radius); }

void CCentroidPart::DrawCrossMarker(const TPt<int>& centre, int halfSize) { Marks().DrawCross(centre, halfSize); }

int CCentroidPart::Highlight() { return Marks().Highlight(location, CentroidPinPoints(*this)); }

void CCentroidPart::Unhighlight(bool redraw)
{
    // Nothing to undo without a marks object, so none is made just for this.
    if (m_marks)
        m_marks->Unhighlight(redraw);
}

void CCentroidPart::RemoveMarkers()
{
    if (m_marks)
        m_marks->Remove();
}

void CCentroidPart::Show(CLayerTable* design) { Marks().Show(design, side, location, CentroidPinPoints(*this)); }

// A part without marks answers -1, the same as one whose highlight is off.
int CCentroidPart::HighlightSlot() const { return m_marks ? m_marks->Slot() : -1; }

const std::vector<CDbItem*>& CCentroidPart::MarkerItems() const
{
    // One shared empty list, so that a reference can be returned even when there is no marks
    // object.
    static const std::vector<CDbItem*> none;
    return m_marks ? m_marks->Items() : none;
}

std::string CCentroidPartPin::ToText() const { return CentroidPinText({name, location}); }

bool CCentroidPartPin::FromText(std::string_view text)
{
    // Read into a copy that starts with the present values; the pin itself is changed only after
    // the text has been accepted.
    tagCENTROIDPIN pin{name, location};
    if (!ReadCentroidPinText(text, pin))
        return false;
    name = std::move(pin.name);
    location = pin.location;
    return true;
}

TRct<int> CCentroidPart::GetExtents() const { return CentroidPartExtents(CentroidRecordOf(*this)); }

std::string CCentroidPart::ToText(bool wrap) const { return CentroidPartText(CentroidRecordOf(*this), wrap); }

void CCentroidPart::FromText(std::string_view text)
{
    // Location and rotation are handed in so that unreadable ones come back unchanged. The side is
    // not, so it falls back to the record's own start value.
    tagCENTROIDPART r;
    r.location = location;
    r.rotation = rotation;
    ReadCentroidPartText(text, r);
    refDes = std::move(r.refDes);
    deviceName = std::move(r.deviceName);
    partNumber = std::move(r.partNumber);
    location = r.location;
    rotation = r.rotation;
    side = r.side;
    // The pins are replaced as a whole, so a text without pins leaves the part with none.
    pins.clear();
    pins.reserve(r.pins.size());
    for (tagCENTROIDPIN& pin : r.pins) {
        CCentroidPartPin p;
        p.name = std::move(pin.name);
        p.location = pin.location;
        pins.push_back(std::move(p));
    }
}

std::string GetRefDesPrefix(std::string_view refDes)
{
    size_t n = 0;
    // Plain letter ranges, so the result does not depend on the locale. The first other character
    // ends the prefix: "TP_3" gives "TP".
    while (n < refDes.size() && ((refDes[n] >= 'A' && refDes[n] <= 'Z') || (refDes[n] >= 'a' && refDes[n] <= 'z')))
        ++n;
    return std::string(refDes.substr(0, n));
}
