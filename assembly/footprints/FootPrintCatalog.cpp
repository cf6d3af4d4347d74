#include "assembly/footprints/FootPrintCatalog.h"

#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/LayerTable.h"

namespace {

const CFootPrint* CatalogFootPrint(const CLayerTable& design, int number)
{
    const CFootPrintLibrary* library = FindFootPrintLibrary(design);
    return library ? library->FindFootPrintById(number) : nullptr;
}

}  // namespace

bool CFootPrintCatalog::GetFootprintName(const CLayerTable& design, int footprint, std::string& name)
{
    const CFootPrint* fp = CatalogFootPrint(design, footprint);
    if (!fp)
        return false;
    name = fp->name;
    return true;
}

bool CFootPrintCatalog::GetFootprintPinName(const CLayerTable& design, int footprint, int pin, std::string& name)
{
    const CFootPrint* fp = CatalogFootPrint(design, footprint);
    if (!fp || pin < 0 || pin >= fp->GetPinCount())
        return false;
    name = fp->GetPinName(pin);
    return true;
}

CFootPrintCatalog& FootPrintCatalog()
{
    static CFootPrintCatalog* const catalog = new CFootPrintCatalog;
    return *catalog;
}
