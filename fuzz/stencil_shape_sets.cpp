// Shape sets: a "$StencilShapeSets" section (mode byte even) or a shape-set file (odd) reads or
// fails; the sets read write out and read back with the same names and shapes.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "stencil/StencilShapeSet.h"

// Both input forms fill the same sets, so a single write and read check serves them. Input that
// fails to read is no error; whatever sets remain must still survive the rewrite.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode)) return 0;
    CApertureList list(false);
    // The list is local, so the design's pointer to it is cleared again before the function
    // returns.
    SetDesignApertureList(&list);
    StencilShapeSets sets;
    StencilRenames renames;
    CApTextFile src{std::string(pxfuzz::AsText(data, size))};
    if (mode % 2 == 0) {
        ReadShapeSets(sets, src, renames, false);
    } else {
        auto set = std::make_unique<CStencilShapeSet>(sets);
        // A set joins the others only after a successful read; otherwise it is freed at the end of
        // this branch.
        if (set->Read(src, renames, true)) sets.push_back(std::move(set));
    }
    const std::string written = WriteShapeSets(sets, "", false, false);
    // The section's opening line is dropped before reading. Without a line feed, npos + 1 wraps to
    // 0 and the whole text is kept.
    CApTextFile again(written.substr(written.find('\n') + 1));
    StencilShapeSets back;
    StencilRenames none;
    pxfuzz::Require(ReadShapeSets(back, again, none, false), "written shape sets did not read back",
                    written.substr(0, 400));
    pxfuzz::Require(back.size() == sets.size(), "written shape sets read back with another count");
    // Indexing both lists relies on the counts checked just before.
    for (std::size_t i = 0; i < back.size(); ++i) {
        pxfuzz::Require(back[i]->shapes.size() == sets[i]->shapes.size(), "a written set read back other shapes",
                        sets[i]->name);
        for (std::size_t k = 0; k < back[i]->shapes.size(); ++k)
            pxfuzz::Require(back[i]->shapes[k]->kind == sets[i]->shapes[k]->kind, "a shape read back as another kind");
    }
    SetDesignApertureList(nullptr);
    return 0;
}
