/*
 * Declares the header record and the small records that hang from it. CGenCAMHeader holds scalar
 * fields and five lists of child pointers; children arrive through AddChild, and fields are set
 * through Do, since there are no setters. Text is held as STRID values, so a getter returns an id
 * and not characters. Several fields and lists have no getter and can be reached only through Do.
 * The items, schedules, persons and enterprises are named entities, while the header and the
 * comments derive directly from CDbObj.
 */
#pragma once
// The header records of a design in the GenCAM sense: standard version and units, origin and
// software, certification, and the people, enterprises, schedules, items and comments.
#include "pxdb/DbBase.h"

namespace pxdb {

// Root of the header data. A new object is in a defined state without further calls: STRID fields
// and numbers are 0, enumerations hold their first value and the lists have no children.
class PXDB_API CGenCAMHeader : public CDbObj {
public:
    // Do passes the first and last enumerators as limits, so the values have to stay contiguous
    // and the last name has to be kept in step with Do. This holds for the enumerations below too.
    enum Dimension : int { DIM_UNKNOWN = 0, DIM_INCH = 1, DIM_MM = 2, DIM_MIL = 3, DIM_MICRON = 4 };
    enum Language : int { LANG_UNKNOWN = 0, LANG_ENGLISH = 1, LANG_GERMAN = 2, LANG_FRENCH = 3, LANG_OTHER = 4 };
    // There is no unknown value here: a header whose angle unit was never set reports degrees.
    enum AngularUnit : int { AU_DEGREES = 0, AU_RADIANS = 1 };
    enum CertStatus : int { CS_NONE = 0, CS_ALPHA = 1, CS_BETA = 2, CS_CERTIFIED = 3, CS_SELFTEST = 4 };
    enum CertCategory : int { CC_NONE = 0, CC_ASSEMBLY = 1, CC_BOARD = 2, CC_PANEL = 3, CC_FIXTURE = 4, CC_OTHER = 5 };

    CGenCAMHeader() = default;
    CGenCAMHeader(const CGenCAMHeader&) = default;
    CGenCAMHeader& operator=(const CGenCAMHeader&) = default;
    // Being the first virtual function that is not inline, the destructor decides under the
    // Itanium C++ ABI which source file emits the vtable, here Header.cpp.
    ~CGenCAMHeader() override;

    const char* GetClassName() const override { return "CGenCAMHeader"; }
    DbClass GetClass() const override { return DBC_GENCAMHEADER; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    using CDbBase::AddChild;
    // These overloads would hide the other AddChild overloads of the base class from calls made on
    // a CGenCAMHeader; the using declaration above keeps them visible.
    void AddChild(CGenCAMComment* c) override;
    void AddChild(CGenCAMEnterprise* c) override;
    void AddChild(CGenCAMPerson* c) override;
    void AddChild(CGenCAMSchedule* c) override;
    void AddChild(CGenCAMHeaderItem* c) override;

    STRID GetVersion() const { return m_version; }
    Dimension GetDimension() const { return m_dimension; }
    double GetGridValue() const { return m_gridValue; }
    Language GetLanguage() const { return m_language; }
    AngularUnit GetAngleUnit() const { return m_angleUnit; }
    int GetIncrement() const { return m_increment; }
    STRID GetOrigination() const { return m_origination; }
    STRID GetLastChangedDate() const { return m_lastChanged; }
    STRID GetSoftwarePackage() const { return m_softwarePackage; }
    STRID GetSoftwareRev() const { return m_softwareRev; }
    CertStatus GetCertStatus() const { return m_certStatus; }
    CertCategory GetCertCategory() const { return m_certCategory; }
    // Not const, so the items cannot be walked through a const header. The order is that of the
    // AddChild calls.
    TIter<CGenCAMHeaderItem*> GetFirstItem() { return m_items.GetFirst(); }

private:
    STRID m_version = 0;
    Dimension m_dimension = DIM_UNKNOWN;
    double m_gridValue = 0;
    Language m_language = LANG_UNKNOWN;
    AngularUnit m_angleUnit = AU_DEGREES;
    int m_increment = 0;
    STRID m_origination = 0;
    STRID m_lastChanged = 0;
    STRID m_softwarePackage = 0;
    STRID m_softwareRev = 0;
    CertStatus m_certStatus = CS_NONE;
    CertCategory m_certCategory = CC_NONE;
    int m_sheetCount = 0;
    // The sheet count above and these two lines of ids have no getters; Do is the way to read and
    // to change them.
    STRID m_title = 0, m_author = 0, m_approver = 0, m_approvalDate = 0, m_company = 0, m_customer = 0;
    STRID m_project = 0, m_security = 0, m_notes = 0, m_source = 0, m_destination = 0;
    TList<CGenCAMHeaderItem*> m_items;
    // Of the five lists only m_items has an accessor of its own. These four are reached through
    // the properties Schedules, Persons, Enterprises and Comments.
    TList<CGenCAMSchedule*> m_schedules;
    TList<CGenCAMPerson*> m_persons;
    TList<CGenCAMEnterprise*> m_enterprises;
    TList<CGenCAMComment*> m_comments;
};

// An entry of the header that has a type and carries an id, formal name, number and revision
// beside its entity name. All four are STRID values and are stored without being compared with one
// another.
class PXDB_API CGenCAMHeaderItem : public CNamedEntity {
public:
    // Similar to CertCategory but numbered on its own: 5 is a document here and CC_OTHER there, so
    // values must not be carried from one to the other.
    enum ItemType : int {
        IT_UNKNOWN = 0,
        IT_ASSEMBLY = 1,
        IT_BOARD = 2,
        IT_PANEL = 3,
        IT_FIXTURE = 4,
        IT_DOCUMENT = 5
    };
    // Explicit, so that a bare STRID does not silently turn into an item where one is expected.
    explicit CGenCAMHeaderItem(STRID name = 0) : CNamedEntity(name) {}
    CGenCAMHeaderItem(const CGenCAMHeaderItem&) = default;
    CGenCAMHeaderItem& operator=(const CGenCAMHeaderItem&) = default;
    ~CGenCAMHeaderItem() override;

