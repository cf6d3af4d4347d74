// What the edit commands that change many items share: the items of a list by their layers, the
// select group's items, the union of their extents, the user break tested every 400 items, and
// the remembered answer of a Convert/Skip question about drilled text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CLayer;
class CLayerTable;

// The layer of an item of the design; null when the item's layer number is not a layer.
CLayer* LayerOfEditItem(CLayerTable& design, const CDbItem& item);
// Every live item that carries the select-group flag, layer by layer.
std::vector<CDbItem*> SelectGroupItemsOf(CLayerTable& design);
// Every live item of the layer.
std::vector<CDbItem*> LiveItemsOf(CLayer& layer);
// The union of the rectangles, an all-zero one counted too (empty for none).
TRct<int> UnionOf(const std::vector<TRct<int>>& rects);
// The union of the items' extents (empty for none).
TRct<int> ListExtents(const std::vector<CDbItem*>& items);
// x1 plus the half of (x2 - x1) rounded away from zero, and the same for y; 64-bit inside.
TPt<int> RoundedCentre(const TRct<int>& r);

// The test every 400 items: after the first break the loop stops drawing and goes on.
class CEditBreak {
public:
    // True while drawing is still wanted.
    bool Step();
    bool Broken() const { return m_broken; }

private:
    int m_count = 0;
    bool m_broken = false;
};

// The drill's tool carries a shape.
bool HasShapedTool(CLayer& layer, const CDbItem& item);
// The tool of the shape turned (thousandths of a degree) or scaled: the first tool of the layer's
// table with that shape, else a new one made from the old; the tool itself without a shape.
int RotatedShapedTool(CLayer& layer, int tool, int angle);
int ScaledShapedTool(CLayer& layer, int tool, double sx, double sy);

// The remembered answer of the drilled-text question and its check box "Display this dialog
// only if shift key is pressed.", for the run of the program.
struct tagCONVERTANSWER {
    bool convert = true;
    bool onlyWithShift = false;
};
tagCONVERTANSWER& RotateDrilledTextAnswer();
tagCONVERTANSWER& ScaleDrilledTextAnswer();
// Asks with Convert and Skip (silently the remembered answer once the box was ticked and Shift
// is up); true for Convert.
bool AskConvertDrilledText(const char* title, const char* text, tagCONVERTANSWER& answer, bool shiftHeld);

// Adds the drill hits of the drilled text, each moved by `place`, as drills with the text's
// tool, flags and user data, then deletes the text; all in the open frame.
template <class F>
bool ConvertDrilledText(CLayer& layer, CDbItem& text, F place);
bool ConvertDrilledTextHits(CLayer& layer, CDbItem& text, const std::vector<TPt<int>>& hits);
// The text's drill hits in the pattern of the design's NC dialect.
std::vector<TPt<int>> DrilledTextHits(const CDbItem& text);

template <class F>
bool ConvertDrilledText(CLayer& layer, CDbItem& text, F place)
{
    std::vector<TPt<int>> hits = DrilledTextHits(text);
    for (TPt<int>& p : hits)
        p = place(p);
    return ConvertDrilledTextHits(layer, text, hits);
}
