#pragma once
// The items of a design as the aperture list walks them (renumbering, re-centring customs).
#include <string_view>

#include "apertures/ApServices.h"

class CDbItem;
class CLayer;
class CLayerTable;

// The first live flash of the D-code, hidden ones included, in layer and item order, and its
// layer; null when the design has none (layer is then left as it was).
CDbItem* FindFirstFlashOfDCode(const CLayerTable& table, int dcode, CLayer*& layer);

// A design file's record that belongs to the flash of its D-code (a note balloon, a construction
// line) tied to it: the flash's layer id and unique id set, the flash's layer returned. Null when
// the design has no such flash, logged as "<what> of D<n> dropped: ...". Files before version 16
// hold the record's old aperture beside the one its reader makes again: it goes with its
// definition.
CLayer* TieRecordToItsFlash(CLayerTable& table, int dcode, std::string_view what, int& layerId, int& flashUid);

class CDesignApertureItems : public apsvc::CApertureItemSource {
public:
    // null: whatever design is current when the walk runs.
    explicit CDesignApertureItems(CLayerTable* table = nullptr) : m_table(table) {}

    void VisitApertureItems(const std::function<void(const std::string&)>& onLayer,
                            const std::function<bool(apsvc::ApItem&)>& fn) override;
    void OffsetApertureItems(const std::function<bool(int, int&, int&)>& offsetOf) override;

private:
    CLayerTable* m_table;
};
