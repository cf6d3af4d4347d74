#include "netlist/extract/NetlistDialogs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "appsvc/CommandSettings.h"
#include "appsvc/Messages.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "netlist/aot/AotExport.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/Paths.h"

namespace {

// ShowGeneration and ShowSave answer true without touching the model, while ShowAotExport runs the
// model's Ok itself, because that dialog's checks belong to its closing.
class CDefaultNetlistDialogs final : public INetlistDialogs {
public:
    bool ShowGeneration(CNetlistGenerationModel&) override { return true; }
    bool ShowSave(CNetlistSaveModel&) override { return true; }
    bool ShowNetTypes(CNetTypesModel&) override { return false; }
    bool ShowAotExport(CAotExportModel& model) override { return model.Ok(); }
    void RefreshDataTree() override {}
};

// Constant initialization makes the port usable from other static initializers, whatever order
// they run in.
constinit TPort<INetlistDialogs, CDefaultNetlistDialogs> netlistDialogsPort;

// A set counts only while it is valid, and a table without a set list has none of any kind.
bool AnySetOfKind(const CLayerTable& table, int kind)
{
    const CLayerSetList* sets = table.GetLayerSets();
    for (int i = 0; sets && i < sets->GetCount(); ++i)
        if (sets->GetAt(i)->kind == kind && sets->GetAt(i)->IsValid())
            return true;
    return false;
}

// Whether a layer is the drill layer of a blind/buried via set in use.
bool IsBlindBuriedDrill(const CLayerTable& table, int n)
{
    const CLayerSetList* sets = table.GetLayerSets();
    for (int i = 0; sets && i < sets->GetCount(); ++i) {
        // The cast gives null for sets of other kinds, which are passed over.
        const auto* d = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
        if (d && d->IsValid() && d->drillLayer == n)
            return true;
    }
    return false;
}

}  // namespace

INetlistDialogs::~INetlistDialogs() = default;

INetlistDialogs& NetlistDialogs() { return netlistDialogsPort.Get(); }

void SetNetlistDialogs(INetlistDialogs* dialogs) { netlistDialogsPort.Install(dialogs); }

CNetlistGenerationModel::CNetlistGenerationModel(CLayerTable& table)
    : m_table(table), m_work(GetDesignEnv().Netlists[0])
{
    // MCM sets rule out a through-hole drill layer. With drill sets, the search skips layers that
    // already serve a blind or buried span. In either remaining case a stored layer that is still
    // an NC layer is kept, and the first suitable one is taken otherwise.
    if (AnySetOfKind(table, LSK_MCM)) {
        m_work.DrillLayer = -1;
        drillLayerEnabled = blindBuriedEnabled = false;
    } else if (AnySetOfKind(table, LSK_DRILL)) {
        mcmEnabled = false;
        if (!IsNcLayer(m_work.DrillLayer)) {
            m_work.DrillLayer = -1;
            for (int n = 0; n < table.GetCount(); ++n)
                if (IsNcLayer(n) && !IsBlindBuriedDrill(table, n)) {
                    m_work.DrillLayer = n;
                    break;
                }
        }
    } else if (!IsNcLayer(m_work.DrillLayer)) {
        m_work.DrillLayer = -1;
        for (int n = 0; n < table.GetCount(); ++n)
            if (IsNcLayer(n)) {
                m_work.DrillLayer = n;
                break;
            }
    }
    technology = "Technology: " + GetTechnologyName(table);
    singlePointNets = (m_work.Flags & kNetOptSinglePointNets) != 0;
    ignoreSelectGroup = (m_work.Flags & kNetOptIgnoreSelectGroup) != 0;
    preserveNames = (m_work.Flags & kNetOptPreserveNames) != 0;
    preserveNamesLocked = HasLegalNetShorts();
    preserveTypes = (m_work.Flags & kNetOptPreserveTypes) != 0;
    drillLayerText = IsNcLayer(m_work.DrillLayer) ? std::to_string(m_work.DrillLayer + 1) : "None";
}

bool CNetlistGenerationModel::IsNcLayer(int n) const
{
    return m_table.IsValidLayer(n, false) && m_table.GetLayer(n)->IsNCLayer();
}

// Text such as "3x" or an empty field fails the full-length parse and gives "None". With "3" the
// search starts at index 2; if that is no NC layer but index 4 is, the answer is "5".
std::string CNetlistGenerationModel::CheckDrillLayerText(const std::string& text) const
{
    int number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size())
        return "None";
    for (int n = std::max(number - 1, 0); n < m_table.GetCount(); ++n)
        if (IsNcLayer(n))
            return std::to_string(n + 1);
    return "None";
}

