#include "nc/millpath/MillRouts.h"

#include <climits>

#include "layers/Layer.h"
#include "model/MillItems.h"
#include "nc/tools/NCToolTable.h"

std::unique_ptr<IMillRout> CMillRout::CloneRout() const { return std::make_unique<CMillRout>(m_path); }

bool CMillRout::IsSameRout(const IMillRout& other) const
{
    const CMillRout* o = dynamic_cast<const CMillRout*>(&other);
    return o && m_path.IsEqual(o->m_path);
}

bool CMillRout::FirstPlungePoint(TPt<int>& p) const
{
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
        m.kind = v->IsPlunge() ? tagMILLMOVE::Plunge
            : v->IsEnd()       ? tagMILLMOVE::End
            : v->IsTab()       ? tagMILLMOVE::Tab
                               : tagMILLMOVE::Cut;
        m.pt = v->pt;
        m.arc = v->IsArc();
        m.centre = v->GetCentre();
        m.cw = v->IsClockwise();
        moves.push_back(m);
    }
    return moves;
}

CMillPath* MillPathOf(CDbItem* item)
{
    if (!item || item->GetType() != ITEM_MILL_PATH)
        return nullptr;
    CMillRout* r = dynamic_cast<CMillRout*>(static_cast<CDbMillPath*>(item)->GetPath());
    return r ? &r->Path() : nullptr;
}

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

CNcMillRouts& ProgramMillRouts()
{
    // Wiring lives until the process ends.
    static CNcMillRouts* routs = new CNcMillRouts();
    return *routs;
}
