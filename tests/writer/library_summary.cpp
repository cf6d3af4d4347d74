/*
 * Condenses a design's footprint library and one footprint, looked up by Id, into a plain struct
 * of counts, flags and first entries that a test can compare without walking the library's own
 * types.
 */
#include "writer/LibrarySummary.h"

#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/LayerTable.h"

tagLIBRARYSUMMARY SummarizeLibrary(const CLayerTable& design, int footprint)
{
    tagLIBRARYSUMMARY s;
    const CFootPrintLibrary* library = FindFootPrintLibrary(design);
    // Each early return leaves the later fields as constructed, so a caller checks found before it
    // reads anything about the footprint itself.
    if (!library)
        return s;
    s.present = true;
    s.footprints = library->footprints.size();
    const CFootPrint* fp = library->FindFootPrintById(footprint);
    if (!fp)
        return s;
    s.found = true;
    s.name = fp->name;
    s.pins = fp->pins.size();
    if (!fp->pins.empty()) {
        // Both ends of the hidden D-code range count as hidden.
        s.firstPinHasHiddenPad = fp->pins[0].aperture >= kFirstHiddenDCode && fp->pins[0].aperture <= kLastHiddenDCode;
        s.firstPinMount = fp->pins[0].mountType;
    }
    s.tolerance = fp->tolerance;
    s.devices = fp->devices.size();
    if (!fp->devices.empty())
        s.firstDevice = fp->devices[0]->number;
    return s;
}
