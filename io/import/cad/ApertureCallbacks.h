#pragma once
// What the CAD readers and the design writer ask the program about apertures: the name of a shape
// and the parameter text of the aperture equal to a database primitive or shape.
#include <cstdint>
#include <memory>

class CAperture;

namespace pxdb {
class CDbObj;
class CGraphic;
}  // namespace pxdb

// Hands the two functions below to the design writer; it keeps them until they are set again.
void SetApertureCallbacks();

// "Round" ... "Custom" for the shape codes 0 to 14, "Undefined" for anything else. The text is
// interned and stays valid for the run.
const char* GetApShapeName(int shape);

// The parameter text (plain hexadecimal, no shape name) of the program's aperture equal to a
// database primitive, or "<width> <height>" in hexadecimal for a shape or a custom primitive; an
// empty text for no object or a shape code without aperture. A copy from malloc the caller frees.
char* GetApProperties(pxdb::CDbObj* object);

// The corner bits of a corner list written as digits: 1 is 8, 2 is 2, 3 is 1, 4 is 4; -1 all four.
std::uint32_t CornerMask(int cornerList);

// The graphic of an ODB++ standard symbol (1 round ... 29 moire) drawn inside a user symbol: the
// program's aperture of the symbol's values (microns when metric, else mils), its outline reduced
// to polygons when flatten is set, as a new database graphic the caller owns. Other symbols (hole,
// null, unknown) give an empty graphic.
pxdb::CGraphic* CreateStandardSymbolGraphic(int symbol, int count, const double* values, bool flatten, bool metric);
// The aperture that graphic is drawn from; null for a symbol without one.
std::unique_ptr<CAperture> StandardSymbolAperture(int symbol, int count, const double* values, bool metric);
