// The navigator's "Add Layer...": the Add New Layer dialog, then the layer it asks for, and the
// layer table, the view and the bars refreshed.
#pragma once

class CLayer;

// The new layer, or null after Cancel or when no layer could be had.
CLayer* AddLayerWithDialog();
