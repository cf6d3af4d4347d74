// Writing an advanced panel into its design: the one-up test that guards the command, the
// regeneration a confirmed set-up runs (generated items, layer types, images, tool orders, border,
// patterns) and the rectangular border.
#pragma once

#include <memory>

#include "core/TRct.h"

class CLayerTable;
class CPanelData;
class CPolygon;

// Above this many live items on both Top and Bottom, with flashes and draws among them, a design
// is taken for a single board rather than a panel.
constexpr int kOneUpMinItems = 100;
constexpr int kOneUpMinOfKind = 50;
// The border outline's round aperture: 0.254 mm.
constexpr int kPanelBorderWidth = 25400;

// No panel instance on the work layer, and the first Top and first Bottom layer each hold more
// than kOneUpMinItems live items of which, among the first n of each (n the smaller count), more
// than kOneUpMinOfKind are flashes and more than kOneUpMinOfKind draws or arcs.
bool IsOneUpDesign(const CLayerTable& design);

// With create border set: the five-corner outline of the rectangle on the first Border layer (or
// on the first empty Other layer, which becomes Border), drawn with a round of
// kPanelBorderWidth. The layer number used, -1 when none was added.
int CreatePanelBorder(const CPanelData& panel, CLayerTable& design, const TRct<int>& rect);

// The patterns of the record's layer sets laid over the rectangle and outline into the design;
// false when the record has no layer sets to generate.
bool GeneratePanelLayerSets(CPanelData& panel, CLayerTable& design, const TRct<int>& rect, const CPolygon* outline);

// What a confirmed set-up does to the design, on its working copy: nothing unless the copy has a
// layer-set list and an image list. Generated items deleted, the working layer types committed,
// the images handed to their blocks (the copy's list is empty afterwards), NC tool orders
// renumbered where they have gaps, the border and the patterns added. True when it ran.
bool RegeneratePanel(CPanelData& working, CLayerTable& design);
