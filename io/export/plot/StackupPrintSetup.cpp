/*
 * Holds the state and rules of the stackup report's print dialog, apart from any window.
 * OnInitDialog fills the state from the stored profile, the design's own texts and then the
 * site.ini settings, which are read once and cached. The click and order handlers keep check
 * marks, print positions and dependent options in step, with -1 as the order value of an entry
 * that is not printed. OnOK writes the result back to the profile and the design.
 * RunStackupPrintSetup hands the dialog to the installed window, or to a default one that accepts
 * it at once.
 */
#include "io/export/plot/StackupPrintSetup.h"

#include "io/export/plot/ReportPrintSetup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <numeric>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "core/Port.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerRanges.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/UserProp.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// A site.ini line or value longer than this is not a setting.
constexpr std::size_t kSiteLineLimit = 1024;
constexpr std::size_t kSiteValueLimit = 260;
constexpr int kSiteLineCountLimit = 100000;

std::string SiteTrim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return std::string(s.substr(a, b - a));
}

// Only the first letter counts: "True" and "t" are true, while "1" and "yes" are false.
bool SiteBool(const std::string& v) { return !v.empty() && (v[0] == 'T' || v[0] == 't'); }

int SiteNumber(const std::string& v)
{
    // Text that is no number counts as 0.
    char* end = nullptr;
    // Leading digits are enough, so "12pt" is 12. strtol saturates on overflow, and the clamp
    // comes before the cast so that the value fits an int.
    const long n = std::strtol(v.c_str(), &end, 10);
    return end == v.c_str() ? 0 : static_cast<int>(std::clamp<long>(n, -1000000, 1000000));
}

// 1-based position to order value; 0, text or a position past the group: not printed.
int SiteOrder(const std::string& v, int count)
{
    // With a count of 9, "1" gives 0, "9" gives 8, and "0", "10" or "abc" give -1.
    const int n = SiteNumber(v);
    return n >= 1 && n <= count ? n - 1 : -1;
}

// The index of a key is the block number it sets, so the order here must follow the block
// numbering.
const char* const kSiteBlockKeys[kStackupReportBlocks] = {
    "Stackup Table Print Order",    "Board Info Print Order",      "Standard Notes Print Order",
    "Controlled Impedance Print Order", "Designer Notes Print Order", "Compliance Notes Print Order",
    "Parts Print Order",            "Hole Charts Print Order",     "Layer Print Order"};
// Indexed by column number in the same way.
const char* const kSiteColumnKeys[kStackupTableColumns] = {
    "Stackup Table Layer Column Order",    "Stackup Table Thickness Column Order",
    "Stackup Table Function Column Order", "Stackup Table Material Column Order",
    "Stackup Table Impedance Column Order", "Stackup Table Df Column Order",
    "Stackup Table Dk Column Order",       "Stackup Table Drill Span Column Order"};

// Keys are matched exactly, unknown ones are ignored, and a repeated key overrides the earlier
// one. Block and column positions are tried before the single settings.
void ApplySiteLine(tagSTACKUPSITESETTINGS& s, const std::string& key, std::string value)
{
    // Quotes go after the caller has trimmed the value, so blanks inside them survive. A value of
    // just two quotes becomes an empty text that still counts as set.
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    for (int b = 0; b < kStackupReportBlocks; ++b)
        if (key == kSiteBlockKeys[b]) {
            s.blockOrder[std::size_t(b)] = SiteOrder(value, kStackupReportBlocks);
            return;
        }
    for (int c = 0; c < kStackupTableColumns; ++c)
        if (key == kSiteColumnKeys[c]) {
            s.columnOrder[std::size_t(c)] = SiteOrder(value, kStackupTableColumns);
            return;
        }
    if (key == "Report Title")
        s.title = value;
    else if (key == "Line 1 Label")
        s.label1 = value;
    else if (key == "Line 2 Label")
        s.label2 = value;
    else if (key == "Option Fit To Page")
        s.fitToPage = SiteBool(value);
    else if (key == "Option Df Dk Electric Only")
        s.dielectricOnly = SiteBool(value);
    else if (key == "Option Df Dk Blank If Zero")
        s.blankIfZero = SiteBool(value);
    else if (key == "Option Print Layer in Color")
        s.printInColor = SiteBool(value);
    else if (key == "Option Print Background")
        s.printBackground = SiteBool(value);
    else if (key == "Option Add Border Layer")
        s.addBorder = SiteBool(value);
    else if (key == "Option Font Size")
        s.fontSize = std::clamp(SiteNumber(value), 1, 72);
    else if (key == "Option Font Name")
        s.fontName = value;
    else if (key == "Exclude Print Layers Substring")
        s.excludeLayers = value;
    else if (key == "Embed File")
        s.embedFile = value;
}

