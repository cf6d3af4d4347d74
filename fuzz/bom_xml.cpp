// The design's bill of materials document: any bytes read give bills without failing the process,
// never a document type's entities; every bill read, written again, reads back to the same
// document; and the section made of it, framed in a design file's lines, gives the same bill.
#include <string>

#include "FuzzSupport.h"
#include "io/native/BomXml.h"
#include "pxdb/Bom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    BomXmlRead read = ReadBomXmlText(text);
    pxfuzz::Require(read.ok || !read.error.empty(), "a failed read names its reason");
    if (text.find("<!DOCTYPE") != std::string_view::npos)
        pxfuzz::Require(!read.ok, "a document type declaration is refused");
    for (const auto& bom : read.boms) {
        const std::string written = BomXmlDocument(*bom);
        BomXmlRead again = ReadBomXmlText(written);
        pxfuzz::Require(again.ok, "what is written reads", again.error, written);
        pxfuzz::Require(again.boms.size() == 1, "one bill written reads as one", written);
        if (again.boms.size() != 1)
            continue;
        pxfuzz::Require(BomXmlDocument(*again.boms.front()) == written, "a bill reads back the same", written);
        BomXmlRead framed = ReadBomXmlText(BomXmlFromSection(BomXmlSection(bom.get())));
        pxfuzz::Require(framed.boms.size() == 1 && BomXmlDocument(*framed.boms.front()) == written,
                        "the section frames the document whole", written);
    }
    return 0;
}
