/*
 * Copies feature records so that two of them can be changed and destroyed apart: the property list
 * is duplicated, while the aperture pointer is shared because a record does not own it. The list
 * is created when the first property is added, and until then it stays null.
 */
#include "libs/ipc2581/Features.h"

namespace Mivvet {

CFeature::CFeature(const CFeature& o)
    : CoreBase(o), positive(o.positive), dcode(o.dcode), aperture(o.aperture), net(o.net), layer(o.layer),
      geometry(o.geometry)
{
    if (o.m_props)
        m_props = std::make_unique<TList<pxdb::CUserProp>>(*o.m_props);
}

CFeature& CFeature::operator=(const CFeature& o)
{
    if (this != &o) {
        positive = o.positive;
        dcode = o.dcode;
        aperture = o.aperture;
        net = o.net;
        layer = o.layer;
        geometry = o.geometry;
        m_props.reset(o.m_props ? new TList<pxdb::CUserProp>(*o.m_props) : nullptr);
    }
    return *this;
}

CFeature::~CFeature() = default;

void CFeature::AddUserProps(const TList<pxdb::CUserProp>& props)
{
    if (props.IsEmpty())
        return;
    if (!m_props)
        m_props = std::make_unique<TList<pxdb::CUserProp>>();
    // Appended as they come: a name that is already in the list is added again.
    for (auto* n = props.GetHead(); n; n = n->GetNext())
        m_props->AddTail(n->GetValue());
}

}  // namespace Mivvet
