#pragma once
// The GenCAD import: the file read through the reader library into a design domain, written as a
// temporary native design with the reader's log and opened as the current design; the open
// chain's reader.
#include <memory>
#include <string>

#include "io/FormatReader.h"

// Command 1869.
bool ImportGenCAD(const std::string* path);

// The open chain's reader: "$HEADER" and then "GENCAD" opening the first two non-empty lines.
std::unique_ptr<IFormatReader> MakeGenCADFormatReader();
