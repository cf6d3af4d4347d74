// The item records of "$LayerData" in designs written before version 11: letter lines set a modal
// record (kind flags, D-code, tool, net, user data, layer) and each coordinate line builds at most
// one item from the previous point, with polygons kept open until a line of another kind.
#pragma once

class CDesignFileContext;

// Reads the records after the "$LayerData" line up to the next "$" line (an end line is taken, any
// other is left for the next read). False when an item could not be added (the store is full).
bool ReadEarlierLayerItems(CDesignFileContext& ctx);
