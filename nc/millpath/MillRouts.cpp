/*
 * Connects mill items to CMillPath geometry: CMillRout forwards edits, offsets and queries to the
 * path it holds, and CNcMillRouts answers from an item's layer and that layer's tool table.
 * Generated holes follow a set course. MakeOffsetRout carries the perforation sub-paths over to
 * the new rout, AddGeneratedDrills makes drills on the layer from them and from the pilot tool,
 * and RemoveGeneratedDrills needs that rout, with its recorded pilot tool, to take them away. A
 * missing layer or table is an expected case with its own answer.
 */
#include "nc/millpath/MillRouts.h"

#include <climits>

#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

// Copies the path only; the clone's pilot tool starts at -1.
std::unique_ptr<IMillRout> CMillRout::CloneRout() const { return std::make_unique<CMillRout>(m_path); }

bool CMillRout::IsSameRout(const IMillRout& other) const
{
    // A rout of another class is never the same, and the pilot tool is not compared.
    const CMillRout* o = dynamic_cast<const CMillRout*>(&other);
    return o && m_path.IsEqual(o->m_path);
}

bool CMillRout::FirstPlungePoint(TPt<int>& p) const
{
    // p is written only when a plunge exists, so a false result leaves the caller's value alone.
    const CMPVtx* v = m_path.GetFirstPlunge();
    if (v)
        p = v->pt;
    return v != nullptr;
}

void CMillRout::AddLine(const TPt<int>& start, const TPt<int>& end, bool atStart)
{
    if (atStart)
        m_path.PrependLine(start, end);
    else
        m_path.AppendLine(start, end);
}

void CMillRout::AddArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, bool atStart)
{
    if (atStart)
        m_path.PrependArc(start, centre, end, cw);
    else
        m_path.AppendArc(start, centre, end, cw);
}

std::unique_ptr<IMillRout> CMillRout::MakeOffsetRout(int toolSize, int offset, int leadInLength, int leadInAngle,
                                                     int overshoot, bool expansion, bool compensation) const
{
    std::unique_ptr<CMillPath> p(
        m_path.MakeOffsetPath(toolSize, offset, leadInLength, leadInAngle, overshoot, expansion, compensation));
    if (!p)
        return nullptr;
    auto r = std::make_unique<CMillRout>();
    r->m_path.TakeVertices(*p);
    // The perforation rows of stitched tabs go with it, for the item to make its holes.
    r->m_path.TakeSubPaths(*p);
    // The new rout is built empty, so it gets the design of the source path here.
    r->m_path.SetDesign(m_path.GetDesign());
    return r;
}

void CMillRout::SetRoutFlags(bool compensated, bool expanded)
{
    m_path.SetCompensated(compensated);
    m_path.SetExpanded(expanded);
}

void CMillRout::SelfCrossings(int& crossings, int& touchings) const { CheckCompensation(m_path, crossings, touchings); }

std::vector<tagMILLMOVE> CMillRout::Moves() const
{
    std::vector<tagMILLMOVE> moves;
    for (int i = 0; i < m_path.GetVertexCount(); ++i) {
        const CMPVtx* v = m_path.GetVertex(i);
        tagMILLMOVE m;
        // Plunge is tested first, then end, then tab; what is left counts as a cut.
        m.kind = v->IsPlunge() ? tagMILLMOVE::Plunge
            : v->IsEnd()       ? tagMILLMOVE::End
            : v->IsTab()       ? tagMILLMOVE::Tab
                               : tagMILLMOVE::Cut;
        m.pt = v->pt;
        m.arc = v->IsArc();
        m.centre = v->GetCentre();
        m.cw = v->IsClockwise();
        m.extension = v->GetKind() == MP_EXT;
        m.marked = v->selMark != 0;
        moves.push_back(m);
    }
    return moves;
}

CMillPath* MillPathOf(CDbItem* item)
{
    // The type test must come before the static_cast below, which is valid only for a CDbMillPath.
    if (!item || item->GetType() != ITEM_MILL_PATH)
        return nullptr;
    CMillRout* r = dynamic_cast<CMillRout*>(static_cast<CDbMillPath*>(item)->GetPath());
    return r ? &r->Path() : nullptr;
}

// const is cast away just to share the lookup above, and the result is const again.
const CMillPath* MillPathOf(const CDbItem* item) { return MillPathOf(const_cast<CDbItem*>(item)); }

