// Every polygon of a list as text: polarity, then each contour's edges (start point, arcs with
// their direction and centre), one contour a line; two lists are the same polygons in the same
// order when their texts are equal.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// The same as text, each contour from its lowest left-most vertex: two lists are the same
// polygons in the same order, each contour's vertices perhaps from another start, when these are
// equal (where a graph starts a loop depends on the links other loops cut into it).
inline std::string DumpFromLeftMost(const CZandroPolyList& list)
{
    std::string out;
    auto contour = [&](const CZandroPEdgeList* c) {
        std::vector<std::pair<CZandroPt, std::string>> edges;
        for (auto* n = c->GetStart(); n; n = c->GetNext(n)) {
            const CZandroPEdge* e = n->Obj();
            std::ostringstream text;
            text << e->GetStart().x << ',' << e->GetStart().y;
            if (e->IsArc())
                text << (e->IsCW() ? " cw " : " ccw ") << e->GetCenter()->x << ',' << e->GetCenter()->y;
            edges.emplace_back(e->GetStart(), text.str());
        }
        const auto first = std::min_element(edges.begin(), edges.end(), [](const auto& a, const auto& b) {
            return a.first.x != b.first.x ? a.first.x < b.first.x : a.first.y < b.first.y;
        });
        std::rotate(edges.begin(), first, edges.end());
        for (const auto& e : edges)
            out += e.second + ' ';
        out += '\n';
    };
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        out += p->IsNeg() ? "neg " : "pos ";
        contour(p->GetOutline());
        for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
            contour(p->GetVoid(v));
    }
    return out;
}
