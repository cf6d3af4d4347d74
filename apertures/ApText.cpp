// Aperture names and text forms: size texts, IPC-D-356 size codes and Gerber aperture definitions.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/ApShapesImpl.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Transform.h"
#include "geom/PointOps.h"

using namespace apshape;

namespace {

// ---- shared pieces ----------------------------------------------------------------------------------------

std::string Coord(int v) { return FormatCoord(v); }

// The second number is not always a height: the donut passes its outer width and its inner size.
std::string Pair(int a, int b) { return Coord(a) + "x" + Coord(b); }

// Record text without its prefix: everything up to and including the first comma goes. Texts written
// by earlier versions end the butterfly's prefix with a full stop; that prefix is dropped as well.
std::string_view RecordBody(std::string_view text)
{
    // "Square,3e8" leaves "3e8". A text without a prefix comes back whole, so bare fields can be
    // read too.
    size_t comma = text.find(',');
    if (comma != std::string_view::npos)
        return text.substr(comma + 1);
    constexpr std::string_view oldFly = "ButterFly.";
    if (text.size() >= oldFly.size() && EqualNoCase(text.substr(0, oldFly.size()), oldFly))
        return text.substr(oldFly.size());
    return text;
}

// The shape code of a name: the design list's lookup (custom names included), else the prefix
// rule over the fifteen shape names.
int ShapeFromName(const std::string& name)
{
    // When there is a design list its answer is final, -1 included; the prefix rule below runs
    // only without a list.
    if (CApertureList* list = DesignList())
        return list->ShapeTypeFromName(name.c_str(), -1);
    for (int i = 0; i <= 14; ++i) {
        std::string_view n = ShapeTypeName(i);
        // The given name may be shorter than the shape name. When several names begin with it, the
        // lowest code wins.
        if (name.size() <= n.size() && EqualNoCase(n.substr(0, name.size()), name))
            return i;
    }
    return -1;
}

// A style without a name is written as a word all the same, so the fields after it keep their places;
// the reader takes any word it does not know for an unknown style.
std::string ThermalStyleWord(int style)
{
    const char* name = ThermalStyleName(style);
    return *name ? name : "Unknown";
}

// Compares whole words, unlike ShapeFromName. The donut reader uses it to tell a shape word from a
// hexadecimal field, and a short field such as "d" could pass for the beginning of a name.
bool IsShapeName(std::string_view word)
{
    for (int i = 0; i <= 14; ++i)
        if (EqualNoCase(word, ShapeTypeName(i)))
            return true;
    return false;
}

// The stored size text is the long name and the fields in hexadecimal; the readable one the short
// name, the width and, for a shape of more than one field, the height.
std::string SizeText(bool readable, bool withName, const char* shortName, const char* longName,
                     std::initializer_list<int> fields)
{
    // The list needs at least one field, as the first is read without a check. Width 1000 and
    // height 500 are stored as "Oblong,3e8 1f4". Fields after the second appear only in the stored
    // form.
    const int* f = fields.begin();
    if (readable)
        return std::string(withName ? shortName : "") + (fields.size() > 1 ? Pair(f[0], f[1]) : Coord(f[0]));
    std::string text = withName ? longName : "";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i != 0)
            text += ' ';
        text += Hex(f[i]);
    }
    return text;
}

// Reads a record's hexadecimal fields in order; the first one missing ends the reading, and it and
// the ones after it keep their values.
void ReadHexFields(const std::string& text, std::initializer_list<int*> fields)
{
    std::string_view t = RecordBody(text);
    // ScanHex writes a target only on success, so callers can pass their members directly:
    // "Oblong,3e8" sets the width and leaves the height alone.
    for (int* f : fields)
        if (!ScanHex(t, *f))
            break;
}

// An octagon or hexagon is regular when its height and inset are those of the regular form of its
// width, within a unit of rounding.
bool IsRegularForm(void (*regularForm)(int, int&, int&), int w, int h, int inset)
{
    // With a computed height of 866, stored heights from 865 to 867 still count as regular; the
    // inset has the same margin.
    int rh = 0, ri = 0;
    regularForm(w, rh, ri);
    // Sizes read from a record can lie at the two ends of the int range.
    return std::llabs((long long)rh - h) <= 1 && std::llabs((long long)ri - inset) <= 1;
}

// IPC-D-356 length: tenths of a mil, or micrometres for a metric export, at least four digits.
std::string S(double v, bool metric)
{
    // A tenth of a mil is 254 database units and a micrometre is 100. A length of 254000 therefore
    // gives "1000", or "2540" for a metric export.
    long long n = metric ? std::llround(v / 100.0) : std::llround(v / 254.0);
    std::string d = Dec(n < 0 ? -n : n);
    // Only the digits are padded and the sign is put in front afterwards, so -25 becomes "-0025".
    // Longer numbers are not cut.
    while (d.size() < 4)
        d.insert(d.begin(), '0');
    return (n < 0 ? "-" : "") + d;
}

