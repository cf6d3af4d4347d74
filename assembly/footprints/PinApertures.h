// Setting a footprint pin's pad from board items, comparing two pads up to a turn, and the small
// point tests of the identification searches. A pin's aperture is held as a hidden D-code of the
// design's aperture list, found or added by equivalence.
#pragma once

#include "core/TPt.h"

class CAperture;
class CApertureList;
class CDbItem;
class CFootPrint;
class CPin;

// Whether the two apertures are the same shape and size within the tolerance, with the turn
// (0..359999) that takes the first onto the second.
bool ApertureRotationTo(const CAperture& from, const CAperture& to, int tolerance, int& rotation);

// Which three of the four points lie on one line within the tolerance: 3 for P0 P1 P2, 2 for P0 P1
// P3, 1 for P0 P2 P3, 0 for P1 P2 P3, -1 for none; the segment's ends come back.
int FindCollinearTriple(const TPt<int> points[4], int tolerance, TPt<int>& segmentStart, TPt<int>& segmentEnd);

// The pin takes an item whose pad is already the D-code of the list: a flash as it is, a draw of
// a standard aperture as a pad covering the drawn line (CPin::FromItem maps the D-code first).
void PinFromItemAt(CPin& pin, const CDbItem& item, int dcode, CApertureList& list);
