// The part block as the block list and the design file know it: one placed component with its
// identifier, device, footprint, side, association and population flags and reference
// designator. Its own section is kept line by line as it was read and written back so, with the
// fields the design changes (the device) brought up to date; building the part itself (pads,
// footprint, association) belongs to the parts subsystem.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Block.h"

class CPartBlock : public CBlock {
public:
    explicit CPartBlock(CLayerTable* owner = nullptr) : CBlock(owner) {}

    int GetKind() const override { return BLOCK_PART; }
    // Reads the lines after "$PartBlock" through "$End"; false when the file ends first or a
    // field the block list uses cannot be read (the section is then passed over to its "$End").
    bool Read(const BlockLineReader& nextLine) override;
    void Write(std::string& out) const override;
    // A part puts nothing of its own on a layer: its pads are items of their layers.
    bool IsLayerFree(int) const override { return true; }
    bool GetExtents(TRct<int>& out) const override;
    TPt<int> GetPlacement(const TPt<int>&) const override { return Location; }
    bool ApplyTransform(const CTransform& t) override;

    const std::string& GetRefDes() const { return RefDes; }
    std::string GetName() const override { return RefDes; }

    int32_t Id = 0;
    uint32_t DeviceId = 0xFFFFFFFFu;
    uint32_t FootPrintId = 0xFFFFFFFFu;
    bool Top = true;
    bool Unassociated = false;
    bool Populate = true;
    std::string RefDes;
    TPt<int> Location{0, 0};
    CTransform Placement;

private:
    std::vector<std::string> m_lines;  // the section's lines between "$PartBlock" and "$End"
};
