// The check keywords beside DRC: the clearance check around a point or window, layer compare and
// design compare (whose nested layer-compare blocks build its list), the SMD-to-thru-hole spacing
// check, part association, the netlist status, deleting the analysis errors and loading a DRC rule
// file.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/LayerCompare.h"
#include "analysis/dff/DffChecks.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "appsvc/LogList.h"
#include "assembly/parts/PartAssociation.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerCompareEntries.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "macro/MacroState.h"
#include "netlist/NetlistCheck.h"
#include "panel/tooling/ToolingSets.h"

namespace analysischecks {
namespace {

constexpr int kClearanceBlock = 0xB081;
constexpr int kLayerCompareBlock = 0xB03A;
constexpr int kDesignCompareBlock = 0xB03B;
constexpr size_t kPathMax = 260;
constexpr int kMaxLayerNumber = 999;

// The clearance check's record: the layers (0-based, in the order given) and the clearance.
struct tagMACCLEARANCE {
    std::vector<int> layers;
    int clearance = 0;
};

tagMACCLEARANCE& Clearance()
{
    static CSessionValue<tagMACCLEARANCE> record(SessionTier::Commands, "macro.clearanceCheck");
    return *record;
}

// The design-compare list and the file it compares with.
struct tagMACDESIGNCOMPARE {
    CLayerComparisonEntries entries;
    std::string file;
};

tagMACDESIGNCOMPARE& DesignCompare()
{
    static CSessionValue<tagMACDESIGNCOMPARE> record(SessionTier::Commands, "macro.designCompare");
    return *record;
}

// A length in database units; a value beyond the design's range stops the macro.
int Length(double inches)
{
    int db = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroDataError, "Value out of range");
    return db;
}

// Every value of the line (up to 24), as given: numbers and texts alike.
int AnyValues(tagMACPARAMLIST& list, std::string_view args)
{
    list = MacroArgs(25, {kArgAnyGiven});
    for (auto& p : list.params)
        p.kind = kArgAnyGiven;
    return ParseMacroArguments(list, args);
}

bool IsText(const tagMACPARAM& p) { return (p.kind & 7) == kVarString || p.kind == kArgQuoted; }

void AddClearanceLayer(int layer)
{
    std::vector<int>& layers = Clearance().layers;
    if (std::find(layers.begin(), layers.end(), layer) == layers.end())
        layers.push_back(layer);
}

bool ClearanceOpen(const tagMACKEYWORD&, std::string_view)
{
    Clearance().layers.clear();
    return true;
}

// LAYER n[, n ...]: layers from 1; the single value 0 takes every layer that holds data.
bool ClearanceLayer(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list;
    const int n = AnyValues(list, args);
    const CLayerTable* design = GetLayerTable();
    for (int i = 0; i < n; ++i)
        if (IsText(list.params[static_cast<size_t>(i)]))
            MacroError(kMacroSyntax, "Invalid layer number paramater - parameter must be numeric");
    if (n == 1 && RoundMacroValue(list.params[0].number) == 0) {
        if (design)
            for (int i = 0; i < design->GetCount(); ++i)
                if (design->IsValidLayer(i, false) && !design->GetLayer(i)->IsEmpty(true))
                    AddClearanceLayer(i);
        return true;
    }
    for (int i = 0; i < n; ++i) {
        const std::int64_t v = RoundMacroValue(list.params[static_cast<size_t>(i)].number);
        if (!design || v < 1 || v > kMaxLayerNumber || !design->IsValidLayer(static_cast<int>(v - 1), false))
            MacroError(kMacroDataError, "Invalid layer number");
        AddClearanceLayer(static_cast<int>(v - 1));
    }
    return true;
}

// LAYERTYPE t[, t ...]: every layer of each type.
bool ClearanceLayerType(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list;
    const int n = AnyValues(list, args);
    for (int i = 0; i < n; ++i)
        if (IsText(list.params[static_cast<size_t>(i)]))
            MacroError(kMacroSyntax, "Invalid layer type paramater - parameter must be numeric");
    const CLayerTable* design = GetLayerTable();
    for (int i = 0; i < n; ++i) {
        const std::int64_t type = RoundMacroValue(list.params[static_cast<size_t>(i)].number);
        if (type < LT_TOP || type > LT_EXTERNAL_NET)
            MacroError(kMacroDataError, "Invalid layer type");
        if (design)
            for (int k = 0; k < design->GetCount(); ++k)
                if (design->IsValidLayer(k, false) && design->GetLayer(k)->Type == type)
                    AddClearanceLayer(k);
    }
    return true;
}

bool ClearanceValue(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int db = 0;
    if (!s.given || s.isText || !std::isfinite(s.number) || !ToDbUnitsChecked(s.number, false, 0, db) || db < 1)
        MacroError(kMacroSyntax, "Unable to set clearance, is the clearance greater than 0?");
    Clearance().clearance = db;
    return true;
}

// A coordinate from the design's origin as an absolute database value.
int Absolute(double inches, int axis)
{
    const std::int64_t v = static_cast<std::int64_t>(Length(inches)) - GetDesignEnv().DesignOffset[axis];
    if (v <= -INT_MAX || v >= INT_MAX)
        MacroError(kMacroDataError, "Value out of range");
    return static_cast<int>(v);
}

// GO x, y: the circle of the clearance around the point; GO x1, y1, x2, y2: the rectangle grown
// by the clearance. $STATUS 1 when nothing of the layers lies in the area.
bool ClearanceGo(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    for (auto& p : list.params)
        p.kind = kArgNumber;
    const int n = ParseMacroArguments(list, args);
    if (n != 2 && n != 4)
        MacroError(kMacroSyntax, "Two or four parameters must be specfied on the GO command");
    SetMacroStatus(0);
    CLayerTable* design = GetLayerTable();
    if (!design)
        return true;
    const tagMACCLEARANCE& r = Clearance();
    std::vector<CLayer*> layers;
    for (int layer : r.layers)
        if (design->IsValidLayer(layer, false))
            layers.push_back(design->GetLayer(layer));
    // Without LAYER or LAYERTYPE lines the layers a tooling hole keeps clear of: a check of no
    // layer would report every area clear.
    if (r.layers.empty())
        BuildClearanceLayers(*design, layers);
    bool clear = false;
    if (n == 2) {
        const TPt<int> at(Absolute(list.params[0].number, 0), Absolute(list.params[1].number, 1));
        clear = CheckClearanceAtPoint(*design, at, r.clearance, layers);
    } else {
        int v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = Length(list.params[static_cast<size_t>(i)].number);
        TRct<int> rect;
        if (v[0] == INT_MAX && v[1] == INT_MAX && v[2] == INT_MIN + 1 && v[3] == INT_MIN + 1) {
            // The empty-rectangle marker goes to the check as it is.
            rect = TRct<int>(v[0], v[1], v[2], v[3]);
        } else {
            for (int i = 0; i < 4; ++i)
                v[i] = Absolute(list.params[static_cast<size_t>(i)].number, i % 2);
            rect = TRct<int>(std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3]));
        }
        clear = CheckClearanceAroundRect(*design, rect, r.clearance, layers);
    }
    SetMacroStatus(clear ? 1 : 0);
    return true;
}

