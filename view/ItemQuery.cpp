/*
 * Turns one item of the design into name/value rows for the properties bar, marks that item on
 * screen and works out its area on a background thread. PickQueryItem finds the item, swaps the
 * highlight and hands the result to a callback if one is set, or else to ShowItemInfo.
 * ShowItemInfo stores the target, shows the rows with the area still pending and starts the worker
 * on a copy of the item. UpdateItemArea has to be called later to collect the result and rebuild
 * the rows. The steps share one query state, whose generation number ties an area to the query
 * that asked for it.
 */
#include "view/ItemQuery.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "layers/StencilSteps.h"
#include "model/ArcItem.h"
#include "model/Block.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PanelBlock.h"
#include "model/PartBlock.h"
#include "model/PartLinks.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "nc/tools/NCTool.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"
#include "netshared/TestAccess.h"

namespace {

// Both ends are part of the range: DcodeText marks D10000 and D29999 as system codes without
// consulting the aperture list.
constexpr int kSystemFirst = 10000;
constexpr int kSystemLast = 29999;
constexpr const char* kCalculating = "<calculating...>";

// The format must hold exactly one floating-point conversion, since one double is all that is
// passed. Text beyond 63 characters is cut off by snprintf.
std::string Format(const char* format, double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// The design offset is added to the stored point, so the text differs from the raw coordinates
// whenever that offset is not zero.
std::string PointText(const TPt<int>& p)
{
    const int* offset = GetDesignEnv().DesignOffset;
    return FormatCoord(p.x + offset[0]) + ":" + FormatCoord(p.y + offset[1]);
}

std::string YesNo(bool b) { return b ? "Yes" : "No"; }

bool OnExternalNetLayer(const CLayer* layer) { return layer && layer->Type == LT_EXTERNAL_NET; }

// The record of the NC item's tool in its layer's tool table (null without one).
CNCTool* ItemToolRecord(const CDbItem& item, CLayer* layer)
{
    return layer && item.IsNC() ? layer->GetNCTool(item.GetTool()) : nullptr;
}

// The text does more than label the item: ItemPropertyRows compares it with "External Net Point"
// and "Polygon (Raster)" to leave out the tool and aperture rows. Rewording either one here means
// changing that test too.
std::string TypeText(const CDbItem& item, CLayer* layer)
{
    const uint32_t flags = item.GetFlags();
    switch (item.GetType()) {
    case ITEM_FLASH:
        return OnExternalNetLayer(layer) ? "External Net Point" : "Flash";
    case ITEM_DRAW:
        // This bit is tested before the V-score flag, so a draw that carries both reads "Draw (TP
        // Grid)".
        if (flags & 0x2000)
            return "Draw (TP Grid)";
        return (flags & IF_VSCORE) ? "Draw (V-Cut)" : "Draw";
    case ITEM_ARC: {
        const auto* arc = dynamic_cast<const CDbArc*>(&item);
        return std::string("Arc(") + (arc && arc->IsClockwise() ? "CW" : "CCW") + ")";
    }
    case ITEM_POLY: {
        if (item.IsRasterPoly())
            return "Polygon (Raster)";
        const auto* poly = dynamic_cast<const CDbPoly*>(&item);
        // A polygon without an outline also ends up as plain "Polyline".
        return poly && poly->GetOutline() && poly->GetOutline()->IsClosed() ? "Polyline (Closed)" : "Polyline";
    }
    case ITEM_TEXT: {
        const auto* text = dynamic_cast<const CDbText*>(&item);
        // A missing text object, a missing font and an empty font name all lead to plain "Text".
        const char* font = text && text->GetFont() ? StringPtr(text->GetFont()) : nullptr;
        return font && *font ? std::string("Text (") + font + ")" : "Text";
    }
    case ITEM_DRILL:
        // The first match wins: pilot, then perforation, then tooling hole, and only then the
        // tool's pattern. A tooling hole drilled with a pattern tool therefore still reads as a
        // tooling hole.
        if (flags & IF_PILOT_HOLE)
            return "Pilot Hole";
        if (flags & IF_PERFORATION_HOLE)
            return "Perforation Hole";
        if (flags & IF_TOOLING_HOLE)
            return "Drill (Tooling Hole)";
        if (const CNCTool* tool = ItemToolRecord(item, layer); tool && tool->pattern)
            return "Drill Pattern";
        return "Drill";
    case ITEM_SLOT:
        return "Slot";
    case ITEM_INSTANCE: {
        const auto* instance = dynamic_cast<const CDbInstance*>(&item);
        // An instance that is no panel image gets an empty type text, and PanelImageRows adds
        // nothing for it either.
        return instance && instance->IsPanelInstance() ? "Panel Image" : "";
    }
    case ITEM_DRILLED_CIRCLE:
        return "Drilled Circle";
    case ITEM_DRILLED_TEXT:
        return "Drilled Text";
    case ITEM_MILL_PATH:
        return "Mill Path";
    case ITEM_MILL_CIRCLE:
        return "Mill Circle";
    default:
        return "<Unknown>";
    }
}

// Each kind of item is handled by one branch that returns, so the order of the tests decides which
// rows appear. Whatever matches none of them gets a single Location row.
void GeometryRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item, const std::optional<TPt<int>>& point)
{
    if (const auto* poly = dynamic_cast<const CDbPoly*>(&item)) {
        const CPolygon* outline = poly->GetOutline();
        // The corner list must not be empty below, because front() and back() are called on it.
        if (!outline || outline->GetCount() == 0)
            return;
        const auto& crns = outline->GetCrns();
        if (outline->IsClosed()) {
            rows.push_back({"Location", PointText(crns.front().Loc())});
        } else {
            rows.push_back({"From", PointText(crns.front().Loc())});
            rows.push_back({"To", PointText(crns.back().Loc())});
        }
        // This row needs the point the user clicked; items reached by stepping or by number come
        // without one.
        if (point)
            rows.push_back({"Closest Pt", PointText(item.NearestOutlinePoint(*point))});
        // An arc's centre is a corner of the outline but no point of it.
        int points = 0;
        for (const CPolyCrn& c : crns)
            points += c.IsArc() ? 0 : 1;
        // A closed outline counts one point less than its corners that are not arc centres. With
        // five such corners a closed outline reports 4 and an open one 5.
        rows.push_back({"Num Pts", std::to_string(points - (outline->IsClosed() ? 1 : 0))});
        if (item.IsRasterPoly())
            rows.push_back({"Voids", std::to_string(poly->GetVoidCount())});
        else
            rows.push_back({"Length", FormatCoord(static_cast<int>(poly->Perimeter()))});
        return;
    }
    const int type = item.GetType();
    if (type == ITEM_DRILLED_CIRCLE || type == ITEM_MILL_CIRCLE) {
        const auto* drilled = dynamic_cast<const CDbDrilledCircle*>(&item);
        const auto* milled = dynamic_cast<const CDbMillCirc*>(&item);
        // The item is one of two unrelated classes, so both casts are tried and the one that fits
        // supplies the radius.
        const int radius = drilled ? drilled->GetRadius() : milled ? milled->GetRadius() : 0;
        rows.push_back({"Center", PointText(item.GetLocation())});
        rows.push_back({"Diameter", FormatCoord(2 * radius)});
        return;
    }
    if (const auto* text = dynamic_cast<const CDbDrilledText*>(&item)) {
        rows.push_back({"Location", PointText(item.GetLocation())});
        rows.push_back({"Text", text->GetText() ? text->GetText() : ""});
        rows.push_back({"Orientation", text->IsVertical() ? "Vertical" : "Horizontal"});
        return;
    }
    if (item.IsLineLike()) {
        const TLine<int> s = item.GetSegment();
        rows.push_back({"From", PointText(s.p1)});
        rows.push_back({"To", PointText(s.p2)});
        // For an arc this is just the straight distance between its ends; the arc branch below
        // replaces it with the length along the curve.
        int length = static_cast<int>(std::lround(s.Length()));
        if (const auto* arc = dynamic_cast<const CDbArc*>(&item)) {
            rows.push_back({"Center", PointText(arc->GetCentre())});
            const int sweep = ArcSweepAngle(s.p1, arc->GetCentre(), s.p2, arc->IsClockwise());
            // The sweep is held in thousandths of a degree: 90000 prints as "90.000 Degrees".
            rows.push_back({"Sweep", Format("%0.3f Degrees", sweep / 1000.0)});
            length = arc->Length();
        }
        rows.push_back({"Length", FormatCoord(length)});
        return;
    }
    rows.push_back({"Location", PointText(item.GetLocation())});
}

void ApertureRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item)
{
    // A negative value means the item has no D-code, and then no aperture rows are added at all.
    const int d = item.GetDCodeValue();
    if (d < 0)
        return;
    const CApertureList* list = item.GetApertureList();
    rows.push_back({"Dcode", DcodeText(d, list)});
    // The Dcode row is already in place at this point, so a code without an aperture still shows
    // its number; the shape, size, rotation and mirror rows are what drop out.
    const CAperture* ap = list ? list->GetAt(d) : nullptr;
    if (!ap)
        return;
    rows.push_back({"Shape", CApertureList::ShapeName(list->GetShape(d))});
    rows.push_back({"Size", ap->GetSizeText(true, false)});
    // Thousandths of a degree again, but %g drops trailing zeros: 45000 shows as "45" and 22500 as
    // "22.5".
    rows.push_back({"Rotation", Format("%g", ap->GetRotation() / 1000.0)});
    rows.push_back({"Mirror", YesNo(ap->IsMirrored())});
}

