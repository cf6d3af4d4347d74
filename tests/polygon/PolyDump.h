// Every polygon of a list as text: polarity, then each contour's edges (start point, arcs with
// their direction and centre), one contour a line; two lists are the same polygons in the same
// order when their texts are equal.
#pragma once

#include <sstream>
#include <string>

#include "libs/polygon/ZandroPoly.h"

inline std::string DumpPolygons(const CZandroPolyList& list)
{
    std::ostringstream out;
    auto contour = [&](const CZandroPEdgeList* c) {
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroPEdge* e = n->Obj();
            out << e->GetStart().x << ',' << e->GetStart().y;
            if (e->IsArc())
                out << (e->IsCW() ? " cw " : " ccw ") << e->GetCenter()->x << ',' << e->GetCenter()->y;
            out << ' ';
        }
        out << '\n';
    };
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        out << (p->IsNeg() ? "neg " : "pos ");
        contour(p->GetOutline());
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            contour(p->GetVoid(v));
    }
    return out.str();
}
