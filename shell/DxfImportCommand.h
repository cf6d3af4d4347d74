// File > Import > DXF (command 1790, "FileImportDXF").
#pragma once

struct tagDXFIMPORT;

// The options dialog on the environment's settings; on OK the import runs and the settings' layer
// map is emptied again.
void ImportDXFCommand();
// IMPORTDXF's GO on the current design: the layer-mapping mode of the settings applied to the
// file's layers (sequentially or by colour; the map as given otherwise), the file's blocks mapped
// by their names first when asked, then the import; true when it succeeded.
bool ImportDXFFromMacro(tagDXFIMPORT& settings);
// A DXF import of a macro or of the batch import that failed in this run (the log says why); a
// batch run then ends with kExitImportFailed.
void NoteDxfImportFailed();
bool AnyDxfImportFailed();
void RegisterDxfImportCommand();
