#pragma once
// File > Export > ODB++ (command 1675).

// The command on the current design; false when cancelled or failed.
bool FileExportOdb();
void RegisterOdbExportCommand();
