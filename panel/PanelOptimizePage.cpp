/*
 * Edits the optimiser parameters and image flags of the working panel data and runs the optimiser
 * over its images. OnInitDialog points m_parms into that data, so an accepted value lands there
 * directly and the page keeps no copy to write back. The image rows are a snapshot with raw
 * pointers to the images, filled again when the page is shown. The result rows point at results
 * held by m_optimizer, so the optimizer has to live as long as the rows do. Optimize replaces both
 * and applies the first result; ApplyResult can then apply another.
 */
#include "panel/PanelOptimizePage.h"

#include <cstdio>

#include "appsvc/AbortCheck.h"
#include "appsvc/Messages.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/Units.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PanelSetupWindows.h"
#include "panel/optimize/PanelOptimizer.h"
#include "platform/UiPort.h"

namespace {

std::string Number(int n)
{
    char b[16];
    std::snprintf(b, sizeof b, "%d", n);
    return b;
}

std::string Percent(int n) { return Number(n) + "%"; }

void OptimizeWarning(const char* text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

}  // namespace

CPanelOptimizePage::CPanelOptimizePage() = default;

void CPanelOptimizePage::OnInitDialog()
{
    // Stays null without working data; the methods that use the parameters test for that.
    m_parms = Working() ? &Working()->optParms : nullptr;
    // Parameters already marked as set are kept, so opening the page again does not overwrite
    // them.
    if (m_parms && !m_parms->set)
        m_parms->InitFromImages(Working()->Images());
    UpdatePage();
}

CPanelOptimizePage::~CPanelOptimizePage()
{
    if (m_optimizer)
        m_optimizer->Clear();
}

void CPanelOptimizePage::UpdatePage() { UpdateControls(); }

void CPanelOptimizePage::OnShowPage(bool shown)
{
    CTabDialog::OnShowPage(shown);
    if (shown) {
        FillImageRows();
        UpdateControls();
    }
}

void CPanelOptimizePage::FillImageRows()
{
    m_rows.clear();
    const CPanelData* working = Working();
    if (!working || !working->Images())
        return;
    for (const auto& image : *working->Images()) {
        // Hidden images get no row, so a row number is not an image index: with A, hidden B and C,
        // row 1 is C. Go through the row's image pointer instead.
        if (!image || image->Hidden)
            continue;
        m_rows.push_back({image.get(), GetPathFileName(image->FileName), image->Optimize ? "Optimize" : "Static",
                          Number(image->Ratio)});
    }
}

bool CPanelOptimizePage::Symmetric() const { return m_parms && m_parms->symmetric; }

std::string CPanelOptimizePage::ParamText(Param item) const
{
    if (!m_parms)
        return {};
    switch (item) {
    case kImageSpacing: return FormatCoord(m_parms->imageSpacing);
    case kSymmetricSpacing: return FormatCoord(m_parms->symmetricSpacing);
    case kTop: return FormatCoord(m_parms->topMargin);
    case kBottom: return FormatCoord(m_parms->bottomMargin);
    case kLeft: return FormatCoord(m_parms->leftMargin);
    case kRight: return FormatCoord(m_parms->rightMargin);
    case kMinimum: return Percent(m_parms->minUtilization);
    case kMaximum: return Percent(m_parms->maxUtilization);
    // The group items and the symmetric switch have no value text of their own.
    default: return {};
    }
}

// The percent sign is left out while editing: 75 is shown as "75%" but edited as "75". The lengths
// use the same text in both cases.
std::string CPanelOptimizePage::ParamEditText(Param item) const
{
    if (!m_parms)
        return {};
    if (item == kMinimum)
        return Number(m_parms->minUtilization);
    if (item == kMaximum)
        return Number(m_parms->maxUtilization);
    return ParamText(item);
}

void CPanelOptimizePage::ClickImage(int row)
{
    if (!Owner() || row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    Owner()->SetCurrentImage(m_rows[static_cast<std::size_t>(row)].image);
    Redraw();
}

void CPanelOptimizePage::ClickStatus(int row, int x, int y)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    const bool on = m_rows[static_cast<std::size_t>(row)].image->Optimize;
    PopupMenuRequest menu;
    menu.at = CPoint(x, y);
    PopupMenuEntry optimize, fixed;
    optimize.id = 40000;
    optimize.text = "Optimize";
    optimize.checked = on;
    fixed.id = 40001;
    fixed.text = "Static";
    fixed.checked = !on;
    menu.entries = {optimize, fixed};
    const int chosen = UiPort().PopupMenu(menu);
    // Any other result, such as a dismissed menu, leaves the status alone.
    if (chosen == 40000 || chosen == 40001)
        SetStatus(row, chosen == 40000);
}

void CPanelOptimizePage::SetStatus(int row, bool optimize)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    tagImageRow& r = m_rows[static_cast<std::size_t>(row)];
    // The image and the row's text change together, since the rows are not filled again here.
    r.image->Optimize = optimize;
    r.status = optimize ? "Optimize" : "Static";
}

