// The drilled-hole test coupon: a fixed board with a daisy-chained field of small holes and one
// of large holes, eight probe pads and planes with fixed clearances; its drill and land sizes are
// surveyed from the board's thru-hole drill layer and outer connection layers.
#pragma once

#include <string>
#include <vector>

#include "panel/coupons/Coupon.h"
#include "panel/coupons/DGeometry.h"
#include "panel/coupons/ToolLand.h"

class CLayer;

class CDCoupon : public CCoupon {
public:
    // A new coupon on the thru-hole layer; its tools and lands are surveyed on the board.
    CDCoupon(int id, CCouponDesign* design, int thruLayer);
    // A coupon read from a stored requirement set; the board gives the lands again.
    CDCoupon(CCouponDesign* design, const pxdb::CReqSet& stored);
    ~CDCoupon() override;

    int GetType() const override { return kCouponD; }
    bool Check(std::string& message) override;
    bool Generate() override;
    pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& reqSets) override;
    bool UsesLayer(int layer) override;

    // The page's thru-hole layer choice: the table reloaded and the lands surveyed again.
    bool SetThruLayer(int layer);
    bool SetToolLand(SToolLand& pair, const SToolLand* value);
    // Redraws one referenced layer as Generate does.
    void GenerateLayer(const SCouponLayerInfo& ref);
    SCouponLayerInfo* FindUsage(int usage);

    int ThruLayer() const { return m_thruLayer; }
    const CToolLandTable& Table() const { return m_table; }
    CToolLandTable& Table() { return m_table; }
    SToolLand& SmallPair() { return m_small; }
    SToolLand& LargePair() { return m_large; }
    const std::vector<SCouponLayerInfo>& LayerRefs() const { return m_refs; }
    std::vector<SCouponLayerInfo>& LayerRefs() { return m_refs; }

private:
    // The board the tools and lands are surveyed on (null: none).
    const CLayerTable* Board() const;
    void BuildReferences();
    void SurveyLands();
    void EnsureConnectUsages();
    void DrawPads(CLayer* layer, bool probePads);
    void DrawPattern(const SCouponLayerInfo& ref);
    void DrawDrills();

    std::vector<SCouponLayerInfo> m_refs;
    int m_thruLayer = -1;
    CToolLandTable m_table;
    SToolLand m_small;
    SToolLand m_large;
};
