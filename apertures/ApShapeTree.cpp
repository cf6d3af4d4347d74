/*
 * Turns a sorted table of D-codes into a tree of shape roots, groups of equal apertures and D-code
 * nodes, and carries out the edits made on it. SortedShapeEntries puts equal apertures side by
 * side, and Populate relies on that order to form its groups. Keys and commands pass through
 * RunCommand to the add and delete methods, which change the aperture list and notify the host
 * through the owner interface. A host Refresh rebuilds the nodes, so code that calls it finds its
 * place again by D-code number, not by pointer. m_selected points into the tree and must move
 * before its node is freed.
 */
#include "apertures/ApShapeTree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "apertures/ApShapeIcons.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Messages.h"
#include "core/Log.h"

const char* const kApTreeDCodeInUse = "D-Code in use, unable to delete.";
const char* const kApTreeInvalidDCode = "Invalid D-Code...";

namespace {

constexpr int kDCodeImage = -1;
constexpr int kPropertyImage = -2;
// One character past the largest D-code: a typed 10000 is refused instead of being cut to 1000.
constexpr std::size_t kNewDCodeTextMax = 5;

// Callers don't count on this to stop them: each one deals with the failed condition itself,
// mostly by returning right after the call.
void TreeAssume(int line) { LogAssume("ApShapeTreeCtrl", line); }

// The name that separates groups: the shape's, a custom's definition name.
std::string TreeGroupName(const CAperture* aperture)
{
    // A missing aperture takes the name of the undefined shape, so neighbouring undefined D-codes
    // can share one group.
    if (!aperture)
        return CApertureList::ShapeName(ApShapeUndef);
    if (aperture->GetShapeType() == ApShapeCustom)
        return aperture->GetName();
    return CApertureList::ShapeName(aperture->GetShapeType());
}

std::string TreeGroupText(const CAperture* aperture)
{
    if (!aperture)
        return {};
    if (aperture->GetShapeType() == ApShapeCustom)
        return aperture->GetName();
    return aperture->GetSizeText(true, false);
}

int TreeShapeOf(const CAperture* aperture) { return aperture ? aperture->GetShapeType() : ApShapeUndef; }

}  // namespace

IApShapeTreeOwner::~IApShapeTreeOwner() = default;

// Defined here because destroying the unique_ptr to CAperture needs the complete class, which the
// header only declares.
CApShapeTree::Node::~Node() = default;

// Six significant digits are what %g keeps, enough for a rotation below a full turn: 45000 gives
// "45", 22500 gives "22.5" and 359999 gives "359.999".
std::string ApRotationText(int thousandths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", thousandths / 1000.0);
    return text;
}

bool ApHasRotationNode(const CAperture* aperture)
{
    // A D-code without an aperture still gets a rotation child, which AddDCodeNode fills with 0.
    if (!aperture)
        return true;
    if (aperture->GetShapeType() == ApShapeRound)
        return false;
    if (const auto* donut = dynamic_cast<const CApDonut*>(aperture))
        return donut->GetOuterShape() != ApShapeRound;
    return true;
}

// Both references are kept, not copied, so the list and the owner must outlive the tree.
CApShapeTree::CApShapeTree(CApertureList& apertures, IApShapeTreeOwner& owner)
    : m_apertures(apertures), m_owner(owner)
{}

CApShapeTree::~CApShapeTree() = default;

CApShapeTree::Node* CApShapeTree::Root(int shape) const
{
    // Roots are stored from the undefined shape (-1) on, hence the shift by one: shape -1 is at
    // index 0 and shape 14 at index 15. Other shapes, or any shape before the first Populate, give
    // null.
    const int i = shape + 1;
    return i >= 0 && i < static_cast<int>(m_roots.size()) ? m_roots[static_cast<std::size_t>(i)].get() : nullptr;
}

// The caller sets the parent. The group owns a clone, so its text and later comparisons don't
// depend on what happens to the list's aperture.
std::unique_ptr<CApShapeTree::Node> CApShapeTree::MakeGroup(const CAperture* aperture, int dcode)
{
    auto group = std::make_unique<Node>();
    group->kind = kGroup;
    group->value = dcode;
    group->text = TreeGroupText(aperture);
    group->icon = aperture ? DcodeIconIndex(*aperture) : 0;
    if (aperture)
        group->aperture.reset(aperture->Clone());
    return group;
}