std::string CNetlistGenerationModel::DrillLayerChoice(int layerNumber) const
{
    return IsNcLayer(layerNumber) ? std::to_string(layerNumber + 1) : "None";
}

void CNetlistGenerationModel::Ok()
{
    // Changes one bit and keeps the others, since the same word also holds the save dialog's
    // options and the 32-bit label choice.
    auto set = [&](bool on, uint32_t bit) { m_work.Flags = on ? (m_work.Flags | bit) : (m_work.Flags & ~bit); };
    set(singlePointNets, kNetOptSinglePointNets);
    set(ignoreSelectGroup, kNetOptIgnoreSelectGroup);
    set(preserveNames || preserveNamesLocked, kNetOptPreserveNames);
    set(preserveTypes, kNetOptPreserveTypes);
    // The text is checked again here, so a number that names no NC layer moves on to the next one.
    // The result is "None" or a plain number, which std::stoi can read.
    const std::string checked = CheckDrillLayerText(drillLayerText);
    m_work.DrillLayer = checked == "None" ? -1 : std::stoi(checked) - 1;
    GetDesignEnv().Netlists[0] = m_work;
    SaveNetlistFlags(m_work.Flags);
}

CNetlistSaveModel::CNetlistSaveModel() : m_work(GetDesignEnv().Netlists[0])
{
    if (m_work.IntDigits == 0 || m_work.DecDigits == 0) {
        // Only the file's own choices go back to their defaults: the generation options stay.
        m_work.IntDigits = 2;
        m_work.DecDigits = 3;
        m_work.Metric = 0;
        m_work.Flags &= ~(kNetOptSaveSequential | kNetOptSaveUserData);
    }
    fileName = m_work.OutFile;
    format = std::to_string(m_work.IntDigits) + "." + std::to_string(m_work.DecDigits);
    metric = m_work.Metric != 0;
    renumber = (m_work.Flags & kNetOptSaveSequential) != 0;
    userData = (m_work.Flags & kNetOptSaveUserData) != 0;
}

namespace {

// Splits at the first dot and wants one whole number from 0 to 9 on each side. "2.3" gives 2 and
// 3; "2.", "1.2.3" and "0.0" are refused.
bool ParseDigits(const std::string& text, int16_t& m, int16_t& n)
{
    const size_t dot = text.find('.');
    if (dot == std::string::npos)
        return false;
    auto one = [](std::string_view s, int16_t& v) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size() && v >= 0 && v <= 9;
    };
    return one(std::string_view(text).substr(0, dot), m) && one(std::string_view(text).substr(dot + 1), n) && m + n > 0;
}

}  // namespace

// The digit counts parsed here are thrown away; Ok parses them again into the settings.
std::string CNetlistSaveModel::Validate() const
{
    int16_t m = 0, n = 0;
    if (!ParseDigits(format, m, n))
        return "The m.n format needs two digit counts such as 2.3.";
    if (fileName.empty())
        return "Enter a file name.";
    if (fileName.size() > 260)
        return "The file name is longer than 260 characters.";
    return {};
}

// Nothing is stored until the checks and the replace question have passed, so a false return
// leaves the environment's record unchanged. A running macro is not asked and keeps the name
// given.
bool CNetlistSaveModel::Ok()
{
    if (!Validate().empty())
        return false;
    std::string path = fileName;
    if (FileExists(path) && !GetDesignEnv().MacroRunning) {
        // Replace, or choose another name (Save As); a cancel keeps the dialog open.
        const std::optional<std::string> chosen = ConfirmReplaceFile(path, "Report Files", "rep");
        if (!chosen)
            return false;
        path = *chosen;
    }
    // The result needs no test, because Validate has already accepted the same text.
    ParseDigits(format, m_work.IntDigits, m_work.DecDigits);
    m_work.OutFile = path;
    m_work.Metric = metric ? 1 : 0;
    m_work.Flags = renumber ? (m_work.Flags | kNetOptSaveSequential) : (m_work.Flags & ~kNetOptSaveSequential);
    m_work.Flags = userData ? (m_work.Flags | kNetOptSaveUserData) : (m_work.Flags & ~kNetOptSaveUserData);
    GetDesignEnv().Netlists[0] = m_work;
    // The renumber choice is also kept in the environment's general flags, so both places must
    // change together.
    std::uint32_t& flags = GetEnvironment().Flags;
    flags = renumber ? (flags | kFlagNetlistBit) : (flags & ~kFlagNetlistBit);
    return true;
}
