// The D coupon's page: the thru-hole layer box, the Large and Small tool/land boxes (a typed tool
// that the table lacks asks for its land) and the signal layer list with its usage chooser.
#pragma once

#include <string>
#include <vector>

#include "panel/coupons/CitcPage.h"
#include "panel/coupons/CouponPageHost.h"

class CCouponDesign;
class CDCoupon;
struct SToolLand;

enum DPagePair : int { kDPageLarge = 0, kDPageSmall = 1 };

class CDPageModel {
public:
    CDPageModel(CCouponDesign& design, CDCoupon& coupon, ICouponPageHost& host);

    // Every layer of the coupon design with an NC tool table; no "<Not Set>".
    const std::vector<SPageLayerItem>& DrillItems() const { return m_drillItems; }
    int DrillSelection() const { return m_drillSel; }
    // false when the layer is the one already chosen (nothing regenerates).
    bool ChooseDrillLayer(int index);

    // The box's items (tool sizes as coordinates, table order), its selection and land text.
    std::vector<std::string> PairItems(int which) const;
    int PairSelection(int which) const;
    const std::string& LandText(int which) const { return m_land[which]; }
    // The largest land the box accepts: 0.065 for Large, 0.040 for Small.
    static int MaxLand(int which);
    void ChoosePair(int which, int index);
    // The box lost focus with a typed tool size.
    void TypeTool(int which, const std::string& text);
    // The land edit lost focus.
    PageEdit CommitLand(int which, const std::string& text);

    int RowCount() const;
    std::string CellText(int row, int column) const;
    // "Top Signal Connect", "Signal", "Plane", "Bottom Signal Connect"; never refused.
    std::vector<int> UsageChoices(int row, int* selected = nullptr) const;
    bool ChooseUsage(int row, int usage);
    bool ToggleGeneratePads(int row);
    int ApplyGeneratePads(bool signalPads, bool planePads);

private:
    SToolLand& CouponPair(int which);
    void FillPairs();
    void Select(int which, SToolLand* pair);

    CCouponDesign& m_design;
    CDCoupon& m_coupon;
    ICouponPageHost& m_host;
    std::vector<SPageLayerItem> m_drillItems;
    int m_drillSel = 0;
    SToolLand* m_sel[2] = {nullptr, nullptr};
    std::string m_land[2];
};
