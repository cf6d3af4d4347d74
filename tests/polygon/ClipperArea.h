// The area Clipper gives a union of closed paths: what the polygon tests compare ours with.
#pragma once

#include <polyclipping/clipper.hpp>

namespace polylayers {

// Signed as Clipper gives it (outlines positive, holes negative).
inline double ClipperUnionArea(const ClipperLib::Paths& paths, ClipperLib::PolyFillType fill = ClipperLib::pftNonZero)
{
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, fill, fill);
    double a = 0.0;
    for (const auto& p : out)
        a += ClipperLib::Area(p);
    return a;
}

}  // namespace polylayers
