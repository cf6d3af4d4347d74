// Convert to Custom: items picked in a window become one custom aperture, and may be replaced by
// one flash of it. This is the step after the window and the name dialog; the window input itself
// runs on the interactive-command state of the shell.
#pragma once

#include <string_view>
#include <vector>

class CDbItem;
class CLayer;
class CLayerTable;

// One picked item and the layer it lies on.
struct tagPICKEDITEM {
    CLayer* layer = nullptr;
    CDbItem* item = nullptr;
};

// The picked items as a custom aperture under the name (checked by CheckCustomApertureName, made
// unique among the definitions) at the first free D-code, centred on their extents. With replace,
// on a layer that is not NC, the picked items are deleted and one flash of the new D-code is added
// at the centre, in one undo step. Returns the D-code, or -1 after the reason was shown: a bad
// name, NC items of layers with different tool tables, no free D-code, nothing to convert.
int ConvertPickedToCustom(CLayerTable& design, const std::vector<tagPICKEDITEM>& picked, std::string_view name,
                          bool replace);
