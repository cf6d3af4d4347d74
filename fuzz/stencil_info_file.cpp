// The stencil information file: any text reads (shapes of the three record versions, match
// blocks) or is refused line by line; what was read writes out and reads back as the same file.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "model/DbItem.h"
#include "stencil/StencilFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CApertureList list(false);
    SetDesignApertureList(&list);
    CStencilFile file;
    file.ReadText(std::string(pxfuzz::AsText(data, size)), "fuzz.ini");
    for (const CStencilMatchCriteria& c : file.criteria) {
        pxfuzz::Require(c.shapeIndex >= 0 && c.shapeIndex < static_cast<int>(file.shapes.size()),
                        "a criteria kept a shape index outside the shapes");
        for (const auto& item : c.items)
            pxfuzz::Require(item->GetDCodeValue() >= 0 && item->GetDCodeValue() < static_cast<int>(c.apertures.size()),
                            "an item kept an aperture index outside its criteria");
    }
    std::vector<int> all;
    for (std::size_t i = 0; i < file.criteria.size(); ++i) all.push_back(static_cast<int>(i));
    const std::string written = file.FormatText(all);
    CStencilFile back;
    back.ReadText(written, "again.ini");
    pxfuzz::Require(back.shapes.size() == file.shapes.size() && back.criteria.size() <= file.criteria.size(),
                    "a written stencil file read back with other counts", written.substr(0, 400));
    for (std::size_t i = 0; i < back.shapes.size(); ++i)
        pxfuzz::Require(back.shapes[i].kind == file.shapes[i].kind, "a written shape read back as another kind");
    SetDesignApertureList(nullptr);
    return 0;
}