// Rows appear only if the item has the V-score flag and a string property "^VCUT" that
// ParseVcutText accepts. UserPropertyRows skips names starting with '^', so the raw text does not
// turn up a second time.
void VcutRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item)
{
    if (!(item.GetFlags() & IF_VSCORE) || !item.GetPropertyList())
        return;
    const CUserProp* prop = item.GetPropertyList()->Find(StringId("^VCUT"));
    if (!prop || prop->GetKind() != UPK_STRING)
        return;
    const char* text = StringPtr(prop->GetString());
    const std::optional<tagVCUT> v = ParseVcutText(text ? text : "");
    if (!v)
        return;
    rows.push_back({"Angle", VcutAngleText(*v)});
    const auto length = [](unsigned u) { return FormatCoord(static_cast<int>(u)); };
    // The six lengths form two groups of value, plus and minus: entries 0 to 2 describe the web
    // and 3 to 5 the offset.
    rows.push_back({"Web", length(v->lengths[0]) + " +" + length(v->lengths[1]) + " -" + length(v->lengths[2])});
    rows.push_back({"Offset", length(v->lengths[3]) + " +" + length(v->lengths[4]) + " -" + length(v->lengths[5])});
}

void UserPropertyRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item)
{
    const CPropertyList* list = item.GetPropertyList();
    for (size_t i = 0; list && i < list->GetCount(); ++i) {
        const CUserProp* prop = list->GetAt(i);
        const char* name = prop ? StringPtr(prop->GetName()) : nullptr;
        // Names starting with '$' or '^' are left out of the list, as are properties without a
        // name.
        if (!name || !*name || name[0] == '$' || name[0] == '^')
            continue;
        std::string value;
        switch (prop->GetKind()) {
        case UPK_STRING: {
            const char* t = StringPtr(prop->GetString());
            value = t ? t : "";
            break;
        }
        case UPK_INTEGER:
            value = std::to_string(prop->GetInteger());
            break;
        case UPK_DOUBLE:
            value = Format("%g", prop->GetReal());
            break;
        case UPK_BOOLEAN:
            value = prop->GetBoolean() ? "1" : "0";
            break;
        default:
            // A kind with no text form is dropped entirely, name included, rather than shown with
            // an empty value.
            continue;
        }
        rows.push_back({name, value});
    }
}

// A length in display units, "%1.1f".
std::string DisplayLength(double units)
{
    return Format("%1.1f", DbToUserUnits(units, IsMetricUnits(GetDesignEnv().Units)));
}

// Items that are neither mill paths nor mill circles pass through without a row, so the caller
// need not test the type first.
void MillRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item, CLayer* layer)
{
    if (const auto* path = dynamic_cast<const CDbMillPath*>(&item)) {
        const int side = path->GetCompensation();
        std::string value = side == 1 ? "Left" : side == 2 ? "Right" : "None";
        if (side == 1 || side == 2) {
            const int tool = path->GetTool();
            // Only tool numbers 1 to 99 are looked up; any other number, or a missing layer,
            // leaves the size at 0. Tool 3 with a known size gives "Left (3:size)", while tool 120
            // falls back to half the path's width, marked "(Radius)".
            const int size = layer && tool >= 1 && tool <= 99 ? layer->GetNCToolSize(tool) : 0;
            const std::string how = size > 0 ? std::to_string(tool) + ":" + FormatCoord(size)
                                             : FormatCoord(path->GetWidth() / 2) + " (Radius)";
            value += " (" + how + ")";
        }
        rows.push_back({"Compensation", value});
        rows.push_back({"Feed Rate", FormatFeedRate(path->GetFeedRate())});
        rows.push_back({"Plunge Length", DisplayLength(path->GetPlungeLength())});
        rows.push_back({"Plunge Angle", Format("%.3lf", path->GetPlungeAngle() / 1000.0)});
        rows.push_back({"Overshoot", DisplayLength(path->GetOvershoot())});
        rows.push_back({"Segments", std::to_string(path->GetSegmentCount())});
        rows.push_back({"Length", DisplayLength(path->GetPathLength())});
        return;
    }
    if (const auto* circle = dynamic_cast<const CDbMillCirc*>(&item)) {
        rows.push_back({"Feed Rate", FormatFeedRate(circle->GetFeedRate())});
        rows.push_back({"Side", circle->IsInside() ? "Inside" : "Outside"});
        rows.push_back({"Direction", circle->IsClockwise() ? "Clockwise" : "Counter-Clockwise"});
        rows.push_back({"Length", DisplayLength(circle->GetPathLength())});
    }
}

