// Requirement sets and the references to them.
#include <strings.h>

#include "core/Log.h"
#include "libs/ipc2581/Handlers.h"

namespace Mivvet {

// The set belongs to this handler until OnEnd passes it on; a handler destroyed before that frees
// it.
CReqSetElementHandler::CReqSetElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_reqSet = new pxdb::CReqSet(Id(N.a_name));
}

CReqSetElementHandler::~CReqSetElementHandler() { delete m_reqSet; }

// A child of another kind gets no handler here, and the result is still true, so an unknown kind
// does not fail the set.
bool CReqSetElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Backdrill)
        PushChild<CBackdrillSpecElementHandler>();
    else if (e == N.e_Compliance)
        PushChild<CComplianceSpecElementHandler>();
    else if (e == N.e_Conductor)
        PushChild<CConductorSpecElementHandler>();
    else if (e == N.e_Dielectric)
        PushChild<CDielectricSpecElementHandler>();
    else if (e == N.e_General)
        PushChild<CGeneralSpecElementHandler>();
    else if (e == N.e_Impedance)
        PushChild<CImpedanceSpecElementHandler>();
    else if (e == N.e_Technology)
        PushChild<CTechnologySpecElementHandler>();
    else if (e == N.e_Temperature)
        PushChild<CTemperatureSpecElementHandler>();
    else if (e == N.e_Tool)
        PushChild<CToolSpecElementHandler>();
    else if (e == N.e_V_Cut)
        PushChild<CVCutSpecElementHandler>();
    return true;
}

bool CReqSetElementHandler::OnEnd()
{
    // A set without entries is dropped (and freed with the handler).
    if (m_reqSet && !m_reqSet->entries.IsEmpty()) {
        // From here the owner holds the set; clearing the pointer keeps the destructor from
        // deleting it.
        Owner().AddReqSet(m_reqSet);
        m_reqSet = nullptr;
    }
    return true;
}

CReqSetEntryElementHandler::CReqSetEntryElementHandler(const CHandlerContext& c, int kind) : CElementHandler(c)
{
    m_type = Id(N.a_type);
    m_comment = Id(N.a_comment);
    m_entry = pxdb::CreateReqSetEntry(kind);
    auto* reqSet = dynamic_cast<CReqSetElementHandler*>(m_ctx.parent);
    // Without an entry, a set handler as parent, or its set, there is nowhere to store anything.
    // The entry is in no list yet, so it is deleted here, and the null m_entry then makes OnEnd
    // and AddReqSetProperty do nothing.
    if (!m_entry || !reqSet || !reqSet->GetReqSet()) {
        TRELIS_LOG_ASSUME();
        delete m_entry;
        m_entry = nullptr;
        return;
    }
    // The casts rely on CreateReqSetEntry giving the class that belongs to the kind. An absent
    // attribute leaves the entry's own default in place.
    if (kind == pxdb::kReqSetImpedance) {
        auto* imp = static_cast<pxdb::CImpedanceReqSetEntry*>(m_entry);
        if (Has(N.a_transmission))
            imp->transmission = Id(N.a_transmission);
        if (Has(N.a_structure))
            imp->structure = Id(N.a_structure);
    } else if (kind == pxdb::kReqSetTool) {
        if (Has(N.a_toolProperty))
            static_cast<pxdb::CToolReqSetEntry*>(m_entry)->toolProperty = Id(N.a_toolProperty);
    }
    // The entry joins the set at its start tag, before its properties are read, so an entry
    // without properties still counts when the set's OnEnd tests for emptiness.
    reqSet->GetReqSet()->entries.AddTail(m_entry);
}

bool CReqSetEntryElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_Property)
        PushChild<CSpecPropertyElementHandler>();
    return true;
}

bool CReqSetEntryElementHandler::OnEnd()
{
    if (m_entry) {
        m_entry->type = m_type;
        m_entry->comment = m_comment;
    }
    return true;
}

void CReqSetEntryElementHandler::AddReqSetProperty(const pxdb::CReqSetProperty& property)
{
    if (m_entry)
        m_entry->AddProperty(property);
}

// Replaces the base version, so the Property case has to be repeated here; a colour child reports
// back through SetColor.
bool CGeneralSpecElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_Property)
        PushChild<CSpecPropertyElementHandler>();
    else
        DispatchColor(*this);
    return true;
}

void CGeneralSpecElementHandler::SetColor(int color)
{
    if (m_entry)
        static_cast<pxdb::CGeneralReqSetEntry*>(m_entry)->color = color;
}

// The work is done at the start tag: each attribute present overrides the default in p, and the
// result goes to the parent if it takes properties. p is a local, so a receiver must copy what it
// keeps.
CSpecPropertyElementHandler::CSpecPropertyElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    pxdb::CReqSetProperty p;
    if (Has(N.a_value))
        p.value = Number(N.a_value);
    if (Has(N.a_text))
        p.text = Id(N.a_text);
    if (Has(N.a_unit))
        p.unit = pxdb::ParseUnit(Text(N.a_unit));
    if (Has(N.a_tolPlus))
        p.tolPlus = Number(N.a_tolPlus);
    if (Has(N.a_tolMinus))
        p.tolMinus = Number(N.a_tolMinus);
    if (Has(N.a_tolPercent))
        p.tolPercent = Truth(N.a_tolPercent);
    if (Has(N.a_refUnit))
        p.refUnit = pxdb::ParseUnit(Text(N.a_refUnit));
    if (Has(N.a_refValue))
        p.refValue = Number(N.a_refValue);
    if (Has(N.a_refText))
        p.refText = Id(N.a_refText);
    if (Has(N.a_layerOrGroupRef))
        p.layerOrGroupRef = Id(N.a_layerOrGroupRef);
    if (Has(N.a_comment))
        p.comment = Id(N.a_comment);
    if (Has(N.a_name))
        p.name = Id(N.a_name);
    if (auto* receiver = dynamic_cast<CSpecPropertyHandler*>(m_ctx.parent))
        receiver->AddReqSetProperty(p);
}

// A set reaches the owner only at its end tag, so a reference ahead of its set finds nothing. The
// loop does not stop at a match: sets that share the name are all passed on, as pointers to the
// owner's sets and not as copies.
CSpecRefElementHandler::CSpecRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    const STRID id = Id(N.a_id);
    auto* receiver = dynamic_cast<CSpecRefHandler*>(m_ctx.parent);
    if (!receiver || !id)
        return;
    for (pxdb::CReqSet* s : Owner().GetReqSets())
        if (s->name == id)
            receiver->AddReqSetRef(s);
}

}  // namespace Mivvet
