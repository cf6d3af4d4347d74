// The propagated D coupon: two independent test nets, each a grid of hole stacks running from the
// top to the bottom connect layer through a chain of staggered drill spans, joined in series by
// traces on the outer layers and led to square connection pads at the coupon's left end.
#pragma once

#include <string>
#include <vector>

#include "panel/coupons/Coupon.h"
#include "panel/coupons/PropDGeometry.h"

class CLayer;

class CPDCoupon : public CCoupon {
public:
    CPDCoupon(int id, CCouponDesign* design);
    CPDCoupon(CCouponDesign* design, const pxdb::CReqSet& stored);
    ~CPDCoupon() override;

    bool SetThruHoleLayer(int layer) override;
    int GetType() const override { return kCouponPropagatedD; }
    bool Check(std::string& message) override;
    bool Generate() override;
    pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& reqSets) override;
    bool UsesLayer(int layer) override;

    // Page operations.
    SCouponLayerInfo* FindLayerInfo(int layer);
    // The first two sets of the net spanning the layer, in list order: the count 0 .. 2.
    int GetSpanningDrillSets(int layer, int net, const tagPDNETDATA** a, const tagPDNETDATA** b) const;
    void UpdateNets();
    void SortDrillSets(int net);
    void AssignLayerUsages(int net);
    // The NC layer of that name, or a free layer made one with the coupon tool table; -1 when none.
    static int FindOrCreateDrillLayer(CCouponDesign& design, const std::string& name);
    // One set's check: the first problem as a sentence that names the net, the set and the value.
    bool CheckSet(const tagPDNETDATA& set, int net, int index, std::string& message) const;
    bool SetMaskClearance(int top, int value);
    bool SetLayerText(int top, const std::string& text);

    std::vector<SCouponLayerInfo> refs;
    std::vector<tagPDNETDATA> sets[2];  // [0] Net 2, [1] Net 1
    int thruLayer = -1;
    int maskClearance[2] = {15240, 15240};  // [0] bottom, [1] top; 0.006 in
    std::string layerText[2];  // [0] bottom, [1] top
    tagPDGRID grids[2];  // [0] Net 2, [1] Net 1
    int smoothing = 12700;  // 0.005 in; 0 none
    int minFeature = 25400;  // 0.010 in

private:
    void BuildSignalLayerList();
    void CreateDefaultDrillSets();
    tagPDNETDATA FromLayerSet(int drill, int start, int end) const;
    int NetUsage(const SCouponLayerInfo& ref, int net) const { return net == 1 ? ref.usage2 : ref.usage; }
    void SetNetUsage(SCouponLayerInfo& ref, int net, int usage) { SetLayerUsage(ref, net == 1 ? 1 : 0, usage); }
    void GenerateMask(CLayer* layer, bool top);
    void GenerateSignalLayer(const SCouponLayerInfo& ref);
    void DrawNet(CLayer* layer, int layerNumber, int net, int usage);
    void GeneratePlane(CLayer* layer, int layerNumber, bool hasText, int net, bool padsDrawn);
    void DrawLayerText(CLayer* layer, const std::string& text, bool mirrored);
    void DrawTextInBox(CLayer* layer, const std::string& text, const TRct<int>& box, bool mirrored);
};
