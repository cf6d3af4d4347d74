// The footprint library merge list: what each row says about how the base and the imported side
// differ, and the colour it is drawn in. Kept free of the libraries themselves so that the
// wording and the colouring can be checked on plain tables of pins and codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/StringTable.h"

// Why a row's two sides differ; the order matters to nobody but the colour classes below.
enum MergeDifference : int {
    MERGE_NO_DIFFERENCE = 0,
    MERGE_FOOTPRINT_MISSING = 1,
    MERGE_DEVICE_MISSING = 2,
    MERGE_FOOTPRINT_NAMES_AND_SHAPES = 3,
    MERGE_FOOTPRINT_SHAPES = 4,
    MERGE_FOOTPRINT_NAMES = 5,
    MERGE_DEVICE_NAMES_AND_SHAPES = 6,
    MERGE_DEVICE_SHAPES = 7,
    MERGE_DEVICE_NAMES = 8,
    MERGE_PIN_COUNTS = 9,
};

// One pin as the comparison sees it: its shown name and its paste shape on each side (0: none).
struct MergePinShapes {
    std::string name;
    STRID base = 0;
    STRID imported = 0;
};

// A pin's shown name: its own, or its index in decimal when it has none.
std::string MergePinName(const std::string& pinName, int index);

// The lines that tell which pins changed shape, pins changing the same way grouped on one line
// ("Pins 1, 3, 4:", "All pins", "Pin 2 base shape is not set."). Empty when every pin agrees.
std::string MergePinLines(std::vector<MergePinShapes> pins);

// The row's code and text from the names (compared case-insensitively) and pin lines; devices
// select the device wording. Pin counts differing win over everything else.
struct MergeVerdict {
    int code = MERGE_NO_DIFFERENCE;
    std::string text;
};
MergeVerdict CompareMergeSides(bool devices, const std::string& baseName, const std::string& importName,
                               int basePins, int importPins, const std::vector<MergePinShapes>& pins);

// The verdict for a row missing one side (missing footprint before missing device).
MergeVerdict MissingMergeSide(bool baseFootPrint, bool importFootPrint, bool baseDevice, bool importDevice);

// Colour class of a code: 0 none, 1 missing, 2 names, 3 shapes, 4 both, 5 anything else.
int MergeColourClass(int code);

struct MergeRgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The seven colours the rows are drawn in, with their settings keys ("FPLM " + key).
struct MergeColourEntry {
    MergeRgb colour;
    const char* key;
};
using MergeColourTable = std::array<MergeColourEntry, 7>;
const MergeColourTable& DefaultMergeColours();

// Integers as the settings hold them: red in the low byte, then green, then blue.
std::uint32_t PackMergeRgb(MergeRgb colour);
MergeRgb UnpackMergeRgb(std::uint32_t value);

// What the row colouring needs of a row.
struct MergeRowState {
    bool header = false;
    bool expanded = false;
    bool deviceRow = false;
    bool stripe = false;
    int code = MERGE_NO_DIFFERENCE;
};

// Whether the row at index differs, or one of the device rows directly after it does.
bool MergeRowHasDifferences(const std::vector<MergeRowState>& rows, std::size_t index);

// The colour table entry of the row at index: a collapsed header takes the worst of its device
// rows. An index past the end gives the error entry.
int MergeRowColourEntry(const std::vector<MergeRowState>& rows, std::size_t index);

// Text on a row colour is white when the colour is dark in every channel, else black.
bool MergeTextIsWhite(MergeRgb colour);
