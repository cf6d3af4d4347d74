#include "navigator/AnalysisTree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorReport.h"
#include "analysis/ErrorTypes.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/StackupEditorData.h"
#include "platform/Settings.h"

IAnalysisTreeHost::~IAnalysisTreeHost() = default;

namespace {

constexpr const char* kAnaSection = "Navigator";
constexpr const char* kAnaTreeSource = "NavAnalysisTree.cpp";
const std::vector<AnaNode> kNoAnaNodes;

std::string ListRootLabel(const CAnalysisErrorList& list)
{
    return std::string(list.GetName()) + " (" + std::to_string(list.GetCount()) + ")";
}

int ErrorStateImage(CAnalysisError& e)
{
    if (e.IsFixed())
        return kAnaImageFixed;
    return e.IsValid() ? kAnaImageValid : kAnaImageStale;
}

int HighlightStateImage(bool on) { return on ? 2 : 1; }

// The integer of a "%i" conversion: sign, then hexadecimal after 0x, octal after 0, else decimal;
// 0 when nothing reads, clamped to the int range.
int ReadNetIdText(const char* text)
{
    if (!text)
        return 0;
    errno = 0;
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

int FirstLayerOf(CAnalysisError& e) { return e.GetLayerCount() > 0 ? e.GetLayerIndex(0) : -1; }

std::string CountsText(const std::string& name, int total, int fixed, int open, int stale)
{
    return name + " (" + std::to_string(total) + "/" + std::to_string(fixed) + "/" + std::to_string(open) + "/" +
           std::to_string(stale) + ")";
}

}  // namespace

CNavAnalysisTree::CNavAnalysisTree(CAnalysisResults& results, IAnalysisTreeHost* host)
    : m_results(results), m_host(host)
{
    const CSettingsFile& s = AppSettings();
    singleClickHighlight = s.GetInt(kAnaSection, "Single Click", 0) != 0;
    singleErrorHighlight = s.GetInt(kAnaSection, "Single Error Highlight", 0) != 0;
    std::string text = s.GetString(kAnaSection, "Group Method", "1, 0, 0, 0");
    if (text.size() > 200)
        text.resize(200);
    // The switches as stored (several may be set); what does not read keeps its default.
    int v[4] = {1, 0, 0, 0};
    std::sscanf(text.c_str(), "%d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3]);
    for (int i = 0; i < 4; ++i)
        m_group[i] = v[i] != 0;
}

CNavAnalysisTree::~CNavAnalysisTree()
{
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

int CNavAnalysisTree::GroupMethodFromText(const std::string& text)
{
    int v[4] = {1, 0, 0, 0};
    std::string bounded = text.substr(0, 200);
    std::sscanf(bounded.c_str(), "%d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3]);
    if (v[1])
        return kAnaGroupLayerOnly;
    if (v[2])
        return kAnaGroupTypeOnly;
    if (v[0])
        return kAnaGroupLayerType;
    if (v[3])
        return kAnaGroupNone;
    return kAnaGroupTypeLayer;
}

std::string CNavAnalysisTree::GroupMethodText() const
{
    char text[64];
    std::snprintf(text, sizeof text, "%d, %d, %d, %d", m_group[0] ? 1 : 0, m_group[1] ? 1 : 0, m_group[2] ? 1 : 0,
                  m_group[3] ? 1 : 0);
    return text;
}

int CNavAnalysisTree::GetGroupMethod() const
{
    if (m_group[1])
        return kAnaGroupLayerOnly;
    if (m_group[2])
        return kAnaGroupTypeOnly;
    if (m_group[0])
        return kAnaGroupLayerType;
    if (m_group[3])
        return kAnaGroupNone;
    return kAnaGroupTypeLayer;
}

void CNavAnalysisTree::SetGroupMethod(int method)
{
    static constexpr bool kSwitches[5][4] = {
        {true, false, false, false}, {false, false, false, false}, {true, true, false, false},
        {false, false, true, false}, {false, false, false, true}};
    if (method < 0 || method > 4)
        return;
    const int before = GetGroupMethod();
    std::copy(kSwitches[method], kSwitches[method] + 4, m_group);
    if (method == before)
        return;
    const std::vector<AnaNode> roots = m_roots;
    for (AnaNode r : roots)
        Regroup(r);
}

void CNavAnalysisTree::Regroup(AnaNode node)
{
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

void CNavAnalysisTree::AddPlaceholder(AnaNode node) { NewNode(node, kPlaceholderText, kAnaImageRoot, nullptr); }

void CNavAnalysisTree::Erase(AnaNode node)
{
    auto it = m_nodes.find(node);
    if (it == m_nodes.end())
        return;
    const std::vector<AnaNode> children = std::move(it->second.children);
    for (AnaNode c : children)
        Erase(c);
    if (m_caret == node)
        m_caret = 0;
    if (m_singleHighlight == node)
        m_singleHighlight = 0;
    m_nodes.erase(node);
}

void CNavAnalysisTree::DeleteChildren(AnaNode node)
{
    std::vector<AnaNode> children;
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
    AnaNode n = node;
    while (n && !(HandlerOf(n) && HandlerOf(n)->NodeKind() == kAnaNodeRun))
        n = ParentOf(n);
    return n ? RunOf(n) : nullptr;
}

CAnalysisError* CNavAnalysisTree::ErrorOf(AnaNode node)
{
    const CAnalysisEventHandler* h = HandlerOf(node);
    if (!h || h->NodeKind() < kAnaNodeGroupError)
        return nullptr;
    const int id = static_cast<int>(h->Object());
    const CAnalysisErrorList* list = nullptr;
    if (h->NodeKind() == kAnaNodeGroupError || (h->NodeKind() >= kAnaNodeShort && PassOf(node))) {
        CAnalysisPass* pass = PassOf(node);
        list = pass ? &pass->Errors() : nullptr;
    } else {
        AnaNode n = ParentOf(node);
        while (n && !(HandlerOf(n) && HandlerOf(n)->NodeKind() == kAnaNodeList))
            n = ParentOf(n);
        list = ListOf(n);
    }
    if (!list)
        return nullptr;
    for (CAnalysisError* e : list->Errors())
        if (e->GetId() == id)
            return e;
    return nullptr;
}

// --- building

void CNavAnalysisTree::CollapseAndDeleteRoots()
{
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
    if (count % interval != 0 || !IsAbortKeyPending() || !ConfirmAbort(false))
        return false;
    AddLogLine("Navigator: User aborted loading of Analysis Errors.", 1);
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
    const bool layerFirst = m_group[0];
    const bool twoLevel = method == kAnaGroupLayerType || method == kAnaGroupTypeLayer;
    SetBusy(true, false);
    const ProgressHandle progress = BeginProgress("loading Navigator Analysis errors");
    const std::vector<CAnalysisError*> errors = pass->Errors().Errors();
    const int total = static_cast<int>(errors.size());
    const int interval = total < 20 ? 1 : total / 10;

    struct MapPair {
        AnaNode node = 0;
        std::map<int, AnaNode> below;
    };
    std::map<int, MapPair> map;
    auto layerNode = [&](AnaNode parent, int layer, std::map<int, AnaNode>& in) -> AnaNode {
        CLayer* l = ValidAnaLayer(layer);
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
        if (LoadAborted(node, count, interval)) {
            EndProgress(progress);
            SetBusy(false, false);
            return false;
        }
        SetProgressPos(progress, (100 * count) / std::max(total, 1));
        if (!e->IsInGroup(group) || (!showFixed && e->IsFixed()))
            continue;
        AnaNode parent = node;
        if (method != kAnaGroupNone) {
            const int layer = FirstLayerOf(*e);
            int key = layerFirst ? layer : e->GetType();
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
        const bool info = group == AGT_DATAINFO;
        const AnaNode item = NewNode(parent, ErrorTypeName(e->GetType()), info ? kAnaImageInfo : ErrorStateImage(*e),
                                     std::make_unique<CAnalysisEventHandler>(kAnaNodeGroupError, e->GetId()));
        if (!info)
            m_nodes.at(item).stateImage = HighlightStateImage(e->IsHighlighted());
    }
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
    const std::vector<CAnalysisError*> errors = list->Errors();
    const int total = static_cast<int>(errors.size());
    const int interval = total < 20 ? 1 : total / 10;
    const STRID netIdName = StringPresent("NetID");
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
    std::vector<tagBranchError> out;
    std::function<void(AnaNode)> walk = [&](AnaNode n) {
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
    for (AnaNode r : m_roots) {
        const CAnalysisEventHandler* h = HandlerOf(r);
        if (h && h->NodeKind() == kind && h->Object() == object)
            return r;
    }
    return 0;
}

void CNavAnalysisTree::UpdateIgnoredErrorsBranch(CAnalysisError& error)
{
    CAnalysisErrorList& ignored = m_results.ignored;
    const AnaNode root = FindRoot(kAnaNodeList, ignored.Serial());
    if (!root) {
        const AnaNode n = NewNode(0, ListRootLabel(ignored), kAnaImageRoot,
                                  std::make_unique<CAnalysisEventHandler>(kAnaNodeList, ignored.Serial()), true);
        AddPlaceholder(n);
        return;
    }
    SetTextOf(root, ListRootLabel(ignored));
    if (ignored.GetCount() == 1) {
        if (ChildrenOf(root).empty())
            AddPlaceholder(root);
        return;
    }
    if (IsUnloaded(root) || ChildrenOf(root).empty())
        return;
    const int at = ignored.IndexOf(&error);
    if (at < 0)
        return;
    // After the item of the error that precedes it in the list.
    size_t position = 0;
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
    SetTextOf(root, ListRootLabel(list));
    if (list.GetCount() == 0)
        DeleteItem(root);
}

void CNavAnalysisTree::CountLeaves(AnaNode node, int& total, int& fixed, int& open, int& stale) const
{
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
    const size_t paren = name.rfind('(');
    if (paren != std::string::npos && paren > 0 && name[paren - 1] == ' ')
        name.resize(paren - 1);
    const size_t bracket = name.rfind('[');
    if (bracket != std::string::npos && bracket > 0 && name[bracket - 1] == ' ') {
        const std::string tail = name.substr(bracket);
        if (tail == "[Clear]" || tail == "[Dark]" || tail == "[Mixed]")
            name.resize(bracket - 1);
    }
    return name;
}

void CNavAnalysisTree::RelabelBelow(AnaNode node)
{
    const std::vector<AnaNode> children = ChildrenOf(node);
    for (AnaNode c : children) {
        if (!HasChildren(c) || IsUnloaded(c))
            continue;
        RelabelBelow(c);
        std::string name = TextOf(c);
        const size_t paren = name.rfind('(');
        if (paren != std::string::npos && paren > 0 && name[paren - 1] == ' ')
            name.resize(paren - 1);
        int total = 0, fixed = 0, open = 0, stale = 0;
        CountLeaves(c, total, fixed, open, stale);
        SetTextOf(c, CountsText(name, total, fixed, open, stale));
    }
}

void CNavAnalysisTree::UpdateRunLabels(CAnalysisErrorRun& run, CAnalysisPass& pass)
{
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
    if (CAnalysisError* e = ErrorOf(item); e && e != except) {
        e->Unhighlight();
        e->SetHighlighted(false);
        SetStateImageOf(item, 1);
        AnalysisView().AutoRedraw();
    }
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
    for (int m = 0; m < 5; ++m)
        groupBy.subMenu.push_back(entry(kAnaCmdGroupFirst + m, kMethods[m], m == GetGroupMethod()));
    menu.push_back(groupBy);
    menu.push_back(PopupMenuEntry::Separator());
    PopupMenuEntry run = entry(0, "Run");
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
    const std::vector<AnaNode> nodes = rowItem ? ChildrenOf(rowItem) : m_roots;
    for (AnaNode n : nodes) {
        const CAnalysisEventHandler* h = HandlerOf(n);
        if (!h)
            continue;
        if (h->NodeKind() == kAnaNodeRun) {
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
        RefreshAnalysisTree();
        return;
    case kAnaCmdSingleClick:
        singleClickHighlight = !singleClickHighlight;
        AppSettings().PutInt(kAnaSection, "Single Click", singleClickHighlight ? 1 : 0);
        return;
    case kAnaCmdSingleError:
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
