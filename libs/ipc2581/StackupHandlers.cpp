// The stack-up with its groups, layers, material descriptions and layer references.
#include <strings.h>

#include "libs/ipc2581/Handlers.h"

namespace Mivvet {

// Letter case does not matter, so "Metal" gives 2. Null, empty and unknown texts all give 4.
int WhereMeasuredCode(const char* text)
{
    if (!text)
        return 4;
    if (strcasecmp(text, "LAMINATE") == 0)
        return 1;
    if (strcasecmp(text, "METAL") == 0)
        return 2;
    if (strcasecmp(text, "MASK") == 0)
        return 3;
    return 4;
}

// The stack-up goes to the owner at the start tag, still without groups; m_stackup stays as a
// plain pointer through which the child elements fill it in.
CStackupElementHandler::CStackupElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    const unsigned where = (unsigned)WhereMeasuredCode(Text(N.a_whereMeasured));
    const std::string name = Text(N.a_name);
    const int thickness = Length(N.a_overallThickness);
    const int plus = Length(N.a_tolPlus);
    const int minus = Length(N.a_tolMinus);
    m_stackup = new pxdb::CStackup(name.c_str(), thickness, plus, minus, where, Text(N.a_comment));
    // A later stack-up replaces an earlier one, which is freed.
    Owner().SetStackup(m_stackup);
}

bool CStackupElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_MatDes)
        PushChild<CStackupMatDesElementHandler>();
    else if (e == N.e_SpecRef)
        PushChild<CSpecRefElementHandler>();
    else if (e == N.e_StackupGroup)
        PushChild<CStackupGroupElementHandler>();
    return true;
}

// When only the stack-up is wanted, the end of this element marks the owner finished; it must not
// happen earlier, since the groups and layers are read between the two tags.
bool CStackupElementHandler::OnEnd()
{
    if (Owner().IsStackupOnly())
        Owner().SetFinished();
    return true;
}

// m_stackup needs no test because the constructor always sets it. The list receives the owner's
// set itself, so a stack-up, a group and a layer may all refer to the same one.
void CStackupElementHandler::AddReqSetRef(pxdb::CReqSet* reqSet) { m_stackup->reqSets.AddTail(reqSet); }

// A repeated material description overwrites the one before it; null becomes empty text.
void CStackupElementHandler::SetMatDes(const char* text) { m_stackup->matDes = text ? text : ""; }

// The group is attached to the parent's stack-up before its children are read, which keeps groups
// in document order. Under any other parent m_group stays null.
CStackupGroupElementHandler::CStackupGroupElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    const std::string name = Text(N.a_name);
    const int thickness = Length(N.a_thickness);
    const int plus = Length(N.a_tolPlus);
    const int minus = Length(N.a_tolMinus);
    auto* parent = dynamic_cast<CStackupElementHandler*>(m_ctx.parent);
    pxdb::CStackup* stackup = parent ? parent->GetStackup() : nullptr;
    if (!stackup)
        return;
    m_group = new pxdb::CStackupGroup(name.c_str(), thickness, plus, minus, Text(N.a_comment));
    stackup->groups.AddTail(m_group);
}

bool CStackupGroupElementHandler::OnChildStart()
{
    // Without a group no child handler is pushed. AddReqSetRef and SetMatDes below use m_group
    // untested and rely on this check.
    if (!m_group)
        return true;
    const STRID e = Owner().CurrentElement();
    if (e == N.e_MatDes)
        PushChild<CStackupMatDesElementHandler>();
    else if (e == N.e_SpecRef)
        PushChild<CSpecRefElementHandler>();
    else if (e == N.e_StackupLayer)
        PushChild<CStackupLayerElementHandler>();
    else if (e == N.e_CADDataLayerRef)
        PushChild<CStackupCADDataLayerRefElementHandler>();
    return true;
}

void CStackupGroupElementHandler::AddReqSetRef(pxdb::CReqSet* reqSet) { m_group->reqSets.AddTail(reqSet); }

void CStackupGroupElementHandler::SetMatDes(const char* text) { m_group->matDes = text ? text : ""; }

// Works as the group does, one level down: the layer is appended to the parent's group at its
// start tag, and m_layer stays null when there is no such group. The name comes from the reference
// to a layer or group, not from a name attribute.
CStackupLayerElementHandler::CStackupLayerElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    const std::string name = Text(N.a_layerOrGroupRef);
    const int thickness = Length(N.a_thickness);
    const int plus = Length(N.a_tolPlus);
    const int minus = Length(N.a_tolMinus);
    const int sequence = Integer(N.a_sequence);
    auto* parent = dynamic_cast<CStackupGroupElementHandler*>(m_ctx.parent);
    pxdb::CStackupGroup* group = parent ? parent->GetGroup() : nullptr;
    if (!group)
        return;
    // An absent or empty reference is passed as a null name, not as empty text.
    m_layer = new pxdb::CStackupLayer(name.empty() ? nullptr : name.c_str(), thickness, plus, minus, sequence,
                                      Text(N.a_comment));
    group->layers.AddTail(m_layer);
}

bool CStackupLayerElementHandler::OnChildStart()
{
    // The same guard as in the group: the two receivers below use m_layer untested, so no child
    // that could call them may be pushed without a layer.
    if (!m_layer)
        return true;
    const STRID e = Owner().CurrentElement();
    if (e == N.e_MatDes)
        PushChild<CStackupMatDesElementHandler>();
    else if (e == N.e_SpecRef)
        PushChild<CSpecRefElementHandler>();
    return true;
}

void CStackupLayerElementHandler::AddReqSetRef(pxdb::CReqSet* reqSet) { m_layer->reqSets.AddTail(reqSet); }

void CStackupLayerElementHandler::SetMatDes(const char* text) { m_layer->matDes = text ? text : ""; }

// Stack-up, group and layer share this handler; the receiver interface decides where the text
// goes, and a parent without it is passed over.
CStackupMatDesElementHandler::CStackupMatDesElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    if (auto* receiver = dynamic_cast<CStackupMatDesHandler*>(m_ctx.parent))
        receiver->SetMatDes(Text(N.a_name));
}

// The name is stored as read, with no lookup of the layer, so the order and any duplicates of the
// file are kept.
CStackupCADDataLayerRefElementHandler::CStackupCADDataLayerRefElementHandler(const CHandlerContext& c)
    : CElementHandler(c)
{
    // The layer's name is in "name", as the program's own writer puts it.
    if (auto* group = dynamic_cast<CStackupGroupElementHandler*>(m_ctx.parent))
        if (group->GetGroup())
            group->GetGroup()->cadLayerRefs.AddTail(std::string(Text(N.a_name)));
}

CLayerDescElementHandler::CLayerDescElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_name = Id(N.a_name);
}

// Layers and the stack-up are read by handlers of their own; other children are passed over
// without an error.
bool CLayerDescElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Layer)
        PushChild<CLayerElementHandler>();
    else if (e == N.e_Stackup)
        PushChild<CStackupElementHandler>();
    return true;
}

}  // namespace Mivvet
