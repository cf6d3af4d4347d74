#pragma once
// Feature records: what the element handlers collect of a step's drawing before anything
// reaches a design domain.
#include <memory>
#include <string>
#include <vector>

#include "core/CoreBase.h"
#include "core/TList.h"
#include "core/TPt.h"
#include "pxdb/Geometry.h"
#include "pxdb/Props.h"

namespace Mivvet {

// A placement an Xform element gives.
struct CXform {
    int x = 0, y = 0;
    int rotation = 0;  // thousandths of a degree
    bool mirror = false;
    double scale = 1.0;
};

// The placement of a repeated step.
struct CStepTransform {
    std::string name;
    int x = 0, y = 0;
    int nx = 1, ny = 1;
    int dx = 0, dy = 0;
    int angle = 0;
    bool mirror = false;
    int offsetX = 0, offsetY = 0;
};

using CVertexArray = std::vector<pxdb::CPolyCrn>;
using CVertexArrayArray = std::vector<CVertexArray>;

class CFeature : public CoreBase {
public:
    CFeature() = default;
    CFeature(const CFeature& o);
    CFeature& operator=(const CFeature& o);
    ~CFeature() override;
    std::size_t SizeOf() const override { return sizeof(*this); }

    // Copies of the properties (name and value).
    void AddUserProps(const TList<pxdb::CUserProp>& props);
    const TList<pxdb::CUserProp>* GetUserProps() const { return m_props.get(); }

    bool positive = true;
    int dcode = 0;
    pxdb::CAperture* aperture = nullptr;  // not owned
    STRID net = 0;
    STRID layer = 0;
    STRID geometry = 0;

private:
    std::unique_ptr<TList<pxdb::CUserProp>> m_props;
};

class CLineFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CLineFeature"; }
    TPt<int> start, end;
    STRID vcut = 0;
    bool slot = false;
};

class CArcFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CArcFeature"; }
    TPt<int> start, end, centre;
    bool clockwise = false;
};

class CContourFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CContourFeature"; }
    int rotation = 0;
    bool mirror = false;
    CVertexArray outline;
    CVertexArrayArray cutouts;
};

class CPolylineFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CPolylineFeature"; }
    int rotation = 0;
    bool mirror = false;
    CVertexArray corners;
};

class CTextFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CTextFeature"; }
    TPt<int> location;
    int rotation = 0;
    bool mirror = false;
    int boxWidth = 0, boxHeight = 0;
    int strokeWidth = 2540;
    std::string text;
};

class CPadFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CPadFeature"; }
    TPt<int> location;
    CXform placement;
    STRID compRef = 0, pin = 0, pinTitle = 0;
    STRID padstackDefRef = 0;
    STRID toolRef = 0;
    int padUsage = 0;
    unsigned char flags = 0;  // bit 0 test point, bit 1 plate
};

class CHoleFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CHoleFeature"; }
    std::string name;
    int diameter = 0;
    int plating = 0;  // 1 PLATED, 2 NONPLATED, 3 VIA, 0 other
    int tolPlus = 0, tolMinus = 0;
    TPt<int> centre;
    bool tooling = false;
};

class CStepRepeatFeature : public CFeature, public CStepTransform {
public:
    const char* GetClassName() const override { return "CStepRepeatFeature"; }
};

}  // namespace Mivvet
