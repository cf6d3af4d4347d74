// Turning NC items into other NC items of their layer: mill items to slots and drill rows, slots
// and drilled circles to mill items, composite items exploded into simple ones, mill directions
// reversed and compensation sides changed. Each per-item step records undo inside the caller's
// frame; the list steps open one frame of their own.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CLayer;
class CNCToolTable;

// The drill points along an arc of a tool: R the start's distance from the centre (whole
// units), step 2·asin(x / R) degrees with x the half step of the tool's cusp rule, hits from
// the sweep's counter-clockwise start while the angle stays within the sweep. R below x, or a
// step that is not a positive number, gives the first point only.
std::vector<TPt<int>> ArcDrillPoints(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                                     int toolSize);

// Slots, drilled circles, drilled text, mill paths, mill circles, and drills whose tool carries
// a pattern.
bool IsExplodable(const CDbItem& item);
// A mill path to slots and drill rows along its cut; a mill circle to a drilled circle.
bool ConvertItemToDrill(CDbItem* item);
// A slot to a line mill path; a drilled circle to a counter-clockwise inside mill circle.
bool ConvertItemToMill(CDbItem* item);
bool ExplodeNCItem(CDbItem* item);

// The pop-up menu's single-item steps: one undo frame each ("Explode NC", "Convert to drill",
// "Convert to mill"); false when the item was not changed.
bool ExplodeOneNCItem(CDbItem* item);
bool ConvertOneItemToDrill(CDbItem* item);
bool ConvertOneItemToMill(CDbItem* item);

// Reverse: a mill path is replaced by its reversed copy (with keepGroup the copy is put in the
// select group), a mill circle gets its direction flag inverted.
bool ReverseMillPathItem(CDbItem* item, bool keepGroup);
bool ReverseMillCircleItem(CDbItem* item);
// One item in its own frame ("Reverse Mill Path" / "Reverse Mill Circle"); other kinds: false.
bool ReverseItem(CDbItem* item);
// The list in one frame ("Reverse Mill Group" with keepGroup, else "Reverse Mill Window"); no
// mill item in it: 0 and no frame.
int ReverseItems(const std::vector<CDbItem*>& items, bool keepGroup);

// Compensation sides: 1 "Left", 2 "Right", anything else "None".
const char* MillCompensationName(int side);
std::string MillCompensationCaption(int side);
// The side stored through the layer (one undo record) with the cached cut dropped; false when
// the item is no mill path or already has it.
bool SetMillPathCompensation(CDbItem* item, int side);
// Every mill path of the list in one frame "Change Mill Path Compensation": the number changed;
// total the number of mill paths in the list.
int SetCompensationOnList(const std::vector<CDbItem*>& items, int side, int& total);

// Pattern tools' items: the NC library cannot read a pattern's shape itself, the program's
// composition root installs the reader.
class INcPatternItems {
public:
    virtual ~INcPatternItems();
    // Adds the items of the pattern tool's shape at a location; false when the tool has none.
    virtual bool AddPatternItems(CLayer& layer, const CNCToolTable& table, int tool, const TPt<int>& at,
                                 int plating) = 0;
};
void SetNcPatternItems(INcPatternItems* port);
