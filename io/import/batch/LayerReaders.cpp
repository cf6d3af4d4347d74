/*
 * Searches the layer table by address, so a copy of a layer yields -1.
 */
#include "io/import/batch/LayerReaders.h"

#include "layers/LayerTable.h"

int IndexOfLayer(const CLayerTable& design, const CLayer& layer)
{
    for (int n = 0; n < design.GetCount(); ++n)
        if (design.GetLayer(n) == &layer)
            return n;
    return -1;
}