// ---- layer and design compare ----------------------------------------------------------------

// A layer number from 1 (and 0 where allowed), stored from 0.
int CompareLayerNumber(std::string_view args, bool zeroAllowed)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < (zeroAllowed ? 0 : 1) || n > kMaxLayerNumber)
        MacroError(kMacroSyntax, "Invalid layer specified.");
    return static_cast<int>(n) - 1;
}

bool SourceLayer(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().LayerCompare.Layer1 = CompareLayerNumber(args, true);
    return true;
}

bool CompareLayer(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().LayerCompare.Layer2 = CompareLayerNumber(args, false);
    return true;
}

bool Tolerance(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const int db = Length(s.number);
    if (s.isText || db < 0)
        MacroError(kMacroSyntax, "Invalid tolerance specified.");
    GetDesignEnv().LayerCompare.Tolerance = db;
    return true;
}

bool MaxErrors(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (s.isText || n < 1 || n > INT_MAX)
        MacroError(kMacroSyntax, "Invalid maximum error count specified.");
    GetDesignEnv().LayerCompare.Value = static_cast<int>(n);
    return true;
}

// Whether the innermost layer-compare block stands directly inside a design-compare block (the
// frames of IF and REPEAT inside it carry its id).
bool InsideDesignCompare()
{
    const std::vector<tagMACCONTEXT>& stack = MacroRun().stack;
    size_t i = stack.size();
    while (i > 0 && stack[i - 1].id == kLayerCompareBlock)
        --i;
    return i > 0 && stack[i - 1].id == kDesignCompareBlock;
}

