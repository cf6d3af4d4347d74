#pragma once
// Helpers shared by the aperture sources (not part of the aperture interface).

#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "apertures/ApShapes.h"

class CApertureList;
struct tagAPMACRO;

namespace apshape {

constexpr double kPi = 3.141592653589793;

// Inches of a database length, and database units of an inch length.
double Inch(double db);
int FromInch(double inches);
// Rounded to the nearest integer, halves away from zero, saturating at the 32-bit range.
int Round(double v);
int ClampInt(long long v);

// "%lf": six decimals without regard to locale.
std::string Lf(double v);
// "%x" of the 32-bit value; "%d".
std::string Hex(int v);
std::string Dec(long long v);
// Reads "%x" (optional sign, hexadecimal digits) from the front of text; advances it. False when none.
bool ScanHex(std::string_view& text, int& out);
// Reads "%d" from the front of text; advances it.
bool ScanDec(std::string_view& text, int& out);
// Reads one blank-separated word ("%s") from the front of text; advances it.
bool ScanWord(std::string_view& text, std::string& out);

// Case-insensitive equality.
bool EqualNoCase(std::string_view a, std::string_view b);

// Angle reductions (thousandths of a degree).
int NormMod(int angle, int period);
bool SameMod(int a, int b, int period);
// Integer vector turned by an angle (truncated), as the geometry operations turn points.
TPt<int> RotateInt(const TPt<int>& p, int angle);
double Length(double x, double y);

// The empty rectangle and a rectangle from four values.
TRct<int> EmptyRect();
TRct<int> MakeRect(int x1, int y1, int x2, int y2);

// The design's aperture list (intrinsic macros, custom definitions).
CApertureList* DesignList();
// Sets a macro's modifiers: their text with six decimals, their values as given. Six decimals of
// an inch are 2.54 database units, so a size evaluated from its text could lose a unit or two.
void SetExactParameters(tagAPMACRO& macro, std::initializer_list<double> values);
// A graphic from an intrinsic macro ("C", "R", "O", "P") with its modifiers (sizes in inches);
// null without the macro.
CGraphic* IntrinsicGraphic(CApertureList* list, const char* name, std::initializer_list<double> values);
// Copies the intrinsic macro's statements into a macro under construction with the modifiers;
// false without it.
bool CopyIntrinsic(tagAPMACRO& into, CApertureList* list, const char* name, std::initializer_list<double> values);
// Evaluates a macro under construction into a new graphic; null when it gives no primitive.
CGraphic* GraphicFromMacro(tagAPMACRO& macro);
// Appends a graphic's primitives to another (taking them) and recomputes the size.
void AppendGraphic(CGraphic& to, CGraphic* from);

// Memory failure while a graphic is built: logged and shown, the aperture keeps none.
void ReportMemoryFailure();
// Internal consistency report with this family's source name.
void Assume(int line);

// Polygon lists of the outlines (the polygon library's), for sources that see them only declared.
void FreePolygons(CZandroPolyList* p);
// True for none or a list without polygons.
bool PolygonsEmpty(const CZandroPolyList* p);
// A copy of the aperture's outline with every void opened into its outline; null without one.
CZandroPolyList* ExposedOutline(CAperture& ap);
// A new list offset by the distance (a positive distance shrinks); null for none or an empty one.
CZandroPolyList* SizePolygons(const CZandroPolyList* polys, int distance);

}  // namespace apshape
