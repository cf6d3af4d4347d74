// Small fits of a footprint on pads: the footprint placed by two pads (pin 1 and the pin farthest
// from it), the flashes put into pin order, the first library footprint a group of flashes is, and
// the comparison of two pad shapes by their true outlines.
#pragma once

#include <vector>

class CAperture;
class CDbFlash;
class CDbItem;
class CFlashIndex;
class CFootPrint;
class CFootPrintLibrary;
class CPackageDef;

// The footprint laid on p1 (pin 1) and p2 (the pin farthest from pin 1) finds a flash of the
// index for every pin, each the nearest that matches at the placement's angle and not used
// before; out gets them in pin order. False (out empty) when the distance misses by more than the
// tolerance or a pin finds none.
bool FitsPadPair(const CFootPrint& fp, const CFlashIndex& index, const CDbFlash& p1, const CDbFlash& p2, int tolerance,
                 std::vector<CDbFlash*>& out);
// Puts the flashes into pin order under the rotation; a list of another size is left alone and
// counts as done. False, the list unchanged, when a pin finds no flash.
bool AssignFlashes(const CFootPrint& fp, std::vector<CDbItem*>& flashes, int rotation);
// The first footprint of the library, deleted ones included, that the flashes are one instance of.
CFootPrint* FindFootPrintForFlashes(CFootPrintLibrary& library, const std::vector<CDbFlash*>& flashes, int tolerance);
// The package's placed pins carry the footprint's: as many pins; pin 1 and the pin farthest from it
// found by name, their distance within the tolerance of the footprint's, and the pad under each
// of them of the pin's aperture; every other pin by name, its offset from pin 1 turned back by the
// pair's angle (to a tenth of a degree) within the tolerance of its pin, on a pad of its aperture.
bool FitsPackage(const CFootPrint& fp, const CPackageDef& package, int tolerance);
// The first footprint of the library, deleted ones included, that the package's pins carry.
CFootPrint* FindFootPrintForPackage(CFootPrintLibrary& library, const CPackageDef& package, int tolerance);
// The outlines of the two apertures, b turned back by the angle, agree within the tolerance: boxes
// within it, and what one covers and the other not vanishes when shrunk by half of it. False
// when either has no outline, and on any failure of the polygon operations (logged).
bool SameTrueShape(const CAperture& a, const CAperture& b, int angle, int tolerance);
