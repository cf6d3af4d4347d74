#pragma once
// The items of the current design as the aperture list walks them: the one thing the list needs
// of the layer table above it. The program's start-up installs the design's walker
// (shell/Ports.cpp); without one the walks find nothing.
#include <functional>
#include <string>

namespace apsvc {

struct ApItem {
    int dcode = 0;
    bool rasterPoly = false;
};

class CApertureItemSource {
public:
    virtual ~CApertureItemSource() = default;
    // Visits each flash, draw, arc, polygon and text item (dimension graphics included) of every
    // non-empty layer and of its non-empty companion. fn may change the D-code and returns true
    // when it did; the source then marks that layer modified. layerName feeds the status text.
    virtual void VisitApertureItems(const std::function<void(const std::string& layerName)>& onLayer,
                                    const std::function<bool(ApItem& item)>& fn) = 0;
    // Moves every item (raster polygons excepted) whose D-code has an offset by that offset.
    virtual void OffsetApertureItems(const std::function<bool(int dcode, int& dx, int& dy)>& offsetOf) = 0;
};
// The items of the current design; null uninstalls. Without a source the walks find no item.
void SetCurrentItemSource(CApertureItemSource* src);
CApertureItemSource& CurrentItemSource();

}  // namespace apsvc
