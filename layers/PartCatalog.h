// What the block list asks of the parts subsystem about a part block: its device's name and
// number, its footprint's name and stencil coverage, and whether it is a through-hole part.
// Without it no part has a device or a footprint and every part is through-hole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLayerTable;
class CDbInstance;
class CPartBlock;

class IPartCatalog {
public:
    virtual ~IPartCatalog();
    // False when the part has no device.
    virtual bool GetDevice(const CPartBlock& part, std::string& name, std::string& number) = 0;
    // False when the part has no footprint.
    virtual bool GetFootprint(const CPartBlock& part, std::string& name) = 0;
    // -1 when every pin of the footprint has a shape in the current stencil shape set, else the
    // number of pins that have one.
    virtual int GetStencilCoverage(const CPartBlock& part) = 0;
    virtual bool IsNotThruHole(const CPartBlock& part) = 0;
};

class CNullPartCatalog : public IPartCatalog {
public:
    bool GetDevice(const CPartBlock&, std::string&, std::string&) override { return false; }
    bool GetFootprint(const CPartBlock&, std::string&) override { return false; }
    int GetStencilCoverage(const CPartBlock&) override { return 0; }
    bool IsNotThruHole(const CPartBlock&) override { return false; }
};

// The installed catalogue (never null).
IPartCatalog& PartCatalog();
// Installs it; null uninstalls. The caller keeps ownership.
void SetPartCatalog(IPartCatalog* catalog);

// The instance puts something on one of the flagged layers (indexed by layer number): a part on
// the copper and paste layers of its side (both sides when the catalogue calls it through-hole), a
// panel on the layers its image uses; any other block everywhere.
bool InstanceIsOnLayers(const CDbInstance& instance, const std::vector<uint8_t>& layerFlags);