// IPC-D-356 rotation: "R" and three digits of whole degrees, four blanks for none.
std::string R(int angle)
{
    long long deg = std::llround(angle / 1000.0);
    // The reduction follows the rounding: 359600 rounds to 360 degrees, which must become 0 and so
    // four blanks, not "R360". An angle of -90000 ends as "R270".
    deg %= 360;
    if (deg < 0)
        deg += 360;
    // The blanks have the width of "R" and three digits, so the code keeps its length with or
    // without a rotation.
    if (deg == 0)
        return "    ";
    std::string d = Dec(deg);
    while (d.size() < 3)
        d.insert(d.begin(), '0');
    return "R" + d;
}

// ---- Gerber statements ------------------------------------------------------------------------------------

double FormatUnits(const CGerberApOutput& out, double db)
{
    return out.IsMetric() ? db / kDbUnitsPerMm : db / kDbUnitsPerInch;
}

// The diamond also compares these texts to decide whether two sizes are equal in the output.
std::string Real(const CGerberApOutput& out, double db) { return FormatReal(FormatUnits(out, db)); }

std::string Add(int dcode) { return "ADD" + Dec(dcode); }

}  // namespace

// ---- macro path of the Gerber definition ------------------------------------------------------------------

bool CAperture::WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                                      const CTransform* transform)
{
    // A macro can describe any graphic, so it is the general form. Square, rectangle, oblong,
    // donut and diamond have versions of their own that come back to this path when a standard
    // aperture cannot express them.
    return WriteGerberMacro(out, dcode, names, transform);
}

bool CAperture::WriteGerberMacro(CGerberApOutput& out, int dcode, ApMacroNameList* names, const CTransform* transform)
{
    // The flag is set ahead of GetGraphic so that it is already in place when the graphic is
    // fetched.
    if (out.GetFormatFlags() & 0x20)
        SetFlag(AP_FLAG_GERBER_MACRO);
    CGraphic* g = GetGraphic(true, false);
    // Without a graphic there is nothing to define; the writer is told so.
    if (!g)
        return false;
    std::string first = "D" + Dec(dcode) + "_" + GetName();
    std::string name = first;
    if (names) {
        // Each attempt starts again from the first name, so suffixes do not pile up: "D12_Pad" is
        // followed by "D12_PadN1" and then "D12_PadN2".
        for (int n = 1; std::find(names->begin(), names->end(), name) != names->end(); ++n)
            name = first + "N" + Dec(n);
        // The name is recorded before the macro is made, so later calls with the same list cannot
        // use it again. Without a list no check for duplicates takes place.
        names->push_back(name);
    }
    tagAPMACRO* macro = g->ToMacro(name.c_str());
    if (!macro)
        return false;
    // Turning or mirroring a macro of numbers: evaluate it and rebuild it from the result.
    auto rebuild = [&](tagAPMACRO* m) -> tagAPMACRO* {
        // The macro passed in is freed here even when the new one is null, so the caller must
        // replace its pointer with the result and test it.
        CGraphic fresh;
        m->Evaluate(fresh, nullptr, false);
        tagAPMACRO* rebuilt = fresh.ToMacro(name.c_str());
        FreeMacro(m);
        return rebuilt;
    };
    // The turn comes before the mirroring, and the order matters: a shape turned by 30 degrees and
    // then mirrored lies at -30 degrees, while the reverse order leaves it at +30. Each step is
    // rebuilt before the next one is applied.
    if (transform && macro) {
        if (transform->GetAngle() != 0) {
            macro->Rotate(transform->GetAngle());
            macro = rebuild(macro);
        }
        // The rebuild after the turn may have returned null, hence the test of the macro here and
        // once more below.
        if (macro && transform->GetMirrorX()) {
            macro->Mirror(1);
            macro = rebuild(macro);
        }
    }
    if (!macro)
        return false;
    // The macro goes out ahead of the aperture definition, because Gerber needs a template defined
    // before a D code refers to it. The macro can be freed in between, since the second statement
    // uses only the local name.
    bool ok = out.WriteMacroDefinition(*macro);
    FreeMacro(macro);
    ok = out.WriteParameterBlock(Add(dcode) + name);
    return ok;
}

// ---- Round ------------------------------------------------------------------------------------------------

std::string CApRound::GetSizeText(bool readable, bool withName) const
{
    return SizeText(readable, withName, "Rnd,", "Round,", {m_width});
}
void CApRound::SetSizeText(const std::string& text)
{
    ReadHexFields(text, {&m_width});
    // The record holds a single size, so the height has to follow the width.
    m_height = m_width;
    // The span and the graphic belong to the old size and are dropped once the new one is stored;
    // otherwise a later GetGraphic could return the shape at its former size.
    m_maxSpan = -1;
    FreeGraphic();
}
// A width of 127000 units, 50 mils, gives "X0500", and the shape code below gives "C0500".
std::string CApRound::GetIpcSizeCode(bool metric) const { return "X" + S(m_width, metric); }
std::string CApRound::GetIpcShapeCode(bool metric) const { return "C" + S(m_width, metric); }
// The name list and the transform are ignored: a circle stays the same when turned or mirrored, so
// no macro is needed.
bool CApRound::WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList*, const CTransform*)
{
    return out.WriteParameterBlock(Add(dcode) + "C," + Real(out, m_width));
}

