/*
 * Builds a stack-up proposal by taking turns between copper and dielectric, each time with the
 * first layer in table order not yet placed. The first Top layer opens the list, and the first
 * Bottom layer is held back to close it.
 */
#include "layers/LtccStackup.h"

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

bool IsStackupType(int type, bool copper)
{
    return copper ? IsCopperType(type) : (type == LT_NC || type == LT_INSULATOR);
}

// placed needs an entry for every layer of the table, as it is indexed by layer number without a
// check.
int FindNextUnplacedLayer(const CLayerTable& design, const std::vector<char>& placed, bool copper)
{
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* l = design.GetLayer(n);
        if (l && !placed[static_cast<std::size_t>(n)] && IsStackupType(l->Type, copper))
            return n;
    }
    return -1;
}

std::vector<int> ScanLayerTable(const CLayerTable& design)
{
    std::vector<int> rows;
    std::vector<char> placed(static_cast<std::size_t>(design.GetCount()), 0);
    int top = -1, bottom = -1;
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* l = design.GetLayer(n);
        if (!l)
            continue;
        if (top < 0 && l->Type == LT_TOP)
            top = n;
        if (bottom < 0 && l->Type == LT_BOTTOM)
            bottom = n;
    }
    bool copper = true;
    if (top >= 0) {
        rows.push_back(top);
        placed[static_cast<std::size_t>(top)] = 1;
        copper = false;
    }
    // Each pass places one layer, so the loop ends within the table's count.
    for (int n; (n = FindNextUnplacedLayer(design, placed, copper)) >= 0;) {
        placed[static_cast<std::size_t>(n)] = 1;
        // The wanted kind stays copper here, so the next pass looks for another copper layer in
        // the Bottom's stead.
        if (n == bottom)
            continue;  // the bottom goes last
        rows.push_back(n);
        copper = !copper;
    }
    // Copper is still wanted only after a dielectric or in an empty list. Top 0, Inner 1, Bottom
    // 2, NC 3 and NC 4 give 0, 3, 1, 4, 2.
    if (copper && bottom >= 0)
        rows.push_back(bottom);
    return rows;
}
