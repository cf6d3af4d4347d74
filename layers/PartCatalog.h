// What the block list asks of the parts subsystem about a part block: its device's name and
// number, its footprint's name and stencil coverage, whether it is a through-hole part, building a
// part from its pads, and the part's own work on its pads (links, association, placement,
// highlight); and of the footprint library, a footprint's name and its pins' names by the
// footprint's number (the analysis errors name footprints by number). Without it no part has a
// device or a footprint, every part is through-hole, no part can be built and a part's pads stay as
// they are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"

class CAnalysisErrorList;
class CDevice;
class CDbItem;
class CFootPrint;
class CLayer;
class CLayerTable;
class CDbInstance;
class CPartBlock;

// A pin of an IPC component as the part errors keep it.
struct tagCATALOGPIN {
    std::string name;
    TPt<int> at;
    bool top = true;
    bool through = false;
};

// The texts of a part's device that files give too (BOM and centroid lists).
struct tagCATALOGDEVICE {
    std::string name, number, description, value, tolerance;
};

class IPartCatalog {
public:
    virtual ~IPartCatalog();
    // False when the part has no device.
    virtual bool GetDevice(const CPartBlock& part, std::string& name, std::string& number) = 0;
    // False when the part has no device (or without a provider).
    virtual bool GetDeviceFields(const CPartBlock& /*part*/, tagCATALOGDEVICE& /*device*/) { return false; }
    // False when the part has no footprint.
    virtual bool GetFootprint(const CPartBlock& part, std::string& name) = 0;
    // -1 when every pin of the footprint has a shape in the current stencil shape set, else the
    // number of pins that have one.
    virtual int GetStencilCoverage(const CPartBlock& part) = 0;
    virtual bool IsNotThruHole(const CPartBlock& part) = 0;
    // The name of the part's pin whose pad the flash is; false when it is none of its pins.
    virtual bool GetPinName(const CPartBlock& /*part*/, const CDbItem& /*pad*/, std::string& /*name*/) { return false; }
    // The name of the design's footprint of that number; false when the library has none.
    virtual bool GetFootprintName(const CLayerTable& /*design*/, int /*footprint*/, std::string& /*name*/)
    {
        return false;
    }
    // The name of that footprint's pin (index from 0), its index when it has none; false when the
    // footprint or the pin is not there.
    virtual bool GetFootprintPinName(const CLayerTable& /*design*/, int /*footprint*/, int /*pin*/,
                                     std::string& /*name*/)
    {
        return false;
    }

    // A new part of the design made from the flashes that form its pads; problems go to the
    // error list. Null when none can be made.
    virtual std::unique_ptr<CPartBlock> BuildPartBlock(CLayerTable* owner, CFootPrint* footprint, CDevice* device,
                                                       const std::vector<CDbItem*>& pads, int value,
                                                       const std::string& refDes, CAnalysisErrorList* errors) = 0;
    // A placed new part links its pins to its pads.
    virtual void FinishSetup(CPartBlock& part) = 0;
    virtual void Unhighlight(CPartBlock& part, bool redraw) = 0;
    // Drops the pin links of one layer kind and the pads' part links on that layer.
    virtual void ClearPadLinks(CPartBlock& part, int layerKind, CLayer* layer) = 0;
    virtual bool AnyPadLinked(const CPartBlock& part, int layerKind) = 0;
    virtual void LinkPads(CPartBlock& part, CLayer* layer) = 0;
    // On the copper and paste layers of the part's side.
    virtual void LinkAllPads(CPartBlock& part) = 0;
    // An associated part takes its location from its pads.
    virtual void MoveToPads(CPartBlock& part) = 0;
    // A part without footprint or pin data is marked unassociated; an unassociated one is left alone.
    virtual void Associate(CPartBlock& part, bool flag) = 0;
    // Highlights the part; with adjustView the view is also brought to it. Nothing without a
    // provider.
    virtual void ShowInView(CPartBlock& /*part*/, bool /*adjustView*/) {}
    // Registers the part's highlight once and returns its slot; -1 without a provider.
    virtual int Highlight(CPartBlock& /*part*/) { return -1; }
    // Whether the part holds a highlight now (the part's own slot without a provider).
    virtual bool IsHighlighted(const CPartBlock& part);
    // For the current design's first library footprint the component's pins match within the
    // tolerance, the names of its pins, in footprint order, that no pin of the component has;
    // false when none matches (or without a provider).
    virtual bool GetFootprintPinsMissing(const std::vector<tagCATALOGPIN>& /*pins*/, int /*tolerance*/,
                                         std::vector<std::string>& /*missing*/)
    {
        return false;
    }
    // The flash an IPC component's pin stands on, on the current design's outer copper layer of
    // the pin's side; null when none (or without a provider).
    virtual CDbItem* FindComponentPad(const TPt<int>& /*at*/, bool /*top*/, bool /*through*/) { return nullptr; }
};

class CNullPartCatalog : public IPartCatalog {
public:
    bool GetDevice(const CPartBlock&, std::string&, std::string&) override { return false; }
    bool GetFootprint(const CPartBlock&, std::string&) override { return false; }
    int GetStencilCoverage(const CPartBlock&) override { return 0; }
    bool IsNotThruHole(const CPartBlock&) override { return false; }
    std::unique_ptr<CPartBlock> BuildPartBlock(CLayerTable*, CFootPrint*, CDevice*, const std::vector<CDbItem*>&, int,
                                               const std::string&, CAnalysisErrorList*) override;
    void FinishSetup(CPartBlock&) override {}
    void Unhighlight(CPartBlock&, bool) override {}
    void ClearPadLinks(CPartBlock&, int, CLayer*) override {}
    bool AnyPadLinked(const CPartBlock&, int) override { return false; }
    void LinkPads(CPartBlock&, CLayer*) override {}
    void LinkAllPads(CPartBlock&) override {}
    void MoveToPads(CPartBlock&) override {}
    void Associate(CPartBlock&, bool) override {}
};

// The installed catalogue (never null).
IPartCatalog& PartCatalog();
// Installs it; null uninstalls. The caller keeps ownership.
void SetPartCatalog(IPartCatalog* catalog);

// The instance puts something on one of the flagged layers (indexed by layer number): a part on
// the copper and paste layers of its side (both sides when the catalogue calls it through-hole), a
// panel on the layers its layer map maps; any other block everywhere.
bool InstanceIsOnLayers(const CDbInstance& instance, const std::vector<uint8_t>& layerFlags);
