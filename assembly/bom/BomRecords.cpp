/*
 * Reads a file of hexadecimal records into BOM entries, one line at a time. Each line is cut into
 * fields and decoded, and one bad field refuses the whole line. Refused lines are counted on the
 * way and reported together at the end, so that a bad line does not stop the import.
 */
#include "assembly/bom/BomRecords.h"

#include <array>
#include <fstream>
#include <string_view>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/AsciiText.h"

bool DecodeRecordField(std::string_view hex, std::string& text)
{
    text.clear();
    if (hex.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigitValue(hex[i]);
        const int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // Two digits make one byte: "5231" gives 0x52 and 0x31, the text "R1".
        text += static_cast<char>(high * 16 + low);
    }
    // Compared after decoding, because the marker itself stands in the file in hexadecimal like
    // any other text.
    if (text == "$NOT_SET$")
        text.clear();
    return true;
}

namespace {


// Six fields; missing ones are not set. False when a field does not decode.
bool ReadRecord(std::string_view line, CBOMPart& entry)
{
    std::array<std::string*, 6> fields = {&entry.refDes,      &entry.deviceName, &entry.partNumber,
                                          &entry.description, &entry.value,      &entry.tolerance};
    for (std::string* field : fields) {
        while (!line.empty() && IsSpaceOrTab(line.front()))
            line.remove_prefix(1);
        std::size_t end = 0;
        while (end < line.size() && !IsSpaceOrTab(line[end]))
            ++end;
        // At the end of the line the piece is empty, which decodes to "", so a short record leaves
        // its last fields unset. Text after the sixth field is not looked at.
        if (!DecodeRecordField(line.substr(0, end), *field))
            return false;
        line.remove_prefix(end);
    }
    return true;
}

}  // namespace

int LoadBomRecords(std::vector<CBOMPart>& entries, const std::string& path, bool fillDown)
{
    entries.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage(48, "Import BOM File", "Cannot open BOM file '" + path + "'");
        return 0;
    }
    std::size_t refused = 0;
    std::size_t lineNumber = 0;
    std::size_t firstRefused = 0;
    CBOMPart previous;
    for (std::string line; std::getline(in, line);) {
        // Counted before comments and empty lines are skipped, so the number in the log is the
        // line's place in the file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#' || line.front() == '%')
            continue;
        CBOMPart entry;
        if (line.size() >= kBomRecordMaxLine || !ReadRecord(line, entry)) {
            if (refused++ == 0)
                firstRefused = lineNumber;
            continue;
        }
        // The entry above is kept as it was after its own filling, so a value runs down over
        // several gaps: "A", "", "" becomes "A", "A", "A". A refused line takes no part in this.
        if (fillDown && !entries.empty()) {
            auto fill = [](std::string& field, const std::string& above) {
                if (field.empty())
                    field = above;
            };
            fill(entry.refDes, previous.refDes);
            fill(entry.deviceName, previous.deviceName);
            fill(entry.partNumber, previous.partNumber);
            fill(entry.description, previous.description);
            fill(entry.value, previous.value);
            fill(entry.tolerance, previous.tolerance);
        }
        // Copied before the move below, which may leave the entry's strings empty.
        previous = entry;
        entries.push_back(std::move(entry));
    }
    if (refused)
        AddLogLine(std::to_string(refused) + " line(s) of BOM records '" + path +
                       "' are no records and were skipped (the first is line " + std::to_string(firstRefused) + ").",
                   LOG_WARNING);
    return static_cast<int>(entries.size());
}
