// The CAM350 database reader, which the native open asks first: a CAM350 file opens through it
// as a design. The CAM350 import library provides it (it writes native files itself, so the
// native library cannot call it directly); a file is not taken for CAM350 while none is installed.
#pragma once

#include <string>
#include <string_view>

class CLayerTable;

class ICam350Files {
public:
    virtual ~ICam350Files();
    // The recognition on a file's first bytes (complete words only).
    virtual bool IsCam350Head(std::string_view head) const = 0;
    virtual bool IsCam350File(const std::string& path) const = 0;
    // Loads the file into the design; false when it could not be opened or read, after
    // reporting why.
    virtual bool Open(const std::string& path, CLayerTable& design) = 0;
};
void SetCam350Files(ICam350Files* files);
ICam350Files* Cam350Files();