// The layer set a repeating layer's virtual panel names; an item merged in from another design
// is not repeated with it.
void PanelRow(std::vector<tagPROPERTYROW>& rows, const CDbItem& item, const CLayer& layer)
{
    constexpr uint32_t kMergedItem = 0x100;
    if (!HasStepAndRepeat(layer))
        return;
    const tagPANEL* panel = GetLayerVirtualPanel(layer);
    const CLayerTable* design = layer.GetOwner();
    const CLayerSetList* sets = design ? design->GetLayerSets() : nullptr;
    // The panel stores its layer set as an index, which is checked against the list's current
    // count before use.
    if (!panel || !sets || panel->LayerSet < 0 || panel->LayerSet >= sets->GetCount())
        return;
    if (const CLayerSet* set = sets->GetAt(panel->LayerSet))
        rows.push_back({"Panel", (item.GetFlags() & kMergedItem) ? "<Merged>" : set->GetNameText()});
}

void NcRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item)
{
    // Group -1 stands for no group, so 0 is a real group and gets a row.
    if (item.GetNCGroup() != -1)
        rows.push_back(
            {"NC Group", std::to_string(item.GetNCGroup()) + ((item.GetFlags() & IF_NC_MERGE) ? " (Merge Data)" : "")});
    rows.push_back({"Export Order", std::to_string(item.GetNCValue())});
    // The remaining rows depend on the kind of operation: pecking is reported for drills, and
    // pinless routing for mill items when the environment reports the matching dialect.
    if (item.GetType() == ITEM_DRILL)
        rows.push_back({"Pecked", YesNo(IsPecked(item))});
    if (item.IsMill() && GetEnvironment().IsSiebMeyerDialect())
        rows.push_back({"Pinless Rout", YesNo(IsPinlessRout(item))});
}

// When both messages exist, the two rows share one name, so looking it up through
// CPropertiesBarModel::Value returns just the "Before" text.
void OperatorMessageRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item)
{
    const auto* nc = dynamic_cast<const CDbNC*>(&item);
    if (!nc)
        return;
    if (nc->messageBefore)
        rows.push_back({"Operator Message", "Before: " + GetOperatorMessage(item, true)});
    if (nc->messageAfter)
        rows.push_back({"Operator Message", "After: " + GetOperatorMessage(item, false)});
    if (nc->stopBefore || nc->stopAfter)
        rows.push_back({"Optional Stop",
                        nc->stopBefore && nc->stopAfter ? "Before & After"
                            : nc->stopBefore            ? "Before"
                                                        : "After"});
}

// The code is the position in the table, so entries must keep their order: 2 is "VIA" and 15 is
// "TestPoint". Code 0 and codes outside the table both give an empty text.
const char* PadUsageName(int code)
{
    static const char* const kNames[] = {
        "",         "TERMINATION",    "VIA",           "PLANE",        "TOOLING_HOLE",  "FIDUCIAL",       "MASK",
        "THIEVING", "THERMAL_RELIEF", "GoodPanelMark", "BadBoardMark", "LocalFiducial", "GlobalFiducial", "Target",
        "CompPin",  "TestPoint"};
    return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : "";
}

// The part an item belongs to, and a flash's fiducial mark.
void PartRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item, CLayer* layer)
{
    const auto* flash = dynamic_cast<const CDbFlash*>(&item);
    // The -1 used for items other than flashes keeps them out of the part lookup; the fiducial
    // test below checks the flash pointer itself.
    const int part = flash ? flash->GetPartId() : -1;
    if (part >= 0) {
        // Part ids are resolved within a design: the layer's own one, or the current layer table
        // when no layer was passed.
        CBlock* block = PartLinks().FindPartBlock(layer ? layer->GetOwner() : GetLayerTable(), part);
        const auto* partBlock = dynamic_cast<const CPartBlock*>(block);
        // The reference designator is preferred; the bare id is shown when the block is missing,
        // is no part block or has no designator.
        if (!partBlock || partBlock->GetRefDes().empty())
            rows.push_back({"Part Id", std::to_string(part)});
        else
            rows.push_back({"Part", partBlock->GetRefDes()});
    }
    if (flash && (part == CDbFlash::kPartFiducial || part == CDbFlash::kBoardFiducial)) {
        const char* name = flash->GetFiducialName();
        rows.push_back({part == CDbFlash::kPartFiducial ? "Part Fiducial" : "Board Fiducial", name ? name : ""});
    }
}

// The test-point record of a flash on the External Net layer: the design's external-net point the
// flash stands for; null without external nets or when none matches.
const CExternalNetPt* TestPointOf(const CDbItem& item, const CLayer* layer)
{
    if (item.GetType() != ITEM_FLASH || !OnExternalNetLayer(layer))
        return nullptr;
    const CExternalNets* nets = GetExternalNets();
    // The external nets belong to one layer table. A flash on a layer of another design gets no
    // test point, even if its position would match.
    if (!nets || nets->GetTable() != layer->GetOwner())
        return nullptr;
    return nets->FindPtOfLayerItem(item);
}

// The test point's pad: a rectangle has a height of its own, a round pad only its width.
void TestPointPadRows(std::vector<tagPROPERTYROW>& rows, const CExternalNetPt& pt)
{
    if (pt.padHeight > 0) {
        rows.push_back({"Shape", "Rectangle"});
        rows.push_back({"Size X", FormatCoord(pt.padWidth)});
        rows.push_back({"Size Y", FormatCoord(pt.padHeight)});
        rows.push_back({"Rotation", Format("%g", pt.padRotation / 1000.0)});
    } else {
        rows.push_back({"Shape", "Round"});
        rows.push_back({"Size", FormatCoord(pt.padWidth)});
    }
}

std::string ExternalSideText(const CExternalNetPt& pt, const CLayer& layer)
{
    switch (pt.side) {
    case ExNetThrough:
        return "Top & Bottom";
    case ExNetTop:
        return "Top";
    case ExNetInner: {
        const CLayerTable* design = layer.GetOwner();
        // A zero layer id means no inner layer was recorded. The number shown is one higher than
        // the internal one, so layer number 3 reads "Inner: 4".
        const CLayer* inner = design && pt.layerId ? design->FindLayerById(pt.layerId) : nullptr;
        return inner ? "Inner: " + std::to_string(inner->GetNumber() + 1) : "Inner: <Unknown>";
    }
    case ExNetBottom:
        return "Bottom";
    default:
        return "<Unknown>";
    }
}

