#pragma once
// Custom apertures exploded into the items they stand for: all of them on the layers and D-codes
// of the current select filter, or one picked flash.

class CDbItem;
class CLayer;
class CLayerTable;

// The custom flashes of the current filter's D-codes on its layers (NC layers left alone) made
// plain items, in one undo frame "Expand Customs"; unless a macro runs, the box "%d custom
// apertures expanded.". The number expanded.
int ExpandCustoms(CLayerTable& design);

// The flash of a custom aperture replaced by its primitives' items, in one undo frame "Explode
// Custom". False, with nothing changed, when the item is no custom flash or its items cannot be
// made.
bool ExplodeCustomItem(CLayer& layer, CDbItem& item);
