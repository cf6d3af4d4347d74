/*
 * Turns a part into name and value rows and puts them into the properties bar. The row builder
 * works in stages: the part's own fields, then footprint rows, then device rows, then user
 * properties, and it stops after the first stage when there is no footprint. The rows form an
 * ordered list, not a map, so a name may occur twice, as Height does when the footprint has its
 * own.
 */
#include "parts/PartProperties.h"

#include <string>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/StringTable.h"
#include "model/PartBlock.h"

namespace {

std::string PartYesNo(bool on) { return on ? "Yes" : "No"; }

// Points in the design's display origin.
std::string PartPointText(const TPt<int>& p)
{
    // The design offset is added to each axis before formatting: with an offset of (100, -50) the
    // point (400, 250) is shown as 500 and 200.
    const int* offset = GetDesignEnv().DesignOffset;
    return FormatCoord(p.x + offset[0]) + ":" + FormatCoord(p.y + offset[1]);
}

std::string PartStringText(STRID id)
{
    // Id 0 stands for no string, and a null lookup also becomes empty text, because a std::string
    // must not be built from a null pointer.
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? text : "";
}

std::string MountTypeText(int32_t type)
{
    if (type == PART_MOUNT_SMT)
        return "SMT";
    if (type == PART_MOUNT_THRU)
        return "THRU";
    return "OTHER";
}

}  // namespace

std::vector<tagPROPERTYROW> PartPropertyRows(const CPartBlock& part)
{
    std::vector<tagPROPERTYROW> rows = {
        {"Ref Des", part.RefDes},
        {"Surface", part.Top ? "Top" : "Bottom"},
        {"Mirrored X", PartYesNo(part.Placement.GetMirrorX())},
        {"Mirrored Y", PartYesNo(part.Placement.GetMirrorY())},
        {"Associated", PartYesNo(!part.Unassociated)},
        {"Pins", std::to_string(PartPinCount(part))},
        {"Angle", part.GetAngleText()},
        {"Populate", part.Populate ? "true" : "false"},
        {"Height", FormatCoord(part.Height)},
        {"Standoff", FormatCoord(part.Standoff)},
        {"Weight", FormatCoord(static_cast<int>(part.Weight))},
        {"mountType", MountTypeText(part.MountType)},
    };
    // Stays null when no device is found, which the device stage tests separately from the
    // footprint.
    const CDevice* device = nullptr;
    const CFootPrint* fp = PartFootprint(part, &device);
    // This return also leaves out the user properties, which are added last.
    if (!fp)
        return rows;
    rows.push_back({"Footprint", fp->name});
    if (!fp->pinOneName.empty())
        rows.push_back({"PinOne", fp->pinOneName});
    if (!fp->pinOneOrientation.empty())
        rows.push_back({"PinOneOrientation", fp->pinOneOrientation});
    if (!fp->comment.empty())
        rows.push_back({"Comment", fp->comment});
    if (fp->height != 0)
        rows.push_back({"Height", FormatCoord(fp->height)});
    rows.push_back({"Centroid Loc", PartPointText(PartCentroid(part))});
    rows.push_back({"Insertion Loc", PartPointText(PartInsertionPoint(part))});
    rows.push_back({"Pin 1 Loc", PartPointText(PartPin1Location(part, true))});
    rows.push_back({"Ref Des Loc", PartPointText(PartRefDesLocation(part))});
    // The device's part number takes precedence; the part's own IPC2581Part is used only without a
    // device, so there is at most one Number row from these two. COMP_CLASS is left out when its
    // id is 0, while Category is listed even when empty.
    if (device) {
        rows.push_back({"Device", device->name});
        rows.push_back({"Number", device->partNumber});
        if (device->deviceClass)
            rows.push_back({"COMP_CLASS", PartStringText(device->deviceClass)});
        rows.push_back({"Value", device->value});
        rows.push_back({"Tolerance", device->tolerance});
        rows.push_back({"Description", device->description});
        rows.push_back({"Category", PartStringText(device->category)});
    } else if (!part.IPC2581Part.empty()) {
        rows.push_back({"Number", part.IPC2581Part});
    }
    for (const tagPARTPROP& prop : part.GetProperties())
        rows.push_back({prop.name, prop.value});
    return rows;
}

void ShowPartProperties(const CPartBlock& part)
{
    CPropertiesBarModel& bar = PropertiesBar();
    // Clearing comes first so that the bar holds the rows of this part alone.
    bar.Clear(false);
    bar.SetTitle("Part Instance");
    for (const tagPROPERTYROW& row : PartPropertyRows(part))
        bar.AddRow(row.name, row.value);
    if (PartFootprint(part))
        bar.Show();
}
