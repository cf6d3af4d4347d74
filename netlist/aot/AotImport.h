// Reading Lloyd Doyle AOT netlist files onto a free layer: every hole size a round aperture, every
// termination a flash carrying its AOT net number as user data.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/FormatReader.h"

class CLayerTable;

// Reads one file onto a free layer of the table named after the file; true when its terminations
// were read (also when there were none). A failure is reported and leaves the design as it was.
bool ImportAOTFile(CLayerTable& table, const std::string& path);
// The same from the file's text, the layer named name.
bool ImportAotText(CLayerTable& table, std::string_view text, const std::string& name);
// The menu command's loop over the chosen files, each read by readOne (none: ImportAOTFile); the
// number of files read.
int ImportAOTFiles(CLayerTable& table, const std::vector<std::string>& paths,
                   const std::function<bool(const std::string& path)>& readOne = {});

// The reader "Lloyd Doyle AOT": one file onto a free layer (ImportAOTFile).
std::unique_ptr<IFormatReader> MakeAotFormatReader();
