/*
 * Runs the stack-up editor and the value dialog as plain models, with the real windows and the
 * report printer plugged in through ports. SetupStackup builds a working copy, lets the dialog's
 * pages edit it, and commits it to the design after OK; leaving earlier drops the copy. The editor
 * asks its current page before a tab change, OK or Cancel, so that an open cell edit is settled
 * first. The value dialog edits a private copy and writes to the caller's value in OnOK alone.
 */
#include "layers/StackupEditor.h"

#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "layers/Stackup.h"
#include "layers/StackupFiles.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Stands in until a window is installed: both dialogs then end as Cancel, so SetupStackup commits
// nothing.
class CNullStackupEditorWindow final : public IStackupEditorWindow {
public:
    bool ShowStackupEditor(CStackupEditorDlg&) override { return false; }
    bool ShowSetValue(CStackupEditorSetValueDlg&) override { return false; }
};

// constinit makes the port ready before dynamic initialisation starts, so it can be used from
// other static constructors.
constinit TPort<IStackupEditorWindow, CNullStackupEditorWindow> stackupEditorPort;

class CNullStackupReportPrinter final : public IStackupReportPrinter {
public:
    void PrintStackupReport(CStackupEditorData&, const DrillLanes&) override {}
};

constinit TPort<IStackupReportPrinter, CNullStackupReportPrinter> stackupReportPort;

// Bounds a saved coordinate or size on both sides, which also keeps the later casts to int in
// range.
constexpr long long kMaxEditorPlace = 100000;

bool EditorPlaceNumber(const std::string& text, long long& out)
{
    return ParseInteger(text, out) && out >= -kMaxEditorPlace && out <= kMaxEditorPlace;
}

// Gives GetStackupRows something to return by reference while there is no stack-up page.
const std::vector<CSUEStackupData*> kNoStackupRows;

}  // namespace

IStackupEditorWindow::~IStackupEditorWindow() = default;

void SetStackupEditorWindow(IStackupEditorWindow* window) { stackupEditorPort.Install(window); }

IStackupReportPrinter::~IStackupReportPrinter() = default;

void SetStackupReportPrinter(IStackupReportPrinter* printer) { stackupReportPort.Install(printer); }

bool CStackupEditorDlg::OnPrintReport()
{
    CStackupEditorStackupPropPage* page = m_stackupPage.get();
    if (!page)
        return false;
    stackupReportPort.Get().PrintStackupReport(*m_data, page->Lanes());
    return true;
}

bool RunStackupEditorWindow(CStackupEditorDlg& dialog) { return stackupEditorPort.Get().ShowStackupEditor(dialog); }

bool RunSetValue(CStackupEditorSetValueDlg& dialog) { return stackupEditorPort.Get().ShowSetValue(dialog); }

// The working copy is borrowed, not owned, and must outlive the dialog.
CStackupEditorDlg::CStackupEditorDlg(CStackupEditorData* data) : m_data(data) {}

void CStackupEditorDlg::OnInitDialog(int pageWidth, int pageHeight)
{
    // Pages can ask the owner through Initialising() whether they are still being built. The
    // stack-up page is stored first, so StackupPropPage() already answers while the later pages
    // are made.
    m_initialising = true;
    m_stackupPage = std::make_unique<CStackupEditorStackupPropPage>(*this);
    m_stackupPage->OnInitDialog(pageWidth, pageHeight);
    m_impedancePage = std::make_unique<CStackupEditorImpedancePropPage>(*this);
    m_impedancePage->OnInitDialog(pageWidth, pageHeight);
    m_designerPage = std::make_unique<CStackupEditorDesignerNotesPropPage>(*this);
    m_designerPage->OnInitDialog(pageWidth, pageHeight);
    m_standardPage = std::make_unique<CStackupEditorStandardNotesPropPage>(*this);
    m_standardPage->OnInitDialog(pageWidth, pageHeight);
    m_boardInfoPage = std::make_unique<CStackupEditorBoardInfoPropPage>(*this);
    m_boardInfoPage->OnInitDialog();
    m_compliancePage = std::make_unique<CStackupEditorCompliancePropPage>(*this);
    m_compliancePage->OnInitDialog(pageWidth, pageHeight);
    m_current = 0;
    m_initialising = false;
}

