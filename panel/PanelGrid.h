// The grid of a panel's images in the film box, the vent pattern around them and the layers of
// the virtual panels. Lengths are database units; the film box covers the design from
// (-origin X, -origin Y) to (width - origin X, height - origin Y).
#pragma once

#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CLayerTable;
struct tagPANEL;

// More images than this are refused: each is a rectangle held for the run.
constexpr long long kMaxPanelImages = 1'000'000;
// More vent flashes than this are refused.
constexpr long long kMaxVentFlashes = 10'000'000;

// Automatic copies: offsets from the data's size and the minimum spacing, rows and columns that
// fit in the film box.
void FitToFilmBox(tagPANEL& panel, const TRct<int>& data, int filmWidth, int filmHeight);

// The images of the panel over the data extents, rows outer, each widened by the vent-to-image
// spacing when venting; with automatic copies the origin that centres them in the film box. False
// with a warning when the counts are not positive or exceed kMaxPanelImages.
bool BuildImageRects(const tagPANEL& panel, const TRct<int>& data, int filmWidth, int filmHeight,
                     std::vector<TRct<int>>& images, TPt<int>& origin);

// No image reaches within the flash's half sizes of the point (an edge touching is outside).
bool IsOutsideImages(const std::vector<TRct<int>>& images, int x, int y, int hx, int hy);

// Flashes the panel's vent D-code on its vent layer over the film box, away from the images, as
// one undo step "Vent Panel"; a virtual panel's vents carry the merge-data flag. The number of
// flashes added, or -1 with a warning when the pitch, the layer or the D-code is not valid or the
// pattern would exceed kMaxVentFlashes.
long long VentPanel(CLayerTable& design, const tagPANEL& panel, const std::vector<TRct<int>>& images,
                    bool virtualPanel, TPt<int> origin, int filmWidth, int filmHeight);

// Moves every layer of a virtual panel back by its panel's origin offset and gives each layer the
// number of the last panel whose layer set holds it (0 for none); the moves are one undo step
// "Update Virtual Panel Layers".
void UpdateVirtualPanelLayers(CLayerTable& design);
