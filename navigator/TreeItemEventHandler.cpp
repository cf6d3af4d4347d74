/*
 * Gives tree events a neutral answer, so a derived handler overrides just the events its item
 * cares about, and adds shared rules such handlers can call. The rules read the record and the
 * tree but change neither themselves; ExpandLazyBranch leaves the loading to the function it is
 * given.
 */
#include "navigator/TreeItemEventHandler.h"

INavTree::~INavTree() = default;

CTreeItemEventHandler::~CTreeItemEventHandler() = default;
int CTreeItemEventHandler::Reserved() { return 0; }
int CTreeItemEventHandler::OnDblClick(const TreeHit&, INavTree&) { return 0; }
int CTreeItemEventHandler::OnClick(const TreeHit&, INavTree&) { return 0; }
int CTreeItemEventHandler::OnContextMenu(const TreeHit&, INavTree&) { return 0; }
int CTreeItemEventHandler::OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) { return 1; }
int CTreeItemEventHandler::OnEndLabelEdit(const TreeLabelRecord&, INavTree&) { return 0; }
int CTreeItemEventHandler::OnBeginDrag(const TreeViewRecord&, INavTree&) { return 0; }
int CTreeItemEventHandler::OnKeyDown(const TreeKeyRecord&, INavTree&) { return 0; }
bool CTreeItemEventHandler::OnDragOverView(void*) { return false; }
bool CTreeItemEventHandler::CanDrop(TreeItem, INavTree&) { return false; }
void CTreeItemEventHandler::OnDrop(TreeItem, INavTree&) {}
void CTreeItemEventHandler::Refresh(INavTree&) {}
int CTreeItemEventHandler::OnItemExpanded(const TreeViewRecord&, INavTree&) { return 0; }
int CTreeItemEventHandler::OnItemExpanding(const TreeViewRecord&, INavTree&) { return 0; }
int CTreeItemEventHandler::OnSelChanged(const TreeViewRecord&, INavTree&) { return 0; }
void CTreeItemEventHandler::OnIdleUpdate(INavTree&) {}

namespace TreeRules {

bool IsUnloadedBranch(const INavTree& tree, TreeItem item)
{
    // A null item never reaches FirstChildOf, so a missing item and one without children both
    // count as not waiting for a load.
    const TreeItem first = item ? tree.FirstChildOf(item) : nullptr;
    return first && tree.TextOf(first) == kPlaceholderText;
}

int ExpandLazyBranch(const TreeViewRecord& record, INavTree& tree, int32_t nodeKind,
                     const std::function<bool()>& loader)
{
    if (!(record.action & kTreeExpand) || nodeKind != 0 || !IsUnloadedBranch(tree, record.newItem))
        return 0;
    // An empty loader counts as a failed one. Expanding a root that holds the placeholder gives 0
    // when the loader returns true and 1 when it returns false. A plain collapse (action 1) has
    // already left with 0, since 1 & 2 is 0.
    return loader && loader() ? 0 : 1;
}

TreeItem DeleteKeyTarget(const TreeKeyRecord& record, const INavTree& tree)
{
    if (record.key != kTreeKeyDelete)
        return nullptr;
    return record.sender == -1 ? record.item : tree.Caret();
}

}  // namespace TreeRules
