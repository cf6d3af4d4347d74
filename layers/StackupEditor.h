// "Stackup Setup" without the toolkit: the tabs of the pages over the working copy, OK and
// Cancel giving way to an open cell edit first, Escape never closing it, the placement kept by
// OK only; and "Set Value", one stack-up value with its unit and tolerances.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "layers/SUEValue.h"
#include "layers/StackupEditorData.h"
#include "layers/StackupEditorPages.h"
#include "layers/BoardInfoPage.h"
#include "layers/ImpedancePage.h"
#include "layers/NotesPages.h"
#include "layers/StackupPage.h"

class CStackupEditorDlg : public CStackupEditorOwner {
public:
    static constexpr int kPageKinds = 6;
    static constexpr const char* kPlacementKey = "StackupEditorDialogPos";

    explicit CStackupEditorDlg(CStackupEditorData* data);
    CStackupEditorData& EditorData() override { return *m_data; }
    bool Initialising() const override { return m_initialising; }
    CStackupEditorStackupPropPage* StackupPropPage() override { return m_stackupPage.get(); }

    // Makes the pages (a page client size each); the kept placement, false when none reads.
    void OnInitDialog(int pageWidth, int pageHeight);
    bool SavedPlacement(int& left, int& top, int& width, int& height) const;

    CStackupEditorBasePropPage* GetPage(int kind) const;
    CStackupEditorBasePropPage* GetCurrentPage() const { return GetPage(m_current); }
    CStackupEditorStackupPropPage* StackupPage() const { return m_stackupPage.get(); }
    CStackupEditorImpedancePropPage* ImpedancePage() const { return m_impedancePage.get(); }
    CStackupEditorNotesPropPage* DesignerNotesPage() const { return m_designerPage.get(); }
    CStackupEditorNotesPropPage* CompliancePage() const { return m_compliancePage.get(); }
    CStackupEditorStandardNotesPropPage* StandardNotesPage() const { return m_standardPage.get(); }
    CStackupEditorBoardInfoPropPage* BoardInfoPage() const { return m_boardInfoPage.get(); }
    const std::vector<CSUEStackupData*>& GetStackupRows() const;
    // The tabs: the kinds of the pages there are, in kind order.
    std::vector<int> Tabs() const;
    std::string TabText(int kind) const;
    int CurrentPage() const { return m_current; }
    // A tab change: false when the page may not be left.
    bool SelectTab(int kind);
    void OnIdle();

    // OK: true when the editor closes (the placement is then kept and the design marked
    // modified); an open cell edit is committed instead.
    bool OnOK(int left, int top, int width, int height);
    // Cancel, the close box or Escape: true when the editor closes.
    bool OnCancel(bool escapeDown);
    // "Print Report...": the fabrication report of the working copy as edited so far, with the
    // stack-up page's drill spans; false without a stack-up page.
    bool OnPrintReport();

private:
    CStackupEditorData* m_data;
    bool m_initialising = false;
    int m_current = 0;
    std::unique_ptr<CStackupEditorStackupPropPage> m_stackupPage;
    std::unique_ptr<CStackupEditorImpedancePropPage> m_impedancePage;
    std::unique_ptr<CStackupEditorDesignerNotesPropPage> m_designerPage;
    std::unique_ptr<CStackupEditorCompliancePropPage> m_compliancePage;
    std::unique_ptr<CStackupEditorStandardNotesPropPage> m_standardPage;
    std::unique_ptr<CStackupEditorBoardInfoPropPage> m_boardInfoPage;
};

class CStackupEditorSetValueDlg {
public:
    // `ohms`: type 1 is named "Ohms"; `locked`: only the tolerances may change.
    CStackupEditorSetValueDlg(SUEValue& value, bool ohms, bool locked, std::string title);

    const std::string& Title() const { return m_title; }
    bool ValueLocked() const { return m_locked; }
    // The unit choices: the allowed types 0-6 with their names.
    const std::vector<std::pair<int, std::string>>& Units() const { return m_units; }
    int SelectedUnit() const { return m_selectedType; }

    std::string valueText;
    std::string plusText;
    std::string minusText;
    bool useTolerance = false;
    bool percentTolerance = false;
    // Whether the percent check and the tolerance edits take input.
    bool ToleranceEnabled() const { return useTolerance; }

    void OnUseTolerance();
    void OnPercent();
    void OnValueKillFocus();
    void OnPlusKillFocus();
    void OnMinusKillFocus();
    void OnUnitChange(int type);
    // OK: the caller's value takes unit, value and tolerances.
    void OnOK();
    const SUEValue& Working() const { return m_work; }

private:
    std::string AmountText(double amount) const;
    void RefillTolerances();

    bool m_ohms;
    bool m_locked;
    SUEValue& m_value;
    SUEValue m_work;
    std::string m_title;
    std::vector<std::pair<int, std::string>> m_units;
    int m_selectedType = 0;
};

// The editor as the program shows it.
class IStackupEditorWindow {
public:
    virtual ~IStackupEditorWindow();
    // True when it closed with OK (the model's OnOK then returned true).
    virtual bool ShowStackupEditor(CStackupEditorDlg& dialog) = 0;
    virtual bool ShowSetValue(CStackupEditorSetValueDlg& dialog) = 0;
};
void SetStackupEditorWindow(IStackupEditorWindow* window);
bool RunStackupEditorWindow(CStackupEditorDlg& dialog);
bool RunSetValue(CStackupEditorSetValueDlg& dialog);

// The fabrication report as the program prints it; without one nothing is printed.
class IStackupReportPrinter {
public:
    virtual ~IStackupReportPrinter();
    virtual void PrintStackupReport(CStackupEditorData& data, const DrillLanes& lanes) = 0;
};
void SetStackupReportPrinter(IStackupReportPrinter* printer);

// Setup > Stackup: the working copy built, edited and, after OK, committed.
void SetupStackup();
