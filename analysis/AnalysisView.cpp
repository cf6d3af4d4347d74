/*
 * Ties analysis errors to the drawing view through one installed port and keeps their highlight
 * slots in step with the view's table. The address of an item list identifies its entry, so a slot
 * is released only while it still draws that list. ShowDrcErrorItems either fills, registers and
 * zooms to an error's items, or takes their highlight off again, depending on the error's
 * highlighted flag.
 */
#include "analysis/AnalysisView.h"

#include "analysis/ErrorClasses.h"
#include "analysis/ItemText.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Highlights.h"

IAnalysisView::~IAnalysisView() = default;

namespace {

// constinit makes the compiler reject run-time initialisation, so the port is usable from other
// static initialisers.
constinit TPort<IAnalysisView, CNullAnalysisView> port;

}  // namespace

void SetAnalysisView(IAnalysisView* view) { port.Install(view); }

IAnalysisView& AnalysisView() { return port.Get(); }

int AnalysisHighlightColor() { return DrcHighlightColor(); }

int AddErrorHighlight(CAnalysisError& error, const CDbSelectedList* items, int* colour)
{
    // The table gets the address of the colour setting, not its value, so a later colour change
    // shows at the next redraw. The slot may be -1; the highlights are switched on even then.
    error.SetHighlightSlot(AnalysisView().AddHighlightProc(items, colour ? colour : &DrcHighlightColor()));
    // Shown again through the table, so that every entry is enabled with the flag.
    if (!GetEnvSwitch(EnvSwitch::Highlights))
        Highlights().ToggleHighlights();
    SetEnvSwitch(EnvSwitch::Highlights, true);
    return error.GetHighlightSlot();
}

void UnhighlightResolved(CAnalysisError& error, CDbSelectedList& resolved)
{
    error.SetHighlighted(false);
    IAnalysisView& view = AnalysisView();
    // A stored slot number alone proves nothing, since the entry may be gone or hold another list;
    // comparing the data keeps another owner's highlight from being removed.
    if (const int slot = error.GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &resolved)) {
        view.RemoveHighlightProc(slot);
        error.Redraw();
    }
    error.SetHighlightSlot(-1);
}

void DropResolvedHighlight(CAnalysisError& error, CDbSelectedList& resolved)
{
    error.SetHighlighted(false);
    IAnalysisView& view = AnalysisView();
    if (const int slot = error.GetHighlightSlot(); slot >= 0 && view.IsHighlightProcData(slot, &resolved))
        view.RemoveHighlightProc(slot);
    error.SetHighlightSlot(-1);
    // Emptied only after the removal, because the table entry points at this very list.
    resolved.clear();
}

bool RectFillsView(const TRct<int>& r, int percent)
{
    IAnalysisView& view = AnalysisView();
    const TPt<int> client = view.GetClientSize();
    return RectFillsView(r, percent, view.GetViewRect(), client.x, client.y);
}

namespace {

bool LayerShown(const CLayer* layer) { return layer && layer->Visibility != 0; }

}  // namespace

TRct<int> ShowDrcErrorItems(CRefError& error, CDbItem* item1, CDbItem* item2, CLayer* layer2)
{
    const TRct<int> none(0, 0, 0, 0);
    IAnalysisView& view = AnalysisView();
    CDbSelectedList& list = error.ResolvedItems();
    if (!error.IsHighlighted()) {
        const int slot = error.GetHighlightSlot();
        if (slot >= 0 && view.IsHighlightProcData(slot, &list)) {
            // The items are found again: the listed slots may belong to a store that changed.
            list.clear();
            if (error.IsValid())
                for (int i = 0; i < error.GetItemCount(); ++i)
                    if (CDbItem* item = error.GetItem(i))
                        list.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
            // Drawn before the removal, since the call needs the slot to be in use.
            view.CallHighlightProc(slot, -1, 1, RopCopyPen);
            view.RemoveHighlightProc(slot);
        }
        error.SetHighlightSlot(-1);
        return none;
    }

    list.clear();
    TRct<int> r = TRct<int>::Empty();
    for (CDbItem* item : {item1, item2}) {
        if (!item)
            continue;
        r.Cover(item->GetExtents());
        list.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
    }
    if (item2 && !layer2)
        layer2 = item2->GetLayer();
    // Without items the slot and the layers stay as they are.
    if (list.empty())
        return none;
    // An error that already has a slot keeps it: the entry points at the list just refilled.
    if (error.GetHighlightSlot() == -1) {
        AddErrorHighlight(error, &list);
    }

    // A hidden layer of the error is shown alone (with the second item's layer), so the error
    // is seen against its own layer.
    bool layersChanged = false;
    CLayerTable* table = GetLayerTable();
    const int first = error.GetLayerIndex(0);
    CLayer* layer1 = table && first >= 0 && first < table->GetCount() ? table->GetLayer(first) : nullptr;
    // One hidden layer of the two is enough: with layer1 shown and layer2 hidden, all are switched
    // off and then both come back on.
    if (layer1 && (!LayerShown(layer1) || (layer2 && !LayerShown(layer2)))) {
        table->SetVisible(0, -1);
        layer1->SetVisible(1, false);
        if (layer2)
            layer2->SetVisible(1, false);
        ColorBarChanged(false);
        layersChanged = true;
    }

    // The items are already large enough in the view, so the window stays; a full redraw is needed
    // only after layers changed, else drawing the one highlight will do.
    if (RectFillsView(r, 40)) {
        if (layersChanged)
            view.AutoRedraw();
        else
            view.CallHighlightProc(error.GetHighlightSlot(), -2, 1, RopCopyPen);
        return r;
    }
    // The margin keeps the items off the window's edge and is part of the returned rectangle.
    r.Inflate(ToDbUnits(0.1, false, 0));
    view.SetViewWindow(r);
    return r;
}
