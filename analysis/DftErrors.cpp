// The test-point errors: records, item texts and validity. Test points, nets and parts are kept
// by id or name and found again at each use, so an error outlives the points it was made from.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/DftTestPoints.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorFields.h"
#include "analysis/ItemText.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "netshared/TestAccess.h"

namespace {

// Stands in until a real source is installed: both lookups answer false, so the errors fall back
// to their stored values and callers here can use the port without a null check.
class CNoDftTestPoints final : public IDftTestPoints {
public:
    bool FindTestPoint(int, CDftTestPointInfo&) override { return false; }
    bool FindNet(int, CDftNetInfo&) override { return false; }
};
constinit TPort<IDftTestPoints, CNoDftTestPoints> dftTestPointsPort;

// The record split at its commas: the first count fields, then the rest as it stands (blanks
// around each trimmed). Missing fields read empty.
std::vector<std::string> DftFields(const char* text, int count)
{
    // The result has count + 1 entries for any input, null included, so callers may index up to
    // f[count] unchecked. With count 4, "1f, 20, 5, 3, Top" gives four number fields and "Top";
    // "1f, 20" gives those two and three empty strings.
    std::vector<std::string> out;
    std::string s = text ? text : "";
    size_t at = 0;
    auto trim = [](std::string v) {
        const size_t a = v.find_first_not_of(" \t\r\n");
        if (a == std::string::npos)
            return std::string();
        const size_t b = v.find_last_not_of(" \t\r\n");
        return v.substr(a, b - a + 1);
    };
    for (int i = 0; i < count; ++i) {
        const size_t comma = at <= s.size() ? s.find(',', at) : std::string::npos;
        if (comma == std::string::npos) {
            out.push_back(at <= s.size() ? trim(s.substr(at)) : std::string());
            // One past the end marks the text as used up. at == s.size() is still a valid
            // position: the empty field after a trailing comma.
            at = s.size() + 1;
        } else {
            out.push_back(trim(s.substr(at, comma - at)));
            at = comma + 1;
        }
    }
    out.push_back(at <= s.size() ? trim(s.substr(at)) : std::string());
    return out;
}

// One hex field; malformed or too long reads 0.
int32_t DftHexField(const std::string& field)
{
    CDrcFieldReader in(field.c_str());
    int32_t v = 0;
    // A damaged id therefore becomes 0, which FindPoint refuses, instead of hitting some real test
    // point by its leading digits.
    if (!in.Next('x', v) || !in.AtEnd())
        return 0;
    return v;
}

// Id 0 stands for no test point and is refused before the source is asked.
bool FindPoint(int id, CDftTestPointInfo& out) { return id != 0 && GetDftTestPoints()->FindTestPoint(id, out); }

// The lines of one test point, "Item 1" or "Item 2" first.
std::string TestPointText(int id, int item)
{
    // The heading goes in before the lookup, so a vanished point still yields an item block with
    // its number.
    std::string text = "Item " + std::to_string(item) + "\n";
    CDftTestPointInfo p;
    if (!FindPoint(id, p))
        return text + "(test point not found)";
    text += p.netName + "\n";
    text += "X: " + FormatCoord(p.location.x) + ", Y: " + FormatCoord(p.location.y) + "\n";
    text += p.shapeName + ": " + FormatCoord(p.sizeX);
    if (!p.sizeXOnly)
        text += " x " + FormatCoord(p.sizeY);
    text += "\n";
    text += TestPointExposureText(p.exposure);
    if (p.midPoint)
        text += "\nMid Point";
    if (p.via)
        text += "\nVia";
    if (!p.comment.empty())
        text += "\n" + p.comment;
    return text;
}

// Side 3 reads Bottom; the other codes, 0 for both and 2 for inner included, read Top.
std::string PointSideText(int side) { return side == 3 ? "Bottom" : "Top"; }

}  // namespace

IDftTestPoints::~IDftTestPoints() = default;

void SetDftTestPoints(IDftTestPoints* source) { dftTestPointsPort.Install(source); }

// Points at what the port holds at this moment. Fetch it again at each use, since SetDftTestPoints
// can replace the source.
IDftTestPoints* GetDftTestPoints() { return &dftTestPointsPort.Get(); }

// Looks at the first character and its case: "Bottom" gives 3, while "Top", "bottom", an empty
// string and null give 1. The readers pass trimmed fields, as a leading blank would read as top.
int DftSideFromText(const char* text) { return text && *text == 'B' ? 3 : 1; }

