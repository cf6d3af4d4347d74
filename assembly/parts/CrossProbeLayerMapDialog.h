// "Map CAD to CAM Layers" without a window: the CAD layers the CAD side listed as class items with
// their subclasses, the design's layers with the CAD layers mapped to them, the drops between the
// two trees, the three buttons that rebuild the map, OK (the map taken from the CAM tree) and
// Cancel (the map as the dialog found it). Its window (app/) shows the two trees and drags.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assembly/parts/CrossProbeLayerMap.h"

class CLayerTable;

class CCrossProbeLayerMapDialog {
public:
    static constexpr const char* kCaption = "Map CAD to CAM Layers";
    static constexpr const char* kHint =
        "To map a CAD layer, drag the layer from the CAD Layers and drop it on the CAM layer to which it is to be "
        "mapped. To unmap a layer, drag it from the CAM layers back to the CAD layers.";
    static constexpr const char* kPositionEntry = "CrossProbeLayerMapDialogPos";

    // A class of CAD layers with its subclasses in the order listed; a class that comes back after
    // another gets a second item.
    struct tagCADCLASS {
        std::string name;
        std::vector<std::string> subclasses;
    };
    // A layer of the design with the CAD layers (class/subclass) mapped to it.
    struct tagCAMLAYER {
        uint32_t layerId = 0;
        std::string name;
        int type = 0;
        std::vector<std::string> cadLayers;
    };

    // Keeps the map for Cancel and asks the CAD side for its layers (quietly) and its films.
    explicit CCrossProbeLayerMapDialog(CLayerTable& design);

    const std::vector<tagCADCLASS>& CadTree() const { return m_cad; }
    const std::vector<tagCAMLAYER>& CamTree() const { return m_cam; }
    // A CAD layer mapped somewhere in the CAM tree is drawn grey.
    bool IsMapped(const std::string& cadLayer) const;

    // A CAD layer dropped on a CAM layer (child -1: as its last CAD layer) or on one of its CAD
    // layers (before it). Duplicates are allowed. False when there is no such target.
    bool DropOnCam(const std::string& cadLayer, int camLayer, int child = -1);
    // A CAD layer of a CAM layer dragged back to the CAD tree: unmapped.
    bool DropOnCad(int camLayer, int child);

    // The buttons: the map rebuilt at once and the CAM tree filled again.
    void MapToArtwork();
    void Defaults();
    void Clear();

    // OK: the map made from the CAM tree, entry per CAM layer in tree order; the window's place
    // stored as "%d %d %d %d" (left, top, width, height).
    void Ok(int left, int top, int width, int height);
    // Cancel (and Escape): refused while a drag holds the mouse; else the map as it was.
    bool Cancel(bool dragging);
    // The stored place, when there is a readable one.
    static std::optional<std::array<int, 4>> StoredPlace();

private:
    void FillCad();
    void FillCam();

    CLayerTable& m_design;
    CrossProbeLayerMap m_kept;
    std::vector<tagCADCLASS> m_cad;
    std::vector<tagCAMLAYER> m_cam;
};
