#pragma once
// Assembly > Import BOM... on the current design.
void RegisterBomImportCommands();
