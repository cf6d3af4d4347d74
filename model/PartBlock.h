// The part block as the block list and the design file know it: one placed component with its
// identifier, device, footprint, side, placement (location, angle, mirroring), association and
// population flags, reference designator, drill layer and pin records. Its own section is kept
// line by line as it was read and written back so, with the fields the design changes (the
// device) brought up to date; building the part itself (pads, footprint, association) belongs to
// the parts subsystem, which also answers for its geometry.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Block.h"

class CPartBlock;

// What the part block asks of the parts subsystem for its box: its pads (or its footprint's pins
// placed while unassociated) with its footprint's outline placed. Without it a part has no box.
class IPartGeometry {
public:
    virtual ~IPartGeometry();
    // False when nothing of the part is known (no pads, no footprint).
    virtual bool GetPartExtents(const CPartBlock& part, TRct<int>& out) = 0;
    // At the end of a read section: a part without footprint number takes its device's, and a
    // device without Number takes the part's IPC-2581 name.
    virtual void FinishRead(CPartBlock& /*part*/) {}
    // After a whole design is read: device numbers that repeat are made unique, and when no part
    // section held "PinPad" lines (older files), every part binds its pads by position.
    virtual void FinishDesignRead(CLayerTable& /*design*/) {}
};

class CNullPartGeometry : public IPartGeometry {
public:
    bool GetPartExtents(const CPartBlock&, TRct<int>&) override { return false; }
};

// Null uninstalls; the caller keeps ownership.
void SetPartGeometry(IPartGeometry* geometry);
IPartGeometry& PartGeometry();

// The layer slots of a pin record: top and bottom copper, top and bottom paste, drill layer.
enum PartPinSlot : int { PIN_SLOT_TOP = 0, PIN_SLOT_BOTTOM, PIN_SLOT_PASTE_TOP, PIN_SLOT_PASTE_BOT, PIN_SLOT_DRILL };
constexpr int kPartPinSlots = 5;

// No slot: a layer type that holds no pin of a part.
constexpr int kNoPinSlot = 5;

// One pin: the unique ids of the design items bound in each slot (0: none), the item's index in
// its layer's store so that a look-up is direct (-1: unknown; never stored), the ids parked while
// an edit keeps the part unassociated (0: none; never stored) and its mount type (1 through,
// 3 surface).
struct tagPARTPIN {
    tagPARTPIN() { index.fill(-1); }
    std::array<uint32_t, kPartPinSlots> uid{};
    std::array<int32_t, kPartPinSlots> index{};
    std::array<uint32_t, kPartPinSlots> parked{};
    int32_t mountType = 3;
};

// A user property of a part: name and value as given.
struct tagPARTPROP {
    std::string name;
    std::string value;
    bool operator==(const tagPARTPROP&) const = default;
};

// Mount type codes of a part; names as written (read without case; unknown or missing: undefined).
enum PartMountType : int32_t {
    PART_MOUNT_NONE = 0,
    PART_MOUNT_SMT,
    PART_MOUNT_THRU,
    PART_MOUNT_THRU2,
    PART_MOUNT_PRESSFIT,
    PART_MOUNT_NON_BD,
    PART_MOUNT_HOLE,
    PART_MOUNT_UNDEF
};
int32_t MountTypeFromName(std::string_view name);
const char* MountTypeName(int32_t code);

// Angles in thousandths of a degree. Normalised: into 0..359999. Rounded: to the nearest tenth of
// a degree, half away from zero, not normalised.
int32_t NormalisePartAngle(int32_t angle);
int32_t RoundPartAngle(int32_t angle);
// A 29-bit angle word read as a signed angle.
int32_t SignedAngleOfWord(uint32_t word);

// The process-wide part number: every new part takes the next one; a read part raises the counter
// to its own, so that no number is handed out twice in a run.
int32_t TakeNextPartId();
void RaisePartIdCounter(int32_t id);
int32_t PartIdCounter();
// Tests and a new session only.
void ResetPartIdCounter(int32_t value = 0);

// Set when a section held a "PinPad" line since the last clear; a design read without any gets
// its pads bound by position after loading (older files keep only the copper and drill ids).
bool PartPinPadsWereRead();
void ClearPartPinPadsRead();

// The prefix followed by one more than the highest number that follows it in one of the names
// (compared with case; the rest must be digits only), or by 1 when none does.
std::string NextFreeRefDes(std::string_view prefix, const std::vector<std::string>& names);

