// The interconnect stress test coupon: one daisy chain per row of a via grid, joined through
// alternating links on the outer and the two inner connection layers and through three drill
// spans, with probe tabs, four test pads, a connection via and planes around the test area.
#pragma once

#include <string>
#include <vector>

#include "panel/coupons/CitcGeometry.h"
#include "panel/coupons/Coupon.h"

class CLayer;

class CCITCCoupon : public CCoupon {
public:
    // A new coupon: registry defaults, one reference per coupon signal layer of the design, and
    // the drill layers found among the design's drill layer sets or made in it.
    CCITCCoupon(int id, CCouponDesign* design);
    // A coupon read from a stored requirement set; unknown entries and properties are ignored.
    CCITCCoupon(CCouponDesign* design, const pxdb::CReqSet& stored);
    ~CCITCCoupon() override;

    int GetType() const override { return kCouponCitc; }
    bool Check(std::string& message) override;
    bool Generate() override;
    pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& reqSets) override;
    bool UsesLayer(int layer) override;

    const tagCITCPARAMS& Params() const { return m_p; }
    tagCITCPARAMS& Params() { return m_p; }
    const std::vector<SCouponLayerInfo>& LayerRefs() const { return m_refs; }
    std::vector<SCouponLayerInfo>& LayerRefs() { return m_refs; }
    // Among the references of usage 4 or 5 in list order, the first has that layer.
    bool IsFirstInnerConnect(int layer) const;
    // Redraws one referenced layer as Generate does (the page's generate-pads toggle).
    void GenerateLayer(const SCouponLayerInfo& ref) { DrawLayer(ref); }

private:
    void FindDrillLayers(int connect[4]);
    int MakeDrillLayer(int span, int from, int to);
    void DrawLayer(const SCouponLayerInfo& ref);
    void DrawMask(CLayer* layer);
    void DrawPlane(CLayer* layer);
    void DrawDrills(int span);
    // Element drawing: grid vias of one column parity (0 even, 1 odd, 2 all) and the links.
    void GridVias(CLayer* layer, int parity, int& first, int& last);
    void RowLinks(CLayer* layer, int step, bool begin, int width, int first, int last);
    void ColumnLinks(CLayer* layer, int column, int startRow);
    void TabLinks(CLayer* layer, int first, int last);
    void ProbeTabs(CLayer* layer);
    void TestPads(CLayer* layer, bool outer);
    void ConnectViaPad(CLayer* layer);
    void FilletedRoute(CLayer* layer, const TPt<int>& a, const TPt<int>& b, const TPt<int>& c);

    tagCITCPARAMS m_p;
    std::vector<SCouponLayerInfo> m_refs;
};
