// The page of an impedance coupon in the Coupon Setup window: one list row per element slot
// (upper band, lower band of each signal layer), where each slot's transmission type, structure,
// values, corner style, labels and visibility are set and an empty slot is filled from an
// impedance definition. Changes reach the element at once and redraw it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel/coupons/CouponPage.h"

class CCouponImpedanceDefs;
class CCouponTextSettingsDlg;
class CImpDefSelectionDlg;
class CZCoupon;
class CZCouponBaseElement;
class CZCouponPage;

// Column numbers of the page's list.
enum ZPageColumn : int {
    kZColLayer = 0,
    kZColTransmission = 1,
    kZColStructure = 2,
    kZColImpedance = 3,
    kZColTopRef = 4,
    kZColBottomRef = 5,
    kZColPartner = 6,
    kZColLineWidth = 7,
    kZColSpacing = 8,
    kZColRadius = 9,
    kZColVisible = 10,
    kZColDefinition = 11,
    kZColLabels = 12,
    kZColumnCount = 13,
};

struct SZRowColour {
    int r = 0, g = 0, b = 0;
    bool operator==(const SZRowColour&) const = default;
};

// "Inches", "Mils", "CM", "MM", "Microns" for the length units 2-6; "" otherwise.
const char* ZPageUnitName(int unit);

class CZCouponPageList final : public CCouponList {
public:
    CZCouponPageList(CLayerTable& design, CZCouponPage& page);
    bool SetCheck(int, bool) override { return false; }
    int GetStretchColumn() const override { return kZColLabels; }
    void OnRowSelected(int row) override;
    std::string GetCellText(int row, int column) override;
    void OnCellClick(int row, int column) override;
    void CommitEdit(const std::string& text) override;
    void OnChoiceEnded() override;
    // The "Line Width" head: the length units; the "Diff Pair" head: centre or edge, then units;
    // "Visible": "All On" / "All Off"; "SilkScreen Labels": Text Settings.
    bool OnHeaderClick(int column, CPoint at) override;

private:
    CZCouponPage& m_page;
};

class CZCouponPage final : public CCouponPage {
public:
    CZCouponPage(ICouponWindow& window, CZCoupon& coupon);

    CCoupon* GetCoupon() override;
    std::string GetTitle() override;
    void RegenerateCoupon() override;
    void ClearCoupon() override;
    void Activate() override;
    void UpdateRow(int row) override;

    // The row's element (null outside the slots).
    CZCouponBaseElement* Element(int row) const;
    CZCoupon& Coupon() const { return m_coupon; }
    CZCouponPageList& PageList() const;

    // Header texts of the two length columns, from the page's unit and the centre setting.
    std::string LineWidthTitle() const;
    std::string SpacingTitle() const;
    int LengthUnit() const { return m_unit; }
    // The unit menu: another unit shows every length in it (the lengths stay); false unchanged.
    bool SetLengthUnit(int unit);
    // "Center to Center" / "Edge to Edge": false unchanged; else the head and the spacings are
    // shown again and the edge-coupled pairs redraw their traces.
    bool SetCentreToCentre(bool on);
    // The menu entries of the "Diff Pair" head (withCentre) or the "Line Width" head, and the one
    // checked ones; ChooseMenuEntry applies a chosen text.
    std::vector<std::string> LengthMenu(bool withCentre) const;
    bool ChooseMenuEntry(const std::string& entry);

    // The transmission type chooser's entries for a row (empty: no list opens).
    std::vector<std::string> TransmissionEntries(int row) const;
    // Applies a chosen transmission name ("<Remove>" empties the slot); false when unchanged.
    bool ApplyTransmission(int row, const std::string& name);
    // The structure names the row's element can take (empty: no list opens).
    std::vector<std::string> StructureEntries(int row) const;
    bool ApplyStructure(int row, const std::string& name);
    // The top (or bottom) reference chooser's entries and the one to select (empty: no list).
    std::vector<std::string> ReferenceEntries(int row, bool top, std::string* selected = nullptr) const;
    bool ApplyReference(int row, bool top, const std::string& name);
    // The partner chooser of a broadside pair (fewer than 2 entries: no list).
    std::vector<std::string> PartnerEntries(int row, std::string* selected = nullptr) const;
    bool ApplyPartner(int row, const std::string& name);
    // Column 3: "Set Impedance Value" on a copy of the element's impedance; false unchanged.
    bool EditImpedance(int row);
    // Column 9 and 10 actions.
    void ToggleRadiusCorners(int row);
    void ToggleVisible(int row);
    // The show state of a signal layer's pair of rows: both elements, and the layers they use.
    void SetPairVisible(int row, bool on);
    // "All On" / "All Off" of the "Visible" head.
    void SetAllVisible(bool on);
    // Column 11 on an empty slot: the selection dialog over the window's definitions of the kinds
    // the slot can take; false when nothing changed.
    bool FillFromDefinition(int row);

    // Row colours: even rows light grey, odd rows darker. In the transmission column the rows that
    // serve the selected row's element are marked: its reference planes green, its broadside
    // partner cyan, paler while the list does not have the focus. False: no mark.
    static SZRowColour RowBackground(int row);
    bool TransmissionMark(int row, bool listHasFocus, SZRowColour& colour) const;
    // The "SilkScreen Labels" head's Text Settings: on OK every element draws its labels again.
    bool EditTextSettings();

    // Asks the selection dialog (the Qt page shows it; tests answer it). Null: Cancel.
    std::function<bool(CImpDefSelectionDlg&)> chooseDefinition;
    // Shows "Text Settings"; null: Cancel.
    std::function<bool(CCouponTextSettingsDlg&)> showTextSettings;
    // The window's impedance definitions (null: none offered).
    CCouponImpedanceDefs* definitions = nullptr;

private:
    // Shows or hides the element's signal layer and the layers it uses.
    void ApplyVisibility(CZCouponBaseElement* e, bool on);
    // The pair's trace element: the upper one when both are.
    CZCouponBaseElement* PairTrace(int row) const;

    CZCoupon& m_coupon;
    int m_unit;
};

// The factory row of the impedance type.
std::unique_ptr<CCouponPage> CreateZCouponPage(ICouponWindow& window, CCoupon& coupon);