bool LayerCompareOpen(const tagMACKEYWORD&, std::string_view) { return true; }

bool LayerCompareGo(const tagMACKEYWORD&, std::string_view)
{
    // Inside a design compare the block only describes an entry of its list.
    if (!InsideDesignCompare())
        RunCompareLayers();
    return true;
}

// END of a layer compare inside a design compare: its entry, or with source layer 0 one entry per
// layer that holds data, compared with the same layer of the other design.
bool LayerCompareEnd(const tagMACKEYWORD&, std::string_view)
{
    if (!InsideDesignCompare())
        return true;
    const tagLayerCompareType& s = GetDesignEnv().LayerCompare;
    CLayerComparisonEntries& entries = DesignCompare().entries;
    if (s.Layer1 == -1) {
        entries.clear();
        if (const CLayerTable* design = GetLayerTable())
            for (int i = 0; i < design->GetCount(); ++i)
                if (design->IsValidLayer(i, false) && !design->GetLayer(i)->IsEmpty(true))
                    entries.push_back({i, i, s.Tolerance, s.Value});
        return true;
    }
    if (entries.size() >= static_cast<size_t>(kMaxLayerComparisonEntries))
        MacroError(kMacroSyntax, "Too many layer compare entries.");
    entries.push_back({s.Layer1, s.Layer2, s.Tolerance, s.Value});
    return true;
}

bool DesignCompareOpen(const tagMACKEYWORD&, std::string_view)
{
    GetDesignEnv().LayerCompare.Layer1 = 0;
    DesignCompare().entries.clear();
    return true;
}

bool DesignCompareFile(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    const std::string& file = list.params[0].value;
    if (file.empty())
        return true;
    if (file.size() > kPathMax)
        MacroError(kMacroSyntax, "FILENAME: path too long");
    DesignCompare().file = file;
    return true;
}

bool DesignCompareGo(const tagMACKEYWORD&, std::string_view)
{
    tagMACDESIGNCOMPARE& r = DesignCompare();
    const CLayerComparisonEntries entries = r.entries;
    r.entries.clear();
    const bool ran = RunDesignCompare(r.file.empty() ? nullptr : &r.file, &entries);
    SetMacroStatus(ran ? 1 : 0);
    return true;
}

// ---- checks and reports ------------------------------------------------------------------------

// SMDTHRUHOLESPACINGCHECK side, spacing: side 1 the top only, 2 the bottom only, else both.
bool SmdThruHoleSpacing(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    ParseMacroArguments(list, args);
    const double sideValue = list.params[0].number;
    if (!std::isfinite(sideValue) || std::fabs(sideValue) > INT_MAX)
        MacroError(kMacroDataError, "Value out of range");
    const std::int64_t side = RoundMacroValue(sideValue);
    const int spacing = Length(list.params[1].number);
    SetMacroStatus(SMDThruHoleSpacingCheck(side != 2, side != 1, spacing));
    return true;
}

