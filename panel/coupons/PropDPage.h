// The propagated D coupon's page: the signal layer list with each net's usage and span drawing,
// one list per net of its drill layer sets edited in place, and the two dialogs that add and
// delete sets. A net number of 1 is Net 1, 2 is Net 2.
#pragma once

#include <string>
#include <vector>

#include "panel/coupons/CitcPage.h"
#include "panel/coupons/CouponPageHost.h"
#include "panel/coupons/PropDGeometry.h"

class CCouponDesign;
class CPDCoupon;

// One filled bar of a span cell, in pixels from the cell's left edge; joint: the trace between the
// two bars across the upper half.
struct SPdSpanBar {
    int left = 0, right = 0;
    bool joint = false;
};
// The bars of a cell `width` pixels wide: n spans of the net through the layer (0 .. 2), K inner
// connect layers of the net, k of them above the row; innerConnect: the row's own usage is one.
std::vector<SPdSpanBar> PdSpanBars(int width, int n, int K, int k, bool innerConnect);

class CPDPageModel {
public:
    CPDPageModel(CCouponDesign& design, CPDCoupon& coupon, ICouponPageHost& host);

    // Signal layer rows: the references whose layer is valid.
    int LayerRowCount() const;
    std::string LayerCellText(int row, int column) const;
    // Column 1 (Net 1) or 3 (Net 2) clicked: the entries to offer, empty for none.
    std::vector<int> UsageChoices(int row, int net) const;
    bool ChooseUsage(int row, int net, int usage);
    std::vector<SPdSpanBar> SpanBars(int row, int net, int width) const;

    int SetCount(int net) const;
    std::string NetCellText(int net, int set, int column) const;
    // The names offered for a set's "Start" (column 1) and "End" (column 2).
    std::vector<std::string> LayerNames() const;
    bool ChooseLayer(int net, int set, int column, const std::string& name);
    // Columns 3 .. 7: "Tool", "Offset", "Angle", "Land", "Trace". Returns whether the value changed.
    bool CommitNumber(int net, int set, int column, const std::string& text);

    // "New Layer Set..." accepted: the set appended to the net.
    void AddSet(int net, const tagPDNETDATA& set);
    std::vector<tagPDNETDATA>& Sets(int net);

    const std::vector<std::string>& LayerHeads() const;
    const std::vector<std::string>& NetHeads() const;
    std::string ThruHoleText() const;

private:
    int RefIndex(int row) const;

    CCouponDesign& m_design;
    CPDCoupon& m_coupon;
    ICouponPageHost& m_host;
};

// "Add Net Layer Set": a new drill layer set, its drill layer found or made only when every other
// value passed.
class CPDNetDataDlgModel {
public:
    explicit CPDNetDataDlgModel(CCouponDesign& design);

    // The start and end layer picked from the drop lists; the name follows them until edited.
    void PickStart(int layer);
    void PickEnd(int layer);
    void EditName(const std::string& text);
    // OK: the first refusal's warning (the dialog stays open), or "" with the set made.
    std::string Ok();

    std::string name;
    std::string startText, endText;
    std::string toolText, offsetText, angleText, traceText, landText;
    tagPDNETDATA set;
    bool nameEdited = false;

private:
    void DeriveName();
    CCouponDesign& m_design;
};

// "Delete Net Data": the net's sets, each a row that a click ticks; OK deletes the ticked ones.
class CPDDeleteNetDataModel {
public:
    CPDDeleteNetDataModel(const CCouponDesign& design, std::vector<tagPDNETDATA>& sets);
    std::vector<std::string> rows;
    std::vector<bool> ticked;
    void Toggle(int row);
    // true (ends with OK) when at least one set was deleted, else it ends as Cancel.
    bool Ok();

private:
    std::vector<tagPDNETDATA>& m_sets;
};
