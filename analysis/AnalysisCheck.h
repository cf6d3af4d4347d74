// The analysis checks: the check-type registry (one row per check type, in the order of the
// checks in every pass), the check classes with their parameters and the texts they are stored
// and shown in, and the factories that make a check from a type or a name. What a check does
// when it runs belongs to its family's subsystem, which registers the run of its types.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"

class CAnalysisPass;

// One registry row; type 0 ends the rows in use.
struct tagCHECKTYPEROW {
    int type;
    const char* name;
    uint8_t retired;
    int errorTypes[4];  // ended by the first 0
};

constexpr int kCheckTypeRows = 134;

// The row at a 0-based index; an index outside 0-133 is refused (reported, the all-zero row).
const tagCHECKTYPEROW& GetCheckTypeRow(int index);
// The name of the first row with the type; empty when no row in use has it.
std::string GetCheckTypeName(int type);
// The row's error types in order (nothing for an unknown type); the list is emptied first.
void GetCheckErrorTypes(int type, std::vector<int>& out);
bool IsCheckTypeRetired(int type);
// The current design's aperture list has an aperture of pad type SMT.
bool HasSmtApertures();

class CAnalysisCheck : public CNamed {
public:
    explicit CAnalysisCheck(int type);
    // The name is the registry name of the type again.
    CAnalysisCheck(const CAnalysisCheck& other);
    CAnalysisCheck& operator=(const CAnalysisCheck&) = delete;
    virtual ~CAnalysisCheck() = default;

    virtual bool IsActive() const { return applicable != 0; }
    virtual CAnalysisCheck* Clone() const = 0;
    // The parameter as text: the file form writes lengths as lower-case hexadecimal database
    // units, the display form in the current display units; "n/a" without a parameter.
    virtual std::string GetValueText(bool fileForm) const = 0;
    // Reads the parameter from either form; a text that does not match changes nothing.
    virtual void SetValueText(const char* text, bool fileForm) = 0;
    virtual bool HasValue() const { return true; }
    // The masked in-place editor of the value: its mask ('#' a digit, 'A' a letter or digit, any
    // other character fixed) and the characters that fill the mask's input positions.
    virtual std::string GetEditMask() const { return {}; }
    virtual std::string GetEditData() const { return {}; }
    // Runs the check for one layer of a pass (-1: the whole design) through the run its family
    // registered; 0 (stop) while none is registered.
    virtual int Run(CAnalysisPass& pass, int layer);
    virtual std::string GetRuleText() const = 0;

    int GetCheckType() const { return checkType; }

    int checkType = 0;
    uint8_t selected = 0;
    uint8_t applicable = 1;
};

// The run of a family's check type, registered by the subsystem that owns it.
using CheckRunFn = std::function<int(CAnalysisCheck& check, CAnalysisPass& pass, int layer)>;
void RegisterCheckRun(int checkType, CheckRunFn run);
// The type's family has registered its run.
bool HasCheckRun(int checkType);
// The finish step of a data-information check after all layers of a pass (false: the run failed).
using CheckResultsFn = std::function<bool(CAnalysisCheck& check, CAnalysisPass& pass)>;
void RegisterCheckResults(int checkType, CheckResultsFn results);

// --- data information (no parameter unless a sliver check)
class CDataCheck : public CAnalysisCheck {
public:
    using CAnalysisCheck::CAnalysisCheck;
    bool HasValue() const override { return false; }
    std::string GetValueText(bool) const override { return "n/a"; }
    void SetValueText(const char*, bool) override {}
    std::string GetRuleText() const override { return "n/a"; }
    // Runs once for the whole design before the layers are visited: layer count, board size and
    // the via spans (types 5, 6, 10, 11, 12).
    virtual bool IsDesignWide() const;
    // Turns what the check measured on the layers into its result (through the finish step its
    // family registered; nothing to do without one).
    virtual bool MakeResults(CAnalysisPass& pass);
};
class CMinDataCheck : public CDataCheck {
public:
    using CDataCheck::CDataCheck;
    bool IsDesignWide() const override { return false; }
    // The check's per-layer values are counts.
    virtual bool IsCount() const;
};
class CSliversCheck : public CMinDataCheck {
public:
    using CMinDataCheck::CMinDataCheck;
    bool HasValue() const override { return true; }
    std::string GetValueText(bool fileForm) const override;
    void SetValueText(const char* text, bool fileForm) override;
    int size = 0;
};