// ---- Square -----------------------------------------------------------------------------------------------

std::string CApSquare::GetSizeText(bool readable, bool withName) const
{
    return SizeText(readable, withName, "Sqr,", "Square,", {m_width});
}
void CApSquare::SetSizeText(const std::string& text)
{
    ReadHexFields(text, {&m_width});
    m_height = m_width;
    m_maxSpan = -1;
    FreeGraphic();
}
std::string CApSquare::GetIpcSizeCode(bool metric) const
{
    return "X" + S(m_width, metric) + "Y" + S(m_width, metric) + R(m_rotation);
}
std::string CApSquare::GetIpcShapeCode(bool metric) const
{
    return "RW" + S(m_width, metric) + "H" + S(m_width, metric) + R(m_rotation);
}
bool CApSquare::WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                                      const CTransform* transform)
{
    // The standard "R" aperture has no rotation, so it serves only a square whose sides lie along
    // the axes. A transform that is present sends the square to the macro path, even if it changes
    // nothing.
    if (IsOrthogonal(true) && !transform)
        return out.WriteParameterBlock(Add(dcode) + "R," + Real(out, m_width) + "X" + Real(out, m_width));
    return WriteGerberMacro(out, dcode, names, transform);
}

// ---- Rectangle --------------------------------------------------------------------------------------------

std::string CApRectangle::GetSizeText(bool readable, bool withName) const
{
    // The readable form shows the first two fields only; the corner data is kept in the stored
    // form. SetSizeText reads the same five fields in the same order, so the two must change
    // together.
    return SizeText(readable, withName, "Rct,", "Rectangle,",
                    {m_width, m_height, m_cornerKind, static_cast<int>(m_cornerMask), m_cornerSize});
}
void CApRectangle::SetSizeText(const std::string& text)
{
    // The corner fields are read into locals because they have to pass through SetCorners. They
    // start from the current values, so a record with only width and height keeps its corners.
    int kind = m_cornerKind, mask = static_cast<int>(m_cornerMask), size = m_cornerSize;
    ReadHexFields(text, {&m_width, &m_height, &kind, &mask, &size});
    SetCorners(kind, static_cast<uint32_t>(mask), size);
    // The width and height are already the new ones here, so the corner size is limited by the
    // sizes it will be used with.
    ClampCornerSize(m_width, m_height);
    m_maxSpan = -1;
    FreeGraphic();
}
std::string CApRectangle::GetIpcSizeCode(bool metric) const
{
    // For a rounded corner of radius r, the middle of the arc lies r - r/sqrt(2) in from each
    // side. Taking that off both sides gives the rectangle through those points: a corner size of
    // 10000 gives 20000 - 2 * 7071 = 5858 to subtract from width and height.
    double c = 0;
    if (!IsSimple())
        c = 2.0 * m_cornerSize - 2.0 * std::trunc(m_cornerSize / std::sqrt(2.0));
    return "X" + S(m_width - c, metric) + "Y" + S(m_height - c, metric) + R(m_rotation);
}
std::string CApRectangle::GetIpcShapeCode(bool metric) const
{
    // 254 units are a tenth of a mil, the step of the inch code. A smaller corner is left out and
    // the rectangle written as a plain one, for metric exports as well.
    if (IsSimple() || m_cornerSize < 254)
        return "RW" + S(m_width, metric) + "H" + S(m_height, metric) + R(m_rotation);
    return "OW" + S(m_width, metric) + "H" + S(m_height, metric) + "R" + S(m_cornerSize, metric) + R(m_rotation);
}
bool CApRectangle::WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                                         const CTransform* transform)
{
    if (IsOrthogonal(true) && m_cornerKind == AP_CORNER_PLAIN && !transform) {
        // The statement cannot carry a rotation, so a quarter turn is expressed by exchanging the
        // sizes: 1000 by 500 at 90000 is written as 500 by 1000.
        bool swap = m_rotation == 90000 || m_rotation == 270000;
        int a = swap ? m_height : m_width, b = swap ? m_width : m_height;
        return out.WriteParameterBlock(Add(dcode) + "R," + Real(out, a) + "X" + Real(out, b));
    }
    return WriteGerberMacro(out, dcode, names, transform);
}

// ---- Oblong -----------------------------------------------------------------------------------------------