bool CStackupEditorDlg::SavedPlacement(int& left, int& top, int& width, int& height) const
{
    const std::string place = AppSettings().GetString("Settings", kPlacementKey);
    if (place.empty())
        return false;
    // Reads "10 20 800 600" as left, top, width, height. With fewer than four numbers, start
    // becomes npos after the last one and the next search fails. The output arguments stay
    // untouched until the whole text has passed.
    long long v[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        start = place.find_first_not_of(' ', start);
        if (start == std::string::npos)
            return false;
        std::size_t end = place.find(' ', start);
        if (!EditorPlaceNumber(place.substr(start, end == std::string::npos ? std::string::npos : end - start), v[i]))
            return false;
        start = end;
    }
    // Left and top may be negative, a size may not be zero or less.
    if (v[2] <= 0 || v[3] <= 0)
        return false;
    left = static_cast<int>(v[0]);
    top = static_cast<int>(v[1]);
    width = static_cast<int>(v[2]);
    height = static_cast<int>(v[3]);
    return true;
}

CStackupEditorBasePropPage* CStackupEditorDlg::GetPage(int kind) const
{
    switch (kind) {
    case CStackupEditorBasePropPage::kStackupPage:
        return m_stackupPage.get();
    case CStackupEditorBasePropPage::kImpedancePage:
        return m_impedancePage.get();
    case CStackupEditorBasePropPage::kDesignerNotesPage:
        return m_designerPage.get();
    case CStackupEditorBasePropPage::kStandardNotesPage:
        return m_standardPage.get();
    case CStackupEditorBasePropPage::kBoardInfoPage:
        return m_boardInfoPage.get();
    case CStackupEditorBasePropPage::kCompliancePage:
        return m_compliancePage.get();
    default:
        return nullptr;
    }
}

const std::vector<CSUEStackupData*>& CStackupEditorDlg::GetStackupRows() const
{
    return m_stackupPage ? m_stackupPage->StackupRows() : kNoStackupRows;
}

std::vector<int> CStackupEditorDlg::Tabs() const
{
    std::vector<int> tabs;
    for (int kind = 0; kind < kPageKinds; ++kind)
        if (GetPage(kind))
            tabs.push_back(kind);
    return tabs;
}

std::string CStackupEditorDlg::TabText(int kind) const
{
    const CStackupEditorBasePropPage* page = GetPage(kind);
    return page ? page->GetPageTitle() : "";
}

bool CStackupEditorDlg::SelectTab(int kind)
{
    CStackupEditorBasePropPage* current = GetCurrentPage();
    // The kind is checked first, so the current page is not asked to leave for a tab that does not
    // exist.
    if (!GetPage(kind) || (current && !current->CanLeavePage()))
        return false;
    m_current = kind;
    return true;
}

void CStackupEditorDlg::OnIdle()
{
    if (CStackupEditorBasePropPage* page = GetCurrentPage())
        page->OnEditorIdle();
}

bool CStackupEditorDlg::OnOK(int left, int top, int width, int height)
{
    CStackupEditorBasePropPage* current = GetCurrentPage();
    // When CommitCellEdit reports an open edit, this OK ends just that edit and the editor stays
    // open; a second OK goes on to the pages.
    if (current && current->List() && current->List()->CommitCellEdit())
        return false;
    // Pages commit in kind order and the first refusal keeps the editor open. The placement and
    // the modified mark come after the loop, so a refused OK leaves both alone.
    for (int kind = 0; kind < kPageKinds; ++kind)
        if (CStackupEditorBasePropPage* page = GetPage(kind); page && !page->CommitPage())
            return false;
    char place[64];
    std::snprintf(place, sizeof place, "%d %d %d %d", left, top, width, height);
    AppSettings().PutString("Settings", kPlacementKey, place);
    ClearPrompt();
    GetDesignEnv().Modified = 1;
    return true;
}

bool CStackupEditorDlg::OnCancel(bool escapeDown)
{
    CStackupEditorBasePropPage* current = GetCurrentPage();
    if (current && current->List()) {
        // An open cell edit takes the Cancel first, then an open choice list; the editor itself
        // closes on a later one.
        if (current->List()->CancelCellEdit())
            return false;
        // Escape inside a choice list ends only the pick.
        if (current->List()->OnEscape())
            return false;
    }
    if (escapeDown)
        return false;
    ClearPrompt();
    return true;
}