// --- design rules
class CDrcCheck : public CAnalysisCheck {
public:
    using CAnalysisCheck::CAnalysisCheck;
    CAnalysisCheck* Clone() const override { return new CDrcCheck(*this); }
    // The type decides: the drill, stub, mask-presence and mill types carry no value.
    bool HasValue() const override;
    std::string GetValueText(bool fileForm) const override;
    void SetValueText(const char* text, bool fileForm) override;
    // "Spacing: " and the number mask; the spacing's digits.
    std::string GetEditMask() const override;
    std::string GetEditData() const override;
    // The design-rule runner reads the parameters; the check itself has nothing to run.
    int Run(CAnalysisPass&, int) override { return 1; }
    std::string GetRuleText() const override;
    int spacing = 0;
};
class CDrcDirectToPlaneCheck : public CDrcCheck {
public:
    using CDrcCheck::CDrcCheck;
    CAnalysisCheck* Clone() const override { return new CDrcDirectToPlaneCheck(*this); }
    std::string GetValueText(bool fileForm) const override;
    void SetValueText(const char* text, bool fileForm) override;
    // "Plated: A, NonPlated: A"; "Y" or "N" for each flag.
    std::string GetEditMask() const override { return "Plated: A, NonPlated: A"; }
    std::string GetEditData() const override;
    std::string GetRuleText() const override;
    uint8_t plated = 1;
    uint8_t nonPlated = 1;
};
class CDrcDrillToCopperCheck : public CDrcCheck {
public:
    using CDrcCheck::CDrcCheck;
    CAnalysisCheck* Clone() const override { return new CDrcDrillToCopperCheck(*this); }
    std::string GetValueText(bool fileForm) const override;
    void SetValueText(const char* text, bool fileForm) override;
    // "PTH: " and a number mask, ", NPTH: " and another; the digits of both spacings.
    std::string GetEditMask() const override;
    std::string GetEditData() const override;
    std::string GetRuleText() const override;
    int nonPlatedSpacing = 0;  // spacing holds the plated one
};
class CDrcViaToDrillCheck : public CDrcDrillToCopperCheck {
public:
    using CDrcDrillToCopperCheck::CDrcDrillToCopperCheck;
    CAnalysisCheck* Clone() const override { return new CDrcViaToDrillCheck(*this); }
};
class CDrcSilkCheck : public CDrcCheck {
public:
    using CDrcCheck::CDrcCheck;
    CAnalysisCheck* Clone() const override { return new CDrcSilkCheck(*this); }
    std::string GetValueText(bool fileForm) const override;
    void SetValueText(const char* text, bool fileForm) override;
    // "Spacing: " and the number mask, ", Mask: AAA"; the digits and "Yes" or "No ".
    std::string GetEditMask() const override;
    std::string GetEditData() const override;
    uint8_t againstMask = 0;
};
class CDrcViaDirectToPlaneCheck : public CDrcCheck {
public:
    using CDrcCheck::CDrcCheck;
    CAnalysisCheck* Clone() const override { return new CDrcViaDirectToPlaneCheck(*this); }
};
// Test points: a spacing that the check runs itself.
class CDftCheck : public CDrcCheck {
public:
    using CDrcCheck::CDrcCheck;
    bool HasValue() const override { return true; }
    int Run(CAnalysisPass& pass, int layer) override { return CAnalysisCheck::Run(pass, layer); }
};
class CDftTpMissingCheck : public CDftCheck {
public:
    using CDftCheck::CDftCheck;
    CAnalysisCheck* Clone() const override { return new CDftTpMissingCheck(*this); }
    bool HasValue() const override { return false; }
    std::string GetValueText(bool) const override { return "n/a"; }
    void SetValueText(const char*, bool) override {}
    std::string GetRuleText() const override { return "Net Test Point required"; }
};

