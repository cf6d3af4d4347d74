// Opening a footprint library file into the design's library, as the library and part
// identification windows' buttons do: the file asked for, the conflict choices asked when the
// design's library has footprints, the merge, the navigator rebuilt. A recording macro gets the
// LOADFOOTPRINTLIBRARY block that does the same.
#pragma once

#include <string>

class CLayerTable;

// With deleteParts (the part identification window's button) "Delete existing library" deletes
// the design's parts and empties its library; without it the library's footprints are only
// marked deleted. False when nothing was loaded: cancelled, or the file was refused (the reason
// shown).
bool OpenFootPrintLibrary(CLayerTable& design, bool deleteParts);

// The folder the open dialog starts in, the last one chosen; empty at first (the current folder).
std::string& FootPrintLibraryFolder();
