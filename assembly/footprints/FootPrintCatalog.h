// The part catalogue's footprint lookups answered from the design's footprint library: a part's
// footprint and device, a footprint's name and its pins' names by the footprint's number, a new
// part built from its pads and fitted to them. The other part-block services stay those of the null catalogue until the
// parts subsystem answers them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "layers/PartCatalog.h"

class CFootPrintCatalog : public CNullPartCatalog {
public:
    // The part built from its pad flashes, pins in the footprint's order (the design's
    // CreatePartBlock lists and places it).
    std::unique_ptr<CPartBlock> BuildPartBlock(CLayerTable* owner, CFootPrint* footprint, CDevice* device,
                                               const std::vector<CDbItem*>& pads, int angle, const std::string& refDes,
                                               CAnalysisErrorList* errors) override;
    // The placed new part's angle, mirroring and place fitted to its pads; a part whose pads fit
    // no placement stays as built, its pins still on its pads.
    void FinishSetup(CPartBlock& part) override;
    // The part's footprint (by its number, else its device's) and device (by its number, else the
    // footprint's first), as the part records find them.
    bool GetFootprint(const CPartBlock& part, std::string& name) override;
    bool GetDevice(const CPartBlock& part, std::string& name, std::string& number) override;
    bool GetDeviceFields(const CPartBlock& part, tagCATALOGDEVICE& device) override;
    // Deleted footprints are not found; a design without a library has none.
    bool GetFootprintName(const CLayerTable& design, int footprint, std::string& name) override;
    bool GetFootprintPinName(const CLayerTable& design, int footprint, int pin, std::string& name) override;
    // A part read without its paste and opposite pads finds them by position.
    void LinkAllPads(CPartBlock& part) override;
    // The paste coverage of the part's footprint in the current shape set (-1: every pin);
    // 0 for a part without footprint.
    int GetStencilCoverage(const CPartBlock& part) override;
    // A layer whose content was replaced: its pads are found again for every associated part.
    void LinkPads(CPartBlock& part, CLayer* layer) override;
    // Through the library's match for the component.
    bool GetFootprintPinsMissing(const std::vector<tagCATALOGPIN>& pins, int tolerance,
                                 std::vector<std::string>& missing) override;
    // As identification finds a component pin's pad.
    CDbItem* FindComponentPad(const TPt<int>& at, bool top, bool through) override;
};

// The catalogue the composition root installs (lives for the run).
CFootPrintCatalog& FootPrintCatalog();
