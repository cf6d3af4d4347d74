// The advanced panel keywords: SETADVPANELPARAMETERS (its lines set the design's panel record
// at once), DEFINEADVPANELLAYERSET (a layer set built line by line, GO adds it to the panel),
// GENERATEVENTINGTHIEVING (the panel's layer sets generated again) and CREATEPANELFROMIDF (its
// lines fill the IDF settings, GO builds the panel; a failure ends the run).
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Units.h"
#include "io/idf/IdfPanel.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "model/UndoRecorder.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"

namespace advpanel {
namespace {

constexpr int kSetParametersBlock = 0xB07D;
constexpr int kLayerSetBlock = 0xB07E;
constexpr int kFromIdfBlock = 0xB006;
constexpr std::int64_t kMaxLayerNumber = 999;
// As long as a path the file dialogs give.
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxSetName = 255;

bool Stop(const std::string& text)
{
    MacroError(kMacroSyntax, text);
    return true;
}

bool Invalid(const char* block, const tagMACKEYWORD& k)
{
    return Stop(std::string(block) + ": Invalid '" + k.keyword + "' value");
}

// One length (inches) as database units.
std::optional<int> Length(std::string_view args)
{
    const std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    int db = 0;
    if (!v || v->size() != 1 || !ToDbUnitsChecked((*v)[0], false, kUnitInch, db))
        return std::nullopt;
    return db;
}

std::optional<bool> Switch(std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    if (!s.given)
        return std::nullopt;
    return s.truth;
}

std::optional<std::string> Text(std::string_view args, std::size_t longest)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    if (!s.given || !s.isText || s.text.empty() || s.text.size() > longest)
        return std::nullopt;
    return s.text;
}

// ---- SETADVPANELPARAMETERS: the design's panel record, made when it has none

CPanelData* PanelRecord()
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return nullptr;
    if (CPanelData* record = GetPanelData(*design))
        return record;
    return &SetPanelData(*design, std::make_unique<CPanelData>(design));
}

template <int Which>
bool PanelLength(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<int> v = Length(args);
    // A panel has a size.
    if (!v || ((Which == 0 || Which == 1) && *v <= 0))
        return Invalid("SETADVPANELPARAMETERS", k);
    CPanelData* record = PanelRecord();
    if (!record)
        return true;
    switch (Which) {
    case 0: record->sizeX = *v; break;
    case 1: record->sizeY = *v; break;
    case 2: record->borderOffset.x = *v; break;
    case 3: record->borderOffset.y = *v; break;
    case 4: record->toolingOffset.x = *v; break;
    default: record->toolingOffset.y = *v; break;
    }
    return true;
}

// PANELORIGIN: a code 0-4 (centre, lower left, lower right, upper left, upper right) or its name.
bool PanelOriginLine(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    int origin = -1;
    if (s.given && s.isText) {
        for (int code = kPanelCenter; code <= kPanelUpperRight; ++code)
            if (s.text == PanelOriginName(code))
                origin = code;
    } else if (s.given) {
        const std::int64_t n = RoundMacroValue(s.number);
        if (n >= kPanelCenter && n <= kPanelUpperRight)
            origin = static_cast<int>(n);
    }
    if (origin < 0)
        return Invalid("SETADVPANELPARAMETERS", k);
    if (CPanelData* record = PanelRecord())
        record->origin = origin;
    return true;
}

bool PanelCreateBorder(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<bool> v = Switch(args);
    if (!v)
        return Invalid("SETADVPANELPARAMETERS", k);
    if (CPanelData* record = PanelRecord())
        record->createBorder = *v;
    return true;
}

// ---- DEFINEADVPANELLAYERSET

bool LayerSetOpen(const tagMACKEYWORD&, std::string_view)
{
    MacroLayerSetBegin();
    return true;
}

// The set under definition; the opener always made one, a GO took it.
CPanelLyrSet* Defined(const tagMACKEYWORD& k)
{
    CPanelLyrSet* set = MacroLayerSetUnderDefinition();
    if (!set)
        Stop(std::string("DEFINEADVPANELLAYERSET: no layer set under definition for '") + k.keyword + "'");
    return set;
}

