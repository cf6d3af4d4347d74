// Aperture record texts ("Shape,sizes..."), the native file's aperture lines: a record read,
// written and read into an aperture that started elsewhere gives the same aperture and text.
// First byte: the shape (Undefined and the fourteen standard shapes).
#include <memory>

#include "FuzzSupport.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const int shape = mode % 15 - 1;  // ApShapeUndef .. ApShapeEllipse
    const bool withName = (mode / 15) % 2 == 0;
    CApertureList list(false);
    std::unique_ptr<CAperture> first(list.CreateAperture(shape, 1000, 500, ApTypeThruHole, -1));
    pxfuzz::Require(first != nullptr, "no aperture of a standard shape");
    first->SetSizeText(std::string(pxfuzz::AsText(data, size)));
    if (CGraphic* g = first->GetGraphic())
        g->GetExtents();
    first->GetArea();
    first->GetPerimeter(true);
    const std::string written = first->GetSizeText(false, withName);
    std::unique_ptr<CAperture> second(list.CreateAperture(shape, 3000, 2000, ApTypeSMT, -1));
    second->SetSizeText(written);
    pxfuzz::Require(second->GetSizeText(false, withName) == written, "record text differs after a rewrite", written,
                    second->GetSizeText(false, withName));
    pxfuzz::Require(second->GetWidth() == first->GetWidth() && second->GetHeight() == first->GetHeight(),
                    "aperture size differs after a rewrite", written);
    return 0;
}
