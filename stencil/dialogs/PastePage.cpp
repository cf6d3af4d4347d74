/*
 * Ties the footprint list, the shape panel and the part report to one library and carries the
 * page's state between them and the settings. Open restores that state and picks the starting row;
 * Ok commits the shape set and writes the state back. Changes in the panel return through
 * callbacks that refresh list and report, while selections made here reach the panel through
 * ShowCurrent. Shape edits stay with the panel until CommitWorkingSet, which therefore runs before
 * the pitch window and on Ok.
 */
#include "stencil/dialogs/PastePage.h"

#include <utility>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/Port.h"
#include "core/StringTable.h"
#include "platform/Settings.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/report/StencilPartReport.h"

namespace {

class CNoPasteSetByPitchWindow final : public IPasteSetByPitchWindow {
public:
    bool Run(PitchRuleList&, CFootPrintLibrary&, STRID) override { return false; }
};

constinit TPort<IPasteSetByPitchWindow, CNoPasteSetByPitchWindow> setByPitchPort;

}  // namespace

void SetPasteSetByPitchWindow(IPasteSetByPitchWindow* window) { setByPitchPort.Install(window); }

CPastePage::CPastePage(CFootPrintLibrary& working, std::function<bool(const CDevice&)> deviceUsed)
    : m_library(working), m_list(working), m_panel(working)
{
    m_list.SetDeviceUsage(std::move(deviceUsed));
    // The panel's callbacks capture this, so the page must keep its address while the panel can
    // call them; m_report is tested because the report exists only between OpenReport and
    // CloseReport.
    m_panel.reportOutOfDate = [this] {
        if (m_report)
            m_report->MarkOutOfDate();
    };
    m_panel.closeReport = [this] { CloseReport(); };
    m_panel.setChanged = [this] {
        if (m_report)
            m_report->SetShapeSet(m_panel.WorkingSetName());
        // Name and flags come before Fill: filters, sort and Pins cells read the set, and the
        // flags may return the show mode to 0.
        m_list.SetShapeSet(m_panel.WorkingSetName());
        m_list.UpdateUsageFlags();
        m_list.Fill(m_list.CurrentFootPrint(), m_list.CurrentDevice());
        ShowCurrent();
    };
}

void CPastePage::Open(int clientWidth, int footprint, int device)
{
    CSettingsFile& s = AppSettings();
    const int show = s.GetInt(kPastePageSection, "Show", 0);
    // A stored mode outside 0 to 2, say 7, becomes 0, all footprints.
    m_list.SetShowMode(show >= 0 && show <= 2 ? show : 0);
    m_list.SetWithoutShapes(s.GetInt(kPastePageSection, "No Shape Only", 0) != 0);
    // The fallback is the run's present sort, so a missing key leaves it unchanged.
    const int column = s.GetInt(kPastePageSection, "Sort Column", CPasteFootPrintList::SortColumn());
    const int direction =
        s.GetInt(kPastePageSection, "Sort Direction", CPasteFootPrintList::SortDescending() ? 1 : 0);
    CPasteFootPrintList::SetSort(column, direction != 0);
    // Comes before ReadColumnInfo, which keeps these widths where a stored word is unreadable.
    m_list.SetClientWidth(clientWidth);
    m_list.UpdateUsageFlags();
    m_list.ReadColumnStatus(s.GetString(kPastePageSection, "Paste FP Col Status", ""));
    m_list.ReadColumnInfo(s.GetString(kPastePageSection, "Paste FP Col Info", ""));
    const CStencilShapeSet* set = CurrentShapeSet(m_library);
    m_list.SetShapeSet(set ? StringId(set->name) : 0);
    m_panel.SetInitialising(true);
    m_panel.SetWorkingSet(m_list.ShapeSet());
    m_list.Fill();
    // The device wins and -1 means none: with device 12 deleted and footprint 5 given, the first
    // call fails and footprint 5 is selected. If neither is found, the row from Fill stays.
    if (!(device != -1 && SelectDeviceById(device)) && footprint != -1)
        SelectFootPrintById(footprint);
    m_panel.SetInitialising(false);
    ShowCurrent();
}

