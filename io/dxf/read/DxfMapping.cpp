/*
 * Wraps the layer map's own sequential mapping in user warnings: an empty map is refused, while
 * clamped destinations are reported and still count as success.
 */
#include "io/dxf/read/DxfMapping.h"

#include <cstdio>

#include "appsvc/Messages.h"

bool MapDxfLayersSequentially(tagDXFLAYERMAP& map, int firstLayer, bool includeLayer0, int layerCount)
{
    if (map.Count() == 0) {
        ShowMessage(48, "Import DXF", "There are no DXF layers to map");
        return false;
    }
    // Tested after the empty check, so an empty map fails even here.
    if (firstLayer == 0)
        return true;
    if (map.MapSequentially(firstLayer, includeLayer0, layerCount)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "At least one mapped layer exceeded maximum layer limit.\nRemapped to last layer %d", layerCount);
        ShowMessage(48, "Import DXF", text);
    }
    return true;
}
