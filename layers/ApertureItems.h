#pragma once
// The items of a design as the aperture list walks them (renumbering, re-centring customs).
#include "apertures/ApServices.h"

class CLayerTable;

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
