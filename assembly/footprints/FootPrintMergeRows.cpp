/*
 * Turns what is known of a row's two sides into a difference code with its text, and that code
 * into a colour entry. CompareMergeSides serves rows that have both sides and takes its pin
 * wording from MergePinLines; MissingMergeSide serves rows that lack one. MergeColourClass ranks
 * the code, and MergeRowColourEntry turns the rank, for a collapsed header the highest among its
 * device rows, into an index into the seven-entry colour table. No state is kept apart from that
 * constant table.
 */
#include "assembly/footprints/FootPrintMergeRows.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/StringTable.h"

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // above 127 may have.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string ShapeName(STRID id)
{
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? std::string(text) : std::string();
}

}  // namespace

std::string MergePinName(const std::string& pinName, int index)
{
    return pinName.empty() ? std::to_string(index) : pinName;
}

// The pins come by value because grouping marks reported pins by zeroing them in the copy. With
// pins 1 (A to B), 2 (A to A) and 3 (A to B), pin 2 is skipped, pin 3 joins pin 1, and the result
// is one "Pins 1, 3:" block.
std::string MergePinLines(std::vector<MergePinShapes> pins)
{
    std::string lines;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const STRID base = pins[i].base;
        const STRID imported = pins[i].imported;
        if (base == imported)
            continue;
        std::string list = pins[i].name;
        std::size_t group = 1;
        for (std::size_t j = i + 1; j < pins.size(); ++j) {
            if (pins[j].base != base || pins[j].imported != imported)
                continue;
            list += ", ";
            list += pins[j].name;
            ++group;
            // Reported with this group; zeroing both sides keeps it out of later ones.
            pins[j].base = 0;
            pins[j].imported = 0;
        }
        // The group is measured against all pins, unchanged ones included, so one pin that agrees
        // is enough to get the pins listed by name instead. A part with a single changed pin also
        // reads "All pins".
        if (group == pins.size())
            list = "All pins";
        else
            list = (group > 1 ? "Pins " : "Pin ") + list;
        if (base == 0)
            lines += list + " base shape is not set.\r\n";
        else if (imported == 0)
            lines += list + " import shape is not set.\r\n";
        else
            lines += list + ":\r\n\tBase shape is \"" + ShapeName(base) + "\",\r\n\tImport shape is \"" +
                     ShapeName(imported) + "\".\r\n";
    }
    return lines;
}

MergeVerdict CompareMergeSides(bool devices, const std::string& baseName, const std::string& importName,
                               int basePins, int importPins, const std::vector<MergePinShapes>& pins)
{
    // This returns before pins is looked at, so the caller may leave it empty when footprint pin
    // counts differ.
    if (!devices && basePins != importPins)
        return {MERGE_PIN_COUNTS, "Footprints have different numbers of pins.\r\n"};
    const bool namesDiffer = !SameNameIgnoringCase(baseName, importName);
    const std::string pinLines = MergePinLines(pins);
    if (pinLines.empty()) {
        if (!namesDiffer)
            return {MERGE_NO_DIFFERENCE, "No differences.\r\n"};
        if (devices)
            return {MERGE_DEVICE_NAMES, "Devices have different names.\r\n"};
        return {MERGE_FOOTPRINT_NAMES, "Footprints have different names.\r\n"};
    }
    if (devices) {
        if (namesDiffer)
            return {MERGE_DEVICE_NAMES_AND_SHAPES, "Devices have different names:\r\n" + pinLines};
        return {MERGE_DEVICE_SHAPES, "Device:\r\n" + pinLines};
    }
    if (namesDiffer)
        return {MERGE_FOOTPRINT_NAMES_AND_SHAPES,
                "Footprints have different names and pins have different shapes:\r\n" + pinLines};
    return {MERGE_FOOTPRINT_SHAPES, "Footprint:\r\n" + pinLines};
}