// editText is both input and output: with a ratio of 3, typing "0" shows the warning, puts "3"
// back into the edit and returns false. The image keeps its ratio.
bool CPanelOptimizePage::CommitRatio(int row, std::string& editText)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    tagImageRow& r = m_rows[static_cast<std::size_t>(row)];
    const int value = ReadInteger(editText);
    if (value < 1) {
        OptimizeWarning("Ratio must be 1 or greater!");
        editText = Number(r.image->Ratio);
        return false;
    }
    r.image->Ratio = value;
    r.ratio = editText;
    return true;
}

// Checks a typed value completely before storing it, so a refusal leaves the old parameter in
// place.
bool CPanelOptimizePage::CommitParam(Param item, const std::string& text)
{
    if (!m_parms)
        return false;
    if (item == kMinimum || item == kMaximum) {
        const int value = ReadInteger(text);
        if (item == kMinimum) {
            if (value < 0 || value > 75) {
                OptimizeWarning("Minimum utilization must be between 0 and 75 percent!");
                return false;
            }
            // The minimum must stay strictly below the maximum: with a maximum of 60, 59 is taken
            // and 60 refused. To go from 10 and 50 to 60 and 80, the maximum has to be entered
            // first.
            if (value >= m_parms->maxUtilization) {
                OptimizeWarning("Minimum utilization must be less than maximum utilization!");
                return false;
            }
            m_parms->minUtilization = value;
            return true;
        }
        if (value < 1 || value > 100) {
            OptimizeWarning("Maximum utilization must be between 1 and 100 percent!");
            return false;
        }
        if (value <= m_parms->minUtilization) {
            OptimizeWarning("Maximum utilization must be greater than minimum utilization!");
            return false;
        }
        m_parms->maxUtilization = value;
        return true;
    }
    // The switch only picks the field, so the six lengths share one check and one store below.
    int32_t* field = nullptr;
    switch (item) {
    case kImageSpacing: field = &m_parms->imageSpacing; break;
    case kSymmetricSpacing: field = &m_parms->symmetricSpacing; break;
    case kTop: field = &m_parms->topMargin; break;
    case kBottom: field = &m_parms->bottomMargin; break;
    case kLeft: field = &m_parms->leftMargin; break;
    case kRight: field = &m_parms->rightMargin; break;
    // Items without a length are refused without a message.
    default: return false;
    }
    const int value = ReadLength(text);
    if (value < 0) {
        OptimizeWarning("Parameter must be a positive value!");
        return false;
    }
    *field = value;
    return true;
}

void CPanelOptimizePage::ChooseSymmetric(bool symmetric)
{
    if (m_parms)
        m_parms->symmetric = symmetric;
}

int CPanelOptimizePage::Optimize()
{
    CPanelData* working = Working();
    if (!working || !working->Images() || !m_parms)
        return 0;
    // Hidden images take no part in a run, so only a shown one can start it.
    bool any = false;
    for (const auto& image : *working->Images())
        any = any || (image && !image->Hidden && image->Optimize);
    if (!any) {
        OptimizeWarning("No images specified to optimize.\nOne or more image Status fields must be set to Optimize.");
        return 0;
    }
    // The rows go first, because they point at results held by the optimizer that is dropped next.
    m_results.clear();
    if (m_optimizer)
        m_optimizer->Clear();
    m_optimizer.reset();

    // Abort checking, the busy state and the disabled set-up window are switched on here for the
    // run and must each be ended after it.
    BeginAbortCheck(true);
    UiPort().SetBusy(true, false);
    PanelSetupWindows().EnableSetupWindow(false);
    int count = 0;
    m_optimizer = std::make_unique<CPanelOptimizer>(m_parms, working->Images(), working->sizeX, working->sizeY,
                                                    working->origin);
    // A false return counts as no result, whatever count held. The calls below then end the busy
    // state and enable the window again after a failed run as well as a good one.
    if (!RunWithStandardCatch("block optimization", [&] { count = m_optimizer->Run(); }))
        count = 0;
    EndAbortCheck();
    UiPort().SetBusy(false, false);
    PanelSetupWindows().EnableSetupWindow(true);

    if (count > 0) {
        // A result labelled "A" with 4 images reads "A (4)".
        for (const auto& result : m_optimizer->GetResults())
            m_results.push_back({result.get(), result->GetLabel() + " (" + Number(result->GetImageCount()) + ")",
                                 Number(result->utilization)});
        // Row 0 is written into the working images at once, so the panel already shows a result
        // when the method returns.
        ApplyResult(0);
        return static_cast<int>(m_results.size());
    }
    OptimizeWarning("No optimizations created!");
    return 0;
}

void CPanelOptimizePage::ApplyResult(int row)
{
    CPanelData* working = Working();
    // Also covers a row number left from an earlier run, once the results are fewer or gone.
    if (!working || row < 0 || row >= static_cast<int>(m_results.size()))
        return;
    m_results[static_cast<std::size_t>(row)].result->Apply(*working, Design());
    Redraw();
}
