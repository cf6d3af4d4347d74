// The propagated D coupon's page: the signal layer list with each net's usage and span drawing,
// one list per net of its drill layer sets edited in place, and the two dialogs that add and
// delete sets. A net number of 1 is Net 1, 2 is Net 2.
#pragma once

#include <functional>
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

// "Propagated D Coupon Settings": mask clearances, layer texts, both nets' grids and the plane
// values, kept as the defaults of new coupons too. Texts index 0 is Top or Net 1, 1 Bottom or Net 2.
class CPDSetInfoDlgModel {
public:
    // The question boxes (OK and Cancel): true for OK.
    using Question = std::function<bool(const std::string& caption, const std::string& text)>;
    CPDSetInfoDlgModel(CPDCoupon& coupon, Question question);

    std::string clearance[2], layerText[2];
    std::string pitchX[2], pitchY[2], rows[2], columns[2];
    std::string smoothing, minFeature;
    // "Text Settings..." ended with OK.
    bool textSettingsChanged = false;

    enum class Compute { RowsAndColumns, Pitch };
    // "Compute" of a net (1 or 2): the four texts written again from the fitted grid, also when
    // it could not be fitted.
    void ComputeGrid(int net, Compute what);
    struct SResult {
        bool closed = false;  // the dialog ends with OK
        std::string warning;  // shown and the dialog stays open
    };
    SResult Ok();
    // Cancel ends with OK after a text settings change, so that the coupon is drawn again.
    bool Cancel() const { return textSettingsChanged; }

private:
    tagPDGRID GridFromTexts(int index) const;
    void GridToTexts(int index, const tagPDGRID& grid);
    CPDCoupon& m_coupon;
    Question m_question;
};
