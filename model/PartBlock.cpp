#include "model/PartBlock.h"

#include "appsvc/Messages.h"
#include "model/BlockText.h"

using namespace blocktext;

namespace {

// The key of a section line (after its indent) and the value after one separating tab or blank.
void SplitPartKey(std::string_view line, std::string_view& key, std::string_view& value)
{
    line = TrimLeading(line);
    size_t end = 0;
    while (end < line.size() && line[end] != '\t' && line[end] != ' ')
        ++end;
    key = line.substr(0, end);
    value = end < line.size() ? line.substr(end + 1) : std::string_view();
}

}  // namespace

bool CPartBlock::Read(const BlockLineReader& nextLine)
{
    m_lines.clear();
    FootPrintId = 0xFFFFFFFFu;
    std::string raw;
    while (nextLine(raw)) {
        std::string_view key, value;
        SplitPartKey(raw, key, value);
        if (key == "$End")
            return true;
        bool ok = true;
        if (key == "Id") {
            ok = ReadDec(value, Id);
        } else if (key == "DeviceId") {
            ok = ReadUnsigned(value, DeviceId);
        } else if (key == "FootPrintId") {
            ok = ReadUnsigned(value, FootPrintId);
        } else if (key == "Top") {
            Top = Trim(value) == "Y";
        } else if (key == "Unassociated") {
            Unassociated = Trim(value) == "Y";
        } else if (key == "Populate") {
            Populate = Trim(value) == "yes";
        } else if (key == "RefDes") {
            const std::string_view text = Trim(value);
            RefDes = text.find('"') != std::string_view::npos ? StripQuotes(text) : std::string(text);
        } else if (key == "Angle") {
            int32_t angle = 0;
            ok = ReadDec(value, angle);
            Placement.SetAngleWord((Placement.GetAngleWord() & ~CTransform::ANGLE_MASK) |
                                   (static_cast<uint32_t>(angle) & CTransform::ANGLE_MASK));
        } else if (key == "Location") {
            uint32_t x = 0, y = 0;
            ok = ReadHex(value, x) && ReadHex(value, y);
            Location = TPt<int>(static_cast<int32_t>(x), static_cast<int32_t>(y));
        }
        if (!ok) {
            // The rest of the bad section goes with it, so that reading resumes after it.
            while (nextLine(raw)) {
                SplitPartKey(raw, key, value);
                if (key == "$End")
                    break;
            }
            return false;
        }
        m_lines.push_back(raw);
    }
    return false;
}

void CPartBlock::Write(std::string& out) const
{
    out += "$PartBlock\n";
    for (const std::string& line : m_lines) {
        std::string_view key, value;
        SplitPartKey(line, key, value);
        if (key == "DeviceId") {
            Append(out, "\tDeviceId\t%u\n", DeviceId);
            continue;
        }
        out += line;
        out += '\n';
    }
    out += "$End\n";
}

bool CPartBlock::GetExtents(TRct<int>& out) const
{
    out = TRct<int>::Empty();
    return false;
}

bool CPartBlock::ApplyTransform(const CTransform& t)
{
    t.Transform(Location);
    t.Transform(Placement);
    return true;
}