// The stored keys count from 1 while block numbers start at 0: block 0 is kept under "Order Block
// 1". ColumnKey does the same for columns.
std::string BlockKey(int n) { return "Order Block " + std::to_string(n + 1); }
std::string ColumnKey(int n) { return "Order SUT Col " + std::to_string(n + 1); }

// An order value from the settings; one outside the group is not printed.
int StoredOrder(const std::string& key, int n, int count)
{
    // A key that was never stored defaults to the entry's own number, so a first run prints
    // everything in its natural order. A stored -1 comes back as not printed.
    const int v = ProfileGetInt(kStackupReportSection, key, n);
    return v >= 0 && v < count ? v : -1;
}

// Options that were never stored start switched on.
bool StoredBool(const char* key) { return ProfileGetInt(kStackupReportSection, key, 1) != 0; }

// The order functions work on vectors while the dialog keeps fixed arrays, so handlers copy out,
// change the copy and take it back with TakeValues.
template <std::size_t N>
std::vector<int> ValuesOf(const std::array<int, N>& a)
{
    return std::vector<int>(a.begin(), a.end());
}
// The vector must hold at least N values, which holds for one made by ValuesOf as long as its size
// is unchanged.
template <std::size_t N>
void TakeValues(std::array<int, N>& a, const std::vector<int>& v)
{
    std::copy_n(v.begin(), N, a.begin());
}

// Without a window the dialog is accepted as it opened.
class CAcceptStackupPrintWindow final : public IStackupPrintWindow {
public:
    bool ShowStackupPrintSetup(CStackupPrintDlg& dialog) override { return dialog.OnOK(); }
};

// constinit makes the port ready before any dynamic initialization runs, so the order in which
// source files are initialized does not matter.
constinit TPort<IStackupPrintWindow, CAcceptStackupPrintWindow> stackupPrintPort;

std::string PropText(STRID id)
{
    const char* p = id ? StringPtr(id) : nullptr;
    return p ? p : "";
}

}  // namespace

tagSTACKUPSITESETTINGS ReadStackupSiteSettings(std::istream& in)
{
    tagSTACKUPSITESETTINGS s;
    std::string line;
    int lines = 0;
    bool inSection = false;
    while (lines++ < kSiteLineCountLimit && std::getline(in, line)) {
        // An overlong line is skipped whole, but it still counts towards the line limit.
        if (line.size() > kSiteLineLimit)
            continue;
        const std::string t = SiteTrim(line);
        if (!inSection) {
            // The section name must match exactly, including case. Setting present here means that
            // an empty section also counts as site settings.
            if (t == "[Stackup Report]")
                inSection = s.present = true;
            continue;
        }
        // The next section header ends the reading, so a second [Stackup Report] further down is
        // not seen.
        if (!t.empty() && t[0] == '[')
            break;
        // The first "=" splits the line, so a value may contain further ones.
        const std::size_t eq = t.find('=');
        if (t.empty() || eq == std::string::npos)
            continue;
        const std::string key = SiteTrim(std::string_view(t).substr(0, eq));
        const std::string value = SiteTrim(std::string_view(t).substr(eq + 1));
        // A key with nothing after the "=" leaves that setting unset, and the dialog then keeps
        // its own value.
        if (key.empty() || value.empty() || value.size() > kSiteValueLimit)
            continue;
        ApplySiteLine(s, key, value);
    }
    return s;
}

