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
inline constexpr double kSpecUnset = DBL_MIN;
inline bool IsSpecSet(double v) { return v != kSpecUnset; }

enum SpecKind : int {
    kSpecBackdrill = 0,
    kSpecCompliance = 1,
    kSpecConductor = 2,
    kSpecDielectric = 3,
    kSpecGeneral = 4,
    kSpecImpedance = 5,
    kSpecTechnology = 6,
    kSpecTemperature = 7,
    kSpecTool = 8,
    kSpecVCut = 9,
    kSpecKindCount = 10,
};

// Property unit codes (0 = none).
enum SpecUnit : int {
    kSpecUnitNone = 0,
    kSpecUnitMM = 1,
    kSpecUnitMicron = 2,
    kSpecUnitInch = 3,
    kSpecUnitOhms = 4,
    kSpecUnitPercent = 9,
    kSpecUnitItem = 17,
    kSpecUnitOther = 19,
};

// The colour of a general entry that has none.
inline constexpr int kSpecNoColor = static_cast<int>(0xa0a0a0a0u);

class PXDB_API CSpecProperty {
public:
    bool operator==(const CSpecProperty& o) const = default;

    double value = kSpecUnset;
    STRID text = 0;
    int unit = 0;
    double tolPlus = kSpecUnset;
    double tolMinus = kSpecUnset;
    bool tolPercent = false;
    int refUnit = 0;
    double refValue = kSpecUnset;
    STRID refText = 0;
    STRID layerOrGroupRef = 0;
    STRID comment = 0;
    STRID name = 0;
};

class PXDB_API CSpecEntry {
public:
    CSpecEntry(const CSpecEntry&) = delete;
    CSpecEntry& operator=(const CSpecEntry&) = delete;
    virtual ~CSpecEntry();
    virtual int GetKind() const = 0;

    const char* GetKindName() const;
    // The word at a position of the kind's type list; 0 (reported) past the end.
    STRID GetAllowedType(int index) const;
    CSpecProperty* FindProperty(STRID name) const;
    // Appends a property (owned from then on).
    CSpecProperty* AddProperty(const CSpecProperty& p = CSpecProperty());
    void DeleteProperties();
    TIter<CSpecProperty*> GetFirstProperty() { return properties.GetFirst(); }

    STRID type = 0;
    STRID comment = 0;
    TList<CSpecProperty*> properties;
    TList<STRID> allowedTypes;

protected:
    explicit CSpecEntry(int kind);
};

#define PXDB_SPEC_ENTRY(cls, kind)                                                                                     \
    class PXDB_API cls : public CSpecEntry {                                                                           \
    public:                                                                                                            \
        cls() : CSpecEntry(kind) {}                                                                                    \
        int GetKind() const override { return kind; }                                                                  \
    };
PXDB_SPEC_ENTRY(CBackdrillSpecEntry, kSpecBackdrill)
PXDB_SPEC_ENTRY(CComplianceSpecEntry, kSpecCompliance)
PXDB_SPEC_ENTRY(CConductorSpecEntry, kSpecConductor)
PXDB_SPEC_ENTRY(CDielectricSpecEntry, kSpecDielectric)
PXDB_SPEC_ENTRY(CTechnologySpecEntry, kSpecTechnology)
PXDB_SPEC_ENTRY(CTemperatureSpecEntry, kSpecTemperature)
PXDB_SPEC_ENTRY(CVCutSpecEntry, kSpecVCut)
#undef PXDB_SPEC_ENTRY

class PXDB_API CGeneralSpecEntry : public CSpecEntry {
public:
    CGeneralSpecEntry() : CSpecEntry(kSpecGeneral) {}
    int GetKind() const override { return kSpecGeneral; }
    bool HasColor() const { return color != kSpecNoColor; }
    // Minus the id of an upper-case colour name; an unknown name leaves no colour.
    void SetColorName(std::string_view name);
    // Negative: minus the string id of a name; else an RGB value.
    int color = kSpecNoColor;
};

class PXDB_API CImpedanceSpecEntry : public CSpecEntry {
public:
    CImpedanceSpecEntry();
    int GetKind() const override { return kSpecImpedance; }
    STRID transmission;
    STRID structure;
};

class PXDB_API CToolSpecEntry : public CSpecEntry {
public:
    CToolSpecEntry() : CSpecEntry(kSpecTool) {}
    int GetKind() const override { return kSpecTool; }
    STRID toolProperty = 0;
};

// A new entry of a kind 0-9 with its defaults; null for any other kind.
PXDB_API CSpecEntry* CreateSpecEntry(int kind);
// "Backdrill" ... "V_Cut"; "Undefined" for other codes.
PXDB_API const char* SpecKindName(int kind);

class PXDB_API CSpec {
public:
    explicit CSpec(STRID name = 0) : name(name) {}
    CSpec(const CSpec&) = delete;
    CSpec& operator=(const CSpec&) = delete;
    ~CSpec();

    TIter<CSpecEntry*> GetFirstEntry() { return entries.GetFirst(); }
    // Appends a new entry of the kind with the given type; null (nothing added) for a kind outside 0-9.
    CSpecEntry* AddEntry(int kind, STRID type);
    // The first entry of the kind with that type (any type for 0); added when missing and asked.
    CSpecEntry* FindEntry(int kind, STRID type, bool add);
    // Deletes every entry of the kind (of that type only when the type is not 0).
    void RemoveEntries(int kind, STRID type);
    // The first property of that name in an entry of the kind whose type is exactly that type.
    CSpecProperty* FindProperty(int kind, STRID type, STRID propertyName, bool add);
    bool HasImpedanceEntry() const;
    bool IsCouponSpec() const;

    STRID name = 0;
    TList<CSpecEntry*> entries;
    unsigned char flags = 0;
};

// Property units: "MM" ... "OTHER" for 1-19, "UNDEFINED" otherwise; reading ignores case and
// gives 0 for an unknown name.
PXDB_API const char* UnitName(int code);
PXDB_API int ParseUnit(std::string_view text);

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
