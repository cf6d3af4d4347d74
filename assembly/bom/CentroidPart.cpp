#include "assembly/bom/CentroidPart.h"

#include <utility>

#include "analysis/PartRecordText.h"

namespace {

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

std::string CCentroidPartPin::ToText() const { return CentroidPinText({name, location}); }

bool CCentroidPartPin::FromText(std::string_view text)
{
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
    while (n < refDes.size() && ((refDes[n] >= 'A' && refDes[n] <= 'Z') || (refDes[n] >= 'a' && refDes[n] <= 'z')))
        ++n;
    return std::string(refDes.substr(0, n));
}
