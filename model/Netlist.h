// What items and layers ask of the netlist subsystem (nets, external nets and test points): the
// external-net filter of scans, releasing the external-net data and the test-point layer of a
// side. Without it every item passes and there are no external nets or test points.
#pragma once

class CLayer;
class CLayerTable;
class CDbItem;

class INetlist {
public:
    virtual ~INetlist();
    // On a layer of the external-net type: whether the item passes the external-net filter.
    virtual bool ExternalNetFilterAccepts(CLayer* layer, CDbItem* item) = 0;
    virtual void ReleaseExternalNets(CLayerTable* owner) = 0;
    // The test-point layer of a side (true top); null when there is none.
    virtual CLayer* TestPointLayer(CLayerTable* owner, bool top) = 0;
};

class CNullNetlist : public INetlist {
public:
    bool ExternalNetFilterAccepts(CLayer*, CDbItem*) override { return true; }
    void ReleaseExternalNets(CLayerTable*) override {}
    CLayer* TestPointLayer(CLayerTable*, bool) override { return nullptr; }
};

// The installed netlist (never null).
INetlist& Netlist();
// Installs it; null uninstalls. The caller keeps ownership.
void SetNetlist(INetlist* netlist);
