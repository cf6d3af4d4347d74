// An import through a reader of the program's registry that opens its file itself and has always
// said in its own words why a file cannot be opened (a box, a log line).
#pragma once

#include <string_view>

#include "io/FormatReader.h"

class CLayerTable;

// Reads the request with the named reader under the registry's catch and rollback. A path the
// registry cannot probe goes to the reader all the same, which refuses it as it always has. An
// unknown reader is refused and logged by the registry.
bool ImportInOwnWords(std::string_view readerName, FileProbe request, CLayerTable& design);
