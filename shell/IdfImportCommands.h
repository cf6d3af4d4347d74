// File > Import > IDF (1851): an IDF board file through "Import IDF" onto the chosen layers as
// outlines, keep-outs, drilled holes, placement marks and V-score lines, in one undo step. Main
// thread only.
#pragma once

#include <string>

#include "io/idf/IdfImport.h"
#include "io/idf/IdfVScore.h"

class CLayerTable;

// The command, through the reader "IDF"; with a path no file dialog. Errors are shown in a
// warning box.
void ImportIdf(CLayerTable& design, const std::string* path = nullptr);
void RegisterIdfImportCommands();
