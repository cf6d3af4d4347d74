#pragma once
// Common base of the 2-D shapes TRct and TPoly; GetShape tells the kind.
#include "core/CoreBase.h"

enum C2DShape : int {
    C2D_RECTANGLE = 3,
    C2D_POLYGON = 4,
};

class TRELIS_API C2D : public CoreBase {
public:
    ~C2D() override = default;
    const char* GetClassName() const override;
    std::size_t SizeOf() const override;
    // 3 rectangle, 4 polygon.
    virtual int GetShape() const = 0;
};
