// Lookups in the per-pin paste-shape tables of footprints and devices, and the placement of a
// pin's paste opening inside its pad.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CAperture;
class CApertureList;
class CPolygon;
class CStencilShape;
class CStencilShapeSet;

// The reserved shape name that gives a pin no paste.
STRID NoPasteShapeId();

// The shape of the first table of the chain that has an entry for the pin; 0 when none. A table
// without lists passes the question on; a table with lists that does not hold the pin ends it.
STRID LookupPinShape(const CPasteShapeTable& table, int pin, STRID shapeSet);
// This table's own entry (inherited false), else the first ancestor's (inherited true); null
// when none.
const _SHAPE_INFO* FindPinShape(const CPasteShapeTable& table, int pin, STRID shapeSet, bool* inherited);
bool HasAnyPinShape(const CPasteShapeTable& table, STRID shapeSet);
// Any table of the chain holds exactly that entry for some pin.
bool ShapeTableContains(const CPasteShapeTable& table, STRID shapeSet, STRID shape);
bool IsShapeTableEmpty(const CPasteShapeTable& table);
// The distinct shapes the chain gives the pins in the set, sorted.
void CollectTableShapes(const CPasteShapeTable& table, STRID shapeSet, std::vector<STRID>& out);
// Pins of the footprint with a pad and no shape in the set.
int CountPinsWithoutShape(const CPasteShapeTable& table, const CFootPrint& footprint, STRID shapeSet);

// "NoPaste" for a pin without pad; else the device's own shape or its footprint's.
STRID GetDevicePinShape(const CDevice& device, int pin, STRID shapeSet);
// The pin gets no paste: it has no pad (an index outside the pins counts as a pin without one), or
// its shape in the set is "NoPaste" (the device's assignment when a device is given, else the
// footprint's).
bool PinHasNoPaste(const CFootPrint& footprint, int pin, STRID shapeSet, const CDevice* device);
// The device has no own entry for the pin but its footprint has one (never for a pin without
// pad).
bool IsPinShapeInherited(const CDevice& device, int pin, STRID shapeSet);
// 0 unless the device's footprint has as many pins as its table.
int CountDevicePinsWithoutShape(const CDevice& device, STRID shapeSet);

// Pins that have a shape in the set (own or inherited); -1 when every pin has one, 0 without
// pins. Kept for the last set asked until the footprint's count is marked -2.
int CountPinsWithShape(CFootPrint& footprint, STRID shapeSet);
// The set named under "Stencil Shape Set:" in the settings when the library has it, else the
// library's first; null without shape sets.
const CStencilShapeSet* CurrentShapeSet(const CFootPrintLibrary& library);
// CountPinsWithShape for the current set; 0 without a library or shape sets.
int CountPinsWithCurrentShapeSet(CFootPrint& footprint);

// Assigns (shape 0: removes) the pin's shape in the set: a pin without pad always gets
// "NoPaste"; an equal inherited shape adds nothing, another one becomes an own override; a set
// nobody has yet is recorded at the root of the chain. True when anything changed.
bool SetPinShape(CPasteShapeTable& table, const CFootPrint& footprint, int pin, STRID shapeSet, STRID shape);
// SetPinShape for every pin; true when any changed.
bool SetShapeToAllPins(CPasteShapeTable& table, const CFootPrint& footprint, STRID shapeSet, STRID shape);
// The footprint and device forms: the table first takes the footprint's pin count (a device's
// the footprint's table as parent); the footprint's count of pins with a shape starts over.
bool SetFootPrintPinShape(CFootPrint& footprint, int pin, STRID shapeSet, STRID shape);
bool SetDevicePinShape(CDevice& device, int pin, STRID shapeSet, STRID shape);

// Takes the other table's pin count and the parent, then the other's assignments: a differing
// shape replaces the one found (an ancestor's becomes an own override), a set nobody has goes to
// the parent when there is one. True when anything changed.
bool MergeShapeTable(CPasteShapeTable& table, CPasteShapeTable* parent, const CPasteShapeTable& other);
// With exactly one device not deleted, its assignments move to the footprint. True when the
// footprint's table changed.
bool PromoteSingleDeviceShapes(CFootPrint& footprint);

// The D-code of the pin's paste opening in the named set (the device's choice when a device is
// given), made from the shape and the pin's placed pad and kept in every pin that shares that
// pad; -1 for no paste, no such shape, or a failure (error 8: the pin has no placed pad; else the
// stencil's code). shape receives the shape when found.
int GetPinPasteAperture(CFootPrint& footprint, int pin, STRID shapeSet, const CDevice* device,
                        CStencilShape** shape, int& error);

// The first fixed gap of the set that joins the pin; null when none.
const CFixedGap* FindFixedGap(const CFootPrint& footprint, STRID shapeSet, int pin);

// Where an opening of width x height sits for justification 1-9, from the pin's location, its
// paste offset and its pad extents; other codes give the location.
TPt<int> JustifiedPastePosition(int justification, const TPt<int>& location, const TPt<int>& offset,
                                const TRct<int>& extents, int width, int height);

// Where the pin's paste opening of D-code dcode (the shape's, turned by angle) goes: the pin's
// place with its transform; for justification 0 where the shape puts itself against the pad from
// the pin's side (or, without a side, from the reference point); for 1-9 JustifiedPastePosition.
// The place itself when the pin's pad or the D-code is not defined or has no outline. Turns other
// than quarter turns take the box of the turned box.
TPt<int> GetPastePosition(const CFootPrint& footprint, int pin, const CStencilShape& shape, int dcode,
                          const TPt<int>& reference, int angle);

// One pin's paste opening as the gap measure sees it; false from the placer passes the pin over.
struct PastePlace {
    int dcode = -1;
    TPt<int> at;
};
using PastePlacer = std::function<bool(int pin, PastePlace& place)>;
using PasteDistance = std::function<int(const PastePlace& a, const PastePlace& b)>;
// The smallest paste-to-paste gap in the set: a pin joined by a fixed gap gives the gap's value
// and is never measured; INT_MAX for fewer than two pins or when nothing was measured.
int MinPasteGap(const CFootPrint& footprint, STRID shapeSet, const PastePlacer& place, const PasteDistance& distance);

// MinPasteGap of the footprint's own openings in the set (the device's choice when a device is
// given): each pin's paste aperture at its paste position against the centroid, measured edge to
// edge as the pads' clearance is; INT_MAX when fewer than two openings were measured.
int GetMinPasteGap(CFootPrint& footprint, STRID shapeSet, const CDevice* device);

// The size the "NoPaste" symbol of a pin is drawn for: the smaller side of its extents, or
// 25400 when that is below 2540.
int NoPasteSymbolSize(const TRct<int>& extents);
// The D-code of the pin's "NoPaste" symbol, made on first use and kept in the pin: a circle with
// a diagonal bar, drawn with a line a tenth of the symbol's size, as a hidden custom aperture
// named "NoPaste"; -1 for a pin outside the footprint or when the aperture list has no room.
int GetNoPasteAperture(CFootPrint& footprint, int pin);
// A hidden custom aperture of the polygon (its corners; arcs by their end points) on the list's
// equal definition, else a new hidden one named "PinCustom"; null when none can be made.
std::unique_ptr<CAperture> MakePinCustomAperture(CApertureList& apertures, const CPolygon& polygon);
