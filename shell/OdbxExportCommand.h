#pragma once
// File > Export > ODB++(X): the current design as one ODB++(X) file.
#include <string>

// Writes the design to the path; a failure is shown (not a user abort) and logged. True when the
// file was written.
bool ExportOdbxFile(const std::string& path);
void RegisterOdbxExportCommand();
