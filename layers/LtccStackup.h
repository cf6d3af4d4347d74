// The MCM/LTCC stack-up the layer table proposes: copper layers in table order with an NC or
// insulator layer between each two, the Top layer first and the Bottom layer last.
#pragma once

#include <vector>

class CLayerTable;

// The proposed stack-up as 0-based layer numbers, top first.
std::vector<int> ScanLayerTable(const CLayerTable& design);
// The first layer in table order not yet placed that is copper (or, with copper false, an NC or
// insulator layer); -1 when there is none.
int FindNextUnplacedLayer(const CLayerTable& design, const std::vector<char>& placed, bool copper);
// Whether a layer of that type may stand where copper (or a dielectric) is wanted.
bool IsStackupType(int type, bool copper);
