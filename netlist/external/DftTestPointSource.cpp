/*
 * Answers lookups of external net points and nets by id, copying what is found into the caller's
 * result structure. Each call asks for the current external nets again, so no pointer to them is
 * kept from one call to the next. A missing net list, an id of 0 or an unknown id gives false and
 * leaves the result as it was.
 */
#include "netlist/external/DftTestPointSource.h"

#include <algorithm>
#include <cmath>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/StringTable.h"
#include "netlist/external/ExternalNets.h"

namespace {

// Location ± half the pad, turned by its rotation when it has one.
TRct<int> PadRectangle(const CExternalNetPt& p)
{
    const double hx = p.padWidth / 2.0;
    // A height of 0 means the pad is as high as it is wide.
    const double hy = (p.padHeight ? p.padHeight : p.padWidth) / 2.0;
    double ex = hx, ey = hy;
    if (p.padRotation % 360000 != 0) {
        // The rotation is in thousandths of a degree. Each half side of the box is the sum of both
        // half sizes projected on that axis: 10 and 4 turned by 90000 give 4 and 10.
        const double a = p.padRotation / 1000.0 * M_PI / 180.0;
        const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        ex = hx * c + hy * s;
        ey = hx * s + hy * c;
    }
    const int dx = static_cast<int>(std::lround(ex)), dy = static_cast<int>(std::lround(ey));
    return TRct<int>(p.location.x - dx, p.location.y - dy, p.location.x + dx, p.location.y + dy);
}

class CProgramDftTestPoints final : public IDftTestPoints {
public:
    bool FindTestPoint(int id, CDftTestPointInfo& out) override
    {
        CExternalNets* nets = GetExternalNets();
        if (!nets || id == 0)
            return false;
        // Points without an id get one here, in list order, as the errors first asked for them.
        for (const auto& net : nets->Nets())
            for (const auto& p : net->points) {
                // The search ends at the first match, so this call asks no later point for its id.
                if (p->GetUniqueId() != id)
                    continue;
                // A reused result structure must not keep fields of an earlier point.
                out = CDftTestPointInfo();
                out.location = p->location;
                out.side = p->side;
                const char* shape = CApertureList::ShapeName(p->padShape);
                out.shapeName = shape ? shape : "";
                out.sizeXOnly = p->padShape == ApShapeRound || p->padShape == ApShapeSquare;
                out.sizeX = p->padWidth;
                out.sizeY = p->padHeight ? p->padHeight : p->padWidth;
                const char* name = net->name ? StringPtr(net->name) : nullptr;
                out.netName = name ? name : "";
                out.extents = PadRectangle(*p);
                out.exposure = p->GetExposure();
                out.midPoint = p->IsMidPoint();
                out.via = p->IsVia();
                const char* comment = p->GetComment() ? StringPtr(p->GetComment()) : nullptr;
                out.comment = comment ? comment : "";
                return true;
            }
        return false;
    }

    bool FindNet(int id, CDftNetInfo& out) override
    {
        CExternalNets* nets = GetExternalNets();
        CExternalNet* net = nets && id != 0 ? nets->FindNetById(id) : nullptr;
        if (!net)
            return false;
        const char* name = net->name ? StringPtr(net->name) : nullptr;
        out.name = name ? name : "";
        out.extents = net->GetExtents();
        return true;
    }
};

}  // namespace

IDftTestPoints& ProgramDftTestPoints()
{
    static CProgramDftTestPoints source;
    return source;
}
