// Small services over a layer table: composite layer pairs, change and repeat marks, the layer and
// D-code fields of dialogs, and the item search of the item editor.
#pragma once

#include <cstdint>
#include <string>

class CLayerTable;

// Inserts an empty layer after `layer` named "<base>_DARK" or "<base>_CLEAR" (by dark) as the other
// member of a composite: it shares the layer's aperture list and composite key, takes the polarity
// of dark and is made visible. A layer that is not yet composite becomes one: its name gets "_DARK"
// or "_CLEAR" by its own polarity (an unnamed one is "<base>_DARK"), its polarity dark and its key
// its own number. The colour bar and the layer bar are told. The new layer's number, or -1.
int MakeCompositePair(CLayerTable& table, int layer, bool dark, const std::string& baseName);
// For a valid layer: whether it is composite; for any other value: whether any layer is.
bool HasCompositeLayer(const CLayerTable& table, int layer);
// Whether any layer carries change marks.
bool AnyLayerModified(const CLayerTable& table);
// Adds the bits to the change marks of every layer that holds items.
void MarkNonEmptyLayers(CLayerTable& table, int bits);
// The repeat mark: 1 on every layer whose file name equals (without case) that of the layer before.
void MarkRepeatedFiles(CLayerTable& table);
// The layer's name; "" for a number outside the table.
std::string GetLayerName(const CLayerTable& table, int layer);

// The layer field of a dialog on losing the focus: a text that does not start with a letter is a
// 1-based layer number; one that is not a layer of the table becomes the next layer's (after the
// last comes the first). The text to show ("%d" of the number), or the text as it was.
std::string NormalizeLayerText(const CLayerTable& table, const std::string& text);
// The D-code field: unless it starts with "A" (all), the number after an optional letter; below 10
// it reads "0".
std::string NormalizeDcodeText(const std::string& text);

// The next item of a layer after `start` (wrapping to the first, stopping before `start`) that
// matches any criterion given: the net (nonzero), a user-data text that contains `userData`
// (non-empty), the D-code (nonzero), the NC tool (not -1). Item numbers are browser positions
// within the layer. 0 when nothing matches.
int FindItem(const CLayerTable& table, int dcode, int tool, std::uint64_t net, const std::string& userData, int layer,
             int start);
int FindItemByDcode(const CLayerTable& table, int dcode, int layer, int start);
int FindItemByNet(const CLayerTable& table, std::uint64_t net, int layer, int start);
int FindItemByTool(const CLayerTable& table, int tool, int layer, int start);
int FindItemByUserData(const CLayerTable& table, const std::string& text, int layer, int start);
