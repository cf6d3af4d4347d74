/*
 * Reads a part from its text section, writes it back, and keeps its placement, properties and pin
 * records. Read takes lines from a caller's reader, splits each into key and value, and fills the
 * fields; lines with unknown keys are kept and written out again by Write. Extents and the work
 * after a read come from an installable geometry service. Changes to the angle or location drop
 * cached results, so extents are computed again on demand. The part id counter and the pin pad
 * flag are shared by all parts and are not guarded by a lock.
 */
#include "model/PartBlock.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "appsvc/LogList.h"
#include "core/AsciiText.h"
#include "core/Port.h"
#include "core/Quoting.h"
#include "model/BlockText.h"
#include "model/PartLinks.h"

using namespace blocktext;

namespace {

// Being constinit, the port is ready before dynamic initialisers run, so installing a geometry
// does not depend on their order.
constinit TPort<IPartGeometry, CNullPartGeometry> partGeometryPort;

int32_t partIdCounter = 0;
bool pinPadsRead = false;

// The index is the mount type code, so "THRU" is 2; reordering the names would change the meaning
// of stored codes.
const char* const kMountTypeNames[] = {"NO_MOUNT_TYPE", "SMT", "THRU", "THRU2", "PRESSFIT", "NON_BD", "HOLE"};

// The key of a section line (after its indent) and the value after one separating tab or blank.
void SplitPartKey(std::string_view line, std::string_view& key, std::string_view& value)
{
    line = TrimLeading(line);
    size_t end = 0;
    while (end < line.size() && line[end] != '\t' && line[end] != ' ')
        ++end;
    key = line.substr(0, end);
    // Just one separator is dropped, so further blanks stay in the value; a key standing alone
    // gives an empty value.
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
            // The ids are stored once the seven hex fields are read. A line that lacks a readable
            // mount type therefore still sets them and leaves mountType as it was.
            pin.uid = {v[0], v[1], v[2], v[3], v[6]};
            int32_t mount = 0;
            if (ReadComma(text) && ReadDec(text, mount))
                pin.mountType = mount;
        }
    }
}

// One warning line of the part reader.
void PartLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PartLog(const char* format, ...)
{
    // Longer messages are cut to 255 characters and stay terminated.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    AddLogLine(text, LOG_WARNING);
}

}  // namespace

// Case is ignored, and a name outside the table, such as the "UNDEF" that MountTypeName gives,
// yields PART_MOUNT_UNDEF.
int32_t MountTypeFromName(std::string_view name)
{
    for (int32_t code = 0; code < static_cast<int32_t>(std::size(kMountTypeNames)); ++code)
        if (SameNoCase(name, kMountTypeNames[code]))
            return code;
    return PART_MOUNT_UNDEF;
}

const char* MountTypeName(int32_t code)
{
    return code >= 0 && code < static_cast<int32_t>(std::size(kMountTypeNames)) ? kMountTypeNames[code] : "UNDEF";
}

// Brings an angle in thousandths of a degree into 0..359999. The negative branch avoids a negative
// remainder: -1 gives 359999 - 0 = 359999, and -360000 gives 359999 - 359999 = 0. Widening first
// keeps the negation from overflowing at the lowest int32_t.
int32_t NormalisePartAngle(int32_t angle)
{
    if (angle < 0)
        return 359999 - static_cast<int32_t>((-static_cast<int64_t>(angle) - 1) % 360000);
    return angle % 360000;
}

// Rounds to a tenth of a degree, halves away from zero: 1249 gives 1200, 1250 gives 1300 and -1250
// gives -1300.
int32_t RoundPartAngle(int32_t angle)
{
    const int64_t a = angle;
    const int64_t tenths = a >= 0 ? (a + 50) / 100 : -((-a + 50) / 100);
    return static_cast<int32_t>(tenths * 100);
}

int32_t SignedAngleOfWord(uint32_t word)
{
    // The left shift moves bit 28 into the sign bit and the signed right shift spreads it back, so
    // masked bits of 0x1FFFFFFF come out as -1.
    return static_cast<int32_t>((word & CTransform::ANGLE_MASK) << 3) >> 3;
}

int32_t TakeNextPartId() { return ++partIdCounter; }

// The counter only rises here. After a part with id 10 is read, TakeNextPartId gives 11 or more,
// so new ids do not collide with read ones.
void RaisePartIdCounter(int32_t id) { partIdCounter = std::max(partIdCounter, id); }

