// The one-line aperture text of stencil shapes: a line parses or is refused; what parses builds
// an aperture (or nothing), and that aperture's own text reads back as the same aperture.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "stencil/StencilText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    CApertureList list(false);
    tagAPTEXT parsed;
    if (!ParseApertureText(text, list, parsed)) return 0;
    pxfuzz::Require(parsed.sizeText.size() <= text.size(), "the size text ran past the line");
    std::unique_ptr<CAperture> ap(ApertureFromText(text, nullptr, &list));
    if (!ap) return 0;
    const std::string again = ApertureToText(*ap);
    std::unique_ptr<CAperture> back(ApertureFromText(again, nullptr, &list));
    pxfuzz::Require(back != nullptr, "a written aperture text did not read back", again);
    pxfuzz::Require(back->GetShapeType() == ap->GetShapeType() && back->GetRotationField() == ap->GetRotationField() &&
                        back->IsMirrored() == ap->IsMirrored() && back->GetNegDrawMode() == ap->GetNegDrawMode(),
                    "a written aperture text read back different", again);
    return 0;
}