CStackupEditorSetValueDlg::CStackupEditorSetValueDlg(SUEValue& value, bool ohms, bool locked, std::string title)
    : m_ohms(ohms), m_locked(locked), m_value(value), m_work(value), m_title(std::move(title))
{
    valueText = m_work.ValueText();
    plusText = AmountText(m_work.TolPlus());
    minusText = AmountText(m_work.TolMinus());
    useTolerance = m_work.HasTolerance();
    percentTolerance = m_work.HasTolerance() && m_work.IsPercent();
    for (int type = 0; type < kSueTypeCount; ++type) {
        if (!m_work.IsAllowed(type))
            continue;
        // A throwaway value that allows just this type, made to get the unit's name.
        SUEValue named({type}, false);
        m_units.emplace_back(type, named.UnitName(m_ohms));
    }
    m_selectedType = m_work.IsAllowed(m_work.Type()) || m_units.empty() ? m_work.Type() : m_units.front().first;
    // The tolerance update, then the percent update, as the window opens.
    if (useTolerance) {
        m_work.SetHasTolerance(true);
        RefillTolerances();
    } else {
        m_work.SetHasTolerance(false);
        plusText.clear();
        minusText.clear();
    }
    m_work.SetPercent(percentTolerance);
    RefillTolerances();
    valueText = m_work.ValueText();
}

// A percentage is shown with two decimals, 10 as "10.00"; an absolute amount is formatted in the
// working value's own unit.
std::string CStackupEditorSetValueDlg::AmountText(double amount) const
{
    if (m_work.IsPercent()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%0.2f", amount);
        return buf;
    }
    return m_work.FormatNumber(amount, m_work.Type());
}

void CStackupEditorSetValueDlg::RefillTolerances()
{
    plusText = AmountText(m_work.TolPlus());
    minusText = AmountText(m_work.TolMinus());
}

void CStackupEditorSetValueDlg::OnUseTolerance()
{
    m_work.SetHasTolerance(useTolerance);
    if (useTolerance) {
        RefillTolerances();
    } else {
        plusText.clear();
        minusText.clear();
    }
}

void CStackupEditorSetValueDlg::OnPercent()
{
    // The flag must change before the refill, because AmountText picks its format from it.
    m_work.SetPercent(percentTolerance);
    RefillTolerances();
    valueText = m_work.ValueText();
}

void CStackupEditorSetValueDlg::OnValueKillFocus()
{
    if (m_locked)
        return;
    // The text goes through the working value and back, so the field shows what was really taken
    // from the typing.
    m_work.SetValueFromText(valueText, m_work.Type());
    valueText = m_work.ValueText();
}

void CStackupEditorSetValueDlg::OnPlusKillFocus()
{
    m_work.SetTolPlusFromText(plusText);
    plusText = AmountText(m_work.TolPlus());
}

void CStackupEditorSetValueDlg::OnMinusKillFocus()
{
    m_work.SetTolMinusFromText(minusText);
    minusText = AmountText(m_work.TolMinus());
}

void CStackupEditorSetValueDlg::OnUnitChange(int type)
{
    // A locked value, the unit already in use and a unit the value does not allow are ignored.
    if (m_locked || type == m_work.Type() || !m_work.IsAllowed(type))
        return;
    m_selectedType = type;
    m_work.SetType(type);
    valueText = m_work.ValueText();
    if (useTolerance)
        RefillTolerances();
}

void CStackupEditorSetValueDlg::OnOK()
{
    // The type is set before the value text and the percent flag before the tolerance texts,
    // because those texts were written for that unit and that flag. Without tolerances the amounts
    // are not written.
    m_value.SetType(m_selectedType);
    m_value.SetValueFromText(valueText, m_selectedType);
    m_value.SetHasTolerance(useTolerance);
    if (!useTolerance)
        return;
    m_value.SetPercent(percentTolerance);
    m_value.SetTolPlusFromText(plusText);
    m_value.SetTolMinusFromText(minusText);
}

void SetupStackup()
{
    if (!DesignStackup()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Stackup is not defined therefore it cannot be edited.");
        return;
    }
    LoadValueFormat(-1, 0, true);
    // Declared before the dialog and so destroyed after it, since the dialog and its pages work on
    // this object.
    auto data = std::make_unique<CStackupEditorData>();
    // Names typed here go into the working copy; they are saved in Commit, so a later Cancel drops
    // them.
    if (!data->AskReqSetNames())
        return;
    data->Load();
    CStackupEditorDlg dialog(data.get());
    if (!RunStackupEditorWindow(dialog))
        return;
    SetBusy(true, false);
    ShowPrompt("Updating stackup...");
    data->Commit();
    ClearPrompt();
    SetBusy(false, false);
}