int32_t PartIdCounter() { return partIdCounter; }

void ResetPartIdCounter(int32_t value) { partIdCounter = value; }

bool PartPinPadsWereRead() { return pinPadsRead; }

void ClearPartPinPadsRead() { pinPadsRead = false; }

// Gives the highest number in use plus one, without filling gaps: for "R" with R1, R7 and R12A the
// result is R8, since R12A is not all digits. With no match the number is 1. The prefix comparison
// respects case.
std::string NextFreeRefDes(std::string_view prefix, const std::vector<std::string>& names)
{
    long long highest = 0;
    for (const std::string& name : names) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Numbers beyond what a designator counts are not followed.
        if (rest.size() > 9)
            continue;
        highest = std::max(highest, std::atoll(std::string(rest).c_str()));
    }
    return std::string(prefix) + std::to_string(highest + 1);
}

IPartGeometry::~IPartGeometry() = default;

void SetPartGeometry(IPartGeometry* geometry) { partGeometryPort.Install(geometry); }

IPartGeometry& PartGeometry() { return partGeometryPort.Get(); }

std::string CPartBlock::GetAngleText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", GetAngle() / 1000.0);
    return text;
}

// Only the ANGLE_MASK bits of the word are replaced; its other bits survive. The angle is not
// normalised here, so callers wanting 0..359999 must do that first.
void CPartBlock::SetAngle(int32_t angle)
{
    Placement.SetAngleWord((Placement.GetAngleWord() & ~CTransform::ANGLE_MASK) |
                           (static_cast<uint32_t>(angle) & CTransform::ANGLE_MASK));
    DropCaches();
}

// A positive amount lowers the angle: 10000 turned by 90000 is -80000, stored as 280000.
void CPartBlock::RotateBy(int32_t by)
{
    SetAngle(NormalisePartAngle(static_cast<int32_t>(static_cast<int64_t>(GetAngle()) - by)));
}

void CPartBlock::SetAngleIfUnassociated(int32_t angle)
{
    if (Unassociated)
        SetAngle(angle);
}

// Here the delta is added, unlike in RotateBy, and the sum goes to SetAngle without being wrapped
// at 360000.
void CPartBlock::SetFootPrintAndDevice(uint32_t footPrintId, uint32_t deviceId, int32_t angleDelta)
{
    FootPrintId = footPrintId;
    DeviceId = deviceId;
    if (angleDelta != 0)
        SetAngle(static_cast<int32_t>(static_cast<int64_t>(GetAngle()) + angleDelta));
}

// The pointer leads into the property list, so adding or removing a property can leave it
// dangling.
const std::string* CPartBlock::FindProperty(std::string_view name) const
{
    for (const tagPARTPROP& p : m_props)
        if (p.name == name)
            return &p.value;
    return nullptr;
}

// Replaces the first property of that name or appends a new one, which keeps the order that Write
// puts out.
void CPartBlock::SetProperty(std::string_view name, std::string_view value)
{
    for (tagPARTPROP& p : m_props)
        if (p.name == name) {
            p.value = value;
            return;
        }
    m_props.push_back({std::string(name), std::string(value)});
}

bool CPartBlock::RemoveProperty(std::string_view name)
{
    const auto it = std::find_if(m_props.begin(), m_props.end(), [&](const tagPARTPROP& p) { return p.name == name; });
    if (it == m_props.end())
        return false;
    m_props.erase(it);
    return true;
}

// The links are told while the part's members still exist, as these are destroyed only after this
// body.
CPartBlock::~CPartBlock() { PartLinks().PartDestroyed(*this); }

// The kind word is skipped and not stored; Write puts an S in its place. Properties are appended
// without a search, so repeated names in a section are all kept.
bool CPartBlock::ReadProperty(std::string_view value)
{
    // The kind word, then two quoted texts.
    value = TrimLeading(value);
    size_t kindEnd = 0;
    while (kindEnd < value.size() && value[kindEnd] != ' ' && value[kindEnd] != '\t')
        ++kindEnd;
    std::string_view rest = TrimLeading(value.substr(kindEnd));
    if (rest.empty() || rest.front() != '"')
        return false;
    size_t end = 0;
    std::string name = ExtractQuoted(rest, &end);
    // The end position is clamped because substr throws when the start lies past the text.
    rest = TrimLeading(rest.substr(std::min(end, rest.size())));
    if (rest.empty() || rest.front() != '"')
        return false;
    std::string text = ExtractQuoted(rest, &end);
    m_props.push_back({std::move(name), std::move(text)});
    return true;
}

