// The FIRE9000 aperture records: the one-line records of the standard shapes and the primitive
// records of the others, in millionths of an inch. The writer (io/gerber/GerberWriter.h) puts
// them with the job parameters into the file's comment blocks.
#pragma once

#include <string>
#include <vector>

class CAperture;
class CGraphic;

// Database units to millionths of an inch, rounded.
long long Fire9000Units(double databaseUnits);
// "A<n>:CIR,..." and the like, with its full stop; empty for a shape without a one-line record.
std::string Fire9000ApertureRecord(int dcode, CAperture& aperture);
// The graphic's primitives as records: the D-code prefix on the first line, ';' between records,
// polygons wrapped before 56 characters, the full stop at the end. Empty without primitives.
std::vector<std::string> Fire9000PrimitiveLines(int dcode, const CGraphic& graphic);