// ---------------------------------------------------------------------------------------
// the family

CDftTpError::CDftTpError(const CDftTpError& o)
    : CDFFRefError(o, RootCopy::Whole), required(o.required), actual(o.actual), testPointId(o.testPointId),
      side(o.side)
{}

// Takes the values in the order of the record's first three fields: actual, required, test point
// id. All three are plain integers, so a swapped call would compile and go unnoticed.
void CDftTpError::StoreValues(int32_t a, int32_t r, int32_t id)
{
    actual = a;
    required = r;
    testPointId = id;
}

// Common start of the display line: actual, required, side, x, y. The live point's side wins over
// the one read from the record; when the point is gone, the stored side is used and "n/a, n/a"
// keeps the number of columns.
std::string CDftTpError::DisplayHead() const
{
    CDftTestPointInfo p;
    const bool found = FindPoint(testPointId, p);
    return FormatCoord(actual) + ", " + FormatCoord(required) + ", " + PointSideText(found ? p.side : side) + ", " +
           (found ? FormatCoord(p.location.x) + ", " + FormatCoord(p.location.y) : std::string("n/a, n/a"));
}

// Derived errors call this first and append their second item, so the text ends without a blank
// line and they add the separator themselves.
std::string CDftTpError::GetItemsText()
{
    CDftTestPointInfo p;
    const int pointSide = FindPoint(testPointId, p) ? p.side : side;
    return "Side: " + PointSideText(pointSide) + "\n" + TestPointText(testPointId, 1);
}

// Starts with the user's precision and adds decimals while actual and required print alike. If
// both show as 0.15 at two decimals, both are tried at three, and so on, until the texts differ or
// nine decimals are reached.
std::string CDftTpError::GetDescription(int)
{
    const bool metric = GetDesignEnv().ViewMetric != 0;
    int decimals = GetDesignEnv().Precision;
    std::string shown = FormatLength(actual, decimals, metric);
    // A value below the rule must not print as the rule.
    while (actual < required && decimals < 9 && shown == FormatLength(required, decimals, metric))
        shown = FormatLength(actual, ++decimals, metric);
    return "Actual spacing: " + shown;
}

// Reads the rectangle afresh on each call and stores it, so a moved point is followed. Once the
// point is gone, the last stored rectangle is returned.
TRct<int> CDftTpError::GetExtents()
{
    CDftTestPointInfo p;
    if (FindPoint(testPointId, p))
        SetExtents(p.extents);
    return StoredExtents();
}

void CDftTpError::FillHighlight() { ListScratchBox(GetExtents()); }

bool CDftTpError::IsValid()
{
    CDftTestPointInfo p;
    return FindPoint(testPointId, p);
}

// Besides the spot, the id and both lengths must agree, so the same point with a changed spacing
// counts as another error. Id 0 matches nothing. Derived classes cast to their own type first and
// then call this for the shared part.
bool CDftTpError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CDftTpError*>(&other);
    return o && IsSameSpot(other) && testPointId != 0 && testPointId == o->testPointId &&
           required == o->required && actual == o->actual;
}

// --- the other layer

void CDftTp2LayerError::ReadData(const char* text)
{
    // Four fields stand ahead of the side: actual, required, point id and layer id, so f[4] is the
    // side. The file form in FormatData writes the same order; the two must change together.
    const std::vector<std::string> f = DftFields(text, 4);
    StoreValues(DftHexField(f[0]), DftHexField(f[1]), DftHexField(f[2]));
    otherLayer.SetId(static_cast<uint32_t>(DftHexField(f[3])));
    // An id that finds no layer is dropped for an empty reference, so a stale id is not carried
    // along.
    if (otherLayer.index < 0)
        otherLayer = CAnalysisLayerRef();
    side = DftSideFromText(f[4].c_str());
}

std::string CDftTp2LayerError::FormatData(bool fileForm) const
{
    // Refresh works on a copy, which leaves this const error unchanged. The file form holds the
    // layer's id, with 0 for a layer that is gone, while the display form holds its number.
    CAnalysisLayerRef layer = otherLayer;
    const int number = layer.Refresh();
    if (fileForm)
        return DrcPrinted("%x, %x, %x, %x, ", DrcHex(actual), DrcHex(required), DrcHex(testPointId),
                          number >= 0 ? DrcHex(layer.id) : 0u) +
               SideText();
    return DisplayHead() + DrcPrinted(", %d", number);
}