// Reads the pin list form with decimal ids, one line per pin and one to three ids on each. The
// slots depend on Top, so the Top line must have been read before this list.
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
        // The first id belongs to the part's own side: for a bottom part it goes to
        // PIN_SLOT_BOTTOM and the second to PIN_SLOT_TOP. Ids absent from the line leave the
        // slot's default.
        pin.uid[Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM] = ids[0];
        if (found > 1)
            pin.uid[Top ? PIN_SLOT_BOTTOM : PIN_SLOT_TOP] = ids[1];
        if (found > 2)
            pin.uid[PIN_SLOT_DRILL] = ids[2];
    }
    return true;
}

// Starts after the "$PartBlock" line, which would otherwise be kept as an unknown one. Fields
// without a line in the section keep their earlier values, apart from those reset here. On false
// the part may be partly filled, and neither the id counter nor FinishRead has been reached.
bool CPartBlock::Read(const BlockLineReader& nextLine)
{
    m_pins.clear();
    m_props.clear();
    m_unknown.clear();
    DropCaches();
    FootPrintId = 0xFFFFFFFFu;
    size_t nextPin = 0;
    bool pinRecords = false;
    size_t ignoredPinLines = 0;
    std::string raw;
    while (nextLine(raw)) {
        // Both views point into raw and last only until the next line is read into it; ReadPinIds
        // therefore uses a buffer of its own.
        std::string_view key, value;
        SplitPartKey(raw, key, value);
        if (key == "$End") {
            if (ignoredPinLines)
                PartLog("Part %s: %zu pin line(s) without a pin record ignored.", RefDes.c_str(), ignoredPinLines);
            RaisePartIdCounter(Id);
            PartGeometry().FinishRead(*this);
            return true;
        }
        bool ok = true;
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
            // Must follow the Top line to have effect, since Top sets this mirror again.
            Placement.SetMirrorX(Trim(value) == "Y");
        } else if (key == "MirrorY") {
            Placement.SetMirrorY(Trim(value) == "Y");
        } else if (key == "RefDes") {
            const std::string_view text = Trim(value);
            RefDes = text.find('"') != std::string_view::npos ? StripQuotes(text) : std::string(text);
        } else if (key == "Angle") {
            int32_t angle = 0;
            ok = ReadDec(value, angle);
            SetAngle(angle);
        } else if (key == "Location") {
            uint32_t x = 0, y = 0;
            ok = ReadHex(value, x) && ReadHex(value, y);
            // Coordinates are written as 32-bit hex patterns, so ffffffff comes back as -1.
            Location = TPt<int>(static_cast<int32_t>(x), static_cast<int32_t>(y));
        } else if (key == "Unassociated") {
            Unassociated = Trim(value) == "Y";
        } else if (key == "DrlLyr") {
            ok = ReadDec(value, DrlLyr);
        } else if (key == "PinIds") {
            // A pin list after pin records already exist fails the part, whereas a repeated
            // NumPinPads is only logged and passed over.
            ok = !pinRecords && ReadPinIds(nextLine, value);
            pinRecords = true;
        } else if (key == "NumPinPads") {
            int32_t count = 0;
            ok = ReadDec(value, count) && count >= 0 && count <= kMaxPins;
            if (ok && pinRecords) {
                PartLog("Part %s: a second pin count ignored.", RefDes.c_str());
            } else if (ok) {
                m_pins.assign(static_cast<size_t>(count), tagPARTPIN());
                pinRecords = true;
                nextPin = 0;
            }
        } else if (key == "PinPad") {
            // Set even when the line is ignored below. An unreadable record still uses up its pin,
            // so the following lines stay matched to theirs.
            pinPadsRead = true;
            // Lines beyond the count, or before it, have no record to fill.
            if (pinRecords && nextPin < m_pins.size())
                ReadPinPadRecord(Trim(value), m_pins[nextPin++]);
            else
                ++ignoredPinLines;
        } else if (key == "Weight") {
            ok = ReadHex(value, Weight);
        } else if (key == "Height" || key == "Standoff") {
            uint32_t v = 0;
            ok = ReadHex(value, v);
            (key == "Height" ? Height : Standoff) = static_cast<int32_t>(v);
        } else if (key == "MountType") {
            MountType = MountTypeFromName(Trim(value));
        } else if (key == "Populate") {
            Populate = Trim(value) == "yes";
        } else if (key == "IPC2581Part") {
            IPC2581Part = std::string(value);
        } else if (key == "P") {
            ok = ReadProperty(value);
        } else {
            m_unknown.push_back(raw);
        }
        if (!ok) {
            PartLog("Part %s: the line \"%.60s\" cannot be read; the part is left out.", RefDes.c_str(), raw.c_str());
            // The rest of the bad section goes with it, so that reading resumes after it.
            while (nextLine(raw)) {
                SplitPartKey(raw, key, value);
                if (key == "$End")
                    break;
            }
            return false;
        }
    }
    PartLog("Part %s: the section ends before its \"$End\"; the part is left out.", RefDes.c_str());
    return false;
}