std::string CApOblong::GetSizeText(bool readable, bool withName) const
{
    return SizeText(readable, withName, "Obl,", "Oblong,", {m_width, m_height});
}
void CApOblong::SetSizeText(const std::string& text)
{
    ReadHexFields(text, {&m_width, &m_height});
    // Both sizes come from the record independently, so neither is derived from the other here.
    m_maxSpan = -1;
    FreeGraphic();
}
std::string CApOblong::GetIpcSizeCode(bool metric) const
{
    int m = std::min(m_width, m_height);
    int half = m / 2;
    // Compares the circle formed by the two round ends with the straight part between them. For
    // 1000 by 1500 that is about 785398 against 500000, so the oblong is reported as round by its
    // smaller side; for 1000 by 2000 the straight part wins with 1000000. The arithmetic is in
    // double, since the product could exceed an int.
    if (kPi * half * half > std::fabs(static_cast<double>(m_width) - m_height) * m)
        return "X" + S(m, metric);
    // Only the straight part is reported, without the round ends: 3000 by 1000 gives 2000 along X
    // and 1000 along Y.
    if (m_height < m_width)
        return "X" + S(static_cast<double>(m_width) - m_height, metric) + "Y" + S(m_height, metric) + R(m_rotation);
    return "X" + S(m_width, metric) + "Y" + S(static_cast<double>(m_height) - m_width, metric) + R(m_rotation);
}
std::string CApOblong::GetIpcShapeCode(bool metric) const
{
    int m = std::min(m_width, m_height);
    // The corner radius is half the smaller side, which makes the ends full half circles.
    return "OW" + S(m_width, metric) + "H" + S(m_height, metric) + "R" + S(m / 2, metric) + R(m_rotation);
}
bool CApOblong::WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                                      const CTransform* transform)
{
    if (IsOrthogonal(true) && !transform) {
        // As for the rectangle, a quarter turn becomes an exchange of the sizes.
        bool swap = m_rotation == 90000 || m_rotation == 270000;
        int a = swap ? m_height : m_width, b = swap ? m_width : m_height;
        return out.WriteParameterBlock(Add(dcode) + "O," + Real(out, a) + "X" + Real(out, b));
    }
    return WriteGerberMacro(out, dcode, names, transform);
}

// ---- Octagon ----------------------------------------------------------------------------------------------

std::string CApOctagon::GetSizeText(bool readable, bool withName) const
{
    return SizeText(readable, withName, "Oct,", "Octagon,", {m_width, m_height, m_inset});
}
void CApOctagon::SetSizeText(const std::string& text)
{
    ReadHexFields(text, {&m_width, &m_height, &m_inset});
    // The record has no field for regularity, so it is worked out again from the three sizes. This
    // has to follow the reading, or it would judge the old ones.
    m_regular = IsRegularForm(RegularOctagon, m_width, m_height, m_inset);
    m_maxSpan = -1;
    FreeGraphic();
}
std::string CApOctagon::GetIpcSizeCode(bool metric) const { return "X" + S(std::min(m_width, m_height), metric); }
std::string CApOctagon::GetIpcShapeCode(bool metric) const
{
    // The inset takes the place of the corner radius in the rounded rectangle form.
    return "OW" + S(m_width, metric) + "H" + S(m_height, metric) + "R" + S(m_inset, metric) + R(m_rotation);
}

// ---- Thermal ----------------------------------------------------------------------------------------------

std::string CApThermal::GetSizeText(bool readable, bool withName) const
{
    if (readable)
        return std::string(withName ? "Thr," : "") + (IsRectOrOblongOuter() ? Pair(m_width, m_height) : Coord(m_width));
    // SetSizeText reads these eleven fields by position, so any change of order has to be made in
    // both methods. The spoke count is decimal and the other numbers are hexadecimal.
    return std::string(withName ? "Thermal," : "") + Hex(m_width) + " " + Hex(m_height) + " " + Hex(m_ringWidth) + " " +
        ThermalStyleWord(m_style) + " " + ShapeTypeName(m_outerShape) + " " + ShapeTypeName(m_innerShape) + " " +
        Dec(m_spokeCount) + " " + Hex(m_spokeWidth) + " " + Hex(m_spokeAngle) + " " +
        Hex(static_cast<int>(m_cornerMask)) + " " + Hex(m_cornerSize);
}
void CApThermal::SetSizeText(const std::string& text)
{
    std::string_view t = RecordBody(text);
    // The numbers go into locals that start from the current values and are stored after the
    // checks below. A record that ends early thus changes only the fields it contains.
    int w = m_width, h = m_height, ring = m_ringWidth, count = m_spokeCount, sw = m_spokeWidth, sa = m_spokeAngle;
    int mask = static_cast<int>(m_cornerMask), size = m_cornerSize;
    std::string style, outer, inner;
    bool ok = ScanHex(t, w) && ScanHex(t, h) && ScanHex(t, ring) && ScanWord(t, style);
    // The style and shape words go straight into the members once they are read, unlike the
    // numbers.
    if (ok)
        m_style = ThermalStyleFromName(style);
    ok = ok && ScanWord(t, outer);
    if (ok) {
        // The outer shape is given to the inner one too, so a record that ends after this word
        // describes a thermal with equal shapes.
        int code = ShapeFromName(outer);
        m_outerShape = code;
        m_innerShape = code;
    }
    ok = ok && ScanWord(t, inner);
    if (ok) {
        int code = ShapeFromName(inner);
        // An unknown inner name falls back to the outer shape, so the inner code is negative only
        // when the outer one is.
        m_innerShape = code < 0 ? m_outerShape : code;
    }
    // The last fields are read only if everything before them was found; after a gap, the
    // remaining text would land in the wrong fields.
    ok = ok && ScanDec(t, count) && ScanHex(t, sw) && ScanHex(t, sa) && ScanHex(t, mask) && ScanHex(t, size);
    (void)ok;
    // Only the count is refused here: it returns to its former value with a warning, while the
    // other fields of the record are still applied.
    if (count < 0 || count > kMaxSpokes) {
        AddLogLine("Thermal spoke count " + Dec(count) + " out of range (0 to " + Dec(kMaxSpokes) + "); kept " +
                       Dec(m_spokeCount) + ".",
                   LOG_WARNING);
        count = m_spokeCount;
    }
    m_width = w;
    m_height = h;
    m_ringWidth = ring;
    m_spokeCount = count;
    m_spokeWidth = sw;
    m_spokeAngle = sa;
    // A corner cannot take more than half the smaller side: for 1000 by 600 the size is held to
    // 300.
    m_cornerSize = std::min(size, std::min(w, h) / 2);
    SetCornerRule(static_cast<uint32_t>(mask), m_cornerSize);
    // Outer shapes other than rectangle and oblong have one size, so a differing height in the
    // record is overridden. This comes before ClampCornerSize, which then works with the final
    // sizes.
    if (!IsRectOrOblongOuter())
        m_height = m_width;
    ClampCornerSize(m_width, m_height);
    m_maxSpan = -1;
    FreeGraphic();
    // The outlines go with the graphic, since they too depend on the sizes, spokes and shapes
    // changed above.
    DropOutlines();
}
std::string CApThermal::GetIpcSizeCode(bool metric) const
{
    // Only square and rectangular outer shapes get a second size and a rotation; the others are
    // described by their width alone, like a circle.
    if (m_outerShape == ApShapeSquare || m_outerShape == ApShapeRectangle)
        return "X" + S(m_width, metric) + "Y" + S(m_height, metric) + R(m_rotation);
    return "X" + S(m_width, metric);
}
std::string CApThermal::GetIpcShapeCode(bool metric) const
{
    if (m_outerShape == ApShapeSquare || m_outerShape == ApShapeRectangle)
        return "RW" + S(m_width, metric) + "H" + S(m_height, metric) + R(m_rotation);
    return "C" + S(m_width, metric);
}

