// "Import Step Area": the step area of a footprint (or device) taken from the polygons that one
// placed part of it has on a chosen layer. The dialog model chooses the source layer and the part;
// the helpers collect that part's polygons and bring them back into footprint coordinates.
// Headless; the Qt view shows the model and drops the layer pick list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDbPoly;
class CDevice;
class CFootPrint;
class CLayerTable;
class CPartBlock;

// The layer pick list's mask for the source layer.
inline constexpr uint64_t kImportStepLayerMask = 2162129;

// A valid layer index that holds items not marked deleted, of type Top, Inner, Bottom, Silk Top,
// Silk Bot, Mask Top, Mask Bot, Paste Top, Paste Bot or Other.
bool IsStepSourceLayer(const CLayerTable& design, int index);
// The lowest such index; -1 when there is none.
int LowestStepSourceLayer(const CLayerTable& design);
// The filled polygons of the layer inside or crossing the part's box (the design's own items);
// true when some were found.
bool CollectPartPolygons(const CLayerTable& design, const CPartBlock& part, int index, std::vector<CDbPoly*>& list);
// Copies of the polygons brought from the board into the footprint's coordinates: turned back by
// the part's rotation about its first pin (its pad, else the footprint's first pin placed), a
// mirrored part's mirror undone too, then moved so that pin lands on the footprint's first pin.
std::vector<std::unique_ptr<CDbPoly>> PlaceStepInFootPrint(const CPartBlock& part, const CFootPrint& footprint,
                                                           const std::vector<CDbPoly*>& polygons);

struct ImportStepEntry {
    std::string refDes;
    CPartBlock* part = nullptr;  // none for "<None>"
};

class CImportStepDlg {
public:
    CImportStepDlg(CLayerTable& design, CFootPrint& footprint, CDevice* device);

    // The layer of "Import Step Source Layer" in "Paste Page Settings" when it is a source layer,
    // else the lowest one; its parts listed without a message.
    void SetUp();
    // The "Ref Des:" box for the layer: the parts of the footprint (of the device, when given)
    // with polygons there, sorted by text; none gives "<None>" (with the box unless quiet). An
    // unsuitable layer leaves the box empty and the chosen part as it was.
    void FillPartInstances(int index, bool quiet);

    CFootPrint& FootPrint() const { return m_footprint; }
    CDevice* Device() const { return m_device; }
    CLayerTable& Design() const { return m_design; }
    // "Source Layer:": the layer number, counted from 1.
    const std::string& SourceLayerText() const { return m_layerText; }
    // The number the text holds; 0 when it holds none.
    int SourceLayerNumber() const;
    // The layer pick list's choice: the text takes the number, the parts are listed again.
    void PickLayer(int number);

    const std::vector<ImportStepEntry>& Entries() const { return m_entries; }
    int Selection() const { return m_selection; }
    void Select(int entry);
    CPartBlock* ChosenInstance() const { return m_chosen; }

    // An unsuitable layer: "Invalid source layer, dialog can not be OKed." and false. Else the
    // layer stored in the settings, the selected entry's part chosen, true.
    bool Ok();

private:
    CLayerTable& m_design;
    CFootPrint& m_footprint;
    CDevice* m_device;
    std::string m_layerText;
    std::vector<ImportStepEntry> m_entries;
    int m_selection = -1;
    CPartBlock* m_chosen = nullptr;
};
