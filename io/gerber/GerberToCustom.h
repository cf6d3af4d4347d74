// Convert to Custom: items picked in a window become one custom aperture, and may be replaced by
// one flash of it. This is the step after the window and the name dialog; the window input itself
// runs on the interactive-command state of the shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CLayer;
class CLayerTable;

// One picked item and the layer it lies on.
struct tagPICKEDITEM {
    CLayer* layer = nullptr;
    CDbItem* item = nullptr;
};

// The pattern tool of a new custom D-code in an NC layer's tool table (looked up or added, sized by
// the larger of the aperture's width and height); -1 when no pattern tool number is free.
using PatternToolFinder = std::function<int(CLayer& layer, int dcode)>;

// The picked items as a custom aperture under the name (checked by CheckCustomApertureName, made
// unique among the definitions) at the first free D-code, centred on their extents; a drill of a
// pattern tool goes in as its tool's custom shape at the drill. With replace,
// the picked items are deleted and one item is added at the centre, in one undo step "Gerber To
// Custom": a flash of the new D-code, or on an NC layer a drill of its pattern tool (none to be
// had: "Unable to create pattern tool, no pattern tool number available.", nothing replaced; a
// playing macro fails with it). Returns the D-code, or -1 after the reason was shown: a bad name,
// NC items of layers with different tool tables, no free D-code, nothing to convert.
int ConvertPickedToCustom(CLayerTable& design, const std::vector<tagPICKEDITEM>& picked, std::string_view name,
                          bool replace, const PatternToolFinder& patternTool = nullptr);

// What Convert to Custom remembers for the run and hands to the macro recorder: the name (first
// "g2c"), "Replace Original Selection" and the last window's corners. A session value.
struct tagGERBERTOCUSTOM {
    std::string name = "g2c";
    bool replace = false;
    TRct<int> window{0, 0, 0, 0};
};
tagGERBERTOCUSTOM& GerberToCustomSettings();

// The "Gerber to Custom" dialog: the name (at most 72 characters) and the replace choice, opened
// with the remembered ones.
class CGerberToCustomModel {
public:
    static constexpr const char* kCaption = "Gerber to Custom";

    CGerberToCustomModel();
    std::string name;
    bool replace = false;
    // OK: false after the note (the dialog stays open) for a name that does not start with a
    // letter or is too long; else the name and the choice are remembered.
    bool Ok();
};

// The dialog until its name can be used (show returns false for Cancel, which changes nothing; a
// bounded number of rounds). While a macro runs no dialog is shown and the remembered values are
// used. True for OK.
bool AskGerberToCustomName(const std::function<bool(CGerberToCustomModel&)>& show);
