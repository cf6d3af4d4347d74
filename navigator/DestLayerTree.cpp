/*
 * Holds an editable copy of which DXF layer names belong to which design layer. Fill rebuilds one
 * root per existing design layer and takes the names from a map; MoveName and RemoveName change
 * just this copy until StoreMapping replaces a map's assignments with it. Places are plain indexes
 * into the roots and their names, so one taken before a Fill, move or removal may afterwards mean
 * another name.
 */
#include "navigator/DestLayerTree.h"

#include <algorithm>
#include <cstdlib>

#include "appsvc/DxfLayerMap.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"

namespace {
constexpr size_t kDestNameMax = 255;
}  // namespace

int CDestLayerTree::NameImage() { return LayerTypeIconIndex(LT_UNDEFINED); }

void CDestLayerTree::Initialise(const CLayerTable& design, tagDXFLAYERMAP* map)
{
    m_map = map;
    Fill(design, nullptr);
}

void CDestLayerTree::Fill(const CLayerTable& design, const tagDXFLAYERMAP* map)
{
    m_roots.clear();
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        // A skipped layer leaves no gap in the roots: if the second of three is null, root index 1
        // holds layer 3. Use the root's layer number, not its index, to get back to the design.
        if (!layer)
            continue;
        tagROOT root;
        root.layer = n + 1;
        root.text = std::to_string(n + 1) + " " + layer->GetName();
        root.image = LayerTypeIconIndex(layer->Type);
        if (map)
            for (size_t i = 0; i < map->names.size(); ++i)
                if (map->IsAssigned(static_cast<int>(i), n + 1))
                    root.names.push_back(map->names[i].substr(0, kDestNameMax));
        m_roots.push_back(std::move(root));
    }
}

void CDestLayerTree::StoreMapping(tagDXFLAYERMAP* map) const
{
    if (!map || map->names.empty())
        return;
    // Clearing first makes names that were removed from the tree end up without a layer.
    map->ClearAssignments();
    for (const tagROOT& root : m_roots) {
        // The layer number the root's text starts with.
        const int layer = std::atoi(root.text.c_str());
        for (const std::string& name : root.names)
            map->Assign(map->Find(name), layer);
    }
}

bool CDestLayerTree::Valid(const tagPLACE& p) const
{
    if (p.root < 0 || p.root >= static_cast<int>(m_roots.size()))
        return false;
    return p.child < 0 || p.child < static_cast<int>(m_roots[static_cast<size_t>(p.root)].names.size());
}

bool CDestLayerTree::CanDrag(const tagPLACE& item) const { return Valid(item) && !item.IsRoot(); }

bool CDestLayerTree::MoveName(const tagPLACE& dragged, const tagPLACE& target)
{
    if (!CanDrag(dragged) || !Valid(target))
        return false;
    if (target.root == dragged.root)
        return false;
    tagROOT& to = m_roots[static_cast<size_t>(target.root)];
    tagROOT& from = m_roots[static_cast<size_t>(dragged.root)];
    const std::string name = from.names[static_cast<size_t>(dragged.child)];
    if (std::find(to.names.begin(), to.names.end(), name) != to.names.end())
        return false;
    // The two roots differ here, so inserting into one list cannot shift the dragged index used
    // for the erase. Dropping on child 1 of A, B gives A, name, B.
    const size_t at = target.IsRoot() ? to.names.size() : static_cast<size_t>(target.child);
    to.names.insert(to.names.begin() + static_cast<std::ptrdiff_t>(at), name);
    from.names.erase(from.names.begin() + dragged.child);
    return true;
}

bool CDestLayerTree::RemoveName(const tagPLACE& dragged)
{
    if (!CanDrag(dragged))
        return false;
    auto& names = m_roots[static_cast<size_t>(dragged.root)].names;
    names.erase(names.begin() + dragged.child);
    return true;
}