std::unique_ptr<IMillRout> CNcMillRouts::RoutFromLayer(CLayer* layer, const TPt<int>& start)
{
    return std::make_unique<CMillRout>(CMillPath(layer, start));
}

int CNcMillRouts::ToolSize(const CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    return layer ? layer->GetNCToolSize(item.GetTool()) : kDefaultToolSize;
}

int CNcMillRouts::CompensationValue(const CDbItem& item, int tool, int index)
{
    CLayer* layer = item.GetLayer();
    CNCToolTable* table = layer ? layer->GetNCToolTable() : nullptr;
    // INT_MIN stands for no table, so callers must test for it before calculating with the value.
    if (!table)
        return INT_MIN;
    return table->GetCompensation(tool, index);
}

bool CNcMillRouts::HasCompensationTable(const CDbItem& item)
{
    CLayer* layer = item.GetLayer();
    CNCToolTable* table = layer ? layer->GetNCToolTable() : nullptr;
    return table && table->HasCompensationTable();
}

namespace {

// The pilot tool of the item's tool when the layer's table holds it; -1 otherwise.
int PilotToolOf(const CDbItem& item, CLayer& layer)
{
    CNCToolTable* table = layer.GetNCToolTable();
    const CNCTool* tool = table ? table->FindTool(item.GetTool()) : nullptr;
    // A tool that names itself as its pilot counts as having none.
    if (!tool || !tool->IsPilotSet(table) || tool->pilotTool == tool->number)
        return -1;
    return tool->pilotTool;
}

// The item's flags that generated drills take: not the bits that are its slot's state (deleted,
// selected, marked ...) nor its dimension links; the merge-data flag stays.
uint32_t InheritedFlags(const CDbItem& item)
{
    return item.GetFlags() & ~((SLOT_STATE_MASK & ~IF_NC_MERGE) | IF_DIMENSION_ANCHOR);
}

}  // namespace

bool CNcMillRouts::AddGeneratedDrills(const CDbItem& item, IMillRout& offset, CAnalysisErrorList* errors)
{
    CMillRout* rout = dynamic_cast<CMillRout*>(&offset);
    CLayer* layer = item.GetLayer();
    if (!rout || !layer || !layer->IsNCLayer()) {
        // Without an NC layer no holes can be made, so the sub-paths are dropped from the offset
        // rout.
        if (rout)
            rout->Path().DeleteSubPaths();
        return false;
    }
    CMillPath& path = rout->Path();
    const uint32_t flags = InheritedFlags(item);
    // The cast needs item to be a CDbNC. Plating 2 passes on as usage 2, any other value as 1.
    const int usage = static_cast<const CDbNC&>(item).GetPlating() == 2 ? 2 : 1;
    // Compared with the count after both steps, so that true is returned only if the layer gained
    // slots.
    const int64_t before = layer->GetSlotCount();
    path.MakePerforations(*layer, ToolSize(item), usage, flags, errors);
    const int pilot = PilotToolOf(item, *layer);
    if (pilot >= 0 && GetEnvironment().GenAutoDrills) {
        path.AddPilotDrills(*layer, pilot, flags);
        // Recorded only when pilots are asked for, since a negative number makes
        // RemoveGeneratedDrills skip them.
        rout->SetPilotTool(pilot);
    }
    if (layer->GetSlotCount() == before)
        return false;
    layer->extentsDirty = 1;
    return true;
}

void CNcMillRouts::RemoveGeneratedDrills(const CDbItem& item, const IMillRout& offset, bool keepScreen)
{
    const CMillRout* rout = dynamic_cast<const CMillRout*>(&offset);
    CLayer* layer = item.GetLayer();
    if (!rout || !layer)
        return;
    // The tool the pilots were made with, even when the table has changed since.
    if (rout->GetPilotTool() >= 0)
        rout->Path().DeletePilotDrills(*layer, rout->GetPilotTool(), keepScreen);
    rout->Path().DeletePerforations(*layer, keepScreen);
}

// Built at the first call and never deleted, so it can still be used while other statics are being
// destroyed.
CNcMillRouts& ProgramMillRouts()
{
    // Wiring lives until the process ends.
    static CNcMillRouts* routs = new CNcMillRouts();
    return *routs;
}
