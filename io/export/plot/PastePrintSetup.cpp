/*
 * Keeps the choices of the paste report's print set-up and moves them between the profile, the
 * design's line texts and the dialog fields. OnInitDialog loads them, the click and change
 * handlers edit them in memory, and OnOK writes them back and settles which error list is
 * appended. An order value of 0 or more is a print position, -1 means left out. Switching a block
 * on reloads its dependent options from the profile; switching it off clears them.
 */
#include "io/export/plot/PastePrintSetup.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "appsvc/Env.h"
#include "appsvc/ShellUtils.h"
#include "core/Port.h"
#include "io/export/plot/PrintTableLayout.h"
#include "io/export/plot/ReportPrintSetup.h"
#include "layers/LayerRanges.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"

namespace {

std::string PasteBlockKey(int n) { return "Order Block " + std::to_string(n + 1); }
std::string PasteColumnKey(int n) { return "Order Col " + std::to_string(n + 1); }

// A stored order value; one outside the group is not printed.
int PasteStoredOrder(const std::string& key, int n, int count)
{
    // A missing key yields n, the item's own index, so a first run prints in natural order. With
    // count 15, a stored 14 is kept, while 15 or -3 gives -1.
    const int v = ProfileGetInt(kPastePrintSection, key, n);
    return v >= 0 && v < count ? v : -1;
}

template <std::size_t N>
std::vector<int> PasteValues(const std::array<int, N>& a)
{
    return std::vector<int>(a.begin(), a.end());
}
template <std::size_t N>
void PasteTake(std::array<int, N>& a, const std::vector<int>& v)
{
    std::copy_n(v.begin(), N, a.begin());
}
template <std::size_t N>
std::vector<std::string> PasteChoices(const std::array<bool, N>& checked)
{
    // Unlike the order handlers this passes flags, not positions: 0 for a checked entry, -1 for an
    // unchecked one. With block 1 alone checked, OrderChoices receives {-1, 0}.
    std::vector<int> v(N, -1);
    for (std::size_t n = 0; n < N; ++n)
        if (checked[n])
            v[n] = 0;
    return OrderChoices(v);
}

// Goes straight to OnOK, so a run without a window still stores the settings, and can still return
// false when the no-layers question is declined.
class CAcceptPastePrintWindow final : public IPastePrintWindow {
public:
    bool ShowPastePrintSetup(CPasteLayerReportPrintDlg& dialog) override { return dialog.OnOK(); }
};

constinit TPort<IPastePrintWindow, CAcceptPastePrintWindow> pastePrintPort;

}  // namespace

std::string PasteErrorListLabel(std::time_t made)
{
    std::tm t{};
    localtime_r(&made, &t);
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions: 5 March 2024 at
    // 14:07:09 reads "14:07:09 3/5/2024".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %d/%d/%d", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mon + 1, t.tm_mday,
                  t.tm_year + 1900);
    return text;
}

// Starts with the blocks and columns checked in natural order; OnInitDialog then replaces these
// with the stored choices. The design pointer is kept, not owned, so the design must outlive the
// dialog; it may be null.
CPasteLayerReportPrintDlg::CPasteLayerReportPrintDlg(const std::vector<int>& layers, CLayerTable* design)
    : m_layers(layers), m_design(design)
{
    std::iota(blockOrder.begin(), blockOrder.end(), 0);
    std::iota(columnOrder.begin(), columnOrder.end(), 0);
    blockChecked.fill(true);
    columnChecked.fill(true);
    if (m_design)
        layersText = LayerIndexListToText(m_layers, m_design->GetCount());
}