// An External Net layer flash: its external net, side and test flags, and the netlist attributes
// the point was given.
void ExternalNetRows(std::vector<tagPROPERTYROW>& rows, const CExternalNetPt& pt, const CLayer& layer)
{
    const CExternalNets* nets = GetExternalNets();
    // A point whose net can't be found still gets its side and test rows; just the name row
    // changes to "<Unknown>" and the internal net row is left out.
    const CExternalNet* net = nets ? nets->FindNet(pt.netName) : nullptr;
    if (net) {
        const char* name = net->name ? StringPtr(net->name) : nullptr;
        rows.push_back({"External Net Name", name && *name ? name : "Unknown"});
        const char* internal = net->internalNet ? StringPtr(net->internalNet) : nullptr;
        // The split mark takes precedence over a stored internal net, since a split net has no
        // single name to show.
        rows.push_back({"Internal Net Name",
                        net->split                  ? "<Multiple>"
                            : internal && *internal ? internal
                                                    : "<Not Assigned>"});
    } else {
        rows.push_back({"External Net Name", "<Unknown>"});
    }
    rows.push_back({"External Net Side", ExternalSideText(pt, layer)});
    rows.push_back({"Mid Point", YesNo(pt.accessFlag2)});
    rows.push_back({"Testable", YesNo(pt.accessFlag1)});
    // The rows below come from netlist attributes, so a point without a physical net ends here.
    if (!pt.physicalNet)
        return;
    rows.push_back({"Exposure", TestPointExposureText(pt.numberA)});
    rows.push_back({"Via", YesNo(pt.flagA)});
    rows.push_back({"Fiducial", YesNo(pt.flagB)});
    const char* comment = pt.textC ? StringPtr(pt.textC) : nullptr;
    rows.push_back({"Comment", comment ? comment : ""});
    rows.push_back({"Stagger Radius", FormatCoord(pt.numberB)});
}

void FlashAttributeRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item, CLayer* layer)
{
    const auto* flash = dynamic_cast<const CDbFlash*>(&item);
    if (!flash)
        return;
    if (OnExternalNetLayer(layer)) {
        if (const CExternalNetPt* pt = TestPointOf(item, layer))
            ExternalNetRows(rows, *pt, *layer);
        // The return applies even when no test point matched: the pad usage and embedded passive
        // rows below are not meant for flashes on this layer.
        return;
    }
    const uint32_t attributes = flash->GetAttributes();
    CLayerTable* design = layer ? layer->GetOwner() : nullptr;
    // Non-zero attributes are enough to show these rows. For a design that came from IPC-2581 they
    // appear even when the attributes are zero, with an empty usage and "No" twice.
    if (attributes != 0 || (design && design->GetSourceFormat() == "IPC-2581")) {
        // The low byte is the usage code and the next two bits are flags. For 0x202 the rows read
        // "VIA", "No" for plate and "Yes" for test point.
        rows.push_back({"Pad Usage (2581)", PadUsageName(static_cast<int>(attributes & 0xFF))});
        rows.push_back({"Plate (2581)", YesNo(attributes & 0x100)});
        rows.push_back({"TestPoint (2581)", YesNo(attributes & 0x200)});
    }
    if (item.GetFlags() & IF_EMBEDDED_PASSIVE) {
        // On layers of type 16 or 17 the flash is treated as the element itself, with a name and a
        // resistance; on other layers it is reported as a termination bar.
        if (layer && (layer->Type == 16 || layer->Type == 17)) {
            const CUserProp* p = item.GetPropertyList() ? item.GetPropertyList()->Find(StringId("EPRefDes")) : nullptr;
            const char* name = p && p->GetKind() == UPK_STRING ? StringPtr(p->GetString()) : nullptr;
            rows.push_back({"Embedded Passive", name && *name ? name : "Resistor Flash"});
            // On a copy: finding the bars refreshes the element's index hints.
            const std::unique_ptr<CDbItem> element(item.Clone());
            rows.push_back({"Ohms", GetResistanceText(element.get())});
        } else {
            rows.push_back({"Embedded Passive", "Termination Bar"});
        }
    }
}

// Gives null for anything but an instance that reports itself as a panel image and whose block
// really is a CPanelBlock.
const CPanelBlock* PanelOf(const CDbItem& item)
{
    const auto* instance = dynamic_cast<const CDbInstance*>(&item);
    return instance && instance->IsPanelInstance() ? dynamic_cast<const CPanelBlock*>(instance->GetInstanceBlock())
                                                   : nullptr;
}

// A panel image instance: where it lies and how it is turned, then its image's settings.
void PanelImageRows(std::vector<tagPROPERTYROW>& rows, const CDbItem& item)
{
    const auto* instance = dynamic_cast<const CDbInstance*>(&item);
    const CPanelBlock* panel = PanelOf(item);
    if (!instance || !panel)
        return;
    const CPanelImage& image = panel->GetImage();
    const CTransform& t = instance->GetTransform();
    // The angle sits in the low 29 bits of the angle word, signed.
    const int32_t angle = static_cast<int32_t>(t.GetAngleWord() << 3) >> 3;
    rows.push_back({"Location", PointText(item.GetLocation())});
    // The shift pair above moves bit 28 into the sign position and back, which restores negative
    // angles. With all 29 bits set the result is -1, printed as "-0.001"; 90000 prints as
    // "90.000".
    rows.push_back({"Rotation", Format("%.3f", angle / 1000.0)});
    // Mirroring on either axis is weighed against the image's flipped state, and the two cancel
    // out. A mirrored instance of a flipped image reads "No" here while its Flipped row reads
    // "Yes".
    const bool mirrored = (t.GetMirrorX() || t.GetMirrorY()) != image.LayerMap.IsFlipped();
    rows.push_back({"Mirrored", YesNo(mirrored)});
    rows.push_back({"FilePath", image.FileName});
    // A manual layout carries its own count; other layouts multiply columns by rows, so 3 by 4
    // gives 12.
    const int copies =
        image.Layout.Type == LAYOUT_MANUAL ? image.Layout.ManualCopies : image.Layout.CopiesX * image.Layout.CopiesY;
    rows.push_back({"Copies", std::to_string(copies)});
    rows.push_back({"Anchor", ImageAnchorName(image.Anchor)});
    rows.push_back({"Flipped", YesNo(image.LayerMap.IsFlipped())});
    // Both values come from one pass over the image design's blocks. Without an image design they
    // keep these starting values and the rows read "No" and "0".
    bool subPanel = false;
    int parts = 0;
    if (const CLayerTable* design = panel->GetImageDesign())
        for (const CBlock* b : design->GetBlocks()) {
            subPanel = subPanel || (b && b->GetKind() == BLOCK_PANEL);
            parts += b && b->GetKind() == BLOCK_PART ? 1 : 0;
        }
    rows.push_back({"SubPanel", YesNo(subPanel)});
    rows.push_back({"Parts", std::to_string(parts)});
}

