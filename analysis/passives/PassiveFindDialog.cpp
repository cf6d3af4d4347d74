/*
 * Fills the dialog's fields from the stored settings and the chosen passive layer, keeps check
 * boxes and number texts consistent while the user edits, and turns them into a run's settings on
 * OK. Open has to come first: it loads the fields and the m_before texts that LeaveField and
 * Accept fall back on. The four check-box setters all end in ApplyRules. Layers travel as text
 * holding index + 1, with "0" for none, and are looked up in the table again when needed. Accept
 * writes the profile and m_settings only after both layers and the user's answer have passed.
 */
#include "analysis/passives/PassiveFindDialog.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/passives/PassiveEdits.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kSection = "Find Embedded Passives";

// Index 4 gives "5"; a negative index gives "0", which LayerNumbered turns into no layer.
std::string Number(int index) { return index >= 0 ? std::to_string(index + 1) : std::string("0"); }

// Rounds to three decimals, so 12.34567 becomes "12.346", and that rounded text is what Accept
// later parses.
std::string Constant(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3lf", value);
    return text;
}

bool Metric() { return GetDesignEnv().ViewMetric != 0; }

// A length text in database units; false for no number or a length past the 32-bit range.
bool LengthOf(const std::string& text, int& db)
{
    double value = 0;
    return ParseNumber(text, value) && ToDbUnitsChecked(value, Metric(), GetDesignEnv().Units, db);
}

// Null for text that is no integer and for a number outside 1 to the layer count: with 8 layers
// "8" gives index 7 and "9" gives null.
CLayer* LayerNumbered(const CLayerTable& design, const std::string& text)
{
    long long number = 0;
    // The range is checked in 64 bits before the cast, so a huge number cannot wrap round into a
    // valid index.
    if (!ParseInteger(text, number) || number < 1 || number > design.GetCount())
        return nullptr;
    return design.GetLayer(static_cast<int>(number - 1));
}

}  // namespace

CEPFindDlgModel::CEPFindDlgModel(CLayerTable& design) : m_design(design) {}

// A number that names no layer and a layer of another type both give null, so Open can test a
// stored number with it and Accept can refuse a typed one.
CLayer* CEPFindDlgModel::PassiveAt(const std::string& number) const
{
    CLayer* layer = LayerNumbered(m_design, number);
    return layer && IsPassiveType(layer->Type) ? layer : nullptr;
}

CLayer* CEPFindDlgModel::CopperAt(const std::string& number) const
{
    CLayer* layer = LayerNumbered(m_design, number);
    return layer && layer->IsCopperLayer() ? layer : nullptr;
}

void CEPFindDlgModel::Open()
{
    const int count = m_design.GetCount();
    passiveLayer = std::to_string(ProfileGetInt(kSection, "EP Layer", 0));
    // The stored number may name no passive layer in this design. Then the first passive layer is
    // taken, and "0" stays when there is none.
    if (!PassiveAt(passiveLayer)) {
        passiveLayer = "0";
        for (int n = 0; n < count; ++n)
            if (const CLayer* l = m_design.GetLayer(n); l && IsPassiveType(l->Type)) {
                passiveLayer = Number(n);
                break;
            }
    }
    const std::string storedConstant = ProfileGetString(kSection, "Material Constant", "10.0");
    CLayer* passive = PassiveAt(passiveLayer);
    // The conductive layer is not read from the settings section: it follows from the link of the
    // passive layer, so that layer has to be settled first.
    conductiveLayer = "0";
    materialConstant = storedConstant;
    if (passive) {
        if (CLayer* copper = PassiveConductiveLayer(passive))
            conductiveLayer = Number(m_design.LayerNumberFromId(copper->ID));
        // A nonzero constant on the layer itself wins over the stored one.
        if (passive->HasPassiveInfo() && passive->GetPassiveInfo()->EPMatConst != 0)
            materialConstant = Constant(passive->GetPassiveInfo()->EPMatConst);
    }
    if (!CopperAt(conductiveLayer)) {
        for (int n = 0; n < count; ++n)
            if (const CLayer* l = m_design.GetLayer(n); l && l->IsCopperLayer()) {
                conductiveLayer = Number(n);
                break;
            }
    }
    convert = ProfileGetInt(kSection, "Convert", 1) != 0;
    identify = ProfileGetInt(kSection, "Identify", 1) != 0;
    clear = ProfileGetInt(kSection, "Clear", 1) != 0;
    build = ProfileGetInt(kSection, "Build", 1) != 0;
    byLayer = ProfileGetInt(kSection, "Select Layer", 1) != 0;
    // Tolerances are stored as database units and formatted here, so a stored value keeps its
    // length when the view's unit changes.
    conversionTolerance = FormatCoord(ProfileGetInt(kSection, "Conversion Tolerance", 0));
    buildTolerance = FormatCoord(ProfileGetInt(kSection, "Build Tolerance", 0));
    // These texts are what LeaveField puts back, so they are taken once the fields hold their
    // final values.
    m_before[kMaterialConstant] = materialConstant;
    m_before[kConversionTolerance] = conversionTolerance;
    m_before[kBuildTolerance] = buildTolerance;
    // Stored flags can contradict the rules: Convert 1, Build 1 and Identify 0 opens with Identify
    // ticked and disabled.
    ApplyRules();
}

