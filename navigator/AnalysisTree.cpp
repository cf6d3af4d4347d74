/*
 * Models the navigator's tree of analysis errors and runs its menus and clicks.
 * RefreshAnalysisTree makes the roots; a branch with content first holds one placeholder, which
 * EnsureBranchLoaded replaces with real nodes when the branch is opened or walked. Nodes keep a
 * kind and a number rather than a result pointer, and ListOf, RunOf, PassOf and ErrorOf look the
 * object up anew. The node map, the root list and the child lists must change together, so walks
 * that load or delete nodes run over copies. Taking out an error changes the nodes first, then the
 * results, then the labels.
 */
#include "navigator/AnalysisTree.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string_view>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorReport.h"
#include "analysis/ErrorTypes.h"
#include "analysis/dff/DffFixes.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/StackupEditorData.h"
#include "platform/Settings.h"
#include "view/ItemDraw.h"
#include "view/ItemQuery.h"

IAnalysisTreeHost::~IAnalysisTreeHost() = default;

namespace {

constexpr const char* kAnaSection = "Navigator";
constexpr const char* kAnaTreeSource = "NavAnalysisTree.cpp";
const std::vector<AnaNode> kNoAnaNodes;

std::string ListRootLabel(const CAnalysisErrorList& list)
{
    return std::string(list.GetName()) + " (" + std::to_string(list.GetCount()) + ")";
}

// Fixed is tested first, so a fixed error shows as fixed even when it is no longer valid. The
// counts in the labels are taken from these images, so the three must stay distinct.
int ErrorStateImage(CAnalysisError& e)
{
    if (e.IsFixed())
        return kAnaImageFixed;
    return e.IsValid() ? kAnaImageValid : kAnaImageStale;
}

// State image 1 means not highlighted and 2 highlighted; the code that turns highlights off passes
// the 1 directly.
int HighlightStateImage(bool on) { return on ? 2 : 1; }

// The integer of a "%i" conversion: sign, then hexadecimal after 0x, octal after 0, else decimal;
// 0 when nothing reads, clamped to the int range.
int ReadNetIdText(const char* text)
{
    if (!text)
        return 0;
    errno = 0;
    // Base 0 lets the text choose its base: 0x10 reads as 16, 010 as 8 and 10 as 10. The range is
    // checked on the wide value, before the narrowing cast.
    const long long v = std::strtoll(text, nullptr, 0);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}

// A valid layer of the current design, or null.
CLayer* ValidAnaLayer(int layer)
{
    CLayerTable* table = GetLayerTable();
    if (!table || layer < 0 || !table->IsValidLayer(layer, false))
        return nullptr;
    return table->GetLayer(layer);
}

// An error without layers gives -1, which ValidAnaLayer turns into null, so LoadGroup puts it
// under "Non-specific".
int FirstLayerOf(CAnalysisError& e) { return e.GetLayerCount() > 0 ? e.GetLayerIndex(0) : -1; }

// Five errors on Top, two fixed, two open and one stale, give "Top (5/2/2/1)". Relabelling looks
// for the blank and the bracket to cut an old count off, so both must stay in this form.
std::string CountsText(const std::string& name, int total, int fixed, int open, int stale)
{
    return name + " (" + std::to_string(total) + "/" + std::to_string(fixed) + "/" + std::to_string(open) + "/" +
           std::to_string(stale) + ")";
}

}  // namespace

CNavAnalysisTree::CNavAnalysisTree(CAnalysisResults& results, IAnalysisTreeHost* host)
    : m_results(results), m_host(host)
{
    // Only the saved options are read here; the nodes come with RefreshAnalysisTree. Without a
    // saved group method just the first switch is on, which means layer, then type.
    const CSettingsFile& s = AppSettings();
    singleClickHighlight = s.GetInt(kAnaSection, "Single Click", 0) != 0;
    singleErrorHighlight = s.GetInt(kAnaSection, "Single Error Highlight", 0) != 0;
    m_group = ParseGroupMethod(s.GetString(kAnaSection, "Group Method", "1, 0, 0, 0"));
}

CNavAnalysisTree::~CNavAnalysisTree()
{
    // RunMenuCommand stores the two click options as soon as they are toggled, but it leaves the
    // group method to this call.
    WriteOptions();
    m_nodes.clear();
}

void CNavAnalysisTree::WriteOptions() const
{
    CSettingsFile& s = AppSettings();
    s.PutInt(kAnaSection, "Single Click", singleClickHighlight ? 1 : 0);
    s.PutInt(kAnaSection, "Single Error Highlight", singleErrorHighlight ? 1 : 0);
    s.PutString(kAnaSection, "Group Method", GroupMethodText());
}

std::array<bool, 4> CNavAnalysisTree::ParseGroupMethod(const std::string& text)
{
    // As "%d, %d, %d, %d" reads it: blanks, a signed number, then a comma and blanks before the
    // next; reading stops at the first piece that does not match.
    bool v[4] = {true, false, false, false};
    // Switches that are not reached keep the defaults above: "0, 1" gives off, on, off, off, and
    // an empty text leaves only the first on.
    const std::string_view t = std::string_view(text).substr(0, 200);
    size_t at = 0;
    auto blanks = [&] {
        while (at < t.size() && std::isspace(static_cast<unsigned char>(t[at])))
            ++at;
    };
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // The comma must follow the number directly, so "1 ,1" reads one number and stops.
            if (at >= t.size() || t[at] != ',')
                break;
            ++at;
        }
        blanks();
        size_t digits = at;
        if (digits < t.size() && (t[digits] == '-' || t[digits] == '+'))
            ++digits;
        const size_t first = digits;
        while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits])))
            ++digits;
        if (digits == first)
            break;
        // Only zero or not matters, so any length of digits reads.
        v[i] = t.substr(first, digits - first).find_first_not_of('0') != std::string_view::npos;
        at = digits;
    }
    return {v[0], v[1], v[2], v[3]};
}

std::string CNavAnalysisTree::FormatGroupMethod(const std::array<bool, 4>& g)
{
    // The text is ten characters long, such as "1, 1, 0, 0", and ParseGroupMethod reads the same
    // switches back from it.
    char text[64];
    std::snprintf(text, sizeof text, "%d, %d, %d, %d", g[0] ? 1 : 0, g[1] ? 1 : 0, g[2] ? 1 : 0, g[3] ? 1 : 0);
    return text;
}

int CNavAnalysisTree::MethodOfSwitches(const std::array<bool, 4>& g)
{
    // The order of the tests settles combinations. The second switch wins over the first, so {1,
    // 1, 0, 0} means layer only, and with all four off the method is type, then layer.
    if (g[1])
        return kAnaGroupLayerOnly;
    if (g[2])
        return kAnaGroupTypeOnly;
    if (g[0])
        return kAnaGroupLayerType;
    if (g[3])
        return kAnaGroupNone;
    return kAnaGroupTypeLayer;
}

int CNavAnalysisTree::GetGroupMethod() const { return MethodOfSwitches(m_group); }

void CNavAnalysisTree::SetGroupMethod(int method)
{
    // The rows follow the entries of the Group By menu, and MethodOfSwitches turns each row back
    // into its own method. Layer Only keeps the first switch on because LoadGroup reads that
    // switch as "layer first".
    static constexpr bool kSwitches[5][4] = {
        {true, false, false, false}, {false, false, false, false}, {true, true, false, false},
        {false, false, true, false}, {false, false, false, true}};
    if (method < 0 || method > 4)
        return;
    // Has to be read before the switches change. When the method stays the same the loaded
    // branches are left alone; otherwise they go back to placeholders and are grouped anew when
    // next opened.
    const int before = GetGroupMethod();
    std::copy(kSwitches[method], kSwitches[method] + 4, m_group.begin());
    if (method == before)
        return;
    const std::vector<AnaNode> roots = m_roots;
    for (AnaNode r : roots)
        Regroup(r);
}

void CNavAnalysisTree::Regroup(AnaNode node)
{
    // Runs and passes are only walked through; their nodes do not depend on the method. A loaded
    // list or group below them is emptied, closed and given a placeholder, and an unloaded one is
    // already in that state.
    tagANALYSISNODE* n = &m_nodes.at(node);
    if (n->children.empty() || !n->handler)
        return;
    const int32_t kind = n->handler->NodeKind();
    if (kind == kAnaNodeList || kind == kAnaNodeGroup) {
        if (IsUnloaded(node))
            return;
        const int64_t object = n->handler->Object();
        n->expanded = false;
        DeleteChildren(node);
        n = &m_nodes.at(node);
        n->handler = std::make_unique<CAnalysisEventHandler>(kind, object);
        AddPlaceholder(node);
        Touch();
        return;
    }
    const std::vector<AnaNode> children = n->children;
    for (AnaNode c : children)
        Regroup(c);
}

// --- nodes

const tagANALYSISNODE* CNavAnalysisTree::Node(AnaNode node) const
{
    auto it = m_nodes.find(node);
    return it == m_nodes.end() ? nullptr : &it->second;
}

const std::vector<AnaNode>& CNavAnalysisTree::ChildrenOf(AnaNode node) const
{
    // Node 0 stands for the level above the roots, and an unknown node gives a shared empty list.
    // The result refers into the tree itself, so a caller that adds or removes nodes meanwhile
    // must copy it first.
    if (node == 0)
        return m_roots;
    const tagANALYSISNODE* n = Node(node);
    return n ? n->children : kNoAnaNodes;
}

AnaNode CNavAnalysisTree::ParentOf(AnaNode node) const
{
    const tagANALYSISNODE* n = Node(node);
    return n ? n->parent : 0;
}

std::string CNavAnalysisTree::TextOf(AnaNode node) const
{
    const tagANALYSISNODE* n = Node(node);
    return n ? n->text : std::string();
}

int CNavAnalysisTree::ImageOf(AnaNode node) const
{
    const tagANALYSISNODE* n = Node(node);
    if (!n)
        return -1;
    // The open image is worked out on each call and not stored. Placeholders carry the same root
    // image but have no handler, so they do not change.
    if (n->image == kAnaImageRoot && n->handler && n->expanded)
        return kAnaImageRootOpen;
    return n->image;
}

int CNavAnalysisTree::StateImageOf(AnaNode node) const
{
    const tagANALYSISNODE* n = Node(node);
    return n ? n->stateImage : 0;
}

const CAnalysisEventHandler* CNavAnalysisTree::HandlerOf(AnaNode node) const
{
    const tagANALYSISNODE* n = Node(node);
    return n ? n->handler.get() : nullptr;
}

bool CNavAnalysisTree::IsPlaceholder(AnaNode node) const
{
    const tagANALYSISNODE* n = Node(node);
    return n && !n->handler && n->text == kPlaceholderText;
}

bool CNavAnalysisTree::IsUnloaded(AnaNode node) const
{
    // Looking at the first child is enough: a placeholder goes only into an empty branch, and
    // EnsureBranchLoaded removes it before the loaders add anything. A branch without children
    // does not count as unloaded.
    const std::vector<AnaNode>& c = ChildrenOf(node);
    return node != 0 && !c.empty() && IsPlaceholder(c.front());
}

bool CNavAnalysisTree::IsExpanded(AnaNode node) const
{
    const tagANALYSISNODE* n = Node(node);
    return n && n->expanded;
}