const tagSTACKUPSITESETTINGS& StackupSiteSettings()
{
    static CSessionValue<std::optional<tagSTACKUPSITESETTINGS>> v(SessionTier::Domain, "export.stackupReportSite");
    // An empty optional means not read yet. A missing folder or file also stores a result, with
    // present false, so the disk is not asked again and later edits of site.ini go unnoticed while
    // the value is kept.
    if (!*v) {
        tagSTACKUPSITESETTINGS s;
        // Without a site folder there are no site settings.
        const std::string& site = Options().folders.site;
        if (!site.empty()) {
            const std::string path = JoinPath(site, "site.ini");
            if (FileExists(path)) {
                // Binary mode leaves carriage returns in the lines; SiteTrim removes them as white
                // space. A file that cannot be opened reads as no lines.
                std::ifstream in(path, std::ios::binary);
                s = ReadStackupSiteSettings(in);
            }
        }
        *v = std::move(s);
    }
    return **v;
}

const std::vector<std::string>& CStackupPrintDlg::PointChoices() { return ReportPointChoices(); }

// Starts with each block and column enabled and in natural order; the stored choices come only
// with OnInitDialog. The design may be null, and the methods that use it check for that.
CStackupPrintDlg::CStackupPrintDlg(const std::array<bool, kStackupReportBlocks>& available, CLayerTable* design)
    : m_available(available), m_design(design)
{
    blockEnabled.fill(true);
    columnEnabled.fill(true);
    std::iota(blockOrder.begin(), blockOrder.end(), 0);
    std::iota(columnOrder.begin(), columnOrder.end(), 0);
    // The site's settings are read with the first dialog of a run.
    StackupSiteSettings();
}

