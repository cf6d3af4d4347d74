// Finding the pads of package definitions on a pad layer and making parts of them: pairs, rows,
// facing rows, quads and SOT-style groups, each at right angles in both directions and once more for
// pads turned by other angles. Every accepted group of pads goes to CreatePartFromPads, which finds
// or makes the footprint, chooses the device and places the part and the footprint's other
// instances. Windowed lookups go to one spatial index of each layer's flashes, made once a run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assembly/identify/PartIdentification.h"
#include "core/StringTable.h"

class CAnalysisErrorList;
class CDbFlash;
class CDevice;
class CFlashIndex;
class CFootPrint;
class CLayer;
class CLayerTable;
class CPackageDef;

// What a run hands to the searches.
struct PackageSearchSettings {
    int tolerance = 2540;  // position tolerance T, database units
    bool doNotPrompt = true;
    bool twoPinCheck = false;  // two-pin footprints get their parts from the two-pin search instead
    CLayer* drillLayer = nullptr;
    CLayer* top = nullptr;
    CLayer* bottom = nullptr;
};

// The text of the abort that Yes to "Cancel package definition processing?" raises.
inline constexpr const char* kPackageIdCanceled = "Package identification canceled";

class CPackageSearch {
public:
    CPackageSearch(CLayerTable& design, const PackageSearchSettings& settings, CAnalysisErrorList* errors);
    ~CPackageSearch();
    CPackageSearch(const CPackageSearch&) = delete;
    CPackageSearch& operator=(const CPackageSearch&) = delete;

    // The windows of one run; a headless run leaves them empty.
    // The component question for a part without a device (ConfirmPartFromPins).
    PartQuestion ask;
    // The footprint information window for a footprint just made; false when cancelled.
    std::function<bool(CFootPrint& footprint)> footprintInfo;
    // The Select Device window; null with cancelled set when it was cancelled.
    std::function<CDevice*(CFootPrint& footprint, bool& cancelled)> selectDevice;

    CLayerTable& Design() const { return m_design; }
    const PackageSearchSettings& Settings() const { return m_settings; }
    CAnalysisErrorList* Errors() const { return m_errors; }
    CFlashIndex& Index(CLayer& layer);
    // Every flash of the layer in layer order (free or not), collected once.
    const std::vector<CDbFlash*>& Flashes(CLayer& layer);

    // Footprints this run made for two-pin definitions, in the order made.
    const std::vector<int>& CreatedFootprints() const { return m_created; }
    // Parts made from the groups found (not counting the footprints' other instances).
    int PartsMade() const { return m_partsMade; }

    // The shape set that takes the definitions' stencil shapes, chosen once a run (see the source).
    STRID PackageDefinitionShapeSet();

    // Yes/No "Cancel package definition processing?"; Yes raises the run's abort.
    void AskCancel();
    void NoteCreated(const CFootPrint& fp);
    void NotePart() { ++m_partsMade; }

private:
    CLayerTable& m_design;
    PackageSearchSettings m_settings;
    CAnalysisErrorList* m_errors;
    std::map<const CLayer*, std::unique_ptr<CFlashIndex>> m_indexes;
    std::map<const CLayer*, std::vector<CDbFlash*>> m_flashes;
    STRID m_shapeSet = 0;
    std::vector<int> m_created;  // footprint numbers, not pointers: the library may delete them
    int m_partsMade = 0;
};

// Finds every occurrence of the definition among the free flashes of the layer and makes a part of
// each. Yes to the cancel question ends the run with the abort exception (kPackageIdCanceled).
void IdentifyPackage(const CPackageDef& def, CLayer& layer, CPackageSearch& search);

// The footprint for the pads: the first of the library whose pins fit the pads within T (its
// tolerance becomes T), else a new one named after the definition. Null when the footprint window
// was cancelled.
CFootPrint* FindOrCreateFootPrintForPads(const CPackageDef& def, std::vector<CDbFlash*>& pads, CLayer& layer,
                                         CPackageSearch& search, CDevice*& createdDevice, bool& created);

// Makes the part of one accepted group; false when no part was made.
bool CreatePartFromPads(const CPackageDef& def, std::vector<CDbFlash*> pads, CLayer& layer, CPackageSearch& search);
