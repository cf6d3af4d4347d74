#pragma once
// BOM entries as the converter engine writes them for a bill-of-materials list: one record a
// line, six blank-separated fields, each the hexadecimal form of its text ("$NOT_SET$" for a field
// the list did not give).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One BOM entry.
struct CBOMPart {
    std::string refDes;
    std::string deviceName;
    std::string partNumber;
    std::string description;
    std::string value;
    std::string tolerance;

    bool operator==(const CBOMPart&) const = default;
};

// A record field: hexadecimal digit pairs, one a byte; "$NOT_SET$" gives "". False for an odd
// length or a character that is no hexadecimal digit (text is then undefined).
bool DecodeRecordField(std::string_view hex, std::string& text);

// The engine never writes a record as long as this; a longer line is refused.
inline constexpr std::size_t kBomRecordMaxLine = 1000;

// Replaces the entries by those of the record file; their number. Lines beginning with "#" or
// "%" are comments. With fill-down an empty field repeats the same field of the entry above. A
// file that cannot be opened: "Cannot open BOM file '<path>'" (box), 0. Lines that are no record
// are skipped with one log line that counts them.
int LoadBomRecords(std::vector<CBOMPart>& entries, const std::string& path, bool fillDown);
