// The root, its children, the CAD header and data, the step list and the step.
#include <strings.h>

#include "libs/ipc2581/Handlers.h"

namespace Mivvet {

bool CTopLevelElementHandler::OnChildStart()
{
    // The handler for the whole tree hangs on this one name: a root element called anything else
    // pushes nothing.
    if (Owner().CurrentElement() == N.a_IPC_2581)
        PushChild<CIPC2581ElementHandler>();
    return true;
}

CIPC2581ElementHandler::CIPC2581ElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The revision is read while the root's start tag is handled, before its children choose their
    // own handlers.
    const char* revision = Text(N.a_revision);
    if (!*revision)
        return;
    // Letter case is ignored: "A" gives 1, "B" gives 2, "b1" and "C" give 3. Other non-empty text
    // is passed on as -1, while a missing or empty revision has already returned above and leaves
    // the owner's value as it was.
    int code = -1;
    if (strcasecmp(revision, "A") == 0)
        code = 1;
    else if (strcasecmp(revision, "B") == 0)
        code = 2;
    // Revision C files are read by the B1 rules: their elements keep the B1 forms.
    else if (strcasecmp(revision, "B1") == 0 || strcasecmp(revision, "C") == 0)
        code = 3;
    Owner().SetRevision(code);
}

bool CIPC2581ElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Content)
        PushChild<CContentElementHandler>();
    else if (e == N.e_Ecad)
        PushChild<CECADElementHandler>();
    else if (e == N.e_LogisticHeader)
        PushChild<CLogisticHeaderElementHandler>();
    else if (e == N.e_HistoryRecord)
        PushChild<CHistoryRecordElementHandler>();
    else if (e == N.e_Avl)
        PushChild<CAVLElementHandler>();
    else if (e == N.e_Bom)
        PushChild<CBOMElementHandler>();
    return true;
}

bool CContentElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_DictionaryLineDesc) {
        PushChild<CDictionaryLineDescElementHandler>();
    } else if (e == N.e_FunctionMode) {
        const CSAXAttributes& a = Owner().CurrentAttributes();
        // Find gives a negative index for a missing attribute, and an empty string then stands in
        // for it. The element is dealt with right here, so no handler is pushed for it.
        const int m = a.Find(N.a_mode), l = a.Find(N.a_level);
        CSAXAttributes copy = a;
        Owner().SetFunctionMode(m >= 0 ? copy[m].GetValue() : "", l >= 0 ? copy[l].GetValue() : "");
    } else if (e == N.e_DictionaryFont) {
        PushChild<CDictionaryFontElementHandler>();
    } else if (e == N.e_DictionaryColor) {
        PushChild<CDictionaryColorElementHandler>();
    } else if (e == N.e_DictionaryStandard) {
        PushChild<CDictionaryStandardElementHandler>();
    } else if (e == N.e_DictionaryUser) {
        PushChild<CDictionaryUserElementHandler>();
    }
    return true;
}

CHistoryRecordElementHandler::CHistoryRecordElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    HostInformation& h = Owner().Host();
    // Set even when the attributes below are missing, so it says that a record was met and not
    // that its fields are filled.
    h.read = true;
    h.software = Id(N.a_software);
    h.number = Id(N.a_number);
    h.origination = Id(N.a_origination);
    h.lastChange = Id(N.a_lastChange);
}

bool CECADElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_CadHeader)
        PushChild<CCADHeaderElementHandler>();
    else if (e == N.e_CadData)
        PushChild<CCADDataElementHandler>();
    return true;
}

CCADHeaderElementHandler::CCADHeaderElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // CadHeader and CadData are siblings under the Ecad handler. The unit is therefore written to
    // the parent's context too: kept here alone, it would not reach the layers and steps, whose
    // lengths are converted by it. This relies on CadHeader coming before CadData.
    m_ctx.unit = UnitCode(Text(N.a_units));
    if (m_ctx.parent)
        m_ctx.parent->Context().unit = m_ctx.unit;
}

bool CCADHeaderElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_ReqSet)
        PushChild<CReqSetElementHandler>();
    return true;
}

bool CCADHeaderElementHandler::OnEnd()
{
    // Requirement sets are read below this element, so a caller that wants nothing else can stop
    // at its end and skip the layers and steps.
    if (Owner().IsReqSetsOnly())
        Owner().SetFinished();
    return true;
}

bool CCADDataElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_LayerDesc)
        PushChild<CLayerDescElementHandler>();
    else if (e == N.e_Layer)
        PushChild<CLayerElementHandler>();
    else if (e == N.e_Stackup)
        PushChild<CStackupElementHandler>();
    else if (e == N.e_StepList)
        PushChild<CStepListElementHandler>();
    else if (e == N.e_Step)
        PushChild<CStepElementHandler>();
    return true;
}

bool CStepListElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_Step)
        PushChild<CStepElementHandler>();
    return true;
}

CStepElementHandler::CStepElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The record is looked up by the step's name and put in the context, which is how the handlers
    // below find the step they add their features to.
    m_name = Id(N.a_name);
    m_step = Owner().GetFileStep(m_name);
    m_ctx.step = m_step;
}

bool CStepElementHandler::OnChildStart()
{
    // Without a record there is nowhere to collect into, so the children get no handlers.
    if (!m_step)
        return true;
    const STRID e = Owner().CurrentElement();
    if (e == N.e_LayerFeature) {
        PushChild<CLayerFeatureElementHandler>();
    } else if (e == N.e_Datum) {
        PushChild<CDatumElementHandler>();
    } else if (e == N.e_Profile) {
        PushChild<CProfileElementHandler>();
    } else if (e == N.e_StepRepeat) {
        PushChild<CStepRepeatElementHandler>();
    } else if (e == N.e_PadStack) {
        PushChild<CPadStackElementHandler>();
    } else if (e == N.e_Package) {
        PushChild<CPackageElementHandler>();
    } else if (e == N.e_Component) {
        PushChild<CComponentElementHandler>();
    } else if (e == N.e_LogicalNet) {
        PushChild<CLogicalNetElementHandler>();
    } else if (e == N.e_PhyNetGroup) {
        PushChild<CPhyNetGroupElementHandler>();
    } else if (e == N.e_NonstandardAttribute) {
        CSAXAttributes a = Owner().CurrentAttributes();
        // The property goes on the step's domain itself, with "daz" put before its name: an
        // attribute named "Finish" is stored as "dazFinish". A step that has no domain yet drops
        // the attribute.
        if (m_step && m_step->domain)
            CSAXContentHandler::SetUserProp(m_step->domain, m_step->domain,
                                            StringId(std::string("daz") + a[N.a_name].GetValue()),
                                            StringId(a[N.a_value].GetValue()));
    }
    return true;
}

}  // namespace Mivvet
