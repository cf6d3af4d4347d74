#pragma once
// Feature records: what the element handlers collect of a step's drawing before anything
// reaches a design domain.
#include <memory>
#include <string>
#include <vector>

#include "core/CoreBase.h"
#include "core/TList.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "pxdb/Geometry.h"
#include "pxdb/Props.h"

namespace pxdb {
class CGraphic;
class CPrimitive;
}  // namespace pxdb

namespace Mivvet {

// A placement an Xform element gives.
struct CXform {
    int x = 0, y = 0;
    int rotation = 0;  // thousandths of a degree
    bool mirror = false;
    double scale = 1.0;

    // Scale (when not 0), rotation, mirror in x, then the offset.
    TPt<int> Apply(const TPt<int>& p) const;
    void ApplyToCorners(std::vector<pxdb::CPolyCrn>& corners) const;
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

// The placements of the steps being built, outermost first.
class CStepTransformArray : public std::vector<CStepTransform> {
public:
    // From the innermost placement to the outermost: rotate, mirror in x, add the offset.
    TPt<int> Apply(const TPt<int>& p) const;
    // The flag inverted once per mirrored placement.
    bool GetMirrorParity(bool flag) const;
    // The angle plus every placement's rotation, modulo 360000 after each addition.
    int GetTotalRotation(int angle) const;
};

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

    // A new aperture graphic drawing the record (the caller's), growing `extents`; null when the
    // record draws nothing.
    virtual pxdb::CGraphic* CreateGraphic(TRct<int>& extents) const;
    // Moves the record's geometry.
    virtual void Transform(const CXform& xform);
    // The first, second and third point of the record (start, end, centre; a location first).
    virtual TPt<int> GetStart() const { return TPt<int>(); }
    virtual TPt<int> GetEnd() const { return TPt<int>(); }
    virtual TPt<int> GetCentre() const { return TPt<int>(); }
    // Moves every point of the record by the offset.
    virtual void Offset(const TPt<int>& d) { (void)d; }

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
    pxdb::CGraphic* CreateGraphic(TRct<int>& extents) const override;
    void Transform(const CXform& xform) override;
    TPt<int> GetStart() const override { return start; }
    TPt<int> GetEnd() const override { return end; }
    void Offset(const TPt<int>& d) override;
    // The stroke width: the larger size of the aperture's extents, at least 2540; 0 without one.
    int GetWidth() const;
    TPt<int> start, end;
    STRID vcut = 0;
    bool slot = false;
};

class CArcFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CArcFeature"; }
    pxdb::CGraphic* CreateGraphic(TRct<int>& extents) const override;
    void Transform(const CXform& xform) override;
    TPt<int> GetStart() const override { return start; }
    TPt<int> GetEnd() const override { return end; }
    TPt<int> GetCentre() const override { return centre; }
    void Offset(const TPt<int>& d) override;
    TPt<int> start, end, centre;
    bool clockwise = false;
};

class CContourFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CContourFeature"; }
    pxdb::CGraphic* CreateGraphic(TRct<int>& extents) const override;
    void Transform(const CXform& xform) override;
    void Offset(const TPt<int>& d) override;
    // A custom primitive of the name drawing the contour, or null when it draws nothing; its
    // graphic (owned by the caller) in `graphic`.
    pxdb::CPrimitive* MakeCustomPrimitive(STRID name, pxdb::CGraphic*& graphic) const;
    int rotation = 0;
    bool mirror = false;
    CVertexArray outline;
    CVertexArrayArray cutouts;
};

class CPolylineFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CPolylineFeature"; }
    pxdb::CGraphic* CreateGraphic(TRct<int>& extents) const override;
    void Transform(const CXform& xform) override;
    void Offset(const TPt<int>& d) override;
    TRct<int> GetExtents() const;
    int rotation = 0;
    bool mirror = false;
    CVertexArray corners;
};

class CTextFeature : public CFeature {
public:
    const char* GetClassName() const override { return "CTextFeature"; }
    void Transform(const CXform& xform) override;
    TPt<int> GetStart() const override { return location; }
    void Offset(const TPt<int>& d) override { location += d; }
    std::string GetText() const { return text; }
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
    pxdb::CGraphic* CreateGraphic(TRct<int>& extents) const override;
    void Transform(const CXform& xform) override;
    TPt<int> GetStart() const override { return location; }
    void Offset(const TPt<int>& d) override { location += d; }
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
    pxdb::CGraphic* CreateGraphic(TRct<int>& extents) const override;
    void Transform(const CXform& xform) override;
    void Offset(const TPt<int>& d) override { centre += d; }
    // A round primitive (no name) of the diameter.
    pxdb::CPrimitive* MakeRoundPrimitive() const;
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
