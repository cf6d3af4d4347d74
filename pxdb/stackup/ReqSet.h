// IPC-2581 requirement sets: a named list of entries of ten kinds, each with a type word of its
// kind and a list of properties. The design's list of requirement sets owns them; stack-up
// elements only point to them.
#pragma once

#include <cfloat>
#include <string>
#include <string_view>

#include "core/StringTable.h"
#include "core/TList.h"
#include "pxdb/PxdbExport.h"

namespace pxdb {

// A real field that was never given.
inline constexpr double kReqSetUnset = DBL_MIN;
inline bool IsReqSetSet(double v) { return v != kReqSetUnset; }

enum ReqSetKind : int {
    kReqSetBackdrill = 0,
    kReqSetCompliance = 1,
    kReqSetConductor = 2,
    kReqSetDielectric = 3,
    kReqSetGeneral = 4,
    kReqSetImpedance = 5,
    kReqSetTechnology = 6,
    kReqSetTemperature = 7,
    kReqSetTool = 8,
    kReqSetVCut = 9,
    kReqSetKindCount = 10,
};

// Property unit codes (0 = none).
enum ReqSetUnit : int {
    kReqSetUnitNone = 0,
    kReqSetUnitMM = 1,
    kReqSetUnitMicron = 2,
    kReqSetUnitInch = 3,
    kReqSetUnitOhms = 4,
    kReqSetUnitPercent = 9,
    kReqSetUnitItem = 17,
    kReqSetUnitOther = 19,
};

// The colour of a general entry that has none.
inline constexpr int kReqSetNoColor = static_cast<int>(0xa0a0a0a0u);

class PXDB_API CReqSetProperty {
public:
    bool operator==(const CReqSetProperty& o) const = default;

    double value = kReqSetUnset;
    STRID text = 0;
    int unit = 0;
    double tolPlus = kReqSetUnset;
    double tolMinus = kReqSetUnset;
    bool tolPercent = false;
    int refUnit = 0;
    double refValue = kReqSetUnset;
    STRID refText = 0;
    STRID layerOrGroupRef = 0;
    STRID comment = 0;
    STRID name = 0;
};

class PXDB_API CReqSetEntry {
public:
    CReqSetEntry(const CReqSetEntry&) = delete;
    CReqSetEntry& operator=(const CReqSetEntry&) = delete;
    virtual ~CReqSetEntry();
    virtual int GetKind() const = 0;

    const char* GetKindName() const;
    // The word at a position of the kind's type list; 0 (reported) past the end.
    STRID GetAllowedType(int index) const;
    CReqSetProperty* FindProperty(STRID name) const;
    // Appends a property (owned from then on).
    CReqSetProperty* AddProperty(const CReqSetProperty& p = CReqSetProperty());
    void DeleteProperties();
    TIter<CReqSetProperty*> GetFirstProperty() { return properties.GetFirst(); }

