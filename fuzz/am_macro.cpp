// Aperture macro texts of the board database: a text that parses gives the same macro when
// parsed again, and its graphic (evaluated, copied, turned, mirrored) stays inside the units.
#include <string>

#include "FuzzSupport.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    CApMacro first;
    const bool ok = first.ParseAM(text.c_str());
    CApMacro second(text.c_str());
    pxfuzz::Require(std::string(first.GetMacroName()) == second.GetMacroName(), "a macro name differs",
                    first.GetMacroName(), second.GetMacroName());
    pxfuzz::Require(first.GetStatementCount() == second.GetStatementCount(), "a statement count differs");
    pxfuzz::Require(ok == (first.GetMacroName()[0] != '\0'), "a refused macro keeps a name", first.GetMacroName());
    if (!ok)
        return 0;
    CGraphic graphic(&first);
    CGraphic copy(graphic);
    copy.Rotate(45000);
    copy.Mirror();
    TRct<int> a, b;
    const bool any = graphic.GetBounds(a);
    pxfuzz::Require(any == copy.GetBounds(b), "a copy of a graphic lost its points");
    pxfuzz::Require(graphic.GetPrimCount() == copy.GetPrimCount(), "a copy of a graphic has other primitives");
    // A copy of the macro shares its primitives and evaluates to the same graphic.
    CApMacro shared(first);
    CGraphic again(&shared);
    TRct<int> c;
    pxfuzz::Require(again.GetBounds(c) == any && (!any || c == a), "a shared macro evaluates differently");
    return 0;
}