// ---- Donut ------------------------------------------------------------------------------------------------

std::string CApDonut::GetSizeText(bool readable, bool withName) const
{
    if (readable)
        return std::string(withName ? "Donut," : "") + Pair(m_width, m_innerSize);
    // The second number depends on the outer shape: a height for rectangle and oblong, the inner
    // size for the others. SetSizeText therefore has to know the outer shape before it can place
    // this number.
    int second = (m_outerShape == ApShapeRectangle || m_outerShape == ApShapeOblong) ? m_height : m_innerSize;
    return std::string(withName ? "Donut," : "") + ShapeTypeName(m_outerShape) + " " + ShapeTypeName(m_innerShape) +
        " " + Hex(m_width) + " " + Hex(second) + " " + Hex(m_ringWidth) + " " + Hex(static_cast<int>(m_cornerMask)) +
        " " + Hex(m_cornerSize);
}
void CApDonut::SetSizeText(const std::string& text)
{
    std::string_view t = RecordBody(text);
    // The first word is read from a copy, so the choice between the two record forms does not use
    // up any of the text. One form begins with the shapes, the other with the width.
    std::string_view probe = t;
    std::string first;
    ScanWord(probe, first);
    // A shape without a name is written as "Undefined" in the shape-first form.
    if (IsShapeName(first) || IsIntrinsicMacroName(first) || EqualNoCase(first, ShapeTypeName(-1))) {
        std::string outer, inner;
        ScanWord(t, outer);
        int outerCode = ShapeFromName(outer);
        int innerCode = outerCode;
        if (ScanWord(t, inner)) {
            int c = ShapeFromName(inner);
            // An unknown inner name takes the outer shape, as in the thermal record.
            innerCode = c < 0 ? outerCode : c;
        }
        m_outerShape = outerCode;
        m_innerShape = innerCode;
        int w = m_width, second = m_height, ring = m_ringWidth, mask = static_cast<int>(m_cornerMask),
            size = m_cornerSize;
        if (ScanHex(t, w) && ScanHex(t, second) && ScanHex(t, ring) && ScanHex(t, mask))
            ScanHex(t, size);
        m_width = w;
        m_ringWidth = ring;
        // For these two shapes the inner size is computed: a width of 1000 with a ring of 200
        // leaves 600.
        if (outerCode == ApShapeRectangle || outerCode == ApShapeOblong) {
            m_height = second;
            // The record has no inner size for these; it follows from the ring as in the constructor.
            m_innerSize = ClampInt(static_cast<long long>(m_width) - 2LL * m_ringWidth);
        } else {
            // Every other outer shape is written as width and inner size only, so the height follows the width
            // whatever the shape word says; otherwise a rewrite would keep a stale inner size.
            m_height = m_width;
            m_innerSize = second;
        }
        SetCornerRule(static_cast<uint32_t>(mask), size);
    } else {
        int w = m_width, inner = m_innerSize;
        std::string name;
        // This form carries width, inner size and one shape word used for both shapes. If any of
        // the three is missing, the shapes stay as they were, while the numbers already read are
        // still applied below.
        if (ScanHex(t, w) && ScanHex(t, inner) && ScanWord(t, name)) {
            int code = ShapeFromName(name);
            m_outerShape = code;
            m_innerShape = code;
        }
        m_width = m_height = w;
        m_innerSize = inner;
    }
    m_maxSpan = -1;
    FreeGraphic();
    DropOutlines();
}
std::string CApDonut::GetIpcSizeCode(bool metric) const
{
    if (m_outerShape == ApShapeSquare)
        return "X" + S(m_width, metric) + "Y" + S(m_height, metric) + R(GetRotation());
    return "X" + S(std::min(m_width, m_height), metric);
}
std::string CApDonut::GetIpcShapeCode(bool metric) const
{
    return "DO" + S(m_width, metric) + "I" + S(m_innerSize, metric);
}
bool CApDonut::WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                                     const CTransform* transform)
{
    if (m_outerShape == ApShapeRound)
        return out.WriteParameterBlock(Add(dcode) + "C," + Real(out, m_width) + "X" + Real(out, m_innerSize));
    // Any one of these three conditions means that no corner is altered, so a standard aperture
    // can still match the shape.
    bool plain = m_cornerKind == AP_CORNER_PLAIN || m_cornerSize == 0 || m_cornerMask == 0;
    bool squareRoundHole = m_outerShape == ApShapeSquare && m_innerShape == ApShapeRound;
    // The standard statements below give the hole a width and a height, which describes a
    // rectangular hole. Round, octagonal and hexagonal holes, and an oblong outside, therefore
    // need the macro. Any other outer shape that passes this test matches neither case inside and
    // reaches the macro as well.
    if (IsOrthogonal(true) && plain && !transform && !squareRoundHole && m_outerShape != ApShapeOblong &&
        m_innerShape != ApShapeOctagon && m_innerShape != ApShapeHexagon) {
        if (m_outerShape == ApShapeRectangle) {
            // The hole is the outside less one ring width on each side: 1000 by 600 with a ring of
            // 100 leaves 800 by 400. The sizes are exchanged for a quarter turn first, so the hole
            // turns with the outside.
            double w = m_width, h = m_height, r2 = 2.0 * m_ringWidth;
            bool swap = m_rotation == 90000 || m_rotation == 270000;
            if (swap)
                std::swap(w, h);
            return out.WriteParameterBlock(Add(dcode) + "R," + Real(out, w) + "X" + Real(out, h) + "X" +
                                           Real(out, w - r2) + "X" + Real(out, h - r2));
        }
        // With equal sides a quarter turn changes nothing, so no exchange is needed.
        if (m_outerShape == ApShapeSquare)
            return out.WriteParameterBlock(Add(dcode) + "R," + Real(out, m_width) + "X" + Real(out, m_width) + "X" +
                                           Real(out, m_innerSize) + "X" + Real(out, m_innerSize));
    }
    return WriteGerberMacro(out, dcode, names, transform);
}

