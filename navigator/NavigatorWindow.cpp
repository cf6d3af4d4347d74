/*
 * Routes update requests to the trees behind the navigator's tabs, and itself keeps the BOM rows,
 * the current tab and two revision counters. Reload runs a fixed series of updates under a busy
 * state and a progress prompt, both of which it ends afterwards. A populate change in the Data
 * tree reaches the BOM rows through the callback set in the constructor. Changes to the BOM rows
 * raise both counters, so the BOM view can watch its own while the general one moves too.
 */
#include "navigator/NavigatorWindow.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "pxdb/Bom.h"
#include "platform/Settings.h"

namespace {
// Indexed by the kTab values, so the rows must keep that enum's order. The control ids do not
// follow it: Analysis at index 1 has 103, Commands at index 2 has 102.
const tagNAVTAB kNavTabs[CNavigatorWnd::kTabCount] = {
    {101, 0, "", "Data"},     {103, 1, "", "Analysis"}, {102, 2, "", "Commands"},
    {104, 3, "", "Stackup"},  {105, -1, "BOM", "Bom"},
};
constexpr size_t kNavTipBuffer = 80;
constexpr size_t kBomFindLength = 80;

enum : int { kBomFind = 1, kBomExpand = 2, kBomCopy = 3 };

// Kept for the run: Find RefDes starts from it.
std::string& BomFindText()
{
    static CSessionValue<std::string> text(SessionTier::Shell, "navigator.bomFindRefDes");
    return *text;
}

// Depth first below the row, as FindRefDesRow searches: the child indexes down to the row.
bool PathToRefDes(const tagBOMROW& from, const std::string& refDes, std::vector<size_t>& path)
{
    for (size_t i = 0; i < from.children.size(); ++i) {
        const tagBOMROW& c = from.children[i];
        path.push_back(i);
        if ((c.label == "RefDes" && c.value == refDes) || PathToRefDes(c, refDes, path))
            return true;
        path.pop_back();
    }
    return false;
}
constexpr size_t kNavSiteEntryBuffer = 1024;
}  // namespace

CNavigatorWnd::CNavigatorWnd(CAnalysisResults& results, IAnalysisTreeHost* host)
    : m_analysis(results, host), m_host(host)
{
    m_data.SetHost(host);
    m_stackup.SetHost(host);
    m_data.populateChanged = [this](const std::string& refDes, bool populate) { SetBomPopulate(refDes, populate); };
}

CNavigatorWnd::~CNavigatorWnd() = default;

// An index outside the tabs is clamped, so -1 gives Data and 9 gives Bom, whereas TabTip returns
// nothing for both.
const tagNAVTAB& CNavigatorWnd::Tab(int index) { return kNavTabs[std::clamp(index, 0, kTabCount - 1)]; }

std::optional<std::string> CNavigatorWnd::TabTip(int index)
{
    if (index < 0 || index >= kTabCount)
        return std::nullopt;
    std::string tip = kNavTabs[index].tip;
    // A tip of 80 or more characters keeps its first 79.
    if (tip.size() >= kNavTipBuffer)
        tip.resize(kNavTipBuffer - 1);
    return tip;
}

void CNavigatorWnd::SelectTab(int index)
{
    if (index >= 0 && index < kTabCount && index != m_currentTab) {
        m_currentTab = index;
        ++m_revision;
    }
}

int CNavigatorWnd::OnTabRightClick(int index)
{
    if (index != kTabAnalysis)
        return 0;
    TreeHit hit;
    // The click was on the tab and not in the tree, so the hit is made up from flags for the empty
    // background.
    hit.flags = kTreeHitNowhere | kTreeHitOnIndent | kTreeHitOnRight;
    return m_analysis.OnRClickNowhere(hit, 0);
}

void CNavigatorWnd::Reload()
{
    PromptMessage("loading navigator...");
    SetBusy(true, false);
    UpdateLayers();
    UpdateApertures();
    UpdateCustomApertures();
    UpdateToolTables(nullptr);
    UpdateNets();
    UpdateExternalNets();
    UpdateComposites();
    UpdateLayerSets();
    UpdateAssembly();
    UpdateEmbeddedPassives();
    UpdateStackup();
    // This also reads the site's highlight setting again, so a Reload picks up an edited site.ini.
    UpdateAnalysis();
    UpdateBom();
    ++m_revision;
    SetBusy(false, false);
    PromptMessage("");
}