std::vector<AnaNode>& CNavAnalysisTree::ChildList(AnaNode parent)
{
    return parent == 0 ? m_roots : m_nodes.at(parent).children;
}

AnaNode CNavAnalysisTree::NewNode(AnaNode parent, const std::string& text, int image,
                                  std::unique_ptr<CAnalysisEventHandler> h, bool first)
{
    // Numbers count upwards and Erase gives none back, so a number kept after its node was removed
    // finds nothing rather than some other node. Loops that delete items while they run depend on
    // this.
    const AnaNode id = m_next++;
    tagANALYSISNODE& n = m_nodes[id];
    n.parent = parent;
    n.text = text;
    n.image = image;
    n.handler = std::move(h);
    std::vector<AnaNode>& list = ChildList(parent);
    if (first)
        list.insert(list.begin(), id);
    else
        list.push_back(id);
    Touch();
    return id;
}

// The missing handler and the fixed text together are what IsPlaceholder goes by.
void CNavAnalysisTree::AddPlaceholder(AnaNode node) { NewNode(node, kPlaceholderText, kAnaImageRoot, nullptr); }

// Removes the node and everything below it from the map, but not its entry in the parent's child
// list. The callers unlink it: DeleteItem, DeleteChildren and CollapseAndDeleteRoots.
void CNavAnalysisTree::Erase(AnaNode node)
{
    auto it = m_nodes.find(node);
    if (it == m_nodes.end())
        return;
    const std::vector<AnaNode> children = std::move(it->second.children);
    for (AnaNode c : children)
        Erase(c);
    // Either of these may name a node inside the removed branch, so they are cleared for each node
    // as it goes.
    if (m_caret == node)
        m_caret = 0;
    if (m_singleHighlight == node)
        m_singleHighlight = 0;
    m_nodes.erase(node);
}

void CNavAnalysisTree::DeleteChildren(AnaNode node)
{
    std::vector<AnaNode> children;
    // The node itself must exist, since at() throws for an unknown one. The swap empties its list
    // before the children are erased, so the list does not name nodes that are gone.
    children.swap(m_nodes.at(node).children);
    for (AnaNode c : children)
        Erase(c);
    Touch();
}

