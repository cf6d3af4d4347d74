// Pattern tools of NC programs: the items of a layer as the shape of one tool (drill hits as
// circles, slots and rout moves as lines and arcs, each coded with its tool), the shape's
// mirrored and swapped variants, and the hits of a pattern tool turned back into items.
#pragma once

#include "core/TPt.h"

class CGraphic;
class CLayer;
class CNCToolTable;

// Modifiers of a pattern variant.
constexpr int kPatternSwapXY = 1;
constexpr int kPatternMirrorX = 2;  // x becomes -x
constexpr int kPatternMirrorY = 4;  // y becomes -y

// The NC items of the layer about the origin; a hit of a pattern tool brings its shape. Null when
// the layer holds no NC item.
CGraphic* PatternGraphicFromLayer(const CLayer& layer, const CNCToolTable& table, const TPt<int>& origin);
// Applies one modifier to every primitive of the shape.
void TransformPattern(CGraphic& graphic, int modifier);
// The modifier applied to a point.
void TransformPoint(long long& x, long long& y, int modifier);
// Adds the items a pattern tool's shape stands for at a location to the layer (hits of nested
// patterns included); false when the tool has no shape.
bool AddPatternItems(CLayer& layer, const CNCToolTable& table, int patternTool, const TPt<int>& at, int plating);