// The order of the steps matters. Profile values come first, then unavailable blocks are taken out
// and the remaining positions closed up, then the dependent options are loaded, and last the site
// settings override what they name.
void CStackupPrintDlg::OnInitDialog(std::vector<std::string> fonts)
{
    fontNames = ReportFontFamilies(std::move(fonts));
    // Profile and site values pass through the same helpers, so a font or size the lists do not
    // offer is never selected.
    const auto pickFont = [this](const std::string& name) { fontName = PickReportFont(fontNames, name); };
    const auto pickPoints = [this](const std::string& text) { pointsText = PickReportPoints(text); };
    pickFont(ProfileGetString(kStackupReportSection, "Font Name", "Arial"));
    pickPoints(std::to_string(ProfileGetInt(kStackupReportSection, "Font Points", 9)));

    embedLogo = ProfileGetInt(kStackupReportSection, "Embed File Enabled", 1) != 0;
    logoPath = ProfileGetString(kStackupReportSection, "Embed File");
    // Without a stored path there is nothing to embed, whatever the stored flag says.
    if (logoPath.empty())
        embedLogo = false;
    title = ProfileGetString(kStackupReportSection, "Report Title", "Fabrication Report");
    label1 = ProfileGetString(kStackupReportSection, "Field1Lbl", "Design Name");
    label2 = ProfileGetString(kStackupReportSection, "Field2Lbl", "Design File");
    text1 = DefaultLineText(1);
    text2 = DefaultLineText(2);

    for (int n = 0; n < kStackupReportBlocks; ++n) {
        blockOrder[std::size_t(n)] = StoredOrder(BlockKey(n), n, kStackupReportBlocks);
        // The check mark is derived from the order value: 0 or above is printed, -1 is not.
        blockChecked[std::size_t(n)] = blockOrder[std::size_t(n)] >= 0;
        blockEnabled[std::size_t(n)] = true;
    }
    for (int n = 0; n < kStackupTableColumns; ++n) {
        columnOrder[std::size_t(n)] = StoredOrder(ColumnKey(n), n, kStackupTableColumns);
        columnChecked[std::size_t(n)] = columnOrder[std::size_t(n)] >= 0;
    }
    for (int n = 0; n < kStackupReportBlocks; ++n)
        if (!m_available[std::size_t(n)])
            DisableBlock(n);
    MakeBlockOrdersConsecutive();
    // Both branches set the columns again, so the table's columns follow the block's final state
    // after the availability check.
    if (blockChecked[kBlockStackupTable])
        ColumnOptionsOn();
    else
        ColumnOptionsOff();
    if (blockChecked[kBlockLayers])
        LayerOptionsOn();
    else
        LayerOptionsOff();

    const tagSTACKUPSITESETTINGS& site = StackupSiteSettings();
    // Without a [Stackup Report] section the profile's state stands as loaded.
    if (!site.present)
        return;
    // Texts the site leaves out keep the dialog's own.
    if (site.title)
        title = *site.title;
    if (site.label1)
        label1 = *site.label1;
    if (site.label2)
        label2 = *site.label2;
    if (site.fitToPage)
        fitToPage = *site.fitToPage;
    if (site.dielectricOnly)
        dielectricOnly = *site.dielectricOnly;
    if (site.blankIfZero)
        blankIfZero = *site.blankIfZero;
    // 0 stands for colour and 1 for the other choice, the reverse of the site's true and false.
    if (site.printInColor)
        printIn = *site.printInColor ? 0 : 1;
    if (site.printBackground)
        printBackground = *site.printBackground;
    if (site.addBorder)
        addBorder = *site.addBorder;
    if (site.fontName)
        pickFont(*site.fontName);
    // A site size outside the offered list falls to the first choice: text in the file reads as 0,
    // is clamped to 1 and ends up as "6".
    if (site.fontSize)
        pickPoints(std::to_string(*site.fontSize));
    if (site.embedFile)
        logoPath = *site.embedFile;
    blockOrder = site.blockOrder;
    columnOrder = site.columnOrder;
    // A position from the site checks a block the user had left out, but not one that is
    // unavailable.
    for (int n = 0; n < kStackupReportBlocks; ++n)
        if (!blockChecked[std::size_t(n)] && blockOrder[std::size_t(n)] >= 0 && m_available[std::size_t(n)])
            blockChecked[std::size_t(n)] = true;
    for (int n = 0; n < kStackupTableColumns; ++n)
        if (!columnChecked[std::size_t(n)] && columnOrder[std::size_t(n)] >= 0)
            columnChecked[std::size_t(n)] = true;
    // Entries still unchecked may have been given a position by the site, such as an unavailable
    // block. They go through DisableOrderEntry, as on an unchecking click.
    std::vector<int> blocks = ValuesOf(blockOrder), columns = ValuesOf(columnOrder);
    for (int n = 0; n < kStackupReportBlocks; ++n)
        if (!blockChecked[std::size_t(n)])
            DisableOrderEntry(blocks, n);
    for (int n = 0; n < kStackupTableColumns; ++n)
        if (!columnChecked[std::size_t(n)])
            DisableOrderEntry(columns, n);
    TakeValues(blockOrder, blocks);
    TakeValues(columnOrder, columns);
    if (layerOptionsEnabled)
        layersText = DefaultLayerList();
}

std::string CStackupPrintDlg::BorderCaption() const { return ReportBorderCaption(LayerList().size()); }

std::vector<std::string> CStackupPrintDlg::BlockOrderChoices() const
{
    // Only the checked entries hold positions.
    std::vector<int> v = ValuesOf(blockOrder);
    // The real positions are replaced by 0 for checked and -1 for unchecked, so the choices depend
    // on what is checked and not on the present order.
    for (int n = 0; n < kStackupReportBlocks; ++n)
        v[std::size_t(n)] = blockChecked[std::size_t(n)] ? 0 : -1;
    return OrderChoices(v);
}

std::vector<std::string> CStackupPrintDlg::ColumnOrderChoices() const
{
    std::vector<int> v = ValuesOf(columnOrder);
    for (int n = 0; n < kStackupTableColumns; ++n)
        v[std::size_t(n)] = columnChecked[std::size_t(n)] ? 0 : -1;
    return OrderChoices(v);
}