void CPasteLayerReportPrintDlg::OnInitDialog(std::vector<std::string> fonts, std::vector<tagPASTEPRINTERRORLIST> lists)
{
    fontNames = ReportFontFamilies(std::move(fonts));
    fontName = PickReportFont(fontNames, ProfileGetString(kPastePrintSection, "Font Name", "Arial"));
    pointsText = PickReportPoints(std::to_string(ProfileGetInt(kPastePrintSection, "Font Points", 9)));

    embedLogo = ProfileGetInt(kPastePrintSection, "Embed File Enabled", 1) != 0;
    logoPath = ProfileGetString(kPastePrintSection, "Embed File");
    // Without a path there is nothing to embed, so the stored flag, which defaults to on, is
    // overridden.
    if (logoPath.empty())
        embedLogo = false;
    title = ProfileGetString(kPastePrintSection, "Report Title", "Paste Layer Report");
    label1 = ProfileGetString(kPastePrintSection, "Field1Lbl", "Design Name");
    label2 = ProfileGetString(kPastePrintSection, "Field2Lbl", "Design File");
    optionalLeft = ProfileGetString(kPastePrintSection, "OptionalTextLeft");
    optionalRight = ProfileGetString(kPastePrintSection, "OptionalTextRight");
    text1 = DesignLineText("^PLR_Field1Txt").value_or(DesignFileTitle());
    text2 = DesignLineText("^PLR_Field2Txt").value_or(GetDesignPath());

    for (int n = 0; n < kPastePrintBlocks; ++n) {
        blockOrder[std::size_t(n)] = PasteStoredOrder(PasteBlockKey(n), n, kPastePrintBlocks);
        blockChecked[std::size_t(n)] = blockOrder[std::size_t(n)] >= 0;
    }
    // ColumnsOn and LayerOptionsOn fill in what depends on a block, so the block flags have to be
    // settled first. LayerOptionsOff also clears the layer text that the constructor filled in.
    if (blockChecked[0])
        ColumnsOn();
    else
        ColumnsOff();
    if (blockChecked[1])
        LayerOptionsOn();
    else
        LayerOptionsOff();

    errorLists = std::move(lists);
    // Preselects the last list, the newest in the order given: with three lists this is 2, with
    // none it is -1.
    errorListPick = int(errorLists.size()) - 1;
    appendEnabled = !errorLists.empty();
    append = appendEnabled && ProfileGetInt(kPastePrintSection, "Append Paste To Paste Errors", 1) != 0;
}

std::string CPasteLayerReportPrintDlg::BorderCaption() const { return ReportBorderCaption(LayerList().size()); }

std::vector<std::string> CPasteLayerReportPrintDlg::BlockOrderChoices() const { return PasteChoices(blockChecked); }

std::vector<std::string> CPasteLayerReportPrintDlg::ColumnOrderChoices() const { return PasteChoices(columnChecked); }

void CPasteLayerReportPrintDlg::OnLogoBrowse() { logoPath = BrowseReportLogo(logoPath); }

void CPasteLayerReportPrintDlg::OnBlockClicked(int block, bool checked)
{
    if (block < 0 || block >= kPastePrintBlocks)
        return;
    blockChecked[std::size_t(block)] = checked;
    std::vector<int> v = PasteValues(blockOrder);
    if (checked)
        EnableOrderEntry(v, block);
    else
        DisableOrderEntry(v, block);
    PasteTake(blockOrder, v);
    // Columns are reread from the profile, so positions edited since the last OK are lost when the
    // table is switched off and on again. The range check above leaves block 1 as the other case.
    if (block == 0)
        checked ? ColumnsOn() : ColumnsOff();
    else
        checked ? LayerOptionsOn() : LayerOptionsOff();
}

void CPasteLayerReportPrintDlg::OnColumnClicked(int column, bool checked)
{
    // Switching the table off sets its columns to -1; a click is then ignored, so that no column
    // becomes checked without its table.
    if (column < 0 || column >= kPastePrintColumnCount || !columnsEnabled)
        return;
    columnChecked[std::size_t(column)] = checked;
    std::vector<int> v = PasteValues(columnOrder);
    if (checked)
        EnableOrderEntry(v, column);
    else
        DisableOrderEntry(v, column);
    PasteTake(columnOrder, v);
}

void CPasteLayerReportPrintDlg::OnBlockOrderChange(int block, int position)
{
    if (block < 0 || block >= kPastePrintBlocks)
        return;
    std::vector<int> v = PasteValues(blockOrder);
    MoveOrderEntry(v, block, position);
    PasteTake(blockOrder, v);
}

void CPasteLayerReportPrintDlg::OnColumnOrderChange(int column, int position)
{
    if (column < 0 || column >= kPastePrintColumnCount)
        return;
    std::vector<int> v = PasteValues(columnOrder);
    MoveOrderEntry(v, column, position);
    PasteTake(columnOrder, v);
}

std::vector<int> CPasteLayerReportPrintDlg::LayerList() const
{
    if (!m_design)
        return {};
    return LayerListFromText(layersText, *m_design, true, 0);
}

void CPasteLayerReportPrintDlg::OnLayersKillFocus()
{
    if (m_design)
        layersText = LayerIndexListToText(LayerList(), m_design->GetCount());
}

void CPasteLayerReportPrintDlg::OnLayersButton()
{
    if (!m_design)
        return;
    std::vector<int> list = LayerList();
    if (SelectLayers(*m_design, list, LFM_NON_EMPTY, 0, false))
        layersText = LayerIndexListToText(list, m_design->GetCount());
}

