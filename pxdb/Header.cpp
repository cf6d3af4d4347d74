/*
 * Maps property ids onto the members of the header classes. A call to Do names an action, a
 * property and a VARIABLE. The switch picks the member, and a helper from DoField.h applies the
 * action to it, so the action itself is never examined here. Ids that a class does not list go on
 * to its base class, which makes the answer of the last class in the chain the answer of the call.
 * Child records take another path: the AddChild overloads append them to the header's lists, and
 * Do exposes those same lists as properties.
 */
#include "pxdb/Header.h"

#include "core/Log.h"
#include "pxdb/DoField.h"

namespace pxdb {

using namespace field;

namespace {
// One body serves the five child lists. A null child is logged and dropped, so no null entry gets
// in by this path. Children keep the order in which they were added, and no check is made for
// duplicates: adding the same pointer twice lists it twice.
template <class T>
void AppendChild(TList<T*>& list, T* c)
{
    if (!c) {
        TRELIS_LOG_ASSUME();
        return;
    }
    list.AddTail(c);
}
}  // namespace

// No code in this class deletes the children whose pointers the lists hold.
CGenCAMHeader::~CGenCAMHeader() = default;

// The result is that of the helper or of the base class. A new member needs a case here, otherwise
// its id falls through to CDbObj.
bool CGenCAMHeader::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Version:
        return Str(a, v, m_version);
    // The last two arguments are the first and last enumerators of the type. An enumerator added
    // after DIM_MICRON stays out of range until this line names it, and the same goes for the
    // other Enum calls.
    case PropId::Dimension:
        return Enum(a, v, m_dimension, DIM_UNKNOWN, DIM_MICRON);
    case PropId::GridValue:
        return Double(a, v, m_gridValue);
    case PropId::Language:
        return Enum(a, v, m_language, LANG_UNKNOWN, LANG_OTHER);
    case PropId::AngleUnit:
        return Enum(a, v, m_angleUnit, AU_DEGREES, AU_RADIANS);
    case PropId::Increment:
        return I32(a, v, m_increment);
    case PropId::Origination:
        return Str(a, v, m_origination);
    case PropId::LastChangeDate:
        return Str(a, v, m_lastChanged);
    case PropId::SoftwarePackage:
        return Str(a, v, m_softwarePackage);
    case PropId::SoftwareRev:
        return Str(a, v, m_softwareRev);
    case PropId::CertStatus:
        return Enum(a, v, m_certStatus, CS_NONE, CS_SELFTEST);
    case PropId::CertCategory:
        return Enum(a, v, m_certCategory, CC_NONE, CC_OTHER);
    case PropId::SheetCount:
        // The extra 0 is a lower limit: a sheet count cannot be negative, while the increment
        // above is given no limit.
        return I32(a, v, m_sheetCount, 0);
    case PropId::HeaderTitle:
        return Str(a, v, m_title);
    case PropId::Author:
        return Str(a, v, m_author);
    case PropId::Approver:
        return Str(a, v, m_approver);
    case PropId::ApprovalDate:
        return Str(a, v, m_approvalDate);
    case PropId::Company:
        return Str(a, v, m_company);
    case PropId::Customer:
        return Str(a, v, m_customer);
    case PropId::Project:
        return Str(a, v, m_project);
    case PropId::Security:
        return Str(a, v, m_security);
    case PropId::Notes:
        return Str(a, v, m_notes);
    case PropId::Source:
        return Str(a, v, m_source);
    case PropId::Destination:
        return Str(a, v, m_destination);
    case PropId::HeaderItems:
        return List(a, v, m_items);
    case PropId::Schedules:
        return List(a, v, m_schedules);
    case PropId::Persons:
        return List(a, v, m_persons);
    case PropId::Enterprises:
        return List(a, v, m_enterprises);
    // Comments is the list of comment objects; the similar id Comment is a single string of an
    // enterprise.
    case PropId::Comments:
        return List(a, v, m_comments);
    default:
        return CDbObj::Do(a, id, v);
    }
}

