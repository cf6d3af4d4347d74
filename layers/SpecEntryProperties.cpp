/*
 * Lets a requirement property be edited as a set of texts, one per field. The constructor turns
 * names, numbers and units into text, the installed window works on those texts, and Ok parses
 * them back into the property and saves the window's placement. SavedPlacement reads that
 * placement again for a later window. Until Ok runs, the code here leaves the property untouched.
 */
#include "layers/SpecEntryProperties.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "appsvc/Units.h"
#include "core/Port.h"
#include "platform/Settings.h"

using namespace pxdb;

namespace {

constexpr const char* kSpecPropsSection = "Settings";
constexpr const char* kSpecPropsPlace = "SpecEntryPropertyDialogPos";
// A kept placement beyond this is not one a screen gives.
constexpr long long kMaxSpecPropsPlace = 1000000;

// Indexed by field number, so the order must follow the field constants.
const char* const kLabels[CSpecEntryProperties::kFieldCount] = {
    "Name", "Text",      "Value",    "Units",     "Tol Plus",           "Tol Minus",
    "Tol Percent", "Ref Text", "Ref Value", "Ref Units", "Layer Or Group Ref", "Comment"};

std::string IdText(STRID id)
{
    const char* t = id ? StringPtr(id) : nullptr;
    return t ? t : "";
}

std::string NumberText(double v)
{
    // An unset number shows as empty text, which NumberOf turns back into unset; a real 0 shows as
    // "0".
    if (!IsReqSetSet(v))
        return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Empty: not set; else the number the text starts with (0 when none).
double NumberOf(const std::string& text) { return text.empty() ? kReqSetUnset : std::atof(text.c_str()); }

// Empty text becomes id 0, which IdText shows as empty again.
STRID Interned(const std::string& text) { return text.empty() ? 0 : StringId(text); }

class CNullSpecPropertiesWindow final : public ISpecPropertiesWindow {
public:
    // With no window installed an edit ends as not accepted.
    bool ShowSpecProperties(CSpecEntryProperties&) override { return false; }
};

constinit TPort<ISpecPropertiesWindow, CNullSpecPropertiesWindow> specPropertiesPort;

}  // namespace

const char* CSpecEntryProperties::Label(int field) { return field >= 0 && field < kFieldCount ? kLabels[field] : ""; }

bool CSpecEntryProperties::Widens(int field)
{
    return field == kText || field == kRefText || field == kLayerOrGroupRef || field == kComment;
}

std::vector<std::string> CSpecEntryProperties::UnitChoices()
{
    std::vector<std::string> names;
    // Codes start at 1, so the entry at index 0 is the name of code 1.
    for (int code = 1; code <= 19; ++code)
        names.push_back(UnitName(code));
    return names;
}

CSpecEntryProperties::CSpecEntryProperties(CReqSetProperty& property) : m_property(property)
{
    Text(kName) = IdText(property.name);
    Text(kText) = IdText(property.text);
    Text(kValue) = NumberText(property.value);
    Text(kUnits) = UnitName(property.unit);
    Text(kTolPlus) = NumberText(property.tolPlus);
    Text(kTolMinus) = NumberText(property.tolMinus);
    Text(kTolPercent) = property.tolPercent ? "true" : "false";
    Text(kRefText) = IdText(property.refText);
    Text(kRefValue) = NumberText(property.refValue);
    Text(kRefUnits) = UnitName(property.refUnit);
    Text(kLayerOrGroupRef) = IdText(property.layerOrGroupRef);
    Text(kComment) = IdText(property.comment);
}

// Expects four numbers separated by spaces, such as "10 20 300 400". The outputs are written only
// after all of them pass, so on false the caller's values stay as they were.
bool CSpecEntryProperties::SavedPlacement(int& left, int& top, int& width, int& height)
{
    const std::string place = AppSettings().GetString(kSpecPropsSection, kSpecPropsPlace);
    long long v[4] = {};
    std::size_t at = 0;
    for (long long& n : v) {
        const std::size_t start = place.find_first_not_of(' ', at);
        if (start == std::string::npos)
            return false;
        const std::size_t end = place.find(' ', start);
        // The limit is checked on the long long, so the casts to int below cannot overflow. Left
        // and top may be negative.
        if (!ParseInteger(place.substr(start, end == std::string::npos ? std::string::npos : end - start), n) ||
            n < -kMaxSpecPropsPlace || n > kMaxSpecPropsPlace)
            return false;
        // After the last number the search starts at the end of the text, finds nothing and
        // returns false if more numbers are still due.
        at = end == std::string::npos ? place.size() : end;
    }
    if (v[2] <= 0 || v[3] <= 0)
        return false;
    left = static_cast<int>(v[0]);
    top = static_cast<int>(v[1]);
    width = static_cast<int>(v[2]);
    height = static_cast<int>(v[3]);
    return true;
}

void CSpecEntryProperties::Ok(int left, int top, int width, int height)
{
    CReqSetProperty& p = m_property;
    p.value = NumberOf(Text(kValue));
    p.text = Interned(Text(kText));
    p.unit = ParseUnit(Text(kUnits));
    p.refValue = NumberOf(Text(kRefValue));
    p.refText = Interned(Text(kRefText));
    p.refUnit = ParseUnit(Text(kRefUnits));
    p.tolPlus = NumberOf(Text(kTolPlus));
    p.tolMinus = NumberOf(Text(kTolMinus));
    // An emptied percent text keeps the flag; any text but "true" exactly clears it.
    if (!Text(kTolPercent).empty())
        p.tolPercent = Text(kTolPercent) == "true";
    p.layerOrGroupRef = Interned(Text(kLayerOrGroupRef));
    p.comment = Interned(Text(kComment));
    p.name = Interned(Text(kName));
    char place[64];
    // Order and spacing must match what SavedPlacement reads. Four ints of at most 11 characters,
    // three spaces and the terminator need 48 of the 64 bytes.
    std::snprintf(place, sizeof place, "%d %d %d %d", left, top, width, height);
    AppSettings().PutString(kSpecPropsSection, kSpecPropsPlace, place);
}

ISpecPropertiesWindow::~ISpecPropertiesWindow() = default;

void SetSpecPropertiesWindow(ISpecPropertiesWindow* window) { specPropertiesPort.Install(window); }

// The texts live only for this call, so the window must finish with the dialog before it returns.
// Its answer is passed on unchanged.
bool EditSpecProperty(CReqSetProperty& property)
{
    CSpecEntryProperties dialog(property);
    return specPropertiesPort.Get().ShowSpecProperties(dialog);
}