std::string CDftTp2LayerError::GetItemsText()
{
    CLayer* layer = otherLayer.GetLayer();
    return CDftTpError::GetItemsText() + "\n\n" + (layer ? layer->GetLabel() : std::string());
}

bool CDftTp2LayerError::IsValid() { return CDftTpError::IsValid() && otherLayer.Refresh() >= 0; }

bool CDftTp2LayerError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CDftTp2LayerError*>(&other);
    return o && CDftTpError::Matches(other) && otherLayer.id == o->otherLayer.id;
}

// --- two test points

void CDftTp2TpError::ReadData(const char* text)
{
    const std::vector<std::string> f = DftFields(text, 4);
    StoreValues(DftHexField(f[0]), DftHexField(f[1]), DftHexField(f[2]));
    otherTestPointId = DftHexField(f[3]);
    side = DftSideFromText(f[4].c_str());
}

std::string CDftTp2TpError::FormatData(bool fileForm) const
{
    if (fileForm)
        return DrcPrinted("%x, %x, %x, %x, ", DrcHex(actual), DrcHex(required), DrcHex(testPointId),
                          DrcHex(otherTestPointId)) +
               SideText();
    CDftTestPointInfo p;
    const std::string second = FindPoint(otherTestPointId, p)
                                   ? FormatCoord(p.location.x) + ", " + FormatCoord(p.location.y)
                                   : std::string("n/a, n/a");
    return DisplayHead() + ", " + second;
}

std::string CDftTp2TpError::GetItemsText()
{
    return CDftTpError::GetItemsText() + "\n\n" + TestPointText(otherTestPointId, 2);
}

TRct<int> CDftTp2TpError::GetExtents()
{
    // Unlike the single-point error, this one keeps its rectangle once it is known. An empty or
    // all-zero one counts as not yet known. Points spanning x 0 to 10 and 30 to 40 give 0 to 40;
    // if one point is found, its rectangle alone is used.
    const TRct<int>& kept = StoredExtents();
    const bool zero = kept.x1 == 0 && kept.y1 == 0 && kept.x2 == 0 && kept.y2 == 0;
    if (!zero && !kept.IsEmpty())
        return kept;
    TRct<int> joined = TRct<int>::Empty();
    CDftTestPointInfo p;
    if (FindPoint(testPointId, p))
        joined = p.extents;
    if (FindPoint(otherTestPointId, p))
        joined.Union(p.extents);
    // Zeros are stored when neither point is found. The test above takes them as unknown, so a
    // later call looks again.
    SetExtents(joined.IsEmpty() ? TRct<int>(0, 0, 0, 0) : joined);
    return StoredExtents();
}

bool CDftTp2TpError::IsValid()
{
    CDftTestPointInfo p;
    return FindPoint(testPointId, p) && FindPoint(otherTestPointId, p);
}

bool CDftTp2TpError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CDftTp2TpError*>(&other);
    return o && CDftTpError::Matches(other) && otherTestPointId != 0 && otherTestPointId == o->otherTestPointId;
}

// --- a drill or mill item

void CDftTp2RoutError::ReadData(const char* text)
{
    // Five fields precede the side here, since the item needs both a layer id and an item id.
    const std::vector<std::string> f = DftFields(text, 5);
    StoreValues(DftHexField(f[0]), DftHexField(f[1]), DftHexField(f[2]));
    ResolveItemRef(millPath, static_cast<uint32_t>(DftHexField(f[3])), static_cast<uint32_t>(DftHexField(f[4])));
    side = DftSideFromText(f[5].c_str());
}

std::string CDftTp2RoutError::FormatData(bool fileForm) const
{
    if (fileForm)
        return DrcPrinted("%x, %x, %x, %x, %x, ", DrcHex(actual), DrcHex(required), DrcHex(testPointId),
                          LiveLayerId(millPath.layerId), DrcHex(millPath.itemId)) +
               SideText();
    // Copies again keep the const error unchanged. The item index is looked up only while the
    // layer exists; otherwise both numbers come out negative.
    CAnalysisItemRef ref = millPath;
    CAnalysisLayerRef layer{ref.layerIndex, ref.layerId};
    const int number = layer.Refresh();
    const int index = number >= 0 ? GetAnalysisItemIndex(ref) : -1;
    return DisplayHead() + DrcPrinted(", %d, %d", number, index);
}

