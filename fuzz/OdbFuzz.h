// What the ODB++ fuzz targets share: a manager over a job folder of the work folder, and text
// dumps of what a read gave, compared between two reads of one input.
#pragma once

#include <string>

#include "FuzzSupport.h"
#include "core/Session.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"

namespace odbfuzz {

inline std::string JobFolder() { return pxfuzz::WorkFolder() + "/odbjob"; }

inline std::string Log(pxdb::CPcbDomain& d, const quenby::COdbManager& m)
{
    std::string out = "errors " + std::to_string(m.errorCount) + "\n";
    for (auto it = d.GetFirstLogEntry(); it; ++it)
        out += std::string("log ") + StringPtr(*it) + "\n";
    return out;
}

inline std::string Pt(const TPt<int>& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

inline std::string Features(const quenby::CLayerFeaturesFile& f)
{
    using namespace quenby;
    std::string out;
    for (int i = 0; i < f.GetFeatureCount(); ++i) {
        const CFeature* x = f.GetFeature(i);
        out += std::to_string(x->GetKind()) + " d" + std::to_string(x->dcode) + " f" + std::to_string(x->flags) + " s" +
            (x->symbol ? StringPtr(x->symbol->GetName()) : "-");
        switch (x->GetKind()) {
        case FK_PAD: {
            auto* p = static_cast<const CPadFeature*>(x);
            out += " " + Pt(p->loc) + " r" + std::to_string(p->rotation) + " m" + std::to_string(p->mirror) + " u" +
                std::to_string(p->padUsage) + " " + std::to_string(p->drill);
            pxfuzz::Require(p->rotation < 360000, "a pad rotation of a full turn or more");
            break;
        }
        case FK_LINE: {
            auto* l = static_cast<const CLineFeature*>(x);
            out += " " + Pt(l->start) + " " + Pt(l->end);
            break;
        }
        case FK_ARC: {
            auto* a = static_cast<const CArcFeature*>(x);
            out += " " + Pt(a->start) + " " + Pt(a->end) + " " + Pt(a->center) + " " + std::to_string(a->cw);
            break;
        }
        case FK_SURFACE: {
            auto* s = static_cast<const CSurfaceFeature*>(x);
            for (auto* poly : s->polygons) {
                out += poly->IsCutout() ? " H" : " I";
                for (int k = 0; k < poly->CornerCount(); ++k) {
                    const pxdb::CPolyCrn* c = poly->GetCrn(k);
                    out += " " + Pt(c->GetLoc()) + (c->IsArc() ? (c->IsCW() ? "cw" : "ccw") : "");
                }
            }
            break;
        }
        case FK_TEXT: {
            auto* t = static_cast<const CTextFeature*>(x);
            out += " " + Pt(t->loc) + " " + std::to_string(t->width) + "x" + std::to_string(t->height) + " " +
                std::to_string(t->strokeWidth) + " " + StringPtr(t->text);
            break;
        }
        default:
            pxfuzz::Require(false, "a feature of no kind");
        }
        out += "\n";
    }
    return out;
}

}  // namespace odbfuzz