// ---- Diamond ----------------------------------------------------------------------------------------------

std::string CApDiamond::GetSizeText(bool readable, bool withName) const
{
    return SizeText(readable, withName, "Dia,", "Diamond,", {m_width, m_height});
}
void CApDiamond::SetSizeText(const std::string& text)
{
    ReadHexFields(text, {&m_width, &m_height});
    m_maxSpan = -1;
    FreeGraphic();
}
std::string CApDiamond::GetIpcSizeCode(bool metric) const
{
    // With equal diagonals the diamond is a square turned by 45 degrees, whose side is the
    // diagonal divided by sqrt(2): 1000 gives 707. The 45000 added to the rotation accounts for
    // the turn.
    if (m_width == m_height) {
        int s = Round(m_width / std::sqrt(2.0));
        return "X" + S(s, metric) + "Y" + S(s, metric) + R(m_rotation + 45000);
    }
    // Half of each diagonal is the rectangle whose corners are the middles of the four edges, so
    // it lies wholly inside the diamond.
    return "X" + S(m_width / 2, metric) + "Y" + S(m_height / 2, metric) + R(m_rotation);
}
std::string CApDiamond::GetIpcShapeCode(bool metric) const
{
    if (m_width == m_height) {
        int s = Round(m_width / std::sqrt(2.0));
        return "RW" + S(s, metric) + "H" + S(s, metric) + R(m_rotation + 45000);
    }
    int m = std::min(m_width, m_height);
    return "OW" + S(m_width, metric) + "H" + S(m_height, metric) + "R" + S(m / 2, metric) + R(m_rotation);
}
bool CApDiamond::WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                                       const CTransform* transform)
{
    // The formatted texts are compared, so sizes that differ by less than the written precision
    // count as equal. The "P" aperture takes the diameter through its corners, here the diagonal,
    // and four corners; its first corner lies on the X axis, which gives a diamond without any
    // rotation.
    if (IsOrthogonal(true) && !transform && Real(out, m_width) == Real(out, m_height))
        return out.WriteParameterBlock(Add(dcode) + "P," + Real(out, m_width) + "X4");
    return WriteGerberMacro(out, dcode, names, transform);
}

