#include "io/import/batch/LayerReaders.h"

#include <memory>

#include "io/FormatRegistry.h"
#include "io/gerber/GerberReader.h"
#include "io/nc/NcFormats.h"
#include "layers/LayerTable.h"

// A reader holds no state of a read: one of its own for the run is enough.

IFormatReader& GerberLayerReader()
{
    if (IFormatReader* reader = FileFormats().FindReader("Gerber Layer"))
        return *reader;
    static const std::unique_ptr<IFormatReader> own = MakeGerberFormatReader();
    return *own;
}

IFormatReader& NcLayerReader()
{
    if (IFormatReader* reader = FileFormats().FindReader("NC Layer"))
        return *reader;
    static const std::unique_ptr<IFormatReader> own = MakeNcLayerFormatReader();
    return *own;
}

int IndexOfLayer(const CLayerTable& design, const CLayer& layer)
{
    for (int n = 0; n < design.GetCount(); ++n)
        if (design.GetLayer(n) == &layer)
            return n;
    return -1;
}