    STRID type = 0;
    STRID comment = 0;
    TList<CReqSetProperty*> properties;
    TList<STRID> allowedTypes;

protected:
    explicit CReqSetEntry(int kind);
};

#define PXDB_SPEC_ENTRY(cls, kind)                                                                                     \
    class PXDB_API cls : public CReqSetEntry {                                                                         \
    public:                                                                                                            \
        cls() : CReqSetEntry(kind) {}                                                                                  \
        int GetKind() const override { return kind; }                                                                  \
    };
PXDB_SPEC_ENTRY(CBackdrillReqSetEntry, kReqSetBackdrill)
PXDB_SPEC_ENTRY(CComplianceReqSetEntry, kReqSetCompliance)
PXDB_SPEC_ENTRY(CConductorReqSetEntry, kReqSetConductor)
PXDB_SPEC_ENTRY(CDielectricReqSetEntry, kReqSetDielectric)
PXDB_SPEC_ENTRY(CTechnologyReqSetEntry, kReqSetTechnology)
PXDB_SPEC_ENTRY(CTemperatureReqSetEntry, kReqSetTemperature)
PXDB_SPEC_ENTRY(CVCutReqSetEntry, kReqSetVCut)
#undef PXDB_SPEC_ENTRY

class PXDB_API CGeneralReqSetEntry : public CReqSetEntry {
public:
    CGeneralReqSetEntry() : CReqSetEntry(kReqSetGeneral) {}
    int GetKind() const override { return kReqSetGeneral; }
    bool HasColor() const { return color != kReqSetNoColor; }
    // Minus the id of an upper-case colour name; an unknown name leaves no colour.
    void SetColorName(std::string_view name);
    // Negative: minus the string id of a name; else an RGB value.
    int color = kReqSetNoColor;
};

class PXDB_API CImpedanceReqSetEntry : public CReqSetEntry {
public:
    CImpedanceReqSetEntry();
    int GetKind() const override { return kReqSetImpedance; }
    STRID transmission;
    STRID structure;
};

class PXDB_API CToolReqSetEntry : public CReqSetEntry {
public:
    CToolReqSetEntry() : CReqSetEntry(kReqSetTool) {}
    int GetKind() const override { return kReqSetTool; }
    STRID toolProperty = 0;
};

// A new entry of a kind 0-9 with its defaults; null for any other kind.
PXDB_API CReqSetEntry* CreateReqSetEntry(int kind);
// A new entry equal to the given one: type, comment, allowed types, properties and the kind's own
// fields (owned by the caller).
PXDB_API CReqSetEntry* CopyReqSetEntry(const CReqSetEntry& from);
// "Backdrill" ... "V_Cut"; "Undefined" for other codes.
PXDB_API const char* ReqSetKindName(int kind);

class PXDB_API CReqSet {
public:
    explicit CReqSet(STRID name = 0) : name(name) {}
    CReqSet(const CReqSet&) = delete;
    CReqSet& operator=(const CReqSet&) = delete;
    ~CReqSet();

    TIter<CReqSetEntry*> GetFirstEntry() { return entries.GetFirst(); }
    // Appends a new entry of the kind with the given type (0 keeps the kind's own); null (nothing
    // added) for a kind outside 0-9.
    CReqSetEntry* AddEntry(int kind, STRID type);
    // The first entry of the kind with that type (any type for 0); added when missing and asked.
    CReqSetEntry* FindEntry(int kind, STRID type, bool add);
    // Deletes every entry of the kind (of that type only when the type is not 0).
    void RemoveEntries(int kind, STRID type);
    // The first property of that name in an entry of the kind whose type is exactly that type.
    CReqSetProperty* FindProperty(int kind, STRID type, STRID propertyName, bool add);
    bool HasImpedanceEntry() const;
    bool IsCouponReqSet() const;

    STRID name = 0;
    TList<CReqSetEntry*> entries;
    unsigned char flags = 0;
};

// Property units: "MM" ... "OTHER" for 1-19, "UNDEFINED" otherwise; reading ignores case and
// gives 0 for an unknown name.
PXDB_API const char* UnitName(int code);
PXDB_API int ParseUnit(std::string_view text);

// A property's real as the files write it: six significant digits as it always was, more only
// where six would not read back as the same value.
PXDB_API std::string ReqSetRealText(double v);

// Transmission: 1 SINGLE_ENDED, 2 EDGE_COUPLED, 3 BROADSIDE_COUPLED, 0 OTHER (and any other word).
inline constexpr int kTransmissionCount = 4;
// Structure: 1 STRIPLINE ... 11 COPLANAR_WAVEGUIDE_DUAL_MASK_COVERED, 0 OTHER.
inline constexpr int kStructureCount = 12;
PXDB_API int TransmissionIndex(STRID word);
PXDB_API int TransmissionIndex(std::string_view word);
PXDB_API const char* TransmissionName(int index);
PXDB_API const char* TransmissionAbbrev(int index);
PXDB_API int StructureIndex(STRID word);
PXDB_API int StructureIndex(std::string_view word);
PXDB_API const char* StructureName(int index);
PXDB_API const char* StructureAbbrev(int index);
// General and compliance type words: index 0-5, 6 for anything else ("<Unknown>").
PXDB_API int GeneralTypeIndex(STRID word);
PXDB_API int GeneralTypeIndex(std::string_view word);
PXDB_API const char* GeneralTypeName(int index);
PXDB_API int ComplianceTypeIndex(STRID word);
PXDB_API int ComplianceTypeIndex(std::string_view word);
PXDB_API const char* ComplianceTypeName(int index);
// The id of the upper-case colour name among the eleven known, compared without case; 0 otherwise.
PXDB_API STRID ColorNameToId(std::string_view text);

}  // namespace pxdb