class CPartBlock : public CBlock {
public:
    // More pin records than any footprint holds are not read.
    static constexpr int kMaxPins = 100000;

    explicit CPartBlock(CLayerTable* owner = nullptr) : CBlock(owner) {}
    // Releases the marks of its pads and fiducials (through the part links).
    ~CPartBlock() override;

    int GetKind() const override { return BLOCK_PART; }
    // Reads the lines after "$PartBlock" through "$End"; false when the file ends first or a
    // field the block list uses cannot be read (the section is then passed over to its "$End").
    bool Read(const BlockLineReader& nextLine) override;
    void Write(std::string& out) const override;
    // A part puts nothing of its own on a layer: its pads are items of their layers.
    bool IsLayerFree(int) const override { return true; }
    // The pads (or placed footprint pins) united with the placed outline, kept until the part
    // changes; false when the parts subsystem knows nothing of it.
    bool GetExtents(TRct<int>& out) const override;
    void DropCaches() override { m_extents = TRct<int>(0, 0, 0, 0); }
    TPt<int> GetPlacement(const TPt<int>&) const override { return Location; }
    bool ApplyTransform(const CTransform& t) override;

    const std::string& GetRefDes() const { return RefDes; }
    std::string GetName() const override { return RefDes; }
    // Origin at the location, the part's angle and mirror flags.
    CTransform GetPlacementTransform() const;
    const std::vector<tagPARTPIN>& GetPins() const { return m_pins; }
    std::vector<tagPARTPIN>& MutablePins() { DropCaches(); return m_pins; }
    void SetPins(std::vector<tagPARTPIN> pins) { m_pins = std::move(pins); DropCaches(); }
    int GetPinRecordCount() const { return static_cast<int>(m_pins.size()); }

    // The angle as stored (29 bits, signed), and its text in degrees with one decimal.
    int32_t GetAngle() const { return SignedAngleOfWord(Placement.GetAngleWord()); }
    std::string GetAngleText() const;
    // Kept to 29 bits, not normalised.
    void SetAngle(int32_t angle);
    // The angle becomes the normalised (angle - by).
    void RotateBy(int32_t by);
    void SetAngleIfUnassociated(int32_t angle);
    // Stores both ids; a non-zero delta is added to the angle.
    void SetFootPrintAndDevice(uint32_t footPrintId, uint32_t deviceId, int32_t angleDelta);

    // The IPC-2581 part name, "<Unknown>" when empty.
    std::string GetIPC2581PartName() const { return IPC2581Part.empty() ? "<Unknown>" : IPC2581Part; }
    const std::vector<tagPARTPROP>& GetProperties() const { return m_props; }
    // The value of the named property; null when the part has none.
    const std::string* FindProperty(std::string_view name) const;
    // Appends, or replaces the value of a property of that name.
    void SetProperty(std::string_view name, std::string_view value);
    bool RemoveProperty(std::string_view name);
    // Lines of keys this reader does not know, written back as read.
    const std::vector<std::string>& GetUnknownLines() const { return m_unknown; }

    int32_t Id = 0;
    uint32_t DeviceId = 0xFFFFFFFFu;
    uint32_t FootPrintId = 0xFFFFFFFFu;
    bool Top = true;
    bool Unassociated = false;
    bool Populate = true;
    std::string RefDes;
    TPt<int> Location{0, 0};
    // The angle and the mirror flags (its origin is not used: the location is).
    CTransform Placement;
    int32_t DrlLyr = 0;
    // Scratch number of export writers; never stored.
    uint32_t ExportNumber = 0;
    // Largest pin-to-pad distance when an edit released the part; -1 unknown. Never stored.
    int32_t PinOffset = -1;
    // The view's highlight slot while the part is highlighted; -1 none. Never stored.
    int32_t HighlightSlot = -1;
    int32_t Height = 0;
    int32_t Standoff = 0;
    int32_t MountType = PART_MOUNT_UNDEF;
    uint32_t Weight = 0;
    std::string IPC2581Part;

private:
    bool ReadPinIds(const BlockLineReader& nextLine, std::string_view value);
    bool ReadProperty(std::string_view value);

    std::vector<tagPARTPIN> m_pins;
    std::vector<tagPARTPROP> m_props;
    std::vector<std::string> m_unknown;  // lines of unknown keys, as read
    mutable TRct<int> m_extents{0, 0, 0, 0};  // all zero: not known yet
};
