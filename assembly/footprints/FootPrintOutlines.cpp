/*
 * Walks the library once, gives each footprint whose outline encloses no area the default one, and
 * logs a single line with the total when at least one was changed.
 */
#include "assembly/footprints/FootPrintOutlines.h"

#include <string>

#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/TRct.h"
#include "geom/Polygon.h"

int ValidateOutlines(CFootPrintLibrary& library)
{
    int mended = 0;
    for (const auto& fp : library.footprints) {
        if (!fp)
            continue;
        // Three corners on one horizontal line pass the count but have zero height.
        const TRct<int> extents = fp->outline.GetExtents();
        if (fp->outline.GetCount() > 2 && extents.Width() != 0 && extents.Height() != 0)
            continue;
        fp->SetDefaultOutline();
        fp->UpdateCentroid();
        ++mended;
    }
    if (mended > 0)
        AddLogLine(std::to_string(mended) + " footprint outlines without an area were replaced by the default outline.",
                   LOG_INFORMATION);
    return mended;
}