// Child order matters: the rotation, when there is one, comes first and the type last, and
// UpdateDCodeItem looks for the rotation at the front. The rotation is read from the group's copy,
// but the type from the D-code's own aperture in the list.
void CApShapeTree::AddDCodeNode(Node& group, int dcode, int useCount)
{
    auto node = std::make_unique<Node>();
    node->kind = kDCode;
    node->value = dcode;
    node->text = "D" + std::to_string(dcode);
    node->icon = kDCodeImage;
    node->useCount = useCount;
    // Parent links are raw pointers. They stay valid while the vectors grow, since only the
    // unique_ptrs move and not the nodes.
    node->parent = &group;
    const CAperture* shown = group.aperture.get();
    if (ApHasRotationNode(shown)) {
        auto rotation = std::make_unique<Node>();
        rotation->kind = kRotation;
        rotation->value = dcode;
        rotation->text = ApRotationText(shown ? shown->GetRotation() : 0);
        rotation->icon = kPropertyImage;
        rotation->parent = node.get();
        node->children.push_back(std::move(rotation));
    }
    auto type = std::make_unique<Node>();
    type->kind = kType;
    type->value = dcode;
    const CAperture* own = m_apertures.GetAt(dcode);
    type->text = own ? own->GetTypeName() : CApertureList::TypeName(0);
    type->icon = kPropertyImage;
    type->parent = node.get();
    node->children.push_back(std::move(type));
    group.children.push_back(std::move(node));
}

void CApShapeTree::Populate(const std::vector<Entry>& table)
{
    // Cleared before the roots, because it points to a node that the next line frees.
    m_selected = nullptr;
    m_roots.clear();
    // Roots are made even for shapes without apertures, since Insert on an empty root is how the
    // first D-code of that shape is created.
    for (int shape = ApShapeUndef; shape <= ApShapeCustom; ++shape) {
        auto root = std::make_unique<Node>();
        root->kind = kRoot;
        root->value = shape;
        root->text = CApertureList::ShapeName(shape);
        root->icon = ApertureShapeIconIndex(shape);
        m_roots.push_back(std::move(root));
    }
    Node* lastGroup = nullptr;
    std::string lastName;
    for (const Entry& e : table) {
        if (!CApertureList::InRange(e.dcode, false))
            continue;
        const CAperture* aperture = m_apertures.GetAt(e.dcode);
        const int shape = TreeShapeOf(aperture);
        // Undefined entries are shown only when something uses them; the rest would fill the
        // Undefined root with unused numbers.
        if (shape == ApShapeUndef && e.useCount == 0)
            continue;
        Node* root = Root(shape);
        if (!root)
            root = Root(ApShapeUndef);
        const std::string name = TreeGroupName(aperture);
        // Joining looks only at the last group, so equal apertures that aren't adjacent in the
        // table end up in separate groups. The comparison is with the copy of the group's first
        // aperture, not with the previous entry. If D10 and D12 are equal and D15 differs, the
        // groups have values 10 and 15.
        const bool joins = lastGroup && name == lastName && lastGroup->parent == root &&
                           ((!aperture && !lastGroup->aperture) ||
                            (aperture && lastGroup->aperture && aperture->IsEqual(*lastGroup->aperture)));
        if (!joins) {
            auto group = MakeGroup(aperture, e.dcode);
            group->parent = root;
            lastGroup = group.get();
            root->children.push_back(std::move(group));
            lastName = name;
        }
        AddDCodeNode(*lastGroup, e.dcode, e.useCount);
    }
}

CApShapeTree::Node* CApShapeTree::FindDCodeItem(int dcode) const
{
    for (const auto& root : m_roots)
        for (const auto& group : root->children)
            for (const auto& node : group->children)
                if (node->kind == kDCode && node->value == dcode)
                    return node.get();
    return nullptr;
}

