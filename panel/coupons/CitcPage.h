// The CITC coupon's page: its edit fields with the rules each typed value must pass, the signal
// layer list (usage chooser, generate-pads toggle) and the four drill layer boxes. Every accepted
// change goes into the coupon at once and asks the host for a regeneration.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponPageHost.h"

class CCITCCoupon;
class CCouponDesign;

enum CitcField : int {
    kCitcFieldWidth,
    kCitcFieldHeight,
    kCitcFieldViaSize,
    kCitcFieldRows,
    kCitcFieldPitchY,
    kCitcFieldViaClearance,
    kCitcFieldColumns,
    kCitcFieldPitchX,
    kCitcFieldTabWidth,
    kCitcFieldTabHeight,
    kCitcFieldPadSize,
    kCitcFieldPadGrid,
    kCitcFieldConnectVia,
    kCitcFieldOuterTrace,
    kCitcFieldInnerTrace,
    kCitcFieldPlaneClearance,
    kCitcFieldPlaneWidth,
    kCitcFieldDrill0,
    kCitcFieldDrill1,
    kCitcFieldDrill2,
    kCitcFieldDrill3,
    kCitcFieldCount,
};

// "Generate Pads Settings" closed with OK: both values become the defaults, every "Signal" row
// takes the first and every "Plane" row the second; `redraw` runs for each row that changed.
// Returns how many changed.
int ApplyGeneratePadsSettings(std::vector<SCouponLayerInfo>& refs, bool signalPads, bool planePads,
                              const std::function<void(SCouponLayerInfo&)>& redraw);

// What a typed value did.
enum class PageEdit { Unchanged, Accepted, Refused };

// One entry of a drill layer box: item data -1 is "<Not Set>".
struct SPageLayerItem {
    std::string text;
    int layer = -1;
};

class CCitcPageModel {
public:
    CCitcPageModel(CCouponDesign& design, CCITCCoupon& coupon, ICouponPageHost& host);

    // Field texts from the coupon (lengths as coordinates, counts as integers).
    void Load();
    const std::string& Text(int field) const { return m_texts[static_cast<size_t>(field)]; }
    // The field lost focus with this text. A refused value leaves the last accepted text.
    PageEdit CommitField(int field, const std::string& text);
    // "Clip to Border" and "Square": stored and regenerated at each click.
    void SetClipToBorder(bool on);
    void SetSquare(bool on);
    // Label 3921: "Clearance:" while clipping, else "Width:"; the edit beside it shows that value.
    const char* PlaneLabel() const;
    int PlaneField() const;

    // "<Not Set>" then every NC layer of the coupon design as "L%d:%s".
    const std::vector<SPageLayerItem>& DrillItems() const { return m_drillItems; }
    // The box's selected index; a new choice reaches the coupon at the next accepted field change.
    int DrillSelection(int span) const { return m_drillSel[span]; }
    void SelectDrill(int span, int index);

    // The list: "Layer", "Usage", "Generate Pads".
    int RowCount() const;
    std::string CellText(int row, int column) const;
    // Column 1 clicked: the entries to offer ("Inner Plane Connect", "Signal", "Plane") and the
    // one selected; empty when refused (the warning appears at every third refusal).
    std::vector<int> UsageChoices(int row, int* selected = nullptr);
    // The in-place list closed with a usage; false when nothing changed.
    bool ChooseUsage(int row, int usage);
    // Column 2 clicked: only rows of a valid layer with a plain usage toggle.
    bool ToggleGeneratePads(int row);
    // The "Generate Pads Settings" dialog ended with OK.
    int ApplyGeneratePads(bool signalPads, bool planePads);

    // Tests start from a known count: the refusals are counted for the run, over every CITC page.
    static void ResetRefusalCounts();

private:
    int* Value(int field);
    void Save();
    void Regenerate();

    CCouponDesign& m_design;
    CCITCCoupon& m_coupon;
    ICouponPageHost& m_host;
    std::vector<std::string> m_texts;
    std::vector<SPageLayerItem> m_drillItems;
    int m_drillSel[4] = {0, 0, 0, 0};
};
