// Gerber items that use a later one of several equal apertures use the earliest one instead.
#pragma once

class CLayerTable;

// The D-codes mapped (apertures equal within the tolerance, database units); their items take the
// earliest D-code of their group, in one undo step "CombineDCodes". 0 changes nothing. The
// apertures stay in the list, unused.
int CombineDCodes(CLayerTable& table, int tolerance);