// Climbs the parent links to the top node and looks for it among the roots. It reads through the
// pointer, so the item must still be alive.
bool CApShapeTree::Contains(const Node* item) const
{
    if (!item)
        return false;
    const Node* top = item;
    while (top->parent)
        top = top->parent;
    for (const auto& root : m_roots)
        if (root.get() == top)
            return true;
    return false;
}

// Moves only the tree's own selection, without telling the host. A D-code that has no node leaves
// the selection as it was.
void CApShapeTree::SelectDCode(int dcode)
{
    if (Node* item = FindDCodeItem(dcode))
        m_selected = item;
}

void CApShapeTree::SelectGroupOf(int dcode)
{
    if (Node* item = FindDCodeItem(dcode))
        m_selected = item->parent;
}

// The group's value, its first D-code, is left alone. The aperture passed must not be the group's
// own copy, which the reset frees before the text and the icon are read.
void CApShapeTree::UpdateGroup(Node* item, const CAperture& aperture)
{
    if (!item)
        item = m_selected;
    if (!item || item->kind != kGroup)
        return;
    item->aperture.reset(aperture.Clone());
    item->text = TreeGroupText(&aperture);
    item->icon = DcodeIconIndex(aperture);
}

void CApShapeTree::UpdateDCodeItem(int dcode)
{
    Node* item = FindDCodeItem(dcode);
    const CAperture* aperture = m_apertures.GetAt(dcode);
    if (!item || !aperture)
        return;
    if (!item->children.empty()) {
        Node* first = item->children.front().get();
        if (first->kind == kRotation) {
            if (!ApHasRotationNode(aperture)) {
                // The selection steps up to the D-code node before its rotation child is erased,
                // or it would point to a freed node.
                if (m_selected == first)
                    m_selected = item;
                item->children.erase(item->children.begin());
            } else {
                first->text = ApRotationText(aperture->GetRotation());
            }
        } else if (first->kind == kType && aperture->GetShapeType() != ApShapeRound &&
                   aperture->GetShapeType() != ApShapeSquare) {
            auto rotation = std::make_unique<Node>();
            rotation->kind = kRotation;
            rotation->value = dcode;
            rotation->text = ApRotationText(aperture->GetRotation());
            rotation->icon = kPropertyImage;
            rotation->parent = item;
            item->children.insert(item->children.begin(), std::move(rotation));
        }
    }
    for (auto& child : item->children)
        if (child->kind == kType)
            child->text = aperture->GetTypeName();
    // The D-code stays in its present group even if its aperture no longer matches the others
    // there; only Populate forms groups anew. The group's copy, text and icon follow the D-code
    // updated last.
    if (item->parent && item->parent->kind == kGroup)
        UpdateGroup(item->parent, *aperture);
    else
        TreeAssume(__LINE__);
}

std::vector<int> CApShapeTree::GroupDCodes(const Node& group)
{
    std::vector<int> out;
    for (const auto& node : group.children)
        if (node->kind == kDCode)
            out.push_back(node->value);
    return out;
}

void CApShapeTree::SelectionChanged(Node* item)
{
    m_selected = item;
    if (!item)
        return;
    switch (item->kind) {
    case kRoot:
        m_owner.SelectDCode(-1);
        break;
    case kGroup:
        m_owner.SelectGroup(GroupDCodes(*item));
        break;
    // Rotation and type nodes carry the D-code of their parent as value, so picking any of them
    // selects that D-code in the host.
    default:
        m_owner.SelectDCode(item->value);
        break;
    }
}

// Returns what the command returns, so a refused deletion gives false just like a key without a
// meaning on that node.
bool CApShapeTree::KeyDown(Node* item, int key)
{
    if (!item)
        return false;
    if (key == kKeyDelete && item->kind == kGroup)
        return RunCommand(kDeleteGroup, item);
    if (key == kKeyDelete && item->kind == kDCode)
        return RunCommand(kDeleteDCode, item);
    if (key == kKeyInsert && item->kind == kRoot)
        return RunCommand(kNewDCode, item);
    if (key == kKeyInsert && item->kind == kGroup)
        return RunCommand(kAddDCodes, item);
    return false;
}