void CGenCAMHeader::AddChild(CGenCAMComment* c) { AppendChild(m_comments, c); }
void CGenCAMHeader::AddChild(CGenCAMEnterprise* c) { AppendChild(m_enterprises, c); }
void CGenCAMHeader::AddChild(CGenCAMPerson* c) { AppendChild(m_persons, c); }
void CGenCAMHeader::AddChild(CGenCAMSchedule* c) { AppendChild(m_schedules, c); }
void CGenCAMHeader::AddChild(CGenCAMHeaderItem* c) { AppendChild(m_items, c); }

CGenCAMHeaderItem::~CGenCAMHeaderItem() = default;

// Ids not listed here, such as those of the name, are left to CNamedEntity.
bool CGenCAMHeaderItem::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::ItemType:
        return Enum(a, v, m_type, IT_UNKNOWN, IT_DOCUMENT);
    case PropId::Id:
        return Str(a, v, m_id);
    case PropId::FormalName:
        return Str(a, v, m_formalName);
    case PropId::Number:
        return Str(a, v, m_number);
    case PropId::Revision:
        return Str(a, v, m_rev);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CGenCAMSchedule::~CGenCAMSchedule() = default;

bool CGenCAMSchedule::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::StartDate:
        return Str(a, v, m_startDate);
    case PropId::Duration:
        // Only the duration has a limit, 0 at the least. It is not compared with the start and end
        // dates, which are handled as strings.
        return I32(a, v, m_duration, 0);
    case PropId::EndDate:
        return Str(a, v, m_endDate);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CGenCAMPerson::~CGenCAMPerson() = default;

bool CGenCAMPerson::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    // The same id selects the header's own title when the object is a CGenCAMHeader, so its
    // meaning depends on the class that receives the call.
    case PropId::HeaderTitle:
        return Str(a, v, m_title);
    case PropId::GivenName:
        return Str(a, v, m_given);
    case PropId::FamilyName:
        return Str(a, v, m_family);
    case PropId::Position:
        return Str(a, v, m_position);
    case PropId::Email:
        return Str(a, v, m_email);
    case PropId::Phone:
        return Str(a, v, m_phone);
    case PropId::Fax:
        return Str(a, v, m_fax);
    case PropId::Street:
        return Str(a, v, m_street);
    case PropId::City:
        return Str(a, v, m_city);
    case PropId::Region:
        return Str(a, v, m_region);
    case PropId::PostCode:
        return Str(a, v, m_postCode);
    case PropId::Country:
        return Str(a, v, m_country);
    // The reference is a string id, and it is not checked here against the enterprises of the
    // header.
    case PropId::EnterpriseRef:
        return Str(a, v, m_enterpriseRef);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CGenCAMEnterprise::~CGenCAMEnterprise() = default;

bool CGenCAMEnterprise::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Code:
        return Str(a, v, m_code);
    case PropId::Email:
        return Str(a, v, m_email);
    case PropId::Phone:
        return Str(a, v, m_phone);
    case PropId::Fax:
        return Str(a, v, m_fax);
    case PropId::Url:
        return Str(a, v, m_url);
    case PropId::Street:
        return Str(a, v, m_street);
    case PropId::City:
        return Str(a, v, m_city);
    case PropId::Region:
        return Str(a, v, m_region);
    case PropId::PostCode:
        return Str(a, v, m_postCode);
    case PropId::Country:
        return Str(a, v, m_country);
    case PropId::Comment:
        return Str(a, v, m_comment);
    // Shares its id with the header's security entry, but each class has its own member.
    case PropId::Security:
        return Str(a, v, m_security);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CGenCAMComment::~CGenCAMComment() = default;

bool CGenCAMComment::Do(DoAction a, PropId id, VARIABLE& v)
{
    // With one property of its own, a comment needs no switch; the rest goes straight to CDbObj,
    // as this class has no CNamedEntity base.
    if (id == PropId::Text)
        return Str(a, v, m_text);
    return CDbObj::Do(a, id, v);
}

}  // namespace pxdb