MergeVerdict MissingMergeSide(bool baseFootPrint, bool importFootPrint, bool baseDevice, bool importDevice)
{
    if (!baseFootPrint)
        return {MERGE_FOOTPRINT_MISSING, "Base footprint does not exist.\r\n"};
    if (!importFootPrint)
        return {MERGE_FOOTPRINT_MISSING, "Import footprint does not exist.\r\n"};
    if (!baseDevice && importDevice)
        return {MERGE_DEVICE_MISSING, "Base device does not exist.\r\n"};
    if (baseDevice && !importDevice)
        return {MERGE_DEVICE_MISSING, "Import device does not exist.\r\n"};
    return {MERGE_NO_DIFFERENCE, std::string()};
}

// The classes are ranks: MergeRowColourEntry takes their maximum, so a larger number must stay the
// one that wins. Differing pin counts and unknown codes share the top rank, 5.
int MergeColourClass(int code)
{
    switch (code) {
    case MERGE_NO_DIFFERENCE:
        return 0;
    case MERGE_FOOTPRINT_MISSING:
    case MERGE_DEVICE_MISSING:
        return 1;
    case MERGE_FOOTPRINT_NAMES:
    case MERGE_DEVICE_NAMES:
        return 2;
    case MERGE_FOOTPRINT_SHAPES:
    case MERGE_DEVICE_SHAPES:
        return 3;
    case MERGE_FOOTPRINT_NAMES_AND_SHAPES:
    case MERGE_DEVICE_NAMES_AND_SHAPES:
        return 4;
    default:
        return 5;
    }
}

const MergeColourTable& DefaultMergeColours()
{
    static const MergeColourTable table = {{
        {{230, 230, 230}, "No difference 1"},
        {{200, 200, 200}, "No difference 2"},
        {{0, 255, 255}, "Missing FP/Dev"},
        {{255, 0, 255}, "Different Shapes"},
        {{102, 178, 255}, "Different Names"},
        {{204, 153, 255}, "Different Shapes & Names"},
        {{255, 102, 102}, "Error"},
    }};
    return table;
}

std::uint32_t PackMergeRgb(MergeRgb colour)
{
    // Clamping keeps a channel outside 0 to 255 from spilling into its neighbour's bits. {255,
    // 102, 102} packs to 0x6666ff.
    const auto channel = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return channel(colour.red) | (channel(colour.green) << 8) | (channel(colour.blue) << 16);
}

MergeRgb UnpackMergeRgb(std::uint32_t value)
{
    return {static_cast<int>(value & 0xff), static_cast<int>((value >> 8) & 0xff),
            static_cast<int>((value >> 16) & 0xff)};
}

bool MergeRowHasDifferences(const std::vector<MergeRowState>& rows, std::size_t index)
{
    if (index >= rows.size())
        return false;
    if (rows[index].code != MERGE_NO_DIFFERENCE)
        return true;
    // The scan ends at the first row that is not a device row, so it relies on device rows
    // directly following their header.
    for (std::size_t i = index + 1; i < rows.size() && rows[i].deviceRow; ++i) {
        if (rows[i].code != MERGE_NO_DIFFERENCE)
            return true;
    }
    return false;
}

int MergeRowColourEntry(const std::vector<MergeRowState>& rows, std::size_t index)
{
    if (index >= rows.size())
        return 6;
    int colourClass = MergeColourClass(rows[index].code);
    // An expanded header shows only its own state. A collapsed one of class 0 over devices with
    // codes 8 and 7 compares classes 2 and 3, keeps 3 and so gets entry 3.
    if (rows[index].header && !rows[index].expanded) {
        for (std::size_t i = index + 1; i < rows.size() && rows[i].deviceRow; ++i)
            colourClass = std::max(colourClass, MergeColourClass(rows[i].code));
    }
    switch (colourClass) {
    case 0:
        return rows[index].stripe ? 0 : 1;
    case 1:
        // Table order and rank differ here: names, class 2, are entry 4, while shapes, class 3,
        // are entry 3.
        return 2;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 5;
    default:
        return 6;
    }
}

bool MergeTextIsWhite(MergeRgb colour)
{
    return colour.red <= 99 && colour.green <= 99 && colour.blue <= 99;
}
