// What the NC library does with the drill kinds: their conversion to Gerber items, pilot holes,
// the tool-kind check of the add commands, the naming of NC values for the dialogs and the
// navigator, item ends and up-path lengths, and the drilled-text dialog's model.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CLayer;
class CNCToolTable;
class CDbDrilledText;

// A drill item drawn on a Gerber layer with its tool's D-code: a drill a flash, a slot a draw,
// a drilled circle two arcs, drilled text a flash per hit.
bool ConvertDrillItemToGerber(CDbItem* item, CLayer* layer, const TPt<int>& offset);

// A mill item drawn on a Gerber layer with its tool's D-code: a mill path's cut path as stroked
// polygons (one per run up to an end vertex), a mill circle as its entry, one full circle and
// its exit. False when a mill path has no cut path.
bool ConvertMillItemToGerber(CDbItem* item, CLayer* layer, const TPt<int>& offset);

// An artwork item copied onto an NC layer: a flash becomes a drill, a draw or an arc a mill path,
// each with the tool of its aperture's size (added when the table has none within the tolerance).
// A text item becomes one drilled text per line, with the drill tool of its character height.
bool ConvertArtworkToNC(CDbItem* item, CLayer* layer, const TPt<int>& offset);
class CDbText;
bool ConvertTextToNC(const CDbText& text, CLayer& layer, const TPt<int>& offset);

// Pilot holes: drills of the pilot tool (item flag 0x100000, group 999) at a drill's location.
// Nothing happens while the automatic drills are switched off.
void AddPilotHolesFor(CLayer* layer, CDbItem* item);
void RemovePilotHolesFor(CLayer* layer, CDbItem* item);
// The drills of a tool within 1270 units of the item's location on its layer.
std::vector<CDbItem*> CollectPilotHoles(CLayer* layer, const CDbItem* drill, int tool);
// A tool's pilot tool changed from `oldTool` to `newTool` (-1 none) on a layer.
void ChangePilotTool(CLayer* layer, int drillTool, int newTool, int oldTool);

// True when the tool of the layer's table may serve as `kind` (1 drill, 2 mill), after the user
// agreed to make it (and its table) "Both"; false without a table or tool, or when refused.
bool CheckToolKind(CLayer& layer, int tool, int kind);
bool MakeToolBoth(CNCToolTable& table, int tool, int kind);

// Names and texts of NC values.
const char* NCKindName(int kind);
const char* NCPlatingName(int plating);
int NCKindFromName(const char* text);
int NCPlatingFromName(const char* text);
const char* NCCompSideName(int side);
std::string NCCompValueText(int side, int index, int value);
std::string NCFeedText(double feed);
std::string NCLengthText(double value);
bool NCKindMatches(int wanted, int kind);
// The text between the first two double quotes, cut out of `text` (empty and unchanged without).
std::string TakeQuotedText(std::string& text);

// The first and last point an NC item is visited at, and its length with the tool up.
void NCItemEnds(const CDbItem& item, TPt<int>& start, TPt<int>& end, double& upLength);
// The moves with the tool up over an NC layer's items in layer order.
double UpPathLength(CLayer& layer);

// The drilled-text dialog's model: its text (lines joined with CR LF), text file and orientation.
struct tagDRILLEDTEXTDLG {
    std::string caption;
    std::string text;
    std::string file;
    bool vertical = false;
    // Loads the file into the text; false with the message given to the user.
    bool Load(const std::string& path, std::string& error);
    // Writes the text with line feeds; false with the message.
    bool Save(const std::string& path, std::string& error) const;
};

// A copy of the item with the dialog's text and orientation.
CDbDrilledText* ModifyDrilledText(const CDbDrilledText& item, const tagDRILLEDTEXTDLG& dialog);
