// The panel and mill edits a macro runs through the program's commands: VCUT (its lines set the
// design's V-cut properties, its GO adds V-cuts between the points on the active V-Score layer),
// ADDPANELFIDUCIAL (a fiducial at each point), ADDBREAKTAB (NAME picks the break-tab definition,
// GO places tabs on the mill paths at the points) and DELETEBREAKTAB (GO deletes the tabs the
// block's selection finds at its points).
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace paneledit {
namespace {

constexpr int kVCutBlock = 0xB008;
constexpr int kDeleteBreakTabBlock = 0xB078;
constexpr int kAddBreakTabBlock = 0xB079;
constexpr int kCmdAddVCut = 1371;
constexpr int kCmdAddFiducial = 2592;
constexpr int kCmdAddBreakTab = 2524;
constexpr int kCmdDeleteBreakTab = 2530;
// As long as a name the tab files read back.
constexpr size_t kMaxTabName = 200;

tagVCUT_PROPERTIES& VCut() { return GetDesignEnv().VCut; }

// The line's error; outside a run it does not stop, and the properties stay as they were.
bool Invalid(const char* block, std::string_view key)
{
    MacroError(kMacroSyntax, std::string(block) + ": Invalid '" + std::string(key) + "' value");
    return true;
}

// A value and its optional plus and minus tolerances; none when a value is missing or not finite.
std::optional<std::vector<double>> ValueAndTolerances(std::string_view args)
{
    std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    if (!v || v->empty() || v->size() > 3)
        return std::nullopt;
    return v;
}

std::optional<int> Length(double inches)
{
    int db = 0;
    if (!ToDbUnitsChecked(inches, false, kUnitInch, db))
        return std::nullopt;
    return db;
}

// ANGLE degrees[, plus, minus]: the angle kept in thousandths of a degree, cut toward zero; the
// tolerances as their magnitudes in degrees.
bool Angle(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::vector<double>> v = ValueAndTolerances(args);
    if (!v || std::fabs((*v)[0]) > 360)
        return Invalid("VCUT", k.keyword);
    tagVCUT_PROPERTIES& c = VCut();
    c.Angle = static_cast<int>(std::trunc((*v)[0] * 1000.0));
    if (v->size() > 1)
        c.AnglePlus = std::fabs((*v)[1]);
    if (v->size() > 2)
        c.AngleMinus = std::fabs((*v)[2]);
    return true;
}

// WEB thickness[, plus, minus] (inches): the thickness and the tolerances' magnitudes.
bool Web(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::vector<double>> v = ValueAndTolerances(args);
    std::optional<int> db[3];
    for (size_t i = 0; v && i < v->size(); ++i)
        db[i] = Length(std::fabs((*v)[i]));
    if (!v || (*v)[0] < 0 || !db[0] || (v->size() > 1 && !db[1]) || (v->size() > 2 && !db[2]))
        return Invalid("VCUT", k.keyword);
    tagVCUT_PROPERTIES& c = VCut();
    c.Web = *db[0];
    if (db[1])
        c.WebPlus = *db[1];
    if (db[2])
        c.WebMinus = *db[2];
    return true;
}

// OFFSET distance[, plus, minus] (inches), signs kept.
bool Offset(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::vector<double>> v = ValueAndTolerances(args);
    std::optional<int> db[3];
    for (size_t i = 0; v && i < v->size(); ++i)
        db[i] = Length((*v)[i]);
    if (!v || !db[0] || (v->size() > 1 && !db[1]) || (v->size() > 2 && !db[2]))
        return Invalid("VCUT", k.keyword);
    tagVCUT_PROPERTIES& c = VCut();
    c.Offset = *db[0];
    if (db[1])
        c.OffsetPlus = *db[1];
    if (db[2])
        c.OffsetMinus = *db[2];
    return true;
}

template <int Command, bool GroupCheck>
bool Run(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(Command, args, GroupCheck);
    return true;
}

// NAME "<definition>": the break-tab definition the tabs take; a name the design has no
// definition of stops the macro.
bool TabName(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    CLayerTable* design = GetLayerTable();
    if (!s.given || !s.isText || s.text.empty() || s.text.size() > kMaxTabName)
        return Invalid("ADDBREAKTAB", k.keyword);
    const STRID id = StringId(s.text);
    if (!design || !design->FindMillTab(id)) {
        MacroError(kMacroSyntax, "ADDBREAKTAB: no break tab definition named \"" + s.text + "\"");
        return true;
    }
    GetDesignEnv().CurrentMillTab = static_cast<std::int64_t>(id);
    return true;
}

}  // namespace
}  // namespace paneledit

void RegisterPanelEditBodies()
{
    AddBlockBody(paneledit::kVCutBlock, "ANGLE", paneledit::Angle);
    AddBlockBody(paneledit::kVCutBlock, "WEB", paneledit::Web);
    AddBlockBody(paneledit::kVCutBlock, "OFFSET", paneledit::Offset);
    AddBlockBody(paneledit::kVCutBlock, "GO", paneledit::Run<paneledit::kCmdAddVCut, false>);
    AddMacroBody("ADDPANELFIDUCIAL", paneledit::Run<paneledit::kCmdAddFiducial, false>);
    AddBlockBody(paneledit::kAddBreakTabBlock, "NAME", paneledit::TabName);
    AddBlockBody(paneledit::kAddBreakTabBlock, "GO", paneledit::Run<paneledit::kCmdAddBreakTab, true>);
    AddBlockCommand(paneledit::kAddBreakTabBlock);
    AddBlockBody(paneledit::kDeleteBreakTabBlock, "GO", paneledit::Run<paneledit::kCmdDeleteBreakTab, true>);
    AddBlockCommand(paneledit::kDeleteBreakTabBlock);
}