void CStackupPrintDlg::OnBlockClicked(int block, bool checked)
{
    // Clicks on a disabled block are ignored, so one taken out by DisableBlock cannot be checked
    // again this way.
    if (block < 0 || block >= kStackupReportBlocks || !blockEnabled[std::size_t(block)])
        return;
    blockChecked[std::size_t(block)] = checked;
    std::vector<int> v = ValuesOf(blockOrder);
    if (checked)
        EnableOrderEntry(v, block);
    else
        DisableOrderEntry(v, block);
    TakeValues(blockOrder, v);
    // Options that depend on a block are loaded or cleared with it. Unchecking and rechecking the
    // table or the layers therefore brings back the stored or default values and drops edits not
    // yet saved.
    if (block == kBlockStackupTable)
        checked ? ColumnOptionsOn() : ColumnOptionsOff();
    else if (block == kBlockLayers)
        checked ? LayerOptionsOn() : LayerOptionsOff();
}

void CStackupPrintDlg::OnColumnClicked(int column, bool checked)
{
    if (column < 0 || column >= kStackupTableColumns || !columnEnabled[std::size_t(column)])
        return;
    columnChecked[std::size_t(column)] = checked;
    std::vector<int> v = ValuesOf(columnOrder);
    if (checked)
        EnableOrderEntry(v, column);
    else
        DisableOrderEntry(v, column);
    TakeValues(columnOrder, v);
    // The Df and Dk options stay available while at least one of the two columns is printed.
    if (column == kSutDk || column == kSutDf)
        dfDkOptionsEnabled = columnChecked[kSutDk] || columnChecked[kSutDf];
}

void CStackupPrintDlg::OnBlockOrderChange(int block, int position)
{
    // Only the block number is checked here; the position goes to MoveOrderEntry as given.
    if (block < 0 || block >= kStackupReportBlocks)
        return;
    std::vector<int> v = ValuesOf(blockOrder);
    MoveOrderEntry(v, block, position);
    TakeValues(blockOrder, v);
}

void CStackupPrintDlg::OnColumnOrderChange(int column, int position)
{
    if (column < 0 || column >= kStackupTableColumns)
        return;
    std::vector<int> v = ValuesOf(columnOrder);
    MoveOrderEntry(v, column, position);
    TakeValues(columnOrder, v);
}

void CStackupPrintDlg::OnEmbedLogoClicked(bool checked) { embedLogo = checked; }

void CStackupPrintDlg::OnLogoBrowse() { logoPath = BrowseReportLogo(logoPath); }

std::vector<int> CStackupPrintDlg::LayerList() const
{
    if (!m_design)
        return {};
    // The text is the only record of the chosen layers; the list is parsed from it at each call.
    return LayerListFromText(layersText, *m_design, true, 0);
}

// Parsing the typed text and writing it out again brings it to the form LayerIndexListToText
// produces.
void CStackupPrintDlg::OnLayersKillFocus()
{
    if (m_design)
        layersText = LayerIndexListToText(LayerList(), m_design->GetCount());
}

void CStackupPrintDlg::OnLayersButton()
{
    if (!m_design)
        return;
    std::vector<int> list = LayerList();
    // The text changes only when SelectLayers returns true.
    if (SelectLayers(*m_design, list, LFM_NON_EMPTY, 0, false))
        layersText = LayerIndexListToText(list, m_design->GetCount());
}

