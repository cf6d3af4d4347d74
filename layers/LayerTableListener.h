// Notifications of the layer table to the parts of the program that show or keep something of
// it: the views of layers and tool tables (navigator, colour bar, layer bar), the layer count
// (the macro variable "$MAXLAYERS") and the design data other subsystems hold for a table
// (blocks, panel, nets, stencil data, BOM), released when the table is reset or destroyed; and
// the stack-up tree.
#pragma once

class CLayer;
class CLayerTable;

class ILayerTableListener {
public:
    virtual ~ILayerTableListener();
    virtual void OnLayerViewsChanged() {}
    virtual void OnToolTableViewsChanged() {}
    virtual void OnLayerCountChanged(int /*count*/) {}
    virtual void OnDesignDataReleased(CLayerTable& /*table*/) {}
    virtual void OnStackupViewsChanged() {}
    // Everything the design shows changed at once (panel images brought up to date): the
    // navigator reloads whole.
    virtual void OnDesignViewsReload() {}
    // The layer edit removed the layer; it still holds its id and items while listeners are told.
    virtual void OnLayerDeleted(const CLayer& /*layer*/) {}
    // The table's layers are about to be renumbered (remap false: keep what you hold by layer id)
    // or have been (remap true: take the numbers back from the ids); its own layer sets have done so.
    virtual void OnLayersRenumbering(CLayerTable& /*table*/, bool /*remap*/) {}
};

// Listeners are wiring: added once, never dropped by a session reset. The caller keeps ownership;
// a listener leaves the list when it is destroyed.
void AddLayerTableListener(ILayerTableListener* listener);
void RemoveLayerTableListener(ILayerTableListener* listener);

// Sent by the layer table.
void NotifyLayerViewsChanged();
void NotifyToolTableViewsChanged();
void NotifyLayerCountChanged(int count);
void NotifyDesignDataReleased(CLayerTable& table);
void NotifyLayerDeleted(const CLayer& layer);
void NotifyDesignViewsReload();
void NotifyLayersRenumbering(CLayerTable& table, bool remap);
// Sent by the stack-up operations.
void NotifyStackupViewsChanged();
