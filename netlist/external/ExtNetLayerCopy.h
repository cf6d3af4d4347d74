// The external nets' pads copied onto plain layers, one beside each layer that holds points, so
// that they can be plotted, exported or compared like any layer's data.
#pragma once

#include <string>

class CExternalNets;
class CLayerTable;

// Every layer that holds points (the Top and Bottom layers and the layers inner points name;
// withAccess also the layers of the points' test access) gets a free layer named "ExtNet_" and
// its name, of type Drawing; each point's pad is flashed there (a through point onto every such
// layer), withAccess also each test access point. One undo step "RunUID 1012". Empty when done,
// else the reason, and nothing is changed.
std::string CopyExternalNetsToLayers(CLayerTable& design, const CExternalNets* nets, bool withAccess);
