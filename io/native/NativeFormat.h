// The native design file in the registry of file formats: its reader (first in the open chain;
// sure of a file that begins with "$Header") and its writer. The current design's context, which
// holds the open design's lock, lives as long as the design (a session value).
#pragma once

#include <memory>
#include <string>

#include "io/FormatReader.h"
#include "io/FormatWriter.h"

class CDesignFileContext;
class CLayerTable;
class ICam350Files;

std::unique_ptr<IFormatReader> MakeNativeFormatReader();
std::unique_ptr<IFormatWriter> MakeNativeFormatWriter();
// The writer "Brindlex": a copy of the design in the sibling product's earlier form.
std::unique_ptr<IFormatWriter> MakeBrindlexFormatWriter();

// A CAM350 database opened as the design through the reader given (the design's lock released
// before): the design's context then names the file and knows where it came from. False when not
// read.
bool OpenCam350Design(ICam350Files& files, const std::string& path, CLayerTable& design);

// The context of the design last opened or saved in this table; a new one (and the previous
// one's lock released) when the table is another.
CDesignFileContext& DocumentDesignContext(CLayerTable& table);
