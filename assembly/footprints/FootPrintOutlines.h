#pragma once
// Checks of the footprints' outlines after an import.

class CFootPrintLibrary;

// Every footprint (deleted ones too) whose outline has at most two corners, or extents without
// width or height, gets the default outline and a new centroid; the number of footprints mended.
int ValidateOutlines(CFootPrintLibrary& library);
