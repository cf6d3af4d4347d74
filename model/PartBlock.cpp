#include "model/PartBlock.h"

#include "appsvc/Messages.h"
#include "core/Port.h"
#include "model/BlockText.h"

using namespace blocktext;

namespace {

constinit TPort<IPartGeometry, CNullPartGeometry> partGeometryPort;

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

// "%x, %x, %x, %x, %x, %x, %x, %d": the four copper and paste ids, two zeros, the drill id and
// the mount type, taken only when all eight fields are there.
void ReadPinPadRecord(std::string_view text, tagPARTPIN& pin)
{
    uint32_t v[7] = {};
    for (int i = 0; i < 7; ++i) {
        if (!ReadHex(text, v[i]))
            return;
        if (i < 6 && !ReadComma(text))
            return;
        if (i == 6) {
            pin.uid = {v[0], v[1], v[2], v[3], v[6]};
            int32_t mount = 0;
            if (ReadComma(text) && ReadDec(text, mount))
                pin.mountType = mount;
        }
    }
}

}  // namespace

IPartGeometry::~IPartGeometry() = default;

void SetPartGeometry(IPartGeometry* geometry) { partGeometryPort.Install(geometry); }

IPartGeometry& PartGeometry() { return partGeometryPort.Get(); }

bool CPartBlock::ReadPinIds(const BlockLineReader& nextLine, std::string_view value)
{
    int32_t count = 0;
    if (!ReadDec(value, count) || count < 0 || count > kMaxPins)
        return false;
    m_pins.assign(static_cast<size_t>(count), tagPARTPIN());
    // One line a pin: the own side's copper pad, the other side's and the drill hit.
    std::string raw;
    for (tagPARTPIN& pin : m_pins) {
        if (!nextLine(raw))
            return false;
        m_lines.push_back(raw);
        std::string_view text(raw);
        uint32_t ids[3] = {};
        int found = 0;
        for (; found < 3; ++found) {
            int32_t id = 0;
            if (!ReadDec(text, id))
                break;
            ids[found] = static_cast<uint32_t>(id);
        }
        if (found == 0 || raw.size() > 255)
            return false;
        pin.uid[Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM] = ids[0];
        if (found > 1)
            pin.uid[Top ? PIN_SLOT_BOTTOM : PIN_SLOT_TOP] = ids[1];
        if (found > 2)
            pin.uid[PIN_SLOT_DRILL] = ids[2];
    }
    return true;
}

bool CPartBlock::Read(const BlockLineReader& nextLine)
{
    m_lines.clear();
    m_pins.clear();
    DropCaches();
    FootPrintId = 0xFFFFFFFFu;
    size_t nextPin = 0;
    bool pinRecords = false;
    std::string raw;
    while (nextLine(raw)) {
        std::string_view key, value;
        SplitPartKey(raw, key, value);
        if (key == "$End") {
            m_readLocation = Location;
            m_readPlacement = Placement;
            return true;
        }
        bool ok = true;
        bool kept = false;
        if (key == "Id") {
            ok = ReadDec(value, Id);
        } else if (key == "DeviceId") {
            ok = ReadUnsigned(value, DeviceId);
        } else if (key == "FootPrintId") {
            ok = ReadUnsigned(value, FootPrintId);
        } else if (key == "Top") {
            Top = Trim(value) == "Y";
            // A bottom part is mirrored unless a later line says otherwise.
            Placement.SetMirrorX(!Top);
        } else if (key == "MirrorX") {
            Placement.SetMirrorX(Trim(value) == "Y");
        } else if (key == "MirrorY") {
            Placement.SetMirrorY(Trim(value) == "Y");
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
        } else if (key == "DrlLyr") {
            ok = ReadDec(value, DrlLyr);
        } else if (key == "NumPinPads") {
            int32_t count = 0;
            ok = ReadDec(value, count) && count >= 0 && count <= kMaxPins;
            if (ok && !pinRecords) {
                m_pins.assign(static_cast<size_t>(count), tagPARTPIN());
                pinRecords = true;
                nextPin = 0;
            }
        } else if (key == "PinPad") {
            // Lines beyond the count, or before it, are kept in the text only.
            if (pinRecords && nextPin < m_pins.size())
                ReadPinPadRecord(Trim(value), m_pins[nextPin++]);
        } else if (key == "PinIds") {
            m_lines.push_back(raw);
            kept = true;
            ok = !pinRecords && ReadPinIds(nextLine, value);
            pinRecords = true;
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
        if (!kept)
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
        // A moved, turned or mirrored part writes its new placement.
        if (key == "Location" && Location != m_readLocation) {
            Append(out, "\tLocation\t%x %x\n", static_cast<uint32_t>(Location.x), static_cast<uint32_t>(Location.y));
            continue;
        }
        if (key == "Angle" && Placement.GetAngleWord() != m_readPlacement.GetAngleWord()) {
            const uint32_t word = Placement.GetAngleWord() & CTransform::ANGLE_MASK;
            // The 29-bit angle, sign-extended.
            const int32_t angle = static_cast<int32_t>(word << 3) >> 3;
            Append(out, "\tAngle\t%d\n", angle);
            continue;
        }
        if (key == "MirrorX" && Placement.GetMirrorX() != m_readPlacement.GetMirrorX()) {
            Append(out, "\tMirrorX\t%s\n", Placement.GetMirrorX() ? "Y" : "N");
            continue;
        }
        if (key == "MirrorY" && Placement.GetMirrorY() != m_readPlacement.GetMirrorY()) {
            Append(out, "\tMirrorY\t%s\n", Placement.GetMirrorY() ? "Y" : "N");
            continue;
        }
        out += line;
        out += '\n';
    }
    out += "$End\n";
}

bool CPartBlock::GetExtents(TRct<int>& out) const
{
    const TRct<int>& c = m_extents;
    if (c.x1 == 0 && c.y1 == 0 && c.x2 == 0 && c.y2 == 0) {
        TRct<int> r;
        if (!PartGeometry().GetPartExtents(*this, r) || r.IsEmpty()) {
            out = TRct<int>::Empty();
            return false;
        }
        m_extents = r;
    }
    out = m_extents;
    return true;
}

CTransform CPartBlock::GetPlacementTransform() const
{
    CTransform t(Location, 0, Placement.GetMirrorX(), Placement.GetMirrorY());
    t.SetAngleWord(Placement.GetAngleWord());
    return t;
}

bool CPartBlock::ApplyTransform(const CTransform& t)
{
    t.Transform(Location);
    t.Transform(Placement);
    DropCaches();
    return true;
}
