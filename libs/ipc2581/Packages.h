#pragma once
// The records Package and Component elements leave in their step until its footprints and
// components are built.
#include <memory>
#include <string>
#include <vector>

#include "core/Transform.h"
#include "libs/ipc2581/Features.h"

namespace Mivvet {

// A drawn path of a package drawing or marking, kept until the footprint is made in a domain:
// its corners and the line that strokes it (end code 1 or 2, width, height).
struct CPackagePath {
    CVertexArray corners;
    int end = 1, width = 2540, height = 0;
};

// A marking: its usage, what draws it (an aperture, or a path), location and placement.
struct CPackageMarkingRecord {
    int usage = 0;
    pxdb::CAperture* aperture = nullptr;  // the reader's
    bool hasPath = false;
    CPackagePath path;
    TPt<int> location;
    CTransform placement;
};

class CPinFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CPinFeature"; }
    CXform placement;
    std::string number, name, type, electricalType, mountType;
    TPt<int> location;
    // The name the pin goes by: its name, else its number.
    const std::string& DisplayName() const { return name.empty() ? number : name; }
};

class CPackageFeature : public CFeature {
public:
    CPackageFeature() = default;
    CPackageFeature(const CPackageFeature& o);
    CPackageFeature& operator=(const CPackageFeature&) = delete;
    const char* GetClassName() const override { return "CPackageFeature"; }

    std::string name, type, pinOne;
    STRID pinOneOrientation = 0;
    STRID comment = 0;
    int pickupX = 0, pickupY = 0;
    int height = 0;
    CPolylineFeature outline;
    std::vector<CPackagePath> assemblyPaths;
    std::vector<CPackageMarkingRecord> assemblyMarkings;
    std::vector<CPackagePath> silkPaths;
    std::vector<CPackageMarkingRecord> silkMarkings;
    std::vector<std::unique_ptr<CPadFeature>> pads;  // land pattern, package coordinates
    std::vector<std::unique_ptr<CPinFeature>> pins;
};

class CComponentFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CComponentFeature"; }
    std::string refDes, packageRef, part, layerRef, mountType;
    int weight = 0, height = 0, standoff = 0;
    CXform placement;
    TPt<int> location;
};

}  // namespace Mivvet
