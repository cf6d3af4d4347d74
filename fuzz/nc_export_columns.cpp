// Export NC's stored list column widths: what parses writes back and parses again the same.
#include "FuzzSupport.h"
#include "io/nc/NcExportDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // Starting from zeros gives each width a defined value even if the parser sets only some of
    // them.
    int widths[tagNCEXPORTLAYOUT::kColumns] = {0, 0, 0};
    // Only a negative result ends the run; a count below kColumns goes on.
    if (tagNCEXPORTLAYOUT::ParseWidths(pxfuzz::AsText(data, size), widths) < 0)
        return 0;
    const std::string text = tagNCEXPORTLAYOUT::FormatWidths(widths);
    int again[tagNCEXPORTLAYOUT::kColumns] = {0, 0, 0};
    // All columns were written, so here the full count is required.
    pxfuzz::Require(tagNCEXPORTLAYOUT::ParseWidths(text, again) == tagNCEXPORTLAYOUT::kColumns, "written widths parse",
                    text);
    for (int i = 0; i < tagNCEXPORTLAYOUT::kColumns; ++i)
        pxfuzz::Require(again[i] == widths[i], "the widths read back the same", text);
    pxfuzz::Require(tagNCEXPORTLAYOUT::FormatWidths(again) == text, "the widths write back the same", text);
    return 0;
}
