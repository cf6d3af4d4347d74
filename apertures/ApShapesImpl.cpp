// Helpers shared by the aperture sources.

#include "apertures/ApShapesImpl.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <new>

#include "apertures/ApMacro.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "libs/polygon/ZandroPoly.h"
#include "geom/PointOps.h"

namespace apshape {

// Converts lengths between database units and inches, formats and scans the numbers in aperture
// records, and turns macros into graphics. The scanners share one contract: they work on a copy of
// the view and write the result and the new position back only on success, so callers can chain
// them with && and keep old values after a failure. Graphics travel as raw pointers: the builders
// return one that the caller owns, or null, and AppendGraphic consumes its source.
double Inch(double db) { return FromDbUnits(db, false, kUnitInch); }

int FromInch(double inches) { return ToDbUnits(inches, false, kUnitInch); }

// The range is symmetric: -2147483648 becomes -2147483647, so a clamped value can be negated
// without overflow.
int ClampInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < -INT_MAX)
        return -INT_MAX;
    return static_cast<int>(v);
}

int Round(double v)
{
    // NaN compares false with both limits below and would reach the integer cast, which is
    // undefined for it.
    if (std::isnan(v))
        return 0;
    // Negative values are rounded by magnitude, so -2.5 gives -3 just as 2.5 gives 3.
    double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= -static_cast<double>(INT_MAX))
        return -INT_MAX;
    return static_cast<int>(r);
}

std::string Lf(double v)
{
    if (!std::isfinite(v))
        v = 0.0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    // A magnitude too long for the buffer, such as 1e60, makes to_chars fail; zero is written
    // instead of a cut-off number.
    if (r.ec != std::errc())
        return "0.000000";
    return std::string(buf, r.ptr);
}

// Negative values come out as their 32-bit pattern: -1 is "ffffffff", which ScanHex turns back
// into -1.
std::string Hex(int v)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(v), 16);
    return std::string(buf, r.ptr);
}

std::string Dec(long long v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {
void SkipBlanks(std::string_view& t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
        t.remove_prefix(1);
}
}  // namespace

bool ScanHex(std::string_view& text, int& out)
{
    std::string_view t = text;
    SkipBlanks(t);
    bool neg = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        neg = t.front() == '-';
        t.remove_prefix(1);
    }
    // The "0x" goes only when a hexadecimal digit follows; in "0xg" the zero is the value and the
    // "x" stays in the text.
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') && t.size() > 2 &&
        std::isxdigit(static_cast<unsigned char>(t[2])))
        t.remove_prefix(2);
    uint32_t v = 0;
    size_t n = 0;
    while (n < t.size() && std::isxdigit(static_cast<unsigned char>(t[n]))) {
        char c = t[n];
        int d = (c >= '0' && c <= '9') ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        // Only the low 32 bits survive, so "100000001" reads as 1.
        v = (v << 4) | static_cast<uint32_t>(d);
        ++n;
    }
    if (n == 0)
        return false;
    if (neg)
        v = 0u - v;
    out = static_cast<int>(v);
    t.remove_prefix(n);
    text = t;
    return true;
}

bool ScanDec(std::string_view& text, int& out)
{
    std::string_view t = text;
    SkipBlanks(t);
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars accepts no plus sign. The sign still counts in the length removed below, which is
    // measured from t.data().
    if (b < e && *b == '+')
        ++b;
    long long v = 0;
    auto r = std::from_chars(b, e, v, 10);
    if (r.ec != std::errc())
        return false;
    // "3000000000" saturates to 2147483647; a number beyond 64 bits has already failed above.
    out = ClampInt(v);
    t.remove_prefix(static_cast<size_t>(r.ptr - t.data()));
    text = t;
    return true;
}

bool ScanWord(std::string_view& text, std::string& out)
{
    std::string_view t = text;
    SkipBlanks(t);
    size_t n = 0;
    while (n < t.size() && t[n] != ' ' && t[n] != '\t' && t[n] != '\r' && t[n] != '\n')
        ++n;
    if (n == 0)
        return false;
    out.assign(t.substr(0, n));
    t.remove_prefix(n);
    text = t;
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return SameNoCase(a, b); }

