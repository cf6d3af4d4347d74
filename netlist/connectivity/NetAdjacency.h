// Net adjacency: for every net of the net list, the later nets whose copper comes within a
// distance of it on some copper layer, for the testers that test shorts only between close nets.
#pragma once

class CNetList;

// Fills every net's adjacent list (each close pair once, under the earlier net); true when the
// run ended normally (also with no eligible layer), false after a reported failure.
bool FindAdjacentNets(CNetList* list, int distance);
// Empties every net's adjacent list.
void ClearAdjacency(CNetList& list);