bool CApShapeTree::RunCommand(int command, Node* item)
{
    if (!Contains(item)) {
        TreeAssume(__LINE__);
        return false;
    }
    switch (command) {
    case kAddDCodes:
        return AddDCodes(item);
    case kNewDCode:
        return NewDCode(item);
    case kDeleteGroup:
        // DeleteGroup reports no result, so true here means that the command was run, not that the
        // group is gone.
        DeleteGroup(item);
        return true;
    case kDeleteDCode:
        return DeleteDCode(item);
    default:
        TreeAssume(__LINE__);
        return false;
    }
}

bool CApShapeTree::EndLabelEdit(Node* item, const std::string& text)
{
    if (!CanEditLabel(item))
        return false;
    double degrees = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars doesn't skip leading blanks itself.
    while (b < e && *b == ' ')
        ++b;
    const auto r = std::from_chars(b, e, degrees);
    // from_chars also accepts "inf" and "nan", which the finite test turns away.
    if (r.ec != std::errc() || !std::isfinite(degrees))
        return false;
    // Cuts toward zero: "22.5" gives 22500, "0.0015" gives 1. The range is checked while the value
    // is still a double, because converting one that doesn't fit an int is undefined.
    const double thousandths = std::trunc(degrees * 1000.0);
    if (thousandths < std::numeric_limits<int>::min() || thousandths > std::numeric_limits<int>::max())
        return false;
    CAperture* aperture = m_apertures.GetAt(item->value);
    if (!aperture) {
        TreeAssume(__LINE__);
        return false;
    }
    aperture->SetRotation(static_cast<int>(thousandths));
    // The item is written to after this call, so the owner must not rebuild the tree from within
    // ApplyPage.
    m_owner.ApplyPage(false);
    item->text = text;
    return true;
}

void CApShapeTree::RemoveNode(Node* item)
{
    Node* parent = item->parent;
    if (!parent)
        return;
    // Walking up from the selection also catches a selected child of the removed node, since the
    // whole subtree is freed with it.
    for (const Node* s = m_selected; s; s = s->parent)
        if (s == item) {
            m_selected = parent;
            break;
        }
    auto& siblings = parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == item) {
            siblings.erase(it);
            return;
        }
}

bool CApShapeTree::DeleteDCode(Node* item)
{
    if (!item || item->kind != kDCode) {
        TreeAssume(__LINE__);
        return false;
    }
    if (item->useCount >= 1) {
        ReportError(kApTreeDCodeInUse, -3);
        return false;
    }
    Node* group = item->parent;
    auto& siblings = group->children;
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at].get() != item)
        ++at;
    Node* sibling = nullptr;
    if (at + 1 < siblings.size())
        sibling = siblings[at + 1].get();
    else if (at > 0)
        sibling = siblings[at - 1].get();
    // The last D-code takes its group with it. DeleteGroup calls back into this method with
    // m_bulkDelete set, which keeps this branch from being taken again; the item is freed by then,
    // so nothing may touch it afterwards.
    if (!sibling && !m_bulkDelete) {
        DeleteGroup(group);
        return true;
    }
    if (!m_bulkDelete) {
        // Keeps the group's value equal to its first D-code: with D10 and D12 in the group,
        // deleting D10 makes it 12.
        if (at == 0 && group->kind == kGroup) {
            if (const CAperture* next = m_apertures.GetAt(sibling->value)) {
                group->aperture.reset(next->Clone());
                group->value = sibling->value;
            }
        }
        // The host leaves the D-code before its list entry is cleared.
        m_owner.SetPreview(nullptr);
        m_owner.SelectDCode(sibling->value);
    }
    const int dcode = item->value;
    if (!m_apertures.IsDefined(dcode))
        TreeAssume(__LINE__);
    m_apertures.SetAperture(dcode, nullptr);
    RemoveNode(item);
    if (!m_bulkDelete) {
        // RemoveNode has put the selection on the group if the item was selected; this moves it to
        // the neighbour.
        m_selected = sibling;
        m_owner.RefreshDCodeList();
    }
    return true;
}

