// The highlights of the mill path errors: a filled rectangle over each error on a marker layer of
// the error's class, kept out of the design's layer list, made with the first highlight and gone
// with the class's last marker.
#include <array>
#include <memory>

#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/MarkerLayer.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

// One marker layer per class: 0 self-overlaps, 1 pairs.
CMarkerLayer& MillMarkers(int kind)
{
    // Allocated and never freed, so that an error destroyed during program exit still finds the
    // array when its destructor calls MillRelease.
    static std::array<CMarkerLayer, 2>* const markers = new std::array<CMarkerLayer, 2>;
    return (*markers)[static_cast<size_t>(kind)];
}

CLayer* MillMarkerLayer(int kind, bool create)
{
    return MillMarkers(kind).Get(create);
}

int MillCreateHighlight(CRefError& error, int kind, std::vector<CDbItem*>& markers)
{
    IAnalysisView& view = AnalysisView();
    CDbSelectedList& list = error.ResolvedItems();
    // A slot number alone proves nothing, as the slot may have passed to another highlight; it is
    // reused only while its data is this error's list.
    if (const int slot = error.GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &list))
        return slot;
    CLayer* layer = MillMarkerLayer(kind, true);
    // Markers outlive Unhighlight, so showing the error again reuses its rectangle instead of
    // adding a second one.
    if (markers.empty()) {
        TRct<int> box = error.GetExtents();
        if (box.IsEmptyValue() || !layer->AddRectangle(box, -1, 0, 0, 0, false)) {
            LogAssume("NCMillAnalysis", __LINE__);
        } else {
            markers.push_back(layer->GetLastItem());
        }
    }
    // The highlight is given the marker rectangles, not the error's own items. The list's address
    // is also how the slot is recognized later, so the list has to stay in place while the
    // highlight exists.
    list.clear();
    for (CDbItem* m : markers)
        list.push_back(CDbSelectedItem{0, m->GetStoreSlot()});
    return AddErrorHighlight(error, &list);
}

void MillUnhighlight(CRefError& error)
{
    error.SetHighlighted(false);
    IAnalysisView& view = AnalysisView();
    if (const int slot = error.GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &error.ResolvedItems())) {
        view.RemoveHighlightProc(slot);
        view.InvalidateRect(error.GetExtents());
    }
    error.SetHighlightSlot(-1);
}

void MillRelease(CRefError& error, int kind, std::vector<CDbItem*>& markers)
{
    // The highlight goes first, because its list names the markers that are deleted next.
    MillUnhighlight(error);
    // Without create, so releasing an error that was never shown makes no layer.
    CLayer* layer = MillMarkerLayer(kind, false);
    if (layer) {
        for (CDbItem* m : markers)
            layer->DeleteItem(m, false, false, true);
        MillMarkers(kind).DropIfEmpty();
    }
    // ReleaseItems may be followed by the destructor; with the markers cleared, the second release
    // deletes nothing.
    markers.clear();
    error.ResolvedItems().clear();
}

TRct<int> MillShow(CRefError& error, int layerNumber)
{
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design && design->IsValidLayer(layerNumber, false) ? design->GetLayer(layerNumber) : nullptr;
    if (!layer)
        return TRct<int>::Empty();
    error.SetHighlighted(true);
    const int slot = error.CreateHighlight();
    // Taken before SetVisible: a layer that was hidden always leads to ZoomTo, even if the error's
    // extents pass RectFillsView.
    const bool wasVisible = layer->Visibility != 0;
    if (!wasVisible)
        layer->SetVisible(1, false);
    IAnalysisView& view = AnalysisView();
    if (wasVisible && slot >= 0 && RectFillsView(error.GetExtents(), 40))
        view.CallHighlightProc(slot, -2, 1, RopCopyPen);
    else
        error.ZoomTo();
    return view.GetViewRect();
}

}  // namespace

// Released here and not in the base destructor: m_markers and this class's overrides are no longer
// available there.
CMillSelfIntersectError::~CMillSelfIntersectError() { MillRelease(*this, 0, m_markers); }
CMillIntersectError::~CMillIntersectError() { MillRelease(*this, 1, m_markers); }

CLayer* CMillSelfIntersectError::MarkerLayer() { return MillMarkerLayer(0, false); }
CLayer* CMillIntersectError::MarkerLayer() { return MillMarkerLayer(1, false); }

int CMillSelfIntersectError::CreateHighlight() { return MillCreateHighlight(*this, 0, m_markers); }
int CMillIntersectError::CreateHighlight() { return MillCreateHighlight(*this, 1, m_markers); }

void CMillSelfIntersectError::Unhighlight() { MillUnhighlight(*this); }
void CMillIntersectError::Unhighlight() { MillUnhighlight(*this); }

void CMillSelfIntersectError::ReleaseItems() { MillRelease(*this, 0, m_markers); }
void CMillIntersectError::ReleaseItems() { MillRelease(*this, 1, m_markers); }

TRct<int> CMillSelfIntersectError::Highlight()
{
    ResolveItemReference(item);
    return MillShow(*this, item.layerIndex);
}

TRct<int> CMillIntersectError::Highlight()
{
    // Both items must still be found, though only the first one's layer is shown.
    if (!ResolveItemReference(item) || !ResolveItemReference(item2))
        return TRct<int>::Empty();
    return MillShow(*this, item.layerIndex);
}
