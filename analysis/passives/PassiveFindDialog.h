// The "Find Embedded Passives" dialog's behaviour: the fields as the settings and the passive
// layer give them, the check-box rules, the number fields written back when they are left, and
// OK's layer checks and its question before a conductive layer with valid passives changes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/passives/PassiveFind.h"

class CLayerTable;

class CEPFindDlgModel {
public:
    enum Field { kMaterialConstant, kConversionTolerance, kBuildTolerance };

    explicit CEPFindDlgModel(CLayerTable& design);

    // Reads the settings section "Find Embedded Passives" and fills the fields.
    void Open();
    // The check boxes; each runs the enabling rules. A disabled box does not change.
    void SetConvert(bool on);
    void SetIdentify(bool on);
    void SetClear(bool on);
    void SetBuild(bool on);
    // A number field left: a negative value (or no number) gives the text it had before back, any
    // other is written back (a length for the tolerances, a plain number for the constant).
    void LeaveField(Field field);
    // OK: false (the dialog stays open) after a layer warning or a Cancel of the question; else
    // the settings section is written and Settings() holds the run's values.
    bool Accept();

    // "Passive Sub" and "Passive Add" layers, and copper layers with items, as (number, label).
    std::vector<std::pair<int, std::string>> PassiveLayerChoices() const;
    std::vector<std::pair<int, std::string>> CopperLayerChoices() const;
    CLayerTable& Table() { return m_design; }
    const CEPFindSettings& Settings() const { return m_settings; }

    // The fields as the window shows them.
    std::string passiveLayer;  // layer numbers (index + 1)
    std::string conductiveLayer;
    std::string materialConstant;
    std::string conversionTolerance;
    std::string buildTolerance;
    bool byLayer = true;  // "Layer"; false "Window"
    bool convert = true;
    bool identify = true;
    bool clear = true;
    bool build = true;
    // Enabled states.
    bool identifyEnabled = true;
    bool clearEnabled = true;
    bool conversionToleranceEnabled = true;
    bool buildToleranceEnabled = true;

private:
    void ApplyRules();
    std::string& FieldText(Field field);
    CLayer* PassiveAt(const std::string& number) const;
    CLayer* CopperAt(const std::string& number) const;

    CLayerTable& m_design;
    CEPFindSettings m_settings;
    std::string m_before[3];  // each number field's text as last accepted
};
