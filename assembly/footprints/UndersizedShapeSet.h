// A shape set that opens every pin of every footprint 5 % smaller than its pad.
#pragma once

class CFootPrintLibrary;
class CStencilShapeSet;

// With footprints in the library: a new set named uniquely after "MacroShapeSet" with one shape
// named uniquely after "-5% Original" (the pad's own outline, -5 % in height and width), that
// shape assigned to every pin of every footprint in the set. Null without footprints.
CStencilShapeSet* AddUndersizedOriginalShapeSet(CFootPrintLibrary& library);