bool CPasteLayerReportPrintDlg::OnOK()
{
    // Asked before the first write, so a refusal leaves the profile, the line texts and m_chosen
    // untouched.
    if (blockChecked[1] && layersText == "None" && !ConfirmNoReportLayers())
        return false;
    ProfilePutString(kPastePrintSection, "Font Name", fontName);
    ProfilePutInt(kPastePrintSection, "Font Points", FontPoints());
    ProfilePutInt(kPastePrintSection, "Embed File Enabled", embedLogo ? 1 : 0);
    // The path is written only with the logo on, so switching the logo off keeps the last stored
    // path for a later set-up.
    if (embedLogo)
        ProfilePutString(kPastePrintSection, "Embed File", logoPath);
    ProfilePutString(kPastePrintSection, "Report Title", title);
    ProfilePutString(kPastePrintSection, "Field1Lbl", label1);
    ProfilePutString(kPastePrintSection, "Field2Lbl", label2);
    StoreDesignLineText("^PLR_Field1Txt", text1);
    StoreDesignLineText("^PLR_Field2Txt", text2);
    ProfilePutString(kPastePrintSection, "OptionalTextLeft", optionalLeft);
    ProfilePutString(kPastePrintSection, "OptionalTextRight", optionalRight);
    for (int n = 0; n < kPastePrintBlocks; ++n)
        ProfilePutInt(kPastePrintSection, PasteBlockKey(n), blockOrder[std::size_t(n)]);
    // Column positions of an unprinted table are not kept: the next set-up offers the last ones.
    if (blockChecked[0])
        for (int n = 0; n < kPastePrintColumnCount; ++n)
            ProfilePutInt(kPastePrintSection, PasteColumnKey(n), columnOrder[std::size_t(n)]);
    // With the block off, printIn is -1 and both flags are false; skipping them keeps the user's
    // last real choices in the profile.
    if (blockChecked[1]) {
        ProfilePutInt(kPastePrintSection, "Print in Color", printIn);
        ProfilePutInt(kPastePrintSection, "Print Background", printBackground ? 1 : 0);
        ProfilePutInt(kPastePrintSection, "Print Lyrs Add Border", addBorder ? 1 : 0);
    }
    // Reset first, so that a second OK with append off does not keep the earlier choice.
    m_chosen = -1;
    if (!errorLists.empty()) {
        if (append && errorListPick >= 0 && errorListPick < int(errorLists.size()))
            m_chosen = errorLists[std::size_t(errorListPick)].list;
        // Without lists OnInitDialog forces append to false, so the preference is stored only when
        // there was something to append.
        ProfilePutInt(kPastePrintSection, "Append Paste To Paste Errors", append ? 1 : 0);
    }
    return true;
}

int CPasteLayerReportPrintDlg::FontPoints() const { return ReportPointsOf(pointsText); }

// Turns the view around, from position per block to block per position: orders {-1, 0} mean that
// block 1 stands at position 0.
std::vector<int> CPasteLayerReportPrintDlg::BlockPositions() const
{
    return OrderValuesToPositions(PasteValues(blockOrder));
}

void CPasteLayerReportPrintDlg::ColumnsOn()
{
    columnsEnabled = true;
    for (int n = 0; n < kPastePrintColumnCount; ++n) {
        columnOrder[std::size_t(n)] = PasteStoredOrder(PasteColumnKey(n), n, kPastePrintColumnCount);
        columnChecked[std::size_t(n)] = columnOrder[std::size_t(n)] >= 0;
    }
}

void CPasteLayerReportPrintDlg::ColumnsOff()
{
    columnsEnabled = false;
    columnChecked.fill(false);
    columnOrder.fill(-1);
}

void CPasteLayerReportPrintDlg::LayerOptionsOn()
{
    layerOptionsEnabled = true;
    printIn = std::clamp(ProfileGetInt(kPastePrintSection, "Print in Color", 1), 0, 1);
    printBackground = ProfileGetInt(kPastePrintSection, "Print Background", 1) != 0;
    addBorder = ProfileGetInt(kPastePrintSection, "Print Lyrs Add Border", 1) != 0;
    // On opening, the constructor's text is still there and stays. After LayerOptionsOff it is
    // empty and is rebuilt from m_layers, the selection passed to the constructor, not from later
    // edits.
    if (layersText.empty() && m_design)
        layersText = LayerIndexListToText(m_layers, m_design->GetCount());
}

void CPasteLayerReportPrintDlg::LayerOptionsOff()
{
    layerOptionsEnabled = false;
    layersText.clear();
    printIn = -1;
    printBackground = addBorder = false;
}

IPastePrintWindow::~IPastePrintWindow() = default;

void SetPastePrintWindow(IPastePrintWindow* window) { pastePrintPort.Install(window); }

// With no window installed, OnInitDialog has to come first: OnOK would otherwise store the
// constructor's empty title and labels over the settings.
bool RunPastePrintSetup(CPasteLayerReportPrintDlg& dialog) { return pastePrintPort.Get().ShowPastePrintSetup(dialog); }
