#pragma once
// Centroid records as the converter engine writes them for a centroid list: a part line
// "<side> <refdes> <device> <number> <x> <y> <rotation>" with the texts in hexadecimal and x, y in
// millimetres, and pin lines "PIN <name> <x> <y>" that belong to the part line above them.
#include <string>
#include <vector>

#include "assembly/bom/CentroidPart.h"

// The engine never writes a record as long as this; a longer line is refused.
inline constexpr std::size_t kCentroidRecordMaxLine = 1000;

// Replaces the parts by those of the record file; their number. Lines beginning with "#" or "%"
// are comments; a pin line before the first part is dropped. With the setting
// "Centroids"/"Rotation" beginning with "CW" the file's rotations turn the other way. A file that
// cannot be opened: "Cannot open centroid file '<path>'" (box), 0. Lines that are no record are
// skipped with one log line that counts them and names the first; a refused part line takes the
// pin lines below it along, so that its pins never join the part above.
int LoadCentroidRecords(std::vector<CCentroidPart>& parts, const std::string& path);