void CEPFindDlgModel::ApplyRules()
{
    conversionToleranceEnabled = convert;
    buildToleranceEnabled = build;
    // Convert together with Build forces Identify on. Releasing one of them enables the box again
    // but leaves it ticked.
    if (convert && build) {
        identify = true;
        identifyEnabled = false;
    } else {
        identifyEnabled = true;
    }
    clearEnabled = identify;
    // Clear cannot stay on without Identify. Ticking Identify again enables Clear but does not
    // tick it.
    if (!identify)
        clear = false;
}

void CEPFindDlgModel::SetConvert(bool on)
{
    convert = on;
    ApplyRules();
}

void CEPFindDlgModel::SetIdentify(bool on)
{
    if (identifyEnabled)
        identify = on;
    ApplyRules();
}

void CEPFindDlgModel::SetClear(bool on)
{
    if (clearEnabled)
        clear = on;
    ApplyRules();
}

void CEPFindDlgModel::SetBuild(bool on)
{
    build = on;
    ApplyRules();
}

// Returns a reference so that LeaveField rewrites the shown text in place.
std::string& CEPFindDlgModel::FieldText(Field field)
{
    return field == kMaterialConstant ? materialConstant
           : field == kConversionTolerance ? conversionTolerance
                                           : buildTolerance;
}

void CEPFindDlgModel::LeaveField(Field field)
{
    std::string& text = FieldText(field);
    std::string& before = m_before[field];
    if (field == kMaterialConstant) {
        // Ohms per square: a plain number, never a length.
        double value = 0;
        if (!ParseNumber(text, value) || value < 0) {
            text = before;
            return;
        }
        text = Constant(value);
    } else {
        int db = 0;
        if (!LengthOf(text, db) || db < 0) {
            text = before;
            return;
        }
        text = FormatCoord(db);
    }
    // The normalised text becomes the new fallback: a constant of "5" turns into "5.000", and a
    // later "abc" brings "5.000" back.
    before = text;
}

bool CEPFindDlgModel::Accept()
{
    CLayer* passive = PassiveAt(passiveLayer);
    if (!passive) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Source layer not valid.");
        return false;
    }
    CLayer* copper = CopperAt(conductiveLayer);
    if (!copper) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Conductive layer not valid.");
        return false;
    }
    // An EPCondLyr of 0 names no layer, so nothing is asked. The question comes before the first
    // write, so Cancel leaves the profile and m_settings as they were.
    const uint32_t named = passive->HasPassiveInfo() ? passive->GetPassiveInfo()->EPCondLyr : 0;
    if (named != 0 && named != copper->ID && HasValidPassives(*passive) &&
        ShowMessage(MsgOkCancel | MsgIconWarning, "Find Embedded Passives",
                    "The conductive layer is being changed, existing embedded passives will be removed!") != IdOk)
        return false;
    // The fields are parsed again here, as their texts may not have gone through LeaveField. An
    // unusable constant gives way to the last accepted one, an unusable or negative tolerance to
    // 0.
    double constant = 0;
    if (!ParseNumber(materialConstant, constant) || constant < 0)
        ParseNumber(m_before[kMaterialConstant], constant);
    int convertTol = 0, buildTol = 0;
    if (!LengthOf(conversionTolerance, convertTol) || convertTol < 0)
        convertTol = 0;
    if (!LengthOf(buildTolerance, buildTol) || buildTol < 0)
        buildTol = 0;
    // The profile keeps the number and m_settings the index: a passive layer at index 4 is stored
    // as 5 and run as 4.
    const int passiveIndex = m_design.LayerNumberFromId(passive->ID);
    ProfilePutInt(kSection, "EP Layer", passiveIndex + 1);
    ProfilePutString(kSection, "Material Constant", std::string_view(materialConstant));
    ProfilePutInt(kSection, "Convert", convert ? 1 : 0);
    ProfilePutInt(kSection, "Conversion Tolerance", convertTol);
    ProfilePutInt(kSection, "Identify", identify ? 1 : 0);
    ProfilePutInt(kSection, "Clear", clear ? 1 : 0);
    ProfilePutInt(kSection, "Build", build ? 1 : 0);
    ProfilePutInt(kSection, "Build Tolerance", buildTol);
    ProfilePutInt(kSection, "Select Layer", byLayer ? 1 : 0);
    m_settings.passiveLayer = passiveIndex;
    m_settings.conductiveLayer = m_design.LayerNumberFromId(copper->ID);
    m_settings.convert = convert;
    m_settings.identify = identify;
    m_settings.clear = clear;
    m_settings.build = build;
    m_settings.byWindow = !byLayer;
    m_settings.materialConstant = constant;
    m_settings.conversionTolerance = convertTol;
    m_settings.buildTolerance = buildTol;
    return true;
}

// Lists index + 1, the same numbering the layer fields use, so a choice can be put into
// passiveLayer as it is.
std::vector<std::pair<int, std::string>> CEPFindDlgModel::PassiveLayerChoices() const
{
    std::vector<std::pair<int, std::string>> out;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (const CLayer* l = m_design.GetLayer(n); l && IsPassiveType(l->Type))
            out.emplace_back(n + 1, l->GetLabel());
    return out;
}

std::vector<std::pair<int, std::string>> CEPFindDlgModel::CopperLayerChoices() const
{
    std::vector<std::pair<int, std::string>> out;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (const CLayer* l = m_design.GetLayer(n); l && l->IsCopperLayer() && !l->IsEmpty(true))
            out.emplace_back(n + 1, l->GetLabel());
    return out;
}
