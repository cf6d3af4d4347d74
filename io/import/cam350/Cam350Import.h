// The CAM350 reader as the native open meets it (io/native/Cam350Port.h); installed by the
// composition root.
#pragma once

#include "io/native/Cam350Port.h"

class CCam350Files final : public ICam350Files {
public:
    bool IsCam350Head(std::string_view head) const override;
    bool IsCam350File(const std::string& path) const override;
    bool Open(const std::string& path, CLayerTable& design) override;
};