// --- fabrication
class CDFFCheck : public CAnalysisCheck {
public:
    using CAnalysisCheck::CAnalysisCheck;
    std::string GetValueText(bool fileForm) const override;
    // "Size: " (the isolated thermals "Over Etch: ") and the length mask; the size's digits.
    std::string GetEditMask() const override;
    std::string GetEditData() const override;
    void SetValueText(const char* text, bool fileForm) override;
    std::string GetRuleText() const override;
    int size = 0;
};
class CAcidTrapCheck : public CDFFCheck {
public:
    using CDFFCheck::CDFFCheck;
    CAnalysisCheck* Clone() const override { return new CAcidTrapCheck(*this); }
    std::string GetValueText(bool fileForm) const override;
    // The size's mask and ", Angle: ##" (whole degrees).
    std::string GetEditMask() const override;
    std::string GetEditData() const override;
    // Reads the angle as written, in degrees with decimals (kept in thousandths).
    void SetValueText(const char* text, bool fileForm) override;
    std::string GetRuleText() const override;
    int angle = 45000;  // thousandths of a degree
};
class CSolderBridgeCheck : public CDFFCheck {
public:
    using CDFFCheck::CDFFCheck;
    std::string GetValueText(bool fileForm) const override;
    // "Bridge Dist: " and ", Pos Tol: ", each with the length mask.
    std::string GetEditMask() const override;
    std::string GetEditData() const override;
    void SetValueText(const char* text, bool fileForm) override;
    std::string GetRuleText() const override;
    int tolerance = 0;
};
class CThermalStarvedCheck : public CDFFCheck {
public:
    using CDFFCheck::CDFFCheck;
    CAnalysisCheck* Clone() const override { return new CThermalStarvedCheck(*this); }
    std::string GetValueText(bool fileForm) const override;
    // "Percent: ####, Clear: ##" (the C a literal).
    std::string GetEditMask() const override { return "Percent: ####, \\Clear: ##"; }
    std::string GetEditData() const override;
    void SetValueText(const char* text, bool fileForm) override;
    std::string GetRuleText() const override;
    int clearance = 50;  // percent of the tie width
    int clearSpokes = 0;  // 0: all spokes
};
class CSliverMaskCheck : public CDFFCheck {
public:
    using CDFFCheck::CDFFCheck;
};
// The SMD checks are available only when the design has an aperture of pad type SMT.
class CSMDPitchCheck : public CDFFCheck {
public:
    using CDFFCheck::CDFFCheck;
    CAnalysisCheck* Clone() const override { return new CSMDPitchCheck(*this); }
    bool IsActive() const override;
};
class CSMDSpacingCheck : public CDFFCheck {
public:
    using CDFFCheck::CDFFCheck;
    CAnalysisCheck* Clone() const override { return new CSMDSpacingCheck(*this); }
    bool IsActive() const override;
};
class CDFFLyr2LyrRegCheck : public CAnalysisCheck {
public:
    using CAnalysisCheck::CAnalysisCheck;
    CAnalysisCheck* Clone() const override { return new CDFFLyr2LyrRegCheck(*this); }
    std::string GetValueText(bool fileForm) const override;
    // "Tolerance: " and the length mask.
    std::string GetEditMask() const override;
    std::string GetEditData() const override;
    void SetValueText(const char* text, bool fileForm) override;
    std::string GetRuleText() const override;
    int tolerance = 0;
};

// --- embedded passives: available only when the design has a passive layer
class CEPCheck : public CAnalysisCheck {
public:
    using CAnalysisCheck::CAnalysisCheck;
    bool IsActive() const override;
    std::string GetValueText(bool fileForm) const override;
    void SetValueText(const char* text, bool fileForm) override;
    // The value's label ("Tolerance: ", "Overlap: ", ...) and the length mask; the size checks
    // "Width: " mask ",  Height: " mask. The data: the digits of the value (and the height's).
    std::string GetEditMask() const override;
    std::string GetEditData() const override;
    std::string GetRuleText() const override;
    int value = 0;
    int height = 0;  // the second value of the size checks
};

// --- netlist compare (no parameter)
class CNLCCheck : public CAnalysisCheck {
public:
    using CAnalysisCheck::CAnalysisCheck;
    bool HasValue() const override { return false; }
    std::string GetValueText(bool fileForm) const override { return fileForm ? "" : "n/a"; }
    void SetValueText(const char*, bool) override {}
    std::string GetRuleText() const override;
};

// The leaf classes without fields of their own.
#define PX_ANALYSIS_CHECK(Name, Base)                                                                                  \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        CAnalysisCheck* Clone() const override { return new Name(*this); }                                             \
    };