bool LayerSetName(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::string> name = Text(args, kMaxSetName);
    if (!name)
        return Invalid("DEFINEADVPANELLAYERSET", k);
    if (CPanelLyrSet* set = Defined(k))
        set->SetName(*name);
    return true;
}

// LAYER n[, ...] or LAYER $array: layers from 1 (array elements, text ones read as numbers).
bool LayerSetLayer(const tagMACKEYWORD& k, std::string_view args)
{
    std::vector<double> values;
    tagMACPARAMLIST list = MacroArgs(1, {kArgAnyGiven});
    const bool bare = [&] {
        std::string_view t = args;
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
            t.remove_prefix(1);
        return !t.empty() && t.front() == '$' && t.find(',') == std::string_view::npos;
    }();
    int first = -1;
    if (bare && ParseMacroArguments(list, args) == 1)
        first = list.params[0].variable;
    if (first >= 0 && MacroVariableAt(first).array) {
        const int count = MacroVariableAt(first).count;
        for (int i = 0; i < count; ++i) {
            const CMacroVariable& e = MacroVariableAt(first + i);
            if (e.type == kVarString) {
                const std::optional<std::vector<double>> n = ParseMacroNumbers(e.text);
                if (!n || n->size() != 1)
                    return Invalid("DEFINEADVPANELLAYERSET", k);
                values.push_back((*n)[0]);
            } else {
                values.push_back(e.type == kVarInteger ? static_cast<double>(e.integer) : e.real);
            }
        }
    } else {
        const std::optional<std::vector<double>> v = ParseMacroNumbers(args);
        if (!v || v->empty())
            return Invalid("DEFINEADVPANELLAYERSET", k);
        values = *v;
    }
    CLayerTable* design = GetLayerTable();
    std::vector<int> layers;
    for (double x : values) {
        const std::int64_t n = RoundMacroValue(x);
        if (!design || n < 1 || n > kMaxLayerNumber || !design->IsValidLayer(static_cast<int>(n - 1), true))
            return Stop("DEFINEADVPANELLAYERSET: Invalid layer " + std::to_string(n));
        layers.push_back(static_cast<int>(n - 1));
    }
    if (!Defined(k))
        return true;
    for (int layer : layers)
        MacroLayerSetAddLayer(*design, layer);
    return true;
}

bool LayerSetLayerType(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    CLayerTable* design = GetLayerTable();
    const std::int64_t type = v && v->size() == 1 ? RoundMacroValue((*v)[0]) : -1;
    if (!design || type < LT_TOP || type > LT_EXTERNAL_NET)
        return Invalid("DEFINEADVPANELLAYERSET", k);
    if (Defined(k))
        MacroLayerSetAddLayerType(*design, static_cast<int>(type));
    return true;
}

bool LayerSetRobberBar(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<int> v = Length(args);
    if (!v || *v < 0)
        return Invalid("DEFINEADVPANELLAYERSET", k);
    if (CPanelLyrSet* set = Defined(k)) {
        set->robberBar = true;
        set->rbWidth = *v;
    }
    return true;
}

bool LayerSetRobberBarEdge(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    const std::int64_t side = v && v->size() == 1 ? RoundMacroValue((*v)[0]) : 0;
    if (side < 1 || side > 4)
        return Invalid("DEFINEADVPANELLAYERSET", k);
    if (Defined(k))
        MacroLayerSetRobberBarEdge(static_cast<int>(side));
    return true;
}

using SetField = int32_t& (*)(CPanelLyrSet&);
int32_t& RbEdge(CPanelLyrSet& s) { return s.rbClearance; }
int32_t& RbData(CPanelLyrSet& s) { return s.rbClearances.data; }
int32_t& RbNc(CPanelLyrSet& s) { return s.rbClearances.nc; }
int32_t& RbVScore(CPanelLyrSet& s) { return s.rbClearances.vscore; }
int32_t& VtEdge(CPanelLyrSet& s) { return s.edgeClearance; }
int32_t& VtData(CPanelLyrSet& s) { return s.clearances.data; }
int32_t& VtNc(CPanelLyrSet& s) { return s.clearances.nc; }
int32_t& VtVScore(CPanelLyrSet& s) { return s.clearances.vscore; }

