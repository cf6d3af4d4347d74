// The footprint window's Paste page around its list: the page's settings (section "Paste Page
// Settings"), opening on the footprint or device to show first, selection by number, OK and
// Cancel. Headless; the Qt view shows the list and forwards clicks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/StringTable.h"
#include "stencil/PitchRules.h"
#include "stencil/dialogs/PasteFootPrintList.h"
#include "stencil/dialogs/PasteShapePanel.h"

class CDevice;
class CFootPrintLibrary;
class CLayerTable;
class CStencilPartReportDlg;

// The "Set Paste Shape by Pitch" window the page's "Set By Pitch..." button opens, on the page's
// pitch rules, the working library and the shape set; true for OK. Installed by the composition
// root; none: the button does nothing.
class IPasteSetByPitchWindow {
public:
    virtual ~IPasteSetByPitchWindow() = default;
    virtual bool Run(PitchRuleList& rules, CFootPrintLibrary& library, STRID shapeSet) = 0;
};
void SetPasteSetByPitchWindow(IPasteSetByPitchWindow* window);

inline constexpr const char* kPastePageSection = "Paste Page Settings";

class CPastePage {
public:
    // The list over the window's working library; deviceUsed tells whether a part of the design
    // uses a device (show modes 1 and 2).
    CPastePage(CFootPrintLibrary& working, std::function<bool(const CDevice&)> deviceUsed);

    // Reads "Show", "No Shape Only", "Sort Column", "Sort Direction" and the column texts, takes
    // the widths from the list's client width and the library's current shape set, then fills
    // the list on the device (wins) or footprint of those numbers (-1: none), else its first row.
    void Open(int clientWidth, int footprint = -1, int device = -1);
    CPasteFootPrintList& List() { return m_list; }
    const CPasteFootPrintList& List() const { return m_list; }

    // Shown when found: the footprint's row; a device's row, or its footprint's while the Device
    // column is hidden or the footprint has no device rows. False when the number is not found.
    bool SelectFootPrintById(int number);
    bool SelectDeviceById(int number);

    // The edit shape and its parameter panel over the working shape set.
    CPasteShapePanel& Panel() { return m_panel; }
    // After the list's current row changed: the row's footprint or device shown on the panel, its
    // pins carrying a shape selected.
    void ShowCurrent();

    // "Set By Pitch...": enabled with a shape set; the pitch rules read from their file on first
    // use, then the window; on OK the list filled again. True for OK.
    bool SetByPitchEnabled() const;
    bool SetByPitch();
    const PitchRuleList& PitchRules() const { return m_rules; }
    bool PitchRulesLoaded() const { return m_rulesLoaded; }

    // "Report...": the modeless part report over the working library and set, made on first use;
    // its selection shows that footprint and device here (then reportShown). Closed by OK, Cancel,
    // Delete/Rename... and a shape-set load.
    bool ReportEnabled() const { return m_list.ReportEnabled(); }
    void OpenReport(CLayerTable* design);
    void CloseReport();
    CStencilPartReportDlg* Report() { return m_report.get(); }
    std::function<void()> reportShown;

    // OK: "Sort Column", "Sort Direction", "Show" and both column texts written; "No Shape Only"
    // is read only; the pitch rules written back to their file when they were read. Cancel
    // writes nothing.
    void Ok();
    void Cancel() { CloseReport(); }
    ~CPastePage();

private:
    CFootPrintLibrary& m_library;
    CPasteFootPrintList m_list;
    CPasteShapePanel m_panel;
    std::unique_ptr<CStencilPartReportDlg> m_report;
    PitchRuleList m_rules;
    bool m_rulesLoaded = false;
};
