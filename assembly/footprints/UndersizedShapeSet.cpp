/*
 * Builds a shape set with a single shape, assigns that shape to every pin of every footprint, and
 * only then hands the set to the library, which owns it from there on.
 */
#include "assembly/footprints/UndersizedShapeSet.h"

#include <memory>
#include <string>

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

CStencilShapeSet* AddUndersizedOriginalShapeSet(CFootPrintLibrary& library)
{
    if (library.GetCount() == 0)
        return nullptr;
    auto set = std::make_unique<CStencilShapeSet>(MakeUniqueShapeSetName(library.shapeSets, "MacroShapeSet", false));
    CStencilShape shape;
    shape.SetKindDefaults(kShapeOriginal, true, true, true);
    shape.name = StringId(set->MakeUniqueShapeName("-5% Original", false));
    for (int i : {kModHeight, kModWidth}) {
        // The percentage is a change, not a scale: a pad 1000 wide opens 950 wide.
        shape.Mod(i).method = kModPercent;
        shape.Mod(i).percent = -5.0;
    }
    set->AddOrUpdateShape(shape, true);
    const STRID setName = StringId(set->name);
    for (std::size_t f = 0; f < library.GetCount(); ++f) {
        CFootPrint* fp = library.GetAt(f);
        if (!fp)
            continue;
        // The table must have a place for every pin before shapes are set pin by pin.
        if (fp->pasteShapes.GetPinCount() != fp->GetPinCount())
            fp->pasteShapes.Resize(fp->GetPinCount());
        for (int pin = 0; pin < fp->GetPinCount(); ++pin)
            fp->pasteShapes.SetShape(pin, setName, shape.name);
    }
    library.shapeSets.push_back(std::move(set));
    // Read back from the library because the local pointer is empty after the move.
    return library.shapeSets.back().get();
}
