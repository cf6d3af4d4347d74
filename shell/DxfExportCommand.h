// File > Export > DXF (command 1700): the options dialog, then the DXF export with its settings.
#pragma once

void RegisterDxfExportCommand();
// The dialog over the design's DXF export settings and, on OK, the export. False when cancelled
// or a file was not written.
bool FileExportDxf();

// A macro's export (EXPORTDXF's or EXPORTDPF's GO) that did not write its files; a batch run then
// ends with kExitExportFailed.
void NoteExportFailed();
bool AnyExportFailed();