void CPastePage::ShowCurrent() { m_panel.ShowFootPrint(m_list.CurrentFootPrint(), m_list.CurrentDevice()); }

bool CPastePage::SelectFootPrintById(int number)
{
    CFootPrint* fp = m_library.FindFootPrintById(number);
    if (fp == nullptr)
        return false;
    m_list.Fill(fp);
    ShowCurrent();
    return true;
}

bool CPastePage::SelectDeviceById(int number)
{
    CDevice* device = m_library.FindDeviceById(number);
    // Refused before Fill, so a failed lookup leaves rows and selection untouched.
    if (device == nullptr || device->deleted || device->footprint == nullptr || device->footprint->deleted)
        return false;
    m_list.Fill(nullptr, device);
    ShowCurrent();
    return true;
}

bool CPastePage::SetByPitchEnabled() const { return !m_library.shapeSets.empty(); }

bool CPastePage::SetByPitch()
{
    if (!SetByPitchEnabled() || !setByPitchPort.IsInstalled())
        return false;
    // Read once per page, so later runs keep the rules edited in earlier ones.
    if (!m_rulesLoaded) {
        // A missing or unreadable file leaves the list empty; the reader says why.
        if (m_rules.empty())
            ReadPitchRules(m_rules);
        m_rulesLoaded = true;
    }
    // The window works on the library's sets: the page's changes go there first and come back
    // from there after.
    m_panel.CommitWorkingSet();
    // On false the commit above still stands; only the refresh is skipped.
    if (!setByPitchPort.Get().Run(m_rules, m_library, m_list.ShapeSet()))
        return false;
    m_panel.SetWorkingSet(m_panel.WorkingSetName());
    m_list.Fill(m_list.CurrentFootPrint(), m_list.CurrentDevice());
    m_panel.RebuildShapeChooser();
    ShowCurrent();
    return true;
}

// The report's callbacks capture this, so it must not outlive the page.
CPastePage::~CPastePage() { CloseReport(); }

void CPastePage::OpenReport(CLayerTable* design)
{
    if (!ReportEnabled())
        return;
    // An existing report is reused and keeps the design it was built with.
    if (!m_report) {
        m_report = std::make_unique<CStencilPartReportDlg>(m_library, design, m_panel.WorkingSetName());
        m_report->showInLibrary = [this](int footprint, int device) {
            if (!(device != -1 && SelectDeviceById(device)))
                SelectFootPrintById(footprint);
            if (reportShown)
                reportShown();
        };
        m_report->libraryCurrent = [this] {
            const CFootPrint* fp = m_list.CurrentFootPrint();
            const CDevice* device = m_list.CurrentDevice();
            return std::make_pair(fp ? fp->number : -1, device ? device->number : -1);
        };
    }
    RunStencilPartReport(*m_report, false);
}

void CPastePage::CloseReport()
{
    if (!m_report)
        return;
    // Needs the live dialog, hence before reset.
    CloseStencilPartReport(*m_report);
    m_report.reset();
}

void CPastePage::Ok()
{
    CloseReport();
    m_panel.CommitWorkingSet();
    // Without this test, rules never read would overwrite the stored ones.
    if (m_rulesLoaded)
        WritePitchRules(m_rules);
    CSettingsFile& s = AppSettings();
    s.PutInt(kPastePageSection, "Sort Column", CPasteFootPrintList::SortColumn());
    s.PutInt(kPastePageSection, "Sort Direction", CPasteFootPrintList::SortDescending() ? 1 : 0);
    s.PutInt(kPastePageSection, "Show", m_list.ShowMode());
    s.PutString(kPastePageSection, "Paste FP Col Status", m_list.ColumnStatusText());
    s.PutString(kPastePageSection, "Paste FP Col Info", m_list.ColumnInfoText());
}