template <SetField Field>
bool LayerSetClearance(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<int> v = Length(args);
    if (!v || *v < 0)
        return Invalid("DEFINEADVPANELLAYERSET", k);
    if (CPanelLyrSet* set = Defined(k))
        Field(*set) = *v;
    return true;
}

bool LayerSetVentThieving(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::string> text = Text(args, kMaxPath);
    if (!text)
        return Invalid("DEFINEADVPANELLAYERSET", k);
    if (!Defined(k))
        return true;
    CLayerTable* design = GetLayerTable();
    if (!MacroLayerSetVentThieving(*text, design ? design->GetApertureList() : nullptr))
        return Stop("DEFINEADVPANELLAYERSET: Unable to load the venting/thieving pattern \"" + *text + "\"");
    return true;
}

// The clearance is kept as a distance inward from the panel outline: the macro's value negated.
bool LayerSetNegPlane(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<int> v = Length(args);
    if (!v || *v == INT32_MIN)
        return Invalid("DEFINEADVPANELLAYERSET", k);
    if (Defined(k))
        MacroLayerSetNegPlaneClearance(-*v);
    return true;
}

bool LayerSetGo(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    SetMacroStatus(design && MacroLayerSetDefineGo(*design) ? 1 : 0);
    return true;
}

bool GenerateVentingThievingBody(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    bool generated = false;
    if (design) {
        UndoRecorder().BeginUndoFrame();
        generated = GenerateVentingThieving(*design);
        UndoRecorder().EndUndoFrame("Generate Venting and Thieving");
    }
    SetMacroStatus(generated ? 1 : 0);
    return true;
}

// ---- CREATEPANELFROMIDF

bool IdfOpen(const tagMACKEYWORD&, std::string_view)
{
    ResetPanelFromIdfSettings();
    return true;
}

template <std::string tagPANELFROMIDF::*Field>
bool IdfFile(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::string> path = Text(args, kMaxPath);
    if (!path)
        return Invalid("CREATEPANELFROMIDF", k);
    PanelFromIdfSettings().*Field = *path;
    return true;
}

bool IdfDrillLayer(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    const std::int64_t n = v && v->size() == 1 ? RoundMacroValue((*v)[0]) : 0;
    if (n < 1 || n > kMaxLayerNumber)
        return Invalid("CREATEPANELFROMIDF", k);
    PanelFromIdfSettings().drillLayer = static_cast<int>(n - 1);
    return true;
}

// CLEARANCE sets both; the magnitude is taken.
template <bool Mask, bool Plane>
bool IdfClearance(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    int db = 0;
    if (!v || v->size() != 1 || !ToDbUnitsChecked(std::fabs((*v)[0]), false, kUnitInch, db))
        return Invalid("CREATEPANELFROMIDF", k);
    if (Mask)
        PanelFromIdfSettings().maskClearance = db;
    if (Plane)
        PanelFromIdfSettings().planeClearance = db;
    return true;
}

template <bool tagPANELFROMIDF::*Field>
bool IdfSwitch(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<bool> v = Switch(args);
    if (!v)
        return Invalid("CREATEPANELFROMIDF", k);
    PanelFromIdfSettings().*Field = *v;
    return true;
}

bool IdfGo(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    const bool built = design && CreatePanelFromIdf(*design, PanelFromIdfSettings());
    SetMacroStatus(built ? 1 : 0);
    return built;
}

}  // namespace
}  // namespace advpanel

