// The NC tool maps of an image's NC layers: each mapped image NC layer onto a panel NC layer
// needs one, kept by its block beside the image design.
#pragma once

#include "model/PanelBlock.h"

// Every mapped image layer on a panel NC layer without a map gets one; where the two tool tables
// differ the user is asked after the note "NC Tool Mapping must be specified for layer ...".
void CheckNCToolMaps(CPanelImage& image);
// After a layer mapping was accepted: a missing map is built (asking only where the tables
// differ); an existing one is built again, always checked by the user, when he says so.
void UpdateNCToolMaps(CPanelImage& image);
// The image's NC tool maps checked against the block (the image is the block's or its copy).
void CheckBlockNCToolMaps(CPanelBlock& block, CPanelImage& image);
