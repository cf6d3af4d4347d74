// Second-pass cuts over the tab gaps of mill paths, and the layer choice of the command that
// makes them.
#pragma once

class CDbMillPath;
class CLayer;
class CLayerTable;
class CMillPath;
class CMPVtx;

// One gap cut: when `to` is a section end (the tool lifts there) and another segment follows the
// segment at it, the move from the lift to the next plunge is appended to cut (an arc about
// from's centre when from starts an arc). True when a cut was appended.
bool AddTabGapCut(CDbMillPath& cut, const CMillPath& sections, const CMPVtx& from, const CMPVtx& to, int it);

// The cuts that span the tab gaps of every mill path of source, each path's cuts one new mill
// path on destination (made an NC layer with source's tool table when it is not one), in one undo
// frame "Create Mill Paths from Tabs". The cuts follow the uncompensated geometry; the new paths
// carry the sides of their sources. The number of cuts.
int CreateMillPathsFromTabs(CLayer& source, CLayer& destination);

// The "Create Mill Paths from Tabs" dialog's layers (0-based numbers).
struct CCreateMillPathsFromTabsDlg {
    // Source: the active layer when visible and NC, else the first NC layer; destination: the
    // first NC layer without items, else the first free layer (the table may grow), else the
    // source.
    explicit CCreateMillPathsFromTabsDlg(CLayerTable& table);
    int source = -1;
    int destination = -1;
};
