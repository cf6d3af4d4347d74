/*
 * Walks a layer once and keeps its flashes in layer order; the position in that vector is the key
 * filed under the D-code and, with the flash's box, in a quad tree. A window query gets positions
 * from the tree, sorts them and turns them back into flashes. The index holds bare pointers and
 * does not follow the layer, so it must be made again once flashes are added or deleted.
 */
#include "assembly/parts/FlashIndex.h"

#include <algorithm>
#include <string>

#include "assembly/footprints/FootPrintServices.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

TRct<int> FlashBox(const CDbFlash& flash)
{
    TRct<int> box = flash.GetApertureBox();
    if (box.IsEmpty() || box.IsZero()) {
        // A flash at (500, 200) without a usable aperture box gives the zero-size box (500, 200,
        // 500, 200).
        TPt<int> at = flash.GetLocation();
        return TRct<int>(at.x, at.y, at.x, at.y);
    }
    return box;
}

PinMatchFlash DescribeFlash(const CDbFlash& flash)
{
    PinMatchFlash d;
    d.extents = FlashBox(flash);
    d.centre = flash.GetLocation();
    d.apertureArea = flash.GetArea();
    std::string rest;
    d.hasPinRef = GetUserPinData(flash, d.refDes, d.pinName, rest);
    return d;
}

CFlashIndex::CFlashIndex(CLayer* layer, bool freeOnly) : m_layer(layer)
{
    if (!layer)
        return;
    std::vector<TRct<int>> boxes;
    TRct<int> bounds = TRct<int>::Empty();
    layer->ResetBrowser(false);
    for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext()) {
        if (item->GetType() != ITEM_FLASH)
            continue;
        auto* flash = static_cast<CDbFlash*>(item);
        if (freeOnly && flash->GetPartId() >= 0)
            continue;
        // The position is read before the push below, so it is the one this flash is about to
        // take.
        m_byDCode[flash->GetDCode()].push_back(static_cast<int>(m_flashes.size()));
        m_flashes.push_back(flash);
        const TRct<int> box = FlashBox(*flash);
        // Not TRct::Union: it takes an all-zero box, a bare flash at the origin, for none.
        bounds = boxes.empty() ? box
                               : TRct<int>(std::min(bounds.x1, box.x1), std::min(bounds.y1, box.y1),
                                           std::max(bounds.x2, box.x2), std::max(bounds.y2, box.y2));
        boxes.push_back(box);
    }
    if (m_flashes.empty())
        return;
    // The tree needs a box of some size around what it holds.
    bounds.Inflate(1000);
    m_tree.Init(bounds);
    // A second pass, because the tree must know the bounds of all boxes before the first insert.
    for (size_t i = 0; i < m_flashes.size(); ++i)
        m_tree.Insert(static_cast<int>(i), boxes[i]);
}

std::vector<CDbFlash*> CFlashIndex::Query(const TRct<int>& window) const
{
    std::vector<CDbFlash*> out;
    if (m_flashes.empty())
        return out;
    for (int i : QueryIndexOrder(m_tree, window))
        out.push_back(m_flashes[i]);
    return out;
}

std::vector<int> QueryIndexOrder(const TQuadTree<int>& tree, const TRct<int>& window)
{
    TQuadTree<int>::ObjList hits;
    tree.Query(window, hits, false);
    std::vector<int> order;
    order.reserve(hits.size());
    for (const auto* h : hits)
        order.push_back(h->value);
    std::sort(order.begin(), order.end());
    // unique drops only neighbouring repeats, hence the sort first: 7, 2, 7 becomes 2, 7.
    order.erase(std::unique(order.begin(), order.end()), order.end());
    return order;
}