bool CStackupPrintDlg::OnOK()
{
    // Asked before anything is written, so declining leaves the profile and the design untouched.
    // Without a design the layer text is empty rather than "None", and the question is not asked.
    if (blockChecked[kBlockLayers] && layersText == "None" && !ConfirmNoReportLayers())
        return false;
    ProfilePutString(kStackupReportSection, "Font Name", fontName);
    ProfilePutInt(kStackupReportSection, "Font Points", FontPoints());
    ProfilePutInt(kStackupReportSection, "Embed File Enabled", embedLogo ? 1 : 0);
    // The path is written only while embedding is on, so switching it off keeps the last stored
    // file for later.
    if (embedLogo)
        ProfilePutString(kStackupReportSection, "Embed File", logoPath);
    ProfilePutString(kStackupReportSection, "Report Title", title);
    ProfilePutString(kStackupReportSection, "Field1Lbl", label1);
    ProfilePutString(kStackupReportSection, "Field2Lbl", label2);
    for (int n = 0; n < kStackupReportBlocks; ++n)
        ProfilePutInt(kStackupReportSection, BlockKey(n), blockOrder[std::size_t(n)]);
    // Saved only while the table is printed. ColumnOptionsOff has set the columns to -1 and the
    // options to false, and storing those would wipe the user's column choices.
    if (blockChecked[kBlockStackupTable]) {
        for (int n = 0; n < kStackupTableColumns; ++n)
            ProfilePutInt(kStackupReportSection, ColumnKey(n), columnOrder[std::size_t(n)]);
        ProfilePutInt(kStackupReportSection, "Stackup Fit to Page", fitToPage ? 1 : 0);
        ProfilePutInt(kStackupReportSection, "Df/Dk Dielectric Only", dielectricOnly ? 1 : 0);
        ProfilePutInt(kStackupReportSection, "Df/Dk Blank If Zero", blankIfZero ? 1 : 0);
    }
    // Kept back for the same reason: with the layers off, printIn is -1 and the other options are
    // cleared.
    if (blockChecked[kBlockLayers]) {
        ProfilePutInt(kStackupReportSection, "Print in Color", printIn);
        ProfilePutInt(kStackupReportSection, "Print Background", printBackground ? 1 : 0);
        ProfilePutInt(kStackupReportSection, "Print Lyrs Add Border", addBorder ? 1 : 0);
    }
    // The labels go to the profile and are shared by designs, while the texts belong to the
    // design. They are stored even if they were only defaults, so they are taken as the design's
    // own next time.
    StoreLineText("^SUP_Field1Txt", text1);
    StoreLineText("^SUP_Field2Txt", text2);
    return true;
}

int CStackupPrintDlg::FontPoints() const { return ReportPointsOf(pointsText); }

std::vector<int> CStackupPrintDlg::BlockPositions() const { return OrderValuesToPositions(ValuesOf(blockOrder)); }

// Unlike an unchecking click this also clears blockEnabled, so OnBlockClicked refuses the block
// afterwards.
void CStackupPrintDlg::DisableBlock(int block)
{
    blockChecked[std::size_t(block)] = false;
    blockEnabled[std::size_t(block)] = false;
    std::vector<int> v = ValuesOf(blockOrder);
    DisableOrderEntry(v, block);
    TakeValues(blockOrder, v);
    if (block == kBlockStackupTable)
        ColumnOptionsOff();
    else if (block == kBlockLayers)
        LayerOptionsOff();
}

// Reads the columns from the profile again instead of keeping them in memory, because
// ColumnOptionsOff overwrites them.
void CStackupPrintDlg::ColumnOptionsOn()
{
    for (int n = 0; n < kStackupTableColumns; ++n) {
        columnEnabled[std::size_t(n)] = true;
        columnOrder[std::size_t(n)] = StoredOrder(ColumnKey(n), n, kStackupTableColumns);
        columnChecked[std::size_t(n)] = columnOrder[std::size_t(n)] >= 0;
    }
    tableOptionsEnabled = dfDkOptionsEnabled = true;
    fitToPage = StoredBool("Stackup Fit to Page");
    dielectricOnly = StoredBool("Df/Dk Dielectric Only");
    blankIfZero = StoredBool("Df/Dk Blank If Zero");
}

void CStackupPrintDlg::ColumnOptionsOff()
{
    for (int n = 0; n < kStackupTableColumns; ++n) {
        columnChecked[std::size_t(n)] = false;
        columnOrder[std::size_t(n)] = -1;
        columnEnabled[std::size_t(n)] = false;
    }
    fitToPage = dielectricOnly = blankIfZero = false;
    tableOptionsEnabled = dfDkOptionsEnabled = false;
}

