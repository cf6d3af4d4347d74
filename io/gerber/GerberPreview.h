// The sample read of a Gerber file that the import's format previews draw (the Gerber import
// format dialog, the import wizard's file pages).
#pragma once

#include <string>

class CLayer;

// Reads the file into the layer (a scratch layer of a scratch table) with the layer's own
// descriptor, as a preview: no message shown, nothing logged, no layer inserted, step and repeat
// statements only counted (into the descriptor). The layer's items and extents are what the
// preview draws; extents stay all zeros when nothing was read. -1 when the file would not open
// (the layer untouched), else the reader's result (1 read to its end).
int ImportGerberPreview(CLayer& layer, const std::string& path);
