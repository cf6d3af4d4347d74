// The CAM350 reader as the native open meets it (io/native/Cam350Port.h); installed by the
// composition root.
#pragma once

#include <memory>
#include <string>

#include "io/FormatReader.h"
#include "io/native/Cam350Port.h"

class CCam350Files final : public ICam350Files {
public:
    bool IsCam350Head(std::string_view head) const override;
    bool IsCam350File(const std::string& path) const override;
    bool Open(const std::string& path, CLayerTable& design) override;
};

// A panelised database writes its image and panel files and the user picks the one to open: the
// application opens it once the load is over. Installed by the composition root; without one the
// board stays open as loaded.
class ICam350Opening {
public:
    virtual ~ICam350Opening();
    virtual void OpenAfterLoad(const std::string& path) = 0;
};
void SetCam350Opening(ICam350Opening* opening);
// Without one installed nothing more is opened.
ICam350Opening& Cam350Opening();

// The reader "CAM350" of the open chain (sure of a CAM350 database's first words, as the native
// reader before it is) and of Import > CAM350: the database opened as the design.
std::unique_ptr<IFormatReader> MakeCam350FormatReader();