void RegisterAdvPanelBodies()
{
    using namespace advpanel;
    AddBlockBody(kSetParametersBlock, "SIZEX", PanelLength<0>);
    AddBlockBody(kSetParametersBlock, "SIZEY", PanelLength<1>);
    AddBlockBody(kSetParametersBlock, "EDGEOFFSETX", PanelLength<2>);
    AddBlockBody(kSetParametersBlock, "EDGEOFFSETY", PanelLength<3>);
    AddBlockBody(kSetParametersBlock, "TOOLINGOFFSETX", PanelLength<4>);
    AddBlockBody(kSetParametersBlock, "TOOLINGOFFSETY", PanelLength<5>);
    AddBlockBody(kSetParametersBlock, "PANELORIGIN", PanelOriginLine);
    AddBlockBody(kSetParametersBlock, "CREATEBORDER", PanelCreateBorder);
    AddBlockCommand(kSetParametersBlock);

    AddMacroBody("DEFINEADVPANELLAYERSET", LayerSetOpen);
    AddBlockBody(kLayerSetBlock, "NAME", LayerSetName);
    AddBlockBody(kLayerSetBlock, "LAYER", LayerSetLayer);
    AddBlockBody(kLayerSetBlock, "LAYERTYPE", LayerSetLayerType);
    AddBlockBody(kLayerSetBlock, "ROBBERBAR", LayerSetRobberBar);
    AddBlockBody(kLayerSetBlock, "RBEDGE", LayerSetRobberBarEdge);
    AddBlockBody(kLayerSetBlock, "RBPANELEDGECLEARANCE", LayerSetClearance<RbEdge>);
    AddBlockBody(kLayerSetBlock, "RBPANELIMAGEDATACLEARANCE", LayerSetClearance<RbData>);
    AddBlockBody(kLayerSetBlock, "RBPANELNCDATACLEARANCE", LayerSetClearance<RbNc>);
    AddBlockBody(kLayerSetBlock, "RBPANELVSCORECLEARANCE", LayerSetClearance<RbVScore>);
    AddBlockBody(kLayerSetBlock, "VENTINGTHIEVING", LayerSetVentThieving);
    AddBlockBody(kLayerSetBlock, "VTPANELEDGECLEARANCE", LayerSetClearance<VtEdge>);
    AddBlockBody(kLayerSetBlock, "VTPANELIMAGEDATACLEARANCE", LayerSetClearance<VtData>);
    AddBlockBody(kLayerSetBlock, "VTPANELNCDATACLEARANCE", LayerSetClearance<VtNc>);
    AddBlockBody(kLayerSetBlock, "VTPANELVSCORECLEARANCE", LayerSetClearance<VtVScore>);
    AddBlockBody(kLayerSetBlock, "VTNEGATIVEPLANECLEARANCE", LayerSetNegPlane);
    AddBlockBody(kLayerSetBlock, "GO", LayerSetGo);
    AddBlockCommand(kLayerSetBlock);

    AddMacroBody("GENERATEVENTINGTHIEVING", GenerateVentingThievingBody);

    AddMacroBody("CREATEPANELFROMIDF", IdfOpen);
    AddBlockBody(kFromIdfBlock, "IDFFILE", IdfFile<&tagPANELFROMIDF::idfFile>);
    AddBlockBody(kFromIdfBlock, "BOARDFILE", IdfFile<&tagPANELFROMIDF::boardFile>);
    AddBlockBody(kFromIdfBlock, "DRILLLAYER", IdfDrillLayer);
    AddBlockBody(kFromIdfBlock, "CLEARANCE", IdfClearance<true, true>);
    AddBlockBody(kFromIdfBlock, "MASKCLEARANCE", IdfClearance<true, false>);
    AddBlockBody(kFromIdfBlock, "PLANECLEARANCE", IdfClearance<false, true>);
    AddBlockBody(kFromIdfBlock, "GENERATEVCUTS", IdfSwitch<&tagPANELFROMIDF::generateVCuts>);
    AddBlockBody(kFromIdfBlock, "DELETEREDUNDANTDRILLS", IdfSwitch<&tagPANELFROMIDF::deleteRedundantDrills>);
    AddBlockBody(kFromIdfBlock, "GO", IdfGo);
    AddBlockCommand(kFromIdfBlock);
}