// The order matters to Read: Top goes before MirrorX because reading Top resets that mirror, and
// NumPinPads goes before the PinPad lines because it creates the records they fill.
void CPartBlock::Write(std::string& out) const
{
    out += "$PartBlock\n";
    Append(out, "\tId\t%d\n", Id);
    Append(out, "\tDeviceId\t%u\n", DeviceId);
    Append(out, "\tFootPrintId\t%u\n", FootPrintId);
    Append(out, "\tTop\t%s\n", Top ? "Y" : "N");
    Append(out, "\tMirrorX\t%s\n", Placement.GetMirrorX() ? "Y" : "N");
    Append(out, "\tMirrorY\t%s\n", Placement.GetMirrorY() ? "Y" : "N");
    Append(out, "\tRefDes\t%s\n", QuoteString(RefDes).c_str());
    Append(out, "\tAngle\t%d\n", GetAngle());
    Append(out, "\tLocation\t%x %x\n", static_cast<uint32_t>(Location.x), static_cast<uint32_t>(Location.y));
    Append(out, "\tUnassociated\t%s\n", Unassociated ? "Y" : "N");
    Append(out, "\tDrlLyr\t%d\n", DrlLyr);
    Append(out, "\tWeight\t%x\n", Weight);
    Append(out, "\tHeight\t%x\n", static_cast<uint32_t>(Height));
    Append(out, "\tStandoff\t%x\n", static_cast<uint32_t>(Standoff));
    Append(out, "\tMountType\t%s\n", MountTypeName(MountType));
    Append(out, "\tPopulate\t%s\n", Populate ? "yes" : "no");
    out += "\tIPC2581Part\t";
    out += IPC2581Part;
    out += '\n';
    for (const tagPARTPROP& p : m_props)
        out += "\tP S " + QuoteString(p.name) + " " + QuoteString(p.value) + "\n";
    // A part without pins gets no count line, and Read then leaves its pin list empty.
    if (!m_pins.empty()) {
        Append(out, "\tNumPinPads\t%d\n", static_cast<int>(m_pins.size()));
        // The two zeros hold the fifth and sixth places, which ReadPinPadRecord reads and drops,
        // so the drill id stays seventh.
        for (const tagPARTPIN& pin : m_pins)
            Append(out, "\tPinPad %x, %x, %x, %x, %x, %x, %x, %d\n", pin.uid[0], pin.uid[1], pin.uid[2], pin.uid[3], 0u,
                   0u, pin.uid[4], pin.mountType);
    }
    // Kept lines go out unchanged, indent included, but after the known fields rather than at
    // their old place.
    for (const std::string& line : m_unknown) {
        out += line;
        out += '\n';
    }
    out += "$End\n";
}

// An all-zero rectangle means nothing is cached yet. Failure is not cached, so a later call asks
// the geometry again; the caller gets an empty rectangle and false.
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
    // The word is taken over whole instead of passing an angle to the constructor, so bits outside
    // ANGLE_MASK come along too.
    t.SetAngleWord(Placement.GetAngleWord());
    return t;
}

// Position and orientation are held apart, so the transform has to be applied to both; changing
// one alone would move the part without turning it, or the reverse.
bool CPartBlock::ApplyTransform(const CTransform& t)
{
    t.Transform(Location);
    t.Transform(Placement);
    DropCaches();
    return true;
}
