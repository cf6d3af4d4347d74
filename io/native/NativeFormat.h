// The native design file in the registry of file formats: its reader (first in the open chain;
// sure of a file that begins with "$Header") and its writer. The current design's context, which
// holds the open design's lock, lives as long as the design (a session value).
#pragma once

#include <memory>

#include "io/FormatReader.h"
#include "io/FormatWriter.h"

class CDesignFileContext;
class CLayerTable;

std::unique_ptr<IFormatReader> MakeNativeFormatReader();
std::unique_ptr<IFormatWriter> MakeNativeFormatWriter();

// The context of the design last opened or saved in this table; a new one (and the previous
// one's lock released) when the table is another.
CDesignFileContext& DocumentDesignContext(CLayerTable& table);