// ASSOCIATEPARTS $associated, $unassociated, $additional: $STATUS the unassociated count.
bool AssociatePartsBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(3, {kVarReal | kVarInteger, kVarReal | kVarInteger, kVarReal | kVarInteger});
    ParseMacroArguments(list, args);
    CLayerTable* design = GetLayerTable();
    AssociationCounts counts;
    if (design) {
        const std::string text = AssociateParts(*design, &counts);
        if (counts.associated > 0) {
            ReloadNavigator();
            GetDesignEnv().Modified = 1;
        }
        AddLogLine("Associate Parts: " + text, LOG_INFORMATION);
    }
    const int values[3] = {counts.associated, counts.remaining, counts.additional};
    for (size_t i = 0; i < 3; ++i) {
        const int v = list.params[i].variable;
        if (MacroVariableAt(v).type == kVarInteger)
            SetIntegerVariable(v, values[i]);
        else
            SetRealVariable(v, values[i]);
    }
    SetMacroStatus(counts.remaining);
    return true;
}

// GETNETLISTSTATUS [$variable]: the netlist made sure of; 1 or 0 into the variable, else $STATUS.
bool NetlistStatus(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kVarReal | kVarInteger});
    for (auto& p : list.params)
        p.kind = kVarReal | kVarInteger;
    const int n = ParseMacroArguments(list, args);
    if (n > 1)
        MacroError(kMacroTableFull);
    CLayerTable* design = GetLayerTable();
    const int ok = design && EnsureNetlist(*design, 0, true, 1, false) ? 1 : 0;
    if (n == 1) {
        const int v = list.params[0].variable;
        if (MacroVariableAt(v).type == kVarInteger)
            SetIntegerVariable(v, ok);
        else
            SetRealVariable(v, ok);
    } else {
        SetMacroStatus(ok);
    }
    return true;
}

bool DeleteAnalysisErrors(const tagMACKEYWORD&, std::string_view)
{
    ClearResults(AnalysisResults());
    MarkAnalysisResultsChanged();
    UpdateNavigatorAnalysis();
    return true;
}

// LOADDRCRULEFILE "<file>": a name missing, too long or not loaded ends the run.
bool LoadDrcRuleFile(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    const std::string& file = list.params[0].value;
    if (file.empty() || file.size() > kPathMax)
        return false;
    return MacroShell().LoadDrcRuleFile(file);
}

}  // namespace
}  // namespace analysischecks

void RegisterAnalysisCheckBodies()
{
    using namespace analysischecks;
    AddMacroBody("CLEARANCECHECK", ClearanceOpen);
    AddBlockBody(kClearanceBlock, "LAYER", ClearanceLayer);
    AddBlockBody(kClearanceBlock, "LAYERTYPE", ClearanceLayerType);
    AddBlockBody(kClearanceBlock, "CLEARANCE", ClearanceValue);
    AddBlockBody(kClearanceBlock, "GO", ClearanceGo);
    AddMacroBody("LAYERCOMPARE", LayerCompareOpen);
    AddBlockBody(kLayerCompareBlock, "SOURCELAYER", SourceLayer);
    AddBlockBody(kLayerCompareBlock, "COMPARELAYER", CompareLayer);
    AddBlockBody(kLayerCompareBlock, "TOLERANCE", Tolerance);
    AddBlockBody(kLayerCompareBlock, "MAXERRORS", MaxErrors);
    AddBlockBody(kLayerCompareBlock, "GO", LayerCompareGo);
    AddBlockBody(kLayerCompareBlock, "END", LayerCompareEnd);
    AddMacroBody("DESIGNCOMPARE", DesignCompareOpen);
    AddBlockBody(kDesignCompareBlock, "FILENAME", DesignCompareFile);
    AddBlockBody(kDesignCompareBlock, "GO", DesignCompareGo);
    AddMacroBody("SMDTHRUHOLESPACINGCHECK", SmdThruHoleSpacing);
    AddMacroBody("ASSOCIATEPARTS", AssociatePartsBody);
    AddMacroBody("GETNETLISTSTATUS", NetlistStatus);
    AddMacroBody("DELETEANALYSISERRORS", DeleteAnalysisErrors);
    AddMacroBody("LOADDRCRULEFILE", LoadDrcRuleFile);
}
