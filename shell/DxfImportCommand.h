// File > Import > DXF (command 1790, "FileImportDXF").
#pragma once

// The options dialog on the environment's settings; on OK the import runs and the settings' layer
// map is emptied again.
void ImportDXFCommand();
void RegisterDxfImportCommand();
