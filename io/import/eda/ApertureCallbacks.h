#pragma once
// What the CAD readers and the design writer ask the program about apertures: the name of a shape
// and the parameter text of the aperture equal to a database primitive or shape.
#include <cstdint>

namespace pxdb {
class CDbObj;
}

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
