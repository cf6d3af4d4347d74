#pragma once
// The writer's apertures: pads of the domain reduced to D-code apertures, equal pads sharing one.
#include <memory>
#include <string>
#include <vector>

#include "core/CoreBase.h"

namespace pxdb {
class CPrimitive;
class CShape;
class CDbObj;
}  // namespace pxdb

namespace kelvane {

// Shape codes as the file names them (0 Round ... 14 Custom).
enum ApShape : int {
    AS_ROUND = 0,
    AS_SQUARE = 1,
    AS_RECTANGLE = 2,
    AS_OBLONG = 3,
    AS_OCTAGON = 4,
    AS_THERMAL = 5,
    AS_DONUT = 6,
    AS_DIAMOND = 7,
    AS_HEXAGON = 8,
    AS_BUTTERFLY = 9,
    AS_TRIANGLE = 10,
    AS_BULLET = 11,
    AS_MOIRE = 12,
    AS_ELLIPSE = 13,
    AS_CUSTOM = 14,
};
// The file's shape code of a database primitive; -1 for one without a shape.
int ApShapeOf(const pxdb::CPrimitive& primitive);

enum ApUsage : int { USAGE_THRUHOLE = 0, USAGE_SMT = 1, USAGE_THERMAL = 2 };

class CApertureBase : public CoreBase {
public:
    int shape = AS_ROUND;
    int dcode = -1;
    pxdb::CDbObj* source = nullptr;  // the primitive of a standard, the shape of a custom aperture
    bool scratch = false;
    int usage = USAGE_THRUHOLE;
    int width = 0;
    int height = 0;
    int rotation = 0;
    bool mirror = false;

    const char* GetClassName() const override { return "CApertureBase"; }
    virtual int Family() const = 0;
    virtual void RecomputeUsage();
};

class CSimpleAperture : public CApertureBase {
public:
    const char* GetClassName() const override { return "CSimpleAperture"; }
    int Family() const override { return 1; }
};

class CStandardAperture : public CSimpleAperture {
public:
    const char* GetClassName() const override { return "CStandardAperture"; }
    int Family() const override { return 2; }
};

class CCustomAperture : public CStandardAperture {
public:
    const char* GetClassName() const override { return "CCustomAperture"; }
    int Family() const override { return 3; }
    // Thermal when the shape's name holds "THERM".
    void RecomputeUsage() override;
};

int UsageOfShape(int shape);

// The apertures of one write in creation order; it owns them.
class CApertureList {
public:
    CApertureBase* ForPrimitive(pxdb::CPrimitive* primitive, int width, int height, int rotation, bool mirror);
    CApertureBase* FindOrAddSimple(int shape, int width, int height, int rotation, bool mirror);
    CApertureBase* FindOrAddStandard(pxdb::CPrimitive* primitive, int width, int height, int rotation, bool mirror);
    CApertureBase* FindOrAddCustom(pxdb::CShape* shape, int rotation, bool mirror);
    // D-codes 10, 11 ... in list order.
    void Number();
    const std::vector<std::unique_ptr<CApertureBase>>& Items() const { return m_items; }

private:
    std::vector<std::unique_ptr<CApertureBase>> m_items;
};

// The derived name of a GenCAD shape placed mirrored in y: "PAD_MY_R0", "PAD_MX_MY_R45.5".
std::string DerivedShapeName(const std::string& name, bool mirrorX, int rotation);

}  // namespace kelvane