// ---- query state --------------------------------------------------------------------------------

struct tagQUERY {
    // The target is kept as layer number and slot index, not as a pointer, and is looked up again
    // on each use, so an item deleted in between is noticed. -1 means no target.
    int layer = -1;
    int64_t index = -1;
    std::optional<TPt<int>> point;
    // Entry in the highlight list, or -1. Before use it is checked against QueryKey(), so that an
    // entry no longer belonging to the query is left alone.
    int slot = -1;
    // The query's own copy of the highlighted item, which QueryItemHighlight draws. It allows the
    // old highlight to be drawn over even after the item itself has changed.
    std::shared_ptr<CDbItem> shown;
    int shownLayer = -1;
    // Raised by each ShowItemInfo that gets past its checks. Area results carrying another number
    // are dropped.
    uint64_t generation = 0;
    // Negative means not known yet, which the rows show as the calculating text.
    double area = -1;
    // Controls whether a failed point or go-to pick replaces the bar's rows with "No item found."
    bool running = false;
};

tagQUERY& Query()
{
    static CSessionValue<tagQUERY> query(SessionTier::Shell, "view.itemQuery");
    return *query;
}

// The key data of the query's highlight entry.
const char kQueryKey = 0;
// The address alone serves as identity; the character behind it is not read. The const_cast is
// there because the highlight list takes a plain void pointer.
void* QueryKey() { return const_cast<char*>(&kQueryKey); }

// A layer of the design, or its work layer (where instances lie).
CLayer* LayerOf(int n)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return nullptr;
    // The work layer is not covered by this test, so it is compared by number afterwards. Without
    // that, panel instances could not be looked up.
    if (design->IsValidLayer(n, false))
        return design->GetLayer(n);
    CLayer* work = design->GetWorkLayer();
    return work && work->GetNumber() == n ? work : nullptr;
}

// Null for an unknown layer or an index outside 0 to count - 1. A slot that is returned may still
// hold a deleted item; LiveItem filters those out.
CItemSlot* SlotOf(int layer, int64_t index)
{
    CLayer* l = LayerOf(layer);
    if (!l || index < 0 || index >= l->GetSlotCount())
        return nullptr;
    return l->GetSlot(index);
}

CDbItem* LiveItem(int layer, int64_t index)
{
    CItemSlot* slot = SlotOf(layer, index);
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

bool Metric() { return IsMetricUnits(GetDesignEnv().Units); }

// Redraws the item in its own colours but leaves the entry registered. The drawing uses the stored
// copy, so this has to run before that copy is replaced or cleared.
void Unhighlight()
{
    tagQUERY& q = Query();
    if (q.slot >= 0 && Highlights().IsHighlightProcData(q.slot, QueryKey()))
        Highlights().CallHighlightProc(q.slot, kHighlightItemColours, 1, kHighlightCopyRop);
}

// Builds the whole list anew from the live item. It runs once when the query starts and again when
// the area arrives; if the item has been deleted meanwhile, the bar keeps its old rows.
void ShowRows()
{
    tagQUERY& q = Query();
    CDbItem* item = LiveItem(q.layer, q.index);
    if (!item)
        return;
    CPropertiesBarModel& bar = PropertiesBar();
    bar.Clear(false);
    for (const tagPROPERTYROW& row : ItemPropertyRows(*item, LayerOf(q.layer), q.area >= 0, q.area, q.point))
        bar.AddRow(row.name, row.value);
    bar.Show();
}

}  // namespace

// ---- the bar ----------------------------------------------------------------------------------

void CPropertiesBarModel::Clear(bool placeholder)
{
    m_rows.clear();
    m_title = "Item Properties";
    if (placeholder)
        m_rows.push_back({"Type", "No item selected."});
    // The revision goes up with every change to the bar, Show included, so a reader can detect one
    // by comparing numbers.
    ++m_revision;
}

// The text follows the title in brackets without a space, as in "Item Properties(Net Node)". An
// empty text restores the plain title.
void CPropertiesBarModel::SetTitle(std::string_view text)
{
    m_title = "Item Properties";
    if (!text.empty())
        m_title += "(" + std::string(text) + ")";
    ++m_revision;
}

void CPropertiesBarModel::SetCaption(std::string_view caption)
{
    m_title = caption;
    ++m_revision;
}

// Each text is a name and a value separated by the first line break. Later breaks stay in the
// value, and a text without one becomes a name with an empty value.
void ShowDesignProperties(const std::vector<std::string>& texts)
{
    CPropertiesBarModel& bar = PropertiesBar();
    bar.Clear(false);
    // This has to follow Clear, which resets the title.
    bar.SetCaption("Design Properties");
    for (const std::string& text : texts) {
        const std::size_t end = text.find('\n');
        bar.AddRow(std::string_view(text).substr(0, end),
                   end == std::string::npos ? std::string_view() : std::string_view(text).substr(end + 1));
    }
    bar.Show();
}

std::string CPropertiesBarModel::ClipboardText() const
{
    std::string out;
    for (const tagPROPERTYROW& row : m_rows)
        out += row.name + " = " + row.value + "\r\n";
    return out;
}

// Long texts are cut here, at 255 characters for the name and 1024 for the value, so callers need
// not check lengths.
void CPropertiesBarModel::AddRow(std::string_view name, std::string_view value)
{
    m_rows.push_back({std::string(name.substr(0, 255)), std::string(value.substr(0, 1024))});
    ++m_revision;
}

void CPropertiesBarModel::Show()
{
    m_shown = true;
    ++m_revision;
}

// Names may repeat, and the first row with a match wins.
std::optional<std::string> CPropertiesBarModel::Value(std::string_view name) const
{
    for (const tagPROPERTYROW& r : m_rows)
        if (r.name == name)
            return r.value;
    return std::nullopt;
}

CPropertiesBarModel& PropertiesBar()
{
    static CSessionValue<CPropertiesBarModel> bar(SessionTier::Shell, "view.propertiesBar");
    return *bar;
}

// ---- texts ---------------------------------------------------------------------------------------

std::string AreaText(double area, bool metric)
{
    // The divisors imply a length unit of one millionth of a centimetre: 1e12 square units make 1
    // sq.cm. and 6.4516e12 make 1 sq.in. An area of 12.9032e12 reads "12.9032 sq.cm." or "2
    // sq.in.".
    return metric ? Format("%G sq.cm.", area / 1e12) : Format("%G sq.in.", area / 6.4516e12);
}