PX_ANALYSIS_CHECK(CMinAirGapCheck, CDataCheck)
PX_ANALYSIS_CHECK(CLayerCountCheck, CDataCheck)
PX_ANALYSIS_CHECK(CBoardSizeCheck, CDataCheck)
PX_ANALYSIS_CHECK(CHoleCountCheck, CDataCheck)
PX_ANALYSIS_CHECK(CBuriedViasCheck, CDataCheck)
PX_ANALYSIS_CHECK(CBlindViasCheck, CDataCheck)
PX_ANALYSIS_CHECK(CStackedBlindBuriedViasCheck, CDataCheck)
PX_ANALYSIS_CHECK(CMinTraceSizeCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CSMTPitchCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CHoleSizeCountCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMillPathLengthCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinPad2DrillCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinDrill2DrillCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CNPTH2CopperCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinPad2PadCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinPad2TraceCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinTrace2TraceCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinPTHPadSizeCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinMask2PadCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinSilk2PadCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinSilk2NPTHCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMinThermalRingCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CMissingHolesCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CPTHRegistrationCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CExposedCopperCheck, CMinDataCheck)
PX_ANALYSIS_CHECK(CCopperSliversCheck, CSliversCheck)
PX_ANALYSIS_CHECK(CMaskSliversCheck, CSliversCheck)
PX_ANALYSIS_CHECK(CDftTp2TpCheck, CDftCheck)
PX_ANALYSIS_CHECK(CDftTp2ExposedCopperCheck, CDftCheck)
PX_ANALYSIS_CHECK(CDftTp2RoutCheck, CDftCheck)
PX_ANALYSIS_CHECK(CDftTp2BorderCheck, CDftCheck)
PX_ANALYSIS_CHECK(CDftTp2ComponentCheck, CDftCheck)
PX_ANALYSIS_CHECK(CDftTp2SolderMaskCheck, CDftCheck)
PX_ANALYSIS_CHECK(CSliverCopperCheck, CDFFCheck)
PX_ANALYSIS_CHECK(CResistSliver, CDFFCheck)
PX_ANALYSIS_CHECK(CThermalIsolatedCheck, CDFFCheck)
PX_ANALYSIS_CHECK(CPinHoleCheck, CDFFCheck)
PX_ANALYSIS_CHECK(CSliverTopMaskCheck, CSliverMaskCheck)
PX_ANALYSIS_CHECK(CSliverBotMaskCheck, CSliverMaskCheck)
PX_ANALYSIS_CHECK(CSolderBridgeTopCheck, CSolderBridgeCheck)
PX_ANALYSIS_CHECK(CSolderBridgeBotCheck, CSolderBridgeCheck)
PX_ANALYSIS_CHECK(CEPAlignmentCheck, CEPCheck)
PX_ANALYSIS_CHECK(CEPTBarOverlapCheck, CEPCheck)
PX_ANALYSIS_CHECK(CEPTBarExtensionCheck, CEPCheck)
PX_ANALYSIS_CHECK(CEPTBarWidthCheck, CEPCheck)
PX_ANALYSIS_CHECK(CEPMinSizeCheck, CEPCheck)
PX_ANALYSIS_CHECK(CEPMaxSizeCheck, CEPCheck)
PX_ANALYSIS_CHECK(CEPToCopperCheck, CEPCheck)
PX_ANALYSIS_CHECK(CEPToDrillCheck, CEPCheck)
PX_ANALYSIS_CHECK(CNLCShortCheck, CNLCCheck)
PX_ANALYSIS_CHECK(CNLCOpenCheck, CNLCCheck)
PX_ANALYSIS_CHECK(CNLCNoCopperCheck, CNLCCheck)
PX_ANALYSIS_CHECK(CNLCNoExternalCheck, CNLCCheck)
PX_ANALYSIS_CHECK(CNLCPadSizesCheck, CNLCCheck)
#undef PX_ANALYSIS_CHECK

// A new check of the type with its defaults, or null (unknown or class-less types; retired types
// unless forced). The caller owns it.
CAnalysisCheck* CreateAnalysisCheck(int type, bool force);
// The same for the first row whose name equals the text exactly; null when none.
CAnalysisCheck* CreateAnalysisCheckByName(const char* name, bool force);
