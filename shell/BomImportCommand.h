#pragma once
// Assembly > Import BOM... and the two comparisons of Assembly > Analysis on the current design.
// Import BOM (3190), BOM Comparison (3198) and Centroid Comparison (3197).
void RegisterBomImportCommands();