std::string DcodeText(int dcode, const CApertureList* apertures)
{
    char buffer[32];
    // The number is padded on the right to four places, so D10 is followed by two extra spaces
    // before any note is added.
    std::snprintf(buffer, sizeof buffer, "D%-4d", dcode);
    std::string text = buffer;
    if (dcode >= kSystemFirst && dcode <= kSystemLast)
        return text + " (System)";
    // The system range was handled above, so this verdict applies to ordinary codes; without an
    // aperture list they all count as invalid.
    if (!apertures || !apertures->IsDefined(dcode, true))
        return text + " (Invalid)";
    return text;
}

// Expects a decimal angle, two real numbers and up to six hexadecimal lengths. "45000 0.5 0.5 64
// a" gives angle 45000, tolerances of 0.5 and the lengths 100 and 10, while the other lengths keep
// their starting values. The first three fields are required.
std::optional<tagVCUT> ParseVcutText(std::string_view text)
{
    text = text.substr(0, 255);
    const char* p = text.data();
    const char* end = p + text.size();
    // from_chars does not skip leading blanks, so this runs before each field.
    const auto skip = [&] {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
    };
    tagVCUT v;
    skip();
    auto r = std::from_chars(p, end, v.angle);
    if (r.ec != std::errc())
        return std::nullopt;
    p = r.ptr;
    for (double* d : {&v.plus, &v.minus}) {
        skip();
        auto rd = std::from_chars(p, end, *d);
        // from_chars accepts "inf" and "nan" as numbers, so finiteness needs its own test.
        if (rd.ec != std::errc() || !std::isfinite(*d))
            return std::nullopt;
        p = rd.ptr;
    }
    for (unsigned& u : v.lengths) {
        skip();
        // The lengths may be absent: what was read stands.
        if (p == end)
            break;
        auto ru = std::from_chars(p, end, u, 16);
        // Unlike the fields above, an unreadable length does not reject the text; the lengths read
        // before it are kept.
        if (ru.ec != std::errc())
            break;
        p = ru.ptr;
    }
    return v;
}

// The counterpart of ParseVcutText, so the field order and the hexadecimal lengths must stay in
// step with it. Seventeen significant digits let both doubles survive the round trip unchanged.
std::string FormatVcutText(const tagVCUT& v)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%d %.17g %.17g %x %x %x %x %x %x", v.angle, v.plus, v.minus, v.lengths[0],
                  v.lengths[1], v.lengths[2], v.lengths[3], v.lengths[4], v.lengths[5]);
    return buffer;
}

// The angle is in thousandths of a degree while the tolerances are printed as they are: 30000 with
// 0.5 and 0.25 gives "30 +0.50 -0.25".
std::string VcutAngleText(const tagVCUT& v)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%g +%.2lf -%.2lf", v.angle / 1000.0, v.plus, v.minus);
    return buffer;
}

// The order of the calls is the order of the rows in the bar. Most helpers add nothing when the
// item doesn't fit them, and the layer may be null, in which case rows that depend on it are left
// out or use a default.
std::vector<tagPROPERTYROW> ItemPropertyRows(const CDbItem& item, CLayer* layer, bool areaKnown, double area,
                                             const std::optional<TPt<int>>& queryPoint)
{
    std::vector<tagPROPERTYROW> rows;
    const std::string type = TypeText(item, layer);
    rows.push_back({"Type", type});
    const bool instance = item.GetType() == ITEM_INSTANCE;
    if (instance)
        PanelImageRows(rows, item);
    else
        GeometryRows(rows, item, queryPoint);
    const bool external = OnExternalNetLayer(layer);
    if (!instance && type != "External Net Point" && type != "Polygon (Raster)") {
        if (item.IsNC()) {
            rows.push_back({"Tool", std::to_string(item.GetTool())});
            rows.push_back({"Tool Size", FormatCoord(layer ? layer->GetNCToolSize(item.GetTool()) : 0)});
            const auto* nc = dynamic_cast<const CDbNC*>(&item);
            // Plating value 2 is the one that means unplated; any other value reads as plated.
            rows.push_back({"Plated", nc && nc->GetPlating() == 2 ? "No" : "Yes"});
            if (const CNCTool* tool = ItemToolRecord(item, layer)) {
                rows.push_back({"FHS", FormatCoord(tool->finishedSize)});
                rows.push_back({"TolPlus", FormatCoord(tool->tolPlus)});
                rows.push_back({"TolMinus", FormatCoord(tool->tolMinus)});
            }
        } else if (item.IsGerber()) {
            ApertureRows(rows, item);
        }
    }
    // Flashes on the External Net layer show their pad in place of an area, which matches
    // ShowItemInfo not starting the worker for them.
    if (!external) {
        rows.push_back({"Area", areaKnown && area >= 0 ? AreaText(area, Metric()) : kCalculating});
    } else if (const CExternalNetPt* pt = TestPointOf(item, layer)) {
        TestPointPadRows(rows, *pt);
    }
    if (!instance && layer) {
        // Layer numbers count from 0 internally and from 1 on screen, so number 0 shows as "L1:"
        // and its name.
        rows.push_back({"Layer", "L" + std::to_string(layer->GetNumber() + 1) + ":" + layer->LyrName});
        rows.push_back({"Layer Type", layer->GetTypeName()});
    }
    if (layer)
        PanelRow(rows, item, *layer);
    rows.push_back({"SeqNo", std::to_string(item.GetStoreIndex())});
    MillRows(rows, item, layer);
    if (item.IsNC())
        NcRows(rows, item);
    VcutRows(rows, item);
    if (!instance && !external) {
        if (!item.IsNC())
            rows.push_back({"Polarity", item.IsClear() ? "Clear" : "Dark"});
        // The net row is limited to copper and NC layers; there an item without a net reads
        // "None".
        if (layer && (layer->IsCopperLayer() || layer->Type == LT_NC)) {
            // The net field holds the net name's string id.
            const char* net = item.GetNet() ? StringPtr(static_cast<STRID>(item.GetNet())) : nullptr;
            rows.push_back({"Net", net && *net ? net : "None"});
        }
        const int type = item.GetType();
        if (type == ITEM_FLASH || type == ITEM_DRILL || type == ITEM_SLOT)
            rows.push_back({"Via", YesNo(item.GetFlags() & IF_HIGH)});
    }
    if (item.IsNC())
        OperatorMessageRows(rows, item);
    PartRows(rows, item, layer);
    FlashAttributeRows(rows, item, layer);
    if (const CLayerTable* design = layer ? layer->GetOwner() : nullptr) {
        const std::vector<CST_Data>& steps = design->stepThicknesses;
        // An item gets one of the two step rows at most, and the area test comes first.
        if (IsStepArea(item, steps))
            rows.push_back({"Step Thickness", GetStepThicknessName(FindStepThickness(steps, item.GetStepIndex()))});
        else if (IsStepOutline(item))
            rows.push_back({"Step Outline", GetStepOutlineKindName(item.GetStepField())});
    }
    if (const STRID ud = item.GetUserData()) {
        const char* text = StringPtr(ud);
        if (text && *text)
            rows.push_back({"UserData", text});
    }
    UserPropertyRows(rows, item);
    return rows;
}