void CNavigatorWnd::ApplySiteSingleErrorHighlight()
{
    const std::string& site = Options().folders.site;
    if (site.empty())
        return;
    const std::string path = JoinPath(site, "site.ini");
    struct stat st {};
    // Only a regular file is read; a missing path or a directory leaves the current highlight
    // setting unchanged.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    CSettingsFile file(path);
    std::string entry = file.GetString("Analysis", "Single Error Highlight");
    if (entry.size() >= kNavSiteEntryBuffer)
        entry.resize(kNavSiteEntryBuffer - 1);
    if (entry.empty())
        return;
    std::string lower = entry;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    m_analysis.singleErrorHighlight = lower == "true";
}

void CNavigatorWnd::UpdateAnalysis()
{
    ApplySiteSingleErrorHighlight();
    m_analysis.RefreshAnalysisTree();
}

void CNavigatorWnd::UpdateToolTables(const char* toolTable)
{
    if (toolTable)
        m_data.LoadToolTable(toolTable, m_data.showUnusedTools);
    else
        m_data.LoadToolTables();
}

void CNavigatorWnd::UpdateEmbeddedPassiveLayer(int layer)
{
    CLayerTable* table = m_data.Design();
    if (CLayer* record = table ? table->GetLayer(layer) : nullptr)
        m_data.UpdateEmbeddedPassiveLayer(*record);
}

void CNavigatorWnd::UpdateBom()
{
    // The old rows go first, so a design without a bill of materials ends with no rows, and the
    // counters still move to make the view redraw.
    m_bom.reset();
    CLayerTable* table = GetLayerTable();
    if (pxdb::CBom* bom = table ? table->GetBom() : nullptr)
        m_bom = BuildBomRows(*bom);
    ++m_revision;
    ++m_bomRevision;
}

bool CNavigatorWnd::SetBomPopulate(const std::string& refDes, bool populate)
{
    if (!m_bom || !SetBomRowPopulate(*m_bom, refDes, populate))
        return false;
    ++m_revision;
    ++m_bomRevision;
    return true;
}

CNavigatorWnd::tagBOMMENUREPLY CNavigatorWnd::OnBomRightClick()
{
    PopupMenuRequest request;
    request.entries = {DataMenuEntry(kBomFind, "&Find RefDes..."), DataMenuEntry(kBomExpand, "&Expand"),
                       DataMenuEntry(kBomCopy, "&Copy to Clipboard")};
    tagBOMMENUREPLY reply;
    switch (UiPort().PopupMenu(request)) {
    case kBomFind: {
        if (!m_bom)
            break;
        const std::optional<std::string> text =
            PromptForString("Find RefDes", "Reference Designator", BomFindText(), kBomFindLength);
        if (!text)
            break;
        // The text is stored before the search, so one that matched nothing is still offered the
        // next time.
        BomFindText() = *text;
        if (!PathToRefDes(*m_bom, *text, reply.path))
            break;
        // The row is selected even if the design has no part of that name or there is no host;
        // then just the properties are not shown.
        reply.action = tagBOMMENUREPLY::kSelect;
        CLayerTable* table = GetLayerTable();
        if (CPartBlock* part = table ? table->FindPartBlockByName(*text) : nullptr; part && m_host)
            m_host->ShowPartProperties(part->Id);
        break;
    }
    case kBomExpand:
        if (m_bom)
            reply.action = tagBOMMENUREPLY::kExpandAll;
        break;
    case kBomCopy:
        // Empty text is not copied, which leaves the clipboard's present content in place.
        if (m_bom)
            if (const std::string text = BomRowsClipboardText(*m_bom); !text.empty())
                WindowSide().SetClipboardText(text);
        break;
    default:
        break;
    }
    return reply;
}

// The Commands tree and the current tab are kept, since neither is reset here.
void CNavigatorWnd::ClearTrees()
{
    m_analysis.CollapseAndDeleteRoots();
    m_data.DeleteAllRoots();
    m_stackup.Clear();
    m_bom.reset();
    ++m_revision;
    ++m_bomRevision;
}