std::string CDftTp2RoutError::GetItemsText()
{
    CAnalysisItemRef ref = millPath;
    CAnalysisLayerRef layer{ref.layerIndex, ref.layerId};
    const int number = layer.Refresh();
    const int index = number >= 0 ? GetAnalysisItemIndex(ref) : -1;
    // DescribeItem is given number + 1, so a layer reported as -1 arrives as 0, together with item
    // index -1.
    return CDftTpError::GetItemsText() + "\n\n" + DescribeItem(number + 1, index, false);
}

bool CDftTp2RoutError::IsValid() { return CDftTpError::IsValid() && ResolveItemReference(millPath) != nullptr; }

bool CDftTp2RoutError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CDftTp2RoutError*>(&other);
    return o && CDftTpError::Matches(other) && millPath.SameItem(o->millPath);
}

// --- a part

void CDftTp2ComponentError::ReadData(const char* text)
{
    const std::vector<std::string> f = DftFields(text, 4);
    StoreValues(DftHexField(f[0]), DftHexField(f[1]), DftHexField(f[2]));
    componentName = f[3];
    side = DftSideFromText(f[4].c_str());
}

std::string CDftTp2ComponentError::FormatData(bool fileForm) const
{
    if (fileForm)
        return DrcPrinted("%x, %x, %x, ", DrcHex(actual), DrcHex(required), DrcHex(testPointId)) + componentName +
               ", " + SideText();
    return DisplayHead() + ", " + componentName;
}

std::string CDftTp2ComponentError::GetItemsText()
{
    std::string text = CDftTpError::GetItemsText() + "\n\nItem 2\n" + componentName;
    CLayerTable* table = GetLayerTable();
    // Without a layer table or a part of that name, the location line is left out and the name
    // still shows.
    if (CPartBlock* part = table ? table->FindPartBlockByName(componentName) : nullptr)
        text += "\nX: " + FormatCoord(part->Location.x) + ", Y: " + FormatCoord(part->Location.y);
    return text;
}

bool CDftTp2ComponentError::IsValid()
{
    CLayerTable* table = GetLayerTable();
    return CDftTpError::IsValid() && table && table->FindPartBlockByName(componentName) != nullptr;
}

bool CDftTp2ComponentError::Matches(CAnalysisError& other)
{
    auto* o = dynamic_cast<CDftTp2ComponentError*>(&other);
    return o && CDftTpError::Matches(other) && componentName == o->componentName;
}

// --- a net without test point

void CDftTpMissingError::ReadData(const char* text)
{
    // The record is just an id and the side; actual and required are not read. In this class
    // testPointId holds the net's id, so it goes to FindNet and must not be handed to FindPoint.
    const std::vector<std::string> f = DftFields(text, 1);
    testPointId = DftHexField(f[0]);
    side = DftSideFromText(f[1].c_str());
}

std::string CDftTpMissingError::FormatData(bool fileForm) const
{
    if (fileForm)
        return DrcPrinted("%x, ", DrcHex(testPointId)) + SideText();
    CDftNetInfo net;
    return GetDftTestPoints()->FindNet(testPointId, net) ? net.name : std::string();
}

std::string CDftTpMissingError::GetItemsText()
{
    CDftNetInfo net;
    return GetDftTestPoints()->FindNet(testPointId, net) ? net.name : std::string();
}

TRct<int> CDftTpMissingError::GetExtents()
{
    CDftNetInfo net;
    if (GetDftTestPoints()->FindNet(testPointId, net))
        SetExtents(net.extents);
    return StoredExtents();
}

bool CDftTpMissingError::IsValid()
{
    CDftNetInfo net;
    return testPointId != 0 && GetDftTestPoints()->FindNet(testPointId, net);
}

void CDftTpMissingError::FillHighlight()
{
    // Items that still resolve are highlighted themselves; empty or vanished references are
    // skipped. With none left, the net's rectangle is listed instead, so the error still shows a
    // place.
    bool listed = false;
    for (CAnalysisItemRef& r : items)
        if (CDbItem* item = r.IsEmpty() ? nullptr : ResolveItemReference(r)) {
            ListItem(item);
            listed = true;
        }
    if (!listed)
        ListScratchBox(GetExtents());
}
