// The area Clipper gives a union of closed paths: what the polygon tests compare ours with.
#pragma once

#include <polyclipping/clipper.hpp>

#include "libs/polygon/ZandroPoly.h"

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

// The area of Clipper's offset of the list's outlines and voids by d to their outside (round
// joins, arcs as chords of two degrees, arc tolerance 2).
inline double ClipperOffsetArea(const CZandroPolyList& l, int d)
{
    ClipperLib::Paths paths;
    auto add = [&](const CZandroPEdgeList* c) {
        CZandroPEdgeList chords(c, 2.0);
        ClipperLib::Path path;
        for (auto* n = chords.GetStart(); n; n = chords.GetNext(n))
            path.emplace_back(n->Obj()->GetStart().x, n->Obj()->GetStart().y);
        paths.push_back(path);
    };
    for (auto* n = l.GetFirst(); n; n = l.GetNext(n)) {
        add(n->Obj()->GetOutline());
        for (auto* v = n->Obj()->GetFirstVoid(); v; v = n->Obj()->GetNextVoid(v))
            add(n->Obj()->GetVoid(v));
    }
    ClipperLib::ClipperOffset off(2.0, 2.0);
    off.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    off.Execute(out, (double)d);
    double a = 0.0;
    for (const auto& p : out)
        a += ClipperLib::Area(p);
    return a;
}

}  // namespace polylayers
