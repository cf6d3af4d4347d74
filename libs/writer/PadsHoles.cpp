// The holes of PADS pad stacks: a PADS design holds each drill as a bare diameter in the pad stack
// (no tool, no layer), so the writer gives every diameter a plated drill tool and puts the hits on
// the design's through drill layer, made when the design has none.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "libs/writer/EmitState.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/Props.h"

namespace kelvane {
namespace {

// A refused value is not passed back to the caller, which goes on with the object as it is.
void SetHoleToolField(pxdb::CDbBase& obj, pxdb::PropId id, pxdb::VARIABLE v)
{
    if (!obj.Do(pxdb::DoAction::Set, id, v))
        EMIT_ASSUME();
}

// Appends the positive diameters of simple holes. Repeats are left in, since PreparePadsHoles
// sorts and thins the list once all stacks are read.
void GatherDiameters(pxdb::CPadStack* stack, std::vector<int>& out)
{
    if (!stack)
        return;
    for (auto hole = stack->GetFirstHole(); hole; ++hole)
        if (*hole && (*hole)->GetClass() == pxdb::DBC_SIMPLEHOLE) {
            const int d = static_cast<pxdb::CSimpleHole*>(*hole)->GetDiameter();
            if (d > 0)
                out.push_back(d);
        }
}

// A layer name the design does not use yet: "Drill", else "Drill_2", "Drill_3" ...
STRID FreeLayerName(pxdb::CPcbDomain& d)
{
    for (int n = 1;; ++n) {
        const STRID name = StringId(n == 1 ? std::string("Drill") : "Drill_" + std::to_string(n));
        if (!d.FindLayer(name))
            return name;
    }
}

}  // namespace

// Fills the drill layer and the list of diameter and tool pairs that HoleLayerOf and PadsHoleTool
// read. It may add a layer and tools to the domain, so it has to run before WriteLayerData, which
// counts the drill tools to number the mill tools after them.
void PreparePadsHoles(CEmitState& st)
{
    // Cleared before the format test, so a design of another format, or one without holes, leaves
    // layer 0 and no tools instead of the values of an earlier run.
    st.padsDrillLayer = 0;
    st.padsHoleTools.clear();
    if (st.format != SF_PADS || !st.domain)
        return;
    pxdb::CPcbDomain& d = *st.domain;
    std::vector<int> diameters;
    {
        pxdb::CLinearFilter comps(&d, pxdb::DBC_COMP);
        for (comps.Rewind(); ++comps;) {
            pxdb::CFootprint* fp = static_cast<pxdb::CComp*>(comps.Get())->GetFootprint();
            if (fp)
                for (auto pin = fp->GetFirstFootprintPin(); pin; ++pin)
                    if (*pin)
                        GatherDiameters(const_cast<pxdb::CPadStack*>((*pin)->GetPadStack()), diameters);
        }
        // Pads used as component pins are passed over here, as the footprint pins above bring in
        // their stacks.
        pxdb::CLinearFilter nets(&d, pxdb::DBC_NET);
        for (nets.Rewind(); ++nets;)
            for (auto np = static_cast<pxdb::CNet*>(nets.Get())->GetFirstNetPad(); np; ++np)
                if (*np && (*np)->GetUsage() != pxdb::CNetPad::NPU_COMPONENT_PIN)
                    GatherDiameters(const_cast<pxdb::CPadStack*>((*np)->GetPadStack()), diameters);
    }
    if (diameters.empty())
        return;
    // The order serves twice: unique drops only equal neighbours, and padsHoleTools is filled in
    // this order for the binary search in PadsHoleTool. 300, 200, 300 becomes 200, 300.
    std::sort(diameters.begin(), diameters.end());
    diameters.erase(std::unique(diameters.begin(), diameters.end()), diameters.end());

    int layer = FindThroughDrillLayer(d);
    if (layer <= 0) {
        pxdb::CSingleLayer* made = d.CreateLayer(FreeLayerName(d));
        if (!made) {
            d.AddLogEntry(StringId("Design writer: no layer is left for the drill holes; they are not written."));
            return;
        }
        // With the drill use set, a later FindThroughDrillLayer can find this layer, so no second
        // one is made.
        SetHoleToolField(*made, pxdb::PropId::LayerUse, pxdb::VARIABLE::Int(pxdb::LU_DRILL));
        SetHoleToolField(*made, pxdb::PropId::Surface, pxdb::VARIABLE::Int(pxdb::SURF_NONE));
        layer = made->GetLayerNumber();
    }
    st.padsDrillLayer = layer;

    // A plated tool the design already has for a diameter is taken; the others follow its numbers.
    std::vector<pxdb::CDrillTool*> existing;
    // The highest number is taken over plated and non-plated tools alike, so a new tool cannot
    // share a number with either. With tool 1 plated at 300 and tool 5 non-plated at 200, diameter
    // 200 gets a new tool 6 and 300 takes tool 1.
    int highest = 0;
    pxdb::CLinearFilter tools(&d, pxdb::DBC_DRILLTOOL);
    for (tools.Rewind(); ++tools;) {
        auto* t = static_cast<pxdb::CDrillTool*>(tools.Get());
        existing.push_back(t);
        highest = std::max(highest, t->GetToolNumber());
    }
    for (const int diameter : diameters) {
        auto same = std::find_if(existing.begin(), existing.end(), [&](const pxdb::CDrillTool* t) {
            return !t->IsNonPlated() && t->GetDrillSize() == diameter;
        });
        if (same != existing.end()) {
            st.padsHoleTools.emplace_back(diameter, (*same)->GetToolNumber());
            continue;
        }
        // Stops before the increment would overflow. The diameters left have no entry, and
        // PadsHoleTool answers 0 for them.
        if (highest == INT_MAX)
            break;
        auto* tool = new pxdb::CDrillTool;
        SetHoleToolField(*tool, pxdb::PropId::ToolNumber, pxdb::VARIABLE::Int(++highest));
        SetHoleToolField(*tool, pxdb::PropId::NonPlated, pxdb::VARIABLE::Bool(false));
        SetHoleToolField(*tool, pxdb::PropId::DrillSize, pxdb::VARIABLE::Int(diameter));
        SetHoleToolField(*tool, pxdb::PropId::FinishedSize, pxdb::VARIABLE::Int(diameter));
        // A tool the domain did not take still belongs to this method and is deleted here. Its
        // number stays used up, since highest has already moved on.
        if (!d.AddObject(tool)) {
            delete tool;
            EMIT_ASSUME();
            continue;
        }
        st.padsHoleTools.emplace_back(diameter, highest);
    }
}

// A simple hole has no layer of its own to go by and takes the prepared one, which is 0 when
// PreparePadsHoles found nothing to do.
int HoleLayerOf(const CEmitState& st, const pxdb::CDbObj& hole)
{
    return hole.GetClass() == pxdb::DBC_SIMPLEHOLE ? st.padsDrillLayer : hole.GetLayer();
}

int PadsHoleTool(const CEmitState& st, int diameter)
{
    // INT_MIN sorts the search pair ahead of any entry with the same diameter, so the search lands
    // on that entry if there is one. Otherwise it lands on the next larger diameter or the end,
    // and the test below turns that into 0.
    auto at = std::lower_bound(st.padsHoleTools.begin(), st.padsHoleTools.end(), std::make_pair(diameter, INT_MIN));
    return at != st.padsHoleTools.end() && at->first == diameter ? at->second : 0;
}

}  // namespace kelvane
