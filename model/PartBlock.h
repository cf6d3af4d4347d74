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

// One pin: the unique ids of the design items bound in each slot (0: none) and its mount type
// (1 through, 3 surface).
struct tagPARTPIN {
    std::array<uint32_t, kPartPinSlots> uid{};
    int32_t mountType = 3;
};

class CPartBlock : public CBlock {
public:
    // More pin records than any footprint holds are not read.
    static constexpr int kMaxPins = 100000;

    explicit CPartBlock(CLayerTable* owner = nullptr) : CBlock(owner) {}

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

private:
    bool ReadPinIds(const BlockLineReader& nextLine, std::string_view value);

    std::vector<std::string> m_lines;  // the section's lines between "$PartBlock" and "$End"
    // The placement as read: its lines are written as read until the part is moved.
    TPt<int> m_readLocation{0, 0};
    CTransform m_readPlacement;
    std::vector<tagPARTPIN> m_pins;
    mutable TRct<int> m_extents{0, 0, 0, 0};  // all zero: not known yet
};