int NormMod(int angle, int period)
{
    if (period <= 0)
        return 0;
    return NormalizeAngleMod(angle, period);
}

// With a period of zero or less any two angles count as the same, because NormMod gives 0 for
// both.
bool SameMod(int a, int b, int period) { return NormMod(a, period) == NormMod(b, period); }

TPt<int> RotateInt(const TPt<int>& p, int angle)
{
    TPt<int> r = p;
    r.Rotate(angle);
    return r;
}

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

// The corners are inverted, so taking minimum and maximum with a first point yields exactly that
// point.
TRct<int> EmptyRect() { return MakeRect(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX); }

TRct<int> MakeRect(int x1, int y1, int x2, int y2)
{
    TRct<int> r;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    return r;
}

CApertureList* DesignList() { return GetDesignApertureList(); }

void SetExactParameters(tagAPMACRO& macro, std::initializer_list<double> values)
{
    std::string text;
    for (double v : values)
        text += (text.empty() ? "" : "X") + Lf(v);
    macro.SetParameters(text);
    // The values go in after SetParameters, so whatever it stored in params is replaced by the
    // unrounded numbers. Values beyond kMacroVarCount appear in the text only.
    int i = 0;
    for (double v : values)
        if (i < kMacroVarCount)
            macro.params[i++] = std::isfinite(v) ? v : 0.0;
}

CGraphic* IntrinsicGraphic(CApertureList* list, const char* name, std::initializer_list<double> values)
{
    if (!list)
        return nullptr;
    tagAPMACRO* m = list->FindOrAddMacro(name, 0);
    if (!m)
        return nullptr;
    // The parameters are overwritten in the macro the list returned, which is not freed here.
    SetExactParameters(*m, values);
    CGraphic* g = new CGraphic();
    if (!m->Evaluate(*g, nullptr, false)) {
        delete g;
        return nullptr;
    }
    return g;
}

bool CopyIntrinsic(tagAPMACRO& into, CApertureList* list, const char* name, std::initializer_list<double> values)
{
    if (!list)
        return false;
    tagAPMACRO* m = list->FindOrAddMacro(name, 0);
    if (!m)
        return false;
    // The intrinsic's statements read its parameters; give the macro under construction the same block.
    SetExactParameters(into, values);
    for (const tagAPPRIM& p : m->prims)
        into.AppendPrimitive(p);
    if (m->IsIntrinsic())
        into.flags |= tagAPMACRO::FLAG_INTRINSIC;
    return true;
}

CGraphic* GraphicFromMacro(tagAPMACRO& macro)
{
    CGraphic* g = new CGraphic();
    if (!macro.Evaluate(*g, nullptr, false)) {
        delete g;
        return nullptr;
    }
    return g;
}

void AppendGraphic(CGraphic& to, CGraphic* from)
{
    if (!from)
        return;
    // The primitives are detached before their graphic is deleted, so they outlive it. The source
    // is gone on every path, even when it held nothing.
    tagADPRIM* chain = from->Detach();
    delete from;
    if (!chain)
        return;
    if (!to.Head()) {
        to.SetPrimitives(chain, false);
        return;
    }
    to.Append(chain);
    to.UpdateTail();
    to.UpdateSize();
}

void ReportMemoryFailure()
{
    AddLogLine("Memory allocation failure.", LOG_ERROR);
    ReportError("Memory allocation failure.", -2);
}

// The source name is fixed, so the line is reported as one of ApShapes.cpp whichever file calls.
void Assume(int line) { LogAssume("ApShapes.cpp", line); }

void FreePolygons(CZandroPolyList* p) { delete p; }

bool PolygonsEmpty(const CZandroPolyList* p) { return !p || p->IsEmpty(); }

}  // namespace apshape
