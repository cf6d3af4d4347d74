// The "[Stackup Report]" section of a site's site.ini: whatever the text, the order values name a
// position of their group or none, the font size stays in range and no value passes its bound.
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "io/export/plot/StackupPrintSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    std::istringstream in{std::string(pxfuzz::AsText(data, size))};
    const tagSTACKUPSITESETTINGS s = ReadStackupSiteSettings(in);
    for (const int v : s.blockOrder)
        pxfuzz::Require(v >= -1 && v < kStackupReportBlocks, "a block order outside the blocks", std::to_string(v));
    for (const int v : s.columnOrder)
        pxfuzz::Require(v >= -1 && v < kStackupTableColumns, "a column order outside the columns", std::to_string(v));
    if (s.fontSize)
        pxfuzz::Require(*s.fontSize >= 1 && *s.fontSize <= 72, "a font size out of range", std::to_string(*s.fontSize));
    for (const auto* text : {&s.title, &s.label1, &s.label2, &s.fontName, &s.embedFile})
        if (*text)
            pxfuzz::Require((*text)->size() <= 260 && (*text)->find('"') == std::string::npos, "an unbounded text",
                            **text);
    pxfuzz::Require(s.present || (!s.title && !s.fitToPage), "settings without their section", "");
    return 0;
}
