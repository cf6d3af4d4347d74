#pragma once
// A stand-in for the design's polygon conversion, which sits above the aperture library: it gets
// the real polygon-library lists the apertures make and answers with plain polygon primitives
// (arcs as chords every 5 degrees), the way the layer routes would, without a layer. Installed for a test's
// lifetime; it records the names of the custom apertures it was asked to make.
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "libs/polygon/ZandroPoly.h"

class CFakeAperturePolygons : public IAperturePolygons {
public:
    CFakeAperturePolygons() { SetAperturePolygons(this); }
    ~CFakeAperturePolygons() override { SetAperturePolygons(nullptr); }

    CGraphic* PolyListToCustomGraphic(const CZandroPolyList& polys, CApertureList&) override
    {
        return ToGraphic(polys, true);
    }
    CGraphic* PolyListToMacroGraphic(const CZandroPolyList& polys, CApertureList&) override
    {
        ++macroGraphics;
        return ToGraphic(polys, false);
    }
    CApCustom* PolyListToCustomAp(const CZandroPolyList& polys, CApertureList* list, const std::string& name,
                                  TPt<int>) override
    {
        names.push_back(name);
        if (!list)
            list = GetDesignApertureList();
        std::unique_ptr<CGraphic> g(ToGraphic(polys, true));
        if (!list || !g)
            return nullptr;
        int index = list->AddCustomAp(name, *g);
        return index < 0 ? nullptr : new CApCustom(index, ApTypeThruHole, list);
    }
    // Tries the quarter turns of a against b.
    bool ComparePolyLists(const CZandroPolyList& a, const CZandroPolyList& b, int tolerance, int& rotation) override
    {
        for (int turn = 0; turn < 360000; turn += 90000) {
            std::unique_ptr<CZandroPolyList> turned(a.Copy(CZandroPt(0, 0)));
            turned->Rotate(turn / 1000.0, false);
            if (turned->Equal(b, tolerance)) {
                rotation = turn;
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> names;
    int macroGraphics = 0;

private:
    static void AddContour(CGraphic& g, const CZandroPEdgeList* c, int exposure)
    {
        if (!c)
            return;
        // Arcs become chords every 5 degrees.
        std::unique_ptr<CZandroPEdgeList> flat(new CZandroPEdgeList(c, 5.0));
        auto* q = new tagADPOLYGON;
        q->exposure = exposure;
        for (auto* n = flat->GetStart(); n; n = flat->GetNext(n))
            q->pts.push_back({n->Obj()->GetStart().x, n->Obj()->GetStart().y});
        if (q->pts.size() < 3) {
            delete q;
            return;
        }
        q->n = static_cast<int>(q->pts.size());
        q->pts.push_back(q->pts.front());
        g.Append(q);
    }
    // Outlines dark and, with voids kept, voids clear; null for no polygon.
    static CGraphic* ToGraphic(const CZandroPolyList& polys, bool withVoids)
    {
        auto g = std::make_unique<CGraphic>();
        for (auto* n = polys.GetFirst(); n; n = polys.GetNext(n)) {
            const CZandroPoly* p = n->Obj();
            AddContour(*g, p->GetOutline(), p->IsNeg() ? 0 : 1);
            if (withVoids)
                for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
                    AddContour(*g, p->GetVoid(v), p->IsNeg() ? 1 : 0);
        }
        if (!g->Head())
            return nullptr;
        g->UpdateTail();
        g->UpdateSize();
        return g.release();
    }
};
