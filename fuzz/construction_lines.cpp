// The body of a design's "$ConstructionLines" section: what reads writes back, reads again to the
// same records and writes back the same.
#include "FuzzSupport.h"
#include "commands/add/ConstructionLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    tagCONSTRUCTIONLINES lines;
    ReadConstructionLineSection(pxfuzz::AsText(data, size), lines);
    const std::string text = WriteConstructionLineSection(lines);
    tagCONSTRUCTIONLINES again;
    const ConstructionLineTake keep = [](tagCONSTRUCTIONLINE&, tagCONSTRUCTIONLINES&) { return true; };
    pxfuzz::Require(ReadConstructionLineSection(text, again, keep) == 0, "a written section reads without refusal",
                    text);
    pxfuzz::Require(again.lines == lines.lines && again.nameCounter == lines.nameCounter,
                    "the section reads back the same records", text);
    pxfuzz::Require(WriteConstructionLineSection(again) == text, "the section writes back the same", text);
    return 0;
}
