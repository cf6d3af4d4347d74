// "Set Paste Shape by Pitch" as a model: footprints whose pads stand in straight rows or columns
// at one pitch get a proposed paste width from the pitch rule of the chosen stencil thickness,
// narrowed until the opening keeps the rule's largest area reduction; the ticked proposals become
// "SBP <width> Mils Width" stencil shapes of the paste page's shape set, assigned to the pins.
// The rules of the chosen thickness are edited in the same dialog. The view in app/ only shows it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "stencil/PitchRules.h"
#include "stencil/report/PitchTable.h"

class CAperture;
class CDevice;
class CFootPrint;
class CFootPrintLibrary;

// One side of a footprint's pins: the top and bottom rows line up along x, the columns along y.
struct CSBPSide {
    int dcode = -1;  // shared by every pin of the side; -1 while empty
    bool row = false;
    int line = 0;  // y of a row, x of a column
    int padWidth = -1;  // along the pitch direction
    int padLength = -1;
    std::vector<int> pins;
};

// A footprint with one of its devices and its proposal.
struct CSBPData {
    enum Side { kTop, kBottom, kLeft, kRight };
    CFootPrint* footprint = nullptr;
    CDevice* device = nullptr;
    int rule = -1;  // number of the chosen rule of the working list, -1 none
    STRID shapeSet = 0;
    std::string displayName;
    int thickness = 0;
    int oddPin = -1;
    int pitch = -1;
    int width = -1;
    int length = -1;
    int pasteWidth = -1;
    double reduction = -1;
    bool qualified = false;
    bool shapeAssigned = false;
    bool ticked = true;
    std::array<CSBPSide, 4> sides;
};

// The pins of the footprint sorted into sides and checked for one pitch and one pad width; true
// when the footprint qualifies.
bool AnalyseSbpSides(CSBPData& data, int tolerance);
// The rule of the thickness nearest the record's pitch (less than the tolerance off; the earlier on
// a tie), then its paste width. True when the record changed (another rule, or a rule's width).
bool ChooseSbpRule(CSBPData& data, const PitchRuleList& rules, int thickness, int tolerance);
// The paste width and reduction for a rule (none: -1 both).
void ComputeSbpPasteWidth(CSBPData& data, const CPitchRule* rule);
// "SBP 10 Mils Width", "SBP 7.5 Mils Width".
std::string SbpShapeBaseName(int pasteWidth);

// Dialog 5558.
class CPasteSetByPitchDlg {
public:
    static constexpr int kTemplate = 5558;
    static constexpr int kProposals = 3382;
    static constexpr int kAddRule = 3383;
    static constexpr int kDeleteRule = 3384;
    static constexpr int kThickness = 3436;
    static constexpr int kShowAll = 3370;
    static constexpr int kTolerance = 3439;
    static constexpr int kSelectAll = 3385;
    static constexpr const char* kSection = "Paste Set By Pitch";
    static constexpr int kColumnCount = 10;
    static constexpr std::array<const char*, kColumnCount> kTitles = {
        "Footprint (Device)", "Pin Count", "Shape", "Pitch", "Width", "Length", "Paste Width", "Rule Number",
        "Reduction", "Shape Assigned"};
    static constexpr std::array<int, kColumnCount> kShares = {15, 8, 8, 8, 8, 8, 10, 10, 8, 14};
    // Colours as stored: 0x00BBGGRR.
    struct Colours {
        int Primary = 0;
        int Secondary = 9474192;
        int Warning = 20735;
        int Error = 255;
    };

    CPasteSetByPitchDlg(PitchRuleList& owner, CFootPrintLibrary& library, STRID shapeSet);
    ~CPasteSetByPitchDlg();

    // Settings read, the thickness list, the rule list of the chosen thickness, the records made
    // and the proposals listed with their ticks reset.
    void OnInitDialog(int ruleListClientWidth, int proposalClientWidth);
    const std::optional<PitchTablePlace>& StoredPlace() const { return m_storedPlace; }

    CPastePitchListCtrl& Rules() { return m_rules; }
    const PitchRuleList& WorkingCopy() const { return m_working; }
    const std::vector<std::unique_ptr<CSBPData>>& Records() const { return m_records; }

    // The thickness list: distinct rule thicknesses ascending; the chosen one's index (-1 none).
    const std::vector<int>& Thicknesses() const { return m_thicknesses; }
    int ChosenThickness() const { return m_thickness; }
    void ChooseThickness(int thickness);
    int Tolerance() const { return m_tolerance; }
    // "Tolerance:" left with a text in display units.
    void SetToleranceText(const std::string& text);
    std::string ToleranceText() const;
    bool ShowAll() const { return m_showAll; }
    void SetShowAll(bool on);
    const std::string& SelectAllCaption() const { return m_selectAllCaption; }
    void OnSelectAll();
    void OnAddRule();
    void OnDeleteRule();
    // The rule list's change notification.
    void OnRuleChanged();

    // The listed proposals.
    int RowCount() const { return int(m_listed.size()); }
    CSBPData& Row(int row) const { return *m_listed[std::size_t(row)]; }
    std::string CellText(int row, int column) const;
    // The row's text colour (0x00BBGGRR).
    int RowColour(int row) const;
    // A click on a row: its tick toggled; when the row is among several selected ones, all of them
    // take the new state. With Shift the click only selects.
    void ClickRow(int row, const std::vector<int>& selected, bool shift);
    void SortBy(int column);
    const std::array<int, kColumnCount>& ColumnWidths() const { return m_widths; }
    void SetColumnWidth(int column, int width);
    const Colours& TextColours() const { return m_colours; }

    // OK: an open rule edit committed (stays); the invalid/duplicate questions (Cancel stays); the
    // owner's rules take the copy (the rule file is not written here); the settings stored; every
    // listed, ticked proposal with a rule applied. True when the dialog ends.
    bool OnOK(const PitchTablePlace& place);
    bool OnCancel();

private:
    void FillThicknesses();
    void Recompute(bool resetTicks, bool force);
    void FillList(bool resetTicks);
    void Sort();
    void Apply(CSBPData& data);

    PitchRuleList& m_owner;
    CFootPrintLibrary& m_library;
    STRID m_shapeSet;
    PitchRuleList m_working;
    CPastePitchListCtrl m_rules;
    std::vector<std::unique_ptr<CSBPData>> m_records;
    std::vector<CSBPData*> m_listed;
    std::vector<int> m_thicknesses;
    int m_thickness = 0;
    int m_tolerance = 2540;
    bool m_showAll = true;
    Colours m_colours;
    std::string m_selectAllCaption = "Select All";
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    std::array<int, kColumnCount> m_widths{};
    std::optional<PitchTablePlace> m_storedPlace;
};
