// Isolated pad removal: flashes that are alone on their net of a layer go, on inner layers
// always, and with "Remove Drilled Pads Only" those over a drill that does not reach the layer or
// that lie wholly inside their drill.
#pragma once

#include <string>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CDrillData;
class CLayer;
class CLayerTable;
struct tagPADREMV;

// The design's thru-hole drill layer as the dialog shows it (-1 none).
int& PadRemovalThruHoleLayer();

// The lone flashes of one layer that may go (with drill data, only those the drill test finds);
// false when the layer's netlist fails. The items' nets are as before afterwards.
bool MarkIsolatedPads(CLayer& layer, CDrillData* drills, std::vector<CDbItem*>& marked);

struct tagISOLATEDRUN {
    int removed = 0;
    int layers = 0;  // layers handled; -1 when a netlist failed
};

// The run with the settings and the thru-hole drill layer (-1 or an invalid one: the first NC
// layer): log, one undo frame "Isolated Pad Removal", the note unless a macro runs.
tagISOLATEDRUN IsolatedPadRemoval(CLayerTable& table, const tagPADREMV& settings, int thruHoleLayer,
                                  const TRct<int>* window);
// The thru-hole drill layer the run takes: the given one when it is an NC layer, else the first
// NC layer, else -1.
int IsolatedDrillLayer(const CLayerTable& table, int thruHoleLayer);

// The "Isolated Pad Removal" dialog: layer and D-code range texts, the window and drilled boxes
// and the thru-hole drill layer counted from 1 ("None" without one).
class CIsolatedPadDialog {
public:
    CIsolatedPadDialog(tagPADREMV& settings, CLayerTable& table, int& thruHoleLayer);
    void Open();
    bool Accept();

    std::string layers, dcodes, drillLayer;
    bool window = false, drilledOnly = false;

private:
    tagPADREMV& m_settings;
    CLayerTable& m_table;
    int& m_thruHoleLayer;
};