    const char* GetClassName() const override { return "CGenCAMHeaderItem"; }
    DbClass GetClass() const override { return DBC_GENCAMHEADERITEM; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    ItemType GetItemType() const { return m_type; }
    STRID GetId() const { return m_id; }
    STRID GetFormalName() const { return m_formalName; }
    STRID GetNumber() const { return m_number; }
    STRID GetRev() const { return m_rev; }

private:
    ItemType m_type = IT_UNKNOWN;
    STRID m_id = 0;
    STRID m_formalName = 0;
    STRID m_number = 0;
    STRID m_rev = 0;
};

// A dated step of the design's schedule.
class PXDB_API CGenCAMSchedule : public CNamedEntity {
public:
    explicit CGenCAMSchedule(STRID name = 0) : CNamedEntity(name) {}
    CGenCAMSchedule(const CGenCAMSchedule&) = default;
    CGenCAMSchedule& operator=(const CGenCAMSchedule&) = default;
    ~CGenCAMSchedule() override;

    const char* GetClassName() const override { return "CGenCAMSchedule"; }
    DbClass GetClass() const override { return DBC_GENCAMSCHEDULE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

private:
    // Start, duration and end are independent. Setting two of them does not compute the third, so
    // whoever changes one has to keep the others consistent.
    STRID m_startDate = 0;
    int m_duration = 0;  // days
    STRID m_endDate = 0;
};

// A person named by the header: title, names, position, contact and address.
class PXDB_API CGenCAMPerson : public CNamedEntity {
public:
    explicit CGenCAMPerson(STRID name = 0) : CNamedEntity(name) {}
    CGenCAMPerson(const CGenCAMPerson&) = default;
    CGenCAMPerson& operator=(const CGenCAMPerson&) = default;
    ~CGenCAMPerson() override;

    const char* GetClassName() const override { return "CGenCAMPerson"; }
    DbClass GetClass() const override { return DBC_GENCAMPERSON; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

private:
    STRID m_title = 0, m_given = 0, m_family = 0, m_position = 0, m_email = 0, m_phone = 0, m_fax = 0;
    // The enterprise is referred to by STRID and not by pointer, so a person can be filled in
    // before its enterprise exists.
    STRID m_street = 0, m_city = 0, m_region = 0, m_postCode = 0, m_country = 0, m_enterpriseRef = 0;
};

// An enterprise named by the header: code, contact and address.
class PXDB_API CGenCAMEnterprise : public CNamedEntity {
public:
    explicit CGenCAMEnterprise(STRID name = 0) : CNamedEntity(name) {}
    CGenCAMEnterprise(const CGenCAMEnterprise&) = default;
    CGenCAMEnterprise& operator=(const CGenCAMEnterprise&) = default;
    ~CGenCAMEnterprise() override;

    const char* GetClassName() const override { return "CGenCAMEnterprise"; }
    DbClass GetClass() const override { return DBC_GENCAMENTERPRISE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

private:
    STRID m_code = 0, m_email = 0, m_phone = 0, m_fax = 0, m_url = 0, m_street = 0;
    STRID m_city = 0, m_region = 0, m_postCode = 0, m_country = 0, m_comment = 0, m_security = 0;
};

// A text without a name, which is why it derives from CDbObj and not from CNamedEntity.
class PXDB_API CGenCAMComment : public CDbObj {
public:
    // The argument is the text, whereas in the sibling classes the single STRID argument is the
    // entity name.
    explicit CGenCAMComment(STRID text = 0) : m_text(text) {}
    CGenCAMComment(const CGenCAMComment&) = default;
    CGenCAMComment& operator=(const CGenCAMComment&) = default;
    ~CGenCAMComment() override;

    const char* GetClassName() const override { return "CGenCAMComment"; }
    DbClass GetClass() const override { return DBC_GENCAMCOMMENT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

private:
    STRID m_text = 0;
};

}  // namespace pxdb