// ---- the worker -----------------------------------------------------------------------------------

CItemAreaWorker::~CItemAreaWorker() { JoinAll(); }

// Takes over the copy and computes its area on a new thread. Earlier computations are asked to
// stop but not waited for, so a new query doesn't hang on a slow old one.
void CItemAreaWorker::Start(std::unique_ptr<CDbItem> copy, uint64_t generation)
{
    // Finished threads are removed on each start, which keeps the list from growing with every
    // query.
    Reap();
    for (tagTHREAD& t : m_threads)
        t.thread.request_stop();
    // The thread and its list entry share ownership of this flag, so it remains valid whichever of
    // them goes first.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<CDbItem> item(std::move(copy));
    m_threads.push_back({std::jthread([this, item, generation, done](std::stop_token stop) {
                             tagRESULT result;
                             result.generation = generation;
                             // An exception that left the thread function would end the program,
                             // so both handlers are needed.
                             try {
                                 const double a = item->GetArea();
                                 // The stop request is looked at once GetArea has returned. A
                                 // superseded computation therefore runs to its end, and its area
                                 // is then discarded.
                                 if (!stop.stop_requested())
                                     result.area = a;
                             } catch (const CZandroException& e) {
                                 result.failure = e.GetReason();
                             } catch (...) {
                                 // An abort or a failure without a reason leaves the area unknown.
                             }
                             {
                                 std::lock_guard<std::mutex> lock(m_mutex);
                                 m_results.push_back(std::move(result));
                             }
                             // Set last, after the result has been stored. When Busy turns false
                             // the results are ready for Take, and Reap joins threads that have
                             // nothing left to do but return.
                             done->store(true);
                         }),
                         done});
}

// Swapping under the lock hands out each result once and keeps the worker threads waiting only
// briefly.
std::vector<CItemAreaWorker::tagRESULT> CItemAreaWorker::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<tagRESULT> out;
    out.swap(m_results);
    return out;
}

void CItemAreaWorker::Reap()
{
    // A thread that has not set its flag is left in the list, so the join here doesn't wait for a
    // computation.
    std::erase_if(m_threads, [](tagTHREAD& t) {
        if (!t.done->load())
            return false;
        t.thread.join();
        return true;
    });
}

// Waits until the running computations have finished. The destructor relies on this, because the
// threads write to this object's mutex and result list.
void CItemAreaWorker::JoinAll()
{
    for (tagTHREAD& t : m_threads)
        if (t.thread.joinable())
            t.thread.join();
    m_threads.clear();
}

// Superseded computations count too, so this can be true after the current query's area has
// arrived.
bool CItemAreaWorker::Busy() const
{
    for (const tagTHREAD& t : m_threads)
        if (!t.done->load())
            return true;
    return false;
}

// Created on first use. Its destructor at program exit waits for threads still running.
CItemAreaWorker& ItemAreaWorker()
{
    static CItemAreaWorker worker;
    return worker;
}

// ---- the query ------------------------------------------------------------------------------------

void ShowNetNodeProperties(uint64_t net, const CDbItem& item, CLayer* layer)
{
    // Fills the bar directly and leaves the query's target and highlight as they were.
    CPropertiesBarModel& bar = PropertiesBar();
    bar.Clear(false);
    bar.SetTitle("Net Node");
    const char* name = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
    bar.AddRow("Name", name ? name : "");
    bar.AddRow("Layer", layer ? layer->GetLabel() : std::string());
    const TPt<int> at = item.GetLocation();
    bar.AddRow("Location", FormatCoord(at.x) + ":" + FormatCoord(at.y));
    std::vector<tagPROPERTYROW> rows;
    PartRows(rows, item, layer);
    // On the External Net layer that helper would add the external net rows, which the node view
    // leaves out.
    if (!OnExternalNetLayer(layer))
        FlashAttributeRows(rows, item, layer);
    for (const tagPROPERTYROW& row : rows)
        bar.AddRow(row.name, row.value);
    bar.Show();
}

// Shows everything but the area at once and leaves the area to the worker. For an empty slot, a
// deleted item or a dimension it returns before the query state is touched.
void ShowItemInfo(int layer, int64_t index, const std::optional<TPt<int>>& point, bool computeArea)
{
    CItemSlot* slot = SlotOf(layer, index);
    if (!slot || !slot->HasLiveItem() || (slot->state & SLOT_DIMENSION))
        return;
    tagQUERY& q = Query();
    q.layer = layer;
    q.index = index;
    q.point = point;
    // Must be reset before ShowRows, or the previous item's area would appear with the new item.
    q.area = -1;
    // Results of earlier queries are dropped from now on.
    ++q.generation;
    ShowRows();
    CDbItem* item = slot->item;
    if (!computeArea || item->GetType() == ITEM_INSTANCE || OnExternalNetLayer(LayerOf(layer)))
        return;
    // The aperture's outline is built here, so that the worker only reads it.
    if (const int d = item->GetDCodeValue(); d >= 0)
        if (CAperture* ap = item->GetAperture(d))
            ap->GetGraphic(true);
    // The worker gets a clone, so the design can be edited while the area is being computed.
    std::unique_ptr<CDbItem> copy(item->Clone());
    if (copy)
        ItemAreaWorker().Start(std::move(copy), q.generation);
}

// Has to be called repeatedly while a computation runs, because the worker itself does not touch
// the bar. If item A was queried as generation 5 and B as 6, A's late result is skipped and B's is
// shown.
void UpdateItemArea()
{
    tagQUERY& q = Query();
    for (CItemAreaWorker::tagRESULT& r : ItemAreaWorker().Take()) {
        // The layer test is needed as well: ResetQueryTarget and a failed pick clear the target
        // without raising the generation.
        if (r.generation != q.generation || q.layer < 0)
            continue;
        if (!r.failure.empty()) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", r.failure);
            continue;
        }
        // Empty when the thread was told to stop or failed without a reason; the rows then stay as
        // they are.
        if (r.area) {
            q.area = *r.area;
            ShowRows();
        }
    }
}

namespace {

QueryItemCallback& QueryCallback()
{
    static CSessionValue<QueryItemCallback> callback(SessionTier::Shell, "view.queryItemCallback");
    return *callback;
}

}  // namespace

