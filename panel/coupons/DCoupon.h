// The drilled-hole test coupon: a fixed board with a daisy-chained field of small holes and one
// of large holes, eight probe pads and planes with fixed clearances; its drill and land sizes are
// surveyed from the board's thru-hole drill layer and outer connection layers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panel/coupons/Coupon.h"
#include "panel/coupons/DGeometry.h"
#include "panel/coupons/ToolLand.h"

class CLayer;

class CDCoupon : public CCoupon {
public:
    // A new coupon on the thru-hole layer; its tools and lands are surveyed on the board.
    CDCoupon(int id, CLayerTable* design, int thruLayer, CLayerTable* board);
    // A coupon read from a stored requirement set; the board gives the lands again.
    CDCoupon(CLayerTable* design, pxdb::CReqSet& spec, CLayerTable* board, int dialogThruLayer);
    ~CDCoupon() override;

    int GetType() const override { return kCouponD; }
    bool IsType(int type) const override { return type == kCouponD; }
    const char* GetTypeName() const override { return CouponTypeName(kCouponD); }
    bool Check(std::string& message) override;
    bool Generate() override;
    void WriteSpec() override;
    bool UsesLayer(int layer) override;

    // The page's thru-hole layer choice: the table reloaded and the lands surveyed again.
    bool SetThruLayer(int layer);
    bool SetToolLand(_tagSToolLand& pair, const _tagSToolLand* value);
    // Redraws one referenced layer as Generate does.
    void GenerateLayer(const _tagSLayerInfo& ref);
    _tagSLayerInfo* FindUsage(int usage) const;

    int ThruLayer() const { return m_thruLayer; }
    const CToolLandTable& Table() const { return m_table; }
    _tagSToolLand& SmallPair() { return m_small; }
    _tagSToolLand& LargePair() { return m_large; }
    const std::vector<std::unique_ptr<_tagSLayerInfo>>& LayerRefs() const { return m_refs; }
    std::vector<std::unique_ptr<_tagSLayerInfo>>& LayerRefs() { return m_refs; }

private:
    void BuildReferences();
    void EnsureConnectUsages();
    void DrawPads(CLayer* layer, bool probePads);
    void DrawPattern(const _tagSLayerInfo& ref);
    void DrawDrills();

    CLayerTable* m_board = nullptr;
    std::vector<std::unique_ptr<_tagSLayerInfo>> m_refs;
    int m_thruLayer = -1;
    CToolLandTable m_table;
    _tagSToolLand m_small;
    _tagSToolLand m_large;
};