void CNavAnalysisTree::DeleteItem(AnaNode node)
{
    const tagANALYSISNODE* n = Node(node);
    if (!n)
        return;
    // The parent is read from the node, so the unlinking has to come before Erase. An unknown node
    // is ignored.
    std::vector<AnaNode>& siblings = ChildList(n->parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    Erase(node);
    Touch();
}

void CNavAnalysisTree::SetTextOf(AnaNode node, const std::string& text)
{
    auto it = m_nodes.find(node);
    if (it != m_nodes.end() && it->second.text != text) {
        it->second.text = text;
        Touch();
    }
}

void CNavAnalysisTree::SetStateImageOf(AnaNode node, int stateImage)
{
    auto it = m_nodes.find(node);
    if (it != m_nodes.end() && it->second.stateImage != stateImage) {
        it->second.stateImage = stateImage;
        Touch();
    }
}

// --- resolution through the results

CAnalysisErrorList* CNavAnalysisTree::ListOf(AnaNode node)
{
    // The serial is looked up on each call, so a list removed since the node was made gives null
    // and not a stale pointer. The ignored list is held apart from the others and is tried first.
    const CAnalysisEventHandler* h = HandlerOf(node);
    if (!h || h->NodeKind() != kAnaNodeList)
        return nullptr;
    if (m_results.ignored.Serial() == h->Object())
        return &m_results.ignored;
    for (CAnalysisErrorList* l : m_results.lists)
        if (l->Serial() == h->Object())
            return l;
    return nullptr;
}

CAnalysisErrorRun* CNavAnalysisTree::RunOf(AnaNode node)
{
    const CAnalysisEventHandler* h = HandlerOf(node);
    if (!h || h->NodeKind() != kAnaNodeRun)
        return nullptr;
    for (CAnalysisErrorRun* r : m_results.runs)
        if (r->Serial() == h->Object())
            return r;
    return nullptr;
}

CAnalysisPass* CNavAnalysisTree::PassOf(AnaNode node)
{
    // Works for a pass node and for nodes at any depth below it. It climbs to the pass and then
    // resolves the run above, since passes are reached through their run. A pass is known by the
    // serial of its error list.
    AnaNode n = node;
    while (n && !(HandlerOf(n) && HandlerOf(n)->NodeKind() == kAnaNodePass))
        n = ParentOf(n);
    if (!n)
        return nullptr;
    CAnalysisErrorRun* run = RunOf(ParentOf(n));
    if (!run)
        return nullptr;
    for (CAnalysisPass* p : run->Passes())
        if (p->Errors().Serial() == HandlerOf(n)->Object())
            return p;
    return nullptr;
}

CAnalysisErrorRun* CNavAnalysisTree::RunOfPass(AnaNode node)
{
    // Starts at the node itself and climbs to the run; a branch under a list root has none and
    // gives null.
    AnaNode n = node;
    while (n && !(HandlerOf(n) && HandlerOf(n)->NodeKind() == kAnaNodeRun))
        n = ParentOf(n);
    return n ? RunOf(n) : nullptr;
}

CAnalysisError* CNavAnalysisTree::ErrorOf(AnaNode node)
{
    const CAnalysisEventHandler* h = HandlerOf(node);
    // Relies on the order of the kind constants: those from the group error onwards stand for an
    // error or one of its sub-records, those before it for branches.
    if (!h || h->NodeKind() < kAnaNodeGroupError)
        return nullptr;
    const int id = static_cast<int>(h->Object());
    const CAnalysisErrorList* list = nullptr;
    // Picks the one list in which the id is searched. Group errors, and short or open items below
    // a pass, use the pass's list; other items use the list node above them.
    if (h->NodeKind() == kAnaNodeGroupError || (h->NodeKind() >= kAnaNodeShort && PassOf(node))) {
        CAnalysisPass* pass = PassOf(node);
        list = pass ? &pass->Errors() : nullptr;
    } else {
        AnaNode n = ParentOf(node);
        while (n && !(HandlerOf(n) && HandlerOf(n)->NodeKind() == kAnaNodeList))
            n = ParentOf(n);
        list = ListOf(n);
    }
    return list ? FindInList(*list, id) : nullptr;
}

CAnalysisError* CNavAnalysisTree::FindInList(const CAnalysisErrorList& list, int id)
{
    std::unordered_map<int, size_t>& index = m_errorIndex[list.Serial()];
    const std::vector<CAnalysisError*>& errors = list.Errors();
    auto it = index.find(id);
    // The index keeps the last known position of each id. If it says 7 and two earlier errors have
    // since been removed, the search tries 7 and 6, finds the error at 5 and stores that. The test
    // for an empty list protects the size() - 1 below.
    if (it != index.end() && !errors.empty()) {
        // Errors taken out before it move it towards the front: look back from where it was.
        for (size_t i = std::min(it->second, errors.size() - 1) + 1; i-- > 0;)
            if (errors[i]->GetId() == id) {
                it->second = i;
                return errors[i];
            }
    }
    // New to the index, or the list changed otherwise: number it again.
    index.clear();
    // The loop goes on after the match so that the whole list is numbered and later searches for
    // other ids start from a known place.
    CAnalysisError* found = nullptr;
    for (size_t i = 0; i < errors.size(); ++i) {
        index.emplace(errors[i]->GetId(), i);
        if (errors[i]->GetId() == id)
            found = errors[i];
    }
    return found;
}

// --- building

void CNavAnalysisTree::CollapseAndDeleteRoots()
{
    // The index is just a cache of positions and fills again on the next lookup.
    m_errorIndex.clear();
    std::vector<AnaNode> roots;
    roots.swap(m_roots);
    for (AnaNode r : roots)
        Erase(r);
    m_caret = 0;
    m_singleHighlight = 0;
    Touch();
}

void CNavAnalysisTree::RefreshAnalysisTree()
{
    // Everything is rebuilt closed and unselected. The order is ignored errors, runs, lists. An
    // empty ignored list gets no root, while an empty run or list gets one without a placeholder,
    // which Expand then refuses to open.
    CollapseAndDeleteRoots();
    if (!m_results.ignored.IsEmpty()) {
        const AnaNode n = NewNode(0, ListRootLabel(m_results.ignored), kAnaImageRoot,
                                  std::make_unique<CAnalysisEventHandler>(kAnaNodeList, m_results.ignored.Serial()));
        AddPlaceholder(n);
    }
    for (CAnalysisErrorRun* run : m_results.runs) {
        const AnaNode n = NewNode(0, RunLabel(*run), kAnaImageRoot,
                                  std::make_unique<CAnalysisEventHandler>(kAnaNodeRun, run->Serial()));
        if (!run->Passes().empty())
            AddPlaceholder(n);
    }
    for (CAnalysisErrorList* list : m_results.lists) {
        const AnaNode n = NewNode(0, ListRootLabel(*list), kAnaImageRoot,
                                  std::make_unique<CAnalysisEventHandler>(kAnaNodeList, list->Serial()));
        if (!list->IsEmpty())
            AddPlaceholder(n);
    }
}

bool CNavAnalysisTree::LoadAnalysisBranch(AnaNode node)
{
    // False means that the user aborted; a kind with nothing to load counts as loaded. The loaders
    // append, so a second call on a loaded branch would double its children, and
    // EnsureBranchLoaded guards against that.
    const CAnalysisEventHandler* h = HandlerOf(node);
    if (!h) {
        LogAssume(kAnaTreeSource, __LINE__);
        return true;
    }
    switch (h->NodeKind()) {
    case kAnaNodeRun:
        return LoadRun(node);
    case kAnaNodePass:
        return LoadPass(node);
    case kAnaNodeGroup:
        return LoadGroup(node);
    case kAnaNodeList:
        return LoadList(node);
    default:
        return true;
    }
}

bool CNavAnalysisTree::EnsureBranchLoaded(AnaNode node)
{
    if (!IsUnloaded(node))
        return true;
    // The placeholder must go first, because the loaders add behind whatever is there. After an
    // abort they put a placeholder back, so a later call tries again.
    DeleteChildren(node);
    return LoadAnalysisBranch(node);
}

bool CNavAnalysisTree::Expand(AnaNode node)
{
    tagANALYSISNODE* n = Node(node) ? &m_nodes.at(node) : nullptr;
    if (!n || n->children.empty())
        return false;
    if (IsUnloaded(node) && !EnsureBranchLoaded(node))
        return false;
    n = &m_nodes.at(node);
    // Loading can leave a branch without children, for example a group whose errors are all fixed
    // while fixed ones are hidden. Then there is nothing to open.
    if (n->children.empty())
        return false;
    n->expanded = true;
    Touch();
    return true;
}

void CNavAnalysisTree::Collapse(AnaNode node)
{
    auto it = m_nodes.find(node);
    if (it != m_nodes.end() && it->second.expanded) {
        it->second.expanded = false;
        Touch();
    }
}

bool CNavAnalysisTree::LoadRun(AnaNode node)
{
    CAnalysisErrorRun* run = RunOf(node);
    if (!run)
        return true;
    // Pass nodes carry the serial of the pass's error list, which is what PassOf compares. A pass
    // without errors gets no placeholder and so cannot be opened.
    for (CAnalysisPass* pass : run->Passes()) {
        const AnaNode p = NewNode(node, PassLabel(*pass), kAnaImagePass,
                                  std::make_unique<CAnalysisEventHandler>(kAnaNodePass, pass->Errors().Serial()));
        if (pass->GetErrorCount() > 0)
            AddPlaceholder(p);
    }
    return true;
}

bool CNavAnalysisTree::LoadPass(AnaNode node)
{
    CAnalysisPass* pass = PassOf(node);
    if (!pass)
        return true;
    // Groups appear in the order of the setup. The first error found in a group makes its node and
    // the break leaves the inner loop, so a group has at most one node here, and one without
    // errors has none.
    for (int group : AnalysisSetup().Groups()) {
        for (CAnalysisError* e : pass->Errors().Errors()) {
            if (!e->IsInGroup(group))
                continue;
            const AnaNode g = NewNode(node, GroupLabel(*pass, group), kAnaImageGroup,
                                      std::make_unique<CAnalysisEventHandler>(kAnaNodeGroup, group));
            AddPlaceholder(g);
            break;
        }
    }
    return true;
}

bool CNavAnalysisTree::LoadAborted(AnaNode node, int count, int interval)
{
    // The tests run from cheap to costly: the abort key is looked at only on each interval-th
    // error, and the user is asked only when it was pressed.
    if (count % interval != 0 || !IsAbortKeyPending() || !ConfirmAbort(false))
        return false;
    AddLogLine("Navigator: User aborted loading of Analysis Errors.", 1);
    // The half-filled branch is thrown away and returned to its unloaded state. Left as it was, it
    // would pass for complete and the remaining errors would not be loaded.
    tagANALYSISNODE& n = m_nodes.at(node);
    const int32_t kind = n.handler->NodeKind();
    const int64_t object = n.handler->Object();
    n.expanded = false;
    DeleteChildren(node);
    m_nodes.at(node).handler = std::make_unique<CAnalysisEventHandler>(kind, object);
    AddPlaceholder(node);
    return true;
}

bool CNavAnalysisTree::LoadGroup(AnaNode node)
{
    CAnalysisPass* pass = PassOf(node);
    if (!pass)
        return true;
    const int group = static_cast<int>(HandlerOf(node)->Object());
    const int method = GetGroupMethod();
    // The first switch is on for both "Layer, Type" and "Layer Only", so it alone decides what the
    // first level shows. The two-level flag then tells those two apart.
    const bool layerFirst = m_group[0];
    const bool twoLevel = method == kAnaGroupLayerType || method == kAnaGroupTypeLayer;
    SetBusy(true, false);
    const ProgressHandle progress = BeginProgress("loading Navigator Analysis errors");
    const std::vector<CAnalysisError*> errors = pass->Errors().Errors();
    const int total = static_cast<int>(errors.size());
    // 250 errors give an interval of 25, so the abort key is looked at ten times. Below 20 errors
    // it is looked at for each one.
    const int interval = total < 20 ? 1 : total / 10;

    // One first-level node with the second-level nodes under it, keyed by type or by layer,
    // whichever the first level does not use. The maps live only while the branch loads.
    struct MapPair {
        AnaNode node = 0;
        std::map<int, AnaNode> below;
    };
    std::map<int, MapPair> map;
    auto layerNode = [&](AnaNode parent, int layer, std::map<int, AnaNode>& in) -> AnaNode {
        CLayer* l = ValidAnaLayer(layer);
        // Errors without a layer and errors whose layer is not valid in the current design share
        // the key -1, and so a single "Non-specific" node.
        const int key = l ? layer : -1;
        auto it = in.find(key);
        if (it != in.end())
            return it->second;
        AnaNode made = l ? NewNode(parent, l->GetLabel(), kAnaImageLayerBase + LayerTypeIconIndex(l->Type),
                                   std::make_unique<CAnalysisEventHandler>(kAnaNodeLayer, layer))
                         : NewNode(parent, "Non-specific", kAnaImageNonSpecific,
                                   std::make_unique<CAnalysisEventHandler>(kAnaNodeLayer, -1));
        in[key] = made;
        return made;
    };
    auto typeNode = [&](AnaNode parent, int type) {
        return NewNode(parent, ErrorTypeName(type), kAnaImageType,
                       std::make_unique<CAnalysisEventHandler>(kAnaNodeType, type));
    };
    std::map<int, AnaNode> firstLevel;  // first-level nodes by key, as made
    int count = 0;
    for (CAnalysisError* e : errors) {
        ++count;
        // After an abort the nodes named in the maps are gone, so nothing below may run. The
        // progress display and the busy state are ended here because the normal end of the method
        // is not reached.
        if (LoadAborted(node, count, interval)) {
            EndProgress(progress);
            SetBusy(false, false);
            return false;
        }
        SetProgressPos(progress, (100 * count) / std::max(total, 1));
        // Fixed errors are left out here when they are hidden, so the counts added below cover the
        // items shown.
        if (!e->IsInGroup(group) || (!showFixed && e->IsFixed()))
            continue;
        AnaNode parent = node;
        if (method != kAnaGroupNone) {
            const int layer = FirstLayerOf(*e);
            int key = layerFirst ? layer : e->GetType();
            // Must agree with the key used in layerNode. Otherwise two unusable layers would give
            // two map entries for the one "Non-specific" node, and the labelling below would add a
            // count to it twice.
            if (layerFirst && !ValidAnaLayer(layer))
                key = -1;
            auto it = map.find(key);
            if (it == map.end()) {
                const AnaNode made = layerFirst ? layerNode(node, layer, firstLevel) : typeNode(node, e->GetType());
                it = map.emplace(key, MapPair{made, {}}).first;
            }
            parent = it->second.node;
            if (twoLevel) {
                if (layerFirst) {
                    auto s = it->second.below.find(e->GetType());
                    if (s == it->second.below.end())
                        s = it->second.below.emplace(e->GetType(), typeNode(parent, e->GetType())).first;
                    parent = s->second;
                } else {
                    parent = layerNode(parent, layer, it->second.below);
                }
            }
        }
        // Items in the information group get an image of their own and no highlight state, as they
        // cannot be highlighted from the tree.
        const bool info = group == AGT_DATAINFO;
        const AnaNode item = NewNode(parent, ErrorTypeName(e->GetType()), info ? kAnaImageInfo : ErrorStateImage(*e),
                                     std::make_unique<CAnalysisEventHandler>(kAnaNodeGroupError, e->GetId()));
        if (!info)
            m_nodes.at(item).stateImage = HighlightStateImage(e->IsHighlighted());
    }
    // The counts can go on only now, when all items are in place. They are read back from the item
    // images. Two types with 3/1/2/0 and 2/0/1/1 under the layer Top give it "Top (5/1/3/1)".
    if (method != kAnaGroupNone) {
        for (auto& [key, pair] : map) {
            (void)key;
            const std::string name = TextOf(pair.node);
            int total1 = 0, fixed1 = 0, open1 = 0, stale1 = 0;
            if (twoLevel) {
                for (const auto& [k2, second] : pair.below) {
                    (void)k2;
                    int fixed = 0, open = 0, stale = 0;
                    for (AnaNode c : ChildrenOf(second)) {
                        const int img = ImageOf(c);
                        fixed += img == kAnaImageFixed;
                        open += img == kAnaImageValid;
                        stale += img == kAnaImageStale;
                    }
                    SetTextOf(second, CountsText(TextOf(second), fixed + open + stale, fixed, open, stale));
                    total1 += fixed + open + stale;
                    fixed1 += fixed;
                    open1 += open;
                    stale1 += stale;
                }
            } else {
                // Only the total is taken from CountLeaves; the other three counters go to the
                // dummy, and the loop below counts them.
                int dummy = 0;
                CountLeaves(pair.node, total1, dummy, dummy, dummy);
                for (AnaNode c : ChildrenOf(pair.node)) {
                    const int img = ImageOf(c);
                    fixed1 += img == kAnaImageFixed;
                    open1 += img == kAnaImageValid;
                    stale1 += img == kAnaImageStale;
                }
            }
            SetTextOf(pair.node, CountsText(name, total1, fixed1, open1, stale1));
        }
    }
    EndProgress(progress);
    SetBusy(false, false);
    return true;
}

bool CNavAnalysisTree::LoadList(AnaNode node)
{
    CAnalysisErrorList* list = ListOf(node);
    if (!list)
        return true;
    SetBusy(true, false);
    const ProgressHandle progress = BeginProgress("loading Navigator Analysis errors");
    // List errors hang directly under the list, without grouping, and fixed ones are shown
    // whatever showFixed says.
    const std::vector<CAnalysisError*> errors = list->Errors();
    const int total = static_cast<int>(errors.size());
    const int interval = total < 20 ? 1 : total / 10;
    const STRID netIdName = StringPresent("NetID");
    // Loading also changes the errors: when the list has this property, its number is set on each
    // error of the AGT_NLC group. The text is read once, before the loop.
    const bool hasNetId = netIdName && list->HasProperty(netIdName);
    const int netId = hasNetId ? ReadNetIdText(StringPtr(list->GetProperty(netIdName))) : 0;
    int count = 0;
    for (CAnalysisError* e : errors) {
        ++count;
        if (LoadAborted(node, count, interval)) {
            EndProgress(progress);
            SetBusy(false, false);
            return false;
        }
        SetProgressPos(progress, (100 * count) / std::max(total, 1));
        if (hasNetId && e->IsInGroup(AGT_NLC))
            e->SetNetId(netId);
        AddListError(node, *e, false, 0);
    }
    EndProgress(progress);
    SetBusy(false, false);
    return true;
}

AnaNode CNavAnalysisTree::AddListError(AnaNode parent, CAnalysisError& e, bool first, size_t position)
{
    AnaNode item;
    auto h = std::make_unique<CAnalysisEventHandler>(kAnaNodeListError, e.GetId(), true);
    // By default the item goes to the end. With first set or a position above 0 it is made at the
    // front, taken out again and put in at the position, which is limited to the end of the list.
    if (first || position > 0) {
        item = NewNode(parent, ErrorTypeName(e.GetType()), ErrorStateImage(e), std::move(h), true);
        // NewNode put it first; move it to its place.
        std::vector<AnaNode>& c = m_nodes.at(parent).children;
        c.erase(c.begin());
        c.insert(c.begin() + static_cast<std::ptrdiff_t>(std::min(position, c.size())), item);
    } else {
        item = NewNode(parent, ErrorTypeName(e.GetType()), ErrorStateImage(e), std::move(h));
    }
    m_nodes.at(item).stateImage = HighlightStateImage(e.IsHighlighted());
    const int records = e.GetSubRecordCount();
    // Sub-records become short items for type 105 and open items for other types. Each carries the
    // id of its error plus its own index, so ErrorOf leads back to the same error.
    const bool isShort = e.GetType() == 105;
    for (int i = 0; i < records; ++i) {
        const AnaNode sub = NewNode(item, e.GetSubRecordLabel(i), isShort ? kAnaImageShort : kAnaImageOpen,
                                    std::make_unique<CAnalysisEventHandler>(isShort ? kAnaNodeShort : kAnaNodeOpen,
                                                                            e.GetId(), true, i));
        m_nodes.at(sub).stateImage = HighlightStateImage(e.IsSubRecordHighlighted(i));
    }
    return item;
}

// --- collecting

std::vector<CNavAnalysisTree::tagBranchError> CNavAnalysisTree::CollectBranchErrors(AnaNode node)
{
    // Gathers the lowest items that stand for errors, loading unloaded branches on the way. An
    // error item with sub-records is entered and not listed itself, so three sub-records give
    // three entries with the same error id.
    std::vector<tagBranchError> out;
    std::function<void(AnaNode)> walk = [&](AnaNode n) {
        // When the user aborts the loading, this branch adds nothing, but what was gathered
        // elsewhere is kept.
        if (!EnsureBranchLoaded(n))
            return;
        const std::vector<AnaNode> children = ChildrenOf(n);
        for (AnaNode c : children) {
            if (IsUnloaded(c) || (!ChildrenOf(c).empty() && !IsPlaceholder(ChildrenOf(c).front())))
                walk(c);
            else if (const CAnalysisEventHandler* h = HandlerOf(c); h && h->NodeKind() >= kAnaNodeGroupError)
                out.push_back({c, static_cast<int>(h->Object())});
        }
    };
    walk(node);
    return out;
}

AnaNode CNavAnalysisTree::FindErrorItemById(AnaNode node, int id)
{
    // Searches depth first and loads branches as it meets them, so a search can fill much of the
    // tree. It does not go below error items, so the result is the error's own item and not a
    // sub-record. 0 means not found.
    if (!EnsureBranchLoaded(node))
        return 0;
    const std::vector<AnaNode> children = ChildrenOf(node);
    for (AnaNode c : children) {
        const CAnalysisEventHandler* h = HandlerOf(c);
        if (h && (h->NodeKind() == kAnaNodeGroupError || h->NodeKind() == kAnaNodeListError) && h->Object() == id)
            return c;
        if (h && h->NodeKind() < kAnaNodeGroupError && HasChildren(c))
            if (AnaNode found = FindErrorItemById(c, id))
                return found;
    }
    return 0;
}

std::vector<AnaNode> CNavAnalysisTree::VisibleNodes() const
{
    // Lists the nodes from top to bottom as they show, going only into expanded branches.
    std::vector<AnaNode> out;
    std::function<void(const std::vector<AnaNode>&)> walk = [&](const std::vector<AnaNode>& list) {
        for (AnaNode n : list) {
            out.push_back(n);
            if (IsExpanded(n))
                walk(ChildrenOf(n));
        }
    };
    walk(m_roots);
    return out;
}

int CNavAnalysisTree::CollectSelectedItems(std::vector<AnaNode>& out, int nodeKind) const
{
    // Selected nodes inside closed branches are left out. Items are added to what out already
    // holds, so calls for several kinds can share one vector, and the returned number is its whole
    // size. The kind -1 takes any node.
    for (AnaNode n : VisibleNodes()) {
        const tagANALYSISNODE* node = Node(n);
        if (!node->selected)
            continue;
        if (nodeKind == -1 || (node->handler && node->handler->NodeKind() == nodeKind))
            out.push_back(n);
    }
    return static_cast<int>(out.size());
}

// --- keeping up to date

AnaNode CNavAnalysisTree::FindRoot(int32_t kind, int64_t object) const
{
    // Kind and number are compared together, since the number means something different for each
    // kind of node.
    for (AnaNode r : m_roots) {
        const CAnalysisEventHandler* h = HandlerOf(r);
        if (h && h->NodeKind() == kind && h->Object() == object)
            return r;
    }
    return 0;
}

void CNavAnalysisTree::UpdateIgnoredErrorsBranch(CAnalysisError& error)
{
    // Expects the error to be in the ignored list already: both the label and the position are
    // read from that list.
    CAnalysisErrorList& ignored = m_results.ignored;
    const AnaNode root = FindRoot(kAnaNodeList, ignored.Serial());
    if (!root) {
        const AnaNode n = NewNode(0, ListRootLabel(ignored), kAnaImageRoot,
                                  std::make_unique<CAnalysisEventHandler>(kAnaNodeList, ignored.Serial()), true);
        AddPlaceholder(n);
        return;
    }
    SetTextOf(root, ListRootLabel(ignored));
    // With the first error in the list a placeholder is enough, as opening the branch then loads
    // the error.
    if (ignored.GetCount() == 1) {
        if (ChildrenOf(root).empty())
            AddPlaceholder(root);
        return;
    }
    // An unloaded branch will find the error when it loads. An item added now would stand next to
    // the placeholder and appear a second time after loading.
    if (IsUnloaded(root) || ChildrenOf(root).empty())
        return;
    const int at = ignored.IndexOf(&error);
    if (at < 0)
        return;
    // After the item of the error that precedes it in the list.
    size_t position = 0;
    // The error at index 3 goes behind the item of the error at index 2. If that item is not found
    // the position stays 0 and the new item goes first.
    if (at > 0) {
        const int before = ignored.GetAt(at - 1)->GetId();
        const std::vector<AnaNode>& c = ChildrenOf(root);
        for (size_t i = 0; i < c.size(); ++i)
            if (HandlerOf(c[i]) && HandlerOf(c[i])->Object() == before) {
                position = i + 1;
                break;
            }
    }
    AddListError(root, error, position == 0, position);
}

void CNavAnalysisTree::UpdateErrorListLabel(CAnalysisErrorList& list)
{
    const AnaNode root = FindRoot(kAnaNodeList, list.Serial());
    if (!root)
        return;
    // The label is set from the current count, so the error must have left the list before this
    // call. A list that has become empty loses its root.
    SetTextOf(root, ListRootLabel(list));
    if (list.GetCount() == 0)
        DeleteItem(root);
}

void CNavAnalysisTree::CountLeaves(AnaNode node, int& total, int& fixed, int& open, int& stale) const
{
    // Adds to the counters without clearing them, so the caller has to start from zero.
    for (AnaNode c : ChildrenOf(node)) {
        if (HasChildren(c) && !IsUnloaded(c)) {
            CountLeaves(c, total, fixed, open, stale);
            continue;
        }
        ++total;
        const int img = ImageOf(c);
        fixed += img == kAnaImageFixed;
        open += img == kAnaImageValid;
        stale += img == kAnaImageStale;
    }
}

std::string CNavAnalysisTree::NamePart(const std::string& label)
{
    std::string name = label;
    // Undoes the count and the polarity tail of a label: "Top [Dark] (5/1/3/1)" gives "Top". The
    // last bracket is taken, and only with a blank before it; the test for a position above 0
    // keeps the index from going below the start.
    const size_t paren = name.rfind('(');
    if (paren != std::string::npos && paren > 0 && name[paren - 1] == ' ')
        name.resize(paren - 1);
    const size_t bracket = name.rfind('[');
    if (bracket != std::string::npos && bracket > 0 && name[bracket - 1] == ' ') {
        // Just these three tails are cut, so a name that itself ends in brackets, such as "Inner
        // [2]", stays whole.
        const std::string tail = name.substr(bracket);
        if (tail == "[Clear]" || tail == "[Dark]" || tail == "[Mixed]")
            name.resize(bracket - 1);
    }
    return name;
}

void CNavAnalysisTree::RelabelBelow(AnaNode node)
{
    // The start node keeps its text, since its caller has already set it; only loaded branches
    // below it get new counts.
    struct Counts {
        int total = 0, fixed = 0, open = 0, stale = 0;
    };
    // One walk: each node's counts are the sums of its children's, its leaves counted once.
    std::function<Counts(tagANALYSISNODE&)> walk = [&](tagANALYSISNODE& n) {
        Counts sum;
        for (AnaNode c : n.children) {
            tagANALYSISNODE& child = m_nodes.at(c);
            // The same test as IsUnloaded, made on the map entries at hand. An unloaded branch is
            // not entered and its label stays as it is.
            const bool unloaded = !child.children.empty() && !m_nodes.at(child.children.front()).handler &&
                                  m_nodes.at(child.children.front()).text == kPlaceholderText;
            if (!child.children.empty() && !unloaded) {
                const Counts below = walk(child);
                // The old count is cut off at its bracket and the new one put in its place: "Drill
                // (3/1/2/0)" becomes "Drill (2/1/1/0)" after an open error was taken out.
                std::string name = child.text;
                const size_t paren = name.rfind('(');
                if (paren != std::string::npos && paren > 0 && name[paren - 1] == ' ')
                    name.resize(paren - 1);
                std::string text = CountsText(name, below.total, below.fixed, below.open, below.stale);
                if (text != child.text) {
                    child.text = std::move(text);
                    Touch();
                }
                sum.total += below.total;
                sum.fixed += below.fixed;
                sum.open += below.open;
                sum.stale += below.stale;
                continue;
            }
            ++sum.total;
            sum.fixed += child.image == kAnaImageFixed;
            sum.open += child.image == kAnaImageValid;
            sum.stale += child.image == kAnaImageStale;
        }
        return sum;
    };
    auto it = m_nodes.find(node);
    if (it != m_nodes.end())
        walk(it->second);
}

void CNavAnalysisTree::UpdateRunLabels(CAnalysisErrorRun& run, CAnalysisPass& pass)
{
    // Run and pass have labels of their own, and the counts below the pass are summed again. A
    // pass whose node is not loaded yet is not found, and its label is made when the run loads.
    const AnaNode root = FindRoot(kAnaNodeRun, run.Serial());
    if (!root)
        return;
    SetTextOf(root, RunLabel(run));
    for (AnaNode p : ChildrenOf(root)) {
        const CAnalysisEventHandler* h = HandlerOf(p);
        if (h && h->NodeKind() == kAnaNodePass && h->Object() == pass.Errors().Serial()) {
            SetTextOf(p, PassLabel(pass));
            RelabelBelow(p);
            return;
        }
    }
}

bool CNavAnalysisTree::UnhighlightAllAnalysisErrors()
{
    // Walks the nodes that exist and loads no branch. The result tells whether any highlight was
    // turned off.
    bool changed = false;
    std::function<void(AnaNode)> walk = [&](AnaNode n) {
        const CAnalysisEventHandler* h = HandlerOf(n);
        if (h && (h->NodeKind() == kAnaNodeGroupError || h->NodeKind() == kAnaNodeListError)) {
            CAnalysisError* e = ErrorOf(n);
            if (e && e->IsValid() && !e->IsInGroup(AGT_DATAINFO) && e->IsHighlighted()) {
                e->Unhighlight();
                e->SetHighlighted(false);
                SetStateImageOf(n, 1);
                changed = true;
            }
        } else if (h && (h->NodeKind() == kAnaNodeShort || h->NodeKind() == kAnaNodeOpen)) {
            CAnalysisError* e = ErrorOf(n);
            if (e && e->IsSubRecordHighlighted(h->Index())) {
                e->SetSubRecordHighlight(h->Index(), false);
                SetStateImageOf(n, 1);
                changed = true;
            }
        }
        const std::vector<AnaNode> children = ChildrenOf(n);
        for (AnaNode c : children)
            walk(c);
    };
    const std::vector<AnaNode> roots = m_roots;
    for (AnaNode r : roots)
        walk(r);
    return changed;
}

void CNavAnalysisTree::ClearSingleErrorHighlight(const CAnalysisError* except)
{
    if (!singleErrorHighlight || !m_singleHighlight)
        return;
    const AnaNode item = m_singleHighlight;
    // The excepted error is the one about to be toggled. Unhighlighting it here would make the
    // toggle see it as off, and a click meant to turn it off would light it again.
    if (CAnalysisError* e = ErrorOf(item); e && e != except) {
        e->Unhighlight();
        e->SetHighlighted(false);
        SetStateImageOf(item, 1);
        AnalysisView().AutoRedraw();
    }
    // Forgotten even when its error was spared; the caller sets it again from the new state.
    m_singleHighlight = 0;
}

// --- selection

void CNavAnalysisTree::Select(AnaNode node, bool on)
{
    auto it = m_nodes.find(node);
    if (it != m_nodes.end() && it->second.selected != on) {
        it->second.selected = on;
        Touch();
    }
}

void CNavAnalysisTree::ClearTreeSelection()
{
    // Goes through all nodes and not just the visible ones, so nothing stays selected inside a
    // closed branch.
    for (auto& [id, n] : m_nodes) {
        (void)id;
        n.selected = false;
    }
    Touch();
}

void CNavAnalysisTree::SelectCaret(AnaNode node)
{
    if (!Node(node))
        return;
    ClearTreeSelection();
    // The branches above can be opened by their flag alone: the node exists, so they are already
    // loaded.
    for (AnaNode p = ParentOf(node); p; p = ParentOf(p))
        m_nodes.at(p).expanded = true;
    m_nodes.at(node).selected = true;
    m_caret = node;
    Touch();
}

// --- the background menu

std::vector<PopupMenuEntry> CNavAnalysisTree::BackgroundMenu() const
{
    std::vector<PopupMenuEntry> menu;
    auto entry = [](int id, const char* text, bool checked = false) {
        PopupMenuEntry e;
        e.id = id;
        e.text = text;
        e.checked = checked;
        return e;
    };
    menu.push_back(entry(kAnaCmdShowFixed, "Show Fixed", showFixed));
    menu.push_back(entry(kAnaCmdSingleClick, "Single Click Highlight", singleClickHighlight));
    menu.push_back(entry(kAnaCmdSingleError, "Single Error Highlight", singleErrorHighlight));
    menu.push_back(entry(kAnaCmdFindError, "Find Error..."));
    menu.push_back(entry(kAnaCmdDeleteAll, "Delete All..."));
    menu.push_back(entry(kAnaCmdReport, "Report..."));
    PopupMenuEntry groupBy = entry(0, "Group By");
    static const char* const kMethods[] = {"Layer, Type", "Type, Layer", "Layer Only", "Type Only", "None"};
    // The ids count up from kAnaCmdGroupFirst in the order of the methods, and RunMenuCommand
    // subtracts it again, so these names must keep that order.
    for (int m = 0; m < 5; ++m)
        groupBy.subMenu.push_back(entry(kAnaCmdGroupFirst + m, kMethods[m], m == GetGroupMethod()));
    menu.push_back(groupBy);
    menu.push_back(PopupMenuEntry::Separator());
    PopupMenuEntry run = entry(0, "Run");
    // Without an open design, or while the program waits for input, the submenu stays empty and is
    // then left out together with its separator.
    if (m_host && m_host->IsDesignOpen() && !GetEnvironment().WaitingForInput) {
        run.subMenu.push_back(entry(32864, "DRC/MRC..."));
        run.subMenu.push_back(entry(33154, "Netlist Compare..."));
        run.subMenu.push_back(entry(33089, "Layer Compare..."));
        run.subMenu.push_back(entry(33090, "Find Duplicates..."));
        run.subMenu.push_back(entry(32908, "Copper Area..."));
    }
    if (!run.subMenu.empty()) {
        menu.push_back(run);
        menu.push_back(PopupMenuEntry::Separator());
    }
    menu.push_back(entry(kAnaCmdUnhighlightAll, "Unhighlight All"));
    return menu;
}

int CNavAnalysisTree::OnRClickNowhere(const TreeHit& hit, AnaNode rowItem)
{
    // A click on an item itself is not handled here and gives 0. Once the menu was shown the
    // answer is 1, even when nothing was chosen.
    if (!(hit.flags & (kTreeHitNowhere | kTreeHitOnIndent | kTreeHitOnRight)))
        return 0;
    PopupMenuRequest request;
    request.entries = BackgroundMenu();
    const int choice = UiPort().PopupMenu(request);
    if (choice)
        RunMenuCommand(choice, rowItem);
    return 1;
}

void CNavAnalysisTree::ReportEntries(AnaNode rowItem)
{
    std::vector<CAnalysisErrorEntry> entries;
    // Without a row item the whole tree is reported, otherwise what lies below that item.
    const std::vector<AnaNode> nodes = rowItem ? ChildrenOf(rowItem) : m_roots;
    for (AnaNode n : nodes) {
        const CAnalysisEventHandler* h = HandlerOf(n);
        if (!h)
            continue;
        if (h->NodeKind() == kAnaNodeRun) {
            // Runs are walked level by level so that each entry can carry its run and pass. A run
            // or pass whose loading was aborted is skipped. Entries from other branches have null
            // for both.
            if (!EnsureBranchLoaded(n))
                continue;
            CAnalysisErrorRun* run = RunOf(n);
            const std::vector<AnaNode> passes = ChildrenOf(n);
            for (AnaNode p : passes) {
                if (!EnsureBranchLoaded(p))
                    continue;
                CAnalysisPass* pass = PassOf(p);
                const std::vector<AnaNode> groups = ChildrenOf(p);
                for (AnaNode g : groups)
                    for (const tagBranchError& b : CollectBranchErrors(g))
                        if (CAnalysisError* e = ErrorOf(b.item))
                            entries.push_back({run, pass, e});
            }
        } else {
            for (const tagBranchError& b : CollectBranchErrors(n))
                if (CAnalysisError* e = ErrorOf(b.item))
                    entries.push_back({nullptr, nullptr, e});
        }
    }
    WriteAnalysisReport(m_results, entries, nullptr);
}

void CNavAnalysisTree::RunMenuCommand(int command, AnaNode rowItem)
{
    switch (command) {
    case kAnaCmdShowFixed:
        showFixed = !showFixed;
        // LoadGroup leaves fixed errors out while it loads, so the switch takes effect only when
        // the tree is built again.
        RefreshAnalysisTree();
        return;
    case kAnaCmdSingleClick:
        singleClickHighlight = !singleClickHighlight;
        AppSettings().PutInt(kAnaSection, "Single Click", singleClickHighlight ? 1 : 0);
        return;
    case kAnaCmdSingleError:
        // Turning the mode on first ends the highlights in the tree, since from then on
        // m_singleHighlight remembers one item only.
        if (!singleErrorHighlight)
            UnhighlightAllAnalysisErrors();
        singleErrorHighlight = !singleErrorHighlight;
        AppSettings().PutInt(kAnaSection, "Single Error Highlight", singleErrorHighlight ? 1 : 0);
        return;
    case kAnaCmdFindError: {
        const std::optional<std::string> text = PromptForString("Find Error by Id", "", "", 40);
        if (!text)
            return;
        const int id = std::atoi(text->substr(0, 40).c_str());
        SetBusy(true, false);
        // Searches below the row item when there is one, else root by root until the first hit.
        // The roots are copied because the search loads branches.
        AnaNode found = 0;
        if (rowItem)
            found = FindErrorItemById(rowItem, id);
        else {
            const std::vector<AnaNode> roots = m_roots;
            for (AnaNode r : roots)
                if ((found = FindErrorItemById(r, id)) != 0)
                    break;
        }
        SetBusy(false, false);
        if (found)
            SelectCaret(found);
        else
            ShowMessage(MsgOk | MsgIconInformation, "Note", "Error not found.");
        return;
    }
    case kAnaCmdDeleteAll:
        if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", "Are you sure?") != IdYes)
            return;
        // The results go first and the nodes after them. In between, the nodes resolve to nothing,
        // as they hold numbers and no pointers.
        ClearResults(m_results);
        MarkAnalysisResultsChanged();
        m_singleHighlight = 0;
        RefreshAnalysisTree();
        return;
    case kAnaCmdReport:
        ReportEntries(rowItem);
        return;
    case kAnaCmdUnhighlightAll:
        m_singleHighlight = 0;
        UnhighlightAllAnalysisErrors();
        return;
    default:
        break;
    }
    if (command >= kAnaCmdGroupFirst && command < kAnaCmdGroupFirst + 5) {
        SetGroupMethod(command - kAnaCmdGroupFirst);
        return;
    }
    // The menu ids are turned into the host's command numbers by the table below. A new entry
    // needs its id in this test, in the table and in BackgroundMenu.
    if (m_host && (command == 32864 || command == 33154 || command == 33089 || command == 33090 || command == 32908)) {
        static const std::pair<int, int> kRuns[] = {{32864, 2330}, {33154, 1000}, {33089, 2260}, {33090, 2370}, {32908, 2110}};
        for (const auto& [id, number] : kRuns)
            if (id == command)
                m_host->RunCommand(number);
    }
}

// --- tips

std::string CNavAnalysisTree::InfoTip(AnaNode node) const
{
    const CAnalysisEventHandler* h = HandlerOf(node);
    if (!h || h->Kind() != kHandlerAnalysis)
        return {};
    // The order of the numbers named in these texts is the one CountsText writes: total, fixed,
    // open, stale.
    switch (h->NodeKind()) {
    case kAnaNodeList:
        return "List (error count)";
    case kAnaNodeRun:
        return "Run (total/fixed/not fixed/not valid)";
    case kAnaNodePass:
        return "Pass (total/fixed/not fixed/not valid)";
    case kAnaNodeGroup:
        return "Group (total/fixed/not fixed/not valid)";
    case kAnaNodeLayer:
        return "Layer (total/fixed/not fixed/not valid)";
    case kAnaNodeType:
        return "Type (total/fixed/not fixed/not valid)";
    case kAnaNodeGroupError:
    case kAnaNodeListError:
        return "Error/Info";
    default:
        return {};
    }
}

// --- the items' handlers

namespace {
// Relies on the kinds for error items and their sub-records being consecutive constants, from the
// group error to the open item.
bool IsErrorKind(int32_t kind) { return kind >= kAnaNodeGroupError && kind <= kAnaNodeOpen; }

PopupMenuEntry AnaMenuEntry(int id, const char* text, bool enabled = true, bool checked = false)
{
    PopupMenuEntry e;
    e.id = id;
    e.text = text;
    e.enabled = enabled;
    e.checked = checked;
    return e;
}

std::string ErrorIdPrompt(const char* what, int id) { return std::string(what) + " " + std::to_string(id); }
}  // namespace

AnaNode CNavAnalysisTree::TakeLabelEditRequest()
{
    // The Rename command only notes its node; whoever edits the label fetches it here, once, as
    // reading clears it. A node deleted in the meantime gives 0.
    const AnaNode n = m_labelEdit;
    m_labelEdit = 0;
    return Node(n) ? n : 0;
}

void CNavAnalysisTree::ToggleErrorHighlight(AnaNode item)
{
    CAnalysisError* e = ErrorOf(item);
    if (!e)
        return;
    // The highlight of another error ends first. This error is spared, so the test below sees its
    // real state.
    ClearSingleErrorHighlight(e);
    if (e->IsHighlighted()) {
        e->Unhighlight();
    } else {
        e->Highlight();
        SendViewToCrossProbe();
    }
    // The item is remembered only when it is now highlighted and the single mode is on; otherwise
    // there is nothing for the next toggle to clear.
    m_singleHighlight = e->IsHighlighted() && singleErrorHighlight ? item : 0;
    SetStateImageOf(item, HighlightStateImage(e->IsHighlighted()));
}

int CNavAnalysisTree::OnClick(AnaNode item)
{
    const CAnalysisEventHandler* h = HandlerOf(item);
    if (!singleClickHighlight || !h || !IsErrorKind(h->NodeKind()))
        return 0;
    // Short and open items act on a single click as on a double click. The label flag is passed
    // along, though that path does not look at it.
    if (h->NodeKind() >= kAnaNodeShort)
        return OnDblClick(item, kTreeHitOnLabel);
    CAnalysisError* e = ErrorOf(item);
    if (e && e->IsInGroup(AGT_DATAINFO))
        ShowErrorProperties(item);
    else if (e)
        ToggleErrorHighlight(item);
    return 1;
}

namespace {
// The text's lines, leaving out the empty ones and those of a single blank.
std::vector<std::string> AnaInfoLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // With <= an empty text or one ending in a line break gets a last round with an empty piece,
    // which is dropped. Then start lies past the size and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line != " ")
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
}  // namespace

void CNavAnalysisTree::ShowErrorInfo(CAnalysisError* error)
{
    CPropertiesBarModel& pane = PropertiesBar();
    // Cleared before the null test, so calling this without an error empties the pane.
    pane.Clear(false);
    if (!error)
        return;
    const bool info = error->IsInGroup(AGT_DATAINFO) || !error->IsTrueError();
    pane.AddRow("Type", info ? "Analysis Information" : "Analysis Error");
    pane.AddRow("Name", ErrorTypeName(error->GetType()));
    pane.AddRow("Id", std::to_string(error->GetId()));
    if (!info) {
        // The order matters: a fixed error shows as fixed even when it is invalid, and CanFix is
        // asked only for an error that is valid and not fixed.
        const char* state = error->IsFixed() ? "Fixed"
                            : !error->IsValid() ? "Invalid"
                            : error->CanFix()   ? "Fixable"
                                                : "Unfixable";
        pane.AddRow("Fix State", state);
        const std::string rule = error->GetRuleText();
        if (!rule.empty())
            pane.AddRow("Rule", rule);
    }
    const std::string actual = error->GetDescription(0);
    // Information and netlist-compare errors say all in their description.
    const bool actualIsData = info || error->IsInGroup(AGT_NLC);
    if (!actualIsData)
        pane.AddRow("Actual", actual);
    // For information and netlist errors the description is split into the data rows, which
    // replace the "Actual" row; for others the data rows come from the items text.
    const std::vector<std::string> lines = AnaInfoLines(actualIsData ? actual : error->GetItemsText());
    for (size_t i = 0; i < lines.size(); ++i)
        pane.AddRow("Data" + std::to_string(i + 1), lines[i]);
}

int CNavAnalysisTree::OnSelChanged(AnaNode node, bool byMouse)
{
    const CAnalysisEventHandler* h = HandlerOf(node);
    if (!h)
        return 0;
    const int32_t kind = h->NodeKind();
    if (kind == kAnaNodeGroup) {
        ShowErrorInfo(nullptr);
        return 0;
    }
    // The flag brings in the short and open items, which AddListError makes with it set.
    const bool errorItem = kind == kAnaNodeGroupError || kind == kAnaNodeListError || h->ErrorFlag();
    // Only a selection made without the mouse toggles here. A mouse click is left to OnClick,
    // which toggles the highlight itself; doing it in both places would undo it.
    if (!byMouse && singleClickHighlight && errorItem) {
        CAnalysisError* e = ErrorOf(node);
        if (e && e->IsInGroup(AGT_DATAINFO)) {
            ShowErrorProperties(node);
            ShowErrorInfo(e);
            return 1;
        }
        if (e && (kind == kAnaNodeShort || kind == kAnaNodeOpen)) {
            const int index = h->Index();
            e->SetSubRecordHighlight(index, !e->IsSubRecordHighlighted(index));
            SetStateImageOf(node, HighlightStateImage(e->IsSubRecordHighlighted(index)));
        } else if (e) {
            ToggleErrorHighlight(node);
        }
    }
    ShowErrorInfo(IsErrorKind(kind) ? ErrorOf(node) : nullptr);
    // A visible property sheet follows the selection; a hidden one is left alone.
    if (m_sheet && m_sheet->IsVisible()) {
        RetargetPropertySheet(node);
        return 1;
    }
    return 0;
}

int CNavAnalysisTree::OnDblClick(AnaNode item, unsigned hitFlags)
{
    const CAnalysisEventHandler* h = HandlerOf(item);
    if (!h || !IsErrorKind(h->NodeKind()))
        return 0;
    CAnalysisError* e = ErrorOf(item);
    if (h->NodeKind() == kAnaNodeShort || h->NodeKind() == kAnaNodeOpen) {
        if (!e)
            return 1;
        const int index = h->Index();
        // An open item lights its whole error first, and the parent item's state image has to
        // follow. Only then is its own sub-record toggled. A short item toggles its sub-record
        // alone.
        if (h->NodeKind() == kAnaNodeOpen && !e->IsHighlighted()) {
            e->Highlight();
            SetStateImageOf(ParentOf(item), HighlightStateImage(e->IsHighlighted()));
        }
        e->SetSubRecordHighlight(index, !e->IsSubRecordHighlighted(index));
        SetStateImageOf(item, HighlightStateImage(e->IsSubRecordHighlighted(index)));
        return 1;
    }
    // Sub-records are done by now; for the error item itself only a hit on the label counts.
    if (!(hitFlags & kTreeHitOnLabel))
        return 0;
    // Information and errors no longer valid cannot be highlighted, yet the click counts as
    // handled.
    if (!e || e->IsInGroup(AGT_DATAINFO) || !e->IsValid())
        return 1;
    ToggleErrorHighlight(item);
    return 1;
}

bool CNavAnalysisTree::OnBeginLabelEdit(AnaNode item) const
{
    // Runs are the only nodes whose label can be edited, matching OnEndLabelEdit, which renames
    // nothing else.
    const CAnalysisEventHandler* h = HandlerOf(item);
    return h && h->NodeKind() == kAnaNodeRun;
}

bool CNavAnalysisTree::OnEndLabelEdit(AnaNode item, const std::optional<std::string>& text)
{
    CAnalysisErrorRun* run = RunOf(item);
    // A missing text means that there is no new name to set, so the run keeps its old one.
    if (!run || !text)
        return false;
    run->name = StringId(*text);
    // The node shows the typed text as it is until UpdateRunLabels or a refresh sets the label
    // from RunLabel.
    SetTextOf(item, *text);
    return true;
}

bool CNavAnalysisTree::FindErrorOwners(AnaNode item, CAnalysisErrorList*& list, CAnalysisErrorRun*& run,
                                       CAnalysisPass*& pass)
{
    list = nullptr;
    run = nullptr;
    pass = nullptr;
    // Climbs from the parent, so a pass is met before its run. A list ends the climb at once,
    // which leaves run and pass null.
    for (AnaNode n = ParentOf(item); n; n = ParentOf(n)) {
        const CAnalysisEventHandler* h = HandlerOf(n);
        if (!h)
            continue;
        if (h->NodeKind() == kAnaNodeList) {
            list = ListOf(n);
            break;
        }
        if (h->NodeKind() == kAnaNodePass)
            pass = PassOf(n);
        if (h->NodeKind() == kAnaNodeRun) {
            run = RunOf(n);
            break;
        }
    }
    // True promises either a list or both a run and a pass. ShowErrorProperties and
    // TakeOutErrorItem dereference them on the strength of this.
    return list || (run && pass);
}

void CNavAnalysisTree::ShowListProperties(const CAnalysisErrorList& list, const CAnalysisError* error)
{
    // The sheet is made on first use and given new content after that, so the tree has one at
    // most.
    if (m_sheet)
        m_sheet->ShowList(list, error);
    else
        m_sheet = std::make_unique<CAnalysisPropertySheet>("Analysis Properties", list, error);
}

void CNavAnalysisTree::ShowRunProperties(const CAnalysisErrorRun& run, const CAnalysisPass* pass,
                                         const CAnalysisError* error)
{
    if (m_sheet)
        m_sheet->ShowRun(run, pass, error);
    else
        m_sheet = std::make_unique<CAnalysisPropertySheet>("Analysis Properties", run, pass, error);
}

int CNavAnalysisTree::CountSelectedOf(int nodeKind) const
{
    std::vector<AnaNode> selected;
    CollectSelectedItems(selected, nodeKind);
    return static_cast<int>(selected.size());
}

void CNavAnalysisTree::ShowErrorProperties(AnaNode item)
{
    CAnalysisErrorList* list;
    CAnalysisErrorRun* run;
    CAnalysisPass* pass;
    CAnalysisError* error = ErrorOf(item);
    if (!error || !FindErrorOwners(item, list, run, pass))
        return;
    if (list)
        ShowListProperties(*list, error);
    else
        ShowRunProperties(*run, pass, error);
}

void CNavAnalysisTree::RetargetPropertySheet(AnaNode node)
{
    const CAnalysisEventHandler* h = HandlerOf(node);
    if (!m_sheet || !m_sheet->IsVisible() || !h)
        return;
    // A group leaves the sheet as it is, while layers and types, which have no properties to show,
    // empty it.
    switch (h->NodeKind()) {
    case kAnaNodeGroup:
        return;
    case kAnaNodeList:
        if (CAnalysisErrorList* list = ListOf(node))
            m_sheet->ShowList(*list, nullptr);
        return;
    case kAnaNodeRun:
        if (CAnalysisErrorRun* run = RunOf(node))
            m_sheet->ShowRun(*run, nullptr, nullptr);
        return;
    case kAnaNodePass: {
        CAnalysisPass* pass = PassOf(node);
        CAnalysisErrorRun* run = RunOf(ParentOf(node));
        if (pass && run)
            m_sheet->ShowRun(*run, pass, nullptr);
        return;
    }
    case kAnaNodeLayer:
    case kAnaNodeType:
        m_sheet->ShowEmpty();
        return;
    default:
        if (IsErrorKind(h->NodeKind()))
            ShowErrorProperties(node);
        return;
    }
}

void CNavAnalysisTree::HidePropertySheet()
{
    if (m_sheet)
        m_sheet->Close();
}

bool CNavAnalysisTree::TakeOutErrorItem(AnaNode item, CAnalysisError*& error)
{
    CAnalysisErrorList* list;
    CAnalysisErrorRun* run;
    CAnalysisPass* pass;
    // The error and its owners are found through the parents of the item, so this has to come
    // before any node is deleted. On success the error is out of its list and the caller has to
    // delete it or hand it on.
    error = ErrorOf(item);
    if (!error || !FindErrorOwners(item, list, run, pass))
        return false;
    // The item goes, and every grouping node it leaves empty; passes and lists stay.
    AnaNode n = item;
    // For the last error of a type below a layer, the item, the type, the layer and the group go
    // in turn, and the climb stops at the pass. The parent is fetched before the deletion, since
    // the node is gone afterwards.
    for (;;) {
        const AnaNode parent = ParentOf(n);
        DeleteItem(n);
        const CAnalysisEventHandler* ph = HandlerOf(parent);
        if (!parent || !ph || ph->NodeKind() == kAnaNodeList || ph->NodeKind() == kAnaNodePass ||
            ph->NodeKind() == kAnaNodeRun || HasChildren(parent))
            break;
        n = parent;
    }
    if (m_singleHighlight && !Node(m_singleHighlight))
        m_singleHighlight = 0;
    // The error leaves the results before the labels are set, because the labels are built from
    // the current counts.
    if (list) {
        list->RemoveError(error, true);
        UpdateErrorListLabel(*list);
    } else {
        run->RemoveError(error, true);
        UpdateRunLabels(*run, *pass);
    }
    return true;
}

bool CNavAnalysisTree::DeleteAnalysisErrorItem(AnaNode item)
{
    CAnalysisError* e = nullptr;
    if (!TakeOutErrorItem(item, e))
        return false;
    delete e;
    MarkAnalysisResultsChanged();
    return true;
}

bool CNavAnalysisTree::IgnoreAnalysisErrorItem(AnaNode item)
{
    CAnalysisError* e = nullptr;
    if (!TakeOutErrorItem(item, e))
        return false;
    // When IgnoreError does not take the error over, nothing else holds it and it is deleted here.
    // Otherwise it lives on in the ignored list and the branch for that list is brought up to
    // date.
    if (IgnoreError(m_results, e))
        UpdateIgnoredErrorsBranch(*e);
    else
        delete e;
    MarkAnalysisResultsChanged();
    return true;
}

bool CNavAnalysisTree::IsInformational(AnaNode node) const
{
    // Starts at the node itself. A list above it means that it is not informational, and for a
    // group its number decides.
    for (AnaNode n = node; n; n = ParentOf(n)) {
        const CAnalysisEventHandler* h = HandlerOf(n);
        if (h && h->NodeKind() == kAnaNodeList)
            return false;
        if (h && h->NodeKind() == kAnaNodeGroup)
            return h->Object() == AGT_DATAINFO;
    }
    return false;
}

std::vector<AnaNode> CNavAnalysisTree::CommandSelection(AnaNode clicked, std::initializer_list<int> kinds) const
{
    std::vector<AnaNode> out;
    // Takes the selected visible nodes of these kinds. The clicked node is added when it is not
    // among them, so a command acts on it in any case, and it is not listed twice.
    for (int kind : kinds)
        CollectSelectedItems(out, kind);
    if (std::find(out.begin(), out.end(), clicked) == out.end())
        out.push_back(clicked);
    return out;
}

std::vector<PopupMenuEntry> CNavAnalysisTree::ItemMenu(AnaNode item)
{
    std::vector<PopupMenuEntry> menu;
    const CAnalysisEventHandler* h = HandlerOf(item);
    if (!h)
        return menu;
    // The ids are reused from kind to kind: 40000 is "Delete..." for a run, "Print All" for a pass
    // and "Highlight" for an error. RunItemCommand therefore has to branch on the same kinds, and
    // a change here needs its match there.
    switch (h->NodeKind()) {
    case kAnaNodeRun:
        menu = {AnaMenuEntry(40001, "Expand"), AnaMenuEntry(40000, "Delete..."), AnaMenuEntry(40005, "Rename"),
                AnaMenuEntry(40002, "Print All"), AnaMenuEntry(40004, "Report...")};
        // Properties are shown for one node at a time, so the entry is left out when several runs
        // are selected.
        if (CountSelectedOf(kAnaNodeRun) < 2)
            menu.push_back(AnaMenuEntry(40003, "Properties..."));
        break;
    case kAnaNodePass:
        menu = {AnaMenuEntry(40000, "Print All"), AnaMenuEntry(40001, "Report...")};
        if (CountSelectedOf(kAnaNodePass) < 2)
            menu.push_back(AnaMenuEntry(40002, "Properties..."));
        break;
    case kAnaNodeList:
    case kAnaNodeGroup:
    case kAnaNodeLayer:
    case kAnaNodeType: {
        const bool isList = h->NodeKind() == kAnaNodeList;
        // Information has nothing to highlight or fix, so those entries are left out, and
        // RunGroupCommand refuses their commands as well.
        const bool info = IsInformational(item);
        if (isList)
            menu.push_back(AnaMenuEntry(40000, "Delete..."));
        if (!info) {
            menu.push_back(AnaMenuEntry(40001, "Highlight All"));
            menu.push_back(AnaMenuEntry(40002, "Unhighlight All"));
            menu.push_back(AnaMenuEntry(40003, "Fix All"));
        }
        menu.push_back(AnaMenuEntry(40004, "Print All"));
        menu.push_back(AnaMenuEntry(40005, "Report..."));
        if (!info)
            menu.push_back(AnaMenuEntry(40006, "Select All"));
        if (isList)
            menu.push_back(AnaMenuEntry(40007, "Properties..."));
        break;
    }
    default: {
        CAnalysisError* e = ErrorOf(item);
        if (!e)
            break;
        if (e->CanHighlight())
            menu.push_back(AnaMenuEntry(40000, "Highlight", true, e->IsHighlighted()));
        const bool pinPoint = e->GetType() == 104 || e->GetType() == 105;
        if (pinPoint && e->GetSubRecordCount() == 0)
            menu.push_back(AnaMenuEntry(40001, "Pin-Point Error", false));
        if (e->GetType() == 105 && e->GetSubRecordCount() > 0)
            menu.push_back(AnaMenuEntry(40002, "Delete Pin-Point Error Data", false));
        menu.push_back(AnaMenuEntry(40005, "Print..."));
        menu.push_back(AnaMenuEntry(40006, "Report..."));
        // Fixing and undoing exclude each other: the second is offered only for a fixed error that
        // has something to undo.
        if (e->CanFix())
            menu.push_back(AnaMenuEntry(40003, "Fix"));
        else if (e->IsFixed() && e->HasFixUndo())
            menu.push_back(AnaMenuEntry(40004, "UnFix"));
        int selectedErrors = 0;
        for (int kind : {kAnaNodeGroupError, kAnaNodeListError, kAnaNodeShort, kAnaNodeOpen})
            selectedErrors += CountSelectedOf(kind);
        if (selectedErrors == 1)
            menu.push_back(AnaMenuEntry(40007, "Properties..."));
        // An error that does not match itself gets neither the ignore nor the delete entry.
        if (e->Matches(*e)) {
            std::vector<AnaNode> selected;
            for (int kind : {kAnaNodeGroupError, kAnaNodeListError, kAnaNodeShort, kAnaNodeOpen})
                CollectSelectedItems(selected, kind);
            const bool one = selected.size() == 1;
            menu.push_back(PopupMenuEntry::Separator());
            if (e->IsIgnored())
                menu.push_back(AnaMenuEntry(40009, one ? "Delete Error" : "Delete Errors"));
            else
                menu.push_back(AnaMenuEntry(40008, one ? "Ignore Error" : "Ignore Errors"));
        }
        break;
    }
    }
    return menu;
}

int CNavAnalysisTree::OnContextMenu(const TreeHit& hit, AnaNode item)
{
    // Clicks beside the items go to the background menu, with the row passed along so that its
    // commands can be limited to that row.
    if (!item || (hit.flags & (kTreeHitNowhere | kTreeHitOnIndent | kTreeHitOnRight)))
        return OnRClickNowhere(hit, item);
    PopupMenuRequest request;
    request.entries = ItemMenu(item);
    if (request.entries.empty())
        return 0;
    const int choice = UiPort().PopupMenu(request);
    if (choice)
        RunItemCommand(choice, item);
    return 1;
}

void CNavAnalysisTree::ExpandTreeBranch(AnaNode node)
{
    // Loads the whole branch as it goes. Where loading is aborted or nothing is to be opened it
    // stops for that branch, and its siblings go on.
    if (!Node(node) || !HasChildren(node) || !Expand(node))
        return;
    const std::vector<AnaNode> children = ChildrenOf(node);
    for (AnaNode c : children)
        ExpandTreeBranch(c);
}

void CNavAnalysisTree::SetFixImage(AnaNode item, CAnalysisError& e)
{
    auto it = m_nodes.find(item);
    if (it == m_nodes.end())
        return;
    // An error that is neither fixed nor fixable gets the stale image.
    it->second.image = e.IsFixed() ? kAnaImageFixed : e.CanFix() ? kAnaImageValid : kAnaImageStale;
    Touch();
}

void CNavAnalysisTree::RunItemCommand(int command, AnaNode item)
{
    const CAnalysisEventHandler* h = HandlerOf(item);
    if (!h)
        return;
    switch (h->NodeKind()) {
    case kAnaNodeRun:
        RunRunCommand(command, item);
        return;
    case kAnaNodePass:
        RunPassCommand(command, item);
        return;
    case kAnaNodeList:
    case kAnaNodeGroup:
    case kAnaNodeLayer:
    case kAnaNodeType:
        RunGroupCommand(command, item);
        return;
    default:
        RunErrorCommand(command, item);
        return;
    }
}

namespace {
bool ConfirmAnaDelete()
{
    return ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", "Are you sure?") == IdYes;
}
}  // namespace

void CNavAnalysisTree::RunRunCommand(int command, AnaNode item)
{
    const std::vector<AnaNode> runs = CommandSelection(item, {kAnaNodeRun});
    switch (command) {
    case 40000:
        if (!ConfirmAnaDelete())
            return;
        // One confirmation covers all selected runs. The run is removed while its node still
        // exists, because RunOf reads the serial from the node.
        for (AnaNode n : runs) {
            if (CAnalysisErrorRun* run = RunOf(n))
                RemoveRun(m_results, run);
            DeleteItem(n);
        }
        return;
    case 40001:
        for (AnaNode n : runs)
            ExpandTreeBranch(n);
        return;
    case 40005:
        // Only noted here; TakeLabelEditRequest passes it on.
        m_labelEdit = item;
        return;
    case 40003:
        if (CAnalysisErrorRun* run = RunOf(item))
            ShowRunProperties(*run, nullptr, nullptr);
        return;
    case 40002: {
        SetPromptText("Printing all errors...");
        std::vector<CAnalysisError*> errors;
        // The errors of all selected runs go out as one print job, while the report command writes
        // one report for each run.
        for (AnaNode n : runs)
            for (const tagBranchError& b : CollectBranchErrors(n))
                if (CAnalysisError* e = ErrorOf(b.item))
                    errors.push_back(e);
        PrintAnalysisErrors(errors);
        SetPromptText("");
        return;
    }
    case 40004:
        for (AnaNode n : runs) {
            CAnalysisErrorRun* run = RunOf(n);
            if (!run || !EnsureBranchLoaded(n))
                continue;
            std::vector<CAnalysisErrorEntry> entries;
            const std::vector<AnaNode> passes = ChildrenOf(n);
            for (AnaNode p : passes) {
                if (!EnsureBranchLoaded(p))
                    continue;
                CAnalysisPass* pass = PassOf(p);
                const std::vector<AnaNode> groups = ChildrenOf(p);
                for (AnaNode g : groups)
                    for (const tagBranchError& b : CollectBranchErrors(g))
                        if (CAnalysisError* e = ErrorOf(b.item))
                            entries.push_back({run, pass, e});
            }
            WriteAnalysisReport(m_results, entries, nullptr);
        }
        return;
    default:
        return;
    }
}

void CNavAnalysisTree::RunPassCommand(int command, AnaNode item)
{
    const std::vector<AnaNode> passes = CommandSelection(item, {kAnaNodePass});
    if (command == 40000) {
        SetPromptText("Printing all errors...");
        std::vector<CAnalysisError*> errors;
        for (AnaNode n : passes)
            for (const tagBranchError& b : CollectBranchErrors(n))
                if (CAnalysisError* e = ErrorOf(b.item))
                    errors.push_back(e);
        PrintAnalysisErrors(errors);
        SetPromptText("");
    } else if (command == 40002) {
        CAnalysisPass* pass = PassOf(item);
        CAnalysisErrorRun* run = RunOf(ParentOf(item));
        if (pass && run)
            ShowRunProperties(*run, pass, nullptr);
    } else if (command == 40001) {
        for (AnaNode n : passes) {
            // Each selected pass gets a report of its own, with its run looked up through the
            // parent node.
            CAnalysisPass* pass = PassOf(n);
            CAnalysisErrorRun* run = RunOf(ParentOf(n));
            if (!pass || !run)
                continue;
            std::vector<CAnalysisErrorEntry> entries;
            for (const tagBranchError& b : CollectBranchErrors(n))
                if (CAnalysisError* e = ErrorOf(b.item))
                    entries.push_back({run, pass, e});
            WriteAnalysisReport(m_results, entries, nullptr);
        }
    }
}

void CNavAnalysisTree::RunGroupCommand(int command, AnaNode item)
{
    // RunItemCommand has already made sure that there is a handler. The selection is limited to
    // nodes of the clicked node's kind, so a list command does not reach a selected layer.
    const int32_t kind = HandlerOf(item)->NodeKind();
    const std::vector<AnaNode> nodes = CommandSelection(item, {kind});
    if (command == 40007) {
        if (CAnalysisErrorList* list = kind == kAnaNodeList ? ListOf(item) : nullptr)
            ShowListProperties(*list, nullptr);
        return;
    }
    if (command == 40000) {
        if (kind != kAnaNodeList || !ConfirmAnaDelete())
            return;
        for (AnaNode n : nodes) {
            // The list leaves the results first, since ListOf needs the node to find it.
            if (CAnalysisErrorList* list = ListOf(n))
                RemoveErrorList(m_results, list);
            DeleteItem(n);
        }
        return;
    }
    if (command == 40005) {
        for (AnaNode n : nodes) {
            // Below an error list there is neither run nor pass, so both go into the entries as
            // null.
            CAnalysisErrorRun* run = RunOfPass(n);
            CAnalysisPass* pass = PassOf(n);
            std::vector<CAnalysisErrorEntry> entries;
            for (const tagBranchError& b : CollectBranchErrors(n))
                if (CAnalysisError* e = ErrorOf(b.item))
                    entries.push_back({pass ? run : nullptr, pass, e});
            WriteAnalysisReport(m_results, entries, nullptr);
        }
        return;
    }
    if (command == 40004) {
        SetPromptText("Printing all errors...");
        std::vector<CAnalysisError*> errors;
        for (AnaNode n : nodes)
            for (const tagBranchError& b : CollectBranchErrors(n))
                if (CAnalysisError* e = ErrorOf(b.item))
                    errors.push_back(e);
        PrintAnalysisErrors(errors);
        SetPromptText("");
        return;
    }
    // The commands left from here on act on the errors themselves and make no sense for
    // information.
    if (command < 40001 || command > 40006 || IsInformational(item))
        return;
    // Drawing at each highlight is held back during the loop; the view is set once at the end. The
    // old setting is kept and must be restored after the loop.
    const bool immediate = ImmediateHighlightDrawing();
    SetImmediateHighlightDrawing(false);
    SetBusy(true, false);
    TRct<int> shown = TRct<int>::Empty();
    // The nodes to work on were collected above, so clearing the selection now does not lose them.
    if (command == 40006)
        ClearTreeSelection();
    if (command == 40003)
        BeginDffFixAll();
    // Highlighting everything cannot go with the single mode, so the mode is switched off.
    // Unhighlighting everything only forgets the remembered item and leaves the mode on.
    if (singleErrorHighlight && (command == 40001 || command == 40002)) {
        m_singleHighlight = 0;
        if (command == 40001)
            singleErrorHighlight = false;
    }
    for (AnaNode n : nodes) {
        ExpandTreeBranch(n);
        for (const tagBranchError& b : CollectBranchErrors(n)) {
            CAnalysisError* e = ErrorOf(b.item);
            if (!e)
                continue;
            switch (command) {
            case 40001:
                // The area to show grows by each error, also by those already lit, so the view at
                // the end covers them all.
                if (e->IsValid() && !e->IsInGroup(AGT_DATAINFO)) {
                    if (!e->IsHighlighted())
                        shown.Union(e->Highlight());
                    else
                        shown.Union(e->GetExtents());
                    SetStateImageOf(b.item, HighlightStateImage(e->IsHighlighted()));
                }
                break;
            case 40002:
                if (e->IsValid() && !e->IsInGroup(AGT_DATAINFO)) {
                    if (e->IsHighlighted())
                        e->Unhighlight();
                    SetStateImageOf(b.item, HighlightStateImage(e->IsHighlighted()));
                }
                break;
            case 40003:
                // Errors that cannot be fixed are passed over without a word. The image is renewed
                // at once because Fix changes the state it shows.
                if (e->CanFix()) {
                    SetPromptText(ErrorIdPrompt("Fixing error", e->GetId()).c_str());
                    e->Fix();
                    SetFixImage(b.item, *e);
                }
                break;
            case 40006:
                Select(b.item, true);
                break;
            default:
                break;
            }
        }
    }
    SetPromptText("");
    SetBusy(false, false);
    SetImmediateHighlightDrawing(immediate);
    // Selecting changes nothing in the view. For the other commands an empty area, as after
    // unhighlighting or fixing, keeps the current view rectangle.
    if (command != 40006) {
        if (shown.IsEmptyValue())
            shown = AnalysisView().GetViewRect();
        AnalysisView().SetViewWindow(shown);
    }
    if (command == 40001)
        SendViewToCrossProbe();
    // Begin and End must both run for this command, and the first half of the test keeps End from
    // being called for others. A true answer brings the warning about fixes left out.
    if (command == 40003 && EndDffFixAll()) {
        static const char* const kCaption = "DFF Fix All";
        static const char* const kText = "Fixes which would short two nets together or could create slivers were not done!";
        ShowMessage(MsgOk | MsgIconWarning, kCaption, kText);
        AddLogLine(std::string(kCaption) + ": " + kText, 1);
    }
}

void CNavAnalysisTree::RunErrorCommand(int command, AnaNode item)
{
    CAnalysisError* clicked = ErrorOf(item);
    if (!clicked)
        return;
    // The clicked error's state, read before the loop changes it, decides for the whole selection:
    // if it was lit, all selected errors go dark, whatever their own state was.
    const bool wasHighlighted = clicked->IsHighlighted();
    const std::vector<AnaNode> items =
        CommandSelection(item, {kAnaNodeGroupError, kAnaNodeListError, kAnaNodeShort, kAnaNodeOpen});
    if (command == 40007) {
        ShowErrorProperties(item);
        return;
    }
    if (command == 40006) {
        AnaNode p = item;
        while (p && !(HandlerOf(p) && HandlerOf(p)->NodeKind() == kAnaNodePass))
            p = ParentOf(p);
        CAnalysisPass* pass = p ? PassOf(p) : nullptr;
        CAnalysisErrorRun* run = p ? RunOf(ParentOf(p)) : nullptr;
        std::vector<CAnalysisErrorEntry> entries;
        for (AnaNode n : items)
            if (CAnalysisError* e = ErrorOf(n))
                entries.push_back({run, pass, e});
        WriteAnalysisReport(m_results, entries, nullptr);
        return;
    }
    const bool immediate = ImmediateHighlightDrawing();
    SetImmediateHighlightDrawing(false);
    SetBusy(true, false);
    TRct<int> shown = TRct<int>::Empty();
    int highlighted = 0;
    if (command == 40000 && items.size() > 1)
        ClearSingleErrorHighlight(nullptr);
    // Several errors are printed as one job; a single one goes through its own Print in the loop
    // below.
    if (command == 40005 && items.size() > 1) {
        SetPromptText("Printing errors");
        std::vector<CAnalysisError*> errors;
        for (AnaNode n : items)
            if (CAnalysisError* e = ErrorOf(n))
                errors.push_back(e);
        PrintAnalysisErrors(errors);
    } else {
        for (AnaNode n : items) {
            CAnalysisError* e = ErrorOf(n);
            // An item whose node was removed in an earlier round no longer resolves to an error
            // and is skipped here.
            if (!e)
                continue;
            switch (command) {
            case 40000:
                if (e->IsInGroup(AGT_DATAINFO))
                    break;
                // Several at once end the single highlight; clearing it item by item would
                // unhighlight the errors just highlighted.
                if (items.size() == 1)
                    ClearSingleErrorHighlight(e);
                if (wasHighlighted)
                    e->Unhighlight();
                else
                    shown.Union(e->Highlight());
                SetStateImageOf(n, HighlightStateImage(e->IsHighlighted()));
                // With one item the single highlight follows its new state; with several it is
                // settled after the loop.
                if (items.size() == 1)
                    m_singleHighlight = e->IsHighlighted() && singleErrorHighlight ? item : 0;
                ++highlighted;
                break;
            case 40003:
                SetPromptText(ErrorIdPrompt("Fixing error", e->GetId()).c_str());
                e->Fix();
                SetFixImage(n, *e);
                break;
            case 40004:
                SetPromptText(ErrorIdPrompt("Un-fixing error", e->GetId()).c_str());
                e->Unfix();
                SetFixImage(n, *e);
                break;
            case 40005:
                SetPromptText(ErrorIdPrompt("Printing error", e->GetId()).c_str());
                e->Print();
                break;
            case 40008:
                SetPromptText(ErrorIdPrompt("Ignoring error", e->GetId()).c_str());
                // This takes the node out of the tree and may delete the error, so neither may be
                // used afterwards; the delete command below is alike.
                IgnoreAnalysisErrorItem(n);
                break;
            case 40009:
                SetPromptText(ErrorIdPrompt("Deleting error", e->GetId()).c_str());
                DeleteAnalysisErrorItem(n);
                break;
            default:
                break;
            }
        }
    }
    SetPromptText("");
    SetBusy(false, false);
    SetImmediateHighlightDrawing(immediate);
    // Commands that highlighted nothing set the view to its present rectangle.
    if (shown.IsEmptyValue())
        shown = AnalysisView().GetViewRect();
    AnalysisView().SetViewWindow(shown);
    // More than one error toggled at once ends the single mode, since one remembered item could
    // not cover them all.
    if (highlighted > 1 && singleErrorHighlight) {
        m_singleHighlight = 0;
        singleErrorHighlight = false;
    }
    if (command == 40000)
        SendViewToCrossProbe();
}

void CNavAnalysisTree::SendViewToCrossProbe()
{
    // Does nothing without a host or while cross-probing is off, so callers need not test for
    // either.
    if (m_host && m_host->CrossProbeActive())
        m_host->CrossProbeSendWindow();
}
