// File > Import > IDF (1851): an IDF board file through "Import IDF" onto the chosen layers as
// outlines, keep-outs, drilled holes, placement marks and V-score lines, in one undo step. Main
// thread only.
#pragma once

#include <string>

#include "io/idf/IdfVScore.h"

class CDbPoly;
class CImportIDF;
class CLayer;
class CLayerTable;

// The records onto their target layers as one undo step "Import IDF". CIdfError "Can't allocate
// a drill layer." when holes find no NC layer; what was added before stays, the step is closed.
void ImportIdfRecords(CImportIDF& reader, CLayerTable& design);
// The command; with a path no file dialog. Errors are shown in a warning box.
void ImportIdf(CLayerTable& design, const std::string* path = nullptr);
void RegisterIdfImportCommands();