// Works in two halves: the switch finds a layer and index, then the rest moves the highlight and
// shows the item. Returns true only if an item was found.
bool PickQueryItem(QueryPick mode, const TPt<int>& point, int64_t index, int layer, const CDbItem* given)
{
    tagQUERY& q = Query();
    CLayerTable* design = GetLayerTable();
    int foundLayer = -1;
    int64_t foundIndex = -1;
    if (design) {
        switch (mode) {
        case QueryPick::Next:
        case QueryPick::Previous: {
            CLayer* l = LayerOf(layer);
            if (!l)
                break;
            // Stepping follows the current selection filter, so items the filter excludes are
            // passed over.
            CDbBrowse browse(CurrentSelectFilter());
            browse.owner = design;
            const bool forward = mode == QueryPick::Next;
            browse.PrepareLayer(l, browse.kinds, 0, 0, nullptr, 0);
            browse.SetForward(forward);
            // Starts beside the current item so that it isn't found again: from index 7 the search
            // begins at 8 going forward and at 6 going back.
            browse.SetCursor(forward ? index + 1 : index - 1);
            if (CDbItem* item = browse.GetNext()) {
                foundLayer = layer;
                foundIndex = item->GetStoreIndex();
            }
            break;
        }
        case QueryPick::GoTo:
            // Go-to ignores the selection filter, but the slot must hold a live item.
            if (LiveItem(layer, index)) {
                foundLayer = layer;
                foundIndex = index;
            }
            break;
        case QueryPick::Given:
            if (given) {
                foundLayer = given->GetLayerNumber();
                foundIndex = given->GetStoreIndex();
            }
            break;
        case QueryPick::AtPoint: {
            RefreshAllGrids(design);
            CDbBrowse browse(CurrentSelectFilter());
            browse.owner = design;
            if (browse.PickScan(point, nullptr, false) > 0)
                if (CDbItem* item = browse.GetPickedItem()) {
                    foundLayer = item->GetLayerNumber();
                    foundIndex = item->GetStoreIndex();
                }
            break;
        }
        }
    }
    WindowSide().EraseCrossHair();
    const bool stepping = mode == QueryPick::Next || mode == QueryPick::Previous;
    // Stepping past the last or first item leaves the old highlight and rows in place, which is
    // why this return comes before Unhighlight.
    if (foundLayer < 0 && stepping) {
        ViewHost().Beep();
        return false;
    }
    // The stored copy is still the old item here; it is replaced further down.
    Unhighlight();
    if (foundLayer < 0) {
        // Clearing the target also makes UpdateItemArea drop an area still being computed for the
        // previous item.
        if (q.running && (mode == QueryPick::GoTo || mode == QueryPick::AtPoint)) {
            q.layer = -1;
            q.index = -1;
            PropertiesBar().Clear(false);
            PropertiesBar().AddRow("Type", "No item found.");
            PropertiesBar().Show();
        }
        ViewHost().Beep();
        return false;
    }
    CDbItem* item = LiveItem(foundLayer, foundIndex);
    // A clicked item lies where the user is already looking, so the view is moved for the other
    // modes only.
    if (mode != QueryPick::AtPoint && item) {
        const TRct<int> view = ViewWindow();
        const TRct<int> ext = item->GetExtents();
        // The view moves only if the item lies wholly outside it; touching an edge counts as
        // visible. With a view from x 0 to 100, an item starting at 100 leaves it alone and one
        // starting at 101 recentres it.
        if (ext.x2 < view.x1 || ext.x1 > view.x2 || ext.y2 < view.y1 || ext.y1 > view.y2) {
            const TPt<int> at = item->GetLocation();
            CenterViewAt(at.x, at.y);
        }
    }
    // The existing entry is reused as long as it still carries the query's key, so repeated picks
    // don't pile up entries.
    if (!Highlights().IsHighlightProcData(q.slot, QueryKey()))
        q.slot = Highlights().AddHighlightProc(QueryItemHighlight, QueryKey(), &QueryHighlightColor());
    // Without a live item the copy becomes null, and QueryItemHighlight then draws nothing.
    q.shown.reset(item ? item->Clone() : nullptr);
    q.shownLayer = foundLayer;
    if (q.slot >= 0)
        Highlights().CallHighlightProc(q.slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    const std::optional<TPt<int>> at = mode == QueryPick::AtPoint ? std::optional<TPt<int>>(point) : std::nullopt;
    // A callback takes the place of ShowItemInfo, which is the step that stores the new target in
    // the query. Without a callback, a given item is shown without computing its area.
    if (const QueryItemCallback& callback = QueryCallback())
        callback(foundLayer, foundIndex, at);
    else
        ShowItemInfo(foundLayer, foundIndex, at, mode != QueryPick::Given);
    return true;
}

void SetQueryItemCallback(QueryItemCallback callback) { QueryCallback() = std::move(callback); }

// Ends the highlight and empties the bar, but keeps the target's layer and index; ResetQueryTarget
// clears those.
void ClearItemQuery()
{
    tagQUERY& q = Query();
    // The highlight is drawn over first, since that needs both the registered entry and the stored
    // copy.
    Unhighlight();
    if (q.slot >= 0 && Highlights().IsHighlightProcData(q.slot, QueryKey()))
        Highlights().RemoveHighlightProc(q.slot);
    q.slot = -1;
    q.shown.reset();
    // A bar that has not been shown keeps its content; a shown one gets the "No item selected."
    // row.
    if (PropertiesBar().Shown())
        PropertiesBar().Clear(true);
}

// With the target at -1, lookups find no item and late area results are ignored. The highlight
// entry and the bar stay as they are.
void ResetQueryTarget()
{
    Query().layer = -1;
    Query().index = -1;
}

int QueryTargetLayer() { return Query().layer; }
int64_t QueryTargetIndex() { return Query().index; }
int QueryHighlightSlot() { return Query().slot; }
void SetQueryItemRunning(bool on) { Query().running = on; }

// Called by the highlight list to draw the query's item, in the highlight colour or in its own.
// The data and the third argument are part of the callback's signature and go unused.
void QueryItemHighlight(void*, int colour, int, int rop)
{
    tagQUERY& q = Query();
    CItemSlot* slot = SlotOf(q.layer, q.index);
    // The copy outlives the item, so the slot is checked to avoid drawing something that has been
    // deleted.
    if (!q.shown || !slot || slot->IsDeleted())
        return;
    tagDESIGNENV& env = GetDesignEnv();
    // The item is drawn with overlay mode 0, whatever the user's setting, which is put back
    // afterwards. The early return above comes before the change, so it has nothing to restore.
    const int overlay = env.OverlayMode;
    env.OverlayMode = 0;
    DrawSingleItem(*q.shown, LayerOf(q.shownLayer), colour, rop, nullptr);
    env.OverlayMode = overlay;
}