void CStackupPrintDlg::LayerOptionsOn()
{
    layerOptionsEnabled = true;
    // Any stored number is forced to one of the two choices, so a stray -1 reads as 0.
    printIn = std::clamp(ProfileGetInt(kStackupReportSection, "Print in Color", 1), 0, 1);
    printBackground = StoredBool("Print Background");
    addBorder = StoredBool("Print Lyrs Add Border");
    layersText = DefaultLayerList();
}

void CStackupPrintDlg::LayerOptionsOff()
{
    layerOptionsEnabled = false;
    layersText.clear();
    // -1 selects neither of the two print choices while the layers are off.
    printIn = -1;
    printBackground = addBorder = false;
}

// Proposes the non-empty drawing layers, less those whose name contains the site's exclude text.
// The search respects case: with "old" set, "fab_old" is left out and "fab_OLD" stays.
std::string CStackupPrintDlg::DefaultLayerList() const
{
    if (!m_design)
        return {};
    const std::string& exclude = StackupSiteSettings().excludeLayers;
    std::vector<int> list;
    for (int n = 0; n < m_design->GetCount(); ++n) {
        const CLayer* l = m_design->GetLayer(n);
        if (!l || l->Type != LT_DRAWING || l->IsEmpty(true))
            continue;
        // An empty exclude text has to be tested first, since find reports an empty string as
        // present in each name. A null name is searched as an empty one.
        if (!exclude.empty() && std::string_view(l->GetName() ? l->GetName() : "").find(exclude) != std::string_view::npos)
            continue;
        list.push_back(n);
    }
    return LayerIndexListToText(list, m_design->GetCount());
}

std::string CStackupPrintDlg::DefaultLineText(int line) const
{
    if (const std::optional<std::string> own = DesignLineText(line == 1 ? "^SUP_Field1Txt" : "^SUP_Field2Txt"))
        return *own;
    const std::string name = ProfileGetString(kStackupReportSection, line == 1 ? "Layer Prop Name 1" : "Layer Prop Name 2",
                                              line == 1 ? "qvoPanelNumber" : "qvoProfileDrawing");
    if (m_design && !name.empty())
        if (const CPropertyList* props = m_design->GetPropertyList())
            if (const CUserProp* p = props->Find(StringId(name)); p && p->GetKind() == UPK_STRING)
                return PropText(p->GetString());
    return line == 2 ? GetDesignPath() : DesignFileTitle();
}

// Orders 4, -1, 0, 4 become 1, -1, 0, 2: block 2 comes first, and blocks 0 and 3 share a value and
// keep their sequence.
void CStackupPrintDlg::MakeBlockOrdersConsecutive()
{
    // The printed blocks keep their order (ties by block number) at positions 0, 1, ...
    std::vector<int> printed;
    for (int n = 0; n < kStackupReportBlocks; ++n)
        if (blockOrder[std::size_t(n)] >= 0)
            printed.push_back(n);
    // The comparison reads blockOrder, so the new positions can be written only after the sort is
    // done.
    std::stable_sort(printed.begin(), printed.end(),
                     [this](int a, int b) { return blockOrder[std::size_t(a)] < blockOrder[std::size_t(b)]; });
    for (std::size_t p = 0; p < printed.size(); ++p)
        blockOrder[std::size_t(printed[p])] = int(p);
}

void CStackupPrintDlg::StoreLineText(const char* property, const std::string& text) { StoreDesignLineText(property, text); }

IStackupPrintWindow::~IStackupPrintWindow() = default;

void SetStackupPrintWindow(IStackupPrintWindow* window) { stackupPrintPort.Install(window); }

// OnInitDialog is not called here. With the default window OnOK therefore runs on whatever state
// the dialog already holds, and its result is returned.
bool RunStackupPrintSetup(CStackupPrintDlg& dialog) { return stackupPrintPort.Get().ShowStackupPrintSetup(dialog); }
