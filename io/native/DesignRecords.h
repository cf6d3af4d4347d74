// The records of the native design file that this library reads and writes itself: hexadecimal
// numbers, property records, the NC attribute group, and the item records of "$LayerData" with
// their modal state (layer, D-code, tool, sequence, item type, flags, net, user data).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Quoting.h"
#include "core/TPt.h"

class CAperture;
class CApertureList;
class CDesignFileContext;
class CDbItem;
class CDbNC;
class CLayer;
class CLayerTable;
class CPropertyList;

// The record lines' own word handling: blanks and tabs around a text (and a line end's carriage
// return), the next blank-separated word, and a decimal number.
namespace designtext {
std::string_view Trim(std::string_view t);
// A section's end line: "$End" (any case) at its start, blanks around it allowed.
bool IsEndLine(std::string_view t);
std::string_view NextWord(std::string_view& t);
bool ParseDecimal(std::string_view text, long& value);
}  // namespace designtext

// "%x" of the value as 32 bits: -100 is "ffffff9c".
std::string HexText(int32_t value);
// Reads "%x" into a signed 32-bit value ("ffffff9c" is -100); false when no digit is there.
bool ParseHex(std::string_view text, int32_t& value);

// Property records of one list in list order ("P <kind> <name> <value>"); the reserved names as
// their string-table entry, user data ("$$UD") never (it travels in the U record).
void WriteItemProperties(std::string& out, const CPropertyList* list);

// The attribute group of an NC item: four Y/N words (messages before and after, stops before and
// after), the plated word and the signed NC value.
std::string FormatNcAttributes(const CDbNC& item);
// Parses the group into the item (a missing plated word takes the tool's usage in the layer's
// table when it says plated or non-plated); returns what follows the group on the line.
std::string_view ReadNcAttributes(CLayer* layer, CDbNC& item, std::string_view text);

// An NC layer's tool table is made when first asked for: asked here for every layer whose
// records are written, before the tables are, so that the table a layer's records name is among
// them.
void MakeWrittenLayersToolTables(CLayerTable& table);

// Writes the "$LayerData" records of every layer (without the section lines). With a mark, only
// items whose slot carries it (the clipboard's select group). False when the user aborted.
bool WriteLayerItems(CDesignFileContext& ctx, std::string& out, uint32_t mark);

// One "D" line of "$ApertureData" (blanks around it trimmed): its D-code, whether its shape is the
// undefined one, and the aperture it builds on the list (a custom shape found there by name). The
// long form carries mirror and draw mode; full sets the size text, rotation, mirror and draw mode.
// Null when the line builds none; a D-code outside the user's (10 - 9999), which no save writes and
// the list would hide, is said in the log with the file's line number.
std::unique_ptr<CAperture> ParseApertureLine(CApertureList& list, std::string_view line, int lineNumber, bool longForm,
                                             bool full, int& dcode, bool& undefined);

// The lines of "$StringTable" after its section line: the announced count, then one quoted entry a
// line into the context's strings; lines past the announced count are ignored.
void ReadStringTableSection(CDesignFileContext& ctx, const std::function<bool(std::string&)>& readLine);

// Reads the records after the "$LayerData" line up to and including the next "$" line.
// False when an item could not be added (the store is full): the caller searches on.
bool ReadLayerItems(CDesignFileContext& ctx);

// What a design block changes in the reading of "$LayerData": a property record belongs to the
// layer's last item, or to the block's design while the layer has none, never to the layer; only
// "^VIA", "^STEPAREA" and "^STEPOUTLINETYPE" act on the item, every other name is stored as it
// is (on an External Net layer too); a comment the layer refuses ends the layer data.
struct tagLAYERBLOCK {
    // Called after every progressStep lines (0: never).
    std::function<void()> progress;
    std::size_t progressStep = 0;
};
bool ReadBlockLayerItems(CDesignFileContext& ctx, const tagLAYERBLOCK& block);

// What a merge changes in the reading of "$LayerData": the incoming layers land where mapLayer
// says (-1: the layer's lines are ignored up to the next layer), D-codes through the map, tools
// through the incoming tool table of the layer, every coordinate moved by the offset, and each
// item added as an undoable change of the design.
struct tagLAYERMERGE {
    CLayerTable* incoming = nullptr;  // the incoming header and NC tool tables
    TPt<int> offset;
    std::function<int(int index)> mapLayer;
    const std::vector<int>* dcodes = nullptr;  // incoming D-code -> D-code of the design
    // Called after every progressStep lines (0: never).
    std::function<void()> progress;
    std::size_t progressStep = 0;
    // Each merged item that brought an id takes a fresh one (a design merged into itself would
    // hold every id twice); the incoming id maps to it here, for the parts' pin records.
    std::unordered_map<uint32_t, uint32_t> uids;
    // Incoming step thickness ids that a record of the design held already, and the fresh ids
    // their merged records took: the step polygons follow them.
    std::unordered_map<int, int> stepIds;
};

// Reads the records after a "$LayerData" line into the context's design, merged. False when an
// item could not be added (the caller skips to a further "$LayerData").
bool MergeLayerItems(CDesignFileContext& ctx, tagLAYERMERGE& merge);