// ---- Hexagon ----------------------------------------------------------------------------------------------

std::string CApHexagon::GetSizeText(bool readable, bool withName) const
{
    return SizeText(readable, withName, "Hex,", "Hexagon,", {m_width, m_height, m_inset});
}
void CApHexagon::SetSizeText(const std::string& text)
{
    ReadHexFields(text, {&m_width, &m_height, &m_inset});
    // As for the octagon, regularity is derived from the sizes just read, here against the regular
    // hexagon of the same width.
    m_regular = IsRegularForm(RegularHexagon, m_width, m_height, m_inset);
    m_maxSpan = -1;
    FreeGraphic();
}
std::string CApHexagon::GetIpcSizeCode(bool metric) const { return "X" + S(std::min(m_width, m_height), metric); }
std::string CApHexagon::GetIpcShapeCode(bool metric) const
{
    int m = std::min(m_width, m_height);
    // The radius is half the smaller side, not the inset that the octagon uses.
    return "OW" + S(m_width, metric) + "H" + S(m_height, metric) + "R" + S(m / 2, metric) + R(m_rotation);
}

// ---- ButterFly --------------------------------------------------------------------------------------------

std::string CApButterFly::GetSizeText(bool readable, bool withName) const
{
    if (readable)
        return std::string(withName ? "BFly," : "") + Coord(m_width);
    // The record prefix ends with a comma like every other, so that the record reads back.
    return std::string(withName ? "ButterFly," : "") + Hex(m_width) + " " + (m_style == 0 ? "Round" : "Square");
}
void CApButterFly::SetSizeText(const std::string& text)
{
    std::string_view t = RecordBody(text);
    int w = m_width;
    std::string name;
    // The style is stored as a shape code, with 0 standing for the round form in GetSizeText.
    // Without a shape word the style stays, but a width that was read still applies.
    if (ScanHex(t, w) && ScanWord(t, name))
        m_style = ShapeFromName(name);
    m_width = m_height = w;
    m_maxSpan = -1;
    FreeGraphic();
}
std::string CApButterFly::GetIpcSizeCode(bool metric) const
{
    // The round style is fully described by one size; the other one needs both sides and its
    // rotation.
    if (m_style != 0)
        return "X" + S(m_width, metric) + "Y" + S(m_height, metric) + R(m_rotation);
    return "X" + S(m_width, metric);
}
std::string CApButterFly::GetIpcShapeCode(bool metric) const
{
    if (m_style != 0)
        return "RW" + S(m_width, metric) + "H" + S(m_height, metric) + R(m_rotation);
    return "C" + S(m_width, metric);
}

// ---- Triangle ---------------------------------------------------------------------------------------------

std::string CApTriangle::GetSizeText(bool readable, bool withName) const
{
    return SizeText(readable, withName, "Tri,", "Triangle,", {m_width, m_height});
}
void CApTriangle::SetSizeText(const std::string& text)
{
    ReadHexFields(text, {&m_width, &m_height});
    m_maxSpan = -1;
    FreeGraphic();
}
namespace {
// The largest circle about the box centre that the triangle holds.
int TriangleInscribed(int w, int h)
{
    // The box has its base on the X axis and is centred on the Y axis, so c is its centre, a the
    // apex and b the right base corner. By symmetry the right edge stands for the left one too.
    TPt<int> c(0, h / 2), a(0, h), b(w / 2, 0);
    int d = PointToSegmentDistance(c, a, b);
    // The radius is limited by the base, h / 2 away, and by the sloping edge. For 600 by 400 these
    // are 200 and 120, so the diameter is 240.
    return 2 * std::min(h / 2, d);
}
}  // namespace
std::string CApTriangle::GetIpcSizeCode(bool metric) const
{
    return "X" + S(TriangleInscribed(m_width, m_height), metric);
}
std::string CApTriangle::GetIpcShapeCode(bool metric) const
{
    // The triangle is reported as its inscribed circle, which has no direction, so no rotation is
    // written.
    return "C" + S(TriangleInscribed(m_width, m_height), metric);
}

// ---- Bullet -----------------------------------------------------------------------------------------------

std::string CApBullet::GetSizeText(bool readable, bool withName) const
{
    return SizeText(readable, withName, "Bul,", "Bullet,", {m_width, m_height});
}
void CApBullet::SetSizeText(const std::string& text)
{
    ReadHexFields(text, {&m_width, &m_height});
    m_maxSpan = -1;
    FreeGraphic();
}
std::string CApBullet::GetIpcSizeCode(bool metric) const { return "X" + S(std::min(m_width, m_height), metric); }
std::string CApBullet::GetIpcShapeCode(bool metric) const
{
    int m = std::min(m_width, m_height);
    // Both sizes are the smaller side, so a long bullet is reported by the square that fits its
    // narrow direction; the rotation is kept.
    return "BW" + S(m, metric) + "H" + S(m, metric) + R(m_rotation);
}

// ---- Moire ------------------------------------------------------------------------------------------------

