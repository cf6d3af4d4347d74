#include "io/cam350/Cam350Import.h"

#include "io/cam350/Cam350Read.h"

bool CCam350Files::IsCam350Head(std::string_view head) const { return cam350::IsCam350Text(head); }

bool CCam350Files::IsCam350File(const std::string& path) const { return cam350::IsCam350File(path); }

bool CCam350Files::Open(const std::string& path, CLayerTable& design)
{
    cam350::CCam350Reader reader(design);
    return reader.Open(path);
}