void CApShapeTree::DeleteGroup(Node* group)
{
    if (!group || group->kind != kGroup) {
        TreeAssume(__LINE__);
        return;
    }
    // With the flag set, DeleteDCode skips its own selection and list updates, so the host is
    // refreshed once at the end and not per D-code.
    m_bulkDelete = true;
    m_owner.SelectDCode(-1);
    // Stops at the first D-code in use. With D10 free, D11 used and D12 free, D10 is deleted,
    // while D11, D12 and the group stay.
    while (!group->children.empty())
        if (!DeleteDCode(group->children.front().get()))
            break;
    // Read before RemoveNode frees the group.
    Node* root = group->parent;
    if (group->children.empty())
        RemoveNode(group);
    m_selected = root;
    m_bulkDelete = false;
    m_owner.RefreshDCodeList();
}

bool CApShapeTree::NewDCode(Node* root)
{
    if (!root || root->kind != kRoot) {
        TreeAssume(__LINE__);
        return false;
    }
    // Read now, because the Refresh further down rebuilds the tree and frees this root.
    const int shape = root->value;
    const auto answer =
        PromptForString("New D-Code", "New D-Code", std::to_string(m_apertures.GetFreeDCode()), kNewDCodeTextMax);
    if (!answer)
        return false;
    int dcode = -1;
    const char* b = answer->data();
    const char* e = b + answer->size();
    while (b < e && *b == ' ')
        ++b;
    const auto r = std::from_chars(b, e, dcode);
    // Refuses text without a leading number, a number outside the allowed range and a D-code
    // already defined, so an existing aperture is never replaced here.
    if (r.ec != std::errc() || !CApertureList::InRange(dcode, false) || m_apertures.IsDefined(dcode)) {
        ReportError(kApTreeInvalidDCode, -3);
        return false;
    }
    CAperture* aperture = m_apertures.CreateAperture(shape, 0, 0, ApTypeThruHole, shape == ApShapeCustom ? 0 : -1);
    if (!aperture) {
        TreeAssume(__LINE__);
        return false;
    }
    m_apertures.SetAperture(dcode, aperture);
    m_owner.Refresh();
    m_owner.SelectDCode(dcode);
    // Looks the node up by number in the tree that Refresh has rebuilt.
    SelectDCode(dcode);
    return true;
}

bool CApShapeTree::AddDCodes(Node* group)
{
    if (!group || group->kind != kGroup) {
        TreeAssume(__LINE__);
        return false;
    }
    const int dcode = m_owner.AddDCodes();
    // Also covers the -1 of a request that added nothing, relying on IsDefined to answer false for
    // it.
    if (!m_apertures.IsDefined(dcode))
        return false;
    m_owner.Refresh();
    m_owner.SelectDCode(dcode);
    SelectDCode(dcode);
    return true;
}

int CompareInfoEntries(const tagAPINFO& a, const tagAPINFO& b)
{
    if (a.shape != b.shape)
        return a.shape < b.shape ? -1 : 1;
    // Two apertures that count as equal fall through to the mark, which brings them together in
    // D-code order. If D10 and D30 are equal and D20 is larger, the order is 10, 30, 20.
    if (a.ap && b.ap && a.ap->IsNotEqual(*b.ap))
        return a.ap->IsLess(*b.ap) ? -1 : 1;
    if (a.mark != b.mark)
        return a.mark < b.mark ? -1 : 1;
    return 0;
}

// The table is indexed by D-code, so it must reach kLastUserDCode. Marks are written into copies,
// leaving the caller's table as it was; after sorting, the mark is what tells which D-code an
// entry belongs to.
std::vector<CApShapeTree::Entry> SortedShapeEntries(const tagAPINFO* table)
{
    std::vector<tagAPINFO> entries;
    if (!table)
        return {};
    entries.reserve(kLastUserDCode - kFirstUserDCode + 1);
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
        entries.push_back(table[d]);
        entries.back().mark = static_cast<uint32_t>(d);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const tagAPINFO& a, const tagAPINFO& b) { return CompareInfoEntries(a, b) < 0; });
    std::vector<CApShapeTree::Entry> out;
    out.reserve(entries.size());
    for (const tagAPINFO& e : entries)
        out.push_back({static_cast<int>(e.mark), e.useCount});
    return out;
}