std::string CApMoire::GetSizeText(bool readable, bool withName) const
{
    if (readable)
        return std::string(withName ? "Moire," : "") + Coord(m_width);
    // The overall size is not part of the record, as SetSizeText works it out from these fields.
    // The ring count is decimal, the lengths hexadecimal.
    return std::string(withName ? "Moire," : "") + Dec(m_rings) + " " + Hex(m_ringThickness) + " " + Hex(m_gap) + " " +
        Hex(m_crosshairThickness) + " " + Hex(m_crosshairLength);
}
void CApMoire::SetSizeText(const std::string& text)
{
    std::string_view t = RecordBody(text);
    int rings = m_rings, th = m_ringThickness, gap = m_gap, ct = m_crosshairThickness, cl = m_crosshairLength;
    if (ScanDec(t, rings) && ScanHex(t, th) && ScanHex(t, gap) && ScanHex(t, ct))
        ScanHex(t, cl);
    // A count outside the range is replaced by the present one and logged, while the thicknesses,
    // gap and length read with it are still used.
    if (rings < 0 || rings > kMaxRings) {
        AddLogLine("Moire ring count " + Dec(rings) + " out of range (0 to " + Dec(kMaxRings) + "); kept " +
                       Dec(m_rings) + ".",
                   LOG_WARNING);
        rings = m_rings;
    }
    m_rings = rings;
    m_ringThickness = th;
    m_gap = gap;
    m_crosshairThickness = ct;
    m_crosshairLength = cl;
    // This has to follow the assignments above, since the size depends on the new rings and
    // crosshair. The larger of the two extents sets both sides of the box.
    m_width = m_height = std::max(m_crosshairLength, OuterDiameter());
    m_maxSpan = -1;
    FreeGraphic();
}
// The diameter of the rings is used, not the width, so a crosshair that reaches beyond them does
// not count.
std::string CApMoire::GetIpcSizeCode(bool metric) const { return "X" + S(OuterDiameter(), metric); }
std::string CApMoire::GetIpcShapeCode(bool metric) const
{
    int d = OuterDiameter();
    // The inner size is that of the outermost ring: a diameter of 5000 with a thickness of 300
    // leaves 4400. Double arithmetic keeps the doubled thickness from overflowing an int.
    return "DO" + S(d, metric) + "I" + S(static_cast<double>(d) - 2.0 * m_ringThickness, metric);
}

// ---- Ellipse ----------------------------------------------------------------------------------------------

std::string CApEllipse::GetSizeText(bool readable, bool withName) const
{
    return SizeText(readable, withName, "Ell,", "Ellipse,", {m_width, m_height});
}
void CApEllipse::SetSizeText(const std::string& text)
{
    ReadHexFields(text, {&m_width, &m_height});
    m_maxSpan = -1;
    FreeGraphic();
}
std::string CApEllipse::GetIpcSizeCode(bool metric) const { return "X" + S(std::min(m_width, m_height), metric); }
std::string CApEllipse::GetIpcShapeCode(bool metric) const
{
    int m = std::min(m_width, m_height);
    // The ellipse is approximated by a rectangle whose corner radius is half the smaller side, the
    // same form as an oblong.
    return "OW" + S(m_width, metric) + "H" + S(m_height, metric) + "R" + S(m / 2, metric) + R(m_rotation);
}

// ---- Custom -----------------------------------------------------------------------------------------------

std::string CApCustom::GetSizeText(bool readable, bool withName) const
{
    // The prefix is the aperture's own name instead of a fixed word; RecordBody drops it on
    // reading without checking it.
    std::string prefix = withName ? GetName() + "," : "";
    if (readable)
        return prefix + Pair(m_width, m_height);
    return prefix + Hex(m_width) + " " + Hex(m_height);
}
void CApCustom::SetSizeText(const std::string& text)
{
    std::string_view t = RecordBody(text);
    int w = m_width, h = m_height;
    // The height is read only after a width was found, so a record with one number changes the
    // width and keeps the height.
    if (ScanHex(t, w))
        ScanHex(t, h);
    m_width = w;
    m_height = h;
    m_maxSpan = -1;
}
std::string CApCustom::GetIpcSizeCode(bool metric) const
{
    // The shape itself is not described: the code gives the box sizes and the rotation, as for a
    // plain rectangle.
    return "X" + S(m_width, metric) + "Y" + S(m_height, metric) + R(m_rotation);
}
std::string CApCustom::GetIpcShapeCode(bool metric) const
{
    return "RW" + S(m_width, metric) + "H" + S(m_height, metric) + R(m_rotation);
}

// ---- Undefined --------------------------------------------------------------------------------------------

std::string CApUndef::GetSizeText(bool readable, bool withName) const
{
    // The readable form shows zero whatever the width is; the stored form below has the actual
    // width.
    if (readable)
        return std::string(withName ? "Undef" : "") + Coord(0);
    return std::string(withName ? "Undefined," : "") + Hex(m_width);
}
// The record is ignored, so an undefined aperture keeps the width it has.
void CApUndef::SetSizeText(const std::string&) {}
std::string CApUndef::GetIpcSizeCode(bool metric) const { return "X" + S(m_width, metric); }
std::string CApUndef::GetIpcShapeCode(bool metric) const { return "C" + S(m_width, metric); }
